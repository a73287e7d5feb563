// Result map painting: the map image on screen and in print, the blinking
// highlight layer, the cursor mark, the pins, the overview box, and painting
// while another thread adds segments.
#include "tests/support/fakecounter.h"
#include "tests/support/widgets/recordingpaintdevice.h"
#include "tests/support/widgets/resourceimage.h"
#include "view/resultmap.h"

#include <QBuffer>
#include <QPainter>
#include <QResource>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <thread>

// Q_CLEANUP_RESOURCE declares the resource's function where it is used,
// which must be outside a namespace.
static void CleanupProgramIcons()
{
    Q_CLEANUP_RESOURCE(zerak_icons);
}

namespace ZERAK_TEST_UNIT {

namespace {

using resourceimage::ResourceImage;

// The two halves differ so that a flipped pin can be told from an upright one by colour. The green
// and red pictures have a single colour and just identify the type.
const QColor kPinTop(0, 0, 255);    // ":/img/mappin", upper half
const QColor kPinBottom(0, 0, 120); // ":/img/mappin", lower half
const QColor kPinGreen(0, 200, 0);
const QColor kPinRed(220, 0, 0);

// --- Pin pictures -----------------------------------------------------------
// The pins are resources of the application. The test registers pictures
// of its own under the same names, built into a resource image in memory,
// so that it knows their colours and sizes.

QByteArray Png(const QColor &top, const QColor &bottom)
{
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(top);
    // The temporary painter ends with this statement, so the drawing on the image is finished
    // before it is saved. Rows 0..23 keep the top colour and rows 24..47 take the bottom one.
    QPainter(&image).fillRect(0, 24, 48, 24, bottom);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool RegisterPinPictures()
{
    // Qt does not copy registered resource data but reads it from this address, so the bytes are
    // static and outlive the function. A local array would leave the resource pointing at freed
    // memory.
    static const QByteArray data = ResourceImage(
        QStringLiteral("img"), {{QStringLiteral("mappin"), Png(kPinTop, kPinBottom)},
                                {QStringLiteral("mappingreen"), Png(kPinGreen, kPinGreen)},
                                {QStringLiteral("mappinred"), Png(kPinRed, kPinRed)}});
    return QResource::registerResource(reinterpret_cast<const uchar *>(data.constData()));
}

// --- Maps -------------------------------------------------------------------

// 400 x 400 map image; 4 segments in columns 0..3 (red, green, blue, key 5
// yellow), each in rows 100..199.
void Map400(CResultMap &map, int columns = 400)
{
    QVERIFY(map.SetArea(100, 1000, columns, 1400, 1));
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    // The last segment has key 5 instead of 3, so a key is not the same as its column number.
    for (int i = 0; i < 4; ++i)
        map.AddPoint(i == 3 ? 5 : i, colors[i], 100 + 30 * i, 1100, 0, 1200, nullptr);
    map.RebuildImage(true);
    QVERIFY(map.HasImage());
}

// Paints once to make the map store its view rectangle and scale factors, which later calls such
// as AddPin work with. The corners are inclusive, hence the image is one pixel larger than x2 and
// y2. Its pixels are never read, so it is not filled first.
void ScreenPaint(CResultMap &map, int x2, int y2)
{
    QImage target(x2 + 1, y2 + 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    map.Paint(painter, 0, 0, x2, y2, false);
}

QImage PaintToImage(CResultMap &map, int width, int height)
{
    QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents; the white fill gives known values to pixels that the
    // paint leaves alone.
    target.fill(Qt::white);
    QPainter painter(&target);
    map.Paint(painter, 0, 0, width - 1, height - 1, false);
    return target;
}

QColor At(const QImage &image, int x, int y)
{
    // QColor made from a QRgb drops the alpha and counts as opaque, so comparisons with the
    // constants are about red, green and blue.
    return QColor(image.pixel(x, y));
}

} // namespace

// Qt Test runs initTestCase first, then each test slot, once per row where a matching _data slot
// exists. Each test builds its own CResultMap; what they share is the set of pin pictures
// registered at the start.
class TestResultMapPaint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void screenPaintDrawsTheImage_data();
    void screenPaintDrawsTheImage();
    void imagePixelsOnScreen();
    void printingDrawsTheWholeMapAtZoom1();
    void paintWithoutImage();
    void blink_data();
    void blink();
    void highlightLayerCoversItsSegment();
    void cursorMark_data();
    void cursorMark();
    void pinRectangles_data();
    void pinRectangles();
    void pinPictures_data();
    void pinPictures();
    void overview_data();
    void overview();
    void paintWhileAnotherThreadAddsPoints();
};

void TestResultMapPaint::initTestCase()
{
    // The pin pictures are this test's own; the program's icons, which other
    // tests of the folder load, would come first under the same names.
    CleanupProgramIcons();
    QVERIFY(RegisterPinPictures());
    // Size and colour together show that the names now lead to the pictures registered here.
    QCOMPARE(QImage(QStringLiteral(":/img/mappin")).size(), QSize(48, 48));
    QCOMPARE(At(QImage(QStringLiteral(":/img/mappinred")), 5, 5), kPinRed);
}

void TestResultMapPaint::screenPaintDrawsTheImage_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRectF>("target");
    QTest::addColumn<double>("scaleX");
    QTest::addColumn<double>("scaleY");

