/*
 * Exercises CFileGuard, which keeps a settings file together with a checksum file (.md5), a backup
 * pair (.bak and .bak.md5) and a factory copy (.org) in a second folder. A save runs as
 * BackupFile, then the write, then UpdateFileChecksum, which seals the file that BackupFile left
 * pending; a start runs CheckFileChecksum and, if needed, RestoreFile. The tests set up files in
 * each state, let steps fail or stop half way, and compare snapshots of the folders to show that a
 * good version survives. The settings format is used as real content and tested for recognising
 * incomplete documents.
 */
#include "core/fileguard.h"
#include "core/xmlsettings.h"
#include "tests/support/faultyfileops.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/testutil.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

using Map = QSettings::SettingsMap;
using testutil::ReadFile;
using testutil::WriteFile;

namespace {

// One name for all tests; the companion files are formed by appending to it, as in
// "conf.xml.bak.md5".
const QString kName = QStringLiteral("conf.xml");

// Every file below a folder with its content, to show what a call touched.
QMap<QString, QByteArray> Snapshot(const QString &dir)
{
    // The map is ordered by relative path, so its keys can be compared with a literal list in
    // sorted order. Folders themselves aren't recorded, only the files in them.
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(dir).relativeFilePath(path), ReadFile(path));
    }
    return files;
}

void Restore(const QString &dir, const QMap<QString, QByteArray> &files)
{
    // Clears the folder first, so files that a previous run added don't survive into the next one.
    // The keys are appended directly to dir, which therefore has to end with a slash, and only a
    // flat set of files is rebuilt.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    for (auto it = files.constBegin(); it != files.constEnd(); ++it)
        WriteFile(dir + it.key(), it.value());
}

QByteArray Sum(const QByteArray &content)
{
    // Gives the checksum as the bytes a checksum file holds, for writing such files and for
    // comparing with them.
    return CFileGuard::Checksum(content).toLatin1();
}

} // namespace

class TestFileGuard : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void checksumGolden();
    void checksumFileHasNoLineEnd();
    void check_data();
    void check();

    void restore_data();
    void restore();

    void saveCycleKeepsPreviousVersionAsBackup();
    void unsealedSaveKeepsLastGoodBackup();
    void unreadableFileNeverReplacesBackup();
    void crashAtEveryByteGivesOldOrNew();

    void failedRestoreKeepsThePresentFile_data();
    void failedRestoreKeepsThePresentFile();
    void backupPairIsReplacedWhole_data();
    void backupPairIsReplacedWhole();
    void damagedFileNeverReplacesBackup();
    void failedWriteKeepsTheOldFile();
    void staleTemporariesAndNothingElse();
    void settingsDocumentCheck();

private:
    // Both folder paths end with a slash, because file names are appended to them without one
    // throughout the tests.
    QString D() const { return m_dir->path() + QStringLiteral("/data/"); }
    QString O() const { return m_dir->path() + QStringLiteral("/app/"); }
    void Put(const QString &path, const QByteArray &bytes) { QVERIFY(WriteFile(path, bytes)); }

    QScopedPointer<QTemporaryDir> m_dir;
    CFileGuard m_guard;
};

void TestFileGuard::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(D()) && QDir().mkpath(O()));
    // The guard is a member and outlives a single test, so a new one is assigned to drop the
    // content check, pending name and last error of the test before.
    m_guard = CFileGuard();
    m_guard.SetDirectories(D(), O());
}

void TestFileGuard::checksumGolden()
{
    // Fixed strings, not values computed by Checksum: checksum files already on disk must still
    // match, and a changed format would go unnoticed if the code were compared with itself.
    QCOMPARE(CFileGuard::Checksum(QByteArray()), QStringLiteral("1B2M2Y8AsgTpgAmY7PhCfg=="));
    QCOMPARE(CFileGuard::Checksum("abc"), QStringLiteral("kAFQmDzST7DWlj99KOF/cg=="));
    // A missing or unreadable file counts as empty content.
    QCOMPARE(m_guard.FileChecksum(QStringLiteral("missing")),
             QStringLiteral("1B2M2Y8AsgTpgAmY7PhCfg=="));
    Put(D() + kName, "abc");
    QCOMPARE(m_guard.FileChecksum(kName), QStringLiteral("kAFQmDzST7DWlj99KOF/cg=="));
}

void TestFileGuard::checksumFileHasNoLineEnd()
{
    Put(D() + kName, "abc");
    QVERIFY(m_guard.WriteChecksumFile(kName, m_guard.FileChecksum(kName)));
    // Compares the raw bytes, since ReadChecksumFile would hide a line end by reading only the
    // first word.
    QCOMPARE(ReadFile(D() + kName + ".md5"), QByteArray("kAFQmDzST7DWlj99KOF/cg=="));
    QCOMPARE(m_guard.ReadChecksumFile(kName), QStringLiteral("kAFQmDzST7DWlj99KOF/cg=="));
}

