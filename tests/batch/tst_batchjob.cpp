// The life of a batch job without a window: sequences of the operator's
// presses and the device's reports, each answered with what the window
// must do, ending in what was written for each run that ended and in the
// state the window shows. Time is moved by hand.
#include "batch/batchjob.h"
#include "tests/support/faketimers.h"

#include <QtTest>
#include <utility>

namespace ZERAK_TEST_UNIT {

using EAction = CBatchJob::EAction;
using EState = CBatchJob::EState;

namespace {

QString ActionName(EAction action)
{
    switch (action) {
    case EAction::None:
        return QStringLiteral("-");
    case EAction::Outside:
        return QStringLiteral("outside");
    case EAction::Drop:
        return QStringLiteral("drop");
    case EAction::Start:
        return QStringLiteral("start");
    case EAction::Hold:
        return QStringLiteral("hold");
    case EAction::End:
        return QStringLiteral("end");
    case EAction::Save:
        return QStringLiteral("save");
    case EAction::Step:
        return QStringLiteral("step");
    case EAction::Restart:
        return QStringLiteral("restart");
    case EAction::Skip:
        return QStringLiteral("skip");
    }
    return QStringLiteral("?");
}

QString StateName(EState state)
{
    switch (state) {
    case EState::Idle:
        return QStringLiteral("idle");
    case EState::Starting:
        return QStringLiteral("starting");
    case EState::Measuring:
        return QStringLiteral("measuring");
    case EState::Ending:
        return QStringLiteral("ending");
    case EState::Stopping:
        return QStringLiteral("stopping");
    case EState::Paused:
        return QStringLiteral("paused");
    case EState::Stopped:
        return QStringLiteral("stopped");
    case EState::Missing:
        return QStringLiteral("missing");
    }
    return QStringLiteral("?");
}

// What the window writes for a run that ended with this answer: the job's
// files (and the automatic save), the automatic save alone, or nothing.
QString Written(EAction action)
{
    switch (action) {
    case EAction::Save:
    case EAction::Step:
        return QStringLiteral("job");
    case EAction::Outside:
    case EAction::None:
        return QStringLiteral("plain");
    default:
        return QStringLiteral("none");
    }
}

} // namespace

class TestBatchJob : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void timeOutOfAnEarlierStopIsVoid();
    void whatWaitsForABox_data();
    void whatWaitsForABox();
};

