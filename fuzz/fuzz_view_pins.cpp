// Reader of the result map's pin side file (".meta"). Besides not crashing:
// every pin read has a finite position, the pins survive a save and a
// second load unchanged, and they paint.
#include "fuzz/inputfile.h"
#include "view/resultmap.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(Quiet);
    return inputfile::MakeFolder();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString in = inputfile::Store("in.meta", data, size);
    const QString out = inputfile::Path("out.meta");

    CResultMap map;
    if (!map.SetArea(100, 1000, 40, 1400, 1))
        abort();
    map.AddPoint(1, Qt::red, 100, 1100, 0, 1200, nullptr);
    map.RebuildImage(true);
    QImage target(64, 48, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&target);
        map.Paint(painter, 0, 0, 63, 47, false);
    }

    map.LoadPins(in);
    // Every pin needs its own "<type>" element.
    if (map.Pins().size() > size / 6)
        abort();
    for (const CResultMapPin &pin : map.Pins()) {
        if (!std::isfinite(pin.x) || !std::isfinite(pin.y) || pin.type == -1)
            abort();
    }

    if (!map.SavePins(out))
        abort();
    // What was written reads back whole.
    CResultMap back;
    if (!back.LoadPins(out))
        abort();
    if (back.Pins().size() != map.Pins().size())
        abort();
    for (size_t i = 0; i < map.Pins().size(); ++i) {
        const CResultMapPin &a = map.Pins()[i];
        const CResultMapPin &b = back.Pins()[i];
        if (a.type != b.type || a.x != b.x || a.y != b.y)
            abort();
    }

    map.SetZoom(3.0);
    QPainter painter(&target);
    map.Paint(painter, 0, 0, 63, 47, false);
    map.PaintOverview(painter, 0, 0, 63, 47);
    return 0;
}
