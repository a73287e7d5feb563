#include "link/qssh/sftpoperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <deque>
#include <fcntl.h>
#include <memory>

namespace QSsh {
namespace Internal {

namespace {

// Folder trees deeper than this are refused rather than followed.
const int kMaxDepth = 64;

struct AttributesDeleter
{
    void operator()(sftp_attributes a) const { sftp_attributes_free(a); }
};
typedef std::unique_ptr<sftp_attributes_struct, AttributesDeleter> Attributes;

QByteArray remoteName(const QString &path)
{
    return path.toUtf8();
}

QString joinRemote(const QString &dir, const QString &name)
{
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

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

// A name from a remote listing becomes a local path component: anything
// that could climb out of the target folder is refused.
bool isSafeEntryName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QChar(0));
}

} // namespace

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

SftpOperations::SftpOperations(ssh_session session, sftp_session sftp,
                               const std::atomic<bool> &abort)
    : m_session(session)
    , m_sftp(sftp)
    , m_abort(abort)
{}

QString SftpOperations::cancelledOrEmpty() const
{
    return m_abort.load() ? QStringLiteral("Operation cancelled") : QString();
}

QString SftpOperations::remoteError(const QString &what, const QString &path) const
{
    if (m_abort.load())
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

bool SftpOperations::isRemoteDir(const QString &path, bool *exists, QString *error) const
{
    Attributes a(sftp_stat(m_sftp, remoteName(path).constData()));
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
    if (a->flags & SSH_FILEXFER_ATTR_PERMISSIONS)
        return typeFromMode(a->permissions) == FileTypeDirectory;
    return a->type == SSH_FILEXFER_TYPE_DIRECTORY;
}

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
    return QString();
}

QString SftpOperations::uploadFile(const QString &localPath, const QString &remotePath)
{
    // The local file is opened first, so a file that cannot be read never
    // truncates the remote one.
    QFile in(localPath);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read local file \"%1\": %2").arg(localPath, in.errorString());
    quint32 mode = modeFromPermissions(in.permissions()) & 0777;
    if (mode == 0)
        mode = 0644;

    sftp_file f =
        sftp_open(m_sftp, remoteName(remotePath).constData(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (!f)
        return remoteError(QStringLiteral("Cannot open remote file"), remotePath);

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
        while (done < n) {
            const ssize_t w = sftp_write(f, buffer.constData() + done, size_t(n - done));
            if (w <= 0) {
                error = remoteError(QStringLiteral("Cannot write remote file"), remotePath);
                break;
            }
            done += w;
        }
    }
    // Closing reports errors of its own (a full disk may show only here).
    const int closed = sftp_close(f);
    if (error.isEmpty() && closed != SSH_NO_ERROR)
        error = remoteError(QStringLiteral("Cannot close remote file"), remotePath);
    return error;
}

QString SftpOperations::downloadFile(const QString &remotePath, const QString &localPath)
{
    sftp_file f = sftp_open(m_sftp, remoteName(remotePath).constData(), O_RDONLY, 0);
    if (!f)
        return remoteError(QStringLiteral("Cannot open remote file"), remotePath);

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
            sftp_seek64(f, written);
            next = written;
        }
    }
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
        if (!a) {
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
