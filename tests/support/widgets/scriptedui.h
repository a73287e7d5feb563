#pragma once

#include "dialogs/uiservices.h"

#include <QDialog>
#include <QList>
#include <QQueue>
#include <functional>
#include <utility>

// UI services that show nothing: every question is recorded and answered
// from the queues the test filled. A question without a queued answer is
// answered "cancel" (Cancel, No or Ok as the box offers; an empty file name;
// a cancelled input) and counted in Unanswered(). Installs itself for the
// lifetime of the object.
class ScriptedUi : public CUiServices
{
public:
    struct Question
    {
        QString kind; // "information", "warning", "question", "critical", "open", "openmany",
                      // "save", "folder", "print", "color", "text", "textoption", "dialog"
        QString title; // title, caption, prompt or a dialog's object name
        QString text;  // message text, start folder or initial text
        int buttons = 0;
        int defaultButton = 0;
        QString extra; // file filter or option caption
    };
    struct TextAnswer
    {
        bool confirmed;
        QString text;
        bool option = false;
    };

    ScriptedUi() { CUiServices::Install(this); }
    ~ScriptedUi() override { CUiServices::Install(nullptr); }
    ScriptedUi(const ScriptedUi &) = delete;
    ScriptedUi &operator=(const ScriptedUi &) = delete;

    QQueue<int> buttons;        // message boxes
    QQueue<QStringList> files;  // file and folder choosers (one name each but OpenFileNames)
    QQueue<QString> filters;    // the filter chosen in a save chooser; none: the preselected
                                // one, else the first
    QQueue<bool> prints;        // print set-up
    QQueue<QColor> colors;      // colour chooser
    QQueue<TextAnswer> texts;   // text inputs
    // Our own dialogs: each answer gets the filled dialog, may set its
    // widgets as the operator would and returns the result, usually by
    // calling accept() or reject() and returning dialog->result().
    QQueue<std::function<int(QDialog *)>> dialogs;

    // Runs once, at the next message box, file or colour chooser, before it is
    // answered: what the event loop of a dialog on screen lets happen while
    // it is open.
    std::function<void()> whileAsked;

    QList<Question> questions;
    int Unanswered() const { return m_unanswered; }

    int MessageBox(QMessageBox::Icon icon, QWidget *, const QString &title, const QString &text,
                   QMessageBox::StandardButtons b, QMessageBox::StandardButton def) override
    {
        static const char *const kinds[] = {"none", "information", "warning", "critical",
                                            "question"};
        questions.append({QString::fromLatin1(kinds[qBound(0, int(icon), 4)]),
                          title, text, int(b), int(def), QString()});
        if (whileAsked)
            std::exchange(whileAsked, nullptr)();
        if (!buttons.isEmpty())
            return buttons.dequeue();
        ++m_unanswered;
        for (auto safe : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok}) {
            if (b & safe)
                return safe;
        }
        return QMessageBox::NoButton;
    }
    QString OpenFileName(QWidget *, const QString &caption, const QString &dir,
                         const QString &filter) override
    {
        return File("open", caption, dir, filter).value(0);
    }
    QStringList OpenFileNames(QWidget *, const QString &caption, const QString &dir,
                              const QString &filter) override
    {
        return File("openmany", caption, dir, filter);
    }
    QString SaveFileName(QWidget *, const QString &caption, const QString &dir,
                         const QString &filter, QString *selectedFilter) override
    {
        const QString name = File("save", caption, dir, filter).value(0);
        QString chosen = filters.isEmpty() ? QString() : filters.dequeue();
        if (chosen.isEmpty())
            chosen = selectedFilter && !selectedFilter->isEmpty()
                         ? *selectedFilter
                         : filter.section(QStringLiteral(";;"), 0, 0);
        if (selectedFilter)
            *selectedFilter = chosen;
        return name;
    }
    QString ExistingDirectory(QWidget *, const QString &caption, const QString &dir) override
    {
        return File("folder", caption, dir, QString()).value(0);
    }
    bool PrintSetup(QPrinter *, QWidget *) override
    {
        questions.append({QStringLiteral("print"), QString(), QString(), 0, 0, QString()});
        if (whileAsked)
            std::exchange(whileAsked, nullptr)();
        if (!prints.isEmpty())
            return prints.dequeue();
        ++m_unanswered;
        return false;
    }
    QColor Color(const QColor &initial, QWidget *, const QString &title) override
    {
        questions.append({QStringLiteral("color"), title, initial.name(), 0, 0, QString()});
        if (whileAsked)
            std::exchange(whileAsked, nullptr)();
        if (!colors.isEmpty())
            return colors.dequeue();
        ++m_unanswered;
        return QColor();
    }
    bool TextInput(const QString &prompt, QString *text, QWidget *, int maxLength,
                   bool hidden) override
    {
        questions.append({QStringLiteral("text"), prompt, *text, maxLength, hidden, QString()});
        return Text(text, nullptr);
    }
    bool TextInputWithOption(const QString &prompt, QString *text, const QString &caption,
                             bool *option, QWidget *, int maxLength) override
    {
        questions.append({QStringLiteral("textoption"), prompt, *text, maxLength, 0, caption});
        return Text(text, caption.isEmpty() ? nullptr : option);
    }

    int Exec(QDialog *dialog) override
    {
        questions.append({QStringLiteral("dialog"), dialog->objectName(), dialog->windowTitle(),
                          0, 0, QString()});
        if (!dialogs.isEmpty())
            return dialogs.dequeue()(dialog);
        ++m_unanswered;
        dialog->reject();
        return QDialog::Rejected;
    }

private:
    QStringList File(const char *kind, const QString &caption, const QString &dir,
                     const QString &filter)
    {
        questions.append({QString::fromLatin1(kind), caption, dir, 0, 0, filter});
        if (whileAsked)
            std::exchange(whileAsked, nullptr)();
        if (!files.isEmpty())
            return files.dequeue();
        ++m_unanswered;
        return {};
    }
    bool Text(QString *text, bool *option)
    {
        if (whileAsked)
            std::exchange(whileAsked, nullptr)();
        if (texts.isEmpty()) {
            ++m_unanswered;
            return false;
        }
        const TextAnswer a = texts.dequeue();
        *text = a.text;
        if (a.confirmed && option)
            *option = a.option;
        return a.confirmed;
    }

    int m_unanswered = 0;
};
