/*
 * Checks the command lines CHardwareCtl composes for backlight, WLAN, clock and power by running
 * it against runners that record the text. The controller is handed no runner and reaches
 * whichever one is installed, so a test creates its runner before it calls the controller.
 * Transcript entries start with the route taken (system, execute or composed), and a table pairs
 * operations with the transcripts they must give. Further tests cover failing commands, quoting,
 * the WLAN state and the default runner.
 */
#include "hardware/hardwarectl.h"
#include "tests/support/scopedrunner.h"

#include <QFileInfo>
#include <QProcess>
#include <QtTest>
#include <functional>

namespace ZERAK_TEST_UNIT {

namespace {

// Applies the file effect of the two WLAN commands to the scripted files, as
// the device's shell would, so the rule path that is tested can be checked
// against the path the rule is copied to.
class WlanShellRunner : public ScopedRecordingRunner
{
public:
    // The base call supplies the result, and the file effect follows whatever that result is.
    // Copying /vesk/cmds/wlanfiles/wlan0-ifup.rules to /etc/udev/rules.d adds the file
    // /etc/udev/rules.d/wlan0-ifup.rules.
    int RunShell(const QString &commandLine) override
    {
        const int result = ScopedRecordingRunner::RunShell(commandLine);
        const QStringList words = commandLine.split(' ', Qt::SkipEmptyParts);
        // The copy target is taken as a directory, so the source's file name is appended. The rm
        // branch accepts extra words because the off command goes on with && systemctl stop after
        // the path.
        if (words.size() == 3 && words[0] == "cp")
            SetFile(words[2] + '/' + QFileInfo(words[1]).fileName());
        else if (words.size() >= 2 && words[0] == "rm")
            RemoveFile(words[1]);
        return result;
    }
};

} // namespace

using Operation = std::function<void(CHardwareCtl &)>;

} // namespace ZERAK_TEST_UNIT
// The macro specialises a Qt template and has to stand at global scope, so the namespace is closed
// around it. It must also come before Operation is used as a data column.
Q_DECLARE_METATYPE(ZERAK_TEST_UNIT::Operation)
namespace ZERAK_TEST_UNIT {

class TestHardwareCtl : public QObject
{
    Q_OBJECT

private slots:
    void composesCommands_data();
    void composesCommands();
    void clockSequenceRunsWhateverEachCommandReturns();
    void dateTextIsOneArgument_data();
    void dateTextIsOneArgument();
    void wlanStateIsTheRuleFile();
    void desktopDefaultExecutesNothing();
};

void TestHardwareCtl::composesCommands_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QStringList>("transcript");

    const QString rtc1s = "execute: /sbin/hwclock -s -f /dev/rtc1";
    const QString rtc1w = "execute: /sbin/hwclock -w -f /dev/rtc1";
    const QString rtc0w = "execute: /sbin/hwclock -w -f /dev/rtc0";
    const QString sys = "execute: /sbin/hwclock -s";

    QTest::newRow("backlight off")
        << Operation([](CHardwareCtl &c) { c.SetBacklight(0); })
        << QStringList{"system: echo 0 > /sys/class/backlight/backlight.11/brightness"};
    QTest::newRow("backlight full")
        << Operation([](CHardwareCtl &c) { c.SetBacklight(100); })
        << QStringList{"system: echo 100 > /sys/class/backlight/backlight.11/brightness"};
    // Unsigned, as the percent is formatted with %u.
    QTest::newRow("backlight large")
        << Operation([](CHardwareCtl &c) { c.SetBacklight(4294967295u); })
        << QStringList{"system: echo 4294967295 > /sys/class/backlight/backlight.11/brightness"};
    QTest::newRow("wlan on") << Operation([](CHardwareCtl &c) {
        c.SetWlanEnabled(true);
    }) << QStringList{"system: cp /vesk/cmds/wlanfiles/wlan0-ifup.rules /etc/udev/rules.d"};
    // The && stops hostapd only after rm has succeeded, and it takes a shell to interpret it.
    QTest::newRow("wlan off")
        << Operation([](CHardwareCtl &c) { c.SetWlanEnabled(false); })
        << QStringList{"system: rm /etc/udev/rules.d/wlan0-ifup.rules && systemctl stop "
                       "hostapd.service"};
    QTest::newRow("sync clock from rtc") << Operation([](CHardwareCtl &c) { c.SyncClockFromRtc(); })
                                         << QStringList{rtc1s, rtc0w, sys};
    // The system clock is set first and then written to both clock devices; written earlier, they
    // would take the old time.
    QTest::newRow("set date") << Operation([](CHardwareCtl &c) {
        c.SetDateTime("2015-05-01");
    }) << QStringList{"execute: date --set \"2015-05-01\"", rtc1w, rtc0w, sys};
    QTest::newRow("set date and time")
        << Operation([](CHardwareCtl &c) { c.SetDateTime("2024-02-29 23:59"); })
        << QStringList{"execute: date --set \"2024-02-29 23:59\"", rtc1w, rtc0w, sys};
    QTest::newRow("reboot") << Operation([](CHardwareCtl &c) { c.Reboot(); })
                            << QStringList{"composed: /bin/systemctl reboot"};
    QTest::newRow("power off") << Operation([](CHardwareCtl &c) { c.PowerOff(); })
                               << QStringList{"composed: /bin/systemctl poweroff"};
    // A failed QCOMPARE in here leaves only the lambda, so the transcript is still compared
    // afterwards.
    QTest::newRow("system info") << Operation([](CHardwareCtl &c) {
        QCOMPARE(c.SystemInfo(), QString());
    }) << QStringList{"composed: uname -a"};
}

