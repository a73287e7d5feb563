// Spectrum view: the screen paint and the paints into other devices (the
// report and the result image), layer by layer.
#include "view/spectrumwidget.h"

#include "core/spectrumcontainer.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QVector>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

const QColor kGridColor(230, 230, 230, 255);
const QColor kScaleColor(150, 150, 150, 255); // grid labels, pixel ticks and numbers
constexpr int kTickLength = 8;
constexpr int kEnvelopeAlpha = 50;
constexpr float kPrintWidthFactor = 6.0f;
// Weight value as the contents paint has always passed it.
constexpr int kContentsWeight = 300;
constexpr int kContentsFontSize = 10;
// Pen widths beyond this are no line any more; keeps absurd factors from
// reaching the painter.
constexpr float kMaxPenWidth = 1000.0f;
// Space the centre caption leaves free at the bottom.
constexpr int kCaptionBottomGap = 60;
constexpr int kTopCaptionHeight = 50;
constexpr int kTopCaptionExtra = 40;
constexpr int kMinPixelTop = 150;
constexpr int kStatusMargin = 5;
constexpr int kBusyImageTop = 5;

int PenWidth(float factor, float lineWidth)
{
    const float w = factor * lineWidth;
    if (!(w > 0.0f))
        return 0; // NaN and negative widths draw the thinnest line
    return int(std::trunc(std::min(w, kMaxPenWidth)));
}

Qt::PenStyle PenStyle(int style)
{
    if (style < Qt::NoPen || style > Qt::CustomDashLine)
        return Qt::SolidLine;
    return Qt::PenStyle(style);
}

// Differences scaled to 0..1 against the smallest of 100 and all of them
// and the largest of 0 and all of them. When the bounds are equal (a flat
// or evenly rising spectrum) there is no shape to show: the curve runs
// flat through the middle.
// The normalised values as drawn: a spectrum the light check rejected is
// drawn flat at 0.5, its values untouched. The caller holds its lock.
const float *ShownNormalized(CSpectrum &spectrum)
{
    static const std::array<float, kMaxPixelCount> flat = [] {
        std::array<float, kMaxPixelCount> a{};
        a.fill(0.5f);
        return a;
    }();
    return spectrum.drawnFlat ? flat.data() : spectrum.normalized.Values();
}

void ScaleDifferences(std::vector<float> &d)
{
    float lo = 100.0f;
    float hi = 0.0f;
    for (const float v : d) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    const float span = hi - lo;
    for (float &v : d)
        v = span == 0.0f ? 0.5f : (v - lo) / span;
}

} // namespace

QSpectrumWidget::PixelGrid QSpectrumWidget::GridFor(int count, int left, int right)
{
    const int w = right - left + 1;
    PixelGrid grid;
    if (count < 2) {
        // A single pixel sits in the middle.
        grid.x0 = left + w / 2;
        return grid;
    }
    grid.step = w / (count - 1);
    grid.x0 = left + (w - grid.step * (count - 1)) / 2;
    return grid;
}

void QSpectrumWidget::paintEvent(QPaintEvent *)
{
    CLockGuard guard(paintLock);
    if (!IsGuiThread())
        return;
    const QRect rect(0, 0, width(), height());
    m_lastScreenRect = rect;

    QPainter painter(this);
    m_scale.offset = 0;
    m_scale.size = rect.height();
    painter.setRenderHint(QPainter::Antialiasing, true);

    if (showMap && resultMap.HasImage()) {
        m_mapViewRect = rect;
        painter.save();
        resultMap.Paint(painter, rect.left(), rect.top(), rect.right(), rect.bottom(), false);
        if (showOverview)
            resultMap.PaintOverview(painter, rect.left(), rect.top(), rect.right(), rect.bottom());
        painter.restore();
    }

    if (showSpectra) {
        if (showGrid)
            PaintValueGrid(painter, rect);
        if (showPixelScale)
            PaintPixelScale(painter, rect);
        PaintSpectra(painter, rect);
        PaintCaptions(painter, rect);
        PaintStatus(painter, rect);
    }

    QRect labels = rect;
    if (showBusyImage) {
        painter.drawImage(QPoint((width() - busyImage.width()) / 2, kBusyImageTop), busyImage);
        labels.setTop(busyImage.height() + kBusyImageTop);
    }
    if (showSpectra)
        PaintLabels(&painter, labels, false);
}

