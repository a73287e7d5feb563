/*
 * Wraps the generated form and returns its name field's text as typed.
 */
#include "batch/newbatchdlg.h"

#include "ui_newbatchdlg.h"

NewBatchDlg::NewBatchDlg(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::NewBatchDlg>())
{
    ui->setupUi(this);
}

// Defaulted here, where the form's type is complete, as unique_ptr needs to delete it.
NewBatchDlg::~NewBatchDlg() = default;

QString NewBatchDlg::Name() const
{
    return ui->editNewName->text();
}
