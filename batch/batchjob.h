#pragma once

#include <QObject>

#include <functional>

// The life of the running job of a batch, as far as the window knows it:
// what each of the operator's presses and each of the device's reports
// means for the job, and what the window must do about it. Needs no
// window: events go in, the action comes out, and the window carries it
// out. The time-outs (a start or a stop the device never reports) run
// through CTimerSource and reach the window through the handler it gave.
//
// Only a job's own run is ever saved as the job: the run the device
// measures after the job's start, ended by itself, by the device's panel
// or by Next. A run stopped to hold the job is neither saved nor counted,
// not even when the batch ends before its end is in.
class CBatchJob
{
public:
    enum class EState {
        Idle,      // no job outstanding: between jobs, or no batch
        Starting,  // the job's start is sent, the device has not reported it
        Measuring, // the device measures the job; its end is the job's end
        Ending,    // Next asked the device to end the job; its end is saved
        Stopping,  // asked to stop for a hold; its end is thrown away
        Paused,    // the device paused the run it was asked to stop
        Stopped,   // the run stopped for the hold has ended: nothing runs
        Missing,   // the job's template was not found: nothing ran, Next skips it
    };

    enum class EAction {
        None,
        Outside,  // a report outside a batch: the window's plain handling
        Drop,     // the run the report belongs to is neither saved nor counted
        Start,    // start the job (again): select its template, send the start
        Hold,     // ask the device to stop the job's run (control 2 with 0)
        End,      // ask the device to end the job (control 3)
        Save,     // the job's own end: save it and step on after the step delay
        Step,     // step on now with what the job measured; the device is idle
        Restart,  // start the job again after the step delay (then RestartDue)
        Skip,     // step on past a job that never ran: nothing of it to save
    };

    // Milliseconds a device gets to report the end of a run it was asked to
    // stop or end: it answers in some hundreds, a scan head may first finish
    // its line. A run not reported by then ends the batch, and its late end
    // is dropped.
    static constexpr int kStopTimeoutMs = 10000;
    // Milliseconds a device gets to report the start of a job it was asked
    // to start: it reports at once, a scan head may first drive to the
    // area. A start not reported by then ends the batch as a stop does.
    static constexpr int kStartTimeoutMs = 30000;

    // onGiveUp runs when a start or a stop is not reported in time, once
    // the job has ended the batch (as End) and marked a stop's late end to
    // be dropped: the window leaves the measurement, declines what the
    // device still reports of the job and tells the operator.
    explicit CBatchJob(std::function<void()> onGiveUp = {});
    CBatchJob(const CBatchJob &) = delete;
    CBatchJob &operator=(const CBatchJob &) = delete;

    // The batch: a measurement batch or an area check (which has no run to
    // hold or save: every device report is the window's plain one).
    void Begin(bool areaCheck);
    bool Active() const { return m_active; }
    bool MeasuringBatch() const { return m_active && !m_areaCheck; }
    bool AreaCheck() const { return m_active && m_areaCheck; }

    // The batch ends (last step, the operator's Stop, the status dialog's
    // cancel, a failed start, the link gone): Drop when the run on the
    // device is one stopped for a hold, whose end is then thrown away when
    // it comes. A job that measures goes on as a plain measurement.
    EAction End();
    // The link is gone, or the operator disconnected, and the window ends
    // the batch next: what becomes of the run cut off. Drop when it is a
    // held job's (also one whose end was still to come when the batch
    // ended), which the window must not keep; else Outside, kept as an
    // interrupted plain measurement.
    EAction LinkLost();
    EAction Disconnect();
    // The device reports the end of an area check: Step when it is the
    // batch's, else Outside.
    EAction AreaCheckFinished() const;

    // The window has sent the start of the job (the entry's first, or a
    // restart).
    void StartSent();
    // The job's template cannot be selected: a job held to start again
    // stays held, with nothing running; a job not yet begun (also an area
    // check's) waits for Next to skip it, or for Stop.
    void TemplateMissing();

    // The window has a box of its own open over the batch (Edit Batch's
    // refusal), whose event loop lets the step timer run: a step waits for
    // it, and a job found missing meanwhile is told after it, as a box
    // stacked on the open one is closed unread by the Return meant for it.
    void SetBoxOpen(bool open);
    // True while the box is open: the step is kept for BoxClosedStep.
    bool StepWaits();
    // True while the box is open: the missing template is kept for
    // BoxClosedTell.
    bool TellWaits();
    // What waited for the box, once: a step still due, or a job still held
    // for its missing template.
    bool BoxClosedStep();
    bool BoxClosedTell();

    // The operator: the status dialog's pause, the start toggle or the
    // device's control 2; hold true holds, false goes on.
    EAction Pause(bool hold);
    // Skip for a job whose template was not found (in an area check too).
    EAction Next();
    // The device's reports. A run the device begins on its own while no job
    // runs (between two jobs, or a held job's run ended) is answered Drop:
    // the batch did not ask for it, and its end would be taken for no job
    // or the wrong one, so the window stops it and says so.
    EAction StartReport();
    EAction Continued();
    EAction PausedOnDevice();
    // finished: the device's "normal end" flag.
    EAction FinishReport(bool finished);
    // The step delay after a Restart has passed.
    EAction RestartDue();

    EState State() const { return m_state; }
    // The last time-out was the job's start's: the device never began it.
    bool StartNotReported() const { return m_startNotReported; }
    // The operator's hold, shown by the status dialog's pause button.
    bool Held() const { return m_held; }
    // The start toggle shows the job as measuring: a job measures, or is
    // about to start again.
    bool ShowsMeasuring() const;

private:
    void Enter(EState state);
    EAction ToRestart();
    bool HeldRun() const;
    void TimedOut(unsigned asked);

    QObject m_context; // the time-out dies with the job
    std::function<void()> m_onGiveUp;
    EState m_state = EState::Idle;
    bool m_active = false;
    bool m_areaCheck = false;
    bool m_held = false;
    bool m_restartDue = false;
    // The start sent is a restart of the held job, not the entry's first.
    bool m_restarting = false;
    // The batch ended while a stopped run's end was still to come.
    bool m_dropLateEnd = false;
    bool m_startNotReported = false;
    bool m_boxOpen = false;
    bool m_stepWaiting = false;
    // Any later state of the job voids it: skipped, restarted or ended.
    bool m_tellWaiting = false;
    // Counts the starts and stops asked for; a time-out of an earlier one
    // is void.
    unsigned m_stopCount = 0;
};
