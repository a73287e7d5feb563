#pragma once

#include "core/spectrum.h"
#include "identification/samplesprocessor.h"
#include "identification/statemachine.h"

#include <QString>

class CCalibrationDriver;
class CVeskConf;
enum class EKey : int;

// Recalibration of the detector as a state machine ticked every 50 ms:
//
//   0 idle, 1 wait for the trigger, 2 settle, 3 light on and warm up,
//   4 gain search and reference, 5 light off and cool down, 6 dark
//   measurement, 7 store, 8 pause (then back to 0).
//
// The gain search steps the driver's gain until the reference's raw level
// at the calibration pixel lies within the bounds around the target. The
// reference and dark spectra are measured into the configuration's current
// pair; "REF.DAT" receives the pair, and with target -1 "ORG.DAT" too. A
// cancel, a dark level above the limit or a failed write puts the previous
// pair back, so memory and "REF.DAT" always agree.
class CCalibrator : public CStateMachine
{
    Q_OBJECT

public:
    CCalibrator(CCalibStateChangedHandler *handler, CCalibrationDriver *driver, CVeskConf *conf);
    ~CCalibrator() override;

    int Tick(unsigned msInState) override;
    int Notify() override;
    // state + 1 below 8, then 0.
    int NextState() override;

    // Starts a run; during a run it cancels it instead. pixel <= 0 runs
    // without a gain search; target -1 stores "ORG.DAT" as well.
    void Start(int pixel, int target);
    // Changes the state and notifies without arming the timer.
    void ChangeState(int state);
    // With finish, the run ends through state 8.
    void SetMessage(const QString &message, bool finish);
    const QString &Message() const { return m_message; }

    void SavePair();
    void RestorePair();
    CSpectrum *SavedPair() { return m_savedPair; }

    int CalibrationPixel() const { return m_calPixel; }
    int Target() const { return m_target; }

    // Raw dark level at the calibration pixel, summed over the scans, above
    // which the dark measurement fails; 0 switches the check off.
    int darkLimit = 0;
    // Set by the device role to skip the wait for the trigger.
    bool startWithoutTrigger = false;
    // A user word the device role took from the driver; given back when the
    // run ends. 0 is none.
    int savedUser = 0;

protected:
    // The settle wait of state 2. Tests override it.
    virtual void Sleep(int ms);

private:
    void Advance() { ChangeState(NextState()); }
    void SetLight(bool on);
    bool TriggerPressed();
    void GiveBackUser();
    // Sums scans readings into a cleared buffer, then stores the mean per
    // pixel into spectrum. Answers the sum at the calibration pixel (0 when
    // the pixel is not one of the spectrum's).
    quint64 Measure(CSpectrum *spectrum, int scans, bool dark);
    void MeasureReference(int scans);
    bool GainStep();
    void DarkCheck();
    void Store();
    int Setting(EKey key);

    CCalibStateChangedHandler *m_calibHandler;
    CCalibrationDriver *m_driver;
    CVeskConf *m_conf;
    int m_calPixel = -1;
    int m_target = 0;
    QString m_message;
    CSpectrum m_savedPair[2]; // dark, then reference
    CSamplesProcessorSingle m_samples;
};
