#pragma once

#include "core/stopwatch.h"

#include <QDialog>
#include <memory>

namespace Ui {
class CProgressDlg;
}

// Progress of a long operation that runs on the GUI thread: a status line,
// a percentage bar and Cancel. The operation keeps the event loop alive
// through SetProgress and polls Cancelled() between its steps.
class CProgressDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CProgressDlg(QWidget *parent = nullptr);
    ~CProgressDlg() override;

    // true: clears the cancelled flag, restarts the time measurement and the
    // update count, shows the dialog. false: stops the time and hides it.
    void ShowProgress(bool visible);
    // From the 1000th call after ShowProgress(true) on, a changed percentage
    // also shows the estimated remaining time. A text of "NULL" leaves the
    // status line as it is.
    void SetProgress(int percent, const QString &text);

    // Set by Cancel, Escape or the window's close, none of which closes
    // anything: the owner ends its work and hides the dialog, so no work
    // runs on out of sight.
    bool Cancelled() const { return m_cancelled; }
    void reject() override;

    // For tests and the pictures.
    Ui::CProgressDlg *Form() const { return ui.get(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_btnCancel_clicked();

private:
    int m_updateCount = 0;
    CStopWatch m_stopWatch;
    bool m_cancelled = false;
    std::unique_ptr<Ui::CProgressDlg> ui;
};
