// Result map: segments, scanned area, map image, highlight layer, the scan
// line check and the bound on the area that a device or file announces.
#include "core/spectrum.h"
#include "view/resultmap.h"

#include <QPainter>
#include <QtTest>
#include <random>

namespace ZERAK_TEST_UNIT {

namespace {

constexpr quint32 kWhite = 0xFFFFFFFF;
constexpr quint32 kRed = 0xFFFF0000;
constexpr quint32 kGreen = 0xFF00FF00;
constexpr quint32 kBlue = 0xFF0000FF;

quint32 Pixel(const QImage *image, int x, int y)
{
    return image->pixel(x, y);
}

// Area used by most tests: first x 100, y 1000..1600, the given columns.
void StandardArea(CResultMap &map, int columns = 8)
{
    // Gives 600 rows, with y 1000 in row 0. A failing check inside a helper only leaves the
    // helper, so the calling test would go on with an unset area.
    QVERIFY(map.SetArea(100, 1000, columns, 1600, 3));
}

} // namespace

// Each test works on maps of its own, and the order of calls within it counts: the area has to be
// set before points are added, because points are tested against it on entry, and the points get
// their pixels and column numbers only from a rebuild.
class TestResultMap : public QObject
{
    Q_OBJECT

private slots:
    void addPointAcceptsOnlySegmentsInsideTheArea_data();
    void addPointAcceptsOnlySegmentsInsideTheArea();
    void addPointStoresTheRecord();
    void areaRoundTripAndClear();
    void imageNeedsASpanOf400_data();
    void imageNeedsASpanOf400();
    void columnsFollowTheXPositions_data();
    void columnsFollowTheXPositions();
    void imagePixelsShowTheSegments();
    void secondRebuildKeepsTheImages();
    void stepwiseRebuildsGiveTheFullRebuild();
    void highlightLayer_data();
    void highlightLayer();
    void highlightKeysOutsideTheFlags();
    void checkScanLines_data();
    void checkScanLines();
    void oversizedAreaIsRefused_data();
    void oversizedAreaIsRefused();
};

// Both y bounds belong to the area, so 1000 to 1600 is accepted and 1601 is not, whichever end
// comes first. Points outside are dropped without a report, which the test sees from the count
// alone.
void TestResultMap::addPointAcceptsOnlySegmentsInsideTheArea_data()
{
    QTest::addColumn<bool>("areaSet");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("yA");
    QTest::addColumn<int>("yB");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("before SetArea") << false << 200 << 1100 << 1200 << false;
    QTest::newRow("starts below y low") << true << 200 << 990 << 1200 << false;
    QTest::newRow("the whole area") << true << 200 << 1000 << 1600 << true;
    QTest::newRow("ends above y high") << true << 200 << 1500 << 1601 << false;
    QTest::newRow("reversed ends above y high") << true << 200 << 1601 << 1500 << false;
    QTest::newRow("x below the first line") << true << 99 << 1100 << 1200 << false;
    QTest::newRow("x at the first line") << true << 100 << 1100 << 1200 << true;
    QTest::newRow("x far beyond: no upper bound") << true << 100000 << 1100 << 1200 << true;
}

void TestResultMap::addPointAcceptsOnlySegmentsInsideTheArea()
{
    QFETCH(bool, areaSet);
    QFETCH(int, x);
    QFETCH(int, yA);
    QFETCH(int, yB);
    QFETCH(bool, accepted);

    CResultMap map;
    if (areaSet)
        StandardArea(map);
    map.AddPoint(7, Qt::red, x, yA, 0, yB, nullptr);
    QCOMPARE(int(map.Points().size()), accepted ? 1 : 0);
}

void TestResultMap::addPointStoresTheRecord()
{
    CResultMap map;
    StandardArea(map);
    // The spectrum has 20 pixels, but all 32 slots are filled. Copying too much would therefore
    // show as values other than 0 in slots 20 to 31.
    CSpectrum spectrum(20);
    for (int i = 0; i < 32; ++i) {
        spectrum.normalized.Values()[i] = 0.01f * float(i + 1);
        spectrum.raw.Values()[i] = 1000u + unsigned(i);
    }
    // y a above y b: the record holds them in order; the fifth value is not
    // used and the colour's alpha is ignored.
    map.AddPoint(-12, QColor(10, 20, 30, 40), 150, 1500, 777, 1200, &spectrum);
    map.AddPoint(13, QColor(1, 2, 3), 160, 1200, 0, 1300, nullptr);

    QCOMPARE(int(map.Points().size()), 2);
    const CResultMapPoint &p = map.Points()[0];
    QCOMPARE(p.key, -12);
    QCOMPARE(p.color, 0xFF0A141Eu);
    QCOMPARE(p.xPosition, 150);
    QCOMPARE(p.yFrom, 1200);
    QCOMPARE(p.yTo, 1500);
    QCOMPARE(p.column, -1);
    QVERIFY(p.hasSpectrum);
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(p.normalized[i], 0.01f * float(i + 1));
        QCOMPARE(p.raw[i], 1000u + unsigned(i));
    }
    for (int i = 20; i < 32; ++i) { // only the spectrum's pixels are copied
        QCOMPARE(p.normalized[i], 0.0f);
        QCOMPARE(p.raw[i], 0u);
    }

