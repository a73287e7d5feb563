// Detector and device-configuration selection in the window: real
// definitions written into the data folder, the application directory or
// configuration folders, the net buttons they give, the configuration combo
// box, the reference-spectrum switch, the stored groups, and "conf.xml" read
// back from the file.
#include "tests/app/linkedwindow.h"
#include "tests/app/mainwindowfixture.h"
#include "tests/support/identification/netfixture.h"

#include "dialogs/screenmessage.h"
#include "app/mainform.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolBar>
#include <QtTest>
#include <memory>

namespace ZERAK_TEST_UNIT {

namespace {

// The omega has no place in Latin-1 while the a-umlaut has, so the name only survives where the
// text is kept as Unicode. It serves as folder name, detector name and part of a settings key at
// once.
const QString kForeign = QStringLiteral("Ger\u00e4t \u03a9");

// A definition with the pseudo-materials, PE (3) and PP (7, a modifier
// candidate), one network and the detector definitions
// "name|display name|control name".
netfixture::Definition MakeDefinition(const QStringList &detectors)
{
    netfixture::Definition def;
    def.materials = {{QStringLiteral("low"), -2, false},  {QStringLiteral("range"), -1, false},
                     {QStringLiteral("over"), -3, false}, {QStringLiteral("flat"), 0, false},
                     {QStringLiteral("PE"), 3, true},     {QStringLiteral("PP"), 7, false}};
    // The ids 3 and 7 are those of PE and PP in the list above; a change to one list has to be
    // made in the other too.
    def.nets = {netfixture::ScoreNet(QStringLiteral("n"), 32, {90, 10}, {3, 7})};
    for (const QString &text : detectors) {
        const QStringList f = text.split(QLatin1Char('|'));
        // value() gives an empty string for a field that is not there, so a short text does not
        // stop the test. "beta||" becomes the name "beta" with empty display and control names,
        // and each detector refers to the one network "n".
        def.detectors.append({f.value(0), f.value(1), f.value(2), QStringLiteral("n"), {}});
    }
    return def;
}

// The definition as folder + "/" + file, its net data below folder.
bool WriteDefinition(const QString &folder, const QStringList &detectors,
                     const QString &file = QStringLiteral("vesk.xml"))
{
    // An empty result from Write means that it failed, and false is passed on for the caller's
    // QVERIFY. The same definition is used again below, so the renamed file matches the net data
    // already written.
    const netfixture::Definition def = MakeDefinition(detectors);
    if (netfixture::Write(def, folder).isEmpty())
        return false;
    if (file == QLatin1String("vesk.xml"))
        return true;
    // Write puts the definition into "vesk.xml", so for a name like "mine.xml" that file is
    // removed and the same XML written under the new name. With both files left, a window that
    // ignored the configured name would still find a definition and pass.
    return QFile::remove(folder + QStringLiteral("/vesk.xml"))
           && netfixture::WriteBytes(folder + QLatin1Char('/') + file, netfixture::VeskXml(def));
}

// One detector with a display name and one without, to show both captions: "Standard" for alpha,
// and the name itself for beta. Neither asks for a control, so they take btnNet1 and btnNet2 in
// order.
const QStringList kTwo = {QStringLiteral("alpha|Standard|"), QStringLiteral("beta||")};

// Looks the button up by object name, with n from 1 to 6 as in the form. The callers use the
// result without a null check, so a number outside that range must not be passed.
QAbstractButton *NetButton(MainWindow &w, int n)
{
    return w.Buttons().net.Button(QStringLiteral("btnNet%1").arg(n));
}

// "caption|DETECTOR" of each net button, "hidden" for a hidden one.
QStringList ButtonStates(const QList<QAbstractButton *> &buttons)
{
    QStringList states;
    // isHidden() tells whether the button itself was hidden, so a button whose window is not on
    // screen still reports its caption and detector.
    for (const QAbstractButton *b : buttons)
        states << (b->isHidden()
                       ? QStringLiteral("hidden")
                       : b->text() + QLatin1Char('|') + b->property("DETECTOR").toString());
    return states;
}

// Collects the six buttons in number order for the overload above, so entry i of the result
// belongs to button i + 1. The expected lists in the tests rely on that.
QStringList ButtonStates(MainWindow &w)
{
    QList<QAbstractButton *> buttons;
    for (int n = 1; n <= 6; ++n)
        buttons << NetButton(w, n);
    return ButtonStates(buttons);
}

// The net buttons as the form has them, before the window touches them.
QStringList FormButtonStates()
{
    // A second form on its own host window gives the untouched captions and properties. The result
    // holds only strings, so nothing points to the widgets once the host has gone at the end of
    // the function.
    QMainWindow host;
    Ui::MainWindow form;
    SetUpMainForm(form, &host);
    return ButtonStates(
        {form.btnNet1, form.btnNet2, form.btnNet3, form.btnNet4, form.btnNet5, form.btnNet6});
}

// The net buttons that are checked, by object name.
QStringList CheckedButtons(MainWindow &w)
{
    // The names come back as a list, not as one name, so that a comparison with a single entry
    // also fails when no button or more than one is checked.
    QStringList checked;
    for (int n = 1; n <= 6; ++n) {
        if (NetButton(w, n)->isChecked())
            checked << NetButton(w, n)->objectName();
    }
    return checked;
}

// Searches the application's top-level widgets, since the tests hold no pointer to the message.
// One that exists but is hidden does not count, and null means that none is on screen.
CScreenMessage *ShownScreenMessage()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *message = qobject_cast<CScreenMessage *>(widget);
        if (message && message->isVisible())
            return message;
    }
    return nullptr;
}

