// The small desktop dialogs of the tool and option menus: minimum NIR value,
// about box, spectrum matrix tool, application settings and the empty data
// transfer form, each filled the way the operator would find it.
#include "core/veskconf.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/appsettingsdlg.h"
#include "dialogs/datatransfermgr.h"
#include "dialogs/desktooldlgspecmatrix.h"
#include "dialogs/setminimumnirdlg.h"
#include "tests/screens/screens.h"
#include "tests/support/conffolders.h"
#include "ui_appsettingsdlg.h"
#include "ui_desktooldlgspecmatrix.h"

#include <QLabel>

namespace ZERAK_SCREEN_UNIT {

// The settings dialog's configuration lives as long as the dialog.
class CDesktopShotConf : public QObject
{
public:
    CDesktopShotConf()
    {
        ok = dirs.IsValid() && dirs.WriteInit({});
        if (!ok)
            return;
        conf = std::make_unique<CVeskConf>(dirs.app, dirs.data);
        ok = conf->InitSucceeded();
    }
    CConfFolders dirs;
    std::unique_ptr<CVeskConf> conf;
    bool ok = false;
};

ZERAK_SCREEN("setminimumnirdlg", [] {
    auto dlg = std::make_unique<QSetMinimumNirDlg>();
    dlg->SetValue(12);
    return std::unique_ptr<QWidget>(std::move(dlg));
});

ZERAK_SCREEN("aboutdialog", [] {
    auto dlg = std::make_unique<CAboutDialog>();
    dlg->SetDeviceInfo(CAboutDialog::DeviceText(QStringLiteral("Firmware 4.2 (2016-11-03)\n"),
                                                QStringLiteral("7")));
    return std::unique_ptr<QWidget>(std::move(dlg));
});

ZERAK_SCREEN("aboutdialog_unknown", [] {
    auto dlg = std::make_unique<CAboutDialog>();
    dlg->SetDeviceInfo(CAboutDialog::DeviceText(QString(), QString()));
    return std::unique_ptr<QWidget>(std::move(dlg));
});

ZERAK_SCREEN("desktooldlgspecmatrix", [] {
    // After a run over 42 files.
    auto dlg = std::make_unique<CDeskToolDlgSpecMatrix>();
    dlg->Form()->editSourceFolder->setText(QStringLiteral("/home/operator/Spectra/Tray 2"));
    dlg->Form()->editDestination->setText(QStringLiteral("/home/operator/tray2.int"));
    dlg->Form()->progressBar->setRange(0, 41);
    dlg->Form()->progressBar->setValue(41);
    return std::unique_ptr<QWidget>(std::move(dlg));
});

ZERAK_SCREEN("appsettingsdlg", [] {
    auto holder = std::make_unique<CDesktopShotConf>();
    if (!holder->ok)
        return std::unique_ptr<QWidget>(
            std::make_unique<QLabel>(QStringLiteral("no temporary configuration")));
    auto dlg = std::make_unique<CAppSettingsDlg>(holder->conf.get());
    dlg->Form()->checkAutosaveMeasurement->setChecked(true);
    dlg->Form()->editDestFolder->setText(QStringLiteral("/home/operator/Measurements"));
    holder.release()->setParent(dlg.get());
    return std::unique_ptr<QWidget>(std::move(dlg));
});

ZERAK_SCREEN("datatransfermgr",
             [] { return std::unique_ptr<QWidget>(std::make_unique<CDataTransferMgr>()); });

} // namespace ZERAK_SCREEN_UNIT