    const CResultMapPoint &q = map.Points()[1];
    QCOMPARE(q.key, 13);
    QVERIFY(!q.hasSpectrum);
    QCOMPARE(q.raw[0], 0u);
    QCOMPARE(q.normalized[31], 0.0f);
}

void TestResultMap::areaRoundTripAndClear()
{
    CResultMap map;
    int a, b, c, d, e;
    map.GetArea(&a, &b, &c, &d, &e);
    // A new map has 400 columns while its first x and both y bounds are unset, whereas after Clear
    // and after a refused area the columns are 0.
    QCOMPARE(QVector<int>({a, b, c, d, e}), QVector<int>({-1, -1, 400, -1, 1}));

    QVERIFY(map.SetArea(11, 1000, 33, 1600, 4));
    map.GetArea(&a, &b, &c, &d, &e);
    QCOMPARE(QVector<int>({a, b, c, d, e}), QVector<int>({11, 1000, 33, 1600, 4}));

    map.AddPoint(1, Qt::red, 20, 1100, 0, 1200, nullptr);
    map.RebuildImage(true);
    QVERIFY(map.HasImage());
    map.AddPin(5, 6, 1);
    map.SetKeyHighlighted(1, true, false);
    map.SetOverviewWidth(99);
    map.SetCursorPosition(40, 50);
    QImage target(200, 100, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&target);
        map.Paint(p, 0, 0, 199, 99, false); // scale factors 33/200, 600/100
    }
    map.SetZoom(2.0);
    map.SetScroll(30, 40);
    map.SetCursorPosition(40, 50);
    // Saves zoom 2, which must outlast Clear: the view itself goes back to zoom 1, and RestoreView
    // further down brings the 2 back.
    map.SaveView();
    const double scaleX = map.ScaleX();
    const double scaleY = map.ScaleY();
    const bool blink = map.BlinkOn();

    map.Clear();
    QVERIFY(map.Points().empty());
    QVERIFY(map.Pins().empty());
    QVERIFY(!map.HasImage());
    QVERIFY(!map.HighlightLayer());
    map.GetArea(&a, &b, &c, &d, &e);
    QCOMPARE(QVector<int>({a, b, c, d, e}), QVector<int>({-1, -1, 0, -1, 1}));
    int sx, sy, cx, cy;
    map.GetScroll(&sx, &sy);
    QCOMPARE(QPoint(sx, sy), QPoint(0, 0));
    QCOMPARE(map.Zoom(), 1.0);
    QCOMPARE(map.ViewRect(), QRect(QPoint(0, 0), QPoint(0, 0)));
    // Kept: flags, scale factors, cursor, overview width, blink state, saved view.
    QVERIFY(map.IsKeyHighlighted(1));
    QCOMPARE(map.ScaleX(), scaleX);
    QCOMPARE(map.ScaleY(), scaleY);
    map.GetCursorPosition(&cx, &cy);
    QCOMPARE(QPoint(cx, cy), QPoint(40, 50));
    QCOMPARE(map.OverviewWidth(), 99);
    QCOMPARE(map.BlinkOn(), blink);
    map.RestoreView();
    QCOMPARE(map.Zoom(), 2.0);

    // Until the next SetArea every segment is dropped.
    map.AddPoint(1, Qt::red, 20, 1100, 0, 1200, nullptr);
    QVERIFY(map.Points().empty());
}

