// File jobs and remote commands against a device that fails: one that stops
// answering, crashes, loses its link or fills its disk. Every job must end
// exactly once within its time-out, free what it opened, and leave the
// device's files as they were.
#include "link/qssh/sftpoperations.h"
#include "link/qssh/sshremoteprocessrunner.h"
#include "link/securefileuploader.h"
#include "tests/support/link/portuploader.h"
#include "tests/support/sshdserver.h"
#include "tests/support/testutil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ZERAK_TEST_UNIT {

using QSsh::SftpJobId;
using QSsh::SshRemoteProcessRunner;

namespace {

// The time-out the jobs here run with, in place of the device's 30 s.
const int kTimeout = 2;

// Gives every connection the short time-out of these tests. A test can raise it when the job must
// outlast a deliberate pause.
class FaultUploader : public PortUploader
{
public:
    int timeout = kTimeout;

protected:
    QSsh::SshConnectionParameters ConnectionParameters(const QString &host, const QString &user,
                                                       const QString &password) const override
    {
        QSsh::SshConnectionParameters p = PortUploader::ConnectionParameters(host, user, password);
        p.timeout = timeout;
        return p;
    }
};

// Every finished(job, error) of one uploader.
class FinishedLog : public QObject
{
public:
    explicit FinishedLog(SecureFileUploader *u)
    {
        connect(u, qOverload<SftpJobId, QString>(&SecureFileUploader::finished), this,
                [this](SftpJobId job, const QString &error) {
                    jobs << job;
                    errors << error;
                });
    }
    // Counts all reports since the log was made and returns at once if there are already enough.
    // Negated, it checks that no further report arrives within the given time.
    bool WaitFor(int count, int timeoutMs = 30000)
    {
        return QTest::qWaitFor([&] { return jobs.size() >= count; }, timeoutMs);
    }
    QList<SftpJobId> jobs;
    QStringList errors;
};

// Counts this process's open descriptors, for comparison before and after a job. The listing may
// count a descriptor of its own, but it does so each time, so the difference is not affected.
// QDir::System is needed because links to sockets and pipes have no target file that QDir could
// resolve.
int OpenDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
        .size();
}

// Resident memory of this process, or -1 if it cannot be read. A line such as "VmRSS:   5120 kB"
// loses its 6-character label, is trimmed, and gives 5120. The value is only printed and decides
// no test.
qint64 ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Processes of this machine whose command line contains `text` (the
// server shares our process ids).
int ProcessesWith(const QByteArray &text)
{
    int count = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        entry.toLongLong(&isPid);
        // Entries that are not numbers are not processes. This process is skipped so that its own
        // arguments cannot match.
        if (!isPid || entry == QString::number(::getpid()))
            continue;
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(entry));
        // The arguments in cmdline are separated by zero bytes; turned into spaces, "sleep" and
        // its number can be found as one text. A process that ends between the listing and the
        // open is simply not counted.
        if (f.open(QIODevice::ReadOnly) && f.readAll().replace('\0', ' ').contains(text))
            ++count;
    }
    return count;
}

// Lists the unfinished uploads in a folder by the uploader's own naming rule, hidden names
// included.
QStringList TemporariesIn(const QString &folder)
{
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (QSsh::Internal::SftpOperations::isTemporaryName(name))
            found << name;
    return found;
}

// Size of the largest unfinished upload, or -1 if there is none. The tests poll it to learn that a
// transfer is well under way.
qint64 LargestTemporaryIn(const QString &folder)
{
    qint64 largest = -1;
    for (const QString &name : TemporariesIn(folder))
        largest = qMax(largest, QFileInfo(QDir(folder).filePath(name)).size());
    return largest;
}

// Files this process holds open below a folder, unnamed temporaries
// included; the size of the largest, or -1.
qint64 LargestOpenFileIn(const QString &folder, int *count = nullptr)
{
    qint64 largest = -1;
    int n = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd :
         fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // The link target of a descriptor is the path of its file. The added slash keeps a folder
        // such as "faults2" from matching "faults". An unnamed temporary still shows a path in its
        // folder, although no directory listing would find it.
        if (!QFileInfo(fds.filePath(fd)).symLinkTarget().startsWith(folder + QLatin1Char('/')))
            continue;
        struct stat st;
        // stat() on the descriptor's link reaches the open file itself, so it also works for a
        // file without a name.
        if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &st) == 0) {
            ++n;
            largest = qMax(largest, qint64(st.st_size));
        }
    }
    if (count)
        *count = n;
    return largest;
}

// A command that never ends by itself and that no other process of this
// machine runs, so that its processes can be found.
QByteArray Sleep(int row)
{
    // The number of seconds serves as a mark. With process id 4321 and row 2 it is 100000000 +
    // 43210 + 2 = 100043212. Rows must stay below 10, or they would run into the number of the
    // next process id.
    return "sleep " + QByteArray::number(100000000 + qint64(::getpid()) * 10 + row);
}

// Sets the length without writing data, so a 256 MiB file costs almost no disk space or time and
// reads as zeros.
bool MakeSparseFile(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.resize(size);
}

