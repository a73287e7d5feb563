/*
 * Runs NetSyncDialog's transfers against an SSH server started for the tests and compares files on
 * both sides after success, failure or a cut at a chosen moment. The dialogs are modal, so a test
 * first queues in ScriptedUi what is to happen to the next one, then makes the call that opens it.
 * Where the moment matters, FakeTimers hold the delays between the dialog's steps until the test
 * moves them, and signals stop or resume the server. The server and its files last for the whole
 * run, so a test that disturbs the device's networks puts them back.
 */
#include "dialogs/netsyncdialog.h"
#include "link/qssh/sftpoperations.h"
#include "tests/dialogs/devicesshfixture.h"
#include "tests/support/faketimers.h"
#include "tests/support/link/closedport.h"
#include "tests/support/widgets/widgettest.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

#include <atomic>
#include <memory>

namespace ZERAK_TEST_UNIT {

using namespace devicessh;

namespace {

// Every entry below a folder, hidden ones too, by relative path: a file's
// bytes, or "<folder>".
QMap<QString, QByteArray> Tree(const QString &folder, const QString &prefix = QString())
{
    QMap<QString, QByteArray> entries;
    // Hidden entries are included because the dialog's unfinished copies have names that begin
    // with a dot. A comparison of two trees would miss them otherwise.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Folders carry the marker "<folder>" in place of bytes, so no test file may have exactly
        // that text as its content.
        entries.insert(prefix + QDir(folder).relativeFilePath(path),
                       it.fileInfo().isDir() ? QByteArray("<folder>") : ReadAll(path));
    }
    return entries;
}

// Makes the files and folders below `folder` those of a Tree(), nothing
// else.
void PutTree(const QString &folder, const QMap<QString, QByteArray> &tree)
{
    // Works in two passes: what is unwanted goes first, then what is missing or different is
    // written. QMap sorts by path and a folder's path is a prefix of its contents' paths, so going
    // backward meets the contents first and going forward makes the folder first.
    const QMap<QString, QByteArray> now = Tree(folder);
    for (auto it = now.end(); it != now.begin();) {
        --it; // below a folder before the folder
        const QString path = folder + QLatin1Char('/') + it.key();
        // An entry also goes if its kind is wrong: a file standing where the tree wants a folder
        // would block mkpath(), and the reverse would block the write.
        if (!tree.contains(it.key())
            || (tree.value(it.key()) == "<folder>") != (it.value() == "<folder>")) {
            if (it.value() == "<folder>")
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
        }
    }
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        const QString path = folder + QLatin1Char('/') + it.key();
        if (it.value() == "<folder>")
            QDir().mkpath(path);
        else if (ReadAll(path) != it.value())
            WriteAll(path, it.value());
    }
}

// A device folder's tree in three parts: the identification set
// ("vesk.xml" and "net"), the hidden folders a send of it stages in, by
// name, and the rest.
struct CDeviceParts
{
    QMap<QString, QByteArray> set;
    QStringList staging;
    QMap<QString, QByteArray> rest;
};

CDeviceParts SplitDevice(const QMap<QString, QByteArray> &tree)
{
    // Needs a token of exactly 16 lower-case hex digits: .vesk.xml.00000000000000aa.part is a
    // staging folder, while .vesk.xml.part, or a name ending in .upload, goes to the rest.
    static const QRegularExpression staging(
        QStringLiteral("^\\.vesk\\.xml\\.[0-9a-f]{16}\\.(part|swap)$"));
    CDeviceParts parts;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        // Sorts by the first part of the path, so net/sub/net_d.txt belongs to "net" and a whole
        // folder goes to the same part.
        const QString top = it.key().section(QLatin1Char('/'), 0, 0);
        if (top == QLatin1String("vesk.xml") || top == QLatin1String("net"))
            parts.set.insert(it.key(), it.value());
        else if (staging.match(top).hasMatch()) {
            if (!parts.staging.contains(top))
                parts.staging << top;
        } else {
            parts.rest.insert(it.key(), it.value());
        }
    }
    return parts;
}

// "path=bytes" entries, folders implied.
QMap<QString, QByteArray> TreeOf(const QStringList &entries)
{
    QMap<QString, QByteArray> tree;
    for (const QString &entry : entries) {
        const QString path = entry.section(QLatin1Char('='), 0, 0);
        tree.insert(path, entry.section(QLatin1Char('='), 1).toUtf8());
        // For net/sub/net_d.txt the slashes are at 3 and 7, which adds the folders net and
        // net/sub. Tree() lists folders too, so without them the two would not compare equal.
        for (int slash = path.indexOf(QLatin1Char('/')); slash > 0;
             slash = path.indexOf(QLatin1Char('/'), slash + 1))
            tree.insert(path.left(slash), "<folder>");
    }
    return tree;
}

// Holds the upload of the definition (the set's last entry) at its start,
// once, until Proceed().
class CDefinitionGate
{
public:
    CDefinitionGate()
    {
        // The hook is set through a static function and so is not tied to one transfer. The one in
        // place before is kept and put back by the destructor; the lambda uses this object and
        // must not outlive it.
        m_previous =
            QSsh::Internal::SftpOperations::setCreateHookForTesting([this](const QString &temp) {
                // Temporary files of the nets pass freely. exchange() returns the old value, so
                // the first definition goes on to wait and a later one returns at once.
                if (!QFileInfo(temp).fileName().startsWith(QLatin1String(".vesk.xml."))
                    || m_arrived.exchange(true))
                    return;
                // Blocks the uploading thread, not the dialog's, so the window's events go on
                // meanwhile. A Proceed() that comes before the wait is kept by the semaphore.
                m_proceed.tryAcquire(1, 20000); // bounded: a failed test lets the worker go
            });
    }
    ~CDefinitionGate() { QSsh::Internal::SftpOperations::setCreateHookForTesting(m_previous); }
    CDefinitionGate(const CDefinitionGate &) = delete;
    CDefinitionGate &operator=(const CDefinitionGate &) = delete;

