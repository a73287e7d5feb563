#include "batch/batchjob.h"

#include "core/timersource.h"

#include <utility>

CBatchJob::CBatchJob(std::function<void()> onGiveUp) : m_onGiveUp(std::move(onGiveUp)) {}

void CBatchJob::Begin(bool areaCheck)
{
    m_active = true;
    m_areaCheck = areaCheck;
    m_held = false;
    m_restartDue = false;
    m_dropLateEnd = false;
    m_startNotReported = false;
    m_stepWaiting = false;
    Enter(EState::Idle);
}

bool CBatchJob::HeldRun() const
{
    return m_state == EState::Stopping || m_state == EState::Paused
           || m_state == EState::Stopped;
}

CBatchJob::EAction CBatchJob::End()
{
    if (!m_active)
        return EAction::None;
    const bool held = HeldRun();
    // A stopped run's end still to come must not pass for a plain
    // measurement once the batch is over.
    if (m_state == EState::Stopping || m_state == EState::Paused)
        m_dropLateEnd = true;
    m_active = false;
    m_held = false;
    m_restartDue = false;
    m_stepWaiting = false;
    Enter(EState::Idle);
    return held ? EAction::Drop : EAction::None;
}

CBatchJob::EAction CBatchJob::LinkLost()
{
    if (!MeasuringBatch()) {
        // A held run whose end was to come after the batch ended: no end
        // will come now, and the run is still not kept.
        if (!m_dropLateEnd)
            return EAction::Outside;
        m_dropLateEnd = false;
        return EAction::Drop;
    }
    return HeldRun() ? EAction::Drop : EAction::Outside;
}

CBatchJob::EAction CBatchJob::Disconnect()
{
    return LinkLost();
}

CBatchJob::EAction CBatchJob::AreaCheckFinished() const
{
    // At an entry whose template was not found no check was asked for.
    if (AreaCheck() && m_state == EState::Missing)
        return EAction::Drop;
    return AreaCheck() ? EAction::Step : EAction::Outside;
}

void CBatchJob::StartSent()
{
    if (MeasuringBatch())
        Enter(EState::Starting);
}

void CBatchJob::TemplateMissing()
{
    if (!m_active)
        return;
    if (MeasuringBatch() && m_restarting) {
        // Nothing runs, and the operator can still end the job with Next or
        // try again once the template is back.
        m_held = true;
        Enter(EState::Stopped);
    } else {
        Enter(EState::Missing);
    }
}

void CBatchJob::SetBoxOpen(bool open)
{
    m_boxOpen = open;
    if (open) {
        m_stepWaiting = false;
        m_tellWaiting = false;
    }
}

bool CBatchJob::StepWaits()
{
    const bool waits = m_boxOpen && m_active;
    m_stepWaiting = m_stepWaiting || waits;
    return waits;
}

bool CBatchJob::TellWaits()
{
    const bool waits = m_boxOpen && m_active;
    m_tellWaiting = m_tellWaiting || waits;
    return waits;
}

bool CBatchJob::BoxClosedStep()
{
    return std::exchange(m_stepWaiting, false) && !m_boxOpen && m_active;
}

bool CBatchJob::BoxClosedTell()
{
    return std::exchange(m_tellWaiting, false) && !m_boxOpen && m_active;
}

CBatchJob::EAction CBatchJob::Pause(bool hold)
{
    if (!MeasuringBatch() || hold == m_held)
        return EAction::None;
    if (hold) {
        switch (m_state) {
        case EState::Starting:
        case EState::Measuring:
            m_held = true;
            Enter(EState::Stopping);
            return EAction::Hold;
        case EState::Stopping:
        case EState::Paused:
        case EState::Stopped:
            // Pressed again before the job started anew: it stays held.
            m_held = true;
            m_restartDue = false;
            return EAction::None;
        case EState::Idle:    // between two jobs there is nothing to hold
        case EState::Missing: // nor at a job that never ran
        case EState::Ending:  // the job ends and is saved as Next asked
            return EAction::None;
        }
        return EAction::None;
    }
    m_held = false;
    switch (m_state) {
    case EState::Paused:
    case EState::Stopped:
        return ToRestart();
    default:
        // A job still stopping starts again once its end is in.
        return EAction::None;
    }
}

CBatchJob::EAction CBatchJob::Next()
{
    if (m_active && m_state == EState::Missing) {
        // Nothing of the job ran: there is nothing to end or to save.
        Enter(EState::Idle);
        return EAction::Skip;
    }
    if (!MeasuringBatch())
        return EAction::None;
    m_held = false;
    m_restartDue = false;
    switch (m_state) {
    case EState::Idle:
    case EState::Missing:
        // Between two jobs, as always: the device has nothing of the
        // batch's to end.
        return EAction::End;
    case EState::Stopped:
        // The stopped run's end is in: the job ends with what it measured.
        Enter(EState::Idle);
        return EAction::Step;
    case EState::Starting:
    case EState::Measuring:
    case EState::Ending:
    case EState::Stopping:
    case EState::Paused:
        // The end still to come is the job's own.
        Enter(EState::Ending);
        return EAction::End;
    }
    return EAction::None;
}

