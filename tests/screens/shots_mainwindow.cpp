// The main window as the program builds it, in each operating mode and in
// both desktop layouts, plus the device's touch layout. Each picture runs
// the window on a temporary copy of the build's factory settings files.
#include "app/appfolders.h"
#include "app/mainwindow.h"
#include "tests/screens/screens.h"
#include "tests/support/factoryfiles.h"

#include "dialogs/stylesheet.h"
#include "identification/material.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>

namespace ZERAK_SCREEN_UNIT {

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

// The result chart beside the map, with a polymer group of a long name
// among a few materials, at the size of the window's form.
std::unique_ptr<QWidget> LongNameChart()
{
    std::unique_ptr<QWidget> made = Window(1, 0);
    auto *w = dynamic_cast<MainWindow *>(made.get());
    if (!w)
        return made;
    w->Form()->actionAnalyse_Measures_in_WQM->setChecked(false); // the colours given here
    CMaterialDetector &detector = w->NetworkDetector();
    CMaterialGroup *group = detector.CreateMaterialGroup(
        QStringLiteral("Polyethylene terephthalate and polystyrene mix"), 200);
    group->colour = QColor(230, 120, 20);
    const struct
    {
        int id;
        const char *name;
        quint32 count;
        QColor colour;
        int group;
    } materials[] = {{1, "PE", 3, QColor(255, 200, 0), -1},
                     {2, "PP", 2, QColor(40, 160, 60), -1},
                     {3, "PVC", 1, QColor(30, 90, 220), -1},
                     {4, "PET", 3, QColor(150, 60, 200), 200},
                     {5, "PS", 1, QColor(0, 180, 190), 200}};
    for (const auto &m : materials) {
        auto *material = new CMaterial;
        material->id = m.id;
        material->name = QString::fromLatin1(m.name);
        material->runCount = m.count;
        material->colour = m.colour;
        material->groupId = m.group;
        detector.AddMaterial(material);
    }
    w->ShowTable(true, false);
    w->Form()->ResultTabWidget->setCurrentIndex(1);
    w->UpdateResultView(true);
    w->resize(1420, 803);
    return made;
}

ZERAK_SCREEN("mainwindow-chart-longname", [] { return LongNameChart(); });
ZERAK_SCREEN("mainwindow-monitor-measure", [] { return Window(1, 0); });
ZERAK_SCREEN("mainwindow-monitor-test", [] { return Window(1, 2); });
ZERAK_SCREEN("mainwindow-monitor-recal", [] { return Window(1, 3); });
ZERAK_SCREEN("mainwindow-analysis-spectra", [] { return Window(2, -1); });
ZERAK_SCREEN("mainwindow-analysis-measure", [] { return Window(2, 0); });
ZERAK_SCREEN("mainwindow-analysis-test", [] { return Window(2, 2); });
ZERAK_SCREEN("mainwindow-touch-measure", [] { return Window(0, -1); });

} // namespace ZERAK_SCREEN_UNIT
