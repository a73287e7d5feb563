/*
 * Checks how CMaterialDetector::Load turns an XML definition, and the net data files it names,
 * into materials, rank limits, networks and detector definitions. The tests join XML fragments or
 * take a generated definition, put it into a temporary folder, load it and compare the detector's
 * tables, in several cases also the text that went to stderr. The folder is new for every test
 * function and data row, so no test depends on files of another; within a test the net files have
 * to exist before the load. A load that returns true may still have left things out: unknown
 * elements and refused networks do not make it fail.
 */
#include "core/spectrum.h"
#include "identification/materialdetector.h"
#include "identification/simplemlp.h"
#include "tests/support/identification/netfixture.h"

#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>
#include <unistd.h>

namespace ZERAK_TEST_UNIT {

using namespace netfixture;

namespace {

// Collects what is written to file descriptor 2 while it lives.
class StderrCapture
{
public:
    // Redirects at descriptor level, so output is caught whether it comes through the stdio stream
    // or straight from a write to descriptor 2.
    StderrCapture()
    {
        // The temporary file has a valid handle only once it is open, and dup2 below needs that
        // handle.
        m_file.open();
        // Text still buffered in stderr belongs to the time before the capture; without this flush
        // it would end up in the file.
        std::fflush(stderr);
        m_saved = dup(2);
        dup2(m_file.handle(), 2);
    }
    ~StderrCapture() { Stop(); }

    // Puts the old descriptor back and returns the captured text. Only the first call does the
    // work; later ones, including the one from the destructor, find m_saved at -1 and return the
    // stored text again.
    QByteArray Stop()
    {
        if (m_saved >= 0) {
            // Pushes buffered text into the file while descriptor 2 still points there; after the
            // dup2 it would go to the real stderr and be missing from the result.
            std::fflush(stderr);
            dup2(m_saved, 2);
            close(m_saved);
            m_saved = -1;
            // Descriptor 2 shared its file position with m_file, so the writes left it at the end;
            // reading has to start from the beginning.
            m_file.seek(0);
            m_text = m_file.readAll();
        }
        return m_text;
    }

private:
    QTemporaryFile m_file;
    // Duplicate of the original descriptor 2, owned by this object while it is 0 or greater; -1
    // means nothing is left to restore.
    int m_saved = -1;
    QByteArray m_text;
};

// Net data file of a 2-input, 3-output score net under dir/sub/name.
void WriteNet(const QString &dir, const QString &sub, const QString &name)
{
    // Three scores and three ids give three outputs, which together with the 2 inputs match the
    // default counts of Network(). A failing QVERIFY leaves only this helper, not the test that
    // called it.
    const Net net = ScoreNet(name, 2, {90, 20, 5}, {1, 2, 3});
    QVERIFY(WriteBytes(dir + '/' + sub + '/' + name, NetDataText(net)));
}

// Builds one Network element. The counts are what the definition claims, independent of what the
// data file holds, so a test can make the two disagree. The texts go in unescaped and must not
// contain markup characters.
QByteArray Network(const QByteArray &name, const QByteArray &dataFile, int inputs = 2,
                   int outputs = 3, const QByteArray &results = QByteArray())
{
    return "<Network><Name>" + name + "</Name><DataFile>" + dataFile + "</DataFile><InputNeurons>"
           + QByteArray::number(inputs) + "</InputNeurons><OutputNeurons>"
           + QByteArray::number(outputs) + "</OutputNeurons><NetResults>" + results
           + "</NetResults></Network>";
}

// Two materials, PE under 1 and PP under 2; only PP is modifyable. Tests rely on the count of 2
// and on these names when they resolve handler conditions.
const QByteArray kMaterials =
    "<Materials>"
    "<Material><Name>PE</Name><ID>1</ID><Modifyable>0</Modifyable></Material>"
    "<Material><Name>PP</Name><ID>2</ID><Modifyable>1</Modifyable></Material>"
    "</Materials>";
// Sets the network folder, which the detector reports as "net/", and the limits 50 and 30. It has
// to stand before the Networks section if the data files are to be looked up in that folder.
const QByteArray kConfig = "<Config><NetworkDir>net</NetworkDir><RankList>"
                           "<Rank><Limit>50</Limit></Rank><Rank><Limit>30</Limit></Rank>"
                           "</RankList></Config>";

} // namespace

// Qt Test runs init() before each test function and again before each row of its _data function,
// so every run starts with a new folder that holds only net/a.net.
class TestDefinitionLoader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void generatedDefinition();
    void elementNamesIgnoreCase_data();
    void elementNamesIgnoreCase();
    void materials_data();
    void materials();
    void rankLimits_data();
    void rankLimits();
    void networkFolderOrder();
    void minMaxPixel_data();
    void minMaxPixel();
    void networkCounts_data();
    void networkCounts();
    void resultHandlers();
    void duplicatesReplace();
    void messages_data();
    void messages();
    void failedLoadKeepsWhatWasRead();
    void missingLimitsDoNotCrash();

private:
    // Writes the definition text into the test folder and loads it.
    bool LoadText(CMaterialDetector &detector, const QByteArray &xml, QByteArray *err = nullptr);

