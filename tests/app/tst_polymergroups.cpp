// The model side of user groups: which selected cells choose rows, the ids
// and members of a new group, and what "conf.xml" holds after grouping and
// ungrouping, read back from the file.
#include "app/polymergroups.h"
#include "tests/app/detectorconffixture.h"

#include <QtTest>

// These tests put PolymerGroups through picking rows, proposing a name, creating, storing and
// dissolving groups, then check both the materials in memory and the keys that OnDisk() reads from
// the file. Tests that need a detector begin with Make, which fills the fixture's m_conf and
// m_detector. Create changes the detector alone, Store writes the keys, and Dissolve takes back
// both, so each test compares the file with a map taken before the change. The cell list is
// registered as a meta-type here, at global scope, because the data tables pass it as a column.
Q_DECLARE_METATYPE(QList<PolymerGroups::SCell>)

namespace ZERAK_TEST_UNIT {

using detectorconf::Joined;
using detectorconf::Map;
using PolymerGroups::SCell;

namespace {

// Settings that must survive every group change untouched.
const Map kOther{{QStringLiteral("show_table"), QStringLiteral("1")},
                 {QStringLiteral("MaterialColor_3"), QStringLiteral("#112233")},
                 {QStringLiteral("Groups/Other"), QStringLiteral("kept")},
                 {QStringLiteral("modify/mod_0"), QStringLiteral("3")}};

// The keys one stored group should occupy. Members are numbered from 0 in list order, so id 200
// with {7, 3} gives Groups/Grp_200/v_0 = "7" and v_1 = "3"; a store that sorted its members would
// not match.
Map GroupKeys(int id, const QString &name, const QList<int> &members, const QString &colour)
{
    const QString key = QStringLiteral("Groups/Grp_") + QString::number(id);
    Map keys{{key + QStringLiteral("/name"), name}, {key + QStringLiteral("/color"), colour}};
    for (int i = 0; i < members.size(); ++i)
        keys.insert(key + QStringLiteral("/v_") + QString::number(i), QString::number(members[i]));
    return keys;
}

} // namespace

// QObject has to stay the first base class, as moc requires. The fixture is a private base that
// supplies m_conf, m_detector and the disk helpers.
class TestPolymerGroups : public QObject, private detectorconf::CDetectorConfFixture
{
    Q_OBJECT

private slots:
    // QtTest calls init and cleanup around every test function and every data row, so no row sees
    // the groups of the one before.
    void init();
    void cleanup();

