// Operating modes and interface types of the main window, and how it shows
// the calibrator's states: checked through the real widgets of the form.
#include "tests/app/mainwindowfixture.h"
#include "ui_mainwindow.h"
#include "view/infolabel.h"
#include "view/spectrumwidget.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QtTest>
#include <functional>

namespace ZERAK_TEST_UNIT {

namespace {

using Sleeps = QList<int>;

// Copies the recorded pauses into a QList, the type of the expected values, so that QCOMPARE can
// compare the two and count and order both matter.
Sleeps Pauses(const FakeTimers &timers)
{
    return Sleeps(timers.sleeps.begin(), timers.sleeps.end());
}

// Sets a state machine's state without notifying anyone and without the
// calibrator's own steps (light, dark check, file writes) for that state.
struct StateAccess : CStateMachine
{
    // A derived class may name a protected member through itself, and the pointer it gets belongs
    // to the base class. It can therefore be applied to any state machine, and no StateAccess
    // object is ever needed.
    static void Set(CStateMachine &machine, int state) { machine.*(&StateAccess::m_state) = state; }
};

// Passes everything to the fixture's fake timers and tells the test about
// every pause before it happens, so a test sees what is on screen during it.
class PauseWatch : public CTimerSource
{
public:
    // Installing itself here puts the watch in front of the fake timers. The fixture has to
    // outlive it, so declare a PauseWatch after the fixture.
    PauseWatch(FakeTimers &inner, std::function<void(int)> seen)
        : m_inner(inner)
        , m_seen(std::move(seen))
    {
        Install(this);
    }
    // Puts the fixture's timers back, not whatever was installed before; inner must therefore be
    // the source that was active when the watch was made.
    ~PauseWatch() override { Install(&m_inner); }

    // Single shots are passed on without telling the test; only blocking pauses are watched.
    void SingleShot(int ms, QObject *context, std::function<void()> fn) override
    {
        m_inner.SingleShot(ms, context, std::move(fn));
    }
    // The callback comes first, so it reads the window as it stands when the pause begins. The
    // inner call still records the pause, which keeps Pauses complete.
    void Sleep(int ms) override
    {
        m_seen(ms);
        m_inner.Sleep(ms);
    }

private:
    FakeTimers &m_inner;
    std::function<void(int)> m_seen;
};

// The order matters: Visible reports names in the order it is given, so the expected lists in the
// rows must follow the order used here.
const QStringList kModeToolBars = {
    QStringLiteral("specToolBar"),       QStringLiteral("measureToolBar"),
    QStringLiteral("mapToolBar"),        QStringLiteral("markerToolBar"),
    QStringLiteral("measureCtlToolBar"), QStringLiteral("MeasureTemplateToolbar"),
    QStringLiteral("specToolBar2"),      QStringLiteral("deviceConfigToolBar")};
const QStringList kModeBars = {QStringLiteral("topBar"), QStringLiteral("bottomBar"),
                               QStringLiteral("specBar"), QStringLiteral("calBar"),
                               QStringLiteral("specToolsBar")};
// These are visible in mode 0 and in no other mode, which modeLayout checks one by one.
const QStringList kMeasureActions = {
    QStringLiteral("actionAddPinBlue"),       QStringLiteral("actionAddPinGreen"),
    QStringLiteral("actionAddPinRed"),        QStringLiteral("actionGroup_Polymers"),
    QStringLiteral("actionUngroup_Polymers"), QStringLiteral("actionCheckScanArea")};
// Ascending, since ActiveLabels returns the ids in this order and the expected lists are written
// the same way. An id absent from here, such as 11 or 13, is never looked at.
const QList<int> kAllLabels = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12,
                               14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};

// The actions the monitor layout hides and the analysis layout shows.
const QStringList kAnalysisActions = {QStringLiteral("actionSave_Specsa"),
                                      QStringLiteral("actionShow_Average_Spectrum"),
                                      QStringLiteral("actionDefault"),
                                      QStringLiteral("action1A"),
                                      QStringLiteral("action2A"),
                                      QStringLiteral("actionSoundWin"),
                                      QStringLiteral("actionSet_minimum_NIR_Value"),
                                      QStringLiteral("actionSave_current_Spektrum"),
                                      QStringLiteral("actionLoad_into_current_Spektrum"),
                                      QStringLiteral("actionCopy_current_Measure_Spec"),
                                      QStringLiteral("actionDel_Last_Copied_Spec"),
                                      QStringLiteral("actionButtonUpPressed"),
                                      QStringLiteral("actionButtonDownPressed"),
                                      QStringLiteral("actionDownload_specta_from_device"),
                                      QStringLiteral("actionUpload_spectra_to_device"),
                                      QStringLiteral("actionLoad_Specs"),
                                      QStringLiteral("actionCreate_spectra_table"),
                                      QStringLiteral("actionRecognize"),
                                      QStringLiteral("actionZoom"),
                                      QStringLiteral("actionClearSpectra")};

// isVisible is true only when the window and all parents are shown as well, so call show() on the
// window first; otherwise every list comes back empty.
QStringList Visible(MainWindow &w, const QStringList &names)
{
    QStringList visible;
    for (const QString &name : names) {
        auto *widget = w.findChild<QWidget *>(name);
        if (!widget)
            visible << QStringLiteral("missing ") + name; // fails every comparison
        else if (widget->isVisible())
            visible << name;
    }
    return visible;
}

// Returns null after a warning when the name is unknown, so callers check the pointer before using
// it.
QAction *Action(MainWindow &w, const QString &name)
{
    auto *a = w.findChild<QAction *>(name);
    if (!a)
        qWarning("no action %s", qPrintable(name));
    return a;
}

// A label that does not exist counts as inactive, so a missing one shows up only where the
// expected list names it.
QList<int> ActiveLabels(MainWindow &w)
{
    QList<int> active;
    for (int id : kAllLabels) {
        CInfoLabel *label = w.SpectrumView()->FindLabel(id);
        if (label && label->active)
            active << id;
    }
    return active;
}

// The placeholder text makes a missing label fail the comparison with both texts printed, where a
// null pointer would crash the test.
QString Label6(MainWindow &w)
{
    CInfoLabel *label = w.SpectrumView()->FindLabel(6);
    return label ? label->text : QStringLiteral("<no label 6>");
}

// Labels active in the measurement mode: the result labels with 5, 15, 17, 21
// and the three no mode touches (6, 9, 12).
const QList<int> kMeasureLabels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 15, 17, 18, 19, 20, 21};
// The measurement list without 1 to 4, 7, 8, 10 and 18 to 20. If a switch to the analysis mode
// leaves those on, the result is kMeasureLabels, as the monitor layout's row from 3 to 1 expects.
const QList<int> kAnalysisLabels = {5, 6, 9, 12, 14, 15, 17, 21};
// Compared with the analysis list, 17 and 21 go and 10 and 24 come; 24 is active in no other mode.
const QList<int> kTestLabels = {5, 6, 9, 10, 12, 14, 15, 24};
// Just the three labels that no mode touches, so everything a mode switches on must be off here.
const QList<int> kRecalLabels = {6, 9, 12};

