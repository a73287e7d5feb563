// Batch runs of the window against a scripted device, on the product's own
// addresses in the device namespace of scripts/lib.sh in_device_net and on
// loopback: a batch of three templates runs job after job (each template's
// scan settings, a pause question before jobs 2 and 3, every job's files
// and the summary in the destination), and the ways a batch ends early: a
// template that is gone, a link that drops, a destination that fills up,
// the status dialog's stop. The status dialog's pause (and the start
// toggle, and the device's start control) holds the running job and
// measures it again, however fast it is pressed; next ends the job with
// what it measured. A held job's run is never saved, whether its end comes
// in the batch, after the batch has ended, or never (the device's time is
// up and the batch ends); a job the device finished as it was paused is
// saved whole. An area-check batch saves nothing.
//
// Time in the window is hand-moved; the sockets need the real event loop.
#include "batch/batchresultcol.h"
#include "batch/batchstatusdlg.h"
#include "batch/csvmerge.h"
#include "core/recordingfile.h"
#include "core/xmlsettings.h"
#include "tests/app/measuresite.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/link/decodepackage.h"
#include "tests/support/link/flakesscan.h"
#include "tests/support/testutil.h"
#include "ui_mainwindow.h"
#include "view/infolabel.h"
#include "view/spectrumwidget.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

using linkedwindow::Control;

namespace {

const QString kPause = QStringLiteral("Next sample, please");

struct STemplate
{
    const char *name;
    int startX;
    int endX;
    int step;
};
const STemplate kTemplates[] = {{"T1", 10, 110, 3}, {"T2", 20, 220, 4}, {"T3", 30, 330, 5}};

ScanParametersPayload ParametersOf(const STemplate &t)
{
    ScanParametersPayload p;
    p.startX = t.startX;
    p.endX = t.endX;
    p.stepX = t.step;
    p.endY = 300;
    return p;
}

// What the window sends to start (value 1) or stop (value 0) template n.
QByteArrayList StartFrames(int n, int value = 1)
{
    return {DevicePackage::ScanParametersPackage(ParametersOf(kTemplates[n])),
            Control(VSK_CTRL_START, value)};
}

// A type's figures in the batch's window as its summary's statistics file
// writes them: sums as whole numbers, percentages and the share with the
// file's decimals, percentages only for a ticked type.
QStringList WindowFigures(const CBatchResultCol &m, int row)
{
    const QLocale l = CCsvMerge::ReadLocale();
    const auto num = [&](int column) { return m.data(m.index(row, column)).toDouble(); };
    QStringList figures;
    for (int c = CBatchResultCol::ColCounterSum; c <= CBatchResultCol::ColStdDevSum; ++c)
        figures << l.toString(qint32(num(c)));
    if (m.data(m.index(row, 0), Qt::CheckStateRole).toInt() == Qt::Checked)
        figures << l.toString(num(CBatchResultCol::ColCounterPercent), 'f', 6)
                << l.toString(num(CBatchResultCol::ColAveragePercent), 'f', 4)
                << l.toString(num(CBatchResultCol::ColMinPercent), 'f', 4)
                << l.toString(num(CBatchResultCol::ColMaxPercent), 'f', 4)
                << l.toString(num(CBatchResultCol::ColStdDevPercent), 'f', 2);
    figures << l.toString(num(CBatchResultCol::ColOverall), 'f', 4);
    return figures;
}

// The same figures of a line of the statistics file.
QStringList StatsFileFigures(const QString &line)
{
    const QStringList fields = line.split(QLatin1Char(';'));
    QStringList figures = fields.mid(2, 5);
    if (fields.value(1) != QLatin1String("0"))
        figures << fields.mid(7, 5);
    figures << fields.value(12);
    return figures;
}

bool WriteSettings(const QString &path, const QVariantMap &values)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSettings::SettingsMap map;
    for (auto it = values.begin(); it != values.end(); ++it)
        SetSettingsValue(map, it.key(), it.value());
    return SaveXmlSettings(map, path, nullptr);
}

bool WriteTemplates()
{
    for (const STemplate &t : kTemplates) {
        const QString path =
            QDir(MainWindow::TemplateFolder()).filePath(QString::fromLatin1(t.name) + ".xml");
        if (!WriteSettings(path, {{QStringLiteral("start_position_x"), t.startX},
                                  {QStringLiteral("end_position_x"), t.endX},
                                  {QStringLiteral("end_position_y"), 300},
                                  {QStringLiteral("scanline_step_x"), t.step}}))
            return false;
    }
    return true;
}

// The batch "Run" over the given templates, saving everything (but for
// the pictures when told) into dest.
bool WriteBatch(const QString &dest, const QStringList &templates, bool pictures = true)
{
    QVariantMap values{{QStringLiteral("dest_folder"), dest},
                       {QStringLiteral("check_save_measurement"), true},
                       {QStringLiteral("check_save_screenshot"), pictures},
                       {QStringLiteral("check_tablescreenshot"), true},
                       {QStringLiteral("check_save_excel"), true},
                       {QStringLiteral("check_create_collection"), true},
                       {QStringLiteral("check_collection_foundonly"), false},
                       {QStringLiteral("check_pause_message"), true},
                       {QStringLiteral("pause_message"), kPause},
                       {QStringLiteral("template_count"), templates.size()}};
    for (int i = 0; i < templates.size(); ++i)
        values.insert(QStringLiteral("template_%1").arg(i), templates[i]);
    return WriteSettings(QDir(MainWindow::BatchFolder()).filePath(QStringLiteral("Run.xml")),
                         values);
}

// A batch site: window and device on the row's site, templates and the
// batch "Run" in the data folder, the destination in a temporary folder.
class CBatchSite : public CMeasureSite
{
public:
    explicit CBatchSite(bool onDevice)
        : CMeasureSite(onDevice)
    {
    }

    bool Prepare(const QStringList &templates, bool pictures = true)
    {
        if (!Error().isEmpty() || !out.isValid())
            return false;
        dest = out.path() + QStringLiteral("/results");
        if (!WriteTemplates() || !WriteBatch(dest, templates, pictures)
            || netfixture::Write(flakesscan::Definition(), MainWindowFixture::DataDir()).isEmpty())
            return false;
        MainWindow &w = f->Make();
        return linkedwindow::WaitLinked(w, frames);
    }

    // The frames one batch step sends, the step run by the timer it set.
    bool Step(QByteArrayList *sent)
    {
        return Collect([&] { f->timers.Advance(50); }, sent);
    }

    // The device starts a measurement and sends count spectra of material
    // job % 3; true once the window has taken them. From a spectrum after
    // the first it goes on with a measurement it paused.
    bool SendSpectra(int job, int count, int from = 0)
    {
        QList<qint32> received;
        QObject listening;
        QObject::connect(&W().Client(), &CZerakClient::packedReceived, &listening,
                         [&](QTcpSocket *, const QByteArray &frame) {
                             received << DecodePackage(frame).type;
                         });
        const StartMeasurePayload &area = flakesscan::kArea;
        if (from == 0
            && (!peer->SendPackage(DevicePackage::StartMeasurePackage(area, true))
                || !peer->SendPackage(DevicePackage::Request(VSK_PKG_MEASURE_STARTED))))
            return false;
        CSpectrum s;
        for (int k = from; k < from + count; ++k) {
            flakesscan::Shape(s, job % 3, k * 7, area);
            if (!peer->SendPackage(flakesscan::Package(area, 0, k, s)))
                return false;
        }
        return QTest::qWaitFor(
            [&] {
                return (from > 0 || received.contains(VSK_PKG_MEASURE_STARTED))
                       && received.count(VSK_PKG_SPECTRUM) == count;
            },
            20000);
    }

    // The device reports the end of its measurement, finished or stopped;
    // true once the window has taken the report.
    bool ReportEnd(bool finished)
    {
        QList<qint32> received;
        QObject listening;
        QObject::connect(&W().Client(), &CZerakClient::packedReceived, &listening,
                         [&](QTcpSocket *, const QByteArray &frame) {
                             received << DecodePackage(frame).type;
                         });
        if (!peer->SendPackage(DevicePackage::FinishMeasurePackage(finished, false)))
            return false;
        return QTest::qWaitFor([&] { return received.contains(VSK_PKG_FINISH_MEASURE); }, 20000);
    }

    // The device measures a few spectra of material job % 3 and reports
    // the end; true once the window has taken the report.
    bool MeasureJob(int job = 0) { return SendSpectra(job, 8) && ReportEnd(true); }

    // Starts "Run" and measures its first job; true once the step after it
    // has run, the pause question answered Ok.
    bool RunFirstJob(QByteArrayList *sent)
    {
        W().StartBatch(QStringLiteral("Run"), false);
        stamp = W().BatchRun().stamp;
        if (!Step(sent) || !MeasureJob())
            return false;
        f->ui.buttons.enqueue(QMessageBox::Ok);
        return Step(sent);
    }

    // The device sends package, which the window has taken once this
    // returns true.
    bool Send(const QByteArray &package)
    {
        const qint32 type = DecodePackage(package).type;
        int taken = 0;
        QObject listening;
        QObject::connect(&W().Client(), &CZerakClient::packedReceived, &listening,
                         [&](QTcpSocket *, const QByteArray &frame) {
                             taken += DecodePackage(frame).type == type ? 1 : 0;
                         });
        return peer->SendPackage(package) && QTest::qWaitFor([&] { return taken > 0; }, 20000);
    }

    // Starts "Run" and lets its first job measure count spectra.
    bool StartFirstJob(int count, QByteArrayList *sent)
    {
        W().StartBatch(QStringLiteral("Run"), false);
        stamp = W().BatchRun().stamp;
        return Step(sent) && SendSpectra(0, count);
    }

    // The status dialog's pause and next; "Run" started, its first job
    // measured 3 spectra, held, and the device reported the stop.
    bool HoldFirstJob(QAbstractButton **pause, QAbstractButton **next, QByteArrayList *sent)
    {
        CBatchStatusDlg &status = W().BatchStatus();
        *pause = status.findChild<QAbstractButton *>(QStringLiteral("btnPause"));
        *next = status.findChild<QAbstractButton *>(QStringLiteral("btnNext"));
        QAbstractButton *held = *pause;
        return held && *next && StartFirstJob(3, sent) && Collect([&] { held->click(); }, sent)
               && ReportEnd(false);
    }

    // Fake time passes in steps, the device's status before each, so that
    // the link's silence watch sees a live device; true when the link is
    // still up.
    bool PassAlive(int ms)
    {
        while (ms > 0) {
            QSignalSpy taken(&W().DiscoverySocket(), &QUdpSocket::readyRead);
            peer->SendDatagram(DevicePackage::StatusPackage(false));
            if (!taken.wait(5000))
                return false;
            const int step = qMin(ms, 5000);
            f->timers.Advance(step);
            ms -= step;
        }
        return W().Link().Up();
    }

    // With job 1 of a "T1", "T1" batch measured: job 2 measures the same
    // spectra untouched, and the batch ends; true when job 1's CSV counts
    // identified spectra and equals job 2's.
    bool SecondJobAlike()
    {
        QByteArrayList sent;
        f->ui.buttons.enqueue(QMessageBox::Ok); // the pause question
        if (!Step(&sent) || !MeasureJob(0) || !Step(&sent))
            return false;
        const QString t1 = QStringLiteral("T1");
        const QByteArray job1 = testutil::ReadFile(JobBase(t1, 1) + QStringLiteral(".csv"));
        if (!job1.contains("\nPE;1;") || job1.contains("\nPE;1;0;")) {
            qWarning() << "job 1:" << job1;
            return false;
        }
        return job1 == testutil::ReadFile(JobBase(t1, 2) + QStringLiteral(".csv"));
    }

    // Measurements are saved automatically into autosave.
    bool AutoSaveOn()
    {
        if (!autosave.isValid())
            return false;
        W().Conf().SetValue(QStringLiteral("autosave_single_measurement"), true, false);
        W().Conf().SetValue(QStringLiteral("autosave_folder"), autosave.path(), false);
        return true;
    }

    // The files of job n (from 1) of the batch run that is going on.
    QString JobBase(const QString &templateName, int n) const
    {
        return QStringLiteral("%1/Run(%2)-%3-%4").arg(dest, stamp, templateName).arg(n);
    }

    QStringList DestFiles() const
    {
        QStringList files = QDir(dest).entryList(QDir::Files, QDir::Name);
        return files;
    }

    QTemporaryDir out;
    QTemporaryDir autosave;
    QString dest;
    QString stamp;
};

int Warnings(const ScriptedUi &ui, const QString &start)
{
    int n = 0;
    for (const ScriptedUi::Question &q : ui.questions)
        n += q.kind == QLatin1String("warning") && q.text.startsWith(start) ? 1 : 0;
    return n;
}

QStringList Infos(const ScriptedUi &ui, int from = 0)
{
    QStringList texts;
    for (const ScriptedUi::Question &q : ui.questions.mid(from)) {
        if (q.kind == QLatin1String("information"))
            texts << q.title + QStringLiteral(": ") + q.text;
    }
    return texts;
}

// The spectra a measurement file holds.
int Records(const QString &msr)
{
    CRecordReader reader;
    if (!reader.Open(msr))
        return -1;
    CSpectrum record;
    int index = 0, yFrom = 0, yTo = 0, x = 0, records = 0;
    while (reader.ReadRecord(&record, &index, &yFrom, &yTo, &x))
        ++records;
    return records;
}

// The measurements the automatic save wrote below folder.
QStringList AutoSavedNames(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, {QStringLiteral("*.msr")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        names << it.fileName();
    }
    return names;
}

int AutoSaved(const QString &folder)
{
    return AutoSavedNames(folder).size();
}

// Every file of folder with its bytes.
QMap<QString, QByteArray> FolderFiles(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, testutil::ReadFile(QDir(folder).filePath(name)));
    return files;
}

bool MarkedDone(CBatchStatusDlg &status, int entry)
{
    auto *list = status.findChild<QListWidget *>(QStringLiteral("listTemplates"));
    QListWidgetItem *item = list ? list->item(entry) : nullptr;
    return item && item->data(Qt::BackgroundRole).value<QColor>() == QColor(0, 255, 0);
}

QString Label(MainWindow &w, int id)
{
    const CInfoLabel *label = w.SpectrumView()->FindLabel(id);
    return label ? label->text : QStringLiteral("<none>");
}

bool LabelActive(MainWindow &w, int id)
{
    const CInfoLabel *label = w.SpectrumView()->FindLabel(id);
    return label && label->active;
}

} // namespace

