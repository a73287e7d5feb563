#pragma once

// A request the device is to answer within a time-out: each request takes
// a ticket, and the time-out of a ticket tells only when no answer came
// since that request and no later request took over.
class CAwaitedAnswer
{
public:
    // A request was sent: the ticket its time-out is given.
    int Asked()
    {
        m_waiting = true;
        return ++m_ticket;
    }
    // The answer came: no time-out tells any more.
    void Answered() { m_waiting = false; }
    // The time-out of a ticket fell due: true once, when it is to be told.
    bool TimedOut(int ticket)
    {
        if (!m_waiting || ticket != m_ticket)
            return false;
        m_waiting = false;
        return true;
    }
    bool Waiting() const { return m_waiting; }

private:
    int m_ticket = 0;
    bool m_waiting = false;
};
