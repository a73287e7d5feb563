// zerak_demo_device: the simulated device of `scripts/run --demo`.
//
// A CDevicePeer on each of the device's link addresses, port 43845, UDP and
// TCP. Those addresses exist only in the demo's device namespace
// (scripts/lib.sh in_device_net), so anywhere else it fails to bind and
// exits. It announces itself, answers discovery and what the window asks
// when it connects (version, detector list, warm-up, cool-down and blink
// times), sends status every second to the desktop it last heard from, and
// logs what it receives; it executes nothing. SIGTERM or SIGINT end it with
// status 0.
//
// It measures: device control start (value 1) sends the start package, then
// spectra of the demo's plastics (tests/support/identification/demoset.h)
// at 20 a second over a scan area of twelve lines, then the end package;
// start with value 0, or stop, ends the measurement early.
#include "core/spectrum.h"
#include "link/devicepackage.h"
#include "link/linkendpoints.h"
#include "tests/support/identification/demoset.h"
#include "tests/support/link/demopackages.h"
#include "tests/support/link/devicepeer.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &byte, 1);
}

void Log(const QString &line)
{
    std::fprintf(stderr, "zerak_demo_device: %s\n", qPrintable(line));
}

constexpr int kStatusIntervalMs = 1000;
constexpr int kSpectrumIntervalMs = 50;

// The measurements of one peer: the scan pattern of the demo set, one
// spectrum per tick on the peer's TCP link.
class CDemoMeasurement
{
public:
    explicit CDemoMeasurement(CDevicePeer *peer) : m_peer(peer)
    {
        m_timer.setInterval(kSpectrumIntervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, peer, [this] { SendNext(); });
    }

    void OnPackage(const DevicePackage &package)
    {
        if (package.type == VSK_PKG_SCAN_PARAMETERS) {
            if (const auto *p = std::get_if<ScanParametersPayload>(&package.payload)) {
                Log(QStringLiteral("scan parameters: start %1,%2 end %3,%4 speed %5 step %6 "
                                   "(the demo scans its own area)")
                        .arg(p->startX)
                        .arg(p->startY)
                        .arg(p->endX)
                        .arg(p->endY)
                        .arg(p->scanSpeed)
                        .arg(p->stepX));
                m_scanSpeed = p->scanSpeed;
            }
        } else if (package.type == VSK_PKG_DEVICE_CONTROL) {
            const auto *p = std::get_if<DeviceControlPayload>(&package.payload);
            if (package.b == VSK_CTRL_START && p && p->value == 1)
                Start();
            else if (package.b == VSK_CTRL_START || package.b == VSK_CTRL_STOP)
                Stop();
        }
    }

private:
    void Start()
    {
        if (m_timer.isActive()) {
            Log(QStringLiteral("already measuring; start ignored"));
            return;
        }
        const demoset::ScanArea area;
        if (!m_peer->SendPackage(demopackages::Start(m_scanSpeed))
            || !m_peer->SendPackage(DevicePackage::Request(VSK_PKG_MEASURE_STARTED))) {
            Log(QStringLiteral("no desktop on the link; nothing measured"));
            return;
        }
        ++m_measurement;
        m_sent = 0;
        Log(QStringLiteral("measurement %1 started: %2 spectra over %3 scan lines, %4 a second")
                .arg(m_measurement)
                .arg(demoset::ScanPointCount(area))
                .arg(area.columns)
                .arg(1000 / kSpectrumIntervalMs));
        m_timer.start();
    }

    void Stop()
    {
        if (!m_timer.isActive()) {
            Log(QStringLiteral("not measuring; stop ignored"));
            return;
        }
        Finish(false);
    }

    void Finish(bool finished)
    {
        m_timer.stop();
        m_peer->SendPackage(DevicePackage::FinishMeasurePackage(finished, false));
        // The window's start control pops back, as after a measurement on
        // the device itself.
        m_peer->SendPackage(DevicePackage::UiSyncPackage(QStringLiteral("btnStart"), false, 0,
                                                         VSK_UI_UNCHECK));
        Log(QStringLiteral("measurement %1 %2 after %3 spectra")
                .arg(m_measurement)
                .arg(finished ? QStringLiteral("finished") : QStringLiteral("stopped"))
                .arg(m_sent));
    }

