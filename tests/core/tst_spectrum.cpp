/*
 * Checks the figures a CSpectrum derives from its pixels: normalised values, noise and quality,
 * scan variation, offset, averages and the min/max envelope. The helpers set the pixel count first
 * and then fill the raw or normalised values; a spectrum works on the pixels below that count, at
 * most 32. Normalize() and ComputeMeanOffset() take an array of two spectra, with the reference at
 * index 1. ScanVariation() keeps its rows in a ring shared by all spectra, so init() resets it
 * before each test. The extremes of a container are cached, which is why tests read them again
 * after changing values.
 */
#include "core/spectrum.h"

#include <QtTest>
#include <limits>

namespace ZERAK_TEST_UNIT {

namespace {

// Takes 1 to 32 values. SetPixelCount() ignores other sizes, and the loop would then write past
// the count still in force. The normalised values stay as they were.
void SetRaw(CSpectrum &s, const QVector<unsigned int> &values)
{
    s.SetPixelCount(values.size());
    for (int i = 0; i < values.size(); ++i)
        s.raw.Set(i, values[i]);
}

// Sets the count for the raw values too, so SetRaw() and SetNorm() on one spectrum need lists of
// equal length.
void SetNorm(CSpectrum &s, const QVector<float> &values)
{
    s.SetPixelCount(values.size());
    for (int i = 0; i < values.size(); ++i)
        s.normalized.Set(i, values[i]);
}

QVector<float> Norm(CSpectrum &s)
{
    QVector<float> v;
    for (int i = 0; i < s.PixelCount(); ++i)
        v << *s.normalized.At(i);
    return v;
}

QVector<unsigned int> Raw(CSpectrum &s)
{
    QVector<unsigned int> v;
    for (int i = 0; i < s.PixelCount(); ++i)
        v << *s.raw.At(i);
    return v;
}

bool FuzzyEqual(const QVector<float> &a, const QVector<float> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > 1e-6f)
            return false;
    return true;
}

} // namespace

class TestSpectrum : public QObject
{
    Q_OBJECT

private slots:
    void init() { CSpectrum::ResetScanVariation(); }

    void constructionDefaults();
    void pixelCountKeepsContainersInStep();
    void emptiness();
    void normalize_data();
    void normalize();
    void normalizeLeavesRawAndCleanExtremes();
    void noiseAndQuality_data();
    void noiseAndQuality();
    void scanVariationSharesOneRing();
    void scanVariationWrapsInStorageOrder();
    void scanVariationDoesNotOverflow();
    void meanOffset_data();
    void meanOffset();
    void results();
    void copyFromTakesTheSourceWhole_data();
    void copyFromTakesTheSourceWhole();
    void averageOfVisibleSpectra();
    void averageCountsTargetAsZeros();
    void averageOverTheSharedPixels();
    void envelope();
    void clearAndSetAll();
    void rawRangePercent_data();
    void rawRangePercent();
    void textLine();
};

void TestSpectrum::constructionDefaults()
{
    CSpectrum s;
    QCOMPARE(s.PixelCount(), 32);
    QVERIFY(!s.color.isValid());
    QCOMPARE(s.lineWidth, 2.0f);
    QCOMPARE(s.penStyle, 1);
    QVERIFY(s.visible);
    QVERIFY(!s.foreground && !s.freeze && !s.outOfRange && !s.uncertain);
    QVERIFY(s.filePath.isEmpty());
    QVERIFY(s.results.isEmpty());
    for (int i = 0; i < 32; ++i) {
        QCOMPARE(*s.raw.At(i), 0u);
        QCOMPARE(*s.normalized.At(i), 0.5f);
        // The envelope starts inside out, minimum 4096 and maximum 0, so that a first raw value
        // between them sets both.
        QCOMPARE(*s.minRaw.At(i), 4096u);
        QCOMPARE(*s.maxRaw.At(i), 0u);
        QCOMPARE(*s.minNormalized.At(i), 1.0f);
        QCOMPARE(*s.maxNormalized.At(i), 0.0f);
        QCOMPARE(s.screenX[i], 0);
    }
    float lo = 0, hi = 0;
    s.normalized.GetMinMax(&lo, &hi);
    QCOMPARE(lo, 0.5f);
    QCOMPARE(hi, 0.5f);

    CSpectrum small(5);
    QCOMPARE(small.PixelCount(), 5);
    QCOMPARE(small.raw.Count(), 5);
    // Arrays beyond the count start defined as well.
    QCOMPARE(*small.raw.At(31), 0u);
    QCOMPARE(*small.normalized.At(31), 0.5f);

    // The constructor answers a bad count with the full 32 pixels, while SetPixelCount() keeps the
    // count it had.
    CSpectrum bad(0);
    QCOMPARE(bad.PixelCount(), 32);
    QCOMPARE(bad.raw.Count(), 32);
}