class TestMainWindowBatch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void sites_data();
    void threeJobs_data() { sites_data(); }
    void threeJobs();
    void jobThatFoundNothing();
    void jobFileGoneBeforeTheSummary_data();
    void jobFileGoneBeforeTheSummary();
    void linkDropsDuringJob2_data() { sites_data(); }
    void linkDropsDuringJob2();
    void destinationFillsUpDuringJob2();
    void jobFilesStopWhenTheDeviceBegins();
    void templateShownButNotLoaded();
    void deviceBeginsBetweenJobs_data();
    void deviceBeginsBetweenJobs();
    void templateGone();
    void templateGoneAtItsStep_data();
    void templateGoneAtItsStep();
    void nextPastAMissingTemplate_data();
    void nextPastAMissingTemplate();
    void editRefusalStandsAlone_data();
    void editRefusalStandsAlone();
    void colourPickedAcrossAStep_data();
    void colourPickedAcrossAStep();
    void templateEditorWhileTheDeviceBegins_data();
    void templateEditorWhileTheDeviceBegins();
    void templateListKeepsTheJobs();
    void refreshBetweenJobsRefused();
    void statusBoxStaysWhileTheBatchRuns_data();
    void statusBoxStaysWhileTheBatchRuns();
    void editBatchKeepsTheMarks();
    void pauseHoldsTheJob();
    void holdWhileTheJobStops_data();
    void holdWhileTheJobStops();
    void mirroredStartKeepsTheHold();
    void deviceThatPausesTheJob();
    void pauseAsTheJobCompletes();
    void restartAnsweredByEndingThePausedRun();
    void stopNeverReported();
    void startNeverReported();
    void restartMeetsAMissingTemplate();
    void restartMarkEndsWithItsStart();
    void heldJobWhenTheBatchEnds_data();
    void heldJobWhenTheBatchEnds();
    void nextEndsTheJob_data();
    void nextEndsTheJob();
    void areaCheckSavesNothing();
    void editorStartsTheBatch_data();
    void editorStartsTheBatch();
    void refusedWithoutDevice();
    void secondRunOfTheMinuteKeepsTheFirst();
    void unsavedMeasurementAskedFirst_data();
    void unsavedMeasurementAskedFirst();
    void operatorDisconnects_data();
    void operatorDisconnects();
    void refusedWhileMeasuring();
    void loadRefusedDuringTheBatch_data();
    void loadRefusedDuringTheBatch();
};

void TestMainWindowBatch::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
}

void TestMainWindowBatch::sites_data()
{
    QTest::addColumn<bool>("onDevice");
    QTest::newRow("device addresses") << true;
    QTest::newRow("loopback") << false;
}

void TestMainWindowBatch::threeJobs()
{
    QFETCH(bool, onDevice);
    if (onDevice)
        ZERAK_NEED_DEVICE_NAMESPACE();
    CBatchSite site(onDevice);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2", "T3"}));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    const int askedBefore = ui.questions.size();

    const QDateTime before = QDateTime::currentDateTime();
    w.StartBatch(QStringLiteral("Run"), false);
    QVERIFY(w.BatchRunning());
    QVERIFY(!w.AreaCheckRunning());
    QVERIFY(w.BatchStatus().isVisible());
    QVERIFY(w.Form()->actionNext_Template->isVisible());
    QVERIFY(LabelActive(w, 22) && LabelActive(w, 23));
    QCOMPARE(Label(w, 22), QStringLiteral("/3"));
    QCOMPARE(Label(w, 23), QStringLiteral("1"));
    site.stamp = w.BatchRun().stamp;
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d\\[\\d\\d-\\d\\d\\]$"))
                .match(site.stamp)
                .hasMatch());
    QVERIFY(QDir(site.dest).exists()); // made by the start

    for (int job = 0; job < 3; ++job) {
        const STemplate &t = kTemplates[job];
        const QString name = QString::fromLatin1(t.name);
        if (job > 0)
            ui.buttons.enqueue(QMessageBox::Ok); // the pause question
        QByteArrayList sent;
        QVERIFY(site.Step(&sent));
        QCOMPARE(sent, QByteArrayList({DevicePackage::ScanParametersPackage(ParametersOf(t)),
                                       Control(VSK_CTRL_START, 1)}));
        QCOMPARE(w.TemplateCombo()->currentText(), name);
        QCOMPARE(w.BatchRun().job, name);
        QCOMPARE(w.BatchRun().entry, job);
        QCOMPARE(Label(w, 23), QString::number(job + 1));
        // The job before this one has its files now.
        for (int done = 0; done < job; ++done) {
            const QString base = site.JobBase(QString::fromLatin1(kTemplates[done].name), done + 1);
            for (const char *ext : {".msr", ".csv", ".png"})
                QVERIFY2(QFileInfo(base + ext).size() > 0, qPrintable(base + ext));
        }
        QVERIFY(site.MeasureJob(job));
    }
    QByteArrayList sent;
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, QByteArrayList()); // nothing more starts

    // Three jobs' files and the summary; the measurement saved is the job's
    // own recording.
    QStringList expected;
    for (int job = 0; job < 3; ++job) {
        const QString base = QFileInfo(site.JobBase(QString::fromLatin1(kTemplates[job].name),
                                                    job + 1))
                                 .fileName();
        for (const char *ext : {".csv", ".msr", ".png"})
            expected << base + ext;
    }
    expected << QStringLiteral("Run(%1)-summary.csv").arg(site.stamp)
             << QStringLiteral("Run(%1)-summary-stats.csv").arg(site.stamp);
    expected.sort();
    QCOMPARE(site.DestFiles(), expected);
    const QByteArray lastRecording =
        testutil::ReadFile(MainWindowFixture::DataDir() + QStringLiteral("/measure.msr"));
    QCOMPARE(testutil::ReadFile(site.JobBase(QStringLiteral("T3"), 3) + ".msr"), lastRecording);
    QVERIFY(QImage(site.JobBase(QStringLiteral("T1"), 1) + ".png").width() > 800); // with table

    // The summary holds every job's lines in job order under one header;
    // the result model has one file per job, shown by the statistics window.
    const QStringList summary =
        QString::fromUtf8(testutil::ReadFile(
                              QStringLiteral("%1/Run(%2)-summary.csv").arg(site.dest, site.stamp)))
            .split(QLatin1Char('\n'));
    int at = 1;
    for (int job = 0; job < 3; ++job) {
        const QStringList lines =
            QString::fromUtf8(testutil::ReadFile(
                                  site.JobBase(QString::fromLatin1(kTemplates[job].name), job + 1)
                                  + ".csv"))
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.size() > 1);
        if (job == 0)
            QCOMPARE(summary.value(0), lines[0]);
        for (const QString &line : lines.mid(1)) {
            const int found = summary.indexOf(line, at);
            QVERIFY2(found >= at, qPrintable(line));
            at = found + 1;
        }
    }
    QCOMPARE(summary.count(summary.value(0)), 1);
    QCOMPARE(w.BatchResults().Files().size(), 3);
    QCOMPARE(w.Statistics().Model(), &w.BatchResults());
    QCOMPARE(w.Statistics().windowTitle(),
             QStringLiteral("Measurement Statistics - Run(%1): jobs 1, 2, 3 of 3").arg(site.stamp));
    // Each job found one material: the window counts it 0 in the other
    // two jobs, as the summary's statistics file does.
    const CBatchResultCol &results = w.BatchResults();
    const QStringList stats =
        QString::fromUtf8(testutil::ReadFile(QStringLiteral("%1/Run(%2)-summary-stats.csv")
                                                 .arg(site.dest, site.stamp)))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(results.rowCount(), 3);
    for (int row = 0; row < results.rowCount(); ++row) {
        const QString type = results.TypeAt(row);
        const QStringList line = stats.filter(QRegularExpression(
            QStringLiteral("^%1;").arg(QRegularExpression::escape(type))));
        QCOMPARE(line.size(), 1);
        QCOMPARE(WindowFigures(results, row), StatsFileFigures(line.first()));
        QCOMPARE(results.data(results.index(row, CBatchResultCol::ColMinSum)).toDouble(), 0.0);
    }

    // The pause question before jobs 2 and 3, nothing else asked.
    QCOMPARE(Infos(ui, askedBefore), QStringList({"WQM: " + kPause, "WQM: " + kPause}));
    QCOMPARE(ui.questions.size() - askedBefore, 2);

    // Batch mode is over.
    QVERIFY(!w.BatchRunning());
    QVERIFY(!w.Batch().Running());
    QCOMPARE(w.BatchRun().entry, -1);
    QVERIFY(w.BatchRun().job.isEmpty());
    QVERIFY(!w.BatchStatus().isVisible());
    QVERIFY(!w.Form()->actionNext_Template->isVisible());
    QVERIFY(!LabelActive(w, 22) && !LabelActive(w, 23));
    QVERIFY(before.secsTo(QDateTime::currentDateTime()) < 600);
}

// A job whose measurement found nothing is a measurement of the batch all
// the same: its material counts 0 there, in the window and in the summary's
// statistics file alike.
void TestMainWindowBatch::jobThatFoundNothing()
{
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2"}, false));
    MainWindow &w = site.W();
    QByteArrayList sent;
    QVERIFY(site.RunFirstJob(&sent));
    QVERIFY(site.SendSpectra(1, 0) && site.ReportEnd(true));
    QVERIFY(site.Step(&sent));
    QVERIFY(!w.BatchRunning());

    const CBatchResultCol &results = w.BatchResults();
    QCOMPARE(results.Files().size(), 2);
    QCOMPARE(results.rowCount(), 1);
    QCOMPARE(results.data(results.index(0, CBatchResultCol::ColMinSum)).toDouble(), 0.0);
    QCOMPARE(results.data(results.index(0, CBatchResultCol::ColMinPercent)).toDouble(), 0.0);
    const QStringList stats =
        QString::fromUtf8(testutil::ReadFile(QStringLiteral("%1/Run(%2)-summary-stats.csv")
                                                 .arg(site.dest, site.stamp)))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList line = stats.filter(QRegularExpression(
        QStringLiteral("^%1;").arg(QRegularExpression::escape(results.TypeAt(0)))));
    QCOMPARE(line.size(), 1);
    QCOMPARE(WindowFigures(results, 0), StatsFileFigures(line.first()));
}

void TestMainWindowBatch::jobFileGoneBeforeTheSummary_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("why"); // the words the collection uses too
    const QString unopened =
        QStringLiteral("These files could not be opened and were not merged:\n");
    QTest::newRow("removed") << "removed" << unopened;
    QTest::newRow("a folder in its place") << "folder" << unopened;
    QTest::newRow("no read permission") << "unreadable" << unopened;
    QTest::newRow("cut inside its first row")
        << "cut"
        << QStringLiteral("These files are cut short (they end inside a row, or their rows do "
                          "not add up to the total their shares are of) and are not counted:\n");
}

// Job 2's table goes, or is cut, after it was written, before the summary
// reads it: the summary and the batch's window both hold jobs 1 and 3, the
// window says so, and the operator is told which job file was left out.
void TestMainWindowBatch::jobFileGoneBeforeTheSummary()
{
    QFETCH(QString, how);
    QFETCH(QString, why);
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2", "T3"}, false));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    QByteArrayList sent;
    QVERIFY(site.RunFirstJob(&sent));
    QVERIFY(site.MeasureJob(1));
    ui.buttons.enqueue(QMessageBox::Ok); // the pause question
    QVERIFY(site.Step(&sent));
    const QString titleWhileRunning = w.Statistics().windowTitle();
    const QString job2 = site.JobBase(QStringLiteral("T2"), 2) + QStringLiteral(".csv");
    QVERIFY(QFileInfo(job2).size() > 0);
    if (how == QLatin1String("cut")) {
        // Its header and the first row up to the count's first digit: not
        // a measurement that found nothing.
        const QByteArray bytes = testutil::ReadFile(job2);
        const int row = bytes.indexOf('\n') + 1;
        const int count = bytes.indexOf(';', bytes.indexOf(';', row) + 1) + 1;
        QVERIFY(row > 0 && count > row && count < bytes.size());
        QVERIFY(testutil::WriteFile(job2, bytes.left(count + 1)));
    } else if (how == QLatin1String("unreadable")) {
        QVERIFY(QFile(job2).setPermissions(QFileDevice::Permissions()));
        QFile probe(job2);
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("this user reads files without read permission");
    } else {
        QVERIFY(QFile::remove(job2));
        if (how == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(job2));
    }
    QVERIFY(site.MeasureJob(2));
    const int asked = ui.questions.size();
    ui.buttons.enqueue(QMessageBox::Ok);
    QVERIFY(site.Step(&sent));
    QVERIFY(!w.BatchRunning());

    // Told once, naming the job and its file.
    QCOMPARE(ui.questions.size() - asked, 1);
    QCOMPARE(ui.questions.last().kind, QStringLiteral("warning"));
    QCOMPARE(ui.questions.last().text,
             why + QStringLiteral("Job 2: %1").arg(QDir::toNativeSeparators(job2)));
    QCOMPARE(ui.Unanswered(), 0);

    // The summary counts jobs 1 and 3: each type's CounterSum is the sum of
    // its counts in those two tables.
    QMap<QString, qint64> counts;
    for (const QString &base : {site.JobBase(QStringLiteral("T1"), 1),
                                site.JobBase(QStringLiteral("T3"), 3)}) {
        const QStringList lines =
            QString::fromUtf8(testutil::ReadFile(base + QStringLiteral(".csv")))
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : lines.mid(1))
            counts[line.section(QLatin1Char(';'), 0, 0)] +=
                line.section(QLatin1Char(';'), 2, 2).toLongLong();
    }
    const QStringList stats =
        QString::fromUtf8(testutil::ReadFile(QStringLiteral("%1/Run(%2)-summary-stats.csv")
                                                 .arg(site.dest, site.stamp)))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(stats.size() - 1, counts.size());
    for (const QString &line : stats.mid(1))
        QCOMPARE(line.section(QLatin1Char(';'), 2, 2),
                 QString::number(counts.value(line.section(QLatin1Char(';'), 0, 0), -1)));

    // The window holds the same two jobs, figure for figure, and says so;
    // a type that neither job found has no row there.
    const CBatchResultCol &results = w.BatchResults();
    QCOMPARE(results.Files().size(), 2);
    QStringList shown;
    for (int row = 0; row < results.rowCount(); ++row) {
        const QStringList line = stats.filter(QRegularExpression(
            QStringLiteral("^%1;").arg(QRegularExpression::escape(results.TypeAt(row)))));
        QCOMPARE(line.size(), 1);
        QCOMPARE(WindowFigures(results, row), StatsFileFigures(line.first()));
        shown << line.first();
    }
    for (const QString &line : stats.mid(1)) {
        if (!shown.contains(line))
            QCOMPARE(line.section(QLatin1Char(';'), 2, 2), QStringLiteral("0"));
    }
    QVERIFY(results.rowCount() >= 2);
    QCOMPARE(w.Statistics().Model(), &w.BatchResults());
    QCOMPARE(titleWhileRunning,
             QStringLiteral("Measurement Statistics - Run(%1): jobs 1, 2 of 3").arg(site.stamp));
    QCOMPARE(w.Statistics().windowTitle(),
             QStringLiteral("Measurement Statistics - Run(%1): jobs 1, 3 of 3").arg(site.stamp));
}

