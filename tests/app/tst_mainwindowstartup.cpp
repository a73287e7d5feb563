// Construction of the main window: files, geometry, info labels, spectra,
// the values read once per process, and what closing leaves in "conf.xml".
#include "tests/app/mainwindowfixture.h"
#include "ui_mainwindow.h"
#include "view/infolabel.h"
#include "view/spectrumwidget.h"

#include <QActionGroup>
#include <QDirIterator>
#include <QGuiApplication>
#include <QMargins>
#include <QStandardPaths>
#include <QToolBar>
#include <QtTest>
#include <algorithm>
#include <stdexcept>

// Makes main windows through MainWindowFixture on an emptied data folder and compares what they
// set up, ask and store with fixed expectations. initTestCase() has to make the first window of
// the process, because the display name and IntensityPixel() it reads then stay in force for the
// later windows. init() empties the data folder again before the tests, so settings stored by one
// do not reach the next. Within a test the order is: write the files the window reads, call
// Make(), check, then destroy the window with f.window.reset() before making another on the same
// folder. The metatype declaration lets QMargins be a column of the label table.
Q_DECLARE_METATYPE(QMargins)

namespace ZERAK_TEST_UNIT {

namespace {

// Pauses refuse with an exception; timers go to the fixture's fake ones.
// Restores the fake source when it goes.
class CRefusingPauses : public CTimerSource
{
public:
    // Takes effect on construction and ends with the object's scope. The fake timers passed in
    // have to be the source in force before, since the destructor installs exactly these again.
    explicit CRefusingPauses(FakeTimers *timers)
        : m_timers(timers)
    {
        Install(this);
    }
    ~CRefusingPauses() override { Install(m_timers); }

    // Forwarding keeps the fixture's count of pending timers right while pauses are refused:
    // exceptionDuringStartupIsReported() reads it to see that none was armed.
    void SingleShot(int ms, QObject *context, std::function<void()> fn) override
    {
        m_timers->SingleShot(ms, context, std::move(fn));
    }
    // The text of this exception is what the test later expects, word for word, in the message
    // box.
    void Sleep(int) override { throw std::runtime_error("pause refused"); }

private:
    // Not owned. It must outlive this object, whose destructor hands it back to Install().
    FakeTimers *m_timers;
};

// Lists files and folders directly in dir, hidden and system ones included, so that a stray hidden
// file also breaks a comparison. The names are sorted to make the result comparable with a fixed
// list.
QStringList Entries(const QString &dir)
{
    QStringList names =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// A QRect made from two points includes both corners, so this one is 1000 wide (1099 - 100 + 1)
// and 900 high (999 - 100 + 1).
const QRect kDefaultGeometry(QPoint(100, 100), QPoint(1099, 999));

// The values the first window of this process reads from "init_wqm.xml".
const QString kFirstDisplayName = QStringLiteral("Zerak Startup Test");
// Has to differ from the 21 that onceValuesKeptForProcess() writes later; otherwise that test
// could not tell a kept value from one read anew, and it checks this first.
constexpr int kFirstCalPixel = 9;

} // namespace

// QtTest runs the private slots in the order declared here. A slot ending in "_data" is no test
// itself: it supplies the rows for the slot of the same name, which runs once per row.
class TestMainWindowStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void createsDataFolderAndSettings();
    void secondWindowOnTheSameSettings();
    void nextWindowAfterTheFirstWent();
    void emptyDataFolderGivesDefaultGeometry();
    void infoLabels_data();
    void infoLabels();
    void noFurtherLabels();
    void referenceSpectraListedInvisible();
    void workingSpectrumInFront();
    void stateAfterStartup();
    void showOnlineResults_data();
    void showOnlineResults();
    void windowData_data();
    void windowData();
    void closingStoresLayoutAndGeometry();
    void writesOnlyItsOwnFolders();
    void onceValuesKeptForProcess();
    void withoutInitFile();
    void exceptionDuringStartupIsReported();
};

// QtTest calls this once before the other slots, even when a single test is chosen on the command
// line, so the once-read values are the same in every run.
void TestMainWindowStartup::initTestCase()
{
    // The first construction of this process: its "init_wqm.xml" decides the
    // values kept for the whole run.
    MainWindowFixture::ClearDataDir();
    MainWindowFixture f;
    // Must come before Make(): the window takes both values from the file while it is constructed.
    QVERIFY(f.SetInitValues({{QStringLiteral("app_display_name"), kFirstDisplayName},
                             {QStringLiteral("cal_pixel"), kFirstCalPixel}}));
    MainWindow &w = f.Make();
    QCOMPARE(MainWindow::AppDisplayName(), kFirstDisplayName);
    QCOMPARE(QGuiApplication::applicationDisplayName(), kFirstDisplayName);
    QCOMPARE(w.IntensityPixel(), kFirstCalPixel);
}

// Runs before each test function and also before each data row. If the folder cannot be emptied,
// the check fails here and QtTest does not run the test on leftover settings.
void TestMainWindowStartup::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
}

