#pragma once

#include <QBrush>
#include <QFont>
#include <QList>
#include <QPagedPaintDevice>
#include <QPen>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <memory>

// What a painter drew, item by item, in device coordinates (the painter's
// transform applied): text with its font, rectangles, lines, paths,
// polygons, ellipses, points and pictures. Painting code is checked by what
// it draws, not by glyph pixels. A device made with paged set also takes
// new pages, as a printer does; otherwise newPage() refuses.
struct PaintRecord
{
    enum Kind { Text, Rect, Line, Path, Polygon, Ellipse, Point, Pixmap, Image };

    Kind kind;
    QRectF rect;  // bounding rectangle in device coordinates
    QString text; // Text only
    QPointF origin; // Text: the baseline start; Line: the first point
    QPointF end;    // Line: the second point
    QPen pen;
    QBrush brush;
    QFont font;
    QSizeF sourceSize; // Pixmap and Image: size of the picture drawn
    int page = 0;      // page it was drawn on, from 0
};

class RecordingPaintEngine;

class RecordingPaintDevice : public QPagedPaintDevice
{
public:
    explicit RecordingPaintDevice(const QSize &size, int dpi = 96, bool paged = false);
    ~RecordingPaintDevice() override;

    QPaintEngine *paintEngine() const override;
    bool newPage() override;
    // The page being drawn on, from 0.
    int Page() const { return m_page; }

    QList<PaintRecord> records;

    QList<PaintRecord> OfKind(PaintRecord::Kind kind) const;
    // The text items whose text equals text.
    QList<PaintRecord> TextsEqual(const QString &text) const;
    QStringList Texts() const;
    void Clear() { records.clear(); }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize m_size;
    int m_dpi;
    bool m_paged;
    int m_page = 0;
    std::unique_ptr<RecordingPaintEngine> m_engine;
};
