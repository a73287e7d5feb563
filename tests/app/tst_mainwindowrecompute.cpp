// Recomputing a stored measurement: the recording is read back and
// evaluated as the live scan was, with the progress dialog's cancel, the
// file chooser of Load Measurement, the pins beside the file and headers
// that cannot be taken.
#include "app/signalcheck.h"
#include "link/devicepackage.h"
#include "tests/app/recomputefixture.h"
#include "tests/support/faultyfileops.h"
#include "tests/support/testutil.h"
#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QDir>
#include <QProgressBar>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace ZERAK_TEST_UNIT {

using namespace recompute;

namespace {

const QString kTitle = QStringLiteral("Zerak Communication Module 3.3.6 -   ");

// Runs act once the recompute shows its first progress, inside the run.
void DuringRun(MainWindow &w, const std::function<void()> &act)
{
    auto *bar = w.Progress().findChild<QProgressBar *>();
    QVERIFY(bar);
    auto done = std::make_shared<bool>(false);
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [act, done](int value) {
        if (value > 0 && !*done) {
            *done = true;
            act();
        }
    });
}

void Load(MainWindowFixture &f, MainWindow &w, const QString &path)
{
    f.ui.files.enqueue({path});
    w.Form()->actionLoad_Measurement->trigger();
}

// Voices played so far, once every queued one had its turn.
int Voices(MainWindowFixture &f, const QString &name)
{
    while (f.sounds.End())
        f.timers.Advance(100);
    return f.sounds.Played().count(QStringLiteral(":/sound/") + name);
}

// After every recompute, finished or not.
void VerifyIdle(MainWindow &w)
{
    QCOMPARE(w.ScanActive(), 0);
    QVERIFY(!w.Recomputing());
    QVERIFY(!w.Progress().isVisible());
}

// The scan at from, written to as an older version with the same records:
// 3 lacks the scan speed, 2 the reference level and intensity pixel too.
bool WriteOlder(const QString &from, const QString &to, int version)
{
    QByteArray bytes = testutil::ReadFile(from);
    const int kept = version >= 3 ? 13 : 11; // header values after the version
    if (bytes.size() < 4 * 15)
        return false;
    bytes.remove(4 * (1 + kept), 4 * (14 - kept));
    qToBigEndian(qint32(version), bytes.data());
    return testutil::WriteFile(to, bytes);
}

// The device's reference, as its reference package gives it: level at pixel.
void GiveReference(MainWindow &w, int level, int pixel)
{
    QVERIFY(w.SetIntensityPixel(pixel));
    CSpectrum reference;
    Shape(reference, '-', 0);
    reference.raw.Set(pixel, unsigned(level));
    w.ProcessPackage(DevicePackage::SpectrumPackage(VSK_SPEC_CURRENT_REFERENCE, {}, reference),
                     kDevice, false);
    QCOMPARE(w.ReferenceLevel(), level);
}

} // namespace

class TestMainWindowRecompute : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void sameAsLive();
    void cancelKeepsPartialResults_data();
    void cancelKeepsPartialResults();
    void nothingTakenWhileRunning_data();
    void nothingTakenWhileRunning();
    void deviceFollowedWhileRunning_data();
    void deviceFollowedWhileRunning();
    void scanStartedMeanwhile_data();
    void scanStartedMeanwhile();
    void deviceReportsWhileRunning_data();
    void deviceReportsWhileRunning();
    void loadStoresPathAndName();
    void loadOfUnreadableFile_data();
    void loadOfUnreadableFile();
    void savedUnderATypedNameLoadsBack();
    void pinsBesideTheFile();
    void pinsStayWithTheirFile_data();
    void pinsStayWithTheirFile();
    void unreadablePinsToldAtLoad_data();
    void unreadablePinsToldAtLoad();
    void refused_data();
    void refused();
    void truncatedLastRecord();
    void olderRecording_data();
    void olderRecording();
    void replayKeepsReference_data();
    void replayKeepsReference();
    void fullDiskMidScan_data();
    void fullDiskMidScan();
};

void TestMainWindowRecompute::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
}

// The recording evaluates to the counts and map points of the live scan;
// spectra the device sends meanwhile are dropped.
void TestMainWindowRecompute::sameAsLive()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scan.msr"));
    QVERIFY(WriteScan(file));
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(LoadDefinition(w.NetworkDetector(), dir.path()));
    // The live scan is there to be compared, not kept: no question before
    // the load replaces it.
    w.Conf().SetValue(QStringLiteral("show_save_warning"), false, false);

    ReceiveLive(w);
    const QString live = Result(w);
    QVERIFY2(RunCount(w, kIdA) > 10 && RunCount(w, kIdB) > 10, qPrintable(live));
    QVERIFY(w.SpectrumView()->resultMap.Points().size() > 20);

    DuringRun(w, [&w] {
        CSpectrum s;
        Shape(s, 'A', 0);
        SpectrumPosition p = Scan().value(0).position;
        for (int k = 0; k < 3; ++k)
            w.ProcessPackage(DevicePackage::SpectrumPackage(VSK_SPEC_MEASURED_TARGET, p, s),
                             kDevice, false);
    });
    Load(f, w, file);
    QCOMPARE(w.RecomputeStats().records, kRecords);
    QVERIFY(!w.RecomputeStats().cancelled);
    QCOMPARE(Result(w), live);
    VerifyIdle(w);
    QCOMPARE(Voices(f, QStringLiteral("re_finished")), 1);

    // Once more: the counters start again, so the same result. The dialog
    // moves only when the events run, before every 51st record.
    auto *bar = w.Progress().findChild<QProgressBar *>();
    int moves = 0;
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&moves] { ++moves; });
    w.Form()->actionRefresh->trigger();
    QCOMPARE(Result(w), live);
    QCOMPARE(w.RecomputeStats().eventTurns, kRecords / 51);
    QVERIFY2(moves <= 1 + kRecords / 51, qPrintable(QString::number(moves)));
    QVERIFY(moves >= 1);
}

