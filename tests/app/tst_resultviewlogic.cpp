// Rules of the result rows, the bars and ranges of the result chart and the
// selection summary, without a window.
#include "app/resultchartdata.h"
#include "app/resultrows.h"
#include "app/resultsummary.h"
#include "identification/materialdetector.h"
#include "identification/materialproviders.h"

#include <QtTest>
#include <cmath>
#include <limits>

namespace ZERAK_TEST_UNIT {

namespace {

// Stands in for the real colour source in look(). It returns colours a row can state in advance
// and notes each id it was asked for, so the test can tell a colour taken from here from one the
// material already had.
class FixedColours : public CMaterialColorProvider
{
public:
    QColor MaterialColor(int id) override
    {
        asked.append(id);
        // The blue part carries the id, so id 40 gives QColor(10, 20, 40) and group 200 gives
        // QColor(10, 20, 200). Ids of 0 or below get 30 instead, because a negative component
        // would make the QColor invalid.
        return QColor(10, 20, id > 0 ? id : 30);
    }
    QList<int> asked;
};

// Builds a material and hands the pointer to the detector; the tests keep using the returned
// pointer while that detector lives and do not delete it. The fields are set before the hand-over,
// so the detector sees the final id and group when it adds the material. An empty name becomes "M"
// and the id, such as "M3".
CMaterial *AddMaterial(CMaterialDetector &detector, int id, quint32 count, int groupId = -1,
                       bool active = true, const QString &name = QString())
{
    auto *m = new CMaterial;
    m->id = id;
    m->name = name.isEmpty() ? QStringLiteral("M%1").arg(id) : name;
    m->runCount = count;
    m->groupId = groupId;
    m->active = active;
    detector.AddMaterial(m);
    return m;
}

} // namespace

// QtTest runs a slot once for each row of the slot named like it with _data appended, so the two
// names must change together; slots without such a partner run once. Each run builds its own
// detector, chart or summary, so no row depends on the one before it.
class TestResultViewLogic : public QObject
{
    Q_OBJECT

private slots:
    void textColour_data();
    void textColour();
    void validCount_data();
    void validCount();
    void validCountCapped();
    void needsRow_data();
    void needsRow();
    void look_data();
    void look();
    void percent_data();
    void percent();
    void valueTop_data();
    void valueTop();
    void chartKeysAndBadValues();
    void summary();
    void summaryOfNothing();
    void summaryEscapesNames();
};

void TestResultViewLogic::textColour_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("white");
    // 0.3 * 130 + 0.59 * 150 is exactly half of 255: not below, so black.
    QTest::newRow("exactly half") << QColor(130, 150, 0) << false;
    // 0.3 * 129 + 0.59 * 150 is 127.2, just under the limit of 127.5, so the text turns white.
    QTest::newRow("one step below half") << QColor(129, 150, 0) << true;
    // The two greys lie on either side of 127.5, which pins both the limit and weights that add up
    // to about one.
    QTest::newRow("grey 127") << QColor(127, 127, 127) << true;
    QTest::newRow("grey 128") << QColor(128, 128, 128) << false;
    QTest::newRow("white") << QColor(Qt::white) << false;
    QTest::newRow("black") << QColor(Qt::black) << true;
    // Blue weighs so little that even its full value counts as dark, while full green alone, 0.59
    // * 255 = 150.45, is already bright. Full red gives 76.5 and stays dark.
    QTest::newRow("pure blue") << QColor(0, 0, 255) << true;
    QTest::newRow("pure green") << QColor(0, 255, 0) << false;
    QTest::newRow("pure red") << QColor(255, 0, 0) << true;
    QTest::newRow("yellow") << QColor(255, 255, 0) << false;
}

void TestResultViewLogic::textColour()
{
    QFETCH(QColor, background);
    QFETCH(bool, white);
    QCOMPARE(CResultRows::TextColor(background), white ? QColor(Qt::white) : QColor(Qt::black));
}

