// The device actions of the main window against a scripted device on
// loopback: the link comes up the real way (discovery, announcement, TCP),
// and every package is compared byte for byte with what the device gets.
#include "core/xmlsettings.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/appsettingsdlg.h"
#include "link/linkendpoints.h"
#include "link/uisyncnames.h"
#include "link/zerakclient.h"
#include "tests/app/linkedwindow.h"
#include "tests/support/link/decodepackage.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/link/flakesscan.h"
#include "tests/support/testutil.h"
#include "ui_mainwindow.h"
#include "view/spectrumwidget.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

using linkedwindow::CLinkedWindow;
using linkedwindow::Control;
using linkedwindow::Fire;
using linkedwindow::NoDeviceWarnings;

namespace {

// Builds the expected bytes of a sync that carries a value. The true flag says a value follows; a
// bool passed as value becomes 1 or 0, as with the checked states in the freeze test.
QByteArray Sync(const QString &name, int value)
{
    return DevicePackage::UiSyncPackage(name, true, value);
}

// The same package for a sync without a value: the flag is false and 0 merely fills the argument.
// The table's withValue decides which of the two a row of sends() expects.
QByteArray SyncWithoutValue(const QString &name)
{
    return DevicePackage::UiSyncPackage(name, false, 0);
}

// The name the table says the action's slot sends.
QString SentBy(const char *action)
{
    // Walks the table by the sending action and returns the name that goes out, which may differ
    // from the action's own. Entries without a sender are passed over, and the first match wins.
    for (const CUiSyncNames::Entry &e : CUiSyncNames::Entries()) {
        if (e.sentBy && qstrcmp(e.sentBy, action) == 0)
            return QString::fromLatin1(e.name);
    }
    // An action the table does not know gives an empty name, so a comparison with a real name
    // fails instead of passing unnoticed.
    return QString();
}

// The device reports a run of its own and the window takes it.
bool DeviceBeginsRun(CLinkedWindow &l)
{
    // Counts the started packages that reach the window's client. The connection is bound to the
    // local object listening, so it ends with this function; the lambda holds references to locals
    // and must not outlive them. Declared after started, listening is also destroyed before it.
    int started = 0;
    QObject listening;
    QObject::connect(&l.f.window->Client(), &CZerakClient::packedReceived, &listening,
                     [&](QTcpSocket *, const QByteArray &frame) {
                         started += DecodePackage(frame).type == VSK_PKG_MEASURE_STARTED ? 1 : 0;
                     });
    // The order matters: first the start with its area, then the word that the measurement has
    // begun. The wait of up to 20 seconds needs both the arrival of exactly one such package and
    // the window's own state, since receiving a frame does not yet prove it was acted on. A failed
    // send ends the chain without waiting.
    return l.peer.SendPackage(DevicePackage::StartMeasurePackage(flakesscan::kArea, true))
           && l.peer.SendPackage(DevicePackage::Request(VSK_PKG_MEASURE_STARTED))
           && QTest::qWaitFor([&] { return started == 1 && l.f.window->MeasuringOnDevice(); },
                              20000);
}

// Gives the kinds of the questions asked from index from on. Callers note questions.size() before
// a step and pass it here, so earlier questions do not count; an index equal to the size gives an
// empty list.
QStringList KindsSince(const ScriptedUi &ui, int from)
{
    QStringList kinds;
    for (int i = from; i < ui.questions.size(); ++i)
        kinds << ui.questions[i].kind;
    return kinds;
}

} // namespace

// Each slot named with _data fills the rows for the slot of the same name, which Qt Test runs once
// per row. The class holds no state: every test builds its own window, with a scripted device
// through CLinkedWindow or without one through MainWindowFixture. A new test has to do the same,
// or rows begin to depend on each other.
class TestMainWindowDeviceActions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and before each data row, so settings stored by one row
    // do not reach the next. If the check in it fails, that row is not run.
    void init();

    void startUpSendsNoTimeChoice();
    void sends_data();
    void sends();
    void remoteNetButtonStaysUnchecked_data();
    void remoteNetButtonStaysUnchecked();
    void captureScreenBeeps_data();
    void captureScreenBeeps();
    void analyseSwitchesBottomBars_data();
    void analyseSwitchesBottomBars();
    void laserOrHeadTool_data();
    void laserOrHeadTool();
    void zoomWithoutDevice_data();
    void zoomWithoutDevice();
    void freezeLiveSpectrum_data();
    void freezeLiveSpectrum();
    void onlineModeIsLocal();
    void deviceSyncIsNotSentBack_data();
    void deviceSyncIsNotSentBack();
    void testCommandsWaitForTheRun_data();
    void testCommandsWaitForTheRun();
    void screenCaptureTimesOut_data();
    void screenCaptureTimesOut();
    void screenCaptureSentOnlyWhenSaved_data();
    void screenCaptureSentOnlyWhenSaved();
    void aboutNamesTheConnectedDevice();
    void aboutOnlyTheDeviceLinkedNow_data();
    void aboutOnlyTheDeviceLinkedNow();
};

void TestMainWindowDeviceActions::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
}

// Looks at the packages of the start from two sides: the three queries must be among the frames,
// and no control package may carry one of the three set commands. A menu that sends its preset
// while the window is being built would overwrite the device's own times and fail here.
void TestMainWindowDeviceActions::startUpSendsNoTimeChoice()
{
    CLinkedWindow l;
    QVERIFY(l.Ready());
    QVERIFY(l.MakeLinked());

    // The greeting asks for the three times; none is set while starting.
    QVERIFY(l.frames.contains(Control(VSK_CTRL_WARMUP_TIME, 0)));
    QVERIFY(l.frames.contains(Control(VSK_CTRL_COOLDOWN_TIME, 0)));
    QVERIFY(l.frames.contains(Control(VSK_CTRL_BLINK_PERIOD, 0)));
    // The field b of a control package holds its command number. All control packages received so
    // far are checked, and the message prints the number of the one that should not have been
    // sent.
    for (const CDevicePeer::Received &r : l.peer.PackagesOfType(VSK_PKG_DEVICE_CONTROL)) {
        QVERIFY2(r.package.b != VSK_CTRL_SET_WARMUP_TIME
                     && r.package.b != VSK_CTRL_SET_COOLDOWN_TIME
                     && r.package.b != VSK_CTRL_SET_BLINK_PERIOD,
                 qPrintable(QString::number(r.package.b)));
    }
    QCOMPARE(NoDeviceWarnings(l.f.ui), 0);
}