    void SendNext()
    {
        const demoset::ScanArea area;
        if (m_sent >= demoset::ScanPointCount(area)) {
            Finish(true);
            return;
        }
        if (!m_peer->SendPackage(demopackages::Spectrum(m_sent, m_variant++, m_spectrum))) {
            m_timer.stop();
            Log(QStringLiteral("measurement %1 ended: the desktop left the link").arg(m_measurement));
            return;
        }
        if (m_sent % area.steps == 0) {
            Log(QStringLiteral("scan line %1 of %2 (x %3)")
                    .arg(m_sent / area.steps + 1)
                    .arg(area.columns)
                    .arg(demoset::ScanPointAt(m_sent, area).lineX));
        }
        ++m_sent;
    }

    CDevicePeer *m_peer;
    QTimer m_timer;
    CSpectrum m_spectrum{demoset::kPixels};
    int m_measurement = 0;
    int m_sent = 0;
    quint32 m_variant = 0;
    qint32 m_scanSpeed = ScanParametersPayload().scanSpeed;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    // Signals become a byte on a socket the event loop watches.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
        std::perror("zerak_demo_device: socketpair");
        return 1;
    }
    QSocketNotifier signalNotifier(g_signalPipe[1], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[1], &byte, 1);
        Log(QStringLiteral("stopping"));
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);

    const CLinkEndpoints product = CLinkEndpoints::Product();
    QList<CDevicePeer *> peers;
    std::vector<std::unique_ptr<CDemoMeasurement>> measurements;
    for (const QHostAddress &address : {product.firstDevice, product.secondDevice}) {
        auto *peer = new CDevicePeer(address, product.port, product.port, &app);
        if (!peer->IsBound()) {
            Log(QStringLiteral("cannot listen on %1 port %2; it runs only in the device "
                               "namespace of scripts/run --demo")
                    .arg(address.toString())
                    .arg(product.port));
            return 1;
        }
        // The one detector of the demo's identification set.
        peer->detectors = QStringList(QStringLiteral("btnNet1|Demo plastics|net:%1")
                                          .arg(QString::fromLatin1(demoset::kDetectorName)));
        peers.append(peer);
        measurements.push_back(std::make_unique<CDemoMeasurement>(peer));
    }

    // Status goes out on one link: the one the desktop last used.
    const auto activate = [&peers](CDevicePeer *active) {
        for (CDevicePeer *peer : peers)
            peer->SetStatusInterval(peer == active ? kStatusIntervalMs : 0);
    };
    for (int i = 0; i < peers.size(); ++i) {
        CDevicePeer *peer = peers[i];
        CDemoMeasurement *measurement = measurements[size_t(i)].get();
        QObject::connect(peer, &CDevicePeer::packageReceived, peer,
                         [peer, measurement, activate](const CDevicePeer::Received &r) {
                             Log(QStringLiteral("%1 package %2 from %3:%4")
                                     .arg(r.channel == CDevicePeer::Udp ? "UDP" : "TCP")
                                     .arg(r.package.type)
                                     .arg(r.sender.toString())
                                     .arg(r.senderPort));
                             if (r.channel == CDevicePeer::Udp)
                                 activate(peer);
                             else if (r.status == DevicePackage::ReadOk)
                                 measurement->OnPackage(r.package);
                             // Only logged; a long demo must not pile them up.
                             peer->ClearPackages();
                         });
        QObject::connect(peer, &CDevicePeer::clientConnected, peer,
                         [] { Log(QStringLiteral("desktop connected over TCP")); });
    }

    // Until the desktop asks, it is taken to be at the first link's desktop
    // end, on the device port, where the application listens.
    CDevicePeer *first = peers.first();
    first->SetDesktop(product.deviceRolePeer, product.port);
    first->Announce();
    activate(first);
    Log(QStringLiteral("listening on %1 and %2, port %3")
            .arg(product.firstDevice.toString(), product.secondDevice.toString())
            .arg(product.port));

    const int status = app.exec();
    for (CDevicePeer *peer : peers)
        peer->SetStatusInterval(0);
    return status;
}
