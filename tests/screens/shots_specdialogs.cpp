// The desktop spectrum open and save dialogs on a temporary spectra folder
// holding a few spectrum files. Each dialog is filled by its own Choose...
// call, whose modal run a scripted answer ends at once; the picture then
// shows the dialog as the operator would find it.
#include "core/spectrum.h"
#include "core/spectrumfile.h"
#include "core/veskconf.h"
#include "dialogs/specopendlgdesktop.h"
#include "dialogs/specsavedlgdesktop.h"
#include "tests/screens/screens.h"
#include "tests/support/conffolders.h"
#include "tests/support/widgets/scriptedui.h"

#include <QDir>
#include <QLabel>
#include <cmath>

namespace ZERAK_SCREEN_UNIT {

// The configuration and its folders live as long as the dialog: the open
// dialog keeps its geometry there when it goes.
class CShotFolders : public QObject
{
public:
    CShotFolders()
    {
        ok = dirs.IsValid() && dirs.WriteInit({});
        if (!ok)
            return;
        conf = std::make_unique<CVeskConf>(dirs.app, dirs.data);
        spectra = conf->SpectraDir();
        ok = conf->InitSucceeded() && QDir().mkpath(spectra + QStringLiteral("Reference"))
             && QDir().mkpath(spectra + QStringLiteral("Tray 2"));
        const char *const names[] = {"PP-1", "PP-2", "PP-3", "PP-4", "PE-1", "PE-2", "PET-1"};
        int n = 0;
        for (const char *name : names) {
            CSpectrum s(32);
            for (int i = 0; i < 32; ++i) {
                const double level = 0.5 + 0.3 * std::sin(0.2 * i + n);
                s.raw.Set(i, unsigned(20000 * level));
                s.normalized.Set(i, float(level));
            }
            ok = ok && WriteSpcFile(spectra + QLatin1String(name) + QStringLiteral(".SPC"), &s);
            ++n;
        }
    }

    CConfFolders dirs;
    std::unique_ptr<CVeskConf> conf;
    QString spectra;
    bool ok = false;
};

std::unique_ptr<QWidget> Failed()
{
    return std::make_unique<QLabel>(QStringLiteral("no temporary spectra folder"));
}

std::unique_ptr<QWidget> OpenDialog(bool single)
{
    auto folders = std::make_unique<CShotFolders>();
    if (!folders->ok)
        return Failed();
    auto dlg = std::make_unique<CSpecOpenDlgDesktop>(folders->conf.get());
    ScriptedUi ui;
    ui.dialogs.enqueue([](QDialog *) { return int(QDialog::Rejected); });
    QString folder = folders->spectra;
    QStringList files;
    int startSlot = 3;
    int endSlot = 8;
    QString name = single ? QString() : QStringLiteral("PP-");
    int slotMode = 1;
    bool multiLoad = true;
    dlg->ChooseSpectra(folder, files, single, &startSlot, &endSlot, &name, &slotMode, 5,
                       &multiLoad);
    folders.release()->setParent(dlg.get());
    return dlg;
}

std::unique_ptr<QWidget> SaveDialog()
{
    auto folders = std::make_unique<CShotFolders>();
    if (!folders->ok)
        return Failed();
    auto dlg = std::make_unique<CSpecSaveDlgDesktop>();
    ScriptedUi ui;
    ui.dialogs.enqueue([](QDialog *) { return int(QDialog::Rejected); });
    QString folder = folders->spectra + QStringLiteral("Tray 2");
    QString name = QStringLiteral("PP-A");
    int start = 1;
    dlg->ChooseTarget(folder, name, start);
    folders.release()->setParent(dlg.get());
    return dlg;
}

ZERAK_SCREEN("specopendlgdesktop_series", [] { return OpenDialog(false); });
ZERAK_SCREEN("specopendlgdesktop_single", [] { return OpenDialog(true); });
ZERAK_SCREEN("specsavedlgdesktop", [] { return SaveDialog(); });

} // namespace ZERAK_SCREEN_UNIT
