#pragma once

#include "link/devicepackage.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

class CZerakServer;
class QTcpSocket;
class QUdpSocket;

// A scripted device for tests: the far end of discovery, status datagrams
// and the framed TCP link. It answers discovery, announces itself, answers
// what the desktop asks when it connects, sends status at a set interval,
// records every package it gets and sends scripted packages or raw bytes on
// command. It executes nothing.
//
// It lives on loopback, or on one of the device's own link addresses
// (192.168.7.2, 192.168.8.2), which exist only in the device namespace of
// scripts/lib.sh in_device_net (tests/support/devicenamespace.h), or on
// another host of those links that a test added there (a stranger,
// tests/support/link/linkaddress.h). It sends only to loopback, or to the
// desktop's end of its own link (192.168.7.1, 192.168.8.1).
class CDevicePeer : public QObject
{
    Q_OBJECT

public:
    enum Channel { Udp, Tcp };

    struct Received
    {
        Channel channel = Udp;
        QHostAddress sender;
        quint16 senderPort = 0;
        DevicePackage::ReadStatus status = DevicePackage::ReadOk;
        DevicePackage package;
    };

    // Binds its UDP socket and its TCP server to address (a loopback address
    // or a device link address; anything else aborts). Port 0 lets the
    // system choose; see UdpPort and TcpPort.
    explicit CDevicePeer(const QHostAddress &address, quint16 udpPort = 0, quint16 tcpPort = 0,
                         QObject *parent = nullptr);
    ~CDevicePeer() override;

    bool IsBound() const;
    quint16 UdpPort() const;
    quint16 TcpPort() const;
    CZerakServer &Server() { return *m_server; }

    // Texts of the discovery answer (type 2) and the connected package (4).
    QString modelNumber = QStringLiteral("7");
    QString deviceNumber = QStringLiteral("1001");
    // When clear, discovery is recorded but not answered.
    bool answerDiscovery = true;

    // What it tells a desktop that connects: request 16 gets the version
    // text (with a line end), request 24 the detector list ("button
    // name|title|detector value"), and device controls 14, 15 and 16 the
    // current warm-up, cool-down and blink time (seconds, seconds,
    // milliseconds). The defaults are choices the window offers. When
    // answerSetUp is clear, these are recorded but not answered.
    bool answerSetUp = true;
    QString versionText = QStringLiteral("zerak device 1.0.7");
    QStringList detectors = {QStringLiteral("btnNet1|Nylon|pls:Nylon"),
                             QStringLiteral("btnNet2|Textile|net:Textile")};
    qint32 warmUpTime = 900;
    qint32 coolDownTime = 600;
    qint32 blinkPeriod = 500;

    // Where status and the announcement go; set by each discovery request
    // or confirmation, or by hand. An address the peer may not send to
    // (see above) is ignored.
    void SetDesktop(const QHostAddress &address, quint16 port);
    QHostAddress DesktopAddress() const { return m_desktop; }
    quint16 DesktopPort() const { return m_desktopPort; }

    // Sends VSK_PKG_CONNECTED to the desktop.
    void Announce();
    // Status datagrams (type 5 with the flag) every intervalMs; 0 stops them.
    void SetStatusInterval(int intervalMs, bool flag = true);

    bool SendPackage(const QByteArray &package);   // one frame on the TCP link
    void SendRaw(const QByteArray &bytes);         // unframed on the TCP link
    void SendDatagram(const QByteArray &datagram); // one datagram to the desktop
    void CloseClient();

    const QList<Received> &Packages() const { return m_received; }
    QList<Received> PackagesOfType(qint32 type) const;
    void ClearPackages() { m_received.clear(); }
    int StatusSent() const { return m_statusSent; }

signals:
    void packageReceived(const CDevicePeer::Received &received);
    void clientConnected();

private slots:
    void OnDatagrams();
    void OnFrame(QTcpSocket *client, QByteArray payload);
    void OnStatusTimer();

private:
    void Record(Channel channel, const QByteArray &data, const QHostAddress &sender,
                quint16 senderPort);
    void Answer(const DevicePackage &package, const QHostAddress &sender, quint16 senderPort);
    void AnswerSetUp(const DevicePackage &package);
    bool MaySendTo(const QHostAddress &address) const;

    QHostAddress m_address;
    QUdpSocket *m_udp;
    CZerakServer *m_server;
    QTimer m_statusTimer;
    bool m_statusFlag = true;
    int m_statusSent = 0;
    QHostAddress m_desktop;
    quint16 m_desktopPort = 0;
    QList<Received> m_received;
};

Q_DECLARE_METATYPE(CDevicePeer::Received)