    // Held by pointer so that init() can swap in a new folder; the reset deletes the previous
    // object, which removes its folder and files.
    QScopedPointer<QTemporaryDir> m_dir;
};

void TestDefinitionLoader::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    WriteNet(m_dir->path(), "net", "a.net");
}

// Returns false both when the file cannot be written and when the load fails; in the first case
// err stays untouched. The stderr text is captured even if the caller does not ask for it, which
// keeps expected messages out of the test output.
bool TestDefinitionLoader::LoadText(CMaterialDetector &detector, const QByteArray &xml,
                                    QByteArray *err)
{
    const QString file = m_dir->filePath("vesk.xml");
    if (!WriteBytes(file, xml))
        return false;
    // Starts after the file is written, so the text holds only what Load prints.
    StderrCapture capture;
    const bool ok = detector.Load(file, m_dir->path());
    const QByteArray text = capture.Stop();
    if (err)
        *err = text;
    return ok;
}

// Loads a complete definition from the fixture and compares each table of the detector with it, as
// the reference case for the narrower tests below.
void TestDefinitionLoader::generatedDefinition()
{
    const Definition def = SmallDefinition();
    const QString file = Write(def, m_dir->path());
    CMaterialDetector detector(nullptr);
    QVERIFY(detector.Load(file, m_dir->path()));
    QVERIFY(detector.loaded);
    QCOMPARE(detector.GetMaterials()->keys(), (QList<int>{1, 2, 3, 11, 12}));
    QVERIFY(detector.FindMaterialById(11)->modifyable);
    QVERIFY(!detector.FindMaterialById(12)->modifyable);
    QCOMPARE(detector.RankLimits(), (QVector<int>{50, 30, 10}));
    QCOMPARE(detector.NetworkFolder(), QString("net/"));
    QCOMPARE(detector.BaseFolder(), m_dir->path() + '/');
    QCOMPARE(detector.Networks().keys(), (QStringList{"a", "b", "c"}));
    CSimpleMLP *a = detector.Networks().value("a");
    QCOMPARE(a->Inputs(), 2);
    QCOMPARE(a->Outputs(), 3);
    QCOMPARE(a->OutputMaterial(2), 3);
    // The MinMaxPixel range comes first: NetResults are applied before the
    // data file is read.
    QCOMPARE(a->PixelRanges().size(), 4);
    // One range from the definition plus one for each of the three outputs in the data file make
    // four. Index 0 is therefore the definition's 5-9, and index 3 is the file's line for output
    // 2, which maps to material 3.
    QCOMPARE(a->PixelRanges()[0].first, 5);
    QCOMPARE(a->PixelRanges()[0].last, 9);
    QCOMPARE(a->PixelRanges()[3].materialId, 3);
    QCOMPARE(detector.Detectors().keys(), (QStringList{"rnd", "std"}));
    const CDetectorDef *std = detector.Detectors().value("std");
    QCOMPARE(std->displayName, QString("Standard"));
    QCOMPARE(std->controlName, QString("btnStd"));
    QCOMPARE(std->net, QString("a"));
    // Handlers are keyed by the id of the material their condition names, not by their position in
    // the list.
    QCOMPARE(std->resultHandlers.keys(), QList<int>{1});
    QCOMPARE(std->resultHandlers[1].net, QString("b"));
    QVERIFY(std->resultHandlers[1].modifyable);
    // Loading selects nothing; a current detector exists only after SelectDetector.
    QVERIFY(!detector.CurrentDetector());
}

