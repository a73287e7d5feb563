// Batch runs: the templates of a batch measured (or their scan areas
// checked) one after another, with each job's files and a summary.
#include "app/mainwindow.h"

#include "batch/batchnames.h"
#include "core/timersource.h"
#include "core/xmlsettings.h"
#include "dialogs/messagebox.h"
#include "link/devicepackage.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

void TellTemplateMissing(QWidget *parent, const QString &name)
{
    ShowInformationBox(parent, QStringLiteral("WQM"),
                       QStringLiteral("Template entry not found: ") + name, QMessageBox::Ok,
                       QMessageBox::NoButton);
}

} // namespace

void MainWindow::on_actionEdit_Batch_triggered()
{
    // The status box, with its Stop, Pause and Next, is found here again,
    // its done and current marks as they stand: the editor refuses while a
    // batch runs, and the box keeps the running batch's list.
    const bool running = BatchActive();
    if (!running) {
        m_batch.Edit(this, this, BatchFolder(), TemplateFolder(), &m_conf);
        m_batchStatus->Init(&m_batch, &m_template);
        return;
    }
    m_batchStatus->show();
    m_batchStatus->raise();
    m_batchStatus->activateWindow();
    // The refusal alone: a step due while it is open comes after it.
    m_batchJob.SetBoxOpen(true);
    m_batch.Edit(this, this, BatchFolder(), TemplateFolder(), &m_conf);
    m_batchJob.SetBoxOpen(false);
    if (m_batchJob.BoxClosedStep())
        playNextBatchSlot();
    else if (m_batchJob.BoxClosedTell())
        TellTemplateMissing(this, m_batchRun.job);
}

bool MainWindow::BatchStartRefused()
{
    // The end of a measurement still running would be taken for the end of
    // the first job.
    return !CheckDeviceConnected(true) || Refused(ERefuse::Running, tr("starting a batch"));
}

void MainWindow::StartBatch(const QString &name, bool areaCheck)
{
    if (BatchStartRefused())
        return;
    // The batch empties the result view: an unsaved measurement is asked
    // about as before a plain start, before anything changes, and all is
    // checked again after the question (the device may have begun a run,
    // the link dropped).
    if (!CheckUnsavedMeasurement() || BatchStartRefused())
        return;
    m_batchRun.name = name;
    m_batchRun.entry = -1;
    m_batchJob.Begin(areaCheck);
    m_batchRun.job.clear();
    m_batchStatus->SetPaused(false);
    m_batchStatus->ShowTimeFrame(!areaCheck);
    m_batchStatus->ShowCancelButton(areaCheck, QString());
    m_batchStatus->SetKeepOpen(true);
    m_batchStatus->show();
    m_batchRun.csvFiles.clear();
    m_batchRun.csvJobs.clear();
    ui->actionNext_Template->setVisible(true);

    m_batch.SetFolders(BatchFolder(), TemplateFolder());
    m_batch.SetParentWindow(this);
    const QString file = m_batch.FilePath(name);
    if (!m_batch.Start(name, areaCheck)) {
        // A folder that cannot be made has been reported by the batch; a
        // file that cannot be read is reported here.
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly) || !IsXmlSettingsDocument(f.readAll())) {
            ShowWarningBox(this, QStringLiteral("WQM"),
                           tr("The batch file %1 could not be read.")
                               .arg(QDir::toNativeSeparators(file)),
                           QMessageBox::Ok);
        }
        EndBatchMode();
        return;
    }
    if (!areaCheck) {
        // Stamps are only as fine as the minute: a second run within it
        // takes a counter rather than replacing the first run's files.
        QStringList templates;
        for (int i = 0; i < m_batch.TemplateCount(); ++i)
            templates << m_batch.TemplateName(i);
        const QString stamp =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd[hh-mm]"));
        m_batchRun.stamp =
            CBatchNames::FreeBatchStamp(m_batch.DestFolder(), name, stamp, templates);
        if (m_batchRun.stamp.isEmpty()) {
            EndBatchMode();
            ShowWarningBox(this, QStringLiteral("WQM"),
                           tr("The batch cannot start: every numbered name of %1 is taken.")
                               .arg(QDir::toNativeSeparators(CBatchNames::BatchRunBase(
                                   m_batch.DestFolder(), name, stamp))),
                           QMessageBox::Ok);
            return;
        }
    }
    // Emptied only now: a batch that cannot start leaves the measurement
    // on show.
    ResetResultView(true);
    m_batch.ComputeDurations(m_template);
    ShowInfoLabel(22, true);
    ShowInfoLabel(23, true);
    SetInfoText(22, QStringLiteral("/%1").arg(m_batch.TemplateCount()), true, 0);
    SetInfoText(23, QStringLiteral("1"), true, 0);
    CTimerSource::Current().SingleShot(m_batchStepDelay, this, [this] { playNextBatchSlot(); });
}

