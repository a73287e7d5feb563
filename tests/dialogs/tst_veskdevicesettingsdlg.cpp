/*
 * Runs the device settings window against a test sshd whose file tree the tests read and write
 * directly, and checks both what the window shows and what reaches the device. Transfers run in
 * the background while the window is disabled, so a test starts one, waits with Idle and then
 * compares widgets, device files and the messages collected by ScriptedUi. One server serves the
 * whole run, and init puts its files back before every test. Much of the code guards one rule: a
 * document goes back only if it was loaded in this session, from this device and over the link
 * still in use.
 */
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
#include <QTcpServer>
#include <QTcpSocket>
#include <QTreeWidget>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/stat.h>

namespace ZERAK_TEST_UNIT {

using namespace devicessh;

namespace {

// Flattened, this gives six keys: gain, pinsTop, pins/led, pins/fan, pins/pat and net/ip. The
// tests that expect six settings count these.
const QByteArray kSettings =
    "<?xml version=\"1.0\"?>\n<Settings><gain>3</gain><pinsTop>P9_3</pinsTop>"
    "<pins><led>P9_14</led><fan>GPIO_17</fan><pat>P9_1|P8_2</pat></pins>"
    "<net><ip>192.168.7.2</ip></net></Settings>\n";

// The permission bits of a file or folder, -1 when it is missing.
int Mode(const QString &path)
{
    struct stat st;
    // The mask drops the file type bits that stat also returns, leaving values such as 0600 that
    // can be compared directly.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Sets the process's file creation mask for one scope.
class CScopedUmask
{
public:
    // umask() returns the mask it replaces, so setting the new one and remembering the old one is
    // a single call.
    explicit CScopedUmask(mode_t mask)
        : m_old(::umask(mask))
    {
    }
    // The mask belongs to the whole process; without this, later tests would create their files
    // with it too.
    ~CScopedUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// Writes the entries as "name=value" in the group's own order, for example "gain=3", so one list
// comparison covers names, values and order.
QStringList Names(const QtProperty *group)
{
    QStringList names;
    for (const QtProperty *p : group->subProperties())
        names << p->propertyName() + QLatin1Char('=') + p->valueText();
    return names;
}

// A second device: every connection to its address is passed on to another
// test sshd, so the window reaches a second file tree at the one port it
// uses for every device.
class CDeviceRelay : public QObject
{
public:
    // The target is stored before listening starts, so it is known when the first connection comes
    // in. The result is false when the address and port cannot be bound.
    bool Listen(const QHostAddress &address, quint16 port, quint16 target)
    {
        m_target = target;
        connect(&m_server, &QTcpServer::newConnection, this, [this] { Accept(); });
        return m_server.listen(address, port);
    }

private:
    void Accept()
    {
        // One newConnection signal can stand for several waiting connections, so the queue is
        // emptied each time.
        while (QTcpSocket *in = m_server.nextPendingConnection()) {
            // The outgoing socket is a child of the incoming one, so deleting the incoming one
            // removes both.
            auto *out = new QTcpSocket(in);
            // Bytes that arrive before the outgoing side is connected stay in the incoming
            // socket's buffer. The connected handler below sends them on, so the start of the
            // conversation is not lost.
            connect(in, &QTcpSocket::readyRead, out, [in, out] {
                if (out->state() == QAbstractSocket::ConnectedState)
                    out->write(in->readAll());
            });
            connect(out, &QTcpSocket::connected, in, [in, out] { out->write(in->readAll()); });
            connect(out, &QTcpSocket::readyRead, in, [in, out] { in->write(out->readAll()); });
            // An end or an error on the target's side closes the incoming side too, so the window
            // sees the connection go away instead of waiting on it.
            connect(out, &QTcpSocket::disconnected, in, &QTcpSocket::disconnectFromHost);
            connect(out, &QTcpSocket::errorOccurred, in, &QTcpSocket::disconnectFromHost);
            // Closes the other side and then deletes the pair. deleteLater is needed because this
            // runs inside a signal of the very socket being deleted.
            connect(in, &QTcpSocket::disconnected, in, [in, out] {
                out->disconnectFromHost();
                in->deleteLater();
            });
            out->connectToHost(QHostAddress::LocalHost, m_target);
        }
    }

    QTcpServer m_server;
    quint16 m_target = 0;
};

// The owner's link as the window sees it: every device at the one address,
// each drop or new link counted.
struct SFakeLink
{
    // Raising this number stands for a link that dropped and came back; the address stays the
    // same.
    quint64 link = 1;
    VeskDeviceSettingsDlg::SDevice Now()
    {
        // The number is copied into the returned check. With link at 1 the check says true; after
        // ++link it compares 2 with 1 and says false from then on. The check also holds this
        // object's address, so the object has to outlive the dialog.
        const quint64 asked = link;
        return {Host(), [this, asked] { return link == asked; }};
    }
};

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
    void endedSessionLeavesNothing_data();
    void endedSessionLeavesNothing();
    void anotherDeviceStartsAFreshSession_data();
    void anotherDeviceStartsAFreshSession();
    void storedOnlyOverTheLinkItCameOver_data();
    void storedOnlyOverTheLinkItCameOver();
    void noSecondTransferWhileOneRuns_data();
    void noSecondTransferWhileOneRuns();
    void endedCommandReportsNothing();

private:
    // Turns a path on the device into the local path of the same file, so a test can change or
    // read it without using the window.
    QString Device(const QString &path) const { return m_server.LocalPath(path); }
    // Waits up to 40 seconds until the window is enabled and no download is pending. It returns
    // true at once when nothing runs, so it has to be called after the step that starts the
    // transfer, and false when time runs out.
    bool Idle(VeskDeviceSettingsDlg &dialog)
    {
        return QTest::qWaitFor(
            [&] { return dialog.isEnabled() && dialog.PendingDownload() == 0; }, 40000);
    }
    // Gives null when no child has this name and type.
    template <typename T> T *Child(QWidget &dialog, const char *name)
    {
        return dialog.findChild<T *>(QString::fromLatin1(name));
    }
    // Shows the window for the test sshd and loads all three: the settings,
    // the first net file and "vesk/modelno".
    void LoadAll(VeskDeviceSettingsDlg &dialog);
    // Goes through the tab widget so that the search cannot find the image dialog's box.
    QPlainTextEdit *Output(QWidget &dialog)
    {
        // The image dialog, a child too, has an output box of the same name.
        return Child<QTabWidget>(dialog, "tabWidget")
            ->findChild<QPlainTextEdit *>(QStringLiteral("editDeviceOutput"));
    }

    // Kept for all tests, files included, while the port setting and the scripted messages below
    // are made anew for every test in init.
    SshdServer m_server;
    std::unique_ptr<CScopedDeviceSshPort> m_port;
    std::unique_ptr<ScriptedUi> m_ui;
};

// If the server does not start, this check fails and Qt Test skips the test functions instead of
// failing them one by one.
void TestVeskDeviceSettingsDlg::initTestCase()
{
    InitZerakResources();
    QString error;
    QVERIFY2(m_server.Start(&error), qPrintable(error));
}

// Runs before every test function and every data row. Earlier tests edit, delete and add files on
// the shared server, so all that the tests rely on is written again here.
void TestVeskDeviceSettingsDlg::init()
{
    m_port = std::make_unique<CScopedDeviceSshPort>(m_server.Port());
    m_ui = std::make_unique<ScriptedUi>();
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/init_dv.xml")), kSettings));
    // Emptied so that RecordedCommands shows the commands of the current test only.
    QVERIFY(WriteAll(Device(QStringLiteral("/var/log/commands.log")), QByteArray()));
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/modelno")), "7\n"));
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/net/net_a.txt")), "1 2 3\n"));
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/net/net_b.txt")), "4 5 6\n"));
    // The first entry of "Other Files" is missing on this device.
    QFile::remove(Device(QStringLiteral("/vesk/conf.xml")));
    // The device's net folder as the server made it.
    QDir nets(Device(QStringLiteral("/vesk/net")));
    // The Hidden flag is needed to list names that start with a dot, such as the ".hidden" file
    // that one test puts there. Files starting with "net_" stay.
    for (const QString &name : nets.entryList(QDir::Files | QDir::Hidden)) {
        if (!name.startsWith(QLatin1String("net_")))
            QVERIFY(nets.remove(name));
    }
}

// Also runs after a failed test, so neither the port nor the messages carry over into the next
// one.
void TestVeskDeviceSettingsDlg::cleanup()
{
    m_ui.reset();
    m_port.reset();
}

void TestVeskDeviceSettingsDlg::presentsAndSendsTheSettings()
{
    VeskDeviceSettingsDlg dialog;
    dialog.ShowForHost(Host());
    // The fetch starts inside ShowForHost and disables the window before the call returns. Without
    // that, Idle could take a window that has not begun for one that is done.
    QVERIFY(!dialog.isEnabled());
    QVERIFY(Idle(dialog));
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")),
             QStringList(QStringLiteral("Configuration sucessfuly received!")));

    // Top-level keys as texts; every key starting with "pins" as a pin.
    QCOMPARE(Names(dialog.DeviceGroup()),
             QStringList({QStringLiteral("gain=3"), QStringLiteral("pinsTop=P9_3")}));
    // The groups overlap: pinsTop is a top-level key and also starts with "pins", so it is in
    // both. net/ip is neither and shows in none, yet it has to survive the way back.
    QCOMPARE(Names(dialog.GpioGroup()),
             QStringList({QStringLiteral("pins/fan=GPIO_17"), QStringLiteral("pins/led=P9_14"),
                          QStringLiteral("pins/pat=P9_1|P8_2"),
                          QStringLiteral("pinsTop=P9_3")}));
    // A value that is no header pin is one more choice, matched as plain text.
    QtProperty *fan = dialog.GpioGroup()->subProperties().first();
    const QStringList choices = dialog.PinManager()->enumNames(fan);
    // 46 pins on each of P8 and P9 make 92 choices, at index 0 to 91. GPIO_17 is not among them
    // and is added at index 92, so the count is 93.
    QCOMPARE(choices.size(), 93);
    QCOMPARE(choices.first(), QStringLiteral("P8_1"));
    QCOMPARE(choices.at(91), QStringLiteral("P9_46"));
    QCOMPARE(choices.last(), QStringLiteral("GPIO_17"));
    // Index 1 is pins/led. Its value P9_14 is a header pin already, so no choice is added and the
    // count stays 92.
    QCOMPARE(dialog.PinManager()->enumNames(dialog.GpioGroup()->subProperties().at(1)).size(), 92);

    // Edit one value; everything else goes back as it came.
    QtProperty *gain = dialog.DeviceGroup()->subProperties().first();
    dialog.TextManager()->setValue(gain, QStringLiteral("5"));
    QtProperty *led = dialog.GpioGroup()->subProperties().at(1);
    // The pin manager is set by index and not by text, so the index of the wanted pin is looked up
    // first.
    dialog.PinManager()->setValue(led, dialog.PinManager()->enumNames(led).indexOf("P8_46"));
    Child<QPushButton>(dialog, "btnSendData")->click();
    QVERIFY(Idle(dialog));
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")).last(),
             QStringLiteral("Configuration sucessfuly stored!"));
    QSettings::SettingsMap stored;
    // Reads the file the device now holds, so the check covers the whole way from the edit to the
    // stored document.
    QVERIFY(LoadXmlSettings(stored, Device(QStringLiteral("/vesk/init_dv.xml"))));
    QCOMPARE(stored.value(QStringLiteral("gain")).toString(), QStringLiteral("5"));
    QCOMPARE(stored.value(QStringLiteral("pins/led")).toString(), QStringLiteral("P8_46"));
    QCOMPARE(stored.value(QStringLiteral("pins/fan")).toString(), QStringLiteral("GPIO_17"));
    QCOMPARE(stored.value(QStringLiteral("pins/pat")).toString(), QStringLiteral("P9_1|P8_2"));
    QCOMPARE(stored.value(QStringLiteral("pinsTop")).toString(), QStringLiteral("P9_3"));
    QCOMPARE(stored.value(QStringLiteral("net/ip")).toString(), QStringLiteral("192.168.7.2"));
    // Still six keys: the hidden net/ip was not dropped, and pinsTop, shown in two groups, was not
    // stored twice.
    QCOMPARE(stored.size(), 6);
}

void TestVeskDeviceSettingsDlg::unreadableSettingsAreNotReceived()
{
    VeskDeviceSettingsDlg dialog;
    dialog.ShowForHost(Host());
    QVERIFY(Idle(dialog));
    // The transfer itself succeeds, but the content is not XML, so the failure comes from reading
    // the document and not from the connection.
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/init_dv.xml")), "gain=3\n"));
    Child<QPushButton>(dialog, "btnRequestData")->click();
    QVERIFY(Idle(dialog));
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")).size(), 1); // the first fetch only
    const QStringList warnings = Messages(*m_ui, QStringLiteral("warning"));
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.first().startsWith(QStringLiteral("Error loading configuration:\n")));
    // The last good configuration stays.
    QCOMPARE(Names(dialog.DeviceGroup()).first(), QStringLiteral("gain=3"));
    // All six keys remain, including those that no group shows.
    QCOMPARE(dialog.Settings().size(), 6);
}

