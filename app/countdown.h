#pragma once

#include <QString>
#include <QtGlobal>

// A time level in seconds that grows while the flag is set and shrinks
// while it is clear, up to a limit (900 s at construction), and the seconds
// still missing to that limit.
class CCountdown
{
public:
    CCountdown();

    void SetPaused(bool flag);
    // New limit; 0 when already past it, else the missing seconds negated,
    // -1 while the flag is clear (then nothing changes).
    int SetElapsed(int required);
    int Remaining();
    // "m' s''", e.g. "2' 5''" for 125.
    static QString FormatTime(int seconds);

private:
    // Whole seconds on the process counter (CCounterSource). Unlike
    // CStopWatch, whose 32-bit microseconds wrap after about 71.6 minutes,
    // it counts in 64 bits: the off-time watch runs from start-up, and a
    // wrapped reading would bring back a countdown that had long run out.
    class Watch
    {
    public:
        void Start();
        void Stop();
        void Reset();
        bool IsRunning() const { return m_running; }
        qint64 WholeSeconds() const;

    private:
        qint64 Now() const;

        bool m_running = false;
        qint64 m_frequency = 1; // counts per second, taken at Start
        qint64 m_start = 0;
        qint64 m_stop = 0;
    };

    bool m_paused = false;
    int m_level = 0;
    int m_limit = 900;
    Watch m_onTime;  // since the flag was set
    Watch m_offTime; // since the flag was cleared; runs from construction
};
