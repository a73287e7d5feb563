/*
 * Tests a dialog that has a device pack parts of its own software into a firmware image and then
 * fetches the image to a local file. A test ticks the contents, RunOnce() presses the button
 * inside a real modal run, and the checks then cover the messages, the saved image and the files
 * left on the device. The device is a test sshd started once for the class, so its file tree
 * carries over from test to test, while the scripted answers and the local folder are new for
 * each. Answers for choosers and modal runs have to be queued before the run that uses them.
 */
#include "dialogs/createfirmwareupdate.h"
#include "dialogs/firmwareupdate.h"
#include "tests/dialogs/devicesshfixture.h"
#include "tests/support/widgets/widgettest.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

namespace ZERAK_TEST_UNIT {

using namespace devicessh;

namespace {

// Each value is a bit of its own, so one column can carry a selection: Net | Init | Cmds | Model
// is 2 + 4 + 8 + 32 = 46.
enum Boxes { App = 1, Net = 2, Init = 4, Cmds = 8, Spectra = 16, Model = 32 };

// Sets all six boxes, unticking those not in the selection, so a test does not depend on how the
// form starts out.
void Tick(CreateFirmwareUpdate &dialog, int boxes, const QString &model)
{
    const std::pair<const char *, int> names[] = {
        {"checkInc_App", App},   {"checkInc_Net", Net},         {"checkInc_Init", Init},
        {"checkInc_Cmds", Cmds}, {"checkInc_Spectra", Spectra}, {"checkInc_Modno", Model}};
    // A nonzero result of the mask ticks the box. For 46, the bit 16 of Spectra gives 0 and that
    // box is cleared.
    for (const auto &name : names)
        dialog.findChild<QCheckBox *>(QString::fromLatin1(name.first))
            ->setChecked(boxes & name.second);
    dialog.findChild<QLineEdit *>(QStringLiteral("editModno"))->setText(model);
}

// Standard output of tar with args, input given on standard input.
QByteArray Tar(const QStringList &args, const QByteArray &input = QByteArray())
{
    QProcess tar;
    tar.start(QStringLiteral("tar"), args);
    // Closing the channel after writing tells a tar that reads its archive from "-" that the input
    // has ended; otherwise it would wait for more until the timeout.
    tar.write(input);
    tar.closeWriteChannel();
    tar.waitForFinished(20000);
    return tar.readAllStandardOutput();
}

// Text ending in a line feed gives an empty last entry: "a\nb\n" becomes "a", "b" and "". Callers
// that compare whole lists remove the empty entries first.
QStringList Lines(const QByteArray &text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

} // namespace

// The server lives as long as the test object. init() creates the other members for each test and
// cleanup() ends them, so a test that changes files on the device has to expect them to stay
// changed, apart from the model number, which init() rewrites.
class TestCreateFirmwareUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void composesTheCommand_data();
    void composesTheCommand();
    void proposesADatedName_data();
    void proposesADatedName();
    void buildsAndSavesTheImage_data();
    void buildsAndSavesTheImage();
    void failingScriptSavesNothing();
    void cancelledSaveRemovesTheImage();
    void imageInstallsOnAnotherDevice();
    void closingMidRunRestoresTheWindow();

private:
    QString Device(const QString &path) const { return m_server.LocalPath(path); }
    // Runs one "Create Update" in a real modal run; the window closes by
    // itself or, when it stays open, once a message has been shown.
    void RunOnce(CreateFirmwareUpdate &dialog);

