// Recomputing a stored measurement of 10,000 records (Refresh: read each
// record, evaluate it as during the scan, count, map) against, in the same
// run, reading the same file with CRecordReader and calling Detect on each
// spectrum; the goal is at most 2 times the bare read and Detect. The
// recompute must also let the event loop (and so the progress dialog) run
// no more often than before every 51st record: "event_turns" against
// "records".
//
// The window runs offscreen on the build's factory files with its link on
// loopback and the two-stage area-scan definition loaded; the recording is
// its own scratch file, so Refresh reads it without a file chooser.
#include "app/mainwindow.h"
#include "bench/app/benchwindow.h"
#include "core/recordingfile.h"
#include "core/spectrum.h"
#include "link/devicepackage.h"
#include "tests/support/identification/netfixture.h"
#include "tests/support/link/loopbackendpoints.h"
#include "ui_mainwindow.h"
#include "view/spectrumwidget.h"

#include <QAction>
#include <QTcpServer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <memory>

using benchwindow::CNoPauseTimers;
using benchwindow::CSilentSounds;
using benchwindow::EnsureApplication;
using benchwindow::FreePort;

namespace {

constexpr int kRecords = 10000;
constexpr int kPerLine = 100;

struct Fixture
{
    Fixture()
        : endpoints(FreePort())
    {
        window = benchwindow::NewWindow();
        benchwindow::LoadAreaScan(*window, dir.path());
        window->SetScanSettings(1, 20, 300, 150, 60, 0);
        path = window->MeasureFilePath();
        if (!Write())
            std::abort();
    }

    // 100 scan lines of 100 points: the spectrum of the evaluation
    // benchmark, light 200 above the reference at the intensity pixel.
    bool Write()
    {
        CRecordHeader h;
        h.pixelCount = window->Conf().PixelCount();
        h.xFirst = 0;
        h.yLow = 100;
        h.columns = kRecords / kPerLine;
        h.yHigh = 5200;
        h.stepX = 20;
        h.intensityPixel = window->IntensityPixel();
        CRecordWriter writer;
        if (!writer.Open(path, h))
            return false;
        CSpectrum s(h.pixelCount);
        for (int i = 0; i < s.PixelCount(); ++i) {
            s.raw.Set(i, 1000u);
            s.normalized.Set(i, 0.5f + 0.3f * std::sin(0.2f * float(i)));
        }
        s.raw.Set(0, 1500u);
        for (int n = 0; n < kRecords; ++n) {
            s.raw.Set(h.intensityPixel, 200u + unsigned(n % 3));
            const int y = 200 + n % kPerLine * 50;
            if (!writer.WriteRecord(&s, n / kPerLine * 20, y, y + 50, y + 50))
                return false;
        }
        writer.Close();
        return true;
    }

    void Recompute() { window->Form()->actionRefresh->trigger(); }

    // The baseline: the same file read and identified, nothing else.
    int ReadAndDetect()
    {
        CRecordReader reader;
        if (!reader.Open(path))
            return 0;
        CMaterialDetector &detector = window->NetworkDetector();
        CSpectrum s;
        int index = 0, yFrom = 0, yTo = 0, x = 0, found = 0;
        while (reader.ReadRecord(&s, &index, &yFrom, &yTo, &x)) {
            if (detector.Detect(&s))
                ++found;
        }
        return found;
    }

    ScopedLoopbackEndpoints endpoints;
    CNoPauseTimers timers;
    CSilentSounds sounds;
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
    QString path;
};

Fixture &Shared()
{
    EnsureApplication();
    return benchwindow::KeptFixture<Fixture>();
}

// The figures mean something only when every record was evaluated, the
// spectra counted and mapped, and the baseline identified them too.
const char *Check(Fixture &f)
{
    f.Recompute();
    const MainWindow::SRecomputeStats &stats = f.window->RecomputeStats();
    if (stats.records != kRecords)
        return "the recompute did not evaluate every record";
    if (stats.eventTurns > kRecords / 51)
        return "the recompute ran the event loop more often than every 51st record";
    if (f.window->ValidCount() < kRecords / 2
        || f.window->SpectrumView()->resultMap.Points().empty())
        return "the recompute does not count and map";
    if (f.ReadAndDetect() != kRecords)
        return "the baseline does not identify the spectra";
    return nullptr;
}

void BM_RecomputeOverReadDetect(benchmark::State &state)
{
    Fixture &f = Shared();
    if (const char *error = Check(f)) {
        state.SkipWithError(error);
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration bare{};
    Clock::duration whole{};
    int runs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(f.ReadAndDetect());
        const auto t1 = Clock::now();
        f.Recompute();
        const auto t2 = Clock::now();
        bare += t1 - t0;
        whole += t2 - t1;
        ++runs;
    }
    const MainWindow::SRecomputeStats &stats = f.window->RecomputeStats();
    const double bareNs = std::chrono::duration<double, std::nano>(bare).count();
    const double wholeNs = std::chrono::duration<double, std::nano>(whole).count();
    state.counters["read_detect_ms"] = bareNs / runs / 1e6;
    state.counters["recompute_ms"] = wholeNs / runs / 1e6;
    state.counters["ratio"] = wholeNs / bareNs;
    state.counters["records"] = stats.records;
    state.counters["event_turns"] = stats.eventTurns;
}

} // namespace

BENCHMARK(BM_RecomputeOverReadDetect)->Unit(benchmark::kMillisecond)->MinTime(2.0);