void TestFileGuard::check_data()
{
    QTest::addColumn<bool>("hasFile");
    // An empty array is a different case from "-": it creates a checksum file without content.
    QTest::addColumn<QByteArray>("md5"); // "-" for no checksum file
    QTest::addColumn<int>("expected");
    const QByteArray good = Sum("content");
    // The codes are 1 for a match, 0 for no file, -1 for no checksum file and -2 for a checksum
    // that doesn't fit.
    QTest::newRow("missing file") << false << QByteArray("-") << 0;
    // The missing file decides before the checksum is looked at, so the result is 0 and not -2.
    QTest::newRow("missing file, checksum present") << false << good << 0;
    QTest::newRow("no checksum file") << true << QByteArray("-") << -1;
    QTest::newRow("matches") << true << good << 1;
    QTest::newRow("one byte changed") << true << Sum("Content") << -2;
    QTest::newRow("line end after checksum") << true << good + "\r\n" << 1;
    // Only the text up to the first white space counts, which lets a checksum file edited by hand,
    // or with a line end added, stay valid.
    QTest::newRow("extra words after checksum") << true << good + " written by hand\n" << 1;
    // An empty checksum file isn't treated as a missing one: it gives -2, not -1.
    QTest::newRow("empty checksum file") << true << QByteArray() << -2;
    QTest::newRow("checksum of empty content") << true << Sum(QByteArray()) << -2;
}

void TestFileGuard::check()
{
    QFETCH(bool, hasFile);
    QFETCH(QByteArray, md5);
    QFETCH(int, expected);
    if (hasFile)
        Put(D() + kName, "content");
    if (md5 != "-")
        Put(D() + kName + ".md5", md5);
    // Runs before the sealing below, which would overwrite the state the row has set up.
    QCOMPARE(m_guard.CheckFileChecksum(kName), expected);

    // Sealing the current content always makes it valid again.
    if (hasFile) {
        QVERIFY(m_guard.WriteChecksumFile(kName, m_guard.FileChecksum(kName)));
        QCOMPARE(m_guard.CheckFileChecksum(kName), 1);
    }
}

// States of the guarded file and its backup, for the restore table.
enum State { Missing, Valid, NoSum, Damaged, Directory, Unreadable };
// What the owner's content check says of the current file.
enum Check { NoCheck, NotADocument, Complete };