// The link drops while job 2 measures: job 2 is stopped with a message,
// job 1's files stay, nothing starts on the dead link, and once the device
// is back the operator starts the batch again.
void TestMainWindowBatch::linkDropsDuringJob2()
{
    QFETCH(bool, onDevice);
    if (onDevice)
        ZERAK_NEED_DEVICE_NAMESPACE();
    CBatchSite site(onDevice);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2", "T3"}));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    QByteArrayList sent;
    QVERIFY(site.RunFirstJob(&sent));
    QCOMPARE(sent.value(1), Control(VSK_CTRL_START, 1));
    const QStringList job1 = site.DestFiles();
    QCOMPARE(job1.size(), 3);

    // The device goes away in the middle of job 2.
    site.peer->answerDiscovery = false;
    site.peer->CloseClient();
    QVERIFY(QTest::qWaitFor([&] { return !w.Client().IsConnected(); }, 10000));
    site.f->timers.Advance(1000); // supervision finds the link gone
    QVERIFY(!w.Link().Up());
    QCOMPARE(Warnings(ui, QStringLiteral("The batch was stopped at job 2: The link to the device "
                                         "was lost.")),
             1);
    QVERIFY(!w.BatchRunning());
    QVERIFY(!w.Batch().Running());
    QVERIFY(!w.BatchStatus().isVisible());
    // A finish report that still comes starts nothing.
    site.f->timers.Advance(50);
    QCOMPARE(site.DestFiles(), job1);

    // The device is back: the operator starts again and the batch runs.
    // Job 2's start had made the measurement on show a new one: the start
    // asks about it.
    site.peer->answerDiscovery = true;
    site.f->timers.Advance(3000);
    QVERIFY(linkedwindow::WaitLinked(w, site.frames));
    ui.buttons.enqueue(QMessageBox::No);
    w.StartBatch(QStringLiteral("Run"), false);
    QVERIFY(w.BatchRunning());
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, QByteArrayList({DevicePackage::ScanParametersPackage(ParametersOf(kTemplates[0])),
                                   Control(VSK_CTRL_START, 1)}));
    w.Form()->actionStop->trigger();
    QVERIFY(!w.BatchRunning());
}

// The destination fills up while job 2's files are written: the operator
// is told, the batch ends there, job 1's files are whole.
void TestMainWindowBatch::destinationFillsUpDuringJob2()
{
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2", "T3"}));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    QByteArrayList sent;
    QVERIFY(site.RunFirstJob(&sent));
    QVERIFY(site.MeasureJob());
    QMap<QString, QByteArray> job1;
    for (const QString &name : site.DestFiles())
        job1.insert(name, testutil::ReadFile(site.dest + '/' + name));
    QCOMPARE(job1.size(), 3);
    {
        CFileSizeLimit full(16);
        QVERIFY(site.Step(&sent));
    }
    QCOMPARE(sent, QByteArrayList()); // job 3 never starts
    QVERIFY(!w.BatchRunning());
    QVERIFY(!w.BatchStatus().isVisible());
    QCOMPARE(Warnings(ui, QStringLiteral("The batch was stopped at job 2: The files of batch job "
                                         "2 (T2) could not be written.")),
             1);
    for (auto it = job1.begin(); it != job1.end(); ++it)
        QCOMPARE(testutil::ReadFile(site.dest + '/' + it.key()), it.value());
    QVERIFY(!QFileInfo::exists(QStringLiteral("%1/Run(%2)-summary.csv").arg(site.dest, site.stamp)));
    // The window holds job 1 alone, and says so.
    QCOMPARE(w.BatchResults().Files().size(), 1);
    QCOMPARE(w.Statistics().windowTitle(),
             QStringLiteral("Measurement Statistics - Run(%1): job 1 of 3").arg(site.stamp));
}

// A job file that cannot be written is told in a box; the device begins a
// run while it is open: that run is stopped and told of, the job's other
// files are written from the job's own measurement, and the batch stops
// for the file that failed.
void TestMainWindowBatch::jobFilesStopWhenTheDeviceBegins()
{
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2", "T3"}));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    QByteArrayList sent;
    QVERIFY(site.RunFirstJob(&sent));
    QVERIFY(site.MeasureJob(1));
    const QString recording = MainWindowFixture::DataDir() + QStringLiteral("/measure.msr");
    const QByteArray job2 = testutil::ReadFile(recording);
    const QString base = site.JobBase(QStringLiteral("T2"), 2);
    QVERIFY(QDir().mkpath(base + QStringLiteral(".msr"))); // a folder in the way
    for (int i = 0; i < 3; ++i)
        ui.buttons.enqueue(QMessageBox::Ok);
    ui.whileAsked = [&] { QVERIFY(site.SendSpectra(2, 5)); };
    const int asked = ui.questions.size();
    QVERIFY(site.Step(&sent));
    QVERIFY(!ui.whileAsked);
    QCOMPARE(sent, QByteArrayList({Control(VSK_CTRL_STOP, 0)}));
    QStringList told;
    for (const ScriptedUi::Question &q : ui.questions.mid(asked))
        told << q.text.section(QLatin1Char(' '), 0, 4);
    const QString msr = QDir::toNativeSeparators(base + QStringLiteral(".msr"));
    QCOMPARE(told, QStringList({"Error saving Measurement to " + msr,
                                "The device began a measurement", "The batch was stopped at"}));
    QVERIFY(QFileInfo(base + QStringLiteral(".csv")).size() > 0);
    QVERIFY(QFileInfo(base + QStringLiteral(".png")).size() > 0);
    QVERIFY(testutil::ReadFile(recording) == job2);
    QVERIFY(!w.BatchActive());
    QVERIFY(!w.MeasuringOnDevice());
    QCOMPARE(ui.Unanswered(), 0);
}

void TestMainWindowBatch::deviceBeginsBetweenJobs_data()
{
    // When the device's own button begins a run: while the pause message
    // before job 2 is open, in the step delay after job 1 ended, or while
    // job 1 is held (its stopped run ended). "late": the run's end comes
    // only after the window has sent the next start.
    QTest::addColumn<QString>("when");
    QTest::addColumn<bool>("late");
    QTest::newRow("pause message") << QStringLiteral("pause") << false;
    QTest::newRow("pause message, its end after the job's start")
        << QStringLiteral("pause") << true;
    QTest::newRow("step delay") << QStringLiteral("delay") << false;
    QTest::newRow("held job") << QStringLiteral("held") << false;
    QTest::newRow("held job, its end after the restart") << QStringLiteral("held") << true;
}

// A run the device begins on its own while no job runs is stopped at once
// and the operator told; nothing of it reaches a job's files, and the
// batch's own next start is measured as the job.
void TestMainWindowBatch::deviceBeginsBetweenJobs()
{
    QFETCH(QString, when);
    QFETCH(bool, late);
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2"}));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    const QByteArray stop = Control(VSK_CTRL_STOP, 0);
    const QByteArrayList startT1{DevicePackage::ScanParametersPackage(ParametersOf(kTemplates[0])),
                                 Control(VSK_CTRL_START, 1)};
    const QByteArrayList startT2{DevicePackage::ScanParametersPackage(ParametersOf(kTemplates[1])),
                                 Control(VSK_CTRL_START, 1)};
    const QString told = when == QLatin1String("held")
                             ? QStringLiteral("The device began a measurement of its own while "
                                              "batch job 1 is held: it was stopped")
                             : QStringLiteral("The device began a measurement of its own while "
                                              "no batch job was measuring: it was stopped");
    // The run the device begins: its start and 5 spectra of material 2;
    // its end (stopped) follows now or, late, after the next start.
    const auto ownRun = [&] { QVERIFY(site.SendSpectra(2, 5)); };
    // What the result table shows; the run's rest, late, must not change it.
    const auto shown = [&] {
        QStringList cells;
        const QTableWidget *table = w.Form()->resultTable;
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                const QTableWidgetItem *item = table->item(row, column);
                cells << (item ? item->text() : QString());
            }
        }
        return cells;
    };
    const auto ownEnd = [&] {
        const QStringList before = shown();
        QVERIFY(site.SendSpectra(2, 3, 5));
        QVERIFY(site.ReportEnd(false));
        QCOMPARE(shown(), before);
    };
    QByteArrayList sent;

    if (when == QLatin1String("held")) {
        QAbstractButton *pause = nullptr;
        QAbstractButton *next = nullptr;
        QVERIFY(site.HoldFirstJob(&pause, &next, &sent));
        ui.buttons.enqueue(QMessageBox::Ok);
        QVERIFY(site.Collect(ownRun, &sent));
        QCOMPARE(sent, QByteArrayList({stop}));
        if (!late)
            ownEnd();
        QVERIFY(w.BatchPaused());
        // Going on measures the held job again, as the batch's own start.
        QVERIFY(site.Collect([&] { pause->click(); }, &sent));
        QCOMPARE(sent, startT1);
        if (late)
            ownEnd();
        QVERIFY(site.MeasureJob(0));
        ui.buttons.enqueue(QMessageBox::Ok); // the pause message
        QVERIFY(site.Step(&sent));
    } else {
        w.StartBatch(QStringLiteral("Run"), false);
        site.stamp = w.BatchRun().stamp;
        QVERIFY(site.Step(&sent));
        QCOMPARE(sent, startT1);
        QVERIFY(site.MeasureJob(0));
        if (when == QLatin1String("delay")) {
            ui.buttons.enqueue(QMessageBox::Ok);
            QVERIFY(site.Collect(ownRun, &sent));
            QCOMPARE(sent, QByteArrayList({stop}));
            ownEnd();
            ui.buttons.enqueue(QMessageBox::Ok); // the pause message
            QVERIFY(site.Step(&sent));
            QCOMPARE(sent, startT2);
        } else {
            ui.whileAsked = ownRun;
            ui.buttons.enqueue(QMessageBox::Ok); // the pause message
            ui.buttons.enqueue(QMessageBox::Ok); // the run stopped
            QVERIFY(site.Step(&sent));
            QVERIFY(!ui.whileAsked);
            QCOMPARE(sent, QByteArrayList({stop}) + startT2);
            if (!late)
                ownEnd();
        }
        if (late)
            ownEnd();
    }
    // Nothing of the run shows, and job 1's files are its own 8 spectra.
    QCOMPARE(Warnings(ui, told), 1);
    QCOMPARE(ui.Unanswered(), 0);
    QCOMPARE(Records(site.JobBase(QStringLiteral("T1"), 1) + QStringLiteral(".msr")), 8);
    QVERIFY(!site.DestFiles().contains(
        QFileInfo(site.JobBase(QStringLiteral("T2"), 2) + QStringLiteral(".msr")).fileName()));
    QCOMPARE(w.BatchRun().entry, 1);
    if (when != QLatin1String("held")) {
        // Job 2 is the batch's own start: its run is the job, whole.
        QVERIFY(site.MeasureJob(1));
        QVERIFY(site.Step(&sent));
        QCOMPARE(Records(site.JobBase(QStringLiteral("T2"), 2) + QStringLiteral(".msr")), 8);
        QVERIFY(!w.BatchRunning());
    }
    w.Form()->actionStop->trigger();
    QCOMPARE(Warnings(ui, QStringLiteral("The device began")), 1);
}

// "Default" is on show from the start, but its file was made only later
// (through the template dialog): each job loads it by name, and the batch
// of two Default jobs measures both.
void TestMainWindowBatch::templateShownButNotLoaded()
{
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"Default", "Default"}));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    QCOMPARE(w.TemplateCombo()->currentText(), QStringLiteral("Default"));
    // Without a file, "Default" holds the defaults; the file made below is
    // read by the job.
    QCOMPARE(w.TemplateRecord().Name(), QStringLiteral("Default"));
    QCOMPARE(w.TemplateRecord().startPositionX, 6);
    QVERIFY(WriteSettings(QDir(MainWindow::TemplateFolder()).filePath(QStringLiteral("Default.xml")),
                          {{QStringLiteral("start_position_x"), 40},
                           {QStringLiteral("end_position_x"), 140},
                           {QStringLiteral("end_position_y"), 300},
                           {QStringLiteral("scanline_step_x"), 5}}));
    ScanParametersPayload p;
    p.startX = 40;
    p.endX = 140;
    p.endY = 300;
    p.stepX = 5;
    const QByteArrayList start{DevicePackage::ScanParametersPackage(p), Control(VSK_CTRL_START, 1)};

    QByteArrayList sent;
    w.StartBatch(QStringLiteral("Run"), false);
    site.stamp = w.BatchRun().stamp;
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, start);
    QCOMPARE(w.TemplateRecord().Name(), QStringLiteral("Default"));
    QVERIFY(site.MeasureJob(0));
    ui.buttons.enqueue(QMessageBox::Ok); // the pause question
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, start);
    QVERIFY(site.MeasureJob(1));
    QVERIFY(site.Step(&sent));
    QVERIFY(!w.BatchActive());
    QCOMPARE(Warnings(ui, QString()), 0);
    for (int job : {1, 2})
        QCOMPARE(Records(site.JobBase(QStringLiteral("Default"), job) + QStringLiteral(".msr")), 8);
    QCOMPARE(ui.Unanswered(), 0);
}

// A template named by the batch that no longer exists stops the sequence
// at that entry; the batch stays on until the operator stops it.
void TestMainWindowBatch::templateGone()
{
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "Gone", "T3"}));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    ui.buttons.enqueue(QMessageBox::Ok);
    w.StartBatch(QStringLiteral("Run"), false);
    QByteArrayList sent;
    QVERIFY(site.Step(&sent));
    QVERIFY(site.MeasureJob());
    const int asked = ui.questions.size();
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, QByteArrayList());
    QCOMPARE(Infos(ui, asked), QStringList({"WQM: " + kPause, "WQM: Template entry not found: Gone"}));
    QVERIFY(w.BatchRunning());
    w.Form()->actionStop->trigger();
    QVERIFY(!w.BatchRunning());
    QVERIFY(!w.BatchStatus().isVisible());
}

void TestMainWindowBatch::templateGoneAtItsStep_data()
{
    QTest::addColumn<QByteArray>("replacement"); // what T2.xml becomes; empty: removed
    QTest::newRow("removed") << QByteArray();
    QTest::newRow("damaged") << QByteArray("<?xml version=\"1.0\"?>\n<Settings>\n <scan_spe");
}

// A template listed when the batch began but gone or unreadable by its step
// stops the batch there as one not listed: nothing is measured or filed
// under its name with the values of the template before it, and job 1's
// files are its own recording.
void TestMainWindowBatch::templateGoneAtItsStep()
{
    QFETCH(QByteArray, replacement);
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2", "T3"}));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    QByteArrayList sent;
    w.StartBatch(QStringLiteral("Run"), false);
    site.stamp = w.BatchRun().stamp;
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, StartFrames(0));
    const QString t2 = QDir(MainWindow::TemplateFolder()).filePath(QStringLiteral("T2.xml"));
    if (replacement.isEmpty())
        QVERIFY(QFile::remove(t2));
    else
        QVERIFY(testutil::WriteFile(t2, replacement));
    QVERIFY(site.MeasureJob(0));

    const int asked = ui.questions.size();
    ui.buttons.enqueue(QMessageBox::Ok); // the pause question
    ui.buttons.enqueue(QMessageBox::Ok); // the missing template
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, QByteArrayList());
    QCOMPARE(Infos(ui, asked),
             QStringList({"WQM: " + kPause, "WQM: Template entry not found: T2"}));
    QCOMPARE(Warnings(ui, QString()), 0);
    QVERIFY(w.BatchRunning());
    QCOMPARE(Records(site.JobBase(QStringLiteral("T1"), 1) + QStringLiteral(".msr")), 8);
    QCOMPARE(testutil::ReadFile(site.JobBase(QStringLiteral("T1"), 1) + QStringLiteral(".msr")),
             testutil::ReadFile(MainWindowFixture::DataDir() + QStringLiteral("/measure.msr")));
    const QStringList files = site.DestFiles();
    for (const QString &file : files)
        QVERIFY2(!file.contains(QStringLiteral("-T2-")), qPrintable(file));
    if (!replacement.isEmpty())
        QCOMPARE(testutil::ReadFile(t2), replacement);

    // Next finds nothing of job 2 to file, and stop ends the batch.
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, QByteArrayList());
    QCOMPARE(site.DestFiles(), files);
    w.Form()->actionStop->trigger();
    QVERIFY(!w.BatchRunning());
    QCOMPARE(ui.Unanswered(), 0);
}