void TestSpectrum::pixelCountKeepsContainersInStep()
{
    CSpectrum s;
    s.SetPixelCount(20);
    QCOMPARE(s.PixelCount(), 20);
    for (CRawValues *c : {&s.raw, &s.minRaw, &s.maxRaw})
        QCOMPARE(c->Count(), 20);
    for (CNormValues *c : {&s.normalized, &s.minNormalized, &s.maxNormalized})
        QCOMPARE(c->Count(), 20);

    for (int bad : {0, -1, 33, 1000}) {
        s.SetPixelCount(bad);
        QCOMPARE(s.PixelCount(), 20);
        QCOMPARE(s.raw.Count(), 20);
    }
    s.SetPixelCount(1);
    QCOMPARE(s.normalized.Count(), 1);
    s.SetPixelCount(32);
    QCOMPARE(s.maxNormalized.Count(), 32);
}

// IsEmpty(true) looks at the raw values, empty when all are 0. IsEmpty(false) looks at the
// normalised values, where 0 and the start value 0.5 both pass as empty; 0.25 does not.
void TestSpectrum::emptiness()
{
    CSpectrum s(4);
    QVERIFY(s.IsEmpty(true));
    QVERIFY(s.IsEmpty(false)); // all 0.5
    SetNorm(s, {0.0f, 0.5f, 0.0f, 0.5f});
    QVERIFY(s.IsEmpty(false));
    s.normalized.Set(2, 0.25f);
    QVERIFY(!s.IsEmpty(false));
    s.raw.Set(3, 1);
    QVERIFY(!s.IsEmpty(true));
    // Only the pixel count counts.
    s.SetPixelCount(3);
    QVERIFY(s.IsEmpty(true));
}

void TestSpectrum::normalize_data()
{
    using U = QVector<unsigned int>;
    QTest::addColumn<U>("raw");
    QTest::addColumn<U>("dark");
    QTest::addColumn<U>("reference");
    QTest::addColumn<QVector<float>>("expected");

    // Each pixel gives (raw - dark) / (reference - dark), then the smallest and largest quotient
    // are stretched to 0 and 1. Here (600 - 100) / 1000 = 0.5, and the span is already 0 to 1.
    QTest::newRow("already spans 0..1")
        << U{100, 600, 1100, 350} << U{100, 100, 100, 100} << U{1100, 1100, 1100, 1100}
        << QVector<float>{0.0f, 0.5f, 1.0f, 0.25f};
    QTest::newRow("reference equal to dark gives 0.5")
        << U{0, 999, 100, 25} << U{0, 50, 0, 0} << U{100, 50, 100, 100}
        << QVector<float>{0.0f, 0.5f, 1.0f, 0.25f};
    // The quotients are -0.5, 0, 1 and 0.5, a span of 1.5; the second becomes 0.5 / 1.5 = 1/3. The
    // subtraction must be signed, as 50 - 100 would wrap around in unsigned arithmetic.
    QTest::newRow("raw below dark is rescaled like any value")
        << U{50, 100, 200, 150} << U{100, 100, 100, 100} << U{200, 200, 200, 200}
        << QVector<float>{0.0f, 1.0f / 3.0f, 1.0f, 2.0f / 3.0f};
    QTest::newRow("all quotients equal give 0.5")
        << U{150, 150, 150, 150} << U{100, 100, 100, 100} << U{200, 200, 200, 200}
        << QVector<float>{0.5f, 0.5f, 0.5f, 0.5f};
    // The quotients are -1, -0.5, -0.1 and -0.4. The search for the maximum starts at 0, so the
    // span is 1 and the third value becomes -0.1 + 1 = 0.9 instead of 1.
    QTest::newRow("all quotients negative: maximum stays 0")
        << U{0, 50, 90, 60} << U{100, 100, 100, 100} << U{200, 200, 200, 200}
        << QVector<float>{0.0f, 0.5f, 0.9f, 0.6f};
    QTest::newRow("reference below dark") << U{100, 200, 300} << U{300, 300, 300}
                                          << U{100, 100, 100} << QVector<float>{1.0f, 0.5f, 0.0f};
}

