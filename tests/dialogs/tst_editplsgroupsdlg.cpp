// The user groups editor: paging, the current groups, new, rename and
// delete with their refusals, the read-only group, member edits stored
// (read back from the file) only when the editor is accepted and not
// refused, what renames and deletes mean for the stored groups, and a
// failed save of them told.
#include "core/settingskeys.h"
#include "core/spectrum.h"
#include "core/spectrumfile.h"
#include "core/veskconf.h"
#include "dialogs/editplsgroupsdlg.h"
#include "dialogs/fileopendlg.h"
#include "hardware/beaglegpio.h"
#include "identification/plsdetector.h"
#include "tests/support/conffolders.h"
#include "tests/support/faultyfileops.h"
#include "tests/support/widgets/modaldriver.h"
#include "tests/support/widgets/recordingbeeper.h"
#include "tests/support/widgets/scriptedui.h"
#include "tests/support/widgets/widgettest.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace ZERAK_TEST_UNIT {

namespace {

using Map = QSettings::SettingsMap;
// The tests list this group first. It refuses delete, rename and, while a detector is given,
// member edits, yet it can still be ticked as a current group.
const QString kAll = QStringLiteral("ALL SAMPLES");
// Here %1 is the existing group's name as it is written in the list, not the name typed: typing
// "g3" beside "G3" must name "G3".
const QString kCaseOnly = QStringLiteral(
    "The group \"%1\" differs from this name only in letter case: please choose another name.");

// Searches the whole child tree by object name and gives null when nothing matches. Callers use
// the result at once, so name must be that of a button the dialog really has.
QPushButton *Button(QWidget *d, const char *name)
{
    return d->findChild<QPushButton *>(QLatin1String(name));
}

// The captions of the shown group buttons, "" for a hidden one, and the
// checked ones marked "*".
QStringList Page(const CEditPlsGroupsDlg &dlg)
{
    // The dialogs tested here are mostly never shown, and for such a dialog isVisible() is false
    // for every child. isHidden() tells only whether the button itself was hidden, which is what
    // paging changes.
    QStringList page;
    for (const QPushButton *b : dlg.GroupButtons())
        page << (b->isHidden() ? QString() : b->text() + (b->isChecked() ? "*" : ""));
    // Cuts the hidden buttons at the end, so that a short page compares equal to the plain list of
    // its groups: G11 and G12 followed by hidden buttons give two entries. A hidden button between
    // shown ones would stay in the list as "".
    while (!page.isEmpty() && page.last().isEmpty())
        page.removeLast();
    return page;
}

// Makes the names "G1" to "G<count>"; a count of 0 gives an empty list.
QStringList Groups(int count)
{
    QStringList g;
    for (int i = 1; i <= count; ++i)
        g << QStringLiteral("G%1").arg(i);
    return g;
}

// Keeps the screen message's text and ends it with button.
void MessageWhenModal(QString *text, const QString &button = QString())
{
    // The action runs later, once the message is open, so button is captured by copy. The string
    // behind text is written at that time and must still exist then.
    CModalDriver::WhenModal([text, button](QWidget *w) {
        *text = w->findChild<QLabel *>(QStringLiteral("lblMessage"))->text();
        // A notice without buttons ends with Escape.
        QAbstractButton *b = button.isEmpty() ? nullptr : CModalDriver::ButtonByText(w, button);
        if (b)
            CModalDriver::Click(b);
        else
            CModalDriver::Key(w, Qt::Key_Escape);
    });
}

// Writes a spectrum file with rising raw values and a flat normalized curve. The tests compare
// only the names of the samples, so the same content serves for each. A failing QVERIFY here marks
// the test as failed but returns from this helper only, not from the test that called it.
void WriteSample(const QString &path)
{
    CSpectrum s;
    for (int i = 0; i < s.PixelCount(); ++i) {
        s.raw.Set(i, 100u + unsigned(i));
        s.normalized.Set(i, 0.5f);
    }
    QVERIFY(WriteSpcFile(path, &s));
}

// Types text into the on-screen keyboard and confirms; with a message
// text, then answers the screen message that follows with OK.
void TypeWhenModal(const QString &text, QString *start, QString *message = nullptr)
{
    // Call this before the press that opens the keyboard: that press returns only when the modal
    // windows are done, so anything armed after it would come too late.
    CModalDriver::WhenModal([text, start, message](QWidget *w) {
        // The text is taken before it is replaced, since it shows what the editor offered: the old
        // name for a rename, nothing for a new group.
        auto *edit = w->findChild<QLineEdit *>(QStringLiteral("textInput"));
        *start = edit->text();
        edit->setText(text);
        CModalDriver::Click(Button(w, "btnOk"));
        // Armed only after the keyboard was confirmed, because the message is the next modal
        // window. The caller passes a null message when it expects none.
        if (message)
            MessageWhenModal(message, QStringLiteral("OK"));
    });
}

// Runs steps in an open editor: "members <group> <sample>" (the chooser
// then has sample alone chosen, and *shown gets what it offered as chosen),
// "rename <group> <name>", "delete <group>" (confirmed), "new <name>".
// Answers the steps whose group button, keyboard or question did not come.
QStringList RunSteps(ScriptedUi &ui, CEditPlsGroupsDlg *d, const QStringList &steps,
                     QStringList *shown)
{
    // Collects the failed steps instead of stopping at the first, so a comparison with an empty
    // list names each one that went wrong.
    QStringList failed;
    // Finds the button by its "group" property, as the caption is only what is displayed. Hidden
    // buttons are passed over, so a step reaches only groups on the page now shown. It returns
    // right after the click, because a rename or delete changes which groups the buttons stand for
    // and going on could press a second one.
    auto press = [d](const QString &group) {
        for (QPushButton *b : d->GroupButtons()) {
            if (!b->isHidden() && b->property("group").toString() == group) {
                b->click();
                return true;
            }
        }
        return false;
    };
    for (const QString &step : steps) {
        // Steps are split at each blank, so the groups, names and samples in them must not contain
        // one. A first word other than members, rename or delete is run as "new".
        const QStringList w = step.split(QLatin1Char(' '));
        QString start, text;
        bool pressed = true;
        if (w[0] == "members") {
            const QString sample = w[2];
            // Queued before the group is pressed, because the chooser opens and ends within that
            // press. The sample is captured by copy, as the action outlives this branch.
            ui.dialogs.enqueue([shown, sample](QDialog *c) {
                QStringList chosen;
                for (QPushButton *b : static_cast<CFileOpenDlg *>(c)->FileButtons()) {
                    if (b->isHidden())
                        continue;
                    if (b->isChecked())
                        chosen << b->property("filename").toString();
                    // Clicks just the buttons whose check differs from the wanted one. With o.SPC
                    // checked and a.SPC wanted, both are clicked, one off and one on; a sample
                    // that is already alone chosen is not touched.
                    if (b->isChecked() != (b->property("filename").toString() == sample))
                        b->click();
                }
                // Noted once per members step, with the checks as they were before the clicks. No
                // chosen sample gives "", so an empty offer still adds an entry to the list.
                if (shown)
                    *shown << chosen.join(',');
                c->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
                return c->result();
            });
            Button(d, "btnSlct")->click();
            pressed = press(w[1]);
        } else if (w[0] == "rename") {
            // The mode comes first, then the keyboard's answer, and the group press last, as it is
            // the press that opens the keyboard and waits for it.
            Button(d, "btnEdit")->click();
            TypeWhenModal(w[2], &start);
            pressed = press(w[1]);
        } else if (w[0] == "delete") {
            Button(d, "btnDel")->click();
            MessageWhenModal(&text, QStringLiteral("Yes"));
            pressed = press(w[1]);
        } else {
            // A new group needs no group press, so pressed stays true and only the modal driver
            // can report this step as failed.
            TypeWhenModal(w[1], &start);
            Button(d, "btnNew")->click();
        }
        // A chooser that never opened is not noticed here. Its action then stays in ui.dialogs,
        // which is why the callers also check that this queue is empty at the end.
        if (!pressed || CModalDriver::Failed())
            failed << step;
    }
    return failed;
}

// Every key of a settings map that starts with prefix, as "key=value",
// prefix left off.
QStringList Keys(const Map &map, const QString &prefix)
{
    QStringList found;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.key().startsWith(prefix))
            found << it.key().mid(prefix.size()) + "=" + it.value().toString();
    }
    // Sorted as whole "key=value" texts, so the expected lists have to be written in that same
    // order.
    found.sort();
    return found;
}

} // namespace

