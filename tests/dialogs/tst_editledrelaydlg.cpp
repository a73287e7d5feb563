// The LED/relay assignment dialog: outputs paired with the ten buttons, the
// names shown per mode, the relays-enabled switch on OK, ESC and Escape,
// assignment edits and clearing stored at once (removals included) with the
// materials' names, a kill during that save, the user-group edits stored as
// from the window's editor, a failed save of a material choice or a group
// edit told, and the fitted names of a button.
#include "core/veskconf.h"
#include "dialogs/editledrelaydlg.h"
#include "dialogs/editledrelaydlg_form.h"
#include "dialogs/editplsgroupsdlg.h"
#include "dialogs/sortselectdlg.h"
#include "hardware/beaglegpio.h"
#include "tests/support/conffolders.h"
#include "tests/support/faultyfileops.h"
#include "tests/support/widgets/modaldriver.h"
#include "tests/support/widgets/recordingbeeper.h"
#include "tests/support/widgets/scriptedui.h"
#include "ui_sortselectdlg.h"

#include <QLineEdit>
#include <QtTest>
#include <memory>
#include <vector>

namespace ZERAK_TEST_UNIT {

namespace {

// Output i is named "LED <i+1>"; its materials and groups come from
// conf.xml.
struct SOutputs
{
    // Outputs without an entry in the two maps below still exist; they just have nothing assigned.
    int count = 0;
    // Keyed by the output's index from 0, with the material ids in the order in which they are
    // stored and shown.
    QMap<int, QList<int>> materials;
    QMap<int, QStringList> groups;
};

// A material table for the dialog. The map holds bare pointers and m_owned keeps the objects
// alive, so this object has to outlive every dialog that was given the map.
class CMaterials
{
public:
    CMaterials()
    {
        for (int id : {1, 2, 3, -1}) {
            auto m = std::make_unique<CMaterial>();
            m->id = id;
            // Ids 1 to 3 are named "M1" to "M3", and -1 is named "None". The tests rely on these
            // texts when they compare button names.
            m->name = id == -1 ? QStringLiteral("None") : QStringLiteral("M%1").arg(id);
            // The pointer is taken before the move below, which leaves m empty. The material
            // itself stays at its address, even when the vector grows.
            map.insert(id, m.get());
            m_owned.push_back(std::move(m));
        }
        map.insert(7, nullptr); // an entry without a material
    }
    CMaterialMap map;

private:
    std::vector<std::unique_ptr<CMaterial>> m_owned;
};

// Counts what it is given and answers as set.
class ScriptedGroupEditor : public CRelaisGroupEditor
{
public:
    // Notes what it was given, then plays the user. It adds a group to the list on each call, even
    // a cancelled one, but replaces the output's own groups only when the answer is 1.
    int EditGroups(CVeskConf *, QStringList &groups, QStringList &current, const QString &folder,
                   QWidget *parent, CBeeper *) override
    {
        // Copied before the list is changed below; otherwise "Created" would show up among the
        // groups offered.
        offered = groups;
        shown = current;
        seenFolder = folder;
        seenParent = parent;
        // This changes only the list passed in, not the configuration. userGroupEdits() uses it to
        // show that a group missing from the stored list is not assigned.
        groups << QStringLiteral("Created");
        if (answer == 1)
            current = result;
        return answer;
    }
    // 1 accepts the edit and 0 cancels it.
    int answer = 1;
    QStringList result;
    // Each call overwrites these, so after several presses they describe the last one.
    QStringList offered, shown;
    QString seenFolder;
    // Kept only to be compared with the dialog's address; nothing is called through it.
    QWidget *seenParent = nullptr;
};

// The user groups editor as the window's LED/relay menu runs it.
class RealGroupEditor : public CRelaisGroupEditor
{
public:
    explicit RealGroupEditor(CBeagleGpio *gpio)
        : m_gpio(gpio)
    {}
    // Hands the call on to the real dialog and adds the outputs, which the interface does not
    // pass. That is what lets a renamed or deleted group be followed on each output.
    int EditGroups(CVeskConf *conf, QStringList &groups, QStringList &current,
                   const QString &folder, QWidget *parent, CBeeper *beeper) override
    {
        return CEditPlsGroupsDlg::EditGroups(conf, nullptr, groups, current, folder, parent, beeper,
                                             {}, m_gpio);
    }

private:
    // Not owned. The editor has to be built after Setup(), which creates the object, and must not
    // be used after cleanup().
    CBeagleGpio *m_gpio;
};

// One entry per button, with its names joined by '|', so the tests compare both which names are
// shown and their order. A button without names gives an empty entry, which keeps the positions
// aligned with the outputs.
QStringList ButtonNames(const CEditLedRelayDlg &dlg)
{
    QStringList all;
    for (const CRelaisBtn *b : dlg.RelaisButtons())
        all << b->names.join('|');
    return all;
}

QStringList Captions(const CEditLedRelayDlg &dlg)
{
    QStringList all;
    for (const CRelaisBtn *b : dlg.RelaisButtons())
        all << b->text();
    return all;
}

} // namespace

} // namespace ZERAK_TEST_UNIT
// The macro specialises a Qt template and has to stand at global scope, so the namespace is closed
// before it and opened again after it.
Q_DECLARE_METATYPE(ZERAK_TEST_UNIT::SOutputs)
namespace ZERAK_TEST_UNIT {

// Each test writes a configuration with Setup(), queues handlers that act inside the dialogs, runs
// EditAssignments(), and then compares what was collected with the objects in memory and with a
// fresh load from disk. The handlers must be queued first, because the run returns only when the
// dialog has ended.
class TestEditLedRelayDlg : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each test and each data row, and cleanup() after it, so every row
    // starts with new folders.
    void init();
    void cleanup();
    void buttonPairing_data();
    void buttonPairing();
    void namesAndTitlePerMode();
    void enabledSwitch_data();
    void enabledSwitch();
    void materialEditStoredAtOnceKeptOnEscape();
    void removedMaterialsAreSaved();
    void cancelledSelectionChangesNothing();
    void clearAsks_data();
    void clearAsks();
    void killDuringSaveLeavesOldOrNew();
    void failedSaveIsTold_data();
    void failedSaveIsTold();
    void userGroupEdits();
    void groupEditsStoredAndFollowed();
    void fittedNames_data();
    void fittedNames();

private:
    void Setup(const SOutputs &outputs);
    // Relay assignments as a fresh start reads them from disk.
    QStringList StoredAssignments();