void TestMainWindowStartup::createsDataFolderAndSettings()
{
    MainWindowFixture f;
    // The expected path is built from QStandardPaths and not taken from the fixture, so the
    // comparison with f.DataDir() below sets two separate derivations against each other.
    const QDir data(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                        .filePath(QStringLiteral("Zerak")));
    // Checked with the fixture already built, which shows that it is Make(), not the fixture, that
    // creates the folder.
    QVERIFY(!data.exists());
    f.Make();
    QCOMPARE(data.absolutePath(), QDir(f.DataDir()).absolutePath());
    QVERIFY(data.exists());
    QVERIFY(data.exists(QStringLiteral("conf.xml")));
    QVERIFY(data.exists(QStringLiteral("conf.xml.md5")));
    QVERIFY(IsXmlSettingsDocument([&data] {
        QFile file(data.filePath(QStringLiteral("conf.xml")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }()));
}

namespace {

// Every file of the data folder with its bytes, the window's lock aside.
QMap<QString, QByteArray> DataFolderFiles()
{
    QMap<QString, QByteArray> files;
    const QString data = MainWindowFixture::DataDir();
    QDirIterator it(data, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // The lock is sorted out by its path before any attempt to open it. A file that cannot be
        // opened gets no entry, so in a comparison it looks like a missing file. The keys are
        // paths relative to the data folder.
        if (!path.endsWith(QLatin1String("/conf.xml.lock")) && file.open(QIODevice::ReadOnly))
            files.insert(QDir(data).relativeFilePath(path), file.readAll());
    }
    return files;
}

} // namespace

// A window started on the settings of a running one is told at its start
// and ends: nothing of the folder changes, neither by what it is asked to
// store nor when it goes, and it sets nothing up (no link to the device).
void TestMainWindowStartup::secondWindowOnTheSameSettings()
{
    MainWindowFixture f;
    MainWindow &first = f.Make();
    QVERIFY(!first.SecondWindow());
    // Sets the value that the second window then tries to turn into 0; the first window must still
    // read 1 at the end.
    first.Conf().SetValue(QStringLiteral("show_table"), 1, true);
    const QMap<QString, QByteArray> before = DataFolderFiles();
    QVERIFY(before.contains(QStringLiteral("conf.xml")));
    // Queued before the second window exists, because that window asks from within its
    // constructor. The count taken next is also the index its message will have in the list of
    // questions.
    f.ui.buttons.enqueue(QMessageBox::Ok);
    const int asked = f.ui.questions.size();
    {
        // Built directly and not with f.Make(), so that the fixture goes on holding the first
        // window. The inner scope destroys the second one before the last comparison of the
        // folder.
        MainWindow second;
        QVERIFY(second.SecondWindow());
        QVERIFY(!second.WindowReady());
        QCOMPARE(f.ui.questions.size(), asked + 1);
        const ScriptedUi::Question &told = f.ui.questions.at(asked);
        QCOMPARE(told.kind, QStringLiteral("warning"));
        // Both windows live in this one process, so the process id named in the message is the
        // test's own. Only the start and the end of the text are compared; what follows "on " is
        // left open.
        const QString start =
            QStringLiteral("The settings in %1/ are in use by another window of this program "
                           "(process %2 on ")
                .arg(MainWindowFixture::DataDir())
                .arg(QCoreApplication::applicationPid());
        QVERIFY2(told.text.startsWith(start), qPrintable(told.text));
        QVERIFY2(told.text.endsWith(QStringLiteral(").\nOnly one window can work with these "
                                                   "settings at a time: this window closes "
                                                   "without changing anything. Please use the "
                                                   "window that is open.")),
                 qPrintable(told.text));
        second.Conf().SetValue(QStringLiteral("show_table"), 0, true);
        // SetSetting() reports the refusal by returning false. The same call on the first window
        // further down must return true and reach the stored file.
        QVERIFY(!second.Conf().SetSetting(EKey::LastTemplate, QStringLiteral("Other")));
        QVERIFY(!second.Link().Up());
        // Compared once while the second window is alive, for what it was asked to store, and once
        // more after its destruction, for what it might write when it goes.
        QCOMPARE(DataFolderFiles(), before);
    }
    QCOMPARE(DataFolderFiles(), before);
    QCOMPARE(f.ui.Unanswered(), 0);
    // The first window keeps its settings and their saves.
    QCOMPARE(first.Conf().GetConfValue(QStringLiteral("show_table"), 0).toInt(), 1);
    QVERIFY(first.Conf().SetSetting(EKey::LastTemplate, QStringLiteral("Mine")));
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_template")).toString(),
             QStringLiteral("Mine"));
}

// The settings folder's lock goes with its window: windows made one after
// the other in one process (as the benchmarks make them) each work with the
// settings, and none is told of another.
void TestMainWindowStartup::nextWindowAfterTheFirstWent()
{
    MainWindowFixture f;
    MainWindow &first = f.Make();
    QVERIFY(!first.SecondWindow());
    first.Conf().SetValue(QStringLiteral("show_table"), 1, true);
    // Without this the first window would still hold the lock, and the next one would come up as a
    // second window. The reset at the end of the loop does the same for the following round.
    f.window.reset();
    for (const QString &name : {QStringLiteral("Next"), QStringLiteral("Third")}) {
        MainWindow &next = f.Make();
        // value(0) yields a default Question for an empty list, where an index would be out of
        // range. This matters because the message argument may be evaluated even when the check
        // passes.
        QVERIFY2(f.ui.questions.isEmpty(), qPrintable(f.ui.questions.value(0).text));
        QVERIFY(!next.SecondWindow());
        // Each window here is a new one, so the 1 set by the first can reach it only through the
        // stored settings.
        QCOMPARE(next.Conf().GetConfValue(QStringLiteral("show_table"), 0).toInt(), 1);
        QVERIFY(next.Conf().SetSetting(EKey::LastTemplate, name));
        QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_template")).toString(), name);
        f.window.reset();
    }
}

void TestMainWindowStartup::emptyDataFolderGivesDefaultGeometry()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QCOMPARE(w.geometry(), kDefaultGeometry);
    QCOMPARE(w.geometry().left(), 100);
    QCOMPARE(w.geometry().top(), 100);
    QCOMPARE(w.geometry().right(), 1099);
    QCOMPARE(w.geometry().bottom(), 999);
}

