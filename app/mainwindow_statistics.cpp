// The statistics window, the batch result model it shows, and the
// collection of measurement CSV files.
#include "app/mainwindow.h"

#include "batch/batchnames.h"
#include "batch/csvcollectiondlg.h"
#include "batch/csvmerge.h"
#include "core/settingskeys.h"
#include "dialogs/messagebox.h"
#include "dialogs/uiservices.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

void MainWindow::on_actionShow_Measurement_Statistic_triggered()
{
    m_statistics->logoPath = m_conf.Setting(EKey::LogoPath).toString();
    // The factors go into a template's file, which a run may count with.
    m_statistics->templateHost = this;
    m_statistics->show();
}

void MainWindow::AddJobResults()
{
    // A job that found nothing still counts, with 0 for every type.
    m_batchResults.AddMeasurement();
    {
        CLockGuard lock(m_detector);
        for (const CMaterial *m : qAsConst(*m_detector.GetMaterials())) {
            if (m->runCount != 0)
                m_batchResults.AddValue(m->name, m->runCount, m->groupId == -1 && m->active);
        }
    }
    m_batchResults.Recalculate();
    // While the batch runs, the results hold each job under its entry.
    QList<int> jobs;
    for (const int entry : m_batchResults.Files().keys())
        jobs.append(entry + 1);
    ShowBatchResultJobs(jobs);
    m_statistics->SetModel(&m_batchResults);
    m_statistics->UpdateView();
}

void MainWindow::ShowBatchResultJobs(const QList<int> &jobs)
{
    QStringList numbers;
    for (const int job : jobs)
        numbers.append(QString::number(job));
    const int count = m_batch.TemplateCount();
    const QString held =
        jobs.isEmpty()     ? tr("no job of %1").arg(count)
        : jobs.size() == 1 ? tr("job %1 of %2").arg(numbers.first()).arg(count)
                           : tr("jobs %1 of %2").arg(numbers.join(QStringLiteral(", "))).arg(count);
    // An area check has no run stamp of its own.
    const QString run = BatchRunning() ? QFileInfo(BatchBaseName()).fileName() : m_batchRun.name;
    m_statistics->setWindowTitle(tr("Measurement Statistics - %1: %2").arg(run, held));
}

void MainWindow::WriteBatchSummary()
{
    using EStatus = SCsvMergeResult::EStatus;
    if (m_currentDetector)
        m_currentDetector->ComputePercentages();
    const QString summary = CBatchNames::BatchSummaryPath(BatchBaseName());
    // The Active column stays: the summary's statistics read it. The
    // merge has no found-only choice; the job files already follow the
    // export options. The batch results are refilled from the same reading
    // of the job files, so that the window and the summary count the same
    // jobs, also when a job file has gone since it was written.
    const SCsvMergeResult result =
        CCsvMerge::MergeFiles(m_batchRun.csvFiles, summary, SCsvMergeOptions(), &m_batchResults);
    if (result.status != EStatus::NothingToDo && result.status != EStatus::SameAsInput) {
        // Done recalculates; a merge that failed later leaves it to us.
        if (result.status != EStatus::Done)
            m_batchResults.Recalculate();
        QList<int> jobs;
        for (const int file : m_batchResults.Files().keys())
            jobs.append(m_batchRun.csvJobs.value(file));
        ShowBatchResultJobs(jobs);
        m_statistics->SetModel(&m_batchResults);
        m_statistics->UpdateView();
    }

    const auto job = [this](const QString &file) {
        return m_batchRun.csvJobs.value(m_batchRun.csvFiles.indexOf(file));
    };
    QStringList told;
    if (result.status != EStatus::Done && result.status != EStatus::NothingToDo)
        told << tr("The batch summary could not be written to %1.\n\n%2")
                    .arg(QDir::toNativeSeparators(result.file.isEmpty() ? summary : result.file),
                         result.reason);
    // In the collection's words, why each job file is left out.
    if (!result.notMerged.isEmpty() || !result.repeated.isEmpty())
        told << CCsvMerge::LeftOutText(result, [&job](const QString &file) {
            return tr("Job %1: %2").arg(job(file)).arg(QDir::toNativeSeparators(file));
        });
    // Read in part: what was read counts, the rest is told.
    QStringList partly;
    for (const auto &error : result.readErrors)
        partly << tr("The reading of job %1 stopped: %2\n%3")
                      .arg(job(error.first))
                      .arg(error.second, QDir::toNativeSeparators(error.first));
    for (const auto &dropped : result.droppedLines) {
        const QString file = QDir::toNativeSeparators(dropped.first);
        partly << (dropped.second == 1
                       ? tr("1 line of job %1 could not be read and is not counted:\n%2")
                             .arg(job(dropped.first))
                             .arg(file)
                       : tr("%1 lines of job %2 could not be read and are not counted:\n%3")
                             .arg(dropped.second)
                             .arg(job(dropped.first))
                             .arg(file));
    }
    if (!partly.isEmpty())
        told << partly.join(QLatin1Char('\n'));
    if (told.isEmpty())
        return;
    ShowWarningBox(this, QStringLiteral("WQM"), told.join(QStringLiteral("\n\n")), QMessageBox::Ok);
}

void MainWindow::on_actionCreate_Measurement_Collection_triggered()
{
    BeepIfSoundOn();
    CCreateCsvCollectionTableDlg dlg(this, &m_conf, this, m_currentDetector);
    dlg.templateHost = this;
    dlg.SetSourceFolder(m_conf.TextSetting(EKey::LastExportSrcFolder));
    dlg.SetDestinationFolder(m_conf.TextSetting(EKey::LastExportDstFolder));
    if (CUiServices::Current().Exec(&dlg) != QDialog::Accepted)
        return;
    m_conf.SetSetting(EKey::LastExportSrcFolder, dlg.SourceFolder());
    m_conf.SetSetting(EKey::LastExportDstFolder, dlg.DestinationFolder());
}
