/*
 * Checks a container of pen strokes from four sides: its binary stream form, its editing calls,
 * its bounds and its drawing. Written takes bytes from the container's own writer, while Raw and
 * its helpers build bytes by hand, so the reader meets both whole and damaged input. Several
 * reading tests put a stroke into the container first, which shows that a read replaces or clears
 * the old content. Drawing tests paint into a recording device or an image and inspect the result
 * after the painter has ended. No container is shared between tests.
 */
#include "tests/support/testutil.h"
#include "tests/support/widgets/recordingpaintdevice.h"
#include "view/paintingcontainer.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtTest>
#include <cmath>
#include <functional>
#include <limits>

// Lets a painter path travel as a test data column, which drawScaled_data adds and drawScaled
// fetches. The macro specialises a Qt template, so it has to stand at global scope, before the
// test namespace opens.
Q_DECLARE_METATYPE(QPainterPath)

namespace ZERAK_TEST_UNIT {

namespace {

// Gives exactly two elements, a move and a line, as long as the ends differ. On the wire that is 2
// * 20 bytes of elements, a length the offset sums below rely on.
QPainterPath Line(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QPainterPath p;
    p.moveTo(x1, y1);
    p.lineTo(x2, y2);
    return p;
}

QByteArray Written(const CPaintingContainer &c)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    c.WriteToStream(out);
    return bytes;
}

// Hand-made stream bytes in the stroke stream's form.
QByteArray Raw(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Byte order and precision stay at the defaults of a new stream, big-endian and double. A
    // plain 1.0 therefore takes 8 bytes, and a 32-bit integer puts its high byte first.
    out.setVersion(QDataStream::Qt_5_8);
    write(out);
    return bytes;
}

// Takes 11 bytes: 1 for the colour model, then five 16-bit values for alpha, red, green, blue and
// padding. The casts matter, since the operand's type decides how many bytes go out.
void WriteRed(QDataStream &s)
{
    s << qint8(QColor::Rgb) << quint16(0xffff) << quint16(0xffff) << quint16(0) << quint16(0)
      << quint16(0);
}

// One element of a path on the wire.
void Element(QDataStream &s, qint32 type, double x, double y)
{
    // 4 + 8 + 8 = 20 bytes. Valid types are 0 for a move, 1 for a line, 2 for a curve and 3 for
    // curve data.
    s << type << x << y;
}

} // namespace

class TestPaintingContainer : public QObject
{
    Q_OBJECT

private slots:
    void goldenBytes();
    void streamFormIgnoresCallerSettings();
    void roundTrip();
    void wrongMagicOrEmptyStream_data();
    void wrongMagicOrEmptyStream();
    void everyTruncationLeavesEmpty();
    void announcedThreeHoldsTwo();
    void damagedStreams_data();
    void damagedStreams();
    void invalidCoordinatesGiveEmptyPath();
    void readReplacesAndKeepsNothingOfFailure();
    void editing();
    void boundingRect();
    void drawUsesPenDefaults();
    void drawScaled_data();
    void drawScaled();
    void drawScaledPenWidthScales();
    void drawScaledEmptyDrawsNothing();
    void waitCursor();
};

// Pins the stream form to fixed bytes, so a change that writer and reader make together, and which
// a round trip would miss, still fails here. The first word 0x888 is 2184, the number the
// hand-made streams start with.
void TestPaintingContainer::goldenBytes()
{
    CPaintingContainer c;
    c.AddStroke(Line(0, 0, 10, 0), QColor(255, 0, 0), 2.0f);
    c.AddStroke(Line(1.5, -2, 3, 4), QColor(0, 0, 255, 128), 0.5f);
    const QByteArray expected = testutil::FromHex(
        "00000888 00000002"
        // stroke 1: colour Rgb, alpha, red, green, blue, pad; width 2.0
        " 01 ffff ffff 0000 0000 0000 4000000000000000"
        // path: 2 elements (type, x, y), start of the last subpath, fill rule
        " 00000002 00000000 0000000000000000 0000000000000000"
        " 00000001 4024000000000000 0000000000000000 00000000 00000000"
        // stroke 2
        " 01 8080 0000 0000 ffff 0000 3fe0000000000000"
        " 00000002 00000000 3ff8000000000000 c000000000000000"
        " 00000001 4008000000000000 4010000000000000 00000000 00000000");
    QCOMPARE(testutil::Hex(Written(c)), testutil::Hex(expected));
}

