/*
 * Tests the limiter that holds the range of a QCustomPlot axis within two intervals, one for the
 * lower bound and one for the upper. A range is expected to be corrected in four steps: shifted up
 * to the smallest lower bound, shifted down to the largest, shifted up to the smallest upper
 * bound, then cut at the largest. The table and setter tests trace these steps by number, and the
 * drag and wheel tests send events through the plot. Others cover signal order, manual ticks, the
 * trace and the limiter's lifetime. Many start from a Chart, whose first ranges already fit its
 * limits.
 */
#include "tests/support/widgets/recordingpaintdevice.h"
#include "view/axislimits.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>
#include <memory>

// Makes the type known to Qt's meta-type system, which addColumn and QFETCH need for the QCPRange
// columns.
Q_DECLARE_METATYPE(QCPRange)

namespace ZERAK_TEST_UNIT {

namespace {

// Shared by the plot and the recording device, so that recorded coordinates and the plot's pixel
// mapping agree.
const QSize kSize(400, 300);

// The result chart's limits.
const QCPRange kXLower(-1, 500);
// Together with kXLower this caps the x view at -1 .. 12, 13 units wide.
const QCPRange kXUpper(0, 12);
const QCPRange kYLower(0, 500);
// An upper bound under 10 moves the whole view up: 1 .. 4 becomes 7 .. 10.
const QCPRange kYUpper(10, 110);

// A plot of fixed size with both axes limited. The ranges are set first and fit the limits, so
// setting the limits leaves them at 0 .. 10 and 0 .. 100. A limiter goes with its axis, so x and y
// must not be used once that axis is removed.
struct Chart
{
    Chart()
    {
        plot.resize(kSize);
        // A hidden widget gets its resize event when it is shown, so the viewport, on which the
        // pixel mapping rests, is given directly.
        plot.setViewport(QRect(QPoint(0, 0), kSize));
        plot.xAxis->setRange(0, 10);
        plot.yAxis->setRange(0, 100);
        x = CAxisLimiter::Of(plot.xAxis);
        y = CAxisLimiter::Of(plot.yAxis);
        x->setRangeLimits(kXLower, kXUpper);
        y->setRangeLimits(kYLower, kYUpper);
    }

