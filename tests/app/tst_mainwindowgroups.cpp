// Grouping and ungrouping rows of the result table in the window: the rows
// that stay and go, the group's row, and "conf.xml" read back from the file
// after each step.
#include "core/xmlsettings.h"
#include "dialogs/polymergroupdlgs.h"
#include "tests/app/mainwindowfixture.h"
#include "ui_mainwindow.h"
#include "view/coloredbars.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <qcustomplot.h>

namespace ZERAK_TEST_UNIT {

using Map = QSettings::SettingsMap;

namespace {

// Answers the group name dialog: keeps the proposed name, types name and
// confirms.
std::function<int(QDialog *)> NameAnswer(const QString &name, QString *proposed)
{
    // The returned function keeps its own copy of name but only the address of proposed, so that
    // string has to live until the queued answer has run. A dialog of another class is rejected
    // and leaves proposed as it was.
    return [name, proposed](QDialog *d) {
        auto *dlg = qobject_cast<CPolymerGroupNameDlg *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        *proposed = dlg->GroupName();
        // Typed only after GroupName() was read above, since the edit would replace the proposal.
        dlg->Form().editGroupName->setText(name);
        dlg->accept();
        return dlg->result();
    };
}

// Reads the file anew on each call, so a test sees what was really written and not what the window
// holds in memory.
Map OnDisk()
{
    Map map;
    LoadXmlSettings(map, MainWindowFixture::DataDir() + QStringLiteral("/conf.xml"));
    // Each value becomes a string, so that maps compare by text and an expected member id can be
    // written as "7" whatever type the loader gave it.
    for (auto it = map.begin(); it != map.end(); ++it)
        it.value() = it.value().toString();
    return map;
}

// Counted materials with rows made the window's way: PP (3), PE (7), PS (12).
void AddMaterials(MainWindow &w)
{
    const struct
    {
        int id;
        const char *name;
        QColor colour;
    } materials[] = {{3, "PP", QColor(200, 10, 10)},
                     {7, "PE", QColor(10, 200, 10)},
                     {12, "PS", QColor(10, 10, 200)}};
    for (const auto &d : materials) {
        // Handed to the detector and not deleted here. The tests keep no pointer to it and look it
        // up again by id through Material().
        auto *m = new CMaterial;
        m->id = d.id;
        m->name = QString::fromLatin1(d.name);
        m->colour = d.colour;
        m->runCount = 5;
        w.NetworkDetector().AddMaterial(m);
    }
    // Adding the materials alone makes no rows; this call builds them. The tests that change
    // counts by hand repeat it for the same reason.
    w.UpdateResultView(true);
}

// Finds a row by the text in column 1, the name column, and gives -1 if there is none. Rows move
// when the table is sorted and go when it is rebuilt, so a row number is looked up again after
// each step.
int RowOf(QTableWidget *table, const QString &name)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 1) && table->item(row, 1)->text() == name)
            return row;
    }
    return -1;
}

// Sorted, so that a comparison does not depend on the table's row order. A row without a name item
// counts as an empty string and so still makes the comparison fail.
QStringList Names(QTableWidget *table)
{
    QStringList names;
    for (int row = 0; row < table->rowCount(); ++row)
        names << (table->item(row, 1) ? table->item(row, 1)->text() : QString());
    names.sort();
    return names;
}

// Selects cells one after the other, so that the table lists them in this
// order.
void Select(QTableWidget *table, const QList<QPair<QString, int>> &cells)
{
    // Select adds to what is already selected, so without this an earlier choice would remain part
    // of the new one.
    table->clearSelection();
    QList<QPair<int, int>> expected;
    for (const auto &c : cells) {
        const int row = RowOf(table, c.first);
        QVERIFY2(row >= 0, qPrintable(c.first));
        // Goes to the selection model directly, so the view's own selection mode and behaviour do
        // not widen or replace the choice: one cell is added per call.
        table->selectionModel()->select(table->model()->index(row, c.second),
                                        QItemSelectionModel::Select);
        expected.append({row, c.second});
    }
    // The order matters to the callers: the first selected name gives the proposed group name and
    // the first member. A table that listed the cells otherwise would make those checks
    // meaningless, so it is checked here. A failure leaves only this helper; the calling test runs
    // on, marked as failed.
    QList<QPair<int, int>> listed;
    for (const QTableWidgetItem *item : table->selectedItems())
        listed.append({item->row(), item->column()});
    QCOMPARE(listed, expected);
}