void TestVeskDeviceSettingsDlg::manyKeysLoadAndGoBack()
{
    // About 5 MB: 199,000 top-level values and 1,000 pins.
    const int values = 199000;
    const int pins = 1000;
    QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n";
    doc.reserve(6 << 20);
    // Keys k0 to k198999, with the number repeated in the value, so a value can be traced back to
    // its key.
    for (int i = 0; i < values; ++i) {
        const QByteArray name = "k" + QByteArray::number(i);
        doc += "<" + name + ">v" + QByteArray::number(i) + "</" + name + ">\n";
    }
    doc += "<pins>\n";
    for (int i = 0; i < pins; ++i) {
        const QByteArray name = "p" + QByteArray::number(i);
        // The pin numbers run from 1 to 46 and start again. For p999: 999 % 46 is 33, plus 1 gives
        // P9_34, the value checked below.
        doc += "<" + name + ">P9_" + QByteArray::number(i % 46 + 1) + "</" + name + ">\n";
    }
    doc += "</pins>\n</Settings>\n";
    // Keeps the document below the window's limit of 8 MB, so this part tests the number of keys
    // and not the size check.
    QVERIFY(doc.size() < 6 << 20);
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/init_dv.xml")), doc));

    VeskDeviceSettingsDlg dialog;
    dialog.ShowForHost(Host());
    QVERIFY(Idle(dialog));
    auto *tree = Child<QtTreePropertyBrowser>(dialog, "treeWidget")->treeWidget();
    // Run after the first load, after the second and after the refused one, which must leave the
    // tree as it was. It compares the tree items too, not only the properties behind them.
    auto check = [&] {
        QCOMPARE(dialog.Settings().size(), values + pins);
        QCOMPARE(dialog.DeviceGroup()->subProperties().size(), values);
        QCOMPARE(dialog.GpioGroup()->subProperties().size(), pins);
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->childCount(), values);
        QCOMPARE(tree->topLevelItem(1)->childCount(), pins);
        // The keys are sorted as text, so the last one is k99999 and not k198999. The pins end
        // with p999 for the same reason.
        QCOMPARE(tree->topLevelItem(0)->child(values - 1)->text(1), QStringLiteral("v99999"));
        QCOMPARE(tree->topLevelItem(1)->child(pins - 1)->text(1), QStringLiteral("P9_34"));
    };
    check();
    // Received again, the whole tree is replaced.
    Child<QPushButton>(dialog, "btnRequestData")->click();
    QVERIFY(Idle(dialog));
    check();
    // One message for each of the two fetches.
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
    // The edited key is looked up by the name its property carries, so the check does not depend
    // on which key sorts first.
    QCOMPARE(stored.value(first->propertyName()).toString(), QStringLiteral("edited"));
    QCOMPARE(stored.value(QStringLiteral("pins/p999")).toString(), QStringLiteral("P9_34"));

    // Beyond any real settings file: refused, and what shows stays.
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/init_dv.xml")),
                     "<?xml version=\"1.0\"?>\n<Settings><big>" + QByteArray(9 << 20, 'x')
                         + "</big></Settings>\n"));
    // The value alone is 9 << 20 bytes, which is the 9.0 MB in the message and above the limit of
    // 8 MB.
    Child<QPushButton>(dialog, "btnRequestData")->click();
    QVERIFY(Idle(dialog));
    QCOMPARE(Messages(*m_ui, QStringLiteral("warning")),
             QStringList(QStringLiteral("Error loading configuration:\n"
                                        "The received file is too large to show (9.0 MB; at most 8 MB).")));
    check();
    // The refused file did not replace the loaded settings, so they can still be sent.
    QVERIFY(Child<QPushButton>(dialog, "btnSendData")->isEnabled());
}

