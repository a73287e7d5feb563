/*
 * Checks a registry that keeps buttons and actions under names and walks, searches, styles and
 * exclusively checks them in name order. Registry builds a group together with real buttons whose
 * object names equal their registered names, so results of the group can be compared with what
 * Qt's own child lookup finds. The cases then go through the states an entry can be in: filled,
 * replaced, left empty by a lookup, and still there after its button has died. Tests with a _data
 * slot run once per row, and the last test covers which of owner and group is destroyed first.
 */
#include "dialogs/namedbuttongroup.h"
#include "tests/support/widgets/widgettest.h"

#include <QAction>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace ZERAK_TEST_UNIT {

// Buttons under their object names, children of one owner widget.
struct Registry
{
    explicit Registry(const QStringList &names = {})
        : group(&owner)
    {
        for (const QString &name : names)
            Add(name);
    }

    // Registered name, object name and text are all the same string, which is what lets Get(),
    // Walk() and Checked() speak of the same button. The owner widget owns the button; the group
    // is only told of it.
    QPushButton *Add(const QString &name)
    {
        auto *button = new QPushButton(name, &owner);
        button->setObjectName(name);
        button->setCheckable(true);
        group.AddButton(name, button);
        return button;
    }

    // Asks the owner's children instead of the group, so a comparison with a group result is not
    // the group agreeing with itself. A deleted button leaves the owner, so its name gives null
    // here; a button replaced in the group by AddButton() is still found.
    QPushButton *Get(const QString &name) const
    {
        return owner.findChild<QPushButton *>(name, Qt::FindDirectChildrenOnly);
    }

    // Every button reached by walking forward without wrap from the start.
    QStringList Walk() const
    {
        QStringList names;
        // The first call has no start and gives the first button; each later call starts from the
        // one just found. With wrap off the last button's successor is null, which ends the loop.
        for (QAbstractButton *b = group.NextButton(nullptr, false, false); b;
             b = group.NextButton(b, false, false)) {
            names << b->objectName();
            // The largest group here has 20 buttons. A runaway walk stops with 101 names, so the
            // comparison fails instead of hanging.
            if (names.size() > 100)
                break; // a cycle would never end
        }
        return names;
    }

    QStringList Checked() const
    {
        QStringList names;
        for (QPushButton *b : owner.findChildren<QPushButton *>()) {
            if (b->isChecked())
                names << b->objectName();
        }
        names.sort();
        return names;
    }

    // Declared before the group, whose constructor takes its address. Members are destroyed in
    // reverse, so here the group goes first while the owner and its buttons still live;
    // ownerMayGoFirst() covers the opposite order.
    QWidget owner;
    CNamedButtonGroup group;
};

// With single digits, text order and number order agree, so the rows built on these names can be
// read as 1 to 6.
static QStringList Nets()
{
    QStringList names;
    for (int i = 1; i <= 6; ++i)
        names << QStringLiteral("btnNet%1").arg(i);
    return names;
}

class TestNamedButtonGroup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitZerakResources(); }
    void walksInTextOrderOfNames();
    void nextButton_data();
    void nextButton();
    void checkExclusive_data();
    void checkExclusive();
    void checkedButtonIsFirstInNameOrder();
    void findByPropertyAndSpec();
    void addButtonReplaces();
    void emptyEntryIsIgnored();
    void destroyedButtonIsIgnored();
    void destroyedButtonIsIgnoredByNextButton_data();
    void destroyedButtonIsIgnoredByNextButton();
    void styleClassAndSheet();
    void actionsAreExclusiveThroughTheGroup();
    void ownerMayGoFirst();
};

