// The batch result model: statistics per type over a series of
// measurements, its table, switching types off, correction factors. The
// number text of an edited correction follows the system locale, which is
// fixed for the life of a process: that part runs in children of this
// executable started under LC_ALL=C and LC_ALL=de_DE.UTF-8
// ("--locale-child <name>").
#include "tests/support/localechild.h"
#include "batch/batchresultcol.h"

#include <QProcess>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QtTest>

#include <cmath>
#include <iterator>
#include <limits>

namespace ZERAK_TEST_UNIT {

namespace {

// Takes the index from the model itself, so a test can also ask for a cell outside the table and
// get an invalid QVariant, as emptyModel() and workedValues() do.
QVariant Cell(const CBatchResultCol &m, int row, int column, int role = Qt::DisplayRole)
{
    return m.data(m.index(row, column), role);
}

double Num(const CBatchResultCol &m, int row, int column)
{
    return Cell(m, row, column).toDouble();
}

// Two active types, A and B, with a CounterSum of 10 each over two files.
void FillTwoTypes(CBatchResultCol &m)
{
    // Both files add up to 10: A has 40 % and 60 %, B 60 % and 40 %. Each type ends with a
    // percentage sum of 100 and half of the whole.
    m.SetCurrentFile(0);
    m.AddValue(QStringLiteral("A"), 4, true);
    m.AddValue(QStringLiteral("B"), 6, true);
    m.SetCurrentFile(1);
    m.AddValue(QStringLiteral("A"), 6, true);
    m.AddValue(QStringLiteral("B"), 4, true);
    // AddValue() keeps the sums current, but the percentages are only there after this call.
    m.Recalculate();
}

// Editing a correction reports the factor as text and leaves the process
// default locale alone.
void CheckCorrectionEdit(const QString &expectedText)
{
    // With the default locale at C, a decimal comma in the text can only come from the system
    // locale, and a changed default shows up in the last check.
    QLocale::setDefault(QLocale::c());
    CBatchResultCol m;
    FillTwoTypes(m);
    QSignalSpy completed(&m, &CBatchResultCol::editCompleted);
    QVERIFY(m.setData(m.index(0, CBatchResultCol::ColCorrection), 2.0, Qt::EditRole));
    QCOMPARE(completed.count(), 1);
    QCOMPARE(completed.at(0).at(0).toString(), expectedText);
    // Reading the cells makes the model build their contents too, so the check below covers
    // display as well as editing.
    for (int c = 0; c < m.columnCount(); ++c)
        Cell(m, 0, c);
    QCOMPARE(QLocale().name(), QLocale::c().name());
}

// One AddValue() call, together with the file that has to be current when it is made.
struct SResultColStep
{
    int file;
    const char *type;
    double value;
    bool active;
};

// Types out of key order, a type twice in one file, a zero, a type
// switched off and on again, a file visited twice.
const SResultColStep kResultColSteps[] = {
    {0, "PP", 4, true},  {0, "pa", 2, true},  {0, "PE", 7, false}, {1, "b9", 3, true},
    {1, "PP", 5, true},  {1, "b10", 1, true}, {1, "PP", 6, true},  {1, "Pa", 0, true},
    {2, "PE", 2, true},  {2, "Pa", 9, false}, {2, "pa", 1, true},  {1, "pa", 8, true},
    {1, "b9", 2, false}, {3, "b10", 5, true}, {3, "PP", 1, true},  {3, "PE", 3, true},
    {0, "b9", 6, true},  {4, "Pa", 2, true},  {4, "PP", 3, false}, {4, "pa", 4, true},
};

// Adds the steps from "from" up to but not including "to". Each step sets its own file, so a
// caller can go one step at a time and put other calls in between.
void AddResultColSteps(CBatchResultCol &m, int from, int to)
{
    for (int i = from; i < to; ++i) {
        const SResultColStep &s = kResultColSteps[i];
        m.SetCurrentFile(s.file);
        m.AddValue(QString::fromLatin1(s.type), s.value, s.active);
    }
}

// A failed QCOMPARE marks the test as failed but leaves only this function; the caller goes on
// with its next line.
void CompareRecords(const QMap<QString, TypeStats> &a, const QMap<QString, TypeStats> &b)
{
    // Equal keys come first: value() below would return a default record for a type that b lacks.
    QCOMPARE(a.keys(), b.keys());
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const TypeStats &x = it.value();
        const TypeStats &y = b.value(it.key());
        const double fx[] = {x.count,    x.sum,     x.sumSquares, x.mean, x.countMeanSquared,
                             x.stdDev,   x.minimum, x.maximum,    x.m2,   x.overall,
                             x.activeSum};
        const double fy[] = {y.count,    y.sum,     y.sumSquares, y.mean, y.countMeanSquared,
                             y.stdDev,   y.minimum, y.maximum,    y.m2,   y.overall,
                             y.activeSum};
        // The bound is the length of both arrays. A further number in TypeStats has to go into fx
        // and fy at the same place, and the bound has to grow with them.
        for (int f = 0; f < 11; ++f)
            QCOMPARE(fx[f], fy[f]);
        QCOMPARE(x.active, y.active);
    }
}

// Everything the model holds and shows, field by field.
void CompareModels(const CBatchResultCol &a, const CBatchResultCol &b)
{
    QCOMPARE(a.Files().keys(), b.Files().keys());
    for (auto it = a.Files().cbegin(); it != a.Files().cend(); ++it) {
        // value() returns by value; binding the result to a const reference keeps it alive for
        // this round of the loop.
        const FileResult &y = b.Files().value(it.key());
        QCOMPARE(it.value().total, y.total);
        // As with the files, the keys must match before the entries are looked up in y by type.
        QCOMPARE(it.value().entries.keys(), y.entries.keys());
        for (auto e = it.value().entries.cbegin(); e != it.value().entries.cend(); ++e) {
            QCOMPARE(e.value().value, y.entries.value(e.key()).value);
            QCOMPARE(e.value().active, y.entries.value(e.key()).active);
            QCOMPARE(e.value().percentage, y.entries.value(e.key()).percentage);
        }
    }
    CompareRecords(a.Sums(), b.Sums());
    CompareRecords(a.Percents(), b.Percents());
    // Settles that both tables have the same rows before the loop reads b by a's row numbers.
    QCOMPARE(a.rowCount(), b.rowCount());
    for (int r = 0; r < a.rowCount(); ++r) {
        // Only column 0 carries a check state; workedValues() shows that column 1 has none.
        QCOMPARE(Cell(a, r, 0, Qt::CheckStateRole), Cell(b, r, 0, Qt::CheckStateRole));
        for (int c = 0; c < a.columnCount(); ++c)
            QCOMPARE(Cell(a, r, c), Cell(b, r, c));
    }
}

} // namespace

