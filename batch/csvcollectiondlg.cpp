/*
 * Lets the operator pick measurement CSV files and a destination, has CCsvMerge merge them, and
 * reports what was left out and why. The list widget and the destination field hold the selection;
 * Collect reads them back, gets consent through MayReplace and then calls MergeFiles, which fills
 * m_model for the statistics window. That order matters, since the merge itself replaces existing
 * files without a question. m_filesChanged tells whether the statistics need a new collection
 * first, and m_mayReplace remembers which existing files were agreed to or written here. Settings
 * are read at construction and stored on acceptance, both only when a configuration was given.
 */
#include "batch/csvcollectiondlg.h"

#include "batch/statisticwindow.h"
#include "core/veskconf.h"
#include "dialogs/messagebox.h"
#include "dialogs/uiservices.h"
#include "ui_csvcollectiondlg.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The message text, then the file and why it failed on lines of their own.
QString CsvCollectionFailure(const QString &text, const QString &file, const QString &reason)
{
    // Joined with plus rather than arg(), so a percent sign in the path or the reason is never
    // taken for a placeholder.
    QString message = text + QStringLiteral("\n\n") + QDir::toNativeSeparators(file);
    if (!reason.isEmpty())
        message += QLatin1Char('\n') + reason;
    return message;
}

// The files left out of a merge or counted once, by why.
QString CsvCollectionLeftOut(const SCsvMergeResult &result)
{
    return CCsvMerge::LeftOutText(
        result, [](const QString &file) { return QDir::toNativeSeparators(file); });
}

// The lines of the merged files that were not counted, per file, the first
// few files by name; empty when every line was read.
QString CsvCollectionDropped(const QList<QPair<QString, int>> &dropped)
{
    // At most ten files are named so that the box stays readable; with 12 files, ten lines are
    // followed by "... and 2 more".
    constexpr int kListed = 10;
    QStringList lines;
    for (int i = 0; i < dropped.size() && i < kListed; ++i) {
        const QString file = QDir::toNativeSeparators(dropped.at(i).first);
        const int n = dropped.at(i).second;
        // One pass for both values: a "%" in the path stays as it is.
        lines.append(n == 1 ? CCreateCsvCollectionTableDlg::tr(
                                  "1 line of %1 could not be read and is not counted.")
                                  .arg(file)
                            : CCreateCsvCollectionTableDlg::tr(
                                  "%1 lines of %2 could not be read and are not counted.")
                                  .arg(QString::number(n), file));
    }
    QString text = lines.join(QLatin1Char('\n'));
    if (dropped.size() > kListed)
        text += CCreateCsvCollectionTableDlg::tr("\n... and %1 more").arg(dropped.size() - kListed);
    return text;
}

// Makes the path absolute and cleans it, so "x/../a.csv" and "a.csv" give one key. This is a
// comparison of text: links are not resolved and letter case is kept, so another spelling of an
// agreed file is asked about again.
QString CsvCollectionKey(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// What may be replaced when collecting into destination: the file itself,
// and its statistics file only when agreed for this destination.
QString CsvCollectionKey(const QString &path, const QString &destination)
{
    // For destination /d/a.csv the table's key is "/d/a.csv" and the statistics file's is
    // "/d/a.csv", a line feed, then "/d/a-stats.csv". The destination a.csv.csv has the same
    // statistics path but another first half, so consent given for one table does not cover the
    // other.
    const QString key = CsvCollectionKey(path);
    return key == CsvCollectionKey(destination)
               ? key
               : CsvCollectionKey(destination) + QLatin1Char('\n') + key;
}

} // namespace

CCreateCsvCollectionTableDlg::CCreateCsvCollectionTableDlg(QWidget *parent, CVeskConf *conf,
                                                           CMaterialColorProvider *colors,
                                                           CMaterialDetectorBase *detector)
    : QDialog(parent, Qt::MSWindowsFixedSizeDialogHint)
    , m_conf(conf)
    , m_colors(colors)
    , m_detector(detector)
    , ui(std::make_unique<Ui::CCreateCsvCollectionTableDlg>())
{
    ui->setupUi(this);
    ui->btnMerge->hide();
    // Without a configuration, as in the batch run, the fields keep the form's defaults and
    // nothing is restored.
    if (m_conf) {
        // A restored list has not been merged by this dialog and m_model is still empty, so the
        // first request for statistics has to collect.
        m_filesChanged = true;
        ReadSettings();
    }
}

CCreateCsvCollectionTableDlg::~CCreateCsvCollectionTableDlg()
{
    // Detaches the window while m_model is still alive; the members are destroyed only after this
    // body.
    if (m_statWindow)
        m_statWindow->SetModel(nullptr);
}

// Needs m_conf to be set; the constructor checks it before calling.
void CCreateCsvCollectionTableDlg::ReadSettings()
{
    QStringList files;
    m_conf->GetStringList(QLatin1String(kListCsvMerge), files, false);
    ui->listCollection->addItems(files);
    ui->editDstFile->setText(m_conf->TextSetting(EKey::CsvMergeLastExportFilename));
    ui->checkIncActiveCol->setChecked(m_conf->BoolSetting(EKey::CsvMergeCheckIncActiveCol));
    ui->checkIncFirstHeader->setChecked(m_conf->BoolSetting(EKey::CsvMergeCheckIncFirstHeader));
    ui->checkIncHeader->setChecked(m_conf->BoolSetting(EKey::CsvMergeCheckIncHeader));
}

// The list widget is the one store of the selection. Each row's text is the path itself, and the
// row order is the order in which the files are merged.
QStringList CCreateCsvCollectionTableDlg::SelectedFiles() const
{
    QStringList files;
    for (int i = 0; i < ui->listCollection->count(); ++i)
        files.append(ui->listCollection->item(i)->text());
    return files;
}

void CCreateCsvCollectionTableDlg::on_btnSelectFiles_clicked()
{
    // Both cases of the extension: file names are case-sensitive here and
    // the measurement export writes ".csv".
    const QStringList files = CUiServices::Current().OpenFileNames(
        this, tr("Select Measurement Results to merge"), m_lastSourceFolder,
        tr("Measurements (*.CSV *.csv);;"));
    // A cancelled chooser leaves the list and the remembered folder as they were.
    if (files.isEmpty())
        return;
    m_lastSourceFolder = QFileInfo(files.first()).absolutePath();
    // Each file once in the list: a file there already, by this path or
    // another (a link, another spelling), is told and not added again.
    CCsvFileSet listed;
    for (const QString &file : SelectedFiles())
        listed.Add(file);
    QStringList added;
    QStringList repeated;
    // Add both tests and records, so the set has to be seeded with the listed files first. With
    // a.csv listed, choosing a.csv and b.csv puts b.csv in added and a.csv in repeated.
    for (const QString &file : files)
        (listed.Add(file) ? added : repeated).append(file);
    if (!added.isEmpty()) {
        ui->listCollection->addItems(added);
        // Set only when the list really grew; choosing nothing but repeated files keeps the
        // statistics of the last merge valid.
        m_filesChanged = true;
    }
    if (repeated.isEmpty())
        return;
    const QString text =
        repeated.size() == 1
            ? tr("%1 is in the list already and was not added again.")
                  .arg(QDir::toNativeSeparators(repeated.first()))
            : CCsvMerge::NameFiles(
                tr("These files are in the list already and were not added again:\n%1"), repeated,
                [](const QString &file) { return QDir::toNativeSeparators(file); });
    ShowInformationBox(this, tr("Select Measurement Results to merge"), text, QMessageBox::Ok);
}

void CCreateCsvCollectionTableDlg::on_btnClearSelection_clicked()
{
    ui->listCollection->clear();
}

void CCreateCsvCollectionTableDlg::on_btnBrowsDestination_clicked()
{
    const QString current = ui->editDstFile->text();
    const QString path = CUiServices::Current().SaveFilePath(
        this, tr("Destination file"), current.isEmpty() ? m_lastDestinationFolder : current,
        tr("Excel/CSV (*.csv);;"));
    if (path.isEmpty())
        return;
    // A destination restored by ReadSettings does not pass through here, so MayReplace asks about
    // it if the file exists.
    ui->editDstFile->setText(path);
    m_lastDestinationFolder = QFileInfo(path).absolutePath();
    // The chooser asked before handing over a file that is there; its
    // statistics file is asked about at Collect.
    if (QFileInfo::exists(path))
        m_mayReplace.append(CsvCollectionKey(path));
}

// Asks only about files the merge would replace and for which no key is held yet. ReplacedFiles
// gives none when an output is also an input; the answer is then true without a question, and the
// merge itself refuses with SameAsInput.
bool CCreateCsvCollectionTableDlg::MayReplace(const QStringList &files, const QString &destination)
{
    const QStringList replaced = CCsvMerge::ReplacedFiles(files, destination);
    // Starts true so that an empty list passes. One file without consent is enough to ask, and the
    // question then names every file that would be replaced, the agreed one too.
    bool agreed = true;
    for (const QString &file : replaced)
        agreed = agreed && m_mayReplace.contains(CsvCollectionKey(file, destination));
    if (agreed)
        return true;
    // One question naming every file that would be lost, so that No keeps both.
    const QString text = replaced.size() == 1
                             ? tr("%1 already exists.\nDo you want to replace it?")
                                   .arg(QDir::toNativeSeparators(replaced.first()))
                             : tr("%1 and %2 already exist.\nDo you want to replace them?")
                                   .arg(QDir::toNativeSeparators(replaced.at(0)),
                                        QDir::toNativeSeparators(replaced.at(1)));
    // No is the default button, and any answer but Yes leaves m_mayReplace unchanged, so the next
    // attempt asks again.
    if (CUiServices::Current().MessageBox(QMessageBox::Warning, this, tr("Destination file"), text,
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return false;
    for (const QString &file : replaced)
        m_mayReplace.append(CsvCollectionKey(file, destination));
    return true;
}

void CCreateCsvCollectionTableDlg::on_btnCollect_clicked()
{
    Collect();
}

bool CCreateCsvCollectionTableDlg::Collect()
{
    const QStringList files = SelectedFiles();
    if (files.isEmpty()) {
        ShowWarningBox(this, QString(), tr("Select source files first!"), QMessageBox::Ok);
        return false;
    }
    if (ui->editDstFile->text().isEmpty()) {
        ShowWarningBox(this, QString(), tr("Select a destination file first!"), QMessageBox::Ok);
        return false;
    }
    const QString destination = ui->editDstFile->text();
    if (!MayReplace(files, destination))
        return false;
    const SCsvMergeResult result =
        MergeFiles(files, destination, ui->checkIncHeader->isChecked(),
                   ui->checkIncFirstHeader->isChecked(), ui->checkIncActiveCol->isChecked(), false);
    // What this dialog wrote is its own: collecting again does not ask.
    using EStatus = SCsvMergeResult::EStatus;
    // Both states mean that the table was put in place; with StatsFailed only the second file is
    // lacking. A key may be stored twice without effect, as the list is only searched and purged.
    if (result.status == EStatus::Done || result.status == EStatus::StatsFailed)
        m_mayReplace.append(CsvCollectionKey(destination));
    if (result.status == EStatus::Done) {
        // The statistics file is this table's now, no longer another's.
        const QString stats = CsvCollectionKey(CCsvMerge::StatsPath(destination));
        // Drops every consent for this statistics file, whichever table it was given with. After
        // collecting into a.csv and then a.csv.csv, going back to a.csv asks about a-stats.csv
        // again, because it now holds the other table's figures. A plain key has no line feed and
        // stays, so a file agreed to as a destination is not affected.
        m_mayReplace.erase(std::remove_if(m_mayReplace.begin(), m_mayReplace.end(),
                                          [&stats](const QString &key) {
                                              return key.endsWith(QLatin1Char('\n') + stats);
                                          }),
                           m_mayReplace.end());
        m_mayReplace.append(CsvCollectionKey(CCsvMerge::StatsPath(destination), destination));
    }
    return true;
}

SCsvMergeResult CCreateCsvCollectionTableDlg::MergeFiles(const QStringList &files,
                                                         const QString &destination,
                                                         bool includeHeader, bool firstHeaderOnly,
                                                         bool includeActive, bool quiet)
{
    using EStatus = SCsvMergeResult::EStatus;
    SCsvMergeOptions options;
    options.includeHeader = includeHeader;
    options.firstHeaderOnly = firstHeaderOnly;
    options.includeActive = includeActive;
    const SCsvMergeResult result = CCsvMerge::MergeFiles(files, destination, options, &m_model);
    // After any other status the flag keeps its value. A table written without its statistics
    // file, for example, does not count as a complete merge.
    if (result.status == EStatus::Done)
        m_filesChanged = false;
    // The model and the flag are up to date by now; a quiet caller skips only the message boxes.
    if (quiet)
        return result;

    // Shown whatever the status, one box per file: a file whose reading broke off can still have
    // been merged with the rows read before that.
    for (const auto &error : result.readErrors) {
        QString text = tr("Error during merge: %s");
        text.replace(QLatin1String("%s"), error.second);
        CUiServices::Current().MessageBox(QMessageBox::Critical, this, tr("Merge Files"),
                                          text + QStringLiteral("\n\n")
                                              + QDir::toNativeSeparators(error.first),
                                          QMessageBox::Ok, QMessageBox::NoButton);
    }
    switch (result.status) {
    // Comes back for an empty list or destination, which Collect has already warned about.
    case EStatus::NothingToDo:
        break;
    case EStatus::SameAsInput:
        ShowWarningBox(this, QString(),
                       CsvCollectionFailure(tr("The destination must not be one of the files to "
                                               "collect; choose another destination file."),
                                            result.file, QString()),
                       QMessageBox::Ok);
        break;
    case EStatus::TableFailed:
        ShowWarningBox(this, QString(),
                       CsvCollectionFailure(tr("Can not open destination file fro writing!"),
                                            result.file, result.reason),
                       QMessageBox::Ok);
        break;
    case EStatus::StatsFailed:
        ShowWarningBox(this, QString(),
                       CsvCollectionFailure(tr("Can not open stat destination file fro writing!"),
                                            result.file, result.reason),
                       QMessageBox::Ok);
        break;
    // The replacement was cancelled, so a table already at the destination is still whole. The
    // files are listed by cause instead of showing the general reason in the result.
    case EStatus::NothingRead:
        ShowWarningBox(this, QString(), CsvCollectionLeftOut(result), QMessageBox::Ok);
        break;
    case EStatus::Done: {
        // Only the files in the table count; the others are named, and so
        // are the files with lines that are not counted.
        const QString merged = tr("%1 files sucessfully merged!").arg(result.merged);
        // Plain confirmation is kept for a merge that used every file and every line. With five
        // files listed, one of them twice and one cut short, the text says 3 and goes out as a
        // warning with both causes.
        if (result.notMerged.isEmpty() && result.repeated.isEmpty()
            && result.droppedLines.isEmpty()) {
            ShowInformationBox(this, tr("Merge Files"), merged, QMessageBox::Ok);
            break;
        }
        QString text = merged;
        if (!result.notMerged.isEmpty() || !result.repeated.isEmpty())
            text += QStringLiteral("\n\n") + CsvCollectionLeftOut(result);
        if (!result.droppedLines.isEmpty())
            text += QStringLiteral("\n\n") + CsvCollectionDropped(result.droppedLines);
        ShowWarningBox(this, QString(), text, QMessageBox::Ok);
        break;
    }
    }
    return result;
}

void CCreateCsvCollectionTableDlg::on_btnShowStats_clicked()
{
    // The statistics of files not collected would pass for the selection's.
    if (m_filesChanged && !Collect())
        return;
    if (!m_statWindow)
        m_statWindow = std::make_unique<CStatisticWindow>(this, m_colors, m_detector);
    // Handed over at each showing, not just when the window is built: templateHost is a public
    // field that can be set later, and the window is kept and reused.
    m_statWindow->templateHost = templateHost;
    m_statWindow->SetModel(&m_model);
    if (m_conf)
        m_statWindow->logoPath = m_conf->TextSetting(EKey::LogoPath);
    m_statWindow->show();
    m_statWindow->UpdateView();
}

void CCreateCsvCollectionTableDlg::done(int result)
{
    // The window goes with the dialog, without finishing on its own.
    if (m_statWindow && m_statWindow->isVisible())
        m_statWindow->close();
    // Comes last because the base class emits accepted from here, so the settings are stored after
    // the statistics window has closed.
    QDialog::done(result);
}

void CCreateCsvCollectionTableDlg::on_btnMerge_clicked()
{
    // The button stays hidden; there is no built-in list to merge.
}

// No connect call is written for this slot: setupUi connects slots by the pattern on, object name,
// signal name. Renaming it would silently stop the settings from being stored.
void CCreateCsvCollectionTableDlg::on_CCreateCsvCollectionTableDlg_accepted()
{
    if (!m_conf)
        return;
    QStringList files = SelectedFiles();
    // Stored paths use forward slashes whichever way they were entered; this changes the copy, not
    // the rows in the list.
    for (QString &file : files)
        file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    m_conf->SetStringList(QLatin1String(kListCsvMerge), files, true);
    m_conf->SetSetting(EKey::CsvMergeLastExportFilename, ui->editDstFile->text());
    m_conf->SetSetting(EKey::CsvMergeCheckIncActiveCol, ui->checkIncActiveCol->isChecked());
    m_conf->SetSetting(EKey::CsvMergeCheckIncFirstHeader, ui->checkIncFirstHeader->isChecked());
    m_conf->SetSetting(EKey::CsvMergeCheckIncHeader, ui->checkIncHeader->isChecked());
}
