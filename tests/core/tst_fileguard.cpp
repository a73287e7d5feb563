#include "core/fileguard.h"
#include "core/xmlsettings.h"
#include "tests/support/testutil.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using Map = QSettings::SettingsMap;
using testutil::ReadFile;
using testutil::WriteFile;

namespace {

const QString kName = QStringLiteral("conf.xml");

// Every file below a folder with its content, to show what a call touched.
QMap<QString, QByteArray> Snapshot(const QString &dir)
{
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
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    for (auto it = files.constBegin(); it != files.constEnd(); ++it)
        WriteFile(dir + it.key(), it.value());
}

QByteArray Sum(const QByteArray &content)
{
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

private:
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
    m_guard = CFileGuard();
    m_guard.SetDirectories(D(), O());
}

void TestFileGuard::checksumGolden()
{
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
    QCOMPARE(ReadFile(D() + kName + ".md5"), QByteArray("kAFQmDzST7DWlj99KOF/cg=="));
    QCOMPARE(m_guard.ReadChecksumFile(kName), QStringLiteral("kAFQmDzST7DWlj99KOF/cg=="));
}

void TestFileGuard::check_data()
{
    QTest::addColumn<bool>("hasFile");
    QTest::addColumn<QByteArray>("md5"); // "-" for no checksum file
    QTest::addColumn<int>("expected");
    const QByteArray good = Sum("content");
    QTest::newRow("missing file") << false << QByteArray("-") << 0;
    QTest::newRow("missing file, checksum present") << false << good << 0;
    QTest::newRow("no checksum file") << true << QByteArray("-") << -1;
    QTest::newRow("matches") << true << good << 1;
    QTest::newRow("one byte changed") << true << Sum("Content") << -2;
    QTest::newRow("line end after checksum") << true << good + "\r\n" << 1;
    QTest::newRow("extra words after checksum") << true << good + " written by hand\n" << 1;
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
    QCOMPARE(m_guard.CheckFileChecksum(kName), expected);

    // Sealing the current content always makes it valid again.
    if (hasFile) {
        QVERIFY(m_guard.WriteChecksumFile(kName, m_guard.FileChecksum(kName)));
        QCOMPARE(m_guard.CheckFileChecksum(kName), 1);
    }
}

// States of the guarded file and its backup, for the restore table.
enum State { Missing, Valid, NoSum, Damaged, Directory };

void TestFileGuard::restore_data()
{
    QTest::addColumn<int>("file");
    QTest::addColumn<int>("backup");
    QTest::addColumn<bool>("factory");
    QTest::addColumn<bool>("skipCheck");
    QTest::addColumn<bool>("factoryOnly");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("content"); // "-" when the file must not exist

    // clang-format off
    QTest::newRow("valid file stays")               << int(Valid)   << int(Valid)   << true  << false << false << 1 << QByteArray("current");
    QTest::newRow("damaged, valid backup")          << int(Damaged) << int(Valid)   << true  << false << false << 1 << QByteArray("backup");
    QTest::newRow("missing, valid backup")          << int(Missing) << int(Valid)   << true  << false << false << 1 << QByteArray("backup");
    QTest::newRow("no checksum, valid backup")      << int(NoSum)   << int(Valid)   << false << false << false << 1 << QByteArray("backup");
    QTest::newRow("damaged, backup without sum")    << int(Damaged) << int(NoSum)   << true  << false << false << 2 << QByteArray("backup");
    QTest::newRow("damaged, damaged backup")        << int(Damaged) << int(Damaged) << true  << false << false << 2 << QByteArray("backup");
    QTest::newRow("damaged, factory copy")          << int(Damaged) << int(Missing) << true  << false << false << 3 << QByteArray("factory");
    QTest::newRow("missing, factory copy")          << int(Missing) << int(Missing) << true  << false << false << 3 << QByteArray("factory");
    QTest::newRow("damaged, nothing else")          << int(Damaged) << int(Missing) << false << false << false << 4 << QByteArray("current");
    QTest::newRow("no checksum, nothing else")      << int(NoSum)   << int(Missing) << false << false << false << 4 << QByteArray("current");
    QTest::newRow("missing, nothing else")          << int(Missing) << int(Missing) << false << false << false << 0 << QByteArray("-");
    QTest::newRow("skip check takes the backup")    << int(Valid)   << int(Valid)   << true  << true  << false << 1 << QByteArray("backup");
    QTest::newRow("skip check, nothing else")       << int(Valid)   << int(Missing) << false << true  << false << 4 << QByteArray("current");
    QTest::newRow("skip check, missing file")       << int(Missing) << int(Missing) << false << true  << false << 4 << QByteArray("-");
    QTest::newRow("factory only, no factory copy")  << int(Damaged) << int(Valid)   << false << false << true  << 0 << QByteArray("current");
    QTest::newRow("factory only ignores backup")    << int(Valid)   << int(Valid)   << true  << false << true  << 3 << QByteArray("factory");
    QTest::newRow("file is a folder")               << int(Directory) << int(Valid) << true  << false << false << 0 << QByteArray("-");
    QTest::newRow("folder, skip check")             << int(Directory) << int(Valid) << false << true  << false << 0 << QByteArray("-");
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

    const QString f = D() + kName;
    const QString b = f + ".bak";
    if (file == Directory)
        QVERIFY(QDir().mkpath(f));
    else if (file != Missing)
        Put(f, "current");
    if (file == Valid)
        Put(f + ".md5", Sum("current"));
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

    const auto before = Snapshot(m_dir->path());
    QCOMPARE(m_guard.RestoreFile(kName, skipCheck, factoryOnly), code);

    if (code == 0 || (code == 1 && content == "current")) {
        QCOMPARE(Snapshot(m_dir->path()), before); // nothing touched
        return;
    }
    // The backup and the factory copy are never written by a restore.
    const auto after = Snapshot(m_dir->path());
    for (const QString &kept :
         {QStringLiteral("data/conf.xml.bak"), QStringLiteral("data/conf.xml.bak.md5"),
          QStringLiteral("app/conf.xml.org")})
        QCOMPARE(after.value(kept), before.value(kept));

    if (content == "-") {
        QVERIFY(!QFile::exists(f));
        QCOMPARE(ReadFile(f + ".md5"), Sum(QByteArray()));
        return;
    }
    QCOMPARE(ReadFile(f), content);
    if (code == 1) // taken together with the backup's checksum file
        QCOMPARE(ReadFile(f + ".md5"), Sum("backup") + "\n");
    else
        QCOMPARE(ReadFile(f + ".md5"), Sum(content));
    QCOMPARE(m_guard.CheckFileChecksum(kName), 1);
}

void TestFileGuard::saveCycleKeepsPreviousVersionAsBackup()
{
    const QString f = D() + kName;
    QCOMPARE(m_guard.BackupFile(kName), 1); // first save: nothing to back up
    Put(f, "version 1");
    QVERIFY(m_guard.UpdateFileChecksum());
    QVERIFY(!QFile::exists(f + ".bak"));
    QCOMPARE(m_guard.CheckFileChecksum(kName), 1);

    QCOMPARE(m_guard.BackupFile(kName), 1);
    QCOMPARE(ReadFile(f + ".bak"), QByteArray("version 1"));
    QCOMPARE(ReadFile(f + ".bak.md5"), Sum("version 1"));
    Put(f, "version 2");
    QVERIFY(m_guard.UpdateFileChecksum());
    QCOMPARE(ReadFile(f + ".md5"), Sum("version 2"));
    QCOMPARE(ReadFile(f + ".bak"), QByteArray("version 1"));
    QVERIFY(m_guard.PendingName().isEmpty());
}

void TestFileGuard::unsealedSaveKeepsLastGoodBackup()
{
    const QString f = D() + kName;
    Put(f + ".bak", "sealed");
    Put(f + ".bak.md5", Sum("sealed"));

    QCOMPARE(m_guard.BackupFile(kName), 1); // no file: backup left alone
    QVERIFY(!m_guard.UpdateFileChecksum()); // the write produced no file
    QCOMPARE(m_guard.PendingName(), kName);

    Put(f, "unsealed");
    Put(f + ".md5", Sum("something else"));
    QCOMPARE(m_guard.BackupFile(kName), 0); // still pending: no new backup
    QCOMPARE(ReadFile(f + ".bak"), QByteArray("sealed"));
    QCOMPARE(ReadFile(f + ".bak.md5"), Sum("sealed"));
    Put(f, "written");
    QVERIFY(m_guard.UpdateFileChecksum());
    QCOMPARE(m_guard.CheckFileChecksum(kName), 1);
    QCOMPARE(m_guard.CheckFileChecksum(kName + ".bak"), 1);
}

void TestFileGuard::unreadableFileNeverReplacesBackup()
{
    // A folder standing where the file belongs: the backup pair survives
    // every step of a save and of a start-up.
    const QString f = D() + kName;
    Put(f + ".bak", "sealed");
    Put(f + ".bak.md5", Sum("sealed"));
    Put(f + ".md5", Sum("sealed"));
    QVERIFY(QDir().mkpath(f));
    const auto before = Snapshot(m_dir->path());

    QCOMPARE(m_guard.CheckFileChecksum(kName), 0);
    QCOMPARE(m_guard.BackupFile(kName), 1);
    QVERIFY(!SaveXmlSettings(Map{{QStringLiteral("a"), 1}}, f, nullptr));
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
    Map older, old, fresh;
    for (int i = 0; i < 12; ++i) {
        const QString key = QStringLiteral("grp/Group %1/value").arg(i);
        older.insert(key, QStringLiteral("older %1").arg(i));
        old.insert(key, QStringLiteral("old <%1> & \"x\"").arg(i));
        if (i % 3)
            fresh.insert(key, QStringLiteral("new %1\nline").arg(i * 7));
    }
    old.insert(QStringLiteral("veskver"), QStringLiteral("2"));
    fresh.insert(QStringLiteral("veskver"), QStringLiteral("2"));
    fresh.insert(QStringLiteral("added/01"), QStringLiteral("added"));

    // Two real save cycles, then the backup step of the third.
    for (const Map *m : {&older, &old}) {
        m_guard.BackupFile(kName);
        QVERIFY(SaveXmlSettings(*m, f, nullptr));
        QVERIFY(m_guard.UpdateFileChecksum());
    }
    QCOMPARE(m_guard.BackupFile(kName), 1);
    const QByteArray oldBytes = ReadFile(f);
    const QByteArray oldSum = ReadFile(f + ".md5");
    const QString scratch = m_dir->path() + QStringLiteral("/scratch/");
    QVERIFY(QDir().mkpath(scratch));
    QVERIFY(SaveXmlSettings(fresh, scratch + kName, nullptr));
    const QByteArray newBytes = ReadFile(scratch + kName);
    const QByteArray newSum = Sum(newBytes);
    const auto state = Snapshot(D());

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
    for (int k = 0; k <= newBytes.size(); ++k) {
        // Written in place and torn: the checksum is still the old one.
        Restore(D(), state);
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
        WriteFile(f + ".md5", newSum.left(k));
        QVERIFY(startUp("torn checksum", k));
        ++runs;
    }
    for (int k = 0; k <= oldBytes.size(); ++k) {
        // Torn while the backup was taken, before the file was written.
        Restore(D(), state);
        WriteFile(f + ".bak", oldBytes.left(k));
        WriteFile(f + ".bak.md5", oldSum);
        QVERIFY(startUp("torn backup", k));
        ++runs;
    }
    QVERIFY(runs > 1000);

    // The clean end of the cycle gives the new settings.
    Restore(D(), state);
    WriteFile(f, newBytes);
    QVERIFY(m_guard.UpdateFileChecksum());
    Map loaded;
    QVERIFY(LoadXmlSettings(loaded, f));
    QCOMPARE(loaded, fresh);
}

QTEST_GUILESS_MAIN(TestFileGuard)
#include "tst_fileguard.moc"
