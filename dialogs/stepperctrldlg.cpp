#include "dialogs/stepperctrldlg.h"

#include "ui_stepperctrldlg.h"

CStepperCtrlDlg::CStepperCtrlDlg(QWidget *parent, CVeskConf *conf)
    : QDialog(parent), m_conf(conf), m_parent(parent), ui(new Ui::CStepperCtrlDlg)
{
    ui->setupUi(this);
    (void)m_conf;
    (void)m_parent;
}

CStepperCtrlDlg::~CStepperCtrlDlg()
{
    delete ui;
}

// The axes have no motion yet; the jog buttons are placeholders of the form.
void CStepperCtrlDlg::on_btnUp_clicked() {}
void CStepperCtrlDlg::on_btnDown_clicked() {}
void CStepperCtrlDlg::on_btnLeft_clicked() {}
void CStepperCtrlDlg::on_btnRight_clicked() {}
void CStepperCtrlDlg::on_btnUp_pressed() {}
void CStepperCtrlDlg::on_btnUp_released() {}