    // QRect built from two points includes both, so this view is 600 x 400 although its right and
    // bottom are 599 and 399.
    const QRect view(QPoint(0, 0), QPoint(599, 399));
    QTest::newRow("zoom 1 fills the view")
        << 1.0 << QPoint() << view << QRectF(0, 0, 600, 400) << 400.0 / 600 << 1.0;
    // The zoom multiplies the distance between the corners, and one pixel is added after that: 599
    // * 2 + 1 = 1199 and 399 * 2 + 1 = 799. The scale is image pixels per view pixel, 400 / 1199
    // across. Scrolling moves the target left and up by the same amount.
    QTest::newRow("zoom 2 scrolled") << 2.0 << QPoint(50, 30) << view << QRectF(-50, -30, 1199, 799)
                                     << 400.0 / 1199 << 400.0 / 799;
    // The rectangle's left and top shorten the size but do not move it.
    QTest::newRow("offset rectangle") << 1.0 << QPoint() << QRect(QPoint(10, 20), QPoint(409, 419))
                                      << QRectF(0, 0, 400, 400) << 1.0 << 1.0;
}

void TestResultMapPaint::screenPaintDrawsTheImage()
{
    QFETCH(double, zoom);
    QFETCH(QPoint, scroll);
    QFETCH(QRect, rect);
    QFETCH(QRectF, target);
    QFETCH(double, scaleX);
    QFETCH(double, scaleY);

    CResultMap map;
    Map400(map);
    // The first paint gives the map a view rectangle before zoom and scroll are set. The paint
    // under test follows with the row's own rectangle.
    ScreenPaint(map, 599, 399);
    map.SetZoom(zoom);
    map.SetScroll(scroll.x(), scroll.y());

    RecordingPaintDevice device(QSize(800, 600));
    QPainter painter(&device);
    map.Paint(painter, rect.left(), rect.top(), rect.right(), rect.bottom(), false);
    const auto images = device.OfKind(PaintRecord::Image);
    QVERIFY(!images.isEmpty());
    QCOMPARE(images[0].rect, target);
    // The source is the whole map image even when zoomed and scrolled; the painter scales it and
    // the view cuts off the rest.
    QCOMPARE(images[0].sourceSize, QSizeF(400, 400));
    QCOMPARE(map.ViewRect(), rect);
    QCOMPARE(map.ScaleX(), scaleX);
    QCOMPARE(map.ScaleY(), scaleY);
}

void TestResultMapPaint::imagePixelsOnScreen()
{
    FakeCounter counter(1000000, 10000000); // first paint: the layer blinks off
    CResultMap map;
    Map400(map, 4); // 4 columns: each column 100 view pixels wide
    // Highlighting key 5 would cover the yellow segment if the layer showed. In the off phase the
    // yellow at x 350 must come through unchanged.
    map.SetKeyHighlighted(5, true, true);
    const QImage shown = PaintToImage(map, 400, 400);
    QCOMPARE(At(shown, 50, 150), QColor(Qt::red));
    QCOMPARE(At(shown, 150, 150), QColor(Qt::green));
    QCOMPARE(At(shown, 250, 150), QColor(Qt::blue));
    QCOMPARE(At(shown, 350, 150), QColor(Qt::yellow));
    // Image rows and view rows match one to one here, so 99 and 200 are the pixels directly above
    // and below the segments.
    QCOMPARE(At(shown, 50, 99), QColor(Qt::white));
    QCOMPARE(At(shown, 50, 200), QColor(Qt::white));

    // Zoom 2 scrolled by (100, 100): column 0 fills view x 0..99 and
    // row 100 of the image lies at view y 100.
    map.SetZoom(2.0);
    map.SetScroll(100, 100);
    const QImage zoomed = PaintToImage(map, 400, 400);
    QCOMPARE(At(zoomed, 50, 150), QColor(Qt::red));
    QCOMPARE(At(zoomed, 150, 150), QColor(Qt::green));
    QCOMPARE(At(zoomed, 50, 95), QColor(Qt::white));
    // The segments end at image row 200, which lies at 200 * 799 / 400 - 100 = 299.5 in the view.
    // The samples at 95 and 305 keep a few pixels away from the edges, where rounding and scaling
    // decide the colour.
    QCOMPARE(At(zoomed, 150, 305), QColor(Qt::white));
}

void TestResultMapPaint::printingDrawsTheWholeMapAtZoom1()
{
    FakeCounter counter(1000000, 0); // the layer would show on screen
    CResultMap map;
    Map400(map);
    map.SetKeyHighlighted(1, true, true);
    ScreenPaint(map, 399, 399);
    map.AddPin(100, 200, 1);
    map.SetZoom(3.0);
    map.SetScroll(100, 100);
    // The cursor is set after the scroll because SetScroll clears it; the other way round there
    // would be no cursor for the print to leave out.
    map.SetCursorPosition(50, 50);

    RecordingPaintDevice device(QSize(900, 700));
    QPainter painter(&device);
    map.Paint(painter, 0, 0, 799, 599, true);
    QCOMPARE(device.records.size(), 1); // no layer, cursor or pins
    QCOMPARE(device.records[0].kind, PaintRecord::Image);
    QCOMPARE(device.records[0].rect, QRectF(0, 0, 800, 600));
    // Printing does not merely ignore zoom and scroll, it resets them in the map, and they stay
    // reset for the next screen paint.
    QCOMPARE(map.Zoom(), 1.0);
    int sx, sy;
    map.GetScroll(&sx, &sy);
    QCOMPARE(QPoint(sx, sy), QPoint(0, 0));
    // The scale factors come from the stored screen rectangle.
    QCOMPARE(map.ViewRect(), QRect(QPoint(0, 0), QPoint(399, 399)));
    // Based on the printed width the factor would be 400 / 800 = 0.5; the 400 pixel screen view
    // gives 1.
    QCOMPARE(map.ScaleX(), 1.0);
    // Screen painting leaves antialiasing switched on in the painter, as pinRectangles checks;
    // printing must not.
    QVERIFY(!painter.testRenderHint(QPainter::Antialiasing));

    device.Clear();
    map.PaintOverview(painter, 0, 0, 799, 599); // zoom 1 now: nothing
    QVERIFY(device.records.isEmpty());

    // A report box away from the origin gets the map in the box.
    map.Paint(painter, 100, 50, 799, 599, true);
    QCOMPARE(device.records.size(), 1);
    // Corners are inclusive: 799 - 100 + 1 = 700 and 599 - 50 + 1 = 550. Unlike on screen, the
    // box's left and top do move the picture.
    QCOMPARE(device.records[0].rect, QRectF(100, 50, 700, 550));
}

void TestResultMapPaint::paintWithoutImage()
{
    // No area is set, so there is no image. Pin, cursor and zoom are set all the same to show that
    // none of them is drawn without one.
    CResultMap map;
    map.AddPin(10, 10, 0);
    map.SetCursorPosition(20, 20);
    map.SetZoom(2.0);
    RecordingPaintDevice device(QSize(400, 400));
    QPainter painter(&device);
    map.Paint(painter, 0, 0, 299, 199, false);
    map.PaintOverview(painter, 0, 0, 299, 199);
    QVERIFY(device.records.isEmpty());
    // The view rectangle is stored even when nothing is drawn, while the scale stays at 1.
    QCOMPARE(map.ViewRect(), QRect(QPoint(0, 0), QPoint(299, 199)));
    QCOMPARE(map.ScaleX(), 1.0);
    map.Paint(painter, 0, 0, 299, 199, true);
    // The print path resets the zoom without an image as well.
    QCOMPARE(map.Zoom(), 1.0);
}

// The layer changes state during a paint, once more than 500 ms have passed since the last change.
// Both long rows fit a layer that starts on, with its last change at counter 0. From 0: still on
// at 500, off at 501. From 10 s: the first paint is already late and turns it off, 600 turns it
// on, 1100 is exactly 500 later and keeps it, 1101 turns it off.
void TestResultMapPaint::blink_data()
{
    QTest::addColumn<qint64>("start");       // counter at construction, in microseconds
    QTest::addColumn<QVector<int>>("times"); // ms after construction
    QTest::addColumn<QVector<int>>("shown");

    QTest::newRow("counter far from its origin")
        << qint64(10000000) << QVector<int>{0, 300, 600, 1100, 1101, 1200}
        << QVector<int>{0, 0, 1, 1, 0, 0};
    QTest::newRow("counter at its origin")
        << qint64(0) << QVector<int>{0, 300, 500, 501, 900} << QVector<int>{1, 1, 1, 0, 0};
    QTest::newRow("within the first millisecond")
        << qint64(0) << QVector<int>{0, 0, 1} << QVector<int>{1, 1, 1};
}

void TestResultMapPaint::blink()
{
    QFETCH(qint64, start);
    QFETCH(QVector<int>, times);
    QFETCH(QVector<int>, shown);

    // Declared before the map, the fake counter is in place when the map is constructed and
    // outlives it.
    FakeCounter counter(1000000, start);
    CResultMap map;
    Map400(map);
    map.SetKeyHighlighted(5, true, true);
    QVector<int> got;
    for (int t : times) {
        // At 1000000 ticks per second a millisecond is 1000 ticks. The time has to be set before
        // the paint, which decides the blink state.
        counter.Set(start + qint64(t) * 1000);
        RecordingPaintDevice device(QSize(400, 400));
        QPainter painter(&device);
        map.Paint(painter, 0, 0, 399, 399, false);
        // The map has no pins, so the first image is the map and a second one can only be the
        // highlight layer.
        const int images = device.OfKind(PaintRecord::Image).size();
        QVERIFY(images == 1 || images == 2);
        got.append(images - 1);
        QCOMPARE(map.BlinkOn(), images == 2);
    }
    QCOMPARE(got, shown);
}

void TestResultMapPaint::highlightLayerCoversItsSegment()
{
    FakeCounter counter(1000000, 0); // first paint: the layer shows
    CResultMap map;
    Map400(map, 4);
    map.SetKeyHighlighted(1, true, true);
    const QImage on = PaintToImage(map, 400, 400);
    // Column 1 spans view x 100..199 and is covered by the layer's grey; column 0 next to it has
    // another key and keeps its red.
    QCOMPARE(At(on, 150, 150), QColor(0xE6, 0xE6, 0xE6));
    QCOMPARE(At(on, 50, 150), QColor(Qt::red));
    // 501 ms after the start is just past the 500 ms limit, so the next paint turns the layer off
    // and the green below appears again.
    counter.Set(501000);
    const QImage off = PaintToImage(map, 400, 400);
    QCOMPARE(At(off, 150, 150), QColor(Qt::green));
}

void TestResultMapPaint::cursorMark_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<bool>("scrollAfter");
    QTest::addColumn<bool>("drawn");

