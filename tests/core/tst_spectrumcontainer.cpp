/*
 * Checks an ordered list of spectrum pointers and the screen work done over it: colours,
 * highlighting, value ranges, hit testing and the drawing path. The list keeps what Add() puts in,
 * null and repeated entries included, and searches go in that order, so the first match wins.
 * Highlighting shows in the spectrum's line width, compared with the two widths the list holds.
 * Hidden spectra are skipped when searching and drawing but count for the value ranges.
 * DeleteAll() frees the spectra; elsewhere they belong to the test.
 */
#include "core/numeric.h"
#include "core/spectrumcontainer.h"

#include <QPainterPath>
#include <QtTest>
#include <memory>
#include <vector>

namespace ZERAK_TEST_UNIT {

namespace {

// Places a spectrum's screen polyline.
void SetPolyline(CSpectrum &s, const QVector<QPoint> &points)
{
    // The pixel count is also the number of points FindAt() and BuildPath() use, so it must match
    // the list; 1 to 32 points are accepted.
    s.SetPixelCount(points.size());
    for (int i = 0; i < points.size(); ++i) {
        s.screenX[i] = points[i].x();
        s.screenY[i] = points[i].y();
    }
}

} // namespace

class TestSpectrumContainer : public QObject
{
    Q_OBJECT

private slots:
    void addKeepsOrderAndRemoveTakesAllEntries();
    void colorForIndex_data();
    void colorForIndex();
    void highlight();
    void highlightedIsFirstVisible();
    void unhighlight();
    void ranges();
    void findAt_data();
    void findAt();
    void findAtSkipsAndOrders();
    void clearAll();
    void deleteAllDestroysEachOnce();
    void buildPath();
};

void TestSpectrumContainer::addKeepsOrderAndRemoveTakesAllEntries()
{
    // The list is declared first and so destroyed last, after a and b. Its destructor must not
    // touch the spectra it points to.
    CSpectrumContainer list;
    CSpectrum a, b;
    list.Add(&a);
    list.Add(&b);
    list.Add(&a);
    QCOMPARE(list.size(), size_t(3));
    QCOMPARE(list.front(), &a);
    QCOMPARE(*std::next(list.begin()), &b);
    list.Remove(&a);
    QCOMPARE(list.size(), size_t(1));
    QCOMPARE(list.front(), &b);
    list.Remove(&a); // not listed: nothing
    QCOMPARE(list.size(), size_t(1));
}

void TestSpectrumContainer::colorForIndex_data()
{
    QTest::addColumn<int>("listed");
    QTest::addColumn<int>("index");
    QTest::addColumn<QColor>("color");

    QTest::newRow("first") << 0 << 0 << QColor(255, 0, 0);
    // Index -1 asks for the colour of the next spectrum and uses the list size: 17 % 16 = 1,
    // yellow. An index of 0 or more ignores the size and wraps the same way, 31 % 16 = 15.
    QTest::newRow("next of 17 wraps to yellow") << 17 << -1 << QColor(255, 255, 0);
    QTest::newRow("next of 5 is dark red") << 5 << -1 << QColor(128, 0, 0);
    QTest::newRow("31 is light red") << 0 << 31 << QColor(255, 128, 128);
    QTest::newRow("12 light gray") << 0 << 12 << QColor(192, 192, 192);
    QTest::newRow("11 dark gray") << 0 << 11 << QColor(128, 128, 128);
    QTest::newRow("16 wraps") << 3 << 16 << QColor(255, 0, 0);
}

void TestSpectrumContainer::colorForIndex()
{
    QFETCH(int, listed);
    QFETCH(int, index);
    std::vector<std::unique_ptr<CSpectrum>> owned;
    CSpectrumContainer list;
    for (int i = 0; i < listed; ++i) {
        owned.push_back(std::make_unique<CSpectrum>());
        list.Add(owned.back().get());
    }
    QTEST(list.ColorForIndex(index), "color");
}

void TestSpectrumContainer::highlight()
{
    CSpectrumContainer list;
    CSpectrum a, b, hidden;
    hidden.visible = false;
    for (CSpectrum *s : {&a, &b, &hidden}) {
        s->lineWidth = 3.0f;
        list.Add(s);
    }

    // The second argument limits the change to visible spectra, the third toggles. Without the
    // toggle a repeated call changes nothing: a already has 3.0 and keeps it, while b drops to the
    // normal 2.0.
    list.Highlight(&a, true, false);
    QCOMPARE(a.lineWidth, 3.0f);
    QCOMPARE(b.lineWidth, 2.0f);
    QCOMPARE(hidden.lineWidth, 3.0f); // visibleOnly leaves invisible ones
    QVERIFY(list.IsHighlighted(&a));
    QVERIFY(!list.IsHighlighted(&b));
    QVERIFY(!list.IsHighlighted(nullptr));

    list.Highlight(&a, false, false); // without toggle it stays
    QCOMPARE(a.lineWidth, 3.0f);
    QCOMPARE(hidden.lineWidth, 2.0f);

    list.Highlight(&a, true, true); // toggle an already highlighted one
    QCOMPARE(a.lineWidth, 2.0f);
    list.Highlight(&a, true, true);
    QCOMPARE(a.lineWidth, 3.0f);

    a.lineWidth = 4.0f; // wider than the highlight width counts as highlighted
    list.Highlight(&a, true, true);
    QCOMPARE(a.lineWidth, 2.0f);

    b.lineWidth = 3.0f;
    list.Highlight(nullptr, false, false); // resets the others only
    QCOMPARE(b.lineWidth, 2.0f);

    // The configuration object replaces the widths.
    list.normalWidth = 1.0f;
    list.highlightWidth = 5.0f;
    list.Highlight(&b, false, false);
    QCOMPARE(b.lineWidth, 5.0f);
    QCOMPARE(a.lineWidth, 1.0f);
}

void TestSpectrumContainer::highlightedIsFirstVisible()
{
    CSpectrumContainer list;
    CSpectrum hidden, a, b;
    hidden.visible = false;
    hidden.lineWidth = 3.0f;
    a.lineWidth = 2.0f;
    b.lineWidth = 3.0f;
    list.Add(&hidden);
    list.Add(&a);
    list.Add(&b);
    QCOMPARE(list.Highlighted(), &b);
    a.lineWidth = 3.0f;
    QCOMPARE(list.Highlighted(), &a);
    // A width has to equal highlightWidth here, in contrast to the toggle in Highlight(), where
    // 4.0 passed as highlighted against 3.0.
    a.lineWidth = 3.01f; // exact comparison
    QCOMPARE(list.Highlighted(), &b);
    b.lineWidth = 2.0f;
    QCOMPARE(list.Highlighted(), static_cast<CSpectrum *>(nullptr));
}

void TestSpectrumContainer::unhighlight()
{
    CSpectrumContainer list;
    CSpectrum a;
    a.lineWidth = 3.0f;
    list.Unhighlight(&a); // need not be listed
    QCOMPARE(a.lineWidth, 2.0f);
    list.Unhighlight(nullptr);
}

void TestSpectrumContainer::ranges()
{
    CSpectrumContainer list;
    CSpectrum a(2), hidden(2);
    a.raw.Set(0, 100);
    a.raw.Set(1, 900);
    a.normalized.Set(0, -0.25f);
    a.normalized.Set(1, 0.75f);
    hidden.visible = false;
    hidden.raw.Set(0, 50);
    hidden.raw.Set(1, 3000);
    hidden.normalized.Set(0, 0.5f);
    hidden.normalized.Set(1, 1.25f);
    list.Add(&a);
    list.Add(&hidden);

    // GetRawRange() only widens the range it is given: it lowers lo and raises hi. The caller must
    // therefore start lo high enough; from 0 it stays 0, from 1000 it falls to 50. Hidden spectra
    // count too, hence 50 and 3000.
    float lo = 0, hi = 0;
    list.GetRawRange(&lo, &hi);
    QCOMPARE(lo, 0.0f); // the caller's start value is below every minimum
    QCOMPARE(hi, 3000.0f);
    lo = 1000;
    hi = 0;
    list.GetRawRange(&lo, &hi);
    QCOMPARE(lo, 50.0f);

    lo = hi = 0;
    list.GetNormalizedRange(&lo, &hi);
    QCOMPARE(lo, -0.25f);
    QCOMPARE(hi, 1.25f);

    // Changed values are seen: the extremes are recomputed.
    hidden.raw.Set(1, 3500);
    // Set() must mark the cached extremes as outdated, or the old 3000 would come back here.
    list.GetRawRange(&lo, &hi);
    QCOMPARE(hi, 3500.0f);
}

void TestSpectrumContainer::findAt_data()
{
    QTest::addColumn<QVector<QPoint>>("polyline");
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<bool>("hit");
    QTest::addColumn<QPoint>("nearest");

    const QVector<QPoint> flat{{0, 50}, {10, 50}, {20, 50}};
    QTest::newRow("on a horizontal segment") << flat << QPoint(5, 50) << 0 << true << QPoint(5, 50);
    // The click must first lie inside the segment's bounding box, and the tolerance does not widen
    // that box. A horizontal segment has a box of height 0, so y = 49 is already outside. (-7, -7)
    // means the point was not written.
    QTest::newRow("one pixel above misses whatever the tolerance")
        << flat << QPoint(5, 49) << 1000 << false << QPoint(-7, -7);
    QTest::newRow("segment end") << flat << QPoint(20, 50) << 0 << true << QPoint(20, 50);

    // Slanted segment (0,0)-(10,10); (6,4) lies sqrt(2) away from (5,5).
    const QVector<QPoint> slant{{0, 0}, {10, 10}};
    QTest::newRow("tolerance is the squared distance")
        << slant << QPoint(6, 4) << 2 << true << QPoint(5, 5);
    // The squared distance is (6 - 5)^2 + (4 - 5)^2 = 2, above 1. The nearest point (5, 5) is
    // written even though the call finds nothing, so callers have to go by the returned pointer.
    QTest::newRow("squared distance above tolerance")
        << slant << QPoint(6, 4) << 1 << false << QPoint(5, 5);
    QTest::newRow("outside the bounding box")
        << slant << QPoint(11, 11) << 100 << false << QPoint(-7, -7);

    const QVector<QPoint> vertical{{5, 0}, {5, 10}};
    QTest::newRow("vertical segment") << vertical << QPoint(5, 3) << 0 << true << QPoint(5, 3);
    QTest::newRow("zero-length segment never hits")
        << QVector<QPoint>{{5, 5}, {5, 5}} << QPoint(5, 5) << 100 << false << QPoint(-7, -7);
    // y-down polyline: the bounding test takes either order of y.
    QTest::newRow("falling segment")
        << QVector<QPoint>{{0, 10}, {10, 0}} << QPoint(5, 5) << 0 << true << QPoint(5, 5);
}

void TestSpectrumContainer::findAt()
{
    QFETCH(QVector<QPoint>, polyline);
    QFETCH(QPoint, click);
    QFETCH(int, tolerance);
    QFETCH(bool, hit);
    QFETCH(QPoint, nearest);

    CSpectrumContainer list;
    CSpectrum s;
    SetPolyline(s, polyline);
    list.Add(&s);
    int point[2] = {-7, -7};
    CSpectrum *found = list.FindAt(click.x(), click.y(), tolerance, point);
    QCOMPARE(found, hit ? &s : nullptr);
    QCOMPARE(QPoint(point[0], point[1]), nearest);
}

void TestSpectrumContainer::findAtSkipsAndOrders()
{
    CSpectrumContainer list;
    CSpectrum hidden, first, second, single;
    const QVector<QPoint> line{{0, 20}, {100, 20}};
    SetPolyline(hidden, line);
    hidden.visible = false;
    SetPolyline(first, line);
    SetPolyline(second, line);
    SetPolyline(single, {{0, 20}});
    // Null, one-point and hidden entries come first, so the search has to step over each. first
    // and second lie on the same line at distance 0; the earlier entry wins.
    list.Add(nullptr);
    list.Add(&single);
    list.Add(&hidden);
    list.Add(&first);
    list.Add(&second);
    int point[2] = {0, 0};
    QCOMPARE(list.FindAt(40, 20, 0, point), &first);

    // Points beyond the pixel count are not part of the polyline.
    CSpectrumContainer shortList;
    CSpectrum s;
    SetPolyline(s, {{0, 0}, {10, 0}, {20, 0}});
    s.SetPixelCount(2);
    shortList.Add(&s);
    QCOMPARE(shortList.FindAt(15, 0, 0, point), static_cast<CSpectrum *>(nullptr));
    QCOMPARE(shortList.FindAt(5, 0, 0, point), &s);
}

void TestSpectrumContainer::clearAll()
{
    CSpectrumContainer list;
    CSpectrum a(3), b(3);
    a.filePath = "/a.SPC";
    a.screenX[1] = 4;
    b.screenY[2] = 8;
    b.normalized.Set(0, 0.75f);
    list.Add(&a);
    list.Add(&b);
    // The argument goes into the raw values, here 12; the normalised ones become 0, not the 0.5 of
    // a new spectrum.
    list.ClearAll(12.0f);
    for (CSpectrum *s : {&a, &b}) {
        QVERIFY(s->filePath.isEmpty());
        QCOMPARE(s->screenX[1], 0);
        QCOMPARE(s->screenY[2], 0);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(*s->raw.At(i), 12u);
            QCOMPARE(*s->normalized.At(i), 0.0f);
        }
        float hi = 1;
        s->normalized.GetMinMax(nullptr, &hi);
        QCOMPARE(hi, 0.0f);
    }
}

