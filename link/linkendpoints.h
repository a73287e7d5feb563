#pragma once

#include <QHostAddress>
#include <QString>

// Where the device link lives: the device's two addresses on its USB
// network, the address the device role uses for the desktop, the address a
// server listens on, and the one port of both channels.
//
// The application always uses the product values. Tests install loopback
// values in-process through InstallForTesting; nothing outside the process
// (environment, arguments, files) can change them.
class CLinkEndpoints
{
public:
    QHostAddress firstDevice;
    QHostAddress secondDevice;
    QHostAddress deviceRolePeer;
    QHostAddress listenAddress;
    quint16 port = 0;

    static CLinkEndpoints Product();

    // The endpoints in force: the product values unless a test installed others.
    static const CLinkEndpoints &Current();

    // Test hook. The object must outlive its installation; nullptr restores
    // the product values. Returns what was installed before.
    static const CLinkEndpoints *InstallForTesting(const CLinkEndpoints *endpoints);
};

// The port of the discovery datagrams and of the framed TCP link.
constexpr quint16 kDevicePort = 43845;
