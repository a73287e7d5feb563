// The device settings window: what it loads and passes on while it is
// built (silently), the scan-count steps, what OK and ESC keep, the sound
// button, and the date button, which reaches only the recording runner.
#include "core/veskconf.h"
#include "dialogs/setdatetimedlg.h"
#include "dialogs/setdatetimedlg_form.h"
#include "dialogs/settingsdlg.h"
#include "dialogs/settingsdlg_form.h"
#include "tests/support/conffolders.h"
#include "tests/support/scopedrunner.h"
#include "tests/support/widgets/recordingbeeper.h"
#include "tests/support/widgets/scriptedui.h"

#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <memory>

namespace ZERAK_TEST_UNIT {

namespace {

// Stores what the window would store, and remembers the calls.
class RecordingHost : public CDeviceSettingsHost
{
public:
    // The settings are borrowed, not owned, so they must outlive the host; the tests build them
    // first through Conf().
    explicit RecordingHost(CVeskConf *conf)
        : m_conf(conf)
    {}
    void SetDeviceScanCount(int count) override
    {
        // Noted before storing, so the list shows every call in order, even one that repeats the
        // stored value.
        counts.append(count);
        m_conf->SetSetting(EKey::MeasureCount, count);
    }
    void SetMeasureSound(bool on) override
    {
        sounds.append(on);
        // The sound is stored as a number, 1 or 0, which is the form the rows use for
        // "measure_beep".
        m_conf->SetSetting(EKey::MeasureBeep, on ? 1 : 0);
    }
    QList<int> counts;
    QList<bool> sounds;

private:
    CVeskConf *m_conf;
};

} // namespace

class TestSettingsDlg : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadsSilently_data();
    void loadsSilently();
    void scanCountSteps_data();
    void scanCountSteps();
    void spinBoxesWrap();
    void okStoresPowerSaveEscKeepsOnlyWhatWasPassedOn();
    void withoutSettingsOnlyEscCloses();
    void dateButtonReachesOnlyTheRecordingRunner();

private:
    CVeskConf &Conf(const CConfFolders::Map &conf);
    // The folders are declared before the settings built on them, so the settings are also
    // destroyed first if cleanup() has not done it.
    std::unique_ptr<CConfFolders> m_dirs;
    std::unique_ptr<CVeskConf> m_conf;
};

// Writes the files first and then builds the settings from them. The reference it returns holds
// until the next call or cleanup(), since both replace or delete the object.
CVeskConf &TestSettingsDlg::Conf(const CConfFolders::Map &conf)
{
    m_dirs->WriteInit({});
    if (!conf.isEmpty())
        m_dirs->WriteSealed("conf.xml", conf);
    // An empty map leaves "conf.xml" unwritten, so these settings then start from their defaults.
    m_conf.reset(new CVeskConf(m_dirs->app, m_dirs->data));
    return *m_conf;
}

void TestSettingsDlg::init()
{
    // init() runs before every data row as well, so no row sees a file written by another.
    m_dirs.reset(new CConfFolders);
    QVERIFY(m_dirs->IsValid());
}

void TestSettingsDlg::cleanup()
{
    // The settings go before the folders whose paths they were built with.
    m_conf.reset();
    m_dirs.reset();
    // The current settings are static state and would otherwise carry over into the next test.
    CVeskConf::ResetCurrent();
}

void TestSettingsDlg::loadsSilently_data()
{
    QTest::addColumn<CConfFolders::Map>("stored");
    QTest::addColumn<int>("sleep");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<int>("scans");
    // The counts the host receives while the window is being built, before anyone touches it.
    QTest::addColumn<QList<int>>("passedOn");

    // With no file the window shows sleep 0, sound on and 10 scans, and the 10 is passed on to the
    // host.
    QTest::newRow("nothing stored") << CConfFolders::Map() << 0 << true << 10 << QList<int>{10};
    QTest::newRow("stored 0") << CConfFolders::Map{{"measure_count", "0"}} << 0 << true << 10
                              << QList<int>{10};
    QTest::newRow("stored values")
        << CConfFolders::Map{{"measure_count", "600"}, {"sleep_after", "15"}, {"measure_beep", "0"}}
        << 15 << false << 600 << QList<int>{600};
    // The form's value is already the maximum: no change, nothing passed on.
    QTest::newRow("stored maximum")
        << CConfFolders::Map{{"measure_count", "10000"}} << 0 << true << 10000 << QList<int>();
}