void TestResultMap::imageNeedsASpanOf400_data()
{
    QTest::addColumn<int>("yLow");
    QTest::addColumn<int>("yHigh");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QSize>("size"); // empty: no image

    QTest::newRow("span 399") << 1000 << 1399 << 30 << QSize();
    // The image has one pixel column per area column and one row per unit of y, so 1400 - 1000
    // gives 400 rows.
    QTest::newRow("span 400") << 1000 << 1400 << 30 << QSize(30, 400);
    QTest::newRow("span 1234") << 1 << 1235 << 7 << QSize(7, 1234);
    QTest::newRow("y low 0 is unset") << 0 << 1400 << 30 << QSize();
    QTest::newRow("y high below y low") << 1400 << 1000 << 30 << QSize();
    QTest::newRow("no columns") << 1000 << 1400 << 0 << QSize();
}

void TestResultMap::imageNeedsASpanOf400()
{
    QFETCH(int, yLow);
    QFETCH(int, yHigh);
    QFETCH(int, columns);
    QFETCH(QSize, size);

    CResultMap map;
    QVERIFY(map.SetArea(100, yLow, columns, yHigh, 1));
    map.RebuildImage(true);
    QCOMPARE(map.HasImage(), size.isValid());
    if (!size.isValid()) {
        map.RebuildHighlight(); // nothing to draw into, nothing happens
        QVERIFY(!map.HighlightLayer());
        return;
    }
    QCOMPARE(map.MapImage()->size(), size);
    QCOMPARE(map.MapImage()->format(), QImage::Format_ARGB32);
    QCOMPARE(map.HighlightLayer()->size(), size);
    QCOMPARE(map.HighlightLayer()->format(), QImage::Format_ARGB32);
    QCOMPARE(Pixel(map.MapImage(), 0, 0), kWhite);
    QCOMPARE(Pixel(map.HighlightLayer(), size.width() - 1, size.height() - 1), 0u);

    // A later area lower than 400 leaves the old image as it is.
    const QImage *before = map.MapImage();
    // The span is now 399, one below the limit. The rebuild paints nothing: the point that would
    // cover rows 50 to 59 leaves row 55 white and gets no column.
    QVERIFY(map.SetArea(100, yLow, columns, yLow + 399, 1));
    map.AddPoint(1, Qt::red, 100, yLow + 50, 0, yLow + 60, nullptr);
    map.RebuildImage(true);
    QCOMPARE(map.MapImage(), before);
    QCOMPARE(Pixel(map.MapImage(), 0, 55), kWhite);
    QCOMPARE(map.Points()[0].column, -1);
}

// The walk goes through the points in list order. It starts column 0 at the first point inside the
// margins and moves on by one when x lies more than 20 beyond the x at which the current column
// started. In the first row 125 - 100 = 25 opens column 1 at 125, 126 stays in it, and 150 - 125 =
// 25 opens column 2.
void TestResultMap::columnsFollowTheXPositions_data()
{
    QTest::addColumn<QVector<int>>("xs");
    QTest::addColumn<QVector<int>>("yFrom"); // per point; y to is y from + 100
    QTest::addColumn<bool>("assign");
    QTest::addColumn<QVector<int>>("columns");

    const QVector<int> inside(8, 1100);
    QTest::newRow("columns advance beyond 20")
        << QVector<int>{100, 100, 125, 126, 150} << inside << true << QVector<int>{0, 0, 1, 1, 2};
    QTest::newRow("exactly 20 stays in the column")
        << QVector<int>{100, 120, 141} << inside << true << QVector<int>{0, 0, 1};
    // 200 lies left of the column's 300, so the point is left out. The reference stays at 300, and
    // 330 opens column 1.
    QTest::newRow("backward jump is skipped")
        << QVector<int>{300, 200, 330} << inside << true << QVector<int>{0, -1, 1};
    QTest::newRow("segment within the low margin")
        << QVector<int>{100, 200} << QVector<int>{1000, 1100} << true << QVector<int>{-1, 0};
    // The segment 1491 to 1591 passes the upper margin of 1590 by one. Each margin lies 10 inside
    // the area.
    QTest::newRow("segment within the high margin")
        << QVector<int>{100, 200} << QVector<int>{1100, 1491} << true << QVector<int>{0, -1};
    // 1005 lies below 1010, so the first point is skipped and column 0 starts at x 200; 215 is
    // within 20 of that. Had x 100 counted, both would be in column 1.
    QTest::newRow("margin skip does not start the column")
        << QVector<int>{100, 200, 215} << QVector<int>{1005, 1100, 1100} << true
        << QVector<int>{-1, 0, 0};
    QTest::newRow("without assigning")
        << QVector<int>{100, 125} << inside << false << QVector<int>{-1, -1};
}

