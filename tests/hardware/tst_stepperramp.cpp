/*
 * Checks the integer arithmetic of a stepper ramp whose step period shrinks from a start value to
 * an end value. The tests fill a StepperRamp through one of three initialisers and then query
 * StepperRampPeriod, which takes the ramp and a step number. Fixed expected values pin the default
 * ramp, and the other tests cover its shape, the shortest accepted length and refused arguments.
 * Each test builds its own ramp, so they share no state and can run in any order.
 */
#include "hardware/stepperramp.h"

#include <QtTest>

namespace ZERAK_TEST_UNIT {

class TestStepperRamp : public QObject
{
    Q_OBJECT

private slots:
    void defaultRampGolden_data();
    void defaultRampGolden();
    void initialisersAgreeWithTheDefault();
    void shortestRamp();
    void periodFallsMonotonicallyAndStaysAboveTheEnd();
    void rejectsArgumentsOutsideTheLimits_data();
    void rejectsArgumentsOutsideTheLimits();
};

void TestStepperRamp::defaultRampGolden_data()
{
    QTest::addColumn<quint32>("step");
    QTest::addColumn<quint32>("period");
    QTest::newRow("0") << 0u << 5000u;
    // Still the start period: the fall is too small here to show in whole units.
    QTest::newRow("91") << 91u << 5000u;
    QTest::newRow("1000") << 1000u << 4983u;
    QTest::newRow("100000") << 100000u << 3572u;
    QTest::newRow("3000000") << 3000000u << 384u;
    QTest::newRow("6000000") << 6000000u << 200u;
}

void TestStepperRamp::defaultRampGolden()
{
    QFETCH(quint32, step);
    QFETCH(quint32, period);
    StepperRamp ramp;
    DefaultStepperRamp(&ramp);
    QCOMPARE(StepperRampPeriod(ramp, step), period);
}

void TestStepperRamp::initialisersAgreeWithTheDefault()
{
    StepperRamp def, byPeriod, byHz;
    DefaultStepperRamp(&def);
    QVERIFY(InitStepperRamp(&byPeriod, 6000000, 200, 5000));
    // The same numbers in swapped roles: 200 Hz is the start, with period 1000000 / 200 = 5000,
    // and 5000 Hz is the end, with period 200.
    QVERIFY(InitStepperRampHz(&byHz, 6000000, 200, 5000));
    for (const StepperRamp *r : {&byPeriod, &byHz}) {
        QCOMPARE(r->steps, def.steps);
        QCOMPARE(r->endPeriod, def.endPeriod);
        QCOMPARE(r->startPeriod, def.startPeriod);
        QCOMPARE(r->ratio, def.ratio);
        QCOMPARE(r->positionScale, def.positionScale);
    }
    // Pins the default itself, as the loop only shows that the three agree. 200 * 65536 / 5000 is
    // 2621.44, cut to 2621.
    QCOMPARE(def.ratio, quint16(2621));
    QCOMPARE(def.positionScale, 2863u);
}

void TestStepperRamp::shortestRamp()
{
    StepperRamp ramp;
    QVERIFY(InitStepperRamp(&ramp, 4, 200, 5000));
    // The scale fills all 32 bits at 4 steps, the smallest count accepted; 3 is refused below.
    QCOMPARE(ramp.positionScale, 0xffffffffu);
    for (quint32 step = 0; step < 4; ++step)
        QCOMPARE(StepperRampPeriod(ramp, step), 5000u);
    QCOMPARE(StepperRampPeriod(ramp, 4), 200u);
}

void TestStepperRamp::periodFallsMonotonicallyAndStaysAboveTheEnd()
{
    StepperRamp ramp;
    DefaultStepperRamp(&ramp);
    quint32 previous = StepperRampPeriod(ramp, 0);
    // The stride of 997 keeps the run short. Its last multiple is 5999946, so the end step itself
    // is left to the 6000000 row above.
    for (quint32 step = 0; step <= ramp.steps; step += 997) {
        const quint32 p = StepperRampPeriod(ramp, step);
        QVERIFY(p <= previous);
        QVERIFY(p >= ramp.endPeriod);
        previous = p;
    }
    // Past the end the ramp holds its end period.
    QCOMPARE(StepperRampPeriod(ramp, ramp.steps + 100000), 200u);
}

void TestStepperRamp::rejectsArgumentsOutsideTheLimits_data()
{
    QTest::addColumn<bool>("hz");
    QTest::addColumn<quint32>("steps");
    // End period then start period, or start frequency then end frequency when hz is true.
    QTest::addColumn<quint32>("first");
    QTest::addColumn<quint32>("second");
    QTest::newRow("3 steps") << false << 3u << 200u << 5000u;
    QTest::newRow("0 steps") << false << 0u << 200u << 5000u;
    QTest::newRow("end period 0") << false << 100u << 0u << 5000u;
    QTest::newRow("start period 0") << false << 100u << 200u << 0u;
    QTest::newRow("end equals start") << false << 100u << 500u << 500u;
    QTest::newRow("end above start") << false << 100u << 600u << 500u;
    // 70000 exceeds 65535, the largest 16-bit value.
    QTest::newRow("start beyond 16 bits") << false << 100u << 200u << 70000u;
    QTest::newRow("start frequency 0") << true << 100u << 0u << 5000u;
    QTest::newRow("end frequency 0") << true << 100u << 200u << 0u;
    QTest::newRow("frequencies reversed") << true << 100u << 5000u << 200u;
    QTest::newRow("3 steps in Hz") << true << 3u << 200u << 5000u;
}

void TestStepperRamp::rejectsArgumentsOutsideTheLimits()
{
    QFETCH(bool, hz);
    QFETCH(quint32, steps);
    QFETCH(quint32, first);
    QFETCH(quint32, second);
    StepperRamp ramp;
    // Filled with valid values first, so the zeros below prove that a refused call clears the
    // ramp.
    DefaultStepperRamp(&ramp);
    const bool ok = hz ? InitStepperRampHz(&ramp, steps, first, second)
                       : InitStepperRamp(&ramp, steps, first, second);
    QVERIFY(!ok);
    QCOMPARE(ramp.steps, 0u);
    QCOMPARE(ramp.positionScale, 0u);
    // An empty ramp answers 0 instead of dividing by zero.
    QCOMPARE(StepperRampPeriod(ramp, 0), 0u);
    QCOMPARE(StepperRampPeriod(ramp, 10), 0u);
}

#include "tst_stepperramp.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestStepperRamp)