void TestSpectrumContainer::deleteAllDestroysEachOnce()
{
    CSpectrumContainer list;
    // DeleteAll() destroys these, so they come from new. Afterwards a and b dangle, and the test
    // may only look at the list.
    auto *a = new CSpectrum;
    auto *b = new CSpectrum;
    list.Add(a);
    list.Add(b);
    list.Add(a); // listed twice; the sanitizer build catches a double delete
    list.Add(nullptr);
    list.DeleteAll();
    QVERIFY(list.empty());
}

void TestSpectrumContainer::buildPath()
{
    CSpectrumContainer list;
    CSpectrum a, hidden, b;
    SetPolyline(a, {{0, 0}, {10, 5}, {20, 0}});
    SetPolyline(hidden, {{0, 0}, {10, 10}});
    hidden.visible = false;
    SetPolyline(b, {{1, 1}});
    list.Add(&a);
    list.Add(&hidden);
    list.Add(&b);
    QPainterPath path;
    // The return value counts the visible spectra drawn, 2, not the path elements. Each polyline
    // starts with its own move, so a and b are not joined by a line; the single point of b adds a
    // move and nothing else.
    QCOMPARE(list.BuildPath(path), 2);
    QCOMPARE(path.elementCount(), 4); // move + 2 lines, move
    QCOMPARE(QPointF(path.elementAt(0)), QPointF(0, 0));
    QVERIFY(path.elementAt(0).isMoveTo());
    QCOMPARE(QPointF(path.elementAt(2)), QPointF(20, 0));
    QVERIFY(path.elementAt(3).isMoveTo());
    QCOMPARE(QPointF(path.elementAt(3)), QPointF(1, 1));
}

#include "tst_spectrumcontainer.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestSpectrumContainer)
