// Spectrum view: construction, value ranges, display modes, autoscaling,
// the value-to-screen mapping, info-label texts, and repainting only on the
// GUI thread.
#include "core/spectrum.h"
#include "core/spectrumcontainer.h"
#include "tests/support/fakecounter.h"
#include "tests/support/widgets/widgettest.h"
#include "view/spectrumwidget.h"

#include <QPaintEvent>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

namespace ZERAK_TEST_UNIT {

namespace {

// Counts the paints of the view and the threads they ran on.
class CountingView : public QSpectrumWidget
{
public:
    // Atomic because the counts go up on whichever thread runs the paint and are read by the test
    // on the GUI thread.
    std::atomic<int> paints{0};
    std::atomic<int> paintsOffGui{0};

    // The paint handler called directly, as a stray call from a worker
    // thread would.
    void PaintHandlerHere()
    {
        // The qualified call goes to the base handler and skips the override below, so a paint
        // made this way is not counted in paints or paintsOffGui.
        QPaintEvent event(rect());
        QSpectrumWidget::paintEvent(&event);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // Counted before the base handler runs, so a paint that ends up drawing nothing still
        // shows in the count.
        ++paints;
        if (QThread::currentThread() != qApp->thread())
            ++paintsOffGui;
        QSpectrumWidget::paintEvent(event);
    }
};

// A spectrum whose values run from first to last in equal steps.
std::unique_ptr<CSpectrum> Ramp(float first, float last, unsigned rawFirst, unsigned rawLast,
                                int pixels = 32)
{
    // The caller owns the spectrum. The tests hand the list a plain pointer and must keep the
    // unique_ptr alive while the view uses that list.
    auto s = std::make_unique<CSpectrum>(pixels);
    for (int i = 0; i < pixels; ++i) {
        // The fraction runs from 0 at the first pixel to 1 at the last. A single pixel would
        // divide by zero, so it takes the first value instead.
        const float t = pixels > 1 ? float(i) / float(pixels - 1) : 0.0f;
        s->normalized.Set(i, first + (last - first) * t);
        // The difference is taken in double because unsigned arithmetic would wrap on a falling
        // ramp. The result is cut to a whole number: for 500 to 1200 over 32 pixels, pixel 1 is
        // 500 + 700 / 31 = 522.58, stored as 522.
        s->raw.Set(i, unsigned(double(rawFirst) + (double(rawLast) - rawFirst) * t));
    }
    return s;
}

QPair<float, float> Shown(const QSpectrumWidget &view)
{
    // No test expects the pair -1, -1, so a getter that wrote nothing would fail the comparison
    // instead of passing by chance.
    float lo = -1, hi = -1;
    view.ValueScale().GetRange(&lo, &hi);
    return {lo, hi};
}

// The range AutoScale() found in the spectra. It can differ from Shown(), which gives the limits
// the scale uses at the moment.
QPair<float, float> Data(const QSpectrumWidget &view)
{
    float lo = -1, hi = -1;
    view.GetDataRange(&lo, &hi);
    return {lo, hi};
}

} // namespace

class TestSpectrumWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void construction();
    void preparedImages();

    void valueRangeByMode_data();
    void valueRangeByMode();
    void switchingModeShowsStoredLimitsAndDataRange();
    void keepAutoRange();
    void setRawMaximumKeepsMode();

    void autoScaleCountsEverySpectrum_data();
    void autoScaleCountsEverySpectrum();
    void autoScaleWithoutListDoesNothing();
    void autoScaleFeedsTheScaleOnlyWhenOn();
    void dataRangePercent_data();
    void dataRangePercent();

    void valueToY_data();
    void valueToY();

    void setInfoTextTwoArguments_data();
    void setInfoTextTwoArguments();
    void setInfoTextWithTimeout();

    void repaintOnlyOnTheGuiThread();
    void paintHandlerOnAWorkerThreadDrawsNothing();
};

void TestSpectrumWidget::initTestCase()
{
    // Done once before the first test, because construction() already checks the size of a picture
    // the view loads.
    InitZerakResources();
}