void TestBatchJob::sequences_data()
{
    // Events: "begin" a measurement batch, "area" an area check; the window
    // "sent" the job's start; the device "started", "continued", "paused",
    // reported the end stopped ("end") or finished ("done"); the operator's
    // "hold", "go" (on), "next", "stop" (or the status dialog's cancel);
    // "lost" link, "disconnect"; the step delay for a "restart" passed; the
    // template is "missing"; "wait" the stop time-out, "almost" 1 ms less,
    // "wait-end" the time-out with the device's stopped end arriving while
    // the window tells of it; an area check's end "checked"; "wait-start"
    // the start time-out, "almost-start" 1 ms less.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("answers"); // one per event
    QTest::addColumn<QStringList>("written"); // per run ended: job, plain, none
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("held");  // the pause button pressed
    QTest::addColumn<bool>("shows"); // the start toggle shows the job measuring

    const auto row = [](const char *name, const QString &events, const QString &answers,
                        const QString &written, const char *state, bool active, bool held,
                        bool shows) {
        const auto split = [](const QString &text) {
            return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        };
        QTest::newRow(name) << split(events) << split(answers) << split(written)
                            << QString::fromLatin1(state) << active << held << shows;
    };

    row("measured to its end", "begin sent started done", "- - - save", "job", "idle", true,
        false, false);
    row("stopped on the device's panel: still the job", "begin sent started end",
        "- - - save", "job", "idle", true, false, false);
    row("a report repeated is dropped", "begin sent started done done", "- - - save drop",
        "job none", "idle", true, false, false);
    row("measuring once started", "begin sent started", "- - -", "", "measuring", true, false,
        true);
    row("between jobs nothing to hold; next ends as always", "begin hold next", "- - end", "",
        "idle", true, false, false);

    // Holding a job and going on with it.
    row("held, then on after the stop report", "begin sent started hold end go sent started done",
        "- - - hold drop start - - save", "none job", "idle", true, false, false);
    row("on before the stop report: starts again after it",
        "begin sent started hold go end restart sent started done",
        "- - - hold - restart start - - save", "none job", "idle", true, false, false);
    row("held, on, held again before the report: stays held",
        "begin sent started hold go hold end restart", "- - - hold - - drop -", "none",
        "stopped", true, true, false);
    row("on, still stopping: shown measuring", "begin sent started hold go", "- - - hold -", "",
        "stopping", true, false, true);
    row("held before the start report", "begin sent hold started end go sent started done",
        "- - hold - drop start - - save", "none job", "idle", true, false, false);
    row("a pause as the job completes keeps the whole job", "begin sent started hold done",
        "- - - hold save", "job", "idle", true, false, false);
    row("paused on the device, then on: it goes on with the run",
        "begin sent started hold paused go sent continued done",
        "- - - hold - start - - save", "job", "idle", true, false, false);
    row("paused on the device while let go on: restarts after the delay",
        "begin sent started hold go paused restart", "- - - hold - restart start", "",
        "starting", true, false, true);
    row("a restart answered by ending the paused run",
        "begin sent started hold paused go sent end started done",
        "- - - hold - start - drop - save", "none job", "idle", true, false, false);

    // Next.
    row("next while measuring", "begin sent started next end", "- - - end save", "job", "idle",
        true, false, false);
    row("next twice fast", "begin sent started next next done", "- - - end end save", "job",
        "idle", true, false, false);
    row("next on a job stopping for a hold", "begin sent started hold next end",
        "- - - hold end save", "job", "idle", true, false, false);
    row("next on a job paused on the device", "begin sent started hold paused next end",
        "- - - hold - end save", "job", "idle", true, false, false);
    row("next on a held job whose run has ended", "begin sent started hold end next",
        "- - - hold drop step", "none job", "idle", true, false, false);

    // A stop never reported.
    row("a stop never reported ends the batch", "begin sent started hold wait end",
        "- - - hold gave-up drop", "none", "idle", false, false, false);
    row("a stop reported in time", "begin sent started hold almost end wait",
        "- - - hold - drop -", "none", "stopped", true, true, false);
    row("let go on, never reported", "begin sent started hold go wait",
        "- - - hold - gave-up", "", "idle", false, false, false);
    row("next on a stopping job, never reported", "begin sent started hold next wait",
        "- - - hold end gave-up", "", "idle", false, false, false);
    row("next while measuring, never reported", "begin sent started next wait done",
        "- - - end gave-up drop", "none", "idle", false, false, false);
    row("paused on the device in time", "begin sent started hold almost paused wait",
        "- - - hold - - -", "", "paused", true, true, false);

    // A template that cannot be selected.
    row("missing at a restart: held, next steps on",
        "begin sent started hold end go missing next", "- - - hold drop start - step",
        "none job", "idle", true, false, false);
    row("missing at a restart: stays held", "begin sent started hold end go missing",
        "- - - hold drop start -", "none", "stopped", true, true, false);
    row("missing at a step: nothing runs", "begin missing", "- -", "", "missing", true, false,
        false);
    // Next skips a job that never ran: nothing to end on the device, nothing
    // filed; hold has nothing to hold, and a run the device begins is not
    // the job's.
    row("missing at a step: next skips it", "begin missing next", "- - skip", "none", "idle",
        true, false, false);
    row("missing at a step: hold and go do nothing, next skips",
        "begin missing hold go next", "- - - - skip", "none", "idle", true, false, false);
    row("missing at a step: the device's own run is dropped", "begin missing started done",
        "- - drop drop", "none", "missing", true, false, false);
    row("missing at a step: stop ends the batch", "begin missing stop", "- - -", "", "idle",
        false, false, false);
    row("missing at a step, skipped: the next job runs as any",
        "begin missing next sent started done", "- - skip - - save", "none job", "idle", true,
        false, false);
    row("area check: missing, next skips it", "area missing next", "- - skip", "none", "idle",
        true, false, false);
    row("area check: missing, a check's end does not step", "area missing checked",
        "- - drop", "", "missing", true, false, false);

    // The batch ends while a job is held.
    row("link lost while stopping", "begin sent started hold lost end",
        "- - - hold drop drop", "none none", "idle", false, false, false);
    row("link lost while measuring", "begin sent started lost", "- - - outside", "plain", "idle",
        false, false, false);
    row("disconnect while paused on the device", "begin sent started hold paused disconnect",
        "- - - hold - drop", "none", "idle", false, false, false);
    row("stop before the stop report", "begin sent started hold stop end",
        "- - - hold drop drop", "none", "idle", false, false, false);
    row("stop before the stop report, then a plain measurement",
        "begin sent started hold stop end started done", "- - - hold drop drop outside outside",
        "none plain", "idle", false, false, false);
    row("stop while measuring: the end is a plain one", "begin sent started stop done",
        "- - - - outside", "plain", "idle", false, false, false);
    row("a new start after an end never reported", "begin sent started hold stop started done",
        "- - - hold drop outside outside", "plain", "idle", false, false, false);
    row("stop while stopping, then the link lost", "begin sent started hold stop lost",
        "- - - hold drop drop", "none", "idle", false, false, false);
    row("stop while paused on the device, then disconnected",
        "begin sent started hold paused stop disconnect", "- - - hold - drop drop", "none",
        "idle", false, false, false);
    row("the held run cut off, then a plain measurement",
        "begin sent started hold stop lost started lost", "- - - hold drop drop outside outside",
        "none plain", "idle", false, false, false);
    row("the time-out's end while it is told is dropped", "begin sent started next wait-end",
        "- - - end gave-up", "none", "idle", false, false, false);
    row("a held job's time-out, its end while told", "begin sent started hold wait-end",
        "- - - hold gave-up", "none", "idle", false, false, false);

    // The mark of a held job's restart ends with that start.
    row("restart, next from starting, saved, then a template missing",
        "begin sent started hold end go sent next done missing",
        "- - - hold drop start - end save -", "none job", "missing", true, false, false);
    row("restart, held from starting, finished, then a template missing",
        "begin sent started hold end go sent hold done missing",
        "- - - hold drop start - hold save -", "none job", "missing", true, false, false);
    row("restart, next from starting, then a template missing and next",
        "begin sent started hold end go sent next done missing next",
        "- - - hold drop start - end save - skip", "none job none", "idle", true, false, false);

    // Outside a measurement batch.
    row("no batch: reports are plain", "started hold next done", "outside - - outside", "plain",
        "idle", false, false, false);
    row("area check: nothing to hold", "area hold next started done", "- - - outside outside",
        "plain", "idle", true, false, false);
    row("area check: its end steps on", "area sent checked", "- - step", "", "idle", true, false,
        false);
    row("no batch: an area check's end is plain", "checked", "outside", "", "idle", false, false,
        false);
    row("link lost with no batch: kept", "started lost", "outside outside", "plain", "idle",
        false, false, false);
    // Runs the device begins on its own while no job runs: stopped by the
    // window, never a job's and never a plain measurement.
    row("the device's own run between two jobs", "begin sent started done started end",
        "- - - save drop drop", "job none", "idle", true, false, false);
    row("the device's own run before the first job", "begin started", "- drop", "", "idle", true,
        false, false);
    row("the device's own run while the job is held", "begin sent started hold end started",
        "- - - hold drop drop", "none", "stopped", true, true, false);
    row("its end after the next job's start", "begin sent started done started sent end started done",
        "- - - save drop - drop - save", "job none job", "idle", true, false, false);

    // A start the device never reports ends the batch as a stop does; the
    // window declines the run should it begin late.
    row("a start never reported", "begin sent wait-start", "- - gave-up", "", "idle", false, false,
        false);
    row("a start reported just in time", "begin sent almost-start started done", "- - - - save",
        "job", "idle", true, false, false);
    row("a long run is no late start", "begin sent started wait-start done", "- - - - save", "job",
        "idle", true, false, false);
    row("a held job's restart never reported", "begin sent started hold end go wait-start",
        "- - - hold drop start gave-up", "none", "idle", false, false, false);
    row("the time of an earlier job's start is void",
        "begin sent almost-start started done sent almost-start started", "- - - - save - - -",
        "job", "measuring", true, false, true);
}

