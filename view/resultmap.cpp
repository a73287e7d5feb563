// Segments, area, map image and highlight layer of the result map.
#include "view/resultmap.h"

#include "core/spectrum.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// qRgb sets alpha to 255, so a translucent colour is stored fully opaque with its red, green and
// blue unchanged.
quint32 Opaque(const QColor &color)
{
    return qRgb(color.red(), color.green(), color.blue());
}

// Paints rows [lo, hi) of one image column; rows and columns outside the
// image are skipped.
void PaintColumn(QImage &image, int column, qint64 lo, qint64 hi, quint32 color)
{
    if (column < 0 || column >= image.width())
        return;
    // The bounds are 64-bit, so callers can subtract the area's low edge without int overflow;
    // cutting them to the image here keeps the pixel writes below inside its buffer.
    lo = std::max<qint64>(lo, 0);
    hi = std::min<qint64>(hi, image.height());
    if (lo >= hi)
        return;
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (qint64 row = lo; row < hi; ++row)
        reinterpret_cast<quint32 *>(bits + row * stride)[column] = color;
}

} // namespace

CResultMap::CResultMap()
    : m_lock(QStringLiteral("ResultMap"))
{}

CResultMap::~CResultMap() = default;

int CResultMap::TruncToInt(double value)
{
    // NaN has to be caught first: both range comparisons are false for it, and converting it to
    // int is undefined. Ordinary values drop their fraction, 2.9 to 2 and -2.9 to -2.
    if (std::isnan(value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

// The two y values may come in either order: in an area from 100 to 600, yA 300 and yB 250 are
// stored as yFrom 250 and yTo 300. Both ends of the area are inclusive, and an edge of -1 means
// that no area is set, which drops the segment.
void CResultMap::AddPoint(int key, const QColor &color, int xPosition, int yA, int unused, int yB,
                          const CSpectrum *spectrum)
{
    Q_UNUSED(unused);
    CLockGuard guard(m_lock);
    const int yFrom = std::min(yA, yB);
    const int yTo = std::max(yA, yB);
    if (m_yLow == -1 || yFrom < m_yLow)
        return;
    if (m_yHigh == -1 || yTo > m_yHigh)
        return;
    if (m_firstX == -1 || xPosition < m_firstX)
        return;

    m_points.emplace_back();
    CResultMapPoint &p = m_points.back();
    p.key = key;
    p.color = Opaque(color);
    p.xPosition = xPosition;
    p.yFrom = yFrom;
    p.yTo = yTo;
    p.column = -1;
    p.hasSpectrum = spectrum != nullptr;
    if (spectrum) {
        // The point's arrays hold 32 values, so a longer spectrum is cut there and a shorter one
        // leaves the rest at zero.
        const int n = std::clamp(spectrum->PixelCount(), 0, 32);
        std::copy_n(spectrum->normalized.Values(), n, p.normalized);
        std::copy_n(spectrum->raw.Values(), n, p.raw);
        p.pixelCount = n;
    }
}

bool CResultMap::SetArea(int firstX, int yLow, int columnCount, int yHigh, int xStep,
                         QString *error)
{
    CLockGuard guard(m_lock);
    // Widened before subtracting, since the edges are unchecked here and their difference may not
    // fit an int.
    const qint64 span = qint64(yHigh) - yLow;
    // Only an area that gets an image needs room, but a column count out of
    // bounds is refused in any case.
    const bool imaged = yLow > 0 && yHigh > 0 && span >= kMinImageSpan;
    QString why;
    // The pixel limit is needed beside the two side limits: 4096 lines alone are allowed, but only
    // with a span up to 8192 units, as 4096 * 8192 is exactly 2^25.
    if (columnCount < 0) {
        why = QStringLiteral("The scan area has a negative number of scan lines (%1).")
                  .arg(columnCount);
    } else if (columnCount > kMaxColumns || (imaged && span > kMaxSpan)
               || (imaged && qint64(columnCount) * span > kMaxPixels)) {
        why = QStringLiteral("The scan area is too large for the result map: %1 scan lines by "
                             "%2 position units (at most %3 lines, %4 units and %5 pixels).")
                  .arg(columnCount)
                  .arg(span)
                  .arg(kMaxColumns)
                  .arg(kMaxSpan)
                  .arg(kMaxPixels);
    }
    // Rows are counted from the low edge, so progress made under the former area no longer holds;
    // the next rebuild starts again at the first point.
    m_draw.valid = false;
    if (!why.isEmpty()) {
        // With the edges at -1, AddPoint drops every segment and both rebuilds return early until
        // an area is accepted.
        m_firstX = -1;
        m_yLow = -1;
        m_columnCount = 0;
        m_yHigh = -1;
        m_xStep = 1;
        if (error)
            *error = why;
        return false;
    }
    m_firstX = firstX;
    m_yLow = yLow;
    m_columnCount = columnCount;
    m_yHigh = yHigh;
    m_xStep = xStep;
    return true;
}

void CResultMap::GetArea(int *firstX, int *yLow, int *columnCount, int *yHigh, int *xStep) const
{
    *firstX = m_firstX;
    *yLow = m_yLow;
    *columnCount = m_columnCount;
    *yHigh = m_yHigh;
    *xStep = m_xStep;
}

void CResultMap::Clear()
{
    ClearKeepingPins();
    CLockGuard guard(m_lock);
    m_pins.clear();
}

void CResultMap::ClearKeepingPins()
{
    CLockGuard guard(m_lock);
    // The records go; their room stays for the next scan, which is
    // usually as large.
    m_points.clear();
    m_image.reset();
    m_highlight.reset();
    // The drawn count refers to points that were just dropped, so it has to go back to zero with
    // them.
    m_draw = DrawState();
    m_columnCount = 0;
    m_yLow = -1;
    m_yHigh = -1;
    m_firstX = -1;
    m_xStep = 1;
    m_scrollX = 0;
    m_scrollY = 0;
    m_zoom = 1.0;
    // QRect includes both corners, so this is a rectangle of one pixel, not an empty one.
    m_viewRect = QRect(QPoint(0, 0), QPoint(0, 0));
}

// Continues the walk over the points where the last rebuild stopped, carrying the column counter
// along in m_draw. It starts from the first point when the image is new or the saved progress
// cannot be used.
void CResultMap::RebuildImage(bool assignColumns)
{
    CLockGuard guard(m_lock);
    if (!HasArea())
        return;
    const int span = m_yHigh - m_yLow; // both positive: no overflow
    if (span < kMinImageSpan)
        return;

    if (!m_image || m_image->height() < span || m_image->width() < m_columnCount) {
        m_image.reset();
        m_highlight.reset();
        m_draw = DrawState();
        // SetArea keeps the size within bounds; a column count of 0, or an
        // allocation that fails all the same, leaves the map without image.
        auto image = std::make_unique<QImage>(m_columnCount, span, QImage::Format_ARGB32);
        auto layer = std::make_unique<QImage>(m_columnCount, span, QImage::Format_ARGB32);
        // Both images are made before either is kept, so the map holds the two together or
        // neither.
        if (image->isNull() || layer->isNull())
            return;
        image->fill(0xFFFFFFFFu);
        layer->fill(0u);
        m_image = std::move(image);
        m_highlight = std::move(layer);
    }

    DrawState &d = m_draw;
    // Column numbers can only be given by walking from the start: after a rebuild without them, a
    // call that asks for them begins again at point 0, even if no point was added.
    if (!d.valid || d.drawn > m_points.size() || (assignColumns && !d.columnsAssigned)) {
        d = DrawState();
        d.valid = true;
        d.columnsAssigned = assignColumns;
    } else {
        d.columnsAssigned = d.columnsAssigned && assignColumns;
    }

    const int low = m_yLow + kMargin;
    const int high = m_yHigh - kMargin;
    for (size_t i = d.drawn; i < m_points.size(); ++i) {
        CResultMapPoint &p = m_points[i];
        // A segment reaching into a margin is left out whole, not clipped. With an area from 100
        // to 600, both ends must lie within 110 to 590. It does not move the column counter
        // either.
        if (p.yFrom < low || p.yFrom > high || p.yTo < low || p.yTo > high)
            continue;
        if (d.columnStartX == -1)
            d.columnStartX = p.xPosition;
        if (p.xPosition < d.lastDrawnX)
            continue; // a backward jump
        // The distance is taken from the column's first drawn point, not from the previous one.
        // For x 100, 115 and 125, the second stays in column 0 (15 units) and the third opens
        // column 1 (25 units), which then starts at 125.
        if (qint64(p.xPosition) - d.columnStartX > kColumnStep) {
            ++d.column;
            d.columnStartX = p.xPosition;
        }
        if (assignColumns)
            p.column = d.column;
        const qint64 lo = std::min(p.yFrom, p.yTo);
        qint64 hi = std::max(p.yFrom, p.yTo);
        // The upper row is exclusive, so a segment with equal ends would paint nothing without
        // this extra row.
        if (lo == hi)
            hi = lo + 1;
        PaintColumn(*m_image, d.column, lo - m_yLow, hi - m_yLow, p.color);
        d.lastDrawnX = p.xPosition;
    }
    // Skipped points count as drawn too; they are not looked at again until a full walk.
    d.drawn = m_points.size();
}

void CResultMap::SetKeyColor(int key, const QColor &color)
{
    CLockGuard guard(m_lock);
    const quint32 c = Opaque(color);
    bool changed = false;
    for (CResultMapPoint &p : m_points) {
        if (p.key == key) {
            p.color = c;
            changed = true;
        }
    }
    if (!changed)
        return;
    m_draw.valid = false; // the recoloured points must be painted again
    // Passing false leaves the columns in the points untouched, but marks them as not assigned by
    // this walk, so a later rebuild with true repaints everything.
    RebuildImage(false);
}

void CResultMap::SetKeyHighlighted(int key, bool on, bool rebuild)
{
    // Shifts keys into the flag array: -200 uses flag 0 and 199 uses flag 399. Keys outside that
    // range are ignored here and read as not highlighted.
    const int index = key + kHighlightKeyOffset;
    if (key < -kHighlightKeyOffset || index >= kHighlightKeyCount)
        return;
    m_highlighted[size_t(index)] = on;
    // A caller changing several keys can pass false for all but the last and repaint the layer
    // once.
    if (rebuild)
        RebuildHighlight();
}

bool CResultMap::IsKeyHighlighted(int key) const
{
    const int index = key + kHighlightKeyOffset;
    if (key < -kHighlightKeyOffset || index >= kHighlightKeyCount)
        return false;
    return m_highlighted[size_t(index)];
}

bool CResultMap::AnyKeyHighlighted() const
{
    return std::any_of(m_highlighted.begin(), m_highlighted.end(), [](bool on) { return on; });
}

void CResultMap::ClearHighlights()
{
    m_highlighted.fill(false);
    RebuildHighlight();
}

void CResultMap::RebuildHighlight()
{
    CLockGuard guard(m_lock);
    if (!HasArea() || !m_highlight)
        return;
    // Zero is fully transparent, so the layer shows only the segments painted after this, and
    // nothing when no key is highlighted.
    m_highlight->fill(0u);
    if (!AnyKeyHighlighted() || m_points.empty())
        return;

    // Columns are counted afresh, without margins and without skipping
    // backward jumps; a one-row segment is not highlighted.
    int column = 0;
    int columnStartX = m_points.front().xPosition;
    for (size_t i = 0; i < m_points.size(); ++i) {
        const CResultMapPoint &p = m_points[i];
        if (IsKeyHighlighted(p.key) && p.yFrom < p.yTo)
            PaintColumn(*m_highlight, column, qint64(p.yFrom) - m_yLow, qint64(p.yTo) - m_yLow,
                        kHighlightColor);
        // Looks ahead so that the column is already right when the next point is painted. Every
        // point takes part, highlighted or not, or the columns would slip.
        if (i + 1 < m_points.size()) {
            const int nextX = m_points[i + 1].xPosition;
            if (columnStartX == -1)
                columnStartX = nextX;
            if (qint64(nextX) - columnStartX > kColumnStep) {
                ++column;
                columnStartX = nextX;
            }
        }
    }
}

// Follows device y 50 from column to column, taking in each the first point that covers it. It
// relies on columns assigned by RebuildImage(true), as points still at -1 never match. It stops at
// the first column without such a point or at the second step back in x, and reports nothing if
// all columns pass in order.
void CResultMap::CheckScanLines(const ShowText &show) const
{
    auto say = [&show](const char *format, int column) {
        if (show)
            show(QString::asprintf(format, unsigned(column)));
    };
    int previousX = 0;
    bool backjumped = false;
    for (int i = 0; i < 170; ++i) {
        const auto it =
            std::find_if(m_points.begin(), m_points.end(), [i](const CResultMapPoint &p) {
                return p.column == i && p.yFrom <= 50 && 50 <= p.yTo;
            });
        if (it == m_points.end()) {
            say("Reached End at x:%u", i);
            return;
        }
        if (it->xPosition < previousX) {
            if (backjumped) {
                say("Second backjump at x:%u", i);
                return;
            }
            backjumped = true;
            say("First backjump at x:%u", i);
        }
        // Updated after a step back as well, so the next column is compared with the lower x and
        // one jump is not counted twice.
        previousX = it->xPosition;
    }
}
