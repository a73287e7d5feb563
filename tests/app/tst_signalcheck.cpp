// The light check of a measured spectrum: codes at the boundaries of every
// limit, the quality modes, and the values it is computed from.
#include "app/signalcheck.h"
#include "core/spectrum.h"

#include <QtTest>

namespace ZERAK_TEST_UNIT {

// Each check calls a static function of CSignalCheck with plain numbers or a small spectrum, so no
// device or settings are involved. Code() turns a light difference, a range in percent and a
// quality into a code; the other slots check how the first two are computed and what a code leads
// to.
class TestSignalCheck : public QObject
{
    Q_OBJECT

private slots:
    void code_data();
    void code();
    void lightDifference_data();
    void lightDifference();
    void rangePercent_data();
    void rangePercent();
    void acceptPixel_data();
    void acceptPixel();
    void rejectedMarks_data();
    void rejectedMarks();
};

// v is the light difference, p the range in percent, q the quality and use the quality mode. The
// codes are 0 for good light, 1 for dark, 2 for too little light difference and 3 for overflow.
void TestSignalCheck::code_data()
{
    QTest::addColumn<qint64>("v");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("q");
    QTest::addColumn<int>("use");
    QTest::addColumn<int>("expected");

    // Limits: low 20 %, high 300, light distance 150, signal quality 60.
    QTest::newRow("distance reached") << qint64(150) << 50.0 << 0.0 << 0 << 2;
    // The distance works in both directions and includes its limit: -150 still counts as no
    // difference, -151 is past it.
    QTest::newRow("distance reached below") << qint64(-150) << 50.0 << 0.0 << 0 << 2;
    QTest::newRow("just past distance") << qint64(151) << 50.0 << 0.0 << 0 << 0;
    QTest::newRow("past distance below") << qint64(-151) << 50.0 << 0.0 << 0 << 0;
    QTest::newRow("no difference, full range") << qint64(0) << 100.0 << 0.0 << 0 << 2;
    // The limit itself is still good; overflow starts at 301.
    QTest::newRow("high limit itself") << qint64(300) << 50.0 << 0.0 << 0 << 0;
    QTest::newRow("past high limit") << qint64(301) << 50.0 << 0.0 << 0 << 3;
    // Both faults apply here, and overflow is the one reported. Changing the order of the two
    // checks would turn this into 1.
    QTest::newRow("overflow before dark") << qint64(301) << 0.0 << 0.0 << 0 << 3;
    // The low limit is inclusive on the good side: 20.0 passes and 19.99 is dark.
    QTest::newRow("low limit itself") << qint64(200) << 20.0 << 0.0 << 0 << 0;
    QTest::newRow("below low limit") << qint64(200) << 19.99 << 0.0 << 0 << 1;
    QTest::newRow("far below, dark") << qint64(-5000) << 0.0 << 0.0 << 0 << 1;

    // 1: a quality above the signal quality passes codes 2 and 3 only.
    QTest::newRow("1: no difference, good quality") << qint64(0) << 50.0 << 61.0 << 1 << 0;
    // The quality must be above 60 to lift a code, so exactly 60 leaves the 2 in place.
    QTest::newRow("1: no difference, quality at limit") << qint64(0) << 50.0 << 60.0 << 1 << 2;
    QTest::newRow("1: overflow, good quality") << qint64(400) << 50.0 << 61.0 << 1 << 0;
    // Even the best quality does not lift code 1.
    QTest::newRow("1: dark stays") << qint64(200) << 5.0 << 100.0 << 1 << 1;
    QTest::newRow("1: good stays") << qint64(200) << 50.0 << 0.0 << 1 << 0;

    // 2: a quality below the signal quality fails anything.
    QTest::newRow("2: good light, poor quality") << qint64(200) << 50.0 << 59.0 << 2 << 2;
    QTest::newRow("2: good light, quality at limit") << qint64(200) << 50.0 << 60.0 << 2 << 0;
    // Poor quality replaces the other codes as well: dark becomes 2 here and overflow becomes 2 in
    // the next row. Good quality in this mode lifts nothing, so the 3 in the last row stays.
    QTest::newRow("2: dark, poor quality") << qint64(200) << 5.0 << 59.0 << 2 << 2;
    QTest::newRow("2: overflow, poor quality") << qint64(400) << 50.0 << 59.0 << 2 << 2;
    QTest::newRow("2: overflow, good quality") << qint64(400) << 50.0 << 99.0 << 2 << 3;

    // Values other than 1 and 2 switch the quality off: 99 does not lift the 2 here, and 0 does
    // not fail the good light in the next row.
    QTest::newRow("3: like off") << qint64(0) << 50.0 << 99.0 << 3 << 2;
    QTest::newRow("-1: like off") << qint64(200) << 50.0 << 0.0 << -1 << 0;
}

void TestSignalCheck::code()
{
    QFETCH(qint64, v);
    QFETCH(double, p);
    QFETCH(double, q);
    QFETCH(int, use);
    QFETCH(int, expected);
    // The four limits and the mode are set here, so the expected codes do not depend on the
    // defaults of SLightLimits.
    SLightLimits limits;
    limits.lowLight = 20;
    limits.highLight = 300;
    limits.lightDistance = 150;
    limits.signalQuality = 60;
    limits.useSignalQuality = use;
    QCOMPARE(CSignalCheck::Code(v, p, q, limits), expected);
}

void TestSignalCheck::lightDifference_data()
{
    QTest::addColumn<int>("pixel");
    QTest::addColumn<int>("reference");
    QTest::addColumn<qint64>("expected");

    // Pixel i holds 1000 + 10 i; pixel 31 holds the largest raw value.
    QTest::newRow("above reference") << 13 << 900 << qint64(230);
    // 1020 - 1500 = -480: the result is signed although the raw values are not.
    QTest::newRow("below reference") << 2 << 1500 << qint64(-480);
    QTest::newRow("first pixel") << 0 << 0 << qint64(1000);
    // 4294967295 - (-1) needs 33 bits. Subtracting in 32 bits would wrap to 0.
    QTest::newRow("no wrap at the top") << 31 << -1 << qint64(4294967296LL);
    // A pixel outside the spectrum yields 0 instead of reading past the data.
    QTest::newRow("pixel before the spectrum") << -1 << 900 << qint64(0);
    QTest::newRow("pixel past the spectrum") << 24 << 900 << qint64(0);
}

void TestSignalCheck::lightDifference()
{
    QFETCH(int, pixel);
    QFETCH(int, reference);
    QFETCH(qint64, expected);
    CSpectrum spectrum(32);
    for (int i = 0; i < 32; ++i)
        spectrum.raw.Set(i, 1000u + 10u * unsigned(i));
    spectrum.raw.Set(31, 0xFFFFFFFFu);
    // The row is recognised by its tag, so renaming it there means renaming it here. With 24
    // pixels the last index is 23; without the cut, pixel 24 would give 1240 - 900 = 340.
    if (QByteArray(QTest::currentDataTag()) == "pixel past the spectrum")
        spectrum.SetPixelCount(24);
    QCOMPARE(CSignalCheck::LightDifference(spectrum, pixel, reference), expected);
}

void TestSignalCheck::rangePercent_data()
{
    QTest::addColumn<unsigned>("low");
    QTest::addColumn<unsigned>("high");
    QTest::addColumn<int>("fullScale");
    QTest::addColumn<double>("expected");

    // The range is highest minus lowest raw value in percent of full scale: 850 / 3400 is 25 %.
    QTest::newRow("a quarter") << 200u << 1050u << 3400 << 25.0;
    QTest::newRow("exactly 1") << 100u << 134u << 3400 << 1.0;
    // 33 / 3400 is about 0.97 %, and anything below 1 is reported as 0. One count more, 34, gives
    // exactly 1 and is kept.
    QTest::newRow("below 1") << 100u << 133u << 3400 << 0.0;
    QTest::newRow("flat") << 500u << 500u << 3400 << 0.0;
    QTest::newRow("full scale 0") << 0u << 3000u << 0 << 0.0;
    QTest::newRow("negative full scale") << 0u << 3000u << -3400 << 0.0;
    // The result is not capped at 100: 6800 / 3400 gives 200.
    QTest::newRow("over full scale") << 0u << 6800u << 3400 << 200.0;
}

void TestSignalCheck::rangePercent()
{
    QFETCH(unsigned, low);
    QFETCH(unsigned, high);
    QFETCH(int, fullScale);
    QFETCH(double, expected);
    CSpectrum spectrum(32);
    // The filler lies between the two extremes, 625 for 200 and 1050, so the pixels set below
    // remain the lowest and the highest.
    for (int i = 0; i < 32; ++i)
        spectrum.raw.Set(i, (low + high) / 2);
    spectrum.raw.Set(3, low);
    spectrum.raw.Set(20, high);
    QCOMPARE(CSignalCheck::RangePercent(spectrum, fullScale), expected);
}

// A candidate is taken if it lies from 0 to pixelCount - 1; otherwise the current pixel is kept.
// With 16 pixels 15 is taken and 16 refused, and with no pixels even 1 is refused.
void TestSignalCheck::acceptPixel_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("candidate");
    QTest::addColumn<int>("pixelCount");
    QTest::addColumn<int>("expected");

