// Commands of the slot buttons, the armed actions, selecting slots from the
// view, the menu and the keyboard, and storing the live spectrum in a slot.
#include "core/spectrumfile.h"
#include "tests/app/mainwindowfixture.h"
#include "tests/support/widgets/modaldriver.h"
#include "ui_mainwindow.h"
#include "view/spectrumwidget.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// Gives a spectrum the same raw value at each pixel and marks it as filled. Normalised values,
// name and file path stay as they were, so a test that needs them sets them itself.
void Fill(CSpectrum *s, unsigned int raw)
{
    // The bound is the spectrum's own pixel count, so the helper also fits spectra of another
    // length.
    for (int i = 0; i < s->PixelCount(); ++i)
        s->raw.Set(i, raw);
    // The tests read visible as the mark of a filled slot. With raw values alone the slot would
    // still count as empty.
    s->visible = true;
}

// A button of the slot's frame: "spcbtn" is the caption.
QAbstractButton *FrameButton(CSpectrum *s, const char *name)
{
    // The caption is reached through the slot's own pointer, so it needs no lookup by object name.
    // The cast gives null if that widget is no button.
    if (qstrcmp(name, "spcbtn") == 0)
        return qobject_cast<QAbstractButton *>(s->slotButton);
    // The other buttons carry the same object names in each slot's frame. Searching from the
    // caption's parent keeps the match inside this slot; a search from the window could return
    // another slot's button. A misspelt name gives null, and callers click the result unchecked.
    return s->slotButton->parentWidget()->findChild<QAbstractButton *>(QLatin1String(name));
}

// Collects names in slot order. Comparing the result with a one-element list therefore proves two
// things at once: that slot's button is checked and no other slot's button is.
QStringList CheckedSlots(MainWindow &w)
{
    QStringList names;
    for (CSpectrum *s : w.SlotList()) {
        if (qobject_cast<QAbstractButton *>(s->slotButton)->isChecked())
            names << s->slotName;
    }
    return names;
}

// Reads the screen message and closes it.
void ExpectMessage(QString *text)
{
    // Call this before the command that shows the message, because a modal window holds the test
    // up until it closes. The lambda keeps the bare pointer, so the string must outlive the
    // message.
    CModalDriver::WhenModal([text](QWidget *w) {
        *text = w->findChild<QLabel *>(QStringLiteral("lblMessage"))->text();
        // Sent after the text has been read, since the label may be gone once the message closes.
        CModalDriver::Key(w, Qt::Key_Escape);
    });
}

// Keeps the order of asking, so one comparison checks which questions came, in which order, and
// that no further one was asked.
QStringList Kinds(const ScriptedUi &ui)
{
    QStringList kinds;
    for (const ScriptedUi::Question &q : ui.questions)
        kinds << q.kind;
    return kinds;
}

} // namespace

// Qt Test runs each private slot as a test, once per row of the slot named after it with "_data"
// added, or once if there is none. Each test makes its own fixture and window, so slots, highlight
// and armed command do not carry over from one to the next.
class TestMainWindowSlotCommands : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each row too, not just before each test, so settings stored by one row cannot
    // reach the next. If it fails, Qt Test skips the test body.
    void init() { QVERIFY(MainWindowFixture::ClearDataDir()); }
    void frameCommands_data();
    void frameCommands();
    void saveEmptySlot();
    void armedCommandWins_data();
    void armedCommandWins();
    void loadArmedTakesUserSample_data();
    void loadArmedTakesUserSample();
    void selectAndUnselect();
    void selectShowsOnlineResults();
    void circularFillsEmptySlot();
    void neighbours();
    void menuCommandsOnSelected();
    void menuCommandsOnTheAverage_data();
    void menuCommandsOnTheAverage();
    void viewSelection();
    void spectrumInfoLabelsReset_data();
    void spectrumInfoLabelsReset();
    void copyLive();
    void keys();
};

