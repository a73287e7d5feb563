/*
 * Checks the numeric helpers of core/numeric.h: a colour lookup, two rounding functions,
 * number-to-text conversion and a scale from values to screen positions. For rounding and text, Qt
 * Test first runs the _data() function and then calls the function of the same name once per row.
 * The text conversion is also compared with snprintf over a repeatable pseudo-random sample. The
 * tests share no data, but that comparison switches the thread's locale and has to put it back on
 * each way out.
 */
#include "core/numeric.h"

#include <QRandomGenerator>
#include <QtTest>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale.h>

namespace ZERAK_TEST_UNIT {

class TestNumeric : public QObject
{
    Q_OBJECT

private slots:
    void colorTable();
    void roundDecimals_data();
    void roundDecimals();
    void wholePart_data();
    void wholePart();
    void formatNumberC_data();
    void formatNumberC();
    void formatNumberCMatchesPrintf();
    void valueScale();
};

void TestNumeric::colorTable()
{
    const QVector<QColor> expected{
        {255, 0, 0},     {255, 255, 0}, {0, 255, 0},     {0, 255, 255},
        {255, 0, 255},   {128, 0, 0},   {0, 128, 0},     {0, 0, 128},
        {0, 128, 128},   {128, 0, 128}, {128, 128, 0},   {128, 128, 128},
        {192, 192, 192}, {0, 0, 0},     {255, 255, 255}, {255, 128, 128},
    };
    // A failed QCOMPARE returns from the test, so the loop below cannot index past the end of the
    // list.
    QCOMPARE(expected.size(), kSpectrumColorCount);
    for (int i = 0; i < kSpectrumColorCount; ++i) {
        QCOMPARE(SpectrumColor(i), expected[i]);
        QCOMPARE(SpectrumColor(i + 16), expected[i]);
    }
    // Indices wrap in both directions: -1 gives entry 15. A plain -1 % 16 is -1 in C++ and would
    // miss the table.
    QCOMPARE(SpectrumColor(-1), expected[15]);
}

void TestNumeric::roundDecimals_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<unsigned int>("n");
    QTest::addColumn<double>("rounded");

    // Exactly representable halves show the direction of rounding.
    QTest::newRow("negative half goes up") << -0.125 << 2u << -0.12;
    // Halves go toward plus infinity, not away from zero: 12.5 becomes 13, while the -12.5 of the
    // row above becomes -12. std::round would give -13 there.
    QTest::newRow("positive half goes up") << 0.125 << 2u << 0.13;
    QTest::newRow("-2.5 to integer") << -2.5 << 0u << -2.0;
    QTest::newRow("2.5 to integer") << 2.5 << 0u << 3.0;
    QTest::newRow("below half") << 33.3333 << 1u << 33.3;
    QTest::newRow("negative below half") << -1.24 << 1u << -1.2;
    QTest::newRow("one decimal of a percentage") << 66.66666 << 1u << 66.7;
    QTest::newRow("zero decimals") << 99.4 << 0u << 99.0;
}

void TestNumeric::roundDecimals()
{
    QFETCH(double, x);
    QFETCH(unsigned int, n);
    // QCOMPARE is fuzzy for doubles, so a result such as 0.13 need not match the literal to the
    // last bit.
    QTEST(RoundDecimals(x, n), "rounded");
}

void TestNumeric::wholePart_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("whole");

    // The deviation of 25, 27, 27, 25 as a running record computes it.
    QTest::newRow("one, a little short") << std::nextafter(1.0, 0.0) << 1.0;
    // nextafter yields the neighbouring double, the smallest possible error. For the value just
    // under 1 in the row above, a plain cast would cut to 0.
    QTest::newRow("one, a little over") << std::nextafter(1.0, 2.0) << 1.0;
    QTest::newRow("a large count, a little short")
        << std::nextafter(2147483000.0, 0.0) << 2147483000.0;
    QTest::newRow("a real fraction is cut") << 26.3333 << 26.0;
    // This bounds the tolerance from above: a gap of 0.0001 is a real fraction and must not be
    // lifted to 1.
    QTest::newRow("just below a whole, not by rounding") << 0.9999 << 0.0;
    // The gap is 0.5, but only 2.5e-10 of the value, so a tolerance that grows with the value must
    // stay below that.
    QTest::newRow("a half of a large count is cut") << 2000000000.5 << 2000000000.0;
    QTest::newRow("toward zero") << -2.75 << -2.0;
    QTest::newRow("negative, a little short") << std::nextafter(-3.0, 0.0) << -3.0;
    QTest::newRow("zero") << 0.0 << 0.0;
}

void TestNumeric::wholePart()
{
    QFETCH(double, x);
    QTEST(WholePart(x), "whole");
    // NaN compares unequal to itself, hence isnan. Neither of these two checks depends on the row.
    QVERIFY(std::isnan(WholePart(std::nan(""))));
    QCOMPARE(WholePart(std::numeric_limits<double>::infinity()),
             std::numeric_limits<double>::infinity());
}