void TestNamedButtonGroup::walksInTextOrderOfNames()
{
    Registry r;
    // Added from 20 down to 1, so a walk in registration order would start with colBtn20 and fail.
    for (int i = 20; i >= 1; --i)
        r.Add(QStringLiteral("colBtn%1").arg(i));
    QStringList expected;
    // Text order compares digit by digit: colBtn1 is a prefix of colBtn10 and comes first, and
    // colBtn19 comes before colBtn2 because '1' is less than '2' at the first digit.
    for (const int i : {1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 2, 20, 3, 4, 5, 6, 7, 8, 9})
        expected << QStringLiteral("colBtn%1").arg(i);
    QCOMPARE(r.Walk(), expected);

    // Case-sensitive code-unit order: upper case before lower case.
    Registry mixed({QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("B")});
    QCOMPARE(mixed.Walk(), QStringList({"B", "a", "b"}));
}

void TestNamedButtonGroup::nextButton_data()
{
    QTest::addColumn<QStringList>("registered");
    QTest::addColumn<QStringList>("lookups"); // unknown names looked up first
    QTest::addColumn<QString>("start");       // empty: no button; "stranger": not registered
    QTest::addColumn<bool>("backward");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QString>("expected"); // empty: null

    const QStringList nets = Nets();
    const QStringList none;
    QTest::newRow("no button: first") << nets << none << "" << false << false << "btnNet1";
    QTest::newRow("no button backward: still first")
        << nets << none << "" << true << true << "btnNet1";
    QTest::newRow("forward") << nets << none << "btnNet3" << false << false << "btnNet4";
    QTest::newRow("backward") << nets << none << "btnNet3" << true << false << "btnNet2";
    QTest::newRow("last forward, wrap") << nets << none << "btnNet6" << false << true << "btnNet1";
    QTest::newRow("last forward, no wrap") << nets << none << "btnNet6" << false << false << "";
    QTest::newRow("first backward, wrap") << nets << none << "btnNet1" << true << true << "btnNet6";
    QTest::newRow("first backward, no wrap") << nets << none << "btnNet1" << true << false << "";
    // A button the group does not hold has no neighbours, so the answer is null even with wrap on.
    QTest::newRow("unknown button") << nets << none << "stranger" << false << true << "";
    QTest::newRow("unknown button backward") << nets << none << "stranger" << true << true << "";
    QTest::newRow("empty map, no button") << none << none << "" << false << true << "";
    QTest::newRow("empty map, unknown button") << none << none << "stranger" << false << true << "";
    QTest::newRow("lone button wraps to itself")
        << QStringList{"btnNet1"} << none << "btnNet1" << false << true << "btnNet1";
    QTest::newRow("lone button, no wrap")
        << QStringList{"btnNet1"} << none << "btnNet1" << true << false << "";

    // Entries left by lookups of unknown names hold no button and are passed over.
    const QStringList between{"btnNet3x"}, before{"a"}, after{"zz"};
    // btnNet3x sorts after btnNet3, its prefix, and before btnNet4, so the empty entry lies right
    // on the path of the step in both directions.
    QTest::newRow("empty entry skipped forward")
        << nets << between << "btnNet3" << false << false << "btnNet4";
    QTest::newRow("empty entry skipped backward")
        << nets << between << "btnNet4" << true << false << "btnNet3";
    // "a" sorts before btnNet1 and "zz" after btnNet6, which puts an empty entry at one end or the
    // other, where a first step or a wrap would land.
    QTest::newRow("empty first entry, no button")
        << nets << before << "" << false << false << "btnNet1";
    QTest::newRow("empty first entry, backward wrap")
        << nets << before << "btnNet1" << true << true << "btnNet6";
    QTest::newRow("empty last entry, wrap")
        << nets << after << "btnNet6" << false << true << "btnNet1";
    QTest::newRow("empty last entry, no wrap")
        << nets << after << "btnNet6" << false << false << "";
    QTest::newRow("only empty entries") << none << (before + after) << "" << false << true << "";
}