void TestMainWindowBatch::nextPastAMissingTemplate_data()
{
    QTest::addColumn<QStringList>("templates");
    QTest::addColumn<bool>("areaCheck");
    QTest::newRow("a job follows") << QStringList{"T1", "Gone", "T3"} << false;
    QTest::newRow("the last job") << QStringList{"T1", "Gone"} << false;
    QTest::newRow("area check, a check follows") << QStringList{"T1", "Gone", "T3"} << true;
}

// Next at a job held for a template that is not found skips that job with
// words: nothing is sent to the idle device, nothing is filed under the
// missing name, and the batch goes on with the next job (its pause
// question first) or ends at the last one with the summary of the jobs
// that ran.
void TestMainWindowBatch::nextPastAMissingTemplate()
{
    QFETCH(QStringList, templates);
    QFETCH(bool, areaCheck);
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare(templates, false));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    CBatchStatusDlg &status = w.BatchStatus();
    auto *next = status.findChild<QAbstractButton *>(QStringLiteral("btnNext"));
    QVERIFY(next);
    w.StartBatch(QStringLiteral("Run"), areaCheck);
    site.stamp = w.BatchRun().stamp;
    QByteArrayList sent;
    QVERIFY(site.Step(&sent));
    if (areaCheck) {
        QList<qint32> received;
        QObject listening;
        QObject::connect(&w.Client(), &CZerakClient::packedReceived, &listening,
                         [&](QTcpSocket *, const QByteArray &frame) {
                             received << DecodePackage(frame).type;
                         });
        QVERIFY(site.peer->SendPackage(DevicePackage::Request(VSK_PKG_AREA_CHECK_FINISHED)));
        QVERIFY(QTest::qWaitFor(
            [&] { return received.contains(VSK_PKG_AREA_CHECK_FINISHED); }, 10000));
    } else {
        QVERIFY(site.MeasureJob(0));
    }
    ui.buttons.enqueue(QMessageBox::Ok); // the pause question
    ui.buttons.enqueue(QMessageBox::Ok); // the missing template
    QVERIFY(site.Step(&sent));
    const int asked = ui.questions.size();
    QCOMPARE(ui.questions.last().text, QStringLiteral("Template entry not found: Gone"));
    QCOMPARE(w.BatchRun().entry, 1);
    const QStringList filesBefore = site.DestFiles();
    // Held for its template, not shown as measuring, until Next.
    auto *list = status.findChild<QListWidget *>(QStringLiteral("listTemplates"));
    QVERIFY(list);
    const auto mark = [&](int i) {
        return list->item(i)->data(Qt::BackgroundRole).value<QColor>().name();
    };
    const QString entry = list->item(1)->text();
    QVERIFY2(entry.endsWith(QLatin1String(" - held: template not found")), qPrintable(entry));
    QCOMPARE(mark(1), QStringLiteral("#ffa500"));

    // Pause at such a job has nothing to hold and says so.
    auto *pause = status.findChild<QAbstractButton *>(QStringLiteral("btnPause"));
    QVERIFY(pause);
    ui.buttons.enqueue(QMessageBox::Ok);
    QVERIFY(site.Collect([&] { pause->click(); }, &sent));
    QCOMPARE(sent, QByteArrayList());
    QCOMPARE(Infos(ui, asked),
             QStringList{QStringLiteral("WQM: Job 2 (Gone) has nothing to pause: its template "
                                        "was not found. Next skips it; Stop ends the batch.")});
    QVERIFY(!pause->isChecked());
    QVERIFY(!w.BatchPaused());
    const int pausedAsked = ui.questions.size();

    const bool last = templates.size() == 2;
    ui.buttons.enqueue(QMessageBox::Ok); // the skip
    QVERIFY(site.Collect([&] { next->click(); }, &sent));
    QCOMPARE(sent, QByteArrayList());
    QCOMPARE(Infos(ui, pausedAsked),
             QStringList{last ? QStringLiteral("WQM: Job 2 (Gone) is skipped: its template was not "
                                               "found. It was the last job: the batch ends.")
                              : QStringLiteral("WQM: Job 2 (Gone) is skipped: its template was not "
                                               "found. The batch goes on with job 3 (T3).")});
    if (!last)
        ui.buttons.enqueue(QMessageBox::Ok); // the pause question before job 3
    QVERIFY(site.Step(&sent));
    for (const QString &file : site.DestFiles())
        QVERIFY2(!file.contains(QStringLiteral("-Gone-")), qPrintable(file));
    // The skipped job is not marked done beside the job that ran.
    QCOMPARE(mark(0), QStringLiteral("#00ff00"));
    QCOMPARE(mark(1), QStringLiteral("#c0c0c0"));
    QCOMPARE(list->item(1)->text() + QStringLiteral(" - held: template not found"), entry);
    if (!last)
        QCOMPARE(mark(2), QStringLiteral("#ffff00"));
    QCOMPARE(Warnings(ui, QString()), 0);
    QCOMPARE(ui.Unanswered(), 0);
    if (last) {
        QCOMPARE(sent, QByteArrayList());
        QVERIFY(!w.BatchActive());
        QVERIFY(!status.isVisible());
        // Job 1's files and the summary of that one job.
        QCOMPARE(site.DestFiles().filter(QStringLiteral("-summary.csv")).size(), 1);
        QCOMPARE(site.DestFiles().size(), filesBefore.size() + 2);
        return;
    }
    QCOMPARE(w.BatchRun().entry, 2);
    QCOMPARE(w.BatchRun().job, QStringLiteral("T3"));
    QCOMPARE(sent, areaCheck ? QByteArrayList({DevicePackage::ScanParametersPackage(
                                                   ParametersOf(kTemplates[2])),
                                               Control(VSK_CTRL_AREA, 0)})
                             : StartFrames(2));
    QCOMPARE(site.DestFiles(), filesBefore);
    w.Form()->actionStop->trigger();
    QVERIFY(!w.BatchActive());
}

void TestMainWindowBatch::editRefusalStandsAlone_data()
{
    QTest::addColumn<bool>("stepMeanwhile"); // the step runs while the refusal is open
    QTest::newRow("the step due under the refusal") << true;
    QTest::newRow("the job already held") << false;
}

// Edit Batch while a batch runs is answered by its refusal alone: a step
// that falls due while it is open (its pause question, the missing
// template) comes once it is closed, each box after the one before, and a
// job held for its missing template is not told again.
void TestMainWindowBatch::editRefusalStandsAlone()
{
    QFETCH(bool, stepMeanwhile);
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "Gone", "T3"}, false));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    QByteArrayList sent;
    w.StartBatch(QStringLiteral("Run"), false);
    site.stamp = w.BatchRun().stamp;
    QVERIFY(site.Step(&sent));
    QVERIFY(site.MeasureJob(0));
    if (!stepMeanwhile) {
        ui.buttons.enqueue(QMessageBox::Ok); // the pause question
        ui.buttons.enqueue(QMessageBox::Ok); // the missing template
        QVERIFY(site.Step(&sent));
    }
    const int asked = ui.questions.size();
    int askedUnder = -1;
    ui.buttons.enqueue(QMessageBox::Ok); // the refusal
    ui.buttons.enqueue(QMessageBox::Ok); // the pause question
    ui.buttons.enqueue(QMessageBox::Ok); // the missing template
    ui.whileAsked = [&] {
        site.f->timers.Advance(50);
        askedUnder = ui.questions.size() - asked;
    };
    w.Form()->actionEdit_Batch->trigger();
    QCOMPARE(askedUnder, 1);
    const QString refusal =
        QStringLiteral(": Batch is currently running! Stop batch processing first.");
    QCOMPARE(Infos(ui, asked),
             stepMeanwhile ? QStringList({refusal, "WQM: " + kPause,
                                          "WQM: Template entry not found: Gone"})
                           : QStringList({refusal}));
    QCOMPARE(ui.buttons.size(), stepMeanwhile ? 0 : 2);
    ui.buttons.clear();
    QVERIFY(w.BatchRunning());
    QCOMPARE(w.BatchRun().entry, 1);
    QCOMPARE(Records(site.JobBase(QStringLiteral("T1"), 1) + QStringLiteral(".msr")), 8);
    auto *list = w.BatchStatus().findChild<QListWidget *>(QStringLiteral("listTemplates"));
    QVERIFY(list);
    QCOMPARE(list->item(1)->data(Qt::BackgroundRole).value<QColor>().name(),
             QStringLiteral("#ffa500"));
    QVERIFY(list->item(1)->text().endsWith(QLatin1String(" - held: template not found")));
    w.Form()->actionStop->trigger();
    QVERIFY(!w.BatchActive());
}

void TestMainWindowBatch::colourPickedAcrossAStep_data()
{
    QTest::addColumn<bool>("nextStarts"); // job 2's start reported before the pick
    QTest::addColumn<QString>("refusal");
    QTest::newRow("job 2 started")
        << true
        << "A new measurement began while the colour dialog was open: no colour was changed.";
    QTest::newRow("job 1 ended")
        << false
        << "The results on show were counted with the template \"T1\", and \"T2\" is in force "
           "now: no colour was changed.";
}

// The colour dialog opened on a row of job 1 and answered after the batch
// went on: refused with words, and neither template file changes; the row
// painted with the colour picked before is refused the same way between
// the jobs.
void TestMainWindowBatch::colourPickedAcrossAStep()
{
    QFETCH(bool, nextStarts);
    QFETCH(QString, refusal);
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2"}, false));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    QByteArrayList sent;
    QVERIFY(site.StartFirstJob(3, &sent));
    const QMap<QString, QByteArray> templates = FolderFiles(MainWindow::TemplateFolder());
    QTableWidget *table = w.Form()->resultTable;
    QVERIFY(table->rowCount() > 0);

    bool stepped = false;
    ui.whileAsked = [&] {
        ui.buttons.enqueue(QMessageBox::Ok); // the pause question
        stepped = site.ReportEnd(true) && site.Step(&sent) && sent == StartFrames(1)
                  && (!nextStarts || site.SendSpectra(1, 2));
    };
    ui.colors.enqueue(QColor(1, 2, 3));
    ui.buttons.enqueue(QMessageBox::Ok); // the refusal
    const int asked = ui.questions.size();
    emit table->doubleClicked(table->model()->index(0, 2));
    QVERIFY(stepped);
    QCOMPARE(ui.questions.value(asked).kind, QStringLiteral("color"));
    QCOMPARE(Warnings(ui, refusal), 1);
    QCOMPARE(FolderFiles(MainWindow::TemplateFolder()), templates);
    QVERIFY(w.PickedColor() != QColor(1, 2, 3));
    QCOMPARE(ui.Unanswered(), 0);
    w.Form()->actionStop->trigger();
}

void TestMainWindowBatch::templateEditorWhileTheDeviceBegins_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("typed"); // name typed into the editor; null: kept
    QTest::newRow("edit") << "actionMeasureSettings" << QString();
    QTest::newRow("edit and rename") << "actionMeasureSettings"
                                     << "T1 renamed";
    QTest::newRow("add") << "actionAdd_Measurement_Template" << QString();
}

// The device begins a run while the template editor is open: Ok is refused
// with words before anything is written, so no file changes, appears or
// goes, the list stays, and the record keeps the values in force.
void TestMainWindowBatch::templateEditorWhileTheDeviceBegins()
{
    QFETCH(QString, action);
    QFETCH(QString, typed);
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1"}, false));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    QComboBox *combo = w.TemplateCombo();
    combo->setCurrentText(QStringLiteral("T1"));
    QCOMPARE(w.TemplateRecord().Name(), QStringLiteral("T1"));
    const QMap<QString, QByteArray> templates = FolderFiles(MainWindow::TemplateFolder());
    QStringList listed;
    for (int i = 0; i < combo->count(); ++i)
        listed << combo->itemText(i);

    bool begun = false;
    ui.dialogs.enqueue([&](QDialog *d) {
        begun = site.SendSpectra(0, 3);
        if (!typed.isNull())
            d->findChild<QLineEdit *>(QStringLiteral("templateName"))->setText(typed);
        d->findChild<QSpinBox *>(QStringLiteral("spin_light_diff"))->setValue(-300);
        d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
            ->button(QDialogButtonBox::Ok)
            ->click();
        return d->result();
    });
    ui.buttons.enqueue(QMessageBox::Ok); // the refusal
    w.findChild<QAction *>(action)->trigger();
    QVERIFY(begun);
    QCOMPARE(Warnings(ui, QStringLiteral("A measurement is running: stop it before changing the "
                                         "templates.")),
             1);
    QCOMPARE(FolderFiles(MainWindow::TemplateFolder()), templates);
    QStringList after;
    for (int i = 0; i < combo->count(); ++i)
        after << combo->itemText(i);
    QCOMPARE(after, listed);
    QCOMPARE(combo->currentText(), QStringLiteral("T1"));
    QCOMPARE(w.TemplateRecord().Name(), QStringLiteral("T1"));
    QCOMPARE(w.TemplateRecord().startPositionX, 10);
    QVERIFY(w.TemplateRecord().lightDistance != -300);

    // Once the run is over a colour goes into T1 whole, its values as they
    // were.
    QVERIFY(site.ReportEnd(true));
    QVERIFY(w.Form()->resultTable->rowCount() > 0);
    ui.colors.enqueue(QColor(1, 2, 3));
    emit w.Form()->resultTable->doubleClicked(w.Form()->resultTable->model()->index(0, 2));
    QSettings::SettingsMap t1;
    QVERIFY(LoadXmlSettings(t1, QDir(MainWindow::TemplateFolder()).filePath("T1.xml")));
    QCOMPARE(SettingsValue(t1, QStringLiteral("start_position_x")).toInt(), 10);
    QVERIFY(SettingsValue(t1, QStringLiteral("light_distance")).toInt() != -300);
    QCOMPARE(ui.Unanswered(), 0);
}

// Another template picked in the list while a job measures is refused:
// the job is evaluated with its own template throughout, so its CSV equals
// that of the next job, which measures the same spectra untouched.
void TestMainWindowBatch::templateListKeepsTheJobs()
{
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    // Strict identifies none of the flakes.
    QVERIFY(WriteSettings(QDir(MainWindow::TemplateFolder()).filePath(QStringLiteral("Strict.xml")),
                          {{QStringLiteral("scan_validation"), 10},
                           {QStringLiteral("low_light_limit"), 90},
                           {QStringLiteral("light_distance"), 100}}));
    QVERIFY(site.Prepare({"T1", "T1"}, false));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    QComboBox *list = w.TemplateCombo();
    QByteArrayList sent;
    QVERIFY(site.StartFirstJob(3, &sent));
    QCOMPARE(list->currentText(), QStringLiteral("T1"));
    const QString refused =
        QStringLiteral("A batch is running: end it before changing the templates.");
    for (int pick = 0; pick < 2; ++pick) {
        ui.buttons.enqueue(QMessageBox::Ok);
        list->setCurrentText(QStringLiteral("Strict"));
        QCOMPARE(list->currentText(), QStringLiteral("T1"));
        QCOMPARE(w.TemplateRecord().Name(), QStringLiteral("T1"));
    }
    QCOMPARE(Warnings(ui, refused), 2);
    QCOMPARE(w.Conf().TextSetting(EKey::LastTemplate), QStringLiteral("T1"));
    QVERIFY(site.SendSpectra(0, 5, 3));
    QVERIFY(site.ReportEnd(true));
    QVERIFY(site.SecondJobAlike());
    QVERIFY(!w.BatchActive());
    QCOMPARE(ui.Unanswered(), 0);
    // Once the batch is over the list is the operator's again.
    list->setCurrentText(QStringLiteral("Strict"));
    QCOMPARE(w.TemplateRecord().Name(), QStringLiteral("Strict"));
    QCOMPARE(Warnings(ui, refused), 2);
}

