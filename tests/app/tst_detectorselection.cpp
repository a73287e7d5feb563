// The detector selection's rules without widgets: net buttons for the
// detector definitions, the configuration folders, the definition files,
// the model a configuration comes back with, the pseudo-material colours
// and the stored polymer groups.
#include "app/detectorselection.h"
#include "app/polymergroups.h"
#include "tests/app/detectorconffixture.h"
#include "tests/support/identification/netfixture.h"

#include <QTemporaryDir>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

using detectorconf::Map;
using namespace DetectorSelection;

namespace {

// The order counts: when definitions are numbered through, the first gets the first button of this
// list, and so on.
const QStringList kSixButtons = {QStringLiteral("btnNet1"), QStringLiteral("btnNet2"),
                                 QStringLiteral("btnNet3"), QStringLiteral("btnNet4"),
                                 QStringLiteral("btnNet5"), QStringLiteral("btnNet6")};

// "name|display name|control name"
QList<SDefinition> Defs(const QStringList &texts)
{
    QList<SDefinition> defs;
    for (const QString &t : texts) {
        const QStringList f = t.split(QLatin1Char('|'));
        // Reading past the end of the split text gives an empty string, so a short text leaves the
        // later fields empty instead of failing.
        defs.append({f.value(0), f.value(1), f.value(2)});
    }
    return defs;
}

// "button=detector:caption"
QStringList Shown(const SNetButtonPlan &plan)
{
    // Puts a plan into the notation of the test rows. The order of the plan is kept, so the
    // comparison covers the order as well.
    QStringList out;
    for (const SNetButton &b : plan.shown)
        out << b.button + QLatin1Char('=') + b.detector + QLatin1Char(':') + b.caption;
    return out;
}

// Parent folders are made too, and a folder that already exists counts as success.
bool MakeDir(const QString &path)
{
    return QDir().mkpath(path);
}

} // namespace

// The settings, the detector and the folders they use come from the fixture base. A test calls
// MakeConf before it touches them, with the stored settings, the material ids and a function that
// finishes a material.
class TestDetectorSelection : public QObject, private detectorconf::CDetectorConfFixture
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each test function and each of its data rows, so no row
    // sees the settings or materials of another.
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    void planNetButtons_data();
    void planNetButtons();
    void definitionsInNameOrder();
    void configurationFolders();
    void configurationFoldersOfNoFolder();
    void chosenConfiguration_data();
    void chosenConfiguration();
    void neighbourIndex_data();
    void neighbourIndex();
    void definitionFilesJoinWithSlash();
    void modelOfConfiguration();
    void specialColours();
    void restorePolymerGroups();
    void groupsOnlyForTheSameMaterials_data();
    void groupsOnlyForTheSameMaterials();
    void newGroupLeavesASkippedOneStored();
};