void TestPaintingContainer::streamFormIgnoresCallerSettings()
{
    CPaintingContainer c;
    c.AddStroke(Line(0, 0, 10, 0), QColor(255, 0, 0), 2.0f);
    const QByteArray reference = Written(c);

    // A caller's stream in another form gets the same bytes, and its
    // settings back afterwards.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // A caller may have set up its stream for other data. Little-endian order alone would turn the
    // leading 00 00 08 88 into 88 08 00 00, so the writer must put its own settings in force and
    // then restore these.
    out.setVersion(QDataStream::Qt_4_0);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    c.WriteToStream(out);
    QCOMPARE(testutil::Hex(bytes), testutil::Hex(reference));
    QCOMPARE(out.version(), int(QDataStream::Qt_4_0));
    QCOMPARE(out.byteOrder(), QDataStream::LittleEndian);
    QCOMPARE(out.floatingPointPrecision(), QDataStream::SinglePrecision);

    QDataStream in(reference);
    // If the reader honoured this order, it would see a wrong magic and leave the container empty.
    // One stroke in the result shows that the reader, too, imposes its own form.
    in.setByteOrder(QDataStream::LittleEndian);
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    CPaintingContainer back;
    back.ReadFromStream(in);
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(back.Strokes().size(), 1);
    QCOMPARE(in.byteOrder(), QDataStream::LittleEndian);
    QCOMPARE(in.floatingPointPrecision(), QDataStream::SinglePrecision);
}

void TestPaintingContainer::roundTrip()
{
    CPaintingContainer c;
    // Covers all four element types in 8 elements: move, curve with two data points, line, move,
    // line, and the line back to the start that closeSubpath adds. The last subpath starts at
    // index 5, so the stored start is not just 0.
    QPainterPath curve;
    curve.moveTo(5, 5);
    curve.cubicTo(10, 0, 20, 30, 40, 5);
    curve.lineTo(41, 7);
    curve.moveTo(100, 100); // a second subpath
    curve.lineTo(120, 80);
    curve.closeSubpath();
    curve.setFillRule(Qt::WindingFill);
    c.AddStroke(curve, QColor::fromHsv(200, 100, 50, 77), 0.3f);
    c.AddStroke(Line(-3.25, 1e6, 7, 8), QColor(1, 2, 3), 12.75f);
    c.AddStroke(QPainterPath(), QColor(), 1.0f); // empty path, invalid colour
    c.AddStroke(Line(0, 0, 90, 0), QColor(Qt::green), 1.0f / 3.0f);

    const QByteArray bytes = Written(c);
    QDataStream in(bytes);
    CPaintingContainer back;
    QCOMPARE(&back.ReadFromStream(in), &in);
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(in.atEnd());
    QCOMPARE(back.Strokes().size(), c.Strokes().size());
    for (int i = 0; i < c.Strokes().size(); ++i) {
        const CPaintingStroke &a = c.Strokes()[i];
        const CPaintingStroke &b = back.Strokes()[i];
        QCOMPARE(b.color, a.color);
        QCOMPARE(b.color.spec(), a.color.spec());
        QCOMPARE(b.width, a.width); // floats, bit for bit
        QCOMPARE(b.path, a.path);
        QCOMPARE(b.path.elementCount(), a.path.elementCount());
        QCOMPARE(b.path.fillRule(), a.path.fillRule());
    }
    // The strictest check: Qt compares floats and path coordinates with a small tolerance, but a
    // second writing gives equal bytes only if the values came back exactly.
    QCOMPARE(Written(back), bytes);
}

