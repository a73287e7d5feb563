/*
 * Paints the button in layers: the style draws the empty button, then the caption goes at the left
 * and the fitted names beside it, within NamesArea.
 */
#include "dialogs/relaisbtn.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

CRelaisBtn::CRelaisBtn(QWidget *parent)
    : QPushButton(parent)
{}

QRect CRelaisBtn::NamesArea(int width, int height)
{
    // Both corners are inclusive: a button of 100 by 40 gives an area 67 wide and 30 high.
    return QRect(QPoint(28, 5), QPoint(width - 6, height - 6));
}

QString CRelaisBtn::FittedNames(const QStringList &names, const QFont &font, const QRect &area)
{
    const QFontMetrics metrics(font);
    QString text;
    for (int i = 0; i < names.size(); ++i) {
        const QString candidate = i == 0 ? names[i] : text + QStringLiteral(", ") + names[i];
        const QRect needed =
            metrics.boundingRect(area, Qt::AlignLeft | Qt::TextWordWrap, candidate);
        // Only the height decides, as the text wraps at the area's width. If even the first name
        // is too high, the result is just "...".
        if (needed.height() > area.height()) {
            text += QStringLiteral("...");
            break;
        }
        text = candidate;
    }
    return text;
}

void CRelaisBtn::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // Cleared so that the style does not draw the caption a second time, centred.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    painter.drawText(QRect(5, 0, width() - 5, height()), Qt::AlignLeft | Qt::AlignVCenter, caption);

    QFont font = painter.font();
    font.setPointSize(NamesPointSize(names.size()));
    painter.setFont(font);
    const QRect area = NamesArea(width(), height());
    const QPen kept = painter.pen();
    painter.setPen(QColor(0, 0, 200, 255));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                     FittedNames(names, font, area));
    painter.setPen(kept);
}
