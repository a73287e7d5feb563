#include "app/appfolders.h"

#include <QtTest>

namespace {

// Every entry below dir, relative, folders with a trailing "/", sorted.
QStringList Listing(const QString &dir)
{
    QStringList entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(dir).relativeFilePath(path);
        entries.append(it.fileInfo().isDir() ? name + QLatin1Char('/') : name);
    }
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
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1)
            return false;
    }
    return true;
}

// Sets an environment variable for the life of the object.
class CEnvOverride
{
public:
    CEnvOverride(const char *name, const QString &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, QFile::encodeName(value));
    }
    ~CEnvOverride()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    CEnvOverride(const CEnvOverride &) = delete;
    CEnvOverride &operator=(const CEnvOverride &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

class TestAppFolders : public QObject
{
    Q_OBJECT

private slots:
    void applicationDir();
    void dataFolder_data();
    void dataFolder();
    void removeXmlFiles_data();
    void removeXmlFiles();
    void removeXmlFilesMissingFolder();
    void removeXmlFilesReadOnlyFolder();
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
    const QStringList systemBefore = Listing(system);
    const QStringList homeBefore = Listing(home);

    CEnvOverride configHome("XDG_CONFIG_HOME", home);
    CEnvOverride configDirs("XDG_CONFIG_DIRS", system);
    const QString path = DataFolderPath();

    QCOMPARE(path, home + QStringLiteral("/Zerak"));
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(Listing(system), systemBefore);
    if (userFolderExists)
        QCOMPARE(Listing(home), homeBefore); // nothing added, nothing lost
    else
        QCOMPARE(Listing(home), QStringList{QStringLiteral("Zerak/")});
}

void TestAppFolders::removeXmlFiles_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("remaining");

    QTest::newRow("settings and their companions")
        << QStringList{"conf.xml",         "conf.xml.md5", "conf.xml.bak",
                       "conf.xml.bak.md5", "init.XML",     ".hidden.xml",
                       "measure.msr",      "notes.txt",    "xmlish"}
        << QStringList{"measure.msr", "notes.txt", "xmlish"};
    QTest::newRow("sub-folders are not entered")
        << QStringList{"templates/Default.xml", "batch/run.xml", "batch/run.xml.md5", "conf.xml"}
        << QStringList{"batch/", "batch/run.xml", "batch/run.xml.md5", "templates/",
                       "templates/Default.xml"};
    QTest::newRow("folder named like a settings file")
        << QStringList{"old.xml/", "old.xml.bak/conf.xml", ".xml/"}
        << QStringList{".xml/", "old.xml.bak/", "old.xml.bak/conf.xml", "old.xml/"};
    QTest::newRow("the suffix starts at the first dot")
        << QStringList{"xml.txt",          "Xml",        "my.xml-files.txt", "a.b.XmL.c",
                       "archive.tar.xmlz", "measure.msr"}
        << QStringList{"Xml", "measure.msr", "xml.txt"};
    QTest::newRow("empty folder") << QStringList() << QStringList();
}

void TestAppFolders::removeXmlFiles()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, remaining);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(MakeEntries(dir.path(), entries));
    QVERIFY(RemoveXmlFiles(dir.path()));
    QCOMPARE(Listing(dir.path()), remaining);
}

void TestAppFolders::removeXmlFilesMissingFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString missing = dir.path() + QStringLiteral("/missing");
    QVERIFY(RemoveXmlFiles(missing));
    QVERIFY(!QFileInfo::exists(missing));
}

void TestAppFolders::removeXmlFilesReadOnlyFolder()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString dir = root.path() + QStringLiteral("/data");
    const QStringList entries{"conf.xml", "conf.xml.md5", "notes.txt"};
    QVERIFY(MakeEntries(dir, entries));
    const auto writable = QFile::permissions(dir);
    QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                           | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // Restored however the test ends, or the temporary folder stays behind.
    struct Restore
    {
        QString dir;
        QFileDevice::Permissions permissions;
        ~Restore() { QFile::setPermissions(dir, permissions); }
    } restore{dir, writable};

    QFile probe(dir + QStringLiteral("/probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QSKIP("folder permissions are not enforced for this user (root)");
    }
    QVERIFY(!RemoveXmlFiles(dir));
    QCOMPARE(Listing(dir), entries);
}

QTEST_GUILESS_MAIN(TestAppFolders)
#include "tst_appfolders.moc"
