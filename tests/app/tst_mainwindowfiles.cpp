// Measurement files in the window: saving with and without the dialog,
// saving onto the same file, failed copies, the question before an unsaved
// measurement is replaced, the automatic save, the result picture, the map
// pins' side file and the window title.
#include "app/measurementfiles.h"
#include "app/shownmeasurement.h"
#include "tests/app/mainwindowfixture.h"
#include "tests/support/faultyfileops.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/testutil.h"
#include "ui_mainwindow.h"
#include "view/resultmap.h"
#include "view/spectrumwidget.h"

#include <QAbstractButton>
#include <QImageReader>
#include <QProgressBar>
#include <QTableWidget>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// Checks what the window does with measurement files by comparing bytes on disk, stored settings,
// the title and the questions asked. A test builds a MainWindowFixture, gets the window from
// Make() and mostly puts a recording in the scratch file with WriteScratch(). Answers are queued
// in f.ui before the step that asks for them, and Kinds() then shows which questions came and in
// what order. Failing disks come from CFaultyFileOps and CFileSizeLimit, which are set up after
// the preparation so that they hit only the step under test. The title prefix here ends in three
// blanks, which belong to the comparison.
const QString kTitle = QStringLiteral("Zerak Communication Module 3.3.6 -   ");
// The two literals join into one string, so the blank at the end of the first keeps "before" and
// "starting" apart. unsavedQuestion() compares the whole text.
const QString kUnsavedText = QStringLiteral(
    "The active measurement is not saved yet. Do you want to save the measurement before "
    "starting the new measurement?");

// A recording in the scratch file, as a finished measurement leaves it.
QByteArray WriteScratch(MainWindow &w, quint32 seed = 1)
{
    // The seed picks the content: a test that writes twice uses two seeds, so it can tell which
    // recording was copied.
    const QByteArray bytes = testutil::RandomBytes(4096, seed);
    testutil::WriteFile(w.MeasureFilePath(), bytes);
    return bytes;
}

// Gives the kinds in the order the questions came, so one comparison with a list such as {"save",
// "warning"} checks number, order and kind together.
QStringList Kinds(const ScriptedUi &ui)
{
    QStringList kinds;
    for (const auto &q : ui.questions)
        kinds << q.kind;
    return kinds;
}

// Reads through a map of its own, so the result is what the file holds and not what the window
// shows. The outcome of the load is not passed on; a caller that cares whether the file is there
// checks that itself, as clearPins() does.
std::vector<CResultMapPin> PinsIn(const QString &path)
{
    CResultMap map;
    map.LoadPins(path);
    return map.Pins();
}

// Turns pins into text so that two lists can be compared at once and a mismatch can be read. A pin
// of type 0 at x 1, y 2 becomes "0@(1,2)"; the order of the pins counts.
QString Describe(const std::vector<CResultMapPin> &pins)
{
    QStringList out;
    for (const CResultMapPin &p : pins)
        out << QStringLiteral("%1@(%2,%3)").arg(p.type).arg(p.x).arg(p.y);
    return out.join(QLatin1Char(' '));
}

// The bytes of a pin file that holds exactly these pins.
QByteArray PinFileOf(const std::vector<CResultMapPin> &pins)
{
    // The folder and the file vanish when the function returns, so the bytes are read before that.
    // If the pins cannot be saved the result is empty, which no written pin file would match.
    QTemporaryDir dir;
    CResultMap map;
    map.SetPins(pins);
    const QString path = dir.filePath(QStringLiteral("expected.meta"));
    return map.SavePins(path) ? testutil::ReadFile(path) : QByteArray();
}

// The names of the files in a folder that begin with name.
QStringList FilesOf(const QString &folder, const QString &name)
{
    // Hidden files are listed too, because a copy in progress can have a name that starts with a
    // dot. An empty name makes the filter "*" and lists all files of the folder; sorting by name
    // gives a fixed order to compare with.
    return QDir(folder).entryList({name + QLatin1Char('*')}, QDir::Files | QDir::Hidden,
                                  QDir::Name);
}

// Whether any pixel of the rectangle is not white.
bool Drawn(const QImage &image, const QRect &rect)
{
    // bottom() and right() of a QRect are the last row and column inside it, hence "<=": a
    // rectangle with top 0 and height 40 is read from row 0 to row 39.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return true;
        }
    }
    return false;
}

} // namespace

// Qt Test calls a slot once for each row its "_data" partner adds, and init() before each of these
// calls. Every call builds its own fixture and window, so rows share no state but the data folder,
// which init() empties.
class TestMainWindowFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void saveMeasurement_data();
    void saveMeasurement();
    void saveOntoItself();
    void secondSaveCopiesTheSavedCopy();
    void failedCopy_data();
    void failedCopy();
    void largeSaveShowsItsProgress_data();
    void largeSaveShowsItsProgress();
    void dialogStart_data();
    void dialogStart();
    void unsavedQuestion_data();
    void unsavedQuestion();
    void autoSave_data();
    void autoSave();
    void autoSavesOfOneMinuteKeepEach();
    void autoSavedPictureFailureTold();
    void startRemovesSaveLeftovers_data();
    void startRemovesSaveLeftovers();
    void resultImage_data();
    void resultImage();
    void addPin_data();
    void addPin();
    void pinsFollowTheSavedMeasurement();
    void clearPins_data();
    void clearPins();
    void pinWriteFails_data();
    void pinWriteFails();
    void unreadablePinsAreKept_data();
    void unreadablePinsAreKept();
    void title_data();
    void title();
};

void TestMainWindowFiles::init()
{
    // The scratch recording, its pin file and "conf.xml" would otherwise pass from row to row.
    // This has to come before a fixture makes its window, and if it fails, Qt Test skips the row.
    QVERIFY(MainWindowFixture::ClearDataDir());
}

void TestMainWindowFiles::saveMeasurement_data()
{
    QTest::addColumn<QString>("name");       // given name; empty asks with the dialog
    QTest::addColumn<QString>("dialogFile"); // the dialog's answer; empty cancels
    QTest::addColumn<bool>("recording");     // a scratch recording exists
    QTest::addColumn<int>("winSound");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("beeps");

    QTest::newRow("through the dialog") << ""
                                        << "Run.msr" << true << 1 << true << 0;
    // Nothing is queued for the dialog in this row, which the scripted chooser treats as a cancel.
    // A cancel is quiet: no beep and no change.
    QTest::newRow("dialog cancelled") << ""
                                      << "" << true << 1 << false << 0;
    QTest::newRow("named") << "Auto.msr"
                           << "" << true << 1 << true << 0;
    // A file name is queued but must not be asked for: without a recording the save ends with one
    // beep before any dialog opens.
    QTest::newRow("nothing recorded") << ""
                                      << "Run.msr" << false << 1 << false << 1;
    // The same refusal with the sound setting at 0, so not even the beep is left. A given name
    // makes no difference to it.
    QTest::newRow("nothing recorded, sound off") << "Auto.msr"
                                                 << "" << false << 0 << false << 0;
}

