// Time from a running QApplication to the shown main window, offscreen,
// against a plain QMainWindow that sets up the same generated form in the
// same run. The window's start-up switches into its measurement mode, which
// pauses 500 ms by design; the second variant replaces that pause (and only
// that) so the construction work itself can be compared. Each run reports
// the resident memory after the window is shown.
#include "app/appfolders.h"
#include "app/mainwindow.h"
#include "core/timersource.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

// Resources of static libraries are registered from outside any namespace.
static void InitResources()
{
    Q_INIT_RESOURCE(zerak_icons);
    Q_INIT_RESOURCE(zerak_voices);
}

namespace {

QTemporaryDir *g_home = nullptr;

void EnsureApplication()
{
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings go to a throw-away folder, never the operator's own.
    static QTemporaryDir home;
    g_home = &home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    static int argc = 1;
    static char name[] = "bench_app";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    InitResources();
    SetApplicationDirForTesting(QStringLiteral(ZERAK_FACTORY_DIR));
}

double ResidentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    const double pages = fields.value(1).toDouble();
    return pages * 4096.0 / (1024.0 * 1024.0);
}

// The QTimer source with the blocking pauses left out.
class CNoPauseTimers : public CTimerSource
{
public:
    CNoPauseTimers() { CTimerSource::Install(this); }
    ~CNoPauseTimers() override { CTimerSource::Install(nullptr); }
    void SingleShot(int ms, QObject *context, std::function<void()> fn) override
    {
        QTimer::singleShot(ms, context, std::move(fn));
    }
    void Sleep(int) override {}
};

void BM_PlainFormWindow(benchmark::State &state)
{
    EnsureApplication();
    for (auto _ : state) {
        auto window = std::make_unique<QMainWindow>();
        Ui::MainWindow form;
        form.setupUi(window.get());
        window->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        state.counters["rss_MiB"] = ResidentMiB();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void RunMainWindow(benchmark::State &state)
{
    for (auto _ : state) {
        auto window = std::make_unique<MainWindow>();
        window->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        state.counters["rss_MiB"] = ResidentMiB();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_MainWindow(benchmark::State &state)
{
    EnsureApplication();
    RunMainWindow(state);
}

void BM_MainWindowWithoutModePause(benchmark::State &state)
{
    EnsureApplication();
    CNoPauseTimers timers;
    RunMainWindow(state);
}

} // namespace

BENCHMARK(BM_PlainFormWindow)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MainWindow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MainWindowWithoutModePause)->Unit(benchmark::kMillisecond)->Iterations(10);