// The tests up to modesExcludeEachOther work on an editor object directly, without any settings.
// The later ones go through EditGroups, the static entry that runs the editor and hands the lists
// back, and those about storing use settings in test folders and compare the file afterwards.
class TestEditPlsGroupsDlg : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once, before the first test function.
    void initTestCase() { InitZerakResources(); }
    void paging_data();
    void paging();
    void pagingShowsChecksOfItsGroups();
    void plainPressesToggleCurrent();
    void deleteAsks_data();
    void deleteAsks();
    void deletingLastPageGroup();
    void rename_data();
    void rename();
    void newGroup_data();
    void newGroup();
    void readOnly_data();
    void readOnly();
    void modesExcludeEachOther();
    void membersStoredOnceAccepted_data();
    void membersStoredOnceAccepted();
    void memberEditsFollowTheGroup_data();
    void memberEditsFollowTheGroup();
    void storedGroupsFollowTheEdits_data();
    void storedGroupsFollowTheEdits();
    void failedSaveIsTold();
    void acceptedRunHandsListsBack();
};

// The page holds ten groups. Ten exactly fill it, so "down" must not lead to an empty second page;
// the eleventh is the first to need one.
void TestEditPlsGroupsDlg::paging_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::newRow("none") << 0 << QStringList() << QStringList();
    QTest::newRow("ten") << 10 << Groups(10) << Groups(10);
    QTest::newRow("eleven") << 11 << Groups(10) << QStringList{"G11"};
}

void TestEditPlsGroupsDlg::paging()
{
    QFETCH(int, count);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    CEditPlsGroupsDlg dlg;
    dlg.Setup(nullptr, nullptr, Groups(count), {}, QString(), nullptr);
    QCOMPARE(Page(dlg), first);
    // Already on the first page, so "up" must change nothing.
    Button(&dlg, "btnUp")->click();
    QCOMPARE(Page(dlg), first);
    Button(&dlg, "btnDn")->click();
    QCOMPARE(Page(dlg), second);
    Button(&dlg, "btnUp")->click();
    QCOMPARE(Page(dlg), first);
    // Looks at the property besides the caption, since the other tests find groups by it. Without
    // groups, first.value(0) is an empty string, so the first button must then carry no group name
    // either.
    QCOMPARE(dlg.GroupButtons().value(0)->property("group").toString(), first.value(0));
}

// A check belongs to the group, not to the place on the page. G1 and G11 both come first on their
// pages, but only G1 is current; G12 is checked in the second place, where the first page has the
// unchecked G2.
void TestEditPlsGroupsDlg::pagingShowsChecksOfItsGroups()
{
    CEditPlsGroupsDlg dlg;
    dlg.Setup(nullptr, nullptr, Groups(12), {"G1", "G12"}, QString(), nullptr);
    QCOMPARE(Page(dlg).value(0), QStringLiteral("G1*"));
    Button(&dlg, "btnDn")->click();
    QCOMPARE(Page(dlg), (QStringList{"G11", "G12*"}));
}