void TestMainWindowFiles::saveMeasurement()
{
    QFETCH(QString, name);
    QFETCH(QString, dialogFile);
    QFETCH(bool, recording);
    QFETCH(int, winSound);
    QFETCH(bool, saved);
    QFETCH(int, beeps);

    QTemporaryDir out;
    QVERIFY(out.isValid());
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.Conf().SetSetting(EKey::PlayWinSound, winSound);
    const QByteArray bytes = recording ? WriteScratch(w) : QByteArray();
    // Kept from before the save, to show below that a save that did not happen leaves the title
    // alone.
    const QString title = w.windowTitle();
    if (!dialogFile.isEmpty())
        f.ui.files.enqueue({out.filePath(dialogFile)});
    // For the cancelled row both names are empty and this is just the folder; it is not used then,
    // as the test returns before reading the target.
    const QString target = out.filePath(name.isEmpty() ? dialogFile : name);

    QCOMPARE(w.SaveMeasurement(name.isEmpty() ? QString() : target), saved);
    QCOMPARE(f.sounds.Beeps(), beeps);
    // The dialog only when a recording is there and no name was given.
    const bool asked = recording && name.isEmpty();
    QCOMPARE(Kinds(f.ui), asked ? QStringList{"save"} : QStringList{});
    if (asked) {
        QCOMPARE(f.ui.questions[0].title, QStringLiteral("Save Measurement"));
        QCOMPARE(f.ui.questions[0].extra, QStringLiteral("Measurement (*.msr);;"));
    }
    if (!saved) {
        // A save that was cancelled or had nothing to copy must leave no trace: no current path,
        // no remembered folder and no file, not even a hidden or partial one that a listing of the
        // folder would show.
        QVERIFY(w.CurrentMeasurementPath().isEmpty());
        QCOMPARE(w.windowTitle(), title);
        QVERIFY(w.Conf().LastMapPath().isEmpty());
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{});
        return;
    }
    QCOMPARE(testutil::ReadFile(target), bytes);
    // After a save the copy is the current measurement, no longer the scratch file.
    // secondSaveCopiesTheSavedCopy() builds on this.
    QCOMPARE(w.CurrentMeasurementPath(), target);
    QCOMPARE(w.CurrentMeasurementFile(), target);
    // "Run.msr" gives "Run", used both in the title and as the name of the measurement.
    const QString shown = QFileInfo(target).completeBaseName();
    QCOMPARE(w.windowTitle(), kTitle + shown);
    QCOMPARE(w.MeasurementName(), shown);
    // Stored in "conf.xml" at once; the name only when the operator chose it.
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_map_path")).toString(),
             QFileInfo(target).absolutePath());
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_map_name")).toString(),
             asked ? dialogFile : QString());
    // The settings in memory must agree with the stored file: a name passed by the caller, such as
    // "Auto.msr", is not remembered as the operator's choice, while its folder is.
    QCOMPARE(w.Conf().LastMapName(), asked ? dialogFile : QString());
}

void TestMainWindowFiles::saveOntoItself()
{
    // The operator saves a loaded measurement under its own name: the file
    // is the source, and removing it before the copy would lose it.
    QTemporaryDir out;
    QVERIFY(out.isValid());
    // The folder has to exist, else the path "sub/../Run.msr" used below would not lead to the
    // file on a system that resolves each part in turn.
    QVERIFY(QDir(out.path()).mkdir(QStringLiteral("sub")));
    MainWindowFixture f;
    MainWindow &w = f.Make();
    const QByteArray bytes = WriteScratch(w);
    const QString run = out.filePath(QStringLiteral("Run.msr"));
    QVERIFY(w.SaveMeasurement(run));

    // Created after the first save, so that save's own steps on "Run.msr" are not in the log.
    CFaultyFileOps ops; // records every step that would change the disk
    // Both paths mean the same file but differ as text. Comparing the strings alone would miss the
    // second one and start a copy of the file onto itself.
    for (const QString &again : {run, out.filePath(QStringLiteral("sub/../Run.msr"))}) {
        f.ui.files.enqueue({again});
        QVERIFY(w.SaveMeasurement(QString()));
        // Only steps that name "Run.msr" count, so writes to other files do not disturb the check.
        // An empty result means the file was neither removed, renamed nor written.
        QCOMPARE(ops.Log().filter(QStringLiteral("Run.msr")), QStringList{});
        QCOMPARE(testutil::ReadFile(run), bytes);
        QCOMPARE(w.windowTitle(), kTitle + QStringLiteral("Run"));
        QCOMPARE(w.Conf().LastMapName(), QStringLiteral("Run.msr"));
    }
    // The dialog still opened both times; saving onto the same file is accepted as a success
    // without a warning.
    QCOMPARE(Kinds(f.ui), (QStringList{"save", "save"}));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Run.msr")});
}

void TestMainWindowFiles::secondSaveCopiesTheSavedCopy()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());
    MainWindowFixture f;
    MainWindow &w = f.Make();
    const QByteArray first = WriteScratch(w, 1);
    QVERIFY(w.SaveMeasurement(out.filePath(QStringLiteral("First.msr"))));
    // The scratch file changes (e.g. a replay); the current measurement is
    // the saved copy now.
    WriteScratch(w, 2);
    QVERIFY(w.SaveMeasurement(out.filePath(QStringLiteral("Second.msr"))));
    // The second copy must hold the bytes of seed 1, taken from "First.msr". Bytes of seed 2 would
    // mean the save went back to the scratch file.
    QCOMPARE(testutil::ReadFile(out.filePath(QStringLiteral("Second.msr"))), first);
    QCOMPARE(w.CurrentMeasurementPath(), out.filePath(QStringLiteral("Second.msr")));
}

void TestMainWindowFiles::failedCopy_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("failingStep");   // of the file operations; 0: none fails
    QTest::addColumn<QByteArray>("before"); // what the target held; empty: none
    // Step 0 leaves the file operations alone in this row and the next; the real file system
    // refuses, here because the folder "missing" is not made.
    QTest::newRow("missing folder") << "missing/Run.msr" << 0 << QByteArray();
    QTest::newRow("a folder in the way") << "Folder.msr" << 0 << QByteArray();
    // The copy is written beside the target and then renamed onto it. Failing the first step stops
    // it before the copy exists, failing the second stops it with a complete copy waiting; in both
    // cases the earlier save must survive.
    QTest::newRow("full disk, earlier save kept") << "Run.msr" << 1 << QByteArray("earlier save");
    QTest::newRow("rename refused, earlier save kept")
        << "Run.msr" << 2 << QByteArray("earlier save");
}

