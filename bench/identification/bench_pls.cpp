// Identification by the reference-spectrum detector against 10 to 10,000
// user samples, beside a plain loop of squared differences over the same
// values in one contiguous array. Detect adds the lock, the scoring, the
// three best places and the spectrum's result table; the goal is growth
// linear in the number of references and at most 1.3 times the plain loop
// at 10,000. BM_PlsOverPlain/<n> reports the ratio from interleaved batches
// of both. BM_SeparateRows is the first layout (a map of separately
// allocated rows, scalar sums), kept for comparison.

#include "core/spectrum.h"
#include "identification/plsdetector.h"

#include <QMap>
#include <QString>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kPixels = 32;

struct Fixture
{
    explicit Fixture(int count)
        : detector(nullptr)
    {
        std::mt19937 rng{static_cast<unsigned>(count)};
        std::uniform_real_distribution<float> spread(-0.2f, 0.2f);
        CSpectrum ref;
        for (int r = 0; r < count; ++r) {
            for (int i = 0; i < kPixels; ++i)
                ref.normalized.Set(i, 0.5f + spread(rng));
            ref.name = QString::asprintf("sample-%05d", r);
            detector.AddReference(&ref);
        }
        for (int i = 0; i < kPixels; ++i)
            spectrum.normalized.Set(i, 0.5f + spread(rng));
        // The plain loop reads the same values in the same order.
        for (const QString &name : detector.ReferenceNames()) {
            const QVector<float> values = detector.ReferenceValues(name);
            plain.insert(plain.end(), values.begin(), values.end());
        }
        sample.assign(spectrum.normalized.Values(), spectrum.normalized.Values() + kPixels);
        for (const QString &name : detector.ReferenceNames()) {
            const QVector<float> values = detector.ReferenceValues(name);
            float *row = new float[kPixels];
            std::copy(values.begin(), values.end(), row);
            separate.insert(name, row);
        }
        // Sorts the rows once, outside the measurement.
        detector.Detect(&spectrum);
    }

    ~Fixture() { qDeleteAll(separate); }

    CPlsDetector detector;
    CSpectrum spectrum;
    std::vector<float> plain;
    std::vector<float> sample;
    // The first layout: a name-ordered map of separately allocated rows.
    QMap<QString, float *> separate;
};

Fixture &Shared(int count)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto &f = fixtures[count];
    if (!f)
        f.reset(new Fixture(count));
    return *f;
}

double PlainLoop(const Fixture &f)
{
    const float *s = f.sample.data();
    const float *r = f.plain.data();
    const size_t rows = f.plain.size() / kPixels;
    double best = 1e300;
    for (size_t k = 0; k < rows; ++k, r += kPixels) {
        double d = 0.0;
        for (int i = 0; i < kPixels; ++i) {
            const double x = double(s[i]) - double(r[i]);
            d += x * x;
        }
        if (d < best)
            best = d;
    }
    return best;
}

// The three best over the separate rows, as the detection first did it.
QString SeparateRows(const Fixture &f)
{
    const float *s = f.sample.data();
    float best[3] = {0, 0, 0};
    QString names[3];
    for (auto it = f.separate.constBegin(); it != f.separate.constEnd(); ++it) {
        const float *r = it.value();
        double d = 0.0;
        for (int i = 0; i < kPixels; ++i) {
            const double x = double(s[i]) - double(r[i]);
            d += x * x;
        }
        double score = r[kPixels - 1] == 0.0f ? 0.0 : 100.0 - 100.0 * d;
        const float v = float(score < 0.0 ? 0.0 : score);
        if (v > best[0]) {
            best[2] = best[1];
            names[2] = names[1];
            best[1] = best[0];
            names[1] = names[0];
            best[0] = v;
            names[0] = it.key();
        } else if (v > best[1]) {
            best[2] = best[1];
            names[2] = names[1];
            best[1] = v;
            names[1] = it.key();
        } else if (v > best[2]) {
            best[2] = v;
            names[2] = it.key();
        }
    }
    return names[0];
}

void BM_SeparateRows(benchmark::State &state)
{
    Fixture &f = Shared(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SeparateRows(f));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlainLoop(benchmark::State &state)
{
    Fixture &f = Shared(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainLoop(f));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlsDetect(benchmark::State &state)
{
    Fixture &f = Shared(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.detector.Detect(&f.spectrum));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Both in one loop, alternating batches, so that load on the machine hits
// both alike; the counters give the time per reference and the ratio.
void BM_PlsOverPlain(benchmark::State &state)
{
    const int count = int(state.range(0));
    Fixture &f = Shared(count);
    const int batch = count >= 1000 ? 4 : 40000 / count;
    using Clock = std::chrono::steady_clock;
    Clock::duration plain{};
    Clock::duration detect{};
    long runs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int k = 0; k < batch; ++k)
            benchmark::DoNotOptimize(PlainLoop(f));
        const auto t1 = Clock::now();
        for (int k = 0; k < batch; ++k)
            benchmark::DoNotOptimize(f.detector.Detect(&f.spectrum));
        const auto t2 = Clock::now();
        plain += t1 - t0;
        detect += t2 - t1;
        runs += batch;
    }
    const double plainNs = std::chrono::duration<double, std::nano>(plain).count();
    const double detectNs = std::chrono::duration<double, std::nano>(detect).count();
    const double refs = double(runs) * double(count);
    state.counters["plain_ns_per_ref"] = plainNs / refs;
    state.counters["detect_ns_per_ref"] = detectNs / refs;
    state.counters["ratio"] = detectNs / plainNs;
}

} // namespace

BENCHMARK(BM_PlainLoop)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_PlsDetect)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_SeparateRows)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_PlsOverPlain)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