    QTest::newRow("first pixel") << 13 << 0 << 32 << 0;
    QTest::newRow("last pixel") << 13 << 31 << 32 << 31;
    QTest::newRow("one past the last") << 13 << 32 << 32 << 13;
    QTest::newRow("negative") << 13 << -1 << 32 << 13;
    QTest::newRow("fewer pixels, inside") << 5 << 15 << 16 << 15;
    QTest::newRow("fewer pixels, past") << 5 << 16 << 16 << 5;
    QTest::newRow("far out") << 7 << 1 << 0 << 7;
}

void TestSignalCheck::acceptPixel()
{
    QFETCH(int, current);
    QFETCH(int, candidate);
    QFETCH(int, pixelCount);
    QFETCH(int, expected);
    QCOMPARE(CSignalCheck::AcceptPixel(current, candidate, pixelCount), expected);
}

void TestSignalCheck::rejectedMarks_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("pseudoId");
    QTest::addColumn<QColor>("colour");

    // An invalid QColor means that good light has no replay colour of its own, and -1 goes with it
    // as the id.
    QTest::newRow("good light, no range") << 0 << -1 << QColor();
    QTest::newRow("dark") << 1 << -2 << QColor(0, 0, 0);
    QTest::newRow("no light difference") << 2 << 0 << QColor(255, 255, 255);
    QTest::newRow("overflow") << 3 << -3 << QColor(255, 128, 0, 255);
}

void TestSignalCheck::rejectedMarks()
{
    QFETCH(int, code);
    QFETCH(int, pseudoId);
    QFETCH(QColor, colour);
    QCOMPARE(CSignalCheck::PseudoMaterialId(code), pseudoId);
    QCOMPARE(CSignalCheck::ReplayColour(code), colour);
}

#include "tst_signalcheck.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestSignalCheck)