    // Declared in the order in which they depend on each other. Members are destroyed in reverse,
    // so the outputs go before the configuration they were built on, and that before its folders.
    std::unique_ptr<CConfFolders> m_dirs;
    std::unique_ptr<CVeskConf> m_conf;
    std::unique_ptr<CBeagleGpio> m_gpio;
    // Shared by the tests of this class and not rebuilt by init().
    CMaterials m_materials;
};

void TestEditLedRelayDlg::init()
{
    m_dirs.reset(new CConfFolders);
    QVERIFY(m_dirs->IsValid());
}

void TestEditLedRelayDlg::cleanup()
{
    // The order matters: m_gpio was built on m_conf, and m_conf on the folders of m_dirs.
    // killDuringSaveLeavesOldOrNew() also calls this by hand between its runs.
    m_gpio.reset();
    m_conf.reset();
    m_dirs.reset();
    CVeskConf::ResetCurrent();
}

// Writes the files first and then loads them, so each test starts from what a program start would
// read. Names go to the init settings, assignments to conf.xml.
void TestEditLedRelayDlg::Setup(const SOutputs &outputs)
{
    CConfFolders::Map init;
    // The index counts from 0 and the name from 1: output 0 is "LED 1", which is also what the
    // selection dialog's title shows.
    for (int i = 0; i < outputs.count; ++i)
        init.insert(QStringLiteral("relais/relais_%1/name").arg(i),
                    QStringLiteral("LED %1").arg(i + 1));
    QVERIFY(m_dirs->WriteInit(init));
    CConfFolders::Map conf;
    // Materials are stored by id, one key each: {1, {3}} becomes
    // relais/relais_1/materials/material_0 with the value 3.
    for (auto it = outputs.materials.begin(); it != outputs.materials.end(); ++it) {
        for (int j = 0; j < it.value().size(); ++j)
            conf.insert(
                QStringLiteral("relais/relais_%1/materials/material_%2").arg(it.key()).arg(j),
                QString::number(it.value()[j]));
    }
    // Groups are stored by name instead of by number, which is why a renamed group has to be
    // followed on each output that uses it.
    for (auto it = outputs.groups.begin(); it != outputs.groups.end(); ++it) {
        for (int j = 0; j < it.value().size(); ++j)
            conf.insert(QStringLiteral("relais/relais_%1/plsgroups/plsgrp_%2").arg(it.key()).arg(j),
                        it.value()[j]);
    }
    // The groups known in each test. An output can be given only groups from this list, as
    // userGroupEdits() checks.
    conf.insert("pls/grp_list/v_0", "Bottles");
    conf.insert("pls/grp_list/v_1", "Films");
    QVERIFY(m_dirs->WriteSealed("conf.xml", conf));
    m_conf.reset(new CVeskConf(m_dirs->app, m_dirs->data));
    m_gpio.reset(new CBeagleGpio(m_conf.get()));
    m_gpio->LoadRelaisConfig();
    QCOMPARE(m_gpio->RelaisCount(), outputs.count);
}

// Builds a second configuration and second outputs from the same folders, so a change that was
// made in memory but never saved does not show here.
QStringList TestEditLedRelayDlg::StoredAssignments()
{
    CVeskConf conf(m_dirs->app, m_dirs->data);
    CBeagleGpio gpio(&conf);
    gpio.LoadRelaisConfig();
    QStringList all;
    for (int i = 0; i < gpio.RelaisCount(); ++i) {
        QStringList ids;
        for (int id : gpio.RelaisAt(i)->materials)
            ids << QString::number(id);
        // One text per output, with ids before the slash and groups after it: "1,2/Films" has two
        // materials and one group, and "/" has nothing assigned.
        all << ids.join(',') + '/' + gpio.RelaisAt(i)->groups.join(',');
    }
    return all;
}