void TestMainWindowRecompute::cancelKeepsPartialResults_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel button") << "button";
    QTest::newRow("escape") << "escape";
    QTest::newRow("window close") << "close";
}

// Cancel stops at the next event turn (before the 51st record); the first
// 50 records' results stay, and the next Refresh starts from the first.
// Escape and the close button are Cancel: the box stays until the work has
// stopped.
void TestMainWindowRecompute::cancelKeepsPartialResults()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scan.msr"));
    const QString part = dir.filePath(QStringLiteral("part.msr"));
    QVERIFY(WriteScan(file));
    QVERIFY(WriteScan(part, 50));
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(LoadDefinition(w.NetworkDetector(), dir.path()));

    Load(f, w, part);
    const QString partial = Result(w);
    Load(f, w, file);
    const QString whole = Result(w);
    QVERIFY(partial != whole);

    DuringRun(w, [&w, how] {
        auto *cancel = w.Progress().findChild<QAbstractButton *>(QStringLiteral("btnCancel"));
        QVERIFY(cancel);
        if (how == QLatin1String("button"))
            cancel->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(&w.Progress(), Qt::Key_Escape);
        else
            w.Progress().close();
        QVERIFY(w.Progress().isVisible());
        // A Refresh in the middle of the run is kept out.
        w.Form()->actionRefresh->trigger();
    });
    const int voices = Voices(f, QStringLiteral("re_finished"));
    w.Form()->actionRefresh->trigger();
    QVERIFY(w.RecomputeStats().cancelled);
    QCOMPARE(w.RecomputeStats().records, 50);
    QCOMPARE(Result(w), partial);
    VerifyIdle(w);
    QCOMPARE(Voices(f, QStringLiteral("re_finished")), voices + 1);

    // The partial counts say so, and are neither exported nor printed as
    // the measurement's.
    QVERIFY2(w.windowTitle().endsWith(QStringLiteral("   scan (partial: recompute cancelled)")),
             qPrintable(w.windowTitle()));
    const QString csv = dir.filePath(QStringLiteral("scan.csv"));
    const int asked = f.ui.questions.size();
    for (int n = 0; n < 4; ++n)
        f.ui.buttons.enqueue(QMessageBox::Ok);
    w.Form()->actionExport_Measurement_Results->trigger();
    w.Form()->actionPrint->trigger();
    w.Form()->actionPrintReciept->trigger();
    w.Form()->btnSavePad->click();
    QVERIFY(!QFile::exists(csv));
    const QString refusal = QStringLiteral(
        "The results on show are partial: their recompute was cancelled. Refresh to count the "
        "whole measurement before %1.");
    QStringList told;
    for (const ScriptedUi::Question &q : f.ui.questions.mid(asked))
        told << q.kind + QLatin1Char(' ') + (q.kind == QLatin1String("save") ? q.title : q.text);
    QCOMPARE(told, (QStringList{QStringLiteral("warning ") + refusal.arg("exporting the results"),
                                QStringLiteral("warning ") + refusal.arg("printing them"),
                                QStringLiteral("warning ") + refusal.arg("printing them"),
                                QStringLiteral("warning ") + refusal.arg("saving the results")}));

    w.Form()->actionRefresh->trigger();
    QVERIFY(!w.RecomputeStats().cancelled);
    QCOMPARE(w.RecomputeStats().records, kRecords);
    QCOMPARE(Result(w), whole);
    QVERIFY2(w.windowTitle().endsWith(QStringLiteral("   scan")), qPrintable(w.windowTitle()));
    f.ui.files.enqueue({csv});
    f.ui.dialogs.enqueue([](QDialog *d) { // the export options
        d->accept();
        return d->result();
    });
    w.Form()->actionExport_Measurement_Results->trigger();
    QVERIFY(QFile::exists(csv));
    QCOMPARE(f.ui.Unanswered(), 0);
}

void TestMainWindowRecompute::nothingTakenWhileRunning_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("doing");
    QTest::newRow("export") << "export" << "exporting the results";
    QTest::newRow("report") << "report" << "printing them";
    QTest::newRow("receipt") << "receipt" << "printing them";
    QTest::newRow("save results") << "save results" << "saving the results";
    QTest::newRow("load results") << "load results" << "loading results";
    QTest::newRow("load measurement") << "load" << "loading a measurement";
    QTest::newRow("save measurement") << "save" << "saving the measurement";
    QTest::newRow("templates") << "templates" << "changing the templates";
    QTest::newRow("net button") << "btnNet1" << "changing the identification net";
}

// While the records are read back nothing that reads or changes the
// counts is taken, whoever asks: the recompute ends whole, and what was
// asked is told why it was refused.
void TestMainWindowRecompute::nothingTakenWhileRunning()
{
    QFETCH(QString, command);
    QFETCH(QString, doing);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scan.msr"));
    QVERIFY(WriteScan(file));
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(LoadDefinition(w.NetworkDetector(), dir.path()));
    Load(f, w, file);
    const QString whole = Result(w);
    const QString detector = w.NetworkDetector().GetDetectorName();
    const int asked = f.ui.questions.size();

    DuringRun(w, [&] {
        f.ui.buttons.enqueue(QMessageBox::Ok);
        Ui::MainWindow *ui = w.Form();
        if (command == QLatin1String("export"))
            ui->actionExport_Measurement_Results->trigger();
        else if (command == QLatin1String("report"))
            ui->actionPrint->trigger();
        else if (command == QLatin1String("receipt"))
            ui->actionPrintReciept->trigger();
        else if (command == QLatin1String("save results"))
            ui->btnSavePad->click();
        else if (command == QLatin1String("load results"))
            ui->btnLoadPad->click();
        else if (command == QLatin1String("load"))
            ui->actionLoad_Measurement->trigger();
        else if (command == QLatin1String("save"))
            ui->actionSave_Measurement->trigger();
        else if (command == QLatin1String("templates"))
            ui->actionMeasureSettings->trigger();
        else if (auto *button = w.findChild<QAbstractButton *>(command)) {
            button->setEnabled(true);
            button->click();
        } else {
            QFAIL(qPrintable(command));
        }
    });
    w.Form()->actionRefresh->trigger();
    QCOMPARE(w.RecomputeStats().records, kRecords);
    QCOMPARE(Result(w), whole);
    QCOMPARE(w.NetworkDetector().GetDetectorName(), detector);
    VerifyIdle(w);
    QStringList told;
    for (const ScriptedUi::Question &q : f.ui.questions.mid(asked))
        told << q.kind + QLatin1Char(' ') + q.text;
    QCOMPARE(told, QStringList{QStringLiteral("warning The measurement is being counted again: "
                                              "wait until it ends or cancel it before %1.")
                                   .arg(doing)});
    QCOMPARE(f.ui.Unanswered(), 0);
}

