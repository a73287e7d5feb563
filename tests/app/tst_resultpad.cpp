// The result pad file: its name rules, its paths, the bytes it holds, the
// reader's tolerance and what loading it does to the material table.
#include "app/resultfiles.h"
#include "identification/materialdetector.h"
#include "tests/support/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

struct SMat
{
    int id;
    int count;
    bool active;
    int groupId;
};

CMaterial *AddMaterial(CMaterialDetector &d, const SMat &s)
{
    auto *m = new CMaterial;
    m->id = s.id;
    m->name = QStringLiteral("M%1").arg(s.id);
    m->runCount = quint32(s.count);
    m->active = s.active;
    m->groupId = s.groupId;
    d.AddMaterial(m);
    return m;
}

// Added out of id order on purpose: the file follows the ids.
const QList<SMat> kTable = {
    {12, 40, true, -1},   // plain
    {3, 0, true, -1},     // no count: not in the pad
    {7, 5, false, -1},    // switched off
    {9, 2, true, 200},    // in a group: written as inactive
    {-4, 1, true, -1},    // ids may be negative
    {250, 1234, true, -1} // larger numbers stay plain
};
const QByteArray kTableBytes = "-4\t1\t1\r\n7\t5\t0\r\n9\t2\t0\r\n12\t40\t1\r\n250\t1234\t1\r\n";

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QString Show(const QList<CResultPad::SLine> &lines)
{
    QStringList parts;
    for (const auto &l : lines)
        parts << QStringLiteral("%1 %2 %3").arg(l.id).arg(l.count).arg(l.active ? 1 : 0);
    return parts.join(QLatin1Char(';'));
}

} // namespace

class TestResultPad : public QObject
{
    Q_OBJECT

private slots:
    void nameRules_data();
    void nameRules();
    void paths_data();
    void paths();
    void fileBytes();
    void roundTrip();
    void parse_data();
    void parse();
    void loadSetsCounts();
    void unwritableAndMissing();
};

void TestResultPad::nameRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "run" << true;
    QTest::newRow("fifteen characters") << "ABCDEFGHIJKLMNO" << true;
    QTest::newRow("blank and minus") << "lot 7-b" << true;
    QTest::newRow("one dot") << "a.b" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("leading slash") << "/etc" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("parent") << ".." << false;
    QTest::newRow("parent below") << "../x" << false;
    QTest::newRow("two dots inside") << "a..b" << false;
}

void TestResultPad::nameRules()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(CResultPad::IsValidName(name), valid);
}

void TestResultPad::paths_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("path");
    const QString f = QStringLiteral("/data/Zerak/results");
    QTest::newRow("name gets the extension") << "run" << f + "/run.SMR";
    QTest::newRow("lower-case extension kept") << "run.smr" << f + "/run.smr";
    QTest::newRow("mixed case kept") << "Run.SmR" << f + "/Run.SmR";
    QTest::newRow("extension inside kept") << "run.SMR.old" << f + "/run.SMR.old";
    QTest::newRow("absolute path") << "/other/run" << "/other/run.SMR";
    QTest::newRow("only the file name counts") << "/x.SMR/run" << "/x.SMR/run.SMR";
}

void TestResultPad::paths()
{
    QFETCH(QString, chosen);
    QFETCH(QString, path);
    QCOMPARE(CResultPad::Folder(QStringLiteral("/data/Zerak")),
             QStringLiteral("/data/Zerak/results"));
    // Without a data folder there is no pad folder, rather than "/results".
    QCOMPARE(CResultPad::Folder(QString()), QString());
    QCOMPARE(CResultPad::SavePath(QStringLiteral("/data/Zerak/results"), QStringLiteral("run")),
             QStringLiteral("/data/Zerak/results/run.SMR"));
    // A name typed with the extension is saved as typed, not as "run.smr.SMR".
    QCOMPARE(CResultPad::SavePath(QStringLiteral("/data/Zerak/results"), QStringLiteral("run.smr")),
             QStringLiteral("/data/Zerak/results/run.smr"));
    QCOMPARE(CResultPad::LoadPath(QStringLiteral("/data/Zerak/results"), chosen), path);
}

void TestResultPad::fileBytes()
{
    CMaterialDetector d(nullptr);
    for (const SMat &s : kTable)
        AddMaterial(d, s);
    QCOMPARE(CResultPad::Format(CResultPad::LinesOf(*d.GetMaterials())), kTableBytes);

    // Nothing counted, nothing written.
    CMaterialDetector empty(nullptr);
    AddMaterial(empty, {1, 0, true, -1});
    QCOMPARE(CResultPad::Format(CResultPad::LinesOf(*empty.GetMaterials())), QByteArray());
}