void TestEditLedRelayDlg::buttonPairing_data()
{
    QTest::addColumn<int>("outputs");
    QTest::addColumn<int>("paired");

    QTest::newRow("none") << 0 << 0;
    QTest::newRow("three") << 3 << 3;
    QTest::newRow("ten") << 10 << 10;
    // There are ten buttons, so the last two of twelve outputs get none.
    QTest::newRow("twelve") << 12 << 10;
}

void TestEditLedRelayDlg::buttonPairing()
{
    QFETCH(int, outputs);
    QFETCH(int, paired);

    Setup({outputs, {}, {}});
    ScriptedUi ui;
    RecordingBeeper beeper;
    CEditLedRelayDlg dlg(m_dirs->data, nullptr, &beeper);
    QStringList captions, rels;
    // Starts at the value expected below, so the row types where all ten buttons are paired, and
    // no press is made, pass that comparison too.
    QList<int> unpairedBeeps{0};
    // The handler runs while the dialog is open and only collects. The comparisons follow after
    // the run, as a failed check in here would leave just the lambda.
    ui.dialogs.enqueue([&](QDialog *d) {
        captions = Captions(dlg);
        for (const CRelaisBtn *b : dlg.RelaisButtons())
            rels << b->property("rel").toString();
        // A button without an output only beeps.
        if (paired < 10) {
            beeper.durations.clear();
            // Outputs fill the buttons from the front, so the last one is free whenever fewer than
            // ten are paired.
            dlg.RelaisButtons().back()->click();
            unpairedBeeps = beeper.durations;
        }
        d->reject();
        return d->result();
    });
    bool enabled = false;
    dlg.EditAssignments(m_gpio.get(), m_materials.map, m_conf.get(), enabled);

    QStringList expected, expectedRels;
    for (int i = 0; i < 10; ++i) {
        // A button without an output shows "-" but has an empty "rel" property, so the caption
        // alone does not say which output a button stands for.
        expected << (i < paired ? QStringLiteral("LED %1").arg(i + 1) : QStringLiteral("-"));
        expectedRels << (i < paired ? QStringLiteral("LED %1").arg(i + 1) : QString());
    }
    QCOMPARE(captions, expected);
    QCOMPARE(rels, expectedRels);
    QCOMPARE(unpairedBeeps, QList<int>{0});
    QCOMPARE(ui.questions.size(), 1); // the dialog itself and nothing else
    // The dialog holds on to nothing of the caller's after the run.
    QVERIFY(ui.Unanswered() == 0);
}

void TestEditLedRelayDlg::namesAndTitlePerMode()
{
    // Output 0 mixes four cases: ids 1 and 2 have a material, 99 is not in the table, and 7 is
    // there without one. It should show just "M1|M2".
    Setup({3, {{0, {1, 99, 7, 2}}, {2, {-1}}}, {{0, {"Bottles"}}, {1, {"Films", "Bottles"}}}});
    ScriptedUi ui;
    CEditLedRelayDlg dlg(m_dirs->data, nullptr, nullptr);
    QStringList net, user, titles, netAgain;
    ui.dialogs.enqueue([&](QDialog *d) {
        titles << dlg.Form()->lblTitle->text();
        net = ButtonNames(dlg);
        // The same button switches both ways: the first press goes from Net to User and the second
        // goes back, after which the names must equal the first ones.
        dlg.Form()->btnPlsNet->click();
        titles << dlg.Form()->lblTitle->text();
        user = ButtonNames(dlg);
        dlg.Form()->btnPlsNet->click();
        titles << dlg.Form()->lblTitle->text();
        netAgain = ButtonNames(dlg);
        d->reject();
        return d->result();
    });
    bool enabled = true;
    dlg.EditAssignments(m_gpio.get(), m_materials.map, m_conf.get(), enabled);

    QCOMPARE(netAgain, net);
    QStringList empty;
    // Ten buttons less the three outputs leave seven without names.
    for (int i = 0; i < 7; ++i)
        empty << QString();
    // Ids the table lacks or holds without a material show no name but stay.
    QCOMPARE(net, QStringList({"M1|M2", "", "None"}) + empty);
    QCOMPARE(user, QStringList({"Bottles", "Films|Bottles", ""}) + empty);
    QCOMPARE(titles, QStringList({"Set LED/Relays for Net", "Set LED/Relays for User",
                                  "Set LED/Relays for Net"}));
    // The ids without a name must survive being shown, or opening the dialog once would lose
    // assignments made for other material tables.
    QCOMPARE(m_gpio->RelaisAt(0)->materials, QList<int>({1, 99, 7, 2}));
}

void TestEditLedRelayDlg::enabledSwitch_data()
{
    QTest::addColumn<bool>("enabledIn");
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<QString>("end"); // "ok", "esc" or "escape"
    QTest::addColumn<bool>("enabledOut");

    QTest::newRow("on, OK") << true << false << "ok" << true;
    QTest::newRow("off, OK") << false << false << "ok" << false;
    QTest::newRow("on, switched, OK") << true << true << "ok" << false;
    QTest::newRow("off, switched, OK") << false << true << "ok" << true;
    // Leaving by ESC or the Escape key drops the switch, so in this row and the next the value
    // handed in comes back.
    QTest::newRow("on, switched, ESC") << true << true << "esc" << true;
    QTest::newRow("off, switched, Escape key") << false << true << "escape" << false;
}

