/*
 * Carries out blocking SFTP work on an open libssh session: single files, folder trees and sets of
 * entries that are replaced together. Operations return an error text, empty on success, and
 * consult a shared watch for cancelling and time-outs while reporting progress to it. A single
 * upload goes to a hidden temporary name and is then renamed over its target. A set is first
 * staged in a hidden folder by uploadSet() and moved into place by placeSet(), and both begin with
 * sweepSet(), which finishes or removes what an earlier run left. Calls on one session must not
 * overlap, because posixRename() reads its answer straight from the channel.
 */
#include "link/qssh/sftpoperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>

namespace QSsh {
namespace Internal {

namespace {

// Folder trees deeper than this are refused rather than followed.
const int kMaxDepth = 64;

// Attributes are allocated by libssh and must go back through its own free function. The
// unique_ptr built on this does so on every early return, and does not call it for a null result.
struct AttributesDeleter
{
    void operator()(sftp_attributes a) const { sftp_attributes_free(a); }
};
typedef std::unique_ptr<sftp_attributes_struct, AttributesDeleter> Attributes;

// The returned array is a temporary that lives until the end of the full expression, so
// constData() on it is valid inside the same libssh call but must not be stored.
QByteArray remoteName(const QString &path)
{
    return path.toUtf8();
}

// Avoids a doubled slash at the root: "/" and "a" give "/a", while "/opt" and "a" give "/opt/a".
QString joinRemote(const QString &dir, const QString &name)
{
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

const char kTemporarySuffix[] = ".upload";

// A set being replaced waits beside it in a hidden folder named after its
// last entry: ".<name>.<16 hex>" with ".part" while it arrives, ".swap"
// once it is whole; entries it replaced wait in there with ".old".
const char kSetArriving[] = ".part";
// This suffix is the only record that a staged set is complete. sweepSet() puts a folder carrying
// it in place, but deletes one still marked as arriving.
const char kSetWhole[] = ".swap";
const char kSetAside[] = ".old";

// Keeps the slash only for the root: "/opt/app" gives "/opt", "/app" gives "/", and a bare "app"
// gives an empty string, which uploadSet() refuses.
QString remoteFolderOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? path.left(slash + 1) : path.left(slash);
}

// A path ending in a slash gives an empty name, which isSafeEntryName() rejects when uploadSet()
// checks its entries.
QString remoteBaseName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// SFTP numbers are sent with the highest byte first, whatever the host's own order: 300 becomes 00
// 00 01 2c.
void appendU32(QByteArray *out, quint32 v)
{
    out->append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

void appendString(QByteArray *out, const QByteArray &s)
{
    appendU32(out, quint32(s.size()));
    out->append(s);
}

// The reverse of appendU32(). It does no bounds check, so the caller must make sure that four
// bytes exist from the given position on.
quint32 takeU32(const QByteArray &in, int at)
{
    const uchar *p = reinterpret_cast<const uchar *>(in.constData()) + at;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// Only the file type bits are compared: 0100644 masked gives 0100000, a regular file. A symbolic
// link comes out as FileTypeOther, so callers that care about links test the mode itself.
SftpFileType typeFromMode(quint32 mode)
{
    switch (mode & SSH_S_IFMT) {
    case SSH_S_IFREG:
        return FileTypeRegular;
    case SSH_S_IFDIR:
        return FileTypeDirectory;
    default:
        return FileTypeOther;
    }
}

// Guards createHook(), which may be read by an upload on one thread while another thread exchanges
// it. Being a local static, it is constructed on first use.
std::mutex &createHookMutex()
{
    static std::mutex m;
    return m;
}

SftpOperations::CreateHook &createHook()
{
    static SftpOperations::CreateHook hook;
    return hook;
}

// A name from a remote listing becomes a local path component: anything
// that could climb out of the target folder is refused.
bool isSafeEntryName(const QString &name)
{
    // The backslash is refused because it separates folders on Windows, and the null character
    // because it would end the path early once passed on as a C string.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QChar(0));
}

} // namespace

// Qt keeps the owner's rights apart from those of the current user, so each owner bit sets both.
// Mode 0754 gives everything to the owner, read and execute to the group, and read to others. Bits
// above 0777 have no counterpart here and are dropped.
QFileDevice::Permissions permissionsFromMode(quint32 mode)
{
    QFileDevice::Permissions p;
    if (mode & 0400)
        p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & 0200)
        p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & 0100)
        p |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (mode & 0040)
        p |= QFileDevice::ReadGroup;
    if (mode & 0020)
        p |= QFileDevice::WriteGroup;
    if (mode & 0010)
        p |= QFileDevice::ExeGroup;
    if (mode & 0004)
        p |= QFileDevice::ReadOther;
    if (mode & 0002)
        p |= QFileDevice::WriteOther;
    if (mode & 0001)
        p |= QFileDevice::ExeOther;
    return p;
}

// Reads only the owner, group and other flags; the user flags that permissionsFromMode() also sets
// are ignored. The result therefore stays within 0777.
quint32 modeFromPermissions(QFileDevice::Permissions p)
{
    quint32 mode = 0;
    if (p & QFileDevice::ReadOwner)
        mode |= 0400;
    if (p & QFileDevice::WriteOwner)
        mode |= 0200;
    if (p & QFileDevice::ExeOwner)
        mode |= 0100;
    if (p & QFileDevice::ReadGroup)
        mode |= 0040;
    if (p & QFileDevice::WriteGroup)
        mode |= 0020;
    if (p & QFileDevice::ExeGroup)
        mode |= 0010;
    if (p & QFileDevice::ReadOther)
        mode |= 0004;
    if (p & QFileDevice::WriteOther)
        mode |= 0002;
    if (p & QFileDevice::ExeOther)
        mode |= 0001;
    return mode;
}

QString sftpStatusText(int status)
{
    switch (status) {
    case SSH_FX_OK:
        return QStringLiteral("Success");
    case SSH_FX_EOF:
        return QStringLiteral("End of file");
    case SSH_FX_NO_SUCH_FILE:
        return QStringLiteral("No such file");
    case SSH_FX_PERMISSION_DENIED:
        return QStringLiteral("Permission denied");
    case SSH_FX_FAILURE:
        return QStringLiteral("Failure");
    case SSH_FX_BAD_MESSAGE:
        return QStringLiteral("Bad message");
    case SSH_FX_NO_CONNECTION:
        return QStringLiteral("No connection");
    case SSH_FX_CONNECTION_LOST:
        return QStringLiteral("Connection lost");
    case SSH_FX_OP_UNSUPPORTED:
        return QStringLiteral("Operation unsupported");
    case SSH_FX_INVALID_HANDLE:
        return QStringLiteral("Invalid handle");
    case SSH_FX_NO_SUCH_PATH:
        return QStringLiteral("No such path");
    case SSH_FX_FILE_ALREADY_EXISTS:
        return QStringLiteral("File already exists");
    case SSH_FX_WRITE_PROTECT:
        return QStringLiteral("Write protected");
    case SSH_FX_NO_MEDIA:
        return QStringLiteral("No media");
    default:
        return QStringLiteral("SFTP status %1").arg(status);
    }
}

SftpOperations::SftpOperations(ssh_session session, sftp_session sftp, OperationWatch &watch)
    : m_session(session)
    , m_sftp(sftp)
    , m_watch(watch)
{}

// Puts the random token between the name and the suffix: with token 0xab, "/data/app.bin" becomes
// "/data/.app.bin.00000000000000ab.upload". Staying in the target's folder lets a rename finish
// the upload without copying. The padding to 16 digits matters, as isTemporaryName() and
// sweepSet() rely on the fixed length.
QString SftpOperations::temporaryName(const QString &remotePath)
{
    const int slash = remotePath.lastIndexOf(QLatin1Char('/'));
    const QString dir = remotePath.left(slash + 1);
    const QString name = remotePath.mid(slash + 1);
    // Unique per upload: a temporary found later is never one still being
    // written by another connection.
    const quint64 token = QRandomGenerator::system()->generate64();
    return dir + QLatin1Char('.') + name + QLatin1Char('.')
           + QString::number(token, 16).rightJustified(16, QLatin1Char('0'))
           + QLatin1String(kTemporarySuffix);
}

// Checks the shape by position, not that the token is hexadecimal. In ".a.0123456789abcdef.upload"
// the suffix starts at 19 and the dot before the token is at 19 - 17 = 2. Requiring more than 18
// leaves room for a name of at least one character, and also keeps the index valid for short
// names.
bool SftpOperations::isTemporaryName(const QString &name)
{
    const int suffix = name.size() - int(sizeof kTemporarySuffix - 1);
    return name.startsWith(QLatin1Char('.')) && suffix > 18
           && name.midRef(suffix) == QLatin1String(kTemporarySuffix)
           && name.at(suffix - 17) == QLatin1Char('.');
}

// Returns the previous hook, so a test can restore it afterwards.
SftpOperations::CreateHook SftpOperations::setCreateHookForTesting(CreateHook hook)
{
    std::lock_guard<std::mutex> lock(createHookMutex());
    std::swap(createHook(), hook);
    return hook;
}

// Called between steps of the loops to end them early. The time-out is tested first so that it is
// reported as such and not as a cancellation.
QString SftpOperations::cancelledOrEmpty() const
{
    if (m_watch.timedOut()) {
        return QStringLiteral("Timed out: no answer from the device for %1 s")
            .arg(m_watch.timeoutSeconds());
    }
    return m_watch.stopRequested() ? QStringLiteral("Operation cancelled") : QString();
}

// Builds the text from the most specific cause down. A time-out shuts the socket down, so testing
// the connection first would report it as lost. Only on a live connection does the last SFTP
// status say anything; when that is OK, the failure lies below SFTP and the session's own error
// text is used. Must be called before another request replaces that status.
QString SftpOperations::remoteError(const QString &what, const QString &path) const
{
    if (m_watch.timedOut()) {
        return QStringLiteral("%1 \"%2\": timed out, no answer from the device for %3 s")
            .arg(what, path)
            .arg(m_watch.timeoutSeconds());
    }
    if (m_watch.stopRequested())
        return QStringLiteral("Operation cancelled");
    QString reason;
    if (!ssh_is_connected(m_session)) {
        reason =
            QStringLiteral("connection lost (%1)").arg(QString::fromUtf8(ssh_get_error(m_session)));
    } else {
        const int status = sftp_get_error(m_sftp);
        reason = status != SSH_FX_OK ? sftpStatusText(status)
                                     : QString::fromUtf8(ssh_get_error(m_session));
    }
    return QStringLiteral("%1 \"%2\": %3").arg(what, path, reason);
}

// Has three outcomes: an answer with *exists true, a missing path with *exists false and *error
// untouched, or a failure with *error set. Callers tell the last two apart by *error, so it must
// be empty on entry. Uses stat, so a link to a folder counts as a folder.
bool SftpOperations::isRemoteDir(const QString &path, bool *exists, QString *error) const
{
    Attributes a(sftp_stat(m_sftp, remoteName(path).constData()));
    m_watch.noteProgress();
    if (!a) {
        const int status = sftp_get_error(m_sftp);
        if (ssh_is_connected(m_session)
            && (status == SSH_FX_NO_SUCH_FILE || status == SSH_FX_NO_SUCH_PATH)) {
            *exists = false;
            return false;
        }
        *error = remoteError(QStringLiteral("Cannot examine remote path"), path);
        *exists = false;
        return false;
    }
    *exists = true;
    // A server may leave the permissions out of its answer; the separate type field then decides.
    if (a->flags & SSH_FILEXFER_ATTR_PERMISSIONS)
        return typeFromMode(a->permissions) == FileTypeDirectory;
    return a->type == SSH_FILEXFER_TYPE_DIRECTORY;
}

// A folder that already exists counts as success and keeps its mode; the mode given applies only
// to a new one. The parent must exist, since only the last component is created.
QString SftpOperations::makeRemoteDir(const QString &path, int mode)
{
    bool exists = false;
    QString error;
    const bool isDir = isRemoteDir(path, &exists, &error);
    if (!error.isEmpty())
        return error;
    if (exists) {
        return isDir ? QString()
                     : QStringLiteral("Cannot create remote folder \"%1\": a file of that name "
                                      "exists")
                           .arg(path);
    }
    if (sftp_mkdir(m_sftp, remoteName(path).constData(), mode) != 0)
        return remoteError(QStringLiteral("Cannot create remote folder"), path);
    m_watch.noteProgress();
    return QString();
}

// Writes the whole content to a temporary beside the target, sets the mode, and only then lets
// replaceTarget() rename it. Until that point an error leaves the old remote file untouched. Error
// texts name the path the caller gave, even when a link led to another target.
QString SftpOperations::uploadFile(const QString &localPath, const QString &remotePath)
{
    // The local file is opened first, so a file that cannot be read never
    // touches the remote side.
    QFile in(localPath);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read local file \"%1\": %2").arg(localPath, in.errorString());
    quint32 mode = modeFromPermissions(in.permissions()) & 0777;
    // Without any permission bits the new file could not even be read by its owner, so a usual
    // default takes over.
    if (mode == 0)
        mode = 0644;