    bool Arrived() const { return m_arrived.load(); }
    void Proceed() { m_proceed.release(); }

private:
    std::atomic<bool> m_arrived{false};
    QSemaphore m_proceed;
    QSsh::Internal::SftpOperations::CreateHook m_previous;
};

// Runs the next modal run for real, its first step at once rather than
// after the step delay.
void RunNextDialogNow(ScriptedUi &ui, FakeTimers &timers,
                      std::function<void(QDialog *)> whileRunning = nullptr)
{
    ui.dialogs.enqueue([&timers, whileRunning](QDialog *d) {
        // The call is posted with no delay and runs once exec() has started its event loop; moving
        // the fake time by 500 then sets off the dialog's first step.
        QTimer::singleShot(0, d, [&timers] { timers.Advance(500); });
        // Called before exec(), so it can only set up timers and connections; what they do happens
        // while the dialog runs.
        if (whileRunning)
            whileRunning(d);
        return d->exec();
    });
}

// Chosen against the device's own nets, net_a.txt and net_b.txt: net_a is changed, net_b is
// missing, net_c is new and net_d lies in a subfolder. A merge of old and new would therefore
// show.
const QStringList kNewSet{"vesk.xml=new definition\n", "net/net_a.txt=new a\n",
                          "net/net_c.txt=new c\n", "net/sub/net_d.txt=new d\n"};


// The device folder holds the sent set alone, nothing beside it, and the
// rest as given.
void ExpectSentSetAlone(const QString &vesk, const QMap<QString, QByteArray> &rest)
{
    // A failing QCOMPARE returns from this helper only and not from the test, so the tests call it
    // as their last step.
    const CDeviceParts after = SplitDevice(Tree(vesk));
    QCOMPARE(after.set, TreeOf(kNewSet));
    QCOMPARE(after.staging, QStringList());
    QCOMPARE(after.rest, rest);
}

} // namespace

class TestNetSyncDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void receiveNetworksFetchesDefinitionThenFolder();
    void receiveNetworksStopsAtAMissingDefinition();
    void receiveNetworksReplacesNothingUnlessWhole_data();
    void receiveNetworksReplacesNothingUnlessWhole();
    void sweepLeftoversOfACutFetch_data();
    void sweepLeftoversOfACutFetch();
    void sendNetworksReplacesTheSetWhole();
    void sendNetworksCutKeepsTheOldSet_data();
    void sendNetworksCutKeepsTheOldSet();
    void sendNetworksClearsOrCompletesACutSend_data();
    void sendNetworksClearsOrCompletesACutSend();
    void sendNetworksCutWhilePlacing();
    void foldersBothWays();
    void sendFilesFinishesAfterTheLast();
    void sendFilesRefusesAnEmptyList();
    void clearDirectoryRunsTheExactCommand();
    void clearDirectoryQuotesTheFolder_data();
    void clearDirectoryQuotesTheFolder();
    void clearDirectoryRefusesAFolderOutsideItself_data();
    void clearDirectoryRefusesAFolderOutsideItself();
    void failingCommandIsAFailure();
    void unreachableDeviceEndsByItself_data();
    void unreachableDeviceEndsByItself();
    void closingMidTransferReturnsFalse();
    void statusShownWhole_data();
    void statusShownWhole();

private:
    QString Device(const QString &path) const { return m_server.LocalPath(path); }
    // kNewSet below the local folder "A": its definition and net folder.
    QStringList WriteLocalSet();
    // Sends kNewSet, cut when its definition begins to upload: by the
    // server's end, or by the operator closing the window while the device
    // does not answer. The server runs again afterwards.
    bool SendCutAtTheDefinition(bool closeWindow, bool *cutWhilePlacing);
    // Sends the local set of WriteLocalSet(); tells whether the cut, if
    // any, fell while the set was being moved in.
    bool SendLocalSet(const QStringList &local, bool *cutWhilePlacing = nullptr);

    // Shared by all tests, while the three pointers below are made anew by init() for each test
    // and each data row.
    SshdServer m_server;
    std::unique_ptr<CScopedDeviceSshPort> m_port;
    std::unique_ptr<ScriptedUi> m_ui;
    std::unique_ptr<QTemporaryDir> m_local;
};

void TestNetSyncDialog::initTestCase()
{
    InitZerakResources();
    QString error;
    QVERIFY2(m_server.Start(&error), qPrintable(error));
}

void TestNetSyncDialog::init()
{
    m_port = std::make_unique<CScopedDeviceSshPort>(m_server.Port());
    m_ui = std::make_unique<ScriptedUi>();
    m_local = std::make_unique<QTemporaryDir>();
    QVERIFY(m_local->isValid());
}

void TestNetSyncDialog::cleanup()
{
    // Scripted dialogs that no window used go with m_ui, so they cannot answer a dialog of the
    // next test.
    m_ui.reset();
    m_port.reset();
    m_local.reset();
}