void TestNamedButtonGroup::nextButton()
{
    QFETCH(QStringList, registered);
    QFETCH(QStringList, lookups);
    QFETCH(QString, start);
    QFETCH(bool, backward);
    QFETCH(bool, wrap);
    QFETCH(QString, expected);

    Registry r(registered);
    // The lookups come before the call under test because looking up an unknown name is what
    // creates the empty entry; the lookup itself has to answer null.
    for (const QString &name : lookups)
        QVERIFY(!r.group.Button(name));
    QPushButton stranger;
    QAbstractButton *from = nullptr;
    if (start == QLatin1String("stranger"))
        from = &stranger;
    else if (!start.isEmpty())
        from = r.Get(start);
    // A misspelt start would make Get() return null, and the row would quietly become the case
    // without a start.
    QVERIFY(start.isEmpty() || from);

    QAbstractButton *next = r.group.NextButton(from, backward, wrap);
    QCOMPARE(next ? next->objectName() : QString(), expected);
    // The name alone could match a different button, so the pointer is compared with the one the
    // owner holds under that name.
    if (next)
        QCOMPARE(next, r.Get(expected));
}

// "checked" and "toggled" are written in name order, because Checked() sorts and the spies are
// read from a sorted map.
void TestNamedButtonGroup::checkExclusive_data()
{
    QTest::addColumn<QStringList>("initiallyChecked");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QStringList>("toggled");

    QTest::newRow("checks one, unchecks the others")
        << QStringList{"a", "c"} << "b" << QStringList{"b"} << QStringList{"a", "b", "c"};
    QTest::newRow("already checked is left alone")
        << QStringList{"b"} << "b" << QStringList{"b"} << QStringList{};
    QTest::newRow("already checked stays, others go")
        << QStringList{"a", "b"} << "b" << QStringList{"b"} << QStringList{"a"};
    QTest::newRow("unknown name unchecks all")
        << QStringList{"a", "c"} << "x" << QStringList{} << QStringList{"a", "c"};
    QTest::newRow("empty name unchecks all")
        << QStringList{"b"} << "" << QStringList{} << QStringList{"b"};
    QTest::newRow("nothing checked, unknown name")
        << QStringList{} << "x" << QStringList{} << QStringList{};
}

void TestNamedButtonGroup::checkExclusive()
{
    QFETCH(QStringList, initiallyChecked);
    QFETCH(QString, name);
    QFETCH(QStringList, checked);
    QFETCH(QStringList, toggled);

    Registry r({"a", "b", "c"});
    // The starting state is set before the spies exist, so its own toggled signals are not
    // counted.
    for (const QString &n : initiallyChecked)
        r.Get(n)->setChecked(true);
    std::map<QString, std::unique_ptr<QSignalSpy>> spies;
    for (const char *n : {"a", "b", "c"})
        spies[n] = std::make_unique<QSignalSpy>(r.Get(n), &QAbstractButton::toggled);

    r.group.CheckExclusive(name);

    QCOMPARE(r.Checked(), checked);
    QStringList seen;
    for (const auto &spy : spies) {
        // One signal at most per button: clearing every button and then checking b again would
        // toggle an already checked b twice.
        QVERIFY(spy.second->count() <= 1);
        if (spy.second->count())
            seen << spy.first;
    }
    QCOMPARE(seen, toggled);
}

void TestNamedButtonGroup::checkedButtonIsFirstInNameOrder()
{
    Registry r;
    for (int i = 1; i <= 20; ++i)
        r.Add(QStringLiteral("colBtn%1").arg(i));

    QPushButton sentinel;
    QAbstractButton *button = &sentinel;
    QString name = QStringLiteral("untouched");
    QVERIFY(!r.group.CheckedButton(button, name));
    QCOMPARE(button, &sentinel);
    QCOMPARE(name, QStringLiteral("untouched"));

    // Checkable push buttons are not exclusive by themselves, so several can be checked at once.
    // colBtn9 is checked first, yet colBtn2 is reported, since '2' is less than '9'.
    r.Get("colBtn9")->setChecked(true);
    r.Get("colBtn2")->setChecked(true);
    QVERIFY(r.group.CheckedButton(button, name));
    QCOMPARE(name, QStringLiteral("colBtn2"));
    QCOMPARE(button, r.Get("colBtn2"));

    // colBtn10 was both registered and checked after colBtn2, so only the order of names can put
    // it first.
    r.Get("colBtn10")->setChecked(true); // "colBtn10" sorts before "colBtn2"
    QVERIFY(r.group.CheckedButton(button, name));
    QCOMPARE(name, QStringLiteral("colBtn10"));
    QCOMPARE(button, r.Get("colBtn10"));
}