void QSpectrumWidget::PaintContents(QPainter *painter, QRect &rect, bool print)
{
    if (print)
        rect.setBottom(rect.top() + (3 * rect.width()) / 4 - 1);
    PaintContentsFromScale(painter, rect, false);
}

void QSpectrumWidget::PaintShownContents(QPainter *painter, QRect &rect)
{
    if (showMap && resultMap.HasImage()) {
        PaintContents(painter, rect, true);
        return;
    }
    // The spectrum view prints its curves, in the rectangle the map would
    // take.
    rect.setBottom(rect.top() + (3 * rect.width()) / 4 - 1);
    PaintContentsFromScale(painter, rect, true);
}

void QSpectrumWidget::PaintSpectraInto(QPainter *painter, QRect &rect)
{
    if (float(rect.width()) / float(rect.height()) < 4.0f / 3.0f)
        rect.setBottom(rect.top() + (3 * rect.width()) / 4 - 1);
    else
        rect.setRight(rect.left() + (4 * rect.height()) / 3 - 1);
    PaintContentsFromScale(painter, rect, true);
}

void QSpectrumWidget::PaintContentsFromScale(QPainter *painter, const QRect &rect, bool spectra)
{
    m_scale.offset = 0;
    m_scale.size = rect.height();
    PaintValueGrid(*painter, rect); // whatever the show-grid flag says

    painter->setFont(QFont(QStringLiteral("Arial"), kContentsFontSize, kContentsWeight));
    if (showPixelScale)
        PaintPixelScale(*painter, rect);

    painter->save();
    painter->setClipRect(rect);
    if (spectra) {
        PaintSpectra(*painter, rect);
    } else if (showMap && resultMap.HasImage()) {
        resultMap.Paint(*painter, rect.left(), rect.top(), rect.right(), rect.bottom(), true);
        if (showOverview)
            resultMap.PaintOverview(*painter, rect.left(), rect.top(), rect.right(), rect.bottom());
    }
    painter->restore();

    // The map prints as the screen shows it: the live spectrum's captions
    // and labels only where the screen shows them too.
    const bool spectrumLayers = spectra || showSpectra;
    if (spectrumLayers)
        PaintCaptions(*painter, rect);
    painter->setBackgroundMode(Qt::TransparentMode);
    if (spectrumLayers)
        PaintLabels(painter, rect, true);

    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRect(rect.left(), rect.top(), rect.width() - 1, rect.height() - 1));
    painter->restore();
}

void QSpectrumWidget::PaintValueGrid(QPainter &painter, const QRect &rect)
{
    const int n = gridLines;
    if (n <= 0)
        return;
    float lo = 0.0f;
    float hi = 0.0f;
    m_scale.GetRange(&lo, &hi);
    const float valueStep = (hi - lo) / float(n);
    const int labelStep = 100 / n;
    const QPen linePen(kGridColor, 1);
    const QPen labelPen(kScaleColor, 0);

    painter.save();
    for (int i = 1; i <= n; ++i) {
        const int y = ValueToY(lo + float(i) * valueStep, rect.top());
        painter.setPen(linePen);
        painter.drawLine(QPoint(rect.left(), y), QPoint(rect.right(), y));
        if (showValueLabels) {
            painter.setPen(labelPen);
            painter.drawText(QRect(QPoint(rect.left(), y), rect.bottomRight()),
                             Qt::AlignLeft | Qt::AlignTop,
                             QString::asprintf("%.0f", double(i * labelStep)));
        }
    }
    painter.restore();
}