// Bytes that wait unread at the server's end of its connections on `port`.
qint64 UnreadByServer(quint16 port)
{
    QFile tcp(QStringLiteral("/proc/net/tcp"));
    if (!tcp.open(QIODevice::ReadOnly))
        return -1;
    // The table writes the port as four upper-case hex digits after a colon: 2222 becomes ":08AE".
    const QByteArray local = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    qint64 unread = 0;
    // "sl local_address rem_address st tx_queue:rx_queue ...", in hex; 01 is
    // an established connection.
    for (const QByteArray &line : tcp.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // The match is on the local address, so the server's ends are counted and not the
        // client's. In a field such as "00000000:00000034" the part after the colon is the receive
        // queue, here 0x34 = 52 bytes.
        if (f.size() > 4 && f.at(1).endsWith(local) && f.at(3) == "01")
            unread += f.at(4).mid(f.at(4).indexOf(':') + 1).toLongLong(nullptr, 16);
    }
    return unread;
}

// Holds the first `holds` uploads on their worker thread just before they
// ask the server to create their temporary, until the test lets each go on.
// Installed for its lifetime, which must outlast the uploaders.
class CreateGate
{
public:
    explicit CreateGate(int holds)
        : m_holds(holds)
    {
        // The hook is global to SftpOperations and captures this object, so the previous one is
        // kept and put back by the destructor.
        m_previous =
            QSsh::Internal::SftpOperations::setCreateHookForTesting([this](const QString &) {
                // Each upload takes one from the counter and is held if the value before that was
                // positive. With 1 hold, the first upload sees 1 and stops, the second sees 0 and
                // passes. Later uploads make the counter negative and pass too.
                if (m_holds.fetch_sub(1) <= 0)
                    return;
                // Announced before blocking, so the test can see that a worker has come as far as
                // the gate.
                m_arrived.fetch_add(1);
                // Bounded, so a failed test does not keep the worker.
                m_proceed.tryAcquire(1, 20000);
            });
    }
    ~CreateGate() { QSsh::Internal::SftpOperations::setCreateHookForTesting(m_previous); }
    CreateGate(const CreateGate &) = delete;
    CreateGate &operator=(const CreateGate &) = delete;

    // Runs the event loop while waiting, because the uploader needs it to get its connection as
    // far as the gate.
    bool WaitForArrival(int count)
    {
        return QTest::qWaitFor([&] { return m_arrived.load() >= count; }, 20000);
    }
    // Lets one held upload go on. A permit given before a worker arrives is kept by the semaphore,
    // so the order of the two does not matter.
    void Proceed() { m_proceed.release(); }

private:
    std::atomic<int> m_holds;
    std::atomic<int> m_arrived{0};
    QSemaphore m_proceed;
    QSsh::Internal::SftpOperations::CreateHook m_previous;
};

// A TCP relay between a client and the server, on its own thread. Drop()
// stops it moving bytes either way while both connections stay open: what a
// pulled cable looks like to both ends.
class Relay
{
public:
    Relay() = default;
    Relay(const Relay &) = delete;
    Relay &operator=(const Relay &) = delete;
    ~Relay()
    {
        // The flag is set before the wake-up, so the thread finds it when poll() returns. Only
        // after the join are the descriptors closed, since the thread uses them until it ends.
        m_stop.store(true);
        Wake();
        if (m_thread.joinable())
            m_thread.join();
        // Entries still at -1 were never opened, as after a Start() that failed half-way.
        for (int fd : {m_listen, m_wake[0], m_wake[1]})
            if (fd >= 0)
                ::close(fd);
    }

    // Opens a listening socket on a free loopback port and starts the thread that relays to
    // `target`. On failure it returns false with no thread running, and the destructor closes what
    // was opened.
    bool Start(quint16 target)
    {
        m_target = target;
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // The port in the address is still 0, so the system chooses a free one, and getsockname()
        // tells which. The wake-up pipe does not block, so it can be emptied in a loop.
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
            || ::listen(m_listen, 4) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len) != 0
            || ::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
            return false;
        m_port = ntohs(addr.sin_port);
        // The thread starts last: the target, the port and the descriptors are set before it and
        // not changed while it runs.
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    quint16 Port() const { return m_port; }
    // Takes effect once the thread has been woken. From then on no byte is read or written and no
    // socket is closed, so neither end is told anything.
    void Drop()
    {
        m_dropped.store(true);
        Wake();
    }

private:
    // One way of a connection; each connection has two. `pending` holds bytes that were read but
    // not yet written, and `open` turns false when the sending side has ended.
    struct Direction
    {
        int from;
        int to;
        QByteArray pending;
        bool open = true;
    };

    // Ends a blocking poll() by writing one byte to the pipe. The result is ignored: if the pipe
    // is full, a wake-up is already waiting in it.
    void Wake()
    {
        if (m_wake[1] >= 0) {
            const char c = 0;
            (void)!::write(m_wake[1], &c, 1);
        }
    }

