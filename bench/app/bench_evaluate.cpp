// The window's whole evaluation of one measured spectrum (light check,
// identification, counting in runs, map segment, info labels, recording)
// against the bare Detect of the same spectrum by the same detector in the
// same run; the goal is at most 3 times the bare Detect. The interleaved
// run also times the recording file's part alone (CRecordWriter::WriteRecord
// of the same spectrum into a file of its own), since each record goes to
// the system at once.
//
// The window runs offscreen on the build's factory files with its link on
// loopback, a measurement started by the device's start package (so the
// recording file is open and the spectra count) and the two-stage area-scan
// definition loaded. The spectrum passes the light check, names M1 in the
// first stage and a variant in the second, and every evaluation counts and
// adds a map segment. Between batches, outside the timed part, the map and
// the recording are started again, so neither grows without end.
#include "app/mainwindow.h"
#include "bench/app/benchwindow.h"
#include "core/recordingfile.h"
#include "core/spectrum.h"
#include "core/timersource.h"
#include "link/devicepackage.h"
#include "tests/support/identification/netfixture.h"
#include "tests/support/link/loopbackendpoints.h"
#include "view/spectrumwidget.h"

#include <QApplication>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <memory>

using benchwindow::CNoPauseTimers;
using benchwindow::EnsureApplication;
using benchwindow::FreePort;

namespace {

constexpr int kBatch = 256;
// Batches between two restarts of the measurement.
constexpr int kBatchesPerMeasurement = 64;

struct Fixture
{
    Fixture()
        : endpoints(FreePort())
    {
        window = benchwindow::NewWindow();
        benchwindow::LoadAreaScan(*window, dir.path());
        // Light at the intensity pixel 200 above the reference, a raw range
        // of 38 % of the full scale; the curve of the detector benchmark.
        spectrum.SetPixelCount(window->Conf().PixelCount());
        for (int i = 0; i < spectrum.PixelCount(); ++i) {
            spectrum.raw.Set(i, 1000u);
            spectrum.normalized.Set(i, 0.5f + 0.3f * std::sin(0.2f * float(i)));
        }
        spectrum.raw.Set(0, 1500u);
        spectrum.raw.Set(window->IntensityPixel(), 200u);
        window->SetScanSettings(1, 20, 300, 150, 60, 0);
        Restart();
    }

    // The recording alone, into a file of its own.
    void RestartRecording()
    {
        CRecordHeader header;
        header.pixelCount = spectrum.PixelCount();
        if (!recording.Open(dir.path() + QStringLiteral("/alone.msr"), header))
            std::abort();
    }

    // A new measurement: empty map, recording file started again.
    void Restart()
    {
        const StartMeasurePayload p{0, 100, 400, 5000, 20, 0, window->IntensityPixel(), 3};
        window->ProcessPackage(DevicePackage::StartMeasurePackage(p, true),
                               QHostAddress(QStringLiteral("127.0.0.2")), false);
        index = 0;
    }

    void Evaluate()
    {
        // A new spectrum's extremes are stale.
        spectrum.raw.SetDirty();
        spectrum.normalized.SetDirty();
        window->EvaluateMeasuredSpectrum(&spectrum, index / 64, 200 + index % 64 * 50,
                                         250 + index % 64 * 50, 1000 + index / 64 * 10, false,
                                         false, false);
        ++index;
    }

    ScopedLoopbackEndpoints endpoints;
    CNoPauseTimers timers;
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
    CSpectrum spectrum;
    CRecordWriter recording;
    int index = 0;
};

Fixture &Shared()
{
    EnsureApplication();
    return benchwindow::KeptFixture<Fixture>();
}

// The fixture must reach what the figures claim: identification through
// both stages, a count and a map segment per spectrum.
bool Reaches(Fixture &f)
{
    CMaterialDetector &detector = f.window->NetworkDetector();
    const size_t points = f.window->SpectrumView()->resultMap.Points().size();
    const int valid = f.window->ValidCount();
    f.Evaluate();
    return detector.finalResultId == 13
           && f.window->SpectrumView()->resultMap.Points().size() == points + 1
           && f.window->ValidCount() == valid + 1;
}

void BM_Evaluate(benchmark::State &state)
{
    Fixture &f = Shared();
    f.Restart();
    if (!Reaches(f))
        state.SkipWithError("the fixture does not identify, count and map");
    int done = 0;
    for (auto _ : state) {
        f.Evaluate();
        if (++done % (kBatch * kBatchesPerMeasurement) == 0) {
            state.PauseTiming();
            f.Restart();
            state.ResumeTiming();
        }
    }
}

void BM_Detect(benchmark::State &state)
{
    Fixture &f = Shared();
    CMaterialDetector &detector = f.window->NetworkDetector();
    for (auto _ : state) {
        f.spectrum.normalized.SetDirty();
        benchmark::DoNotOptimize(detector.Detect(&f.spectrum));
    }
}

// Both in one loop, alternating batches, so that load on the machine hits
// both alike; the counters give the times per spectrum and their ratio.
void BM_EvaluateOverDetect(benchmark::State &state)
{
    Fixture &f = Shared();
    f.Restart();
    if (!Reaches(f))
        state.SkipWithError("the fixture does not identify, count and map");
    f.RestartRecording();
    CMaterialDetector &detector = f.window->NetworkDetector();
    using Clock = std::chrono::steady_clock;
    Clock::duration bare{};
    Clock::duration whole{};
    Clock::duration record{};
    long spectra = 0;
    int batches = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int k = 0; k < kBatch; ++k) {
            f.spectrum.normalized.SetDirty();
            benchmark::DoNotOptimize(detector.Detect(&f.spectrum));
        }
        const auto t1 = Clock::now();
        for (int k = 0; k < kBatch; ++k)
            f.Evaluate();
        const auto t2 = Clock::now();
        for (int k = 0; k < kBatch; ++k)
            benchmark::DoNotOptimize(f.recording.WriteRecord(&f.spectrum, k, 1, 2, 3));
        const auto t3 = Clock::now();
        bare += t1 - t0;
        whole += t2 - t1;
        record += t3 - t2;
        spectra += kBatch;
        if (++batches % kBatchesPerMeasurement == 0) {
            state.PauseTiming();
            f.Restart();
            f.RestartRecording();
            state.ResumeTiming();
        }
    }
    const double bareNs = std::chrono::duration<double, std::nano>(bare).count();
    const double wholeNs = std::chrono::duration<double, std::nano>(whole).count();
    const double recordNs = std::chrono::duration<double, std::nano>(record).count();
    state.counters["detect_ns"] = bareNs / double(spectra);
    state.counters["evaluate_ns"] = wholeNs / double(spectra);
    state.counters["record_ns"] = recordNs / double(spectra);
    state.counters["ratio"] = wholeNs / bareNs;
    // The same without the recording's share.
    state.counters["ratio_unrecorded"] = (wholeNs - recordNs) / bareNs;
}

} // namespace

BENCHMARK(BM_Evaluate);
BENCHMARK(BM_Detect);
BENCHMARK(BM_EvaluateOverDetect);