    QString target = remotePath;
    bool keepMode = false;
    {
        // Uses lstat so that a link is seen as a link; stat would show only the file behind it.
        Attributes a(sftp_lstat(m_sftp, remoteName(remotePath).constData()));
        m_watch.noteProgress();
        if (a && (a->flags & SSH_FILEXFER_ATTR_PERMISSIONS)
            && (a->permissions & SSH_S_IFMT) == SSH_S_IFLNK) {
            // Writing used to go through a link; renaming over it would
            // replace the link instead of the file it names.
            char *real = sftp_canonicalize_path(m_sftp, remoteName(remotePath).constData());
            if (real) {
                target = QString::fromUtf8(real);
                ssh_string_free_char(real);
                a.reset(sftp_stat(m_sftp, remoteName(target).constData()));
            } else {
                a.reset();
            }
        }
        if (a && (a->flags & SSH_FILEXFER_ATTR_PERMISSIONS)) {
            if (typeFromMode(a->permissions) == FileTypeDirectory)
                return QStringLiteral("Cannot write remote file \"%1\": it is a folder")
                    .arg(remotePath);
            // The replaced file keeps its mode, as when it was overwritten in place.
            mode = a->permissions & 07777;
            keepMode = true;
        } else if (!a) {
            // Only a clear "not there" allows going on with a new file. With any other failure it
            // is unknown what stands at the target, and replacing it blindly could lose its mode
            // or hit a folder.
            const int status = sftp_get_error(m_sftp);
            if (!ssh_is_connected(m_session) || m_watch.stopRequested()
                || (status != SSH_FX_NO_SUCH_FILE && status != SSH_FX_NO_SUCH_PATH))
                return remoteError(QStringLiteral("Cannot open remote file"), remotePath);
        }
    }