// Each row names an object, how it is fired, and what the device must get in two situations: with
// the link up, and with the link flag down while the connection is still open. The lists are
// compared whole, so the order and the number of packages count as well as their bytes.
void TestMainWindowDeviceActions::sends_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("state"); // checked state; -1: triggered or clicked
    QTest::addColumn<QByteArrayList>("linked");
    QTest::addColumn<QByteArrayList>("unlinked"); // link flag down, connection open
    QTest::addColumn<int>("warnings");            // with the link flag down

    const QByteArrayList none;
    // A control command is one package over a link that is up. With the flag down it is held back
    // and the user gets one warning, hence the empty list and the 1.
    auto control = [&none](const char *row, const char *object, int state, int command, int value) {
        QTest::newRow(row) << QString::fromLatin1(object) << state
                           << QByteArrayList{Control(command, value)} << none << 1;
    };
    // The command numbers are written as plain numbers here, so these rows do not follow a changed
    // constant: a renumbered command makes them fail.
    control("go home", "actionGoHome", -1, 1, 0);
    control("motor on", "actionEnableMotor", 1, 7, 1);
    control("motor off", "actionEnableMotor", 0, 7, 0);
    control("scanning on", "actionScanOn", 1, 9, 1);
    control("scanning off", "actionScanOn", 0, 9, 0);
    control("power off", "actionPower", -1, 6, 0);
    control("laser on", "actionToggle_Laser", 1, 10, 1);
    control("laser off", "actionToggle_Laser", 0, 10, 0);
    control("warm-up off", "actionSetWarmUpTime", -1, 11, 0);
    // The times go out in seconds although the menu counts minutes: 5 min is 5 * 60 = 300, 7 min
    // is 420 and the cool-down of 30 min is 1800. Off and never are both sent as 0.
    control("warm-up 5 min", "action5_min", -1, 11, 300);
    control("warm-up 7 min", "action7_min", -1, 11, 420);
    control("cool-down never", "action_cool_never", -1, 12, 0);
    control("cool-down 30 min", "action_cool_30_min", -1, 12, 1800);
    control("blinking 200", "actionLaserBlink_200", -1, 13, 200);
    control("blinking 1000", "actionLaserBlink_1000", -1, 13, 1000);
    control("cancel warm-up", "actionCancel_Warmup", -1, 18, 0);
    control("next template outside a batch stops", "actionNext_Template", -1, 3, 0);
    control("test mode on", "actionStart_Testmode", 1, 19, 1);
    control("test mode off", "actionStart_Testmode", 0, 19, 0);

    // One trigger sends two packages, the scan parameters first and the command for the area after
    // them. With the link flag down both are held back and each brings its own warning, so this
    // row expects 2.
    QTest::newRow("check scan area")
        << "actionCheckScanArea" << -1
        << QByteArrayList{linkedwindow::DefaultScanParameters(), Control(8, 0)} << none << 2;
    QTest::newRow("calibration") << "actionStart_Calibration" << -1
                                 << QByteArrayList{DevicePackage::Request(18)} << none << 1;
    QTest::newRow("calibration at home")
        << "actionRecalibrationAtHome" << -1
        << QByteArrayList{DevicePackage::RecalibrateAtHomePackage(6, 6)} << none << 1;
    QTest::newRow("capture screen")
        << "actionCapture_Screen" << -1 << QByteArrayList{DevicePackage::Request(12)} << none << 1;
    // The name in the package comes from the button's DETECTOR property, which sends() sets before
    // firing. The text here and the one set there must stay the same.
    QTest::newRow("select the device's net")
        << "btnRemoteNet1" << -1
        << QByteArrayList{DevicePackage::FilePackage(20, 0, QStringLiteral("pls:Nylon"))} << none
        << 1;

    // Requests have no link test of their own.
    auto request = [](const char *row, const char *object, int state, int type, int argument) {
        // The same list stands for both situations: a request still goes out while the link flag
        // is down, as long as the connection is open, and brings no warning.
        const QByteArrayList sent{DevicePackage::Request(type, argument)};
        QTest::newRow(row) << QString::fromLatin1(object) << state << sent << sent << 0;
    };
    // The argument is not simply the checked state: analysing here sends 1 and analysing on the
    // device sends 2. The sound request below uses 1 and 0, where 1 means the sound is disabled.
    request("analyse here", "actionAnalyse_Measures_in_WQM", 1, 41, 1);
    request("analyse on the device", "actionAnalyse_Measures_in_WQM", 0, 41, 2);
    request("sound off", "actionDisable_SP_Sound", 1, 47, 1);
    request("sound on", "actionDisable_SP_Sound", 0, 47, 0);

    // Syncs go only over a link that is up, and without a warning.
    auto sync = [&none](const char *row, const char *object, int state, const QByteArray &sent) {
        QTest::newRow(row) << QString::fromLatin1(object) << state << QByteArrayList{sent} << none
                           << 0;
    };
    // Every forwarder of the table the dispatcher takes syncs by; the two
    // calibrations go by each other's names on the device.
    for (const CUiSyncNames::Entry &e : CUiSyncNames::Entries()) {
        // An entry without a sender is a name that no slot of the window sends, so there is
        // nothing to fire and no row for it.
        if (!e.sentBy)
            continue;
        const QString name = QString::fromLatin1(e.name);
        // Without a value there is one row, fired with -1, that is triggered and not set to a
        // state. The object is looked up by e.sentBy while the package carries e.name; for the
        // calibrations the two differ.
        if (!e.withValue) {
            sync(e.sentBy, e.sentBy, -1, SyncWithoutValue(name));
            continue;
        }
        // A sync with a value is tried in both states, so an action X gives the rows "X checked"
        // and "X unchecked", expecting 1 and 0 in the package.
        for (int checked : {1, 0}) {
            const QByteArray row = QByteArray(e.sentBy) + (checked ? " checked" : " unchecked");
            sync(row.constData(), e.sentBy, checked, Sync(name, checked));
        }
    }
    // The rows above follow the table; these names are the device's.
    QCOMPARE(SentBy("actionStart_Laser_Calibration"),
             QStringLiteral("actionStart_Offset_Calibration"));
    // The other half of the swap. Because the rows above take their expectation from the table, a
    // wrong name in it would be expected and sent alike; only these two fixed comparisons would
    // show it.
    QCOMPARE(SentBy("actionStart_Offset_Calibration"),
             QStringLiteral("actionStart_Laser_Calibration"));

    // Switching the online mode sends nothing in either situation and warns about nothing.
    QTest::newRow("online mode") << "actionSet_Online_Mode" << 1 << none << none << 0;
}

// Fires the same object twice in one window: first with the link up, then with only the link flag
// taken down. The second half starts from the state the first one left.
void TestMainWindowDeviceActions::sends()
{
    QFETCH(QString, object);
    QFETCH(int, state);
    QFETCH(QByteArrayList, linked);
    QFETCH(QByteArrayList, unlinked);
    QFETCH(int, warnings);

    CLinkedWindow l;
    QVERIFY(l.Ready());
    QVERIFY(l.MakeLinked());
    MainWindow &w = *l.f.window;
    // Set in every row, though only the row that clicks this button needs it. Without the property
    // the slot would have no name to put into its package.
    w.Form()->btnRemoteNet1->setProperty("DETECTOR", QStringLiteral("pls:Nylon"));

    QByteArrayList sent;
    // Collect runs the action and replaces the content of sent with the frames of that step, so
    // the greeting and the first half do not show up in later comparisons.
    QVERIFY(l.Collect([&] { Fire(w, object, state); }, &sent));
    QCOMPARE(sent, linked);
    QCOMPARE(NoDeviceWarnings(l.f.ui), 0);

    // Only the flag goes down. The two checks below make sure of that: were the connection closed
    // as well, a missing package would prove nothing about the test of the link, and the requests
    // could not arrive at all.
    l.DropLinkFlag();
    QVERIFY(!w.Link().Up());
    QVERIFY(w.Client().IsConnected());
    QVERIFY(l.Collect([&] { Fire(w, object, state); }, &sent));
    QCOMPARE(sent, unlinked);
    QCOMPARE(NoDeviceWarnings(l.f.ui), warnings);
    // The total equals the number of warnings, so no other question or dialog came up in either
    // half of the test.
    QCOMPARE(l.f.ui.questions.size(), warnings);
}