void TestDetectorSelection::planNetButtons_data()
{
    QTest::addColumn<QStringList>("definitions");
    QTest::addColumn<QStringList>("registered");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");

    // One definition with the name of a registered button is enough to switch off the numbering.
    // Definition B, which names none, then gets no button, and the unused buttons are not reported
    // as hidden.
    QTest::newRow("control name takes its button, nothing else changes")
        << QStringList{"A|Alpha|btnNet3", "B|Beta|"} << kSixButtons
        << QStringList{"btnNet3=A:Alpha"} << QStringList{};
    // The plan follows the order of the definitions, not of the buttons, so btnNet5 comes before
    // btnNet2. A definition without a display name is captioned with its name, here B.
    QTest::newRow("several control names")
        << QStringList{"A|Alpha|btnNet5", "B||btnNet2", "C|Gamma|"} << kSixButtons
        << QStringList{"btnNet5=A:Alpha", "btnNet2=B:B"} << QStringList{};
    // A control name of no registered button sets nothing up, so the
    // numbered buttons are used for every definition.
    QTest::newRow("unknown control name numbers all")
        << QStringList{"A|Alpha|btnStd", "B|Beta|"} << kSixButtons
        << QStringList{"btnNet1=A:Alpha", "btnNet2=B:Beta"}
        << QStringList{"btnNet3", "btnNet4", "btnNet5", "btnNet6"};
    // Definitions beyond the last button are left out without an error, here D7 and D8.
    QTest::newRow("eight definitions: six buttons")
        << QStringList{"D1|One|",  "D2||",    "D3|Three|", "D4|Four|",
                       "D5|Five|", "D6|Six|", "D7|Seven|", "D8|Eight|"}
        << kSixButtons << QStringList{"btnNet1=D1:One",  "btnNet2=D2:D2",   "btnNet3=D3:Three",
                                      "btnNet4=D4:Four", "btnNet5=D5:Five", "btnNet6=D6:Six"}
        << QStringList{};
    // The boundary case: with as many definitions as buttons the hidden list must be empty.
    QTest::newRow("six definitions hide nothing")
        << QStringList{"a||", "b||", "c||", "d||", "e||", "f||"} << kSixButtons
        << QStringList{"btnNet1=a:a", "btnNet2=b:b", "btnNet3=c:c",
                       "btnNet4=d:d", "btnNet5=e:e", "btnNet6=f:f"}
        << QStringList{};
    QTest::newRow("no definition hides every button")
        << QStringList{} << kSixButtons << QStringList{} << kSixButtons;
    // The limit is the length of the registered list, not a fixed six: the third definition gets
    // nothing.
    QTest::newRow("fewer registered buttons")
        << QStringList{"a||", "b||", "c||"} << QStringList{"btnNet1", "btnNet2"}
        << QStringList{"btnNet1=a:a", "btnNet2=b:b"} << QStringList{};
}

void TestDetectorSelection::planNetButtons()
{
    QFETCH(QStringList, definitions);
    QFETCH(QStringList, registered);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    const SNetButtonPlan plan = PlanNetButtons(Defs(definitions), registered);
    QCOMPARE(Shown(plan), shown);
    QCOMPARE(plan.hidden, hidden);
}

void TestDetectorSelection::definitionsInNameOrder()
{
    // Neither settings nor materials are needed; the call is there to make the detector that loads
    // the definition file.
    MakeConf(Map(), {}, [](CMaterial *) {});
    netfixture::Definition def;
    def.materials = {{QStringLiteral("PE"), 1, false}};
    // All three detectors refer to this one net. Only their names and their order matter here.
    def.nets = {netfixture::ScoreNet(QStringLiteral("n"), 32, {90}, {1})};
    // Written out of order; the detector's table is ordered by name,
    // capitals first.
    def.detectors = {
        {QStringLiteral("c"), QStringLiteral("Cee"), QString(), QStringLiteral("n"), {}},
        {QStringLiteral("A"), QString(), QStringLiteral("btnNet2"), QStringLiteral("n"), {}},
        {QStringLiteral("b"), QStringLiteral("Bee"), QString(), QStringLiteral("n"), {}}};
    QTemporaryDir dir;
    const QString file = netfixture::Write(def, dir.path());
    QVERIFY(!file.isEmpty());
    QVERIFY(m_detector->Load(file, dir.path()));

    const QList<SDefinition> defs = Definitions(*m_detector);
    QStringList seen;
    for (const SDefinition &d : defs)
        seen << d.name + QLatin1Char('|') + d.displayName + QLatin1Char('|') + d.controlName;
    // The empty display name of A is passed on as it is. The name takes its place as caption only
    // later, when PlanNetButtons makes the plan.
    QCOMPARE(seen, (QStringList{"A||btnNet2", "b|Bee|", "c|Cee|"}));
}

