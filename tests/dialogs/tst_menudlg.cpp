// The device menu: four or five entries by "allow_stepper_test" (read once),
// and for every entry the order of beep, hiding and the target's slot.
#include "core/veskconf.h"
#include "dialogs/beeper.h"
#include "dialogs/menudlg.h"
#include "dialogs/menudlg_form.h"
#include "tests/support/conffolders.h"

#include <QPushButton>
#include <QtTest>
#include <memory>

namespace ZERAK_TEST_UNIT {

namespace {

// The window's side: every slot notes its name and whether the menu was
// still shown when it ran.
class MenuTarget : public QObject
{
    Q_OBJECT

public:
    // Both pointers are filled in after construction, since the menu takes its target as a
    // constructor argument and so has to be built later. They must be set before an entry is
    // clicked, as Note uses them unchecked.
    QStringList *log = nullptr;
    QWidget *menu = nullptr;

public slots:
    void on_actionMotorTest_triggered() { Note("motor"); }
    void on_actionSetLedRelay_triggered() { Note("ledrelay"); }
    void on_actionTest_mode_triggered() { Note("testmode"); }
    void on_actionPrintViaPC_triggered() { Note("print"); }
    void on_actionSettings_triggered() { Note("settings"); }

private:
    // Visibility is read at the moment of the call, so "motor (menu hidden)" proves that the menu
    // was hidden before the slot ran.
    void Note(const QString &name)
    {
        *log << name + (menu->isVisible() ? " (menu shown)" : " (menu hidden)");
    }
};

// Writes to the same list as MenuTarget, which turns that list into a record of the order between
// beep and slot.
class LogBeeper : public CBeeper
{
public:
    explicit LogBeeper(QStringList *log)
        : m_log(log)
    {}
    void Beep(int duration) override { *m_log << QStringLiteral("beep %1").arg(duration); }

private:
    QStringList *m_log;
};

} // namespace

class TestMenuDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void entriesByStepperSetting_data();
    void entriesByStepperSetting();
    void entryOrder_data();
    void entryOrder();
    void configuredToggleIsShownAndStored();

private:
    CVeskConf &Conf(const CConfFolders::Map &init);
    std::unique_ptr<CConfFolders> m_dirs;
    std::unique_ptr<CVeskConf> m_conf;
};

// The init values are written before the configuration is built on the folders. The reference
// stays valid until the next call or cleanup, both of which replace or delete the object.
CVeskConf &TestMenuDlg::Conf(const CConfFolders::Map &init)
{
    m_dirs->WriteInit(init);
    m_conf.reset(new CVeskConf(m_dirs->app, m_dirs->data));
    return *m_conf;
}

void TestMenuDlg::init()
{
    m_dirs.reset(new CConfFolders);
    QVERIFY(m_dirs->IsValid());
}

void TestMenuDlg::cleanup()
{
    // The configuration goes before the folders it was built on.
    m_conf.reset();
    m_dirs.reset();
    CVeskConf::ResetCurrent();
}

void TestMenuDlg::entriesByStepperSetting_data()
{
    QTest::addColumn<CConfFolders::Map>("init");
    QTest::addColumn<QStringList>("entries");

    // Four entries plus Cancel, thus five texts; the row with "1" puts Motor Test in front and has
    // six.
    const QStringList four{"Set LED/Relay", "Start Test Mode", "Print via PC", "Settings",
                           "Cancel"};
    QTest::newRow("absent") << CConfFolders::Map() << four;
    QTest::newRow("0") << CConfFolders::Map{{"allow_stepper_test", "0"}} << four;
    QTest::newRow("1") << CConfFolders::Map{{"allow_stepper_test", "1"}}
                       << QStringList{"Motor Test"} + four;
}

