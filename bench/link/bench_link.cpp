// Throughput of the framed link against a plain socket pair moving the
// same bytes in the same writes, and of the in-memory frame reader.
// Run inside a private network namespace; everything stays on 127.0.0.1.
#include "bench/link/benchapp.h"
#include "link/framereader.h"
#include "link/linkendpoints.h"
#include "link/zerakclient.h"
#include "link/zerakserver.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kFramesPerRound = 1000;

void InstallLoopback()
{
    static CLinkEndpoints loopback = [] {
        CLinkEndpoints e = CLinkEndpoints::Product();
        e.listenAddress = QHostAddress(QHostAddress::LocalHost);
        return e;
    }();
    CLinkEndpoints::InstallForTesting(&loopback);
}

template<typename Done>
bool SpinUntil(Done done, int timeoutMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A 12-byte payload: a status package.
QByteArray SmallPayload()
{
    return QByteArray::fromHex("000000050000000000000001");
}

// A spectrum package: header, seven int32 and 32 pixels of 12 bytes.
QByteArray SpectrumPayload()
{
    QByteArray p(12 + 28 + 32 * 12, '\0');
    for (int i = 0; i < p.size(); ++i)
        p[i] = char(i * 31);
    return p;
}

QByteArray PayloadFor(int kind)
{
    return kind == 0 ? SmallPayload() : SpectrumPayload();
}

// Frames per second of each plain-socket baseline, by payload kind, for the
// ratio reported by the framed runs that follow them.
std::map<std::string, double> g_baseline;

std::string Key(int kind, bool flush)
{
    return std::to_string(kind) + (flush ? "f" : "n");
}

void ReportRate(benchmark::State &state, qint64 frames, qint64 nanoseconds)
{
    state.SetItemsProcessed(frames);
    state.SetBytesProcessed(frames
                            * (CFrameReader::kHeaderSize + PayloadFor(int(state.range(0))).size()));
    (void)nanoseconds;
}

// Plain QTcpSocket pair; the sender writes the same frames, one write each,
// flushing after each when flush is set (as the device end does).
void PlainSocket(benchmark::State &state, bool flush)
{
    EnsureApp();
    const QByteArray frame = CFrameReader::Compose(PayloadFor(int(state.range(0))));
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QTcpSocket *sender = nullptr;
    if (!SpinUntil([&] {
            if (!sender)
                sender = server.nextPendingConnection();
            return sender && client.state() == QAbstractSocket::ConnectedState;
        })) {
        state.SkipWithError("no loopback connection");
        return;
    }
    qint64 received = 0;
    QObject::connect(&client, &QTcpSocket::readyRead, [&] { received += client.readAll().size(); });

    qint64 frames = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        const qint64 target = received + qint64(kFramesPerRound) * frame.size();
        for (int i = 0; i < kFramesPerRound; ++i) {
            sender->write(frame);
            if (flush)
                sender->flush();
        }
        if (!SpinUntil([&] { return received >= target; })) {
            state.SkipWithError("bytes lost");
            return;
        }
        frames += kFramesPerRound;
    }
    const double rate = frames / (timer.nsecsElapsed() * 1e-9);
    g_baseline[Key(int(state.range(0)), flush)] = rate;
    ReportRate(state, frames, timer.nsecsElapsed());
}

void BM_PlainSocket_WriteFlush(benchmark::State &state)
{
    PlainSocket(state, true);
}

void BM_PlainSocket_WriteOnly(benchmark::State &state)
{
    PlainSocket(state, false);
}

