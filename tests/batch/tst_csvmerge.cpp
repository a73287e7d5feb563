// Merging measurement CSV files into the collection table and the
// statistics file: which lines go on, how numbers are read and written, the
// result model it fills, and what a failed write leaves behind. Files are
// made by a writer that formats like the measurement export. The system
// locale is fixed for the life of a process, so the locale tests run in
// children of this executable started under LC_ALL=C and LC_ALL=de_DE.UTF-8
// ("--locale-child <name>").
#include "tests/support/localechild.h"
#include "batch/batchresultcol.h"
#include "batch/csvmerge.h"
#include "core/numeric.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/testutil.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>
#include <algorithm>
#include <stdexcept>
#include <unistd.h>

namespace ZERAK_TEST_UNIT {

namespace {

struct SRow
{
    const char *name;
    int active;
    quint32 count;
    double percent;
};

// A measurement CSV as the measurement export writes it: a text stream in
// the system locale without group separators, numbers in the stream's
// default form, line feeds only.
QByteArray MeasurementCsv(const QList<SRow> &rows)
{
    QLocale l = QLocale::system();
    l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QByteArray bytes;
    QTextStream out(&bytes, QIODevice::WriteOnly);
    out.setLocale(l);
    out << "Type;Active;Counter;%\n";
    for (const SRow &r : rows)
        out << QString::fromUtf8(r.name) << ';' << r.active << ';' << r.count << ';' << r.percent
            << '\n';
    out.flush();
    return bytes;
}

// Numbers of an expected text written with ".": the system locale's
// decimal separator in their place ("n.a." stays).
QByteArray InSystemLocale(QByteArray text)
{
    const QChar point = QLocale::system().decimalPoint();
    text.replace('.', point.toLatin1());
    text.replace(QByteArray("n") + point.toLatin1() + "a" + point.toLatin1(), "n.a.");
    return text;
}

const QByteArray kStatsHeader =
    "Type;Active;CounterSum;AverageSum;MinSum;MaxSum;StdDeviationSum;CounterPercent;"
    "AveragePercent;MinPercent;MaxPercent;StdDeviationPercent;PercentOverAll\n";

SCsvMergeOptions Options(bool header, bool firstOnly, bool active)
{
    SCsvMergeOptions o;
    o.includeHeader = header;
    o.firstHeaderOnly = firstOnly;
    o.includeActive = active;
    return o;
}

// One input read from memory, all options on, in locale l.
CCsvMerge MergeBytes(const QByteArray &bytes, const QLocale &l, bool *merged = nullptr)
{
    CCsvMerge merge(Options(true, true, true), l);
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    SCsvFileRead read;
    merge.AddFile(&in, &read);
    if (merged)
        *merged = read.merged;
    merge.ComputeOverall();
    return merge;
}

// "type:lines:sum:active" per record, in type order.
QString Summary(const MergeStatsMap &stats)
{
    QStringList parts;
    for (auto it = stats.cbegin(); it != stats.cend(); ++it)
        parts << QStringLiteral("%1:%2:%3:%4")
                     .arg(it.key())
                     .arg(it->counters.count)
                     .arg(it->counters.sum)
                     .arg(it->active);
    return parts.join(QLatin1Char(' '));
}

QStringList FilesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}


// Each figure of a model's row as the statistics file writes it: the sums
// cut to whole numbers, the percentages and the share with their decimals.
// Without the percentages for a type that is not ticked ("n.a." in the file).
QStringList ModelFigures(const CBatchResultCol &m, int row)
{
    const auto num = [&](int column) { return m.data(m.index(row, column)).toDouble(); };
    const auto whole = [&](int column) { return QString::number(qint32(WholePart(num(column)))); };
    const auto fixed = [&](int column, int decimals) {
        return QString::number(num(column), 'f', decimals);
    };
    QStringList figures = {whole(CBatchResultCol::ColCounterSum),
                           whole(CBatchResultCol::ColAverageSum),
                           whole(CBatchResultCol::ColMinSum), whole(CBatchResultCol::ColMaxSum),
                           whole(CBatchResultCol::ColStdDevSum)};
    if (m.data(m.index(row, 0), Qt::CheckStateRole).toInt() == Qt::Checked)
        figures << fixed(CBatchResultCol::ColCounterPercent, 6)
                << fixed(CBatchResultCol::ColAveragePercent, 4)
                << fixed(CBatchResultCol::ColMinPercent, 4)
                << fixed(CBatchResultCol::ColMaxPercent, 4)
                << fixed(CBatchResultCol::ColStdDevPercent, 2);
    figures << fixed(CBatchResultCol::ColOverall, 4);
    return figures;
}

// The statistics file's line of a type, cut as ModelFigures cuts it.
QStringList FileFigures(const QString &line)
{
    QStringList fields = line.split(QLatin1Char(';'));
    QStringList figures = fields.mid(2, 5);
    if (fields.at(1) != QLatin1String("0"))
        figures << fields.mid(7, 5);
    figures << fields.at(12);
    return figures;
}

// The inputs as files of dir, prefix-0.csv and on; it stops at the first
// that cannot be written.
QStringList WriteInputs(const QTemporaryDir &dir, const QList<QByteArray> &inputs,
                        const QString &prefix)
{
    QStringList files;
    for (int i = 0; i < inputs.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("%1-%2.csv").arg(prefix).arg(i));
        if (!testutil::WriteFile(path, inputs.at(i)))
            break;
        files << path;
    }
    return files;
}

} // namespace

// Runs inside a child whose system locale is the one named.
class TestCsvMergeInLocale : public QObject
{
    Q_OBJECT

public:
    explicit TestCsvMergeInLocale(const QString &locale)
        : m_locale(locale)
    {}

private slots:
    void initTestCase() { QCOMPARE(QLocale::system().name(), m_locale); }
    void roundTrip();
    void sharesOfActiveTypes();
    void exportsOfBothLocales();

private:
    QString m_locale;
};

// Two exported measurements through the merge to both files, with the
// process default locale set elsewhere: the merge reads and writes in the
// system locale and leaves the default alone.
void TestCsvMergeInLocale::roundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("job-1.csv"));
    const QString b = dir.filePath(QStringLiteral("job-2.csv"));
    QVERIFY(testutil::WriteFile(
        a, MeasurementCsv({{"PE", 1, 30, 75.0}, {"PP", 1, 10, 25.0}, {"PS", 0, 5, 0.0}})));
    QVERIFY(testutil::WriteFile(b, MeasurementCsv({{"PE", 1, 1210, 60.5}, {"PP", 1, 790, 39.5}})));

    const QLocale french(QLocale::French, QLocale::Switzerland);
    QLocale::setDefault(french);
    CBatchResultCol model;
    const QString dst = dir.filePath(QStringLiteral("collect.csv"));
    const SCsvMergeResult r = CCsvMerge::MergeFiles({a, b}, dst, Options(true, true, true), &model);
    QCOMPARE(QLocale(), french);
    QLocale::setDefault(QLocale::system());
    QCOMPARE(int(r.status), int(SCsvMergeResult::EStatus::Done));

    QCOMPARE(testutil::ReadFile(dst), InSystemLocale("Type;Active;Counter;%\n"
                                                     "PE;1;30;75\nPP;1;10;25\nPS;0;5;0\n\n"
                                                     "PE;1;1210;60.5\nPP;1;790;39.5\n\n"));
    // Shares of 2040 counts: 1240 and 800. PS, found in the first file
    // only, counts 0 in the second.
    QCOMPARE(testutil::ReadFile(dir.filePath(QStringLiteral("collect-stats.csv"))),
             kStatsHeader
                 + InSystemLocale("PE;1;1240;620;30;1210;590;135.500000;67.7500;60.5000;75.0000;"
                                  "7.25;60.7843\n"
                                  "PP;1;800;400;10;790;390;64.500000;32.2500;25.0000;39.5000;"
                                  "7.25;39.2157\n"
                                  "PS;0;5;2;0;5;2;0.000000;0.0000;n.a.;n.a.;0.00;0.0000\n"));

    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.data(model.index(0, CBatchResultCol::ColCounterSum)).toDouble(), 1240.0);
    QCOMPARE(model.data(model.index(1, CBatchResultCol::ColMaxSum)).toDouble(), 790.0);
}

void TestCsvMergeInLocale::sharesOfActiveTypes()
{
    const CCsvMerge merge =
        MergeBytes(MeasurementCsv({{"A", 1, 10, 25.0}, {"B", 1, 30, 75.0}, {"C", 0, 5, 0.0}}),
                   CCsvMerge::ReadLocale());
    QCOMPARE(
        merge.StatsText().toUtf8(),
        kStatsHeader
            + InSystemLocale("A;1;10;10;10;10;0;25.000000;25.0000;25.0000;25.0000;0.00;25.0000\n"
                             "B;1;30;30;30;30;0;75.000000;75.0000;75.0000;75.0000;0.00;75.0000\n"
                             "C;0;5;5;5;5;0;0.000000;0.0000;n.a.;n.a.;0.00;0.0000\n"));
}

// One scan of 180 (PE 33, PP 57, PET 42, PS 48) as exported under C and
// under de_DE, collected in every pairing: the same statistics, PE at
// 18.3333 %, and the table holds each line as it was read.
void TestCsvMergeInLocale::exportsOfBothLocales()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray head = "Type;Active;Counter;%\n";
    const QByteArray cRows = "PE;1;33;18.3333\nPP;1;57;31.6667\nPET;1;42;23.3333\nPS;1;48;26.6667\n";
    QByteArray deRows = cRows;
    deRows.replace('.', ',');
    const QString c = dir.filePath(QStringLiteral("scan-c.csv"));
    const QString de = dir.filePath(QStringLiteral("scan-de.csv"));
    // The same scan exported twice in one locale: two files.
    const QString c2 = dir.filePath(QStringLiteral("scan-c2.csv"));
    const QString de2 = dir.filePath(QStringLiteral("scan-de2.csv"));
    QVERIFY(testutil::WriteFile(c, head + cRows));
    QVERIFY(testutil::WriteFile(de, head + deRows));
    QVERIFY(testutil::WriteFile(c2, head + cRows));
    QVERIFY(testutil::WriteFile(de2, head + deRows));

    const QByteArray expected =
        kStatsHeader
        + InSystemLocale("PE;1;66;33;33;33;0;36.666600;18.3333;18.3333;18.3333;0.00;18.3333\n"
                         "PET;1;84;42;42;42;0;46.666600;23.3333;23.3333;23.3333;0.00;23.3333\n"
                         "PP;1;114;57;57;57;0;63.333400;31.6667;31.6667;31.6667;0.00;31.6667\n"
                         "PS;1;96;48;48;48;0;53.333400;26.6667;26.6667;26.6667;0.00;26.6667\n");
    const QList<QStringList> pairings = {{c, de}, {de, c}, {c, c2}, {de, de2}};
    for (const QStringList &files : pairings) {
        const QString dst = dir.filePath(QStringLiteral("collect.csv"));
        CBatchResultCol model;
        const SCsvMergeResult r =
            CCsvMerge::MergeFiles(files, dst, Options(true, true, true), &model);
        QCOMPARE(int(r.status), int(SCsvMergeResult::EStatus::Done));
        QCOMPARE(r.merged, 2);
        QCOMPARE(testutil::ReadFile(CCsvMerge::StatsPath(dst)), expected);
        QByteArray table = head;
        for (const QString &file : files)
            table += (file == c || file == c2 ? cRows : deRows) + "\n";
        QCOMPARE(testutil::ReadFile(dst), table);
        QCOMPARE(QString::number(model.Percents().value(QStringLiteral("PE")).mean, 'f', 4),
                 QStringLiteral("18.3333"));
        QCOMPARE(QString::number(model.Sums().value(QStringLiteral("PE")).overall, 'f', 4),
                 QStringLiteral("18.3333"));
    }
}

