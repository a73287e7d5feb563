/*
 * Lets the operator pick one spectrum file or a numbered series, and the slots for it, and hands
 * the choice back through the caller's arguments. ChooseSpectra fills the form, blocks while the
 * dialog runs and reads the form back only on acceptance. Meanwhile a click in the tree points the
 * file list at a folder, and a click in the list fills the name field, whose change in turn resets
 * the list's filter. The tree's current entry and m_shownFolder together decide the folder
 * returned.
 */
#include "dialogs/specopendlgdesktop.h"

#include "core/veskconf.h"
#include "dialogs/foldertreefollower.h"
#include "dialogs/messagebox.h"
#include "dialogs/uiservices.h"
#include "ui_specopendlgdesktop.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QIntValidator>
#include <QRect>
#include <initializer_list>

namespace {

const char *const kWindowName = "SpecOpenDialog";
const QString kSpc = QStringLiteral(".SPC");
// An empty end field loads this many names from the start on.
constexpr int kDefaultSeriesEnd = 1000;

} // namespace

CSpecOpenDlgDesktop::CSpecOpenDlgDesktop(CVeskConf *conf, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::CSpecOpenDlgDesktop>())
    , m_folderModel(new QFileSystemModel(this))
    , m_fileModel(new QFileSystemModel(this))
    , m_conf(conf)
{
    // Also connects the on_<object>_<signal> slots by name, so renaming a widget in the form or a
    // slot here cuts the connection without a build error.
    ui->setupUi(this);
    if (m_conf)
        m_conf->RestoreWindowPos(this, QString::fromLatin1(kWindowName), QRect());
    const QString start = m_conf ? m_conf->SpectraDir() : QString();

    m_folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // The tree shows the whole hierarchy; the model sorts only below its
    // root path, so that is the top, not the start folder.
    m_folderModel->setRootPath(QDir::rootPath());
    ui->treeView->setModel(m_folderModel);
    // Through the view, so that its sort indicator agrees: a sorting view
    // re-sorts a new model by its indicator, which starts descending.
    ui->treeView->sortByColumn(0, Qt::AscendingOrder);
    new CFolderTreeFollower(ui->treeView, this);
    ui->treeView->setCurrentIndex(m_folderModel->index(start));
    // Size, type and date; only the name column stays.
    for (int column : {1, 2, 3})
        ui->treeView->hideColumn(column);
    ui->treeView->setColumnWidth(0, 300);

    m_fileModel->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    m_fileModel->setNameFilters({QStringLiteral("*.spc"), QStringLiteral("*.SPC")});
    m_fileModel->setRootPath(start);
    m_fileModel->sort(0, Qt::AscendingOrder);
    ui->listView->setModel(m_fileModel);
    ui->listView->setRootIndex(m_fileModel->index(start));
    // Must follow each change of the list's root, as ResultFolder falls back on it.
    m_shownFolder = start;

    ui->multiStart->setValidator(new QIntValidator(0, 100, this));
    ui->multiEnd->setValidator(new QIntValidator(0, 100, this));
    ui->startSlot->setValidator(new QIntValidator(0, 72, this));
}

// The geometry is saved however the dialog ended, cancelled included, so the configuration must
// outlive the dialog.
CSpecOpenDlgDesktop::~CSpecOpenDlgDesktop()
{
    if (m_conf)
        m_conf->SaveWindowPos(this, QString::fromLatin1(kWindowName));
}