void TestMainWindowRecompute::deviceFollowedWhileRunning_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("value"); // -1: none, the trigger decides
    QTest::newRow("laser tool") << "actionLaser" << 1;
    QTest::newRow("measuring head tool") << "actionMesskopf" << 1;
    QTest::newRow("gain") << "actionSet_Gain_50" << -1;
    QTest::newRow("move") << "actionMoveToCenter" << -1;
}

// The recompute counts with the window's settings, not with the device's
// switches: what the device reports of itself meanwhile is followed without
// a word, and the counts end whole.
void TestMainWindowRecompute::deviceFollowedWhileRunning()
{
    QFETCH(QString, action);
    QFETCH(int, value);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scan.msr"));
    QVERIFY(WriteScan(file));
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(LoadDefinition(w.NetworkDetector(), dir.path()));
    Load(f, w, file);
    const QString whole = Result(w);
    const int asked = f.ui.questions.size();
    auto *target = w.findChild<QAction *>(action);
    QVERIFY(target);

    bool ran = false;
    DuringRun(w, [&] {
        QVERIFY(w.Recomputing());
        w.ProcessPackage(DevicePackage::UiSyncPackage(action, value != -1, value, VSK_UI_TRIGGER),
                         QHostAddress(QStringLiteral("127.0.0.5")), false);
        ran = true;
    });
    w.Form()->actionRefresh->trigger();
    QVERIFY(ran);
    QCOMPARE(w.RecomputeStats().records, kRecords);
    QCOMPARE(Result(w), whole);
    QStringList told;
    for (const ScriptedUi::Question &q : f.ui.questions.mid(asked))
        told << q.kind + QLatin1Char(' ') + q.text;
    QCOMPARE(told, QStringList());
    if (target->isCheckable())
        QVERIFY(target->isChecked());
}

void TestMainWindowRecompute::scanStartedMeanwhile_data()
{
    QTest::addColumn<bool>("cancelled"); // Cancel pressed in the same turn
    QTest::addColumn<bool>("recorded");  // the scan's recording can be opened
    QTest::newRow("running") << false << true;
    QTest::newRow("cancelled in the same turn") << true << true;
    QTest::newRow("its recording cannot be opened") << false << false;
}

// The device starts a scan while the events run: the recompute stops and
// leaves the new scan its empty view, its busy state and its recording,
// also when that recording cannot be opened.
void TestMainWindowRecompute::scanStartedMeanwhile()
{
    QFETCH(bool, cancelled);
    QFETCH(bool, recorded);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scan.msr"));
    QVERIFY(WriteScan(file));
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(LoadDefinition(w.NetworkDetector(), dir.path()));
    if (!recorded) // a folder in the recording's place
        QVERIFY(QDir().mkpath(w.MeasureFilePath()));
    DuringRun(w, [&w, cancelled] {
        if (cancelled)
            QTest::keyClick(&w.Progress(), Qt::Key_Escape);
        w.ProcessPackage(DevicePackage::StartMeasurePackage(kArea, true), kDevice, false);
    });
    Load(f, w, file);
    QVERIFY(w.RecomputeStats().interrupted);
    QVERIFY(!w.RecomputeStats().cancelled);
    QCOMPARE(w.ScanActive(), 5);
    QVERIFY(!w.Recomputing());
    QVERIFY(!w.Progress().isVisible());
    QVERIFY(w.SpectrumView()->resultMap.Points().empty());
    QCOMPARE(w.ValidCount(), 0);
    QCOMPARE(Voices(f, QStringLiteral("re_finished")), 0);

    // While it runs, no file is loaded: not even the chooser opens, and
    // the operator is told why.
    const int questions = f.ui.questions.size();
    const QString current = w.CurrentMeasurementPath();
    f.ui.buttons.enqueue(QMessageBox::Ok);
    Load(f, w, file);
    QCOMPARE(f.ui.questions.size(), questions + 1);
    QCOMPARE(f.ui.questions.last().kind, QStringLiteral("warning"));
    QCOMPARE(f.ui.questions.last().text,
             QStringLiteral("A measurement is running: stop it before loading a measurement."));
    QCOMPARE(w.CurrentMeasurementPath(), current);
    f.ui.files.clear();
    if (!recorded)
        return;

    // The new scan's recording holds only what the device sends.
    w.ProcessPackage(DevicePackage::FinishMeasurePackage(true, false), kDevice, false);
    CRecordReader reader;
    QVERIFY(reader.Open(w.MeasureFilePath()));
    CSpectrum s;
    QVERIFY(!reader.ReadRecord(&s, nullptr, nullptr, nullptr, nullptr));
}

