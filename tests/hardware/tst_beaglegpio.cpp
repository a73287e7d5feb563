/*
 * Exercises CBeagleGpio, which drives a converter, gain steps, a start key, a light and relay
 * outputs over numbered pins, with a simulated pin bank in place of the hardware. A typical test
 * writes settings into its own folders through MakeConf, lets the driver load its pins from them,
 * acts on the driver, and then compares the bank's log, levels and read counts, or the
 * configuration file read back from disk. Pins have to be loaded before they are named or
 * scripted, because their numbers come from the loaded driver. Small helper classes put notices
 * and pauses into the same log as the line changes, so one list shows the order of everything.
 */
#include "core/settingskeys.h"
#include "core/spectrumfile.h"
#include "identification/calibrator.h"
#include "tests/support/fakecounter.h"
#include "core/spectrum.h"
#include "core/veskconf.h"
#include "hardware/beaglegpio.h"
#include "hardware/irchipdriver.h"
#include "tests/support/conffolders.h"
#include "tests/support/faketimers.h"
#include "tests/support/simulatedpinbank.h"

#include <QtTest>
#include <algorithm>
#include <memory>
#include <vector>

namespace ZERAK_TEST_UNIT {

namespace {

using Map = QSettings::SettingsMap;

// Notice of the LED test, logged into the pin bank so its place among the
// line changes and waits shows.
class GpioTestNotice : public CRelaisTestNotice
{
public:
    // Holds a reference, so the bank has to be declared before the notice and outlive it.
    explicit GpioTestNotice(SimulatedPinBank &bank) : m_bank(bank) {}
    void ShowNotice(const QString &text) override { m_bank.Append("show:" + text); }
    void CloseNotice() override { m_bank.Append("close"); }

private:
    SimulatedPinBank &m_bank;
};

// Pauses logged into the pin bank.
class GpioBankTimers : public FakeTimers
{
public:
    explicit GpioBankTimers(SimulatedPinBank &bank) : m_bank(bank) {}
    void Sleep(int ms) override
    {
        // Logged before the base class handles the pause, so "wait500" stands after the line
        // changes that came before it and ahead of those that follow.
        m_bank.Append(QStringLiteral("wait%1").arg(ms));
        FakeTimers::Sleep(ms);
    }

private:
    SimulatedPinBank &m_bank;
};

// Collects the states the calibrator reports, in order, so a test can check how the run ended.
// Measured spectra are ignored here; the calibration test takes its results from the reference
// file instead.
class GpioCalHandler final : public CCalibStateChangedHandler
{
public:
    int OnStateChanged(CStateMachine *machine) override
    {
        states << machine->State();
        return 1;
    }
    void OnSpectrumMeasured(CSpectrum *) override {}
    QVector<int> states;
};

// Neither arms a timer nor pauses. The test calls timeSlot() itself and moves a FakeCounter
// forward, so a calibration that would take seconds runs at once and in the same steps every time.
class GpioManualCalibrator : public CCalibrator
{
public:
    using CCalibrator::CCalibrator;

protected:
    void ArmTimer(int) override {}
    void Sleep(int) override {}
};

// The converter's lines one operation at a time through the generic reads of
// IrChipDriver, on the pins of a loaded driver: what the driver's own reads
// must put on the lines.
class GpioGenericLines : public IrChipDriver
{
public:
    // The pin numbers are read from the driver at each call and not copied, so the driver needs
    // its pins loaded before the first read and must outlive this object.
    GpioGenericLines(const CBeagleGpio &pins, SimulatedPinBank &bank) : m_pins(pins), m_bank(bank) {}
    void SetConvertLine(bool level) override { m_bank.Write(m_pins.takt, level); }
    void SetAdcSelect(bool level) override { m_bank.Write(m_pins.cs_ad, level); }
    void SetAdcClock(bool level) override { m_bank.Write(m_pins.sclk, level); }
    bool ReadAdcData() override { return m_bank.Read(m_pins.data) != 0; }

private:
    const CBeagleGpio &m_pins;
    SimulatedPinBank &m_bank;
};

// Gives the converter's lines readable names in the log ("cs=0" and so on). Two banks named by the
// same driver produce logs that can be compared entry by entry. Call it after LoadPinConfig, since
// the names are attached to pin numbers.
void GpioNameConverterPins(SimulatedPinBank &bank, const CBeagleGpio &gpio)
{
    bank.NamePin(gpio.cs_ad, "cs");
    bank.NamePin(gpio.sclk, "clk");
    bank.NamePin(gpio.takt, "cnv");
    bank.NamePin(gpio.data, "data");
}

// A configuration's material table from "id=name" entries; owned keeps
// the materials.
CMaterialMap MaterialTable(const QStringList &entries,
                           std::vector<std::unique_ptr<CMaterial>> &owned)
{
    // The map holds plain pointers, so owned must live as long as any map built from it. Growth of
    // the vector moves the unique_ptrs but not the materials they point to, and earlier maps stay
    // valid when later tables share the same vector.
    CMaterialMap map;
    for (const QString &entry : entries) {
        auto m = std::make_unique<CMaterial>();
        m->id = entry.section('=', 0, 0).toInt();
        // Takes everything after the first '=', so a name may itself contain one: "3=PE" gives id
        // 3 and name "PE".
        m->name = entry.section('=', 1);
        map.insert(m->id, m.get());
        owned.push_back(std::move(m));
    }
    return map;
}

} // namespace

class TestBeagleGpio : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pinIndex_data();
    void pinIndex();
    void defaultPinMap();
    void configuredPinsAndStepper();
    void desktopPortIsIdle();
    void converterReadOnTheDataPin_data();
    void converterReadOnTheDataPin();
    void spectrumReadSumsOneReadingPerPixel();
    void readsDriveTheLinesOfTheGenericRead_data();
    void readsDriveTheLinesOfTheGenericRead();
    void gainStepsOnTheGainPins();
    void startKeyIsActiveLow();
    void measureSpectrumSumsScansAndSwitchesLight_data();
    void measureSpectrumSumsScansAndSwitchesLight();
    void exchangeUserReturnsTheOldWord();
    void calibrationOnThePinBank();