void TestVeskDeviceSettingsDlg::fetchWorksAfterAConnectionFailure()
{
    VeskDeviceSettingsDlg dialog;
    {
        // A port on which nothing listens, so the connection fails instead of hanging.
        const quint16 closed = ClosedPort();
        QVERIFY(closed != 0);
        // Holds only to the end of this block; after it the window reaches the test server again.
        CScopedDeviceSshPort nobody(closed);
        dialog.ShowForHost(Host());
        QVERIFY(Idle(dialog));
    }
    const QStringList warnings = Messages(*m_ui, QStringLiteral("warning"));
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.first().startsWith(QStringLiteral("Error loading configuration:\n")));
    // The same window is used again, so this shows that a failed connection leaves nothing behind
    // that blocks the next fetch.
    Child<QPushButton>(dialog, "btnRequestData")->click();
    QVERIFY(Idle(dialog));
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")),
             QStringList(QStringLiteral("Configuration sucessfuly received!")));
}

void TestVeskDeviceSettingsDlg::netFilesListedLoadedAndSaved()
{
    QStringList expected = {QStringLiteral("net_a.txt"), QStringLiteral("net_b.txt")};
    // many_000.txt to many_149.txt. With the two standard files and latin.txt the listing has to
    // show 153 names, so one cut short would be noticed.
    for (int i = 0; i < 150; ++i) {
        const QString name = QStringLiteral("many_%1.txt").arg(i, 3, 10, QLatin1Char('0'));
        QVERIFY(WriteAll(Device(QStringLiteral("/vesk/net/") + name), name.toLatin1()));
        expected << name;
    }
    // Left out of the expected names on purpose: hidden files are not to be listed.
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/net/.hidden")), "h"));
    // Holds a byte that is not valid UTF-8 here, a CR LF line end and a control character, three
    // things that a careless round trip would change.
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/net/latin.txt")), "caf\xe9\r\n\x01"));
    expected << QStringLiteral("latin.txt");
    // Both lists are sorted before they are compared, so the order in which the device lists its
    // files does not matter.
    expected.sort();

    VeskDeviceSettingsDlg dialog;
    dialog.ShowForHost(Host());
    QVERIFY(Idle(dialog));
    auto *tabs = Child<QTabWidget>(dialog, "tabWidget");
    auto *list = Child<QComboBox>(dialog, "fileList");
    auto *text = Child<QPlainTextEdit>(dialog, "textEdit");
    // The placeholder shows that the net files are not listed until their tab is opened.
    QCOMPARE(list->currentText(), QStringLiteral("loading..."));
    tabs->setCurrentIndex(1);
    // Opening the tab lists the folder and then loads the first entry. Text in the box shows that
    // the second step has finished too.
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
    // A new listing or load would already be pending here, right after the tab change.
    QCOMPARE(dialog.PendingDownload(), int(VeskDeviceSettingsDlg::NoDownload));

    // A file that is not UTF-8 goes back byte for byte.
    list->setCurrentIndex(list->findText(QStringLiteral("latin.txt")));
    QVERIFY(Idle(dialog));
    // The text is shown as Latin-1, and its CR LF as a plain line feed.
    QCOMPARE(text->toPlainText(), QString::fromLatin1("caf\xe9\n\x01"));
    // Without this change the device would hold the same bytes before and after saving, and the
    // check could not tell whether anything was sent.
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/net/latin.txt")), "changed"));
    Child<QPushButton>(dialog, "btnSave")->click();
    QVERIFY(Idle(dialog));
    // The text was not edited, so the bytes as received go back, with CR LF and the byte 0xE9
    // intact.
    QCOMPARE(ReadAll(Device(QStringLiteral("/vesk/net/latin.txt"))), QByteArray("caf\xe9\r\n\x01"));

    // The new text ends in a plain line feed. It is stored with CR LF because that is how the
    // loaded file ended its lines.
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
    // The click only starts the download, so it is still pending here and the tab can change
    // before the file arrives.
    QCOMPARE(dialog.PendingDownload(), int(VeskDeviceSettingsDlg::NetDownload));
    tabs->setCurrentIndex(2);
    QVERIFY(Idle(dialog));
    // Which net file comes first depends on the device's listing, so either content is accepted.
    QVERIFY(text->toPlainText().startsWith(QStringLiteral("1 2 3")) ||
            text->toPlainText().startsWith(QStringLiteral("4 5 6")));
    QCOMPARE(Child<QPlainTextEdit>(dialog, "textEditOther")->toPlainText(), QString());
    // Opening the third tab normally loads its first file, which is missing and would give a
    // warning. None came, so no load was started while the other one ran.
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
    // One warning, for the missing vesk/conf.xml that opening the tab tried to load.
    QCOMPARE(Messages(*m_ui, QStringLiteral("warning")).size(), 1);
    auto *other = Child<QPlainTextEdit>(dialog, "textEditOther");
    // Index 1 is vesk/modelno in the list above. Choosing an entry loads it without a further
    // click.
    Child<QComboBox>(dialog, "fileListOther")->setCurrentIndex(1);
    QVERIFY(Idle(dialog));
    QCOMPARE(other->toPlainText(), QStringLiteral("7\n"));
    other->setPlainText(QStringLiteral("8\n"));
    Child<QPushButton>(dialog, "btnSaveOther")->click();
    QVERIFY(Idle(dialog));
    QCOMPARE(ReadAll(Device(QStringLiteral("/vesk/modelno"))), QByteArray("8\n"));
}

