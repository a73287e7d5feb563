// The result pad and the CSV export of the main window: the name dialog and
// its refusals, overwriting, loading by chosen name, and the export with its
// options question and its remembered folder and name.
#include "app/resultfiles.h"
#include "batch/exportdetailsdlg.h"
#include "dialogs/screenmessage.h"
#include "tests/app/mainwindowfixture.h"
#include "tests/app/recomputefixture.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/widgets/modaldriver.h"
#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

using Action = CModalDriver::Action;

// Drives the modal dialogs the window opens one after another; each step
// arms the next before it closes its own. done counts the steps that ran.
void Script(QList<Action> steps, int *done)
{
    // An empty list arms nothing, which ends the recursion: a dialog beyond the scripted ones
    // finds no driver waiting.
    if (steps.isEmpty())
        return;
    // takeFirst() shortens this call's own copy. The caller's list keeps its length, which
    // overwrite() relies on when it compares done with steps.size().
    const Action first = steps.takeFirst();
    // The step runs later, inside the slot that opens the dialog, so the list is captured by
    // value. done is a bare pointer and must stay alive until the last step has run.
    CModalDriver::WhenModal([first, steps, done](QWidget *w) {
        Script(steps, done);
        // Counted before the step acts, so done tells how many dialogs came up, even if a check
        // inside the step fails.
        ++*done;
        first(w);
    });
}

// The on-screen keyboard: what it showed, then the answer.
struct SKeyboard
{
    QString prompt, shown;
    // Stays -1 if the keyboard never came up, which cannot be mistaken for a real limit such as
    // the 15 that saveAndLoad() expects.
    int maxLength = -1;
};

// Builds a step for Script(). seen may be null when the test does not care what was shown;
// otherwise it must outlive the slot call, since the step writes through it while the dialog is
// open.
Action Keyboard(SKeyboard *seen, const QString &text, bool confirm)
{
    return [seen, text, confirm](QWidget *w) {
        auto *edit = w->findChild<QLineEdit *>(QStringLiteral("textInput"));
        // A failed check returns from this lambda, not from the test function, so the tests also
        // compare done and the recorded values themselves.
        QVERIFY(edit);
        if (seen) {
            // Read before setText() below, or the test would find its own text here instead of
            // what the window had put in the field.
            seen->shown = edit->text();
            seen->maxLength = edit->maxLength();
            seen->prompt = w->findChild<QLabel *>(QStringLiteral("lblPrompt"))->text();
        }
        // The text is typed before a cancel as well, so ESC is pressed with a name in the field.
        edit->setText(text);
        CModalDriver::Click(w->findChild<QAbstractButton *>(
            confirm ? QStringLiteral("btnOk") : QStringLiteral("btnESC")));
    };
}

// The screen message: its text, time-out and buttons, then the answer
// (Escape when no button is given).
struct SMessage
{
    QString text;
    // Both defaults are -1 because 0 is a value the tests expect: a time-out of 0 for the
    // overwrite question, and no buttons for the refused name.
    int timeout = -1;
    int buttons = -1;
};

// Builds a step for Script() like Keyboard(), but seen must not be null here: it is written
// without a test.
Action Message(SMessage *seen, QDialogButtonBox::StandardButton answer)
{
    return [seen, answer](QWidget *w) {
        // The cast proves that the modal window is the screen message. A keyboard coming up in its
        // place would fail here.
        auto *msg = qobject_cast<CScreenMessage *>(w);
        QVERIFY(msg);
        auto *box = w->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        seen->text = w->findChild<QLabel *>(QStringLiteral("lblMessage"))->text();
        seen->timeout = msg->Timeout();
        // The button flags are stored as one number, so a pair compares as Yes | No, and a message
        // without buttons gives 0.
        seen->buttons = int(box->standardButtons());
        if (answer == QDialogButtonBox::NoButton)
            CModalDriver::Key(w, Qt::Key_Escape);
        else
            CModalDriver::Click(box->button(answer));
    };
}

// Puts one material with a ready result into the network detector. The returned pointer refers to
// the object handed over there, so a test can go on reading or changing it.
CMaterial *Add(MainWindow &w, int id, const QString &name, int count, bool active)
{
    auto *m = new CMaterial;
    m->id = id;
    m->name = name;
    m->runCount = quint32(count);
    // A fixed figure, not a share of the total: 40 hits give 50 here because the number is set so,
    // and that is the 50 in kFound and kAll. exportGroupedAsShown() has the window work out real
    // shares instead.
    m->runPercent = count ? 50.0 : 0.0;
    m->active = active;
    w.NetworkDetector().AddMaterial(m);
    return m;
}

// One material for each case the files must tell apart: PE counted and active, PP active without a
// hit, PVC counted but inactive. The ids go in as 12, 3, 7, so the order 3, 7, 12 in the expected
// files cannot come from the order of adding.
void FillTable(MainWindow &w)
{
    Add(w, 12, QStringLiteral("PE"), 40, true);
    Add(w, 3, QStringLiteral("PP"), 0, true);
    Add(w, 7, QStringLiteral("PVC"), 40, false);
    w.SetDetector(&w.NetworkDetector());
}

// Gives the path without creating the folder. Tests that place pads there beforehand call mkpath()
// first; saveAndLoad() does not, so there the save itself has to provide the folder.
QString PadFolder()
{
    return MainWindowFixture::DataDir() + QStringLiteral("/results");
}

// A file that cannot be opened yields a marker instead of an empty array, so a missing file is not
// taken for an empty one in a comparison.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// WriteOnly truncates, so earlier contents are replaced as a whole. A short write counts as a
// failure.
bool WriteAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Reads "conf.xml" from the disk, not the window's settings in memory, so a match shows that the
// value has really been stored.
QVariant Stored(const QString &key)
{
    QSettings::SettingsMap map;
    LoadXmlSettings(map, MainWindowFixture::DataDir() + QStringLiteral("/conf.xml"));
    return SettingsValue(map, key);
}