int CSpecOpenDlgDesktop::ChooseSpectra(QString &folder, QStringList &files, bool singleSpectrum,
                                       int *startSlot, int *endSlot, QString *name, int *slotMode,
                                       int nextFreeSlot, bool *multiLoad)
{
    // Stored before the dialog runs, because on_slotSelFree_clicked needs it meanwhile and
    // WriteSlots afterwards.
    m_nextFreeSlot = nextFreeSlot;
    if (singleSpectrum) {
        // Hiding the box is not enough: its state is read after the run and would still ask for a
        // series.
        ui->checkMulti->setChecked(false);
        for (QWidget *w : std::initializer_list<QWidget *>{
                 ui->checkMulti, ui->lblMultiStart, ui->multiStart, ui->lblMultiEnd, ui->multiEnd,
                 ui->lblStartslot, ui->slotSel, ui->slotSelFree, ui->slotSelNo, ui->startSlot,
                 ui->lblEndSlot, ui->endSlot})
            w->hide();
        // Their spacers would keep the two empty rows open.
        ui->horizontalSpacer->changeSize(0, 0);
        ui->horizontalSpacer_2->changeSize(0, 0);
        setWindowTitle(tr("Load Spectrum"));
    }
    if (!folder.isEmpty())
        ShowFolder(folder);
    // A changed text triggers on_filterEdit_textChanged, so the list is filtered by the caller's
    // name from the start.
    if (name)
        ui->filterEdit->setText(*name);
    // Remembered so that on_slotSel_clicked can put it back after another choice has overwritten
    // the field.
    m_selectedSlot = startSlot ? *startSlot : 0;
    if (multiLoad && !singleSpectrum)
        ui->checkMulti->setChecked(*multiLoad);
    ui->startSlot->setText(QString::number(m_selectedSlot));
    if (endSlot)
        ui->endSlot->setText(QString::number(*endSlot));
    // Checking a button from code emits no clicked signal, so the slot handlers do not run and the
    // start slot set above stays in the field.
    if (slotMode) {
        switch (*slotMode) {
        case 0:
            ui->slotSel->setChecked(true);
            break;
        case 1:
            ui->slotSelFree->setChecked(true);
            break;
        case 2:
            ui->slotSelNo->setChecked(true);
            break;
        default:
            break;
        }
    }

    // Returning here leaves every argument as the caller passed it.
    if (CUiServices::Current().Exec(this) <= 0)
        return 0;

    const QString result = ResultFolder();
    if (!result.isEmpty())
        folder = result;
    const bool multi = ui->checkMulti->isChecked();
    if (multiLoad)
        *multiLoad = multi;
    const QString text = ui->filterEdit->text();
    // Appended, so names already in the caller's list stay ahead of the new ones.
    if (multi)
        files += SeriesNames(text, ui->multiStart->text(), ui->multiEnd->text());
    else
        files.append(text);
    if (name)
        *name = text;
    WriteSlots(startSlot, endSlot, slotMode);
    return 1;
}

// "ab" gives "AB*.SPC", an empty text "*.SPC"; a text that already contains the extension gets
// nothing added, so "a1.spc" gives "A1.SPC".
QString CSpecOpenDlgDesktop::NameFilter(const QString &text)
{
    QString filter = text.toUpper();
    if (!filter.contains(kSpc, Qt::CaseInsensitive))
        filter += QStringLiteral("*") + kSpc;
    return filter;
}

QStringList CSpecOpenDlgDesktop::SeriesNames(const QString &base, const QString &startText,
                                             const QString &endText)
{
    // Text that is no number counts 0, like the empty start.
    const int start = startText.toInt();
    // The default is the last number, not a count: start 5 with an empty end gives 5 to 1000,
    // which is 996 names.
    const int end = endText.isEmpty() ? kDefaultSeriesEnd : endText.toInt();
    QStringList names;
    // The end is included: base "A" from 2 to 4 gives A2.SPC, A3.SPC and A4.SPC. Whether such
    // files exist is not checked here.
    for (int i = start; i <= end; ++i)
        names.append(base + QString::number(i) + kSpc);
    return names;
}

void CSpecOpenDlgDesktop::ShowFolder(const QString &folder)
{
    // A remembered folder that has gone since has no entry to show: the
    // dialog stays where it is, so the list and the result still agree.
    if (!QFileInfo(folder).isDir())
        return;
    ui->treeView->setCurrentIndex(m_folderModel->index(folder));
    ui->treeView->sortByColumn(0, Qt::AscendingOrder);
    // Setting the current index emits no clicked signal, so the list is moved to the folder by
    // calling the slot directly.
    on_treeView_clicked(ui->treeView->currentIndex());
}

