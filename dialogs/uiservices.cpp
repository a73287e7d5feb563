/*
 * Holds the one process-wide access point for message boxes, file dialogs and other questions to
 * the operator, along with the implementation that opens real Qt dialogs. Callers go through
 * Current, and Install exchanges the object behind it. SaveFilePath is composed of the
 * SaveFileName and MessageBox steps, so it follows whichever services it is called on.
 */
#include "dialogs/uiservices.h"

#include "core/filedialogrules.h"
#include "dialogs/textinputdlgdesktop.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <atomic>

namespace {

// Serves from the start and again after Install(nullptr), so the pointer below is never null.
CDialogUiServices g_dialogs;
std::atomic<CUiServices *> g_services{&g_dialogs};

} // namespace

void CUiServices::Install(CUiServices *services)
{
    // Ownership stays with the caller: a replaced object is not deleted, and an installed one must
    // live until another is installed.
    g_services.store(services ? services : &g_dialogs);
}

CUiServices &CUiServices::Current()
{
    return *g_services.load(std::memory_order_relaxed);
}

QString CUiServices::SaveFilePath(QWidget *parent, const QString &caption, const QString &dir,
                                  const QString &filter)
{
    QString start = dir;
    // Each round asks for a name and ends with a usable path, a cancel, or a refused replacement
    // that starts the next round.
    for (;;) {
        QString chosenFilter;
        const QString typed = SaveFileName(parent, caption, start, filter, &chosenFilter);
        if (typed.isEmpty())
            return QString();
        // The filter picked in the dialog decides the extension; when none is reported, the whole
        // filter list is passed instead.
        const QString path =
            CFileDialogRules::WithExtension(typed, chosenFilter.isEmpty() ? filter : chosenFilter);
        // The file dialog asks about replacing only the name it was given. If "run" becomes
        // "run.txt", an existing "run.txt" has not been asked about yet, so only a changed path
        // needs the question below.
        if (path == typed || !QFileInfo::exists(path))
            return path;
        // No is the default button, so a hasty Enter does not replace the file.
        const int answer = MessageBox(
            QMessageBox::Warning, parent, caption,
            QCoreApplication::translate("CUiServices",
                                        "%1 already exists.\nDo you want to replace it?")
                .arg(QFileInfo(path).fileName()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes)
            return path;
        // The dialog reopens at the refused path, so the operator can alter the name instead of
        // starting over.
        start = path;
    }
}

int CDialogUiServices::MessageBox(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                  const QString &text, QMessageBox::StandardButtons buttons,
                                  QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // With NoButton the message box picks its default button itself.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // The result is the StandardButton value of the button pressed, which SaveFilePath compares
    // with Yes.
    return box.exec();
}

QString CDialogUiServices::OpenFileName(QWidget *parent, const QString &caption,
                                        const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QStringList CDialogUiServices::OpenFileNames(QWidget *parent, const QString &caption,
                                             const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QString CDialogUiServices::SaveFileName(QWidget *parent, const QString &caption,
                                        const QString &dir, const QString &filter,
                                        QString *selectedFilter)
{
    // A cancel gives an empty string, which SaveFilePath takes as its end.
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilter);
}

QString CDialogUiServices::ExistingDirectory(QWidget *parent, const QString &caption,
                                             const QString &dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

bool CDialogUiServices::PrintSetup(QPrinter *printer, QWidget *parent)
{
    // Accepting the dialog puts the chosen settings into the caller's printer; nothing is printed
    // here.
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QColor CDialogUiServices::Color(const QColor &initial, QWidget *parent, const QString &title)
{
    // A cancel returns an invalid colour, not the initial one, so callers must test isValid().
    return QColorDialog::getColor(initial, parent, title);
}

bool CDialogUiServices::TextInput(const QString &prompt, QString *text, QWidget *parent,
                                  int maxLength, bool hidden)
{
    return QTextInputDlgDesktop::RunText(prompt, *text, parent, maxLength, hidden);
}

bool CDialogUiServices::TextInputWithOption(const QString &prompt, QString *text,
                                            const QString &optionCaption, bool *option,
                                            QWidget *parent, int maxLength)
{
    // Both pointers are dereferenced before the call, so option must point to a bool even when the
    // caption is empty.
    return QTextInputDlgDesktop::RunTextWithOption(prompt, *text, optionCaption, *option, parent,
                                                   maxLength);
}

int CDialogUiServices::Exec(QDialog *dialog)
{
    // Runs a dialog the caller has built and still owns; a rejected dialog gives 0, which
    // CSpecSaveDlgDesktop treats as cancelled.
    return dialog->exec();
}
