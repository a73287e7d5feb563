/*
 * Carries one SFTP channel's requests from the owner's thread to the session worker and its
 * answers back. Requests are posted as queued calls and the worker's signals return filtered by
 * channel id, so no method here waits for the device. Jobs are accepted only once initialize() has
 * been called and the worker has reported success; the state set by that report also decides
 * whether the destructor asks for the channel to be closed. The transfer methods reduce to a job
 * kind plus arguments and share startJob() for numbering and posting.
 */
#include "link/qssh/sftpchannel.h"

#include "link/qssh/sessionworker.h"
#include "link/qssh/sshconnection.h"

namespace QSsh {

namespace {

// Counts the signals being sent, so release() knows whether the object is
// still on the call stack.
class EmitGuard
{
public:
    explicit EmitGuard(int &depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~EmitGuard() { --m_depth; }

private:
    // A reference, so nested emissions of one channel add up in its single m_emitting counter.
    int &m_depth;
};

} // namespace

SftpChannel::SftpChannel(SshConnection *connection, quint32 channelId)
    : m_connection(connection)
    , m_channelId(channelId)
{
    // The worker's signals reach this object through the event queue, which can carry custom
    // argument types only after they are registered; this therefore comes before the connections.
    Internal::registerSshMetaTypes();
    Internal::SessionWorker *worker = connection->worker();
    // The worker's signals reach every channel connected to it, so each handler first compares the
    // id. The state check also drops an answer that arrives when none is awaited.
    connect(worker, &Internal::SessionWorker::sftpInitialized, this, [this](quint32 id) {
        if (id != m_channelId || m_state != Initializing)
            return;
        m_state = Initialized;
        EmitGuard guard(m_emitting);
        emit initialized();
    });
    connect(worker, &Internal::SessionWorker::sftpInitializationFailed, this,
            [this](quint32 id, const QString &reason) {
                if (id != m_channelId || m_state != Initializing)
                    return;
                m_state = Failed;
                EmitGuard guard(m_emitting);
                emit initializationFailed(reason);
            });
    connect(worker, &Internal::SessionWorker::sftpJobFinished, this,
            [this](quint32 id, quint32 job, const QString &error) {
                if (id != m_channelId)
                    return;
                EmitGuard guard(m_emitting);
                emit finished(job, error);
            });
    connect(worker, &Internal::SessionWorker::sftpFileInfo, this,
            [this](quint32 id, quint32 job, const QList<SftpFileInfo> &entries) {
                if (id != m_channelId)
                    return;
                EmitGuard guard(m_emitting);
                emit fileInfoAvailable(job, entries);
            });
}

SftpChannel::~SftpChannel()
{
    if (m_connection && m_state == Initialized) {
        Internal::SessionWorker *worker = m_connection->worker();
        // The id and the worker are copied into the call because this object is already gone when
        // the worker's thread runs it.
        const quint32 id = m_channelId;
        QMetaObject::invokeMethod(
            worker, [worker, id] { worker->closeSftp(id); }, Qt::QueuedConnection);
    }
}

SftpChannel::Ptr SftpChannel::create(SshConnection *connection, quint32 channelId)
{
    // The custom deleter makes dropping the last pointer go through release() instead of a plain
    // delete.
    return Ptr(new SftpChannel(connection, channelId), &SftpChannel::release);
}

void SftpChannel::release(SftpChannel *channel)
{
    // A count above zero means that a slot called by this object dropped the last pointer.
    // Deleting at once would destroy the object while its own handler and EmitGuard still have to
    // return through it.
    if (channel->m_emitting > 0)
        channel->deleteLater();
    else
        delete channel;
}

void SftpChannel::initialize()
{
    if (m_state != Closed)
        return;
    m_state = Initializing;
    if (!m_connection) {
        // Reported from the event loop like every other outcome.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_state = Failed;
                EmitGuard guard(m_emitting);
                emit initializationFailed(QStringLiteral("The connection is closed"));
            },
            Qt::QueuedConnection);
        return;
    }
    Internal::SessionWorker *worker = m_connection->worker();
    const quint32 id = m_channelId;
    QMetaObject::invokeMethod(
        worker, [worker, id] { worker->openSftp(id); }, Qt::QueuedConnection);
}

// Posts the job and returns its id before the worker has started on it. All arguments are captured
// by value, since the caller's strings may be gone by then. Both paths must be non-empty, whatever
// the kind, so callers with a single path pass it twice.
SftpJobId SftpChannel::startJob(int kind, const QString &first, const QString &second, bool flag,
                                const QStringList &paths)
{
    if (m_state != Initialized || !m_connection || first.isEmpty() || second.isEmpty())
        return SftpInvalidJob;
    const SftpJobId job = m_nextJobId++;
    // When the counter comes round to the value reserved for refusals it skips to 1, so an
    // accepted job cannot look refused.
    if (m_nextJobId == SftpInvalidJob)
        m_nextJobId = 1;
    Internal::SessionWorker *worker = m_connection->worker();
    const quint32 id = m_channelId;
    QMetaObject::invokeMethod(
        worker, [=] { worker->runSftpJob(id, job, kind, first, second, flag, paths); },
        Qt::QueuedConnection);
    return job;
}

SftpJobId SftpChannel::listDirectory(const QString &dirPath)
{
    // The second path is unused; it only has to pass the empty-path check.
    return startJob(int(Internal::SftpJobKind::ListDirectory), dirPath, dirPath, false);
}

SftpJobId SftpChannel::uploadFile(const QString &localFilePath, const QString &remoteFilePath,
                                  SftpOverwriteMode)
{
    return startJob(int(Internal::SftpJobKind::UploadFile), localFilePath, remoteFilePath, false);
}

SftpJobId SftpChannel::downloadFile(const QString &remoteFilePath, const QString &localFilePath,
                                    SftpOverwriteMode)
{
    return startJob(int(Internal::SftpJobKind::DownloadFile), remoteFilePath, localFilePath, false);
}

SftpJobId SftpChannel::uploadDir(const QString &localDirPath, const QString &remoteParentDirPath,
                                 bool createParents)
{
    return startJob(int(Internal::SftpJobKind::UploadDir), localDirPath, remoteParentDirPath,
                    createParents);
}

SftpJobId SftpChannel::downloadDir(const QString &remoteDirPath, const QString &localDirPath,
                                   SftpOverwriteMode)
{
    return startJob(int(Internal::SftpJobKind::DownloadDir), remoteDirPath, localDirPath, false);
}

SftpJobId SftpChannel::uploadSet(const QStringList &localPaths, const QStringList &remotePaths)
{
    // The lists travel as one, local paths first: two local and two remote paths make four
    // entries, and the equal lengths checked here let the receiver split them in the middle. The
    // last remote path is passed as both single paths only to satisfy startJob().
    if (remotePaths.isEmpty() || localPaths.size() != remotePaths.size())
        return SftpInvalidJob;
    return startJob(int(Internal::SftpJobKind::UploadSet), remotePaths.last(), remotePaths.last(),
                    false, localPaths + remotePaths);
}

SftpJobId SftpChannel::placeSet(const QStringList &remotePaths)
{
    if (remotePaths.isEmpty())
        return SftpInvalidJob;
    return startJob(int(Internal::SftpJobKind::PlaceSet), remotePaths.last(), remotePaths.last(),
                    false, remotePaths);
}

} // namespace QSsh