// Sends kFramesPerRound payloads of the kind state.range(0) names per
// iteration over a loopback link, from the server to the client or the other
// way; frames per second, or -1 once the benchmark is skipped.
double FramedLink(benchmark::State &state, bool serverSends)
{
    EnsureApp();
    InstallLoopback();
    const QByteArray payload = PayloadFor(int(state.range(0)));
    auto server = std::make_unique<CZerakServer>(0);
    CZerakClient client;
    client.ConnectToHost(QHostAddress::LocalHost, server->Port());
    if (!SpinUntil([&] { return client.IsConnected() && server->IsOpen(); })) {
        state.SkipWithError("no loopback connection");
        return -1;
    }
    qint64 received = 0;
    bool intact = true;
    const auto count = [&](QTcpSocket *, QByteArray p) {
        ++received;
        intact = intact && p.size() == payload.size();
    };
    if (serverSends)
        QObject::connect(&client, &CZerakClient::packedReceived, count);
    else
        QObject::connect(server.get(), &CZerakServer::packedReceived, count);

    qint64 frames = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        const qint64 target = received + kFramesPerRound;
        for (int i = 0; i < kFramesPerRound; ++i) {
            if (serverSends)
                server->Send(payload);
            else
                client.Send(payload);
        }
        if (!SpinUntil([&] { return received >= target; }) || !intact) {
            state.SkipWithError("frames lost");
            return -1;
        }
        frames += kFramesPerRound;
    }
    const double rate = frames / (timer.nsecsElapsed() * 1e-9);
    ReportRate(state, frames, timer.nsecsElapsed());
    if (!serverSends)
        client.Close();
    server.reset();
    return rate;
}

// Sets the counter to rate over the plain-socket baseline, when that ran.
void RatioTo(benchmark::State &state, const char *counter, bool flush, double rate)
{
    const auto base = g_baseline.find(Key(int(state.range(0)), flush));
    if (base != g_baseline.end())
        state.counters[counter] = rate / base->second;
}

// CZerakServer::Send -> CZerakClient::packedReceived.
void BM_ZerakLink_ServerToClient(benchmark::State &state)
{
    const double rate = FramedLink(state, true);
    if (rate < 0)
        return;
    RatioTo(state, "vs_plain_flush", true, rate);
    RatioTo(state, "vs_plain_bulk", false, rate);
}

// CZerakClient::Send -> CZerakServer::packedReceived. The client does not
// flush, so this shows the framing's own cost against the bulk baseline.
void BM_ZerakLink_ClientToServer(benchmark::State &state)
{
    const double rate = FramedLink(state, false);
    if (rate < 0)
        return;
    RatioTo(state, "vs_plain_bulk", false, rate);
}

QByteArray FrameStream(int kind, int totalBytes)
{
    const QByteArray frame = CFrameReader::Compose(PayloadFor(kind));
    QByteArray stream;
    stream.reserve(totalBytes + frame.size());
    while (stream.size() < totalBytes)
        stream += frame;
    return stream;
}

// The in-memory reader over 4 MiB of frames handed over in 64 KiB reads.
void BM_FrameReader(benchmark::State &state)
{
    const QByteArray stream = FrameStream(int(state.range(0)), 4 << 20);
    const int chunk = 64 * 1024;
    qint64 frames = 0;
    for (auto _ : state) {
        CFrameReader reader;
        QByteArray payload;
        for (int at = 0; at < stream.size(); at += chunk) {
            reader.Append(stream.constData() + at, qMin(chunk, stream.size() - at));
            while (reader.Next(payload)) {
                benchmark::DoNotOptimize(payload.constData());
                ++frames;
            }
        }
    }
    state.SetBytesProcessed(qint64(state.iterations()) * stream.size());
    state.SetItemsProcessed(frames);
}

// Baseline: the same rules written plainly with a data stream over the
// whole input.
void BM_FrameReader_DataStreamBaseline(benchmark::State &state)
{
    QByteArray stream = FrameStream(int(state.range(0)), 4 << 20);
    qint64 frames = 0;
    for (auto _ : state) {
        QBuffer buffer(&stream);
        buffer.open(QIODevice::ReadOnly);
        QDataStream s(&buffer);
        while (buffer.size() - buffer.pos() >= 12) {
            qint32 magic, length;
            s >> magic >> length;
            if (magic != CFrameReader::kMagic || buffer.size() - buffer.pos() <= qint64(length) + 3)
                break;
            QByteArray payload;
            s >> payload;
            benchmark::DoNotOptimize(payload.constData());
            ++frames;
        }
    }
    state.SetBytesProcessed(qint64(state.iterations()) * stream.size());
    state.SetItemsProcessed(frames);
}

} // namespace

// Baselines first: the framed runs report their ratio to them.
BENCHMARK(BM_PlainSocket_WriteFlush)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSocket_WriteOnly)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZerakLink_ServerToClient)
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZerakLink_ClientToServer)
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameReader_DataStreamBaseline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameReader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