void TestDefinitionLoader::elementNamesIgnoreCase_data()
{
    QTest::addColumn<bool>("upper");
    QTest::newRow("capitals") << true;
    QTest::newRow("small letters") << false;
}

void TestDefinitionLoader::elementNamesIgnoreCase()
{
    QFETCH(bool, upper);
    // Touches each section once, so that a name compared with regard to case would show up as a
    // missing entry in one of the checks below.
    QByteArray xml = "<Vesk>" + kMaterials + kConfig + "<Networks>"
                     + Network("n", "a.net", 2, 3,
                               "<NetResult><NeuroOut>0</NeuroOut><MaterialID>1</MaterialID>"
                               "<MinMaxPixel>2-4</MinMaxPixel></NetResult>")
                     + "</Networks><Detectors><Detector><Name>d</Name><Net>n</Net>"
                       "<ResultHandlers><ResultHandler><Condition>PP</Condition><Net>n</Net>"
                       "<Modifyable>1</Modifyable></ResultHandler></ResultHandlers>"
                       "</Detector></Detectors></Vesk>";
    // Only the tags change case; texts keep theirs.
    QByteArray changed;
    // True from a "<" up to the next ">". This simple scan is enough because the XML here has no
    // attributes, comments or "<" inside texts.
    bool inTag = false;
    for (char c : xml) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        // With upper set, "<Name>d</Name>" becomes "<NAME>d</NAME>": the text d stays, since names
        // and file names such as a.net are still needed as written.
        changed +=
            inTag ? (upper ? QChar(c).toUpper().toLatin1() : QChar(c).toLower().toLatin1()) : c;
    }
    CMaterialDetector detector(nullptr);
    QVERIFY(LoadText(detector, changed));
    QCOMPARE(detector.GetMaterials()->size(), 2);
    QVERIFY(detector.FindMaterialById(2)->modifyable);
    QCOMPARE(detector.RankLimits(), (QVector<int>{50, 30}));
    CSimpleMLP *net = detector.Networks().value("n");
    QVERIFY(net);
    // One MinMaxPixel range and three from the data file, so both the NetResult and the file were
    // read.
    QCOMPARE(net->PixelRanges().size(), 4);
    // The condition PP was resolved to its material id 2.
    QCOMPARE(detector.Detectors().value("d")->resultHandlers.keys(), QList<int>{2});
}

void TestDefinitionLoader::materials_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QStringList>("names");

    // A missing ID does not drop the material; it takes key 0, and the next one is read normally.
    QTest::newRow("without ID stored under 0")
        << QByteArray("<Vesk><Materials><Material><Name>Air</Name></Material>"
                      "<Material><Name>PE</Name><ID>1</ID></Material></Materials></Vesk>")
        << QList<int>{0, 1} << QStringList{"Air", "PE"};
    QTest::newRow("ID text not a number reads 0")
        << QByteArray("<Vesk><Materials><Material><Name>X</Name><ID>seven</ID></Material>"
                      "</Materials></Vesk>")
        << QList<int>{0} << QStringList{"X"};
    QTest::newRow("negative ids") << QByteArray("<Vesk><Materials><Material><Name>Hi</Name><ID>-3"
                                                "</ID></Material></Materials></Vesk>")
                                  << QList<int>{-3} << QStringList{"Hi"};
    // Note ends the reading of Materials, so PP after it is not stored, yet the load as a whole
    // still succeeds.
    QTest::newRow("other element ends the section")
        << QByteArray("<Vesk><Materials><Material><Name>PE</Name><ID>1</ID></Material>"
                      "<Note>x</Note><Material><Name>PP</Name><ID>2</ID></Material>"
                      "</Materials></Vesk>")
        << QList<int>{1} << QStringList{"PE"};
    // Sections are found by their own name: neither the root's name nor the extra level Deep keeps
    // Materials from being read.
    QTest::newRow("another root element")
        << QByteArray("<Other><Deep><Materials><Material><Name>PE</Name><ID>1</ID></Material>"
                      "</Materials></Deep></Other>")
        << QList<int>{1} << QStringList{"PE"};
    // Colour comes first and ends the reading of this material, so Name and ID behind it are not
    // taken. The entry is stored all the same, with id 0 and an empty name.
    QTest::newRow("unknown elements inside a material")
        << QByteArray("<Vesk><Materials><Material><Colour>red</Colour><Name>PE</Name><ID>4</ID>"
                      "</Material></Materials></Vesk>")
        << QList<int>{0} << QStringList{""};
}

