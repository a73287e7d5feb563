#pragma once

// Shared by the spectrum view's painting tests: spectra made from a formula,
// the recorded screen paint and records picked by pen colour.
#include "core/spectrum.h"
#include "tests/support/widgets/recordingpaintdevice.h"
#include "view/spectrumwidget.h"

#include <functional>
#include <memory>

namespace viewtest {

inline const QColor kGrid(230, 230, 230);
inline const QColor kScale(150, 150, 150);

inline std::unique_ptr<CSpectrum> Curve(const QColor &color, const std::function<float(int)> &value,
                                        int pixels = 32)
{
    auto s = std::make_unique<CSpectrum>(pixels);
    s->color = color;
    for (int i = 0; i < pixels; ++i)
        s->normalized.Set(i, value(i));
    return s;
}

inline std::unique_ptr<CSpectrum> Flat(const QColor &color, float value)
{
    return Curve(color, [value](int) { return value; });
}

// The screen paint, recorded (no window background).
inline void Record(QSpectrumWidget &view, RecordingPaintDevice &device)
{
    device.Clear();
    view.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
}

inline QList<PaintRecord> ByPen(const QList<PaintRecord> &records, PaintRecord::Kind kind,
                                const QColor &color)
{
    QList<PaintRecord> out;
    for (const PaintRecord &r : records) {
        if (r.kind == kind && r.pen.color().rgb() == color.rgb())
            out.append(r);
    }
    return out;
}

// Curve strokes, as drawn: solid curves as segments, other styles as one
// path. Consecutive records of one pen make one curve.
struct CurveStroke
{
    QColor color;
    int width;
    Qt::PenStyle style;
    int records;
    QRectF bounds;
};

inline QList<CurveStroke> Curves(const RecordingPaintDevice &device)
{
    QList<CurveStroke> out;
    for (const PaintRecord &r : device.records) {
        if (r.kind != PaintRecord::Line && r.kind != PaintRecord::Path)
            continue;
        if (r.pen.color() == kGrid || r.pen.color() == kScale)
            continue;
        if (!out.isEmpty() && out.last().color == r.pen.color() && out.last().width == r.pen.width()
            && out.last().style == r.pen.style()) {
            ++out.last().records;
            out.last().bounds |= r.rect;
            continue;
        }
        out.append({r.pen.color(), r.pen.width(), r.pen.style(), 1, r.rect});
    }
    return out;
}

} // namespace viewtest
