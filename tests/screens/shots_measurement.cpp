// The main window after a measurement: the device's packages of a scan of
// 100 spectra over three materials handed to the window's dispatcher (no
// link needed), a definition that names them, and material colours; and
// the result picture the window saves beside a measurement. The scan is
// the one of tests/app/tst_mainwindowendtoend.cpp.
#include "app/appfolders.h"
#include "app/mainwindow.h"
#include "dialogs/stylesheet.h"
#include "link/devicepackage.h"
#include "tests/screens/screens.h"
#include "tests/support/factoryfiles.h"
#include "tests/support/link/flakesscan.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>

namespace ZERAK_SCREEN_UNIT {

using flakesscan::kArea;
using flakesscan::kLines;
using flakesscan::kPerLine;
using flakesscan::kScan;

// The window sets the style sheet of the whole application; the next
// pictures get the desktop one back.
class ScreenWindow : public MainWindow
{
public:
    ~ScreenWindow() override { qApp->setStyleSheet(ApplicationStyleSheet(false)); }
};

// A window of the desktop's monitor layout that has measured the scan.
std::unique_ptr<MainWindow> Measured()
{
    static QTemporaryDir appDir;
    static QTemporaryDir netDir;
    static const bool made = MakeApplicationDir(appDir.path());
    static const QString definition = netfixture::Write(flakesscan::Definition(), netDir.path());
    if (!made || definition.isEmpty())
        return nullptr;
    SetApplicationDirForTesting(appDir.path());
    auto w = std::make_unique<ScreenWindow>();
    if (w->Mode() != 0)
        w->SetMode(0);
    // Table and map as the operator switches them on, not stored.
    w->ShowTable(true, false);
    w->ShowMap(true, false);
    CMaterialDetector &detector = w->NetworkDetector();
    if (!detector.Load(definition, netDir.path()))
        return nullptr;
    detector.SelectDetector(QStringLiteral("flakes"));
    for (int j = 0; j < 3; ++j)
        w->Conf().SetValue(QStringLiteral("MaterialColor_%1").arg(flakesscan::kMaterials[j].id),
                           QString::fromLatin1(flakesscan::kMaterials[j].colour), false);
    w->Conf().SetValue(QStringLiteral("play_voices"), 0, false);

    const QHostAddress device(QStringLiteral("192.168.7.2"));
    w->ProcessPackage(DevicePackage::StartMeasurePackage(kArea, true), device, false);
    w->ProcessPackage(DevicePackage::Request(VSK_PKG_MEASURE_STARTED), device, false);
    CSpectrum s;
    int n = 0;
    for (int line = 0; line < kLines; ++line) {
        for (int k = 0; k < kPerLine; ++k, ++n) {
            flakesscan::Shape(s, flakesscan::MaterialIndex(kScan[line][k]), n * 7, kArea);
            w->ProcessPackage(flakesscan::Package(kArea, line, k, s), device, false);
        }
    }
    w->ProcessPackage(DevicePackage::FinishMeasurePackage(true, false), device, false);
    w->resize(1400, 900);
    return w;
}

// The result table, or the chart on the tab beside it.
std::unique_ptr<QWidget> Window(bool chart)
{
    std::unique_ptr<MainWindow> w = Measured();
    if (!w)
        return std::make_unique<QLabel>(QStringLiteral("no window with a measurement"));
    if (chart) {
        if (auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("ResultTabWidget")))
            tabs->setCurrentIndex(1);
    }
    return w;
}

// The picture the window saves beside a measurement, as saved.
std::unique_ptr<QWidget> ResultImage()
{
    std::unique_ptr<MainWindow> w = Measured();
    static QTemporaryDir out;
    const QString path = out.path() + QStringLiteral("/result.png");
    if (!w)
        return std::make_unique<QLabel>(QStringLiteral("no window with a measurement"));
    // Laid out as the operator sees it, so the table has its size.
    w->show();
    QApplication::processEvents();
    const bool saved = w->SaveResultImage(path, true);
    w.reset();
    auto label = std::make_unique<QLabel>();
    const QPixmap picture(path);
    if (!saved || picture.isNull())
        label->setText(QStringLiteral("no result picture"));
    else
        label->setPixmap(picture);
    // At its own size: adjustSize would cut a window to two thirds of the screen.
    label->resize(picture.isNull() ? label->sizeHint() : picture.size());
    return label;
}

ZERAK_SCREEN("mainwindow-measurement-table", [] { return Window(false); });
ZERAK_SCREEN("mainwindow-measurement-chart", [] { return Window(true); });
ZERAK_SCREEN("measurement-result-image", [] { return ResultImage(); });

} // namespace ZERAK_SCREEN_UNIT
