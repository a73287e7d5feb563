#include "core/xmlsettings.h"
#include "dialogs/propertybrowser.h"
#include "dialogs/veskdevicesettingsdlg.h"
#include "tests/dialogs/devicesshfixture.h"
#include "tests/support/link/closedport.h"
#include "tests/support/widgets/widgettest.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/stat.h>

using namespace devicessh;

namespace {

const QByteArray kSettings =
    "<?xml version=\"1.0\"?>\n<Settings><gain>3</gain><pinsTop>P9_3</pinsTop>"
    "<pins><led>P9_14</led><fan>GPIO_17</fan><pat>P9_1|P8_2</pat></pins>"
    "<net><ip>192.168.7.2</ip></net></Settings>\n";

// The permission bits of a file or folder, -1 when it is missing.
int Mode(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Sets the process's file creation mask for one scope.
class CScopedUmask
{
public:
    explicit CScopedUmask(mode_t mask)
        : m_old(::umask(mask))
    {
    }
    ~CScopedUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

QStringList Names(const QtProperty *group)
{
    QStringList names;
    for (const QtProperty *p : group->subProperties())
        names << p->propertyName() + QLatin1Char('=') + p->valueText();
    return names;
}

} // namespace

class TestVeskDeviceSettingsDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void presentsAndSendsTheSettings();
    void unreadableSettingsAreNotReceived();
    void manyKeysLoadAndGoBack();
    void fetchWorksAfterAConnectionFailure();
    void netFilesListedLoadedAndSaved();
    void downloadGoesWhereItWasAsked();
    void otherFilesByTheirDevicePath();
    void nothingSentThatWasNotLoaded_data();
    void nothingSentThatWasNotLoaded();
    void commandButtons_data();
    void commandButtons();
    void copiesGoWithTheWindow_data();
    void copiesGoWithTheWindow();
    void copiesAreReadableByTheOwnerAlone();

private:
    QString Device(const QString &path) const { return m_server.LocalPath(path); }
    bool Idle(VeskDeviceSettingsDlg &dialog)
    {
        return QTest::qWaitFor(
            [&] { return dialog.isEnabled() && dialog.PendingDownload() == 0; }, 40000);
    }
    template <typename T> T *Child(QWidget &dialog, const char *name)
    {
        return dialog.findChild<T *>(QString::fromLatin1(name));
    }

    SshdServer m_server;
    std::unique_ptr<CScopedDeviceSshPort> m_port;
    std::unique_ptr<ScriptedUi> m_ui;
};

void TestVeskDeviceSettingsDlg::initTestCase()
{
    InitZerakResources();
    QString error;
    QVERIFY2(m_server.Start(&error), qPrintable(error));
}

void TestVeskDeviceSettingsDlg::init()
{
    m_port = std::make_unique<CScopedDeviceSshPort>(m_server.Port());
    m_ui = std::make_unique<ScriptedUi>();
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/init_dv.xml")), kSettings));
    QVERIFY(WriteAll(Device(QStringLiteral("/var/log/commands.log")), QByteArray()));
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/modelno")), "7\n"));
    // The first entry of "Other Files" is missing on this device.
    QFile::remove(Device(QStringLiteral("/vesk/conf.xml")));
    // The device's net folder as the server made it.
    QDir nets(Device(QStringLiteral("/vesk/net")));
    for (const QString &name : nets.entryList(QDir::Files | QDir::Hidden)) {
        if (!name.startsWith(QLatin1String("net_")))
            QVERIFY(nets.remove(name));
    }
}

void TestVeskDeviceSettingsDlg::cleanup()
{
    m_ui.reset();
    m_port.reset();
}

void TestVeskDeviceSettingsDlg::presentsAndSendsTheSettings()
{
    VeskDeviceSettingsDlg dialog;
    dialog.ShowForHost(Host());
    QVERIFY(!dialog.isEnabled());
    QVERIFY(Idle(dialog));
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")),
             QStringList(QStringLiteral("Configuration sucessfuly received!")));

