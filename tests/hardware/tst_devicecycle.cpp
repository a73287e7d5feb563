/*
 * Runs the device's measuring loop without the device. CDeviceCycle works on the real GPIO class,
 * but its lines end in a simulated pin bank, and the window, the relays and the detector are
 * recorders. A cycle polls the trigger, sums the scans read bit by bit from the data line, judges
 * the signal, asks the detector and reports to labels and relays. Time comes from a fake counter
 * and commands go to a recording runner, so that dimming, battery and clock checks can be stepped
 * exactly. A test calls Make first and then sets inputs and pin levels; the worker tests build a
 * second cycle on a real thread.
 */
#include "core/settingskeys.h"
#include "core/spectrum.h"
#include "core/veskconf.h"
#include "hardware/beaglegpio.h"
#include "hardware/devicecycle.h"
#include "hardware/hardwarectl.h"
#include "hardware/workthread.h"
#include "identification/materialdetectorbase.h"
#include "tests/support/conffolders.h"
#include "tests/support/fakecounter.h"
#include "tests/support/faketimers.h"
#include "tests/support/scopedrunner.h"
#include "tests/support/simulatedpinbank.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <memory>

namespace ZERAK_TEST_UNIT {

namespace {

using Map = QSettings::SettingsMap;

constexpr int kCycleKeyPins[5] = {40, 41, 42, 43, 44}; // key bits 1, 2, 16, 4, 8

// The window's side, recorded.
class CycleHost : public CDeviceHost
{
public:
    // The inputs go out by value, so a test changes them in the host before the call that should
    // see them.
    SDeviceInputs DeviceInputs() override { return inputs; }
    void SetInfoText(int id, const QString &text, bool repaint) override
    {
        labels[id] = text;
        if (repaint)
            repainted << id;
    }
    bool ExpireLabels() override { return expired; }
    void AutoScale() override { ++autoScales; }
    int DisplayMode() override { return displayMode; }
    CLock &PaintLock() override { return paintLock; }
    CSpectrum *TargetSpectrum() override { return &target; }
    CMaterialDetectorBase *Detector() override { return detector; }
    void UpdateSpectrumInfo(CSpectrum *, const QString &text, const QString &info) override
    {
        ++infoUpdates;
        shortText = text;
        infoText = info;
        // The update is counted before the worker parks here. A test that has acquired inInfo can
        // thus rely on a count of 1 and on the worker staying inside the cycle until leaveInfo is
        // released.
        if (blockInInfo) {
            inInfo.release();
            leaveInfo.acquire();
        }
    }
    void ThreadUpdate() override { ++threadUpdates; }
    void SendStatus() override { ++statusSent; }
    void Beep(int ms) override { beeps << ms; }
    int ShowMessage(const QString &text, int ms) override
    {
        messages << QStringLiteral("%1/%2").arg(text).arg(ms);
        return 0;
    }
    void ExitApplication(int code) override { exitCodes << code; }
    bool HasButtonHandler() override { return handler; }
    void PassToButtonHandler(int code) override { handled << code; }
    bool ReferenceButtonChecked() override { return referenceChecked; }
    void RunKeyAction(int code) override { actions << code; }

