// The names of a batch run's files without a window: the run's and the
// jobs' names, every file a run can write, and the stamp that keeps a
// second run of the minute off the first one's files.
#include "batch/batchnames.h"
#include "tests/support/testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

// The tests build on one another: a stamp counts as taken when one of the names BatchRunFiles()
// lists for the run stands in the folder, so the first test fixes that list and the other two
// plant names from it, or close to it, and ask FreeBatchStamp() for an answer. Plain stamp first,
// then "-2", "-3" and so on up to kMaxStampCounter.
class TestBatchNames : public QObject
{
    Q_OBJECT

private slots:
    void batchRunFiles();
    void freeBatchStamp_data();
    void freeBatchStamp();
    void everyCounterTaken();
};

void TestBatchNames::batchRunFiles()
{
    // The folder comes with its closing slash and the name is put straight behind it.
    const QString base = CBatchNames::BatchRunBase(
        QStringLiteral("/m/D/"), QStringLiteral("Run"), QStringLiteral("2016-03-01[09-05]"));
    QCOMPARE(base, QStringLiteral("/m/D/Run(2016-03-01[09-05])"));
    // The job number counts from 1 and keeps jobs with the same template apart: {"T1", "T1"} below
    // gives -T1-1 and -T1-2.
    QCOMPARE(CBatchNames::BatchJobBase(base, QStringLiteral("T2"), 2),
             base + QStringLiteral("-T2-2"));
    QCOMPARE(CBatchNames::BatchSummaryPath(base), base + QStringLiteral("-summary.csv"));
    // Every file whatever the batch saves; the run ends at an empty entry.
    QCOMPARE(CBatchNames::BatchRunFiles(base, {"T1", "T1", "", "T3"}),
             QStringList({base + "-T1-1.msr", base + "-T1-1.csv", base + "-T1-1.png",
                          base + "-T1-2.msr", base + "-T1-2.csv", base + "-T1-2.png",
                          base + "-summary.csv", base + "-summary-stats.csv"}));
    // Without jobs the two summary names remain, so even such a run has names to keep free.
    QCOMPARE(CBatchNames::BatchRunFiles(base, {}),
             QStringList({base + "-summary.csv", base + "-summary-stats.csv"}));
}

void TestBatchNames::freeBatchStamp_data()
{
    QTest::addColumn<QStringList>("present"); // files in the folder; "x->y" a link x to y
    QTest::addColumn<QStringList>("templates");
    QTest::addColumn<QString>("expected");

    const QStringList t{"T1", "T2", "T3"};
    const QString s = QStringLiteral("2016-03-01[09-05]");
    // The counter starts at 2; the first run carries the bare stamp, with no "-1".
    const QString s2 = s + QStringLiteral("-2");
    QTest::newRow("first run of the minute") << QStringList{} << t << s;
    QTest::newRow("a whole run before")
        << QStringList{"Run(" + s + ")-T1-1.msr", "Run(" + s + ")-T1-1.csv",
                       "Run(" + s + ")-T1-1.png", "Run(" + s + ")-summary.csv"}
        << t << s2;
    // One file is enough to block a stamp, also when it belongs to the last job and not to the
    // first.
    QTest::newRow("only the last job's picture")
        << QStringList{"Run(" + s + ")-T3-3.png"} << t << s2;
    QTest::newRow("only a job's measurement") << QStringList{"Run(" + s + ")-T2-2.msr"} << t << s2;
    QTest::newRow("only the summary's statistics")
        << QStringList{"Run(" + s + ")-summary-stats.csv"} << t << s2;
    // The bare stamp is blocked by a summary and "-2" by a job's file, so the search goes on to
    // "-3".
    QTest::newRow("two runs before")
        << QStringList{"Run(" + s + ")-summary.csv", "Run(" + s2 + ")-T1-1.csv"} << t
        << s + QStringLiteral("-3");
    // The lowest free counter wins, not the highest one plus 1: "-3" is there and "-2" is still
    // returned.
    QTest::newRow("a gap is filled")
        << QStringList{"Run(" + s + ")-summary.csv", "Run(" + s + "-3)-summary.csv"} << t << s2;
    // Near misses: another run name, a job number or template that does not fit T1, T2, T3, a
    // missing or different ending, and text after the ending.
    QTest::newRow("other names do not count")
        << QStringList{"Other(" + s + ")-summary.csv", "Run(" + s + ")-T1-4.msr",
                       "Run(" + s + ")-T4-1.msr",      "Run(" + s + ").csv",
                       "Run(" + s + ")-summary.txt",   "Run(" + s + ")-T1-1.msr.bak"}
        << t << s;
    // The job list stops at the empty entry, so T3 as job 3 is no file of this run and cannot
    // block it.
    QTest::newRow("a job after an empty entry never runs")
        << QStringList{"Run(" + s + ")-T3-3.msr"} << QStringList{"T1", "", "T3"} << s;
    // The name is occupied although the link leads nowhere; a check that follows links, as
    // QFile::exists() does, would call it free.
    QTest::newRow("a dangling link is taken")
        << QStringList{"Run(" + s + ")-T1-1.png->gone"} << t << s2;
    QTest::newRow("a folder is taken") << QStringList{"Run(" + s + ")-summary.csv/"} << t << s2;
}

void TestBatchNames::freeBatchStamp()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, templates);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(testutil::Plant(dir.path(), present));
    // QDir leaves out links with a missing target unless QDir::System is given, and one row plants
    // such a link.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System);

    QCOMPARE(CBatchNames::FreeBatchStamp(dir.path(), QStringLiteral("Run"),
                                               QStringLiteral("2016-03-01[09-05]"), templates),
             expected);
    // Only a stamp is chosen; nothing is written or reserved.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System), before);
}

void TestBatchNames::everyCounterTaken()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString stamp = QStringLiteral("2016-03-01[09-05]");
    // Mirrors the rule for stamps: 1 stands for the bare stamp, 2 and up are appended.
    const auto summary = [&](int n) {
        const QString counted = n == 1 ? stamp : stamp + QStringLiteral("-%1").arg(n);
        return dir.filePath(QStringLiteral("Run(%1)-summary.csv").arg(counted));
    };
    // Stops one short of the maximum, so that the last counter is the only one left.
    for (int n = 1; n < CBatchNames::kMaxStampCounter; ++n)
        QVERIFY(testutil::WriteFile(summary(n), QByteArray()));
    QCOMPARE(CBatchNames::FreeBatchStamp(dir.path(), QStringLiteral("Run"), stamp, {"T1"}),
             stamp + QStringLiteral("-%1").arg(CBatchNames::kMaxStampCounter));
    // With the last counter taken as well the answer is an empty string, which a caller must tell
    // from a usable stamp.
    QVERIFY(testutil::WriteFile(summary(CBatchNames::kMaxStampCounter), QByteArray()));
    QCOMPARE(CBatchNames::FreeBatchStamp(dir.path(), QStringLiteral("Run"), stamp, {"T1"}),
             QString());
}

#include "tst_batchnames.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestBatchNames)