    void relaisLoadStopsAtGapsAndDropsUnknownPins();
    void relaisLookups();
    void sampleLookupFollowsCurrentGroups();
    void relaisKeysOnDisk();
    void removalsAndClearReachTheFile();
    void relaisMaterialsKeptToTheirConfiguration_data();
    void relaisMaterialsKeptToTheirConfiguration();
    void relaisIdStoredForEachConfiguration();
    void relaisTestOrder();

private:
    // init goes to the init file, conf to the configuration proper. The relay tests rely on the
    // split: names and pins of outputs come from the first, their materials and groups from the
    // second.
    void MakeConf(const Map &init, const Map &conf = Map());
    std::unique_ptr<CConfFolders> m_dirs;
    std::unique_ptr<CVeskConf> m_conf;
    // Not renewed by init(), so its state carries over from test to test. Tests that compare logs
    // or count reads make a local bank instead.
    SimulatedPinBank m_bankStore;
};

void TestBeagleGpio::init()
{
    // Qt Test runs this before each test function and each data row, so settings saved by one row
    // do not reach the next.
    m_dirs = std::make_unique<CConfFolders>();
    QVERIFY(m_dirs->IsValid());
}

void TestBeagleGpio::cleanup()
{
    // The configuration goes before the folders it was opened on. exchangeUserReturnsTheOldWord
    // makes no configuration; resetting the empty pointer then does nothing.
    m_conf.reset();
    m_dirs.reset();
    CVeskConf::ResetCurrent();
}

void TestBeagleGpio::MakeConf(const Map &init, const Map &conf)
{
    // The init file has to exist before the CVeskConf is constructed, as InitSucceeded() is asked
    // directly afterwards.
    QVERIFY(m_dirs->WriteInit(init));
    m_conf = std::make_unique<CVeskConf>(m_dirs->app, m_dirs->data);
    QVERIFY(m_conf->InitSucceeded());
    for (auto it = conf.begin(); it != conf.end(); ++it)
        m_conf->SetValue(it.key(), it.value(), false);
    // Puts the values on disk as well, where tests read them back through m_dirs->LoadConf().
    QVERIFY(m_conf->Save());
}

void TestBeagleGpio::pinIndex_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    // The two headers are numbered in one run: P8_n has index n - 1 and P9_n has index 45 + n. So
    // P8_7 is 6, P8_46 is 45, P9_1 is 46 and P9_46 is 91.
    QTest::newRow("P8_7") << "P8_7" << 6;
    QTest::newRow("P8_46") << "P8_46" << 45;
    QTest::newRow("P9_1") << "P9_1" << 46;
    QTest::newRow("P9_11") << "P9_11" << 56;
    QTest::newRow("P9_46") << "P9_46" << 91;
    QTest::newRow("lower case") << "p8_26" << 25;
    // By position P8_1 would be index 0, but 0 is also the answer for a name that is no pin. The
    // index can therefore be tested against 0 to see whether a pin is set.
    QTest::newRow("P8_1 is no pin") << "P8_1" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("outside the table") << "P10_1" << 0;
    QTest::newRow("P8_47") << "P8_47" << 0;
    QTest::newRow("prefix only") << "P8_" << 0;
}

void TestBeagleGpio::pinIndex()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QCOMPARE(CBeagleGpio::PinIndex(name), index);
    // The way back is checked for real pins, since 0 stands for no name in particular. Both sides
    // are lowered because "p8_26" is accepted in lower case and need not come back that way.
    if (index > 0)
        QCOMPARE(CBeagleGpio::PinName(index).toLower(), name.toLower());
}

void TestBeagleGpio::defaultPinMap()
{
    MakeConf(Map());
    CBeagleGpio gpio(m_conf.get(), &m_bankStore);
    gpio.LoadPinConfig();
    const QList<int> got = {gpio.takt,  gpio.cs_ad, gpio.sclk, gpio.run,   gpio.gs_gain,
                            gpio.gn_updn, gpio.gn_inc, gpio.data, gpio.start, gpio.beep,
                            gpio.sleep, gpio.laser};
    // Indices, not header numbers: takt at 13 is P8_14 and laser at 25 is P8_26. The 0 for sleep
    // means that no pin is assigned by default.
    QCOMPARE(got, (QList<int>{13, 8, 14, 7, 10, 11, 9, 15, 6, 16, 0, 25}));
    for (int key : gpio.keyPins)
        QCOMPARE(key, 0);
    QVERIFY(!gpio.stepperActivated);
    QCOMPARE(int(gpio.takt_x), 0);
}

void TestBeagleGpio::configuredPinsAndStepper()
{
    MakeConf({{"pins/start", "P9_12"},
              {"pins/data", "nonsense"},
              {"stepper_activated", 1},
              {"relais/relais_0/name", "LED1"},
              {"relais/relais_0/pins/pin_0", "P9_15"}});
    CBeagleGpio gpio(m_conf.get(), &m_bankStore);
    gpio.LoadPinConfig();
    QCOMPARE(int(gpio.start), 57);
    // A name that cannot be resolved yields 0, no pin; the default of 15 is not used in its place.
    // The start pin follows the P9 rule: P9_12 is 45 + 12 = 57.
    QCOMPARE(int(gpio.data), 0);
    QVERIFY(gpio.stepperActivated);
    const QList<int> stepper = {gpio.takt_x, gpio.dir_x, gpio.takt_y, gpio.dir_y, gpio.end_x,
                                gpio.end_y,  gpio.ms1,   gpio.ms2,    gpio.step_enable};
    QCOMPARE(stepper, (QList<int>{16, 56, 69, 71, 18, 87, 86, 13, 58}));
    // The stepper takes the outputs' place: no relay is loaded.
    QCOMPARE(gpio.RelaisCount(), 0);
}