// Kept in the order of kModeToolBars, because the two are compared as lists. Only specToolBar and
// deviceConfigToolBar are left out.
const QStringList kMeasureToolBars = {
    QStringLiteral("measureToolBar"),         QStringLiteral("mapToolBar"),
    QStringLiteral("markerToolBar"),          QStringLiteral("measureCtlToolBar"),
    QStringLiteral("MeasureTemplateToolbar"), QStringLiteral("specToolBar2")};

} // namespace

// Each row builds its own fixture and window, brings the window into a known mode and then takes
// one step. Pauses run on the fixture's fake timers, so they cost no real time and can be checked
// by length and order. The calibration cases either set a state directly through StateAccess,
// which tests the window's reaction alone, or run the calibrator itself up to its end.
class TestMainWindowModes : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void modeLayout_data();
    void modeLayout();
    void modeEntries_data();
    void modeEntries();
    void debugAction_data();
    void debugAction();
    void analysisWithoutNetDir_data();
    void analysisWithoutNetDir();
    void selectedSpectrumIntoWorking_data();
    void selectedSpectrumIntoWorking();
    void interfaceType_data();
    void interfaceType();
    void windowTitle();
    void monitorModeAction_data();
    void monitorModeAction();

    void calibrationStates_data();
    void calibrationStates();
    void calibrationStartReachesWindow();
    void calibrationEnd_data();
    void calibrationEnd();
    void otherStateMachineIgnored_data();
    void otherStateMachineIgnored();
};

// Runs before every data row, so a value stored by one, such as the gain in calibrationEnd, is
// gone for the next.
void TestMainWindowModes::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
}

