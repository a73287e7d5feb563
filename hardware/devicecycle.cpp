/*
 * Drives the device's recurring work: measuring, key handling, sleep, battery and clock checks.
 * RunDeviceLoop() either keeps the worker thread started or runs AcquisitionCycle() itself, then
 * checks the battery. A cycle takes the inputs from the host, reads the start key and then idles,
 * refreshes the display or measures; MeasureAndReport() turns the summed scans into texts for the
 * host. Keys and the start trigger meet in SetSleepMode(), which owns the idle watch restart and
 * the wake-up steps. Cycle and battery check exclude each other through the worker's lock, or an
 * own lock when there is no worker.
 */
#include "hardware/devicecycle.h"

#include "core/settingskeys.h"
#include "core/spectrum.h"
#include "core/timersource.h"
#include "core/veskconf.h"
#include "hardware/beaglegpio.h"
#include "hardware/commandrunner.h"
#include "hardware/hardwarectl.h"
#include "identification/material.h"
#include "identification/materialdetectorbase.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCycleThrottleMs = 200;
// After a clock check, further calls to CheckSystemClock() do nothing for this long.
constexpr int kCycleClockHoldMs = 3000;
constexpr int kCycleMaterialCounted = 19;
constexpr int kCycleBatteryFullScale = 4095; // the board's 12-bit converter

// Holds the worker lock and the painting lock, released in reverse order on
// every way out.
class CCycleLocks
{
public:
    // The worker lock comes first. Code that needs both must keep this order, or two threads can
    // each hold one and wait for the other.
    CCycleLocks(CLock &work, CLock &paint) : m_work(work), m_paint(paint)
    {
        m_work.Lock();
        m_paint.Lock();
    }
    ~CCycleLocks()
    {
        m_paint.Unlock();
        m_work.Unlock();
    }
    CCycleLocks(const CCycleLocks &) = delete;
    CCycleLocks &operator=(const CCycleLocks &) = delete;

private:
    // References only: both locks must outlive this object.
    CLock &m_work;
    CLock &m_paint;
};

void CycleBeepTwice(CDeviceHost *host, int ms, int gapMs)
{
    host->Beep(ms);
    CTimerSource::Current().Sleep(gapMs);
    host->Beep(ms);
}

} // namespace

CDeviceCycle::CDeviceCycle(CDeviceHost *host, CBeagleGpio *driver, CRelaisOutputs *relais,
                           CHardwareCtl *hardware, CVeskConf *conf, CIRWorkThread *worker)
    : m_host(host), m_driver(driver), m_relais(relais), m_hardware(hardware), m_conf(conf),
      m_worker(worker), m_ownLock(QStringLiteral("WorkLock"))
{
}

CDeviceCycle::~CDeviceCycle() = default;

bool CDeviceCycle::WorkerRunning() const
{
    return m_worker && m_worker->isRunning();
}

// Without a worker nobody can ask for a stop, and a measurement runs through all its scans.
bool CDeviceCycle::StopRequested() const
{
    return m_worker && !m_worker->RunFlag();
}

void CDeviceCycle::LockWorker(bool lock)
{
    if (!WorkerRunning())
        return;
    if (lock)
        m_worker->lock.Lock();
    else
        m_worker->lock.Unlock();
}

// Passes on at most one update per 200 ms; those in between are dropped, not postponed. After an
// update, calls at 50 and 199 ms do nothing and one at 200 ms goes through.
void CDeviceCycle::EmitThreadUpdate()
{
    // An explicit flag: a watch restarted within the same millisecond reads
    // 0 as well and must not count as never started.
    if (!m_throttleStarted || m_throttle.ElapsedMs() >= kCycleThrottleMs) {
        m_throttleStarted = true;
        m_throttle.Start();
        m_host->ThreadUpdate();
    }
}

