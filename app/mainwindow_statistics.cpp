// The statistics window, the batch result model it shows, and the
// collection of measurement CSV files.
#include "app/mainwindow.h"

#include "batch/batchnames.h"
#include "batch/csvcollectiondlg.h"
#include "core/settingskeys.h"
#include "dialogs/messagebox.h"
#include "dialogs/uiservices.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QDir>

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
    m_statistics->SetModel(&m_batchResults);
    m_statistics->UpdateView();
}

void MainWindow::WriteBatchSummary()
{
    if (m_currentDetector)
        m_currentDetector->ComputePercentages();
    // Built without a window: it neither reads nor stores settings.
    CCreateCsvCollectionTableDlg merge;
    const QString summary = CBatchNames::BatchSummaryPath(BatchBaseName());
    // The Active column stays: the summary's statistics read it. The
    // merge has no found-only choice; the job files already follow the
    // export options.
    const SCsvMergeResult result =
        merge.MergeFiles(m_batchRun.csvFiles, summary, true, true, true, true);
    if (result.status == SCsvMergeResult::EStatus::Done
        || result.status == SCsvMergeResult::EStatus::NothingToDo)
        return;
    ShowWarningBox(this, QStringLiteral("WQM"),
                   tr("The batch summary could not be written to %1.\n\n%2")
                       .arg(QDir::toNativeSeparators(result.file.isEmpty() ? summary
                                                                           : result.file),
                            result.reason),
                   QMessageBox::Ok);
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