void TestEditPlsGroupsDlg::plainPressesToggleCurrent()
{
    RecordingBeeper beeper;
    CEditPlsGroupsDlg dlg;
    // Names differing only in case are two groups.
    dlg.Setup(nullptr, nullptr, {kAll, "pe", "PE"}, {"PE"}, QString(), &beeper);
    dlg.GroupButtons().at(0)->click();
    dlg.GroupButtons().at(1)->click();
    // Newly ticked groups are added at the end, behind those already current, so the order is that
    // of the presses and not that of the group list. Unticking PE and then the first group leaves
    // "pe" alone, untouched by the removal of "PE".
    QCOMPARE(dlg.CurrentGroups(), (QStringList{"PE", kAll, "pe"}));
    dlg.GroupButtons().at(2)->click();
    dlg.GroupButtons().at(0)->click();
    QCOMPARE(dlg.CurrentGroups(), QStringList{"pe"});
    // One beep for each of the four presses, whether it ticks or unticks, each asked for with
    // duration 0.
    QCOMPARE(beeper.durations, (QList<int>{0, 0, 0, 0}));
}

// PE is current before the press, so the rows also show what becomes of a current group: "Yes"
// takes it out of both lists, "No" keeps it in both and leaves it checked.
void TestEditPlsGroupsDlg::deleteAsks_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("current");
    QTest::newRow("yes") << "Yes" << QStringList{kAll, "PET"} << QStringList();
    QTest::newRow("no") << "No" << QStringList{kAll, "PE", "PET"} << QStringList{"PE"};
}

void TestEditPlsGroupsDlg::deleteAsks()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, current);
    CEditPlsGroupsDlg dlg;
    dlg.Setup(nullptr, nullptr, {kAll, "PE", "PET"}, {"PE"}, QString(), nullptr);
    Button(&dlg, "btnDel")->click();
    QString text;
    // The answer has to be armed before the group is pressed, because the question is open while
    // that click is still running.
    MessageWhenModal(&text, answer);
    dlg.GroupButtons().at(1)->click();
    QVERIFY(CModalDriver::ActionRan());
    QCOMPARE(text, QStringLiteral("Are you sure to delete group: PE"));
    QCOMPARE(dlg.Groups(), groups);
    // A deleted group leaves the current groups; the mode ends with the
    // press.
    QCOMPARE(dlg.CurrentGroups(), current);
    QVERIFY(!Button(&dlg, "btnDel")->isChecked());
    // After "Yes" the following group moves up into the free place, and PET must not take over the
    // check that PE had there.
    const QStringList page =
        answer == "Yes" ? QStringList{kAll, "PET"} : QStringList{kAll, "PE*", "PET"};
    QCOMPARE(Page(dlg), page);
}

// G11 is the only group of the second page. Deleting it leaves the editor on that page, now empty,
// and "up" must still lead back to the ten others.
void TestEditPlsGroupsDlg::deletingLastPageGroup()
{
    CEditPlsGroupsDlg dlg;
    dlg.Setup(nullptr, nullptr, Groups(11), {}, QString(), nullptr);
    Button(&dlg, "btnDn")->click();
    Button(&dlg, "btnDel")->click();
    QString text;
    MessageWhenModal(&text, QStringLiteral("Yes"));
    dlg.GroupButtons().at(0)->click();
    QCOMPARE(Page(dlg), QStringList());
    Button(&dlg, "btnUp")->click();
    QCOMPARE(Page(dlg), Groups(10));
}

void TestEditPlsGroupsDlg::rename_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("current");
    const QStringList before{kAll, "PE", "PET"};
    const QStringList unchanged{"PE", "PET"};
    QTest::newRow("new name") << "PP" << QStringList{kAll, "PP", "PET"} << ""
                              << QStringList{"PP", "PET"};
    QTest::newRow("same name") << "PE" << before << "" << unchanged;
    // An exact match is told as taken, not as a difference in letter case, so the exact comparison
    // has to win over the one that ignores case.
    QTest::newRow("taken") << "PET" << before << "This group already exits!" << unchanged;
    QTest::newRow("empty") << "" << before << "A user group needs a name." << unchanged;
    QTest::newRow("slash") << "P/E" << before << "A user group name must not contain \"/\"."
                           << unchanged;
    // Stored members of "pet" and "PET" could not be told apart.
    QTest::newRow("another's case") << "pet" << before << kCaseOnly.arg("PET") << unchanged;
    // The group being renamed is left out of the letter case comparison. "PE" may become "pe",
    // whereas "pet" is refused because of the other group "PET".
    QTest::newRow("own case") << "pe" << QStringList{kAll, "pe", "PET"} << ""
                              << QStringList{"pe", "PET"};
}

void TestEditPlsGroupsDlg::rename()
{
    QFETCH(QString, name);
    QFETCH(QStringList, groups);
    QFETCH(QString, message);
    QFETCH(QStringList, current);
    CEditPlsGroupsDlg dlg;
    dlg.Setup(nullptr, nullptr, {kAll, "PE", "PET"}, {"PE", "PET"}, QString(), nullptr);
    Button(&dlg, "btnEdit")->click();
    QString start, text;
    // For a row without a message no answer is armed and text stays empty, which then equals the
    // expected empty message.
    TypeWhenModal(name, &start, message.isEmpty() ? nullptr : &text);
    dlg.GroupButtons().at(1)->click();
    QVERIFY(!CModalDriver::Failed());
    QCOMPARE(start, QStringLiteral("PE"));
    QCOMPARE(text, message);
    QCOMPARE(dlg.Groups(), groups);
    // A renamed group stays current, in its place, under its new name.
    QCOMPARE(dlg.CurrentGroups(), current);
    QVERIFY(!Button(&dlg, "btnEdit")->isChecked());
    // The press itself changes no check.
    QPushButton *pressed = dlg.GroupButtons().at(1);
    QCOMPARE(pressed->isChecked(),
             dlg.CurrentGroups().contains(pressed->property("group").toString()));
}

