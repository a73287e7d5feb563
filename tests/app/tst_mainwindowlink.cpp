// The window's device link end to end: discovery, connection, the first
// packages, supervision, reconnecting and the operator's connect action,
// against a scripted device. Every check runs twice: on loopback in this
// namespace, and on the product's addresses and port with the device in
// the device namespace of scripts/lib.sh in_device_net.
//
// The window's timers and link watch run on hand-moved time; the sockets
// need the real event loop.
#include "link/linkendpoints.h"
#include "link/zerakserver.h"
#include "tests/app/linkedwindow.h"
#include "tests/support/devicenamespace.h"
#include "tests/support/link/decodepackage.h"
#include "tests/support/link/devicepeer.h"
#include "tests/support/link/loopbackendpoints.h"
#include "ui_mainwindow.h"

#include <QNetworkInterface>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtEndian>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <linux/filter.h>
#include <net/ethernet.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ZERAK_TEST_UNIT {

using linkedwindow::Control;
using linkedwindow::Fire;
using linkedwindow::MarkFrame;
using linkedwindow::NoDeviceWarnings;

namespace {

const QHostAddress kLoopbackDesktop(QStringLiteral("127.0.0.1"));
// How often the scripted device sends status, in real time: the window
// only sees the datagrams, its link watch runs on the fake clock.
constexpr int kStatusMs = 20;
constexpr qint64 kSecondUs = 1000000;

QString Errno(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

QList<qint32> UdpTypes(const CDevicePeer &peer)
{
    QList<qint32> out;
    for (const CDevicePeer::Received &r : peer.Packages()) {
        if (r.channel == CDevicePeer::Udp)
            out << r.package.type;
    }
    return out;
}

// The link's datagrams as they cross one interface of this thread's
// namespace, in the order the interface carried them. On loopback each
// packet passes twice; only its sending is kept.
class CWireTap
{
public:
    struct Datagram
    {
        QHostAddress from;
        QHostAddress to;
        qint32 type = -1;
    };

    CWireTap(const QHostAddress &onInterfaceOf, quint16 port)
    {
        int index = 0;
        for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
            for (const QNetworkAddressEntry &e : i.addressEntries()) {
                if (e.ip() == onInterfaceOf) {
                    index = i.index();
                    m_loopback = i.flags().testFlag(QNetworkInterface::IsLoopBack);
                }
            }
        }
        if (index == 0) {
            m_error = QStringLiteral("no interface holds ") + onInterfaceOf.toString();
            return;
        }
        // Protocol 0 takes nothing until the filter is in place.
        m_fd = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_fd < 0) {
            m_error = Errno("cannot open a packet socket");
            return;
        }
        // Unfragmented IPv4 UDP from or to the port; the data starts at
        // the IP header.
        sock_filter code[] = {
            BPF_STMT(BPF_LD | BPF_H | BPF_ABS, __u32(SKF_AD_OFF + SKF_AD_PROTOCOL)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ETH_P_IP, 0, 10),
            BPF_STMT(BPF_LD | BPF_B | BPF_ABS, 9),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, IPPROTO_UDP, 0, 8),
            BPF_STMT(BPF_LD | BPF_H | BPF_ABS, 6),
            BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, 0x1fff, 6, 0),
            BPF_STMT(BPF_LDX | BPF_B | BPF_MSH, 0),
            BPF_STMT(BPF_LD | BPF_H | BPF_IND, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, port, 2, 0),
            BPF_STMT(BPF_LD | BPF_H | BPF_IND, 2),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, port, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, 0x40000),
            BPF_STMT(BPF_RET | BPF_K, 0),
        };
        sock_fprog program = {sizeof(code) / sizeof(code[0]), code};
        if (::setsockopt(m_fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof(program)) != 0) {
            m_error = Errno("cannot filter the packet socket");
            return;
        }
        sockaddr_ll address = {};
        address.sll_family = AF_PACKET;
        address.sll_protocol = htons(ETH_P_ALL); // outgoing packets too
        address.sll_ifindex = index;
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
            m_error = Errno("cannot bind the packet socket");
    }
    ~CWireTap()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CWireTap(const CWireTap &) = delete;
    CWireTap &operator=(const CWireTap &) = delete;

    bool IsOpen() const { return m_error.isEmpty(); }
    QString Error() const { return m_error; }

    // Everything seen so far.
    const QList<Datagram> &Datagrams()
    {
        unsigned char packet[2048];
        for (;;) {
            sockaddr_ll from = {};
            socklen_t length = sizeof(from);
            const ssize_t n = ::recvfrom(m_fd, packet, sizeof(packet), 0,
                                         reinterpret_cast<sockaddr *>(&from), &length);
            if (n < 0)
                break;
            if (m_loopback && from.sll_pkttype != PACKET_OUTGOING)
                continue;
            const int header = (packet[0] & 0x0f) * 4;
            if ((packet[0] >> 4) != 4 || n < header + 8 + 4)
                continue;
            Datagram d;
            d.from = QHostAddress(qFromBigEndian<quint32>(packet + 12));
            d.to = QHostAddress(qFromBigEndian<quint32>(packet + 16));
            d.type = qFromBigEndian<qint32>(packet + header + 8);
            m_seen << d;
        }
        return m_seen;
    }

private:
    int m_fd = -1;
    bool m_loopback = false;
    QString m_error;
    QList<Datagram> m_seen;
};