    // Top-level keys as texts; every key starting with "pins" as a pin.
    QCOMPARE(Names(dialog.DeviceGroup()),
             QStringList({QStringLiteral("gain=3"), QStringLiteral("pinsTop=P9_3")}));
    QCOMPARE(Names(dialog.GpioGroup()),
             QStringList({QStringLiteral("pins/fan=GPIO_17"), QStringLiteral("pins/led=P9_14"),
                          QStringLiteral("pins/pat=P9_1|P8_2"),
                          QStringLiteral("pinsTop=P9_3")}));
    // A value that is no header pin is one more choice, matched as plain text.
    QtProperty *fan = dialog.GpioGroup()->subProperties().first();
    const QStringList choices = dialog.PinManager()->enumNames(fan);
    QCOMPARE(choices.size(), 93);
    QCOMPARE(choices.first(), QStringLiteral("P8_1"));
    QCOMPARE(choices.at(91), QStringLiteral("P9_46"));
    QCOMPARE(choices.last(), QStringLiteral("GPIO_17"));
    QCOMPARE(dialog.PinManager()->enumNames(dialog.GpioGroup()->subProperties().at(1)).size(), 92);

    // Edit one value; everything else goes back as it came.
    QtProperty *gain = dialog.DeviceGroup()->subProperties().first();
    dialog.TextManager()->setValue(gain, QStringLiteral("5"));
    QtProperty *led = dialog.GpioGroup()->subProperties().at(1);
    dialog.PinManager()->setValue(led, dialog.PinManager()->enumNames(led).indexOf("P8_46"));
    Child<QPushButton>(dialog, "btnSendData")->click();
    QVERIFY(Idle(dialog));
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")).last(),
             QStringLiteral("Configuration sucessfuly stored!"));
    QSettings::SettingsMap stored;
    QVERIFY(LoadXmlSettings(stored, Device(QStringLiteral("/vesk/init_dv.xml"))));
    QCOMPARE(stored.value(QStringLiteral("gain")).toString(), QStringLiteral("5"));
    QCOMPARE(stored.value(QStringLiteral("pins/led")).toString(), QStringLiteral("P8_46"));
    QCOMPARE(stored.value(QStringLiteral("pins/fan")).toString(), QStringLiteral("GPIO_17"));
    QCOMPARE(stored.value(QStringLiteral("pins/pat")).toString(), QStringLiteral("P9_1|P8_2"));
    QCOMPARE(stored.value(QStringLiteral("pinsTop")).toString(), QStringLiteral("P9_3"));
    QCOMPARE(stored.value(QStringLiteral("net/ip")).toString(), QStringLiteral("192.168.7.2"));
    QCOMPARE(stored.size(), 6);
}

void TestVeskDeviceSettingsDlg::unreadableSettingsAreNotReceived()
{
    VeskDeviceSettingsDlg dialog;
    dialog.ShowForHost(Host());
    QVERIFY(Idle(dialog));
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/init_dv.xml")), "gain=3\n"));
    Child<QPushButton>(dialog, "btnRequestData")->click();
    QVERIFY(Idle(dialog));
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")).size(), 1); // the first fetch only
    const QStringList warnings = Messages(*m_ui, QStringLiteral("warning"));
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.first().startsWith(QStringLiteral("Error loading configuration:\n")));
    // The last good configuration stays.
    QCOMPARE(Names(dialog.DeviceGroup()).first(), QStringLiteral("gain=3"));
    QCOMPARE(dialog.Settings().size(), 6);
}

