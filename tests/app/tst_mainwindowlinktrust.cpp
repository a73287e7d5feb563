// The window listens only to the device it looked for. Discovery answers,
// announcements and status datagrams count only from the two device
// addresses it sends discovery to; a stranger's change nothing and get no
// answer. On loopback through the dispatcher, and on the product's
// addresses with a stranger at a third address of the device's link.
#include "app/linkstate.h"
#include "link/linkendpoints.h"
#include "tests/app/linkedwindow.h"
#include "tests/support/debuglines.h"
#include "tests/support/devicenamespace.h"
#include "tests/support/link/devicepeer.h"
#include "tests/support/link/linkaddress.h"
#include "tests/support/scopedrunner.h"
#include "ui_mainwindow.h"
#include "view/infolabel.h"
#include "view/spectrumwidget.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace ZERAK_TEST_UNIT {

namespace {

const QHostAddress kStranger(QStringLiteral("127.0.0.9"));
// A host on the device's first link that the window never sent discovery
// to; it exists only in the device namespace, made by the test.
const QHostAddress kLinkStranger(QStringLiteral("192.168.7.9"));
// How long the stranger on the link keeps announcing itself, real time.
constexpr int kStrangerMs = 10500;

// What a stranger says to make itself the window's device: a discovery
// answer, its announcement and a status that asks for every label, each in
// a datagram of its own.
QByteArrayList StrangerDatagrams()
{
    return {DevicePackage::FilePackage(VSK_PKG_DISCOVER_ANSWER, 0, QStringLiteral("7")),
            DevicePackage::FilePackage(VSK_PKG_CONNECTED, 0, QStringLiteral("1001")),
            DevicePackage::StatusPackage(true)};
}

QTcpSocket::SocketState ClientState(MainWindow &w)
{
    const QTcpSocket *socket = w.Client().Socket();
    return socket ? socket->state() : QAbstractSocket::UnconnectedState;
}

// Clears the labels' resend marks; a status with its flag sets them all.
QList<CInfoLabel *> QuietLabels(MainWindow &w)
{
    QList<CInfoLabel *> labels;
    for (int id : {1, 6, 10, 24}) {
        if (CInfoLabel *label = w.SpectrumView()->FindLabel(id)) {
            label->resend = false;
            labels << label;
        }
    }
    return labels;
}

bool AnyResent(const QList<CInfoLabel *> &labels)
{
    for (const CInfoLabel *label : labels) {
        if (label->resend)
            return true;
    }
    return false;
}

} // namespace

class TestMainWindowLinkTrust : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void strangerFindsNoWindow_data();
    void strangerFindsNoWindow();
    void strangerCannotTakeOver();
    void strangerOnTheDeviceLink();
    void askedDeviceStaysTheSame_data();
    void askedDeviceStaysTheSame();
    void searchAndReconnect();
    void reconnectStepOfItsLoop_data();
    void reconnectStepOfItsLoop();
};

void TestMainWindowLinkTrust::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
}

void TestMainWindowLinkTrust::strangerFindsNoWindow_data()
{
    QTest::addColumn<QByteArrayList>("datagrams");
    QTest::addColumn<QString>("sender"); // empty: a stranger

    const QByteArrayList stranger = StrangerDatagrams();
    const QByteArrayList discovery{DevicePackage::Request(VSK_PKG_DISCOVER, 0)};
    QTest::newRow("announcement") << stranger << QString();
    QTest::newRow("all in one datagram") << QByteArrayList{stranger.join()} << QString();
    QTest::newRow("discovery request") << discovery << QString();
    QTest::newRow("the window's own end") << stranger << QStringLiteral("127.0.0.1");
    QTest::newRow("IPv6 loopback") << stranger << QStringLiteral("::1");
    QTest::newRow("mapped stranger") << stranger << QStringLiteral("::ffff:127.0.0.9");
}

