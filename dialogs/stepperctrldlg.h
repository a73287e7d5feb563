#pragma once

#include <QDialog>

class CVeskConf;

namespace Ui {
class CStepperCtrlDlg;
}

// Service dialog of the two stepper axes. The motion behind it is not
// built: the jog buttons do nothing, the displays stay at 0, and ESC closes
// the dialog.
class CStepperCtrlDlg : public QDialog
{
    Q_OBJECT

public:
    CStepperCtrlDlg(QWidget *parent, CVeskConf *conf);
    ~CStepperCtrlDlg() override;

    Ui::CStepperCtrlDlg *Form() const { return ui; }
    int Step() const { return m_step; }

private slots:
    void on_btnUp_clicked();
    void on_btnDown_clicked();
    void on_btnLeft_clicked();
    void on_btnRight_clicked();
    void on_btnUp_pressed();
    void on_btnUp_released();

private:
    CVeskConf *m_conf;
    QWidget *m_parent;
    int m_step = 300; // jog step for a motion still to be defined
    Ui::CStepperCtrlDlg *ui;
};
