// Spectrum operations against plain loops doing the same arithmetic on bare
// arrays, without locks, containers or virtual calls.
#include "core/spectrum.h"
#include "core/spectrumcontainer.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Pairs the CSpectrum and CSpectrumContainer calls with hand-written loops fed the same input.
// FillPair, FillNoisy and Polyline make that input from fixed formulas, so runs are repeatable.
// Setup stays outside the timed loops, and DoNotOptimize keeps the compiler from removing or
// precomputing the work. Noise and Quality run on the same curve, but only Noise has a baseline.
constexpr int kPixels = 32;

void FillPair(CSpectrum *pair, CSpectrum &s)
{
    // The second spectrum stays above the first by 2900 + 6 * i, so the division in Normalize has
    // no zero divisor with this data.
    for (int i = 0; i < kPixels; ++i) {
        pair[0].raw.Set(i, 100u + unsigned(i));
        pair[1].raw.Set(i, 3000u + unsigned(i * 7));
        s.raw.Set(i, 400u + unsigned((i * 37) % 2500));
    }
}

void BM_Normalize(benchmark::State &state)
{
    CSpectrum pair[2];
    CSpectrum s;
    FillPair(pair, s);
    for (auto _ : state) {
        s.Normalize(pair);
        benchmark::DoNotOptimize(s.normalized.Values());
    }
}
BENCHMARK(BM_Normalize);

void BM_NormalizeBaseline(benchmark::State &state)
{
    unsigned int dark[kPixels], ref[kPixels], raw[kPixels];
    float out[kPixels];
    for (int i = 0; i < kPixels; ++i) {
        dark[i] = 100u + unsigned(i);
        ref[i] = 3000u + unsigned(i * 7);
        raw[i] = 400u + unsigned((i * 37) % 2500);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(raw);
        // The unsigned difference wraps when raw is below dark; the cast to qint32 turns it back
        // into a negative number. Pixel 10 gives (770 - 110) / (3070 - 110), about 0.223.
        for (int i = 0; i < kPixels; ++i)
            out[i] =
                ref[i] == dark[i]
                    ? 0.5f
                    : float(double(qint32(raw[i] - dark[i])) / double(qint32(ref[i] - dark[i])));
        float lo = 20000.0f, hi = 0.0f;
        for (int i = 0; i < kPixels; ++i) {
            if (lo > out[i])
                lo = out[i];
            if (out[i] > hi)
                hi = out[i];
        }
        // Stretches the ratios to 0..1. Here they run from about 0.103 at pixel 0 to 0.459 at
        // pixel 31, so pixel 10 ends near 0.336. A flat curve has no span and becomes 0.5
        // throughout.
        const float span = hi - lo;
        for (int i = 0; i < kPixels; ++i)
            out[i] = span == 0.0f ? 0.5f : (out[i] - lo) / span;
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_NormalizeBaseline);

void FillNoisy(float *v)
{
    // A smooth wave with a small dip at every third pixel, which gives the neighbour comparison
    // something to find.
    for (int i = 0; i < kPixels; ++i)
        v[i] = 0.5f + 0.3f * std::sin(float(i) * 0.4f) + ((i % 3) ? 0.01f : -0.02f);
}

void BM_Noise(benchmark::State &state)
{
    CSpectrum s;
    FillNoisy(s.normalized.Values());
    for (auto _ : state)
        benchmark::DoNotOptimize(s.Noise());
}
BENCHMARK(BM_Noise);

void BM_Quality(benchmark::State &state)
{
    CSpectrum s;
    FillNoisy(s.normalized.Values());
    for (auto _ : state)
        benchmark::DoNotOptimize(s.Quality(true));
}
BENCHMARK(BM_Quality);

void BM_NoiseBaseline(benchmark::State &state)
{
    float v[kPixels];
    FillNoisy(v);
    for (auto _ : state) {
        benchmark::DoNotOptimize(v);
        double sum = 0.0;
        // Sums the root of how far a pixel rises above the mean of its neighbours; dips count
        // nothing. The end pixels lack a neighbour and are left out. A pixel of 0.55 between 0.50
        // and 0.52 rises 0.04 and adds 0.2, or 200 after scaling.
        for (int i = 1; i <= kPixels - 2; ++i) {
            const double b = double(v[i]) - (double(v[i - 1]) + double(v[i + 1])) / 2.0;
            if (b >= 0.0)
                sum += std::sqrt(b);
        }
        benchmark::DoNotOptimize(std::round(sum * 1000.0));
    }
}
BENCHMARK(BM_NoiseBaseline);

// 80 spectra drawn across a 640-pixel view, stacked 5 pixels apart; the
// click hits the last one, so every spectrum is walked.
constexpr int kSpectra = 80;

void Polyline(int k, int *x, int *y)
{
    for (int i = 0; i < kPixels; ++i) {
        x[i] = i * 20;
        y[i] = 50 + k * 5 + ((i % 2) ? 2 : 0);
    }
}

void BM_FindAt80(benchmark::State &state)
{
    // Keeps the spectra alive for the list, which is handed bare pointers; declared before it, so
    // it outlives it.
    std::vector<std::unique_ptr<CSpectrum>> owned;
    CSpectrumContainer list;
    for (int k = 0; k < kSpectra; ++k) {
        owned.push_back(std::make_unique<CSpectrum>());
        Polyline(k, owned.back()->screenX, owned.back()->screenY);
        list.Add(owned.back().get());
    }
    // y is 446. The last line zigzags between 445 and 447 and crosses 446 at x = 310, halfway
    // between pixels 15 and 16, while the line before it reaches down only to 442.
    const int x = 310, y = 50 + (kSpectra - 1) * 5 + 1;
    int point[2];
    for (auto _ : state) {
        CSpectrum *hit = list.FindAt(x, y, 4, point);
        if (hit != owned.back().get())
            state.SkipWithError("expected a hit on the last spectrum");
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_FindAt80);

void BM_FindAt80Baseline(benchmark::State &state)
{
    struct Line
    {
        int x[kPixels];
        int y[kPixels];
    };
    std::vector<Line> lines(kSpectra);
    for (int k = 0; k < kSpectra; ++k)
        Polyline(k, lines[size_t(k)].x, lines[size_t(k)].y);
    const int x = 310, y = 50 + (kSpectra - 1) * 5 + 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lines.data());
        int found = -1;
        for (int k = 0; k < kSpectra && found < 0; ++k) {
            const Line &l = lines[size_t(k)];
            for (int i = 1; i < kPixels; ++i) {
                const int x1 = l.x[i - 1], y1 = l.y[i - 1], x2 = l.x[i], y2 = l.y[i];
                // Cheap box test first: only a segment whose bounding box holds the click goes on
                // to the distance calculation.
                if (x < x1 || x > x2 || y < std::min(y1, y2) || y > std::max(y1, y2))
                    continue;
                const double dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
                if (len2 == 0.0)
                    continue;
                // Position of the nearest point along the segment, clamped so it cannot lie beyond
                // either end. For the hit, (10 * 20 + -1 * -2) / 404 = 0.5.
                double t = ((x - x1) * dx + (y - y1) * dy) / len2;
                t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
                const double ex = x - (x1 + t * dx), ey = y - (y1 + t * dy);
                // Compares squares to save a root: 4.0 means within 2 pixels.
                if (ex * ex + ey * ey <= 4.0) {
                    found = k;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindAt80Baseline);

} // namespace
