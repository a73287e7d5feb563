#pragma once

#include "link/linkendpoints.h"

// Installs loopback endpoints for the life of the object: both device
// addresses, the device-role peer and the listen address on 127.0.0.x.
class ScopedLoopbackEndpoints
{
public:
    explicit ScopedLoopbackEndpoints(quint16 port = 0)
    {
        m_endpoints.firstDevice = QHostAddress(QStringLiteral("127.0.0.2"));
        m_endpoints.secondDevice = QHostAddress(QStringLiteral("127.0.0.3"));
        m_endpoints.deviceRolePeer = QHostAddress(QStringLiteral("127.0.0.1"));
        m_endpoints.listenAddress = QHostAddress(QHostAddress::LocalHost);
        m_endpoints.port = port;
        m_previous = CLinkEndpoints::InstallForTesting(&m_endpoints);
    }
    ~ScopedLoopbackEndpoints() { CLinkEndpoints::InstallForTesting(m_previous); }
    ScopedLoopbackEndpoints(const ScopedLoopbackEndpoints &) = delete;
    ScopedLoopbackEndpoints &operator=(const ScopedLoopbackEndpoints &) = delete;

    const CLinkEndpoints &Endpoints() const { return m_endpoints; }

private:
    CLinkEndpoints m_endpoints;
    const CLinkEndpoints *m_previous = nullptr;
};
