/*
 * Creates the widgets of the menu and stacks them in one column without gaps. setupUi fills the
 * pointers, which are null before it, and the dialog owns what they point to, so this object
 * deletes nothing. The order of the make calls is the order on the screen.
 */
#pragma once

#include <QDialog>
#include <QFont>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

namespace Ui {

// The form of the device menu, built in code.
class CMenuDlg
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QPushButton *btnMenu_1 = nullptr;
    QPushButton *btnMenu_2 = nullptr;
    QPushButton *btnMenu_3 = nullptr;
    QPushButton *btnMenu_4 = nullptr;
    QPushButton *btnMenu_5 = nullptr;
    QPushButton *btnCancel = nullptr;

    void setupUi(QDialog *dlg)
    {
        dlg->setObjectName(QStringLiteral("CMenuDlg"));
        dlg->setWindowModality(Qt::WindowModal);
        dlg->resize(320, 240);
        // Coming after setWindowModality, this resets the window to non-modal, so the menu blocks
        // no other window.
        dlg->setModal(false);
        dlg->setWindowTitle(QStringLiteral("Menu"));
        verticalLayout = new QVBoxLayout(dlg);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(4, 4, 4, 4);
        QFont font;
        font.setPointSize(16);
        const auto make = [&](const char *name, const char *text) {
            auto *b = new QPushButton(dlg);
            b->setObjectName(QString::fromLatin1(name));
            b->setText(QString::fromLatin1(text));
            b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
            b->setFont(font);
            // The entries take no keyboard focus, and without auto-default the Enter key does not
            // press one.
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoDefault(false);
            verticalLayout->addWidget(b);
            return b;
        };
        btnMenu_1 = make("btnMenu_1", "Motor Test");
        btnMenu_2 = make("btnMenu_2", "Set LED/Relay");
        btnMenu_3 = make("btnMenu_3", "Start Test Mode");
        btnMenu_4 = make("btnMenu_4", "Print via PC");
        // Must precede setChecked, which has no effect on a button that is not checkable.
        btnMenu_4->setCheckable(true);
        btnMenu_4->setChecked(true);
        btnMenu_5 = make("btnMenu_5", "Settings");
        btnCancel = make("btnCancel", "Cancel");
    }
};

} // namespace Ui
