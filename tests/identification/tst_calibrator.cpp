#include "core/settingskeys.h"
#include "core/spectrum.h"
#include "core/spectrumfile.h"
#include "core/veskconf.h"
#include "identification/calibrationdriver.h"
#include "identification/calibrator.h"
#include "tests/support/conffolders.h"
#include "tests/support/fakecounter.h"
#include "tests/support/testutil.h"

#include <QtTest>
#include <memory>

namespace ZERAK_TEST_UNIT {

using Map = QSettings::SettingsMap;
using States = QVector<int>;

namespace {

constexpr int kCalPixel = 13;

// A detector whose level follows the gain: raw = offset + slope * gain at
// the calibration pixel, one more per pixel to the right (to tell pixels
// apart); dark gives the dark level everywhere. The log names every call in order.
class FakeDriver final : public CCalibrationDriver
{
public:
    void SetLight(bool on) override
    {
        light = on;
        log << (on ? "light on" : "light off");
    }
    bool IsStartPressed() override
    {
        ++triggerQueries;
        return trigger;
    }
    void GainToMin() override
    {
        gain = 0;
        log << "gain min";
    }
    void GainUp(int steps) override
    {
        gain = qMin(gain + steps, 100);
        log << QString("up %1").arg(steps);
    }
    void GainDown(int steps) override
    {
        gain = qMax(gain - steps, 0);
        log << QString("down %1").arg(steps);
    }
    void MeasureSpectrum(CValueContainer<unsigned int> *values, int scans, bool dark) override
    {
        log << QString("measure %1%2").arg(scans).arg(dark ? " dark" : "");
        light = !dark;
        for (int i = 0; i < values->Count(); ++i) {
            const unsigned level = dark ? darkLevel : unsigned(Level() + i - kCalPixel);
            values->Set(i, *values->At(i) + level * unsigned(scans));
        }
    }
    int ExchangeUser(int value) override
    {
        log << QString("user %1").arg(value);
        return 0;
    }

    int Level() const { return fixedLevel >= 0 ? fixedLevel : offset + slope * gain; }

    QStringList log;
    bool light = false;
    bool trigger = false;
    int triggerQueries = 0;
    int gain = 37;
    int offset = 300;
    int slope = 20;
    int fixedLevel = -1; // when set, the level ignores the gain
    unsigned darkLevel = 40;
};

class Handler final : public CCalibStateChangedHandler
{
public:
    int OnStateChanged(CStateMachine *machine) override
    {
        states << machine->State();
        return 1;
    }
    void OnSpectrumMeasured(CSpectrum *spectrum) override
    {
        ++measured;
        lastLevel = *spectrum->raw.At(kCalPixel);
    }
    States states;
    int measured = 0;
    unsigned lastLevel = 0;
};

// Ticks by hand: the timer and the settle wait are only counted.
class ManualCalibrator : public CCalibrator
{
public:
    using CCalibrator::CCalibrator;
    int armed = 0;
    QList<int> sleeps;

protected:
    void ArmTimer(int ms) override
    {
        QCOMPARE(ms, 50);
        ++armed;
    }
    void Sleep(int ms) override { sleeps << ms; }
};

} // namespace

class TestCalibrator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fullRunWithGainSearch();
    void runWithoutGainSearchStoresBothFiles();
    void pixelZeroMeasuresForASecond();
    void gainStep_data();
    void gainStep();
    void cancelRestoresThePair();
    void darkTooHighRestoresThePair();
    void failedWriteIsReported();
    void withoutDriverNothingStarts();
    void zeroScanCountAndGainPreset();

private:
    // Advances the fake clock and delivers one tick.
    void TickAfter(int ms)
    {
        m_counter->AdvanceUs(qint64(ms) * 1000);
        m_calibrator->timeSlot();
    }
    // Runs from the start to state 4 with the trigger.
    void RunToGainSearch();
    // Ticks through state 4; false when the search does not end.
    bool FinishGainSearch()
    {
        for (int ticks = 0; ticks < 50 && m_calibrator->State() == 4; ++ticks)
            TickAfter(50);
        return m_calibrator->State() == 5;
    }
    void SetOldPair();
    QByteArray OldRefFile() const;

    std::unique_ptr<FakeCounter> m_counter;
    std::unique_ptr<CConfFolders> m_dirs;
    std::unique_ptr<CVeskConf> m_conf;
    std::unique_ptr<FakeDriver> m_driverPtr;
    std::unique_ptr<Handler> m_handlerPtr;
    std::unique_ptr<ManualCalibrator> m_calibrator;
};