// Refresh pressed in the step delay, or sent by the device, would recount
// the finished job while the next step writes its files from the counts on
// show: refused, and the job's CSV is that of the same spectra measured
// untouched.
void TestMainWindowBatch::refreshBetweenJobsRefused()
{
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T1"}, false));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    QVERIFY(w.Form()->actionAnalyse_Measures_in_WQM->isChecked());
    QByteArrayList sent;
    w.StartBatch(QStringLiteral("Run"), false);
    site.stamp = w.BatchRun().stamp;
    QVERIFY(site.Step(&sent));
    QVERIFY(site.MeasureJob(0));
    ui.buttons.enqueue(QMessageBox::Ok);
    w.Form()->actionRefresh->trigger();
    QCOMPARE(Warnings(ui, QStringLiteral("A batch is running: end it before counting the "
                                         "measurement again.")),
             1);
    QVERIFY(!w.Recomputing());
    // Nor when the device asks for it.
    w.HandleDeviceControl(VSK_CTRL_REFRESH, DeviceControlPayload());
    QCOMPARE(w.RecomputeStats().records, 0);
    QCOMPARE(w.RecomputeStats().eventTurns, 0);
    QVERIFY(site.SecondJobAlike());
    QVERIFY(!w.BatchActive());
    QCOMPARE(ui.Unanswered(), 0);
}

void TestMainWindowBatch::statusBoxStaysWhileTheBatchRuns_data()
{
    QTest::addColumn<bool>("escape"); // else the window's close
    QTest::newRow("escape") << true;
    QTest::newRow("close") << false;
}

// Its Stop, Pause and Next are the batch's only controls: while the batch
// runs, Escape and the close button ask whether to stop it rather than
// put it away, and Edit Batch brings it back to the front.
void TestMainWindowBatch::statusBoxStaysWhileTheBatchRuns()
{
    QFETCH(bool, escape);
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2"}, false));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    CBatchStatusDlg &status = w.BatchStatus();
    w.StartBatch(QStringLiteral("Run"), false);
    site.stamp = w.BatchRun().stamp;
    QByteArrayList sent;
    QVERIFY(site.Step(&sent));
    QVERIFY(status.isVisible());
    const auto closeBox = [&] {
        if (escape)
            QTest::keyClick(&status, Qt::Key_Escape);
        else
            status.close();
    };
    const QString question = QStringLiteral(
        "The batch is still running: closing its status window stops it. Stop the batch?");

    ui.buttons.enqueue(QMessageBox::No);
    closeBox();
    QCOMPARE(ui.questions.last().kind, QStringLiteral("question"));
    QCOMPARE(ui.questions.last().text, question);
    QVERIFY(status.isVisible());
    QVERIFY(w.BatchRunning());

    // Hidden behind the window, or minimised: Edit Batch shows it again
    // (and says why it edits nothing).
    status.hide();
    ui.buttons.enqueue(QMessageBox::Ok);
    w.Form()->actionEdit_Batch->trigger();
    QVERIFY(status.isVisible());
    QVERIFY(w.BatchRunning());

    ui.buttons.enqueue(QMessageBox::Yes);
    QVERIFY(site.Collect(closeBox, &sent));
    QCOMPARE(ui.questions.last().text, question);
    QVERIFY(!w.BatchActive());
    QVERIFY(!status.isVisible());
    // Once the batch is over it closes without a word.
    const int asked = ui.questions.size();
    status.show();
    closeBox();
    QVERIFY(!status.isVisible());
    QCOMPARE(ui.questions.size(), asked);
    QCOMPARE(ui.Unanswered(), 0);
}

// Edit Batch during a batch brings the status box back as it stood: the
// finished job marked done, the running one current, its name shown.
void TestMainWindowBatch::editBatchKeepsTheMarks()
{
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2", "T3"}, false));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    CBatchStatusDlg &status = w.BatchStatus();
    ui.dialogs.enqueue([](QDialog *d) {
        if (auto *b = d->findChild<QAbstractButton *>(QStringLiteral("btnStartBatch")))
            b->click();
        return d->result();
    });
    w.Form()->actionEdit_Batch->trigger();
    QVERIFY(w.BatchRunning());
    site.stamp = w.BatchRun().stamp;
    QByteArrayList sent;
    QVERIFY(site.Step(&sent));
    QVERIFY(site.MeasureJob(0));
    ui.buttons.enqueue(QMessageBox::Ok); // the pause question
    QVERIFY(site.Step(&sent));
    auto *list = status.findChild<QListWidget *>(QStringLiteral("listTemplates"));
    auto *current = status.findChild<QLabel *>(QStringLiteral("lblCurTemplate"));
    QVERIFY(list && current);
    const auto marks = [&] {
        QStringList shown{current->text()};
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text() + QLatin1Char(' ')
                         + list->item(i)->data(Qt::BackgroundRole).value<QColor>().name();
        return shown;
    };
    const QStringList before = marks();
    QCOMPARE(before, QStringList({"T2", "1. T1 #00ff00", "2. T2 #ffff00", "3. T3 #000000"}));

    status.hide();
    ui.buttons.enqueue(QMessageBox::Ok); // the editor refuses while it runs
    w.Form()->actionEdit_Batch->trigger();
    QVERIFY(status.isVisible());
    QCOMPARE(marks(), before);
    QCOMPARE(status.CurrentTemplate(), 1);
    QCOMPARE(ui.Unanswered(), 0);
    w.Form()->actionStop->trigger();
}

// The status dialog's pause stops the running job (device control 2 with
// 0) and holds the batch: the job's end is neither saved nor counted and the
// next job does not start; the second press measures the job again from its
// start. Next while paused ends the job with what it measured.
void TestMainWindowBatch::pauseHoldsTheJob()
{
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2"}));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    QAction *start = w.Form()->actionStart;
    CBatchStatusDlg &status = w.BatchStatus();
    QAbstractButton *pause = status.findChild<QAbstractButton *>(QStringLiteral("btnPause"));
    QAbstractButton *next = status.findChild<QAbstractButton *>(QStringLiteral("btnNext"));
    QVERIFY(pause && next);
    const QByteArrayList startT1{DevicePackage::ScanParametersPackage(ParametersOf(kTemplates[0])),
                                 Control(VSK_CTRL_START, 1)};

    w.StartBatch(QStringLiteral("Run"), false);
    site.stamp = w.BatchRun().stamp;
    QByteArrayList sent;
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, startT1);
    QVERIFY(start->isChecked()); // the job measures

    // Job 1 measures a little; the operator pauses.
    QVERIFY(site.SendSpectra(2, 3));
    QVERIFY(site.Collect([&] { pause->click(); }, &sent));
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.last(), Control(VSK_CTRL_START, 0));
    QVERIFY(!sent.contains(Control(VSK_CTRL_START, 1)));
    QVERIFY(w.BatchPaused());
    QVERIFY(status.IsPaused());
    QVERIFY(pause->isChecked());
    QVERIFY(!start->isChecked());

    // The device stops the job: the batch holds, nothing saved or started.
    QVERIFY(site.ReportEnd(false));
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, QByteArrayList());
    QVERIFY(w.BatchRunning());
    QCOMPARE(w.BatchRun().entry, 0);
    QVERIFY(site.DestFiles().isEmpty());
    QVERIFY(status.IsPaused());

    // The second press measures job 1 again.
    QVERIFY(site.Collect([&] { pause->click(); }, &sent));
    QCOMPARE(sent, startT1);
    QVERIFY(!w.BatchPaused());
    QVERIFY(!status.IsPaused());
    QVERIFY(!pause->isChecked());
    QVERIFY(start->isChecked());
    QVERIFY(site.MeasureJob(0));
    QVERIFY(!start->isChecked()); // the end of the job shows
    ui.buttons.enqueue(QMessageBox::Ok); // the pause question
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, QByteArrayList({DevicePackage::ScanParametersPackage(ParametersOf(kTemplates[1])),
                                   Control(VSK_CTRL_START, 1)}));
    QCOMPARE(w.BatchRun().entry, 1);
    // Job 1's measurement is the second run alone.
    const QString job1 = site.JobBase(QStringLiteral("T1"), 1) + QStringLiteral(".msr");
    QCOMPARE(testutil::ReadFile(job1),
             testutil::ReadFile(MainWindowFixture::DataDir() + QStringLiteral("/measure.msr")));
    CRecordReader reader;
    QVERIFY(reader.Open(job1));
    CSpectrum record;
    int index = 0, yFrom = 0, yTo = 0, x = 0, records = 0;
    while (reader.ReadRecord(&record, &index, &yFrom, &yTo, &x))
        ++records;
    QCOMPARE(records, 8);

    // Job 2 paused and stopped, then next: it ends with what it measured,
    // and the batch ends with its summary.
    QVERIFY(site.SendSpectra(1, 4));
    QVERIFY(site.Collect([&] { pause->click(); }, &sent));
    QCOMPARE(sent.last(), Control(VSK_CTRL_START, 0));
    QVERIFY(site.ReportEnd(false));
    QVERIFY(site.Step(&sent));
    QCOMPARE(w.BatchRun().entry, 1);
    QVERIFY(site.Collect([&] { next->click(); }, &sent));
    QCOMPARE(sent, QByteArrayList()); // nothing left to stop on the device
    QVERIFY(!w.BatchPaused());
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, QByteArrayList());
    QVERIFY(!w.BatchRunning());
    QVERIFY(!status.IsPaused());
    QVERIFY(QFileInfo(site.JobBase(QStringLiteral("T2"), 2) + QStringLiteral(".csv")).size() > 0);
    QVERIFY(QFileInfo::exists(QStringLiteral("%1/Run(%2)-summary.csv").arg(site.dest, site.stamp)));
    QCOMPARE(w.BatchResults().Files().size(), 2);
}

void TestMainWindowBatch::holdWhileTheJobStops_data()
{
    QTest::addColumn<QString>("means");
    QTest::addColumn<int>("job");    // the job held, from 0 (the batch has two)
    QTest::addColumn<int>("before"); // presses before the device reports the stop
    QTest::addColumn<int>("after");  // and after it
    QTest::newRow("status dialog, once each side") << "dialog" << 0 << 1 << 1;
    QTest::newRow("status dialog, twice fast, last job") << "dialog" << 1 << 2 << 0;
    QTest::newRow("status dialog, three times fast") << "dialog" << 0 << 3 << 1;
    QTest::newRow("tool bar, once each side") << "tool bar" << 0 << 1 << 1;
    QTest::newRow("btnStart, twice fast, last job") << "btnStart" << 1 << 2 << 0;
    QTest::newRow("device control 2, once each side, last job") << "device" << 1 << 1 << 1;
    QTest::newRow("device control 2, twice fast") << "device" << 0 << 2 << 0;
}

// A job is held (the status dialog's pause, the start toggle of the tool
// bar or of the button row, or the device's control 2) and let go on again,
// the presses as fast as the operator likes: the device stops the job and
// reports that only some hundreds of milliseconds later. The stopped run is
// never saved, counted, marked done or saved automatically, nothing starts
// before its end is in, and the job measured again holds its whole new run.
void TestMainWindowBatch::holdWhileTheJobStops()
{
    QFETCH(QString, means);
    QFETCH(int, job);
    QFETCH(int, before);
    QFETCH(int, after);
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2"}, false));
    MainWindow &w = site.W();
    QTemporaryDir autosave;
    QVERIFY(autosave.isValid());
    w.Conf().SetValue(QStringLiteral("autosave_single_measurement"), true, false);
    w.Conf().SetValue(QStringLiteral("autosave_folder"), autosave.path(), false);
    QAction *start = w.Form()->actionStart;
    CBatchStatusDlg &status = w.BatchStatus();
    auto *pause = status.findChild<QAbstractButton *>(QStringLiteral("btnPause"));
    QVERIFY(pause);
    int presses = 0;
    const auto press = [&] {
        const bool hold = presses++ % 2 == 0;
        if (means == QLatin1String("dialog"))
            pause->click();
        else if (means == QLatin1String("tool bar"))
            start->trigger();
        else if (means == QLatin1String("btnStart"))
            w.Form()->btnStart->click();
        else
            QVERIFY(site.Send(DevicePackage::DeviceControlPackage(VSK_CTRL_START, hold ? 0 : 1,
                                                                  QString())));
    };
    const auto held = [&](bool yes) {
        return w.BatchPaused() == yes && status.IsPaused() == yes && pause->isChecked() == yes
               && start->isChecked() == !yes;
    };

    w.StartBatch(QStringLiteral("Run"), false);
    site.stamp = w.BatchRun().stamp;
    QByteArrayList sent;
    QVERIFY(site.Step(&sent));
    if (job == 1) {
        QVERIFY(site.MeasureJob(0));
        site.f->ui.buttons.enqueue(QMessageBox::Ok); // the pause question
        QVERIFY(site.Step(&sent));
    }
    QCOMPARE(sent, StartFrames(job));
    QVERIFY(held(false));

    // The job measures a while; then the presses before the device's end.
    QVERIFY(site.SendSpectra(job, 5));
    QVERIFY(site.Collect(
        [&] {
            for (int k = 0; k < before; ++k)
                press();
        },
        &sent));
    QCOMPARE(sent, StartFrames(job, 0));
    QVERIFY(held(before % 2 == 1));
    // The device takes its time to stop: nothing starts meanwhile.
    QVERIFY(site.Collect([&] { site.f->timers.Advance(400); }, &sent));
    QCOMPARE(sent, QByteArrayList());

    const QStringList filesBefore = site.DestFiles();
    QCOMPARE(filesBefore.size(), 2 * job); // a measurement and a table a job
    QCOMPARE(AutoSaved(autosave.path()), job);
    QVERIFY(site.ReportEnd(false));
    QVERIFY(site.Step(&sent));
    // The stopped run's end is thrown away: no file, no count, no mark.
    QCOMPARE(site.DestFiles(), filesBefore);
    QCOMPARE(AutoSaved(autosave.path()), job);
    QVERIFY(w.BatchRunning());
    QCOMPARE(w.BatchRun().entry, job);
    QVERIFY(!MarkedDone(status, job));
    QCOMPARE(w.BatchResults().Files().size(), job);
    if (before % 2 == 0) {
        // Let go on before the end came: the job starts again now.
        QCOMPARE(sent, StartFrames(job));
        QVERIFY(held(false));
    } else {
        QCOMPARE(sent, QByteArrayList());
        QVERIFY(held(true));
        for (int k = 0; k < after; ++k)
            QVERIFY(site.Collect(press, &sent));
        QCOMPARE(sent, StartFrames(job));
        QVERIFY(held(false));
    }

    // The job's new run is the job.
    QVERIFY(site.SendSpectra(job, 9));
    QVERIFY(site.ReportEnd(true));
    if (job == 0)
        site.f->ui.buttons.enqueue(QMessageBox::Ok); // the pause question
    QVERIFY(site.Step(&sent));
    const QString name = QString::fromLatin1(kTemplates[job].name);
    QCOMPARE(Records(site.JobBase(name, job + 1) + QStringLiteral(".msr")), 9);
    QCOMPARE(w.BatchResults().Files().size(), job + 1);
    QCOMPARE(AutoSaved(autosave.path()), job + 1);
    if (job == 0) {
        QCOMPARE(sent, StartFrames(1));
        w.Form()->actionStop->trigger();
        return;
    }
    // The last job's end ends the batch, with every job in the summary.
    QCOMPARE(sent, QByteArrayList());
    QVERIFY(!w.BatchRunning());
    QCOMPARE(Records(site.JobBase(QStringLiteral("T1"), 1) + QStringLiteral(".msr")), 8);
    QCOMPARE(w.BatchResults().Files().size(), 2);
    // Two jobs' measurements and tables, the summary and its statistics.
    QCOMPARE(site.DestFiles().size(), 2 * 2 + 2);
    QVERIFY(QFileInfo::exists(QStringLiteral("%1/Run(%2)-summary.csv").arg(site.dest, site.stamp)));
}