// One row for each label. The values of a row must be streamed in the order and with the exact
// types of the addColumn() calls, since QtTest matches them by position.
void TestMainWindowStartup::infoLabels_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QMargins>("margins");
    QTest::addColumn<int>("boxFlags");
    QTest::addColumn<int>("below");
    QTest::addColumn<int>("above");
    QTest::addColumn<int>("leftOf");

    const int centre = Qt::AlignCenter;
    const int topCentre = Qt::AlignTop | Qt::AlignHCenter;
    // Has no vertical part and is therefore a different value from topCentre. The test compares
    // the whole flag value, so the two cannot stand in for each other.
    const int hCentre = Qt::AlignHCenter;
    const int topRight = Qt::AlignTop | Qt::AlignRight;
    const int topLeft = Qt::AlignTop | Qt::AlignLeft;
    const int bottomRight = Qt::AlignBottom | Qt::AlignRight;
    const int bottomLeft = Qt::AlignBottom | Qt::AlignLeft;
    const struct
    {
        int id;
        const char *text;
        const char *second;
        QColor color;
        int pointSize;
        int alignment;
        // In QMargins order: left, top, right, bottom. The {0, 0, 0, 50} of label 1 is thus a
        // margin of 50 at the bottom.
        QMargins margins;
        int boxFlags;
        // Ids of other labels, with 0 for none. For example 15 has above 5, 17 has above 15 and 21
        // has above 17, which chains these four together; 23 refers to two labels, below 10 and
        // leftOf 22.
        int below, above, leftOf;
    } rows[] = {
        {1, "---", "XXX", QColor(0, 200, 0, 200), 75, centre, {0, 0, 0, 50}, 132, 0, 0, 0},
        {7, "", "now nir", QColor(0, 200, 0, 200), 25, topCentre, {0, 0, 0, 0}, 132, 1, 0, 0},
        {2, "", "Abs", QColor(255, 0, 0, 200), 12, hCentre, {0, 2, 0, 0}, 2, 0, 0, 0},
        {3, "", "100%", QColor(255, 0, 0, 200), 12, hCentre, {5, 2, 0, 0}, 1, 0, 0, 0},
        {10, "", "", QColor(150, 150, 150, 255), 12, topRight, {0, 0, 5, 0}, 132, 0, 0, 0},
        {22, "", "", QColor(150, 150, 150, 255), 12, topRight, {0, 0, 5, 0}, 132, 10, 0, 0},
        {23, "", "", QColor(250, 250, 0, 255), 12, topRight, {0, 0, 5, 0}, 132, 10, 0, 22},
        {12, "", "2500", QColor(255, 0, 0, 255), 12, topLeft, {5, 0, 5, 0}, 132, 0, 0, 0},
        {4, "0", "", QColor(255, 0, 0, 200), 12, bottomRight, {0, 0, 5, 0}, 132, 0, 0, 0},
        {6, "", "", QColor(255, 0, 0, 200), 20, centre, {0, 0, 0, 0}, 132, 0, 0, 0},
        {8, "", "Min-Pxl", QColor(255, 0, 0, 200), 20, topCentre, {0, 0, 0, 0}, 132, 1, 0, 0},
        {9, "", "", QColor(0, 0, 200, 200), 25, hCentre, {0, 10, 0, 0}, 132, 0, 0, 0},
        {5, "0%", "10%", QColor(255, 0, 0, 200), 12, bottomLeft, {5, 0, 0, 0}, 132, 0, 0, 0},
        {15, "", "", QColor(80, 183, 255, 255), 12, bottomLeft, {5, 0, 0, 0}, 1, 0, 5, 0},
        {17, "", "", QColor(255, 153, 0, 255), 12, bottomLeft, {5, 0, 0, 0}, 1, 0, 15, 0},
        // The light difference of the template chosen at start: a
        // "Default" without a file is the keys' defaults: 150.
        {21, "150", "", QColor(0, 180, 0, 255), 12, bottomLeft, {5, 0, 0, 0}, 1, 0, 17, 0},
        {14, "X: 0\nY: 0", "", QColor(150, 150, 150, 255), 12, topLeft, {0, 20, 5, 0}, 1, 0, 0, 0},
        {16, "", "", QColor(0, 0, 150, 255), 12, topCentre, {0, 0, 0, 0}, 132, 0, 0, 0},
        {24, "0", "", QColor(128, 0, 255, 255), 12, topLeft, {0, 20, 5, 0}, 1, 14, 0, 0},
        {18, "", "", QColor(80, 183, 255, 255), 12, bottomRight, {5, 0, 5, 0}, 132, 0, 4, 0},
        {19, "scn", "", QColor(255, 153, 0, 255), 12, bottomRight, {5, 0, 5, 0}, 132, 0, 18, 0},
        {20, "ld", "", QColor(0, 180, 0, 255), 12, bottomRight, {5, 0, 5, 0}, 132, 0, 19, 0},
    };
    for (const auto &r : rows) {
        // The id goes into the row name, so a failure reads "label 15" and a single label can be
        // run by that name.
        QTest::addRow("label %d", r.id)
            << r.id << QString::fromLatin1(r.text) << QString::fromLatin1(r.second) << r.color
            << r.pointSize << r.alignment << r.margins << r.boxFlags << r.below << r.above
            << r.leftOf;
    }
}