void TestMainWindowDeviceActions::remoteNetButtonStaysUnchecked_data()
{
    QTest::addColumn<bool>("deviceAnswers");
    QTest::newRow("no device answers") << false;
    QTest::newRow("linked") << true;
}

// Runs the click with a linked device and with none that answers. In both cases the button must
// end up unchecked; only the package or the warning differs.
void TestMainWindowDeviceActions::remoteNetButtonStaysUnchecked()
{
    QFETCH(bool, deviceAnswers);
    CLinkedWindow l;
    QVERIFY(l.Ready());
    // Has to be set before the window is made, because the window looks for its device when it
    // starts. Without an answer MakeLinked could not succeed, so the window is then made directly.
    l.peer.answerDiscovery = deviceAnswers;
    if (deviceAnswers)
        QVERIFY(l.MakeLinked());
    else
        l.f.Make();
    MainWindow &w = *l.f.window;
    QCOMPARE(w.Link().Up(), deviceAnswers);
    QPushButton *button = w.Form()->btnRemoteNet2;
    button->setProperty("DETECTOR", QStringLiteral("net:Textile"));
    QVERIFY(button->isCheckable());
    // Drops the frames of the greeting, so that whatever is found afterwards was caused by the
    // click.
    l.frames.clear();

    // A click on a checkable button checks it by itself, so the slot has to take the check back.
    // The test for isCheckable above keeps this meaningful: a plain button would stay unchecked
    // without any slot.
    button->click();

    // The device checks the button once it has switched.
    QVERIFY(!button->isChecked());
    QCOMPARE(NoDeviceWarnings(l.f.ui), deviceAnswers ? 0 : 1);
    QCOMPARE(l.f.ui.questions.size(), deviceAnswers ? 0 : 1);
    if (deviceAnswers) {
        // The package travels over the connection and arrives some time after the click returns,
        // so the comparison is repeated until it holds or times out.
        QTRY_COMPARE(l.frames, QByteArrayList{DevicePackage::FilePackage(
                                   20, 0, QStringLiteral("net:Textile"))});
    } else {
        // Without a connection there is nothing to wait for. The peer's record is checked as well
        // as the collected frames, so the selection cannot have come in by either way.
        QVERIFY(!w.Client().IsConnected());
        QVERIFY(l.peer.PackagesOfType(VSK_PKG_SELECT_NET).isEmpty());
        QVERIFY(l.frames.isEmpty());
    }
}

void TestMainWindowDeviceActions::captureScreenBeeps_data()
{
    QTest::addColumn<int>("sound"); // "play_win_sound"
    QTest::addColumn<bool>("linked");
    QTest::addColumn<int>("beeps");
    QTest::newRow("sound on, linked") << 1 << true << 1;
    QTest::newRow("sound off, linked") << 0 << true << 0;
    QTest::newRow("sound on, link flag down") << 1 << false << 0;
}

// The beep needs both the setting and a link that is up. The request itself does not depend on the
// sound: with the sound off and the link up it is still sent.
void TestMainWindowDeviceActions::captureScreenBeeps()
{
    QFETCH(int, sound);
    QFETCH(bool, linked);
    QFETCH(int, beeps);
    CLinkedWindow l;
    QVERIFY(l.Ready());
    QVERIFY(l.MakeLinked());
    MainWindow &w = *l.f.window;
    // Changed after the window is up and linked, so the slot has to look at the setting at the
    // moment of the capture and not at a copy from the start.
    w.Conf().SetSetting(EKey::PlayWinSound, sound);
    if (!linked)
        l.DropLinkFlag();
    // Only the difference counts, since the start or the linking may have beeped already.
    const int before = l.f.sounds.Beeps();

    QByteArrayList sent;
    QVERIFY(l.Collect([&] { w.Form()->actionCapture_Screen->trigger(); }, &sent));

    QCOMPARE(l.f.sounds.Beeps() - before, beeps);
    QCOMPARE(sent, linked ? QByteArrayList{DevicePackage::Request(12)} : QByteArrayList());
    QCOMPARE(NoDeviceWarnings(l.f.ui), linked ? 0 : 1);
}

void TestMainWindowDeviceActions::analyseSwitchesBottomBars_data()
{
    QTest::addColumn<int>("interfaceType");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("bottomBar");
    QTest::addColumn<bool>("bottomBar2");
    // Both bars are shown before; only interface type 1 chooses one.
    QTest::newRow("type 1, analyse here") << 1 << true << true << false;
    QTest::newRow("type 1, analyse on the device") << 1 << false << false << true;
    QTest::newRow("type 2, analyse here") << 2 << true << true << true;
    QTest::newRow("type 2, analyse on the device") << 2 << false << true << true;
}

// Needs no device: the bars switch as soon as the action fires. The bool checked becomes 1 or 0,
// the state Fire sets.
void TestMainWindowDeviceActions::analyseSwitchesBottomBars()
{
    QFETCH(int, interfaceType);
    QFETCH(bool, checked);
    QFETCH(bool, bottomBar);
    QFETCH(bool, bottomBar2);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.SetInterfaceType(interfaceType);
    QCOMPARE(w.InterfaceType(), interfaceType);
    Ui::MainWindow *ui = w.Form();
    ui->bottomBar->show();
    ui->bottomBar2->show();

    Fire(w, QStringLiteral("actionAnalyse_Measures_in_WQM"), checked);

    // Uses isHidden because isVisible is also false for a bar whose parent window is not on the
    // screen. isHidden tells only whether the bar itself was hidden.
    QCOMPARE(!ui->bottomBar->isHidden(), bottomBar);
    QCOMPARE(!ui->bottomBar2->isHidden(), bottomBar2);
    // A request has no link test: nothing to warn about. (The analysis
    // layout's mode fetches the definition from the device in a window of
    // its own.)
    for (const ScriptedUi::Question &q : f.ui.questions)
        QCOMPARE(q.title, QStringLiteral("NetSyncDialog"));
}

void TestMainWindowDeviceActions::laserOrHeadTool_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("tool"); // the checked head button after, if any
    QTest::addColumn<bool>("liveSpectrum");
    QTest::newRow("laser") << "actionLaser" << true << "btnLaser" << false;
    QTest::newRow("laser unchecked") << "actionLaser" << false << "" << false;
    QTest::newRow("head") << "actionMesskopf" << true << "btnMesskopf" << true;
    QTest::newRow("head unchecked") << "actionMesskopf" << false << "" << true;
}

