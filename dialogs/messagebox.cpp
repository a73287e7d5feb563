/*
 * Forwards each kind of box to the current CUiServices and hands its result back unchanged; only
 * the icon differs between the three functions. The service is looked up at each call, so
 * replacing it affects the next box.
 */
#include "dialogs/messagebox.h"

#include "dialogs/uiservices.h"

int ShowInformationBox(QWidget *parent, const QString &title, const QString &text,
                       QMessageBox::StandardButtons buttons,
                       QMessageBox::StandardButton defaultButton)
{
    return CUiServices::Current().MessageBox(QMessageBox::Information, parent, title, text,
                                             buttons, defaultButton);
}

int ShowWarningBox(QWidget *parent, const QString &title, const QString &text,
                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return CUiServices::Current().MessageBox(QMessageBox::Warning, parent, title, text, buttons,
                                             defaultButton);
}

int ShowQuestionBox(QWidget *parent, const QString &title, const QString &text,
                    QMessageBox::StandardButtons buttons,
                    QMessageBox::StandardButton defaultButton)
{
    return CUiServices::Current().MessageBox(QMessageBox::Question, parent, title, text, buttons,
                                             defaultButton);
}

// With no parent, no other widget deletes the box: its creator must do so.
CCustomMessageBox::CCustomMessageBox() : QMessageBox(nullptr) {}

CCustomMessageBox::~CCustomMessageBox() = default;
