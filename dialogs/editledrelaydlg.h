#pragma once

#include "identification/material.h"

#include <QDialog>
#include <QSignalMapper>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CBeagleGpio;
class CBeeper;
struct CRelais;
class CRelaisBtn;
class CVeskConf;
class QPushButton;

namespace Ui {
class CEditLedRelayDlg;
}

// Edits the user groups assigned to one output (the user groups editor).
class CRelaisGroupEditor
{
public:
    virtual ~CRelaisGroupEditor() = default;
    // groups: the groups to offer; current: in and out, the output's
    // groups. 1 when confirmed; the group list and what its edits mean for
    // the stored groups and every output are then stored by the editor.
    virtual int EditGroups(CVeskConf *conf, QStringList &groups, QStringList &current,
                           const QString &folder, QWidget *parent, CBeeper *beeper) = 0;
};

// The touch dialog that assigns materials (the "Net" mode) or user groups
// (the "User" mode) to the first ten LED/relay outputs, clears every
// assignment, and switches the outputs as a whole. Every confirmed edit is
// stored at once; the on/off switch reaches the caller only on OK.
class CEditLedRelayDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kButtonCount = 10;

    CEditLedRelayDlg(const QString &folder, QWidget *parent, CBeeper *beeper);
    ~CEditLedRelayDlg() override;

    // enabled: in and out, the relays-enabled switch, changed only when the
    // dialog is accepted.
    void EditAssignments(CBeagleGpio *gpio, const CMaterialMap &materials, CVeskConf *conf,
                         bool &enabled);
    void AddButton(QPushButton *button, bool beep);
    // Without an editor the user-group mode shows the groups but cannot
    // change them.
    void SetGroupEditor(CRelaisGroupEditor *editor) { m_groupEditor = editor; }

    const std::vector<CRelaisBtn *> &RelaisButtons() const { return m_buttons; }
    // For tests and the pictures.
    Ui::CEditLedRelayDlg *Form() const { return ui.get(); }

private slots:
    void on_btnClear_clicked();
    void buttonClicked(QWidget *w);
    void buttonClickedBeep(QWidget *w);
    void on_btnOn_clicked(bool checked);
    void on_btnPlsNet_clicked(bool checked);

private:
    void SetTitle(bool userMode);
    void UpdateButtons();
    void SetMaterialNames(CRelaisBtn *button, const CRelais *relais);
    static void SetGroupNames(CRelaisBtn *button, const CRelais *relais);
    void Beep();
    // A failed save of the assignments is told.
    void TellFailedSave(bool saved);

    const CMaterialMap *m_materials = nullptr;
    QString m_folder;
    CBeeper *m_beeper;
    CBeagleGpio *m_gpio = nullptr;
    CVeskConf *m_conf = nullptr;
    std::unique_ptr<Ui::CEditLedRelayDlg> ui;
    std::vector<CRelaisBtn *> m_buttons;
    QSignalMapper m_clickMapper;
    QSignalMapper m_beepMapper;
    CRelaisGroupEditor *m_groupEditor = nullptr;
};
