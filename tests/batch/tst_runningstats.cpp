// Running statistics: the worked values, exact deviations for large values
// close to each other, and the limits of an empty record.
#include "batch/runningstats.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace ZERAK_TEST_UNIT {

using Values = QVector<double>;

class TestRunningStats : public QObject
{
    Q_OBJECT

private slots:
    void empty();
    void series_data();
    void series();
    void deviationKeptUntilTwoDifferentValues();
};

void TestRunningStats::empty()
{
    RunningStats s;
    s.count = 7; // garbage before the initialisation
    s.stdDev = 3;
    InitRunningStats(s);
    QCOMPARE(s.count, 0.0);
    QCOMPARE(s.sum, 0.0);
    QCOMPARE(s.sumSquares, 0.0);
    QCOMPARE(s.mean, 0.0);
    QCOMPARE(s.stdDev, 0.0);
    QVERIFY(s.minimum == 1.7976931348623157e308);
    QVERIFY(s.maximum == -1.7976931348623157e308);
}

void TestRunningStats::series_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<double>("sum");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("stdDev");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::newRow("3 5 4") << Values{3, 5, 4} << 12.0 << 4.0 << std::sqrt(2.0 / 3.0) << 3.0
                           << 5.0;
    QTest::newRow("one value") << Values{-2.5} << -2.5 << -2.5 << 0.0 << -2.5 << -2.5;
    QTest::newRow("equal values") << Values{7, 7, 7, 7} << 28.0 << 7.0 << 0.0 << 7.0 << 7.0;
    // Sum of squares minus count times mean squared loses everything here:
    // the squares are near 1e18, where doubles are 128 apart.
    QTest::newRow("1e9 and 1e9+1")
        << Values{1e9, 1e9 + 1} << 2e9 + 1 << 1e9 + 0.5 << 0.5 << 1e9 << 1e9 + 1;
    QTest::newRow("1e9 + 4, 7, 13, 16")
        << Values{1e9 + 4, 1e9 + 7, 1e9 + 13, 1e9 + 16} << 4e9 + 40 << 1e9 + 10
        << std::sqrt(22.5) << 1e9 + 4 << 1e9 + 16;
    QTest::newRow("three equal 1e9+1")
        << Values{1e9 + 1, 1e9 + 1, 1e9 + 1} << 3e9 + 3 << 1e9 + 1 << 0.0 << 1e9 + 1 << 1e9 + 1;
}

void TestRunningStats::series()
{
    QFETCH(Values, values);
    QFETCH(double, sum);
    QFETCH(double, mean);
    QFETCH(double, stdDev);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    RunningStats s;
    InitRunningStats(s);
    double squares = 0;
    for (double v : values) {
        AddToRunningStats(s, v);
        squares += v * v;
    }
    QCOMPARE(s.count, double(values.size()));
    // Exact: no fuzzy compare may hide a lost digit.
    QVERIFY2(s.sum == sum, qPrintable(QString::number(s.sum, 'g', 17)));
    QVERIFY2(s.mean == mean, qPrintable(QString::number(s.mean, 'g', 17)));
    QVERIFY2(s.stdDev == stdDev, qPrintable(QString::number(s.stdDev, 'g', 17)));
    QVERIFY(s.minimum == minimum);
    QVERIFY(s.maximum == maximum);
    QVERIFY(s.sumSquares == squares);
    QVERIFY(s.countMeanSquared == s.count * s.mean * s.mean);
    QVERIFY(std::isfinite(s.stdDev));
}

void TestRunningStats::deviationKeptUntilTwoDifferentValues()
{
    RunningStats s;
    InitRunningStats(s);
    AddToRunningStats(s, 1e9);
    AddToRunningStats(s, 1e9);
    QCOMPARE(s.stdDev, 0.0);
    AddToRunningStats(s, 1e9 + 3);
    // Values 0, 0, 3 around 1e9: variance 2.
    QVERIFY2(s.stdDev == std::sqrt(2.0), qPrintable(QString::number(s.stdDev, 'g', 17)));
}

#include "tst_runningstats.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_APPLESS_MAIN(TestRunningStats)
