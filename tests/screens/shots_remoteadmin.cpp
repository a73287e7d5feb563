/*
 * Registers the screens of the remote administration dialogs. The three settings pictures share
 * one builder, which writes a settings file into the tree of a local test SSH server, directs the
 * device port there, lets the dialog load over that connection and then brings one tab to the
 * front. The firmware image picture uses the same kind of server, but runs its dialog to the end
 * through scripted answers. Servers, port overrides and scripts are locals that end with the
 * builder, so a dialog must have finished talking to the device before it is handed over.
 */
#include "dialogs/createfirmwareupdate.h"
#include "dialogs/firmwareupdate.h"
#include "dialogs/netsyncdialog.h"
#include "dialogs/veskdevicesettingsdlg.h"
#include "link/devicessh.h"
#include "tests/screens/screens.h"
#include "tests/support/sshdserver.h"
#include "tests/support/widgets/scriptedui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace ZERAK_SCREEN_UNIT {

const QHostAddress kRemoteAdminHost(QStringLiteral("127.0.0.1"));

// The device settings window filled from the test device's tree, on tab.
std::unique_ptr<QWidget> RemoteAdminSettings(int tab, int otherFile)
{
    // Destroyed in reverse order, so the script, the dialog's port override and then the server go
    // last in that order.
    SshdServer device;
    QString error;
    if (!device.Start(&error))
        qWarning("screens: %s", qPrintable(error));
    // Truncating replaces whatever the tree held under this name, so the picture shows these fixed
    // values.
    QFile settings(device.LocalPath(QStringLiteral("/vesk/init_dv.xml")));
    if (settings.open(QIODevice::WriteOnly | QIODevice::Truncate))
        settings.write("<?xml version=\"1.0\"?>\n<Settings><gain>3</gain><laser_power>80</laser_power>"
                       "<scan_speed>2</scan_speed><hostname>zerak-07</hostname>"
                       "<pins><led>P9_14</led><laser>P8_12</laser><motor_step>P8_13</motor_step>"
                       "<fan>GPIO_17</fan></pins><wlan><ssid>lab</ssid></wlan></Settings>\n");
    settings.close();
    CScopedDeviceSshPort port(device.Port());
    ScriptedUi ui;
    auto dialog = std::make_unique<VeskDeviceSettingsDlg>();
    // Both conditions are needed: the window must accept input again and no download may be
    // outstanding. The calls below drop the result, so after 30 seconds the picture is made from
    // whatever has arrived.
    auto idle = [&] {
        return QTest::qWaitFor(
            [&] { return dialog->isEnabled() && dialog->PendingDownload() == 0; }, 30000);
    };
    dialog->ShowForHost(kRemoteAdminHost);
    idle();
    auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    if (tab == 0) {
        // The click only starts the request; the picture waits until the answer appears in the
        // output box.
        tabs->findChild<QPushButton *>(QStringLiteral("btnRebootDev"))->click();
        (void)QTest::qWaitFor([&] {
            return tabs->findChild<QPlainTextEdit *>(QStringLiteral("editDeviceOutput"))
                ->toPlainText()
                .contains(QStringLiteral("reboot requested"));
        }, 30000);
    }
    if (tab == 1) {
        // The text is awaited before idle(), because idle() alone would return at once if the
        // download of this tab had not been counted yet.
        tabs->setCurrentIndex(1);
        (void)QTest::qWaitFor([&] {
            return !tabs->findChild<QPlainTextEdit *>(QStringLiteral("textEdit"))
                        ->toPlainText()
                        .isEmpty();
        }, 30000);
        idle();
    }
    if (tab == 2) {
        tabs->setCurrentIndex(2);
        idle();
        // Selected only once the tab is idle, and followed by a second wait because choosing an
        // entry can start another download.
        tabs->findChild<QComboBox *>(QStringLiteral("fileListOther"))->setCurrentIndex(otherFile);
        idle();
    }
    dialog->hide(); // shown again by the picture taker
    return std::unique_ptr<QWidget>(std::move(dialog));
}

ZERAK_SCREEN("remoteadmin_netsync", [] {
    auto dialog = std::make_unique<NetSyncDialog>();
    dialog->setWindowTitle(QStringLiteral("Receiving..."));
    return std::unique_ptr<QWidget>(std::move(dialog));
});

ZERAK_SCREEN("remoteadmin_firmwareupdate", [] {
    return std::unique_ptr<QWidget>(std::make_unique<CFirmwareUpdate>());
});

ZERAK_SCREEN("remoteadmin_createfirmware", [] {
    // One image made on the test device: net data, commands, model 7.
    static QTemporaryDir local;
    SshdServer device;
    QString error;
    if (!device.Start(&error))
        qWarning("screens: %s", qPrintable(error));
    CScopedDeviceSshPort port(device.Port());
    ScriptedUi ui;
    // Answers the file choice. The folder is static, so the image's path stays valid after this
    // function returns.
    ui.files.enqueue({local.filePath(QStringLiteral("fw_image.bin"))});
    auto dialog = std::make_unique<CreateFirmwareUpdate>();
    for (const char *name : {"checkInc_Net", "checkInc_Cmds", "checkInc_Modno"})
        dialog->findChild<QCheckBox *>(QString::fromLatin1(name))->setChecked(true);
    dialog->findChild<QLineEdit *>(QStringLiteral("editModno"))->setText(QStringLiteral("7"));
    // The zero timer is queued before exec() and fires once the modal loop runs, so the button is
    // clicked in an open dialog. Having d as its context drops the click if the dialog is gone by
    // then.
    ui.dialogs.enqueue([](QDialog *d) {
        QTimer::singleShot(0, d, [d] {
            d->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
        });
        return d->exec();
    });
    dialog->Exec(kRemoteAdminHost, QStringLiteral("root"), QString());
    return std::unique_ptr<QWidget>(std::move(dialog));
});

ZERAK_SCREEN("remoteadmin_settings_configuration", [] { return RemoteAdminSettings(0, 0); });
ZERAK_SCREEN("remoteadmin_settings_networks", [] { return RemoteAdminSettings(1, 0); });
// The file index counts from 0, so 4 is the fifth entry; the other two tabs ignore it.
ZERAK_SCREEN("remoteadmin_settings_otherfiles", [] { return RemoteAdminSettings(2, 4); });

} // namespace ZERAK_SCREEN_UNIT
