// Counting of map spectra in runs of one material and the segments the
// counted ones paint; the packages of a run the window declined.
#include "app/declinedrun.h"
#include "app/runcounter.h"
#include "link/devicepackage.h"

#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// The owner's bookkeeping, as a measurement starts it.
struct SBook
{
    int lastId = CRunCounter::kNoMaterial;
    int runLength = 0;
    int latestIndex = 0;
    int segmentStartY = 0;
    int segmentX = 0;
    CRunCounter Counter()
    {
        return CRunCounter(lastId, runLength, latestIndex, segmentStartY, segmentX);
    }
};

} // namespace

class TestRunCounter : public QObject
{
    Q_OBJECT

private slots:
    void counting_data();
    void counting();
    void segments();
    void newIndexStartsSegment();
    void freshRunSameIndex();
    void declinedRun_data();
    void declinedRun();
};

void TestRunCounter::counting_data()
{
    QTest::addColumn<QString>("materials");
    QTest::addColumn<int>("scanValidation");
    QTest::addColumn<QString>("counted");

    QTest::newRow("2: A A A B A A") << "AAABAA" << 2 << "-++--+";
    QTest::newRow("1: every spectrum, also after a change") << "AABBAB" << 1 << "++++++";
    QTest::newRow("3: short runs count nothing") << "AABBAAAAB" << 3 << "------++-";
    QTest::newRow("3: long run") << "AAAAAA" << 3 << "--++++";
    QTest::newRow("0 counts like 1") << "ABAB" << 0 << "++++";
    QTest::newRow("negative counts like 1") << "AAB" << -4 << "+++";
}

void TestRunCounter::counting()
{
    QFETCH(QString, materials);
    QFETCH(int, scanValidation);
    QFETCH(QString, counted);
    SBook book;
    QString seen;
    for (int i = 0; i < materials.size(); ++i) {
        CRunCounter runs = book.Counter();
        runs.Place(i, 100 + 10 * i, 1000);
        SMapSegment segment;
        seen += runs.Next(materials[i].unicode(), 100 + 10 * i, 110 + 10 * i, scanValidation,
                          &segment)
                    ? QLatin1Char('+')
                    : QLatin1Char('-');
    }
    QCOMPARE(seen, counted);
}

// One scan line (measurement index 7) with validation 2: the first counted
// spectrum paints from the start of its run, every further one from where
// the previous segment ended; a change of material begins at its own y.
void TestRunCounter::segments()
{
    SBook book;
    struct Step
    {
        int material, yFrom, yTo, x;
        bool counted;
        SMapSegment segment;
    } steps[] = {
        {1, 100, 110, 1000, false, {}},
        {1, 110, 120, 1001, true, {1, 7, 100, 120, 1001}},
        {1, 120, 130, 1002, true, {1, 7, 110, 130, 1002}},
        {2, 130, 140, 1003, false, {}},
        {2, 140, 150, 1004, true, {2, 7, 130, 150, 1004}},
    };
    for (const Step &step : steps) {
        CRunCounter runs = book.Counter();
        runs.Place(7, step.yFrom, step.x);
        SMapSegment segment{-9, -9, -9, -9, -9};
        QCOMPARE(runs.Next(step.material, step.yFrom, step.yTo, 2, &segment), step.counted);
        if (!step.counted)
            continue;
        QCOMPARE(segment.key, step.segment.key);
        QCOMPARE(segment.index, step.segment.index);
        QCOMPARE(segment.yFrom, step.segment.yFrom);
        QCOMPARE(segment.yTo, step.segment.yTo);
        QCOMPARE(segment.x, step.segment.x);
    }
    QCOMPARE(book.lastId, 2);
    QCOMPARE(book.runLength, 1);
}

void TestRunCounter::newIndexStartsSegment()
{
    SBook book;
    for (int y : {100, 110, 120}) {
        CRunCounter runs = book.Counter();
        runs.Place(1, y, 1000);
        runs.Next(5, y, y + 10, 2, nullptr);
    }
    QCOMPARE(book.segmentStartY, 120);

    // The next scan line, same material: its first spectrum starts there.
    CRunCounter runs = book.Counter();
    runs.Place(2, 900, 1020);
    QCOMPARE(book.latestIndex, 2);
    QCOMPARE(book.segmentStartY, 900);
    QCOMPARE(book.segmentX, 1020);
    SMapSegment segment;
    QVERIFY(runs.Next(5, 900, 910, 2, &segment));
    QCOMPARE(segment.index, 2);
    QCOMPARE(segment.yFrom, 900);
    QCOMPARE(segment.yTo, 910);
    QCOMPARE(segment.x, 1020);
}

