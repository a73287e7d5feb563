// Measurement modifiers: which stored ids mark materials, and what a new
// choice leaves in "conf.xml", read back from the file.
#include "app/measuremodifiers.h"
#include "tests/app/detectorconffixture.h"

#include <QtTest>

namespace ZERAK_TEST_UNIT {

using detectorconf::Joined;
using detectorconf::Map;

namespace {

const Map kOther{{QStringLiteral("show_table"), QStringLiteral("1")},
                 {QStringLiteral("modifyer"), QStringLiteral("not below modify/")},
                 {QStringLiteral("Groups/Grp_200/name"), QStringLiteral("G")}};

// Ids as mod_0, mod_1, ...; with names, each beside its id as name_<n>. A
// null string: no key.
Map Stored(const QStringList &values, const QStringList &names = QStringList())
{
    Map map;
    for (int n = 0; n < values.size(); ++n) {
        if (!values[n].isNull())
            map.insert(QStringLiteral("modify/mod_") + QString::number(n), values[n]);
    }
    for (int n = 0; n < names.size(); ++n) {
        if (!names[n].isNull())
            map.insert(QStringLiteral("modify/name_") + QString::number(n), names[n]);
    }
    return map;
}

// The names the table of these tests gives its materials.
QString NameOf(int id)
{
    return QStringLiteral("M%1").arg(id);
}

QStringList NamesOf(const QStringList &ids)
{
    QStringList names;
    for (const QString &id : ids)
        names << NameOf(id.toInt());
    return names;
}

struct SFlags
{
    bool modifyable, selected, hit;
};

} // namespace

class TestMeasureModifiers : public QObject, private detectorconf::CDetectorConfFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void load_data();
    void load();
    void selectedInIdOrder();
    void apply_data();
    void apply();

private:
    // "conf.xml" with kOther and the given keys, saved; a table of these
    // ids, each modifyable, selected and hit as flags says.
    void Make(const Map &stored, const QList<int> &ids, SFlags flags);
};

void TestMeasureModifiers::init()
{
    Init();
}

void TestMeasureModifiers::cleanup()
{
    Cleanup();
}

void TestMeasureModifiers::Make(const Map &stored, const QList<int> &ids, SFlags flags)
{
    MakeConf(Joined(kOther, stored), ids, [&](CMaterial *m) {
        m->name = NameOf(m->id);
        m->modifyable = flags.modifyable;
        m->modifierSelected = flags.selected;
        m->modifierHit = flags.hit;
    });
}

void TestMeasureModifiers::load_data()
{
    QTest::addColumn<QStringList>("stored"); // mod_0, mod_1, ...; a null string: no key
    QTest::addColumn<QStringList>("names");  // name_0, name_1, ... the same way
    QTest::addColumn<QList<int>>("applied");
    QTest::addColumn<QStringList>("notRestored");

    const QList<int> none;
    const QStringList ids; // older files: ids alone
    QTest::newRow("nothing stored") << QStringList() << ids << none << QStringList();
    QTest::newRow("a missing id ends the loading")
        << QStringList{"3", "7", "99", "12"} << ids << QList<int>{3, 7} << QStringList();
    QTest::newRow("stored order") << QStringList{"12", "3"} << ids << QList<int>{12, 3}
                                  << QStringList();
    QTest::newRow("a gap ends the list")
        << QStringList{"3", QString(), "7"} << ids << QList<int>{3} << QStringList();
    QTest::newRow("no number ends the loading")
        << QStringList{"7", "x", "3"} << ids << QList<int>{7} << QStringList();
    QTest::newRow("an empty value ends the loading")
        << QStringList{"", "3"} << ids << none << QStringList();
    // Stored with names: only the same materials are taken.
    QTest::newRow("names match") << QStringList{"12", "3"} << QStringList{"M12", "M3"}
                                 << QList<int>{12, 3} << QStringList();
    QTest::newRow("another configuration's numbers")
        << QStringList{"3", "7", "12"} << QStringList{"M3", "PET", "M12"} << QList<int>{3, 12}
        << QStringList{"PET"};
    QTest::newRow("a named id the table lacks")
        << QStringList{"99", "7"} << QStringList{"PP", "M7"} << QList<int>{7}
        << QStringList{"PP"};
}

