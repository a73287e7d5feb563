#pragma once

#include <QDialog>
#include <memory>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QPushButton;

// Asks for the name of a new material group. The name is handed back as
// typed; what to do with an unusable one is the caller's business.
class CPolymerGroupNameDlg : public QDialog
{
    Q_OBJECT

public:
    CPolymerGroupNameDlg(QWidget *parent, const QString &proposedName);
    ~CPolymerGroupNameDlg() override;

    QString GroupName() const;

    struct SForm
    {
        QDialogButtonBox *buttonBox;
        QLabel *label;
        QLineEdit *editGroupName;
    };
    const SForm &Form() const { return *ui; }

private:
    std::unique_ptr<SForm> ui;
};

namespace Ui {
// The form of the members editor of a polymer group.
class CEditPolymerGroupDlg
{
public:
    QTableWidget *resultTable;
    QPushButton *pushButton;
    QDialogButtonBox *buttonBox;
    void setupUi(QDialog *dialog);
};
} // namespace Ui

// A form for editing the members of a polymer group, without logic of its
// own; nothing opens it yet.
class CEditPolymerGroupDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CEditPolymerGroupDlg(QWidget *parent = nullptr);
    ~CEditPolymerGroupDlg() override;

    const Ui::CEditPolymerGroupDlg &Form() const { return *ui; }

private:
    std::unique_ptr<Ui::CEditPolymerGroupDlg> ui;
};