void TestBeagleGpio::desktopPortIsIdle()
{
    MakeConf(Map());
    // No bank is passed, so the driver chooses its port itself, and on a desktop that port has no
    // hardware.
    CBeagleGpio gpio(m_conf.get());
    gpio.LoadPinConfig();
    // Real pin indices, so the reads below ask for actual pins and not for index 0. Every line
    // answers 1, and as the start key is active low this reads as not pressed.
    gpio.keyPins = {1, 2, 3, 4, 5};
    QVERIFY(!gpio.IsStartPressed());
    for (int pin : gpio.keyPins)
        QCOMPARE(gpio.ReadGpioPin(pin), 1);
    QVERIFY(!gpio.Port().HasHardware());
    // Without the converter flag nothing is read, whatever the lines say.
    QCOMPARE(gpio.ReadAdc(), 0);
}

void TestBeagleGpio::converterReadOnTheDataPin_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("0") << 0;
    QTest::newRow("1") << 1;
    QTest::newRow("2048") << 2048;
    // In binary 1010 0101 1100, a pattern that is not the same read backwards, so a wrong bit
    // order would show. 0 and 4095 are the ends of the 12-bit range.
    QTest::newRow("0xA5C") << 0xA5C;
    QTest::newRow("4095") << 4095;
}

void TestBeagleGpio::converterReadOnTheDataPin()
{
    QFETCH(int, value);
    MakeConf(Map());
    SimulatedPinBank bank;
    CBeagleGpio gpio(m_conf.get(), &bank);
    gpio.LoadPinConfig();
    gpio.useConverter = true;
    bank.NamePin(gpio.cs_ad, "cs");
    bank.NamePin(gpio.sclk, "clk");
    bank.NamePin(gpio.takt, "cnv");
    // Queues the value as the levels of the next 12 reads of the data pin, one per bit.
    bank.ScriptAdcValue(gpio.data, value);
    QCOMPARE(gpio.ReadAdc(), value);
    QCOMPARE(bank.Reads(gpio.data), 12);
    const QStringList log = bank.Log();
    // The clock is brought low before the chip is selected, and the conversion line rises last. At
    // the end the conversion line falls before the chip is released.
    QCOMPARE(log.mid(0, 3), (QStringList{"clk=0", "cs=0", "cnv=1"}));
    QCOMPARE(log.count("clk=1"), 12);
    QCOMPARE(log.mid(log.size() - 2), (QStringList{"cnv=0", "cs=1"}));
}

void TestBeagleGpio::spectrumReadSumsOneReadingPerPixel()
{
    MakeConf(Map());
    SimulatedPinBank bank;
    CBeagleGpio gpio(m_conf.get(), &bank);
    gpio.LoadPinConfig();
    CSpectrum spectrum;
    // A start value other than zero shows whether a read adds to the spectrum or replaces it.
    spectrum.raw.Fill(10);

    // Without the converter the read is skipped altogether.
    gpio.ReadSpectrum(&spectrum.raw);
    QCOMPARE(bank.Reads(gpio.data), 0);

    gpio.useConverter = true;
    // Pixel 3 is given a reading of 0 and must keep its 10. Pixel 5 reads 105 and ends at 10 + 105
    // = 115.
    for (int i = 0; i < spectrum.raw.Count(); ++i)
        bank.ScriptAdcValue(gpio.data, i == 3 ? 0 : 100 + i);
    gpio.ReadSpectrum(&spectrum.raw);
    // 32 pixels of 12 bits make 384 reads: one conversion per pixel and none left over.
    QCOMPARE(bank.Reads(gpio.data), 32 * 12);
    for (int i = 0; i < spectrum.raw.Count(); ++i)
        QCOMPARE(*spectrum.raw.At(i), i == 3 ? 10u : unsigned(110 + i));
    gpio.ReadSpectrum(nullptr); // ignored
}

void TestBeagleGpio::readsDriveTheLinesOfTheGenericRead_data()
{
    // Reading i of a scan is (first + step * (i + scan)) % 4096. In the rising row, pixel 0 gets
    // 100 in the first scan and 137 in the second, while the highest reading is 100 + 37 * 32 =
    // 1284, so nothing wraps.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("step");
    QTest::newRow("rising") << 100 << 37;
    QTest::newRow("zeros between") << 0 << 4095; // every other pixel reads 0
    QTest::newRow("full scale") << 4095 << 0;
}

