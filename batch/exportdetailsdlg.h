#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CExcelExportDetailsDlg;
}

// Asks, before a measurement's results go to a CSV file, whether every
// polymer is exported or only the found ones, and whether to ask again in
// this run. The answers are process-wide and never stored: every start of
// the program begins with the initial values. Built anew for each export;
// only accepting changes the values.
class CExcelExportDetailsDlg : public QDialog
{
    Q_OBJECT

public:
    // Every polymer, also those counted 0 (initially true).
    static bool ExportAllPolymers;
    // Not accepted yet in this run (initially true).
    static bool ExportOptionsFirstUse;
    // The export shows no dialog again in this run (initially false).
    static bool ExportOptionsNeverAsk;
    // Back to the initial values, as at a start of the program; for tests.
    static void ResetOptions();

    explicit CExcelExportDetailsDlg(QWidget *parent = nullptr);
    ~CExcelExportDetailsDlg() override;

    // For tests and the pictures.
    Ui::CExcelExportDetailsDlg *Form() const { return ui.get(); }

public slots:
    void on_CExcelExportDetailsDlg_accepted();

private:
    std::unique_ptr<Ui::CExcelExportDetailsDlg> ui;
};
