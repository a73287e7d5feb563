// The main window as the program builds it, in each operating mode and in
// both desktop layouts, plus the device's touch layout. Each picture runs
// the window on a temporary copy of the build's factory settings files.
#include "app/appfolders.h"
#include "app/mainwindow.h"
#include "tests/screens/screens.h"
#include "tests/support/factoryfiles.h"

#include "dialogs/stylesheet.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

namespace {

// The window sets the style sheet of the whole application (the touch one
// in the touch layout); the next pictures get the desktop one back.
class ScreenWindow : public MainWindow
{
public:
    ~ScreenWindow() override { qApp->setStyleSheet(ApplicationStyleSheet(false)); }
};

std::unique_ptr<QWidget> Window(int interfaceType, int mode)
{
    static QTemporaryDir appDir;
    static const bool made = MakeApplicationDir(appDir.path());
    if (!made)
        return std::make_unique<QLabel>(QStringLiteral("no factory settings files"));
    SetApplicationDirForTesting(appDir.path());
    auto window = std::make_unique<ScreenWindow>();
    if (interfaceType != 1)
        window->SetInterfaceType(interfaceType);
    if (mode >= 0 && mode != window->Mode())
        window->SetMode(mode);
    window->resize(1400, 900);
    return window;
}

ZERAK_SCREEN("mainwindow-monitor-measure", [] { return Window(1, 0); });
ZERAK_SCREEN("mainwindow-monitor-test", [] { return Window(1, 2); });
ZERAK_SCREEN("mainwindow-monitor-recal", [] { return Window(1, 3); });
ZERAK_SCREEN("mainwindow-analysis-spectra", [] { return Window(2, -1); });
ZERAK_SCREEN("mainwindow-analysis-measure", [] { return Window(2, 0); });
ZERAK_SCREEN("mainwindow-analysis-test", [] { return Window(2, 2); });
ZERAK_SCREEN("mainwindow-touch-measure", [] { return Window(0, -1); });

} // namespace