    const QString temporary = temporaryName(target);
    CreateHook hook;
    {
        std::lock_guard<std::mutex> lock(createHookMutex());
        hook = createHook();
    }
    // Called on a copy after the lock is released, so the hook may itself call
    // setCreateHookForTesting() without blocking on the mutex.
    if (hook)
        hook(temporary);
    // O_EXCL makes the open fail if the name is already taken, so an upload cannot write into a
    // file that something else created.
    sftp_file f =
        sftp_open(m_sftp, remoteName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL, mode);
    if (!f) {
        const QString error = remoteError(QStringLiteral("Cannot open remote file"), remotePath);
        // Cut off before the answer: a device that stalled may still create
        // the file once it goes on.
        if (m_watch.stopRequested() || !ssh_is_connected(m_session))
            m_watch.leaveBehind(temporary, true);
        return error;
    }
    m_watch.noteProgress();

    QString error;
    QByteArray buffer(kWriteBlock, Qt::Uninitialized);
    while (error.isEmpty()) {
        error = cancelledOrEmpty();
        if (!error.isEmpty())
            break;
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            error = QStringLiteral("Cannot read local file \"%1\": %2")
                        .arg(localPath, in.errorString());
            break;
        }
        if (n == 0)
            break;
        qint64 done = 0;
        // One write may take fewer bytes than offered, so the rest is sent again from where it
        // stopped. Of 1000 bytes with 600 taken, the next call sends 400 from offset 600.
        while (done < n) {
            const ssize_t w = sftp_write(f, buffer.constData() + done, size_t(n - done));
            if (w <= 0) {
                error = writeError(remotePath, temporary);
                break;
            }
            m_watch.noteProgress();
            done += w;
        }
    }
    // Closing reports errors of its own (a full disk may show only here).
    const int closed = sftp_close(f);
    if (error.isEmpty() && closed != SSH_NO_ERROR)
        error = writeError(remotePath, temporary);
    // The mode given when creating a file is usually narrowed by the server's umask. An explicit
    // change restores the replaced file's exact bits, and doing it before the rename means the
    // target does not appear with the wrong mode.
    if (error.isEmpty() && keepMode
        && sftp_chmod(m_sftp, remoteName(temporary).constData(), mode) != 0)
        error = remoteError(QStringLiteral("Cannot set the mode of remote file"), remotePath);
    // Set by replaceTarget() when the old file is already gone and the temporary is the only copy
    // left; it must then survive the cleanup below.
    bool keepTemporary = false;
    if (error.isEmpty())
        error = replaceTarget(temporary, target, &keepTemporary);
    if (!error.isEmpty() && !keepTemporary)
        discardTemporary(temporary);
    return error;
}

QString SftpOperations::writeError(const QString &remotePath, const QString &temporary)
{
    if (m_watch.stopRequested() || !ssh_is_connected(m_session))
        return remoteError(QStringLiteral("Cannot write remote file"), remotePath);
    // The server answers a full disk with a bare "failure"; its free space
    // tells whether that is what happened.
    const QString error = remoteError(QStringLiteral("Cannot write remote file"), remotePath);
    // The status has to be tested before noSpaceLeft() runs, because that sends requests of its
    // own and may replace it.
    if (sftp_get_error(m_sftp) == SSH_FX_FAILURE && noSpaceLeft(temporary))
        return QStringLiteral("Cannot write remote file \"%1\": no space left on the device")
            .arg(remotePath);
    return error;
}