// Gives an empty string when no message is shown, so a comparison with the expected text fails
// cleanly instead of reading through a null pointer. The text is taken from the label named
// "lblMessage".
QString ShownMessageText()
{
    CScreenMessage *shown = ShownScreenMessage();
    return shown ? shown->findChild<QLabel *>(QStringLiteral("lblMessage"))->text() : QString();
}

QString Stored(const QString &key)
{
    return MainWindowFixture::Stored(key).toString();
}

// Counts every click of the six net buttons.
class CNetClicks
{
public:
    // Counting starts with construction, so an object made after start-up leaves out the clicks
    // start-up caused. A configuration load chooses its detector by clicking a net button, which
    // makes the total a measure of how often one was loaded.
    explicit CNetClicks(MainWindow &w)
    {
        for (int n = 1; n <= 6; ++n)
            m_spies.emplace_back(
                std::make_unique<QSignalSpy>(NetButton(w, n), &QAbstractButton::clicked));
    }
    int Count() const
    {
        int total = 0;
        for (const auto &spy : m_spies)
            total += spy->count();
        return total;
    }

private:
    // QSignalSpy is a QObject and can be neither copied nor moved; the pointers let the vector
    // grow.
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
};

} // namespace

// Each test writes its definitions and settings first and makes the window afterwards, because
// start-up is what reads them. It then acts through buttons, the combo box or actions and compares
// three things: the buttons, the detector in use and the settings stored. Functions ending in
// "_data" supply the rows for the test of the same name.
class TestMainWindowDetectors : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void startUpLoadsSingleDefinition_data();
    void startUpLoadsSingleDefinition();
    void definitionMissingLeavesButtons();
    void netButtonsFollowDefinitions_data();
    void netButtonsFollowDefinitions();
    void storedModelAtStart_data();
    void storedModelAtStart();
    void netButtonSelects();
    void definitionSentInDeviceLayout();
    void referenceDetector();
    void detectorMessages();
    void configurationFoldersListed();
    void configurationFolderGoneAndBack();
    void lastDeviceLoadedOnce_data();
    void lastDeviceLoadedOnce();
    void switchRestoresModel();
    void switchEmptiesTheTable();
    void configurationOutsideLatin1();
    void nextAndPreviousDevice();
    void polymerGroupsAndModifiers();
    void clickUserButtonWraps_data();
    void clickUserButtonWraps();
    void confKeepsOtherSettings();

private:
    // A configuration folder with one sub-folder per name, each with a
    // definition whose detector names start with the folder's name.
    QString MakeConfigurations(const QStringList &names);
    // Holds the configuration folders of the current test; they are deleted when the next init()
    // replaces the pointer or the test object goes.
    std::unique_ptr<QTemporaryDir> m_root;
};

// Qt Test calls this before each test function and again before each data row, so no row sees the
// definitions, settings or folders of the one before it.
void TestMainWindowDetectors::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
}

// For "A" the folder gets the detectors "A-1", captioned "A", and "A-2" without a display name, so
// a button's detector tells which configuration it came from. An empty string means that writing
// failed, and callers check for it. The parent folder has a name outside Latin-1, which puts such
// a path into each test that uses this.
QString TestMainWindowDetectors::MakeConfigurations(const QStringList &names)
{
    const QString netdir = m_root->path() + QStringLiteral("/configs \u03a9");
    for (const QString &name : names) {
        const bool ok = WriteDefinition(netdir + QLatin1Char('/') + name,
                                        {name + QStringLiteral("-1|") + name + QLatin1Char('|'),
                                         name + QStringLiteral("-2||")});
        if (!ok)
            return QString();
    }
    return netdir;
}

void TestMainWindowDetectors::startUpLoadsSingleDefinition_data()
{
    QTest::addColumn<QString>("place"); // "data", "app", "broken data"
    QTest::addColumn<QString>("netfile");
    QTest::newRow("data folder") << "data"
                                 << "vesk.xml";
    QTest::newRow("application directory") << "app"
                                           << "vesk.xml";
    QTest::newRow("own file name in the application directory") << "app"
                                                                << "mine.xml";
    QTest::newRow("broken in the data folder") << "broken data"
                                               << "vesk.xml";
}

void TestMainWindowDetectors::startUpLoadsSingleDefinition()
{
    QFETCH(QString, place);
    QFETCH(QString, netfile);
    MainWindowFixture f;
    // The file name has to be set before Make(), as the window looks for the definition while it
    // starts.
    QVERIFY(f.SetInitValues({{QStringLiteral("netfile"), netfile}}));
    // "broken data" is not "data", so in that row the good definition goes into the application
    // directory and only the cut one into the data folder.
    const QString folder = place == QLatin1String("data") ? f.DataDir() : f.AppDir();
    QVERIFY(WriteDefinition(folder, kTwo, netfile));
    if (place == QLatin1String("broken data")) {
        // The cut file names a detector "other" that the good one lacks. If anything of it were
        // taken over, the button states below would show it. Only its first 200 bytes are written,
        // so the XML ends before its closing tags.
        const netfixture::Definition other = MakeDefinition({QStringLiteral("other|Other|")});
        QVERIFY(netfixture::WriteBytes(f.DataDir() + QLatin1Char('/') + netfile,
                                       netfixture::VeskXml(other).left(200)));
    }
    MainWindow &w = f.Make();

    CMaterialDetector &detector = w.NetworkDetector();
    QVERIFY(detector.loaded);
    QCOMPARE(detector.BaseFolder(), folder + QLatin1Char('/'));
    QVERIFY(detector.Networks().contains(QStringLiteral("n")));
    QCOMPARE(detector.displayName, QStringLiteral("Neuronal Networks"));
    QCOMPARE(ButtonStates(w),
             (QStringList{"Standard|alpha", "beta|beta", "hidden", "hidden", "hidden", "hidden"}));
    QVERIFY(w.Form()->deviceConfigToolBar->isHidden());
    QVERIFY(!w.DeviceConfigSwitch());
    // "gryT" is no definition of this file: the first button is chosen.
    QCOMPARE(detector.GetDetectorName(), QStringLiteral("alpha"));
    QCOMPARE(CheckedButtons(w), QStringList{"btnNet1"});
    QCOMPARE(Stored(QStringLiteral("last_model")), QStringLiteral("alpha"));
    // QCOMPARE needs the same type on both sides, hence the cast of the derived detector's address
    // to the base pointer.
    QCOMPARE(w.CurrentDetector(), static_cast<CMaterialDetectorBase *>(&detector));
    // The pseudo-materials have their fixed colours from the start.
    QCOMPARE(detector.MaterialById(-2)->colour, QColor(0, 0, 0));
    QCOMPARE(detector.MaterialById(-1)->colour, QColor(200, 200, 200));
    QCOMPARE(detector.MaterialById(-3)->colour, QColor(255, 255, 255));
    QCOMPARE(detector.MaterialById(0)->colour, QColor(230, 230, 230));
    // Start-up neither announces the detector nor beeps.
    QVERIFY(!ShownScreenMessage());
    QCOMPARE(f.sounds.Beeps(), 0);
}

