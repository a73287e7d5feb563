/*
 * Checks how CVeskConf keeps lists, groups, window positions and small text files, both in memory
 * and on disk. For each test init() makes a new set of folders, Conf() writes the starting values
 * there and builds the configuration on them, and cleanup() takes both down again. Results are
 * read back through the same object to see its memory, or through LoadConf() and ReadFile() to see
 * what reached the disk. The tests named with a partner ending in _data run once for each row of
 * it.
 */
#include "core/veskconf.h"
#include "tests/support/conffolders.h"

#include <QtTest>
#include <cmath>
#include <memory>

namespace ZERAK_TEST_UNIT {

using Map = QSettings::SettingsMap;
using testutil::WriteFile;

// Stands in for a widget: the configuration uses only "geometry".
class CFakeWindow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QRect geometry READ geometry WRITE setGeometry)
public:
    QRect geometry() const { return m_geometry; }
    void setGeometry(const QRect &r)
    {
        m_geometry = r;
        ++sets;
    }
    int sets = 0;

private:
    // The expected rectangle "start" in windowGeometry_data() repeats these numbers: a window
    // still holding them was not moved by a restore. Change both together.
    QRect m_geometry{5, 6, 70, 80};
};

class TestVeskConfLists : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stringListReplacesOldElements();
    void listsEndAtFirstEmptyElement();
    void listOfOneGroupLeavesOthers();
    void nextListValue_data();
    void nextListValue();
    void scanCountSteps_data();
    void scanCountSteps();
    void keyIndicesInTextOrder();
    void groupRoundTrip();
    void groupsContainingSample();
    void windowGeometry_data();
    void windowGeometry();
    void windowGeometryRoundTripAndNoSave();
    void textFiles();
    void modelNumber();

private:
    // The reference is valid only until the next call of Conf() or until m_conf is reset.
    CVeskConf &Conf(const Map &init = Map());
    std::unique_ptr<CConfFolders> m_dirs;
    // Declared after m_dirs, so that implicit destruction also removes the configuration before
    // its folders.
    std::unique_ptr<CVeskConf> m_conf;
};

CVeskConf &TestVeskConfLists::Conf(const Map &init)
{
    // Written first, so that the starting values are in place when the constructor runs.
    m_dirs->WriteInit(init);
    m_conf.reset(new CVeskConf(m_dirs->app, m_dirs->data));
    return *m_conf;
}

void TestVeskConfLists::init()
{
    // Qt Test calls init() before every data row as well, so no row sees files left by another.
    m_dirs.reset(new CConfFolders);
    QVERIFY(m_dirs->IsValid());
}

void TestVeskConfLists::cleanup()
{
    // The configuration goes before the folders it was built on.
    m_conf.reset();
    m_dirs.reset();
    // A static call: it acts on state that would outlive m_conf and reach the next test.
    CVeskConf::ResetCurrent();
}

void TestVeskConfLists::stringListReplacesOldElements()
{
    CVeskConf &vesk = Conf();
    // Element i is stored under v_i, so the two elements become v_0 and v_1.
    QVERIFY(vesk.SetStringList("pls/grp_list", {"a", "b"}, true));
    QStringList out{"kept"};
    vesk.GetStringList("pls/grp_list", out, false);
    QCOMPARE(out, (QStringList{"kept", "a", "b"})); // appended, not emptied
    QCOMPARE(m_dirs->LoadConf().value("pls/grp_list/v_1"), QVariant("b"));

    // An old element may differ in case and lie beyond the end of the list. The next
    // SetStringList() has to remove this one too.
    vesk.SetValue("PLS/GRP_LIST/v_7", "other case", false);
    QVERIFY(vesk.SetStringList("pls/grp_list", {"a"}, false));
    // Shortening the list must delete v_1. Reading goes on to the first empty element, so a
    // leftover "b" would show up as a second entry.
    QVERIFY(!vesk.HasConfValue("pls/grp_list/v_1"));
    QVERIFY(!vesk.HasConfValue("PLS/GRP_LIST/v_7"));
    out.clear();
    vesk.GetStringList("pls/grp_list", out, false);
    QCOMPARE(out, QStringList{"a"});
}