void TestMainWindowFiles::failedCopy()
{
    QFETCH(QString, target);
    QFETCH(int, failingStep);
    QFETCH(QByteArray, before);

    QTemporaryDir out;
    QVERIFY(out.isValid());
    QVERIFY(QDir(out.path()).mkdir(QStringLiteral("Folder.msr")));
    const QString path = out.filePath(target);
    if (!before.isEmpty())
        QVERIFY(testutil::WriteFile(path, before));
    MainWindowFixture f;
    MainWindow &w = f.Make();
    WriteScratch(w);
    // A good save first, so that there is a current path, a title and a stored folder that the
    // failure could wrongly replace. It is given by name, which is why the remembered name is
    // still expected to be empty at the end.
    QVERIFY(w.SaveMeasurement(out.filePath(QStringLiteral("Loaded.msr"))));
    const QString title = w.windowTitle();
    // Read from the stored file and not from memory, so a failed save that wrote its new folder to
    // "conf.xml" would be noticed.
    const QVariant storedPath = MainWindowFixture::Stored(QStringLiteral("last_map_path"));

    // Created only now, so the steps of the good save above are not counted and step 1 is the
    // first one of the failing save.
    CFaultyFileOps ops;
    if (failingStep > 0)
        ops.Arm(CFaultyFileOps::EFault::FailOne, failingStep);
    f.ui.files.enqueue({path});
    // The warning comes after the dialog, and the call reports the failure to its caller as well.
    QVERIFY(!w.SaveMeasurement(QString()));

    // Reported as a failure, naming the file.
    QCOMPARE(Kinds(f.ui), (QStringList{"save", "warning"}));
    QCOMPARE(f.ui.questions[1].title, QStringLiteral("WQM"));
    QVERIFY2(f.ui.questions[1].text.contains(path), qPrintable(f.ui.questions[1].text));
    QVERIFY(f.ui.questions[1].text.startsWith(QStringLiteral("Error saving Measurement")));
    QCOMPARE(f.ui.questions[1].buttons, int(QMessageBox::Ok));
    // Nothing moved on.
    QCOMPARE(w.CurrentMeasurementPath(), out.filePath(QStringLiteral("Loaded.msr")));
    QCOMPARE(w.windowTitle(), title);
    QVERIFY(w.Conf().LastMapName().isEmpty());
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_map_path")), storedPath);
    if (!before.isEmpty())
        QCOMPARE(testutil::ReadFile(path), before);
    // The folder that stood in the way must still be a folder; a save that cleared the target
    // first could have removed it.
    QVERIFY(QFileInfo(out.filePath(QStringLiteral("Folder.msr"))).isDir());
    // No half-written copy left beside it.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
             before.isEmpty()
                 ? QStringList{QStringLiteral("Loaded.msr")}
                 : (QStringList{QStringLiteral("Loaded.msr"), QStringLiteral("Run.msr")}));
}

void TestMainWindowFiles::largeSaveShowsItsProgress_data()
{
    // What happens once the save shows its first progress: nothing, Cancel,
    // Escape, the box's close, or the device begins a run.
    QTest::addColumn<QString>("during");
    // Also decides the expected result: an empty text means that the save succeeds.
    QTest::addColumn<QString>("told"); // the start of the warning; empty: none
    QTest::newRow("to its end") << "" << "";
    // The button, Escape and closing the box are three ways to the same cancel and must end with
    // the same words.
    QTest::newRow("cancel") << "button" << "Saving was cancelled: ";
    QTest::newRow("escape") << "escape" << "Saving was cancelled: ";
    QTest::newRow("close") << "close" << "Saving was cancelled: ";
    QTest::newRow("device begins a run") << "run" << "A new measurement began while saving: ";
}

// The operator's save of a large measurement shows its progress and the
// window answers meanwhile; a save stopped on the way leaves the earlier
// file whole and nothing beside it, and says so.
void TestMainWindowFiles::largeSaveShowsItsProgress()
{
    QFETCH(QString, during);
    QFETCH(QString, told);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    MainWindowFixture f;
    MainWindow &w = f.Make();
    // Half as much again as kSaveProgressBytes, which makes the save large enough to show the box
    // and to report more than one figure. The product is formed before the division, so no
    // fraction is lost.
    const QByteArray bytes =
        testutil::RandomBytes(int(CMeasurementFiles::kSaveProgressBytes) * 3 / 2, 5);
    QVERIFY(testutil::WriteFile(w.MeasureFilePath(), bytes));
    const QString target = out.filePath(QStringLiteral("Run.msr"));
    // An earlier file at the target lets the stopped rows prove that it is still whole, and the
    // row that runs to its end that it is replaced.
    QVERIFY(testutil::WriteFile(target, "the earlier save"));
    const QString title = w.windowTitle();

    auto *bar = w.Progress().findChild<QProgressBar *>();
    QVERIFY(bar);
    QList<int> shown; // the figures while the box is on screen
    bool answered = false;
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int value) {
        // Figures set while the box is hidden are left out, so the list holds only what the
        // operator could have seen.
        if (!w.Progress().isVisible())
            return;
        shown << value;
        // Acts on the second visible figure and on no other. By then one figure has been shown and
        // the copy is still under way, and later figures do not repeat the action.
        if (shown.size() != 2)
            return;
        // The window's own events run during the copy.
        QTimer::singleShot(0, &w, [&answered] { answered = true; });
        // Each action runs inside the signal, while SaveMeasurement() is still on the stack, as a
        // click or a message from the device would during a long copy.
        if (during == QLatin1String("button"))
            w.Progress().findChild<QAbstractButton *>(QStringLiteral("btnCancel"))->click();
        else if (during == QLatin1String("escape"))
            QTest::keyClick(&w.Progress(), Qt::Key_Escape);
        else if (during == QLatin1String("close"))
            w.Progress().close();
        else if (during == QLatin1String("run"))
            w.HandleStartMeasure(StartMeasurePayload{1, 1000, 50, 9000, 1, 2222, 4, 3});
    });
    f.ui.files.enqueue({target});

    // Returns only when the save has ended or was stopped. All that the connected function records
    // therefore happens within this one call.
    const bool saved = w.SaveMeasurement(QString());

    QCOMPARE(saved, told.isEmpty());
    QVERIFY(!w.Progress().isVisible());
    // The zero timer fires only when events are processed. No event loop runs in the test between
    // the save and this check, so a true value proves that the save itself let the window answer.
    QVERIFY(answered);
    // The first figure lies from 1 to 99: the box comes up with some progress made and before the
    // end. value(0) gives 0 for an empty list, so the message can be built even if nothing was
    // shown.
    QVERIFY2(shown.size() >= 2 && shown.first() > 0 && shown.first() < 100,
             qPrintable(QString::number(shown.value(0))));
    // Each figure must be larger than the one before, so the bar neither goes back nor repeats
    // itself.
    for (int i = 1; i < shown.size(); ++i)
        QVERIFY(shown[i] > shown[i - 1]);
    // With a hidden listing this also catches the copy in progress, which must be gone whether the
    // save ended or was stopped.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Run.msr")});
    if (told.isEmpty()) {
        QCOMPARE(shown.last(), 100);
        QCOMPARE(Kinds(f.ui), QStringList{"save"});
        QVERIFY(testutil::ReadFile(target) == bytes);
        QCOMPARE(w.CurrentMeasurementPath(), target);
        return;
    }
    // A stopped save must not claim completion: 100 belongs to the row that runs to its end.
    QVERIFY(shown.last() < 100);
    QCOMPARE(Kinds(f.ui), (QStringList{"save", "warning"}));
    QVERIFY2(f.ui.questions[1].text.startsWith(told), qPrintable(f.ui.questions[1].text));
    QCOMPARE(testutil::ReadFile(target), QByteArray("the earlier save"));
    QVERIFY(w.CurrentMeasurementPath().isEmpty());
    // The title is not compared when the device begins a run, since the window has by then gone on
    // to another measurement.
    if (during != QLatin1String("run"))
        QCOMPARE(w.windowTitle(), title);
}

void TestMainWindowFiles::dialogStart_data()
{
    QTest::addColumn<QString>("lastPath"); // "<out>" stands for an existing folder
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("start"); // "<data>" stands for the data folder
    // Folder and name are joined with one slash, and the dialog starts with the whole path.
    QTest::newRow("folder and name") << "<out>"
                                     << "run.msr"
                                     << "<out>/run.msr";
    // Without a remembered name the dialog gets the bare folder, with no slash added at the end.
    QTest::newRow("folder only") << "<out>"
                                 << ""
                                 << "<out>";
    // An empty folder is the data folder, never the root.
    QTest::newRow("name only") << ""
                               << "run.msr"
                               << "<data>/run.msr";
    QTest::newRow("neither") << ""
                             << ""
                             << "<data>";
    // Removed since (an unplugged stick), or never a place to start in.
    QTest::newRow("folder gone") << "<out>/gone"
                                 << "run.msr"
                                 << "<data>/run.msr";
    QTest::newRow("root") << "/"
                          << "run.msr"
                          << "<data>/run.msr";
    // A relative folder would depend on the working directory of the program, so it is passed over
    // although it is not empty.
    QTest::newRow("relative") << "m/D"
                              << ""
                              << "<data>";
}