void TestEditPlsGroupsDlg::newGroup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("message");
    // Ten groups already fill the first page, so the added one lands on the second. That is how
    // the test can tell that the editor stays on its page.
    QTest::newRow("added") << "Dev 1" << (Groups(10) << "Dev 1") << "";
    QTest::newRow("taken") << "G3" << Groups(10) << "This group already exits!";
    QTest::newRow("empty") << "" << Groups(10) << "A user group needs a name.";
    QTest::newRow("case only") << "g3" << Groups(10) << kCaseOnly.arg("G3");
}

void TestEditPlsGroupsDlg::newGroup()
{
    QFETCH(QString, name);
    QFETCH(QStringList, groups);
    QFETCH(QString, message);
    CEditPlsGroupsDlg dlg;
    dlg.Setup(nullptr, nullptr, Groups(10), {}, QString(), nullptr);
    QString start, text;
    TypeWhenModal(name, &start, message.isEmpty() ? nullptr : &text);
    Button(&dlg, "btnNew")->click();
    QVERIFY(!CModalDriver::Failed());
    // The keyboard for a new group starts empty, unlike that for a rename, which starts with the
    // old name.
    QVERIFY(start.isEmpty());
    QCOMPARE(text, message);
    QCOMPARE(dlg.Groups(), groups);
    // The page does not move to a new group.
    QCOMPARE(Page(dlg), Groups(10));
}

void TestEditPlsGroupsDlg::readOnly_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("detector");
    QTest::addColumn<bool>("refused");
    QTest::newRow("delete") << "btnDel" << false << true;
    QTest::newRow("rename") << "btnEdit" << false << true;
    QTest::newRow("members") << "btnSlct" << true << true;
    // Without a detector there are no members to choose. A press in this mode is then an ordinary
    // toggle, so even the read-only group is ticked and no message comes.
    QTest::newRow("members without detector") << "btnSlct" << false << false;
}

void TestEditPlsGroupsDlg::readOnly()
{
    QFETCH(QString, mode);
    QFETCH(bool, detector);
    QFETCH(bool, refused);
    // Made without settings, as the editor only has to see that a detector is there: the refusal
    // comes before any sample is needed.
    CPlsDetector pls(nullptr);
    CEditPlsGroupsDlg dlg;
    dlg.Setup(nullptr, detector ? &pls : nullptr, {kAll, "PE"}, {}, QString(), nullptr);
    QPushButton *modeButton = Button(&dlg, mode.toLatin1().constData());
    modeButton->click();
    QString text;
    // Armed only for the rows that expect a message. No button is named, so the notice is ended
    // with Escape.
    if (refused)
        MessageWhenModal(&text);
    dlg.GroupButtons().at(0)->click();
    if (refused) {
        QCOMPARE(text, QStringLiteral("This group is read only"));
        // The refused press must leave no trace: neither a check on the button nor an entry in the
        // current groups.
        QVERIFY(!dlg.GroupButtons().at(0)->isChecked());
        QVERIFY(dlg.CurrentGroups().isEmpty());
    } else {
        QCOMPARE(dlg.CurrentGroups(), QStringList{kAll});
    }
    // The mode stays on after a refusal, and in the relay context.
    QVERIFY(modeButton->isChecked());
    QCOMPARE(dlg.Groups(), (QStringList{kAll, "PE"}));
}

// Each press turns its own mode on and the one before it off. The last step goes back to delete,
// so a mode that was switched off before can be chosen again.
void TestEditPlsGroupsDlg::modesExcludeEachOther()
{
    CEditPlsGroupsDlg dlg;
    QPushButton *del = Button(&dlg, "btnDel");
    QPushButton *edit = Button(&dlg, "btnEdit");
    QPushButton *slct = Button(&dlg, "btnSlct");
    del->click();
    edit->click();
    QVERIFY(!del->isChecked() && edit->isChecked() && !slct->isChecked());
    slct->click();
    QVERIFY(!del->isChecked() && !edit->isChecked() && slct->isChecked());
    del->click();
    QVERIFY(del->isChecked() && !edit->isChecked() && !slct->isChecked());
}

// The group name becomes part of a settings key in an XML file, where a leading digit, a blank or
// Cyrillic letters need care; those rows must read back unchanged. The last two rows choose a
// member as well but end without storing it.
void TestEditPlsGroupsDlg::membersStoredOnceAccepted_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("ending"); // "accepted", "cancelled", "refused" after OK
    QTest::newRow("plain") << "PE"
                           << "a.SPC"
                           << "accepted";
    QTest::newRow("digits first") << "01"
                                  << "02.SPC"
                                  << "accepted";
    QTest::newRow("blank") << "Dev 1"
                           << "Probe 1.SPC"
                           << "accepted";
    QTest::newRow("non-Latin-1") << QString::fromUtf8("Группа") << QString::fromUtf8("Проба.SPC")
                                 << "accepted";
    QTest::newRow("cancelled") << "PE"
                               << "a.SPC"
                               << "cancelled";
    QTest::newRow("refused after OK") << "PE"
                                      << "a.SPC"
                                      << "refused";
}