class TestCsvMerge : public QObject
{
    Q_OBJECT

private slots:
    void inLocale_data();
    void inLocale();
    void headerOptions_data();
    void headerOptions();
    void lines_data();
    void lines();
    void lineEndsOfAFileBetweenTwo_data();
    void lineEndsOfAFileBetweenTwo();
    void fileWithoutRowsIsLeftOut_data();
    void fileWithoutRowsIsLeftOut();
    void unreadableLinesAreCounted_data();
    void unreadableLinesAreCounted();
    void nothingReadWritesNothing();
    void numbersAsTheLocaleReadsThem_data();
    void numbersAsTheLocaleReadsThem();
    void noNonFiniteNumbers();
    void exceptionEndsTheFile();
    void exportsNotWholeAreLeftOut_data();
    void exportsNotWholeAreLeftOut();
    void tablesOfSeveralMeasurementsAreLeftOut_data();
    void tablesOfSeveralMeasurementsAreLeftOut();
    void eachFileCountsOnce();
    void wholeColumnsAfterRoundingError();
    void exportsAsWrittenAreWhole();
    void oneLinePerTypeAndExport();
    void statsPath_data();
    void statsPath();
    void statsFileBesideTheTable();
    void refusesInputAsDestination_data();
    void refusesInputAsDestination();
    void replacedFiles_data();
    void replacedFiles();
    void nothingToMerge();
    void modelFollowsMerge();
    void modelAsLineByLine_data();
    void modelAsLineByLine();
    void eachSpectrumCountsOnce_data();
    void eachSpectrumCountsOnce();
    void everyExportCounts_data();
    void everyExportCounts();
    void unwritableDestination();
    void fullDiskKeepsOldFiles();
};

void TestCsvMerge::inLocale_data()
{
    localechild::AddRows();
}

void TestCsvMerge::inLocale()
{
    QFETCH(QString, lcAll);
    QFETCH(QString, name);
    QByteArray output;
    QVERIFY2(localechild::Run(lcAll, name, &output), output.constData());
}

void TestCsvMerge::headerOptions_data()
{
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("firstOnly");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("missingFirst");
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("summary");

    const QByteArray data = "PE;1;3;100\nPP;0;2;0\n\nPE;1;4;100\n\n";
    const QString counted = QStringLiteral("PE:2:7:1 PP:1:2:0");
    QTest::newRow("both header options")
        << true << true << true << false << ("Type;Active;Counter;%\n" + data) << counted;
    // A later file's header never appears, also with every header included.
    QTest::newRow("every header") << true << false << true << false
                                  << ("Type;Active;Counter;%\n" + data) << counted;
    QTest::newRow("first header only")
        << false << true << true << false << ("Type;Active;Counter;%\n" + data) << counted;
    QTest::newRow("no header") << false << false << true << false << data << counted;
    QTest::newRow("without the Active column")
        << true << true << false << false
        << QByteArray("Type;Counter;%\nPE;3;100\nPP;2;0\n\nPE;4;100\n\n") << counted;
    // Nothing written yet when the second file begins: its header leads.
    QTest::newRow("first file missing")
        << false << true << true << true << QByteArray("Type;Active;Counter;%\nPE;1;4;100\n\n")
        << QStringLiteral("PE:1:4:1");
}

void TestCsvMerge::headerOptions()
{
    QFETCH(bool, header);
    QFETCH(bool, firstOnly);
    QFETCH(bool, active);
    QFETCH(bool, missingFirst);
    QFETCH(QByteArray, table);
    QFETCH(QString, summary);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a.csv"));
    const QString b = dir.filePath(QStringLiteral("b.csv"));
    if (!missingFirst)
        QVERIFY(testutil::WriteFile(a, "Type;Active;Counter;%\nPE;1;3;100\nPP;0;2;0\n"));
    QVERIFY(testutil::WriteFile(b, "Type;Active;Counter;%\nPE;1;4;100\n"));
    const QString dst = dir.filePath(QStringLiteral("out.csv"));
    const SCsvMergeResult r = CCsvMerge::MergeFiles({a, b}, dst, Options(header, firstOnly, active),
                                                    nullptr, CCsvMerge::ReadLocale(QLocale::c()));
    QCOMPARE(int(r.status), int(SCsvMergeResult::EStatus::Done));
    QCOMPARE(testutil::ReadFile(dst), table);

    // The same reading from memory gives the same counts.
    CCsvMerge merge(Options(header, firstOnly, active), CCsvMerge::ReadLocale(QLocale::c()));
    for (const QString &path : {a, b}) {
        QFile in(path);
        if (in.open(QIODevice::ReadOnly))
            QVERIFY(merge.AddFile(&in).isEmpty());
    }
    QCOMPARE(merge.Table().toUtf8(), table);
    QCOMPARE(Summary(merge.Stats()), summary);
}

void TestCsvMerge::lines_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("summary");

    QTest::newRow("stops at an empty line")
        << QByteArray("Type;Active;Counter;%\nPE;1;3;100\n\nmeasured on line 2; PP 40 %\n")
        << QByteArray("Type;Active;Counter;%\nPE;1;3;100\n\n") << QStringLiteral("PE:1:3:1");
    // Rows after the empty line: another measurement's block, as a
    // collection's table or a batch's summary has them.
    QTest::newRow("a second block of rows")
        << QByteArray("Type;Active;Counter;%\nPE;1;3;100\n\nPP;1;2;100\n\n") << QByteArray()
        << QString();
    QTest::newRow("a second block, carriage returns alone")
        << QByteArray("Type;Active;Counter;%\rPE;1;3;100\r\r \rPP;1;2;100\r\r") << QByteArray()
        << QString();
    // Nothing read: not even the file's empty line goes into the table.
    QTest::newRow("ends at the first line when it is empty")
        << QByteArray("\nPE;1;3;60\n") << QByteArray() << QString();
    // A first line that is no row is a header of another make; a line
    // further down that is no row could be any type's count: the file is
    // left out.
    QTest::newRow("only rows of four fields")
        << QByteArray("PE;1;3\nPE;1;4;100\n") << QByteArray("PE;1;4;100\n\n")
        << QStringLiteral("PE:1:4:1");
    QTest::newRow("a line of five fields below the first")
        << QByteArray("PE;1;3\nPE;1;3;60;x\nPE;1;4;100\n;;;\n") << QByteArray() << QString();
    // "P E" and "PE" are one type.
    QTest::newRow("spaces removed")
        << QByteArray("P E;1;1 234;5 0\nPP;2;1234;50\n")
        << QByteArray("PE;1;1234;50\nPP;2;1234;50\n\n") << QStringLiteral("PE:1:1234:1 PP:1:1234:2");
    QTest::newRow("numbers that do not convert: no line read")
        << QByteArray("PE;x;abc;zz\nPP;1;inf;nan\n") << QByteArray() << QString();
    QTest::newRow("a header line further down is dropped")
        << QByteArray("PE;1;3;60\nType;Active;Counter;%\nPP;1;2;40\n")
        << QByteArray("PE;1;3;60\nPP;1;2;40\n\n") << QStringLiteral("PE:1:3:1 PP:1:2:1");
    QTest::newRow("carriage returns")
        << QByteArray("Type;Active;Counter;%\r\nPE;1;3;60\r\r\nPP;1;2;40\r\n\r\r\nPS;1\n")
        << QByteArray("Type;Active;Counter;%\nPE;1;3;60\nPP;1;2;40\n\n")
        << QStringLiteral("PE:1:3:1 PP:1:2:1");
    // Read back, the table must give the same table.
    QTest::newRow("carriage return before trailing blanks")
        << QByteArray("Type;Active;Counter;%\r \nPE;1;3;100\r  \n")
        << QByteArray("Type;Active;Counter;%\nPE;1;3;100\n\n") << QStringLiteral("PE:1:3:1");
    // A spreadsheet's classic line ends: a carriage return alone.
    QTest::newRow("carriage returns alone")
        << QByteArray("Type;Active;Counter;%\rPE;1;3;60\rPP;1;2;40\r")
        << QByteArray("Type;Active;Counter;%\nPE;1;3;60\nPP;1;2;40\n\n")
        << QStringLiteral("PE:1:3:1 PP:1:2:1");
    QTest::newRow("carriage returns alone, empty line ends the file")
        << QByteArray("Type;Active;Counter;%\rPE;1;3;100\r\rPP;1;2\r")
        << QByteArray("Type;Active;Counter;%\nPE;1;3;100\n\n") << QStringLiteral("PE:1:3:1");
    QTest::newRow("carriage returns alone, no final line end")
        << QByteArray("PE;1;3;60\rPP;1;2;40")
        << QByteArray("PE;1;3;60\nPP;1;2;40\n\n") << QStringLiteral("PE:1:3:1 PP:1:2:1");
    QTest::newRow("line ends mixed")
        << QByteArray("Type;Active;Counter;%\rPE;1;3;37.5\r\nPP;1;2;25\nPS;1;1;12.5\rPVC;1;2;25\r\r\n")
        << QByteArray("Type;Active;Counter;%\nPE;1;3;37.5\nPP;1;2;25\nPS;1;1;12.5\nPVC;1;2;25\n\n")
        << QStringLiteral("PE:1:3:1 PP:1:2:1 PS:1:1:1 PVC:1:2:1");
    QTest::newRow("no line of four fields")
        << QByteArray("Type,Active,Counter,%\nPE,1,3,60\n") << QByteArray() << QString();
    // A measurement that found nothing has its header: it is merged.
    QTest::newRow("header only") << QByteArray("Type;Active;Counter;%\n")
                                 << QByteArray("Type;Active;Counter;%\n\n") << QString();
    // Every type unticked, every line read: a measurement all the same.
    QTest::newRow("unticked rows only")
        << QByteArray("Type;Active;Counter;%\nPE;0;27;0\nPP;0;48;0\n")
        << QByteArray("Type;Active;Counter;%\nPE;0;27;0\nPP;0;48;0\n\n")
        << QStringLiteral("PE:1:27:0 PP:1:48:0");
    // No active row read and a line not read: no measurement of zeros.
    QTest::newRow("header and a row cut")
        << QByteArray("Type;Active;Counter;%\nPE;1;3") << QByteArray() << QString();
    QTest::newRow("byte order mark")
        << QByteArray("\xef\xbb\xbfType;Active;Counter;%\nPE;1;3;100\n")
        << QByteArray("Type;Active;Counter;%\nPE;1;3;100\n\n") << QStringLiteral("PE:1:3:1");

    // Files are read in blocks: a line, and a letter of two bytes, across
    // the first block's end are read whole.
    QByteArray big = "Type;Active;Counter;%\nPE;1;3;100\n";
    QMap<QString, QString> records = {{QStringLiteral("PE"), QStringLiteral("PE:1:3:1")}};
    for (int k = 0; big.size() < 65536 - 40; ++k) {
        const QByteArray type = "PX" + QByteArray::number(k);
        big += type + ";0;1;0\n";
        records.insert(QString::fromLatin1(type), QString::fromLatin1(type) + ":1:1:0");
    }
    const QByteArray pad = "P" + QByteArray(65535 - big.size() - 8, 'x');
    big += pad + ";0;1;0\n";
    records.insert(QString::fromLatin1(pad), QString::fromLatin1(pad) + ":1:1:0");
    QCOMPARE(big.size(), 65535);
    big += "\xc3\xa9;0;2;0\nPZ;0;4;0\n";
    records.insert(QStringLiteral("\u00e9"), QStringLiteral("\u00e9:1:2:0"));
    records.insert(QStringLiteral("PZ"), QStringLiteral("PZ:1:4:0"));
    QTest::newRow("lines across the first block")
        << big << big + "\n"
        << QStringList(records.values()).join(QLatin1Char(' '));
}

