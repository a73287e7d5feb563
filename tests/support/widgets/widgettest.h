#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QString>
#include <QtGlobal>

// The icons of the dialogs library live in a static library, so every
// program that shows them registers them once.
inline void InitZerakResources()
{
    Q_INIT_RESOURCE(zerak_icons);
}

// The window's label of that name, set in a font of that many points (a
// larger font stands for a screen of more dots per inch); null if none.
inline QLabel *LabelInFont(const QWidget &window, const QString &name, int points)
{
    auto *label = window.findChild<QLabel *>(name);
    if (label) {
        QFont font = label->font();
        font.setPointSize(points);
        label->setFont(font);
    }
    return label;
}

// Empty when the label's text, laid out in the label's font, fits inside the
// label and the label inside its window; else what is cut off.
inline QString CutOffText(const QLabel &label)
{
    const QRect room = label.contentsRect();
    const int flags = int(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
    const QRect needed = QFontMetrics(label.font()).boundingRect(room, flags, label.text());
    const QRect window = label.window()->rect();
    const QRect placed(label.mapTo(label.window(), QPoint(0, 0)), label.size());
    if (room.contains(needed) && window.contains(placed))
        return QString();
    return QStringLiteral("\"%1\" needs %2 x %3, has %4 x %5 at (%6, %7) in %8 x %9")
        .arg(label.text())
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height())
        .arg(placed.x())
        .arg(placed.y())
        .arg(window.width())
        .arg(window.height());
}