    QCustomPlot plot;
    CAxisLimiter *x;
    CAxisLimiter *y;
};

// QCPRange's constructor puts the bounds in order; this one keeps them.
QCPRange AsGiven(double lower, double upper)
{
    QCPRange r;
    r.lower = lower;
    r.upper = upper;
    return r;
}

// Shifting a range adds and subtracts doubles, so limited ranges are compared with a small
// tolerance; QCOMPARE on two QCPRange values asks for exact equality.
bool Same(const QCPRange &a, const QCPRange &b)
{
    return qAbs(a.lower - b.lower) < 1e-9 && qAbs(a.upper - b.upper) < 1e-9;
}

QByteArray Text(const QCPRange &r)
{
    return QByteArray::number(r.lower) + " .. " + QByteArray::number(r.upper);
}

// Collects the limiter's trace; the category is off unless enabled.
struct TraceCapture
{
    explicit TraceCapture(bool enable)
    {
        if (enable)
            QLoggingCategory::setFilterRules(QStringLiteral("zerak.view.axislimits.debug=true"));
        s_lines.clear();
        // From here until the destructor runs, messages of every category go to Handle, which
        // drops those of other categories.
        m_previous = qInstallMessageHandler(&TraceCapture::Handle);
    }
    ~TraceCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    static void Handle(QtMsgType, const QMessageLogContext &ctx, const QString &msg)
    {
        if (qstrcmp(ctx.category, "zerak.view.axislimits") == 0)
            s_lines << msg;
    }
    // Static because Qt calls the handler as a plain function without an object. Two captures must
    // therefore not overlap, and the constructor clears what an earlier one left.
    static QStringList s_lines;
    QtMessageHandler m_previous;
};
QStringList TraceCapture::s_lines;

} // namespace

class TestAxisLimits : public QObject
{
    Q_OBJECT

private slots:
    void clampTable_data();
    void clampTable();
    void settersApplyTheLimits_data();
    void settersApplyTheLimits();
    void unusableResultKeepsTheRange();
    void setRangeLimitsNormalisesAndLimitsQuietly();
    void zeroUpperEndStoresOnly();
    void receiversSeeTheLimitedRange();
    void moveRangeIsNotLimited();
    void mouseDrag_data();
    void mouseDrag();
    void wheelZoomOutStopsAtTheLimits();
    void manualTicks();
    void automaticTicksAgain();
    void manualLabelsDrawn();
    void traceIsOffByDefaultAndWrittenWhenEnabled();
    void oneLimiterPerAxis();
};

// The step numbers in the row names give the order of correction. The first three steps move both
// bounds and keep the span; step 4 moves the upper bound alone. In the last row -30 .. -20 is
// shifted to 0 .. 10, whose upper bound is still under 50, so it is shifted again, to 40 .. 50.
void TestAxisLimits::clampTable_data()
{
    QTest::addColumn<QCPRange>("lowerLimits");
    QTest::addColumn<QCPRange>("upperLimits");
    QTest::addColumn<QCPRange>("candidate");
    QTest::addColumn<QCPRange>("expected");

    QTest::newRow("step 1 shifts") << kXLower << kXUpper << QCPRange(-3, 5) << QCPRange(-1, 7);
    QTest::newRow("step 4 cuts the upper bound")
        << kXLower << kXUpper << QCPRange(2, 20) << QCPRange(2, 12);
    QTest::newRow("step 1, step 3 not needed")
        << kYLower << kYUpper << QCPRange(-20, 5) << QCPRange(0, 25);
    QTest::newRow("step 3 shifts up") << kYLower << kYUpper << QCPRange(1, 4) << QCPRange(7, 10);
    QTest::newRow("inside: unchanged") << kYLower << kYUpper << QCPRange(5, 60) << QCPRange(5, 60);
    // -30 .. 0 is shifted by 29 to -1 .. 29, then cut at 12.
    QTest::newRow("step 1 then step 4")
        << kXLower << kXUpper << QCPRange(-30, 0) << QCPRange(-1, 12);
    QTest::newRow("step 2 shifts down")
        << QCPRange(0, 10) << QCPRange(0, 100) << QCPRange(20, 25) << QCPRange(10, 15);
    // 20 .. 30 is shifted down to 10 .. 20, then cut at 12.
    QTest::newRow("step 2 then step 4")
        << QCPRange(0, 10) << QCPRange(0, 12) << QCPRange(20, 30) << QCPRange(10, 12);
    QTest::newRow("step 1 then step 3")
        << QCPRange(0, 500) << QCPRange(50, 110) << QCPRange(-30, -20) << QCPRange(40, 50);
}

void TestAxisLimits::clampTable()
{
    QFETCH(QCPRange, lowerLimits);
    QFETCH(QCPRange, upperLimits);
    QFETCH(QCPRange, candidate);
    QFETCH(QCPRange, expected);

    QCustomPlot plot;
    CAxisLimiter *limiter = CAxisLimiter::Of(plot.xAxis);
    // Stored as given: no cross adjustment for these limits.
    limiter->setRangeLimits(lowerLimits, upperLimits);
    QCOMPARE(limiter->rangeLimitsLower(), lowerLimits);
    QCOMPARE(limiter->rangeLimitsUpper(), upperLimits);

    QCPRange r = candidate;
    limiter->clampToRangeLimits(r);
    QVERIFY2(Same(r, expected), Text(r));

    // The axis' setters end at the same range.
    plot.xAxis->setRange(candidate.lower - 1000, candidate.upper - 1000);
    // The request 1000 units lower, just before, makes this a real change of range. In the row
    // that stays inside the limits, -995 .. -940 is first limited to 0 .. 55, and 5 .. 60 then has
    // to replace it.
    plot.xAxis->setRange(candidate);
    QVERIFY2(Same(plot.xAxis->range(), expected), Text(plot.xAxis->range()));
    plot.xAxis->setRange(candidate.lower + 1000, candidate.upper + 1000);
    plot.xAxis->setRange(candidate.lower, candidate.upper);
    QVERIFY2(Same(plot.xAxis->range(), expected), Text(plot.xAxis->range()));
}

void TestAxisLimits::settersApplyTheLimits_data()
{
    QTest::addColumn<int>("setter");
    QTest::addColumn<QCPRange>("expected");

    // x limits lower -1 .. 500, upper 0 .. 12; range 0 .. 10 before.
    QTest::newRow("setRangeLower below the limit") << 0 << QCPRange(-1, 12);
    QTest::newRow("setRangeUpper above the limit") << 1 << QCPRange(0, 12);
    QTest::newRow("scaleRange around 0") << 2 << QCPRange(0, 12);
    QTest::newRow("scaleRange around 10") << 3 << QCPRange(-1, 12);
    QTest::newRow("setRange by position and size") << 4 << QCPRange(-1, 4);
    QTest::newRow("rescaleAxes") << 5 << QCPRange(-1, 12);
}

// Calls the axis' own functions, not the limiter's: the limiter has to notice the change and
// correct the range by itself.
void TestAxisLimits::settersApplyTheLimits()
{
    QFETCH(int, setter);
    QFETCH(QCPRange, expected);

    Chart c;
    QCPAxis *x = c.plot.xAxis;
    switch (setter) {
    case 0:
        x->setRangeLower(-5); // -5 .. 10, shifted to -1 .. 14, cut at 12
        break;
    case 1:
        x->setRangeUpper(30);
        break;
    case 2:
        x->scaleRange(2, 0); // 0 .. 20
        break;
    case 3:
        // The point 10 stays fixed, so the lower bound goes to (0 - 10) * 2 + 10 = -10. The range
        // is then shifted by 9 to -1 .. 19 and cut at 12.
        x->scaleRange(2, 10); // -10 .. 10
        break;
    case 4:
        // Qt::AlignLeft makes -3 the lower bound and 5 the size; -3 .. 2 is then shifted by 2 to
        // -1 .. 4.
        x->setRange(-3, 5, Qt::AlignLeft); // -3 .. 2
        break;
    case 5: {
        QCPGraph *g = c.plot.addGraph();
        // Rescaling takes the range from the keys, -40 .. 80, which is shifted to -1 .. 119 and
        // cut at 12.
        g->setData({-40, 80}, {1, 2});
        c.plot.rescaleAxes();
        break;
    }
    }
    QVERIFY2(Same(x->range(), expected), Text(x->range()));
}

void TestAxisLimits::unusableResultKeepsTheRange()
{
    // Cutting the upper bound below the lower one would turn the range
    // over (and sanitising would put the view past the limit); an empty
    // range would break every pixel mapping. Both keep the last range.
    Chart c;
    QCPAxis *x = c.plot.xAxis;
    // Inside the limits and different from Chart's 0 .. 10, so the checks below show that the last
    // accepted range is kept and not the first one.
    x->setRange(3, 11);
    x->setRange(15, 25); // step 4 would give 15 .. 12
    QVERIFY2(Same(x->range(), QCPRange(3, 11)), Text(x->range()));
    x->setRange(QCPRange(12, 20)); // 12 .. 12
    QVERIFY2(Same(x->range(), QCPRange(3, 11)), Text(x->range()));
}

void TestAxisLimits::setRangeLimitsNormalisesAndLimitsQuietly()
{
    QCustomPlot plot;
    plot.yAxis->setRange(-50, 200);
    CAxisLimiter *y = CAxisLimiter::Of(plot.yAxis);
    // Connected before the limits are set, so a signal sent while they are applied would be
    // counted.
    QSignalSpy changed(plot.yAxis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged));

