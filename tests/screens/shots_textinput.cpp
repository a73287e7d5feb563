/*
 * Sets up the desktop text dialog in two states, one with the check box in use and one with hidden
 * input and no check box. Both fill the widgets through Form() and return the dialog without
 * running it.
 */
#include "dialogs/textinputdlgdesktop.h"
#include "tests/screens/screens.h"
#include "ui_textinputdlgdesktop.h"

ZERAK_SCREEN("textinputdlgdesktop_option", [] {
    auto dlg = std::make_unique<QTextInputDlgDesktop>();
    dlg->Form()->lblPrompt->setText(QStringLiteral("Remarks:"));
    dlg->SetText(QStringLiteral("Sample tray 3, second pass"));
    dlg->Form()->checkBox->setText(QStringLiteral("Print graphics"));
    dlg->Form()->checkBox->setChecked(true);
    // The move turns the dialog's pointer into the QWidget pointer that the lambda returns.
    return std::unique_ptr<QWidget>(std::move(dlg));
});

ZERAK_SCREEN("textinputdlgdesktop_hidden", [] {
    auto dlg = std::make_unique<QTextInputDlgDesktop>();
    dlg->Form()->lblPrompt->setText(QStringLiteral("Enter maintenance code:"));
    dlg->SetPasswordMode(true);
    dlg->SetText(QStringLiteral("secret"));
    dlg->Form()->checkBox->hide();
    return std::unique_ptr<QWidget>(std::move(dlg));
});
