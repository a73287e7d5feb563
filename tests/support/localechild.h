#pragma once

// Locale checks run in a child process of the same test program: the
// process default locale is fixed at start-up from LC_ALL, so each locale
// needs a process of its own. The child is started with the test's name and
// "--locale-child <name>" and answers with its exit code; its entry runs
// the checks.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

#include "tests/support/currenttest.h"

namespace localechild {

// The rows "C" and "de_DE": LC_ALL for the child and the name it is given.
inline void AddRows()
{
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("name");
    QTest::newRow("C") << "C" << "C";
    QTest::newRow("de_DE") << "de_DE.UTF-8" << "de_DE";
}

// True when the child ended normally with code 0; output receives what it
// wrote.
inline bool Run(const QString &lcAll, const QString &name, QByteArray *output)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), lcAll);
    env.insert(QStringLiteral("LANG"), lcAll);
    env.remove(QStringLiteral("LC_NUMERIC"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {currenttest::Name(), QStringLiteral("--locale-child"), name});
    // The bound only ends a child that hangs; nothing waits for it to pass.
    const bool finished = child.waitForFinished(120000);
    *output = child.readAll();
    return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

} // namespace localechild
