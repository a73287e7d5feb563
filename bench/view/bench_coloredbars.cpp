// Replot of the result chart with 40 materials: coloured bars (a colour and
// a value text per bar) against the library's plain bars holding the same
// values on the same axes. Both run in the same process, one after the
// other; the goal is at most 1.3 times the plain chart's time.
#include "view/axislimits.h"
#include "view/coloredbars.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kMaterials = 40;
const QSize kChartSize(900, 500);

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

struct Materials
{
    QVector<double> keys;
    QVector<double> values;
    QVector<QColor> colors;
    QVector<QString> labels;

    Materials()
    {
        for (int i = 0; i < kMaterials; ++i) {
            keys << i;
            values << 3 + (i * 37) % 95 + 0.25 * (i % 4);
            colors << QColor::fromHsv((i * 47) % 360, 200, 220);
            labels << QStringLiteral("Polymer %1").arg(i + 1);
        }
        colors[5] = Qt::white; // outlined in grey
    }
};

// The result chart's axes: manual material names under the bars, rotated;
// limited ranges.
std::unique_ptr<QCustomPlot> MakeChart(const Materials &m)
{
    auto plot = std::make_unique<QCustomPlot>();
    plot->resize(kChartSize);
    plot->setViewport(QRect(QPoint(0, 0), kChartSize));
    CAxisLimiter *x = CAxisLimiter::Of(plot->xAxis);
    CAxisLimiter *y = CAxisLimiter::Of(plot->yAxis);
    x->setRangeLimits(QCPRange(-1, 500), QCPRange(0, 50));
    y->setRangeLimits(QCPRange(0, 500), QCPRange(10, 110));
    x->setAutomaticTicks(false);
    x->setManualTickLabels(m.labels);
    plot->xAxis->setTickLabelRotation(60);
    plot->xAxis->grid()->setVisible(false);
    plot->xAxis->setRange(-1, kMaterials);
    plot->yAxis->setRange(0, 105);
    return plot;
}

void BM_ReplotColoredBars(benchmark::State &state)
{
    EnsureApplication();
    const Materials m;
    auto plot = MakeChart(m);
    auto *bars = new QCPColoredBars(plot->xAxis, plot->yAxis);
    bars->setWidth(0.6);
    bars->setLabelFont(plot->legend->font());
    bars->setData(m.keys, m.values, m.colors, m.labels);
    plot->replot();
    for (auto _ : state)
        plot->replot();
}
BENCHMARK(BM_ReplotColoredBars)->Unit(benchmark::kMicrosecond);

void BM_ReplotPlainBars(benchmark::State &state)
{
    EnsureApplication();
    const Materials m;
    auto plot = MakeChart(m);
    auto *bars = new QCPBars(plot->xAxis, plot->yAxis);
    bars->setWidth(0.6);
    bars->setData(m.keys, m.values);
    plot->replot();
    for (auto _ : state)
        plot->replot();
}
BENCHMARK(BM_ReplotPlainBars)->Unit(benchmark::kMicrosecond);

} // namespace