void TestDefinitionLoader::materials()
{
    QFETCH(QByteArray, xml);
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, names);
    CMaterialDetector detector(nullptr);
    QVERIFY(LoadText(detector, xml));
    QCOMPARE(detector.GetMaterials()->keys(), ids);
    QStringList got;
    // Iterates in the same order as keys(), so names and ids of a row correspond by position;
    // qAsConst keeps the loop from detaching the container.
    for (CMaterial *m : qAsConst(*detector.GetMaterials()))
        got << m->name;
    QCOMPARE(got, names);
}

void TestDefinitionLoader::rankLimits_data()
{
    QTest::addColumn<QByteArray>("rankList");
    QTest::addColumn<QVector<int>>("limits");
    // The rank without a limit leaves no gap: 10 moves up to index 1, so an index in the result is
    // not the position of the Rank element.
    QTest::newRow("second rank without a limit")
        << QByteArray("<Rank><Limit>60</Limit></Rank><Rank></Rank><Rank><Limit>10</Limit></Rank>")
        << QVector<int>{60, 10};
    QTest::newRow("last limit of a rank counts")
        << QByteArray("<Rank><Limit>60</Limit><Limit>70</Limit></Rank>") << QVector<int>{70};
    // -1 counts as no limit at all, just like a missing Limit element.
    QTest::newRow("limit -1 adds nothing")
        << QByteArray("<Rank><Limit>-1</Limit></Rank><Rank><Limit>5</Limit></Rank>")
        << QVector<int>{5};
    // Unreadable text becomes 0, and 0 is kept as a real limit, unlike -1.
    QTest::newRow("limit text reads 0")
        << QByteArray("<Rank><Limit>high</Limit></Rank>") << QVector<int>{0};
    QTest::newRow("empty list") << QByteArray() << QVector<int>{};
}

void TestDefinitionLoader::rankLimits()
{
    QFETCH(QByteArray, rankList);
    QFETCH(QVector<int>, limits);
    CMaterialDetector detector(nullptr);
    QVERIFY(
        LoadText(detector, "<Vesk><Config><RankList>" + rankList + "</RankList></Config></Vesk>"));
    QCOMPARE(detector.RankLimits(), limits);
}

// The folder in effect when a Network element is read decides where its data file is looked up, so
// the order of Config and Networks matters. Three loads with the same detector, with one copy of
// the file removed before each repeat, show which copy was used.
void TestDefinitionLoader::networkFolderOrder()
{
    // The net data file both directly in the definition's folder and in
    // "net".
    WriteNet(m_dir->path(), ".", "top.net");
    WriteNet(m_dir->path(), "net", "top.net");
    const QByteArray networksFirst =
        "<Vesk><Networks>" + Network("n", "top.net") + "</Networks>" + kConfig + "</Vesk>";
    CMaterialDetector detector(nullptr);
    QVERIFY(LoadText(detector, networksFirst));
    // No folder yet: the file next to the definition was read.
    QVERIFY(detector.Networks().contains("n"));
    QCOMPARE(detector.NetworkFolder(), QString("net/"));

    // The next load keeps the folder of this one until its Config comes.
    QVERIFY(QFile::remove(m_dir->filePath("top.net")));
    // Only net/top.net is left now, so finding the network proves that "net/" was carried over
    // from the load before.
    QVERIFY(LoadText(detector, networksFirst));
    QVERIFY(detector.Networks().contains("n"));
    // With both copies gone the same load still returns true but has no network, which confirms
    // that the second load did read the file in "net".
    QVERIFY(QFile::remove(m_dir->filePath("net/top.net")));
    QVERIFY(LoadText(detector, networksFirst));
    QVERIFY(!detector.Networks().contains("n"));
}