void TestResultViewLogic::validCount_data()
{
    // One row per material: id, run count, group id, active. Group 200 is
    // made when a member names it.
    QTest::addColumn<QVector<QVector<int>>>("materials");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << QVector<QVector<int>>{} << 0;
    QTest::newRow("plain") << QVector<QVector<int>>{{1, 3, -1, 1}, {2, 5, -1, 1}} << 8;
    QTest::newRow("inactive left out") << QVector<QVector<int>>{{1, 3, -1, 0}, {2, 5, -1, 1}} << 5;
    // Ids 0 and -2 are counted like real materials: 2 + 4 = 6.
    QTest::newRow("pseudo-materials count")
        << QVector<QVector<int>>{{0, 2, -1, 1}, {-2, 4, -1, 1}} << 6;
    // The group brings 3 + 5 = 8 and the ungrouped material 1, which makes 9. Counting the members
    // a second time beside their group would give 17.
    QTest::newRow("members through their group")
        << QVector<QVector<int>>{{1, 3, 200, 1}, {2, 5, 200, 1}, {3, 1, -1, 1}} << 9;
    // With the group switched off its member's 3 is lost as well, and only the 1 of the ungrouped
    // material remains.
    QTest::newRow("inactive group") << QVector<QVector<int>>{{1, 3, 200, 0}, {3, 1, -1, 1}} << 1;
}

// Turns each row into a detector's material list. The test sets no count on the group itself, so
// UpdateGroups has to run before ValidCount to carry the members' counts over to it.
void TestResultViewLogic::validCount()
{
    QFETCH(QVector<QVector<int>>, materials);
    QFETCH(int, expected);
    CMaterialDetector detector(nullptr);
    CMaterialGroup *group = nullptr;
    for (const QVector<int> &m : materials) {
        // The group is made just before its first member is added; the null check lets later
        // members join the same one instead of creating id 200 again.
        if (m[2] == 200 && !group)
            group = detector.CreateMaterialGroup(QStringLiteral("G"), 200);
        AddMaterial(detector, m[0], quint32(m[1]), m[2], m[3] != 0);
        // A 0 in the last place switches off the group as well as the member, which is what the
        // row "inactive group" relies on.
        if (m[2] == 200 && m[3] == 0)
            group->SetActive(false);
    }
    CResultRows::UpdateGroups(*detector.GetMaterials());
    QCOMPARE(CResultRows::ValidCount(*detector.GetMaterials()), expected);
}

// Two counts of 4294967295 add up to 8589934590, too much for 32 bits, signed or not. The sum must
// neither wrap nor turn negative but stop at the largest int, 2147483647.
void TestResultViewLogic::validCountCapped()
{
    CMaterialDetector detector(nullptr);
    AddMaterial(detector, 1, 0xFFFFFFFFu);
    AddMaterial(detector, 2, 0xFFFFFFFFu);
    QCOMPARE(CResultRows::ValidCount(*detector.GetMaterials()), std::numeric_limits<int>::max());
}

void TestResultViewLogic::needsRow_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("groupId");
    QTest::addColumn<bool>("hasRow");
    QTest::addColumn<bool>("needs");
    QTest::newRow("counted") << false << 1 << -1 << false << true;
    QTest::newRow("not counted") << false << 0 << -1 << false << false;
    QTest::newRow("has one") << false << 4 << -1 << true << false;
    // A member is represented by its group, so even a count of 4 earns it no row of its own.
    QTest::newRow("member") << false << 4 << 200 << false << false;
    // A group gets its row before anything is counted, unlike a plain material, which needs a
    // count of at least 1.
    QTest::newRow("group, no count") << true << 0 << -1 << false << true;
    QTest::newRow("group with a row") << true << 0 << -1 << true << false;
}

void TestResultViewLogic::needsRow()
{
    QFETCH(bool, group);
    QFETCH(int, count);
    QFETCH(int, groupId);
    QFETCH(bool, hasRow);
    QFETCH(bool, needs);
    CMaterial plain;
    CMaterialGroup grouped(nullptr);
    // m refers to one of the two locals without copying it, so a group stays a real CMaterialGroup
    // behind the base reference and can be told from a plain material.
    CMaterial &m = group ? static_cast<CMaterial &>(grouped) : plain;
    m.runCount = quint32(count);
    m.groupId = groupId;
    QCOMPARE(CResultRows::NeedsRow(m, hasRow), needs);
}

