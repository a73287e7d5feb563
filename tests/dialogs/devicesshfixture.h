#pragma once

#include "link/devicessh.h"
#include "tests/support/sshdserver.h"
#include "tests/support/widgets/scriptedui.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QtTest>

#include <functional>

// The administration dialogs against the test sshd, which plays the device
// with its file tree; the dialogs' modal runs are real.
namespace devicessh {

inline QHostAddress Host()
{
    return QHostAddress(QStringLiteral("127.0.0.1"));
}

// Answers the next modal run of one of our dialogs by running it for real.
inline void RunNextDialogForReal(ScriptedUi &ui)
{
    ui.dialogs.enqueue([](QDialog *dialog) { return dialog->exec(); });
}

// Same, closing the window by hand after ms (the operator giving up).
inline void CloseNextDialogAfter(ScriptedUi &ui, int ms)
{
    ui.dialogs.enqueue([ms](QDialog *dialog) {
        QTimer::singleShot(ms, dialog, [dialog] { dialog->reject(); });
        return dialog->exec();
    });
}

// Same, closing the window once done() holds (checked every 50 ms).
inline void CloseNextDialogWhen(ScriptedUi &ui, std::function<bool()> done)
{
    ui.dialogs.enqueue([done](QDialog *dialog) {
        auto *poll = new QTimer(dialog);
        QObject::connect(poll, &QTimer::timeout, dialog, [dialog, done] {
            if (done())
                dialog->reject();
        });
        poll->start(50);
        const int result = dialog->exec();
        delete poll;
        return result;
    });
}

inline QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool WriteAll(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// The message boxes of one kind, as "text" lines.
inline QStringList Messages(const ScriptedUi &ui, const QString &kind)
{
    QStringList texts;
    for (const ScriptedUi::Question &q : ui.questions) {
        if (q.kind == kind)
            texts << q.text;
    }
    return texts;
}

} // namespace devicessh