// What FillTable() saves as: id, count and active flag, separated by tabs, one material to a line
// ending in CR LF. PP has no hits and gets no line; PVC (7) comes before PE (12).
const QByteArray kPad = "7\t40\t0\r\n12\t40\t1\r\n";

// The two exports of FillTable() differ in the PP line alone: its count is 0, so it is left out
// when only found polymers are wanted.
const QByteArray kFound = "Type;Active;Counter;%\nPVC;0;40;50\nPE;1;40;50\n";
const QByteArray kAll = "Type;Active;Counter;%\nPP;1;0;0\nPVC;0;40;50\nPE;1;40;50\n";

// The export options as the operator leaves them: the radio button, the
// "never ask" box, then OK or Cancel. seen gets what the dialog showed
// (all, found only, box).
std::function<int(QDialog *)> Options(bool all, bool neverAsk, bool ok, QList<bool> *seen = nullptr)
{
    // Everything is captured by value because the function runs later, when the export opens its
    // dialog. seen is copied as a pointer, so the list behind it must still exist then.
    return [=](QDialog *d) {
        auto *radioAll = d->findChild<QRadioButton *>(QStringLiteral("radioAll"));
        auto *radioFounds = d->findChild<QRadioButton *>(QStringLiteral("radioFounds"));
        auto *checkAsk = d->findChild<QCheckBox *>(QStringLiteral("checkAsk"));
        // Another dialog, or one without these controls, is answered as rejected instead of being
        // used through a null pointer; the test then fails on what the export returns.
        if (!radioAll || !radioFounds || !checkAsk)
            return int(QDialog::Rejected);
        // Taken before the controls are changed, so the list holds the dialog's own proposal.
        if (seen)
            *seen = {radioAll->isChecked(), radioFounds->isChecked(), checkAsk->isChecked()};
        (all ? radioAll : radioFounds)->setChecked(true);
        checkAsk->setChecked(neverAsk);
        ok ? d->accept() : d->reject();
        // accept() or reject() has just set the result, so the caller gets the same code as from a
        // dialog closed by hand.
        return d->result();
    };
}

} // namespace

// Each test builds its own window and lays out the answers before it calls the slot, because the
// slot returns only when its dialogs are closed. The keyboard and the screen message are real
// modal windows answered by Script(); file choosers, message boxes and the other dialogs are
// answered from the queues in f.ui, which logs them in f.ui.questions. So the two kinds are
// counted apart: done for the first, questions for the second.
class TestMainWindowPad : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveAndLoad();
    void refusedNames_data();
    void refusedNames();
    void overwrite_data();
    void overwrite();
    void loadByName_data();
    void loadByName();
    void loadRefusedWhileMeasuring_data();
    void loadRefusedWhileMeasuring();
    void exportAsksOnce();
    void exportCancelled();
    void exportZeroCounts_data();
    void exportZeroCounts();
    void exportAction_data();
    void exportAction();
    void exportUnopenable();
    void exportFailureOrCancel_data();
    void exportFailureOrCancel();
    void exportGroupedAsShown();
    void exportRefusedWhileMeasuring_data();
    void exportRefusedWhileMeasuring();
    void saveRefusedWhileMeasuring_data();
    void saveRefusedWhileMeasuring();
};

void TestMainWindowPad::init()
{
    // Pads and settings left by the test before would change names, counts and the remembered
    // export folder, so the test does not start unless the folder could be cleared.
    QVERIFY(MainWindowFixture::ClearDataDir());
    // As at a start of the program.
    CExcelExportDetailsDlg::ResetOptions();
}

// The options are static members and outlive the window. QtTest calls this after a failed test as
// well, so a choice made there does not stay behind.
void TestMainWindowPad::cleanup()
{
    CExcelExportDetailsDlg::ResetOptions();
}

void TestMainWindowPad::saveAndLoad()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    FillTable(w);

    SKeyboard seen;
    int done = 0;
    // Armed before the slot is called: the slot blocks in the keyboard until it is answered, so
    // nothing after the call could answer it.
    Script({Keyboard(&seen, QStringLiteral("run1"), true)}, &done);
    w.on_btnSavePad_clicked();
    QCOMPARE(done, 1);
    QCOMPARE(seen.prompt, QStringLiteral("Save Results"));
    // A first save proposes no name; after a refusal the keyboard comes back with the rejected
    // one, see refusedNames().
    QCOMPARE(seen.shown, QString());
    QCOMPARE(seen.maxLength, 15);
    const QString path = PadFolder() + QStringLiteral("/run1.SMR");
    QCOMPARE(ReadAll(path), kPad);

    // Counted differently, then the pad brings the counts back.
    CMaterial *pe = w.NetworkDetector().FindMaterialById(12);
    CMaterial *pvc = w.NetworkDetector().FindMaterialById(7);
    // PE goes to 3 and inactive and PVC to 0, so the 40s and the active flag checked below can
    // only have come out of the pad.
    pe->ResetCounts(3, false);
    pe->SetActive(false);
    pvc->ResetCounts(0, false);
    // The bare name is enough as an answer: the load adds the folder and the extension.
    f.ui.files.enqueue({QStringLiteral("run1")});
    w.on_btnLoadPad_clicked();
    // One question, the chooser: the keyboard of the save above went through Script() and is not
    // logged here.
    QCOMPARE(f.ui.questions.size(), 1);
    QCOMPARE(f.ui.questions[0].kind, QStringLiteral("open"));
    QCOMPARE(f.ui.questions[0].title, QStringLiteral("Open Results"));
    QCOMPARE(f.ui.questions[0].text, PadFolder());
    QCOMPARE(pe->GetCount(false), 40);
    QVERIFY(pe->active);
    QCOMPARE(pvc->GetCount(false), 40);
    QVERIFY(!pvc->active);

    // Saved again under another name: the same bytes.
    Script({Keyboard(nullptr, QStringLiteral("run2"), true)}, &done);
    w.on_btnSavePad_clicked();
    // Equal bytes after save, load and save show that the pad loses nothing on the way, neither a
    // count nor an active flag.
    QCOMPARE(ReadAll(PadFolder() + QStringLiteral("/run2.SMR")), kPad);
}

