#pragma once

#include "hardware/gpioport.h"

#include <QHash>
#include <QMutex>
#include <QQueue>
#include <QStringList>
#include <QThread>
#include <array>
#include <atomic>
#include <functional>

// A bank of header pins for the chip driver. Reads come from a per-pin
// script (one level per read), else from a per-pin generator, else from the
// pin's resting level (1, like released active-low inputs). Every write is
// logged as "<pin>=<level>" with the header pin name when one is set, and
// kept as the pin's level. Thread-safe; a sequence (BeginSequence) holds the
// bank's lock for its thread until it ends, so its reads and writes skip it.
// Pins are 0..kPins-1; per-pin state sits in arrays, so a benchmark measures
// the driver rather than the bank.
class SimulatedPinBank : public CGpioPort
{
public:
    static constexpr int kPins = 92;

    SimulatedPinBank() { m_levels.fill(1); }

    int Read(int pin) override
    {
        BankLock locker(*this);
        const size_t p = Index(pin);
        ++m_reads[p];
        if (!m_script[p].isEmpty())
            return m_script[p].dequeue();
        if (m_generators[p])
            return m_generators[p]();
        return m_levels[p];
    }
    void Write(int pin, bool level) override
    {
        BankLock locker(*this);
        m_levels[Index(pin)] = level ? 1 : 0;
        if (logging)
            log << Name(pin) + (level ? QStringLiteral("=1") : QStringLiteral("=0"));
    }
    bool HasHardware() const override { return hardware; }
    void BeginSequence() override
    {
        const Qt::HANDLE self = QThread::currentThreadId();
        if (m_holder.load(std::memory_order_relaxed) == self) {
            ++m_depth;
            return;
        }
        m_mutex.lock();
        m_holder.store(self, std::memory_order_relaxed);
        m_depth = 1;
    }
    void EndSequence() override
    {
        if (--m_depth > 0)
            return;
        m_holder.store(nullptr, std::memory_order_relaxed);
        m_mutex.unlock();
    }

    // The pin's level for every read without a script.
    void SetLevel(int pin, int level)
    {
        BankLock locker(*this);
        m_levels[Index(pin)] = level;
    }
    int Level(int pin)
    {
        BankLock locker(*this);
        return m_levels[Index(pin)];
    }
    // Reads of the pin since the start or the last ClearLog.
    int Reads(int pin)
    {
        BankLock locker(*this);
        return m_reads[Index(pin)];
    }
    void Script(int pin, const QList<int> &levels)
    {
        BankLock locker(*this);
        for (int l : levels)
            m_script[Index(pin)].enqueue(l);
    }
    // The 12 bits of value, most significant first, as the converter's data
    // line presents them.
    void ScriptAdcValue(int pin, int value)
    {
        QList<int> bits;
        for (int bit = 11; bit >= 0; --bit)
            bits << ((value >> bit) & 1);
        Script(pin, bits);
    }
    void SetGenerator(int pin, std::function<int()> generator)
    {
        BankLock locker(*this);
        m_generators[Index(pin)] = std::move(generator);
    }
    // Names used in the log; others show as "pin<n>".
    void NamePin(int pin, const QString &name) { m_names[pin] = name; }
    void Append(const QString &entry)
    {
        BankLock locker(*this);
        log << entry;
    }
    QStringList Log()
    {
        BankLock locker(*this);
        return log;
    }
    void ClearLog()
    {
        BankLock locker(*this);
        log.clear();
        m_reads.fill(0);
    }

    QStringList log;
    bool logging = true;
    bool hardware = false;

private:
    // The bank's lock, unless this thread holds it for a sequence. Only the
    // holder stores its own id in m_holder, so no other thread can match it.
    class BankLock
    {
    public:
        explicit BankLock(SimulatedPinBank &bank)
            : m_mutex(bank.m_holder.load(std::memory_order_relaxed) == QThread::currentThreadId()
                          ? nullptr
                          : &bank.m_mutex)
        {
            if (m_mutex)
                m_mutex->lock();
        }
        ~BankLock()
        {
            if (m_mutex)
                m_mutex->unlock();
        }
        BankLock(const BankLock &) = delete;
        BankLock &operator=(const BankLock &) = delete;

    private:
        QMutex *m_mutex;
    };

    QString Name(int pin) const
    {
        return m_names.contains(pin) ? m_names[pin] : QStringLiteral("pin%1").arg(pin);
    }

    static size_t Index(int pin)
    {
        Q_ASSERT(pin >= 0 && pin < kPins);
        return size_t(qBound(0, pin, kPins - 1));
    }

    QMutex m_mutex;
    std::atomic<Qt::HANDLE> m_holder{nullptr};
    int m_depth = 0; // sequence nesting; touched only by the holder
    std::array<QQueue<int>, kPins> m_script;
    std::array<std::function<int()>, kPins> m_generators;
    std::array<int, kPins> m_levels;
    std::array<int, kPins> m_reads{};
    QHash<int, QString> m_names;
};