void TestMainWindowFiles::dialogStart()
{
    QFETCH(QString, lastPath);
    QFETCH(QString, lastName);
    QFETCH(QString, start);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    MainWindowFixture f;
    MainWindow &w = f.Make();
    WriteScratch(w);
    // The setting is changed in the running window, so the folder is judged when the dialog opens
    // and not only at the start. replace() changes lastPath in place and hands it on.
    w.Conf().SetSetting(EKey::LastMapPath, lastPath.replace(QStringLiteral("<out>"), out.path()));
    w.Conf().SetSetting(EKey::LastMapName, lastName);
    // No answer is queued, so the dialog counts as cancelled and the save returns false. The path
    // it would have started with is recorded all the same.
    QVERIFY(!w.SaveMeasurement(QString()));
    QCOMPARE(Kinds(f.ui), QStringList{"save"});
    // Both placeholders are replaced in each row; a row that has only one of them is unchanged by
    // the other call.
    QCOMPARE(f.ui.questions[0].text, start.replace(QStringLiteral("<data>"), MainWindow::DataFolder())
                                          .replace(QStringLiteral("<out>"), out.path()));
}

void TestMainWindowFiles::unsavedQuestion_data()
{
    QTest::addColumn<int>("rows");
    // "off", "on" (the setting, nothing saved yet), "saved" or "failed" (the
    // automatic save of this measurement, on a full disk)
    QTest::addColumn<QString>("autosave");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<bool>("named");
    QTest::addColumn<int>("answer");     // to the question; NoButton: none expected
    QTest::addColumn<QString>("saveAs"); // the dialog's answer; empty cancels
    QTest::addColumn<bool>("goOn");

    const int none = QMessageBox::NoButton;
    // An empty result table means there is nothing to lose, so no question is due even with the
    // warning on and nothing saved.
    QTest::newRow("no rows") << 0 << "off" << true << false << none << "" << true;
    QTest::newRow("saved automatically") << 3 << "saved" << true << false << none << "" << true;
    // A failed automatic save must not count as a save. The operator is asked as if it had not
    // run, and Cancel keeps the measurement.
    QTest::newRow("automatic save failed: Cancel stops")
        << 3 << "failed" << true << false << int(QMessageBox::Cancel) << "" << false;
    QTest::newRow("automatic save failed: Yes saves")
        << 3 << "failed" << true << false << int(QMessageBox::Yes) << "Kept.msr" << true;
    // Switching the warning off wins over the failed save: no question is asked and the new
    // measurement may start.
    QTest::newRow("automatic save failed, warning off")
        << 3 << "failed" << false << false << none << "" << true;
    // The setting alone does not protect the measurement; only an automatic save that has taken
    // place spares the question.
    QTest::newRow("automatic save on, not run yet")
        << 3 << "on" << true << false << int(QMessageBox::Cancel) << "" << false;
    QTest::newRow("warning off") << 3 << "off" << false << false << none << "" << true;
    QTest::newRow("saved or loaded") << 3 << "off" << true << true << none << "" << true;
    QTest::newRow("Cancel stops") << 3 << "off" << true << false << int(QMessageBox::Cancel) << ""
                                  << false;
    QTest::newRow("No goes on") << 3 << "off" << true << false << int(QMessageBox::No) << ""
                                << true;
    // Agreeing to save and then cancelling the dialog leaves the measurement unsaved, so going on
    // would lose it.
    QTest::newRow("Yes, dialog cancelled, stops")
        << 3 << "off" << true << false << int(QMessageBox::Yes) << "" << false;
    QTest::newRow("Yes, saved, goes on")
        << 3 << "off" << true << false << int(QMessageBox::Yes) << "Kept.msr" << true;
    // An answer other than Yes or No is treated like Cancel, so closing the box cannot discard the
    // measurement.
    QTest::newRow("box closed otherwise stops")
        << 3 << "off" << true << false << int(QMessageBox::Close) << "" << false;
}

void TestMainWindowFiles::unsavedQuestion()
{
    QFETCH(int, rows);
    QFETCH(QString, autosave);
    QFETCH(bool, warning);
    QFETCH(bool, named);
    QFETCH(int, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, goOn);

    QTemporaryDir out;
    QVERIFY(out.isValid());
    MainWindowFixture f;
    MainWindow &w = f.Make();
    const QByteArray bytes = WriteScratch(w);
    // The row count stands in for measured results. It is set directly, as only the number of rows
    // matters here.
    w.Form()->resultTable->setRowCount(rows);
    w.Conf().SetValue(QStringLiteral("autosave_single_measurement"), autosave != "off", false);
    w.Conf().SetValue(QStringLiteral("autosave_folder"), out.filePath(QStringLiteral("auto")),
                      false);
    w.Conf().SetValue(QStringLiteral("show_save_warning"), warning, false);
    if (named) // saved whole under a name
        QVERIFY(w.SaveMeasurement(out.filePath(QStringLiteral("Named.msr"))));
    // Done before the check, in the order of a real run: the measurement ends, is saved on its
    // own, and only later is a new one about to replace it.
    if (autosave == "saved" || autosave == "failed") {
        // The end of the measurement saves it on its own.
        w.SetStartTexts(QStringLiteral("T"), QStringLiteral("2016-03-01"), QStringLiteral("09-05"));
        // Lives only in this block, so a full disk hits the automatic save and not the later save
        // as "Kept.msr".
        CFaultyFileOps ops;
        ops.SetFull(autosave == "failed");
        if (autosave == "failed")
            f.ui.buttons.enqueue(QMessageBox::Ok);
        // True even when the disk was full. The failure shows in the warning, and later in the
        // question that CheckUnsavedMeasurement() asks.
        QVERIFY(w.AutoSaveMeasurement());
        QCOMPARE(Kinds(f.ui), autosave == "failed" ? QStringList{"warning"} : QStringList{});
        if (autosave == "failed")
            QVERIFY(f.ui.questions[0].text.startsWith(QStringLiteral("Error saving Measurement")));
        // Drops the warning of the automatic save, so the list below holds only what
        // CheckUnsavedMeasurement() asks.
        f.ui.questions.clear();
    }
    if (answer != QMessageBox::NoButton)
        f.ui.buttons.enqueue(answer);
    // Only Yes leads to the dialog. An empty list is its cancel; a name is turned into a path in
    // the temporary folder.
    if (answer == QMessageBox::Yes)
        f.ui.files.enqueue(saveAs.isEmpty() ? QStringList() : QStringList{out.filePath(saveAs)});

    QCOMPARE(w.CheckUnsavedMeasurement(), goOn);
    // The expected questions follow from the answer column: NoButton gives none, No or Cancel
    // gives the question, and Yes gives the question and then the dialog.
    QStringList kinds;
    if (answer != QMessageBox::NoButton)
        kinds << QStringLiteral("question");
    if (answer == QMessageBox::Yes)
        kinds << QStringLiteral("save");
    QCOMPARE(Kinds(f.ui), kinds);
    // No queued answer may be left over; one would mean that an expected question was not asked.
    QCOMPARE(f.ui.Unanswered(), 0);
    if (!kinds.isEmpty()) {
        const ScriptedUi::Question &q = f.ui.questions[0];
        QCOMPARE(q.title, QStringLiteral("WQM"));
        QCOMPARE(q.text, kUnsavedText);
        QCOMPARE(q.buttons, int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel));
        // Yes is the default, so pressing Enter without reading leads to a save and not to a loss.
        QCOMPARE(q.defaultButton, int(QMessageBox::Yes));
    }
    if (!saveAs.isEmpty()) {
        // The file holds the scratch recording, also in the row where the automatic save had
        // failed on the full disk before.
        QCOMPARE(testutil::ReadFile(out.filePath(saveAs)), bytes);
        QCOMPARE(w.MeasurementName(), QStringLiteral("Kept"));
    }
}

