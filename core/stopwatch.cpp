/*
 * Turns readings of a replaceable counter into microsecond times for a stopwatch that can add up
 * several runs, and subtracts pairs of seconds and microseconds. Both ends of a run become 32-bit
 * stamps before they are subtracted. The counter source is one pointer for the whole process,
 * while a stopwatch keeps the frequency it read at construction or at Reset. A source with another
 * frequency, installed later, therefore needs a Reset before the times are right.
 */
#include "core/stopwatch.h"

#include <atomic>
#include <chrono>

namespace {

class SteadyCounter : public CCounterSource
{
public:
    qint64 Frequency() const override
    {
        using period = std::chrono::steady_clock::period;
        return period::den / period::num;
    }
    qint64 Count() const override
    {
        return std::chrono::steady_clock::now().time_since_epoch().count();
    }
};

SteadyCounter g_steady;
std::atomic<CCounterSource *> g_source{&g_steady};

} // namespace

void CCounterSource::Install(CCounterSource *source)
{
    g_source.store(source ? source : &g_steady);
}

CCounterSource &CCounterSource::Current()
{
    return *g_source.load(std::memory_order_relaxed);
}

CStopWatch::CStopWatch(bool startNow)
{
    m_frequency = CCounterSource::Current().Frequency();
    if (startNow) {
        m_running = 1;
        m_startCount = CCounterSource::Current().Count();
    }
}

quint32 CStopWatch::Stamp(qint64 count) const
{
    // Extended precision, truncated toward zero; only the low 32 bits count.
    const long double us = 1000000.0L / static_cast<long double>(m_frequency)
                           * static_cast<long double>(count);
    // The way through 64 bits keeps the low 32 bits: 4294967297 us becomes 1. A direct cast of so
    // large a floating value to 32 bits would be undefined.
    return static_cast<quint32>(static_cast<quint64>(static_cast<qint64>(us)));
}

// Leaves the accumulated time alone, so a Start after a Stop adds another run; Reset clears it.
void CStopWatch::Start()
{
    m_running = 1;
    m_stopped = 0;
    m_startCount = CCounterSource::Current().Count();
}

void CStopWatch::Reset()
{
    m_frequency = CCounterSource::Current().Frequency();
    m_startCount = 0;
    m_stopCount = 0;
    m_accumulated = 0;
    m_startStamp = 0;
    m_stopStamp = 0;
    m_running = 0;
    m_stopped = 1;
}

quint32 CStopWatch::Interval()
{
    if (!m_stopped)
        m_stopCount = CCounterSource::Current().Count();
    m_startStamp = Stamp(m_startCount);
    m_stopStamp = Stamp(m_stopCount);
    // Unsigned subtraction survives a wrap between the stamps: start 4294967290 and stop 10 give
    // 16.
    return m_stopStamp - m_startStamp;
}

double CStopWatch::ElapsedUs()
{
    // Stop has already added the last run to the sum; adding Interval here would count it twice.
    if (m_stopped && accumulate)
        return m_accumulated;
    const quint64 run = Interval();
    return static_cast<double>(accumulate ? run + m_accumulated : run);
}

void CStopWatch::Stop()
{
    // Must come before m_stopped is set, because Interval takes a fresh count only while the watch
    // is not stopped.
    m_accumulated += Interval();
    m_stopped = 1;
    m_running = 0;
    m_stopCount = CCounterSource::Current().Count();
}

bool TimevalDiff(CTimeval *result, const CTimeval *a, CTimeval *b)
{
    // Borrows seconds so that the microseconds do not come out negative: a = (5, 200000) and b =
    // (3, 700000) turn b into (4, -300000), and the result is (1, 500000).
    if (a->tv_usec < b->tv_usec) {
        const int carry = (b->tv_usec - a->tv_usec) / 1000000 + 1;
        b->tv_usec -= 1000000 * carry;
        b->tv_sec += carry;
    }
    if (a->tv_usec - b->tv_usec > 1000000) {
        const int carry = (a->tv_usec - b->tv_usec) / 1000000;
        b->tv_usec += 1000000 * carry;
        b->tv_sec -= carry;
    }
    result->tv_sec = a->tv_sec - b->tv_sec;
    result->tv_usec = a->tv_usec - b->tv_usec;
    return a->tv_sec < b->tv_sec;
}
