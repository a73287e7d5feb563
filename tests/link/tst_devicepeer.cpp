/*
 * Plays the desktop against the scripted device peer and checks both what the peer sends and what
 * it records. A plain UDP socket or a CZerakClient sends packages over loopback, and the peer's
 * answers and record are compared with what went out. Every test makes its endpoints first and
 * then the peer. Delivery needs the event loop, so the tests wait with time-outs before they look
 * at a result.
 */
#include "link/devicepackage.h"
#include "link/zerakclient.h"
#include "tests/support/link/decodepackage.h"
#include "tests/support/link/devicepeer.h"
#include "tests/support/link/loopbackendpoints.h"

#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// Two loopback addresses, so that desktop and device differ by address even on one machine.
const QHostAddress kDesktop(QStringLiteral("127.0.0.1"));
const QHostAddress kDevice(QStringLiteral("127.0.0.2"));

} // namespace

class TestDevicePeer : public QObject
{
    Q_OBJECT

private slots:
    void answersDiscoveryAndAnnounces();
    void sendsStatusAtItsInterval();
    void recordsCommandsWithoutRunningThem();
    void sendsScriptedPackagesAndGarbage();
};

void TestDevicePeer::answersDiscoveryAndAnnounces()
{
    ScopedLoopbackEndpoints endpoints;
    CDevicePeer peer(kDevice);
    QVERIFY(peer.IsBound());
    peer.modelNumber = "12";
    QUdpSocket desktop;
    // Port 0 lets the system choose a free port; the peer can learn it only from the sender of a
    // datagram, which DesktopPort confirms below.
    QVERIFY(desktop.bind(kDesktop, 0));

    desktop.writeDatagram(DevicePackage::Request(VSK_PKG_DISCOVER), kDevice, peer.UdpPort());
    // A spy made after the write misses nothing: the socket reports readyRead only from the event
    // loop, which runs inside wait().
    QVERIFY(QSignalSpy(&desktop, &QUdpSocket::readyRead).wait(5000));
    DevicePackage answer = DecodePackage(desktop.receiveDatagram().data());
    QCOMPARE(answer.type, qint32(VSK_PKG_DISCOVER_ANSWER));
    QCOMPARE(std::get<FilePayload>(answer.payload).text, QString("12"));

    desktop.writeDatagram(DevicePackage::Request(VSK_PKG_DISCOVER_CONFIRM), kDevice,
                          peer.UdpPort());
    QVERIFY(QSignalSpy(&desktop, &QUdpSocket::readyRead).wait(5000));
    DevicePackage connected = DecodePackage(desktop.receiveDatagram().data());
    QCOMPARE(connected.type, qint32(VSK_PKG_CONNECTED));
    QCOMPARE(std::get<FilePayload>(connected.payload).text, peer.deviceNumber);

    QCOMPARE(peer.Packages().size(), 2);
    QCOMPARE(peer.Packages().at(0).package.type, qint32(VSK_PKG_DISCOVER));
    QCOMPARE(peer.Packages().at(1).package.type, qint32(VSK_PKG_DISCOVER_CONFIRM));
    QCOMPARE(peer.DesktopPort(), desktop.localPort());

    // Silent when told so, but still recording.
    peer.answerDiscovery = false;
    desktop.writeDatagram(DevicePackage::Request(VSK_PKG_DISCOVER), kDevice, peer.UdpPort());
    // The third record proves that the peer has read the request; without this wait an empty
    // socket could simply mean that the test looked too early.
    QTRY_COMPARE_WITH_TIMEOUT(peer.Packages().size(), 3, 5000);
    QVERIFY(!desktop.hasPendingDatagrams());
}