// Two cases differ. A window that never found a definition keeps the form's own buttons, while one
// that had loaded a definition and then finds the file gone keeps the buttons of that last load,
// although the detector itself counts as not loaded.
void TestMainWindowDetectors::definitionMissingLeavesButtons()
{
    const QStringList form = FormButtonStates();
    {
        MainWindowFixture f;
        MainWindow &w = f.Make();
        QVERIFY(!w.NetworkDetector().loaded);
        QCOMPARE(ButtonStates(w), form);
    }

    MainWindowFixture f;
    QVERIFY(WriteDefinition(f.DataDir(), kTwo));
    MainWindow &w = f.Make();
    const QStringList loaded = ButtonStates(w);
    // Without this difference the last comparison would prove nothing, as buttons reset to the
    // form's state would look the same as buttons left alone.
    QVERIFY(loaded != form);
    QVERIFY(QFile::remove(f.DataDir() + QStringLiteral("/vesk.xml")));
    w.LoadDeviceConfiguration();
    QVERIFY(!w.NetworkDetector().loaded);
    QCOMPARE(ButtonStates(w), loaded);
}

void TestMainWindowDetectors::netButtonsFollowDefinitions_data()
{
    QTest::addColumn<QStringList>("detectors");
    // Per button: its state, or "form" for the form's own.
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QStringList>("unplaced");

    // As soon as one detector names an existing button, numbering is off: A goes to btnNet3, the
    // other five keep what the form gave them, and B, which names none, gets no button.
    QTest::newRow("control name: only that button")
        << QStringList{"A|Alpha|btnNet3", "B|Beta|"}
        << QStringList{"form", "form", "Alpha|A", "form", "form", "form"} << QStringList{"B"};
    // The definitions are listed out of order on purpose. Sorted they run from D1 to D8, so D1 to
    // D6 fill the six buttons, and D7 is left out although it stands before D6 in the list.
    QTest::newRow("eight definitions: the first six in name order")
        << QStringList{"D8|Eight|", "D1|One|",  "D2||",      "D3|Three|",
                       "D4|Four|",  "D5|Five|", "D7|Seven|", "D6|Six|"}
        << QStringList{"One|D1", "D2|D2", "Three|D3", "Four|D4", "Five|D5", "Six|D6"}
        << QStringList{"D7", "D8"};
    // "btnStd" is not one of the net buttons, so it is treated like an empty control name. A and b
    // are then numbered in name order, and the four buttons left over are hidden.
    QTest::newRow("control name of no button: numbered")
        << QStringList{"b|Bee|btnStd", "A|Ay|"}
        << QStringList{"Ay|A", "Bee|b", "hidden", "hidden", "hidden", "hidden"} << QStringList{};
}

void TestMainWindowDetectors::netButtonsFollowDefinitions()
{
    QFETCH(QStringList, detectors);
    QFETCH(QStringList, states);
    QFETCH(QStringList, unplaced);
    const QStringList form = FormButtonStates();
    // Replaces the "form" entries with what a fresh form shows, so the rows need no change when a
    // caption in the form does.
    for (int i = 0; i < states.size(); ++i) {
        if (states[i] == QLatin1String("form"))
            states[i] = form[i];
    }
    MainWindowFixture f;
    QVERIFY(WriteDefinition(f.DataDir(), detectors));
    MainWindow &w = f.Make();
    QCOMPARE(ButtonStates(w), states);
    for (const QString &name : unplaced)
        QVERIFY2(!w.Buttons().net.FindByProperty(QStringLiteral("DETECTOR"), name),
                 qPrintable(name));
}

void TestMainWindowDetectors::storedModelAtStart_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("button");
    QTest::newRow("a definition of the file") << "beta"
                                              << "beta"
                                              << "btnNet2";
    QTest::newRow("unknown: first button") << "nope"
                                           << "alpha"
                                           << "btnNet1";
    // "Txtl" is what the form gives btnNet6, which the file does not use.
    QTest::newRow("a hidden button's old detector") << "Txtl"
                                                    << "alpha"
                                                    << "btnNet1";
}