    QTest::newRow("cursor set") << QPoint(120, 80) << false << true;
    QTest::newRow("at the origin") << QPoint(0, 0) << false << true;
    // A coordinate of -1 means unset, and one of them is enough to suppress the mark, while 0 is a
    // valid position.
    QTest::newRow("x unset") << QPoint(-1, 80) << false << false;
    QTest::newRow("y unset") << QPoint(120, -1) << false << false;
    QTest::newRow("cleared by scrolling") << QPoint(120, 80) << true << false;
}

void TestResultMapPaint::cursorMark()
{
    QFETCH(QPoint, cursor);
    QFETCH(bool, scrollAfter);
    QFETCH(bool, drawn);

    CResultMap map;
    Map400(map);
    map.SetCursorPosition(cursor.x(), cursor.y());
    if (scrollAfter)
        map.SetScroll(0, 0);
    RecordingPaintDevice device(QSize(400, 400));
    QPainter painter(&device);
    // An unusual pen shows that the mark is drawn with the caller's pen and not with one of its
    // own.
    const QPen pen(Qt::darkCyan, 2);
    painter.setPen(pen);
    map.Paint(painter, 0, 0, 399, 399, false);
    const auto rects = device.OfKind(PaintRecord::Rect);
    const auto lines = device.OfKind(PaintRecord::Line);
    if (!drawn) {
        QVERIFY(rects.isEmpty());
        QVERIFY(lines.isEmpty());
        return;
    }
    const int cx = cursor.x(), cy = cursor.y();
    // The mark is a 16 pixel box with two 24 pixel lines crossing at the cursor. For (120, 80) the
    // box starts at (112, 72) and the horizontal line runs from x 108 to 132. At the origin the
    // coordinates go negative and are passed on as they are.
    QCOMPARE(rects.size(), 1);
    QCOMPARE(rects[0].rect, QRectF(cx - 8, cy - 8, 16, 16));
    QCOMPARE(rects[0].pen, pen);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].origin, QPointF(cx - 12, cy));
    QCOMPARE(lines[0].end, QPointF(cx + 12, cy));
    QCOMPARE(lines[1].origin, QPointF(cx, cy - 12));
    QCOMPARE(lines[1].end, QPointF(cx, cy + 12));
    QCOMPARE(lines[1].pen, pen);
}