void TestBatchJob::sequences()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, written);
    QFETCH(QString, state);
    QFETCH(bool, active);
    QFETCH(bool, held);
    QFETCH(bool, shows);

    FakeTimers timers;
    CBatchJob *self = nullptr;
    int gaveUp = 0;
    bool endWhileTold = false;
    QStringList got;
    QStringList files;
    // As the window does: the batch ends, told, and the box lets the
    // device's end in.
    CBatchJob job([&] {
        ++gaveUp;
        QVERIFY(!self->Active());
        if (std::exchange(endWhileTold, false))
            files << Written(self->FinishReport(false));
        self->End();
    });
    self = &job;
    for (const QString &e : qAsConst(events)) {
        EAction a = EAction::None;
        const int before = gaveUp;
        if (e == QLatin1String("begin") || e == QLatin1String("area")) {
            job.Begin(e == QLatin1String("area"));
        } else if (e == QLatin1String("sent")) {
            job.StartSent();
        } else if (e == QLatin1String("started")) {
            a = job.StartReport();
        } else if (e == QLatin1String("continued")) {
            a = job.Continued();
        } else if (e == QLatin1String("paused")) {
            a = job.PausedOnDevice();
        } else if (e == QLatin1String("end") || e == QLatin1String("done")) {
            a = job.FinishReport(e == QLatin1String("done"));
            files << Written(a);
        } else if (e == QLatin1String("hold") || e == QLatin1String("go")) {
            a = job.Pause(e == QLatin1String("hold"));
        } else if (e == QLatin1String("next")) {
            a = job.Next();
            if (a == EAction::Step || a == EAction::Skip)
                files << Written(a);
        } else if (e == QLatin1String("stop")) {
            a = job.End();
        } else if (e == QLatin1String("lost") || e == QLatin1String("disconnect")) {
            a = e == QLatin1String("lost") ? job.LinkLost() : job.Disconnect();
            files << Written(a);
            job.End();
        } else if (e == QLatin1String("restart")) {
            a = job.RestartDue();
        } else if (e == QLatin1String("missing")) {
            job.TemplateMissing();
        } else if (e == QLatin1String("checked")) {
            a = job.AreaCheckFinished();
        } else if (e == QLatin1String("wait-end")) {
            endWhileTold = true;
            timers.Advance(CBatchJob::kStopTimeoutMs);
            QVERIFY(!endWhileTold);
        } else if (e == QLatin1String("wait-start") || e == QLatin1String("almost-start")) {
            timers.Advance(CBatchJob::kStartTimeoutMs
                           - (e == QLatin1String("almost-start") ? 1 : 0));
            if (gaveUp > before)
                QCOMPARE(job.StartNotReported(), true);
        } else if (e == QLatin1String("wait") || e == QLatin1String("almost")) {
            timers.Advance(CBatchJob::kStopTimeoutMs - (e == QLatin1String("almost") ? 1 : 0));
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown event ") + e));
        }
        got << (gaveUp > before ? QStringLiteral("gave-up") : ActionName(a));
    }
    QCOMPARE(got, answers);
    QCOMPARE(files, written);
    QCOMPARE(StateName(job.State()), state);
    QCOMPARE(job.Active(), active);
    QCOMPARE(job.Held(), held);
    QCOMPARE(job.ShowsMeasuring(), shows);
    QVERIFY(gaveUp <= 1);
    if (gaveUp == 0)
        QVERIFY(!job.StartNotReported());
}