void TestMainWindowRecompute::deviceReportsWhileRunning_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<bool>("partial");   // else the counts end whole
    QTest::addColumn<int>("scanActive"); // once the recompute has ended
    // Raw 200 at the intensity pixel, as the scan's spectra: as the
    // reference it would leave them no light difference.
    CSpectrum reference;
    Shape(reference, '-', 0);
    using P = DevicePackage;
    QTest::newRow("test mode on") << P::Request(VSK_PKG_TEST_MODE, 2) << true << 0;
    QTest::newRow("test mode off, not in it") << P::Request(VSK_PKG_TEST_MODE, 0) << false << 0;
    QTest::newRow("calibration started") << P::Request(VSK_PKG_CALIBRATION_STARTED) << true << 0;
    QTest::newRow("calibration ended, mode unchanged")
        << P::Request(VSK_PKG_CALIBRATION_ENDED) << false << 0;
    QTest::newRow("stray end of a measurement") << P::FinishMeasurePackage(true, false) << true << 0;
    QTest::newRow("measurement started") << P::Request(VSK_PKG_MEASURE_STARTED) << true << 5;
    QTest::newRow("current reference")
        << P::SpectrumPackage(VSK_SPEC_CURRENT_REFERENCE, {}, reference) << true << 0;
    QTest::newRow("factory reference")
        << P::SpectrumPackage(VSK_SPEC_FACTORY_REFERENCE, {}, reference) << false << 0;
}

// A report of the device while the records are counted again: the counts
// are those of an undisturbed recompute, or the recompute ends before its
// next record and the result is partial, as after a cancel; the device's
// scan state is kept, and nothing is saved on its own.
void TestMainWindowRecompute::deviceReportsWhileRunning()
{
    QFETCH(QByteArray, report);
    QFETCH(bool, partial);
    QFETCH(int, scanActive);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scan.msr"));
    const QString part = dir.filePath(QStringLiteral("part.msr"));
    QVERIFY(WriteScan(file));
    QVERIFY(WriteScan(part, 50));
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(LoadDefinition(w.NetworkDetector(), dir.path()));
    const QString autosaved = dir.filePath(QStringLiteral("auto"));
    w.Conf().SetValue(QStringLiteral("autosave_single_measurement"), true, false);
    w.Conf().SetValue(QStringLiteral("autosave_folder"), autosaved, false);
    Load(f, w, part);
    const QString first50 = Result(w);
    Load(f, w, file);
    const QString whole = Result(w);
    QVERIFY(first50 != whole);

    bool sent = false;
    DuringRun(w, [&] {
        w.ProcessPackage(report, kDevice, false);
        sent = true;
    });
    w.Form()->actionRefresh->trigger();
    QVERIFY(sent);
    QCOMPARE(w.RecomputeStats().cancelled, partial);
    QCOMPARE(w.RecomputeStats().disturbed, partial);
    QCOMPARE(w.RecomputeStats().records, partial ? 50 : kRecords);
    QCOMPARE(Result(w), partial ? first50 : whole);
    QCOMPARE(w.windowTitle().endsWith(QStringLiteral(" (partial: recompute cancelled)")),
             partial);
    QCOMPARE(w.ScanActive(), scanActive);
    QVERIFY(!w.Recomputing());
    QVERIFY(!w.Progress().isVisible());
    QCOMPARE(QDir(autosaved).entryList(QDir::Files), QStringList());
}

void TestMainWindowRecompute::loadStoresPathAndName()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("runs")));
    const QString file = dir.filePath(QStringLiteral("runs/scan 1.msr"));
    QVERIFY(WriteScan(file));
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(LoadDefinition(w.NetworkDetector(), dir.path()));

    Load(f, w, file);
    const QString folder = QFileInfo(file).absolutePath();
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_map_path")).toString(), folder);
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_map_name")).toString(),
             QStringLiteral("scan 1.msr"));
    QCOMPARE(w.CurrentMeasurementPath(), QFileInfo(file).absoluteFilePath());
    QCOMPARE(w.MeasurementName(), QStringLiteral("scan 1"));
    QCOMPARE(w.RecomputeStats().records, kRecords);

    // The next chooser starts at the stored file, joined with "/".
    Load(f, w, QString());
    const ScriptedUi::Question &q = f.ui.questions.last();
    QCOMPARE(q.kind, QStringLiteral("open"));
    QCOMPARE(q.title, QStringLiteral("Open Measurement"));
    QCOMPARE(q.text, folder + QStringLiteral("/scan 1.msr"));
    QCOMPARE(q.extra, QStringLiteral("Measurement (*.msr);;"));
    QCOMPARE(w.CurrentMeasurementPath(), QFileInfo(file).absoluteFilePath());
}

// A file that reads as no measurement (gone since it was chosen, empty,
// another kind of file) is named to the operator, and nothing changes; a
// gone one beeps as well.
void TestMainWindowRecompute::loadOfUnreadableFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<int>("beeps");

    QTest::newRow("gone") << "gone.msr" << QByteArray() << 1;
    QTest::newRow("empty") << "empty.msr" << QByteArray("") << 0;
    QTest::newRow("other kind") << "notes.msr" << QByteArray("PE 12\nPP 7\n") << 0;
}

void TestMainWindowRecompute::loadOfUnreadableFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, beeps);
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    if (!content.isNull()) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(content), qint64(content.size()));
    }
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(w.Conf().PlayWinSound() != 0);
    const QString title = w.windowTitle();
    const int before = f.sounds.Beeps();
    Load(f, w, file);
    QCOMPARE(f.sounds.Beeps(), before + beeps);
    QCOMPARE(f.ui.questions.size(), 2);
    const ScriptedUi::Question &q = f.ui.questions.last();
    QCOMPARE(q.kind, QStringLiteral("warning"));
    QCOMPARE(q.text, QStringLiteral("The measurement could not be read:\n") + file);
    QVERIFY(w.CurrentMeasurementPath().isEmpty());
    QCOMPARE(w.windowTitle(), title);
    QVERIFY(MainWindowFixture::Stored(QStringLiteral("last_map_name")).toString().isEmpty());
    QCOMPARE(Voices(f, QStringLiteral("re_finished")), 0);
}