void CDeviceCycle::Relay(const QString &sample, int materialId, bool useSample)
{
    if (!m_relais)
        return;
    // The answer drives no output in this program; the lookup is kept so an
    // output driver has its place.
    if (useSample)
        (void)m_relais->IsSampleOnRelais(sample);
    else
        (void)m_relais->IsMaterialOnRelais(materialId);
}

void CDeviceCycle::AcquisitionCycle(bool, bool)
{
    // Leaves before any lock is taken, so a motor test is not held up by the cycle.
    if (motorTest)
        return;
    // Both locks stay held to the end of the cycle, warm-up pause and scans included. The cast
    // gives both arms of the conditional the same type.
    CCycleLocks locks(m_worker ? static_cast<CLock &>(m_worker->lock) : m_ownLock,
                      m_host->PaintLock());
    // One snapshot serves the whole cycle, so the mode flags cannot change between its decisions.
    const SDeviceInputs in = m_host->DeviceInputs();

    bool trigger;
    {
        CLockGuard guard(*m_driver);
        trigger = m_driver->IsStartPressed();
    }

    if (!in.online) {
        if (trigger) {
            idleWatch.Start();
            // Also restores a dimmed backlight when the device is not asleep.
            SetSleepMode(false, false);
        } else if (m_conf->SleepAfter() != 0 && !startupHold) {
            // Whole seconds, compared with "greater than": with SleepAfter() at 5 the limit is
            // 300, so sleep comes at 301 s. SleepAfter() at 0 turns off dimming as well as sleep,
            // and startupHold delays both until the first trigger.
            const qint64 idle = qint64(idleWatch.ElapsedS());
            const int dimAfter = m_conf->LcdDimTimeSecs();
            if (dimAfter != 0 && idle > dimAfter && !dimmed) {
                dimmed = true;
                m_hardware->SetBacklight(unsigned(m_conf->LcdDimValue()));
            }
            if (idle > qint64(m_conf->SleepAfter()) * 60)
                SetSleepMode(true, false);
        }
    }

    const bool changed = m_host->ExpireLabels();
    if (!trigger && !in.online) {
        // During calibration the display is refreshed but the light is left as it is; otherwise an
        // idle cycle switches it off.
        if (in.calibrationState != 0) {
            EmitThreadUpdate();
        } else {
            m_driver->SetLight(false);
            if (changed)
                EmitThreadUpdate();
        }
    } else if (in.calibrationState != 0) {
        EmitThreadUpdate();
    } else {
        MeasureAndReport(in, trigger);
    }
    if (trigger)
        startupHold = false;
}