// An empty list of recorded commands marks the row in which the guard refuses. keepsOutput tells
// whether text already in the output box is still there afterwards.
void TestVeskDeviceSettingsDlg::commandButtons_data()
{
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QStringList>("recorded");
    QTest::addColumn<bool>("keepsOutput");
    // The blank at the end is part of what the device records, and the comparison is exact.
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
    // The owner refuses while the device measures: nothing is run.
    QTest::newRow("refused") << QStringList({"btnRebootDev", "btnStopDevSoftware"}) << QStringList()
                             << false;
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
    int asked = 0;
    if (recorded.isEmpty())
        dialog.SetSendGuard([&asked] { return ++asked > 0; });
    for (const QString &name : buttons)
        dialog.findChild<QPushButton *>(name)->click();
    // Commands arrive some time after the click. In the refused row the list is empty from the
    // start and this ends at once.
    QVERIFY(QTest::qWaitFor([&] { return m_server.RecordedCommands() == recorded; }, 30000));
    // Leaves time for a command that should not be there, so the comparison after it would show
    // one too many.
    QTest::qWait(200);
    QCOMPARE(m_server.RecordedCommands(), recorded);
    // In the refused row the earlier output is expected to be gone too, although nothing was run.
    QCOMPARE(output->toPlainText().startsWith(QStringLiteral("earlier output")), keepsOutput);
    if (recorded.isEmpty()) {
        // The guard is asked once for each button pressed.
        QCOMPARE(asked, buttons.size());
        return;
    }
    // Only the reboot row goes on to check that the device's answer reaches the output box.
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
    // Only the settings have been fetched so far, and their local copy is the only one.
    QCOMPARE(copies.size(), 1);
    QVERIFY(QFileInfo::exists(copies.first()));
    const QFileInfo copy(copies.first());
    QVERIFY(copy.fileName().startsWith(QStringLiteral("vesk_{")));
    QCOMPARE(copy.absolutePath(), dialog.CopyFolder());
    // The window makes its own folder directly below the temporary one, so removing that folder
    // takes all copies with it.
    QCOMPARE(QFileInfo(dialog.CopyFolder()).absolutePath(), QDir::tempPath());
    if (midRun) {
        // A device that answers nothing holds the fetch.
        QVERIFY(m_server.SignalAll(SIGSTOP) > 0);
        Child<QPushButton>(dialog, "btnRequestData")->click();
        // Gives the fetch time to get under way, so that closing the window meets a running
        // transfer.
        QTest::qWait(300);
        QVERIFY(!dialog.isEnabled());
    }
    dialog.reject(); // the window's close button
    // Sent before the checks, because a failing one returns at once and would leave the server
    // halted for the tests that follow.
    m_server.SignalAll(SIGCONT);
    QVERIFY(!QFileInfo::exists(copies.first()));
    QVERIFY(!QFileInfo::exists(copy.absolutePath()));
    QVERIFY(dialog.LocalCopies().isEmpty());
    QVERIFY(dialog.CopyFolder().isEmpty());
    // Checked without waiting: closing ends the running fetch on the spot instead of letting it
    // run out.
    QVERIFY(dialog.isEnabled());
    QCOMPARE(dialog.PendingDownload(), int(VeskDeviceSettingsDlg::NoDownload));
    // Shown again, it works as before; nothing of the ended job comes back.
    dialog.ShowForHost(Host());
    QVERIFY(Idle(dialog));
    // One message for the first fetch and one for the new session. The fetch that was cut off adds
    // none, neither success nor warning.
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")).size(), 2);
    QVERIFY(Messages(*m_ui, QStringLiteral("warning")).isEmpty());
}

