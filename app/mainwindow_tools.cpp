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
    // A run or a batch saves as it was started.
    dlg.SetAutosaveGuard(
        [this] { return Refused(ERefuse::Counting, tr("changing the automatic save")); });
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
    // What the connected device told of itself: its version text and its
    // model number (from its discovery answer); "unknown" without either.
    CAboutDialog dlg;
    const QString info = m_link.Up() ? m_link.Version().trimmed() : QString();
    dlg.SetDeviceInfo(CAboutDialog::DeviceText(info, m_link.Model()));
    CUiServices::Current().Exec(&dlg);
}
