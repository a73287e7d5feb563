#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CSelectLogoDlg;
}

// The desktop dialog in which the operator names the picture printed
// reports carry as their logo: the path and a browse button. It neither
// reads nor tests nor stores the path; its caller does.
class CSelectLogoDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CSelectLogoDlg(QWidget *parent = nullptr);
    ~CSelectLogoDlg() override;

    // Runs the dialog with path in the line edit. 1 when accepted, and then
    // path holds the line edit's text (also an empty one); 0 otherwise,
    // path unchanged.
    int SelectLogo(QString &path);

    // For tests and the pictures.
    Ui::CSelectLogoDlg *Form() const { return ui.get(); }

private slots:
    void on_btnSearch_clicked();

private:
    std::unique_ptr<Ui::CSelectLogoDlg> ui;
};
