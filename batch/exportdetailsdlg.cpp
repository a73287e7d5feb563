/*
 * Asks how to export and keeps the answers in static members, so a new dialog opens with the
 * choices last accepted until ResetOptions restores the defaults.
 */
#include "batch/exportdetailsdlg.h"

#include "ui_exportdetailsdlg.h"

bool CExcelExportDetailsDlg::ExportAllPolymers = true;
bool CExcelExportDetailsDlg::ExportOptionsFirstUse = true;
bool CExcelExportDetailsDlg::ExportOptionsNeverAsk = false;

void CExcelExportDetailsDlg::ResetOptions()
{
    ExportAllPolymers = true;
    ExportOptionsFirstUse = true;
    ExportOptionsNeverAsk = false;
}

CExcelExportDetailsDlg::CExcelExportDetailsDlg(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::CExcelExportDetailsDlg>())
{
    // The form connects the accepted slot by name to the dialog itself.
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    ui->radioAll->setChecked(ExportAllPolymers);
    ui->radioFounds->setChecked(!ExportAllPolymers);
    // Ticked on the first showing of a run.
    ui->checkAsk->setChecked(ExportOptionsNeverAsk || ExportOptionsFirstUse);
}

CExcelExportDetailsDlg::~CExcelExportDetailsDlg() = default;

// Cancelling emits no accepted signal, so the statics keep their values and a first showing still
// counts as first next time.
void CExcelExportDetailsDlg::on_CExcelExportDetailsDlg_accepted()
{
    ExportAllPolymers = ui->radioAll->isChecked();
    // From here the tick follows ExportOptionsNeverAsk alone: accepting with the box cleared opens
    // the next dialog unticked.
    ExportOptionsFirstUse = false;
    ExportOptionsNeverAsk = ui->checkAsk->isChecked();
}