void TestMainWindowStartup::infoLabels()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    QFETCH(QString, second);
    QFETCH(QColor, color);
    QFETCH(int, pointSize);
    QFETCH(int, alignment);
    QFETCH(QMargins, margins);
    QFETCH(int, boxFlags);
    QFETCH(int, below);
    QFETCH(int, above);
    QFETCH(int, leftOf);

    MainWindowFixture f;
    MainWindow &w = f.Make();
    const CInfoLabel *label = w.SpectrumView()->FindLabel(id);
    QVERIFY(label);
    QCOMPARE(label->text, text);
    QCOMPARE(label->defaultText, second);
    QCOMPARE(label->color, color);
    QCOMPARE(label->color.alpha(), color.alpha());
    QVERIFY(label->bold);
    QCOMPARE(label->font.family(), QStringLiteral("Arial"));
    QCOMPARE(label->font.pointSize(), pointSize);
    QCOMPARE(int(label->textOption.alignment()), alignment);
    QCOMPARE(QMargins(label->marginLeft, label->marginTop, label->marginRight, label->marginBottom),
             margins);
    QCOMPARE(label->splitFlags, boxFlags);
    QCOMPARE(label->below, below);
    QCOMPARE(label->above, above);
    QCOMPARE(label->leftOf, leftOf);
    // Has no column in the table because it is 0 for every label.
    QCOMPARE(label->rightOf, 0);
}

