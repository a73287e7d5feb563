/*
 * Keeps the state of one recompute of a stored recording and picks the reference its spectra are
 * judged by. Every change of m_state goes through On(), which leaves the state alone when it
 * returns false; OnDeviceReport() turns device packages into such events. TakeReference() settles
 * the reference before the records are read, and ReferenceFor() hands it out while a record or a
 * map point is being judged.
 */
#include "app/recomputerun.h"

#include "core/recordingfile.h"
#include "link/devicepackage.h"

bool CRecomputeRun::On(EEvent event)
{
    switch (event) {
    case EEvent::Start:
        if (Running())
            return false;
        m_state = EState::Running;
        m_stats = SStats();
        m_onShow = true;
        m_scanAfter = 0;
        return true;
    case EEvent::Cancel:
        if (m_state != EState::Running)
            return false;
        // Only a mark: the state still counts as running until End turns it into Cancelled.
        m_state = EState::CancelAsked;
        return true;
    case EEvent::DeviceRun:
        if (!Running())
            return false;
        // The run's counts are on show, not a part of the file's.
        m_stats.interrupted = true;
        // Straight to Idle, so an End that follows finds nothing running and cannot mark the
        // counts as partial.
        m_state = EState::Idle;
        m_onShow = false;
        return true;
    case EEvent::Unusable:
        if (!Running())
            return false;
        m_state = EState::Idle;
        m_onShow = false;
        return true;
    case EEvent::DeviceReport:
        if (!Running())
            return false;
        m_stats.disturbed = true;
        m_state = EState::CancelAsked;
        return true;
    case EEvent::End:
        if (!Running())
            return false;
        // Read before the next line overwrites m_state, which holds the only trace of the request.
        m_stats.cancelled = m_state == EState::CancelAsked;
        m_state = m_stats.cancelled ? EState::Cancelled : EState::Idle;
        return true;
    case EEvent::CountsReset:
        // The recompute empties the view itself when it begins; what it
        // counts from then on is its own.
        if (Running())
            return false;
        // Cleared even when the result is false; true tells the caller that partial counts have
        // just gone.
        m_onShow = false;
        if (m_state != EState::Cancelled)
            return false;
        m_state = EState::Idle;
        return true;
    }
    return false;
}

void CRecomputeRun::ScanReported(int scanActive)
{
    // A further report is accepted in CancelAsked too, so the last one wins: 5 followed by 0
    // leaves 0.
    if (On(EEvent::DeviceReport))
        m_scanAfter = scanActive;
}

bool CRecomputeRun::MayStart(bool batchActive, bool measuring) const
{
    return !Running() && !batchActive && !measuring;
}

void CRecomputeRun::OnDeviceReport(int type, int b, int mode, int previousMode)
{
    if (!Running())
        return;
    int modeAfter = mode;
    switch (type) {
    case VSK_PKG_START_MEASURE:
        On(EEvent::DeviceRun);
        return;
    case VSK_PKG_MEASURE_STARTED:
        ScanReported(5);
        return;
    case VSK_PKG_FINISH_MEASURE:
        ScanReported(0);
        return;
    case VSK_PKG_CALIBRATION_STARTED:
        modeAfter = 3;
        break;
    case VSK_PKG_CALIBRATION_ENDED:
        modeAfter = previousMode;
        break;
    case VSK_PKG_TEST_MODE:
        // With b 2 the mode becomes 2; another b turns mode 2 into 0 and keeps the rest, so mode 3
        // with b 0 stays 3 and the recompute goes on.
        modeAfter = b == 2 ? 2 : mode == 2 ? 0 : mode;
        break;
    default:
        return;
    }
    if (modeAfter != mode)
        On(EEvent::DeviceReport);
}

void CRecomputeRun::TakeReference(int version, const CRecordHeader &header,
                                  const SReference &inForce)
{
    m_judging = false;
    if (version >= 3) {
        m_judgedBy = EJudgedBy::File;
        m_reference = {header.referenceLevel, header.intensityPixel};
        return;
    }
    // The reader's 0 and 0 are no reference: every spectrum's raw value at
    // pixel 0 would read as light overflow.
    const bool judged = m_referenceGiven && inForce.pixel >= 0 && inForce.pixel < header.pixelCount;
    // Pixels count from 0: with a pixelCount of 100, pixel 99 is judged and pixel 100 means no
    // check.
    m_judgedBy = judged ? EJudgedBy::InForce : EJudgedBy::NoCheck;
    m_reference = inForce;
}

const CRecomputeRun::SReference *CRecomputeRun::ReferenceFor(const SReference &inForce) const
{
    // Records need a running recompute, while map points need only its counts on show, so they
    // keep the replay's reference after the end. The pointer returned refers to this object or to
    // the caller's inForce and must not outlive either.
    const bool record = m_judging && Running();
    if (!record && !(m_judgingPoint && m_onShow))
        return &inForce;
    return m_judgedBy == EJudgedBy::NoCheck ? nullptr : &m_reference;
}

QString CRecomputeRun::ReferenceWords(const QString &path) const
{
    switch (m_judgedBy) {
    case EJudgedBy::File:
        break;
    case EJudgedBy::InForce:
        return tr("%1 is an older recording that holds no reference level: its spectra are judged "
                  "by the device's last reference (level %2 at pixel %3).")
            .arg(path)
            .arg(m_reference.level)
            .arg(m_reference.pixel);
    case EJudgedBy::NoCheck:
        return tr("%1 is an older recording that holds no reference level, and no reference of "
                  "the device is known for its spectra: they are identified without the light "
                  "check.")
            .arg(path);
    }
    return QString();
}