void TestCsvMerge::lines()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, table);
    QFETCH(QString, summary);
    bool merged = false;
    const CCsvMerge merge = MergeBytes(input, CCsvMerge::ReadLocale(QLocale::c()), &merged);
    QCOMPARE(merge.Table().toUtf8(), table);
    QCOMPARE(Summary(merge.Stats()), summary);
    QCOMPARE(merged, !table.isEmpty());
}

// Three files merged from disk, the middle one with other line ends: the
// same table, statistics and model whatever its line ends.
void TestCsvMerge::lineEndsOfAFileBetweenTwo_data()
{
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<bool>("last"); // a line end after the last line
    QTest::newRow("line feed") << QByteArray("\n") << true;
    QTest::newRow("carriage return and line feed") << QByteArray("\r\n") << true;
    QTest::newRow("carriage return alone") << QByteArray("\r") << true;
    QTest::newRow("carriage return alone, none at the end") << QByteArray("\r") << false;
    QTest::newRow("two carriage returns and a line feed") << QByteArray("\r\r\n") << true;
}

void TestCsvMerge::lineEndsOfAFileBetweenTwo()
{
    QFETCH(QByteArray, end);
    QFETCH(bool, last);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a.csv"));
    const QString b = dir.filePath(QStringLiteral("b.csv"));
    const QString c = dir.filePath(QStringLiteral("c.csv"));
    QVERIFY(testutil::WriteFile(a, "Type;Active;Counter;%\nPE;1;3;75\nPP;1;1;25\n"));
    QVERIFY(testutil::WriteFile(b, "Type;Active;Counter;%" + end + "PS;1;5;100" + end + "PVC;0;2;0"
                                       + (last ? end : QByteArray())));
    QVERIFY(testutil::WriteFile(c, "Type;Active;Counter;%\nPE;1;4;100\n"));
    const QString dst = dir.filePath(QStringLiteral("out.csv"));
    CBatchResultCol model;
    const SCsvMergeResult r = CCsvMerge::MergeFiles({a, b, c}, dst, Options(true, true, true),
                                                    &model, CCsvMerge::ReadLocale(QLocale::c()));
    QCOMPARE(int(r.status), int(SCsvMergeResult::EStatus::Done));
    QCOMPARE(r.merged, 3);
    QCOMPARE(r.notMerged, QStringList());
    QCOMPARE(testutil::ReadFile(dst), QByteArray("Type;Active;Counter;%\nPE;1;3;75\nPP;1;1;25\n\n"
                                                 "PS;1;5;100\nPVC;0;2;0\n\n"
                                                 "PE;1;4;100\n\n"));
    const QByteArray stats = testutil::ReadFile(CCsvMerge::StatsPath(dst));
    // Found in the middle file only: 0 in the other two.
    QVERIFY2(stats.contains("\nPS;1;5;1;0;5;2;100.000000;33.3333;0.0000;100.0000;"),
             stats.constData());
    QVERIFY2(stats.contains("\nPVC;0;2;0;0;2;0;"), stats.constData());
    QCOMPARE(model.Files().keys(), (QList<int>{0, 1, 2}));
    QCOMPARE(model.Sums().value(QStringLiteral("PS")).sum, 5.0);
    QCOMPARE(model.Sums().value(QStringLiteral("PS")).count, 3.0);
}

// A file that gives no line of four fields, or cannot be opened, is left
// out: no empty line, no index in the model, named in the result, and not
// counted; the files around it are merged as usual.
void TestCsvMerge::fileWithoutRowsIsLeftOut_data()
{
    QTest::addColumn<QByteArray>("bytes"); // "-": no such file
    QTest::newRow("missing") << QByteArray("-");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("random bytes") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\x01\xff;\xfe", 20);
    QTest::newRow("first line empty") << QByteArray("\nType;Active;Counter;%\nPE;1;3;60\n");
    QTest::newRow("blanks only") << QByteArray("   \n \t \n");
    QTest::newRow("commas") << QByteArray("Type,Active,Counter,%\nPE,1,3,60\n");
}

void TestCsvMerge::fileWithoutRowsIsLeftOut()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a.csv"));
    const QString bad = dir.filePath(QStringLiteral("bad.csv"));
    const QString c = dir.filePath(QStringLiteral("c.csv"));
    QVERIFY(testutil::WriteFile(a, "Type;Active;Counter;%\nPE;1;3;100\n"));
    if (bytes != "-")
        QVERIFY(testutil::WriteFile(bad, bytes));
    QVERIFY(testutil::WriteFile(c, "Type;Active;Counter;%\nPE;1;4;100\n"));
    const QString dst = dir.filePath(QStringLiteral("out.csv"));
    CBatchResultCol model;
    const SCsvMergeResult r =
        CCsvMerge::MergeFiles({a, bad, c}, dst, Options(true, true, true), &model);
    QCOMPARE(int(r.status), int(SCsvMergeResult::EStatus::Done));
    QCOMPARE(r.merged, 2);
    QCOMPARE(r.notMerged, QStringList{bad});
    QCOMPARE(testutil::ReadFile(dst),
             QByteArray("Type;Active;Counter;%\nPE;1;3;100\n\nPE;1;4;100\n\n"));
    QCOMPARE(model.Files().keys(), (QList<int>{0, 2}));
    QCOMPARE(model.Sums().value(QStringLiteral("PE")).sum, 7.0);
}

// Lines read but not counted, per file in the table: not the header line
// the options leave out, not a line of blanks, nothing after the empty line
// that ends a file, nothing of a file left out as a whole. A line below the
// first that is no row leaves its file out, named.
void TestCsvMerge::unreadableLinesAreCounted_data()
{
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("firstOnly");
    QTest::addColumn<QList<QByteArray>>("inputs");
    QTest::addColumn<QStringList>("dropped"); // "input:lines"
    QTest::addColumn<QList<int>>("unread");   // the inputs left out for a line

    const QByteArray good = "Type;Active;Counter;%\nPE;1;3;100\n";
    QTest::newRow("three fields and five")
        << true << true
        << QList<QByteArray>{"Type;Active;Counter;%\nPE;1;3\nPP;1;2;40;x\nPS;1;1;100\n",
                             "Type;Active;Counter;%\nPE,1,4,100\nPE;1;4;100\n", good}
        << QStringList() << QList<int>{0, 1};
    QTest::newRow("headers left out by the options")
        << false << false
        << QList<QByteArray>{"Type,Active,Counter,%\nPE;1;3;100\n", "PE;1;3\n" + good}
        << QStringList() << QList<int>();
    QTest::newRow("a later header under first header only")
        << true << true << QList<QByteArray>{good, "Type,Active,Counter,%\nPE;1;4;100\n"}
        << QStringList() << QList<int>();
    QTest::newRow("a header the options keep")
        << true << true << QList<QByteArray>{"Type,Active,Counter,%\nPE;1;3;100\n"}
        << QStringList{"0:1"} << QList<int>();
    QTest::newRow("blanks, and lines after the end")
        << true << true << QList<QByteArray>{good + "   \nPP;1;0;0\n\nbroken\n"} << QStringList()
        << QList<int>();
    QTest::newRow("a file left out")
        << true << true << QList<QByteArray>{good, "no measurement\nat all\n"} << QStringList()
        << QList<int>();
    // Only a file's first line is its header: a row of that type further
    // down (a group named so) is told, not passed over; other letters are
    // a type of their own.
    const QByteArray head = "Type;Active;Counter;%\n";
    QTest::newRow("a row named as the header's type")
        << true << true
        << QList<QByteArray>{good, head + "PE;1;20;10\nType;1;90;45\nPP;1;90;45\n"}
        << QStringList{"1:1"} << QList<int>();
    QTest::newRow("such a row under every header")
        << true << false << QList<QByteArray>{head + "PE;1;10;10\nType;1;90;90\n", good}
        << QStringList{"0:1"} << QList<int>();
    QTest::newRow("such a row, no header kept")
        << false << false << QList<QByteArray>{head + "PE;1;10;10\nT y pe;1;90;90\n"}
        << QStringList{"0:1"} << QList<int>();
    QTest::newRow("the type in other letters")
        << true << true << QList<QByteArray>{head + "PE;1;10;10\ntype;1;90;90\n"}
        << QStringList() << QList<int>();
    // Lines whose numbers are none: the file is left out; a second line of
    // a type is told.
    QTest::newRow("numbers that are none")
        << true << true
        << QList<QByteArray>{head + "PE;1;3;100\nPP;1;-5;0\nPS;1;2.5;0\nPET;1;1,234;0\n"
                                    "PVC;x;0;0\nABS;1;0;\nPA;1;0;n/a\nPC;1;0;-1\n",
                             good}
        << QStringList() << QList<int>{0};
    QTest::newRow("a second line of a type")
        << true << true << QList<QByteArray>{head + "PE;1;1;50\nPE;1;1;50\nPE;0;7;0\n"}
        << QStringList{"0:2"} << QList<int>();
}

void TestCsvMerge::unreadableLinesAreCounted()
{
    QFETCH(bool, header);
    QFETCH(bool, firstOnly);
    QFETCH(QList<QByteArray>, inputs);
    QFETCH(QStringList, dropped);
    QFETCH(QList<int>, unread);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList files = WriteInputs(dir, inputs, QStringLiteral("in"));
    QCOMPARE(files.size(), inputs.size());
    const SCsvMergeResult r = CCsvMerge::MergeFiles(files, dir.filePath(QStringLiteral("out.csv")),
                                                    Options(header, firstOnly, true), nullptr,
                                                    CCsvMerge::ReadLocale(QLocale::c()));
    QCOMPARE(int(r.status), int(SCsvMergeResult::EStatus::Done));
    QStringList seen;
    for (const auto &d : r.droppedLines)
        seen << QStringLiteral("%1:%2").arg(files.indexOf(d.first)).arg(d.second);
    QCOMPARE(seen, dropped);
    QList<int> leftOut;
    for (const QString &file : r.unreadLine)
        leftOut << files.indexOf(file);
    QCOMPARE(leftOut, unread);
    for (const QString &file : r.unreadLine)
        QVERIFY(r.notMerged.contains(file));
}

// When no file gives a line, the table and statistics file stay as they
// were: an empty table is no collection.
void TestCsvMerge::nothingReadWritesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString bad = dir.filePath(QStringLiteral("bad.csv"));
    QVERIFY(testutil::WriteFile(bad, "no measurement\n"));
    const QString dst = dir.filePath(QStringLiteral("out.csv"));
    QVERIFY(testutil::WriteFile(dst, "old table\n"));
    QVERIFY(testutil::WriteFile(CCsvMerge::StatsPath(dst), "old stats\n"));
    const QString missing = dir.filePath(QStringLiteral("missing.csv"));
    CBatchResultCol model;
    const SCsvMergeResult r =
        CCsvMerge::MergeFiles({bad, missing}, dst, Options(true, true, true), &model);
    QCOMPARE(int(r.status), int(SCsvMergeResult::EStatus::NothingRead));
    QCOMPARE(r.merged, 0);
    QCOMPARE(r.notMerged, (QStringList{bad, missing}));
    QCOMPARE(r.file, dst);
    QVERIFY(!r.reason.isEmpty());
    QCOMPARE(testutil::ReadFile(dst), QByteArray("old table\n"));
    QCOMPARE(testutil::ReadFile(CCsvMerge::StatsPath(dst)), QByteArray("old stats\n"));
    QCOMPARE(FilesIn(dir.path()),
             (QStringList{QStringLiteral("bad.csv"), QStringLiteral("out-stats.csv"),
                          QStringLiteral("out.csv")}));
    QCOMPARE(model.rowCount(), 0);
}

