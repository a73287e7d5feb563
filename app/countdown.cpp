/*
 * Keeps a level in seconds that is stored only when the flag changes; in between, the on or off
 * watch supplies the time since. SetPaused folds the finished watch into the level and starts the
 * other, while Remaining and SetElapsed add or subtract the running watch without stopping it.
 */
#include "app/countdown.h"

#include "core/stopwatch.h"

#include <algorithm>
#include <limits>

namespace {

int ClampToInt(qint64 value)
{
    return int(qBound<qint64>(std::numeric_limits<int>::min(), value,
                              std::numeric_limits<int>::max()));
}

} // namespace

qint64 CCountdown::Watch::Now() const
{
    return CCounterSource::Current().Count();
}

void CCountdown::Watch::Start()
{
    m_running = true;
    m_frequency = CCounterSource::Current().Frequency();
    m_start = Now();
}

void CCountdown::Watch::Stop()
{
    // A repeated stop keeps the first reading.
    if (m_running)
        m_stop = Now();
    m_running = false;
}

void CCountdown::Watch::Reset()
{
    m_running = false;
    m_frequency = 1;
    m_start = 0;
    m_stop = 0;
}

qint64 CCountdown::Watch::WholeSeconds() const
{
    const qint64 counts = (m_running ? Now() : m_stop) - m_start;
    // Fractions are cut off, so each change of the flag loses less than a second.
    return m_frequency > 0 && counts > 0 ? counts / m_frequency : 0;
}

CCountdown::CCountdown()
{
    m_offTime.Reset();
    m_offTime.Start();
}

void CCountdown::SetPaused(bool flag)
{
    if (flag == m_paused)
        return;
    m_paused = flag;
    if (flag) {
        if (!m_offTime.IsRunning())
            return;
        m_offTime.Stop();
        // Read before Reset, which zeroes both readings. Level 100 after 30 s off becomes 70,
        // after 200 s it becomes 0.
        m_level = ClampToInt(std::max<qint64>(m_level - m_offTime.WholeSeconds(), 0));
        m_offTime.Reset();
        m_onTime.Reset();
        m_onTime.Start();
    } else {
        if (!m_onTime.IsRunning())
            return;
        m_onTime.Stop();
        m_level = ClampToInt(std::min<qint64>(m_level + m_onTime.WholeSeconds(), m_limit));
        m_offTime.Reset();
        m_offTime.Start();
    }
}

int CCountdown::SetElapsed(int required)
{
    if (!m_paused)
        return -1;
    const qint64 current = m_level + (m_onTime.IsRunning() ? m_onTime.WholeSeconds() : 0);
    m_limit = required;
    // Level 700 against a limit of 900 gives -200.
    if (current > required)
        return 0;
    return ClampToInt(current - required);
}

int CCountdown::Remaining()
{
    if (m_paused) {
        const qint64 current = m_level + (m_onTime.IsRunning() ? m_onTime.WholeSeconds() : 0);
        return current > m_limit ? 0 : ClampToInt(m_limit - current);
    }
    // The level cannot sink below zero: once the off time exceeds it, the whole limit is missing
    // again.
    const qint64 d = m_level - (m_offTime.IsRunning() ? m_offTime.WholeSeconds() : 0);
    if (d < 0)
        return m_limit;
    return ClampToInt(std::max<qint64>(m_limit - d, 0));
}

QString CCountdown::FormatTime(int seconds)
{
    return QString::number(seconds / 60) + QStringLiteral("' ") + QString::number(seconds % 60)
           + QStringLiteral("''");
}
