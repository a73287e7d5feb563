#pragma once

#include "core/stopwatch.h"

// A counter that only moves when the test says so. Installs itself for the
// lifetime of the object and restores the steady clock afterwards.
class FakeCounter : public CCounterSource
{
public:
    explicit FakeCounter(qint64 frequency = 1000000, qint64 start = 0)
        : m_frequency(frequency), m_count(start)
    {
        CCounterSource::Install(this);
    }
    ~FakeCounter() override { CCounterSource::Install(nullptr); }

    qint64 Frequency() const override { return m_frequency; }
    qint64 Count() const override { return m_count; }

    void Set(qint64 count) { m_count = count; }
    void Advance(qint64 counts) { m_count += counts; }
    // Moves by a number of microseconds at the current frequency.
    void AdvanceUs(qint64 us) { m_count += us * m_frequency / 1000000; }

private:
    qint64 m_frequency;
    qint64 m_count;
};