// Answers false whenever the server cannot tell, so the caller falls back to its general error
// text.
bool SftpOperations::noSpaceLeft(const QString &path)
{
    if (!sftp_extension_supported(m_sftp, "statvfs@openssh.com", "2"))
        return false;
    sftp_statvfs_t v = sftp_statvfs(m_sftp, remoteName(path).constData());
    if (!v)
        return false;
    // Counts the space open to ordinary users and calls the disk full when not even one write
    // block fits. A reported fragment size of zero is taken as 1; otherwise the product would be
    // zero and any disk would look full.
    const bool full = v->f_bavail * qMax<quint64>(1, v->f_frsize) < quint64(kWriteBlock);
    sftp_statvfs_free(v);
    return full;
}

// Deletes the temporary while the connection is usable, and treats one already missing as done. In
// the other cases the path is handed to the watch for later removal, marked as not unanswered
// because the file is known to have been created.
void SftpOperations::discardTemporary(const QString &temporary)
{
    if (!m_watch.stopRequested() && ssh_is_connected(m_session)) {
        if (sftp_unlink(m_sftp, remoteName(temporary).constData()) == 0)
            return;
        const int status = sftp_get_error(m_sftp);
        if (status == SSH_FX_NO_SUCH_FILE || status == SSH_FX_NO_SUCH_PATH)
            return;
    }
    m_watch.leaveBehind(temporary, false);
}

// Prefers the server's atomic rename, with which the target exists at every moment. Only when that
// is not offered or is refused does it remove the target and rename plainly. *keepTemporary is set
// solely in the case where the target is removed but the rename fails.
QString SftpOperations::replaceTarget(const QString &temporary, const QString &target,
                                      bool *keepTemporary)
{
    const QByteArray from = remoteName(temporary);
    const QByteArray to = remoteName(target);
    auto failed = [&](const QString &reason) {
        return QStringLiteral("Cannot replace remote file \"%1\": %2").arg(target, reason);
    };
    if (sftp_extension_supported(m_sftp, "posix-rename@openssh.com", "1")) {
        const int status = posixRename(from, to);
        if (status == SSH_FX_OK)
            return QString();
        // A negative value means no usable answer came back, so the cause is taken from the
        // connection and not from an SFTP status.
        if (status < 0)
            return remoteError(QStringLiteral("Cannot replace remote file"), target);
        // A server may offer the extension and still refuse it by policy.
        if (status != SSH_FX_OP_UNSUPPORTED && status != SSH_FX_PERMISSION_DENIED)
            return failed(sftpStatusText(status));
    }
    // A plain rename does not replace an existing file: the target is
    // removed first, and is missing until the rename is done.
    if (sftp_unlink(m_sftp, to.constData()) != 0) {
        // A target that did not exist is no obstacle: the rename below then simply creates it.
        const int status = sftp_get_error(m_sftp);
        if (!ssh_is_connected(m_session) || m_watch.stopRequested()
            || (status != SSH_FX_NO_SUCH_FILE && status != SSH_FX_NO_SUCH_PATH))
            return remoteError(QStringLiteral("Cannot replace remote file"), target);
    }
    if (sftp_rename(m_sftp, from.constData(), to.constData()) != 0) {
        // The old file is gone; the new content must not go too.
        *keepTemporary = true;
        return remoteError(QStringLiteral("Cannot replace remote file"), target)
               + QStringLiteral("; the new content is in \"%1\"").arg(temporary);
    }
    m_watch.noteProgress();
    return QString();
}

