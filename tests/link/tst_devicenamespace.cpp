// The device namespace of scripts/test: a peer on the device's own link
// addresses and port, in its namespace, while this process holds the
// device port on any address, as the desktop application does. Also the
// check by which the socket-binding benchmarks tell the private namespace of
// scripts/bench from any other.
#include "core/privatenetwork.h"
#include "link/devicepackage.h"
#include "link/linkendpoints.h"
#include "link/zerakclient.h"
#include "tests/support/devicenamespace.h"
#include "tests/support/link/decodepackage.h"
#include "tests/support/link/devicepeer.h"

#include <QDir>
#include <QFile>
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
    // An interface is counted before its addresses are read, so one that holds no address still
    // shows in the count though it adds nothing to the set. IPv6 addresses go in as well: the
    // exact sets compared below hold only while the link has none.
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        if (i.flags() & QNetworkInterface::IsLoopBack)
            continue;
        ++*interfaces;
        for (const QNetworkAddressEntry &e : i.addressEntries())
            out.insert(QStringLiteral("%1/%2").arg(e.ip().toString()).arg(e.prefixLength()));
    }
    return out;
}

// The network namespace belongs to the thread, so the link is read through thread-self; /proc/self
// would show the main thread's. The target names the namespace by its inode, so equal texts mean
// the same namespace. The text is empty when the link cannot be read.
QString ThreadNamespace()
{
    return QFileInfo(QStringLiteral("/proc/thread-self/ns/net")).symLinkTarget();
}

// Descriptors of sockets and pipes are links to no real path, which QDir lists only with
// QDir::System. The descriptor opened for the listing itself may be counted too, so a result is
// good for comparing with another call, not as an exact number.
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
    // A socket stays for life in the network namespace it was made in, so a peer constructed
    // inside can be used from the home namespace afterwards. The port is given twice because the
    // peer has a UDP and a TCP side. The caller owns the peer; null means the device namespace
    // could not be used.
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
    // A datagram already queued may have announced itself before the spy existed, and waiting for
    // another signal would then use up the five seconds. On a timeout the result is an empty
    // datagram with a null sender, which fails the address checks of the callers.
    if (!socket.hasPendingDatagrams())
        QSignalSpy(&socket, &QUdpSocket::readyRead).wait(5000);
    return socket.hasPendingDatagrams() ? socket.receiveDatagram() : QNetworkDatagram();
}

QByteArray ProcText(const QString &path)
{
    // An unreadable file and an empty one look the same here. By the rows of
    // privateNetworkFault_data, empty text is a fault for the IPv4 table but passes for the IPv6
    // table, as on a kernel without IPv6.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Route tables as the kernel writes them: a machine's own network, the
// namespace of in_private_net, and the desktop end of in_device_net.
const QByteArray kIpv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
const QByteArray kIpv4Machine = kIpv4Header
                                + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                                  "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
const QByteArray kIpv4DeviceLink =
    kIpv4Header
    + "zerak-desk\t0007A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
      "zerak-desk\t0008A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
// The kernel's ::/0 reject entry, never up, in every namespace.
const QByteArray kIpv6Null = "00000000000000000000000000000000 00 00000000000000000000000000000000 "
                             "00 00000000000000000000000000000000 ffffffff 00000001 00000000 "
                             "00200200       lo\n";
// IPv6 addresses are printed in reading order and prefix lengths in hex: 80 is 128, so this is
// ::1/128. The lowest bit of the flags, the field before the name, says that the route is up.
const QByteArray kIpv6Loopback = "00000000000000000000000000000001 80 "
                                 "00000000000000000000000000000000 00 "
                                 "00000000000000000000000000000000 00000000 00000002 00000000 "
                                 "80200001       lo\n";
// The reject entry has the destination and prefix length of a default route, and the table holds
// it twice. A check that looked at those two fields alone would refuse each private namespace, so
// the flags must count.
const QByteArray kIpv6Private = kIpv6Null + kIpv6Loopback + kIpv6Null;
// The first line is fd00::/64 (40 in hex is 64) on eth0. The second is ::/0 through fd00::1 with
// flags 3, up and by a gateway: the one real default route among the three ::/0 or loopback kinds
// of entry here.
const QByteArray kIpv6Machine =
    "fd000000000000000000000000000000 40 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 00000100 00000001 00000000 00000001     eth0\n"
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n"
    + kIpv6Loopback + kIpv6Null;

} // namespace