void TestEditPlsGroupsDlg::membersStoredOnceAccepted()
{
    QFETCH(QString, group);
    QFETCH(QString, sample);
    QFETCH(QString, ending);
    const bool stores = ending == QLatin1String("accepted");
    QByteArray before;
    CConfFolders dirs;
    QVERIFY(dirs.WriteInit(Map{{"pixel_count", 32}}));
    QVERIFY(QDir().mkpath(dirs.data + "spectra"));
    WriteSample(dirs.data + "spectra/" + sample);
    WriteSample(dirs.data + "spectra/zz.SPC");
    {
        CVeskConf conf(dirs.app, dirs.data);
        conf.SetValue(QStringLiteral("other/setting"), QStringLiteral("kept"), false);
        // Unlike the call before it, this one passes true and writes the file, with both settings
        // in it. The bytes read next are the state that a cancelled or refused run must leave.
        conf.SetStringList(QLatin1String(kListUserGroups), {kAll, group}, true);
        QFile file(dirs.data + "conf.xml");
        QVERIFY(file.open(QIODevice::ReadOnly));
        before = file.readAll();
        file.close();
        CPlsDetector pls(&conf);
        pls.SetFolder(dirs.data + "spectra/");
        // The samples of the groups in use, which a run counts with.
        const QStringList inUse{QStringLiteral("zz.SPC")};
        // A different sample from the one chosen below, so a chooser that worked on the detector's
        // own list would be noticed.
        pls.SampleList() = inUse;
        QStringList whileChosen;
        ScriptedUi ui;
        QString label;
        // Both actions are queued before the editor starts. The first plays the user in the
        // editor, and its group press opens the chooser, which takes the second action while the
        // first is still running.
        ui.dialogs.enqueue([&](QDialog *d) {
            d->findChild<QPushButton *>(QStringLiteral("btnSlct"))->click();
            static_cast<CEditPlsGroupsDlg *>(d)->GroupButtons().at(1)->click();
            if (ending == QLatin1String("cancelled"))
                d->reject(); // closed by the window system
            else
                d->accept();
            return d->result();
        });
        ui.dialogs.enqueue([&](QDialog *d) {
            auto *chooser = static_cast<CFileOpenDlg *>(d);
            label = chooser->TitleLabel()->text();
            // Taken while the chooser is open, to show that the sample list is not borrowed even
            // for that time and put back afterwards.
            whileChosen = pls.SampleList();
            for (QPushButton *b : chooser->FileButtons()) {
                if (!b->isHidden() && b->property("filename").toString() == sample)
                    b->click();
            }
            d->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
            return d->result();
        });
        QStringList groups{kAll, group};
        QStringList current{kAll};
        int guarded = 0;
        // Stands for the caller's last word after OK. The counter shows that it is asked exactly
        // once for an accepted editor and not at all for a cancelled one.
        const auto refused = [&] {
            ++guarded;
            return ending == QLatin1String("refused");
        };
        // Gives 1 only when the edits were stored. A refusal after OK gives 0, the same as a
        // cancelled editor.
        QCOMPARE(CEditPlsGroupsDlg::EditGroups(&conf, &pls, groups, current, dirs.data, nullptr,
                                               nullptr, refused),
                 stores ? 1 : 0);
        QCOMPARE(guarded, ending == QLatin1String("cancelled") ? 0 : 1);
        QCOMPARE(groups, (QStringList{kAll, group}));
        QCOMPARE(current, QStringList{kAll});
        QCOMPARE(label, QStringLiteral("Select for: ") + group);
        // The detector keeps the groups in use throughout.
        QCOMPARE(whileChosen, inUse);
        QCOMPARE(pls.SampleList(), inUse);
        CVeskConf::ResetCurrent();
    }
    // Compared byte by byte, so even writing the same settings anew in another form would fail.
    if (!stores) {
        QFile file(dirs.data + "conf.xml");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        return;
    }
    // The file itself: escaped keys read back, every other setting intact.
    const Map stored = dirs.LoadConf();
    // Index 0 is the group's first and only member. In the group list the read-only group has v_0,
    // so the edited one is found at v_1.
    QCOMPARE(stored.value(UserGroupSampleKey(group, 0)).toString(), sample);
    QCOMPARE(stored.value("other/setting").toString(), QStringLiteral("kept"));
    QCOMPARE(stored.value("pls/grp_list/v_1").toString(), group);
    QCOMPARE(dirs.Check("conf.xml"), 1);
    // New settings and a new detector read the file as the next program start would, so the stored
    // key must also be one that LoadGroup finds.
    CVeskConf conf(dirs.app, dirs.data);
    CPlsDetector pls(&conf);
    pls.SetFolder(dirs.data + "spectra/");
    QVERIFY(pls.LoadGroup(&conf, group, true));
    QCOMPARE(pls.SampleList(), QStringList{sample});
    CVeskConf::ResetCurrent();
}