void TestNamedButtonGroup::findByPropertyAndSpec()
{
    Registry r({"btnNet1", "btnNet2", "btnNet10", "SPC_0", "SPC_1"});
    r.Get("btnNet1")->setProperty("DETECTOR", QStringLiteral("gryT"));
    r.Get("btnNet2")->setProperty("DETECTOR", QStringLiteral("PET"));
    // btnNet2 and btnNet10 share a value. btnNet2 was registered first, but at the seventh
    // character '1' is less than '2', so the search gives btnNet10.
    r.Get("btnNet10")->setProperty("DETECTOR", QStringLiteral("PET"));
    r.Get("btnNet10")->setProperty("matid", 7);
    r.Get("SPC_0")->setProperty("spec", QStringLiteral("SPC_0"));
    r.Get("SPC_1")->setProperty("spec", QStringLiteral("SPC_1"));
    r.Get("btnNet2")->setProperty("spec", QStringLiteral("SPC_1")); // "SPC_1" < "btnNet2"

    QCOMPARE(r.group.FindByProperty("DETECTOR", QStringLiteral("gryT")), r.Get("btnNet1"));
    // Two matches: the first in name order, not in registration order.
    QCOMPARE(r.group.FindByProperty("DETECTOR", QStringLiteral("PET")), r.Get("btnNet10"));
    QCOMPARE(r.group.FindByProperty("DETECTOR", QStringLiteral("pet")), nullptr);
    QCOMPARE(r.group.FindByProperty("DETECTOR", QStringLiteral("ABS")), nullptr);
    QCOMPARE(r.group.FindByProperty("matid", 7), r.Get("btnNet10"));
    QCOMPARE(r.group.FindByProperty("matid", 8), nullptr);
    QCOMPARE(r.group.FindByProperty("nosuch", QStringLiteral("gryT")), nullptr);

    QCOMPARE(r.group.FindBySpec("SPC_0"), r.Get("SPC_0"));
    QCOMPARE(r.group.FindBySpec("SPC_1"), r.Get("SPC_1"));
    QCOMPARE(r.group.FindBySpec("spc_0"), nullptr); // case-sensitive
    QCOMPARE(r.group.FindBySpec("SPC_2"), nullptr);
    // Overwrites the text "SPC_0" that the first lookup needed, so this case has to stay last.
    r.Get("SPC_0")->setProperty("spec", 12); // compared as text
    QCOMPARE(r.group.FindBySpec("12"), r.Get("SPC_0"));
}

void TestNamedButtonGroup::addButtonReplaces()
{
    Registry r({"a", "b"});
    // A QPointer turns null if its button is deleted, so it can tell whether replacing the entry
    // destroyed the earlier button.
    QPointer<QPushButton> earlier = r.Get("a");
    earlier->setProperty("spec", QStringLiteral("SPC_0"));
    earlier->setChecked(true);
    // Has no parent, so Get("a") still gives the earlier button. Being declared after r, it is
    // destroyed before the group, which then ends with an entry whose button is gone.
    QPushButton later(QStringLiteral("later"));
    later.setCheckable(true);
    r.group.AddButton(QStringLiteral("a"), &later);

    QCOMPARE(r.group.Button("a"), &later);
    QVERIFY(earlier); // the registry never owned it
    QCOMPARE(r.group.FindBySpec("SPC_0"), nullptr);
    QCOMPARE(r.group.NextButton(nullptr, false, false), &later);
    QAbstractButton *checked = nullptr;
    QString name;
    QVERIFY(!r.group.CheckedButton(checked, name)); // the earlier one is not seen
    r.group.CheckExclusive(QStringLiteral("b"));
    QVERIFY(earlier->isChecked()); // no longer reached
    r.group.CheckExclusive(QStringLiteral("a"));
    QVERIFY(later.isChecked());
    QVERIFY(!r.Get("b")->isChecked());
}