// Each row gives the state on disk, the two flags of RestoreFile and the expected outcome. Code 1
// means a sealed file, either kept or taken from a valid backup; 2 a backup without a valid
// checksum; 3 the factory copy; 4 the present state kept and given a new checksum. With 0 nothing
// is done, and -2 reports a file that can't be read. Content names the source by its text:
// "current", "backup" or "factory".
void TestFileGuard::restore_data()
{
    QTest::addColumn<int>("file");
    QTest::addColumn<int>("backup");
    QTest::addColumn<bool>("factory");
    QTest::addColumn<bool>("skipCheck");
    QTest::addColumn<bool>("factoryOnly");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("content"); // "-" when the file must not exist
    QTest::addColumn<int>("check");          // the owner's content check

    // clang-format off
    QTest::newRow("valid file stays")               << int(Valid)   << int(Valid)   << true  << false << false << 1 << QByteArray("current") << int(NoCheck);
    QTest::newRow("damaged, valid backup")          << int(Damaged) << int(Valid)   << true  << false << false << 1 << QByteArray("backup") << int(NoCheck);
    QTest::newRow("missing, valid backup")          << int(Missing) << int(Valid)   << true  << false << false << 1 << QByteArray("backup") << int(NoCheck);
    QTest::newRow("no checksum, valid backup")      << int(NoSum)   << int(Valid)   << false << false << false << 1 << QByteArray("backup") << int(NoCheck);
    // A factory copy is there too, but a backup that can't be verified still comes first, since it
    // holds the user's own settings.
    QTest::newRow("damaged, backup without sum")    << int(Damaged) << int(NoSum)   << true  << false << false << 2 << QByteArray("backup") << int(NoCheck);
    QTest::newRow("damaged, damaged backup")        << int(Damaged) << int(Damaged) << true  << false << false << 2 << QByteArray("backup") << int(NoCheck);
    QTest::newRow("damaged, factory copy")          << int(Damaged) << int(Missing) << true  << false << false << 3 << QByteArray("factory") << int(NoCheck);
    QTest::newRow("missing, factory copy")          << int(Missing) << int(Missing) << true  << false << false << 3 << QByteArray("factory") << int(NoCheck);
    // With no other source the damaged file isn't thrown away: it keeps its content and gets a
    // checksum that fits.
    QTest::newRow("damaged, nothing else")          << int(Damaged) << int(Missing) << false << false << false << 4 << QByteArray("current") << int(NoCheck);
    QTest::newRow("no checksum, nothing else")      << int(NoSum)   << int(Missing) << false << false << false << 4 << QByteArray("current") << int(NoCheck);
    QTest::newRow("missing, nothing else")          << int(Missing) << int(Missing) << false << false << false << 0 << QByteArray("-") << int(NoCheck);
    // skipCheck passes over the present file even though it is valid, and goes straight to the
    // backup.
    QTest::newRow("skip check takes the backup")    << int(Valid)   << int(Valid)   << true  << true  << false << 1 << QByteArray("backup") << int(NoCheck);
    QTest::newRow("skip check, nothing else")       << int(Valid)   << int(Missing) << false << true  << false << 4 << QByteArray("current") << int(NoCheck);
    // Unlike the same state without skipCheck, which gives 0, this one gives 4 and leaves a
    // checksum of empty content beside no file.
    QTest::newRow("skip check, missing file")       << int(Missing) << int(Missing) << false << true  << false << 4 << QByteArray("-") << int(NoCheck);
    // factoryOnly never falls back to the backup, valid as it is; without a factory copy the call
    // does nothing.
    QTest::newRow("factory only, no factory copy")  << int(Damaged) << int(Valid)   << false << false << true  << 0 << QByteArray("current") << int(NoCheck);
    QTest::newRow("factory only ignores backup")    << int(Valid)   << int(Valid)   << true  << false << true  << 3 << QByteArray("factory") << int(NoCheck);
    // A folder in the file's place blocks the restore: neither the backup nor the factory copy may
    // replace it.
    QTest::newRow("file is a folder")               << int(Directory) << int(Valid) << true  << false << false << 0 << QByteArray("-") << int(NoCheck);
    QTest::newRow("folder, skip check")             << int(Directory) << int(Valid) << false << true  << false << 0 << QByteArray("-") << int(NoCheck);
    // A file that is there but cannot be read is not known to be damaged.
    QTest::newRow("unreadable, valid backup")       << int(Unreadable) << int(Valid) << true  << false << false << -2 << QByteArray("current") << int(NoCheck);
    QTest::newRow("unreadable, factory copy")       << int(Unreadable) << int(Missing) << true << false << false << -2 << QByteArray("current") << int(NoCheck);
    // Being unreadable outweighs both flags, here and in the next row, so not even a requested
    // restore replaces a file that may be intact.
    QTest::newRow("unreadable, skip check")         << int(Unreadable) << int(Valid) << true  << true  << false << -2 << QByteArray("current") << int(NoCheck);
    QTest::newRow("unreadable, factory only")       << int(Unreadable) << int(Valid) << true  << false << true  << -2 << QByteArray("current") << int(NoCheck);
    // A file that fails its checksum but that the owner reads as a complete
    // document is a save whose seal was cut off: newer than the backup.
    QTest::newRow("damaged, complete, valid backup")    << int(Damaged) << int(Valid)   << true  << false << false << 4 << QByteArray("current") << int(Complete);
    QTest::newRow("no checksum, complete, backup")      << int(NoSum)   << int(Valid)   << true  << false << false << 4 << QByteArray("current") << int(Complete);
    QTest::newRow("damaged, not a document, backup")    << int(Damaged) << int(Valid)   << true  << false << false << 1 << QByteArray("backup")  << int(NotADocument);
    // Even content the owner rejects is kept and sealed when there is no copy to take instead.
    QTest::newRow("not a document, nothing else")       << int(Damaged) << int(Missing) << false << false << false << 4 << QByteArray("current") << int(NotADocument);
    QTest::newRow("missing, check set, valid backup")   << int(Missing) << int(Valid)   << true  << false << false << 1 << QByteArray("backup")  << int(Complete);
    // The content check protects the present file only in a normal restore; skipCheck, and
    // factoryOnly in the next row, still replace a complete document.
    QTest::newRow("complete, skip check takes backup")  << int(Valid)   << int(Valid)   << true  << true  << false << 1 << QByteArray("backup")  << int(Complete);
    QTest::newRow("complete, factory only")             << int(Damaged) << int(Valid)   << true  << false << true  << 3 << QByteArray("factory") << int(Complete);
    // clang-format on
}

