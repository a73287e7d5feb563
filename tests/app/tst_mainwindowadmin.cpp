/*
 * Tests what the main window does to administer a device: fetching the analysis definition and
 * nets, recovering from a cut fetch, refusing a firmware update and running the device settings
 * dialog. Where a device must answer, a local SSH server plays it: the server is started first,
 * its port and the endpoints are put in force, and only then is the window made. Answers to the
 * window's questions are queued before the action that asks them, and what was asked is read back
 * from the fixture's scripted UI. Waits run the real event loop, while the window's own timers
 * move only when a test advances them.
 */
#include "tests/app/sshdendpoints.h"
#include "dialogs/propertybrowser.h"
#include "link/devicepackage.h"
#include "link/devicessh.h"
#include "tests/app/mainwindowfixture.h"
#include "tests/support/link/closedport.h"
#include "tests/support/sshdserver.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// Keeps the order in which the boxes came. Comparing the result with a list of one text therefore
// also proves that no second box of that kind appeared.
QStringList Texts(const ScriptedUi &ui, const QString &kind)
{
    QStringList texts;
    for (const auto &q : ui.questions)
        if (q.kind == kind)
            texts << q.text;
    return texts;
}

} // namespace

class TestMainWindowAdmin : public QObject
{
    Q_OBJECT

private slots:
    void analysisFetchesTheDefinitionFromTheDevice();
    void startPutsBackTheNetsOfACutFetch();
    void firmwareUpdateNeedsADevice();
    void deviceConfigurationNeedsTheCode_data();
    void deviceConfigurationNeedsTheCode();
    void deviceConfigurationForANewPeerStartsEmpty();
    void deviceConfigurationSendsOverItsOwnLink();
};

void TestMainWindowAdmin::analysisFetchesTheDefinitionFromTheDevice()
{
    SshdServer server;
    QString error;
    QVERIFY2(server.Start(&error), qPrintable(error));
    // Locals are destroyed in reverse order, so the window goes first, then the endpoints and the
    // port setting, and the server last.
    CScopedDeviceSshPort port(server.Port());
    CSshdEndpoints endpoints(FreeUdpPort());
    MainWindowFixture f(true, MainWindowFixture::Link::AsInstalled);
    QVERIFY(f.SetInitValues({{QStringLiteral("netdir"), QString()}}));
    MainWindow &w = f.Make();
    QCOMPARE(w.Link().Peer(), QHostAddress(QStringLiteral("127.0.0.1")));
    // Nothing may be loaded beforehand, or the mode change below would not show that it fetches
    // the definition.
    QVERIFY(!w.NetworkDetector().loaded);
    // The transfer window runs for real; its steps wait on the test's clock.
    f.ui.dialogs.enqueue([&f](QDialog *d) {
        QTimer pump;
        QObject::connect(&pump, &QTimer::timeout, d, [&f] { f.timers.Advance(100); });
        pump.start(20);
        return d->exec();
    });

    w.SetMode(1);

    // Exactly one dialog may have been opened, the transfer window.
    QCOMPARE(Texts(f.ui, QStringLiteral("dialog")), QStringList(QStringLiteral("Syncing...")));
    const QString folder = MainWindow::DataFolder();
    QFile definition(folder + QStringLiteral("/vesk.xml"));
    QVERIFY(definition.open(QIODevice::ReadOnly));
    QFile original(server.LocalPath(QStringLiteral("/vesk/vesk.xml")));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(definition.readAll(), original.readAll());
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/net/net_a.txt")));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/net/net_b.txt")));
}