// "asked" lists the kinds of question the click must raise. The delete row expects none, so
// clearing happens without a confirmation. The save row queues no file name and so ends as a
// cancelled save, which must leave the slot filled.
void TestMainWindowSlotCommands::frameCommands_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("stillFilled");
    QTest::newRow("del clears") << "btnDelete" << QStringList() << false;
    QTest::newRow("save asks for a file") << "btnSave" << QStringList{"save"} << true;
    QTest::newRow("open runs the load dialog") << "btnOpen" << QStringList{"dialog"} << true;
}

// Each frame button does its command on its own slot.
void TestMainWindowSlotCommands::frameCommands()
{
    QFETCH(QString, button);
    QFETCH(QStringList, asked);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    CSpectrum *s = w.SlotList()[7];
    // A filled neighbour as witness: a command that went to the wrong slot or to several would
    // show here.
    CSpectrum *other = w.SlotList()[8];
    Fill(s, 40);
    Fill(other, 41);
    // Queued for each row, though just the "open" row raises a dialog to use it up. Rejecting it
    // means no file is loaded and the slot keeps its values.
    f.ui.dialogs.enqueue([](QDialog *d) {
        d->reject();
        return d->result();
    });
    FrameButton(s, button.toLatin1().constData())->click();
    QCOMPARE(Kinds(f.ui), asked);
    // QTEST compares with the column of that name in the current row, which is why "stillFilled"
    // has no QFETCH.
    QTEST(s->visible, "stillFilled");
    QVERIFY(other->visible);
    // Zero means no command is armed: a frame button acts directly and leaves nothing waiting for
    // the next click.
    QCOMPARE(w.SlotAction(), 0);
}

// "save" on an empty slot says so and opens no dialog.
void TestMainWindowSlotCommands::saveEmptySlot()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QString message;
    // Set up before the click, which does not return until the message is closed.
    ExpectMessage(&message);
    FrameButton(w.SlotList()[3], "btnSave")->click();
    QVERIFY(CModalDriver::ActionRan());
    QCOMPARE(message, QStringLiteral("Spectrum is empty!"));
    // The screen message is not among the scripted questions, so zero here rules out both a file
    // chooser and a warning box.
    QCOMPARE(f.ui.questions.size(), 0);
}

// "arm" is a button of the window, "click" a button in the slot's frame. The two differ in what
// they do, so the outcome tells which command ran: with save armed and delete clicked, a "save"
// question and a slot that is still filled.
void TestMainWindowSlotCommands::armedCommandWins_data()
{
    QTest::addColumn<QString>("arm");
    QTest::addColumn<QString>("click");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("stillFilled");
    QTest::newRow("save armed, delete clicked saves")
        << "btnSaveSpec" << "btnDelete" << QStringList{"save"} << true;
    QTest::newRow("clear armed, caption clicked clears")
        << "btnNew" << "spcbtn" << QStringList() << false;
    QTest::newRow("clear armed, open clicked clears")
        << "btnNew" << "btnOpen" << QStringList() << false;
}

// Arming checks the window's button and sets a non-zero slot action. The next click in a slot's
// frame runs that action in place of the button's own, then disarms it, so an armed command serves
// one click.
void TestMainWindowSlotCommands::armedCommandWins()
{
    QFETCH(QString, arm);
    QFETCH(QString, click);
    QFETCH(QStringList, asked);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    CSpectrum *s = w.SlotList()[2];
    Fill(s, 60);
    auto *armButton = w.findChild<QAbstractButton *>(arm);
    // findChild gives null for a name that does not exist; checking here turns a renamed button
    // into a test failure instead of a crash.
    QVERIFY(armButton);
    armButton->click();
    QVERIFY(armButton->isChecked());
    QVERIFY(w.SlotAction() != 0);

    FrameButton(s, click.toLatin1().constData())->click();
    QCOMPARE(Kinds(f.ui), asked);
    QTEST(s->visible, "stillFilled");
    QVERIFY(!armButton->isChecked());
    QCOMPARE(w.SlotAction(), 0);
}

