/*
 * Drives the firmware update dialog through whole runs against an SSH server whose device paths
 * map to local files, so the update script really executes and its traces can be read back. A test
 * builds an image with tar, queues the file chooser's answer and a handler for the window, then
 * calls Exec, which blocks until the run ends; whatever must happen meanwhile has to be queued
 * first. Afterwards the recorded questions, the device's files and the command log are compared.
 * The shared server outlives the single tests, so init restores its files each time.
 */
#include "dialogs/firmwareupdate.h"
#include "tests/dialogs/devicesshfixture.h"
#include "tests/support/widgets/widgettest.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace ZERAK_TEST_UNIT {

using namespace devicessh;

namespace {

// A firmware image as the image dialog makes them: "update/update.sh" and
// "update/update.tar" (here holding vesk/net/new.txt), gzip-compressed.
bool MakeImage(const QString &folder, const QByteArray &updateScript, QString *image)
{
    // The payload and update folders sit side by side, so the outer archive can pack update alone
    // and the payload travels only inside update.tar.
    const QString work = folder + QStringLiteral("/work");
    if (!WriteAll(work + QStringLiteral("/payload/vesk/net/new.txt"), "new net\n")
        || !WriteAll(work + QStringLiteral("/update/update.sh"), updateScript))
        return false;
    // The inner archive has to be complete before the outer one starts, because the outer tar
    // packs it. With -C the stored names begin at vesk, so unpacking with "-C /" yields
    // /vesk/net/new.txt.
    QProcess inner;
    inner.start(QStringLiteral("tar"), {QStringLiteral("-C"), work + QStringLiteral("/payload"),
                                        QStringLiteral("-cf"),
                                        work + QStringLiteral("/update/update.tar"),
                                        QStringLiteral("vesk")});
    // A timeout or a tar that cannot start makes waitForFinished return false; the exit code is
    // looked at only after a finished run. On this path *image stays untouched.
    if (!inner.waitForFinished(20000) || inner.exitCode() != 0)
        return false;
    *image = folder + QStringLiteral("/fw_test.BIN");
    QProcess outer;
    // *image is already set here, so a failure of this step leaves the caller with a name but no
    // usable archive: the return value decides, not the string.
    outer.start(QStringLiteral("tar"), {QStringLiteral("-C"), work, QStringLiteral("-czf"), *image,
                                        QStringLiteral("update")});
    return outer.waitForFinished(20000) && outer.exitCode() == 0;
}

// The ls prints the path only if the image is already on the device, so the log line "install
// /fw.bin" also proves that the upload came first. "return" hands its status back to a shell that
// sources the script, where "exit" would end that shell.
const QByteArray kRecordingInstall =
    "\n#!/bin/sh\n"
    "echo \"install $(ls /fw.bin)\" >> /var/log/commands.log\n"
    "tar -mxf /update/update.tar -C / || return 1\n";

} // namespace

class TestFirmwareUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void installsInOrderThenReboots();
    void statusShownWhole_data();
    void statusShownWhole();
    void failedInstallNeverReboots_data();
    void failedInstallNeverReboots();
    void uploadErrorInstallsNothing();
    void cancelledChoiceSendsNothing();
    void serverGoneDuringInstall();
    void installCannotBeInterrupted();
    void machineCommandsOnlyRecorded();

private:
    QString Device(const QString &path) const { return m_server.LocalPath(path); }

    // Started once and used by nearly all tests. Declared first, so it is destroyed after the
    // port, the scripted answers and the folder below.
    SshdServer m_server;
    std::unique_ptr<CScopedDeviceSshPort> m_port;
    std::unique_ptr<ScriptedUi> m_ui;
    std::unique_ptr<QTemporaryDir> m_local;
};

void TestFirmwareUpdate::initTestCase()
{
    InitZerakResources();
    QString error;
    // A failure here makes Qt Test skip every test function, so none runs without a server.
    QVERIFY2(m_server.Start(&error), qPrintable(error));
}

void TestFirmwareUpdate::init()
{
    m_port = std::make_unique<CScopedDeviceSshPort>(m_server.Port());
    m_ui = std::make_unique<ScriptedUi>();
    m_local = std::make_unique<QTemporaryDir>();
    QVERIFY(m_local->isValid());
    QVERIFY(WriteAll(Device(QStringLiteral("/var/log/commands.log")), QByteArray()));
    // A marker for the first step of an update: gone means the journal was cleared, still there
    // means nothing was started. It is written anew because a successful run deletes it.
    QVERIFY(WriteAll(Device(QStringLiteral("/var/log/journal/old.journal")), "old"));
    // A file left by an earlier successful install would otherwise pass for the result of this
    // one, or break the check that nothing was installed.
    QFile::remove(Device(QStringLiteral("/vesk/net/new.txt")));
    // What a failed install leaves behind.
    QFile::remove(Device(QStringLiteral("/fw.bin")));
    QDir(Device(QStringLiteral("/update"))).removeRecursively();
}