// A TCP listener whose queue of accepted connections is full: it takes one
// connection of its own and then drops every SYN, so a connection to it
// stays in its set-up.
class CStalledListener
{
public:
    ~CStalledListener()
    {
        for (int fd : {m_filler, m_listener}) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    // The listener in the calling thread's namespace.
    bool Listen(const QHostAddress &address, quint16 port)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        const sockaddr_in where = Address(address, port);
        if (m_listener < 0
            || ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0
            || ::bind(m_listener, reinterpret_cast<const sockaddr *>(&where), sizeof(where)) != 0
            || ::listen(m_listener, 0) != 0) {
            m_error = Errno("cannot listen");
            return false;
        }
        return true;
    }

    // The connection that fills the queue, from the calling thread's
    // namespace; it is never accepted.
    bool Fill(const QHostAddress &address, quint16 port)
    {
        m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in where = Address(address, port);
        if (m_filler < 0
            || ::connect(m_filler, reinterpret_cast<const sockaddr *>(&where), sizeof(where))
                   != 0) {
            m_error = Errno("cannot fill the listener's queue");
            return false;
        }
        return true;
    }

    QString Error() const { return m_error; }

private:
    static sockaddr_in Address(const QHostAddress &address, quint16 port)
    {
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(address.toIPv4Address());
        return a;
    }

    int m_listener = -1;
    int m_filler = -1;
    QString m_error;
};

// The window and a scripted device on one of the two sites. The device on
// the first address answers; the one on the second only listens.
class CLinkBench
{
public:
    // Who takes the window's TCP connection: the device, or a listener
    // that leaves it in its set-up.
    enum class Tcp { Device, Stalled };

    explicit CLinkBench(bool onDevice, Tcp tcp = Tcp::Device)
        : m_onDevice(onDevice)
    {
        if (onDevice)
            MakeOnDevice(tcp);
        else
            MakeOnLoopback(tcp);
        if (!m_error.isEmpty())
            return;
        f = std::make_unique<MainWindowFixture>(true, MainWindowFixture::Link::AsInstalled);
        linkedwindow::RecordFrames(*peer, &frames);
        QObject::connect(peer.get(), &CDevicePeer::clientConnected, [this] { ++clients; });
    }
    ~CLinkBench()
    {
        if (f)
            f->window.reset();
        peer.reset();
        second.reset();
        m_stalled.reset();
        f.reset();
        m_loopback.reset();
        if (m_installed)
            CLinkEndpoints::InstallForTesting(m_previous);
    }
    CLinkBench(const CLinkBench &) = delete;
    CLinkBench &operator=(const CLinkBench &) = delete;

    QString Error() const { return m_error; }
    const CLinkEndpoints &Endpoints() const { return CLinkEndpoints::Current(); }
    QHostAddress First() const { return Endpoints().firstDevice; }
    QHostAddress Second() const { return Endpoints().secondDevice; }
    quint16 Port() const { return Endpoints().port; }
    // The window's address towards the first device.
    QHostAddress Desktop() const
    {
        return m_onDevice ? QHostAddress((First().toIPv4Address() & 0xFFFFFF00u) | 1u)
                          : kLoopbackDesktop;
    }

    // The window; it sends its discovery while it is built.
    MainWindow &Make() { return f->Make(); }
    MainWindow &W() { return *f->window; }

    // Until the link is up and the device has the whole greeting.
    bool WaitLinked() { return linkedwindow::WaitLinked(W(), frames); }

    // Sends a mark over the link and waits for it: what the window sent
    // before has arrived then.
    bool Mark()
    {
        const int before = frames.count(MarkFrame());
        return W().SendRequest(VSK_PKG_VERSION_REQUEST, linkedwindow::kMarkArgument)
               && QTest::qWaitFor([&] { return frames.count(MarkFrame()) > before; }, 10000);
    }

    // The frames the device gets from what act does.
    bool Collect(const std::function<void()> &act, QByteArrayList *out)
    {
        frames.clear();
        act();
        if (!Mark())
            return false;
        *out = frames.mid(0, frames.indexOf(MarkFrame()));
        return true;
    }

    // Until no datagram of the device waits for the window: a round trip
    // over the link, then an empty socket.
    bool Quiet()
    {
        QByteArrayList ignored;
        return Collect([] {}, &ignored)
               && QTest::qWaitFor([&] { return !W().DiscoverySocket().hasPendingDatagrams(); },
                                  5000);
    }

    int Discoveries(const CDevicePeer &at) const { return UdpTypes(at).count(VSK_PKG_DISCOVER); }

    std::unique_ptr<MainWindowFixture> f;
    std::unique_ptr<CDevicePeer> peer;   // the first device address
    std::unique_ptr<CDevicePeer> second; // the second one, silent
    QByteArrayList frames;               // as the device's server delivers them
    int clients = 0;                     // connections the device accepted

private:
    void MakeOnLoopback(Tcp tcp)
    {
        const QHostAddress first(QStringLiteral("127.0.0.2"));
        const QHostAddress secondAddress(QStringLiteral("127.0.0.3"));
        for (int attempt = 0; attempt < 10; ++attempt) {
            second.reset();
            peer.reset();
            m_stalled.reset();
            m_loopback.reset();
            // A port nobody holds, for TCP or UDP.
            quint16 port = 0;
            {
                QTcpServer probe;
                QUdpSocket udp;
                if (probe.listen(first) && udp.bind(QHostAddress::Any, probe.serverPort()))
                    port = probe.serverPort();
            }
            if (port == 0)
                continue;
            m_loopback = std::make_unique<ScopedLoopbackEndpoints>(port);
            if (tcp == Tcp::Stalled) {
                m_stalled = std::make_unique<CStalledListener>();
                if (!m_stalled->Listen(first, port) || !m_stalled->Fill(first, port))
                    continue;
            }
            peer = std::make_unique<CDevicePeer>(first, port, tcp == Tcp::Stalled ? 0 : port);
            second = std::make_unique<CDevicePeer>(secondAddress, port, port);
            second->answerDiscovery = false;
            if (peer->IsBound() && second->IsBound())
                return;
        }
        m_error = QStringLiteral("no loopback port for the device");
    }