// The stored name decides only if a shown button has that detector; otherwise btnNet1 is taken.
// The last check shows that the name actually chosen replaces the stored one, so "nope" is "alpha"
// in the file after start-up.
void TestMainWindowDetectors::storedModelAtStart()
{
    QFETCH(QString, stored);
    QFETCH(QString, selected);
    QFETCH(QString, button);
    MainWindowFixture f;
    QVERIFY(f.StoreConf({{QStringLiteral("last_model"), stored}}));
    QVERIFY(WriteDefinition(f.DataDir(), kTwo));
    MainWindow &w = f.Make();
    QCOMPARE(w.NetworkDetector().GetDetectorName(), selected);
    QCOMPARE(CheckedButtons(w), QStringList{button});
    QCOMPARE(Stored(QStringLiteral("last_model")), selected);
}

void TestMainWindowDetectors::netButtonSelects()
{
    MainWindowFixture f;
    QVERIFY(WriteDefinition(f.DataDir(), kTwo));
    MainWindow &w = f.Make();
    QCOMPARE(CheckedButtons(w), QStringList{"btnNet1"});

    NetButton(w, 2)->click();
    QCOMPARE(CheckedButtons(w), QStringList{"btnNet2"});
    QCOMPARE(w.NetworkDetector().GetDetectorName(), QStringLiteral("beta"));
    QCOMPARE(Stored(QStringLiteral("last_model")), QStringLiteral("beta"));
    // Start-up makes no sound, so the single beep belongs to this click.
    QCOMPARE(f.sounds.Beeps(), 1);
    // Clicking the checked button keeps it checked.
    NetButton(w, 2)->click();
    QCOMPARE(CheckedButtons(w), QStringList{"btnNet2"});
    QCOMPARE(w.NetworkDetector().GetDetectorName(), QStringLiteral("beta"));

    // By name, by the stored default, and nothing without it.
    w.SelectDetectorByName(QStringLiteral("alpha"), false);
    QCOMPARE(CheckedButtons(w), QStringList{"btnNet1"});
    NetButton(w, 2)->click();
    // The flag decides what an unknown name does. With false, btnNet2 stays checked; with true,
    // the choice falls back to btnNet1, even though beta was the detector clicked last.
    w.SelectDetectorByName(QStringLiteral("nope"), false);
    QCOMPARE(CheckedButtons(w), QStringList{"btnNet2"});
    w.SelectDetectorByName(QStringLiteral("nope"), true);
    QCOMPARE(CheckedButtons(w), QStringList{"btnNet1"});
    // The name is also matched against a button's "Title" property, not just its detector:
    // "Second" is no detector of this file, yet it finds btnNet2.
    NetButton(w, 2)->setProperty("Title", QStringLiteral("Second"));
    w.SelectDetectorByName(QStringLiteral("Second"), false);
    QCOMPARE(CheckedButtons(w), QStringList{"btnNet2"});
}

void TestMainWindowDetectors::definitionSentInDeviceLayout()
{
    linkedwindow::CLinkedWindow l;
    QVERIFY(l.Ready());
    QVERIFY(WriteDefinition(MainWindowFixture::DataDir(), kTwo));
    QVERIFY(l.MakeLinked());
    MainWindow &w = *l.f.window;

    QByteArrayList frames;
    // An empty action only waits for frames already under way. Without it they would be collected
    // together with the click's and spoil the exact comparison.
    QVERIFY(l.Collect([] {}, &frames)); // what start-up still had on its way
    QVERIFY(l.Collect([&] { NetButton(w, 2)->click(); }, &frames));
    QCOMPARE(frames, QByteArrayList{}); // the monitor layout tells the device nothing

    w.SetInterfaceType(0);
    QVERIFY(l.Collect([] {}, &frames)); // what the layout switch sent
    // Button 2 is still chosen from the step before, so this click is a real change from beta to
    // alpha, and exactly one package with the new name is expected.
    QVERIFY(l.Collect([&] { NetButton(w, 1)->click(); }, &frames));
    QCOMPARE(frames, QByteArrayList{
                         DevicePackage::FilePackage(VSK_PKG_DETECTOR, 0, QStringLiteral("alpha"))});
}

void TestMainWindowDetectors::referenceDetector()
{
    MainWindowFixture f;
    // "PLS" stands in the same setting as the net detectors' names but selects the reference
    // detector, so the window starts with that one active.
    QVERIFY(f.StoreConf({{QStringLiteral("last_model"), QStringLiteral("PLS")}}));
    QVERIFY(WriteDefinition(f.DataDir(), kTwo));
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();

    QVERIFY(w.PlsActive());
    QCOMPARE(w.CurrentDetector(), static_cast<CMaterialDetectorBase *>(&w.PlsDetector()));
    QVERIFY(ui->btnPls->isChecked());
    QCOMPARE(ui->detectBtns->currentIndex(), 1);
    QVERIFY(ui->btnMdfy->isHidden());
    QVERIFY(!ui->btnPlsGrp->isHidden());

    // A net button chooses the definition; the reference detector stays.
    NetButton(w, 2)->click();
    // Two choices are kept apart here: which kind of detector is current, and which definition the
    // network detector uses. The click changes the second and the stored name, which is why beta
    // is in use as soon as the reference detector is switched off below.
    QCOMPARE(w.CurrentDetector(), static_cast<CMaterialDetectorBase *>(&w.PlsDetector()));
    QCOMPARE(w.NetworkDetector().GetDetectorName(), QStringLiteral("beta"));
    QCOMPARE(Stored(QStringLiteral("last_model")), QStringLiteral("beta"));

    ui->btnPls->click();
    QVERIFY(!w.PlsActive());
    QCOMPARE(w.CurrentDetector(), static_cast<CMaterialDetectorBase *>(&w.NetworkDetector()));
    QCOMPARE(ui->detectBtns->currentIndex(), 0);
    QVERIFY(!ui->btnMdfy->isHidden());
    QVERIFY(ui->btnPlsGrp->isHidden());
    QCOMPARE(Stored(QStringLiteral("last_model")), QStringLiteral("beta"));

    w.SelectDetectorByName(QStringLiteral("PLS"), true);
    QVERIFY(w.PlsActive());
    QVERIFY(ui->btnPls->isChecked());
    QCOMPARE(Stored(QStringLiteral("last_model")), QStringLiteral("PLS"));
}