void TestCsvMerge::numbersAsTheLocaleReadsThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("count"); // read as a count
    QTest::addColumn<bool>("share"); // read as a share
    QTest::addColumn<double>("value");
    const auto row = [](const char *text, bool count, bool share, double value) {
        QTest::addRow("%s", text) << QString::fromLatin1(text) << count << share << value;
    };
    row("0", true, true, 0.0);
    row("007", true, true, 7.0);
    row("123456789012345", true, true, 123456789012345.0);
    row("1234567890123456", false, true, 1234567890123456.0);
    row("18.3333", false, true, 18.3333);
    row("18,3333", false, true, 18.3333);
    row("2.675", false, true, 2.675);
    row("0,000000000000001", false, true, 1e-15);
    row("1e-05", false, true, 1e-05);
    row("1,5E+2", false, true, 150.0);
    row("1.234,5", false, false, 0.0);
    row("1,234.5", false, false, 0.0);
    row("1.", false, false, 0.0);
    row(".5", false, false, 0.0);
    row("-12.5", false, false, 0.0);
    row("-3", false, false, 0.0);
    row("+3", false, false, 0.0);
    row("1e", false, false, 0.0);
    row("1e400", false, false, 0.0);
    row("inf", false, false, 0.0);
    row("nan", false, false, 0.0);
    row("", false, false, 0.0);
    QTest::addRow("arabic digit") << QStringLiteral("\u0663") << false << false << 0.0;
}

// Counts are whole numbers in digits, shares numbers with a decimal point
// or a decimal comma, alike under every locale; anything else is no number.
void TestCsvMerge::numbersAsTheLocaleReadsThem()
{
    QFETCH(QString, text);
    QFETCH(bool, count);
    QFETCH(bool, share);
    QFETCH(double, value);
    double read = -1.0;
    QCOMPARE(CCsvMerge::ReadCount(QStringRef(&text), &read), count);
    if (count)
        QCOMPARE(read, value);
    read = -1.0;
    QCOMPARE(CCsvMerge::ReadShare(QStringRef(&text), &read), share);
    if (share)
        QCOMPARE(QString::number(read, 'g', 17), QString::number(value, 'g', 17));
}

// Zero denominators give 0, and sums past the double range or counts past
// the 32-bit range never show as "inf" or "nan".
void TestCsvMerge::noNonFiniteNumbers()
{
    const QLocale c = CCsvMerge::ReadLocale(QLocale::c());
    QCOMPARE(MergeBytes("PE;1;0;0\nPP;1;0;0\n", c).StatsText().toUtf8(),
             kStatsHeader
                 + "PE;1;0;0;0;0;0;0.000000;0.0000;0.0000;0.0000;0.00;0.0000\n"
                   "PP;1;0;0;0;0;0;0.000000;0.0000;0.0000;0.0000;0.00;0.0000\n");

    const QString text =
        MergeBytes("PE;1;999999999999999;50\nPP;1;999999999999999;50\nPS;1;0;0\n", c)
            .StatsText();
    QVERIFY2(!text.contains(QLatin1String("nan")) && !text.contains(QLatin1String("inf")),
             qPrintable(text));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    for (const QString &line : lines)
        QCOMPARE(line.count(QLatin1Char(';')), 12);
    QVERIFY(lines.at(2).startsWith(QLatin1String("PP;1;2147483647;2147483647;2147483647;")));
    QVERIFY(lines.at(3).startsWith(QLatin1String("PS;1;0;0;0;0;0;0.000000;")));
}

// A device that gives its data once, then fails the way an exhausted
// allocator would.
class CThrowingDevice : public QIODevice
{
public:
    explicit CThrowingDevice(const QByteArray &data)
        : m_data(data)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_data.isEmpty())
            throw std::runtime_error("out of memory");
        const qint64 n = qMin(maxSize, qint64(m_data.size()));
        memcpy(data, m_data.constData(), size_t(n));
        m_data.remove(0, int(n));
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
};

// The rest of the file is skipped, and the next file read as usual. What
// was read counts when it gives its total; a file cut off before its rows
// do is left out, as an export cut short.
void TestCsvMerge::exceptionEndsTheFile()
{
    CCsvMerge merge(Options(true, true, true), CCsvMerge::ReadLocale(QLocale::c()));
    CThrowingDevice whole("Type;Active;Counter;%\nPE;1;3;100\nPP;0;2;0\nPS;0;1;0");
    SCsvFileRead read;
    QCOMPARE(merge.AddFile(&whole, &read), QStringLiteral("out of memory"));
    QVERIFY(read.merged);
    QVERIFY(!read.cutShort);
    CThrowingDevice broken("Type;Active;Counter;%\nPE;1;3;60\nPP;1;2;4");
    QCOMPARE(merge.AddFile(&broken, &read), QStringLiteral("out of memory"));
    QVERIFY(!read.merged);
    QVERIFY(read.cutShort);
    QBuffer next;
    next.setData("Type;Active;Counter;%\nPE;1;4;100\n");
    QVERIFY(next.open(QIODevice::ReadOnly));
    QVERIFY(merge.AddFile(&next).isEmpty());
    QCOMPARE(merge.Table(),
             QStringLiteral("Type;Active;Counter;%\nPE;1;3;100\nPP;0;2;0\n\nPE;1;4;100\n\n"));
    QCOMPARE(Summary(merge.Stats()), QStringLiteral("PE:2:7:1 PP:1:2:0"));
}

// An export that is not all of one measurement is left out whole, named by
// why: cut short (its rows do not give their total, or it ends inside a
// row), a line that is no row (a type's count could be in it), or a table of
// several measurements. Collected with a whole export, the files and the
// model are those of the whole export alone.
void TestCsvMerge::exportsNotWholeAreLeftOut_data()
{
    QTest::addColumn<QByteArray>("whole");
    QTest::addColumn<QByteArray>("cut");
    QTest::addColumn<QString>("why"); // "cut", "unread" or "several"

    const QString cut = QStringLiteral("cut");
    const QString unread = QStringLiteral("unread");
    const QByteArray head = "Type;Active;Counter;%\n";
    const QByteArray scan = head + "PE;1;33;18.3333\nPP;1;57;31.6667\nPET;1;42;23.3333\n";
    const QByteArray whole = scan + "PS;1;48;26.6667\n";
    QTest::newRow("at a line end") << whole << scan << cut;
    QTest::newRow("mid-line") << whole << scan + "PS;1;4" << cut;
    QTest::newRow("to three fields") << whole << scan + "PS;1;48" << cut;
    QTest::newRow("share cut off") << whole << scan + "PS;1;48;" << cut;
    QTest::newRow("in the share") << whole << scan + "PS;1;48;26.66" << cut;
    QTest::newRow("first row missing")
        << whole << head + "PP;1;57;31.6667\nPET;1;42;23.3333\nPS;1;48;26.6667\n" << cut;
    // The group's line is the part of the total its members make.
    const QByteArray grouped = head + "PE;0;33;0\nPP;0;57;0\nPET;1;42;23.3333\nPS;1;48;26.6667\n";
    QTest::newRow("a group's line missing") << grouped + "PE+PP;1;90;50\n" << grouped << cut;
    // Found only: rows of 0 left out, the shares still of the whole total.
    QTest::newRow("found only, cut")
        << head + "PE;1;33;18.3333\nPP;1;147;81.6667\n" << head + "PE;1;33;18.3333\n" << cut;
    QTest::newRow("Type row missing")
        << head + "PE;1;33;18.3333\nType;1;147;81.6667\n" << head + "PE;1;33;18.3333\n" << cut;
    // No active row read and a line that is not: nothing gives the total,
    // and the export would count as a measurement of zeros.
    QTest::newRow("inside its first row") << whole << head + "PE;1;3" << cut;
    QTest::newRow("only unticked rows whole")
        << whole << head + "PE;0;27;0\nPP;0;48;0\nPET;1;3" << cut;
    // PP not ticked: the shares are of the other three (123). A PP row
    // that is no row would give PP a count of 0 that no file holds.
    const QByteArray ticked = "PE;1;33;26.8293\n";
    const QByteArray others = "PET;1;42;34.1463\nPS;1;48;39.0244\n";
    QTest::newRow("an unticked row cut among whole rows")
        << whole << head + ticked + "PP;0;4\n" + others << unread;
    QTest::newRow("an unticked row with a group separator")
        << whole << head + ticked + "PP;0;1.234;0\n" + others << unread;
    QTest::newRow("an unticked row cut at the end")
        << whole << head + ticked + others + "PP;0;4" << cut;
    QTest::newRow("counts with a group separator")
        << whole << head + "PE;1;1.234;12,5\nPP;1;8.638;87,5\n" << unread;
    // A table of several measurements: each block whole.
    QTest::newRow("a collection's table")
        << whole << whole + "\n" + whole.mid(head.size()) + "\n" << QStringLiteral("several");
    QTest::newRow("a collection's table without its header")
        << whole << whole.mid(head.size()) + "\n" + grouped.mid(head.size()) + "PE+PP;1;90;50\n\n"
        << QStringLiteral("several");
}

void TestCsvMerge::exportsNotWholeAreLeftOut()
{
    QFETCH(QByteArray, whole);
    QFETCH(QByteArray, cut);
    QFETCH(QString, why);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("whole.csv"));
    const QString b = dir.filePath(QStringLiteral("cut.csv"));
    QVERIFY(testutil::WriteFile(a, whole));
    QVERIFY(testutil::WriteFile(b, cut));
    const QLocale c = CCsvMerge::ReadLocale(QLocale::c());
    const auto listed = [&why](const SCsvMergeResult &r) {
        return why == QLatin1String("cut")      ? r.cutShort
               : why == QLatin1String("unread") ? r.unreadLine
                                                : r.severalMeasurements;
    };

    const QString alone = dir.filePath(QStringLiteral("alone.csv"));
    CBatchResultCol aloneModel;
    const SCsvMergeResult wholeAlone =
        CCsvMerge::MergeFiles({a}, alone, Options(true, true, true), &aloneModel, c);
    QCOMPARE(int(wholeAlone.status), int(SCsvMergeResult::EStatus::Done));

    for (const QStringList &files : {QStringList{a, b}, QStringList{b, a}}) {
        const QString dst = dir.filePath(QStringLiteral("out.csv"));
        CBatchResultCol model;
        const SCsvMergeResult r =
            CCsvMerge::MergeFiles(files, dst, Options(true, true, true), &model, c);
        QCOMPARE(int(r.status), int(SCsvMergeResult::EStatus::Done));
        QCOMPARE(r.merged, 1);
        QCOMPARE(r.notMerged, QStringList{b});
        QCOMPARE(listed(r), QStringList{b});
        QCOMPARE(r.cutShort.size() + r.unreadLine.size() + r.severalMeasurements.size(), 1);
        QCOMPARE(r.droppedLines, wholeAlone.droppedLines);
        QCOMPARE(testutil::ReadFile(dst), testutil::ReadFile(alone));
        QCOMPARE(testutil::ReadFile(CCsvMerge::StatsPath(dst)),
                 testutil::ReadFile(CCsvMerge::StatsPath(alone)));
        QCOMPARE(model.rowCount(), aloneModel.rowCount());
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(ModelFigures(model, row), ModelFigures(aloneModel, row));
    }

    // Alone, the file leaves both files as they were.
    const QString dst = dir.filePath(QStringLiteral("only-cut.csv"));
    const SCsvMergeResult r = CCsvMerge::MergeFiles({b}, dst, Options(true, true, true), nullptr, c);
    QCOMPARE(int(r.status), int(SCsvMergeResult::EStatus::NothingRead));
    QCOMPARE(listed(r), QStringList{b});
    QVERIFY(!QFile::exists(dst));
}