void TestBeagleGpio::readsDriveTheLinesOfTheGenericRead()
{
    QFETCH(int, first);
    QFETCH(int, step);
    MakeConf(Map());
    SimulatedPinBank bank;
    CBeagleGpio gpio(m_conf.get(), &bank);
    gpio.LoadPinConfig();
    gpio.useConverter = true;
    // A second bank for the generic reads, so that neither run uses up the other's scripted values
    // or mixes into its log.
    SimulatedPinBank genericBank;
    GpioGenericLines generic(gpio, genericBank);
    GpioNameConverterPins(bank, gpio);
    GpioNameConverterPins(genericBank, gpio);

    // Two scans and a single conversion, the same readings on both banks.
    for (SimulatedPinBank *b : {&bank, &genericBank}) {
        for (int scan = 0; scan < 2; ++scan) {
            for (int i = 0; i < 32; ++i)
                b->ScriptAdcValue(gpio.data, (first + step * (i + scan)) % 4096);
        }
        // Follows the 64 scan readings in the queue. If a scan took one conversion too many or too
        // few, ReadAdc() below would not get this value.
        b->ScriptAdcValue(gpio.data, 0x5A3);
    }
    CSpectrum spectrum;
    CSpectrum expected;
    spectrum.raw.Fill(7);
    expected.raw.Fill(7);
    for (int scan = 0; scan < 2; ++scan) {
        gpio.ReadSpectrum(&spectrum.raw);
        // The qualified name calls the base class version without virtual dispatch. It reaches the
        // pins through the four line methods that GpioGenericLines overrides, which makes its log
        // the reference.
        generic.IrChipDriver::ReadSpectrum(&expected.raw);
    }
    QCOMPARE(gpio.ReadAdc(), 0x5A3);
    QCOMPARE(generic.IrChipDriver::ReadAdc(), 0x5A3);

    // Compares order as well as content, so a driver read that returns the right values but
    // changes the lines in another sequence fails here.
    QCOMPARE(bank.Log(), genericBank.Log());
    QCOMPARE(bank.Reads(gpio.data), genericBank.Reads(gpio.data));
    // Two scans of 32 pixels and the single conversion make 65 conversions, 780 reads. This guards
    // against both runs being equal only because both read too little.
    QCOMPARE(bank.Reads(gpio.data), (2 * 32 + 1) * 12);
    for (int i = 0; i < 32; ++i)
        QCOMPARE(*spectrum.raw.At(i), *expected.raw.At(i));
}

void TestBeagleGpio::gainStepsOnTheGainPins()
{
    MakeConf(Map());
    SimulatedPinBank bank;
    CBeagleGpio gpio(m_conf.get(), &bank);
    gpio.LoadPinConfig();
    bank.NamePin(gpio.gs_gain, "gsel");
    bank.NamePin(gpio.gn_updn, "gdir");
    bank.NamePin(gpio.gn_inc, "gstep");
    // Starts from a known position, so that GainValue() after three steps up is 3.
    gpio.GainToMin();
    gpio.GainUp(3);
    QCOMPARE(gpio.GainValue(), 3);
    // The last nine entries are select, direction, three low/high pulses and the direction going
    // back to 1.
    const QStringList up = bank.Log().mid(bank.Log().size() - 9);
    QCOMPARE(up, (QStringList{"gsel=0", "gdir=0", "gstep=0", "gstep=1", "gstep=0", "gstep=1",
                              "gstep=0", "gstep=1", "gdir=1"}));
    // Three of the low pulses belong to GainUp(3), which leaves 200 for GainToMin().
    QCOMPARE(bank.Log().count("gstep=0"), 203);
}

void TestBeagleGpio::startKeyIsActiveLow()
{
    MakeConf(Map());
    SimulatedPinBank bank;
    CBeagleGpio gpio(m_conf.get(), &bank);
    gpio.LoadPinConfig();
    QVERIFY(!gpio.IsStartPressed());
    bank.SetLevel(gpio.start, 0);
    QVERIFY(gpio.IsStartPressed());
    // A scripted level answers one read and then the fixed level 0 applies again. The first call
    // below sees the key released and the second sees it pressed, so each call reads the pin once.
    bank.Script(gpio.start, {1});
    QVERIFY(!gpio.IsStartPressed());
    QVERIFY(gpio.IsStartPressed());
}

void TestBeagleGpio::measureSpectrumSumsScansAndSwitchesLight_data()
{
    QTest::addColumn<bool>("converter");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("scans");
    QTest::addColumn<unsigned>("expected");
    // Sums are not averaged: three scans at full scale give 3 * 4095 = 12285 in every pixel. The
    // rows with no scans, negative scans or no converter leave the spectrum at 0 but still have to
    // switch the light.
    QTest::newRow("reference, 3 scans") << true << false << 3 << 3u * 4095u;
    QTest::newRow("dark, 2 scans") << true << true << 2 << 2u * 4095u;
    QTest::newRow("no scans") << true << false << 0 << 0u;
    QTest::newRow("negative scans") << true << false << -5 << 0u;
    QTest::newRow("no converter") << false << true << 3 << 0u;
}

void TestBeagleGpio::measureSpectrumSumsScansAndSwitchesLight()
{
    QFETCH(bool, converter);
    QFETCH(bool, dark);
    QFETCH(int, scans);
    QFETCH(unsigned, expected);
    MakeConf(Map());
    SimulatedPinBank bank; // the data line rests high: every reading is 4095
    CBeagleGpio gpio(m_conf.get(), &bank);
    gpio.LoadPinConfig();
    gpio.useConverter = converter;
    CSpectrum spectrum;
    spectrum.raw.Fill(0);
    gpio.MeasureSpectrum(&spectrum.raw, scans, dark);
    for (int i = 0; i < spectrum.raw.Count(); ++i)
        QCOMPARE(*spectrum.raw.At(i), expected);
    // The light keeps the state chosen for the measurement after MeasureSpectrum returns: setting
    // and laser line agree, on for a reference and off for a dark scan.
    QCOMPARE(m_conf->Value("LightOn", QVariant()).toBool(), !dark);
    QCOMPARE(bank.Level(gpio.laser), dark ? 0 : 1);
    // Stored without saving.
    QVERIFY(!m_dirs->LoadConf().contains("LightOn"));
}