void TestMainWindowStartup::noFurtherLabels()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    // The same 22 ids as the rows of infoLabels_data(). A label added to the window needs an entry
    // in both places.
    const QList<int> created = {1, 7, 2,  3,  10, 22, 23, 12, 4,  6,  8,
                                9, 5, 15, 17, 21, 14, 16, 24, 18, 19, 20};
    QCOMPARE(created.size(), 22);
    // Compares presence in both directions for the ids from -1 to 40: a listed label must be found
    // and an unlisted one must not. An id above 40 would go unnoticed.
    for (int id = -1; id <= 40; ++id)
        QVERIFY2(bool(w.SpectrumView()->FindLabel(id)) == created.contains(id),
                 qPrintable(QStringLiteral("label %1").arg(id)));
    QVERIFY(!w.SpectrumView()->FindLabel(11));
    QVERIFY(!w.SpectrumView()->FindLabel(13));
    // Labels 22 and 23 are created with the others but start inactive, so finding a label does not
    // mean that it is active.
    QVERIFY(!w.SpectrumView()->FindLabel(22)->active);
    QVERIFY(!w.SpectrumView()->FindLabel(23)->active);
}

void TestMainWindowStartup::referenceSpectraListedInvisible()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    CVeskConf &conf = w.Conf();
    CSpectrum *org = &conf.orgPair[1];
    CSpectrum *ref = &conf.refPair[1];
    // The configuration is itself the list of spectra and holds pointers, so the search is for
    // this very object and not for one with equal values.
    const auto orgAt = std::find(conf.begin(), conf.end(), org);
    const auto refAt = std::find(conf.begin(), conf.end(), ref);
    QVERIFY(orgAt != conf.end());
    QVERIFY(refAt != conf.end());
    QCOMPARE(std::count(conf.begin(), conf.end(), org), 1);
    QCOMPARE(std::count(conf.begin(), conf.end(), ref), 1);
    // Fixes the order in the list, the orgPair entry before the refPair one, and not just their
    // presence.
    QVERIFY(std::distance(conf.begin(), orgAt) < std::distance(conf.begin(), refAt));
    QVERIFY(!org->visible);
    QVERIFY(!ref->visible);
    // Their widths are not checked here: the switch to mode 0 at the end of
    // the start-up highlights the working spectrum and sets the others'.
    QCOMPARE(org->color, QColor(200, 200, 200, 255));
    QCOMPARE(ref->color, QColor(0, 0, 200, 255));
    // Covers index 0 of both pairs too, although the checks of the list above look only at index
    // 1.
    for (const CSpectrum *s :
         {&conf.orgPair[0], &conf.orgPair[1], &conf.refPair[0], &conf.refPair[1]})
        QCOMPARE(s->PixelCount(), conf.PixelCount());
}

