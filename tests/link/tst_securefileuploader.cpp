/*
 * Runs SecureFileUploader jobs against a local SSH server and checks what a caller sees: one
 * finished() for each job or uploaded file, its error text, the debug lines and the resulting
 * files. A test points a TestUploader at the server, attaches a FinishedLog and starts a job, then
 * spins the event loop until the expected reports are in. It waits a little longer to show that no
 * extra report follows. The server, the local folder and the captured debug lines are shared by
 * all tests, and only the lines are cleared between them, so the tests use their own file names.
 */
#include "link/qssh/sftpoperations.h"
#include "link/securefileuploader.h"
#include "tests/support/link/closedport.h"
#include "tests/support/link/portuploader.h"
#include "tests/support/sshdserver.h"
#include "tests/support/testutil.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace ZERAK_TEST_UNIT {

using QSsh::SftpFileInfo;
using QSsh::SftpJobId;

namespace {

// The debug stream is where the uploader reports connection and channel
// failures, so the tests read it.
QStringList g_debugLines;
// Stays null until initTestCase() installs the capture, which is why the handler checks it before
// forwarding.
QtMessageHandler g_previousHandler = nullptr;

// Keeps debug messages for the tests and passes every message on, whatever its type, so the normal
// test output is not lost. It appends without a lock.
void CaptureDebug(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg)
        g_debugLines << message;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Counts matching lines instead of looking for one, so a test can also prove that a report was not
// made twice.
int LinesStartingWith(const QString &prefix)
{
    int n = 0;
    for (const QString &line : qAsConst(g_debugLines))
        n += line.startsWith(prefix) ? 1 : 0;
    return n;
}

// An uploader whose port and time-out a test can change between jobs. The values are read when the
// parameters are built, so they must be set before the job is started.
class TestUploader : public PortUploader
{
public:
    // What the uploader itself would use.
    QSsh::SshConnectionParameters DefaultParameters() const
    {
        // The qualified call bypasses the virtual overrides, so the test port and time-out cannot
        // leak into the result.
        return SecureFileUploader::ConnectionParameters(QStringLiteral("192.168.7.2"),
                                                        QStringLiteral("root"), QString());
    }
    int timeout = 0; // seconds; 0 keeps the uploader's own

protected:
    QSsh::SshConnectionParameters ConnectionParameters(const QString &host, const QString &user,
                                                       const QString &password) const override
    {
        // The base class builds the parameters first; the time-out is then replaced only if a test
        // set a positive one.
        QSsh::SshConnectionParameters p = PortUploader::ConnectionParameters(host, user, password);
        if (timeout > 0)
            p.timeout = timeout;
        return p;
    }
};

// Lists the unfinished uploads in a folder, using the uploader's own rule for temporary names.
// Hidden files are included, because QDir would otherwise leave out names that start with a dot.
QStringList TemporariesIn(const QString &folder)
{
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (QSsh::Internal::SftpOperations::isTemporaryName(name))
            found << name;
    return found;
}

// Every finished(job, error) of one uploader.
class FinishedLog : public QObject
{
public:
    explicit FinishedLog(SecureFileUploader *u)
    {
        // The number of outstanding files is read inside the slot, so it shows what a caller would
        // see while handling that very report. Reading it after the wait would give only the final
        // value.
        connect(u, qOverload<SftpJobId, QString>(&SecureFileUploader::finished), this,
                [this, u](SftpJobId job, const QString &error) {
                    jobs << job;
                    errors << error;
                    outstanding << u->OutstandingFiles();
                });
    }
    // Runs the event loop until at least `count` reports have arrived in total, not since the last
    // call. Negated with a short time-out it proves silence: after one report, !WaitFor(2, 300)
    // holds only if no second one comes within 300 ms.
    bool WaitFor(int count, int timeoutMs = 30000)
    {
        return QTest::qWaitFor([&] { return jobs.size() >= count; }, timeoutMs);
    }
    QList<SftpJobId> jobs;
    QStringList errors;
    QList<int> outstanding;
};

} // namespace