// Saved under a name typed without extension, the measurement gets ".msr"
// and is found and read by the next load.
void TestMainWindowRecompute::savedUnderATypedNameLoadsBack()
{
    QTemporaryDir dir;
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(LoadDefinition(w.NetworkDetector(), dir.path()));
    QVERIFY(WriteScan(w.MeasureFilePath()));
    f.ui.files.enqueue({dir.filePath(QStringLiteral("run1"))});
    QVERIFY(w.SaveMeasurement(QString()));
    const QString saved = dir.filePath(QStringLiteral("run1.msr"));
    QVERIFY(QFileInfo(saved).isFile());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("run1"))));
    QCOMPARE(w.MeasurementName(), QStringLiteral("run1"));

    Load(f, w, saved);
    QCOMPARE(f.ui.questions.size(), 2);
    QCOMPARE(f.ui.questions[1].text, saved); // the chooser starts at it
    QCOMPARE(w.RecomputeStats().records, kRecords);
    QCOMPARE(Voices(f, QStringLiteral("re_finished")), 1);
}

void TestMainWindowRecompute::pinsBesideTheFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scan.msr"));
    QVERIFY(WriteScan(file));
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(LoadDefinition(w.NetworkDetector(), dir.path()));
    CResultMap &map = w.SpectrumView()->resultMap;

    Load(f, w, file);
    QVERIFY(map.Pins().empty());
    map.AddPin(5, 5, 2);
    QVERIFY(map.SavePins(file + QStringLiteral(".meta")));
    map.ClearPins();
    w.Form()->actionRefresh->trigger();
    QCOMPARE(int(map.Pins().size()), 1);
    QCOMPARE(map.Pins().front().type, 2);

    QVERIFY(QFile::remove(file + QStringLiteral(".meta")));
    w.Form()->actionRefresh->trigger();
    QVERIFY(map.Pins().empty());
    QCOMPARE(w.RecomputeStats().records, kRecords);
}

void TestMainWindowRecompute::pinsStayWithTheirFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("results loaded") << "results";
    QTest::newRow("header refused") << "header";
    QTest::newRow("pin added while counting") << "pin";
}

// Only the operator removes a file's pins: what empties the map on show
// leaves them with the file, a save over the file keeps its side file as
// it is, a save under a new name takes them along, and a pin added while
// the file is counted joins them.
void TestMainWindowRecompute::pinsStayWithTheirFile()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scan.msr"));
    QVERIFY(WriteScan(file));
    if (how == QLatin1String("header"))
        QVERIFY(PatchHeader(file, 4, 100000)); // an area the map cannot hold
    const QString meta = CShownMeasurement::SideFile(file);
    {
        CResultMap pins;
        pins.AddPin(5, 5, 2);
        pins.AddPin(9, 7, 1);
        QVERIFY(pins.SavePins(meta));
    }
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(LoadDefinition(w.NetworkDetector(), dir.path()));
    CResultMap &map = w.SpectrumView()->resultMap;
    if (how == QLatin1String("pin")) {
        DuringRun(w, [&w, &map] {
            map.SetCursorPosition(30, 40);
            w.AddMapPin(0);
        });
    }
    Load(f, w, file);
    VerifyIdle(w);
    QCOMPARE(w.CurrentMeasurementPath(), QFileInfo(file).absoluteFilePath());
    if (how == QLatin1String("results")) {
        // The counts are reset also when the chooser is cancelled.
        f.ui.files.enqueue({QString()});
        w.on_btnLoadPad_clicked();
        QVERIFY(map.Points().empty());
    }
    const size_t count = how == QLatin1String("pin") ? 3 : 2;
    QCOMPARE(map.Pins().size(), count);
    const QByteArray pins = testutil::ReadFile(meta);
    CResultMap stored;
    stored.LoadPins(meta);
    QCOMPARE(stored.Pins().size(), count);

    QVERIFY(w.SaveMeasurement(file));
    QCOMPARE(testutil::ReadFile(meta), pins);
    const QString copy = dir.filePath(QStringLiteral("copy.msr"));
    QVERIFY(w.SaveMeasurement(copy));
    QCOMPARE(testutil::ReadFile(CShownMeasurement::SideFile(copy)), pins);
    QCOMPARE(testutil::ReadFile(meta), pins);
    QCOMPARE(map.Pins().size(), count);
}

void TestMainWindowRecompute::unreadablePinsToldAtLoad_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("told");
    QTest::newRow("14 bytes of garbage") << QByteArray("\x02\x7fPins\x00\xff\xfe<>&;\x01\x9c", 14)
                                         << true;
    QTest::newRow("cut short")
        << QByteArray("<Settings><Pins><Pin-0><type>1</type><x>4</x><y>2</y></Pin-0><Pin-1>")
        << true;
    QTest::newRow("empty") << QByteArray("") << true;
    QTest::newRow("readable") << QByteArray("<Settings><Pins><Pin-0><type>1</type><x>4</x><y>2</y>"
                                            "</Pin-0></Pins></Settings>")
                              << false;
}