void TestNamedButtonGroup::emptyEntryIsIgnored()
{
    // "a_ghost" sorts before every real button, so an operation that did
    // not skip it would meet it first.
    Registry r({"b", "c"});
    QCOMPARE(r.group.Button("a_ghost"), nullptr);
    QCOMPARE(r.group.Button("a_ghost"), nullptr); // and it stays empty
    r.Get("c")->setProperty("spec", QStringLiteral("SPC_0"));
    r.Get("c")->setChecked(true);

    QCOMPARE(r.group.FindByProperty("spec", QStringLiteral("SPC_0")), r.Get("c"));
    // QVariant() equals what Qt returns for a property that was never set, so b matches. The empty
    // entry sorts earlier, but without a button it is no match.
    QCOMPARE(r.group.FindByProperty("spec", QVariant()), r.Get("b")); // b has no "spec"
    QCOMPARE(r.group.FindBySpec("SPC_0"), r.Get("c"));
    QCOMPARE(r.group.FindBySpec(""), r.Get("b"));
    QAbstractButton *checked = nullptr;
    QString name;
    QVERIFY(r.group.CheckedButton(checked, name));
    QCOMPARE(name, QStringLiteral("c"));
    r.group.CheckExclusive(QStringLiteral("a_ghost"));
    QCOMPARE(r.Checked(), QStringList());
    r.group.CheckExclusive(QStringLiteral("b"));
    QCOMPARE(r.Checked(), QStringList{"b"});
    r.group.SetStyleClass(QStringLiteral("hotcheck"));
    r.group.SetStyleSheet(QStringLiteral("color: red;"));
    QCOMPARE(r.Get("b")->property("class").toString(), QStringLiteral("hotcheck"));
    QCOMPARE(r.Get("c")->styleSheet(), QStringLiteral("color: red;"));
    QCOMPARE(r.Walk(), QStringList({"b", "c"}));

    // Registering under the name fills the entry.
    QPushButton *ghost = r.Add(QStringLiteral("a_ghost"));
    QCOMPARE(r.group.Button("a_ghost"), ghost);
    QCOMPARE(r.Walk(), QStringList({"a_ghost", "b", "c"}));
}

void TestNamedButtonGroup::destroyedButtonIsIgnored()
{
    Registry r(Nets());
    // Each button gets a value of its own, such as btnNet3_det, so a search can aim at a dead
    // button or at one behind it.
    for (const QString &n : Nets())
        r.Get(n)->setProperty("DETECTOR", n + QStringLiteral("_det"));
    r.Get("btnNet3")->setProperty("spec", QStringLiteral("SPC_2"));
    r.Get("btnNet1")->setChecked(true);
    r.Get("btnNet5")->setChecked(true);
    // Deleting a button takes it out of the owner, but the test does not tell the group; the entry
    // has to read as empty from here on.
    delete r.Get("btnNet1");
    delete r.Get("btnNet3");

    QCOMPARE(r.group.Button("btnNet3"), nullptr);
    QCOMPARE(r.group.FindByProperty("DETECTOR", QStringLiteral("btnNet3_det")), nullptr);
    QCOMPARE(r.group.FindByProperty("DETECTOR", QStringLiteral("btnNet4_det")), r.Get("btnNet4"));
    QCOMPARE(r.group.FindBySpec("SPC_2"), nullptr);

    QAbstractButton *checked = nullptr;
    QString name;
    QVERIFY(r.group.CheckedButton(checked, name)); // btnNet1 was checked when it died
    QCOMPARE(name, QStringLiteral("btnNet5"));
    QCOMPARE(checked, r.Get("btnNet5"));

    // A dead button's name acts as an unknown one, so the checked btnNet5 goes off and nothing
    // replaces it.
    r.group.CheckExclusive(QStringLiteral("btnNet3"));
    QCOMPARE(r.Checked(), QStringList());
    r.group.CheckExclusive(QStringLiteral("btnNet4"));
    QCOMPARE(r.Checked(), QStringList{"btnNet4"});

    r.group.SetStyleClass(QStringLiteral("hotcheck"));
    r.group.SetStyleSheet(QStringLiteral("color: blue;"));
    for (const char *n : {"btnNet2", "btnNet4", "btnNet5", "btnNet6"}) {
        QCOMPARE(r.Get(n)->property("class").toString(), QStringLiteral("hotcheck"));
        QCOMPARE(r.Get(n)->styleSheet(), QStringLiteral("color: blue;"));
    }
    QCOMPARE(r.Walk(), QStringList({"btnNet2", "btnNet4", "btnNet5", "btnNet6"}));

    // A button that dies while the exclusive check walks the entries.
    QPushButton *victim = r.Get("btnNet6");
    victim->setChecked(true);
    // CheckExclusive("btnNet2") turns btnNet4 off, and the toggled signal deletes btnNet6 inside
    // that call. A plain pointer to btnNet6 kept from before the signal would dangle. The victim
    // is also the connection's context, so its death ends the connection.
    QObject::connect(r.Get("btnNet4"), &QAbstractButton::toggled, victim,
                     [victim] { delete victim; });
    r.group.CheckExclusive(QStringLiteral("btnNet2"));
    QCOMPARE(r.Checked(), QStringList{"btnNet2"});
    QCOMPARE(r.group.Button("btnNet6"), nullptr);
}