void TestFileGuard::restore()
{
    QFETCH(int, file);
    QFETCH(int, backup);
    QFETCH(bool, factory);
    QFETCH(bool, skipCheck);
    QFETCH(bool, factoryOnly);
    QFETCH(int, code);
    QFETCH(QByteArray, content);
    QFETCH(int, check);

    // For NoCheck no function is set at all, which is a case of its own: the checksum alone then
    // decides. The function accepts only the text "current", so it can't say yes to a backup or
    // factory copy.
    if (check != NoCheck) {
        m_guard.SetContentCheck(
            [check](const QByteArray &bytes) { return check == Complete && bytes == "current"; });
    }
    const QString f = D() + kName;
    const QString b = f + ".bak";
    if (file == Directory)
        QVERIFY(QDir().mkpath(f));
    else if (file != Missing)
        Put(f, "current");
    // An unreadable file gets a fitting checksum as well, so the refused read is all that sets it
    // apart from a valid one. NoSum matches none of the conditions here and stays without a
    // checksum file.
    if (file == Valid || file == Unreadable)
        Put(f + ".md5", Sum("current"));
    // Declared at function level and not inside the condition, so that it is still alive when
    // RestoreFile runs.
    CFaultyFileOps ops;
    if (file == Unreadable)
        ops.SetUnreadable(kName);
    if (file == Damaged)
        Put(f + ".md5", Sum("earlier content"));
    if (backup != Missing)
        Put(b, "backup");
    // A line end makes a copied checksum file tell from a fresh one.
    if (backup == Valid)
        Put(b + ".md5", Sum("backup") + "\n");
    if (backup == Damaged)
        Put(b + ".md5", Sum("other"));
    if (factory)
        Put(O() + kName + ".org", "factory");

    // Taken after the whole setup, so any difference found later comes from RestoreFile.
    const auto before = Snapshot(m_dir->path());
    QCOMPARE(m_guard.RestoreFile(kName, skipCheck, factoryOnly), code);
    if (code == -2)
        QVERIFY2(m_guard.LastError().startsWith(f), qPrintable(m_guard.LastError()));

    // Code 1 stands for two outcomes, so the content column tells them apart: "current" means the
    // file was kept and nothing may have changed, "backup" that it was replaced.
    if (code <= 0 || (code == 1 && content == "current")) {
        QCOMPARE(Snapshot(m_dir->path()), before); // nothing touched
        return;
    }
    // The backup and the factory copy are never written by a restore.
    const auto after = Snapshot(m_dir->path());
    for (const QString &kept :
         {QStringLiteral("data/conf.xml.bak"), QStringLiteral("data/conf.xml.bak.md5"),
          QStringLiteral("app/conf.xml.org")})
        QCOMPARE(after.value(kept), before.value(kept));

    // Reached only by the row with skipCheck and no file at all, where the seal is made over empty
    // content.
    if (content == "-") {
        QVERIFY(!QFile::exists(f));
        QCOMPARE(ReadFile(f + ".md5"), Sum(QByteArray()));
        return;
    }
    QCOMPARE(ReadFile(f), content);
    // The "\n" added to the backup's checksum in the setup must turn up here, which proves the
    // file was copied. For codes 2 to 4 there is no fitting checksum to copy, so a new one without
    // a line end is expected.
    if (code == 1) // taken together with the backup's checksum file
        QCOMPARE(ReadFile(f + ".md5"), Sum("backup") + "\n");
    else
        QCOMPARE(ReadFile(f + ".md5"), Sum(content));
    // Whatever was chosen, the file must pass the check afterwards, so that the next start finds
    // nothing to restore.
    QCOMPARE(m_guard.CheckFileChecksum(kName), 1);
}

void TestFileGuard::saveCycleKeepsPreviousVersionAsBackup()
{
    const QString f = D() + kName;
    QCOMPARE(m_guard.BackupFile(kName), 1); // first save: nothing to back up
    Put(f, "version 1");
    // Takes no name: it seals the file that the last BackupFile call made pending. Calling it
    // without that step before would leave it nothing to work on.
    QVERIFY(m_guard.UpdateFileChecksum());
    QVERIFY(!QFile::exists(f + ".bak"));
    QCOMPARE(m_guard.CheckFileChecksum(kName), 1);

    QCOMPARE(m_guard.BackupFile(kName), 1);
    // The backup is made before the write, so after a save it is one version behind: "version 1"
    // here, while the file goes on to "version 2".
    QCOMPARE(ReadFile(f + ".bak"), QByteArray("version 1"));
    QCOMPARE(ReadFile(f + ".bak.md5"), Sum("version 1"));
    Put(f, "version 2");
    QVERIFY(m_guard.UpdateFileChecksum());
    QCOMPARE(ReadFile(f + ".md5"), Sum("version 2"));
    QCOMPARE(ReadFile(f + ".bak"), QByteArray("version 1"));
    // A successful seal clears the pending name, which is what allows the next BackupFile to take
    // a new backup.
    QVERIFY(m_guard.PendingName().isEmpty());
}

void TestFileGuard::unsealedSaveKeepsLastGoodBackup()
{
    const QString f = D() + kName;
    Put(f + ".bak", "sealed");
    Put(f + ".bak.md5", Sum("sealed"));

    QCOMPARE(m_guard.BackupFile(kName), 1); // no file: backup left alone
    // The seal is refused when the file doesn't exist, although FileChecksum would give a value
    // for it, so a failed write can't pass for a finished save.
    QVERIFY(!m_guard.UpdateFileChecksum()); // the write produced no file
    QCOMPARE(m_guard.PendingName(), kName);

    Put(f, "unsealed");
    Put(f + ".md5", Sum("something else"));
    // Returns 0 and not 1: the content comes from a save that was never sealed, and copying it
    // would overwrite the last version known to be good.
    QCOMPARE(m_guard.BackupFile(kName), 0); // still pending: no new backup
    QCOMPARE(ReadFile(f + ".bak"), QByteArray("sealed"));
    QCOMPARE(ReadFile(f + ".bak.md5"), Sum("sealed"));
    Put(f, "written");
    QVERIFY(m_guard.UpdateFileChecksum());
    QCOMPARE(m_guard.CheckFileChecksum(kName), 1);
    // The backup follows the same naming as the file, name plus ".md5", so its pair can be checked
    // by passing the ".bak" name.
    QCOMPARE(m_guard.CheckFileChecksum(kName + ".bak"), 1);
}

