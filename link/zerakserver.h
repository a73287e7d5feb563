#pragma once

#include "core/lock.h"
#include "link/framereader.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>

class QTcpServer;
class QTcpSocket;

// Device end of the framed TCP link: listens for one client at a time and
// delivers every complete frame from it as packedReceived.
class CZerakServer : public QObject
{
    Q_OBJECT

public:
    // Listens on the link's listen address (any address in the product) at
    // the port; port 0 lets the system choose (see Port). A failure to listen
    // is not reported beyond IsListening.
    explicit CZerakServer(quint16 port, QObject *parent = nullptr);
    ~CZerakServer() override;

    // Writes one frame and flushes; target nullptr means the client socket.
    // True whenever the frame was handed to an open socket.
    bool Send(const QByteArray &payload, QTcpSocket *target = nullptr);
    // The same, unframed and without flushing.
    void Write(const QByteArray &bytes, QTcpSocket *target = nullptr);
    bool IsOpen() const;
    void CloseClient();

    // Applied to every client accepted afterwards when non-zero.
    void SetClientReadBufferSize(qint64 size) { m_clientReadBufferSize = size; }
    qint64 ClientReadBufferSize() const { return m_clientReadBufferSize; }

    bool IsListening() const;
    quint16 Port() const;
    QTcpSocket *Client() const { return m_client; }
    // Inputs dropped for a wrong magic or an oversized frame.
    quint64 DroppedInputs() const { return m_reader.DroppedInputs(); }

signals:
    void readyReadClient(QTcpSocket *client);
    void packedReceived(QTcpSocket *client, QByteArray packet);
    void connected();

public slots:
    void startTransfer() {}
    void onError(QAbstractSocket::SocketError) {}
    void acceptConnection();
    void clientReadyRead();
    void onDisconnected();

private:
    // Detaches and disposes of the current client and its unread input.
    void DropClient();

    CFrameReader m_reader;
    qint64 m_clientReadBufferSize = 0;
    CNamedLock m_lock;
    QTcpServer *m_server;
    QTcpSocket *m_client = nullptr;
    quint64 m_generation = 0;
};
