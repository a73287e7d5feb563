/*
 * Runs the recalibration in two halves: Tick polls the condition that ends a waiting state, and
 * Notify carries out the action of a state just entered. ChangeState links them by storing the
 * state and calling Notify, so the dark check and the store run in nested calls within the tick
 * that ends state 5. Measurements go straight into the configuration's refPair, which is why Start
 * saves the pair first and a cancelled or rejected run copies it back.
 */
#include "identification/calibrator.h"

#include "core/settingskeys.h"
#include "core/spectrumfile.h"
#include "core/veskconf.h"
#include "identification/calibrationdriver.h"

#include <QThread>
#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kTickPeriodMs = 50;
constexpr int kSettleMs = 50;
constexpr unsigned kNoSearchMs = 1000; // reference-only time without a gain search
constexpr unsigned kPauseMs = 1000;
constexpr int kDefaultGainSteps = 50;
constexpr int kLastState = 8;

const char kDarkTooHigh[] = "Dark too high!\nRepeat Recalibration!";

QString WriteFailed(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return QStringLiteral("Cannot write %1!\nRepeat Recalibration!").arg(path.mid(slash + 1));
}

} // namespace

CCalibrator::CCalibrator(CCalibStateChangedHandler *handler, CCalibrationDriver *driver,
                         CVeskConf *conf)
    : CStateMachine(handler)
    , m_calibHandler(handler)
    , m_driver(driver)
    , m_conf(conf)
{
    m_tickPeriod = kTickPeriodMs;
    const int pixels = conf ? conf->PixelCount() : kMaxPixelCount;
    m_savedPair[0].SetPixelCount(pixels);
    m_savedPair[1].SetPixelCount(pixels);
}

CCalibrator::~CCalibrator() = default;

int CCalibrator::Setting(EKey key)
{
    return m_conf ? m_conf->IntSetting(key) : int(SettingDefault(key).toInt());
}

int CCalibrator::NextState()
{
    return m_state < kLastState ? m_state + 1 : 0;
}

void CCalibrator::ChangeState(int state)
{
    // State and clock are set before Notify because Notify may enter further states; assignments
    // made after it would overwrite the later state.
    m_state = state;
    m_stateWatch.Start();
    Notify();
}

void CCalibrator::SetMessage(const QString &message, bool finish)
{
    m_message = message;
    if (finish)
        ChangeState(kLastState);
}

void CCalibrator::SavePair()
{
    if (!m_conf)
        return;
    for (int i = 0; i < 2; ++i) {
        // The saved copy covers every pixel the restore has to put back.
        m_savedPair[i].SetPixelCount(m_conf->refPair[i].PixelCount());
        m_savedPair[i].CopyFrom(&m_conf->refPair[i], true);
    }
}

void CCalibrator::RestorePair()
{
    if (!m_conf)
        return;
    for (int i = 0; i < 2; ++i)
        m_conf->refPair[i].CopyFrom(&m_savedPair[i], true);
}

void CCalibrator::GiveBackUser()
{
    if (savedUser == 0)
        return;
    if (m_driver)
        m_driver->ExchangeUser(savedUser);
    // Clearing the word makes a later call do nothing, so the same word is not handed over twice.
    savedUser = 0;
}

void CCalibrator::Start(int pixel, int target)
{
    if (m_state != 0) {
        // A start during a run cancels it.
        GiveBackUser();
        RestorePair();
        ChangeState(0);
        return;
    }
    SavePair();
    if (!m_conf || !m_driver)
        return;
    // A positive target starts the search from a known gain: down to the lower end, then up by the
    // configured steps, or 50 if the setting is not positive. Target 0 or -1 leaves the gain where
    // it stands.
    if (target > 0) {
        int steps = m_conf->IntSetting(EKey::AutoGainValue);
        if (steps <= 0)
            steps = kDefaultGainSteps;
        CLockGuard guard(m_driver);
        m_driver->GainToMin();
        m_driver->GainUp(steps);
    }
    m_message.clear();
    m_calPixel = pixel;
    m_target = target;
    SetState(1);
}

void CCalibrator::SetLight(bool on)
{
    if (!m_driver)
        return;
    CLockGuard guard(m_driver);
    m_driver->SetLight(on);
}

bool CCalibrator::TriggerPressed()
{
    if (!m_driver)
        return false;
    CLockGuard guard(m_driver);
    return m_driver->IsStartPressed();
}

void CCalibrator::Sleep(int ms)
{
    QThread::msleep(static_cast<unsigned long>(ms));
}

int CCalibrator::Tick(unsigned msInState)
{
    switch (m_state) {
    case 1:
        if (startWithoutTrigger || TriggerPressed())
            Advance();
        break;
    case 2:
        if (msInState >= unsigned(kSettleMs))
            Advance();
        break;
    case 3:
        // Widened to signed 64 bits, since comparing unsigned with a negative int setting would
        // turn it into a huge wait; here a negative setting means no wait.
        if (qint64(msInState) > Setting(EKey::CalibrationWarmUpTime))
            Advance();
        break;
    case 4:
        // Each tick in state 4 takes a fresh reference, so GainStep judges the effect of the step
        // made on the tick before.
        MeasureReference(Setting(EKey::CalibrationMeasureCountGain));
        if (m_calPixel <= 0) {
            if (msInState > kNoSearchMs)
                Advance();
        } else if (GainStep()) {
            // The gain now fits, so the reference is taken again with its own scan count and
            // replaces the search reading.
            MeasureReference(Setting(EKey::CalibrationMeasureCountRef));
            Advance();
        }
        break;
    case 5:
        if (qint64(msInState) > Setting(EKey::CalibrationCoolDownTime))
            Advance();
        break;
    case kLastState:
        if (msInState > kPauseMs)
            Advance();
        break;
    default:
        break;
    }
    return CStateMachine::Tick(msInState);
}