void TestEditLedRelayDlg::enabledSwitch()
{
    QFETCH(bool, enabledIn);
    QFETCH(bool, toggle);
    QFETCH(QString, end);
    QFETCH(bool, enabledOut);

    Setup({2, {}, {}});
    RecordingBeeper beeper;
    CEditLedRelayDlg dlg(m_dirs->data, nullptr, &beeper);
    bool shownChecked = false;
    // A real modal run, so the Escape key is the dialog's own.
    CModalDriver::WhenModal([&](QWidget *) {
        // Read before anything is clicked, so it is the state the dialog opened with.
        shownChecked = dlg.Form()->btnOn->isChecked();
        if (toggle)
            CModalDriver::Click(dlg.Form()->btnOn);
        if (end == "ok")
            CModalDriver::Click(dlg.Form()->btnOk);
        else if (end == "esc")
            CModalDriver::Click(dlg.Form()->btnEsc);
        else
            CModalDriver::Key(&dlg, Qt::Key_Escape);
    });
    bool enabled = enabledIn;
    dlg.EditAssignments(m_gpio.get(), m_materials.map, m_conf.get(), enabled);
    QVERIFY(CModalDriver::ActionRan());
    QVERIFY(!CModalDriver::Failed());

    // Checked means off.
    QCOMPARE(shownChecked, !enabledIn);
    // Only OK passes the switch on: in "on, switched, OK" true becomes false, while the same
    // change left by ESC stays true.
    QCOMPARE(enabled, enabledOut);
    // The switch and the two closing buttons beep once each, and the Escape key does not. "on,
    // switched, OK" gives 2 and "off, switched, Escape key" gives 1.
    QCOMPARE(beeper.Count(), (toggle ? 1 : 0) + (end == "escape" ? 0 : 1));
}

void TestEditLedRelayDlg::materialEditStoredAtOnceKeptOnEscape()
{
    Setup({2, {{1, {3}}}, {}});
    const QStringList before = StoredAssignments();
    ScriptedUi ui;
    CEditLedRelayDlg dlg(m_dirs->data, nullptr, nullptr);
    QString selectTitle;
    QStringList namesAfter;
    ui.dialogs.enqueue([&](QDialog *d) {
        // The click opens the selection dialog and returns only after that has ended, so the names
        // read next already include the choice.
        dlg.RelaisButtons()[0]->click();
        namesAfter = ButtonNames(dlg);
        dlg.Form()->btnOn->click();
        d->reject();
        return d->result();
    });
    // Handlers are taken in the order in which dialogs open, so this second one serves the
    // selection dialog that the first one's click brings up.
    ui.dialogs.enqueue([&](QDialog *d) {
        auto *select = qobject_cast<CSortSelectDlg *>(d);
        selectTitle = select->Form()->lblTitle->text();
        // Buttons: M1, M2, M3 (positive ids first), then None.
        select->MaterialButtons()[1]->click();
        select->MaterialButtons()[3]->click();
        d->accept();
        return d->result();
    });
    bool enabled = true;
    dlg.EditAssignments(m_gpio.get(), m_materials.map, m_conf.get(), enabled);

    QCOMPARE(selectTitle, QStringLiteral("Select Polymer(s) for LED 1"));
    QCOMPARE(namesAfter.mid(0, 2), QStringList({"M2|None", "M3"}));
    QCOMPARE(before, QStringList({"/", "3/"}));
    // Output 0 goes from nothing to ids 2 and -1, although the outer dialog was rejected. Output 1
    // was not touched and keeps its 3.
    QCOMPARE(StoredAssignments(), QStringList({"2,-1/", "3/"}));
    // With their names: another configuration may number them otherwise.
    const CConfFolders::Map disk = m_dirs->LoadConf();
    QCOMPARE(disk.value("relais/relais_0/materials/name_0").toString(), QStringLiteral("M2"));
    QCOMPARE(disk.value("relais/relais_0/materials/name_1").toString(), QStringLiteral("None"));
    QVERIFY(!disk.contains("relais/relais_1/materials/name_0")); // stored before, by id
    QVERIFY(enabled); // ESC drops the switch, not the assignment
}

void TestEditLedRelayDlg::removedMaterialsAreSaved()
{
    Setup({2, {{0, {1, 2}}, {1, {3}}}, {{0, {"Films"}}}});
    ScriptedUi ui;
    CEditLedRelayDlg dlg(m_dirs->data, nullptr, nullptr);
    ui.dialogs.enqueue([&](QDialog *d) {
        dlg.RelaisButtons()[0]->click();
        d->accept();
        return d->result();
    });
    ui.dialogs.enqueue([](QDialog *d) {
        auto *select = qobject_cast<CSortSelectDlg *>(d);
        // Assigned materials come up checked, so clicking the checked ones takes back the whole
        // assignment without relying on their positions.
        for (QPushButton *b : select->MaterialButtons()) {
            if (b->isChecked())
                b->click();
        }
        d->accept();
        return d->result();
    });
    bool enabled = false;
    dlg.EditAssignments(m_gpio.get(), m_materials.map, m_conf.get(), enabled);
    // Only the materials of output 0 go; its group and the other output stay as they were.
    QCOMPARE(StoredAssignments(), QStringList({"/Films", "3/"}));
    // The key itself has to be gone. If saving wrote only the ids still present, the old
    // material_0 would come back at the next load.
    QVERIFY(!m_dirs->LoadConf().contains("relais/relais_0/materials/material_0"));
}