// Names that are empty or that could lead out of the pad folder. "../run", for instance, would end
// up as "run.SMR" in the data folder itself, which the last check of refusedNames() looks for.
void TestMainWindowPad::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    QTest::newRow("slash") << "a/b";
    QTest::newRow("into the parent") << "../run";
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("two dots") << "..";
}

void TestMainWindowPad::refusedNames()
{
    QFETCH(QString, name);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    FillTable(w);

    // Refused with a timed message, then the keyboard again with the name.
    SMessage message;
    SKeyboard again;
    int done = 0;
    // The refusal returns to the keyboard, so a third step has to cancel it; otherwise the slot
    // would go on waiting for a name.
    Script({Keyboard(nullptr, name, true), Message(&message, QDialogButtonBox::NoButton),
            Keyboard(&again, name, false)},
           &done);
    w.on_btnSavePad_clicked();
    QCOMPARE(done, 3);
    QCOMPARE(message.text, QStringLiteral("Invalid name!"));
    // The message has a time-out and no buttons. The step closes it with Escape, so the test does
    // not wait the time out.
    QCOMPARE(message.timeout, 2000);
    QCOMPARE(message.buttons, 0);
    // The refused name is offered again, so the operator can correct it instead of typing it anew.
    QCOMPARE(again.shown, name);

    // Nothing written anywhere below the data folder or beside it.
    const QStringList written = QDir(MainWindowFixture::DataDir())
                                    .entryList({QStringLiteral("*.SMR")}, QDir::Files);
    QVERIFY(written.isEmpty());
    // The list is empty for a missing folder too, so this holds whether or not the save had
    // created it.
    QVERIFY(QDir(PadFolder()).entryList(QDir::Files).isEmpty());
    QVERIFY(!QFile::exists(MainWindowFixture::DataDir() + QStringLiteral("/run.SMR")));
}

// The full disk is tried with Yes alone, since No never gets as far as writing.
void TestMainWindowPad::overwrite_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("full"); // the disk takes 4 bytes
    QTest::newRow("Yes overwrites") << true << false;
    QTest::newRow("No asks again") << false << false;
    QTest::newRow("Yes into a full disk: told, the earlier pad kept") << true << true;
}

void TestMainWindowPad::overwrite()
{
    QFETCH(bool, yes);
    QFETCH(bool, full);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    FillTable(w);
    QVERIFY(QDir().mkpath(PadFolder()));
    const QString path = PadFolder() + QStringLiteral("/lot.SMR");
    // One line that differs from anything FillTable() saves, so the contents show afterwards which
    // of the two pads is there.
    QVERIFY(WriteAll(path, "1\t1\t1\r\n"));

    SMessage message;
    SKeyboard again;
    int done = 0;
    QList<Action> steps{Keyboard(nullptr, QStringLiteral("lot"), true),
                        Message(&message, yes ? QDialogButtonBox::Yes : QDialogButtonBox::No)};
    // No leads back to the keyboard, as a refused name does, so one more step is needed to cancel
    // it.
    if (!yes)
        steps << Keyboard(&again, QStringLiteral("lot"), false);
    Script(steps, &done);
    {
        // The limit lives in this block alone and ends with it, so it covers the save but not what
        // the test does afterwards. kPad has 17 bytes, so with 4 allowed the write breaks off
        // within its first line.
        std::unique_ptr<CFileSizeLimit> limit;
        if (full)
            limit = std::make_unique<CFileSizeLimit>(4);
        w.on_btnSavePad_clicked();
    }
    // Two steps for Yes, three for No: a repeated question or a missing keyboard would change the
    // number.
    QCOMPARE(done, steps.size());
    QCOMPARE(message.text, QStringLiteral("File already exists! Overwrite?"));
    QCOMPARE(message.timeout, 0);
    QCOMPARE(message.buttons, int(QDialogButtonBox::Yes | QDialogButtonBox::No));
    // The new pad is there only after Yes with room on the disk. In the other two cases the old
    // line must have survived byte for byte.
    QCOMPARE(ReadAll(path), yes && !full ? kPad : QByteArray("1\t1\t1\r\n"));
    // Hidden files are listed too, so a partly written helper file left beside the pad would be
    // noticed.
    QCOMPARE(QDir(PadFolder()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("lot.SMR")});
    QCOMPARE(f.ui.questions.size(), full ? 1 : 0);
    if (full) {
        QCOMPARE(f.ui.questions[0].kind, QStringLiteral("warning"));
        // The reason after the blank line depends on the system, so the test fixes the beginning
        // of the text and asks merely that something follows.
        const QString start = QStringLiteral("The results could not be saved to\n%1\n\n").arg(path);
        QVERIFY2(f.ui.questions[0].text.startsWith(start)
                     && f.ui.questions[0].text.size() > start.size(),
                 qPrintable(f.ui.questions[0].text));
    }
    if (!yes)
        QCOMPARE(again.shown, QStringLiteral("lot"));
}

