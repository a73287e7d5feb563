// The window's transfers of identification data and user samples to and from
// the device, against the test sshd that plays the device with its file tree.
#include "tests/app/sshdendpoints.h"
#include "dialogs/netsyncdialog.h"
#include "link/devicessh.h"
#include "tests/app/mainwindowfixture.h"
#include "tests/support/link/closedport.h"
#include "tests/support/sshdserver.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>

namespace ZERAK_TEST_UNIT {

namespace {

// A file that can't be opened reads as "<missing>", so a comparison tells an absent file from an
// empty one, which reads as an empty array.
QByteArray UserSampleRead(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Parent folders are made first, so a name such as "sub/b.SPC" works as a key in
// SetDeviceSpectra(). The result is true only when the whole array was accepted by write(); an
// existing file is truncated.
bool UserSampleWrite(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Bytes that show a text-mode or truncating transfer.
QByteArray UserSampleBytes(int size, int seed)
{
    QByteArray data(size, '\0');
    // The same size and seed give the same bytes, so a failing comparison can be repeated. The
    // unsigned arithmetic wraps at 32 bits by design.
    quint32 x = quint32(seed) * 2654435761u + 1u;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        data[i] = char(x >> 24);
    }
    // CR LF, a zero byte and 0x1A at the front are what text-mode handling would alter or stop at.
    // The explicit length 4 is needed because the literal holds a zero byte, where a plain C
    // string would end. Arrays of four bytes or fewer keep their generated content.
    if (size > 4)
        data.replace(0, 4, QByteArray("\r\n\0\x1a", 4));
    return data;
}

// Hidden and system entries are listed too, so a leftover partial file under a dot name makes a
// comparison fail. Sorting by name gives the order in which QMap::keys() returns the expected
// names. A folder that does not exist gives an empty list.
QStringList UserSampleEntries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
}

// A file of this process is open for writing in `folder`: a download on
// its way, which may not be visible by name before it is complete.
bool UserSampleBeingWritten(const QString &folder)
{
    // The links in /proc hold resolved paths, so the folder is resolved as well. The closing slash
    // keeps "/tmp/target2" from matching "/tmp/target". The folder must exist: otherwise the
    // canonical path is empty and the prefix shrinks to "/".
    const QString prefix = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    // Linux shows the open descriptors of the process here as symbolic links to their files. A
    // file without a visible name still has such a link, whose target does not resolve;
    // QDir::System is what makes entryList() include those.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd :
         fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        if (QFile::symLinkTarget(fds.filePath(fd)).startsWith(prefix))
            return true;
    }
    return false;
}

// Texts come in the order in which the questions were asked, so the first entry is the first
// question of that kind.
QStringList UserSampleTexts(const ScriptedUi &ui, const QString &kind)
{
    QStringList texts;
    for (const auto &q : ui.questions)
        if (q.kind == kind)
            texts << q.text;
    return texts;
}

// The tests compare this list as a whole, so a message too many, one missing or a changed order
// fails, not just a wrong text.
QStringList UserSampleKinds(const ScriptedUi &ui)
{
    QStringList kinds;
    for (const auto &q : ui.questions)
        kinds << q.kind;
    return kinds;
}

// What a transfer window showed while it ran.
struct CTransferSeen
{
    // Counts transfer windows that were really executed; 0 proves that the action stopped before
    // opening one.
    int runs = 0;
    QString title;
    QString status;
    QString command;
};

} // namespace