// "own" is the colour before the call, "background" the one expected after it, and "asked" says
// whether the provider must have been consulted. Rows with a background of QColor(10, 20, ...) got
// it from the provider.
void TestResultViewLogic::look_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QColor>("own");
    QTest::addColumn<bool>("analysis");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("stored"); // a colour is stored for the id
    QTest::addColumn<bool>("asked");
    QTest::newRow("own colour") << 4 << QColor(200, 0, 0) << false << QColor(200, 0, 0) << false
                                << true << false;
    // An invalid own colour falls back to white, and outside an analysis the provider is not asked
    // for a better one.
    QTest::newRow("no colour: white")
        << 4 << QColor() << false << QColor(Qt::white) << false << true << false;
    QTest::newRow("analysis colour")
        << 40 << QColor(200, 0, 0) << true << QColor(10, 20, 40) << false << true << true;
    // For a plain material the stored flag makes no difference: the provider is asked either way.
    // It matters for groups, further down.
    QTest::newRow("analysis, nothing stored: the provider's")
        << 40 << QColor(200, 0, 0) << true << QColor(10, 20, 40) << false << false << true;
    // -1 goes to the provider like a real id, although it is negative. The pseudo ids 0, -2 and -3
    // below keep their own colour, so a plain test for id > 0 would get this row wrong.
    QTest::newRow("analysis, id -1")
        << -1 << QColor(200, 0, 0) << true << QColor(10, 20, 30) << false << true << true;
    QTest::newRow("analysis, pseudo 0")
        << 0 << QColor(1, 2, 3) << true << QColor(1, 2, 3) << false << true << false;
    QTest::newRow("analysis, pseudo -2")
        << -2 << QColor(1, 2, 3) << true << QColor(1, 2, 3) << false << true << false;
    // Without an own colour a pseudo id ends up white, still without asking the provider.
    QTest::newRow("analysis, pseudo -3")
        << -3 << QColor() << true << QColor(Qt::white) << false << true << false;
    // A group's colour comes with its definition; a stored one still wins.
    QTest::newRow("group, nothing stored: its own")
        << 200 << QColor(255, 127, 14) << true << QColor(255, 127, 14) << true << false << false;
    QTest::newRow("group, colour stored")
        << 200 << QColor(255, 127, 14) << true << QColor(10, 20, 200) << true << true << true;
    // With neither an own nor a stored colour the provider is the last resort, so the group does
    // not turn white during an analysis.
    QTest::newRow("group without a colour")
        << 200 << QColor() << true << QColor(10, 20, 200) << true << false << true;
    QTest::newRow("group, no analysis")
        << 200 << QColor(255, 127, 14) << false << QColor(255, 127, 14) << true << true << false;
}

void TestResultViewLogic::look()
{
    QFETCH(int, id);
    QFETCH(QColor, own);
    QFETCH(bool, analysis);
    QFETCH(QColor, background);
    QFETCH(bool, group);
    QFETCH(bool, stored);
    QFETCH(bool, asked);
    FixedColours colours;
    CMaterial plain;
    CMaterialGroup grouped(nullptr);
    CMaterial &m = group ? static_cast<CMaterial &>(grouped) : plain;
    m.id = id;
    m.colour = own;
    // Look may change m: a colour fetched from the provider is written back to m.colour, which the
    // last comparison checks. Callers cannot treat it as a pure query.
    const CResultRows::SLook look = CResultRows::Look(m, analysis, &colours, stored);
    QCOMPARE(look.background, background);
    QCOMPARE(look.text, CResultRows::TextColor(background));
    // Comparing the whole list proves more than a flag would: the provider was asked exactly once
    // and with this material's id, or not at all.
    QCOMPARE(colours.asked, asked ? QList<int>{id} : QList<int>{});
    // An analysis colour becomes the material's own; otherwise it is kept.
    QCOMPARE(m.colour, asked ? background : own);
}

