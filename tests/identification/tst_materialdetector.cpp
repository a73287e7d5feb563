/*
 * Checks detection by neural networks from loading to result. Scenario describes materials,
 * limits, networks and detectors; Load writes that description to a temporary folder and has the
 * detector read it back, after which SelectDetector picks a definition by name and Detect scores a
 * spectrum. A first network names a material, and a result handler may pass that material on to a
 * second network that tells its variants apart. The outcome shows in the returned material, the
 * current and final result ids of the detector, the flags and places of the spectrum, and the
 * modifier hits of the materials.
 */
#include "core/spectrum.h"
#include "identification/materialdetector.h"
#include "identification/simplemlp.h"
#include "tests/support/identification/netfixture.h"

#include <QTemporaryDir>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

using namespace netfixture;

namespace {

// Materials PE 1, PP 2, PS 3 and the PE variants PE-HD 11 (modifyable) and
// PE-LD 12; rank limits 50, 30, 10. The first-stage net "first" scores
// PE, PP, PS with pixel ranges 1..32, 5..10 and none; the second-stage net
// "second" scores PE-HD (1..32) and PE-LD (1..10). Detector "std" starts
// with "first" and, when handlerNet is given, refines PE with it.
Definition Scenario(const QVector<int> &first, const QVector<int> &second,
                    const QString &handlerNet)
{
    Definition def;
    def.materials = {{"PE", 1, false},
                     {"PP", 2, false},
                     {"PS", 3, false},
                     {"PE-HD", 11, true},
                     {"PE-LD", 12, false}};
    // The best score must not lie below 50, nor the second best above 30: 90 with 20 passes, while
    // 40 fails in the first place as too low and in the second as too high.
    def.limits = {50, 30, 10};
    def.nets = {ScoreNet("first", 32, first, {1, 2, 3}, {{1, 32}, {5, 10}, {0, 0}}),
                ScoreNet("second", 32, second, {11, 12}, {{1, 32}, {1, 10}})};
    Detector std{"std", "Standard", "btnStd", "first", {}};
    // The handler is written "pe" while the material is "PE", so the link also relies on names
    // being matched without regard to case.
    if (!handlerNet.isEmpty())
        std.handlers.append(Handler{"pe", handlerNet, true});
    def.detectors = {std, Detector{"broken", "Broken", "btnBroken", "missing", {}}};
    return def;
}

// Normalised values falling to their minimum at minimumIndex and rising after.
void ShapeMinimum(CSpectrum &s, int minimumIndex)
{
    // A V shape with one lowest pixel: for minimum 15, pixel 15 holds 0.2, pixels 14 and 16 hold
    // 0.22 and pixel 0 holds 0.5.
    for (int i = 0; i < s.PixelCount(); ++i)
        s.normalized.Set(i, 0.2f + 0.02f * float(qAbs(i - minimumIndex)));
}

QVector<int> ResultIds(const CSpectrum &s)
{
    QVector<int> ids;
    for (int r = 0; r < 3; ++r) {
        int id = -1;
        ids << (s.GetResult(r, &id, nullptr, nullptr) ? id : -1);
    }
    return ids;
}

} // namespace

class TestMaterialDetector : public QObject
{
    Q_OBJECT

private slots:
    void detect_data();
    void detect();
    void staleResultsCleared();
    void resultMaterialNeedsPositiveId();
    void resultHandlerState();
    void modifierQueries();
    void nullSpectrum();
    void clearKeepsNetworkFolder();

private:
    bool Load(CMaterialDetector &detector, const Definition &def);
    QTemporaryDir m_dir;
};

bool TestMaterialDetector::Load(CMaterialDetector &detector, const Definition &def)
{
    const QString file = Write(def, m_dir.path());
    return !file.isEmpty() && detector.Load(file, m_dir.path());
}