// The device mirrors a start on its own panel (the start toggle checked
// by a UI sync) while a held job stops: the hold stays, and the stopped
// run is not taken for the job.
void TestMainWindowBatch::mirroredStartKeepsTheHold()
{
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2"}, false));
    MainWindow &w = site.W();
    auto *pause = w.BatchStatus().findChild<QAbstractButton *>(QStringLiteral("btnPause"));
    QVERIFY(pause);
    w.StartBatch(QStringLiteral("Run"), false);
    site.stamp = w.BatchRun().stamp;
    QByteArrayList sent;
    QVERIFY(site.Step(&sent));
    QVERIFY(site.SendSpectra(0, 5));
    QVERIFY(site.Collect([&] { pause->click(); }, &sent));
    QCOMPARE(sent.value(sent.size() - 1), Control(VSK_CTRL_START, 0));
    QVERIFY(site.Send(DevicePackage::UiSyncPackage(QStringLiteral("btnStart"), false, 0,
                                                   VSK_UI_CHECK)));
    QVERIFY(w.BatchPaused());
    QVERIFY(site.ReportEnd(false));
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, QByteArrayList());
    QVERIFY(site.DestFiles().isEmpty());
    QCOMPARE(w.BatchRun().entry, 0);
    QVERIFY(w.BatchPaused());
    QVERIFY(w.BatchStatus().IsPaused());
    QVERIFY(site.Collect([&] { pause->click(); }, &sent));
    QCOMPARE(sent, StartFrames(0));
    w.Form()->actionStop->trigger();
    QVERIFY(!w.BatchRunning());
}

// A device that pauses the job it is asked to stop, and reports no end:
// going on asks it to start again at once (here it reports that it
// continues the run, which is then the job's), and next asks it to end the
// job, which is then saved with what it measured.
void TestMainWindowBatch::deviceThatPausesTheJob()
{
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2"}, false));
    MainWindow &w = site.W();
    CBatchStatusDlg &status = w.BatchStatus();
    auto *pause = status.findChild<QAbstractButton *>(QStringLiteral("btnPause"));
    auto *next = status.findChild<QAbstractButton *>(QStringLiteral("btnNext"));
    QVERIFY(pause && next);
    w.StartBatch(QStringLiteral("Run"), false);
    site.stamp = w.BatchRun().stamp;
    QByteArrayList sent;
    QVERIFY(site.Step(&sent));
    QVERIFY(site.SendSpectra(0, 5));

    // Held and let go on before the device answers; it pauses.
    QVERIFY(site.Collect(
        [&] {
            pause->click();
            pause->click();
        },
        &sent));
    QCOMPARE(sent.value(sent.size() - 1), Control(VSK_CTRL_START, 0));
    QVERIFY(!sent.contains(Control(VSK_CTRL_START, 1)));
    QVERIFY(site.Send(DevicePackage::Request(VSK_PKG_MEASURE_PAUSED)));
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, StartFrames(0));
    QVERIFY(!w.BatchPaused());
    QVERIFY(site.Send(DevicePackage::Request(VSK_PKG_MEASURE_CONTINUED)));
    QVERIFY(site.SendSpectra(0, 4, 5));
    QVERIFY(site.ReportEnd(true));
    site.f->ui.buttons.enqueue(QMessageBox::Ok); // the pause question
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, StartFrames(1));
    QCOMPARE(Records(site.JobBase(QStringLiteral("T1"), 1) + QStringLiteral(".msr")), 9);

    // Held, paused on the device, then next: the device ends the job.
    QVERIFY(site.SendSpectra(1, 3));
    QVERIFY(site.Collect([&] { pause->click(); }, &sent));
    QVERIFY(site.Send(DevicePackage::Request(VSK_PKG_MEASURE_PAUSED)));
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, QByteArrayList());
    QVERIFY(status.IsPaused());
    QVERIFY(site.Collect([&] { next->click(); }, &sent));
    QCOMPARE(sent, QByteArrayList({Control(VSK_CTRL_STOP, 0)}));
    QVERIFY(!status.IsPaused());
    QVERIFY(site.ReportEnd(false));
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, QByteArrayList());
    QVERIFY(!w.BatchRunning());
    QCOMPARE(Records(site.JobBase(QStringLiteral("T2"), 2) + QStringLiteral(".msr")), 3);
    QCOMPARE(w.BatchResults().Files().size(), 2);
}

// The operator pauses as the job completes: the device reports the job
// finished rather than stopped. The job is whole: it is saved and counted,
// the hold is over, and the batch goes on.
void TestMainWindowBatch::pauseAsTheJobCompletes()
{
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2"}, false));
    MainWindow &w = site.W();
    auto *pause = w.BatchStatus().findChild<QAbstractButton *>(QStringLiteral("btnPause"));
    QVERIFY(pause);
    QByteArrayList sent;
    QVERIFY(site.StartFirstJob(8, &sent));
    QVERIFY(site.Collect([&] { pause->click(); }, &sent));
    QCOMPARE(sent, StartFrames(0, 0));
    QVERIFY(site.ReportEnd(true));
    site.f->ui.buttons.enqueue(QMessageBox::Ok); // the pause question
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, StartFrames(1));
    QCOMPARE(w.BatchRun().entry, 1);
    QVERIFY(MarkedDone(w.BatchStatus(), 0));
    QCOMPARE(Records(site.JobBase(QStringLiteral("T1"), 1) + QStringLiteral(".msr")), 8);
    QVERIFY(!w.BatchPaused());
    QVERIFY(!w.BatchStatus().IsPaused());
    QVERIFY(w.Form()->actionStart->isChecked());
    w.Form()->actionStop->trigger();
}

// A device asked to go on with the job it paused first ends the paused run
// and then starts the job anew: the paused run is not the job, the new run
// is, and the batch steps on once, after the new run's end.
void TestMainWindowBatch::restartAnsweredByEndingThePausedRun()
{
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2"}, false));
    MainWindow &w = site.W();
    QVERIFY(site.AutoSaveOn());
    auto *pause = w.BatchStatus().findChild<QAbstractButton *>(QStringLiteral("btnPause"));
    QVERIFY(pause);
    QByteArrayList sent;
    QVERIFY(site.StartFirstJob(5, &sent));
    QVERIFY(site.Collect([&] { pause->click(); }, &sent));
    QVERIFY(site.Send(DevicePackage::Request(VSK_PKG_MEASURE_PAUSED)));
    QVERIFY(w.BatchPaused());
    QVERIFY(site.Collect([&] { pause->click(); }, &sent));
    QCOMPARE(sent, StartFrames(0));

    QVERIFY(site.ReportEnd(false)); // the paused run's end
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, QByteArrayList());
    QCOMPARE(w.BatchRun().entry, 0);
    QVERIFY(site.DestFiles().isEmpty());
    QCOMPARE(AutoSaved(site.autosave.path()), 0);
    QVERIFY(w.Form()->actionStart->isChecked()); // the job is about to measure

    QVERIFY(site.SendSpectra(0, 7));
    QVERIFY(site.ReportEnd(true));
    site.f->ui.buttons.enqueue(QMessageBox::Ok); // the pause question
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, StartFrames(1));
    QCOMPARE(Records(site.JobBase(QStringLiteral("T1"), 1) + QStringLiteral(".msr")), 7);
    QCOMPARE(AutoSaved(site.autosave.path()), 1);
    QCOMPARE(w.BatchResults().Files().size(), 1);
    // Job 2 runs as its own.
    QVERIFY(site.SendSpectra(1, 4));
    QVERIFY(site.ReportEnd(true));
    QVERIFY(site.Step(&sent));
    QVERIFY(!w.BatchRunning());
    QCOMPARE(Records(site.JobBase(QStringLiteral("T2"), 2) + QStringLiteral(".msr")), 4);
}

// A device that never reports the stop of a held job: the presses go on as
// before meanwhile, and once the device's time is up the batch ends with a
// message, the device is told to stop, and a late report saves nothing.
void TestMainWindowBatch::stopNeverReported()
{
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2"}, false));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    QVERIFY(site.AutoSaveOn());
    auto *pause = w.BatchStatus().findChild<QAbstractButton *>(QStringLiteral("btnPause"));
    auto *next = w.BatchStatus().findChild<QAbstractButton *>(QStringLiteral("btnNext"));
    QVERIFY(pause && next);
    QByteArrayList sent;
    QVERIFY(site.StartFirstJob(5, &sent));
    QVERIFY(site.Collect([&] { pause->click(); }, &sent));
    QCOMPARE(sent, StartFrames(0, 0));
    QVERIFY(site.Collect([&] { site.f->timers.Advance(CBatchJob::kStopTimeoutMs / 2); }, &sent));
    QCOMPARE(sent, QByteArrayList());
    QVERIFY(w.BatchRunning());
    // Next asks the device to end the job, with a time of its own.
    QVERIFY(site.Collect([&] { next->click(); }, &sent));
    QCOMPARE(sent, QByteArrayList({Control(VSK_CTRL_STOP, 0)}));
    QVERIFY(site.Collect([&] { site.f->timers.Advance(CBatchJob::kStopTimeoutMs - 1); }, &sent));
    QVERIFY(w.BatchRunning());
    ui.buttons.enqueue(QMessageBox::Ok);
    // The window is idle before the operator is told, and the device's
    // late spectra and end, arriving while the box is open, are neither a
    // job nor a plain measurement.
    bool idleWhenTold = false;
    const QByteArray recording = testutil::ReadFile(MainWindowFixture::DataDir()
                                                    + QStringLiteral("/measure.msr"));
    ui.whileAsked = [&] {
        idleWhenTold = !w.MeasuringOnDevice() && w.ScanActive() == 0 && !w.BatchActive();
        QVERIFY(site.SendSpectra(0, 2, 5));
        QVERIFY(site.ReportEnd(false));
    };
    QVERIFY(site.Collect([&] { site.f->timers.Advance(1); }, &sent));
    QVERIFY(!ui.whileAsked);
    QVERIFY(idleWhenTold);
    QCOMPARE(sent, QByteArrayList({Control(VSK_CTRL_STOP, 0)}));
    QCOMPARE(Warnings(ui, QStringLiteral("The batch was stopped at job 1: The device did not "
                                         "report the end of the job.\nThe files of the "
                                         "finished jobs are kept.")),
             1);
    QVERIFY(!w.BatchRunning());
    QVERIFY(!w.BatchStatus().isVisible());
    QVERIFY(!w.Form()->actionStart->isChecked());
    site.f->timers.Advance(50);
    QVERIFY(site.DestFiles().isEmpty());
    QCOMPARE(AutoSaved(site.autosave.path()), 0);
    QVERIFY(testutil::ReadFile(MainWindowFixture::DataDir() + QStringLiteral("/measure.msr"))
            == recording);
    // What the device measures next is a plain measurement again.
    QVERIFY(site.MeasureJob(1));
    QCOMPARE(AutoSaved(site.autosave.path()), 1);
}

// Job 2's start is never reported: the batch ends with job 1's files kept,
// the device is told to stop, and the job's late run, should it begin
// after all, is stopped again and neither counted nor saved.
void TestMainWindowBatch::startNeverReported()
{
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2", "T3"}, false));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    QVERIFY(site.AutoSaveOn());
    QByteArrayList sent;
    QVERIFY(site.RunFirstJob(&sent));
    QCOMPARE(sent.size(), 2); // job 2's template and start
    QVERIFY(w.BatchRunning());
    const QStringList job1 = site.DestFiles();
    QCOMPARE(job1.size(), 2);
    QVERIFY(site.Collect([&] { QVERIFY(site.PassAlive(CBatchJob::kStartTimeoutMs - 1)); }, &sent));
    QCOMPARE(sent, QByteArrayList());
    QVERIFY(w.BatchRunning());
    QVERIFY(w.Form()->actionStart->isChecked());
    ui.buttons.enqueue(QMessageBox::Ok);
    QVERIFY(site.Collect([&] { site.f->timers.Advance(1); }, &sent));
    QCOMPARE(sent, QByteArrayList({Control(VSK_CTRL_STOP, 0)}));
    QCOMPARE(Warnings(ui, QStringLiteral("The batch was stopped at job 2: The device did not "
                                         "report the start of the job.\nThe files of the "
                                         "finished jobs are kept.")),
             1);
    QVERIFY(!w.BatchRunning());
    QVERIFY(!w.BatchStatus().isVisible());
    QVERIFY(!w.Form()->actionStart->isChecked());

    // The late run: stopped again, nothing of it taken.
    const int rows = w.Form()->resultTable->rowCount();
    const QByteArray recording =
        testutil::ReadFile(MainWindowFixture::DataDir() + QStringLiteral("/measure.msr"));
    QVERIFY(site.Collect([&] { QVERIFY(site.SendSpectra(1, 4)); }, &sent));
    QCOMPARE(sent, QByteArrayList({Control(VSK_CTRL_STOP, 0)}));
    QVERIFY(site.ReportEnd(false));
    site.f->timers.Advance(50);
    QCOMPARE(w.Form()->resultTable->rowCount(), rows);
    QVERIFY(!w.MeasuringOnDevice());
    QVERIFY(testutil::ReadFile(MainWindowFixture::DataDir() + QStringLiteral("/measure.msr"))
            == recording);
    QCOMPARE(site.DestFiles(), job1);
    QCOMPARE(AutoSaved(site.autosave.path()), 1); // job 1's
    QCOMPARE(ui.Unanswered(), 0);
    // What the device measures next is a plain measurement again.
    QVERIFY(site.MeasureJob(1));
    QCOMPARE(AutoSaved(site.autosave.path()), 2);
}