void TestBeagleGpio::exchangeUserReturnsTheOldWord()
{
    // Works without a configuration, as no pins are loaded. The word starts at 0, and each call
    // stores its argument and hands back the previous one.
    CBeagleGpio gpio(nullptr, &m_bankStore);
    QCOMPARE(gpio.ExchangeUser(7), 0);
    QCOMPARE(gpio.ExchangeUser(9), 7);
    QCOMPARE(gpio.ExchangeUser(0), 9);
}

void TestBeagleGpio::calibrationOnThePinBank()
{
    constexpr int kPixel = 13;
    constexpr int kDarkLevel = 25;
    FakeCounter counter(1000000, 1000);
    MakeConf({{"calibration_measure_count_gain", 2}, {"calibration_measure_count_ref", 3},
              {"use_maxim", 1}});
    SimulatedPinBank bank;
    // The calibration makes a great many reads and the log is not looked at here.
    bank.logging = false;
    CBeagleGpio gpio(m_conf.get(), &bank);
    gpio.LoadPinConfig();
    // Taken from the setting made above; left false, the driver would read nothing and the spectra
    // would stay empty.
    gpio.useConverter = m_conf->IntSetting(EKey::UseMaxim) == 1;
    bank.SetLevel(gpio.start, 0); // trigger held throughout

    // The detector: lit, a level rising with the potentiometer position and
    // by one per pixel; dark, a constant offset. Each conversion presents
    // its value on the data line over 12 reads.
    int reads = 0;
    int current = 0;
    CVeskConf *conf = m_conf.get();
    bank.SetGenerator(gpio.data, [&] {
        const int bit = reads % 12;
        // The value is fixed on the first bit and kept for the other 11. A change of gain or light
        // can thus not mix two values within one conversion.
        if (bit == 0) {
            const int pixel = (reads / 12) % 32;
            const bool lit = conf->Value("LightOn", false).toBool();
            // At the calibration pixel the pixel terms cancel and the level is 1000 + 12 * gain:
            // 1600 at gain 50 and 1996 at gain 83. Whether the light is on is taken from the
            // setting that MeasureSpectrum stores.
            current = lit ? 1000 + 12 * gpio.gainCounter - kPixel + pixel : kDarkLevel;
        }
        ++reads;
        // Highest bit first: bit 0 of the conversion presents bit 11 of the value.
        return (current >> (11 - bit)) & 1;
    });

    GpioCalHandler handler;
    GpioManualCalibrator calibrator(&handler, &gpio, m_conf.get());
    // One step of the calibrator's clock. Time moves first, so that timeSlot() already sees the
    // waiting time as elapsed.
    auto tick = [&](int ms) {
        counter.AdvanceUs(qint64(ms) * 1000);
        calibrator.timeSlot();
    };
    // Calibrates pixel 13 towards a level of 2000. The run begins with the potentiometer at 50,
    // checked next.
    calibrator.Start(kPixel, 2000);
    QCOMPARE(gpio.GainValue(), 50);
    tick(50);
    tick(50);
    tick(1001);
    // The number of steps in state 4 depends on how the gain search goes, so the loop follows the
    // state. The limit of 30 ends the test with a failed comparison if the search does not finish.
    for (int ticks = 0; ticks < 30 && calibrator.State() == 4; ++ticks)
        tick(50);
    QCOMPARE(calibrator.State(), 5);
    tick(1001);
    tick(1001);
    QCOMPARE(calibrator.State(), 0);
    QCOMPARE(handler.states.last(), 0);
    // The generator derives the pixel from the total number of reads. Only whole scans of 384
    // reads keep it in step with the driver.
    QCOMPARE(reads % (32 * 12), 0);

    // A plausible pair: the reference just below the target at the
    // calibration pixel and rising across the pixels, the dark flat.
    CSpectrum pair[2];
    QVERIFY(ReadCalibrationPair(m_conf->RefFileName(), pair));
    // Entry 0 of the pair is the dark spectrum and entry 1 the reference. With steps of 12 from
    // 1000, the one level above 1990 and up to 2000 is 1996, at gain 83; gain 84 would give 2008.
    // The file holds the level of a single scan although three are taken.
    const unsigned ref = *pair[1].raw.At(kPixel);
    QVERIFY2(ref > 1990 && ref <= 2000, qPrintable(QString::number(ref)));
    // Pixel 0 lies 13 below the calibration pixel and pixel 31 lies 18 above it, so 1996 goes with
    // 1983 and 2014.
    QCOMPARE(*pair[1].raw.At(0), ref - kPixel);
    QCOMPARE(*pair[1].raw.At(31), ref - kPixel + 31);
    for (int i = 0; i < 32; ++i)
        QCOMPARE(*pair[0].raw.At(i), unsigned(kDarkLevel));
}

void TestBeagleGpio::relaisLoadStopsAtGapsAndDropsUnknownPins()
{
    MakeConf({{"relais/relais_0/name", "Red"},
              {"relais/relais_0/pins/pin_0", "P9_15"},
              {"relais/relais_0/pins/pin_1", "P11_1"},
              {"relais/relais_0/pins/pin_2", "p9_16"},
              {"relais/relais_0/pins/pin_4", "P9_17"},
              {"relais/relais_1/name", "Green"},
              {"relais/relais_3/name", "Never"}},
             {{"relais/relais_0/materials/material_0", 3},
              {"relais/relais_0/materials/material_1", "x"},
              {"relais/relais_0/materials/material_3", 9},
              {"relais/relais_1/plsgroups/plsgrp_0", "G1"}});
    CBeagleGpio gpio(m_conf.get(), &m_bankStore);
    gpio.LoadPinConfig();
    // relais_2 is missing, so loading ends there and relais_3 is not seen.
    QCOMPARE(gpio.RelaisCount(), 2);
    CRelais *red = gpio.RelaisAt(0);
    QCOMPARE(red->name, QString("Red"));
    // pin_1 names no known pin and is left out without ending the list. The missing pin_3 does end
    // it, so pin_4 is not read. P9_15 and p9_16 give 60 and 61.
    QCOMPARE(red->pins, (QList<int>{60, 61}));
    // Unlike an unknown pin, a material that is no number stays in the list, as 0. The gap at
    // material_2 keeps 9 out.
    QCOMPARE(red->materials, (QList<int>{3, 0}));
    QCOMPARE(gpio.RelaisAt(1)->groups, QStringList{"G1"});
    QVERIFY(gpio.RelaisAt(2) == nullptr);
}