// A test prepares the device tree and the local files, makes the window, queues the scripted
// answers and the run of the transfer window, and then triggers a menu action. The action returns
// when its dialogs are done, so the test can compare files and the recorded questions at once. The
// server and its file tree are shared by the tests, so a test sets or snapshots the device files
// it depends on.
class TestMainWindowUserSamples : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sendToDeviceCopiesTheConfiguration();
    void sendToDeviceStopsEarly_data();
    void sendToDeviceStopsEarly();
    void sendToDeviceCutWhileMovedIn();
    void downloadArrivesByteForByte();
    void uploadArrivesByteForByte();
    void clearNeedsTwoYes_data();
    void clearNeedsTwoYes();
    void chooserCancelledTransfersNothing_data();
    void chooserCancelledTransfersNothing();
    void unreachableDeviceShowsTheFailure_data();
    void unreachableDeviceShowsTheFailure();
    void serverGoneMidTransfer_data();
    void serverGoneMidTransfer();

private:
    // Turns a path as the device sees it into the path of the same file in the server's tree, for
    // direct access without SSH.
    QString Device(const QString &path) const { return m_server.LocalPath(path); }
    // Empties the device's user-sample folder and fills it with `files`.
    bool SetDeviceSpectra(const QMap<QString, QByteArray> &files);
    // A window whose device configuration is the folder "A" of netdir;
    // without one for an empty netdir.
    MainWindow &MakeWindowWithConfigs(const QString &netdir);
    MainWindow &MakeWindow();
    // The next transfer window runs for real; its first step waits on the
    // test's clock. `whileRunning` is called every few ms while it runs.
    void RunNextTransfer(std::function<void()> whileRunning = nullptr);

    SshdServer m_server;
    // In force from init() to cleanup(). A test may put a second one on top for its own scope, as
    // unreachableDeviceShowsTheFailure() does with a closed port.
    std::unique_ptr<CScopedDeviceSshPort> m_port;
    std::unique_ptr<CSshdEndpoints> m_endpoints;
    std::unique_ptr<MainWindowFixture> m_fixture;
    std::unique_ptr<QTemporaryDir> m_local;
    CTransferSeen m_seen;
};

void TestMainWindowUserSamples::initTestCase()
{
    QString error;
    QVERIFY2(m_server.Start(&error), qPrintable(error));
}

void TestMainWindowUserSamples::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
    // serverGoneMidTransfer() kills the shared server, and a check failing there can leave before
    // its restart. The port is read below, after the start, because a restarted server may listen
    // on another one.
    if (!m_server.IsRunning()) {
        QString error;
        QVERIFY2(m_server.Start(&error), qPrintable(error));
    }
    m_port = std::make_unique<CScopedDeviceSshPort>(m_server.Port());
    m_endpoints = std::make_unique<CSshdEndpoints>(FreeUdpPort());
    m_local = std::make_unique<QTemporaryDir>();
    QVERIFY(m_local->isValid());
    // init() runs before each data row as well, so the count of runs starts at 0 for every row.
    m_seen = CTransferSeen();
}

void TestMainWindowUserSamples::cleanup()
{
    // The window goes first, while the endpoints, the port setting and the local folder that it
    // was working with still exist.
    m_fixture.reset();
    m_endpoints.reset();
    m_port.reset();
    m_local.reset();
}

bool TestMainWindowUserSamples::SetDeviceSpectra(const QMap<QString, QByteArray> &files)
{
    const QString folder = Device(QStringLiteral("/vesk/spectra"));
    // The folder itself stays and only its entries go. Entries may be folders, such as the "sub"
    // that clearNeedsTwoYes() creates, and QFile::remove() does not delete those.
    for (const QString &name : UserSampleEntries(folder)) {
        const QString path = folder + QLatin1Char('/') + name;
        if (QFileInfo(path).isDir() ? !QDir(path).removeRecursively() : !QFile::remove(path))
            return false;
    }
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (!UserSampleWrite(folder + QLatin1Char('/') + it.key(), it.value()))
            return false;
    }
    return true;
}

MainWindow &TestMainWindowUserSamples::MakeWindow()
{
    m_fixture = std::make_unique<MainWindowFixture>(true, MainWindowFixture::Link::AsInstalled);
    MainWindow &w = m_fixture->Make();
    // QCOMPARE leaves its function with a plain return, which does not compile in a function
    // returning a reference, so it sits in a void lambda. A mismatch marks the test as failed, yet
    // the window is still returned.
    [&] { QCOMPARE(w.Link().Peer(), QHostAddress(QStringLiteral("127.0.0.1"))); }();
    return w;
}

