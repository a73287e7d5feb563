#pragma once

#include "identification/material.h"

#include <QDialog>
#include <QList>
#include <QSignalMapper>
#include <memory>

class CBeeper;
class QPushButton;

namespace Ui {
class CSortSelectDlg;
}

// The touch dialog in which the operator picks materials: one checkable
// button per material of a table, at most 40, positive ids first, then
// negative ones, each in ascending order. Built for one use: fill, run,
// read back. Every press beeps through the caller's beeper (none: silent).
class CSortSelectDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kButtonCount = 40;

    explicit CSortSelectDlg(QWidget *parent = nullptr, CBeeper *beeper = nullptr);
    ~CSortSelectDlg() override;

    // Shows the table with the ids of selection checked, runs the dialog
    // and, when confirmed, replaces selection by the checked ids in button
    // order. Cancelled: false, selection untouched. onlyModifiable disables
    // the materials that may not be chosen as modifiers; a non-empty title
    // replaces the form's.
    bool SelectMaterials(const CMaterialMap &materials, QList<int> &selection, bool onlyModifiable,
                         const QString &title);

    // The two halves of SelectMaterials, for a caller that must not hold
    // the table's lock while the operator chooses: after Fill the dialog
    // keeps ids only, never the table's materials.
    void Fill(const CMaterialMap &materials, const QList<int> &selection, bool onlyModifiable,
              const QString &title);
    bool Run(QList<int> &selection);

    // The ids of the checked buttons in button order; a button without a
    // material never counts.
    QList<int> CheckedIds() const;

    const QList<QPushButton *> &MaterialButtons() const { return m_buttons; }
    // For tests and the pictures.
    Ui::CSortSelectDlg *Form() const { return ui.get(); }

public slots:
    void buttonClicked(QWidget *button);
    void buttonClickedBeep(QWidget *button);

private:
    void AddButton(QPushButton *button, bool beepOnly);
    void Beep();

    CBeeper *m_beeper;
    std::unique_ptr<Ui::CSortSelectDlg> ui;
    QList<QPushButton *> m_buttons;
    QSignalMapper m_clickMapper;
    QSignalMapper m_beepMapper;
};
