// The result map during an area scan of 10,000 spectra: what one more
// segment costs with its image update, early (at the 100th) and late (at
// the 10,000th) in the scan, and what one screen repaint of the map costs.
//
// The scan: 120 scan lines 3 mm (80 position units) apart, 84 segments of
// 90 units per line, the head running up and down in turn; five materials.
// Map image 120 x 7,760 pixels.
#include "tests/support/fakecounter.h"
#include "view/resultmap.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPerLine = 84;
constexpr int kLines = 120;
constexpr int kSegment = 90;
constexpr int kYLow = 100;
constexpr int kYHigh = 200 + kPerLine * kSegment + 100;
constexpr int kBatch = 10; // segments timed per iteration

const QColor kMaterials[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::darkYellow, Qt::magenta};

void StartScan(CResultMap &map)
{
    map.Clear();
    map.SetArea(100, kYLow, kLines, kYHigh, 3);
}

void AddSegment(CResultMap &map, int k)
{
    const int line = k / kPerLine;
    int j = k % kPerLine;
    if (line % 2)
        j = kPerLine - 1 - j;
    const int y = 200 + j * kSegment;
    const int key = (k / 7) % 5;
    map.AddPoint(key, kMaterials[key], 100 + line * 80, y, 0, y + kSegment, nullptr);
}

// Segments n .. n + 9 of a scan that already holds n - 1 drawn segments:
// AddPoint followed by RebuildImage(true), as the measurement flow adds
// every identified spectrum. Reported per segment. One map serves every
// scan, as the spectrum view's does, so both sizes write to memory that
// earlier scans already touched.
void BM_AddPointWithImageUpdate(benchmark::State &state)
{
    const int n = int(state.range(0));
    CResultMap map;
    for (auto _ : state) {
        state.PauseTiming();
        StartScan(map);
        for (int k = 0; k < n - 1; ++k)
            AddSegment(map, k);
        map.RebuildImage(true);
        state.ResumeTiming();
        for (int k = n - 1; k < n - 1 + kBatch; ++k) {
            AddSegment(map, k);
            map.RebuildImage(true);
        }
    }
    state.counters["per_segment"] =
        benchmark::Counter(double(kBatch), benchmark::Counter::kIsIterationInvariantRate
                                               | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddPointWithImageUpdate)
    ->Arg(100)
    ->Arg(10000)
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond);

// One screen paint of the finished map into an 800 x 600 view. The
// counter stands still, so the highlight layer is drawn every time (the
// dearer half of the blink).
void BM_MapRepaint(benchmark::State &state)
{
    FakeCounter counter;
    CResultMap map;
    StartScan(map);
    for (int k = 0; k < 10000; ++k)
        AddSegment(map, k);
    map.RebuildImage(true);
    map.SetKeyHighlighted(2, true, true);
    QImage view(800, 600, QImage::Format_ARGB32_Premultiplied);
    const double zoom = double(state.range(0));
    {
        QPainter painter(&view);
        map.Paint(painter, 0, 0, 799, 599, false);
    }
    map.SetZoom(zoom);
    map.SetScroll(200, 300);
    for (auto _ : state) {
        QPainter painter(&view);
        map.Paint(painter, 0, 0, 799, 599, false);
        map.PaintOverview(painter, 0, 0, 799, 599);
    }
    state.SetLabel(zoom == 1.0 ? "10,000 segments, zoom 1" : "10,000 segments, zoom 4 + overview");
}
BENCHMARK(BM_MapRepaint)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

} // namespace