MainWindow &TestMainWindowUserSamples::MakeWindowWithConfigs(const QString &netdir)
{
    // The netdir value is stored before Make(), so the window is built with it in place. If no
    // configuration is selected then, entry 1 of the combo box is taken; the tests put a single
    // folder "A" into netdir. With an empty netdir the selection is left alone and
    // DeviceConfigFolder() stays empty.
    m_fixture = std::make_unique<MainWindowFixture>(true, MainWindowFixture::Link::AsInstalled);
    if (!netdir.isEmpty())
        [&] { QVERIFY(m_fixture->SetInitValues({{QStringLiteral("netdir"), netdir}})); }();
    MainWindow &w = m_fixture->Make();
    if (!netdir.isEmpty() && w.DeviceConfigFolder().isEmpty())
        w.DeviceConfigCombo()->setCurrentIndex(1);
    return w;
}

// Call this after the window is made, since it keeps a pointer to the current fixture, and before
// the action is triggered. The queued function runs when the next dialog is executed. If none
// opens it is never called, and m_seen.runs keeps its value.
void TestMainWindowUserSamples::RunNextTransfer(std::function<void()> whileRunning)
{
    MainWindowFixture *f = m_fixture.get();
    CTransferSeen *seen = &m_seen;
    f->ui.dialogs.enqueue([f, seen, whileRunning](QDialog *d) {
        auto *sync = qobject_cast<NetSyncDialog *>(d);
        ++seen->runs;
        seen->title = d->windowTitle();
        // Read before exec(), while the text still names the step to come. For a dialog of another
        // type the cast gives null and the text stays empty.
        seen->status = sync ? sync->StatusText() : QString();
        // The zero timer fires inside the event loop of exec(), so the test's clock moves on when
        // the window is already running, and its waiting first step is released.
        QTimer::singleShot(0, d, [f] { f->timers.Advance(600); });
        // The timer is local to this call, so the polling ends as soon as exec() has returned and
        // the function is left.
        QTimer watch;
        if (whileRunning) {
            QObject::connect(&watch, &QTimer::timeout, d, whileRunning);
            watch.start(1);
        }
        const int result = d->exec();
        seen->command = sync ? sync->Command() : QString();
        return result;
    });
}

void TestMainWindowUserSamples::sendToDeviceCopiesTheConfiguration()
{
    const QString netdir = m_local->filePath(QStringLiteral("configs"));
    const QString folder = netdir + QStringLiteral("/A");
    const QByteArray definition = UserSampleBytes(3000, 1);
    // 70000 bytes are more than 64 KiB, so a copy that stops after one block of that size or keeps
    // the length in 16 bits shows up. The file lies in a subfolder, which the transfer has to
    // create or enter.
    const QByteArray net = UserSampleBytes(70000, 2);
    QVERIFY(UserSampleWrite(folder + QStringLiteral("/vesk.xml"), definition));
    QVERIFY(UserSampleWrite(folder + QStringLiteral("/net/net_c.txt"), net));
    MainWindow &w = MakeWindowWithConfigs(netdir);
    QCOMPARE(w.DeviceConfigFolder(), folder);
    w.SetLinkState(true);
    ScriptedUi &ui = m_fixture->ui;
    ui.buttons.enqueue(QMessageBox::Yes);
    RunNextTransfer();

    // trigger() comes back only after the question, the transfer window and the final message, so
    // the device files are complete when read below.
    w.Form()->actionSend_to_Device->trigger();

    // The folder's contents go into the device's identification folder.
    QCOMPARE(UserSampleRead(Device(QStringLiteral("/vesk/vesk.xml"))), definition);
    QCOMPARE(UserSampleRead(Device(QStringLiteral("/vesk/net/net_c.txt"))), net);
    QVERIFY(!QFileInfo::exists(Device(QStringLiteral("/vesk/A"))));
    QCOMPARE(UserSampleKinds(ui), QStringList({"warning", "dialog", "information"}));
    const ScriptedUi::Question &ask = ui.questions.first();
    QCOMPARE(ask.title, QString());
    QCOMPARE(ask.text, QStringLiteral("Are you sure to overwrite all Network Data on Device?"));
    QCOMPARE(ask.buttons, int(QMessageBox::Yes | QMessageBox::No));
    QCOMPARE(ask.defaultButton, int(QMessageBox::NoButton));
    const ScriptedUi::Question &done = ui.questions.last();
    QCOMPARE(done.title, QString());
    QCOMPARE(done.text, QStringLiteral("Configuration sucessfully stored on device."));
    QCOMPARE(done.buttons, int(QMessageBox::Ok));
}

