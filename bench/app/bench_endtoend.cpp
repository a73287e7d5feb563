// A whole measurement of 10,000 spectra through the main window, as the
// device reports it over the framed link on loopback (127.0.0.2, found by
// the window's own discovery): the operator's start, the start report,
// 10,000 measured spectra (kind 4) of a scan over three materials, the
// finish report. The window identifies each spectrum with a loaded
// definition, counts in runs, paints the map, records every spectrum,
// rebuilds table and chart on every scan line and at the end saves the
// measurement and its picture on its own. Reported as spectra per second
// against the bare identification and run counting of the same spectra in
// the same run (what no window can do without), with the resident memory
// before the first measurement, after it and after the last.
//
// Timers are the real ones without the blocking mode pauses; the voices go
// to a silent sink. The peer shares the thread with the window and keeps
// at most kHighWater bytes queued in its socket.
#include "app/mainwindow.h"
#include "app/runcounter.h"
#include "bench/app/benchwindow.h"
#include "core/spectrum.h"
#include "link/devicepackage.h"
#include "link/packagereader.h"
#include "link/zerakclient.h"
#include "link/zerakserver.h"
#include "tests/support/link/devicepeer.h"
#include "tests/support/link/flakesscan.h"
#include "tests/support/link/loopbackendpoints.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using benchwindow::RunFor;
using benchwindow::RunUntil;
using benchwindow::CNoPauseTimers;
using benchwindow::CSilentSounds;
using benchwindow::EnsureApplication;
using benchwindow::FreePort;
using benchwindow::ResidentMiB;

namespace {

using flakesscan::kPixels;
constexpr int kLines = 100;
constexpr int kPerLine = 100;
constexpr int kSpectra = kLines * kPerLine;
const QHostAddress kDevice(QStringLiteral("127.0.0.2"));
constexpr qint64 kHighWater = 64 * 1024;
constexpr int kLinkUpMs = 10000;
constexpr int kMeasureMs = 120000;

// 100 scan lines 30 units apart, y from 1000 to 21000 (100 spectra of 195
// units a line), reference level 800 at the intensity pixel 13.
const StartMeasurePayload kArea{100, 1000, kLines, 21000, 30, 800, 13, 3};

bool LoadDefinition(CMaterialDetector &detector, const QString &dir)
{
    const QString file = netfixture::Write(flakesscan::Definition(), dir);
    if (file.isEmpty() || !detector.Load(file, dir))
        return false;
    detector.SelectDetector(QStringLiteral("flakes"));
    return detector.CurrentDetector() != nullptr;
}

// Material (0..2, or -1 for none) at spectrum k of a line: patches of
// three materials and background that change from line to line, with
// single spectra between them.
int MaterialAt(int line, int k)
{
    const int patch = (k / 7 + line / 5) % 4;
    if ((k * 13 + line * 7) % 29 == 0)
        return (patch + 1) % 3; // a stray spectrum of another material
    return patch == 3 ? -1 : patch;
}

// The device's measured spectra.
const QVector<QByteArray> &ScanPackages()
{
    static const QVector<QByteArray> packages = [] {
        QVector<QByteArray> out;
        out.reserve(kSpectra);
        CSpectrum s(kPixels);
        for (int line = 0; line < kLines; ++line) {
            for (int k = 0; k < kPerLine; ++k) {
                flakesscan::Shape(s, MaterialAt(line, k), line * 11 + k * 7, kArea);
                out.append(flakesscan::Package(kArea, line, k, s));
            }
        }
        return out;
    }();
    return packages;
}

// The bare work: every spectrum read from its package, identified and
// counted in runs. Returns the counted spectra.
int IdentifyAndCount(CMaterialDetector &detector, int scanValidation)
{
    int lastId = CRunCounter::kNoMaterial, runLength = 0, latest = 0, startY = 0, x = 0;
    CRunCounter runs(lastId, runLength, latest, startY, x);
    CSpectrum s(kPixels);
    int counted = 0;
    for (const QByteArray &bytes : ScanPackages()) {
        CPackageReader in(bytes);
        DevicePackage package;
        if (DevicePackage::Read(in, package, kPixels) != DevicePackage::ReadOk)
            return -1;
        const SpectrumPayload &payload = std::get<SpectrumPayload>(package.payload);
        payload.ReadInto(s);
        const SpectrumPosition &p = payload.position;
        runs.Place(p.measureIndex, p.yFrom, p.xColumn);
        if (const CMaterial *m = detector.Detect(&s))
            counted += runs.Next(m->id, p.yFrom, p.yTo, scanValidation, nullptr) ? 1 : 0;
    }
    return counted;
}

// The window linked to the scripted device on loopback, measuring with the
// three-material definition and saving every measurement on its own.
class CMeasuringWindow
{
public:
    CMeasuringWindow()
    {
        if (!m_definition.isValid() || !m_saves.isValid()) {
            m_error = "no temporary folders";
            return;
        }
        if (!benchwindow::BindLoopbackDevice(kDevice, m_endpoints, m_peer)) {
            m_error = "the device peer could not bind on 127.0.0.2";
            return;
        }
        m_peer->SetStatusInterval(1000);
        m_window = benchwindow::NewWindow();
        m_window->show();
        if (!LoadDefinition(m_window->NetworkDetector(), m_definition.path())) {
            m_error = "the definition did not load";
            return;
        }
        CVeskConf &conf = m_window->Conf();
        conf.SetValue(QStringLiteral("autosave_single_measurement"), true, false);
        conf.SetValue(QStringLiteral("autosave_folder"), m_saves.path(), false);
        for (const flakesscan::SMaterial &m : flakesscan::kMaterials)
            conf.SetValue(QStringLiteral("MaterialColor_%1").arg(m.id),
                          QString::fromLatin1(m.colour), false);
        if (!benchwindow::WriteClassicTemplate(QStringLiteral("Bench"))) {
            m_error = "the template could not be written";
            return;
        }
        QComboBox *templates = m_window->TemplateCombo();
        templates->addItem(QStringLiteral("Bench"));
        templates->setCurrentIndex(templates->count() - 1);
        // After the window's own slot: the frame has been handled. The
        // finish's share is the time from the last spectrum handled to the
        // finish handled (result views, recording closed, automatic save).
        m_clock.start();
        QObject::connect(&m_window->Client(), &CZerakClient::packedReceived, m_window.get(),
                         [this](QTcpSocket *, const QByteArray &frame) {
                             if (frame.size() < 4)
                                 return;
                             const qint32 type = qFromBigEndian<qint32>(frame.constData());
                             if (type == VSK_PKG_SPECTRUM) {
                                 m_lastSpectrumNs = m_clock.nsecsElapsed();
                             } else if (type == VSK_PKG_FINISH_MEASURE) {
                                 m_finishNs += m_clock.nsecsElapsed() - m_lastSpectrumNs;
                                 ++m_finished;
                             }
                         });
        if (!RunUntil([this] { return LinkUp(); }, kLinkUpMs))
            m_error = "the window did not connect to the device peer";
        // The answers to the window's greeting settle first.
        RunFor(100);
    }
    ~CMeasuringWindow()
    {
        Stop();
        m_window.reset();
    }
    CMeasuringWindow(const CMeasuringWindow &) = delete;
    CMeasuringWindow &operator=(const CMeasuringWindow &) = delete;

    const char *Error() const { return m_error; }
    MainWindow &Window() { return *m_window; }
    QString DefinitionDir() const { return m_definition.path(); }
    int Finished() const { return m_finished; }
    qint64 FinishNanoseconds() const { return m_finishNs; }

    // One measurement: the operator's start, then the device's reports.
    // False when a step did not arrive in time.
    bool Measure()
    {
        const int starts = Starts();
        // Nothing unchecks the start action when a measurement ends; pressed
        // again it would ask the device to stop. Each round starts from off.
        m_window->Form()->actionStart->setChecked(false);
        m_window->Form()->actionStart->trigger();
        if (!RunUntil([&] { return Starts() > starts; }, kLinkUpMs))
            return false;
        const int finished = m_finished;
        m_peer->SendPackage(DevicePackage::StartMeasurePackage(kArea, true));
        m_peer->SendPackage(DevicePackage::Request(VSK_PKG_MEASURE_STARTED));
        m_sent = 0;
        m_feed = QObject::connect(m_peer->Server().Client(), &QTcpSocket::bytesWritten,
                                  m_peer.get(), [this] { Feed(); });
        Feed();
        const bool done = RunUntil([&] { return m_finished > finished; }, kMeasureMs);
        Stop();
        return done;
    }

private:
    bool LinkUp() const
    {
        return m_window->Client().IsConnected() && m_peer->Server().Client() != nullptr
               && m_window->Link().Up();
    }

    int Starts() const
    {
        int n = 0;
        for (const CDevicePeer::Received &r : m_peer->PackagesOfType(VSK_PKG_DEVICE_CONTROL))
            n += r.package.b == VSK_CTRL_START ? 1 : 0;
        return n;
    }