void TestDevicePeer::sendsStatusAtItsInterval()
{
    ScopedLoopbackEndpoints endpoints;
    CDevicePeer peer(kDevice);
    QUdpSocket desktop;
    QVERIFY(desktop.bind(kDesktop, 0));
    peer.SetDesktop(kDesktop, desktop.localPort());

    int statuses = 0;
    connect(&desktop, &QUdpSocket::readyRead, this, [&] {
        // One readyRead can stand for several datagrams, so the loop empties the socket.
        while (desktop.hasPendingDatagrams()) {
            const DevicePackage p = DecodePackage(desktop.receiveDatagram().data());
            if (p.type == VSK_PKG_STATUS && p.b == 1)
                ++statuses;
        }
    });
    peer.SetStatusInterval(10, true);
    QTRY_VERIFY_WITH_TIMEOUT(statuses >= 3, 5000);
    peer.SetStatusInterval(0);
    // Interval 0 ends the sending, so this count is final and the wait below only lets the last
    // datagrams arrive.
    const int sent = peer.StatusSent();
    QTRY_COMPARE_WITH_TIMEOUT(statuses, sent, 5000);
}

void TestDevicePeer::recordsCommandsWithoutRunningThem()
{
    ScopedLoopbackEndpoints endpoints;
    CDevicePeer peer(kDevice);
    CZerakClient client;
    QSignalSpy connected(&client, &CZerakClient::connected);
    client.ConnectToHost(kDevice, peer.TcpPort());
    QVERIFY(connected.wait(5000));

    QTemporaryDir dir;
    const QString marker = dir.filePath("ran");
    // Would leave a file behind if the peer ran the text.
    const QString command = "touch " + marker;
    QVERIFY(client.Send(DevicePackage::FilePackage(VSK_PKG_COMMAND, 0, command)));
    QVERIFY(client.Send(DevicePackage::FilePackage(VSK_PKG_SET_CLOCK, 0, command)));
    // A package cut short is recorded as malformed.
    QVERIFY(client.Send(DevicePackage::DeviceControlPackage(2, 1, "x").left(18)));
    QTRY_COMPARE_WITH_TIMEOUT(peer.Packages().size(), 3, 5000);

    QCOMPARE(peer.PackagesOfType(VSK_PKG_COMMAND).size(), 1);
    const CDevicePeer::Received r = peer.PackagesOfType(VSK_PKG_COMMAND).first();
    QCOMPARE(r.channel, CDevicePeer::Tcp);
    QCOMPARE(std::get<FilePayload>(r.package.payload).text, command);
    // The 18 bytes end inside the text count: header 12, value 4, then two of the count's four
    // bytes.
    QCOMPARE(peer.Packages().at(2).status, DevicePackage::ReadMalformed);
    QVERIFY(!QFile::exists(marker));
}

void TestDevicePeer::sendsScriptedPackagesAndGarbage()
{
    ScopedLoopbackEndpoints endpoints;
    CDevicePeer peer(kDevice);
    CZerakClient client;
    QSignalSpy accepted(&peer, &CDevicePeer::clientConnected);
    client.ConnectToHost(kDevice, peer.TcpPort());
    // The client may be connected before the peer has accepted it, and the peer sends on the
    // accepted connection.
    QVERIFY(accepted.wait(5000));
    QList<QByteArray> got;
    connect(&client, &CZerakClient::packedReceived, this,
            [&](QTcpSocket *, QByteArray p) { got.append(p); });

    peer.SendRaw(QByteArray(20, '\x5a'));
    // The drop is awaited before the good package goes out, because garbage takes the frames
    // behind it in the same input along.
    QTRY_COMPARE_WITH_TIMEOUT(client.DroppedInputs(), quint64(1), 5000);
    const QByteArray control = DevicePackage::DeviceControlPackage(VSK_CTRL_STOP, 0, "");
    QVERIFY(peer.SendPackage(control));
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 1, 5000);
    QCOMPARE(got.first(), control);

    peer.CloseClient();
    QTRY_VERIFY_WITH_TIMEOUT(!client.IsConnected(), 5000);
    QVERIFY(!peer.SendPackage(control));
}

#include "tst_devicepeer.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestDevicePeer)
