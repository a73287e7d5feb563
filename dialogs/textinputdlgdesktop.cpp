/*
 * Separates asking for a text from showing the dialog. The GetText pair forwards to the current
 * CUiServices, whose dialog-based implementation calls the RunText pair; that pair builds the
 * dialog on the stack, runs it modally and copies the field back. Calling GetText from that
 * implementation instead would recurse without end.
 */
#include "dialogs/textinputdlgdesktop.h"

#include "dialogs/uiservices.h"
#include "ui_textinputdlgdesktop.h"

QTextInputDlgDesktop::QTextInputDlgDesktop(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::QTextInputDlgDesktop>())
{
    ui->setupUi(this);
}

QTextInputDlgDesktop::~QTextInputDlgDesktop() = default;

bool QTextInputDlgDesktop::GetText(const QString &prompt, QString &text, QWidget *parent,
                                   int maxLength, bool hidden)
{
    // The services take a pointer; the reference guarantees that it is not null.
    return CUiServices::Current().TextInput(prompt, &text, parent, maxLength, hidden);
}

bool QTextInputDlgDesktop::GetTextWithOption(const QString &prompt, QString &text,
                                             const QString &optionCaption, bool &option,
                                             QWidget *parent, int maxLength)
{
    return CUiServices::Current().TextInputWithOption(prompt, &text, optionCaption, &option,
                                                      parent, maxLength);
}

void QTextInputDlgDesktop::Prepare(const QString &prompt, const QString &text, int maxLength)
{
    // The length first, so that a longer text is cut when it is set.
    ui->textInput->setMaxLength(maxLength);
    // With maxLength 5, "ABCDEFG" becomes "ABCDE". As the Run methods hand the field back after a
    // cancel too, the caller's text can come back shortened even then.
    SetText(text);
    ui->lblPrompt->setText(prompt);
    ui->textInput->setFocus();
}

bool QTextInputDlgDesktop::RunText(const QString &prompt, QString &text, QWidget *parent,
                                   int maxLength, bool hidden)
{
    QTextInputDlgDesktop dlg(parent);
    if (hidden)
        dlg.SetPasswordMode(true);
    // The form has the check box in any case, so a plain text question must hide it.
    dlg.ui->checkBox->hide();
    dlg.Prepare(prompt, text, maxLength);
    const bool confirmed = dlg.exec() == QDialog::Accepted;
    // Closing only hides the dialog; its field can be read until dlg goes out of scope.
    text = dlg.ui->textInput->text();
    return confirmed;
}

bool QTextInputDlgDesktop::RunTextWithOption(const QString &prompt, QString &text,
                                             const QString &optionCaption, bool &option,
                                             QWidget *parent, int maxLength)
{
    QTextInputDlgDesktop dlg(parent);
    dlg.Prepare(prompt, text, maxLength);
    // An empty caption means no option: the box is hidden and the caller's value is neither shown
    // nor changed.
    const bool withOption = !optionCaption.isEmpty();
    if (withOption) {
        dlg.ui->checkBox->setText(optionCaption);
        dlg.ui->checkBox->setChecked(option);
        dlg.ui->checkBox->show();
    } else {
        dlg.ui->checkBox->hide();
    }
    const bool confirmed = dlg.exec() == QDialog::Accepted;
    text = dlg.ui->textInput->text();
    if (confirmed && withOption)
        option = dlg.ui->checkBox->isChecked();
    return confirmed;
}

void QTextInputDlgDesktop::SetText(const QString &text)
{
    ui->textInput->setText(text);
}

void QTextInputDlgDesktop::SetPasswordMode(bool hidden)
{
    // Changes only what is displayed; text() still returns the characters typed.
    ui->textInput->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
}