    void MakeOnDevice(Tcp tcp)
    {
        m_product = CLinkEndpoints::Product();
        m_previous = CLinkEndpoints::InstallForTesting(&m_product);
        m_installed = true;
        const quint16 port = m_product.port;
        if (tcp == Tcp::Stalled)
            m_stalled = std::make_unique<CStalledListener>();
        const bool entered = RunInDeviceNamespace(
            [&] {
                if (m_stalled && !m_stalled->Listen(m_product.firstDevice, port))
                    return;
                peer = std::make_unique<CDevicePeer>(m_product.firstDevice, port,
                                                     tcp == Tcp::Stalled ? 0 : port);
                second = std::make_unique<CDevicePeer>(m_product.secondDevice, port, port);
            },
            &m_error);
        if (!entered)
            return;
        if (m_stalled && !m_stalled->Error().isEmpty()) {
            m_error = m_stalled->Error();
            return;
        }
        if (!peer || !peer->IsBound() || !second || !second->IsBound()) {
            m_error =
                QStringLiteral("the device cannot listen on its addresses, port %1").arg(port);
            return;
        }
        second->answerDiscovery = false;
        if (m_stalled && !m_stalled->Fill(m_product.firstDevice, port)) {
            m_error = m_stalled->Error();
            return;
        }
        // Link-layer addresses first: a datagram waiting for one leaves in
        // the order the answers come, not in the order it was sent. A port
        // nobody holds answers at once.
        for (const QHostAddress &address : {m_product.firstDevice, m_product.secondDevice}) {
            QTcpSocket resolve;
            resolve.connectToHost(address, 9);
            resolve.waitForConnected(5000);
        }
    }

    bool m_onDevice;
    QString m_error;
    std::unique_ptr<ScopedLoopbackEndpoints> m_loopback;
    CLinkEndpoints m_product;
    const CLinkEndpoints *m_previous = nullptr;
    bool m_installed = false;
    std::unique_ptr<CStalledListener> m_stalled;
};

// What a new link is sent after the clock.
QByteArrayList GreetingAfterClock()
{
    return {
        DevicePackage::Request(VSK_PKG_VERSION_REQUEST, 0),
        DevicePackage::Request(VSK_PKG_SESSION_REQUEST, 0),
        DevicePackage::Request(VSK_PKG_LABELS_REFRESH, 0),
        DevicePackage::FilePackage(VSK_PKG_SELECT_NET, 0, QString()),
        Control(VSK_CTRL_WARMUP_TIME, 0),
        Control(VSK_CTRL_COOLDOWN_TIME, 0),
        Control(VSK_CTRL_BLINK_PERIOD, 0),
        Control(VSK_CTRL_CONNECTED, 0),
        DevicePackage::Request(VSK_PKG_TEST_MODE, 0),
    };
}

// One whole greeting (the clock as it came) and the mark behind it.
QByteArrayList OneGreeting(const QByteArrayList &got)
{
    QByteArrayList expected{got.value(0)};
    expected << GreetingAfterClock() << MarkFrame();
    return expected;
}

void AddSites()
{
    QTest::addColumn<bool>("onDevice");
    QTest::newRow("loopback") << false;
    QTest::newRow("device addresses") << true;
}

// The bench of the row's site; the device's row needs the device namespace.
#define LINK_BENCH(name, ...)                                                                      \
    QFETCH(bool, onDevice);                                                                        \
    if (onDevice)                                                                                  \
        ZERAK_NEED_DEVICE_NAMESPACE();                                                             \
    CLinkBench name(onDevice, ##__VA_ARGS__);                                                      \
    QVERIFY2(name.Error().isEmpty(), qPrintable(name.Error()))

} // namespace

class TestMainWindowLink : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void discoveryHandshake_data() { AddSites(); }
    void discoveryHandshake();
    void firstPackages_data() { AddSites(); }
    void firstPackages();
    void answersOfTheDevice_data();
    void answersOfTheDevice();
    void statusKeepsTheLink_data() { AddSites(); }
    void statusKeepsTheLink();
    void silenceDropsTheLink_data() { AddSites(); }
    void silenceDropsTheLink();
    void slowConnectSurvivesSupervision_data() { AddSites(); }
    void slowConnectSurvivesSupervision();
    void connectAction_data();
    void connectAction();
    void announcementWhileConnected_data() { AddSites(); }
    void announcementWhileConnected();
    void disconnectStopsTheSearch_data();
    void disconnectStopsTheSearch();
    void connectionUpAfterDisconnect_data() { AddSites(); }
    void connectionUpAfterDisconnect();
    void deviceActions_data();
    void deviceActions();
};

void TestMainWindowLink::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
}