void TestHardwareCtl::composesCommands()
{
    QFETCH(Operation, operation);
    QFETCH(QStringList, transcript);

    ScopedRecordingRunner runner;
    CHardwareCtl ctl;
    operation(ctl);
    QCOMPARE(runner.Transcript(), transcript);
}

// With every command reporting a non-zero result, SetDateTime must still issue its four commands
// and SyncClockFromRtc its three, in the same order.
void TestHardwareCtl::clockSequenceRunsWhateverEachCommandReturns()
{
    for (int failure : {-2, -1, 1}) {
        ScopedRecordingRunner runner;
        runner.SetResult(failure);
        CHardwareCtl ctl;
        ctl.SetDateTime("2015-05-01");
        ctl.SyncClockFromRtc();
        QCOMPARE(runner.Commands(),
                 QStringList({"date --set \"2015-05-01\"", "/sbin/hwclock -w -f /dev/rtc1",
                              "/sbin/hwclock -w -f /dev/rtc0", "/sbin/hwclock -s",
                              "/sbin/hwclock -s -f /dev/rtc1", "/sbin/hwclock -w -f /dev/rtc0",
                              "/sbin/hwclock -s"}));
    }
}

void TestHardwareCtl::dateTextIsOneArgument_data()
{
    QTest::addColumn<QString>("date");
    QTest::newRow("date") << "2015-05-01";
    QTest::newRow("date and time") << "2015-05-01 12:30";
}

void TestHardwareCtl::dateTextIsOneArgument()
{
    QFETCH(QString, date);
    ScopedRecordingRunner runner;
    // The quotes keep the space inside one argument; unquoted, 2015-05-01 12:30 would split in
    // two. If nothing was recorded, value(0) gives an empty string and the comparison fails
    // without reading past the list.
    CHardwareCtl().SetDateTime(date);
    // What the device runs: the command line split without a shell.
    QCOMPARE(QProcess::splitCommand(runner.Commands().value(0)),
             QStringList({"date", "--set", date}));
}

void TestHardwareCtl::wlanStateIsTheRuleFile()
{
    WlanShellRunner runner;
    CHardwareCtl ctl;
    QVERIFY(!ctl.IsWlanEnabled());

    ctl.SetWlanEnabled(true);
    QVERIFY(runner.FileExists("/etc/udev/rules.d/wlan0-ifup.rules"));
    QVERIFY(ctl.IsWlanEnabled());

    ctl.SetWlanEnabled(false);
    QVERIFY(!ctl.IsWlanEnabled());

    // The state is read from the file alone, whoever put it there.
    runner.SetFile("/etc/udev/rules.d/wlan0-ifup.rules");
    QVERIFY(ctl.IsWlanEnabled());
    // With another rule file left in the directory, the last check shows that the exact file name
    // counts, not just any rule.
    runner.SetFile("/etc/udev/rules.d/other.rules");
    runner.RemoveFile("/etc/udev/rules.d/wlan0-ifup.rules");
    QVERIFY(!ctl.IsWlanEnabled());
}

void TestHardwareCtl::desktopDefaultExecutesNothing()
{
    // Installing null puts the default recorder in use. It is a shared object that outlives this
    // test, hence the reset before and after.
    CCommandRunner::Install(nullptr);
    CRecordingCommandRunner &recorder = CCommandRunner::Default();
    recorder.Reset();

    CHardwareCtl ctl;
    ctl.SetBacklight(0);
    ctl.SetDateTime("2015-05-01");
    ctl.PowerOff();
    QVERIFY(!ctl.IsWlanEnabled());
    // One backlight command and four for the date make 5. The power-off is listed under Composed()
    // instead, and asking for the WLAN state adds no command.
    QCOMPARE(recorder.Commands().size(), 5);
    QCOMPARE(recorder.Composed(), QStringList{"/bin/systemctl poweroff"});
    recorder.Reset();
}

#include "tst_hardwarectl.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestHardwareCtl)