void QSpectrumWidget::PaintPixelScale(QPainter &painter, const QRect &rect)
{
    const PixelGrid grid = GridFor(pixelCount, rect.left(), rect.right());
    painter.save();
    painter.setPen(QPen(kScaleColor, 0));
    for (int i = 0; i < pixelCount - 1; ++i) {
        const int p = i + 1;
        const int x = grid.X(i);
        if (pixelTickInterval > 0 && p % pixelTickInterval == 0)
            painter.drawLine(QPoint(x, rect.bottom() - kTickLength), QPoint(x, rect.bottom()));
        if (pixelLabelInterval > 0 && p % pixelLabelInterval == 0)
            painter.drawText(QRect(x - 100, rect.bottom() - 200, 201, 201),
                             Qt::AlignHCenter | Qt::AlignBottom, QString::number(p));
    }
    painter.restore();
}

void QSpectrumWidget::PaintSpectra(QPainter &painter, const QRect &rect)
{
    if (!spectrumList)
        return;
    CLockGuard listGuard(spectrumList);
    // Plain curves, then the highlighted ones, then the foreground (live)
    // curve on top, each pass in list order.
    for (int pass = 0; pass < 3; ++pass) {
        for (CSpectrum *s : *spectrumList) {
            if (!s || !s->visible)
                continue;
            const bool highlighted = spectrumList->IsHighlighted(s);
            const int layer = s->foreground ? 2 : highlighted ? 1 : 0;
            if (layer != pass)
                continue;
            if (s->freeze)
                PaintEnvelope(painter, rect, *s);
            else
                PaintCurve(painter, rect, *s, highlighted);
        }
    }
}

void QSpectrumWidget::PaintCurve(QPainter &painter, const QRect &rect, CSpectrum &spectrum,
                                 bool highlighted)
{
    CLockGuard guard(spectrum);
    const int n = spectrum.PixelCount();
    // On the pixel scale: a short spectrum's pixels stand where the scale's
    // do, not stretched over the width.
    const PixelGrid grid = GridFor(qMax(n, pixelCount), rect.left(), rect.right());
    const float factor = printMode ? kPrintWidthFactor : highlighted ? highlightWidthFactor : 1.0f;
    const QPen pen(spectrum.color, PenWidth(factor, spectrum.lineWidth),
                   PenStyle(spectrum.penStyle));

    QPolygon points;
    points.reserve(n);
    const bool differences = m_displayMode == NormalizedValues
                             && (curveStyle == FirstDifference || curveStyle == SecondDifference);
    const float *v = ShownNormalized(spectrum);
    if (m_displayMode == RawValues) {
        const unsigned int *raw = spectrum.raw.Values();
        for (int i = 0; i < n; ++i)
            points << QPoint(grid.X(i), ValueToY(float(raw[i]), rect.top()));
    } else if (!differences) {
        for (int i = 0; i < n; ++i)
            points << QPoint(grid.X(i), ValueToY(v[i], rect.top()));
    } else {
        std::vector<float> d;
        for (int i = 0; i + 1 < n; ++i)
            d.push_back(v[i + 1] - v[i]);
        int x = grid.x0 + grid.step / 2;
        if (curveStyle == SecondDifference) {
            for (size_t i = 0; i + 1 < d.size(); ++i)
                d[i] = d[i + 1] - d[i];
            if (!d.empty())
                d.pop_back();
            x = grid.x0 + grid.step;
        }
        ScaleDifferences(d);
        for (size_t i = 0; i < d.size(); ++i) {
            const float value = curveStyle == SecondDifference ? 1.0f - d[i] : d[i];
            points << QPoint(x + int(i) * grid.step, ValueToY(value, rect.top()));
        }
    }

    if (points.size() > 1) {
        painter.save();
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        if (pen.style() == Qt::SolidLine) {
            // The antialiasing rasterizer strokes short segments two to
            // three times faster than one path across the view.
            QVector<QLine> segments;
            segments.reserve(points.size() - 1);
            for (int i = 1; i < points.size(); ++i)
                segments << QLine(points[i - 1], points[i]);
            painter.drawLines(segments);
        } else {
            // One path, so that the dash pattern runs on along the curve.
            QPainterPath path;
            path.moveTo(points.first());
            for (int i = 1; i < points.size(); ++i)
                path.lineTo(points[i]);
            painter.drawPath(path);
        }
        painter.restore();
    }

    // The hit test reads as many points as the spectrum has pixels; the
    // difference curves have fewer, so the rest repeat the last point (a
    // segment of zero length never hits) instead of keeping an earlier
    // paint's positions.
    const QPoint last = points.isEmpty() ? QPoint(grid.x0, rect.bottom()) : points.last();
    const int count = std::min(std::max(n, int(points.size())), kScreenPointCount);
    for (int i = 0; i < count; ++i) {
        const QPoint p = i < points.size() ? points[i] : last;
        spectrum.screenX[i] = p.x();
        spectrum.screenY[i] = p.y();
    }
}