void TestMaterialDetector::detect_data()
{
    QTest::addColumn<QVector<int>>("first");
    QTest::addColumn<QVector<int>>("second");
    QTest::addColumn<QString>("handlerNet");
    QTest::addColumn<QString>("select");
    QTest::addColumn<bool>("chosenModifier"); // PE-HD chosen as modifier
    QTest::addColumn<int>("minimumIndex");
    QTest::addColumn<int>("result");  // material id, -1 for none
    QTest::addColumn<int>("current"); // result ids afterwards (77 before)
    QTest::addColumn<int>("final");
    QTest::addColumn<bool>("outOfRange");
    QTest::addColumn<bool>("uncertain");
    QTest::addColumn<bool>("variantHit"); // PE-HD's modifierHit
    QTest::addColumn<bool>("peHit");      // PE's modifierHit, set before
    QTest::addColumn<QVector<int>>("entries");

    const QVector<int> pe = {90, 20, 5};
    const QVector<int> none;
    // Score 90 passes, 20 stays under the second limit and pixel 15 lies in 1..32. PE's hit flag,
    // set before, is cleared because PE won the first stage.
    QTest::newRow("accepted, no result handler")
        << pe << QVector<int>{80, 10} << ""
        << "std" << false << 15 << 1 << 1 << 1 << false << false << false << false
        << QVector<int>{1, 2, 3};
    // The material is withheld and the spectrum marked uncertain, yet both result ids still name
    // the best candidate.
    QTest::newRow("best below the first limit") << QVector<int>{40, 20, 5} << none << ""
                                                << "std" << false << 15 << -1 << 1 << 1 << false
                                                << true << false << false << QVector<int>{1, 2, 3};
    QTest::newRow("second best above the second limit")
        << QVector<int>{90, 40, 5} << none << ""
        << "std" << false << 15 << -1 << 1 << 1 << false << true << false << false
        << QVector<int>{1, 2, 3};
    // Scores of 0 or less take no place. The ids become -1 here rather than keeping the 77 set
    // before.
    QTest::newRow("nothing scored") << QVector<int>{0, -3, 0} << none << ""
                                    << "std" << false << 15 << -1 << -1 << -1 << false << true
                                    << false << true << QVector<int>{-1, -1, -1};
    // PP wins with 90, but its range is 5..10 and the minimum lies at 15. The ids are left at 77,
    // unlike in the uncertain cases.
    QTest::newRow("minimum outside the material's range")
        << QVector<int>{5, 90, 20} << none << ""
        << "std" << false << 15 << -1 << 77 << 77 << true << false << false << true
        << QVector<int>{2, 3, 1};
    QTest::newRow("minimum inside the material's range")
        << QVector<int>{5, 90, 20} << none << ""
        << "std" << false << 7 << 2 << 2 << 2 << false << false << false << true
        << QVector<int>{2, 3, 1};
    // PS wins, but a material with no range accepts no minimum, so the result counts as out of
    // range.
    QTest::newRow("material without ranges") << QVector<int>{5, 20, 90} << none << ""
                                             << "std" << false << 7 << -1 << 77 << 77 << true
                                             << false << false << true << QVector<int>{3, 2, 1};
    // PE-HD is chosen as modifier, so Detect still returns PE; the variant shows as final id 11
    // and in its hit flag. The second network fills places one and two, and PS from the first
    // stage remains in the third.
    QTest::newRow("second stage names a chosen modifier")
        << pe << QVector<int>{80, 10} << "second"
        << "std" << true << 15 << 1 << 1 << 11 << false << false << true << false
        << QVector<int>{11, 12, 3};
    // Not chosen, the variant is a result of its own and replaces PE as returned material and in
    // both ids.
    QTest::newRow("second stage names a variant not chosen")
        << pe << QVector<int>{80, 10} << "second"
        << "std" << false << 15 << 11 << 11 << 11 << false << false << false << false
        << QVector<int>{11, 12, 3};
    // 30 misses the first limit, so PE stands and is not marked uncertain. The places nevertheless
    // show the second network's order.
    QTest::newRow("second stage rejected") << pe << QVector<int>{30, 10} << "second"
                                           << "std" << true << 15 << 1 << 1 << 1 << false << false
                                           << false << false << QVector<int>{11, 12, 3};
    // In the second stage a minimum outside the range, 15 against 1..10, sets the flag but does
    // not withhold the material.
    QTest::newRow("second stage minimum outside its range")
        << pe << QVector<int>{10, 80} << "second"
        << "std" << false << 15 << 12 << 12 << 12 << true << false << false << false
        << QVector<int>{12, 11, 3};
    QTest::newRow("result handler without its network")
        << pe << QVector<int>{80, 10} << "nosuchnet"
        << "std" << true << 15 << 1 << 1 << 1 << false << false << false << false
        << QVector<int>{1, 2, 3};
    // Without a definition Detect still clears both flags, though it leaves the ids at 77.
    QTest::newRow("no definition selected") << pe << none << ""
                                            << "" << false << 15 << -1 << 77 << 77 << false << false
                                            << false << true << QVector<int>{-1, -1, -1};
    // Detector names are case-sensitive, in contrast to the handler name "pe" above.
    QTest::newRow("name in another case selects nothing")
        << pe << none << ""
        << "STD" << false << 15 << -1 << 77 << 77 << false << false << false << true
        << QVector<int>{-1, -1, -1};
    QTest::newRow("first-stage network missing")
        << pe << none << ""
        << "broken" << false << 15 << -1 << 77 << 77 << false << false << false << true
        << QVector<int>{-1, -1, -1};
}

