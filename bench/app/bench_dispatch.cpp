// Sustained dispatch of live spectra (type 6, kind 1, 32 pixels) by the main
// window, against the bare dispatcher loop over the same 10,000 packages in
// the same run.
//
// The window is fed by the scripted device peer over the framed TCP link on
// loopback (127.0.0.2), after it found the peer by its own discovery (or,
// failing that, was handed the peer's announcement). The peer sends from the
// same thread, and its share of the time is reported. A live spectrum
// costs the window the link, the frame reader, the dispatcher, the reading
// into the live spectrum and its evaluation ("Analyse Measures" is checked,
// the form's default); no identification definition is loaded here, so the
// evaluation's detector finds nothing.
//
// Timers are the real ones. The window's display loop ticks every 100 ms
// and repaints the spectrum view every second tick, or at the next tick once
// a spectrum arrived; the repaint benchmark shows that the paint rate does
// not follow the arrival rate.
#include "app/mainwindow.h"
#include "bench/app/benchwindow.h"
#include "core/spectrum.h"
#include "link/devicepackage.h"
#include "link/packagedispatcher.h"
#include "link/zerakserver.h"
#include "tests/support/link/devicepeer.h"
#include "tests/support/link/loopbackendpoints.h"
#include "view/spectrumwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QVector>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <unistd.h>

using benchwindow::EnsureApplication;
using benchwindow::FreePort;
using benchwindow::ResidentMiB;

namespace {

constexpr int kSpectra = 10000;
constexpr int kPixels = 32;
const QHostAddress kDevice(QStringLiteral("127.0.0.2"));
// Frames queued in the peer's socket before it waits for the link to take
// them; the kernel's buffers come on top.
constexpr qint64 kHighWater = 64 * 1024;
constexpr int kLinkUpMs = 10000;
constexpr int kDrainMs = 60000;

// Pixel 0 carries 1 + the package's index, so consecutive packages always
// differ there; the other pixels make a plausible curve.
const QVector<QByteArray> &LiveSpectra()
{
    static const QVector<QByteArray> packages = [] {
        QVector<QByteArray> out;
        out.reserve(kSpectra);
        CSpectrum spectrum(kPixels);
        for (int i = 0; i < kSpectra; ++i) {
            for (int p = 0; p < kPixels; ++p) {
                const unsigned raw = p == 0 ? unsigned(1 + i) : 800u + unsigned((p * 97 + i) % 1500);
                spectrum.raw.Set(p, raw);
                spectrum.normalized.Set(p, float(raw % 4096) / 4096.0f);
            }
            SpectrumPosition position;
            position.materialId = 1;
            position.colour = 0x2080ff;
            position.measureIndex = i;
            position.yFrom = 10;
            position.yTo = 20;
            position.xColumn = i % 480;
            out.append(DevicePackage::SpectrumPackage(VSK_SPEC_LIVE, position, spectrum));
        }
        return out;
    }();
    return packages;
}

class CCountingSink final : public CPackageSink
{
public:
    void OnPackage(const DevicePackage &) override { ++count; }
    qint64 count = 0;
};

// The bare loop: every package from memory through the dispatcher.
qint64 DispatchAll(const QVector<QByteArray> &packages, CCountingSink &sink)
{
    for (const QByteArray &package : packages)
        CPackageDispatcher::Dispatch(package, CPackageDispatcher::Channel::Link, kPixels, sink);
    return sink.count;
}

// Spectra per second of the bare loop, best of a few passes, for the ratio
// the sustained run reports.
double BareRate()
{
    const QVector<QByteArray> &packages = LiveSpectra();
    double best = 0.0;
    for (int pass = 0; pass < 5; ++pass) {
        CCountingSink sink;
        QElapsedTimer timer;
        timer.start();
        DispatchAll(packages, sink);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (seconds > 0.0)
            best = std::max(best, double(sink.count) / seconds);
    }
    return best;
}

// Paint events of one widget, with their times on the given clock.
class CPaintCounter : public QObject
{
public:
    explicit CPaintCounter(const QElapsedTimer &clock) : m_clock(clock) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_times.push_back(m_clock.nsecsElapsed());
        return QObject::eventFilter(watched, event);
    }
    void Reset() { m_times.clear(); }
    int Count() const { return int(m_times.size()); }
    // Most paints within any one second.
    int MostInOneSecond() const
    {
        int most = 0;
        size_t first = 0;
        for (size_t last = 0; last < m_times.size(); ++last) {
            while (m_times[last] - m_times[first] >= 1000000000LL)
                ++first;
            most = std::max(most, int(last - first + 1));
        }
        return most;
    }

private:
    const QElapsedTimer &m_clock;
    std::vector<qint64> m_times;
};