void TestMainWindowPad::loadByName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("count"); // -1: not looked at
    QTest::addColumn<QString>("refused"); // the file a warning names; empty: none
    // "run" gets ".SMR" and finds the pad with 40, while "run.smr" is taken as it stands and finds
    // the one with 7. This needs a file system that tells upper from lower case, or both would be
    // one file.
    QTest::newRow("name without extension") << "run" << 40 << "";
    QTest::newRow("lower-case extension kept") << "run.smr" << 7 << "";
    // A measurement without hits saves an empty pad, and it loads as such.
    QTest::newRow("empty pad") << "none-hit" << 0 << "";
    // The warning names the file with the added extension, the one really looked for, not the name
    // as chosen.
    QTest::newRow("missing file") << "none" << -1 << "none.SMR";
    QTest::newRow("no line of counts") << "notes" << -1 << "notes.SMR";
    QTest::newRow("cancelled") << "" << -1 << "";
}

void TestMainWindowPad::loadByName()
{
    QFETCH(QString, chosen);
    QFETCH(int, count);
    QFETCH(QString, refused);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    FillTable(w);
    QVERIFY(QDir().mkpath(PadFolder()));
    QVERIFY(WriteAll(PadFolder() + QStringLiteral("/run.SMR"), "12\t40\t1\r\n"));
    QVERIFY(WriteAll(PadFolder() + QStringLiteral("/run.smr"), "12\t7\t1\r\n"));
    QVERIFY(WriteAll(PadFolder() + QStringLiteral("/none-hit.SMR"), ""));
    // Text without tabs or numbers holds no line of counts and is refused, unlike the empty file
    // above it, which is a valid pad.
    QVERIFY(WriteAll(PadFolder() + QStringLiteral("/notes.SMR"), "PE twelve\r\n"));
    CMaterial *pe = w.NetworkDetector().FindMaterialById(12);
    // A count of 3 is none of the expected 40, 7 and 0, so a load that did nothing would show.
    pe->ResetCounts(3, false);

    // For the cancelled row the queue stays empty. The chooser then gets no file, which the window
    // sees as a cancel and Unanswered() counts.
    if (!chosen.isEmpty())
        f.ui.files.enqueue({chosen});
    const int asked = f.ui.questions.size();
    const int unansweredBefore = f.ui.Unanswered();
    w.on_btnLoadPad_clicked();
    // The chooser comes up in each row; a file that cannot be used adds the warning.
    QCOMPARE(f.ui.questions.size() - asked, refused.isEmpty() ? 1 : 2);
    // One unanswered question has two possible sources: the chooser, when it was cancelled, or the
    // warning, for which no button is queued. With "run" there is neither, so the count is 0.
    QCOMPARE(f.ui.Unanswered() - unansweredBefore, chosen.isEmpty() || !refused.isEmpty() ? 1 : 0);
    if (!refused.isEmpty()) {
        const ScriptedUi::Question &q = f.ui.questions.last();
        QCOMPARE(q.kind, QStringLiteral("warning"));
        QCOMPARE(q.text, QStringLiteral("The result file could not be read:\n") + PadFolder()
                             + QLatin1Char('/') + refused);
    }
    // Without a file the counters are left to the reset of the view.
    if (count >= 0)
        QCOMPARE(pe->GetCount(false), count);
    // A failed load must not leave an empty file under the name it looked for.
    QVERIFY(!QFile::exists(PadFolder() + QStringLiteral("/none.SMR")));
}

void TestMainWindowPad::loadRefusedWhileMeasuring_data()
{
    QTest::addColumn<bool>("duringChooser"); // the run begins while the chooser is open
    QTest::newRow("measuring already") << false;
    QTest::newRow("begun while choosing") << true;
}

// The pad sets the counters a running measurement counts into: it is
// refused with words, also when the device begins while the file chooser
// is open, and the run's counts stay its own.
void TestMainWindowPad::loadRefusedWhileMeasuring()
{
    QFETCH(bool, duringChooser);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    FillTable(w);
    QVERIFY(QDir().mkpath(PadFolder()));
    QVERIFY(WriteAll(PadFolder() + QStringLiteral("/run.SMR"), "12\t40\t1\r\n"));
    CMaterial *pe = w.NetworkDetector().FindMaterialById(12);
    const auto begin = [&] {
        // The start goes in as a device package through the window's own entry point, so the
        // window changes state as it does for a real device.
        w.ProcessPackage(DevicePackage::StartMeasurePackage(recompute::kArea, true),
                         recompute::kDevice, false);
        QVERIFY(w.MeasuringOnDevice());
    };
    if (duringChooser) {
        f.ui.files.enqueue({QStringLiteral("run")});
        // Runs while the chooser is open. The window was idle when the button was pressed, so a
        // check made only before the chooser would miss this run; it has to be made again once a
        // file is chosen.
        f.ui.whileAsked = begin;
    } else {
        begin();
    }
    // The warning is answered, so the check for 0 below would reveal a further question that
    // nobody expected.
    f.ui.buttons.enqueue(QMessageBox::Ok);
    const int asked = f.ui.questions.size();
    w.on_btnLoadPad_clicked();
    QStringList kinds;
    for (const ScriptedUi::Question &q : f.ui.questions.mid(asked))
        kinds << q.kind;
    // A run already going is refused at once, without offering the chooser.
    QCOMPARE(kinds, duringChooser ? (QStringList{"open", "warning"}) : QStringList{"warning"});
    QCOMPARE(f.ui.questions.last().text,
             QStringLiteral("A measurement is running: stop it before loading results."));
    QCOMPARE(f.ui.Unanswered(), 0);
    // PE had 40 from FillTable(), and the pad holds 40 as well. The 0 shows that the start cleared
    // the first and that the second was never loaded.
    QCOMPARE(pe->GetCount(false), 0); // as the run's start left it
    QVERIFY(w.MeasuringOnDevice());
}