void TestVeskDeviceSettingsDlg::manyKeysLoadAndGoBack()
{
    // About 5 MB: 199,000 top-level values and 1,000 pins.
    const int values = 199000;
    const int pins = 1000;
    QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n";
    doc.reserve(6 << 20);
    for (int i = 0; i < values; ++i) {
        const QByteArray name = "k" + QByteArray::number(i);
        doc += "<" + name + ">v" + QByteArray::number(i) + "</" + name + ">\n";
    }
    doc += "<pins>\n";
    for (int i = 0; i < pins; ++i) {
        const QByteArray name = "p" + QByteArray::number(i);
        doc += "<" + name + ">P9_" + QByteArray::number(i % 46 + 1) + "</" + name + ">\n";
    }
    doc += "</pins>\n</Settings>\n";
    QVERIFY(doc.size() < 6 << 20);
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/init_dv.xml")), doc));

    VeskDeviceSettingsDlg dialog;
    dialog.ShowForHost(Host());
    QVERIFY(Idle(dialog));
    auto *tree = Child<QtTreePropertyBrowser>(dialog, "treeWidget")->treeWidget();
    auto check = [&] {
        QCOMPARE(dialog.Settings().size(), values + pins);
        QCOMPARE(dialog.DeviceGroup()->subProperties().size(), values);
        QCOMPARE(dialog.GpioGroup()->subProperties().size(), pins);
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->childCount(), values);
        QCOMPARE(tree->topLevelItem(1)->childCount(), pins);
        QCOMPARE(tree->topLevelItem(0)->child(values - 1)->text(1), QStringLiteral("v99999"));
        QCOMPARE(tree->topLevelItem(1)->child(pins - 1)->text(1), QStringLiteral("P9_34"));
    };
    check();
    // Received again, the whole tree is replaced.
    Child<QPushButton>(dialog, "btnRequestData")->click();
    QVERIFY(Idle(dialog));
    check();
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")).size(), 2);

    QtProperty *first = dialog.DeviceGroup()->subProperties().first();
    dialog.TextManager()->setValue(first, QStringLiteral("edited"));
    Child<QPushButton>(dialog, "btnSendData")->click();
    QVERIFY(Idle(dialog));
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")).last(),
             QStringLiteral("Configuration sucessfuly stored!"));
    QSettings::SettingsMap stored;
    QVERIFY(LoadXmlSettings(stored, Device(QStringLiteral("/vesk/init_dv.xml"))));
    QCOMPARE(stored.size(), values + pins);
    QCOMPARE(stored.value(first->propertyName()).toString(), QStringLiteral("edited"));
    QCOMPARE(stored.value(QStringLiteral("pins/p999")).toString(), QStringLiteral("P9_34"));

    // Beyond any real settings file: refused, and what shows stays.
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/init_dv.xml")),
                     "<?xml version=\"1.0\"?>\n<Settings><big>" + QByteArray(9 << 20, 'x')
                         + "</big></Settings>\n"));
    Child<QPushButton>(dialog, "btnRequestData")->click();
    QVERIFY(Idle(dialog));
    QCOMPARE(Messages(*m_ui, QStringLiteral("warning")),
             QStringList(QStringLiteral("Error loading configuration:\n"
                                        "The received file is too large to show (9.0 MB; at most 8 MB).")));
    check();
    QVERIFY(Child<QPushButton>(dialog, "btnSendData")->isEnabled());
}

void TestVeskDeviceSettingsDlg::fetchWorksAfterAConnectionFailure()
{
    VeskDeviceSettingsDlg dialog;
    {
        const quint16 closed = ClosedPort();
        QVERIFY(closed != 0);
        CScopedDeviceSshPort nobody(closed);
        dialog.ShowForHost(Host());
        QVERIFY(Idle(dialog));
    }
    const QStringList warnings = Messages(*m_ui, QStringLiteral("warning"));
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.first().startsWith(QStringLiteral("Error loading configuration:\n")));
    Child<QPushButton>(dialog, "btnRequestData")->click();
    QVERIFY(Idle(dialog));
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")),
             QStringList(QStringLiteral("Configuration sucessfuly received!")));
}