void TestNetSyncDialog::receiveNetworksFetchesDefinitionThenFolder()
{
    RunNextDialogForReal(*m_ui);
    NetSyncDialog dialog;
    const QString def = m_local->filePath(QStringLiteral("vesk.xml"));
    const QString nets = m_local->filePath(QStringLiteral("net"));
    // What an earlier fetch left: replaced whole, so no old net stays beside
    // the new definition.
    QVERIFY(WriteAll(def, "old definition\n"));
    QVERIFY(WriteAll(nets + QStringLiteral("/net_old.txt"), "old net\n"));
    QVERIFY(dialog.ReceiveNetworks(def, nets, Host(), QStringLiteral("root"), QString()));
    QCOMPARE(ReadAll(def), ReadAll(Device(QStringLiteral("/vesk/vesk.xml"))));
    QCOMPARE(QDir(nets).entryList(QDir::Files),
             QStringList({QStringLiteral("net_a.txt"), QStringLiteral("net_b.txt")}));
    QCOMPARE(ReadAll(nets + QStringLiteral("/net_b.txt")), QByteArray("4 5 6\n"));
    // Nothing else is left beside them.
    QMap<QString, QByteArray> expected = Tree(Device(QStringLiteral("/vesk/net")), "net/");
    expected.insert(QStringLiteral("net"), "<folder>");
    expected.insert(QStringLiteral("vesk.xml"), ReadAll(Device(QStringLiteral("/vesk/vesk.xml"))));
    // Compares the whole data folder, hidden names included, so a forgotten temporary copy makes
    // it fail.
    QCOMPARE(Tree(m_local->path()), expected);
    // The caller's window shows the default texts.
    QCOMPARE(m_ui->questions.value(0).text, QStringLiteral("Syncing..."));
    QCOMPARE(dialog.StatusText(), QStringLiteral("Synchronizing networks..."));
}

void TestNetSyncDialog::receiveNetworksStopsAtAMissingDefinition()
{
    const QString definition = Device(QStringLiteral("/vesk/vesk.xml"));
    const QByteArray saved = ReadAll(definition);
    QVERIFY(QFile::remove(definition));
    RunNextDialogForReal(*m_ui);
    NetSyncDialog dialog;
    const QString nets = m_local->filePath(QStringLiteral("net"));
    const bool ok = dialog.ReceiveNetworks(m_local->filePath(QStringLiteral("vesk.xml")), nets,
                                           Host(), QStringLiteral("root"), QString());
    // Put back before any check, because a failing QVERIFY leaves the test at once and later tests
    // need the file.
    QVERIFY(WriteAll(definition, saved));
    QVERIFY(!ok);
    QVERIFY(!QFileInfo::exists(nets)); // the folder was never asked for
}

void TestNetSyncDialog::receiveNetworksReplacesNothingUnlessWhole_data()
{
    // What goes wrong once the definition has arrived, before the folder has.
    QTest::addColumn<QString>("fault");
    QTest::newRow("remote folder missing") << "missing";
    QTest::newRow("an entry this side refuses") << "refused";
    QTest::newRow("window closed") << "closed";
}

void TestNetSyncDialog::receiveNetworksReplacesNothingUnlessWhole()
{
    QFETCH(QString, fault);
    const QString def = m_local->filePath(QStringLiteral("vesk.xml"));
    const QString nets = m_local->filePath(QStringLiteral("net"));
    QVERIFY(WriteAll(def, "old definition\n"));
    QVERIFY(WriteAll(nets + QStringLiteral("/net_a.txt"), "old a\n"));
    QVERIFY(WriteAll(nets + QStringLiteral("/sub/old_b.txt"), "old b\n"));
    const QMap<QString, QByteArray> before = Tree(m_local->path());
    const QString remoteNets = Device(QStringLiteral("/vesk/net"));
    const QString moved = Device(QStringLiteral("/vesk/net.moved"));
    // A backslash is an ordinary character in a file name on the server's system, so the entry can
    // exist there and be listed, while the receiving side refuses it.
    const QString refused = remoteNets + QStringLiteral("/back\\slash.txt");
    bool stopped = false;
    // Runs on every way out, failed checks included. A stopped server is resumed, and the folder
    // is moved back only if it was moved.
    const auto restore = qScopeGuard([&] {
        if (stopped)
            m_server.SignalAll(SIGCONT);
        QFile::remove(refused);
        if (QFileInfo::exists(moved))
            QDir().rename(moved, remoteNets);
    });

    // The steps wait on timers the test moves: the fault comes while the
    // folder step waits for its turn.
    FakeTimers timers;
    bool started = false;
    bool faulted = false;
    m_ui->dialogs.enqueue([&](QDialog *d) {
        auto *poll = new QTimer(d);
        // The first tick starts the definition's fetch by moving the fake time. Later ticks find
        // no pending timer while the fetch runs; once the dialog has set the delay before its
        // folder step, one is pending, and the fault goes in at that point. The poll itself runs
        // on real time.
        connect(poll, &QTimer::timeout, d, [&, d, poll] {
            if (!started) {
                started = true;
                timers.Advance(500); // the definition is fetched
                return;
            }
            if (timers.Pending() == 0)
                return; // still on its way
            poll->stop();
            faulted = true;
            if (fault == QLatin1String("missing"))
                QVERIFY(QDir().rename(remoteNets, moved));
            else if (fault == QLatin1String("refused"))
                QVERIFY(WriteAll(refused, "x"));
            else
                stopped = m_server.SignalAll(SIGSTOP) > 0;
            timers.Advance(500);
            // The folder step has just been started against a stopped server, so it gets no answer
            // that could complete it before the window closes.
            if (fault == QLatin1String("closed"))
                d->reject();
        });
        poll->start(10);
        return d->exec();
    });
    bool ok = true;
    {
        NetSyncDialog dialog;
        ok = dialog.ReceiveNetworks(def, nets, Host(), QStringLiteral("root"), QString());
    }
    // Without this a transfer that failed for another reason, before the fault was made, would
    // pass as well.
    QVERIFY(faulted);
    QVERIFY(!ok);
    // The old definition with its old nets, byte for byte, and nothing
    // beside them.
    QCOMPARE(Tree(m_local->path()), before);
}

