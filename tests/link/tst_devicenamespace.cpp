// The device namespace of scripts/test: a peer on the device's own link
// addresses and port, in its namespace, while this process holds the
// device port on any address, as the desktop application does.
#include "link/devicepackage.h"
#include "link/linkendpoints.h"
#include "link/zerakclient.h"
#include "tests/support/devicenamespace.h"
#include "tests/support/link/decodepackage.h"
#include "tests/support/link/devicepeer.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QScopedPointer>
#include <QSet>
#include <QUdpSocket>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// "address/prefix" of every address on an interface other than loopback.
QSet<QString> LinkAddresses(int *interfaces)
{
    QSet<QString> out;
    *interfaces = 0;
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        if (i.flags() & QNetworkInterface::IsLoopBack)
            continue;
        ++*interfaces;
        for (const QNetworkAddressEntry &e : i.addressEntries())
            out.insert(QStringLiteral("%1/%2").arg(e.ip().toString()).arg(e.prefixLength()));
    }
    return out;
}

QString ThreadNamespace()
{
    return QFileInfo(QStringLiteral("/proc/thread-self/ns/net")).symLinkTarget();
}

int OpenFiles()
{
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
        .size();
}

// A peer on the device's address and port, made in the device namespace.
CDevicePeer *DevicePeerOn(const QHostAddress &device)
{
    CDevicePeer *peer = nullptr;
    if (!RunInDeviceNamespace([&] { peer = new CDevicePeer(device, kDevicePort, kDevicePort); }))
        return nullptr;
    return peer;
}

// A socket bound on QHostAddress::Any takes IPv4 as well and reports IPv4
// senders in their IPv6-mapped form (::ffff:192.168.7.2).
bool SameAddress(const QHostAddress &a, const QHostAddress &b)
{
    return a.isEqual(b, QHostAddress::ConvertV4MappedToIPv4);
}

// The next datagram on the socket, waiting for one when none is there.
QNetworkDatagram NextDatagram(QUdpSocket &socket)
{
    if (!socket.hasPendingDatagrams())
        QSignalSpy(&socket, &QUdpSocket::readyRead).wait(5000);
    return socket.hasPendingDatagrams() ? socket.receiveDatagram() : QNetworkDatagram();
}

} // namespace

class TestDeviceNamespace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eachSideHoldsOnlyItsEndOfTheLink();
    void discoveryReachesThePeerAndOnlyItsAnswersComeBack_data();
    void discoveryReachesThePeerAndOnlyItsAnswersComeBack();
    void tcpLinkReachesThePeersServer_data();
    void tcpLinkReachesThePeersServer();
};

void TestDeviceNamespace::initTestCase()
{
    ZERAK_NEED_DEVICE_NAMESPACE();
}

void TestDeviceNamespace::eachSideHoldsOnlyItsEndOfTheLink()
{
    const QString own = ThreadNamespace();
    const int files = OpenFiles();
    int interfaces = 0;
    QCOMPARE(LinkAddresses(&interfaces), QSet<QString>({"192.168.7.1/24", "192.168.8.1/24"}));
    QCOMPARE(interfaces, 1);

    QString inside;
    QSet<QString> deviceAddresses;
    int deviceInterfaces = 0;
    QVERIFY(RunInDeviceNamespace([&] {
        inside = ThreadNamespace();
        deviceAddresses = LinkAddresses(&deviceInterfaces);
    }));
    QVERIFY(!inside.isEmpty());
    QVERIFY(inside != own);
    QCOMPARE(deviceAddresses, QSet<QString>({"192.168.7.2/24", "192.168.8.2/24"}));
    QCOMPARE(deviceInterfaces, 1);

    // Back home, with nothing left open.
    QCOMPARE(ThreadNamespace(), own);
    QCOMPARE(OpenFiles(), files);
}

void TestDeviceNamespace::discoveryReachesThePeerAndOnlyItsAnswersComeBack_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("desktopEnd");
    QTest::addColumn<int>("bindMode");
    const int shared = QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint;
    QTest::newRow("first link") << "192.168.7.2"
                                << "192.168.7.1" << int(QUdpSocket::DefaultForPlatform);
    QTest::newRow("first link, shared port") << "192.168.7.2"
                                             << "192.168.7.1" << shared;
    QTest::newRow("second link") << "192.168.8.2"
                                 << "192.168.8.1" << int(QUdpSocket::DefaultForPlatform);
    QTest::newRow("second link, shared port") << "192.168.8.2"
                                              << "192.168.8.1" << shared;
}

void TestDeviceNamespace::discoveryReachesThePeerAndOnlyItsAnswersComeBack()
{
    QFETCH(QString, device);
    QFETCH(QString, desktopEnd);
    QFETCH(int, bindMode);
    const QHostAddress deviceAddress(device);
    const QHostAddress desktopAddress(desktopEnd);

    // The desktop holds the port on any address before the device comes up;
    // in one namespace the device could not bind its address and port then.
    QUdpSocket desktop;
    QVERIFY2(desktop.bind(QHostAddress::Any, kDevicePort, QUdpSocket::BindMode(bindMode)),
             qPrintable(desktop.errorString()));
    QScopedPointer<CDevicePeer> peer(DevicePeerOn(deviceAddress));
    QVERIFY(peer);
    QVERIFY(peer->IsBound());
    QCOMPARE(peer->UdpPort(), kDevicePort);
    peer->modelNumber = QStringLiteral("12");

    const QByteArray discover = DevicePackage::Request(VSK_PKG_DISCOVER);
    QCOMPARE(desktop.writeDatagram(discover, deviceAddress, kDevicePort), qint64(discover.size()));
    // Our own datagram, had it come back, would be queued before the answer.
    QNetworkDatagram answer = NextDatagram(desktop);
    QVERIFY2(SameAddress(answer.senderAddress(), deviceAddress),
             qPrintable(answer.senderAddress().toString()));
    QCOMPARE(answer.senderPort(), int(kDevicePort));
    DevicePackage p = DecodePackage(answer.data());
    QCOMPARE(p.type, qint32(VSK_PKG_DISCOVER_ANSWER));
    QCOMPARE(std::get<FilePayload>(p.payload).text, QStringLiteral("12"));
    QVERIFY(!desktop.hasPendingDatagrams());

    QCOMPARE(peer->Packages().size(), 1);
    QCOMPARE(peer->Packages().first().package.type, qint32(VSK_PKG_DISCOVER));
    QCOMPARE(peer->Packages().first().sender, desktopAddress);
    QCOMPARE(peer->Packages().first().senderPort, kDevicePort);

    const QByteArray confirm = DevicePackage::Request(VSK_PKG_DISCOVER_CONFIRM);
    QCOMPARE(desktop.writeDatagram(confirm, deviceAddress, kDevicePort), qint64(confirm.size()));
    p = DecodePackage(NextDatagram(desktop).data());
    QCOMPARE(p.type, qint32(VSK_PKG_CONNECTED));
    QCOMPARE(std::get<FilePayload>(p.payload).text, peer->deviceNumber);

    // The device speaks first too: status reaches the desktop's port.
    peer->SendDatagram(DevicePackage::StatusPackage(true));
    answer = NextDatagram(desktop);
    QVERIFY2(SameAddress(answer.senderAddress(), deviceAddress),
             qPrintable(answer.senderAddress().toString()));
    QCOMPARE(DecodePackage(answer.data()).type, qint32(VSK_PKG_STATUS));
    QVERIFY(!desktop.hasPendingDatagrams());

    // Nothing but the desktop's end of its own link is a place to send to.
    const QHostAddress otherLink(desktopEnd.startsWith("192.168.7.") ? "192.168.8.1"
                                                                     : "192.168.7.1");
    for (const QHostAddress &elsewhere : {otherLink, QHostAddress(QStringLiteral("192.0.2.1")),
                                          QHostAddress(QHostAddress::LocalHost)}) {
        peer->SetDesktop(elsewhere, kDevicePort);
        QCOMPARE(peer->DesktopAddress(), desktopAddress);
    }
}

void TestDeviceNamespace::tcpLinkReachesThePeersServer_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("desktopEnd");
    QTest::newRow("first link") << "192.168.7.2"
                                << "192.168.7.1";
    QTest::newRow("second link") << "192.168.8.2"
                                 << "192.168.8.1";
}

void TestDeviceNamespace::tcpLinkReachesThePeersServer()
{
    QFETCH(QString, device);
    QFETCH(QString, desktopEnd);

    QScopedPointer<CDevicePeer> peer(DevicePeerOn(QHostAddress(device)));
    QVERIFY(peer);
    QVERIFY(peer->IsBound());
    QCOMPARE(peer->TcpPort(), kDevicePort);

    CZerakClient client;
    QSignalSpy connected(&client, &CZerakClient::connected);
    QSignalSpy accepted(peer.data(), &CDevicePeer::clientConnected);
    QList<QByteArray> got;
    connect(&client, &CZerakClient::packedReceived, this,
            [&](QTcpSocket *, QByteArray payload) { got.append(payload); });
    client.ConnectToHost(QHostAddress(device), kDevicePort);
    QVERIFY(connected.wait(5000));
    QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), 1, 5000);

    const QByteArray control = DevicePackage::DeviceControlPackage(VSK_CTRL_STOP, 0, "");
    QVERIFY(client.Send(control));
    QTRY_COMPARE_WITH_TIMEOUT(peer->Packages().size(), 1, 5000);
    const CDevicePeer::Received r = peer->Packages().first();
    QCOMPARE(r.channel, CDevicePeer::Tcp);
    QCOMPARE(r.sender, QHostAddress(desktopEnd));
    QCOMPARE(r.package.type, qint32(VSK_PKG_DEVICE_CONTROL));

    const QByteArray connectedPackage =
        DevicePackage::FilePackage(VSK_PKG_CONNECTED, 0, peer->deviceNumber);
    QVERIFY(peer->SendPackage(connectedPackage));
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 1, 5000);
    QCOMPARE(got.first(), connectedPackage);
}

#include "tst_devicenamespace.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestDeviceNamespace)
