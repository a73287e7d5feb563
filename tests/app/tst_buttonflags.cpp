// The pressed hardware keys of the device as bits.
#include "app/buttonflags.h"

#include <QtTest>

namespace ZERAK_TEST_UNIT {

// Sets a start value, changes it once by a mask, and compares the returned number and the bits
// that remain.
class TestButtonFlags : public QObject
{
    Q_OBJECT

private slots:
    void setFlags_data();
    void setFlags();
};

void TestButtonFlags::setFlags_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("set");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("after");
    // Setting is a bitwise or, 2 | 5 = 7, yet the mask is returned. A clear that is carried out
    // returns the bits left, 21 without 5 being 16; a refused one returns the mask.
    QTest::newRow("set returns the mask") << 2 << true << 5 << 5 << 7;
    QTest::newRow("clear with one bit missing changes nothing") << 1 << false << 5 << 5 << 1;
    QTest::newRow("clear with all set clears them") << 5 << false << 5 << 0 << 0;
    QTest::newRow("clear leaves the other bits") << (5 | 16) << false << 5 << 16 << 16;
    QTest::newRow("F10") << 0 << true << 32 << 32 << 32;
}

void TestButtonFlags::setFlags()
{
    QFETCH(int, before);
    QFETCH(bool, set);
    QFETCH(int, mask);
    QFETCH(int, after);
    CButtonFlags flags;
    QCOMPARE(flags.Bits(), 0);
    flags.SetFlags(true, before);
    QTEST(flags.SetFlags(set, mask), "result");
    QCOMPARE(flags.Bits(), after);
    // HasFlags wants the whole mask: bits 1 against mask 5 is false.
    QCOMPARE(flags.HasFlags(mask), (after & mask) == mask);
    flags.Clear();
    QVERIFY(!flags.HasFlags(1));
}

#include "tst_buttonflags.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestButtonFlags)