void TestMainWindowUserSamples::sendToDeviceStopsEarly_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("configuration");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QString>("firstText");
    QTest::newRow("disconnected") << false << true << QStringList{"warning"}
                                  << "No Device connected!\nPlease connect your Measuring "
                                     "Device first!";
    // Nothing to send: no word about it.
    QTest::newRow("no configuration") << true << false << QStringList() << QString();
    // Link and configuration are both there, so the answer alone is what stops the transfer.
    QTest::newRow("answered No") << true << true << QStringList{"warning"}
                                 << "Are you sure to overwrite all Network Data on Device?";
}

void TestMainWindowUserSamples::sendToDeviceStopsEarly()
{
    QFETCH(bool, connected);
    QFETCH(bool, configuration);
    QFETCH(QStringList, kinds);
    QFETCH(QString, firstText);
    const QString netdir = m_local->filePath(QStringLiteral("configs"));
    QVERIFY(UserSampleWrite(netdir + QStringLiteral("/A/vesk.xml"), "not for the device"));
    // The server's tree may still hold a file from an earlier test, so the content is compared
    // with this snapshot and not with a fixed value. An absent file gives "<missing>" both times.
    const QByteArray before = UserSampleRead(Device(QStringLiteral("/vesk/vesk.xml")));
    MainWindow &w = MakeWindowWithConfigs(configuration ? netdir : QString());
    QCOMPARE(w.DeviceConfigFolder().isEmpty(), !configuration);
    if (connected)
        w.SetLinkState(true);
    ScriptedUi &ui = m_fixture->ui;
    ui.buttons.enqueue(QMessageBox::No);
    // Queued although no window is expected: one that opened by mistake would run, be counted and
    // fail the check on runs.
    RunNextTransfer();

    w.Form()->actionSend_to_Device->trigger();

    QCOMPARE(UserSampleKinds(ui), kinds);
    if (!kinds.isEmpty())
        QCOMPARE(ui.questions.first().text, firstText);
    QCOMPARE(m_seen.runs, 0);
    QCOMPARE(UserSampleRead(Device(QStringLiteral("/vesk/vesk.xml"))), before);
}