void TestResultPad::roundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("run.SMR"));

    CMaterialDetector source(nullptr);
    for (const SMat &s : kTable)
        AddMaterial(source, s);
    QVERIFY(CResultPad::Write(path, *source.GetMaterials()));
    QCOMPARE(ReadAll(path), kTableBytes); // "\r\n" exactly, no doubled carriage return

    // Into a table with the same materials, counted differently.
    CMaterialDetector target(nullptr);
    for (const SMat &s : kTable)
        AddMaterial(target, {s.id, 99, !s.active, s.groupId});
    QList<CResultPad::SLine> lines;
    QVERIFY(CResultPad::Read(path, &lines));
    QCOMPARE(lines, CResultPad::LinesOf(*source.GetMaterials()));
    QCOMPARE(CResultPad::Apply(lines, target), 5);

    // Written again, byte for byte the same. The material without a count
    // keeps its 99 here, since loading sets only what the pad names; the
    // window resets the counters before it loads.
    target.FindMaterialById(3)->ResetCounts(0, false);
    const QString again = dir.filePath(QStringLiteral("again.SMR"));
    QVERIFY(CResultPad::Write(again, *target.GetMaterials()));
    QCOMPARE(ReadAll(again), kTableBytes);
}

void TestResultPad::parse_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("lines");
    QTest::newRow("as written") << QByteArray("12\t40\t1\r\n") << "12 40 1";
    QTest::newRow("doubled carriage return") << QByteArray("12\t40\t1\r\r\n5\t6\t0\r\r\n")
                                             << "12 40 1;5 6 0";
    QTest::newRow("line feed only") << QByteArray("12\t40\t1\n5\t6\t0\n") << "12 40 1;5 6 0";
    QTest::newRow("blanks instead of tabs") << QByteArray("  12  40 1\r\n") << "12 40 1";
    QTest::newRow("no final line end") << QByteArray("12\t40\t1") << "12 40 1";
    QTest::newRow("empty lines between") << QByteArray("\r\n\r\n12\t40\t1\r\n\r\n") << "12 40 1";
    QTest::newRow("two numbers change nothing") << QByteArray("12\t40\r\n") << "";
    QTest::newRow("letters") << QByteArray("a\t40\t1\r\nx\r\n") << "";
    QTest::newRow("commas end the numbers") << QByteArray("12,40,1\r\n") << "";
    QTest::newRow("trailing text ignored") << QByteArray("12\t40\t1 extra\r\n") << "12 40 1";
    QTest::newRow("flag other than 0 or 1") << QByteArray("12\t40\t2\r\n") << "12 40 1";
    QTest::newRow("negative id") << QByteArray("-4\t1\t1\r\n") << "-4 1 1";
    QTest::newRow("negative count refused") << QByteArray("12\t-40\t1\r\n") << "";
    QTest::newRow("number beyond int refused") << QByteArray("12\t4294967296\t1\r\n") << "";
    QTest::newRow("int limits") << QByteArray("-2147483648\t2147483647\t0\r\n")
                                << "-2147483648 2147483647 0";
    // A read takes 499 characters: the rest of a longer line is a line of
    // its own, and numbers cut apart there are lost.
    QTest::newRow("long line, rest read apart")
        << (QByteArray("1\t2\t0") + QByteArray(494, ' ') + "4\t5\t1\r\n") << "1 2 0;4 5 1";
    QTest::newRow("long line, numbers cut")
        << (QByteArray(497, ' ') + "12\t40\t1\r\n7\t8\t1\r\n") << "7 8 1";
}

void TestResultPad::parse()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, lines);
    QCOMPARE(Show(CResultPad::Parse(data)), lines);
}

void TestResultPad::loadSetsCounts()
{
    CMaterialDetector d(nullptr);
    CMaterial *a = AddMaterial(d, {12, 7, false, -1});
    CMaterial *b = AddMaterial(d, {5, 3, true, -1});
    a->runPercent = 50.0;
    a->totalCount = 70;

    // Unknown ids are skipped; a material named twice keeps the last line.
    const int applied = CResultPad::Apply(
        CResultPad::Parse("12\t40\t1\r\n99\t1\t1\r\n5\t8\t1\r\n5\t2\t0\r\n"), d);
    QCOMPARE(applied, 3);
    QCOMPARE(a->GetCount(false), 40); // set, not added to the 7
    QVERIFY(a->active);
    QCOMPARE(a->GetPercent(false), 0.0);
    QCOMPARE(a->GetCount(true), 70); // the total stays
    QCOMPARE(b->GetCount(false), 2);
    QVERIFY(!b->active);
}

void TestResultPad::unwritableAndMissing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CMaterialDetector d(nullptr);
    AddMaterial(d, {1, 1, true, -1});
    const QString inMissing = dir.filePath(QStringLiteral("missing/run.SMR"));
    QVERIFY(!CResultPad::Write(inMissing, *d.GetMaterials()));
    QVERIFY(!QFile::exists(inMissing));

    // A disk that fills up mid-write is a failure, not a short pad, and the
    // earlier pad stays as it was.
    const QString earlier = dir.filePath(QStringLiteral("full.SMR"));
    {
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("5\t1\t1\r\n") == 7);
    }
    {
        CFileSizeLimit full(4);
        QString error;
        QVERIFY(!CResultPad::Write(earlier, *d.GetMaterials(), &error));
        QVERIFY(!error.isEmpty());
    }
    QCOMPARE(ReadAll(earlier), QByteArray("5\t1\t1\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("full.SMR")});

    QList<CResultPad::SLine> lines{{1, 1, true}};
    QVERIFY(!CResultPad::Read(dir.filePath(QStringLiteral("none.SMR")), &lines));
    QCOMPARE(lines.size(), 1); // untouched
}

#include "tst_resultpad.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestResultPad)
