// A batch run of 20 measurement templates with 50 spectra each through the
// main window, end to end on loopback (127.0.0.2), against the same 1,000
// spectra measured as one measurement by the same window in the same run.
//
// The window starts the batch from a batch file in its batch folder; for
// each job it selects the job's template, sends its scan parameters and the
// start. The scripted device answers every start with the start report,
// the job's spectra and the finish report; 50 ms after each finish the
// window's batch step writes the job's files (measurement, CSV, picture)
// and starts the next job, and after the last job the summary. The single
// measurement is started by the operator's start action and answered the
// same way with all 1,000 spectra.
//
// Reported per batch: its time against the single measurement's time, with
// and without the step delays (measured from each step's scheduling to its
// run), the time spent in the steps themselves, and the resident memory
// after the first and after the fifth batch. Argument files: 1 saves the
// job files and the summary, 0 saves nothing. Argument pace_us: 0 sends a
// measurement's spectra at once, as fast as the link takes them; otherwise
// one spectrum every pace_us microseconds, as a device that measures at
// that rate (the same for the single measurement and the batch). At once,
// the single measurement is the window's own work alone, and the 21 step
// delays of 50 ms dwarf it; paced, the figures show what the batch adds
// to a measurement that takes a device's time.
//
// Timers are the real ones without the blocking mode pauses; the voices go
// to a silent sink; any question of the window ends the run with its words
// (bench/noboxui.h).
#include "app/mainwindow.h"
#include "bench/app/benchwindow.h"
#include "core/spectrum.h"
#include "core/xmlsettings.h"
#include "link/devicepackage.h"
#include "link/zerakclient.h"
#include "link/zerakserver.h"
#include "tests/support/link/devicepeer.h"
#include "tests/support/link/flakesscan.h"
#include "tests/support/link/loopbackendpoints.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <variant>

using benchwindow::RunFor;
using benchwindow::RunUntil;
using benchwindow::CSilentSounds;
using benchwindow::EnsureApplication;
using benchwindow::ResidentMiB;

namespace {

constexpr int kBatchJobs = 20;
constexpr int kBatchLinesPerJob = 5;
constexpr int kBatchPerLine = flakesscan::kPerLine;
constexpr int kBatchPerJob = kBatchLinesPerJob * kBatchPerLine;
constexpr int kBatchSpectra = kBatchJobs * kBatchPerJob;
constexpr int kBatchStepMs = 50; // the window's delay before each batch step
constexpr int kBatchRuns = 5;
constexpr int kBatchLinkUpMs = 10000;
constexpr int kBatchRunMs = 120000;
const QHostAddress kBatchDevice(QStringLiteral("127.0.0.2"));
const QString kBatchName = QStringLiteral("BenchRun");

// A job scans five lines of ten spectra; the single measurement scans the
// jobs' hundred lines in one area.
const StartMeasurePayload kBatchJobArea{100, 1000, kBatchLinesPerJob, 3000, 30, 800, 13, 3};
const StartMeasurePayload kBatchWholeArea{100, 1000, kBatchJobs * kBatchLinesPerJob, 3000, 30,
                                          800, 13, 3};

QString BatchTemplateName(int job)
{
    return QStringLiteral("Job%1").arg(job + 1, 2, 10, QLatin1Char('0'));
}

// Line `line` of the whole area: the flakes scan's lines, shifted by one
// from job to job so that the jobs differ.
int BatchMaterialAt(int line, int k)
{
    const int job = line / kBatchLinesPerJob;
    const char key = flakesscan::kScan[(line % kBatchLinesPerJob + job) % flakesscan::kLines][k];
    return flakesscan::MaterialIndex(key);
}

// The measured spectra of job `job` (-1: all of them, as one measurement).
QVector<QByteArray> BatchSpectra(int job)
{
    const int firstLine = job < 0 ? 0 : job * kBatchLinesPerJob;
    const int lines = job < 0 ? kBatchJobs * kBatchLinesPerJob : kBatchLinesPerJob;
    const StartMeasurePayload &area = job < 0 ? kBatchWholeArea : kBatchJobArea;
    QVector<QByteArray> out;
    out.reserve(lines * kBatchPerLine);
    CSpectrum s(flakesscan::kPixels);
    for (int line = 0; line < lines; ++line) {
        for (int k = 0; k < kBatchPerLine; ++k) {
            flakesscan::Shape(s, BatchMaterialAt(firstLine + line, k), line * 11 + k * 7, area);
            out.append(flakesscan::Package(area, line, k, s));
        }
    }
    return out;
}

// What the device sends on a start: the start report, the spectra, the
// finish report.
QVector<QByteArray> BatchAnswer(int job)
{
    const StartMeasurePayload &area = job < 0 ? kBatchWholeArea : kBatchJobArea;
    QVector<QByteArray> out{DevicePackage::StartMeasurePackage(area, true),
                            DevicePackage::Request(VSK_PKG_MEASURE_STARTED)};
    out += BatchSpectra(job);
    out.append(DevicePackage::FinishMeasurePackage(true, false));
    return out;
}

bool BatchWriteSettings(const QString &path, const QVariantMap &values)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSettings::SettingsMap map;
    for (auto it = values.begin(); it != values.end(); ++it)
        SetSettingsValue(map, it.key(), it.value());
    return SaveXmlSettings(map, path, nullptr);
}