// Runs in a child: what depends on the system locale.
class TestBatchResultColInLocale : public QObject
{
    Q_OBJECT

public:
    // The name is the one given after "--locale-child" on the child's command line.
    explicit TestBatchResultColInLocale(const QString &locale) : m_locale(locale) {}

private slots:
    // Runs first, since QTest goes through the slots in the order of declaration. If the
    // environment did not give the child the wanted locale, this fails and explains a failure of
    // the text check after it.
    void systemLocale() { QCOMPARE(QLocale::system().name(), m_locale); }
    void correctionText()
    {
        // Four decimals in both cases; only the decimal sign differs. A name other than de_DE
        // expects the point.
        CheckCorrectionEdit(m_locale == QLatin1String("de_DE") ? QStringLiteral("2,0000")
                                                                : QStringLiteral("2.0000"));
        // A large factor has no group separator.
        QLocale::setDefault(QLocale::c());
        // A new model, because CheckCorrectionEdit() keeps its own; the edit is on B this time, in
        // row 1.
        CBatchResultCol m;
        FillTwoTypes(m);
        QSignalSpy completed(&m, &CBatchResultCol::editCompleted);
        QVERIFY(m.setData(m.index(1, CBatchResultCol::ColCorrection), 12345.5, Qt::EditRole));
        QCOMPARE(completed.at(0).at(0).toString(), m_locale == QLatin1String("de_DE")
                                                       ? QStringLiteral("12345,5000")
                                                       : QStringLiteral("12345.5000"));
        QCOMPARE(QLocale().name(), QLocale::c().name());
    }

private:
    // Written as QLocale::name() gives it, for example de_DE, since systemLocale() compares the
    // two directly.
    QString m_locale;
};

// Each test fills a model of its own the way a batch does: choose the file, add values,
// recalculate, then read cells and records. Rows stand in the order of the type names, so A is row
// 0 and B row 1 in most of the tests, whatever came in first. What depends on the system locale is
// not checked in this process: correctionInLocale() starts a child, where Run() picks the other
// test class.
class TestBatchResultCol : public QObject
{
    Q_OBJECT

private slots:
    void emptyModel();
    void headers_data();
    void headers();
    void workedValues();
    void zeroIsIgnored();
    void secondValueInSameFile();
    void percentagesOverAllFiles();
    void measurementWithoutFinds_data();
    void measurementWithoutFinds();
    void inactiveEntryInFile();
    void zeroDenominators();
    void uncheckRescalesShares();
    void correctionActsOnOverallOnly();
    void correctionRefusedOrKept_data();
    void correctionRefusedOrKept();
    void correctionInLocale_data();
    void correctionInLocale();
    void clearKeepsCorrections();
    void addReactivates();
    void groupedInOneFileOnly_data();
    void groupedInOneFileOnly();
    void rowsInCodeUnitOrder();
    void rowWithoutPercentRecord();
    void flagsAndForeignIndex();
    void signalsWhileQuiet();
    void quietFillMatchesOneByOne_data();
    void quietFillMatchesOneByOne();
};

void TestBatchResultCol::emptyModel()
{
    CBatchResultCol m;
    QCOMPARE(m.rowCount(), 0);
    // The last column is therefore 12, a number that the ranges of dataChanged below use directly.
    QCOMPARE(m.columnCount(), 13);
    QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Type"));
    QVERIFY(!Cell(m, 0, 0).isValid());
    m.Recalculate(); // nothing to divide
    QCOMPARE(m.rowCount(), 0);
}

void TestBatchResultCol::headers_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("text");
    const int h = Qt::Horizontal, v = Qt::Vertical;
    QTest::newRow("type") << 0 << h << int(Qt::DisplayRole) << QVariant("Type");
    QTest::newRow("correction") << 1 << h << int(Qt::DisplayRole) << QVariant("Correction");
    QTest::newRow("min sum") << 4 << h << int(Qt::DisplayRole) << QVariant("MinSum");
    QTest::newRow("counter %") << 7 << h << int(Qt::DisplayRole) << QVariant("Counter %");
    QTest::newRow("stddev %") << 11 << h << int(Qt::DisplayRole) << QVariant("StdDev %");
    // The tab belongs to the text; the other percent headers here have a space in its place.
    QTest::newRow("overall") << 12 << h << int(Qt::DisplayRole) << QVariant("Overall\t%");
    // 13 is the first section past the last column and gets no text.
    QTest::newRow("beyond") << 13 << h << int(Qt::DisplayRole) << QVariant();
    // The row header is the section number itself, counted from 0; the default of
    // QAbstractItemModel would be one more.
    QTest::newRow("vertical") << 5 << v << int(Qt::DisplayRole) << QVariant("5");
    QTest::newRow("other role") << 0 << h << int(Qt::ToolTipRole) << QVariant();
}

