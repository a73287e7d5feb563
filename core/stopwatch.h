#pragma once

#include <QtGlobal>

// Source of the high-resolution counter behind every CStopWatch. The default
// reads std::chrono::steady_clock; tests install a fake one so that no test
// has to wait for time to pass.
class CCounterSource
{
public:
    virtual ~CCounterSource() = default;
    virtual qint64 Frequency() const = 0; // counts per second
    virtual qint64 Count() const = 0;

    // Process-wide source; nullptr restores the steady clock.
    static void Install(CCounterSource *source);
    static CCounterSource &Current();
};

// Microsecond stopwatch. Elapsed times are unsigned 32-bit microsecond
// counts, so a run longer than about 71.6 minutes wraps.
class CStopWatch
{
public:
    explicit CStopWatch(bool startNow = false);
    ~CStopWatch() = default;

    void Start();
    bool IsRunning() const { return m_stopped == 0; }
    void Reset();
    void Stop();
    double ElapsedUs();
    double ElapsedMs() { return ElapsedUs() * 0.001; }
    double ElapsedS() { return ElapsedUs() * 0.000001; }
    double Seconds() { return ElapsedS(); }

    // When set, elapsed times include the runs accumulated by Stop.
    bool accumulate = false;

    // Kept for inspection.
    quint32 StartStamp() const { return m_startStamp; }
    quint32 StopStamp() const { return m_stopStamp; }
    quint32 Accumulated() const { return m_accumulated; }

private:
    quint32 Stamp(qint64 count) const;
    quint32 Interval();

    quint32 m_accumulated = 0;
    quint32 m_startStamp = 0;
    quint32 m_stopStamp = 0;
    int m_running = 0;
    int m_stopped = 0;
    qint64 m_frequency = 1;
    qint64 m_startCount = 0;
    qint64 m_stopCount = 0;
};

struct CTimeval
{
    int tv_sec;
    int tv_usec;
};

// result = a - b on (seconds, microseconds) pairs. b is normalised against a
// with a carry of 1,000,000 microseconds per second and may change. Returns
// true when a is earlier than b.
bool TimevalDiff(CTimeval *result, const CTimeval *a, CTimeval *b);