void TestNetSyncDialog::sweepLeftoversOfACutFetch_data()
{
    // "path=bytes", below the data folder; a fetch with the token 1a.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    const QStringList old{"vesk.xml=old", "net/a.net=old"};
    QTest::newRow("nothing left") << old << old;
    QTest::newRow("download cut off")
        << (old + QStringList{".vesk.xml.1a.part=new", ".net.1a.part/a.net=new"}) << old;
    // The old nets were renamed to .net.1a.old and the new ones not yet moved in, so net is
    // missing altogether; the sweep has to bring the old ones back.
    QTest::newRow("old nets set aside")
        << QStringList{"vesk.xml=old", ".net.1a.old/a.net=old", ".net.1a.part/a.net=new",
                       ".vesk.xml.1a.part=new"}
        << old;
    // New nets beside the old definition are a mixed pair. The definition's .part copy shows that
    // the fetch did not get to the end, so the new nets give way to the old.
    QTest::newRow("new nets in, definition not")
        << QStringList{"vesk.xml=old", "net/a.net=new", ".net.1a.old/a.net=old",
                       ".vesk.xml.1a.part=new"}
        << old;
    // The definition's .part copy is gone, so both new ones are in place and only the old nets
    // remain to be deleted.
    QTest::newRow("both in, old nets left")
        << QStringList{"vesk.xml=new", "net/a.net=new", ".net.1a.old/a.net=old"}
        << QStringList{"vesk.xml=new", "net/a.net=new"};
}

// The hidden copies of a fetch the program ended in the middle of go at
// the next start, and the old definition with its old nets is back unless
// both new ones were in place; the operator's look-alikes stay.
void TestNetSyncDialog::sweepLeftoversOfACutFetch()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    // Each name misses some feature of a leftover: the leading dot (net.1a.part), the token
    // (.vesk.xml.part), a token like 1a instead of a word (.net.backup.old), the name of a fetched
    // entry (.other.1a.part), or an ending a fetch gives it (.vesk.xml.1a.old).
    const QStringList operatorFiles{
        "net.1a.part=op", ".vesk.xml.part=op",  ".net.backup.old/b=op",
        ".other.1a.part=op", ".vesk.xml.1a.old=op", "net.1a.old/b=op"};
    const QString data = m_local->path();
    for (const QString &entry : before + operatorFiles)
        QVERIFY(WriteAll(data + QLatin1Char('/') + entry.section(QLatin1Char('='), 0, 0),
                         entry.section(QLatin1Char('='), 1).toUtf8()));

    NetSyncDialog::SweepLeftovers(data + QStringLiteral("/vesk.xml"),
                                  data + QStringLiteral("/net"));

    QStringList found;
    const QMap<QString, QByteArray> tree = Tree(data);
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        if (it.value() != "<folder>")
            found << it.key() + QLatin1Char('=') + QString::fromUtf8(it.value());
    }
    QStringList expected = after + operatorFiles;
    // The texts are sorted as whole "path=bytes" entries on both sides, since Tree() orders by
    // path alone.
    expected.sort();
    found.sort();
    QCOMPARE(found, expected);
}

QStringList TestNetSyncDialog::WriteLocalSet()
{
    const QString folder = m_local->filePath(QStringLiteral("A"));
    const QMap<QString, QByteArray> set = TreeOf(kNewSet);
    for (auto it = set.cbegin(); it != set.cend(); ++it) {
        if (it.value() != "<folder>")
            WriteAll(folder + QLatin1Char('/') + it.key(), it.value());
    }
    return {folder + QStringLiteral("/vesk.xml"), folder + QStringLiteral("/net")};
}

// Opens one modal run, so the caller has to queue it first, with RunNextDialogNow() for instance.
bool TestNetSyncDialog::SendLocalSet(const QStringList &local, bool *cutWhilePlacing)
{
    NetSyncDialog dialog;
    const bool ok = dialog.SendNetworks(local.at(0), local.at(1), Host(), QStringLiteral("root"),
                                        QString());
    if (cutWhilePlacing)
        *cutWhilePlacing = dialog.SendCutWhilePlacing();
    return ok;
}

bool TestNetSyncDialog::SendCutAtTheDefinition(bool closeWindow, bool *cutWhilePlacing)
{
    const QStringList local = WriteLocalSet();
    // Installed before the transfer starts. The queued lambda uses gate and timers by reference,
    // and SendLocalSet() returns before they go.
    CDefinitionGate gate;
    FakeTimers timers;
    bool stopped = false;
    RunNextDialogNow(*m_ui, timers, [&](QDialog *d) {
        auto *poll = new QTimer(d);
        connect(poll, &QTimer::timeout, d, [&, d, poll] {
            if (!gate.Arrived())
                return;
            poll->stop();
            if (closeWindow) {
                // The server is stopped before the window closes, so the device cannot answer
                // anything the dialog still asks on its way out.
                stopped = m_server.SignalAll(SIGSTOP) > 0;
                d->reject();
            } else {
                m_server.Kill();
            }
            // Only now is the upload let go. Released earlier, it could finish before the cut and
            // the set would arrive whole.
            gate.Proceed();
        });
        poll->start(5);
    });
    const bool ok = SendLocalSet(local, cutWhilePlacing);
    if (stopped)
        m_server.SignalAll(SIGCONT);
    if (!m_server.IsRunning()) {
        QString error;
        if (!m_server.Start(&error))
            qWarning("%s", qPrintable(error));
        // The port is read again after the restart. The old port object is destroyed before the
        // new one is made; a plain assignment would build the new one first and run the old one's
        // destructor after it.
        m_port.reset();
        m_port = std::make_unique<CScopedDeviceSshPort>(m_server.Port());
    }
    // A warning and not QVERIFY, whose bare return does not fit a function that returns bool.
    if (!gate.Arrived())
        qWarning("the definition's upload never began");
    return ok;
}

