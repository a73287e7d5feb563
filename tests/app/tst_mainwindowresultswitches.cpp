// The view switches beside the result views: online spectrum, map
// measurement, live spectrum, online results and circular mode.
#include "tests/app/mainwindowfixture.h"

#include "dialogs/screenmessage.h"
#include "ui_mainwindow.h"
#include "view/spectrumwidget.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// Reads conf.xml anew from the data folder on each call, so a comparison sees what has reached the
// disk and not what the window holds in memory.
QVariant Stored(const QString &key)
{
    QSettings::SettingsMap map;
    LoadXmlSettings(map, QDir(MainWindowFixture::DataDir()).filePath(QStringLiteral("conf.xml")));
    return SettingsValue(map, key);
}

// The tests get no pointer to the message from the window, so it is looked up among the top-level
// widgets. A message that exists but is hidden is passed over; nullptr means that none is on
// screen, and the caller has to check for it.
CScreenMessage *ShownScreenMessage()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *message = qobject_cast<CScreenMessage *>(widget);
        if (message && message->isVisible())
            return message;
    }
    return nullptr;
}

} // namespace

// Each test builds its own fixture and window; what could pass from one to the next is the data
// folder, which init() empties.
class TestMainWindowResultSwitches : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void onlineSpectrum_data();
    void onlineSpectrum();
    void mapMeasureExcludesOnlineSpectrum_data();
    void mapMeasureExcludesOnlineSpectrum();
    void liveSpectrumSwitch();
    void showOnlineResults_data();
    void showOnlineResults();
    void circularMode_data();
    void circularMode();
};

void TestMainWindowResultSwitches::init()
{
    // Qt Test calls init() before each data row too, so settings stored by one row do not reach
    // the next.
    QVERIFY(MainWindowFixture::ClearDataDir());
}

// Switching on shows the live spectrum in both modes tried here. Switching off hides it in mode 1
// alone; modes 0 and 2 leave it as it was. The "on" rows start hidden, so that showing it is a
// real change.
void TestMainWindowResultSwitches::onlineSpectrum_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("visibleBefore");
    QTest::addColumn<bool>("visibleAfter");
    QTest::newRow("measure mode, off") << 0 << false << true << true;
    QTest::newRow("measure mode, on") << 0 << true << false << true;
    QTest::newRow("spectrum mode, off") << 1 << false << true << false;
    QTest::newRow("spectrum mode, on") << 1 << true << false << true;
    QTest::newRow("test mode, off") << 2 << false << true << true;
}

void TestMainWindowResultSwitches::onlineSpectrum()
{
    QFETCH(int, mode);
    QFETCH(bool, checked);
    QFETCH(bool, visibleBefore);
    QFETCH(bool, visibleAfter);
    MainWindowFixture f;
    QVERIFY(f.StoreConf({{QStringLiteral("play_win_sound"), 1}}));
    MainWindow &w = f.Make();
    if (mode != 0)
        w.SetMode(mode);
    // Set after SetMode(), so that the mode change cannot overwrite the starting state.
    w.LiveSpectrum()->visible = visibleBefore;
    // The start-up and the mode change may have beeped already, so the check below counts from
    // here.
    const int beeps = f.sounds.Beeps();

    // The slot is called directly with the wanted state; triggering the action would toggle
    // whatever state it had.
    w.on_actionGet_Online_Spectrum_triggered(checked);

    QCOMPARE(w.OnlineSpectrum(), checked);
    QCOMPARE(w.LiveSpectrum()->visible, visibleAfter);
    QCOMPARE(f.sounds.Beeps(), beeps + 1);
}

void TestMainWindowResultSwitches::mapMeasureExcludesOnlineSpectrum_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("measure mode") << 0;
    QTest::newRow("spectrum mode") << 1;
}

void TestMainWindowResultSwitches::mapMeasureExcludesOnlineSpectrum()
{
    QFETCH(int, mode);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    if (mode != 0)
        w.SetMode(mode);
    Ui::MainWindow *ui = w.Form();
    // Another head tool is checked first, so that the map tool has something to uncheck.
    w.Buttons().head.CheckExclusive(QStringLiteral("btnScroll"));
    w.LiveSpectrum()->visible = true;

    ui->actionMapMeasure->trigger(); // checks it
    QVERIFY(ui->actionMapMeasure->isChecked());
    QVERIFY(!w.Buttons().head.Button(QStringLiteral("btnScroll"))->isChecked());
    QVERIFY(!ui->actionGet_Online_Spectrum->isChecked());
    QVERIFY(!w.OnlineSpectrum());
    // Mode 1 hides the live spectrum together with the online spectrum; mode 0 leaves it visible.
    QCOMPARE(w.LiveSpectrum()->visible, mode != 1);

    // The head tools are exclusive actions: only another part unchecks it.
    w.on_actionMapMeasure_triggered(false);
    // Leaving the map tool hands over to the online spectrum, which brings the live spectrum back
    // in mode 1 as well.
    QVERIFY(ui->actionGet_Online_Spectrum->isChecked());
    QVERIFY(w.OnlineSpectrum());
    QVERIFY(w.LiveSpectrum()->visible);
}