void TestBeagleGpio::relaisLookups()
{
    MakeConf({{"relais/relais_0/name", "Red"}, {"relais/relais_1/name", "Green"}},
             {{"relais/relais_0/materials/material_0", 3},
              {"relais/relais_0/materials/material_1", 7},
              {"relais/relais_1/materials/material_0", -3}});
    CBeagleGpio gpio(m_conf.get(), &m_bankStore);
    gpio.LoadPinConfig();
    // Switched off: nothing answers.
    QVERIFY(!gpio.IsMaterialOnRelais(7));
    QVERIFY(!gpio.IsMaterialOnRelais(-3));
    // The lookups answer no while the outputs are switched off, even for assigned materials; the
    // same ids are asked before and after this call.
    gpio.SetRelaisEnabled(true);
    QVERIFY(gpio.IsMaterialOnRelais(7));
    QVERIFY(gpio.IsMaterialOnRelais(3));
    QVERIFY(gpio.IsMaterialOnRelais(-3));
    // Negative ids are looked up like others and need an exact match: -3 is assigned, -2 is not.
    QVERIFY(!gpio.IsMaterialOnRelais(-2));
    QVERIFY(!gpio.IsMaterialOnRelais(4));
    QCOMPARE(gpio.FindRelais("Green"), gpio.RelaisAt(1));
    // Names are compared with their case, and an empty name finds no output.
    QVERIFY(gpio.FindRelais("green") == nullptr);
    QVERIFY(gpio.FindRelais("") == nullptr);
}

void TestBeagleGpio::sampleLookupFollowsCurrentGroups()
{
    MakeConf({{"relais/relais_0/name", "Red"}},
             {{"relais/relais_0/plsgroups/plsgrp_0", "Bottles"},
              {"pls/cur_group/v_0", "Bottles"},
              {"pls/grp/Bottles/spc_0", "PET1.SPC"},
              {"pls/grp/Caps/spc_0", "PP2.SPC"}});
    CBeagleGpio gpio(m_conf.get(), &m_bankStore);
    gpio.LoadPinConfig();
    QVERIFY(!gpio.IsSampleOnRelais("PET1"));
    gpio.SetRelaisEnabled(true);
    // The sample is asked for without the .SPC ending under which the group lists it. It is found
    // because its group Bottles is both current and assigned to the output.
    QVERIFY(gpio.IsSampleOnRelais("PET1"));
    QVERIFY(!gpio.IsSampleOnRelais("PP2")); // its group is not current
    QVERIFY(!gpio.IsSampleOnRelais("pet1"));
}

void TestBeagleGpio::relaisKeysOnDisk()
{
    MakeConf({{"relais/relais_0/name", "Red"}, {"relais/relais_1/name", "Green"}});
    CBeagleGpio gpio(m_conf.get(), &m_bankStore);
    gpio.LoadPinConfig();
    gpio.RelaisAt(0)->materials = {5, -1};
    gpio.RelaisAt(1)->groups = QStringList{"A", "B"};
    // The lists were changed directly in the driver; saving numbers their entries from 0 in list
    // order.
    QVERIFY(gpio.SaveRelaisConfig());
    const Map disk = m_dirs->LoadConf();
    QCOMPARE(disk.value("relais/relais_0/materials/material_0").toInt(), 5);
    QCOMPARE(disk.value("relais/relais_0/materials/material_1").toInt(), -1);
    QCOMPARE(disk.value("relais/relais_1/plsgroups/plsgrp_0").toString(), QString("A"));
    QCOMPARE(disk.value("relais/relais_1/plsgroups/plsgrp_1").toString(), QString("B"));
    QVERIFY(!disk.contains("relais/relais_0/plsgroups/plsgrp_0"));

    // A second driver reads the same assignments back.
    CBeagleGpio again(m_conf.get(), &m_bankStore);
    // Loads the outputs and their assignments alone, which is enough here because no pin is used.
    again.LoadRelaisConfig();
    QCOMPARE(again.RelaisAt(0)->materials, (QList<int>{5, -1}));
    QCOMPARE(again.RelaisAt(1)->groups, (QStringList{"A", "B"}));
}