void TestFileGuard::unreadableFileNeverReplacesBackup()
{
    // A folder standing where the file belongs: the backup pair survives
    // every step of a save and of a start-up.
    const QString f = D() + kName;
    Put(f + ".bak", "sealed");
    Put(f + ".bak.md5", Sum("sealed"));
    // The old checksum file stays beside the folder and fits the backup, so it would show up in
    // the snapshot if any step rewrote it.
    Put(f + ".md5", Sum("sealed"));
    QVERIFY(QDir().mkpath(f));
    const auto before = Snapshot(m_dir->path());

    QCOMPARE(m_guard.CheckFileChecksum(kName), 0);
    // A folder counts as no file: there is nothing to back up, the call succeeds and the present
    // backup stays.
    QCOMPARE(m_guard.BackupFile(kName), 1);
    QVERIFY(!SaveXmlSettings(Map{{QStringLiteral("a"), 1}}, f, nullptr));
    // Fails because the save above wrote no file. The name therefore stays pending, and
    // RestoreFile below has to work in spite of that.
    QVERIFY(!m_guard.UpdateFileChecksum());
    QCOMPARE(m_guard.RestoreFile(kName, false, false), 0);
    QCOMPARE(Snapshot(m_dir->path()), before);

    // Once the folder is gone, the next start gets the backup back.
    QVERIFY(QDir(f).removeRecursively());
    QCOMPARE(m_guard.RestoreFile(kName, false, false), 1);
    QCOMPARE(ReadFile(f), QByteArray("sealed"));
}

void TestFileGuard::crashAtEveryByteGivesOldOrNew()
{
    const QString f = D() + kName;
    // Three generations: older is saved first, old second, and fresh is the save that gets
    // interrupted.
    Map older, old, fresh;
    for (int i = 0; i < 12; ++i) {
        const QString key = QStringLiteral("grp/Group %1/value").arg(i);
        older.insert(key, QStringLiteral("older %1").arg(i));
        // Markup characters and quotes in the values have to be escaped in the file, so some of
        // the cuts below fall inside an escape sequence.
        old.insert(key, QStringLiteral("old <%1> & \"x\"").arg(i));
        // Leaves out the groups 0, 3, 6 and 9, and the key added below exists only in fresh. A
        // mixture of both versions can then equal neither map.
        if (i % 3)
            fresh.insert(key, QStringLiteral("new %1\nline").arg(i * 7));
    }
    old.insert(QStringLiteral("veskver"), QStringLiteral("2"));
    fresh.insert(QStringLiteral("veskver"), QStringLiteral("2"));
    fresh.insert(QStringLiteral("added/01"), QStringLiteral("added"));

    // Two real save cycles, then the backup step of the third.
    for (const Map *m : {&older, &old}) {
        // After the two rounds the file holds old and its backup older. The call after the loop
        // moves old into the backup as well, which is the state just before the third write.
        m_guard.BackupFile(kName);
        QVERIFY(SaveXmlSettings(*m, f, nullptr));
        QVERIFY(m_guard.UpdateFileChecksum());
    }
    QCOMPARE(m_guard.BackupFile(kName), 1);
    const QByteArray oldBytes = ReadFile(f);
    const QByteArray oldSum = ReadFile(f + ".md5");
    // Lies beside the two guarded folders, so producing the new bytes neither disturbs the state
    // nor gets into its snapshot.
    const QString scratch = m_dir->path() + QStringLiteral("/scratch/");
    QVERIFY(QDir().mkpath(scratch));
    QVERIFY(SaveXmlSettings(fresh, scratch + kName, nullptr));
    const QByteArray newBytes = ReadFile(scratch + kName);
    const QByteArray newSum = Sum(newBytes);
    // The starting point for every run: file and backup both hold old, each with its checksum.
    const auto state = Snapshot(D());

    // Plays a program start with a guard of its own, as a new process knows nothing of a pending
    // save. It passes only if the settings load, the checksum fits and the map equals old or fresh
    // as a whole. No content check is set, so a checksum that doesn't fit leads to the backup.
    auto startUp = [&](const char *what, int offset) {
        CFileGuard guard;
        guard.SetDirectories(D(), O());
        if (guard.CheckFileChecksum(kName) != 1)
            guard.RestoreFile(kName, false, false);
        Map loaded;
        const bool ok = LoadXmlSettings(loaded, f) && guard.CheckFileChecksum(kName) == 1
                        && (loaded == old || loaded == fresh);
        if (!ok)
            qWarning("%s at %d: lost or mixed settings", what, offset);
        return ok;
    };

    int runs = 0;
    // The bounds are inclusive, so an empty file (k = 0) and a complete one are covered too. Each
    // length gives two runs.
    for (int k = 0; k <= newBytes.size(); ++k) {
        // Written in place and torn: the checksum is still the old one.
        Restore(D(), state);
        // Restore runs before each write because the start-up before it may have repaired the
        // files; without it only the first length would meet the intended state.
        WriteFile(f, newBytes.left(k));
        QVERIFY(startUp("torn file", k));
        // Written through a temporary file that the crash left behind.
        Restore(D(), state);
        WriteFile(f + ".Qt1a2B3c", newBytes.left(k));
        QVERIFY(startUp("torn temporary file", k));
        runs += 2;
    }
    for (int k = 0; k <= newSum.size(); ++k) {
        // Complete file, checksum torn while it was renewed.
        Restore(D(), state);
        WriteFile(f, newBytes);
        // At full length the checksum fits and the new settings are loaded; when it is cut short
        // it doesn't, and the backup brings back old.
        WriteFile(f + ".md5", newSum.left(k));
        QVERIFY(startUp("torn checksum", k));
        ++runs;
    }
    for (int k = 0; k <= oldBytes.size(); ++k) {
        // Torn while the backup was taken, before the file was written.
        Restore(D(), state);
        // The file and its checksum are untouched here, so the start must succeed without needing
        // the torn backup.
        WriteFile(f + ".bak", oldBytes.left(k));
        WriteFile(f + ".bak.md5", oldSum);
        QVERIFY(startUp("torn backup", k));
        ++runs;
    }
    // Makes sure the loops really ran: if a save had produced next to no bytes, there would be few
    // cuts and the test would pass without proving much.
    QVERIFY(runs > 1000);

    // The clean end of the cycle gives the new settings.
    Restore(D(), state);
    WriteFile(f, newBytes);
    // Works because m_guard still has the name pending from its third BackupFile; the guards used
    // in startUp are separate and don't clear it.
    QVERIFY(m_guard.UpdateFileChecksum());
    Map loaded;
    QVERIFY(LoadXmlSettings(loaded, f));
    QCOMPARE(loaded, fresh);
}

