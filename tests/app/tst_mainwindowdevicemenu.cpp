// The device menu, the service menu and the device settings inside the
// window, and the service actions behind them with their pauses in order
// on the wait seam. Every clock command stays in the recording runner.
#include "dialogs/editledrelaydlg.h"
#include "dialogs/editledrelaydlg_form.h"
#include "dialogs/menudlg.h"
#include "dialogs/menudlg_form.h"
#include "dialogs/setdatetimedlg.h"
#include "dialogs/setdatetimedlg_form.h"
#include "dialogs/settingsdlg.h"
#include "dialogs/settingsdlg_form.h"
#include "dialogs/testmenu.h"
#include "dialogs/testmenu_form.h"
#include "tests/app/mainwindowfixture.h"
#include "tests/support/scopedrunner.h"
#include "ui_mainwindow.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <functional>

namespace ZERAK_TEST_UNIT {

namespace {

using Start = std::function<void(MainWindow &)>;

// Presses an entry of the device menu the way the operator does.
Start MenuEntry(const char *entry)
{
    // Only the pointer is captured, so the name has to outlive the returned function; the rows
    // pass string literals, which do. The button is looked up at the moment of the press, after
    // btnMenu has opened the menu, and the name has to be the object name of a QPushButton in it.
    return [entry](MainWindow &w) {
        w.Form()->btnMenu->click();
        w.DeviceMenu()->findChild<QPushButton *>(QLatin1String(entry))->click();
    };
}

Start Action(QAction *Ui::MainWindow::*action)
{
    // A pointer to member names the action while the table is built, when no window exists yet; it
    // is resolved on the form of whichever window the test later passes in.
    return [action](MainWindow &w) { (w.Form()->*action)->trigger(); };
}

} // namespace

} // namespace ZERAK_TEST_UNIT
// The macro specialises a Qt template and so has to stand at global scope, which is why the
// namespace closes and reopens around it. Without the declaration Start could not travel through a
// test column.
Q_DECLARE_METATYPE(ZERAK_TEST_UNIT::Start)
namespace ZERAK_TEST_UNIT {

class TestMainWindowDeviceMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void serviceActions_data();
    void serviceActions();
    void menuShowsWithoutBlocking();
    void settingsThroughTheWindow();
    void serviceMenuKeepsTheLight();
};

void TestMainWindowDeviceMenu::init()
{
    // Runs before each test function and each data row, so nothing stored by one row reaches the
    // next. serviceActions leans on it: some rows store enable_relais, others expect the key to be
    // absent.
    QVERIFY(MainWindowFixture::ClearDataDir());
}

void TestMainWindowDeviceMenu::serviceActions_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<int>("allowStepper");
    QTest::addColumn<QString>("answer"); // what the operator does in the dialog
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<std::vector<int>>("sleeps");
    QTest::addColumn<int>("enableRelais"); // stored afterwards, -1: not stored

    // Light and auxiliary line 500 ms each, then 400 ms per output.
    QTest::newRow("LED/relay test")
        << Action(&Ui::MainWindow::actionStartLedTest) << 0 << "" << QStringList()
        << std::vector<int>{500, 500, 400, 400, 400} << -1;
    QTest::newRow("motor test from the menu")
        << MenuEntry("btnMenu_1") << 1 << "reject" << QStringList{"CStepperCtrlDlg"}
        << std::vector<int>() << -1;
    QTest::newRow("assignment, OK switches on")
        << MenuEntry("btnMenu_2") << 0 << "accept" << QStringList{"CEditLedRelayDlg"}
        << std::vector<int>() << 1;
    QTest::newRow("assignment, ESC keeps off")
        << Action(&Ui::MainWindow::actionSetLedRelay) << 0 << "reject"
        << QStringList{"CEditLedRelayDlg"} << std::vector<int>() << 0;
}

void TestMainWindowDeviceMenu::serviceActions()
{
    QFETCH(Start, start);
    QFETCH(int, allowStepper);
    QFETCH(QString, answer);
    QFETCH(QStringList, dialogs);
    QFETCH(std::vector<int>, sleeps);
    QFETCH(int, enableRelais);

    MainWindowFixture f;
    QVERIFY(f.SetInitValues({{"allow_stepper_test", allowStepper},
                             {"relais/relais_0/name", "Green"},
                             {"relais/relais_1/name", "Red"},
                             {"relais/relais_2/name", "Horn"}}));
    MainWindow &w = f.Make();
    // Three named outputs make a count of 3, and the LED test row rests on it: two pauses of 500
    // ms, then one of 400 ms for each output.
    QCOMPARE(w.Gpio().RelaisCount(), 3);
    bool motorFlag = false;
    QStringList captions;
    if (!answer.isEmpty()) {
        f.ui.dialogs.enqueue([&](QDialog *d) {
            // Sampled while the dialog is open, since the flag has to be on just for that time: on
            // here for the stepper dialog, and off again once start() has returned.
            motorFlag = w.DeviceCycle().motorTest;
            if (auto *led = qobject_cast<CEditLedRelayDlg *>(d)) {
                for (const CRelaisBtn *b : led->RelaisButtons())
                    captions << b->text();
                // Off on entry (checked); unchecked it switches on.
                led->Form()->btnOn->click();
            }
            if (answer == "accept")
                d->accept();
            else
                d->reject();
            return d->result();
        });
    }
    // Pauses taken while the window was being made would otherwise stand in front of those of the
    // service action.
    f.timers.sleeps.clear();

    start(w);

    QStringList ran;
    for (const ScriptedUi::Question &q : f.ui.questions)
        ran << q.title;
    // Covers all questions the window asked, so a dialog too many fails as well as a missing one.
    // For the LED test the list has to stay empty.
    QCOMPARE(ran, dialogs);
    QCOMPARE(f.timers.sleeps, sleeps);
    QVERIFY(!w.DeviceMenu()->isVisible());
    QCOMPARE(motorFlag, dialogs.contains("CStepperCtrlDlg"));
    QVERIFY(!w.DeviceCycle().motorTest);
    if (dialogs.contains("CEditLedRelayDlg")) {
        QCOMPARE(captions.mid(0, 4), QStringList({"Green", "Red", "Horn", "-"}));
        QCOMPARE(MainWindowFixture::Stored("enable_relais").toInt(), enableRelais);
        QCOMPARE(w.Gpio().RelaisEnabled(), enableRelais == 1);
    } else {
        QVERIFY(!MainWindowFixture::StoredConf().contains("enable_relais"));
    }
}

