/*
 * Exercises the SSH client classes end to end against an sshd started for the run, and against
 * local TCP peers that hang up or stay silent. Most tests follow one path: Parameters() describes
 * the server, Connect() and OpenChannel() turn that into an initialised channel, a job is started,
 * and Wait() gathers what the channel reports for its id. Results are then checked on disk,
 * because LocalPath() maps a server path to one on this side. The server and the local temporary
 * folder are shared by all test functions, so files left by one are seen by later ones. Several
 * tests also wait on after the expected signal to show that it is not repeated.
 */
#include "link/qssh/sftpchannel.h"
#include "link/qssh/sftpoperations.h"
#include "link/qssh/sshconnection.h"
#include "link/qssh/sshremoteprocessrunner.h"
#include "tests/support/link/closedport.h"
#include "tests/support/sshdserver.h"
#include "tests/support/testutil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZERAK_TEST_UNIT {

using namespace QSsh;

namespace {

// Files this process holds open below a folder (unnamed temporary files
// included: they show as "<folder>/#<inode> (deleted)").
int OpenFilesIn(const QString &folder)
{
    // Each entry of /proc/self/fd is a symbolic link to the file that the descriptor refers to.
    // The slash added to the folder keeps a sibling with the same beginning from counting: for
    // "/t/destroy", the file "/t/destroy2/a" does not match.
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // QDir::System is needed because the link of a deleted or unnamed file points to a name that
    // does not exist, and QDir lists such dangling links only with that filter.
    for (const QString &fd :
         fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget().startsWith(folder + QLatin1Char('/')))
            ++count;
    }
    return count;
}

// Upload temporaries in a folder of this side.
QStringList TemporariesIn(const QString &folder)
{
    // Hidden is part of the filter so that a temporary whose name starts with a dot is found too.
    // The decision about the name is left to the client's own isTemporaryName(), so the tests
    // follow a change of the naming scheme.
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (Internal::SftpOperations::isTemporaryName(name))
            found << name;
    return found;
}

// Returns the size in bytes, or -1 when there is no temporary at all, which keeps "none yet" apart
// from a temporary that exists but is still empty (0).
qint64 LargestTemporaryIn(const QString &folder)
{
    qint64 largest = -1;
    for (const QString &name : TemporariesIn(folder))
        largest = qMax(largest, QFileInfo(QDir(folder).filePath(name)).size());
    return largest;
}

// Identity of /etc/shadow at one moment. The inode changes when the file is replaced by a rename,
// while size and mtime show a rewrite in place, so the three together cover both ways of changing
// it without reading the content.
struct ShadowStamp
{
    ino_t inode = 0;
    off_t size = 0;
    time_t mtime = 0;
    bool operator==(const ShadowStamp &o) const
    {
        return inode == o.inode && size == o.size && mtime == o.mtime;
    }
};

ShadowStamp StampShadow()
{
    // stat() needs no read permission on the file itself, so this also works for an ordinary user.
    // If it fails, the stamp keeps its zeros.
    ShadowStamp s;
    struct stat st;
    if (::stat("/etc/shadow", &st) == 0) {
        s.inode = st.st_ino;
        s.size = st.st_size;
        s.mtime = st.st_mtime;
    }
    return s;
}

// One finished() of a channel, and everything that was reported before it.
struct JobResult
{
    // Stays false when Wait() runs into its time-out; error then holds a text saying so, which
    // makes a comparison with an empty error fail with a readable message.
    bool done = false;
    QString error;
    QList<SftpFileInfo> entries;
    int infoBatches = 0;
    // Set when a batch for the job arrives after its finished() while Wait() is still connected.
    // Entries have to come before the end of the job, since a caller stops listening there.
    bool infoAfterFinish = false;
};

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot ending in _data
// supplies the rows for the function of the same name. The order matters here because the server's
// /vesk folder is not reset between functions.
class TestQSsh : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void connectionFailsOnce_data();
    void connectionFailsOnce();
    void connectsOnce();
    void serverSeesOwnShadowOnly();

    void fileRoundTrip_data();
    void fileRoundTrip();
    void uploadReplacesTarget_data();
    void uploadReplacesTarget();
    void uploadReplacesTargetWithoutPosixRename();
    void jobsOfOneChannelRunInOrder();
    void failedDownloadKeepsLocalFile();
    void downloadErrors_data();
    void downloadErrors();
    void listDirectoryReportsEveryEntryOnce();
    void uploadDir_data();
    void uploadDir();
    void downloadDirCreatesLocalFolder();
    void refusedJobs();

    void remoteCommand_data();
    void remoteCommand();
    void remoteCommandConnectionErrorOnce();
    void refusedChannelsReportOnce();

    void destroyWhileBusy_data();
    void destroyWhileBusy();

private:
    SshConnectionParameters Parameters(const QString &password = QString()) const;
    QSharedPointer<SshConnection> Connect();
    SftpChannel::Ptr OpenChannel(SshConnection *connection);
    // Blocks in a local event loop until finished() for this job or until the time-out in
    // milliseconds. Batches and ends of other jobs on the same channel are ignored.
    JobResult Wait(SftpChannel *channel, SftpJobId job, int timeoutMs = 30000);

    SshdServer m_server;
    ShadowStamp m_shadowBefore;
    QTemporaryDir m_local;
};

void TestQSsh::initTestCase()
{
    // The stamp has to be taken before the server starts; otherwise a change made during the start
    // would become part of the reference and go unnoticed.
    m_shadowBefore = StampShadow();
    QString error;
    QVERIFY2(m_server.Start(&error), qPrintable(error));
    QVERIFY(m_local.isValid());
}

void TestQSsh::cleanupTestCase()
{
    // Stopping first puts the server's shutdown inside the checked span as well.
    m_server.Stop();
    QVERIFY(StampShadow() == m_shadowBefore);
}

SshConnectionParameters TestQSsh::Parameters(const QString &password) const
{
    // Describes the shared server. Tests that need another peer or a failure change single fields
    // of the returned copy, mostly the port. The time-out is in seconds, unlike the millisecond
    // values given to the waits in this class.
    SshConnectionParameters p;
    p.host = m_server.Host();
    p.port = m_server.Port();
    p.userName = QStringLiteral("root");
    p.password = password;
    p.timeout = 20;
    return p;
}

QSharedPointer<SshConnection> TestQSsh::Connect()
{
    QSharedPointer<SshConnection> c(new SshConnection(Parameters()));
    QSignalSpy connected(c.data(), &SshConnection::connected);
    c->connectToHost();
    // QSignalSpy::wait() returns true only for a signal that arrives during the wait. The
    // isEmpty() check accepts one that was already emitted inside connectToHost().
    if (!connected.wait(20000) && connected.isEmpty()) {
        qWarning("connect failed: %s\n%s", qPrintable(c->errorString()),
                 qPrintable(m_server.Log()));
        // A null pointer reports the failure, because QVERIFY can only be used in a function
        // returning void. Callers therefore check the result before using it, and the warning
        // above carries the client's error and the server's log.
        return {};
    }
    return c;
}

SftpChannel::Ptr TestQSsh::OpenChannel(SshConnection *connection)
{
    // The caller holds the connection and the channel separately. Callers declare the connection
    // first, so at the end of a test the channel is destroyed before the connection it belongs to.
    SftpChannel::Ptr channel = connection->createSftpChannel();
    if (!channel)
        return {};
    QSignalSpy ready(channel.data(), &SftpChannel::initialized);
    channel->initialize();
    // As in Connect(), the second condition covers a signal that came before the wait began. A
    // channel whose initialisation fails is also reported as null, after the full 20 seconds,
    // since only initialized() is watched here.
    if (!ready.wait(20000) && ready.isEmpty())
        return {};
    return channel;
}

JobResult TestQSsh::Wait(SftpChannel *channel, SftpJobId job, int timeoutMs)
{
    JobResult r;
    // The slots are connected after the job was started. This works as long as the job's signals
    // are delivered through the event loop and the caller does not run that loop between starting
    // the job and calling Wait(); a finished() missed that way would end in the time-out.
    QMetaObject::Connection a = connect(channel, &SftpChannel::fileInfoAvailable, this,
                                        [&](SftpJobId id, const QList<SftpFileInfo> &list) {
                                            if (id != job)
                                                return;
                                            r.infoAfterFinish = r.infoAfterFinish || r.done;
                                            ++r.infoBatches;
                                            r.entries += list;
                                        });
    QMetaObject::Connection b =
        connect(channel, &SftpChannel::finished, this, [&](SftpJobId id, const QString &error) {
            if (id != job)
                return;
            r.done = true;
            r.error = error;
        });
    if (!QTest::qWaitFor([&] { return r.done; }, timeoutMs))
        r.error = QStringLiteral("<no finished() within %1 ms>").arg(timeoutMs);
    // Both lambdas refer to the local result and to the parameters of this call. Their context
    // object is the test object, which lives on, so without disconnecting, the next job on this
    // channel would call them with dangling references.
    disconnect(a);
    disconnect(b);
    return r;
}

void TestQSsh::connectionFailsOnce_data()
{
    // The error code travels as an int column and is cast back to SshError for the comparison with
    // the signal's argument.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("expected");
    QTest::newRow("connection refused") << "refused" << int(SshSocketError);
    QTest::newRow("no host") << "nohost" << int(SshSocketError);
    QTest::newRow("server hangs up") << "hangup" << int(SshClosedByServerError);
    QTest::newRow("server silent past the time-out") << "silent" << int(SshTimeoutError);
    QTest::newRow("wrong password") << "password" << int(SshAuthenticationError);
}

void TestQSsh::connectionFailsOnce()
{
    QFETCH(QString, kind);
    QFETCH(int, expected);

    QTcpServer peer;
    QList<QTcpSocket *> held;
    SshConnectionParameters p = Parameters();
    if (kind == QLatin1String("refused")) {
        p.port = ClosedPort();
    } else if (kind == QLatin1String("nohost")) {
        p.host.clear();
    } else if (kind == QLatin1String("hangup") || kind == QLatin1String("silent")) {
        // The peer is a plain TCP listener on a free port chosen by the system. It accepts but
        // never speaks SSH, so the client gets no further than waiting for the server's first
        // bytes.
        QVERIFY(peer.listen(QHostAddress::LocalHost));
        p.port = peer.serverPort();
        // One second lets the silent row reach its time-out well inside the 15 seconds waited
        // below. The other rows keep 20 seconds, so an error that came only through the time-out
        // would arrive too late and fail the test.
        p.timeout = 1;
        connect(&peer, &QTcpServer::newConnection, this, [&] {
            // One newConnection() may stand for several waiting sockets, hence the loop until null
            // is returned. The sockets are children of the listening server, so an early return
            // from a failed check does not leak them.
            while (QTcpSocket *s = peer.nextPendingConnection()) {
                if (kind == QLatin1String("hangup"))
                    s->abort();
                else
                    held << s; // accepted, never answered
            }
        });
    } else {
        p.password = QStringLiteral("not-the-password");
    }

    SshConnection connection(p);
    QSignalSpy connected(&connection, &SshConnection::connected);
    QSignalSpy failed(&connection, &SshConnection::error);
    connection.connectToHost();
    // Only a signal delivered during this wait counts, so the error must arrive through the event
    // loop. Emitting it from within connectToHost() would fail here, even for the empty host name,
    // where there is nothing to wait for.
    QVERIFY(failed.wait(15000));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).value<SshError>(), SshError(expected));
    QCOMPARE(int(connection.errorState()), expected);
    QVERIFY(!connection.errorString().isEmpty());
    // No second report, no late success.
    QVERIFY(!failed.wait(300));
    QCOMPARE(connected.count(), 0);
    QCOMPARE(connection.state(), SshConnection::Failed);
    // A failed connection hands out no channel at all, so callers have to be ready for a null
    // pointer.
    QVERIFY(connection.createSftpChannel().isNull());
    // Done while the listening server still exists: deleting a child removes it from its parent,
    // so the server does not delete it a second time when it goes out of scope.
    qDeleteAll(held);
}

void TestQSsh::connectsOnce()
{
    SshConnection connection(Parameters());
    QSignalSpy connected(&connection, &SshConnection::connected);
    QSignalSpy failed(&connection, &SshConnection::error);
    connection.connectToHost();
    connection.connectToHost(); // a second call while connecting does nothing
    QVERIFY2(connected.wait(20000), qPrintable(connection.errorString()));
    // Had the repeated call started a second attempt, its success would most likely show up as
    // another signal in this window.
    QVERIFY(!connected.wait(200));
    QCOMPARE(connected.count(), 1);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(connection.state(), SshConnection::Connected);
}

void TestQSsh::serverSeesOwnShadowOnly()
{
    // The empty-password shadow file exists only inside sshd's namespace.
    QVERIFY(StampShadow() == m_shadowBefore);
    // The folders behind the server's /etc and /usr are empty on this side, which shows that what
    // sshd finds there is mounted for it alone and was not copied into the tree.
    QVERIFY(QDir(m_server.LocalPath(QStringLiteral("/etc"))).isEmpty());
    QVERIFY(QDir(m_server.LocalPath(QStringLiteral("/usr"))).isEmpty());
}

void TestQSsh::fileRoundTrip_data()
{
    // The sizes sit on the edges of the transfer blocks. 32 * 1024 + 1 = 32769 bytes need a second
    // read for a single byte, and 128 * 1024 + 1 = 131073 bytes a second write. 32 * 32 * 1024 +
    // 4097 = 1052673 bytes are 32 full reads and a short one, so the window of parallel reads has
    // to move on. The empty file must still be created.
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("1 byte") << 1;
    QTest::newRow("one read block") << 32 * 1024;
    QTest::newRow("one read block + 1") << 32 * 1024 + 1;
    QTest::newRow("one write block + 1") << 128 * 1024 + 1;
    QTest::newRow("more than the reads in flight") << 32 * 32 * 1024 + 4097;
    QTest::newRow("5 MiB") << 5 * 1024 * 1024;
}

void TestQSsh::fileRoundTrip()
{
    QFETCH(int, size);
    const QByteArray data = testutil::RandomBytes(size, quint32(size) + 11);
    const QString local = m_local.filePath(QStringLiteral("rt-%1.bin").arg(size));
    const QString back = m_local.filePath(QStringLiteral("rt-%1.back").arg(size));
    const QString remote = QStringLiteral("/vesk/rt-%1.bin").arg(size);
    QVERIFY(testutil::WriteFile(local, data));
    // Remote and local targets exist with other content: both get replaced.
    QVERIFY(testutil::WriteFile(m_server.LocalPath(remote), QByteArray(size + 100, 'x')));
    // The old content is 100 bytes longer than the new one, so a transfer that wrote over it
    // without cutting it off would leave a tail. In the row of size 0, a file of 100 bytes has to
    // become empty.
    QVERIFY(testutil::WriteFile(back, QByteArray(size + 100, 'y')));

    auto connection = Connect();
    QVERIFY(connection);
    auto channel = OpenChannel(connection.data());
    QVERIFY(channel);

    const SftpJobId up = channel->uploadFile(local, remote, SftpOverwriteExisting);
    QVERIFY(up != SftpInvalidJob);
    JobResult r = Wait(channel.data(), up);
    QCOMPARE(r.error, QString());
    QVERIFY(testutil::ReadFile(m_server.LocalPath(remote)) == data);

    const SftpJobId down = channel->downloadFile(remote, back, SftpOverwriteExisting);
    // Job ids must differ within a channel, because the id is all that Wait() has to tell one
    // job's signals from another's.
    QVERIFY(down != SftpInvalidJob && down != up);
    r = Wait(channel.data(), down);
    QCOMPARE(r.error, QString());
    // A wrong length is reported here with both numbers, while the check of the content below only
    // says that it differs.
    QCOMPARE(QFileInfo(back).size(), qint64(size));
    QVERIFY(testutil::ReadFile(back) == data);
}

void TestQSsh::uploadReplacesTarget_data()
{
    QTest::addColumn<QString>("target");   // what the remote name is before the upload
    // The modes are octal. 0640, 0750 and 0600 are all different, so each row shows which file the
    // mode was taken from: the local one, the replaced one, or the one behind the link.
    QTest::addColumn<int>("expectedMode"); // of the file that gets the content; 0: error
    QTest::newRow("missing: the local mode") << "missing" << 0640;
    QTest::newRow("existing: keeps its own mode") << "file" << 0750;
    QTest::newRow("link: the file it names is replaced") << "link" << 0600;
    QTest::newRow("folder: refused, left alone") << "folder" << 0;
}

void TestQSsh::uploadReplacesTarget()
{
    QFETCH(QString, target);
    QFETCH(int, expectedMode);
    const QString folder = m_server.LocalPath(QStringLiteral("/vesk/replace-") + target);
    QVERIFY(QDir().mkpath(folder));
    const QString remote = QStringLiteral("/vesk/replace-%1/target").arg(target);
    const QString local = m_local.filePath(QStringLiteral("replace.txt"));
    QVERIFY(testutil::WriteFile(local, "new content"));
    // This is mode 0640, set explicitly because the mode of a newly written file depends on the
    // umask of the test process.
    QVERIFY(QFile::setPermissions(local, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QString holder = m_server.LocalPath(remote); // the file that receives the content
    if (target == QLatin1String("file")) {
        QVERIFY(testutil::WriteFile(holder, "old content"));
        QVERIFY(::chmod(QFile::encodeName(holder).constData(), 0750) == 0);
    } else if (target == QLatin1String("link")) {
        // For a link the content has to arrive in the file it names, so the checks below look at
        // that file and not at the link.
        holder = folder + QStringLiteral("/real");
        QVERIFY(testutil::WriteFile(holder, "old content"));
        QVERIFY(::chmod(QFile::encodeName(holder).constData(), 0600) == 0);
        // The link text is relative, so it resolves both for the server, under /vesk, and on this
        // side, under the folder that LocalPath() returns. An absolute server path would point to
        // the wrong place here.
        QVERIFY(QFile::link(QStringLiteral("real"), m_server.LocalPath(remote)));
    } else if (target == QLatin1String("folder")) {
        // Creating a file below the target name is what turns that name into a folder. The file
        // also shows afterwards that the refused upload did not empty it.
        QVERIFY(testutil::WriteFile(holder + QStringLiteral("/inside"), "inside"));
    }

    auto connection = Connect();
    QVERIFY(connection);
    auto channel = OpenChannel(connection.data());
    QVERIFY(channel);
    const JobResult r =
        Wait(channel.data(), channel->uploadFile(local, remote, SftpOverwriteExisting));
    if (expectedMode == 0) {
        QCOMPARE(r.error,
                 QStringLiteral("Cannot write remote file \"%1\": it is a folder").arg(remote));
        QCOMPARE(testutil::ReadFile(holder + QStringLiteral("/inside")), QByteArray("inside"));
    } else {
        QCOMPARE(r.error, QString());
        QCOMPARE(testutil::ReadFile(holder), QByteArray("new content"));
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(holder).constData(), &st) == 0);
        // The mask removes the file type and keeps the permission and special bits: a regular file
        // with st_mode 0100640 gives 0640.
        QCOMPARE(int(st.st_mode & 07777), expectedMode);
        // Renaming the temporary over the link itself would also deliver the content, but would
        // leave a regular file in place of the link.
        QCOMPARE(QFileInfo(m_server.LocalPath(remote)).isSymLink(),
                 target == QLatin1String("link"));
    }
    // Holds for the refused upload as well as for the successful ones: neither leaves a temporary
    // beside the target.
    QCOMPARE(TemporariesIn(folder), QStringList());
}

void TestQSsh::uploadReplacesTargetWithoutPosixRename()
{
    // The server refuses the atomic rename: the target is removed, then the
    // temporary renamed over it.
    SshdServer::Options options;
    // The -P option of OpenSSH's sftp-server takes a list of requests to refuse. With this one
    // refused, the client has to fall back on the plain rename, which that server rejects when the
    // target exists.
    options.sftpArguments = QStringLiteral("-P posix-rename");
    SshdServer plain(options);
    QString why;
    QVERIFY2(plain.Start(&why), qPrintable(why));
    const QString local = m_local.filePath(QStringLiteral("plain.txt"));
    QVERIFY(testutil::WriteFile(local, "new content"));
    QVERIFY(testutil::WriteFile(plain.LocalPath(QStringLiteral("/vesk/plain.txt")), "old"));

    // Host, user and password are those of the shared server; only the port selects the second
    // one. That server is declared before the connection, so it outlives it.
    SshConnectionParameters p = Parameters();
    p.port = plain.Port();
    SshConnection connection(p);
    QSignalSpy connected(&connection, &SshConnection::connected);
    connection.connectToHost();
    QVERIFY(connected.wait(20000));
    auto channel = OpenChannel(&connection);
    QVERIFY(channel);
    // The first name exists with other content and the second does not. The fallback must
    // therefore also work when there is no old target to remove.
    for (const QString &name : {QStringLiteral("plain.txt"), QStringLiteral("fresh.txt")}) {
        const SftpJobId job = channel->uploadFile(local, QStringLiteral("/vesk/") + name,
                                                  SftpOverwriteExisting);
        QCOMPARE(Wait(channel.data(), job).error, QString());
        QCOMPARE(testutil::ReadFile(plain.LocalPath(QStringLiteral("/vesk/") + name)),
                 QByteArray("new content"));
    }
    QCOMPARE(TemporariesIn(plain.LocalPath(QStringLiteral("/vesk"))), QStringList());
}

void TestQSsh::jobsOfOneChannelRunInOrder()
{
    auto connection = Connect();
    QVERIFY(connection);
    auto channel = OpenChannel(connection.data());
    QVERIFY(channel);
    QList<SftpJobId> ids;
    for (int i = 0; i < 3; ++i) {
        const QString local = m_local.filePath(QStringLiteral("order-%1").arg(i));
        QVERIFY(testutil::WriteFile(local, QByteArray::number(i)));
        ids << channel->uploadFile(local, QStringLiteral("/vesk/order-%1").arg(i),
                                   SftpOverwriteExisting);
    }
    // The three jobs are queued without returning to the event loop, so connecting the spy only
    // now still catches every finished() delivered through that loop.
    QSignalSpy finished(channel.data(), &SftpChannel::finished);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 20000);
    for (int i = 0; i < 3; ++i) {
        // The ends must come in the order in which the ids were handed out. A caller may thus
        // queue jobs that build on each other without waiting in between.
        QCOMPARE(finished.at(i).at(0).value<SftpJobId>(), ids.at(i));
        QCOMPARE(finished.at(i).at(1).toString(), QString());
        QCOMPARE(testutil::ReadFile(m_server.LocalPath(QStringLiteral("/vesk/order-%1").arg(i))),
                 QByteArray::number(i));
    }
}

void TestQSsh::failedDownloadKeepsLocalFile()
{
    // The file gets a folder of its own, so the listing at the end can be compared exactly and any
    // extra name counts as a leftover.
    const QString local = m_local.filePath(QStringLiteral("keep/vesk.xml"));
    QVERIFY(testutil::WriteFile(local, "previous definition"));
    auto connection = Connect();
    QVERIFY(connection);
    auto channel = OpenChannel(connection.data());
    QVERIFY(channel);

    const SftpJobId job =
        channel->downloadFile(QStringLiteral("/vesk/missing.xml"), local, SftpOverwriteExisting);
    QVERIFY(job != SftpInvalidJob);
    const JobResult r = Wait(channel.data(), job);
    QVERIFY2(r.error.contains(QLatin1String("No such file")), qPrintable(r.error));
    QCOMPARE(testutil::ReadFile(local), QByteArray("previous definition"));
    // No half-written temporary file is left beside it.
    QCOMPARE(QDir(QFileInfo(local).path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("vesk.xml")});
}

void TestQSsh::downloadErrors_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("local");
    // Only a part of the message is given, as it has to be found within the reported text.
    QTest::addColumn<QString>("expected");
    QTest::newRow("remote file missing") << "/vesk/nothing"
                                         << "nothing"
                                         << "No such file";
    QTest::newRow("remote path is a folder") << "/vesk/net"
                                             << "net"
                                             << "folder";
    QTest::newRow("local folder missing") << "/vesk/modelno"
                                          << "no/such/dir/modelno"
                                          << "Cannot write local file";
}

void TestQSsh::downloadErrors()
{
    QFETCH(QString, remote);
    QFETCH(QString, local);
    QFETCH(QString, expected);
    auto connection = Connect();
    QVERIFY(connection);
    auto channel = OpenChannel(connection.data());
    QVERIFY(channel);
    const QString target = m_local.filePath(QStringLiteral("errors/") + local);
    // Only "errors" itself is created. In the last row "no/such/dir" stays missing below it, and a
    // single file download is expected to fail there rather than create the folders.
    QDir().mkpath(m_local.filePath(QStringLiteral("errors")));
    const SftpJobId job = channel->downloadFile(remote, target, SftpOverwriteExisting);
    QVERIFY(job != SftpInvalidJob);
    const JobResult r = Wait(channel.data(), job);
    QVERIFY2(r.error.contains(expected), qPrintable(r.error));
    // A failed download must not leave even an empty target, which a later reader could take for a
    // valid file.
    QVERIFY(!QFileInfo::exists(target));

    // The channel still works after the failure.
    const QString good = m_local.filePath(QStringLiteral("errors/after"));
    const SftpJobId next =
        channel->downloadFile(QStringLiteral("/vesk/modelno"), good, SftpOverwriteExisting);
    QCOMPARE(Wait(channel.data(), next).error, QString());
    QCOMPARE(testutil::ReadFile(good), QByteArray("7\n"));
}

void TestQSsh::listDirectoryReportsEveryEntryOnce()
{
    auto connection = Connect();
    QVERIFY(connection);
    auto channel = OpenChannel(connection.data());
    QVERIFY(channel);
    const SftpJobId job = channel->listDirectory(QStringLiteral("/vesk/net"));
    QVERIFY(job != SftpInvalidJob);
    const JobResult r = Wait(channel.data(), job);
    QCOMPARE(r.error, QString());
    // The whole small folder is expected in a single batch, and Wait() has recorded whether it
    // came before finished().
    QCOMPARE(r.infoBatches, 1);
    QVERIFY(!r.infoAfterFinish);

    QMap<QString, SftpFileInfo> byName;
    for (const SftpFileInfo &info : r.entries)
        byName.insert(info.name, info);
    // The map sorts by name, so the order in which the server lists the folder does not matter.
    // The exact list also depends on the order of the test functions: a row of uploadDir() later
    // adds "n1.txt" and "deep" to this same folder.
    QCOMPARE(byName.keys(),
             (QStringList{QStringLiteral("."), QStringLiteral(".."), QStringLiteral("net_a.txt"),
                          QStringLiteral("net_b.txt")}));
    QCOMPARE(byName.value(QStringLiteral(".")).type, FileTypeDirectory);
    QCOMPARE(byName.value(QStringLiteral("net_a.txt")).type, FileTypeRegular);
    QVERIFY(byName.value(QStringLiteral("net_a.txt")).sizeValid);
    QCOMPARE(byName.value(QStringLiteral("net_a.txt")).size, quint64(6));

    const SftpJobId missing = channel->listDirectory(QStringLiteral("/vesk/none"));
    const JobResult m = Wait(channel.data(), missing);
    QVERIFY2(m.error.contains(QLatin1String("No such file")), qPrintable(m.error));
    // An error is reported by finished() alone, without an empty batch that could be mistaken for
    // an empty folder.
    QCOMPARE(m.infoBatches, 0);
}

void TestQSsh::uploadDir_data()
{
    QTest::addColumn<QString>("localSuffix");
    QTest::addColumn<QString>("remoteParent");
    QTest::addColumn<bool>("createParents");
    // The local suffix decides about the extra level. "cfg" sent to /vesk/updir1 lands in
    // /vesk/updir1/cfg, while "cfg/." sent to /vesk puts vesk.xml directly at /vesk/vesk.xml.
    QTest::addColumn<QString>("expectedRoot"); // where cfg's contents land; empty: error
    QTest::newRow("folder goes below the remote folder")
        << ""
        << "/vesk/updir1" << false << "/vesk/updir1/cfg";
    QTest::newRow("folder/. fills the remote folder") << "/."
                                                      << "/vesk" << false << "/vesk";
    QTest::newRow("missing parents created on request")
        << ""
        << "/vesk/a/b/c" << true << "/vesk/a/b/c/cfg";
    QTest::newRow("missing parent without request fails") << ""
                                                          << "/vesk/x/y" << false << "";
}

void TestQSsh::uploadDir()
{
    QFETCH(QString, localSuffix);
    QFETCH(QString, remoteParent);
    QFETCH(bool, createParents);
    QFETCH(QString, expectedRoot);

    QTemporaryDir tree;
    const QString cfg = tree.filePath(QStringLiteral("cfg"));
    QVERIFY(testutil::WriteFile(cfg + QStringLiteral("/vesk.xml"), "<Vesk>new</Vesk>\n"));
    QVERIFY(testutil::WriteFile(cfg + QStringLiteral("/net/n1.txt"), "n1"));
    QVERIFY(testutil::WriteFile(cfg + QStringLiteral("/net/deep/n2.txt"), "n2"));
    // A hidden file and, below, a folder without files are easily lost in a recursive copy: the
    // first by a listing that skips dot names, the second when folders are created only for the
    // files in them.
    QVERIFY(testutil::WriteFile(cfg + QStringLiteral("/.hidden"), "h"));
    QVERIFY(QDir().mkpath(cfg + QStringLiteral("/empty")));
    // This also makes /vesk/updir1 exist on the server, which the first row needs because it does
    // not ask for missing parents to be created.
    QVERIFY(testutil::WriteFile(m_server.LocalPath(QStringLiteral("/vesk/updir1/old")), "old"));

    auto connection = Connect();
    QVERIFY(connection);
    auto channel = OpenChannel(connection.data());
    QVERIFY(channel);
    const SftpJobId job = channel->uploadDir(cfg + localSuffix, remoteParent, createParents);
    QVERIFY(job != SftpInvalidJob);
    const JobResult r = Wait(channel.data(), job);
    if (expectedRoot.isEmpty()) {
        QVERIFY2(r.error.contains(QLatin1String("No such file")), qPrintable(r.error));
        // Without the request nothing may be created, not even the missing part of the remote
        // path.
        QVERIFY(!QFileInfo::exists(m_server.LocalPath(remoteParent)));
        return;
    }
    QCOMPARE(r.error, QString());
    const QString root = m_server.LocalPath(expectedRoot);
    QCOMPARE(testutil::ReadFile(root + QStringLiteral("/vesk.xml")),
             QByteArray("<Vesk>new</Vesk>\n"));
    QCOMPARE(testutil::ReadFile(root + QStringLiteral("/net/n1.txt")), QByteArray("n1"));
    QCOMPARE(testutil::ReadFile(root + QStringLiteral("/net/deep/n2.txt")), QByteArray("n2"));
    QCOMPARE(testutil::ReadFile(root + QStringLiteral("/.hidden")), QByteArray("h"));
    QVERIFY(QFileInfo(root + QStringLiteral("/empty")).isDir());
    // Catches one level too many: /vesk/cfg in the row with "/.", or cfg/cfg in the others.
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/cfg")));
    if (expectedRoot == QLatin1String("/vesk")) {
        // Files of the remote folder that the upload does not carry stay.
        QCOMPARE(testutil::ReadFile(root + QStringLiteral("/modelno")), QByteArray("7\n"));
        QVERIFY(QFileInfo::exists(root + QStringLiteral("/net/net_a.txt")));
    }
}

void TestQSsh::downloadDirCreatesLocalFolder()
{
    QVERIFY(testutil::WriteFile(m_server.LocalPath(QStringLiteral("/vesk/spectra/sub/x.SPC")),
                                "1\t0.1\n"));
    const QString target = m_local.filePath(QStringLiteral("fetched/deeper/spectra"));
    QVERIFY(!QFileInfo::exists(target));
    // Writing the sibling creates "fetched/deeper" but not "spectra", so the download has to
    // create the target folder itself. It is a different case from a single file download, which
    // fails when the local folder is missing.
    QVERIFY(testutil::WriteFile(target + QStringLiteral("_sibling"), "untouched"));

    auto connection = Connect();
    QVERIFY(connection);
    auto channel = OpenChannel(connection.data());
    QVERIFY(channel);
    const SftpJobId job =
        channel->downloadDir(QStringLiteral("/vesk/spectra"), target, SftpOverwriteExisting);
    QVERIFY(job != SftpInvalidJob);
    QCOMPARE(Wait(channel.data(), job).error, QString());
    // The folder's contents, not the folder, arrive in the local folder.
    QCOMPARE(testutil::ReadFile(target + QStringLiteral("/sample.SPC")), QByteArray("100\t0.5\n"));
    QCOMPARE(testutil::ReadFile(target + QStringLiteral("/sub/x.SPC")), QByteArray("1\t0.1\n"));
    // A copy with the semantics of uploadDir() without "/." would have created this extra level.
    QVERIFY(!QFileInfo::exists(target + QStringLiteral("/spectra")));

    const SftpJobId missing =
        channel->downloadDir(QStringLiteral("/vesk/none"), m_local.filePath(QStringLiteral("none")),
                             SftpOverwriteExisting);
    QVERIFY(!Wait(channel.data(), missing).error.isEmpty());
}

void TestQSsh::refusedJobs()
{
    auto connection = Connect();
    QVERIFY(connection);
    SftpChannel::Ptr channel = connection->createSftpChannel();
    QVERIFY(channel);
    // Not initialised yet.
    QCOMPARE(channel->listDirectory(QStringLiteral("/vesk")), SftpJobId(SftpInvalidJob));
    QSignalSpy ready(channel.data(), &SftpChannel::initialized);
    channel->initialize();
    QVERIFY(ready.wait(20000));
    // A job that cannot be run is refused at once through the returned id. Callers should check
    // for SftpInvalidJob before they wait for a finished().
    QCOMPARE(channel->uploadFile(QString(), QStringLiteral("/vesk/x"), SftpOverwriteExisting),
             SftpJobId(SftpInvalidJob));
    QCOMPARE(channel->downloadFile(QStringLiteral("/vesk/x"), QString(), SftpOverwriteExisting),
             SftpJobId(SftpInvalidJob));
    QCOMPARE(channel->listDirectory(QString()), SftpJobId(SftpInvalidJob));
}

void TestQSsh::remoteCommand_data()
{
    QTest::addColumn<QByteArray>("command");
    // The status is the argument of processClosed(): 0 for a command that ended by itself,
    // whatever its exit code, and 1 for one killed by a signal, where the exit code is -1.
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    const QByteArray mibOut(1024 * 1024, 'o');
    const QByteArray mibErr(1024 * 1024, 'e');
    // 1048576 is 1024 * 1024, the length of the expected arrays. The text ends with the first
    // argument of tr, and each row appends the replacement letter and the redirection. The doubled
    // backslash reaches the remote shell as a single one.
    const QByteArray writeMib = "head -c 1048576 /dev/zero | tr '\\000' ";

    QTest::newRow("success") << QByteArray("true") << 0 << 0 << QByteArray() << QByteArray();
    QTest::newRow("exit code") << QByteArray("echo out; echo err >&2; exit 3") << 0 << 3
                               << QByteArray("out\n") << QByteArray("err\n");
    // cat returns only at the end of its input, so "done" appears only if the command's standard
    // input is closed rather than left open.
    QTest::newRow("command waiting for input")
        << QByteArray("cat; echo done") << 0 << 0 << QByteArray("done\n") << QByteArray();
    // Both streams of an SSH session share the channel's flow control window. A client that waited
    // for the end of one stream before reading the other would let the window fill up and block
    // the command for good, so the order is tested both ways.
    QTest::newRow("a megabyte on stderr, then on stdout")
        << QByteArray(writeMib + "e >&2; " + writeMib + "o") << 0 << 0 << mibOut << mibErr;
    QTest::newRow("a megabyte on stdout, then on stderr")
        << QByteArray(writeMib + "o; " + writeMib + "e >&2") << 0 << 0 << mibOut << mibErr;
    // The part writing to stderr runs in the background, and the final wait keeps the shell alive
    // until it is done; without it the session could end with stderr incomplete.
    QTest::newRow("both at once") << QByteArray("(" + writeMib + "e >&2) & " + writeMib + "o; wait")
                                  << 0 << 0 << mibOut << mibErr;
    // The command closes both outputs 0.3 seconds before it exits. The end of the output must
    // therefore not be taken for the end of the command, or the exit code 5 would be lost.
    QTest::newRow("exit status after output closed")
        << QByteArray("echo early; exec >&- 2>&-; sleep 0.3; exit 5") << 0 << 5
        << QByteArray("early\n") << QByteArray();
    // $$ is the shell that runs the command, so the shell itself is killed and no exit code
    // exists.
    QTest::newRow("killed by a signal")
        << QByteArray("kill -9 $$") << 1 << -1 << QByteArray() << QByteArray();
    QTest::newRow("device paths") << QByteArray("cat /vesk/modelno; /vesk/cmds/cmd_reboot.sh") << 0
                                  << 0 << QByteArray("7\nreboot requested\n") << QByteArray();
}

void TestQSsh::remoteCommand()
{
    QFETCH(QByteArray, command);
    QFETCH(int, status);
    QFETCH(int, code);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    SshRemoteProcessRunner runner;
    QByteArray gotOut, gotErr;
    // The output arrives in pieces, so each signal appends what is there at that moment. The
    // comparisons after processClosed() rely on all output having been announced before it.
    connect(&runner, &SshRemoteProcessRunner::readyReadStandardOutput, this,
            [&] { gotOut += runner.readAllStandardOutput(); });
    connect(&runner, &SshRemoteProcessRunner::readyReadStandardError, this,
            [&] { gotErr += runner.readAllStandardError(); });
    QSignalSpy closed(&runner, &SshRemoteProcessRunner::processClosed);
    QSignalSpy failed(&runner, &SshRemoteProcessRunner::connectionError);
    runner.run(command, Parameters());
    QVERIFY2(closed.wait(30000), qPrintable(runner.processErrorString()));
    QCOMPARE(closed.count(), 1);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(closed.at(0).at(0).toInt(), status);
    QCOMPARE(runner.processExitCode(), code);
    // Comparing the sizes first gives a short message with two numbers when part of a megabyte is
    // missing.
    QCOMPARE(gotOut.size(), out.size());
    QVERIFY(gotOut == out);
    QCOMPARE(gotErr.size(), err.size());
    QVERIFY(gotErr == err);
    QVERIFY(!closed.wait(100));
}

void TestQSsh::remoteCommandConnectionErrorOnce()
{
    SshRemoteProcessRunner runner;
    QSignalSpy closed(&runner, &SshRemoteProcessRunner::processClosed);
    QSignalSpy failed(&runner, &SshRemoteProcessRunner::connectionError);
    SshConnectionParameters p = Parameters();
    p.port = ClosedPort();
    runner.run("true", p);
    QVERIFY(failed.wait(15000));
    QCOMPARE(failed.at(0).at(0).value<SshError>(), SshSocketError);
    QVERIFY(!failed.wait(200));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(closed.count(), 0);

    // The same runner works for the next command, and a run replaced before
    // it ended leaves no trace.
    runner.run("sleep 5; echo stale", Parameters());
    // The second run() follows without a return to the event loop, so the first command is
    // replaced while it is being set up or still sleeping.
    runner.run("echo fresh", Parameters());
    QVERIFY(closed.wait(20000));
    // Nothing was connected to the output signal here, so the runner has to keep the output until
    // it is fetched, even after the command has ended.
    QCOMPARE(runner.readAllStandardOutput(), QByteArray("fresh\n"));
    QVERIFY(!closed.wait(300));
    // Both spies have counted since the start of the test. One processClosed() belongs to the
    // fresh command alone, and the one connection error is still that of the closed port.
    QCOMPARE(closed.count(), 1);
    QCOMPARE(failed.count(), 1);
}

void TestQSsh::refusedChannelsReportOnce()
{
    SshdServer::Options options;
    options.refuseSessions = true;
    SshdServer refusing(options);
    QString error;
    QVERIFY2(refusing.Start(&error), qPrintable(error));
    SshConnectionParameters p = Parameters();
    p.port = refusing.Port();

    SshConnection connection(p);
    QSignalSpy connected(&connection, &SshConnection::connected);
    connection.connectToHost();
    QVERIFY(connected.wait(20000));
    // The connection itself succeeds and createSftpChannel() returns an object. The refusal
    // becomes known only when initialize() asks the server for the session.
    SftpChannel::Ptr channel = connection.createSftpChannel();
    QVERIFY(channel);
    QSignalSpy ready(channel.data(), &SftpChannel::initialized);
    QSignalSpy refused(channel.data(), &SftpChannel::initializationFailed);
    channel->initialize();
    QVERIFY(refused.wait(20000));
    QVERIFY(!refused.wait(200));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(ready.count(), 0);
    QVERIFY(!refused.at(0).at(0).toString().isEmpty());

    SshRemoteProcessRunner runner;
    QSignalSpy closed(&runner, &SshRemoteProcessRunner::processClosed);
    QSignalSpy failed(&runner, &SshRemoteProcessRunner::connectionError);
    runner.run("echo never", p);
    QVERIFY(failed.wait(20000));
    // The runner reports a refused session through connectionError(), though the login worked, and
    // tells it apart by the code. processClosed() stays silent because no command ever ran.
    QCOMPARE(failed.at(0).at(0).value<SshError>(), SshChannelError);
    QVERIFY(!failed.wait(200));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(closed.count(), 0);
}

void TestQSsh::destroyWhileBusy_data()
{
    QTest::addColumn<QString>("phase");
    QTest::newRow("connecting to a silent server") << "silent";
    QTest::newRow("uploading") << "upload";
    QTest::newRow("downloading") << "download";
    QTest::newRow("command running") << "command";
}

void TestQSsh::destroyWhileBusy()
{
    QFETCH(QString, phase);
    // Set by any signal that would report an end or an error of the destroyed object. The lambdas
    // use the test object as context, so the flag also catches a signal still queued when its
    // sender is deleted.
    bool reported = false;
    QElapsedTimer destroyTime;
    QTcpServer silent;
    QList<QTcpSocket *> held;

    if (phase == QLatin1String("silent")) {
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *s = silent.nextPendingConnection())
                held << s;
        });
        SshConnectionParameters p = Parameters();
        p.port = silent.serverPort();
        p.timeout = 30;
        auto *connection = new SshConnection(p);
        connect(connection, &SshConnection::connected, this, [&] { reported = true; });
        connect(connection, &SshConnection::error, this, [&] { reported = true; });
        connection->connectToHost();
        // An accepted socket shows that the client is past the TCP connect; deleting it earlier
        // would test a different phase.
        QTRY_VERIFY_WITH_TIMEOUT(!held.isEmpty(), 10000);
        destroyTime.start();
        delete connection; // blocked waiting for the banner
    } else if (phase == QLatin1String("command")) {
        auto *runner = new SshRemoteProcessRunner;
        QSignalSpy output(runner, &SshRemoteProcessRunner::readyReadStandardOutput);
        connect(runner, &SshRemoteProcessRunner::processClosed, this, [&] { reported = true; });
        // The first output proves that the command is running. The sleep is far longer than the 10
        // seconds allowed below, so a destructor that waited for the command to end would be
        // noticed.
        runner->run("echo started; sleep 60", Parameters());
        QVERIFY(output.wait(20000));
        destroyTime.start();
        delete runner;
    } else if (phase == QLatin1String("upload")) {
        // An endless source: the upload is surely under way when it is cut.
        auto connection = Connect();
        QVERIFY(connection);
        auto channel = OpenChannel(connection.data());
        QVERIFY(channel);
        connect(channel.data(), &SftpChannel::finished, this, [&] { reported = true; });
        const QString remote = m_server.LocalPath(QStringLiteral("/vesk/destroy-up.bin"));
        QVERIFY(testutil::WriteFile(remote, "previous content"));
        QVERIFY(channel->uploadFile(QStringLiteral("/dev/zero"),
                                    QStringLiteral("/vesk/destroy-up.bin"), SftpOverwriteExisting)
                != SftpInvalidJob);
        // The upload writes to a temporary beside the target.
        const QString folder = m_server.LocalPath(QStringLiteral("/vesk"));
        // More than 1 MiB in the temporary means that data is flowing, not merely that the file
        // was created. The endless source guarantees that the job cannot finish before the cut.
        QTRY_VERIFY_WITH_TIMEOUT(LargestTemporaryIn(folder) > 1024 * 1024, 20000);
        destroyTime.start();
        // The channel goes first, then the connection. The timer starts before both, so the time
        // either of them needs counts towards the limit.
        channel.reset();
        connection.reset();
        // The target keeps its content because the upload replaces it only once the temporary is
        // complete.
        QCOMPARE(testutil::ReadFile(remote), QByteArray("previous content"));
        // The cut connection could not remove its temporary; the next
        // connection to the device does.
        QVERIFY(!TemporariesIn(folder).isEmpty());
        auto next = Connect();
        QVERIFY(next);
        // The channel is dropped as soon as the check has passed, so the old temporary has to be
        // gone by the time initialized() is reported or the channel is released.
        QVERIFY(OpenChannel(next.data()));
        QCOMPARE(TemporariesIn(folder), QStringList());
    } else {
        // An endless remote source; the local file already has content.
        const QString folder = m_local.filePath(QStringLiteral("destroy"));
        const QString local = folder + QStringLiteral("/previous.bin");
        QVERIFY(testutil::WriteFile(local, "previous content"));
        auto connection = Connect();
        QVERIFY(connection);
        auto channel = OpenChannel(connection.data());
        QVERIFY(channel);
        connect(channel.data(), &SftpChannel::finished, this, [&] { reported = true; });
        QVERIFY(channel->downloadFile(QStringLiteral("/dev/zero"), local, SftpOverwriteExisting)
                != SftpInvalidJob);
        // Under way once the worker holds a file open in the target folder.
        QTRY_VERIFY_WITH_TIMEOUT(OpenFilesIn(folder) > 0, 20000);
        destroyTime.start();
        channel.reset();
        connection.reset();
        // The local file is as it was, nothing half-written is left, and
        // nothing stays open.
        QCOMPARE(testutil::ReadFile(local), QByteArray("previous content"));
        // Hidden files are listed too. An unnamed temporary would not show up here, which is why
        // the open descriptors are counted separately.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("previous.bin")});
        QCOMPARE(OpenFilesIn(folder), 0);
    }
    // Cancelled promptly rather than after the 30 s time-out, and silently.
    QVERIFY2(destroyTime.elapsed() < 10000, qPrintable(QString::number(destroyTime.elapsed())));
    // Signals queued before the deletion are delivered now, and the 300 ms that follow leave time
    // for any sent later from another thread.
    QCoreApplication::processEvents();
    QVERIFY(!QTest::qWaitFor([&] { return reported; }, 300));
    // Only the silent row has put sockets here; in the others the list is empty and this does
    // nothing.
    qDeleteAll(held);
}

#include "tst_qssh.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestQSsh)