void TestDefinitionLoader::minMaxPixel_data()
{
    QTest::addColumn<QByteArray>("texts");
    QTest::addColumn<QVector<int>>("bounds"); // first, last pairs, in order

    QTest::newRow("5-9") << QByteArray("<MinMaxPixel>5-9</MinMaxPixel>") << QVector<int>{5, 9};
    // The missing part after the dash reads 0, so the range is stored with its last pixel below
    // its first.
    QTest::newRow("5- holds no pixel")
        << QByteArray("<MinMaxPixel>5-</MinMaxPixel>") << QVector<int>{5, 0};
    // Without a dash the text gives no range at all, not a range of one pixel.
    QTest::newRow("without - left out")
        << QByteArray("<MinMaxPixel>5</MinMaxPixel>") << QVector<int>{};
    QTest::newRow("several in order")
        << QByteArray("<MinMaxPixel>1-3</MinMaxPixel><MinMaxPixel>20-32</MinMaxPixel>")
        << QVector<int>{1, 3, 20, 32};
    // Both parts read 0, which still makes a range that is stored.
    QTest::newRow("not numbers") << QByteArray("<MinMaxPixel>a-b</MinMaxPixel>")
                                 << QVector<int>{0, 0};
}

// Fixes the order of the ranges: those of the definition come first in document order, then the
// three from the data file.
void TestDefinitionLoader::minMaxPixel()
{
    QFETCH(QByteArray, texts);
    QFETCH(QVector<int>, bounds);
    CMaterialDetector detector(nullptr);
    QVERIFY(
        LoadText(detector, "<Vesk>" + kConfig + "<Networks>"
                               + Network("n", "a.net", 2, 3,
                                         "<NetResult><NeuroOut>1</NeuroOut><MaterialID>7"
                                         "</MaterialID>"
                                             + texts
                                             + "</NetResult><NetResult><MaterialID>8</MaterialID>"
                                               "<MinMaxPixel>2-2</MinMaxPixel></NetResult>")
                               + "</Networks></Vesk>"));
    CSimpleMLP *net = detector.Networks().value("n");
    QVERIFY(net);
    QCOMPARE(net->OutputMaterial(1), 7);
    // The NetResult without NeuroOut maps nothing but keeps its range.
    QCOMPARE(net->OutputMaterials().size(), 1);
    // For the row "several in order" bounds has 4 numbers, so defined is 2 and 2 + 1 + 3 = 6
    // ranges are expected: 0 and 1 for material 7, 2 for material 8, and 3 to 5 for the file's
    // outputs 0 to 2.
    const int defined = bounds.size() / 2;
    QCOMPARE(net->PixelRanges().size(), defined + 1 + 3);
    for (int i = 0; i < defined; ++i) {
        QCOMPARE(net->PixelRanges()[i].materialId, 7);
        QCOMPARE(net->PixelRanges()[i].first, bounds[2 * i]);
        QCOMPARE(net->PixelRanges()[i].last, bounds[2 * i + 1]);
    }
    QCOMPARE(net->PixelRanges()[defined].materialId, 8);
    // The data file's line for output 1 takes the id output 1 maps to.
    QCOMPARE(net->PixelRanges()[defined + 2].materialId, 7);
    // No NetResult maps output 0, so its line from the file carries id 0.
    QCOMPARE(net->PixelRanges()[defined + 1].materialId, 0);
}

