#pragma once

#include "dialogs/buttonprovider.h"

#include <QDialog>
#include <QSignalMapper>
#include <memory>

class CBeeper;
class QAbstractButton;

namespace Ui {
class QTextInputDlg;
}

// The on-screen keyboard of the touch interface: a prompt, one line of text
// and a grid of large keys. Every press beeps through the caller's beeper;
// while open it also takes the device keys (Up cancels, Down confirms).
// Callers use the static GetText.
class QTextInputDlg : public QDialog, public CButtonHandler
{
    Q_OBJECT

public:
    explicit QTextInputDlg(QWidget *parent = nullptr, CBeeper *beeper = nullptr);
    ~QTextInputDlg() override;

    // 0 cancelled, 1 confirmed, 2 confirmed with the extra button. The text
    // is handed back whatever the outcome. With a provider the device keys
    // reach the dialog while it is open.
    static int GetText(const QString &prompt, QString &text, QWidget *parent, CBeeper *beeper,
                       int maxLength, CButtonProvider *provider, bool extraButton);

    bool event(QEvent *e) override;

    // Device key codes: Up 4 cancels, Down 8 confirms; no other code acts.
    void HandleButton(int keyCode) override;

    // For tests and the pictures.
    Ui::QTextInputDlg *Form() const { return ui.get(); }

signals:
    void characterGenerated(QChar c);

public slots:
    void buttonClicked(QWidget *key);
    void buttonClickedBeep(QWidget *key);
    void on_toolButton_clicked();
    void on_btnDel_pressed();
    void on_btnDel_released();
    void checkDelPressedSlot();

private:
    void AddKey(QAbstractButton *key, bool beepOnly);
    void SetText(const QString &text);
    void SendCharacter(QChar c);
    void Beep();

    bool m_extraButton = false;
    std::unique_ptr<Ui::QTextInputDlg> ui;
    CBeeper *m_beeper;
    bool m_delHeld = false;
    QSignalMapper m_keyMapper;
    QSignalMapper m_beepMapper;
};
