/*
 * Pins down the process-wide command runner that stands between the program and the operating
 * system. Calls go through CCommandRunner::Current(), which yields the recording default until a
 * scoped runner is installed and yields it again once that runner's scope ends. The recorder runs
 * nothing: it keeps each call in order as text, answers file queries from scripted entries and
 * returns a scripted result. Because the installed runner and the default's records outlive a
 * single test, both are put back before each one. The last two tests cover the quoting of joined
 * command lines and recording from several threads at once.
 */
#include "hardware/commandrunner.h"
#include "tests/support/scopedrunner.h"

#include <QProcess>
#include <QThread>
#include <QtTest>
#include <vector>

namespace ZERAK_TEST_UNIT {

class TestCommandRunner : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void processDefaultRecordsAndNeverTouchesTheMachine();
    void installedRunnerTakesOverAndUninstallRestoresDefault();
    void scriptedFilesAndResult();
    void resetForgetsEverything();
    void joinedCommandSplitsBackToArguments_data();
    void joinedCommandSplitsBackToArguments();
    void concurrentRecordsAreAllKept();
};

void TestCommandRunner::init()
{
    // Installing null makes Current() fall back to the default runner. The Reset is needed as
    // well, since the default is one object for the whole process and would otherwise carry the
    // previous test's records and scripted files along.
    CCommandRunner::Install(nullptr);
    CCommandRunner::Default().Reset();
}

void TestCommandRunner::processDefaultRecordsAndNeverTouchesTheMachine()
{
    CCommandRunner &runner = CCommandRunner::Current();
    QCOMPARE(&runner, static_cast<CCommandRunner *>(&CCommandRunner::Default()));
    QVERIFY(dynamic_cast<CRecordingCommandRunner *>(&runner));

    QCOMPARE(runner.RunShell("echo 0 > /sys/class/backlight/backlight.11/brightness"), 0);
    QCOMPARE(runner.Execute("/sbin/hwclock -s"), 0);
    QCOMPARE(runner.Execute("/bin/echo", {"two words", "x"}), 0);
    runner.NoteComposed("/bin/systemctl reboot");

    // Files that exist on every Linux machine are not visible through it.
    QVERIFY(QFile::exists("/proc/self/status"));
    QVERIFY(!runner.FileExists("/proc/self/status"));
    QVERIFY(!runner.FileExists("/"));
    // The buffer starts filled to show that a failed read empties it, so a caller cannot mistake
    // old bytes for file contents.
    QByteArray contents("stale");
    QVERIFY(!runner.ReadDeviceFile("/proc/self/status", &contents));
    QVERIFY(contents.isEmpty());

    // The transcript keeps call order and tells the kinds apart by prefix. NoteComposed is listed
    // here but stays out of Commands(), which holds just what was asked to run.
    const QStringList expected{
        "system: echo 0 > /sys/class/backlight/backlight.11/brightness",
        "execute: /sbin/hwclock -s",
        "execute: /bin/echo \"two words\" x",
        "composed: /bin/systemctl reboot",
    };
    QCOMPARE(CCommandRunner::Default().Transcript(), expected);
    QCOMPARE(CCommandRunner::Default().Commands(),
             QStringList({"echo 0 > /sys/class/backlight/backlight.11/brightness",
                          "/sbin/hwclock -s", "/bin/echo \"two words\" x"}));
    QCOMPARE(CCommandRunner::Default().Composed(), QStringList{"/bin/systemctl reboot"});
}

void TestCommandRunner::installedRunnerTakesOverAndUninstallRestoresDefault()
{
    {
        ScopedRecordingRunner scoped;
        QCOMPARE(&CCommandRunner::Current(), static_cast<CCommandRunner *>(&scoped));
        CCommandRunner::Current().RunShell("true");
        QCOMPARE(scoped.Commands(), QStringList{"true"});
        QVERIFY(CCommandRunner::Default().Records().isEmpty());
    }
    QCOMPARE(&CCommandRunner::Current(), static_cast<CCommandRunner *>(&CCommandRunner::Default()));
    CCommandRunner::Current().RunShell("false");
    QCOMPARE(CCommandRunner::Default().Commands(), QStringList{"false"});
}