// Checks that a tool action moves the head buttons and the live spectrum together. Unchecking the
// action leaves none of the head buttons checked, but the live state is the same as when it is
// checked.
void TestMainWindowDeviceActions::laserOrHeadTool()
{
    QFETCH(QString, action);
    QFETCH(bool, checked);
    QFETCH(QString, tool);
    QFETCH(bool, liveSpectrum);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();
    // The other tool and the opposite live state before.
    w.Buttons().head.CheckExclusive(QStringLiteral("btnScroll"));
    // Starts from the opposite of the expected state, so a slot that does nothing fails in every
    // row.
    ui->actionShowLiveSpectrum->setChecked(!liveSpectrum);
    // Comes after the line above, so that this action starts unchecked whatever the other switch
    // may have set. The two head rows then show it being checked.
    ui->actionGet_Online_Spectrum->setChecked(false);

    Fire(w, action, checked);

    // Gathers all checked buttons and not just the expected one. If btnScroll, checked above,
    // stayed on beside btnLaser, the list would hold two names and the comparison would fail.
    QStringList checkedTools;
    for (const char *name : {"btnLaser", "btnMesskopf", "btnZoomIn", "btnScroll"}) {
        if (w.Buttons().head.Button(QString::fromLatin1(name))->isChecked())
            checkedTools << QString::fromLatin1(name);
    }
    QCOMPARE(checkedTools, tool.isEmpty() ? QStringList() : QStringList{tool});
    QCOMPARE(ui->actionShowLiveSpectrum->isChecked(), liveSpectrum);
    QCOMPARE(ui->actionGet_Online_Spectrum->isChecked(), liveSpectrum);
    // Without a link the sync stays back, silently.
    QVERIFY(f.ui.questions.isEmpty());
}

void TestMainWindowDeviceActions::zoomWithoutDevice_data()
{
    QTest::addColumn<int>("maxRange"); // "display_max_range"
    QTest::addColumn<bool>("checked");
    QTest::addColumn<float>("rawHigh");
    QTest::addColumn<float>("normHigh");
    QTest::addColumn<bool>("kept");
    // Zooming in divides the full range by ten and keeps the user's zoom; zooming out restores the
    // range and drops the zoom. The division is in whole numbers: 4096 gives 409 and not 409.6.
    // Normalized values go between 0.1 and 1.0, whatever the maximum is.
    QTest::newRow("3400 in") << 3400 << true << 340.0f << 0.1f << true;
    QTest::newRow("3400 out") << 3400 << false << 3400.0f << 1.0f << false;
    QTest::newRow("4096 in") << 4096 << true << 409.0f << 0.1f << true;
    QTest::newRow("4096 out") << 4096 << false << 4096.0f << 1.0f << false;
}

void TestMainWindowDeviceActions::zoomWithoutDevice()
{
    QFETCH(int, maxRange);
    QFETCH(bool, checked);
    QFETCH(float, rawHigh);
    QFETCH(float, normHigh);
    QFETCH(bool, kept);
    MainWindowFixture f;
    // Stored before the window is made, since the window takes its display maximum from it at the
    // start; the comparison two lines below confirms that it arrived.
    QVERIFY(f.SetInitValues({{QStringLiteral("display_max_range"), maxRange}}));
    MainWindow &w = f.Make();
    QCOMPARE(w.DisplayMaximum(), maxRange);
    QVERIFY(!w.Link().Up());
    QSpectrumWidget *view = w.SpectrumView();
    view->SetDisplayMode(QSpectrumWidget::RawValues);
    // A zoom range that differs from the data range the view knows, so a
    // range change that resets the zoom shows.
    CSpectrum *live = w.LiveSpectrum();
    // Builds two different upper ends. The view is scaled to data of 50000, its zoom is fixed
    // there, and then the data rises to 60000. Afterwards the data range ends at 60000 while the
    // zoom still ends at 50000, which the two comparisons before the action confirm.
    live->raw.Fill(50000);
    view->AutoScale();
    view->SetAutoScale(true);
    view->SetValueRange(0, 1, 0.0f, 1.0f, true);
    live->raw.Fill(60000);
    view->AutoScale();
    float dataLow = 0, dataHigh = 0;
    view->GetDataRange(&dataLow, &dataHigh);
    QCOMPARE(dataHigh, 60000.0f);
    QCOMPARE(view->ValueScale().zoomHigh, 50000.0f);

    Fire(w, QStringLiteral("actionZoom_Spectrum"), checked);

    // The two values tell the cases apart: 50000 means the zoom survived the change of range,
    // 60000 means it was reset to the data.
    QCOMPARE(view->ValueScale().zoomHigh, kept ? 50000.0f : dataHigh);
    QCOMPARE(view->ValueScale().fullLow, 0.0f);
    QCOMPARE(view->ValueScale().fullHigh, rawHigh);
    // One action sets the range of both display modes. The raw one was read above; switching the
    // mode brings up the normalized one without firing again.
    view->SetDisplayMode(QSpectrumWidget::NormalizedValues);
    QCOMPARE(view->ValueScale().fullLow, 0.0f);
    QCOMPARE(view->ValueScale().fullHigh, normHigh);
    QVERIFY(f.ui.questions.isEmpty());
}

// The freeze is shared with the device only in mode 0. In mode 1 it stays in the window and
// nothing may be sent, even though the link is up.
void TestMainWindowDeviceActions::freezeLiveSpectrum_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("sync"); // sent to the device
    QTest::newRow("spectrum mode, freeze") << 1 << true << false;
    QTest::newRow("spectrum mode, thaw") << 1 << false << false;
    QTest::newRow("measure mode, freeze") << 0 << true << true;
    QTest::newRow("measure mode, thaw") << 0 << false << true;
}

void TestMainWindowDeviceActions::freezeLiveSpectrum()
{
    QFETCH(int, mode);
    QFETCH(bool, checked);
    QFETCH(bool, sync);
    CLinkedWindow l;
    QVERIFY(l.Ready());
    QVERIFY(l.MakeLinked());
    MainWindow &w = *l.f.window;
    // The mode is changed only if the window is not in it already, and the check below makes sure
    // it was taken.
    if (mode != w.Mode())
        w.SetMode(mode);
    QCOMPARE(w.Mode(), mode);
    CSpectrum *live = w.LiveSpectrum();
    QVERIFY(live);
    // Starts in the opposite state, so that the action has to change it. The numbers put into the
    // four envelopes are arbitrary, but recognisable if they are left alone.
    live->freeze = !checked;
    live->minRaw.Fill(7);
    live->maxRaw.Fill(9);
    live->minNormalized.Fill(0.3f);
    live->maxNormalized.Fill(0.6f);

    QByteArrayList sent;
    QVERIFY(l.Collect([&] { Fire(w, QStringLiteral("actionFreeze_Spectrum"), checked); }, &sent));

    QCOMPARE(live->freeze, checked);
    // Freezing starts a new envelope; thawing leaves it.
    for (int i = 0; i < live->PixelCount(); ++i) {
        // A new envelope starts inside out, the minimum at the upper end and the maximum at 0: a
        // range that holds no value yet. Thawing must keep 7 and 9, and 0.3 and 0.6, in every
        // pixel.
        QCOMPARE(*live->minRaw.At(i), checked ? 4096u : 7u);
        QCOMPARE(*live->maxRaw.At(i), checked ? 0u : 9u);
        QCOMPARE(*live->minNormalized.At(i), checked ? 1.0f : 0.3f);
        QCOMPARE(*live->maxNormalized.At(i), checked ? 0.0f : 0.6f);
    }
    QCOMPARE(sent, sync ? QByteArrayList{Sync(QStringLiteral("actionFreeze_Spectrum"), checked)}
                        : QByteArrayList());
}

// Without a device the action only changes the window's own mode. It is switched by setChecked as
// well as by trigger: setChecked does not emit triggered, so the mode has to follow the checked
// state and not just the user's click.
void TestMainWindowDeviceActions::onlineModeIsLocal()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QAction *action = w.Form()->actionSet_Online_Mode;
    QVERIFY(!w.OnlineMode());

    action->setChecked(true);
    QVERIFY(w.OnlineMode());
    action->setChecked(false);
    QVERIFY(!w.OnlineMode());
    action->trigger();
    QVERIFY(w.OnlineMode());
    QVERIFY(f.ui.questions.isEmpty());
}

