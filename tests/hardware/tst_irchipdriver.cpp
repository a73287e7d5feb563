/*
 * Checks IrChipDriver through the exact order of its line operations and through the values it
 * leaves in pixel containers and in its gain counter. RecordingChipDriver turns each line change
 * into a text entry such as clk=1 and answers data reads from a queue of bits, or from an idle
 * level once the queue is empty. Conversions are compared with a log built here bit by bit, and
 * spectrum scans are run on pixels with known contents so that additions and skipped writes can be
 * told apart. Gain tests compare the number of pulses sent with the counter, which is clamped
 * while the pulses go on.
 */
#include "core/valuecontainer.h"
#include "hardware/irchipdriver.h"
#include "tests/support/recordingchipdriver.h"

#include <QtTest>
#include <algorithm>
#include <climits>

namespace ZERAK_TEST_UNIT {

namespace {

using Pixels = CValueContainerT<unsigned int, 32>;

// Log of one conversion that presents value on the data line.
QStringList ConversionLog(int value)
{
    QStringList log{"clk=0", "sel=0", "cnv=1"};
    // Bits arrive most significant first, and each is sampled after the clock has gone high and
    // low again. The value 5 gives nine data>0 entries, then data>1, data>0, data>1. With the
    // lines around it, one conversion makes 3 + 12 * 3 + 2 = 41 entries.
    for (int bit = 11; bit >= 0; --bit)
        log << "clk=1"
            << "clk=0" << (((value >> bit) & 1) ? "data>1" : "data>0");
    log << "cnv=0"
        << "sel=1";
    return log;
}

// Every pixel gets a different value, 1000 plus its index, so a reading added to the wrong pixel
// shows up. The changed flag has to be cleared at the end, or a later IsDirty() check would see
// these writes and not those of the scan.
void FillKnown(Pixels &pixels)
{
    for (int i = 0; i < pixels.Count(); ++i)
        pixels.Set(i, 1000u + unsigned(i));
    pixels.GetMinMax(nullptr, nullptr); // clears the changed flag
}

// Leaves every line operation at its default; only the waits are replaced
// so that nothing here takes real time.
class DefaultLinesDriver : public IrChipDriver
{
public:
    int waits = 0;

protected:
    // Both kinds of wait share one counter, so a test sees how often the driver waited but not for
    // how long.
    void WaitMicroseconds(int) override { ++waits; }
    void WaitMilliseconds(int) override { ++waits; }
};

// Notes the counter at every step pulse, to see it in the middle of a walk.
class CounterWatchDriver : public RecordingChipDriver
{
public:
    // The step line is driven low and then high for each step, so every step adds two readings of
    // the counter.
    void SetGainStep(bool level) override
    {
        RecordingChipDriver::SetGainStep(level);
        seen << gainCounter;
    }
    QList<int> seen;
};

// Counts the writes; with readable cleared At() gives none, as the base
// container does.
class CountingContainer : public CValueContainer<unsigned int>
{
public:
    // In the initialiser the name in brackets is the parameter, which hides the member of the same
    // name.
    explicit CountingContainer(bool readable)
        : CValueContainer<unsigned int>(32)
        , readable(readable)
    {}
    unsigned int *Data(int i) override { return &values[i]; }
    // Only reading through At() is withheld; Data() and Set() work in either mode, so a write
    // would still be possible and would be counted by Set().
    const unsigned int *At(int i) const override { return readable ? &values[i] : nullptr; }
    void Set(int i, unsigned int v) override
    {
        ++sets;
        values[i] = v;
    }
    bool readable;
    unsigned int values[32] = {};
    int sets = 0;
};

} // namespace

// Each test builds its own driver, so no log, queued bit or gain counter carries over from one to
// the next.
class TestIrChipDriver : public QObject
{
    Q_OBJECT

private slots:
    void readAdcAssemblesTwelveBits_data();
    void readAdcAssemblesTwelveBits();
    void readAdcLineSequence();
    void startConversionAndSelectAndClock();
    void readSpectrumSumsOneReadingPerPixel();
    void readSpectrumZeroReadingsWriteNothing();
    void readSpectrumNullAndEmpty();
    void readSpectrumUnreadableContainer();
    void gainWalk_data();
    void gainWalk();
    void gainLineSequence_data();
    void gainLineSequence();
    void gainCounterNeverNegativeMidWalk();
    void gainToEndStops_data();
    void gainToEndStops();
    void gainUpSaturatesInsteadOfOverflowing();
    void defaultLinesAndStartValues();
};

// Several values change when their bits are reversed, so a wrong bit order cannot pass: 1 would
// read as 2048, and 0xA5A as 0x5A5.
void TestIrChipDriver::readAdcAssemblesTwelveBits_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("msb only") << 2048;
    QTest::newRow("full scale") << 4095;
    QTest::newRow("alternating 101") << 0xA5A;
    QTest::newRow("alternating 010") << 0x555;
    QTest::newRow("mid") << 1234;
}

