#pragma once

#include <QBrush>
#include <QFont>
#include <QList>
#include <QPaintDevice>
#include <QPen>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <memory>

// What a painter drew, item by item, in device coordinates (the painter's
// transform applied): text with its font, rectangles, lines, paths,
// polygons, ellipses, points and pictures. Painting code is checked by what
// it draws, not by glyph pixels.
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
};

class RecordingPaintEngine;

class RecordingPaintDevice : public QPaintDevice
{
public:
    explicit RecordingPaintDevice(const QSize &size, int dpi = 96);
    ~RecordingPaintDevice() override;

    QPaintEngine *paintEngine() const override;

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
    std::unique_ptr<RecordingPaintEngine> m_engine;
};
