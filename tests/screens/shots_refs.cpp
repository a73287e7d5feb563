// The touch file chooser, the user groups editor, the polymer group
// dialogs, and the window's reference-spectrum controls.
#include "app/appfolders.h"
#include "app/mainwindow.h"
#include "dialogs/editplsgroupsdlg.h"
#include "dialogs/fileopendlg.h"
#include "dialogs/polymergroupdlgs.h"
#include "dialogs/stylesheet.h"
#include "tests/screens/screens.h"
#include "tests/support/factoryfiles.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace ZERAK_SCREEN_UNIT {

// A sample folder that outlives the pictures.
QString RefsSampleFolder()
{
    static QTemporaryDir dir;
    // The static initialiser runs on the first call only, so later pictures reuse the same
    // seventeen files. They are empty: opening for writing creates each one, and the temporary
    // QFile closes it again at once.
    static const bool filled = [] {
        const char *const names[] = {"ABS-black", "ABS-grey", "PA6",     "PA66-GF30",  "PBT",
                                     "PC",        "PE-HD",    "PE-LD",   "PET-bottle", "PMMA",
                                     "POM",       "PP-copo",  "PP-homo", "PS",         "PVC",
                                     "SAN",       "TPU"};
        for (const char *n : names)
            QFile(dir.path() + QLatin1Char('/') + QLatin1String(n) + QStringLiteral(".SPC"))
                .open(QIODevice::WriteOnly);
        return true;
    }();
    Q_UNUSED(filled);
    return dir.path() + QLatin1Char('/');
}

// The dialog type is a template parameter so that each entry can move in its own pointer and get
// back the QWidget pointer it has to return. The sheet is set on the dialog alone, which leaves
// the application's sheet as it is for other pictures.
template<typename D>
std::unique_ptr<QWidget> RefsTouch(std::unique_ptr<D> dlg)
{
    dlg->setStyleSheet(ApplicationStyleSheet(true));
    return std::unique_ptr<QWidget>(std::move(dlg));
}

// The main window sets the style sheet of the whole application. The destructor puts the desktop
// one back once the picture's window is deleted; without it, pictures taken after the touch layout
// would keep the touch style.
class RefsWindow : public MainWindow
{
public:
    ~RefsWindow() override { qApp->setStyleSheet(ApplicationStyleSheet(false)); }
};

ZERAK_SCREEN("fileopendlg_load", [] {
    // Loading spectra into a slot: "1..4" checked, two chosen.
    auto dlg = std::make_unique<CFileOpenDlg>();
    // Both names are files that RefsSampleFolder creates, extension included, so a name changed
    // there has to be changed here too.
    dlg->SetSelection({QStringLiteral("PA6.SPC"), QStringLiteral("PC.SPC")});
    dlg->SetMode(0);
    dlg->SetTexts(QStringLiteral("Load Spectrum Slot 2"), QStringLiteral("Delete Spectrum"),
                  QStringLiteral("Load Spectra"), QStringLiteral("Spectra selected"));
    dlg->LoadFolder(RefsSampleFolder());
    // click() emits clicked as a press would, which setChecked does not, so whatever the dialog
    // connected to that signal runs as well.
    dlg->findChild<QPushButton *>(QStringLiteral("btnMultiSpec"))->click();
    return RefsTouch(std::move(dlg));
});

ZERAK_SCREEN("fileopendlg_members", [] {
    // Members of a user group, second page, before any press.
    auto dlg = std::make_unique<CFileOpenDlg>();
    dlg->SetSelection({QStringLiteral("PP-homo.SPC"), QStringLiteral("PS.SPC")});
    dlg->SetMode(1);
    dlg->LoadFolder(RefsSampleFolder());
    dlg->SetTexts(QStringLiteral("Select User-Samples"), QStringLiteral("Delete User-Sample"),
                  QStringLiteral("Select User-Samples"), QStringLiteral("Sample(s) selected"));
    // Paging comes after LoadFolder, because the files have to be listed before there is a second
    // page to turn to.
    dlg->PageDown();
    // Set after SetTexts, so that this title is the one left standing in the picture.
    dlg->TitleLabel()->setText(QStringLiteral("Select for: Packaging"));
    return RefsTouch(std::move(dlg));
});