// A pin is 36 x 36 and centred on its tip, so its left edge is the tip's x minus 18. It stands
// above the tip, top at y minus 36, unless that would be negative; then it hangs with its top at
// the tip. View positions are truncated, not rounded: (199.83, 399.5) becomes (199, 399), giving
// the corner (181, 363).
void TestResultMapPaint::pinRectangles_data()
{
    QTest::addColumn<int>("width"); // of the view, 400 high
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("pin"); // view position at zoom 1
    QTest::addColumn<QRectF>("rect");

    // Scale factors 1: the tip lies where the pin was added.
    QTest::newRow("upright, tip at the bottom")
        << 400 << 1.0 << QPoint(100, 200) << QRectF(82, 164, 36, 36);
    QTest::newRow("near the top: hangs below")
        << 400 << 1.0 << QPoint(100, 20) << QRectF(82, 20, 36, 36);
    QTest::newRow("exactly its height: upright")
        << 400 << 1.0 << QPoint(100, 36) << QRectF(82, 0, 36, 36);
    QTest::newRow("one pixel less: hangs")
        << 400 << 1.0 << QPoint(100, 35) << QRectF(82, 35, 36, 36);
    // Scale x 400/600: the way back to the view lands just left of 100.
    QTest::newRow("scale 2/3") << 600 << 1.0 << QPoint(100, 200) << QRectF(81, 164, 36, 36);
    // Image position (66.67, 200) at zoom 2: view (199.83, 399.5).
    QTest::newRow("follows the zoom") << 600 << 2.0 << QPoint(100, 200) << QRectF(181, 363, 36, 36);
}