void TestSpectrum::normalize()
{
    QFETCH(QVector<unsigned int>, raw);
    QFETCH(QVector<unsigned int>, dark);
    QFETCH(QVector<unsigned int>, reference);
    QFETCH(QVector<float>, expected);

    CSpectrum pair[2];
    SetRaw(pair[0], dark);
    SetRaw(pair[1], reference);
    CSpectrum s;
    SetRaw(s, raw);
    s.Normalize(pair);
    const QVector<float> got = Norm(s);
    QVERIFY2(FuzzyEqual(got, expected), qPrintable(QString("got %1").arg([&] {
                 QStringList l;
                 for (float v : got)
                     l << QString::number(v);
                 return l.join(' ');
             }())));
}

void TestSpectrum::normalizeLeavesRawAndCleanExtremes()
{
    CSpectrum pair[2];
    SetRaw(pair[0], {10, 10, 10});
    SetRaw(pair[1], {20, 20, 20});
    CSpectrum s;
    SetRaw(s, {10, 15, 20});
    s.normalized.Set(0, 7.0f); // stale values are overwritten
    s.Normalize(pair);
    QCOMPARE(Raw(s), (QVector<unsigned int>{10, 15, 20}));
    QVERIFY(!s.normalized.IsDirty());
    float lo = -1, hi = -1;
    int iLo = -2, iHi = -2;
    s.normalized.GetMinMax(&lo, &hi);
    s.normalized.GetMinMaxIndex(&iLo, &iHi);
    QCOMPARE(lo, 0.0f);
    QCOMPARE(hi, 1.0f);
    QCOMPARE(iLo, 0);
    QCOMPARE(iHi, 2);

    s.Normalize(nullptr); // nothing to normalise against
    QCOMPARE(Norm(s), (QVector<float>{0.0f, 0.5f, 1.0f}));
}

void TestSpectrum::noiseAndQuality_data()
{
    QTest::addColumn<QVector<float>>("values");
    QTest::addColumn<double>("noise");
    QTest::addColumn<double>("quality");

    QTest::newRow("straight") << QVector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f} << 0.0 << 100.0;
    QTest::newRow("interior values below the neighbours' mean")
        << QVector<float>{1.0f, 0.25f, 0.0f, 0.25f, 1.0f} << 0.0 << 100.0;
    // One kink of 0.25: sqrt = 0.5, times 1000 = 500;
    // (4096 - 500) * 100 / 4096 = 87.79 -> 88.
    QTest::newRow("one kink") << QVector<float>{0.0f, 0.25f, 0.0f, 0.0f} << 500.0 << 88.0;
    // Pixels 1, 3 and so on up to 29 hold 1 between two zeros, 1 above their neighbours' mean.
    // That is 15 kinks of sqrt(1) * 1000, together 15000; the root is taken per kink, not of the
    // sum. The percentage would be negative and is held at 0.
    QVector<float> zigzag;
    for (int i = 0; i < 32; ++i)
        zigzag << float(i % 2);
    QTest::newRow("noise figure beyond 4096") << zigzag << 15000.0 << 0.0;
    QTest::newRow("two pixels") << QVector<float>{0.0f, 1.0f} << 0.0 << 100.0;
}

void TestSpectrum::noiseAndQuality()
{
    QFETCH(QVector<float>, values);
    CSpectrum s;
    SetNorm(s, values);
    QTEST(s.Noise(), "noise");
    // The member quality holds the result of whichever method ran last: the noise figure after
    // Noise(), the percentage after Quality(). The order of these checks depends on it.
    QTEST(s.quality, "noise");
    QTEST(s.Quality(true), "quality");
    QTEST(s.Quality(false), "quality");
    QTEST(s.quality, "quality");
}

