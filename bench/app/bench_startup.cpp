// Time from a running QApplication to the shown main window, offscreen,
// against a plain QMainWindow that sets up the same generated form in the
// same run. The window's start-up switches into its measurement mode, which
// pauses 500 ms by design; the second variant replaces that pause (and only
// that) so the construction work itself can be compared. Each run reports
// the resident memory after the window is shown.
#include "app/mainwindow.h"
#include "bench/app/benchwindow.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using benchwindow::CNoPauseTimers;
using benchwindow::EnsureApplication;
using benchwindow::ResidentMiB;

namespace {

// Times making and showing the window make returns; the resident memory is
// read and the window closed outside the timed part.
template<typename Make>
void RunWindow(benchmark::State &state, Make make)
{
    // A window kept by an earlier benchmark goes outside the timed part.
    benchwindow::DropKeptFixture();
    for (auto _ : state) {
        std::unique_ptr<QMainWindow> window = make();
        window->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        state.counters["rss_MiB"] = ResidentMiB();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_PlainFormWindow(benchmark::State &state)
{
    EnsureApplication();
    RunWindow(state, [] {
        auto window = std::make_unique<QMainWindow>();
        Ui::MainWindow form;
        form.setupUi(window.get());
        return window;
    });
}

void RunMainWindow(benchmark::State &state)
{
    RunWindow(state, [] { return benchwindow::NewWindow(); });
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