void TestIrChipDriver::readAdcAssemblesTwelveBits()
{
    QFETCH(int, value);
    RecordingChipDriver driver;
    driver.QueueAdcValue(value);
    // A 13th bit must not be sampled.
    driver.dataBits.enqueue(true);
    QCOMPARE(driver.ReadAdc(), value);
    QCOMPARE(driver.dataBits.size(), 1);
    QCOMPARE(driver.Count("clk=1"), 12);
}

void TestIrChipDriver::readAdcLineSequence()
{
    RecordingChipDriver driver;
    driver.QueueAdcValue(0xA5A);
    driver.ReadAdc();
    QCOMPARE(driver.log, ConversionLog(0xA5A));

    // A data line stuck high or low reads full scale or zero.
    RecordingChipDriver high;
    // Nothing is queued here, so all twelve samples take the idle level: twelve ones make 4095.
    high.idleDataLevel = true;
    QCOMPARE(high.ReadAdc(), 4095);
    QCOMPARE(high.log, ConversionLog(4095));
    RecordingChipDriver low;
    QCOMPARE(low.ReadAdc(), 0);
}

void TestIrChipDriver::startConversionAndSelectAndClock()
{
    RecordingChipDriver driver;
    // This only pulses the convert line inside the select. No bit is clocked out, so the result is
    // 0 and not a reading.
    QCOMPARE(driver.StartConversion(), 0);
    QCOMPARE(driver.log, QStringList({"sel=0", "cnv=1", "cnv=0", "sel=1"}));

    driver.log.clear();
    // One argument sets both lines to the same level, select before clock in either direction.
    driver.SetAdcSelectAndClock(true);
    driver.SetAdcSelectAndClock(false);
    QCOMPARE(driver.log, QStringList({"sel=1", "clk=1", "sel=0", "clk=0"}));
}

void TestIrChipDriver::readSpectrumSumsOneReadingPerPixel()
{
    Pixels pixels;
    FillKnown(pixels);
    RecordingChipDriver driver;
    for (int i = 0; i < 32; ++i)
        driver.QueueAdcValue(i * 100 + 7);

    driver.ReadSpectrum(&pixels);

    // The scan raises select and clock once before the first conversion. That accounts for the
    // extra 1 in the clock count below (1 + 32 * 12 = 385) and the extra 2 in the log size (2 + 32
    // * 41 = 1314).
    QCOMPARE(driver.log.mid(0, 2), QStringList({"sel=1", "clk=1"}));
    QCOMPARE(driver.Count("cnv=1"), 32);
    QCOMPARE(driver.Count("clk=1"), 1 + 32 * 12);
    QCOMPARE(driver.Count("data>0") + driver.Count("data>1"), 32 * 12);
    QCOMPARE(driver.log.size(), 2 + 32 * ConversionLog(0).size());
    QVERIFY(driver.dataBits.isEmpty());
    for (int i = 0; i < 32; ++i)
        QCOMPARE(*pixels.At(i), 1000u + unsigned(i) + unsigned(i * 100 + 7));
    QVERIFY(pixels.IsDirty());

    // A second scan adds to the first.
    driver.idleDataLevel = true;
    // The queue was emptied by the first scan, so every pixel now reads 4095 from the idle level.
    // Pixel 0 ends at 1000 + 7 + 4095 = 5102.
    driver.ReadSpectrum(&pixels);
    QCOMPARE(*pixels.At(0), 1000u + 7u + 4095u);
    QCOMPARE(*pixels.At(31), 1000u + 31u + 3107u + 4095u);
}

