#pragma once

// Link endpoints whose first device address is 127.0.0.1, where the test
// sshd listens, so that the window's SSH actions reach it; the window's own
// link uses linkPort. Installed for the lifetime of the object.

#include "link/linkendpoints.h"

#include <QHostAddress>

class CSshdEndpoints
{
public:
    explicit CSshdEndpoints(quint16 linkPort)
    {
        m_endpoints.firstDevice = QHostAddress(QStringLiteral("127.0.0.1"));
        m_endpoints.secondDevice = QHostAddress(QStringLiteral("127.0.0.3"));
        m_endpoints.deviceRolePeer = QHostAddress(QStringLiteral("127.0.0.4"));
        m_endpoints.listenAddress = QHostAddress(QHostAddress::LocalHost);
        m_endpoints.port = linkPort;
        m_previous = CLinkEndpoints::InstallForTesting(&m_endpoints);
    }
    ~CSshdEndpoints() { CLinkEndpoints::InstallForTesting(m_previous); }
    CSshdEndpoints(const CSshdEndpoints &) = delete;
    CSshdEndpoints &operator=(const CSshdEndpoints &) = delete;

private:
    CLinkEndpoints m_endpoints;
    const CLinkEndpoints *m_previous = nullptr;
};