void TestCommandRunner::scriptedFilesAndResult()
{
    ScopedRecordingRunner runner;
    const QString battery("/sys/devices/ocp.3/44e0d000.tscadc/tiadc/iio:device0/in_voltage6_raw");
    runner.SetFile(battery, "2700\n");
    // Without contents the entry still exists, with an empty file behind it. The later read
    // therefore succeeds and replaces the 2700 left in the buffer from the battery file.
    runner.SetFile("/etc/udev/rules.d/wlan0-ifup.rules");

    QByteArray contents;
    QVERIFY(runner.ReadDeviceFile(battery, &contents));
    QCOMPARE(contents, QByteArray("2700\n"));
    QVERIFY(runner.FileExists("/etc/udev/rules.d/wlan0-ifup.rules"));
    QVERIFY(runner.ReadDeviceFile("/etc/udev/rules.d/wlan0-ifup.rules", &contents));
    QVERIFY(contents.isEmpty());
    // A null buffer is allowed: the call then just reports whether the file can be read.
    QVERIFY(runner.ReadDeviceFile(battery, nullptr));

    runner.RemoveFile(battery);
    QVERIFY(!runner.FileExists(battery));
    QVERIFY(!runner.ReadDeviceFile(battery, &contents));

    // File queries are not commands.
    QVERIFY(runner.Records().isEmpty());

    // One scripted result answers RunShell and both forms of Execute, and the calls are recorded
    // even though the result is a failure.
    runner.SetResult(-2);
    QCOMPARE(runner.RunShell("a"), -2);
    QCOMPARE(runner.Execute("b"), -2);
    QCOMPARE(runner.Execute("c", {}), -2);
    QCOMPARE(runner.Commands(), QStringList({"a", "b", "c"}));
}

void TestCommandRunner::resetForgetsEverything()
{
    ScopedRecordingRunner runner;
    runner.SetFile("/x");
    runner.SetResult(7);
    runner.RunShell("a");
    // ClearRecords drops the log alone, so the file and the result 7 survive it. Reset further
    // down also removes the file and returns the result to 0.
    runner.ClearRecords();
    QVERIFY(runner.Records().isEmpty());
    QVERIFY(runner.FileExists("/x"));
    QCOMPARE(runner.RunShell("b"), 7);

    runner.Reset();
    QVERIFY(runner.Records().isEmpty());
    QVERIFY(!runner.FileExists("/x"));
    QCOMPARE(runner.RunShell("c"), 0);
}

void TestCommandRunner::joinedCommandSplitsBackToArguments_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("joined");

    QTest::newRow("plain") << "/sbin/hwclock" << QStringList{"-w", "-f", "/dev/rtc1"}
                           << "/sbin/hwclock -w -f /dev/rtc1";
    QTest::newRow("no arguments") << "uname" << QStringList{} << "uname";
    QTest::newRow("blank inside") << "date" << QStringList{"--set", "2015-05-01 12:30"}
                                  << "date --set \"2015-05-01 12:30\"";
    QTest::newRow("tab inside") << "a" << QStringList{"x\ty"} << "a \"x\ty\"";
    // A literal quote becomes three quotes, and the blank puts one more pair around the argument.
    // The text therefore ends in four: three for the quote after hi and one that closes the
    // argument.
    QTest::newRow("quote inside") << "echo" << QStringList{"say \"hi\""}
                                  << "echo \"say \"\"\"hi\"\"\"\"";
    QTest::newRow("program with blank")
        << "/opt/my tool" << QStringList{"-v"} << "\"/opt/my tool\" -v";
}

void TestCommandRunner::joinedCommandSplitsBackToArguments()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, joined);

    QCOMPARE(CCommandRunner::JoinCommand(program, arguments), joined);
    // The device runner splits a command line the same way before it runs it.
    QCOMPARE(QProcess::splitCommand(joined), QStringList(program) + arguments);
}

void TestCommandRunner::concurrentRecordsAreAllKept()
{
    ScopedRecordingRunner runner;
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<QThread *> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The threads look the runner up through Current() themselves, so the test also shows that
        // the scoped runner is installed for all threads and not just for the one that created it.
        threads.push_back(QThread::create([t] {
            for (int i = 0; i < kEach; ++i)
                CCommandRunner::Current().RunShell(QString::number(t));
        }));
    }
    for (QThread *thread : threads)
        thread->start();
    for (QThread *thread : threads) {
        // A QThread must have finished before it is deleted. Waiting for all of them also means
        // that the list read below can no longer grow.
        QVERIFY(thread->wait(60000));
        delete thread;
    }
    // The total of 2000 rules out lost or doubled records, and the 500 per thread number rules out
    // texts mixed up between threads.
    const QStringList commands = runner.Commands();
    QCOMPARE(commands.size(), kThreads * kEach);
    for (int t = 0; t < kThreads; ++t)
        QCOMPARE(commands.count(QString::number(t)), kEach);
}

#include "tst_commandrunner.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestCommandRunner)