// Runs after a failed test too. QVERIFY and QCOMPARE leave the test function early, so the release
// of these objects cannot sit at the end of the tests.
void TestFirmwareUpdate::cleanup()
{
    m_ui.reset();
    m_port.reset();
    m_local.reset();
}

void TestFirmwareUpdate::installsInOrderThenReboots()
{
    QString image;
    QVERIFY(MakeImage(m_local->path(), kRecordingInstall, &image));
    m_ui->files.enqueue({image});
    RunNextDialogForReal(*m_ui);
    CFirmwareUpdate dialog;
    dialog.Exec(Host());

    // value(0) gives a default entry when nothing was asked, so the comparison fails with a
    // message where an index would run past the list.
    QCOMPARE(m_ui->questions.value(0).kind, QStringLiteral("open"));
    QCOMPARE(m_ui->questions.value(0).title, QStringLiteral("Select Firmware Update"));
    QCOMPARE(m_ui->questions.value(0).extra, QStringLiteral("Firmware Update (*.BIN)"));
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")),
             QStringList(QStringLiteral(
                 "Firmware-Update sucessfully done!\nDevice is rebooting now...")));
    // Journal cleared, image uploaded before the install, reboot last.
    QVERIFY(!QFileInfo::exists(Device(QStringLiteral("/var/log/journal/old.journal"))));
    // A log entry is the command's name, a space and its arguments. The reboot script gets no
    // arguments, hence the trailing space.
    QCOMPARE(m_server.RecordedCommands(),
             QStringList({QStringLiteral("install /fw.bin"), QStringLiteral("cmd_reboot.sh ")}));
    QCOMPARE(ReadAll(Device(QStringLiteral("/vesk/net/new.txt"))), QByteArray("new net\n"));
    // The uploaded image and the unpacked folder must both be gone after a successful run.
    QVERIFY(!QFileInfo::exists(Device(QStringLiteral("/fw.bin"))));
    QVERIFY(!QFileInfo::exists(Device(QStringLiteral("/update"))));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestFirmwareUpdate::statusShownWhole_data()
{
    // A larger font stands for a screen of more dots per inch.
    QTest::addColumn<int>("points");
    QTest::newRow("form's font") << 12;
    QTest::newRow("twice the size") << 24;
    QTest::newRow("three times") << 36;
}

void TestFirmwareUpdate::statusShownWhole()
{
    QFETCH(int, points);
    QString image;
    QVERIFY(MakeImage(m_local->path(), kRecordingInstall, &image));
    m_ui->files.enqueue({image});
    CFirmwareUpdate dialog;
    QLabel *label = LabelInFont(dialog, QStringLiteral("lblStatus"), points);
    QVERIFY(label);
    QStringList cut;
    QSize firstSize;
    // The label is measured twice: by a zero timer that fires once the window's event loop runs,
    // and again while the final box is being asked. The lambdas hold references to locals, which
    // is sound because Exec returns before these go out of scope.
    m_ui->dialogs.enqueue([&](QDialog *d) {
        QTimer::singleShot(0, d, [&] {
            firstSize = dialog.size();
            cut << CutOffText(*label);
            // The next box is the one that ends the chain.
            m_ui->whileAsked = [&] { cut << CutOffText(*label); };
        });
        return d->exec();
    });
    dialog.Exec(Host());

    // Each measurement adds one entry, empty if no text was cut off. Two entries prove that both
    // ran; an empty join proves that neither found anything.
    QCOMPARE(cut.size(), 2);
    QCOMPARE(label->text(), QStringLiteral("Update finished!"));
    QVERIFY2(cut.join(QString()).isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    if (points == 12)
        QCOMPARE(firstSize, QSize(320, 62)); // the form's size while its text fits
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestFirmwareUpdate::failedInstallNeverReboots_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("shown");
    // The last command is an echo with status 0, so this row fails through its error output alone.
    QTest::newRow("error output") << QByteArray(kRecordingInstall + "echo 'hook broken' >&2\n")
                                  << QStringLiteral("hook broken");
    // The payload is unpacked before the script returns 3: files already in place do not make the
    // run a success.
    QTest::newRow("exit code") << QByteArray(kRecordingInstall + "return 3\n")
                               << QStringLiteral("Exit code 3");
    // The error text of tar is thrown away, so only the status 1 is left to report.
    QTest::newRow("damaged inner archive")
        << QByteArray("\n#!/bin/sh\ntar -mxf /update/missing.tar -C / 2>/dev/null || return 1\n")
        << QStringLiteral("Exit code 1");
}

void TestFirmwareUpdate::failedInstallNeverReboots()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, shown);
    QString image;
    QVERIFY(MakeImage(m_local->path(), script, &image));
    m_ui->files.enqueue({image});
    RunNextDialogForReal(*m_ui);
    CFirmwareUpdate dialog;
    dialog.Exec(Host());

    const QStringList shownTexts = Messages(*m_ui, QStringLiteral("information"));
    // Checked before first() is used, which must not be called on an empty list.
    QCOMPARE(shownTexts.size(), 1);
    QVERIFY2(shownTexts.first().startsWith(QStringLiteral("Firmware update returned error:\n")),
             qPrintable(shownTexts.first()));
    QVERIFY2(shownTexts.first().contains(shown), qPrintable(shownTexts.first()));
    // contains() compares whole entries. Without the trailing space this check would pass even
    // after a reboot.
    QVERIFY(!m_server.RecordedCommands().contains(QStringLiteral("cmd_reboot.sh ")));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(dialog.isEnabled());
}