// The set has arrived and is being moved in when the device stops answering
// and the window is closed: the operator learns that the device may hold
// part of it.
void TestMainWindowUserSamples::sendToDeviceCutWhileMovedIn()
{
    const QString netdir = m_local->filePath(QStringLiteral("configs"));
    QVERIFY(UserSampleWrite(netdir + QStringLiteral("/A/vesk.xml"), "definition"));
    QVERIFY(UserSampleWrite(netdir + QStringLiteral("/A/net/net_c.txt"), "net"));
    MainWindow &w = MakeWindowWithConfigs(netdir);
    w.SetLinkState(true);
    ScriptedUi &ui = m_fixture->ui;
    ui.buttons.enqueue(QMessageBox::Yes);
    // The function below is called about every millisecond; "watching" makes it connect just once,
    // and "stopped" lets the server be frozen only once.
    bool watching = false;
    bool stopped = false;
    RunNextTransfer([&] {
        auto *dialog = qobject_cast<NetSyncDialog *>(QApplication::activeModalWidget());
        if (watching || !dialog)
            return;
        watching = true;
        // After the dialog's own slot, which has gone on to the move.
        connect(dialog->findChild<SecureFileUploader *>(),
                qOverload<QSsh::SftpJobId, QString>(&SecureFileUploader::finished), dialog,
                [&, dialog](QSsh::SftpJobId, const QString &error) {
                    if (error.isEmpty() && !stopped && dialog->isVisible()) {
                        // SIGSTOP freezes the server's processes without closing the connection,
                        // so the window sees silence and not an error. Closing the window at that
                        // moment is then what ends the transfer.
                        stopped = m_server.SignalAll(SIGSTOP) > 0;
                        dialog->reject();
                    }
                });
    });
    // The guard is set up before the action so that an early return from a failed check also wakes
    // the server; frozen, it would block the tests that follow.
    const auto resume = qScopeGuard([this] { m_server.SignalAll(SIGCONT); });

    w.Form()->actionSend_to_Device->trigger();

    // Without this check the test could pass on some other failure that never reached the move.
    QVERIFY(stopped);
    QCOMPARE(UserSampleKinds(ui), QStringList({"warning", "dialog", "warning"}));
    QCOMPARE(ui.questions.last().text,
             QStringLiteral("Sending Network Data to Device failed part-way!\nThe Network Data "
                            "on Device may be incomplete: please send it again."));
}

void TestMainWindowUserSamples::downloadArrivesByteForByte()
{
    // The three files cover a plain one, one with a space in its name and several blocks of
    // content, and an empty one that must still be created.
    const QMap<QString, QByteArray> files{{"A.SPC", UserSampleBytes(9000, 3)},
                                          {"b b.SPC", UserSampleBytes(250000, 4)},
                                          {"empty.SPC", QByteArray()}};
    QVERIFY(SetDeviceSpectra(files));
    MainWindow &w = MakeWindow();
    QVERIFY(!w.Link().Up()); // the transfer does not need the link
    ScriptedUi &ui = m_fixture->ui;
    const QString target = m_local->filePath(QStringLiteral("target"));
    QVERIFY(QDir().mkpath(target));
    ui.files.enqueue({target});
    RunNextTransfer();

    w.Form()->actionDownload_specta_from_device->trigger();

    QCOMPARE(UserSampleKinds(ui), QStringList({"folder", "dialog", "information"}));
    QCOMPARE(ui.questions.first().title, QStringLiteral("Select target folder for Spectra"));
    QCOMPARE(ui.questions.first().text, QString());
    QCOMPARE(m_seen.title, QStringLiteral("Download User Spectra from device"));
    QCOMPARE(m_seen.status, QStringLiteral("Downloading..."));
    QCOMPARE(ui.questions.last().text, QStringLiteral("User-Spectra sucessfully downloaded."));
    QCOMPARE(ui.questions.last().buttons, int(QMessageBox::Ok));
    // The exact list also proves that no temporary file stays beside the downloaded ones.
    QCOMPARE(UserSampleEntries(target), files.keys());
    for (auto it = files.begin(); it != files.end(); ++it)
        QCOMPARE(UserSampleRead(target + QLatin1Char('/') + it.key()), it.value());
}

