/*
 * Pins down how a value container finds and caches its minimum and maximum. The table tests push
 * rows through FillWith, then read the extremes with GetMinMax and their positions with
 * GetMinMaxIndex; whichever is called first runs the pending search. The searches start from fixed
 * values, 20000 for the minimum and 0 for the maximum, so some rows end without a position. The
 * remaining tests follow the dirty flag, which changes raise and a query clears, and check that a
 * subclass with its own storage is searched through its overrides.
 */
#include "core/valuecontainer.h"

#include <QtTest>
#include <cmath>
#include <limits>
#include <vector>

namespace ZERAK_TEST_UNIT {

using CUIntValues = CValueContainerT<unsigned int, 32>;
using CFloatValues = CValueContainerT<float, 32>;

// A container that keeps its values outside the inline array: the extremes
// must still be found through Count() and At().
class CVectorValues : public CValueContainer<int>
{
public:
    // The base is constructed before m_v, so v.size() is read while v still holds its values; the
    // move comes after.
    explicit CVectorValues(std::vector<int> v)
        : CValueContainer<int>(static_cast<int>(v.size()))
        , m_v(std::move(v))
    {
        // The values came in without Set or Fill, so this call is what makes the first query
        // search them.
        SetDirty();
    }
    int *Data(int i) override { return &m_v[static_cast<size_t>(i)]; }
    const int *At(int i) const override { return &m_v[static_cast<size_t>(i)]; }

private:
    std::vector<int> m_v;
};

// Loads a row the way the tests need it, leaving the container marked even when the new values
// equal the old ones.
template<typename C, typename T>
static void FillWith(C &c, const QVector<T> &values)
{
    // The count has to be set before Fill, which writes only up to the count, and before Set
    // reaches the higher indices; the callers construct their containers with a count of 1.
    c.SetCount(values.size());
    c.Fill(T(1)); // as owners do: fill first, so the extremes get recomputed
    for (int i = 0; i < values.size(); ++i)
        c.Set(i, values[i]);
}

class TestValueContainer : public QObject
{
    Q_OBJECT

private slots:
    void freshContainerReportsZerosAndNoIndex();
    void unsignedExtremes_data();
    void unsignedExtremes();
    void floatExtremes_data();
    void floatExtremes();
    void searchLimitsKeepEarlierIndex();
    void setMarksOnlyOnChange();
    void fillMarksForRecomputation();
    void directWritesNeedSetDirty();
    void derivedStorageGoesThroughVirtuals();
};

void TestValueContainer::freshContainerReportsZerosAndNoIndex()
{
    CUIntValues c(32);
    QVERIFY(!c.IsDirty());
    // The start values differ from the expected ones, so the comparisons prove that the getters
    // wrote their results.
    unsigned int lo = 1, hi = 1;
    int iLo = 7, iHi = 7;
    c.GetMinMax(&lo, &hi);
    c.GetMinMaxIndex(&iLo, &iHi);
    QCOMPARE(lo, 0u);
    QCOMPARE(hi, 0u);
    QCOMPARE(iLo, -1);
    QCOMPARE(iHi, -1);
    QCOMPARE(c.Count(), 32);
}

void TestValueContainer::unsignedExtremes_data()
{
    QTest::addColumn<QVector<unsigned int>>("values");
    QTest::addColumn<unsigned int>("minimum");
    QTest::addColumn<int>("indexMin");
    QTest::addColumn<unsigned int>("maximum");
    QTest::addColumn<int>("indexMax");

    QTest::newRow("first of equal extremes wins")
        << QVector<unsigned int>{5, 3, 3, 9, 9} << 3u << 1 << 9u << 3;
    QTest::newRow("single value") << QVector<unsigned int>{42} << 42u << 0 << 42u << 0;
    // Compared as signed numbers, 0x80000000 would be negative and win the minimum; as unsigned, 7
    // at index 1 is the smallest.
    QTest::newRow("large values compare unsigned")
        << QVector<unsigned int>{0x80000000u, 7, 0xFFFFFFFFu} << 7u << 1 << 0xFFFFFFFFu << 2;
    // Only a value below 20000 replaces the start value. Neither 30000 nor 25000 is, so the
    // minimum reads 20000 with no index, while the maximum is found normally at index 0.
    QTest::newRow("minimum search starts at 20000")
        << QVector<unsigned int>{30000, 25000} << 20000u << -1 << 30000u << 0;
    // A maximum must be greater than the start value 0, so zeros leave its index at -1. The
    // minimum is found, as 0 is below 20000, and the first zero gives index 0.
    QTest::newRow("all zero: maximum stays 0")
        << QVector<unsigned int>{0, 0, 0} << 0u << 0 << 0u << -1;
}

void TestValueContainer::unsignedExtremes()
{
    QFETCH(QVector<unsigned int>, values);
    CUIntValues c(1);
    FillWith(c, values);
    unsigned int lo = 0, hi = 0;
    int iLo = 0, iHi = 0;
    // The indices are asked for before the values here and after them in floatExtremes, so both
    // getters are shown to start the search.
    c.GetMinMaxIndex(&iLo, &iHi);
    c.GetMinMax(&lo, &hi);
    QTEST(lo, "minimum");
    QTEST(hi, "maximum");
    QTEST(iLo, "indexMin");
    QTEST(iHi, "indexMax");
    QVERIFY(!c.IsDirty());
}

void TestValueContainer::floatExtremes_data()
{
    QTest::addColumn<QVector<float>>("values");
    QTest::addColumn<float>("minimum");
    QTest::addColumn<int>("indexMin");
    QTest::addColumn<float>("maximum");
    QTest::addColumn<int>("indexMax");

    QTest::newRow("mixed") << QVector<float>{0.25f, -0.5f, 1.5f, 0.75f} << -0.5f << 1 << 1.5f << 2;
    QTest::newRow("all negative: maximum stays 0")
        << QVector<float>{-1.0f, -2.0f, -0.5f} << -2.0f << 1 << 0.0f << -1;
    QTest::newRow("above 20000: minimum stays 20000")
        << QVector<float>{25000.0f, 30000.0f} << 20000.0f << -1 << 30000.0f << 1;
}

void TestValueContainer::floatExtremes()
{
    QFETCH(QVector<float>, values);
    CFloatValues c(1);
    FillWith(c, values);
    float lo = 0, hi = 0;
    int iLo = 0, iHi = 0;
    c.GetMinMax(&lo, &hi);
    c.GetMinMaxIndex(&iLo, &iHi);
    QTEST(lo, "minimum");
    QTEST(hi, "maximum");
    QTEST(iLo, "indexMin");
    QTEST(iHi, "indexMax");
}

void TestValueContainer::searchLimitsKeepEarlierIndex()
{
    CUIntValues c(1);
    FillWith(c, QVector<unsigned int>{5, 3, 9});
    int iLo = 0, iHi = 0;
    c.GetMinMaxIndex(&iLo, &iHi);
    QCOMPARE(iLo, 1);
    QCOMPARE(iHi, 2);

    // Nothing below 20000 and nothing above 0 any more: both extremes take
    // their start values and the indices stay where they were.
    FillWith(c, QVector<unsigned int>{0, 25000});
    unsigned int lo = 0, hi = 0;
    c.GetMinMax(&lo, &hi);
    c.GetMinMaxIndex(&iLo, &iHi);
    QCOMPARE(lo, 0u);
    QCOMPARE(iLo, 0);
    QCOMPARE(hi, 25000u);
    QCOMPARE(iHi, 1);

    // Neither value is below 20000, so the minimum is that start value and its index stays 0 from
    // the fill before. 22000 is above 0, so the maximum gets a fresh index.
    FillWith(c, QVector<unsigned int>{21000, 22000});
    c.GetMinMax(&lo, &hi);
    c.GetMinMaxIndex(&iLo, &iHi);
    QCOMPARE(lo, 20000u);
    QCOMPARE(iLo, 0); // from the previous search
    QCOMPARE(hi, 22000u);
    QCOMPARE(iHi, 1);
}

void TestValueContainer::setMarksOnlyOnChange()
{
    CFloatValues c(2);
    c.Set(0, 0.5f);
    c.Set(1, 0.5f);
    // Null pointers are accepted for results that are not wanted; the call is made only to run the
    // search and clear the flag.
    c.GetMinMax(nullptr, nullptr);
    QVERIFY(!c.IsDirty());

    c.Set(1, 0.5f);
    QVERIFY(!c.IsDirty());
    c.Set(1, 0.75f);
    QVERIFY(c.IsDirty());
    QCOMPARE(*c.At(1), 0.75f);

    c.GetMinMax(nullptr, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    c.Set(0, nan);
    QVERIFY(c.IsDirty());
    c.GetMinMax(nullptr, nullptr);
    c.Set(0, nan); // NaN never equals the stored NaN
    QVERIFY(c.IsDirty());

    CUIntValues u(1);
    u.Set(0, 9);
    u.GetMinMax(nullptr, nullptr);
    u.Set(0, 9);
    QVERIFY(!u.IsDirty());
}

void TestValueContainer::fillMarksForRecomputation()
{
    CFloatValues c(4);
    c.Fill(0.5f);
    float lo = 0, hi = 0;
    c.GetMinMax(&lo, &hi);
    QCOMPARE(lo, 0.5f);
    QCOMPARE(hi, 0.5f);

    // Values already 0.5: no Set changes anything, Fill still marks.
    *c.Data(2) = 0.5f;
    c.Fill(0.5f);
    QVERIFY(c.IsDirty());
    c.GetMinMax(&lo, &hi);
    QCOMPARE(lo, 0.5f);
    QCOMPARE(hi, 0.5f);

    // With a count of 2, Fill writes indices 0 and 1 and leaves the 0.5 at index 2 from the
    // earlier fill.
    c.SetCount(2);
    c.Fill(0.25f);
    QCOMPARE(*c.At(1), 0.25f);
    QCOMPARE(*c.At(2), 0.5f); // beyond the count: untouched
}

void TestValueContainer::directWritesNeedSetDirty()
{
    CUIntValues c(3);
    FillWith(c, QVector<unsigned int>{1, 2, 3});
    unsigned int lo = 0, hi = 0;
    c.GetMinMax(&lo, &hi);
    QCOMPARE(hi, 3u);

    *c.Data(0) = 100;
    c.GetMinMax(&lo, &hi);
    QCOMPARE(hi, 3u); // cached
    // Writing through Data bypasses the change check in Set, so the old maximum 3 is returned
    // until the owner marks the container. The values are then 100, 2, 3, which also moves the
    // minimum from 1 to 2.
    c.SetDirty();
    c.GetMinMax(&lo, &hi);
    QCOMPARE(hi, 100u);
    QCOMPARE(lo, 2u);
}

void TestValueContainer::derivedStorageGoesThroughVirtuals()
{
    // Both extremes occur twice, -3 at 1 and 3, 8 at 2 and 4; the first position of each is
    // reported.
    CVectorValues c({4, -3, 8, -3, 8});
    int lo = 0, hi = 0, iLo = 0, iHi = 0;
    c.GetMinMaxIndex(&iLo, &iHi);
    c.GetMinMax(&lo, &hi);
    QCOMPARE(lo, -3);
    QCOMPARE(hi, 8);
    QCOMPARE(iLo, 1);
    QCOMPARE(iHi, 2);

    // The base Set does nothing; the base Fill therefore changes no value but
    // still marks the extremes for recomputation.
    c.Fill(0);
    QVERIFY(c.IsDirty());
    c.GetMinMax(&lo, &hi);
    QCOMPARE(lo, -3);
}

#include "tst_valuecontainer.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestValueContainer)