void TestPaintingContainer::wrongMagicOrEmptyStream_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("consumed");
    QTest::addColumn<int>("status");
    // A valid one-stroke stream after the wrong magic.
    CPaintingContainer one;
    one.AddStroke(Line(0, 0, 1, 1), Qt::red, 1.0f);
    // Cutting off the first 4 bytes leaves the count and the stroke intact, so the magic alone is
    // wrong. The reader takes those 4 bytes, goes no further and reports no stream error.
    QTest::newRow("2185") << (testutil::FromHex("00000889") + Written(one).mid(4)) << qint64(4)
                          << int(QDataStream::Ok);
    QTest::newRow("empty") << QByteArray() << qint64(0) << int(QDataStream::ReadPastEnd);
    QTest::newRow("three bytes") << testutil::FromHex("000008") << qint64(3)
                                 << int(QDataStream::ReadPastEnd);
    QTest::newRow("little-endian magic")
        << (testutil::FromHex("88080000") + Written(one).mid(4)) << qint64(4)
        << int(QDataStream::Ok);
}

void TestPaintingContainer::wrongMagicOrEmptyStream()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, consumed);
    QFETCH(int, status);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QDataStream in(&buffer);
    CPaintingContainer c;
    c.AddStroke(Line(0, 0, 5, 5), Qt::black, 1.0f);
    c.ReadFromStream(in);
    QVERIFY(c.Strokes().isEmpty());
    QCOMPARE(buffer.pos(), consumed);
    QCOMPARE(int(in.status()), status);
}

void TestPaintingContainer::everyTruncationLeavesEmpty()
{
    CPaintingContainer c;
    QPainterPath curve;
    curve.moveTo(1, 1);
    curve.cubicTo(2, 3, 4, 5, 6, 7);
    c.AddStroke(curve, Qt::red, 2.0f);
    c.AddStroke(Line(0, 0, 9, 9), Qt::blue, 3.0f);
    const QByteArray full = Written(c);
    // The strokes take 11 + 8 + 4 + 4 * 20 + 8 = 111 and 71 bytes, which with the 8-byte header
    // makes 190, so the cuts run from 4 to 189. The cut at 4 leaves a whole magic without a count.
    // Later cuts fall inside or between the strokes, and even a complete first stroke must not
    // survive.
    for (int len = 4; len < full.size(); ++len) {
        QDataStream in(full.left(len));
        CPaintingContainer back;
        back.AddStroke(Line(0, 0, 1, 1), Qt::black, 1.0f);
        back.ReadFromStream(in);
        QVERIFY2(back.Strokes().isEmpty(), qPrintable(QString::number(len)));
        QVERIFY2(in.status() != QDataStream::Ok, qPrintable(QString::number(len)));
    }
}

void TestPaintingContainer::announcedThreeHoldsTwo()
{
    CPaintingContainer c;
    c.AddStroke(Line(0, 0, 9, 9), Qt::red, 2.0f);
    c.AddStroke(Line(1, 1, 2, 2), Qt::blue, 3.0f);
    QByteArray bytes = Written(c);
    // Raises the count, a big-endian integer at bytes 4 to 7, from 2 to 3. Both strokes read well,
    // then the data runs out, and nothing of them may be kept.
    bytes[7] = 3;
    QDataStream in(bytes);
    CPaintingContainer back;
    back.ReadFromStream(in);
    QVERIFY(back.Strokes().isEmpty());
    QCOMPARE(in.status(), QDataStream::ReadPastEnd);
}

