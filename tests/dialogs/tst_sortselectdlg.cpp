// The material selection: which material takes which button, what comes
// back on OK and on cancel, the disabled and the empty buttons, the title,
// the beeps, and one real modal run.
#include "dialogs/sortselectdlg.h"
#include "tests/support/widgets/modaldriver.h"
#include "tests/support/widgets/recordingbeeper.h"
#include "tests/support/widgets/scriptedui.h"
#include "tests/support/widgets/widgettest.h"
#include "ui_sortselectdlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <memory>
#include <vector>

namespace ZERAK_TEST_UNIT {

namespace {

// A material table of ids; the names are "M<id>". Materials listed in
// fixed may not be chosen as modifiers.
class CTable
{
public:
    // The map stores plain pointers while m_owned owns the materials, so a CTable has to outlive
    // every use of its map. An id listed in fixed but not in ids has no effect.
    CTable(const QList<int> &ids, const QList<int> &fixed = {})
    {
        for (int id : ids) {
            auto m = std::make_unique<CMaterial>();
            m->id = id;
            m->name = Name(id);
            m->modifyable = !fixed.contains(id);
            // The raw pointer goes into the map before the move on the next line leaves m null;
            // swapped, the map would receive null pointers.
            map.insert(id, m.get());
            m_owned.push_back(std::move(m));
        }
    }
    static QString Name(int id) { return QStringLiteral("M") + QString::number(id); }

    CMaterialMap map;

private:
    // Growth of the vector moves the unique_ptrs but not the materials behind them, so pointers
    // already in the map stay valid. The unique_ptrs also make the class non-copyable.
    std::vector<std::unique_ptr<CMaterial>> m_owned;
};

// Both ends are included: Range(1, 45) gives 45 ids. With from above to, the list is empty.
QList<int> Range(int from, int to)
{
    QList<int> ids;
    for (int i = from; i <= to; ++i)
        ids.append(i);
    return ids;
}

// What the operator saw on the material buttons while the dialog ran.
struct SShown
{
    QStringList captions; // every button, empty ones included
    QList<int> checked;   // indices of the checked buttons
    QList<int> disabled;  // indices of the disabled buttons
    QString title;
};

// Takes plain copies of the button states, so the result does not change when buttons are pressed
// afterwards. select() relies on this and calls it before the first click.
SShown Look(CSortSelectDlg *dlg)
{
    SShown s;
    const QList<QPushButton *> &buttons = dlg->MaterialButtons();
    for (int i = 0; i < buttons.size(); ++i) {
        s.captions.append(buttons[i]->text());
        if (buttons[i]->isChecked())
            s.checked.append(i);
        if (!buttons[i]->isEnabled())
            s.disabled.append(i);
    }
    s.title = dlg->Form()->lblTitle->text();
    return s;
}

// The captions of the first buttons, then empty ones up to 40.
QStringList Captions(const QList<int> &ids)
{
    QStringList captions;
    for (int id : ids)
        captions.append(CTable::Name(id));
    // Pads to one entry per button, so the whole caption list can be compared at once: {8} gives
    // "M8" followed by empty strings. A longer list is not cut, so a row must list only the ids
    // that get a button, as the one with 45 materials does.
    while (captions.size() < CSortSelectDlg::kButtonCount)
        captions.append(QString());
    return captions;
}

} // namespace

class TestSortSelectDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitZerakResources(); }
    void form();
    void select_data();
    void select();
    void title_data();
    void title();
    void everyPressBeeps_data();
    void everyPressBeeps();
    void modalRun_data();
    void modalRun();
};

