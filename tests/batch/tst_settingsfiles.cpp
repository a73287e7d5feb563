// The file helpers of template and batch files: paths with "/" only, names
// that stay inside their folder, and the listing of a folder's entries.
#include "batch/settingsfiles.h"
#include "tests/support/testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSettingsFiles : public QObject
{
    Q_OBJECT

private slots:
    void filePath_data();
    void filePath();
    void safeNames_data();
    void safeNames();
    void listing();
    void missingFolder();
};

void TestSettingsFiles::filePath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/data/templates" << "Line_A" << "/data/templates/Line_A.xml";
    QTest::newRow("trailing slash") << "/data/templates/" << "Default" << "/data/templates/Default.xml";
    QTest::newRow("dots and blanks") << "/d" << "Template_2.old x" << "/d/Template_2.old x.xml";
}

void TestSettingsFiles::filePath()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(SettingsFilePath(folder, name), path);
    QVERIFY(!SettingsFilePath(folder, name).contains(QLatin1Char('\\')));
}

void TestSettingsFiles::safeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "Template_3" << true;
    QTest::newRow("blank inside") << "Line A" << true;
    QTest::newRow("dots inside") << "a..b" << true;
    QTest::newRow("umlaut") << QString::fromUtf8("Förderband") << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << "   " << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("slash") << "../etc/x" << false;
    QTest::newRow("backslash") << "..\\x" << false;
    QTest::newRow("absolute") << "/tmp/x" << false;
    QTest::newRow("newline") << "a\nb" << false;
}

void TestSettingsFiles::safeNames()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(IsSafeEntryName(name), safe);
}

void TestSettingsFiles::listing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray doc("<?xml version=\"1.0\"?><Settings/>");
    for (const char *name : {"b.xml", "A.XML", "default.xml", "Template_2.old.xml", ".hidden.xml",
                             "mixed.Xml", "notes.txt", "xml"})
        QVERIFY(testutil::WriteFile(dir.filePath(QLatin1String(name)), doc));
    // Neither a folder nor a link counts as an entry.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.xml")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("b.xml")), dir.filePath(QStringLiteral("link.xml"))));

    QCOMPARE(ListSettingsFiles(dir.path()),
             (QStringList{QStringLiteral(".hidden"), QStringLiteral("A"), QStringLiteral("b"),
                          QStringLiteral("default"), QStringLiteral("Template_2.old")}));
}

void TestSettingsFiles::missingFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(ListSettingsFiles(dir.filePath(QStringLiteral("none"))).isEmpty());
}

QTEST_GUILESS_MAIN(TestSettingsFiles)
#include "tst_settingsfiles.moc"