void TestMainWindowFiles::autoSave_data()
{
    QTest::addColumn<QString>("folder"); // "<out>" stands for a temporary folder
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("base"); // "<data>" the data folder; empty: nothing saved

    // The name is made of the three start texts joined by hyphens: "T", "2016-03-01" and "09-05"
    // give "T-2016-03-01-09-05".
    QTest::newRow("into the folder") << "<out>" << true << 2 << "<out>/T-2016-03-01-09-05";
    QTest::newRow("empty folder: the data folder")
        << "" << true << 2 << "<data>/T-2016-03-01-09-05";
    // "{d}" becomes the start date. That subfolder is not there beforehand, so the save has to
    // make it.
    QTest::newRow("a folder per day")
        << "<out>/{d}" << true << 2 << "<out>/2016-03-01/T-2016-03-01-09-05";
    QTest::newRow("off") << "<out>" << false << 2 << "";
    QTest::newRow("no rows") << "<out>" << true << 0 << "";
}

void TestMainWindowFiles::autoSave()
{
    QFETCH(QString, folder);
    QFETCH(bool, enabled);
    QFETCH(int, rows);
    QFETCH(QString, base);

    QTemporaryDir out;
    QVERIFY(out.isValid());
    MainWindowFixture f;
    MainWindow &w = f.Make();
    const QByteArray bytes = WriteScratch(w);
    // Gives the map 50 columns to draw, which fixes the size of the picture checked below.
    w.SpectrumView()->resultMap.SetArea(1, 1000, 50, 9000, 1);
    w.Form()->resultTable->setRowCount(rows);
    w.Conf().SetValue(QStringLiteral("autosave_single_measurement"), enabled, false);
    w.Conf().SetValue(QStringLiteral("autosave_folder"),
                      folder.replace(QStringLiteral("<out>"), out.path()), false);
    w.SetStartTexts(QStringLiteral("T"), QStringLiteral("2016-03-01"), QStringLiteral("09-05"));
    // Read after the start texts are set, so a later difference can only come from the automatic
    // save.
    const QString title = w.windowTitle();

    // Also true when the setting is off or there are no rows: having nothing to do is not a
    // failure.
    QVERIFY(w.AutoSaveMeasurement());
    QCOMPARE(f.ui.questions.size(), 0);
    if (base.isEmpty()) {
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{});
        // The data folder is searched too, since it is the fallback target. Only the scratch
        // recording may be found there.
        QCOMPARE(QDir(MainWindow::DataFolder()).entryList({"*.png", "*.msr"}),
                 QStringList{QStringLiteral("measure.msr")});
        QVERIFY(w.CurrentMeasurementPath().isEmpty());
        QCOMPARE(w.windowTitle(), title);
        return;
    }
    base.replace(QStringLiteral("<out>"), out.path());
    base.replace(QStringLiteral("<data>"), MainWindow::DataFolder());
    // The recording and the picture share the base name and differ only in the suffix.
    QCOMPARE(testutil::ReadFile(base + QStringLiteral(".msr")), bytes);
    // The width is 375 pixels for the table and 800 for the map, the same sum as in resultImage().
    // The reader takes the size without the picture being decoded here.
    QCOMPARE(QImageReader(base + QStringLiteral(".png")).size(), QSize(1175, 800));
    QCOMPARE(w.CurrentMeasurementPath(), base + QStringLiteral(".msr"));
    QCOMPARE(w.windowTitle(), kTitle + QStringLiteral("T-2016-03-01-09-05"));
}

void TestMainWindowFiles::autoSavesOfOneMinuteKeepEach()
{
    // Three measurements finish within the minute the names are made of;
    // the first one's files were there before and are kept as they were.
    QTemporaryDir out;
    QVERIFY(out.isValid());
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.Conf().SetValue(QStringLiteral("autosave_single_measurement"), true, false);
    w.Conf().SetValue(QStringLiteral("autosave_folder"), out.path(), false);
    // The test keeps this pointer to change runCount in each run, so the material has to live as
    // long as the loop; it is not deleted here.
    auto *material = new CMaterial;
    material->id = 7;
    material->name = QStringLiteral("PE");
    w.NetworkDetector().AddMaterial(material);
    const QString base = out.filePath(QStringLiteral("T-2016-03-01-09-05"));

    QStringList names;
    QList<QByteArray> recordings;
    for (int run = 0; run < 3; ++run) {
        // Each run's own area makes its recording differ from the others.
        w.HandleStartMeasure(StartMeasurePayload{1, 1000, 50 + run, 9000, 1, 2222, 4, 3});
        // Set after the start of the run, so these are the texts in force when it finishes. All
        // three runs get the same ones, which forces the clash of names.
        w.SetStartTexts(QStringLiteral("T"), QStringLiteral("2016-03-01"), QStringLiteral("09-05"));
        material->runCount = quint32(5 + run);
        // Fills the table from the material's count. The one row is needed, because an automatic
        // save without rows does nothing, as autoSave() shows.
        w.UpdateResultView(true);
        QCOMPARE(w.Form()->resultTable->rowCount(), 1);
        w.HandleFinishMeasure(false, true);
        // Read now, because the next start writes a new recording to the same scratch file.
        recordings.append(testutil::ReadFile(w.MeasureFilePath()));
        // The first run takes the plain name and the later ones count from 2: run 1 ends in "-2",
        // run 2 in "-3".
        names.append(run == 0 ? base : base + QStringLiteral("-%1").arg(run + 1));
        QCOMPARE(w.CurrentMeasurementPath(), names.last() + QStringLiteral(".msr"));
        QCOMPARE(w.windowTitle(), kTitle + QFileInfo(names.last()).fileName());
    }
    QCOMPARE(f.ui.questions.size(), 0);
    // Without this the comparisons below would prove little: equal recordings would hide a file
    // overwritten by a later run.
    QVERIFY(recordings[0] != recordings[1] && recordings[1] != recordings[2]);
    // Checked only after the last run, so each file has also survived the saves that followed it.
    for (int run = 0; run < 3; ++run) {
        QCOMPARE(testutil::ReadFile(names[run] + QStringLiteral(".msr")), recordings[run]);
        QVERIFY(QImageReader(names[run] + QStringLiteral(".png")).canRead());
    }

    // A finish report without a new start saves the same measurement again
    // under its own name, not as a fourth copy.
    w.HandleFinishMeasure(false, true);
    QCOMPARE(w.CurrentMeasurementPath(), names[2] + QStringLiteral(".msr"));
    // Three runs with a recording and a picture each make six files; a fourth copy would make
    // eight.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 6);
    QCOMPARE(testutil::ReadFile(names[2] + QStringLiteral(".msr")), recordings[2]);
}