void TestSpectrum::scanVariationSharesOneRing()
{
    CSpectrum a(2);
    SetRaw(a, {10, 20});
    // First call: one filled row against 99 zero rows; only the step from
    // row 0 to row 1 counts: (100 + 400) / 100 per pixel -> 1 + 4.
    QCOMPARE(a.ScanVariation(), 5u);
    // Another spectrum fills row 1: pixel 0 runs 10 -> 30 -> 0
    // ((400 + 900) / 100 = 13), pixel 1 runs 20 -> 20 -> 0 (400 / 100 = 4).
    CSpectrum b(2);
    SetRaw(b, {30, 20});
    QCOMPARE(b.ScanVariation(), 17u);

    // The reset has to clear the rows and also return to row 0. If writing went on at row 2, the
    // steps into and out of that row would both count and give 26 instead of 13.
    CSpectrum::ResetScanVariation();
    QCOMPARE(b.ScanVariation(), 13u); // (900 + 400) / 100 per pixel: 9 + 4
}

void TestSpectrum::scanVariationWrapsInStorageOrder()
{
    CSpectrum s(1);
    SetRaw(s, {10});
    unsigned int last = 0;
    // All 100 rows must be filled before the figure is 0; after 99 calls the step from row 98 to
    // the zero row 99 still gives 100 / 100 = 1.
    for (int i = 0; i < 100; ++i)
        last = s.ScanVariation();
    QCOMPARE(last, 0u); // every row holds 10

    // The 101st spectrum overwrites row 0; only the step to row 1 differs.
    SetRaw(s, {20});
    // The step from row 99 back to row 0 is not counted, else the result would be 2.
    QCOMPARE(s.ScanVariation(), 1u); // (10 - 20)^2 / 100
}

void TestSpectrum::scanVariationDoesNotOverflow()
{
    // A pixel gives 2^62 / 100, about 4.6e16. The sum over 32 pixels, about 1.5e18, fits 64 bits
    // if the division comes before adding; undivided it would be 2^67.
    CSpectrum s(32);
    for (int i = 0; i < 32; ++i)
        s.raw.Set(i, 0x80000000u);
    // Each square alone exceeds 32 bits; the figure saturates.
    QCOMPARE(s.ScanVariation(), 0xFFFFFFFFu);
}

void TestSpectrum::meanOffset_data()
{
    using U = QVector<unsigned int>;
    QTest::addColumn<U>("raw");
    QTest::addColumn<U>("reference");
    QTest::addColumn<int>("offset");

    // The three pixels at each end are left out. With six pixels none is left, and the mean must
    // be 0 rather than a division by zero.
    QTest::newRow("six pixels") << U{9, 9, 9, 9, 9, 9} << U{0, 0, 0, 0, 0, 0} << 0;
    // Pixels 3..n-4 of 8: 3 and 4.
    QTest::newRow("positive") << U{0, 0, 0, 110, 130, 0, 0, 0}
                              << U{100, 100, 100, 100, 100, 100, 100, 100} << 20;
    // The differences at pixels 3 and 4 are -10 and -5: -15 / 2 = -7.5 gives -7. The 500s at the
    // ends must not count.
    QTest::newRow("negative truncates toward zero")
        << U{500, 0, 0, 90, 95, 0, 0, 500} << U{0, 0, 0, 100, 100, 0, 0, 0} << -7;
    QTest::newRow("seven pixels") << U{0, 0, 0, 42, 0, 0, 0} << U{0, 0, 0, 0, 0, 0, 0} << 42;
}

void TestSpectrum::meanOffset()
{
    QFETCH(QVector<unsigned int>, raw);
    QFETCH(QVector<unsigned int>, reference);
    QFETCH(int, offset);
    CSpectrum pair[2];
    SetRaw(pair[1], reference);
    CSpectrum s;
    SetRaw(s, raw);
    s.meanOffset = 12345;
    QCOMPARE(s.ComputeMeanOffset(pair), offset);
    QCOMPARE(s.meanOffset, offset);
    // These calls depend on their order. With true the offset is worked out again from the pair,
    // and without a pair that gives 0; the last line passes a pair but reads the stored 0 back.
    QCOMPARE(s.MeanOffset(false, nullptr), offset);
    QCOMPARE(s.MeanOffset(true, pair), offset);
    QCOMPARE(s.MeanOffset(true, nullptr), 0);
    QCOMPARE(s.MeanOffset(false, pair), 0);
}