int CCalibrator::Notify()
{
    const int result = CStateMachine::Notify();
    switch (m_state) {
    case 2:
        Sleep(kSettleMs);
        break;
    case 3:
        SetLight(true);
        break;
    case 5:
        SetLight(false);
        break;
    case 6:
        // A failed check has already entered state 8 through SetMessage, so the Advance below
        // wraps to 0 at once and the pause of state 8 is skipped.
        DarkCheck();
        // From wherever the check left the machine: 7, or 0 after a failure.
        Advance();
        break;
    case 7:
        Store();
        break;
    default:
        break;
    }
    return result;
}

quint64 CCalibrator::Measure(CSpectrum *spectrum, int scans, bool dark)
{
    // At least one scan, as n is the divisor below.
    const int n = scans < 1 ? 1 : scans;
    const int count = spectrum->PixelCount();
    // The driver adds its readings; a cleared buffer keeps the old values
    // out of the mean.
    CRawValues sums(count);
    std::fill(sums.Values(), sums.Values() + CRawValues::Capacity, 0u);
    m_driver->MeasureSpectrum(&sums, n, dark);

    const bool pixelValid = m_calPixel >= 0 && m_calPixel < count;
    // The undivided sum is kept, so it grows with the scan count: ten readings adding up to 1003
    // answer 1003, while the spectrum stores 1003 / 10 = 100 with the remainder dropped.
    const quint64 kept = pixelValid ? sums.Values()[m_calPixel] : 0;
    CLockGuard guard(spectrum);
    for (int i = 0; i < count; ++i)
        spectrum->raw.Set(i, sums.Values()[i] / unsigned(n));
    return kept;
}

void CCalibrator::MeasureReference(int scans)
{
    if (!m_driver || !m_conf)
        return;
    SetLight(true);
    CSpectrum *reference = &m_conf->refPair[1];
    Measure(reference, scans, false);
    if (m_calibHandler)
        m_calibHandler->OnSpectrumMeasured(reference);
}

bool CCalibrator::GainStep()
{
    if (!m_conf || m_target == -1)
        return true;
    CSpectrum *reference = &m_conf->refPair[1];
    // Without a pixel to look at there is nothing to search for.
    if (m_calPixel < 0 || m_calPixel >= reference->PixelCount() || !m_driver)
        return true;
    qint64 level;
    {
        CLockGuard guard(reference);
        level = *reference->raw.At(m_calPixel);
    }
    const qint64 d = level - m_target;
    const int step = std::llabs(d) <= Setting(EKey::CalibrationLargeStepDiff)
                         ? 1
                         : Setting(EKey::CalibrationLargeStepAmount);
    const qint64 lower = Setting(EKey::CalibrationLowerBound);
    const qint64 upper = Setting(EKey::CalibrationUpperBound);
    // The lower bound is included and the upper one is not: with target 1000 and bounds 20 and 30,
    // levels 980 to 1029 end the search.
    if (d >= -lower && d < upper)
        return true;
    // One walk at a time on the potentiometer lines.
    CLockGuard guard(m_driver);
    if (d < -lower)
        m_driver->GainUp(step);
    else
        m_driver->GainDown(step);
    // False keeps the machine in state 4, where the next tick measures at the new gain.
    return false;
}

void CCalibrator::DarkCheck()
{
    if (!m_driver || !m_conf)
        return;
    SetLight(false);
    const quint64 kept =
        Measure(&m_conf->refPair[0], Setting(EKey::CalibrationMeasureCountRef), true);
    const bool pixelValid = m_calPixel >= 0 && m_calPixel < m_conf->refPair[0].PixelCount();
    // kept is a sum over the scans, so a limit of 500 with 10 scans rejects a sum of 501, a mean
    // of about 50 per scan. A sum equal to the limit still passes.
    if (darkLimit != 0 && pixelValid && qint64(darkLimit) < qint64(kept)) {
        // The new pair is rejected: memory goes back to what "REF.DAT" holds.
        RestorePair();
        SetMessage(QString::fromLatin1(kDarkTooHigh), true);
    }
}

void CCalibrator::Store()
{
    // Done before the writes, so the word goes back whether they succeed or fail.
    GiveBackUser();
    if (!m_conf)
        return;
    if (!WriteCalibrationPair(m_conf->RefFileName(), m_conf->refPair)) {
        // The file keeps the previous pair; so does memory.
        RestorePair();
        SetMessage(WriteFailed(m_conf->RefFileName()), true);
        return;
    }
    if (m_target == -1) {
        if (!WriteCalibrationPair(m_conf->OrgFileName(), m_conf->refPair)) {
            // No restore here: "REF.DAT" was already written with the new pair, so memory agrees
            // with it.
            SetMessage(WriteFailed(m_conf->OrgFileName()), true);
            return;
        }
        m_conf->LoadOrgPair();
    }
    SetLight(true);
    Advance();
}