void MainWindow::playNextBatchSlot()
{
    // A step scheduled before the batch was stopped finds nothing to do.
    if (!BatchActive() || m_batchJob.StepWaits())
        return;
    // The job's files and the next template change several settings: one
    // save of them for the step. Released before the step asks or tells
    // the operator anything (only a failed file's own warning comes
    // earlier), so that no setting waits unsaved behind an open box.
    std::optional<CVeskConf::CSaveHold> saveHold(std::in_place, m_conf);
    if (!m_batchRun.job.isEmpty() && !AreaCheckRunning()) {
        const bool saved = SaveBatchJobFiles();
        if (m_currentDetector)
            m_currentDetector->AccumulateCounters();
        if (!saved) {
            saveHold.reset();
            AbortBatch(tr("The files of batch job %1 (%2) could not be written.")
                           .arg(m_batchRun.entry + 1)
                           .arg(m_batchRun.job));
            return;
        }
        AddJobResults();
    }
    // A job skipped for its missing template keeps its own mark.
    if (!m_batchRun.job.isEmpty())
        m_batchStatus->MarkTemplateDone(m_batchRun.entry);
    const QString name = m_batch.NextTemplateName(m_batchRun.entry);
    m_batchRun.job = name;
    if (m_batchRun.entry == 0) {
        m_batchResults.Clear();
        ShowBatchResultJobs({});
    }
    m_batchResults.SetCurrentFile(m_batchRun.entry);
    SetInfoText(23, QString::number(m_batchRun.entry + 1), true, 0);

    if (name.isEmpty()) {
        saveHold.reset();
        if (m_batch.IsCreateCollection())
            WriteBatchSummary();
        EndBatchMode();
        return;
    }
    if (m_batchRun.entry > 0 && m_batch.IsPauseMessage()) {
        saveHold.reset();
        // A batch without a text of its own pauses with the one its editor
        // shows for it.
        const QString pause = m_batch.PauseMessage();
        ShowInformationBox(this, QStringLiteral("WQM"),
                           pause.isEmpty() ? QLatin1String(kDefaultPauseText) : pause,
                           QMessageBox::Ok, QMessageBox::NoButton);
        // The box lets events through: the operator may have stopped the
        // batch, or the device may be gone.
        if (!BatchActive())
            return;
    }
    StartBatchJob(saveHold);
}

void MainWindow::StartBatchJob(std::optional<CVeskConf::CSaveHold> &hold)
{
    const QString name = m_batchRun.job;
    if (!m_link.Up()) {
        hold.reset();
        AbortBatch(tr("The device is not connected."));
        return;
    }
    m_batchStatus->SetCurrentTemplate(m_batchRun.entry);
    m_batchPicksTemplate = true;
    m_templateCombo->setCurrentText(name);
    const bool shown = m_templateCombo->currentText() == name;
    // The combo says nothing when the name is on show already; the record
    // may still not hold its file (one made or changed since, a first
    // start): the job reads it anew.
    if (shown)
        MeasurementTemplate_currentIndexChanged(m_templateCombo->currentIndex());
    m_batchPicksTemplate = false;
    // A template listed but gone or unreadable by now leaves the record
    // holding the previous template's values: its job would be measured
    // and filed with them. Stopped as one not listed.
    if (!shown || m_template.Name() != name) {
        hold.reset();
        // A job held to start again stays held: Next or Stop goes on.
        m_batchJob.TemplateMissing();
        ShowBatchJobState();
        m_batchStatus->MarkTemplateMissing(m_batchRun.entry);
        if (!m_batchJob.TellWaits())
            TellTemplateMissing(this, name);
        return;
    }
    if (AreaCheckRunning()) {
        hold.reset();
        SendAreaCheck();
        return;
    }
    // Each job is a measurement of its own: the automatic save names it by
    // its own start, not by the first one of the batch.
    m_runStamp = SRunStamp::At(name, QDateTime::currentDateTime(), true);
    hold.reset();
    m_batchJob.StartSent();
    ShowBatchJobState();
    SendMeasurementStart(true);
}