void TestResultMap::columnsFollowTheXPositions()
{
    QFETCH(QVector<int>, xs);
    QFETCH(QVector<int>, yFrom);
    QFETCH(bool, assign);
    QFETCH(QVector<int>, columns);

    CResultMap map;
    StandardArea(map); // margins: 1010..1590
    for (int i = 0; i < xs.size(); ++i)
        map.AddPoint(1, Qt::red, xs[i], yFrom[i], 0, yFrom[i] + 100, nullptr);
    map.RebuildImage(assign);
    QVector<int> got;
    for (const CResultMapPoint &p : map.Points())
        got.append(p.column);
    QCOMPARE(got, columns);
}

void TestResultMap::imagePixelsShowTheSegments()
{
    CResultMap map;
    StandardArea(map, 3);
    map.AddPoint(1, Qt::red, 100, 1100, 0, 1200, nullptr);      // column 0, rows 100..199
    map.AddPoint(2, Qt::green, 110, 1150, 0, 1300, nullptr);    // column 0 again, over the red
    // The distance counts from the column's first x, 100, and not from the last point at 110: 30
    // opens a column, 20 would not.
    map.AddPoint(3, Qt::blue, 130, 1400, 0, 1400, nullptr);     // column 1, row 400 only
    // A gap of 60 still moves on by a single column, so columns number the scan lines found and
    // not distances. The ends are given in reverse.
    map.AddPoint(1, Qt::red, 90 + 100, 1050, 0, 1020, nullptr); // column 2, rows 20..49
    map.AddPoint(2, Qt::green, 300, 1100, 0, 1200, nullptr);    // column 3: outside the image
    map.AddPoint(3, Qt::blue, 200, 1500, 0, 1550, nullptr);     // backward jump: not drawn
    map.RebuildImage(true);

    const QImage *img = map.MapImage();
    QCOMPARE(img->size(), QSize(3, 600));
    // A row is y minus the area's low bound. From 1150 on the later green covers the red, so list
    // order decides what is on top.
    QCOMPARE(Pixel(img, 0, 99), kWhite);
    QCOMPARE(Pixel(img, 0, 100), kRed);
    QCOMPARE(Pixel(img, 0, 149), kRed);
    QCOMPARE(Pixel(img, 0, 150), kGreen);
    QCOMPARE(Pixel(img, 0, 299), kGreen);
    QCOMPARE(Pixel(img, 0, 300), kWhite); // the upper end is excluded
    QCOMPARE(Pixel(img, 1, 399), kWhite);
    QCOMPARE(Pixel(img, 1, 400), kBlue); // a one-row segment paints its row
    QCOMPARE(Pixel(img, 1, 401), kWhite);
    QCOMPARE(Pixel(img, 2, 19), kWhite);
    QCOMPARE(Pixel(img, 2, 20), kRed);
    QCOMPARE(Pixel(img, 2, 49), kRed);
    QCOMPARE(Pixel(img, 2, 50), kWhite);
    QCOMPARE(Pixel(img, 1, 520), kWhite);
    QCOMPARE(Pixel(img, 2, 520), kWhite);
    // The column number goes past the image's width; only the painting is cut off.
    QCOMPARE(map.Points()[4].column, 3);
    QCOMPARE(map.Points()[5].column, -1);
}