    SDeviceInputs inputs;
    QMap<int, QString> labels;
    QList<int> repainted;
    bool expired = false;
    int autoScales = 0;
    int displayMode = 1;
    CNamedLock paintLock{QStringLiteral("PaintLock")};
    CSpectrum target;
    CMaterialDetectorBase *detector = nullptr;
    // Counted by the worker while the test thread polls it, hence atomic. The strings beside it
    // are plain and may be read only under the worker lock or when no worker is running.
    std::atomic<int> infoUpdates{0};
    QString shortText;
    QString infoText;
    std::atomic<int> threadUpdates{0};
    int statusSent = 0;
    QList<int> beeps;
    QStringList messages;
    QList<int> exitCodes;
    bool handler = false;
    QList<int> handled;
    bool referenceChecked = false;
    QList<int> actions;
    // Holds the worker inside a cycle until the test lets it go.
    bool blockInInfo = false;
    QSemaphore inInfo;
    QSemaphore leaveInfo;
};

class CycleRelais : public CRelaisOutputs
{
public:
    // Both questions are answered with no and logged in one list, m plus the id or s plus the
    // sample name. The scenarios use ids below zero for results without a material: -1 for nothing
    // usable found, -2 for low intensity, -3 for a bad or aborted signal.
    bool IsMaterialOnRelais(int id) override
    {
        calls << QStringLiteral("m%1").arg(id);
        return false;
    }
    bool IsSampleOnRelais(const QString &sample) override
    {
        calls << "s:" + sample;
        return false;
    }
    QStringList calls;
};

// Answers a scripted result and writes the ranking into the spectrum.
class CycleDetector : public CMaterialDetectorBase
{
public:
    CycleDetector() : CMaterialDetectorBase(nullptr) {}
    ~CycleDetector() = default;
    CMaterial *Detect(CSpectrum *spectrum) override
    {
        ++calls;
        for (int i = 0; i < ranking.size(); ++i)
            spectrum->SetResult(i, i + 1, ranking[i].second, ranking[i].first);
        // The flag is independent of the returned material. With minPixel set and found still
        // true, the cycle has to let the flag win and show no name.
        spectrum->outOfRange = minPixel;
        spectrum->uncertain = false;
        // The caller gets a pointer into this object, so the detector has to outlive any use of
        // the result.
        return found ? &material : nullptr;
    }
    CMaterial material;
    bool found = true;
    bool minPixel = false;
    QList<QPair<QString, int>> ranking;
    int calls = 0;
};

// Spends about the time of a line operation on the board on every line,
// so that a cycle of many scans lasts as long as it does there.
class SlowPinBank : public SimulatedPinBank
{
public:
    int Read(int pin) override
    {
        Spend();
        return SimulatedPinBank::Read(pin);
    }
    void Write(int pin, bool level) override
    {
        Spend();
        SimulatedPinBank::Write(pin, level);
    }

private:
    static void Spend()
    {
        // A busy wait, because a sleeping thread usually comes back far later than the two
        // microseconds wanted here.
        const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(2);
        while (std::chrono::steady_clock::now() < end) {
        }
    }
};

// Presents per-pixel values on the converter's data line, 12 bits a pixel.
class CyclePixels
{
public:
    void Attach(SimulatedPinBank &bank, int dataPin)
    {
        // Bits leave highest first. Read number 157 is bit 1 of pixel 13, as 157 / 12 is 13 with 1
        // left over; for the value 1200 that gives (1200 >> 10) & 1 = 1. The read count is never
        // realigned, so a scan that stopped halfway would shift all later pixels. The lambda holds
        // this object's address, which must stay valid while the bank is read.
        bank.SetGenerator(dataPin, [this] {
            const int bit = m_reads % 12;
            const int pixel = (m_reads / 12) % 32;
            ++m_reads;
            return (values[pixel] >> (11 - bit)) & 1;
        });
    }
    // A rising curve from low by step per pixel; pixel 13 gets at13.
    void Ramp(int low, int step, int at13)
    {
        // Ramp(500, 50, 1200) runs from 500 at pixel 0 to 2050 at pixel 31. Pixel 13 would be 1150
        // on the line and is then overwritten with 1200.
        for (int i = 0; i < 32; ++i)
            values[i] = low + step * i;
        values[13] = at13;
    }
    int values[32] = {};

private:
    int m_reads = 0;
};

} // namespace

// One scenario: the inputs for a single cycle and what the host and relays must have recorded
// after it. The defaults describe a held trigger in circular mode with an ordinary rising curve,
// so a row states just what differs. With measured false the text, label and relay expectations
// are not compared.
struct CycleCase
{
    bool trigger = true;
    bool releasedAtEnd = false;
    bool online = false;
    bool circular = true;
    int mode = 0;
    int calibration = 0;
    int analysis = 0;
    bool reference = false;
    bool found = true;
    bool minPixel = false;
    int materialId = 5;
    int low = 500, step = 50, at13 = 1200;
    QString label1, label7, label8, text;
    QStringList relays;
    bool measured = true;
};

} // namespace ZERAK_TEST_UNIT
// The metatype has to be declared at global scope, which is why the namespace is closed and opened
// again around it. Without it the struct could not travel through a test data column.
Q_DECLARE_METATYPE(ZERAK_TEST_UNIT::CycleCase)
namespace ZERAK_TEST_UNIT {

class TestDeviceCycle : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cycleScenarios_data();
    void cycleScenarios();
    void goodSignalLabelsAndAverage();
    void material19IsCounted();
    void zeroScanCountDividesNothing();
    void threadUpdateThrottle();
    void batteryThresholds_data();
    void batteryThresholds();
    void batteryReadEveryIntervalRuns();
    void keyPoll_data();
    void keyPoll();
    void keysByMode_data();
    void keysByMode();
    void enterAfterLeftKeepsWorking();
    void dimSleepAndWake();
    void wakeWhileAwake();
    void autoGain_data();
    void autoGain();
    void clockCheckedOncePerThreeSeconds();
    void workerRunsCyclesAndStops();
    void workerStopsInTheMiddleOfACycle();
    void workerStopsWithinAScanOfALongCycle();
    void workerWithClearedFlagRunsNothing();

private:
    void Make(const Map &init = Map(), const Map &conf = Map());
    std::unique_ptr<CConfFolders> m_dirs;
    std::unique_ptr<CVeskConf> m_conf;
    std::unique_ptr<SimulatedPinBank> m_bank;
    std::unique_ptr<CBeagleGpio> m_gpio;
    std::unique_ptr<CHardwareCtl> m_hw;
    std::unique_ptr<CycleHost> m_host;
    std::unique_ptr<CycleRelais> m_relais;
    std::unique_ptr<CycleDetector> m_detector;
    std::unique_ptr<CDeviceCycle> m_cycle;
    std::unique_ptr<CyclePixels> m_pixels;
    std::unique_ptr<ScopedRecordingRunner> m_runner;
    std::unique_ptr<FakeCounter> m_counter;
    std::unique_ptr<FakeTimers> m_timers;
    bool m_slowLines = false; // Make builds a SlowPinBank
};

void TestDeviceCycle::init()
{
    m_dirs = std::make_unique<CConfFolders>();
    QVERIFY(m_dirs->IsValid());
    m_runner = std::make_unique<ScopedRecordingRunner>();
    m_counter = std::make_unique<FakeCounter>();
    // The timers work on the counter they are given, so the counter is created first and released
    // after them in cleanup.
    m_timers = std::make_unique<FakeTimers>(m_counter.get());
}

void TestDeviceCycle::cleanup()
{
    // The cycle holds plain pointers to the driver, the host and the configuration and therefore
    // goes first. The driver in turn goes before the configuration it was built with.
    m_cycle.reset();
    m_gpio.reset();
    m_host.reset();
    m_conf.reset();
    m_dirs.reset();
    m_timers.reset();
    m_counter.reset();
    m_runner.reset();
    // Back to the fast bank, or every test after the long cycle one would run on slow lines.
    m_slowLines = false;
    CVeskConf::ResetCurrent();
}

