#include "core/fileguard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kChecksumSuffix = QStringLiteral(".md5");
const QString kBackupSuffix = QStringLiteral(".bak");
const QString kFactorySuffix = QStringLiteral(".org");
const int kTemporaryChars = 6;
const char kTemporaryAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

CFileOps g_nativeOps;
std::atomic<CFileOps *> g_ops{&g_nativeOps};

void SetError(QString *error, int code)
{
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(code));
}

// Writes all of size bytes; the errno of the first failure (ENOSPC for a
// write that takes nothing), or 0.
int WriteAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        data += n;
        size -= n;
    }
    return 0;
}

bool IsRegularFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

QString FirstWord(const QByteArray &text)
{
    return QString::fromLatin1(text).simplified().section(QLatin1Char(' '), 0, 0);
}

bool IsTemporarySuffix(const QStringRef &suffix)
{
    if (suffix.size() != kTemporaryChars)
        return false;
    for (const QChar c : suffix) {
        const ushort u = c.unicode();
        if (u >= 0x80 || !std::strchr(kTemporaryAlphabet, char(u)))
            return false;
    }
    return true;
}

} // namespace

bool CFileOps::Read(const QString &path, QByteArray *content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *content = file.readAll();
    return file.error() == QFile::NoError;
}

CFileOps::ECreate CFileOps::Create(const QString &path, const QByteArray &content, QString *error)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int code = errno;
        SetError(error, code);
        return code == EEXIST ? ECreate::NameTaken : ECreate::Failed;
    }
    int code = WriteAll(fd, content.constData(), content.size());
    // Complete on disk before it may replace anything.
    if (!code && ::fsync(fd) != 0)
        code = errno;
    if (::close(fd) != 0 && !code)
        code = errno;
    if (code) {
        SetError(error, code);
        return ECreate::Failed;
    }
    return ECreate::Done;
}

CFileOps::ECreate CFileOps::CreateCopy(const QString &path, const QString &source, qint64 size,
                                      const CopyStep &step, QString *error)
{
    // Large enough to cost little per piece, small enough that the window
    // answers between two.
    constexpr qint64 kPiece = 1 << 20;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return ECreate::Failed; // nothing was created
    }
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int code = errno;
        SetError(error, code);
        return code == EEXIST ? ECreate::NameTaken : ECreate::Failed;
    }
    // Held until closed, also when the process dies: a clean-up of
    // leftovers tells a copy still being written from one left behind.
    ::flock(fd, LOCK_EX | LOCK_NB);
    qint64 done = 0;
    int code = 0;
    QString reason;
    QByteArray piece;
    while (done < size && !code && reason.isEmpty()) {
        piece = in.read(qMin(kPiece, size - done));
        if (piece.isEmpty()) {
            reason = in.error() != QFile::NoError
                         ? in.errorString()
                         : QStringLiteral("%1 ended before its %2 bytes").arg(source).arg(size);
            break;
        }
        code = WriteAll(fd, piece.constData(), piece.size());
        done += piece.size();
        if (!code && step && !step(done, size))
            reason = QStringLiteral("cancelled");
    }
    // Complete on disk before it may replace anything.
    if (!code && reason.isEmpty() && ::fsync(fd) != 0)
        code = errno;
    if (::close(fd) != 0 && !code)
        code = errno;
    if (code)
        SetError(error, code);
    else if (!reason.isEmpty() && error)
        *error = reason;
    return code || !reason.isEmpty() ? ECreate::Failed : ECreate::Done;
}

bool CFileOps::Rename(const QString &from, const QString &to, QString *error)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    SetError(error, errno);
    return false;
}

bool CFileOps::Remove(const QString &path, QString *error)
{
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return true;
    SetError(error, errno);
    return false;
}

bool CFileOps::Append(QFileDevice &file, const QByteArray &data, QString *error)
{
    const qint64 written = file.write(data);
    if (written == data.size())
        return true;
    // A disk that fills inside the write takes part of it without an error;
    // writing the rest says why (or it fits after all).
    if (written >= 0 && file.error() == QFileDevice::NoError) {
        const qint64 rest = data.size() - written;
        if (file.write(data.constData() + written, rest) == rest)
            return true;
    }
    if (error)
        *error = file.errorString();
    return false;
}