bool MainWindow::SaveBatchJobFiles()
{
    const QString base =
        CBatchNames::BatchJobBase(BatchBaseName(), m_batchRun.job, m_batchRun.entry + 1);
    QStringList failed;
    // A warning box lets events in: a run the device begins then is declined
    // as between any two jobs, and should what is on show still be another
    // than the job's after it, none of the job's files is written from it.
    const int shown = m_shown.Generation();
    const auto replaced = [&] { return m_shown.Generation() != shown || MeasuringOnDevice(); };
    if (m_batch.IsSaveMeasurement() && QFileInfo(CurrentMeasurementFile()).isFile()
        && !SaveMeasurement(base + QStringLiteral(".msr")))
        failed.append(base + QStringLiteral(".msr"));
    if (replaced())
        return false;
    if (m_batch.IsSaveExcel()) {
        const QString csv = base + QStringLiteral(".csv");
        QString error;
        // Only a table written goes into the summary.
        if (ExportMeasureResults(csv, true, &error)) {
            m_batchRun.csvFiles.append(csv);
            m_batchRun.csvJobs.append(m_batchRun.entry + 1);
        } else {
            ShowWarningBox(this, QStringLiteral("WQM"),
                           tr("Unable to write %1.\n\n%2").arg(QDir::toNativeSeparators(csv), error),
                           QMessageBox::Ok);
            failed.append(csv);
            if (replaced())
                return false;
        }
    }
    if (m_batch.IsSaveScreenshot()) {
        const QString png = base + QStringLiteral(".png");
        if (!SaveResultImage(png, m_batch.IsTableScreenshot())) {
            ShowWarningBox(this, QStringLiteral("WQM"),
                           tr("Unable to write %1.").arg(QDir::toNativeSeparators(png)),
                           QMessageBox::Ok);
            failed.append(png);
        }
    }
    return failed.isEmpty();
}

void MainWindow::EndBatchMode()
{
    if (!BatchActive())
        return;
    // A held job's run still ending is dropped by the job when its end
    // comes; a measuring one goes on as a plain measurement.
    m_batchJob.End();
    LeaveBatchMode();
}

void MainWindow::LeaveBatchMode()
{
    ui->actionNext_Template->setVisible(false);
    ShowInfoLabel(22, false);
    ShowInfoLabel(23, false);
    m_batchRun.name.clear();
    m_batchRun.job.clear();
    m_batchRun.entry = -1;
    m_batchStatus->SetPaused(false);
    m_batch.ResetRunning();
    m_batchStatus->SetKeepOpen(false);
    m_batchStatus->close();
    m_batchStatus->ShowTimeFrame(true);
    m_batchStatus->ShowCancelButton(false, QString());
}

void MainWindow::AbortBatch(const QString &reason)
{
    if (!BatchActive())
        return;
    const int job = m_batchRun.entry + 1;
    EndBatchMode();
    TellBatchStopped(job, reason);
}

void MainWindow::TellBatchStopped(int job, const QString &reason)
{
    ShowWarningBox(this, QStringLiteral("WQM"),
                   tr("The batch was stopped at job %1: %2\nThe files of the finished jobs "
                      "are kept.")
                       .arg(job)
                       .arg(reason),
                   QMessageBox::Ok);
}

void MainWindow::on_cancel_Batch_Status()
{
    if (AreaCheckRunning())
        SendDeviceControl(VSK_CTRL_AREA, 1, QString());
    EndBatchMode();
}