    // Takes a client and opens its matching connection to the server, both on the relay's thread.
    // If the server cannot be reached, the client is closed again, so no half pair is kept.
    int Accept()
    {
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return -1;
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(m_target);
        if (server < 0
            || ::connect(server, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
            ::close(client);
            if (server >= 0)
                ::close(server);
            return -1;
        }
        // Made non-blocking only after the connect, which can therefore finish in one call.
        for (int fd : {client, server})
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        // Kept apart from the directions, because each socket appears in two of them but must be
        // closed only once.
        m_sockets << client << server;
        m_directions.push_back({client, server, {}, true});
        m_directions.push_back({server, client, {}, true});
        return 0;
    }

    // The relay's loop. Each round builds the poll list from the current state, waits without a
    // time-out, and moves at most one buffer per direction. New states, such as a drop, therefore
    // need a wake-up to be noticed.
    void Run()
    {
        QByteArray buffer(64 * 1024, Qt::Uninitialized);
        while (!m_stop.load()) {
            std::vector<pollfd> fds;
            fds.push_back({m_wake[0], POLLIN, 0});
            fds.push_back({m_listen, POLLIN, 0});
            std::vector<int> which;
            // After a drop only the pipe and the listening socket are watched, so data that
            // arrives stays in the kernel's buffers.
            if (!m_dropped.load()) {
                for (size_t i = 0; i < m_directions.size(); ++i) {
                    Direction &d = m_directions[i];
                    // A direction waits either to write or to read, never both. While bytes are
                    // pending nothing more is read, so a slow receiver slows the sender down and
                    // at most 64 KiB are held here.
                    if (!d.pending.isEmpty())
                        fds.push_back({d.to, POLLOUT, 0});
                    else if (d.open)
                        fds.push_back({d.from, POLLIN, 0});
                    else
                        continue;
                    // Finished directions are left out of the poll list, so its positions differ
                    // from those in m_directions; `which` leads back from one to the other.
                    which.push_back(int(i));
                }
            }
            if (::poll(fds.data(), fds.size(), -1) < 0)
                continue;
            // The pipe is emptied and the list built anew before any data is moved, so a drop is
            // obeyed even if sockets were ready in the same round.
            if (fds[0].revents) {
                char drain[64];
                while (::read(m_wake[0], drain, sizeof drain) > 0) {
                }
                continue;
            }
            // This may add to m_directions and move its elements. The loop below is not disturbed,
            // since it uses indices and takes its references afterwards.
            if (fds[1].revents & POLLIN)
                Accept();
            for (size_t k = 2; k < fds.size(); ++k) {
                if (!fds[k].revents)
                    continue;
                Direction &d = m_directions[size_t(which[k - 2])];
                if (d.pending.isEmpty()) {
                    const ssize_t n = ::read(d.from, buffer.data(), size_t(buffer.size()));
                    if (n > 0) {
                        d.pending = buffer.left(int(n));
                    } else if (n == 0 || errno != EAGAIN) {
                        d.open = false;
                        ::shutdown(d.to, SHUT_WR);
                    }
                } else {
                    const ssize_t n =
                        ::write(d.to, d.pending.constData(), size_t(d.pending.size()));
                    // A write may take only part of the bytes; the rest waits for the next round.
                    // On a real error they are dropped, since nobody can receive them any more.
                    if (n > 0)
                        d.pending.remove(0, int(n));
                    else if (errno != EAGAIN)
                        d.pending.clear();
                }
            }
        }
        // Both ends see a reset, as after a link that never came back.
        for (int fd : qAsConst(m_sockets)) {
            // Lingering for zero seconds makes close() send a reset and discard unsent data, in
            // place of an orderly end.
            const linger hard{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            ::close(fd);
        }
    }

    quint16 m_target = 0;
    quint16 m_port = 0;
    int m_listen = -1;
    // The thread reads from [0], and Wake() writes to [1].
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_dropped{false};
    std::thread m_thread;
    // Used by the relay's thread alone, as is the socket list, so neither needs a lock.
    std::vector<Direction> m_directions;
    QList<int> m_sockets;
};

} // namespace

class TestSshFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void faultEndsJobOnce_data();
    void faultEndsJobOnce();
    void interruptedSyncLeavesNoTemporary_data();
    void interruptedSyncLeavesNoTemporary();
    void manyJobsLeaveNothingOpen_data();
    void manyJobsLeaveNothingOpen();
    void commandEndsOnce_data();
    void commandEndsOnce();
    void commandCancelledWhileConnecting();

private:
    QSsh::SshConnectionParameters Parameters() const;
    bool WaitForSessionsToEnd();

    // Shared by all rows. A row that stops or kills the server must bring it back, or the
    // following ones fail as well.
    SshdServer m_server;
    QTemporaryDir m_local;
};

void TestSshFaults::initTestCase()
{
    // The uploader's debug lines of hundreds of jobs would drown the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    QString error;
    QVERIFY2(m_server.Start(&error), qPrintable(error));
    QVERIFY(m_local.isValid());
}

void TestSshFaults::cleanupTestCase()
{
    m_server.Stop();
}