void TestMeasureModifiers::load()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, applied);
    QFETCH(QStringList, notRestored);
    // Material 0 exists, so a value read as 0 by mistake would show.
    const QList<int> ids{0, 3, 7, 12};
    Make(Stored(stored, names), ids, {false, false, true});
    const Map before = OnDisk();

    QStringList told;
    QCOMPARE(MeasureModifiers::Load(*m_conf, *m_detector->GetMaterials(), &told), applied);
    QCOMPARE(told, notRestored);

    for (int id : ids) {
        const CMaterial *m = m_detector->MaterialById(id);
        const bool chosen = applied.contains(id);
        QCOMPARE(m->modifyable, chosen);
        QCOMPARE(m->modifierSelected, chosen);
        QCOMPARE(m->modifierHit, !chosen);
    }
    QCOMPARE(OnDisk(), before);
}

void TestMeasureModifiers::selectedInIdOrder()
{
    Make(Stored({"12", "3"}), {0, 3, 7, 12}, {true, false, false});
    QVERIFY(MeasureModifiers::Selected(*m_detector->GetMaterials()).isEmpty());
    MeasureModifiers::Load(*m_conf, *m_detector->GetMaterials());
    QCOMPARE(MeasureModifiers::Selected(*m_detector->GetMaterials()), (QList<int>{3, 12}));
}

void TestMeasureModifiers::apply_data()
{
    QTest::addColumn<QStringList>("storedBefore");
    QTest::addColumn<bool>("modifyable"); // of every material
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<QStringList>("storedAfter");
    QTest::addColumn<QList<int>>("selectedAfter");

    const QStringList three{"3", "7", "12"};
    QTest::newRow("no modifier") << three << true << QList<int>() << QStringList() << QList<int>();
    QTest::newRow("the dialog's order is kept")
        << three << true << QList<int>{12, 3} << QStringList{"12", "3"} << QList<int>{3, 12};
    QTest::newRow("an id the table lacks leaves no gap")
        << QStringList() << true << QList<int>{3, 99, 7} << QStringList{"3", "7"}
        << QList<int>{3, 7};
    // Stored as chosen; the flags follow only where a material may modify.
    QTest::newRow("not modifyable")
        << three << false << QList<int>{7} << QStringList{"7"} << QList<int>{0, 3, 7, 12};
}

void TestMeasureModifiers::apply()
{
    QFETCH(QStringList, storedBefore);
    QFETCH(bool, modifyable);
    QFETCH(QList<int>, chosen);
    QFETCH(QStringList, storedAfter);
    QFETCH(QList<int>, selectedAfter);
    // Every material selected and hit before.
    Make(Stored(storedBefore), {0, 3, 7, 12}, {modifyable, true, true});
    // Everything but the modifiers, as the file held it.
    Map others = OnDisk();
    for (auto it = others.begin(); it != others.end();)
        it = it.key().startsWith(QLatin1String("modify/")) ? others.erase(it) : std::next(it);
    QVERIFY(others.contains(QStringLiteral("modifyer")));

    QVERIFY(MeasureModifiers::Apply(*m_conf, *m_detector->GetMaterials(), chosen));

    QCOMPARE(OnDisk(), Joined(others, Stored(storedAfter, NamesOf(storedAfter))));
    QCOMPARE(MeasureModifiers::Selected(*m_detector->GetMaterials()), selectedAfter);
    for (const CMaterial *m : *m_detector->GetMaterials())
        QVERIFY(!m->modifierHit);

    // The next start marks the same materials.
    CMaterialDetector fresh(m_conf.get());
    for (int id : {0, 3, 7, 12}) {
        auto *m = new CMaterial;
        m->id = id;
        m->name = NameOf(id);
        fresh.AddMaterial(m);
    }
    QList<int> expected;
    for (const QString &id : storedAfter)
        expected.append(id.toInt());
    QCOMPARE(MeasureModifiers::Load(*m_conf, *fresh.GetMaterials()), expected);
}

#include "tst_measuremodifiers.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestMeasureModifiers)
