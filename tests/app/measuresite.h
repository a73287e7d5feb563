#pragma once

// A main window and a scripted device on one of two sites: the product's
// addresses and port with the device in the device namespace of
// scripts/lib.sh in_device_net, or loopback on a port of its own.

#include "link/linkendpoints.h"
#include "tests/app/linkedwindow.h"
#include "tests/app/mainwindowfixture.h"
#include "tests/support/devicenamespace.h"
#include "tests/support/link/devicepeer.h"

#include <QtTest>
#include <functional>
#include <memory>

// The window and the scripted device on the row's site: the product's
// addresses and port with the device in the device namespace, or loopback
// on a port of its own.
class CMeasureSite
{
public:
    explicit CMeasureSite(bool onDevice)
    {
        if (onDevice) {
            m_product = CLinkEndpoints::Product();
            m_previous = CLinkEndpoints::InstallForTesting(&m_product);
            m_installed = true;
            const quint16 port = m_product.port;
            if (!RunInDeviceNamespace(
                    [&] {
                        peer = std::make_unique<CDevicePeer>(m_product.firstDevice, port, port);
                        m_second =
                            std::make_unique<CDevicePeer>(m_product.secondDevice, port, port);
                    },
                    &m_error))
                return;
            if (m_second)
                m_second->answerDiscovery = false;
        } else {
            const quint16 port = linkedwindow::FreeLinkPort();
            m_loopback = std::make_unique<ScopedLoopbackEndpoints>(port);
            if (port != 0)
                peer = std::make_unique<CDevicePeer>(linkedwindow::kDeviceAddress, port, port);
        }
        if (!peer || !peer->IsBound() || (m_second && !m_second->IsBound())) {
            m_error = QStringLiteral("the device cannot listen on its addresses");
            return;
        }
        f = std::make_unique<MainWindowFixture>(true, MainWindowFixture::Link::AsInstalled);
        linkedwindow::RecordFrames(*peer, &frames);
    }
    ~CMeasureSite()
    {
        if (f)
            f->window.reset();
        peer.reset();
        m_second.reset();
        f.reset();
        m_loopback.reset();
        if (m_installed)
            CLinkEndpoints::InstallForTesting(m_previous);
    }
    CMeasureSite(const CMeasureSite &) = delete;
    CMeasureSite &operator=(const CMeasureSite &) = delete;

    QString Error() const { return m_error; }
    MainWindow &W() { return *f->window; }

    // The frames the device gets from what act does, up to a mark sent
    // behind them on the same connection.
    bool Collect(const std::function<void()> &act, QByteArrayList *out)
    {
        frames.clear();
        act();
        if (!W().SendRequest(VSK_PKG_VERSION_REQUEST, linkedwindow::kMarkArgument))
            return false;
        if (!QTest::qWaitFor([&] { return frames.contains(linkedwindow::MarkFrame()); }, 10000))
            return false;
        *out = frames.mid(0, frames.indexOf(linkedwindow::MarkFrame()));
        return true;
    }

    // The same for an act that ends the connection (the operator's
    // disconnect): what the device got until it saw the connection close.
    bool CollectClosing(const std::function<void()> &act, QByteArrayList *out)
    {
        frames.clear();
        act();
        if (!QTest::qWaitFor([&] { return !peer->Server().IsOpen(); }, 10000))
            return false;
        *out = frames;
        return true;
    }

    std::unique_ptr<MainWindowFixture> f;
    std::unique_ptr<CDevicePeer> peer;
    QByteArrayList frames; // as the device's server delivers them

private:
    QString m_error;
    std::unique_ptr<ScopedLoopbackEndpoints> m_loopback;
    CLinkEndpoints m_product;
    const CLinkEndpoints *m_previous = nullptr;
    bool m_installed = false;
    std::unique_ptr<CDevicePeer> m_second; // the second device address, silent
};