// Connection data for the command runner, which does not go through an uploader. The password
// stays empty.
QSsh::SshConnectionParameters TestSshFaults::Parameters() const
{
    QSsh::SshConnectionParameters p;
    p.host = m_server.Host();
    p.port = m_server.Port();
    p.userName = QStringLiteral("root");
    p.timeout = kTimeout;
    return p;
}

// The server ends its session processes a moment after the client has gone, so this polls for up
// to 10 s.
bool TestSshFaults::WaitForSessionsToEnd()
{
    return QTest::qWaitFor([&] { return m_server.SessionProcessIds().isEmpty(); }, 10000);
}

// Two directions with three faults each give six rows. The full disk is a seventh, for upload
// only, because it concerns the server's disk.
void TestSshFaults::faultEndsJobOnce_data()
{
    QTest::addColumn<bool>("upload");
    QTest::addColumn<QString>("fault");
    for (bool upload : {true, false}) {
        const char *direction = upload ? "upload" : "download";
        for (const char *fault : {"server stopped", "server killed", "link dropped"})
            QTest::addRow("%s, %s", direction, fault) << upload << QString::fromLatin1(fault);
    }
    QTest::newRow("upload, remote disk full") << true << "disk full";
}

// Starts a large transfer over an existing target, causes the fault in the middle, and checks the
// time, the number and the text of the report. Then it repairs the server and runs a small job on
// the same uploader. The old target content must survive on both sides.
void TestSshFaults::faultEndsJobOnce()
{
    QFETCH(bool, upload);
    QFETCH(QString, fault);
    const bool diskFull = fault == QLatin1String("disk full");
    const QByteArray previous = "previous content";

    // The target exists before the job; whatever happens, it stays.
    const QString remoteFolder =
        diskFull ? QStringLiteral("/vesk/full") : QStringLiteral("/vesk/faults");
    const QString remoteTarget = remoteFolder + QStringLiteral("/target.bin");
    const QString localFolder = m_local.filePath(QStringLiteral("faults"));
    const QString localTarget = localFolder + QStringLiteral("/target.bin");
    const QString bigLocal = m_local.filePath(QStringLiteral("big.bin"));
    QDir().mkpath(localFolder);
    if (diskFull) {
        QString error;
        QVERIFY2(m_server.MountTmpfs(remoteFolder, 512, &error), qPrintable(error));
    }
    // Seen as the server sees it: the small disk exists in its namespace only.
    auto serverSide = [&](const QString &path) {
        return diskFull ? m_server.NamespacePath(path) : m_server.LocalPath(path);
    };
    QVERIFY(testutil::WriteFile(serverSide(remoteTarget), previous));
    QVERIFY(testutil::WriteFile(localTarget, previous));
    // Large enough to be mid-transfer when the fault comes.
    QVERIFY(MakeSparseFile(bigLocal, 256ll * 1024 * 1024));
    QVERIFY(MakeSparseFile(m_server.LocalPath(QStringLiteral("/vesk/faults/big.bin")),
                           256ll * 1024 * 1024));

    // Declared before the uploader, so the relay is still there when the uploader closes its
    // connection.
    Relay relay;
    quint16 port = m_server.Port();
    if (fault == QLatin1String("link dropped")) {
        QVERIFY(relay.Start(m_server.Port()));
        port = relay.Port();
    }
    FaultUploader u;
    u.port = port;
    FinishedLog log(&u);
    if (upload) {
        u.UploadFile(bigLocal, remoteTarget, m_server.Host(), QStringLiteral("root"), QString());
        // Waits until more than 1 MiB has arrived, so that the fault hits a running transfer. A
        // full disk needs no such wait, as the transfer runs into it by itself.
        if (!diskFull) {
            QTRY_VERIFY_WITH_TIMEOUT(
                LargestTemporaryIn(m_server.LocalPath(remoteFolder)) > 1024 * 1024, 20000);
        }
    } else {
        u.DownloadFile(localTarget, QStringLiteral("/vesk/faults/big.bin"), m_server.Host(),
                       QStringLiteral("root"), QString());
        // A download under way is not visible by name in the folder, so its progress is read from
        // the open descriptors.
        QTRY_VERIFY_WITH_TIMEOUT(LargestOpenFileIn(localFolder) > 1024 * 1024, 20000);
    }

    // For the full disk this is nearly the start of the job, since no fault is triggered from
    // outside.
    QElapsedTimer sinceFault;
    sinceFault.start();
    if (fault == QLatin1String("server stopped"))
        QVERIFY(m_server.SignalAll(SIGSTOP) >= 2);
    else if (fault == QLatin1String("server killed"))
        m_server.Kill();
    else if (fault == QLatin1String("link dropped"))
        relay.Drop();

    // Waits up to 12 s, well beyond the limit checked below, so a late report fails with its
    // measured time and not just as missing.
    QVERIFY(log.WaitFor(1, (kTimeout + 10) * 1000));
    const qint64 reportedAfter = sinceFault.elapsed();
    qInfo("%s: one report %lld ms after the fault: %s", QTest::currentDataTag(), reportedAfter,
          qPrintable(log.errors.at(0)));
    // Within the time-out plus a margin, and only once.
    QVERIFY2(reportedAfter < kTimeout * 1000 + 1500, qPrintable(QString::number(reportedAfter)));
    QVERIFY(!log.WaitFor(2, 500));
    QVERIFY(log.jobs.at(0) != QSsh::SftpInvalidJob);
    const QString error = log.errors.at(0);
    if (fault == QLatin1String("server stopped") || fault == QLatin1String("link dropped")) {
        // Nothing else would have ended it: the watchdog did, after the time-out.
        QVERIFY2(error.contains(QLatin1String("timed out, no answer from the device for 2 s")),
                 qPrintable(error));
        // The last answer may have come shortly before the fault, so the report can be up to 300
        // ms early: 1700 ms is the lower limit.
        QVERIFY2(reportedAfter >= kTimeout * 1000 - 300,
                 qPrintable(QString::number(reportedAfter)));
    } else if (diskFull) {
        QCOMPARE(error, QStringLiteral("Cannot write remote file \"%1\": no space left on the "
                                       "device")
                            .arg(remoteTarget));
    } else {
        // A killed server can show itself in several ways, so only the presence of a text is
        // required.
        QVERIFY(!error.isEmpty());
    }

    // Nothing half-written replaced the targets; on this side nothing is
    // left over at all.
    int openLocal = 0;
    LargestOpenFileIn(localFolder, &openLocal);
    // Checks the descriptors as well as the listing below, since an unnamed temporary that is
    // still open would not be listed.
    QCOMPARE(openLocal, 0);
    QCOMPARE(testutil::ReadFile(localTarget), previous);
    QCOMPARE(QDir(localFolder).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("target.bin")});
    if (diskFull) {
        // The connection still works, so the temporary is gone already.
        QCOMPARE(TemporariesIn(serverSide(remoteFolder)), QStringList());
    }

    // The device comes back; the same uploader runs the next job, which
    // also removes what the cut connection had to leave behind.
    if (fault == QLatin1String("server stopped")) {
        QVERIFY(m_server.SignalAll(SIGCONT) >= 2);
    } else if (fault == QLatin1String("server killed")) {
        QString why;
        QVERIFY2(m_server.Start(&why), qPrintable(why));
    }
    // Goes to the server directly; after a dropped link the relay would still pass nothing on.
    u.port = m_server.Port();
    if (upload) {
        const QString small = m_local.filePath(QStringLiteral("small.bin"));
        const QByteArray data = testutil::RandomBytes(100 * 1024, 5);
        QVERIFY(testutil::WriteFile(small, data));
        const QString after = remoteFolder + QStringLiteral("/after.bin");
        u.UploadFile(small, after, m_server.Host(), QStringLiteral("root"), QString());
        QVERIFY(log.WaitFor(2));
        QCOMPARE(log.errors.at(1), QString());
        QVERIFY(testutil::ReadFile(serverSide(after)) == data);
    } else {
        const QString after = localFolder + QStringLiteral("/after");
        u.DownloadFile(after, QStringLiteral("/vesk/modelno"), m_server.Host(),
                       QStringLiteral("root"), QString());
        QVERIFY(log.WaitFor(2));
        QCOMPARE(log.errors.at(1), QString());
        QCOMPARE(testutil::ReadFile(after), QByteArray("7\n"));
        // The next row expects target.bin to be the only file in this folder.
        QFile::remove(after);
    }
    QVERIFY(!log.WaitFor(3, 200));
    // Checked again at the end, because a server that was only stopped could still carry out old
    // requests after it went on.
    QCOMPARE(testutil::ReadFile(serverSide(remoteTarget)), previous);
    QCOMPARE(TemporariesIn(serverSide(remoteFolder)), QStringList());
    QFile::remove(m_server.LocalPath(QStringLiteral("/vesk/faults/big.bin")));
    QFile::remove(bigLocal);
}

