#pragma once

#include <QColor>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QDialog;
class QPrinter;
class QWidget;

// The one way the system blocks on the operator: message boxes, file and
// folder choosers, the print set-up, the colour chooser and the desktop text
// input. The default shows the real dialogs; tests install a scripted one that
// records every question and gives the answer the test chose, so no test ever
// waits on a modal dialog. Nothing else may call QMessageBox's static
// functions, QFileDialog::get... or QPrintDialog (scripts/check-ui-seam).
class CUiServices
{
public:
    virtual ~CUiServices() = default;

    // A message box with one of the standard icons; returns the standard
    // button that closed it.
    virtual int MessageBox(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                           const QString &text, QMessageBox::StandardButtons buttons,
                           QMessageBox::StandardButton defaultButton) = 0;

    // File and folder choosers; an empty result means cancelled.
    virtual QString OpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QStringList OpenFileNames(QWidget *parent, const QString &caption,
                                      const QString &dir, const QString &filter) = 0;
    // selectedFilter (may be null) comes in as the filter to preselect and
    // goes out as the one the operator chose.
    virtual QString SaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter, QString *selectedFilter) = 0;
    virtual QString ExistingDirectory(QWidget *parent, const QString &caption,
                                      const QString &dir) = 0;

    // The save chooser of every save site: a name typed without an extension
    // of the chosen filter gets its first one (CFileDialogRules). The chooser
    // asked about the name as typed, so when the completed name is an
    // existing file the operator is asked before it is replaced; "No" opens
    // the chooser again on that name. Empty when cancelled.
    QString SaveFilePath(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter);

    // The print set-up for printer; true when the operator chose to print.
    virtual bool PrintSetup(QPrinter *printer, QWidget *parent) = 0;

    // The colour chooser; an invalid colour means cancelled.
    virtual QColor Color(const QColor &initial, QWidget *parent, const QString &title) = 0;

    // The desktop one-line text input. text is handed back also after a
    // cancel; option (when caption is not empty) only after a confirmation.
    virtual bool TextInput(const QString &prompt, QString *text, QWidget *parent, int maxLength,
                           bool hidden) = 0;
    virtual bool TextInputWithOption(const QString &prompt, QString *text,
                                     const QString &optionCaption, bool *option, QWidget *parent,
                                     int maxLength) = 0;

    // Our own modal dialogs, built and filled by the caller: runs dialog
    // modally and returns its result (QDialog::Accepted or Rejected).
    virtual int Exec(QDialog *dialog) = 0;

    // The services of the whole process; nullptr restores the real dialogs.
    // The caller keeps ownership and uninstalls before destroying its object.
    static void Install(CUiServices *services);
    static CUiServices &Current();
};

// The real dialogs.
class CDialogUiServices : public CUiServices
{
public:
    int MessageBox(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                   const QString &text, QMessageBox::StandardButtons buttons,
                   QMessageBox::StandardButton defaultButton) override;
    QString OpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QStringList OpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                              const QString &filter) override;
    QString SaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter, QString *selectedFilter) override;
    QString ExistingDirectory(QWidget *parent, const QString &caption,
                              const QString &dir) override;
    bool PrintSetup(QPrinter *printer, QWidget *parent) override;
    QColor Color(const QColor &initial, QWidget *parent, const QString &title) override;
    bool TextInput(const QString &prompt, QString *text, QWidget *parent, int maxLength,
                   bool hidden) override;
    bool TextInputWithOption(const QString &prompt, QString *text, const QString &optionCaption,
                             bool *option, QWidget *parent, int maxLength) override;
    int Exec(QDialog *dialog) override;
};