void TestMainWindowPad::exportAsksOnce()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    FillTable(w);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString first = out.path() + QStringLiteral("/lot 7.csv");
    // Kept to show at the end that the exports changed no other setting.
    QSettings::SettingsMap before = MainWindowFixture::StoredConf();

    // The first export of a run asks; OK as shown keeps every polymer and
    // ticks "never ask".
    QList<bool> seen;
    // Written out instead of using Options(), which sets the controls: here the dialog must be
    // accepted untouched to show what its defaults do.
    f.ui.dialogs.enqueue([&seen](QDialog *d) {
        seen = {d->findChild<QRadioButton *>(QStringLiteral("radioAll"))->isChecked(),
                d->findChild<QRadioButton *>(QStringLiteral("radioFounds"))->isChecked(),
                d->findChild<QCheckBox *>(QStringLiteral("checkAsk"))->isChecked()};
        d->accept();
        return d->result();
    });
    QVERIFY(w.ExportMeasureResults(first, false));
    QCOMPARE(f.ui.questions.size(), 1);
    QCOMPARE(f.ui.questions[0].kind, QStringLiteral("dialog"));
    QCOMPARE(f.ui.questions[0].title, QStringLiteral("CExcelExportDetailsDlg"));
    QCOMPARE(f.ui.questions[0].text, QStringLiteral("Export options"));
    QCOMPARE(seen, (QList<bool>{true, false, true}));
    QCOMPARE(ReadAll(first), kAll);
    QVERIFY(CExcelExportDetailsDlg::ExportOptionsNeverAsk);
    // Folder and name remembered, stored at once.
    QCOMPARE(w.Conf().TextSetting(EKey::LastExportSavePath), out.path());
    QCOMPARE(w.Conf().TextSetting(EKey::LastExportSaveName), QStringLiteral("lot 7.csv"));
    // The same values are read from the disk while the window is still open, so they were not
    // merely kept for saving at its close.
    QCOMPARE(Stored(QStringLiteral("last_export_save_path")).toString(), out.path());
    QCOMPARE(Stored(QStringLiteral("last_export_save_name")).toString(),
             QStringLiteral("lot 7.csv"));

    // Later exports of the run ask no more.
    const QString second = out.path() + QStringLiteral("/lot 8.csv");
    // No answer is queued for this export. A dialog would raise the number of questions above 1.
    QVERIFY(w.ExportMeasureResults(second, false));
    QCOMPARE(f.ui.questions.size(), 1);
    QCOMPARE(ReadAll(second), kAll);

    // The options are the run's, never a setting: only the folder and the
    // name were stored.
    QSettings::SettingsMap stored = MainWindowFixture::StoredConf();
    // The two keys are taken out of both maps, since they differ by design; whatever is left must
    // be equal.
    for (const char *key : {"last_export_save_path", "last_export_save_name"}) {
        RemoveSetting(stored, QString::fromLatin1(key));
        RemoveSetting(before, QString::fromLatin1(key));
    }
    QCOMPARE(stored, before);
}

void TestMainWindowPad::exportCancelled()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    FillTable(w);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString path = out.path() + QStringLiteral("/lot.csv");
    // Read before the export, so the test need not know what the setting holds on a fresh start.
    const QVariant storedPath = Stored(QStringLiteral("last_export_save_path"));

    // Cancelled after changing everything: nothing written, nothing kept.
    f.ui.dialogs.enqueue(Options(false, false, false));
    QVERIFY(!w.ExportMeasureResults(path, false));
    QVERIFY(!QFile::exists(path));
    QVERIFY(QDir(out.path()).isEmpty());
    QCOMPARE(Stored(QStringLiteral("last_export_save_path")), storedPath);
    // All three options stand as at program start, although the dialog was left with "found only"
    // chosen and the box cleared: they are taken over on OK, not on a change.
    QVERIFY(CExcelExportDetailsDlg::ExportAllPolymers);
    QVERIFY(CExcelExportDetailsDlg::ExportOptionsFirstUse);
    QVERIFY(!CExcelExportDetailsDlg::ExportOptionsNeverAsk);

    // So the next export asks again, as on its first showing.
    QList<bool> seen;
    f.ui.dialogs.enqueue(Options(true, true, true, &seen));
    QVERIFY(w.ExportMeasureResults(path, false));
    QCOMPARE(f.ui.questions.size(), 2);
    // The box is shown ticked although ExportOptionsNeverAsk was false just before: on its first
    // use the dialog proposes the tick, and only OK makes it count.
    QCOMPARE(seen, (QList<bool>{true, false, true}));
    QCOMPARE(ReadAll(path), kAll);
}

void TestMainWindowPad::exportZeroCounts_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QByteArray>("csv");
    QTest::newRow("found only, asked") << false << false << kFound;
    QTest::newRow("found only, silent") << false << true << kFound;
    QTest::newRow("all, asked") << true << false << kAll;
    QTest::newRow("all, silent") << true << true << kAll;
}

void TestMainWindowPad::exportZeroCounts()
{
    QFETCH(bool, all);
    QFETCH(bool, silent);
    QFETCH(QByteArray, csv);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    FillTable(w);
    QTemporaryDir out;
    QVERIFY(out.isValid());

    // The choice is made once, asking again afterwards ...
    f.ui.dialogs.enqueue(Options(all, false, true));
    QVERIFY(w.ExportMeasureResults(out.path() + QStringLiteral("/chosen.csv"), false));
    QCOMPARE(CExcelExportDetailsDlg::ExportAllPolymers, all);

    // ... and holds for the next export: asked (OK as shown) or silent.
    if (!silent)
        f.ui.dialogs.enqueue(Options(all, false, true));
    const QString path = out.path() + QStringLiteral("/lot.csv");
    QVERIFY(w.ExportMeasureResults(path, silent));
    // The first export always asks; the second adds a dialog unless it is silent.
    QCOMPARE(f.ui.questions.size(), silent ? 1 : 2);
    QCOMPARE(ReadAll(path), csv);
}