// The slot is named next to the button because a disabled button ignores clicks, so the slot has
// to be called directly to test its own check.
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
    // The branches below fill these two with the way their tab loads and edits a document, so the
    // second half of the test is the same for all three.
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
        // Read before the file is removed, so that it can be put back later. Which net file this
        // is depends on the listing.
        original = ReadAll(Device(deviceFile));
        QVERIFY(QFile::remove(Device(deviceFile)));
        // This load fails, and the text shown from before no longer counts as loaded.
        Child<QPushButton>(dialog, "btnLoad")->click();
        QVERIFY(Idle(dialog));
        reload = [&] { Child<QPushButton>(dialog, "btnLoad")->click(); };
        // text is gone with this block: the lambda keeps the pointer itself.
        edit = [text, &edited] { text->setPlainText(QString::fromLatin1(edited)); };
    } else {
        dialog.ShowForHost(Host());
        QVERIFY(Idle(dialog));
        deviceFile = QStringLiteral("/vesk/conf.xml");
        // init removes this file, so there is no content to keep; a small valid one is made up for
        // the later load.
        original = "<Settings/>\n";
        tabs->setCurrentIndex(2); // its first file is missing
        QVERIFY(Idle(dialog));
        reload = [&] { Child<QPushButton>(dialog, "btnLoadOther")->click(); };
        edit = [&] {
            Child<QPlainTextEdit>(dialog, "textEditOther")->setPlainText(QString::fromLatin1(edited));
        };
    }
    // Whichever branch ran, one load has failed and told the user once.
    QCOMPARE(Messages(*m_ui, QStringLiteral("warning")).size(), 1);
    // In two of the rows the file is missing at this point, so the later comparison would also
    // catch a send that creates it.
    const QByteArray before = ReadAll(Device(deviceFile));

    // Neither the button nor the slot behind it sends anything.
    QVERIFY(!storeButton->isEnabled());
    // The result is false if no slot has this name, so a renamed slot fails here instead of
    // letting the test pass without calling anything.
    QVERIFY(QMetaObject::invokeMethod(&dialog, slot.constData()));
    // A transfer would have disabled the window before the slot returned.
    QVERIFY(dialog.isEnabled());
    QVERIFY(Idle(dialog));
    QCOMPARE(ReadAll(Device(deviceFile)), before);
    QCOMPARE(Messages(*m_ui, QStringLiteral("warning")).size(), 1);
    // In the first row the settings were not readable and no success was reported. The other two
    // received theirs when the window was shown.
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
        // The other five keys went back with the edited one.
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
    // With this file in place, opening the third tab loads something, which gives the third copy
    // and no warning.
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
    // Only the owner may enter the folder.
    QCOMPARE(Mode(folder), 0700);
    auto checkCopies = [&] {
        const QStringList copies = dialog.LocalCopies();
        // One copy for the settings, one for the net file and one for vesk/conf.xml.
        QCOMPARE(copies.size(), 3);
        for (const QString &copy : copies) {
            QCOMPARE(QFileInfo(copy).absolutePath(), folder);
            // Under the mask 022 a file created with the usual 0666 would end up as 0644, so 0600
            // has to be set on purpose.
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
    // One for the settings received and three for the documents stored. The loads of the two files
    // report nothing.
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")).size(), 4);
    checkCopies();

    // The other tests close the window with reject(); accepting has to remove the copies as well.
    dialog.accept();
    QVERIFY(!QFileInfo::exists(folder));
}

// A failing check in here returns from this function only, so callers have to ask
// QTest::currentTestFailed() before they go on.
void TestVeskDeviceSettingsDlg::LoadAll(VeskDeviceSettingsDlg &dialog)
{
    // The first entry of "Other Files", loaded on the way.
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/conf.xml")), "<Settings/>\n"));
    dialog.ShowForHost(Host());
    QVERIFY(Idle(dialog));
    auto *tabs = Child<QTabWidget>(dialog, "tabWidget");
    tabs->setCurrentIndex(1);
    auto *text = Child<QPlainTextEdit>(dialog, "textEdit");
    QVERIFY(QTest::qWaitFor([&] { return !text->toPlainText().isEmpty() && dialog.isEnabled(); },
                            40000));
    tabs->setCurrentIndex(2);
    QVERIFY(Idle(dialog));
    // Loads vesk/modelno in place of vesk/conf.xml, so the third document is the one whose content
    // init sets.
    Child<QComboBox>(dialog, "fileListOther")->setCurrentIndex(1);
    QVERIFY(Idle(dialog));
    QVERIFY(!Child<QPlainTextEdit>(dialog, "textEditOther")->toPlainText().isEmpty());
    for (const char *store : {"btnSendData", "btnSave", "btnSaveOther"})
        QVERIFY(Child<QPushButton>(dialog, store)->isEnabled());
}

void TestVeskDeviceSettingsDlg::endedSessionLeavesNothing_data()
{
    QTest::addColumn<bool>("unreachable");
    QTest::newRow("settings file missing") << false;
    QTest::newRow("device unreachable") << true;
}

void TestVeskDeviceSettingsDlg::endedSessionLeavesNothing()
{
    QFETCH(bool, unreachable);
    VeskDeviceSettingsDlg dialog;
    LoadAll(dialog);
    if (QTest::currentTestFailed())
        return;
    auto *tabs = Child<QTabWidget>(dialog, "tabWidget");
    auto *netList = Child<QComboBox>(dialog, "fileList");
    const QString netFile = QStringLiteral("/vesk/net/") + netList->currentText();
    Output(dialog)->setPlainText(QStringLiteral("earlier output"));
    // Ends the session with all three documents loaded and text in the output box, so everything
    // the next one must not show is there.
    dialog.reject();

    // The next session finds other contents and no settings file.
    const QStringList files = {QStringLiteral("/vesk/init_dv.xml"), netFile,
                               QStringLiteral("/vesk/conf.xml"), QStringLiteral("/vesk/modelno")};
    // All but the settings file, which is the first in the list and is removed instead.
    for (const QString &file : files.mid(1))
        QVERIFY(WriteAll(Device(file), "next\n"));
    QVERIFY(QFile::remove(Device(files.first())));
    // Takes the contents of the four files in one go, so one comparison before and after shows
    // whether anything was sent.
    auto device = [&] {
        QByteArrayList contents;
        for (const QString &file : files)
            contents << ReadAll(Device(file));
        return contents;
    };
    const QByteArrayList before = device();
    {
        // Stays empty when the device is reachable. Otherwise it points the window to a closed
        // port until the block ends, after which the server is reached again.
        std::unique_ptr<CScopedDeviceSshPort> nobody;
        if (unreachable)
            nobody = std::make_unique<CScopedDeviceSshPort>(ClosedPort());
        dialog.ShowForHost(Host());
        QVERIFY(Idle(dialog));
    }
    const QStringList warnings = Messages(*m_ui, QStringLiteral("warning"));
    // Both rows end in one warning, whether the file or the whole device was missing.
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.first().startsWith(QStringLiteral("Error loading configuration:\n")));

    // The window is as new.
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(dialog.Settings().isEmpty());
    QVERIFY(dialog.DeviceGroup()->subProperties().isEmpty());
    QVERIFY(dialog.GpioGroup()->subProperties().isEmpty());
    QCOMPARE(Child<QPlainTextEdit>(dialog, "textEdit")->toPlainText(), QString());
    QCOMPARE(Child<QPlainTextEdit>(dialog, "textEditOther")->toPlainText(), QString());
    // The listing of the earlier session is gone and only the placeholder is left, so opening the
    // tab lists anew.
    QCOMPARE(netList->count(), 1);
    QCOMPARE(netList->currentText(), QStringLiteral("loading..."));
    QCOMPARE(Child<QComboBox>(dialog, "fileListOther")->currentIndex(), 0);
    QCOMPARE(Output(dialog)->toPlainText(), QString());

    // Neither the buttons nor the slots behind them send anything.
    for (const char *store : {"btnSendData", "btnSave", "btnSaveOther"})
        QVERIFY2(!Child<QPushButton>(dialog, store)->isEnabled(), store);
    for (const char *slot : {"on_btnSendData_clicked", "on_btnSave_clicked",
                             "on_btnSaveOther_clicked"}) {
        // The buttons are disabled, so the slots are called directly; they have to refuse on their
        // own.
        QVERIFY(QMetaObject::invokeMethod(&dialog, slot));
        QVERIFY(Idle(dialog));
    }
    QCOMPARE(device(), before);
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")).size(), 1); // the first fetch only

    // Networks lists again and shows what the device holds now.
    tabs->setCurrentIndex(1);
    auto *text = Child<QPlainTextEdit>(dialog, "textEdit");
    QVERIFY(QTest::qWaitFor([&] { return !text->toPlainText().isEmpty() && dialog.isEnabled(); },
                            40000));
    // The files were overwritten between the sessions, so text left from the first one would not
    // match.
    QCOMPARE(text->toPlainText().toUtf8(),
             ReadAll(Device(QStringLiteral("/vesk/net/") + netList->currentText())));
    QVERIFY(Child<QPushButton>(dialog, "btnSave")->isEnabled());
}

