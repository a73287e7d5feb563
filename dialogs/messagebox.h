#pragma once

#include <QMessageBox>

// Modal message boxes of the desktop. Each returns the standard button that
// closed the box (Ok 0x400, Yes 0x4000, No 0x10000, Cancel 0x400000); a
// default of NoButton leaves the choice of default to the framework. They go
// through CUiServices, so tests answer them without a window.
int ShowInformationBox(QWidget *parent, const QString &title, const QString &text,
                       QMessageBox::StandardButtons buttons,
                       QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
int ShowWarningBox(QWidget *parent, const QString &title, const QString &text,
                   QMessageBox::StandardButtons buttons,
                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
int ShowQuestionBox(QWidget *parent, const QString &title, const QString &text,
                    QMessageBox::StandardButtons buttons,
                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// A message box without a parent. Nothing constructs it at present.
class CCustomMessageBox : public QMessageBox
{
    Q_OBJECT

public:
    CCustomMessageBox();
    ~CCustomMessageBox() override;
};