// A row named "type T, F -> M" sets interface type T, enters mode F and then switches to M; the
// other columns describe the window after that last switch. The starting mode matters because some
// parts keep what the earlier mode left.
void TestMainWindowModes::modeLayout_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("toolBars"); // visible among kModeToolBars
    QTest::addColumn<QStringList>("bars");     // visible among kModeBars
    QTest::addColumn<QList<int>>("pages");     // topBar, bottomBtns, detectBtns, remotePages
    QTest::addColumn<QList<int>>("activeLabels");
    QTest::addColumn<bool>("references"); // both reference spectra shown
    QTest::addColumn<bool>("working");    // the working spectrum shown
    QTest::addColumn<int>("displayMode");
    QTest::addColumn<bool>("pixelScale");
    QTest::addColumn<bool>("testDisplay");

    // Used for rows in which none of the listed bars may be visible.
    const QStringList none;
    const QStringList analysisBar = {QStringLiteral("specToolBar")};
    const QString top = QStringLiteral("topBar");
    const QString bottom = QStringLiteral("bottomBar");
    const QString specBar = QStringLiteral("specBar");
    // Taken as int because the column is of type int; the type streamed into a row has to match
    // its column.
    const int raw = QSpectrumWidget::RawValues;
    const int norm = QSpectrumWidget::NormalizedValues;

    // Monitor layout (the desktop's start).
    QTest::newRow("type 1, 0 -> 0")
        << 1 << 0 << 0 << kMeasureToolBars << QStringList{bottom} << QList<int>{0, 0, 0, 0}
        << kMeasureLabels << false << true << norm << true << false;
    QTest::newRow("type 1, 0 -> 1")
        << 1 << 0 << 1 << analysisBar << QStringList{bottom, specBar} << QList<int>{0, 0, 0, 0}
        << kAnalysisLabels << false << true << norm << true << false;
    QTest::newRow("type 1, 0 -> 2") << 1 << 0 << 2 << none << none << QList<int>{0, 0, 0, 0}
                                    << kTestLabels << false << true << raw << true << true;
    // The recalibration page is the one mode that shows the reference spectra and hides the
    // working one. It also turns bottomBtns to page 2 and remotePages to page 1.
    QTest::newRow("type 1, 0 -> 3")
        << 1 << 0 << 3 << none << QStringList{bottom} << QList<int>{0, 2, 0, 1} << kRecalLabels
        << true << false << raw << true << false;
    // Coming back from the recalibration page keeps the result labels, and
    // the analysis mode leaves the working spectrum hidden as it found it.
    QTest::newRow("type 1, 3 -> 1")
        << 1 << 3 << 1 << analysisBar << QStringList{bottom, specBar} << QList<int>{0, 0, 0, 0}
        << kMeasureLabels << false << false << norm << true << false;
    // The test mode leaves the spectrum bar and the bottom pages as they were.
    QTest::newRow("type 1, 1 -> 2")
        << 1 << 1 << 2 << none << QStringList{specBar} << QList<int>{0, 0, 0, 0} << kTestLabels
        << false << true << raw << true << true;
    // bottomBtns stays on page 2 from the recalibration, while remotePages goes back to 0. Here
    // the working spectrum is shown again, unlike in the switch from 3 to 1.
    QTest::newRow("type 1, 3 -> 2") << 1 << 3 << 2 << none << none << QList<int>{0, 2, 0, 0}
                                    << kTestLabels << false << true << raw << true << true;

    // Analysis layout.
    QTest::newRow("type 2, 1 -> 0")
        << 2 << 1 << 0 << kMeasureToolBars << QStringList{bottom} << QList<int>{0, 0, 0, 0}
        << kMeasureLabels << false << true << norm << true << false;
    // Switching to the mode already set is a full switch too, with its pause, and the previous
    // mode then equals the current one.
    QTest::newRow("type 2, 1 -> 1")
        << 2 << 1 << 1 << analysisBar << QStringList{bottom, specBar} << QList<int>{0, 0, 0, 0}
        << kAnalysisLabels << false << true << norm << true << false;
    QTest::newRow("type 2, 1 -> 3")
        << 2 << 1 << 3 << none << QStringList{bottom} << QList<int>{0, 2, 0, 1} << kRecalLabels
        << true << false << raw << true << false;

    // The device's own layout: the top bar follows the mode.
    QTest::newRow("type 0, 0 -> 0")
        << 0 << 0 << 0 << kMeasureToolBars << QStringList{top, bottom} << QList<int>{0, 0, 0, 0}
        << kMeasureLabels << false << true << norm << true << false;
    // The top bar turns to page 1 for the analysis mode; in the other two layouts it is hidden and
    // stays on page 0.
    QTest::newRow("type 0, 0 -> 1")
        << 0 << 0 << 1 << analysisBar << QStringList{top, bottom, specBar} << QList<int>{1, 0, 0, 0}
        << kAnalysisLabels << false << true << norm << true << false;
    // No result labels after the recalibration page in this layout.
    QTest::newRow("type 0, 3 -> 1")
        << 0 << 3 << 1 << analysisBar << QStringList{top, bottom, specBar} << QList<int>{1, 0, 0, 0}
        << kAnalysisLabels << false << false << norm << true << false;
    // The only row without the pixel scale, and in this layout the only mode that hides the top
    // bar.
    QTest::newRow("type 0, 0 -> 3")
        << 0 << 0 << 3 << none << QStringList{bottom} << QList<int>{0, 2, 0, 1} << kRecalLabels
        << true << false << raw << false << false;
    // The top bar stays visible on page 1, as the analysis mode left it, and the spectrum bar
    // stays as well.
    QTest::newRow("type 0, 1 -> 2")
        << 0 << 1 << 2 << none << QStringList{top, specBar} << QList<int>{1, 0, 0, 0} << kTestLabels
        << false << true << raw << true << true;
}

