// UI syncs from the device. The names the two ends keep in step act on the
// window's actions and widgets; any other name, however close to one, does
// nothing and runs no slot, whoever sends it.
#include "link/uisyncnames.h"
#include "tests/app/mainwindowfixture.h"
#include "tests/support/debuglines.h"
#include "tests/support/scopedrunner.h"
#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace ZERAK_TEST_UNIT {

namespace {

const QHostAddress kDevice(QStringLiteral("127.0.0.5"));

QByteArray Sync(const QString &name, qint32 operation, qint32 value = -1)
{
    return DevicePackage::UiSyncPackage(name, value != -1, value, operation);
}

void Link(MainWindow &w, const QByteArray &bytes)
{
    w.ProcessPackage(bytes, kDevice, false);
}

// The action a sync of name reaches: "btn" stands for "action".
QAction *ActionOf(MainWindow &w, QString name)
{
    name.replace(QStringLiteral("btn"), QStringLiteral("action"));
    return name.isEmpty() ? nullptr : w.findChild<QAction *>(name);
}

QWidget *WidgetOf(MainWindow &w, const QString &name)
{
    return name.isEmpty() ? nullptr : w.Form()->centralWidget->findChild<QWidget *>(name);
}

// Everything a sync can change: each action's check, visibility and
// enabled state, and each widget's below the central widget.
QStringList Snapshot(MainWindow &w)
{
    QStringList out;
    for (const QAction *a : w.findChildren<QAction *>()) {
        out << QStringLiteral("%1 checked %2 visible %3 enabled %4")
                   .arg(a->objectName())
                   .arg(a->isChecked())
                   .arg(a->isVisible())
                   .arg(a->isEnabled());
    }
    for (const QWidget *widget : w.Form()->centralWidget->findChildren<QWidget *>()) {
        const auto *button = qobject_cast<const QAbstractButton *>(widget);
        out << QStringLiteral("%1 hidden %2 checked %3")
                   .arg(widget->objectName())
                   .arg(widget->isHidden())
                   .arg(button && button->isChecked());
    }
    return out;
}

// The names of the actions whose triggered signal fired, that is whose
// slots ran.
class CTriggeredActions
{
public:
    explicit CTriggeredActions(MainWindow &w)
    {
        for (QAction *a : w.findChildren<QAction *>()) {
            QObject::connect(a, &QAction::triggered, &m_context,
                             [this, a] { fired << a->objectName(); });
        }
    }
    QStringList fired;

private:
    QObject m_context;
};

} // namespace

class TestMainWindowUiSync : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void listedNamesAct_data();
    void listedNamesAct();
    void refusedNamesDoNothing_data();
    void refusedNamesDoNothing();

    void states_data();
    void states();
    void bottomBar_data();
    void bottomBar();
    void trigger_data();
    void trigger();
};

void TestMainWindowUiSync::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
}

void TestMainWindowUiSync::listedNamesAct_data()
{
    QTest::addColumn<QString>("name");
    for (const CUiSyncNames::Entry &e : CUiSyncNames::Entries())
        QTest::newRow(e.name) << QString::fromLatin1(e.name);
}

// Each listed name reaches an action or widget of the window: hiding it
// hides it, and triggering its action runs that action's slot once.
void TestMainWindowUiSync::listedNamesAct()
{
    QFETCH(QString, name);
    QVERIFY(CUiSyncNames::IsSynced(name));

    MainWindowFixture f;
    MainWindow &w = f.Make();
    ScopedRecordingRunner runner;
    QAction *action = ActionOf(w, name);
    QWidget *widget = WidgetOf(w, name);
    QVERIFY2(action || widget, "a listed name reaches nothing of the window");
    if (widget)
        widget->show();
    if (action)
        action->setVisible(true);

    Link(w, Sync(name, VSK_UI_HIDE));
    if (widget)
        QVERIFY(widget->isHidden());
    if (action) {
        QVERIFY(!action->isVisible());
        action->setVisible(true);
        QSignalSpy triggered(action, &QAction::triggered);
        Link(w, Sync(name, VSK_UI_TRIGGER, action->isCheckable() ? 1 : -1));
        QCOMPARE(triggered.size(), 1);
        if (action->isCheckable())
            QCOMPARE(triggered.first().first().toBool(), true);
    }
    QVERIFY(!w.ApplyingUiSync());
    QCOMPARE(runner.Transcript(), QStringList());
}