// Gives null for an id that is not there, which the tests use to show that group 200 was not made
// or is gone.
CMaterial *Material(MainWindow &w, int id)
{
    return w.NetworkDetector().MaterialById(id);
}

// Runs something before it answers the name question, as received packages
// do while a modal dialog is open.
class CInterruptingUi : public ScriptedUi
{
public:
    // Runs inside the window's own call for the dialog: after the dialog was built from the
    // selection, and before its answer is returned. What meanwhile changes is therefore what the
    // window finds when it goes on.
    int Exec(QDialog *dialog) override
    {
        // Calling an empty std::function would throw, so without a function set this behaves as
        // the plain scripted one.
        if (meanwhile)
            meanwhile();
        return ScriptedUi::Exec(dialog);
    }
    std::function<void()> meanwhile;
};

} // namespace

// Each test builds its own fixture and window, then mostly follows one path: add materials, note
// the file, select cells, queue the dialog's answers, trigger the action, and compare table,
// materials and file. Answers must be queued first, because trigger() returns only after the
// dialogs have been answered.
class TestMainWindowGroups : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void groupKeepsFirstRow_data();
    void groupKeepsFirstRow();
    void cancelledNameChangesNothing();
    void nameARowCannotHold_data();
    void nameARowCannotHold();
    void nameOfAnotherGroup();
    void nothingSelectedMakesEmptyGroup();
    void tableEmptiedWhileNaming();
    void groupKeepsItsColour();
    void ungroupRestoresMembers();
    void ungroupOfPlainRowChangesNothing();
    void ungroupTakesTheColourAlong();
};

void TestMainWindowGroups::init()
{
    // A group left in "conf.xml" by an earlier test would come back in the next window and already
    // hold id 200, the id the tests expect for a new group.
    QVERIFY(MainWindowFixture::ClearDataDir());
}

// The outcome is the same for both rows, including the sorting state at the end.
void TestMainWindowGroups::groupKeepsFirstRow_data()
{
    QTest::addColumn<bool>("sorting");
    QTest::newRow("sorting off") << false;
    QTest::newRow("sorting on") << true;
}