// Looks at a dialog that has been neither filled nor run, so the empty captions, the unchecked
// buttons and the title are its starting state. title_data() counts on the same default title.
void TestSortSelectDlg::form()
{
    CSortSelectDlg dlg;
    Ui::CSortSelectDlg *f = dlg.Form();
    QCOMPARE(dlg.objectName(), QStringLiteral("CSortSelectDlg"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Sort selection"));
    QCOMPARE(dlg.size(), QSize(552, 245));
    QVERIFY(dlg.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(dlg.font().family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(f->frame->maximumHeight(), 75);
    QCOMPARE(f->horizontalLayout->spacing(), 2);

    QCOMPARE(f->lblTitle->text(), QStringLiteral("Select Polymer Type"));
    QCOMPARE(f->lblTitle->alignment(), Qt::AlignCenter);
    QCOMPARE(f->lblTitle->property("class").toString(), QStringLiteral("TitleLabel"));
    // The class strings are compared character by character, and the one for btnEsc has two spaces
    // between its words.
    const struct
    {
        QPushButton *button;
        const char *icon;
        const char *styleClass;
    } sides[] = {{f->btnEsc, ":/img/cancel", "btnbig  img_btn"},
                 {f->btnOk, ":/img/ok", "btnbig img_btn"}};
    for (const auto &s : sides) {
        QVERIFY(s.button->text().isEmpty());
        QCOMPARE(s.button->icon().pixmap(32).toImage(), QIcon(s.icon).pixmap(32).toImage());
        QCOMPARE(s.button->maximumWidth(), 75);
        QCOMPARE(s.button->font().pointSize(), 14);
        QCOMPARE(s.button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(s.button->property("class").toString(), QString::fromLatin1(s.styleClass));
        QVERIFY(!s.button->isCheckable());
    }
    // Left to right: cancel, title, OK.
    QCOMPARE(f->horizontalLayout->indexOf(f->btnEsc), 0);
    QCOMPARE(f->horizontalLayout->indexOf(f->lblTitle), 1);
    QCOMPARE(f->horizontalLayout->indexOf(f->btnOk), 2);

    // Button n at row n / 8 and column n mod 8, in the list in that order.
    QGridLayout *grid = f->gridLayout;
    QCOMPARE(grid->count(), CSortSelectDlg::kButtonCount);
    QCOMPARE(dlg.MaterialButtons().size(), CSortSelectDlg::kButtonCount);
    for (int n = 0; n < CSortSelectDlg::kButtonCount; ++n) {
        // For n = 13 this is row 1, column 5; n = 39 is row 4, column 7. An unused cell yields a
        // null item, so item is tested before widget() is called on it.
        QLayoutItem *item = grid->itemAtPosition(n / 8, n % 8);
        QVERIFY(item && item->widget());
        auto *b = qobject_cast<QPushButton *>(item->widget());
        QVERIFY(b);
        QCOMPARE(b->objectName(), QStringLiteral("btnMat_%1").arg(n));
        QCOMPARE(dlg.MaterialButtons().at(n), b);
        QVERIFY(b->isCheckable());
        QVERIFY(!b->isChecked());
        QVERIFY(b->text().isEmpty());
        QCOMPARE(b->minimumSize(), QSize(40, 40));
        QCOMPARE(b->baseSize(), QSize(40, 40));
        QCOMPARE(b->font().pointSize(), 12);
        QVERIFY(b->font().bold());
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        QCOMPARE(b->property("class").toString(), QStringLiteral("hotblue btnbig"));
    }
}

// The columns press and checked hold button indices, whereas ids, fixed, selection, order and
// result hold material ids. The values of a row must follow the order of the columns and match
// their types.
void TestSortSelectDlg::select_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QList<int>>("fixed"); // not modifyable
    QTest::addColumn<bool>("onlyModifiable");
    QTest::addColumn<QList<int>>("selection");
    QTest::addColumn<QList<int>>("press"); // button indices the operator presses
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QList<int>>("order");   // ids in button order
    QTest::addColumn<QList<int>>("checked"); // indices shown checked at first
    QTest::addColumn<QList<int>>("result");  // selection afterwards

    const QList<int> none;
    QTest::newRow("positive ids first, then negative, each ascending")
        << QList<int>{3, 1, -2, 7, -5} << none << false << none << QList<int>{0, 1, 2, 3, 4} << true
        << QList<int>{1, 3, 7, -5, -2} << none << QList<int>{1, 3, 7, -5, -2};
    // The presses come in the order 2, 0, 1, which is -1, 0, 5 by id, yet the result is 0, 5, -1:
    // it follows the buttons, not the order of pressing.
    QTest::newRow("id 0 leads") << QList<int>{-1, 0, 5} << none << false << none
                                << QList<int>{2, 0, 1} << true << QList<int>{0, 5, -1} << none
                                << QList<int>{0, 5, -1};
    QTest::newRow("preselection comes back in button order")
        << QList<int>{1, 3, 7} << none << false << QList<int>{7, 1} << none << true
        << QList<int>{1, 3, 7} << QList<int>{0, 2} << QList<int>{1, 7};
    // The ids 7 and 1 start checked on buttons 2 and 0. A press toggles, so pressing button 2
    // takes 7 out and leaves 1.
    QTest::newRow("unchecking a preselected material")
        << QList<int>{1, 3, 7} << none << false << QList<int>{7, 1} << QList<int>{2} << true
        << QList<int>{1, 3, 7} << QList<int>{0, 2} << QList<int>{1};
    // Button 39 holds id 40, the last one with a place. The preselected 43 has no button and is
    // lost, while 2 sits on button 1 and stays, so pressing button 39 gives 2 and 40.
    QTest::newRow("45 materials: the 40 smallest ids, a later one is dropped")
        << Range(1, 45) << none << false << QList<int>{43, 2} << QList<int>{39} << true
        << Range(1, 40) << QList<int>{1} << QList<int>{2, 40};
    QTest::newRow("preselected id not in the table is dropped")
        << QList<int>{3, 4} << none << false << QList<int>{99, 3} << none << true
        << QList<int>{3, 4} << QList<int>{0} << QList<int>{3};
    // Disabled: pressing it changes nothing, and it is returned checked.
    QTest::newRow("not modifyable, preselected: stays checked")
        << QList<int>{2, 4, 6} << QList<int>{4} << true << QList<int>{4} << QList<int>{1, 2} << true
        << QList<int>{2, 4, 6} << QList<int>{1} << QList<int>{4, 6};
    // The same kind of fixed material as in the row before, but with onlyModifiable false: button
    // 1 stays enabled and its press selects id 4.
    QTest::newRow("not modifyable but no restriction: may be chosen")
        << QList<int>{2, 4} << QList<int>{4} << false << none << QList<int>{1} << true
        << QList<int>{2, 4} << none << QList<int>{4};
    // At the time of the cancel button 0 is checked and button 1 unchecked, the reverse of the
    // start, and still the caller's list keeps 3.
    QTest::newRow("cancel after pressing leaves the list")
        << QList<int>{1, 3} << none << false << QList<int>{3} << QList<int>{0, 1} << false
        << QList<int>{1, 3} << QList<int>{1} << QList<int>{3};
    // Buttons without a material cannot be pressed and never count.
    QTest::newRow("empty table: nothing comes back")
        << none << none << false << QList<int>{5} << QList<int>{0, 39} << true << none << none
        << none;
    QTest::newRow("empty buttons after a short table")
        << QList<int>{8} << none << false << none << QList<int>{0, 1, 2} << true << QList<int>{8}
        << none << QList<int>{8};
}

// Runs one row through SelectMaterials. The queued handler plays the operator: it receives the
// dialog, records what the buttons show, presses the row's buttons and closes with OK or cancel.
// After the call the test compares the record, the matid properties and the returned list. The
// handler captures by reference, so the locals it uses are declared before it is queued.
void TestSortSelectDlg::select()
{
    QFETCH(QList<int>, ids);
    QFETCH(QList<int>, fixed);
    QFETCH(bool, onlyModifiable);
    QFETCH(QList<int>, selection);
    QFETCH(QList<int>, press);
    QFETCH(bool, confirm);
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, checked);
    QFETCH(QList<int>, result);

    CTable table(ids, fixed);
    ScriptedUi ui;
    SShown shown;
    ui.dialogs.enqueue([&](QDialog *d) {
        auto *dlg = qobject_cast<CSortSelectDlg *>(d);
        // The int() makes this return type equal to that of d->result(); with two different types
        // the lambda's return type could not be deduced.
        if (!dlg)
            return int(QDialog::Rejected);
        // Must come before the clicks, since the checked column describes the preselection alone.
        shown = Look(dlg);
        for (int i : press)
            dlg->MaterialButtons().at(i)->click();
        confirm ? d->accept() : d->reject();
        return d->result();
    });

    CSortSelectDlg dlg;
    // SelectMaterials takes the preselection from this list and writes the answer back into it, so
    // it works on a copy of the row's value.
    QList<int> list = selection;
    QCOMPARE(dlg.SelectMaterials(table.map, list, onlyModifiable, QString()), confirm);
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions[0].kind, QStringLiteral("dialog"));
    QCOMPARE(ui.questions[0].title, QStringLiteral("CSortSelectDlg"));

    QCOMPARE(shown.captions, Captions(order));
    QCOMPARE(shown.checked, checked);
    // Disabled: the fixed materials under the restriction, and every
    // button without a material.
    QList<int> disabled;
    for (int i = 0; i < CSortSelectDlg::kButtonCount; ++i) {
        // The size test comes first and keeps order[i] within the list. For ids 2, 4, 6 with 4
        // fixed and the restriction on, the disabled indices are 1 and then 3 to 39.
        if (i >= order.size() || (onlyModifiable && fixed.contains(order[i])))
            disabled.append(i);
    }
    QCOMPARE(shown.disabled, disabled);
    for (int i = 0; i < order.size(); ++i)
        QCOMPARE(dlg.MaterialButtons().at(i)->property("matid"), QVariant(order[i]));
    // An unset property is told from a set one by isValid(), not by its value, because 0 is a
    // usable material id.
    for (int i = order.size(); i < CSortSelectDlg::kButtonCount; ++i)
        QVERIFY(!dlg.MaterialButtons().at(i)->property("matid").isValid());
    QCOMPARE(list, result);
    // Whatever comes back is in the table.
    for (int id : list)
        QVERIFY(table.map.contains(id));
}

void TestSortSelectDlg::title_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty keeps the form's") << ""
                                            << "Select Polymer Type";
    QTest::newRow("given one replaces it") << "Select Polymer(s) for Relay 2"
                                           << "Select Polymer(s) for Relay 2";
}

// Reads the label while the dialog is running, then cancels, so the preselected 2 must also come
// back untouched.
void TestSortSelectDlg::title()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    CTable table({1, 2});
    ScriptedUi ui;
    QString seen;
    ui.dialogs.enqueue([&](QDialog *d) {
        seen = qobject_cast<CSortSelectDlg *>(d)->Form()->lblTitle->text();
        d->reject();
        return d->result();
    });
    CSortSelectDlg dlg;
    QList<int> list{2};
    QVERIFY(!dlg.SelectMaterials(table.map, list, false, title));
    QCOMPARE(seen, shown);
    QCOMPARE(list, QList<int>{2});
}