void TestNumeric::formatNumberC_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<char>("format");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("f half") << 0.5 << 'f' << QByteArray("0.500000");
    QTest::newRow("f rounds") << 0.75 / 1024 << 'f' << QByteArray("0.000732");
    // The sign of negative zero is kept, as printf does.
    QTest::newRow("f negative zero") << -0.0 << 'f' << QByteArray("-0.000000");
    QTest::newRow("f large, no grouping") << 1234567.25 << 'f' << QByteArray("1234567.250000");
    // 0.1f widens to about 0.1000000015; six decimals hide the difference.
    QTest::newRow("f float widened") << double(0.1f) << 'f' << QByteArray("0.100000");
    QTest::newRow("f infinity") << std::numeric_limits<double>::infinity() << 'f'
                                << QByteArray("inf");
    QTest::newRow("g small") << 1e-5 << 'g' << QByteArray("1e-05");
    QTest::newRow("g trims zeros") << 0.25 << 'g' << QByteArray("0.25");
}

void TestNumeric::formatNumberC()
{
    QFETCH(double, value);
    QFETCH(char, format);
    QTEST(FormatNumberC(value, format, 6), "text");
}

// The C library in the C locale is the reference for the text formats.
void TestNumeric::formatNumberCMatchesPrintf()
{
    // uselocale changes only the calling thread. The old locale must be back in place before
    // freelocale, since freeing a locale in use is undefined.
    locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    QVERIFY(c);
    locale_t previous = uselocale(c);
    // The fixed seed repeats the same values on each run, so a failure can be reproduced.
    QRandomGenerator rng(1234);
    QVector<double> values{0.0, 1.0, -1.0, 0.5, 1e-7, 5e-7, 123456.789, 4095.0, 1e20, -3.25e-3};
    for (int i = 0; i < 2000; ++i) {
        quint32 bits = rng.generate();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        // Random bits reach widely different exponents, but also NaN, infinity and huge values,
        // which are dropped here.
        if (std::isfinite(f) && std::fabs(f) < 1e12f)
            values << double(f);
        values << rng.generateDouble() * 2.0 - 1.0;
    }
    for (double v : values) {
        for (char format : {'f', 'g'}) {
            char expected[512];
            std::snprintf(expected, sizeof expected, format == 'f' ? "%f" : "%g", v);
            const QByteArray got = FormatNumberC(v, format, 6);
            // QFAIL returns at once, so the locale is restored and freed before it. The message
            // prints 17 significant digits, enough to identify the exact double.
            if (got != QByteArray(expected)) {
                uselocale(previous);
                freelocale(c);
                QFAIL(qPrintable(QString("%1 %2: %3 != %4")
                                     .arg(format)
                                     .arg(v, 0, 'g', 17)
                                     .arg(QString(got), QString(expected))));
            }
        }
    }
    uselocale(previous);
    freelocale(c);
}

void TestNumeric::valueScale()
{
    CValueScale scale;
    scale.Init(0, 100);
    QCOMPARE(scale.ToScreen(0.0f), 100.0f);
    QCOMPARE(scale.ToScreen(1.0f), 0.0f);
    QCOMPARE(scale.ToScreen(0.25f), 75.0f);

    scale.Init(10, 200);
    QCOMPARE(scale.ToScreen(0.5f), 90.0f); // 200 - (100 + 10)

    // The full low end is not subtracted.
    scale.fullLow = -1.0f;
    scale.fullHigh = 1.0f;
    // 0 / 2 * 200 is 0, which leaves 200 - 10 = 190. Subtracting fullLow would give 1 / 2 * 200
    // and a result of 90.
    QCOMPARE(scale.ToScreen(0.0f), 190.0f);
    // An empty full range divides by 1.
    scale.fullLow = scale.fullHigh = 0.0f;
    QCOMPARE(scale.ToScreen(0.5f), 90.0f);

    scale.zoomed = true;
    scale.zoomLow = 0.5f;
    scale.zoomHigh = 1.0f;
    // Unlike the full range, the zoom range does subtract its low end: (0.75 - 0.5) / (1.0 - 0.5)
    // = 0.5.
    QCOMPARE(scale.ToScreen(0.75f), 90.0f); // 200 - (200 * 0.5 + 10)
    float lo = 0, hi = 0;
    scale.GetRange(&lo, &hi);
    QCOMPARE(lo, 0.5f);
    QCOMPARE(hi, 1.0f);
    scale.zoomed = false;
    scale.GetRange(&lo, &hi);
    QCOMPARE(lo, 0.0f);
    QCOMPARE(hi, 0.0f);

    // Init also resets the ranges: fullHigh was set to 0 above and must be 1 again.
    scale.Init(3, 4);
    QVERIFY(!scale.zoomed);
    QCOMPARE(scale.fullHigh, 1.0f);
    QCOMPARE(scale.zoomHigh, 1.0f);
}

#include "tst_numeric.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestNumeric)