void TestVeskConfLists::listsEndAtFirstEmptyElement()
{
    // This list exists only among the starting values. The last argument of the getters chooses
    // the source: true finds it there, false finds nothing.
    CVeskConf &vesk = Conf({{"line_size_factors/v_0", "1.0"}});
    vesk.SetValue("l/v_0", "3", false);
    // The empty v_1 ends the list, so the 5 behind it is not reached and the result is {3}.
    vesk.SetValue("l/v_1", "", false);
    vesk.SetValue("l/v_2", "5", false);
    // The end is decided by the text, not by the number: "x" is not empty, so it counts as 0 and
    // reading goes on to 12.
    vesk.SetValue("n/v_0", "x", false);
    vesk.SetValue("n/v_1", "12", false);
    QList<int> ints;
    vesk.GetIntList("l", ints, false);
    QCOMPARE(ints, QList<int>{3});
    ints.clear();
    vesk.GetIntList("n", ints, false);
    QCOMPARE(ints, (QList<int>{0, 12}));
    QStringList fromInit;
    vesk.GetStringList("line_size_factors", fromInit, true);
    QCOMPARE(fromInit, QStringList{"1.0"});
    QStringList missing;
    vesk.GetStringList("line_size_factors", missing, false);
    QVERIFY(missing.isEmpty());
}

void TestVeskConfLists::listOfOneGroupLeavesOthers()
{
    CVeskConf &vesk = Conf();
    // "Groups/Grp_30" begins with the text "Groups/Grp_3". Clearing the shorter key must match
    // whole key parts, or it would delete this group as well.
    QVERIFY(vesk.SetIntList("Groups/Grp_30", {7, 8}, false));
    vesk.SetValue("Groups/Grp_30/name", "thirty", false);
    QVERIFY(vesk.SetIntList("Groups/Grp_3", {1}, true));
    // The second call matters, because only now are there old elements of Grp_3 to clear.
    QVERIFY(vesk.SetIntList("Groups/Grp_3", {2, 4}, true));
    QList<int> members;
    vesk.GetIntList("Groups/Grp_30", members, false);
    QCOMPARE(members, (QList<int>{7, 8}));
    members.clear();
    vesk.GetIntList("Groups/Grp_3", members, false);
    QCOMPARE(members, (QList<int>{2, 4}));
    QCOMPARE(vesk.GetConfValue("Groups/Grp_30/name", "").toString(), QString("thirty"));
}

void TestVeskConfLists::nextListValue_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<float>("current");
    QTest::addColumn<float>("expected"); // NaN for none
    const QStringList list{"1.0", "1.5", "2.0"};
    QTest::newRow("first to second") << list << 1.0f << 1.5f;
    QTest::newRow("last wraps") << list << 2.0f << 1.0f;
    // A value that is not in the list gives the first entry, the same result as stepping on from
    // the last one.
    QTest::newRow("not listed") << list << 7.0f << 1.0f;
    QTest::newRow("single") << QStringList{"3"} << 3.0f << 3.0f;
    // With no entries there is nothing to step to, and the result is NaN instead of a usable
    // number.
    QTest::newRow("empty") << QStringList() << 1.0f << std::numeric_limits<float>::quiet_NaN();
}

void TestVeskConfLists::nextListValue()
{
    QFETCH(QStringList, list);
    QFETCH(float, current);
    QFETCH(float, expected);
    Map init;
    for (int i = 0; i < list.size(); ++i)
        init.insert(QStringLiteral("text_size_factors/v_%1").arg(i), list.at(i));
    CVeskConf &vesk = Conf(init);
    const float next = vesk.NextListValue("text_size_factors", current, true);
    // NaN does not compare equal even to itself, so this row needs its own test.
    if (std::isnan(expected))
        QVERIFY(std::isnan(next));
    else
        QCOMPARE(next, expected);
}