void TestMainWindowUserSamples::uploadArrivesByteForByte()
{
    QVERIFY(SetDeviceSpectra({{"old.SPC", "old"}}));
    QStringList chosen;
    QList<QByteArray> contents;
    for (int i = 0; i < 3; ++i) {
        chosen << m_local->filePath(QStringLiteral("up %1.SPC").arg(i));
        // Sizes are 30000, 60001 and 90002 bytes with seeds 10, 11 and 12, so files that were
        // swapped or cut to a common length do not compare equal.
        contents << UserSampleBytes(30000 * (i + 1) + i, 10 + i);
        QVERIFY(UserSampleWrite(chosen.last(), contents.last()));
    }
    MainWindow &w = MakeWindow();
    ScriptedUi &ui = m_fixture->ui;
    ui.files.enqueue(chosen);
    RunNextTransfer();

    w.Form()->actionUpload_spectra_to_device->trigger();

    QCOMPARE(UserSampleKinds(ui), QStringList({"openmany", "dialog", "information"}));
    QCOMPARE(ui.questions.first().title, QStringLiteral("Select spectra to upload"));
    QCOMPARE(ui.questions.first().extra, QStringLiteral("Spectra (*.SPC);;"));
    QCOMPARE(m_seen.title, QStringLiteral("Upload spectra to device"));
    QCOMPARE(m_seen.status, QStringLiteral("Uploading..."));
    QCOMPARE(ui.questions.last().text, QStringLiteral("Selected Spectra sucessfully uploaded."));
    for (int i = 0; i < chosen.size(); ++i)
        QCOMPARE(UserSampleRead(Device(QStringLiteral("/vesk/spectra/up %1.SPC").arg(i))),
                 contents[i]);
    // What was there stays.
    QCOMPARE(UserSampleRead(Device(QStringLiteral("/vesk/spectra/old.SPC"))), QByteArray("old"));
}

void TestMainWindowUserSamples::clearNeedsTwoYes_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("removed");
    QTest::newRow("Yes, Yes") << int(QMessageBox::Yes) << int(QMessageBox::Yes) << true;
    QTest::newRow("Yes, No") << int(QMessageBox::Yes) << int(QMessageBox::No) << false;
    // The second answer is Yes on purpose: after a first No it must not be used to start the
    // removal.
    QTest::newRow("No") << int(QMessageBox::No) << int(QMessageBox::Yes) << false;
}

void TestMainWindowUserSamples::clearNeedsTwoYes()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, removed);
    QVERIFY(SetDeviceSpectra({{"a.SPC", "a"}, {"sub/b.SPC", "b"}}));
    MainWindow &w = MakeWindow();
    ScriptedUi &ui = m_fixture->ui;
    ui.buttons << first << second;
    RunNextTransfer();

    w.Form()->actionClear_all_spectra_on_device->trigger();

    const QStringList warnings = UserSampleTexts(ui, QStringLiteral("warning"));
    QVERIFY(!warnings.isEmpty());
    QCOMPARE(warnings.first(),
             QStringLiteral("Are you really sure to remove all User-Spectra from device?"));
    for (const auto &q : ui.questions) {
        if (q.kind == QLatin1String("dialog"))
            continue;
        QCOMPARE(q.title, QString());
        // Warnings with just an Ok button are plain messages. The others are the two questions,
        // where No is the default so that pressing Enter removes nothing.
        if (q.kind == QLatin1String("warning") && q.buttons != int(QMessageBox::Ok)) {
            QCOMPARE(q.buttons, int(QMessageBox::Yes | QMessageBox::No));
            QCOMPARE(q.defaultButton, int(QMessageBox::No));
        }
    }
    // value(1) gives an empty string when the second question was not asked, so the comparison
    // fails instead of reading past the end of the list.
    if (first == QMessageBox::Yes)
        QCOMPARE(warnings.value(1),
                 QStringLiteral("Please confirm the removal of all User-Spectra from device. "
                                "Click Yes."));
    const QString folder = Device(QStringLiteral("/vesk/spectra"));
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(QFileInfo::exists(Device(QStringLiteral("/vesk/vesk.xml"))));
    if (!removed) {
        QCOMPARE(m_seen.runs, 0);
        QCOMPARE(UserSampleEntries(folder), QStringList({"a.SPC", "sub"}));
        return;
    }
    QCOMPARE(m_seen.runs, 1);
    // The shell expands the star to the folder's entries, so the folder itself survives the
    // command, as checked above.
    QCOMPARE(m_seen.command, QStringLiteral("rm -Rf /vesk/spectra/*"));
    QCOMPARE(m_seen.title, QStringLiteral("Removing spectra from device"));
    QCOMPARE(m_seen.status, QStringLiteral("Removing..."));
    QCOMPARE(UserSampleEntries(folder), QStringList());
    QCOMPARE(UserSampleKinds(ui), QStringList({"warning", "warning", "dialog", "information"}));
    QCOMPARE(ui.questions.last().text, QStringLiteral("Spectra sucessfully removed on device."));
}