void TestResultMap::secondRebuildKeepsTheImages()
{
    CResultMap map;
    QVERIFY(map.SetArea(100, 1000, 4, 1400, 1));           // margins 1010..1390
    map.AddPoint(1, Qt::red, 100, 1010, 0, 1100, nullptr); // rows 10..99
    map.AddPoint(2, Qt::red, 130, 1200, 0, 1300, nullptr); // column 1, rows 200..299
    map.RebuildImage(true);
    const QImage *image = map.MapImage();
    const QImage *layer = map.HighlightLayer();

    // Same size: the images stay. Point 1 now lies in the margin: it keeps
    // its column field and its old pixels, and the walk starts its column 0
    // with point 2, painted at its new rows.
    QVERIFY(map.SetArea(100, 1005, 4, 1405, 1));
    // The low bound rose by 5, so 1200 is now row 195, and the margin begins at 1015, beyond the
    // 1010 where point 1 starts. Its pixels remain because the rebuild paints into the old image
    // without wiping it.
    map.RebuildImage(true);
    QCOMPARE(map.MapImage(), image);
    QCOMPARE(map.HighlightLayer(), layer);
    QCOMPARE(Pixel(image, 0, 10), kRed);
    QCOMPARE(Pixel(image, 0, 99), kRed);
    QCOMPARE(Pixel(image, 0, 194), kWhite);
    QCOMPARE(Pixel(image, 0, 195), kRed);
    QCOMPARE(Pixel(image, 0, 294), kRed);
    QCOMPARE(Pixel(image, 0, 295), kWhite);
    QCOMPARE(map.Points()[0].column, 0);
    QCOMPARE(map.Points()[1].column, 0);

    // Recolouring repaints the key's pixels; old ones stay where nothing
    // paints over them.
    map.SetKeyColor(2, Qt::blue);
    QCOMPARE(map.MapImage(), image);
    QCOMPARE(Pixel(image, 0, 99), kRed);
    QCOMPARE(Pixel(image, 0, 195), kBlue);
    QCOMPARE(Pixel(image, 0, 294), kBlue);
    QCOMPARE(Pixel(image, 1, 200), kRed); // from the first area
    QCOMPARE(Pixel(image, 1, 299), kRed);
    QCOMPARE(map.Points()[1].color, kBlue);

    // A key without points changes nothing.
    const QImage snapshot = image->copy();
    map.SetKeyColor(99, Qt::green);
    QCOMPARE(*map.MapImage(), snapshot);

    // More columns than the image has: both images are made anew.
    QVERIFY(map.SetArea(100, 1005, 5, 1405, 1));
    map.RebuildImage(true);
    // The width changed from 4 to 5. What earlier areas left behind is gone, and the new image
    // holds just what the present walk paints, with point 1 still in the margin.
    QCOMPARE(map.MapImage()->size(), QSize(5, 400));
    QCOMPARE(Pixel(map.MapImage(), 0, 50), kWhite);
    QCOMPARE(Pixel(map.MapImage(), 0, 200), kBlue);
    QCOMPARE(Pixel(map.MapImage(), 1, 250), kWhite);
    QCOMPARE(map.Points()[1].column, 0);
}

