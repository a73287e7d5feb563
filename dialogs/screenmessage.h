#pragma once

#include <QDialog>
#include <memory>

class QAbstractButton;

namespace Ui {
class CScreenMessage;
}

// The touch message window: one short text in large letters, optional
// standard buttons and an optional time-out after which the window closes
// by itself. ShowMessage runs it modally; ShowModeless keeps an instance up
// while the caller goes on working.
class CScreenMessage : public QDialog
{
    Q_OBJECT

public:
    explicit CScreenMessage(QWidget *parent = nullptr);
    ~CScreenMessage() override;

    // timeout in ms, 0 for none; buttons are QDialogButtonBox standard-button
    // flags, 0 for none. 1 for Ok or Yes, 0 for any other ending (a rejecting
    // button, the time-out, Escape).
    static int ShowMessage(const QString &text, int timeout, int buttons);

    // Shows the instance without a local event loop. An empty text without a
    // time-out hides it instead. A stored time-out is never reset here, and a
    // timer already started keeps running.
    void ShowModeless(const QString &text, int timeout);

    // A text that wraps to more lines than the form's height holds makes
    // the window taller; its width stays.
    void SetText(const QString &text);
    // Stores the time-out; a non-zero one also starts its single-shot timer.
    void SetTimeout(int timeout);
    int Timeout() const { return m_timeout; }

    // For tests and the pictures.
    Ui::CScreenMessage *Form() const { return ui.get(); }

private slots:
    void TimoutSlot();
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();
    void on_buttonBox_clicked(QAbstractButton *button);

private:
    void GrowToText();

    int m_timeout = 0;
    std::unique_ptr<Ui::CScreenMessage> ui;
};