void TestMainWindowSlotCommands::loadArmedTakesUserSample_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::newRow("a sample chosen") << true;
    QTest::newRow("cancelled") << false;
}

// Loading armed: the slot clicked takes the user sample chosen in the
// user-sample folder, and is highlighted either way.
void TestMainWindowSlotCommands::loadArmedTakesUserSample()
{
    QFETCH(bool, chosen);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(QDir().mkpath(MainWindow::UserSampleFolder()));
    // Made with the slot's pixel count. The raw values rise by one per pixel, so a value read back
    // also proves that the pixels kept their order.
    CSpectrum sample(w.SlotList()[4]->PixelCount());
    for (int i = 0; i < sample.PixelCount(); ++i) {
        sample.raw.Set(i, 1000u + unsigned(i));
        sample.normalized.Set(i, 0.25f);
    }
    const QString file = MainWindow::UserSampleFolder() + QStringLiteral("PP-7.SPC");
    QVERIFY(WriteSpcFile(file, &sample));
    CSpectrum *s = w.SlotList()[4];
    Fill(s, 60);
    // With no file queued, the chooser counts as cancelled.
    if (chosen)
        f.ui.files.enqueue({file});

    w.findChild<QAbstractButton *>(QStringLiteral("btnLoadSpec"))->click();
    FrameButton(s, "spcbtn")->click();

    QCOMPARE(f.ui.questions.size(), 1);
    QCOMPARE(f.ui.questions[0].kind, QStringLiteral("open"));
    QVERIFY2(f.ui.questions[0].title.startsWith(QLatin1String("Load Spectrum")),
             qPrintable(f.ui.questions[0].title));
    // The folder's path ends in a slash, as the file name is appended to it directly above.
    // cleanPath drops that slash to match the folder the chooser was given.
    QCOMPARE(f.ui.questions[0].text, QDir::cleanPath(MainWindow::UserSampleFolder()));
    // Pixel 3 of the sample holds 1000 + 3 = 1003; after a cancel the slot still has the 60 it was
    // filled with.
    QCOMPARE(*s->raw.At(3), chosen ? 1003u : 60u);
    if (chosen)
        QCOMPARE(s->name, QStringLiteral("PP-7"));
    QCOMPARE(w.Conf().Highlighted(), s);
    QCOMPARE(w.SlotAction(), 0);
}

// A click on the caption of the selected slot again removes the highlight;
// an empty slot cannot be selected.
void TestMainWindowSlotCommands::selectAndUnselect()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    CSpectrum *s = w.SlotList()[20];
    Fill(s, 5);
    QAbstractButton *caption = FrameButton(s, "spcbtn");
    caption->click();
    QCOMPARE(w.Conf().Highlighted(), s);
    // Slot names count from zero, like the list: index 20 is "SPC_20".
    QCOMPARE(w.SelectedSlotName(), QStringLiteral("SPC_20"));
    QCOMPARE(CheckedSlots(w), QStringList{QStringLiteral("SPC_20")});
    caption->click();
    QCOMPARE(w.Conf().Highlighted(), nullptr);
    QCOMPARE(CheckedSlots(w), QStringList());

    QAbstractButton *empty = FrameButton(w.SlotList()[21], "spcbtn");
    empty->click();
    // A click on a checkable button checks it before the window reacts, so the window has to
    // uncheck it again when it refuses the empty slot.
    QVERIFY(!empty->isChecked());
    QCOMPARE(w.Conf().Highlighted(), nullptr);
    // "play_win_sound" is on by default: every click beeps.
    const int beeps = f.sounds.Beeps();
    // The count is taken just before this click, so the difference is one beep even though the
    // click selects nothing.
    empty->click();
    QCOMPARE(f.sounds.Beeps(), beeps + 1);
}