void TestCalibrator::init()
{
    // The watches take the counter's frequency when built: install it first.
    m_counter.reset(new FakeCounter(1000000, 5000000));
    m_dirs.reset(new CConfFolders);
    QVERIFY(m_dirs->IsValid());
    QVERIFY(m_dirs->WriteInit(Map{{"pixel_count", 32}}));
    m_conf.reset(new CVeskConf(m_dirs->app, m_dirs->data));
    QVERIFY(m_conf->InitSucceeded());
    m_driverPtr.reset(new FakeDriver);
    m_handlerPtr.reset(new Handler);
    m_calibrator.reset(new ManualCalibrator(m_handlerPtr.get(), m_driverPtr.get(), m_conf.get()));
    SetOldPair();
}

void TestCalibrator::cleanup()
{
    m_calibrator.reset();
    m_conf.reset();
    m_dirs.reset();
    m_handlerPtr.reset();
    m_driverPtr.reset();
    m_counter.reset();
    CVeskConf::ResetCurrent();
}

// The calibration in use before the run, in memory and in "REF.DAT". Its
// large values would show in a mean that started from them.
void TestCalibrator::SetOldPair()
{
    for (int i = 0; i < 32; ++i) {
        m_conf->refPair[0].raw.Set(i, 900000u + unsigned(i));
        m_conf->refPair[1].raw.Set(i, 4000000u + unsigned(i));
    }
    QVERIFY(WriteCalibrationPair(m_conf->RefFileName(), m_conf->refPair));
}

QByteArray TestCalibrator::OldRefFile() const
{
    QByteArray text;
    for (int i = 0; i < 32; ++i)
        text += QByteArray::number(4000000 + i) + '\t' + QByteArray::number(900000 + i) + '\n';
    return text;
}

void TestCalibrator::RunToGainSearch()
{
    m_driverPtr->trigger = false;
    m_calibrator->Start(kCalPixel, 2000);
    QCOMPARE(m_calibrator->State(), 1);
    TickAfter(50);
    QCOMPARE(m_calibrator->State(), 1); // no trigger yet
    m_driverPtr->trigger = true;
    TickAfter(50);
    QCOMPARE(m_calibrator->State(), 2);
    TickAfter(50);
    QCOMPARE(m_calibrator->State(), 3);
    QVERIFY(m_driverPtr->light);
    TickAfter(1000);
    QCOMPARE(m_calibrator->State(), 3); // the warm-up needs more than 1000 ms
    TickAfter(1);
    QCOMPARE(m_calibrator->State(), 4);
}

void TestCalibrator::fullRunWithGainSearch()
{
    RunToGainSearch();
    QCOMPARE(m_calibrator->sleeps, QList<int>{50});
    // Preset: gain to 0, then 50 steps ("auto_gain_value" unset).
    QCOMPARE(m_driverPtr->log.mid(0, 2), (QStringList{"gain min", "up 50"}));

    // 20 * gain + 300 reaches 2000 at gain 85: three large steps, then
    // single ones.
    int ticks = 0;
    while (m_calibrator->State() == 4 && ticks < 50) {
        TickAfter(50);
        ++ticks;
    }
    QCOMPARE(m_calibrator->State(), 5);
    QCOMPARE(m_driverPtr->gain, 85);
    QCOMPARE(
        m_driverPtr->log.filter(QRegularExpression("^(up|down) ")),
        (QStringList{"up 50", "up 10", "up 10", "up 10", "up 1", "up 1", "up 1", "up 1", "up 1"}));
    QVERIFY(!m_driverPtr->light);
    // One gain-count measurement per tick, then the final reference.
    QCOMPARE(m_driverPtr->log.filter("measure 1000").size(), ticks);
    QCOMPARE(m_driverPtr->log.filter("measure 5000").size(), 1);
    QCOMPARE(m_handlerPtr->measured, ticks + 1);
    // The mean of the new scans alone, not of the old values and the scans.
    QCOMPARE(m_handlerPtr->lastLevel, 2000u);

    TickAfter(1000);
    QCOMPARE(m_calibrator->State(), 5);
    TickAfter(1); // cool-down over: dark, store and pause within one tick
    QCOMPARE(m_calibrator->State(), 8);
    QVERIFY(m_driverPtr->light);
    QCOMPARE(m_driverPtr->log.filter("dark"), QStringList{"measure 5000 dark"});
    TickAfter(1000);
    QCOMPARE(m_calibrator->State(), 8);
    TickAfter(1);
    QCOMPARE(m_calibrator->State(), 0);
    QCOMPARE(m_handlerPtr->states, (States{1, 2, 3, 4, 5, 6, 7, 8, 0}));
    QVERIFY(m_calibrator->Message().isEmpty());

    // "REF.DAT" holds reference, dark per pixel; "ORG.DAT" is not written.
    CSpectrum pair[2];
    QVERIFY(ReadCalibrationPair(m_conf->RefFileName(), pair));
    for (int i = 0; i < 32; ++i) {
        QCOMPARE(*pair[1].raw.At(i), unsigned(2000 + i - kCalPixel));
        QCOMPARE(*pair[0].raw.At(i), 40u);
        QCOMPARE(*m_conf->refPair[1].raw.At(i), unsigned(2000 + i - kCalPixel));
    }
    QVERIFY(!QFile::exists(m_conf->OrgFileName()));

    // Every tick re-armed the timer, state 0 too.
    const int armed = m_calibrator->armed;
    TickAfter(50);
    QCOMPARE(m_calibrator->State(), 0);
    QCOMPARE(m_calibrator->armed, armed + 1);
}