void TestMainWindowLink::discoveryHandshake()
{
    LINK_BENCH(b);
    CWireTap tap(b.Desktop(), b.Port());
    if (!tap.IsOpen())
        QSKIP(qPrintable(QStringLiteral("cannot watch the link: ") + tap.Error()));

    MainWindow &w = b.Make();
    QVERIFY(b.WaitLinked());

    // On the wire: discovery to both addresses, the first one first, then
    // the first device's answer, the confirmation and its announcement.
    QTRY_VERIFY_WITH_TIMEOUT(tap.Datagrams().size() >= 5, 5000);
    const auto arrow = [&](const CWireTap::Datagram &d) {
        for (const QHostAddress &device : {b.First(), b.Second()}) {
            if (d.to == device)
                return QStringLiteral("%1 -> %2").arg(d.type).arg(device.toString());
            if (d.from == device)
                return QStringLiteral("%1 <- %2").arg(d.type).arg(device.toString());
        }
        return QStringLiteral("%1 %2 -> %3").arg(d.type).arg(d.from.toString(), d.to.toString());
    };
    QStringList wire;
    for (const CWireTap::Datagram &d : tap.Datagrams().mid(0, 5))
        wire << arrow(d);
    const QString first = b.First().toString();
    QCOMPARE(wire, QStringList({"1 -> " + first, "1 -> " + b.Second().toString(), "2 <- " + first,
                                "3 -> " + first, "4 <- " + first}));
    for (const CWireTap::Datagram &d : tap.Datagrams().mid(0, 5)) {
        if (d.to == b.First())
            QCOMPARE(d.from, b.Desktop());
    }

    // The devices saw the same, from the window's port: the link's port
    // where the device lives in a namespace of its own. On loopback the
    // device holds that port already and the window's socket gets one from
    // the system.
    QCOMPARE(UdpTypes(*b.peer), QList<qint32>({VSK_PKG_DISCOVER, VSK_PKG_DISCOVER_CONFIRM}));
    QCOMPARE(UdpTypes(*b.second), QList<qint32>({VSK_PKG_DISCOVER}));
    if (onDevice)
        QCOMPARE(w.DiscoverySocket().localPort(), kDevicePort);
    for (const CDevicePeer::Received &r : b.peer->Packages()) {
        if (r.channel == CDevicePeer::Udp) {
            QCOMPARE(r.sender, b.Desktop());
            QCOMPARE(r.senderPort, w.DiscoverySocket().localPort());
        }
    }

    QVERIFY(w.Link().Up());
    QVERIFY(w.Link().Announced());
    QVERIFY(w.Form()->actionConnect_Vesk->isChecked());
    QVERIFY(w.Client().IsConnected());
    QCOMPARE(w.Client().Socket()->peerAddress(), b.First());
    QCOMPARE(w.Client().Socket()->peerPort(), b.Port());
    QCOMPARE(b.clients, 1);
    QCOMPARE(b.second->Packages().size(), 1);
}

void TestMainWindowLink::firstPackages()
{
    LINK_BENCH(b);
    MainWindow &w = b.Make();
    QVERIFY(b.WaitLinked());
    QVERIFY(w.Link().Up());
    QVERIFY(w.Form()->actionConnect_Vesk->isChecked());

    const QByteArrayList got = b.frames.mid(0, 10);
    QCOMPARE(got.size(), 10);
    // The desktop's clock as a command line for the device, minutes only.
    const DevicePackage clock = DecodePackage(got[0]);
    QCOMPARE(clock.type, qint32(VSK_PKG_SET_CLOCK));
    QCOMPARE(clock.a, 0);
    QCOMPARE(clock.b, 0);
    const FilePayload *file = std::get_if<FilePayload>(&clock.payload);
    QVERIFY(file);
    QVERIFY(!file->hasData);
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral(R"re(^date --set "(\d{4}-\d{2}-\d{2} \d{2}:\d{2})"$)re"))
            .match(file->text);
    QVERIFY2(match.hasMatch(), qPrintable(file->text));
    const QDateTime when =
        QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd hh:mm"));
    QVERIFY2(when.isValid(), qPrintable(file->text));
    QVERIFY(qAbs(when.secsTo(QDateTime::currentDateTime())) < 300);
    QCOMPARE(got[0], DevicePackage::SetClockPackage(when));

    QCOMPARE(got.mid(1), GreetingAfterClock());

    // As the device read them.
    QList<qint32> types;
    QList<qint32> controls;
    for (const CDevicePeer::Received &r : b.peer->Packages()) {
        if (r.channel != CDevicePeer::Tcp)
            continue;
        QCOMPARE(r.status, DevicePackage::ReadOk);
        types << r.package.type;
        if (r.package.type == VSK_PKG_DEVICE_CONTROL) {
            controls << r.package.b;
            const auto *p = std::get_if<DeviceControlPayload>(&r.package.payload);
            QVERIFY(p);
            QCOMPARE(p->value, 0);
            QCOMPARE(p->text, QString());
        }
    }
    QCOMPARE(types.mid(0, 10), QList<qint32>({38, 16, 24, 19, 20, 29, 29, 29, 29, 48}));
    QCOMPARE(controls.mid(0, 4), QList<qint32>({14, 15, 16, 17}));
    QCOMPARE(b.peer->PackagesOfType(VSK_PKG_TEST_MODE).first().package.b, 0);
}