// Everything before the second SetMode is preparation. The checks then compare the whole layout,
// so a widget that a mode forgets to set shows up as a leftover from the starting mode.
void TestMainWindowModes::modeLayout()
{
    QFETCH(int, type);
    QFETCH(int, from);
    QFETCH(int, mode);
    QFETCH(QStringList, toolBars);
    QFETCH(QStringList, bars);
    QFETCH(QList<int>, pages);
    QFETCH(QList<int>, activeLabels);
    QFETCH(bool, references);
    QFETCH(bool, working);
    QFETCH(int, displayMode);
    QFETCH(bool, pixelScale);
    QFETCH(bool, testDisplay);

    MainWindowFixture f;
    MainWindow &w = f.Make();
    // Needed for Visible and the other isVisible checks, which give false for every child of a
    // hidden window.
    w.show();
    Ui::MainWindow *ui = w.Form();
    // The window comes up in type 1. Setting a type switches the mode as well, so it has to happen
    // before the starting mode is chosen.
    if (type != 1)
        w.SetInterfaceType(type);
    QCOMPARE(w.InterfaceType(), type);
    w.SetMode(from);
    const QList<QPushButton *> recal = {ui->btnRecal, ui->btnRecal_2, ui->btnRecal_3};
    // Entering mode 3 enables these buttons, and a row may start there. Disabled by hand, they can
    // be enabled at the end only by the switch under test.
    for (QPushButton *b : recal)
        b->setEnabled(false);
    // The preparing switches have paused too; without this their entries would be counted as well.
    f.timers.sleeps.clear();
    const qint64 before = f.timers.Now();

    w.SetMode(mode);

    QCOMPARE(w.Mode(), mode);
    QCOMPARE(w.PreviousMode(), from);
    // One pause per switch, through the timer source.
    QCOMPARE(Pauses(f.timers), Sleeps{500});
    // The fake clock has to advance by the same 500 ms, so the pause is more than an entry in a
    // list.
    QCOMPARE(f.timers.Now() - before, qint64(500));

    QCOMPARE(Visible(w, kModeToolBars), toolBars);
    QCOMPARE(Visible(w, kModeBars), bars);
    QCOMPARE(QList<int>({ui->topBar->currentIndex(), ui->bottomBtns->currentIndex(),
                         ui->detectBtns->currentIndex(), ui->remotePages->currentIndex()}),
             pages);
    for (const QString &name : kMeasureActions) {
        QAction *a = Action(w, name);
        QVERIFY(a);
        QVERIFY2(a->isVisible() == (mode == 0), qPrintable(name));
    }
    QCOMPARE(ActiveLabels(w), activeLabels);
    // isHidden reads the button's own flag, so the result does not depend on which page around it
    // is showing.
    QVERIFY(ui->btnRefresh->isHidden());

    CVeskConf &conf = w.Conf();
    QCOMPARE(conf.refPair[1].visible, references);
    QCOMPARE(conf.orgPair[1].visible, references);
    QCOMPARE(conf.workingSpectrum->visible, working);
    QCOMPARE(w.SpectrumView()->GetDisplayMode(), displayMode);
    QCOMPARE(w.SpectrumView()->showPixelScale, pixelScale);
    QCOMPARE(w.SpectrumView()->curvePicking, mode == 1 || mode == 2);
    QCOMPARE(w.TestDisplay(), testDisplay);
    // Only the recalibration page enables its buttons.
    for (QPushButton *b : recal)
        QVERIFY2(b->isEnabled() == (mode == 3), qPrintable(b->objectName()));
}

// In every row the starting mode differs from the target, so an entry that does nothing cannot
// pass.
void TestMainWindowModes::modeEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("mode");
    QTest::newRow("btnSpecMode") << "btnSpecMode" << 0 << 1;
    QTest::newRow("btnMeasureMode") << "btnMeasureMode" << 2 << 0;
    QTest::newRow("btnMeasureMode_2") << "btnMeasureMode_2" << 1 << 0;
    QTest::newRow("actionTest_mode") << "actionTest_mode" << 0 << 2;
}

void TestMainWindowModes::modeEntries()
{
    QFETCH(QString, entry);
    QFETCH(int, from);
    QFETCH(int, mode);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.SetMode(from);
    f.timers.sleeps.clear();
    // An entry may be a button or an action. The name is looked up among the buttons first and
    // among the actions only if none is found there.
    if (auto *button = w.findChild<QAbstractButton *>(entry))
        button->click();
    else if (QAction *a = Action(w, entry))
        a->trigger();
    else
        QFAIL("no such entry");
    QCOMPARE(w.Mode(), mode);
    QCOMPARE(w.PreviousMode(), from);
    QCOMPARE(Pauses(f.timers), Sleeps{500});
}

// The action toggles between modes 0 and 2; in modes 1 and 3 it must do nothing.
void TestMainWindowModes::debugAction_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("mode");
    QTest::newRow("0 becomes 2") << 0 << 2;
    QTest::newRow("2 becomes 0") << 2 << 0;
    QTest::newRow("1 stays") << 1 << 1;
    QTest::newRow("3 stays") << 3 << 3;
}