// A stop answered in time and a new stop asked: only the new one's time
// counts, from when it was asked.
void TestBatchJob::timeOutOfAnEarlierStopIsVoid()
{
    FakeTimers timers;
    int gaveUp = 0;
    CBatchJob job([&] { ++gaveUp; });
    job.Begin(false);
    job.StartSent();
    job.StartReport();
    QCOMPARE(job.Pause(true), EAction::Hold);
    timers.Advance(CBatchJob::kStopTimeoutMs / 2);
    QCOMPARE(job.FinishReport(false), EAction::Drop);
    QCOMPARE(job.Pause(false), EAction::Start);
    job.StartSent();
    job.StartReport();
    timers.Advance(CBatchJob::kStopTimeoutMs / 4);
    QCOMPARE(job.Pause(true), EAction::Hold);
    // The first stop's time is up now; the second's is not.
    timers.Advance(CBatchJob::kStopTimeoutMs / 2);
    QCOMPARE(gaveUp, 0);
    QCOMPARE(job.State(), EState::Stopping);
    timers.Advance(CBatchJob::kStopTimeoutMs / 2);
    QCOMPARE(gaveUp, 1);
    // Without the window ending it, the job ends the batch itself.
    QVERIFY(!job.Active());
    QCOMPARE(job.FinishReport(false), EAction::Drop);
}

