// One paint of the spectrum view with 7 spectra of 32 pixels into an
// 800 x 600 image, against the plotting library drawing the same 7 curves
// at the same size (a plain plot with 7 graphs, toPixmap). Both run in the
// same process, one after the other; the goal is at most the library's
// time.
//
// The view paints as on screen: white background, value grid, pixel scale
// with its numbers, antialiased curves, one of them highlighted. The plot
// draws its axes, tick labels, grid and antialiased graphs.
#include "core/spectrum.h"
#include "core/spectrumcontainer.h"
#include "view/spectrumwidget.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <qcustomplot.h>
#include <vector>

namespace {

constexpr int kSpectra = 7;
constexpr int kPixels = 32;
const QSize kSize(800, 600);

void EnsureApplication()
{
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_view";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

// Seven measured-looking curves: a broad hump with a dip, shifted and
// scaled per spectrum.
struct Curves
{
    std::vector<std::unique_ptr<CSpectrum>> spectra;
    CSpectrumContainer list;

    Curves()
    {
        for (int k = 0; k < kSpectra; ++k) {
            auto s = std::make_unique<CSpectrum>(kPixels);
            s->color = list.ColorForIndex(k);
            for (int i = 0; i < kPixels; ++i) {
                const double x = double(i) / (kPixels - 1);
                const double v = 0.15 + 0.6 * std::exp(-std::pow((x - 0.3 - 0.05 * k) / 0.25, 2))
                                 - 0.2 * std::exp(-std::pow((x - 0.7) / 0.06, 2)) + 0.02 * k;
                s->normalized.Set(i, float(v));
            }
            list.Add(s.get());
            spectra.push_back(std::move(s));
        }
        list.Highlight(spectra[2].get(), true, false);
    }
};

void BM_SpectrumViewPaint(benchmark::State &state)
{
    EnsureApplication();
    Curves curves;
    QSpectrumWidget view;
    view.resize(kSize);
    view.spectrumList = &curves.list;
    view.pixelCount = kPixels;
    view.showPixelScale = true;
    view.SetValueRange(0, 3400, 0.0f, 1.0f, false);
    for (auto _ : state) {
        QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_SpectrumViewPaint)->Unit(benchmark::kMicrosecond);

void BM_PlotLibraryPaint(benchmark::State &state)
{
    EnsureApplication();
    Curves curves;
    QCustomPlot plot;
    plot.resize(kSize);
    QVector<double> keys;
    for (int i = 0; i < kPixels; ++i)
        keys << i + 1;
    for (const auto &s : curves.spectra) {
        QCPGraph *graph = plot.addGraph();
        QVector<double> values;
        for (int i = 0; i < kPixels; ++i)
            values << s->normalized.Values()[i];
        graph->setData(keys, values, true);
        graph->setPen(QPen(s->color, 2));
    }
    plot.xAxis->setRange(0.5, kPixels + 0.5);
    plot.yAxis->setRange(0.0, 1.0);
    for (auto _ : state) {
        const QPixmap pixmap = plot.toPixmap(kSize.width(), kSize.height());
        benchmark::DoNotOptimize(pixmap.cacheKey());
    }
}
BENCHMARK(BM_PlotLibraryPaint)->Unit(benchmark::kMicrosecond);

} // namespace
