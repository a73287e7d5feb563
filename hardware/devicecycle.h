#pragma once

#include "core/stopwatch.h"
#include "core/lock.h"
#include "hardware/workthread.h"

#include <QDate>
#include <QString>
#include <functional>

class CBeagleGpio;
class CHardwareCtl;
class CLock;
class CMaterialDetectorBase;
class CRelaisOutputs;
class CSpectrum;
class CVeskConf;

// Window state one acquisition cycle reads, taken once at its start.
struct SDeviceInputs
{
    bool online = false;       // measure on every run, without the trigger
    bool circular = false;     // slots filled in turn; false: single mode
    int mode = 0;              // 0 measure, 1 spectrum, 2 test, 3
    int calibrationState = 0;  // 0 while the calibrator is idle
    int analysisMode = 0;      // selects the form of the short result text
    bool lineBreak = false;    // the short text's parts on separate lines
    bool referenceDetector = false; // the reference-spectrum detector is in use
    unsigned scanCount = 200;  // divisor of the summed raw values
    unsigned fullScale = 3400; // display full scale for the range percentage
    CSpectrum *pair = nullptr; // dark/reference pair to normalise with
    CSpectrum *acquisition = nullptr; // receives the summed scans
};

// The window's side of the device role: labels, the spectrum view, the
// operator and the key actions. The device cycle reaches everything it does
// not own through it.
class CDeviceHost
{
public:
    virtual ~CDeviceHost() = default;

    virtual SDeviceInputs DeviceInputs() = 0;
    virtual void SetInfoText(int id, const QString &text, bool repaint) = 0;
    virtual bool ExpireLabels() = 0;
    virtual void AutoScale() = 0;
    // 1 while the view shows normalised values.
    virtual int DisplayMode() = 0;
    virtual CLock &PaintLock() = 0;
    virtual CSpectrum *TargetSpectrum() = 0;
    virtual CMaterialDetectorBase *Detector() = 0;
    virtual void UpdateSpectrumInfo(CSpectrum *target, const QString &text,
                                    const QString &info) = 0;
    // Emits the queued signal to the GUI thread.
    virtual void ThreadUpdate() = 0;
    virtual void SendStatus() = 0;

    virtual void Beep(int ms) = 0;
    // A timed screen message; 1 for Ok or Yes.
    virtual int ShowMessage(const QString &text, int ms) = 0;
    // Ends the application's event loop with code.
    virtual void ExitApplication(int code) = 0;

    // Keys: a registered touch dialog gets the raw code; otherwise the
    // paged code of a key action (0x101 .. 0x308) is run.
    virtual bool HasButtonHandler() = 0;
    virtual void PassToButtonHandler(int code) = 0;
    virtual bool ReferenceButtonChecked() = 0;
    virtual void RunKeyAction(int code) = 0;
};

// The device role's state and logic around the acquisition: the device
// loop, one acquisition cycle, the battery check, the keys, sleep, the
// automatic gain and the clock check. The window owns one and delegates its
// named slots to it. Everything it does not own comes in as an interface,
// so it runs without a window and without a thread.
//
// The cycle runs on the GUI thread or on the worker; it takes the worker
// lock, then the painting lock, then briefly the driver's and the
// spectra's. Everything else runs on the GUI thread.
class CDeviceCycle : public CAcquisitionRunner
{
public:
    CDeviceCycle(CDeviceHost *host, CBeagleGpio *driver, CRelaisOutputs *relais,
                 CHardwareCtl *hardware, CVeskConf *conf, CIRWorkThread *worker);
    ~CDeviceCycle() override;

    // --- Acquisition ---
    void AcquisitionCycle(bool, bool) override;
    // One run of the device loop: status, the cycle (here or on the
    // worker), the battery check. rearm schedules the next run.
    void RunDeviceLoop(const std::function<void()> &rearm);
    // Emits the host's thread update at most once per 200 ms.
    void EmitThreadUpdate();
    void CheckBattery();
    // The battery converter value, 0 .. 4095; 0 without the file or a
    // number in it.
    static float ReadBatteryRaw();
    static const char *BatteryFile();

    // --- Keys, sleep, gain, clock ---
    // 0 polls the key pins; anything else is a key code to dispatch.
    void HandleUserButtons(int code);
    // The keyboard stand-ins of the keys; key is 1, 2, 4, 8, 16 or 32.
    void KeyboardKey(int key);
    int KeyFlags() const { return m_keyFlags; }
    void SetSleepMode(bool sleep, bool force);
    void ApplyAutoGain();
    void CheckSystemClock();
    // Today's date for the clock check; tests set a fixed one.
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    // --- State ---
    bool sleeping = false;
    bool dimmed = false;
    bool motorTest = false;         // the stepper dialog runs: the cycle rests
    bool threaded = false;          // run the cycle on the worker; nothing sets it
    bool startupHold = true;        // no dimming or sleep before the first trigger
    int material19Count = 0;
    int loopInterval = 50;
    CStopWatch idleWatch;
    CIRWorkThread *Worker() const { return m_worker; }
    // Whether the worker runs; the cycle may then hold its lock.
    bool WorkerRunning() const;
    void LockWorker(bool lock);
    // The worker's run flag is cleared: a cycle in progress ends early.
    bool StopRequested() const;

private:
    void Relay(const QString &sample, int materialId, bool useSample);
    void MeasureAndReport(const SDeviceInputs &in, bool trigger);

    CDeviceHost *m_host;
    CBeagleGpio *m_driver;
    CRelaisOutputs *m_relais;
    CHardwareCtl *m_hardware;
    CVeskConf *m_conf;
    CIRWorkThread *m_worker;
    CNamedLock m_ownLock; // the worker lock when there is no worker
    CStopWatch m_throttle;
    bool m_throttleStarted = false;
    CStopWatch m_cycleWatch;
    CStopWatch m_clockWatch;
    bool m_clockChecked = false;
    int m_batteryRuns = 0;
    int m_keyFlags = 0;
};