void TestCalibrator::runWithoutGainSearchStoresBothFiles()
{
    m_calibrator->startWithoutTrigger = true;
    m_calibrator->Start(kCalPixel, -1);
    QVERIFY(m_driverPtr->log.filter("gain").isEmpty()); // no preset
    TickAfter(50);
    QCOMPARE(m_driverPtr->triggerQueries, 0);
    TickAfter(50);
    TickAfter(1001);
    QCOMPARE(m_calibrator->State(), 4);
    TickAfter(50); // target -1: done at once
    QCOMPARE(m_calibrator->State(), 5);
    QCOMPARE(m_driverPtr->gain, 37);
    TickAfter(1001);
    QCOMPARE(m_calibrator->State(), 8);
    QCOMPARE(m_handlerPtr->states, (States{1, 2, 3, 4, 5, 6, 7, 8}));

    const QByteArray ref = testutil::ReadFile(m_conf->RefFileName());
    QVERIFY(ref.startsWith("1027\t40\n"));
    QCOMPARE(testutil::ReadFile(m_conf->OrgFileName()), ref);
    // "ORG.DAT" was read back into its pair.
    QCOMPARE(*m_conf->orgPair[1].raw.At(0), 1027u);
    QCOMPARE(*m_conf->orgPair[0].raw.At(31), 40u);
}

void TestCalibrator::pixelZeroMeasuresForASecond()
{
    m_calibrator->startWithoutTrigger = true;
    m_calibrator->Start(0, 2000);
    const int gainAfterStart = m_driverPtr->gain;
    TickAfter(50);
    TickAfter(50);
    TickAfter(1001);
    QCOMPARE(m_calibrator->State(), 4);
    for (int ms = 100; ms <= 1000; ms += 100) {
        TickAfter(100);
        QCOMPARE(m_calibrator->State(), 4);
    }
    TickAfter(1);
    QCOMPARE(m_calibrator->State(), 5);
    QCOMPARE(m_driverPtr->gain, gainAfterStart);
    QCOMPARE(m_driverPtr->log.filter("measure 1000").size(), 11);
    QCOMPARE(m_driverPtr->log.filter("measure 5000").size(), 0);
}

void TestCalibrator::gainStep_data()
{
    QTest::addColumn<int>("deviation");
    QTest::addColumn<QString>("step"); // empty: the search is done
    QTest::newRow("-6 steps up") << -6 << "up 1";
    QTest::newRow("-5 is accepted") << -5 << QString();
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("+4 is accepted") << 4 << QString();
    QTest::newRow("+5 steps down") << 5 << "down 1";
    QTest::newRow("-150 small step") << -150 << "up 1";
    QTest::newRow("-151 large step") << -151 << "up 10";
    QTest::newRow("+150 small step") << 150 << "down 1";
    QTest::newRow("+151 large step") << 151 << "down 10";
}

void TestCalibrator::gainStep()
{
    QFETCH(int, deviation);
    QFETCH(QString, step);
    m_driverPtr->fixedLevel = 2000 + deviation;
    RunToGainSearch();
    m_driverPtr->log.clear();
    TickAfter(50);
    if (step.isEmpty()) {
        QCOMPARE(m_calibrator->State(), 5);
        QCOMPARE(m_driverPtr->log.filter(QRegularExpression("^(up|down) ")), QStringList());
    } else {
        QCOMPARE(m_calibrator->State(), 4);
        QCOMPARE(m_driverPtr->log.filter(QRegularExpression("^(up|down) ")), QStringList{step});
    }
}

void TestCalibrator::cancelRestoresThePair()
{
    m_calibrator->savedUser = 7;
    RunToGainSearch();
    TickAfter(50);
    QCOMPARE(m_calibrator->State(), 4);
    QCOMPARE(*m_conf->refPair[1].raw.At(kCalPixel), 1300u); // the new level

    m_calibrator->Start(kCalPixel, 2000);
    QCOMPARE(m_calibrator->State(), 0);
    QCOMPARE(m_handlerPtr->states, (States{1, 2, 3, 4, 0}));
    QVERIFY(m_driverPtr->log.contains("user 7"));
    QCOMPARE(m_calibrator->savedUser, 0);
    for (int i = 0; i < 32; ++i) {
        QCOMPARE(*m_conf->refPair[1].raw.At(i), 4000000u + unsigned(i));
        QCOMPARE(*m_conf->refPair[0].raw.At(i), 900000u + unsigned(i));
    }
    QCOMPARE(testutil::ReadFile(m_conf->RefFileName()), OldRefFile());

    // Idle again: the ticks go on and change nothing.
    TickAfter(5000);
    QCOMPARE(m_calibrator->State(), 0);
    QCOMPARE(m_handlerPtr->states.size(), 5);
}