// Builds a complete device around a fresh configuration. The values in init are written to the
// file before it is loaded, while those in conf are set on the loaded object. m_slowLines is read
// here, so a test has to set it before the call.
void TestDeviceCycle::Make(const Map &init, const Map &conf)
{
    QVERIFY(m_dirs->WriteInit(init));
    m_conf = std::make_unique<CVeskConf>(m_dirs->app, m_dirs->data);
    QVERIFY(m_conf->InitSucceeded());
    for (auto it = conf.begin(); it != conf.end(); ++it)
        m_conf->SetValue(it.key(), it.value(), false);
    // A reference of 3000 over a dark of 0 at every pixel.
    m_conf->refPair[0].raw.Fill(0);
    m_conf->refPair[1].raw.Fill(3000);
    if (m_slowLines)
        m_bank = std::make_unique<SlowPinBank>();
    else
        m_bank = std::make_unique<SimulatedPinBank>();
    m_bank->logging = false;
    m_gpio = std::make_unique<CBeagleGpio>(m_conf.get(), m_bank.get());
    // Loaded before the key pins are assigned, so that the pins chosen by the test are the ones
    // that remain.
    m_gpio->LoadPinConfig();
    m_gpio->useConverter = true;
    for (int i = 0; i < 5; ++i)
        m_gpio->keyPins[size_t(i)] = quint16(kCycleKeyPins[i]);
    m_gpio->buttonsDisabled = false;
    m_hw = std::make_unique<CHardwareCtl>();
    m_host = std::make_unique<CycleHost>();
    m_relais = std::make_unique<CycleRelais>();
    m_detector = std::make_unique<CycleDetector>();
    m_detector->material.id = 5;
    m_detector->material.name = "PET";
    m_detector->ranking = {{"PET", 91}, {"PE", 40}};
    m_host->detector = m_detector.get();
    m_host->inputs.scanCount = 2;
    m_host->inputs.circular = true;
    m_host->inputs.pair = m_conf->refPair;
    // No member owns this spectrum. The calling test takes it over, either in a unique_ptr for as
    // long as cycles run or by deleting it when it measures nothing.
    m_host->inputs.acquisition = new CSpectrum; // owned below
    m_pixels = std::make_unique<CyclePixels>();
    m_pixels->Attach(*m_bank, m_gpio->data);
    // The null is the worker: this cycle runs on the thread of the test that calls it.
    m_cycle = std::make_unique<CDeviceCycle>(m_host.get(), m_gpio.get(), m_relais.get(),
                                             m_hw.get(), m_conf.get(), nullptr);
}

void TestDeviceCycle::cycleScenarios_data()
{
    QTest::addColumn<CycleCase>("c");
    CycleCase good;
    good.label1 = "PET";
    good.text = "91% PET";
    good.relays = QStringList{"m5"};
    QTest::newRow("identified") << good;

    // With analysis mode on, the percentage disappears from the text while the label and the relay
    // question stay as they were.
    CycleCase analysis = good;
    analysis.analysis = 1;
    analysis.text = "PET";
    QTest::newRow("analysis mode: name only") << analysis;

    CycleCase reference = good;
    reference.reference = true;
    reference.relays = QStringList{"s:PET"};
    QTest::newRow("reference detector asks by sample") << reference;

    // Pixel 13 alone decides here. At 3200 the overflow label appears; the next row lowers it to
    // 3000, which still counts as a bad signal but without that label. Both ask the relays for -3.
    CycleCase overflow;
    overflow.at13 = 3200;
    overflow.label1 = "";
    overflow.label7 = "Light Overflow!";
    overflow.text = "Hi! ";
    overflow.relays = QStringList{"m-3"};
    QTest::newRow("light overflow") << overflow;

    CycleCase aboveLow = overflow;
    aboveLow.at13 = 3000;
    aboveLow.label1 = "---";
    aboveLow.label7 = "";
    aboveLow.text = "--- ";
    QTest::newRow("above low only") << aboveLow;

    CycleCase low;
    low.low = 1000;
    low.step = 3;
    low.at13 = 1000 + 3 * 13; // range 93 of 3400: 2 %
    low.label1 = "";
    low.label7 = "Low NIR-Intensity";
    low.text = "Low!";
    low.relays = QStringList{"m-2"};
    QTest::newRow("low NIR intensity") << low;

    // The detector still returns its material in this row, which shows that the minimum pixel flag
    // takes precedence over a hit.
    CycleCase minPixel = good;
    minPixel.minPixel = true;
    minPixel.label1 = "---";
    minPixel.label8 = "Min-Pxl";
    minPixel.text = "MPxl";
    minPixel.relays = QStringList{"m-1"};
    QTest::newRow("minimum pixel") << minPixel;

    CycleCase none = good;
    none.found = false;
    none.label1 = "---";
    none.text = "---";
    none.relays = QStringList{"m-1"};
    QTest::newRow("nothing identified") << none;

    // Both scans are still read, but the result is thrown away: the detector is not asked and the
    // relays get -3, as for a bad signal. Circular mode is off in this row.
    CycleCase aborted = good;
    aborted.circular = false;
    aborted.releasedAtEnd = true;
    aborted.label1 = "---";
    aborted.text = "";
    aborted.relays = QStringList{"m-3"};
    QTest::newRow("trigger released before the end in single mode") << aborted;

    CycleCase single = good;
    single.circular = false;
    QTest::newRow("single mode, trigger held") << single;

    CycleCase idle;
    idle.trigger = false;
    idle.measured = false;
    QTest::newRow("no trigger: light off, nothing measured") << idle;

    // Being online replaces the trigger for measuring, yet it does not end the startup hold, which
    // waits for a real trigger.
    CycleCase online = good;
    online.trigger = false;
    online.online = true;
    QTest::newRow("online without trigger") << online;

    CycleCase calibrating;
    calibrating.calibration = 3;
    calibrating.measured = false;
    QTest::newRow("calibration running") << calibrating;

    CycleCase test = good;
    test.mode = 2;
    test.label1 = QString();
    test.text = "";
    test.relays = QStringList();
    QTest::newRow("test mode: values only") << test;

    // All values equal means a range of zero. That must end as a bad signal and not as low
    // intensity, which is reported with -2.
    CycleCase dark;
    dark.low = 0;
    dark.step = 0;
    dark.at13 = 0;
    dark.label1 = "---";
    dark.text = "";
    dark.relays = QStringList{"m-3"};
    QTest::newRow("no signal range") << dark;
}