void TestNamedButtonGroup::destroyedButtonIsIgnoredByNextButton_data()
{
    QTest::addColumn<QString>("start"); // empty: no button
    QTest::addColumn<bool>("backward");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QString>("expected");

    // btnNet1, btnNet3 and btnNet6 are destroyed.
    QTest::newRow("no button: first live one") << "" << false << false << "btnNet2";
    QTest::newRow("forward over a destroyed one") << "btnNet2" << false << false << "btnNet4";
    QTest::newRow("backward over a destroyed one") << "btnNet4" << true << false << "btnNet2";
    QTest::newRow("forward past a destroyed last, no wrap") << "btnNet5" << false << false << "";
    // From btnNet5 the step passes the dead btnNet6, wraps, passes the dead btnNet1 and stops at
    // btnNet2; without wrap it ends at the edge with null.
    QTest::newRow("forward past a destroyed last, wrap") << "btnNet5" << false << true << "btnNet2";
    QTest::newRow("backward past a destroyed first, no wrap") << "btnNet2" << true << false << "";
    QTest::newRow("backward past a destroyed first, wrap")
        << "btnNet2" << true << true << "btnNet5";
}

void TestNamedButtonGroup::destroyedButtonIsIgnoredByNextButton()
{
    QFETCH(QString, start);
    QFETCH(bool, backward);
    QFETCH(bool, wrap);
    QFETCH(QString, expected);

    Registry r(Nets());
    for (const char *dead : {"btnNet1", "btnNet3", "btnNet6"})
        delete r.Get(dead);
    QAbstractButton *from = start.isEmpty() ? nullptr : r.Get(start);
    QAbstractButton *next = r.group.NextButton(from, backward, wrap);
    QCOMPARE(next ? next->objectName() : QString(), expected);
}

void TestNamedButtonGroup::styleClassAndSheet()
{
    Registry r({"btnNew", "btnLoadSpec", "btnSaveSpec"});
    QPushButton outsider;
    outsider.setProperty("class", QStringLiteral("btnred"));
    r.group.SetStyleClass(QStringLiteral("hotcheck"));
    r.group.SetStyleSheet(QStringLiteral("QPushButton { color: white; }"));
    for (const char *n : {"btnNew", "btnLoadSpec", "btnSaveSpec"}) {
        QCOMPARE(r.Get(n)->property("class"), QVariant(QStringLiteral("hotcheck")));
        QCOMPARE(r.Get(n)->styleSheet(), QStringLiteral("QPushButton { color: white; }"));
    }
    QCOMPARE(outsider.property("class").toString(), QStringLiteral("btnred"));
    QVERIFY(outsider.styleSheet().isEmpty());

    r.group.SetStyleClass(QString());
    QCOMPARE(r.Get("btnNew")->property("class").toString(), QString());
}