    SshdServer m_server;
    std::unique_ptr<CScopedDeviceSshPort> m_port;
    std::unique_ptr<ScriptedUi> m_ui;
    std::unique_ptr<QTemporaryDir> m_local;
};

// If the server does not start, the failed check in initTestCase() makes Qt Test skip the test
// functions, so none of them runs without a device.
void TestCreateFirmwareUpdate::initTestCase()
{
    InitZerakResources();
    QString error;
    QVERIFY2(m_server.Start(&error), qPrintable(error));
}

void TestCreateFirmwareUpdate::init()
{
    // The dialogs are given a host but no port. This object carries the port of the test server
    // for as long as it exists.
    m_port = std::make_unique<CScopedDeviceSshPort>(m_server.Port());
    m_ui = std::make_unique<ScriptedUi>();
    m_local = std::make_unique<QTemporaryDir>();
    QVERIFY(m_local->isValid());
    // Tests remove or replace this file, so each one starts again from a known number.
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/modelno")), "7\n"));
}

// Qt Test calls this after a failed test too, so port, answers and local folder do not reach into
// the next one.
void TestCreateFirmwareUpdate::cleanup()
{
    m_ui.reset();
    m_port.reset();
    m_local.reset();
}

void TestCreateFirmwareUpdate::RunOnce(CreateFirmwareUpdate &dialog)
{
    // The handler is queued first, because Exec() opens the window and does not come back until
    // the run is over.
    m_ui->dialogs.enqueue([this](QDialog *d) {
        // A timer of 0 ms fires once the event loop of d->exec() is running, so the click happens
        // inside the modal run and not before it.
        QTimer::singleShot(0, d, [d] {
            d->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
        });
        auto *poll = new QTimer(d);
        // A failed run leaves the window open, and exec() would then never return. The poll closes
        // the window after the first warning; a run that ends well closes it by itself, and the
        // poll has nothing to do.
        connect(poll, &QTimer::timeout, d, [this, d] {
            if (!Messages(*m_ui, QStringLiteral("warning")).isEmpty())
                d->reject();
        });
        poll->start(50);
        return d->exec();
    });
    dialog.Exec(Host(), QStringLiteral("root"), QString());
}

// The options column is the exact text put behind the script's name, with its leading blank. In a
// refused row it is empty and the problem column holds the warning.
void TestCreateFirmwareUpdate::composesTheCommand_data()
{
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("problem");
    const QString hint = QStringLiteral("Please enter a model number (e. g. \"12\")");
    QTest::newRow("model only") << int(Model) << "12" << " -m 12" << QString();
    // The order of the options is fixed, with the model and its number at the end.
    QTest::newRow("all, model last")
        << int(App | Net | Init | Cmds | Spectra | Model) << "5" << " -a -n -i -c -s -m 5"
        << QString();
    // The number in the field counts only while its box is ticked.
    QTest::newRow("model unticked") << int(Net) << "12" << " -n" << QString();
    QTest::newRow("nothing") << 0 << "" << "" << "No Firmware Update Content selected!";
    QTest::newRow("model empty") << int(Net | Model) << "" << "" << hint;
    // Text put into the field past the validator never reaches the shell.
    QTest::newRow("model not a number") << int(Model) << "1;reboot" << "" << hint;
    QTest::newRow("model out of range") << int(Model) << "100" << "" << hint;
    // The number is written anew and not copied from the field, so "05" becomes 5.
    QTest::newRow("model leading zero") << int(Model) << "05" << " -m 5" << QString();
}

// Each row checks the composed text; the refused ones go on to press the button, to see that the
// window uses the same check before it starts anything.
void TestCreateFirmwareUpdate::composesTheCommand()
{
    QFETCH(int, boxes);
    QFETCH(QString, model);
    QFETCH(QString, options);
    QFETCH(QString, problem);
    CreateFirmwareUpdate dialog;
    Tick(dialog, boxes, model);
    QString why;
    QCOMPARE(dialog.ComposeOptions(&why), options);
    QCOMPARE(why, problem);
    // For an accepted selection the click below would start a run on the device.
    if (problem.isEmpty())
        return;
    // A refused run shows the reason and sends nothing.
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    QCOMPARE(Messages(*m_ui, QStringLiteral("warning")), QStringList(problem));
    // The refusal has to come before the window is disabled and the busy cursor set, or both would
    // stay with no run to undo them.
    QVERIFY(dialog.isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(dialog.Output(), QStringLiteral("Creating Update..."));
}

void TestCreateFirmwareUpdate::proposesADatedName_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("withModel");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("name");
    // The date is written as year, month and day with two digits each, 15 March 2017 giving
    // 170315, and the model is padded to two digits as in S05.
    QTest::newRow("model 5") << QDate(2017, 3, 15) << true << "5" << "fw_170315_S05.bin";
    QTest::newRow("model 12") << QDate(2017, 3, 15) << true << "12" << "fw_170315_S12.bin";
    // Without a usable model the whole "_S" part is left out, be it that the box is unticked or,
    // as in the next row, that the field is empty.
    QTest::newRow("unticked") << QDate(2021, 12, 1) << false << "12" << "fw_211201.bin";
    QTest::newRow("empty field") << QDate(2021, 12, 1) << true << "" << "fw_211201.bin";
}

void TestCreateFirmwareUpdate::proposesADatedName()
{
    QFETCH(QDate, date);
    QFETCH(bool, withModel);
    QFETCH(QString, model);
    QFETCH(QString, name);
    QCOMPARE(CreateFirmwareUpdate::ProposedFileName(date, withModel, model), name);
}

// The image is built for model 9 in both rows. A device with a number of its own keeps it, here 3,
// while one without a file is left with the 9.
void TestCreateFirmwareUpdate::buildsAndSavesTheImage_data()
{
    QTest::addColumn<QByteArray>("modelBefore"); // empty: no file
    QTest::addColumn<QByteArray>("modelAfter");
    QTest::newRow("device keeps its number") << QByteArray("3\n") << QByteArray("3\n");
    QTest::newRow("device had none") << QByteArray() << QByteArray("9\n");
}

void TestCreateFirmwareUpdate::buildsAndSavesTheImage()
{
    QFETCH(QByteArray, modelBefore);
    QFETCH(QByteArray, modelAfter);
    const QString modelFile = Device(QStringLiteral("/vesk/modelno"));
    // init() has written a 7, which has to go for the row where the device has no number.
    QFile::remove(modelFile);
    if (!modelBefore.isEmpty())
        QVERIFY(WriteAll(modelFile, modelBefore));
    const QString image = m_local->filePath(QStringLiteral("image.bin"));
    // This answers the save chooser that appears once the image has been made.
    m_ui->files.enqueue({image});

    CreateFirmwareUpdate dialog;
    // A fixed date makes the proposed file name predictable.
    dialog.SetClock([] { return QDate(2017, 3, 15); });
    Tick(dialog, Net | Init | Cmds | Model, QStringLiteral("9"));
    RunOnce(dialog);

    // With "&&" the removal is reached only if the script succeeded. failingScriptSavesNothing()
    // checks that the script is gone after a failure as well.
    QCOMPARE(dialog.Command(), QStringLiteral("chmod 755 /create_upd.sh && /create_upd.sh -n -i -c "
                                              "-m 9 && rm /create_upd.sh"));
    // The whole entries are collected, since title and filter are checked too and Messages() would
    // return the texts alone.
    const QList<ScriptedUi::Question> saves = [this] {
        QList<ScriptedUi::Question> found;
        for (const auto &q : m_ui->questions)
            if (q.kind == QLatin1String("save"))
                found << q;
        return found;
    }();
    QCOMPARE(saves.size(), 1);
    QCOMPARE(saves.first().title, QStringLiteral("Save new Firmware Image"));
    QCOMPARE(saves.first().text, QStringLiteral("fw_170315_S09.bin"));
    QCOMPARE(saves.first().extra, QStringLiteral("Firmware-Image (*.bin)"));
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")),
             QStringList(QStringLiteral("Firmware Update successfully saved!")));
    QVERIFY(dialog.Saved());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!QApplication::overrideCursor());

    const QStringList output = dialog.Output().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(output.first(), QStringLiteral("Creating Update..."));
    QCOMPARE(output.last(), QStringLiteral("Update created successfull!"));
    QVERIFY(output.contains(QStringLiteral("vesk/net/net_a.txt")));

    // The device is as before, its image and script gone.
    QCOMPARE(ReadAll(modelFile), modelAfter);
    QVERIFY(!QFileInfo::exists(Device(QStringLiteral("/fw.bin"))));
    QVERIFY(!QFileInfo::exists(Device(QStringLiteral("/create_upd.sh"))));
    // entryList() is empty for a missing folder as well as for an empty one, so either state is
    // accepted.
    QCOMPARE(QDir(Device(QStringLiteral("/update"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList());

    // The image: the folder "update" with the update script and the archive.
    QStringList members = Lines(Tar({QStringLiteral("-tzf"), image}));
    members.removeAll(QString());
    // Sorted, because the order of the members in the image does not matter here. The list of the
    // inner archive is compared unsorted further down, so its order is fixed.
    members.sort();
    QCOMPARE(members, QStringList({QStringLiteral("update/"), QStringLiteral("update/update.sh"),
                                   QStringLiteral("update/update.tar")}));
    // The image is an archive within an archive. The inner one is extracted to standard output and
    // kept in memory, from where it is passed to tar again as standard input.
    const QByteArray inner =
        Tar({QStringLiteral("-xzOf"), image, QStringLiteral("update/update.tar")});
    QStringList packed = Lines(Tar({QStringLiteral("-tf"), QStringLiteral("-")}, inner));
    packed.removeAll(QString());
    QCOMPARE(packed, QStringList({QStringLiteral("vesk/init_dv.xml"),
                                  QStringLiteral("vesk/vesk.xml"), QStringLiteral("vesk/net/"),
                                  QStringLiteral("vesk/net/net_a.txt"),
                                  QStringLiteral("vesk/net/net_b.txt"),
                                  QStringLiteral("vesk/modelno"), QStringLiteral("vesk/cmds/"),
                                  QStringLiteral("vesk/cmds/cmd_reboot.sh")}));
    // The image carries the number asked for.
    QCOMPARE(Tar({QStringLiteral("-xOf"), QStringLiteral("-"), QStringLiteral("vesk/modelno")},
                 inner),
             QByteArray("9\n"));
    // The start of the script is compared line by line, because the program has to be stopped
    // before its files are replaced. The later lines are only looked up, so others may stand
    // between them.
    const QStringList script =
        Lines(Tar({QStringLiteral("-xzOf"), image, QStringLiteral("update/update.sh")}));
    QCOMPARE(script.value(0), QString());
    QCOMPARE(script.value(1), QStringLiteral("#!/bin/sh"));
    QCOMPARE(script.mid(2, 3), QStringList({QStringLiteral("systemctl stop zerak.service"),
                                            QStringLiteral("sleep 2"),
                                            QStringLiteral("killall Zerak 2>/dev/null")}));
    QVERIFY(script.contains(QStringLiteral("rm -f /vesk/net/*")));
    QVERIFY(script.contains(QStringLiteral("tar -mxvf /update/update.tar -C / || return 1")));
    QVERIFY(script.contains(QStringLiteral("/bin/chmod +x /vesk/cmds/*.sh 2>/dev/null")));
}

void TestCreateFirmwareUpdate::failingScriptSavesNothing()
{
    // The application's files are missing from this device: packing fails.
    CreateFirmwareUpdate dialog;
    // Net alone could be packed; App is what makes the script fail. A failure in one part
    // therefore has to stop the whole image.
    Tick(dialog, App | Net, QString());
    RunOnce(dialog);

    for (const auto &q : m_ui->questions)
        QVERIFY2(q.kind != QLatin1String("save"), "no image may be offered for saving");
    // This warning is also what lets RunOnce() close the window, which stays open after a failure.
    QCOMPARE(Messages(*m_ui, QStringLiteral("warning")),
             QStringList(QStringLiteral("Firmware Update creation failed!")));
    QVERIFY(!dialog.Saved());
    // The exit code of the script reaches the output pane, where the operator can read it.
    QVERIFY(dialog.Output().contains(QStringLiteral("exit code 1")));
    QVERIFY(!QFileInfo::exists(Device(QStringLiteral("/fw.bin"))));
    QVERIFY(!QFileInfo::exists(Device(QStringLiteral("/create_upd.sh"))));
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(dialog.isEnabled());
}

void TestCreateFirmwareUpdate::cancelledSaveRemovesTheImage()
{
    CreateFirmwareUpdate dialog;
    Tick(dialog, Cmds, QString());
    RunOnce(dialog); // no file queued: the save chooser is cancelled
    // A cancelled save is reported as information and not as a warning, so the poll in RunOnce()
    // does not act and the window has to close by itself.
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")),
             QStringList(QStringLiteral("Firmware Update canceled!")));
    QVERIFY(!QFileInfo::exists(Device(QStringLiteral("/fw.bin"))));
    QVERIFY(!QApplication::overrideCursor());
}

// Builds an image on the first device and installs it on a second one through the other dialog.
// What then lies on the second device, and in which order its commands ran, shows that the two
// dialogs agree on the format of the image.
void TestCreateFirmwareUpdate::imageInstallsOnAnotherDevice()
{
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/net/net_a.txt")), "from A\n"));
    // The script writes the model number it finds into the log at the moment it runs. "hook 12" in
    // the log therefore proves both that it ran and that the new number was already in place.
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/cmds/upd_hook.sh")),
                     "echo \"hook $(cat /vesk/modelno)\" >> /var/log/commands.log\n"));
    const QString image = m_local->filePath(QStringLiteral("fw.bin"));
    m_ui->files.enqueue({image});
    {
        // The block ends the creating dialog before the connections are turned to the second
        // device.
        CreateFirmwareUpdate create;
        Tick(create, Net | Cmds | Model, QStringLiteral("12"));
        RunOnce(create);
        QVERIFY(create.Saved());
    }
    // The first device serves the other tests as well, so its changed files are put back. The
    // image has already been saved and keeps the changed versions.
    QFile::remove(Device(QStringLiteral("/vesk/cmds/upd_hook.sh")));
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/net/net_a.txt")), "1 2 3\n"));

    SshdServer second;
    QString error;
    QVERIFY2(second.Start(&error), qPrintable(error));
    // This file is not in the image, so its absence afterwards shows that the network folder is
    // emptied before unpacking and not just written over.
    QVERIFY(WriteAll(second.LocalPath(QStringLiteral("/vesk/net/old_only_here.txt")), "old\n"));
    // From here to the end of the test connections go to the second server.
    CScopedDeviceSshPort port(second.Port());
    // The file chooser takes its answer from the same queue, this time for the image to install.
    m_ui->files.enqueue({image});
    RunNextDialogForReal(*m_ui);
    CFirmwareUpdate install;
    install.Exec(Host());

    QCOMPARE(ReadAll(second.LocalPath(QStringLiteral("/vesk/net/net_a.txt"))),
             QByteArray("from A\n"));
    QVERIFY(!QFileInfo::exists(second.LocalPath(QStringLiteral("/vesk/net/old_only_here.txt"))));
    QCOMPARE(ReadAll(second.LocalPath(QStringLiteral("/vesk/modelno"))), QByteArray("12\n"));
    // The list is compared in order: the service is stopped first, the hook runs on the unpacked
    // files, and the restart comes last.
    QCOMPARE(second.RecordedCommands(),
             QStringList({QStringLiteral("systemctl stop zerak.service"),
                          QStringLiteral("killall Zerak"), QStringLiteral("hook 12"),
                          QStringLiteral("cmd_reboot.sh ")}));
    QVERIFY(!QFileInfo::exists(second.LocalPath(QStringLiteral("/fw.bin"))));
    QVERIFY(!QFileInfo::exists(second.LocalPath(QStringLiteral("/update"))));
}