// With "Show Selected Spectrum Results" the selected slot receives next.
void TestMainWindowSlotCommands::selectShowsOnlineResults()
{
    MainWindowFixture f;
    // Stored before Make(), so that the window starts with the setting.
    QVERIFY(f.StoreConf({{QStringLiteral("show_online_results"), 2}}));
    MainWindow &w = f.Make();
    CSpectrum *s = w.SlotList()[4];
    Fill(s, 5);
    FrameButton(s, "spcbtn")->click();
    QCOMPARE(w.PendingTarget(), s);
    QCOMPARE(w.TargetSpectrum(false), s);
}

// In circular mode a click on an empty slot fills it from slot 0 and selects it, where otherwise
// such a click is refused. With slot 0 empty as well, the click must leave no trace.
void TestMainWindowSlotCommands::circularFillsEmptySlot()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.SetMode(1);
    w.SetCircularMode(1);
    CSpectrum *first = w.SlotList()[0];
    Fill(first, 88);
    CSpectrum *s = w.SlotList()[6];
    FrameButton(s, "spcbtn")->click();
    QVERIFY(s->visible);
    QCOMPARE(*s->raw.At(3), 88u);
    // The copy brings the values but not the source's slot name, by which the slot is identified.
    QCOMPARE(s->slotName, QStringLiteral("SPC_6"));
    QCOMPARE(w.Conf().Highlighted(), s);
    QCOMPARE(CheckedSlots(w), QStringList{QStringLiteral("SPC_6")});

    // Nothing to copy: the empty slot stays empty and unchecked.
    first->Clear(0, 0.0f);
    // Another slot is needed here, as slot 6 now holds the copy and would simply be selected.
    CSpectrum *t = w.SlotList()[7];
    FrameButton(t, "spcbtn")->click();
    QVERIFY(!t->visible);
    QVERIFY(!FrameButton(t, "spcbtn")->isChecked());
}

// Up and Down walk the filled slots without wrapping, only in spectrum mode.
void TestMainWindowSlotCommands::neighbours()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();
    const QList<CSpectrum *> &list = w.SlotList();
    // The gaps matter: a step from 2 must pass the empty slots 3 and 4 and land on 5.
    for (int i : {2, 5, 9})
        Fill(list[i], 10);
    ui->actionSelectNextSpectrum->trigger(); // measurement mode: nothing
    // The live spectrum is highlighted at the start, so the test asks whether slot 2 was left
    // alone, not whether nothing is highlighted.
    QVERIFY(!w.Conf().IsHighlighted(list[2]));
    QCOMPARE(CheckedSlots(w), QStringList());

    w.SetMode(1);
    // Drops the starting highlight, so that the next step really begins with nothing selected.
    w.HighlightSpectrum(nullptr, true, false);
    ui->actionSelectPrevSpectrum->trigger(); // none selected: the first filled
    QCOMPARE(w.Conf().Highlighted(), list[2]);
    // Each step starts where the one before ended. From slot 2, down goes to 5, then 9, and a
    // further down stays at 9; up goes back to 5, then 2, and a further up stays at 2. Reordering
    // the rows changes the expected values.
    const struct
    {
        bool down;
        int expected;
    } steps[] = {{true, 5}, {true, 9}, {true, 9}, {false, 5}, {false, 2}, {false, 2}};
    for (const auto &step : steps) {
        if (step.down)
            ui->actionSelectNextSpectrum->trigger();
        else
            ui->actionSelectPrevSpectrum->trigger();
        QCOMPARE(w.Conf().Highlighted(), list[step.expected]);
        QCOMPARE(CheckedSlots(w), QStringList{list[step.expected]->slotName});
    }
}