QString CSpecOpenDlgDesktop::ResultFolder() const
{
    const QModelIndex current = ui->treeView->currentIndex();
    QString path =
        current.isValid() ? m_folderModel->fileInfo(current).absoluteFilePath() : QString();
    // The start folder may not exist, and then has no current entry; an
    // empty path would turn into "/", the file system's root.
    if (path.isEmpty())
        path = m_shownFolder;
    if (path.isEmpty())
        return QString();
    // The names returned are relative to this folder, so it must end in one slash: "/data" becomes
    // "/data/", while the root "/" stays as it is.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// Radio buttons hidden in single-spectrum mode still count here, as hiding does not change their
// checked state.
void CSpecOpenDlgDesktop::WriteSlots(int *startSlot, int *endSlot, int *slotMode) const
{
    if (slotMode)
        *slotMode = ui->slotSel->isChecked() ? 0 : 1;
    if (startSlot) {
        bool ok = false;
        const int typed = ui->startSlot->text().toInt(&ok);
        // The radio buttons outrank the typed number, which counts only when neither of these two
        // is checked; a text that is no number then leaves the caller's value alone.
        if (ui->slotSel->isChecked())
            *startSlot = -1;
        else if (ui->slotSelFree->isChecked())
            *startSlot = m_nextFreeSlot;
        else if (ok)
            *startSlot = typed;
    }
    if (endSlot) {
        bool ok = false;
        const int typed = ui->endSlot->text().toInt(&ok);
        if (ok)
            *endSlot = typed;
    }
}

void CSpecOpenDlgDesktop::on_treeView_clicked(const QModelIndex &index)
{
    const QString path =
        index.isValid() ? m_folderModel->fileInfo(index).absoluteFilePath() : QString();
    // The root path comes first, so that the model watches and reads the folder the view is then
    // rooted at.
    m_fileModel->setRootPath(path);
    ui->listView->setRootIndex(m_fileModel->index(path));
    m_fileModel->sort(0, Qt::AscendingOrder);
    m_shownFolder = path;
}

// Runs for typed text and for names set by code alike, so picking a file also narrows the filter
// to its name.
void CSpecOpenDlgDesktop::on_filterEdit_textChanged(const QString &text)
{
    m_fileModel->setNameFilters({NameFilter(text)});
}

void CSpecOpenDlgDesktop::on_listView_clicked(const QModelIndex &index)
{
    // Only files are names; the list shows a folder only when it has no
    // folder of its own (the file system's top).
    if (!index.isValid() || m_fileModel->isDir(index))
        return;
    QString name = m_fileModel->fileName(index);
    // SeriesNames adds number and extension itself, so a series needs the bare base: "A.SPC"
    // becomes "A", which then gives "A0.SPC" and so on.
    if (ui->checkMulti->isChecked())
        name.remove(kSpc, Qt::CaseInsensitive);
    ui->filterEdit->setText(name);
}

// Unchecking does not put the extension back into the field.
void CSpecOpenDlgDesktop::on_checkMulti_clicked(bool checked)
{
    if (checked)
        ui->filterEdit->setText(ui->filterEdit->text().remove(kSpc, Qt::CaseInsensitive));
}

void CSpecOpenDlgDesktop::on_buttonBox_accepted()
{
    if (!ui->filterEdit->text().isEmpty()) {
        accept();
        return;
    }
    // The dialog stays open, so an acceptance through this slot never carries an empty name.
    ShowWarningBox(this, QString(), tr("Please choose a spectrum first!"), QMessageBox::Ok);
}

void CSpecOpenDlgDesktop::on_listView_doubleClicked(const QModelIndex &index)
{
    if (!index.isValid() || m_fileModel->isDir(index))
        return;
    // Cleared before accepting, since ChooseSpectra reads the box afterwards and would build a
    // series.
    ui->checkMulti->setChecked(false);
    on_buttonBox_accepted();
}

void CSpecOpenDlgDesktop::on_slotSelFree_clicked(bool checked)
{
    // For display: with this button checked, WriteSlots returns m_nextFreeSlot whatever the field
    // holds.
    if (checked)
        ui->startSlot->setText(QString::number(m_nextFreeSlot));
}

void CSpecOpenDlgDesktop::on_slotSel_clicked(bool checked)
{
    // Shows the slot the caller passed in, although WriteSlots reports this choice as -1.
    if (checked)
        ui->startSlot->setText(QString::number(m_selectedSlot));
}