void TestIrChipDriver::readSpectrumZeroReadingsWriteNothing()
{
    Pixels pixels;
    FillKnown(pixels);
    RecordingChipDriver driver;
    // With no bits queued and the idle level low, every conversion reads 0. All 32 are still
    // carried out; only the write is left out.
    driver.ReadSpectrum(&pixels);
    QCOMPARE(driver.Count("cnv=1"), 32);
    for (int i = 0; i < 32; ++i)
        QCOMPARE(*pixels.At(i), 1000u + unsigned(i));
    QVERIFY(!pixels.IsDirty());

    // Only the pixels with a reading change, and the count limits the read.
    Pixels few(4);
    FillKnown(few);
    // Four readings for four pixels: the zeros leave pixels 0 and 2 alone, and the 5 takes pixel 1
    // from 1001 to 1006.
    RecordingChipDriver mixed;
    for (int value : {0, 5, 0, 4095})
        mixed.QueueAdcValue(value);
    mixed.ReadSpectrum(&few);
    QCOMPARE(mixed.Count("cnv=1"), 4);
    QCOMPARE(*few.At(0), 1000u);
    QCOMPARE(*few.At(1), 1006u);
    QCOMPARE(*few.At(2), 1002u);
    QCOMPARE(*few.At(3), 1003u + 4095u);

    // Not even the same value is written back.
    CountingContainer counted(true);
    RecordingChipDriver zeros;
    zeros.ReadSpectrum(&counted);
    QCOMPARE(counted.sets, 0);
}

void TestIrChipDriver::readSpectrumNullAndEmpty()
{
    RecordingChipDriver driver;
    // A null container returns before any line is touched, whereas an empty one still gets the
    // opening select and clock levels.
    driver.ReadSpectrum(nullptr);
    QVERIFY(driver.log.isEmpty());

    Pixels none(0);
    driver.ReadSpectrum(&none);
    QCOMPARE(driver.log, QStringList({"sel=1", "clk=1"}));
}

void TestIrChipDriver::readSpectrumUnreadableContainer()
{
    CountingContainer values(false);
    RecordingChipDriver driver;
    // Readings of 4095 rule out the skipping of zero readings as the cause, so the missing writes
    // can only come from At() returning null.
    driver.idleDataLevel = true;
    driver.ReadSpectrum(&values);
    // Every pixel is still clocked out, but nothing is written.
    QCOMPARE(driver.Count("cnv=1"), 32);
    QCOMPARE(values.sets, 0);
}

// The end column is the counter clamped to 0..100. Steps past a limit do not move it, and zero or
// negative steps leave it unchanged.
void TestIrChipDriver::gainWalk_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("end");

    QTest::newRow("up within range") << 40 << true << 25 << 65;
    QTest::newRow("up to the limit") << 90 << true << 10 << 100;
    QTest::newRow("up past the limit") << 95 << true << 10 << 100;
    QTest::newRow("up from the limit") << 100 << true << 1 << 100;
    QTest::newRow("up zero steps") << 50 << true << 0 << 50;
    QTest::newRow("up negative steps") << 50 << true << -3 << 50;
    QTest::newRow("down within range") << 40 << false << 15 << 25;
    QTest::newRow("down to zero") << 10 << false << 10 << 0;
    QTest::newRow("down past zero") << 3 << false << 10 << 0;
    QTest::newRow("down from zero") << 0 << false << 1 << 0;
    QTest::newRow("down zero steps") << 50 << false << 0 << 50;
    QTest::newRow("down negative steps") << 50 << false << -3 << 50;
}

