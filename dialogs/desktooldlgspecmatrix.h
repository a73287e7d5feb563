#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CDeskToolDlgSpecMatrix;
}

// The desktop tool that collects the spectrum files of one folder into a
// spectrum matrix file (CSpecMatrixFile). The chosen folder and file stay
// in the tool between runs; nothing is kept in the settings.
class CDeskToolDlgSpecMatrix : public QDialog
{
    Q_OBJECT

public:
    explicit CDeskToolDlgSpecMatrix(QWidget *parent = nullptr);
    ~CDeskToolDlgSpecMatrix() override;

    // For tests and the pictures.
    Ui::CDeskToolDlgSpecMatrix *Form() const { return ui.get(); }

private slots:
    void on_btnSelSourceFolder_clicked();
    void on_btnSelDestFile_clicked();
    void on_pushButton_clicked();

private:
    void Warn(const QString &text);

    std::unique_ptr<Ui::CDeskToolDlgSpecMatrix> ui;
};