void TestVeskConfLists::scanCountSteps_data()
{
    QTest::addColumn<bool>("forward");
    QTest::addColumn<bool>("test");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("next") << true << false << 500 << 1000;
    QTest::newRow("next wraps") << true << false << 1000 << 100;
    QTest::newRow("next, not listed") << true << false << 250 << 100;
    QTest::newRow("previous wraps") << false << false << 100 << 1000;
    QTest::newRow("previous") << false << false << 500 << 100;
    // Stepping back from an unlisted value also gives the first entry, 100, not the last.
    QTest::newRow("previous, not listed") << false << false << 3 << 100;
    QTest::newRow("test list") << true << true << 5 << 10;
    QTest::newRow("test list wraps back") << false << true << 5 << 10;
}

void TestVeskConfLists::scanCountSteps()
{
    QFETCH(bool, forward);
    QFETCH(bool, test);
    QFETCH(int, value);
    QFETCH(int, expected);
    // Both lists are present in every row, so a step that used the wrong one would show: from 5 in
    // the test list the answer is 10, while the normal list would give 100.
    CVeskConf &vesk = Conf({{"ScanCount/v_0", "100"},
                            {"ScanCount/v_1", "500"},
                            {"ScanCount/v_2", "1000"},
                            {"ScanCountTest/v_0", "5"},
                            {"ScanCountTest/v_1", "10"}});
    if (forward)
        vesk.NextScanCount(test, value);
    else
        vesk.PrevScanCount(test, value);
    // The step changes its argument in place. The value passed in is both the starting point and
    // the result.
    QCOMPARE(value, expected);

    // Without a list every step gives 100.
    CVeskConf empty;
    int v = 500;
    empty.NextScanCount(false, v);
    QCOMPARE(v, 100);
}

void TestVeskConfLists::keyIndicesInTextOrder()
{
    CVeskConf &vesk = Conf();
    // Each group gets two keys, v_0 and name, yet its index may appear only once in the result.
    for (int n : {1, 2, 10}) {
        QVERIFY(vesk.SetIntList(PolymerGroupKey(n), {n}, false));
        vesk.SetValue(PolymerGroupKey(n) + "/name", QString::number(n), false);
    }
    // Shares the start "Groups" but not the whole prefix "Groups/Grp_", so it must add no index.
    vesk.SetValue("Groupsx", 1, false);
    QList<int> out;
    vesk.GetKeyIndices("Groups/Grp_", out);
    // Text order, not number order: "10" sorts before "2" because '1' comes before '2'.
    QCOMPARE(out, (QList<int>{1, 10, 2}));
}

void TestVeskConfLists::groupRoundTrip()
{
    CVeskConf &vesk = Conf();
    QVERIFY(vesk.SetGroup(4, "Polyolefins", {3, 9}, QColor(0x12, 0xab, 0xef)));
    // SetGroup() takes no save flag. The values are expected in the file right after the call.
    const Map file = m_dirs->LoadConf();
    QCOMPARE(file.value("Groups/Grp_4/color"), QVariant("#12abef"));
    QCOMPARE(file.value("Groups/Grp_4/name"), QVariant("Polyolefins"));
    QCOMPARE(file.value("Groups/Grp_4/v_1"), QVariant("9"));

    QString name = "stale";
    QList<int> members;
    QColor color;
    vesk.GetGroup(4, name, members, color);
    QCOMPARE(name, QString("Polyolefins"));
    QCOMPARE(members, (QList<int>{3, 9}));
    QCOMPARE(color, QColor(0x12, 0xab, 0xef));

    // Cleared by the test itself, so the empty list below does not show that GetGroup() empties
    // it. Name and color still hold the values of group 4 and must be overwritten for the unknown
    // group 5.
    members.clear();
    vesk.GetGroup(5, name, members, color);
    QVERIFY(name.isEmpty());
    QVERIFY(members.isEmpty());
    QVERIFY(!color.isValid());
}

