// Cost of one device cycle on the simulated pin bank (trigger, scans through
// the bit-banged converter, normalising, identification, labels, relay
// lookups) against the bare work of the same spectrum: the scan reads, the
// division, the normalisation and Detect. Goal: at most 2 times the bare
// work. BM_CycleOverBare/<scans> reports the ratio from interleaved batches;
// BM_CycleWhilePainting/<scans> reports the cycles per second while another
// thread takes the painting lock the way the GUI thread paints (goal: at
// least 100).

#include "core/spectrum.h"
#include "core/veskconf.h"
#include "core/xmlsettings.h"
#include "hardware/beaglegpio.h"
#include "hardware/devicecycle.h"
#include "hardware/hardwarectl.h"
#include "identification/materialdetector.h"
#include "tests/support/identification/netfixture.h"
#include "tests/support/simulatedpinbank.h"

#include <QMap>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Measures the device's acquisition cycle against the same spectrum work called directly. A single
// static fixture wires a stub host, a simulated pin bank, a detector loaded from a generated
// network file and the cycle object, and the benchmarks differ in which path they time and how.
// Because they share that fixture, the pin read counter, the labels and the spectra carry over
// from one benchmark to the next. Each benchmark that runs the cycle first puts its scan count
// into the host's inputs.
class BenchHost : public CDeviceHost
{
public:
    SDeviceInputs DeviceInputs() override { return inputs; }
    // Keeps the latest text per id; BM_Cycle looks at id 1 afterwards to tell whether the cycle
    // did its full work.
    void SetInfoText(int id, const QString &text, bool) override { labels[id] = text; }
    bool ExpireLabels() override { return false; }
    void AutoScale() override {}
    int DisplayMode() override { return 1; }
    CLock &PaintLock() override { return paintLock; }
    CSpectrum *TargetSpectrum() override { return &target; }
    CMaterialDetectorBase *Detector() override { return detector; }
    void UpdateSpectrumInfo(CSpectrum *, const QString &text, const QString &) override
    {
        shortText = text;
    }
    void ThreadUpdate() override {}
    void SendStatus() override {}
    void Beep(int) override {}
    int ShowMessage(const QString &, int) override { return 0; }
    void ExitApplication(int) override {}
    bool HasButtonHandler() override { return false; }
    void PassToButtonHandler(int) override {}
    bool ReferenceButtonChecked() override { return false; }
    void RunKeyAction(int) override {}

    SDeviceInputs inputs;
    QMap<int, QString> labels;
    // A real lock rather than a stub, so that the painter thread in BM_CycleWhilePainting can
    // contend for it.
    CNamedLock paintLock{QStringLiteral("PaintLock")};
    CSpectrum target;
    // Not owned: BenchFixture keeps the detector and sets this pointer once loading has succeeded.
    CMaterialDetectorBase *detector = nullptr;
    QString shortText;
};

struct BenchFixture
{
    BenchFixture()
    {
        // The settings file is written before CVeskConf is constructed on the same directory.
        QSettings::SettingsMap init;
        init.insert(QStringLiteral("relais/relais_0/name"), QStringLiteral("LED1"));
        if (!SaveXmlSettings(init, dir.path() + QStringLiteral("/init_wqm.xml"), nullptr))
            std::abort();
        conf = std::make_unique<CVeskConf>(dir.path(), dir.path());
        conf->SetNoSave();
        // The simulated curve runs from 500 to 1740 (500 + 40 * 31), so it lies between these two
        // references.
        conf->refPair[0].raw.Fill(0);
        conf->refPair[1].raw.Fill(3000);
        const QString file = netfixture::Write(netfixture::AreaScanDefinition(), dir.path());
        detector = std::make_unique<CMaterialDetector>(conf.get());
        if (!detector->Load(file, dir.path()))
            std::abort();
        detector->SelectDetector(QStringLiteral("scan"));
        gpio = std::make_unique<CBeagleGpio>(conf.get(), &bank);
        gpio->LoadPinConfig();
        gpio->useConverter = true;
        gpio->SetRelaisEnabled(true);
        bank.logging = false;
        bank.SetLevel(gpio->start, 0);
        // A rising curve, 500 + 40 per pixel, one value per 12 reads.
        bank.SetGenerator(gpio->data, [this] {
            // Bits go out most significant first. Read 26 is bit 2 of pixel 2: the value is 580,
            // and 580 >> 9 is 1, so the pin reads high. The curve repeats after 32 * 12 = 384
            // reads, so whole scans stay aligned without resetting the counter.
            const int bit = reads % 12;
            const int pixel = (reads / 12) % 32;
            ++reads;
            return ((500 + 40 * pixel) >> (11 - bit)) & 1;
        });
        host.detector = detector.get();
        host.inputs.circular = true;
        host.inputs.pair = conf->refPair;
        host.inputs.acquisition = &acquisition;
        cycle = std::make_unique<CDeviceCycle>(&host, gpio.get(), gpio.get(), &hardware,
                                               conf.get(), nullptr);
    }

