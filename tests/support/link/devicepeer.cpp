#include "tests/support/link/devicepeer.h"

#include "link/linkendpoints.h"
#include "link/packagereader.h"
#include "link/zerakserver.h"

#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QUdpSocket>

namespace {

// The desktop's end of a device link: host 1 of the device address's /24.
QHostAddress DesktopEndOf(const QHostAddress &device)
{
    return QHostAddress((device.toIPv4Address() & 0xFFFFFF00u) | 1u);
}

// A device address, or another host on one of the device's links (a
// stranger the desktop never looked for), never the desktop's end. All of
// them exist only in the device namespace.
bool IsDeviceLinkAddress(const QHostAddress &address)
{
    const CLinkEndpoints product = CLinkEndpoints::Product();
    const quint32 host = address.toIPv4Address() & 0xFFu;
    for (const QHostAddress &device : {product.firstDevice, product.secondDevice}) {
        if (address.isInSubnet(device, 24) && host > 1 && host < 0xFFu)
            return true;
    }
    return false;
}

} // namespace

CDevicePeer::CDevicePeer(const QHostAddress &address, quint16 udpPort, quint16 tcpPort,
                         QObject *parent)
    : QObject(parent)
    , m_address(address)
    , m_udp(new QUdpSocket(this))
{
    qRegisterMetaType<CDevicePeer::Received>();
    if (!address.isLoopback() && !IsDeviceLinkAddress(address))
        qFatal("CDevicePeer binds to loopback or to a device link address only");

    // The server listens where the link's endpoints say; the peer's own
    // address is put there for the time of its construction.
    CLinkEndpoints endpoints = CLinkEndpoints::Current();
    endpoints.listenAddress = address;
    const CLinkEndpoints *previous = CLinkEndpoints::InstallForTesting(&endpoints);
    m_server = new CZerakServer(tcpPort, this);
    CLinkEndpoints::InstallForTesting(previous);

    m_udp->bind(address, udpPort);
    connect(m_udp, &QUdpSocket::readyRead, this, &CDevicePeer::OnDatagrams);
    connect(m_server, &CZerakServer::packedReceived, this, &CDevicePeer::OnFrame);
    connect(m_server, &CZerakServer::connected, this, &CDevicePeer::clientConnected);
    connect(&m_statusTimer, &QTimer::timeout, this, &CDevicePeer::OnStatusTimer);
}

CDevicePeer::~CDevicePeer() = default;

bool CDevicePeer::IsBound() const
{
    return m_udp->state() == QAbstractSocket::BoundState && m_server->IsListening();
}

quint16 CDevicePeer::UdpPort() const
{
    return m_udp->localPort();
}

quint16 CDevicePeer::TcpPort() const
{
    return m_server->Port();
}

void CDevicePeer::SetDesktop(const QHostAddress &address, quint16 port)
{
    if (!MaySendTo(address))
        return;
    m_desktop = address;
    m_desktopPort = port;
}

void CDevicePeer::Announce()
{
    SendDatagram(DevicePackage::FilePackage(VSK_PKG_CONNECTED, 0, deviceNumber));
}

void CDevicePeer::SetStatusInterval(int intervalMs, bool flag)
{
    m_statusFlag = flag;
    if (intervalMs <= 0) {
        m_statusTimer.stop();
        return;
    }
    m_statusTimer.start(intervalMs);
}

bool CDevicePeer::SendPackage(const QByteArray &package)
{
    return m_server->Send(package);
}

void CDevicePeer::SendRaw(const QByteArray &bytes)
{
    m_server->Write(bytes);
    if (QTcpSocket *client = m_server->Client())
        client->flush();
}

void CDevicePeer::SendDatagram(const QByteArray &datagram)
{
    // Never anywhere but loopback or the desktop's end of the peer's link.
    if (m_desktop.isNull() || !MaySendTo(m_desktop))
        return;
    m_udp->writeDatagram(datagram, m_desktop, m_desktopPort);
}

void CDevicePeer::CloseClient()
{
    m_server->CloseClient();
}

QList<CDevicePeer::Received> CDevicePeer::PackagesOfType(qint32 type) const
{
    QList<Received> out;
    for (const Received &r : m_received) {
        if (r.package.type == type)
            out.append(r);
    }
    return out;
}

void CDevicePeer::OnDatagrams()
{
    while (m_udp->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_udp->receiveDatagram();
        Record(Udp, datagram.data(), datagram.senderAddress(), quint16(datagram.senderPort()));
    }
}

void CDevicePeer::OnFrame(QTcpSocket *client, QByteArray payload)
{
    Record(Tcp, payload, client ? client->peerAddress() : QHostAddress(),
           client ? client->peerPort() : 0);
}

void CDevicePeer::OnStatusTimer()
{
    SendDatagram(DevicePackage::StatusPackage(m_statusFlag));
    ++m_statusSent;
}

void CDevicePeer::Record(Channel channel, const QByteArray &data, const QHostAddress &sender,
                         quint16 senderPort)
{
    // Every package of the data is recorded, and only looked at: command
    // lines (types 37 and 38) are kept as text, never run.
    CPackageReader in(data);
    do {
        Received r;
        r.channel = channel;
        r.sender = sender;
        r.senderPort = senderPort;
        r.status = DevicePackage::Read(in, r.package);
        m_received.append(r);
        emit packageReceived(r);
        if (r.status != DevicePackage::ReadOk)
            break;
        if (channel == Udp)
            Answer(r.package, sender, senderPort);
        else
            AnswerSetUp(r.package);
    } while (!in.AtEnd());
}

void CDevicePeer::Answer(const DevicePackage &package, const QHostAddress &sender,
                         quint16 senderPort)
{
    if (!answerDiscovery || !MaySendTo(sender))
        return;
    if (package.type == VSK_PKG_DISCOVER) {
        SetDesktop(sender, senderPort);
        SendDatagram(DevicePackage::FilePackage(VSK_PKG_DISCOVER_ANSWER, 0, modelNumber));
    } else if (package.type == VSK_PKG_DISCOVER_CONFIRM) {
        SetDesktop(sender, senderPort);
        Announce();
    }
}

void CDevicePeer::AnswerSetUp(const DevicePackage &package)
{
    if (!answerSetUp)
        return;
    switch (package.type) {
    case VSK_PKG_VERSION_REQUEST:
        SendPackage(
            DevicePackage::FilePackage(VSK_PKG_VERSION, 0, versionText + QLatin1Char('\n')));
        break;
    case VSK_PKG_SESSION_REQUEST:
        SendPackage(DevicePackage::DetectorsPackage(detectors));
        break;
    case VSK_PKG_DEVICE_CONTROL: {
        // A device control asking for a time gets the time in the same command.
        const qint32 command = package.b;
        const qint32 value = command == VSK_CTRL_WARMUP_TIME     ? warmUpTime
                             : command == VSK_CTRL_COOLDOWN_TIME ? coolDownTime
                             : command == VSK_CTRL_BLINK_PERIOD  ? blinkPeriod
                                                                 : -1;
        if (value >= 0)
            SendPackage(DevicePackage::DeviceControlPackage(command, value, QString()));
        break;
    }
    default:
        // Request 19 and the rest of the set-up need no answer.
        break;
    }
}

bool CDevicePeer::MaySendTo(const QHostAddress &address) const
{
    if (m_address.isLoopback())
        return address.isLoopback();
    return address == DesktopEndOf(m_address);
}
