#pragma once

#include <QCoreApplication>
#include <QString>

struct CRecordHeader;

// The life of the recompute of a stored measurement, and what it leaves on
// show: the whole measurement counted, a part of it (cancelled), or nothing
// of it (a run of the device took the view over). The window tells it what
// happened and asks it what may be done with the counts on show; the
// dialog and the records are the window's. The reference the records are
// judged by is the replay's own: the window's stays in force.
class CRecomputeRun
{
    // The words keep the window's translation context.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    enum class EState {
        Idle,        // the counts on show are no recompute's, or a whole one's
        Running,     // records are being evaluated
        CancelAsked, // still running: the loop leaves at its next turn
        Cancelled,   // ended by the operator: the counts on show are partial
    };
    enum class EEvent {
        Start,       // the records are about to be read
        Cancel,      // the dialog's Cancel, Escape or close
        DeviceRun,   // the device began a run: it owns the view now
        Unusable,    // the file's records cannot be read or placed
        End,         // the loop ended (all records read, or cancel seen)
        CountsReset, // the counts on show were emptied or replaced
        // A report of the device changes what the counts depend on (the
        // mode, the scan state, the reference): the recompute ends before
        // its next record, partial as a cancelled one.
        DeviceReport,
    };
    struct SStats
    {
        int records = 0;    // records evaluated by the last recompute
        int eventTurns = 0; // times it let the event loop run
        bool cancelled = false;   // ended before its last record: partial
        bool interrupted = false; // the device started a scan meanwhile
        bool disturbed = false;   // a device report ended it (cancelled too)
    };

    // False when the event means nothing in the current state (a second
    // Start, a Cancel with nothing running); the state is then unchanged.
    bool On(EEvent event);

    // Whether a recompute may begin now: none runs, no batch runs or is
    // held (its jobs' files come from their own counts) and the device
    // does not measure.
    bool MayStart(bool batchActive, bool measuring) const;

    EState State() const { return m_state; }
    bool Running() const { return m_state == EState::Running || m_state == EState::CancelAsked; }
    bool CancelAsked() const { return m_state == EState::CancelAsked; }
    // The counts on show are a part of the measurement's.
    bool Partial() const { return m_state == EState::Cancelled; }
    // The counts on show are a recompute's (running, partial or whole):
    // nothing saves them as a run of the device.
    bool CountsOnShow() const { return m_onShow; }

    // The device reported the scan state (5 measuring, 0 not) while the
    // recompute ran: it ends as on DeviceReport and leaves that state
    // behind instead of its own 0.
    void ScanReported(int scanActive);
    int ScanActiveAfter() const { return m_scanAfter; }
    // A package of the device (type, b) arrives; the window is in the mode
    // given. The start of a run takes the view over (DeviceRun); a report
    // of the scan state, or one that switches the mode, ends the recompute
    // as above. Only while one runs.
    void OnDeviceReport(int type, int b, int mode, int previousMode);

    // The light check's reference: the raw level at the intensity pixel.
    struct SReference
    {
        int level = 0;
        int pixel = 0;
    };
    // What the records of the replay are judged by.
    enum class EJudgedBy {
        File,    // the reference the recording holds (from version 3)
        InForce, // an older recording: the device's last reference
        NoCheck, // neither: identified without the light check
    };
    // The device gave its reference (a start or a reference package).
    void ReferenceGiven() { m_referenceGiven = true; }
    // Before the records are read. A recording of version 3 on holds the
    // reference it was measured with; an older one holds none and is
    // judged by the reference in force, or, while the device gave none
    // (or its pixel lies outside the recorded spectra), without the light
    // check. The reference in force stays as it is.
    void TakeReference(int version, const CRecordHeader &header, const SReference &inForce);
    EJudgedBy JudgedBy() const { return m_judgedBy; }
    // Set around the evaluation of each record only: what the events
    // evaluate meanwhile (the live spectrum, a slot) is no record of it.
    void JudgeRecord(bool on) { m_judging = on && Running(); }
    // Set around the evaluation of a point of the map on show: a point of
    // the replay's is judged as its record was.
    void JudgeMapPoint(bool on) { m_judgingPoint = on; }
    // The reference a spectrum evaluated now is judged by: the replay's
    // for its records, else inForce; null for a record judged without
    // the light check.
    const SReference *ReferenceFor(const SReference &inForce) const;
    // What the operator is told of an older recording's reference (path:
    // the file as shown); empty for one that holds its own.
    QString ReferenceWords(const QString &path) const;

    void NoteRecord() { ++m_stats.records; }
    void NoteEventTurn() { ++m_stats.eventTurns; }
    const SStats &Stats() const { return m_stats; }

private:
    EState m_state = EState::Idle;
    SStats m_stats;
    bool m_onShow = false;
    int m_scanAfter = 0;
    SReference m_reference; // the replay's
    EJudgedBy m_judgedBy = EJudgedBy::File;
    bool m_referenceGiven = false;
    bool m_judging = false;
    bool m_judgingPoint = false;
};
