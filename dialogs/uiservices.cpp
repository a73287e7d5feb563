#include "dialogs/uiservices.h"

#include "dialogs/textinputdlgdesktop.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QPrintDialog>
#include <atomic>

namespace {

CDialogUiServices g_dialogs;
std::atomic<CUiServices *> g_services{&g_dialogs};

} // namespace

void CUiServices::Install(CUiServices *services)
{
    g_services.store(services ? services : &g_dialogs);
}

CUiServices &CUiServices::Current()
{
    return *g_services.load(std::memory_order_relaxed);
}

int CDialogUiServices::MessageBox(QMessageBox::Icon icon, QWidget *parent, const QString &title,
                                  const QString &text, QMessageBox::StandardButtons buttons,
                                  QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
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
                                        const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString CDialogUiServices::ExistingDirectory(QWidget *parent, const QString &caption,
                                             const QString &dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

bool CDialogUiServices::PrintSetup(QPrinter *printer, QWidget *parent)
{
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QColor CDialogUiServices::Color(const QColor &initial, QWidget *parent, const QString &title)
{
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
    return QTextInputDlgDesktop::RunTextWithOption(prompt, *text, optionCaption, *option, parent,
                                                   maxLength);
}

int CDialogUiServices::Exec(QDialog *dialog)
{
    return dialog->exec();
}
