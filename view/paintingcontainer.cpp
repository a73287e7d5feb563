#include "view/paintingcontainer.h"

#include <QByteArray>
#include <QCursor>
#include <QGuiApplication>
#include <QIODevice>
#include <QPainter>
#include <QPen>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>

namespace {

// Sizes on the wire, in the stroke stream's form.
constexpr qint64 kColorBytes = 11;   // int8 colour model, five uint16
constexpr qint64 kWidthBytes = 8;    // the float operator writes a double
constexpr qint64 kCountBytes = 4;    // int32 element count of a path
constexpr qint64 kElementBytes = 20; // int32 type, double x, double y
constexpr qint64 kPathTailBytes = 8; // int32 subpath start, int32 fill rule
// Smallest stroke: colour, width and a path without elements.
constexpr qint64 kMinStrokeBytes = kColorBytes + kWidthBytes + kCountBytes;

void SetStrokeForm(QDataStream &stream)
{
    stream.setVersion(CPaintingContainer::kStrokeStreamVersion);
    stream.setByteOrder(QDataStream::BigEndian);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

// Puts a caller's stream into the stroke stream's form and back.
class CStrokeForm
{
public:
    explicit CStrokeForm(QDataStream &stream)
        : m_stream(stream),
          m_version(stream.version()),
          m_order(stream.byteOrder()),
          m_precision(stream.floatingPointPrecision())
    {
        SetStrokeForm(stream);
    }
    ~CStrokeForm()
    {
        m_stream.setVersion(m_version);
        m_stream.setByteOrder(m_order);
        m_stream.setFloatingPointPrecision(m_precision);
    }
    CStrokeForm(const CStrokeForm &) = delete;
    CStrokeForm &operator=(const CStrokeForm &) = delete;

private:
    QDataStream &m_stream;
    int m_version;
    QDataStream::ByteOrder m_order;
    QDataStream::FloatingPointPrecision m_precision;
};

qint64 BytesLeft(QDataStream &stream)
{
    const QIODevice *device = stream.device();
    return device ? device->bytesAvailable() : 0;
}

// A count that needs more bytes than are left: the data runs out. Consumes
// the rest, as reading it would have.
void RunOut(QDataStream &stream)
{
    const qint64 left = BytesLeft(stream);
    if (left > 0)
        stream.skipRawData(int(qMin<qint64>(left, INT_MAX)));
    stream.setStatus(QDataStream::ReadPastEnd);
}

bool Corrupt(QDataStream &stream)
{
    stream.setStatus(QDataStream::ReadCorruptData);
    return false;
}

// Qt's readers take the checked bytes only, from a stream of their own.
QByteArray WriteChecked(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    SetStrokeForm(out);
    write(out);
    return bytes;
}

bool ReadColor(QDataStream &in, QColor *color)
{
    qint8 model = 0;
    quint16 alpha = 0, red = 0, green = 0, blue = 0, pad = 0;
    in >> model >> alpha >> red >> green >> blue >> pad;
    if (in.status() != QDataStream::Ok)
        return false;
    // Qt stores any model byte as it is; an unknown model is no colour.
    if (model < QColor::Invalid || model > QColor::ExtendedRgb)
        return Corrupt(in);
    const QByteArray bytes = WriteChecked([&](QDataStream &out) {
        out << model << alpha << red << green << blue << pad;
    });
    QDataStream back(bytes);
    SetStrokeForm(back);
    back >> *color;
    return back.status() == QDataStream::Ok;
}

bool ReadWidth(QDataStream &in, float *width)
{
    double value = 0.0;
    in >> value; // what the float operator reads with double precision
    if (in.status() != QDataStream::Ok)
        return false;
    // A pen width that is no number, or none a float can hold, is damage.
    if (!std::isfinite(value) || std::fabs(value) > double(FLT_MAX))
        return Corrupt(in);
    *width = float(value);
    return true;
}

// Qt's path reader trusts its element count and element types: a huge
// count grows the path until memory runs out, a negative one leaves a path
// without elements, and a curve without its two data elements makes later
// path code read past the end. The elements are checked here first.
bool ReadPath(QDataStream &in, QPainterPath *path)
{
    qint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok)
        return false;
    if (count == 0) {
        *path = QPainterPath();
        return true;
    }
    if (count < 0)
        return Corrupt(in);
    const qint64 need = qint64(count) * kElementBytes + kPathTailBytes;
    if (need > BytesLeft(in)) {
        RunOut(in);
        return false;
    }

    QByteArray checked;
    checked.reserve(int(kCountBytes + need));
    QDataStream out(&checked, QIODevice::WriteOnly);
    SetStrokeForm(out);
    out << count;
    int curveData = 0; // data elements still owed to a curve
    for (qint32 i = 0; i < count; ++i) {
        qint32 type = 0;
        double x = 0.0, y = 0.0;
        in >> type >> x >> y;
        bool valid;
        if (i == 0)
            valid = type == QPainterPath::MoveToElement;
        else if (curveData > 0)
            valid = type == QPainterPath::CurveToDataElement;
        else
            valid = type == QPainterPath::MoveToElement || type == QPainterPath::LineToElement
                    || type == QPainterPath::CurveToElement;
        if (!valid)
            return Corrupt(in);
        if (type == QPainterPath::CurveToElement)
            curveData = 2;
        else if (type == QPainterPath::CurveToDataElement)
            --curveData;
        out << type << x << y; // coordinates are Qt's to judge
    }
    qint32 start = 0, fillRule = 0;
    in >> start >> fillRule;
    if (in.status() != QDataStream::Ok)
        return false;
    if (curveData != 0 || start < 0 || start >= count
        || (fillRule != Qt::OddEvenFill && fillRule != Qt::WindingFill))
        return Corrupt(in);
    out << start << fillRule;

    QDataStream back(checked);
    SetStrokeForm(back);
    QPainterPath read;
    back >> read;
    if (back.status() != QDataStream::Ok)
        return Corrupt(in);
    *path = read;
    return true;
}

bool ReadStroke(QDataStream &in, CPaintingStroke *stroke)
{
    return ReadColor(in, &stroke->color) && ReadWidth(in, &stroke->width)
           && ReadPath(in, &stroke->path) && in.status() == QDataStream::Ok;
}

} // namespace