// Collects exactly the requested number of bytes, since one read may return fewer. Returns false
// on an error, a stop request, or an end of the channel before the count is reached; the buffer
// may then be partly filled.
bool SftpOperations::readChannel(char *data, int size)
{
    ssh_channel channel = m_sftp->channel;
    while (size > 0) {
        const int n = ssh_channel_read(channel, data, uint32_t(size), 0);
        if (n < 0 || m_watch.stopRequested())
            return false;
        // Zero bytes alone do not mean the end; only together with a closed channel or a lost
        // connection does the wait stop.
        if (n == 0 && (ssh_channel_is_eof(channel) || !ssh_is_connected(m_session)))
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// libssh has no call for this extension: the request is written to the
// channel and its answer read from it by hand. Nothing else is in flight on
// the session here, so the answer is the next packet.
int SftpOperations::posixRename(const QByteArray &from, const QByteArray &to)
{
    // Taken from libssh's own counter, so the id cannot collide with that of a request libssh
    // sends later.
    const quint32 id = ++m_sftp->id_counter;
    QByteArray packet;
    appendU32(&packet, 0);
    packet.append(char(SSH_FXP_EXTENDED));
    appendU32(&packet, id);
    appendString(&packet, QByteArrayLiteral("posix-rename@openssh.com"));
    appendString(&packet, from);
    appendString(&packet, to);
    // The length field counts what follows it, not itself, and is known only once the packet is
    // complete. Renaming "/a" to "/b" makes 4 + 1 + 4 + 28 + 6 + 6 = 49 bytes, so 45 is written
    // over the placeholder zero.
    const QByteArray length = [&] {
        QByteArray l;
        appendU32(&l, quint32(packet.size() - 4));
        return l;
    }();
    packet.replace(0, 4, length);
    if (ssh_channel_write(m_sftp->channel, packet.constData(), uint32_t(packet.size()))
        != packet.size())
        return -1;

    char header[4];
    if (!readChannel(header, 4))
        return -1;
    const quint32 size = takeU32(QByteArray::fromRawData(header, 4), 0);
    // A status answer needs at least 1 byte of type, 4 of id and 4 of status, hence 9. The upper
    // limit keeps a wrong length from causing a huge allocation.
    if (size < 9 || size > 64 * 1024)
        return -1;
    QByteArray reply(int(size), Qt::Uninitialized);
    if (!readChannel(reply.data(), reply.size()))
        return -1;
    m_watch.noteProgress();
    // The type is at offset 0, the id at 1 and the status code at 5. An answer to another request
    // must not be taken for this one's result.
    if (uchar(reply.at(0)) != SSH_FXP_STATUS || takeU32(reply, 1) != id)
        return -1;
    return int(takeU32(reply, 5));
}

// Regular files are fetched with several requests under way, whose answers are collected in the
// order they were sent; other kinds are read in sequence. Both paths write to a QSaveFile, and
// only its commit changes the local target.
QString SftpOperations::downloadFile(const QString &remotePath, const QString &localPath)
{
    sftp_file f = sftp_open(m_sftp, remoteName(remotePath).constData(), O_RDONLY, 0);
    if (!f)
        return remoteError(QStringLiteral("Cannot open remote file"), remotePath);
    m_watch.noteProgress();

    // Reads of a regular file are pipelined; anything else (a pipe, a
    // device) ignores offsets and is read one block after the other.
    bool regular = false;
    bool sizeKnown = false;
    quint64 size = 0;
    {
        Attributes a(sftp_fstat(f));
        const SftpFileType type = a && (a->flags & SSH_FILEXFER_ATTR_PERMISSIONS)
                                      ? typeFromMode(a->permissions)
                                      : FileTypeUnknown;
        if (type == FileTypeDirectory) {
            sftp_close(f);
            return QStringLiteral("Cannot download \"%1\": it is a folder").arg(remotePath);
        }
        regular = type == FileTypeRegular;
        if (regular && (a->flags & SSH_FILEXFER_ATTR_SIZE)) {
            sizeKnown = true;
            size = a->size;
        }
    }

    // Written beside the target and renamed over it at the end, so a failed
    // transfer leaves the previous local file as it was.
    QSaveFile out(localPath);
    if (!out.open(QIODevice::WriteOnly)) {
        sftp_close(f);
        return QStringLiteral("Cannot write local file \"%1\": %2")
            .arg(localPath, out.errorString());
    }

    QString error;
    QByteArray buffer(kReadBlock, Qt::Uninitialized);
    // Ids of the requests still unanswered, oldest first. They must be collected in this order,
    // because the data is appended to the local file without seeking.
    std::deque<int> inFlight;
    quint64 written = 0;
    quint64 next = 0;
    bool eof = false;

    // Answers of requests sent but not yet collected must be read, or the
    // session keeps them queued.
    auto drain = [&]() {
        while (!inFlight.empty()) {
            sftp_async_read(f, buffer.data(), kReadBlock, uint32_t(inFlight.front()));
            inFlight.pop_front();
        }
    };

    while (error.isEmpty() && !regular) {
        error = cancelledOrEmpty();
        if (!error.isEmpty())
            break;
        const ssize_t n = sftp_read(f, buffer.data(), size_t(buffer.size()));
        if (n >= 0)
            m_watch.noteProgress();
        if (n < 0) {
            error = remoteError(QStringLiteral("Cannot read remote file"), remotePath);
        } else if (n == 0) {
            break;
        } else if (out.write(buffer.constData(), n) != n) {
            error = QStringLiteral("Cannot write local file \"%1\": %2")
                        .arg(localPath, out.errorString());
        }
    }
    while (error.isEmpty() && regular) {
        // Tops up the queue before each collect. With a known size, no request starts at or beyond
        // it: for 2500 bytes in blocks of 1000, say, requests start at 0, 1000 and 2000 and then
        // stop. Without a size, requests go on until an empty answer.
        while (!eof && int(inFlight.size()) < kReadsInFlight && (!sizeKnown || next < size)) {
            const int id = sftp_async_read_begin(f, kReadBlock);
            if (id < 0) {
                error = remoteError(QStringLiteral("Cannot read remote file"), remotePath);
                break;
            }
            inFlight.push_back(id);
            next += kReadBlock;
        }
        if (!error.isEmpty() || inFlight.empty())
            break;
        error = cancelledOrEmpty();
        if (!error.isEmpty())
            break;

        const int id = inFlight.front();
        inFlight.pop_front();
        const int n = sftp_async_read(f, buffer.data(), kReadBlock, uint32_t(id));
        if (n < 0) {
            error = remoteError(QStringLiteral("Cannot read remote file"), remotePath);
            break;
        }
        m_watch.noteProgress();
        // No new requests follow an empty answer, but the loop goes on to collect those already
        // sent.
        if (n == 0) {
            eof = true;
            continue;
        }
        if (out.write(buffer.constData(), n) != n) {
            error = QStringLiteral("Cannot write local file \"%1\": %2")
                        .arg(localPath, out.errorString());
            break;
        }
        written += quint64(n);
        if (n < kReadBlock) {
            // A short answer leaves a gap before the requests already sent:
            // drop them and continue right after what arrived.
            drain();
            // Seeks back because the offsets of later requests assumed full blocks. If blocks of
            // 1000 were requested and the first brings 400, the next request must start at 400 and
            // not at the offset already advanced past it. The short last block of a file also
            // passes here and leaves next equal to the size, which ends the loop.
            sftp_seek64(f, written);
            next = written;
        }
    }
    // Reached with requests outstanding after an error or a cancel as well; they are collected
    // while the file handle is still open.
    drain();
    sftp_close(f);

    if (!error.isEmpty()) {
        out.cancelWriting();
        return error;
    }
    if (!out.commit())
        return QStringLiteral("Cannot write local file \"%1\": %2")
            .arg(localPath, out.errorString());
    return QString();
}

// Fills both lists in step, one mode for each entry, with -1 where the server sent no permissions.
// The raw modes are needed because SftpFileInfo cannot show that an entry is a link. The "." and
// ".." entries are passed on if the server sends them, and after an error the lists may hold part
// of the folder.
QString SftpOperations::readDirectory(const QString &remotePath, QList<SftpFileInfo> *entries,
                                      QList<int> *modes)
{
    sftp_dir dir = sftp_opendir(m_sftp, remoteName(remotePath).constData());
    if (!dir)
        return remoteError(QStringLiteral("Cannot list remote folder"), remotePath);
    QString error;
    while (true) {
        error = cancelledOrEmpty();
        if (!error.isEmpty())
            break;
        Attributes a(sftp_readdir(m_sftp, dir));
        m_watch.noteProgress();
        if (!a) {
            // A null entry means either the end of the listing or a failure; only the
            // end-of-folder flag tells them apart.
            if (!sftp_dir_eof(dir))
                error = remoteError(QStringLiteral("Cannot list remote folder"), remotePath);
            break;
        }
        SftpFileInfo info;
        info.name = QString::fromUtf8(a->name ? a->name : "");
        int mode = -1;
        if (a->flags & SSH_FILEXFER_ATTR_PERMISSIONS) {
            mode = int(a->permissions);
            info.type = typeFromMode(a->permissions);
            info.permissionsValid = true;
            info.permissions = permissionsFromMode(a->permissions);
        }
        if (a->flags & SSH_FILEXFER_ATTR_SIZE) {
            info.sizeValid = true;
            info.size = a->size;
        }
        entries->append(info);
        if (modes)
            modes->append(mode);
    }
    sftp_closedir(dir);
    return error;
}

QString SftpOperations::listDirectory(const QString &remotePath, QList<SftpFileInfo> *entries)
{
    return readDirectory(remotePath, entries, nullptr);
}

// Works out the remote folder, creates it and leaves the content to uploadTree(). Sending
// "/home/src" to "/opt" fills "/opt/src", while "/home/src/." fills "/opt" itself. A local root
// has no name of its own and is treated like the second form.
QString SftpOperations::uploadDir(const QString &localPath, const QString &remoteParent,
                                  bool createParents)
{
    // "folder/." names the folder's contents rather than the folder.
    const bool contentsOnly =
        localPath == QLatin1String(".") || localPath.endsWith(QLatin1String("/."));
    const QString localDir = QDir::cleanPath(localPath);
    const QFileInfo localInfo(localDir);
    if (!localInfo.isDir())
        return QStringLiteral("Cannot read local folder \"%1\": no such folder").arg(localPath);
    const QString name = localInfo.fileName();
    const QString target =
        contentsOnly || name.isEmpty() ? remoteParent : joinRemote(remoteParent, name);

    if (createParents) {
        const QStringList parts = remoteParent.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // Builds the path one component at a time, as each folder needs its parent: "/opt/a/b"
        // creates "/opt", "/opt/a" and "/opt/a/b", while "a/b" stays relative.
        QString path = remoteParent.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
        for (const QString &part : parts) {
            path = path.isEmpty() ? part : joinRemote(path, part);
            const QString error = makeRemoteDir(path, 0755);
            if (!error.isEmpty())
                return error;
        }
    }
    const int mode = int(modeFromPermissions(localInfo.permissions()) & 0777);
    QString error = makeRemoteDir(target, mode ? mode : 0755);
    if (!error.isEmpty())
        return error;
    QSet<QString> visited;
    return uploadTree(localDir, target, 0, &visited);
}

// Expects the remote folder to exist already; the caller creates it. Stops at the first error,
// leaving what was uploaded so far in place. The visited set holds canonical paths, so a folder
// reached through a link is recognised under its real name.
QString SftpOperations::uploadTree(const QString &localDir, const QString &remoteDir, int depth,
                                   QSet<QString> *visited)
{
    if (depth > kMaxDepth)
        return QStringLiteral("Cannot upload \"%1\": folders nested too deeply").arg(localDir);
    // A link back to a folder already on the way would repeat for ever.
    const QString canonical = QFileInfo(localDir).canonicalFilePath();
    if (visited->contains(canonical))
        return QString();
    visited->insert(canonical);

    const QFileInfoList entries = QDir(localDir).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        QString error = cancelledOrEmpty();
        if (!error.isEmpty())
            return error;
        const QString remote = joinRemote(remoteDir, entry.fileName());
        if (entry.isDir()) {
            const int mode = int(modeFromPermissions(entry.permissions()) & 0777);
            error = makeRemoteDir(remote, mode ? mode : 0755);
            if (error.isEmpty())
                error = uploadTree(entry.filePath(), remote, depth + 1, visited);
        } else if (entry.isFile()) {
            error = uploadFile(entry.filePath(), remote);
        }
        if (!error.isEmpty())
            return error;
    }
    return QString();
}

QString SftpOperations::downloadDir(const QString &remotePath, const QString &localPath)
{
    return downloadTree(remotePath, localPath, 0);
}

// Lists the remote folder before creating the local one, so a folder that cannot be read leaves
// nothing behind locally. The first error ends the whole walk and keeps the files already fetched.
QString SftpOperations::downloadTree(const QString &remoteDir, const QString &localDir, int depth)
{
    if (depth > kMaxDepth)
        return QStringLiteral("Cannot download \"%1\": folders nested too deeply").arg(remoteDir);
    QList<SftpFileInfo> entries;
    QList<int> modes;
    QString error = readDirectory(remoteDir, &entries, &modes);
    if (!error.isEmpty())
        return error;
    if (!QDir().mkpath(localDir))
        return QStringLiteral("Cannot create local folder \"%1\"").arg(localDir);

    for (int i = 0; i < entries.size(); ++i) {
        const QString &name = entries.at(i).name;
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        if (!isSafeEntryName(name)) {
            return QStringLiteral("Cannot download \"%1\": unsafe entry name \"%2\"")
                .arg(remoteDir, name);
        }
        error = cancelledOrEmpty();
        if (!error.isEmpty())
            return error;
        const QString remote = joinRemote(remoteDir, name);
        const QString local = QDir(localDir).filePath(name);
        // An entry listed without permissions becomes mode 0, whose type is neither folder nor
        // file, and is passed over by the switch below.
        quint32 mode = modes.at(i) < 0 ? 0 : quint32(modes.at(i));
        if ((mode & SSH_S_IFMT) == SSH_S_IFLNK) {
            // Links to files are fetched; links to folders are not followed,
            // they could lead back up the tree.
            Attributes target(sftp_stat(m_sftp, remoteName(remote).constData()));
            mode =
                target && (target->flags & SSH_FILEXFER_ATTR_PERMISSIONS) ? target->permissions : 0;
            if (typeFromMode(mode) != FileTypeRegular)
                continue;
        }
        switch (typeFromMode(mode)) {
        case FileTypeDirectory:
            error = downloadTree(remote, local, depth + 1);
            break;
        case FileTypeRegular:
            error = downloadFile(remote, local);
            break;
        default:
            break; // devices, sockets, pipes
        }
        if (!error.isEmpty())
            return error;
    }
    return QString();
}

} // namespace Internal
} // namespace QSsh

