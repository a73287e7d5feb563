/*
 * Draws table cells and their tool tips from one prepared style option. Preparing the option
 * replaces the text of a floating-point number with a version rounded to the cell's width, and the
 * base class draws whatever text stands there. The tool tip code prepares the option the same way,
 * so it judges the text the cell really shows. Selection is taken out of the option before the
 * base class paints and is drawn afterwards as a frame.
 */
#include "view/backgrounddelegate.h"

#include "view/cellfit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// The width the style leaves the text of a cell: its text rectangle less
// the margins the style draws the text inside.
int BackgroundTextWidth(const QStyleOptionViewItem &option)
{
    // A cell drawn without a widget takes the application's style. The margin counts on both
    // sides: a text rectangle of 60 pixels with a margin of 3 leaves 54.
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return text.width() - 2 * margin;
}

// Goes by the stored type, so integers and strings holding digits keep the text the base class
// gives them.
bool BackgroundIsNumber(const QVariant &value)
{
    const int type = value.userType();
    return type == QMetaType::Double || type == QMetaType::Float;
}

} // namespace

void BackgroundDelegate::initStyleOption(QStyleOptionViewItem *option,
                                         const QModelIndex &index) const
{
    // Has to run first: it fills in the text, font metrics, locale and features that the lines
    // below read.
    QStyledItemDelegate::initStyleOption(option, index);
    // Without a cell (a size hint) the full text counts.
    if (option->rect.width() <= 0 || !(option->features & QStyleOptionViewItem::HasDisplay))
        return;
    const QVariant value = index.data(Qt::DisplayRole);
    if (BackgroundIsNumber(value))
        option->text = CellFit::Number(value.toDouble(), option->locale, option->fontMetrics,
                                       BackgroundTextWidth(*option));
}

QString BackgroundDelegate::ToolTip(const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    const QString own = index.data(Qt::ToolTipRole).toString();
    QStyleOptionViewItem shown(option);
    initStyleOption(&shown, index);
    // A number that was rounded until it fits passes this test too, so only one whose whole part
    // is too wide gets its full text in the tip.
    if (shown.text.isEmpty()
        || CellFit::Fits(shown.text, shown.fontMetrics, BackgroundTextWidth(shown)))
        return own;
    const QVariant value = index.data(Qt::DisplayRole);
    const QString whole = BackgroundIsNumber(value) ? displayText(value, shown.locale) : shown.text;
    return own.isEmpty() ? whole : whole + QLatin1Char('\n') + own;
}

bool BackgroundDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Other help events, and tool tips away from a valid cell, keep the base class' handling.
    if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = ToolTip(option, index);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), text, view->viewport(), view->visualRect(index));
    // Handled even without a text, so nothing else answers the event after the old tip was hidden.
    return true;
}

void BackgroundDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.canConvert<QBrush>())
        painter->fillRect(option.rect, background.value<QBrush>());

    // The content in its normal colours, on top of the cell's own background.
    QStyleOptionViewItem plain(option);
    // Without this flag the style paints no selection colours; the caller's option keeps it for
    // the test below.
    plain.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, plain, index);

    if (!(option.state & QStyle::State_Selected))
        return;
    painter->save();
    const QPen solid(QBrush(Qt::darkGray), 4.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    QPen dashed(QBrush(Qt::black), 4.0, Qt::DashLine, Qt::SquareCap, Qt::MiterJoin);
    // Dash lengths count in pen widths: at 4 pixels a dash of 1 is 4 pixels and a gap of 4 is 16,
    // and the square caps add 2 pixels to each end of a dash. The solid grey frame drawn first
    // shows in the gaps.
    dashed.setDashPattern({1, 4, 1, 4});
    const int h = dashed.width() / 2;
    // A pen draws half its width on either side of the line, so the frame moves in by 4 / 2 = 2
    // pixels and stays within the cell.
    const QRect frame = option.rect.adjusted(h, h, -h, -h);
    painter->setPen(solid);
    painter->drawRect(frame);
    painter->setPen(dashed);
    painter->drawRect(frame);
    painter->restore();
}