void TestDeviceCycle::cycleScenarios()
{
    QFETCH(CycleCase, c);
    Make();
    std::unique_ptr<CSpectrum> acquisition(m_host->inputs.acquisition);
    m_host->inputs.online = c.online;
    m_host->inputs.circular = c.circular;
    m_host->inputs.mode = c.mode;
    m_host->inputs.calibrationState = c.calibration;
    m_host->inputs.analysisMode = c.analysis;
    m_host->inputs.referenceDetector = c.reference;
    m_detector->found = c.found;
    m_detector->minPixel = c.minPixel;
    m_pixels->Ramp(c.low, c.step, c.at13);
    // The trigger line is active low: 0 is pressed and 1 is released.
    m_bank->SetLevel(m_gpio->start, c.trigger ? 0 : 1);
    // The script answers successive reads of the trigger. The first sees it pressed, which starts
    // the measurement, and the next sees it released.
    if (c.releasedAtEnd)
        m_bank->Script(m_gpio->start, {0, 1});
    // A value the cycle does not produce on an abort, so the 0.5 checked further down must have
    // been written by the cycle.
    m_host->target.SetAllNormalized(0.25f);

    m_cycle->AcquisitionCycle(false, false);

    const int dataReads = m_bank->Reads(m_gpio->data);
    // Two scans of 32 pixels with 12 bits each make 768 reads of the data line.
    QCOMPARE(dataReads, c.measured ? 2 * 32 * 12 : 0);
    QCOMPARE(m_host->infoUpdates.load(), c.measured ? 1 : 0);
    if (!c.measured) {
        QVERIFY(m_relais->calls.isEmpty());
        // The laser has to be off when nothing is measured. With a calibration running its level
        // is left unchecked.
        if (c.calibration == 0)
            QCOMPARE(m_bank->Level(m_gpio->laser), 0);
        QCOMPARE(m_cycle->startupHold, !c.trigger);
        return;
    }
    QCOMPARE(m_host->shortText, c.text);
    QCOMPARE(m_relais->calls, c.relays);
    // A label that was never set comes back as a null string, which compares equal to an empty
    // one. Rows with an empty label thus accept both an untouched and a cleared label.
    QCOMPARE(m_host->labels.value(1), c.label1);
    QCOMPARE(m_host->labels.value(7), c.label7);
    QCOMPARE(m_host->labels.value(8), c.label8);
    if (c.releasedAtEnd) {
        for (int i = 0; i < 32; ++i)
            QCOMPARE(*m_host->target.normalized.At(i), 0.5f);
        QCOMPARE(m_detector->calls, 0);
    }
    // The target holds the average of the two scans.
    QCOMPARE(*m_host->target.raw.At(13), unsigned(c.at13));
    QCOMPARE(m_cycle->startupHold, !c.trigger);
}

void TestDeviceCycle::goodSignalLabelsAndAverage()
{
    Make();
    std::unique_ptr<CSpectrum> acquisition(m_host->inputs.acquisition);
    m_pixels->Ramp(500, 50, 1200);
    // Pixel 7 drops from 850 on the ramp to 300, which makes it the minimum of the raw and of the
    // normalised curve alike, since the reference is the same at all pixels.
    m_pixels->values[7] = 300; // the smallest normalised value
    m_bank->SetLevel(m_gpio->start, 0);
    m_cycle->AcquisitionCycle(false, false);
    QCOMPARE(m_host->labels.value(2), QString("PET:\nPE:\n"));
    QCOMPARE(m_host->labels.value(3), QString("91%\n40%\n"));
    QCOMPARE(m_host->infoText, QString("PET: 91\nPE: 40\n"));
    // The lowest pixel is shown counted from 1, so index 7 reads as 8.
    QCOMPARE(m_host->labels.value(4), QString("8"));
    // (2050 - 300) * 100 / 3400
    QCOMPARE(m_host->labels.value(5), QString("51%"));
    QCOMPARE(m_host->autoScales, 1);
    QCOMPARE(m_bank->Level(m_gpio->laser), 1);
    // Normalised against the pair: pixel 7 lowest, the curve rising.
    QVERIFY(*m_host->target.normalized.At(7) < *m_host->target.normalized.At(0));
    QVERIFY(*m_host->target.normalized.At(0) < *m_host->target.normalized.At(31));
}

// The count lives in the cycle object and adds up over measurements: two hits on id 19 give 2.
// Label 13 is also asked to repaint at once.
void TestDeviceCycle::material19IsCounted()
{
    Make();
    std::unique_ptr<CSpectrum> acquisition(m_host->inputs.acquisition);
    m_detector->material.id = 19;
    m_pixels->Ramp(500, 50, 1200);
    m_bank->SetLevel(m_gpio->start, 0);
    m_cycle->AcquisitionCycle(false, false);
    m_cycle->AcquisitionCycle(false, false);
    QCOMPARE(m_cycle->material19Count, 2);
    QCOMPARE(m_host->labels.value(13), QString("2"));
    QVERIFY(m_host->repainted.contains(13));
}

void TestDeviceCycle::zeroScanCountDividesNothing()
{
    Make();
    std::unique_ptr<CSpectrum> acquisition(m_host->inputs.acquisition);
    // With no scans the sum stays zero and the average has to come out as 0 instead of being
    // divided by the count.
    m_host->inputs.scanCount = 0;
    m_pixels->Ramp(500, 50, 1200);
    m_bank->SetLevel(m_gpio->start, 0);
    m_cycle->AcquisitionCycle(false, false);
    QCOMPARE(m_bank->Reads(m_gpio->data), 0);
    QCOMPARE(*m_host->target.raw.At(13), 0u);
    QCOMPARE(m_relais->calls, QStringList{"m-3"}); // no range: a bad signal
}

void TestDeviceCycle::threadUpdateThrottle()
{
    Make();
    delete m_host->inputs.acquisition;
    m_cycle->EmitThreadUpdate(); // at time 0: the first one always goes
    QCOMPARE(m_host->threadUpdates.load(), 1);
    m_cycle->EmitThreadUpdate();
    QCOMPARE(m_host->threadUpdates.load(), 1);
    // Updates are let through at least 200 ms apart. The call at 199 ms is dropped and must not
    // restart the interval, or the one a millisecond later would be dropped too.
    m_timers->Advance(199);
    m_cycle->EmitThreadUpdate();
    QCOMPARE(m_host->threadUpdates.load(), 1);
    m_timers->Advance(1);
    m_cycle->EmitThreadUpdate();
    QCOMPARE(m_host->threadUpdates.load(), 2);
    // Expired labels without a trigger ask for one update too.
    m_timers->Advance(200);
    m_host->expired = true;
    m_cycle->AcquisitionCycle(false, false);
    QCOMPARE(m_host->threadUpdates.load(), 3);
}