void TestMainWindowGroups::groupKeepsFirstRow()
{
    QFETCH(bool, sorting);
    MainWindowFixture f;
    // A setting that has nothing to do with groups, to show that writing a group leaves the rest
    // of the file alone.
    QVERIFY(f.StoreConf({{QStringLiteral("other/setting"), QStringLiteral("kept")}}));
    MainWindow &w = f.Make();
    AddMaterials(w);
    const QColor colour = Material(w, 7)->colour; // as the row shows it
    QTableWidget *table = w.Form()->resultTable;
    table->setSortingEnabled(sorting);
    // Saved before the file is read, so that before already holds what the window writes of its
    // own accord and any later difference comes from the grouping.
    QVERIFY(w.Conf().Save());
    const Map before = OnDisk();
    QCOMPARE(before.value(QStringLiteral("other/setting")), QVariant(QStringLiteral("kept")));
    // PE first, its count cell as well, then PP; PP's row lies above PE's.
    Select(table, {{"PE", 1}, {"PE", 2}, {"PP", 1}});
    // Selection order (PE, PP) and row order (PP, PE) are opposite here, so the checks below can
    // tell which of the two each result follows.
    QVERIFY(RowOf(table, "PP") < RowOf(table, "PE"));
    QString proposed;
    f.ui.dialogs.enqueue(NameAnswer(QStringLiteral("Olefins"), &proposed));

    w.Form()->actionGroup_Polymers->trigger();

    // One question in all: a good name brings no warning and no second dialog.
    QCOMPARE(f.ui.questions.size(), 1);
    QCOMPARE(f.ui.questions[0].kind, QStringLiteral("dialog"));
    QCOMPARE(f.ui.questions[0].title, QStringLiteral("CPolymerGroupNameDlg"));
    QCOMPARE(f.ui.questions[0].text, QStringLiteral("Edit Polymer Group"));
    // Made from the first selected name, PE, and not from the upper row, PP. PE's second selected
    // cell adds nothing to it.
    QCOMPARE(proposed, QStringLiteral("PE_grp"));

    // The first group made in a window gets id 200; material ids in these tests lie far below it.
    // A groupId of -1, as PS keeps it, means the material is in no group.
    const CMaterial *group = Material(w, 200);
    QVERIFY(group && group->IsGroup());
    QCOMPARE(group->name, QStringLiteral("Olefins"));
    QCOMPARE(group->colour, colour);
    QCOMPARE(Material(w, 7)->groupId, 200);
    QCOMPARE(Material(w, 3)->groupId, 200);
    QCOMPARE(Material(w, 12)->groupId, -1);

    QCOMPARE(Names(table), (QStringList{"Olefins", "PS"}));
    const int row = RowOf(table, "Olefins");
    // The group must point to the item that is in the table now, not to one of a removed row.
    QCOMPARE(table->item(row, 1), group->viewItem);
    auto *button = qobject_cast<QPushButton *>(table->cellWidget(row, 0));
    QVERIFY(button);
    QCOMPARE(button->property("material").toInt(), 200);
    // Column 0 holds the button and is checked above by its property. The tooltip lists PP before
    // PE, the reverse of the selection, while the file below keeps the selection's order.
    for (int column = 1; column < table->columnCount(); ++column)
        QCOMPARE(table->item(row, column)->toolTip(), QStringLiteral("Group contains:\nPP\nPE\n"));
    QVERIFY(table->item(RowOf(table, "PS"), 1)->toolTip().isEmpty());
    // On in both data rows: a table whose sorting was off before the grouping has it on
    // afterwards.
    QCOMPARE(table->isSortingEnabled(), true);

    // Whole maps are compared, so the file may differ from before by exactly the keys inserted
    // here. PE was selected first, so v_0 is 7, and PP follows as v_1 with 3.
    Map expected = before;
    expected.insert(QStringLiteral("Groups/Grp_200/v_0"), QStringLiteral("7"));
    expected.insert(QStringLiteral("Groups/Grp_200/v_1"), QStringLiteral("3"));
    expected.insert(QStringLiteral("Groups/Grp_200/name"), QStringLiteral("Olefins"));
    expected.insert(QStringLiteral("Groups/Grp_200/color"), colour.name());
    // The members' names beside their ids.
    expected.insert(QStringLiteral("Groups/Grp_200/names/v_0"), QStringLiteral("PE"));
    expected.insert(QStringLiteral("Groups/Grp_200/names/v_1"), QStringLiteral("PP"));
    QCOMPARE(OnDisk(), expected);
}

// The group's row and bar as the window shows them after a measurement.
static void CheckGroupColour(MainWindow &w, const QColor &colour)
{
    QTableWidget *table = w.Form()->resultTable;
    const int row = RowOf(table, "Olefins");
    QVERIFY(row >= 0);
    // Starts at 1 because column 0 carries a cell widget, not a coloured item.
    for (int column = 1; column < table->columnCount(); ++column)
        QCOMPARE(table->item(row, column)->background().color(), colour);
    QCOMPARE(Material(w, 200)->colour, colour);
    auto *bars = qobject_cast<QCPColoredBars *>(w.Form()->measureGraph->plottable(0));
    QVERIFY(bars);
    // Two bars for three materials: one for the group of PE and PP, one for PS.
    QCOMPARE(bars->data()->size(), 2);
    QStringList labels;
    for (auto it = bars->data()->constBegin(); it != bars->data()->constEnd(); ++it) {
        labels << it->label;
        if (it->label == QLatin1String("Olefins"))
            QCOMPARE(it->color, colour);
    }
    // Without this the colour check in the loop could pass by finding no bar of that name.
    QVERIFY(labels.contains(QStringLiteral("Olefins")));
}