// A folder where a batch wrote its job files, its summary table and its
// statistics, or where an earlier collection lies beside the exports,
// collected whole: each job counts once. The summary and the earlier
// collection are named as tables of several measurements, also with one
// block (their statistics file lies beside them); the statistics files hold
// no measurement.
void TestCsvMerge::tablesOfSeveralMeasurementsAreLeftOut_data()
{
    QTest::addColumn<int>("jobs");
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("firstOnly");
    QTest::addColumn<bool>("active");

    QTest::newRow("a batch of three") << 3 << true << true << true;
    QTest::newRow("a batch of one") << 1 << true << true << true;
    QTest::newRow("a collection without headers") << 3 << false << false << true;
    QTest::newRow("a collection with every header") << 2 << true << false << true;
    QTest::newRow("a collection without the Active column") << 2 << true << true << false;
}

void TestCsvMerge::tablesOfSeveralMeasurementsAreLeftOut()
{
    QFETCH(int, jobs);
    QFETCH(bool, header);
    QFETCH(bool, firstOnly);
    QFETCH(bool, active);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QList<QByteArray> exports = {
        MeasurementCsv({{"PE", 1, 27, 34.1772}, {"PP", 1, 40, 50.6329}, {"PS", 1, 12, 15.1899}}),
        MeasurementCsv({{"PE", 1, 31, 100}, {"PP", 0, 0, 0}}),
        MeasurementCsv({{"PE", 1, 21, 25.6098}, {"PP", 1, 50, 60.9756}, {"PS", 1, 11, 13.4146}}),
    };
    const QStringList jobFiles = WriteInputs(dir, exports.mid(0, jobs), QStringLiteral("Run-T"));
    QCOMPARE(jobFiles.size(), jobs);
    const QLocale c = CCsvMerge::ReadLocale(QLocale::c());
    const QString summary = dir.filePath(QStringLiteral("Run-summary.csv"));
    QCOMPARE(int(CCsvMerge::MergeFiles(jobFiles, summary, Options(header, firstOnly, active),
                                       nullptr, c)
                     .status),
             int(SCsvMergeResult::EStatus::Done));
    const QString alone = dir.filePath(QStringLiteral("out/jobs.csv"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out"))));
    CBatchResultCol aloneModel;
    QCOMPARE(int(CCsvMerge::MergeFiles(jobFiles, alone, Options(true, true, true), &aloneModel, c)
                     .status),
             int(SCsvMergeResult::EStatus::Done));

    // Select-all in the chooser: the folder's files in name order.
    QStringList all;
    for (const QString &name : FilesIn(dir.path()))
        all << dir.filePath(name);
    QCOMPARE(all.size(), jobs + 2);
    const QString dst = dir.filePath(QStringLiteral("out/collect.csv"));
    CBatchResultCol model;
    const SCsvMergeResult r = CCsvMerge::MergeFiles(all, dst, Options(true, true, true), &model, c);
    QCOMPARE(int(r.status), int(SCsvMergeResult::EStatus::Done));
    QCOMPARE(r.merged, jobs);
    QCOMPARE(r.notMerged, (QStringList{CCsvMerge::StatsPath(summary), summary}));
    QCOMPARE(r.severalMeasurements, QStringList{summary});
    QCOMPARE(testutil::ReadFile(CCsvMerge::StatsPath(dst)),
             testutil::ReadFile(CCsvMerge::StatsPath(alone)));
    QCOMPARE(model.rowCount(), aloneModel.rowCount());
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(ModelFigures(model, row), ModelFigures(aloneModel, row));
    const QString text = CCsvMerge::LeftOutText(r, [](const QString &file) { return file; });
    QVERIFY2(text.contains(QStringLiteral("These files hold the tables of several measurements "
                                          "(a batch summary or an earlier collection) and were "
                                          "not merged:\n")
                           + summary),
             qPrintable(text));

    // Without its statistics file beside it, a table of one block is read
    // as the export it holds; with two blocks it is left out all the same,
    // and without the Active column it holds no line to read.
    QVERIFY(QFile::remove(CCsvMerge::StatsPath(summary)));
    const SCsvMergeResult bare =
        CCsvMerge::MergeFiles({summary}, dst, Options(true, true, true), nullptr, c);
    QCOMPARE(bare.merged, active && jobs == 1 ? 1 : 0);
}

// However the list names a file twice (the same path, another spelling of
// it, a link to it), it counts once, at its first place, and the repeats
// are named; the figures are those of each file once.
void TestCsvMerge::eachFileCountsOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList files = WriteInputs(
        dir,
        {MeasurementCsv({{"PE", 1, 27, 40.2985}, {"PP", 1, 40, 59.7015}}),
         MeasurementCsv({{"PE", 1, 31, 100}})},
        QStringLiteral("scan"));
    QCOMPARE(files.size(), 2);
    const QString a = files.at(0);
    const QString b = files.at(1);
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    QVERIFY(QFile::link(a, link));
    const QString spelled = dir.path() + QStringLiteral("/./sub/../") + QFileInfo(b).fileName();
    const QString missing = dir.filePath(QStringLiteral("gone.csv"));
    const QLocale c = CCsvMerge::ReadLocale(QLocale::c());

    const QString once = dir.filePath(QStringLiteral("once.csv"));
    CBatchResultCol onceModel;
    QCOMPARE(int(CCsvMerge::MergeFiles({a, b}, once, Options(true, true, true), &onceModel, c)
                     .status),
             int(SCsvMergeResult::EStatus::Done));

    const QString dst = dir.filePath(QStringLiteral("twice.csv"));
    CBatchResultCol model;
    const SCsvMergeResult r = CCsvMerge::MergeFiles(
        {a, b, a, missing, spelled, link, missing}, dst, Options(true, true, true), &model, c);
    QCOMPARE(int(r.status), int(SCsvMergeResult::EStatus::Done));
    QCOMPARE(r.merged, 2);
    QCOMPARE(r.repeated, (QStringList{a, spelled, link, missing}));
    QCOMPARE(r.notMerged, QStringList{missing});
    QCOMPARE(r.unopened, QStringList{missing});
    QCOMPARE(testutil::ReadFile(dst), testutil::ReadFile(once));
    QCOMPARE(testutil::ReadFile(CCsvMerge::StatsPath(dst)),
             testutil::ReadFile(CCsvMerge::StatsPath(once)));
    QCOMPARE(model.Files().keys(), (QList<int>{0, 1}));
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(ModelFigures(model, row), ModelFigures(onceModel, row));
    QVERIFY(CCsvMerge::LeftOutText(r, [](const QString &file) { return file; })
                .endsWith(QStringLiteral("These files are listed more than once and were counted "
                                         "once:\n%1\n%2\n%3\n%4")
                              .arg(a, spelled, link, missing)));
}

// The whole-number columns hold the whole part of the value itself: a
// deviation of exactly 1 that the running record computes a little short
// of 1 is written 1, as the window shows it.
void TestCsvMerge::wholeColumnsAfterRoundingError()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QList<QByteArray> inputs;
    for (const quint32 count : {25u, 25u, 27u, 27u})
        inputs << MeasurementCsv({{"PE", 1, count, 100}});
    const QStringList files = WriteInputs(dir, inputs, QStringLiteral("scan"));
    QCOMPARE(files.size(), inputs.size());
    // A collection, and a batch's summary as the run writes it.
    for (const QString &name : {QStringLiteral("out.csv"), QStringLiteral("Run(1)-summary.csv")}) {
        const QString dst = dir.filePath(name);
        CBatchResultCol model;
        QCOMPARE(int(CCsvMerge::MergeFiles(files, dst, SCsvMergeOptions(), &model,
                                           CCsvMerge::ReadLocale(QLocale::c()))
                         .status),
                 int(SCsvMergeResult::EStatus::Done));
        const double deviation = model.Sums().value(QStringLiteral("PE")).stdDev;
        QCOMPARE(QString::number(deviation, 'f', 4), QStringLiteral("1.0000"));
        QCOMPARE(testutil::ReadFile(CCsvMerge::StatsPath(dst)),
                 kStatsHeader
                     + "PE;1;104;26;25;27;1;400.000000;100.0000;100.0000;100.0000;0.00;100.0000\n");
        QCOMPARE(ModelFigures(model, 0).at(4), QStringLiteral("1"));
    }
}

// Exports as the measurement export writes them (shares rounded to 4
// decimals, written with six digits; group members and unticked types
// inactive at 0 %; found only or not) are whole, whatever the counts; one
// without a row of a share the rounding cannot hide is not.
void TestCsvMerge::exportsAsWrittenAreWhole()
{
    QRandomGenerator random(81);
    for (int round = 0; round < 300; ++round) {
        const int types = 1 + int(random.bounded(12));
        const quint32 scale = round % 3 == 0 ? 10u : round % 3 == 1 ? 1000u : 5000000u;
        QVector<int> active(types);
        QVector<quint32> counts(types);
        qint64 total = 0;
        for (int t = 0; t < types; ++t) {
            active[t] = random.bounded(4) != 0 ? 1 : 0;
            counts[t] = random.bounded(scale + 1);
            if (active.at(t))
                total += counts.at(t);
        }
        const bool foundOnly = round % 2 == 0;
        QByteArray text = "Type;Active;Counter;%\n";
        QVector<QPair<double, double>> rows;
        int dropAt = -1;
        for (int t = 0; t < types; ++t) {
            if (foundOnly && counts.at(t) == 0)
                continue;
            const double share = active.at(t) && total > 0
                                     ? RoundDecimals(counts.at(t) * 100.0 / double(total), 4)
                                     : 0.0;
            QByteArray line;
            QTextStream out(&line);
            out << "T" << t << ';' << active.at(t) << ';' << counts.at(t) << ';' << share << '\n';
            out.flush();
            text += line;
            if (active.at(t))
                rows.append({double(counts.at(t)), share});
            if (active.at(t) && share >= 0.01)
                dropAt = rows.size() - 1;
        }
        const QString at = QStringLiteral("round %1: %2").arg(round).arg(QString::fromLatin1(text));
        SCsvFileRead read;
        CCsvMerge merge(Options(true, true, true), CCsvMerge::ReadLocale(QLocale::c()));
        QBuffer in;
        in.setData(text);
        QVERIFY(in.open(QIODevice::ReadOnly));
        merge.AddFile(&in, &read);
        QVERIFY2(read.merged && !read.cutShort, qPrintable(at));
        // Rows of 0 alone say nothing of the total they are of.
        if (dropAt >= 0) {
            rows.remove(dropAt);
            const bool shares = std::any_of(rows.cbegin(), rows.cend(),
                                            [](const QPair<double, double> &r) { return r.second > 0.0; });
            if (shares)
                QVERIFY2(!CCsvMerge::GivesItsTotal(rows), qPrintable(at));
        }
    }
}

