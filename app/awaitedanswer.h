#pragma once

// A request the device is to answer within a time-out: each request takes
// a ticket, and the time-out of a ticket tells only when no answer came
// since that request and no later request took over. Once a time-out was
// told, an answer is late: the operator was told to try again, so it is
// not taken until the next request.
class CAwaitedAnswer
{
public:
    // A request was sent: the ticket its time-out is given.
    int Asked()
    {
        m_waiting = true;
        m_late = false;
        return ++m_ticket;
    }
    // The answer came: no time-out tells any more. False when it is late.
    bool Answered()
    {
        m_waiting = false;
        return !m_late;
    }
    // The time-out of a ticket fell due: true once, when it is to be told.
    bool TimedOut(int ticket)
    {
        if (!m_waiting || ticket != m_ticket)
            return false;
        m_waiting = false;
        m_late = true;
        return true;
    }
    bool Waiting() const { return m_waiting; }

private:
    int m_ticket = 0;
    bool m_waiting = false;
    bool m_late = false;
};