// The picture of an automatic save that the disk does not take is told as
// a failed save of the measurement is; the measurement stays saved.
void TestMainWindowFiles::autoSavedPictureFailureTold()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());
    MainWindowFixture f;
    MainWindow &w = f.Make();
    // At 100 bytes the recording fits under the size limit set below, so only the picture can
    // fail.
    const QByteArray bytes = testutil::RandomBytes(100, 5);
    QVERIFY(testutil::WriteFile(w.MeasureFilePath(), bytes));
    w.SpectrumView()->resultMap.SetArea(1, 1000, 50, 9000, 1);
    // Rows are needed for the automatic save to run at all.
    w.Form()->resultTable->setRowCount(2);
    w.Conf().SetValue(QStringLiteral("autosave_single_measurement"), true, false);
    w.Conf().SetValue(QStringLiteral("autosave_folder"), out.path(), false);
    w.SetStartTexts(QStringLiteral("T"), QStringLiteral("2016-03-01"), QStringLiteral("09-05"));
    const QString base = out.filePath(QStringLiteral("T-2016-03-01-09-05"));

    f.ui.buttons.enqueue(QMessageBox::Ok);
    {
        // Room for the measurement, not for a picture of 1175 x 800 pixels.
        CFileSizeLimit full(1000);
        // True although the picture failed, since the measurement itself was saved. The limit ends
        // with this block and does not touch the checks.
        QVERIFY(w.AutoSaveMeasurement());
    }
    QCOMPARE(Kinds(f.ui), QStringList{QStringLiteral("warning")});
    const QString text = f.ui.questions[0].text;
    const QString start = QStringLiteral("Error saving the result picture to %1.png (").arg(base);
    const QString end = QStringLiteral("). The measurement was saved to %1.msr.").arg(base);
    // The reason in the brackets depends on the system, so it is only required to be there: the
    // text must be longer than its fixed start and end together.
    QVERIFY2(text.startsWith(start) && text.endsWith(end)
                 && text.size() > start.size() + end.size(),
             qPrintable(text));
    QCOMPARE(testutil::ReadFile(base + QStringLiteral(".msr")), bytes);
    // The listing includes hidden files, so it rules out a broken picture as well as a temporary
    // one.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("T-2016-03-01-09-05.msr")});
    QCOMPARE(w.CurrentMeasurementPath(), base + QStringLiteral(".msr"));
}

void TestMainWindowFiles::startRemovesSaveLeftovers_data()
{
    QTest::addColumn<bool>("saved"); // a measurement was saved before, elsewhere
    QTest::newRow("nothing saved yet: the data folder") << false;
    QTest::newRow("beside the last save") << true;
}

// A save the end of the program cut off left its copy beside the target:
// the next start removes it, and leaves the operator's look-alike.
void TestMainWindowFiles::startRemovesSaveLeftovers()
{
    QFETCH(bool, saved);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    // Taken without a fixture, since the leftover must be in place before the window starts.
    const QString folder = saved ? out.path() : MainWindowFixture::DataDir();
    QVERIFY(QDir().mkpath(folder));
    MainWindowFixture f;
    // The window learns of the folder from the stored settings, so they have to be written before
    // Make().
    if (saved)
        QVERIFY(f.StoreConf({{QStringLiteral("last_map_path"), out.path()}}));
    // The leftover has a leading dot and ".saving." between the target's name and the random part.
    // The look-alike has the same name and ending but neither mark, so a looser pattern would
    // delete the operator's file.
    const QString leftover = folder + QStringLiteral("/.Run.msr.saving.k2Jx9Q");
    const QString lookAlike = folder + QStringLiteral("/Run.msr.k2Jx9Q");
    QVERIFY(testutil::WriteFile(leftover, testutil::RandomBytes(3000, 4)));
    QVERIFY(testutil::WriteFile(lookAlike, "the operator's"));

    // Making the window is the start of the program, and the removal has to be done when it
    // returns.
    f.Make();
    QVERIFY(!QFile::exists(leftover));
    QCOMPARE(testutil::ReadFile(lookAlike), QByteArray("the operator's"));
}

void TestMainWindowFiles::resultImage_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("yLow");
    QTest::addColumn<int>("yHigh");
    QTest::addColumn<bool>("withTable");
    QTest::addColumn<QSize>("size");
    QTest::newRow("50 columns") << 50 << 1000 << 9000 << false << QSize(800, 800);
    // The same area as the row before: the table adds 375 to the width and leaves the height at
    // 800.
    QTest::newRow("50 columns with the table") << 50 << 1000 << 9000 << true << QSize(1175, 800);
    // The largest area the map takes, far wider than any table: capped.
    QTest::newRow("capped") << 4096 << 1 << 8193 << true << QSize(6375, 819);
}

void TestMainWindowFiles::resultImage()
{
    QFETCH(int, columns);
    QFETCH(int, yLow);
    QFETCH(int, yHigh);
    QFETCH(bool, withTable);
    QFETCH(QSize, size);

    QTemporaryDir out;
    QVERIFY(out.isValid());
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QString error;
    QVERIFY2(w.SpectrumView()->resultMap.SetArea(1, yLow, columns, yHigh, 1, &error),
             qPrintable(error));
    QTableWidget *table = w.Form()->resultTable;
    // Two rows and two columns with one cell filled are enough to draw something. The table takes
    // ownership of the item.
    table->setColumnCount(2);
    table->setRowCount(2);
    table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("PE")));

    const QString path = out.filePath(QStringLiteral("result.png"));
    QVERIFY(w.SaveResultImage(path, withTable));
    const QImage image(path);
    QCOMPARE(image.size(), size);
    // Where the map begins: right of the table, or at the left edge when there is none.
    const int t = withTable ? 375 : 0;
    // The table on the left when asked for, the map's frame beside it.
    if (withTable)
        QVERIFY(Drawn(image, QRect(0, 0, t, 40)));
    // One pixel at half height on each side edge of the map. A map shifted or cut off at the right
    // would leave one of them white.
    QVERIFY(Drawn(image, QRect(t, size.height() / 2, 1, 1)));
    QVERIFY(Drawn(image, QRect(size.width() - 1, size.height() / 2, 1, 1)));
}

void TestMainWindowFiles::addPin_data()
{
    QTest::addColumn<QPoint>("click"); // -1, -1: no click yet
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("type"); // -1: no pin
    QTest::newRow("no click") << QPoint(-1, -1) << "actionAddPinBlue" << -1;
    // A 0 in either coordinate is no point of the map, so this row and the next add nothing; the
    // last row shows that 1, 1 is the first point accepted.
    QTest::newRow("x 0") << QPoint(0, 40) << "actionAddPinBlue" << -1;
    QTest::newRow("y 0") << QPoint(30, 0) << "actionAddPinRed" << -1;
    QTest::newRow("blue") << QPoint(30, 40) << "actionAddPinBlue" << 0;
    QTest::newRow("green") << QPoint(30, 40) << "actionAddPinGreen" << 1;
    QTest::newRow("red") << QPoint(1, 1) << "actionAddPinRed" << 2;
}

void TestMainWindowFiles::addPin()
{
    QFETCH(QPoint, click);
    QFETCH(QString, action);
    QFETCH(int, type);

    MainWindowFixture f;
    MainWindow &w = f.Make();
    CResultMap &map = w.SpectrumView()->resultMap;
    // Stands in for the click on the map; adding a pin uses the position remembered there.
    map.SetCursorPosition(click.x(), click.y());
    w.findChild<QAction *>(action)->trigger();

    // Nothing has been saved under a name yet, so the pins belong to the scratch recording and go
    // beside it.
    const QString meta = w.MeasureFilePath() + QStringLiteral(".meta");
    if (type < 0) {
        // Without a point clicked on the map the command says why it did nothing.
        QCOMPARE(map.Pins().size(), size_t(0));
        QVERIFY(!QFile::exists(meta));
        QCOMPARE(f.ui.questions.size(), 1);
        QCOMPARE(f.ui.questions.last().kind, QStringLiteral("information"));
        QCOMPARE(f.ui.questions.last().text,
                 QStringLiteral("No pin was added: click the point of the map where the pin "
                                "goes, then add the pin."));
        return;
    }
    QCOMPARE(f.ui.questions.size(), 0);
    QCOMPARE(map.Pins().size(), size_t(1));
    QCOMPARE(map.Pins()[0].type, type);
    // Read back from disk and compared with the map, so the pin is stored at once and at the
    // position shown.
    const auto stored = PinsIn(meta);
    QCOMPARE(stored.size(), size_t(1));
    QCOMPARE(stored[0].type, type);
    QCOMPARE(stored[0].x, map.Pins()[0].x);
    QCOMPARE(stored[0].y, map.Pins()[0].y);
}

void TestMainWindowFiles::pinsFollowTheSavedMeasurement()
{
    // The pins are the measurement's: a save writes them beside the copy,
    // later pins go there, and a save over a file takes away the pins an
    // earlier measurement of that name left.
    QTemporaryDir out;
    QVERIFY(out.isValid());
    MainWindowFixture f;
    MainWindow &w = f.Make();
    WriteScratch(w);
    CResultMap &map = w.SpectrumView()->resultMap;
    map.SetCursorPosition(10, 20);
    // Before the save the pin goes beside the scratch file, which is why one pin is found there
    // further down.
    w.AddMapPin(0);
    const QString run = out.filePath(QStringLiteral("Run.msr"));
    QVERIFY(w.SaveMeasurement(run));
    QCOMPARE(PinsIn(run + QStringLiteral(".meta")).size(), size_t(1));
    w.AddMapPin(2);
    // The second pin went only to the saved copy: the scratch side file still has one, the copy's
    // has two.
    QCOMPARE(PinsIn(w.MeasureFilePath() + QStringLiteral(".meta")).size(), size_t(1));
    const auto pins = PinsIn(run + QStringLiteral(".meta"));
    QCOMPARE(pins.size(), size_t(2));
    QCOMPARE(pins[1].type, 2);

    const QString other = out.filePath(QStringLiteral("Other.msr"));
    // Puts a side file with two pins at the target, as an earlier measurement of that name would
    // have left it.
    QVERIFY(testutil::WriteFile(other + QStringLiteral(".meta"),
                                testutil::ReadFile(run + QStringLiteral(".meta"))));
    // Empties the map in memory only. The side file of "Run.msr" keeps its two pins, as the last
    // check confirms.
    map.ClearPins();
    QVERIFY(w.SaveMeasurement(other));
    // With no pins to store, the old side file has to go, else loading "Other.msr" would show pins
    // of another measurement.
    QVERIFY(!QFile::exists(other + QStringLiteral(".meta")));
    QCOMPARE(PinsIn(run + QStringLiteral(".meta")).size(), size_t(2));
}

void TestMainWindowFiles::clearPins_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("pinsLeft");
    QTest::newRow("Ok") << int(QMessageBox::Ok) << 0;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << 2;
}

void TestMainWindowFiles::clearPins()
{
    QFETCH(int, answer);
    QFETCH(int, pinsLeft);

    MainWindowFixture f;
    MainWindow &w = f.Make();
    CResultMap &map = w.SpectrumView()->resultMap;
    map.SetCursorPosition(10, 20);
    // Two pins on the same point are both kept; they are not merged.
    w.AddMapPin(0);
    w.AddMapPin(1);
    const QString meta = w.MeasureFilePath() + QStringLiteral(".meta");
    QCOMPARE(PinsIn(meta).size(), size_t(2));

    f.ui.buttons.enqueue(answer);
    w.Form()->actionClear_all_Map_Pins->trigger();
    QCOMPARE(Kinds(f.ui), QStringList{"warning"});
    const ScriptedUi::Question &q = f.ui.questions[0];
    QCOMPARE(q.title, QString());
    QCOMPARE(q.text, QStringLiteral("Are you really sure to remove all Map Pins?"));
    QCOMPARE(q.buttons, int(QMessageBox::Ok | QMessageBox::Cancel));
    // Cancel is the default here, as removing the pins cannot be taken back by the next press of a
    // key.
    QCOMPARE(q.defaultButton, int(QMessageBox::Cancel));
    QCOMPARE(int(map.Pins().size()), pinsLeft);
    QCOMPARE(int(PinsIn(meta).size()), pinsLeft);
    // Clearing writes a side file without pins and does not delete it. This differs from a save
    // without pins, which leaves no side file.
    QVERIFY(QFile::exists(meta));
}

void TestMainWindowFiles::pinWriteFails_data()
{
    QTest::addColumn<QString>("command"); // "add", "clear" or "save"
    QTest::addColumn<int>("step");        // the file step that fails
    QTest::addColumn<QString>("outcome"); // the last line of the words
    const QString added = QStringLiteral("No pin was added.");
    const QString stay = QStringLiteral("The pins stay.");
    const QString notStored = QStringLiteral("The pins on show are not stored with it.");
    // A pin file is written in two steps, first a temporary file and then its rename onto the real
    // name. Each command is tested with either one failing.
    QTest::newRow("Add Pin: file not created") << "add" << 1 << added;
    QTest::newRow("Add Pin: not put in place") << "add" << 2 << added;
    QTest::newRow("Clear: file not created") << "clear" << 1 << stay;
    QTest::newRow("Clear: not put in place") << "clear" << 2 << stay;
    // The recording's copy takes the first two steps.
    QTest::newRow("Save Measurement: pins not created") << "save" << 3 << notStored;
    // Steps 1 and 2 store the recording, so 3 and 4 are the same two steps for its pins.
    QTest::newRow("Save Measurement: pins not put in place") << "save" << 4 << notStored;
}