void TestMainWindowDeviceMenu::menuShowsWithoutBlocking()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.Form()->btnMenu->click();
    CMenuDlg *menu = w.DeviceMenu();
    QVERIFY(menu->isVisible());
    QVERIFY(!menu->Form()->btnMenu_1->isVisibleTo(menu)); // the factory allows no motor test
    menu->Form()->btnMenu_3->click();
    QVERIFY(!menu->isVisible());
    QCOMPARE(w.Mode(), 2);
    // The same menu comes back.
    w.Form()->btnMenu->click();
    QCOMPARE(w.DeviceMenu(), menu);
    QVERIFY(menu->isVisible());
    menu->Form()->btnCancel->click();
    QVERIFY(!menu->isVisible());
    QVERIFY(f.ui.questions.isEmpty());
}

void TestMainWindowDeviceMenu::settingsThroughTheWindow()
{
    MainWindowFixture f;
    QVERIFY(f.StoreConf({{"measure_count", 90}, {"measure_beep", 1}}));
    ScopedRecordingRunner runner;
    MainWindow &w = f.Make();
    QString version;
    // Handlers are taken in the order they were queued. The settings dialog gets this one, and its
    // btnSetDateTime opens the date dialog from inside it, which takes the second; both therefore
    // have to be queued before the menu is clicked.
    f.ui.dialogs.enqueue([&](QDialog *d) {
        auto *dlg = qobject_cast<QSettingsDlg *>(d);
        if (!dlg)
            return -1;
        version = dlg->Form()->lblVersionInfo->text();
        dlg->Form()->scanCount->stepBy(1);
        dlg->Form()->scanCount->stepBy(1);
        dlg->Form()->btnSoundOn->click();
        dlg->Form()->btnSetDateTime->click();
        // Leaving by ESC does not undo the changes: the count and the sound setting are expected
        // to be stored afterwards.
        dlg->Form()->btnESC->click();
        return d->result();
    });
    f.ui.dialogs.enqueue([](QDialog *d) {
        auto *date = qobject_cast<CSetDateTimeDlg *>(d);
        if (!date)
            return -1;
        date->Form()->dateYear->setValue(2016);
        date->Form()->date_Month->setValue(3);
        date->Form()->date_Day->setValue(5);
        date->Form()->time_Hour->setValue(14);
        date->Form()->time_Minute->setValue(7);
        date->Form()->btnOk->click();
        return d->result();
    });

    w.Form()->btnMenu->click();
    w.DeviceMenu()->Form()->btnMenu_5->click();

    QVERIFY(f.ui.dialogs.isEmpty());
    QCOMPARE(version, w.VersionInfo());
    // Two steps from 90 arrive at 600, not 92, so the box steps through set values rather than by
    // one.
    QCOMPARE(w.MeasureCount(), 600);
    QCOMPARE(MainWindowFixture::Stored("measure_count").toInt(), 600);
    QCOMPARE(MainWindowFixture::Stored("measure_beep").toInt(), 0);
    // The order matters: the system clock is set first, then written to both hardware clocks, then
    // read back. Month, day, hour and minute go in without leading zeros, so 14:07 reads 14:7.
    QCOMPARE(runner.Transcript(),
             QStringList({"execute: date --set \"2016-3-5 14:7\"",
                          "execute: /sbin/hwclock -w -f /dev/rtc1",
                          "execute: /sbin/hwclock -w -f /dev/rtc0", "execute: /sbin/hwclock -s"}));
}

void TestMainWindowDeviceMenu::serviceMenuKeepsTheLight()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.Form()->btnTestMenu->click();
    CTestMenu *menu = w.TestMenu();
    QVERIFY(menu->isVisible());
    QVERIFY(menu->Form()->btnMenu_2->isChecked());
    menu->Form()->btnMenu_2->click();
    QVERIFY(!menu->isVisible());
    // The setting is stored as the word "false", so it is compared as text. The same menu object
    // shows the new state when opened again below.
    QCOMPARE(MainWindowFixture::Stored("LightOn").toString(), QStringLiteral("false"));
    w.Form()->btnTestMenu->click();
    QVERIFY(!menu->Form()->btnMenu_2->isChecked());
    menu->Form()->btnCancel->click();
    QVERIFY(!menu->isVisible());
}

#include "tst_mainwindowdevicemenu.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowDeviceMenu)