void TestVeskConfLists::groupsContainingSample()
{
    CVeskConf &vesk = Conf();
    vesk.SetStringList("pls/cur_group", {"G1", "G2", "G3", "G4"}, false);
    vesk.SetValue(UserGroupSampleKey("G1", 0), "PE.SPC", false);
    vesk.SetValue(UserGroupSampleKey("G1", 1), "PP1.SPC", false);
    // The search for "PP1" matches "PP1.SPC" exactly: neither this name in small letters nor the
    // small extension in G3 counts.
    vesk.SetValue(UserGroupSampleKey("G2", 0), "pp1.SPC", false);
    vesk.SetValue(UserGroupSampleKey("G3", 0), "PP1.spc", false);
    // Unlike the list getters, the search goes past an empty element, so G4 is found through its
    // second sample.
    vesk.SetValue(UserGroupSampleKey("G4", 0), "", false);
    vesk.SetValue(UserGroupSampleKey("G4", 1), "PP1.SPC", false);
    vesk.SetValue(UserGroupSampleKey("G5", 0), "PP1.SPC", false); // not active
    QStringList found;
    vesk.GroupsContainingSample(found, "PP1");
    QCOMPARE(found, (QStringList{"G1", "G4"}));
    // The stale entry must be gone afterwards: CurrentGroups() replaces the list and returns its
    // size.
    QStringList active{"stale"};
    QCOMPARE(vesk.CurrentGroups(active), 4);
    QCOMPARE(active.first(), QString("G1"));
}

void TestVeskConfLists::windowGeometry_data()
{
    QTest::addColumn<QString>("stored"); // "-" for none
    QTest::addColumn<QRect>("defaultRect");
    QTest::addColumn<QRect>("expected");
    const QRect start(5, 6, 70, 80);
    const QRect main(QPoint(100, 100), QPoint(1099, 999));
    // The stored text is left, top, right, bottom with both edges included: 109 - 10 + 1 = 100
    // wide and 219 - 20 + 1 = 200 high.
    QTest::newRow("stored") << "10,20,109,219" << main << QRect(10, 20, 100, 200);
    QTest::newRow("missing, default") << "-" << main << QRect(100, 100, 1000, 900);
    QTest::newRow("missing, no default") << "-" << QRect() << start;
    // A missing field counts as 0. The bottom becomes 0, which gives a rectangle 10 wide and 1
    // high.
    QTest::newRow("fewer fields") << "0,0,9" << main << QRect(QPoint(0, 0), QPoint(9, 0));
    // Right and bottom become 0, so the width is 0 - 3 + 1 = -2. A stored but unusable rectangle
    // leaves the window alone and does not fall back to the default.
    QTest::newRow("two fields, negative size") << "3,4" << main << start;
    QTest::newRow("zero width") << "10,10,9,50" << main << start;
    // Four zeros are one point with both edges included, so this is a usable rectangle of 1 by 1.
    QTest::newRow("not numbers") << "a,b,c,d" << main << QRect(0, 0, 1, 1);
}

void TestVeskConfLists::windowGeometry()
{
    QFETCH(QString, stored);
    QFETCH(QRect, defaultRect);
    QFETCH(QRect, expected);
    CVeskConf &vesk = Conf();
    // The key stays unset for "-", because a stored empty text would be a different case.
    if (stored != "-")
        vesk.SetValue("WindowPos_dlg", stored, false);
    CFakeWindow window;
    vesk.RestoreWindowPos(&window, "dlg", defaultRect);
    QCOMPARE(window.geometry(), expected);
    // A null window must be accepted; there is no result to compare.
    vesk.RestoreWindowPos(nullptr, "dlg", defaultRect);
}