// The last run ended while a fetch had set the nets aside: the next start
// puts them back before they are loaded, and the fetch's hidden copies go.
void TestMainWindowAdmin::startPutsBackTheNetsOfACutFetch()
{
    // The order matters: the folder is cleared, the leftovers are written, and only then does
    // Make() start the window, which does the repair.
    QVERIFY(MainWindowFixture::ClearDataDir());
    MainWindowFixture f;
    const QString folder = MainWindowFixture::DataDir();
    const auto write = [&folder](const QString &name, const QByteArray &bytes) {
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path);
        // Any failing step gives false, so the test stops at its setup instead of failing later
        // for a misleading reason. The file is closed, and so flushed, when the lambda returns.
        return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
               && file.write(bytes) == bytes.size();
    };
    QVERIFY(write(QStringLiteral("vesk.xml"), "old definition"));
    // There is no "net" folder now, only the old nets set aside and the new ones not yet in place.
    // The different contents show which copy the start restores: it must be the old one.
    QVERIFY(write(QStringLiteral(".net.5f3e.old/net_a.txt"), "old net"));
    QVERIFY(write(QStringLiteral(".net.5f3e.part/net_a.txt"), "new net"));
    QVERIFY(write(QStringLiteral(".vesk.xml.5f3e.part"), "new definition"));

    f.Make();

    QFile net(folder + QStringLiteral("/net/net_a.txt"));
    QVERIFY(net.open(QIODevice::ReadOnly));
    QCOMPARE(net.readAll(), QByteArray("old net"));
    // These names begin with a dot, so without QDir::Hidden the list could be empty although
    // copies were left behind.
    QCOMPARE(QDir(folder).entryList({QStringLiteral(".net.*"), QStringLiteral(".vesk.xml.*")},
                                    QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void TestMainWindowAdmin::firmwareUpdateNeedsADevice()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(!w.Link().Up());
    w.Form()->actionUpdate_Firmware->trigger();
    // One question in all: the refusal is not followed by a file choice or another box.
    QCOMPARE(f.ui.questions.size(), 1);
    QVERIFY(f.ui.questions.first().text.startsWith(QStringLiteral("No Device connected!")));
}

void TestMainWindowAdmin::deviceConfigurationNeedsTheCode_data()
{
    // The second row differs from the first in letter case alone, so it fails if the comparison
    // ever ignores case.
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("opens");
    QTest::newRow("the code") << "@pavik39" << true;
    QTest::newRow("other case") << "@PAVIK39" << false;
    QTest::newRow("empty") << "" << false;
}

void TestMainWindowAdmin::deviceConfigurationNeedsTheCode()
{
    QFETCH(QString, code);
    QFETCH(bool, opens);
    // With nobody listening on this port, the request made by the opened dialog has to fail, which
    // gives the warning checked below.
    const quint16 closed = ClosedPort();
    QVERIFY(closed != 0);
    CScopedDeviceSshPort nobody(closed);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    f.ui.texts.enqueue({true, code});
    w.Form()->actionDevice_configuration->trigger();
    VeskDeviceSettingsDlg &settings = w.DeviceSettingsDialog();
    QCOMPARE(settings.isVisible(), opens);
    if (!opens)
        return;
    // It asked the device for its settings at once; nobody answers here.
    QVERIFY(QTest::qWaitFor([&] { return settings.isEnabled(); }, 30000));
    const QStringList warnings = Texts(f.ui, QStringLiteral("warning"));
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.first().startsWith(QStringLiteral("Error loading configuration:\n")));
    settings.reject();
    QVERIFY(!settings.isVisible());
}

void TestMainWindowAdmin::deviceConfigurationForANewPeerStartsEmpty()
{
    SshdServer server;
    QString error;
    QVERIFY2(server.Start(&error), qPrintable(error));
    CScopedDeviceSshPort port(server.Port());
    CSshdEndpoints endpoints(FreeUdpPort());
    MainWindowFixture f(true, MainWindowFixture::Link::AsInstalled);
    MainWindow &w = f.Make();
    VeskDeviceSettingsDlg &settings = w.DeviceSettingsDialog();
    // Both conditions are needed: the dialog must accept input again and no download may be
    // outstanding.
    auto idle = [&] {
        return QTest::qWaitFor(
            [&] { return settings.isEnabled() && settings.PendingDownload() == 0; }, 40000);
    };
    auto *send = settings.findChild<QPushButton *>(QStringLiteral("btnSendData"));
    auto *save = settings.findChild<QPushButton *>(QStringLiteral("btnSave"));
    auto *netText = settings.findChild<QPlainTextEdit *>(QStringLiteral("textEdit"));

    f.ui.texts.enqueue({true, QStringLiteral("@pavik39")});
    w.Form()->actionDevice_configuration->trigger();
    QVERIFY(idle());
    QCOMPARE(Texts(f.ui, QStringLiteral("information")),
             QStringList(QStringLiteral("Configuration sucessfuly received!")));
    // Selecting this tab brings in the net text, so there is something to be cleared when the peer
    // changes.
    settings.findChild<QTabWidget *>(QStringLiteral("tabWidget"))->setCurrentIndex(1);
    QVERIFY(QTest::qWaitFor(
        [&] { return !netText->toPlainText().isEmpty() && settings.isEnabled(); }, 40000));
    // Both buttons must be enabled here, or finding them disabled at the end would prove nothing.
    QVERIFY(send->isEnabled() && save->isEnabled());

    // A package from the second device address makes it the peer; the
    // window, still open, is asked for again. Nothing answers SSH there.
    const QHostAddress second = CLinkEndpoints::Current().secondDevice;
    // The package is handed straight to the window, with the sender's address as an argument, so
    // no second device has to exist.
    w.ProcessPackage(DevicePackage::FilePackage(VSK_PKG_VERSION, 0, QStringLiteral("2.4.1\n")),
                     second, false);
    QCOMPARE(w.Link().Peer(), second);
    f.ui.texts.enqueue({true, QStringLiteral("@pavik39")});
    w.Form()->actionDevice_configuration->trigger();
    QVERIFY(idle());
    QCOMPARE(Texts(f.ui, QStringLiteral("warning")).size(), 1);
    // What came from the first device must be gone from the settings and the net text, and neither
    // button may pass it on while the second device has sent nothing.
    QVERIFY(settings.DeviceGroup()->subProperties().isEmpty());
    QCOMPARE(netText->toPlainText(), QString());
    QVERIFY(!send->isEnabled());
    QVERIFY(!save->isEnabled());
    settings.reject();
}

