#include "identification/samplesprocessor.h"

#include <algorithm>

namespace {

// Sums wrap like the unsigned hardware counters instead of overflowing.
inline int AddWrapping(int sum, int value)
{
    return static_cast<int>(static_cast<unsigned>(sum) + static_cast<unsigned>(value));
}

} // namespace

CSamplesProcessorMain::CSamplesProcessorMain(int owner)
    : m_owner(owner)
{}

void CSamplesProcessorMain::Process(int a, int b, const int *values, int extra)
{
    if (!values)
        return;
    if (m_scans == 0) {
        std::fill(std::begin(m_sums), std::end(m_sums), 0);
        m_firstA = a;
        m_firstB = b;
        m_extraSum = extra;
    } else {
        m_extraSum = AddWrapping(m_extraSum, extra);
    }
    ++m_scans;
    for (int i = 0; i < m_valueCount; ++i)
        m_sums[i] = AddWrapping(m_sums[i], values[i]);
    if (m_scans == m_cycleLength)
        m_scans = 0;
}

void CSamplesProcessorSingle::Process(int a, int b, const int *values, int extra)
{
    (void)a;
    (void)b;
    if (!values)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_armed)
        return;
    if (m_scans == 0) {
        std::fill(std::begin(m_sums), std::end(m_sums), 0);
        m_extraSum = 0;
    }
    ++m_scans;
    m_extraSum = AddWrapping(m_extraSum, extra);
    for (int i = 0; i < m_valueCount; ++i)
        m_sums[i] = AddWrapping(m_sums[i], values[i]);
    if (m_scans >= m_cycleLength) {
        m_armed = false;
        ++m_completed;
        m_done.notify_one();
        m_scans = 0;
    }
}

void CSamplesProcessorSingle::ArmAndWait(int scans)
{
    std::unique_lock<std::mutex> guard(m_lock);
    // Arming and the reset of the counters happen under the lock: the
    // feeding thread reads them on every scan.
    m_scans = 0;
    m_extraSum = 0;
    if (scans < 1)
        return;
    m_cycleLength = scans;
    m_completed = 0;
    m_armed = true;
    m_done.wait(guard, [this] { return m_completed > 0; });
    --m_completed;
    // Returning with the lock released: the feeder has left its critical
    // section, and the sums stay until the next arming.
}

void CSamplesProcessorSingle::CopySums(int *out) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::copy(std::begin(m_sums), std::end(m_sums), out);
}

int CSamplesProcessorSingle::ScanCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_scans;
}

int CSamplesProcessorSingle::ExtraSum() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_extraSum;
}

int CSamplesProcessorSingle::CycleLength() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_cycleLength;
}

bool CSamplesProcessorSingle::IsArmed() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_armed;
}