void TestSpectrumWidget::construction()
{
    QSpectrumWidget view;
    QCOMPARE(view.GetDisplayMode(), int(QSpectrumWidget::NormalizedValues));
    QCOMPARE(view.RawMaximum(), 4096);
    QVERIFY(!view.IsAutoScale());
    QVERIFY(view.hasMouseTracking());
    // Each colour group is checked, as the background would otherwise change when the window loses
    // focus or is disabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(view.palette().color(group, QPalette::Window), QColor(Qt::white));
    QCOMPARE(view.paintLock.Name(), QStringLiteral("PaintLock"));
    // Corners (0, 0) and (-1, -1) give a width and height of 0, since QRect counts the right and
    // bottom edges as inside. This is the state before the first paint.
    QCOMPARE(view.LastScreenRect(), QRect(QPoint(0, 0), QPoint(-1, -1)));
    QCOMPARE(view.MapViewRect(), QRect(QPoint(0, 0), QPoint(-1, -1)));
    QCOMPARE(view.PressPosition(), QPoint(-1, -1));
    QCOMPARE(view.reportFont.pointSize(), 10);
    // The limits are unset until the owner's first SetValueRange: 0..0.
    QCOMPARE(Shown(view), qMakePair(0.0f, 0.0f));
    // The check mark is one of the application's pictures.
    QCOMPARE(view.checkImage.width(), int(QSpectrumWidget::kStatusImageWidth));
}

void TestSpectrumWidget::preparedImages()
{
    QImage source(20, 10, QImage::Format_ARGB32);
    source.fill(qRgba(200, 10, 30, 255));
    source.setPixel(0, 0, qRgba(1, 2, 3, 40)); // already faint: stays
    const QImage faint = QSpectrumWidget::FaintImage(source);
    QCOMPARE(faint.size(), source.size());
    // The alpha is limited, not scaled: 255 comes down to 50, while the 40 below is left alone.
    // Scaling by 50 / 255 would have turned 40 into about 7. The colour channels stay as they
    // were.
    QCOMPARE(faint.pixel(5, 5), qRgba(200, 10, 30, 50));
    QCOMPARE(faint.pixel(0, 0), qRgba(1, 2, 3, 40));
    QVERIFY(QSpectrumWidget::FaintImage(QImage()).isNull());

    const QImage status = QSpectrumWidget::StatusImage(source);
    // 20 x 10 grows to 80 x 40, so the 2:1 shape of the source is kept.
    QCOMPARE(status.size(), QSize(80, 40));
    QVERIFY(QSpectrumWidget::StatusImage(QImage()).isNull());
}

void TestSpectrumWidget::valueRangeByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<float>("lo");
    QTest::addColumn<float>("hi");
    QTest::newRow("raw") << 0 << 10.0f << 3400.0f;
    QTest::newRow("normalised") << 1 << 0.25f << 0.75f;
    // Mode 7 matches neither pair of limits, so the 0..0 of a new view remains.
    QTest::newRow("other mode keeps the range") << 7 << 0.0f << 0.0f;
}

void TestSpectrumWidget::valueRangeByMode()
{
    QFETCH(int, mode);
    QFETCH(float, lo);
    QFETCH(float, hi);
    QSpectrumWidget view;
    view.SetDisplayMode(mode);
    // Autoscale is off in a new view, so it is turned on first. Otherwise the check that
    // SetValueRange() turns it off would prove nothing.
    view.SetAutoScale(true);
    view.SetValueRange(10, 3400, 0.25f, 0.75f, false);
    QVERIFY(!view.IsAutoScale());
    QVERIFY(!view.ValueScale().zoomed);
    QCOMPARE(Shown(view), qMakePair(lo, hi));
}

void TestSpectrumWidget::switchingModeShowsStoredLimitsAndDataRange()
{
    CSpectrumContainer list;
    auto s = Ramp(0.1f, 0.9f, 100, 2000);
    list.Add(s.get());
    QSpectrumWidget view;
    view.spectrumList = &list;
    view.SetValueRange(0, 3400, 0.0f, 1.0f, false);
    // The low end is 0 although the smallest value is 0.1, because the search for the minimum
    // starts at 0.
    view.AutoScale(); // normalised: 0..0.9
    QCOMPARE(Data(view).second, 0.9f);

    view.SetDisplayMode(QSpectrumWidget::RawValues);
    QCOMPARE(Shown(view), qMakePair(0.0f, 3400.0f));
    // The autoscaled range took the data range, so turning autoscale on
    // shows it at once.
    view.SetAutoScale(true);
    // Still the normalised 0.9, not the raw maximum of 2000: changing the mode does not recompute
    // the data range, and AutoScale() has not run again.
    QCOMPARE(Shown(view), qMakePair(0.0f, 0.9f));
    // Back to normalised: the stored limits, autoscale off.
    view.SetDisplayMode(QSpectrumWidget::NormalizedValues);
    QVERIFY(!view.IsAutoScale());
    QCOMPARE(Shown(view), qMakePair(0.0f, 1.0f));
}