void MainWindow::AskStopBatch()
{
    if (!BatchActive())
        return;
    const int answer = ShowQuestionBox(
        this, QStringLiteral("WQM"),
        tr("The batch is still running: closing its status window stops it. Stop the batch?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // The batch may have ended while the question was open.
    if (answer == QMessageBox::Yes && BatchActive())
        on_cancel_Batch_Status();
}

void MainWindow::on_next_Batch_Status()
{
    ui->actionNext_Template->trigger();
}

void MainWindow::on_pause_Batch_Status()
{
    HoldBatchJob(!m_batchJob.Held());
}

void MainWindow::HoldBatchJob(bool hold)
{
    // A job whose template was not found never ran: the press is answered
    // in words, not by a button that springs back.
    if (hold && m_batchJob.Active() && m_batchJob.State() == CBatchJob::EState::Missing) {
        ShowInformationBox(this, QStringLiteral("WQM"),
                           tr("Job %1 (%2) has nothing to pause: its template was not found. "
                              "Next skips it; Stop ends the batch.")
                               .arg(m_batchRun.entry + 1)
                               .arg(m_batchRun.job),
                           QMessageBox::Ok, QMessageBox::NoButton);
        ShowBatchJobState();
        return;
    }
    // An area check has no measurement to hold.
    if (BatchRunning())
        ActOnBatchJob(m_batchJob.Pause(hold));
    ShowBatchJobState();
}

void MainWindow::ShowBatchJobState()
{
    if (!BatchRunning())
        return;
    ui->actionStart->setChecked(m_batchJob.ShowsMeasuring());
    m_batchStatus->SetPaused(m_batchJob.Held());
}

void MainWindow::ActOnBatchJob(CBatchJob::EAction action)
{
    switch (action) {
    case CBatchJob::EAction::Start: {
        std::optional<CVeskConf::CSaveHold> saveHold(std::in_place, m_conf);
        StartBatchJob(saveHold);
        break;
    }
    case CBatchJob::EAction::Hold:
        SendMeasurementStart(false);
        break;
    case CBatchJob::EAction::End:
        SendDeviceControl(VSK_CTRL_STOP, 0, QString());
        break;
    case CBatchJob::EAction::Save:
    case CBatchJob::EAction::Step:
        CTimerSource::Current().SingleShot(m_batchStepDelay, this, [this] { playNextBatchSlot(); });
        break;
    case CBatchJob::EAction::Skip: {
        // Nothing was measured under the missing template: the step files
        // nothing in its name.
        const int job = m_batchRun.entry + 1;
        const QString skipped = m_batchRun.job;
        const QString next = m_batch.TemplateName(m_batchRun.entry + 1);
        m_batchRun.job.clear();
        m_batchStatus->MarkTemplateSkipped(m_batchRun.entry);
        ShowInformationBox(
            this, QStringLiteral("WQM"),
            next.isEmpty()
                ? tr("Job %1 (%2) is skipped: its template was not found. It was the last job: "
                     "the batch ends.")
                      .arg(job)
                      .arg(skipped)
                : tr("Job %1 (%2) is skipped: its template was not found. The batch goes on "
                     "with job %3 (%4).")
                      .arg(job)
                      .arg(skipped)
                      .arg(job + 1)
                      .arg(next),
            QMessageBox::Ok, QMessageBox::NoButton);
        // The box lets events through: the batch may have been stopped.
        if (BatchActive())
            CTimerSource::Current().SingleShot(m_batchStepDelay, this,
                                               [this] { playNextBatchSlot(); });
        break;
    }
    case CBatchJob::EAction::Restart:
        CTimerSource::Current().SingleShot(m_batchStepDelay, this, [this] {
            ActOnBatchJob(m_batchJob.RestartDue());
            ShowBatchJobState();
        });
        break;
    case CBatchJob::EAction::None:
    case CBatchJob::EAction::Outside:
    case CBatchJob::EAction::Drop:
        break;
    }
}

void MainWindow::BatchStopNotReported()
{
    // The job has ended the batch already and drops a stop's late end. Told
    // once more to end what it does, in case it still listens; the window
    // leaves the run it gave up on (nothing of it is kept, and what the
    // device still sends of it is not taken, its late start included)
    // before the operator is told, as the box lets that run's packages in.
    const int job = m_batchRun.entry + 1;
    const bool start = m_batchJob.StartNotReported();
    m_runStamp.asked = false;
    if (m_link.Up())
        SendDeviceControl(VSK_CTRL_STOP, 0, QString());
    if (EndInterruptedMeasurement(false) && m_link.Up())
        m_declinedRun.Declined();
    else if (start && m_link.Up())
        m_declinedRun.StartGivenUp();
    LeaveBatchMode();
    TellBatchStopped(job, start ? tr("The device did not report the start of the job.")
                                : tr("The device did not report the end of the job."));
}