// Qt Test runs the slots in the order they are declared and calls a slot's _data() function first
// to get its rows. The two tests with fixed tables work on text alone; the others use the live
// link and ask for the namespace with ZERAK_NEED_DEVICE_NAMESPACE before they touch it.
class TestDeviceNamespace : public QObject
{
    Q_OBJECT

private slots:
    void privateNetworkFault_data();
    void privateNetworkFault();
    void interfaceNamesOfProcNetDev_data();
    void interfaceNamesOfProcNetDev();
    void benchmarkCheckRefusesTheDesktopNamespace();
    void eachSideHoldsOnlyItsEndOfTheLink();
    void discoveryReachesThePeerAndOnlyItsAnswersComeBack_data();
    void discoveryReachesThePeerAndOnlyItsAnswersComeBack();
    void tcpLinkReachesThePeersServer_data();
    void tcpLinkReachesThePeersServer();
};

void TestDeviceNamespace::privateNetworkFault_data()
{
    QTest::addColumn<QByteArray>("ipv4");
    QTest::addColumn<QByteArray>("ipv6");
    QTest::addColumn<QStringList>("interfaces");
    // An empty fault means that the network counts as private; any other text is the complete
    // message, compared word for word.
    QTest::addColumn<QString>("fault");
    const QStringList lo{"lo"};
    QTest::newRow("in_private_net") << kIpv4Header << kIpv6Private << lo << "";
    // While loopback is down there is no ::1 route yet, and the network is no less private for it.
    QTest::newRow("in_private_net, loopback still down") << kIpv4Header << kIpv6Null << lo << "";
    QTest::newRow("no IPv6 in the kernel") << kIpv4Header << QByteArray() << lo << "";
    // Faults add up instead of stopping at the first: IPv4, then IPv6, then the interfaces, joined
    // by "; ". The interfaces keep the order of the list, without lo.
    QTest::newRow("the machine's own")
        << kIpv4Machine << kIpv6Machine << QStringList{"lo", "ifb0", "ifb1", "eth0"}
        << "an IPv4 default route; an IPv6 default route; interfaces besides lo: ifb0, ifb1, eth0";
    // The route runs over lo itself, through 0100007F, which is 127.0.0.1. A default route is a
    // fault whatever interface it names.
    QTest::newRow("IPv4 default route alone")
        << kIpv4Header + "lo\t00000000\t0100007F\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
        << kIpv6Private << lo << "an IPv4 default route";
    // This line differs from the reject entries around it in its next hop ::1 and in flags 3,
    // which make it a route that is up.
    QTest::newRow("IPv6 default route alone")
        << kIpv4Header
        << kIpv6Private
               + "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                 "00000000000000000000000000000001 00000400 00000001 00000000 00000003       lo\n"
        << lo << "an IPv6 default route";
    // A tunnel's two halves of the address space are no default route; its
    // interface gives it away.
    QTest::newRow("tunnel over both halves")
        << kIpv4Header
               + "tun0\t00000000\t00000000\t0001\t0\t0\t0\t00000080\t0\t0\t0\n"
                 "tun0\t00000080\t00000000\t0001\t0\t0\t0\t00000080\t0\t0\t0\n"
        << kIpv6Private
               + "00000000000000000000000000000000 01 00000000000000000000000000000000 00 "
                 "00000000000000000000000000000000 00000400 00000001 00000000 00000001     tun0\n"
                 "80000000000000000000000000000000 01 00000000000000000000000000000000 00 "
                 "00000000000000000000000000000000 00000400 00000001 00000000 00000001     tun0\n"
        << QStringList{"lo", "tun0"} << "interfaces besides lo: tun0";
    QTest::newRow("desktop end of in_device_net")
        << kIpv4DeviceLink << kIpv6Private << QStringList{"lo", "zerak-desk"}
        << "interfaces besides lo: zerak-desk";
    // Such an interface has no routes, so both tables look private and the list of names alone
    // gives it away.
    QTest::newRow("an interface that is down")
        << kIpv4Header << kIpv6Private << QStringList{"lo", "ifb0"}
        << "interfaces besides lo: ifb0";
    QTest::newRow("IPv4 routes not read")
        << QByteArray() << kIpv6Private << lo << "cannot read the IPv4 route table";
    // A line that does not parse spoils the whole table. Were it skipped, a default route in an
    // unexpected form would pass for none.
    QTest::newRow("IPv4 line garbled") << kIpv4Header + "eth0\tzz\t0\t0003\t0\t0\t0\t0\n"
                                       << kIpv6Private << lo << "cannot read the IPv4 route table";
    // The lines before the cut one are good, and the table is still refused.
    QTest::newRow("IPv6 line cut short")
        << kIpv4Header << kIpv6Private + "00000000000000000000000000000000 00 0000\n"
        << lo << "cannot read the IPv6 route table";
    // Each network namespace has lo, so an empty list can only mean that the reading failed, not
    // that there is nothing besides lo.
    QTest::newRow("no interface list")
        << kIpv4Header << kIpv6Private << QStringList() << "cannot list the network interfaces";
}