void TestMainWindowDeviceActions::deviceSyncIsNotSentBack_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("value"); // the sender's checked state; -1 none
    QTest::newRow("laser") << "actionLaser" << 1;
    QTest::newRow("zoom") << "actionZoom_Spectrum" << 1;
    QTest::newRow("freeze") << "actionFreeze_Spectrum" << 0;
    QTest::newRow("move") << "actionMoveToCenter" << -1;
    // An incoming name fires the window's action of exactly that name. The swap of the two
    // calibrations applies to sending only: this name is the one that
    // actionStart_Laser_Calibration sends.
    QTest::newRow("calibration") << "actionStart_Offset_Calibration" << -1;
}

// The device's sync has to run the slot as a click would, yet the slot must not forward it. A slot
// that did would send the device its own change back, and the two sides could answer each other
// without end.
void TestMainWindowDeviceActions::deviceSyncIsNotSentBack()
{
    QFETCH(QString, action);
    QFETCH(int, value);
    CLinkedWindow l;
    QVERIFY(l.Ready());
    QVERIFY(l.MakeLinked());
    MainWindow &w = *l.f.window;
    QAction *a = w.findChild<QAction *>(action);
    QVERIFY(a);
    QSignalSpy triggered(a, &QAction::triggered);

    QByteArrayList sent;
    // The checks inside the lambda return only from the lambda on failure. Collect then carries
    // on, but Qt Test has already marked the row as failed. The wait for the signal is inside so
    // that frames sent by the slot still fall into the collected span.
    QVERIFY(l.Collect(
        [&] {
            // A value of -1 makes a package without a value; for 0 and 1 the flag is set and the
            // value is sent along.
            QVERIFY(l.peer.SendPackage(DevicePackage::UiSyncPackage(action, value >= 0, value)));
            QTRY_COMPARE(triggered.size(), 1);
        },
        &sent));

    // The slot ran as the device's did, and nothing went back.
    if (value >= 0)
        QCOMPARE(triggered.first().first().toBool(), value != 0);
    // Nothing may come back, although the same actions do send when the user fires them over this
    // link.
    QCOMPARE(sent, QByteArrayList());
}

// Two tables make the rows. The first lists commands that are simply refused, the second switches
// for which the device's own package is tried after the refusal.
void TestMainWindowDeviceActions::testCommandsWaitForTheRun_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("state"); // checked state; -1: triggered or clicked
    QTest::addColumn<QString>("doing");
    QTest::addColumn<bool>("batch"); // else the device measures
    // The device's own package after the refusal, which passes: it checks
    // the object's action, or the window answers a move home with its own.
    QTest::addColumn<QByteArray>("sync");
    // The field doing is the end of the sentence the user reads, and inBatchToo adds a second row
    // for a running batch. So actionStart_Laser_Calibration gives the rows "measuring" and
    // "batch", while actionStart_Offset_Calibration gives only "measuring".
    const struct
    {
        const char *object;
        int state;
        const char *doing;
        bool inBatchToo;
    } rows[] = {
        {"actionStart_Laser_Calibration", -1, "starting a calibration", true},
        {"actionStart_Offset_Calibration", -1, "starting a calibration", false},
        {"actionSet_Gain_Min_Max", -1, "changing the gain", true},
        {"actionSet_Gain_50", -1, "changing the gain", false},
        {"actionSet_Gain_Up", -1, "changing the gain", false},
        {"actionSet_Gain_Down", -1, "changing the gain", false},
        {"actionScan_Count_Up", -1, "changing the scan count", false},
        {"actionScan_Count_Down", -1, "changing the scan count", true},
        {"actionMoveToTopLeft", -1, "moving the scanner", false},
        {"actionMoveToBottomRight", -1, "moving the scanner", false},
        {"actionMoveToTopRight", -1, "moving the scanner", false},
        {"actionMoveToBottomLeft", -1, "moving the scanner", false},
        {"actionMoveToCenter", -1, "moving the scanner", true},
        {"actionSetOrgSpec", -1, "setting the reference spectrum", false},
        {"actionCheckScanArea", -1, "checking the scan area", true},
        {"actionStart_Testmode", 1, "switching the test mode", true},
        {"actionReload_Config", -1, "reloading the configuration", true},
        {"btnHqInc", -1, "changing the reference thresholds", true},
        {"btnHdDec", -1, "changing the reference thresholds", false},
        {"btnPlsGrp", -1, "changing the sample groups", false},
        {"actionDelete_PLS_Samples", -1, "deleting user samples", true},
        {"actionApplication_settings", -1, "changing the automatic save", true},
    };
    // Names the row after the object and the kind of run. The name is built in a temporary, which
    // is enough because newRow keeps its own copy.
    const auto add = [](const char *object, int state, const QString &doing, bool batch,
                        const QByteArray &sync) {
        QTest::newRow((QByteArray(object) + (batch ? ", batch" : ", measuring")).constData())
            << QString::fromLatin1(object) << state << doing << batch << sync;
    };
    for (const auto &r : rows) {
        add(r.object, r.state, QString::fromLatin1(r.doing), false, QByteArray());
        if (r.inBatchToo)
            add(r.object, r.state, QString::fromLatin1(r.doing), true, QByteArray());
    }
    // The device's switches, tools and times, then the device's own package;
    // during a scan it takes no home, motor or scanning of the device.
    const QString tools = QStringLiteral("switching between laser and measuring head");
    // Each of these gives both a measuring and a batch row. An empty sync means there is no device
    // package to try: the row ends once the refusal is checked.
    const struct
    {
        const char *object;
        QString doing;
        QByteArray sync;
        bool syncMidScan;
    } switches[] = {
        {"actionGoHome", "moving the scanner", Control(VSK_CTRL_GO_HOME, 0), false},
        {"actionEnableMotor", "switching the motor", Control(VSK_CTRL_ENABLE_MOTOR, 1), false},
        {"actionScanOn", "switching the scanning", Control(VSK_CTRL_SCANNING, 1), false},
        {"actionToggle_Laser", "switching the laser", Control(VSK_CTRL_LASER, 1), true},
        {"action5_min", "changing the warm-up time", Control(VSK_CTRL_WARMUP_TIME, 300), true},
        {"action_cool_30_min", "changing the cool-down time", Control(VSK_CTRL_COOLDOWN_TIME, 1800),
         true},
        {"actionLaserBlink_200", "changing the laser blinking", Control(VSK_CTRL_BLINK_PERIOD, 200),
         true},
        {"actionLaser", tools, Sync(QStringLiteral("actionLaser"), 1), true},
        {"btnLaser", tools, QByteArray(), true},
        {"actionMesskopf", tools, Sync(QStringLiteral("actionMesskopf"), 1), true},
        {"actionQuickToggleLaser", tools, QByteArray(), true},
        {"btnSwitchLaserMesskopf", tools, QByteArray(), true},
    };
    // With syncMidScan false the measuring row gets an empty sync and the batch row the real one.
    // For actionGoHome the device's move is therefore tried only in the batch row, while
    // actionToggle_Laser tries its package in both.
    for (const auto &r : switches) {
        add(r.object, -1, r.doing, false, r.syncMidScan ? r.sync : QByteArray());
        add(r.object, -1, r.doing, true, r.sync);
    }
}