// The template of a held job is gone from the list when the job is to be
// measured again: the operator is told, the job stays held with nothing
// running, and Next ends it with what it measured.
void TestMainWindowBatch::restartMeetsAMissingTemplate()
{
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2"}, false));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    CBatchStatusDlg &status = w.BatchStatus();
    QAbstractButton *pause = nullptr;
    QAbstractButton *next = nullptr;
    QByteArrayList sent;
    QVERIFY(site.HoldFirstJob(&pause, &next, &sent));
    QVERIFY(site.Step(&sent));
    QComboBox *combo = w.TemplateCombo();
    combo->removeItem(combo->findText(QStringLiteral("T1")));

    const int asked = ui.questions.size();
    ui.buttons.enqueue(QMessageBox::Ok);
    QVERIFY(site.Collect([&] { pause->click(); }, &sent));
    QCOMPARE(sent, QByteArrayList());
    QCOMPARE(Infos(ui, asked), QStringList({"WQM: Template entry not found: T1"}));
    QVERIFY(w.BatchRunning());
    QVERIFY(w.BatchPaused());
    QVERIFY(status.IsPaused());
    QVERIFY(pause->isChecked());
    QVERIFY(!w.Form()->actionStart->isChecked());

    ui.buttons.enqueue(QMessageBox::Ok); // the pause question
    QVERIFY(site.Collect([&] { next->click(); }, &sent));
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, StartFrames(1));
    QCOMPARE(Records(site.JobBase(QStringLiteral("T1"), 1) + QStringLiteral(".msr")), 3);
    QVERIFY(!w.BatchPaused());
    w.Form()->actionStop->trigger();
}

// A held job started again and then ended with Next before the device
// reported the start: the job is saved as itself. When the next job's
// template is missing, that job is an ordinary one that did not start: the
// operator's Next never files job 1's records as job 2's.
void TestMainWindowBatch::restartMarkEndsWithItsStart()
{
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2"}, false));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    QAbstractButton *pause = nullptr;
    QAbstractButton *next = nullptr;
    QByteArrayList sent;
    QVERIFY(site.HoldFirstJob(&pause, &next, &sent));
    QVERIFY(site.Collect([&] { pause->click(); }, &sent));
    QCOMPARE(sent, StartFrames(0));
    QVERIFY(site.Collect([&] { next->click(); }, &sent));
    QCOMPARE(sent, QByteArrayList({Control(VSK_CTRL_STOP, 0)}));
    QVERIFY(site.SendSpectra(0, 4));
    QVERIFY(site.ReportEnd(true));
    QComboBox *combo = w.TemplateCombo();
    combo->removeItem(combo->findText(QStringLiteral("T2")));

    const int asked = ui.questions.size();
    ui.buttons.enqueue(QMessageBox::Ok); // the pause question
    ui.buttons.enqueue(QMessageBox::Ok); // the missing template
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, QByteArrayList());
    QCOMPARE(Infos(ui, asked), QStringList({"WQM: " + kPause, "WQM: Template entry not found: T2"}));
    QCOMPARE(Records(site.JobBase(QStringLiteral("T1"), 1) + QStringLiteral(".msr")), 4);
    QVERIFY(w.BatchRunning());
    QVERIFY(!w.BatchPaused());
    QVERIFY(!pause->isChecked());

    // Next skips job 2, the last: the batch ends with job 1's summary and
    // nothing filed as job 2.
    const QStringList files = site.DestFiles();
    ui.buttons.enqueue(QMessageBox::Ok); // the skip
    QVERIFY(site.Collect([&] { next->click(); }, &sent));
    QCOMPARE(sent, QByteArrayList());
    QVERIFY(site.Step(&sent));
    QVERIFY(!w.BatchActive());
    const QStringList after = site.DestFiles();
    QCOMPARE(after.size(), files.size() + 2);
    QCOMPARE(after.filter(QStringLiteral("-summary")).size(), 2);
    QCOMPARE(after.filter(QStringLiteral("-T2-")), QStringList());
    QCOMPARE(ui.Unanswered(), 0);
}

void TestMainWindowBatch::heldJobWhenTheBatchEnds_data()
{
    QTest::addColumn<QString>("means");
    QTest::addColumn<bool>("held");
    QTest::addColumn<int>("autosaved"); // measurements saved automatically in the end
    QTest::newRow("link lost while the job stops") << "link lost" << true << 0;
    QTest::newRow("disconnect while the job stops") << "disconnect" << true << 0;
    QTest::newRow("Stop before the stop report") << "Stop" << true << 0;
    QTest::newRow("status dialog's stop before the stop report") << "cancel" << true << 0;
    QTest::newRow("Stop, then the link lost before the stop report")
        << "Stop, link lost" << true << 0;
    QTest::newRow("link lost while the job measures") << "link lost" << false << 1;
    QTest::newRow("status dialog's stop: the measurement goes on") << "cancel" << false << 1;
    QTest::newRow("Stop while the job measures") << "Stop" << false << 1;
}

// The batch ends while its job is held and the device has not yet
// reported the stop: the held job's run is neither saved as a job nor
// saved automatically, also when its end comes after the batch is over.
// A job that measures is kept as a plain measurement, as before, named by
// the job's template and start.
void TestMainWindowBatch::heldJobWhenTheBatchEnds()
{
    QFETCH(QString, means);
    QFETCH(bool, held);
    QFETCH(int, autosaved);
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2"}, false));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    QVERIFY(site.AutoSaveOn());
    auto *pause = w.BatchStatus().findChild<QAbstractButton *>(QStringLiteral("btnPause"));
    QVERIFY(pause);
    QByteArrayList sent;
    QVERIFY(site.StartFirstJob(5, &sent));
    if (held) {
        QVERIFY(site.Collect([&] { pause->click(); }, &sent));
        QCOMPARE(sent, StartFrames(0, 0));
    }

    ui.buttons.enqueue(QMessageBox::Ok);
    if (means == QLatin1String("Stop, link lost")) {
        // The batch is over before the device dies: the held run is still
        // not kept, and nothing tells of spectra kept.
        w.Form()->actionStop->trigger();
        QVERIFY(!w.BatchActive());
        QVERIFY(w.MeasuringOnDevice());
        site.peer->answerDiscovery = false;
        site.peer->CloseClient();
        QVERIFY(QTest::qWaitFor([&] { return !w.Client().IsConnected(); }, 10000));
        site.f->timers.Advance(1000);
        QVERIFY(!w.Link().Up());
        QVERIFY(!w.MeasuringOnDevice());
        QCOMPARE(Warnings(ui, QStringLiteral("The device is no longer connected")), 0);
        ui.buttons.clear();
    } else if (means == QLatin1String("link lost")) {
        site.peer->answerDiscovery = false;
        site.peer->CloseClient();
        QVERIFY(QTest::qWaitFor([&] { return !w.Client().IsConnected(); }, 10000));
        site.f->timers.Advance(1000); // supervision finds the link gone
        QVERIFY(!w.Link().Up());
    } else if (means == QLatin1String("disconnect")) {
        w.Form()->actionConnect_Vesk->trigger();
        QVERIFY(!w.Link().Up());
    } else if (means == QLatin1String("Stop")) {
        w.Form()->actionStop->trigger();
    } else {
        emit w.BatchStatus().CancelBatchStatus();
    }
    QVERIFY(!w.BatchRunning());
    if (w.Link().Up()) {
        // The device's report of the run comes after the batch's end.
        QVERIFY(site.SendSpectra(0, 2, 5));
        QVERIFY(site.ReportEnd(false));
    }
    site.f->timers.Advance(50);
    QVERIFY(site.DestFiles().isEmpty());
    const QStringList saved = AutoSavedNames(site.autosave.path());
    QCOMPARE(saved.size(), autosaved);
    const QRegularExpression named(QStringLiteral("^T1-\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.msr$"));
    for (const QString &name : saved)
        QVERIFY2(named.match(name).hasMatch(), qPrintable(name));
}

void TestMainWindowBatch::nextEndsTheJob_data()
{
    QTest::addColumn<QStringList>("presses");
    QTest::newRow("next twice fast") << QStringList{"next", "next"};
    QTest::newRow("pause, then next") << QStringList{"pause", "next"};
    QTest::newRow("pause twice, then next") << QStringList{"pause", "pause", "next"};
}

// Next ends the running job early, before the device has reported the end
// of it, also a job held a moment ago: the job is saved with what it
// measured, once, and the batch goes on with the next job.
void TestMainWindowBatch::nextEndsTheJob()
{
    QFETCH(QStringList, presses);
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2", "T3"}, false));
    MainWindow &w = site.W();
    CBatchStatusDlg &status = w.BatchStatus();
    auto *pause = status.findChild<QAbstractButton *>(QStringLiteral("btnPause"));
    auto *next = status.findChild<QAbstractButton *>(QStringLiteral("btnNext"));
    QVERIFY(pause && next);
    w.StartBatch(QStringLiteral("Run"), false);
    site.stamp = w.BatchRun().stamp;
    QByteArrayList sent;
    QVERIFY(site.Step(&sent));
    QVERIFY(site.SendSpectra(0, 6));
    QVERIFY(site.Collect(
        [&] {
            for (const QString &p : presses)
                (p == QLatin1String("pause") ? pause : next)->click();
        },
        &sent));
    QCOMPARE(sent.value(sent.size() - 1), Control(VSK_CTRL_STOP, 0));
    QVERIFY(!sent.contains(Control(VSK_CTRL_START, 1)));
    QVERIFY(!w.BatchPaused());
    QVERIFY(!status.IsPaused());
    QVERIFY(site.ReportEnd(false));
    site.f->ui.buttons.enqueue(QMessageBox::Ok); // the pause question
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, StartFrames(1));
    QCOMPARE(w.BatchRun().entry, 1);
    QVERIFY(MarkedDone(status, 0));
    QCOMPARE(Records(site.JobBase(QStringLiteral("T1"), 1) + QStringLiteral(".msr")), 6);
    QCOMPARE(site.DestFiles().size(), 2);
    // Nothing else follows from the presses.
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent, QByteArrayList());
    QCOMPARE(w.BatchRun().entry, 1);
    w.Form()->actionStop->trigger();
    QVERIFY(!w.BatchRunning());
}

// An area check runs the templates' scan areas one after another, moves on
// with the device's report, and saves nothing; its cancel stops the device's
// check.
void TestMainWindowBatch::areaCheckSavesNothing()
{
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2", "T3"}));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    ui.buttons.enqueue(QMessageBox::Ok);
    ui.buttons.enqueue(QMessageBox::Ok);
    w.StartBatch(QStringLiteral("Run"), true);
    QVERIFY(w.AreaCheckRunning());
    QVERIFY(!w.BatchRunning());
    QVERIFY(w.BatchStatus().isVisible());
    for (int job = 0; job < 2; ++job) {
        QByteArrayList sent;
        QVERIFY(site.Step(&sent));
        QCOMPARE(sent, QByteArrayList({DevicePackage::ScanParametersPackage(
                                           ParametersOf(kTemplates[job])),
                                       Control(VSK_CTRL_AREA, 0)}));
        QList<qint32> received;
        QObject listening;
        QObject::connect(&w.Client(), &CZerakClient::packedReceived, &listening,
                         [&](QTcpSocket *, const QByteArray &frame) {
                             received << DecodePackage(frame).type;
                         });
        QVERIFY(site.peer->SendPackage(DevicePackage::Request(VSK_PKG_AREA_CHECK_FINISHED)));
        QVERIFY(QTest::qWaitFor(
            [&] { return received.contains(VSK_PKG_AREA_CHECK_FINISHED); }, 10000));
    }
    QByteArrayList sent;
    QVERIFY(site.Collect([&] { emit w.BatchStatus().CancelBatchStatus(); }, &sent));
    QCOMPARE(sent, QByteArrayList({Control(VSK_CTRL_AREA, 1)}));
    QVERIFY(!w.AreaCheckRunning());
    QVERIFY(!w.BatchStatus().isVisible());
    QVERIFY(site.DestFiles().isEmpty());
}

void TestMainWindowBatch::editorStartsTheBatch_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("areaCheck");
    QTest::newRow("Start Batch") << "btnStartBatch" << false;
    QTest::newRow("Test Batch Area") << "btnStartAreaCheck" << true;
}

// The edit-batch action runs the editor; its start buttons start the batch
// shown, and the status dialog lists the batch's entries. The batch file,
// not changed in the editor, keeps its bytes: a batch without a pause text
// pauses with the one the editor shows for it, which is not written back.
void TestMainWindowBatch::editorStartsTheBatch()
{
    QFETCH(QString, button);
    QFETCH(bool, areaCheck);
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2"}));
    const QString file = QDir(MainWindow::BatchFolder()).filePath(QStringLiteral("Run.xml"));
    const QByteArray stored = testutil::ReadFile(file).replace(kPause.toUtf8(), QByteArray());
    QVERIFY(stored.contains("<pause_message></pause_message>"));
    QVERIFY(testutil::WriteFile(file, stored));
    MainWindow &w = site.W();
    QString shown;
    site.f->ui.dialogs.enqueue([&](QDialog *d) {
        shown = d->objectName();
        if (auto *b = d->findChild<QAbstractButton *>(button))
            b->click();
        return d->result();
    });
    w.Form()->actionEdit_Batch->trigger();
    QCOMPARE(shown, QStringLiteral("EditBatchDlg"));
    QCOMPARE(w.BatchRunning(), !areaCheck);
    QCOMPARE(w.AreaCheckRunning(), areaCheck);
    QCOMPARE(w.BatchRun().name, QStringLiteral("Run"));
    auto *list = w.BatchStatus().findChild<QListWidget *>(QStringLiteral("listTemplates"));
    QVERIFY(list);
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QStringLiteral("1. T1"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("2. T2"));
    QCOMPARE(testutil::ReadFile(file), stored);

    // A second edit while it runs is refused.
    const int asked = site.f->ui.questions.size();
    w.Form()->actionEdit_Batch->trigger();
    QCOMPARE(Infos(site.f->ui, asked),
             QStringList({areaCheck ? QStringLiteral(": Batch area check is currently running! "
                                                     "Stop batch area check first.")
                                    : QStringLiteral(": Batch is currently running! Stop batch "
                                                     "processing first.")}));
    QCOMPARE(site.f->ui.dialogs.size(), 0);
    if (areaCheck)
        return;

    // Before job 2 the batch pauses with the editor's text for it.
    site.stamp = w.BatchRun().stamp;
    QByteArrayList sent;
    QVERIFY(site.Step(&sent));
    QVERIFY(site.MeasureJob(0));
    const int beforeJob2 = site.f->ui.questions.size();
    site.f->ui.buttons.enqueue(QMessageBox::Ok);
    QVERIFY(site.Step(&sent));
    QCOMPARE(Infos(site.f->ui, beforeJob2), QStringList{"WQM: Click Ok to continue..."});
    QCOMPARE(testutil::ReadFile(file), stored);
    w.Form()->actionStop->trigger();
}

void TestMainWindowBatch::refusedWithoutDevice()
{
    MainWindowFixture f;
    QVERIFY(WriteTemplates());
    QTemporaryDir out;
    QVERIFY(WriteBatch(out.path(), {"T1"}));
    MainWindow &w = f.Make();
    w.StartBatch(QStringLiteral("Run"), false);
    QVERIFY(!w.BatchRunning());
    QVERIFY(!w.BatchStatus().isVisible());
    QCOMPARE(linkedwindow::NoDeviceWarnings(f.ui), 1);
    f.timers.Advance(50);
    QVERIFY(!w.BatchRunning());
}