void TestFirmwareUpdate::uploadErrorInstallsNothing()
{
    QString image;
    QVERIFY(MakeImage(m_local->path(), kRecordingInstall, &image));
    // A folder in the image's place cannot be replaced by a file.
    QVERIFY(WriteAll(Device(QStringLiteral("/fw.bin/keep")), "x"));
    m_ui->files.enqueue({image});
    // The window is closed from here once the warning has been recorded, which lets Exec return.
    CloseNextDialogWhen(*m_ui, [this] { return !Messages(*m_ui, "warning").isEmpty(); });
    CFirmwareUpdate dialog;
    dialog.Exec(Host());
    // Done before the checks, as a failing one would leave the test at once. The QFile::remove in
    // init cannot delete a folder, so a leftover would block the uploads of later tests.
    QDir(Device(QStringLiteral("/fw.bin"))).removeRecursively();

    const QStringList warnings = Messages(*m_ui, QStringLiteral("warning"));
    QCOMPARE(warnings.size(), 1);
    // The fixed first line has 29 characters with its line break, so a size above 30 demands at
    // least two characters of actual reason after it.
    QVERIFY2(warnings.first().startsWith(QStringLiteral("Error storing configuration:\n"))
                 && warnings.first().size() > 30,
             qPrintable(warnings.first()));
    QVERIFY(m_server.RecordedCommands().isEmpty());
    QVERIFY(!QFileInfo::exists(Device(QStringLiteral("/vesk/net/new.txt"))));
    QCOMPARE(dialog.StatusText(), QStringLiteral("Uploading..."));
}

void TestFirmwareUpdate::cancelledChoiceSendsNothing()
{
    CFirmwareUpdate dialog;
    // No file is queued, which the scripted chooser treats as a cancelled choice.
    dialog.Exec(Host());
    QCOMPARE(m_ui->questions.size(), 1); // the file chooser only; no window
    QCOMPARE(m_ui->questions.first().kind, QStringLiteral("open"));
    QVERIFY(QFileInfo::exists(Device(QStringLiteral("/var/log/journal/old.journal"))));
    QVERIFY(m_server.RecordedCommands().isEmpty());

    // An image chosen, but the owner refuses now (the device began a run):
    // nothing starts either.
    QString image;
    QVERIFY(MakeImage(m_local->path(), kRecordingInstall, &image));
    m_ui->files.enqueue({image});
    int asked = 0;
    // True from the guard means "do not start". The first call raises asked to 1, and 1 > 0 is
    // true.
    dialog.SetStartGuard([&asked] { return ++asked > 0; });
    dialog.Exec(Host());
    QCOMPARE(asked, 1);
    // The list runs on over both calls of Exec: one file chooser each, and no message about the
    // refusal.
    QCOMPARE(m_ui->questions.size(), 2);
    QCOMPARE(dialog.Step(), 0);
    QVERIFY(QFileInfo::exists(Device(QStringLiteral("/var/log/journal/old.journal"))));
    QVERIFY(m_server.RecordedCommands().isEmpty());
}

void TestFirmwareUpdate::serverGoneDuringInstall()
{
    // A server of its own, because killing the shared one would take it away from the tests that
    // follow.
    SshdServer device;
    QString error;
    QVERIFY2(device.Start(&error), qPrintable(error));
    CScopedDeviceSshPort port(device.Port());
    QString image;
    QVERIFY(MakeImage(m_local->path(),
                      "\n#!/bin/sh\necho started > /var/log/install.started\nsleep 60\n", &image));
    m_ui->files.enqueue({image});
    // The device dies once the install runs; nobody closes the window.
    bool killed = false;
    const QString started = device.LocalPath(QStringLiteral("/var/log/install.started"));
    m_ui->dialogs.enqueue([&](QDialog *d) {
        auto *poll = new QTimer(d);
        connect(poll, &QTimer::timeout, d, [&] {
            // The script writes this file as its first act, so the connection is cut during the
            // install and not during the upload. The sleep of 60 seconds keeps it running until
            // then.
            if (!killed && QFileInfo::exists(started)) {
                killed = true;
                device.Kill();
            }
        });
        poll->start(50);
        return d->exec();
    });
    CFirmwareUpdate dialog;
    dialog.Exec(Host());
    QVERIFY(killed);
    const QStringList shown = Messages(*m_ui, QStringLiteral("information"));
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(QStringLiteral("Firmware update returned error:\n")),
             qPrintable(shown.first()));
    QVERIFY(!device.RecordedCommands().contains(QStringLiteral("cmd_reboot.sh ")));
}