// One export is one measurement of each type: a second line of a type is
// told and not counted as a value, its active count stays in the export's
// total. The type's Active value is its last non-zero one.
void TestCsvMerge::oneLinePerTypeAndExport()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray head = "Type;Active;Counter;%\n";
    const QList<QByteArray> inputs = {head + "PE;3;10;50\nPE;1;10;50\nPE;0;5;0\n",
                                      head + "PP;1;4;100\n", head + "PE;-2;4;100\n"};
    QStringList files = WriteInputs(dir, inputs, QStringLiteral("in"));
    QCOMPARE(files.size(), inputs.size());
    const QString dst = dir.filePath(QStringLiteral("out.csv"));
    CBatchResultCol model;
    const SCsvMergeResult r = CCsvMerge::MergeFiles(files, dst, Options(true, true, true), &model,
                                                    CCsvMerge::ReadLocale(QLocale::c()));
    QCOMPARE(int(r.status), int(SCsvMergeResult::EStatus::Done));
    QCOMPARE(r.merged, 3);
    QCOMPARE(r.droppedLines, (QList<QPair<QString, int>>{{files.at(0), 2}}));
    QCOMPARE(testutil::ReadFile(dst),
             head + "PE;3;10;50\n\nPP;1;4;100\n\nPE;-2;4;100\n\n");
    // PE: 10, 0 and 4 over three measurements; 50 % of the first export's
    // 20, which the share of all counts keeps: 14 of 28.
    const QByteArray stats = testutil::ReadFile(CCsvMerge::StatsPath(dst));
    QVERIFY2(stats.contains(
                 "\nPE;-2;14;4;0;10;4;150.000000;50.0000;0.0000;100.0000;40.82;50.0000\n"),
             stats.constData());
    const TypeStats pe = model.Sums().value(QStringLiteral("PE"));
    QCOMPARE(pe.count, 3.0);
    QCOMPARE(pe.sum, 14.0);
    QCOMPARE(pe.overall, 50.0);
    QCOMPARE(model.Percents().value(QStringLiteral("PE")).sum, 150.0);
}

void TestCsvMerge::statsPath_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("stats");
    QTest::newRow("csv") << "/d/collect.csv"
                         << "/d/collect-stats.csv";
    QTest::newRow("without .csv") << "/d/collect"
                                  << "/d/collect-stats.csv";
    QTest::newRow("upper case stays") << "/d/collect.CSV"
                                      << "/d/collect.CSV-stats.csv";
    QTest::newRow("every .csv removed") << "/d/a.csv.b.csv"
                                        << "/d/a.b-stats.csv";
    QTest::newRow("folder named .csv") << "/d/runs.csv/out.csv"
                                       << "/d/runs.csv/out-stats.csv";
    QTest::newRow("folders named .csv, name without") << "/d.csv/runs.csv/out"
                                                      << "/d.csv/runs.csv/out-stats.csv";
    QTest::newRow("relative") << "runs.csv/a.csv.csv"
                              << "runs.csv/a-stats.csv";
    QTest::newRow("file name only") << "collect.csv"
                                    << "collect-stats.csv";
    // A backslash parts folders only where the system says so.
    if (QDir::separator() == QLatin1Char('\\'))
        QTest::newRow("native separators") << "C:\\runs.csv\\out.csv"
                                           << "C:\\runs.csv\\out-stats.csv";
    else
        QTest::newRow("backslash in a name") << "/d.csv/runs.csv\\out.csv"
                                             << "/d.csv/runs\\out-stats.csv";
}

void TestCsvMerge::statsPath()
{
    QFETCH(QString, destination);
    QFETCH(QString, stats);
    QCOMPARE(CCsvMerge::StatsPath(destination), stats);
}

// A destination in a folder whose name holds ".csv": the statistics file
// lies beside the table, and no other folder is touched.
void TestCsvMerge::statsFileBesideTheTable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a.csv"));
    QVERIFY(testutil::WriteFile(a, "Type;Active;Counter;%\nPE;1;3;100\n"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("x.csv")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("x")));
    const QString dst = dir.filePath(QStringLiteral("x.csv/out.csv"));
    const SCsvMergeResult r = CCsvMerge::MergeFiles({a}, dst, Options(true, true, true));
    QCOMPARE(int(r.status), int(SCsvMergeResult::EStatus::Done));
    QCOMPARE(FilesIn(dir.filePath(QStringLiteral("x.csv"))),
             (QStringList{QStringLiteral("out-stats.csv"), QStringLiteral("out.csv")}));
    QVERIFY(testutil::ReadFile(dir.filePath(QStringLiteral("x.csv/out-stats.csv")))
                .startsWith(kStatsHeader));
    QCOMPARE(FilesIn(dir.filePath(QStringLiteral("x"))), QStringList());
}

void TestCsvMerge::refusesInputAsDestination_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("link"); // named made a link of this kind to input
    QTest::newRow("the destination") << "out.csv"
                                     << "out.csv"
                                     << "out.csv" << "";
    QTest::newRow("spelt another way") << "out.csv"
                                       << "./sub/../out.csv"
                                       << "./sub/../out.csv" << "";
    QTest::newRow("the statistics file") << "out-stats.csv"
                                         << "out.csv"
                                         << "out-stats.csv" << "";
    // Another name of one file, as a file system that folds letter case
    // gives one: the same file however it is named.
    QTest::newRow("a hard link") << "in.csv"
                                 << "out.csv"
                                 << "out.csv"
                                 << "hard";
    QTest::newRow("a symbolic link") << "in.csv"
                                     << "out.csv"
                                     << "out.csv"
                                     << "symbolic";
    QTest::newRow("the statistics file as a hard link") << "in.csv"
                                                        << "out.csv"
                                                        << "out-stats.csv"
                                                        << "hard";
}

void TestCsvMerge::refusesInputAsDestination()
{
    QFETCH(QString, input);
    QFETCH(QString, destination);
    QFETCH(QString, named);
    QFETCH(QString, link);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QByteArray bytes = "Type;Active;Counter;%\nPE;1;3;100\n";
    const QString other = dir.filePath(QStringLiteral("other.csv"));
    QVERIFY(testutil::WriteFile(other, bytes));
    QVERIFY(testutil::WriteFile(dir.filePath(input), bytes));
    if (link == QLatin1String("hard"))
        QCOMPARE(::link(QFile::encodeName(dir.filePath(input)).constData(),
                        QFile::encodeName(dir.filePath(named)).constData()),
                 0);
    else if (link == QLatin1String("symbolic"))
        QVERIFY(QFile::link(dir.filePath(input), dir.filePath(named)));
    CBatchResultCol model;
    model.AddValue(QStringLiteral("kept"), 1.0, true);
    const QStringList before = FilesIn(dir.path());

    const SCsvMergeResult r = CCsvMerge::MergeFiles(
        {other, dir.filePath(input)}, dir.filePath(destination), Options(true, true, true), &model);
    QCOMPARE(int(r.status), int(SCsvMergeResult::EStatus::SameAsInput));
    QCOMPARE(r.file, dir.filePath(named));
    QCOMPARE(FilesIn(dir.path()), before);
    QCOMPARE(testutil::ReadFile(dir.filePath(input)), bytes);
    QCOMPARE(model.rowCount(), 1);
}

// The files a merge would put its own text in place of, as the dialog asks
// about them: only files that are there, none when the merge is refused.
void TestCsvMerge::replacedFiles_data()
{
    QTest::addColumn<QStringList>("there"); // "name/": a folder
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QStringList>("replaced");
    const QStringList in{"in.csv"};
    QTest::newRow("neither") << QStringList() << in << "out.csv" << QStringList();
    QTest::newRow("destination") << QStringList{"out.csv"} << in << "out.csv"
                                 << QStringList{"out.csv"};
    QTest::newRow("statistics file")
        << QStringList{"out-stats.csv"} << in << "out.csv" << QStringList{"out-stats.csv"};
    QTest::newRow("both") << QStringList{"out-stats.csv", "out.csv"} << in << "out.csv"
                          << QStringList{"out.csv", "out-stats.csv"};
    QTest::newRow("statistics file of a name without .csv")
        << QStringList{"out-stats.csv"} << in << "out" << QStringList{"out-stats.csv"};
    // Beside the table, not in a folder named like it without ".csv".
    QTest::newRow("in a folder named .csv")
        << QStringList{"runs.csv/", "runs/", "runs/out-stats.csv", "runs.csv/out-stats.csv"} << in
        << "runs.csv/out.csv" << QStringList{"runs.csv/out-stats.csv"};
    // Writing fails there; nothing to lose.
    QTest::newRow("folder in the way")
        << QStringList{"out.csv", "out-stats.csv/"} << in << "out.csv" << QStringList{"out.csv"};
    // Refused before writing.
    QTest::newRow("statistics file is an input")
        << QStringList{"out.csv", "out-stats.csv"} << QStringList{"in.csv", "out-stats.csv"}
        << "out.csv" << QStringList();
    QTest::newRow("no input") << QStringList{"out.csv", "out-stats.csv"} << QStringList()
                              << "out.csv" << QStringList();
}

void TestCsvMerge::replacedFiles()
{
    QFETCH(QStringList, there);
    QFETCH(QStringList, inputs);
    QFETCH(QString, destination);
    QFETCH(QStringList, replaced);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(testutil::WriteFile(dir.filePath(QStringLiteral("in.csv")), "PE;1;3;60\n"));
    for (const QString &name : there) {
        if (name.endsWith(QLatin1Char('/')))
            QVERIFY(QDir(dir.path()).mkdir(name.chopped(1)));
        else
            QVERIFY(testutil::WriteFile(dir.filePath(name), "kept\n"));
    }
    QStringList files;
    for (const QString &name : inputs)
        files << dir.filePath(name);
    QStringList expected;
    for (const QString &name : replaced)
        expected << dir.filePath(name);
    const QStringList before = FilesIn(dir.path());

    QCOMPARE(CCsvMerge::ReplacedFiles(files, dir.filePath(destination)), expected);
    QCOMPARE(CCsvMerge::ReplacedFiles(files, QString()), QStringList());
    // Asking changes nothing.
    QCOMPARE(FilesIn(dir.path()), before);
    for (const QString &name : before) {
        if (name != QLatin1String("in.csv"))
            QCOMPARE(testutil::ReadFile(dir.filePath(name)), QByteArray("kept\n"));
    }
}

void TestCsvMerge::nothingToMerge()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a.csv"));
    QVERIFY(testutil::WriteFile(a, "PE;1;3;60\n"));
    CBatchResultCol model;
    model.AddValue(QStringLiteral("kept"), 1.0, true);
    const SCsvMergeOptions o = Options(true, true, true);
    QCOMPARE(
        int(CCsvMerge::MergeFiles({}, dir.filePath(QStringLiteral("out.csv")), o, &model).status),
        int(SCsvMergeResult::EStatus::NothingToDo));
    QCOMPARE(int(CCsvMerge::MergeFiles({a}, QString(), o, &model).status),
             int(SCsvMergeResult::EStatus::NothingToDo));
    QCOMPARE(FilesIn(dir.path()), QStringList{QStringLiteral("a.csv")});
    QCOMPARE(model.rowCount(), 1);
}

// The model is refilled by every merge; a file that cannot be opened keeps
// its index unused and counts nowhere; a Counter of 0 gives the file a
// line but the model no row.
void TestCsvMerge::modelFollowsMerge()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a.csv"));
    const QString b = dir.filePath(QStringLiteral("b.csv"));
    QVERIFY(testutil::WriteFile(a, "Type;Active;Counter;%\nPE;1;3;75\nPP;1;1;25\nPS;1;0;0\n"));
    QVERIFY(testutil::WriteFile(b, "Type;Active;Counter;%\nPE;1;4;100\n"));
    const QStringList files = {a, dir.filePath(QStringLiteral("missing.csv")), b};
    const QString dst = dir.filePath(QStringLiteral("out.csv"));
    CBatchResultCol model;
    model.SetCorrection(QStringLiteral("PE"), 2.0);
    for (int run = 0; run < 2; ++run) {
        const SCsvMergeResult r =
            CCsvMerge::MergeFiles(files, dst, Options(true, true, true), &model);
        QCOMPARE(int(r.status), int(SCsvMergeResult::EStatus::Done));
    }
    QCOMPARE(model.Files().keys(), (QList<int>{0, 2}));
    QCOMPARE(model.Sums().keys(), (QStringList{QStringLiteral("PE"), QStringLiteral("PP")}));
    QCOMPARE(model.Sums().value(QStringLiteral("PE")).sum, 7.0);
    // PP is listed in the first file only: 25 % there, 0 % in the second.
    const TypeStats pp = model.Percents().value(QStringLiteral("PP"));
    QCOMPARE(pp.count, 2.0);
    QCOMPARE(pp.mean, 12.5);
    QCOMPARE(pp.minimum, 0.0);
    const TypeStats ppSums = model.Sums().value(QStringLiteral("PP"));
    QCOMPARE(ppSums.count, 2.0);
    QCOMPARE(ppSums.mean, 0.5);
    QCOMPARE(ppSums.minimum, 0.0);
    // Recalculated with the correction kept: 2 * 7 of 2 * 7 + 1.
    QCOMPARE(model.Sums().value(QStringLiteral("PE")).overall, 1400.0 / 15.0);
    const QByteArray stats = testutil::ReadFile(CCsvMerge::StatsPath(dst));
    QVERIFY2(stats.contains("\nPP;1;1;0;0;1;0;25.000000;12.5000;0.0000;25.0000;12.50;"),
             stats.constData());
    QVERIFY2(stats.contains("\nPS;1;0;0;0;0;0;"), stats.constData());
}