// A rebuild after every new segment paints only the new ones. Whatever the
// order of rebuilds (with and without columns) and recolouring, the image
// and the columns must equal those of one rebuild of a fresh map with the
// same segments in their final colours.
void TestResultMap::stepwiseRebuildsGiveTheFullRebuild()
{
    std::mt19937 random(17);
    auto roll = [&random](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    struct Call
    {
        int key, x, ya, yb;
        QColor color;
    };
    QVector<Call> calls;

    CResultMap stepwise;
    QVERIFY(stepwise.SetArea(100, 1000, 40, 1600, 1));
    int x = 100;
    for (int i = 0; i < 3000; ++i) {
        // Of 100 possible rolls, 3 jump back, 7 go to a new scan line, since their step exceeds
        // 20, and 90 stay close.
        const int r = roll(0, 99);
        if (r < 3)
            x -= roll(5, 40); // backward jump
        else if (r < 10)
            x += roll(21, 60); // next scan line
        else
            x += roll(0, 3);
        const int key = roll(0, 4);
        // Ends may fall outside the area, where AddPoint drops the segment, or within the margins,
        // where it gets no column. The second end may lie on either side of the first.
        const int ya = roll(990, 1610);
        const Call call{key, x, ya, ya + roll(-60, 60), colors[key]};
        calls.append(call);
        stepwise.AddPoint(call.key, call.color, call.x, call.ya, 0, call.yb, nullptr);
        // About one rebuild in ten runs without assigning columns, and the next one that assigns
        // has to catch up on the points it left.
        stepwise.RebuildImage(roll(0, 9) != 0);
        if (i == 1500 || i == 2200) {
            const QColor recolor = i == 1500 ? Qt::magenta : Qt::black;
            stepwise.SetKeyColor(2, recolor);
            // Recolouring touches only points already in the map. Later points of key 2 come in
            // with their first colour again, so the list is changed just for the calls up to now.
            for (Call &c : calls) {
                if (c.key == 2)
                    c.color = recolor;
            }
        }
        if (i == 2600) // more columns: a new image
            QVERIFY(stepwise.SetArea(100, 1000, 44, 1600, 1));
    }
    // The last rebuild in the loop may have been one without columns; this one brings all points
    // up to date.
    stepwise.RebuildImage(true);

    // The second map has the final 44 columns from the start. The new image that the first map
    // makes after the change has to include the older segments too.
    CResultMap once;
    QVERIFY(once.SetArea(100, 1000, 44, 1600, 1));
    for (const Call &c : calls)
        once.AddPoint(c.key, c.color, c.x, c.ya, 0, c.yb, nullptr);
    once.RebuildImage(true);

    QCOMPARE(*stepwise.MapImage(), *once.MapImage());
    QCOMPARE(stepwise.Points().size(), once.Points().size());
    int assigned = 0;
    for (size_t i = 0; i < once.Points().size(); ++i) {
        QCOMPARE(stepwise.Points()[i].column, once.Points()[i].column);
        assigned += once.Points()[i].column >= 0;
    }
    // Guards against an empty comparison: if hardly any point had a column, the two maps would
    // agree without proving much.
    QVERIFY2(assigned > 1000, qPrintable(QString::number(assigned)));
}

// The layer finds its columns with a walk of its own, which differs from that of the map image in
// the cases named below: no margins, no skipping of a backward jump, and nothing painted for a
// segment of one row. Runs come in threes; 0, 100, 150 means rows 100 to 149 of column 0.
void TestResultMap::highlightLayer_data()
{
    QTest::addColumn<QVector<int>>("xs");
    QTest::addColumn<QVector<int>>("keys");
    QTest::addColumn<QVector<int>>("yFrom");
    QTest::addColumn<QVector<int>>("yTo");
    QTest::addColumn<int>("highlighted");
    // Expected highlighted rows as (column, first row, last row excluded).
    QTest::addColumn<QVector<int>>("runs");

    QTest::newRow("a key's segments")
        << QVector<int>{100, 110, 130} << QVector<int>{5, 6, 5} << QVector<int>{1100, 1200, 1300}
        << QVector<int>{1150, 1250, 1320} << 5 << QVector<int>{0, 100, 150, 1, 300, 320};
    QTest::newRow("no margin test") << QVector<int>{100} << QVector<int>{5} << QVector<int>{1000}
                                    << QVector<int>{1100} << 5 << QVector<int>{0, 0, 100};
    // The first segment has equal ends and paints nothing, yet it takes column 0, so the next one
    // lies in column 1.
    QTest::newRow("one-row segment is not highlighted")
        << QVector<int>{100, 130} << QVector<int>{5, 5} << QVector<int>{1300, 1200}
        << QVector<int>{1300, 1210} << 5 << QVector<int>{1, 200, 210};
    // 300 opens column 1. The jump back to 200 stays there, while the map image would leave the
    // point out.
    QTest::newRow("backward jump stays in its column")
        << QVector<int>{100, 300, 200} << QVector<int>{1, 1, 5} << QVector<int>{1100, 1100, 1300}
        << QVector<int>{1200, 1200, 1310} << 5 << QVector<int>{1, 300, 310};
    QTest::newRow("lowest key") << QVector<int>{100} << QVector<int>{-200} << QVector<int>{1100}
                                << QVector<int>{1101} << -200 << QVector<int>{0, 100, 101};
    QTest::newRow("highest key") << QVector<int>{100} << QVector<int>{199} << QVector<int>{1100}
                                 << QVector<int>{1101} << 199 << QVector<int>{0, 100, 101};
}

void TestResultMap::highlightLayer()
{
    QFETCH(QVector<int>, xs);
    QFETCH(QVector<int>, keys);
    QFETCH(QVector<int>, yFrom);
    QFETCH(QVector<int>, yTo);
    QFETCH(int, highlighted);
    QFETCH(QVector<int>, runs);

    CResultMap map;
    StandardArea(map, 4);
    for (int i = 0; i < xs.size(); ++i)
        map.AddPoint(keys[i], Qt::red, xs[i], yFrom[i], 0, yTo[i], nullptr);
    map.RebuildImage(true);
    map.SetKeyHighlighted(highlighted, true, true);
    QVERIFY(map.IsKeyHighlighted(highlighted));
    QVERIFY(map.AnyKeyHighlighted());

    QImage expected(4, 600, QImage::Format_ARGB32);
    expected.fill(0u);
    for (int i = 0; i < runs.size(); i += 3) {
        for (int row = runs[i + 1]; row < runs[i + 2]; ++row)
            expected.setPixel(runs[i], row, CResultMap::kHighlightColor);
    }
    QCOMPARE(*map.HighlightLayer(), expected);

    map.ClearHighlights();
    QVERIFY(!map.AnyKeyHighlighted());
    expected.fill(0u);
    QCOMPARE(*map.HighlightLayer(), expected);
}

void TestResultMap::highlightKeysOutsideTheFlags()
{
    CResultMap map;
    StandardArea(map, 4);
    map.AddPoint(250, Qt::red, 100, 1100, 0, 1200, nullptr);
    map.AddPoint(-201, Qt::red, 130, 1100, 0, 1200, nullptr);
    map.RebuildImage(true);
    // The points with these keys are kept, but no flag exists for them, so the calls must do
    // nothing.
    map.SetKeyHighlighted(250, true, true);
    map.SetKeyHighlighted(-201, true, true);
    QVERIFY(!map.IsKeyHighlighted(250));
    QVERIFY(!map.IsKeyHighlighted(-201));
    QVERIFY(!map.AnyKeyHighlighted());
    QCOMPARE(Pixel(map.HighlightLayer(), 0, 150), 0u);
    QCOMPARE(Pixel(map.HighlightLayer(), 1, 150), 0u);

    // Flags set without rebuild show only after RebuildHighlight.
    map.AddPoint(3, Qt::red, 160, 1100, 0, 1200, nullptr);
    // The third argument decides whether the layer is repainted at once. With false the flag is
    // set, but the layer keeps its old pixels.
    map.SetKeyHighlighted(3, true, false);
    QCOMPARE(Pixel(map.HighlightLayer(), 2, 150), 0u);
    map.RebuildHighlight();
    QCOMPARE(Pixel(map.HighlightLayer(), 2, 150), CResultMap::kHighlightColor);
    map.SetKeyHighlighted(3, false, true);
    QCOMPARE(Pixel(map.HighlightLayer(), 2, 150), 0u);
}

namespace {

struct ScanPoint
{
    int x, yFrom, yTo;
};

} // namespace

} // namespace ZERAK_TEST_UNIT
// The type goes into a data column, so Qt's macro has to see it, and at global scope. For that
// reason the test namespace is closed above and opened again after it.
Q_DECLARE_METATYPE(QVector<ZERAK_TEST_UNIT::ScanPoint>)
namespace ZERAK_TEST_UNIT {

// The check goes from column to column and looks for a segment that crosses y 50. The first column
// without one ends it and is named in the message: three lines fill columns 0 to 2, so the end is
// at 3.
void TestResultMap::checkScanLines_data()
{
    QTest::addColumn<QVector<ScanPoint>>("points");
    // Areas (y low, y high) of successive column rebuilds.
    QTest::addColumn<QVector<int>>("walks");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("empty map") << QVector<ScanPoint>{} << QVector<int>{1, 1000}
                               << QStringList{"Reached End at x:0"};
    QVector<ScanPoint> three{{100, 20, 80}, {130, 20, 80}, {160, 20, 80}};
    QTest::newRow("three scan lines")
        << three << QVector<int>{1, 1000} << QStringList{"Reached End at x:3"};
    // The second line runs from 60 to 80 and misses y 50, so column 1 counts as the end although
    // column 2 has a point.
    QVector<ScanPoint> missing50{{100, 20, 80}, {130, 60, 80}, {160, 20, 80}};
    QTest::newRow("line not crossing y 50")
        << missing50 << QVector<int>{1, 1000} << QStringList{"Reached End at x:1"};
    QVector<ScanPoint> full;
    for (int i = 0; i < 170; ++i)
        full.append({100 + 30 * i, 20, 80});
    QTest::newRow("170 lines show nothing") << full << QVector<int>{1, 1000} << QStringList{};

    // Each walk assigns columns from 0 to the points inside its margins;
    // the others keep the columns of an earlier walk. The first points of
    // columns 1 and 2 in list order thus lie left of column 0's.
    QVector<ScanPoint> jumps{{900, 30, 1150}, {500, 30, 1050}, {600, 30, 1050},
                             {100, 12, 80},   {200, 12, 80},   {300, 12, 80}};
    // Walk 1, with margins 11 to 990, gives the last three points columns 0 to 2. Walk 2, 20 to
    // 1090, gives 500 and 600 columns 0 and 1. Walk 3, 20 to 1190, gives 900 column 0; 500 and 600
    // are backward jumps and keep theirs. First in list order are now 900, 600 and 300, so columns
    // 1 and 2 each step back, and the check stops at the second step.
    QTest::newRow("two backjumps")
        << jumps << QVector<int>{1, 1000, 10, 1100, 10, 1200}
        << QStringList{"First backjump at x:1", "Second backjump at x:2"};
    QVector<ScanPoint> jump{{900, 30, 1150}, {100, 12, 80}, {200, 12, 80}};
    QTest::newRow("one backjump") << jump << QVector<int>{1, 1000, 10, 1200}
                                  << QStringList{"First backjump at x:1", "Reached End at x:2"};
}

void TestResultMap::checkScanLines()
{
    QFETCH(QVector<ScanPoint>, points);
    QFETCH(QVector<int>, walks);
    QFETCH(QStringList, shown);

    CResultMap map;
    // Wide enough to take all points, as each is tested on entry. The narrower areas of the walks
    // leave those already stored in the map.
    QVERIFY(map.SetArea(50, 1, 200, 1200, 1));
    for (const ScanPoint &p : points)
        map.AddPoint(1, Qt::red, p.x, p.yFrom, 0, p.yTo, nullptr);
    QCOMPARE(int(map.Points().size()), points.size());
    for (int i = 0; i < walks.size(); i += 2) {
        QVERIFY(map.SetArea(50, walks[i], 200, walks[i + 1], 1));
        map.RebuildImage(true);
    }
    QStringList got;
    map.CheckScanLines([&got](const QString &text) { got.append(text); });
    QCOMPARE(got, shown);
}

void TestResultMap::oversizedAreaIsRefused_data()
{
    QTest::addColumn<int>("yLow");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("yHigh");
    QTest::addColumn<bool>("accepted");

    // 494 x 331 mm at 26.666 units per mm and a 1 mm line step.
    QTest::newRow("whole table") << 160 << 489 << 160 + 8827 << true;
    QTest::newRow("largest column count") << 1000 << CResultMap::kMaxColumns << 1400 << true;
    QTest::newRow("largest span") << 1 << 10 << 1 + CResultMap::kMaxSpan << true;
    // 4096 * 8192 = 33554432 pixels are still accepted; one more row, further down, is too many
    // although columns and span each stay within their own limits.
    QTest::newRow("largest pixel count") << 1 << 4096 << 1 + 8192 << true;
    QTest::newRow("one column too many") << 1000 << CResultMap::kMaxColumns + 1 << 1400 << false;
    QTest::newRow("span too high") << 1 << 10 << 2 + CResultMap::kMaxSpan << false;
    QTest::newRow("too many pixels") << 1 << 4096 << 1 + 8193 << false;
    // Columns times span is far beyond what an int can hold, so a product formed in that type
    // would overflow.
    QTest::newRow("everything at the maximum") << 1 << INT_MAX << INT_MAX << false;
    QTest::newRow("negative columns") << 1000 << -5 << 1400 << false;
    QTest::newRow("columns too many without an image")
        << -1 << CResultMap::kMaxColumns + 1 << -1 << false;
    // The difference of these bounds does not fit an int either. The low bound is not positive, so
    // no image would be made, and the area is accepted.
    QTest::newRow("huge span that gets no image") << INT_MIN << 10 << INT_MAX << true;
}

void TestResultMap::oversizedAreaIsRefused()
{
    QFETCH(int, yLow);
    QFETCH(int, columns);
    QFETCH(int, yHigh);
    QFETCH(bool, accepted);

    CResultMap map;
    // A good area comes first, so that the check below can tell a refusal that unsets the area
    // from one that leaves the old values.
    QVERIFY(map.SetArea(100, 1000, 4, 1600, 1));
    QString error;
    QCOMPARE(map.SetArea(100, yLow, columns, yHigh, 7, &error), accepted);
    int a, b, c, d, e;
    map.GetArea(&a, &b, &c, &d, &e);
    if (accepted) {
        QVERIFY(error.isEmpty());
        QCOMPARE(QVector<int>({a, b, c, d, e}), QVector<int>({100, yLow, columns, yHigh, 7}));
        return;
    }
    QVERIFY2(error.contains(QStringLiteral("scan area")), qPrintable(error));
    QVERIFY(error.contains(QString::number(columns)));
    // Refused: the area is unset, so nothing is added and no image is made.
    QCOMPARE(QVector<int>({a, b, c, d, e}), QVector<int>({-1, -1, 0, -1, 1}));
    map.AddPoint(1, Qt::red, 200, 1100, 0, 1200, nullptr);
    map.RebuildImage(true);
    QVERIFY(map.Points().empty());
    QVERIFY(!map.HasImage());
}

#include "tst_resultmap.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestResultMap)
