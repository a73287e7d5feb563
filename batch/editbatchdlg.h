#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QSet>
#include <QSettings>
#include <QString>
#include <memory>

namespace Ui {
class EditBatchDlg;
}
class CBatchDefinition;
class CVeskConf;

// A check box that takes a click anywhere on its area, not only on its box
// and text: "Save Screenshot" spans the row above its sub-option.
class CRowCheckBox : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

// The batch editor: lists the batch files of the batch folder, shows the
// selected batch and writes it back when the selection moves on and when the
// dialog ends. Its start buttons end it with result 1 (batch run) or 2 (area
// check) and the batch to start.
//
// The fields are written back only under the name whose values they show,
// and only when the operator changed something: a batch file looked at,
// started or moved off keeps its bytes. A batch added in this run (no file
// yet) is selected at once and starts blank (or with what was chosen while
// no batch was shown), and is written. A batch whose file cannot be read
// is told when selected and shows what could be read of it, never another
// batch's values; a change to it is saved only as a repair the operator
// agreed to, the damaged file kept beside it. The pause text shown in
// place of a missing one is not written back. Entries naming a template
// that is gone are kept (greyed) until the operator removes them.
class EditBatchDlg : public QDialog
{
    Q_OBJECT

public:
    explicit EditBatchDlg(CBatchDefinition *definition, QWidget *parent = nullptr);
    ~EditBatchDlg() override;

    // 0 closed, 1 start batch, 2 start area check.
    int Run(CVeskConf *conf);
    void ListBatches(const QString &folder);
    void ListTemplates(const QString &folder);
    // False, leaving the fields as they are, when the file cannot be read
    // whole.
    bool LoadBatch(const QString &name);
    // False, after a warning naming the file, when it could not be written;
    // the old file then stays whole.
    bool SaveBatch(const QString &name);

    QString BatchToStart() const { return m_batchToStart; }
    QString CurrentBatch() const { return m_currentBatch; }
    bool IsReady() const { return m_ready; }
    // For tests and the pictures.
    Ui::EditBatchDlg *Form() const { return ui.get(); }

public slots:
    void on_btnAdd_clicked();
    void on_btnRemove_clicked();
    void on_btnAddTempl_clicked();
    void on_btnRemoveTempl_clicked();
    void on_btnBrowseDest_clicked();
    void on_batchListCtrl_currentIndexChanged(int index);
    void on_btnStartBatch_clicked();
    void on_btnStartAreaCheck_clicked();
    void on_btnClose_clicked();
    void on_EditBatchDlg_finished(int result);

private:
    void SelectBatch(const QString &name);
    // Puts a batch file's keys into the fields; an empty map shows the
    // blank batch.
    void ShowBatch(const QSettings::SettingsMap &map);
    // Saves the current batch when the fields show it; false when that
    // failed or was declined.
    bool SaveShown();
    // Saves the current batch when it is loaded and changed (a new batch
    // always); false when the save failed or a repair was declined.
    bool StoreCurrent();
    // The batch file's keys as the fields give them.
    QSettings::SettingsMap FieldsMap() const;
    // Shows the batch whose file could not be read: what could be read of
    // it, and a warning.
    void ShowUnreadable(const QString &name);
    // Asks before a repair replaces the unreadable file and moves that file
    // aside (*movedTo: where); false when declined or it could not be
    // moved.
    bool RepairAgreed(QString *movedTo);
    // False, after telling the operator, when the combo box names no batch
    // that could be started.
    bool HasNameToStart();

    std::unique_ptr<Ui::EditBatchDlg> ui;
    CVeskConf *m_conf = nullptr;
    CBatchDefinition *m_definition;
    QString m_currentBatch;
    bool m_ready = false;
    QString m_batchToStart;
    // The fields show the current batch's values.
    bool m_loaded = false;
    // The fields have shown a batch's values in this run (a removed
    // batch's stay shown).
    bool m_fieldsOfABatch = false;
    // Batches added in this run that have no file yet.
    QSet<QString> m_added;
    // What the fields gave when the current batch was shown or last saved.
    QSettings::SettingsMap m_shownMap;
    // The current batch's own pause text, empty when it has none.
    QString m_storedPause;
    // The current batch's file could not be read whole.
    bool m_unreadable = false;
};