void TestEditLedRelayDlg::cancelledSelectionChangesNothing()
{
    Setup({1, {{0, {1}}}, {}});
    // The raw bytes are kept, so the comparison at the end fails even if the file was rewritten
    // with the same assignments in another form.
    const QByteArray before = m_dirs->DataFiles().value("conf.xml");
    ScriptedUi ui;
    CEditLedRelayDlg dlg(m_dirs->data, nullptr, nullptr);
    ui.dialogs.enqueue([&](QDialog *d) {
        dlg.RelaisButtons()[0]->click();
        // The outer dialog is closed with OK, which shows that OK does not bring back a selection
        // that was cancelled.
        d->accept();
        return d->result();
    });
    ui.dialogs.enqueue([](QDialog *d) {
        qobject_cast<CSortSelectDlg *>(d)->MaterialButtons()[1]->click();
        d->reject();
        return d->result();
    });
    bool enabled = false;
    dlg.EditAssignments(m_gpio.get(), m_materials.map, m_conf.get(), enabled);
    QCOMPARE(m_gpio->RelaisAt(0)->materials, QList<int>{1});
    QCOMPARE(m_dirs->DataFiles().value("conf.xml"), before);
}

void TestEditLedRelayDlg::clearAsks_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("stored");

    QTest::newRow("No") << false << QStringList({"1,2/Films", "/Bottles"});
    // Clearing removes materials and groups of every output, although the dialog shows only the
    // materials at that moment.
    QTest::newRow("Yes") << true << QStringList({"/", "/"});
}

void TestEditLedRelayDlg::clearAsks()
{
    QFETCH(bool, yes);
    QFETCH(QStringList, stored);

    Setup({2, {{0, {1, 2}}}, {{0, {"Films"}}, {1, {"Bottles"}}}});
    ScriptedUi ui;
    RecordingBeeper beeper;
    CEditLedRelayDlg dlg(m_dirs->data, nullptr, &beeper);
    QString question;
    QStringList names;
    ui.dialogs.enqueue([&](QDialog *d) {
        beeper.durations.clear();
        // The question blocks the click on Clear until it is answered, so the answer has to be set
        // up before that click.
        CModalDriver::WhenModal([&](QWidget *box) {
            question = box->findChild<QLabel *>("lblMessage")->text();
            CModalDriver::Click(CModalDriver::ButtonByText(box, yes ? "Yes" : "No"));
        });
        dlg.Form()->btnClear->click();
        names = ButtonNames(dlg);
        d->reject();
        return d->result();
    });
    bool enabled = false;
    dlg.EditAssignments(m_gpio.get(), m_materials.map, m_conf.get(), enabled);

    QVERIFY(!CModalDriver::Failed());
    QCOMPARE(question, QStringLiteral("Are you sure to reset the LED/Relay configuration?"));
    // One beep for Clear and one for the button in the question; those from before were dropped
    // above.
    QCOMPARE(beeper.Count(), 2);
    QCOMPARE(StoredAssignments(), stored);
    // Output 1 has a group but no material, so it shows nothing in the Net view even after "No".
    QCOMPARE(names.mid(0, 2), yes ? QStringList({"", ""}) : QStringList({"M1|M2", ""}));
}