void TestNetSyncDialog::sendNetworksReplacesTheSetWhole()
{
    const QString vesk = Device(QStringLiteral("/vesk"));
    const QMap<QString, QByteArray> saved = Tree(vesk);
    const auto restore = qScopeGuard([&] { PutTree(vesk, saved); });
    // What cut-off sends left beside the set, and look-alikes that are not
    // the set's.
    const QString token = QStringLiteral(".0123456789abcdef.upload");
    const QMap<QString, QByteArray> leftovers =
        TreeOf({"net/.net_a.txt" + token + "=cut", ".vesk.xml" + token + "=cut",
                ".vesk.xml.00000000000000aa.part/net/net_a.txt=cut"});
    // What the send has to leave alone: cut uploads of files outside the set, a staging name
    // without a token, and one built on net instead of vesk.xml.
    const QMap<QString, QByteArray> others =
        TreeOf({"spectra/.sample.SPC" + token + "=other", ".init_dv.xml" + token + "=other",
                ".vesk.xml.part/x=other", ".net.00000000000000aa.part/x=other"});
    for (const QMap<QString, QByteArray> &files : {leftovers, others}) {
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (it.value() != "<folder>")
                QVERIFY(WriteAll(vesk + QLatin1Char('/') + it.key(), it.value()));
        }
    }
    const CDeviceParts before = SplitDevice(Tree(vesk));
    // kNewSet has no net_b.txt, so its presence now is what makes its absence later mean
    // something.
    QVERIFY(before.set.contains(QStringLiteral("net/net_b.txt")));

    const QStringList local = WriteLocalSet();
    FakeTimers timers;
    RunNextDialogNow(*m_ui, timers);
    bool placing = true;
    QVERIFY(SendLocalSet(local, &placing));
    QVERIFY(!placing);
    // The set is the one sent, the nets it lacks gone; nothing else moved,
    // and nothing is left beside it.
    QMap<QString, QByteArray> rest = before.rest;
    // SplitDevice() counts this cut upload as rest because it is no staging folder, but it belongs
    // to the definition and is to be cleared. The one inside net is covered by the comparison of
    // the set.
    rest.remove(".vesk.xml" + token);
    ExpectSentSetAlone(vesk, rest);
}

void TestNetSyncDialog::sendNetworksCutKeepsTheOldSet_data()
{
    QTest::addColumn<bool>("closeWindow");
    QTest::newRow("server gone") << false;
    QTest::newRow("window closed") << true;
}

// Cut after the nets have gone, before the definition has: the device
// keeps its old pair whole, and the next send leaves nothing beside it.
void TestNetSyncDialog::sendNetworksCutKeepsTheOldSet()
{
    QFETCH(bool, closeWindow);
    const QString vesk = Device(QStringLiteral("/vesk"));
    const QMap<QString, QByteArray> saved = Tree(vesk);
    const auto restore = qScopeGuard([&] {
        m_server.SignalAll(SIGCONT);
        PutTree(vesk, saved);
    });
    bool placing = true;
    QVERIFY(!SendCutAtTheDefinition(closeWindow, &placing));
    // The cut fell during the upload, before anything was moved in, so the dialog must not report
    // a partly changed set.
    QVERIFY(!placing);
    const CDeviceParts before = SplitDevice(saved);
    const CDeviceParts cut = SplitDevice(Tree(vesk));
    // cut.staging is not compared: the cut send may have left its staging folder behind. The
    // second send below has to remove it.
    QCOMPARE(cut.set, before.set);
    QCOMPARE(cut.rest, before.rest);

    const QStringList local = WriteLocalSet();
    FakeTimers timers;
    RunNextDialogNow(*m_ui, timers);
    QVERIFY(SendLocalSet(local));
    ExpectSentSetAlone(vesk, before.rest);
}

void TestNetSyncDialog::sendNetworksClearsOrCompletesACutSend_data()
{
    // The set and what a send cut off in the middle left beside it, token
    // aa; what the set is once the next send has begun.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    const QString s = QStringLiteral(".vesk.xml.00000000000000aa");
    const QStringList old{"vesk.xml=old", "net/net_a.txt=old a", "net/net_b.txt=old b"};
    const QStringList mid{"vesk.xml=mid", "net/net_a.txt=mid a"};
    // Under .part the set is still arriving, here with a definition cut to "mi", so it is thrown
    // away and the old set stays.
    QTest::newRow("cut while arriving")
        << (old + QStringList{s + ".part/net/net_a.txt=mid a",
                              s + ".part/.vesk.xml.0123456789abcdef.upload=mi"})
        << old;
    // .swap marks a set that has arrived whole, so the next send moves it in even though none of
    // it is in place yet. net_b.txt goes, as the arrived set lacks it.
    QTest::newRow("whole, not moved in")
        << (old + QStringList{s + ".swap/net/net_a.txt=mid a", s + ".swap/vesk.xml=mid"}) << mid;
    // The move was cut after the old nets went to net.old: the device has a definition and no
    // nets. Both new parts are still in .swap and are moved in.
    QTest::newRow("old nets aside")
        << QStringList{"vesk.xml=old", s + ".swap/net.old/net_a.txt=old a",
                       s + ".swap/net/net_a.txt=mid a", s + ".swap/vesk.xml=mid"}
        << mid;
    // The new nets are in place, so the definition is all that is left to move; net.old is then
    // dropped.
    QTest::newRow("nets in, definition not")
        << QStringList{"vesk.xml=old", "net/net_a.txt=mid a", s + ".swap/net.old/net_b.txt=old b",
                       s + ".swap/vesk.xml=mid"}
        << mid;
    QTest::newRow("both in, old nets left")
        << (mid + QStringList{s + ".swap/net.old/net_b.txt=old b"}) << mid;
}

// What an earlier send cut off left is cleared, or moved in where it had
// arrived whole, before the next send's own upload.
void TestNetSyncDialog::sendNetworksClearsOrCompletesACutSend()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    const QString vesk = Device(QStringLiteral("/vesk"));
    const QMap<QString, QByteArray> saved = Tree(vesk);
    const auto restore = qScopeGuard([&] {
        m_server.SignalAll(SIGCONT);
        PutTree(vesk, saved);
    });
    const CDeviceParts kept = SplitDevice(saved);
    QMap<QString, QByteArray> start = kept.rest;
    const QMap<QString, QByteArray> leftover = TreeOf(before);
    for (auto it = leftover.cbegin(); it != leftover.cend(); ++it)
        start.insert(it.key(), it.value());
    PutTree(vesk, start);

    bool placing = true;
    // The new send is cut at its own definition, after it has dealt with the leftovers and before
    // it moves anything in. That makes the state in between visible.
    QVERIFY(!SendCutAtTheDefinition(true, &placing));
    const CDeviceParts cut = SplitDevice(Tree(vesk));
    QCOMPARE(cut.set, TreeOf(after));
    QCOMPARE(cut.rest, kept.rest);
    // Only the cut send's own upload is left beside the set.
    QCOMPARE(cut.staging.size(), 1);
    QVERIFY(!cut.staging.first().contains(QLatin1String("00000000000000aa")));
}

// The window closed once the set has arrived, while it is moved in: the
// operator is told that the device may hold part of it, and the next send
// completes it.
void TestNetSyncDialog::sendNetworksCutWhilePlacing()
{
    const QString vesk = Device(QStringLiteral("/vesk"));
    const QMap<QString, QByteArray> saved = Tree(vesk);
    const auto restore = qScopeGuard([&] {
        m_server.SignalAll(SIGCONT);
        PutTree(vesk, saved);
    });
    const QStringList local = WriteLocalSet();
    bool stopped = false;
    FakeTimers timers;
    RunNextDialogNow(*m_ui, timers, [&](QDialog *d) {
        auto *uploader = d->findChild<SecureFileUploader *>();
        // After the dialog's own slot, which has gone on to the move.
        connect(uploader, qOverload<QSsh::SftpJobId, QString>(&SecureFileUploader::finished), d,
                [&, d](QSsh::SftpJobId, const QString &error) {
                    // Acts on the first successful finish only. A finish with an error, or one
                    // that comes after the window has gone, is no sign that the set arrived.
                    if (!error.isEmpty() || stopped || !d->isVisible())
                        return;
                    stopped = m_server.SignalAll(SIGSTOP) > 0;
                    d->reject();
                });
    });
    bool placing = false;
    const bool ok = SendLocalSet(local, &placing);
    m_server.SignalAll(SIGCONT);
    QVERIFY(stopped);
    QVERIFY(!ok);
    QVERIFY(placing);
    const CDeviceParts kept = SplitDevice(saved);
    const CDeviceParts cut = SplitDevice(Tree(vesk));
    // How far the move got before the stop is left to chance, so the old set and the new one are
    // both accepted, but not a mixture.
    QVERIFY(cut.set == kept.set || cut.set == TreeOf(kNewSet));
    QCOMPARE(cut.rest, kept.rest);

    RunNextDialogNow(*m_ui, timers);
    QVERIFY(SendLocalSet(local));
    ExpectSentSetAlone(vesk, kept.rest);
}

void TestNetSyncDialog::foldersBothWays()
{
    const QString out = m_local->filePath(QStringLiteral("out"));
    // A CR LF pair and a control byte would show any text conversion on the way.
    QVERIFY(WriteAll(out + QStringLiteral("/sent.txt"), "sent\r\n\x01"));
    RunNextDialogForReal(*m_ui);
    {
        NetSyncDialog dialog;
        QVERIFY(dialog.SendDirectory(out, QStringLiteral("/vesk"), Host(),
                                     QStringLiteral("root"), QString()));
    }
    // The folder goes into the remote folder.
    QCOMPARE(ReadAll(Device(QStringLiteral("/vesk/out/sent.txt"))), QByteArray("sent\r\n\x01"));

    const QString in = m_local->filePath(QStringLiteral("in"));
    RunNextDialogForReal(*m_ui);
    NetSyncDialog dialog;
    // In this direction the contents land in the target itself: /vesk/spectra/sample.SPC becomes
    // in/sample.SPC, with no spectra folder between.
    QVERIFY(dialog.ReceiveDirectory(QStringLiteral("/vesk/spectra"), in, Host(),
                                    QStringLiteral("root"), QString()));
    QCOMPARE(ReadAll(in + QStringLiteral("/sample.SPC")),
             ReadAll(Device(QStringLiteral("/vesk/spectra/sample.SPC"))));
}

void TestNetSyncDialog::sendFilesFinishesAfterTheLast()
{
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        const QString f = m_local->filePath(QStringLiteral("S%1.SPC").arg(i));
        // Sizes of 20000, 40000 and 60000 bytes with the letters a, b and c make a shortened or
        // swapped file show, and the last file is the largest.
        QVERIFY(WriteAll(f, QByteArray(20000 * (i + 1), char('a' + i))));
        files << f;
    }
    RunNextDialogForReal(*m_ui);
    NetSyncDialog dialog;
    QVERIFY(dialog.SendFiles(files, QStringLiteral("/vesk/spectra"), Host(),
                             QStringLiteral("root"), QString()));
    // Every file is complete when the dialog says so.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(ReadAll(Device(QStringLiteral("/vesk/spectra/S%1.SPC").arg(i))),
                 QByteArray(20000 * (i + 1), char('a' + i)));
}

void TestNetSyncDialog::sendFilesRefusesAnEmptyList()
{
    RunNextDialogForReal(*m_ui);
    NetSyncDialog dialog;
    QVERIFY(!dialog.SendFiles(QStringList(), QStringLiteral("/vesk/spectra"), Host(),
                              QStringLiteral("root"), QString()));
}

void TestNetSyncDialog::clearDirectoryRunsTheExactCommand()
{
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/clear/a.SPC")), "a"));
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/clear/sub/b.SPC")), "b"));
    RunNextDialogForReal(*m_ui);
    NetSyncDialog dialog;
    QVERIFY(dialog.ClearDirectory(QStringLiteral("/vesk/clear"), Host(), QStringLiteral("root"),
                                  QString()));
    // The remote shell expands the star, so rm is given the folder's contents and the folder
    // itself stays.
    QCOMPARE(dialog.Command(), QStringLiteral("rm -Rf /vesk/clear/*"));
    QVERIFY(QFileInfo::exists(Device(QStringLiteral("/vesk/clear"))));
    QCOMPARE(QDir(Device(QStringLiteral("/vesk/clear"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList());

    // A folder that is not there is no failure of rm -Rf.
    RunNextDialogForReal(*m_ui);
    // No name matches, so the shell hands the pattern over as it stands, and rm with -f ignores a
    // missing name and exits with 0.
    NetSyncDialog again;
    QVERIFY(again.ClearDirectory(QStringLiteral("/vesk/nothing"), Host(), QStringLiteral("root"),
                                 QString()));
}

void TestNetSyncDialog::clearDirectoryQuotesTheFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("command");
    QTest::newRow("plain") << "/vesk/q_1.-x"
                           << "rm -Rf /vesk/q_1.-x/*";
    // The star stays outside the quotes, since a quoted star would be an ordinary character and
    // match nothing but a file of that name.
    QTest::newRow("space") << "/vesk/q a"
                           << "rm -Rf '/vesk/q a'/*";
    // A single quote cannot be escaped inside single quotes, so the text is closed, an escaped
    // quote added and the text opened again: '/vesk/q' then \' then 'b'.
    QTest::newRow("quote") << "/vesk/q'b"
                           << "rm -Rf '/vesk/q'\\''b'/*";
    // Dots inside a name, and a hidden folder, stay in their folder.
    QTest::newRow("dots in a name") << "/vesk/q..x"
                                    << "rm -Rf /vesk/q..x/*";
    QTest::newRow("hidden") << "/vesk/.q"
                            << "rm -Rf /vesk/.q/*";
    QTest::newRow("trailing slash") << "/vesk/q/"
                                    << "rm -Rf /vesk/q//*";
    QTest::newRow("command substitution") << "/vesk/q$(rm -Rf vesk)"
                                          << "rm -Rf '/vesk/q$(rm -Rf vesk)'/*";
    QTest::newRow("separator") << "/vesk/q;rm -Rf vesk;"
                               << "rm -Rf '/vesk/q;rm -Rf vesk;'/*";
    QTest::newRow("non-Latin-1") << QStringLiteral("/vesk/q\u03a9")
                                 << QStringLiteral("rm -Rf '/vesk/q\u03a9'/*");
}

void TestNetSyncDialog::clearDirectoryQuotesTheFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, command);
    // Files in the folder go, the folder and everything beside it stay.
    QVERIFY(WriteAll(Device(folder + QStringLiteral("/a.SPC")), "a"));
    QVERIFY(WriteAll(Device(folder + QStringLiteral("/sub/b.SPC")), "b"));
    RunNextDialogForReal(*m_ui);
    NetSyncDialog dialog;
    QVERIFY(dialog.ClearDirectory(folder, Host(), QStringLiteral("root"), QString()));
    QCOMPARE(dialog.Command(), command);
    QVERIFY(QFileInfo(Device(folder)).isDir());
    QCOMPARE(QDir(Device(folder)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList());
    // These lie outside the cleared folder; a folder name that broke up into several words or
    // commands could have taken them with it.
    QVERIFY(QFileInfo::exists(Device(QStringLiteral("/vesk/vesk.xml"))));
    QVERIFY(QFileInfo::exists(Device(QStringLiteral("/vesk/spectra/sample.SPC"))));
}

void TestNetSyncDialog::clearDirectoryRefusesAFolderOutsideItself_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("empty") << QString();
    QTest::newRow("root") << QStringLiteral("/");
    QTest::newRow("root twice") << QStringLiteral("//");
    QTest::newRow("blank") << QStringLiteral("  ");
    QTest::newRow("climbs to the root") << QStringLiteral("/vesk/..");
    // Relative folders start in root's home on the device.
    QTest::newRow("parent") << QStringLiteral("..");
    QTest::newRow("parent with slash") << QStringLiteral("../");
    QTest::newRow("parent of the parent") << QStringLiteral("../..");
    QTest::newRow("current") << QStringLiteral(".");
    QTest::newRow("relative") << QStringLiteral("vesk/spectra");
    QTest::newRow("relative below the current") << QStringLiteral("./vesk");
    QTest::newRow("home") << QStringLiteral("~");
    QTest::newRow("blank before the slash") << QStringLiteral(" /vesk/spectra");
    // Absolute, but not the folder it seems to name.
    QTest::newRow("climbs and comes back") << QStringLiteral("/vesk/../vesk/spectra");
    // A step of . or .. is refused in each of these rows, even where the path would lead back to
    // /vesk/spectra.
    QTest::newRow("climbs out of the folder") << QStringLiteral("/vesk/spectra/../..");
    QTest::newRow("parent at the end") << QStringLiteral("/vesk/spectra/..");
    QTest::newRow("current step") << QStringLiteral("/vesk/./spectra");
    QTest::newRow("current at the end") << QStringLiteral("/vesk/.");
    QTest::newRow("NUL cuts the command") << QStringLiteral("/vesk/spectra") + QChar(0)
                                                 + QStringLiteral("/../..");
}