void TestMainWindowResultSwitches::liveSpectrumSwitch()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(w.SpectrumView()->showSpectra);
    w.Form()->actionShowLiveSpectrum->trigger(); // starts checked
    QVERIFY(!w.SpectrumView()->showSpectra);
    w.Form()->actionShowLiveSpectrum->trigger();
    QVERIFY(w.SpectrumView()->showSpectra);
}

void TestMainWindowResultSwitches::showOnlineResults_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("value");
    QTest::newRow("measure mode, hide") << 0 << "actionHide_Results" << 0;
    QTest::newRow("measure mode, online") << 0 << "actionShow_Online_Results" << 1;
    QTest::newRow("spectrum mode, hide") << 1 << "actionHide_Results" << 0;
    QTest::newRow("spectrum mode, selected") << 1 << "actionShow_Selected_Spectrum_Results" << 2;
}

void TestMainWindowResultSwitches::showOnlineResults()
{
    QFETCH(int, mode);
    QFETCH(QString, action);
    QFETCH(int, value);
    MainWindowFixture f;
    // The stored start differs from the expected value: 1 for a row that expects 0, and 0 for rows
    // that expect 1 or 2. An action without effect therefore fails.
    QVERIFY(f.StoreConf({{QStringLiteral("show_online_results"), value == 0 ? 1 : 0}}));
    MainWindow &w = f.Make();
    if (mode != 0)
        w.SetMode(mode);
    // Label 1 before: the opposite of what the choice asks for.
    w.ShowInfoLabel(1, value == 0);

    w.findChild<QAction *>(action)->trigger();

    QCOMPARE(w.Conf().ShowOnlineResults(), value);
    QCOMPARE(Stored(QStringLiteral("show_online_results")).toInt(), value);
    CInfoLabel *label = w.SpectrumView()->FindLabel(1);
    QVERIFY(label);
    // Only the spectrum mode shows or hides the result labels.
    QCOMPARE(label->active, mode == 1 ? value > 0 : value == 0);
}

void TestMainWindowResultSwitches::circularMode_data()
{
    QTest::addColumn<bool>("viaButton");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("buttonChecked");
    QTest::newRow("button on") << true << 1 << "Mode: circular" << true;
    QTest::newRow("button off") << true << 0 << "Mode: single" << false;
    QTest::newRow("set circular") << false << 1 << "Mode: circular" << true;
    QTest::newRow("set single") << false << 0 << "Mode: single" << false;
    // An unknown mode is kept and stored as given, here 5, but it leaves the button unchecked and
    // the message text empty.
    QTest::newRow("set unknown") << false << 5 << "" << false;
}

void TestMainWindowResultSwitches::circularMode()
{
    QFETCH(bool, viaButton);
    QFETCH(int, mode);
    QFETCH(QString, message);
    QFETCH(bool, buttonChecked);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QPushButton *button = w.Form()->btnMode;
    QVERIFY(button->isCheckable());
    // A click toggles the button, so it starts in the opposite state: checked for "button off",
    // unchecked for "button on". The rows that call SetCircularMode() start unchecked.
    button->setChecked(mode != 1 && viaButton);

    if (viaButton)
        button->click();
    else
        w.SetCircularMode(mode);

    QCOMPARE(w.CircularMode(), mode);
    QCOMPARE(button->isChecked(), buttonChecked);
    QCOMPARE(Stored(QStringLiteral("circular_mode")).toInt(), mode);
    CScreenMessage *shown = ShownScreenMessage();
    QVERIFY(shown);
    QLabel *text = shown->findChild<QLabel *>(QStringLiteral("lblMessage"));
    QVERIFY(text);
    QCOMPARE(text->text(), message);
    // It goes by itself after a second.
    f.timers.Advance(1000);
    QVERIFY(!shown->isVisible());
}

#include "tst_mainwindowresultswitches.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowResultSwitches)