    // Reversed intervals are turned round; the lower limits never start
    // above the upper ones.
    y->setRangeLimits(AsGiven(500, 20), AsGiven(110, 10));
    // 500 .. 20 is turned round to 20 .. 500, then its start is lowered to 10, where the upper
    // interval starts.
    QCOMPARE(y->rangeLimitsLower(), QCPRange(10, 500));
    QCOMPARE(y->rangeLimitsUpper(), QCPRange(10, 110));
    // -50 .. 200: step 1 gives 10 .. 260, step 4 10 .. 110; no signal.
    QVERIFY2(Same(plot.yAxis->range(), QCPRange(10, 110)), Text(plot.yAxis->range()));
    QCOMPARE(changed.count(), 0);

    // Cross adjustment: the lower bound's interval starts no higher than
    // the upper bound's.
    y->setRangeLimits(QCPRange(30, 40), QCPRange(-20, 100));
    QCOMPARE(y->rangeLimitsLower(), QCPRange(-20, 40));
    QCOMPARE(y->rangeLimitsUpper(), QCPRange(-20, 100));
}

void TestAxisLimits::zeroUpperEndStoresOnly()
{
    QCustomPlot plot;
    plot.xAxis->setRange(-50, 200);
    CAxisLimiter *x = CAxisLimiter::Of(plot.xAxis);
    // A lower interval given with an upper end of 0 is stored without limiting the current range:
    // -50 .. 200 stays although it breaks both intervals. The reversed upper interval is still
    // turned round.
    x->setRangeLimits(QCPRange(0, 0), AsGiven(20, 5));
    QCOMPARE(x->rangeLimitsLower(), QCPRange(0, 0));
    QCOMPARE(x->rangeLimitsUpper(), QCPRange(5, 20));
    QCOMPARE(plot.xAxis->range(), QCPRange(-50, 200));

    // The upper end counts as passed in, before the interval is turned round: 40 .. 0 ends in 0,
    // so this call stores only as well, although the stored interval is 0 .. 40.
    x->setRangeLimits(AsGiven(40, 0), QCPRange(-5, 20));
    QCOMPARE(x->rangeLimitsLower(), QCPRange(0, 40)); // not cut down to -5
    QCOMPARE(plot.xAxis->range(), QCPRange(-50, 200));
    // The limits hold for the next change.
    plot.xAxis->setRange(-10, 10);
    // -10 .. 10 is shifted by 10 to 0 .. 20, whose upper bound just fits.
    QVERIFY2(Same(plot.xAxis->range(), QCPRange(0, 20)), Text(plot.xAxis->range()));
}

