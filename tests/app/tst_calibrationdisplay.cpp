/*
 * Pins down the table that turns a calibration state number and the calibrator's message into what
 * the operator gets: a text, a beep, a busy sign, a pause and whether the calibration is finished.
 * A row holds one state with the five expected answers and is checked by a single call, so rows do
 * not depend on one another.
 */
#include "app/calibrationdisplay.h"

#include <QtTest>

namespace ZERAK_TEST_UNIT {

class TestCalibrationDisplay : public QObject
{
    Q_OBJECT

private slots:
    void display_data();
    void display();
};

void TestCalibrationDisplay::display_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("beep");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<bool>("finish");

    // Passed as the message in several rows; only in state 8 may it come back as the text.
    const QString dark = QStringLiteral("Dark too high!\nRepeat Recalibration!");
    const QString running = QStringLiteral("Recalibration running...");
    const QString darkRunning = QStringLiteral("Dark measurement\nnow running...");

    QTest::newRow("0 idle") << 0 << QString() << QString() << false << false << 0 << false;
    QTest::newRow("1 reference") << 1 << QString()
                                 << QStringLiteral("Measure now\nReference-Sample\nPress trigger!")
                                 << true << false << 0 << false;
    QTest::newRow("2 hold") << 2 << QString() << QStringLiteral("Hold trigger...") << true << false
                            << 0 << false;
    // States 3 and 4 differ in the beep alone, and so do 5 and 6. The dark measurement is not
    // shown as busy although its text says it is running.
    QTest::newRow("3 running, quiet") << 3 << QString() << running << false << true << 0 << false;
    QTest::newRow("4 running, beep") << 4 << QString() << running << true << true << 0 << false;
    QTest::newRow("5 dark, quiet") << 5 << QString() << darkRunning << false << false << 0 << false;
    QTest::newRow("6 dark, beep") << 6 << QString() << darkRunning << true << false << 0 << false;
    QTest::newRow("7 saved") << 7 << QString()
                             << QStringLiteral("Saved as new\nreference spectrum!") << true << false
                             << 1000 << false;
    // Without a message state 8 falls back to a text of its own. It is the state that finishes;
    // state 7 also pauses, but only for 1000 ms and without finishing.
    QTest::newRow("8 no message") << 8 << QString() << QStringLiteral("Stop triggering!") << true
                                  << false << 2000 << true;
    QTest::newRow("8 calibrator's message") << 8 << dark << dark << true << false << 2000 << true;
    // Only state 8 shows the calibrator's message.
    QTest::newRow("2 message ignored")
        << 2 << dark << QStringLiteral("Hold trigger...") << true << false << 0 << false;
    // Numbers outside 0 to 8 give the same answer as idle, even when a message is passed.
    QTest::newRow("-1 unknown") << -1 << dark << QString() << false << false << 0 << false;
    QTest::newRow("9 unknown") << 9 << dark << QString() << false << false << 0 << false;
}

void TestCalibrationDisplay::display()
{
    QFETCH(int, state);
    QFETCH(QString, message);
    QFETCH(QString, text);
    QFETCH(bool, beep);
    QFETCH(bool, busy);
    QFETCH(int, pauseMs);
    QFETCH(bool, finish);

    const SCalibrationDisplay d = CalibrationDisplay(state, message);
    QCOMPARE(d.text, text);
    QCOMPARE(d.beep, beep);
    QCOMPARE(d.busy, busy);
    QCOMPARE(d.pauseMs, pauseMs);
    QCOMPARE(d.finish, finish);
}

#include "tst_calibrationdisplay.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestCalibrationDisplay)
