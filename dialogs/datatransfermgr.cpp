/*
 * Builds the dialog from its generated form; no behaviour is added here.
 */
#include "dialogs/datatransfermgr.h"

#include "ui_datatransfermgr.h"

CDataTransferMgr::CDataTransferMgr(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::CDataTransferMgr>())
{
    ui->setupUi(this);
}

CDataTransferMgr::~CDataTransferMgr() = default;