void TestNetSyncDialog::clearDirectoryRefusesAFolderOutsideItself()
{
    QFETCH(QString, folder);
    NetSyncDialog dialog;
    QVERIFY(!dialog.ClearDirectory(folder, Host(), QStringLiteral("root"), QString()));
    QVERIFY(m_ui->questions.isEmpty()); // no window, nothing run
    QVERIFY(dialog.Command().isEmpty());
    QVERIFY(QFileInfo::exists(Device(QStringLiteral("/vesk/vesk.xml"))));
}

void TestNetSyncDialog::failingCommandIsAFailure()
{
    // A mount point cannot be removed: rm exits with 1.
    QString error;
    QVERIFY2(m_server.MountTmpfs(QStringLiteral("/vesk/busy/mnt"), 64, &error), qPrintable(error));
    RunNextDialogForReal(*m_ui);
    NetSyncDialog dialog;
    // The result goes by the exit status, not by the command having ended: a missing folder is a
    // success with -f, this is not.
    QVERIFY(!dialog.ClearDirectory(QStringLiteral("/vesk/busy"), Host(), QStringLiteral("root"),
                                   QString()));
}

void TestNetSyncDialog::unreachableDeviceEndsByItself_data()
{
    QTest::addColumn<int>("operation");
    QTest::newRow("receive networks") << 0;
    QTest::newRow("send folder") << 1;
    QTest::newRow("receive folder") << 2;
    QTest::newRow("send files") << 3;
    QTest::newRow("clear folder") << 4;
}

void TestNetSyncDialog::unreachableDeviceEndsByItself()
{
    QFETCH(int, operation);
    const quint16 closed = ClosedPort();
    QVERIFY(closed != 0);
    // Set over the port of init() for this test; it goes at the end of the test, before cleanup()
    // drops m_port, so the two nest properly.
    CScopedDeviceSshPort nobody(closed);
    const QString file = m_local->filePath(QStringLiteral("f.SPC"));
    QVERIFY(WriteAll(file, "x"));
    // No hand closes the window: the dialog has to end by itself.
    RunNextDialogForReal(*m_ui);
    NetSyncDialog dialog;
    const QString user = QStringLiteral("root");
    bool ok = true;
    switch (operation) {
    case 0:
        ok = dialog.ReceiveNetworks(m_local->filePath(QStringLiteral("v.xml")),
                                    m_local->filePath(QStringLiteral("n")), Host(), user, QString());
        break;
    case 1:
        ok = dialog.SendDirectory(m_local->path(), QStringLiteral("/vesk/x"), Host(), user,
                                  QString());
        break;
    case 2:
        ok = dialog.ReceiveDirectory(QStringLiteral("/vesk/net"), m_local->filePath("n"), Host(),
                                     user, QString());
        break;
    case 3:
        ok = dialog.SendFiles({file}, QStringLiteral("/vesk/spectra"), Host(), user, QString());
        break;
    default:
        ok = dialog.ClearDirectory(QStringLiteral("/vesk/spectra"), Host(), user, QString());
        break;
    }
    QVERIFY(!ok);
}

void TestNetSyncDialog::closingMidTransferReturnsFalse()
{
    // A server that answers nothing keeps the transfer going until the
    // operator closes the window.
    QVERIFY(m_server.SignalAll(SIGSTOP) > 0);
    CloseNextDialogAfter(*m_ui, 1500);
    bool ok = true;
    {
        // The dialog is gone before the server wakes up, so it cannot receive a late answer and
        // write the file after all.
        NetSyncDialog dialog;
        ok = dialog.ReceiveDirectory(QStringLiteral("/vesk/net"), m_local->filePath("n"), Host(),
                                     QStringLiteral("root"), QString());
    }
    // Comes before the checks, because a failed one would leave the server frozen for the tests
    // that follow.
    m_server.SignalAll(SIGCONT);
    QVERIFY(!ok);
    QVERIFY(!QFileInfo::exists(m_local->filePath(QStringLiteral("n/net_a.txt"))));
}

void TestNetSyncDialog::statusShownWhole_data()
{
    // A larger font stands for a screen of more dots per inch.
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("text");
    QTest::newRow("form's font") << 12 << "Synchronizing networks...";
    QTest::newRow("a caller's text") << 12 << "Downloading...";
    QTest::newRow("large font") << 30 << "Synchronizing networks...";
    QTest::newRow("large font, caller's text") << 30 << "Uploading...";
}

void TestNetSyncDialog::statusShownWhole()
{
    QFETCH(int, points);
    QFETCH(QString, text);
    NetSyncDialog dialog;
    QLabel *label = LabelInFont(dialog, QStringLiteral("label"), points);
    QVERIFY(label);
    dialog.SetStatusText(text);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QString cut = CutOffText(*label);
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    // At 12 points the window has to keep exactly 320 by 67; with the larger font it may grow to
    // hold the text.
    if (points == 12)
        QCOMPARE(dialog.size(), QSize(320, 67));
}

#include "tst_netsyncdialog.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestNetSyncDialog)