// The model filled from a merge is the one its files' lines give one by
// one, also once a type is ticked or unticked: zero counts, inactive lines,
// types with nothing found, a row named as the header, a file not there.
void TestCsvMerge::modelAsLineByLine_data()
{
    QTest::addColumn<QList<QByteArray>>("inputs"); // empty: no such file
    QTest::addColumn<QString>("tick");             // a type ticked afterwards
    QTest::addColumn<QString>("untick");

    const QByteArray head = "Type;Active;Counter;%\n";
    const QList<QByteArray> inputs = {
        head + "PE;1;3;37.5\nPP;1;0;0\nPS;0;5;0\nPVC;0;0;0\nABS;1;5;62.5\nPET;0;7;0\n",
        QByteArray(),
        head + "PP;0;2;0\nPE;1;4;50\nType;1;4;50\nPVC;1;0;0\n",
        head + "PE;0;0;0\nPS;1;1;100\nPP;0;0;0\n",
    };
    QTest::newRow("as read") << inputs << QString() << QString();
    QTest::newRow("type inactive in one file ticked")
        << inputs << QStringLiteral("PS") << QString();
    QTest::newRow("type inactive everywhere ticked")
        << inputs << QStringLiteral("PET") << QString();
    QTest::newRow("active type unticked") << inputs << QString() << QStringLiteral("PE");
    QTest::newRow("group member ticked, another unticked")
        << inputs << QStringLiteral("PP") << QStringLiteral("ABS");
}

