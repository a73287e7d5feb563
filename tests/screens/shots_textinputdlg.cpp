/*
 * Sets up the text input dialog twice, once with its tool button left as it is and once with the
 * button hidden and the input length limited.
 */
#include "dialogs/textinputdlg.h"
#include "tests/screens/screens.h"
#include "ui_textinputdlg.h"

ZERAK_SCREEN("textinputdlg_extra", [] {
    auto dlg = std::make_unique<QTextInputDlg>();
    dlg->Form()->lblPrompt->setText(QStringLiteral("Remarks"));
    dlg->Form()->textInput->setText(QStringLiteral("TRAY 3 - SECOND PASS"));
    return std::unique_ptr<QWidget>(std::move(dlg));
});

ZERAK_SCREEN("textinputdlg_plain", [] {
    auto dlg = std::make_unique<QTextInputDlg>();
    dlg->Form()->toolButton->hide();
    // The 11 characters of the text set below fit this limit, so it appears uncut.
    dlg->Form()->textInput->setMaxLength(15);
    dlg->Form()->lblPrompt->setText(QStringLiteral("Save Results"));
    dlg->Form()->textInput->setText(QStringLiteral("PP-BATCH-07"));
    return std::unique_ptr<QWidget>(std::move(dlg));
});