void TestMainWindowPad::exportAction_data()
{
    // The temporary folder is not known until the test runs, so the rows hold placeholders that
    // exportAction() fills in.
    QTest::addColumn<QString>("storedFolder"); // "<out>" for the test's folder
    QTest::addColumn<QString>("storedName");   // empty: not stored
    QTest::addColumn<QString>("startFolder");  // "<out>" or "<data>"
    QTest::addColumn<QString>("startName");
    QTest::addColumn<bool>("choose");
    QTest::newRow("remembered") << "<out>" << "lot" << "<out>" << "lot" << true;
    QTest::newRow("first use: data folder") << "" << "" << "<data>" << "measurement" << true;
    QTest::newRow("cancelled") << "<out>" << "lot" << "<out>" << "lot" << false;
}

void TestMainWindowPad::exportAction()
{
    QFETCH(QString, storedFolder);
    QFETCH(QString, storedName);
    QFETCH(QString, startFolder);
    QFETCH(QString, startName);
    QFETCH(bool, choose);
    MainWindowFixture f;
    QTemporaryDir out;
    QVERIFY(out.isValid());
    // Takes its text by value because replace() changes the string in place; the fetched columns
    // stay as they are.
    const auto place = [&](QString s) {
        return s.replace(QStringLiteral("<out>"), out.path())
            .replace(QStringLiteral("<data>"), MainWindowFixture::DataDir());
    };
    if (!storedName.isEmpty()) {
        // Stored before Make(), so the window finds the folder and name in its settings when it
        // starts.
        QVERIFY(f.StoreConf({{QStringLiteral("last_export_save_path"), place(storedFolder)},
                             {QStringLiteral("last_export_save_name"), storedName}}));
    }
    MainWindow &w = f.Make();
    FillTable(w);

    const QString chosen = out.path() + QStringLiteral("/chosen.csv");
    // When cancelled, nothing is queued: the chooser goes unanswered and the options dialog must
    // not come up at all.
    if (choose) {
        f.ui.files.enqueue({chosen});
        f.ui.dialogs.enqueue(Options(true, true, true));
    }
    w.on_actionExport_Measurement_Results_triggered();
    // The file chooser, then the export options.
    QCOMPARE(f.ui.questions.size(), choose ? 2 : 1);
    QCOMPARE(f.ui.Unanswered(), choose ? 0 : 1);
    const ScriptedUi::Question &q = f.ui.questions[0];
    QCOMPARE(q.kind, QStringLiteral("save"));
    QCOMPARE(q.title, QStringLiteral("Export Measure Results"));
    // The chooser starts at folder plus name, so the remembered row gives "<out>/lot" and the
    // first use "<data>/measurement".
    QCOMPARE(q.text, place(startFolder) + QLatin1Char('/') + startName);
    QCOMPARE(q.extra, QStringLiteral("Measure Results Excel (*.csv);;Measure Results Text(*.txt)"));
    QCOMPARE(QFile::exists(chosen), choose);
    QCOMPARE(w.Conf().TextSetting(EKey::LastExportSaveName),
             choose ? QStringLiteral("chosen.csv") : startName);
}

void TestMainWindowPad::exportUnopenable()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    FillTable(w);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString path = out.path() + QStringLiteral("/missing/lot.csv");
    // Announced before the export because it must precede the message. QtTest fails the test if
    // the message never comes, so this is a check and not just a way to keep the log quiet.
    QTest::ignoreMessage(QtDebugMsg,
                         qPrintable(QStringLiteral("- Error, unable to open \"%1\" for output")
                                        .arg(path)));
    QVERIFY(!w.ExportMeasureResults(path, true));
    QVERIFY(!QFile::exists(path));
    // The folder is remembered all the same, as the export asked for it.
    QCOMPARE(w.Conf().TextSetting(EKey::LastExportSavePath), out.path() + "/missing");
}

void TestMainWindowPad::exportFailureOrCancel_data()
{
    // The three causes call for different preparation: a cancel needs a dialog to refuse, "folder"
    // a path below a folder that does not exist, and "full" an earlier file that must survive.
    QTest::addColumn<QString>("cause"); // "cancel", "folder" (missing) or "full" (disk)
    QTest::addColumn<bool>("silent");
    QTest::newRow("options cancelled") << "cancel" << false;
    QTest::newRow("missing folder, asked") << "folder" << false;
    QTest::newRow("missing folder, silent") << "folder" << true;
    QTest::newRow("full disk, asked") << "full" << false;
    QTest::newRow("full disk, silent") << "full" << true;
}

// A cancel is no failure: it says nothing. A file that cannot be written is
// reported with its name and the reason, shown unless silent, and an
// earlier export under that name stays whole.
void TestMainWindowPad::exportFailureOrCancel()
{
    QFETCH(QString, cause);
    QFETCH(bool, silent);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    FillTable(w);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString path = out.path()
                         + (cause == QLatin1String("folder") ? QStringLiteral("/missing/lot.csv")
                                                             : QStringLiteral("/lot.csv"));
    const QByteArray old = "Type;Active;Counter;%\nold;1;1;100\n";
    if (cause == QLatin1String("full"))
        QVERIFY(WriteAll(path, old));
    // A silent export opens no options dialog, so none is queued for it. For "cancel" the last
    // argument is false and the dialog is rejected.
    if (!silent)
        f.ui.dialogs.enqueue(Options(true, true, cause != QLatin1String("cancel")));
    if (cause != QLatin1String("cancel"))
        QTest::ignoreMessage(
            QtDebugMsg,
            qPrintable(QStringLiteral("- Error, unable to open \"%1\" for output").arg(path)));

    // Starts with a text so that the empty string after a cancel proves the export cleared it, not
    // that it left it alone.
    QString error = QStringLiteral("stale");
    bool exported = true;
    {
        std::unique_ptr<CFileSizeLimit> full;
        // The header line alone takes 22 bytes, so a limit of 10 stops the export before its first
        // material.
        if (cause == QLatin1String("full"))
            full = std::make_unique<CFileSizeLimit>(10);
        exported = w.ExportMeasureResults(path, silent, &error);
    }
    QVERIFY(!exported);
    if (cause == QLatin1String("cancel")) {
        QVERIFY(error.isEmpty());
        QCOMPARE(f.ui.questions.size(), 1);
        QCOMPARE(f.ui.questions[0].kind, QStringLiteral("dialog"));
        QVERIFY(!QFile::exists(path));
        return;
    }
    QVERIFY(!error.isEmpty());
    if (silent) {
        // A silent export shows nothing; the caller learns of the failure from the return value
        // and the reason in error.
        QVERIFY(f.ui.questions.isEmpty());
    } else {
        QCOMPARE(f.ui.questions.size(), 2);
        const ScriptedUi::Question &q = f.ui.questions[1];
        QCOMPARE(q.kind, QStringLiteral("warning"));
        // The path is shown with the separators of the platform, so it is converted before the
        // search.
        QVERIFY2(q.text.contains(QDir::toNativeSeparators(path)) && q.text.contains(error),
                 qPrintable(q.text));
    }
    if (cause == QLatin1String("full"))
        QCOMPARE(ReadAll(path), old);
    else
        QVERIFY(!QFile::exists(path));
    // On the full disk the old file must be the only one left, hidden ones included; in the other
    // case nothing may have appeared in the folder.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(),
             cause == QLatin1String("full") ? 1 : 0);
}