void TestFileGuard::failedRestoreKeepsThePresentFile_data()
{
    QTest::addColumn<int>("file");
    QTest::addColumn<int>("backup");
    QTest::addColumn<bool>("factory");
    QTest::addColumn<bool>("factoryOnly");
    QTest::addColumn<bool>("complete");  // the owner reads the file as a whole document
    // Empty when no copy is chosen, because the present file is kept and only its new checksum has
    // to be written.
    QTest::addColumn<QString>("source"); // the copy chosen, from the data folder
    // clang-format off
    QTest::newRow("damaged, valid backup")        << int(Damaged) << int(Valid)   << true  << false << false << "data/conf.xml.bak";
    QTest::newRow("damaged, backup without sum")  << int(Damaged) << int(NoSum)   << true  << false << false << "data/conf.xml.bak";
    QTest::newRow("missing, valid backup")        << int(Missing) << int(Valid)   << true  << false << false << "data/conf.xml.bak";
    QTest::newRow("damaged, factory copy")        << int(Damaged) << int(Missing) << true  << false << false << "app/conf.xml.org";
    QTest::newRow("missing, factory only")        << int(Missing) << int(Valid)   << true  << true  << false << "app/conf.xml.org";
    QTest::newRow("complete, seal fails")         << int(Damaged) << int(Valid)   << true  << false << true  << "";
    QTest::newRow("nothing else, seal fails")     << int(Damaged) << int(Missing) << false << false << false << "";
    // clang-format on
}

void TestFileGuard::failedRestoreKeepsThePresentFile()
{
    QFETCH(int, file);
    QFETCH(int, backup);
    QFETCH(bool, factory);
    QFETCH(bool, factoryOnly);
    QFETCH(bool, complete);
    QFETCH(QString, source);

    const QString f = D() + kName;
    if (file == Damaged) {
        Put(f, "current");
        Put(f + ".md5", Sum("earlier content"));
    }
    if (backup != Missing)
        Put(f + ".bak", "backup");
    if (backup == Valid)
        Put(f + ".bak.md5", Sum("backup"));
    if (factory)
        Put(O() + kName + ".org", "factory"); // small: it would fit where the backup does not
    // Set in every row, unlike in the restore table: false makes the damaged file lose to a copy,
    // true makes the guard keep it and try to seal it.
    m_guard.SetContentCheck([complete](const QByteArray &) { return complete; });

    // The disk is full: nothing older and nothing smaller takes the place
    // of the present file, and the failure is reported.
    const auto before = Snapshot(m_dir->path());
    CFaultyFileOps ops;
    ops.SetFull(true);
    // Must be -1 in each row: when the chosen source can't be written, the guard may not move on
    // to the next one, as a smaller factory copy would then replace the user's settings.
    QCOMPARE(m_guard.RestoreFile(kName, false, factoryOnly), -1);
    QCOMPARE(Snapshot(m_dir->path()), before); // no temporary left either
    QVERIFY(m_guard.LastError().contains("No space left on device"));
    // The source is still known after the failure, so a message can say which copy was to be used.
    QCOMPARE(m_guard.RestoreSource(), source.isEmpty() ? QString() : m_dir->path() + "/" + source);

    // With room again the same call does it.
    ops.SetFull(false);
    // Only the sign is checked, because the rows end in different positive codes depending on
    // their source.
    QVERIFY(m_guard.RestoreFile(kName, false, factoryOnly) > 0);
    QCOMPARE(m_guard.CheckFileChecksum(kName), 1);
}

void TestFileGuard::backupPairIsReplacedWhole_data()
{
    // The number of the file operation that fails: both copies are written under temporary names
    // first, and only then put in place one after the other.
    QTest::addColumn<int>("step");
    QTest::newRow("content copy") << 1;
    QTest::newRow("checksum copy") << 2;
    QTest::newRow("content in place") << 3;
    QTest::newRow("checksum in place") << 4;
}