void CDeviceCycle::MeasureAndReport(const SDeviceInputs &in, bool trigger)
{
    const QString sep = in.lineBreak ? QStringLiteral("\n") : QStringLiteral(" ");
    QString text;
    QString info;
    // Mode 2 starts this watch only after the warm-up, further down; the other modes include the
    // warm-up in the time.
    if (in.mode != 2)
        m_cycleWatch.Start();
    CSpectrum *target = m_host->TargetSpectrum();
    CSpectrum *acq = in.acquisition;
    if (!target || !acq)
        return;
    if (!in.online)
        m_driver->SetLight(true);
    // A single measurement switches the light on just before reading, so it waits for the
    // configured warm-up. Circular and online operation skip the pause.
    const bool single = !in.circular && !in.online;
    if (single)
        CTimerSource::Current().Sleep(m_conf->IntSetting(EKey::SingleModeWarmup));
    m_host->SetInfoText(7, QString(), false);
    m_host->SetInfoText(8, QString(), true);
    target->ClearResults();
    target->name.clear();
    {
        CLockGuard guard(*acq);
        acq->raw.Fill(0);
    }
    // Offline only a trigger leads here, so the light stays on; online it follows the start key.
    m_driver->SetLight(trigger);
    if (in.mode == 2)
        m_cycleWatch.Start();
    bool stopped = false;
    {
        CLockGuard guard(*acq);
        // The scans are summed here; without a scan count nothing is read
        // and nothing divided. Many scans take seconds on the board, so a
        // worker asked to stop leaves between two of them.
        for (unsigned s = 0; s < in.scanCount; ++s) {
            if (StopRequested()) {
                stopped = true;
                break;
            }
            m_driver->ReadSpectrum(&acq->raw);
        }
        if (stopped) {
            // Part of a sum is no measurement: nothing of it is kept or shown.
            acq->raw.Fill(0);
        } else if (in.scanCount != 0) {
            for (int i = 0; i < acq->raw.Count(); ++i) {
                const unsigned *v = acq->raw.At(i);
                // Integer division drops the remainder: a sum of 1003 over 4 scans gives 250.
                if (v)
                    acq->raw.Set(i, *v / in.scanCount);
            }
        }
    }
    if (stopped)
        return;
    target->CopyFrom(acq, true);

    bool released;
    {
        CLockGuard guard(*m_driver);
        // Level 1 is a released key. Letting go before the scans are done aborts a single
        // measurement; the other kinds ignore it.
        released = m_driver->ReadGpioPin(m_driver->start) == 1;
    }
    bool aborted = false;
    if (released && !in.online && single) {
        // An aborted measurement shows a flat line at 0.5 in place of a normalized spectrum.
        target->SetAllNormalized(0.5f);
        aborted = true;
        m_host->SetInfoText(2, QString(), false);
        m_host->SetInfoText(3, QString(), false);
    } else if (in.pair) {
        target->Normalize(in.pair);
    }
    if (target->freeze)
        target->UpdateEnvelope();
    // The cast truncates: 0.9 is shown as 0% and also counts as too dark in the test below.
    const int pct = int(target->RawRangePercent(in.fullScale));
    m_host->SetInfoText(5, QString::number(pct) + QLatin1Char('%'), false);

    // Mode 2 skips evaluation and detection; the host then gets the spectrum with empty text and
    // info.
    if (in.mode != 2) {
        const bool aboveLow = m_conf->ExceedsReference(target, false);
        if (aboveLow || aborted || pct < 1) {
            // An exceeded reference, an abort and a signal under 1% all report -3, the bad signal,
            // and never reach the detector.
            Relay(QString(), -3, false);
            m_host->SetInfoText(1, QStringLiteral("---"), false);
            // AcquisitionCycle() comes here only with calibrationState 0, so an exceeded reference
            // takes this branch even when the measurement was aborted too.
            if (aboveLow && in.calibrationState == 0) {
                if (m_host->DisplayMode() == 1)
                    target->SetAllNormalized(0.5f);
                m_host->SetInfoText(1, QStringLiteral("---"), false);
                m_host->SetInfoText(2, QString(), false);
                m_host->SetInfoText(3, QString(), false);
                if (m_conf->ExceedsReference(target, true)) {
                    m_host->SetInfoText(1, QString(), false);
                    m_host->SetInfoText(7, QStringLiteral("Light Overflow!"), true);
                    text = QStringLiteral("Hi!");
                } else {
                    text = QStringLiteral("---");
                }
            } else if (aborted) {
                m_host->SetInfoText(7, QString(), true);
            } else {
                m_host->SetInfoText(2, QString(), false);
                m_host->SetInfoText(3, QString(), false);
            }
            // Only the exceeded-reference branch has set a text; after an abort or a dark signal
            // it stays empty and gets no separator.
            if (!text.isEmpty())
                text += sep;
            m_host->SetInfoText(8, QString(), false);
        } else {
            m_host->SetInfoText(6, QString(), false);
            m_host->SetInfoText(8, QString(), false);
            CMaterialDetectorBase *detector = m_host->Detector();
            CMaterial *result = detector ? detector->Detect(target) : nullptr;
            QString names;
            QString scores;
            QString best;
            // Ranks without a result are skipped. Fields 2 and 3 get matching lines: A with 93 and
            // B with 5 give "A:", "B:" beside "93%", "5%". The first score found becomes best.
            for (int i = 0; i < 3; ++i) {
                int id = -1;
                int score = 0;
                QString name;
                if (!target->GetResult(i, &id, &score, &name))
                    continue;
                info += name + QStringLiteral(": ") + QString::number(score) + QLatin1Char('\n');
                names += name + QStringLiteral(":\n");
                scores += QString::number(score) + QStringLiteral("%\n");
                if (best.isEmpty())
                    best = QString::number(score);
            }
            m_host->SetInfoText(2, names, false);
            m_host->SetInfoText(3, scores, false);
            const int limit = m_conf->BandwidthLimit();
            // A material is reported only with a result, a spectrum in range and enough intensity.
            // Without a detector, result is null and the other branch runs.
            if (!target->outOfRange && pct >= limit && result) {
                if (result->id == kCycleMaterialCounted) {
                    ++material19Count;
                    m_host->SetInfoText(13, QString::number(material19Count), true);
                }
                m_host->SetInfoText(1, result->name, false);
                Relay(result->name, result->id, in.referenceDetector);
                // With analysisMode 0 the score leads, as in "93% A", the blank being a line break
                // when lineBreak is set; otherwise the name stands alone.
                if (in.analysisMode != 0)
                    text += result->name;
                else
                    text = best + QLatin1Char('%') + sep + result->name;
            } else {
                m_host->SetInfoText(1, QStringLiteral("---"), false);
                // Low intensity is tested first and hides the other reasons. The last branch takes
                // an uncertain spectrum or a missing result, which reports -1 without a message of
                // its own.
                if (pct < limit) {
                    Relay(QString(), -2, false);
                    m_host->SetInfoText(1, QString(), false);
                    m_host->SetInfoText(7, QStringLiteral("Low NIR-Intensity"), false);
                    text = QStringLiteral("Low!");
                    m_host->SetInfoText(2, QString(), false);
                    m_host->SetInfoText(3, QString(), false);
                    if (m_host->DisplayMode() == 1)
                        target->SetAllNormalized(0.5f);
                } else if (target->outOfRange && !target->uncertain) {
                    Relay(QString(), -1, false);
                    m_host->SetInfoText(8, QStringLiteral("Min-Pxl"), false);
                    text = QStringLiteral("MPxl");
                } else {
                    Relay(QString(), -1, false);
                }
                if (in.analysisMode == 0 && text.isEmpty())
                    text = QStringLiteral("---");
            }
            // Finds the lowest normalized point, shown counting from 1. The strict comparison
            // keeps the first of equals: 0.4, 0.2, 0.2 shows 2.
            int smallest = 0;
            for (int i = 1; i < target->normalized.Count(); ++i) {
                const float *v = target->normalized.At(i);
                const float *m = target->normalized.At(smallest);
                if (v && m && *v < *m)
                    smallest = i;
            }
            m_host->SetInfoText(4, QString::number(smallest + 1), false);
            m_cycleWatch.Stop();
            m_host->AutoScale();
        }
    }
    m_host->UpdateSpectrumInfo(target, text, info);
}