QString BatchTemplatePath(int job)
{
    return QDir(MainWindow::TemplateFolder()).filePath(BatchTemplateName(job) + ".xml");
}

QString BatchFilePath()
{
    return QDir(MainWindow::BatchFolder()).filePath(kBatchName + ".xml");
}

bool BatchWriteTemplates()
{
    for (int job = 0; job < kBatchJobs; ++job) {
        if (!BatchWriteSettings(BatchTemplatePath(job),
                                {{QStringLiteral("start_position_x"), 10 + job},
                                 {QStringLiteral("end_position_x"), 110 + job},
                                 {QStringLiteral("end_position_y"), 300},
                                 {QStringLiteral("scanline_step_x"), 3}}))
            return false;
    }
    return true;
}

// The batch over all templates into dest, with or without its files.
bool BatchWriteDefinition(const QString &dest, bool files)
{
    QVariantMap values{{QStringLiteral("dest_folder"), dest},
                       {QStringLiteral("check_save_measurement"), files},
                       {QStringLiteral("check_save_excel"), files},
                       {QStringLiteral("check_save_screenshot"), files},
                       {QStringLiteral("check_tablescreenshot"), files},
                       {QStringLiteral("check_create_collection"), files},
                       {QStringLiteral("check_collection_foundonly"), false},
                       {QStringLiteral("check_pause_message"), false},
                       {QStringLiteral("template_count"), kBatchJobs}};
    for (int job = 0; job < kBatchJobs; ++job)
        values.insert(QStringLiteral("template_%1").arg(job), BatchTemplateName(job));
    return BatchWriteSettings(BatchFilePath(), values);
}

// Real timers without the blocking pauses; the batch steps (the only
// timers of the step's delay) are timed: from scheduling to the run, and
// the run itself.
class CBatchStepTimers : public CTimerSource
{
public:
    CBatchStepTimers()
    {
        CTimerSource::Install(this);
        m_clock.start();
    }
    ~CBatchStepTimers() override { CTimerSource::Install(nullptr); }
    CBatchStepTimers(const CBatchStepTimers &) = delete;
    CBatchStepTimers &operator=(const CBatchStepTimers &) = delete;

    void SingleShot(int ms, QObject *context, std::function<void()> fn) override
    {
        if (ms != kBatchStepMs || !qobject_cast<MainWindow *>(context)) {
            QTimer::singleShot(ms, context, std::move(fn));
            return;
        }
        const qint64 scheduled = m_clock.nsecsElapsed();
        QTimer::singleShot(ms, context, [this, scheduled, fn = std::move(fn)] {
            const qint64 start = m_clock.nsecsElapsed();
            m_waitNs += start - scheduled;
            fn();
            m_lastStepEndNs = m_clock.nsecsElapsed();
            m_workNs += m_lastStepEndNs - start;
            ++m_steps;
        });
    }
    void Sleep(int) override {}