// Follows zoomHigh, the upper end of the autoscaled range. SetValueRange() copies the data range
// into it when its last argument is false and leaves it alone when that is true, so the order of
// the calls below matters.
void TestSpectrumWidget::keepAutoRange()
{
    CSpectrumContainer list;
    auto s = Ramp(0.2f, 0.6f, 0, 0);
    list.Add(s.get());
    QSpectrumWidget view;
    view.spectrumList = &list;
    view.AutoScale();
    view.SetValueRange(0, 3400, 0.0f, 1.0f, false); // takes the data range
    QCOMPARE(view.ValueScale().zoomHigh, 0.6f);
    // Pixel 31 is the last of the 32 and held the maximum of 0.6, so the data range now has to end
    // at 0.8.
    s->normalized.Set(31, 0.8f);
    view.AutoScale(); // autoscale off: only the data range follows
    QCOMPARE(Data(view), qMakePair(0.0f, 0.8f));
    QCOMPARE(view.ValueScale().zoomHigh, 0.6f);
    view.SetValueRange(0, 340, 0.0f, 0.1f, true); // zoomed in: kept
    QCOMPARE(view.ValueScale().zoomHigh, 0.6f);
    QCOMPARE(Shown(view), qMakePair(0.0f, 0.1f));
    view.SetValueRange(0, 3400, 0.0f, 1.0f, false);
    // The 0.8 found earlier arrives here, with the first call that is not a zoom. No further
    // AutoScale() is needed.
    QCOMPARE(view.ValueScale().zoomHigh, 0.8f);
}

void TestSpectrumWidget::setRawMaximumKeepsMode()
{
    QSpectrumWidget view;
    view.SetDisplayMode(QSpectrumWidget::RawValues);
    view.SetValueRange(0, 1000, 0.0f, 1.0f, false);
    view.SetAutoScale(true);
    view.SetRawMaximum(3400);
    QCOMPARE(view.RawMaximum(), 3400);
    QCOMPARE(view.GetDisplayMode(), int(QSpectrumWidget::RawValues));
    QVERIFY(!view.IsAutoScale()); // through SetDisplayMode and SetValueRange
    // The stored limit of 1000 is shown again. The new raw maximum of 3400 does not replace it.
    QCOMPARE(Shown(view), qMakePair(0.0f, 1000.0f));
}

void TestSpectrumWidget::autoScaleCountsEverySpectrum_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<float>("lo");
    QTest::addColumn<float>("hi");
    // Both ends come from the hidden second spectrum. Counting visible spectra alone would give
    // 0..0.5.
    QTest::newRow("normalised: invisible spectra count too") << 1 << -0.25f << 1.5f;
    // Raw values are never negative and the minimum starts at 0.
    QTest::newRow("raw: minimum stays 0") << 0 << 0.0f << 3000.0f;
}

void TestSpectrumWidget::autoScaleCountsEverySpectrum()
{
    QFETCH(int, mode);
    QFETCH(float, lo);
    QFETCH(float, hi);
    CSpectrumContainer list;
    auto a = Ramp(0.1f, 0.5f, 500, 1200);
    auto b = Ramp(-0.25f, 1.5f, 800, 3000);
    b->visible = false;
    list.Add(a.get());
    list.Add(b.get());
    QSpectrumWidget view;
    view.spectrumList = &list;
    view.SetDisplayMode(mode);
    view.AutoScale();
    QCOMPARE(Data(view), qMakePair(lo, hi));

    // An empty list resets the data range to 0..0, unlike a null list, which leaves the last range
    // standing.
    CSpectrumContainer empty;
    view.spectrumList = &empty;
    view.AutoScale();
    QCOMPARE(Data(view), qMakePair(0.0f, 0.0f));
}

