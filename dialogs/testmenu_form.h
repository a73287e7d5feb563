/*
 * Creates the service menu as one column of buttons without gaps and tags each button with dynamic
 * properties. The style sheet reads "class", while CTestMenu reads "config" and "hidemenu" when it
 * opens or a button is pressed, so a button's behaviour is largely chosen here. The member
 * pointers are null until setupUi has run.
 */
#pragma once

#include <QDialog>
#include <QFont>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

namespace Ui {

// The form of the service menu, built in code.
class CTestMenu
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QPushButton *btnMenu_1 = nullptr;
    QPushButton *btnMenu_2 = nullptr;
    QPushButton *btnMenu_3 = nullptr;
    QPushButton *btnMenu_4 = nullptr;
    QPushButton *btnMenu_5 = nullptr;
    QPushButton *btnMenu_6 = nullptr;
    QPushButton *btnCancel = nullptr;

    void setupUi(QDialog *dlg)
    {
        dlg->setObjectName(QStringLiteral("CTestMenu"));
        dlg->resize(320, 240);
        dlg->setWindowTitle(QStringLiteral("Dialog"));
        // The dialog becomes the parent of the layout and the buttons and deletes them; this form
        // object only points to them.
        verticalLayout = new QVBoxLayout(dlg);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        QFont font;
        font.setPointSize(16);
        // hideMenu has three cases: 1 stores true, 0 stores false, and a negative value leaves the
        // property unset, which reads as false.
        const auto make = [&](const char *name, const char *text, const char *styleClass,
                              int hideMenu, bool focus) {
            auto *b = new QPushButton(dlg);
            b->setObjectName(QString::fromLatin1(name));
            b->setText(QString::fromLatin1(text));
            b->setFont(font);
            // A push button is fixed in height by default; expanding lets the buttons share the
            // full screen, about 100 pixels each at a height of 700.
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            b->setProperty("class", QString::fromLatin1(styleClass));
            if (hideMenu >= 0)
                b->setProperty("hidemenu", hideMenu != 0);
            if (!focus)
                b->setFocusPolicy(Qt::NoFocus);
            verticalLayout->addWidget(b);
            return b;
        };
        btnMenu_1 = make("btnMenu_1", "Set Original Spectrum", "btnbig", 1, true);
        btnMenu_2 = make("btnMenu_2", "Switch Light On/Off", "btnbig", 1, true);
        // Needed for the toggled signal and for Open's setChecked, which has no effect on a button
        // that is not checkable.
        btnMenu_2->setCheckable(true);
        btnMenu_2->setProperty("config", QStringLiteral("LightOn"));
        btnMenu_3 = make("btnMenu_3", "Touchscreen-Test", "btnbig", 0, true);
        btnMenu_4 = make("btnMenu_4", "Reload Configuration", "btnbig", 1, false);
        btnMenu_5 = make("btnMenu_5", "Laser-Offset Calibration", "btnbig", -1, false);
        btnMenu_6 = make("btnMenu_6", "Laser-0/0 Calibration", "btnbig", -1, false);
        btnCancel = make("btnCancel", "Cancel", "btnbig btnred", 1, false);
    }
};

} // namespace Ui