void TestMainWindowUiSync::refusedNamesDoNothing_data()
{
    QTest::addColumn<QString>("name");

    // Actions and widgets of the window the device never syncs.
    for (const char *name :
         {"actionReset_settings", "actionReset_Settings", "actionSave_Measurement",
          "actionLoad_Measurement", "actionSave_Specsa", "actionLoad_Specs", "actionSave_Spectrum",
          "actionUpdate_Firmware", "actionPower", "actionConnect_Vesk", "btnGoHome", "btnRecal",
          "spectralView", "centralWidget", "actionNoSuchThing", ""})
        QTest::newRow(*name ? name : "empty") << QString::fromLatin1(name);

    // Names made to look like listed ones.
    const struct
    {
        const char *row;
        QString name;
    } lookAlikes[] = {
        {"lower case", QStringLiteral("actionlaser")},
        {"upper case", QStringLiteral("ACTIONLASER")},
        {"case of one letter", QStringLiteral("actionZoom_spectrum")},
        {"listed name as a prefix", QStringLiteral("actionLaserX")},
        {"prefix of a listed name", QStringLiteral("actionLase")},
        {"trailing blank", QStringLiteral("actionLaser ")},
        {"leading blank", QStringLiteral(" actionLaser")},
        {"trailing nul", QStringLiteral("actionLaser") + QChar(0)},
        {"btn for action", QStringLiteral("btnLaser")},
        {"btn for action of a calibration", QStringLiteral("btnStart_Laser_Calibration")},
        {"action for btn", QStringLiteral("actionStart")},
        {"btn into an unlisted action", QStringLiteral("btnReset_settings")},
        {"btn into the firmware action", QStringLiteral("btnUpdate_Firmware")},
        {"doubled btn", QStringLiteral("btnbtnStart")},
        {"bar of another case", QStringLiteral("bottombar")},
        {"bar of another number", QStringLiteral("bottomBar3")},
        {"non-Latin letter", QStringLiteral("action") + QChar(0x041B) + QStringLiteral("aser")},
    };
    for (const auto &l : lookAlikes) {
        QVERIFY2(!CUiSyncNames::IsSynced(l.name), l.row);
        QTest::newRow(l.row) << l.name;
    }
}

// Every operation with every value: nothing of the window changes, no
// action's slot runs, nothing is asked or run, and each sync leaves one
// debug line saying it was ignored.
void TestMainWindowUiSync::refusedNamesDoNothing()
{
    QFETCH(QString, name);
    QVERIFY(!CUiSyncNames::IsSynced(name));

    MainWindowFixture f;
    MainWindow &w = f.Make();
    ScopedRecordingRunner runner;
    QAction *target = ActionOf(w, name);
    std::unique_ptr<QSignalSpy> targetTriggered;
    if (target)
        targetTriggered = std::make_unique<QSignalSpy>(target, &QAction::triggered);
    const QStringList before = Snapshot(w);
    CTriggeredActions triggered(w);

    // One at a time, so that no operation hides what another did.
    int count = 0;
    QStringList lines;
    for (int operation = 0; operation <= VSK_UI_TRIGGER; ++operation) {
        for (int value : {-1, 0, 1}) {
            {
                CDebugLines debug;
                Link(w, Sync(name, operation, value));
                lines += debug.lines;
            }
            ++count;
            const QString what = QStringLiteral("operation %1 value %2").arg(operation).arg(value);
            if (targetTriggered)
                QVERIFY2(targetTriggered->isEmpty(), qPrintable(what));
            QVERIFY2(triggered.fired.isEmpty(),
                     qPrintable(what + ": " + triggered.fired.join(' ')));
            QVERIFY2(Snapshot(w) == before, qPrintable(what));
        }
    }
    QCOMPARE(f.ui.questions.size(), 0);
    QCOMPARE(runner.Transcript(), QStringList());
    QVERIFY(!w.ApplyingUiSync());
    QCOMPARE(lines.filter(QStringLiteral("ignored: not a synced name")).size(), count);
}

void TestMainWindowUiSync::states_data()
{
    QTest::addColumn<QByteArray>("packages");
    QTest::addColumn<bool>("buttonChecked");
    QTest::addColumn<bool>("actionChecked");
    QTest::addColumn<bool>("buttonHidden");
    QTest::addColumn<bool>("actionVisible");

    // The device's start control: the button and, by its name, the action.
    // From: both unchecked and shown.
    const QString start = QStringLiteral("btnStart");
    QTest::newRow("3 checks both") << Sync(start, VSK_UI_CHECK) << true << true << false << true;
    QTest::newRow("3 then 4 unchecks both")
        << Sync(start, VSK_UI_CHECK) + Sync(start, VSK_UI_UNCHECK) << false << false << false
        << true;
    QTest::newRow("2 hides both") << Sync(start, VSK_UI_HIDE) << false << false << true << false;
    QTest::newRow("2 then 1 shows both")
        << Sync(start, VSK_UI_HIDE) + Sync(start, VSK_UI_SHOW) << false << false << false << true;
    QTest::newRow("0 does nothing") << Sync(start, 0) << false << false << false << true;
    QTest::newRow("6 does nothing") << Sync(start, 6) << false << false << false << true;
}