class TestSecureFileUploader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void connectsAsTheDeviceExpects();
    void fileJobs_data();
    void fileJobs();
    void listingReportsEntriesThenFinishes();
    void directoryJobs();
    void uploadFilesFinishesEachFile();
    void uploadFilesRefused_data();
    void uploadFilesRefused();
    void failureEndsWithOneReport_data();
    void failureEndsWithOneReport();
    void jobsBackToBack();
    void newerJobReplacesOneNotYetConnected();
    void destroyWhileRunning_data();
    void destroyWhileRunning();

private:
    QString Host() const { return m_server.Host(); }
    // Sends the uploader to the test server. Tests that need a failing peer overwrite the port
    // afterwards.
    void Prepare(TestUploader &u) const { u.port = m_server.Port(); }

    SshdServer m_server;
    QTemporaryDir m_local;
};

// The message handler goes in last, so a failed server start or folder check leaves the default
// handler in place.
void TestSecureFileUploader::initTestCase()
{
    QString error;
    QVERIFY2(m_server.Start(&error), qPrintable(error));
    QVERIFY(m_local.isValid());
    g_previousHandler = qInstallMessageHandler(CaptureDebug);
}

// The handler is put back before the server stops, so messages from the shutdown are not captured.
void TestSecureFileUploader::cleanupTestCase()
{
    qInstallMessageHandler(g_previousHandler);
    m_server.Stop();
}

// Runs before every test function and every data row, so the line counts below concern the current
// row alone.
void TestSecureFileUploader::init()
{
    g_debugLines.clear();
}

// Fixes the connection values a device relies on, such as port 22, a 30 s time-out and password
// login with an empty password. It also fixes the idle state: no outstanding files, and -1 as the
// listing job.
void TestSecureFileUploader::connectsAsTheDeviceExpects()
{
    TestUploader u;
    const QSsh::SshConnectionParameters p = u.DefaultParameters();
    QCOMPARE(p.port, quint16(22));
    QCOMPARE(p.timeout, 30);
    QCOMPARE(p.userName, QStringLiteral("root"));
    QCOMPARE(p.password, QString());
    QCOMPARE(p.authenticationType, QSsh::SshConnectionParameters::AuthenticationTypePassword);
    QCOMPARE(u.OutstandingFiles(), 0);
    QCOMPARE(u.ListingJob(), SftpJobId(-1));
}

// The empty file covers a transfer without any data block; 5 MiB is 5242880 bytes, too much for a
// single small write.
void TestSecureFileUploader::fileJobs_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty file") << 0;
    QTest::newRow("5 MiB") << 5 * 1024 * 1024;
}

// Uploads a file, compares the server's copy byte for byte, then downloads it again with the same
// uploader. A second job on one object also shows that the first left it usable.
void TestSecureFileUploader::fileJobs()
{
    QFETCH(int, size);
    const QByteArray data = testutil::RandomBytes(size, quint32(size) + 3);
    const QString local = m_local.filePath(QStringLiteral("job-%1.bin").arg(size));
    const QString back = m_local.filePath(QStringLiteral("job-%1.back").arg(size));
    const QString remote = QStringLiteral("/vesk/job-%1.bin").arg(size);
    QVERIFY(testutil::WriteFile(local, data));

    TestUploader u;
    Prepare(u);
    FinishedLog log(&u);
    u.UploadFile(local, remote, Host(), QStringLiteral("root"), QString());
    QVERIFY(log.WaitFor(1));
    QVERIFY(log.jobs.at(0) != QSsh::SftpInvalidJob);
    QCOMPARE(log.errors.at(0), QString());
    // QVERIFY with == is used for the contents so that a mismatch does not try to print megabytes.
    QVERIFY(testutil::ReadFile(m_server.LocalPath(remote)) == data);

    // The debug lines of a job, in order.
    const QStringList expected = {
        QStringLiteral("SecureUploader: Connecting to host 127.0.0.1"),
        QStringLiteral("SecureUploader: Connected"),
        QStringLiteral("SecureUploader: Creating SFTP channel..."),
        QStringLiteral("SecureUploader: Channel Initialized"),
        QStringLiteral("SecureUploader: Starting job #%1").arg(log.jobs.at(0)),
        QStringLiteral("SecureUploader: Finished job #%1:OK").arg(log.jobs.at(0))};
    // Other code may write debug lines too, so only those with the uploader's prefix are compared.
    // The whole list must match, so an extra, missing or reordered line fails.
    QStringList seen;
    for (const QString &line : qAsConst(g_debugLines))
        if (line.startsWith(QLatin1String("SecureUploader:")))
            seen << line;
    QCOMPARE(seen, expected);

    u.DownloadFile(back, remote, Host(), QStringLiteral("root"), QString());
    // The log is cumulative: the upload was report 1, so the download is report 2, and a third
    // would be a duplicate.
    QVERIFY(log.WaitFor(2));
    QCOMPARE(log.errors.at(1), QString());
    QVERIFY(testutil::ReadFile(back) == data);
    QVERIFY(!log.WaitFor(3, 300));
}

// A listing delivers its entries through fileInfoAvailable and then ends like any other job. The
// order matters to callers that treat finished() as the sign that the list is complete.
void TestSecureFileUploader::listingReportsEntriesThenFinishes()
{
    TestUploader u;
    Prepare(u);
    FinishedLog log(&u);
    QList<SftpFileInfo> entries;
    // Both start at 0, while an idle ListingJob() is -1, so the later comparisons with the
    // finished job's id show that the slot really set them.
    SftpJobId reportedJob = 0;
    SftpJobId listingJobAtReport = 0;
    int batches = 0;
    connect(&u, &SecureFileUploader::fileInfoAvailable, this,
            [&](SftpJobId job, const QList<SftpFileInfo> &list) {
                ++batches;
                reportedJob = job;
                // ListingJob() is read during the signal, since a caller uses it there to
                // recognise its own listing.
                listingJobAtReport = u.ListingJob();
                entries += list;
                // A failing QCOMPARE returns from this lambda only; the failure is still recorded
                // for the test.
                QCOMPARE(log.jobs.size(), 0); // before the job's finished()
            });
    u.ListDirectory(QStringLiteral("/vesk/net"), Host(), QStringLiteral("root"), QString());
    QVERIFY(log.WaitFor(1));
    QCOMPARE(log.errors.at(0), QString());
    QCOMPARE(batches, 1);
    QCOMPARE(reportedJob, log.jobs.at(0));
    QCOMPARE(listingJobAtReport, reportedJob);
    QStringList names;
    for (const SftpFileInfo &e : entries)
        names << e.name;
    // A server may return directory entries in any order, so the names are sorted before the
    // comparison.
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("."), QStringLiteral(".."),
                                 QStringLiteral("net_a.txt"), QStringLiteral("net_b.txt")}));
    // The count in the debug line includes "." and "..", so two files give 4 entries.
    QCOMPARE(
        LinesStartingWith(
            QStringLiteral("SecureUploader: FileInfoAvailable #%1 Entries:4").arg(reportedJob)),
        1);
}

// Copies a folder in each direction with one uploader. A folder job reports once for the whole
// tree, unlike UploadFiles(), so two jobs give two reports.
void TestSecureFileUploader::directoryJobs()
{
    TestUploader u;
    Prepare(u);
    FinishedLog log(&u);

    // Fetching the network folder into a local folder that does not exist.
    const QString netCopy = m_local.filePath(QStringLiteral("data/net"));
    u.DownloadDir(QStringLiteral("/vesk/net"), netCopy, Host(), QStringLiteral("root"), QString());
    QVERIFY(log.WaitFor(1));
    QCOMPARE(log.errors.at(0), QString());
    QCOMPARE(testutil::ReadFile(netCopy + QStringLiteral("/net_a.txt")), QByteArray("1 2 3\n"));
    QCOMPARE(testutil::ReadFile(netCopy + QStringLiteral("/net_b.txt")), QByteArray("4 5 6\n"));

    // Sending a device configuration: "folder/." into "/vesk", flag false.
    QTemporaryDir config;
    QVERIFY(testutil::WriteFile(config.filePath(QStringLiteral("vesk.xml")), "<Vesk>sent</Vesk>"));
    QVERIFY(testutil::WriteFile(config.filePath(QStringLiteral("net/net_c.txt")), "7 8 9"));
    // The trailing "/." sends the contents of the folder and not the folder itself: net/net_c.txt
    // arrives as /vesk/net/net_c.txt, with no extra level named after the temporary folder.
    u.UploadDir(config.path() + QStringLiteral("/."), QStringLiteral("/vesk"), Host(),
                QStringLiteral("root"), QString(), false);
    QVERIFY(log.WaitFor(2));
    QCOMPARE(log.errors.at(1), QString());
    QCOMPARE(testutil::ReadFile(m_server.LocalPath(QStringLiteral("/vesk/vesk.xml"))),
             QByteArray("<Vesk>sent</Vesk>"));
    QCOMPARE(testutil::ReadFile(m_server.LocalPath(QStringLiteral("/vesk/net/net_c.txt"))),
             QByteArray("7 8 9"));
    QVERIFY(!log.WaitFor(3, 300));
}

// UploadFiles() reports per file, so three files need three reports with three different job ids.
// Callers can count down with OutstandingFiles() to find the last one.
void TestSecureFileUploader::uploadFilesFinishesEachFile()
{
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        const QString f = m_local.filePath(QStringLiteral("sel/s%1.SPC").arg(i));
        QVERIFY(testutil::WriteFile(f, QByteArray::number(i) + "\t0.5\n"));
        files << f;
    }
    TestUploader u;
    Prepare(u);
    FinishedLog log(&u);
    u.UploadFiles(files, QStringLiteral("/vesk/spectra"), Host(), QStringLiteral("root"),
                  QString());
    QVERIFY(log.WaitFor(3));
    QVERIFY(!log.WaitFor(4, 300));
    QCOMPARE(log.errors, (QStringList{QString(), QString(), QString()}));
    // The count is already lowered when finished() is emitted: 2 are left at the first report and
    // 0 at the last.
    QCOMPARE(log.outstanding, (QList<int>{2, 1, 0}));
    // A set drops duplicates, so a size of 3 proves that no id was used twice.
    QCOMPARE(QSet<SftpJobId>(log.jobs.begin(), log.jobs.end()).size(), 3);
    QVERIFY(!log.jobs.contains(QSsh::SftpInvalidJob));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(
            testutil::ReadFile(m_server.LocalPath(QStringLiteral("/vesk/spectra/s%1.SPC").arg(i))),
            QByteArray::number(i) + "\t0.5\n");
    }
}

void TestSecureFileUploader::uploadFilesRefused_data()
{
    QTest::addColumn<bool>("withFiles");
    QTest::newRow("empty list") << false;
    QTest::newRow("one file of three missing") << true;
}

// A list that cannot be sent is refused as a whole. The missing file stands between two good ones,
// so a check that looked only at the first or the last file would not pass.
void TestSecureFileUploader::uploadFilesRefused()
{
    QFETCH(bool, withFiles);
    QStringList files;
    const QString missing = m_local.filePath(QStringLiteral("part/missing.SPC"));
    if (withFiles) {
        const QString a = m_local.filePath(QStringLiteral("part/a.SPC"));
        const QString c = m_local.filePath(QStringLiteral("part/c.SPC"));
        QVERIFY(testutil::WriteFile(a, "a"));
        QVERIFY(testutil::WriteFile(c, "c"));
        files << a << missing << c;
    }
    TestUploader u;
    Prepare(u);
    FinishedLog log(&u);
    u.UploadFiles(files, QStringLiteral("/vesk/spectra/part"), Host(), QStringLiteral("root"),
                  QString());
    // The starter returns before anything is reported.
    QCOMPARE(log.jobs.size(), 0);
    QVERIFY(log.WaitFor(1));
    QVERIFY(!log.WaitFor(2, 300));
    // One report, as an error with job id 0, and nobody is left waiting.
    QCOMPARE(log.jobs, QList<SftpJobId>{QSsh::SftpInvalidJob});
    QCOMPARE(u.OutstandingFiles(), 0);
    if (withFiles) {
        // A file that cannot be read stops the job before it connects, and
        // the report names the file.
        QCOMPARE(log.errors.at(0),
                 QStringLiteral("Cannot read local file \"%1\": no such file").arg(missing));
        // No connection and no remote folder: the readable files a.SPC and c.SPC must not be sent
        // either.
        QCOMPARE(LinesStartingWith(QStringLiteral("SecureUploader: Connecting to host")), 0);
        QVERIFY(!QFileInfo::exists(m_server.LocalPath(QStringLiteral("/vesk/spectra/part"))));
    } else {
        QCOMPARE(log.errors.at(0), QStringLiteral("SecureUploader: Invalid Job"));
        QCOMPARE(LinesStartingWith(QStringLiteral("SecureUploader: Invalid Job")), 1);
    }
}

// Each row names a fault, the debug line it gives and the start of the error text. "connects"
// means that a connection is attempted, not that it succeeds, so it is true for a refused one too.
// Local faults are found before any attempt.
void TestSecureFileUploader::failureEndsWithOneReport_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line");            // expected debug report, or empty
    QTest::addColumn<QString>("error");           // expected start of the finished() error
    QTest::addColumn<bool>("beforeAnyOperation"); // job id 0
    QTest::addColumn<bool>("connects");
    QTest::newRow("connection refused")
        << "refused"
        << "SecureUploader: Connection error"
        << "Cannot reach the device at 127.0.0.1: Cannot connect to 127.0.0.1:" << true << true;
    QTest::newRow("address unreachable")
        << "unreachable"
        << "SecureUploader: Connection error"
        << "Cannot reach the device at 192.0.2.1: Cannot connect to 192.0.2.1:22: Network is "
           "unreachable"
        << true << true;
    QTest::newRow("wrong password") << "password"
                                    << "SecureUploader: Connection error"
                                    << "The device refused the login" << true << true;
    QTest::newRow("server accepts and never answers")
        << "silent"
        << "SecureUploader: Connection error"
        << "No answer from the device within 1 s" << true << true;
    QTest::newRow("channel refused")
        << "channel"
        << "SecureUploader: Error: "
        << "Cannot open a file channel on the device: " << true << true;
    QTest::newRow("remote file missing")
        << "remote"
        << ""
        << "Cannot open remote file \"/vesk/none\": No such file" << false << true;
    QTest::newRow("remote folder missing")
        << "remotedir"
        << ""
        << "Cannot open remote file \"/vesk/none/good.txt\": No such file" << false << true;
    // The %1 is filled in by the test, because the temporary folder's path is not known when the
    // rows are built.
    QTest::newRow("local file missing")
        << "local"
        << ""
        << "Cannot read local file \"%1/absent.txt\": no such file" << true << false;
    QTest::newRow("local file is a folder")
        << "unreadable"
        << ""
        << "Cannot read local file \"%1\": it is a folder" << true << false;
    QTest::newRow("local folder missing") << "localdir"
                                          << ""
                                          << "Cannot read local folder \"%1/absent\": no such "
                                             "folder"
                                          << true << false;
}

// Sets up one fault, starts the job that meets it, and checks that it ends with exactly one
// report. The same uploader then has to complete an ordinary upload, so a failure may not leave
// state behind that blocks the next job.
void TestSecureFileUploader::failureEndsWithOneReport()
{
    QFETCH(QString, kind);
    QFETCH(QString, line);
    QFETCH(QString, error);
    QFETCH(bool, beforeAnyOperation);
    QFETCH(bool, connects);
    if (error.contains(QLatin1String("%1")))
        error = error.arg(m_local.path());

    // The peers are declared before the uploader, so they are destroyed after it and outlive its
    // connection.
    QScopedPointer<SshdServer> refusing;
    QTcpServer silent;
    QList<QTcpSocket *> held;
    TestUploader u;
    Prepare(u);
    FinishedLog log(&u);
    QString password;
    QString host = Host();
    const QString good = m_local.filePath(QStringLiteral("good.txt"));
    QVERIFY(testutil::WriteFile(good, "good"));

    if (kind == QLatin1String("refused")) {
        u.port = ClosedPort();
    } else if (kind == QLatin1String("unreachable")) {
        // Only loopback is up here: nothing routes to this address.
        host = QStringLiteral("192.0.2.1");
        u.port = 22;
    } else if (kind == QLatin1String("password")) {
        password = QStringLiteral("guess");
    } else if (kind == QLatin1String("silent")) {
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *s = silent.nextPendingConnection())
                held << s; // accepted, never answered
        });
        u.port = silent.serverPort();
        // One second keeps the row short; the uploader's own 30 s would equal WaitFor's default
        // limit.
        u.timeout = 1;
    } else if (kind == QLatin1String("channel")) {
        SshdServer::Options options;
        options.refuseSessions = true;
        // A server of its own is used here, since refusing sessions on the shared one would break
        // the other tests.
        refusing.reset(new SshdServer(options));
        QString why;
        QVERIFY2(refusing->Start(&why), qPrintable(why));
        u.port = refusing->Port();
    }

    QElapsedTimer reportTime;
    reportTime.start();
    if (kind == QLatin1String("remote")) {
        u.DownloadFile(m_local.filePath(QStringLiteral("never")), QStringLiteral("/vesk/none"),
                       host, QStringLiteral("root"), password);
    } else if (kind == QLatin1String("remotedir")) {
        u.UploadFile(good, QStringLiteral("/vesk/none/good.txt"), host, QStringLiteral("root"),
                     password);
    } else if (kind == QLatin1String("local")) {
        u.UploadFile(m_local.filePath(QStringLiteral("absent.txt")), QStringLiteral("/vesk/x"),
                     host, QStringLiteral("root"), password);
    } else if (kind == QLatin1String("unreadable")) {
        // A folder passed as the file: it exists but cannot be read as one.
        u.UploadFile(m_local.path(), QStringLiteral("/vesk/unreadable"), host,
                     QStringLiteral("root"), password);
    } else if (kind == QLatin1String("localdir")) {
        u.UploadDir(m_local.filePath(QStringLiteral("absent")), QStringLiteral("/vesk"), host,
                    QStringLiteral("root"), password, false);
    } else {
        u.UploadFile(good, QStringLiteral("/vesk/good.txt"), host, QStringLiteral("root"),
                     password);
    }

    // Exactly one report, with a text the operator can act on.
    QVERIFY(log.WaitFor(1));
    QVERIFY2(log.errors.at(0).startsWith(error), qPrintable(log.errors.at(0)));
    // Both directions are checked: a failure before any file operation has the invalid id, while
    // one reported by the running operation, such as a missing remote file, has a real id.
    QCOMPARE(log.jobs.at(0) == QSsh::SftpInvalidJob, beforeAnyOperation);
    if (kind == QLatin1String("silent")) {
        // After the time-out, not at once and not much later.
        QVERIFY2(reportTime.elapsed() >= 900 && reportTime.elapsed() < 4000,
                 qPrintable(QString::number(reportTime.elapsed())));
    }
    QVERIFY(!log.WaitFor(2, 500));
    QCOMPARE(u.OutstandingFiles(), 0);
    // The debug lines stay as they were.
    if (!line.isEmpty())
        QCOMPARE(LinesStartingWith(line), 1);
    // The two kinds of connection report are added up, so a row that expects one of them also
    // fails if the other appears as well.
    QCOMPARE(LinesStartingWith(QStringLiteral("SecureUploader: Connection error"))
                 + LinesStartingWith(QStringLiteral("SecureUploader: Error: ")),
             line.isEmpty() ? 0 : 1);
    QCOMPARE(LinesStartingWith(QStringLiteral("SecureUploader: Connecting to host")),
             connects ? 1 : 0);
    // A folder given as a file must not leave an empty file of that name on the server.
    QVERIFY(kind != QLatin1String("unreadable")
            || !QFileInfo::exists(m_server.LocalPath(QStringLiteral("/vesk/unreadable"))));
    qDeleteAll(held);

    // The same object runs the next job.
    const int before = log.jobs.size();
    // Undoes the row's port and time-out, so the follow-up job reaches the working server with the
    // uploader's own time-out.
    Prepare(u);
    u.timeout = 0;
    u.UploadFile(good, QStringLiteral("/vesk/after-failure.txt"), Host(), QStringLiteral("root"),
                 QString());
    QVERIFY(log.WaitFor(before + 1));
    QCOMPARE(log.errors.last(), QString());
    QVERIFY(!log.WaitFor(before + 2, 300));
    QCOMPARE(testutil::ReadFile(m_server.LocalPath(QStringLiteral("/vesk/after-failure.txt"))),
             QByteArray("good"));
    QCOMPARE(TemporariesIn(m_server.LocalPath(QStringLiteral("/vesk"))), QStringList());
}

void TestSecureFileUploader::jobsBackToBack()
{
    TestUploader u;
    Prepare(u);
    FinishedLog log(&u);
    const QString local = m_local.filePath(QStringLiteral("b2b.txt"));
    QVERIFY(testutil::WriteFile(local, "b2b"));
    // The second job starts from the first one's finished(), as the dialogs'
    // chains do.
    connect(&u, qOverload<SftpJobId, QString>(&SecureFileUploader::finished), this, [&] {
        // Slots run in the order they were connected, so the log has already added the report when
        // this one looks at it. The size is 1 after the upload and 2 after the download, which
        // stops the chain from starting a third job.
        if (log.jobs.size() == 1)
            u.DownloadFile(m_local.filePath(QStringLiteral("b2b.back")),
                           QStringLiteral("/vesk/b2b.txt"), Host(), QStringLiteral("root"),
                           QString());
    });
    u.UploadFile(local, QStringLiteral("/vesk/b2b.txt"), Host(), QStringLiteral("root"), QString());
    QVERIFY(log.WaitFor(2));
    QVERIFY(!log.WaitFor(3, 500));
    QCOMPARE(log.errors, (QStringList{QString(), QString()}));
    QCOMPARE(testutil::ReadFile(m_local.filePath(QStringLiteral("b2b.back"))), QByteArray("b2b"));
}

// Both starters are called without returning to the event loop, so the first job cannot have
// connected yet. It is dropped silently: only the second job reports, and the first file never
// reaches the server.
void TestSecureFileUploader::newerJobReplacesOneNotYetConnected()
{
    TestUploader u;
    Prepare(u);
    FinishedLog log(&u);
    const QString local = m_local.filePath(QStringLiteral("first.txt"));
    QVERIFY(testutil::WriteFile(local, "first"));
    u.UploadFile(local, QStringLiteral("/vesk/first.txt"), Host(), QStringLiteral("root"),
                 QString());
    u.DownloadFile(m_local.filePath(QStringLiteral("second.txt")), QStringLiteral("/vesk/modelno"),
                   Host(), QStringLiteral("root"), QString());
    QVERIFY(log.WaitFor(1));
    QVERIFY(!log.WaitFor(2, 500));
    QCOMPARE(log.errors.at(0), QString());
    QCOMPARE(testutil::ReadFile(m_local.filePath(QStringLiteral("second.txt"))), QByteArray("7\n"));
    QVERIFY(!QFileInfo::exists(m_server.LocalPath(QStringLiteral("/vesk/first.txt"))));
}

void TestSecureFileUploader::destroyWhileRunning_data()
{
    QTest::addColumn<QString>("phase");
    QTest::newRow("connecting") << "connecting";
    QTest::newRow("waiting for a silent server") << "silent";
    QTest::newRow("transferring") << "transferring";
}

// Deletes an uploader in the middle of a job. The destructor must return soon, emit nothing
// afterwards, and leave the server fit for the next uploader.
void TestSecureFileUploader::destroyWhileRunning()
{
    QFETCH(QString, phase);
    QTcpServer silent;
    QList<QTcpSocket *> held;
    bool reported = false;
    // Owned here, so a failed check does not leave it running at exit.
    std::unique_ptr<TestUploader> owner(new TestUploader);
    TestUploader *u = owner.get();
    Prepare(*u);
    // The connections belong to the test object and not to a log, so any signal sent during or
    // after the destruction is still noticed.
    connect(u, qOverload<SftpJobId, QString>(&SecureFileUploader::finished), this,
            [&] { reported = true; });
    connect(u, &SecureFileUploader::fileInfoAvailable, this, [&] { reported = true; });

    if (phase == QLatin1String("silent")) {
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *s = silent.nextPendingConnection())
                held << s;
        });
        u->port = silent.serverPort();
    }
    // /dev/zero never ends, so the upload is surely running when cut.
    u->UploadFile(QStringLiteral("/dev/zero"), QStringLiteral("/vesk/endless.bin"), Host(),
                  QStringLiteral("root"), QString());
    const QString folder = m_server.LocalPath(QStringLiteral("/vesk"));
    // Waits until the chosen phase has really been reached. "connecting" needs no wait: the
    // uploader is destroyed before the event loop runs again.
    if (phase == QLatin1String("silent")) {
        QTRY_VERIFY_WITH_TIMEOUT(!held.isEmpty(), 10000);
    } else if (phase == QLatin1String("transferring")) {
        // The upload writes to a temporary beside the target.
        QTRY_VERIFY_WITH_TIMEOUT(
            !TemporariesIn(folder).isEmpty()
                && QFileInfo(QDir(folder).filePath(TemporariesIn(folder).at(0))).size() > 65536,
            20000);
    }
    QElapsedTimer destroyTime;
    destroyTime.start();
    owner.reset();
    // Well inside the 30 s connection time-out, and silent afterwards.
    QVERIFY2(destroyTime.elapsed() < 10000, qPrintable(QString::number(destroyTime.elapsed())));
    QVERIFY(!QTest::qWaitFor([&] { return reported; }, 300));
    // The accepted sockets stay open until here, so the uploader never sees the silent peer hang
    // up.
    qDeleteAll(held);

    // A fresh uploader on the same server shows that the destroyed one left no shared state that
    // disturbs it.
    TestUploader next;
    Prepare(next);
    FinishedLog log(&next);
    next.DownloadFile(m_local.filePath(QStringLiteral("after-destroy")),
                      QStringLiteral("/vesk/modelno"), Host(), QStringLiteral("root"), QString());
    QVERIFY(log.WaitFor(1));
    QCOMPARE(log.errors.at(0), QString());
    // The cut upload never replaced the target, and its temporary went with
    // the next connection.
    QVERIFY(!QFileInfo::exists(m_server.LocalPath(QStringLiteral("/vesk/endless.bin"))));
    QCOMPARE(TemporariesIn(folder), QStringList());
}

#include "tst_securefileuploader.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestSecureFileUploader)