void TestMainWindowDetectors::detectorMessages()
{
    MainWindowFixture f;
    QVERIFY(WriteDefinition(f.DataDir(), kTwo));
    MainWindow &w = f.Make();
    QVERIFY(!ShownScreenMessage());

    w.Form()->btnPls->click();
    QCOMPARE(ShownMessageText(), QStringLiteral("Identification with\nUser-Model"));
    // The fixture's timers are moved on by hand, so the message's time runs out without the test
    // waiting for it.
    f.timers.Advance(1000);
    QVERIFY(!ShownScreenMessage());

    w.Form()->btnPls->click();
    QCOMPARE(ShownMessageText(), QStringLiteral("Identification with\nNeuronal Networks"));
}

void TestMainWindowDetectors::configurationFoldersListed()
{
    const QString netdir = MakeConfigurations({"b", "A", "c"});
    QVERIFY(!netdir.isEmpty());
    // Three entries that test the listing: a hidden folder without a definition, a plain file and
    // a link to a folder. Only the first appears in the combo box, so the listing goes by the kind
    // of entry and not by what is inside.
    QVERIFY(QDir().mkpath(netdir + QStringLiteral("/.old")));
    QVERIFY(netfixture::WriteBytes(netdir + QStringLiteral("/notes.txt"), "x"));
    QVERIFY(QFile::link(netdir + QStringLiteral("/A"), netdir + QStringLiteral("/linked")));
    MainWindowFixture f;
    QVERIFY(f.SetInitValues({{QStringLiteral("netdir"), netdir}}));
    MainWindow &w = f.Make();

    QComboBox *combo = w.DeviceConfigCombo();
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    QCOMPARE(items, (QStringList{".old", "A", "b", "c"}));
    QVERIFY(w.DeviceConfigSwitch());
    QToolBar *bar = w.Form()->deviceConfigToolBar;
    QCOMPARE(combo->parentWidget(), bar);
    QList<QLabel *> labels = bar->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels[0]->text(), QStringLiteral("Select Device: "));

    // An update lists again without a second label.
    QVERIFY(QDir().mkpath(netdir + QStringLiteral("/B2")));
    w.Form()->actionUpdate_DeviceConfig->trigger();
    // The five entries are now .old, A, b, B2 and c. Letter case does not count in the order; if
    // it did, B2 would come before b.
    QCOMPARE(combo->count(), 5);
    QCOMPARE(combo->itemText(2), QStringLiteral("b"));
    QCOMPARE(combo->itemText(3), QStringLiteral("B2"));
    QCOMPARE(bar->findChildren<QLabel *>().size(), 1);
}

void TestMainWindowDetectors::configurationFolderGoneAndBack()
{
    const QString netdir = MakeConfigurations({"A", "b"});
    QVERIFY(!netdir.isEmpty());
    MainWindowFixture f;
    QVERIFY(f.SetInitValues({{QStringLiteral("netdir"), netdir}}));
    MainWindow &w = f.Make();
    QToolBar *bar = w.Form()->deviceConfigToolBar;

    // Without "netdir" an update only clears the switch flag.
    QVERIFY(w.Conf().SetInitValue(QStringLiteral("netdir"), QString()));
    w.Form()->actionUpdate_DeviceConfig->trigger();
    QVERIFY(!w.DeviceConfigSwitch());
    QCOMPARE(w.DeviceConfigCombo()->count(), 2);
    // With the flag cleared the combo box still moves to b, but nothing is loaded, and the folder
    // in use remains A.
    w.DeviceConfigCombo()->setCurrentIndex(1);
    QCOMPARE(w.DeviceConfigFolder(), netdir + QStringLiteral("/A"));

    // Back again: the combo keeps its one label and switches once per change.
    QVERIFY(w.Conf().SetInitValue(QStringLiteral("netdir"), netdir));
    w.LoadDeviceConfiguration();
    QVERIFY(w.DeviceConfigSwitch());
    QCOMPARE(bar->findChildren<QLabel *>().size(), 1);
    // Made after the reload, so that the reload's own click is left out. One click shows that the
    // combo box is connected once, as a second connection would load twice. It also shows that the
    // reload had moved the combo box off index 1, since setting the same index again signals no
    // change.
    CNetClicks clicks(w);
    w.DeviceConfigCombo()->setCurrentIndex(1);
    QCOMPARE(w.DeviceConfigFolder(), netdir + QStringLiteral("/b"));
    QCOMPARE(clicks.Count(), 1);
}

void TestMainWindowDetectors::lastDeviceLoadedOnce_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("the first folder") << "A"
                                      << "A";
    QTest::newRow("a later folder") << "c"
                                    << "c";
    QTest::newRow("none stored") << ""
                                 << "A";
    QTest::newRow("gone") << "d"
                          << "A";
    // The stored name must match exactly. "C" does not find the folder c, so the first folder is
    // taken, just as for a folder that is gone or a name that was never stored.
    QTest::newRow("other letter case") << "C"
                                       << "A";
}

