/*
 * Hands out the link endpoints in force: Current() prefers an installed object and otherwise falls
 * back to the built-in values.
 */
#include "link/linkendpoints.h"

#include <atomic>

namespace {

const CLinkEndpoints &ProductEndpoints()
{
    // Built on first use and kept afterwards, so Current() can return a reference.
    static const CLinkEndpoints product = CLinkEndpoints::Product();
    return product;
}

std::atomic<const CLinkEndpoints *> g_installed{nullptr};

} // namespace

CLinkEndpoints CLinkEndpoints::Product()
{
    CLinkEndpoints e;
    e.firstDevice = QHostAddress(QStringLiteral("192.168.7.2"));
    e.secondDevice = QHostAddress(QStringLiteral("192.168.8.2"));
    e.deviceRolePeer = QHostAddress(QStringLiteral("192.168.7.1"));
    e.listenAddress = QHostAddress(QHostAddress::Any);
    e.port = kDevicePort;
    return e;
}

const CLinkEndpoints &CLinkEndpoints::Current()
{
    // Loaded once, so the null test and the dereference see the same pointer.
    const CLinkEndpoints *installed = g_installed.load();
    return installed ? *installed : ProductEndpoints();
}

const CLinkEndpoints *CLinkEndpoints::InstallForTesting(const CLinkEndpoints *endpoints)
{
    return g_installed.exchange(endpoints);
}