void TestFirmwareUpdate::installCannotBeInterrupted()
{
    // The install holds until the test lets it go on; meanwhile the operator
    // presses Escape and the window's close button.
    const QString started = Device(QStringLiteral("/var/log/install.started"));
    // Three files form a handshake: the script writes "started", the test answers with "go", and
    // the script writes "ended" after it has seen it.
    const QString go = Device(QStringLiteral("/var/log/install.go"));
    const QString ended = Device(QStringLiteral("/var/log/install.ended"));
    // init does not remove these. A stale "started" would trigger the key presses too early, a
    // stale "go" would let the script run through without waiting, and a stale "ended" would fake
    // its completion.
    for (const QString &f : {started, go, ended})
        QFile::remove(f);
    QString image;
    QVERIFY(MakeImage(m_local->path(),
                      kRecordingInstall
                          + "echo started > /var/log/install.started\n"
                            "while [ ! -e /var/log/install.go ]; do sleep 0.05; done\n"
                            "echo ended > /var/log/install.ended\n",
                      &image));
    m_ui->files.enqueue({image});
    bool tried = false;
    bool openAfterEscape = false;
    bool closeRefused = false;
    m_ui->dialogs.enqueue([&](QDialog *d) {
        auto *poll = new QTimer(d);
        connect(poll, &QTimer::timeout, d, [&, d] {
            if (tried || !QFileInfo::exists(started))
                return;
            // Set before the key press, so that a further timer tick cannot repeat the attempts.
            tried = true;
            QTest::keyClick(d, Qt::Key_Escape);
            openAfterEscape = d->isVisible();
            closeRefused = !d->close() && d->isVisible();
            // Released only after both attempts, so both fall within the running install. Without
            // this file the script would loop on.
            WriteAll(go, "go");
        });
        poll->start(50);
        return d->exec();
    });
    CFirmwareUpdate dialog;
    dialog.Exec(Host());

    QVERIFY(tried);
    QVERIFY(openAfterEscape);
    QVERIFY(closeRefused);
    const QString wait =
        QStringLiteral("The firmware is being installed: please wait until it ends.");
    // One "please wait" for Escape and one for the close button, then the normal success message.
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")),
             QStringList({wait, wait,
                          QStringLiteral(
                              "Firmware-Update sucessfully done!\nDevice is rebooting now...")}));
    // The install ran to its end, and only then the device was rebooted.
    QCOMPARE(ReadAll(ended), QByteArray("ended\n"));
    QCOMPARE(m_server.RecordedCommands(),
             QStringList({QStringLiteral("install /fw.bin"), QStringLiteral("cmd_reboot.sh ")}));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestFirmwareUpdate::machineCommandsOnlyRecorded()
{
    // What the install and the settings window start on the device never
    // reaches this machine, called by name or by full path. (The arguments
    // are harmless should a stub be missing.)
    QSsh::SshRemoteProcessRunner runner;
    bool closed = false;
    // Connected before run(), so the closing signal cannot be missed.
    connect(&runner, &QSsh::SshRemoteProcessRunner::processClosed, this, [&] { closed = true; });
    // The semicolons run each command whatever the one before returned; the exit code checked
    // below is that of the last.
    runner.run("/usr/bin/date +%Y; /usr/sbin/hwclock --show; /sbin/reboot --help; "
               "systemctl --version; killall --version",
               DeviceSshParameters(m_server.Host(), QStringLiteral("root"), QString()));
    QVERIFY(QTest::qWaitFor([&] { return closed; }, 30000));
    QCOMPARE(runner.processExitCode(), 0);
    // Entries carry the bare name even for a call by full path: "/usr/bin/date +%Y" is logged as
    // "date +%Y".
    QCOMPARE(m_server.RecordedCommands(),
             QStringList({QStringLiteral("date +%Y"), QStringLiteral("hwclock --show"),
                          QStringLiteral("reboot --help"), QStringLiteral("systemctl --version"),
                          QStringLiteral("killall --version")}));
}

#include "tst_firmwareupdate.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestFirmwareUpdate)