void TestDetectorSelection::configurationFolders()
{
    QTemporaryDir root;
    // The configuration folder itself outside Latin-1, and one configuration.
    const QString netdir = root.path() + QStringLiteral("/Konfigurationen \u03a9");
    // The names are created out of order and one is hidden, so both the sorting and the treatment
    // of hidden folders can be seen.
    for (const char *name : {"b", "A", "c", ".hidden"})
        QVERIFY(MakeDir(netdir + QLatin1Char('/') + QLatin1String(name)));
    const QString cyrillic = QStringLiteral("\u041f\u042d\u0422");
    QVERIFY(MakeDir(netdir + QLatin1Char('/') + cyrillic));
    // A file and two links to folders lie beside the real folders, and none of them may be
    // offered. One link leads to a neighbour, the other up to the parent.
    QVERIFY(netfixture::WriteBytes(netdir + QStringLiteral("/file.xml"), "<Vesk/>"));
    QVERIFY(QFile::link(netdir + QStringLiteral("/A"), netdir + QStringLiteral("/linked")));
    QVERIFY(QFile::link(root.path(), netdir + QStringLiteral("/outside")));

    // Bare names are returned, not paths, ordered by character code: the dot, capitals, small
    // letters, then Cyrillic.
    QCOMPARE(ConfigurationFolders(netdir), (QStringList{".hidden", "A", "b", "c", cyrillic}));
}

void TestDetectorSelection::configurationFoldersOfNoFolder()
{
    QTemporaryDir root;
    // QDir takes an empty path for the current directory, so without care the folders there would
    // be offered as configurations.
    QVERIFY(ConfigurationFolders(QString()).isEmpty());
    QVERIFY(ConfigurationFolders(root.path() + QStringLiteral("/missing")).isEmpty());
    QVERIFY(netfixture::WriteBytes(root.path() + QStringLiteral("/plain"), "x"));
    QVERIFY(ConfigurationFolders(root.path() + QStringLiteral("/plain")).isEmpty());
    // Only a file beside: no configuration.
    QVERIFY(ConfigurationFolders(root.path()).isEmpty());
}

void TestDetectorSelection::chosenConfiguration_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("index");
    // The result is a position in this list. A stored name that is not found falls back to 0, and
    // only an empty list gives -1.
    const QStringList abc{"A", "b", "c"};
    QTest::newRow("stored one") << abc << "c" << 2;
    QTest::newRow("first stored") << abc << "A" << 0;
    // The stored B must not match b, which would give 1; it counts as not found and gives 0.
    QTest::newRow("case counts") << abc << "B" << 0;
    QTest::newRow("nothing stored") << abc << "" << 0;
    QTest::newRow("gone") << abc << "d" << 0;
    QTest::newRow("no configuration") << QStringList{} << "A" << -1;
}

void TestDetectorSelection::chosenConfiguration()
{
    QFETCH(QStringList, names);
    QFETCH(QString, last);
    QFETCH(int, index);
    QCOMPARE(ChosenConfiguration(names, last), index);
}

void TestDetectorSelection::neighbourIndex_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("index");
    // Stepping goes round at both ends: with three entries 2 is followed by 0, and going back from
    // 0 leads to 2.
    QTest::newRow("next") << 0 << 3 << true << 1;
    QTest::newRow("after the last: first") << 2 << 3 << true << 0;
    QTest::newRow("previous") << 2 << 3 << false << 1;
    QTest::newRow("before the first: last") << 0 << 3 << false << 2;
    QTest::newRow("none current, forward") << -1 << 3 << true << 0;
    // With none current, stepping back starts at the last entry. Plain arithmetic would miss it:
    // (-1 - 1 + 3) % 3 is 1, not 2.
    QTest::newRow("none current, backward") << -1 << 3 << false << 2;
    QTest::newRow("single stays") << 0 << 1 << true << 0;
    QTest::newRow("empty") << -1 << 0 << true << -1;
}

void TestDetectorSelection::neighbourIndex()
{
    QFETCH(int, current);
    QFETCH(int, count);
    QFETCH(bool, forward);
    QFETCH(int, index);
    QCOMPARE(NeighbourIndex(current, count, forward), index);
}

void TestDetectorSelection::definitionFilesJoinWithSlash()
{
    QTemporaryDir root;
    // The folder name has characters outside ASCII and a space, which must come through the
    // joining unchanged.
    const QString data = root.path() + QStringLiteral("/Daten \u00e9\u03a9");
    const QString app = root.path() + QStringLiteral("/app");
    QVERIFY(netfixture::WriteBytes(data + QStringLiteral("/vesk.xml"), "<Vesk/>"));
    QVERIFY(netfixture::WriteBytes(app + QStringLiteral("/mine.xml"), "<Vesk/>"));

    const QList<SDefinitionFile> files = DefinitionFiles(data, app, QStringLiteral("vesk.xml"));
    // Both candidates are returned, although vesk.xml exists only in the data folder. Whether a
    // file is there is for the caller to find out.
    QCOMPARE(files.size(), 2);
    QCOMPARE(files[0].file, data + QStringLiteral("/vesk.xml"));
    QCOMPARE(files[0].folder, data);
    QVERIFY(QFile::exists(files[0].file));
    const QList<SDefinitionFile> fallback = DefinitionFiles(data, app, QStringLiteral("mine.xml"));
    // The data folder is the first candidate and the program's folder the second, each with the
    // folder its file lies in. A file that exists only beside the program is therefore found at
    // position 1.
    QCOMPARE(fallback[1].file, app + QStringLiteral("/mine.xml"));
    QCOMPARE(fallback[1].folder, app);
    QVERIFY(QFile::exists(fallback[1].file));
}

void TestDetectorSelection::modelOfConfiguration()
{
    // The configuration name becomes part of a settings key, so characters outside Latin-1 have to
    // survive being written and read back.
    const QString foreign = QStringLiteral("Ger\u00e4t \u03a9 2");
    MakeConf({{QStringLiteral("A_last_model"), QStringLiteral("fromA")},
              {foreign + QStringLiteral("_last_model"), QStringLiteral("fromForeign")},
              {QStringLiteral("last_model"), QStringLiteral("global")}},
             {}, [](CMaterial *) {});
    // Read back from the file, as the next start would.
    CVeskConf reloaded(m_dirs->app, m_dirs->data);
    QCOMPARE(ModelOfConfiguration(reloaded, QStringLiteral("A")), QStringLiteral("fromA"));
    QCOMPARE(ModelOfConfiguration(reloaded, foreign), QStringLiteral("fromForeign"));
    // B has no model stored under its own name and takes the one under the plain last_model key.
    QCOMPARE(ModelOfConfiguration(reloaded, QStringLiteral("B")), QStringLiteral("global"));
}

void TestDetectorSelection::specialColours()
{
    // This colour differs from the four expected special ones, so a pseudo-material that was
    // passed over would show.
    const QColor mine(1, 2, 3);
    MakeConf(Map(), {-3, -2, -1, 0, 5}, [mine](CMaterial *m) { m->colour = mine; });
    ApplySpecialColours(*m_detector);
    // Ids -3 to 0 get fixed colours whatever they had before. Id 5 stands for an ordinary material
    // and keeps its own.
    const QMap<int, QColor> expected{{-2, QColor(0, 0, 0)},
                                     {-1, QColor(200, 200, 200)},
                                     {-3, QColor(255, 255, 255)},
                                     {0, QColor(230, 230, 230)},
                                     {5, mine}};
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(m_detector->MaterialById(it.key())->colour, it.value());

    // A detector without the pseudo-materials is left alone.
    CMaterialDetector other(m_conf.get());
    auto *m = new CMaterial;
    m->id = 7;
    m->colour = mine;
    other.AddMaterial(m);
    ApplySpecialColours(other);
    // The count stays at 1: pseudo-materials that are missing are not added.
    QCOMPARE(other.GetMaterials()->size(), 1);
    QCOMPARE(other.MaterialById(7)->colour, mine);
}