void TestMenuDlg::entriesByStepperSetting()
{
    QFETCH(CConfFolders::Map, init);
    QFETCH(QStringList, entries);

    CVeskConf &conf = Conf(init);
    CMenuDlg menu(nullptr, nullptr);
    const auto shown = [&] {
        QStringList texts;
        for (QPushButton *b : menu.findChildren<QPushButton *>()) {
            // isVisibleTo asks whether the button would show if the menu did, so entries hidden on
            // purpose are left out. The lambda looks afresh at each call and can be used for both
            // showings.
            if (b->isVisibleTo(&menu))
                texts << b->text();
        }
        return texts;
    };
    menu.ShowMenu(&conf);
    QVERIFY(menu.isVisible());
    QVERIFY(!menu.isModal());
    QCOMPARE(shown(), entries);

    // A change while the program runs shows at the next start only.
    const bool allowed = entries.size() == 6;
    // Stores the opposite of the row's setting: 0 where six texts were expected, else 1. The
    // second showing must still match the first.
    QVERIFY(conf.SetInitValue("allow_stepper_test", allowed ? 0 : 1));
    menu.hide();
    menu.ShowMenu(&conf);
    QCOMPARE(shown(), entries);
}

void TestMenuDlg::entryOrder_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("log");

    QTest::newRow("Motor Test") << "btnMenu_1" << QStringList{"beep 0", "motor (menu hidden)"};
    QTest::newRow("Set LED/Relay")
        << "btnMenu_2" << QStringList{"beep 0", "ledrelay (menu hidden)"};
    QTest::newRow("Start Test Mode")
        << "btnMenu_3" << QStringList{"beep 0", "testmode (menu hidden)"};
    QTest::newRow("Print via PC") << "btnMenu_4" << QStringList{"beep 0", "print (menu hidden)"};
    QTest::newRow("Settings") << "btnMenu_5" << QStringList{"beep 0", "settings (menu hidden)"};
    // Cancel beeps and hides the menu, but calls no slot.
    QTest::newRow("Cancel") << "btnCancel" << QStringList{"beep 0"};
}

void TestMenuDlg::entryOrder()
{
    QFETCH(QString, button);
    QFETCH(QStringList, log);

    // The setting is on so that btnMenu_1, the Motor Test entry, is offered too.
    CVeskConf &conf = Conf({{"allow_stepper_test", "1"}});
    QStringList seen;
    LogBeeper beeper(&seen);
    MenuTarget target;
    QWidget parent;
    // Built after the parent, the beeper and the target, so it is destroyed before them. As a
    // stack object it must go before its parent, which would otherwise delete it.
    CMenuDlg menu(&parent, &beeper, &target);
    target.log = &seen;
    target.menu = &menu;
    menu.ShowMenu(&conf);
    // Taken after ShowMenu, so only what the click writes could make a difference.
    const QByteArray before = m_dirs->DataFiles().value("conf.xml");

    auto *b = menu.findChild<QPushButton *>(button);
    QVERIFY(b);
    const bool wasChecked = b->isChecked();
    b->click();

    QCOMPARE(seen, log);
    // For a button that cannot be checked, isChecked() is false throughout. For btnMenu_4 an
    // unchecked start must end checked, and the other way round.
    QVERIFY(!menu.isVisible());
    // Only "Print via PC" is checkable; its look toggles and nothing is stored.
    QCOMPARE(b->isChecked(), b->isCheckable() ? !wasChecked : false);
    QCOMPARE(m_dirs->DataFiles().value("conf.xml"), before);

    // The same instance comes back with the look kept.
    menu.ShowMenu(&conf);
    QVERIFY(menu.isVisible());
    QCOMPARE(b->isChecked(), b->isCheckable() ? !wasChecked : false);
}

void TestMenuDlg::configuredToggleIsShownAndStored()
{
    CVeskConf &conf = Conf({});
    CMenuDlg menu(nullptr, nullptr);
    QPushButton *toggle = menu.Form()->btnMenu_4;
    // The property names the key under which the button's state is kept. It has to be set before
    // ShowMenu, which reads the state by it.
    toggle->setProperty("config", QStringLiteral("PrintToggle"));
    // Starts from the opposite of the default, so the check below can pass only if ShowMenu really
    // set the button.
    toggle->setChecked(false);

    menu.ShowMenu(&conf); // absent: true
    QVERIFY(toggle->isChecked());
    toggle->click();
    QVERIFY(!toggle->isChecked());
    // Read back from the stored file, not from the object in memory. The next showing must then
    // take up "false" where the absent key gave true.
    QCOMPARE(m_dirs->LoadConf().value("PrintToggle").toString(), QStringLiteral("false"));
    menu.ShowMenu(&conf);
    QVERIFY(!toggle->isChecked());
}

#include "tst_menudlg.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMenuDlg)
