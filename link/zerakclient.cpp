#include "link/zerakclient.h"

#include <QTcpSocket>

CZerakClient::CZerakClient(QObject *parent)
    : QObject(parent)
    , m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::connected, this, &CZerakClient::startTransfer);
    connect(m_socket, &QTcpSocket::disconnected, this, &CZerakClient::onDisconnected);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &CZerakClient::onError);
    connect(m_socket, &QTcpSocket::readyRead, this, &CZerakClient::clientReadyRead);
}

CZerakClient::~CZerakClient()
{
    // No slot of a half-destroyed client may run while the socket closes.
    m_socket->disconnect(this);
    if (m_socket->isOpen())
        m_socket->close();
}

void CZerakClient::ConnectToHost(const QHostAddress &address, quint16 port)
{
    ResetInput();
    m_socket->connectToHost(address, port, QIODevice::ReadWrite);
}

void CZerakClient::ConnectToHost(const QString &address, quint16 port)
{
    ResetInput();
    m_socket->connectToHost(address, port, QIODevice::ReadWrite);
}

void CZerakClient::Close()
{
    ResetInput();
    // A connection still being set up is given up at once: close() would
    // only mark it to close once connected, leaving a socket that counts as
    // busy but can carry nothing.
    const QAbstractSocket::SocketState state = m_socket->state();
    if (state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState)
        m_socket->abort();
    else if (m_socket->isOpen())
        m_socket->close();
}

bool CZerakClient::Send(const QByteArray &payload, QTcpSocket *target)
{
    QTcpSocket *socket = target ? target : m_socket;
    if (!socket->isOpen() || m_state != QAbstractSocket::ConnectedState)
        return false;
    return CFrameReader::WriteFrame(socket, payload) > 0;
}

void CZerakClient::Write(const QByteArray &bytes, QTcpSocket *target)
{
    QTcpSocket *socket = target ? target : m_socket;
    if (socket->isOpen())
        socket->write(bytes);
}

void CZerakClient::startTransfer()
{
    m_state = QAbstractSocket::ConnectedState;
    emit connected();
}

void CZerakClient::onDisconnected()
{
    m_state = QAbstractSocket::UnconnectedState;
}

void CZerakClient::onError(QAbstractSocket::SocketError)
{
    m_state = QAbstractSocket::UnconnectedState;
}

void CZerakClient::clientReadyRead()
{
    const quint64 generation = m_generation;
    QByteArray payload;
    // Also drains bytes that arrived while a receiver ran a nested event
    // loop: the socket does not signal them again.
    while (m_socket->bytesAvailable() > 0 && generation == m_generation) {
        if (m_reader.AppendFrom(m_socket) <= 0)
            break; // a failing read must not spin
        while (generation == m_generation && m_reader.Next(payload))
            emit packedReceived(m_socket, payload);
    }
}

void CZerakClient::ResetInput()
{
    ++m_generation;
    m_reader.Reset();
}
