#include "batch/newbatchdlg.h"

#include "ui_newbatchdlg.h"

#include <QRect>

NewBatchDlg::NewBatchDlg(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::NewBatchDlg>())
{
    ui->setupUi(this);
    // The form's label is laid out for a narrow font; with a wider one it
    // grows to the left, and as far as needed the name field gives way on
    // its left, rather than the label's text being cut off.
    const int needed = ui->label->sizeHint().width();
    if (needed > ui->label->width()) {
        const QRect label = ui->label->geometry();
        const int gap = ui->editNewName->x() - label.right() - 1;
        const int left = qMax(qMin(label.x(), 10), label.right() + 1 - needed);
        ui->label->setGeometry(left, label.y(), needed, label.height());
        QRect edit = ui->editNewName->geometry();
        edit.setLeft(qMax(edit.left(), left + needed + gap));
        ui->editNewName->setGeometry(edit);
    }
}

NewBatchDlg::~NewBatchDlg() = default;

QString NewBatchDlg::Name() const
{
    return ui->editNewName->text();
}