void TestMainWindowUserSamples::chooserCancelledTransfersNothing_data()
{
    QTest::addColumn<bool>("download");
    QTest::newRow("download") << true;
    QTest::newRow("upload") << false;
}

void TestMainWindowUserSamples::chooserCancelledTransfersNothing()
{
    QFETCH(bool, download);
    MainWindow &w = MakeWindow();
    ScriptedUi &ui = m_fixture->ui;
    // No entry is put into ui.files, which the scripted chooser answers as a cancel. The chooser
    // must then be the last thing shown, with no message after it.
    RunNextTransfer();
    (download ? w.Form()->actionDownload_specta_from_device
              : w.Form()->actionUpload_spectra_to_device)
        ->trigger();
    QCOMPARE(UserSampleKinds(ui), QStringList(download ? "folder" : "openmany"));
    QCOMPARE(m_seen.runs, 0);
}

void TestMainWindowUserSamples::unreachableDeviceShowsTheFailure_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    QTest::newRow("send") << "actionSend_to_Device"
                          << "Sending Network Data to Device failed!\nThe device keeps its "
                             "previous Network Data.";
    QTest::newRow("download") << "actionDownload_specta_from_device"
                              << "User Spectra download failed!";
    QTest::newRow("upload") << "actionUpload_spectra_to_device"
                            << "Selected Spectra upload failed!";
    QTest::newRow("clear") << "actionClear_all_spectra_on_device"
                           << "Removing spectra from device failed!";
}

void TestMainWindowUserSamples::unreachableDeviceShowsTheFailure()
{
    QFETCH(QString, action);
    QFETCH(QString, message);
    const quint16 closed = ClosedPort();
    QVERIFY(closed != 0);
    // Replaces the port set in init() until the test ends, so the transfer meets a port where
    // nobody listens.
    CScopedDeviceSshPort nobody(closed);
    const QString netdir = m_local->filePath(QStringLiteral("configs"));
    QVERIFY(UserSampleWrite(netdir + QStringLiteral("/A/vesk.xml"), "x"));
    const QString sample = m_local->filePath(QStringLiteral("s.SPC"));
    QVERIFY(UserSampleWrite(sample, "s"));
    const QString target = m_local->filePath(QStringLiteral("target"));
    QVERIFY(QDir().mkpath(target));
    MainWindow &w = MakeWindowWithConfigs(netdir);
    w.SetLinkState(true);
    ScriptedUi &ui = m_fixture->ui;
    // Clearing asks two questions and sending asks one; the surplus answers stay unused.
    ui.buttons << QMessageBox::Yes << QMessageBox::Yes;
    // The match is case-sensitive and fits the download action alone. Sending and clearing open no
    // chooser and leave the entry in the queue.
    ui.files.enqueue(action.contains(QLatin1String("Download")) ? QStringList{target}
                                                                : QStringList{sample});
    RunNextTransfer();

    w.findChild<QAction *>(action)->trigger();

    QCOMPARE(m_seen.runs, 1);
    const ScriptedUi::Question &last = ui.questions.last();
    QCOMPARE(last.kind, QStringLiteral("warning"));
    QCOMPARE(last.title, QString());
    QCOMPARE(last.text, message);
    QCOMPARE(last.buttons, int(QMessageBox::Ok));
    QCOMPARE(UserSampleTexts(ui, QStringLiteral("information")), QStringList());
    QCOMPARE(UserSampleEntries(target), QStringList());
}

