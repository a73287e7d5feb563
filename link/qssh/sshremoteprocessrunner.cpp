#include "link/qssh/sshremoteprocessrunner.h"

#include "link/qssh/sessionworker.h"
#include "link/qssh/sshconnection.h"

namespace QSsh {

SshRemoteProcessRunner::SshRemoteProcessRunner(QObject *parent)
    : QObject(parent)
{
    Internal::registerSshMetaTypes();
}

SshRemoteProcessRunner::~SshRemoteProcessRunner()
{
    // Joins the connection's thread; the command is cancelled.
    delete m_connection;
}

void SshRemoteProcessRunner::dropConnection()
{
    m_running = false;
    m_executing = false;
    if (!m_connection)
        return;
    disconnect(m_connection, nullptr, this, nullptr);
    if (Internal::SessionWorker *worker = m_connection->worker()) {
        disconnect(worker, nullptr, this, nullptr);
        worker->requestAbort();
    }
    // We may be inside one of its signals.
    m_connection->deleteLater();
    m_connection = nullptr;
}

void SshRemoteProcessRunner::closeConnection()
{
    // Only called from the worker's queued signals, never from one of the
    // connection's own, so it can be deleted right here.
    SshConnection *connection = m_connection;
    m_connection = nullptr;
    dropConnection();
    if (connection) {
        disconnect(connection, nullptr, this, nullptr);
        disconnect(connection->worker(), nullptr, this, nullptr);
        delete connection;
    }
}

void SshRemoteProcessRunner::endRun(int exitStatus, int exitCode, const QString &errorText)
{
    m_exitCode = exitCode;
    m_errorString = errorText;
    // The command has ended; its connection goes before anyone hears of it.
    closeConnection();
    emit processClosed(exitStatus);
}

void SshRemoteProcessRunner::run(const QByteArray &command,
                                 const SshConnectionParameters &parameters)
{
    dropConnection();
    const quint64 run = ++m_run;
    m_stdout.clear();
    m_stderr.clear();
    m_exitCode = -1;
    m_errorString.clear();
    m_running = true;

    SshConnection *connection = new SshConnection(parameters, this);
    m_connection = connection;
    connection->connectToHost();
    Internal::SessionWorker *worker = connection->worker();
    const int idleMs = (m_timeout > 0 ? m_timeout : qMax(1, parameters.timeout)) * 1000;

    // Signals of an abandoned run may still be queued: each handler checks
    // that its run is the current one.
    connect(connection, &SshConnection::connected, this, [this, run, worker, command, idleMs] {
        if (run != m_run)
            return;
        m_executing = true;
        QMetaObject::invokeMethod(
            worker, [worker, command, idleMs] { worker->execute(command, idleMs); },
            Qt::QueuedConnection);
    });
    connect(connection, &SshConnection::error, this, [this, run, connection](SshError error) {
        if (run != m_run)
            return;
        m_errorString = connection->errorString();
        dropConnection();
        emit connectionError(error);
    });
    connect(worker, &Internal::SessionWorker::processStartFailed, this,
            [this, run](const QString &reason) {
                if (run != m_run)
                    return;
                m_errorString = reason;
                closeConnection();
                emit connectionError(SshChannelError);
            });
    connect(worker, &Internal::SessionWorker::processOutput, this,
            [this, run](const QByteArray &out, const QByteArray &err) {
                if (run == m_run && !out.isEmpty()) {
                    m_stdout += out;
                    emit readyReadStandardOutput();
                }
                // The slot above may have started another run.
                if (run == m_run && !err.isEmpty()) {
                    m_stderr += err;
                    emit readyReadStandardError();
                }
            });
    connect(worker, &Internal::SessionWorker::processFinished, this,
            [this, run](int exitStatus, int exitCode, const QString &errorText) {
                if (run != m_run)
                    return;
                endRun(exitStatus, exitCode, errorText);
            });
}

void SshRemoteProcessRunner::cancel()
{
    if (!m_running)
        return;
    if (m_executing && m_connection) {
        // The worker ends the command on the device and then reports.
        m_connection->worker()->requestCancel();
        return;
    }
    // Still connecting: nothing runs on the device yet.
    const quint64 run = ++m_run;
    dropConnection();
    QMetaObject::invokeMethod(
        this,
        [this, run] {
            if (run != m_run)
                return;
            m_exitCode = -1;
            m_errorString = QStringLiteral("The command was cancelled");
            emit processClosed(CrashExit);
        },
        Qt::QueuedConnection);
}

QByteArray SshRemoteProcessRunner::readAllStandardOutput()
{
    QByteArray out;
    out.swap(m_stdout);
    return out;
}

QByteArray SshRemoteProcessRunner::readAllStandardError()
{
    QByteArray err;
    err.swap(m_stderr);
    return err;
}

} // namespace QSsh