void TestPaintingContainer::damagedStreams_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    const int pastEnd = QDataStream::ReadPastEnd;
    const int corrupt = QDataStream::ReadCorruptData;

    // Builds a stream of one stroke whose colour and width are good, so that the path bytes alone
    // decide the outcome. The inner lambda captures path by reference; Raw runs it before it
    // returns, so the reference stays valid.
    auto stroke = [](const std::function<void(QDataStream &)> &path) {
        return Raw([&](QDataStream &s) {
            s << qint32(2184) << qint32(1);
            WriteRed(s);
            s << 1.0;
            path(s);
        });
    };
    auto tail = [](QDataStream &s) { s << qint32(0) << qint32(0); };

    // Counts that promise more than the bytes hold: nothing is reserved or
    // handed to Qt's path reader.
    QTest::newRow("stroke count 2^31-1")
        << Raw([](QDataStream &s) { s << qint32(2184) << qint32(0x7fffffff) << qint32(0); })
        << pastEnd;
    // As a signed number this count would be -1. The expected status is still an early end and not
    // corrupt data, so the stroke count has to be taken as unsigned, unlike the path count further
    // down.
    QTest::newRow("stroke count 2^32-1 (unsigned)")
        << Raw([](QDataStream &s) { s << qint32(2184) << quint32(0xffffffff); }) << pastEnd;
    // The smallest stroke has an empty path and takes 11 + 8 + 4 = 23 bytes. After the first one
    // only 22 are left for the second.
    QTest::newRow("stroke count one past the bytes")
        << Raw([](QDataStream &s) {
               s << qint32(2184) << qint32(2);
               WriteRed(s);
               s << 1.0 << qint32(0);
               s.writeRawData("0123456789abcdefghijkl", 22); // 1 short of a stroke
           })
        << pastEnd;
    QTest::newRow("path count 2^31-1") << stroke([](QDataStream &s) {
        s << qint32(0x7fffffff);
        Element(s, 0, 1, 1);
    }) << pastEnd;
    QTest::newRow("path count one more than held") << stroke([&](QDataStream &s) {
        s << qint32(3);
        Element(s, 0, 1, 1);
        Element(s, 1, 2, 2);
        tail(s);
    }) << pastEnd;
    QTest::newRow("negative path count") << stroke([&](QDataStream &s) {
        s << qint32(-1);
        tail(s);
    }) << corrupt;
    QTest::newRow("element type 7") << stroke([&](QDataStream &s) {
        s << qint32(2);
        Element(s, 0, 1, 1);
        Element(s, 7, 2, 2);
        tail(s);
    }) << corrupt;
    QTest::newRow("first element not a move") << stroke([&](QDataStream &s) {
        s << qint32(2);
        Element(s, 1, 1, 1);
        Element(s, 1, 2, 2);
        tail(s);
    }) << corrupt;
    // A curve needs two data elements after it, and here there is one. This row and the next test
    // the pairing from both sides; each type number is valid in itself.
    QTest::newRow("curve without its data") << stroke([&](QDataStream &s) {
        s << qint32(3);
        Element(s, 0, 1, 1);
        Element(s, 2, 2, 2);
        Element(s, 3, 3, 3);
        tail(s);
    }) << corrupt;
    QTest::newRow("curve data without a curve") << stroke([&](QDataStream &s) {
        s << qint32(2);
        Element(s, 0, 1, 1);
        Element(s, 3, 2, 2);
        tail(s);
    }) << corrupt;
    QTest::newRow("subpath start past the elements") << stroke([](QDataStream &s) {
        s << qint32(2);
        Element(s, 0, 1, 1);
        Element(s, 1, 2, 2);
        s << qint32(2) << qint32(0);
    }) << corrupt;
    QTest::newRow("negative subpath start") << stroke([](QDataStream &s) {
        s << qint32(2);
        Element(s, 0, 1, 1);
        Element(s, 1, 2, 2);
        s << qint32(-5) << qint32(0);
    }) << corrupt;
    QTest::newRow("fill rule 2") << stroke([](QDataStream &s) {
        s << qint32(2);
        Element(s, 0, 1, 1);
        Element(s, 1, 2, 2);
        s << qint32(0) << qint32(2);
    }) << corrupt;
    QTest::newRow("colour model 9") << Raw([](QDataStream &s) {
        s << qint32(2184) << qint32(1) << qint8(9) << quint16(0xffff) << quint16(0) << quint16(0)
          << quint16(0) << quint16(0) << 1.0 << qint32(0);
    }) << corrupt;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The width is a double on the wire but a float in the stroke. 1e300 is finite as a double yet
    // far above the largest float, about 3.4e38, so it is refused along with the values that are
    // not finite.
    for (double w : {nan, inf, -inf, 1e300}) {
        QTest::newRow(qPrintable(QStringLiteral("width %1").arg(w))) << Raw([w](QDataStream &s) {
            s << qint32(2184) << qint32(1);
            WriteRed(s);
            s << w << qint32(0);
        }) << corrupt;
    }
}

void TestPaintingContainer::damagedStreams()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QDataStream in(bytes);
    CPaintingContainer c;
    c.AddStroke(Line(0, 0, 5, 5), Qt::black, 1.0f);
    c.ReadFromStream(in);
    QVERIFY(c.Strokes().isEmpty());
    QCOMPARE(int(in.status()), status);
    // After an early end the rest of the stream must be used up as well. For corrupt data the test
    // leaves the position open.
    if (status == QDataStream::ReadPastEnd)
        QVERIFY(in.atEnd());
}