// What the device measures with and what the run is counted and saved with
// stay as they were when it began: the device's test commands, the reload
// of the configuration, the reference detector's settings and the
// automatic save are refused with words, and nothing reaches the device.
// A refused switch or time choice shows the one in force; the device's own
// report of it still applies, without a word.
void TestMainWindowDeviceActions::testCommandsWaitForTheRun()
{
    QFETCH(QString, object);
    QFETCH(int, state);
    QFETCH(QString, doing);
    QFETCH(bool, batch);
    QFETCH(QByteArray, sync);
    QTemporaryDir local;
    QVERIFY(local.isValid());
    CLinkedWindow l;
    QVERIFY(l.Ready());
    QVERIFY(l.MakeLinked());
    MainWindow &w = *l.f.window;
    ScriptedUi &ui = l.f.ui;
    // Taken before the run starts, to compare after the refusal: the thresholds, the samples and
    // the automatic save must be untouched.
    const int quality = w.PlsDetector().hitQuality;
    const int difference = w.PlsDetector().hitDifference;
    const QStringList samples = w.PlsDetector().SampleList();
    const bool autosave = w.Conf().BoolSetting(EKey::AutosaveSingleMeasurement);
    // The device's answers to the greeting are in: a refused time goes back
    // to the device's.
    Ui::MainWindow *form = w.Form();
    // The device's times arrive after the link is up. If the ticks were noted before they are in,
    // a late answer would move one and look like a change made by the refused command.
    QTRY_VERIFY(form->action15_min->isChecked() && form->action_cool_10_min->isChecked()
                && form->actionLaserBlink_500->isChecked());
    // Either the window runs a batch of its own, with its results in the temporary folder, or the
    // device reports a run. The two are refused with different words.
    if (batch) {
        QVERIFY(linkedwindow::WriteOneJobBatch(local.filePath(QStringLiteral("results"))));
        w.StartBatch(QStringLiteral("Run"), false);
        QVERIFY(w.BatchRunning());
    } else {
        QVERIFY(DeviceBeginsRun(l));
    }
    // Noted after the run has begun, so questions asked while starting it are left out of the
    // count.
    const int asked = ui.questions.size();
    // The automatic save switched in its dialog; any other dialog is one
    // too many.
    int otherDialogs = 0;
    // The handler is queued in every row but is meant for the settings dialog. Any other dialog is
    // counted and rejected, so the row goes on and fails at the count below instead of standing
    // still in an open dialog.
    ui.dialogs.enqueue([&](QDialog *d) {
        auto *settings = qobject_cast<CAppSettingsDlg *>(d);
        if (!settings) {
            ++otherDialogs;
            d->reject();
            return d->result();
        }
        settings->findChild<QCheckBox *>(QStringLiteral("checkAutosaveMeasurement"))
            ->setChecked(!autosave);
        settings->findChild<QLineEdit *>(QStringLiteral("editDestFolder"))->setText(local.path());
        // The answer has to be queued before the click: the warning opens inside click(), which
        // does not return until the box is answered.
        ui.buttons.enqueue(QMessageBox::Ok);
        settings->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        // Refused: it stays open and stores nothing.
        if (settings->result() != QDialog::Accepted)
            settings->reject();
        return settings->result();
    });
    // The settings row queues its answer inside the handler above. A second one queued here would
    // be left over, so only the other rows get it at this point.
    const bool dialog = object == QLatin1String("actionApplication_settings");
    if (!dialog)
        ui.buttons.enqueue(QMessageBox::Ok);
    // The ticks of the object's action or its group, of the head tools and
    // of their buttons.
    QAction *action = w.findChild<QAction *>(object);
    // The object may be a button such as btnHqInc; then no action of that name is found and the
    // pointer is null. It is taken out again further down, before anything reads the list.
    QList<QObject *> ticked{form->btnLaser, form->btnMesskopf, form->btnScroll,
                            form->btnSwitchLaserMesskopf, action};
    // Adds every action of the groups that actionLaser and the fired action belong to, because in
    // an exclusive group checking one unchecks another. Objects that appear twice do no harm, as
    // the list is compared only with itself.
    for (const QAction *a : {form->actionLaser, action})
        for (QAction *m : a && a->actionGroup() ? a->actionGroup()->actions() : QList<QAction *>())
            ticked << m;
    ticked.removeAll(nullptr);
    // Gives one entry for each object, its name if checked and an empty text if not. Reading the
    // property by name works for buttons and actions alike, and the fixed length keeps the
    // positions comparable.
    const auto ticks = [&] {
        QStringList on;
        for (const QObject *o : ticked)
            on << (o->property("checked").toBool() ? o->objectName() : QString());
        return on;
    };
    const QStringList ticksBefore = ticks();

    QByteArrayList sent;
    QVERIFY(l.Collect([&] { Fire(w, object, state); }, &sent));

    QCOMPARE(sent, QByteArrayList());
    // The settings can be opened during a run and only storing them is refused, so the dialog
    // comes first and the warning after it. All other rows show nothing but the warning.
    const QStringList kinds = dialog ? QStringList{"dialog", "warning"} : QStringList{"warning"};
    QCOMPARE(KindsSince(ui, asked), kinds);
    const QString words = batch ? QStringLiteral("A batch is running: end it before %1.")
                                : QStringLiteral("A measurement is running: stop it before %1.");
    QCOMPARE(ui.questions.last().text, words.arg(doing));
    QCOMPARE(otherDialogs, 0);
    QCOMPARE(ui.Unanswered(), 0);
    QVERIFY(!w.Form()->actionStart_Testmode->isChecked());
    // Firing a checkable action ticks it before its slot can refuse. Equal lists show that the
    // tick was put back, both on the action and on the one that was in force.
    QCOMPARE(ticks(), ticksBefore);
    QCOMPARE(w.PlsDetector().hitQuality, quality);
    QCOMPARE(w.PlsDetector().hitDifference, difference);
    QCOMPARE(w.PlsDetector().SampleList(), samples);
    // Checked in the configuration in use and, below, in the stored file, since a refused dialog
    // must change neither.
    QCOMPARE(w.Conf().BoolSetting(EKey::AutosaveSingleMeasurement), autosave);
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("autosave_single_measurement")).toBool(),
             autosave);
    // The refusal must not end the run either.
    QCOMPARE(batch ? w.BatchRunning() : w.MeasuringOnDevice(), true);

    if (sync.isEmpty())
        return;
    // The device's own package passes; a move home is answered as it
    // always was, nothing else goes back.
    const QByteArrayList answer =
        action->isCheckable() ? QByteArrayList() : QByteArrayList{Control(VSK_CTRL_GO_HOME, 0)};
    const int before = ui.questions.size();
    QVERIFY(l.Collect(
        [&] {
            QVERIFY(l.peer.SendPackage(sync));
            // Waits for the sign that the package was handled: the tick for a checkable action,
            // the answering frame for the move home. For example, a warm-up time of 300 ticks
            // action5_min, the very choice that was refused a moment ago.
            QTRY_VERIFY(action->isCheckable() ? action->isChecked() : !l.frames.isEmpty());
        },
        &sent));
    QCOMPARE(sent, answer);
    QCOMPARE(KindsSince(ui, before), QStringList());
    QCOMPARE(batch ? w.BatchRunning() : w.MeasuringOnDevice(), true);
}

