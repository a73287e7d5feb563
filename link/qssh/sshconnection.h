#pragma once

#include "link/qssh/sshtypes.h"

#include <QObject>
#include <QSharedPointer>

class QThread;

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
    Internal::SessionWorker *m_worker = nullptr;
};

} // namespace QSsh