void TestMainWindowStartup::workingSpectrumInFront()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    const CSpectrum *working = w.Conf().workingSpectrum;
    QCOMPARE(working->color, QColor(Qt::blue));
    QCOMPARE(working->lineWidth, 3.0f);
    QVERIFY(working->foreground);
    QCOMPARE(working->PixelCount(), w.Conf().PixelCount());
    QVERIFY(w.AverageSpectrum().foreground);
    QCOMPARE(w.AverageSpectrum().PixelCount(), w.Conf().PixelCount());
}

void TestMainWindowStartup::stateAfterStartup()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QCOMPARE(w.InterfaceType(), 1);
    QCOMPARE(w.Mode(), 0);
    QVERIFY(w.WindowReady());
    // The view must point at the window's own configuration, not at a copy. The cast gives both
    // sides the same pointer type, which QCOMPARE needs.
    QCOMPARE(w.SpectrumView()->spectrumList, static_cast<CSpectrumContainer *>(&w.Conf()));
    QCOMPARE(w.SpectrumView()->pixelCount, w.Conf().PixelCount());
    QCOMPARE(w.SpectrumView()->RawMaximum(), w.Conf().DisplayMaxRange());
    QCOMPARE(w.DisplayMaximum(), w.Conf().DisplayMaxRange());
    // The interface type switched to mode 0 with its pause.
    QCOMPARE(f.timers.sleeps, std::vector<int>{500});
}

void TestMainWindowStartup::showOnlineResults_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("checked"); // index in the group, -1 for none

    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("3, past the group") << 3 << -1;
    QTest::newRow("-1") << -1 << -1;
}

void TestMainWindowStartup::showOnlineResults()
{
    QFETCH(int, stored);
    QFETCH(int, checked);

    MainWindowFixture f;
    // Stored before Make(), as the window picks the checked action while it starts.
    QVERIFY(f.StoreConf({{QStringLiteral("show_online_results"), stored}}));
    MainWindow &w = f.Make();
    const QList<QAction *> actions = w.ActionGroups().showResults->actions();
    QCOMPARE(actions.size(), 3);
    // With checked at -1 no index matches, so all three actions must be unchecked. A stored 3 lies
    // just past the last index, 2, and gives the same result as -1.
    for (int i = 0; i < actions.size(); ++i)
        QVERIFY2(actions[i]->isChecked() == (i == checked), qPrintable(actions[i]->objectName()));
}

void TestMainWindowStartup::windowData_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("applied");

    QTest::newRow("not Base64") << QStringLiteral("%%% not base64 ***") << false;
    QTest::newRow("Base64, not a state")
        << QString::fromLatin1(QByteArrayLiteral("no saved window state").toBase64()) << false;
    // A real state with the main tool bar moved to the left edge.
    QTest::newRow("saved state") << QString() << true;
}