void TestMainWindowDeviceActions::screenCaptureTimesOut_data()
{
    QTest::addColumn<QString>("answer"); // "never", "in time", "late", "fails": the download
    QTest::newRow("never answered") << "never";
    QTest::newRow("answered") << "in time";
    QTest::newRow("answered after the time-out") << "late";
    QTest::newRow("answered, the download fails") << "fails";
    // The value "none" stands for an answer that arrives but names no path, unlike "never", where
    // nothing arrives at all.
    QTest::newRow("answered without a picture") << "none";
}

// A screenshot the device never sends is told once the time-out is over;
// an answer ends the wait without a word. One that comes after the time-out
// was told is not offered, and the next request is answered as usual. A
// download that fails is told: nothing was saved.
void TestMainWindowDeviceActions::screenCaptureTimesOut()
{
    QFETCH(QString, answer);
    CLinkedWindow l;
    QVERIFY(l.Ready());
    QVERIFY(l.MakeLinked());
    MainWindow &w = *l.f.window;
    ScriptedUi &ui = l.f.ui;
    const QString timedOut = QStringLiteral(
        "The device did not send the screenshot within 30 seconds. Please try again.");
    // Counts only questions with the exact time-out text, so choosers and other warnings do not
    // matter. The result may become 1, but never 2 for one request.
    const auto told = [&] {
        int n = 0;
        for (const ScriptedUi::Question &q : ui.questions)
            n += q.text == timedOut ? 1 : 0;
        return n;
    };
    const auto send = [&] {
        return l.peer.SendPackage(DevicePackage::FilePackage(VSK_PKG_SCREEN_CAPTURE, 0,
                                                             QStringLiteral("/tmp/screen.png")));
    };
    // Fires the action and demands exactly one request. It is used again after the time-out to
    // show that a new capture is possible.
    const auto capture = [&] {
        QByteArrayList sent;
        return l.Collect([&] { w.Form()->actionCapture_Screen->trigger(); }, &sent)
               && sent == QByteArrayList{DevicePackage::Request(VSK_PKG_SCREEN_CAPTURE_REQUEST)};
    };
    // The device answers; the save chooser is offered and gets file.
    const auto offered = [&](const QString &file) {
        // The file is queued before the device answers, because the chooser opens while that
        // answer is being handled. An empty name stands for a cancelled chooser. The first new
        // question must be the save chooser; a warning in its place makes this false.
        const int asked = ui.questions.size();
        ui.files.enqueue({file});
        return send() && QTest::qWaitFor([&] { return ui.questions.size() > asked; }, 10000)
               && ui.questions.at(asked).kind == QLatin1String("save");
    };

    QVERIFY(capture());
    if (answer == QLatin1String("none")) {
        // The device's capture could not be saved: no path, nothing offered.
        const int asked = ui.questions.size();
        ui.buttons.enqueue(QMessageBox::Ok);
        QVERIFY(l.peer.SendPackage(DevicePackage::FilePackage(VSK_PKG_SCREEN_CAPTURE, 0, QString())));
        QVERIFY(QTest::qWaitFor([&] { return ui.questions.size() > asked; }, 10000));
        // Exactly one question, the warning: an answer without a path must not open the save
        // chooser as well.
        QCOMPARE(ui.questions.size(), asked + 1);
        QCOMPARE(ui.questions.at(asked).kind, QStringLiteral("warning"));
        QCOMPARE(ui.questions.at(asked).text,
                 QStringLiteral("The device could not take the screenshot: no picture came. "
                                "Please try again."));
        // A full time-out passes after the answer. If the answer had not ended the wait, the
        // time-out would be told now.
        l.f.timers.Advance(30000);
        QCOMPARE(told(), 0);
        QCOMPARE(ui.Unanswered(), 0);
        return;
    }
    if (answer == QLatin1String("in time")) {
        QVERIFY(offered(QString())); // the save chooser cancelled
        l.f.timers.Advance(30000);
        QCOMPARE(told(), 0);
        return;
    }
    if (answer == QLatin1String("fails")) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("screen.png"));
        // Queued ahead for the warning about the failed download, which comes some time after the
        // file is chosen.
        ui.buttons.enqueue(QMessageBox::Ok);
        QVERIFY(offered(file));
        // Nothing serves files at the device's address.
        QVERIFY(QTest::qWaitFor(
            [&] { return ui.questions.last().kind == QLatin1String("warning"); }, 20000));
        const QString text = ui.questions.last().text;
        // Only the beginning with the address and the end are compared. The reason in between
        // comes from the network and may be worded differently.
        QVERIFY2(text.startsWith(QStringLiteral("The screenshot could not be downloaded from the "
                                                "device (Cannot reach the device at 127.0.0.2"))
                     && text.endsWith(QStringLiteral("): nothing was saved. Please try again.")),
                 qPrintable(text));
        // A failed download must not leave an empty or partial file under the chosen name.
        QVERIFY(!QFile::exists(file));
        l.f.timers.Advance(30000);
        QCOMPARE(told(), 0);
        QCOMPARE(ui.Unanswered(), 0);
        return;
    }
    if (answer == QLatin1String("late")) {
        // The device's status keeps the link up through the wait.
        l.f.timers.Advance(20000);
        w.ProcessPackage(DevicePackage::StatusPackage(false), linkedwindow::kDeviceAddress, true);
        l.f.timers.Advance(9999);
    } else {
        l.f.timers.Advance(29999);
    }
    QCOMPARE(told(), 0);
    // Queued before the last millisecond, since the warning opens while the timers are advanced.
    // The check at 29999 and this one at 30000 fix the limit from both sides.
    ui.buttons.enqueue(QMessageBox::Ok);
    l.f.timers.Advance(1);
    QCOMPARE(told(), 1);
    if (answer == QLatin1String("never")) {
        // Twice the time-out passes once more without a second message: the wait is over after it
        // was told.
        l.f.timers.Advance(60000);
        QCOMPARE(told(), 1);
        return;
    }
    QVERIFY(w.Link().Up());
    // The late screenshot, and behind it a package that shows it was taken.
    const int asked = ui.questions.size();
    // Packages on one connection arrive in the order they were sent. Once the version text shows
    // this mark, the screenshot before it has been handled, and an unchanged number of questions
    // proves it was dropped and not just delayed.
    const QString mark = QStringLiteral("after the late screenshot");
    QVERIFY(send());
    QVERIFY(l.peer.SendPackage(DevicePackage::FilePackage(VSK_PKG_VERSION, 0, mark)));
    QVERIFY(QTest::qWaitFor([&] { return w.VersionText() == mark; }, 10000));
    QCOMPARE(ui.questions.size(), asked);
    // The dropped answer must not use up the next request: a new capture is sent and its picture
    // offered, while the time-out stays told once.
    QVERIFY(capture());
    QVERIFY(offered(QString()));
    QCOMPARE(told(), 1);
    QCOMPARE(ui.Unanswered(), 0);
}

void TestMainWindowDeviceActions::screenCaptureSentOnlyWhenSaved_data()
{
    QTest::addColumn<bool>("diskFull");
    QTest::newRow("saved") << false;
    QTest::newRow("disk full") << true;
}

