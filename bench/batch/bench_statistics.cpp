// The statistics window after a batch job: the model recalculated, attached
// again and the chart rebuilt, for a run of 50 materials after 50 and after
// 100 jobs, in the same process. The update should grow at most linearly
// with the jobs (the 100-job time at most about twice the 50-job time) and
// take at most 50 ms at 100 jobs. A second pair adds the job itself: its 50
// values arrive one by one while the window is attached.
#include "batch/batchresultcol.h"
#include "batch/statisticwindow.h"
#include "bench/noboxui.h"
#include "tests/support/widgets/widgettest.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kStatsMaterials = 50;

void EnsureStatsApplication()
{
    InstallNoBoxUi();
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_batch";
    static char *argv[] = {name, nullptr};
    // Left to the end of the process: destroyed among the exit handlers,
    // after parts of the GUI library, it crashes.
    new QApplication(argc, argv);
    InitZerakResources();
    // The attach line on the debug stream would dominate the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

QString StatsMaterialName(int i)
{
    return QStringLiteral("Polymer %1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

// One job: every material found a varying number of times.
void AddStatsJob(CBatchResultCol &model, int job)
{
    model.SetCurrentFile(job);
    for (int i = 0; i < kStatsMaterials; ++i)
        model.AddValue(StatsMaterialName(i), 1 + (job * 31 + i * 17) % 97, true);
}

void BM_StatisticsUpdate(benchmark::State &state)
{
    EnsureStatsApplication();
    const int jobs = int(state.range(0));
    CBatchResultCol model;
    for (int job = 0; job < jobs; ++job)
        AddStatsJob(model, job);
    CStatisticWindow window(nullptr, nullptr, nullptr);
    window.resize(992, 541);
    for (auto _ : state) {
        model.Recalculate();
        window.SetModel(&model);
        window.UpdateView();
    }
    window.SetModel(nullptr);
    state.counters["jobs"] = jobs;
}
BENCHMARK(BM_StatisticsUpdate)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_StatisticsJobWithWindow(benchmark::State &state)
{
    EnsureStatsApplication();
    const int jobs = int(state.range(0));
    CBatchResultCol model;
    for (int job = 0; job < jobs - 1; ++job)
        AddStatsJob(model, job);
    CStatisticWindow window(nullptr, nullptr, nullptr);
    window.resize(992, 541);
    window.SetModel(&model);
    for (auto _ : state) {
        AddStatsJob(model, jobs - 1); // the last job again: same file, same size
        model.Recalculate();
        window.SetModel(&model);
        window.UpdateView();
    }
    window.SetModel(nullptr);
    state.counters["jobs"] = jobs;
}
BENCHMARK(BM_StatisticsJobWithWindow)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