void TestMainWindowStartup::windowData()
{
    QFETCH(QString, stored);
    QFETCH(bool, applied);

    MainWindowFixture f;
    QByteArray plainState;
    {
        MainWindow &plain = f.Make();
        // Taken before the tool bar is moved, as the picture of an untouched layout that the
        // rejected rows must come back to.
        plainState = plain.saveState(0);
        QCOMPARE(plain.toolBarArea(plain.Form()->mainToolBar), Qt::TopToolBarArea);
        // A real state can only come from a living window, so the row for it brings no text and
        // has it made here, with the tool bar at the left edge.
        if (stored.isEmpty()) {
            plain.addToolBar(Qt::LeftToolBarArea, plain.Form()->mainToolBar);
            stored = QString::fromLatin1(plain.saveState(0).toBase64());
        }
        f.window.reset();
    }
    // The steps depend on their order: the first window is destroyed, then the folder is emptied
    // of what it left, then the one value under test is stored, and only then is the next window
    // made.
    QVERIFY(MainWindowFixture::ClearDataDir());
    QVERIFY(f.StoreConf({{QStringLiteral("WindowData"), stored}}));

    MainWindow &w = f.Make();
    // The default holds for the applied state as well: position and size are kept under a key of
    // their own, "WindowPos_main", which is not stored here.
    QCOMPARE(w.geometry(), kDefaultGeometry);
    if (applied) {
        QCOMPARE(w.toolBarArea(w.Form()->mainToolBar), Qt::LeftToolBarArea);
        QVERIFY(w.saveState(0) != plainState);
    } else {
        QCOMPARE(w.toolBarArea(w.Form()->mainToolBar), Qt::TopToolBarArea);
        QCOMPARE(w.saveState(0), plainState);
    }
}

void TestMainWindowStartup::closingStoresLayoutAndGeometry()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    const QByteArray startState = w.saveState(0);
    // Differs from the default in position and in size: 1040 wide (1179 - 140 + 1) and 880 high
    // (1009 - 130 + 1).
    const QRect moved(QPoint(140, 130), QPoint(1179, 1009));
    w.setGeometry(moved);
    QCOMPARE(w.geometry(), moved);
    w.addToolBar(Qt::LeftToolBarArea, w.Form()->mainToolBar);
    // Read after both changes and right before closing, so it is the state the window is expected
    // to store.
    const QByteArray closingState = w.saveState(0);
    QVERIFY(closingState != startState);

    QVERIFY(w.close());
    f.window.reset();

    const QSettings::SettingsMap stored = MainWindowFixture::StoredConf();
    // The four numbers are left, top, right and bottom. They are the two corners of the rectangle,
    // not its width and height.
    QCOMPARE(SettingsValue(stored, QStringLiteral("WindowPos_main")).toString(),
             QStringLiteral("140,130,1179,1009"));
    QCOMPARE(SettingsValue(stored, QStringLiteral("WindowData")).toString(),
             QString::fromLatin1(closingState.toBase64()));

    // The next window opens as this one was closed.
    MainWindow &next = f.Make();
    QCOMPARE(next.geometry(), moved);
    QCOMPARE(next.toolBarArea(next.Form()->mainToolBar), Qt::LeftToolBarArea);
}

void TestMainWindowStartup::writesOnlyItsOwnFolders()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString previous = QDir::currentPath();
    // Makes an empty folder the current one, so a file written under a relative path lands there
    // and shows up in the last check.
    QVERIFY(QDir::setCurrent(work.path()));
    const QString configHome =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    {
        MainWindowFixture f;
        const QStringList appBefore = Entries(f.AppDir());
        QCOMPARE(appBefore, QStringList({"device.xml", "init_wqm.xml"}));
        MainWindow &w = f.Make();
        QVERIFY(w.close());
        f.window.reset();

        QCOMPARE(Entries(f.AppDir()), appBefore);
        // Exact equality: the data folder must be the only entry in the configuration folder,
        // hidden ones included.
        QCOMPARE(Entries(configHome), QStringList{"Zerak"});
        QVERIFY(QFileInfo(f.DataDir()).absolutePath() == QDir(configHome).absolutePath());
        // Nothing asked, nothing sounded.
        QVERIFY(f.ui.questions.isEmpty());
        QVERIFY(f.sounds.Played().isEmpty());
        QCOMPARE(f.sounds.Beeps(), 0);
    }
    // Put back before the temporary folder is removed at the end of the function, so that the
    // process is not left in a folder that no longer exists.
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(Entries(work.path()), QStringList());
}

