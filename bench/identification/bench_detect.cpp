// Cost of identifying one spectrum against the bare arithmetic of the same
// networks. Detect adds the locks, the result bookkeeping, the spectrum's
// result table and the minimum search to the forward passes; the goal is at
// most 1.5 times the bare passes. n = 2 runs both stages, n = 1 the first
// stage only; BM_DetectOverBare/<n> reports the ratio from interleaved
// batches of both.

#include "core/spectrum.h"
#include "identification/materialdetector.h"
#include "identification/simplemlp.h"
#include "tests/support/identification/netfixture.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

struct Fixture
{
    Fixture()
        : detector(nullptr)
    {
        const QString file = netfixture::Write(netfixture::AreaScanDefinition(), dir.path());
        if (!detector.Load(file, dir.path()))
            std::abort();
        first = detector.Networks().value("first");
        second = detector.Networks().value("second1");
        if (!first || !second)
            std::abort();
        for (int i = 0; i < spectrum.PixelCount(); ++i)
            spectrum.normalized.Set(i, 0.5f + 0.3f * std::sin(0.2f * float(i)));
    }

    QTemporaryDir dir;
    CMaterialDetector detector;
    CSimpleMLP *first = nullptr;
    CSimpleMLP *second = nullptr;
    CSpectrum spectrum;
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_Bare(benchmark::State &state)
{
    Fixture &f = Shared();
    const bool both = state.range(0) == 2;
    std::vector<int> scores(16);
    const float *values = f.spectrum.normalized.Values();
    for (auto _ : state) {
        f.first->ComputeScores(values, scores.data());
        if (both)
            f.second->ComputeScores(values, scores.data());
        benchmark::DoNotOptimize(scores.data());
        benchmark::ClobberMemory();
    }
}

void BM_Detect(benchmark::State &state)
{
    Fixture &f = Shared();
    const bool both = state.range(0) == 2;
    f.detector.SelectDetector(both ? "scan" : "single");
    CMaterial *m = f.detector.Detect(&f.spectrum);
    // Both stages must really run in the two-stage case.
    if (!m || (both && f.detector.finalResultId != 13) || (!both && f.detector.finalResultId != 1))
        state.SkipWithError("the fixture does not reach the intended stages");
    for (auto _ : state) {
        // A new spectrum's extremes are stale; so are these.
        f.spectrum.normalized.SetDirty();
        benchmark::DoNotOptimize(f.detector.Detect(&f.spectrum));
    }
}

// Both in one loop, alternating batches, so that load on the machine hits
// both alike; the counters give the times per spectrum and their ratio.
void BM_DetectOverBare(benchmark::State &state)
{
    Fixture &f = Shared();
    const bool both = state.range(0) == 2;
    f.detector.SelectDetector(both ? "scan" : "single");
    std::vector<int> scores(16);
    const float *values = f.spectrum.normalized.Values();
    constexpr int kBatch = 256;
    using Clock = std::chrono::steady_clock;
    Clock::duration bare{};
    Clock::duration detect{};
    long spectra = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int k = 0; k < kBatch; ++k) {
            f.first->ComputeScores(values, scores.data());
            if (both)
                f.second->ComputeScores(values, scores.data());
            benchmark::DoNotOptimize(scores.data());
            benchmark::ClobberMemory();
        }
        const auto t1 = Clock::now();
        for (int k = 0; k < kBatch; ++k) {
            f.spectrum.normalized.SetDirty();
            benchmark::DoNotOptimize(f.detector.Detect(&f.spectrum));
        }
        const auto t2 = Clock::now();
        bare += t1 - t0;
        detect += t2 - t1;
        spectra += kBatch;
    }
    const double bareNs = std::chrono::duration<double, std::nano>(bare).count();
    const double detectNs = std::chrono::duration<double, std::nano>(detect).count();
    state.counters["bare_ns"] = bareNs / double(spectra);
    state.counters["detect_ns"] = detectNs / double(spectra);
    state.counters["ratio"] = detectNs / bareNs;
}

} // namespace

BENCHMARK(BM_Bare)->Arg(2)->Arg(1);
BENCHMARK(BM_Detect)->Arg(2)->Arg(1);
BENCHMARK(BM_DetectOverBare)->Arg(2)->Arg(1);