void TestSpectrum::results()
{
    CSpectrum s;
    int id = 99, score = 99;
    QString name = "x";
    QVERIFY(!s.GetResult(0, &id, &score, &name));
    QCOMPARE(id, 99);

    s.SetResult(1, 7, 85, "PP");
    s.SetResult(0, 3, 90, "PE");
    QVERIFY(s.GetResult(1, &id, &score, &name));
    QCOMPARE(id, 7);
    QCOMPARE(score, 85);
    QCOMPARE(name, QString("PP"));
    QVERIFY(s.GetResult(0, nullptr, nullptr, nullptr));
    QVERIFY(!s.GetResult(2, &id, &score, &name));

    s.SetResult(1, 8, 10, "PS"); // replaces
    QVERIFY(s.GetResult(1, &id, &score, &name));
    QCOMPARE(name, QString("PS"));

    s.ClearResults();
    QVERIFY(!s.GetResult(0, &id, &score, &name));
    QVERIFY(!s.GetResult(1, &id, &score, &name));
    QCOMPARE(s.results.size(), 2); // marked empty, not removed
    QCOMPARE(s.results[1].materialId, -1);
}

void TestSpectrum::copyFromTakesTheSourceWhole_data()
{
    QTest::addColumn<int>("sourceCount");
    QTest::addColumn<int>("targetCount");
    QTest::newRow("into a shorter target") << 32 << 10;
    QTest::newRow("into a 1-pixel target") << 32 << 1;
    QTest::newRow("into a longer target") << 1 << 32;
    QTest::newRow("same count") << 32 << 32;
}

void TestSpectrum::copyFromTakesTheSourceWhole()
{
    QFETCH(int, sourceCount);
    QFETCH(int, targetCount);
    CSpectrum source(sourceCount);
    for (int i = 0; i < sourceCount; ++i) {
        source.raw.Set(i, 100u + unsigned(i));
        // i + 1 over 33 runs from 1/33 to 32/33 and never meets the start value 0.5 or the
        // target's 0.99, so a pixel that was not copied is recognised.
        source.normalized.Set(i, float(i + 1) / 33.0f);
    }
    source.UpdateEnvelope();
    source.name = "source";
    source.freeze = true;
    source.drawnFlat = true;
    source.color = Qt::red;

    CSpectrum target(targetCount);
    for (int i = 0; i < targetCount; ++i) {
        target.raw.Set(i, 9000u);
        target.normalized.Set(i, 0.99f);
    }
    target.UpdateEnvelope();
    target.name = "target";
    target.filePath = "/x.SPC";
    target.color = Qt::blue;
    target.lineWidth = 3.0f;
    target.SetResult(0, 1, 50, "PE");
    target.screenX[0] = 17;
    unsigned int hi = 0;
    target.raw.GetMinMax(nullptr, &hi); // cache the old extremes

    target.CopyFrom(&source, true);
    // Every pixel of the source and none of the target's own.
    QCOMPARE(target.PixelCount(), sourceCount);
    QCOMPARE(target.raw.Count(), sourceCount);
    QCOMPARE(target.normalized.Count(), sourceCount);
    for (int i = 0; i < sourceCount; ++i) {
        QCOMPARE(*target.raw.At(i), 100u + unsigned(i));
        QCOMPARE(*target.normalized.At(i), float(i + 1) / 33.0f);
        QCOMPARE(*target.minRaw.At(i), 100u + unsigned(i));
        QCOMPARE(*target.maxNormalized.At(i), float(i + 1) / 33.0f);
    }
    target.raw.GetMinMax(nullptr, &hi);
    // 131 for 32 pixels, 100 for one. The 9000 cached before the copy must not survive.
    QCOMPARE(hi, 100u + unsigned(sourceCount - 1));
    // With true the target keeps its name. Colour, line width, screen points and results stay its
    // own as well, while freeze and drawnFlat come with the values.
    QCOMPARE(target.name, QString("target"));
    QVERIFY(target.filePath.isEmpty());
    QVERIFY(target.freeze);
    QVERIFY(target.drawnFlat);
    QCOMPARE(target.color, QColor(Qt::blue));
    QCOMPARE(target.lineWidth, 3.0f);
    QCOMPARE(target.screenX[0], 17);
    QVERIFY(target.GetResult(0, nullptr, nullptr, nullptr));

    target.CopyFrom(&source, false);
    QCOMPARE(target.name, QString("source"));
    target.CopyFrom(nullptr, false);
    QCOMPARE(target.name, QString("source"));
}

