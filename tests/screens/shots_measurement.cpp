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
#include "tests/support/identification/netfixture.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cmath>

namespace {

constexpr int kPixels = 32;
constexpr int kLines = 10;
constexpr int kPerLine = 10;
constexpr int kMaterialPixel = 29; // pixel 29 + j names material j

// One string per scan line: 'A', 'B', 'C' a material, '-' none.
const char *const kScan[kLines] = {
    "AAAAA-BBBB", "AAAAA-BBBB", "AAA-C-BBB-", "AA--CC-BB-", "A-CCCCC-B-",
    "-CCCCCC---", "B--CCC--AA", "BB--CC-AAA", "BBB-A-AAAA", "BBBBB-AAAA",
};
const char *const kNames[] = {"PE", "PP", "PS"};
const char *const kColours[] = {"#d9503f", "#3f7fd9", "#3fae5a"};
const StartMeasurePayload kArea{100, 1000, kLines, 3000, 30, 800, 13, 3};

netfixture::Definition ThreeMaterials()
{
    using namespace netfixture;
    Net net = ZeroNet(QStringLiteral("flakes"), kPixels, 3);
    Definition def;
    for (int j = 0; j < 3; ++j) {
        const int input = kMaterialPixel + j;
        net.inOffset[input] = 0.5f;
        net.inScale[input] = 0.05f;
        net.layer[0][j][input + 1] = 1.0f;
        net.layer[1][j][j + 1] = 1.0f;
        net.layer[2][j][j + 1] = 1.2f;
        NetResult r;
        r.neuroOut = j;
        r.materialId = j + 1;
        net.results.append(r);
        def.materials.append({QString::fromLatin1(kNames[j]), j + 1, false});
    }
    def.limits = {50, 30, 10};
    def.nets = {net};
    def.detectors = {{QStringLiteral("flakes"),
                      QStringLiteral("Flakes"),
                      QStringLiteral("btnFlakes"),
                      QStringLiteral("flakes"),
                      {}}};
    return def;
}

void Shape(CSpectrum &s, char key, int n)
{
    s.SetPixelCount(kPixels);
    const int j = key == '-' ? -1 : key - 'A';
    const double centre = j < 0 ? 12.0 : 8.0 + 4.0 * j;
    for (int i = 0; i < kPixels; ++i) {
        double v = 0.5;
        if (i < kMaterialPixel) {
            v = 0.78 - 0.62 * std::exp(-(i - centre) * (i - centre) / 18.0)
                + 0.006 * ((n * 7 + i) % 3);
            // Down to the level the net reads as nothing on its pixels.
            const double t = qBound(0.0, (i - 23) / 6.0, 1.0);
            v = v * (1.0 - t) + 0.5 * t;
        } else if (i == kMaterialPixel + j) {
            v = 0.75;
        }
        s.normalized.Set(i, float(v));
        s.raw.Set(i, unsigned(600.0 + 1500.0 * v));
    }
    s.raw.Set(kArea.intensityPixel, unsigned(kArea.referenceRaw + 200));
}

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
    static const QString definition = netfixture::Write(ThreeMaterials(), netDir.path());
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
        w->Conf().SetValue(QStringLiteral("MaterialColor_%1").arg(j + 1),
                           QString::fromLatin1(kColours[j]), false);
    w->Conf().SetValue(QStringLiteral("play_voices"), 0, false);

    const QHostAddress device(QStringLiteral("192.168.7.2"));
    w->ProcessPackage(DevicePackage::StartMeasurePackage(kArea, true), device, false);
    w->ProcessPackage(DevicePackage::Request(VSK_PKG_MEASURE_STARTED), device, false);
    CSpectrum s;
    int n = 0;
    for (int line = 0; line < kLines; ++line) {
        for (int k = 0; k < kPerLine; ++k, ++n) {
            Shape(s, kScan[line][k], n);
            SpectrumPosition p;
            p.measureIndex = kArea.firstColumn + line * kArea.columnStep;
            p.yFrom = kArea.yLow + 20 + 195 * k;
            p.yTo = p.yFrom + 195;
            p.xColumn = p.yTo;
            w->ProcessPackage(DevicePackage::SpectrumPackage(VSK_SPEC_MEASURED_TARGET, p, s),
                              device, false);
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

} // namespace
