/*
 * Checks the time arithmetic of the stopwatch, the difference of two timevals and the recursive
 * lock. In all but one of the clock tests a FakeCounter supplies the time; it is created before
 * the watch, so that the watch's first stamp already comes from it, and is then advanced by hand
 * to give exact results. One test runs on the real counter, and the last two use the lock from one
 * thread and from two.
 */
#include "core/lock.h"
#include "core/stopwatch.h"
#include "tests/support/fakecounter.h"

#include <QThread>
#include <QtTest>
#include <atomic>

namespace ZERAK_TEST_UNIT {

class TestStopWatch : public QObject
{
    Q_OBJECT

private slots:
    void constructedWithoutStartCountsFromOrigin();
    void resetStopsAndReportsZero();
    void accumulatesRuns();
    void restartDropsEarlierPart();
    void secondStopExtendsToLaterStop();
    void wrapsAfter32Bits();
    void stampsUseCounterFrequency_data();
    void stampsUseCounterFrequency();
    void steadyClockMoves();
    void timevalDiff_data();
    void timevalDiff();
    void recursiveLockDoesNotBlock();
    void lockExcludesOtherThread();
};

void TestStopWatch::constructedWithoutStartCountsFromOrigin()
{
    FakeCounter counter(1000000, 7000000);
    CStopWatch w;
    // Built without an argument the watch already runs, but its start stamp is zero, so it shows
    // the counter's whole value: 7000000 counts at 1 MHz are 7000000 µs.
    QVERIFY(w.IsRunning());
    QCOMPARE(w.ElapsedUs(), 7000000.0);
    counter.AdvanceUs(500);
    QCOMPARE(w.ElapsedUs(), 7000500.0);
}

void TestStopWatch::resetStopsAndReportsZero()
{
    FakeCounter counter;
    CStopWatch w(true);
    counter.AdvanceUs(1234);
    w.Reset();
    QVERIFY(!w.IsRunning());
    counter.AdvanceUs(5000);
    QCOMPARE(w.ElapsedUs(), 0.0);
    // Turning accumulate on must not bring back the 1234 µs from before the reset.
    w.accumulate = true;
    QCOMPARE(w.ElapsedUs(), 0.0);
    w.Start();
    counter.AdvanceUs(10);
    QCOMPARE(w.ElapsedUs(), 10.0);
}

void TestStopWatch::accumulatesRuns()
{
    FakeCounter counter;
    CStopWatch w;
    w.accumulate = true;
    w.Start();
    counter.AdvanceUs(2000000);
    w.Stop();
    counter.AdvanceUs(700000); // idle time between runs is not counted
    w.Start();
    counter.AdvanceUs(3000000);
    w.Stop();
    QVERIFY(!w.IsRunning());
    QCOMPARE(w.ElapsedS(), 5.0);
    QCOMPARE(w.ElapsedMs(), 5000.0);
    w.Start();
    counter.AdvanceUs(250000);
    // The sum includes the run still going on: 2 s + 3 s + 0.25 s.
    QCOMPARE(w.Seconds(), 5.25);

    // Without accumulate the same watch reports only the current run.
    w.accumulate = false;
    // The flag is consulted when the time is read, so it can be switched after the runs were
    // recorded.
    QCOMPARE(w.ElapsedUs(), 250000.0);
}

void TestStopWatch::restartDropsEarlierPart()
{
    FakeCounter counter;
    CStopWatch w(true);
    w.accumulate = true;
    counter.AdvanceUs(900);
    // Start on a running watch throws the 900 µs away even with accumulate on; a run is added to
    // the sum by Stop.
    w.Start();
    counter.AdvanceUs(100);
    QCOMPARE(w.ElapsedUs(), 100.0);
}

void TestStopWatch::secondStopExtendsToLaterStop()
{
    FakeCounter counter;
    CStopWatch w(true);
    counter.AdvanceUs(100);
    w.Stop();
    QCOMPARE(w.ElapsedUs(), 100.0);
    counter.AdvanceUs(50);
    // Stopping again moves the end to now, so the 50 µs since the first stop count as well.
    w.Stop();
    QCOMPARE(w.ElapsedUs(), 150.0);
}

void TestStopWatch::wrapsAfter32Bits()
{
    FakeCounter counter;
    CStopWatch w(true);
    // Elapsed time is held in 32 bits of microseconds, so 2^32 + 42 reads as 42. A single run of
    // more than about 71 minutes cannot be told from a short one.
    counter.AdvanceUs(qint64(1) << 32);
    counter.AdvanceUs(42);
    QCOMPARE(w.ElapsedUs(), 42.0);
}

void TestStopWatch::stampsUseCounterFrequency_data()
{
    QTest::addColumn<qint64>("frequency");
    QTest::addColumn<qint64>("counts");
    QTest::addColumn<double>("us");
    QTest::newRow("1 MHz") << qint64(1000000) << qint64(1500) << 1500.0;
    // 2000500 counts at 1 GHz are 2000.5 µs; the fraction is cut off, not rounded up.
    QTest::newRow("1 GHz") << qint64(1000000000) << qint64(2000500) << 2000.0;
    QTest::newRow("3.579545 MHz") << qint64(3579545) << qint64(3579545) << 1000000.0;
    QTest::newRow("below one microsecond") << qint64(1000000000) << qint64(999) << 0.0;
}

void TestStopWatch::stampsUseCounterFrequency()
{
    QFETCH(qint64, frequency);
    QFETCH(qint64, counts);
    QFETCH(double, us);
    FakeCounter counter(frequency, 0);
    CStopWatch w(true);
    counter.Advance(counts);
    QCOMPARE(w.ElapsedUs(), us);
}

void TestStopWatch::steadyClockMoves()
{
    // The real counter is monotonic; two readings never go backwards.
    CStopWatch w(true);
    const double a = w.ElapsedUs();
    const double b = w.ElapsedUs();
    // Equality is allowed, as both readings may fall into the same microsecond.
    QVERIFY(b >= a);
}

void TestStopWatch::timevalDiff_data()
{
    QTest::addColumn<int>("aSec");
    QTest::addColumn<int>("aUsec");
    QTest::addColumn<int>("bSec");
    QTest::addColumn<int>("bUsec");
    QTest::addColumn<int>("sec");
    QTest::addColumn<int>("usec");
    QTest::addColumn<bool>("earlier");
    QTest::newRow("plain") << 10 << 500000 << 3 << 200000 << 7 << 300000 << false;
    // 10.1 s - 3.2 s is 6.9 s: the microseconds would be -100000, so one second is borrowed and
    // they become 900000.
    QTest::newRow("borrow") << 10 << 100000 << 3 << 200000 << 6 << 900000 << false;
    QTest::newRow("a earlier") << 3 << 0 << 10 << 0 << -7 << 0 << true;
    // b's microseconds may exceed a second: 1 s + 2.5 s makes 3.5 s, and 5 s less that is 1.5 s.
    QTest::newRow("oversized b usec") << 5 << 0 << 1 << 2500000 << 1 << 500000 << false;
}

void TestStopWatch::timevalDiff()
{
    QFETCH(int, aSec);
    QFETCH(int, aUsec);
    QFETCH(int, bSec);
    QFETCH(int, bUsec);
    CTimeval a{aSec, aUsec}, b{bSec, bUsec}, r{0, 0};
    QFETCH(int, sec);
    QFETCH(int, usec);
    QFETCH(bool, earlier);
    QCOMPARE(TimevalDiff(&r, &a, &b), earlier);
    QCOMPARE(r.tv_sec, sec);
    QCOMPARE(r.tv_usec, usec);
}

void TestStopWatch::recursiveLockDoesNotBlock()
{
    CNamedLock lock("PaintLock");
    QCOMPARE(lock.Name(), QStringLiteral("PaintLock"));
    lock.Lock();
    // Each acquisition needs a release of its own: three are taken here and three given back
    // below, and both spellings of unlock work on the same depth.
    QVERIFY(lock.tryLock(0)); // same thread, recursive
    lock.Lock();
    lock.Unlock();
    lock.unlock();
    lock.Unlock();
    QVERIFY(lock.tryLock(0));
    lock.Unlock();
}

void TestStopWatch::lockExcludesOtherThread()
{
    CNamedLock lock;
    // Counts the threads inside the guarded region. It is atomic so that the check itself stays
    // well defined even if the lock lets both in.
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    auto work = [&] {
        for (int i = 0; i < 2000; ++i) {
            CLockGuard g(lock);
            CLockGuard nested(lock); // recursion inside the guarded region
            // fetch_add returns the old value, so anything but 0 means the other thread is inside.
            if (inside.fetch_add(1) != 0)
                overlap = true;
            inside.fetch_sub(1);
        }
    };
    QThread *t = QThread::create(work);
    t->start();
    // The same loop runs here while the thread is at work, so the two compete for the lock.
    work();
    QVERIFY(t->wait(10000)); // bounded: a deadlock fails instead of hanging
    delete t;
    QVERIFY(!overlap);
    // Would fail if the other thread had ended with one of its nested locks still held.
    QVERIFY(lock.tryLock(0));
    lock.Unlock();
}

#include "tst_stopwatch.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestStopWatch)