// The window linked to a scripted device on loopback. Members are built in
// order and the window goes first.
class CLinkedWindow
{
public:
    CLinkedWindow()
        : m_paints(m_clock)
    {
        m_clock.start();
        // Both channels of the link use one port: the peer's UDP socket and
        // TCP server take the port the endpoints name.
        if (!benchwindow::BindLoopbackDevice(kDevice, m_endpoints, m_peer)) {
            m_error = "the device peer could not bind on 127.0.0.2";
            return;
        }
        // Status every second, as the device sends it; it keeps the link
        // from counting as silent.
        m_peer->SetStatusInterval(1000);

        // The window sends its discovery from its constructor.
        m_window = benchwindow::NewWindow();
        m_window->show();
        m_window->SpectrumView()->installEventFilter(&m_paints);
        m_live = m_window->LiveSpectrum();
        if (!m_live || m_live->PixelCount() != kPixels || m_window->Conf().PixelCount() != kPixels) {
            m_error = "the window's live spectrum does not have 32 pixels";
            return;
        }

        m_lastValue = *m_live->raw.At(0);
        // Connected after the window's own slot, so it runs once the window
        // has dispatched the frame. A frame counts as dispatched when its
        // spectrum landed in the live spectrum: pixel 0 changes with every
        // package. (A QSignalSpy would keep every frame and show in the
        // memory figures.)
        QObject::connect(&m_window->Client(), &CZerakClient::packedReceived, m_window.get(),
                         [this](QTcpSocket *, const QByteArray &) {
                             ++m_frames;
                             const unsigned value = *m_live->raw.At(0);
                             if (value != m_lastValue) {
                                 m_lastValue = value;
                                 ++m_landed;
                             }
                             if (m_loop && m_done && m_done())
                                 m_loop->quit();
                         });

        if (RunUntil([this] { return LinkUp(); }, kLinkUpMs)) {
            m_how = "discovered";
        } else {
            // Without an answer to the discovery, the announcement is handed
            // to the window as if it had come from the peer.
            m_window->ProcessPackage(DevicePackage::FilePackage(VSK_PKG_CONNECTED, 0,
                                                                m_peer->deviceNumber),
                                     kDevice, true);
            if (RunUntil([this] { return LinkUp(); }, kLinkUpMs))
                m_how = "announced by hand";
            else
                m_error = "the window did not connect to the device peer";
        }
        // The answers to the window's requests at connection settle first.
        RunFor(100);
    }

    ~CLinkedWindow()
    {
        StopFeeding();
        m_window.reset();
    }

    CLinkedWindow(const CLinkedWindow &) = delete;
    CLinkedWindow &operator=(const CLinkedWindow &) = delete;

    const char *Error() const { return m_error; }
    const char *How() const { return m_how; }
    MainWindow &Window() { return *m_window; }
    CPaintCounter &Paints() { return m_paints; }
    qint64 Landed() const { return m_landed; }
    qint64 Frames() const { return m_frames; }
    // Time the peer spent sending flat out; it shares the thread with the
    // window.
    qint64 PeerNanoseconds() const { return m_peerNs; }

    bool LinkUp() const
    {
        return m_window->Client().IsConnected() && m_peer->Server().Client() != nullptr
               && m_window->Link().Up();
    }

    // Starts sending the packages, cycling through them, until limit were
    // sent (limit 0: until StopFeeding). rate 0 sends as fast as the link
    // takes them: frames go out until the peer's socket holds kHighWater
    // bytes, and more follow each time it wrote some.
    void StartFeeding(const QVector<QByteArray> &packages, qint64 limit, double rate)
    {
        StopFeeding();
        m_packages = &packages;
        m_limit = limit;
        m_rate = rate;
        m_sent = 0;
        QTcpSocket *socket = m_peer->Server().Client();
        if (!socket)
            return;
        if (rate <= 0.0) {
            m_feedConnection = QObject::connect(socket, &QTcpSocket::bytesWritten, m_peer.get(),
                                                [this] { FeedFlatOut(); });
            FeedFlatOut();
        } else {
            m_feedStart.start();
            m_pacer = std::make_unique<QTimer>();
            m_pacer->setTimerType(Qt::PreciseTimer);
            m_pacer->setInterval(5);
            QObject::connect(m_pacer.get(), &QTimer::timeout, m_peer.get(), [this] { FeedPaced(); });
            m_pacer->start();
        }
    }

