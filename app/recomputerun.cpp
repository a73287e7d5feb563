#include "app/recomputerun.h"

bool CRecomputeRun::On(EEvent event)
{
    switch (event) {
    case EEvent::Start:
        if (Running())
            return false;
        m_state = EState::Running;
        m_stats = SStats();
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
        return true;
    case EEvent::Unusable:
        if (!Running())
            return false;
        m_state = EState::Idle;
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
        if (m_state != EState::Cancelled)
            return false;
        m_state = EState::Idle;
        return true;
    }
    return false;
}

bool CRecomputeRun::MayStart(bool batchActive, bool measuring) const
{
    return !Running() && !batchActive && !measuring;
}