// A window still searching: the stranger's datagrams leave it searching,
// with the first device as its peer and no connection being opened. Each
// datagram leaves one debug line.
void TestMainWindowLinkTrust::strangerFindsNoWindow()
{
    QFETCH(QByteArrayList, datagrams);
    QFETCH(QString, sender);
    const QHostAddress from = sender.isEmpty() ? kStranger : QHostAddress(sender);

    MainWindowFixture f;
    MainWindow &w = f.Make();
    ScopedRecordingRunner runner;
    const QHostAddress first = CLinkEndpoints::Current().firstDevice;
    QCOMPARE(w.Link().Peer(), first);
    const QList<CInfoLabel *> labels = QuietLabels(w);
    QVERIFY(!labels.isEmpty());

    int dropped = 0;
    {
        CDebugLines debug;
        for (const QByteArray &d : datagrams)
            w.ProcessPackage(d, from, true);
        dropped = debug.Count(QStringLiteral("dropped: not a device address"));
    }
    QVERIFY(!w.Link().Up());
    QVERIFY(!w.Link().Announced());
    QVERIFY(!w.Form()->actionConnect_Vesk->isChecked());
    QCOMPARE(w.Link().Peer(), first);
    QCOMPARE(ClientState(w), QAbstractSocket::UnconnectedState);
    QVERIFY(!AnyResent(labels));
    QCOMPARE(f.ui.questions.size(), 0);
    QCOMPARE(runner.Transcript(), QStringList());
    QCOMPARE(dropped, datagrams.size());
}

// A window that found its device keeps it: a stranger's status, answer and
// announcement do not become its peer or reach its labels, while a status
// from the second device address does.
void TestMainWindowLinkTrust::strangerCannotTakeOver()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    const CLinkEndpoints &endpoints = CLinkEndpoints::Current();
    w.ProcessPackage(StrangerDatagrams()[1], endpoints.firstDevice, true);
    QVERIFY(w.Link().Announced());
    QVERIFY(w.Link().Up());
    QCOMPARE(w.Link().Peer(), endpoints.firstDevice);
    const QList<CInfoLabel *> labels = QuietLabels(w);

    for (const QByteArray &d : StrangerDatagrams())
        w.ProcessPackage(d, kStranger, true);
    QCOMPARE(w.Link().Peer(), endpoints.firstDevice);
    QVERIFY(!AnyResent(labels));
    QVERIFY(w.Link().Up());

    w.ProcessPackage(DevicePackage::StatusPackage(true), endpoints.secondDevice, true);
    QCOMPARE(w.Link().Peer(), endpoints.secondDevice);
    QVERIFY(AnyResent(labels));
}

