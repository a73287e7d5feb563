#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDataTransferMgr;
}

// An empty dialog form kept for the data transfer; nothing opens it yet.
class CDataTransferMgr : public QDialog
{
    Q_OBJECT

public:
    explicit CDataTransferMgr(QWidget *parent = nullptr);
    ~CDataTransferMgr() override;

private:
    std::unique_ptr<Ui::CDataTransferMgr> ui;
};