void TestSshFaults::interruptedSyncLeavesNoTemporary_data()
{
    // When the stopped device goes on and creates the temporary it was
    // asked for.
    QTest::addColumn<bool>("duringNextSync");
    QTest::newRow("goes on before the next sync") << false;
    QTest::newRow("goes on while the next sync runs") << true;
}

// Gives up an upload whose request to create a temporary is already on its way, then runs the same
// upload again. The request is carried out late, either before or during the second run, and its
// temporary must be gone in both cases.
void TestSshFaults::interruptedSyncLeavesNoTemporary()
{
    QFETCH(bool, duringNextSync);
    const QString remoteFolder = QStringLiteral("/vesk/interrupted");
    const QString folder = m_server.LocalPath(remoteFolder);
    // Each row starts with an empty folder, so the counts of temporaries below are exact.
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    const QString local = m_local.filePath(QStringLiteral("sync.txt"));
    const QByteArray data = testutil::RandomBytes(10000, 9);
    QVERIFY(testutil::WriteFile(local, data));

    // The second hold is needed only if the late request must fall inside the next run. The gate
    // is declared before both uploaders, so it is destroyed after them.
    CreateGate gate(duringNextSync ? 2 : 1);
    QList<qint64> stopped;
    // Clearing the list makes a second call do nothing, so the guard below can call this again
    // after the test has done so.
    auto goOn = [&] {
        for (qint64 pid : qAsConst(stopped))
            ::kill(pid_t(pid), SIGCONT);
        stopped.clear();
    };
    // Also runs when a check fails, so no session of the shared server stays stopped.
    const auto cleanup = qScopeGuard([&] {
        goOn();
        QDir(folder).removeRecursively();
    });

    // The device's session stops just before the sync asks it for the
    // temporary; the request reaches it and stays unanswered, and the
    // operator gives up on the sync.
    {
        FaultUploader first;
        first.port = m_server.Port();
        // Long enough that the stopped session does not lead to a time-out; the job is ended by
        // destroying the uploader.
        first.timeout = 30;
        first.UploadFiles({local}, remoteFolder, m_server.Host(), QStringLiteral("root"),
                          QString());
        QVERIFY(gate.WaitForArrival(1));
        // Only the session's processes are stopped. The server itself goes on accepting, which the
        // second run needs.
        stopped = m_server.SessionProcessIds();
        QVERIFY(!stopped.isEmpty());
        for (qint64 pid : qAsConst(stopped))
            QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        // Measured before the upload is released. A higher value afterwards proves that the
        // request has reached the server's side and lies there unread.
        const qint64 unread = UnreadByServer(m_server.Port());
        gate.Proceed();
        QTRY_VERIFY_WITH_TIMEOUT(UnreadByServer(m_server.Port()) > unread, 10000);
    }
    if (!duringNextSync) {
        goOn();
        // Proves that the late request really left a temporary. Without this, the final check
        // could pass with nothing to remove.
        QTRY_COMPARE_WITH_TIMEOUT(TemporariesIn(folder).size(), 1, 10000);
    }

    // The sync again, whole.
    FaultUploader next;
    next.port = m_server.Port();
    FinishedLog log(&next);
    next.UploadFiles({local}, remoteFolder, m_server.Host(), QStringLiteral("root"), QString());
    if (duringNextSync) {
        // The second upload is held before it creates its own temporary, so the single one seen
        // next must come from the first run.
        QVERIFY(gate.WaitForArrival(2));
        goOn();
        QTRY_COMPARE_WITH_TIMEOUT(TemporariesIn(folder).size(), 1, 10000);
        gate.Proceed();
    }
    QVERIFY(log.WaitFor(1));
    QCOMPARE(log.errors.at(0), QString());
    QCOMPARE(testutil::ReadFile(folder + QStringLiteral("/sync.txt")), data);
    // Once it has ended, the first one's temporary is gone too.
    QCOMPARE(TemporariesIn(folder), QStringList());
}

void TestSshFaults::manyJobsLeaveNothingOpen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("upload") << "upload";
    QTest::newRow("download") << "download";
    QTest::newRow("list") << "list";
    QTest::newRow("remote command") << "command";
}

// Runs one job to warm up and 200 more, and compares the open descriptors and server sessions
// before and after. A leak of one descriptor per job would show up as 200.
void TestSshFaults::manyJobsLeaveNothingOpen()
{
    QFETCH(QString, kind);
    const int jobs = 200;
    const QString local = m_local.filePath(QStringLiteral("many.txt"));
    QVERIFY(testutil::WriteFile(local, "many jobs"));

    // One uploader and one runner for every job, as the dialogs keep theirs.
    FaultUploader u;
    u.port = m_server.Port();
    FinishedLog log(&u);
    SshRemoteProcessRunner runner;
    QSignalSpy closed(&runner, &SshRemoteProcessRunner::processClosed);
    QSignalSpy failed(&runner, &SshRemoteProcessRunner::connectionError);
    int reports = 0;
    // Starts one job and waits until the total of reports reaches the number of jobs started.
    // Connection errors count too, so a failed command ends the wait at once and is found by the
    // checks afterwards.
    auto runJob = [&] {
        if (kind == QLatin1String("upload")) {
            u.UploadFile(local, QStringLiteral("/vesk/many.txt"), m_server.Host(),
                         QStringLiteral("root"), QString());
        } else if (kind == QLatin1String("download")) {
            u.DownloadFile(m_local.filePath(QStringLiteral("many.back")),
                           QStringLiteral("/vesk/modelno"), m_server.Host(), QStringLiteral("root"),
                           QString());
        } else if (kind == QLatin1String("list")) {
            u.ListDirectory(QStringLiteral("/vesk/net"), m_server.Host(), QStringLiteral("root"),
                            QString());
        } else {
            // ":" is the shell's command that does nothing; its argument only marks the process so
            // that it can be searched for.
            runner.run(": many-jobs-" + QByteArray::number(::getpid()), Parameters());
        }
        ++reports;
        return QTest::qWaitFor(
            [&] { return log.jobs.size() + closed.size() + failed.size() >= reports; }, 20000);
    };

    // The first job creates what lives as long as the process (threads,
    // library state); counting starts after it.
    QVERIFY(runJob());
    // The session of the first job has to be gone before the counts are taken, or it would blur
    // the comparison.
    QVERIFY(WaitForSessionsToEnd());
    const int descriptorsBefore = OpenDescriptors();
    const qint64 memoryBefore = ResidentKiB();

    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < jobs; ++i)
        QVERIFY2(runJob(), qPrintable(QString::number(i)));
    const qint64 perJob = elapsed.elapsed() / jobs;
    // Each job ended once, and successfully.
    QVERIFY(!QTest::qWaitFor(
        [&] { return log.jobs.size() + closed.size() + failed.size() > reports; }, 200));
    QCOMPARE(failed.size(), 0);
    // Compares the number of empty errors with the number of all, so it also holds for the
    // commands, where the log stays empty.
    QCOMPARE(log.errors.count(QString()), log.errors.size());
    for (const QList<QVariant> &args : qAsConst(closed))
        QCOMPARE(args.at(0).toInt(), int(SshRemoteProcessRunner::NormalExit));

    // Every connection was closed: here and on the server.
    QTRY_COMPARE_WITH_TIMEOUT(OpenDescriptors(), descriptorsBefore, 5000);
    QVERIFY2(WaitForSessionsToEnd(),
             qPrintable(QString::number(m_server.SessionProcessIds().size())));
    // Nothing a command started stays behind either.
    QTRY_COMPARE_WITH_TIMEOUT(ProcessesWith("many-jobs-" + QByteArray::number(::getpid())), 0,
                              5000);
    qInfo("%d %s jobs, %lld ms each: %d descriptors before and after, no session left on the "
          "server; resident memory %lld KiB before, %lld KiB after",
          jobs, qPrintable(kind), perJob, descriptorsBefore, memoryBefore, ResidentKiB());
}

