// Identifying a spectrum must not touch the heap once the detector is loaded
// and the spectrum's result table exists: an area scan identifies thousands
// of spectra per measurement. Every allocation of the process is counted
// (malloc is what Qt's containers and operator new end in).

#include "core/spectrum.h"
#include "identification/materialdetector.h"
#include "tests/support/identification/netfixture.h"

#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace ZERAK_TEST_UNIT {

namespace {
// Open only around the code under test, so that allocations of the test framework do not count.
// Both variables are atomic because malloc may be called from other threads.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

// Runs inside malloc and so must not allocate itself. Relaxed order is enough, since only the
// total matters.
inline void Count()
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator replaces malloc; it reports to these hooks.
extern "C" int
__sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                          void (*free_hook)(const volatile void *, size_t));
namespace {
void OnMalloc(const volatile void *, size_t)
{
    Count();
}
void OnFree(const volatile void *, size_t) {}
void InstallCounter()
{
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
}
} // namespace
#else
// The C library's own allocator behind interposed entry points.
extern "C" {
// Entry points of glibc's allocator. The replacements below have to use them, because calling
// malloc from within malloc would recurse without end.
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *p, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *p);

void *malloc(size_t size)
{
    Count();
    return __libc_malloc(size);
}
void *calloc(size_t count, size_t size)
{
    Count();
    return __libc_calloc(count, size);
}
void *realloc(void *p, size_t size)
{
    Count();
    return __libc_realloc(p, size);
}
void *memalign(size_t alignment, size_t size)
{
    Count();
    return __libc_memalign(alignment, size);
}
void *aligned_alloc(size_t alignment, size_t size)
{
    Count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void **p, size_t alignment, size_t size)
{
    Count();
    *p = __libc_memalign(alignment, size);
    return *p ? 0 : 12; // ENOMEM
}
// Not counted, but replaced too, so that memory goes back to the allocator it came from.
void free(void *p)
{
    __libc_free(p);
}
}
namespace {
// Nothing to install here: the definitions above take effect by being linked in.
void InstallCounter() {}
} // namespace
#endif

class TestDetectAlloc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InstallCounter(); }
    void counterSeesAllocations();
    void detectAllocatesNothing_data();
    void detectAllocatesNothing();
};

// Proves that the counter works; with a dead one the expected 0 in the next test would always
// hold. The string's buffer and the int make at least two allocations.
void TestDetectAlloc::counterSeesAllocations()
{
    g_allocations = 0;
    g_counting = true;
    QString text(100, QLatin1Char('x'));
    auto *p = new int(5);
    g_counting = false;
    delete p;
    QVERIFY(g_allocations >= 2);
    QCOMPARE(text.size(), 100);
}

void TestDetectAlloc::detectAllocatesNothing_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<bool>("secondStage");
    QTest::newRow("both stages") << "scan" << true;
    QTest::newRow("first stage only") << "single" << false;
}

void TestDetectAlloc::detectAllocatesNothing()
{
    QFETCH(QString, definition);
    QFETCH(bool, secondStage);
    QTemporaryDir dir;
    const QString file = netfixture::Write(netfixture::AreaScanDefinition(), dir.path());
    CMaterialDetector detector(nullptr);
    QVERIFY(detector.Load(file, dir.path()));
    detector.SelectDetector(definition);
    CSpectrum spectrum;

    // Fills the spectrum with a sine wave between 0.2 and 0.8, shifted by n, so that successive
    // rounds present different values.
    auto shape = [&spectrum](int n) {
        for (int i = 0; i < spectrum.PixelCount(); ++i)
            spectrum.normalized.Set(i, 0.5f + 0.3f * std::sin(0.2f * float(i + n)));
    };
    // The first identification creates the spectrum's result entries.
    shape(0);
    QVERIFY(detector.Detect(&spectrum));

    // These totals guard against an empty pass: a Detect that returned early would allocate
    // nothing either.
    long identified = 0;
    long refined = 0;
    QString name;
    int score = 0;
    g_allocations = 0;
    g_counting = true;
    for (int n = 1; n <= 1000; ++n) {
        shape(n);
        CMaterial *m = detector.Detect(&spectrum);
        if (m) {
            ++identified;
            m->AddCount(1);
        }
        // Counts rounds whose final id differs from the current one or lies above 12. This has to
        // happen in the row "both stages" and must not in the other.
        if (detector.finalResultId != detector.currentResultId || detector.finalResultId > 12)
            ++refined;
        // Reading the result and its name lies inside the counted stretch, so it has to do without
        // the heap as well.
        spectrum.GetResult(0, nullptr, &score, &name);
    }
    // Closed before the comparisons, which may allocate.
    g_counting = false;

    QCOMPARE(g_allocations.load(), 0L);
    QCOMPARE(identified, 1000L);
    QCOMPARE(refined > 0, secondStage);
}

#include "tst_detectalloc.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestDetectAlloc)