// Pins that cannot be read are told when the measurement is loaded, the
// load leaves their file alone, and the next pin keeps it beside, byte for
// byte, before the side file holds the new pin.
void TestMainWindowRecompute::unreadablePinsToldAtLoad()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, told);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scan.msr"));
    QVERIFY(WriteScan(file));
    const QString meta = CShownMeasurement::SideFile(file);
    QVERIFY(testutil::WriteFile(meta, content));
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(LoadDefinition(w.NetworkDetector(), dir.path()));
    CResultMap &map = w.SpectrumView()->resultMap;

    Load(f, w, file);
    VerifyIdle(w);
    QCOMPARE(w.RecomputeStats().records, kRecords);
    QCOMPARE(f.ui.questions.size(), told ? 2 : 1); // the chooser, then the words
    QCOMPARE(testutil::ReadFile(meta), content);
    if (!told) {
        QCOMPARE(map.Pins().size(), size_t(1));
        return;
    }
    QVERIFY(map.Pins().empty());
    const ScriptedUi::Question &q = f.ui.questions[1];
    QCOMPARE(q.kind, QStringLiteral("warning"));
    QVERIFY2(q.text.contains(QDir::toNativeSeparators(meta)), qPrintable(q.text));
    QVERIFY(q.text.contains(QStringLiteral("could not be read")));

    map.SetCursorPosition(30, 40);
    w.AddMapPin(2);
    QCOMPARE(testutil::ReadFile(meta + QStringLiteral(".damaged")), content);
    QCOMPARE(f.ui.questions.size(), 3);
    QVERIFY(f.ui.questions[2].text.contains(
        QDir::toNativeSeparators(meta + QStringLiteral(".damaged"))));
    CResultMap stored;
    QVERIFY(stored.LoadPins(meta));
    QCOMPARE(stored.Pins().size(), size_t(1));
    QCOMPARE(stored.Pins()[0].type, 2);

    // Counted again: the new pin, and nothing more to tell.
    w.Form()->actionRefresh->trigger();
    QCOMPARE(map.Pins().size(), size_t(1));
    QCOMPARE(f.ui.questions.size(), 3);
}

// Headers that cannot be placed or read are refused. A file whose header
// is no measurement's is refused when chosen: the operator is told which
// file, and the current measurement with its view stays. An area the map
// cannot hold is refused by the recompute: nothing counted, the view
// empty. Either way the dialog is closed and the flags cleared. A good
// header of the same kind of file goes through.
void TestMainWindowRecompute::refused_data()
{
    QTest::addColumn<int>("value"); // header value patched: 0 the version
    QTest::addColumn<int>("patch");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("atLoad");

    QTest::newRow("as written") << 1 << 32 << true << false;
    QTest::newRow("no line step") << 11 << 0 << false << true;
    QTest::newRow("pixel count 0") << 1 << 0 << false << true;
    QTest::newRow("pixel count 40") << 1 << 40 << false << true;
    QTest::newRow("pixel count -1") << 1 << -1 << false << true;
    QTest::newRow("intensity pixel 32") << 13 << 32 << false << true;
    QTest::newRow("intensity pixel -1") << 13 << -1 << false << true;
    QTest::newRow("area too wide") << 4 << 100000 << false << false;
    QTest::newRow("version 1") << -1 << 0 << false << true;
    QTest::newRow("file gone before the refresh") << -2 << 0 << false << false;
}

void TestMainWindowRecompute::refused()
{
    QFETCH(int, value);
    QFETCH(int, patch);
    QFETCH(bool, taken);
    QFETCH(bool, atLoad);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scan.msr"));
    if (value == -1)
        QVERIFY(WriteVersion1(file));
    else
        QVERIFY(WriteScan(file) && (value < 0 || PatchHeader(file, value, patch)));
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(LoadDefinition(w.NetworkDetector(), dir.path()));
    ReceiveLive(w, 30); // something to clear, not to keep: no question before the load
    w.Conf().SetValue(QStringLiteral("show_save_warning"), false, false);
    QVERIFY(!w.SpectrumView()->resultMap.Points().empty());

    if (value == -2) {
        Load(f, w, file);
        QCOMPARE(w.RecomputeStats().records, kRecords);
        QVERIFY(QFile::remove(file));
        w.Form()->actionRefresh->trigger();
        QCOMPARE(Voices(f, QStringLiteral("re_finished")), 1);
    } else {
        Load(f, w, file);
        QCOMPARE(Voices(f, QStringLiteral("re_finished")), taken ? 1 : 0);
    }
    VerifyIdle(w);
    QCOMPARE(f.ui.questions.size(), atLoad ? 2 : 1);
    if (atLoad) {
        const ScriptedUi::Question &q = f.ui.questions.last();
        QCOMPARE(q.kind, QStringLiteral("warning"));
        QVERIFY2(q.text.contains(QDir::toNativeSeparators(file)), qPrintable(q.text));
        QVERIFY(w.CurrentMeasurementPath().isEmpty());
        QVERIFY(!w.SpectrumView()->resultMap.Points().empty());
        return;
    }
    QCOMPARE(w.CurrentMeasurementPath(), QFileInfo(file).absoluteFilePath());
    if (taken) {
        QCOMPARE(w.RecomputeStats().records, kRecords);
        QVERIFY(RunCount(w, kIdA) > 0);
        return;
    }
    QCOMPARE(w.RecomputeStats().records, 0);
    QCOMPARE(RunCount(w, kIdA), 0);
    QCOMPARE(RunCount(w, kIdB), 0);
    QCOMPARE(w.ValidCount(), 0);
    QVERIFY(w.SpectrumView()->resultMap.Points().empty());
}

// A last record cut short (a write the disk did not take whole) is not
// read: the whole records before it show, and the operator learns the rest
// was cut.
void TestMainWindowRecompute::truncatedLastRecord()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scan.msr"));
    QVERIFY(WriteScan(file));
    QFile cut(file);
    QVERIFY(cut.resize(cut.size() - 100));
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(LoadDefinition(w.NetworkDetector(), dir.path()));
    f.ui.buttons.enqueue(QMessageBox::Ok);
    Load(f, w, file);
    QCOMPARE(w.RecomputeStats().records, kRecords - 1);
    VerifyIdle(w);
    QVERIFY(RunCount(w, kIdA) > 10);
    QCOMPARE(Voices(f, QStringLiteral("re_finished")), 1);
    QCOMPARE(f.ui.questions.size(), 2); // the chooser, then the words
    const ScriptedUi::Question &told = f.ui.questions[1];
    QCOMPARE(told.kind, QStringLiteral("warning"));
    QCOMPARE(told.text, QStringLiteral("%1 ends in a spectrum cut short (300 bytes): the %2 whole "
                                       "spectra before it are shown; the rest of the measurement "
                                       "was cut off when the file was written.")
                            .arg(QDir::toNativeSeparators(file))
                            .arg(kRecords - 1));
    QVERIFY(w.ShownMeasurement().Incomplete());
    QVERIFY2(w.windowTitle().endsWith(QStringLiteral("scan (incomplete)")),
             qPrintable(w.windowTitle()));

    // The same counts as a file holding only those records.
    const QString whole = Result(w);
    const QString shorter = dir.filePath(QStringLiteral("shorter.msr"));
    QVERIFY(WriteScan(shorter, kRecords - 1));
    w.Conf().SetValue(QStringLiteral("show_save_warning"), false, false);
    Load(f, w, shorter);
    QCOMPARE(Result(w), whole);
    QVERIFY(!w.ShownMeasurement().Incomplete());
    QCOMPARE(f.ui.questions.size(), 3);
}