void TestPaintingContainer::invalidCoordinatesGiveEmptyPath()
{
    // Qt's own judgement of coordinates holds: the stroke stays, its path
    // is empty.
    const QByteArray bytes = Raw([](QDataStream &s) {
        s << qint32(2184) << qint32(1);
        WriteRed(s);
        s << 2.0 << qint32(2);
        Element(s, 0, 1, 1);
        Element(s, 1, std::numeric_limits<double>::quiet_NaN(), 2);
        s << qint32(0) << qint32(0);
    });
    QDataStream in(bytes);
    CPaintingContainer c;
    c.ReadFromStream(in);
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(c.Strokes().size(), 1);
    QVERIFY(c.Strokes()[0].path.isEmpty());
    QCOMPARE(c.Strokes()[0].width, 2.0f);
}

void TestPaintingContainer::readReplacesAndKeepsNothingOfFailure()
{
    CPaintingContainer first;
    first.AddStroke(Line(0, 0, 1, 1), Qt::red, 1.0f);
    CPaintingContainer second;
    second.AddStroke(Line(2, 2, 3, 3), Qt::blue, 2.0f);
    second.AddStroke(Line(4, 4, 5, 5), Qt::green, 3.0f);

    CPaintingContainer c;
    c.AddStroke(Line(9, 9, 8, 8), Qt::black, 1.0f);
    {
        QDataStream in(Written(second));
        c.ReadFromStream(in);
    }
    QCOMPARE(c.Strokes().size(), 2);
    QCOMPARE(c.Strokes()[0].color, QColor(Qt::blue));
    {
        QDataStream in(Written(first));
        c.ReadFromStream(in);
    }
    QCOMPARE(c.Strokes().size(), 1);
    QCOMPARE(c.Strokes()[0].color, QColor(Qt::red));

    // The second stroke is damaged: the good first one is not kept either.
    QByteArray bytes = Written(second);
    // The 8-byte header, then the first stroke: colour 11, width 8, element count 4, two elements
    // of 20 and an ending of 8. That gives 8 + 71 = 79, the first byte of the second stroke, which
    // is its colour model. The next check confirms this before the byte is damaged.
    const int secondModel = 8 + (11 + 8 + 4 + 2 * 20 + 8);
    QCOMPARE(quint8(bytes[secondModel]), quint8(QColor::Rgb));
    bytes[secondModel] = 42;
    QDataStream in(bytes);
    c.ReadFromStream(in);
    QVERIFY(c.Strokes().isEmpty());
    QCOMPARE(in.status(), QDataStream::ReadCorruptData);

    // Two streams one after the other on the same device.
    QByteArray two = Written(first) + Written(second);
    // Works only if the first read stops right behind its own last byte, because a byte too many
    // or too few would put the second magic out of place.
    QDataStream both(two);
    c.ReadFromStream(both);
    QCOMPARE(c.Strokes().size(), 1);
    c.ReadFromStream(both);
    QCOMPARE(c.Strokes().size(), 2);
    QCOMPARE(both.status(), QDataStream::Ok);
}

void TestPaintingContainer::editing()
{
    CPaintingContainer a;
    a.AddStroke(Line(0, 0, 1, 1), Qt::red, 1.0f);
    CPaintingContainer b;
    b.AddStroke(Line(2, 2, 3, 3), Qt::green, 2.0f);
    b.AddStroke(Line(4, 4, 5, 5), Qt::blue, 3.0f);

    a.AppendFrom(b);
    QCOMPARE(a.Strokes().size(), 3);
    QCOMPARE(a.Strokes()[0].color, QColor(Qt::red));
    QCOMPARE(a.Strokes()[1].color, QColor(Qt::green));
    QCOMPARE(a.Strokes()[2].color, QColor(Qt::blue));
    QCOMPARE(a.Strokes()[2].width, 3.0f);
    QCOMPARE(b.Strokes().size(), 2);

    // Source and target are one list here, so an append that walks the list while it grows would
    // go wrong. The result must be two runs of the same three strokes; index 3 is the first of the
    // second run.
    a.AppendFrom(a); // doubles itself
    QCOMPARE(a.Strokes().size(), 6);
    QCOMPARE(a.Strokes()[3].color, QColor(Qt::red));

    a.Clear();
    QVERIFY(a.Strokes().isEmpty());
    QCOMPARE(b.Strokes().size(), 2);
}

