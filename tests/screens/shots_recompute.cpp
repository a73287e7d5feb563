// The main window after Refresh recomputed a stored scan of three lines
// and two materials: result table, chart and the map rebuilt from the file.
#include "app/appfolders.h"
#include "app/mainwindow.h"
#include "dialogs/stylesheet.h"
#include "tests/app/recomputescan.h"
#include "tests/screens/screens.h"
#include "tests/support/factoryfiles.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

namespace ZERAK_SCREEN_UNIT {

class RecomputedWindow : public MainWindow
{
public:
    ~RecomputedWindow() override { qApp->setStyleSheet(ApplicationStyleSheet(false)); }
};

std::unique_ptr<QWidget> Recomputed()
{
    static QTemporaryDir appDir;
    static QTemporaryDir netDir;
    static const bool made = MakeApplicationDir(appDir.path());
    if (!made)
        return std::make_unique<QLabel>(QStringLiteral("no factory settings files"));
    SetApplicationDirForTesting(appDir.path());
    auto window = std::make_unique<RecomputedWindow>();
    window->resize(1400, 900);
    if (!recompute::LoadDefinition(window->NetworkDetector(), netDir.path())
        || !recompute::WriteScan(window->MeasureFilePath()))
        return std::make_unique<QLabel>(QStringLiteral("no recording"));
    window->Form()->actionRefresh->trigger();
    return window;
}

ZERAK_SCREEN("mainwindow-recomputed", Recomputed);

} // namespace ZERAK_SCREEN_UNIT