void TestFileGuard::backupPairIsReplacedWhole()
{
    QFETCH(int, step);
    const QString f = D() + kName;
    Put(f, "version 2");
    Put(f + ".md5", Sum("version 2"));
    Put(f + ".bak", "version 1");
    Put(f + ".bak.md5", Sum("version 1"));

    CFaultyFileOps ops;
    // Lets only this one operation fail, so the guard can still remove its temporaries afterwards.
    ops.Arm(CFaultyFileOps::EFault::FailOne, step);
    QCOMPARE(m_guard.BackupFile(kName), -1);
    // Skips the logged operations up to and including the failed one. What follows may only be
    // removals of names such as "conf.xml.bak.<suffix>", never of the backup itself, whose name
    // has no further dot and suffix.
    for (const QString &after : ops.Log().mid(step)) // only its own copies go
        QVERIFY2(after.startsWith("remove " + kName + ".bak."), qPrintable(after));
    // An empty pending name separates this from an unsealed save: there the next BackupFile
    // returns 0, here it really tries again.
    QVERIFY(m_guard.PendingName().isEmpty()); // the next save tries again
    QVERIFY(m_guard.LastError().startsWith(f + ".bak"));
    // The exact list of four names also shows that no temporary file was left behind.
    QCOMPARE(Snapshot(D()).keys(),
             (QStringList{kName, kName + ".bak", kName + ".bak.md5", kName + ".md5"}));
    // Up to step 3 no new content has reached its place, so the old pair still fits together.
    if (step < 4) {
        QCOMPARE(ReadFile(f + ".bak"), QByteArray("version 1"));
        QCOMPARE(m_guard.CheckFileChecksum(kName + ".bak"), 1);
    } else {
        // Only a failure of the very last step leaves the new backup with
        // the old checksum: unverified, but never older than before.
        QCOMPARE(ReadFile(f + ".bak"), QByteArray("version 2"));
    }

    ops.Disarm();
    QCOMPARE(m_guard.BackupFile(kName), 1);
    QCOMPARE(ReadFile(f + ".bak"), QByteArray("version 2"));
    QCOMPARE(m_guard.CheckFileChecksum(kName + ".bak"), 1);
}

void TestFileGuard::damagedFileNeverReplacesBackup()
{
    const QString f = D() + kName;
    Put(f + ".bak", "<doc>sealed</doc>");
    Put(f + ".bak.md5", Sum("<doc>sealed</doc>"));
    // Stands for the owner's view of a complete document: a text cut off before "</doc>" is
    // rejected.
    m_guard.SetContentCheck([](const QByteArray &bytes) { return bytes.endsWith("</doc>"); });

    // Torn outside a save, its checksum from before.
    Put(f, "<doc>ne");
    Put(f + ".md5", Sum("<doc>new</doc>"));
    // Returns 1 although no backup was taken: the damaged file is no reason to stop the save that
    // is about to replace it. The name still becomes pending, as for an ordinary save.
    QCOMPARE(m_guard.BackupFile(kName), 1);
    QCOMPARE(m_guard.PendingName(), kName);
    QCOMPARE(ReadFile(f + ".bak"), QByteArray("<doc>sealed</doc>"));
    QCOMPARE(m_guard.CheckFileChecksum(kName + ".bak"), 1);

    // A complete file whose seal was cut off is newer: it is backed up.
    Put(f, "<doc>new</doc>");
    // Finishes the save first; with the name still pending the next BackupFile would return 0. The
    // checksum is then replaced by one that doesn't fit, to recreate a seal that was cut off.
    QVERIFY(m_guard.UpdateFileChecksum());
    Put(f + ".md5", Sum("<doc>older</doc>"));
    QCOMPARE(m_guard.BackupFile(kName), 1);
    QCOMPARE(ReadFile(f + ".bak"), QByteArray("<doc>new</doc>"));
    // A sealed file is backed up without asking the owner.
    QVERIFY(m_guard.UpdateFileChecksum());
    Put(f, "sealed, not a doc");
    // Seals by name, without a pending save. The content fails the owner's check, but with a
    // fitting checksum it must be backed up all the same.
    QVERIFY(m_guard.WriteChecksumFile(kName, m_guard.FileChecksum(kName)));
    QCOMPARE(m_guard.BackupFile(kName), 1);
    QCOMPARE(ReadFile(f + ".bak"), QByteArray("sealed, not a doc"));
}