void TestSpectrumWidget::autoScaleWithoutListDoesNothing()
{
    CSpectrumContainer list;
    auto a = Ramp(0.1f, 0.5f, 0, 0);
    list.Add(a.get());
    QSpectrumWidget view;
    view.spectrumList = &list;
    view.AutoScale();
    // With no list there is nothing to measure, so the 0..0.5 of the call before must survive.
    view.spectrumList = nullptr;
    view.AutoScale();
    QCOMPARE(Data(view), qMakePair(0.0f, 0.5f));
}

void TestSpectrumWidget::autoScaleFeedsTheScaleOnlyWhenOn()
{
    CSpectrumContainer list;
    auto a = Ramp(0.0f, 0.5f, 0, 0);
    list.Add(a.get());
    QSpectrumWidget view;
    view.spectrumList = &list;
    // This copies the data range, still 0..0, into the autoscaled range. Turning autoscale on
    // therefore shows 0..0 until AutoScale() has run.
    view.SetValueRange(0, 3400, 0.0f, 1.0f, false);
    view.SetAutoScale(true);
    QCOMPARE(Shown(view), qMakePair(0.0f, 0.0f)); // data range not computed yet
    view.AutoScale();
    QCOMPARE(Shown(view), qMakePair(0.0f, 0.5f));
    // A pixel inside the ramp, so the new maximum is found only if the values between the ends are
    // searched too.
    a->normalized.Set(3, 0.7f);
    view.AutoScale();
    QCOMPARE(Shown(view), qMakePair(0.0f, 0.7f));
}

void TestSpectrumWidget::dataRangePercent_data()
{
    QTest::addColumn<unsigned>("rawHigh");
    QTest::addColumn<int>("shownHigh");
    QTest::addColumn<float>("percent");
    // 1234 / 4000 * 100 = 30.85. The next row shows that the result is not capped at 100.
    QTest::newRow("1234 of 4000") << 1234u << 4000 << 30.85f;
    QTest::newRow("over the shown range") << 5000u << 4000 << 125.0f;
    // An empty shown range counts as 1 instead of dividing by zero.
    QTest::newRow("empty shown range") << 7u << 0 << 700.0f;
}

void TestSpectrumWidget::dataRangePercent()
{
    QFETCH(unsigned, rawHigh);
    QFETCH(int, shownHigh);
    QFETCH(float, percent);
    CSpectrumContainer list;
    auto a = Ramp(0, 0, 0, rawHigh);
    list.Add(a.get());
    QSpectrumWidget view;
    view.spectrumList = &list;
    // The mode comes first: it decides which limits SetValueRange() shows and which values
    // AutoScale() searches.
    view.SetDisplayMode(QSpectrumWidget::RawValues);
    view.SetValueRange(0, shownHigh, 0.0f, 1.0f, false);
    view.AutoScale();
    QCOMPARE(view.DataRangePercent(), percent);

    // Normalised spans are cut to whole numbers before the percentage.
    auto b = Ramp(0.0f, 0.97f, 0, 0);
    CSpectrumContainer norm;
    norm.Add(b.get());
    view.spectrumList = &norm;
    view.SetDisplayMode(QSpectrumWidget::NormalizedValues);
    view.SetValueRange(0, shownHigh, 0.0f, 1.0f, false);
    view.AutoScale();
    // The data span of 0.97 is cut to 0, so the result is 0 percent where an uncut span would give
    // 97 for a shown span of 1.
    QCOMPARE(view.DataRangePercent(), 0.0f);
}