// The window as the device: asked for a screenshot it answers with the path
// of the picture it saved; a picture it could not save is never sent, the
// one of an earlier capture least of all: the answer names no path.
void TestMainWindowDeviceActions::screenCaptureSentOnlyWhenSaved()
{
    QFETCH(bool, diskFull);
    CLinkedWindow l;
    QVERIFY(l.Ready());
    QVERIFY(l.MakeLinked());
    // The fixed place where the window saves its capture before it sends the path. The test has to
    // name the same file, both to plant the earlier picture and to check the answer.
    const QString path = QDir::tempPath() + QStringLiteral("/image.png");
    const QByteArray earlier = "the picture of an earlier capture";
    QVERIFY(testutil::WriteFile(path, earlier));

    QByteArrayList sent;
    {
        // The limit lives only inside this block. It is lifted before the checks below, and it is
        // set after the earlier picture was written, which would otherwise fail too.
        std::unique_ptr<CFileSizeLimit> full;
        if (diskFull)
            full = std::make_unique<CFileSizeLimit>(64);
        QVERIFY(l.Collect(
            [&] {
                QVERIFY(l.peer.SendPackage(DevicePackage::Request(VSK_PKG_SCREEN_CAPTURE_REQUEST)));
                // Saving and answering happen after the request arrives, so the limit must stay in
                // place until the answer is in. That is why the wait is inside the block.
                QVERIFY(QTest::qWaitFor([&] { return !l.frames.isEmpty(); }, 10000));
            },
            &sent));
    }
    QCOMPARE(sent, QByteArrayList{DevicePackage::FilePackage(VSK_PKG_SCREEN_CAPTURE, 0,
                                                             diskFull ? QString() : path)});
    if (diskFull) {
        // The earlier picture must be gone as well, not only left unsent; anyone fetching the path
        // would otherwise get the old one.
        QVERIFY(!QFile::exists(path));
    } else {
        QImage picture;
        // Loading as PNG fails for the planted text, so success shows that the file was replaced.
        // The size must be that of the whole window.
        QVERIFY(picture.load(path, "PNG"));
        QCOMPARE(picture.size(), l.f.window->grab().size());
    }
}

// The about box names the device the window is linked to: its version
// text and its model number from the discovery answer.
void TestMainWindowDeviceActions::aboutNamesTheConnectedDevice()
{
    CLinkedWindow l;
    QVERIFY(l.Ready());
    QVERIFY(l.MakeLinked());
    MainWindow &w = *l.f.window;
    // The version text arrives on its own after the link is up. Opening the box earlier could show
    // it without the first line.
    QVERIFY(QTest::qWaitFor([&] { return !w.VersionText().isEmpty(); }, 10000));
    QString device;
    // The box is modal, so its text is read by a handler queued beforehand, which then closes it.
    // If the field is not found, device stays empty and the comparison fails.
    l.f.ui.dialogs.enqueue([&](QDialog *d) {
        if (auto *text = d->findChild<QPlainTextEdit *>(QStringLiteral("editDevinfo")))
            device = text->toPlainText();
        d->reject();
        return d->result();
    });

    w.Form()->actionAbout_Vesk_Software->trigger();

    QCOMPARE(device, QStringLiteral("zerak device 1.0.7\nDevice: s07"));
    QCOMPARE(l.f.ui.Unanswered(), 0);
}

void TestMainWindowDeviceActions::aboutOnlyTheDeviceLinkedNow_data()
{
    // Steps: "a1:7" the first device address answers discovery with model
    // 7, "c2" the second announces itself (the link comes up with it),
    // "v:text" the version text over the link, "d" the link is lost (or
    // found lost again while down).
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("shown");
    QTest::newRow("linked") << "a1:7 c1 v:dev-1.0" << "dev-1.0\nDevice: s07";
    QTest::newRow("the other address answered last") << "a1:7 a2:12 c1 v:dev-1.0"
                                                     << "dev-1.0\nDevice: s07";
    // The version belongs to the linked device and is shown, but the model came from the other
    // address and is left out, so the second line is missing.
    QTest::newRow("only the other address answered") << "a2:12 c1 v:dev-1.0" << "dev-1.0";
    QTest::newRow("linked to the second") << "a1:7 a2:12 c2" << "Device: s12";
    QTest::newRow("found while the supervision still finds no link")
        << "a1:7 d c1 v:dev-1.0" << "dev-1.0\nDevice: s07";
    QTest::newRow("lost") << "a1:7 c1 v:dev-1.0 d" << "unknown";
    // The second link brings neither a version nor a model. What the first one told is not carried
    // over, although the address is the same.
    QTest::newRow("lost, then linked without an answer") << "a1:7 c1 v:dev-1.0 d c1"
                                                         << "unknown";
    QTest::newRow("linked again to the other device") << "a1:7 c1 v:dev-1.0 d a2:12 c2"
                                                      << "Device: s12";
    QTest::newRow("linked again, told again") << "a1:7 c1 v:dev-1.0 d a1:8 c1 v:dev-2.0"
                                              << "dev-2.0\nDevice: s08";
}

// The about box names the device linked now: neither another device's
// discovery answer nor what an earlier link told.
void TestMainWindowDeviceActions::aboutOnlyTheDeviceLinkedNow()
{
    QFETCH(QString, steps);
    QFETCH(QString, shown);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    // Two addresses are enough to tell devices apart. The packages are handed straight to the
    // window, so this test needs neither a scripted device nor a connection.
    const CLinkEndpoints &endpoints = CLinkEndpoints::Current();
    QHostAddress linked;
    for (const QString &step : steps.split(QLatin1Char(' '))) {
        // Everything after the first colon is the text: "a1:7" gives "7" and "c1" an empty one.
        // The second character picks the address, so "a2:12" belongs to the second device; a lone
        // "d" has none, hence the test of the size.
        const QString text = step.section(QLatin1Char(':'), 1);
        const QHostAddress device = step.size() > 1 && step.at(1) == QLatin1Char('2')
                                        ? endpoints.secondDevice
                                        : endpoints.firstDevice;
        switch (step.at(0).toLatin1()) {
        case 'a':
            w.ProcessPackage(DevicePackage::FilePackage(VSK_PKG_DISCOVER_ANSWER, 0, text), device,
                             true);
            break;
        case 'c':
            w.ProcessPackage(DevicePackage::FilePackage(VSK_PKG_CONNECTED, 0, QString()), device,
                             true);
            QVERIFY(w.Link().Up());
            // Remembered for the "v" steps, which name no address: a version always comes from the
            // device that announced itself last.
            linked = device;
            break;
        case 'v':
            w.ProcessPackage(DevicePackage::FilePackage(VSK_PKG_VERSION, 0, text), linked, false);
            break;
        case 'd':
            // Also used while the link is already down, as in "a1:7 d c1". The model found before
            // must survive that, while a real loss in "c1 v:dev-1.0 d" forgets it.
            w.SetLinkState(false);
            QVERIFY(!w.Link().Up());
            break;
        default:
            // A mistyped step fails the row and leaves the test instead of being skipped.
            QFAIL(qPrintable(step));
        }
    }
    QString device;
    f.ui.dialogs.enqueue([&](QDialog *d) {
        if (auto *text = d->findChild<QPlainTextEdit *>(QStringLiteral("editDevinfo")))
            device = text->toPlainText();
        d->reject();
        return d->result();
    });

    w.Form()->actionAbout_Vesk_Software->trigger();

    QCOMPARE(device, shown);
    QCOMPARE(f.ui.Unanswered(), 0);
}

#include "tst_mainwindowdeviceactions.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowDeviceActions)