void TestDetectorSelection::restorePolymerGroups()
{
    // Group 200 has a member id, 99, that no material has; it is skipped and the 7 behind it still
    // joins. Id 2001 begins with the same digits as 200, so keys matched by a bare prefix would
    // mix the two groups.
    MakeConf({{QStringLiteral("Groups/Grp_200/name"), QStringLiteral("PE_grp")},
              {QStringLiteral("Groups/Grp_200/color"), QStringLiteral("#112233")},
              {QStringLiteral("Groups/Grp_200/v_0"), QStringLiteral("3")},
              {QStringLiteral("Groups/Grp_200/v_1"), QStringLiteral("99")},
              {QStringLiteral("Groups/Grp_200/v_2"), QStringLiteral("7")},
              {QStringLiteral("Groups/Grp_2001/name"), QStringLiteral("No colour")},
              {QStringLiteral("Groups/Grp_2001/v_0"), QStringLiteral("5")},
              // An id the definition gives a material: the material stays.
              {QStringLiteral("Groups/Grp_12/name"), QStringLiteral("Clash")},
              {QStringLiteral("Groups/Grp_12/v_0"), QStringLiteral("5")}},
             {3, 5, 7, 12}, [](CMaterial *m) { m->name = QStringLiteral("M%1").arg(m->id); });
    CVeskConf reloaded(m_dirs->app, m_dirs->data);

    // These records hold ids without member names. They are restored by id alone, and an unknown
    // member does not stop the group.
    QList<int> created = RestorePolymerGroups(*m_detector, reloaded);
    // Only the set of created ids matters, so they are sorted before the comparison.
    std::sort(created.begin(), created.end());
    QCOMPARE(created, (QList<int>{200, 2001}));

    const CMaterial *group = m_detector->MaterialById(200);
    QVERIFY(group && group->IsGroup());
    QCOMPARE(group->name, QStringLiteral("PE_grp"));
    QCOMPARE(group->colour, QColor(0x11, 0x22, 0x33));
    const CMaterial *plain = m_detector->MaterialById(2001);
    QVERIFY(plain && plain->IsGroup());
    QCOMPARE(plain->name, QStringLiteral("No colour"));
    // Without a stored colour the group's colour stays invalid, which keeps it distinguishable
    // from black.
    QVERIFY(!plain->colour.isValid());
    QCOMPARE(m_detector->MaterialById(3)->groupId, 200);
    QCOMPARE(m_detector->MaterialById(7)->groupId, 200);
    QCOMPARE(m_detector->MaterialById(5)->groupId, 2001);
    QVERIFY(!m_detector->MaterialById(99));
    // The group stored under 12 is not made, and the material with that id keeps its name and its
    // kind. A groupId of -1 means that it belongs to no group.
    const CMaterial *kept = m_detector->MaterialById(12);
    QVERIFY(kept && !kept->IsGroup());
    QCOMPARE(kept->name, QStringLiteral("M12"));
    QCOMPARE(kept->groupId, -1);
}

void TestDetectorSelection::groupsOnlyForTheSameMaterials_data()
{
    QTest::addColumn<QString>("stored7"); // the name material 7 had when the group was stored
    QTest::addColumn<QString>("now7");    // its name in the configuration loaded now; "": none
    QTest::addColumn<bool>("restored");
    QTest::newRow("the same materials") << "PP" << "PP" << true;
    QTest::newRow("another configuration's numbers") << "PP" << "PET" << false;
    QTest::newRow("a member the configuration lacks") << "PP" << "" << false;
}

