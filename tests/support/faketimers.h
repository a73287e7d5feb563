#pragma once

#include "core/timersource.h"
#include "tests/support/fakecounter.h"

#include <QObject>
#include <QPointer>
#include <algorithm>
#include <vector>

// Single-shot timers that fire only when the test moves time. Installs itself
// for the lifetime of the object. When given a FakeCounter, Advance moves it
// too, so stopwatches and timers see the same time.
class FakeTimers : public CTimerSource
{
public:
    explicit FakeTimers(FakeCounter *clock = nullptr) : m_clock(clock)
    {
        CTimerSource::Install(this);
    }
    ~FakeTimers() override { CTimerSource::Install(nullptr); }
    FakeTimers(const FakeTimers &) = delete;
    FakeTimers &operator=(const FakeTimers &) = delete;

    void SingleShot(int ms, QObject *context, std::function<void()> fn) override
    {
        m_pending.push_back({m_now + std::max(ms, 0), m_sequence++, QPointer<QObject>(context),
                             context != nullptr, std::move(fn)});
    }

    // Moves time by ms and fires every timer that falls due, in order of due
    // time, then of start; timers started by a firing one take part too.
    void Advance(qint64 ms)
    {
        const qint64 end = m_now + ms;
        for (;;) {
            auto next = std::min_element(m_pending.begin(), m_pending.end(),
                                         [](const Entry &a, const Entry &b) {
                                             return a.due != b.due ? a.due < b.due
                                                                   : a.sequence < b.sequence;
                                         });
            if (next == m_pending.end() || next->due > end)
                break;
            Entry entry = std::move(*next);
            m_pending.erase(next);
            MoveTo(entry.due);
            if (!entry.hadContext || entry.context)
                entry.fn();
        }
        MoveTo(end);
    }

    // A blocking pause: time moves on, but like a real sleep it fires
    // nothing; what fell due fires at the next Advance.
    void Sleep(int ms) override
    {
        sleeps.push_back(ms);
        MoveTo(m_now + std::max(ms, 0));
    }
    std::vector<int> sleeps; // every pause asked for, in order

    int Pending() const { return int(m_pending.size()); }
    qint64 Now() const { return m_now; }

private:
    struct Entry
    {
        qint64 due;
        quint64 sequence;
        QPointer<QObject> context;
        bool hadContext;
        std::function<void()> fn;
    };

    void MoveTo(qint64 t)
    {
        if (m_clock)
            m_clock->AdvanceUs((t - m_now) * 1000);
        m_now = t;
    }

    FakeCounter *m_clock;
    qint64 m_now = 0;
    quint64 m_sequence = 0;
    std::vector<Entry> m_pending;
};