void TestEditPlsGroupsDlg::memberEditsFollowTheGroup_data()
{
    // Steps: "members <group> <sample>", "rename <group> <name>", "delete
    // <group>", "new <name>". Offered: what the chooser showed chosen, per
    // member step. Stored: group=member for every group with member keys in
    // the file once the editor is accepted ("Old" held o.SPC before).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("renamed after the edit")
        << QStringList{"members PE a.SPC", "rename PE PP"} << QStringList{kAll, "PP", "Old"}
        << QStringList{""} << QStringList{"Old=o.SPC", "PP=a.SPC"};
    // The edit made as PE moves to PP with the rename. The new PE is offered nothing and gets its
    // own member, so in the end both names have one.
    QTest::newRow("renamed, the old name taken again")
        << QStringList{"members PE a.SPC", "rename PE PP", "new PE", "members PE o.SPC"}
        << QStringList{kAll, "PP", "Old", "PE"} << QStringList{"", ""}
        << QStringList{"Old=o.SPC", "PE=o.SPC", "PP=a.SPC"};
    QTest::newRow("deleted after the edit")
        << QStringList{"members PE a.SPC", "delete PE"} << QStringList{kAll, "Old"}
        << QStringList{""} << QStringList{"Old=o.SPC"};
    QTest::newRow("deleted, the name taken again")
        << QStringList{"members PE a.SPC", "delete PE", "new PE", "members PE o.SPC"}
        << QStringList{kAll, "Old", "PE"} << QStringList{"", ""}
        << QStringList{"Old=o.SPC", "PE=o.SPC"};
    // Old is edited to a.SPC and becomes X, then PE is given o.SPC and becomes Old. Each edit has
    // to follow its group: kept by name alone, the second rename would mix the two.
    QTest::newRow("names swapped between edits")
        << QStringList{"members Old a.SPC", "rename Old X", "members PE o.SPC", "rename PE Old"}
        << QStringList{kAll, "Old", "X"} << QStringList{"o.SPC", ""}
        << QStringList{"Old=o.SPC", "X=a.SPC"};
    QTest::newRow("case only rename")
        << QStringList{"members PE a.SPC", "rename PE pe"} << QStringList{kAll, "pe", "Old"}
        << QStringList{""} << QStringList{"Old=o.SPC", "pe=a.SPC"};
    // Nothing has been edited yet when X is opened, so its offer of o.SPC must come from the keys
    // still stored under Old. After the save those keys are gone and X has a.SPC alone.
    QTest::newRow("stored members under the new name")
        << QStringList{"rename Old X", "members X a.SPC"} << QStringList{kAll, "PE", "X"}
        << QStringList{"o.SPC"} << QStringList{"X=a.SPC"};
    // The new Old is another group than the deleted one. It is offered nothing, although o.SPC is
    // still in the file under that name until the editor is accepted.
    QTest::newRow("a deleted stored group's name taken again")
        << QStringList{"delete Old", "new Old", "members Old a.SPC"}
        << QStringList{kAll, "PE", "Old"} << QStringList{""} << QStringList{"Old=a.SPC"};
}

// Members chosen in one editor session belong to the group: renamed, they go
// to its new name; deleted, they go with it; a later group that takes the
// old name starts without them. The chooser offers a stored group's members
// under its new name, and none to a new group of a deleted one's name. Read
// back from the file.
void TestEditPlsGroupsDlg::memberEditsFollowTheGroup()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, offered);
    QFETCH(QStringList, stored);
    CConfFolders dirs;
    QVERIFY(dirs.WriteInit(Map{{"pixel_count", 32}}));
    QVERIFY(QDir().mkpath(dirs.data + "spectra"));
    for (const char *name : {"a.SPC", "o.SPC"})
        WriteSample(dirs.data + "spectra/" + name);
    {
        CVeskConf conf(dirs.app, dirs.data);
        conf.SetStringList(QLatin1String(kListUserGroups), {kAll, "PE", "Old"}, false);
        conf.SetValue(UserGroupSampleKey("Old", 0), "o.SPC", true);
        CPlsDetector pls(&conf);
        pls.SetFolder(dirs.data + "spectra/");
        ScriptedUi ui;
        QStringList shown; // what the chooser offered as chosen, per edit
        QStringList failed; // steps whose keyboard or question did not come
        // RunSteps queues the chooser actions from within this action, while the editor is open.
        // Each is used up by its own step before the next one is added.
        ui.dialogs.enqueue([&](QDialog *d) {
            failed = RunSteps(ui, static_cast<CEditPlsGroupsDlg *>(d), steps, &shown);
            d->accept();
            return d->result();
        });
        QStringList current;
        QStringList list{kAll, "PE", "Old"};
        QCOMPARE(CEditPlsGroupsDlg::EditGroups(&conf, &pls, list, current, dirs.data, nullptr,
                                               nullptr),
                 1);
        // An action left over would mean that a chooser did not open, which the failed list cannot
        // show.
        QCOMPARE(ui.dialogs.size(), 0);
        QCOMPARE(failed, QStringList());
        QCOMPARE(list, groups);
        QCOMPARE(shown, offered);
        CVeskConf::ResetCurrent();
    }
    QStringList found;
    const Map file = dirs.LoadConf();
    for (auto it = file.constBegin(); it != file.constEnd(); ++it) {
        const QString key = it.key();
        if (!key.startsWith(QLatin1String("pls/grp/")))
            continue;
        // Takes the part between "pls/grp/" and the last section: "pls/grp/PE/spc_0" gives "PE".
        const QString group = key.section(QLatin1Char('/'), 2, -2);
        // The key is built again for index 0 and compared, so a second member left under a group,
        // such as spc_1, fails here.
        QCOMPARE(key, UserGroupSampleKey(group, 0)); // one member each
        found << group + "=" + it.value().toString();
    }
    found.sort();
    QCOMPARE(found, stored);
    QCOMPARE(dirs.Check("conf.xml"), 1);
}

