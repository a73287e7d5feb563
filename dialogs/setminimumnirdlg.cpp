#include "dialogs/setminimumnirdlg.h"

#include "ui_setminimumnirdlg.h"

QSetMinimumNirDlg::QSetMinimumNirDlg(QWidget *parent)
    : QDialog(parent, Qt::MSWindowsFixedSizeDialogHint)
    , ui(std::make_unique<Ui::QSetMinimumNirDlg>())
{
    ui->setupUi(this);
    // The drag signal alone misses the keys, page steps and clicks on the
    // groove; the label follows every change of the value.
    connect(ui->nirSlider, &QSlider::valueChanged, this, &QSetMinimumNirDlg::ShowPercent);
}

QSetMinimumNirDlg::~QSetMinimumNirDlg() = default;

void QSetMinimumNirDlg::SetValue(int value)
{
    ui->nirSlider->setValue(value);
    ShowPercent(ui->nirSlider->value());
}

int QSetMinimumNirDlg::Value() const
{
    return ui->nirSlider->value();
}

void QSetMinimumNirDlg::on_nirSlider_sliderMoved(int position)
{
    ShowPercent(position);
}

void QSetMinimumNirDlg::ShowPercent(int value)
{
    ui->nirLabel->setText(QString::number(value) + QLatin1Char('%'));
}