// A pin file that cannot be written is told with its name; the stored
// pins stay byte for byte, the map shows what is stored, and no temporary
// file is left.
void TestMainWindowFiles::pinWriteFails()
{
    QFETCH(QString, command);
    QFETCH(int, step);
    QFETCH(QString, outcome);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    MainWindowFixture f;
    MainWindow &w = f.Make();
    WriteScratch(w);
    CResultMap &map = w.SpectrumView()->resultMap;
    map.SetCursorPosition(10, 20);
    w.AddMapPin(0);
    map.SetCursorPosition(30, 40);
    w.AddMapPin(2);
    // The stored pins are read as bytes before the failure and compared with the same bytes after
    // it.
    const QString meta = CShownMeasurement::SideFile(w.MeasureFilePath());
    const QByteArray stored = testutil::ReadFile(meta);
    QCOMPARE(stored, PinFileOf(map.Pins()));
    // The pins on show as text. Adding must not leave a third pin on the map, and clearing must
    // not take the two away.
    const QString shown = Describe(map.Pins());
    QCOMPARE(f.ui.questions.size(), 0);
    const QString copy = out.filePath(QStringLiteral("Run.msr"));

    {
        // Created after both pins were stored, so counting starts with the command under test.
        CFaultyFileOps ops;
        ops.Arm(CFaultyFileOps::EFault::FailOne, step);
        if (command == QLatin1String("add")) {
            map.SetCursorPosition(50, 60);
            w.AddMapPin(1);
        } else if (command == QLatin1String("clear")) {
            // Confirms the clearing, so that it gets as far as writing the file.
            f.ui.buttons.enqueue(QMessageBox::Ok);
            w.Form()->actionClear_all_Map_Pins->trigger();
        } else {
            // Still a success: the recording is in place, and only its pins are missing.
            QVERIFY(w.SaveMeasurement(copy));
        }
    }
    QVERIFY(!f.ui.questions.isEmpty());
    // The last question is the one meant, because clearing first asks for confirmation, which is
    // recorded as a "warning" too.
    const ScriptedUi::Question &told = f.ui.questions.last();
    QCOMPARE(told.kind, QStringLiteral("warning"));
    // A save writes the pins beside the new copy, the other two commands beside the scratch
    // recording.
    const QString failed = command == QLatin1String("save") ? copy + QStringLiteral(".meta") : meta;
    QVERIFY2(told.text.contains(QStringLiteral("could not be written to %1 (")
                                    .arg(QDir::toNativeSeparators(failed))),
             qPrintable(told.text));
    // section() with -1 takes the text after the last line break, which tells the operator what
    // became of the pins.
    QCOMPARE(told.text.section(QLatin1Char('\n'), -1), outcome);
    QCOMPARE(Describe(map.Pins()), shown);
    QCOMPARE(testutil::ReadFile(meta), stored);
    // The pin file must be alone under its name, so a temporary file that starts with the same
    // name would be found.
    QCOMPARE(FilesOf(MainWindowFixture::DataDir(), QStringLiteral("measure.msr.meta")),
             QStringList{"measure.msr.meta"});
    if (command == QLatin1String("save")) {
        // The measurement itself was saved; its pins are said not to be.
        QVERIFY(told.text.contains(QDir::toNativeSeparators(copy)));
        QCOMPARE(w.CurrentMeasurementPath(), copy);
        // The empty name lists all files, hidden ones too: the copy stands alone, with neither a
        // side file nor a temporary one.
        QCOMPARE(FilesOf(out.path(), QString()), QStringList{"Run.msr"});
    }
}

void TestMainWindowFiles::unreadablePinsAreKept_data()
{
    QTest::addColumn<QString>("command"); // "add", "clear", "save" or "save without pins"
    QTest::addColumn<int>("keptBefore");  // earlier kept copies already there
    QTest::newRow("Add Pin") << "add" << 0;
    // With ".damaged" and ".damaged-2" already taken, the next copy has to become ".damaged-3".
    QTest::newRow("Add Pin, an earlier copy kept") << "add" << 2;
    QTest::newRow("Clear") << "clear" << 0;
    QTest::newRow("Save Measurement over a measurement") << "save" << 0;
    QTest::newRow("Save Measurement without pins") << "save without pins" << 0;
}

// A side file whose pins cannot be read (14 bytes of garbage) is never
// written over or removed: it is kept beside, byte for byte, under a name
// no earlier copy has, the operator is told where, and the side file then
// holds exactly the pins on show.
void TestMainWindowFiles::unreadablePinsAreKept()
{
    QFETCH(QString, command);
    QFETCH(int, keptBefore);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    MainWindowFixture f;
    MainWindow &w = f.Make();
    WriteScratch(w);
    CResultMap &map = w.SpectrumView()->resultMap;
    const bool save = command.startsWith(QLatin1String("save"));
    const QString target = out.filePath(QStringLiteral("Run.msr"));
    // Only this command gets a pin beforehand. "save without pins" also saves, but with an empty
    // map.
    if (command == QLatin1String("save")) {
        map.SetCursorPosition(10, 20);
        w.AddMapPin(2);
    }
    if (save)
        QVERIFY(testutil::WriteFile(target, "an earlier measurement"));
    // The damaged file is placed where the command will write: beside the earlier measurement at
    // the target for a save, else beside the scratch recording.
    const QString meta = CShownMeasurement::SideFile(save ? target : w.MeasureFilePath());
    // The length is given because the bytes contain a zero; without it the text would end there.
    // The next line checks that the count is right.
    const QByteArray garbage("\x13\x7f<Set\x00tings\xff\xfe", 14);
    QCOMPARE(garbage.size(), 14);
    // Written after the window was made, so the command itself has to notice that the file cannot
    // be read before it replaces it.
    QVERIFY(testutil::WriteFile(meta, garbage));
    // The n-th copy kept: ".damaged", then ".damaged-2", ".damaged-3" ...
    const auto keptAs = [&meta](int n) {
        return meta + QStringLiteral(".damaged") + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
    };
    // Each earlier copy has its own content, so overwriting or swapping any of them would show.
    // With keptBefore 0 nothing is written.
    for (int k = 1; k <= keptBefore; ++k)
        QVERIFY(testutil::WriteFile(keptAs(k), "kept before " + QByteArray::number(k)));
    const QString kept = keptAs(keptBefore + 1);

    if (command == QLatin1String("add")) {
        map.SetCursorPosition(30, 40);
        w.AddMapPin(1);
        // Just the new pin: the unreadable file adds none to the map.
        QCOMPARE(map.Pins().size(), size_t(1));
    } else if (command == QLatin1String("clear")) {
        f.ui.buttons.enqueue(QMessageBox::Ok);
        w.Form()->actionClear_all_Map_Pins->trigger();
    } else {
        QVERIFY(w.SaveMeasurement(target));
    }
    // The bytes must be unchanged, including the zero in the middle, so the operator can still try
    // to recover them.
    QCOMPARE(testutil::ReadFile(kept), garbage);
    for (int k = 1; k <= keptBefore; ++k)
        QCOMPARE(testutil::ReadFile(keptAs(k)), "kept before " + QByteArray::number(k));
    const ScriptedUi::Question &told = f.ui.questions.last();
    QCOMPARE(told.kind, QStringLiteral("warning"));
    QVERIFY2(told.text.contains(QDir::toNativeSeparators(kept)), qPrintable(told.text));
    // After a save without pins nothing replaces the file that was set aside. Clearing does leave
    // a file, one that holds no pins, and it must match what PinFileOf() gives for the empty map.
    if (command == QLatin1String("save without pins"))
        QVERIFY(!QFile::exists(meta));
    else
        QCOMPARE(testutil::ReadFile(meta), PinFileOf(map.Pins()));
}

void TestMainWindowFiles::title_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    // The suffix is removed whatever its case, from the title and from the stored name alike.
    QTest::newRow("suffix in any case") << "Run.MSR"
                                        << "Run"
                                        << "Run";
    // The suffix is taken out in the middle of a name as well: "a.msr.b" becomes "a.b".
    QTest::newRow("inner suffix as well") << "a.msr.b"
                                          << "a.b"
                                          << "a.b";
    // Title and stored name part here: the title falls back to "New Measurement" while
    // MeasurementName() still gives the name set before.
    QTest::newRow("empty keeps the stored name") << ""
                                                 << "New Measurement"
                                                 << "Earlier";
}

void TestMainWindowFiles::title()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    // Sets a stored name first, so the row with an empty name has something to keep; the other
    // rows replace it.
    w.UpdateWindowTitle(QStringLiteral("Earlier.msr"));
    w.UpdateWindowTitle(name);
    QCOMPARE(w.windowTitle(), kTitle + shown);
    QCOMPARE(w.MeasurementName(), stored);
}

#include "tst_mainwindowfiles.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowFiles)
