#pragma once

#include <QColor>
#include <QDataStream>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// One free-hand stroke, in the coordinates of the surface it was drawn on.
struct CPaintingStroke
{
    QPainterPath path;
    float width = 1.0f; // pen width
    QColor color;
};

// Free-hand strokes sent by the device with a print request. The stroke
// stream (WriteToStream / ReadFromStream) is:
//   int32 2184, int32 count (read unsigned), then per stroke the colour,
//   the width through the float operator and the path,
// in the data-stream form of version kStrokeStreamVersion, big-endian, with
// double floating-point precision. Both operations put the stream into that
// form for their run and give it back its own settings afterwards.
class CPaintingContainer : public QObject
{
    Q_OBJECT

public:
    static constexpr qint32 kMagic = 2184;
    static constexpr int kStrokeStreamVersion = QDataStream::Qt_5_8;

    explicit CPaintingContainer(QObject *parent = nullptr);
    ~CPaintingContainer() override;

    void AddStroke(const QPainterPath &path, const QColor &color, float width);
    void Clear();
    // Appends copies of the other's strokes after the own ones.
    void AppendFrom(const CPaintingContainer &other);

    // Union of the path bounds (pen widths not included); (0, 0, 0, 0)
    // when empty.
    QRectF BoundingRect() const;
    void Draw(QPainter *painter) const;
    // Fits the drawing into the target: 5 units of margin left and right,
    // its bottom on the target's bottom edge; stroke x 0 lands at x1 + dx.
    void DrawScaled(QPainter *painter, int x1, int y1, int x2, int y2, bool centre) const;

    void WriteToStream(QDataStream &stream) const;
    // Replaces the strokes by those of a stroke stream. The bytes are
    // untrusted: every count is checked against the bytes left before
    // anything is allocated, and a path reaches Qt's reader only after its
    // elements have been checked. A wrong magic, truncated or damaged data
    // leave the container empty; the stream's status tells which.
    QDataStream &ReadFromStream(QDataStream &stream);

    const QList<CPaintingStroke> &Strokes() const { return m_strokes; }

private:
    QList<CPaintingStroke> m_strokes;
};

// Shows the wait cursor as the application's override cursor; the caller
// restores it with QGuiApplication::restoreOverrideCursor.
void SetWaitCursor();

// The wait cursor for as long as it lives, restored on every way out.
class CWaitCursor
{
public:
    CWaitCursor() { SetWaitCursor(); }
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor &) = delete;
    CWaitCursor &operator=(const CWaitCursor &) = delete;
};