// Follows one colour through four stages: the grouping, the rebuilt rows of two further
// measurements, the file, and a second window that reads it.
void TestMainWindowGroups::groupKeepsItsColour()
{
    // Colours come from the analysis: stored for the materials, none for the
    // group's id; the group takes its first member's.
    const QColor orange(QStringLiteral("#ff7f0e"));
    MainWindowFixture f;
    QVERIFY(f.StoreConf({{QStringLiteral("MaterialColor_7"), orange.name()},
                         {QStringLiteral("MaterialColor_12"), QStringLiteral("#1f77b4")}}));
    MainWindow &w = f.Make();
    // Set before the materials get their rows, so that their colours come from the stored
    // settings: PE, id 7, becomes #ff7f0e instead of the green AddMaterials gives it.
    w.Form()->actionAnalyse_Measures_in_WQM->setChecked(true);
    AddMaterials(w);
    QTableWidget *table = w.Form()->resultTable;
    // PE goes first because it has a stored colour and PP has none; the group's colour can then be
    // traced to its first member.
    Select(table, {{"PE", 1}, {"PP", 1}});
    QString proposed;
    f.ui.dialogs.enqueue(NameAnswer(QStringLiteral("Olefins"), &proposed));
    w.Form()->actionGroup_Polymers->trigger();
    QCOMPARE(OnDisk().value(QStringLiteral("Groups/Grp_200/color")), QVariant(orange.name()));
    CheckGroupColour(w, orange);

    // Two more measurements: the rows are made anew each time.
    for (int run = 0; run < 2; ++run) {
        w.HandleStartMeasure(StartMeasurePayload{1, 1000, 50, 9000, 1, 2222, 4, 3});
        QCOMPARE(table->rowCount(), 1); // the group's row comes at once
        // No results arrive in this test, so the counts are set by hand. PE's count shows through
        // the group and PS has its own bar, which gives the two bars CheckGroupColour expects.
        Material(w, 7)->runCount = 4;
        Material(w, 12)->runCount = 2;
        w.UpdateResultView(true);
        CheckGroupColour(w, orange);
    }

    // After a restart the group comes back from "conf.xml" with its colour.
    f.window.reset();
    MainWindow &again = f.Make();
    again.Form()->actionAnalyse_Measures_in_WQM->setChecked(true);
    AddMaterials(again);
    // AddMaterials makes only 3, 7 and 12, so a material 200 can only have come from the file.
    QVERIFY(Material(again, 200));
    // The materials were created anew after the group was read and start without a group, so their
    // membership is set by hand before the measurement starts.
    Material(again, 3)->groupId = 200;
    Material(again, 7)->groupId = 200;
    again.HandleStartMeasure(StartMeasurePayload{1, 1000, 50, 9000, 1, 2222, 4, 3});
    Material(again, 7)->runCount = 4;
    Material(again, 12)->runCount = 2;
    again.UpdateResultView(true);
    CheckGroupColour(again, orange);
}

void TestMainWindowGroups::cancelledNameChangesNothing()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    AddMaterials(w);
    QVERIFY(w.Conf().Save());
    const Map before = OnDisk();
    QTableWidget *table = w.Form()->resultTable;
    Select(table, {{"PP", 1}, {"PE", 1}});

    w.Form()->actionGroup_Polymers->trigger(); // nothing queued: cancelled

    // The dialog was shown once, so the unchanged state below follows from the cancelling and not
    // from an action that did nothing.
    QCOMPARE(f.ui.questions.size(), 1);
    QVERIFY(!Material(w, 200));
    QCOMPARE(Material(w, 3)->groupId, -1);
    QCOMPARE(Material(w, 7)->groupId, -1);
    QCOMPARE(Names(table), (QStringList{"PE", "PP", "PS"}));
    QCOMPARE(OnDisk(), before);
}

