#pragma once

// The user-interface services of the benchmarks: nobody answers a
// benchmark, and offscreen nobody could, so a box, chooser or dialog that
// comes up ends the run at once with its words on stderr and a failing exit
// status, instead of waiting forever. Every benchmark source whose program
// can ask installs it before it makes anything that may ask
// (scripts/check-ui-seam); a benchmark that expects a dialog puts its own
// answers in place for that time and installs this again after.

#include "dialogs/uiservices.h"

#include <QDialog>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>

class CNoBoxUi : public CUiServices
{
public:
    int MessageBox(QMessageBox::Icon icon, QWidget *, const QString &title, const QString &text,
                   QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        static const char *const kinds[] = {"message box", "information box", "warning box",
                                            "critical box", "question box"};
        Fail(kinds[qBound(0, int(icon), 4)], title, text);
    }
    QString OpenFileName(QWidget *, const QString &caption, const QString &dir,
                         const QString &) override
    {
        Fail("file chooser", caption, dir);
    }
    QStringList OpenFileNames(QWidget *, const QString &caption, const QString &dir,
                              const QString &) override
    {
        Fail("file chooser", caption, dir);
    }
    QString SaveFileName(QWidget *, const QString &caption, const QString &dir, const QString &,
                         QString *) override
    {
        Fail("save chooser", caption, dir);
    }
    QString ExistingDirectory(QWidget *, const QString &caption, const QString &dir) override
    {
        Fail("folder chooser", caption, dir);
    }
    bool PrintSetup(QPrinter *, QWidget *) override { Fail("print set-up", QString(), QString()); }
    QColor Color(const QColor &initial, QWidget *, const QString &title) override
    {
        Fail("colour chooser", title, initial.name());
    }
    bool TextInput(const QString &prompt, QString *text, QWidget *, int, bool) override
    {
        Fail("text input", prompt, text ? *text : QString());
    }
    bool TextInputWithOption(const QString &prompt, QString *text, const QString &, bool *,
                             QWidget *, int) override
    {
        Fail("text input", prompt, text ? *text : QString());
    }
    int Exec(QDialog *dialog) override
    {
        Fail("dialog", dialog->windowTitle(), dialog->objectName());
    }

private:
    // The figures printed so far stay; static destructors do not run, since
    // the box may have come up anywhere.
    [[noreturn]] static void Fail(const char *kind, const QString &title, const QString &text)
    {
        std::cout.flush();
        std::fflush(stdout);
        std::fprintf(stderr, "%s: stopped at a %s nobody answers in a benchmark: \"%s\"\n%s\n",
                     program_invocation_short_name, kind, title.toLocal8Bit().constData(),
                     text.toLocal8Bit().constData());
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
};

// Installs the services above for the rest of the process; again after a
// benchmark's own answers went (uninstalled, they leave the real dialogs).
inline void InstallNoBoxUi()
{
    // Never destroyed: a box at the process's end finds it still there.
    static CNoBoxUi *const ui = new CNoBoxUi;
    CUiServices::Install(ui);
}
