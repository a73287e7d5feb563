#include "view/backgrounddelegate.h"

#include <QPainter>

void BackgroundDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.canConvert<QBrush>())
        painter->fillRect(option.rect, background.value<QBrush>());

    // The content in its normal colours, on top of the cell's own background.
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, plain, index);

    if (!(option.state & QStyle::State_Selected))
        return;
    painter->save();
    const QPen solid(QBrush(Qt::darkGray), 4.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    QPen dashed(QBrush(Qt::black), 4.0, Qt::DashLine, Qt::SquareCap, Qt::MiterJoin);
    dashed.setDashPattern({1, 4, 1, 4});
    const int h = dashed.width() / 2;
    const QRect frame = option.rect.adjusted(h, h, -h, -h);
    painter->setPen(solid);
    painter->drawRect(frame);
    painter->setPen(dashed);
    painter->drawRect(frame);
    painter->restore();
}
