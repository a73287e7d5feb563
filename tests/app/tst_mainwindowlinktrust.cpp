// The window listens only to the device it looked for. Discovery answers,
// announcements and status datagrams count only from the two device
// addresses it sends discovery to; a stranger's change nothing and get no
// answer. On loopback through the dispatcher, and on the product's
// addresses with a stranger at a third address of the device's link.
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
    QCOMPARE(w.PeerAddress(), first);
    const QList<CInfoLabel *> labels = QuietLabels(w);
    QVERIFY(!labels.isEmpty());

    int dropped = 0;
    {
        CDebugLines debug;
        for (const QByteArray &d : datagrams)
            w.ProcessPackage(d, from, true);
        dropped = debug.Count(QStringLiteral("dropped: not a device address"));
    }
    QVERIFY(!w.LinkUp());
    QVERIFY(!w.DeviceAnnounced());
    QVERIFY(!w.Form()->actionConnect_Vesk->isChecked());
    QCOMPARE(w.PeerAddress(), first);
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
    QVERIFY(w.DeviceAnnounced());
    QVERIFY(w.LinkUp());
    QCOMPARE(w.PeerAddress(), endpoints.firstDevice);
    const QList<CInfoLabel *> labels = QuietLabels(w);

    for (const QByteArray &d : StrangerDatagrams())
        w.ProcessPackage(d, kStranger, true);
    QCOMPARE(w.PeerAddress(), endpoints.firstDevice);
    QVERIFY(!AnyResent(labels));
    QVERIFY(w.LinkUp());

    w.ProcessPackage(DevicePackage::StatusPackage(true), endpoints.secondDevice, true);
    QCOMPARE(w.PeerAddress(), endpoints.secondDevice);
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
        QVERIFY(!w.LinkUp());
        QVERIFY(!w.DeviceAnnounced());
        QCOMPARE(w.PeerAddress(), product.firstDevice);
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
    QVERIFY(w.DeviceAnnounced());
    QCOMPARE(w.Client().Socket()->peerAddress(), product.firstDevice);
    QCOMPARE(w.PeerAddress(), product.firstDevice);
    QCOMPARE(deviceClients, 1);

    // The stranger keeps announcing itself to a window that has its device.
    const int before = rounds;
    QTRY_VERIFY_WITH_TIMEOUT(rounds >= before + 2, 5000);
    QCOMPARE(w.PeerAddress(), product.firstDevice);
    QCOMPARE(w.Client().Socket()->peerAddress(), product.firstDevice);
    QCOMPARE(deviceClients, 1);
    QCOMPARE(stranger->Packages().size(), 0);
    QCOMPARE(strangerClients, 0);
    announce.stop();
}

#include "tst_mainwindowlinktrust.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowLinkTrust)
