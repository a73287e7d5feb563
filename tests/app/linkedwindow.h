#pragma once

// A main window linked to a scripted device on loopback: the link comes up
// the real way (discovery, announcement, TCP), and every frame the device
// gets is kept, so a test compares what an action sends byte for byte.

#include "core/xmlsettings.h"
#include "link/zerakserver.h"
#include "tests/app/mainwindowfixture.h"
#include "tests/support/link/devicepeer.h"
#include "tests/support/link/loopbackendpoints.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QTcpServer>
#include <QUdpSocket>
#include <QtTest>
#include <functional>

namespace linkedwindow {

const QHostAddress kDeviceAddress(QStringLiteral("127.0.0.2"));
// Sent after the action under test; every frame before it is the action's.
constexpr int kMarkArgument = 4711;

// A port free for the device's TCP server and for both UDP sockets.
inline quint16 FreeLinkPort()
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        QTcpServer tcp;
        if (!tcp.listen(kDeviceAddress))
            return 0;
        const quint16 port = tcp.serverPort();
        QUdpSocket udp;
        if (udp.bind(QHostAddress::Any, port))
            return port;
    }
    return 0;
}

// The scan parameters of "Default" without a file: the template keys'
// defaults, which differ from a new template's presets in the end position.
inline QByteArray DefaultScanParameters()
{
    ScanParametersPayload p;
    p.endX = 494;
    p.endY = 331;
    return DevicePackage::ScanParametersPackage(p);
}

inline QByteArray Control(int command, int value)
{
    return DevicePackage::DeviceControlPackage(command, value, QString());
}

// The frame that marks the end of what a test sent.
inline QByteArray MarkFrame()
{
    return DevicePackage::Request(VSK_PKG_VERSION_REQUEST, kMarkArgument);
}

// Keeps every frame the device's server delivers, in order of arrival.
inline void RecordFrames(CDevicePeer &peer, QByteArrayList *frames)
{
    QObject::connect(&peer.Server(), &CZerakServer::packedReceived,
                     [frames](QTcpSocket *, const QByteArray &frame) { frames->append(frame); });
}

// Until the link is up and the device has the whole greeting of the
// connection.
inline bool WaitLinked(MainWindow &w, const QByteArrayList &frames)
{
    const QByteArray last = DevicePackage::Request(VSK_PKG_TEST_MODE, 0);
    return QTest::qWaitFor([&] { return w.Link().Up() && frames.contains(last); }, 10000);
}

const QString kNoDevice =
    QStringLiteral("No Device connected!\nPlease connect your Measuring Device first!");

// How often the window warned that no device is connected.
inline int NoDeviceWarnings(const ScriptedUi &ui)
{
    int n = 0;
    for (const ScriptedUi::Question &q : ui.questions) {
        if (q.kind == QLatin1String("warning") && q.text == kNoDevice && q.title.isEmpty())
            ++n;
    }
    return n;
}

// Runs an action's slot as the form does: a checkable action with the
// given state, any other one (and a group member) by triggering it. A
// button is clicked.
inline void Fire(MainWindow &w, const QString &object, int state)
{
    if (auto *action = w.findChild<QAction *>(object)) {
        if (state < 0) {
            action->trigger();
        } else {
            action->setChecked(state != 0);
            emit action->triggered(state != 0);
        }
        return;
    }
    auto *button = w.findChild<QAbstractButton *>(object);
    QVERIFY2(button, qPrintable(object));
    button->click();
}

// The device answers discovery on the first device address and announces
// itself; the window connects.
class CLinkedWindow
{
public:
    CLinkedWindow()
        : endpoints(FreeLinkPort())
        , peer(kDeviceAddress, Port(), Port())
    {
        RecordFrames(peer, &frames);
    }
    ~CLinkedWindow() { f.window.reset(); }
    CLinkedWindow(const CLinkedWindow &) = delete;
    CLinkedWindow &operator=(const CLinkedWindow &) = delete;

    quint16 Port() const { return endpoints.Endpoints().port; }
    bool Ready() const { return Port() != 0 && peer.IsBound(); }

    // Builds the window and waits until the link is up and the greeting of
    // the connection has arrived.
    bool MakeLinked() { return WaitLinked(f.Make(), frames); }

    // The frames the device gets from what act does, checked by a mark
    // sent behind it on the same connection.
    bool Collect(const std::function<void()> &act, QByteArrayList *out)
    {
        frames.clear();
        act();
        const QByteArray mark = MarkFrame();
        if (!f.window->SendRequest(VSK_PKG_VERSION_REQUEST, kMarkArgument))
            return false;
        if (!QTest::qWaitFor([&] { return frames.contains(mark); }, 10000))
            return false;
        *out = frames.mid(0, frames.indexOf(mark));
        return true;
    }

    // Takes the window's link flag down while the connection stays open,
    // so that only the writers' own link tests keep packages back.
    void DropLinkFlag()
    {
        peer.answerDiscovery = false;
        f.window->SetLinkState(false);
    }

    ScopedLoopbackEndpoints endpoints;
    MainWindowFixture f{true, MainWindowFixture::Link::AsInstalled};
    QByteArrayList frames; // raw frames as the device's server delivers them
    CDevicePeer peer;
};

// The batch "Run" of one template, saving into dest.
inline bool WriteOneJobBatch(const QString &dest)
{
    QSettings::SettingsMap map;
    SetSettingsValue(map, QStringLiteral("dest_folder"), dest);
    SetSettingsValue(map, QStringLiteral("template_count"), 1);
    SetSettingsValue(map, QStringLiteral("template_0"), QStringLiteral("T1"));
    return QDir().mkpath(MainWindow::BatchFolder())
           && SaveXmlSettings(map, QDir(MainWindow::BatchFolder()).filePath("Run.xml"), nullptr);
}

} // namespace linkedwindow