void TestVeskDeviceSettingsDlg::anotherDeviceStartsAFreshSession_data()
{
    QTest::addColumn<bool>("midFetch");
    QTest::newRow("after loading") << false;
    QTest::newRow("while loading from the first") << true;
}

void TestVeskDeviceSettingsDlg::anotherDeviceStartsAFreshSession()
{
    QFETCH(bool, midFetch);
    SshdServer secondServer;
    QString error;
    QVERIFY2(secondServer.Start(&error), qPrintable(error));
    // Another address of the loopback network. The window uses one port for every device, so the
    // relay listens at the first server's port number here and passes on to the second server's
    // real port.
    const QHostAddress second(QStringLiteral("127.0.0.2"));
    CDeviceRelay relay;
    QVERIFY(relay.Listen(second, m_server.Port(), secondServer.Port()));
    auto secondDevice = [&](const QString &path) { return secondServer.LocalPath(path); };
    const QString settings = QStringLiteral("/vesk/init_dv.xml");
    const QString modelno = QStringLiteral("/vesk/modelno");
    const QString netFile = QStringLiteral("/vesk/net/net_a.txt");
    QVERIFY(WriteAll(secondDevice(modelno), "second\n"));
    QVERIFY(WriteAll(secondDevice(netFile), "second\n"));
    QVERIFY(WriteAll(secondDevice(QStringLiteral("/vesk/net/net_b.txt")), "second\n"));
    // A single key with another value, easy to tell from the six keys of the first device.
    QVERIFY(WriteAll(secondDevice(settings),
                     "<?xml version=\"1.0\"?>\n<Settings><gain>9</gain></Settings>\n"));
    // Compared again at the end of both branches: nothing meant for the second device may have
    // reached the first.
    auto firstFiles = [&] {
        return QByteArrayList({ReadAll(Device(settings)), ReadAll(Device(modelno)),
                               ReadAll(Device(netFile))});
    };
    const QByteArrayList firstBefore = firstFiles();

    VeskDeviceSettingsDlg dialog;
    if (midFetch) {
        dialog.ShowForHost(Host());
        QVERIFY(Idle(dialog));
        // The first device answers nothing while its settings are asked for
        // again; meanwhile the window is shown for the second.
        QVERIFY(m_server.SignalAll(SIGSTOP) > 0);
        Child<QPushButton>(dialog, "btnRequestData")->click();
        QTest::qWait(300);
        // The halted server cannot answer, so the request is still open when the window moves on.
        QCOMPARE(dialog.PendingDownload(), int(VeskDeviceSettingsDlg::SettingsDownload));
        dialog.ShowForHost(second);
        // From here the first device can answer the old request. The wait below gives that answer
        // time to come in and do harm.
        QVERIFY(m_server.SignalAll(SIGCONT) > 0);
        QVERIFY(Idle(dialog));
        QTest::qWait(300); // room for a late answer of the first
        QCOMPARE(Names(dialog.DeviceGroup()), QStringList(QStringLiteral("gain=9")));
        dialog.TextManager()->setValue(dialog.DeviceGroup()->subProperties().first(),
                                       QStringLiteral("10"));
        Child<QPushButton>(dialog, "btnSendData")->click();
        QVERIFY(Idle(dialog));
        QSettings::SettingsMap stored;
        QVERIFY(LoadXmlSettings(stored, secondDevice(settings)));
        // Exactly one key. Any trace of the first device's settings in the sent document would add
        // more.
        QCOMPARE(stored, QSettings::SettingsMap({{QStringLiteral("gain"), QStringLiteral("10")}}));
        QCOMPARE(firstFiles(), firstBefore);
        return;
    }

    LoadAll(dialog);
    if (QTest::currentTestFailed())
        return;
    // Shown for the second device, whose settings cannot be fetched.
    QVERIFY(QFile::remove(secondDevice(settings)));
    auto secondFiles = [&] {
        return QByteArrayList({ReadAll(secondDevice(settings)), ReadAll(secondDevice(modelno)),
                               ReadAll(secondDevice(netFile))});
    };
    const QByteArrayList secondBefore = secondFiles();
    dialog.ShowForHost(second);
    QVERIFY(Idle(dialog));
    QCOMPARE(Messages(*m_ui, QStringLiteral("warning")).size(), 1);
    QVERIFY(dialog.DeviceGroup()->subProperties().isEmpty());
    QCOMPARE(Child<QPlainTextEdit>(dialog, "textEdit")->toPlainText(), QString());
    QCOMPARE(Child<QPlainTextEdit>(dialog, "textEditOther")->toPlainText(), QString());
    for (const char *store : {"btnSendData", "btnSave", "btnSaveOther"})
        QVERIFY2(!Child<QPushButton>(dialog, store)->isEnabled(), store);
    for (const char *slot : {"on_btnSendData_clicked", "on_btnSave_clicked",
                             "on_btnSaveOther_clicked"}) {
        QVERIFY(QMetaObject::invokeMethod(&dialog, slot));
        QVERIFY(Idle(dialog));
    }
    // Documents of the first device were still loaded when the address changed; none of them may
    // have been stored on the second.
    QCOMPARE(secondFiles(), secondBefore);

    // What is loaded now is the second device's, and goes back to it alone.
    auto *tabs = Child<QTabWidget>(dialog, "tabWidget");
    tabs->setCurrentIndex(2);
    QVERIFY(Idle(dialog));
    Child<QComboBox>(dialog, "fileListOther")->setCurrentIndex(1);
    QVERIFY(Idle(dialog));
    auto *other = Child<QPlainTextEdit>(dialog, "textEditOther");
    QCOMPARE(other->toPlainText(), QStringLiteral("second\n"));
    other->setPlainText(QStringLiteral("edited\n"));
    Child<QPushButton>(dialog, "btnSaveOther")->click();
    QVERIFY(Idle(dialog));
    // The edit of a file loaded from the second device does go back, so the refusal above was not
    // a general one.
    QCOMPARE(ReadAll(secondDevice(modelno)), QByteArray("edited\n"));
    QCOMPARE(firstFiles(), firstBefore);
}