void TestMainWindowStartup::onceValuesKeptForProcess()
{
    MainWindowFixture f;
    const QString changedName = QStringLiteral("Changed Display Name");
    const int changedPixel = 21;
    QVERIFY(changedName != kFirstDisplayName);
    QVERIFY(changedPixel != kFirstCalPixel);
    QVERIFY(f.SetInitValues({{QStringLiteral("app_display_name"), changedName},
                             {QStringLiteral("cal_pixel"), changedPixel}}));

    // The window made in initTestCase() has already read both values, so this one must show 9 and
    // not the 21 now in the file.
    MainWindow &w = f.Make();
    // The file was read anew by this window's configuration ...
    QCOMPARE(w.Conf().GetInitValue(QStringLiteral("app_display_name"), QString()).toString(),
             changedName);
    QCOMPARE(w.Conf().GetInitValue(QStringLiteral("cal_pixel"), 0).toInt(), changedPixel);
    // ... but the window keeps what the first one of the process read.
    QCOMPARE(MainWindow::AppDisplayName(), kFirstDisplayName);
    QCOMPARE(QGuiApplication::applicationDisplayName(), kFirstDisplayName);
    QCOMPARE(w.IntensityPixel(), kFirstCalPixel);
}

void TestMainWindowStartup::withoutInitFile()
{
    MainWindowFixture f(false);
    QVERIFY(!QFile::exists(QDir(f.AppDir()).filePath(QStringLiteral("init_wqm.xml"))));
    MainWindow &w = f.Make();
    QVERIFY(w.WindowReady());
    QCOMPARE(w.InterfaceType(), 1);
    // The missing file is reported once, as information, and the start-up still runs to its end:
    // the window is ready and its labels exist.
    QCOMPARE(f.ui.questions.size(), 1);
    QCOMPARE(f.ui.questions[0].kind, QStringLiteral("information"));
    QVERIFY(f.ui.questions[0].text.contains(QStringLiteral("init_wqm.xml")));
    QVERIFY(w.SpectrumView()->FindLabel(1));

    QVERIFY(w.close());
    f.window.reset();
    // Without "init_wqm.xml" even a regular close leaves no settings file and no checksum file
    // behind, and the last line shows that closing asks nothing more.
    QVERIFY(!QFile::exists(QDir(f.DataDir()).filePath(QStringLiteral("conf.xml"))));
    QVERIFY(!QFile::exists(QDir(f.DataDir()).filePath(QStringLiteral("conf.xml.md5"))));
    QCOMPARE(f.ui.questions.size(), 1);
}

void TestMainWindowStartup::exceptionDuringStartupIsReported()
{
    MainWindowFixture f;
    {
        // The mode switch of the start-up pauses; here the pause throws.
        CRefusingPauses refusing(&f.timers);
        // Make() returns normally although the pause throws: the exception is caught during the
        // start-up and turned into the message box checked below.
        MainWindow &w = f.Make();
        QCOMPARE(f.ui.questions.size(), 1);
        const ScriptedUi::Question &box = f.ui.questions[0];
        QCOMPARE(box.kind, QStringLiteral("information"));
        QCOMPARE(box.title, QStringLiteral("Error"));
        QCOMPARE(box.text, QStringLiteral("pause refused"));
        QCOMPARE(box.buttons, int(QMessageBox::Ok));
        QCOMPARE(box.defaultButton, int(QMessageBox::NoButton));
        // The rest of the start-up was skipped: not ready, no timers armed.
        QVERIFY(!w.WindowReady());
        // Can be read from the fixture's timers because CRefusingPauses passes every SingleShot()
        // on to them.
        QCOMPARE(f.timers.Pending(), 0);
    }
    // The window is complete enough to be closed and destroyed.
    QVERIFY(f.window->close());
    f.window.reset();
}

#include "tst_mainwindowstartup.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowStartup)