// A finished measurement of 150 hits, PP and PET then grouped as G1: the
// table shows G1 in place of its members, and the export writes that table
// (the members as inactive lines with 0 %, as a batch job's file has them).
void TestMainWindowPad::exportGroupedAsShown()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    Add(w, 3, QStringLiteral("PP"), 48, true);
    Add(w, 5, QStringLiteral("PET"), 33, true);
    Add(w, 12, QStringLiteral("PE"), 69, true);
    w.SetDetector(&w.NetworkDetector());
    // Works the shares out from the counts: 48 of 48 + 33 + 69 = 150 is 32 %, in place of the 50
    // that Add() had set.
    w.UpdateResultView(true);
    QTableWidget *table = w.Form()->resultTable;
    // Reads name, count and share from columns 1 to 3. The map is keyed by name, so the order of
    // the rows in the table does not matter.
    const auto shown = [table] {
        QMap<QString, QPair<uint, double>> rows;
        for (int row = 0; row < table->rowCount(); ++row)
            rows.insert(table->item(row, 1)->text(),
                        {table->item(row, 2)->data(Qt::DisplayRole).toUInt(),
                         table->item(row, 3)->data(Qt::DisplayRole).toDouble()});
        return rows;
    };
    QCOMPARE(shown().value(QStringLiteral("PP")), qMakePair(48u, 32.0));

    // The loop adds to the selection, so it must begin empty, or PE could be grouped along with
    // the others.
    table->clearSelection();
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 1)->text() != QLatin1String("PE"))
            table->selectionModel()->select(table->model()->index(row, 1),
                                            QItemSelectionModel::Select);
    }
    // Queued before the action is triggered, which asks for the name of the group and waits for
    // it.
    f.ui.dialogs.enqueue([](QDialog *d) {
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("editGroupName"));
        if (!edit)
            return int(QDialog::Rejected);
        edit->setText(QStringLiteral("G1"));
        d->accept();
        return d->result();
    });
    w.Form()->actionGroup_Polymers->trigger();
    const QMap<QString, QPair<uint, double>> rows = shown();
    QCOMPARE(QStringList(rows.keys()), (QStringList{"G1", "PE"}));
    // The group sums its members: 48 + 33 = 81 hits, and 81 of 150 is 54 %. With the 46 % of PE
    // the table still comes to 100.
    QCOMPARE(rows.value(QStringLiteral("G1")), qMakePair(81u, 54.0));
    QCOMPARE(rows.value(QStringLiteral("PE")), qMakePair(69u, 46.0));

    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString path = out.path() + QStringLiteral("/grouped.csv");
    f.ui.files.enqueue({path});
    // "Found only" still writes PP and PET, as their counts are not 0. Their share is 0 because it
    // is already contained in the line of G1, which comes after the materials.
    f.ui.dialogs.enqueue(Options(false, false, true));
    w.on_actionExport_Measurement_Results_triggered();
    QCOMPARE(ReadAll(path), QByteArray("Type;Active;Counter;%\nPP;0;48;0\nPET;0;33;0\n"
                                       "PE;1;69;46\nG1;1;81;54\n"));
}

void TestMainWindowPad::exportRefusedWhileMeasuring_data()
{
    QTest::addColumn<QString>("begins"); // "before", or while "choosing" or in the "options"
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("measuring already") << "before" << QStringList{"warning"};
    QTest::newRow("begun while choosing") << "choosing" << QStringList{"save", "warning"};
    QTest::newRow("begun in the export options")
        << "options" << QStringList{"save", "dialog", "warning"};
    // A short run begun and ended while asked: what is on show is no longer
    // what the operator chose to export.
    QTest::newRow("run while choosing") << "choosing, ended" << QStringList{"save", "warning"};
    QTest::newRow("run in the export options")
        << "options, ended" << QStringList{"save", "dialog", "warning"};
}

