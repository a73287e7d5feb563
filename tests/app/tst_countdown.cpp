/*
 * Tests a countdown whose remaining seconds fall while it is set and climb back to the limit while
 * it is clear. The cases are small scripts: the data function pairs them with two kinds of clock,
 * and the test function reads them word by word, moves the fake clock and compares the answers. No
 * real time passes, so waits of hours cost nothing and the wrap of the stopwatch can be reached
 * exactly. The formatting of seconds is tested apart from this, without a clock.
 */
#include "app/countdown.h"
#include "tests/support/fakecounter.h"

#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// 32-bit microseconds of CStopWatch: about 4,294.97 s.
const qint64 kWrapUs = qint64(1) << 32;

} // namespace

class TestCountdown : public QObject
{
    Q_OBJECT

private slots:
    void script_data();
    void script();
    void formatTime_data();
    void formatTime();
};

// A script is run on the injected clock, step by step:
//   "set" / "clear"      SetPaused(true / false)
//   "wait S", "waitus U" the clock moves by S seconds or U microseconds
//   "= R"                Remaining() is R
//   "limit L -> E"       SetElapsed(L) returns E
// Every script runs on a microsecond counter from 0 and on a nanosecond
// counter whose microsecond stamp wraps 3 s after the countdown starts.
// (FakeCounter::AdvanceUs multiplies by the frequency: single waits stay
// below 9,000 s.)
void TestCountdown::script_data()
{
    QTest::addColumn<qint64>("frequency");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<QStringList>("steps");

    // The number checked is the limit, at first 900, minus the seconds used up. Set for 100 s
    // leaves 800, and 1 s of clear gives 801. Time is cut to whole seconds, so 100.999999 s still
    // leaves 800. A new limit is taken only while set: 600 after 500 s answers 500 - 600 = -100
    // and leaves 100; once the limit is reached the answer is 0. While clear the answer is -1 and
    // the old limit stays.
    const QList<QPair<const char *, QStringList>> scripts{
        {"fresh: the limit until set", {"= 900", "wait 5000", "= 900", "wait 4000", "= 900"}},
        {"set for 100 s, then clear",
         {"set", "wait 100", "clear", "= 800", "wait 1", "= 801", "waitus 999999", "= 801",
          "wait 98", "= 899", "wait 1", "= 900", "wait 60", "= 900"}},
        {"counts down while set",
         {"set", "= 900", "wait 100", "= 800", "wait 800", "= 0", "wait 1", "= 0"}},
        {"set for 1000 s: level capped at the limit",
         {"set", "wait 1000", "= 0", "clear", "= 0", "wait 1", "= 1", "wait 899", "= 900"}},
        {"set again after part of the level went",
         {"set", "wait 100", "clear", "wait 30", "= 830", "set", "= 830", "wait 10", "= 820",
          "clear", "= 820", "wait 80", "= 900"}},
        {"clear longer than the level",
         {"set", "wait 100", "clear", "wait 500", "set", "= 900", "wait 5", "= 895"}},
        {"whole seconds only",
         {"set", "waitus 100999999", "= 800", "clear", "= 800", "waitus 999999", "= 800",
          "waitus 1", "= 801"}},
        {"limit below the level",
         {"set", "wait 650", "limit 600 -> 0", "= 0", "clear", "= 0", "wait 10", "= 10",
          "wait 590", "= 600", "wait 100", "= 600"}},
        {"limit above the level",
         {"set", "wait 500", "limit 600 -> -100", "= 100", "wait 99", "= 1", "wait 1", "= 0",
          "limit 600 -> 0"}},
        {"limit counts the running set time",
         {"set", "wait 200", "clear", "set", "wait 300", "limit 400 -> 0", "limit 600 -> -100"}},
        {"limit while clear changes nothing",
         {"limit 600 -> -1", "set", "wait 700", "= 200", "clear", "limit 10 -> -1", "= 200"}},
        {"same flag again restarts nothing",
         {"set", "wait 40", "set", "wait 60", "clear", "= 800", "wait 30", "clear", "wait 30",
          "= 860", "set", "= 860"}},
        // The stopwatch's microseconds wrap after 4,294.97 s; the level and
        // the remaining time must not come back from the wrap.
        {"set past the wrap",
         {"set", "wait 4294", "= 0", "wait 1", "= 0", "wait 5", "= 0", "clear", "= 0",
          "wait 900", "= 900"}},
        {"clear past the wrap keeps a run-out countdown",
         {"set", "wait 900", "clear", "= 0", "wait 4295", "= 900", "wait 100", "= 900", "set",
          "= 900", "wait 1", "= 899"}},
        {"clear from start-up past the wrap", {"wait 4300", "= 900", "set", "wait 10", "= 890"}},
        {"set two wraps long",
         {"set", "wait 8590", "= 0", "limit 8000 -> 0", "clear", "= 0", "wait 8000", "= 8000"}},
    };
    // Two wraps take 8,589.93 s, so after a wait of 8,590 s a plain 32-bit difference would read
    // about 0.07 s. The scripts with long waits tell such a reading from the true one on both
    // clocks.
    const struct
    {
        const char *name;
        qint64 frequency;
        // In ticks of the row's frequency. For the nanosecond clock this is seven full wraps less
        // 3,000,000 us, times 1000, about 3.0e13, which fits 64 bits easily.
        qint64 start;
    } clocks[] = {
        {"us", 1000000, 0},
        {"ns", 1000000000, (7 * kWrapUs - 3000000) * 1000},
    };
    for (const auto &clock : clocks) {
        for (const auto &script : scripts) {
            QTest::addRow("%s, %s", clock.name, script.first)
                << clock.frequency << clock.start << script.second;
        }
    }
}

