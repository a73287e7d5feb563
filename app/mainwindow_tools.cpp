// The desktop's tool and option dialogs of the menus: application settings,
// spectrum matrix, minimum NIR value and about. Each runs modally through
// the UI services and is gone when its action returns.
#include "app/mainwindow.h"

#include "app/soundsink.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/appsettingsdlg.h"
#include "dialogs/desktooldlgspecmatrix.h"
#include "dialogs/setminimumnirdlg.h"
#include "dialogs/uiservices.h"

void MainWindow::on_actionApplication_settings_triggered()
{
    CAppSettingsDlg dlg(&m_conf, this);
    CUiServices::Current().Exec(&dlg);
}

void MainWindow::on_actionCreate_spectra_table_triggered()
{
    if (m_conf.PlayWinSound() != 0)
        CSoundSink::Current().Beep();
    CDeskToolDlgSpecMatrix dlg(this);
    CUiServices::Current().Exec(&dlg);
}

void MainWindow::on_actionSet_minimum_NIR_Value_triggered()
{
    QSetMinimumNirDlg dlg;
    dlg.SetValue(m_conf.BandwidthLimit());
    if (CUiServices::Current().Exec(&dlg) != QDialog::Accepted)
        return;
    m_conf.SetSetting(EKey::BandwidthLimit, dlg.Value());
}

void MainWindow::on_actionAbout_Vesk_Software_triggered()
{
    // No package of the link carries a device information text, so the
    // pane holds what the device told of its number, or "unknown".
    CAboutDialog dlg;
    dlg.SetDeviceInfo(CAboutDialog::DeviceText(QString(), m_modelNumber));
    CUiServices::Current().Exec(&dlg);
}
