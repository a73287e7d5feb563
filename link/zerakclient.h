#pragma once

#include "link/framereader.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

class QTcpSocket;

// Desktop end of the framed TCP device link. Delivers every complete frame
// as packedReceived; never looks inside a payload.
class CZerakClient : public QObject
{
    Q_OBJECT

public:
    explicit CZerakClient(QObject *parent = nullptr);
    ~CZerakClient() override;

    // Starts an asynchronous connection; success shows later as connected().
    void ConnectToHost(const QHostAddress &address, quint16 port);
    void ConnectToHost(const QString &address, quint16 port);
    bool IsConnected() const { return m_state == QAbstractSocket::ConnectedState; }
    // Closes the socket when open; the state follows the socket's report.
    void Close();

    // Writes one frame; target nullptr means the client's own socket. False,
    // and nothing written, unless the socket is open and connected() was seen
    // since the last error or disconnection.
    bool Send(const QByteArray &payload, QTcpSocket *target = nullptr);
    // Writes the bytes unframed when the socket is open.
    void Write(const QByteArray &bytes, QTcpSocket *target = nullptr);

    // The link's socket, e.g. for its read-buffer size.
    QTcpSocket *Socket() const { return m_socket; }
    // Inputs dropped for a wrong magic or an oversized frame.
    quint64 DroppedInputs() const { return m_reader.DroppedInputs(); }

signals:
    void readyRead(QTcpSocket *client);
    void connected();
    void packedReceived(QTcpSocket *client, QByteArray packet);

public slots:
    void startTransfer();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError err);
    void clientReadyRead();

private:
    // Forgets every byte of an earlier connection; a delivery loop that is
    // running notices the new generation and stops.
    void ResetInput();

    int m_state = QAbstractSocket::UnconnectedState;
    CFrameReader m_reader;
    QTcpSocket *m_socket;
    quint64 m_generation = 0;
};
