#include "dialogs/specsavedlgdesktop.h"

#include "dialogs/foldertreefollower.h"
#include "dialogs/messagebox.h"
#include "dialogs/uiservices.h"
#include "dialogs/uppercasevalidator.h"
#include "ui_specsavedlgdesktop.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIntValidator>

CSpecSaveDlgDesktop::CSpecSaveDlgDesktop(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::CSpecSaveDlgDesktop>())
    , m_folderModel(new QFileSystemModel(this))
    , m_nameValidator(new UppercaseValidator(this))
{
    ui->setupUi(this);
    m_folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // The tree shows the whole hierarchy; the model sorts only below its
    // root path, so that is the top, not the target folder.
    m_folderModel->setRootPath(QDir::rootPath());
    ui->treeView->setModel(m_folderModel);
    // Through the view, so that its sort indicator agrees: a sorting view
    // re-sorts a new model by its indicator, which starts descending.
    ui->treeView->sortByColumn(0, Qt::AscendingOrder);
    new CFolderTreeFollower(ui->treeView, this);
    for (int column : {1, 2, 3})
        ui->treeView->hideColumn(column);
    ui->treeView->setColumnWidth(0, 300);

    ui->filterEdit->setValidator(m_nameValidator);
    ui->multiStart->setValidator(new QIntValidator(0, 100, this));
}

CSpecSaveDlgDesktop::~CSpecSaveDlgDesktop() = default;

int CSpecSaveDlgDesktop::ChooseTarget(QString &folder, QString &name, int &startNumber)
{
    ui->targetFolder->setText(folder);
    // A line edit validates a set text as well; the caller's name is shown
    // as it is until the operator edits it.
    ui->filterEdit->setValidator(nullptr);
    ui->filterEdit->setText(name);
    ui->filterEdit->setValidator(m_nameValidator);
    // Only an absolute folder moves the tree: a relative one would be shown
    // against the process's working directory.
    if (!folder.isEmpty() && QDir::isAbsolutePath(folder))
        ui->treeView->setCurrentIndex(m_folderModel->index(folder));
    ui->multiStart->setText(QString::number(startNumber));

    if (CUiServices::Current().Exec(this) < 1)
        return 0;
    folder = ui->targetFolder->text();
    name = ui->filterEdit->text();
    startNumber = ui->multiStart->text().toInt(); // 0 when empty or no number
    return 1;
}

void CSpecSaveDlgDesktop::on_treeView_clicked(const QModelIndex &index)
{
    if (index.isValid())
        ui->targetFolder->setText(m_folderModel->fileInfo(index).absoluteFilePath());
}

void CSpecSaveDlgDesktop::on_btnAccept_clicked()
{
    const QString name = ui->filterEdit->text();
    if (name.isEmpty()) {
        Warn(tr("Enter a Spec name first!"));
        return;
    }
    // The files are written to folder + "/" + name + number: a separator
    // in the name would put them outside the chosen folder.
    if (name.contains(QLatin1Char('/'))) {
        Warn(tr("The Spec name must not contain \"/\"!"));
        return;
    }
    const QString target = ui->targetFolder->text();
    // An empty or relative text would be resolved against the process's
    // working directory, a folder the operator never chose: nothing is
    // created there and the dialog stays open.
    if (target.isEmpty() || QDir::isRelativePath(target)) {
        Warn(tr("Target folder does not exist!"));
        return;
    }
    if (!QDir(target).exists()) {
        QDir().mkpath(target);
        if (!QDir(target).exists())
            Warn(tr("Unable to create target folder!"));
    }
    if (QDir(target).exists())
        accept();
    else
        Warn(tr("Target folder does not exist!"));
}

void CSpecSaveDlgDesktop::Warn(const QString &text)
{
    ShowWarningBox(this, tr("Vesk"), text, QMessageBox::Ok);
}