void TestAxisLimits::receiversSeeTheLimitedRange()
{
    QCustomPlot plot;
    plot.xAxis->setRange(0, 10);
    QList<QCPRange> before;
    QObject::connect(plot.xAxis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged),
                     [&](const QCPRange &r) { before << r; });
    // The place of this call matters: Qt calls receivers in the order of their connection, so the
    // limiter comes after the one that fills before and ahead of those connected below.
    CAxisLimiter::Of(plot.xAxis)->setRangeLimits(kXLower, kXUpper);
    QList<QCPRange> after;
    QList<QPair<QCPRange, QCPRange>> pairs;
    QObject::connect(plot.xAxis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged),
                     [&](const QCPRange &r) { after << r; });
    QObject::connect(plot.xAxis,
                     QOverload<const QCPRange &, const QCPRange &>::of(&QCPAxis::rangeChanged),
                     [&](const QCPRange &r, const QCPRange &old) { pairs << qMakePair(r, old); });
    // The second axis follows the first, as a full axes box does.
    QObject::connect(plot.xAxis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged),
                     plot.xAxis2, QOverload<const QCPRange &>::of(&QCPAxis::setRange));

    plot.xAxis->setRange(-3, 5);
    const QCPRange limited(-1, 7);
    QCOMPARE(plot.xAxis->range(), limited);
    QCOMPARE(plot.xAxis2->range(), limited);
    // Connected before the limiter: the unlimited range first, then the
    // limited one, last.
    QCOMPARE(before.size(), 2);
    QCOMPARE(before.first(), QCPRange(-3, 5));
    QCOMPARE(before.last(), limited);
    // Connected after it: only the limited range.
    QVERIFY(!after.isEmpty());
    // The limited range may arrive more than once, so the values are checked and not their number.
    for (const QCPRange &r : after)
        QCOMPARE(r, limited);
    QVERIFY(!pairs.isEmpty());
    QCOMPARE(pairs.last().first, limited);
    // The old range in the last signal is the one before the whole change, not the -3 .. 5 in
    // between.
    QCOMPARE(pairs.last().second, QCPRange(0, 10));
}

void TestAxisLimits::moveRangeIsNotLimited()
{
    Chart c;
    // The limiter's own move goes past the lower limit of -1 on purpose; the axis' setters would
    // have been corrected.
    c.x->moveRange(-5);
    QCOMPARE(c.plot.xAxis->range(), QCPRange(-5, 5));
    // The next limited change starts from there.
    c.plot.xAxis->setRangeUpper(6);
    // Setting the upper bound to 6 gives -5 .. 6, which is shifted by 4 as a whole to -1 .. 10.
    QVERIFY2(Same(c.plot.xAxis->range(), QCPRange(-1, 10)), Text(c.plot.xAxis->range()));
}