void TestMainWindowRecompute::olderRecording_data()
{
    QTest::addColumn<int>("level");    // the device's reference at pixel 13; -1 none given
    QTest::addColumn<bool>("counted"); // else nothing counts: no light difference
    QTest::newRow("the reference it was measured with") << int(kArea.referenceRaw) << true;
    QTest::newRow("another reference") << 200 << false; // the spectra's raw value there
    QTest::newRow("none given") << -1 << true;
}

// A recording of version 2 holds no reference level: its spectra are judged
// by the device's last reference, or, while the device gave none, without
// the light check, and the operator is told which. With the reference it
// was measured with it counts as its version-3 copy. Version 1 stays
// refused (refused()).
void TestMainWindowRecompute::olderRecording()
{
    QFETCH(int, level);
    QFETCH(bool, counted);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scan.msr"));
    const QString v3 = dir.filePath(QStringLiteral("v3.msr"));
    const QString v2 = dir.filePath(QStringLiteral("v2.msr"));
    QVERIFY(WriteScan(file) && WriteOlder(file, v3, 3) && WriteOlder(file, v2, 2));
    QCOMPARE(QFileInfo(v2).size(), 48 + kRecords * 400);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(LoadDefinition(w.NetworkDetector(), dir.path()));
    if (level >= 0)
        GiveReference(w, level, kArea.intensityPixel);
    else // judged by this pixel, every spectrum would read as light overflow
        QVERIFY(w.SetIntensityPixel(0));
    const int levelInForce = w.ReferenceLevel();
    const int pixelInForce = w.IntensityPixel();

    Load(f, w, v3);
    const QString whole = Result(w);
    QVERIFY2(RunCount(w, kIdA) > 10 && RunCount(w, kIdB) > 10, qPrintable(whole));
    QCOMPARE(f.ui.questions.size(), 1); // the chooser: nothing to tell

    f.ui.buttons.enqueue(QMessageBox::Ok);
    Load(f, w, v2);
    VerifyIdle(w);
    QCOMPARE(w.RecomputeStats().records, kRecords);
    if (counted) {
        QCOMPARE(Result(w), whole);
    } else {
        QCOMPARE(RunCount(w, kIdA), 0);
        QCOMPARE(RunCount(w, kIdB), 0);
    }
    QCOMPARE(f.ui.questions.size(), 3); // the chooser, then the words
    const ScriptedUi::Question &told = f.ui.questions[2];
    QCOMPARE(told.kind, QStringLiteral("warning"));
    const QString name = QDir::toNativeSeparators(QFileInfo(v2).absoluteFilePath());
    if (level >= 0)
        QCOMPARE(told.text, QStringLiteral("%1 is an older recording that holds no reference "
                                           "level: its spectra are judged by the device's last "
                                           "reference (level %2 at pixel %3).")
                                .arg(name)
                                .arg(level)
                                .arg(kArea.intensityPixel));
    else
        QCOMPARE(told.text, QStringLiteral("%1 is an older recording that holds no reference "
                                           "level, and no reference of the device is known for "
                                           "its spectra: they are identified without the light "
                                           "check.")
                                .arg(name));
    QCOMPARE(w.ReferenceLevel(), levelInForce);
    QCOMPARE(w.IntensityPixel(), pixelInForce);
    QCOMPARE(f.ui.Unanswered(), 0);
}

void TestMainWindowRecompute::replayKeepsReference_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("load") << "load";
    QTest::newRow("refresh") << "refresh";
    QTest::newRow("the device asks") << "device";
    QTest::newRow("cancelled part-way") << "cancel";
    QTest::newRow("a new reference meanwhile") << "reference";
    QTest::newRow("cut short") << "cut";
}

// A replay judges its records by the file's reference and leaves the
// reference in force as it was, however it ends: the live spectrum is
// judged as before. A reference the device gives meanwhile is in force
// afterwards.
void TestMainWindowRecompute::replayKeepsReference()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scan.msr"));
    QVERIFY(WriteScan(file)); // reference level 0 at pixel 13
    const bool loads = how == QLatin1String("load") || how == QLatin1String("cut");
    if (how == QLatin1String("cut")) {
        QFile cut(file);
        QVERIFY(cut.resize(cut.size() - 100));
    }
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(LoadDefinition(w.NetworkDetector(), dir.path()));
    if (!loads)
        Load(f, w, file);
    // Another device's, another day's: judged by it, the scan's spectra
    // show no light difference.
    GiveReference(w, 1000, 12);
    CSpectrum live;
    Shape(live, 'A', 0);
    const int signal = w.CheckSignal(&live);
    QCOMPARE(signal, int(CSignalCheck::NoLightDifference));
    int level = 1000;

    if (how == QLatin1String("cancel")) {
        DuringRun(w, [&w] {
            w.Progress().findChild<QAbstractButton *>(QStringLiteral("btnCancel"))->click();
        });
    } else if (how == QLatin1String("reference")) {
        level = 1100;
        DuringRun(w, [&w] {
            CSpectrum reference;
            Shape(reference, '-', 0);
            reference.raw.Set(12, 1100u);
            w.ProcessPackage(
                DevicePackage::SpectrumPackage(VSK_SPEC_CURRENT_REFERENCE, {}, reference),
                kDevice, false);
        });
    }
    if (how == QLatin1String("cut"))
        f.ui.buttons.enqueue(QMessageBox::Ok); // the words on the cut
    if (loads)
        Load(f, w, file);
    else if (how == QLatin1String("device"))
        w.HandleDeviceControl(VSK_CTRL_REFRESH, DeviceControlPayload());
    else
        w.Form()->actionRefresh->trigger();
    VerifyIdle(w);
    QCOMPARE(w.RecomputeStats().cancelled,
             how == QLatin1String("cancel") || how == QLatin1String("reference"));
    // Judged by the file's reference, its spectra count.
    QVERIFY2(RunCount(w, kIdA) > 0, qPrintable(Result(w)));
    QCOMPARE(w.ReferenceLevel(), level);
    QCOMPARE(w.IntensityPixel(), 12);
    QCOMPARE(w.CheckSignal(&live), signal);
    QCOMPARE(f.ui.Unanswered(), 0);

    // A point of its map on show is judged as its record was: accepted
    // (drawn as a replay's), where the reference in force sees no light.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.SpectrumView()->repaint();
    w.Form()->actionMapMeasure->setChecked(true);
    CSpectrum *shown = w.LiveSpectrum();
    QVERIFY(shown);
    const CResultMap &map = w.SpectrumView()->resultMap;
    const QSize size = w.SpectrumView()->size();
    bool accepted = false;
    QSet<const CResultMapPoint *> tried;
    for (int y = 0; y < size.height() && !accepted; y += 2) {
        for (int x = 0; x < size.width() && !accepted; x += 2) {
            const auto point = map.FindPointAt(x, y);
            if (point == map.PointsEnd() || tried.contains(&*point))
                continue;
            tried.insert(&*point);
            shown->color = QColor(Qt::red);
            emit w.SpectrumView()->ResultMapMoved(x, y);
            accepted = shown->color == QColor(Qt::blue);
        }
    }
    QVERIFY(accepted);
    QCOMPARE(w.CheckSignal(&live), signal);
}

void TestMainWindowRecompute::fullDiskMidScan_data()
{
    QTest::addColumn<int>("taken"); // records the disk takes whole
    QTest::newRow("first spectrum") << 0;
    QTest::newRow("mid-scan") << 57;
    QTest::newRow("last spectrum") << kRecords - 1;
}

// The disk of the working recording fills during a scan: the operator is
// told at once, the counts on show stay what the file holds, and a save
// and the close question say the measurement is incomplete.
void TestMainWindowRecompute::fullDiskMidScan()
{
    QFETCH(int, taken);
    QTemporaryDir dir;
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(LoadDefinition(w.NetworkDetector(), dir.path()));
    const QString words =
        QStringLiteral("The measurement is incomplete: spectrum %1 of the run could not be "
                       "written to %2 (No space left on device). The recording holds the %3 "
                       "spectra before it and takes no more; the spectra measured after them are "
                       "shown but not counted.")
            .arg(taken + 1)
            .arg(QDir::toNativeSeparators(w.MeasureFilePath()))
            .arg(taken);
    {
        CFaultyFileOps ops;
        ops.FailAppendsAfter(1 + taken); // the header, then the records
        f.ui.buttons.enqueue(QMessageBox::Ok);
        ReceiveLive(w);
    }
    QCOMPARE(f.ui.questions.size(), 1);
    QCOMPARE(f.ui.questions[0].kind, QStringLiteral("warning"));
    QCOMPARE(f.ui.questions[0].text, words);
    QCOMPARE(w.windowTitle(), kTitle + QStringLiteral("New Measurement (incomplete)"));
    // The file holds the whole records only, and the counts are theirs.
    QCOMPARE(QFileInfo(w.MeasureFilePath()).size(), 60 + taken * 400);
    QCOMPARE(w.ShownMeasurement().Records(), taken);
    const QString live = Result(w);
    QCOMPARE(w.ValidCount() == 0, taken == 0);

    // Closing asks (when something was recorded), and says why.
    if (taken > 0)
        f.ui.buttons.enqueue(QMessageBox::Cancel);
    QCOMPARE(w.CheckUnsavedMeasurement(MainWindow::EReplacedBy::Close), taken == 0);
    if (taken > 0) {
        QCOMPARE(f.ui.questions.size(), 2);
        QCOMPARE(f.ui.questions[1].kind, QStringLiteral("question"));
        QCOMPARE(f.ui.questions[1].text,
                 QStringLiteral("The active measurement is not saved yet. Do you want to save "
                                "the measurement before closing the program?\n")
                     + words);
    } else {
        f.ui.questions.append(ScriptedUi::Question{}); // keeps the numbering below
    }

    // The save says the file is incomplete.
    const QString saved = dir.filePath(QStringLiteral("Run.msr"));
    f.ui.buttons.enqueue(QMessageBox::Ok);
    QVERIFY(w.SaveMeasurement(saved));
    QCOMPARE(f.ui.questions.size(), 3);
    QCOMPARE(f.ui.questions[2].kind, QStringLiteral("warning"));
    QCOMPARE(
        f.ui.questions[2].text,
        QStringLiteral("The measurement was saved to %1.\n").arg(QDir::toNativeSeparators(saved))
            + words);
    QCOMPARE(w.windowTitle(), kTitle + QStringLiteral("Run (incomplete)"));

    // Loaded back it shows what the window showed.
    Load(f, w, saved);
    QCOMPARE(Result(w), live);
    QCOMPARE(f.ui.questions.size(), 4); // the chooser only
    QCOMPARE(w.windowTitle(), kTitle + QStringLiteral("Run"));
    QCOMPARE(f.ui.Unanswered(), 0);
}

#include "tst_mainwindowrecompute.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowRecompute)
