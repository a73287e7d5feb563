/*
 * Builds one widget for the screen tests: a column of frames filled from a small table, under the
 * application's style sheet. Each table row becomes a frame whose button gets its text, pen and
 * checked state through the frame's form. The outer widget is parent to frames and layout, so
 * returning it hands over the whole tree.
 */
#include "dialogs/specframe.h"
#include "dialogs/stylesheet.h"
#include "tests/screens/screens.h"
#include "ui_specframe.h"

#include <QVBoxLayout>

// The slot list as the desktop shows it: four slots, the second one
// highlighted, each with its own curve colour and line style.
ZERAK_SCREEN("specframe_column", [] {
    auto box = std::make_unique<QWidget>();
    box->setStyleSheet(ApplicationStyleSheet(false));
    auto *layout = new QVBoxLayout(box.get());
    layout->setSpacing(2);
    layout->setContentsMargins(4, 4, 4, 4);
    struct Slot
    {
        const char *text;
        QColor colour;
        Qt::PenStyle style;
        bool checked;
    };
    const Slot rows[] = {{"1", QColor(255, 0, 0), Qt::SolidLine, false},
                         {"PE-HD\t2", QColor(0, 0, 255), Qt::DashLine, true},
                         {"PP\t96%\t3", QColor(0, 160, 0), Qt::DotLine, false},
                         {"PET\t\t4", QColor(255, 0, 255), Qt::DashDotLine, false}};
    unsigned i = 0;
    for (const Slot &s : rows) {
        auto *frame = new QSpecFrame(box.get());
        frame->setObjectName(QStringLiteral("specFrame_%1").arg(i));
        CSpecBtn *b = frame->Form()->spcbtn;
        b->setObjectName(QStringLiteral("_specbtn_%1").arg(i));
        b->setText(QString::fromUtf8(s.text));
        b->color = s.colour;
        b->penStyle = s.style;
        b->setChecked(s.checked);
        layout->addWidget(frame);
        ++i;
    }
    layout->addStretch();
    // Gives 116 pixels: 27 for each of the four rows plus the top and bottom margins of 4; another
    // row needs a larger factor.
    box->resize(240, 4 * 27 + 8);
    return box;
});
