#pragma once

#include <QByteArray>
#include <QString>

// Keeps one settings file recoverable. For a file F in the guarded
// directory D it keeps D+F+".md5" (Base64 MD5 of F, no line end), a backup
// D+F+".bak" with its checksum D+F+".bak.md5", and it can fall back to the
// factory copy O+F+".org" of the factory directory O.
//
// One save is BackupFile, writing the file, UpdateFileChecksum. Every file
// the guard writes is replaced atomically, so a crash at any moment leaves
// each companion file either old or new, never half-written.
//
// No lock of its own: the owner serialises the calls.
class CFileGuard
{
public:
    CFileGuard() = default;

    // Both directories end with "/"; paths are plain concatenations.
    void SetDirectories(const QString &guardedDir, const QString &factoryDir);
    const QString &GuardedDirectory() const { return m_guardedDir; }
    const QString &FactoryDirectory() const { return m_factoryDir; }
    const QString &PendingName() const { return m_pending; }

    // Base64 MD5 of D+name; a file that cannot be read counts as empty.
    QString FileChecksum(const QString &name) const;
    // First word of D+name+".md5"; empty when missing.
    QString ReadChecksumFile(const QString &name) const;
    // Replaces D+name+".md5" with the text; false when that failed.
    bool WriteChecksumFile(const QString &name, const QString &checksum) const;

    // 1 matches, 0 no such file, -1 no checksum file, -2 mismatch.
    int CheckFileChecksum(const QString &name) const;

    // Copies the file and its checksum file to the backup pair before a save.
    // 0 while an earlier backup still waits for its seal (the backup of the
    // last sealed version is kept), else 1.
    int BackupFile(const QString &name);
    // Seals the pending file with a fresh checksum; false when there is no
    // pending file on disk or the checksum could not be written.
    bool UpdateFileChecksum();

    // Restores D+name from itself, the backup or the factory copy:
    // 0 nothing done, 1 valid or restored from a valid backup, 2 restored
    // from a backup without a valid checksum, 3 restored from the factory
    // copy, 4 the present file kept and sealed.
    int RestoreFile(const QString &name, bool skipCheck, bool factoryOnly);

    // Base64 MD5 text of a byte content.
    static QString Checksum(const QByteArray &content);

private:
    QString Path(const QString &name) const { return m_guardedDir + name; }

    QString m_guardedDir;
    QString m_factoryDir;
    QString m_pending;
};