void CDeviceCycle::RunDeviceLoop(const std::function<void()> &rearm)
{
    m_host->SendStatus();
    if (threaded) {
        // With a worker the next pass is armed at once, as the measuring happens elsewhere.
        // Without one the cycle runs first, so the next pass is armed only after it has finished.
        if (rearm)
            rearm();
        // The RunFlag() test keeps a worker that was told to stop from being started again.
        if (m_worker && !m_worker->isRunning() && m_worker->RunFlag())
            m_worker->start(QThread::InheritPriority);
    } else {
        AcquisitionCycle(false, false);
        if (rearm)
            rearm();
    }
    CheckBattery();
}

const char *CDeviceCycle::BatteryFile()
{
    return "/sys/devices/ocp.3/44e0d000.tscadc/tiadc/iio:device0/in_voltage6_raw";
}

float CDeviceCycle::ReadBatteryRaw()
{
    QByteArray bytes;
    if (!CCommandRunner::Current().ReadDeviceFile(QString::fromLatin1(BatteryFile()), &bytes))
        return 0.0f;
    bool ok = false;
    // Ten bytes hold any converter value, and trimming removes the line end: "1712" with a newline
    // reads as 1712.
    const double value = QString::fromLatin1(bytes.left(10)).trimmed().toDouble(&ok);
    // "nan" and "inf" are no reading; a number outside the converter's range
    // is taken at its nearest end, so it always converts to an int.
    if (!ok || !std::isfinite(value))
        return 0.0f;
    return float(qBound(0.0, value, double(kCycleBatteryFullScale)));
}

