#pragma once

#include "link/qssh/sshtypes.h"

#include <QByteArray>
#include <QObject>

namespace QSsh {

class SshConnection;

// Runs one shell command on a host over a connection of its own. A run
// ends in exactly one of connectionError() (no connection, or the server
// refused the session or the command) or processClosed(). Output arrives
// while the command runs; standard output and standard error are read side
// by side, so a command that fills either never stalls.
class SshRemoteProcessRunner : public QObject
{
    Q_OBJECT

public:
    enum ExitStatus { NormalExit, CrashExit };

    explicit SshRemoteProcessRunner(QObject *parent = nullptr);
    ~SshRemoteProcessRunner() override;

    // Starts a run; a run still going is abandoned without further signals.
    void run(const QByteArray &command, const SshConnectionParameters &parameters);

    QByteArray readAllStandardOutput();
    QByteArray readAllStandardError();

    // Valid after processClosed(): the command's exit code (-1 for a
    // CrashExit) and, for a CrashExit, why.
    int processExitCode() const { return m_exitCode; }
    QString processErrorString() const { return m_errorString; }

signals:
    void connectionError(QSsh::SshError error);
    void readyReadStandardOutput();
    void readyReadStandardError();
    // exitStatus is an ExitStatus: CrashExit when the command ended without
    // an exit code (killed by a signal, or the connection was lost).
    void processClosed(int exitStatus);

private:
    void dropConnection();

    SshConnection *m_connection = nullptr;
    quint64 m_run = 0;
    QByteArray m_stdout;
    QByteArray m_stderr;
    int m_exitCode = -1;
    QString m_errorString;
};

} // namespace QSsh
