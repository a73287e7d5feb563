#pragma once

#include "link/qssh/sshtypes.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>

namespace QSsh {

class SshConnection;

// An SFTP session on an SshConnection. Operations return a job id at once
// (SftpInvalidJob when refused: channel not initialised or a path empty);
// each accepted job ends with exactly one finished(), whose error text is
// empty on success. Jobs of one channel run one after the other in the
// order they were started.
class SftpChannel : public QObject
{
    Q_OBJECT

public:
    typedef QSharedPointer<SftpChannel> Ptr;

    ~SftpChannel() override;

    // Ends in initialized() or initializationFailed(); only the first call
    // does anything.
    void initialize();

    SftpJobId listDirectory(const QString &dirPath);
    SftpJobId uploadFile(const QString &localFilePath, const QString &remoteFilePath,
                         SftpOverwriteMode mode);
    SftpJobId downloadFile(const QString &remoteFilePath, const QString &localFilePath,
                           SftpOverwriteMode mode);
    // See SftpOperations::uploadDir for "folder" versus "folder/.".
    SftpJobId uploadDir(const QString &localDirPath, const QString &remoteParentDirPath,
                        bool createParents);
    SftpJobId downloadDir(const QString &remoteDirPath, const QString &localDirPath,
                          SftpOverwriteMode mode);
    // Replacing remote entries of one folder together, in two jobs: see
    // SftpOperations::uploadSet and placeSet. Refused when the lists differ
    // in length or are empty.
    SftpJobId uploadSet(const QStringList &localPaths, const QStringList &remotePaths);
    SftpJobId placeSet(const QStringList &remotePaths);

signals:
    void initialized();
    void initializationFailed(const QString &reason);
    void finished(QSsh::SftpJobId job, const QString &error);
    // Sent once per listing, before its finished().
    void fileInfoAvailable(QSsh::SftpJobId job, const QList<QSsh::SftpFileInfo> &fileInfoList);

private:
    friend class SshConnection;
    enum State { Closed, Initializing, Initialized, Failed };

    SftpChannel(SshConnection *connection, quint32 channelId);
    static Ptr create(SshConnection *connection, quint32 channelId);
    // The owner may drop its pointer from a slot this channel is calling;
    // the object then goes at the next turn of the event loop.
    static void release(SftpChannel *channel);

    SftpJobId startJob(int kind, const QString &first, const QString &second, bool flag,
                       const QStringList &paths = QStringList());

    QPointer<SshConnection> m_connection;
    const quint32 m_channelId;
    State m_state = Closed;
    SftpJobId m_nextJobId = 1;
    int m_emitting = 0;
};

} // namespace QSsh
