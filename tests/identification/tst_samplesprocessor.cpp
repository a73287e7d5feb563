#include "identification/samplesprocessor.h"

#include <QtTest>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace ZERAK_TEST_UNIT {

namespace {

constexpr auto kBound = std::chrono::seconds(20);

// One scan of 100 values: entry i holds base + i.
std::vector<int> Scan(int base)
{
    std::vector<int> values(100);
    for (int i = 0; i < 100; ++i)
        values[size_t(i)] = base + i;
    return values;
}

// ArmAndWait on a thread of its own, so that a wait that never ends fails
// the test instead of hanging it.
class Waiter
{
public:
    Waiter(CSamplesProcessorSingle &processor, int scans)
        : m_processor(processor)
    {
        m_done =
            std::async(std::launch::async, [&processor, scans] { processor.ArmAndWait(scans); });
    }
    ~Waiter()
    {
        // A wait left hanging by a failed test is released before the
        // processor goes away.
        const std::vector<int> values = Scan(0);
        while (m_done.valid()
               && m_done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
            m_processor.Process(0, 0, values.data(), 0);
    }
    bool Returned(std::chrono::milliseconds within = std::chrono::milliseconds(0))
    {
        return m_done.wait_for(within) == std::future_status::ready;
    }
    bool ReturnsWithinBound() { return m_done.wait_for(kBound) == std::future_status::ready; }

private:
    CSamplesProcessorSingle &m_processor;
    std::future<void> m_done;
};

bool ArmedWithinBound(const CSamplesProcessorSingle &processor)
{
    const auto until = std::chrono::steady_clock::now() + kBound;
    while (!processor.IsArmed()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

class TestSamplesProcessor : public QObject
{
    Q_OBJECT

private slots:
    void mainSumsCyclesOf25();
    void singleIgnoresScansWhileIdle();
    void singleReturnsAfterItsOwnCycle();
    void singleArmedTwiceWaitsTwice();
    void singleWithNothingToWaitFor();
    void singleAgainstAFeederThread();
};

void TestSamplesProcessor::mainSumsCyclesOf25()
{
    CSamplesProcessorMain processor(7);
    QCOMPARE(processor.Owner(), 7);
    for (int k = 0; k < 25; ++k) {
        const std::vector<int> values = Scan(k * 1000);
        processor.Process(100 + k, 200 + k, values.data(), k);
    }
    // The cycle is complete: the counter starts over, the sums stay.
    QCOMPARE(processor.ScanCount(), 0);
    QCOMPARE(processor.FirstA(), 100);
    QCOMPARE(processor.FirstB(), 200);
    QCOMPARE(processor.ExtraSum(), 300); // 0 + 1 + ... + 24
    for (int i = 0; i < 16; ++i)
        QCOMPARE(processor.Sums()[i], 300000 + 25 * i);
    // Values past the 16th entry are never added.
    for (int i = 16; i < CSamplesProcessorMain::kSumCount; ++i)
        QCOMPARE(processor.Sums()[i], 0);

    // The 26th scan starts a new cycle from zero.
    const std::vector<int> values = Scan(5);
    processor.Process(1, 2, values.data(), 9);
    QCOMPARE(processor.ScanCount(), 1);
    QCOMPARE(processor.FirstA(), 1);
    QCOMPARE(processor.ExtraSum(), 9);
    QCOMPARE(processor.Sums()[0], 5);
    QCOMPARE(processor.Sums()[15], 20);

    processor.Process(3, 4, nullptr, 1);
    QCOMPARE(processor.ScanCount(), 1);
}

void TestSamplesProcessor::singleIgnoresScansWhileIdle()
{
    CSamplesProcessorSingle processor;
    const std::vector<int> values = Scan(10);
    for (int k = 0; k < 30; ++k)
        processor.Process(0, 0, values.data(), 1);
    QCOMPARE(processor.ScanCount(), 0);
    QCOMPARE(processor.ExtraSum(), 0);
    QCOMPARE(processor.CycleLength(), 24);
    int sums[CSamplesProcessorSingle::kSumCount];
    processor.CopySums(sums);
    QVERIFY(std::all_of(std::begin(sums), std::end(sums), [](int v) { return v == 0; }));
}

void TestSamplesProcessor::singleReturnsAfterItsOwnCycle()
{
    CSamplesProcessorSingle processor;
    {
        Waiter waiter(processor, 24);
        QVERIFY(ArmedWithinBound(processor));
        for (int k = 0; k < 23; ++k) {
            const std::vector<int> values = Scan(k);
            processor.Process(0, 0, values.data(), 2);
        }
        // One scan short: still armed, and nothing can have released it.
        QVERIFY(processor.IsArmed());
        QCOMPARE(processor.ScanCount(), 23);
        QVERIFY(!waiter.Returned());

        const std::vector<int> last = Scan(23);
        processor.Process(0, 0, last.data(), 2);
        QVERIFY(waiter.ReturnsWithinBound());
    }
    QVERIFY(!processor.IsArmed());
    QCOMPARE(processor.ScanCount(), 0);
    QCOMPARE(processor.ExtraSum(), 48);
    int sums[CSamplesProcessorSingle::kSumCount];
    processor.CopySums(sums);
    QCOMPARE(sums[0], 276); // 0 + 1 + ... + 23
    QCOMPARE(sums[15], 276 + 24 * 15);
    QCOMPARE(sums[16], 0);

    // Scans after the cycle change nothing until the next arming.
    const std::vector<int> extra = Scan(1000);
    processor.Process(0, 0, extra.data(), 1);
    processor.CopySums(sums);
    QCOMPARE(sums[0], 276);
}

void TestSamplesProcessor::singleArmedTwiceWaitsTwice()
{
    CSamplesProcessorSingle processor;
    for (int cycle = 0; cycle < 2; ++cycle) {
        Waiter waiter(processor, 5);
        QVERIFY(ArmedWithinBound(processor));
        for (int k = 0; k < 5; ++k) {
            QVERIFY(!waiter.Returned());
            const std::vector<int> values = Scan(100 * cycle);
            processor.Process(0, 0, values.data(), 0);
        }
        QVERIFY(waiter.ReturnsWithinBound());
        int sums[CSamplesProcessorSingle::kSumCount];
        processor.CopySums(sums);
        // Each cycle starts from zero: the second holds only its own scans.
        QCOMPARE(sums[0], 500 * cycle);
        QCOMPARE(processor.CycleLength(), 5);
    }
}

void TestSamplesProcessor::singleWithNothingToWaitFor()
{
    CSamplesProcessorSingle processor;
    Waiter waiter(processor, 0);
    QVERIFY(waiter.ReturnsWithinBound());
    QVERIFY(!processor.IsArmed());
    QCOMPARE(processor.CycleLength(), 24);
}

void TestSamplesProcessor::singleAgainstAFeederThread()
{
    // The acquisition thread feeds scans without pause; scan k carries k in
    // entry 0 and 1 in entry 1. Every completed cycle must hold consecutive
    // scans, none lost or counted twice, and must stay as it is until the
    // next arming although the feeder goes on.
    CSamplesProcessorSingle processor;
    std::atomic<bool> stop{false};
    std::atomic<long> fed{0};
    std::thread feeder([&] {
        std::vector<int> values(16, 0);
        values[1] = 1;
        int k = 0;
        while (!stop.load()) {
            values[0] = k++;
            processor.Process(0, 0, values.data(), 3);
            fed.fetch_add(1);
            std::this_thread::yield();
        }
    });
    bool ok = true;
    int sums[CSamplesProcessorSingle::kSumCount];
    auto run = std::async(std::launch::async, [&] {
        for (int cycle = 0; cycle < 200 && ok; ++cycle) {
            const int length = 1 + cycle % 37;
            processor.ArmAndWait(length);
            processor.CopySums(sums);
            // length scans k, k + 1, ...: the sum less 0 + 1 + ... + length-1
            // is a multiple of length.
            const long rest = long(sums[0]) - long(length) * (length - 1) / 2;
            ok = sums[1] == length && processor.ExtraSum() == 3 * length && rest >= 0
                 && rest % length == 0 && !processor.IsArmed();
            int again[CSamplesProcessorSingle::kSumCount];
            processor.CopySums(again);
            ok = ok && std::equal(std::begin(sums), std::end(sums), std::begin(again));
        }
    });
    const bool finished = run.wait_for(kBound) == std::future_status::ready;
    stop.store(true);
    feeder.join();
    QVERIFY2(finished, "a cycle never completed");
    QVERIFY(ok);
    QVERIFY(fed.load() > 0);
}

#include "tst_samplesprocessor.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestSamplesProcessor)