void TestDeviceNamespace::privateNetworkFault()
{
    QFETCH(QByteArray, ipv4);
    QFETCH(QByteArray, ipv6);
    QFETCH(QStringList, interfaces);
    QFETCH(QString, fault);
    QCOMPARE(PrivateNetworkFault(ipv4, ipv6, interfaces), fault);
}

void TestDeviceNamespace::interfaceNamesOfProcNetDev_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("names");
    // Both heading lines must yield no name, although the second has words before its first bar
    // just as the others have a name before the colon.
    const QByteArray header =
        "Inter-|   Receive                                                |  Transmit\n"
        " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets "
        "errs drop fifo colls carrier compressed\n";
    const QByteArray lo = "    lo:    3467      33    0    0    0     0          0         0     "
                          "3467      33    0    0    0     0       0          0\n";
    QTest::newRow("the machine's own")
        << header + lo
               + "  ifb0:       0       0    0    0    0     0          0         0        0   "
                 "    0    0    0    0     0       0          0\n"
                 "  ifb1:       0       0    0    0    0     0          0         0        0   "
                 "    0    0    0    0     0       0          0\n"
                 "  eth0: 98884683    3188    0    0    0     0          0         0   133570  "
                 "  1670    0    0    0     0       0          0\n"
        << QStringList{"lo", "ifb0", "ifb1", "eth0"};
    QTest::newRow("in_private_net") << header + lo << QStringList{"lo"};
    // A name is ended by its colon, not by white space: here the counts follow it directly, and
    // splitting at blanks would give "zerak-desk:98884683".
    QTest::newRow("name against its counts")
        << header + lo + "zerak-desk:98884683 3188 0 0 0 0 0 0 133570 1670 0 0 0 0 0 0\n"
        << QStringList{"lo", "zerak-desk"};
    QTest::newRow("not read") << QByteArray() << QStringList();
    // A line without a colon is kept whole as a name. It then counts as an interface besides lo,
    // so text that is not understood leads to a refusal and not to a pass.
    QTest::newRow("a line of no interface") << header + lo + "garbage\n"
                                            << QStringList{"lo", "garbage"};
}

void TestDeviceNamespace::interfaceNamesOfProcNetDev()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, names);
    QCOMPARE(NetworkInterfaceNames(text), names);
}

// The kernel's own tables of a namespace that is private but not that of
// scripts/bench: only the device link is named.
void TestDeviceNamespace::benchmarkCheckRefusesTheDesktopNamespace()
{
    ZERAK_NEED_DEVICE_NAMESPACE();
    // An unread IPv4 table or an empty interface list would give a different message, so this
    // exact text also shows that those two were read and parsed.
    QCOMPARE(PrivateNetworkFault(ProcText(QStringLiteral("/proc/net/route")),
                                 ProcText(QStringLiteral("/proc/net/ipv6_route")),
                                 NetworkInterfaceNames(ProcText(QStringLiteral("/proc/net/dev")))),
             QStringLiteral("interfaces besides lo: zerak-desk"));
}

void TestDeviceNamespace::eachSideHoldsOnlyItsEndOfTheLink()
{
    ZERAK_NEED_DEVICE_NAMESPACE();
    const QString own = ThreadNamespace();
    // Taken before the first look at the interfaces and before the switch, so that the comparison
    // at the end covers descriptors left by either.
    const int files = OpenFiles();
    int interfaces = 0;
    QCOMPARE(LinkAddresses(&interfaces), QSet<QString>({"192.168.7.1/24", "192.168.8.1/24"}));
    QCOMPARE(interfaces, 1);

    QString inside;
    QSet<QString> deviceAddresses;
    int deviceInterfaces = 0;
    // The lambda only collects. A failing QCOMPARE returns from the function it stands in, which
    // would be the lambda, and the test would go on; so the values are checked after the return.
    QVERIFY(RunInDeviceNamespace([&] {
        inside = ThreadNamespace();
        deviceAddresses = LinkAddresses(&deviceInterfaces);
    }));
    // An unreadable link gives an empty text, which also differs from the home namespace and would
    // satisfy the next check by itself.
    QVERIFY(!inside.isEmpty());
    QVERIFY(inside != own);
    QCOMPARE(deviceAddresses, QSet<QString>({"192.168.7.2/24", "192.168.8.2/24"}));
    QCOMPARE(deviceInterfaces, 1);

    // Back home, with nothing left open.
    QCOMPARE(ThreadNamespace(), own);
    // A descriptor kept on a namespace would hold that namespace in existence, and one more would
    // pile up with each switch.
    QCOMPARE(OpenFiles(), files);
}

