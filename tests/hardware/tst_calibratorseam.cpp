// The calibrator on the chip driver's own line logic: the gain preset and
// search pulse the potentiometer lines, the spectra come through the
// bit-banged converter reads, and the driver's counter decides the level.

#include "core/spectrumfile.h"
#include "core/veskconf.h"
#include "hardware/irchipdriver.h"
#include "identification/calibrator.h"
#include "tests/support/conffolders.h"
#include "tests/support/fakecounter.h"
#include "tests/support/recordingchipdriver.h"

#include <QtTest>
#include <memory>

namespace ZERAK_TEST_UNIT {

namespace {

constexpr int kCalPixel = 13;
constexpr unsigned kDark = 25;

// The GPIO driver's scan loop stands in for the detector: every scan reads
// each pixel through ReadSpectrum, the data line presenting a level that
// rises with the potentiometer position.
class DetectorLines : public RecordingChipDriver
{
public:
    void MeasureSpectrum(CValueContainer<unsigned int> *values, int scans, bool dark) override
    {
        SetLight(!dark);
        for (int s = 0; s < scans; ++s) {
            for (int i = 0; i < values->Count(); ++i)
                QueueAdcValue(dark ? int(kDark) : Level() + i);
            ReadSpectrum(values);
        }
        ++measurements;
    }
    int Level() const { return 1000 + 12 * gainCounter - kCalPixel; }
    int measurements = 0;
};

class Handler final : public CCalibStateChangedHandler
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

class ManualCalibrator : public CCalibrator
{
public:
    using CCalibrator::CCalibrator;

protected:
    void ArmTimer(int) override {}
    void Sleep(int) override {}
};

} // namespace

class TestCalibratorSeam : public QObject
{
    Q_OBJECT

private slots:
    void calibrationOverTheDriverLines();
};

void TestCalibratorSeam::calibrationOverTheDriverLines()
{
    FakeCounter counter(1000000, 1000);
    CConfFolders dirs;
    QVERIFY(dirs.WriteInit(
        {{"calibration_measure_count_gain", 2}, {"calibration_measure_count_ref", 3}}));
    CVeskConf conf(dirs.app, dirs.data);
    QVERIFY(conf.InitSucceeded());
    DetectorLines driver;
    driver.gainCounter = 70;
    Handler handler;
    ManualCalibrator calibrator(&handler, &driver, &conf);
    auto tick = [&](int ms) {
        counter.AdvanceUs(qint64(ms) * 1000);
        calibrator.timeSlot();
    };

    calibrator.Start(kCalPixel, 2000);
    // Preset through the potentiometer: 200 steps down, then 50 up.
    QVERIFY(driver.gainReferenced);
    QCOMPARE(driver.gainCounter, 50);
    QCOMPARE(driver.Count("gstep=0"), 250);
    QCOMPARE(calibrator.State(), 1);

    driver.log.clear();
    driver.startPressed = true;
    tick(50);
    tick(50);
    tick(1001);
    QCOMPARE(calibrator.State(), 4);
    QCOMPARE(driver.log, QStringList{"light=1"});

    // 1000 + 12 * gain: 1600 at 50, then 60, 70, 80 and single steps to
    // 1996 at 83, within 5 below the target.
    for (int ticks = 0; ticks < 20 && calibrator.State() == 4; ++ticks)
        tick(50);
    QCOMPARE(calibrator.State(), 5);
    QCOMPARE(driver.gainCounter, 83);
    tick(1001);
    tick(1001);
    QCOMPARE(calibrator.State(), 0);
    QCOMPARE(handler.states, (QVector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0}));

    // Seven gain measurements of two scans, the reference and the dark of
    // three each, 32 conversions per scan.
    QCOMPARE(driver.measurements, 9);
    QCOMPARE(driver.Count("cnv=1"), 32 * (7 * 2 + 2 * 3));
    CSpectrum pair[2];
    QVERIFY(ReadCalibrationPair(conf.RefFileName(), pair));
    QCOMPARE(*pair[1].raw.At(kCalPixel), 1996u);
    QCOMPARE(*pair[1].raw.At(0), 1996u - kCalPixel);
    QCOMPARE(*pair[0].raw.At(kCalPixel), kDark);
}

#include "tst_calibratorseam.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestCalibratorSeam)