void TestMainWindowLink::answersOfTheDevice_data()
{
    QTest::addColumn<bool>("onDevice");
    QTest::addColumn<int>("warmUp"); // the device's times; -1 keeps the peer's own
    QTest::addColumn<int>("coolDown");
    QTest::addColumn<int>("blink");
    QTest::addColumn<QStringList>("checked"); // the time actions checked after
    for (bool onDevice : {false, true}) {
        const QByteArray site = onDevice ? "device addresses" : "loopback";
        QTest::newRow((site + ", the peer's own times").constData())
            << onDevice << -1 << -1 << -1
            << QStringList{"action15_min", "action_cool_10_min", "actionLaserBlink_500"};
        QTest::newRow((site + ", other times").constData())
            << onDevice << 420 << 1800 << 200
            << QStringList{"action7_min", "action_cool_30_min", "actionLaserBlink_200"};
    }
}

void TestMainWindowLink::answersOfTheDevice()
{
    QFETCH(int, warmUp);
    QFETCH(int, coolDown);
    QFETCH(int, blink);
    QFETCH(QStringList, checked);
    LINK_BENCH(b);
    if (warmUp >= 0) {
        b.peer->warmUpTime = warmUp;
        b.peer->coolDownTime = coolDown;
        b.peer->blinkPeriod = blink;
        b.peer->versionText = QStringLiteral("other 2.3");
        b.peer->detectors = QStringList{QStringLiteral("btnNet1|Quartz|net:Quartz"),
                                        QStringLiteral("btnNet3|Wool|pls:Wool")};
    }
    MainWindow &w = b.Make();
    Ui::MainWindow *ui = w.Form();
    QVERIFY(b.WaitLinked());

    QTRY_COMPARE_WITH_TIMEOUT(w.VersionText(), b.peer->versionText + QLatin1Char('\n'), 5000);
    const auto checkedAction = [&](QActionGroup *group) {
        QAction *a = group->checkedAction();
        return a ? a->objectName() : QString();
    };
    QActionGroup *warmUpGroup = ui->action15_min->actionGroup();
    QActionGroup *coolDownGroup = ui->action_cool_10_min->actionGroup();
    QActionGroup *blinkGroup = ui->actionLaserBlink_500->actionGroup();
    QVERIFY(warmUpGroup && coolDownGroup && blinkGroup);
    QTRY_COMPARE_WITH_TIMEOUT(QStringList({checkedAction(warmUpGroup), checkedAction(coolDownGroup),
                                           checkedAction(blinkGroup)}),
                              checked, 5000);

    // The remote net buttons take the device's titles and detectors.
    for (const QString &entry : b.peer->detectors) {
        const QStringList fields = entry.split(QLatin1Char('|'));
        const QString name =
            QString(fields[0]).replace(QStringLiteral("btnNet"), QStringLiteral("btnRemoteNet"));
        auto *button = w.findChild<QPushButton *>(name);
        QVERIFY2(button, qPrintable(name));
        QTRY_COMPARE_WITH_TIMEOUT(button->text(), fields[1], 5000);
        QCOMPARE(button->property("DETECTOR").toString(), fields[2]);
    }

    // None of the answers is sent back, and no time is set on the device:
    // after the greeting, only the mark.
    QVERIFY(b.Mark());
    QCOMPARE(b.frames.size(), 11);
    QCOMPARE(b.frames.last(), MarkFrame());
    QCOMPARE(b.peer->PackagesOfType(VSK_PKG_DEVICE_CONTROL).size(), 4);
    QCOMPARE(b.f->ui.questions.size(), 0);
}

void TestMainWindowLink::statusKeepsTheLink()
{
    LINK_BENCH(b);
    MainWindow &w = b.Make();
    QVERIFY(b.WaitLinked());
    QSignalSpy datagrams(&w.DiscoverySocket(), &QUdpSocket::readyRead);
    b.peer->SetStatusInterval(kStatusMs);

    // 10 s between statuses, four times the silence limit in all.
    for (int round = 0; round < 10; ++round) {
        b.f->clock.AdvanceUs(9 * kSecondUs);
        const int seen = datagrams.count();
        QVERIFY(QTest::qWaitFor([&] { return datagrams.count() > seen; }, 5000));
        b.f->timers.Advance(1000);
        QVERIFY2(w.Link().Up(), qPrintable(QStringLiteral("round %1").arg(round)));
    }
    QVERIFY(w.Form()->actionConnect_Vesk->isChecked());
    QVERIFY(w.Client().IsConnected());
    QVERIFY(b.peer->StatusSent() >= 10);
    QCOMPARE(b.clients, 1);
    QCOMPARE(b.Discoveries(*b.peer), 1);
}

