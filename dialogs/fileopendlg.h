#pragma once

#include <QDialog>
#include <QDir>
#include <QFileInfoList>
#include <QList>
#include <QMap>
#include <QSignalMapper>
#include <QStringList>
#include <memory>

class CBeeper;
class QLabel;
class QPushButton;

// The touch file chooser: one folder's files of one extension on pages of
// ten large checkable buttons, with paging, a jump by first letter, a search
// by name prefix through the on-screen keyboard, several names at once and
// deletion with a confirmation. Callers use the static ChooseFiles.
class CFileOpenDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 10;

    explicit CFileOpenDlg(QWidget *parent = nullptr);
    ~CFileOpenDlg() override;

    // Runs a chooser on folder (a missing trailing separator is added) and
    // hands its selection back into selection whatever the outcome. 1 when
    // accepted, 0 when cancelled. Mode 0 picks one file (up to four while
    // "1..4" is checked), mode 1 several, mode 2 several without the delete
    // button. An empty extension means ".SPC".
    static int ChooseFiles(const QString &folder, const QString &title, QStringList &selection,
                           QWidget *parent, CBeeper *beeper, int mode, const QString &multiTitle,
                           const QString &countSuffix, const QString &deleteTitle,
                           const QString &initialLabel, const QString &extension);

    void SetMode(int mode);
    void LoadFolder(const QString &folder);
    void ShowPage();
    void UpdateChecks();
    void PageUp();
    void PageDown();
    void JumpToLetter(QChar letter);
    void ClearSelection();
    void UpdateTitle();
    void DeleteSelected();

    // Removes name from the folder when it names a plain file listed
    // directly in it; false otherwise (also for names that climb out of the
    // folder or name a symbolic link).
    static bool RemoveInFolder(const QString &folder, const QString &name);

    QStringList Selection() const { return m_selection; }
    void SetSelection(const QStringList &selection) { m_selection = selection; }
    void SetBeeper(CBeeper *beeper) { m_beeper = beeper; }
    void SetExtension(const QString &extension) { m_extension = extension; }
    void SetTexts(const QString &title, const QString &deleteTitle, const QString &multiTitle,
                  const QString &countSuffix);
    QString SearchText() const { return m_searchText; }
    int FirstShown() const { return m_firstShown; }
    int MaxSelection() const { return m_maxSelection; }
    int FileCount() const { return m_files.size(); }
    const QList<QPushButton *> &FileButtons() const { return m_fileButtons; }
    QLabel *TitleLabel() const;

private slots:
    void on_btnEsc_clicked();
    void on_btnUp_clicked();
    void on_btnDn_clicked();
    void buttonClicked(QWidget *button);
    void buttonJumpClicked(QWidget *button);
    void buttonClickedBeep(QWidget *button);
    void on_btnSearch_clicked();
    void on_btnDelete_clicked(bool checked);
    void on_btnMultiSpec_clicked(bool checked);
    void on_btnOk_clicked();
    void on_btnClear_clicked();
    void on_btnAll_clicked();

private:
    struct SForm;
    void Beep();

    QStringList m_selection;
    CBeeper *m_beeper = nullptr;
    QDir m_dir;
    QString m_folder;
    QFileInfoList m_files;
    QList<QPushButton *> m_fileButtons;
    QList<QPushButton *> m_letterButtons;
    int m_firstShown = 0;
    QMap<QChar, int> m_letterIndex;
    QString m_searchText;
    int m_maxSelection = 50;
    QString m_multiTitle;
    QString m_title;
    QString m_deleteTitle;
    QString m_countSuffix;
    QString m_extension;
    QSignalMapper m_fileMapper;
    QSignalMapper m_letterMapper;
    QSignalMapper m_beepMapper;
    std::unique_ptr<SForm> ui;
};