    void StopFeeding()
    {
        QObject::disconnect(m_feedConnection);
        m_feedConnection = {};
        m_pacer.reset();
    }

    // Runs the event loop until done() holds (checked whenever a frame was
    // dispatched and every 5 ms) or timeoutMs passed.
    bool RunUntil(std::function<bool()> done, int timeoutMs)
    {
        if (done())
            return true;
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        check.start(5);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        m_loop = &loop;
        m_done = done;
        loop.exec();
        m_loop = nullptr;
        m_done = nullptr;
        return done();
    }

    void RunFor(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

private:
    bool MoreToSend() const { return m_limit == 0 || m_sent < m_limit; }

    void SendNext()
    {
        m_peer->SendPackage(m_packages->at(int(m_sent % m_packages->size())));
        ++m_sent;
    }

    void FeedFlatOut()
    {
        // The peer's flush reports bytes written from inside the send.
        if (m_feeding)
            return;
        m_feeding = true;
        QElapsedTimer timer;
        timer.start();
        QTcpSocket *socket = m_peer->Server().Client();
        while (socket && MoreToSend() && socket->bytesToWrite() < kHighWater)
            SendNext();
        m_peerNs += timer.nsecsElapsed();
        m_feeding = false;
        if (!MoreToSend())
            StopFeeding();
    }

    void FeedPaced()
    {
        const qint64 due = qint64(m_rate * double(m_feedStart.nsecsElapsed()) / 1e9);
        while (MoreToSend() && m_sent < due)
            SendNext();
    }

    QElapsedTimer m_clock;
    std::unique_ptr<ScopedLoopbackEndpoints> m_endpoints;
    std::unique_ptr<CDevicePeer> m_peer;
    CPaintCounter m_paints;
    std::unique_ptr<MainWindow> m_window;
    CSpectrum *m_live = nullptr;
    const char *m_error = nullptr;
    const char *m_how = "";

    qint64 m_frames = 0;
    qint64 m_landed = 0;
    unsigned m_lastValue = 0;
    QEventLoop *m_loop = nullptr;
    std::function<bool()> m_done;

    const QVector<QByteArray> *m_packages = nullptr;
    qint64 m_limit = 0;
    double m_rate = 0.0;
    qint64 m_sent = 0;
    bool m_feeding = false;
    qint64 m_peerNs = 0;
    QMetaObject::Connection m_feedConnection;
    std::unique_ptr<QTimer> m_pacer;
    QElapsedTimer m_feedStart;
};

// Sends packages flat out and runs the loop until the window has dispatched
// all of them. False on time-out.
bool SendAndDrain(CLinkedWindow &link, qint64 count)
{
    const qint64 target = link.Landed() + count;
    link.StartFeeding(LiveSpectra(), count, 0.0);
    const bool drained = link.RunUntil([&] { return link.Landed() >= target; }, kDrainMs);
    link.StopFeeding();
    return drained;
}

void BM_DispatchBaseline(benchmark::State &state)
{
    const QVector<QByteArray> &packages = LiveSpectra();
    CCountingSink sink;
    for (auto _ : state)
        benchmark::DoNotOptimize(DispatchAll(packages, sink));
    if (sink.count != state.iterations() * kSpectra) {
        state.SkipWithError("the dispatcher did not take every package");
        return;
    }
    state.counters["spectra_per_s"] = benchmark::Counter(double(sink.count),
                                                         benchmark::Counter::kIsRate);
}

void BM_DispatchSustained(benchmark::State &state)
{
    EnsureApplication();
    const double bare = BareRate();
    CLinkedWindow link;
    if (link.Error()) {
        state.SkipWithError(link.Error());
        return;
    }
    state.SetLabel(link.How());
    qint64 spectra = 0;
    qint64 nanoseconds = 0;
    const qint64 peerBefore = link.PeerNanoseconds();
    // Iterations follow each other at once, so the paints of all of them
    // make one run.
    link.Paints().Reset();
    for (auto _ : state) {
        const qint64 before = link.Landed();
        QElapsedTimer timer;
        timer.start();
        const bool drained = SendAndDrain(link, kSpectra);
        nanoseconds += timer.nsecsElapsed();
        spectra += link.Landed() - before;
        if (!drained) {
            state.SkipWithError("the window did not dispatch every spectrum in time");
            break;
        }
    }
    const double sustained = nanoseconds > 0 ? double(spectra) * 1e9 / double(nanoseconds) : 0.0;
    state.counters["spectra_per_s"] = benchmark::Counter(double(spectra), benchmark::Counter::kIsRate);
    state.counters["bare_spectra_per_s"] = bare;
    state.counters["ratio_to_bare"] = bare > 0.0 ? sustained / bare : 0.0;
    state.counters["peer_share"] =
        nanoseconds > 0 ? double(link.PeerNanoseconds() - peerBefore) / double(nanoseconds) : 0.0;
    state.counters["paints_per_s"] =
        benchmark::Counter(double(link.Paints().Count()), benchmark::Counter::kIsRate);
    state.counters["paints_max_1s"] = link.Paints().MostInOneSecond();
    // Every frame of the link was a spectrum that landed in the live spectrum.
    state.counters["frames_not_landed"] = double(link.Frames() - link.Landed());
}

// Paints of the spectrum view over 3 s of arrivals at a set rate per second:
// 0 none, -1 as fast as the link takes them.
void BM_DispatchRepaints(benchmark::State &state)
{
    EnsureApplication();
    const double rate = double(state.range(0));
    CLinkedWindow link;
    if (link.Error()) {
        state.SkipWithError(link.Error());
        return;
    }
    state.SetLabel(rate < 0 ? "flat out" : rate == 0 ? "no arrivals" : "paced");
    constexpr int kWindowMs = 3000;
    qint64 arrivals = 0;
    int paints = 0;
    int mostPaints = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        link.Paints().Reset();
        const qint64 before = link.Landed();
        QElapsedTimer timer;
        timer.start();
        if (rate != 0)
            link.StartFeeding(LiveSpectra(), 0, rate < 0 ? 0.0 : rate);
        link.RunFor(kWindowMs);
        link.StopFeeding();
        seconds += double(timer.nsecsElapsed()) / 1e9;
        arrivals += link.Landed() - before;
        paints += link.Paints().Count();
        mostPaints = std::max(mostPaints, link.Paints().MostInOneSecond());
        // Frames still on their way land before the next round counts.
        link.RunFor(200);
    }
    state.counters["arrivals_per_s"] = seconds > 0 ? double(arrivals) / seconds : 0.0;
    state.counters["paints_per_s"] = seconds > 0 ? double(paints) / seconds : 0.0;
    state.counters["paints_max_1s"] = mostPaints;
}

// Resident memory of the linked window before any spectrum, after 10,000
// and after another 10,000. Reported, not judged: it should stay flat.
void BM_DispatchMemory(benchmark::State &state)
{
    EnsureApplication();
    CLinkedWindow link;
    if (link.Error()) {
        state.SkipWithError(link.Error());
        return;
    }
    state.SetLabel(link.How());
    for (auto _ : state) {
        const double before = ResidentMiB();
        const bool first = SendAndDrain(link, kSpectra);
        const double afterFirst = ResidentMiB();
        const bool second = SendAndDrain(link, kSpectra);
        const double afterSecond = ResidentMiB();
        if (!first || !second) {
            state.SkipWithError("the window did not dispatch every spectrum in time");
            break;
        }
        state.counters["rss_before_MiB"] = before;
        state.counters["rss_10k_MiB"] = afterFirst;
        state.counters["rss_20k_MiB"] = afterSecond;
        state.counters["growth_2nd_10k_KiB"] = (afterSecond - afterFirst) * 1024.0;
    }
}

} // namespace

BENCHMARK(BM_DispatchBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DispatchSustained)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DispatchRepaints)
    ->ArgName("per_s")
    ->Arg(0)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(-1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_DispatchMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