void TestEditPlsGroupsDlg::storedGroupsFollowTheEdits_data()
{
    // Before: groups GA = {PS1}, GB = {PP1}, both current, and "Gone", a
    // group no longer listed, still current; "GX" left member keys of a
    // former group. The output "Green" has GB, GA and Gone.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("groups");  // "pls/grp_list" after
    QTest::addColumn<QStringList>("current"); // "pls/cur_group" after
    QTest::addColumn<QStringList>("members"); // group/spc_n=sample after
    QTest::addColumn<QStringList>("relay");   // the output's groups after
    const QString left = QStringLiteral("GX/spc_0=PP1.SPC"); // no group's until one takes GX
    const QStringList both{"GA/spc_0=PS1.SPC", "GB/spc_0=PP1.SPC", left};
    // Even without a step, accepting drops "Gone" from the current groups and from the output, as
    // it is not in the group list. The left keys of GX stay, since no group has that name.
    QTest::newRow("no edit") << QStringList() << QStringList{kAll, "GA", "GB"}
                             << QStringList{"GA", "GB"} << both << QStringList{"GB", "GA"};
    QTest::newRow("renamed in use") << QStringList{"rename GA GR"}
                                    << QStringList{kAll, "GR", "GB"} << QStringList{"GR", "GB"}
                                    << QStringList{"GB/spc_0=PP1.SPC", "GR/spc_0=PS1.SPC", left}
                                    << QStringList{"GB", "GR"};
    QTest::newRow("deleted in use") << QStringList{"delete GB"} << QStringList{kAll, "GA"}
                                    << QStringList{"GA"} << QStringList{"GA/spc_0=PS1.SPC", left}
                                    << QStringList{"GA"};
    QTest::newRow("renamed and deleted")
        << QStringList{"rename GA GR", "delete GB"} << QStringList{kAll, "GR"}
        << QStringList{"GR"} << QStringList{"GR/spc_0=PS1.SPC", left} << QStringList{"GR"};
    // The new GB shares only its name with the deleted one: it is not current, has no members and
    // is not among the output's groups.
    QTest::newRow("a deleted name taken again")
        << QStringList{"delete GB", "new GB"} << QStringList{kAll, "GA", "GB"}
        << QStringList{"GA"} << QStringList{"GA/spc_0=PS1.SPC", left} << QStringList{"GA"};
    QTest::newRow("a renamed one's name taken again")
        << QStringList{"rename GA GR", "new GA"} << QStringList{kAll, "GR", "GB", "GA"}
        << QStringList{"GR", "GB"}
        << QStringList{"GB/spc_0=PP1.SPC", "GR/spc_0=PS1.SPC", left} << QStringList{"GB", "GR"};
    // Taking the name GX removes the keys left under it; otherwise the new group would start with
    // PP1.SPC as a member.
    QTest::newRow("left keys' name taken")
        << QStringList{"new GX"} << QStringList{kAll, "GA", "GB", "GX"} << QStringList{"GA", "GB"}
        << QStringList(both.mid(0, 2)) << QStringList{"GB", "GA"};
    // GA goes by way of X to GB, and GB becomes GA. The output's list GB, GA therefore turns into
    // GA, GB, and the member keys change places. Applying the renames to the stored names one
    // after another without care for this overlap could merge the two groups.
    QTest::newRow("names swapped")
        << QStringList{"rename GA X", "rename GB GA", "rename X GB"}
        << QStringList{kAll, "GB", "GA"} << QStringList{"GB", "GA"}
        << QStringList{"GA/spc_0=PP1.SPC", "GB/spc_0=PS1.SPC", left} << QStringList{"GA", "GB"};
    QTest::newRow("members of a renamed one")
        << QStringList{"rename GA GR", "members GR zz.SPC"} << QStringList{kAll, "GR", "GB"}
        << QStringList{"GR", "GB"} << QStringList{"GB/spc_0=PP1.SPC", "GR/spc_0=zz.SPC", left}
        << QStringList{"GB", "GR"};
}

// The editor of the window's button, accepted: the group list, the current
// groups, the member keys and the output's groups as read back from the
// file.
void TestEditPlsGroupsDlg::storedGroupsFollowTheEdits()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, current);
    QFETCH(QStringList, members);
    QFETCH(QStringList, relay);
    CConfFolders dirs;
    QVERIFY(dirs.WriteInit(Map{{"pixel_count", 32}, {"relais/relais_0/name", "Green"}}));
    QVERIFY(QDir().mkpath(dirs.data + "spectra"));
    for (const char *name : {"PS1.SPC", "PP1.SPC", "zz.SPC"})
        WriteSample(dirs.data + "spectra/" + name);
    {
        CVeskConf conf(dirs.app, dirs.data);
        conf.SetStringList(QLatin1String(kListUserGroups), {kAll, "GA", "GB"}, false);
        conf.SetStringList(QLatin1String(kListCurrentGroups), {"GA", "GB", "Gone"}, false);
        conf.SetValue(UserGroupSampleKey("GA", 0), "PS1.SPC", false);
        conf.SetValue(UserGroupSampleKey("GB", 0), "PP1.SPC", false);
        conf.SetValue(UserGroupSampleKey("GX", 0), "PP1.SPC", false);
        // The output's order, GB before GA, differs from that of the group list, so the result
        // shows that each entry is replaced in its own place.
        for (int j = 0; j < 3; ++j)
            conf.SetValue(RelayUserGroupKey(0, unsigned(j)), QStringList{"GB", "GA", "Gone"}[j],
                          false);
        QVERIFY(conf.Save());
        CBeagleGpio gpio(&conf);
        // Loaded after the relay groups were set, so the output holds GB, GA and Gone in memory
        // when the editor starts.
        gpio.LoadRelaisConfig();
        CPlsDetector pls(&conf);
        pls.SetFolder(dirs.data + "spectra/");
        ScriptedUi ui;
        QStringList failed;
        QStringList shownCurrent;
        ui.dialogs.enqueue([&](QDialog *d) {
            auto *dlg = static_cast<CEditPlsGroupsDlg *>(d);
            // A current group out of sight could not be unticked.
            shownCurrent = dlg->CurrentGroups();
            failed = RunSteps(ui, dlg, steps, nullptr);
            d->accept();
            return d->result();
        });
        QStringList list{kAll, "GA", "GB"};
        QStringList inUse{"GA", "GB", "Gone"};
        // The empty argument stands where the previous tests pass a refusal, so here nothing can
        // stop the storing after OK. The gpio object is given so that the output's groups can
        // follow the edits.
        QCOMPARE(CEditPlsGroupsDlg::EditGroups(&conf, &pls, list, inUse, dirs.data, nullptr,
                                               nullptr, {}, &gpio),
                 1);
        QCOMPARE(failed, QStringList());
        QCOMPARE(ui.dialogs.size(), 0);
        QCOMPARE(shownCurrent, (QStringList{"GA", "GB"}));
        QCOMPARE(list, groups);
        QCOMPARE(inUse, current);
        // Checks the list in memory, which has to change along with the file; the stored one is
        // compared further down.
        QCOMPARE(gpio.RelaisAt(0)->groups, relay);
        CVeskConf::ResetCurrent();
    }
    const Map file = dirs.LoadConf();
    QCOMPARE(Keys(file, "pls/grp/"), members);
    QStringList storedGroups, storedCurrent, storedRelay;
    // Reads on until the first missing index. When a list has become shorter, an old entry left
    // behind it would be read too and fail the comparison.
    for (int n = 0; file.contains(QStringLiteral("pls/grp_list/v_%1").arg(n)); ++n)
        storedGroups << file.value(QStringLiteral("pls/grp_list/v_%1").arg(n)).toString();
    for (int n = 0; file.contains(QStringLiteral("pls/cur_group/v_%1").arg(n)); ++n)
        storedCurrent << file.value(QStringLiteral("pls/cur_group/v_%1").arg(n)).toString();
    for (unsigned n = 0; file.contains(RelayUserGroupKey(0, n)); ++n)
        storedRelay << file.value(RelayUserGroupKey(0, n)).toString();
    QCOMPARE(storedGroups, groups);
    QCOMPARE(storedCurrent, current);
    QCOMPARE(storedRelay, relay);
    QCOMPARE(dirs.Check("conf.xml"), 1);
}