    // The spectra flat out while the socket takes them, then the finish.
    void Feed()
    {
        QTcpSocket *socket = m_peer->Server().Client();
        if (m_feeding || !socket || m_sent > kSpectra)
            return;
        m_feeding = true; // the peer's flush reports bytes written from inside the send
        while (m_sent < kSpectra && socket->bytesToWrite() < kHighWater)
            m_peer->SendPackage(ScanPackages().at(m_sent++));
        if (m_sent == kSpectra) {
            m_peer->SendPackage(DevicePackage::FinishMeasurePackage(true, false));
            ++m_sent;
        }
        m_feeding = false;
    }

    void Stop()
    {
        QObject::disconnect(m_feed);
        m_feed = {};
    }

    CNoPauseTimers m_timers;
    CSilentSounds m_sounds;
    QTemporaryDir m_definition;
    QTemporaryDir m_saves;
    std::unique_ptr<ScopedLoopbackEndpoints> m_endpoints;
    std::unique_ptr<CDevicePeer> m_peer;
    std::unique_ptr<MainWindow> m_window;
    const char *m_error = nullptr;
    QElapsedTimer m_clock;
    int m_finished = 0;
    qint64 m_lastSpectrumNs = 0;
    qint64 m_finishNs = 0;
    int m_sent = 0;
    bool m_feeding = false;
    QMetaObject::Connection m_feed;
};

void BM_EndToEndBaseline(benchmark::State &state)
{
    QTemporaryDir dir;
    CMaterialDetector detector(nullptr);
    if (!dir.isValid() || !LoadDefinition(detector, dir.path())) {
        state.SkipWithError("the definition did not load");
        return;
    }
    ScanPackages();
    int counted = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(counted = IdentifyAndCount(detector, 2));
    state.counters["counted"] = counted;
    state.counters["spectra_per_s"] =
        benchmark::Counter(double(state.iterations()) * kSpectra, benchmark::Counter::kIsRate);
}

void BM_EndToEndMeasurement(benchmark::State &state)
{
    EnsureApplication();
    ScanPackages();
    CMeasuringWindow window;
    if (window.Error()) {
        state.SkipWithError(window.Error());
        return;
    }
    MainWindow &w = window.Window();
    // The bare work of the same spectra, best of a few passes.
    CMaterialDetector detector(nullptr);
    if (!LoadDefinition(detector, window.DefinitionDir())) {
        state.SkipWithError("the definition did not load");
        return;
    }
    double bare = 0.0;
    int expected = 0;
    for (int pass = 0; pass < 5; ++pass) {
        QElapsedTimer timer;
        timer.start();
        expected = IdentifyAndCount(detector, w.ScanSettings().validation);
        bare = std::max(bare, kSpectra * 1e9 / double(std::max<qint64>(1, timer.nsecsElapsed())));
    }

    const double before = ResidentMiB();
    double afterFirst = 0.0;
    qint64 nanoseconds = 0;
    qint64 spectra = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const bool measured = window.Measure();
        nanoseconds += timer.nsecsElapsed();
        if (!measured) {
            state.SkipWithError("the measurement did not finish in time");
            return;
        }
        // The window must have done what the figures claim.
        if (w.ValidCount() != expected || w.ScanActive() != 0
            || !QFileInfo::exists(w.CurrentMeasurementPath())) {
            state.SkipWithError("the window did not count and save the whole scan");
            return;
        }
        if (spectra == 0)
            afterFirst = ResidentMiB();
        spectra += kSpectra;
    }
    const double rate = nanoseconds > 0 ? double(spectra) * 1e9 / double(nanoseconds) : 0.0;
    state.counters["spectra_per_s"] =
        benchmark::Counter(double(spectra), benchmark::Counter::kIsRate);
    state.counters["bare_spectra_per_s"] = bare;
    state.counters["ratio_to_bare"] = bare > 0.0 ? rate / bare : 0.0;
    // The spectra alone: the measurement without the finish's share.
    const qint64 streaming = nanoseconds - window.FinishNanoseconds();
    state.counters["streaming_spectra_per_s"] =
        streaming > 0 ? double(spectra) * 1e9 / double(streaming) : 0.0;
    state.counters["finish_ms"] =
        window.Finished() > 0 ? double(window.FinishNanoseconds()) / 1e6 / window.Finished() : 0.0;
    state.counters["counted"] = w.ValidCount();
    state.counters["rss_before_MiB"] = before;
    // The first measurement makes the map's images; later ones reuse them.
    state.counters["rss_first_MiB"] = afterFirst;
    state.counters["rss_after_MiB"] = ResidentMiB();
}

} // namespace

BENCHMARK(BM_EndToEndBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EndToEndMeasurement)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