void QSpectrumWidget::PaintEnvelope(QPainter &painter, const QRect &rect, CSpectrum &spectrum)
{
    CLockGuard guard(spectrum);
    const int n = spectrum.PixelCount();
    const PixelGrid grid = GridFor(qMax(n, pixelCount), rect.left(), rect.right());
    const bool raw = m_displayMode == RawValues;
    auto value = [&](const CRawValues &r, const CNormValues &f, int i) {
        return raw ? float(r.Values()[i]) : f.Values()[i];
    };
    auto point = [&](const CRawValues &r, const CNormValues &f, int i) {
        return QPoint(grid.X(i), ValueToY(value(r, f, i), rect.top()));
    };

    QPolygon band;
    for (int i = 0; i < n; ++i)
        band << point(spectrum.maxRaw, spectrum.maxNormalized, i);
    for (int i = n - 1; i >= 0; --i)
        band << point(spectrum.minRaw, spectrum.minNormalized, i);

    QColor fill = spectrum.color;
    fill.setAlpha(kEnvelopeAlpha);
    painter.save();
    painter.setPen(QPen(spectrum.color, PenWidth(highlightWidthFactor, spectrum.lineWidth),
                        PenStyle(spectrum.penStyle)));
    painter.setBrush(QBrush(fill, Qt::SolidPattern));
    painter.drawPolygon(band, Qt::OddEvenFill);
    const float *shown = ShownNormalized(spectrum);
    auto current = [&](int i) {
        return QPoint(grid.X(i),
                      ValueToY(raw ? float(spectrum.raw.Values()[i]) : shown[i], rect.top()));
    };
    for (int i = 0; i + 1 < n; ++i)
        painter.drawLine(current(i), current(i + 1));
    painter.restore();
}

void QSpectrumWidget::PaintCaptions(QPainter &painter, const QRect &rect)
{
    painter.save();
    if (!m_centerCaption.text.isEmpty()) {
        painter.setFont(m_centerCaption.font);
        painter.setPen(QPen(m_centerCaption.color, 0));
        painter.drawText(
            QRect(rect.topLeft(), QPoint(rect.right(), rect.bottom() - kCaptionBottomGap)),
            Qt::AlignCenter, m_centerCaption.text);
    }
    if (!m_topCaption.text.isEmpty()) {
        painter.setFont(m_topCaption.font);
        painter.setPen(QPen(m_topCaption.color, 0));
        // Device rows, not offsets from the rectangle's top.
        painter.drawText(QRect(QPoint(rect.left(), 0),
                               QPoint(rect.width() / 2 + kTopCaptionExtra, kTopCaptionHeight)),
                         Qt::AlignRight | Qt::AlignVCenter, m_topCaption.text);
        painter.drawText(QRect(QPoint(rect.left(), kMinPixelTop), rect.bottomRight()),
                         Qt::AlignCenter, QStringLiteral("Min pixel!"));
    }
    painter.restore();
}

void QSpectrumWidget::PaintStatus(QPainter &painter, const QRect &rect)
{
    const int x = rect.right() - checkImage.width() - kStatusMargin;
    const int mid = (rect.top() + rect.bottom()) / 2;
    const int h = checkImage.height() / 2;
    switch (statusIndicator) {
    case StatusUp:
        painter.drawImage(QPoint(x, mid - h - upImage.height()), upImage);
        break;
    case StatusDown:
        painter.drawImage(QPoint(x, mid + h), downImage);
        break;
    case StatusOk:
        painter.drawImage(QPoint(x, mid - h), checkImage);
        break;
    default:
        break;
    }
}