void TestMainWindowModes::debugAction()
{
    QFETCH(int, from);
    QFETCH(int, mode);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.show();
    w.SetMode(from == 0 ? 1 : 0); // a previous mode other than the one expected
    w.SetMode(from);
    // Read after the preparation, as the reference for the rows in which nothing may change.
    const int previous = w.PreviousMode();
    const QStringList toolBars = Visible(w, kModeToolBars);
    f.timers.sleeps.clear();

    w.Form()->actionDebug->trigger();

    QCOMPARE(w.Mode(), mode);
    // Staying means no switch at all. A switch to the same mode would also leave Mode unchanged,
    // but it would pause and overwrite the previous mode.
    if (mode == from) {
        QCOMPARE(w.PreviousMode(), previous);
        QVERIFY(f.timers.sleeps.empty());
        QCOMPARE(Visible(w, kModeToolBars), toolBars);
    } else {
        QCOMPARE(w.PreviousMode(), from);
        QCOMPARE(Pauses(f.timers), Sleeps{500});
    }
}

void TestMainWindowModes::analysisWithoutNetDir_data()
{
    QTest::addColumn<QString>("netDir");
    QTest::addColumn<bool>("deviceConfigBar");
    // Without a network folder the definition is fetched from the device;
    // the fetch fails here (its window is closed), and the switch completes
    // all the same.
    QTest::newRow("no netdir") << "" << false;
    QTest::newRow("netdir set") << "net" << true;
}

void TestMainWindowModes::analysisWithoutNetDir()
{
    QFETCH(QString, netDir);
    QFETCH(bool, deviceConfigBar);
    MainWindowFixture f;
    // Set before the window is made, so that it already finds the network folder when it starts.
    QVERIFY(f.SetInitValues({{QStringLiteral("netdir"), netDir}}));
    MainWindow &w = f.Make();
    w.show();
    // The case rests on this: no definition is loaded when the analysis mode is entered.
    QVERIFY(!w.NetworkDetector().loaded);
    f.timers.sleeps.clear();

    w.SetMode(1);

    QCOMPARE(w.Mode(), 1);
    QCOMPARE(Pauses(f.timers), Sleeps{500});
    QVERIFY(w.Form()->specToolBar->isVisible());
    QVERIFY(w.Form()->specBar->isVisible());
    QCOMPARE(w.Form()->deviceConfigToolBar->isVisible(), deviceConfigBar);
    // The failed fetch leaves exactly one message, recognised below by its title; with a network
    // folder nothing may be asked.
    QCOMPARE(f.ui.questions.size(), deviceConfigBar ? 0 : 1);
    if (!deviceConfigBar)
        QCOMPARE(f.ui.questions.first().title, QStringLiteral("NetSyncDialog"));

    // Leaving the analysis mode hides the device-configuration bar again.
    w.SetMode(0);
    QVERIFY(!w.Form()->deviceConfigToolBar->isVisible());
}

// The highlighted spectrum is copied only on leaving the analysis mode. Each of the other two rows
// takes away one condition, the highlight or the starting mode, and expects no copy.
void TestMainWindowModes::selectedSpectrumIntoWorking_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("highlight");
    QTest::addColumn<bool>("copied");
    QTest::newRow("from analysis, highlighted") << 1 << true << true;
    QTest::newRow("from analysis, none highlighted") << 1 << false << false;
    QTest::newRow("from test mode, highlighted") << 2 << true << false;
}

// Leaving the analysis mode takes the values of the highlighted spectrum into the working one, but
// not its name. That is why the two get different names and values here.
void TestMainWindowModes::selectedSpectrumIntoWorking()
{
    QFETCH(int, from);
    QFETCH(bool, highlight);
    QFETCH(bool, copied);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    CVeskConf &conf = w.Conf();
    CSpectrum *working = conf.workingSpectrum;
    working->name = QStringLiteral("Live");
    const int pixels = working->PixelCount();
    QVERIFY(pixels > 0);

    // Made with the working spectrum's pixel count, so that the two can be compared pixel by
    // pixel.
    CSpectrum sample(pixels);
    sample.name = QStringLiteral("Sample");
    sample.Clear(0, 0.0f);
    for (int i = 0; i < pixels; ++i) {
        // Each pixel gets its own value, pixel 5 for example 1005 raw and 0.05 normalized, so a
        // shifted or partial copy would be noticed.
        sample.raw.Values()[i] = 1000u + unsigned(i);
        sample.normalized.Values()[i] = 0.01f * float(i);
    }
    // The starting mode is entered before the sample is added, so only the later switch to mode 0
    // can act on the highlight.
    w.SetMode(from);
    conf.Add(&sample);
    if (highlight) {
        conf.Highlight(&sample, false, false);
        QCOMPARE(conf.Highlighted(), &sample);
    }
    // Copied by value and taken last, after the highlight, so any difference found later comes
    // from the switch.
    const QList<unsigned> rawBefore(working->raw.Values(), working->raw.Values() + pixels);

    w.SetMode(0);

    const QList<unsigned> rawAfter(working->raw.Values(), working->raw.Values() + pixels);
    const QList<unsigned> sampleRaw(sample.raw.Values(), sample.raw.Values() + pixels);
    if (copied) {
        QCOMPARE(rawAfter, sampleRaw);
        // The last pixel stands for the normalized values; a copy that ends early would miss it.
        QCOMPARE(working->normalized.Values()[pixels - 1], sample.normalized.Values()[pixels - 1]);
    } else {
        QCOMPARE(rawAfter, rawBefore);
    }
    QCOMPARE(working->name, QStringLiteral("Live"));
    QCOMPARE(sample.name, QStringLiteral("Sample"));
    // The sample lives on the stack and is destroyed before the fixture, so the configuration must
    // let go of its pointer first.
    conf.Remove(&sample);
}

