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
#include "link/devicepackage.h"
#include "link/linkendpoints.h"
#include "tests/support/link/devicepeer.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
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
    for (const QHostAddress &address : {product.firstDevice, product.secondDevice}) {
        auto *peer = new CDevicePeer(address, product.port, product.port, &app);
        if (!peer->IsBound()) {
            Log(QStringLiteral("cannot listen on %1 port %2; it runs only in the device "
                               "namespace of scripts/run --demo")
                    .arg(address.toString())
                    .arg(product.port));
            return 1;
        }
        peers.append(peer);
    }

    // Status goes out on one link: the one the desktop last used.
    const auto activate = [&peers](CDevicePeer *active) {
        for (CDevicePeer *peer : peers)
            peer->SetStatusInterval(peer == active ? kStatusIntervalMs : 0);
    };
    for (CDevicePeer *peer : peers) {
        QObject::connect(peer, &CDevicePeer::packageReceived, peer,
                         [peer, activate](const CDevicePeer::Received &r) {
                             Log(QStringLiteral("%1 package %2 from %3:%4")
                                     .arg(r.channel == CDevicePeer::Udp ? "UDP" : "TCP")
                                     .arg(r.package.type)
                                     .arg(r.sender.toString())
                                     .arg(r.senderPort));
                             if (r.channel == CDevicePeer::Udp)
                                 activate(peer);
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
