#pragma once

#include "dialogs/usergroupedits.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QSignalMapper>
#include <QStringList>
#include <functional>
#include <memory>

class CBeagleGpio;
class CBeeper;
class CPlsDetector;
class CVeskConf;
class QAbstractButton;
class QPushButton;

// The touch editor of the user groups of the reference-spectrum detector:
// ten group buttons a page, checked for the current groups; new, rename,
// delete, and (with a detector) the member samples of a group, which are
// kept until the editor is accepted. "ALL SAMPLES" cannot be deleted,
// renamed or edited. Callers use the static EditGroups.
//
// With a detector (the window's group button) the current groups are the
// ones identification uses; without (an LED/relay output) they are the
// output's groups. Either way an accepted editor stores the group list and
// what renames and deletes mean for the stored groups (CUserGroupEdits).
class CEditPlsGroupsDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 10;

    explicit CEditPlsGroupsDlg(QWidget *parent = nullptr);
    ~CEditPlsGroupsDlg() override;

    // 1 when accepted and `refused` (asked only then, when given) says
    // no: stored in conf are the group list, the member keys, the current
    // groups (with a detector: the dialog's; without: the stored ones
    // followed) and the member edits, and relais' outputs follow renames
    // and deletes; groups and current hold the dialog's lists. A failed
    // save is told. 0 otherwise: nothing stored, both untouched. The
    // detector's sample list is left as it was throughout.
    static int EditGroups(CVeskConf *conf, CPlsDetector *detector, QStringList &groups,
                          QStringList &current, const QString &folder, QWidget *parent,
                          CBeeper *beeper, const std::function<bool()> &refused = {},
                          CBeagleGpio *relais = nullptr);

    void Setup(CVeskConf *conf, CPlsDetector *detector, const QStringList &groups,
               const QStringList &current, const QString &folder, CBeeper *beeper);
    void AddButton(QAbstractButton *button, bool beep);
    void UpdateButtons();
    void PageUp();
    void PageDown();

    QStringList Groups() const { return m_edits.Groups(); }
    QStringList CurrentGroups() const { return m_current; }
    int PageStart() const { return m_pageStart; }
    const QList<QPushButton *> &GroupButtons() const { return m_buttons; }

private slots:
    void on_btnNew_clicked();
    void on_btnDel_clicked();
    void on_btnUp_clicked();
    void on_btnDn_clicked();
    void buttonClicked(QWidget *w);
    void buttonClickedBeep(QWidget *w);
    void on_btnOk_clicked();
    void on_btnSlct_clicked(bool checked);
    void on_btnEdit_clicked(bool checked);

private:
    struct SForm;
    void Beep();
    // Refuses a name the settings cannot hold (empty, "/") with a message.
    bool AcceptName(const QString &name);
    // Whether name is refused (with a message) beside the other groups: the
    // same, or the same but for letter case. renamed: the group being renamed.
    bool NameTaken(const QString &name, const QString &renamed);
    // Stores the member edits through the detector's sample list.
    void StoreMembers();
    // Everything an accepted editor stores, saved once; a failure is told.
    bool Store(CVeskConf &conf, CBeagleGpio *relais);

    CUserGroupEdits m_edits;
    QStringList m_current;
    CPlsDetector *m_detector = nullptr;
    CVeskConf *m_conf = nullptr;
    QString m_folder;
    // The member edits, by group, until the editor is accepted; they follow
    // renames and deletes.
    QMap<QString, QStringList> m_members;
    std::unique_ptr<SForm> ui;
    CBeeper *m_beeper = nullptr;
    int m_pageStart = 0;
    QList<QPushButton *> m_buttons;
    QSignalMapper m_clickMapper;
    QSignalMapper m_beepMapper;
};