// The questions pile up over the whole test, so each comparison repeats the earlier kinds and adds
// the one the latest command raised.
void TestMainWindowSlotCommands::menuCommandsOnSelected()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();
    // No slot selected at the start (the live spectrum is): told, and no
    // file asked for.
    QCOMPARE(w.Conf().Highlighted(), w.LiveSpectrum());
    f.ui.buttons.enqueue(QMessageBox::Ok);
    ui->actionSave_current_Spektrum->trigger();
    QCOMPARE(Kinds(f.ui), QStringList{QStringLiteral("warning")});
    QCOMPARE(f.ui.questions.last().text,
             QStringLiteral("The spectrum selected is not a slot: select the slot to save "
                            "first."));
    CSpectrum *s = w.SlotList()[11];
    Fill(s, 3);
    w.HighlightSpectrum(s, true, false);
    ui->actionSave_current_Spektrum->trigger();
    // The extra parentheses keep the commas in the braced list from being taken as separators of
    // the macro's arguments.
    QCOMPARE(Kinds(f.ui), (QStringList{"warning", "save"}));
    // Must be queued before the trigger, since the dialog runs inside it.
    f.ui.dialogs.enqueue([](QDialog *d) {
        d->reject();
        return d->result();
    });
    ui->actionLoad_into_current_Spektrum->trigger();
    QCOMPARE(Kinds(f.ui), (QStringList{"warning", "save", "dialog"}));
    ui->actionSelectedSave->trigger();
    QCOMPARE(Kinds(f.ui), (QStringList{"warning", "save", "dialog", "save"}));
}

// Two commands, each with three selections that are no slot. The texts differ by selection and by
// command, so a row also fails if the right refusal comes with the wrong reason.
void TestMainWindowSlotCommands::menuCommandsOnTheAverage_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("selected"); // "average", "live" or "none"
    QTest::addColumn<QString>("told");
    QTest::newRow("Save current, the average")
        << "actionSave_current_Spektrum" << "average"
        << "The average spectrum is the mean of the slots on show, not a slot: save it with "
           "\"Save Average-Spectrum...\".";
    QTest::newRow("Load into current, the average")
        << "actionLoad_into_current_Spektrum" << "average"
        << "The average spectrum is the mean of the slots on show: load the files into a slot.";
    QTest::newRow("Save current, the live spectrum")
        << "actionSave_current_Spektrum" << "live"
        << "The spectrum selected is not a slot: select the slot to save first.";
    QTest::newRow("Load into current, the live spectrum")
        << "actionLoad_into_current_Spektrum" << "live"
        << "The spectrum selected is not a slot: select the slot to load into first.";
    QTest::newRow("Save current, nothing")
        << "actionSave_current_Spektrum" << "none"
        << "No spectrum is selected: select the slot to save first.";
    QTest::newRow("Load into current, nothing")
        << "actionLoad_into_current_Spektrum" << "none"
        << "No spectrum is selected: select the slot to load into first.";
}

// The average, the live spectrum or nothing highlighted is no slot: the
// menu's slot commands say so instead of doing nothing, and neither asks
// for a file nor touches a slot.
void TestMainWindowSlotCommands::menuCommandsOnTheAverage()
{
    QFETCH(QString, action);
    QFETCH(QString, selected);
    QFETCH(QString, told);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.SetMode(1);
    CSpectrum *s = w.SlotList()[2];
    // A filled slot as witness; its mark and its raw value 30 are checked at the end.
    Fill(s, 30);
    CSpectrum *highlighted = nullptr;
    if (selected == QLatin1String("average")) {
        w.on_btnAvg_clicked(true);
        highlighted = &w.AverageSpectrum();
    } else if (selected == QLatin1String("live")) {
        highlighted = w.LiveSpectrum();
        QVERIFY(highlighted);
        // Makes sure the row tests what it says: the live spectrum is a separate object, not one
        // of the slots.
        QVERIFY(!w.SlotList().contains(highlighted));
        w.Conf().Highlight(highlighted, true, false);
    } else {
        w.HighlightSpectrum(nullptr, true, false);
    }
    QCOMPARE(w.Conf().Highlighted(), highlighted);
    // Both counts are taken after the setup, because the switch to spectrum mode leaves an
    // unanswered net-sync question of its own. What the command adds is the difference.
    const int asked = f.ui.questions.size();
    const int unanswered = f.ui.Unanswered();
    f.ui.buttons.enqueue(QMessageBox::Ok);
    w.findChild<QAction *>(action)->trigger();
    QCOMPARE(f.ui.questions.size(), asked + 1);
    QCOMPARE(f.ui.questions.last().kind, QStringLiteral("warning"));
    QCOMPARE(f.ui.questions.last().text, told);
    // Unchanged because the warning took the Ok queued for it; any further question would have
    // gone unanswered and raised the count.
    QCOMPARE(f.ui.Unanswered(), unanswered);
    QCOMPARE(w.Conf().Highlighted(), highlighted);
    QVERIFY(s->visible);
    QCOMPARE(*s->raw.At(0), 30u);
}

