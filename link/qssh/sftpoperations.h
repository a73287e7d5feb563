#pragma once

#include "link/qssh/sshtypes.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

#include <libssh/libssh.h>
#include <libssh/sftp.h>

namespace QSsh {
namespace Internal {

// What a running operation shares with its session: whether it has to stop
// (the owner went away, or nothing moved for too long), and where it says
// that bytes moved. Thread-safe.
class OperationWatch
{
public:
    virtual bool stopRequested() const = 0;
    // The session gave up waiting for the device; it is closed.
    virtual bool timedOut() const = 0;
    virtual int timeoutSeconds() const = 0;
    virtual void noteProgress() = 0;
    // A temporary file the operation could not remove (the connection was
    // gone); a later connection to the same device removes it. Unanswered:
    // its creation was asked for but never answered, so the device may
    // still create it when it goes on.
    virtual void leaveBehind(const QString &remotePath, bool unanswered) = 0;

protected:
    ~OperationWatch() = default;
};

// The file operations of one SFTP session. Every call blocks until the
// operation has ended and returns an empty text on success, else what went
// wrong. Runs on the connection's worker thread only; the watch is polled
// between blocks so that a cancelled operation ends promptly.
class SftpOperations
{
public:
    SftpOperations(ssh_session session, sftp_session sftp, OperationWatch &watch);

    // Written to a temporary file beside the target and renamed over it only
    // when complete, so a failed upload leaves an existing target as it was.
    // A link as the target is followed; an existing target keeps its mode.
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
    // The first half of replacing a set of remote files and folders (all in
    // one folder) together: each local path is uploaded under its remote
    // name into a hidden folder beside them, which is marked complete only
    // once all have arrived. Nothing of the set itself is touched. What an
    // earlier, cut-off replacement of the same set left there goes first:
    // a complete one is put in place, the rest is removed.
    QString uploadSet(const QStringList &localPaths, const QStringList &remotePaths);
    // The second half: the complete staged set is put in place, in the
    // order of the paths (the last one completes the set), and the hidden
    // folder with the old entries goes.
    QString placeSet(const QStringList &remotePaths);

    // Transfer sizes: one write waits for its answer, reads are pipelined.
    static const int kWriteBlock = 128 * 1024;
    static const int kReadBlock = 32 * 1024;
    static const int kReadsInFlight = 32;

    // Name of the temporary file an upload of `remotePath` writes first.
    static QString temporaryName(const QString &remotePath);
    // Whether `name` (a file name, no folder) is such a temporary.
    static bool isTemporaryName(const QString &name);

    // Test hook: called on the worker thread right before an upload asks
    // the device to create its temporary. Returns the previous hook.
    typedef std::function<void(const QString &temporary)> CreateHook;
    static CreateHook setCreateHookForTesting(CreateHook hook);

private:
    QString remoteError(const QString &what, const QString &path) const;
    QString cancelledOrEmpty() const;
    QString writeError(const QString &remotePath, const QString &temporary);
    bool noSpaceLeft(const QString &path);
    void discardTemporary(const QString &temporary);
    QString replaceTarget(const QString &temporary, const QString &target, bool *keepTemporary);
    int posixRename(const QByteArray &from, const QByteArray &to);
    bool readChannel(char *data, int size);
    bool isRemoteDir(const QString &path, bool *exists, QString *error) const;
    QString makeRemoteDir(const QString &path, int mode);
    QString uploadTree(const QString &localDir, const QString &remoteDir, int depth,
                       QSet<QString> *visited);
    QString downloadTree(const QString &remoteDir, const QString &localDir, int depth);
    QString readDirectory(const QString &remotePath, QList<SftpFileInfo> *entries,
                          QList<int> *modes);
    // Type and mode of a path, links not followed; false (no error) when
    // it does not exist.
    bool remoteMode(const QString &path, quint32 *mode, QString *error) const;
    QString removeTree(const QString &path, int depth);
    QString renameOver(const QString &from, const QString &to);
    // Leftovers of earlier replacements of the set in its folder: a
    // complete one is put in place, anything else of it goes. placed: one
    // was put in place.
    QString sweepSet(const QString &folder, const QStringList &names, bool *placed);
    QString placeStaged(const QString &staged, const QString &folder, const QStringList &names);

    ssh_session m_session;
    sftp_session m_sftp;
    OperationWatch &m_watch;
};

// Maps between POSIX mode bits and the framework's permission flags.
QFileDevice::Permissions permissionsFromMode(quint32 mode);
quint32 modeFromPermissions(QFileDevice::Permissions permissions);
QString sftpStatusText(int status);

} // namespace Internal
} // namespace QSsh