// A refused network is silent except when it claims more than 32 inputs; the column message marks
// those rows.
void TestDefinitionLoader::networkCounts_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<int>("outputs");
    QTest::addColumn<QString>("dataFile");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("message");

    QTest::newRow("matching") << 2 << 3 << "a.net" << true << false;
    QTest::newRow("data file missing") << 2 << 3 << "none.net" << false << false;
    QTest::newRow("data file is a folder") << 2 << 3 << "." << false << false;
    QTest::newRow("no inputs") << 0 << 3 << "a.net" << false << false;
    QTest::newRow("negative outputs") << 2 << -3 << "a.net" << false << false;
    // The file written by init() has 3 outputs, so a claim of 4 cannot be filled from it.
    QTest::newRow("more outputs than the file") << 2 << 4 << "a.net" << false << false;
    QTest::newRow("4096 outputs, small file") << 2 << 4096 << "a.net" << false << false;
    QTest::newRow("outputs above 4096") << 2 << 100000 << "a.net" << false << false;
    // One above the 32 pixels a spectrum can have, the smallest count that brings the message.
    QTest::newRow("33 inputs") << 33 << 3 << "a.net" << false << true;
    QTest::newRow("huge inputs") << 2000000000 << 3 << "a.net" << false << true;
}

void TestDefinitionLoader::networkCounts()
{
    QFETCH(int, inputs);
    QFETCH(int, outputs);
    QFETCH(QString, dataFile);
    QFETCH(bool, kept);
    QFETCH(bool, message);
    CMaterialDetector detector(nullptr);
    QByteArray err;
    // The load has to succeed in every row: a refused network is left out, while the detector that
    // names it stays in the definition.
    QVERIFY(LoadText(detector,
                     "<Vesk>" + kMaterials + kConfig + "<Networks>"
                         + Network("big", dataFile.toUtf8(), inputs, outputs,
                                   "<NetResult><NeuroOut>0</NeuroOut><MaterialID>1</MaterialID>"
                                   "</NetResult>")
                         + "</Networks><Detectors><Detector><Name>d</Name><Net>big</Net>"
                           "</Detector></Detectors></Vesk>",
                     &err));
    QCOMPARE(detector.Networks().contains("big"), kept);
    if (message) {
        QCOMPARE(err, "Error: Network big in file " + m_dir->filePath("vesk.xml").toLocal8Bit()
                          + ": " + QByteArray::number(inputs)
                          + " input neurons, but a spectrum has at most 32 pixels\n");
    } else {
        QCOMPARE(err, QByteArray());
    }
    // A definition naming a refused network identifies nothing.
    detector.SelectDetector("d");
    CSpectrum spectrum;
    // A default spectrum is enough here, because only whether Detect returns a material counts,
    // and that has to follow kept.
    QCOMPARE(detector.Detect(&spectrum) != nullptr, kept);
}

// Conditions are matched with material names regardless of case, so pe and pp give the keys 1 and
// 2. PVC names no material and its handler is dropped. Extra is skipped with all it contains, so
// its Condition and Net do not leak into the handler around it, and the detector's own Net is
// still read after the handlers.
void TestDefinitionLoader::resultHandlers()
{
    const QByteArray xml =
        "<Vesk>" + kMaterials
        + "<Detectors><Detector><Name>d</Name><Modifyable><Deep>1</Deep><Name>x</Name></Modifyable>"
          "<ResultHandlers>"
          "<ResultHandler><Condition>pe</Condition><Net>second</Net></ResultHandler>"
          "<ResultHandler><Extra><Condition>PE</Condition><Net>wrong</Net></Extra>"
          "<Condition>pp</Condition><Net>third</Net><Modifyable>1</Modifyable></ResultHandler>"
          "<ResultHandler><Condition>PVC</Condition><Net>dropped</Net></ResultHandler>"
          "</ResultHandlers><Net>first</Net></Detector></Detectors></Vesk>";
    CMaterialDetector detector(nullptr);
    QVERIFY(LoadText(detector, xml));
    const CDetectorDef *def = detector.Detectors().value("d");
    QVERIFY(def);
    // The skipped "Modifyable" did not rename the definition.
    QCOMPARE(def->name, QString("d"));
    QCOMPARE(def->net, QString("first"));
    QCOMPARE(def->resultHandlers.keys(), (QList<int>{1, 2}));
    QCOMPARE(def->resultHandlers[1].net, QString("second"));
    // Without a Modifyable element a handler is not modifyable.
    QVERIFY(!def->resultHandlers[1].modifyable);
    QCOMPARE(def->resultHandlers[2].net, QString("third"));
    QVERIFY(def->resultHandlers[2].modifyable);
    QVERIFY(!def->resultHandlers[2].state);
    QCOMPARE(def->resultHandlers[2].value, quint8(0));
}