void TestSortSelectDlg::everyPressBeeps_data()
{
    QTest::addColumn<bool>("withBeeper");
    QTest::newRow("beeper") << true;
    QTest::newRow("no beeper: silent") << false;
}

// Fills the dialog directly instead of running it; click() works on a dialog that is not shown.
// With beeper the count is three material presses, none for the disabled button 10, one for cancel
// and one for OK: five entries, each of duration 0. Without one, the same presses must work with a
// null beeper.
void TestSortSelectDlg::everyPressBeeps()
{
    QFETCH(bool, withBeeper);
    RecordingBeeper beeper;
    CTable table({1, 2, 3});
    CSortSelectDlg dlg(nullptr, withBeeper ? &beeper : nullptr);
    dlg.Fill(table.map, {}, false, QString());
    // Material buttons, an empty one (disabled: no press), cancel and OK.
    for (int i : {0, 2, 2, 10})
        dlg.MaterialButtons().at(i)->click();
    dlg.Form()->btnEsc->click();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    dlg.Form()->btnOk->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(beeper.durations, withBeeper ? (QList<int>{0, 0, 0, 0, 0}) : QList<int>());
    // Button 0 was pressed once, so id 1 is checked; button 2 was pressed twice, which put id 3 on
    // and off again.
    QCOMPARE(dlg.CheckedIds(), QList<int>{1});
}