void TestMainWindowDetectors::lastDeviceLoadedOnce()
{
    QFETCH(QString, last);
    QFETCH(QString, chosen);
    const QString netdir = MakeConfigurations({"A", "b", "c"});
    QVERIFY(!netdir.isEmpty());
    MainWindowFixture f;
    QVERIFY(f.SetInitValues({{QStringLiteral("netdir"), netdir}}));
    QVERIFY(f.StoreConf({{QStringLiteral("last_device"), last}}));
    MainWindow &w = f.Make();

    const QString folder = netdir + QLatin1Char('/') + chosen;
    QCOMPARE(w.DeviceConfigFolder(), folder);
    QCOMPARE(w.DeviceConfigCombo()->currentText(), chosen);
    QCOMPARE(w.NetworkDetector().BaseFolder(), folder + QLatin1Char('/'));
    QCOMPARE(NetButton(w, 1)->property("DETECTOR").toString(), chosen + QStringLiteral("-1"));
    QCOMPARE(Stored(QStringLiteral("last_device")), chosen);

    // The update loads the chosen configuration again, once.
    w.NetworkDetector().Clear();
    CNetClicks clicks(w);
    w.Form()->actionUpdate_DeviceConfig->trigger();
    // Filling the combo box again changes its index on the way. One click means that those changes
    // loaded nothing and only the final choice did.
    QCOMPARE(clicks.Count(), 1);
    QCOMPARE(w.NetworkDetector().Detectors().size(), 2);
    QCOMPARE(w.DeviceConfigFolder(), folder);
}

void TestMainWindowDetectors::switchRestoresModel()
{
    const QString netdir = m_root->path() + QStringLiteral("/configs");
    // The names overlap on purpose: b2 is on the second button in b and on the first in c, so a
    // check of the button tells whether the model was found by name or by position.
    QVERIFY(WriteDefinition(netdir + QStringLiteral("/A"), {"a1||", "shared||"}));
    QVERIFY(WriteDefinition(netdir + QStringLiteral("/b"), {"b1||", "b2||"}));
    QVERIFY(WriteDefinition(netdir + QStringLiteral("/c"), {"b2||", "c1||"}));
    MainWindowFixture f;
    QVERIFY(f.SetInitValues({{QStringLiteral("netdir"), netdir}}));
    QVERIFY(f.StoreConf({{QStringLiteral("last_device"), QStringLiteral("A")},
                         {QStringLiteral("b_last_model"), QStringLiteral("b2")},
                         {QStringLiteral("last_model"), QStringLiteral("shared")}}));
    MainWindow &w = f.Make();
    CMaterialDetector &detector = w.NetworkDetector();
    QComboBox *combo = w.DeviceConfigCombo();

    // A has no model of its own: the one chosen last at all.
    QCOMPARE(detector.GetDetectorName(), QStringLiteral("shared"));
    QCOMPARE(Stored(QStringLiteral("A_last_model")), QStringLiteral("shared"));

    combo->setCurrentIndex(1); // b: its own
    QCOMPARE(detector.GetDetectorName(), QStringLiteral("b2"));
    QCOMPARE(CheckedButtons(w), QStringList{"btnNet2"});
    QCOMPARE(Stored(QStringLiteral("last_device")), QStringLiteral("b"));
    QCOMPARE(Stored(QStringLiteral("last_model")), QStringLiteral("b2"));

    combo->setCurrentIndex(2); // c: none of its own, the last one
    QCOMPARE(detector.GetDetectorName(), QStringLiteral("b2"));
    QCOMPARE(CheckedButtons(w), QStringList{"btnNet1"});
    NetButton(w, 2)->click();
    QCOMPARE(Stored(QStringLiteral("c_last_model")), QStringLiteral("c1"));

    // The last model at all is now c1, which A does not have. Getting "shared" back shows that a
    // configuration's own entry comes before the general one.
    combo->setCurrentIndex(0); // back to A: its own again
    QCOMPARE(detector.GetDetectorName(), QStringLiteral("shared"));
    QCOMPARE(Stored(QStringLiteral("last_model")), QStringLiteral("shared"));
    combo->setCurrentIndex(2);
    QCOMPARE(detector.GetDetectorName(), QStringLiteral("c1"));
}

// The counts go with the definition's materials: the table that showed
// them, and so the prints, goes with them, where the export and the saved
// results would already write none.
void TestMainWindowDetectors::switchEmptiesTheTable()
{
    const QString netdir = MakeConfigurations({"A", "b"});
    QVERIFY(!netdir.isEmpty());
    MainWindowFixture f;
    QVERIFY(f.SetInitValues({{QStringLiteral("netdir"), netdir}}));
    QVERIFY(f.StoreConf({{QStringLiteral("last_device"), QStringLiteral("A")}}));
    MainWindow &w = f.Make();
    CMaterialMap *materials = w.NetworkDetector().GetMaterials();
    QVERIFY(materials && !materials->isEmpty());
    // The counts are set by hand in place of a measurement. qAsConst keeps the loop from detaching
    // the shared map.
    for (CMaterial *m : qAsConst(*materials)) {
        m->runCount = 10;
        m->active = true;
    }
    w.UpdateResultView(true);
    // Makes sure that there were rows to lose; otherwise the zero after the switch would say
    // nothing.
    QVERIFY(w.Form()->resultTable->rowCount() > 0);

    w.DeviceConfigCombo()->setCurrentIndex(1);
    QCOMPARE(w.DeviceConfigFolder(), netdir + QStringLiteral("/b"));
    QCOMPARE(w.Form()->resultTable->rowCount(), 0);
    // The map is fetched again, because the switch brings new material records and the pointer
    // taken before it should not be used any more.
    for (const CMaterial *m : qAsConst(*w.NetworkDetector().GetMaterials()))
        QCOMPARE(int(m->runCount), 0);
}

