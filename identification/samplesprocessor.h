#pragma once

#include <condition_variable>
#include <mutex>

// Receives the readout values of one detector scan.
class CSamplesProcessor
{
public:
    // values holds at least the accumulator's value count; a null scan is
    // ignored.
    virtual void Process(int a, int b, const int *values, int extra) = 0;

protected:
    ~CSamplesProcessor() = default;
};

// Sums consecutive scans in cycles of 25 and starts the next cycle by
// itself. Fed from one thread; no lock.
class CSamplesProcessorMain : public CSamplesProcessor
{
public:
    static constexpr int kSumCount = 100;

    explicit CSamplesProcessorMain(int owner);
    virtual ~CSamplesProcessorMain() = default;

    void Process(int a, int b, const int *values, int extra) override;

    // The sums of the current cycle; they stay readable after its last scan
    // until the next scan starts a new cycle.
    const int *Sums() const { return m_sums; }
    int ScanCount() const { return m_scans; }
    int ExtraSum() const { return m_extraSum; }
    int FirstA() const { return m_firstA; }
    int FirstB() const { return m_firstB; }
    int Owner() const { return m_owner; }
    int ValueCount() const { return m_valueCount; }
    int CycleLength() const { return m_cycleLength; }

private:
    int m_owner;
    int m_sums[kSumCount] = {};
    int m_scans = 0;
    int m_extraSum = 0;
    int m_firstA = 0;
    int m_firstB = 0;
    int m_valueCount = 16;
    int m_cycleLength = 25;
};

// One cycle on demand: a caller arms it and blocks until another thread has
// fed that many scans. Scans fed while not armed are dropped.
//
// One waiting caller at a time. A lock or wait failure of the primitives
// surfaces as std::system_error with the error code.
class CSamplesProcessorSingle : public CSamplesProcessor
{
public:
    static constexpr int kSumCount = 100;

    CSamplesProcessorSingle() = default;
    virtual ~CSamplesProcessorSingle() = default;
    CSamplesProcessorSingle(const CSamplesProcessorSingle &) = delete;
    CSamplesProcessorSingle &operator=(const CSamplesProcessorSingle &) = delete;

    void Process(int a, int b, const int *values, int extra) override;
    // Arms for one cycle of scans scans and returns once the feeding thread
    // completed it; the sums then stay as they are until the next arming.
    // A count below 1 has nothing to wait for and returns at once.
    void ArmAndWait(int scans);

    // Copies of the state, taken under the data lock.
    void CopySums(int *out) const; // kSumCount values
    int ScanCount() const;
    int ExtraSum() const;
    int CycleLength() const;
    bool IsArmed() const;
    int ValueCount() const { return m_valueCount; }

private:
    int m_sums[kSumCount] = {};
    int m_scans = 0;
    int m_extraSum = 0;
    const int m_valueCount = 16;
    int m_cycleLength = 24;
    bool m_armed = false;
    mutable std::mutex m_lock;
    // Completion signal: a count of finished cycles, each consumed by one
    // wait.
    std::condition_variable m_done;
    int m_completed = 0;
};