void TestFileGuard::failedWriteKeepsTheOldFile()
{
    const QString f = D() + kName;
    Put(f, "old");
    // Larger than the limit of 4096 below, so the write starts and is then refused part of the
    // way.
    const QByteArray big(10000, 'n');
    {
        // A real refusal of the kernel (EFBIG), part of the data written.
        CFileSizeLimit limit(4096);
        QVERIFY(!m_guard.WriteFile(kName, big));
    }
    QVERIFY2(m_guard.LastError().startsWith(f + ": "), qPrintable(m_guard.LastError()));
    // The file name alone in the list shows that the partly written temporary was removed.
    QCOMPARE(Snapshot(D()).keys(), QStringList{kName});
    QCOMPARE(ReadFile(f), QByteArray("old"));
    {
        CFaultyFileOps ops;
        ops.SetFull(true);
        QVERIFY(!m_guard.WriteChecksumFile(kName, m_guard.FileChecksum(kName)));
        QCOMPARE(Snapshot(D()).keys(), QStringList{kName});
        // The seal fails: the file stays pending, so its backup is kept.
        QCOMPARE(m_guard.BackupFile(kName), -1);
        ops.SetFull(false);
        // With room again the same call succeeds, so the refusal before it left nothing pending.
        // From here on "old" is in the backup.
        QCOMPARE(m_guard.BackupFile(kName), 1);
        ops.SetFull(true);
        QVERIFY(!m_guard.UpdateFileChecksum());
        QCOMPARE(m_guard.PendingName(), kName);
        // The refused seal keeps the save open, so this returns 0 and the backup still holds
        // "old", which the last line of the test confirms.
        QCOMPARE(m_guard.BackupFile(kName), 0);
    }
    // The same bytes pass now that the size limit and the full disk of the blocks above are over.
    QVERIFY(m_guard.WriteFile(kName, big));
    QCOMPARE(ReadFile(f), big);
    QVERIFY(m_guard.UpdateFileChecksum());
    QCOMPARE(m_guard.CheckFileChecksum(kName), 1);
    QCOMPARE(ReadFile(f + ".bak"), QByteArray("old"));
}

void TestFileGuard::staleTemporariesAndNothingElse()
{
    // The names that may go: the file, its checksum or one of the backup pair, followed by a dot
    // and exactly six letters or digits.
    const QStringList stale{"conf.xml.Ab3dE9", "conf.xml.bak.QtAbCd", "conf.xml.md5.zzzzzz",
                            "conf.xml.bak.md5.000000"};
    // Near misses of that rule: suffixes that are too short or too long, six characters with a
    // dash or a dot among them, and other base names, including one that merely ends in
    // "conf.xml".
    const QStringList kept{"conf.xml",
                           "conf.xml.md5",
                           "conf.xml.bak",
                           "conf.xml.bak.md5",
                           "conf.xml.old",
                           "conf.xml.1234567",
                           "conf.xml.Ab3d",
                           "conf.xml.ab-cde",
                           "conf.xml.ab.cde",
                           "other.xml.AbCdEf",
                           "xconf.xml.AbCdEf",
                           "conf.xml.bak.md5.x",
                           "conf.xml.bak.md5.AbCdEfG",
                           "init_wqm.xml.AbCdEf"};
    for (const QString &name : stale + kept)
        Put(D() + name, "x");
    // The folder and the link below have a suffix that fits the rule, so they are spared only
    // because they aren't regular files.
    QVERIFY(QDir().mkpath(D() + "conf.xml.Folder"));
    Put(O() + "target", "outside");
    QVERIFY(QFile::link(O() + "target", D() + "conf.xml.Link12"));

    // The return value counts the files removed, four here; the second call at the end finds none
    // left.
    QCOMPARE(m_guard.RemoveStaleTemporaries(kName), stale.size());
    QStringList left = QDir(D()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    QStringList expected = kept + QStringList{"conf.xml.Folder", "conf.xml.Link12"};
    left.sort();
    expected.sort();
    QCOMPARE(left, expected);
    // The link's target must be intact as well: following the link would reach a file outside the
    // guarded folder.
    QCOMPARE(ReadFile(O() + "target"), QByteArray("outside"));
    QCOMPARE(m_guard.RemoveStaleTemporaries(kName), 0);
}

void TestFileGuard::settingsDocumentCheck()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/s.xml";
    // Uses a nested key, a key with a space and leading digit, and values with special characters,
    // so that the cuts below pass through escaped text too.
    QVERIFY(
        SaveXmlSettings(Map{{"veskver", "2"}, {"a/b", "x < y"}, {"0 odd", "%"}}, path, nullptr));
    const QByteArray doc = ReadFile(path);
    QVERIFY(IsXmlSettingsDocument(doc));
    // The line end after the root element isn't part of what makes a document complete. That is
    // why the loop below stops at the trimmed size: a longer prefix would rightly be accepted.
    QVERIFY(IsXmlSettingsDocument(doc.trimmed()));
    // No part of a document is taken for a whole one.
    for (int k = 0; k < doc.trimmed().size(); ++k)
        QVERIFY2(!IsXmlSettingsDocument(doc.left(k)), qPrintable(QString::number(k)));
    // An empty root element is a whole document, but the name of the root has to match, and a
    // second root after the first is refused.
    QVERIFY(IsXmlSettingsDocument("<Settings/>"));
    QVERIFY(!IsXmlSettingsDocument(QByteArray()));
    QVERIFY(!IsXmlSettingsDocument("<Other><a>1</a></Other>"));
    QVERIFY(!IsXmlSettingsDocument(doc + "<Settings/>"));
    // A block of zero bytes has a size but no markup, so a check on length alone would let it
    // through.
    QVERIFY(!IsXmlSettingsDocument(QByteArray(300, '\0')));
}

#include "tst_fileguard.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestFileGuard)