// Each row gives a name to be refused, whether the second dialog gets a good name or is cancelled,
// and the start of the warning. Only the start is compared, so the text after it is free to vary.
void TestMainWindowGroups::nameARowCannotHold_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("mended");   // the second answer: a good name, else Cancel
    QTest::addColumn<QString>("words"); // how the refusal begins
    const QString separators =
        QStringLiteral("A group name cannot hold \";\", \"|\" or a line break");
    const QString empty = QStringLiteral("A group needs a name");
    QTest::newRow("separator, mended") << "PE+PP; mix" << true << separators;
    QTest::newRow("separator, cancelled") << ";" << false << separators;
    QTest::newRow("line feed") << "PE\nPP" << true << separators;
    QTest::newRow("carriage return") << "PE\rPP" << true << separators;
    QTest::newRow("the receipt's separator") << "PE|PP" << true << separators;
    QTest::newRow("empty") << "" << true << empty;
    QTest::newRow("blanks only") << "  " << false << empty;
    // Read by the collection as the material's own type.
    QTest::newRow("a material's name") << "PE" << true << "\"PE\" would be counted as \"PE\"";
    // Blanks are dropped when the type is compared, so "P E" becomes "PE", the name of material 7.
    QTest::newRow("with blanks") << "P E" << true << "\"P E\" would be counted as \"PE\"";
    // The separator is taken from the system's locale at run time. Where it is a comma, the name
    // typed is "P,S", which reads as "PS", the name of material 12.
    QTest::newRow("with a group separator")
        << "P" + QString(QLocale::system().groupSeparator()) + "S" << true
        << "\"P" + QString(QLocale::system().groupSeparator()) + "S\" would be counted as \"PS\"";
    // Read by the collection as its header line, in any letter case.
    QTest::newRow("the header's type") << "Type" << true << "\"Type\" would be read as the header";
    QTest::newRow("in small letters") << "type" << false << "\"type\" would be read as the header";
    QTest::newRow("with blanks, in capitals")
        << "T YPE" << true << "\"T YPE\" would be read as the header";
}

// A name holding the CSV files' separators is refused where it is typed,
// and the dialog comes again with it, to be mended or cancelled.
void TestMainWindowGroups::nameARowCannotHold()
{
    QFETCH(QString, typed);
    QFETCH(bool, mended);
    QFETCH(QString, words);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    AddMaterials(w);
    QVERIFY(w.Conf().Save());
    const Map before = OnDisk();
    QTableWidget *table = w.Form()->resultTable;
    Select(table, {{"PP", 1}, {"PE", 1}});
    QString proposed;
    QString again;
    // Dialogs and message buttons have separate queues. The expected order is the dialog with the
    // typed name, the warning closed by Ok, then the dialog again with the answer queued below.
    f.ui.dialogs.enqueue(NameAnswer(typed, &proposed));
    f.ui.buttons.enqueue(QMessageBox::Ok);
    if (mended) {
        f.ui.dialogs.enqueue(NameAnswer(QStringLiteral("PE+PP mix"), &again));
    } else {
        // The cancelled case still reads the name the dialog shows before rejecting it, so that
        // both cases can check what was offered again.
        f.ui.dialogs.enqueue([&again](QDialog *d) {
            again = qobject_cast<CPolymerGroupNameDlg *>(d)->GroupName();
            d->reject();
            return d->result();
        });
    }

    w.Form()->actionGroup_Polymers->trigger();

    QCOMPARE(f.ui.questions.size(), 3);
    QCOMPARE(f.ui.questions[1].kind, QStringLiteral("warning"));
    QVERIFY2(f.ui.questions[1].text.startsWith(words), qPrintable(f.ui.questions[1].text));
    QCOMPARE(f.ui.questions[2].kind, QStringLiteral("dialog"));
    // Nothing left in the queues: each prepared answer was asked for.
    QCOMPARE(f.ui.Unanswered(), 0);
    if (!mended) {
        QVERIFY(!Material(w, 200));
        QCOMPARE(Names(table), (QStringList{"PE", "PP", "PS"}));
        QCOMPARE(OnDisk(), before);
        // The dialog came back with the refused text and not with the first proposal, "PP_grp", so
        // the operator can correct what was typed.
        QCOMPARE(again, typed);
        return;
    }
    QCOMPARE(again, typed);
    const CMaterial *group = Material(w, 200);
    QVERIFY(group && group->IsGroup());
    // A blank and a plus sign are allowed in themselves; "PE+PP mix" passes because with its blank
    // removed it is no existing name.
    QCOMPARE(group->name, QStringLiteral("PE+PP mix"));
    QCOMPARE(OnDisk().value(QStringLiteral("Groups/Grp_200/name")),
             QVariant(QStringLiteral("PE+PP mix")));
}