CBatchJob::EAction CBatchJob::StartReport()
{
    m_dropLateEnd = false;
    if (!MeasuringBatch())
        return EAction::Outside;
    switch (m_state) {
    case EState::Starting:
        Enter(EState::Measuring);
        return EAction::None;
    case EState::Idle:
    case EState::Stopped:
    case EState::Missing:
        return EAction::Drop;
    default:
        return EAction::None;
    }
}

CBatchJob::EAction CBatchJob::Continued()
{
    // A device may answer a restart by going on with the run it paused:
    // that run is then the job's.
    if (MeasuringBatch() && m_state == EState::Starting) {
        Enter(EState::Measuring);
    }
    return EAction::None;
}

CBatchJob::EAction CBatchJob::PausedOnDevice()
{
    if (!MeasuringBatch() || m_state != EState::Stopping)
        return EAction::None;
    // No end will come; going on asks the device to start the job again.
    Enter(EState::Paused);
    if (m_held)
        return EAction::None;
    m_restartDue = true;
    return EAction::Restart;
}

CBatchJob::EAction CBatchJob::FinishReport(bool finished)
{
    if (!MeasuringBatch()) {
        if (!m_dropLateEnd)
            return EAction::Outside;
        m_dropLateEnd = false;
        return EAction::Drop;
    }
    switch (m_state) {
    case EState::Measuring:
    case EState::Ending:
        m_held = false;
        Enter(EState::Idle);
        return EAction::Save;
    case EState::Stopping:
    case EState::Paused:
        if (finished) {
            // The job came to its end before the stop reached the device:
            // it is whole, and there is nothing left to hold.
            m_held = false;
            m_restartDue = false;
            Enter(EState::Idle);
            return EAction::Save;
        }
        Enter(EState::Stopped);
        if (m_held)
            return EAction::Drop;
        m_restartDue = true;
        return EAction::Restart;
    case EState::Starting:
        // The end of the run before the job's start (a device that answers
        // a restart by ending the run it paused): the job's own is to come.
    case EState::Stopped:
    case EState::Idle:
    case EState::Missing:
        // A report repeated, or of a measurement the batch never started.
        return EAction::Drop;
    }
    return EAction::Drop;
}

CBatchJob::EAction CBatchJob::RestartDue()
{
    if (!MeasuringBatch() || !m_restartDue)
        return EAction::None;
    m_restartDue = false;
    if (m_held || (m_state != EState::Stopped && m_state != EState::Paused))
        return EAction::None;
    return ToRestart();
}

bool CBatchJob::ShowsMeasuring() const
{
    if (!MeasuringBatch() || m_held)
        return false;
    switch (m_state) {
    case EState::Idle:
    case EState::Missing:
        return false;
    case EState::Stopped:
        return m_restartDue;
    default:
        return true;
    }
}

CBatchJob::EAction CBatchJob::ToRestart()
{
    m_restartDue = false;
    m_restarting = true;
    Enter(EState::Starting);
    return EAction::Start;
}

void CBatchJob::Enter(EState state)
{
    m_state = state;
    m_tellWaiting = false;
    // The mark belongs to the start sent for a held job; any way out of
    // that start ends it, so a later job is never taken for the held one.
    if (state != EState::Starting)
        m_restarting = false;
    // Each start or stop asked for gets its own time; any other state
    // voids it.
    const unsigned asked = ++m_stopCount;
    int timeout = 0;
    switch (state) {
    case EState::Starting:
        timeout = kStartTimeoutMs;
        break;
    case EState::Stopping:
    case EState::Ending:
        timeout = kStopTimeoutMs;
        break;
    default:
        return;
    }
    CTimerSource::Current().SingleShot(timeout, &m_context, [this, asked] { TimedOut(asked); });
}

void CBatchJob::TimedOut(unsigned asked)
{
    if (asked != m_stopCount || !MeasuringBatch())
        return;
    const bool start = m_state == EState::Starting;
    if (!start && m_state != EState::Stopping && m_state != EState::Ending)
        return;
    // Decided before anyone is told: the handler may show a box, and an
    // end arriving while it is open is neither the job's nor a plain
    // measurement. A start never reported has no end to come; the window
    // declines the run should it begin late.
    End();
    m_dropLateEnd = !start;
    m_startNotReported = start;
    if (m_onGiveUp)
        m_onGiveUp();
}