void TestDeviceCycle::batteryThresholds_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("beeps");
    QTest::addColumn<QString>("label12");
    QTest::addColumn<QList<int>>("exits");
    // The rows bracket the limits without naming them: 3000 is fine, 2700 warns with two short
    // beeps, 2500 also gives the long beep and exits with code 3, and 1500 counts as no battery at
    // all. Mode 2 adds the raw reading to label 12.
    QTest::newRow("fine") << QByteArray("3000\n") << 0 << QList<int>() << "" << QList<int>();
    QTest::newRow("fine, test mode") << QByteArray("3000") << 2 << QList<int>() << "3000"
                                     << QList<int>();
    QTest::newRow("low") << QByteArray("2700") << 0 << QList<int>{100, 100} << "Low power!"
                         << QList<int>();
    QTest::newRow("low, test mode") << QByteArray("2700") << 2 << QList<int>{100, 100}
                                    << "Low power!\n2700" << QList<int>();
    QTest::newRow("shutdown") << QByteArray("2500") << 0 << QList<int>{100, 100, 5000} << "2500"
                              << QList<int>{3};
    QTest::newRow("no battery") << QByteArray("1500") << 0 << QList<int>() << "" << QList<int>();
    QTest::newRow("no battery, test mode") << QByteArray("1500") << 2 << QList<int>() << "1500"
                                           << QList<int>();
    // Text that is not a number reads as 0, which falls under no battery. A broken file therefore
    // can neither warn nor switch the device off.
    QTest::newRow("garbage") << QByteArray("abc") << 0 << QList<int>() << "" << QList<int>();
    // Beyond the 12-bit converter's range: taken at its nearest end.
    QTest::newRow("too many digits") << QByteArray("99999999999") << 2 << QList<int>() << "4095"
                                     << QList<int>();
    QTest::newRow("1e12") << QByteArray("1e12") << 2 << QList<int>() << "4095" << QList<int>();
    QTest::newRow("beyond a float") << QByteArray("1e300") << 2 << QList<int>() << "4095"
                                    << QList<int>();
    QTest::newRow("4096") << QByteArray("4096\n") << 2 << QList<int>() << "4095" << QList<int>();
    QTest::newRow("negative") << QByteArray("-1e12") << 2 << QList<int>() << "0" << QList<int>();
    // Not a number: no reading.
    QTest::newRow("nan") << QByteArray("nan") << 2 << QList<int>() << "0" << QList<int>();
    QTest::newRow("inf") << QByteArray("inf") << 2 << QList<int>() << "0" << QList<int>();
    QTest::newRow("-inf") << QByteArray("-inf") << 2 << QList<int>() << "0" << QList<int>();
    QTest::newRow("garbage, test mode") << QByteArray("abc") << 2 << QList<int>() << "0"
                                        << QList<int>();
}

void TestDeviceCycle::batteryThresholds()
{
    QFETCH(QByteArray, file);
    QFETCH(int, mode);
    QFETCH(QList<int>, beeps);
    QFETCH(QString, label12);
    QFETCH(QList<int>, exits);
    // An interval of 1 makes the very first check read the file; with the default it would take
    // many runs.
    Make({{"measure_power", 1}, {"measure_power_intervall", 1}});
    delete m_host->inputs.acquisition;
    m_host->inputs.acquisition = nullptr;
    m_host->inputs.mode = mode;
    m_runner->SetFile(CDeviceCycle::BatteryFile(), file);
    m_cycle->CheckBattery();
    QCOMPARE(m_host->beeps, beeps);
    QCOMPARE(m_host->labels.value(12), label12);
    QCOMPARE(m_host->exitCodes, exits);
    if (!exits.isEmpty())
        QCOMPARE(m_host->messages, QStringList{"Low battery power!\nPowering off.../2000"});
}

void TestDeviceCycle::batteryReadEveryIntervalRuns()
{
    Make({{"measure_power", 1}});
    delete m_host->inputs.acquisition;
    m_host->inputs.acquisition = nullptr;
    m_runner->SetFile(CDeviceCycle::BatteryFile(), "2700");
    int rearmed = 0;
    // The default interval is 150 runs. Each low reading beeps twice, so there is silence up to
    // run 149, two beeps at run 150 and four at run 300. The callback and the status message come
    // on each run, whatever the battery does.
    for (int run = 1; run <= 300; ++run) {
        m_cycle->RunDeviceLoop([&rearmed] { ++rearmed; });
        if (run == 149)
            QVERIFY(m_host->beeps.isEmpty());
        if (run == 150)
            QCOMPARE(m_host->beeps.size(), 2);
    }
    QCOMPARE(m_host->beeps.size(), 4);
    QCOMPARE(rearmed, 300);
    QCOMPARE(m_host->statusSent, 300);
    // The desktop has no battery file: nothing is read then.
    m_runner->RemoveFile(CDeviceCycle::BatteryFile());
    QCOMPARE(CDeviceCycle::ReadBatteryRaw(), 0.0f);
}

void TestDeviceCycle::keyPoll_data()
{
    QTest::addColumn<QList<int>>("pressed"); // indices into the key pins
    QTest::addColumn<bool>("handler");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("actions");
    QTest::addColumn<QList<int>>("handled");
    // The indices stand for left, right, enter, up and down. A button handler receives the plain
    // sum of the key bits, so left and enter arrive as 1 + 16 = 17, and it is called with 0 when
    // nothing is pressed. Without a handler the code is turned into an action that depends on the
    // mode.
    QTest::newRow("none") << QList<int>() << false << 0 << QList<int>() << QList<int>();
    QTest::newRow("none, handler gets 0") << QList<int>() << true << 0 << QList<int>()
                                          << QList<int>{0};
    QTest::newRow("left") << QList<int>{0} << false << 0 << QList<int>{0x101} << QList<int>();
    QTest::newRow("left and enter: no action") << QList<int>{0, 2} << false << 0 << QList<int>()
                                               << QList<int>();
    QTest::newRow("left and enter to a dialog") << QList<int>{0, 2} << true << 0 << QList<int>()
                                                << QList<int>{17};
    // Right does not combine with enter the way left does: here the plain enter action 0x110 runs,
    // while left with enter runs none.
    QTest::newRow("enter wins over right") << QList<int>{1, 2} << false << 0
                                           << QList<int>{0x110} << QList<int>();
    QTest::newRow("up in test mode: gain up") << QList<int>{3} << false << 2
                                              << QList<int>{0x304} << QList<int>();
    QTest::newRow("down in mode 3: nothing") << QList<int>{4} << false << 3 << QList<int>()
                                             << QList<int>();
}