// A second group under the name of the first, also once blanks are
// removed, would be one type with two counts per job: refused.
void TestMainWindowGroups::nameOfAnotherGroup()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    AddMaterials(w);
    QTableWidget *table = w.Form()->resultTable;
    Select(table, {{"PP", 1}, {"PE", 1}});
    QString proposed;
    f.ui.dialogs.enqueue(NameAnswer(QStringLiteral("Mix"), &proposed));
    w.Form()->actionGroup_Polymers->trigger();
    QVERIFY(Material(w, 200));
    // The first group belongs to the starting state here, so it is saved before the file is noted.
    QVERIFY(w.Conf().Save());
    const Map before = OnDisk();

    Select(table, {{"PS", 1}});
    // Two refused names in one run: the same text, then one that matches only after its blank is
    // removed. After them the dialog queue is empty, and the third dialog is cancelled.
    for (const QString &name : {QStringLiteral("Mix"), QStringLiteral("M ix")}) {
        f.ui.dialogs.enqueue(NameAnswer(name, &proposed));
        f.ui.buttons.enqueue(QMessageBox::Ok);
    }
    w.Form()->actionGroup_Polymers->trigger(); // the third answer: none, Cancel
    QStringList kinds;
    // Skips question 0, the dialog that named the first group.
    for (const ScriptedUi::Question &q : f.ui.questions.mid(1))
        kinds << q.kind;
    QCOMPARE(kinds, (QStringList{"dialog", "warning", "dialog", "warning", "dialog"}));
    // Counted over the whole run: 0 is the first group's dialog, 1 and 2 are "Mix" and its
    // warning, 3 and 4 are "M ix" and its warning, 5 is the cancelled dialog.
    QVERIFY(
        f.ui.questions[4].text.startsWith(QStringLiteral("\"M ix\" would be counted as \"Mix\"")));
    // Id 200 belongs to "Mix", so a second group would have appeared as 201.
    QVERIFY(!Material(w, 201));
    QCOMPARE(OnDisk(), before);
}

void TestMainWindowGroups::nothingSelectedMakesEmptyGroup()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    AddMaterials(w);
    QTableWidget *table = w.Form()->resultTable;
    // Cells outside the name column choose nothing.
    Select(table, {{"PP", 2}, {"PE", 3}});
    QString proposed;
    f.ui.dialogs.enqueue(NameAnswer(QStringLiteral("Empty"), &proposed));

    w.Form()->actionGroup_Polymers->trigger();

    // With no first member to name it after, only the suffix is left.
    QCOMPARE(proposed, QStringLiteral("_grp"));
    const CMaterial *group = Material(w, 200);
    QVERIFY(group && group->IsGroup());
    // Without a row of its own it gets one from the rebuild.
    QVERIFY(RowOf(table, "Empty") >= 0);
    const Map disk = OnDisk();
    QCOMPARE(disk.value(QStringLiteral("Groups/Grp_200/name")), QVariant(QStringLiteral("Empty")));
    // Members are numbered from v_0, so without that key the stored group has none.
    QVERIFY(!disk.contains(QStringLiteral("Groups/Grp_200/v_0")));
    for (int id : {3, 7, 12})
        QCOMPARE(Material(w, id)->groupId, -1);
}

