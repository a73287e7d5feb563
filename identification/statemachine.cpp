/*
 * Turns timer timeouts into Tick calls that carry the time spent in the current state. Tick is
 * virtual, and the single-shot timer continues only if an override calls the base or arms it
 * again.
 */
#include "identification/statemachine.h"

CStateMachine::CStateMachine(CStateChangedHandler *handler)
    : QObject(nullptr)
    , m_handler(handler)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CStateMachine::timeSlot);
}

CStateMachine::~CStateMachine() = default;

void CStateMachine::Reset()
{
    // Assigned directly, so the handler is not notified of this change.
    m_state = 0;
    m_runWatch.Reset();
    m_stateWatch.Reset();
}

void CStateMachine::SetState(int state)
{
    m_runWatch.Start();
    m_state = state;
    m_stateWatch.Start();
    Notify();
    // Armed after Notify returns, so time spent in the handler does not shorten the wait for the
    // first tick.
    ArmTimer(m_tickPeriod);
}

int CStateMachine::Tick(unsigned msInState)
{
    Q_UNUSED(msInState);
    ArmTimer(m_tickPeriod);
    return 1;
}

int CStateMachine::Notify()
{
    return m_handler ? m_handler->OnStateChanged(this) : 1;
}

unsigned CStateMachine::MsInState()
{
    return static_cast<unsigned>(m_stateWatch.ElapsedMs());
}

void CStateMachine::timeSlot()
{
    Tick(MsInState());
}

void CStateMachine::ArmTimer(int ms)
{
    m_timer.start(ms);
}
