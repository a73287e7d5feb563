#include "hardware/workthread.h"

CIRWorkThread::CIRWorkThread(QObject *owner, CAcquisitionRunner *runner)
    : QThread(owner), m_runner(runner)
{
}

CIRWorkThread::~CIRWorkThread()
{
    // Never destroy a running thread: that would abort the process.
    m_run.store(false);
    wait();
}

bool CIRWorkThread::Stop(int stepMs, int maxMs)
{
    m_run.store(false);
    for (int waited = 0; isRunning(); waited += stepMs) {
        if (waited >= maxMs)
            return false;
        wait(static_cast<unsigned long>(stepMs));
    }
    return true;
}

void CIRWorkThread::run()
{
    // The pause is taken in short steps, so a cleared flag ends the loop
    // soon also between two cycles.
    constexpr int kStepMs = 10;
    while (m_run.load()) {
        for (int slept = 0; slept < kIntervalMs && m_run.load(); slept += kStepMs)
            QThread::msleep(kStepMs);
        if (!m_run.load())
            break;
        CLockGuard guard(lock);
        if (m_runner)
            m_runner->AcquisitionCycle(false, false);
    }
}