void TestVeskDeviceSettingsDlg::netFilesListedLoadedAndSaved()
{
    QStringList expected = {QStringLiteral("net_a.txt"), QStringLiteral("net_b.txt")};
    for (int i = 0; i < 150; ++i) {
        const QString name = QStringLiteral("many_%1.txt").arg(i, 3, 10, QLatin1Char('0'));
        QVERIFY(WriteAll(Device(QStringLiteral("/vesk/net/") + name), name.toLatin1()));
        expected << name;
    }
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/net/.hidden")), "h"));
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/net/latin.txt")), "caf\xe9\r\n\x01"));
    expected << QStringLiteral("latin.txt");
    expected.sort();

    VeskDeviceSettingsDlg dialog;
    dialog.ShowForHost(Host());
    QVERIFY(Idle(dialog));
    auto *tabs = Child<QTabWidget>(dialog, "tabWidget");
    auto *list = Child<QComboBox>(dialog, "fileList");
    auto *text = Child<QPlainTextEdit>(dialog, "textEdit");
    QCOMPARE(list->currentText(), QStringLiteral("loading..."));
    tabs->setCurrentIndex(1);
    QVERIFY(QTest::qWaitFor([&] { return !text->toPlainText().isEmpty() && dialog.isEnabled(); },
                            40000));
    QStringList listed;
    for (int i = 0; i < list->count(); ++i)
        listed << list->itemText(i);
    listed.sort();
    QCOMPARE(listed, expected);
    // The first entry of the whole listing is what shows.
    QCOMPARE(text->toPlainText().toUtf8(),
             ReadAll(Device(QStringLiteral("/vesk/net/") + list->itemText(0))));

    // Back and forth does not list again.
    tabs->setCurrentIndex(0);
    tabs->setCurrentIndex(1);
    QCOMPARE(dialog.PendingDownload(), int(VeskDeviceSettingsDlg::NoDownload));

    // A file that is not UTF-8 goes back byte for byte.
    list->setCurrentIndex(list->findText(QStringLiteral("latin.txt")));
    QVERIFY(Idle(dialog));
    QCOMPARE(text->toPlainText(), QString::fromLatin1("caf\xe9\n\x01"));
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/net/latin.txt")), "changed"));
    Child<QPushButton>(dialog, "btnSave")->click();
    QVERIFY(Idle(dialog));
    QCOMPARE(ReadAll(Device(QStringLiteral("/vesk/net/latin.txt"))), QByteArray("caf\xe9\r\n\x01"));

    text->setPlainText(QStringLiteral("7 8 9\n"));
    Child<QPushButton>(dialog, "btnSave")->click();
    QVERIFY(Idle(dialog));
    // The file's line ends stay.
    QCOMPARE(ReadAll(Device(QStringLiteral("/vesk/net/latin.txt"))), QByteArray("7 8 9\r\n"));
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")).last(),
             QStringLiteral("Configuration sucessfuly stored!"));
}

void TestVeskDeviceSettingsDlg::downloadGoesWhereItWasAsked()
{
    VeskDeviceSettingsDlg dialog;
    dialog.ShowForHost(Host());
    QVERIFY(Idle(dialog));
    auto *tabs = Child<QTabWidget>(dialog, "tabWidget");
    tabs->setCurrentIndex(1);
    auto *text = Child<QPlainTextEdit>(dialog, "textEdit");
    QVERIFY(QTest::qWaitFor([&] { return !text->toPlainText().isEmpty() && dialog.isEnabled(); },
                            40000));
    // A net file is asked for, then the operator moves on before it arrives.
    Child<QPushButton>(dialog, "btnLoad")->click();
    QCOMPARE(dialog.PendingDownload(), int(VeskDeviceSettingsDlg::NetDownload));
    tabs->setCurrentIndex(2);
    QVERIFY(Idle(dialog));
    QVERIFY(text->toPlainText().startsWith(QStringLiteral("1 2 3")) ||
            text->toPlainText().startsWith(QStringLiteral("4 5 6")));
    QCOMPARE(Child<QPlainTextEdit>(dialog, "textEditOther")->toPlainText(), QString());
    QVERIFY(Messages(*m_ui, QStringLiteral("warning")).isEmpty());
}

void TestVeskDeviceSettingsDlg::otherFilesByTheirDevicePath()
{
    QCOMPARE(VeskDeviceSettingsDlg::OtherFiles(),
             QStringList({"vesk/conf.xml", "vesk/modelno", "vesk/version.info",
                          "vesk/conf.xml.org", "vesk/vesk.xml", "etc/hostapd.conf",
                          "etc/hostapd/hostapd.conf"}));
    VeskDeviceSettingsDlg dialog;
    dialog.ShowForHost(Host());
    QVERIFY(Idle(dialog));
    // The first entry is missing on this device.
    Child<QTabWidget>(dialog, "tabWidget")->setCurrentIndex(2);
    QVERIFY(Idle(dialog));
    QCOMPARE(Messages(*m_ui, QStringLiteral("warning")).size(), 1);
    auto *other = Child<QPlainTextEdit>(dialog, "textEditOther");
    Child<QComboBox>(dialog, "fileListOther")->setCurrentIndex(1);
    QVERIFY(Idle(dialog));
    QCOMPARE(other->toPlainText(), QStringLiteral("7\n"));
    other->setPlainText(QStringLiteral("8\n"));
    Child<QPushButton>(dialog, "btnSaveOther")->click();
    QVERIFY(Idle(dialog));
    QCOMPARE(ReadAll(Device(QStringLiteral("/vesk/modelno"))), QByteArray("8\n"));
}

void TestVeskDeviceSettingsDlg::commandButtons_data()
{
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("recorded");
    QTest::addColumn<bool>("keepsOutput");
    QTest::newRow("reboot") << QStringList("btnRebootDev") << QStringList("cmd_reboot.sh ")
                            << false;
    QTest::newRow("stop") << QStringList("btnStopDevSoftware") << QStringList("killall Zerak")
                          << false;
    QTest::newRow("start") << QStringList("btnStartDevSoftware")
                           << QStringList("systemctl start zerak.service") << true;
    // The WLAN buttons reach nothing on the device.
    QTest::newRow("wlan") << QStringList({"btnCmdEnableWLAN", "btnCmdDisenableWLAN",
                                          "btnStartDevSoftware"})
                          << QStringList("systemctl start zerak.service") << true;
}

void TestVeskDeviceSettingsDlg::commandButtons()
{
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, recorded);
    QFETCH(bool, keepsOutput);
    VeskDeviceSettingsDlg dialog;
    dialog.ShowForHost(Host());
    QVERIFY(Idle(dialog));
    // The image dialog, a child too, has an output box of the same name.
    auto *output = Child<QTabWidget>(dialog, "tabWidget")
                       ->findChild<QPlainTextEdit *>(QStringLiteral("editDeviceOutput"));
    output->setPlainText(QStringLiteral("earlier output"));
    for (const QString &name : buttons)
        dialog.findChild<QPushButton *>(name)->click();
    QVERIFY(QTest::qWaitFor([&] { return m_server.RecordedCommands() == recorded; }, 30000));
    QTest::qWait(200);
    QCOMPARE(m_server.RecordedCommands(), recorded);
    QCOMPARE(output->toPlainText().startsWith(QStringLiteral("earlier output")), keepsOutput);
    if (buttons.first() == QLatin1String("btnRebootDev"))
        QVERIFY(QTest::qWaitFor(
            [&] { return output->toPlainText().contains(QStringLiteral("reboot requested")); },
            30000));
}

void TestVeskDeviceSettingsDlg::copiesGoWithTheWindow_data()
{
    QTest::addColumn<bool>("midRun");
    QTest::newRow("after a fetch") << false;
    QTest::newRow("in the middle of a fetch") << true;
}