void TestAxisLimits::mouseDrag_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<QList<double>>("moves"); // in axis units from the press point
    QTest::addColumn<QString>("expect");

    // The view moves against the mouse: a move to higher coordinates lowers
    // the range.
    // x: range 0 .. 10, lower -1 .. 500, upper 0 .. 12.
    QTest::newRow("x inside the limits") << true << QList<double>{-1, -1.5} << "follows";
    // The last move asks for -4 .. 6, which is shifted back to -1 .. 9.
    QTest::newRow("x past the lower limit: stops, span kept")
        << true << QList<double>{1, 2.5, 4} << "lower at limit";
    // 3 .. 13 is cut to 3 .. 12. A cut narrows the span and so changes the axis' scale; the rows
    // that end in one have a single move, which is still made at the start scale.
    QTest::newRow("x past the upper limit: narrows") << true << QList<double>{-3} << "upper cut";
    // y: range 0 .. 100, lower 0 .. 500, upper 10 .. 110.
    QTest::newRow("y past the lower limit") << false << QList<double>{20, 40} << "lower at limit";
    QTest::newRow("y past the upper limit") << false << QList<double>{-20} << "upper cut";
}

// Turns the moves of a row into pixels, drags the mouse along them in a shown window and compares
// the final range with the one worked out from the start range and the limits.
void TestAxisLimits::mouseDrag()
{
    QFETCH(bool, horizontal);
    QFETCH(QList<double>, moves);
    QFETCH(QString, expect);

    Chart c;
    c.plot.setInteractions(QCP::iRangeDrag);
    c.plot.axisRect()->setRangeDrag(horizontal ? Qt::Horizontal : Qt::Vertical);
    c.plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c.plot));
    // Lays out the plot before the axis rect and the pixel mapping are read.
    c.plot.replot();
    QWindow *window = c.plot.windowHandle();
    QCPAxis *axis = horizontal ? c.plot.xAxis : c.plot.yAxis;
    CAxisLimiter *limiter = horizontal ? c.x : c.y;
    const QCPRange start = axis->range();

    const QPoint press = c.plot.axisRect()->rect().center();
    const auto along = [&](double units) {
        // A move by units on the axis, at the start range's scale.
        QPoint p = press;
        const double pressPixel = horizontal ? press.x() : press.y();
        const double coord = axis->pixelToCoord(pressPixel) + units;
        const int pixel = qRound(axis->coordToPixel(coord));
        horizontal ? p.setX(pixel) : p.setY(pixel);
        return p;
    };
    // Worked out before the button is pressed: along() uses the axis' current range, which the
    // drag changes.
    QList<QPoint> points;
    for (double m : moves)
        points << along(m);

    // The shift of the whole drag, at the start range's scale.
    const QPoint end = points.last();
    // Taken back from the pixels and not from the row's units, since rounding to whole pixels
    // changes the distance slightly. It is negative when the mouse goes to higher coordinates, as
    // the range then moves down.
    const double diff = axis->pixelToCoord(horizontal ? press.x() : press.y())
                        - axis->pixelToCoord(horizontal ? end.x() : end.y());

    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, press);
    for (const QPoint &p : points)
        QTest::mouseMove(window, p);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, end);

    const QCPRange lowerLimits = limiter->rangeLimitsLower();
    const QCPRange upperLimits = limiter->rangeLimitsUpper();
    const QCPRange got = axis->range();
    if (expect == QLatin1String("follows")) {
        QVERIFY2(Same(got, QCPRange(start.lower + diff, start.upper + diff)), Text(got));
    } else if (expect == QLatin1String("lower at limit")) {
        // Makes sure the drag really passed the limit; otherwise the next check would say nothing
        // about limiting.
        QVERIFY(start.lower + diff < lowerLimits.lower);
        QVERIFY2(Same(got, QCPRange(lowerLimits.lower, lowerLimits.lower + start.size())),
                 Text(got));
    } else {
        QVERIFY(start.upper + diff > upperLimits.upper);
        QVERIFY2(Same(got, QCPRange(start.lower + diff, upperLimits.upper)), Text(got));
    }
}