void TestBeagleGpio::removalsAndClearReachTheFile()
{
    MakeConf({{"relais/relais_0/name", "Red"},
              {"relais/relais_0/pins/pin_0", "P9_15"},
              {"relais/relais_1/name", "Green"}},
             {{"relais/relais_0/materials/material_0", 3},
              {"relais/relais_0/materials/material_1", 4},
              {"relais/relais_1/plsgroups/plsgrp_0", "G"}});
    CBeagleGpio gpio(m_conf.get(), &m_bankStore);
    gpio.LoadPinConfig();

    // Removing the last assignment of an output leaves only key removals:
    // they must reach the file too.
    gpio.RelaisAt(1)->groups.clear();
    // The remaining material moves up: 4 is stored as material_0 and the old material_1 has to go.
    // Were it left, the next load would read 4 twice.
    gpio.RelaisAt(0)->materials = {4};
    QVERIFY(gpio.SaveRelaisConfig());
    Map disk = m_dirs->LoadConf();
    QVERIFY(!disk.contains("relais/relais_1/plsgroups/plsgrp_0"));
    QVERIFY(!disk.contains("relais/relais_0/materials/material_1"));
    QCOMPARE(disk.value("relais/relais_0/materials/material_0").toInt(), 4);

    QVERIFY(gpio.ClearRelaisAssignments());
    disk = m_dirs->LoadConf();
    // Clearing removes the assignment keys from the configuration file. Names and pins come from
    // the init file, so both outputs and the pin of the first remain.
    for (auto it = disk.begin(); it != disk.end(); ++it)
        QVERIFY2(!it.key().startsWith("relais/"), qPrintable(it.key()));
    QCOMPARE(gpio.RelaisCount(), 2);
    QCOMPARE(gpio.RelaisAt(0)->name, QString("Red"));
    QCOMPARE(gpio.RelaisAt(0)->pins, QList<int>{60});
    QVERIFY(gpio.RelaisAt(0)->materials.isEmpty());
}

void TestBeagleGpio::relaisMaterialsKeptToTheirConfiguration_data()
{
    // Stored for "Red": PE as 3, PP as 7, the pseudo-material -2, and 9
    // and 11 by their ids alone (older files). A table: id=name, ...
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QList<int>>("inUse");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QStringList>("stored"); // id:name after a save, in order
    const QStringList same{"3=PE", "7=PP", "9=PS"};
    QTest::newRow("no configuration")
        << QStringList() << QList<int>{3, 7, -2, 9, 11} << QStringList()
        << QStringList{"3:PE", "7:PP", "-2:", "9:", "11:"};
    QTest::newRow("the same configuration")
        << same << QList<int>{3, 7, -2, 9, 11} << QStringList()
        << QStringList{"3:PE", "7:PP", "-2:", "9:PS", "11:"};
    // PE is not moved to id 7, although the table has it there: both stored pairs disagree with
    // the table and are set aside. On saving, the materials in use come first and those set aside
    // follow, which moves 3 and 7 to the end.
    QTest::newRow("the ids hold other materials")
        << QStringList{"3=PP", "7=PE", "9=PS"} << QList<int>{-2, 9, 11}
        << QStringList{"Red: PE", "Red: PP"}
        << QStringList{"-2:", "9:PS", "11:", "3:PE", "7:PP"};
    // A named material whose id is missing from the table is set aside like a mismatched one. Id
    // 11 is missing too but was stored without a name, so there is nothing to disagree with and it
    // stays in use.
    QTest::newRow("an id the table lacks")
        << QStringList{"3=PE", "9=PS"} << QList<int>{3, -2, 9, 11} << QStringList{"Red: PP"}
        << QStringList{"3:PE", "-2:", "9:PS", "11:", "7:PP"};
}

// Materials are stored with their names: under a configuration whose ids
// hold other materials they are not in use and are told, stay stored, and
// come back with their configuration. Ids stored alone are taken by their
// ids and then keep the name they were taken for.
void TestBeagleGpio::relaisMaterialsKeptToTheirConfiguration()
{
    QFETCH(QStringList, table);
    QFETCH(QList<int>, inUse);
    QFETCH(QStringList, told);
    QFETCH(QStringList, stored);
    MakeConf({{"relais/relais_0/name", "Red"}},
             {{"relais/relais_0/materials/material_0", 3},
              {"relais/relais_0/materials/name_0", "PE"},
              {"relais/relais_0/materials/material_1", 7},
              {"relais/relais_0/materials/name_1", "PP"},
              {"relais/relais_0/materials/material_2", -2},
              {"relais/relais_0/materials/material_3", 9},
              {"relais/relais_0/materials/material_4", 11}});
    std::vector<std::unique_ptr<CMaterial>> owned;
    auto tableOf = [&owned](const QStringList &entries) { return MaterialTable(entries, owned); };
    CBeagleGpio gpio(m_conf.get(), &m_bankStore);
    gpio.LoadPinConfig();
    gpio.SetRelaisEnabled(true);
    // Returns one "output: material" text for each material set aside. Those ids also leave the
    // output's list, which the lookups below follow.
    QCOMPARE(gpio.RestoreRelaisMaterials(tableOf(table)), told);
    QCOMPARE(gpio.RelaisAt(0)->materials, inUse);
    QCOMPARE(gpio.IsMaterialOnRelais(3), inUse.contains(3));
    QCOMPARE(gpio.IsMaterialOnRelais(7), inUse.contains(7));

    QVERIFY(gpio.SaveRelaisConfig());
    const Map disk = m_dirs->LoadConf();
    QStringList onDisk;
    // Saved entries are numbered without gaps, so the first missing key ends the list.
    for (unsigned j = 0; disk.contains(RelayMaterialKey(0, j)); ++j)
        onDisk << disk.value(RelayMaterialKey(0, j)).toString() + ":"
                      + disk.value(CBeagleGpio::RelayMaterialNameKey(0, j)).toString();
    QCOMPARE(onDisk, stored);

    // Read again and put to the first configuration: all are in use again.
    CBeagleGpio again(m_conf.get(), &m_bankStore);
    again.LoadRelaisConfig();
    QCOMPARE(again.RestoreRelaisMaterials(tableOf({"3=PE", "7=PP", "9=PS"})), QStringList());
    QList<int> back = again.RelaisAt(0)->materials;
    // The order differs between rows, since materials set aside were saved last; only the set of
    // ids is compared.
    std::sort(back.begin(), back.end());
    QCOMPARE(back, (QList<int>{-2, 3, 7, 9, 11}));
}

