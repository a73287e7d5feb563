#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class NewBatchDlg;
}

// Asks for the name of a new batch.
class NewBatchDlg : public QDialog
{
    Q_OBJECT

public:
    explicit NewBatchDlg(QWidget *parent = nullptr);
    ~NewBatchDlg() override;

    QString Name() const;

    // For tests and the pictures.
    Ui::NewBatchDlg *Form() const { return ui.get(); }

private:
    std::unique_ptr<Ui::NewBatchDlg> ui;
};
