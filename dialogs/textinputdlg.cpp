#include "dialogs/textinputdlg.h"

#include "core/timersource.h"
#include "dialogs/beeper.h"
#include "ui_textinputdlg.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

// The key value that stands for Backspace.
constexpr QLatin1Char kBackspace('<');
constexpr int kDelHoldMs = 2000;

constexpr int kUpKey = 4;
constexpr int kDownKey = 8;

} // namespace

QTextInputDlg::QTextInputDlg(QWidget *parent, CBeeper *beeper)
    : QDialog(parent, Qt::FramelessWindowHint), ui(std::make_unique<Ui::QTextInputDlg>()),
      m_beeper(beeper)
{
    ui->setupUi(this);
    // The limit when the dialog is used without GetText.
    ui->textInput->setMaxLength(300);

    QAbstractButton *const characterKeys[] = {
        ui->btn0, ui->btn1, ui->btn2, ui->btn3, ui->btn4, ui->btn5, ui->btn6, ui->btn7,
        ui->btn8, ui->btn9, ui->btnA, ui->btnB, ui->btnC, ui->btnD, ui->btnE, ui->btnF,
        ui->btnG, ui->btnH, ui->btnI, ui->btnJ, ui->btnK, ui->btnL, ui->btnM, ui->btnN,
        ui->btnO, ui->btnP, ui->btnQ, ui->btnR, ui->btnS, ui->btnT, ui->btnU, ui->btnV,
        ui->btnW, ui->btnX, ui->btnY, ui->btnZ, ui->btnMin, ui->btnHash};
    for (QAbstractButton *key : characterKeys)
        AddKey(key, false);
    // OK and Cancel close through the form's connections; the mapper only beeps.
    AddKey(ui->btnOk, true);
    AddKey(ui->btnESC, true);

    connect(&m_keyMapper, &QSignalMapper::mappedWidget, this, &QTextInputDlg::buttonClicked);
    connect(&m_beepMapper, &QSignalMapper::mappedWidget, this, &QTextInputDlg::buttonClickedBeep);
}

QTextInputDlg::~QTextInputDlg() = default;

int QTextInputDlg::GetText(const QString &prompt, QString &text, QWidget *parent, CBeeper *beeper,
                           int maxLength, CButtonProvider *provider, bool extraButton)
{
    QTextInputDlg dlg(parent, beeper);
    dlg.ui->toolButton->setVisible(extraButton);
    if (provider)
        provider->SetButtonHandler(&dlg);
    // The length first, so that a longer text is cut when it is set.
    dlg.ui->textInput->setMaxLength(maxLength);
    dlg.SetText(text);
    dlg.ui->lblPrompt->setText(prompt);

    const int result = dlg.exec();

    text = dlg.ui->textInput->text();
    if (provider)
        provider->SetButtonHandler(nullptr);
    if (result <= 0)
        return 0;
    return dlg.m_extraButton ? 2 : 1;
}

bool QTextInputDlg::event(QEvent *e)
{
    return QDialog::event(e);
}

void QTextInputDlg::HandleButton(int keyCode)
{
    // Codes are compared whole: a combination of keys does nothing.
    if (keyCode == kUpKey)
        reject();
    else if (keyCode == kDownKey)
        accept();
}

void QTextInputDlg::buttonClicked(QWidget *key)
{
    Beep();
    // A value that is no character gives code 0, which the field ignores.
    const QChar c = key->property("buttonValue").toChar();
    if (c == kBackspace) {
        ui->textInput->backspace();
        return;
    }
    emit characterGenerated(c);
    SendCharacter(c);
}

void QTextInputDlg::buttonClickedBeep(QWidget *)
{
    Beep();
}

void QTextInputDlg::on_toolButton_clicked()
{
    m_extraButton = true;
    Beep();
    accept();
}

void QTextInputDlg::on_btnDel_pressed()
{
    m_delHeld = true;
    buttonClicked(ui->btnDel);
    // Holding never repeats: one character goes now, the rest when the key
    // is still down when this timer fires. Release does not stop it.
    CTimerSource::Current().SingleShot(kDelHoldMs, this, [this] { checkDelPressedSlot(); });
}

void QTextInputDlg::on_btnDel_released()
{
    m_delHeld = false;
}

void QTextInputDlg::checkDelPressedSlot()
{
    if (!m_delHeld)
        return;
    SetText(QString());
    Beep();
}

void QTextInputDlg::AddKey(QAbstractButton *key, bool beepOnly)
{
    QSignalMapper &mapper = beepOnly ? m_beepMapper : m_keyMapper;
    mapper.setMapping(key, key);
    connect(key, &QAbstractButton::clicked, &mapper, qOverload<>(&QSignalMapper::map));
}

void QTextInputDlg::SetText(const QString &text)
{
    ui->textInput->setText(text);
}

void QTextInputDlg::SendCharacter(QChar c)
{
    // Typed as a real key press, so the field applies its cursor, selection
    // and length limit.
    QKeyEvent press(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c), false, 1);
    QCoreApplication::sendEvent(ui->textInput, &press);
}

void QTextInputDlg::Beep()
{
    if (m_beeper)
        m_beeper->Beep(0);
}