void TestResultViewLogic::percent_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("valid");
    QTest::addColumn<bool>("active");
    QTest::addColumn<double>("expected");
    // 100 / 3 has to arrive rounded to four decimals. QCOMPARE on doubles tolerates only a tiny
    // relative difference, so an unrounded 33.333333 would fail.
    QTest::newRow("one third") << false << 1 << 3 << true << 33.3333;
    QTest::newRow("all") << false << 7 << 7 << true << 100.0;
    // 0 of 0 would be not a number if divided, and 3 of 0 in the last row infinite; both have to
    // come out as 0.
    QTest::newRow("nothing counted") << false << 0 << 0 << true << 0.0;
    // An inactive material shows 0, not the 50 that 2 of 4 would give.
    QTest::newRow("inactive") << false << 2 << 4 << false << 0.0;
    QTest::newRow("group, nothing counted") << true << 0 << 0 << true << 0.0;
    QTest::newRow("group, count without valid count") << true << 3 << 0 << true << 0.0;
}

void TestResultViewLogic::percent()
{
    QFETCH(bool, group);
    QFETCH(int, count);
    QFETCH(int, valid);
    QFETCH(bool, active);
    QFETCH(double, expected);
    CMaterialDetector detector(nullptr);
    CMaterial *m = nullptr;
    // The group gets its count through its members, count + 0, and UpdateGroups must run before
    // Percent reads it. The second, empty member makes sure a group of more than one is handled.
    if (group) {
        m = detector.CreateMaterialGroup(QStringLiteral("G"), 200);
        AddMaterial(detector, 1, quint32(count), 200);
        AddMaterial(detector, 2, 0, 200);
        CResultRows::UpdateGroups(*detector.GetMaterials());
    } else {
        m = AddMaterial(detector, 1, quint32(count));
    }
    // Starting from not-a-number shows that Percent really writes the field: had it returned early
    // without storing its result, the last comparison would fail.
    m->runPercent = std::numeric_limits<double>::quiet_NaN();
    m->active = active;
    const double percent = CResultRows::Percent(*m, valid);
    QVERIFY(std::isfinite(percent));
    QCOMPARE(percent, expected);
    QCOMPARE(m->runPercent, expected);
}

// The axis ends 10 above the largest bar, but at 100 once that bar reaches 85. So 60 gives 70 and
// 84.5 gives 94.5, while 85 gives 100 and 100 stays at 100 instead of 110.
void TestResultViewLogic::valueTop_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<double>("top");
    QTest::newRow("no bars") << QVector<double>{} << 10.0;
    QTest::newRow("40 and 60") << QVector<double>{40.0, 60.0} << 70.0;
    QTest::newRow("just below 85") << QVector<double>{84.5, 15.5} << 94.5;
    QTest::newRow("exactly 85") << QVector<double>{15.0, 85.0} << 100.0;
    QTest::newRow("all of it") << QVector<double>{100.0} << 100.0;
    QTest::newRow("zeros") << QVector<double>{0.0, 0.0} << 10.0;
    // A bad value counts as 0 and does not spoil the maximum: 30 is still the largest, so the top
    // is 40. An infinite value alone leaves the 10 of an empty chart.
    QTest::newRow("not a number") << QVector<double>{std::nan(""), 30.0} << 40.0;
    QTest::newRow("infinite") << QVector<double>{std::numeric_limits<double>::infinity()} << 10.0;
}

void TestResultViewLogic::valueTop()
{
    QFETCH(QVector<double>, values);
    QFETCH(double, top);
    CResultChartData chart;
    for (double v : values)
        chart.Add(v, Qt::red, QStringLiteral("x"));
    QCOMPARE(chart.ValueTop(), top);
    // The key axis ends at the number of bars added, bad values included, and at 0 for an empty
    // chart.
    QCOMPARE(chart.KeyTop(), double(values.size()));
}