// A full disk when the accepted editor stores a rename: told with the
// reason, the file as it was while the disk stays full.
void TestEditPlsGroupsDlg::failedSaveIsTold()
{
    CConfFolders dirs;
    QVERIFY(dirs.WriteInit(Map{{"pixel_count", 32}, {"relais/relais_0/name", "Green"}}));
    QByteArray before;
    {
        CVeskConf conf(dirs.app, dirs.data);
        conf.SetStringList(QLatin1String(kListUserGroups), {kAll, "GA"}, false);
        conf.SetStringList(QLatin1String(kListCurrentGroups), {"GA"}, false);
        conf.SetValue(RelayUserGroupKey(0, 0), "GA", false);
        QVERIFY(conf.Save());
        // Taken after the save and before the editor runs, as the state the failed save must
        // leave.
        before = dirs.DataFiles().value("conf.xml");
        CBeagleGpio gpio(&conf);
        gpio.LoadRelaisConfig();
        CPlsDetector pls(&conf);
        pls.SetFolder(dirs.data + "spectra/");
        ScriptedUi ui;
        CFaultyFileOps ops;
        QStringList failed;
        QString told;
        ui.dialogs.enqueue([&](QDialog *d) {
            failed = RunSteps(ui, static_cast<CEditPlsGroupsDlg *>(d), {"rename GA GR"}, nullptr);
            // The steps come first, since they need the modal driver for the keyboard. The answer
            // to the failure message and the fault itself are then set just before the accept that
            // leads to the save.
            MessageWhenModal(&told, QStringLiteral("OK"));
            ops.Arm(CFaultyFileOps::EFault::FailFrom, 1);
            d->accept();
            return d->result();
        });
        QStringList list{kAll, "GA"};
        QStringList inUse{"GA"};
        CEditPlsGroupsDlg::EditGroups(&conf, &pls, list, inUse, dirs.data, nullptr, nullptr, {},
                                      &gpio);
        // Compared while the fault is still armed, because a later save could succeed once it is
        // gone.
        QCOMPARE(dirs.DataFiles().value("conf.xml"), before);
        ops.Disarm();
        QCOMPARE(failed, QStringList());
        const QString prefix = QStringLiteral("The user groups could not be saved: ");
        // The text must go on after the prefix, as the reason for the failure belongs to the
        // message. The wording of the reason is left open.
        QVERIFY2(told.startsWith(prefix) && told.size() > prefix.size(), qPrintable(told));
        CVeskConf::ResetCurrent();
    }
}

void TestEditPlsGroupsDlg::acceptedRunHandsListsBack()
{
    // A real modal run. Escape belongs to OK, so it accepts.
    QKeySequence okKey;
    // Used in place of ScriptedUi so that the dialog really opens and is ended by its own OK
    // button.
    CModalDriver::WhenModal([&okKey](QWidget *w) {
        static_cast<CEditPlsGroupsDlg *>(w)->GroupButtons().at(1)->click();
        // Read before the click, as the dialog may not outlive it.
        okKey = Button(w, "btnOk")->shortcut();
        CModalDriver::Click(Button(w, "btnOk"));
    });
    QStringList groups{kAll, "PE"};
    QStringList current;
    // Settings and detector are both null, so there is nothing to store to; the accepted editor
    // must still give 1 and hand back the ticked group.
    QCOMPARE(CEditPlsGroupsDlg::EditGroups(nullptr, nullptr, groups, current, QString(), nullptr,
                                           nullptr),
             1);
    QVERIFY(!CModalDriver::Failed());
    QCOMPARE(okKey, QKeySequence(Qt::Key_Escape));
    QCOMPARE(current, QStringList{"PE"});
}

#include "tst_editplsgroupsdlg.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestEditPlsGroupsDlg)
