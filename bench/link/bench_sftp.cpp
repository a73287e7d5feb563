// SFTP throughput of our layer against OpenSSH's sftp client, both moving
// the same 5 MiB file to and from the same server in the same run.
//
// "Job" benchmarks time what an operator waits for: connection, login and
// transfer (one SecureFileUploader job against one `sftp -b` run).
// "Transfer" benchmarks leave the connection out: twenty files on one
// channel, against the difference between sftp batches of 21 and of 1 file.
//
// The server is the test support's sshd; it starts only inside a private
// network namespace (scripts/bench runs this under in_private_net).
#include "bench/link/benchapp.h"
#include "link/qssh/sftpchannel.h"
#include "link/qssh/sshconnection.h"
#include "link/securefileuploader.h"
#include "tests/support/link/portuploader.h"
#include "tests/support/sshdserver.h"
#include "tests/support/testutil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

constexpr int kFileSize = 5 * 1024 * 1024;
constexpr int kSteadyFiles = 20;
constexpr double kMiB = 1024.0 * 1024.0;

struct Fixture
{
    SshdServer server;
    QTemporaryDir local;
    QString file;
    QString error;
    bool ok = false;

    Fixture()
    {
        EnsureApp();
        // One debug line per job step would bury the results.
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        if (!server.Start(&error))
            return;
        file = local.filePath(QStringLiteral("payload.bin"));
        const QByteArray data = testutil::RandomBytes(kFileSize, 42);
        QFile f(file);
        ok = f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
        if (!ok)
            error = QStringLiteral("cannot write the payload");
        f.close();
        // The file every download fetches.
        QFile::copy(file, server.LocalPath(QStringLiteral("/vesk/payload.bin")));
    }
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

// Runs the event loop until `done` says so, at most a minute.
bool Spin(const std::function<bool()> &done)
{
    QElapsedTimer guard;
    guard.start();
    while (!done()) {
        if (guard.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// One uploader job from start to finished(); nanoseconds, or -1.
qint64 LayerJob(bool upload, QString *error)
{
    Fixture &f = Shared();
    PortUploader u;
    u.port = f.server.Port();
    bool done = false;
    QObject::connect(&u, qOverload<QSsh::SftpJobId, QString>(&SecureFileUploader::finished),
                     [&](QSsh::SftpJobId, const QString &e) {
                         done = true;
                         *error = e;
                     });
    QElapsedTimer t;
    t.start();
    if (upload) {
        u.UploadFile(f.file, QStringLiteral("/vesk/layer.bin"), f.server.Host(),
                     QStringLiteral("root"), QString());
    } else {
        u.DownloadFile(f.local.filePath(QStringLiteral("layer.back")),
                       QStringLiteral("/vesk/payload.bin"), f.server.Host(), QStringLiteral("root"),
                       QString());
    }
    if (!Spin([&] { return done; })) {
        *error = QStringLiteral("no finished() within a minute");
        return -1;
    }
    const qint64 ns = t.nsecsElapsed();
    return error->isEmpty() ? ns : -1;
}

QStringList ClientBatch(bool upload, int files)
{
    Fixture &f = Shared();
    QStringList batch;
    for (int i = 0; i < files; ++i) {
        if (upload)
            batch << QStringLiteral("put %1 /vesk/cli-%2.bin").arg(f.file).arg(i);
        else
            batch << QStringLiteral("get /vesk/payload.bin %1")
                         .arg(f.local.filePath(QStringLiteral("cli-%1.back").arg(i)));
    }
    return batch;
}

qint64 ClientRun(bool upload, int files, QString *error)
{
    const QStringList batch = ClientBatch(upload, files);
    QElapsedTimer t;
    t.start();
    if (!Shared().server.RunSftpClient(batch, error))
        return -1;
    return t.nsecsElapsed();
}

void Report(benchmark::State &state, double layerNs, double clientNs, double bytes)
{
    const double layer = bytes / kMiB / (layerNs / 1e9);
    const double client = bytes / kMiB / (clientNs / 1e9);
    state.counters["layer_MiB/s"] = layer;
    state.counters["openssh_MiB/s"] = client;
    state.counters["ratio"] = layer / client;
}

void Job(benchmark::State &state, bool upload)
{
    Fixture &f = Shared();
    if (!f.ok) {
        state.SkipWithError(qPrintable(f.error));
        return;
    }
    double layerNs = 0, clientNs = 0;
    for (auto _ : state) {
        QString error;
        const qint64 layer = LayerJob(upload, &error);
        const qint64 client = layer < 0 ? -1 : ClientRun(upload, 1, &error);
        if (layer < 0 || client < 0) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        layerNs += double(layer);
        clientNs += double(client);
        state.SetIterationTime(double(layer) / 1e9);
    }
    Report(state, layerNs, clientNs, double(kFileSize) * double(state.iterations()));
    state.SetBytesProcessed(int64_t(kFileSize) * int64_t(state.iterations()));
}

// kSteadyFiles transfers on one channel of an open connection; nanoseconds, or -1.
qint64 LayerSteady(bool upload, QString *error)
{
    Fixture &f = Shared();
    QSsh::SshConnectionParameters p;
    p.host = f.server.Host();
    p.port = f.server.Port();
    p.userName = QStringLiteral("root");
    QSsh::SshConnection connection(p);
    bool connected = false;
    QObject::connect(&connection, &QSsh::SshConnection::connected, [&] { connected = true; });
    connection.connectToHost();
    if (!Spin([&] { return connected || connection.state() == QSsh::SshConnection::Failed; })
        || !connected) {
        *error = connection.errorString();
        return -1;
    }
    QSsh::SftpChannel::Ptr channel = connection.createSftpChannel();
    bool ready = false;
    QObject::connect(channel.data(), &QSsh::SftpChannel::initialized, [&] { ready = true; });
    channel->initialize();
    if (!Spin([&] { return ready; })) {
        *error = QStringLiteral("channel not initialised");
        return -1;
    }
    int finished = 0;
    QObject::connect(channel.data(), &QSsh::SftpChannel::finished,
                     [&](QSsh::SftpJobId, const QString &e) {
                         ++finished;
                         if (!e.isEmpty())
                             *error = e;
                     });
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kSteadyFiles; ++i) {
        if (upload) {
            channel->uploadFile(f.file, QStringLiteral("/vesk/steady-%1.bin").arg(i),
                                QSsh::SftpOverwriteExisting);
        } else {
            channel->downloadFile(QStringLiteral("/vesk/payload.bin"),
                                  f.local.filePath(QStringLiteral("steady-%1.back").arg(i)),
                                  QSsh::SftpOverwriteExisting);
        }
    }
    if (!Spin([&] { return finished == kSteadyFiles; }))
        *error = QStringLiteral("transfers did not finish");
    const qint64 ns = t.nsecsElapsed();
    return error->isEmpty() ? ns : -1;
}

void Transfer(benchmark::State &state, bool upload)
{
    Fixture &f = Shared();
    if (!f.ok) {
        state.SkipWithError(qPrintable(f.error));
        return;
    }
    // The client's start-up varies by hundreds of milliseconds from run to
    // run, more than the transfers themselves take: each side is judged by
    // its fastest round.
    double minLayer = 0, minMany = 0, minOne = 0;
    for (auto _ : state) {
        QString error;
        const qint64 layer = LayerSteady(upload, &error);
        const qint64 many = layer < 0 ? -1 : ClientRun(upload, kSteadyFiles + 1, &error);
        const qint64 one = many < 0 ? -1 : ClientRun(upload, 1, &error);
        if (layer < 0 || many < 0 || one < 0) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        minLayer = minLayer == 0 ? double(layer) : qMin(minLayer, double(layer));
        minMany = minMany == 0 ? double(many) : qMin(minMany, double(many));
        minOne = minOne == 0 ? double(one) : qMin(minOne, double(one));
        state.SetIterationTime(double(layer) / 1e9);
    }
    Report(state, minLayer, qMax(1.0, minMany - minOne), double(kFileSize) * kSteadyFiles);
    // bytes_per_second: the layer's, over the manual (layer) time.
    state.SetBytesProcessed(int64_t(kFileSize) * kSteadyFiles * int64_t(state.iterations()));
}

void BM_SftpJobUpload5MiB(benchmark::State &state)
{
    Job(state, true);
}
void BM_SftpJobDownload5MiB(benchmark::State &state)
{
    Job(state, false);
}
void BM_SftpTransferUpload5MiB(benchmark::State &state)
{
    Transfer(state, true);
}
void BM_SftpTransferDownload5MiB(benchmark::State &state)
{
    Transfer(state, false);
}

} // namespace

BENCHMARK(BM_SftpJobUpload5MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_SftpJobDownload5MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_SftpTransferUpload5MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_SftpTransferDownload5MiB)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);