// The list of types is applied one after the other, and an empty list checks the window as it
// starts. The text column names the layout the action would switch to, not the one shown.
void TestMainWindowModes::interfaceType_data()
{
    QTest::addColumn<bool>("analyse");     // actionAnalyse_Measures_in_WQM
    QTest::addColumn<QList<int>>("types"); // applied in order after start-up
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("monitorChecked");
    QTest::addColumn<QString>("monitorText");
    QTest::addColumn<bool>("analysisVisible");
    QTest::addColumn<bool>("bottomBar2");
    QTest::newRow("start-up: monitor")
        << true << QList<int>{} << 0 << true << "Switch to Analyze-Mode" << false << false;
    // Type 1 is applied again because the analysing action is changed only after start-up. This is
    // the only row in which bottomBar2 takes the place of bottomBar.
    QTest::newRow("monitor, not analysing")
        << false << QList<int>{1} << 0 << true << "Switch to Analyze-Mode" << false << true;
    QTest::newRow("analysis") << true << QList<int>{2} << 1 << false << "Switch to Monitor-Mode"
                              << true << false;
    QTest::newRow("analysis, not analysing")
        << false << QList<int>{2} << 1 << false << "Switch to Monitor-Mode" << true << false;
    // The way back must undo all that the analysis layout showed; the expected values equal those
    // of the start-up row.
    QTest::newRow("analysis, then monitor")
        << true << QList<int>{2, 1} << 0 << true << "Switch to Analyze-Mode" << false << false;
}

void TestMainWindowModes::interfaceType()
{
    QFETCH(bool, analyse);
    QFETCH(QList<int>, types);
    QFETCH(int, mode);
    QFETCH(bool, monitorChecked);
    QFETCH(QString, monitorText);
    QFETCH(bool, analysisVisible);
    QFETCH(bool, bottomBar2);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.show();
    Ui::MainWindow *ui = w.Form();
    // Set before the types are applied, because the layout switch is what chooses between the two
    // bottom bars by it.
    ui->actionAnalyse_Measures_in_WQM->setChecked(analyse);
    f.timers.sleeps.clear();
    for (int type : types)
        w.SetInterfaceType(type);

    QCOMPARE(w.InterfaceType(), types.isEmpty() ? 1 : types.last());
    QCOMPARE(w.Mode(), mode);
    // Every layout switch is one mode switch.
    QCOMPARE(Pauses(f.timers), QVector<int>(types.size(), 500).toList());
    QCOMPARE(ui->actionMonitorMode->isChecked(), monitorChecked);
    QCOMPARE(ui->actionMonitorMode->text(), monitorText);
    QCOMPARE(ui->actionMonitorMode->toolTip(), monitorText);
    for (const QString &name : kAnalysisActions) {
        QAction *a = Action(w, name);
        QVERIFY(a);
        QVERIFY2(a->isVisible() == analysisVisible, qPrintable(name));
    }
    // A menu in the menu bar is shown or hidden through its menuAction; visibility of the QMenu
    // itself only tells whether it is popped up.
    QCOMPARE(ui->menuDisplay_Spectra_as->menuAction()->isVisible(), analysisVisible);
    QCOMPARE(ui->menuShow_Results->menuAction()->isVisible(), analysisVisible);
    // Device switching needs the device-configuration switch, which no
    // network folder sets.
    QVERIFY(!ui->actionSelect_Next_Device->isVisible());
    QVERIFY(!ui->actionSelect_Prev_Device->isVisible());
    QVERIFY(!ui->topBar->isVisible());
    QVERIFY(!ui->calBar->isVisible());
    QVERIFY(!ui->specToolsBar->isVisible());
    QCOMPARE(ui->specBar->currentIndex(), 1);
    QCOMPARE(ui->bottomBar2->isVisible(), bottomBar2);
    // The two bottom bars exclude each other: exactly one is visible in every row.
    QCOMPARE(ui->bottomBar->isVisible(), !bottomBar2);
    QCOMPARE(ui->specBar->isVisible(), analysisVisible);
    // Checked for the analysis layout only; for the monitor layout this test says nothing about
    // these three.
    if (analysisVisible) {
        QVERIFY(ui->mainToolBar->isVisible());
        QVERIFY(ui->menuEdit->menuAction()->isVisible());
        QVERIFY(ui->btnRecal->isHidden());
    }
}

void TestMainWindowModes::windowTitle()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    // Written out in full, version included, so the text has to follow when the title's version
    // changes.
    const QString title = QStringLiteral("Zerak Communication Module 3.3.6 -   New Measurement");
    QCOMPARE(w.windowTitle(), title);
    // Emptied so that the type change has to build the title again; otherwise the one from
    // start-up would pass the second check.
    w.setWindowTitle(QString());
    w.SetInterfaceType(2);
    QCOMPARE(w.windowTitle(), title);
}