void TestDeviceCycle::keyPoll()
{
    QFETCH(QList<int>, pressed);
    QFETCH(bool, handler);
    QFETCH(int, mode);
    QFETCH(QList<int>, actions);
    QFETCH(QList<int>, handled);
    Make();
    delete m_host->inputs.acquisition;
    m_host->inputs.acquisition = nullptr;
    m_host->handler = handler;
    m_host->inputs.mode = mode;
    for (int i : pressed)
        m_bank->SetLevel(kCycleKeyPins[i], 0);
    m_cycle->HandleUserButtons(0);
    QCOMPARE(m_host->actions, actions);
    QCOMPARE(m_host->handled, handled);

    // Disabled keys are not read at all.
    m_host->actions.clear();
    m_host->handled.clear();
    // The first poll has read the key pins, so the counts are cleared before the zero reads can
    // prove anything.
    m_bank->ClearLog();
    m_gpio->buttonsDisabled = true;
    m_cycle->HandleUserButtons(0);
    QVERIFY(m_host->actions.isEmpty());
    for (int pin : kCycleKeyPins)
        QCOMPARE(m_bank->Reads(pin), 0);
}

void TestDeviceCycle::keysByMode_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("reference");
    QTest::addColumn<int>("action");
    // The action is the key bit plus a base: 0x100 for modes 0 and 1, 0x200 when the reference
    // button is checked, 0x300 in test mode. Down with the reference checked is thus 0x200 + 8 =
    // 0x208. A 0 in the last column means that no action may run.
    QTest::newRow("left, measure") << 1 << 0 << false << 0x101;
    QTest::newRow("right, spectrum") << 2 << 1 << false << 0x102;
    QTest::newRow("up, measure") << 4 << 0 << false << 0x104;
    QTest::newRow("down, measure") << 8 << 0 << false << 0x108;
    QTest::newRow("enter, measure") << 16 << 0 << false << 0x110;
    QTest::newRow("left, reference") << 1 << 0 << true << 0x201;
    QTest::newRow("right, reference") << 2 << 1 << true << 0x202;
    QTest::newRow("up, reference") << 4 << 0 << true << 0x204;
    QTest::newRow("down, reference") << 8 << 0 << true << 0x208;
    QTest::newRow("enter, reference: none") << 16 << 0 << true << 0;
    QTest::newRow("left, test") << 1 << 2 << false << 0x301;
    QTest::newRow("right, test") << 2 << 2 << false << 0x302;
    QTest::newRow("up, test") << 4 << 2 << false << 0x304;
    QTest::newRow("down, test") << 8 << 2 << false << 0x308;
    QTest::newRow("F10: none") << 32 << 0 << false << 0;
    QTest::newRow("left, mode 3: none") << 1 << 3 << false << 0;
}

void TestDeviceCycle::keysByMode()
{
    QFETCH(int, key);
    QFETCH(int, mode);
    QFETCH(bool, reference);
    QFETCH(int, action);
    Make();
    delete m_host->inputs.acquisition;
    m_host->inputs.acquisition = nullptr;
    m_host->inputs.mode = mode;
    m_host->referenceChecked = reference;
    m_cycle->KeyboardKey(key);
    QCOMPARE(m_host->actions, action ? QList<int>{action} : QList<int>());
    // Enter and F10 click.
    QCOMPARE(m_host->beeps, (key == 16 || key == 32) ? QList<int>{0} : QList<int>());
}

// Left acts at once and is also remembered as a modifier for the next key. The following enter
// becomes 17, for which there is no action, and uses the modifier up. If it stayed set, each later
// enter would be lost as well. A handler sees the same sequence as 1, 17 and 16.
void TestDeviceCycle::enterAfterLeftKeepsWorking()
{
    Make();
    delete m_host->inputs.acquisition;
    m_host->inputs.acquisition = nullptr;
    m_cycle->KeyboardKey(1);  // left: 0x101
    m_cycle->KeyboardKey(16); // with left held: 17, 0x111, no action
    m_cycle->KeyboardKey(16); // a plain enter again: 0x110
    QCOMPARE(m_host->actions, (QList<int>{0x101, 0x110}));
    QCOMPARE(m_cycle->KeyFlags(), 0);

    m_host->handler = true;
    m_cycle->KeyboardKey(1);
    m_cycle->KeyboardKey(16);
    m_cycle->KeyboardKey(16);
    QCOMPARE(m_host->handled, (QList<int>{1, 17, 16}));
}