// One run without a fault counts the file steps of a save. After that the save is repeated and
// killed after step 1, 2 and so on up to the last, and each time the disk has to hold either the
// old or the new assignments, never a mixture.
void TestEditLedRelayDlg::killDuringSaveLeavesOldOrNew()
{
    const SOutputs outputs{3, {{0, {1, 2}}, {2, {3, -1}}}, {{1, {"Films", "Bottles"}}}};
    // The same assignments as above, in the form StoredAssignments() returns.
    const QStringList before{"1,2/", "/Films,Bottles", "3,-1/"};
    const QStringList after{"/", "/", "/"};
    // cut: the save is cut short, which is told.
    QString told;
    const auto clear = [this, &told](bool cut) {
        told.clear();
        ScriptedUi ui;
        CEditLedRelayDlg dlg(m_dirs->data, nullptr, nullptr);
        ui.dialogs.enqueue([&](QDialog *d) {
            CModalDriver::WhenModal([cut, &told](QWidget *box) {
                CModalDriver::Click(CModalDriver::ButtonByText(box, "Yes"));
                // The notice comes only after the question has been answered, so its handler is
                // registered from within the first one.
                if (cut) {
                    CModalDriver::WhenModal([&told](QWidget *notice) {
                        told = notice->findChild<QLabel *>("lblMessage")->text();
                        CModalDriver::Click(CModalDriver::ButtonByText(notice, "OK"));
                    });
                }
            });
            dlg.Form()->btnClear->click();
            d->reject();
            return d->result();
        });
        bool enabled = false;
        dlg.EditAssignments(m_gpio.get(), m_materials.map, m_conf.get(), enabled);
    };

    int steps = 0;
    {
        CFaultyFileOps ops;
        Setup(outputs);
        // Armed after Setup(), as in the loop below, so both runs count their steps from the same
        // point and the writes of the fixture are left out.
        ops.Arm(CFaultyFileOps::EFault::None, 0);
        clear(false);
        steps = ops.Steps();
    }
    QCOMPARE(StoredAssignments(), after);
    QVERIFY(steps > 1); // the save has steps to be cut at

    for (int step = 1; step <= steps; ++step) {
        // QtTest calls these only between tests and rows, but each step needs folders the previous
        // kill has not touched.
        cleanup();
        init();
        CFaultyFileOps ops;
        Setup(outputs);
        QCOMPARE(StoredAssignments(), before);
        ops.Arm(CFaultyFileOps::EFault::KillAfter, step);
        // At the last step the save is already complete when the kill comes, so no failure is
        // told. Waiting for a notice then would be waiting for a box that never opens.
        clear(step < steps);
        // Shows that the kill really took place; without it a run that never reached the step
        // would pass as a complete save.
        QVERIFY(ops.Dead());
        if (step < steps)
            QVERIFY2(told.startsWith("The LED/Relay configuration could not be saved: "),
                     qPrintable(told));
        // Gone: nothing of this run reaches the disk any more.
        m_gpio.reset();
        m_conf.reset();
        CVeskConf::ResetCurrent();
        // Lifted only after the objects are gone, so nothing they might write while being
        // destroyed gets through, and before the disk is read back.
        ops.Disarm();
        const QStringList stored = StoredAssignments();
        // A half-cleared state such as "/", "/Films,Bottles", "3,-1/" matches neither list and
        // fails, with the step and its log entry in the message.
        QVERIFY2(stored == before || stored == after,
                 qPrintable(QStringLiteral("killed after step %1 (%2): %3")
                                .arg(step)
                                .arg(ops.Log().value(step - 1))
                                .arg(stored.join(' '))));
    }
}

void TestEditLedRelayDlg::failedSaveIsTold_data()
{
    QTest::addColumn<bool>("groupEdit"); // else a material choice
    QTest::newRow("a material choice") << false;
    QTest::newRow("a group edit") << true;
}

// A full disk under a material choice or a group edit: told with the
// reason, and the file keeps what it held.
void TestEditLedRelayDlg::failedSaveIsTold()
{
    QFETCH(bool, groupEdit);
    Setup({2, {{0, {1}}}, {{0, {"Films"}}}});
    const QStringList before = StoredAssignments();
    ScriptedUi ui;
    ScriptedGroupEditor editor;
    // "Bottles" is in the stored list and differs from the "Films" assigned now, so the edit is a
    // real change that has to be saved.
    editor.result = QStringList({"Bottles"});
    CEditLedRelayDlg dlg(m_dirs->data, nullptr, nullptr);
    dlg.SetGroupEditor(&editor);
    CFaultyFileOps ops;
    QString told;
    ui.dialogs.enqueue([&](QDialog *d) {
        // In the User view a press on an output opens the group editor instead of the material
        // selection.
        if (groupEdit)
            dlg.Form()->btnPlsNet->click();
        CModalDriver::WhenModal([&told](QWidget *notice) {
            told = notice->findChild<QLabel *>("lblMessage")->text();
            CModalDriver::Click(CModalDriver::ButtonByText(notice, "OK"));
        });
        // Armed directly before the press, so that the save the press sets off is the first to
        // meet the fault.
        ops.Arm(CFaultyFileOps::EFault::FailFrom, 1);
        dlg.RelaisButtons()[0]->click();
        d->reject();
        return d->result();
    });
    // The scripted group editor opens no dialog. A second handler queued for that row would never
    // be taken, and the check below for an empty queue would fail.
    if (!groupEdit) {
        ui.dialogs.enqueue([](QDialog *d) {
            qobject_cast<CSortSelectDlg *>(d)->MaterialButtons()[1]->click();
            d->accept();
            return d->result();
        });
    }
    bool enabled = false;
    dlg.EditAssignments(m_gpio.get(), m_materials.map, m_conf.get(), enabled);
    // The fault has to be lifted before the stored assignments are read back.
    ops.Disarm();

    QCOMPARE(ui.dialogs.size(), 0);
    const QString prefix = QStringLiteral("The LED/Relay configuration could not be saved: ");
    // The size check asks for more than the fixed sentence: the reason must follow it.
    QVERIFY2(told.startsWith(prefix) && told.size() > prefix.size(), qPrintable(told));
    QCOMPARE(StoredAssignments(), before);
}