// A curve picked in the view selects its slot and checks its button.
void TestMainWindowSlotCommands::viewSelection()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    CSpectrum *s = w.SlotList()[30];
    Fill(s, 3);
    // The highlight has to be set before the signal: the signal carries no spectrum, so the window
    // must look up the highlighted one when it arrives.
    w.Conf().Highlight(s, true, false);
    emit w.SpectrumView()->SpecSelectionChanged();
    QCOMPARE(CheckedSlots(w), QStringList{QStringLiteral("SPC_30")});
    QCOMPARE(w.SelectedSlotName(), QStringLiteral("SPC_30"));
}

// Losing the selection empties the labels when they show the selected spectrum's results (2), but
// not when they show the live ones (0). A call by name empties them whatever the setting.
void TestMainWindowSlotCommands::spectrumInfoLabelsReset_data()
{
    QTest::addColumn<int>("showOnline");
    QTest::addColumn<bool>("direct"); // called by name, not by a lost selection
    QTest::addColumn<bool>("reset");
    QTest::newRow("selection lost, selected results shown") << 2 << false << true;
    QTest::newRow("selection lost, live results shown") << 0 << false << false;
    QTest::newRow("reset by name") << 0 << true << true;
}

// The spectrum's info labels go back to their empty texts; the others stay.
void TestMainWindowSlotCommands::spectrumInfoLabelsReset()
{
    QFETCH(int, showOnline);
    QFETCH(bool, direct);
    QFETCH(bool, reset);
    MainWindowFixture f;
    QVERIFY(f.StoreConf({{QStringLiteral("show_online_results"), showOnline}}));
    MainWindow &w = f.Make();
    // Label number and the text expected after a reset. All start as "x", so label 5 must turn
    // into "0%", while 10, 14 and 22, listed with "x", must not be touched.
    const QMap<int, QString> emptied{{1, "---"}, {2, ""},   {3, ""},  {4, "0"},  {5, "0%"},
                                     {6, ""},    {7, ""},   {8, ""},  {9, ""},   {15, ""},
                                     {17, ""},   {24, "0"}, {10, "x"}, {14, "x"}, {22, "x"}};
    for (auto it = emptied.cbegin(); it != emptied.cend(); ++it) {
        // The label is dereferenced further down without a check, so a missing one has to stop the
        // test here, with its number.
        QVERIFY2(w.SpectrumView()->FindLabel(it.key()), qPrintable(QString::number(it.key())));
        w.SetInfoText(it.key(), QStringLiteral("x"), false, 0);
    }
    if (direct) {
        w.ResetSpectrumInfoLabels();
    } else {
        // Several spectra can be highlighted at once. Each pass removes the one reported, until
        // none is left, and the signal is sent after that so the window finds no selection.
        while (CSpectrum *highlighted = w.Conf().Highlighted())
            w.Conf().Unhighlight(highlighted);
        emit w.SpectrumView()->SpecSelectionChanged();
    }
    for (auto it = emptied.cbegin(); it != emptied.cend(); ++it) {
        const QString text = w.SpectrumView()->FindLabel(it.key())->text;
        // The label's number is put into both strings so that a failure names the label. In a row
        // without a reset, each label must still read "x".
        QCOMPARE(QStringLiteral("%1: %2").arg(it.key()).arg(text),
                 QStringLiteral("%1: %2").arg(it.key()).arg(reset ? it.value()
                                                                  : QStringLiteral("x")));
    }
}