void TestDeviceCycle::dimSleepAndWake()
{
    Make(Map(), {{"sleep_after", 1}});
    std::unique_ptr<CSpectrum> acquisition(m_host->inputs.acquisition);
    m_pixels->Ramp(500, 50, 1200);
    m_bank->SetLevel(m_gpio->start, 1);
    const QString backlight = "system: echo %1 > /sys/class/backlight/backlight.11/brightness";

    // Before the first trigger nothing dims.
    m_timers->Advance(100000);
    m_cycle->AcquisitionCycle(false, false);
    QVERIFY(m_runner->Transcript().isEmpty());

    // The first trigger ends the startup hold. From here on idle time counts towards dimming.
    m_bank->SetLevel(m_gpio->start, 0);
    m_cycle->AcquisitionCycle(false, false);
    QVERIFY(!m_cycle->startupHold);
    m_bank->SetLevel(m_gpio->start, 1);

    // Exactly 20 seconds of idling is still bright. The 1001 ms added next bring it to 21001 ms,
    // and the backlight goes down to 10.
    m_timers->Advance(20000);
    m_cycle->AcquisitionCycle(false, false);
    QVERIFY(!m_cycle->dimmed);
    m_timers->Advance(1001);
    m_cycle->AcquisitionCycle(false, false);
    QVERIFY(m_cycle->dimmed);
    QCOMPARE(m_runner->Transcript(), QStringList{backlight.arg(10)});
    m_cycle->AcquisitionCycle(false, false); // dims once
    QCOMPARE(m_runner->Transcript().size(), 1);

    // Together with the 21001 ms before it this makes 61001 ms, past the limit that sleep_after =
    // 1 sets. Going to sleep switches the backlight off and gives two beeps.
    m_timers->Advance(40000); // 61 s idle
    m_host->beeps.clear();
    m_timers->sleeps.clear();
    m_cycle->AcquisitionCycle(false, false);
    QVERIFY(m_cycle->sleeping);
    QCOMPARE(m_runner->Transcript().last(), backlight.arg(0));
    QCOMPARE(m_host->beeps, (QList<int>{50, 50}));
    QCOMPARE(m_timers->sleeps, std::vector<int>{100});

    // The trigger wakes it: gain, beeps, backlight, warm-up message, beeps.
    m_runner->ClearRecords();
    m_host->beeps.clear();
    // An odd position, so that the 50 found afterwards must come from the gain preset made on
    // waking.
    m_gpio->gainCounter = 7;
    m_bank->SetLevel(m_gpio->start, 0);
    m_cycle->AcquisitionCycle(false, false);
    QVERIFY(!m_cycle->sleeping);
    QVERIFY(!m_cycle->dimmed);
    QCOMPARE(m_gpio->GainValue(), 50);
    QCOMPARE(m_runner->Transcript(), (QStringList{backlight.arg(100), backlight.arg(100)}));
    QCOMPARE(m_host->messages, QStringList{"Warming up.../2000"});
    QCOMPARE(m_host->beeps, (QList<int>{50, 50, 50, 50}));
}

void TestDeviceCycle::wakeWhileAwake()
{
    Make();
    delete m_host->inputs.acquisition;
    m_host->inputs.acquisition = nullptr;
    m_timers->Advance(5000);
    // Waking a device that is not asleep must stay silent and just restart the idle watch: the
    // 5000 ms that had passed are gone.
    m_cycle->SetSleepMode(false, false);
    QVERIFY(m_runner->Transcript().isEmpty());
    QVERIFY(m_host->beeps.isEmpty());
    QVERIFY(m_cycle->idleWatch.ElapsedMs() < 1);

    // When the display is merely dimmed, the same call restores the backlight but leaves out the
    // beeps of a real wake-up.
    m_cycle->dimmed = true;
    m_cycle->SetSleepMode(false, false);
    QCOMPARE(m_runner->Transcript(),
             QStringList{"system: echo 100 > /sys/class/backlight/backlight.11/brightness"});
    QVERIFY(!m_cycle->dimmed);
    QVERIFY(m_host->beeps.isEmpty());
}

void TestDeviceCycle::autoGain_data()
{
    QTest::addColumn<int>("enabled");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("gain");
    // A stored 0 stands for no stored value and gives 50, and 120 is cut to the upper end of 100.
    // Switched off, the potentiometer is not moved at all: the counter keeps 77 and is not marked
    // as referenced.
    QTest::newRow("default") << 1 << 0 << 50;
    QTest::newRow("stored 30") << 1 << 30 << 30;
    QTest::newRow("stored 120") << 1 << 120 << 100;
    QTest::newRow("switched off") << 0 << 30 << 77;
}

void TestDeviceCycle::autoGain()
{
    QFETCH(int, enabled);
    QFETCH(int, stored);
    QFETCH(int, gain);
    Make({{"auto_adjust_gain", enabled}}, {{"auto_gain_value", stored}});
    delete m_host->inputs.acquisition;
    m_host->inputs.acquisition = nullptr;
    m_gpio->gainCounter = 77;
    m_cycle->ApplyAutoGain();
    QCOMPARE(m_gpio->GainValue(), gain);
    QCOMPARE(m_gpio->gainReferenced, enabled != 0);
}

void TestDeviceCycle::clockCheckedOncePerThreeSeconds()
{
    Make();
    delete m_host->inputs.acquisition;
    m_host->inputs.acquisition = nullptr;
    QDate today(2014, 3, 1);
    // The date comes from a variable the test controls. It still says 2014 after the clock has
    // been synchronised, so the cycle goes on to set the date by hand, and both command groups are
    // expected in this order.
    m_cycle->today = [&today] { return today; };
    const QStringList sync = {"execute: /sbin/hwclock -s -f /dev/rtc1",
                              "execute: /sbin/hwclock -w -f /dev/rtc0",
                              "execute: /sbin/hwclock -s"};
    const QStringList set = {"execute: date --set \"2015-05-01\"",
                             "execute: /sbin/hwclock -w -f /dev/rtc1",
                             "execute: /sbin/hwclock -w -f /dev/rtc0",
                             "execute: /sbin/hwclock -s"};
    m_cycle->CheckSystemClock();
    QCOMPARE(m_runner->Transcript(), sync + set);
    m_runner->ClearRecords();
    m_cycle->CheckSystemClock(); // same moment
    // The pause is measured from the last check that did run. At 2999 ms nothing happens, and the
    // 2 ms added afterwards reach 3001 ms and run the whole sequence again.
    m_timers->Advance(2999);
    m_cycle->CheckSystemClock();
    QVERIFY(m_runner->Transcript().isEmpty());
    m_timers->Advance(2);
    m_cycle->CheckSystemClock();
    QCOMPARE(m_runner->Transcript(), sync + set);

    // A good date runs nothing.
    m_runner->ClearRecords();
    today = QDate(2026, 1, 1);
    m_timers->Advance(5000);
    m_cycle->CheckSystemClock();
    QVERIFY(m_runner->Transcript().isEmpty());
}