void TestMainWindowDetectors::configurationOutsideLatin1()
{
    const QString netdir = MakeConfigurations({"A", kForeign});
    QVERIFY(!netdir.isEmpty());
    MainWindowFixture f;
    QVERIFY(f.SetInitValues({{QStringLiteral("netdir"), netdir}}));
    QVERIFY(f.StoreConf({{QStringLiteral("last_device"), kForeign}}));
    {
        MainWindow &w = f.Make();
        QCOMPARE(w.DeviceConfigFolder(), netdir + QLatin1Char('/') + kForeign);
        // The net data file was found below the folder.
        QVERIFY(w.NetworkDetector().Networks().contains(QStringLiteral("n")));
        QCOMPARE(NetButton(w, 1)->text(), kForeign);
        NetButton(w, 2)->click();
        // Here the foreign name is part of the key as well as of the value, so both have to come
        // back from the file unchanged.
        QCOMPARE(Stored(kForeign + QStringLiteral("_last_model")), kForeign + QStringLiteral("-2"));
        w.DeviceConfigCombo()->setCurrentIndex(0);
        QCOMPARE(Stored(QStringLiteral("last_device")), QStringLiteral("A"));
        // Goes back to the foreign folder, as the step before stored A and the next start would
        // otherwise open that one.
        w.DeviceConfigCombo()->setCurrentIndex(1);
    }
    // The next start comes back with it.
    f.window.reset();
    MainWindow &w = f.Make();
    QCOMPARE(w.DeviceConfigCombo()->currentText(), kForeign);
    QCOMPARE(w.NetworkDetector().GetDetectorName(), kForeign + QStringLiteral("-2"));
}

void TestMainWindowDetectors::nextAndPreviousDevice()
{
    const QString netdir = MakeConfigurations({"A", "b", "c"});
    QVERIFY(!netdir.isEmpty());
    MainWindowFixture f;
    QVERIFY(f.SetInitValues({{QStringLiteral("netdir"), netdir}}));
    QVERIFY(f.StoreConf({{QStringLiteral("last_device"), QStringLiteral("b")}}));
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();
    // Cuts off the parent path and the slash, leaving the folder name alone.
    auto current = [&w, &netdir] { return w.DeviceConfigFolder().mid(netdir.size() + 1); };

    // Only in the spectrum analysis mode.
    QCOMPARE(w.Mode(), 0);
    w.on_actionSelect_Next_Device_triggered();
    QCOMPARE(current(), QStringLiteral("b"));

    w.SetMode(1);
    w.on_actionSelect_Next_Device_triggered();
    QCOMPARE(current(), QStringLiteral("c"));
    QCOMPARE(NetButton(w, 1)->property("DETECTOR").toString(), QStringLiteral("c-1"));
    w.on_actionSelect_Next_Device_triggered();
    QCOMPARE(current(), QStringLiteral("A"));
    w.on_actionSelect_Prev_Device_triggered();
    QCOMPARE(current(), QStringLiteral("c"));
    // The steps before called the slots directly; this one goes through the action and so tests
    // its connection too. From c a single step leads to b, whereas an action connected twice would
    // end at A.
    ui->actionSelect_Prev_Device->trigger();
    QCOMPARE(current(), QStringLiteral("b"));
    QCOMPARE(Stored(QStringLiteral("last_device")), QStringLiteral("b"));
}

void TestMainWindowDetectors::polymerGroupsAndModifiers()
{
    const QString netdir = MakeConfigurations({"A", "b"});
    QVERIFY(!netdir.isEmpty());
    MainWindowFixture f;
    QVERIFY(f.SetInitValues({{QStringLiteral("netdir"), netdir}}));
    // A group's id is part of its key, "v_" entries list the ids of its members and "mod_" entries
    // those of the chosen modifiers. Group 201 has no members and no colour, to show that it is
    // made all the same.
    QVERIFY(f.StoreConf({{QStringLiteral("Groups/Grp_200/name"), QStringLiteral("PE and PP")},
                         {QStringLiteral("Groups/Grp_200/color"), QStringLiteral("#102030")},
                         {QStringLiteral("Groups/Grp_200/v_0"), 3},
                         {QStringLiteral("Groups/Grp_200/v_1"), 7},
                         {QStringLiteral("Groups/Grp_201/name"), QStringLiteral("Empty")},
                         {QStringLiteral("modify/mod_0"), 3}}));
    MainWindow &w = f.Make();

    // The result rows colour the materials by their own rule once they are
    // made; the groups come with the stored colour.
    auto check = [&w](bool colours) {
        CMaterialDetector &d = w.NetworkDetector();
        const CMaterial *group = d.MaterialById(200);
        QVERIFY(group && group->IsGroup());
        QCOMPARE(group->name, QStringLiteral("PE and PP"));
        QCOMPARE(d.MaterialById(3)->groupId, 200);
        QCOMPARE(d.MaterialById(7)->groupId, 200);
        const CMaterial *empty = d.MaterialById(201);
        QVERIFY(empty && empty->IsGroup());
        QCOMPARE(empty->name, QStringLiteral("Empty"));
        QVERIFY(d.MaterialById(3)->modifierSelected);
        if (colours) {
            QCOMPARE(group->colour, QColor(0x10, 0x20, 0x30));
            QVERIFY(!empty->colour.isValid());
        }
    };
    check(false);
    if (QTest::currentTestFailed())
        return;
    // Loading the groups again applies the stored colours once more, so only now can they be
    // compared: "#102030" as 0x10, 0x20, 0x30, and an invalid colour for the group that has none
    // stored.
    w.LoadPolymerGroups();
    check(true);
    if (QTest::currentTestFailed())
        return;
    // Another configuration brings new material records; the operator's
    // groups and modifiers hold for them too.
    w.DeviceConfigCombo()->setCurrentIndex(1);
    QCOMPARE(w.NetworkDetector().BaseFolder(), netdir + QStringLiteral("/b/"));
    check(false);
}