ZERAK_SCREEN("fileopendlg_delete", [] {
    // The delete chooser: mode 2, three chosen.
    auto dlg = std::make_unique<CFileOpenDlg>();
    dlg->SetSelection(
        {QStringLiteral("ABS-grey.SPC"), QStringLiteral("PBT.SPC"), QStringLiteral("PE-LD.SPC")});
    dlg->SetMode(2);
    dlg->SetTexts(QStringLiteral("Delete Spectrum"), QStringLiteral("Delete Spectrum"),
                  QStringLiteral("Delete Spectrum"), QStringLiteral("Delete Spectrum"));
    dlg->LoadFolder(RefsSampleFolder());
    return RefsTouch(std::move(dlg));
});

ZERAK_SCREEN("editplsgroupsdlg", [] {
    // Eleven groups: the first page, three current, rename mode on.
    auto dlg = std::make_unique<CEditPlsGroupsDlg>();
    // The second list repeats names of the first with the same spelling: Packaging, Dev 1 and
    // Films are the second, fifth and seventh of the eleven groups.
    dlg->Setup(nullptr, nullptr,
               {QStringLiteral("ALL SAMPLES"), QStringLiteral("Packaging"),
                QStringLiteral("Automotive"), QStringLiteral("01"), QStringLiteral("Dev 1"),
                QStringLiteral("Black parts"), QStringLiteral("Films"), QStringLiteral("Bottles"),
                QStringLiteral("Cables"), QStringLiteral("Toys"), QStringLiteral("Textiles")},
               {QStringLiteral("Packaging"), QStringLiteral("Dev 1"), QStringLiteral("Films")},
               QString(), nullptr);
    // setChecked emits toggled but not clicked, so only handlers connected to toggled respond
    // here.
    dlg->findChild<QPushButton *>(QStringLiteral("btnEdit"))->setChecked(true);
    return RefsTouch(std::move(dlg));
});

ZERAK_SCREEN("polymergroupnamedlg", [] {
    return std::unique_ptr<QWidget>(
        std::make_unique<CPolymerGroupNameDlg>(nullptr, QStringLiteral("PE-HD_grp")));
});

ZERAK_SCREEN("editpolymergroupdlg",
             [] { return std::unique_ptr<QWidget>(std::make_unique<CEditPolymerGroupDlg>()); });

ZERAK_SCREEN("mainwindow-touch-pls", [] {
    // The touch layout with the reference-spectrum detector on: its group
    // button and the two thresholds.
    static QTemporaryDir appDir;
    // Being static, the copy is made once and its folder lasts until the program ends, longer than
    // the window that works in it.
    static const bool made = MakeApplicationDir(appDir.path());
    // A failed copy gives a label with the reason in place of the window. Both returns spell out
    // the QWidget pointer because a lambda without a declared return type needs the same type from
    // each return.
    if (!made)
        return std::unique_ptr<QWidget>(
            std::make_unique<QLabel>(QStringLiteral("no factory settings files")));
    // This has to come before the window is constructed, so that the window starts from the
    // temporary folder.
    SetApplicationDirForTesting(appDir.path());
    auto window = std::make_unique<RefsWindow>();
    window->SetInterfaceType(0);
    // The slots are called directly, so no press has to be simulated; true stands for the checked
    // state that the clicked signal would carry.
    window->on_btnPls_clicked(true);
    window->on_btnHqDec_clicked();
    window->on_btnHdInc_clicked();
    window->resize(1400, 900);
    return std::unique_ptr<QWidget>(std::move(window));
});

} // namespace ZERAK_SCREEN_UNIT
