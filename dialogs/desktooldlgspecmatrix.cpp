/*
 * Gathers the spectrum files of one folder into a single matrix file. Two handlers fill the source
 * and destination fields through the choosers of CUiServices, and the third checks both fields,
 * tries the destination for writing and passes the files on to CSpecMatrixFile. The two text
 * fields are all that the handlers share, so a run works with whatever they show at that moment.
 * Problems and results both end in a message box.
 */
#include "dialogs/desktooldlgspecmatrix.h"

#include "core/filedialogrules.h"
#include "core/unreadspectra.h"
#include "dialogs/specmatrixfile.h"
#include "dialogs/uiservices.h"
#include "ui_desktooldlgspecmatrix.h"

#include <QDir>
#include <QFileInfo>

CDeskToolDlgSpecMatrix::CDeskToolDlgSpecMatrix(QWidget *parent)
    : QDialog(parent, Qt::MSWindowsFixedSizeDialogHint)
    , ui(std::make_unique<Ui::CDeskToolDlgSpecMatrix>())
{
    ui->setupUi(this);
}

// Defaulted here, where the form's type is complete: unique_ptr needs that to delete it.
CDeskToolDlgSpecMatrix::~CDeskToolDlgSpecMatrix() = default;

void CDeskToolDlgSpecMatrix::on_btnSelSourceFolder_clicked()
{
    const QString folder = CUiServices::Current().ExistingDirectory(
        this, QString(), CFileDialogRules::StartFolder(ui->editSourceFolder->text(), QString()));
    // An empty answer keeps the folder chosen before, unlike the destination below.
    if (!folder.isEmpty())
        ui->editSourceFolder->setText(folder);
}

void CDeskToolDlgSpecMatrix::on_btnSelDestFile_clicked()
{
    // A cancelled chooser clears the field on purpose: Start then asks for
    // a destination instead of writing to a file the operator gave up.
    const QString current = ui->editDestination->text();
    // An existing destination offers its own folder: "/a/b/m.int" gives "/a/b". The empty case is
    // caught first because QFileInfo would turn it into the working directory.
    const QString start = CFileDialogRules::StartFolder(
        current.isEmpty() ? QString() : QFileInfo(current).absolutePath(),
        ui->editSourceFolder->text());
    ui->editDestination->setText(CUiServices::Current().SaveFilePath(
        this, tr("Target spectrum matrix file"), start, QStringLiteral("Specrum-Matrix (*.int)")));
}

void CDeskToolDlgSpecMatrix::on_pushButton_clicked()
{
    const QString source = ui->editSourceFolder->text();
    const QString destination = ui->editDestination->text();
    if (source.isEmpty()) {
        Warn(tr("Select a source folder first!"));
        return;
    }
    if (destination.isEmpty()) {
        Warn(tr("Select a destination file first!"));
        return;
    }
    const QString cannotWrite = tr("Can not open destination file fro writing!");
    if (!CSpecMatrixFile::CanWrite(destination)) {
        Warn(cannotWrite);
        return;
    }
    // The progress range counts from zero, so five files give 0 to 4.
    const QFileInfoList files = CSpecMatrixFile::SpectrumFiles(source);
    // No files: the range collapses to 0.
    ui->progressBar->setRange(0, qMax(0, files.size() - 1));
    int lines = 0;
    QString error;
    QStringList unread;
    const bool written = CSpecMatrixFile::Write(
        files, destination, &lines, &error, [this](int i) { ui->progressBar->setValue(i); },
        &unread);
    if (!written) {
        Warn(cannotWrite);
        return;
    }
    const QString collected = QStringLiteral("%1 Spectra sucessfully collected.\n").arg(lines);
    if (unread.isEmpty()) {
        CUiServices::Current().MessageBox(QMessageBox::Information, this, QString(), collected,
                                          QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    // The files left out are named the way the slot loads name theirs.
    CUnreadSpectra report;
    for (const QString &path : qAsConst(unread))
        report.Failed(QDir::toNativeSeparators(path), true);
    Warn(collected + report.Text());
}

void CDeskToolDlgSpecMatrix::Warn(const QString &text)
{
    CUiServices::Current().MessageBox(QMessageBox::Warning, this, QString(), text, QMessageBox::Ok,
                                      QMessageBox::NoButton);
}