void TestResultMapPaint::pinRectangles()
{
    QFETCH(int, width);
    QFETCH(double, zoom);
    QFETCH(QPoint, pin);
    QFETCH(QRectF, rect);

    CResultMap map;
    Map400(map);
    ScreenPaint(map, width - 1, 399);
    // The pin is added after the screen paint and before the zoom, because its view position is
    // converted with the scale in force at that moment.
    map.AddPin(pin.x(), pin.y(), 0);
    map.SetZoom(zoom);
    RecordingPaintDevice device(QSize(width, 400));
    QPainter painter(&device);
    map.Paint(painter, 0, 0, width - 1, 399, false);
    const auto images = device.OfKind(PaintRecord::Image);
    // The map image comes first and pins are drawn later, so the last image is the pin.
    QVERIFY(images.size() >= 2);
    QCOMPARE(images.last().rect, rect);
    QCOMPARE(images.last().sourceSize, QSizeF(48, 48));
    QVERIFY(painter.testRenderHint(QPainter::Antialiasing));
}

void TestResultMapPaint::pinPictures_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QColor>("top");
    QTest::addColumn<QColor>("bottom");

    QTest::newRow("blue") << 0 << kPinTop << kPinBottom;
    QTest::newRow("green") << 1 << kPinGreen << kPinGreen;
    QTest::newRow("red") << 2 << kPinRed << kPinRed;
    // Types outside 0..2, negative ones included, fall back to the blue picture.
    QTest::newRow("type 5 is blue") << 5 << kPinTop << kPinBottom;
    QTest::newRow("type -3 is blue") << -3 << kPinTop << kPinBottom;
}