CPaintingContainer::CPaintingContainer(QObject *parent)
    : QObject(parent)
{
}

CPaintingContainer::~CPaintingContainer() = default;

void CPaintingContainer::AddStroke(const QPainterPath &path, const QColor &color, float width)
{
    CPaintingStroke stroke;
    stroke.path = path;
    stroke.width = width;
    stroke.color = color;
    m_strokes.append(stroke);
}

void CPaintingContainer::Clear()
{
    m_strokes.clear();
}

void CPaintingContainer::AppendFrom(const CPaintingContainer &other)
{
    // A copy first: other may be this container.
    const QList<CPaintingStroke> strokes = other.m_strokes;
    m_strokes.append(strokes);
}

QRectF CPaintingContainer::BoundingRect() const
{
    QRectF bounds(0, 0, 0, 0);
    for (const CPaintingStroke &stroke : m_strokes)
        bounds = bounds.united(stroke.path.boundingRect());
    return bounds;
}

void CPaintingContainer::Draw(QPainter *painter) const
{
    for (const CPaintingStroke &stroke : m_strokes) {
        painter->save();
        painter->setPen(QPen(QBrush(stroke.color), stroke.width, Qt::SolidLine, Qt::SquareCap,
                             Qt::BevelJoin));
        painter->drawPath(stroke.path);
        painter->restore();
    }
}

void CPaintingContainer::DrawScaled(QPainter *painter, int x1, int y1, int x2, int y2,
                                    bool centre) const
{
    const qreal w = qreal(x2) - x1 + 1;
    const qreal h = qreal(y2) - y1 + 1;
    if (w <= 0 || h <= 0)
        return; // no room to fit anything into
    const QRectF bounds = BoundingRect();
    float s = float(w / (bounds.width() + 10));
    if (s * bounds.height() > h)
        s = float(h / bounds.height());
    // Kept in floating point: truncated, but never squeezed into an int.
    qreal dx = centre ? std::trunc((w - (bounds.width() + 10) * s) * 0.5) : 0.0;
    if (dx == 0)
        dx = std::trunc(s * 5);

    painter->save();
    painter->translate(x1 + dx, y1 - std::trunc(bounds.y() * s) + (h - bounds.height() * s));
    painter->scale(s, s);
    Draw(painter);
    painter->restore();
}

void CPaintingContainer::WriteToStream(QDataStream &stream) const
{
    CStrokeForm form(stream);
    stream << kMagic << qint32(m_strokes.size());
    for (const CPaintingStroke &stroke : m_strokes)
        stream << stroke.color << stroke.width << stroke.path;
}

QDataStream &CPaintingContainer::ReadFromStream(QDataStream &stream)
{
    CStrokeForm form(stream);
    m_strokes.clear();
    qint32 magic = 0;
    stream >> magic;
    if (magic != kMagic)
        return stream;
    quint32 count = 0;
    stream >> count;
    if (count > BytesLeft(stream) / kMinStrokeBytes) {
        RunOut(stream);
        return stream;
    }
    QList<CPaintingStroke> strokes;
    strokes.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        CPaintingStroke stroke;
        if (!ReadStroke(stream, &stroke))
            return stream; // nothing of a damaged stream is kept
        strokes.append(stroke);
    }
    m_strokes = strokes;
    return stream;
}

void SetWaitCursor()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

CWaitCursor::~CWaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}