    // The same work without the cycle around it.
    void Bare(unsigned scans)
    {
        // Clears the previous round's values, which would otherwise enter the sum that is divided
        // by the scan count below.
        acquisition.raw.Fill(0);
        for (unsigned s = 0; s < scans; ++s)
            gpio->ReadSpectrum(&acquisition.raw);
        for (int i = 0; i < acquisition.raw.Count(); ++i)
            acquisition.raw.Set(i, *acquisition.raw.At(i) / scans);
        bare.CopyFrom(&acquisition, true);
        bare.Normalize(conf->refPair);
        benchmark::DoNotOptimize(detector->Detect(&bare));
    }

    QTemporaryDir dir;
    std::unique_ptr<CVeskConf> conf;
    std::unique_ptr<CMaterialDetector> detector;
    SimulatedPinBank bank;
    std::unique_ptr<CBeagleGpio> gpio;
    CHardwareCtl hardware;
    BenchHost host;
    CSpectrum acquisition;
    CSpectrum bare;
    // Declared last and therefore destroyed first, while the host, pins, hardware and
    // configuration it points to still exist.
    std::unique_ptr<CDeviceCycle> cycle;
    int reads = 0;
};

BenchFixture &Shared()
{
    // Built on the first call, which each benchmark makes before its timed loop, so the setup is
    // not measured.
    static BenchFixture fixture;
    return fixture;
}

void BM_Bare(benchmark::State &state)
{
    BenchFixture &f = Shared();
    for (auto _ : state)
        f.Bare(unsigned(state.range(0)));
}

void BM_Cycle(benchmark::State &state)
{
    BenchFixture &f = Shared();
    f.host.inputs.scanCount = unsigned(state.range(0));
    for (auto _ : state)
        f.cycle->AcquisitionCycle(false, false);
    if (f.host.labels.value(1).isEmpty())
        state.SkipWithError("the cycle reached no identification");
}

void BM_CycleOverBare(benchmark::State &state)
{
    BenchFixture &f = Shared();
    const unsigned scans = unsigned(state.range(0));
    f.host.inputs.scanCount = scans;
    constexpr int kBatch = 8;
    using Clock = std::chrono::steady_clock;
    Clock::duration bare{};
    Clock::duration cycle{};
    long spectra = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int k = 0; k < kBatch; ++k)
            f.Bare(scans);
        // One clock reading ends the bare batch and starts the cycle batch, leaving no untimed gap
        // between them.
        const auto t1 = Clock::now();
        for (int k = 0; k < kBatch; ++k)
            f.cycle->AcquisitionCycle(false, false);
        const auto t2 = Clock::now();
        bare += t1 - t0;
        cycle += t2 - t1;
        // Counts spectra per side: ten iterations give 80 bare and 80 cycle spectra, so the ratio
        // needs no further scaling.
        spectra += kBatch;
    }
    const double bareNs = std::chrono::duration<double, std::nano>(bare).count();
    const double cycleNs = std::chrono::duration<double, std::nano>(cycle).count();
    state.counters["bare_us"] = bareNs / double(spectra) / 1000.0;
    state.counters["cycle_us"] = cycleNs / double(spectra) / 1000.0;
    state.counters["ratio"] = cycleNs / bareNs;
}

void BM_CycleWhilePainting(benchmark::State &state)
{
    BenchFixture &f = Shared();
    f.host.inputs.scanCount = unsigned(state.range(0));
    std::atomic<bool> run{true};
    // A frame every 16 ms that holds the painting lock for 4 ms.
    std::thread painter([&] {
        while (run.load()) {
            {
                CLockGuard guard(f.host.paintLock);
                // Taken once the lock is held, so waiting for it does not shorten the 4 ms. The
                // loop spins instead of sleeping to keep the thread busy throughout.
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(4);
                while (std::chrono::steady_clock::now() < until) {
                }
            }
            // Outside the guard's scope, so the cycle can take the lock during these 12 ms.
            std::this_thread::sleep_for(std::chrono::milliseconds(12));
        }
    });
    long cycles = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        f.cycle->AcquisitionCycle(false, false);
        ++cycles;
    }
    // Read before the painter is stopped, so the wait in join does not lower the reported rate.
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.store(false);
    // The thread uses locals of this function by reference, and destroying a std::thread that is
    // still joinable ends the program.
    painter.join();
    state.counters["cycles_per_s"] = double(cycles) / s;
}

} // namespace

BENCHMARK(BM_Bare)->Arg(1)->Arg(20)->Arg(200);
BENCHMARK(BM_Cycle)->Arg(1)->Arg(20)->Arg(200);
BENCHMARK(BM_CycleOverBare)->Arg(1)->Arg(20)->Arg(200);
// Wall time is used because CPU time would leave out the periods when the cycle is blocked on the
// painting lock.
BENCHMARK(BM_CycleWhilePainting)->Arg(20)->Arg(200)->UseRealTime();
