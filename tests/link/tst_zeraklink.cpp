/*
 * Drives a ZERAK server and clients over real loopback TCP and checks that frames arrive whole, in
 * order and only on the connection they belong to. Before each test init starts a fresh server on
 * a port picked by the system, and cleanup destroys it afterwards, so no connection or counter
 * carries over. Tests join a client through ConnectClient, then push bytes either as a payload
 * with Send or as raw bytes with Write, the latter to cut, join or forge frames. Both ends live in
 * one thread, so nothing moves until a wait, a QTRY macro or processEvents runs the event loop.
 */
#include "link/framereader.h"
#include "link/zerakclient.h"
#include "link/zerakserver.h"
#include "tests/support/link/loopbackendpoints.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QtTest>
#include <memory>
#include <unistd.h>

namespace ZERAK_TEST_UNIT {

namespace {

// Open sockets of this process, from the kernel's view.
int OpenSocketCount()
{
    int count = 0;
    // The link target of a socket, such as socket:[1234], is no real path, so QDir sees a broken
    // link and lists it only with the System flag.
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd"))
                                .entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files);
    for (const QString &fd : fds) {
        char target[64] = {};
        const QByteArray path = QByteArray("/proc/self/fd/") + fd.toLatin1();
        // readlink adds no terminator, so the zeroed array and the one byte held back keep target
        // a valid string. A descriptor closed since the listing, such as the one used to read the
        // directory, makes readlink return -1 and isn't counted.
        if (readlink(path.constData(), target, sizeof target - 1) > 0
            && QByteArray(target).startsWith("socket:"))
            ++count;
    }
    return count;
}

// Builds a payload of 0 to 299 random bytes whose first four, if it has that many, hold the index
// in big-endian form. Indexes 0, 97, 194 and so on give an empty payload, so empty frames are sure
// to occur.
QByteArray Payload(QRandomGenerator &rng, int index)
{
    const int size = index % 97 == 0 ? 0 : int(rng.bounded(300));
    QByteArray p(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        p[i] = char(rng.bounded(256));
    if (size >= 4)
        qToBigEndian<qint32>(index, p.data()); // order is visible in the bytes
    return p;
}

} // namespace

class TestZerakLink : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sendNeedsConnectedState();
    void serverSendNeedsClient();
    void exchangesThousandMixedFramesBothWays();
    void reopeningDeliversNoStaleFrameAndLeaksNoSocket();
    void newClientReplacesTheEarlierOne();
    void closeInsideReceiverStopsDelivery();
    void oversizedFrameKeepsLinkUsable();
    void garbageDropsOnlyThatInput();

private:
    // Connects a client and waits until both ends report it.
    bool ConnectClient(CZerakClient &client);

    std::unique_ptr<ScopedLoopbackEndpoints> m_endpoints;
    std::unique_ptr<CZerakServer> m_server;
};

void TestZerakLink::init()
{
    // The endpoints are set up before the server exists and outlive it: cleanup releases the two
    // in reverse order.
    m_endpoints = std::make_unique<ScopedLoopbackEndpoints>();
    m_server = std::make_unique<CZerakServer>(0);
    QVERIFY(m_server->IsListening());
    QVERIFY(m_server->Port() != 0);
}

void TestZerakLink::cleanup()
{
    m_server.reset();
    m_endpoints.reset();
}

// Both spies exist before the connection starts, so neither signal can be missed. QSignalSpy::wait
// only sees emissions that come after it is called, hence the isEmpty checks: the server's signal
// may already have come while the loop ran for the client's. Returns false if either end stays
// silent for five seconds.
bool TestZerakLink::ConnectClient(CZerakClient &client)
{
    QSignalSpy accepted(m_server.get(), &CZerakServer::connected);
    QSignalSpy connected(&client, &CZerakClient::connected);
    client.ConnectToHost(QHostAddress::LocalHost, m_server->Port());
    if (connected.isEmpty() && !connected.wait(5000))
        return false;
    if (accepted.isEmpty() && !accepted.wait(5000))
        return false;
    return client.IsConnected() && m_server->IsOpen();
}

void TestZerakLink::sendNeedsConnectedState()
{
    CZerakClient client;
    QVERIFY(!client.IsConnected());
    QVERIFY(!client.Send("early"));

    QVERIFY(ConnectClient(client));
    QSignalSpy got(m_server.get(), &CZerakServer::packedReceived);
    QVERIFY(client.Send("hello"));
    QVERIFY(got.wait(5000));
    // Argument 0 of packedReceived is the socket and argument 1 the payload.
    QCOMPARE(got.first().at(1).toByteArray(), QByteArray("hello"));

    // After an error the client refuses, although its socket is still open.
    client.onError(QAbstractSocket::NetworkError);
    QVERIFY(client.Socket()->isOpen());
    QVERIFY(!client.IsConnected());
    QVERIFY(!client.Send("late"));
}

