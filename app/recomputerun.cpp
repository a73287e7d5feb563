#include "app/recomputerun.h"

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
        m_state = EState::CancelAsked;
        return true;
    case EEvent::DeviceRun:
        if (!Running())
            return false;
        // The run's counts are on show, not a part of the file's.
        m_stats.interrupted = true;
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
        m_stats.cancelled = m_state == EState::CancelAsked;
        m_state = m_stats.cancelled ? EState::Cancelled : EState::Idle;
        return true;
    case EEvent::CountsReset:
        // The recompute empties the view itself when it begins; what it
        // counts from then on is its own.
        if (Running())
            return false;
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
        modeAfter = b == 2 ? 2 : mode == 2 ? 0 : mode;
        break;
    default:
        return;
    }
    if (modeAfter != mode)
        On(EEvent::DeviceReport);
}
