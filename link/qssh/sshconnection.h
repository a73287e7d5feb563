#pragma once

#include "link/qssh/sshtypes.h"

#include <QObject>
#include <QSharedPointer>

class QThread;
class QTimer;

namespace QSsh {

class SftpChannel;
class SshRemoteProcessRunner;

namespace Internal {
class SessionWorker;
}

// One SSH connection, worked on its own thread. connectToHost() returns at
// once; the outcome arrives as exactly one of connected() or error().
// Destroying the object at any point is safe: the running operation is
// cancelled and no signal follows.
//
// The parameters' time-out bounds every wait on the device: an operation on
// which nothing moved for that long ends with an error saying it timed out,
// and the connection is then closed. A watchdog on this object's thread
// enforces it, so that thread must run its event loop.
class SshConnection : public QObject
{
    Q_OBJECT

public:
    enum State { Unconnected, Connecting, Connected, Failed };

    explicit SshConnection(const SshConnectionParameters &parameters, QObject *parent = nullptr);
    ~SshConnection() override;

    void connectToHost();

    State state() const { return m_state; }
    SshError errorState() const { return m_error; }
    QString errorString() const { return m_errorString; }
    SshConnectionParameters connectionParameters() const { return m_parameters; }

    // A new SFTP channel on this connection, or null while not connected.
    // The channel still has to be initialised.
    QSharedPointer<SftpChannel> createSftpChannel();

signals:
    void connected();
    void error(QSsh::SshError error);

private:
    friend class SftpChannel;
    friend class SshRemoteProcessRunner;

    Internal::SessionWorker *worker() const { return m_worker; }

    const SshConnectionParameters m_parameters;
    State m_state = Unconnected;
    SshError m_error = SshNoError;
    QString m_errorString;
    quint32 m_nextChannelId = 1;
    QThread *m_thread = nullptr;
    QTimer *m_watchdog = nullptr;
    Internal::SessionWorker *m_worker = nullptr;
};

} // namespace QSsh