bool CFileOps::Truncate(QFileDevice &file, qint64 size, QString *error)
{
    if (file.resize(size))
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool CFileOps::BeingWritten(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

bool CFileOps::Exists(const QString &path)
{
    return QFileInfo::exists(path);
}

bool CFileOps::SameFile(const QString &a, const QString &b)
{
    struct stat sa;
    struct stat sb;
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0
           && ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

QByteArray CFileOps::Identity(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QByteArray();
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
}

void CFileOps::SyncFolder(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

QStringList CFileOps::Files(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
}

void CFileOps::Install(CFileOps *ops)
{
    g_ops.store(ops ? ops : &g_nativeOps);
}

CFileOps &CFileOps::Current()
{
    return *g_ops.load(std::memory_order_relaxed);
}

void CFileGuard::SetDirectories(const QString &guardedDir, const QString &factoryDir)
{
    m_guardedDir = guardedDir;
    m_factoryDir = factoryDir;
}

QString CFileGuard::Checksum(const QByteArray &content)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(content, QCryptographicHash::Md5).toBase64());
}

QString CFileGuard::FileChecksum(const QString &name) const
{
    QByteArray content;
    if (!CFileOps::Current().Read(Path(name), &content))
        content.clear();
    return Checksum(content);
}

QString CFileGuard::ReadChecksumFile(const QString &name) const
{
    QByteArray content;
    if (!CFileOps::Current().Read(Path(name) + kChecksumSuffix, &content))
        return QString();
    return FirstWord(content);
}

bool CFileGuard::WriteChecksumFile(const QString &name, const QString &checksum) const
{
    return Replace(Path(name) + kChecksumSuffix, checksum.toLatin1());
}

int CFileGuard::CheckFileChecksum(const QString &name) const
{
    if (!IsRegularFile(Path(name)))
        return 0;
    if (!IsRegularFile(Path(name) + kChecksumSuffix))
        return -1;
    return FileChecksum(name) == ReadChecksumFile(name) ? 1 : -2;
}

bool CFileGuard::Fail(const QString &path, const QString &reason) const
{
    m_error = path + QStringLiteral(": ") + reason;
    return false;
}

bool CFileGuard::CreateTemporary(const QString &path, const QByteArray &content,
                                 QString *temp) const
{
    CFileOps &ops = CFileOps::Current();
    QString reason;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = path + QLatin1Char('.');
        for (int i = 0; i < kTemporaryChars; ++i)
            name += QLatin1Char(kTemporaryAlphabet[QRandomGenerator::global()->bounded(
                int(sizeof kTemporaryAlphabet) - 1)]);
        switch (ops.Create(name, content, &reason)) {
        case CFileOps::ECreate::Done:
            *temp = name;
            return true;
        case CFileOps::ECreate::Failed:
            ops.Remove(name, nullptr); // a full disk leaves a partial file
            return Fail(path, reason);
        case CFileOps::ECreate::NameTaken:
            break;
        }
    }
    return Fail(path, reason);
}

bool CFileGuard::Replace(const QString &path, const QByteArray &content) const
{
    QString temp;
    if (!CreateTemporary(path, content, &temp))
        return false;
    CFileOps &ops = CFileOps::Current();
    QString reason;
    if (!ops.Rename(temp, path, &reason)) {
        ops.Remove(temp, nullptr);
        return Fail(path, reason);
    }
    return true;
}

int CFileGuard::BackupFile(const QString &name)
{
    if (!m_pending.isEmpty())
        return 0;

    CFileOps &ops = CFileOps::Current();
    const QString file = Path(name);
    const QString backup = file + kBackupSuffix;
    // Without a readable file there is nothing to back up, and the backup of
    // the last sealed version is worth more than no backup at all.
    QByteArray content;
    if (!ops.Read(file, &content)) {
        m_pending = name;
        return 1;
    }
    QByteArray checksum;
    const bool hasChecksum = ops.Read(file + kChecksumSuffix, &checksum);
    // A file that is neither sealed nor a complete document was damaged
    // outside a save; it is worth less than the backup it would replace.
    if (m_check && !(hasChecksum && FirstWord(checksum) == Checksum(content))
        && !m_check(content)) {
        m_pending = name;
        return 1;
    }

    // Both new files are complete before either replaces the old pair, so a
    // full disk leaves the old pair whole. The content goes first: cut off
    // between the two steps, the backup is at worst unverified, never older.
    QString contentTemp;
    QString checksumTemp;
    if (!CreateTemporary(backup, content, &contentTemp))
        return -1;
    if (hasChecksum && !CreateTemporary(backup + kChecksumSuffix, checksum, &checksumTemp)) {
        ops.Remove(contentTemp, nullptr);
        return -1;
    }
    QString reason;
    if (!ops.Rename(contentTemp, backup, &reason)) {
        ops.Remove(contentTemp, nullptr);
        if (hasChecksum)
            ops.Remove(checksumTemp, nullptr);
        Fail(backup, reason);
        return -1;
    }
    const bool paired = hasChecksum ? ops.Rename(checksumTemp, backup + kChecksumSuffix, &reason)
                                    : ops.Remove(backup + kChecksumSuffix, &reason);
    if (!paired) {
        if (hasChecksum)
            ops.Remove(checksumTemp, nullptr);
        Fail(backup + kChecksumSuffix, reason);
        return -1;
    }
    m_pending = name;
    return 1;
}

bool CFileGuard::WriteFile(const QString &name, const QByteArray &content)
{
    return Replace(Path(name), content);
}

bool CFileGuard::UpdateFileChecksum()
{
    if (m_pending.isEmpty())
        return Fail(m_guardedDir, QStringLiteral("No file waits for its checksum"));
    const QString file = Path(m_pending);
    QByteArray content;
    if (!IsRegularFile(file) || !CFileOps::Current().Read(file, &content))
        return Fail(file, QStringLiteral("The saved file cannot be read"));
    if (!WriteChecksumFile(m_pending, Checksum(content)))
        return false; // still unsealed: the next backup must not replace the last good one
    CFileOps::Current().SyncFolder(m_guardedDir);
    m_pending.clear();
    return true;
}

int CFileGuard::RestoreFile(const QString &name, bool skipCheck, bool factoryOnly)
{
    CFileOps &ops = CFileOps::Current();
    const QString file = Path(name);
    const QString backup = file + kBackupSuffix;

    m_source.clear();
    // Something other than a file (a folder) in its place is never replaced
    // nor sealed.
    if (QFileInfo::exists(file) && !IsRegularFile(file))
        return 0;
    // Nor is a file that is there but cannot be read (its permissions): it
    // is not known to be damaged, and the operator may still need it.
    QByteArray content;
    if (IsRegularFile(file) && !ops.Read(file, &content)) {
        Fail(file, QStringLiteral("The file cannot be read"));
        return -2;
    }
    const int c = skipCheck || factoryOnly ? -2 : CheckFileChecksum(name);
    if (c == 1)
        return 1;

    // Files are only ever replaced whole, so a file that fails its check
    // but reads completely is a save whose seal was cut off: newer than any
    // backup.
    if (!skipCheck && !factoryOnly && c != 0 && m_check && ops.Read(file, &content)
        && m_check(content))
        return WriteChecksumFile(name, Checksum(content)) ? 4 : -1;

    // A copy that fails leaves the present file as it was; it never falls
    // through to an older source.
    const int u = CheckFileChecksum(name + kBackupSuffix);
    if (!factoryOnly && u != 0 && ops.Read(backup, &content)) {
        m_source = backup;
        if (!Replace(file, content))
            return -1;
        QByteArray checksum;
        const bool sealed = u == 1 && ops.Read(backup + kChecksumSuffix, &checksum)
                                ? Replace(file + kChecksumSuffix, checksum)
                                : WriteChecksumFile(name, Checksum(content));
        if (!sealed)
            return -1;
        ops.SyncFolder(m_guardedDir);
        return u == 1 ? 1 : 2;
    }

    const QString factory = m_factoryDir + name + kFactorySuffix;
    if (IsRegularFile(factory) && ops.Read(factory, &content)) {
        m_source = factory;
        if (!Replace(file, content) || !WriteChecksumFile(name, Checksum(content)))
            return -1;
        ops.SyncFolder(m_guardedDir);
        return 3;
    }

    if (!factoryOnly && c != 0) {
        if (!WriteChecksumFile(name, FileChecksum(name)))
            return -1;
        ops.SyncFolder(m_guardedDir);
        return 4;
    }
    return 0;
}

int CFileGuard::RemoveStaleTemporaries(const QString &name)
{
    CFileOps &ops = CFileOps::Current();
    const QString backup = name + kBackupSuffix;
    const QStringList bases{name, backup, name + kChecksumSuffix, backup + kChecksumSuffix};
    int removed = 0;
    for (const QString &file : ops.Files(m_guardedDir)) {
        for (const QString &base : bases) {
            if (file.size() == base.size() + 1 + kTemporaryChars && file.startsWith(base)
                && file.at(base.size()) == QLatin1Char('.')
                && IsTemporarySuffix(file.midRef(base.size() + 1))) {
                removed += ops.Remove(Path(file), nullptr) ? 1 : 0;
                break;
            }
        }
    }
    return removed;
}