namespace QSsh {
namespace Internal {

// Examines the path itself without following a link. False with *error untouched means that
// nothing is there; false with *error set means that it could not be found out. Callers depend on
// that difference, so *error must be empty on entry.
bool SftpOperations::remoteMode(const QString &path, quint32 *mode, QString *error) const
{
    Attributes a(sftp_lstat(m_sftp, remoteName(path).constData()));
    m_watch.noteProgress();
    if (!a) {
        const int status = sftp_get_error(m_sftp);
        if (!ssh_is_connected(m_session) || m_watch.stopRequested()
            || (status != SSH_FX_NO_SUCH_FILE && status != SSH_FX_NO_SUCH_PATH))
            *error = remoteError(QStringLiteral("Cannot examine remote path"), path);
        return false;
    }
    // Without permissions a bare type value is built from the type field, so callers can mask with
    // SSH_S_IFMT either way; the permission bits are then zero.
    if (a->flags & SSH_FILEXFER_ATTR_PERMISSIONS)
        *mode = a->permissions;
    else if (a->type == SSH_FILEXFER_TYPE_DIRECTORY)
        *mode = SSH_S_IFDIR;
    else if (a->type == SSH_FILEXFER_TYPE_SYMLINK)
        *mode = SSH_S_IFLNK;
    else
        *mode = a->type == SSH_FILEXFER_TYPE_REGULAR ? SSH_S_IFREG : 0;
    return true;
}

// Empties a folder depth first, because rmdir accepts only empty ones. A path that does not exist
// counts as removed. A link is unlinked as an entry, so the walk does not leave the tree through
// it.
QString SftpOperations::removeTree(const QString &path, int depth)
{
    if (depth > kMaxDepth)
        return QStringLiteral("Cannot remove \"%1\": folders nested too deeply").arg(path);
    QString error;
    quint32 mode = 0;
    if (!remoteMode(path, &mode, &error))
        return error;
    if ((mode & SSH_S_IFMT) != SSH_S_IFDIR) {
        // A link goes, not what it names.
        if (sftp_unlink(m_sftp, remoteName(path).constData()) != 0)
            return remoteError(QStringLiteral("Cannot remove remote file"), path);
        m_watch.noteProgress();
        return QString();
    }
    QList<SftpFileInfo> entries;
    error = readDirectory(path, &entries, nullptr);
    for (int i = 0; error.isEmpty() && i < entries.size(); ++i) {
        const QString &name = entries.at(i).name;
        if (name != QLatin1String(".") && name != QLatin1String("..") && isSafeEntryName(name))
            error = removeTree(joinRemote(path, name), depth + 1);
    }
    if (error.isEmpty() && sftp_rmdir(m_sftp, remoteName(path).constData()) != 0)
        error = remoteError(QStringLiteral("Cannot remove remote folder"), path);
    m_watch.noteProgress();
    return error;
}

// Falls back to a plain rename when the extension is missing or refused, but unlike
// replaceTarget() it does not remove the destination first. placeStaged() therefore moves folders
// aside beforehand, and files too when the extension is not offered.
QString SftpOperations::renameOver(const QString &from, const QString &to)
{
    if (sftp_extension_supported(m_sftp, "posix-rename@openssh.com", "1")) {
        // Replaces an existing file in one step.
        const int status = posixRename(remoteName(from), remoteName(to));
        if (status == SSH_FX_OK)
            return QString();
        if (status < 0)
            return remoteError(QStringLiteral("Cannot rename remote path"), from);
        if (status != SSH_FX_OP_UNSUPPORTED && status != SSH_FX_PERMISSION_DENIED)
            return QStringLiteral("Cannot rename remote path \"%1\": %2")
                .arg(from, sftpStatusText(status));
    }
    if (sftp_rename(m_sftp, remoteName(from).constData(), remoteName(to).constData()) != 0)
        return remoteError(QStringLiteral("Cannot rename remote path"), from);
    m_watch.noteProgress();
    return QString();
}

// Moves the entries in one after the other and can be repeated after an interruption. An entry no
// longer in the staged folder was moved by an earlier run and is skipped. One whose old version
// was set aside but not yet replaced finds its destination free and is simply renamed in. The old
// versions stay in the staged folder until sweepSet() removes it.
QString SftpOperations::placeStaged(const QString &staged, const QString &folder,
                                    const QStringList &names)
{
    for (const QString &name : names) {
        const QString from = joinRemote(staged, name);
        const QString to = joinRemote(folder, name);
        const QString aside = from + QLatin1String(kSetAside);
        QString error;
        quint32 mode = 0;
        if (!remoteMode(from, &mode, &error)) {
            if (!error.isEmpty())
                return error;
            continue; // in place already
        }
        // A folder cannot be renamed over one that holds anything: the old
        // one waits aside until the new one is in. A file is replaced in
        // one step.
        bool setAside = false;
        if (remoteMode(to, &mode, &error)
            && ((mode & SSH_S_IFMT) == SSH_S_IFDIR
                || !sftp_extension_supported(m_sftp, "posix-rename@openssh.com", "1"))) {
            quint32 asideMode = 0;
            // An old version left by an earlier run would block the rename, so it is removed
            // first. This happens only while something stands at the destination, so the only
            // remaining copy is not deleted.
            if (remoteMode(aside, &asideMode, &error))
                error = removeTree(aside, 0);
            if (error.isEmpty()
                && sftp_rename(m_sftp, remoteName(to).constData(), remoteName(aside).constData())
                       != 0)
                error = remoteError(QStringLiteral("Cannot rename remote path"), to);
            setAside = error.isEmpty();
        }
        if (error.isEmpty())
            error = renameOver(from, to);
        if (!error.isEmpty()) {
            // Puts the old entry back so the destination is not left empty. The result is ignored
            // because the first error is the one worth reporting.
            if (setAside && !m_watch.stopRequested() && ssh_is_connected(m_session))
                sftp_rename(m_sftp, remoteName(aside).constData(), remoteName(to).constData());
            return error;
        }
        m_watch.noteProgress();
    }
    return QString();
}

// Looks through the folder for leftovers of this set, recognised by its last name. A whole staged
// set is put in place and then removed, and *placed tells the caller so; a partly arrived one is
// just removed. The names must not be empty, which both callers check beforehand.
QString SftpOperations::sweepSet(const QString &folder, const QStringList &names, bool *placed)
{
    *placed = false;
    QList<SftpFileInfo> entries;
    QList<int> modes;
    QString error = readDirectory(folder, &entries, &modes);
    if (!error.isEmpty())
        return error;
    const QRegularExpression staging(
        QStringLiteral("^\\.%1\\.[0-9a-f]{16}(%2|%3)$")
            .arg(QRegularExpression::escape(names.last()),
                 QRegularExpression::escape(QLatin1String(kSetArriving)),
                 QRegularExpression::escape(QLatin1String(kSetWhole))));
    // A leftover that cannot go stays for the next time, unless the device
    // is gone.
    auto lost = [&] { return m_watch.stopRequested() || !ssh_is_connected(m_session); };
    for (int i = 0; i < entries.size(); ++i) {
        const QString &name = entries.at(i).name;
        const QString path = joinRemote(folder, name);
        const QRegularExpressionMatch m = staging.match(name);
        // A missing mode of -1 turns into all bits set, which matches neither the folder type nor
        // the regular file type, so an entry of unknown type is not touched.
        if (m.hasMatch() && (quint32(modes.at(i)) & SSH_S_IFMT) == SSH_S_IFDIR) {
            if (m.captured(1) == QLatin1String(kSetWhole)) {
                error = placeStaged(path, folder, names);
                if (!error.isEmpty())
                    return error;
                *placed = true;
            }
            error = removeTree(path, 0);
        } else if (isTemporaryName(name) && (quint32(modes.at(i)) & SSH_S_IFMT) == SSH_S_IFREG) {
            // An upload of one of the set's entries cut off in the middle.
            for (const QString &entry : names) {
                // The prefix alone is not enough: for the entry "app" it also fits
                // ".app.bin.<token>.upload". The length settles it, since a temporary of "app" has
                // 3 + 2 + 16 + 7 = 28 characters and that of "app.bin" has 32.
                if (name.startsWith(QLatin1Char('.') + entry + QLatin1Char('.'))
                    && name.size() == entry.size() + 2 + 16 + int(sizeof kTemporarySuffix - 1)) {
                    if (sftp_unlink(m_sftp, remoteName(path).constData()) != 0)
                        error = remoteError(QStringLiteral("Cannot remove remote file"), path);
                    break;
                }
            }
        }
        if (!error.isEmpty() && lost())
            return error;
        error.clear();
    }
    return QString();
}

// Stages the set in a hidden folder and leaves the live entries alone; placeSet() swaps them in
// later. The earlier sweep may still complete an older set that had fully arrived. The order of
// the remote paths matters, because the last name identifies the staging folder, and both calls
// must use the same one.
QString SftpOperations::uploadSet(const QStringList &localPaths, const QStringList &remotePaths)
{
    const QString folder = remotePaths.isEmpty() ? QString() : remoteFolderOf(remotePaths.first());
    QStringList names;
    for (const QString &path : remotePaths) {
        names << remoteBaseName(path);
        // Entries are later moved by plain name from one staging folder into one target folder, so
        // they must all share that folder.
        if (remoteFolderOf(path) != folder || !isSafeEntryName(names.last()))
            return QStringLiteral("Cannot upload \"%1\": not beside the set's other entries")
                .arg(path);
    }
    if (names.isEmpty() || folder.isEmpty() || localPaths.size() != remotePaths.size())
        return QStringLiteral("Cannot upload an empty set");
    bool placed = false;
    QString error = sweepSet(folder, names, &placed);
    if (!error.isEmpty())
        return error;

    const QString staging =
        joinRemote(folder, QLatin1Char('.') + names.last() + QLatin1Char('.')
                               + QString::number(QRandomGenerator::system()->generate64(), 16)
                                     .rightJustified(16, QLatin1Char('0')));
    const QString arriving = staging + QLatin1String(kSetArriving);
    // Only the owner can enter the folder while the set arrives; the entries inside get their own
    // modes.
    error = makeRemoteDir(arriving, 0700);
    for (int i = 0; error.isEmpty() && i < names.size(); ++i) {
        const QString target = joinRemote(folder, names.at(i));
        const QString staged = joinRemote(arriving, names.at(i));
        const QFileInfo local(QDir::cleanPath(localPaths.at(i)));
        // The new entry keeps the mode of the one it replaces.
        quint32 mode = 0;
        // Uses the mode of the entry itself, and below it is copied only when old and new are of
        // the same kind. The bits of a link or of a folder therefore do not end up on a file.
        const bool replaces = remoteMode(target, &mode, &error);
        if (!error.isEmpty())
            break;
        if (local.isDir()) {
            quint32 folderMode = modeFromPermissions(local.permissions()) & 0777;
            if (replaces && (mode & SSH_S_IFMT) == SSH_S_IFDIR)
                folderMode = mode & 07777;
            error = makeRemoteDir(staged, int(folderMode ? folderMode : 0755));
            QSet<QString> visited;
            if (error.isEmpty())
                error = uploadTree(local.filePath(), staged, 0, &visited);
        } else {
            error = uploadFile(local.filePath(), staged);
            if (error.isEmpty() && replaces && (mode & SSH_S_IFMT) == SSH_S_IFREG
                && sftp_chmod(m_sftp, remoteName(staged).constData(), mode & 07777) != 0)
                error = remoteError(QStringLiteral("Cannot set the mode of remote file"), staged);
        }
    }
    // Whole: only now may it be put in place, also by a later sweep.
    if (error.isEmpty()
        && sftp_rename(m_sftp, remoteName(arriving).constData(),
                       remoteName(staging + QLatin1String(kSetWhole)).constData())
               != 0)
        error = remoteError(QStringLiteral("Cannot rename remote path"), arriving);
    // Cleans up at once while the device still answers, and ignores the result. If it cannot, the
    // folder keeps its arriving suffix and the next sweep for this set removes it.
    if (!error.isEmpty() && !m_watch.stopRequested() && ssh_is_connected(m_session))
        removeTree(arriving, 0);
    return error;
}

// Leaves the work to sweepSet(), which finds the staged folder by its name, so nothing has to be
// remembered between the two jobs. Success requires that a whole set was found in this run: once
// it is in place its staging folder is removed, and a second call reports an error.
QString SftpOperations::placeSet(const QStringList &remotePaths)
{
    if (remotePaths.isEmpty())
        return QStringLiteral("Cannot put an empty set in place");
    const QString folder = remoteFolderOf(remotePaths.first());
    QStringList names;
    for (const QString &path : remotePaths)
        names << remoteBaseName(path);
    bool placed = false;
    QString error = sweepSet(folder, names, &placed);
    if (error.isEmpty() && !placed)
        error = QStringLiteral("Cannot put \"%1\" in place: no whole upload of it found")
                    .arg(remotePaths.last());
    return error;
}

} // namespace Internal
} // namespace QSsh