void TestBatchJob::whatWaitsForABox_data()
{
    // Events as in sequences; "open" and "close" the window's box; "step"
    // a step due (answered "wait" when it waits); "missing" the template
    // not found (answered "wait" when its box waits).
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<bool>("step"); // a step to run once the box is closed
    QTest::addColumn<bool>("tell"); // the missing template to tell then
    QTest::newRow("no box") << "begin step missing close" << "- go go -" << false << false;
    QTest::newRow("a step waits") << "begin sent started done open step close"
                                  << "- - - save - wait -" << true << false;
    QTest::newRow("a missing template waits")
        << "begin open missing close" << "- - wait -" << false << true;
    QTest::newRow("a held job's restart meets it")
        << "begin sent started hold end open go missing close"
        << "- - - hold drop - start wait -" << false << true;
    QTest::newRow("stopped meanwhile")
        << "begin open step stop close" << "- - wait - -" << false << false;
    QTest::newRow("skipped meanwhile")
        << "begin open missing next close" << "- - wait skip -" << false << false;
    QTest::newRow("taken once") << "begin open missing close close" << "- - wait - -" << false
                                << false;
}

// Edit Batch's refusal lets the step run while it is open: a step waits for
// it, and so does the box telling of a missing template, while the job is
// still held for it.
void TestBatchJob::whatWaitsForABox()
{
    QFETCH(QString, events);
    QFETCH(QString, answers);
    QFETCH(bool, step);
    QFETCH(bool, tell);
    FakeTimers timers;
    CBatchJob job;
    QStringList got;
    bool stepDue = false;
    bool tellDue = false;
    for (const QString &e : events.split(QLatin1Char(' '))) {
        QString a = QStringLiteral("-");
        if (e == QLatin1String("begin")) {
            job.Begin(false);
        } else if (e == QLatin1String("sent")) {
            job.StartSent();
        } else if (e == QLatin1String("started")) {
            a = ActionName(job.StartReport());
        } else if (e == QLatin1String("done") || e == QLatin1String("end")) {
            a = ActionName(job.FinishReport(e == QLatin1String("done")));
        } else if (e == QLatin1String("hold") || e == QLatin1String("go")) {
            a = ActionName(job.Pause(e == QLatin1String("hold")));
        } else if (e == QLatin1String("next")) {
            a = ActionName(job.Next());
        } else if (e == QLatin1String("stop")) {
            a = ActionName(job.End());
        } else if (e == QLatin1String("open")) {
            job.SetBoxOpen(true);
        } else if (e == QLatin1String("close")) {
            job.SetBoxOpen(false);
            stepDue = job.BoxClosedStep();
            tellDue = job.BoxClosedTell();
        } else if (e == QLatin1String("step")) {
            a = job.StepWaits() ? QStringLiteral("wait") : QStringLiteral("go");
        } else if (e == QLatin1String("missing")) {
            job.TemplateMissing();
            a = job.TellWaits() ? QStringLiteral("wait") : QStringLiteral("go");
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown event ") + e));
        }
        got << a;
    }
    QCOMPARE(got.join(QLatin1Char(' ')), answers);
    QCOMPARE(stepDue, step);
    QCOMPARE(tellDue, tell);
}

#include "tst_batchjob.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestBatchJob)