void TestIrChipDriver::gainWalk()
{
    QFETCH(int, start);
    QFETCH(bool, up);
    QFETCH(int, steps);
    QFETCH(int, end);

    RecordingChipDriver driver;
    // An absolute gain is set by going to the minimum and stepping up.
    driver.GainToMin();
    driver.GainUp(start);
    QCOMPARE(driver.GainValue(), start);

    driver.log.clear();
    if (up)
        driver.GainUp(steps);
    else
        driver.GainDown(steps);
    QCOMPARE(driver.GainValue(), end);
    // Pulses follow the request and not the counter. Going up 10 from 95 sends all ten although
    // the counter stops at 100 after five; a negative request sends none.
    QCOMPARE(driver.Count("gstep=0"), std::max(steps, 0));
    QCOMPARE(driver.Count("gstep=1"), std::max(steps, 0));
}

void TestIrChipDriver::gainLineSequence_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QStringList>("log");

    // Direction low means up. It is set before the first pulse with a wait in between, and put to
    // the opposite level after the last one. Each step waits once, between its low and high edge,
    // so n steps take n + 1 waits.
    QTest::newRow("up 2") << true << 2
                          << QStringList{"gsel=0",  "gdir=0",  "wait2us", "gstep=0", "wait2us",
                                         "gstep=1", "gstep=0", "wait2us", "gstep=1", "gdir=1"};
    QTest::newRow("down 2") << false << 2
                            << QStringList{"gsel=0",  "gdir=1",  "wait2us", "gstep=0", "wait2us",
                                           "gstep=1", "gstep=0", "wait2us", "gstep=1", "gdir=0"};
    // No pulse, but select and direction are still driven.
    QTest::newRow("up 0") << true << 0 << QStringList{"gsel=0", "gdir=0", "wait2us", "gdir=1"};
    QTest::newRow("down -1") << false << -1 << QStringList{"gsel=0", "gdir=1", "wait2us", "gdir=0"};
}

void TestIrChipDriver::gainLineSequence()
{
    QFETCH(bool, up);
    QFETCH(int, steps);
    QFETCH(QStringList, log);

    RecordingChipDriver driver;
    if (up)
        driver.GainUp(steps);
    else
        driver.GainDown(steps);
    QCOMPARE(driver.log, log);
}

void TestIrChipDriver::gainCounterNeverNegativeMidWalk()
{
    CounterWatchDriver driver;
    driver.GainToMin();
    driver.GainUp(3);
    // Drops the readings taken during GainToMin() and GainUp(), leaving those of the ten steps
    // down.
    driver.seen.clear();
    driver.GainDown(10);
    // Read at both edges of every pulse; the counter moves after the rising one.
    QCOMPARE(driver.seen.size(), 20);
    // The clamp has to work within the walk. Limiting the counter only at the end would let the
    // readings fall from 3 to -6 before the last step, though the final value would be the same 0.
    QCOMPARE(*std::min_element(driver.seen.cbegin(), driver.seen.cend()), 0);
    QCOMPARE(driver.seen.mid(0, 8), QList<int>({3, 3, 2, 2, 1, 1, 0, 0}));
    QCOMPARE(driver.GainValue(), 0);
}

void TestIrChipDriver::gainToEndStops_data()
{
    QTest::addColumn<int>("before");
    // A negative value skips the positioning, so GainToMin() is tried on a driver that has never
    // been referenced.
    QTest::newRow("fresh") << -1;
    QTest::newRow("zero") << 0;
    QTest::newRow("middle") << 57;
    QTest::newRow("top") << 100;
}

void TestIrChipDriver::gainToEndStops()
{
    QFETCH(int, before);

    RecordingChipDriver driver;
    QVERIFY(!driver.IsGainReferenced());
    if (before >= 0) {
        driver.GainToMax();
        // Counts down from the top: a target of 57 takes 43 steps.
        driver.GainDown(100 - before);
        QCOMPARE(driver.GainValue(), before);
    }

    driver.log.clear();
    // The pulse count is twice the counter's range of 100 and does not depend on the starting
    // value; even from 0 all 200 are sent. Reaching an end stop is what marks the gain as
    // referenced.
    driver.GainToMin();
    QCOMPARE(driver.GainValue(), 0);
    QVERIFY(driver.IsGainReferenced());
    // The full travel downwards, whatever the counter said.
    QCOMPARE(driver.Count("gstep=0"), 200);
    QCOMPARE(driver.log.mid(0, 2), QStringList({"gsel=0", "gdir=1"}));
    QCOMPARE(driver.log.last(), QString("gdir=0"));

    driver.log.clear();
    driver.GainToMax();
    QCOMPARE(driver.GainValue(), 100);
    QVERIFY(driver.IsGainReferenced());
    QCOMPARE(driver.Count("gstep=0"), 200);
    QCOMPARE(driver.log.mid(0, 2), QStringList({"gsel=0", "gdir=0"}));
    QCOMPARE(driver.log.last(), QString("gdir=1"));

    // Referenced stays set.
    driver.GainDown(5);
    QVERIFY(driver.IsGainReferenced());
    QCOMPARE(driver.GainValue(), 95);
}

void TestIrChipDriver::gainUpSaturatesInsteadOfOverflowing()
{
    // A counter left near the top of its range by an owner must not wrap
    // (undefined behaviour) on the way up.
    RecordingChipDriver driver;
    // Two plain increments from here would already pass INT_MAX, so the limit must be applied
    // without first adding the steps. All five pulses are still sent.
    driver.gainCounter = INT_MAX - 1;
    driver.GainUp(5);
    QCOMPARE(driver.GainValue(), 100);
    QCOMPARE(driver.Count("gstep=0"), 5);
}

void TestIrChipDriver::defaultLinesAndStartValues()
{
    DefaultLinesDriver driver;
    QCOMPARE(driver.GainValue(), 0);
    QVERIFY(!driver.IsGainReferenced());
    QVERIFY(driver.IsPowered());
    QVERIFY(driver.buttonsDisabled);
    QCOMPARE(driver.spiSpeed, 0);

    // The default data line reads low, so a conversion gives 0 and the scans below find nothing to
    // add, leaving the pixels and their flag as they were.
    QCOMPARE(driver.ReadAdc(), 0);
    QCOMPARE(driver.StartConversion(), 0);
    Pixels pixels;
    FillKnown(pixels);
    driver.ReadSpectrum(&pixels);
    for (int i = 0; i < 32; ++i)
        QCOMPARE(*pixels.At(i), 1000u + unsigned(i));
    QVERIFY(!pixels.IsDirty());
    driver.MeasureSpectrum(&pixels, 10, false);
    QVERIFY(!pixels.IsDirty());

    QVERIFY(!driver.ReadAdcData());
    QVERIFY(!driver.IsStartPressed());
    QVERIFY(!driver.ReadAuxLine1());
    QVERIFY(!driver.ReadAuxLine2());
    QVERIFY(!driver.ReadPin(12));

    // Waits go through the replaceable wait, never a real one here.
    driver.GainUp(3);
    // One wait after the direction is set and one for each of the three steps.
    QCOMPARE(driver.waits, 4);
    QCOMPARE(driver.GainValue(), 3);
    // The default WaitReady() does not go through either wait, so the count stays at 4.
    driver.WaitReady(300);
    QCOMPARE(driver.waits, 4);

    // The driver stores the opposite of the argument: enabling clears buttonsDisabled, which
    // starts out set.
    driver.SetButtonsEnabled(true);
    QVERIFY(!driver.buttonsDisabled);
    driver.SetButtonsEnabled(false);
    QVERIFY(driver.buttonsDisabled);
    driver.SetPowered(false);
    QVERIFY(!driver.IsPowered());
    driver.SetSpiSpeed(24000000);
    QCOMPARE(driver.spiSpeed, 24000000);
}

#include "tst_irchipdriver.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestIrChipDriver)