// The expected rows follow top + int(size - (value - lo) * size / (hi - lo)), with top 20 and size
// 300. For 5 in 0..7 that is 300 - 214.29 = 85.71, cut to 85, so y is 105.
void TestSpectrumWidget::valueToY_data()
{
    QTest::addColumn<float>("lo");
    QTest::addColumn<float>("hi");
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("y");
    // Rectangle rows 20..319 (300 high).
    QTest::newRow("maximum: top row") << 0.0f << 1.0f << 1.0f << 20;
    QTest::newRow("0 with a low of 0: one row below") << 0.0f << 1.0f << 0.0f << 320;
    QTest::newRow("middle") << 0.0f << 1.0f << 0.5f << 170;
    QTest::newRow("cut toward zero, not rounded") << 0.0f << 7.0f << 5.0f << 105;   // 85.71
    QTest::newRow("cut toward zero above the top") << 0.0f << 1.0f << 1.002f << 20; // -0.6
    QTest::newRow("above the range: above the rectangle") << 0.0f << 1.0f << 1.5f << -130;
    QTest::newRow("low is subtracted") << 0.5f << 1.0f << 0.75f << 170;
    QTest::newRow("equal limits: span 1") << 0.5f << 0.5f << 1.0f << 170;
    // The offset is limited to -(1 << 20) before the top is added, which gives 20 - 1048576 =
    // -1048556. Converting so large a float to int without a limit would be undefined.
    QTest::newRow("far off: stays an int") << 0.0f << 1.0f << 1e30f << 20 - (1 << 20);
    QTest::newRow("not a number: the bottom") << 0.0f << 1.0f << float(qQNaN()) << 320;
}

void TestSpectrumWidget::valueToY()
{
    QFETCH(float, lo);
    QFETCH(float, hi);
    QFETCH(float, value);
    QFETCH(int, y);
    QSpectrumWidget view;
    view.resize(100, 300);
    // The raw limits can be 0 because a new view is in normalised mode and takes the second pair.
    view.SetValueRange(0, 0, lo, hi, false);
    // Any paint sets the scale's size to the rectangle height.
    view.grab();
    QCOMPARE(view.ValueScale().size, 300);
    // The second argument is the top row of the rectangle, 20 here, and is added to the offset
    // within the scale.
    QCOMPARE(view.ValueToY(value, 20), y);
}

void TestSpectrumWidget::setInfoTextTwoArguments_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("resend");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("changed");
    QTest::newRow("no label") << 99 << false << "x" << false;
    QTest::newRow("new text") << 1 << false << "PE" << true;
    QTest::newRow("same text") << 1 << false << "PP" << false;
    QTest::newRow("same text, resend set") << 1 << true << "PP" << true;
}

void TestSpectrumWidget::setInfoTextTwoArguments()
{
    QFETCH(int, id);
    QFETCH(bool, resend);
    QFETCH(QString, text);
    QFETCH(bool, changed);
    // Time in this test is moved by hand through the counter, so expiry can be checked without
    // waiting.
    FakeCounter counter;
    CountingView view;
    view.resize(200, 100);
    view.show();
    // Qt does not repaint a hidden widget, so the paint counts below mean something only once the
    // window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    CInfoLabel *label = view.AddLabel(1, QStringLiteral("PP"), Qt::black, 12, Qt::AlignCenter,
                                      false, 0, 0, 0, 0, Qt::AlignCenter, QString());
    view.SetInfoText(1, QStringLiteral("PP"), false, 500); // a running time-out
    // Set after the call above, so the row's value decides and not whatever state the new label
    // was left in.
    label->resend = resend;

    const int before = view.paints;
    QCOMPARE(view.SetInfoText(id, text), changed);
    QCOMPARE(view.paints - before, 1); // repaints in every case
    // With id 99 the existing label must keep its text, although the view repaints.
    QCOMPARE(label->text, id == 1 ? text : QStringLiteral("PP"));
    if (id == 1) {
        QVERIFY(!label->resend);
        QCOMPARE(label->timeoutMs, 0);
        // 10 s is well past the 500 ms set above, so the label would expire here if the
        // two-argument call had not cleared the time-out.
        counter.AdvanceUs(10 * 1000 * 1000);
        QVERIFY(!view.ExpireLabels()); // no expiry any more
        QCOMPARE(label->text, text);
    }
}

