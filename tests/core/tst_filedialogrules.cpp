/*
 * Pins down how a file dialog's filter, typed path and remembered folder become the path that is
 * used. Extensions reads the usable extensions from a filter, WithExtension completes a typed path
 * from such a filter, and StartFolder and StartPath choose where the dialog opens. The first two
 * are checked with tables of plain strings, the last two against real folders in a temporary
 * directory, since their result depends on what exists on disk.
 */
#include "core/filedialogrules.h"

#include <QtTest>

namespace ZERAK_TEST_UNIT {

class TestFileDialogRules : public QObject
{
    Q_OBJECT

private slots:
    void extensions_data();
    void extensions();
    void withExtension_data();
    void withExtension();
    void startFolder();
    void startPath();
};

void TestFileDialogRules::extensions_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("extensions");

    QTest::newRow("one") << "Measurement (*.msr)" << QStringList{".msr"};
    QTest::newRow("two letter cases") << "Results (*.SMR *.smr)" << QStringList{".SMR", ".smr"};
    // Filters are separated by ";;", and only the one in front counts, so .txt must not appear in
    // the result.
    QTest::newRow("only the first of a list")
        << "Measure Results Excel (*.csv);;Measure Results Text(*.txt)" << QStringList{".csv"};
    QTest::newRow("trailing separator") << "Measurement (*.msr);;" << QStringList{".msr"};
    // Without parentheses the whole text is taken as the pattern list. Order and letter case are
    // kept, as the first entry is the one WithExtension appends.
    QTest::newRow("bare pattern list") << "*.png *.PNG" << QStringList{".png", ".PNG"};
    // The patterns are in the last pair of parentheses; taking the first pair would give "single"
    // and no extension.
    QTest::newRow("parentheses in the label")
        << "Spectrum (single) (*.SPC)" << QStringList{".SPC"};
    QTest::newRow("two-part extension") << "Archive (*.tar.gz)" << QStringList{".tar.gz"};
    QTest::newRow("any file") << "All files (*)" << QStringList();
    QTest::newRow("any extension") << "All files (*.*)" << QStringList();
    // A pattern with a wild card after the dot can't be appended to a name, so each of the three
    // forms is dropped.
    QTest::newRow("wild cards name no extension")
        << "Spectra (*.s?c *.sp[ck] *.x*)" << QStringList();
    QTest::newRow("wild card beside a plain one")
        << "Spectra (*.* *.SPC)" << QStringList{".SPC"};
    QTest::newRow("no filter") << "" << QStringList();
}

void TestFileDialogRules::extensions()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, extensions);
    QCOMPARE(CFileDialogRules::Extensions(filter), extensions);
}

void TestFileDialogRules::withExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");

    // The trailing separator is kept here so that WithExtension meets it as well.
    const QString msr = QStringLiteral("Measurement (*.msr);;");
    const QString spc = QStringLiteral("Spectrum-File (*.SPC)");
    const QString pad = QStringLiteral("Results (*.SMR *.smr)");
    const QString csv = QStringLiteral("Measure Results Excel (*.csv)");

    QTest::newRow("bare name") << "/d/run1" << msr << "/d/run1.msr";
    QTest::newRow("kept as typed") << "/d/run1.msr" << msr << "/d/run1.msr";
    // The comparison ignores case, but the typed spelling stays; the case of the filter matters
    // only when an extension is added, as in the next row.
    QTest::newRow("kept in another case") << "/d/slot2.spc" << spc << "/d/slot2.spc";
    QTest::newRow("upper case of the filter") << "/d/slot2" << spc << "/d/slot2.SPC";
    QTest::newRow("second extension kept") << "/d/p.smr" << pad << "/d/p.smr";
    QTest::newRow("first extension given") << "/d/p" << pad << "/d/p.SMR";
    // A foreign extension is treated as part of the name and not replaced, so the user's text is
    // never shortened.
    QTest::newRow("other extension gets one")
        << "/d/measurement.txt" << csv << "/d/measurement.txt.csv";
    QTest::newRow("extension inside the name")
        << "/d/run.msr.old" << msr << "/d/run.msr.old.msr";
    // The dot already typed is used up: "run1." becomes "run1.msr", not "run1..msr".
    QTest::newRow("dot at the end") << "/d/run1." << msr << "/d/run1.msr";
    // Only the part after the last slash is examined; otherwise the folder's ".msr" would pass for
    // the file's extension.
    QTest::newRow("dotted folder, bare name") << "/d/v1.msr/run" << msr << "/d/v1.msr/run.msr";
    QTest::newRow("extension alone is a name") << "/d/.msr" << msr << "/d/.msr";
    QTest::newRow("relative name") << "run1" << msr << "run1.msr";
    // An empty path means the dialog was cancelled and must stay empty, or the caller would get a
    // file called ".msr".
    QTest::newRow("cancelled") << "" << msr << "";
    QTest::newRow("folder only") << "/d/" << msr << "/d/";
    QTest::newRow("filter without extension") << "/d/run1" << "All files (*)" << "/d/run1";
}

void TestFileDialogRules::withExtension()
{
    QFETCH(QString, path);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QCOMPARE(CFileDialogRules::WithExtension(path, filter), written);
}

void TestFileDialogRules::startFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("data"));
    const QString last = dir.filePath(QStringLiteral("last"));
    QVERIFY(QDir().mkpath(data));
    QVERIFY(QDir().mkpath(last));
    QFile file(dir.filePath(QStringLiteral("plain")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString missing = dir.filePath(QStringLiteral("gone"));

    QCOMPARE(CFileDialogRules::StartFolder(last, data), last);
    // The trailing slash is dropped, so a caller can append "/" and a name without doubling it.
    QCOMPARE(CFileDialogRules::StartFolder(last + QStringLiteral("/"), data), last);
    // Gone since it was remembered, never set, or no folder at all.
    QCOMPARE(CFileDialogRules::StartFolder(missing, data), data);
    QCOMPARE(CFileDialogRules::StartFolder(QString(), data), data);
    QCOMPARE(CFileDialogRules::StartFolder(file.fileName(), data), data);
    // Neither the root nor a folder taken against the working directory.
    QCOMPARE(CFileDialogRules::StartFolder(QStringLiteral("/"), data), data);
    // "/.." is the root in another spelling, so comparing the text with "/" isn't enough.
    QCOMPARE(CFileDialogRules::StartFolder(QStringLiteral("/.."), data), data);
    QCOMPARE(CFileDialogRules::StartFolder(QStringLiteral("."), data), data);
    // A folder named "last" does exist under dir, but a relative path is refused whatever it might
    // match.
    QCOMPARE(CFileDialogRules::StartFolder(QStringLiteral("last"), data), data);
    // Without a usable data folder the home folder is left.
    QCOMPARE(CFileDialogRules::StartFolder(missing, missing), QDir::homePath());
    // The data folder has to meet the same conditions as the remembered one: the root is refused
    // here too.
    QCOMPARE(CFileDialogRules::StartFolder(QString(), QStringLiteral("/")), QDir::homePath());
    QCOMPARE(CFileDialogRules::StartFolder(QString(), QString()), QDir::homePath());
}

void TestFileDialogRules::startPath()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString data = dir.path();
    const QString missing = dir.filePath(QStringLiteral("gone"));

    QCOMPARE(CFileDialogRules::StartPath(missing, QStringLiteral("run1.msr"), data),
             data + QStringLiteral("/run1.msr"));
    // Without a file name the result is the bare folder, with no slash at the end.
    QCOMPARE(CFileDialogRules::StartPath(data, QString(), missing), data);
    // The folder goes through the same rules as in StartFolder: the root is replaced by data
    // before the name is added.
    QCOMPARE(CFileDialogRules::StartPath(QStringLiteral("/"), QStringLiteral("a.SPC"), data),
             data + QStringLiteral("/a.SPC"));
}

#include "tst_filedialogrules.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestFileDialogRules)