void TestNamedButtonGroup::actionsAreExclusiveThroughTheGroup()
{
    // Two of the five action names below are also button names, to show that buttons and actions
    // are kept apart.
    Registry r({"btnLaser", "btnMesskopf"});
    std::map<QString, QAction *> actions;
    for (const char *n : {"btnLaser", "btnMesskopf", "btnZoomIn", "btnScroll", "btnMapMeasure"}) {
        auto *a = new QAction(n, &r.owner);
        a->setCheckable(true);
        actions[n] = a;
        r.group.AddAction(n, a);
    }
    QCOMPARE(r.group.Action("btnZoomIn"), actions["btnZoomIn"]);
    QCOMPARE(r.group.Action("nosuch"), nullptr);

    actions["btnLaser"]->setChecked(true);
    actions["btnZoomIn"]->trigger();
    QVERIFY(actions["btnZoomIn"]->isChecked());
    QVERIFY(!actions["btnLaser"]->isChecked());
    actions["btnMapMeasure"]->setChecked(true);
    QVERIFY(!actions["btnZoomIn"]->isChecked());

    // The button operations leave the actions alone.
    r.group.CheckExclusive(QStringLiteral("btnLaser"));
    // Both a button and an action are called btnLaser. Only the button is checked, and the checked
    // action btnMapMeasure is not disturbed.
    QVERIFY(r.Get("btnLaser")->isChecked());
    QVERIFY(actions["btnMapMeasure"]->isChecked());
    QVERIFY(!actions["btnLaser"]->isChecked());

    // Replacing an entry: the new action is reached and joins the group.
    auto *other = new QAction(QStringLiteral("other"), &r.owner);
    other->setCheckable(true);
    r.group.AddAction(QStringLiteral("btnScroll"), other);
    QCOMPARE(r.group.Action("btnScroll"), other);
    // Checking the replacement turns btnMapMeasure off, which shows that AddAction() put it into
    // the exclusive group.
    other->setChecked(true);
    QVERIFY(!actions["btnMapMeasure"]->isChecked());

    // A destroyed action reads as no action.
    delete actions["btnZoomIn"];
    QCOMPARE(r.group.Action("btnZoomIn"), nullptr);
    actions["btnLaser"]->setChecked(true);
    QVERIFY(!other->isChecked());
}

void TestNamedButtonGroup::ownerMayGoFirst()
{
    // The action group is a child of the owner; the owner deleting it must
    // not leave the registry to delete it a second time.
    auto owner = std::make_unique<QWidget>();
    auto group = std::make_unique<CNamedButtonGroup>(owner.get());
    // Has no parent, so it outlives the owner, and its actionGroup() tells whether the action
    // group still exists.
    QAction kept(QStringLiteral("kept"), nullptr);
    kept.setCheckable(true);
    group->AddAction(QStringLiteral("kept"), &kept);
    QVERIFY(kept.actionGroup());
    // Deleting the widget deletes its child action group, and a dying QActionGroup clears itself
    // from its actions.
    owner.reset();
    QVERIFY(!kept.actionGroup());
    QAction late(QStringLiteral("late"), nullptr);
    group->AddAction(QStringLiteral("late"), &late); // no group left to join
    QCOMPARE(group->Action("late"), &late);
    group.reset();

    // And without an owner the registry cleans up its own group.
    CNamedButtonGroup orphan(nullptr);
    QAction a(QStringLiteral("a"), nullptr), b(QStringLiteral("b"), nullptr);
    a.setCheckable(true);
    b.setCheckable(true);
    orphan.AddAction(QStringLiteral("a"), &a);
    orphan.AddAction(QStringLiteral("b"), &b);
    a.setChecked(true);
    // Turning b on turns a off, so exclusivity holds without an owner too. Both actions are
    // declared after the group and go before it.
    b.setChecked(true);
    QVERIFY(!a.isChecked());
}

#include "tst_namedbuttongroup.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestNamedButtonGroup)