void TestMaterialDetector::detect()
{
    QFETCH(QVector<int>, first);
    QFETCH(QVector<int>, second);
    QFETCH(QString, handlerNet);
    QFETCH(QString, select);
    QFETCH(bool, chosenModifier);
    QFETCH(int, minimumIndex);
    QFETCH(int, result);
    QFETCH(int, current);
    QFETCH(int, final);
    QFETCH(bool, outOfRange);
    QFETCH(bool, uncertain);
    QFETCH(bool, variantHit);
    QFETCH(bool, peHit);
    QFETCH(QVector<int>, entries);

    CMaterialDetector detector(nullptr);
    // The second network is part of each scenario and needs two scores; an empty list in a row
    // becomes two zeros.
    QVERIFY(Load(detector,
                 Scenario(first, second.isEmpty() ? QVector<int>{0, 0} : second, handlerNet)));
    detector.SelectDetector(select);
    CMaterial *pe = detector.FindMaterialById(1);
    CMaterial *variant = detector.FindMaterialById(11);
    pe->modifierHit = true;
    variant->modifierSelected = chosenModifier;
    // 77 is no material id of the scenario, so it reveals whether Detect wrote the ids.
    detector.currentResultId = detector.finalResultId = 77;

    CSpectrum spectrum;
    ShapeMinimum(spectrum, minimumIndex);
    // Both flags start raised, so a false in the row proves that Detect lowered them.
    spectrum.outOfRange = spectrum.uncertain = true;
    CMaterial *got = detector.Detect(&spectrum);

    QCOMPARE(got ? got->id : -1, result);
    QCOMPARE(detector.currentResultId, current);
    QCOMPARE(detector.finalResultId, final);
    QCOMPARE(spectrum.outOfRange, outOfRange);
    QCOMPARE(spectrum.uncertain, uncertain);
    QCOMPARE(variant->modifierHit, variantHit);
    QCOMPARE(detector.GetResultModifierState(), variantHit);
    QCOMPARE(ResultIds(spectrum), entries);
    QCOMPARE(pe->modifierHit, peHit);
    QCOMPARE(detector.GetResultMaterial(false),
             current > 0 ? detector.FindMaterialById(current) : nullptr);
    QCOMPARE(detector.GetResultMaterial(true),
             final > 0 ? detector.FindMaterialById(final) : nullptr);
}

void TestMaterialDetector::staleResultsCleared()
{
    // The same record first scores three materials, then only one.
    CMaterialDetector detector(nullptr);
    QVERIFY(Load(detector, Scenario({90, 20, 5}, {0, 0}, "")));
    detector.SelectDetector("std");
    CSpectrum spectrum;
    ShapeMinimum(spectrum, 15);
    QVERIFY(detector.Detect(&spectrum));
    QCOMPARE(ResultIds(spectrum), (QVector<int>{1, 2, 3}));

    CMaterialDetector other(nullptr);
    QTemporaryDir dir;
    // This time PE alone scores above 0, so places two and three must lose the ids 2 and 3 from
    // the first detection.
    QVERIFY(other.Load(Write(Scenario({95, -1, 0}, {0, 0}, ""), dir.path()), dir.path()));
    other.SelectDetector("std");
    QVERIFY(other.Detect(&spectrum));
    QCOMPARE(ResultIds(spectrum), (QVector<int>{1, -1, -1}));
}

void TestMaterialDetector::resultMaterialNeedsPositiveId()
{
    Definition def = Scenario({90, 20, 5}, {0, 0}, "");
    def.materials.append({"Air", 0, false});
    CMaterialDetector detector(nullptr);
    QVERIFY(Load(detector, def));
    QVERIFY(detector.FindMaterialById(0));
    // Id 0 exists in the table and can be looked up, yet as a result id it means no material, just
    // like negative ids.
    detector.currentResultId = detector.finalResultId = 0;
    QVERIFY(!detector.GetResultMaterial(false));
    QVERIFY(!detector.GetResultMaterial(true));
    detector.currentResultId = -3;
    QVERIFY(!detector.GetResultMaterial(false));
    detector.finalResultId = 2;
    QCOMPARE(detector.GetResultMaterial(true)->name, QString("PP"));
}

