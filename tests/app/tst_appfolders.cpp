/*
 * Checks which folders the program uses and how its settings files are removed. MakeEntries builds
 * a folder tree from a list of names and Listing reads a tree back in the same notation, so the
 * state before and after a call is compared as string lists. The trees live in temporary folders,
 * and the configuration folders of the user and the system are pointed there by environment
 * overrides before the data folder is asked for. Removal is made to fail in two ways: by a folder
 * without write permission and by file operations that refuse one chosen call.
 */
#include "app/appfolders.h"
#include "tests/support/envoverride.h"
#include "tests/support/faultyfileops.h"

#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// Every entry below dir, relative, folders with a trailing "/", sorted.
QStringList Listing(const QString &dir)
{
    QStringList entries;
    // Hidden and system entries are asked for as well, otherwise the row that expects .hidden.xml
    // to stay could not see it. A folder that does not exist gives an empty list.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(dir).relativeFilePath(path);
        entries.append(it.fileInfo().isDir() ? name + QLatin1Char('/') : name);
    }
    // The iterator promises no order, so the list is sorted to be comparable. The sort goes by
    // character code, capitals before small letters, and expected lists have to be written in that
    // order.
    entries.sort();
    return entries;
}

// Entries as Listing names them: "name/" a folder, "folder/name" a file in it.
bool MakeEntries(const QString &dir, const QStringList &entries)
{
    for (const QString &entry : entries) {
        const QString path = dir + QLatin1Char('/') + entry;
        if (entry.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(path))
                return false;
            continue;
        }
        // Lets an entry such as "conf.xml/vesk.xml" bring its own parent folder. The result is not
        // looked at because opening the file fails if the folder is missing.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1)
            return false;
    }
    return true;
}

} // namespace

class TestAppFolders : public QObject
{
    Q_OBJECT

private slots:
    void applicationDir();
    void dataFolder_data();
    void dataFolder();
    void removeSettingsFiles_data();
    void removeSettingsFiles();
    void removeSettingsFilesMissingFolder();
    void removeSettingsFilesReadOnlyFolder();
    void removeSettingsFilesStopsAtAFailure();
};

void TestAppFolders::applicationDir()
{
    const QString program = QCoreApplication::applicationDirPath();
    QVERIFY(!program.isEmpty());
    QCOMPARE(ApplicationDir(), program);
    QTemporaryDir other;
    QVERIFY(other.isValid());
    SetApplicationDirForTesting(other.path());
    QCOMPARE(ApplicationDir(), other.path());
    // An empty path takes the override away again. Left in place it would point later callers at a
    // temporary folder that is deleted when this function ends.
    SetApplicationDirForTesting(QString());
    QCOMPARE(ApplicationDir(), program);
}

void TestAppFolders::dataFolder_data()
{
    QTest::addColumn<bool>("userFolderExists");
    QTest::addColumn<bool>("systemFolderExists");

    QTest::newRow("first start") << false << false;
    QTest::newRow("first start, system folder present") << false << true;
    QTest::newRow("later start") << true << false;
    QTest::newRow("later start, system folder present") << true << true;
}

// The user's configuration folder itself does not exist yet in the first
// rows: the data folder must still be made there, never in a system folder.
void TestAppFolders::dataFolder()
{
    QFETCH(bool, userFolderExists);
    QFETCH(bool, systemFolderExists);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString home = root.path() + QStringLiteral("/config-home");
    const QString system = root.path() + QStringLiteral("/config-dirs");
    QVERIFY(QDir().mkpath(system));
    if (userFolderExists)
        QVERIFY(MakeEntries(home, {QStringLiteral("Zerak/conf.xml")}));
    if (systemFolderExists)
        QVERIFY(MakeEntries(system, {QStringLiteral("Zerak/conf.xml")}));
    // Both listings are taken before DataFolderPath runs, so whatever it adds or removes shows up
    // as a difference.
    const QStringList systemBefore = Listing(system);
    const QStringList homeBefore = Listing(home);

    CEnvOverride configHome("XDG_CONFIG_HOME", home);
    CEnvOverride configDirs("XDG_CONFIG_DIRS", system);
    const QString path = DataFolderPath();

    QCOMPARE(path, home + QStringLiteral("/Zerak"));
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(Listing(system), systemBefore);
    // A first start makes the Zerak folder and leaves it empty; no settings file is written by
    // asking for the path.
    if (userFolderExists)
        QCOMPARE(Listing(home), homeBefore); // nothing added, nothing lost
    else
        QCOMPARE(Listing(home), QStringList{QStringLiteral("Zerak/")});
}