void CDeviceCycle::CheckBattery()
{
    if (m_conf->IntSetting(EKey::MeasurePower) == 0)
        return;
    // A running cycle holds this same lock, so the check waits for a measurement to finish.
    CLockGuard guard(m_worker ? static_cast<CLock &>(m_worker->lock) : m_ownLock);
    // Measures on every nth call: with an interval of 5, four calls return here and the fifth
    // reads the battery.
    if (++m_batteryRuns != m_conf->IntSetting(EKey::MeasurePowerIntervall))
        return;
    m_batteryRuns = 0;
    const int v = int(ReadBatteryRaw());
    QString text;
    // A value at or below the minimum counts as no usable reading and triggers neither warning nor
    // shutdown. With a minimum of 0 or more this covers the 0 of a failed read.
    if (v > m_conf->IntSetting(EKey::MeasurePowerMin)) {
        if (v < m_conf->IntSetting(EKey::MeasurePowerWarning)) {
            CycleBeepTwice(m_host, 100, 10);
            text = QStringLiteral("Low power!");
        }
        if (v < m_conf->IntSetting(EKey::MeasurePowerAutoshutdown)) {
            m_host->SetInfoText(12, QString::number(v), false);
            m_host->Beep(m_conf->IntSetting(EKey::MeasurePowerAutoshutdownBeepms));
            m_host->ShowMessage(QStringLiteral("Low battery power!\nPowering off..."), 2000);
            m_host->ExitApplication(3);
            // Returns so that the value just shown in field 12 is not overwritten below.
            return;
        }
    }
    const SDeviceInputs in = m_host->DeviceInputs();
    if (in.mode == 2) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QString::number(v);
    }
    // An empty text clears an earlier warning once the level is fine again.
    m_host->SetInfoText(12, text, false);
}

// Code 0 asks for the key pins to be polled; any other code is taken as the keys themselves. The
// result wakes the device, then goes to the host's button handler or, without one, to a key
// action.
void CDeviceCycle::HandleUserButtons(int code)
{
    if (code == 0) {
        CLockGuard guard(*m_driver);
        if (!m_driver->buttonsDisabled) {
            const auto &pins = m_driver->keyPins;
            // Pin 0 means no pin, and a pressed key pulls its line to 0.
            auto pressed = [this](int pin) { return pin != 0 && m_driver->ReadGpioPin(pin) == 0; };
            code = pressed(pins[0]) ? 1 : 0;
            // Only the first further key counts.
            for (int k : {2, 1, 3, 4}) {
                if (pressed(pins[size_t(k)])) {
                    code += CBeagleGpio::kKeyBits[size_t(k)];
                    break;
                }
            }
        }
    }
    if ((code & 0xff) != 0)
        SetSleepMode(false, false);
    // Stands before the test for code 0, so a handler also hears that no key is pressed.
    if (m_host->HasButtonHandler()) {
        m_host->PassToButtonHandler(code);
        return;
    }
    if (code == 0)
        return;
    const SDeviceInputs in = m_host->DeviceInputs();
    int page = 0;
    if (in.mode == 0 || in.mode == 1)
        page = m_host->ReferenceButtonChecked() ? 2 : 1;
    else if (in.mode == 2)
        page = 3;
    // The page goes into the second byte: code 4 on page 2 becomes 0x204. Modes other than 0, 1
    // and 2 leave page 0, which matches no action.
    const int paged = code + (page << 8);
    // Single keys only; a combination such as 0x111 matches nothing here and is of use only to a
    // button handler. Code 0x10 acts on page 1 alone.
    static const int kActions[] = {0x101, 0x102, 0x104, 0x108, 0x110, 0x201, 0x202,
                                   0x204, 0x208, 0x301, 0x302, 0x304, 0x308};
    if (std::find(std::begin(kActions), std::end(kActions), paged) != std::end(kActions))
        m_host->RunKeyAction(paged);
}