void TestSettingsDlg::loadsSilently()
{
    QFETCH(CConfFolders::Map, stored);
    QFETCH(int, sleep);
    QFETCH(bool, sound);
    QFETCH(int, scans);
    QFETCH(QList<int>, passedOn);

    CVeskConf &conf = Conf(stored);
    RecordingBeeper beeper;
    RecordingHost host(&conf);
    QSettingsDlg dlg(nullptr, &beeper, &conf, &host);

    QCOMPARE(dlg.Form()->sleepTime->value(), sleep);
    QCOMPARE(dlg.Form()->btnSoundOn->isChecked(), sound);
    QCOMPARE(dlg.Form()->scanCount->value(), scans);
    QCOMPARE(host.counts, passedOn);
    // It is left open whether the host hears of the sound during loading, but if it does, then
    // once and with the loaded value.
    QVERIFY(host.sounds.isEmpty() || host.sounds == QList<bool>{sound});
    QCOMPARE(beeper.Count(), 0);
    // A stored 0 comes back as 10 in "conf.xml".
    QCOMPARE(m_dirs->LoadConf().value("measure_count", scans).toInt(), scans);
}

void TestSettingsDlg::scanCountSteps_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<QList<int>>("values");

    // 90 takes a step of 10 to 100; reached from below, 100 switches the step to 500, so 600 and
    // 1100 follow.
    QTest::newRow("up past 100") << 90 << QList<int>{1, 1, 1} << QList<int>{100, 600, 1100};
    // Coming down from 600 onto 100 changes the step to 100, so the next step up gives 200 and not
    // 600. The step depends on how a value was reached, not on the value alone.
    QTest::newRow("down onto 100")
        << 90 << QList<int>{1, 1, -1, 1} << QList<int>{100, 600, 100, 200};
    QTest::newRow("up onto 1000") << 990 << QList<int>{1, 1} << QList<int>{1000, 1500};
    // The same rule at 1000: up from it by 500 to 1500, back down by 500, then on by only 100 to
    // 900.
    QTest::newRow("down onto 1000")
        << 990 << QList<int>{1, 1, -1, -1} << QList<int>{1000, 1500, 1000, 900};
    QTest::newRow("elsewhere step 10") << 20 << QList<int>{1, -1, -1} << QList<int>{30, 20, 10};
}

void TestSettingsDlg::scanCountSteps()
{
    QFETCH(int, start);
    QFETCH(QList<int>, steps);
    QFETCH(QList<int>, values);

    // The start value comes in through the stored settings, so the window sets up its step as it
    // does after a normal load.
    CVeskConf &conf = Conf({{"measure_count", QString::number(start)}});
    RecordingBeeper beeper;
    RecordingHost host(&conf);
    QSettingsDlg dlg(nullptr, &beeper, &conf, &host);
    QCOMPARE(dlg.Form()->scanCount->value(), start);
    // Building the window has already passed on the start value; cleared here, the list holds only
    // what the steps cause.
    host.counts.clear();

    QList<int> seen;
    for (int step : steps) {
        // stepBy is what the arrow buttons of a spin box call, so the window's changing step size
        // applies here.
        dlg.Form()->scanCount->stepBy(step);
        seen << dlg.Form()->scanCount->value();
    }
    QCOMPARE(seen, values);
    // Every single step reaches the host at once, not only the value that is left at the end.
    QCOMPARE(host.counts, values);
    QCOMPARE(beeper.Count(), steps.size());
    // Read from the settings, where the recording host put each count; the window needs no OK for
    // this.
    QCOMPARE(conf.GetConfValue("measure_count", 0).toInt(), values.last());
}

void TestSettingsDlg::spinBoxesWrap()
{
    CVeskConf &conf = Conf({{"measure_count", "10"}});
    // Beeper and host are both null, so this also shows that the boxes can be changed without
    // them.
    QSettingsDlg dlg(nullptr, nullptr, &conf, nullptr);
    QSpinBox *sleep = dlg.Form()->sleepTime;
    sleep->setValue(60);
    // One step above 60 wraps to 0, and a step down from there returns to 60.
    sleep->stepBy(1);
    QCOMPARE(sleep->value(), 0);
    sleep->stepBy(-1);
    QCOMPARE(sleep->value(), 60);
    QSpinBox *scans = dlg.Form()->scanCount;
    // One step below 10 wraps to the maximum of 10000, and the step up leads back to 10.
    scans->stepBy(-1);
    QCOMPARE(scans->value(), 10000);
    scans->stepBy(1);
    QCOMPARE(scans->value(), 10);
}