// "another device" changes the files behind the same address, "back" changes nothing but the link,
// and "received in vain" adds a fetch that fails over the new link.
void TestVeskDeviceSettingsDlg::storedOnlyOverTheLinkItCameOver_data()
{
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("since"); // what happened since all was loaded
    QTest::newRow("send, another device") << QByteArray("btnSendData") << 0 << "another device";
    QTest::newRow("send, the same device back") << QByteArray("btnSendData") << 0 << "back";
    QTest::newRow("send, received again in vain")
        << QByteArray("btnSendData") << 0 << "received in vain";
    QTest::newRow("net save, another device") << QByteArray("btnSave") << 1 << "another device";
    QTest::newRow("other save, another device")
        << QByteArray("btnSaveOther") << 2 << "another device";
}

// Loaded, then the link dropped and came back, from another device at the
// same address or the same one: what was loaded goes to neither; the window
// says so and receives afresh, and what it receives then goes back.
void TestVeskDeviceSettingsDlg::storedOnlyOverTheLinkItCameOver()
{
    QFETCH(QByteArray, store);
    QFETCH(int, tab);
    QFETCH(QString, since);
    // Declared before the dialog and so destroyed after it, because the dialog holds functions
    // that refer to this object.
    SFakeLink link;
    VeskDeviceSettingsDlg dialog;
    dialog.SetDeviceSource([&link] { return link.Now(); });
    auto *tabs = Child<QTabWidget>(dialog, "tabWidget");
    auto *netList = Child<QComboBox>(dialog, "fileList");
    auto *netText = Child<QPlainTextEdit>(dialog, "textEdit");
    auto *otherText = Child<QPlainTextEdit>(dialog, "textEditOther");
    // Only what the row stores is loaded: each transfer costs a connection.
    QVERIFY(WriteAll(Device(QStringLiteral("/vesk/conf.xml")), "<Settings/>\n"));
    dialog.ShowForHost(Host());
    QVERIFY(Idle(dialog));
    tabs->setCurrentIndex(tab);
    if (tab == 1) {
        QVERIFY(QTest::qWaitFor(
            [&] { return !netText->toPlainText().isEmpty() && dialog.isEnabled(); }, 40000));
    } else if (tab == 2) {
        QVERIFY(Idle(dialog));
        Child<QComboBox>(dialog, "fileListOther")->setCurrentIndex(1);
        QVERIFY(Idle(dialog));
    }
    QVERIFY(Child<QPushButton>(dialog, store.constData())->isEnabled());
    const QString settings = QStringLiteral("/vesk/init_dv.xml");
    // Only the second tab has a listing to take the name from. The other rows use net_a.txt just
    // to see that it stays untouched.
    const QString netFile = QStringLiteral("/vesk/net/")
                            + (tab == 1 ? netList->currentText() : QStringLiteral("net_a.txt"));
    const QString modelno = QStringLiteral("/vesk/modelno");
    auto device = [&] {
        return QByteArrayList(
            {ReadAll(Device(settings)), ReadAll(Device(netFile)), ReadAll(Device(modelno))});
    };
    // Changes all three documents, whether loaded or not. The tree can be empty, and then it has
    // no first property to set.
    auto edit = [&](const QString &text) {
        if (!dialog.DeviceGroup()->subProperties().isEmpty())
            dialog.TextManager()->setValue(dialog.DeviceGroup()->subProperties().first(), text);
        netText->setPlainText(text + QLatin1Char('\n'));
        otherText->setPlainText(text + QLatin1Char('\n'));
    };
    edit(QStringLiteral("edited"));

    // From here the checks given out with the earlier link say false, so whatever was loaded with
    // them may no longer be sent.
    ++link.link;
    if (since == QLatin1String("another device")) {
        QVERIFY(WriteAll(Device(settings),
                         "<?xml version=\"1.0\"?>\n<Settings><gain>9</gain></Settings>\n"));
        QVERIFY(WriteAll(Device(netFile), "second\n"));
        QVERIFY(WriteAll(Device(modelno), "second\n"));
    } else if (since == QLatin1String("received in vain")) {
        // Asked for over the new link, nothing came: the tree is the old one's.
        QVERIFY(QFile::remove(Device(settings)));
        Child<QPushButton>(dialog, "btnRequestData")->click();
        QVERIFY(Idle(dialog));
        // A failed fetch leaves the edited tree in place. It still belongs to the old link, and
        // the failed request must not make it count as received over the new one.
        QCOMPARE(Names(dialog.DeviceGroup()).first(), QStringLiteral("gain=edited"));
    }
    const QByteArrayList before = device();
    // The messages so far are counted, so that only those caused by the click below are looked at.
    const int warnings = Messages(*m_ui, QStringLiteral("warning")).size();
    const int informations = Messages(*m_ui, QStringLiteral("information")).size();

    Child<QPushButton>(dialog, store.constData())->click();
    QVERIFY(Idle(dialog));

    QCOMPARE(device(), before);
    const QStringList told = Messages(*m_ui, QStringLiteral("warning")).mid(warnings);
    // value(0) gives an empty string when there was no warning, so the comparison fails with a
    // clear message instead of stopping at a bad index.
    QCOMPARE(told.value(0),
             QStringLiteral("The link to the device was lost or another device answered since "
                            "this was received: nothing was sent to a device. It is received "
                            "again now; please check it and try again."));
    // Received afresh where the operator was; nothing of the earlier link
    // is left to send.
    QCOMPARE(tabs->currentIndex(), tab);
    if (since == QLatin1String("received in vain")) {
        // The first tells of the lost link. The second comes from the new fetch, which fails
        // because the file is still missing.
        QCOMPARE(told.size(), 2);
        QVERIFY(told.at(1).startsWith(QStringLiteral("Error loading configuration:\n")));
        QVERIFY(dialog.DeviceGroup()->subProperties().isEmpty());
        for (const char *button : {"btnSendData", "btnSave", "btnSaveOther"})
            QVERIFY2(!Child<QPushButton>(dialog, button)->isEnabled(), button);
        return;
    }
    QCOMPARE(told.size(), 1);
    const bool another = since == QLatin1String("another device");
    switch (tab) {
    case 0:
        QCOMPARE(Messages(*m_ui, QStringLiteral("information")).mid(informations),
                 QStringList(QStringLiteral("Configuration sucessfuly received!")));
        // The edit is gone and the device's own value shows: 9 from the other device, 3 from the
        // same one.
        QCOMPARE(Names(dialog.DeviceGroup()).first(),
                 another ? QStringLiteral("gain=9") : QStringLiteral("gain=3"));
        break;
    case 1:
        QCOMPARE(netText->toPlainText().toUtf8(),
                 ReadAll(Device(QStringLiteral("/vesk/net/") + netList->currentText())));
        break;
    default:
        QCOMPARE(Child<QComboBox>(dialog, "fileListOther")->currentIndex(), 1);
        QCOMPARE(otherText->toPlainText().toUtf8(), ReadAll(Device(modelno)));
        break;
    }
    const QByteArrayList buttons = {"btnSendData", "btnSave", "btnSaveOther"};
    // Only the document of the current tab was received again. Those of the other tabs, even the
    // settings loaded at the start, may not be sent until they are loaded afresh.
    for (int i = 0; i < buttons.size(); ++i)
        QVERIFY2(Child<QPushButton>(dialog, buttons.at(i).constData())->isEnabled() == (i == tab),
                 buttons.at(i).constData());

    // The row with the same device ends here; only the rows with another device go on to store
    // once more.
    if (!another)
        return;
    // What came over this link goes back over it.
    const QString target = tab == 0   ? settings
                           : tab == 1 ? QStringLiteral("/vesk/net/") + netList->currentText()
                                      : modelno;
    edit(QStringLiteral("again"));
    Child<QPushButton>(dialog, store.constData())->click();
    QVERIFY(Idle(dialog));
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")).last(),
             QStringLiteral("Configuration sucessfuly stored!"));
    if (tab == 0) {
        QSettings::SettingsMap stored;
        QVERIFY(LoadXmlSettings(stored, Device(target)));
        QCOMPARE(stored.value(QStringLiteral("gain")).toString(), QStringLiteral("again"));
    } else {
        // This time the link has not changed since the document came in, so the same button stores
        // it.
        QCOMPARE(ReadAll(Device(target)), QByteArray("again\n"));
    }
}