// Builds combinations from separate key events. Key 1 acts at once and stays in m_keyFlags; a
// following 16 then sends 1 + 16 = 17. Without a held key 1, 16 is sent as it is.
void CDeviceCycle::KeyboardKey(int key)
{
    if (key == 32 || key == 16)
        m_host->Beep(0);
    m_keyFlags |= key;
    if (key != 16) {
        HandleUserButtons(key);
        // A key held for the enter combination stays; the rest is done.
        if (key != 1)
            m_keyFlags &= ~key;
        return;
    }
    const int code = (m_keyFlags & 1) ? m_keyFlags : 16;
    // The combination has been used: the next enter is a plain one again.
    m_keyFlags = 0;
    HandleUserButtons(code);
}

void CDeviceCycle::SetSleepMode(bool sleep, bool force)
{
    // Restarted before any return, so a call that changes nothing still counts as activity.
    idleWatch.Start();
    // A dimmed device is not asleep, so the test for an unchanged state would return before the
    // backlight came back.
    if (dimmed && !sleep) {
        m_hardware->SetBacklight(100);
        dimmed = false;
    }
    if (sleep == sleeping && !force)
        return;
    sleeping = sleep;
    if (sleep) {
        m_hardware->SetBacklight(0);
        m_driver->SetAllRelais(false);
        CycleBeepTwice(m_host, 50, 100);
        return;
    }
    dimmed = false;
    ApplyAutoGain();
    CycleBeepTwice(m_host, 50, 100);
    const int warmup = m_conf->IntSetting(EKey::WarmupAfterSleep);
    m_hardware->SetBacklight(100);
    // The setting is in seconds: 5 shows the message for 5000 ms, 0 shows none.
    if (warmup != 0)
        m_host->ShowMessage(QStringLiteral("Warming up..."), warmup * 1000);
    CycleBeepTwice(m_host, 50, 100);
}

void CDeviceCycle::ApplyAutoGain()
{
    if (m_conf->IntSetting(EKey::AutoAdjustGain) == 0)
        return;
    // A stored gain of 0 counts as none, and the default takes its place.
    int gain = m_conf->IntSetting(EKey::AutoGainValue);
    if (gain == 0)
        gain = m_conf->IntSetting(EKey::AutoAdjustGainDef);
    // One lock spans both steps, so no other thread's line operation falls between the drop to the
    // minimum and the rise to the wanted gain.
    CLockGuard guard(*m_driver);
    m_driver->GainToMin();
    m_driver->GainUp(gain);
}

void CDeviceCycle::CheckSystemClock()
{
    if (m_clockChecked) {
        const double ms = m_clockWatch.ElapsedMs();
        if (ms <= kCycleClockHoldMs)
            return;
    }
    const QDate earliest(2015, 5, 1);
    // A date before May 2015 means the system clock is not set. The hardware clock is asked first,
    // as it may still hold the real time; the fixed date is set only when that does not help.
    if (today() < earliest) {
        m_hardware->SyncClockFromRtc();
        if (today() < earliest)
            m_hardware->SetDateTime(QStringLiteral("2015-05-01"));
    }
    m_clockChecked = true;
    // Started after the work, so the hold time counts from the end of the check.
    m_clockWatch.Start();
}
