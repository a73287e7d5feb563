#pragma once

#include "core/lock.h"

#include <QThread>
#include <atomic>

// What the worker runs on every turn.
class CAcquisitionRunner
{
public:
    virtual ~CAcquisitionRunner() = default;
    virtual void AcquisitionCycle(bool, bool) = 0;
};

// The device role's acquisition worker: while its run flag is set it sleeps
// 100 ms, takes its lock and runs one cycle. The desktop never starts it.
class CIRWorkThread : public QThread
{
    Q_OBJECT

public:
    // owner is also the thread object's parent.
    CIRWorkThread(QObject *owner, CAcquisitionRunner *runner);
    ~CIRWorkThread() override;

    CNamedLock lock{QStringLiteral("WorkLock")}; // the worker lock, held around every cycle
    // Set before the thread starts.
    void SetRunner(CAcquisitionRunner *runner) { m_runner = runner; }
    bool RunFlag() const { return m_run.load(); }
    void SetRunFlag(bool run) { m_run.store(run); }
    // Clears the run flag and waits, in steps of stepMs, until the loop has
    // ended or maxMs have passed; true when it has ended.
    bool Stop(int stepMs, int maxMs);

    // Pause between two cycles.
    static constexpr int kIntervalMs = 100;

protected:
    void run() override;

private:
    CAcquisitionRunner *m_runner;
    std::atomic<bool> m_run{true};
};