void TestMainWindowUserSamples::serverGoneMidTransfer_data()
{
    QTest::addColumn<bool>("download");
    QTest::newRow("download") << true;
    QTest::newRow("upload") << false;
}

void TestMainWindowUserSamples::serverGoneMidTransfer()
{
    QFETCH(bool, download);
    // Large enough that the transfer is still running when its file appears.
    const QByteArray big = UserSampleBytes(48 * 1024 * 1024, 7);
    // For the upload the device folder must start empty, because the first entry seen there is the
    // sign that the file is being written.
    QVERIFY(SetDeviceSpectra(download ? QMap<QString, QByteArray>{{"big.SPC", big}}
                                      : QMap<QString, QByteArray>()));
    const QString target = m_local->filePath(QStringLiteral("target"));
    QVERIFY(QDir().mkpath(target));
    const QString upload = m_local->filePath(QStringLiteral("big.SPC"));
    if (!download)
        QVERIFY(UserSampleWrite(upload, big));
    MainWindow &w = MakeWindow();
    ScriptedUi &ui = m_fixture->ui;
    ui.files.enqueue(download ? QStringList{target} : QStringList{upload});
    // The server goes the moment the file is being written.
    const QString watched = download ? target : Device(QStringLiteral("/vesk/spectra"));
    bool killed = false;
    RunNextTransfer([this, watched, &killed] {
        // An upload is written by the server, another process, so it shows by its name in the
        // device folder. A download is written by this process and may show only as an open
        // descriptor.
        if (!killed && (!UserSampleEntries(watched).isEmpty() || UserSampleBeingWritten(watched))) {
            killed = true;
            m_server.Kill();
        }
    });

    (download ? w.Form()->actionDownload_specta_from_device
              : w.Form()->actionUpload_spectra_to_device)
        ->trigger();

    // A transfer that finished before it was noticed fails here, so the test cannot pass without
    // having cut one.
    QVERIFY(killed);
    // One message, the failure.
    QCOMPARE(UserSampleKinds(ui),
             QStringList({download ? "folder" : "openmany", "dialog", "warning"}));
    QCOMPARE(ui.questions.last().text, download
                                           ? QStringLiteral("User Spectra download failed!")
                                           : QStringLiteral("Selected Spectra upload failed!"));
    // No part of the file is left behind in the local folder.
    QCOMPARE(UserSampleEntries(target), QStringList());

    // The window goes on: with the server back the same action works.
    QString error;
    QVERIFY2(m_server.Start(&error), qPrintable(error));
    // The restarted server may have a new port, and m_port still stands for the old one.
    CScopedDeviceSshPort again(m_server.Port());
    // Also removes whatever part of big.SPC the cut upload left on the device, so the comparison
    // at the end can only match a fresh, complete upload.
    QVERIFY(SetDeviceSpectra({{"small.SPC", "small"}}));
    ui.questions.clear();
    ui.files.enqueue(download ? QStringList{target} : QStringList{upload});
    RunNextTransfer();
    (download ? w.Form()->actionDownload_specta_from_device
              : w.Form()->actionUpload_spectra_to_device)
        ->trigger();
    // The questions were cleared, so the indexes count from this second run: 0 is the chooser, 1
    // the transfer window and 2 the message.
    QCOMPARE(UserSampleKinds(ui).value(2), QStringLiteral("information"));
    if (download)
        QCOMPARE(UserSampleRead(target + QStringLiteral("/small.SPC")), QByteArray("small"));
    else
        QCOMPARE(UserSampleRead(Device(QStringLiteral("/vesk/spectra/big.SPC"))), big);
}

#include "tst_mainwindowusersamples.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowUserSamples)