void TestPaintingContainer::boundingRect()
{
    CPaintingContainer c;
    QCOMPARE(c.BoundingRect(), QRectF(0, 0, 0, 0));
    QPainterPath square;
    square.addRect(10, 10, 5, 5);
    c.AddStroke(square, Qt::red, 40.0f); // pen width not counted
    QPainterPath dot;
    dot.moveTo(100, 20);
    dot.lineTo(100, 20);
    c.AddStroke(dot, Qt::red, 1.0f);
    QCOMPARE(c.BoundingRect(), QRectF(10, 10, 5, 5));
    // Away from the origin, the origin is not part of the union.
    c.AddStroke(Line(20, 30, 25, 30), Qt::red, 1.0f);
    // The last stroke has height 0 but width 5, so it does count: left and top stay at 10, right
    // becomes 25 and bottom 30, which makes 15 by 20.
    QCOMPARE(c.BoundingRect(), QRectF(10, 10, 15, 20));
}

void TestPaintingContainer::drawUsesPenDefaults()
{
    CPaintingContainer c;
    c.AddStroke(Line(1, 2, 30, 40), QColor(10, 20, 30, 40), 2.5f);
    c.AddStroke(Line(5, 5, 6, 6), QColor(Qt::red), 1.0f);
    RecordingPaintDevice dev(QSize(100, 100));
    QPainter p(&dev);
    const QPen before(QColor(Qt::magenta), 7);
    p.setPen(before);
    c.Draw(&p);
    QCOMPARE(p.pen(), before);
    p.end();

    const auto paths = dev.OfKind(PaintRecord::Path);
    QCOMPARE(paths.size(), 2);
    QCOMPARE(paths[0].rect, QRectF(1, 2, 29, 38));
    QCOMPARE(paths[0].pen.color(), QColor(10, 20, 30, 40));
    QCOMPARE(paths[0].pen.widthF(), 2.5);
    QCOMPARE(paths[0].pen.style(), Qt::SolidLine);
    QCOMPARE(paths[0].pen.capStyle(), Qt::SquareCap);
    QCOMPARE(paths[0].pen.joinStyle(), Qt::BevelJoin);
    QCOMPARE(paths[1].pen.color(), QColor(Qt::red));
}

// The expected numbers follow one pattern. With W = x2 - x1 + 1, H = y2 - y1 + 1 and a drawing of
// w by h, the scale s is the smaller of W / (w + 10) and H / h, and a height of 0 leaves the
// choice to the width. In the first row 200 / 100 gives 2. The left edge lands at x1 + dx + s *
// left, where dx, if not centred, is 5 * s cut to a whole number.
void TestPaintingContainer::drawScaled_data()
{
    QTest::addColumn<QPainterPath>("path");
    // A QRect made from two corner points counts both as inside, so right and bottom return x2 and
    // y2 unchanged.
    QTest::addColumn<QRect>("target"); // x1, y1, x2, y2
    QTest::addColumn<bool>("centre");
    QTest::addColumn<QRectF>("drawn"); // device bounds of the path

    // The worked example: s = 2, dx = 10, translation (10, 100).
    QTest::newRow("horizontal line") << Line(0, 0, 90, 0) << QRect(QPoint(0, 0), QPoint(199, 99))
                                     << false << QRectF(10, 100, 180, 0);
    // Taller than wide: height decides, s = 100 / 40 = 2.5.
    QTest::newRow("height decides") << Line(0, 0, 40, 40) << QRect(QPoint(0, 0), QPoint(199, 99))
                                    << false << QRectF(12, 0, 100, 100);
    // Centring uses the space left over: 200 - 2.5 * 50 = 75, half of it is 37.5, and the fraction
    // is dropped.
    QTest::newRow("height decides, centred")
        << Line(0, 0, 40, 40) << QRect(QPoint(0, 0), QPoint(199, 99)) << true
        << QRectF(37, 0, 100, 100);
    // Centred with nothing to centre: dx falls back to the margin.
    QTest::newRow("centred, width decides")
        << Line(0, 0, 90, 0) << QRect(QPoint(0, 0), QPoint(199, 99)) << true
        << QRectF(10, 100, 180, 0);
    // Away from the origin: stroke x 0 lands at x1 + dx, the bottom on
    // the target's bottom edge.
    QTest::newRow("offset drawing and target")
        << Line(20, 30, 110, 30) << QRect(QPoint(5, 7), QPoint(204, 106)) << false
        << QRectF(55, 107, 180, 0);
    // Report-like call, W 600 and H 90: s = 2, the bottom on y1 + H = 570,
    // and the drawing runs past x2 since its left edge is not moved.
    QTest::newRow("remarks box") << Line(10, 50, 300, 80)
                                 << QRect(QPoint(100, 480), QPoint(699, 569)) << false
                                 << QRectF(130, 510, 580, 60);
}

