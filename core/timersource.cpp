/*
 * Sends time-outs and pauses through one process-wide source that can be replaced, with Qt's
 * timers as the default.
 */
#include "core/timersource.h"

#include <QThread>
#include <QTimer>
#include <atomic>

namespace {

class QtTimerSource : public CTimerSource
{
public:
    void SingleShot(int ms, QObject *context, std::function<void()> fn) override
    {
        QTimer::singleShot(ms, context, std::move(fn));
    }
};

QtTimerSource g_qtTimers;
std::atomic<CTimerSource *> g_timers{&g_qtTimers};

} // namespace

void CTimerSource::Sleep(int ms)
{
    // The cast to unsigned would turn a negative time into a very long pause, so such times return
    // at once.
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void CTimerSource::Install(CTimerSource *source)
{
    g_timers.store(source ? source : &g_qtTimers);
}

CTimerSource &CTimerSource::Current()
{
    return *g_timers.load(std::memory_order_relaxed);
}