// A group is stored with its members' names beside their ids; a
// configuration that numbers its materials otherwise does not take it (it
// would count other materials under the group's name): not made, named, and
// left stored for the configuration it belongs to.
void TestDetectorSelection::groupsOnlyForTheSameMaterials()
{
    QFETCH(QString, stored7);
    QFETCH(QString, now7);
    QFETCH(bool, restored);
    // Returns a function that names material 7 as given and any other PE. The same one serves the
    // fixture and the materials made by hand below.
    const auto names = [](const QString &seven) {
        return [seven](CMaterial *m) {
            m->name = m->id == 7 ? seven : QStringLiteral("PE");
        };
    };
    MakeConf(Map(), {3, 7}, names(stored7));
    CMaterialGroup *group = PolymerGroups::Create(
        *m_detector, QStringLiteral("Mine"),
        {m_detector->MaterialById(3), m_detector->MaterialById(7)});
    QVERIFY(group);
    // The colour has to be set before Store, since the record is compared as a whole at the end.
    group->colour = QColor(0x11, 0x22, 0x33);
    QVERIFY(PolymerGroups::Store(*m_conf, *group, {3, 7}, m_detector->GetMaterials()));
    const Map stored = m_dirs->LoadConf();
    // Names are numbered like the ids, so v_1 is the name of the second member, material 7.
    QCOMPARE(stored.value(QStringLiteral("Groups/Grp_200/names/v_1")).toString(), stored7);

    CVeskConf reloaded(m_dirs->app, m_dirs->data);
    CMaterialDetector now(&reloaded);
    for (int id : {3, 7}) {
        // In the row without a name material 7 is not made at all, which differs from having it
        // under another name.
        if (id == 7 && now7.isEmpty())
            continue;
        auto *m = new CMaterial;
        m->id = id;
        names(now7)(m);
        now.AddMaterial(m);
    }
    // Collects the names of groups that were stored but not restored.
    QStringList notRestored;
    QCOMPARE(RestorePolymerGroups(now, reloaded, &notRestored),
             restored ? QList<int>{200} : QList<int>());
    QCOMPARE(notRestored, restored ? QStringList() : QStringList{"Mine"});
    // Material 3 matches in all rows, but one member that does not fit is enough to drop the
    // group. No part of it is made, so material 3 stays without a group.
    QCOMPARE(now.MaterialById(3)->groupId, restored ? 200 : -1);
    QCOMPARE(now.MaterialById(200) != nullptr, restored);
    if (!now7.isEmpty())
        QCOMPARE(now.MaterialById(7)->groupId, restored ? 200 : -1);
    // Kept for the configuration it was made with.
    QCOMPARE(m_dirs->LoadConf(), stored);
}

namespace {

// Stored keys below a group's id and its colour, as their text's bytes.
QMap<QString, QByteArray> GroupRecord(const Map &conf, int id)
{
    QMap<QString, QByteArray> record;
    const QString group = PolymerGroups::Key(id);
    for (auto it = conf.begin(); it != conf.end(); ++it) {
        // The slash after the key keeps group 2001 out of the record of group 200. The material
        // colour is stored elsewhere and is picked by its own key.
        if (it.key() == group || it.key().startsWith(group + QLatin1Char('/'))
            || it.key() == MaterialColorKey(id))
            record.insert(it.key(), it.value().toString().toUtf8());
    }
    return record;
}

} // namespace

