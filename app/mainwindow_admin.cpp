// Remote administration of the device over SSH: the identification
// definition fetched for spectrum analysis and the firmware installation.
#include "app/mainwindow.h"

#include "core/settingskeys.h"
#include "dialogs/firmwareupdate.h"
#include "dialogs/netsyncdialog.h"

bool MainWindow::FetchDefinitionFromDevice()
{
    const QString folder = DataFolder();
    NetSyncDialog dialog(this);
    return dialog.ReceiveNetworks(
        folder + QLatin1Char('/') + m_conf.Setting(EKey::NetFile).toString(),
        folder + QStringLiteral("/net"), m_link.Peer(), QStringLiteral("root"), QString());
}

void MainWindow::on_actionUpdate_Firmware_triggered()
{
    if (!CheckDeviceConnected(true) || Refused(ERefuse::Counting, tr("updating the firmware")))
        return;
    CFirmwareUpdate dialog(this);
    dialog.SetStartGuard(
        [this] { return Refused(ERefuse::Counting, tr("updating the firmware")); });
    dialog.Exec(m_link.Peer());
}