void TestAxisLimits::wheelZoomOutStopsAtTheLimits()
{
    Chart c;
    c.plot.setInteractions(QCP::iRangeZoom);
    c.plot.axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    c.plot.replot();
    const QPoint at = c.plot.axisRect()->rect().center();
    for (int i = 0; i < 10; ++i) {
        // An angle of -120 is one notch of a common wheel, turned towards the user, which zooms
        // out.
        QWheelEvent wheel(at, c.plot.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&c.plot, &wheel);
    }
    const QCPRange x = c.plot.xAxis->range();
    const QCPRange y = c.plot.yAxis->range();
    // The exact range depends on the zoom factor and the pointer's position, so only the limits
    // and the order of the bounds are checked.
    QVERIFY2(x.lower >= -1 && x.upper <= 12 && x.upper > x.lower, Text(x));
    QVERIFY2(y.lower >= 0 && y.upper <= 110 && y.upper > y.lower, Text(y));
    QVERIFY(x.size() > 10); // it did zoom out
}

void TestAxisLimits::manualTicks()
{
    Chart c;
    // Wide enough to show the positions 0, 1 and 2, where the three labels go.
    c.plot.xAxis->setRange(-1, 3);
    c.x->setAutomaticTicks(false);
    QVERIFY(!c.x->automaticTicks());
    c.x->setManualTickLabels({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    c.plot.replot();
    // A label's index is its tick position, so three labels give ticks at 0, 1 and 2. The vectors
    // are read after a replot, which rebuilds them.
    QCOMPARE(c.plot.xAxis->tickVector(), (QVector<double>{0, 1, 2}));
    QCOMPARE(c.plot.xAxis->tickVectorLabels(),
             (QVector<QString>{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));

    // Hiding and showing the labels keeps them.
    c.plot.xAxis->setTickLabels(false);
    c.plot.replot();
    c.plot.xAxis->setTickLabels(true);
    c.plot.replot();
    QCOMPARE(c.plot.xAxis->tickVectorLabels(),
             (QVector<QString>{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));

    // Replaced, and none at all.
    c.x->setManualTickLabels({QStringLiteral("PP"), QStringLiteral("PE")});
    c.plot.replot();
    QCOMPARE(c.plot.xAxis->tickVector(), (QVector<double>{0, 1}));
    QCOMPARE(c.plot.xAxis->tickVectorLabels(),
             (QVector<QString>{QStringLiteral("PP"), QStringLiteral("PE")}));
    // An empty list leaves the axis without ticks; it does not bring the automatic ones back.
    c.x->setManualTickLabels({});
    c.plot.replot();
    QVERIFY(c.plot.xAxis->tickVector().isEmpty());
    QVERIFY(c.plot.xAxis->tickVectorLabels().isEmpty());
}

void TestAxisLimits::automaticTicksAgain()
{
    Chart c;
    // Kept here so that the same ticker object can be recognised after the change to manual ticks
    // and back.
    const QSharedPointer<QCPAxisTicker> own(new QCPAxisTickerFixed);
    c.plot.xAxis->setTicker(own);
    c.x->setManualTickLabels({QStringLiteral("A")});
    c.plot.replot();
    // Labels set while automatic ticks are on wait for manual mode.
    QVERIFY(!c.plot.xAxis->tickVectorLabels().contains(QStringLiteral("A")));
    QCOMPARE(c.plot.xAxis->tickVectorLabels().size(), c.plot.xAxis->tickVector().size());

    c.x->setAutomaticTicks(false);
    c.plot.replot();
    QCOMPARE(c.plot.xAxis->tickVectorLabels(), QVector<QString>{QStringLiteral("A")});

    c.x->setAutomaticTicks(true);
    QCOMPARE(c.plot.xAxis->ticker(), own); // the axis' own ticker back
    c.plot.replot();
    // More than the single manual tick, so the ticker is at work again.
    QVERIFY(c.plot.xAxis->tickVector().size() > 1);
    // In automatic mode, hiding the labels empties them.
    c.plot.xAxis->setTickLabels(false);
    // Read without a replot: the labels go as soon as they are hidden. In manual mode they come
    // back when shown again.
    QVERIFY(c.plot.xAxis->tickVectorLabels().isEmpty());
}

void TestAxisLimits::manualLabelsDrawn()
{
    Chart c;
    c.plot.setPlottingHint(QCP::phCacheLabels, false); // texts, not cached pictures
    c.plot.xAxis->setRange(-1, 3);
    c.x->setAutomaticTicks(false);
    c.x->setManualTickLabels({QStringLiteral("PET"), QStringLiteral("PVC"), QStringLiteral("PS")});
    RecordingPaintDevice dev(kSize);
    {
        // The painter lives in a block of its own, so painting has ended before the records are
        // read. Drawing at the plot's own size keeps the records comparable with coordToPixel().
        QCPPainter p(&dev);
        c.plot.toPainter(&p, kSize.width(), kSize.height());
    }
    // Each label stands centred under its tick, below the axis rect.
    const QString labels[] = {QStringLiteral("PET"), QStringLiteral("PVC"), QStringLiteral("PS")};
    for (int i = 0; i < 3; ++i) {
        const auto found = dev.TextsEqual(labels[i]);
        QCOMPARE(found.size(), 1);
        const QRectF r = found[0].rect;
        // One pixel of tolerance, as text may be placed on whole pixels.
        QVERIFY2(qAbs(r.center().x() - c.plot.xAxis->coordToPixel(i)) <= 1.0,
                 qPrintable(labels[i]));
        QVERIFY(r.top() > c.plot.axisRect()->bottom());
        QVERIFY(r.top() < c.plot.axisRect()->bottom() + 30);
    }
}

void TestAxisLimits::traceIsOffByDefaultAndWrittenWhenEnabled()
{
    Chart c;
    {
        TraceCapture off(false);
        c.plot.yAxis->setRange(1, 4);
        // Back to the start range, so the traced change below begins where the untraced one did.
        c.plot.yAxis->setRange(0, 100);
        QVERIFY(TraceCapture::s_lines.isEmpty());
    }
    TraceCapture trace(true);
    c.plot.yAxis->setRange(1, 4);
    QCOMPARE(TraceCapture::s_lines.size(), 1); // one block per change
    const QString block = TraceCapture::s_lines.first();
    QVERIFY2(block.startsWith(QStringLiteral("#BEGIN####")), qPrintable(block));
    // The block names the range that was asked for; after limiting it is 7 .. 10.
    QVERIFY(block.contains(QStringLiteral("Y-Axis  Lower: 1  Upper: 4")));
    QVERIFY(block.contains(QStringLiteral("range.upper < mRangeRangesUpper.lower\n")));
    // The lower bound 1 is not under 0, so step 1 does not apply and must not be reported.
    QVERIFY(!block.contains(QStringLiteral("range.lower < mRangeRangesLower.lower")));
    QVERIFY(block.trimmed().endsWith(
        QStringLiteral("#END############################################")));

    TraceCapture::s_lines.clear();
    c.plot.xAxis->setRange(-3, 5);
    QCOMPARE(TraceCapture::s_lines.size(), 1);
    QVERIFY(TraceCapture::s_lines.first().contains(QStringLiteral("X-Axis ")));
    QVERIFY(TraceCapture::s_lines.first().contains(
        QStringLiteral("range.lower < mRangeRangesLower.lower\n")));
}

void TestAxisLimits::oneLimiterPerAxis()
{
    QCustomPlot plot;
    CAxisLimiter *a = CAxisLimiter::Of(plot.xAxis);
    QCOMPARE(CAxisLimiter::Of(plot.xAxis), a);
    QVERIFY(CAxisLimiter::Of(plot.yAxis) != a);
    QCOMPARE(a->axis(), plot.xAxis);
    QVERIFY(!CAxisLimiter::Of(nullptr));
    // Unlimited until set.
    QCOMPARE(a->rangeLimitsLower(), QCPRange(-1e250, 1e250));
    QVERIFY(a->automaticTicks());
    // Far wider than any chart but still inside the default limits, so it has to pass unchanged.
    plot.xAxis->setRange(-1e200, 1e200);
    QCOMPARE(plot.xAxis->range(), QCPRange(-1e200, 1e200));
    // It goes with its axis.
    QPointer<CAxisLimiter> guard(a);
    // Removing the axis deletes it, and the limiter must go too. The guard turns null then, while
    // a is left dangling and must not be used any more.
    QVERIFY(plot.axisRect()->removeAxis(plot.xAxis));
    QVERIFY(guard.isNull());
}

#include "tst_axislimits.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestAxisLimits)
