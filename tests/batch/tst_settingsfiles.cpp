// The file helpers of template and batch files: paths with "/" only, names
// that stay inside their folder, the listing of a folder's entries, and the
// entry indices a file holds.
#include "batch/settingsfiles.h"
#include "tests/support/testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

// Qt Test pairs each slot ending in _data with the slot of the same name without it and runs that
// one once per row; listing and missingFolder have no table and run once.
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
    void heldEntries_data();
    void heldEntries();
};

void TestSettingsFiles::filePath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/data/templates" << "Line_A" << "/data/templates/Line_A.xml";
    // The folder already ends in a slash, so the expected path has one slash before the name, not
    // two.
    QTest::newRow("trailing slash") << "/data/templates/" << "Default" << "/data/templates/Default.xml";
    // A dot in the name starts no extension to replace: ".old x" stays and ".xml" is appended
    // after it.
    QTest::newRow("dots and blanks") << "/d" << "Template_2.old x" << "/d/Template_2.old x.xml";
}

void TestSettingsFiles::filePath()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(SettingsFilePath(folder, name), path);
    // No row puts a backslash into folder or name, so one found here could only come from the
    // function.
    QVERIFY(!SettingsFilePath(folder, name).contains(QLatin1Char('\\')));
}

void TestSettingsFiles::safeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "Template_3" << true;
    QTest::newRow("blank inside") << "Line A" << true;
    // Only the whole name ".." is refused; a plain search for two dots would wrongly reject this
    // row.
    QTest::newRow("dots inside") << "a..b" << true;
    QTest::newRow("umlaut") << QString::fromUtf8("Förderband") << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << "   " << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("slash") << "../etc/x" << false;
    // The backslash separates folders on Windows, so it is refused on whatever platform the test
    // runs.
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
    // All files get the same content, so only name and kind can decide what is listed.
    const QByteArray doc("<?xml version=\"1.0\"?><Settings/>");
    // Both "b.xml" and "A.XML" are expected back, but "mixed.Xml" is not, nor is "xml", which has
    // no dot.
    for (const char *name : {"b.xml", "A.XML", "default.xml", "Template_2.old.xml", ".hidden.xml",
                             "mixed.Xml", "notes.txt", "xml"})
        QVERIFY(testutil::WriteFile(dir.filePath(QLatin1String(name)), doc));
    // Neither a folder nor a link counts as an entry.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.xml")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("b.xml")), dir.filePath(QStringLiteral("link.xml"))));

    // The order ignores case: by character code "Template_2.old" would come before "b". Only the
    // last suffix is cut off, which keeps ".old".
    QCOMPARE(ListSettingsFiles(dir.path()),
             (QStringList{QStringLiteral(".hidden"), QStringLiteral("A"), QStringLiteral("b"),
                          QStringLiteral("default"), QStringLiteral("Template_2.old")}));
}

void TestSettingsFiles::missingFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The parent folder was just created and is empty, so "none" cannot exist; the answer is an
    // empty list.
    QVERIFY(ListSettingsFiles(dir.filePath(QStringLiteral("none"))).isEmpty());
}

void TestSettingsFiles::heldEntries_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("suffixes");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QVector<int>>("held");

    // Shared by the rows whose keys end right after the index, as in e_2; the nested row passes
    // its own suffixes.
    const QStringList exact{QString()};
    QTest::newRow("numbers, not text order")
        << QStringList{"e_10", "e_2", "e_0", "e_1", "e_count", "f_3"} << "e_" << exact << 11
        << QVector<int>{0, 1, 2, 10};
    // The limit is exclusive: with 5, index 4 is held and 5 is not.
    QTest::newRow("below the limit only")
        << QStringList{"e_0", "e_4", "e_5"} << "e_" << exact << 5 << QVector<int>{0, 4};
    // Trying every index below this limit would take about two billion steps; going through the
    // keys takes three.
    QTest::newRow("far apart") << QStringList{"e_0", "e_1", "e_99999999"} << "e_" << exact
                               << 2147483647 << QVector<int>{0, 1, 99999999};
    // The last index a count can reach is one below the largest int.
    QTest::newRow("at the int limit")
        << QStringList{"e_2147483646", "e_2147483647", "e_2147483648", "e_99999999999"} << "e_"
        << exact << 2147483647 << QVector<int>{2147483646};
    // Only a key that equals prefix plus plainly written number counts. A leading zero, sign,
    // blank, trailing text or other case of the prefix drops it, so e_2 alone remains.
    QTest::newRow("keys a count does not build")
        << QStringList{"e_", "e_01", "e_+1", "e_-1", "e_ 1", "e_1x", "e_1/x", "E_1", "e_2"}
        << "e_" << exact << 10 << QVector<int>{2};
    // Index 0 has both suffixes but appears once; c_2 has an unlisted suffix and c_3 none, so
    // neither counts.
    QTest::newRow("nested keys, each index once")
        << QStringList{"c/c_0/material", "c/c_0/correct", "c/c_1/correct", "c/c_2/other", "c/c_3"}
        << "c/c_" << QStringList{"/material", "/correct"} << 10 << QVector<int>{0, 1};
    QTest::newRow("no count") << QStringList{"e_0"} << "e_" << exact << 0 << QVector<int>();
    // A negative limit gives an empty result, just as zero does.
    QTest::newRow("negative count") << QStringList{"e_0"} << "e_" << exact << -3 << QVector<int>();
}

void TestSettingsFiles::heldEntries()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, prefix);
    QFETCH(QStringList, suffixes);
    QFETCH(int, limit);
    QFETCH(QVector<int>, held);
    // The map sorts its keys as text, so e_10 comes before e_2 whatever the row's order; the
    // ascending numbers must come from the function.
    QSettings::SettingsMap map;
    for (const QString &key : keys)
        map.insert(key, QStringLiteral("x"));
    QCOMPARE(HeldEntryIndices(map, prefix, suffixes, limit), held);
}

#include "tst_settingsfiles.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestSettingsFiles)