void TestDeviceCycle::workerRunsCyclesAndStops()
{
    Make();
    std::unique_ptr<CSpectrum> acquisition(m_host->inputs.acquisition);
    m_timers.reset(); // the worker sleeps for real; the counter stays fake
    m_pixels->Ramp(500, 50, 1200);
    m_bank->SetLevel(m_gpio->start, 0);
    CIRWorkThread worker(nullptr, nullptr);
    CDeviceCycle cycle(m_host.get(), m_gpio.get(), m_relais.get(), m_hw.get(), m_conf.get(),
                       &worker);
    worker.SetRunner(&cycle);
    QVERIFY(!cycle.WorkerRunning());
    // With this set, RunDeviceLoop starts the worker and leaves the measuring to it. It still
    // calls the rearm callback once per run.
    cycle.threaded = true;
    int rearmed = 0;
    cycle.RunDeviceLoop([&rearmed] { ++rearmed; });
    QCOMPARE(rearmed, 1);
    QVERIFY(cycle.WorkerRunning());
    // The GUI thread reads the shared state only under the worker lock.
    QTRY_VERIFY_WITH_TIMEOUT(m_host->infoUpdates.load() >= 3, 20000);
    {
        // The worker writes the text on its own thread, so the string may be compared only while
        // its lock is held. It has to be released again before Stop, as the worker needs it to go
        // on.
        cycle.LockWorker(true);
        QCOMPARE(m_host->shortText, QString("91% PET"));
        cycle.LockWorker(false);
    }
    QVERIFY(worker.Stop(50, 10000));
    QVERIFY(!cycle.WorkerRunning());
    // Taken after Stop has succeeded, so the count is final. The loop run below, which also shows
    // that a null callback is accepted, must not raise it.
    const int done = m_host->infoUpdates.load();
    // A second loop run does not start a worker whose flag is cleared.
    cycle.RunDeviceLoop(nullptr);
    QVERIFY(!worker.isRunning());
    QCOMPARE(m_host->infoUpdates.load(), done);
}

void TestDeviceCycle::workerStopsInTheMiddleOfACycle()
{
    Make();
    std::unique_ptr<CSpectrum> acquisition(m_host->inputs.acquisition);
    m_timers.reset();
    m_pixels->Ramp(500, 50, 1200);
    m_bank->SetLevel(m_gpio->start, 0);
    m_host->blockInInfo = true;
    CIRWorkThread worker(nullptr, nullptr);
    CDeviceCycle cycle(m_host.get(), m_gpio.get(), m_relais.get(), m_hw.get(), m_conf.get(),
                       &worker);
    worker.SetRunner(&cycle);
    worker.start();
    QVERIFY(m_host->inInfo.tryAcquire(1, 20000)); // the worker is inside a cycle
    // The flag is cleared while the worker is still parked. If the worker were released first, it
    // could begin another cycle and the count of exactly 1 would no longer hold.
    worker.SetRunFlag(false);
    // Switched off before the release, so that no later cycle could park on a semaphore that
    // nobody releases again.
    m_host->blockInInfo = false;
    m_host->leaveInfo.release();
    QVERIFY(worker.Stop(50, 10000));
    QCOMPARE(m_host->infoUpdates.load(), 1);
}

void TestDeviceCycle::workerStopsWithinAScanOfALongCycle()
{
    m_slowLines = true;
    Make();
    std::unique_ptr<CSpectrum> acquisition(m_host->inputs.acquisition);
    m_timers.reset();
    m_pixels->Ramp(500, 50, 1200);
    m_bank->SetLevel(m_gpio->start, 0);
    // The settings dialog's largest scan count: about 13 million line
    // operations, half a minute on this bank.
    m_host->inputs.scanCount = 10000;
    // A marker for the target: finding 7 afterwards proves that the interrupted cycle wrote
    // nothing there, not even zeros.
    m_host->target.raw.Fill(7);
    CIRWorkThread worker(nullptr, nullptr);
    CDeviceCycle cycle(m_host.get(), m_gpio.get(), m_relais.get(), m_hw.get(), m_conf.get(),
                       &worker);
    worker.SetRunner(&cycle);
    // Whatever fails below, the worker ends before the cycle it runs goes.
    const auto join = qScopeGuard([&worker] {
        // The guard is declared after the worker and the cycle and so runs before either is
        // destroyed, including when a failed check returns early.
        worker.SetRunFlag(false);
        worker.wait();
    });
    worker.start();
    constexpr int kScanReads = 32 * 12; // data line reads of one scan
    // Three full scans, 1152 reads, show that the worker is well inside the summing when it is
    // told to stop.
    QTRY_VERIFY_WITH_TIMEOUT(m_bank->Reads(m_gpio->data) >= 3 * kScanReads, 20000);
    const int before = m_bank->Reads(m_gpio->data);
    // The allowance of two scans, 768 reads, covers the scan under way when the count was taken
    // and one more that may begin before the stop request is seen.
    QVERIFY(worker.Stop(50, 10000));
    // The summing ended within the scan it was in ...
    QVERIFY2(m_bank->Reads(m_gpio->data) - before <= 2 * kScanReads,
             qPrintable(QString::number(m_bank->Reads(m_gpio->data) - before)));
    // ... and nothing of the partial sum reached the target or the labels.
    QCOMPARE(m_host->infoUpdates.load(), 0);
    QCOMPARE(*m_host->target.raw.At(13), 7u);
    QVERIFY(!m_host->labels.contains(5));
    // The acquisition buffer too stays at zero, so the partial sum is not left where a later cycle
    // might pick it up.
    QCOMPARE(*acquisition->raw.At(13), 0u);
}

void TestDeviceCycle::workerWithClearedFlagRunsNothing()
{
    Make();
    std::unique_ptr<CSpectrum> acquisition(m_host->inputs.acquisition);
    m_bank->SetLevel(m_gpio->start, 0);
    CIRWorkThread worker(nullptr, nullptr);
    CDeviceCycle cycle(m_host.get(), m_gpio.get(), m_relais.get(), m_hw.get(), m_conf.get(),
                       &worker);
    worker.SetRunner(&cycle);
    // Starting the thread must not raise the flag again. The worker has to look at it before its
    // first cycle, which the untouched trigger line confirms: not one read was made.
    worker.SetRunFlag(false);
    worker.start();
    QVERIFY(worker.wait(10000));
    QCOMPARE(m_host->infoUpdates.load(), 0);
    QCOMPARE(m_bank->Reads(m_gpio->start), 0);
}

#include "tst_devicecycle.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestDeviceCycle)