// An id held for one configuration and then given to the other's material
// is stored twice, once for each: each configuration takes its own back and
// holds the other's, and neither overwrites the other.
void TestBeagleGpio::relaisIdStoredForEachConfiguration()
{
    MakeConf({{"relais/relais_0/name", "Red"}},
             {{"relais/relais_0/materials/material_0", 3},
              {"relais/relais_0/materials/name_0", "PE"}});
    std::vector<std::unique_ptr<CMaterial>> owned;
    const CMaterialMap first = MaterialTable({"3=PE"}, owned);
    const CMaterialMap second = MaterialTable({"3=PP"}, owned);
    // Opens the file anew at each call, so it shows what the latest save wrote.
    auto onDisk = [this] {
        const Map disk = m_dirs->LoadConf();
        QStringList found;
        for (unsigned j = 0; disk.contains(RelayMaterialKey(0, j)); ++j)
            found << disk.value(RelayMaterialKey(0, j)).toString() + ":"
                         + disk.value(CBeagleGpio::RelayMaterialNameKey(0, j)).toString();
        return found;
    };
    {
        CBeagleGpio gpio(m_conf.get(), &m_bankStore);
        gpio.LoadRelaisConfig();
        QCOMPARE(gpio.RestoreRelaisMaterials(second), QStringList{"Red: PE"});
        // PP chosen for the output, as the LED/relay dialog stores it.
        CRelais *red = gpio.RelaisAt(0);
        // Id and name are entered together. The name is what later tells this 3 from the PE stored
        // under the same id.
        red->materials.append(3);
        red->materialNames.insert(3, QStringLiteral("PP"));
        QVERIFY(gpio.SaveRelaisConfig());
    }
    QCOMPARE(onDisk(), (QStringList{"3:PP", "3:PE"}));

    const struct
    {
        const CMaterialMap *table;
        QString inUse, held;
    } loads[] = {{&first, "PE", "PP"}, {&second, "PP", "PE"}, {&first, "PE", "PP"}};
    // Each round starts with a new driver and from what the round before saved, so a material set
    // aside can only come back through the stored configuration. The entry in use is written
    // first, so the two swap places whenever the table changes.
    for (const auto &load : loads) {
        CBeagleGpio gpio(m_conf.get(), &m_bankStore);
        gpio.LoadRelaisConfig();
        QCOMPARE(gpio.RestoreRelaisMaterials(*load.table), QStringList{"Red: " + load.held});
        QCOMPARE(gpio.RelaisAt(0)->materials, QList<int>{3});
        QCOMPARE(gpio.RelaisAt(0)->materialNames.value(3), load.inUse);
        QVERIFY(gpio.SaveRelaisConfig());
        QCOMPARE(onDisk(), (QStringList{"3:" + load.inUse, "3:" + load.held}));
    }

    // One material under another id in each configuration: in use under
    // either, so neither load tells of it.
    m_conf.reset();
    MakeConf({{"relais/relais_0/name", "Red"}}, {{"relais/relais_0/materials/material_0", 3},
                                                 {"relais/relais_0/materials/name_0", "PE"},
                                                 {"relais/relais_0/materials/material_1", 11},
                                                 {"relais/relais_0/materials/name_1", "PE"}});
    const CMaterialMap peAt3 = MaterialTable({"3=PE", "11=PS"}, owned);
    const CMaterialMap peAt11 = MaterialTable({"3=PS", "11=PE"}, owned);
    // With PE at 11, the pair 3:PE does not fit the table and is set aside, yet 11:PE is in use.
    // As the output still has PE, nothing is reported. Going to the other table and back shows
    // that saving loses neither entry.
    for (const CMaterialMap *table : {&peAt11, &peAt3, &peAt11}) {
        CBeagleGpio gpio(m_conf.get(), &m_bankStore);
        gpio.LoadRelaisConfig();
        QCOMPARE(gpio.RestoreRelaisMaterials(*table), QStringList());
        const int id = table == &peAt3 ? 3 : 11;
        QCOMPARE(gpio.RelaisAt(0)->materials, QList<int>{id});
        QCOMPARE(gpio.RelaisAt(0)->materialNames.value(id), QStringLiteral("PE"));
        QVERIFY(gpio.SaveRelaisConfig());
        QCOMPARE(onDisk().size(), 2);
    }
}

void TestBeagleGpio::relaisTestOrder()
{
    MakeConf({{"relais/relais_0/name", "Red"}, {"relais/relais_1/name", "Green"}});
    SimulatedPinBank bank;
    // Not passed to the driver: the object only has to exist during the test for its pauses to
    // appear in the log.
    GpioBankTimers timers(bank);
    CBeagleGpio gpio(m_conf.get(), &bank);
    gpio.LoadPinConfig();
    bank.NamePin(gpio.beep, "aux1");
    bank.NamePin(gpio.laser, "light");
    // Drops anything logged while the pins were loaded, so the comparison covers TestRelais alone.
    bank.ClearLog();
    GpioTestNotice notice(bank);
    gpio.TestRelais(&notice);
    // The notice is shown before the first line change and closed after the last wait. Neither
    // output has pins configured, so after the light goes off only two waits of 400 follow,
    // without any line change.
    QCOMPARE(bank.Log(), (QStringList{"show:Testing LEDs/Relais...", "aux1=1", "wait500",
                                      "aux1=0", "light=1", "wait500", "light=0", "wait400",
                                      "wait400", "close"}));
    // The light was switched on during the test, and the setting has to say off again afterwards,
    // in agreement with the line.
    QCOMPARE(m_conf->Value("LightOn", QVariant()).toBool(), false);
}

#include "tst_beaglegpio.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestBeagleGpio)