void TestDefinitionLoader::duplicatesReplace()
{
    // A second data file next to a.net, so that both definitions of network n can be loaded and
    // the later one really has something to replace.
    WriteNet(m_dir->path(), "net", "b.net");
    const QByteArray xml =
        "<Vesk><Materials><Material><Name>Old</Name><ID>1</ID></Material>"
        "<Material><Name>New</Name><ID>1</ID></Material></Materials>"
        + kConfig + "<Networks>" + Network("n", "a.net")
        + Network("n", "b.net", 2, 3,
                  "<NetResult><NeuroOut>0</NeuroOut><MaterialID>5</MaterialID>"
                  "</NetResult>")
        + "</Networks><Detectors><Detector><Name>d</Name><Net>first</Net></Detector>"
          "<Detector><Name>d</Name><Net>second</Net></Detector></Detectors></Vesk>";
    CMaterialDetector detector(nullptr);
    QVERIFY(LoadText(detector, xml));
    QCOMPARE(detector.GetMaterials()->size(), 1);
    QCOMPARE(detector.FindMaterialById(1)->name, QString("New"));
    QCOMPARE(detector.Networks().size(), 1);
    // Only the second Network element maps output 0 to 5, so this value tells which of the two was
    // kept.
    QCOMPARE(detector.Networks().value("n")->OutputMaterial(0), 5);
    QCOMPARE(detector.Detectors().size(), 1);
    QCOMPARE(detector.Detectors().value("d")->net, QString("second"));
}

void TestDefinitionLoader::messages_data()
{
    QTest::addColumn<QByteArray>("xml");     // empty: no file at all
    QTest::addColumn<QString>("kind");       // "read", "parse" or "" for success
    QTest::addColumn<int>("materials");      // left in the table
    QTest::addColumn<QString>("parseError"); // empty: what the parser says

    // The row "truncated" cuts 30 characters, exactly the closing tags of Material (11), Materials
    // (12) and Vesk (7). PP is therefore complete except for its end tag, and only PE counts.
    const QByteArray good = "<Vesk>" + kMaterials + "</Vesk>";
    QTest::newRow("well formed") << good << "" << 2 << "";
    QTest::newRow("missing file") << QByteArray() << "read" << 0 << "";
    // The second material is cut off inside its element and not stored.
    QTest::newRow("truncated") << good.left(good.size() - 30) << "parse" << 1 << "";
    // A single blank, because an empty array would mean that no file is written.
    QTest::newRow("empty") << QByteArray(" ") << "parse" << 0 << "";
    QTest::newRow("mismatched tag") << QByteArray("<Vesk><Materials></Vesk>") << "parse" << 0 << "";
    // The document is well formed, so parsing it alone gives no error; the message comes from
    // asking for the text of Name. That is why it is spelled out here.
    QTest::newRow("element inside a text element")
        << QByteArray("<Vesk><Materials><Material><Name>PE<b/></Name><ID>1</ID></Material>"
                      "</Materials></Vesk>")
        << "parse" << 0 << "Expected character data.";
    // The error comes only after the root has closed, so both materials are already in the table
    // and stay there.
    QTest::newRow("content after the root") << good + "<More/>"
                                            << "parse" << 2 << "";
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    QTest::newRow("binary") << QByteArray("\x00\x01\xfe<", 4) << "parse" << 0 << "";
}

