/*
 * Records painting instead of rendering it. QPainter gets the engine from the device and passes it
 * state changes and draw calls; the engine keeps the latest transform, pen, brush and font, maps
 * the geometry to device coordinates and appends a PaintRecord to the device's list. The device
 * counts pages and answers metric queries from its size and dpi, so painting code can scale as on
 * a real target. The query methods return copies from the list in drawing order.
 */
#include "tests/support/widgets/recordingpaintdevice.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QTextItem>

class RecordingPaintEngine : public QPaintEngine
{
public:
    // Claiming all features keeps QPainter from emulating transforms and the like, so shapes
    // arrive in the painter's own coordinates and the engine has to map them itself.
    explicit RecordingPaintEngine(RecordingPaintDevice *device)
        : QPaintEngine(QPaintEngine::AllFeatures), m_device(device)
    {
    }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // Just the parts flagged as changed are copied; the others keep the value from an earlier
    // call.
    void updateState(const QPaintEngineState &state) override
    {
        const auto flags = state.state();
        if (flags & DirtyTransform)
            m_transform = state.transform();
        if (flags & DirtyPen)
            m_pen = state.pen();
        if (flags & DirtyBrush)
            m_brush = state.brush();
        if (flags & DirtyFont)
            m_font = state.font();
    }

    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            Add(PaintRecord::Rect, m_transform.mapRect(rects[i]));
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            Add(PaintRecord::Rect, m_transform.mapRect(QRectF(rects[i])));
    }
    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLineF l = m_transform.map(lines[i]);
            // The rectangle is put in order, while origin and end keep the direction of drawing:
            // with no transform, a line from (10, 5) to (2, 5) has a rect at (2, 5) of size 8 x 0
            // and origin (10, 5).
            PaintRecord &r = Add(PaintRecord::Line, QRectF(l.p1(), l.p2()).normalized());
            r.origin = l.p1();
            r.end = l.p2();
        }
    }
    void drawLines(const QLine *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLineF line(lines[i]);
            drawLines(&line, 1);
        }
    }
    void drawEllipse(const QRectF &rect) override
    {
        Add(PaintRecord::Ellipse, m_transform.mapRect(rect));
    }
    void drawEllipse(const QRect &rect) override { drawEllipse(QRectF(rect)); }
    void drawPath(const QPainterPath &path) override
    {
        Add(PaintRecord::Path, m_transform.map(path).boundingRect());
    }
    void drawPoints(const QPointF *points, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QPointF p = m_transform.map(points[i]);
            Add(PaintRecord::Point, QRectF(p, QSizeF(0, 0))).origin = p;
        }
    }
    void drawPoints(const QPoint *points, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QPointF p(points[i]);
            drawPoints(&p, 1);
        }
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode) override
    {
        // The bounding box is taken after mapping, so a rotated shape gets the box of its turned
        // points. Pen width and draw mode leave no mark on it.
        Add(PaintRecord::Polygon, m_transform.map(QPolygonF(QVector<QPointF>(points, points + count)))
                                      .boundingRect());
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        QVector<QPointF> f;
        for (int i = 0; i < count; ++i)
            f.append(QPointF(points[i]));
        drawPolygon(f.constData(), count, mode);
    }
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &) override
    {
        // The size is that of the whole picture, even when a part of it is drawn; the source
        // rectangle is not recorded.
        Add(PaintRecord::Pixmap, m_transform.mapRect(r)).sourceSize = pm.size();
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &,
                   Qt::ImageConversionFlags) override
    {
        Add(PaintRecord::Image, m_transform.mapRect(r)).sourceSize = image.size();
    }
    void drawTiledPixmap(const QRectF &r, const QPixmap &pm, const QPointF &) override
    {
        Add(PaintRecord::Pixmap, m_transform.mapRect(r)).sourceSize = pm.size();
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QFontMetricsF fm(item.font());
        // p is the start of the baseline, so the top lies one ascent above it: with p (20, 50),
        // ascent 12, height 15 and width 30 the box is at (20, 38), 30 x 15.
        const QRectF local(p.x(), p.y() - fm.ascent(), item.width(), fm.height());
        PaintRecord &r = Add(PaintRecord::Text, m_transform.mapRect(local));
        r.text = item.text();
        r.origin = m_transform.map(p);
        r.font = item.font();
    }

private:
    // Stamps a record with the current state and page and returns it, so that the caller can add
    // the fields of its kind. The reference points into the list and must be used before the next
    // append.
    PaintRecord &Add(PaintRecord::Kind kind, const QRectF &rect)
    {
        PaintRecord r;
        r.kind = kind;
        r.rect = rect;
        r.pen = m_pen;
        r.brush = m_brush;
        r.font = m_font;
        r.page = m_device->Page();
        m_device->records.append(r);
        return m_device->records.last();
    }

    RecordingPaintDevice *m_device;
    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
};

// The only public constructor of the paged device base; its deprecation
// asks for a private one that a test helper cannot reach.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
RecordingPaintDevice::RecordingPaintDevice(const QSize &size, int dpi, bool paged)
    : m_size(size), m_dpi(dpi), m_paged(paged),
      m_engine(std::make_unique<RecordingPaintEngine>(this))
{
}
QT_WARNING_POP

bool RecordingPaintDevice::newPage()
{
    if (!m_paged)
        return false;
    // Later records carry the new number; Clear() does not set it back.
    ++m_page;
    return true;
}

// Defined here because the unique_ptr needs the complete engine class to delete it.
RecordingPaintDevice::~RecordingPaintDevice() = default;

QPaintEngine *RecordingPaintDevice::paintEngine() const
{
    return m_engine.get();
}

int RecordingPaintDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth: return m_size.width();
    case PdmHeight: return m_size.height();
    // An inch has 25.4 mm: 400 pixels at 96 dpi are 105.83 mm, rounded to 106. The dpi must not be
    // 0.
    case PdmWidthMM: return qRound(m_size.width() * 25.4 / m_dpi);
    case PdmHeightMM: return qRound(m_size.height() * 25.4 / m_dpi);
    case PdmNumColors: return INT_MAX;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return m_dpi;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    }
    return 0;
}

QList<PaintRecord> RecordingPaintDevice::OfKind(PaintRecord::Kind kind) const
{
    QList<PaintRecord> out;
    for (const PaintRecord &r : records) {
        if (r.kind == kind)
            out.append(r);
    }
    return out;
}

QList<PaintRecord> RecordingPaintDevice::TextsEqual(const QString &text) const
{
    QList<PaintRecord> out;
    for (const PaintRecord &r : records) {
        if (r.kind == PaintRecord::Text && r.text == text)
            out.append(r);
    }
    return out;
}

QStringList RecordingPaintDevice::Texts() const
{
    QStringList out;
    for (const PaintRecord &r : records) {
        if (r.kind == PaintRecord::Text)
            out.append(r.text);
    }
    return out;
}
