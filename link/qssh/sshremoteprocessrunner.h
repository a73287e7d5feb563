#pragma once

#include "link/qssh/sshtypes.h"

#include <QByteArray>
#include <QObject>

namespace QSsh {

class SshConnection;

// Runs one shell command on a host over a connection of its own. A run
// ends in exactly one of connectionError() (no connection, or the server
// refused the session or the command) or processClosed(); the connection
// is closed before either is sent (after a failed connection, its thread
// goes at the next turn of the event loop). Output arrives while the command runs;
// standard output and standard error are read side by side, so a command
// that fills either never stalls.
//
// A command that gives no output for the time-out, or that is cancelled,
// is ended on the device (its process group gets SIGTERM, and SIGKILL when
// it outlives a second) and the run ends with a CrashExit that says why.
// Destroying the runner ends a running command the same way, silently.
class SshRemoteProcessRunner : public QObject
{
    Q_OBJECT

public:
    enum ExitStatus { NormalExit, CrashExit };

    explicit SshRemoteProcessRunner(QObject *parent = nullptr);
    ~SshRemoteProcessRunner() override;

    // Starts a run; a run still going is abandoned without further signals
    // (its command is ended on the device, as on destruction).
    void run(const QByteArray &command, const SshConnectionParameters &parameters);
    // Ends the current run: a running command is ended on the device, and
    // the run reports processClosed(CrashExit) once, from the event loop.
    // Does nothing when no run is going.
    void cancel();
    // Seconds without output after which a command is ended; 0 (the
    // default) takes the time-out of the run's connection parameters, 30 s
    // for the device. A command that may stay silent longer (an
    // installation, an archive being packed) needs a longer one. Applies to
    // the runs started after the call.
    void setTimeout(int seconds) { m_timeout = qMax(0, seconds); }
    int timeout() const { return m_timeout; }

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
    void closeConnection();
    void endRun(int exitStatus, int exitCode, const QString &errorText);

    SshConnection *m_connection = nullptr;
    bool m_running = false;
    bool m_executing = false;
    int m_timeout = 0;
    quint64 m_run = 0;
    QByteArray m_stdout;
    QByteArray m_stderr;
    int m_exitCode = -1;
    QString m_errorString;
};

} // namespace QSsh