void TestDefinitionLoader::messages()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, kind);
    QFETCH(int, materials);
    QFETCH(QString, parseError);

    const QString file = m_dir->filePath("vesk.xml");
    if (!xml.isEmpty())
        QVERIFY(WriteBytes(file, xml));
    // Calls Load directly instead of LoadText, which always writes the file and so could not test
    // a missing one.
    CMaterialDetector detector(nullptr);
    StderrCapture capture;
    const bool ok = detector.Load(file, m_dir->path());
    const QByteArray err = capture.Stop();

    QCOMPARE(ok, kind.isEmpty());
    QCOMPARE(detector.loaded, kind.isEmpty());
    QCOMPARE(detector.GetMaterials()->size(), materials);
    if (kind == "read") {
        // Opening the same file again yields the system's own error text, so the expected message
        // does not depend on platform or language.
        QFile probe(file);
        QVERIFY(!probe.open(QIODevice::ReadOnly));
        QCOMPARE(err, "Error: Cannot read file " + file.toLocal8Bit() + ": "
                          + probe.errorString().toLocal8Bit() + "\n");
    } else if (kind == "parse") {
        if (parseError.isEmpty()) {
            // Runs the same bytes through a plain reader to get the parser's wording, which is
            // thus not fixed in the test.
            QXmlStreamReader probe(xml);
            while (!probe.atEnd())
                probe.readNext();
            QVERIFY(probe.hasError());
            parseError = probe.errorString();
        }
        QCOMPARE(err, "Error: Failed to parse file " + file.toLocal8Bit() + ": "
                          + parseError.toLocal8Bit() + "\n");
    } else {
        QCOMPARE(err, QByteArray());
    }
}

void TestDefinitionLoader::failedLoadKeepsWhatWasRead()
{
    CMaterialDetector detector(nullptr);
    const Definition def = SmallDefinition();
    QVERIFY(detector.Load(Write(def, m_dir->path()), m_dir->path()));
    // A selection has to exist first, otherwise the check for no current detector after the failed
    // load would prove nothing.
    detector.SelectDetector("std");
    QVERIFY(detector.CurrentDetector());

    // A failed load starts from an empty detector too.
    QByteArray err;
    // The text ends inside Detector, after complete Materials and Config sections. These remain,
    // while the networks and the selection of the earlier load are gone.
    QVERIFY(!LoadText(detector, "<Vesk>" + kMaterials + kConfig + "<Detectors><Detector>", &err));
    QVERIFY(err.startsWith("Error: Failed to parse file "));
    QVERIFY(!detector.loaded);
    QVERIFY(!detector.CurrentDetector());
    QCOMPARE(detector.GetMaterials()->size(), 2);
    QCOMPARE(detector.RankLimits(), (QVector<int>{50, 30}));
    QVERIFY(detector.Networks().isEmpty());

    StderrCapture capture;
    QVERIFY(!detector.Load(m_dir->path(), m_dir->path())); // a folder
    QVERIFY(capture.Stop().startsWith("Error: Cannot read file "));
    // A file that cannot be read leaves nothing behind: even the two materials from the load
    // before are cleared.
    QVERIFY(detector.GetMaterials()->isEmpty());
    QVERIFY(detector.RankLimits().isEmpty());
}

void TestDefinitionLoader::missingLimitsDoNotCrash()
{
    Definition def = SmallDefinition();
    // Emptied before Write, so the definition on disk has no limits while its networks and
    // detectors stay usable.
    def.limits.clear();
    CMaterialDetector detector(nullptr);
    QVERIFY(detector.Load(Write(def, m_dir->path()), m_dir->path()));
    detector.SelectDetector("std");
    CSpectrum spectrum;
    // Without limits no score is judged or recorded: nothing is identified.
    QVERIFY(!detector.Detect(&spectrum));
    QVERIFY(!spectrum.GetResult(0, nullptr, nullptr, nullptr));
}

#include "tst_definitionloader.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestDefinitionLoader)