// The counters and percentages change with every spectrum of a run, and its
// start clears the last measurement's: an export then would write neither.
// Refused in words, also when the device begins while the operator chooses
// the file or the options. The batch's own job files are written silently
// between its runs and are never refused.
void TestMainWindowPad::exportRefusedWhileMeasuring()
{
    QFETCH(QString, begins);
    QFETCH(QStringList, asked);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    FillTable(w);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString path = out.path() + QStringLiteral("/lot.csv");
    // The suffix is independent of the moment: "choosing, ended" starts the run at the same point
    // as "choosing" but also finishes it there.
    const bool ended = begins.endsWith(QLatin1String(", ended"));
    const auto begin = [&] {
        w.ProcessPackage(DevicePackage::StartMeasurePackage(recompute::kArea, true),
                         recompute::kDevice, false);
        QVERIFY(w.MeasuringOnDevice());
        // After the finish the window is idle again, so asking whether it is measuring would not
        // reveal this run. The export has to notice that one began since it was called.
        if (ended) {
            w.ProcessPackage(DevicePackage::FinishMeasurePackage(true, false),
                             recompute::kDevice, false);
            QVERIFY(!w.MeasuringOnDevice());
        }
    };
    if (begins == QLatin1String("before")) {
        begin();
    } else {
        f.ui.files.enqueue({path});
        if (begins.startsWith(QLatin1String("choosing"))) {
            // The file is chosen while the run begins, so the refusal must come right after the
            // chooser, before the options.
            f.ui.whileAsked = begin;
            f.ui.dialogs.enqueue(Options(true, false, true)); // never reached
        } else {
            // Starts the run with the options dialog open and then confirms it, so the refusal has
            // to follow an OK and not a cancel.
            f.ui.dialogs.enqueue([&](QDialog *d) {
                begin();
                return Options(true, false, true)(d);
            });
        }
    }
    f.ui.buttons.enqueue(QMessageBox::Ok);
    // Compared after the refusal: an export that does not take place must not change the
    // remembered name.
    const QString name = w.Conf().TextSetting(EKey::LastExportSaveName);
    w.on_actionExport_Measurement_Results_triggered();
    QStringList kinds;
    for (const ScriptedUi::Question &q : qAsConst(f.ui.questions))
        kinds << q.kind;
    QCOMPARE(kinds, asked);
    QCOMPARE(f.ui.questions.last().title, QStringLiteral("WQM"));
    QCOMPARE(f.ui.questions.last().text,
             ended ? QStringLiteral("A new measurement began while the dialog was open: nothing "
                                    "was exported.")
                   : QStringLiteral("A measurement is running: stop it before exporting the "
                                    "results."));
    QCOMPARE(f.ui.Unanswered(), 0);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(w.Conf().TextSetting(EKey::LastExportSaveName), name);
    QCOMPARE(w.MeasuringOnDevice(), !ended);

    // The silent export goes through in all rows, including those in which the run is still going,
    // so the refusal belongs to the operator's way of exporting alone.
    QVERIFY(w.ExportMeasureResults(path, true));
    QVERIFY(QFile::exists(path));
}

void TestMainWindowPad::saveRefusedWhileMeasuring_data()
{
    QTest::addColumn<QString>("begins"); // "before", or while typing the name ("keyboard")
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("told");
    // The saving and the prints share one sentence and differ in the words put in for %1, so each
    // row states the full text it expects.
    const QString running =
        QStringLiteral("A measurement is running: stop it before %1.");
    const QString began =
        QStringLiteral("A new measurement began while the dialog was open: nothing was %1.");
    QTest::newRow("save, measuring already")
        << "before" << "save" << running.arg("saving the results");
    QTest::newRow("save, begun while typing")
        << "keyboard" << "save" << running.arg("saving the results");
    QTest::newRow("save, run while typing")
        << "keyboard, ended" << "save" << began.arg("saved");
    // The prints are tried with a run already going and no keyboard step: the refusal comes before
    // anything is asked.
    QTest::newRow("report, measuring already")
        << "before" << "report" << running.arg("printing them");
    QTest::newRow("receipt, measuring already")
        << "before" << "receipt" << running.arg("printing them");
}

// The pad loads back as a measurement's counts and the prints carry its
// name: the counts so far of a run are neither, nor is a run begun while
// the name was typed.
void TestMainWindowPad::saveRefusedWhileMeasuring()
{
    QFETCH(QString, begins);
    QFETCH(QString, command);
    QFETCH(QString, told);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    FillTable(w);
    // begins is copied into the lambda because the step runs from within the save slot; the window
    // is held by reference and outlives the call.
    const auto begin = [&w, begins] {
        w.ProcessPackage(DevicePackage::StartMeasurePackage(recompute::kArea, true),
                         recompute::kDevice, false);
        if (begins.endsWith(QLatin1String(", ended")))
            w.ProcessPackage(DevicePackage::FinishMeasurePackage(true, false),
                             recompute::kDevice, false);
    };
    int done = 0;
    if (begins == QLatin1String("before")) {
        begin();
    } else {
        const Action type = Keyboard(nullptr, QStringLiteral("run1"), true);
        // The run begins while the keyboard is open and before the name is confirmed, since
        // confirming closes it and lets the save go on.
        Script({[begin, type](QWidget *d) {
                   begin();
                   type(d);
               }},
               &done);
    }
    f.ui.buttons.enqueue(QMessageBox::Ok);
    if (command == QLatin1String("save"))
        w.on_btnSavePad_clicked();
    else if (command == QLatin1String("report"))
        w.Form()->actionPrint->trigger();
    else
        w.Form()->actionPrintReciept->trigger();
    // With a run already going no step is armed and no keyboard may appear. Otherwise the name is
    // typed once, and the refusal does not lead back to the keyboard as an invalid name does.
    QCOMPARE(done, begins == QLatin1String("before") ? 0 : 1);
    QCOMPARE(f.ui.questions.size(), 1);
    QCOMPARE(f.ui.questions.last().kind, QStringLiteral("warning"));
    QCOMPARE(f.ui.questions.last().text, told);
    // The typed name was valid, so a file here would mean that the counts of the new run had been
    // saved under it.
    QVERIFY(QDir(PadFolder()).entryList(QDir::Files).isEmpty());
    QCOMPARE(f.ui.Unanswered(), 0);
}

#include "tst_mainwindowpad.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowPad)
