// The measurement CSV: which materials it holds and how its numbers look.
// The system locale is fixed for the life of a process, so the option table
// runs in children of this executable started under LC_ALL=C and
// LC_ALL=de_DE.UTF-8 ("--locale-child <name>").
#include "app/resultfiles.h"
#include "batch/csvmerge.h"
#include "identification/materialdetector.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/localechild.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

void Add(CMaterialDetector &d, int id, const char *name, int count, double percent, bool active,
         int groupId)
{
    auto *m = new CMaterial;
    m->id = id;
    m->name = QString::fromLatin1(name);
    m->runCount = quint32(count);
    m->runPercent = percent;
    m->totalCount = 5; // never written: the run counts are
    m->totalPercent = 1.0;
    m->active = active;
    m->groupId = groupId;
    d.AddMaterial(m);
}

// Added out of id order: the file follows the ids.
void FillTable(CMaterialDetector &d)
{
    Add(d, 7, "PVC", 1234567, 100.0 / 3.0, false, -1); // switched off
    Add(d, 3, "PE", 1234, 12.5, true, -1);
    Add(d, 9, "ABS", 0, 0.0, false, -1);
    Add(d, 1, "PP", 0, 0.0, true, -1);
    Add(d, 5, "PS", 20, 0.0625, true, 200); // in a group: inactive, its share is the group's
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

// Runs in a child: the option table with the system locale.
class TestResultCsvInLocale : public QObject
{
    Q_OBJECT

public:
    explicit TestResultCsvInLocale(const QString &locale) : m_locale(locale) {}

private slots:
    void systemLocale();
    void options_data();
    void options();

private:
    QString m_locale;
};

void TestResultCsvInLocale::systemLocale()
{
    // The child really runs in the locale the parent chose.
    QCOMPARE(QLocale::system().name(), m_locale);
}

void TestResultCsvInLocale::options_data()
{
    QTest::addColumn<bool>("exportAll");
    QTest::addColumn<QByteArray>("csv");
    const bool german = m_locale == QLatin1String("de_DE");
    // No group separators in either locale; the decimal separator is the
    // locale's; six significant digits.
    const QByteArray pe = german ? "PE;1;1234;12,5\n" : "PE;1;1234;12.5\n";
    const QByteArray ps = "PS;0;20;0\n";
    const QByteArray pvc = german ? "PVC;0;1234567;33,3333\n" : "PVC;0;1234567;33.3333\n";
    const QByteArray header = "Type;Active;Counter;%\n";
    QTest::newRow("only found polymers") << false << (header + pe + ps + pvc);
    QTest::newRow("all polymers incl. zero founds")
        << true << (header + "PP;1;0;0\n" + pe + ps + pvc + "ABS;0;0;0\n");
}

void TestResultCsvInLocale::options()
{
    QFETCH(bool, exportAll);
    QFETCH(QByteArray, csv);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CMaterialDetector d(nullptr);
    FillTable(d);
    const QString path = dir.filePath(QStringLiteral("result.csv"));
    QVERIFY(CResultCsv::WriteFile(path, *d.GetMaterials(), exportAll));
    QCOMPARE(ReadAll(path), csv);
}

class TestResultCsv : public QObject
{
    Q_OBJECT

private slots:
    void optionsInLocale_data();
    void optionsInLocale();
    void numbers_data();
    void numbers();
    void groupMembers_data();
    void groupMembers();
    void unopenable();
};

void TestResultCsv::optionsInLocale_data()
{
    localechild::AddRows();
}

void TestResultCsv::optionsInLocale()
{
    QFETCH(QString, lcAll);
    QFETCH(QString, name);
    QByteArray output;
    QVERIFY2(localechild::Run(lcAll, name, &output), output.constData());
}

void TestResultCsv::numbers_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("C") << "C" << QByteArray("PE;1;1234567;12.5\n");
    QTest::newRow("en_US") << "en_US" << QByteArray("PE;1;1234567;12.5\n");
    QTest::newRow("de_DE") << "de_DE" << QByteArray("PE;1;1234567;12,5\n");
    QTest::newRow("fr_FR") << "fr_FR" << QByteArray("PE;1;1234567;12,5\n");
}

void TestResultCsv::numbers()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, line);
    const QLocale l = CResultCsv::NumberLocale(QLocale(locale));
    CMaterialDetector d(nullptr);
    Add(d, 3, "PE", 1234567, 12.5, true, -1);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    CResultCsv::Write(&buffer, *d.GetMaterials(), false, l);
    buffer.close();
    QCOMPARE(buffer.data(), QByteArray("Type;Active;Counter;%\n") + line);

    // Reading refuses a count with the locale's group separator.
    bool ok = true;
    l.toInt(QStringLiteral("1") + l.groupSeparator() + QStringLiteral("234"), &ok);
    QVERIFY(!ok);
    QCOMPARE(l.decimalPoint(), QLocale(locale).decimalPoint());
}

void TestResultCsv::groupMembers_data()
{
    QTest::addColumn<bool>("countedAlone"); // counted on rows of their own, grouped afterwards
    QTest::addColumn<QString>("name");      // the group's, as stored
    QTest::addColumn<QString>("written");   // as its row holds it
    QTest::newRow("grouped after the measurement") << true << "G1"
                                                   << "G1";
    QTest::newRow("grouped before it, as in a batch") << false << "G1"
                                                      << "G1";
    // Stored before such names were refused: the row keeps four fields.
    QTest::newRow("separator in the name") << false << "PP+PET; mix"
                                           << "PP+PET: mix";
    QTest::newRow("line breaks in the name") << false << "PP\r\nPET;"
                                             << "PP  PET:";
}

// PP and PET grouped as G1 of 150 hits: the members are written with 0,
// whether their own rows showed a share before the grouping or not, so the
// active lines are the table the operator sees: 150 hits, 100 %. Read back
// by the collection, every line counts.
void TestResultCsv::groupMembers()
{
    QFETCH(bool, countedAlone);
    QFETCH(QString, name);
    QFETCH(QString, written);
    CMaterialDetector d(nullptr);
    Add(d, 3, "PP", 48, countedAlone ? 32.0 : 0.0, true, -1);
    Add(d, 5, "PET", 33, countedAlone ? 22.0 : 0.0, true, -1);
    Add(d, 12, "PE", 69, 46.0, true, -1);
    CMaterialGroup *group = d.CreateMaterialGroup(name, -1);
    QVERIFY(group);
    for (int id : {3, 5})
        d.FindMaterialById(id)->groupId = group->id;
    QCOMPARE(group->ComputeGroupPercent(150), 54.0);

    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    CResultCsv::Write(&buffer, *d.GetMaterials(), false, CResultCsv::NumberLocale(QLocale::c()));
    buffer.close();
    QCOMPARE(buffer.data(), QByteArray("Type;Active;Counter;%\nPP;0;48;0\nPET;0;33;0\n"
                                       "PE;1;69;46\n")
                                + written.toUtf8() + QByteArray(";1;81;54\n"));

    QVERIFY(buffer.open(QIODevice::ReadOnly));
    CCsvMerge merge(SCsvMergeOptions(), QLocale::c());
    SCsvFileRead read;
    QCOMPARE(merge.AddFile(&buffer, &read), QString());
    QVERIFY(read.merged);
    const QString key = QString(written).remove(QLatin1Char(' '));
    QStringList types{key, "PE", "PET", "PP"};
    types.sort();
    QCOMPARE(merge.Stats().keys(), types);
    QCOMPARE(merge.Stats().value(key).counters.sum, 81.0);
    QCOMPARE(merge.Table().count(QLatin1Char('\n')), 6);
}

void TestResultCsv::unopenable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CMaterialDetector d(nullptr);
    FillTable(d);
    const QString path = dir.filePath(QStringLiteral("missing/result.csv"));
    QVERIFY(!CResultCsv::WriteFile(path, *d.GetMaterials(), true));
    QVERIFY(!QFile::exists(path));

    // A disk that fills up mid-write is a failure, not a short export.
    CFileSizeLimit full(10);
    QVERIFY(!CResultCsv::WriteFile(dir.filePath(QStringLiteral("full.csv")), *d.GetMaterials(),
                                   true));
}

// The entry, outside this namespace, runs this.
int Run(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const int child = args.indexOf(QStringLiteral("--locale-child"));
    if (child >= 0 && child + 1 < args.size()) {
        TestResultCsvInLocale test(args.at(child + 1));
        args.removeAt(child + 1);
        args.removeAt(child);
        return QTest::qExec(&test, args);
    }
    TestResultCsv test;
    return QTest::qExec(&test, args);
}

#include "tst_resultcsv.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_ENTRY(TestResultCsv)
{
    return ZERAK_TEST_UNIT::Run(argc, argv);
}
