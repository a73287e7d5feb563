// The main window's display loop on hand-moved time: repaint pace, label
// expiry, map rebuilds during a scan, the scan variation of mode 2, the
// sound queue, re-arming, and closing.
#include "tests/app/mainwindowfixture.h"
#include "view/infolabel.h"
#include "view/spectrumwidget.h"

#include <QEvent>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

constexpr int kLoopMs = 100;

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }
    ~PaintCounter() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    QPointer<QWidget> m_widget;
};

// Map point indices are remembered for the whole process; every test takes
// fresh ones.
int g_nextMapIndex = 1000;

} // namespace

class TestMainWindowLoop : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void firstRunAfterLoopInterval();
    void repaintsEverySecondRun();
    void expiringLabelRepaintsAtOnce();
    void mapRebuiltOnlyForNewPoint();
    void scanVariationShownInMode2_data();
    void scanVariationShownInMode2();
    void playsQueuedVoicesOneAfterAnother();
    void rearmsItself();
    void closeReturnsWithoutPause();

private:
    // Shows the window, so that repaints reach the spectrum view.
    static bool Show(MainWindow &w)
    {
        w.show();
        return QTest::qWaitForWindowExposed(&w) && w.SpectrumView()->isVisible();
    }
};

void TestMainWindowLoop::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
}

void TestMainWindowLoop::firstRunAfterLoopInterval()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    // The next voice starts at the first run of the loop.
    w.PlayVoice(QStringLiteral("m_started"));
    w.PlayVoice(QStringLiteral("m_finished"));
    QVERIFY(f.sounds.End());
    f.timers.Advance(kLoopMs - 1);
    QCOMPARE(f.sounds.Played().size(), 1);
    f.timers.Advance(1);
    QCOMPARE(f.sounds.Played().size(), 2);
}

void TestMainWindowLoop::repaintsEverySecondRun()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(Show(w));
    PaintCounter counter(w.SpectrumView());

    // The pace is shared by the process: either run may be the first to
    // repaint, then every second one does.
    QList<int> perRun;
    for (int run = 0; run < 10; ++run) {
        const int before = counter.paints;
        f.timers.Advance(kLoopMs / 2);
        QCOMPARE(counter.paints, before); // nothing between runs
        f.timers.Advance(kLoopMs / 2);
        perRun.append(counter.paints - before);
    }
    QStringList pattern;
    for (int p : perRun)
        pattern << QString::number(p);
    for (int run = 1; run < perRun.size(); ++run)
        QVERIFY2(perRun[run] == 1 - perRun[run - 1], qPrintable(pattern.join(QLatin1Char(','))));
    QCOMPARE(counter.paints, 5);
}

void TestMainWindowLoop::expiringLabelRepaintsAtOnce()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(Show(w));
    PaintCounter counter(w.SpectrumView());
    // Find a run that repaints; the next one is off the repaint pace.
    int before = counter.paints;
    f.timers.Advance(kLoopMs);
    if (counter.paints == before)
        f.timers.Advance(kLoopMs);

    w.SetInfoText(6, QStringLiteral("short"), false, 250);
    QCOMPARE(w.SpectrumView()->FindLabel(6)->text, QStringLiteral("short"));
    before = counter.paints;
    f.timers.Advance(kLoopMs); // 100 ms shown: not expired, not due
    QCOMPARE(counter.paints, before);
    f.timers.Advance(kLoopMs); // 200 ms shown: due
    QCOMPARE(counter.paints, before + 1);
    QCOMPARE(w.SpectrumView()->FindLabel(6)->text, QStringLiteral("short"));
    f.timers.Advance(kLoopMs); // 300 ms shown: expired on a run that is not due
    QCOMPARE(w.SpectrumView()->FindLabel(6)->text, QString());
    QCOMPARE(counter.paints, before + 2);
    f.timers.Advance(kLoopMs); // due again
    f.timers.Advance(kLoopMs); // nothing left to expire
    QCOMPARE(counter.paints, before + 3);
}

