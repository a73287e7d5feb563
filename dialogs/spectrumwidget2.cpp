/*
 * Sets up the panel's form; the destructor stands here because unique_ptr needs the complete Ui
 * type.
 */
#include "dialogs/spectrumwidget2.h"

#include "ui_spectrumwidget2.h"

QSpectrumWidget2::QSpectrumWidget2(QWidget *parent)
    : QFrame(parent)
    , ui(std::make_unique<Ui::QSpectrumWidget2>())
{
    ui->setupUi(this);
}

QSpectrumWidget2::~QSpectrumWidget2() = default;