void TestSpectrumWidget::setInfoTextWithTimeout()
{
    FakeCounter counter;
    CountingView view;
    view.resize(200, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.AddLabel(4, QStringLiteral("0"), Qt::black, 12, Qt::AlignCenter, false, 0, 0, 0, 0,
                  Qt::AlignCenter, QString());

    struct Step
    {
        QString text;
        bool repaint;
        int timeout;
        bool changed;
        int paints;
    };
    // The steps share one label and build on each other, so their order matters. The last one
    // leaves the 300 ms time-out that is checked after the loop.
    const Step steps[] = {
        {QStringLiteral("0"), true, 0, true, 1},  // a new label is sent once
        {QStringLiteral("0"), true, 0, false, 0}, // nothing changed: no paint
        {QStringLiteral("5"), false, 0, true, 0}, // changed, no repaint asked
        {QStringLiteral("6"), true, 300, true, 1},
    };
    for (const Step &step : steps) {
        const int before = view.paints;
        QCOMPARE(view.SetInfoText(4, step.text, step.repaint, step.timeout), step.changed);
        QCOMPARE(view.paints - before, step.paints);
    }
    // 1 ms past the time-out. Expiry empties the text but keeps the label, which FindLabel() still
    // returns.
    counter.AdvanceUs(301 * 1000);
    QVERIFY(view.ExpireLabels());
    QCOMPARE(view.FindLabel(4)->text, QString());

    const int before = view.paints;
    // The two-argument call paints even for an unknown id; this one does not, even with repaint
    // set.
    QVERIFY(!view.SetInfoText(77, QStringLiteral("x"), true, 0)); // no label: no paint
    QCOMPARE(view.paints - before, 0);
}

void TestSpectrumWidget::repaintOnlyOnTheGuiThread()
{
    CountingView view;
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Works off paints still pending from showing the window, so they are not mistaken for the
    // ones counted below.
    QCoreApplication::processEvents();

    const int before = view.paints;
    view.RepaintInGuiThread(); // synchronous on the GUI thread
    QCOMPARE(view.paints, before + 1);

    // From a worker: nothing painted, nothing queued, no waiting for the
    // GUI thread (the worker ends while the GUI thread sits in wait()).
    std::atomic<bool> returned{false};
    // The lambda captures by reference, so the view and the flag must outlive the worker. The
    // wait() below holds this function until it has ended.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        view.RepaintInGuiThread();
        // A setter stores its value and paints nothing.
        view.SetCenterCaption(QStringLiteral("worker"), Qt::red, 20);
        // No label 1 exists here. On the GUI thread this call would still paint once, so it also
        // tests that a worker's call does not.
        view.SetInfoText(1, QStringLiteral("none"));
        returned = true;
    }));
    worker->start();
    QVERIFY(worker->wait(5000));
    QVERIFY(returned);
    // A repaint the worker had queued would be delivered here and raise the count.
    QCoreApplication::processEvents();
    QCOMPARE(view.paints, before + 1);
    QCOMPARE(view.paintsOffGui, 0);

    // The caption the worker stored shows at the next paint.
    view.RepaintInGuiThread();
    QCOMPARE(view.paints, before + 2);
    QCOMPARE(view.paintsOffGui, 0);
}

void TestSpectrumWidget::paintHandlerOnAWorkerThreadDrawsNothing()
{
    CSpectrumContainer list;
    auto s = Ramp(0.0f, 1.0f, 0, 0);
    list.Add(s.get());
    CountingView view;
    view.spectrumList = &list;
    view.resize(300, 200);

    // Goes straight to the base paint handler, past the thread check in RepaintInGuiThread(), so
    // the handler has to notice the wrong thread itself.
    std::unique_ptr<QThread> worker(QThread::create([&] { view.PaintHandlerHere(); }));
    worker->start();
    QVERIFY(worker->wait(5000));
    // The view was never shown, so this is still the rectangle of a new view and would differ had
    // the worker's call got as far as drawing.
    QCOMPARE(view.LastScreenRect(), QRect(QPoint(0, 0), QPoint(-1, -1)));
    QCOMPARE(s->screenX[31], 0); // no curve was laid out
    // The paint lock was given back.
    QVERIFY(view.paintLock.tryLock());
    // Released before grab(), so that the paint handler finds the lock free.
    view.paintLock.unlock();

    // The counterpart of the checks above: the same view and spectrum do get laid out here, so the
    // earlier zeros come from the thread and not from the setup.
    view.grab(); // on the GUI thread it paints
    QCOMPARE(view.LastScreenRect(), QRect(0, 0, 300, 200));
    QVERIFY(s->screenX[31] > 0);
}

#include "tst_spectrumwidget.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestSpectrumWidget)