void TestSpectrum::averageOfVisibleSpectra()
{
    CSpectrum a(2), b(2), hidden(2), target(2);
    SetRaw(a, {10, 20});
    SetNorm(a, {0.25f, 0.5f});
    SetRaw(b, {20, 41});
    SetNorm(b, {0.75f, 1.0f});
    SetRaw(hidden, {1000, 1000});
    hidden.visible = false;
    target.filePath = "/t.SPC";
    target.screenY[1] = 5;
    target.SetResult(0, 4, 1, "PE");

    // The null entry and the hidden spectrum are neither added nor counted, so the divisor is 2:
    // (10 + 20) / 2 = 15. The target's path, screen points and results belonged to its old values
    // and are cleared.
    target.SetAverageOf(QList<CSpectrum *>{&a, nullptr, &hidden, &b});
    QCOMPARE(Raw(target), (QVector<unsigned int>{15, 30})); // 30.5 truncated
    QCOMPARE(Norm(target), (QVector<float>{0.5f, 0.75f}));
    QVERIFY(target.filePath.isEmpty());
    QCOMPARE(target.screenY[1], 0);
    QVERIFY(!target.GetResult(0, nullptr, nullptr, nullptr));
    unsigned int hi = 0;
    target.raw.GetMinMax(nullptr, &hi);
    QCOMPARE(hi, 30u);

    // With no visible entry there is nothing to divide by, and the target gets zeros. The call
    // takes a std::list as well as a QList.
    target.SetAverageOf(std::list<CSpectrum *>{&hidden});
    QCOMPARE(Raw(target), (QVector<unsigned int>{0, 0}));
    QCOMPARE(Norm(target), (QVector<float>{0.0f, 0.0f}));
}

void TestSpectrum::averageCountsTargetAsZeros()
{
    CSpectrum a(2), target(2);
    SetRaw(a, {10, 21});
    SetNorm(a, {0.5f, 1.0f});
    SetRaw(target, {500, 500});

    // The target is emptied before the sum but still counts in the divisor: (0 + 10) / 2 = 5, and
    // (0 + 21) / 2 is truncated to 10. Its 500 never enters.
    target.SetAverageOf(QList<CSpectrum *>{&target, &a});
    QCOMPARE(Raw(target), (QVector<unsigned int>{5, 10}));
    QCOMPARE(Norm(target), (QVector<float>{0.25f, 0.5f}));

    // Wherever the target stands in the list.
    SetRaw(target, {500, 500});
    target.SetAverageOf(QList<CSpectrum *>{&a, &target});
    QCOMPARE(Raw(target), (QVector<unsigned int>{5, 10}));
    QCOMPARE(Norm(target), (QVector<float>{0.25f, 0.5f}));
}

// A short spectrum among full ones: the mean covers the pixels they all
// have, never a short one's values beyond its count.
void TestSpectrum::averageOverTheSharedPixels()
{
    CSpectrum full(4), shortOne(4), target(4);
    SetRaw(full, {10, 20, 30, 40});
    SetNorm(full, {0.2f, 0.4f, 0.6f, 0.8f});
    SetRaw(shortOne, {30, 40, 999, 999}); // stale values beyond its count
    SetNorm(shortOne, {0.4f, 0.6f, 0.9f, 0.9f});
    shortOne.SetPixelCount(2);
    target.SetAverageOf(QList<CSpectrum *>{&full, &shortOne});
    // The shortest visible spectrum sets the target's count: (10 + 30) / 2 = 20 and (20 + 40) / 2
    // = 30. Hidden ones do not limit it, so the target grows back to 4 below.
    QCOMPARE(target.PixelCount(), 2);
    QCOMPARE(Raw(target), (QVector<unsigned int>{20, 30}));
    QCOMPARE(Norm(target), (QVector<float>{0.3f, 0.5f}));
    // Alone, the full one gives its whole count back.
    shortOne.visible = false;
    target.SetAverageOf(QList<CSpectrum *>{&full, &shortOne});
    QCOMPARE(target.PixelCount(), 4);
    QCOMPARE(Raw(target), (QVector<unsigned int>{10, 20, 30, 40}));
}