void TestZerakLink::serverSendNeedsClient()
{
    QVERIFY(!m_server->IsOpen());
    QVERIFY(!m_server->Send("nobody"));
    m_server->Write("nobody"); // nothing to write to, and no harm done
    m_server->CloseClient();
    QVERIFY(!m_server->IsOpen());
}

void TestZerakLink::exchangesThousandMixedFramesBothWays()
{
    // Tiny read buffers make both ends see frames split over many reads.
    m_server->SetClientReadBufferSize(7);
    CZerakClient client;
    client.Socket()->setReadBufferSize(5);
    QVERIFY(ConnectClient(client));

    QList<QByteArray> toClient, toServer, atClient, atServer;
    connect(&client, &CZerakClient::packedReceived, this,
            [&](QTcpSocket *, QByteArray p) { atClient.append(p); });
    connect(m_server.get(), &CZerakServer::packedReceived, this,
            [&](QTcpSocket *, QByteArray p) { atServer.append(p); });

    // The fixed seed gives the same payloads and cuts on each run, so a failure can be repeated.
    QRandomGenerator rng(20240305);
    const int frames = 1000;
    for (int i = 0; i < frames; ++i) {
        toClient.append(Payload(rng, i));
        toServer.append(Payload(rng, i + 1));
        if (i % 3 == 0) {
            // Handed over in two unframed pieces, cut anywhere.
            const QByteArray frame = CFrameReader::Compose(toClient.last());
            // The cut ranges from 0 to the full frame size, so either piece may be empty. Running
            // the event loop between the two writes lets the first piece travel alone.
            const int cut = int(rng.bounded(frame.size() + 1));
            m_server->Write(frame.left(cut));
            QCoreApplication::processEvents();
            m_server->Write(frame.mid(cut));
        } else {
            QVERIFY(m_server->Send(toClient.last()));
        }
        // With i = 9 both directions are cut, with i = 3 only the server's and with i = 5 only the
        // client's; i = 2 uses Send both ways.
        if (i % 4 == 1) {
            const QByteArray frame = CFrameReader::Compose(toServer.last());
            const int cut = int(rng.bounded(frame.size() + 1));
            client.Write(frame.left(cut));
            QCoreApplication::processEvents();
            client.Write(frame.mid(cut));
        } else {
            QVERIFY(client.Send(toServer.last()));
        }
        if (i % 50 == 0)
            QCoreApplication::processEvents();
    }
    QTRY_COMPARE_WITH_TIMEOUT(atClient.size(), frames, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(atServer.size(), frames, 60000);
    // Comparing the whole lists also catches swapped or altered frames, which the counts alone
    // would miss.
    QVERIFY(atClient == toClient);
    QVERIFY(atServer == toServer);
    QCOMPARE(client.DroppedInputs(), quint64(0));
    QCOMPARE(m_server->DroppedInputs(), quint64(0));
}

void TestZerakLink::reopeningDeliversNoStaleFrameAndLeaksNoSocket()
{
    // Taken after init, so the listening socket is part of the baseline, and before the client
    // connects.
    const int socketsBefore = OpenSocketCount();
    CZerakClient client;
    QList<QByteArray> got;
    connect(&client, &CZerakClient::packedReceived, this,
            [&](QTcpSocket *, QByteArray p) { got.append(p); });

    for (int round = 0; round < 100; ++round) {
        QVERIFY2(ConnectClient(client), qPrintable(QString("round %1").arg(round)));
        // A whole frame, then the start of one that never ends on this connection.
        const QByteArray whole =
            CFrameReader::Compose(QByteArray("round ") + QByteArray::number(round));
        // The cut-off tail must be forgotten on Close. The same client object is used in each
        // round, so kept bytes would run into the next round's frame and spoil it.
        const QByteArray cutOff = CFrameReader::Compose(QByteArray(64, 's')).left(20);
        m_server->Write(whole + cutOff);
        QTRY_COMPARE_WITH_TIMEOUT(got.size(), round + 1, 5000);
        QCOMPARE(got.last(), QByteArray("round ") + QByteArray::number(round));

        // The spy needs the server's current socket, so it is made before Close, after which the
        // server lets go of that socket.
        QSignalSpy serverSide(m_server->Client(), &QTcpSocket::disconnected);
        client.Close();
        QVERIFY(!client.IsConnected());
        QVERIFY(serverSide.count() == 1 || serverSide.wait(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!m_server->IsOpen(), 5000);
    }
    QCOMPARE(got.size(), 100);
    // Closed sockets are gone: none lingers in the server or the process.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->findChildren<QTcpSocket *>().size(), 0, 5000);
    // Retried rather than read once, because sockets may need further turns of the event loop to
    // go away.
    QTRY_COMPARE_WITH_TIMEOUT(OpenSocketCount(), socketsBefore, 5000);
}

void TestZerakLink::newClientReplacesTheEarlierOne()
{
    CZerakClient first, second;
    QVERIFY(ConnectClient(first));
    QSignalSpy firstGone(&first, &CZerakClient::packedReceived);
    QSignalSpy firstDisconnected(first.Socket(), &QTcpSocket::disconnected);

    // The first client leaves half a frame behind...
    first.Write(CFrameReader::Compose("from the first client").left(16));
    // Runs the event loop once so that the half frame can leave before the second client connects.
    QTest::qWait(0);
    QSignalSpy atServer(m_server.get(), &CZerakServer::packedReceived);
    QVERIFY(ConnectClient(second));
    QVERIFY(firstDisconnected.count() == 1 || firstDisconnected.wait(5000));

    // ...which neither spoils the second client's frames nor, with its late
    // disconnection, detaches the second client.
    QVERIFY(second.Send("from the second client"));
    QVERIFY(atServer.wait(5000));
    // Exactly one frame, with the second client's text, shows that the 16 leftover bytes were not
    // joined to the new connection's input.
    QCOMPARE(atServer.count(), 1);
    QCOMPARE(atServer.first().at(1).toByteArray(), QByteArray("from the second client"));
    QVERIFY(m_server->IsOpen());

    QSignalSpy atSecond(&second, &CZerakClient::packedReceived);
    QVERIFY(m_server->Send("reply"));
    QVERIFY(atSecond.wait(5000));
    QCOMPARE(atSecond.first().at(1).toByteArray(), QByteArray("reply"));
}

void TestZerakLink::closeInsideReceiverStopsDelivery()
{
    CZerakClient client;
    QVERIFY(ConnectClient(client));

    int atServer = 0;
    connect(m_server.get(), &CZerakServer::packedReceived, this, [&](QTcpSocket *, QByteArray) {
        ++atServer;
        m_server->CloseClient(); // destroys the socket whose signal is running
    });
    QSignalSpy disconnected(client.Socket(), &QTcpSocket::disconnected);
    // One write holds all three frames, so the later two can already be waiting when the receiver
    // closes the connection during the first.
    client.Write(CFrameReader::Compose("one") + CFrameReader::Compose("two")
                 + CFrameReader::Compose("three"));
    QVERIFY(disconnected.wait(5000));
    QCOMPARE(atServer, 1);
    QVERIFY(!m_server->IsOpen());

    // The client side likewise, and it connects again afterwards.
    int atClient = 0;
    CZerakClient other;
    // Stays connected for the rest of the test, so it also closes the second connection, and
    // atClient counts over both: 1 after "a", 2 after "again".
    connect(&other, &CZerakClient::packedReceived, this, [&](QTcpSocket *, QByteArray) {
        ++atClient;
        other.Close();
    });
    QVERIFY(ConnectClient(other));
    m_server->Write(CFrameReader::Compose("a") + CFrameReader::Compose("b"));
    QTRY_COMPARE_WITH_TIMEOUT(atClient, 1, 5000);
    // The check above passes as soon as the count is 1, so this pause gives a wrongly delivered
    // "b" time to show up.
    QTest::qWait(20);
    QCOMPARE(atClient, 1);
    QVERIFY(ConnectClient(other));
    QVERIFY(m_server->Send("again"));
    QTRY_COMPARE_WITH_TIMEOUT(atClient, 2, 5000);
}

void TestZerakLink::oversizedFrameKeepsLinkUsable()
{
    CZerakClient client;
    QVERIFY(ConnectClient(client));
    QList<QByteArray> got;
    connect(&client, &CZerakClient::packedReceived, this,
            [&](QTcpSocket *, QByteArray p) { got.append(p); });

    // A hand-made header: the magic number, then two size fields that each claim 32 MiB, or
    // 33554432 bytes, while only 100 bytes follow. A reader that waited for the rest would never
    // deliver another frame.
    QByteArray header(12, '\0');
    qToBigEndian<qint32>(CFrameReader::kMagic, header.data());
    qToBigEndian<qint32>(32 * 1024 * 1024, header.data() + 4);
    qToBigEndian<qint32>(32 * 1024 * 1024, header.data() + 8);
    m_server->Write(header + QByteArray(100, 'x'));
    // Waiting for the drop before sending "good" keeps the good frame out of the input that is
    // thrown away.
    QTRY_COMPARE_WITH_TIMEOUT(client.DroppedInputs(), quint64(1), 5000);

    QVERIFY(m_server->Send("good"));
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 1, 5000);
    QCOMPARE(got.first(), QByteArray("good"));
    QVERIFY(client.IsConnected());
}

void TestZerakLink::garbageDropsOnlyThatInput()
{
    CZerakClient client;
    QVERIFY(ConnectClient(client));
    // Watching starts before the garbage is written, so the check on the first entry also shows
    // that the garbage was not delivered as a frame.
    QSignalSpy atServer(m_server.get(), &CZerakServer::packedReceived);

    client.Write(QByteArray("not a frame at all"));
    // The 18 bytes must be counted as dropped first, otherwise the next frame could arrive in the
    // same input and be lost with them.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->DroppedInputs(), quint64(1), 5000);
    QVERIFY(client.Send("after the garbage"));
    QVERIFY(atServer.wait(5000));
    QCOMPARE(atServer.first().at(1).toByteArray(), QByteArray("after the garbage"));
}

#include "tst_zeraklink.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestZerakLink)