void TestEditLedRelayDlg::userGroupEdits()
{
    Setup({2, {}, {{0, {"Films"}}}});
    ScriptedUi ui;
    RecordingBeeper beeper;
    ScriptedGroupEditor editor;
    editor.result = QStringList({"Bottles", "Created"});
    CEditLedRelayDlg dlg(m_dirs->data, nullptr, &beeper);
    dlg.SetGroupEditor(&editor);
    QStringList names;
    ui.dialogs.enqueue([&](QDialog *d) {
        dlg.Form()->btnPlsNet->click();
        dlg.RelaisButtons()[0]->click();
        names = ButtonNames(dlg);
        // Cancelled: nothing changes.
        editor.answer = 0;
        // A result that must not be used: if it were taken over in spite of the answer 0, output 1
        // would change.
        editor.result = QStringList({"Lost"});
        dlg.RelaisButtons()[1]->click();
        d->accept();
        return d->result();
    });
    bool enabled = false;
    dlg.EditAssignments(m_gpio.get(), m_materials.map, m_conf.get(), enabled);

    // These are from the second press. The "Created" that the editor added during the first is not
    // offered again, and output 1 had no groups to show.
    QCOMPARE(editor.offered, QStringList({"Bottles", "Films"}));
    QCOMPARE(editor.shown, QStringList());
    QCOMPARE(editor.seenFolder, m_dirs->data);
    QCOMPARE(editor.seenParent, &dlg);
    // A group the stored list does not hold names nothing: not assigned.
    QCOMPARE(names.mid(0, 2), QStringList({"Bottles", ""}));
    QCOMPARE(StoredAssignments(), QStringList({"/Bottles", "/"}));
    QStringList groups;
    // The stored list has to be unchanged as well, so the group the editor added has not slipped
    // in that way either.
    m_conf->GetStringList("pls/grp_list", groups, false);
    QCOMPARE(groups, QStringList({"Bottles", "Films"}));

    // Without an editor the press only beeps.
    int beepsWithoutEditor = -1;
    dlg.SetGroupEditor(nullptr);
    ui.dialogs.enqueue([&](QDialog *d) {
        dlg.Form()->btnPlsNet->click();
        // Drops the beep of the view button, so only the press on the output is counted.
        beeper.durations.clear();
        dlg.RelaisButtons()[0]->click();
        beepsWithoutEditor = beeper.Count();
        d->reject();
        return d->result();
    });
    dlg.EditAssignments(m_gpio.get(), m_materials.map, m_conf.get(), enabled);
    QCOMPARE(beepsWithoutEditor, 1);
    QCOMPARE(StoredAssignments(), QStringList({"/Bottles", "/"}));
}

// The user groups editor opened for an output stores its group edits as
// the window's does: a renamed group keeps its members, its place among the
// groups in use and on every output; a deleted one leaves them; a new one
// can be assigned and is in the stored list.
void TestEditLedRelayDlg::groupEditsStoredAndFollowed()
{
    Setup({2, {}, {{0, {"Films"}}, {1, {"Bottles", "Films"}}}});
    // Both groups are in use and each gets one member below, so the test can see what a rename and
    // a deletion do to the list in use and to the members.
    m_conf->SetStringList("pls/cur_group", {"Bottles", "Films"}, false);
    m_conf->SetValue("pls/grp/Films/spc_0", "f.SPC", false);
    m_conf->SetValue("pls/grp/Bottles/spc_0", "b.SPC", false);
    QVERIFY(m_conf->Save());
    ScriptedUi ui;
    RealGroupEditor editor(m_gpio.get());
    CEditLedRelayDlg dlg(m_dirs->data, nullptr, nullptr);
    dlg.SetGroupEditor(&editor);
    QStringList names, offered, failed;
    ui.dialogs.enqueue([&](QDialog *d) {
        dlg.Form()->btnPlsNet->click();
        dlg.RelaisButtons()[0]->click();
        names = ButtonNames(dlg);
        d->accept();
        return d->result();
    });
    ui.dialogs.enqueue([&](QDialog *d) {
        // An unchecked cast, which holds because the only dialog opened by the first handler is
        // the groups editor. Opening another one before it would break this.
        auto *groups = static_cast<CEditPlsGroupsDlg *>(d);
        offered = groups->Groups();
        // Finds a group's button by its property at the time of the press, as names and buttons
        // change with each edit. Hidden buttons are passed over.
        auto press = [groups](const QString &name) {
            for (QPushButton *b : groups->GroupButtons()) {
                if (!b->isHidden() && b->property("group").toString() == name)
                    b->click();
            }
        };
        // Call this before the press that opens the keyboard, because that press does not return
        // until the input is closed. The text is captured by value, since the action runs after
        // this lambda has returned.
        auto type = [](const QString &text) {
            CModalDriver::WhenModal([text](QWidget *w) {
                w->findChild<QLineEdit *>(QStringLiteral("textInput"))->setText(text);
                CModalDriver::Click(w->findChild<QPushButton *>(QStringLiteral("btnOk")));
            });
        };
        // The Edit button makes the next press on a group rename it, so "Films" becomes "Foils".
        d->findChild<QPushButton *>(QStringLiteral("btnEdit"))->click();
        type(QStringLiteral("Foils"));
        press(QStringLiteral("Films"));
        // After this a press on a group deletes it, once the question registered below has been
        // answered with Yes.
        d->findChild<QPushButton *>(QStringLiteral("btnDel"))->click();
        CModalDriver::WhenModal(
            [](QWidget *box) { CModalDriver::Click(CModalDriver::ButtonByText(box, "Yes")); });
        press(QStringLiteral("Bottles"));
        type(QStringLiteral("Caps"));
        // New asks for the name at once, without a press on a group, so the typing is set up
        // before this click.
        d->findChild<QPushButton *>(QStringLiteral("btnNew"))->click();
        press(QStringLiteral("Caps")); // assigned to the output
        if (CModalDriver::Failed())
            failed << QStringLiteral("a keyboard or question did not come");
        d->accept();
        return d->result();
    });
    bool enabled = false;
    dlg.EditAssignments(m_gpio.get(), m_materials.map, m_conf.get(), enabled);

    QCOMPARE(failed, QStringList());
    QCOMPARE(ui.dialogs.size(), 0);
    QCOMPARE(offered, QStringList({"Bottles", "Films"}));
    // Output 0 had Films, now Foils, and gains Caps. Output 1 had Bottles and Films and keeps just
    // Foils, although the editor was opened for output 0.
    QCOMPARE(names.mid(0, 2), QStringList({"Foils|Caps", "Foils"}));
    QCOMPARE(StoredAssignments(), QStringList({"/Foils,Caps", "/Foils"}));
    const CConfFolders::Map disk = m_dirs->LoadConf();
    // Bottles stood first and is gone, so Foils moves up to v_0, Caps follows, and no old v_2 may
    // remain.
    QCOMPARE(disk.value("pls/grp_list/v_0").toString(), QStringLiteral("Foils"));
    QCOMPARE(disk.value("pls/grp_list/v_1").toString(), QStringLiteral("Caps"));
    QVERIFY(!disk.contains("pls/grp_list/v_2"));
    QCOMPARE(disk.value("pls/cur_group/v_0").toString(), QStringLiteral("Foils"));
    // Assigning Caps to an output does not put it among the groups in use, so the list shrinks
    // from two entries to one.
    QVERIFY(!disk.contains("pls/cur_group/v_1"));
    // The member moved with the rename, and the next checks make sure that neither the old name
    // nor the deleted group leaves one behind.
    QCOMPARE(disk.value("pls/grp/Foils/spc_0").toString(), QStringLiteral("f.SPC"));
    QVERIFY(!disk.contains("pls/grp/Films/spc_0"));
    QVERIFY(!disk.contains("pls/grp/Bottles/spc_0"));
    QVERIFY(!disk.contains("pls/grp/Caps/spc_0"));
}