// A group kept for another configuration holds its id while its record is
// stored: a group made meanwhile takes another id, so neither its record nor
// its colour is written over, and the first configuration finds its group
// again when it comes back.
void TestDetectorSelection::newGroupLeavesASkippedOneStored()
{
    // Configuration A numbers PE 3 and PP 7; B has PET under 7.
    const auto configuration = [](const QString &seven) {
        return [seven](CMaterial *m) { m->name = m->id == 7 ? seven : QStringLiteral("PE"); };
    };
    // A material colour is already stored under id 200 before a group has that id. It must still
    // be there unchanged after B has stored its own group.
    MakeConf({{MaterialColorKey(200), QStringLiteral("#445566")}}, {3, 7},
             configuration(QStringLiteral("PP")));
    CMaterialGroup *mine = PolymerGroups::Create(
        *m_detector, QStringLiteral("Mine"),
        {m_detector->MaterialById(3), m_detector->MaterialById(7)});
    QVERIFY(mine);
    QCOMPARE(mine->id, 200);
    mine->colour = QColor(0x11, 0x22, 0x33);
    QVERIFY(PolymerGroups::Store(*m_conf, *mine, {3, 7}, m_detector->GetMaterials()));
    // This snapshot is what the stored record is compared with after B has written to the same
    // folder.
    const QMap<QString, QByteArray> record = GroupRecord(m_dirs->LoadConf(), 200);
    // Name, colour, two ids, two names, and the id's material colour.
    QCOMPARE(record.size(), 7);
    QVERIFY(record.contains(MaterialColorKey(200)));

    // B loaded: the group is not restored; one made now keeps off its id.
    // One settings object at a time writes the folder: A's goes first.
    m_detector.reset();
    // The detector goes before the settings because a detector is built on a pointer to them.
    m_conf.reset();
    CVeskConf confB(m_dirs->app, m_dirs->data);
    CMaterialDetector b(&confB);
    for (int id : {3, 7}) {
        auto *m = new CMaterial;
        m->id = id;
        configuration(QStringLiteral("PET"))(m);
        b.AddMaterial(m);
    }
    QStringList notRestored;
    QCOMPARE(RestorePolymerGroups(b, confB, &notRestored), QList<int>());
    QCOMPARE(notRestored, QStringList{"Mine"});
    // In B nothing loaded has the id 200, since the group was not restored. Only the stored record
    // can keep Create from handing it out again.
    CMaterialGroup *other = PolymerGroups::Create(b, QStringLiteral("Other"), {b.MaterialById(7)});
    QVERIFY(other);
    other->colour = QColor(0x77, 0x88, 0x99);
    QVERIFY(PolymerGroups::Store(confB, *other, {7}, b.GetMaterials()));
    const Map afterB = m_dirs->LoadConf();
    QCOMPARE(GroupRecord(afterB, 200), record);
    // Which id the new group takes is left open; it only has to differ from 200.
    QVERIFY(other->id != 200);
    QCOMPARE(afterB.value(PolymerGroups::Key(other->id) + QStringLiteral("/name")).toString(),
             QStringLiteral("Other"));

    // Back to A: its group comes back with its members and colour; B's
    // group names PET, which A does not have under 7.
    CVeskConf confA(m_dirs->app, m_dirs->data);
    CMaterialDetector a(&confA);
    for (int id : {3, 7}) {
        auto *m = new CMaterial;
        m->id = id;
        configuration(QStringLiteral("PP"))(m);
        a.AddMaterial(m);
    }
    // The list still holds Mine from the run for B. Emptying it makes the check below independent
    // of whether names are appended or replaced.
    notRestored.clear();
    QCOMPARE(RestorePolymerGroups(a, confA, &notRestored), QList<int>{200});
    // The group of B has material 7 under the name PET, while A calls it PP, so this time that
    // group is the one left out.
    QCOMPARE(notRestored, QStringList{"Other"});
    const CMaterial *back = a.MaterialById(200);
    QVERIFY(back && back->IsGroup());
    QCOMPARE(back->name, QStringLiteral("Mine"));
    QCOMPARE(back->colour, QColor(0x11, 0x22, 0x33));
    QCOMPARE(a.MaterialById(3)->groupId, 200);
    QCOMPARE(a.MaterialById(7)->groupId, 200);
    // And now B's group keeps its id in turn.
    CMaterialGroup *third = PolymerGroups::Create(a, QStringLiteral("Third"), {});
    QVERIFY(third && third->id != 200 && third->id != other->id);
}

#include "tst_detectorselection.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestDetectorSelection)