// The same batch run twice within the minute its stamp is made of: the
// second run takes a counter, and the first run's files stay as they were.
void TestMainWindowBatch::secondRunOfTheMinuteKeepsTheFirst()
{
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1"}));
    MainWindow &w = site.W();
    QByteArrayList sent;
    w.StartBatch(QStringLiteral("Run"), false);
    const QString first = w.BatchRun().stamp;
    QVERIFY(site.Step(&sent));
    QVERIFY(site.MeasureJob(0));
    QVERIFY(site.Step(&sent));
    QVERIFY(!w.BatchRunning());
    QMap<QString, QByteArray> firstRun;
    for (const QString &name : site.DestFiles())
        firstRun.insert(name, testutil::ReadFile(site.dest + '/' + name));
    QCOMPARE(firstRun.size(), 5);

    const auto minute = [] {
        return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd[hh-mm]"));
    };
    const QString before = minute();
    w.StartBatch(QStringLiteral("Run"), false);
    const QString after = minute();
    QVERIFY(w.BatchRunning());
    const QString second = w.BatchRun().stamp;
    // A new minute between the runs makes a new stamp of its own.
    if (before == first && after == first)
        QCOMPARE(second, first + QStringLiteral("-2"));
    else
        QVERIFY2(second == before || second == after, qPrintable(second));
    QVERIFY(site.Step(&sent));
    QVERIFY(site.MeasureJob(1));
    QVERIFY(site.Step(&sent));
    QVERIFY(!w.BatchRunning());

    for (auto it = firstRun.begin(); it != firstRun.end(); ++it)
        QVERIFY2(testutil::ReadFile(site.dest + '/' + it.key()) == it.value(),
                 qPrintable(it.key()));
    QStringList expected = firstRun.keys();
    for (const QString &name : firstRun.keys())
        expected << QString(name).replace(QStringLiteral("(%1)").arg(first),
                                          QStringLiteral("(%1)").arg(second));
    expected.sort();
    QCOMPARE(site.DestFiles(), expected);
    QVERIFY(testutil::ReadFile(site.dest + QStringLiteral("/Run(%1)-T1-1.csv").arg(second))
            != firstRun.value(QStringLiteral("Run(%1)-T1-1.csv").arg(first)));
    QCOMPARE(site.f->ui.questions.size(), 0);
}

void TestMainWindowBatch::unsavedMeasurementAskedFirst_data()
{
    QTest::addColumn<QString>("batch"); // empty: none chosen yet
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<bool>("deviceRun"); // the device begins a run while asked
    QTest::newRow("Cancel") << "Run" << int(QMessageBox::Cancel) << false << false;
    QTest::newRow("No") << "Run" << int(QMessageBox::No) << true << false;
    QTest::newRow("Yes, saved") << "Run" << int(QMessageBox::Yes) << true << false;
    QTest::newRow("No, no batch chosen") << "" << int(QMessageBox::No) << false << false;
    QTest::newRow("No, the device began meanwhile")
        << "Run" << int(QMessageBox::No) << false << true;
    QTest::newRow("Yes, the device began meanwhile")
        << "Run" << int(QMessageBox::Yes) << false << true;
}

// Start Batch with an unsaved measurement on show asks as the plain start
// does; the view is emptied only once the batch has started, so a batch
// that cannot start leaves the measurement there, still asked about.
void TestMainWindowBatch::unsavedMeasurementAskedFirst()
{
    QFETCH(QString, batch);
    QFETCH(int, answer);
    QFETCH(bool, runs);
    QFETCH(bool, deviceRun);
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1"}));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    QTableWidget *table = w.Form()->resultTable;
    w.TemplateCombo()->setCurrentText(QStringLiteral("T1"));
    w.Form()->actionStart->trigger();
    QVERIFY(site.MeasureJob(0));
    const int rows = table->rowCount();
    QVERIFY2(rows > 0, qPrintable(QString::number(w.ScanSettings().validation)));
    QVERIFY(w.MeasurementName().isEmpty());

    ui.buttons.enqueue(answer);
    const QString kept = site.out.path() + QStringLiteral("/kept.msr");
    if (answer == QMessageBox::Yes)
        ui.files.enqueue({kept});
    if (batch.isEmpty())
        ui.buttons.enqueue(QMessageBox::Ok); // the batch file cannot be read
    if (deviceRun) {
        ui.whileAsked = [&] { QVERIFY(site.SendSpectra(1, 5)); };
        ui.buttons.enqueue(QMessageBox::Ok);
    }
    QByteArrayList sent;
    QVERIFY(site.Collect([&] { w.StartBatch(batch, false); }, &sent));
    QCOMPARE(sent, QByteArrayList());
    QVERIFY(!ui.questions.isEmpty());
    QCOMPARE(ui.questions[0].kind, QStringLiteral("question"));
    QVERIFY(ui.questions[0].text.startsWith(QStringLiteral("The active measurement is not saved")));
    if (deviceRun) {
        // Refused with words, nothing saved for the answer; the device's run
        // is on show, measuring, and ends as a plain measurement.
        QCOMPARE(ui.questions.size(), 2);
        QCOMPARE(Warnings(ui, QStringLiteral("A new measurement began while the question was "
                                             "open: nothing was saved or replaced.")),
                 1);
        ui.files.clear();
        QVERIFY(!QFileInfo::exists(kept));
        QVERIFY(!w.BatchRunning());
        QVERIFY(!w.BatchStatus().isVisible());
        QVERIFY(w.MeasuringOnDevice());
        QVERIFY(table->rowCount() > 0);
        QVERIFY(site.ReportEnd(true));
        site.f->timers.Advance(50);
        QCOMPARE(site.DestFiles(), QStringList());
        QCOMPARE(ui.Unanswered(), 0);
        return;
    }
    if (answer == QMessageBox::Yes) {
        QCOMPARE(testutil::ReadFile(kept),
                 testutil::ReadFile(MainWindowFixture::DataDir() + QStringLiteral("/measure.msr")));
    }
    if (batch.isEmpty())
        QCOMPARE(Warnings(ui, QStringLiteral("The batch file ")), 1);
    QCOMPARE(ui.Unanswered(), 0);
    QCOMPARE(w.BatchRunning(), runs);
    QCOMPARE(w.BatchStatus().isVisible(), runs);
    QCOMPARE(table->rowCount(), runs ? 0 : rows);
    if (runs) {
        QVERIFY(site.Step(&sent));
        QCOMPARE(sent.value(1), Control(VSK_CTRL_START, 1));
        w.Form()->actionStop->trigger();
        return;
    }
    // Still on show, still unsaved: the plain start asks about it too.
    site.f->timers.Advance(50);
    const int asked = ui.questions.size();
    ui.buttons.enqueue(QMessageBox::Cancel);
    QVERIFY(site.Collect([&] { w.Form()->actionStart->trigger(); }, &sent));
    QCOMPARE(sent, QByteArrayList());
    QCOMPARE(ui.questions.size(), asked + 1);
    QCOMPARE(ui.questions.last().kind, QStringLiteral("question"));
}

void TestMainWindowBatch::operatorDisconnects_data()
{
    QTest::addColumn<bool>("areaCheck");
    QTest::newRow("measurement batch") << false;
    QTest::newRow("area check") << true;
}

// The operator unchecks Connect while a batch job runs: the device is told
// to stop first, and the batch ends with words that say why.
void TestMainWindowBatch::operatorDisconnects()
{
    QFETCH(bool, areaCheck);
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2", "T3"}));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    QByteArrayList sent;
    if (areaCheck) {
        w.StartBatch(QStringLiteral("Run"), true);
        QVERIFY(site.Step(&sent));
        QCOMPARE(sent.value(1), Control(VSK_CTRL_AREA, 0));
    } else {
        QVERIFY(site.RunFirstJob(&sent));
        QVERIFY(site.SendSpectra(1, 3));
    }
    const int job = areaCheck ? 1 : 2;
    const QStringList files = site.DestFiles();

    QVERIFY(site.CollectClosing([&] { w.Form()->actionConnect_Vesk->trigger(); }, &sent));
    QCOMPARE(sent,
             QByteArrayList({areaCheck ? Control(VSK_CTRL_AREA, 1) : Control(VSK_CTRL_STOP, 0)}));
    QVERIFY(!w.Link().Up());
    QVERIFY(!w.BatchRunning());
    QVERIFY(!w.AreaCheckRunning());
    QVERIFY(!w.BatchStatus().isVisible());
    QCOMPARE(Warnings(ui, QStringLiteral("The batch was stopped at job %1: The device was "
                                         "disconnected.\nThe files of the finished jobs are "
                                         "kept.")
                              .arg(job)),
             1);
    QCOMPARE(Warnings(ui, QStringLiteral("The batch was stopped at job %1: The link").arg(job)), 0);
    site.f->timers.Advance(50);
    QCOMPARE(site.DestFiles(), files);
}

// A batch started while a measurement still runs would take that
// measurement's end for the end of its first job: it is refused, and the
// measurement goes on untouched; once it has ended the batch starts.
void TestMainWindowBatch::refusedWhileMeasuring()
{
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2"}));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    w.TemplateCombo()->setCurrentText(QStringLiteral("T1"));
    QByteArrayList sent;
    QVERIFY(site.Collect([&] { w.Form()->actionStart->trigger(); }, &sent));
    QCOMPARE(sent.value(1), Control(VSK_CTRL_START, 1));
    QVERIFY(site.SendSpectra(1, 5));
    const int rows = w.Form()->resultTable->rowCount();
    QVERIFY(rows > 0);

    ui.buttons.enqueue(QMessageBox::Ok);
    QVERIFY(site.Collect([&] { w.StartBatch(QStringLiteral("Run"), false); }, &sent));
    site.f->timers.Advance(50);
    QCOMPARE(sent, QByteArrayList());
    QCOMPARE(Warnings(ui, QStringLiteral("A measurement is running: stop it before starting a "
                                         "batch.")),
             1);
    QCOMPARE(ui.Unanswered(), 0);
    QVERIFY(!w.BatchRunning());
    QVERIFY(!w.BatchStatus().isVisible());
    QCOMPARE(w.Form()->resultTable->rowCount(), rows);

    // Its end is a plain measurement's end; no batch file appears.
    QVERIFY(site.SendSpectra(1, 3, 5));
    QVERIFY(site.ReportEnd(true));
    site.f->timers.Advance(50);
    QCOMPARE(site.DestFiles(), QStringList());

    ui.buttons.enqueue(QMessageBox::No); // not saved: asked as before a start
    w.StartBatch(QStringLiteral("Run"), false);
    QVERIFY(w.BatchRunning());
    QVERIFY(site.Step(&sent));
    QCOMPARE(sent.value(1), Control(VSK_CTRL_START, 1));
    w.Form()->actionStop->trigger();
}

void TestMainWindowBatch::loadRefusedDuringTheBatch_data()
{
    QTest::addColumn<bool>("held"); // the job held and stopped, else still measuring
    QTest::newRow("job measuring") << false;
    QTest::newRow("job held") << true;
}

// The batch saves what is on show as its job: a measurement loaded during
// job 2 (here job 1's own file) would be saved as job 2, with its results.
// The load is refused in words, before any file is chosen; job 2 ends with
// its own run. The template commands, whose record and files the jobs load,
// are refused the same way.
void TestMainWindowBatch::loadRefusedDuringTheBatch()
{
    QFETCH(bool, held);
    CBatchSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    QVERIFY(site.Prepare({"T1", "T2"}, false));
    MainWindow &w = site.W();
    ScriptedUi &ui = site.f->ui;
    auto *pause = w.BatchStatus().findChild<QAbstractButton *>(QStringLiteral("btnPause"));
    auto *next = w.BatchStatus().findChild<QAbstractButton *>(QStringLiteral("btnNext"));
    QVERIFY(pause && next);
    QByteArrayList sent;
    QVERIFY(site.RunFirstJob(&sent));
    const QString job1 = site.JobBase(QStringLiteral("T1"), 1) + QStringLiteral(".msr");
    QCOMPARE(Records(job1), 8);

    QVERIFY(site.SendSpectra(1, 3));
    if (held) {
        QVERIFY(site.Collect([&] { pause->click(); }, &sent));
        QCOMPARE(sent.last(), Control(VSK_CTRL_START, 0));
        QVERIFY(site.ReportEnd(false));
        QVERIFY(site.Step(&sent));
        QVERIFY(w.BatchPaused());
        QCOMPARE(w.ScanActive(), 0);
    }
    const int rows = w.Form()->resultTable->rowCount();
    QVERIFY(rows > 0);
    const int asked = ui.questions.size();
    ui.files.enqueue({job1});
    ui.buttons.enqueue(QMessageBox::Ok);
    w.Form()->actionLoad_Measurement->trigger();
    QCOMPARE(ui.questions.size(), asked + 1);
    QCOMPARE(ui.questions.last().kind, QStringLiteral("warning"));
    QCOMPARE(ui.questions.last().title, QStringLiteral("WQM"));
    QCOMPARE(ui.questions.last().text,
             QStringLiteral("A batch is running: end it before loading a measurement."));
    ui.files.clear();
    QVERIFY(w.CurrentMeasurementPath().isEmpty());
    QCOMPARE(w.Form()->resultTable->rowCount(), rows);
    QVERIFY(w.BatchRunning());

    const QString folder = MainWindow::TemplateFolder();
    QMap<QString, QByteArray> templates;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        templates.insert(name, testutil::ReadFile(folder + '/' + name));
    const QString combo = w.TemplateCombo()->currentText();
    for (QAction *action : {w.Form()->actionMeasureSettings,
                            w.Form()->actionAdd_Measurement_Template,
                            w.Form()->actionRemove_Measurement_Template}) {
        const int before = ui.questions.size();
        ui.buttons.enqueue(QMessageBox::Ok);
        action->trigger();
        QCOMPARE(ui.questions.size(), before + 1);
        QCOMPARE(ui.questions.last().kind, QStringLiteral("warning"));
        QCOMPARE(ui.questions.last().text,
                 QStringLiteral("A batch is running: end it before changing the templates."));
    }
    QCOMPARE(w.TemplateCombo()->currentText(), combo);
    for (auto it = templates.begin(); it != templates.end(); ++it)
        QCOMPARE(testutil::ReadFile(folder + '/' + it.key()), it.value());
    QCOMPARE(QDir(folder).entryList(QDir::Files), templates.keys());

    // Job 2 ends with what it measured: Next on the held job, or the
    // device's end of the measuring one.
    if (held)
        QVERIFY(site.Collect([&] { next->click(); }, &sent));
    else
        QVERIFY(site.ReportEnd(true));
    QVERIFY(site.Step(&sent));
    QVERIFY(!w.BatchRunning());
    const QString job2 = site.JobBase(QStringLiteral("T2"), 2) + QStringLiteral(".msr");
    QCOMPARE(Records(job2), 3);
    QCOMPARE(testutil::ReadFile(job2),
             testutil::ReadFile(MainWindowFixture::DataDir() + QStringLiteral("/measure.msr")));
    QCOMPARE(ui.Unanswered(), 0);
}

#include "tst_mainwindowbatch.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowBatch)