void TestMainWindowModes::monitorModeAction_data()
{
    QTest::addColumn<int>("winSound");
    QTest::addColumn<bool>("toMonitor");
    QTest::addColumn<int>("beeps");
    QTest::newRow("to analysis, sound on") << 1 << false << 1;
    QTest::newRow("to analysis, sound off") << 0 << false << 0;
    QTest::newRow("to monitor, sound on") << 1 << true << 1;
    QTest::newRow("to monitor, sound off") << 0 << true << 0;
}

// Triggering the checkable action flips it, and interface type, mode and main tool bar have to
// follow. The sound setting decides on the beep alone.
void TestMainWindowModes::monitorModeAction()
{
    QFETCH(int, winSound);
    QFETCH(bool, toMonitor);
    QFETCH(int, beeps);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.show();
    Ui::MainWindow *ui = w.Form();
    // The window starts in the monitor layout, so it has to leave it before it can return. The
    // tool bar is hidden by hand to prove that the switch shows it again.
    if (toMonitor) {
        w.SetInterfaceType(2);
        ui->mainToolBar->hide();
    }
    QVERIFY(w.Conf().SetSetting(EKey::PlayWinSound, winSound));
    // Taken after the preparation, so only beeps from the action are counted.
    const int before = f.sounds.Beeps();

    ui->actionMonitorMode->trigger();

    QCOMPARE(f.sounds.Beeps() - before, beeps);
    QCOMPARE(ui->actionMonitorMode->isChecked(), toMonitor);
    QCOMPARE(w.InterfaceType(), toMonitor ? 1 : 2);
    QCOMPARE(w.Mode(), toMonitor ? 0 : 1);
    QVERIFY(ui->mainToolBar->isVisible());
}

// States 0 and 9 have no text of their own and must leave the earlier one. Only 3 and 4 show the
// busy image, and only 7 pauses, so that its text can be read.
void TestMainWindowModes::calibrationStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<int>("pause");
    const QString kept = QStringLiteral("earlier text");
    QTest::newRow("0") << 0 << kept << false << 0;
    QTest::newRow("1") << 1 << "Measure now\nReference-Sample\nPress trigger!" << false << 0;
    QTest::newRow("2") << 2 << "Hold trigger..." << false << 0;
    QTest::newRow("3") << 3 << "Recalibration running..." << true << 0;
    QTest::newRow("4") << 4 << "Recalibration running..." << true << 0;
    QTest::newRow("5") << 5 << "Dark measurement\nnow running..." << false << 0;
    QTest::newRow("6") << 6 << "Dark measurement\nnow running..." << false << 0;
    QTest::newRow("7") << 7 << "Saved as new\nreference spectrum!" << false << 1000;
    QTest::newRow("unknown") << 9 << kept << false << 0;
}

// The state is set behind the calibrator's back and the window's handler is called directly, so
// only the display is tested. The value 1 it returns means handled; a foreign machine gets 0.
void TestMainWindowModes::calibrationStates()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    QFETCH(bool, busy);
    QFETCH(int, pause);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.SetMode(1);
    w.SetMode(3);
    // A value other than 0, so that the check at the end can tell whether the scan state was
    // reset, as calibrationEnd expects for state 8.
    w.SetScanActive(1);
    QVERIFY(w.SpectrumView()->SetText(6, QStringLiteral("earlier text"), 0));
    // Preset to the opposite of the expected value, so the handler has to write it. This goes for
    // states 0 and 9 too: they keep the text but turn the image off.
    w.SpectrumView()->showBusyImage = !busy;
    f.timers.sleeps.clear();
    QString shownDuringPause;
    // Records label 6 when a pause begins. In state 7 the text has to be up by then, since one set
    // after the pause would come a second too late.
    PauseWatch watch(f.timers, [&w, &shownDuringPause](int) { shownDuringPause = Label6(w); });

    StateAccess::Set(w.Calibrator(), state);
    QCOMPARE(w.OnStateChanged(&w.Calibrator()), 1);

    QCOMPARE(Label6(w), text);
    QCOMPARE(w.SpectrumView()->showBusyImage, busy);
    QCOMPARE(Pauses(f.timers), pause ? Sleeps{pause} : Sleeps{});
    if (pause)
        QCOMPARE(shownDuringPause, text);
    // Only state 8 closes the calibration.
    QCOMPARE(w.Mode(), 3);
    QCOMPARE(w.ScanActive(), 1);
}

// Here no window method is called by hand: if the window were not registered with its calibrator,
// the label would keep its old text.
void TestMainWindowModes::calibrationStartReachesWindow()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    // A start goes through the calibrator's own notification to the window.
    w.Calibrator().Start(13, 2000);
    QCOMPARE(w.Calibrator().State(), 1);
    QCOMPARE(Label6(w), QStringLiteral("Measure now\nReference-Sample\nPress trigger!"));
    QVERIFY(!w.SpectrumView()->showBusyImage);
}