void TestVeskConfLists::windowGeometryRoundTripAndNoSave()
{
    {
        CVeskConf &vesk = Conf();
        CFakeWindow window;
        window.setGeometry(QRect(QPoint(100, 100), QPoint(1099, 999)));
        vesk.SaveWindowPos(&window, "main");
        QCOMPARE(vesk.GetConfValue("WindowPos_main", "").toString(), QString("100,100,1099,999"));
        // Saving a null window must leave the stored position as it was, which the restore below
        // confirms.
        vesk.SaveWindowPos(nullptr, "main");
        CFakeWindow restored;
        // The null default rules out any source but the stored value.
        vesk.RestoreWindowPos(&restored, "main", QRect());
        QCOMPARE(restored.geometry(), QRect(100, 100, 1000, 900));

        // From here on SaveWindowPos() must not change even the value in memory.
        vesk.SetNoSave();
        window.setGeometry(QRect(1, 2, 3, 4));
        vesk.SaveWindowPos(&window, "main");
        QCOMPARE(vesk.GetConfValue("WindowPos_main", "").toString(), QString("100,100,1099,999"));
    }
    // Destroyed before a second configuration opens the same folders, so anything its destructor
    // might write would be seen too. The block above keeps the reference, now dangling, out of
    // reach.
    m_conf.reset();
    CVeskConf next(m_dirs->app, m_dirs->data);
    CFakeWindow restored;
    next.RestoreWindowPos(&restored, "main", QRect());
    QCOMPARE(restored.geometry(), QRect(5, 6, 70, 80)); // never written to the file
}

void TestVeskConfLists::textFiles()
{
    CVeskConf &vesk = Conf();
    QString text = "untouched";
    QVERIFY(!vesk.ReadTextFile("version.info", text));
    QCOMPARE(text, QString("untouched"));
    QCOMPARE(vesk.ReadIntFile("version.info", -5), -5);
    QCOMPARE(vesk.ReadTextFileOr("version.info", "none"), QString("none"));

    QVERIFY(vesk.WriteTextFile("version.info", "1.2.3 build 7"));
    QCOMPARE(testutil::ReadFile(m_dirs->app + "version.info"), QByteArray("1.2.3 build 7"));
    QVERIFY(vesk.ReadTextFile("version.info", text));
    QCOMPARE(text, QString("1.2.3 build 7"));
    // The whole text must be a number. The leading 1 is not picked out, and the fallback is
    // returned.
    QCOMPARE(vesk.ReadIntFile("version.info", -5), -5);
    // Above 2147483647, the largest signed 32-bit value, so it shows that the number is written as
    // unsigned.
    QVERIFY(vesk.WriteUIntFile("count", 4000000000u));
    QCOMPARE(testutil::ReadFile(m_dirs->app + "count"), QByteArray("4000000000"));
    // The shorter text must replace the whole file: "42" laid over the ten old digits would leave
    // 4200000000.
    QVERIFY(vesk.WriteUIntFile("count", 42));
    QCOMPARE(vesk.ReadIntFile("count", -5), 42);
    // Missing folders are not created; the write fails instead.
    QVERIFY(!vesk.WriteTextFile("no/such/folder/x", "y"));
}

void TestVeskConfLists::modelNumber()
{
    CVeskConf &vesk = Conf();
    // Nothing has been written yet, and -1 stands for an unknown number. This failure must not be
    // remembered, or the next call could not give 12.
    QCOMPARE(vesk.ModelNumber(), -1);
    QVERIFY(WriteFile(m_dirs->app + "modelno", "12\n"));
    QCOMPARE(vesk.ModelNumber(), 12); // a missing file is read again
    QVERIFY(WriteFile(m_dirs->app + "modelno", "13"));
    QCOMPARE(vesk.ModelNumber(), 12); // a number read stays for the run

    // Needs its own folders and object, because the first one already holds 12 and would not read
    // the file again.
    CConfFolders other;
    QVERIFY(other.WriteInit({}));
    QVERIFY(WriteFile(other.app + "modelno", "x"));
    CVeskConf bad(other.app, other.data);
    QCOMPARE(bad.ModelNumber(), -1);
}

#include "tst_veskconflists.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestVeskConfLists)