void TestResultMapPaint::pinPictures()
{
    QFETCH(int, type);
    QFETCH(QColor, top);
    QFETCH(QColor, bottom);

    CResultMap map;
    Map400(map);
    ScreenPaint(map, 399, 399);
    map.AddPin(100, 300, type); // upright in (82, 264, 36, 36)
    map.AddPin(300, 10, type);  // hanging, flipped, in (282, 10, 36, 36)
    const QImage shown = PaintToImage(map, 400, 400);
    // The upright pin covers y 264..299 and changes colour at 282; the hanging one covers 10..45
    // and changes at 28. The samples stay clear of these seams, and the hanging pin shows its
    // colours in reverse order.
    QCOMPARE(At(shown, 100, 270), top);
    QCOMPARE(At(shown, 100, 294), bottom);
    QCOMPARE(At(shown, 300, 16), bottom);
    QCOMPARE(At(shown, 300, 40), top);
    // Three pixels left of the pin's box, so the picture has not spilled over its rectangle.
    QCOMPARE(At(shown, 79, 280), QColor(Qt::white));
}

void TestResultMapPaint::overview_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QRect>("rect"); // screen paint and overview
    QTest::addColumn<int>("overviewWidth");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QRectF>("map"); // empty: nothing drawn
    QTest::addColumn<QRectF>("visible");

    const QRect view(QPoint(0, 0), QPoint(599, 399));
    // The box ends at the view's right edge: 599 - 150 = 449. Its height follows the view's shape,
    // 150 * 400 / 600 = 100, and the drawn picture is one pixel larger each way. The visible part
    // is 1 / zoom of 150 x 100, here 75 x 50.
    QTest::newRow("zoom 2 top right")
        << 2.0 << view << 150 << QPoint() << QRectF(449, 0, 151, 101) << QRectF(449, 0, 75, 50);
    // The visible part moves by the scroll as a share of the zoomed width: 100 of 1199 pixels,
    // times 150. The box itself drops to the bottom, 399 - 100 = 299.
    QTest::newRow("zoom 2 scrolled right: bottom right")
        << 2.0 << view << 150 << QPoint(100, 0) << QRectF(449, 299, 151, 101)
        << QRectF(449 + 100 * 150.0 / 1199, 299, 75, 50);
    QTest::newRow("zoom 3 scrolled right and down: stays on top")
        << 3.0 << view << 150 << QPoint(800, 700) << QRectF(449, 0, 151, 101)
        << QRectF(449 + 800 * 150.0 / 1798, 700 * 100.0 / 1198, 50, 100.0 / 3);
    QTest::newRow("narrow view: 115 wide")
        << 2.0 << QRect(QPoint(0, 0), QPoint(299, 149)) << 150 << QPoint()
        << QRectF(184, 0, 116, 58) << QRectF(184, 0, 57.5, 28.5);
    // In the two views 300 wide, the requested 150 is cut to 115 for the longer side. Here the
    // height is 115 and the width 115 * 300 / 400 = 86.25, truncated to 86, so the box starts at
    // 299 - 86 = 213.
    QTest::newRow("tall view: longer side 115")
        << 2.0 << QRect(QPoint(0, 0), QPoint(299, 399)) << 150 << QPoint()
        << QRectF(213, 0, 87, 116) << QRectF(213, 0, 43, 57.5);
    QTest::newRow("offset rectangle")
        << 2.0 << QRect(QPoint(10, 20), QPoint(609, 419)) << 150 << QPoint()
        << QRectF(459, 0, 141, 81) << QRectF(459, 0, 66.25, 32.5);
    QTest::newRow("zoom 1: nothing") << 1.0 << view << 150 << QPoint() << QRectF() << QRectF();
    QTest::newRow("overview width 0: nothing")
        << 2.0 << view << 0 << QPoint() << QRectF() << QRectF();
    QTest::newRow("negative overview width: nothing")
        << 2.0 << view << -20 << QPoint() << QRectF() << QRectF();
}

