/*
 * Exercises the material table of CMaterialDetector together with the counters, percentages and
 * group links of its entries, with no network or spectrum involved. A test builds its own
 * detector, fills it through Add or CreateMaterialGroup, writes the public fields it needs and
 * reads the outcome back. Membership is stored on the member, so linking a material to a group
 * means writing the group's id into its groupId. Functions ending in _data fill rows, and Qt Test
 * runs the function without that suffix once for each row.
 */
#include "identification/material.h"
#include "identification/materialdetector.h"

#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// The tests do not delete the returned pointer, since the detector keeps the material from
// AddMaterial on. Without a name it is called after its id, so id 5 becomes M5.
CMaterial *Add(CMaterialDetector &d, int id, const QString &name = QString())
{
    auto *m = new CMaterial;
    m->id = id;
    m->name = name.isEmpty() ? QString("M%1").arg(id) : name;
    d.AddMaterial(m);
    return m;
}

} // namespace

// One material of a percentage scenario: id, total count, active, group id,
// total percent before.
struct Entry
{
    int id;
    quint32 total;
    bool active;
    int groupId;
    // Preset before the computation, so a row can tell a value that was left alone from one
    // computed anew.
    double percentBefore;
};

} // namespace ZERAK_TEST_UNIT
// The macro specialises a Qt template and has to stand at global scope, which is why the test
// namespace is closed before it and opened again after it.
Q_DECLARE_METATYPE(QVector<ZERAK_TEST_UNIT::Entry>)
namespace ZERAK_TEST_UNIT {

class TestMaterial : public QObject
{
    Q_OBJECT

private slots:
    void percentages_data();
    void percentages();
    void runPercent();
    void emptyTable();
    void findByName();
    void groupIds_data();
    void groupIds();
    void replacedEntryStaysValid();
    void removeGroup();
    void counters();
    void groupFromMembers();
    void groupMembershipCycles();
};

void TestMaterial::percentages_data()
{
    QTest::addColumn<QVector<Entry>>("entries");
    QTest::addColumn<QVector<double>>("percent");

    // The base is the sum of the counts that take part: 3 + 1 = 4, so 3 gives 75 and 1 gives 25.
    QTest::newRow("3 and 1") << QVector<Entry>{{1, 3, true, -1, 0}, {2, 1, true, -1, 0}}
                             << QVector<double>{75, 25};
    // Results are rounded to four decimals: 100 / 3 becomes 33.3333 and 200 / 3 becomes 66.6667.
    QTest::newRow("1 of 3") << QVector<Entry>{{1, 1, true, -1, 0}, {2, 2, true, -1, 0}}
                            << QVector<double>{33.3333, 66.6667};
    QTest::newRow("1 of 7, half rounded up")
        << QVector<Entry>{{1, 1, true, -1, 0}, {2, 6, true, -1, 0}}
        << QVector<double>{14.2857, 85.7143};
    // Group 200 takes part with its own total; its member keeps its value.
    QTest::newRow("grouped member left out")
        << QVector<Entry>{{1, 3, true, -1, 0}, {2, 5, true, 200, 12.5}, {200, 1, true, -1, 0}}
        << QVector<double>{75, 12.5, 25};
    // Material 2 adds nothing to the base, so material 1 gets 3 / 3 = 100, and the preset 7 stays
    // as it was.
    QTest::newRow("inactive left out")
        << QVector<Entry>{{1, 3, true, -1, 0}, {2, 1, false, -1, 7}} << QVector<double>{100, 7};
    // With a base of 0 no division can be made. The entries still take part, so their presets 3
    // and 4 are overwritten with 0 instead of being kept.
    QTest::newRow("nothing counted")
        << QVector<Entry>{{1, 0, true, -1, 3}, {2, 0, true, -1, 4}} << QVector<double>{0, 0};
}

void TestMaterial::percentages()
{
    QFETCH(QVector<Entry>, entries);
    QFETCH(QVector<double>, percent);
    CMaterialDetector detector(nullptr);
    for (const Entry &e : entries) {
        CMaterial *m = e.id >= 200 ? detector.CreateMaterialGroup("G", e.id) : Add(detector, e.id);
        m->totalCount = e.total;
        m->active = e.active;
        m->groupId = e.groupId;
        m->totalPercent = e.percentBefore;
        m->runPercent = -1; // never touched here
    }
    detector.ComputePercentages();
    for (int i = 0; i < entries.size(); ++i) {
        const CMaterial *m = detector.FindMaterialById(entries[i].id);
        QCOMPARE(m->GetPercent(true), percent[i]);
        QCOMPARE(m->runPercent, -1.0);
    }
}

void TestMaterial::runPercent()
{
    CMaterial m;
    m.AddCount(1);
    QCOMPARE(m.ComputePercent(3, false), 33.3333);
    QCOMPARE(m.runPercent, 33.3333);
    QCOMPARE(m.totalPercent, 0.0);
    QCOMPARE(m.ComputePercent(0, false), 0.0);
    // A grouped material has no share of its own here: the call returns 0 and also wipes the stale
    // 9. ComputePercentages, in contrast, leaves the stored total percent of a grouped entry
    // alone.
    m.groupId = 201;
    m.runPercent = 9;
    QCOMPARE(m.ComputePercent(3, false), 0.0);
    QCOMPARE(m.runPercent, 0.0);
}

void TestMaterial::emptyTable()
{
    CMaterialDetector detector(nullptr);
    detector.ComputePercentages();
    detector.ResetCounters(true);
    detector.AccumulateCounters();
    QVERIFY(detector.GetMaterials()->isEmpty());
    QVERIFY(!detector.FindMaterialById(0));
    QVERIFY(!detector.FindMaterialByName("PE"));
    QVERIFY(!detector.FindMaterialByName(QString()));
}

void TestMaterial::findByName()
{
    CMaterialDetector detector(nullptr);
    CMaterial *upper = Add(detector, 5, "PE");
    CMaterial *lower = Add(detector, 3, "pe");
    Add(detector, 4, "PP");
    // Names are compared without regard to case, and of two matches the lower id wins: 3 is found
    // although 5 was added first.
    QCOMPARE(detector.FindMaterialByName("Pe"), lower);
    QCOMPARE(detector.FindMaterialByName("PP")->id, 4);
    QVERIFY(!detector.FindMaterialByName("PET"));
    QCOMPARE(detector.FindMaterialById(5), upper);
    QVERIFY(!detector.FindMaterialById(6));
}

// A new group gets the lowest id from 200 up that is neither present nor reserved. With 200 and
// 202 present and 201 and 203 reserved, the search ends at 204.
void TestMaterial::groupIds_data()
{
    QTest::addColumn<QList<int>>("present");
    QTest::addColumn<QList<int>>("reserved");
    QTest::addColumn<int>("next");
    const QList<int> none;
    QTest::newRow("empty") << none << none << 200;
    QTest::newRow("gap after 200") << QList<int>{200, 202} << none << 201;
    QTest::newRow("200 to 202 used") << QList<int>{200, 201, 202} << none << 203;
    QTest::newRow("gap at 202") << QList<int>{200, 201, 203} << none << 202;
    QTest::newRow("only higher ones") << QList<int>{201, 500} << none << 200;
    QTest::newRow("ids below 200 do not count") << QList<int>{1, 199} << none << 200;
    // Held by a stored group that the loaded definition did not take.
    QTest::newRow("200 reserved") << none << QList<int>{200} << 201;
    QTest::newRow("reserved and used mixed") << QList<int>{200, 202} << QList<int>{201, 203}
                                             << 204;
    QTest::newRow("a reserved gap") << QList<int>{200, 201} << QList<int>{202} << 203;
}

void TestMaterial::groupIds()
{
    QFETCH(QList<int>, present);
    QFETCH(QList<int>, reserved);
    QFETCH(int, next);
    CMaterialDetector detector(nullptr);
    detector.SetReservedGroupIds(QSet<int>(reserved.begin(), reserved.end()));
    for (int id : present) {
        if (id >= 200)
            detector.CreateMaterialGroup("G", id);
        else
            Add(detector, id);
    }
    // An id of -1 asks for automatic numbering, which is why the entries and the reserved set had
    // to be in place before.
    CMaterialGroup *group = detector.CreateMaterialGroup("New", -1);
    QCOMPARE(group->id, next);
    QCOMPARE(group->name, QString("New"));
    QCOMPARE(group->owner, static_cast<CMaterialDetectorBase *>(&detector));
    QCOMPARE(group->groupId, -1);
    QVERIFY(group->IsGroup());
    QCOMPARE(detector.FindMaterialById(next), group);
    // A reserved id is still taken when asked for by name: the stored group
    // comes back when its configuration is loaded.
    for (int id : reserved) {
        CMaterialGroup *back = detector.CreateMaterialGroup("Back", id);
        QCOMPARE(back->id, id);
        QCOMPARE(detector.FindMaterialById(id), back);
    }
    // Kept across a load: the records stay stored meanwhile.
    detector.Clear();
    QCOMPARE(detector.ReservedGroupIds(), QSet<int>(reserved.begin(), reserved.end()));
}

void TestMaterial::replacedEntryStaysValid()
{
    CMaterialDetector detector(nullptr);
    CMaterial *plain = Add(detector, 210, "Old");
    CMaterialGroup *group = detector.CreateMaterialGroup("G", 210);
    QCOMPARE(detector.FindMaterialById(210), group);
    // A pointer taken before the replacement still reads (checked by the
    // sanitizer build); it lives until the next load.
    QCOMPARE(plain->name, QString("Old"));
    QCOMPARE(detector.GetMaterials()->size(), 1);
    auto *again = new CMaterial;
    again->id = 210;
    detector.AddMaterial(again);
    detector.AddMaterial(again); // the same object twice is no replacement
    QCOMPARE(group->name, QString("G"));
    detector.Clear();
    QVERIFY(detector.GetMaterials()->isEmpty());
}

void TestMaterial::removeGroup()
{
    CMaterialDetector detector(nullptr);
    CMaterial *a = Add(detector, 1);
    CMaterial *b = Add(detector, 2);
    CMaterial *c = Add(detector, 3);
    CMaterialGroup *group = detector.CreateMaterialGroup("G", -1);
    a->groupId = group->id;
    b->groupId = group->id;
    // No entry has id 999. The stray link shows that removing group 200 releases just the
    // materials that point to it.
    c->groupId = 999;

    detector.RemoveMaterialGroup(2); // a plain material: nothing changes
    detector.RemoveMaterialGroup(77);
    QCOMPARE(detector.GetMaterials()->size(), 4);
    QCOMPARE(b->groupId, 200);

    detector.RemoveMaterialGroup(200);
    QCOMPARE(detector.GetMaterials()->keys(), (QList<int>{1, 2, 3}));
    QCOMPARE(a->groupId, -1);
    QCOMPARE(b->groupId, -1);
    QCOMPARE(c->groupId, 999);
}

void TestMaterial::counters()
{
    CMaterialDetector detector(nullptr);
    CMaterial *m = Add(detector, 1);
    int item = 0;
    m->viewItem = &item;
    // The return value is the amount added, not the new count: the second call gives 3 while the
    // count stands at 5.
    QCOMPARE(m->AddCount(2), 2);
    QCOMPARE(m->AddCount(3), 3);
    QCOMPARE(m->GetCount(false), 5);
    // Accumulating adds the run count to the total without clearing it, so two calls turn 5 into
    // 10.
    detector.AccumulateCounters();
    detector.AccumulateCounters();
    QCOMPARE(m->GetCount(true), 10);
    m->runPercent = 4;
    m->totalPercent = 8;

    // With false just the run side is cleared; total count 10 and total percent 8 must survive.
    QCOMPARE(m->ResetCounts(0, false), 0);
    QCOMPARE(m->runCount, 0u);
    QCOMPARE(m->runPercent, 0.0);
    QCOMPARE(m->totalCount, 10u);
    QCOMPARE(m->totalPercent, 8.0);

    m->AddCount(1);
    detector.ResetCounters(true);
    QCOMPARE(m->runCount, 0u);
    QCOMPARE(m->totalCount, 0u);
    QCOMPARE(m->totalPercent, 0.0);
    QVERIFY(!m->viewItem);
}

void TestMaterial::groupFromMembers()
{
    CMaterialDetector detector(nullptr);
    CMaterial *a = Add(detector, 1);
    CMaterial *b = Add(detector, 2);
    CMaterial *outside = Add(detector, 3);
    CMaterialGroup *group = detector.CreateMaterialGroup("G", -1);
    a->groupId = b->groupId = group->id;
    a->AddCount(3);
    b->AddCount(1);
    outside->AddCount(4);
    a->runPercent = 37.5;
    b->runPercent = 12.5;
    // The preset 99 shows that the members' sum replaces the old count: 3 + 1 = 4, with the 4 of
    // the outside material ignored.
    group->runCount = 99;

    group->UpdateFromMembers();
    QCOMPARE(group->runCount, 4u);
    QCOMPARE(group->runPercent, 50.0);
    QCOMPARE(group->ComputeGroupPercent(8), 50.0);
    // The share is not capped at 100: 4 of 3 gives 133.3333.
    QCOMPARE(group->ComputeGroupPercent(3), 133.3333);
    QCOMPARE(group->ComputeGroupPercent(0), 0.0);

    group->SetActive(false);
    QVERIFY(!group->active && !a->active && !b->active);
    QVERIFY(outside->active);
    QCOMPARE(group->ComputeGroupPercent(8), 0.0);
    group->SetActive(true);
    QVERIFY(a->active && b->active);
}

void TestMaterial::groupMembershipCycles()
{
    CMaterialDetector detector(nullptr);
    CMaterialGroup *g1 = detector.CreateMaterialGroup("G1", -1);
    CMaterialGroup *g2 = detector.CreateMaterialGroup("G2", -1);
    CMaterial *m = Add(detector, 1);
    m->groupId = g1->id;
    g1->groupId = g2->id;
    // Closes a loop: m belongs to g1, g1 to g2 and g2 to g1, so following the links naively would
    // not end.
    g2->groupId = g1->id;

    // Groups that are members of each other: the walk must end.
    g1->SetActive(false);
    QVERIFY(!g1->active && !g2->active && !m->active);
    g2->groupId = g2->id; // a member of itself, still holding g1
    // From g2 the walk meets g2 itself, g1 as its member and m through g1, so all three come back.
    g2->SetActive(true);
    QVERIFY(g2->active && g1->active && m->active);
}

#include "tst_material.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestMaterial)