void TestSortSelectDlg::modalRun_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK") << true;
    QTest::newRow("cancel") << false;
}

void TestSortSelectDlg::modalRun()
{
    QFETCH(bool, confirm);
    // The real dialogs: the run goes through exec().
    CUiServices::Install(nullptr);
    RecordingBeeper beeper;
    // The buttons become 1, 3, -2 in that order, with 1 disabled by the restriction and -2 checked
    // from the start.
    CTable table({3, 1, -2}, {1});
    bool modal = false;
    // Has to be set up before SelectMaterials, which does not return until the dialog closes. A
    // failing QVERIFY inside the lambda leaves only the lambda, so the outcome is checked again
    // after the run through ActionRan() and Failed().
    CModalDriver::WhenModal([&](QWidget *w) {
        auto *dlg = qobject_cast<CSortSelectDlg *>(w);
        QVERIFY(dlg);
        modal = dlg->isModal();
        CModalDriver::Click(dlg->MaterialButtons().at(1)); // 3
        CModalDriver::Click(dlg->MaterialButtons().at(0)); // 1: not modifyable
        CModalDriver::Click(confirm ? dlg->Form()->btnOk : dlg->Form()->btnEsc);
    });
    CSortSelectDlg dlg(nullptr, &beeper);
    QList<int> list{-2};
    QCOMPARE(dlg.SelectMaterials(table.map, list, true, QString()), confirm);
    QVERIFY(CModalDriver::ActionRan());
    QVERIFY(!CModalDriver::Failed());
    QVERIFY(modal);
    // On OK the new 3 joins the preselected -2 in button order; on cancel the checked 3 is
    // discarded.
    QCOMPARE(list, confirm ? (QList<int>{3, -2}) : QList<int>{-2});
    // The disabled button took no press.
    QCOMPARE(beeper.Count(), 2);
}

#include "tst_sortselectdlg.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestSortSelectDlg)
