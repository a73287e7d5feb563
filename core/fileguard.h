#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QFileDevice;

// The file operations of the guard, one call per step that changes the disk,
// so that tests can make any step fail (a full disk) or cut a save off after
// it (a killed process). The base class works on the real files; tests
// install a derived one. Process-wide.
class CFileOps
{
public:
    enum class ECreate { Done, Failed, NameTaken };

    virtual ~CFileOps() = default;

    // The whole content of a file; false when it cannot be read.
    virtual bool Read(const QString &path, QByteArray *content);
    // Creates a file that must not exist yet, writes all of content and
    // forces it to disk. Failed: what was created may stay behind (the
    // caller removes it); NameTaken: nothing was created.
    virtual ECreate Create(const QString &path, const QByteArray &content, QString *error);
    // Told the bytes written so far after each piece of a copy; false
    // stops it.
    using CopyStep = std::function<bool(qint64 done, qint64 total)>;
    // As Create, with the first size bytes of source, read and written in
    // pieces: a large copy holds no more than a piece in memory, and step
    // (when set) runs between them. Stopped by step, or when source holds
    // fewer bytes, it fails (error "cancelled" or the reason).
    virtual ECreate CreateCopy(const QString &path, const QString &source, qint64 size,
                               const CopyStep &step, QString *error);
    // Puts from in the place of to in one step.
    virtual bool Rename(const QString &from, const QString &to, QString *error);
    virtual bool Remove(const QString &path, QString *error);
    // Whether something (file or folder) answers to path.
    virtual bool Exists(const QString &path);
    // Whether both paths reach one existing file: another spelling of its
    // name on a file system that folds letter case, or a hard link.
    virtual bool SameFile(const QString &a, const QString &b);
    // What SameFile compares, for comparing many paths with one look each:
    // equal for two paths of one existing file, empty when none answers.
    virtual QByteArray Identity(const QString &path);
    // Appends all of data to a file open for writing; false with the
    // reason when it did not all go (a part of it may have).
    virtual bool Append(QFileDevice &file, const QByteArray &data, QString *error);
    // Cuts a file open for writing back to its first size bytes.
    virtual bool Truncate(QFileDevice &file, qint64 size, QString *error);
    // Whether a copy of CreateCopy is being written into path right now:
    // it holds a lock on its file until it is done.
    virtual bool BeingWritten(const QString &path);
    // Forces the folder's entries to disk; best effort.
    virtual void SyncFolder(const QString &dir);
    // Names of the regular files of a folder (no links, no folders).
    virtual QStringList Files(const QString &dir);

    // nullptr restores the real operations.
    static void Install(CFileOps *ops);
    static CFileOps &Current();
};

// Keeps one settings file recoverable. For a file F in the guarded
// directory D it keeps D+F+".md5" (Base64 MD5 of F, no line end), a backup
// D+F+".bak" with its checksum D+F+".bak.md5", and it can fall back to the
// factory copy O+F+".org" of the factory directory O.
//
// One save is BackupFile, WriteFile, UpdateFileChecksum. Every file the
// guard writes goes to a temporary file in the same folder first and then
// replaces the old one in one step, so a crash or a full disk leaves each
// file either old or new, never half-written, and never missing. Failures
// come back as results; LastError says which file and why.
//
// No lock of its own: the owner serialises the calls.
class CFileGuard
{
public:
    // Whether a content is a complete document of the owner's kind.
    using ContentCheck = std::function<bool(const QByteArray &content)>;

    CFileGuard() = default;

    // Both directories end with "/"; paths are plain concatenations.
    void SetDirectories(const QString &guardedDir, const QString &factoryDir);
    const QString &GuardedDirectory() const { return m_guardedDir; }
    const QString &FactoryDirectory() const { return m_factoryDir; }
    const QString &PendingName() const { return m_pending; }
    // Lets RestoreFile keep a complete file whose seal was cut off instead
    // of going back to an older copy (without it such a file is restored),
    // and keeps BackupFile from backing up a damaged file.
    void SetContentCheck(ContentCheck check) { m_check = std::move(check); }

    // Base64 MD5 of D+name; a file that cannot be read counts as empty.
    QString FileChecksum(const QString &name) const;
    // First word of D+name+".md5"; empty when missing.
    QString ReadChecksumFile(const QString &name) const;
    // Replaces D+name+".md5" with the text; false when that failed.
    bool WriteChecksumFile(const QString &name, const QString &checksum) const;

    // 1 matches, 0 no such file, -1 no checksum file, -2 mismatch.
    int CheckFileChecksum(const QString &name) const;

    // Replaces the backup pair with copies of the file and its checksum file
    // before a save. 1 done, or nothing worth backing up (no readable file,
    // or with a content check one that is neither sealed nor a complete
    // document): the backup stays. 0 an earlier backup still waits for its
    // seal (the backup of the last sealed version is kept). -1 failed, and
    // the file must not be written: the previous pair is as it was (only
    // when the very last step fails is the new backup left without its
    // matching checksum).
    int BackupFile(const QString &name);
    // Replaces D+name with content; false when failed, the old file stays.
    bool WriteFile(const QString &name, const QByteArray &content);
    // Seals the pending file with a fresh checksum; false when there is no
    // pending file on disk or the checksum could not be written.
    bool UpdateFileChecksum();

    // Restores D+name from itself, the backup or the factory copy:
    // 0 nothing done, 1 valid or restored from a valid backup, 2 restored
    // from a backup without a valid checksum, 3 restored from the factory
    // copy, 4 the present file kept and sealed, -1 a write failed: nothing
    // older than the present file was put in its place, and the file may
    // still be unsealed, -2 the file is there but cannot be read: nothing
    // done, LastError says which.
    int RestoreFile(const QString &name, bool skipCheck, bool factoryOnly);
    // The copy the last RestoreFile chose to put in place (the backup or the
    // factory copy); empty when it kept the present file or found nothing.
    // After -1 the owner can still read the settings from it.
    const QString &RestoreSource() const { return m_source; }

    // Removes what interrupted writes left in D: name, name+".bak",
    // name+".md5" and name+".bak.md5", each followed by "." and six letters
    // or digits. Nothing else is touched. Answers how many were removed.
    int RemoveStaleTemporaries(const QString &name);

    // The file and the reason of the last failure.
    const QString &LastError() const { return m_error; }

    // Base64 MD5 text of a byte content.
    static QString Checksum(const QByteArray &content);

private:
    QString Path(const QString &name) const { return m_guardedDir + name; }
    // Writes a complete temporary copy next to path; its name in *temp.
    bool CreateTemporary(const QString &path, const QByteArray &content, QString *temp) const;
    bool Replace(const QString &path, const QByteArray &content) const;
    bool Fail(const QString &path, const QString &reason) const;

    QString m_guardedDir;
    QString m_factoryDir;
    QString m_pending;
    ContentCheck m_check;
    QString m_source;
    mutable QString m_error;
};