void TestPaintingContainer::drawScaled()
{
    QFETCH(QPainterPath, path);
    QFETCH(QRect, target);
    QFETCH(bool, centre);
    QFETCH(QRectF, drawn);
    CPaintingContainer c;
    c.AddStroke(path, Qt::red, 1.0f);
    RecordingPaintDevice dev(QSize(800, 800));
    QPainter p(&dev);
    const QTransform before = p.transform();
    c.DrawScaled(&p, target.left(), target.top(), target.right(), target.bottom(), centre);
    QCOMPARE(p.transform(), before);
    p.end();
    const auto paths = dev.OfKind(PaintRecord::Path);
    QCOMPARE(paths.size(), 1);
    const QRectF got = paths[0].rect;
    QVERIFY2(qAbs(got.left() - drawn.left()) < 1e-3 && qAbs(got.top() - drawn.top()) < 1e-3
                 && qAbs(got.width() - drawn.width()) < 1e-3
                 && qAbs(got.height() - drawn.height()) < 1e-3,
             qPrintable(QStringLiteral("drawn at %1,%2 %3x%4")
                            .arg(got.left())
                            .arg(got.top())
                            .arg(got.width())
                            .arg(got.height())));
}

void TestPaintingContainer::drawScaledPenWidthScales()
{
    // The worked example on pixels: the line lies on y = 100 with a pen of
    // width 2, so it covers rows 99 and 100; square caps reach 1 beyond.
    CPaintingContainer c;
    c.AddStroke(Line(0, 0, 90, 0), QColor(0, 0, 255), 1.0f);
    QImage image(220, 110, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        c.DrawScaled(&p, 0, 0, 199, 99, false);
    }
    const QRgb blue = qRgb(0, 0, 255);
    const QRgb white = qRgb(255, 255, 255);
    // The line runs from x 10 to 190, and the caps stretch it to 9 and 191. The right end is
    // excluded, so column 190 is the last blue one.
    for (int x = 9; x <= 190; ++x) {
        QCOMPARE(image.pixel(x, 98), white);
        QCOMPARE(image.pixel(x, 99), blue);
        QCOMPARE(image.pixel(x, 100), blue);
        QCOMPARE(image.pixel(x, 101), white);
    }
    QCOMPARE(image.pixel(8, 99), white);
    QCOMPARE(image.pixel(191, 100), white);
}

void TestPaintingContainer::drawScaledEmptyDrawsNothing()
{
    CPaintingContainer c;
    RecordingPaintDevice dev(QSize(200, 200));
    QPainter p(&dev);
    c.DrawScaled(&p, 0, 0, 199, 99, false);
    c.DrawScaled(&p, 0, 0, 199, 99, true);
    // No room at all: nothing, also with strokes.
    c.AddStroke(Line(0, 0, 10, 0), Qt::red, 1.0f);
    // 49 - 50 + 1 = 0 leaves no width, and in the next call y2 lies above y1, so the height is
    // negative.
    c.DrawScaled(&p, 50, 50, 49, 60, false);
    c.DrawScaled(&p, 0, 50, 100, 10, false);
    p.end();
    QVERIFY(dev.records.isEmpty());
}

void TestPaintingContainer::waitCursor()
{
    QVERIFY(!QGuiApplication::overrideCursor());
    SetWaitCursor();
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QGuiApplication::restoreOverrideCursor();
    QVERIFY(!QGuiApplication::overrideCursor());
}

#include "tst_paintingcontainer.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestPaintingContainer)
