#include "core/fileguard.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString kChecksumSuffix = QStringLiteral(".md5");
const QString kBackupSuffix = QStringLiteral(".bak");
const QString kFactorySuffix = QStringLiteral(".org");

bool IsRegularFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

bool ReadAll(const QString &path, QByteArray *content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *content = file.readAll();
    return file.error() == QFile::NoError;
}

// The old content stays in place until the new one is complete on disk.
// Unbuffered, so that a short write on a full disk shows in the count.
bool ReplaceFile(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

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
    if (!ReadAll(Path(name), &content))
        content.clear();
    return Checksum(content);
}

QString CFileGuard::ReadChecksumFile(const QString &name) const
{
    QByteArray content;
    if (!ReadAll(Path(name) + kChecksumSuffix, &content))
        return QString();
    return QString::fromLatin1(content).simplified().section(QLatin1Char(' '), 0, 0);
}

bool CFileGuard::WriteChecksumFile(const QString &name, const QString &checksum) const
{
    return ReplaceFile(Path(name) + kChecksumSuffix, checksum.toLatin1());
}

int CFileGuard::CheckFileChecksum(const QString &name) const
{
    if (!IsRegularFile(Path(name)))
        return 0;
    if (!IsRegularFile(Path(name) + kChecksumSuffix))
        return -1;
    return FileChecksum(name) == ReadChecksumFile(name) ? 1 : -2;
}

int CFileGuard::BackupFile(const QString &name)
{
    if (!m_pending.isEmpty())
        return 0;
    m_pending = name;

    const QString file = Path(name);
    const QString backup = file + kBackupSuffix;
    // Without a readable file there is nothing to back up, and the backup of
    // the last sealed version is worth more than no backup at all.
    QByteArray content;
    if (!ReadAll(file, &content))
        return 1;

    QByteArray checksum;
    if (ReadAll(file + kChecksumSuffix, &checksum))
        ReplaceFile(backup + kChecksumSuffix, checksum);
    else
        QFile::remove(backup + kChecksumSuffix);
    ReplaceFile(backup, content);
    return 1;
}

bool CFileGuard::UpdateFileChecksum()
{
    if (m_pending.isEmpty() || !IsRegularFile(Path(m_pending)))
        return false;
    if (!WriteChecksumFile(m_pending, FileChecksum(m_pending)))
        return false; // still unsealed: the next backup must not replace the last good one
    m_pending.clear();
    return true;
}

int CFileGuard::RestoreFile(const QString &name, bool skipCheck, bool factoryOnly)
{
    const QString file = Path(name);
    const QString backup = file + kBackupSuffix;

    const int c = skipCheck || factoryOnly ? -2 : CheckFileChecksum(name);
    if (c == 1)
        return 1;
    const int u = CheckFileChecksum(name + kBackupSuffix);

    // The content goes first: a crash before its checksum follows leaves a
    // mismatch, which the next start restores again.
    QByteArray content;
    if (!factoryOnly && u != 0 && ReadAll(backup, &content) && ReplaceFile(file, content)) {
        QByteArray checksum;
        if (u == 1 && ReadAll(backup + kChecksumSuffix, &checksum)
            && ReplaceFile(file + kChecksumSuffix, checksum))
            return 1;
        WriteChecksumFile(name, Checksum(content));
        return u == 1 ? 1 : 2;
    }

    const QString factory = m_factoryDir + name + kFactorySuffix;
    if (IsRegularFile(factory) && ReadAll(factory, &content) && ReplaceFile(file, content)) {
        WriteChecksumFile(name, Checksum(content));
        return 3;
    }

    // Something other than a file (a folder) in its place is never sealed.
    const bool blocked = QFileInfo::exists(file) && !IsRegularFile(file);
    if (!factoryOnly && c != 0 && !blocked) {
        WriteChecksumFile(name, FileChecksum(name));
        return 4;
    }
    return 0;
}