void TestMainWindowGroups::tableEmptiedWhileNaming()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    AddMaterials(w);
    QTableWidget *table = w.Form()->resultTable;
    Select(table, {{"PP", 1}, {"PE", 1}});
    {
        // Lives only for this block, and its queue is separate from the fixture's: the answer must
        // be queued here and not in f.ui.
        CInterruptingUi ui;
        ui.meanwhile = [&w] { w.ResetResultView(true); };
        QString proposed;
        ui.dialogs.enqueue(NameAnswer(QStringLiteral("Late"), &proposed));

        w.Form()->actionGroup_Polymers->trigger();

        // The dialog was filled from the selection before the rows went, so it still proposes PP's
        // name.
        QCOMPARE(proposed, QStringLiteral("PP_grp"));
    }
    // The inner object is destroyed at the end of the block, so the fixture's own is put in place
    // again for the rest of the test.
    CUiServices::Install(&f.ui);

    // The rows chosen before are gone: the group is made empty.
    const CMaterial *group = Material(w, 200);
    QVERIFY(group && group->IsGroup());
    for (int id : {3, 7, 12})
        QCOMPARE(Material(w, id)->groupId, -1);
    QVERIFY(!OnDisk().contains(QStringLiteral("Groups/Grp_200/v_0")));
    QVERIFY(RowOf(table, "Late") >= 0);
}

void TestMainWindowGroups::ungroupRestoresMembers()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    AddMaterials(w);
    QVERIFY(w.Conf().Save());
    const Map before = OnDisk();
    QTableWidget *table = w.Form()->resultTable;
    Select(table, {{"PS", 1}, {"PP", 1}});
    QString proposed;
    f.ui.dialogs.enqueue(NameAnswer(QStringLiteral("Mix"), &proposed));
    w.Form()->actionGroup_Polymers->trigger();
    QCOMPARE(Names(table), (QStringList{"Mix", "PE"}));
    // Shows that grouping did change the file; otherwise the equality after ungrouping would prove
    // nothing.
    QVERIFY(OnDisk() != before);

    // The group's row and a plain row: only the group goes.
    Select(table, {{"PE", 1}, {"Mix", 2}, {"Mix", 1}});
    // Two cells of the group's row are selected, and the group is dissolved once. PE, selected
    // first, is no group and is passed over.
    w.Form()->actionUngroup_Polymers->trigger();

    QVERIFY(!Material(w, 200));
    for (int id : {3, 7, 12})
        QCOMPARE(Material(w, id)->groupId, -1);
    // The rebuild gives the former members rows of their own again.
    QCOMPARE(Names(table), (QStringList{"PE", "PP", "PS"}));
    // Equal to the state before the grouping, so no key of the group stays behind, neither its
    // members nor their names.
    QCOMPARE(OnDisk(), before);
    // The one question is the name dialog of the grouping; ungrouping asks nothing.
    QCOMPARE(f.ui.questions.size(), 1);
}

void TestMainWindowGroups::ungroupOfPlainRowChangesNothing()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    AddMaterials(w);
    QVERIFY(w.Conf().Save());
    const Map before = OnDisk();
    QTableWidget *table = w.Form()->resultTable;
    Select(table, {{"PE", 1}, {"PP", 1}});

    w.Form()->actionUngroup_Polymers->trigger();

    QCOMPARE(Names(table), (QStringList{"PE", "PP", "PS"}));
    for (int id : {3, 7, 12})
        QCOMPARE(Material(w, id)->groupId, -1);
    QCOMPARE(OnDisk(), before);
    QVERIFY(f.ui.questions.isEmpty());
}