void TestMainWindowLoop::mapRebuiltOnlyForNewPoint()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(Show(w));
    CResultMap &map = w.SpectrumView()->resultMap;
    QVERIFY(map.SetArea(100, 100, 20, 1100, 30));
    int x = 100;
    // A new segment; its column is assigned only when the image is rebuilt.
    auto addPoint = [&map, &x] {
        map.AddPoint(1, Qt::red, x, 300, 0, 500, nullptr);
        x += 30;
        return map.Points().size() - 1;
    };
    auto rebuilt = [&map](size_t i) { return map.Points().at(i).column != -1; };
    PaintCounter counter(w.SpectrumView());

    w.SetScanActive(1);
    for (int run = 0; run < 4; ++run) {
        const size_t i = addPoint();
        w.SetLatestMapPoint(++g_nextMapIndex);
        const int before = counter.paints;
        f.timers.Advance(kLoopMs);
        QVERIFY2(rebuilt(i), qPrintable(QStringLiteral("run %1").arg(run)));
        QVERIFY(counter.paints > before); // shown at once, whatever the pace
    }
    QVERIFY(map.HasImage());

    // No new map point: no rebuild, however many runs.
    const size_t waiting = addPoint();
    for (int run = 0; run < 3; ++run) {
        f.timers.Advance(kLoopMs);
        QVERIFY(!rebuilt(waiting));
    }

    // Outside a scan a new index rebuilds nothing, and is not taken as seen.
    w.SetScanActive(0);
    w.SetLatestMapPoint(++g_nextMapIndex);
    f.timers.Advance(2 * kLoopMs);
    QVERIFY(!rebuilt(waiting));
    w.SetScanActive(-1);
    f.timers.Advance(kLoopMs);
    QVERIFY(!rebuilt(waiting));
    w.SetScanActive(1);
    f.timers.Advance(kLoopMs);
    QVERIFY(rebuilt(waiting));
}

void TestMainWindowLoop::scanVariationShownInMode2_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("mode 0") << 0;
    QTest::newRow("mode 1") << 1;
    QTest::newRow("mode 2") << 2;
    QTest::newRow("mode 3") << 3;
}

void TestMainWindowLoop::scanVariationShownInMode2()
{
    QFETCH(int, mode);

    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.SetMode(mode);
    QCOMPARE(w.Mode(), mode);
    w.SetInfoText(15, QStringLiteral("kept"), false, 0);
    const CInfoLabel *label = w.SpectrumView()->FindLabel(15);
    for (int value : {7, 0, -12, 123456}) {
        w.SetScanVariation(value);
        f.timers.Advance(kLoopMs);
        QCOMPARE(label->text, mode == 2 ? QString::number(value) : QStringLiteral("kept"));
    }
}

void TestMainWindowLoop::playsQueuedVoicesOneAfterAnother()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(w.Conf().PlayVoices() != 0);
    w.PlayVoice(QStringLiteral("m_started"));
    w.PlayVoice(QStringLiteral("m_finished"));
    w.PlayVoice(QStringLiteral("m_stopped"));
    QCOMPARE(f.sounds.Played(), QStringList{":/sound/m_started"});

    f.timers.Advance(5 * kLoopMs); // still playing: nothing else starts
    QCOMPARE(f.sounds.Played(), QStringList{":/sound/m_started"});

    QVERIFY(f.sounds.End());
    QCOMPARE(f.sounds.Played().size(), 1); // the next waits for a tick
    f.timers.Advance(kLoopMs);
    QCOMPARE(f.sounds.Played(), QStringList({":/sound/m_started", ":/sound/m_finished"}));

    QVERIFY(f.sounds.End());
    f.timers.Advance(kLoopMs);
    QCOMPARE(f.sounds.Played(),
             QStringList({":/sound/m_started", ":/sound/m_finished", ":/sound/m_stopped"}));
    QVERIFY(f.sounds.End());
    f.timers.Advance(3 * kLoopMs);
    QCOMPARE(f.sounds.Played().size(), 3);
    QCOMPARE(f.sounds.Overlaps(), 0);
    QCOMPARE(f.sounds.CutOffs(), 0);
}

void TestMainWindowLoop::rearmsItself()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.SetMode(2);
    for (int run = 1; run <= 25; ++run) {
        w.SetScanVariation(run);
        f.timers.Advance(kLoopMs);
        QCOMPARE(w.SpectrumView()->FindLabel(15)->text, QString::number(run));
    }
    // One run arms exactly one timer: the next run.
    const int pending = f.timers.Pending();
    w.updateDataSlotWin();
    QCOMPARE(f.timers.Pending(), pending + 1);

    // A destroyed window's timers fire nothing and arm nothing.
    f.window.reset();
    f.timers.Advance(600000);
    QCOMPARE(f.timers.Pending(), 0);
}

void TestMainWindowLoop::closeReturnsWithoutPause()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(Show(w));
    f.timers.Advance(3 * kLoopMs);
    const std::vector<int> sleeps = f.timers.sleeps;
    const qint64 now = f.timers.Now();
    QVERIFY(w.close());
    QVERIFY(!w.isVisible());
    QCOMPARE(f.timers.sleeps, sleeps);
    QCOMPARE(f.timers.Now(), now);
}

#include "tst_mainwindowloop.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowLoop)