// Expected values per way of ending a run. Status 0 goes with a normal exit and 1 with a run that
// was ended early, whose exit code is then -1.
void TestSshFaults::commandEndsOnce_data()
{
    QTest::addColumn<QByteArray>("command");
    // How the run is ended: "itself", "cancel", "destroy", or "stop" (the
    // server stops answering).
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("outputSize");
    QTest::addColumn<QByteArray>("marker"); // what of the command could stay on the server

    // "out" and its line end make 4 bytes. An exit code of 1 is still a normal end, with no error
    // text.
    QTest::newRow("exit 1") << QByteArray("echo out; exit 1") << "itself" << 0 << 1 << QString()
                            << 4 << QByteArray();
    QTest::newRow("10 MiB of output") << QByteArray("head -c 10485760 /dev/zero") << "itself" << 0
                                      << 0 << QString() << 10 * 1024 * 1024 << QByteArray();
    // Each pause of 0.6 s is below the 1 s limit, but the five add up to 3 s. This passes only if
    // output restarts the limit. Five digits with line ends are 10 bytes.
    QTest::newRow("output now and then, longer than the time-out")
        << QByteArray("for i in 1 2 3 4 5; do echo $i; sleep 0.6; done") << "itself" << 0 << 0
        << QString() << 10 << QByteArray();
    // "started" and its line end are 8 bytes; output before the end must be kept, and "never" must
    // not appear.
    QTest::newRow("never ends: time-out")
        << QByteArray("echo started; " + Sleep(1) + "; echo never") << "itself" << 1 << -1
        << "Timed out: the command gave no output for 1 s and was ended" << 8 << Sleep(1);
    QTest::newRow("never ends: cancelled")
        << QByteArray("echo started; " + Sleep(2) + "; echo never") << "cancel" << 1 << -1
        << "The command was cancelled" << 8 << Sleep(2);
    // An ignored signal stays ignored in the commands that the shell starts, so neither the shell
    // nor its sleep ends on SIGTERM.
    QTest::newRow("ignores SIGTERM: cancelled")
        << QByteArray("trap '' TERM; echo started; " + Sleep(3) + "; echo never") << "cancel" << 1
        << -1 << "The command was cancelled" << 8 << Sleep(3);
    QTest::newRow("server stopped: time-out")
        << QByteArray("echo started; " + Sleep(5) + "; echo never") << "stop" << 1 << -1
        << "Timed out: the command gave no output for 1 s and was ended" << 8 << Sleep(5);
    // The values of -1 are not compared, because no runner is left to ask.
    QTest::newRow("runner destroyed") << QByteArray("echo started; " + Sleep(4) + "; echo never")
                                      << "destroy" << -1 << -1 << QString() << 8 << Sleep(4);
}

// Runs one command, ends it as the row says, and checks for a single report with the right status,
// code, text and output. Afterwards neither a process of the command nor a session may be left on
// the server.
void TestSshFaults::commandEndsOnce()
{
    QFETCH(QByteArray, command);
    QFETCH(QString, end);
    QFETCH(int, status);
    QFETCH(int, code);
    QFETCH(QString, error);
    QFETCH(int, outputSize);
    QFETCH(QByteArray, marker);

    // Created with new, because one row deletes it in the middle of the run.
    auto *runner = new SshRemoteProcessRunner;
    runner->setTimeout(1);
    QByteArray out;
    connect(runner, &SshRemoteProcessRunner::readyReadStandardOutput, this,
            [&] { out += runner->readAllStandardOutput(); });
    QSignalSpy closed(runner, &SshRemoteProcessRunner::processClosed);
    QSignalSpy failed(runner, &SshRemoteProcessRunner::connectionError);
    const int descriptorsBefore = OpenDescriptors();
    runner->run(command, Parameters());

    QElapsedTimer sinceEnd;
    if (end != QLatin1String("itself")) {
        // Waiting for the first output makes sure that the command is running before it is ended;
        // otherwise only the connection phase would be tested.
        QTRY_VERIFY_WITH_TIMEOUT(!out.isEmpty(), 20000);
        // Its shell and sleep at least.
        QTRY_VERIFY_WITH_TIMEOUT(ProcessesWith(marker) >= 2, 5000);
        sinceEnd.start();
        if (end == QLatin1String("cancel")) {
            runner->cancel();
            QCOMPARE(closed.size(), 0); // reported from the event loop
        } else if (end == QLatin1String("stop")) {
            QVERIFY(m_server.SignalAll(SIGSTOP) >= 2);
        } else {
            delete runner;
            runner = nullptr;
            // The destructor may not wait for the command, which would sleep for years.
            QVERIFY2(sinceEnd.elapsed() < 3000, qPrintable(QString::number(sinceEnd.elapsed())));
        }
    } else {
        sinceEnd.start();
    }
    if (runner) {
        QVERIFY(closed.wait(30000));
        QVERIFY(!closed.wait(300));
        // The spy counts from the start of the run, so this also covers a report that came before
        // the wait.
        QCOMPARE(closed.size(), 1);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(closed.at(0).at(0).toInt(), status);
        QCOMPARE(runner->processExitCode(), code);
        QCOMPARE(runner->processErrorString(), error);
        QCOMPARE(out.size(), outputSize);
        if (status == 1) {
            qInfo("%s: reported after %lld ms", QTest::currentDataTag(), sinceEnd.elapsed());
            // The limit covers the 1 s time-out and what it takes to end a command that resists.
            QVERIFY2(sinceEnd.elapsed() < 3500, qPrintable(QString::number(sinceEnd.elapsed())));
        }
        // The server has to go on again before the checks below, or its processes could not end.
        if (end == QLatin1String("stop"))
            QVERIFY(m_server.SignalAll(SIGCONT) >= 2);
        // The run's connection is closed before it reports.
        QCOMPARE(OpenDescriptors(), descriptorsBefore);
    }
    // Nothing of the command keeps running on the device.
    if (!marker.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(ProcessesWith(marker), 0, 5000);
    QVERIFY(WaitForSessionsToEnd());
    // Null after the "destroy" row, where delete does nothing.
    delete runner;
}

// Cancels a run that has no session yet, since the peer accepts the connection and says nothing.
// The run must still end through processClosed, not as a connection error.
void TestSshFaults::commandCancelledWhileConnecting()
{
    QTcpServer silent;
    QList<QTcpSocket *> held;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    connect(&silent, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *s = silent.nextPendingConnection())
            held << s; // accepted, never answered
    });
    QSsh::SshConnectionParameters p = Parameters();
    p.port = silent.serverPort();
    // Much longer than the 2 s allowed below, so only the cancel can have ended the run.
    p.timeout = 30;

    SshRemoteProcessRunner runner;
    QSignalSpy closed(&runner, &SshRemoteProcessRunner::processClosed);
    QSignalSpy failed(&runner, &SshRemoteProcessRunner::connectionError);
    runner.run("echo never", p);
    // Makes sure that the connection has been accepted, so the cancel falls into the wait for the
    // server's first answer.
    QTRY_VERIFY_WITH_TIMEOUT(!held.isEmpty(), 10000);
    runner.cancel();
    runner.cancel(); // a second cancel adds nothing
    QCOMPARE(closed.size(), 0);
    QVERIFY(closed.wait(2000));
    QVERIFY(!closed.wait(300));
    QCOMPARE(closed.size(), 1);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(closed.at(0).at(0).toInt(), int(SshRemoteProcessRunner::CrashExit));
    QCOMPARE(runner.processErrorString(), QStringLiteral("The command was cancelled"));
    qDeleteAll(held);

    // The runner works for the next command.
    runner.run("echo fresh", Parameters());
    QVERIFY(closed.wait(20000));
    // The spy still holds the cancelled run, so the new one is its second entry, at index 1.
    QCOMPARE(closed.size(), 2);
    QCOMPARE(closed.at(1).at(0).toInt(), int(SshRemoteProcessRunner::NormalExit));
    // Exactly this text: nothing of the cancelled command may be left in the runner's buffer.
    QCOMPARE(runner.readAllStandardOutput(), QByteArray("fresh\n"));
}

#include "tst_sshfaults.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestSshFaults)