// A dissolved group's colour goes with it, from every template and from
// "conf.xml": the next group of its id is another group and takes its
// first member's colour. Everything else in the files stays.
void TestMainWindowGroups::ungroupTakesTheColourAlong()
{
    const QString stale = QStringLiteral("#123456");
    const QString key = QStringLiteral("MaterialColor_200");
    const QVariantMap other{{QStringLiteral("scan_validation"), 4},
                            {QStringLiteral("MaterialColor_3"), QStringLiteral("#00ff00")}};
    // Differs from other by the one key, so removing that key must lead back to exactly what other
    // gives.
    QVariantMap otherWithKey = other;
    otherWithKey.insert(key, stale);
    MainWindowFixture f;
    QVERIFY(MainWindowFixture::WriteTemplate(QStringLiteral("Default"),
                                             {{QStringLiteral("scan_validation"), 2}, {key, stale}}));
    QVERIFY(MainWindowFixture::WriteTemplate(QStringLiteral("Other"), otherWithKey));
    const QString folder = MainWindowFixture::DataDir() + QStringLiteral("/templates/");
    // With this the old colour lies in three places before the window starts: two templates and
    // "conf.xml".
    QVERIFY(f.StoreConf({{key, stale}}));
    MainWindow &w = f.Make();
    AddMaterials(w);
    QTableWidget *table = w.Form()->resultTable;
    Select(table, {{"PS", 1}, {"PP", 1}});
    QString proposed;
    f.ui.dialogs.enqueue(NameAnswer(QStringLiteral("Mix"), &proposed));
    w.Form()->actionGroup_Polymers->trigger();
    QVERIFY(Material(w, 200));
    // Written as the window writes a template, less the dissolved colour.
    QVERIFY(MainWindowFixture::WriteTemplate(QStringLiteral("Expected"), other));
    const QByteArray expected = testutil::ReadFile(folder + QStringLiteral("Expected.xml"));
    // Removed before the ungrouping, so that the helper file is not one of the templates the
    // window works on.
    QVERIFY(QFile::remove(folder + QStringLiteral("Expected.xml")));

    Select(table, {{"Mix", 1}});
    w.Form()->actionUngroup_Polymers->trigger();

    QVERIFY(!Material(w, 200));
    // Compared byte for byte, which also covers the colour stored for material 3: MaterialColor_3
    // must not go along with MaterialColor_200.
    QCOMPARE(testutil::ReadFile(folder + QStringLiteral("Other.xml")), expected);
    Map defaults;
    QVERIFY(LoadXmlSettings(defaults, folder + QStringLiteral("Default.xml")));
    QVERIFY(!defaults.contains(key));
    QCOMPARE(defaults.value(QStringLiteral("scan_validation")).toString(), QStringLiteral("2"));
    QVERIFY(!OnDisk().contains(key));

    const QColor first = Material(w, 7)->colour; // as the row shows it
    // If PE happened to have the old colour, the checks below could not tell a fresh colour from a
    // leftover one.
    QVERIFY(first != QColor(stale));
    Select(table, {{"PE", 1}, {"PS", 1}});
    f.ui.dialogs.enqueue(NameAnswer(QStringLiteral("Next"), &proposed));
    w.Form()->actionGroup_Polymers->trigger();
    // The freed id is given out again, which is why a colour kept under it would have reached this
    // group.
    QVERIFY(Material(w, 200));
    QCOMPARE(Material(w, 200)->name, QStringLiteral("Next"));
    QCOMPARE(Material(w, 200)->colour, first);
    // A rebuild of the rows must not bring back another colour either.
    w.UpdateResultView(true);
    QCOMPARE(Material(w, 200)->colour, first);
}

#include "tst_mainwindowgroups.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowGroups)