void TestCreateFirmwareUpdate::closingMidRunRestoresTheWindow()
{
    // A device that answers nothing holds the script upload.
    QVERIFY(m_server.SignalAll(SIGSTOP) > 0);
    CreateFirmwareUpdate dialog;
    Tick(dialog, Net, QString());
    // The state has to be recorded during the run, as both signs of it are gone again once Exec()
    // has returned.
    bool busy = false;
    m_ui->dialogs.enqueue([&busy](QDialog *d) {
        QTimer::singleShot(0, d, [d] {
            d->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
        });
        // By then the click has started the run, and the stopped server keeps it from ending, so
        // the window is closed in the middle of the upload.
        QTimer::singleShot(800, d, [d, &busy] {
            busy = !d->isEnabled() && QApplication::overrideCursor();
            d->reject(); // the window's close button
        });
        return d->exec();
    });
    dialog.Exec(Host(), QStringLiteral("root"), QString());
    // The server goes on before the first check. A failed QVERIFY leaves the function at once, and
    // the tests that follow would face a device that does not answer.
    m_server.SignalAll(SIGCONT);
    QVERIFY(busy);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(dialog.isEnabled());
    // Nothing of the ended run comes back.
    QTest::qWait(300);
    // The server is running again during the wait, so a late answer would have time to arrive. The
    // count staying at one shows that it caused no further message.
    QVERIFY(m_ui->questions.size() == 1 && Messages(*m_ui, QStringLiteral("warning")).isEmpty());
    QVERIFY(!QFileInfo::exists(Device(QStringLiteral("/fw.bin"))));
}

#include "tst_createfirmwareupdate.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestCreateFirmwareUpdate)
