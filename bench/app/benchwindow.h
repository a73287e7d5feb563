#pragma once

// What every benchmark of the window needs around it: one offscreen
// QApplication with throw-away settings on the build's factory files, no
// box that waits for an answer, one window at a time, the resident memory,
// and real timers without the blocking mode pauses.

#include "app/appfolders.h"
#include "app/mainwindow.h"
#include "app/soundsink.h"
#include "bench/noboxui.h"
#include "core/timersource.h"
#include "core/xmlsettings.h"
#include "tests/support/identification/netfixture.h"
#include "tests/support/link/devicepeer.h"
#include "tests/support/link/loopbackendpoints.h"

#include <QApplication>
#include <QDir>
#include <QHostAddress>
#include <QTcpServer>
#include <QFile>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <unistd.h>

// Resources of static libraries are registered from outside any namespace.
inline void InitBenchWindowResources()
{
    Q_INIT_RESOURCE(zerak_icons);
    Q_INIT_RESOURCE(zerak_voices);
}

namespace benchwindow {

// The window's network detector on the two-stage area-scan definition,
// written into dir; a benchmark without it measures nothing, so it stops.
inline void LoadAreaScan(MainWindow &window, const QString &dir)
{
    const QString file = netfixture::Write(netfixture::AreaScanDefinition(), dir);
    CMaterialDetector &detector = window.NetworkDetector();
    if (file.isEmpty() || !detector.Load(file, dir))
        std::abort();
    detector.SelectDetector(QStringLiteral("scan"));
}

// A TCP port on address that nobody holds right now.
inline quint16 FreePort(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost))
{
    QTcpServer probe;
    return probe.listen(address, 0) ? probe.serverPort() : 0;
}

// Once per process; whichever benchmark runs first sets it up. The
// services that end the run at a box go in at every call, whatever an
// earlier benchmark put in place.
inline void EnsureApplication()
{
    InstallNoBoxUi();
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings go to a throw-away folder, never the operator's own.
    static QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    static int argc = 1;
    static char name[] = "bench_app";
    static char *argv[] = {name, nullptr};
    // Never destroyed: at exit its post routines would reach Qt's own
    // globals made after it and gone before it (the pattern brushes of the
    // statistics chart).
    static QApplication *app = new QApplication(argc, argv);
    Q_UNUSED(app);
    InitBenchWindowResources();
    SetApplicationDirForTesting(QStringLiteral(ZERAK_FACTORY_DIR));
}

// A window of the benchmarks holds the lock of the one settings folder they
// share for its whole life, and a second one made meanwhile is told the
// folder is in use (a box): one window at a time. A fixture that keeps its
// window over several benchmarks lives here, and goes (its window and lock
// with it) before the next window of the process is made.
struct SKeptFixture
{
    const void *kind = nullptr;
    std::shared_ptr<void> fixture;
};

inline SKeptFixture &KeptFixtureSlot()
{
    static SKeptFixture slot;
    return slot;
}

inline void DropKeptFixture()
{
    SKeptFixture &slot = KeptFixtureSlot();
    slot.fixture.reset();
    slot.kind = nullptr;
}

// The fixture of type Fixture, made at the first call after another one
// (or none) was kept.
template<typename Fixture>
Fixture &KeptFixture()
{
    static const char kind = 0;
    SKeptFixture &slot = KeptFixtureSlot();
    if (slot.kind != &kind) {
        DropKeptFixture();
        slot.fixture = std::make_shared<Fixture>();
        slot.kind = &kind;
    }
    return *static_cast<Fixture *>(slot.fixture.get());
}

// Every window of the benchmarks: a kept one goes first.
inline std::unique_ptr<MainWindow> NewWindow()
{
    DropKeptFixture();
    return std::make_unique<MainWindow>();
}

// A template with the limits the flakes scan is made for (scan validation
// 2, low light 20 %, overflow 300, light difference 150, signal quality not
// used, the scan area of a new template), written into the window's
// template folder; selected, it gives the window those working settings.
inline bool WriteClassicTemplate(const QString &name)
{
    if (!QDir().mkpath(MainWindow::TemplateFolder()))
        return false;
    QSettings::SettingsMap map;
    const QVariantMap values{{QStringLiteral("scan_validation"), 2},
                             {QStringLiteral("low_light_limit"), 20},
                             {QStringLiteral("high_light_limit"), 300},
                             {QStringLiteral("light_distance"), 150},
                             {QStringLiteral("signal_quality"), 60},
                             {QStringLiteral("use_signal_quality"), 0},
                             {QStringLiteral("end_position_x"), 495},
                             {QStringLiteral("end_position_y"), 330}};
    for (auto it = values.begin(); it != values.end(); ++it)
        SetSettingsValue(map, it.key(), it.value());
    return SaveXmlSettings(map, MainWindow::TemplateFolder() + QLatin1Char('/') + name
                                    + QStringLiteral(".xml"),
                           nullptr);
}

// Runs the event loop until done answers true or timeoutMs have passed;
// the answer of done at the end.
inline bool RunUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// Runs the event loop for ms milliseconds.
inline void RunFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline double ResidentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    const double pages = fields.value(1).toDouble();
    return pages * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The QTimer source with the blocking pauses left out.
class CNoPauseTimers : public CTimerSource
{
public:
    CNoPauseTimers() { CTimerSource::Install(this); }
    ~CNoPauseTimers() override { CTimerSource::Install(nullptr); }
    CNoPauseTimers(const CNoPauseTimers &) = delete;
    CNoPauseTimers &operator=(const CNoPauseTimers &) = delete;
    void SingleShot(int ms, QObject *context, std::function<void()> fn) override
    {
        QTimer::singleShot(ms, context, std::move(fn));
    }
    void Sleep(int) override {}
};

// Sounds that end as soon as they start: the window's voices take their
// way through the sound queue without a sound device.
class CSilentSounds : public CSoundSink
{
public:
    CSilentSounds() { CSoundSink::Install(this); }
    ~CSilentSounds() override { CSoundSink::Install(nullptr); }
    CSilentSounds(const CSilentSounds &) = delete;
    CSilentSounds &operator=(const CSilentSounds &) = delete;
    std::unique_ptr<CSound> Create(const QString &) override { return std::make_unique<Sound>(); }
    void Beep() override {}

private:
    struct Sound : CSound
    {
        void Play() override {}
        bool IsFinished() const override { return true; }
    };
};

// A scripted device on address with its UDP socket and TCP server on one
// free port, and the window's link endpoints pointing there. False when no
// port could be had.
inline bool BindLoopbackDevice(const QHostAddress &address,
                               std::unique_ptr<ScopedLoopbackEndpoints> &endpoints,
                               std::unique_ptr<CDevicePeer> &peer)
{
    for (int attempt = 0; attempt < 5 && !(peer && peer->IsBound()); ++attempt) {
        const quint16 port = FreePort(address);
        if (port == 0)
            continue;
        // The endpoints restore what they replaced, so the old go first.
        peer.reset();
        endpoints.reset();
        endpoints = std::make_unique<ScopedLoopbackEndpoints>(port);
        peer = std::make_unique<CDevicePeer>(address, port, port);
    }
    return peer && peer->IsBound();
}

} // namespace benchwindow