    qint64 Now() const { return m_clock.nsecsElapsed(); }
    void Reset() { m_waitNs = m_workNs = m_lastStepEndNs = m_steps = 0; }
    qint64 WaitNs() const { return m_waitNs; }
    qint64 WorkNs() const { return m_workNs; }
    qint64 LastStepEndNs() const { return m_lastStepEndNs; }
    qint64 Steps() const { return m_steps; }

private:
    QElapsedTimer m_clock;
    qint64 m_waitNs = 0;
    qint64 m_workNs = 0;
    qint64 m_lastStepEndNs = 0;
    qint64 m_steps = 0;
};

// The window linked to the scripted device on loopback, with the batch's
// templates in its template folder and the flakes definition loaded. The
// device answers each start with the next job's reports, or with the whole
// measurement's.
class CBatchWindow
{
public:
    CBatchWindow(bool files, int paceUs)
        : m_files(files)
        , m_paceUs(paceUs)
    {
        m_pacer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_pacer, &QTimer::timeout, [this] { SendNextPaced(); });
        for (int job = 0; job < kBatchJobs; ++job)
            m_jobAnswers.append(BatchAnswer(job));
        m_wholeAnswer = BatchAnswer(-1);
        if (!m_definition.isValid() || !m_out.isValid()) {
            m_error = "no temporary folders";
            return;
        }
        // The window lists the templates when it is made.
        if (!BatchWriteTemplates()) {
            m_error = "the templates could not be written";
            return;
        }
        if (!benchwindow::BindLoopbackDevice(kBatchDevice, m_endpoints, m_peer)) {
            m_error = "the device peer could not bind on 127.0.0.2";
            return;
        }
        m_peer->SetStatusInterval(1000);
        QObject::connect(m_peer.get(), &CDevicePeer::packageReceived, m_peer.get(),
                         [this](const CDevicePeer::Received &r) { Answer(r); });
        m_window = benchwindow::NewWindow();
        m_window->show();
        if (!LoadDefinition()) {
            m_error = "the definition did not load";
            return;
        }
        CVeskConf &conf = m_window->Conf();
        // The measurement is replaced without a question and saved by
        // nobody but the batch.
        conf.SetValue(QStringLiteral("autosave_single_measurement"), false, false);
        conf.SetValue(QStringLiteral("show_save_warning"), false, false);
        for (const flakesscan::SMaterial &m : flakesscan::kMaterials)
            conf.SetValue(QStringLiteral("MaterialColor_%1").arg(m.id),
                          QString::fromLatin1(m.colour), false);
        // After the window's own slot: the finish has been handled.
        QObject::connect(&m_window->Client(), &CZerakClient::packedReceived, m_window.get(),
                         [this](QTcpSocket *, const QByteArray &frame) {
                             if (frame.size() >= 4
                                 && qFromBigEndian<qint32>(frame.constData())
                                        == VSK_PKG_FINISH_MEASURE) {
                                 m_finishedNs = m_timers.Now();
                                 ++m_finished;
                             }
                         });
        if (!RunUntil([this] { return LinkUp(); }, kBatchLinkUpMs)) {
            m_error = "the window did not connect to the device peer";
            return;
        }
        // The answers to the window's greeting settle first.
        RunFor(100);
        if (m_window->TemplateCombo()->findText(BatchTemplateName(kBatchJobs - 1)) < 0)
            m_error = "the window does not list the templates";
    }
    ~CBatchWindow()
    {
        m_window.reset();
        for (int job = 0; job < kBatchJobs; ++job)
            QFile::remove(BatchTemplatePath(job));
        QFile::remove(BatchFilePath());
    }
    CBatchWindow(const CBatchWindow &) = delete;
    CBatchWindow &operator=(const CBatchWindow &) = delete;

    const char *Error() const { return m_error; }
    MainWindow &Window() { return *m_window; }
    const CBatchStepTimers &Timers() const { return m_timers; }

    // The whole scan as one measurement started by the operator; its time
    // from the start to the finish handled, or -1.
    qint64 MeasureWhole()
    {
        m_jobsAnswered = -1;
        m_window->TemplateCombo()->setCurrentText(BatchTemplateName(0));
        const int finished = m_finished;
        const qint64 start = m_timers.Now();
        // Nothing unchecks the start action when a measurement ends; pressed
        // again it would ask the device to stop. Each round starts from off.
        m_window->Form()->actionStart->setChecked(false);
        m_window->Form()->actionStart->trigger();
        if (!RunUntil([&] { return m_finished > finished; }, kBatchRunMs))
            return -1;
        return m_finishedNs - start;
    }

    // One batch run into a folder of its own; its time from the start to
    // the end of the last step, or -1.
    qint64 RunBatch(int run, QString *dest)
    {
        *dest = QDir(m_out.path()).filePath(QStringLiteral("run%1").arg(run));
        if (!BatchWriteDefinition(*dest, m_files))
            return -1;
        m_jobsAnswered = 0;
        m_timers.Reset();
        const qint64 start = m_timers.Now();
        m_window->StartBatch(kBatchName, false);
        if (!m_window->BatchRunning())
            return -1;
        if (!RunUntil([&] { return !m_window->BatchRunning(); }, kBatchRunMs))
            return -1;
        return m_timers.LastStepEndNs() - start;
    }

    int JobsAnswered() const { return m_jobsAnswered; }
    void ClearPeer() { m_peer->ClearPackages(); }

private:
    bool LoadDefinition()
    {
        CMaterialDetector &detector = m_window->NetworkDetector();
        const QString file = netfixture::Write(flakesscan::Definition(), m_definition.path());
        if (file.isEmpty() || !detector.Load(file, m_definition.path()))
            return false;
        detector.SelectDetector(QStringLiteral("flakes"));
        return detector.CurrentDetector() != nullptr;
    }

    bool LinkUp() const
    {
        return m_window->Client().IsConnected() && m_peer->Server().Client() != nullptr
               && m_window->Link().Up();
    }

    // A start gets the next job's reports in the batch, the whole scan's
    // otherwise.
    void Answer(const CDevicePeer::Received &r)
    {
        if (r.channel != CDevicePeer::Tcp || r.package.type != VSK_PKG_DEVICE_CONTROL
            || r.package.b != VSK_CTRL_START)
            return;
        const auto *control = std::get_if<DeviceControlPayload>(&r.package.payload);
        if (!control || control->value != 1)
            return;
        const QVector<QByteArray> *answer = &m_wholeAnswer;
        if (m_jobsAnswered >= 0) {
            if (m_jobsAnswered >= kBatchJobs)
                return;
            answer = &m_jobAnswers[m_jobsAnswered++];
        }
        if (m_paceUs <= 0) {
            for (const QByteArray &package : *answer)
                m_peer->SendPackage(package);
            return;
        }
        // The reports of the start at once, then a spectrum per tick and
        // the finish report after the last one.
        m_paced = answer;
        m_pacedNext = 2;
        m_peer->SendPackage(answer->at(0));
        m_peer->SendPackage(answer->at(1));
        m_pacedStart.start();
        m_pacer.start(0);
    }

    // Every spectrum due by now: the timer's ticks may come late, the
    // device's rate stays the same.
    void SendNextPaced()
    {
        if (!m_paced)
            return;
        const qint64 due = 2 + m_pacedStart.nsecsElapsed() / (1000LL * m_paceUs);
        while (m_pacedNext < m_paced->size() && m_pacedNext <= due)
            m_peer->SendPackage(m_paced->at(m_pacedNext++));
        if (m_pacedNext >= m_paced->size()) {
            m_pacer.stop();
            m_paced = nullptr;
            return;
        }
        const qint64 nextNs = (m_pacedNext - 2) * 1000LL * m_paceUs;
        m_pacer.start(int(qMax<qint64>(0, (nextNs - m_pacedStart.nsecsElapsed()) / 1000000)));
    }

    bool m_files;
    int m_paceUs;
    QTimer m_pacer;
    QElapsedTimer m_pacedStart;
    const QVector<QByteArray> *m_paced = nullptr;
    int m_pacedNext = 0;
    CBatchStepTimers m_timers;
    CSilentSounds m_sounds;
    QTemporaryDir m_definition;
    QTemporaryDir m_out;
    QVector<QVector<QByteArray>> m_jobAnswers;
    QVector<QByteArray> m_wholeAnswer;
    std::unique_ptr<ScopedLoopbackEndpoints> m_endpoints;
    std::unique_ptr<CDevicePeer> m_peer;
    std::unique_ptr<MainWindow> m_window;
    const char *m_error = nullptr;
    int m_jobsAnswered = -1;
    int m_finished = 0;
    qint64 m_finishedNs = 0;
};

// The files a batch with files leaves: three per job and the summary with
// its statistics.
bool BatchLeftItsFiles(const QString &dest, bool files)
{
    const int expected = files ? kBatchJobs * 3 + 2 : 0;
    return QDir(dest).entryList(QDir::Files).size() == expected;
}

void BM_BatchAgainstOneMeasurement(benchmark::State &state)
{
    const bool files = state.range(0) != 0;
    const int paceUs = int(state.range(1));
    EnsureApplication();
    CBatchWindow window(files, paceUs);
    if (window.Error()) {
        state.SkipWithError(window.Error());
        return;
    }
    MainWindow &w = window.Window();
    // Both once before the figures: the first of each makes the map's
    // images and the files' folders.
    QString dest;
    if (window.MeasureWhole() < 0 || window.RunBatch(0, &dest) < 0) {
        state.SkipWithError("the warm-up did not finish in time");
        return;
    }
    QDir(dest).removeRecursively();
    const double rssFirst = ResidentMiB();

    qint64 wholeNs = 0, batchNs = 0, waitNs = 0, workNs = 0;
    double rssFifth = 0.0;
    int runs = 0;
    for (auto _ : state) {
        const qint64 whole = window.MeasureWhole();
        if (whole < 0 || w.ValidCount() <= 0) {
            state.SkipWithError("the single measurement did not finish in time");
            return;
        }
        const qint64 batch = window.RunBatch(runs + 1, &dest);
        if (batch < 0) {
            state.SkipWithError("the batch did not finish in time");
            return;
        }
        state.SetIterationTime(double(batch) / 1e9);
        // The window must have done what the figures claim.
        const CBatchStepTimers &t = window.Timers();
        if (window.JobsAnswered() != kBatchJobs || t.Steps() != kBatchJobs + 1
            || w.BatchResults().Files().size() != kBatchJobs || !BatchLeftItsFiles(dest, files)) {
            state.SkipWithError("the batch did not run every job with its files");
            return;
        }
        wholeNs += whole;
        batchNs += batch;
        waitNs += t.WaitNs();
        workNs += t.WorkNs();
        ++runs;
        // The warm-up was the first batch of the window.
        if (runs == 4)
            rssFifth = ResidentMiB();
        QDir(dest).removeRecursively();
        window.ClearPeer();
    }
    if (runs == 0)
        return;
    const double ms = 1e6 * runs;
    state.counters["single_ms"] = double(wholeNs) / ms;
    state.counters["batch_ms"] = double(batchNs) / ms;
    // From each step's scheduling to its run: 21 steps (one after the start,
    // one after each job's finish), 21 x 50 ms at the least.
    state.counters["step_wait_ms"] = double(waitNs) / ms;
    // Inside the steps: the job's files, the template switch, the start
    // sent, and at the end the summary.
    state.counters["step_work_ms"] = double(workNs) / ms;
    state.counters["batch_without_waits_ms"] = double(batchNs - waitNs) / ms;
    // The rest: the 20 measurements from the start sent to the finish
    // handled, each with the window's start and finish work.
    state.counters["jobs_ms"] = double(batchNs - waitNs - workNs) / ms;
    state.counters["ratio"] = double(batchNs) / double(wholeNs);
    state.counters["ratio_without_waits"] = double(batchNs - waitNs) / double(wholeNs);
    // What the batch adds to the same spectra measured at once.
    state.counters["overhead_without_waits"] = double(batchNs - waitNs - wholeNs) / double(wholeNs);
    state.counters["spectra"] = kBatchSpectra;
    // Qt's pixmap cache of the drawn widgets grows to its limit (10 MiB by
    // default) over the first batches of a process; it is not the batch's.
    state.counters["rss_batch1_MiB"] = rssFirst;
    state.counters["rss_batch5_MiB"] = rssFifth;
    state.counters["rss_end_MiB"] = ResidentMiB();
}

} // namespace

BENCHMARK(BM_BatchAgainstOneMeasurement)
    ->ArgNames({"files", "pace_us"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 4000})
    ->Args({0, 4000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kBatchRuns);