void TestEditLedRelayDlg::fittedNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<QString>("shown");

    QTest::newRow("none") << QStringList() << 14 << QString();
    QTest::newRow("one") << QStringList{"PP"} << 14 << "PP";
    QTest::newRow("two") << QStringList{"PP", "PE"} << 14 << "PP, PE";
    // Up to two names are set in 14 point; from three on it is 11. The row with forty names uses
    // 11 as well.
    QTest::newRow("three") << QStringList{"PP", "PE", "PS"} << 11 << "PP, PE, PS";
    const QString longName(60, QLatin1Char('W'));
    // One single name made of three long words. It wraps to more than the area holds, and as names
    // are not cut in the middle only the dots remain.
    QTest::newRow("first too high")
        << QStringList{longName + " " + longName + " " + longName} << 14 << "...";
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << QStringLiteral("Material%1").arg(i);
    // Where the text is cut depends on the font of the machine, so this row carries a marker and
    // the test checks the rule instead of a fixed text.
    QTest::newRow("overflowing") << many << 11 << "<cut>";
}

void TestEditLedRelayDlg::fittedNames()
{
    QFETCH(QStringList, names);
    QFETCH(int, pointSize);
    QFETCH(QString, shown);

    QCOMPARE(CRelaisBtn::NamesPointSize(names.size()), pointSize);
    QFont font;
    font.setPointSize(pointSize);
    const QRect area = CRelaisBtn::NamesArea(150, 48);
    // Worked out for a button of 150 by 48: 28 are kept free on the left and 5 on each other side,
    // so the width is 150 - 28 - 5 = 117 and the height 48 - 5 - 5 = 38.
    QCOMPARE(area, QRect(28, 5, 117, 38));
    const QString text = CRelaisBtn::FittedNames(names, font, area);
    if (shown != "<cut>") {
        QCOMPARE(text, shown);
        return;
    }
    // Whole names only, then "...", and the text fits its area.
    QVERIFY(text.endsWith("..."));
    // Takes off the three dots, leaving the names that were kept.
    const QString kept = text.chopped(3);
    QVERIFY(!kept.isEmpty());
    const QStringList parts = kept.split(", ");
    // The kept names have to be the first ones of the list, whole and in order; a name cut short
    // would differ here.
    QCOMPARE(parts, names.mid(0, parts.size()));
    const QFontMetrics metrics(font);
    // Measured with the same wrapping at the width of the area, so a height within the area means
    // that the kept names are fully visible.
    QVERIFY(metrics.boundingRect(area, Qt::AlignLeft | Qt::TextWordWrap, kept).height()
            <= area.height());
    // There is a next name, because the text was cut. Adding it must overflow the area, which
    // shows that no name was dropped that would still have fitted.
    const QString oneMore = kept + ", " + names.at(parts.size());
    QVERIFY(metrics.boundingRect(area, Qt::AlignLeft | Qt::TextWordWrap, oneMore).height()
            > area.height());
}

#include "tst_editledrelaydlg.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestEditLedRelayDlg)
