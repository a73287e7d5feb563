/*
 * Accepts TCP connections, keeps the newest as the client and turns its byte stream into frames,
 * emitted one by one as packedReceived. Input passes from the socket through m_reader, which is
 * shared by successive clients and therefore reset between them. m_generation changes with the
 * client, so a delivery loop still running for an earlier one stops. Sending and dropping a client
 * take m_lock.
 */
#include "link/zerakserver.h"

#include "link/linkendpoints.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <exception>

CZerakServer::CZerakServer(quint16 port, QObject *parent)
    : QObject(parent)
    , m_lock(QStringLiteral("ZerakServer"))
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &CZerakServer::acceptConnection);
    m_server->listen(CLinkEndpoints::Current().listenAddress, port);
}

CZerakServer::~CZerakServer()
{
    // Cut first, so that closing the socket cannot call slots of a server being destroyed.
    if (m_client)
        m_client->disconnect(this);
    m_server->close();
}

bool CZerakServer::Send(const QByteArray &payload, QTcpSocket *target)
{
    CLockGuard guard(m_lock);
    QTcpSocket *socket = target ? target : m_client;
    if (!socket || !socket->isOpen())
        return false;
    try {
        CFrameReader::WriteFrame(socket, payload);
        socket->flush();
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

void CZerakServer::Write(const QByteArray &bytes, QTcpSocket *target)
{
    CLockGuard guard(m_lock);
    QTcpSocket *socket = target ? target : m_client;
    if (!socket || !socket->isOpen())
        return;
    try {
        socket->write(bytes);
    } catch (const std::exception &) {
    }
}

bool CZerakServer::IsOpen() const
{
    return m_client && m_client->isOpen();
}

void CZerakServer::CloseClient()
{
    CLockGuard guard(m_lock);
    if (m_client)
        DropClient();
}

bool CZerakServer::IsListening() const
{
    return m_server->isListening();
}

quint16 CZerakServer::Port() const
{
    return m_server->serverPort();
}

void CZerakServer::acceptConnection()
{
    // With two connections waiting, the first is announced by connected() and then dropped for the
    // second.
    while (QTcpSocket *next = m_server->nextPendingConnection()) {
        // One client at a time: an earlier client is closed so that neither
        // its late signals nor its unread bytes mix with the new one.
        if (m_client) {
            CLockGuard guard(m_lock);
            DropClient();
        }
        m_client = next;
        // Needed even without an earlier client to drop: onDisconnected leaves the generation and
        // any partial frame in m_reader as they were.
        ++m_generation;
        m_reader.Reset();
        if (m_clientReadBufferSize != 0)
            m_client->setReadBufferSize(m_clientReadBufferSize);
        connect(m_client, &QTcpSocket::readyRead, this, &CZerakServer::clientReadyRead);
        connect(m_client, &QTcpSocket::disconnected, this, &CZerakServer::onDisconnected);
        connect(m_client, &QAbstractSocket::errorOccurred, this, &CZerakServer::onError);
        emit connected();
    }
}

void CZerakServer::clientReadyRead()
{
    // A receiver may run a nested event loop in which the socket goes away.
    QPointer<QTcpSocket> socket = m_client;
    if (!socket)
        return;
    // A receiver may close the client or let a new one in; the changed number then ends both loops
    // before old bytes reach the reset reader.
    const quint64 generation = m_generation;
    QByteArray payload;
    while (socket && generation == m_generation && socket->bytesAvailable() > 0) {
        if (m_reader.AppendFrom(socket) <= 0)
            break; // a failing read must not spin
        while (socket && generation == m_generation && m_reader.Next(payload))
            emit packedReceived(socket, payload);
    }
}

void CZerakServer::onDisconnected()
{
    // Already null when DropClient has taken the client away.
    if (!m_client)
        return;
    QTcpSocket *socket = m_client;
    socket->disconnect(this);
    m_client = nullptr;
    socket->deleteLater();
}

void CZerakServer::DropClient()
{
    // Callers hold m_lock and have checked m_client. It is cleared and its signals cut before
    // close(), which can emit disconnected at once and would enter onDisconnected.
    QTcpSocket *socket = m_client;
    m_client = nullptr;
    ++m_generation;
    m_reader.Reset();
    socket->disconnect(this);
    if (socket->isOpen())
        socket->close();
    // Deferred: the caller may be running inside one of its signals.
    socket->deleteLater();
}
