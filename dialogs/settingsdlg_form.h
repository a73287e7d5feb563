/*
 * Builds the device settings window: a row with the two spin boxes, two wide buttons below it, and
 * a bottom row with ESC, the version text and OK. It creates and arranges the widgets but connects
 * nothing; the dialog class does that and loads the stored values over the presets. Local
 * functions hold what widgets of one kind share, and single widgets are adjusted after they
 * return.
 */
#pragma once

#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QVariant>

namespace Ui {

// The form of the device settings dialog, built in code.
class QSettingsDlg
{
public:
    // Filled by setupUi and null before. The dialog owns the widgets, so nobody may delete them
    // through these pointers.
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *lblPowerSave = nullptr;
    QSpinBox *sleepTime = nullptr;
    QLabel *label_2 = nullptr;
    QSpinBox *scanCount = nullptr;
    QPushButton *btnSetDateTime = nullptr;
    QPushButton *btnSoundOn = nullptr;
    QPushButton *btnESC = nullptr;
    QLabel *lblVersionInfo = nullptr;
    QPushButton *btnOk = nullptr;

    void setupUi(QDialog *dlg)
    {
        dlg->setObjectName(QStringLiteral("QSettingsDlg"));
        // Wide enough for "60 min." beside its label; 320 stays the minimum.
        dlg->resize(400, 358);
        dlg->setMinimumWidth(320);
        dlg->setBaseSize(320, 0);
        dlg->setWindowTitle(QStringLiteral("Vesk"));
        QFont f15;
        f15.setPointSize(15);
        QFont f16;
        f16.setPointSize(16);
        QFont f12;
        f12.setPointSize(12);

        verticalLayout = new QVBoxLayout(dlg);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        // Only the top margin is set; -1 leaves the other sides at Qt's default.
        horizontalLayout->setContentsMargins(-1, 0, -1, -1);
        const auto makeLabel = [&](const char *name, const char *text) {
            auto *l = new QLabel(dlg);
            l->setObjectName(QString::fromLatin1(name));
            l->setText(QString::fromLatin1(text));
            l->setMinimumHeight(80);
            l->setFont(f15);
            l->setScaledContents(true);
            // Wrapping lets a long label take two lines and leaves the width to the spin boxes.
            l->setWordWrap(true);
            return l;
        };
        const auto makeSpin = [&](const char *name, int min, int max, int value,
                                  const char *suffix) {
            auto *s = new QSpinBox(dlg);
            s->setObjectName(QString::fromLatin1(name));
            s->setMinimumSize(90, 80);
            s->setMaximumSize(150, 134);
            // Never narrower than the widest value with its suffix.
            s->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
            s->setFont(f16);
            s->setFocusPolicy(Qt::NoFocus);
            // One step past an end jumps to the other: 60 minutes is followed by 0, and a scan
            // count of 10 going down by 10 by 10000.
            s->setWrapping(true);
            s->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
            s->setSuffix(QString::fromLatin1(suffix));
            // Range first, then value: the 10000 of the scan count does not fit the 0..99 a new
            // spin box starts with.
            s->setRange(min, max);
            s->setValue(value);
            return s;
        };
        lblPowerSave = makeLabel("lblPowerSave", "Power save after:");
        sleepTime = makeSpin("sleepTime", 0, 60, 0, " min.");
        // "60 min." and "10000" at the touch font need more than 90.
        sleepTime->setMinimumWidth(125);
        label_2 = makeLabel("label_2", "Scan-Amount:");
        scanCount = makeSpin("scanCount", 10, 10000, 10000, "");
        // Only the first step size; the dialog replaces it by 100 or 500 when the count lands on
        // 100 or 1000.
        scanCount->setSingleStep(10);
        // Has to follow makeSpin, whose minimum width of 90 it replaces; the minimum height of 80
        // stays.
        scanCount->setMinimumWidth(105);
        horizontalLayout->addWidget(lblPowerSave);
        horizontalLayout->addWidget(sleepTime);
        horizontalLayout->addWidget(label_2);
        horizontalLayout->addWidget(scanCount);
        verticalLayout->addLayout(horizontalLayout);

        // Unlike the other helpers this one also places its widget, so the order of the calls is
        // the order on the screen.
        const auto makeWide = [&](const char *name, const char *text) {
            auto *b = new QPushButton(dlg);
            b->setObjectName(QString::fromLatin1(name));
            b->setText(QString::fromLatin1(text));
            b->setMinimumHeight(40);
            b->setMaximumHeight(67);
            b->setFont(f16);
            b->setFocusPolicy(Qt::NoFocus);
            verticalLayout->addWidget(b);
            return b;
        };
        btnSetDateTime = makeWide("btnSetDateTime", "Set Date/Time");
        btnSoundOn = makeWide("btnSoundOn", "Sound On/Off");
        // Must come before setChecked, which a button that is not checkable ignores.
        btnSoundOn->setCheckable(true);
        btnSoundOn->setChecked(true);
        // In a dialog, push buttons are candidates for the default button that Return presses;
        // this one opts out, so Return cannot switch the sound.
        btnSoundOn->setAutoDefault(false);
        btnSoundOn->setProperty("class", QStringLiteral("hotgreen btnred"));
        btnSoundOn->setProperty("config", QStringLiteral("measure_beep"));
        // Pushes the bottom row down to the window's edge when there is height to spare.
        verticalLayout->addSpacerItem(
            new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(0);
        horizontalLayout_2->setContentsMargins(-1, 0, -1, -1);
        // Creates the button without placing it; the bottom row below takes its three widgets in
        // order from left to right.
        const auto makeIcon = [&](const char *name, const char *icon) {
            auto *b = new QPushButton(dlg);
            b->setObjectName(QString::fromLatin1(name));
            b->setIcon(QIcon(QString::fromLatin1(icon)));
            b->setIconSize(QSize(35, 35));
            b->setMinimumWidth(40);
            b->setMaximumSize(67, 67);
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoRepeat(true);
            b->setProperty("class", QStringLiteral("btnbig"));
            return b;
        };
        btnESC = makeIcon("btnESC", ":/img/cancel");
        btnOk = makeIcon("btnOk", ":/img/ok");
        btnOk->setMinimumSize(40, 40);
        // OK takes no focus, so Return reaches it through this shortcut.
        btnOk->setShortcut(QKeySequence(QStringLiteral("Return")));
        lblVersionInfo = new QLabel(dlg);
        lblVersionInfo->setObjectName(QStringLiteral("lblVersionInfo"));
        // A start text until SetVersionInfo replaces it. The label recognises the markup, so br
        // gives a second line, and the fixed height of 40 has to hold both lines.
        lblVersionInfo->setText(QStringLiteral("V 1.1<br/>Test"));
        lblVersionInfo->setFixedHeight(40);
        lblVersionInfo->setFont(f12);
        lblVersionInfo->setAlignment(Qt::AlignCenter);
        horizontalLayout_2->addWidget(btnESC);
        horizontalLayout_2->addWidget(lblVersionInfo);
        horizontalLayout_2->addWidget(btnOk);
        verticalLayout->addLayout(horizontalLayout_2);
    }
};

} // namespace Ui