void TestVeskDeviceSettingsDlg::copiesGoWithTheWindow()
{
    QFETCH(bool, midRun);
    VeskDeviceSettingsDlg dialog;
    dialog.ShowForHost(Host());
    QVERIFY(Idle(dialog));
    const QStringList copies = dialog.LocalCopies();
    QCOMPARE(copies.size(), 1);
    QVERIFY(QFileInfo::exists(copies.first()));
    const QFileInfo copy(copies.first());
    QVERIFY(copy.fileName().startsWith(QStringLiteral("vesk_{")));
    QCOMPARE(copy.absolutePath(), dialog.CopyFolder());
    QCOMPARE(QFileInfo(dialog.CopyFolder()).absolutePath(), QDir::tempPath());
    if (midRun) {
        // A device that answers nothing holds the fetch.
        QVERIFY(m_server.SignalAll(SIGSTOP) > 0);
        Child<QPushButton>(dialog, "btnRequestData")->click();
        QTest::qWait(300);
        QVERIFY(!dialog.isEnabled());
    }
    dialog.reject(); // the window's close button
    m_server.SignalAll(SIGCONT);
    QVERIFY(!QFileInfo::exists(copies.first()));
    QVERIFY(!QFileInfo::exists(copy.absolutePath()));
    QVERIFY(dialog.LocalCopies().isEmpty());
    QVERIFY(dialog.CopyFolder().isEmpty());
    QVERIFY(dialog.isEnabled());
    QCOMPARE(dialog.PendingDownload(), int(VeskDeviceSettingsDlg::NoDownload));
    // Shown again, it works as before; nothing of the ended job comes back.
    dialog.ShowForHost(Host());
    QVERIFY(Idle(dialog));
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")).size(), 2);
    QVERIFY(Messages(*m_ui, QStringLiteral("warning")).isEmpty());
}

void TestVeskDeviceSettingsDlg::nothingSentThatWasNotLoaded_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("store");
    QTest::addColumn<QByteArray>("slot");
    QTest::newRow("settings tree") << 0 << QStringLiteral("btnSendData")
                                   << QByteArray("on_btnSendData_clicked");
    QTest::newRow("net file") << 1 << QStringLiteral("btnSave")
                              << QByteArray("on_btnSave_clicked");
    QTest::newRow("other file") << 2 << QStringLiteral("btnSaveOther")
                                << QByteArray("on_btnSaveOther_clicked");
}

void TestVeskDeviceSettingsDlg::nothingSentThatWasNotLoaded()
{
    QFETCH(int, tab);
    QFETCH(QString, store);
    QFETCH(QByteArray, slot);
    VeskDeviceSettingsDlg dialog;
    auto *tabs = Child<QTabWidget>(dialog, "tabWidget");
    auto *storeButton = dialog.findChild<QPushButton *>(store);
    QString deviceFile = QStringLiteral("/vesk/init_dv.xml");
    QByteArray original = kSettings;
    std::function<void()> reload;
    std::function<void()> edit;
    QByteArray edited = "edited\n";

    if (tab == 0) {
        // Received, but no settings document: the tree was never loaded.
        QVERIFY(WriteAll(Device(deviceFile), "gain=3\n"));
        dialog.ShowForHost(Host());
        QVERIFY(Idle(dialog));
        reload = [&] { Child<QPushButton>(dialog, "btnRequestData")->click(); };
        edit = [&] {
            dialog.TextManager()->setValue(dialog.DeviceGroup()->subProperties().first(),
                                           QStringLiteral("5"));
        };
    } else if (tab == 1) {
        dialog.ShowForHost(Host());
        QVERIFY(Idle(dialog));
        tabs->setCurrentIndex(1);
        auto *text = Child<QPlainTextEdit>(dialog, "textEdit");
        QVERIFY(QTest::qWaitFor(
            [&] { return !text->toPlainText().isEmpty() && dialog.isEnabled(); }, 40000));
        // The listed file went away before it was loaded again.
        deviceFile = QStringLiteral("/vesk/net/") + Child<QComboBox>(dialog, "fileList")->currentText();
        original = ReadAll(Device(deviceFile));
        QVERIFY(QFile::remove(Device(deviceFile)));
        Child<QPushButton>(dialog, "btnLoad")->click();
        QVERIFY(Idle(dialog));
        reload = [&] { Child<QPushButton>(dialog, "btnLoad")->click(); };
        // text is gone with this block: the lambda keeps the pointer itself.
        edit = [text, &edited] { text->setPlainText(QString::fromLatin1(edited)); };
    } else {
        dialog.ShowForHost(Host());
        QVERIFY(Idle(dialog));
        deviceFile = QStringLiteral("/vesk/conf.xml");
        original = "<Settings/>\n";
        tabs->setCurrentIndex(2); // its first file is missing
        QVERIFY(Idle(dialog));
        reload = [&] { Child<QPushButton>(dialog, "btnLoadOther")->click(); };
        edit = [&] {
            Child<QPlainTextEdit>(dialog, "textEditOther")->setPlainText(QString::fromLatin1(edited));
        };
    }
    QCOMPARE(Messages(*m_ui, QStringLiteral("warning")).size(), 1);
    const QByteArray before = ReadAll(Device(deviceFile));

    // Neither the button nor the slot behind it sends anything.
    QVERIFY(!storeButton->isEnabled());
    QVERIFY(QMetaObject::invokeMethod(&dialog, slot.constData()));
    QVERIFY(dialog.isEnabled());
    QVERIFY(Idle(dialog));
    QCOMPARE(ReadAll(Device(deviceFile)), before);
    QCOMPARE(Messages(*m_ui, QStringLiteral("warning")).size(), 1);
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")).size(), tab == 0 ? 0 : 1);

    // Once received, an edited document goes back as before.
    QVERIFY(WriteAll(Device(deviceFile), original));
    reload();
    QVERIFY(Idle(dialog));
    QVERIFY(storeButton->isEnabled());
    edit();
    storeButton->click();
    QVERIFY(Idle(dialog));
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")).last(),
             QStringLiteral("Configuration sucessfuly stored!"));
    if (tab == 0) {
        QSettings::SettingsMap stored;
        QVERIFY(LoadXmlSettings(stored, Device(deviceFile)));
        QCOMPARE(stored.value(QStringLiteral("gain")).toString(), QStringLiteral("5"));
        QCOMPARE(stored.size(), 6);
    } else {
        QCOMPARE(ReadAll(Device(deviceFile)), edited);
    }
    if (tab == 1)
        QVERIFY(WriteAll(Device(deviceFile), original));
}