void TestMainWindowDetectors::clickUserButtonWraps_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("clicked"); // empty: nothing

    // Three definitions are loaded, so the local nets wrap at btnNet3 and the hidden buttons 4 to
    // 6 are passed over. The remote rows wrap at six. With no button checked there is no place to
    // start from, and nothing is clicked.
    QTest::newRow("next") << false << "btnNet1" << true << "btnNet2";
    QTest::newRow("after the last shown: first") << false << "btnNet3" << true << "btnNet1";
    QTest::newRow("before the first: last shown") << false << "btnNet1" << false << "btnNet3";
    QTest::newRow("previous") << false << "btnNet3" << false << "btnNet2";
    QTest::newRow("none checked") << false << "" << true << "";
    QTest::newRow("remote: next") << true << "btnRemoteNet2" << true << "btnRemoteNet3";
    QTest::newRow("remote: wraps") << true << "btnRemoteNet6" << true << "btnRemoteNet1";
    QTest::newRow("remote: back wraps") << true << "btnRemoteNet1" << false << "btnRemoteNet6";
}

void TestMainWindowDetectors::clickUserButtonWraps()
{
    QFETCH(bool, remote);
    QFETCH(QString, checked);
    QFETCH(bool, forward);
    QFETCH(QString, clicked);
    MainWindowFixture f;
    QVERIFY(WriteDefinition(f.DataDir(), {"a||", "b||", "c||"}));
    MainWindow &w = f.Make();
    QCOMPARE(w.InterfaceType(), 1);
    // The monitor layout steps through the device's nets unless the
    // desktop analyses the measurements itself.
    w.Form()->actionAnalyse_Measures_in_WQM->setChecked(!remote);

    CNamedButtonGroup &registry = remote ? w.Buttons().remoteNet : w.Buttons().net;
    // The starting button is set before the spies exist, so a signal from it could not be mistaken
    // for the result. An empty name leaves no button checked.
    registry.CheckExclusive(checked);
    QList<QAbstractButton *> buttons;
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (int n = 1; n <= 6; ++n) {
        QAbstractButton *b = registry.Button(
            (remote ? QStringLiteral("btnRemoteNet%1") : QStringLiteral("btnNet%1")).arg(n));
        QVERIFY(b);
        buttons << b;
        spies.emplace_back(std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked));
    }

    w.ClickUserButton(forward);
    QStringList seen;
    for (size_t i = 0; i < spies.size(); ++i) {
        if (!spies[i]->isEmpty())
            seen << buttons[int(i)]->objectName();
    }
    QCOMPARE(seen, clicked.isEmpty() ? QStringList{} : QStringList{clicked});
    // CheckedButtons() reads the local net buttons only, so the check makes no sense for the
    // remote rows.
    if (!remote && !clicked.isEmpty())
        QCOMPARE(CheckedButtons(w), QStringList{clicked});
}

void TestMainWindowDetectors::confKeepsOtherSettings()
{
    const QString netdir = MakeConfigurations({"A", "b"});
    QVERIFY(!netdir.isEmpty());
    MainWindowFixture f;
    QVERIFY(f.SetInitValues({{QStringLiteral("netdir"), netdir}}));
    // Settings that the steps below have no reason to change, some at the top level and some in
    // groups. "x_last_model" has the form of a configuration's own model, but no folder x exists;
    // it has to stay too.
    const QVariantMap other{{QStringLiteral("logo_path"), QStringLiteral("logo.png")},
                            {QStringLiteral("MaterialColor_5"), QStringLiteral("#123456")},
                            {QStringLiteral("show_table"), QStringLiteral("1")},
                            {QStringLiteral("pls/hitquality"), QStringLiteral("77")},
                            {QStringLiteral("Groups/Grp_300/name"), QStringLiteral("G")},
                            {QStringLiteral("modify/mod_0"), QStringLiteral("3")},
                            {QStringLiteral("x_last_model"), QStringLiteral("kept")}};
    QVERIFY(f.StoreConf(other));
    MainWindow &w = f.Make();
    w.DeviceConfigCombo()->setCurrentIndex(1);
    NetButton(w, 2)->click();
    // The first click turns the reference detector on and stores "PLS"; the second turns it off
    // and stores nothing. That is why the last model at the end is still "PLS" although the
    // networks are active again.
    w.Form()->btnPls->click();
    w.Form()->btnPls->click();

    const QSettings::SettingsMap stored = MainWindowFixture::StoredConf();
    for (auto it = other.begin(); it != other.end(); ++it)
        QCOMPARE(SettingsValue(stored, it.key()).toString(), it.value().toString());
    QCOMPARE(SettingsValue(stored, QStringLiteral("last_device")).toString(), QStringLiteral("b"));
    QCOMPARE(SettingsValue(stored, QStringLiteral("b_last_model")).toString(),
             QStringLiteral("b-2"));
    // Nobody clicked a button in A. The entry comes from start-up, which took the first folder and
    // its first button because neither a device nor a model was stored.
    QCOMPARE(SettingsValue(stored, QStringLiteral("A_last_model")).toString(),
             QStringLiteral("A-1"));
    QCOMPARE(SettingsValue(stored, QStringLiteral("last_model")).toString(), QStringLiteral("PLS"));
}

#include "tst_mainwindowdetectors.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowDetectors)