void TestDeviceNamespace::discoveryReachesThePeerAndOnlyItsAnswersComeBack_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("desktopEnd");
    QTest::addColumn<int>("bindMode");
    // The mode travels as an int, a type QFETCH can handle without registration, and becomes a
    // BindMode again at the bind. Each link is tried with the port held exclusively by default and
    // with it shared.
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
    ZERAK_NEED_DEVICE_NAMESPACE();
    const QHostAddress deviceAddress(device);
    const QHostAddress desktopAddress(desktopEnd);

    // The desktop holds the port on any address before the device comes up;
    // in one namespace the device could not bind its address and port then.
    QUdpSocket desktop;
    QVERIFY2(desktop.bind(QHostAddress::Any, kDevicePort, QUdpSocket::BindMode(bindMode)),
             qPrintable(desktop.errorString()));
    // The scoped pointer also deletes the peer when a failed check leaves the test early, which
    // frees the device's address and port for the next row.
    QScopedPointer<CDevicePeer> peer(DevicePeerOn(deviceAddress));
    QVERIFY(peer);
    QVERIFY(peer->IsBound());
    QCOMPARE(peer->UdpPort(), kDevicePort);
    // Set before the request goes out, since the answer carries it; finding "12" again below shows
    // that the answer came from this peer.
    peer->modelNumber = QStringLiteral("12");

    const QByteArray discover = DevicePackage::Request(VSK_PKG_DISCOVER);
    QCOMPARE(desktop.writeDatagram(discover, deviceAddress, kDevicePort), qint64(discover.size()));
    // Our own datagram, had it come back, would be queued before the answer.
    QNetworkDatagram answer = NextDatagram(desktop);
    QVERIFY2(SameAddress(answer.senderAddress(), deviceAddress),
             qPrintable(answer.senderAddress().toString()));
    QCOMPARE(answer.senderPort(), int(kDevicePort));
    DevicePackage p = DecodePackage(answer.data());
    // The type is checked before the payload is taken out: std::get throws when the payload holds
    // another alternative.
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
    // The candidates are the desktop's end of the other link, an address reserved for
    // documentation and loopback. After each attempt the peer must still have the address it had
    // before.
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
    ZERAK_NEED_DEVICE_NAMESPACE();

    QScopedPointer<CDevicePeer> peer(DevicePeerOn(QHostAddress(device)));
    QVERIFY(peer);
    QVERIFY(peer->IsBound());
    QCOMPARE(peer->TcpPort(), kDevicePort);

    CZerakClient client;
    // Both spies exist before the connection is started, so neither signal can come too early to
    // be recorded.
    QSignalSpy connected(&client, &CZerakClient::connected);
    QSignalSpy accepted(peer.data(), &CDevicePeer::clientConnected);
    QList<QByteArray> got;
    connect(&client, &CZerakClient::packedReceived, this,
            [&](QTcpSocket *, QByteArray payload) { got.append(payload); });
    client.ConnectToHost(QHostAddress(device), kDevicePort);
    QVERIFY(connected.wait(5000));
    // The client can be connected as soon as the kernel has finished the handshake, before the
    // peer has taken the connection. Comparing the count also passes when the signal already came
    // during the wait above; a second wait() would miss it.
    QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), 1, 5000);

    const QByteArray control = DevicePackage::DeviceControlPackage(VSK_CTRL_STOP, 0, "");
    QVERIFY(client.Send(control));
    QTRY_COMPARE_WITH_TIMEOUT(peer->Packages().size(), 1, 5000);
    const CDevicePeer::Received r = peer->Packages().first();
    QCOMPARE(r.channel, CDevicePeer::Tcp);
    // The client never names its own address; the route to the device decides it, so this shows
    // that the connection ran over the intended link.
    QCOMPARE(r.sender, QHostAddress(desktopEnd));
    QCOMPARE(r.package.type, qint32(VSK_PKG_DEVICE_CONTROL));

    const QByteArray connectedPackage =
        DevicePackage::FilePackage(VSK_PKG_CONNECTED, 0, peer->deviceNumber);
    // The way back uses the connection the client opened. One signal with the same bytes shows
    // that the package arrives whole, neither split nor with anything added.
    QVERIFY(peer->SendPackage(connectedPackage));
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 1, 5000);
    QCOMPARE(got.first(), connectedPackage);
}

#include "tst_devicenamespace.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestDeviceNamespace)