    void pickRows_data();
    void pickRows();
    void proposedName();
    void createTakesFirstFreeIdFrom200_data();
    void createTakesFirstFreeIdFrom200();
    void storedGroupReloads();
    void dissolveRemovesOnlyThatGroup();
    void dissolveOfNoGroupChangesNothing();
    void toolTipListsMembersByIdAfterJoinOrder();

private:
    // A configuration holding kOther, saved, and a detector with materials
    // of these ids (names "M<id>").
    void Make(const QList<int> &ids);
    // The lookup gives null for an id the detector lacks, and most callers use the result
    // unchecked, so pass ids that were given to Make.
    CMaterial *Material(int id) { return m_detector->MaterialById(id); }
};

void TestPolymerGroups::init()
{
    Init();
}

void TestPolymerGroups::cleanup()
{
    Cleanup();
}

void TestPolymerGroups::Make(const QList<int> &ids)
{
    MakeConf(kOther, ids, [](CMaterial *m) {
        m->name = QStringLiteral("M") + QString::number(m->id);
        m->colour = QColor(m->id % 256, 10, 20);
    });
}

void TestPolymerGroups::pickRows_data()
{
    QTest::addColumn<QList<SCell>>("cells"); // in selection order
    QTest::addColumn<QList<int>>("rowsWithMaterial");
    // A position counts from 0 in the cells column and is not a row number: cells {4, 1}, {1, 1},
    // {3, 1} give 0, 1, 2.
    QTest::addColumn<QList<int>>("picked"); // positions in cells

    const QList<int> rows{0, 1, 2, 3, 4};
    QTest::newRow("nothing selected") << QList<SCell>() << rows << QList<int>();
    QTest::newRow("two names") << QList<SCell>{{0, 1}, {2, 1}} << rows << QList<int>{0, 1};
    QTest::newRow("selection order, not row order")
        << QList<SCell>{{4, 1}, {1, 1}, {3, 1}} << rows << QList<int>{0, 1, 2};
    // A cell is {row, column} and names sit in column 1. Of these five cells just {1, 1}
    // qualifies, at position 3.
    QTest::newRow("only the name column chooses")
        << QList<SCell>{{0, 0}, {0, 2}, {0, 3}, {1, 1}, {2, 3}} << rows << QList<int>{3};
    QTest::newRow("a whole row counts once")
        << QList<SCell>{{2, 0}, {2, 1}, {2, 2}, {2, 3}} << rows << QList<int>{1};
    QTest::newRow("a row named again further on counts once")
        << QList<SCell>{{2, 1}, {3, 1}, {2, 1}} << rows << QList<int>{0, 1};
    // Rows 5 and 6 lie outside 0 to 4, so they have no material. The cell between them keeps its
    // own position, 1, instead of moving up to 0.
    QTest::newRow("rows without a material are left out")
        << QList<SCell>{{5, 1}, {1, 1}, {6, 1}} << rows << QList<int>{1};
    QTest::newRow("no row has a material")
        << QList<SCell>{{0, 1}, {1, 1}} << QList<int>() << QList<int>();
}

void TestPolymerGroups::pickRows()
{
    QFETCH(QList<SCell>, cells);
    QFETCH(QList<int>, rowsWithMaterial);
    QFETCH(QList<int>, picked);
    CMaterial material;
    // Every row with a material gets the same pointer. Repeats must therefore be recognised by row
    // number: if they were recognised by material, "two names" would pick one cell instead of two.
    const auto materialAtRow = [&](int row) {
        return rowsWithMaterial.contains(row) ? &material : nullptr;
    };
    QCOMPARE(PolymerGroups::PickRows(cells, materialAtRow), picked);
}

void TestPolymerGroups::proposedName()
{
    CMaterial pe;
    pe.name = QStringLiteral("PE-HD");
    QCOMPARE(PolymerGroups::ProposedName(&pe), QStringLiteral("PE-HD_grp"));
    // Without a material the suffix stands alone.
    QCOMPARE(PolymerGroups::ProposedName(nullptr), QStringLiteral("_grp"));
}

void TestPolymerGroups::createTakesFirstFreeIdFrom200_data()
{
    QTest::addColumn<QList<int>>("ids"); // of the table before
    QTest::addColumn<int>("groupId");
    QTest::newRow("none in use") << QList<int>{-1, 0, 3, 7, 199} << 200;
    QTest::newRow("200 in use") << QList<int>{3, 7, 200} << 201;
    // 200 and 201 are taken and 202 is free, so 202 is used although 203 exists; counting on from
    // the highest id would give 204.
    QTest::newRow("first gap") << QList<int>{3, 7, 200, 201, 203} << 202;
}

void TestPolymerGroups::createTakesFirstFreeIdFrom200()
{
    QFETCH(QList<int>, ids);
    QFETCH(int, groupId);
    Make(ids);
    // Each data row must list 3 and 7, since both are dereferenced below.
    CMaterial *a = Material(7);
    CMaterial *b = Material(3);
    const Map before = OnDisk();

    CMaterialGroup *group = PolymerGroups::Create(*m_detector, QStringLiteral("G"), {a, b});

    QVERIFY(group);
    QCOMPARE(group->id, groupId);
    QCOMPARE(group->name, QStringLiteral("G"));
    // A group is also found in the material table under its own id, which is why its id must not
    // collide with a material's.
    QCOMPARE(m_detector->MaterialById(groupId), group);
    QCOMPARE(a->groupId, groupId);
    QCOMPARE(b->groupId, groupId);
    for (int id : ids) {
        // A groupId of -1 means no group. Materials that were not passed in must keep it,
        // including those that already hold an id from 200 up.
        if (id != 3 && id != 7)
            QCOMPARE(Material(id)->groupId, -1);
    }
    // Creating stores nothing yet.
    QCOMPARE(OnDisk(), before);
}

void TestPolymerGroups::storedGroupReloads()
{
    Make({3, 7, 12});
    const Map before = OnDisk();
    // Shows that the other settings really reached the file. Otherwise the later comparison
    // against before could pass without them.
    for (auto it = kOther.begin(); it != kOther.end(); ++it)
        QCOMPARE(before.value(it.key()), it.value());
    CMaterialGroup *group =
        PolymerGroups::Create(*m_detector, QStringLiteral("Mixed"), {Material(7), Material(3)});
    QVERIFY(group);
    // Set after Create, so the colour in the file must come from the group object at the time of
    // Store.
    group->colour = QColor(QStringLiteral("#a0b0c0"));

    QVERIFY(PolymerGroups::Store(*m_conf, *group, {7, 3}));

    QCOMPARE(OnDisk(), Joined(before, GroupKeys(200, "Mixed", {7, 3}, "#a0b0c0")));
    // A new start reads it back the way the window does.
    m_detector.reset();
    // The detector goes first because it is built on a pointer to the configuration. With both
    // gone, the values below can only come from the file.
    m_conf.reset();
    CVeskConf again(m_dirs->app, m_dirs->data);
    QVERIFY(again.InitSucceeded());
    QList<int> indices;
    again.GetKeyIndices(QStringLiteral("Groups/Grp_"), indices);
    // Groups/Other is in the file too, but it does not begin with the prefix and so adds no index.
    QCOMPARE(indices, QList<int>{200});
    QString name;
    QList<int> members;
    QColor colour;
    again.GetGroup(200, name, members, colour);
    QCOMPARE(name, QStringLiteral("Mixed"));
    QCOMPARE(members, (QList<int>{7, 3}));
    QCOMPARE(colour, QColor(QStringLiteral("#a0b0c0")));
}

void TestPolymerGroups::dissolveRemovesOnlyThatGroup()
{
    Make({3, 7, 12, 13});
    const Map before = OnDisk();
    CMaterialGroup *first =
        PolymerGroups::Create(*m_detector, QStringLiteral("A"), {Material(3), Material(7)});
    QVERIFY(first);
    QCOMPARE(first->id, 200);
    // A group whose id begins with the same digits.
    CMaterialGroup *second = m_detector->CreateMaterialGroup(QStringLiteral("B"), 2000);
    // CreateMaterialGroup is given just a name and an id, so the members are attached by hand.
    // Create would not do here: it would pick 201, not 2000.
    Material(12)->groupId = 2000;
    Material(13)->groupId = 2000;
    QVERIFY(PolymerGroups::Store(*m_conf, *first, {3, 7}));
    QVERIFY(PolymerGroups::Store(*m_conf, *second, {12, 13}));
    const Map secondKeys = GroupKeys(2000, "B", {12, 13}, second->colour.name());

    // "Groups/Grp_200" is also the beginning of "Groups/Grp_2000/name". Removing keys by that bare
    // prefix would delete the second group as well.
    QVERIFY(PolymerGroups::Dissolve(*m_detector, *m_conf, 200));

    QCOMPARE(OnDisk(), Joined(before, secondKeys));
    QVERIFY(!m_detector->MaterialById(200));
    QCOMPARE(Material(3)->groupId, -1);
    QCOMPARE(Material(7)->groupId, -1);
    QCOMPARE(Material(12)->groupId, 2000);
    QCOMPARE(Material(13)->groupId, 2000);

    QVERIFY(PolymerGroups::Dissolve(*m_detector, *m_conf, 2000));
    QCOMPARE(OnDisk(), before);
    QCOMPARE(Material(12)->groupId, -1);
}

void TestPolymerGroups::dissolveOfNoGroupChangesNothing()
{
    Make({3, 7});
    Material(7)->groupId = 3; // even a material that others name as group
    const Map before = OnDisk();

    // Id 3 is an ordinary material and 200 does not exist. Both calls must return false and leave
    // the table, the memberships and the file alone.
    QVERIFY(!PolymerGroups::Dissolve(*m_detector, *m_conf, 3));
    QVERIFY(!PolymerGroups::Dissolve(*m_detector, *m_conf, 200));

    QVERIFY(Material(3));
    QCOMPARE(Material(7)->groupId, 3);
    QCOMPARE(OnDisk(), before);
}

void TestPolymerGroups::toolTipListsMembersByIdAfterJoinOrder()
{
    Make({3, 7, 12});
    CMaterialGroup *group =
        PolymerGroups::Create(*m_detector, QStringLiteral("G"), {Material(12), Material(3)});
    QVERIFY(group);
    // The group was made from 12 and then 3, yet the text lists M3 first: the order is by id, not
    // by joining.
    QCOMPARE(PolymerGroups::ToolTip(*m_detector->GetMaterials(), group->id),
             QStringLiteral("Group contains:\nM3\nM12\n"));
    // An id without members gives the heading line alone.
    QCOMPARE(PolymerGroups::ToolTip(*m_detector->GetMaterials(), 201),
             QStringLiteral("Group contains:\n"));
}

#include "tst_polymergroups.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestPolymerGroups)
