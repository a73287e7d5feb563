#pragma once

#include "link/qssh/sshtypes.h"

#include <QList>
#include <QSet>
#include <QString>
#include <atomic>

#include <libssh/libssh.h>
#include <libssh/sftp.h>

namespace QSsh {
namespace Internal {

// The file operations of one SFTP session. Every call blocks until the
// operation has ended and returns an empty text on success, else what went
// wrong. Runs on the connection's worker thread only; `abort` is polled
// between blocks so that a cancelled operation ends promptly.
class SftpOperations
{
public:
    SftpOperations(ssh_session session, sftp_session sftp, const std::atomic<bool> &abort);

    QString uploadFile(const QString &localPath, const QString &remotePath);
    // The local file is replaced only when the whole remote file arrived.
    QString downloadFile(const QString &remotePath, const QString &localPath);
    // Every entry the server lists, "." and ".." included.
    QString listDirectory(const QString &remotePath, QList<SftpFileInfo> *entries);
    // Copies the local folder into the remote folder, like "cp -r": "a/b"
    // becomes remoteParent + "/b", and "a/b/." puts the contents of b into
    // remoteParent itself. With createParents the remote folder is created
    // with its missing parents, else it must exist unless it is the target.
    QString uploadDir(const QString &localPath, const QString &remoteParent, bool createParents);
    // Puts the contents of the remote folder into the local folder, which is
    // created when missing.
    QString downloadDir(const QString &remotePath, const QString &localPath);

    // Transfer sizes: one write waits for its answer, reads are pipelined.
    static const int kWriteBlock = 128 * 1024;
    static const int kReadBlock = 32 * 1024;
    static const int kReadsInFlight = 32;

private:
    QString remoteError(const QString &what, const QString &path) const;
    QString cancelledOrEmpty() const;
    bool isRemoteDir(const QString &path, bool *exists, QString *error) const;
    QString makeRemoteDir(const QString &path, int mode);
    QString uploadTree(const QString &localDir, const QString &remoteDir, int depth,
                       QSet<QString> *visited);
    QString downloadTree(const QString &remoteDir, const QString &localDir, int depth);
    QString readDirectory(const QString &remotePath, QList<SftpFileInfo> *entries,
                          QList<int> *modes);

    ssh_session m_session;
    sftp_session m_sftp;
    const std::atomic<bool> &m_abort;
};

// Maps between POSIX mode bits and the framework's permission flags.
QFileDevice::Permissions permissionsFromMode(quint32 mode);
quint32 modeFromPermissions(QFileDevice::Permissions permissions);
QString sftpStatusText(int status);

} // namespace Internal
} // namespace QSsh
