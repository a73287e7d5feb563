#include "tests/app/sshdendpoints.h"
#include "dialogs/propertybrowser.h"
#include "link/devicessh.h"
#include "tests/app/mainwindowfixture.h"
#include "tests/support/link/closedport.h"
#include "tests/support/sshdserver.h"
#include "ui_mainwindow.h"

#include <QTimer>
#include <QtTest>

namespace {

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
    void firmwareUpdateNeedsADevice();
    void deviceConfigurationNeedsTheCode_data();
    void deviceConfigurationNeedsTheCode();
};

void TestMainWindowAdmin::analysisFetchesTheDefinitionFromTheDevice()
{
    SshdServer server;
    QString error;
    QVERIFY2(server.Start(&error), qPrintable(error));
    CScopedDeviceSshPort port(server.Port());
    CSshdEndpoints endpoints(FreeUdpPort());
    MainWindowFixture f(true, MainWindowFixture::Link::AsInstalled);
    QVERIFY(f.SetInitValues({{QStringLiteral("netdir"), QString()}}));
    MainWindow &w = f.Make();
    QCOMPARE(w.PeerAddress(), QHostAddress(QStringLiteral("127.0.0.1")));
    QVERIFY(!w.NetworkDetector().loaded);
    // The transfer window runs for real; its steps wait on the test's clock.
    f.ui.dialogs.enqueue([&f](QDialog *d) {
        QTimer pump;
        QObject::connect(&pump, &QTimer::timeout, d, [&f] { f.timers.Advance(100); });
        pump.start(20);
        return d->exec();
    });

    w.SetMode(1);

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

void TestMainWindowAdmin::firmwareUpdateNeedsADevice()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(!w.LinkUp());
    w.Form()->actionUpdate_Firmware->trigger();
    QCOMPARE(f.ui.questions.size(), 1);
    QVERIFY(f.ui.questions.first().text.startsWith(QStringLiteral("No Device connected!")));
}

void TestMainWindowAdmin::deviceConfigurationNeedsTheCode_data()
{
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

QTEST_MAIN(TestMainWindowAdmin)
#include "tst_mainwindowadmin.moc"
