#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class QSetMinimumNirDlg;
}

// The slider for the minimum NIR value in percent below which an online
// spectrum counts as too weak. Only shows and returns the number; the
// caller stores it.
class QSetMinimumNirDlg : public QDialog
{
    Q_OBJECT

public:
    explicit QSetMinimumNirDlg(QWidget *parent = nullptr);
    ~QSetMinimumNirDlg() override;

    // The slider keeps its range of 0..99, so a value outside it shows
    // and returns the nearest end.
    void SetValue(int value);
    int Value() const;

    // For tests and the pictures.
    Ui::QSetMinimumNirDlg *Form() const { return ui.get(); }

private slots:
    void on_nirSlider_sliderMoved(int position);

private:
    void ShowPercent(int value);

    std::unique_ptr<Ui::QSetMinimumNirDlg> ui;
};