void TestSettingsDlg::okStoresPowerSaveEscKeepsOnlyWhatWasPassedOn()
{
    CVeskConf &conf = Conf({{"measure_count", "100"}, {"sleep_after", "5"}});
    RecordingBeeper beeper;
    RecordingHost host(&conf);
    {
        QSettingsDlg dlg(nullptr, &beeper, &conf, &host);
        dlg.Form()->sleepTime->setValue(30);
        // Nothing is stored for the sound, so it starts switched on and this click turns it off.
        // The host stores that at once as 0.
        dlg.Form()->btnSoundOn->click();
        dlg.Form()->scanCount->stepBy(1);
        dlg.Form()->btnESC->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }
    // One beep each for the sleep time, the sound button, the scan step and ESC.
    QCOMPARE(beeper.Count(), 4);
    CConfFolders::Map stored = m_dirs->LoadConf();
    // The 30 was only in the box: the sleep time is written by OK alone, so ESC leaves the stored
    // 5. Sound and scan count had already gone through the host and stay changed.
    QCOMPARE(stored.value("sleep_after").toInt(), 5);
    QCOMPARE(stored.value("measure_beep").toInt(), 0);
    QCOMPARE(stored.value("measure_count").toInt(), 600);
    QCOMPARE(conf.SleepAfter(), 5);

    QSettingsDlg dlg(nullptr, &beeper, &conf, &host);
    // A second window on the same settings shows the sound off, as the first one left it in spite
    // of ESC.
    QCOMPARE(dlg.Form()->btnSoundOn->isChecked(), false);
    dlg.Form()->sleepTime->setValue(30);
    dlg.Form()->btnOk->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(m_dirs->LoadConf().value("sleep_after").toInt(), 30);
    // OK must update the settings object in memory as well as the file, so the new time counts
    // without a reload.
    QCOMPARE(conf.SleepAfter(), 30);
}

void TestSettingsDlg::withoutSettingsOnlyEscCloses()
{
    RecordingBeeper beeper;
    QSettingsDlg dlg(nullptr, &beeper, nullptr, nullptr);
    // As 42 is neither of the two dialog results, it shows that OK without settings leaves the
    // window open, while ESC still rejects it.
    dlg.setResult(42);
    dlg.Form()->btnOk->click();
    QCOMPARE(dlg.result(), 42);
    dlg.Form()->btnESC->click();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    // Nothing was loaded, so nothing beeps either.
    QCOMPARE(beeper.Count(), 0);
}

void TestSettingsDlg::dateButtonReachesOnlyTheRecordingRunner()
{
    CVeskConf &conf = Conf({{"measure_count", "10"}});
    ScopedRecordingRunner runner;
    ScriptedUi ui;
    RecordingBeeper beeper;
    QSettingsDlg dlg(nullptr, &beeper, &conf, nullptr);

    QString shownBy;
    // The queue is used up in order, one answer for each dialog opened: this one for the first
    // click on the date button, the next one for the second.
    ui.dialogs.enqueue([&](QDialog *d) {
        auto *dateDlg = qobject_cast<CSetDateTimeDlg *>(d);
        if (!dateDlg)
            return int(QDialog::Rejected);
        // The name is copied out for a check after the click; it shows that the date dialog was
        // opened as a child of the settings window.
        shownBy = d->parentWidget() ? d->parentWidget()->objectName() : QString();
        dateDlg->Form()->dateYear->setValue(2015);
        dateDlg->Form()->date_Month->setValue(5);
        dateDlg->Form()->date_Day->setValue(1);
        dateDlg->Form()->time_Hour->setValue(9);
        dateDlg->Form()->time_Minute->setValue(5);
        // OK is clicked inside the answer, so the clock commands are recorded before the click on
        // the date button returns.
        dateDlg->Form()->btnOk->click();
        return d->result();
    });
    // Escape in the date dialog runs nothing.
    ui.dialogs.enqueue([](QDialog *d) {
        d->reject();
        return d->result();
    });

    dlg.Form()->btnSetDateTime->click();
    QCOMPARE(shownBy, QStringLiteral("QSettingsDlg"));
    QCOMPARE(runner.Transcript(),
             QStringList({"execute: date --set \"2015-5-1 9:5\"",
                          "execute: /sbin/hwclock -w -f /dev/rtc1",
                          "execute: /sbin/hwclock -w -f /dev/rtc0", "execute: /sbin/hwclock -s"}));
    // Emptied so that anything recorded from here on could come only from the second, rejected
    // dialog.
    runner.ClearRecords();
    dlg.Form()->btnSetDateTime->click();
    QVERIFY(runner.Records().isEmpty());
    // Both answers are used up, so the second click really opened the dialog; without this check
    // the empty record could also mean that nothing had happened.
    QVERIFY(ui.dialogs.isEmpty());
    QCOMPARE(&CCommandRunner::Current(), static_cast<CCommandRunner *>(&runner));
}

#include "tst_settingsdlg.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestSettingsDlg)