void TestMaterialDetector::resultHandlerState()
{
    Definition def = Scenario({90, 20, 5}, {0, 0}, "second");
    def.detectors[0].handlers.append(Handler{"PP", "second", false});
    CMaterialDetector detector(nullptr);
    QVERIFY(Load(detector, def));

    // No definition current.
    detector.finalResultId = 1;
    QVERIFY(!detector.GetResultHandlerState());
    QVERIFY(!detector.SetResultHandlerValue(5));

    detector.SelectDetector("std");
    QCOMPARE(detector.GetDetectorName(), QString("std"));
    // The handlers are keyed by material id. Indexing with [] would insert a missing key, which
    // the size check further down would notice.
    CResultHandlerDef &pe = detector.CurrentDetector()->resultHandlers[1];
    pe.state = true;
    QVERIFY(detector.GetResultHandlerState());
    QVERIFY(detector.SetResultHandlerValue(5));
    QVERIFY(!pe.state);
    QCOMPARE(pe.value, quint8(5));

    // A handler that is not modifyable keeps its state and value.
    detector.finalResultId = 2;
    CResultHandlerDef &pp = detector.CurrentDetector()->resultHandlers[2];
    pp.state = true;
    QVERIFY(!detector.GetResultHandlerState());
    QVERIFY(!detector.SetResultHandlerValue(9));
    QVERIFY(pp.state);
    QCOMPARE(pp.value, quint8(0));

    // No handler for the id, or no result: false, and nothing is added.
    for (int id : {3, -1}) {
        detector.finalResultId = id;
        QVERIFY(!detector.GetResultHandlerState());
        QVERIFY(!detector.SetResultHandlerValue(1));
    }
    QCOMPARE(detector.CurrentDetector()->resultHandlers.size(), 2);

    detector.SelectDetector("nothing");
    QCOMPARE(detector.GetDetectorName(), QString());
}

void TestMaterialDetector::modifierQueries()
{
    CMaterialDetector detector(nullptr);
    QVERIFY(Load(detector, Scenario({90, 20, 5}, {80, 10}, "second")));
    detector.SelectDetector("std");
    CMaterial *variant = detector.FindMaterialById(11);
    variant->modifierSelected = true;
    CSpectrum spectrum;
    ShapeMinimum(spectrum, 15);
    // The returned PE is the base material; the queries below look at the final one, variant 11.
    QCOMPARE(detector.Detect(&spectrum)->id, 1);
    QVERIFY(detector.GetResultModifierState());
    QVERIFY(detector.IsResultModifierActive());
    // Active takes more than a hit: the variant must be modifyable and a definition selected. Each
    // is taken away in turn, while the hit state outlasts the deselection.
    variant->modifyable = false;
    QVERIFY(!detector.IsResultModifierActive());
    variant->modifyable = true;
    detector.SelectDetector(QString());
    QVERIFY(!detector.IsResultModifierActive());
    QVERIFY(detector.GetResultModifierState());
}

void TestMaterialDetector::nullSpectrum()
{
    CMaterialDetector detector(nullptr);
    QVERIFY(Load(detector, Scenario({90, 20, 5}, {0, 0}, "")));
    detector.SelectDetector("std");
    detector.currentResultId = 5;
    QVERIFY(!detector.Detect(nullptr));
    // The null check comes before any id is touched, so 5 stays.
    QCOMPARE(detector.currentResultId, 5);
}

void TestMaterialDetector::clearKeepsNetworkFolder()
{
    CMaterialDetector detector(nullptr);
    QVERIFY(Load(detector, Scenario({90, 20, 5}, {0, 0}, "")));
    detector.SelectDetector("std");
    CSpectrum spectrum;
    ShapeMinimum(spectrum, 15);
    QVERIFY(detector.Detect(&spectrum));
    detector.Clear();
    QCOMPARE(detector.currentResultId, -1);
    QCOMPARE(detector.finalResultId, -1);
    QVERIFY(!detector.CurrentDetector());
    QVERIFY(detector.Networks().isEmpty());
    QVERIFY(detector.Detectors().isEmpty());
    QVERIFY(detector.RankLimits().isEmpty());
    QVERIFY(detector.GetMaterials()->isEmpty());
    // The network folder is the setting expected to outlive Clear, ready for the next load.
    QCOMPARE(detector.NetworkFolder(), QString("net/"));
}

#include "tst_materialdetector.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestMaterialDetector)