// On the product's addresses: a stranger at a third address of the device's
// first link announces itself once a second, unasked. For more than ten
// seconds the window stays searching and sends it nothing, neither a
// confirmation nor a connection. Then the device at the first address
// answers the next discovery and is found and connected as always, while
// the stranger goes on.
void TestMainWindowLinkTrust::strangerOnTheDeviceLink()
{
    ZERAK_NEED_DEVICE_NAMESPACE();
    CLinkEndpoints product = CLinkEndpoints::Product();
    const CLinkEndpoints *previous = CLinkEndpoints::InstallForTesting(&product);
    const auto restore = qScopeGuard([&] { CLinkEndpoints::InstallForTesting(previous); });
    const quint16 port = product.port;

    std::unique_ptr<CExtraLinkAddress> extra;
    std::unique_ptr<CDevicePeer> device;
    std::unique_ptr<CDevicePeer> second;
    std::unique_ptr<CDevicePeer> stranger;
    QString why;
    QVERIFY2(RunInDeviceNamespace(
                 [&] {
                     extra =
                         std::make_unique<CExtraLinkAddress>(kLinkStranger, product.firstDevice);
                     if (!extra->IsAdded())
                         return;
                     device = std::make_unique<CDevicePeer>(product.firstDevice, port, port);
                     second = std::make_unique<CDevicePeer>(product.secondDevice, port, port);
                     stranger = std::make_unique<CDevicePeer>(kLinkStranger, port, port);
                 },
                 &why),
             qPrintable(why));
    // The address goes where it was made, after the sockets on it.
    const auto removeAddress = qScopeGuard([&] {
        stranger.reset();
        RunInDeviceNamespace([&] { extra.reset(); });
    });
    QVERIFY2(extra->IsAdded(), qPrintable(extra->Error()));
    QVERIFY(device && device->IsBound() && second && second->IsBound());
    QVERIFY(stranger && stranger->IsBound());
    device->answerDiscovery = false; // until the stranger has had its time
    second->answerDiscovery = false;
    int deviceClients = 0;
    int strangerClients = 0;
    QObject::connect(device.get(), &CDevicePeer::clientConnected, [&] { ++deviceClients; });
    QObject::connect(stranger.get(), &CDevicePeer::clientConnected, [&] { ++strangerClients; });
    QByteArrayList frames;
    linkedwindow::RecordFrames(*device, &frames);

    MainWindowFixture f(true, MainWindowFixture::Link::AsInstalled);
    MainWindow &w = f.Make();
    const QHostAddress desktop(QStringLiteral("192.168.7.1"));
    stranger->SetDesktop(desktop, port);
    QCOMPARE(stranger->DesktopAddress(), desktop);
    QTimer announce;
    int rounds = 0;
    QObject::connect(&announce, &QTimer::timeout, [&] {
        for (const QByteArray &d : StrangerDatagrams())
            stranger->SendDatagram(d);
        ++rounds;
    });
    announce.start(1000);
    for (const QByteArray &d : StrangerDatagrams())
        stranger->SendDatagram(d);

    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < kStrangerMs) {
        QTest::qWait(250);
        QVERIFY(!w.Link().Up());
        QVERIFY(!w.Link().Announced());
        QCOMPARE(w.Link().Peer(), product.firstDevice);
        QCOMPARE(ClientState(w), QAbstractSocket::UnconnectedState);
    }
    QVERIFY2(rounds >= 10, qPrintable(QString::number(rounds)));
    QCOMPARE(stranger->Packages().size(), 0);
    QCOMPARE(strangerClients, 0);
    // The window's discovery went to the two device addresses only.
    QVERIFY(!device->PackagesOfType(VSK_PKG_DISCOVER).isEmpty());
    QVERIFY(!second->PackagesOfType(VSK_PKG_DISCOVER).isEmpty());

    // The next discovery of the reconnect loop finds the device.
    device->answerDiscovery = true;
    f.timers.Advance(1000); // supervision: no link, the loop starts
    QVERIFY(linkedwindow::WaitLinked(w, frames));
    QVERIFY(w.Link().Announced());
    QCOMPARE(w.Client().Socket()->peerAddress(), product.firstDevice);
    QCOMPARE(w.Link().Peer(), product.firstDevice);
    QCOMPARE(deviceClients, 1);

    // The stranger keeps announcing itself to a window that has its device.
    const int before = rounds;
    QTRY_VERIFY_WITH_TIMEOUT(rounds >= before + 2, 5000);
    QCOMPARE(w.Link().Peer(), product.firstDevice);
    QCOMPARE(w.Client().Socket()->peerAddress(), product.firstDevice);
    QCOMPARE(deviceClients, 1);
    QCOMPARE(stranger->Packages().size(), 0);
    QCOMPARE(strangerClients, 0);
    announce.stop();
}

// A command after a question acts only on the device asked about: the same
// link (not one that came up again) to the same peer.
void TestMainWindowLinkTrust::askedDeviceStaysTheSame_data()
{
    QTest::addColumn<bool>("askedUp");
    QTest::addColumn<QString>("events"); // d: down, u: up, p: another peer, m: the peer v4-mapped
    QTest::addColumn<bool>("same");

    QTest::newRow("unchanged") << true << QString() << true;
    QTest::newRow("link dropped") << true << QStringLiteral("d") << false;
    QTest::newRow("dropped and found again") << true << QStringLiteral("du") << false;
    QTest::newRow("up twice counts once") << true << QStringLiteral("u") << true;
    QTest::newRow("another device answered") << true << QStringLiteral("p") << false;
    QTest::newRow("same peer, v4-mapped") << true << QStringLiteral("m") << true;
    QTest::newRow("asked while down, still down") << false << QString() << true;
    QTest::newRow("asked while down, link came up") << false << QStringLiteral("u") << false;
}

void TestMainWindowLinkTrust::askedDeviceStaysTheSame()
{
    QFETCH(bool, askedUp);
    QFETCH(QString, events);
    QFETCH(bool, same);

    const QHostAddress first(QStringLiteral("127.0.0.2"));
    const QHostAddress second(QStringLiteral("127.0.0.3"));
    CLinkState link;
    link.Setup(first, second, first);
    if (askedUp)
        QVERIFY(link.GoUp());
    const CLinkState::SAsked asked = link.Asked();
    for (const QChar event : events) {
        if (event == QLatin1Char('d'))
            QVERIFY(link.GoDown());
        else if (event == QLatin1Char('u'))
            link.GoUp();
        else if (event == QLatin1Char('p'))
            link.SetPeer(second);
        else
            link.SetPeer(QHostAddress(QStringLiteral("::ffff:127.0.0.2")));
    }
    QCOMPARE(link.Same(asked), same);
}

void TestMainWindowLinkTrust::searchAndReconnect()
{
    const QHostAddress first(QStringLiteral("127.0.0.2"));
    const QHostAddress second(QStringLiteral("127.0.0.3"));
    CLinkState link;
    QVERIFY(!link.IsDeviceAddress(first)); // no search yet: no device address
    QVERIFY(!link.BeginReconnect(true));
    link.Setup(first, second, first);
    QVERIFY(link.IsDeviceAddress(second));
    QVERIFY(link.IsDeviceAddress(QHostAddress(QStringLiteral("::ffff:127.0.0.3"))));
    QVERIFY(!link.IsDeviceAddress(QHostAddress(QStringLiteral("127.0.0.9"))));
    QVERIFY(!link.IsDeviceAddress(QHostAddress()));

    // One reconnect loop at a time, until the link is up again.
    QVERIFY(link.BeginReconnect(true));
    QVERIFY(!link.BeginReconnect(false));
    QVERIFY(link.GoUp());
    QVERIFY(!link.ReconnectRunning());
    QVERIFY(!link.GoUp());

    // The operator's disconnect: no search by itself, the link marked off
    // until a new search.
    link.StopSearching(true);
    QVERIFY(link.GoDown());
    QVERIFY(!link.GoDown());
    QVERIFY(link.Off());
    QVERIFY(!link.BeginReconnect(true));
    QVERIFY(!link.BeginReconnect(false)); // off: not even by hand
    link.Setup(first, second, first);
    QVERIFY(!link.Off());
    QVERIFY(link.AutoReconnect());
}

void TestMainWindowLinkTrust::reconnectStepOfItsLoop_data()
{
    // What happens between a loop's step and the next one it armed:
    // o the operator's disconnect, c the operator's connect, s a drop with
    // no search by itself, u the link up, d the link down, b a new loop.
    QTest::addColumn<QString>("events");
    QTest::addColumn<bool>("searches"); // the armed step searches
    QTest::newRow("nothing") << QString() << true;
    QTest::newRow("disconnect") << QStringLiteral("o") << false;
    QTest::newRow("disconnect, connect") << QStringLiteral("oc") << false;
    QTest::newRow("disconnect, connect, new loop") << QStringLiteral("ocb") << false;
    QTest::newRow("drop, no search by itself") << QStringLiteral("s") << false;
    QTest::newRow("link up") << QStringLiteral("u") << false;
    QTest::newRow("up, down, new loop") << QStringLiteral("udb") << false;
}

void TestMainWindowLinkTrust::reconnectStepOfItsLoop()
{
    QFETCH(QString, events);
    QFETCH(bool, searches);
    const QHostAddress first(QStringLiteral("127.0.0.2"));
    const QHostAddress second(QStringLiteral("127.0.0.3"));
    CLinkState link;
    link.Setup(first, second, first);
    QVERIFY(link.BeginReconnect(true));
    const quint64 loop = link.ReconnectLoop();
    QVERIFY(link.ReconnectStep(loop));
    for (const QChar event : events) {
        switch (event.toLatin1()) {
        case 'o':
            link.StopSearching(true);
            link.GoDown();
            break;
        case 'c':
            link.Setup(first, second, first);
            break;
        case 's':
            link.StopSearching(false);
            link.GoDown();
            break;
        case 'u':
            link.GoUp();
            break;
        case 'd':
            link.GoDown();
            break;
        default:
            QVERIFY(link.BeginReconnect(true));
        }
    }
    QCOMPARE(link.ReconnectStep(loop), searches);
    QCOMPARE(link.ReconnectStep(loop), searches); // and so on
    // A loop that ended neither runs on nor keeps another from starting;
    // off starts none.
    const bool off = events.endsWith(QLatin1Char('o'));
    QCOMPARE(link.Off(), off);
    if (searches || events.endsWith(QLatin1Char('b')))
        QVERIFY(link.ReconnectStep(link.ReconnectLoop()));
    else if (!link.Up())
        QCOMPARE(link.BeginReconnect(false), !off);
    if (off) {
        QVERIFY(!link.AutoReconnect());
        QVERIFY(!link.BeginReconnect(true));
    }
}

#include "tst_mainwindowlinktrust.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowLinkTrust)