void TestMainWindowUiSync::states()
{
    QFETCH(QByteArray, packages);
    QFETCH(bool, buttonChecked);
    QFETCH(bool, actionChecked);
    QFETCH(bool, buttonHidden);
    QFETCH(bool, actionVisible);

    MainWindowFixture f;
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();
    QVERIFY(ui->btnStart->isCheckable());
    ui->btnStart->setChecked(false);
    ui->actionStart->setChecked(false);
    ui->btnStart->show();
    ui->actionStart->setVisible(true);
    QSignalSpy triggered(ui->actionStart, &QAction::triggered);

    // The package behind the syncs is still read.
    Link(w, packages + DevicePackage::Request(VSK_PKG_ANALYSE_ON_DESKTOP, 2));
    QCOMPARE(w.AnalyseOnDesktop(), 2);
    QCOMPARE(ui->btnStart->isChecked(), buttonChecked);
    QCOMPARE(ui->actionStart->isChecked(), actionChecked);
    QCOMPARE(ui->btnStart->isHidden(), buttonHidden);
    QCOMPARE(ui->actionStart->isVisible(), actionVisible);
    // Checking is not starting.
    QCOMPARE(triggered.size(), 0);
    QVERIFY(!w.ApplyingUiSync());
}

void TestMainWindowUiSync::bottomBar_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("analyse");
    QTest::addColumn<bool>("bar");
    QTest::addColumn<bool>("bar2");

    for (const char *name : {"bottomBar", "bottomBar2"}) {
        QTest::addRow("%s shown", name) << name << 1 << false << false << true;
        QTest::addRow("%s shown, analysing", name) << name << 1 << true << true << false;
        QTest::addRow("%s hidden", name) << name << 2 << false << false << false;
        QTest::addRow("%s hidden, analysing", name) << name << 2 << true << false << false;
    }
}

void TestMainWindowUiSync::bottomBar()
{
    QFETCH(QString, name);
    QFETCH(int, operation);
    QFETCH(bool, analyse);
    QFETCH(bool, bar);
    QFETCH(bool, bar2);

    MainWindowFixture f;
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();
    ui->actionAnalyse_Measures_in_WQM->setChecked(analyse);
    // The opposite of what is expected.
    ui->bottomBar->setVisible(!bar);
    ui->bottomBar2->setVisible(!bar2);

    Link(w, Sync(name, operation));
    QCOMPARE(!ui->bottomBar->isHidden(), bar);
    QCOMPARE(!ui->bottomBar2->isHidden(), bar2);
}

void TestMainWindowUiSync::trigger_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("initial");
    QTest::addColumn<bool>("state"); // the slot's and the final one

    const struct
    {
        const char *name;
        bool exclusive; // one of a group of tools, one of which stays chosen
    } targets[] = {{"actionZoom_Spectrum", false}, {"actionLaser", true}};
    for (const auto &t : targets) {
        for (const bool initial : {false, true}) {
            QTest::addRow("%s value 0 from %d", t.name, initial) << t.name << 0 << initial << false;
            QTest::addRow("%s value 1 from %d", t.name, initial) << t.name << 1 << initial << true;
            // Without a value the trigger decides; the chosen tool of its
            // group is not unchosen by a trigger.
            QTest::addRow("%s no value from %d", t.name, initial)
                << t.name << -1 << initial << (!initial || t.exclusive);
        }
    }
}

// The action's slot runs as on the device, marked as a sync from there so
// that it is not sent back; the action keeps the state its slot ran with.
void TestMainWindowUiSync::trigger()
{
    QFETCH(QString, name);
    QFETCH(int, value);
    QFETCH(bool, initial);
    QFETCH(bool, state);

    MainWindowFixture f;
    MainWindow &w = f.Make();
    auto *a = w.findChild<QAction *>(name);
    QVERIFY(a && a->isCheckable());
    a->setChecked(initial);
    QList<QPair<bool, bool>> runs; // applying a sync, checked
    QObject context;
    connect(a, &QAction::triggered, &context,
            [&](bool checked) { runs << qMakePair(w.ApplyingUiSync(), checked); });

    Link(w, Sync(name, VSK_UI_TRIGGER, value));
    QCOMPARE(runs.size(), 1);
    QVERIFY2(runs[0].first, "the slot ran without the sync mark");
    QCOMPARE(runs[0].second, state);
    QCOMPARE(a->isChecked(), state);
    QVERIFY(!w.ApplyingUiSync());
}

#include "tst_mainwindowuisync.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowUiSync)