void TestVeskDeviceSettingsDlg::copiesAreReadableByTheOwnerAlone()
{
    // The usual mask: without care, a new file would be readable by all.
    CScopedUmask mask(022);
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/conf.xml")), "<Settings/>\n"));
    VeskDeviceSettingsDlg dialog;
    dialog.ShowForHost(Host());
    QVERIFY(Idle(dialog));
    auto *tabs = Child<QTabWidget>(dialog, "tabWidget");
    tabs->setCurrentIndex(1);
    QVERIFY(QTest::qWaitFor(
        [&] { return !Child<QPlainTextEdit>(dialog, "textEdit")->toPlainText().isEmpty()
                     && dialog.isEnabled(); },
        40000));
    tabs->setCurrentIndex(2);
    QVERIFY(Idle(dialog));
    QCOMPARE(Messages(*m_ui, QStringLiteral("warning")), QStringList());

    const QString folder = dialog.CopyFolder();
    QVERIFY(!folder.isEmpty());
    QCOMPARE(QFileInfo(folder).absolutePath(), QDir::tempPath());
    QCOMPARE(Mode(folder), 0700);
    auto checkCopies = [&] {
        const QStringList copies = dialog.LocalCopies();
        QCOMPARE(copies.size(), 3);
        for (const QString &copy : copies) {
            QCOMPARE(QFileInfo(copy).absolutePath(), folder);
            QCOMPARE(Mode(copy), 0600);
        }
    };
    checkCopies();

    // Written again for sending, each copy keeps its mode.
    Child<QPushButton>(dialog, "btnSaveOther")->click();
    QVERIFY(Idle(dialog));
    tabs->setCurrentIndex(1);
    Child<QPushButton>(dialog, "btnSave")->click();
    QVERIFY(Idle(dialog));
    tabs->setCurrentIndex(0);
    Child<QPushButton>(dialog, "btnSendData")->click();
    QVERIFY(Idle(dialog));
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")).size(), 4);
    checkCopies();

    dialog.accept();
    QVERIFY(!QFileInfo::exists(folder));
}

QTEST_MAIN(TestVeskDeviceSettingsDlg)
#include "tst_veskdevicesettingsdlg.moc"
