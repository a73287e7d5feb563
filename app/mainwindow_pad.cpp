// The result pad and the measurement CSV of the main window.
#include "app/mainwindow.h"

#include "app/resultfiles.h"
#include "batch/exportdetailsdlg.h"
#include "core/filedialogrules.h"
#include "dialogs/messagebox.h"
#include "dialogs/screenmessage.h"
#include "dialogs/textinputdlg.h"
#include "dialogs/uiservices.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>

void MainWindow::on_btnSavePad_clicked()
{
    Beep(0);
    // The pad loads back as a whole measurement's counts.
    if (Refused(ERefuse::Unwhole, tr("saving the results")))
        return;
    const int shown = m_shown.Generation();
    const auto refusedAfterDialog = [this, shown] {
        return RefusedAfterDialog(tr("saving the results"), shown, tr("saved"));
    };
    QString name;
    for (;;) {
        if (QTextInputDlg::GetText(QStringLiteral("Save Results"), name, this, this,
                                   CResultPad::kMaxNameLength, nullptr, false)
            == 0)
            return;
        // The name was typed for the measurement on show when it was asked.
        if (refusedAfterDialog())
            return;
        if (!CResultPad::IsValidName(name)) {
            CScreenMessage::ShowMessage(QStringLiteral("Invalid name!"), 2000, 0);
            continue;
        }
        const QString folder = CResultPad::Folder(DataFolder());
        if (folder.isEmpty())
            return;
        QDir().mkdir(folder);
        const QString path = CResultPad::SavePath(folder, name);
        if (QFileInfo::exists(path)) {
            const int overwrite =
                CScreenMessage::ShowMessage(QStringLiteral("File already exists! Overwrite?"), 0,
                                            QDialogButtonBox::Yes | QDialogButtonBox::No);
            Beep(0);
            if (!overwrite)
                continue; // the name stays in the keyboard
            if (refusedAfterDialog())
                return;
        }
        QString error;
        bool written = false;
        {
            CLockGuard guard(m_detector);
            written = CResultPad::Write(path, *m_detector.GetMaterials(), &error);
        }
        if (!written)
            ShowWarningBox(this, QString(),
                           tr("The results could not be saved to\n%1\n\n%2")
                               .arg(QDir::toNativeSeparators(path), error),
                           QMessageBox::Ok);
        return;
    }
}

void MainWindow::on_btnLoadPad_clicked()
{
    Beep(0);
    // The pad sets the counters a running measurement or batch job counts
    // into: its result would be neither.
    if (Refused(ERefuse::Running, tr("loading results")))
        return;
    ResetResultView(false);
    const QString folder = CResultPad::Folder(DataFolder());
    if (folder.isEmpty())
        return;
    QDir().mkdir(folder);
    // The touch file chooser is still to come; the file chooser of the
    // desktop stands in, opened on the same folder (the data folder when it
    // could not be made).
    const QString chosen = CUiServices::Current().OpenFileName(
        this, QStringLiteral("Open Results"), CFileDialogRules::StartFolder(folder, DataFolder()),
        CResultPad::kFilter);
    // The device may have begun a run while the chooser was open.
    if (chosen.isEmpty() || Refused(ERefuse::Running, tr("loading results")))
        return;
    const QString path = CResultPad::LoadPath(folder, chosen);
    QList<CResultPad::SLine> lines;
    // A pad of a measurement without hits is saved empty and loads as
    // such; a file with text but no line of counts is no pad.
    if (!CResultPad::Read(path, &lines) || (lines.isEmpty() && QFileInfo(path).size() > 0)) {
        ShowWarningBox(this, QString(),
                       tr("The result file could not be read:\n%1")
                           .arg(QDir::toNativeSeparators(path)),
                       QMessageBox::Ok);
        return; // counters already reset, the view is not rebuilt
    }
    if (m_currentDetector)
        CResultPad::Apply(lines, *m_currentDetector);
    UpdateResultView(true);
}

bool MainWindow::ExportMeasureResults(const QString &path, bool silent, QString *error,
                                      int shown)
{
    if (error)
        error->clear();
    if (shown < 0)
        shown = m_shown.Generation();
    // A run changes the counters with every spectrum and its start clears
    // the last measurement's: the file would hold neither, nor would it
    // hold what was on show when asked once a run has come and gone. The
    // batch writes its job files silently, between its runs.
    const auto refused = [&] {
        return !silent && RefusedAfterDialog(tr("exporting the results"), shown, tr("exported"));
    };
    if (refused())
        return false;
    const QFileInfo info(path);
    // Built on every call, shown or not; accepting stores its choices in
    // the run-wide options.
    CExcelExportDetailsDlg options(this);
    if (!silent && !CExcelExportDetailsDlg::ExportOptionsNeverAsk
        && CUiServices::Current().Exec(&options) != QDialog::Accepted)
        return false;
    // The device may have begun a run while the options were open.
    if (refused())
        return false;
    m_conf.SetSetting(EKey::LastExportSavePath, info.absolutePath());
    m_conf.SetSetting(EKey::LastExportSaveName, info.fileName());

    QString reason;
    {
        CLockGuard guard(m_detector);
        if (CResultCsv::WriteFile(path, *m_detector.GetMaterials(),
                                  CExcelExportDetailsDlg::ExportAllPolymers,
                                  CResultCsv::NumberLocale(), &reason))
            return true;
    }
    qDebug() << "- Error, unable to open" << path << "for output";
    // A cancel above says nothing; a failed write always has a reason.
    if (reason.isEmpty())
        reason = tr("Unknown error");
    if (error)
        *error = reason;
    if (!silent)
        ShowWarningBox(this, QString(),
                       tr("The measurement results could not be exported to\n%1\n\n%2")
                           .arg(QDir::toNativeSeparators(path), reason),
                       QMessageBox::Ok);
    return false;
}

void MainWindow::on_actionExport_Measurement_Results_triggered()
{
    if (Refused(ERefuse::Unwhole, tr("exporting the results")))
        return;
    const int shown = m_shown.Generation();
    const QString start =
        CFileDialogRules::StartPath(m_conf.TextSetting(EKey::LastExportSavePath),
                                    m_conf.TextSetting(EKey::LastExportSaveName), DataFolder());
    const QString path = CUiServices::Current().SaveFilePath(
        this, QStringLiteral("Export Measure Results"), start,
        QStringLiteral("Measure Results Excel (*.csv);;Measure Results Text(*.txt)"));
    // Checked again by the export: the device may have begun a run while
    // the chooser was open.
    if (!path.isEmpty())
        ExportMeasureResults(path, false, nullptr, shown);
}