void TestBatchResultCol::headers()
{
    QFETCH(int, section);
    QFETCH(int, orientation);
    QFETCH(int, role);
    QFETCH(QVariant, text);
    CBatchResultCol m;
    QCOMPARE(m.headerData(section, Qt::Orientation(orientation), role), text);
}

void TestBatchResultCol::workedValues()
{
    CBatchResultCol m;
    const double values[] = {3, 5, 4};
    for (int i = 0; i < 3; ++i) {
        m.SetCurrentFile(i);
        m.AddValue(QStringLiteral("PE"), values[i], true);
    }
    m.Recalculate();
    QCOMPARE(m.rowCount(), 1);
    QCOMPARE(Cell(m, 0, 0).toString(), QStringLiteral("PE"));
    QCOMPARE(Num(m, 0, CBatchResultCol::ColCorrection), 1.0);
    // QVERIFY with == asks for exactly this double, while QCOMPARE allows doubles a small relative
    // difference.
    QVERIFY(Num(m, 0, CBatchResultCol::ColCounterSum) == 12.0);
    QVERIFY(Num(m, 0, CBatchResultCol::ColAverageSum) == 4.0);
    QVERIFY(Num(m, 0, CBatchResultCol::ColMinSum) == 3.0);
    QVERIFY(Num(m, 0, CBatchResultCol::ColMaxSum) == 5.0);
    // The mean is 4 and the deviations are -1, 1 and 0. Their squares add up to 2, which is
    // divided by the count 3 and not by 2.
    QVERIFY(Num(m, 0, CBatchResultCol::ColStdDevSum) == std::sqrt(2.0 / 3.0));
    // The only type: 100 % of each file and of the whole.
    QVERIFY(Num(m, 0, CBatchResultCol::ColCounterPercent) == 300.0);
    // Three files at 100 % each: the sum is 300, the average 100, and nothing deviates from it.
    QVERIFY(Num(m, 0, CBatchResultCol::ColAveragePercent) == 100.0);
    QVERIFY(Num(m, 0, CBatchResultCol::ColStdDevPercent) == 0.0);
    QVERIFY(Num(m, 0, CBatchResultCol::ColOverall) == 100.0);
    QCOMPARE(Cell(m, 0, 0, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(!Cell(m, 0, 1, Qt::CheckStateRole).isValid());
    // An edit value exists for the correction column only.
    QVERIFY(!Cell(m, 0, 2, Qt::EditRole).isValid());
    QVERIFY(!Cell(m, 1, 0).isValid());
}

void TestBatchResultCol::zeroIsIgnored()
{
    CBatchResultCol m;
    QSignalSpy changed(&m, &CBatchResultCol::dataChanged);
    // A value of 0 leaves no trace: no row, no file entry, no signal. A file in which nothing is
    // found therefore needs AddMeasurement() to be counted.
    m.AddValue(QStringLiteral("PE"), 0.0, true);
    QCOMPARE(m.rowCount(), 0);
    QVERIFY(m.Files().isEmpty());
    QCOMPARE(changed.count(), 0);
}

void TestBatchResultCol::secondValueInSameFile()
{
    CBatchResultCol m;
    m.SetCurrentFile(3);
    m.AddValue(QStringLiteral("PE"), 5, true);
    m.AddValue(QStringLiteral("PE"), 7, true);
    m.Recalculate();
    // The sums take in both values, 5 + 7 with a count of 2. The file keeps one entry per type, so
    // there the later 7 replaces the 5 and the total is 7, not 12.
    QCOMPARE(Num(m, 0, CBatchResultCol::ColCounterSum), 12.0);
    QCOMPARE(m.Sums().value(QStringLiteral("PE")).count, 2.0);
    QCOMPARE(m.Files().size(), 1);
    QCOMPARE(m.Files().value(3).entries.value(QStringLiteral("PE")).value, 7.0);
    QCOMPARE(m.Files().value(3).total, 7.0);
}

void TestBatchResultCol::percentagesOverAllFiles()
{
    CBatchResultCol m;
    // The two zeros are dropped by AddValue(), so files 2 and 3 hold B alone. That A was missing
    // there enters its statistics all the same, as the count of 4 shows.
    const double a[] = {10, 30, 0, 0};
    const double b[] = {10, 10, 5, 5};
    for (int i = 0; i < 4; ++i) {
        m.SetCurrentFile(i);
        m.AddValue(QStringLiteral("A"), a[i], true);
        m.AddValue(QStringLiteral("B"), b[i], true);
    }
    m.Recalculate();
    // A: 50, 75, 0, 0 %; its value statistics count 0 where it was not
    // found: 10, 30, 0, 0.
    const TypeStats pa = m.Percents().value(QStringLiteral("A"));
    QCOMPARE(pa.count, 4.0);
    QCOMPARE(Num(m, 0, CBatchResultCol::ColCounterPercent), 125.0);
    // 125 divided by the four files, not by the two in which A was found.
    QCOMPARE(Num(m, 0, CBatchResultCol::ColAveragePercent), 31.25);
    QCOMPARE(Num(m, 0, CBatchResultCol::ColMinPercent), 0.0);
    QCOMPARE(Num(m, 0, CBatchResultCol::ColMaxPercent), 75.0);
    QCOMPARE(m.Sums().value(QStringLiteral("A")).count, 4.0);
    QCOMPARE(Num(m, 0, CBatchResultCol::ColCounterSum), 40.0);
    QCOMPARE(Num(m, 0, CBatchResultCol::ColAverageSum), 10.0);
    QCOMPARE(Num(m, 0, CBatchResultCol::ColMinSum), 0.0);
    QCOMPARE(Num(m, 0, CBatchResultCol::ColMaxSum), 30.0);
    // The mean is 10 and the deviations are 0, 20, -10 and -10. The squares add up to 600, and 600
    // / 4 is 150.
    QCOMPARE(Num(m, 0, CBatchResultCol::ColStdDevSum), std::sqrt(150.0));
    // B: 50, 25, 100, 100 %.
    QCOMPARE(Num(m, 1, CBatchResultCol::ColCounterPercent), 275.0);
    QCOMPARE(Num(m, 1, CBatchResultCol::ColMinPercent), 25.0);
    // Overall: 40 of 70 and 30 of 70.
    QCOMPARE(Num(m, 0, CBatchResultCol::ColOverall), 4000.0 / 70.0);
    // The share is taken from the sums and is not the average of the percentages: B has about
    // 42.86 here, while its percentages average 275 / 4 = 68.75.
    QCOMPARE(Num(m, 1, CBatchResultCol::ColOverall), 3000.0 / 70.0);
}

// A batch job that found nothing is a measurement all the same: 0 for
// every type in every statistic, no row of its own, and recalculating again
// changes nothing.
void TestBatchResultCol::measurementWithoutFinds_data()
{
    QTest::addColumn<bool>("quiet");
    // Gives the empty job the lower file number, although it is still added second.
    QTest::addColumn<bool>("emptyFirst");
    QTest::newRow("one by one") << false << false;
    QTest::newRow("quiet") << true << false;
    QTest::newRow("empty job first") << false << true;
}

void TestBatchResultCol::measurementWithoutFinds()
{
    QFETCH(bool, quiet);
    QFETCH(bool, emptyFirst);
    CBatchResultCol m;
    // Quiet means that updating is off while the values come in; the results must be the same.
    m.SetUpdating(!quiet);
    m.SetCurrentFile(emptyFirst ? 1 : 0);
    // Enters the current file even if no value follows. Without it the second job would leave no
    // entry, and the averages below would be 10 and 30 instead of 5 and 15.
    m.AddMeasurement();
    m.AddValue(QStringLiteral("A"), 10, true);
    m.AddValue(QStringLiteral("B"), 30, true);
    m.SetCurrentFile(emptyFirst ? 0 : 1);
    m.AddMeasurement();
    m.SetUpdating(true);
    // The second pass would show a missing measurement being counted as 0 once more: A's average
    // would drop below 5.
    for (int pass = 0; pass < 2; ++pass) {
        m.Recalculate();
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.Files().size(), 2);
        // A: 10 and 0 (25 % and 0 %), B: 30 and 0 (75 % and 0 %).
        QCOMPARE(Num(m, 0, CBatchResultCol::ColCounterSum), 10.0);
        QCOMPARE(Num(m, 0, CBatchResultCol::ColAverageSum), 5.0);
        QCOMPARE(Num(m, 0, CBatchResultCol::ColMinSum), 0.0);
        // 10 and 0 both lie 5 away from the mean of 5.
        QCOMPARE(Num(m, 0, CBatchResultCol::ColStdDevSum), 5.0);
        QCOMPARE(Num(m, 0, CBatchResultCol::ColAveragePercent), 12.5);
        QCOMPARE(Num(m, 0, CBatchResultCol::ColMinPercent), 0.0);
        QCOMPARE(Num(m, 1, CBatchResultCol::ColAverageSum), 15.0);
        QCOMPARE(Num(m, 1, CBatchResultCol::ColMaxSum), 30.0);
        QCOMPARE(Num(m, 1, CBatchResultCol::ColAveragePercent), 37.5);
        // 75 % and 0 % both lie 37.5 away from their mean of 37.5.
        QCOMPARE(Num(m, 1, CBatchResultCol::ColStdDevPercent), 37.5);
        // The share counts what was found.
        QCOMPARE(Num(m, 0, CBatchResultCol::ColOverall), 25.0);
        // 30 of the 40 found in the run. The empty job halves the average percentage to 37.5 but
        // does not touch this share.
        QCOMPARE(Num(m, 1, CBatchResultCol::ColOverall), 75.0);
    }
}

void TestBatchResultCol::inactiveEntryInFile()
{
    CBatchResultCol m;
    // No SetCurrentFile() is needed here: a new model starts at file 0.
    m.AddValue(QStringLiteral("A"), 30, true);
    m.AddValue(QStringLiteral("B"), 10, false);
    m.Recalculate();
    const FileResult f = m.Files().value(0);
    // The total of a file adds up its active entries only, 30 and not 40, and that is why A has
    // 100 % below.
    QCOMPARE(f.total, 30.0);
    QCOMPARE(f.entries.value(QStringLiteral("A")).percentage, 100.0);
    QCOMPARE(f.entries.value(QStringLiteral("B")).percentage, 0.0);
    // B still has its row, but unticked and without a share.
    QCOMPARE(Num(m, 1, CBatchResultCol::ColOverall), 0.0);
    QCOMPARE(Cell(m, 1, 0, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

void TestBatchResultCol::zeroDenominators()
{
    // A file whose active values add up to 0, and a model without any
    // active type: 0 everywhere, never inf or nan.
    CBatchResultCol m;
    m.AddValue(QStringLiteral("A"), 5, true);
    m.AddValue(QStringLiteral("B"), -5, true);
    m.SetCurrentFile(1);
    m.AddValue(QStringLiteral("C"), 8, false);
    m.Recalculate();
    QCOMPARE(m.Files().value(0).total, 0.0);
    for (int row = 0; row < m.rowCount(); ++row) {
        for (int c = CBatchResultCol::ColCorrection; c < m.columnCount(); ++c) {
            const QVariant v = Cell(m, row, c);
            // Cells of another type than double are passed over; text and empty cells cannot be
            // inf or nan.
            if (v.type() == QVariant::Double)
                QVERIFY2(std::isfinite(v.toDouble()), qPrintable(QStringLiteral("%1/%2").arg(row).arg(c)));
        }
    }
    // File 0 has a total of 5 - 5 = 0, so A's percentage there is set to 0 instead of dividing 5
    // by 0.
    QCOMPARE(Num(m, 0, CBatchResultCol::ColCounterPercent), 0.0);
    // A and B make 0 together: their shares have no denominator.
    QCOMPARE(Num(m, 0, CBatchResultCol::ColOverall), 0.0);
    QCOMPARE(Num(m, 1, CBatchResultCol::ColOverall), 0.0);
    // C was added as inactive, so after these two calls no type is active and the shares have
    // nothing to be divided by.
    m.SetActive(QStringLiteral("A"), false);
    m.SetActive(QStringLiteral("B"), false);
    m.Recalculate();
    for (int row = 0; row < m.rowCount(); ++row)
        QCOMPARE(Num(m, row, CBatchResultCol::ColOverall), 0.0);
}

void TestBatchResultCol::uncheckRescalesShares()
{
    CBatchResultCol m;
    m.AddValue(QStringLiteral("A"), 20, true);
    m.AddValue(QStringLiteral("B"), 30, true);
    m.AddValue(QStringLiteral("C"), 50, true);
    m.Recalculate();
    QCOMPARE(Num(m, 2, CBatchResultCol::ColOverall), 50.0);
    QSignalSpy changed(&m, &CBatchResultCol::dataChanged);
    // The check box sits in the cell with the type's name, so this index serves for both switching
    // off and on.
    const QModelIndex c0 = m.index(2, 0);
    QVERIFY(m.setData(c0, Qt::Unchecked, Qt::CheckStateRole));
    // One signal for the row that was ticked, from column 0 to column 1. The shares of A and B
    // change as well and are read below without a signal of their own.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), c0);
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>(), m.index(2, 1));
    QCOMPARE(Cell(m, 2, 0, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(Num(m, 2, CBatchResultCol::ColOverall), 0.0);
    // No Recalculate() is needed after setData(). With C's 50 out of the whole, A has 20 of 50 and
    // B 30 of 50.
    QCOMPARE(Num(m, 0, CBatchResultCol::ColOverall), 40.0);
    QCOMPARE(Num(m, 1, CBatchResultCol::ColOverall), 60.0);
    // Its percentage columns describe an empty record, without "NA".
    QCOMPARE(Num(m, 2, CBatchResultCol::ColCounterPercent), 0.0);
    // The minimum of an empty record is the largest double and not 0; whoever shows or exports
    // this column has to expect it.
    QVERIFY(Num(m, 2, CBatchResultCol::ColMinPercent) == std::numeric_limits<double>::max());
    // The value statistics stay.
    QCOMPARE(Num(m, 2, CBatchResultCol::ColMinSum), 50.0);
    // The files see it inactive: A and B share each file.
    QCOMPARE(m.Files().value(0).entries.value(QStringLiteral("A")).percentage, 40.0);

    // C's values were kept while it was off, so ticking it again brings back 50 of 100.
    QVERIFY(m.setData(c0, Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(Num(m, 2, CBatchResultCol::ColOverall), 50.0);
}

void TestBatchResultCol::correctionActsOnOverallOnly()
{
    CBatchResultCol m;
    FillTwoTypes(m);
    QSignalSpy changed(&m, &CBatchResultCol::dataChanged);
    // A number given as text is taken like a double.
    QVERIFY(m.setData(m.index(0, CBatchResultCol::ColCorrection), QStringLiteral("2"), Qt::EditRole));
    // A corrected factor is not announced by dataChanged; the signal for it is editCompleted,
    // which CheckCorrectionEdit() counts.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(Num(m, 0, CBatchResultCol::ColCorrection), 2.0);
    // The factor acts on the part and on the whole: A counts 10 * 2 = 20, B 10, so the shares are
    // 20 and 10 of 30.
    QVERIFY(Num(m, 0, CBatchResultCol::ColOverall) == 200.0 / 3.0);
    QVERIFY(Num(m, 1, CBatchResultCol::ColOverall) == 100.0 / 3.0);
    // Per-file percentages stay uncorrected.
    QCOMPARE(Num(m, 0, CBatchResultCol::ColCounterPercent), 100.0);
    QCOMPARE(Num(m, 0, CBatchResultCol::ColCounterSum), 10.0);

    // A text that is no number is refused; the factor in force stays.
    QVERIFY(!m.setData(m.index(1, CBatchResultCol::ColCorrection), QStringLiteral("x"), Qt::EditRole));
    QCOMPARE(Num(m, 1, CBatchResultCol::ColCorrection), 1.0);
    QVERIFY(Num(m, 0, CBatchResultCol::ColOverall) == 200.0 / 3.0);

    // Loaded factors replace all and announce the whole table.
    m.SetCorrections({{QStringLiteral("B"), 3.0}});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>(), m.index(1, 12));
    // A is not in the loaded map, so its factor of 2 is gone and it is back at 1.
    QCOMPARE(Num(m, 0, CBatchResultCol::ColCorrection), 1.0);
    // B counts 10 * 3 = 30 and A 10, which makes 30 of 40.
    QCOMPARE(Num(m, 1, CBatchResultCol::ColOverall), 75.0);
    // The entry "old" must be gone afterwards: GetCorrections() replaces what the map held instead
    // of adding to it.
    QMap<QString, double> out{{QStringLiteral("old"), 1.0}};
    m.GetCorrections(out);
    QCOMPARE(out, (QMap<QString, double>{{QStringLiteral("B"), 3.0}}));
}

void TestBatchResultCol::correctionRefusedOrKept_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<double>("factor"); // A's factor afterwards; B keeps 1.5
    QTest::newRow("0 is a factor") << QVariant(0.0) << true << 0.0;
    QTest::newRow("negative") << QVariant(-1.0) << false << 1.0;
    QTest::newRow("nan") << QVariant(std::nan("")) << false << 1.0;
    QTest::newRow("infinite") << QVariant(HUGE_VAL) << false << 1.0;
    QTest::newRow("no number") << QVariant(QStringLiteral("abc")) << false << 1.0;
    // Text is read with a decimal point only, whatever sign the text of editCompleted carries.
    QTest::newRow("decimal comma") << QVariant(QStringLiteral("1,2345")) << false << 1.0;
    QTest::newRow("nan text") << QVariant(QStringLiteral("nan")) << false << 1.0;
    // Taken means that setData() returns true; nothing is stored and editCompleted stays silent.
    QTest::newRow("the factor in force") << QVariant(1.0) << true << 1.0;
}

// The editor opens on the factor in force; a value that is not a finite
// number of at least 0 is refused, and the factor in force given again
// stores nothing (a type without a factor keeps none).
void TestBatchResultCol::correctionRefusedOrKept()
{
    QFETCH(QVariant, value);
    QFETCH(bool, taken);
    QFETCH(double, factor);
    CBatchResultCol m;
    FillTwoTypes(m);
    // B's own factor is there to show that an edit of A, taken or refused, leaves it alone.
    m.SetCorrections({{QStringLiteral("B"), 1.5}});
    QCOMPARE(m.data(m.index(1, CBatchResultCol::ColCorrection), Qt::EditRole), QVariant(1.5));
    QCOMPARE(m.data(m.index(0, CBatchResultCol::ColCorrection), Qt::EditRole), QVariant(1.0));
    QVERIFY(!m.data(m.index(0, CBatchResultCol::ColCounterSum), Qt::EditRole).isValid());
    // With A at factor 1 this is 15 of 25, or 60 %.
    const QVariant overallB = Cell(m, 1, CBatchResultCol::ColOverall);
    QSignalSpy completed(&m, &CBatchResultCol::editCompleted);
    QCOMPARE(m.setData(m.index(0, CBatchResultCol::ColCorrection), value, Qt::EditRole), taken);
    QCOMPARE(m.Correction(QStringLiteral("A")), factor);
    QMap<QString, double> held;
    m.GetCorrections(held);
    QMap<QString, double> expected{{QStringLiteral("B"), 1.5}};
    // Only the row with the factor 0 adds an entry for A. In the others A must stay out of the
    // map, also where 1 was given.
    if (factor != 1.0)
        expected.insert(QStringLiteral("A"), factor);
    QCOMPARE(held, expected);
    // The signal tells of a stored change: once for the factor 0, not for a refused value or the
    // factor in force.
    QCOMPARE(completed.count(), factor != 1.0 ? 1 : 0);
    // With a factor of 0 for A, B rises from 60 % to 100 %, so its share is compared only where
    // A's factor stayed at 1.
    if (factor == 1.0)
        QCOMPARE(Cell(m, 1, CBatchResultCol::ColOverall), overallB);
}

void TestBatchResultCol::correctionInLocale_data()
{
    // Supplies the columns lcAll and name: the locale to start the child under, and the name the
    // child is to find.
    localechild::AddRows();
}

void TestBatchResultCol::correctionInLocale()
{
    QFETCH(QString, lcAll);
    QFETCH(QString, name);
    QByteArray output;
    // The child's output becomes the message, so a check that failed there can be read in this
    // process's log.
    QVERIFY2(localechild::Run(lcAll, name, &output), output.constData());
}

void TestBatchResultCol::clearKeepsCorrections()
{
    CBatchResultCol m;
    FillTwoTypes(m);
    m.SetCorrection(QStringLiteral("A"), 2.5);
    // Moves off file 0, so that the checks after Clear() can tell a reset file number from one
    // that was never changed.
    m.SetCurrentFile(4);
    m.Clear();
    QCOMPARE(m.rowCount(), 0);
    QVERIFY(m.Files().isEmpty());
    QVERIFY(m.Percents().isEmpty());
    QCOMPARE(m.CurrentFile(), 0);
    // Goes to file 0 again. The sum is 3 and not 13, while the factor of 2.5 is still in force.
    m.AddValue(QStringLiteral("A"), 3, true);
    m.Recalculate();
    QCOMPARE(Num(m, 0, CBatchResultCol::ColCorrection), 2.5);
    QCOMPARE(Num(m, 0, CBatchResultCol::ColCounterSum), 3.0);
    QVERIFY(m.Files().contains(0));
}

void TestBatchResultCol::addReactivates()
{
    CBatchResultCol m;
    m.AddValue(QStringLiteral("A"), 3, true);
    m.AddValue(QStringLiteral("B"), 1, true);
    m.Recalculate();
    QVERIFY(m.setData(m.index(0, 0), false, Qt::CheckStateRole));
    // With A off, B's 1 is the whole.
    QCOMPARE(Num(m, 1, CBatchResultCol::ColOverall), 100.0);
    m.SetCurrentFile(1);
    // An active value ticks the type again, and the 3 from before counts with it: 3 + 1 = 4 of 5,
    // which is 80 %.
    m.AddValue(QStringLiteral("A"), 1, true);
    m.Recalculate();
    QCOMPARE(Cell(m, 0, 0, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(Num(m, 0, CBatchResultCol::ColOverall), 80.0);
}

// A in a group G in the second measurement only: its value there is
// inactive and G carries it. A stays ticked and its share counts its active
// value only, so each value counts once; C, never active, stays unticked.
// A's percentages are its share of each measurement, also where G carries
// it.
void TestBatchResultCol::groupedInOneFileOnly_data()
{
    QTest::addColumn<bool>("quiet");
    QTest::newRow("one by one") << false;
    QTest::newRow("quiet") << true;
}

void TestBatchResultCol::groupedInOneFileOnly()
{
    QFETCH(bool, quiet);
    CBatchResultCol m;
    m.SetUpdating(!quiet);
    m.AddValue(QStringLiteral("A"), 10, true);
    m.AddValue(QStringLiteral("B"), 30, true);
    m.SetCurrentFile(1);
    // G's 30 is made up of this 20 and C's 10. Counting them beside G would give the file 70
    // instead of 40.
    m.AddValue(QStringLiteral("A"), 20, false);
    m.AddValue(QStringLiteral("C"), 10, false);
    m.AddValue(QStringLiteral("G"), 30, true);
    m.AddValue(QStringLiteral("B"), 10, true);
    m.SetUpdating(true);
    m.Recalculate();
    QList<int> checks;
    QList<double> overall;
    QList<double> averages;
    for (int r = 0; r < m.rowCount(); ++r) {
        checks << Cell(m, r, 0, Qt::CheckStateRole).toInt();
        overall << Num(m, r, CBatchResultCol::ColOverall);
        averages << Num(m, r, CBatchResultCol::ColAveragePercent);
    }
    const int on = Qt::Checked;
    // The rows are A, B, C, G. One active value keeps A ticked, although a later one was inactive.
    QCOMPARE(checks, (QList<int>{on, on, Qt::Unchecked, on}));
    // 10, 40 and 30 of 80.
    QCOMPARE(overall, (QList<double>{12.5, 50.0, 0.0, 37.5}));
    // A: 10 of 40 and 20 of 40; B: 30 and 10 of 40; G: none, then 30 of 40.
    QCOMPARE(averages, (QList<double>{37.5, 50.0, 0.0, 37.5}));
    // The sum takes in active and inactive values alike, 10 + 20, while A's share above counts
    // only the 10.
    QCOMPARE(Num(m, 0, CBatchResultCol::ColCounterSum), 30.0);
}

void TestBatchResultCol::rowsInCodeUnitOrder()
{
    CBatchResultCol m;
    // Added in exactly the reverse of the expected order. Capitals come before small letters, and
    // "Pa" and "pa" are two types.
    for (const char *t : {"pa", "Pa", "PP", "PE"})
        m.AddValue(QString::fromLatin1(t), 1, true);
    QStringList rows;
    for (int r = 0; r < m.rowCount(); ++r)
        rows << Cell(m, r, 0).toString();
    QCOMPARE(rows, (QStringList{"PE", "PP", "Pa", "pa"}));
    QCOMPARE(m.TypeAt(2), QStringLiteral("Pa"));
    // A row past the end gives an empty name.
    QVERIFY(m.TypeAt(4).isEmpty());
}

void TestBatchResultCol::rowWithoutPercentRecord()
{
    CBatchResultCol m;
    m.AddValue(QStringLiteral("B"), 3, true);
    m.Recalculate();
    m.AddValue(QStringLiteral("A"), 4, true); // row 0, no percent record yet
    // The sum is there at once. The new type has also pushed B from row 0 to row 1, so an index
    // kept from before would point at A.
    QCOMPARE(Num(m, 0, CBatchResultCol::ColCounterSum), 4.0);
    QCOMPARE(Num(m, 0, CBatchResultCol::ColCounterPercent), 0.0);
    // B's 100 % dates from the last Recalculate() and does not know of A yet.
    QCOMPARE(Num(m, 1, CBatchResultCol::ColCounterPercent), 100.0);
    m.Recalculate();
    // A now has 4 of the 7 in the file.
    QCOMPARE(Num(m, 0, CBatchResultCol::ColCounterPercent), 400.0 / 7.0);
}

void TestBatchResultCol::flagsAndForeignIndex()
{
    CBatchResultCol m;
    m.AddValue(QStringLiteral("A"), 3, true);
    // An exact comparison: the name cell can be ticked but not selected.
    QCOMPARE(m.flags(m.index(0, 0)), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    QVERIFY(m.flags(m.index(0, 1)) & Qt::ItemIsEditable);
    QVERIFY(m.flags(m.index(0, 1)) & Qt::ItemIsSelectable);
    QVERIFY(!(m.flags(m.index(0, 2)) & Qt::ItemIsEditable));

    CBatchResultCol other;
    other.AddValue(QStringLiteral("A"), 3, true);
    // Row and column fit a cell of m as well; only the model the index belongs to tells it apart.
    QVERIFY(!m.setData(other.index(0, 1), 5.0, Qt::EditRole));
    QVERIFY(!m.setData(QModelIndex(), 5.0, Qt::EditRole));
    QCOMPARE(Num(m, 0, CBatchResultCol::ColCorrection), 1.0);
    // A role the model does not handle returns true and changes nothing, so true does not mean
    // that a value was stored.
    QVERIFY(m.setData(m.index(0, 1), 5.0, Qt::ToolTipRole));
    QCOMPARE(Num(m, 0, CBatchResultCol::ColCorrection), 1.0);
}

void TestBatchResultCol::signalsWhileQuiet()
{
    CBatchResultCol m;
    QSignalSpy changed(&m, &CBatchResultCol::dataChanged);
    QSignalSpy inserted(&m, &CBatchResultCol::rowsInserted);
    m.AddValue(QStringLiteral("A"), 3, true);
    // Updating is on in a new model, so a new type announces both its row and its data.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(changed.count(), 1);
    m.SetUpdating(false);
    m.AddValue(QStringLiteral("B"), 3, true);
    m.AddValue(QStringLiteral("A"), 3, true);
    // Neither the new type B nor a further value for A is announced while updating is off.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(inserted.count(), 1);
    m.SetUpdating(true);
    // Switching on again sends one signal for the whole table in place of those held back.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(1).at(0).value<QModelIndex>(), m.index(0, 0));
    QCOMPARE(changed.at(1).at(1).value<QModelIndex>(), m.index(1, 12));
    QCOMPARE(m.rowCount(), 2);
}

void TestBatchResultCol::quietFillMatchesOneByOne_data()
{
    // The step before which the quiet model stops updating.
    QTest::addColumn<int>("quietFrom");
    // The step before which both models recalculate; -1 is not reached by the loop.
    QTest::addColumn<int>("recalculateAt");
    const int all = int(std::size(kResultColSteps));
    QTest::newRow("empty model") << 0 << -1;
    QTest::newRow("files already filled") << 9 << -1;
    // Both fall before step 9. The loop switches updating off first, so this Recalculate() already
    // runs in the quiet model, with nothing new to take in.
    QTest::newRow("recalculated before") << 9 << 9;
    QTest::newRow("recalculated while quiet") << 5 << 12;
    // Updating goes off only after the last step. Switching it on again must send the same signals
    // although nothing was added.
    QTest::newRow("nothing while quiet") << all << -1;
}

void TestBatchResultCol::quietFillMatchesOneByOne()
{
    QFETCH(int, quietFrom);
    QFETCH(int, recalculateAt);
    const int all = int(std::size(kResultColSteps));
    CBatchResultCol oneByOne;
    CBatchResultCol quiet;
    QSortFilterProxyModel proxy;
    // The proxy stands in for a view: it is attached before the first value and learns of rows
    // only through the model's signals.
    proxy.setSourceModel(&quiet);
    for (CBatchResultCol *m : {&oneByOne, &quiet}) {
        // One round more than there are steps, so that a quietFrom equal to their number is
        // reached as well.
        for (int i = 0; i <= all; ++i) {
            if (i == quietFrom && m == &quiet)
                m->SetUpdating(false);
            if (i == recalculateAt)
                m->Recalculate();
            if (i < all)
                AddResultColSteps(*m, i, i + 1);
        }
    }
    // Views saw no new rows yet, unless a Recalculate took the values in.
    if (recalculateAt <= quietFrom)
        QCOMPARE(quiet.rowCount(), proxy.rowCount());

    // The spies start here, so the signals of the filling are not counted.
    QSignalSpy reset(&quiet, &CBatchResultCol::modelReset);
    QSignalSpy changed(&quiet, &CBatchResultCol::dataChanged);
    quiet.SetUpdating(true);
    // Rows added while quiet reach the views through one reset instead of one insertion each.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), quiet.index(0, 0));
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>(),
             quiet.index(quiet.rowCount() - 1, CBatchResultCol::ColumnCount - 1));
    // Compared once as the filling left them and once after Recalculate(), so a difference in the
    // sums cannot be hidden by the recalculation.
    CompareModels(oneByOne, quiet);
    oneByOne.Recalculate();
    quiet.Recalculate();
    CompareModels(oneByOne, quiet);
    QCOMPARE(proxy.rowCount(), quiet.rowCount());
    // The proxy has no sorting set and so shows the source's order; a row it missed or misplaced
    // would show here by its name.
    for (int r = 0; r < proxy.rowCount(); ++r)
        QCOMPARE(proxy.index(r, 0).data().toString(), quiet.TypeAt(r));
}

// The entry, outside this namespace, runs this.
int Run(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const int child = args.indexOf(QStringLiteral("--locale-child"));
    // The option counts only with a name behind it; otherwise the normal tests run.
    if (child >= 0 && child + 1 < args.size()) {
        TestBatchResultColInLocale test(args.at(child + 1));
        // The name goes first: removing the option before it would move the name to another place
        // in the list.
        args.removeAt(child + 1);
        args.removeAt(child);
        // The option and its name must be out of the list by now, since QTest would try to read
        // them as its own arguments.
        return QTest::qExec(&test, args);
    }
    TestBatchResultCol test;
    return QTest::qExec(&test, args);
}

#include "tst_batchresultcol.moc"

} // namespace ZERAK_TEST_UNIT

// Hands over to Run() so that the choice between the tests and a locale child is made before QTest
// sees the arguments.
ZERAK_TEST_ENTRY(TestBatchResultCol)
{
    return ZERAK_TEST_UNIT::Run(argc, argv);
}