// First an empty live spectrum, which must fill no slot, then a filled one, which goes to the
// first free slot and is selected there.
void TestMainWindowSlotCommands::copyLive()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.SetMode(1);
    CSpectrum *live = w.LiveSpectrum();
    live->Clear(0, 0.0f);
    w.Form()->actionCopy_current_Measure_Spec->trigger(); // empty: nothing copied
    for (CSpectrum *s : w.SlotList())
        QVERIFY(!s->visible);

    // Occupies slot 0, which makes slot 1 the next free one.
    Fill(w.SlotList()[0], 1);
    Fill(live, 77);
    w.SetPendingTarget(w.SlotList()[40]); // dropped: the next free slot receives
    w.Form()->actionCopy_current_Measure_Spec->trigger();
    CSpectrum *target = w.SlotList()[1];
    QVERIFY(target->visible);
    QCOMPARE(*target->raw.At(0), 77u);
    QCOMPARE(target->slotName, QStringLiteral("SPC_1"));
    QCOMPARE(w.Conf().Highlighted(), target);
    QCOMPARE(w.SelectedSlotName(), QStringLiteral("SPC_1"));
    // Slot 40 was the pending target, so its staying empty shows that the copy ignored it.
    QVERIFY(!w.SlotList()[40]->visible);
}

// One window goes through all keys in turn, and each step relies on the slots and highlight left
// by the one before.
void TestMainWindowSlotCommands::keys()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.SetMode(1);
    w.HighlightSpectrum(nullptr, true, false); // the live spectrum starts wide
    const QList<CSpectrum *> &list = w.SlotList();
    Fill(list[3], 1);
    Fill(list[6], 1);
    QTest::keyClick(&w, Qt::Key_Down);
    QCOMPARE(w.Conf().Highlighted(), list[3]);
    QTest::keyClick(&w, Qt::Key_Down);
    QCOMPARE(w.Conf().Highlighted(), list[6]);
    QTest::keyClick(&w, Qt::Key_Up);
    QCOMPARE(w.Conf().Highlighted(), list[3]);

    Fill(w.LiveSpectrum(), 9);
    QTest::keyClick(&w, Qt::Key_Space);
    // Space stores the live spectrum in the first free slot. Slots 3 and 6 are filled, so that is
    // slot 0, although slot 3 was highlighted.
    QCOMPARE(w.Conf().Highlighted(), list[0]);
    QCOMPARE(*list[0]->raw.At(0), 9u);

    // Backspace clears the highlighted slot; nothing filled before it.
    QTest::keyClick(&w, Qt::Key_Backspace);
    QVERIFY(!list[0]->visible);
    // Slots 3 and 6 are still filled, but they come after the cleared one, and the highlight does
    // not move forward to them.
    QCOMPARE(w.Conf().Highlighted(), nullptr);

    QScrollBar *bar = w.Form()->scrollArea->verticalScrollBar();
    // Range and page step are set by hand so the result does not depend on the window's size: one
    // page down from 0 gives 100, one page up returns to 0.
    bar->setRange(0, 1000);
    bar->setPageStep(100);
    bar->setValue(0);
    QTest::keyClick(&w, Qt::Key_PageDown);
    QCOMPARE(bar->value(), 100);
    QTest::keyClick(&w, Qt::Key_PageUp);
    QCOMPARE(bar->value(), 0);
}

#include "tst_mainwindowslotcommands.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowSlotCommands)