// The second slot is a store in two rows and a download in the other two, so both kinds are tried
// while a store runs.
void TestVeskDeviceSettingsDlg::noSecondTransferWhileOneRuns_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::newRow("send, send again") << QByteArray("on_btnSendData_clicked")
                                      << QByteArray("on_btnSendData_clicked");
    QTest::newRow("send, save other") << QByteArray("on_btnSendData_clicked")
                                      << QByteArray("on_btnSaveOther_clicked");
    QTest::newRow("save, receive") << QByteArray("on_btnSave_clicked")
                                   << QByteArray("on_btnRequestData_clicked");
    QTest::newRow("save other, load") << QByteArray("on_btnSaveOther_clicked")
                                      << QByteArray("on_btnLoad_clicked");
}

void TestVeskDeviceSettingsDlg::noSecondTransferWhileOneRuns()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    VeskDeviceSettingsDlg dialog;
    LoadAll(dialog);
    if (QTest::currentTestFailed())
        return;
    const QString netFile =
        QStringLiteral("/vesk/net/") + Child<QComboBox>(dialog, "fileList")->currentText();
    // Says which file each storing slot writes. The two downloading slots are not in it, as they
    // must leave all of these files alone.
    const QMap<QByteArray, QString> stores = {
        {"on_btnSendData_clicked", QStringLiteral("/vesk/init_dv.xml")},
        {"on_btnSave_clicked", netFile},
        {"on_btnSaveOther_clicked", QStringLiteral("/vesk/modelno")}};
    QMap<QString, QByteArray> before;
    for (const QString &file : stores)
        before[file] = ReadAll(Device(file));
    auto *netText = Child<QPlainTextEdit>(dialog, "textEdit");
    auto *otherText = Child<QPlainTextEdit>(dialog, "textEditOther");
    auto edit = [&](const QString &version) {
        dialog.TextManager()->setValue(dialog.DeviceGroup()->subProperties().first(), version);
        netText->setPlainText(version + QLatin1Char('\n'));
        otherText->setPlainText(version + QLatin1Char('\n'));
    };

    edit(QStringLiteral("one"));
    // Called by name because a disabled window takes no clicks; only the slot's own check can stop
    // the second call.
    QVERIFY(QMetaObject::invokeMethod(&dialog, first.constData()));
    QVERIFY(!dialog.isEnabled());
    // Changed after the first store has started. The device must get "one", so the content has to
    // be fixed when the store begins and not read later.
    edit(QStringLiteral("two"));
    QVERIFY(QMetaObject::invokeMethod(&dialog, second.constData()));
    // A second slot that downloads would show up here at once.
    QCOMPARE(dialog.PendingDownload(), int(VeskDeviceSettingsDlg::NoDownload));
    QVERIFY(Idle(dialog));

    // The first went whole; the second did nothing at all.
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")).last(),
             QStringLiteral("Configuration sucessfuly stored!"));
    // The first fetch and the one store. The loads of the other files report nothing, and a second
    // store would make it three.
    QCOMPARE(Messages(*m_ui, QStringLiteral("information")).size(), 2);
    QVERIFY(Messages(*m_ui, QStringLiteral("warning")).isEmpty());
    for (auto it = stores.constBegin(); it != stores.constEnd(); ++it) {
        const QByteArray now = ReadAll(Device(it.value()));
        // Files that the first slot does not write keep their old content, including the one the
        // second slot would have stored.
        if (it.key() != first) {
            QCOMPARE(now, before.value(it.value()));
        } else if (it.value().endsWith(QLatin1String(".xml"))) {
            QSettings::SettingsMap stored;
            QVERIFY(LoadXmlSettings(stored, Device(it.value())));
            QCOMPARE(stored.value(QStringLiteral("gain")).toString(), QStringLiteral("one"));
        } else {
            QCOMPARE(now, QByteArray("one\n"));
        }
    }
    // Still the later edit: neither the finished store nor the refused download has replaced what
    // the user typed.
    QCOMPARE(netText->toPlainText(), QStringLiteral("two\n"));
    QCOMPARE(otherText->toPlainText(), QStringLiteral("two\n"));
    QCOMPARE(Names(dialog.DeviceGroup()).first(), QStringLiteral("gain=two"));
}

void TestVeskDeviceSettingsDlg::endedCommandReportsNothing()
{
    VeskDeviceSettingsDlg dialog;
    dialog.ShowForHost(Host());
    QVERIFY(Idle(dialog));
    // Closed while the command is on its way.
    Child<QPushButton>(dialog, "btnRebootDev")->click();
    // Closed before the command could report, and shown again at once, so a late answer would land
    // in the output box of the new session.
    dialog.reject();
    dialog.ShowForHost(Host());
    QVERIFY(Idle(dialog));
    // Leaves time for an answer of the ended session before the box is checked to be empty.
    QTest::qWait(300);
    QCOMPARE(Output(dialog)->toPlainText(), QString());
    // This session's commands report as ever.
    Child<QPushButton>(dialog, "btnRebootDev")->click();
    QVERIFY(QTest::qWaitFor(
        [&] { return Output(dialog)->toPlainText().contains(QStringLiteral("reboot requested")); },
        30000));
    // Exactly one answer; one from the ended session would stand in front of it.
    QCOMPARE(Output(dialog)->toPlainText(), QStringLiteral("reboot requested"));
    // One entry for two clicks: the command that was under way when the window closed did not get
    // as far as the device's log.
    QCOMPARE(m_server.RecordedCommands(), QStringList(QStringLiteral("cmd_reboot.sh ")));
}

#include "tst_veskdevicesettingsdlg.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestVeskDeviceSettingsDlg)
