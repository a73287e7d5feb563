#pragma once

#include <QDialog>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <memory>

class CVeskConf;
class QFileSystemModel;

namespace Ui {
class CSpecOpenDlgDesktop;
}

// The desktop dialog that picks one ".SPC" file or a numbered series of them
// and the slots to load them into: a folder tree beside the spectrum files
// of the chosen folder. One line edit is both the list's name filter and
// the name returned. Loads nothing itself. Built for one use; the window
// geometry is kept in the configuration under "SpecOpenDialog".
class CSpecOpenDlgDesktop : public QDialog
{
    Q_OBJECT

public:
    // conf is borrowed; it gives the start folder and keeps the geometry.
    explicit CSpecOpenDlgDesktop(CVeskConf *conf, QWidget *parent = nullptr);
    ~CSpecOpenDlgDesktop() override;

    // Runs the dialog; 1 when accepted, 0 when cancelled (nothing written).
    // A null pointer is an argument the caller does not use. A folder given
    // that is empty or no longer exists keeps the start folder. On
    // acceptance: folder is the tree's current folder with a trailing "/"
    // (kept when the dialog knows no folder at all), the names
    // (relative to it) are appended to files; startSlot is -1 for
    // "Sel. +1", nextFreeSlot for "next free", else the typed number; the
    // mode is 0 for "Sel. +1" and 1 otherwise. Single-spectrum mode hides the
    // series and slot rows and never loads a series.
    int ChooseSpectra(QString &folder, QStringList &files, bool singleSpectrum, int *startSlot,
                      int *endSlot, QString *name, int *slotMode, int nextFreeSlot,
                      bool *multiLoad);

    // The list's name filter for the text of the name field.
    static QString NameFilter(const QString &text);
    // base + n + ".SPC" for n from the start text up to the end text (empty:
    // 1000); none when start is above end.
    static QStringList SeriesNames(const QString &base, const QString &startText,
                                   const QString &endText);

    // For tests and the pictures.
    Ui::CSpecOpenDlgDesktop *Form() const { return ui.get(); }

private slots:
    void on_treeView_clicked(const QModelIndex &index);
    void on_filterEdit_textChanged(const QString &text);
    void on_listView_clicked(const QModelIndex &index);
    void on_checkMulti_clicked(bool checked);
    void on_buttonBox_accepted();
    void on_listView_doubleClicked(const QModelIndex &index);
    void on_slotSelFree_clicked(bool checked);
    void on_slotSel_clicked(bool checked);

private:
    void ShowFolder(const QString &folder);
    QString ResultFolder() const;
    void WriteSlots(int *startSlot, int *endSlot, int *slotMode) const;

    std::unique_ptr<Ui::CSpecOpenDlgDesktop> ui;
    QFileSystemModel *m_folderModel;
    QFileSystemModel *m_fileModel;
    CVeskConf *m_conf;
    int m_nextFreeSlot = 0;
    int m_selectedSlot = 0;
    // The folder the list was last pointed at, for when the tree has no
    // current folder (a start folder that does not exist cannot become
    // current).
    QString m_shownFolder;
};
