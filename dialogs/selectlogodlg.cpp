/*
 * Lets the operator name a logo file: SelectLogo fills the line edit, runs the dialog through
 * CUiServices and hands the text back only on acceptance.
 */
#include "dialogs/selectlogodlg.h"

#include "dialogs/uiservices.h"
#include "ui_selectlogodlg.h"

CSelectLogoDlg::CSelectLogoDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , ui(std::make_unique<Ui::CSelectLogoDlg>())
{
    ui->setupUi(this);
}

CSelectLogoDlg::~CSelectLogoDlg() = default;

int CSelectLogoDlg::SelectLogo(QString &path)
{
    ui->logoPath->setText(path);
    if (CUiServices::Current().Exec(this) != QDialog::Accepted)
        return 0;
    path = ui->logoPath->text();
    return 1;
}

// Connected by its name in setupUi, so a renamed slot or button would lose the click.
void CSelectLogoDlg::on_btnSearch_clicked()
{
    const QString file =
        CUiServices::Current().OpenFileName(this, QStringLiteral("Select logo file"), QString(),
                                            QStringLiteral("Images (*.png *.jpg)"));
    if (!file.isEmpty())
        ui->logoPath->setText(file);
}