void TestCountdown::script()
{
    QFETCH(qint64, frequency);
    QFETCH(qint64, start);
    QFETCH(QStringList, steps);

    // The fake counter comes before the countdown, so that the countdown starts on the injected
    // clock and is destroyed while that clock still exists.
    FakeCounter counter(frequency, start);
    CCountdown countdown;
    QRegularExpression limitStep("^limit (-?\\d+) -> (-?\\d+)$");
    for (int i = 0; i < steps.size(); ++i) {
        const QString &step = steps.at(i);
        const QString where = QString("step %1 \"%2\"").arg(i).arg(step);
        const QStringList words = step.split(' ');
        if (step == "set") {
            countdown.SetPaused(true);
        } else if (step == "clear") {
            countdown.SetPaused(false);
        } else if (words.first() == "wait") {
            // The product needs 64 bits: 8590 s are 8,590,000,000 us, more than an int holds.
            counter.AdvanceUs(words.at(1).toLongLong() * 1000000);
        } else if (words.first() == "waitus") {
            counter.AdvanceUs(words.at(1).toLongLong());
        } else if (words.first() == "=") {
            QVERIFY2(countdown.Remaining() == words.at(1).toInt(),
                     qPrintable(where + QString(": %1").arg(countdown.Remaining())));
        } else {
            // Whatever matched no branch above has to be a limit step. A misspelt step therefore
            // fails here instead of being skipped.
            const QRegularExpressionMatch m = limitStep.match(step);
            QVERIFY2(m.hasMatch(), qPrintable("bad " + where));
            const int answer = countdown.SetElapsed(m.captured(1).toInt());
            QVERIFY2(answer == m.captured(2).toInt(),
                     qPrintable(where + QString(": %1").arg(answer)));
        }
    }
}

void TestCountdown::formatTime_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");

    // Minutes and seconds are not padded, 125 = 2 * 60 + 5 giving 2' 5'', and minutes do not turn
    // into hours. For negative values both parts carry the sign; with -59 the minutes are 0, so
    // only the seconds show it.
    QTest::newRow("125") << 125 << "2' 5''";
    QTest::newRow("0") << 0 << "0' 0''";
    QTest::newRow("59") << 59 << "0' 59''";
    QTest::newRow("60") << 60 << "1' 0''";
    QTest::newRow("900") << 900 << "15' 0''";
    QTest::newRow("3600") << 3600 << "60' 0''";
    QTest::newRow("-125 truncates toward zero") << -125 << "-2' -5''";
    QTest::newRow("-59") << -59 << "0' -59''";
}

void TestCountdown::formatTime()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(CCountdown::FormatTime(seconds), text);
}

#include "tst_countdown.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestCountdown)