// Without a run under way (validation 1 leaves none), even a spectrum of
// the same index starts a segment of its own.
void TestRunCounter::freshRunSameIndex()
{
    SBook book;
    book.latestIndex = 3;
    book.segmentStartY = 50;
    CRunCounter runs = book.Counter();
    runs.Place(3, 200, 1000);
    QCOMPARE(book.segmentStartY, 200);

    QVERIFY(runs.Next(4, 200, 210, 1, nullptr));
    QCOMPARE(book.runLength, 0);
    runs.Place(3, 210, 1001);
    QCOMPARE(book.segmentStartY, 210);
    QCOMPARE(book.segmentX, 1001);

    // Within a run the segment keeps its start and follows the x column.
    book.runLength = 1;
    runs.Place(3, 220, 1002);
    QCOMPARE(book.segmentStartY, 210);
    QCOMPARE(book.segmentX, 1002);
}

// Events in upper case: D declined, G a job's start given up, A the
// window's own start asked, L link lost. Packages in lower case: s a
// measured spectrum, r a reference, t a start report, p paused, f finish,
// o any other. For each package: T taken, D dropped, S dropped and the
// device told to stop.
void TestRunCounter::declinedRun_data()
{
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("verdicts");
    QTest::newRow("nothing declined") << "stpfo" << "TTTTT";
    QTest::newRow("dropped until its end") << "Dsptfs" << "DDDDT";
    QTest::newRow("references and others pass") << "Dro" << "TT";
    QTest::newRow("own start asked") << "DAsts" << "DTT";
    QTest::newRow("own start after a given-up job") << "GAts" << "TT";
    QTest::newRow("given-up job begins late") << "Gtsfs" << "SDDT";
    QTest::newRow("still reported over a link drop") << "DLsst" << "SDD";
    QTest::newRow("begun afresh after the drop") << "DLts" << "TT";
    QTest::newRow("own start asked over a link drop") << "DLAsts" << "DTT";
    QTest::newRow("link lost with nothing declined") << "Lts" << "TT";
}

void TestRunCounter::declinedRun()
{
    QFETCH(QString, events);
    QFETCH(QString, verdicts);
    const QMap<QChar, QPair<int, int>> packages{
        {QLatin1Char('s'), {VSK_PKG_SPECTRUM, VSK_SPEC_MEASURED_TARGET}},
        {QLatin1Char('r'), {VSK_PKG_SPECTRUM, VSK_SPEC_CURRENT_REFERENCE}},
        {QLatin1Char('t'), {VSK_PKG_START_MEASURE, 0}},
        {QLatin1Char('p'), {VSK_PKG_MEASURE_PAUSED, 0}},
        {QLatin1Char('f'), {VSK_PKG_FINISH_MEASURE, 0}},
        {QLatin1Char('o'), {VSK_PKG_STATUS, 0}}};
    CDeclinedRun run;
    QString seen;
    for (const QChar e : events) {
        if (e == QLatin1Char('D'))
            run.Declined();
        else if (e == QLatin1Char('G'))
            run.StartGivenUp();
        else if (e == QLatin1Char('A'))
            run.OwnStartAsked();
        else if (e == QLatin1Char('L'))
            run.LinkLost();
        else {
            QVERIFY(packages.contains(e));
            const QPair<int, int> p = packages.value(e);
            switch (run.OnPackage(p.first, p.second)) {
            case CDeclinedRun::EVerdict::Take:
                seen += QLatin1Char('T');
                break;
            case CDeclinedRun::EVerdict::Drop:
                seen += QLatin1Char('D');
                break;
            case CDeclinedRun::EVerdict::DropAndStop:
                seen += QLatin1Char('S');
                break;
            }
        }
    }
    QCOMPARE(seen, verdicts);
}

#include "tst_runcounter.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestRunCounter)