// A value that is not a number keeps its place as a bar of height 0. Dropping it would shift the
// later keys, colours and labels against each other, since the lists belong together by position.
void TestResultViewLogic::chartKeysAndBadValues()
{
    CResultChartData chart;
    chart.Add(12.5, QColor(1, 2, 3), QStringLiteral("A"));
    chart.Add(std::nan(""), QColor(4, 5, 6), QStringLiteral("B"));
    chart.Add(87.5, QColor(7, 8, 9), QStringLiteral("C"));
    QCOMPARE(chart.Count(), 3);
    QCOMPARE(chart.Keys(), (QVector<double>{0, 1, 2}));
    QCOMPARE(chart.Values(), (QVector<double>{12.5, 0.0, 87.5}));
    QCOMPARE(chart.Colours(), (QVector<QColor>{QColor(1, 2, 3), QColor(4, 5, 6), QColor(7, 8, 9)}));
    QCOMPARE(chart.Labels(), (QVector<QString>{"A", "B", "C"}));
    QCOMPARE(chart.Largest(), 87.5);
}

void TestResultViewLogic::summary()
{
    CMaterialDetector detector(nullptr);
    CMaterial *a = AddMaterial(detector, 1, 3, -1, true, QStringLiteral("PE"));
    CMaterial *b = AddMaterial(detector, 2, 5, -1, true, QStringLiteral("PP"));
    // The group id alone keeps this material out of the summary; no group 200 is created in this
    // detector.
    CMaterial *grouped = AddMaterial(detector, 3, 9, 200);
    CMaterial *inactive = AddMaterial(detector, 4, 2, -1, false);
    a->runPercent = 12.3456;
    b->runPercent = 20.0;
    grouped->runPercent = 50.0;
    inactive->runPercent = 7.0;

    CResultSummary summary;
    // The two materials to be skipped stand between and after the others, so the names must come
    // out in the order added, with no gap or stray comma. Counts give 3 + 5 = 8 and percentages
    // 12.3456 + 20 = 32.3456.
    for (CMaterial *m : {a, grouped, b, inactive})
        summary.Add(*m);

    QCOMPARE(summary.Count(), 2);
    QCOMPARE(summary.Counter(), qint64(8));
    QCOMPARE(summary.Names(), QStringLiteral("PE, PP"));
    QCOMPARE(summary.Html(),
             QStringLiteral("<html><head/><body><p>Selection: PE, PP:<br/>Counter: <span style=' "
                            "color:#0000ff;'>8 </span>&nbsp;&nbsp;&nbsp;in%: <span style=' "
                            "color:#ff00ff;'>32.3456</span></p></body></html>"));
    QCOMPARE(summary.Plain(), QStringLiteral("Selection: PE, PP\nCounter: 8 in %: 32.3456"));
}

// The inactive material has a count of 4, yet the summary stays empty. The HTML form then shows a
// hint instead of figures, while the plain form keeps its usual layout with no names and zeros.
void TestResultViewLogic::summaryOfNothing()
{
    CResultSummary summary;
    CMaterial inactive;
    inactive.active = false;
    inactive.runCount = 4;
    summary.Add(inactive);
    QCOMPARE(summary.Count(), 0);
    QCOMPARE(summary.Html(),
             QStringLiteral("<html><head/><body><p>Selection: none<br/>Press and hold <span "
                            "style=' color:#0000ff;'>STRG</span> to group more "
                            "polymers</p></body></html>"));
    QCOMPARE(summary.Plain(), QStringLiteral("Selection: \nCounter: 0 in %: 0"));
}

void TestResultViewLogic::summaryEscapesNames()
{
    // A name that looks like markup or a place marker stays as it is.
    CMaterial m;
    // Filling a text with chained QString::arg calls would replace the %1 and %2 inside an
    // inserted name with the next values. The name therefore has to survive unchanged, and the
    // counter has to land in its own place.
    m.name = QStringLiteral("<b>%1 & %2");
    m.runCount = 1;
    m.runPercent = 100.0;
    CResultSummary summary;
    summary.Add(m);
    QVERIFY(summary.Html().contains(QStringLiteral("Selection: &lt;b&gt;%1 &amp; %2:<br/>")));
    QVERIFY(summary.Html().contains(QStringLiteral("'>1 </span>")));
    // Plain text is not escaped: the name appears here with its brackets and ampersand as typed.
    QCOMPARE(summary.Plain(), QStringLiteral("Selection: <b>%1 & %2\nCounter: 1 in %: 100"));
}

#include "tst_resultviewlogic.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestResultViewLogic)