void TestSpectrum::envelope()
{
    CSpectrum s(2);
    SetRaw(s, {100, 5000});
    SetNorm(s, {0.25f, 1.5f});
    s.UpdateEnvelope();
    SetRaw(s, {50, 6000});
    SetNorm(s, {0.5f, -0.5f});
    s.UpdateEnvelope();
    // Normalised pixel 1 shows the start values at work: the first value 1.5 leaves the minimum at
    // 1 and lifts the maximum to 1.5, then -0.5 lowers the minimum alone.
    QCOMPARE(*s.minRaw.At(0), 50u);
    QCOMPARE(*s.maxRaw.At(0), 100u);
    QCOMPARE(*s.minRaw.At(1), 4096u); // start value below every raw value here
    QCOMPARE(*s.maxRaw.At(1), 6000u);
    QCOMPARE(*s.minNormalized.At(0), 0.25f);
    QCOMPARE(*s.maxNormalized.At(0), 0.5f);
    QCOMPARE(*s.minNormalized.At(1), -0.5f);
    QCOMPARE(*s.maxNormalized.At(1), 1.5f);

    s.ResetEnvelope();
    QCOMPARE(*s.minRaw.At(0), 4096u);
    QCOMPARE(*s.maxRaw.At(1), 0u);
    QCOMPARE(*s.minNormalized.At(1), 1.0f);
    QCOMPARE(*s.maxNormalized.At(0), 0.0f);
}

void TestSpectrum::clearAndSetAll()
{
    CSpectrum s(3);
    s.filePath = "/a.SPC";
    s.screenX[2] = 9;
    s.drawnFlat = true;
    s.Clear(77, 0.125f);
    QVERIFY(!s.drawnFlat); // new values, not yet judged
    QVERIFY(s.filePath.isEmpty());
    QCOMPARE(s.screenX[2], 0);
    QCOMPARE(Raw(s), (QVector<unsigned int>{77, 77, 77}));
    QCOMPARE(Norm(s), (QVector<float>{0.125f, 0.125f, 0.125f}));
    s.drawnFlat = true;
    // An empty list also counts as new content, so drawnFlat is dropped though nothing was
    // averaged.
    s.SetAverageOf(QList<CSpectrum *>{});
    QVERIFY(!s.drawnFlat);
    s.SetAllNormalized(0.75f);
    float lo = 0, hi = 0;
    s.normalized.GetMinMax(&lo, &hi);
    QCOMPARE(lo, 0.75f);
    QCOMPARE(hi, 0.75f);
}

void TestSpectrum::rawRangePercent_data()
{
    QTest::addColumn<QVector<unsigned int>>("raw");
    QTest::addColumn<unsigned int>("fullScale");
    QTest::addColumn<double>("percent");

    QTest::newRow("half") << QVector<unsigned int>{100, 2148, 1000} << 4096u << 50.0;
    // 40 * 100 / 4096 = 0.98 is below 1 and reported as 0, while the exact 1 of the next row is
    // kept.
    QTest::newRow("below one percent") << QVector<unsigned int>{100, 140} << 4096u << 0.0;
    QTest::newRow("exactly one percent") << QVector<unsigned int>{0, 1} << 100u << 1.0;
    // A full scale of 0 gives 0 instead of a division by zero.
    QTest::newRow("no full scale") << QVector<unsigned int>{0, 4000} << 0u << 0.0;
}

void TestSpectrum::rawRangePercent()
{
    QFETCH(QVector<unsigned int>, raw);
    QFETCH(unsigned int, fullScale);
    CSpectrum s;
    SetRaw(s, raw);
    QTEST(s.RawRangePercent(fullScale), "percent");
}

void TestSpectrum::textLine()
{
    CSpectrum s;
    SetRaw(s, {7, 3, 3, 9});
    SetNorm(s, {0.25f, 0.5f, 0.125f, 1.0f});
    // The prefix is put in front unchanged, then "1" and the normalised values follow, each ended
    // by a tab, the last one too. The raw values do not appear.
    QCOMPARE(s.ToTextLine("A\t"), QString("A\t1\t0.25\t0.5\t0.125\t1\t"));

    // "%g" with 6 significant digits, exponent with two digits.
    SetNorm(s, {1e-5f, 0.1234567f, 123456789.0f, -0.0f});
    QCOMPARE(s.ToTextLine(QString()), QString("1\t1e-05\t0.123457\t1.23457e+08\t-0\t"));
}

#include "tst_spectrum.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestSpectrum)