// Every device answers at the same address: the settings received over one
// link do not go over the next, also when it comes from the same address.
void TestMainWindowAdmin::deviceConfigurationSendsOverItsOwnLink()
{
    SshdServer server;
    QString error;
    QVERIFY2(server.Start(&error), qPrintable(error));
    CScopedDeviceSshPort port(server.Port());
    CSshdEndpoints endpoints(FreeUdpPort());
    MainWindowFixture f(true, MainWindowFixture::Link::AsInstalled);
    MainWindow &w = f.Make();
    const QHostAddress device = CLinkEndpoints::Current().firstDevice;
    const QByteArray connected = DevicePackage::FilePackage(VSK_PKG_CONNECTED, 0, QString());
    w.ProcessPackage(connected, device, true);
    QVERIFY(w.Link().Up());
    VeskDeviceSettingsDlg &settings = w.DeviceSettingsDialog();
    auto idle = [&] {
        return QTest::qWaitFor(
            [&] { return settings.isEnabled() && settings.PendingDownload() == 0; }, 40000);
    };
    auto *send = settings.findChild<QPushButton *>(QStringLiteral("btnSendData"));
    QFile file(server.LocalPath(QStringLiteral("/vesk/init_dv.xml")));
    // Reopening the file on each call reads what is there now, from the start. A file that cannot
    // be opened gives a marker, so it is not mistaken for an empty one.
    auto onDevice = [&file] {
        file.close();
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    const QByteArray before = onDevice();

    f.ui.texts.enqueue({true, QStringLiteral("@pavik39")});
    w.Form()->actionDevice_configuration->trigger();
    QVERIFY(idle());
    QVERIFY(send->isEnabled());
    QVERIFY(!settings.DeviceGroup()->subProperties().isEmpty());
    QtProperty *first = settings.DeviceGroup()->subProperties().first();
    // The edit serves as a marker: it must neither reach the device's file nor survive the new
    // download.
    settings.TextManager()->setValue(first, QStringLiteral("edited"));

    // The link drops and comes back at the same address, the window open.
    w.SetLinkState(false);
    // The peer's address is the same as before, so comparing addresses would not reveal that this
    // is another link.
    w.ProcessPackage(connected, device, true);
    QVERIFY(w.Link().Up());
    send->click();
    // The refused send starts a new download, so the checks below wait for its end. That download
    // is the second "information" box.
    QVERIFY(idle());
    QCOMPARE(onDevice(), before);
    QCOMPARE(Texts(f.ui, QStringLiteral("warning")),
             QStringList(QStringLiteral(
                 "The link to the device was lost or another device answered since this was "
                 "received: nothing was sent to a device. It is received again now; please "
                 "check it and try again.")));
    QCOMPARE(Texts(f.ui, QStringLiteral("information")),
             QStringList({QStringLiteral("Configuration sucessfuly received!"),
                          QStringLiteral("Configuration sucessfuly received!")}));
    // The property is looked up again rather than taken from "first", since the settings were
    // received anew in between.
    QVERIFY(settings.TextManager()->value(settings.DeviceGroup()->subProperties().first())
            != QStringLiteral("edited"));
    settings.reject();
}

#include "tst_mainwindowadmin.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowAdmin)