void TestResultMapPaint::overview()
{
    QFETCH(double, zoom);
    QFETCH(QRect, rect);
    QFETCH(int, overviewWidth);
    QFETCH(QPoint, scroll);
    QFETCH(QRectF, map);
    QFETCH(QRectF, visible);

    CResultMap m;
    Map400(m);
    m.SetOverviewWidth(overviewWidth);
    {
        QImage target(rect.right() + 1, rect.bottom() + 1, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&target);
        m.Paint(painter, rect.left(), rect.top(), rect.right(), rect.bottom(), false);
    }
    m.SetZoom(zoom);
    m.SetScroll(scroll.x(), scroll.y());
    int sx, sy;
    m.GetScroll(&sx, &sy);
    // Confirms that the map took the scroll as given; a limited value would shift the expected
    // visible part.
    QCOMPARE(QPoint(sx, sy), scroll);

    RecordingPaintDevice device(QSize(700, 500));
    QPainter painter(&device);
    m.PaintOverview(painter, rect.left(), rect.top(), rect.right(), rect.bottom());
    if (map.isNull()) {
        QVERIFY(device.records.isEmpty());
        return;
    }
    // The order matters: picture, then its grey frame, then the red rectangle of the visible part
    // on top.
    QCOMPARE(device.records.size(), 3);
    const PaintRecord &image = device.records[0];
    QCOMPARE(image.kind, PaintRecord::Image);
    QCOMPARE(image.rect, map);
    QCOMPARE(image.sourceSize, QSizeF(400, 400));

    const PaintRecord &box = device.records[1];
    QCOMPARE(box.kind, PaintRecord::Rect);
    QCOMPARE(box.rect, map); // the frame runs along the picture's edges
    QCOMPARE(box.pen.color(), QColor(128, 128, 128));
    QCOMPARE(box.pen.widthF(), 2.2);
    QCOMPARE(box.brush.style(), Qt::NoBrush);

    const PaintRecord &part = device.records[2];
    QCOMPARE(part.kind, PaintRecord::Rect);
    // The expected values come from divisions, and some are 0, where a relative comparison is of
    // no use; hence a fixed tolerance. The message prints the actual rectangle.
    QVERIFY2(qAbs(part.rect.x() - visible.x()) < 1e-9 && qAbs(part.rect.y() - visible.y()) < 1e-9
                 && qAbs(part.rect.width() - visible.width()) < 1e-9
                 && qAbs(part.rect.height() - visible.height()) < 1e-9,
             qPrintable(QStringLiteral("%1 %2 %3 %4")
                            .arg(part.rect.x())
                            .arg(part.rect.y())
                            .arg(part.rect.width())
                            .arg(part.rect.height())));
    QCOMPARE(part.pen.color(), QColor(255, 0, 0));
    QCOMPARE(part.pen.widthF(), 1.0);
    QCOMPARE(painter.pen().color(), QColor(255, 0, 0)); // kept afterwards
}