void TestCalibrator::darkTooHighRestoresThePair()
{
    // 5000 scans of 40 at the calibration pixel: 200000 is above the limit.
    m_calibrator->darkLimit = 199999;
    RunToGainSearch();
    QVERIFY(FinishGainSearch());
    TickAfter(1001);
    QCOMPARE(m_calibrator->State(), 0);
    QCOMPARE(m_handlerPtr->states, (States{1, 2, 3, 4, 5, 6, 8, 0}));
    QCOMPARE(m_calibrator->Message(), QString("Dark too high!\nRepeat Recalibration!"));
    // Neither file is written, and memory keeps what "REF.DAT" holds.
    QCOMPARE(testutil::ReadFile(m_conf->RefFileName()), OldRefFile());
    QVERIFY(!QFile::exists(m_conf->OrgFileName()));
    QCOMPARE(*m_conf->refPair[1].raw.At(kCalPixel), 4000000u + kCalPixel);
    QCOMPARE(*m_conf->refPair[0].raw.At(kCalPixel), 900000u + kCalPixel);
    QVERIFY(!m_driverPtr->light);

    // At the limit itself the dark passes.
    m_handlerPtr->states.clear();
    m_calibrator->darkLimit = 200000;
    RunToGainSearch();
    QVERIFY(FinishGainSearch());
    TickAfter(1001);
    QCOMPARE(m_handlerPtr->states, (States{1, 2, 3, 4, 5, 6, 7, 8}));
}

void TestCalibrator::failedWriteIsReported()
{
    // A folder in the way of "REF.DAT": the write cannot replace it.
    QVERIFY(QFile::remove(m_conf->RefFileName()));
    QVERIFY(QDir().mkpath(m_conf->RefFileName()));
    RunToGainSearch();
    QVERIFY(FinishGainSearch());
    TickAfter(1001);
    QCOMPARE(m_calibrator->State(), 8);
    QCOMPARE(m_handlerPtr->states, (States{1, 2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(m_calibrator->Message(), QString("Cannot write REF.DAT!\nRepeat Recalibration!"));
    QCOMPARE(*m_conf->refPair[1].raw.At(0), 4000000u);
    TickAfter(1001);
    QCOMPARE(m_calibrator->State(), 0);
}

void TestCalibrator::withoutDriverNothingStarts()
{
    ManualCalibrator calibrator(m_handlerPtr.get(), nullptr, m_conf.get());
    m_conf->refPair[1].raw.Set(0, 5u);
    calibrator.Start(kCalPixel, 2000);
    QCOMPARE(calibrator.State(), 0);
    QVERIFY(m_handlerPtr->states.isEmpty());
    QCOMPARE(calibrator.armed, 0);
    // The pair was saved all the same.
    QCOMPARE(*calibrator.SavedPair()[1].raw.At(0), 5u);
}

void TestCalibrator::zeroScanCountAndGainPreset()
{
    // Scan counts of 0 in "init_wqm.xml" are taken as one scan, not divided
    // by; "auto_gain_value" gives the preset.
    m_calibrator.reset();
    m_conf.reset();
    CVeskConf::ResetCurrent();
    QVERIFY(m_dirs->WriteInit(
        Map{{"calibration_measure_count_gain", 0}, {"calibration_measure_count_ref", -3}}));
    m_conf.reset(new CVeskConf(m_dirs->app, m_dirs->data));
    QVERIFY(m_conf->SetSetting(EKey::AutoGainValue, 85));
    m_calibrator.reset(new ManualCalibrator(m_handlerPtr.get(), m_driverPtr.get(), m_conf.get()));

    RunToGainSearch();
    QCOMPARE(m_driverPtr->log.mid(0, 2), (QStringList{"gain min", "up 85"}));
    QVERIFY(FinishGainSearch());
    QCOMPARE(m_driverPtr->log.filter("measure"), (QStringList{"measure 1", "measure 1"}));
    QCOMPARE(*m_conf->refPair[1].raw.At(kCalPixel), 2000u);
    TickAfter(1001);
    QCOMPARE(*m_conf->refPair[0].raw.At(kCalPixel), 40u);
    QCOMPARE(m_calibrator->State(), 8);
}

#include "tst_calibrator.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestCalibrator)