void TestMainWindowModes::calibrationEnd_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no message") << ""
                                << "Stop triggering!";
    QTest::newRow("dark too high") << "Dark too high!\nRepeat Recalibration!"
                                   << "Dark too high!\nRepeat Recalibration!";
}

// Runs a calibration from its start to its end, which here comes through SetMessage. The window
// must show the text, return to the mode before the recalibration page and reset everything the
// calibration used. The order counts: text, 2000 ms pause, switch with its 500 ms pause, and only
// then an empty label.
void TestMainWindowModes::calibrationEnd()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.show();
    CVeskConf &conf = w.Conf();
    // The start walks the gain to the stored step count; the end stores the
    // driver's count, whatever the setting holds by then.
    QVERIFY(conf.SetSetting(EKey::AutoGainValue, 37));
    // The analysis mode comes first so that the recalibration page has a previous mode to return
    // to; the end is expected in mode 1.
    w.SetMode(1);
    w.SetMode(3); // the recalibration page, as the device asks for it
    w.Calibrator().Start(13, 2000);
    QCOMPARE(w.Calibrator().State(), 1);
    QVERIFY(conf.SetSetting(EKey::AutoGainValue, 5));
    // From here to the 777 each value is set to something the end must change; left at their
    // defaults, the checks would pass without any reset.
    w.SetScanActive(2);
    w.SpectrumView()->showBusyImage = true;
    CSpectrum *working = conf.workingSpectrum;
    working->raw.Values()[0] = 777;
    f.timers.sleeps.clear();
    QStringList seen;
    {
        // Joins each pause with the text shown at its beginning, "2000:Stop triggering!" for
        // example, so one list proves both the order and the display.
        PauseWatch watch(f.timers, [&w, &seen](int ms) {
            seen << QStringLiteral("%1:%2").arg(ms).arg(Label6(w));
        });
        // Takes the calibrator to state 8 and, through its notification, runs the window's whole
        // closing sequence before it returns.
        w.Calibrator().SetMessage(message, true);
    }

    QCOMPARE(w.Calibrator().State(), 8);
    // The message stays up for the 2 s pause and through the switch back.
    QCOMPARE(seen, QStringList({QStringLiteral("2000:") + shown, QStringLiteral("500:") + shown}));
    QCOMPARE(Pauses(f.timers), (Sleeps{2000, 500}));
    QCOMPARE(w.Mode(), 1);
    QCOMPARE(w.PreviousMode(), 3);
    QCOMPARE(w.ScanActive(), 0);
    // Empty only now: during the 500 ms of the switch the text was still up, as the second entry
    // of seen shows.
    QCOMPARE(Label6(w), QString());
    QVERIFY(!w.SpectrumView()->showBusyImage);
    // The working spectrum is cleared at the end, raw values to 0 and normalized ones to 0.5.
    QCOMPARE(working->raw.Values()[0], 0u);
    QCOMPARE(working->normalized.Values()[0], 0.5f);
    // Checked twice, in the configuration in use and in the stored value, because the next
    // start-up has only the latter.
    QCOMPARE(conf.IntSetting(EKey::AutoGainValue), 37);
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("auto_gain_value")).toInt(), 37);
    QVERIFY(w.Form()->specToolBar->isVisible());
}

// States with a visible effect if they were taken for the calibrator's own: 3 sets text and busy
// image, 7 sets a text and pauses, 8 closes the calibration.
void TestMainWindowModes::otherStateMachineIgnored_data()
{
    QTest::addColumn<int>("state");
    QTest::newRow("3") << 3;
    QTest::newRow("7") << 7;
    QTest::newRow("8") << 8;
}

// The handler must tell machines apart by their identity, not by their state. Everything state 3,
// 7 or 8 would alter is given a marked value first and must still have it at the end.
void TestMainWindowModes::otherStateMachineIgnored()
{
    QFETCH(int, state);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.SetMode(1);
    w.SetMode(3);
    w.SetScanActive(4);
    QVERIFY(w.SpectrumView()->SetText(6, QStringLiteral("untouched"), 0));
    w.SpectrumView()->showBusyImage = true;
    f.timers.sleeps.clear();
    // Same state number in the window's own calibrator: the other machine's
    // state must not be confused with it.
    StateAccess::Set(w.Calibrator(), state);

    CStateMachine other(&w);
    StateAccess::Set(other, state);
    // The foreign machine is tried both ways, by a direct call, whose 0 means not handled, and by
    // its own notification.
    QCOMPARE(w.OnStateChanged(&other), 0);
    other.Notify();

    QCOMPARE(Label6(w), QStringLiteral("untouched"));
    QVERIFY(w.SpectrumView()->showBusyImage);
    QVERIFY(f.timers.sleeps.empty());
    QCOMPARE(w.Mode(), 3);
    QCOMPARE(w.PreviousMode(), 1);
    QCOMPARE(w.ScanActive(), 4);
    // Puts the calibrator back to state 0 before the fixture takes the window down, since the
    // state above was forced on it without a calibration.
    StateAccess::Set(w.Calibrator(), 0);
}

#include "tst_mainwindowmodes.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowModes)