// A measurement thread adds segments and rebuilds (and every round clears
// and resizes the map, so the images are made anew) while the GUI thread
// paints. The lock keeps each paint away from half-made images; the
// sanitizer build catches any access to a released one.
void TestResultMapPaint::paintWhileAnotherThreadAddsPoints()
{
    CResultMap map;
    std::atomic<int> paints{0};
    std::atomic<bool> done{false};
    constexpr int kRounds = 60;
    constexpr int kPoints = 400;

    // Spreads 400 segments over 20 columns with 20 starts each, 20 apart. Their length is 15 +
    // round, so from round 6 on neighbours in a column overlap. With rebuildOften the image is
    // also rebuilt after every 25th point, 16 times on the way, besides the final rebuild.
    auto fill = [](CResultMap &m, int round, bool rebuildOften) {
        const QColor colors[] = {Qt::red, Qt::green, Qt::blue};
        for (int i = 0; i < kPoints; ++i) {
            const int y = 1020 + (i % 20) * 20;
            m.AddPoint(i % 3, colors[i % 3], 100 + (i / 20) * 30, y, 0, y + 15 + round, nullptr);
            if (rebuildOften && i % 25 == 0)
                m.RebuildImage(true);
        }
        m.RebuildImage(true);
    };

    // The thread uses the locals by reference, so it must be joined before the function returns.
    // For that reason no QVERIFY or QCOMPARE, which return on failure, stands between here and the
    // join.
    std::thread worker([&] {
        for (int round = 0; round < kRounds; ++round) {
            map.Clear();
            map.SetArea(100, 1000, 10 + round, 1450 + 10 * round, 1);
            fill(map, round, true);
            // Let the painter in between rounds; bounded, never waits on time.
            const int seen = paints.load();
            for (int spin = 0; spin < 1000000 && paints.load() == seen; ++spin)
                std::this_thread::yield();
        }
        done = true;
    });
    QImage target(300, 200, QImage::Format_ARGB32_Premultiplied);
    for (int loop = 0; !done && loop < 10000000; ++loop) {
        QPainter painter(&target);
        map.Paint(painter, 0, 0, 299, 199, false);
        map.PaintOverview(painter, 0, 0, 299, 199);
        // Counted after both paint calls, so the worker, waiting for a change, sees a completed
        // map and overview.
        ++paints;
    }
    worker.join();
    // Each round waits until the count has risen, which gives at least one paint per round unless
    // a wait runs out of its 1000000 tries.
    QVERIFY(paints.load() >= kRounds);

    // The same last round, 69 columns up to 2040, is built in one thread with a single rebuild.
    // Equal images show that neither the many partial rebuilds nor the concurrent painting changed
    // the result, and the point count shows that Clear removed the earlier rounds.
    CResultMap alone;
    alone.SetArea(100, 1000, 10 + kRounds - 1, 1450 + 10 * (kRounds - 1), 1);
    fill(alone, kRounds - 1, false);
    QCOMPARE(map.Points().size(), size_t(kPoints));
    QCOMPARE(*map.MapImage(), *alone.MapImage());
}

#include "tst_resultmappaint.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestResultMapPaint)