void TestAppFolders::removeSettingsFiles_data()
{
    // The first column is what MakeEntries lays down, the second what Listing must return after
    // the removal, in sorted order.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("remaining");

    // The identification definition and every other file stay.
    QTest::newRow("settings files among the operator's")
        << QStringList{"conf.xml",   "conf.xml.md5", "conf.xml.bak", "conf.xml.bak.md5",
                       "vesk.xml",   "demo.xml",     ".hidden.xml",  "init.XML",
                       "conf.xml.org", "measure.msr", "notes.txt",   "net/vesk_net1.txt"}
        << QStringList{".hidden.xml",  "conf.xml.org", "demo.xml", "init.XML", "measure.msr",
                       "net/",         "net/vesk_net1.txt", "notes.txt", "vesk.xml"};
    QTest::newRow("some of the four missing")
        << QStringList{"conf.xml.bak", "vesk.xml"} << QStringList{"vesk.xml"};
    QTest::newRow("sub-folders are not entered")
        << QStringList{"templates/Default.xml", "batch/conf.xml", "batch/run.xml.md5", "conf.xml"}
        << QStringList{"batch/", "batch/conf.xml", "batch/run.xml.md5", "templates/",
                       "templates/Default.xml"};
    // A folder called conf.xml stays with its content and does not count as a failure:
    // conf.xml.md5, which comes after it, is still removed.
    QTest::newRow("folder named like a settings file")
        << QStringList{"conf.xml/vesk.xml", "conf.xml.md5"}
        << QStringList{"conf.xml/", "conf.xml/vesk.xml"};
    QTest::newRow("names in other letter case are other files")
        << QStringList{"CONF.XML", "Conf.xml.md5", "conf.XML.bak"}
        << QStringList{"CONF.XML", "Conf.xml.md5", "conf.XML.bak"};
    QTest::newRow("empty folder") << QStringList() << QStringList();
}

void TestAppFolders::removeSettingsFiles()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, remaining);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(MakeEntries(dir.path(), entries));
    QString failed;
    QVERIFY(RemoveSettingsFiles(dir.path(), &failed));
    QVERIFY(failed.isEmpty());
    QCOMPARE(Listing(dir.path()), remaining);
}

void TestAppFolders::removeSettingsFilesMissingFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString missing = dir.path() + QStringLiteral("/missing");
    // Nothing to remove is a success, and the folder is not created on the way. The call also
    // shows that the argument for the failed file may be left out.
    QVERIFY(RemoveSettingsFiles(missing));
    QVERIFY(!QFileInfo::exists(missing));
}

void TestAppFolders::removeSettingsFilesReadOnlyFolder()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString dir = root.path() + QStringLiteral("/data");
    const QStringList entries{"conf.xml", "conf.xml.md5", "notes.txt"};
    QVERIFY(MakeEntries(dir, entries));
    const auto writable = QFile::permissions(dir);
    // Removing a file needs write permission on its folder, not on the file. Read and search
    // permission stay, so that Listing still works below.
    QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                           | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // Restored however the test ends, or the temporary folder stays behind.
    struct Restore
    {
        QString dir;
        QFileDevice::Permissions permissions;
        // The object is declared after the temporary folder and so destroyed before it, which
        // gives the permissions back before the tree is deleted.
        ~Restore() { QFile::setPermissions(dir, permissions); }
    } restore{dir, writable};

    // Root may write whatever the permission bits say, and then the removal would succeed. Trying
    // to create a file finds this out.
    QFile probe(dir + QStringLiteral("/probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QSKIP("folder permissions are not enforced for this user (root)");
    }
    QString failed;
    QVERIFY(!RemoveSettingsFiles(dir, &failed));
    QCOMPARE(failed, dir + QStringLiteral("/conf.xml")); // the first, and it stops there
    QCOMPARE(Listing(dir), entries);
}

// A removal refused by the disk (as for any user, root too) stops the reset
// there and names the file.
void TestAppFolders::removeSettingsFilesStopsAtAFailure()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList entries{"conf.xml", "conf.xml.bak", "conf.xml.bak.md5", "conf.xml.md5",
                              "vesk.xml"};
    QVERIFY(MakeEntries(dir.path(), entries));
    CFaultyFileOps ops;
    // The third operation is the one refused. The files go in the order conf.xml, conf.xml.md5,
    // conf.xml.bak, conf.xml.bak.md5, so the third is conf.xml.bak.
    ops.Arm(CFaultyFileOps::EFault::FailOne, 3);
    QString failed;
    QVERIFY(!RemoveSettingsFiles(dir.path(), &failed));
    QCOMPARE(failed, dir.path() + QStringLiteral("/conf.xml.bak"));
    // The refused attempt is in the log, but none for conf.xml.bak.md5 follows it.
    QCOMPARE(ops.Log(), (QStringList{"remove conf.xml", "remove conf.xml.md5",
                                     "remove conf.xml.bak"}));
    QCOMPARE(Listing(dir.path()),
             (QStringList{"conf.xml.bak", "conf.xml.bak.md5", "vesk.xml"}));
}

#include "tst_appfolders.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestAppFolders)
