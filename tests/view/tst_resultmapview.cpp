// Result map in the view: zoom, scroll, saved view, cursor position and the
// hit tests from view positions to segments and device positions.
#include "view/resultmap.h"

#include <QPainter>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// A 400 x 400 map image shown in the view rectangle (0, 0, 399, 399) at
// zoom 1: scale factors 1, so view x is the column and view y + 1000 the
// device y.
void Map400(CResultMap &map)
{
    QVERIFY(map.SetArea(100, 1000, 400, 1400, 1));
    map.RebuildImage(true);
    QVERIFY(map.HasImage());
    // The map takes its view rectangle from this paint; zooming and clamping in the tests depend
    // on it, so a test that needs them must paint first.
    QImage target(400, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    map.Paint(painter, 0, 0, 399, 399, false);
}

// Joins the two output values into one QPoint, so that a single QCOMPARE checks and prints both.
QPoint Scroll(const CResultMap &map)
{
    int x, y;
    map.GetScroll(&x, &y);
    return QPoint(x, y);
}

// A result of (-1, -1) means that no cursor is set.
QPoint Cursor(const CResultMap &map)
{
    int x, y;
    map.GetCursorPosition(&x, &y);
    return QPoint(x, y);
}

// Scroll_ carries the underscore because Scroll is already the name of the helper function above.
enum Step { Zoom, ZoomAt, Scroll_, CenterOn, CenterIfZoomed };

// One call on the map. Zoom leaves x and y unused, and the scroll and centre steps leave zoom
// unused; the rows fill these with 0.
struct Op
{
    Step step;
    double zoom;
    int x, y;
};

} // namespace

} // namespace ZERAK_TEST_UNIT
// Has to stand outside the namespace, and lets a whole list of steps be one column of a data row.
Q_DECLARE_METATYPE(QVector<ZERAK_TEST_UNIT::Op>)
namespace ZERAK_TEST_UNIT {

// There are no shared members: each test builds its own map, so the tests can run in any order.
class TestResultMapView : public QObject
{
    Q_OBJECT

private slots:
    void zoomAndScroll_data();
    void zoomAndScroll();
    void scrollIsClampedOnlyWithAnImage();
    void scrollClearsTheCursor();
    void savedView();
    void emptyViewRectangleKeepsTheScale();
    void findPoint_data();
    void findPoint();
    void devicePosition_data();
    void devicePosition();
};

// The view is 400 wide, so the scaled image measures zoom * 399 + 1, that is 799 at zoom 2 and
// 1198 at zoom 3. The largest offset is that size less 400: 0 at zoom 1, 399 at zoom 2 and 798 at
// zoom 3.
void TestResultMapView::zoomAndScroll_data()
{
    QTest::addColumn<QVector<Op>>("ops");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<double>("scale");

    const double one = 1.0;
    const double z2 = 400.0 / 799.0;
    const double z3 = 400.0 / 1198.0;
    QTest::newRow("zoom 1 clamps every offset to 0")
        << QVector<Op>{{Scroll_, 0, 50, 70}} << 1.0 << QPoint(0, 0) << one;
    // The clicked point moves from 200 to 200 * 799 / 400 = 399.5 in the scaled image. Without the
    // fraction and less half the view, 200, that leaves 199.
    QTest::newRow("ZoomAt 2 in the middle")
        << QVector<Op>{{ZoomAt, 2.0, 200, 200}} << 2.0 << QPoint(199, 199) << z2;
    // SetZoom multiplies the offsets by new zoom over old zoom: 100 * 3 / 2 = 150 and 50 * 3 / 2 =
    // 75.
    QTest::newRow("SetZoom 3 from 2 scales the offsets")
        << QVector<Op>{{Zoom, 2.0, 0, 0}, {Scroll_, 0, 100, 50}, {Zoom, 3.0, 0, 0}} << 3.0
        << QPoint(150, 75) << z3;
    QTest::newRow("maximum at zoom 3") << QVector<Op>{{Zoom, 3.0, 0, 0}, {Scroll_, 0, 5000, 5000}}
                                       << 3.0 << QPoint(798, 798) << z3;
    QTest::newRow("negative offsets become 0")
        << QVector<Op>{{Zoom, 2.0, 0, 0}, {Scroll_, 0, -30, 20}} << 2.0 << QPoint(0, 20) << z2;
    // The offsets would become 60 and 150, but at zoom 1 the largest offset is 0.
    QTest::newRow("SetZoom 1 ends at scroll 0")
        << QVector<Op>{{Zoom, 2.0, 0, 0}, {Scroll_, 0, 120, 300}, {Zoom, 1.0, 0, 0}} << 1.0
        << QPoint(0, 0) << one;
    QTest::newRow("ZoomAt 1 only zooms")
        << QVector<Op>{{Zoom, 2.0, 0, 0}, {Scroll_, 0, 120, 300}, {ZoomAt, 1.0, 10, 10}} << 1.0
        << QPoint(0, 0) << one;
    // Across, (100 + 300) * 1198 / 799 = 599.7, and 599 - 200 = 399. Down, (50 + 100) * 1198 / 799
    // = 224.9, and 224 - 200 = 24.
    QTest::newRow("ZoomAt 3 keeps the point under the click in the middle")
        << QVector<Op>{{Zoom, 2.0, 0, 0}, {Scroll_, 0, 100, 50}, {ZoomAt, 3.0, 300, 100}} << 3.0
        << QPoint(399, 24) << z3;
    // The scaled size is 0.5 * 399 + 1 = 200.5, cut to 200, so the largest offset is 200 - 400 =
    // -200. This upper limit wins over the lower limit of 0.
    QTest::newRow("scaled image smaller than the view: negative maximum")
        << QVector<Op>{{Zoom, 0.5, 0, 0}} << 0.5 << QPoint(-200, -200) << 2.0;
    QTest::newRow("CenterOnIfZoomed at zoom 1 changes nothing")
        << QVector<Op>{{CenterIfZoomed, 0, 350, 20}} << 1.0 << QPoint(0, 0) << one;
    // The position counts from the current scroll: 100 + 350 - 200 = 250 across, and 100 + 20 -
    // 200 = -80 down, which becomes 0.
    QTest::newRow("CenterOnIfZoomed at zoom 2")
        << QVector<Op>{{Zoom, 2.0, 0, 0}, {Scroll_, 0, 100, 100}, {CenterIfZoomed, 0, 350, 20}}
        << 2.0 << QPoint(250, 0) << z2;
    // 700 - 200 = 500 is cut to the maximum of 399, and -300 - 200 = -500 is raised to 0.
    QTest::newRow("CenterOn clamps")
        << QVector<Op>{{Zoom, 2.0, 0, 0}, {CenterOn, 0, 700, -300}} << 2.0 << QPoint(399, 0) << z2;
}

// Replays the steps of a row on one map and compares only the final state, so each step starts
// from what the one before it left.
void TestResultMapView::zoomAndScroll()
{
    QFETCH(QVector<Op>, ops);
    QFETCH(double, zoom);
    QFETCH(QPoint, scroll);
    QFETCH(double, scale);

    CResultMap map;
    Map400(map);
    QCOMPARE(map.ScaleX(), 1.0);
    for (const Op &op : ops) {
        switch (op.step) {
        case Zoom:
            map.SetZoom(op.zoom);
            break;
        case ZoomAt:
            map.ZoomAt(op.zoom, op.x, op.y);
            break;
        case Scroll_:
            map.SetScroll(op.x, op.y);
            break;
        case CenterOn:
            map.CenterOn(op.x, op.y);
            break;
        case CenterIfZoomed:
            map.CenterOnIfZoomed(op.x, op.y);
            break;
        }
    }
    QCOMPARE(map.Zoom(), zoom);
    QCOMPARE(Scroll(map), scroll);
    QCOMPARE(map.ScaleX(), scale);
    QCOMPARE(map.ScaleY(), scale);
}

// Without an image there is no scaled size to clamp against, so offsets are kept as given,
// negative or huge. Centring and zooming still do their arithmetic on them.
void TestResultMapView::scrollIsClampedOnlyWithAnImage()
{
    CResultMap map;
    map.SetScroll(-5, 100000);
    QCOMPARE(Scroll(map), QPoint(-5, 100000));
    map.CenterOn(10, 10); // view rectangle (0, 0, -1, -1): half width 0
    // With half the view being 0, the position is simply added: -5 + 10 = 5 and 100000 + 10 =
    // 100010.
    QCOMPARE(Scroll(map), QPoint(5, 100010));
    map.SetZoom(2.0); // no image: the scale factors stay
    QCOMPARE(Scroll(map), QPoint(10, 200020));
    QCOMPARE(map.ScaleX(), 1.0);
}

void TestResultMapView::scrollClearsTheCursor()
{
    CResultMap map;
    Map400(map);
    QCOMPARE(Cursor(map), QPoint(-1, -1));
    map.SetCursorPosition(120, 80);
    QCOMPARE(Cursor(map), QPoint(120, 80));
    map.SetZoom(2.0);
    map.ZoomAt(3.0, 10, 10);
    QCOMPARE(Cursor(map), QPoint(120, 80)); // zooming keeps it
    // The scroll is already 0 here, since zooming that close to the corner clamps to 0. The call
    // moves nothing and still clears the cursor.
    map.SetScroll(0, 0);
    QCOMPARE(Cursor(map), QPoint(-1, -1));
}

// The saved view holds zoom, scroll and scale factors together. Restoring brings all of them back
// without another paint.
void TestResultMapView::savedView()
{
    CResultMap map;
    // Restoring before any save is allowed, but it leaves scale factors of 0 until the paint in
    // Map400 sets them again.
    map.RestoreView(); // initial saved view: zoom 1, scroll 0, scale factors 0
    QCOMPARE(map.Zoom(), 1.0);
    QCOMPARE(map.ScaleX(), 0.0);
    QCOMPARE(map.ScaleY(), 0.0);

    Map400(map);
    map.ZoomAt(3.0, 100, 300);
    const QPoint scroll = Scroll(map);
    // Guards the test itself: with a scroll of 0 the later comparison could not tell a restored
    // scroll from a reset one.
    QVERIFY(scroll != QPoint(0, 0));
    map.SaveView();
    map.SetZoom(1.0);
    QCOMPARE(Scroll(map), QPoint(0, 0));
    QCOMPARE(map.ScaleX(), 1.0);
    map.RestoreView();
    QCOMPARE(map.Zoom(), 3.0);
    QCOMPARE(Scroll(map), scroll);
    QCOMPARE(map.ScaleX(), 400.0 / 1198.0);
    QCOMPARE(map.ScaleY(), 400.0 / 1198.0);
}

// Before the first screen paint the view rectangle has no width: scale
// factors from it would be infinite and every later lookup undefined.
void TestResultMapView::emptyViewRectangleKeepsTheScale()
{
    CResultMap map;
    QVERIFY(map.SetArea(100, 1000, 400, 1400, 1));
    map.AddPoint(1, Qt::red, 100, 1100, 0, 1200, nullptr);
    map.RebuildImage(true);
    QCOMPARE(map.ViewRect(), QRect());
    map.SetZoom(1.0);
    QCOMPARE(map.ScaleX(), 1.0);
    QCOMPARE(map.ScaleY(), 1.0);
    QImage target(100, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    map.Paint(painter, 0, 0, 399, 399, true); // printing sets zoom 1 from the stored rectangle
    QCOMPARE(map.ScaleX(), 1.0);
    // The corners are inclusive, so 5 to 4 is a width of 4 - 5 + 1 = 0.
    map.Paint(painter, 5, 5, 4, 4, false); // an empty rectangle on screen
    QCOMPARE(map.ScaleX(), 1.0);
    // View y 150 is device y 1150, inside the segment 1100..1200; the lookup works only because
    // the scale stayed at 1.
    QVERIFY(map.FindPointAt(0, 150) != map.PointsEnd());
}

void TestResultMapView::findPoint_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QPoint>("view");
    QTest::addColumn<int>("found"); // index into the points, -1 = none

    // Points: 0 column 0 y 1100..1200, 1 column 0 y 1150..1300, 2 in the
    // margin (no column), 3 column 1 y 1050..1390, 4 column 2 y 1250 only.
    QTest::newRow("first match in list order") << 1.0 << QPoint() << QPoint(0, 160) << 0;
    QTest::newRow("lower end included") << 1.0 << QPoint() << QPoint(0, 100) << 0;
    QTest::newRow("upper end included") << 1.0 << QPoint() << QPoint(0, 200) << 0;
    QTest::newRow("second segment") << 1.0 << QPoint() << QPoint(0, 250) << 1;
    QTest::newRow("above the segments") << 1.0 << QPoint() << QPoint(0, 301) << -1;
    QTest::newRow("below the segments") << 1.0 << QPoint() << QPoint(0, 99) << -1;
    QTest::newRow("column 1") << 1.0 << QPoint() << QPoint(1, 390) << 3;
    QTest::newRow("column 1 above its end") << 1.0 << QPoint() << QPoint(1, 391) << -1;
    QTest::newRow("one-row segment") << 1.0 << QPoint() << QPoint(2, 250) << 4;
    QTest::newRow("column without points") << 1.0 << QPoint() << QPoint(3, 250) << -1;
    // A column below 0 is raised to 0, so a position left of the image still finds the first
    // column.
    QTest::newRow("left of the view is column 0") << 1.0 << QPoint() << QPoint(-50, 150) << 0;
    // Zoom 2, scale 400/799: column floor((x + 10) * 0.5006),
    // device y trunc((y + 40) * 0.5006 + 1000).
    QTest::newRow("zoomed and scrolled") << 2.0 << QPoint(10, 40) << QPoint(-9, 360) << 0;
    // One view pixel further, 2 * 0.5006 = 1.001 reaches column 1, where segment 3 covers 1200.
    QTest::newRow("zoomed: next column") << 2.0 << QPoint(10, 40) << QPoint(-8, 360) << 3;
    QTest::newRow("zoomed: below 0 after scrolling")
        << 2.0 << QPoint(10, 40) << QPoint(-30, 160) << 0;
}

void TestResultMapView::findPoint()
{
    QFETCH(double, zoom);
    QFETCH(QPoint, scroll);
    QFETCH(QPoint, view);
    QFETCH(int, found);

    CResultMap map;
    QVERIFY(map.SetArea(100, 1000, 400, 1400, 1));
    // Before the image is built a lookup finds nothing and returns the end iterator.
    QVERIFY(map.FindPointAt(0, 0) == map.PointsEnd());
    map.AddPoint(1, Qt::red, 100, 1100, 0, 1200, nullptr);
    // The ends are given in falling order, 1300 then 1150; the segment must match between them all
    // the same.
    map.AddPoint(2, Qt::red, 110, 1300, 0, 1150, nullptr);
    // This segment spans the full height but lies in a margin, so no row may ever find index 2.
    map.AddPoint(3, Qt::red, 130, 1000, 0, 1400, nullptr);
    map.AddPoint(4, Qt::red, 135, 1050, 0, 1390, nullptr);
    map.AddPoint(5, Qt::red, 200, 1250, 0, 1250, nullptr);
    map.RebuildImage(true);
    QVector<int> columns;
    for (const CResultMapPoint &p : map.Points())
        columns.append(p.column);
    // The rows name points by index and column, so the layout is confirmed before any lookup is
    // judged.
    QCOMPARE(columns, QVector<int>({0, 0, -1, 1, 2}));
    QImage target(400, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    map.Paint(painter, 0, 0, 399, 399, false);
    map.SetZoom(zoom);
    // The zoom has to come first: at zoom 1 any scroll would be clamped to 0. The check that
    // follows makes sure nothing was clamped here either.
    map.SetScroll(scroll.x(), scroll.y());
    QCOMPARE(Scroll(map), scroll);

    const auto it = map.FindPointAt(view.x(), view.y());
    QCOMPARE(it == map.PointsEnd() ? -1 : int(it - map.Points().begin()), found);
    if (zoom == 1.0) // the same test by column and device y
        QVERIFY(map.FindPointInColumn(qMax(view.x(), 0), view.y() + 1000) == it);
}

// The device y comes from the view position alone. The device x comes from the points, because a
// column may stand for several x values.
void TestResultMapView::devicePosition_data()
{
    QTest::addColumn<bool>("withPoints");
    QTest::addColumn<QPoint>("view");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");

    QTest::newRow("column with points: its first x") << true << QPoint(1, 50) << 140 << 1050;
    QTest::newRow("column without points: last point's x") << true << QPoint(7, 123) << 210 << 1123;
    // With no points there is no x to report, so the caller's own value survives, while y is still
    // written.
    QTest::newRow("empty map leaves x alone") << false << QPoint(1, 50) << -77 << 1050;
    // The y is not limited to the map's area: -20 gives 980, below its lower edge of 1000.
    QTest::newRow("above the view") << true << QPoint(0, -20) << 100 << 980;
}

void TestResultMapView::devicePosition()
{
    QFETCH(bool, withPoints);
    QFETCH(QPoint, view);
    QFETCH(int, x);
    QFETCH(int, y);

    CResultMap map;
    QVERIFY(map.SetArea(100, 1000, 400, 1400, 1));
    if (withPoints) {
        map.AddPoint(1, Qt::red, 100, 1100, 0, 1200, nullptr);
        map.AddPoint(1, Qt::red, 140, 1100, 0, 1200, nullptr);
        map.AddPoint(1, Qt::red, 145, 1300, 0, 1350, nullptr);
        map.AddPoint(1, Qt::red, 210, 1100, 0, 1200, nullptr);
    }
    map.RebuildImage(true);
    QImage target(400, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    map.Paint(painter, 0, 0, 399, 399, false);

    // A start value that no point has, so an x left untouched can be told from one that was
    // written.
    int gotX = -77, gotY = -77;
    map.DevicePositionAt(view.x(), view.y(), &gotX, &gotY);
    QCOMPARE(gotX, x);
    QCOMPARE(gotY, y);
}

#include "tst_resultmapview.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestResultMapView)
