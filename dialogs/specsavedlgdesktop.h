#pragma once

#include <QDialog>
#include <QModelIndex>
#include <QString>
#include <memory>

class QFileSystemModel;
class UppercaseValidator;

namespace Ui {
class CSpecSaveDlgDesktop;
}

// The desktop dialog that chooses where and under which name the slots'
// spectra are saved: a target folder (typed or picked in the tree), a name
// that the operator types in upper case, and a start number. Writes no
// spectrum; Ok creates a missing target folder. Built for one use.
class CSpecSaveDlgDesktop : public QDialog
{
    Q_OBJECT

public:
    explicit CSpecSaveDlgDesktop(QWidget *parent = nullptr);
    ~CSpecSaveDlgDesktop() override;

    // Shows the three values and runs the dialog. 1 when accepted: folder is
    // the target folder's text, name the name's text, startNumber the start
    // field's number (0 when it holds none). 0 when cancelled: all three are
    // left as they were.
    int ChooseTarget(QString &folder, QString &name, int &startNumber);

    // For tests and the pictures.
    Ui::CSpecSaveDlgDesktop *Form() const { return ui.get(); }

private slots:
    void on_treeView_clicked(const QModelIndex &index);
    void on_btnAccept_clicked();

private:
    void Warn(const QString &text);

    std::unique_ptr<Ui::CSpecSaveDlgDesktop> ui;
    QFileSystemModel *m_folderModel;
    UppercaseValidator *m_nameValidator;
};