void TestMainWindowLink::silenceDropsTheLink()
{
    LINK_BENCH(b);
    MainWindow &w = b.Make();
    Ui::MainWindow *ui = w.Form();
    QVERIFY(b.WaitLinked());
    // The device reports its net, which checks its button.
    QTRY_COMPARE_WITH_TIMEOUT(ui->btnRemoteNet1->property("DETECTOR").toString(),
                              QStringLiteral("pls:Nylon"), 5000);
    QVERIFY(b.peer->SendPackage(
        DevicePackage::FilePackage(VSK_PKG_DETECTOR, 0, QStringLiteral("pls:Nylon"))));
    QTRY_VERIFY_WITH_TIMEOUT(ui->btnRemoteNet1->isChecked(), 5000);
    QSignalSpy datagrams(&w.DiscoverySocket(), &QUdpSocket::readyRead);
    b.peer->SetStatusInterval(kStatusMs);
    QVERIFY(QTest::qWaitFor([&] { return datagrams.count() >= 2; }, 5000));

    // The device goes silent; whatever it sent has been taken.
    b.peer->SetStatusInterval(0);
    QVERIFY(b.Quiet());
    b.peer->answerDiscovery = false;
    const int discoveries = b.Discoveries(*b.peer);
    const int elsewhere = b.Discoveries(*b.second);

    b.f->clock.AdvanceUs(23 * kSecondUs);
    b.f->timers.Advance(1000);
    QVERIFY(w.Link().Up());
    QVERIFY(w.Client().IsConnected());
    b.f->clock.AdvanceUs(2 * kSecondUs);
    b.f->timers.Advance(1000); // 27 s of silence
    QVERIFY(!w.Link().Up());
    QVERIFY(!ui->actionConnect_Vesk->isChecked());
    QVERIFY(!w.Client().IsConnected());
    QVERIFY(!ui->btnRemoteNet1->isChecked());

    // The search starts again at once, at both addresses, and every 3 s
    // while nobody answers.
    QTRY_COMPARE_WITH_TIMEOUT(b.Discoveries(*b.peer), discoveries + 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(b.Discoveries(*b.second), elsewhere + 1, 5000);
    b.f->timers.Advance(2000);
    // Status now finds the link down: the device has not announced itself
    // since the search began.
    const int seen = datagrams.count();
    b.peer->SetDesktop(b.Desktop(), w.DiscoverySocket().localPort());
    b.peer->SendDatagram(DevicePackage::StatusPackage(true));
    QVERIFY(QTest::qWaitFor([&] { return datagrams.count() > seen; }, 5000));
    QVERIFY(!w.Link().Up());
    QCOMPARE(b.Discoveries(*b.peer), discoveries + 1);
    b.f->timers.Advance(1000);
    QTRY_COMPARE_WITH_TIMEOUT(b.Discoveries(*b.peer), discoveries + 2, 5000);
    QVERIFY(!w.Link().Up());

    // Once the device answers, a new connection with a new greeting.
    b.peer->answerDiscovery = true;
    b.f->timers.Advance(3000);
    QVERIFY(QTest::qWaitFor(
        [&] { return w.Link().Up() && b.peer->PackagesOfType(VSK_PKG_TEST_MODE).size() == 2; },
        10000));
    QVERIFY(ui->actionConnect_Vesk->isChecked());
    QCOMPARE(b.clients, 2);
    QCOMPARE(b.peer->PackagesOfType(VSK_PKG_SET_CLOCK).size(), 2);
}

void TestMainWindowLink::slowConnectSurvivesSupervision()
{
    LINK_BENCH(b, CLinkBench::Tcp::Stalled);
    MainWindow &w = b.Make();
    QTRY_VERIFY_WITH_TIMEOUT(w.Link().Up(), 10000);
    QTcpSocket *socket = w.Client().Socket();
    QVERIFY(socket);

    // A status round trip gives the connection time to come up, which it
    // cannot; the status restarts the link watch.
    QSignalSpy datagrams(&w.DiscoverySocket(), &QUdpSocket::readyRead);
    b.peer->SendDatagram(DevicePackage::StatusPackage(true));
    QVERIFY(datagrams.wait(5000));
    QCOMPARE(socket->state(), QAbstractSocket::ConnectingState);

    b.f->timers.Advance(1000);
    QVERIFY(w.Link().Up());
    QCOMPARE(socket->state(), QAbstractSocket::ConnectingState);
    QVERIFY(w.Form()->actionConnect_Vesk->isChecked());
    const int discoveries = b.Discoveries(*b.peer);
    b.f->timers.Advance(1000);
    QVERIFY(w.Link().Up());
    QCOMPARE(socket->state(), QAbstractSocket::ConnectingState);

    // The silence limit holds for it as for a connected one.
    b.f->clock.AdvanceUs(24 * kSecondUs);
    b.f->timers.Advance(1000);
    QVERIFY(!w.Link().Up());
    QVERIFY(!w.Form()->actionConnect_Vesk->isChecked());
    QVERIFY(!socket->isOpen());

    // The search finds the device again, which announces itself; a link
    // that is up needs a connection that can carry packages.
    QTRY_VERIFY_WITH_TIMEOUT(b.Discoveries(*b.peer) > discoveries, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(w.Link().Up(), 5000);
    QVERIFY(socket->isOpen());
    QCOMPARE(b.clients, 0);
    QCOMPARE(b.f->ui.questions.size(), 0);
}

void TestMainWindowLink::connectAction_data()
{
    QTest::addColumn<bool>("onDevice");
    QTest::addColumn<int>("offMs"); // how long the link stays off, under the silence limit
    for (bool onDevice : {false, true}) {
        const QByteArray site = onDevice ? "device addresses, " : "loopback, ";
        for (int offMs : {1300, 5300, 24000})
            QTest::newRow((site + QByteArray::number(offMs) + " ms off").constData())
                << onDevice << offMs;
    }
}

void TestMainWindowLink::connectAction()
{
    QFETCH(int, offMs);
    LINK_BENCH(b);
    MainWindow &w = b.Make();
    Ui::MainWindow *ui = w.Form();
    QVERIFY(b.WaitLinked());
    QTRY_VERIFY_WITH_TIMEOUT(!w.VersionText().isEmpty(), 5000);
    QAction *connectAction = ui->actionConnect_Vesk;
    QVERIFY(connectAction->isChecked());

    // Off: the link flag and the connection go at once.
    connectAction->trigger();
    QVERIFY(!connectAction->isChecked());
    QVERIFY(!w.Link().Up());
    QVERIFY(!w.Link().AutoReconnect());
    QVERIFY(!w.Client().IsConnected());
    QCOMPARE(w.Client().Socket()->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(w.VersionText().isEmpty());

    // A device action warns and sends nothing.
    QByteArrayList sent;
    ui->actionGoHome->trigger();
    QCOMPARE(NoDeviceWarnings(b.f->ui), 1);
    QCOMPARE(b.f->ui.questions.size(), 1);

    // Nothing is retried while it is off.
    const int discoveries = b.Discoveries(*b.peer);
    b.f->clock.AdvanceUs(qint64(offMs) * 1000);
    b.f->timers.Advance(offMs);
    QCoreApplication::processEvents();
    QCOMPARE(b.Discoveries(*b.peer), discoveries);
    QVERIFY(!w.Link().Up());
    QVERIFY(!connectAction->isChecked());

    // On again: the search starts at once, and the new link gets the whole
    // set-up on a new connection, once.
    b.frames.clear();
    connectAction->trigger();
    QVERIFY(w.Link().AutoReconnect());
    QTRY_COMPARE_WITH_TIMEOUT(b.Discoveries(*b.peer), discoveries + 1, 5000);
    QVERIFY(b.WaitLinked());
    QVERIFY(connectAction->isChecked());
    QVERIFY(b.Mark());
    QCOMPARE(DecodePackage(b.frames.value(0)).type, qint32(VSK_PKG_SET_CLOCK));
    QCOMPARE(b.frames, OneGreeting(b.frames));
    QCOMPARE(b.clients, 2);
    QTRY_COMPARE_WITH_TIMEOUT(w.VersionText(), b.peer->versionText + QLatin1Char('\n'), 5000);
    QVERIFY(b.Collect([&] { ui->actionGoHome->trigger(); }, &sent));
    QCOMPARE(sent, QByteArrayList{Control(VSK_CTRL_GO_HOME, 0)});
    QCOMPARE(NoDeviceWarnings(b.f->ui), 1);
}

void TestMainWindowLink::announcementWhileConnected()
{
    LINK_BENCH(b);
    MainWindow &w = b.Make();
    QVERIFY(b.WaitLinked());
    QTcpSocket *socket = w.Client().Socket();
    QSignalSpy datagrams(&w.DiscoverySocket(), &QUdpSocket::readyRead);

    b.f->clock.AdvanceUs(20 * kSecondUs);
    b.peer->Announce();
    QVERIFY(datagrams.wait(5000));
    // No new connection is started: the socket is still the open one.
    QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);

    // The announcement restarted the watch: 27 s after the link came up,
    // 7 s after the announcement.
    b.f->clock.AdvanceUs(6 * kSecondUs);
    b.f->timers.Advance(1000);
    QVERIFY(w.Link().Up());
    QByteArrayList sent;
    QVERIFY(b.Collect([] {}, &sent));
    QCOMPARE(sent, QByteArrayList());
    QCOMPARE(b.clients, 1);
    QCOMPARE(b.peer->PackagesOfType(VSK_PKG_SET_CLOCK).size(), 1);
    QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
}

void TestMainWindowLink::disconnectStopsTheSearch_data()
{
    QTest::addColumn<bool>("onDevice");
    QTest::addColumn<bool>("atStartUp"); // the search of the start, or after a drop
    for (bool onDevice : {false, true}) {
        const QByteArray site = onDevice ? "device addresses, " : "loopback, ";
        QTest::newRow((site + "at start-up").constData()) << onDevice << true;
        QTest::newRow((site + "after a drop").constData()) << onDevice << false;
    }
}

void TestMainWindowLink::disconnectStopsTheSearch()
{
    QFETCH(bool, atStartUp);
    LINK_BENCH(b);
    MainWindow *window = nullptr;
    if (atStartUp) {
        // No device answers: the first supervision step starts the search.
        b.peer->answerDiscovery = false;
        window = &b.Make();
        b.f->timers.Advance(1000);
    } else {
        // A device gone silent is dropped, and the search starts.
        window = &b.Make();
        QVERIFY(b.WaitLinked());
        b.peer->answerDiscovery = false;
        b.f->clock.AdvanceUs(26 * kSecondUs);
        b.f->timers.Advance(1000);
    }
    MainWindow &w = *window;
    QAction *connectAction = w.Form()->actionConnect_Vesk;
    QVERIFY(!w.Link().Up());
    QVERIFY(!connectAction->isChecked());
    QTRY_COMPARE_WITH_TIMEOUT(b.Discoveries(*b.peer), 2, 5000);
    const int clients = b.clients;

    // While the next step of the search is armed the operator checks
    // Connect on and off; then the device answers again.
    connectAction->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(b.Discoveries(*b.peer), 3, 5000);
    connectAction->trigger();
    QVERIFY(!connectAction->isChecked());
    b.peer->answerDiscovery = true;
    b.f->timers.Advance(10000);
    // Nothing searches: no port bound, no discovery, no connection.
    QCOMPARE(w.DiscoverySocket().state(), QAbstractSocket::UnconnectedState);
    QVERIFY(w.Link().Off());
    QVERIFY(!w.Link().AutoReconnect());
    QVERIFY(!w.Link().Up());
    QVERIFY(!connectAction->isChecked());
    QCoreApplication::processEvents();
    QCOMPARE(b.Discoveries(*b.peer), 3);
    QCOMPARE(b.clients, clients);

    // Connect searches again, every 3 s while nobody answers. Off and on
    // again before the step armed then: one search goes on, not two.
    b.peer->answerDiscovery = false;
    connectAction->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(b.Discoveries(*b.peer), 4, 5000);
    b.f->timers.Advance(1000);
    QTRY_COMPARE_WITH_TIMEOUT(b.Discoveries(*b.peer), 5, 5000);
    connectAction->trigger();
    connectAction->trigger();
    QVERIFY(connectAction->isChecked());
    QTRY_COMPARE_WITH_TIMEOUT(b.Discoveries(*b.peer), 6, 5000);
    b.f->timers.Advance(1000);
    QTRY_COMPARE_WITH_TIMEOUT(b.Discoveries(*b.peer), 7, 5000);
    b.f->timers.Advance(3000);
    QTRY_COMPARE_WITH_TIMEOUT(b.Discoveries(*b.peer), 8, 5000);

    // The device answers the next step; the link comes up as ever.
    b.peer->answerDiscovery = true;
    b.frames.clear();
    b.f->timers.Advance(3000);
    QVERIFY(b.WaitLinked());
    QVERIFY(connectAction->isChecked());
    QCOMPARE(b.Discoveries(*b.peer), 9);
    QCOMPARE(b.clients, clients + 1);
    QCOMPARE(NoDeviceWarnings(b.f->ui), 0);
}

void TestMainWindowLink::connectionUpAfterDisconnect()
{
    LINK_BENCH(b);
    MainWindow &w = b.Make();
    // The operator disconnects as soon as the device has announced itself,
    // while the connection to it is being set up.
    bool disconnected = false;
    QObject::connect(&w.DiscoverySocket(), &QUdpSocket::readyRead, &w, [&] {
        if (w.Link().Up() && !disconnected) {
            disconnected = true;
            QVERIFY(!w.Client().IsConnected());
            w.Form()->actionConnect_Vesk->trigger();
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(disconnected, 10000);

    // The connection is given up with the link: it carries nothing.
    QCOMPARE(w.Client().Socket()->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(!w.Client().IsConnected());
    QCOMPARE(b.f->ui.questions.size(), 0);
    QVERIFY(!w.Link().Up());
    QVERIFY(!w.Form()->actionConnect_Vesk->isChecked());

    // Connect: the link comes up on a connection of its own, set up whole,
    // once.
    w.Form()->actionConnect_Vesk->trigger();
    QVERIFY(b.WaitLinked());
    QVERIFY(b.Mark());
    QCOMPARE(DecodePackage(b.frames.value(0)).type, qint32(VSK_PKG_SET_CLOCK));
    QCOMPARE(b.frames, OneGreeting(b.frames));
    QCOMPARE(b.f->ui.questions.size(), 0);
}

void TestMainWindowLink::deviceActions_data()
{
    QTest::addColumn<bool>("onDevice");
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("state"); // checked state; -1: triggered or clicked
    QTest::addColumn<QByteArrayList>("sent");
    for (bool onDevice : {false, true}) {
        const QByteArray site = onDevice ? "device addresses: " : "loopback: ";
        const auto row = [&](const char *name, const char *object, int state,
                             const QByteArrayList &sent) {
            QTest::newRow((site + name).constData())
                << onDevice << QString::fromLatin1(object) << state << sent;
        };
        row("go home", "actionGoHome", -1, {Control(VSK_CTRL_GO_HOME, 0)});
        row("motor on", "actionEnableMotor", 1, {Control(VSK_CTRL_ENABLE_MOTOR, 1)});
        row("laser on", "actionToggle_Laser", 1, {Control(VSK_CTRL_LASER, 1)});
        row("laser off", "actionToggle_Laser", 0, {Control(VSK_CTRL_LASER, 0)});
        row("check scan area", "actionCheckScanArea", -1,
            {linkedwindow::DefaultScanParameters(), Control(VSK_CTRL_AREA, 0)});
        // The button's detector is the one the device named.
        row("the device's net", "btnRemoteNet1", -1,
            {DevicePackage::FilePackage(VSK_PKG_SELECT_NET, 0, QStringLiteral("net:Quartz"))});
    }
}

void TestMainWindowLink::deviceActions()
{
    QFETCH(QString, object);
    QFETCH(int, state);
    QFETCH(QByteArrayList, sent);
    LINK_BENCH(b);
    b.peer->detectors = QStringList{QStringLiteral("btnNet1|Quartz|net:Quartz")};
    MainWindow &w = b.Make();
    QVERIFY(b.WaitLinked());
    QTRY_COMPARE_WITH_TIMEOUT(w.Form()->btnRemoteNet1->property("DETECTOR").toString(),
                              QStringLiteral("net:Quartz"), 5000);

    QByteArrayList got;
    QVERIFY(b.Collect([&] { Fire(w, object, state); }, &got));
    QCOMPARE(got, sent);
    QCOMPARE(b.f->ui.questions.size(), 0);
}

#undef LINK_BENCH
#include "tst_mainwindowlink.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowLink)
