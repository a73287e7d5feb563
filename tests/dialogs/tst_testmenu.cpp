// The service menu: the light toggle kept in "LightOn" with the order of
// its operations, and for every button the order of beep, hiding and the
// target's operation.
#include "core/veskconf.h"
#include "dialogs/beeper.h"
#include "dialogs/testmenu.h"
#include "dialogs/testmenu_form.h"
#include "tests/support/conffolders.h"

#include <QPushButton>
#include <QtTest>
#include <memory>

namespace ZERAK_TEST_UNIT {

namespace {

// Reached by the free function below, which the target and the beeper both call. init() sets the
// log and each test sets the menu; both must be set before anything is noted, as neither is
// checked for null.
QStringList *g_log = nullptr;
QWidget *g_menu = nullptr;

void TestMenuNote(const QString &what)
{
    *g_log << what + (g_menu->isVisible() ? QString() : QStringLiteral(" (hidden)"));
}

// The window's side: each operation notes itself and whether the menu was
// still shown.
class ServiceTarget : public QObject
{
    Q_OBJECT

public slots:
    void on_actionSetOrgSpec_triggered() { TestMenuNote("orgspec"); }
    void on_actionLightOnOff_toggled(bool on) { TestMenuNote(on ? "light on" : "light off"); }
    void on_actionStartScreenTest_triggered() { TestMenuNote("screentest"); }
    void on_actionReload_Config_triggered() { TestMenuNote("reload"); }
    void on_actionStart_Laser_Calibration_triggered() { TestMenuNote("laser"); }
    void on_actionStart_Offset_Calibration_triggered() { TestMenuNote("offset"); }
};

// Writes to the same list as ServiceTarget, which is what makes the order between a beep and an
// operation visible.
class NoteBeeper : public CBeeper
{
public:
    void Beep(int duration) override { TestMenuNote(QStringLiteral("beep %1").arg(duration)); }
};

} // namespace

class TestTestMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lightToggleKeptInSettings();
    void buttonOrder_data();
    void buttonOrder();
    void beforeOpenNothingIsStored();

private:
    CVeskConf &Conf();
    std::unique_ptr<CConfFolders> m_dirs;
    std::unique_ptr<CVeskConf> m_conf;
    QStringList m_log;
};

// Needs the folders made by init(). It writes an init file without entries first, so the settings
// start empty. The reference is valid until the next call or cleanup().
CVeskConf &TestTestMenu::Conf()
{
    m_dirs->WriteInit({});
    m_conf.reset(new CVeskConf(m_dirs->app, m_dirs->data));
    return *m_conf;
}

void TestTestMenu::init()
{
    m_dirs.reset(new CConfFolders);
    QVERIFY(m_dirs->IsValid());
    m_log.clear();
    g_log = &m_log;
}

void TestTestMenu::cleanup()
{
    // The settings are released before the folders they were built on.
    m_conf.reset();
    m_dirs.reset();
    CVeskConf::ResetCurrent();
    // The menu was local to the test and is already destroyed, so neither pointer may survive into
    // the next test.
    g_log = nullptr;
    g_menu = nullptr;
}

void TestTestMenu::lightToggleKeptInSettings()
{
    CVeskConf &conf = Conf();
    NoteBeeper beeper;
    ServiceTarget target;
    CTestMenu menu(nullptr, &beeper, &target);
    g_menu = &menu;
    QPushButton *light = menu.Form()->btnMenu_2;

    // Without "LightOn" the button opens checked; the change runs the
    // light operation (while the menu is not yet shown) and stores nothing.
    menu.Open(&conf);
    QVERIFY(menu.isVisible());
    QVERIFY(light->isChecked());
    QCOMPARE(m_log, QStringList{"light on (hidden)"});
    QVERIFY(!m_dirs->LoadConf().contains("LightOn"));

    m_log.clear();
    light->click();
    // The light operation comes before the beep, the reverse of the beeping buttons in
    // buttonOrder_data(). Both happen while the menu is still shown, and it hides afterwards.
    QCOMPARE(m_log, QStringList({"light off", "beep 0"}));
    QVERIFY(!menu.isVisible());
    QVERIFY(!light->isChecked());
    QCOMPARE(m_dirs->LoadConf().value("LightOn").toString(), QStringLiteral("false"));

    // The next Open shows the stored state; unchanged, nothing runs.
    m_log.clear();
    menu.Open(&conf);
    // The stored "false" matches the button's current state, so setting it causes no change and
    // the light operation does not run.
    QVERIFY(!light->isChecked());
    QVERIFY(m_log.isEmpty());
    QVERIFY(menu.isFullScreen());
}

// The "(hidden)" marks show where hiding falls in the sequence. btnMenu_1 beeps, hides and then
// runs its operation; btnCancel hides first and beeps afterwards; btnMenu_4 does not beep at all.
void TestTestMenu::buttonOrder_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("shownAfter");

    QTest::newRow("Set Original Spectrum")
        << "btnMenu_1" << QStringList{"beep 0", "orgspec (hidden)"} << false;
    QTest::newRow("Touchscreen-Test") << "btnMenu_3" << QStringList{"beep 0", "screentest"} << true;
    QTest::newRow("Reload Configuration") << "btnMenu_4" << QStringList{"reload"} << true;
    QTest::newRow("Laser-Offset Calibration")
        << "btnMenu_5" << QStringList{"beep 0", "laser"} << true;
    QTest::newRow("Laser-0/0 Calibration")
        << "btnMenu_6" << QStringList{"beep 0", "offset"} << true;
    QTest::newRow("Cancel") << "btnCancel" << QStringList{"beep 0 (hidden)"} << false;
}

void TestTestMenu::buttonOrder()
{
    QFETCH(QString, button);
    QFETCH(QStringList, log);
    QFETCH(bool, shownAfter);

    CVeskConf &conf = Conf();
    conf.SetValue("LightOn", true, true);
    NoteBeeper beeper;
    ServiceTarget target;
    QWidget parent;
    CTestMenu menu(&parent, &beeper, &target);
    g_menu = &menu;
    menu.Open(&conf);
    // Drops what opening the menu noted, so the list compared below comes from the click alone.
    m_log.clear();
    // Taken after Open(), so the byte comparison at the end catches a write caused by the click
    // and not one caused by opening.
    const QByteArray before = m_dirs->DataFiles().value("conf.xml");

    auto *b = menu.findChild<QPushButton *>(button);
    QVERIFY(b);
    b->click();

    QCOMPARE(m_log, log);
    QCOMPARE(menu.isVisible(), shownAfter);
    QCOMPARE(m_dirs->DataFiles().value("conf.xml"), before);
}

void TestTestMenu::beforeOpenNothingIsStored()
{
    CVeskConf &conf = Conf();
    NoteBeeper beeper;
    ServiceTarget target;
    CTestMenu menu(nullptr, &beeper, &target);
    g_menu = &menu;
    // The first click checks the button, hence "light on", and the operation and the beep run as
    // usual. Without a preceding Open() the menu has been given no settings to store into.
    menu.Form()->btnMenu_2->click();
    QCOMPARE(m_log, QStringList({"light on (hidden)", "beep 0 (hidden)"}));
    // Looks at the settings object as well as the file, since a value could be set in one without
    // reaching the other.
    QVERIFY(!conf.HasConfValue("LightOn"));
    QVERIFY(!m_dirs->LoadConf().contains("LightOn"));
}

#include "tst_testmenu.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestTestMenu)