void TestCsvMerge::modelAsLineByLine()
{
    QFETCH(QList<QByteArray>, inputs);
    QFETCH(QString, tick);
    QFETCH(QString, untick);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList files = WriteInputs(dir, inputs, QStringLiteral("in"));
    QCOMPARE(files.size(), inputs.size());
    CBatchResultCol lineByLine;
    lineByLine.SetUpdating(false);
    for (int i = 0; i < inputs.size(); ++i) {
        if (inputs.at(i).isEmpty()) {
            QVERIFY(QFile::remove(files.at(i)));
            continue;
        }
        lineByLine.SetCurrentFile(i);
        const QList<QByteArray> lines = inputs.at(i).split('\n');
        for (int l = 1; l < lines.size(); ++l) {
            const QList<QByteArray> f = lines.at(l).split(';');
            if (f.size() != 4)
                continue;
            const bool active = f.at(1) != "0";
            if (f.at(0) == "Type") {
                lineByLine.AddUnlistedRow(f.at(2).toDouble(), active);
                continue;
            }
            lineByLine.AddLine(QString::fromLatin1(f.at(0)), f.at(2).toDouble(), active,
                               f.at(3).toDouble());
        }
        lineByLine.AddMeasurement();
    }
    lineByLine.SetUpdating(true);
    lineByLine.Recalculate();

    CBatchResultCol merged;
    const SCsvMergeResult r = CCsvMerge::MergeFiles(files, dir.filePath(QStringLiteral("out.csv")),
                                                    Options(true, true, true), &merged,
                                                    CCsvMerge::ReadLocale(QLocale::c()));
    QCOMPARE(int(r.status), int(SCsvMergeResult::EStatus::Done));
    QCOMPARE(merged.Files().keys(), lineByLine.Files().keys());

    const auto tickBoth = [&](const QString &type, bool on) {
        for (CBatchResultCol *m : {&lineByLine, &merged}) {
            const int row = m->Sums().keys().indexOf(type);
            QVERIFY2(row >= 0, qPrintable(type));
            QVERIFY(
                m->setData(m->index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
        }
    };
    if (!tick.isEmpty())
        tickBoth(tick, true);
    if (!untick.isEmpty())
        tickBoth(untick, false);
    QCOMPARE(merged.rowCount(), lineByLine.rowCount());
    for (int row = 0; row < merged.rowCount(); ++row) {
        QCOMPARE(merged.TypeAt(row), lineByLine.TypeAt(row));
        for (int column = 0; column < CBatchResultCol::ColumnCount; ++column) {
            for (const int role : {int(Qt::DisplayRole), int(Qt::CheckStateRole)}) {
                const QModelIndex a = merged.index(row, column);
                const QModelIndex b = lineByLine.index(row, column);
                QVERIFY2(merged.data(a, role) == lineByLine.data(b, role),
                         qPrintable(QStringLiteral("%1, column %2: %3 for %4")
                                        .arg(merged.TypeAt(row))
                                        .arg(column)
                                        .arg(merged.data(a, role).toString(),
                                             lineByLine.data(b, role).toString())));
            }
        }
    }
}

// Two exports of one scan of 300 spectra (PE 75, PP 60, PET 90, PS 75),
// grouped alike or not: a group's line carries its members' spectra, whose
// own lines are then marked inactive. The shares count every spectrum once;
// files grouped alike give the statistics they always gave. A type active
// in one file and inside a group in another counts at its share of the scan
// in both. The model shows the same types active with the same figures.
void TestCsvMerge::eachSpectrumCountsOnce_data()
{
    QTest::addColumn<QList<QByteArray>>("inputs");
    QTest::addColumn<QByteArray>("stats");
    // Whole counts: the model's shares are then the file's, which cuts
    // its totals to whole counts.
    QTest::addColumn<bool>("wholeCounts");
    // No type both inside a group and on its own: the ticked types'
    // average percentages add up to 100.
    QTest::addColumn<bool>("alike");

    const QByteArray head = "Type;Active;Counter;%\n";
    const QByteArray pePpGrouped =
        head + "PE;0;75;0\nPP;0;60;0\nPET;1;90;30\nPS;1;75;25\nPE+PP;1;135;45\n";
    const QByteArray petPsGrouped =
        head + "PE;1;75;25\nPP;1;60;20\nPET;0;90;0\nPS;0;75;0\nPET+PS;1;165;55\n";
    const QByteArray ungrouped = head + "PE;1;75;25\nPP;1;60;20\nPET;1;90;30\nPS;1;75;25\n";
    // Another scan of 250, PE and PP grouped.
    const QByteArray pePpGroupedToo =
        head + "PE;0;50;0\nPP;0;30;0\nPET;1;100;40\nPS;1;70;28\nPE+PP;1;80;32\n";

    // Shares of 215 + 190 + 145 = 550; PE and PP never active.
    QTest::newRow("grouped alike")
        << QList<QByteArray>{pePpGrouped, pePpGroupedToo}
        << QByteArray("PE;0;125;62;50;75;12;0.000000;0.0000;n.a.;n.a.;0.00;0.0000\n"
                      "PE+PP;1;215;107;80;135;27;77.000000;38.5000;32.0000;45.0000;6.50;39.0909\n"
                      "PET;1;190;95;90;100;5;70.000000;35.0000;30.0000;40.0000;5.00;34.5455\n"
                      "PP;0;90;45;30;60;15;0.000000;0.0000;n.a.;n.a.;0.00;0.0000\n"
                      "PS;1;145;72;70;75;2;53.000000;26.5000;25.0000;28.0000;1.50;26.3636\n")
        << true << true;
    // 600 spectra, each in one active line; CounterSum still sums every line.
    // PE is 25 % of its scan in both files, inside PE+PP in the first. A
    // group is 0 % of the file that does not list it.
    QTest::newRow("grouped differently")
        << QList<QByteArray>{pePpGrouped, petPsGrouped}
        << QByteArray("PE;1;150;75;75;75;0;50.000000;25.0000;25.0000;25.0000;0.00;12.5000\n"
                      "PE+PP;1;135;67;0;135;67;45.000000;22.5000;0.0000;45.0000;22.50;22.5000\n"
                      "PET;1;180;90;90;90;0;60.000000;30.0000;30.0000;30.0000;0.00;15.0000\n"
                      "PET+PS;1;165;82;0;165;82;55.000000;27.5000;0.0000;55.0000;27.50;27.5000\n"
                      "PP;1;120;60;60;60;0;40.000000;20.0000;20.0000;20.0000;0.00;10.0000\n"
                      "PS;1;150;75;75;75;0;50.000000;25.0000;25.0000;25.0000;0.00;12.5000\n")
        << true << false;
    QTest::newRow("grouped in one file only")
        << QList<QByteArray>{pePpGrouped, ungrouped}
        << QByteArray("PE;1;150;75;75;75;0;50.000000;25.0000;25.0000;25.0000;0.00;12.5000\n"
                      "PE+PP;1;135;67;0;135;67;45.000000;22.5000;0.0000;45.0000;22.50;22.5000\n"
                      "PET;1;180;90;90;90;0;60.000000;30.0000;30.0000;30.0000;0.00;30.0000\n"
                      "PP;1;120;60;60;60;0;40.000000;20.0000;20.0000;20.0000;0.00;10.0000\n"
                      "PS;1;150;75;75;75;0;50.000000;25.0000;25.0000;25.0000;0.00;25.0000\n")
        << true << false;
    // One scan of 180 (PE 33, PP 57, PET 42, PS 48), shares as the export
    // writes them: six digits. A member's share is its count over its
    // file's active total, 33 of 180 for PE.
    QTest::newRow("grouped differently, shares of six digits")
        << QList<QByteArray>{head
                                 + "PE;0;33;0\nPP;0;57;0\nPET;1;42;23.3333\nPS;1;48;26.6667\n"
                                   "PE+PP;1;90;50\n",
                             head
                                 + "PE;1;33;18.3333\nPP;1;57;31.6667\nPET;0;42;0\nPS;0;48;0\n"
                                   "PET+PS;1;90;50\n"}
        << QByteArray("PE;1;66;33;33;33;0;36.666633;18.3333;18.3333;18.3333;0.00;9.1667\n"
                      "PE+PP;1;90;45;0;90;45;50.000000;25.0000;0.0000;50.0000;25.00;25.0000\n"
                      "PET;1;84;42;42;42;0;46.666633;23.3333;23.3333;23.3333;0.00;11.6667\n"
                      "PET+PS;1;90;45;0;90;45;50.000000;25.0000;0.0000;50.0000;25.00;25.0000\n"
                      "PP;1;114;57;57;57;0;63.333367;31.6667;31.6667;31.6667;0.00;15.8333\n"
                      "PS;1;96;48;48;48;0;53.333367;26.6667;26.6667;26.6667;0.00;13.3333\n")
        << true << false;
}

void TestCsvMerge::eachSpectrumCountsOnce()
{
    QFETCH(QList<QByteArray>, inputs);
    QFETCH(QByteArray, stats);
    QFETCH(bool, wholeCounts);
    QFETCH(bool, alike);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList files = WriteInputs(dir, inputs, QStringLiteral("scan"));
    QCOMPARE(files.size(), inputs.size());
    const QString dst = dir.filePath(QStringLiteral("out.csv"));
    CBatchResultCol model;
    const SCsvMergeResult r = CCsvMerge::MergeFiles(files, dst, Options(true, true, true), &model,
                                                    CCsvMerge::ReadLocale(QLocale::c()));
    QCOMPARE(int(r.status), int(SCsvMergeResult::EStatus::Done));
    QCOMPARE(testutil::ReadFile(CCsvMerge::StatsPath(dst)), kStatsHeader + stats);

    // The model: the file's active types ticked, and each percentage
    // column of an active type as the file gives it; its shares too when
    // the file's whole-count totals are the model's.
    const QStringList lines =
        QString::fromLatin1(stats).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(model.rowCount(), lines.size());
    double averages = 0.0;
    for (int row = 0; row < lines.size(); ++row) {
        const QStringList fields = lines.at(row).split(QLatin1Char(';'));
        const bool active = fields.at(1) != QLatin1String("0");
        QCOMPARE(model.TypeAt(row), fields.at(0));
        QCOMPARE(model.data(model.index(row, 0), Qt::CheckStateRole).toInt(),
                 int(active ? Qt::Checked : Qt::Unchecked));
        if (wholeCounts)
            QCOMPARE(QString::number(model.Sums().value(fields.at(0)).overall, 'f', 4),
                     fields.at(12));
        if (!active)
            continue;
        const TypeStats p = model.Percents().value(fields.at(0));
        const QStringList shown = {QString::number(p.sum, 'f', 6), QString::number(p.mean, 'f', 4),
                                   QString::number(p.minimum, 'f', 4),
                                   QString::number(p.maximum, 'f', 4),
                                   QString::number(p.stdDev, 'f', 2)};
        QCOMPARE(shown, fields.mid(7, 5));
        averages += p.mean;
    }
    if (alike)
        QVERIFY2(qAbs(averages - 100.0) < 1e-9, qPrintable(QString::number(averages)));
}

// Every export collected counts in every type's statistics, 0 where it does
// not list the type; a row not taken into the table still counts in its
// export's total. The statistics file, the collection's model and the model
// a batch fills from the same jobs' counts give the same figures.
void TestCsvMerge::everyExportCounts_data()
{
    QTest::addColumn<QList<QByteArray>>("inputs");
    QTest::addColumn<QByteArray>("stats");
    // Shares that are the counts' own: a batch's model from the same
    // counts gives the same figures.
    QTest::addColumn<bool>("batchToo");

    const QByteArray head = "Type;Active;Counter;%\n";
    // PS 50 % of one scan and 0 % of the other: on average 25.
    QTest::newRow("a type one export did not find")
        << QList<QByteArray>{head + "PE;1;30;50\nPS;1;30;50\n", head + "PE;1;60;100\n"}
        << QByteArray("PE;1;90;45;30;60;15;150.000000;75.0000;50.0000;100.0000;25.00;75.0000\n"
                      "PS;1;30;15;0;30;15;50.000000;25.0000;0.0000;50.0000;25.00;25.0000\n")
        << true;
    // A batch of two jobs, the second finding PS only; exported without the
    // types not found, or with them at 0.
    const QByteArray first = head + "PE;1;27;18\nPP;1;48;32\nPET;1;33;22\nPS;1;42;28\n";
    const QByteArray counts =
        "PE;1;27;13;0;27;13;18.000000;9.0000;0.0000;18.0000;9.00;16.3636\n"
        "PET;1;33;16;0;33;16;22.000000;11.0000;0.0000;22.0000;11.00;20.0000\n"
        "PP;1;48;24;0;48;24;32.000000;16.0000;0.0000;32.0000;16.00;29.0909\n"
        "PS;1;57;28;15;42;13;128.000000;64.0000;28.0000;100.0000;36.00;34.5455\n";
    QTest::newRow("a job that found one type")
        << QList<QByteArray>{first, head + "PS;1;15;100\n"} << counts << true;
    QTest::newRow("a job that found one type, all types exported")
        << QList<QByteArray>{first, head + "PE;1;0;0\nPP;1;0;0\nPET;1;0;0\nPS;1;15;100\n"}
        << counts << true;
    // One scan of 180 (PE 33, PP 57, PET 42, PS 48) exported twice. A
    // group that the other export does not list has 0 % there.
    const QByteArray ungrouped =
        head + "PE;1;33;18.3333\nPP;1;57;31.6667\nPET;1;42;23.3333\nPS;1;48;26.6667\n";
    const QByteArray members = head + "PE;1;33;18.3333\nPP;1;57;31.6667\nPET;0;42;0\nPS;0;48;0\n";
    const QByteArray scan =
        "PE;1;66;33;33;33;0;36.666600;18.3333;18.3333;18.3333;0.00;18.3333\n"
        "PET;1;84;42;42;42;0;46.666633;23.3333;23.3333;23.3333;0.00;11.6667\n"
        "PP;1;114;57;57;57;0;63.333400;31.6667;31.6667;31.6667;0.00;31.6667\n"
        "PS;1;96;48;48;48;0;53.333367;26.6667;26.6667;26.6667;0.00;13.3333\n";
    QTest::newRow("a group one export does not list")
        << QList<QByteArray>{members + "PET+PS;1;90;50\n", ungrouped}
        << (scan.left(scan.indexOf("PP;"))
            + "PET+PS;1;90;45;0;90;45;50.000000;25.0000;0.0000;50.0000;25.00;25.0000\n"
            + scan.mid(scan.indexOf("PP;")))
        << false;
    // The group's row is named as the header's type: not taken into the
    // table, its 90 spectra still count in its export's total.
    QTest::newRow("a row not taken into the table")
        << QList<QByteArray>{members + "Type;1;90;50\n", ungrouped} << scan << false;
}

void TestCsvMerge::everyExportCounts()
{
    QFETCH(QList<QByteArray>, inputs);
    QFETCH(QByteArray, stats);
    QFETCH(bool, batchToo);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList files = WriteInputs(dir, inputs, QStringLiteral("scan"));
    QCOMPARE(files.size(), inputs.size());
    const QString dst = dir.filePath(QStringLiteral("out.csv"));
    CBatchResultCol model;
    const SCsvMergeResult r = CCsvMerge::MergeFiles(files, dst, Options(true, true, true), &model,
                                                    CCsvMerge::ReadLocale(QLocale::c()));
    QCOMPARE(int(r.status), int(SCsvMergeResult::EStatus::Done));
    QCOMPARE(testutil::ReadFile(CCsvMerge::StatsPath(dst)), kStatsHeader + stats);
    const QStringList lines =
        QString::fromLatin1(stats).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(model.rowCount(), lines.size());
    for (int row = 0; row < lines.size(); ++row) {
        QCOMPARE(model.TypeAt(row), lines.at(row).section(QLatin1Char(';'), 0, 0));
        QCOMPARE(ModelFigures(model, row), FileFigures(lines.at(row)));
    }
    if (!batchToo)
        return;

    // A batch's model: per job the counts found, a group's members
    // inactive.
    CBatchResultCol batch;
    for (int job = 0; job < inputs.size(); ++job) {
        batch.SetCurrentFile(job);
        const QStringList jobLines =
            QString::fromLatin1(inputs.at(job)).split(QLatin1Char('\n'));
        for (const QString &line : jobLines.mid(1)) {
            const QStringList f = line.split(QLatin1Char(';'));
            if (f.size() == 4 && f.at(0) != QLatin1String("Type"))
                batch.AddValue(f.at(0), f.at(2).toDouble(), f.at(1) != QLatin1String("0"));
        }
        batch.Recalculate();
    }

    QCOMPARE(batch.rowCount(), lines.size());
    for (int row = 0; row < lines.size(); ++row) {
        QCOMPARE(batch.TypeAt(row), model.TypeAt(row));
        QCOMPARE(ModelFigures(batch, row), FileFigures(lines.at(row)));
    }
}

void TestCsvMerge::unwritableDestination()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a.csv"));
    QVERIFY(testutil::WriteFile(a, "Type;Active;Counter;%\nPE;1;3;100\n"));

    const QString noFolder = dir.filePath(QStringLiteral("missing/out.csv"));
    SCsvMergeResult r = CCsvMerge::MergeFiles({a}, noFolder, Options(true, true, true));
    QCOMPARE(int(r.status), int(SCsvMergeResult::EStatus::TableFailed));
    QCOMPARE(r.file, noFolder);
    QVERIFY(!r.reason.isEmpty());

    // A folder where the statistics file belongs: the table is written,
    // the model is filled but not recalculated.
    const QString dst = dir.filePath(QStringLiteral("out.csv"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out-stats.csv")));
    CBatchResultCol model;
    r = CCsvMerge::MergeFiles({a}, dst, Options(true, true, true), &model);
    QCOMPARE(int(r.status), int(SCsvMergeResult::EStatus::StatsFailed));
    QCOMPARE(r.file, CCsvMerge::StatsPath(dst));
    QVERIFY(!r.reason.isEmpty());
    QCOMPARE(testutil::ReadFile(dst), QByteArray("Type;Active;Counter;%\nPE;1;3;100\n\n"));
    QCOMPARE(model.Sums().value(QStringLiteral("PE")).sum, 3.0);
    QVERIFY(model.Percents().isEmpty());
    QCOMPARE(FilesIn(dir.path()),
             (QStringList{QStringLiteral("a.csv"), QStringLiteral("out.csv")}));
}

// A disk that fills up mid-write leaves the previous table and statistics
// file as they were, and no temporary file behind.
void TestCsvMerge::fullDiskKeepsOldFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a.csv"));
    QVERIFY(testutil::WriteFile(a, "Type;Active;Counter;%\nPE;1;3;100\n"));
    const QString dst = dir.filePath(QStringLiteral("out.csv"));
    const QString stats = CCsvMerge::StatsPath(dst);
    QVERIFY(testutil::WriteFile(dst, "old table\n"));
    QVERIFY(testutil::WriteFile(stats, "old stats\n"));

    {
        // Room for neither file.
        CFileSizeLimit full(10);
        const SCsvMergeResult r = CCsvMerge::MergeFiles({a}, dst, Options(true, true, true));
        QCOMPARE(int(r.status), int(SCsvMergeResult::EStatus::TableFailed));
        QVERIFY(!r.reason.isEmpty());
    }
    QCOMPARE(testutil::ReadFile(dst), QByteArray("old table\n"));
    QCOMPARE(testutil::ReadFile(stats), QByteArray("old stats\n"));
    {
        // Room for the table (34 bytes), not for the statistics file.
        CFileSizeLimit full(100);
        const SCsvMergeResult r = CCsvMerge::MergeFiles({a}, dst, Options(true, true, true));
        QCOMPARE(int(r.status), int(SCsvMergeResult::EStatus::StatsFailed));
        QCOMPARE(r.file, stats);
    }
    QCOMPARE(testutil::ReadFile(dst), QByteArray("Type;Active;Counter;%\nPE;1;3;100\n\n"));
    QCOMPARE(testutil::ReadFile(stats), QByteArray("old stats\n"));
    QCOMPARE(FilesIn(dir.path()),
             (QStringList{QStringLiteral("a.csv"), QStringLiteral("out-stats.csv"),
                          QStringLiteral("out.csv")}));
}

// The entry, outside this namespace, runs this.
int Run(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const int child = args.indexOf(QStringLiteral("--locale-child"));
    if (child >= 0 && child + 1 < args.size()) {
        TestCsvMergeInLocale test(args.at(child + 1));
        args.removeAt(child + 1);
        args.removeAt(child);
        return QTest::qExec(&test, args);
    }
    TestCsvMerge test;
    return QTest::qExec(&test, args);
}

#include "tst_csvmerge.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_ENTRY(TestCsvMerge)
{
    return ZERAK_TEST_UNIT::Run(argc, argv);
}
