#pragma once

#include "hardware/gpioport.h"

#include <QHash>
#include <QMutex>
#include <QQueue>
#include <QStringList>
#include <array>
#include <functional>

// A bank of header pins for the chip driver. Reads come from a per-pin
// script (one level per read), else from a per-pin generator, else from the
// pin's resting level (1, like released active-low inputs). Every write is
// logged as "<pin>=<level>" with the header pin name when one is set, and
// kept as the pin's level. Thread-safe. Pins are 0..kPins-1; per-pin state
// sits in arrays, so a benchmark measures the driver rather than the bank.
class SimulatedPinBank : public CGpioPort
{
public:
    static constexpr int kPins = 92;

    SimulatedPinBank() { m_levels.fill(1); }

    int Read(int pin) override
    {
        QMutexLocker locker(&m_mutex);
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
        QMutexLocker locker(&m_mutex);
        m_levels[Index(pin)] = level ? 1 : 0;
        if (logging)
            log << Name(pin) + (level ? QStringLiteral("=1") : QStringLiteral("=0"));
    }
    bool HasHardware() const override { return hardware; }

    // The pin's level for every read without a script.
    void SetLevel(int pin, int level)
    {
        QMutexLocker locker(&m_mutex);
        m_levels[Index(pin)] = level;
    }
    int Level(int pin)
    {
        QMutexLocker locker(&m_mutex);
        return m_levels[Index(pin)];
    }
    // Reads of the pin since the start or the last ClearLog.
    int Reads(int pin)
    {
        QMutexLocker locker(&m_mutex);
        return m_reads[Index(pin)];
    }
    void Script(int pin, const QList<int> &levels)
    {
        QMutexLocker locker(&m_mutex);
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
        QMutexLocker locker(&m_mutex);
        m_generators[Index(pin)] = std::move(generator);
    }
    // Names used in the log; others show as "pin<n>".
    void NamePin(int pin, const QString &name) { m_names[pin] = name; }
    void Append(const QString &entry)
    {
        QMutexLocker locker(&m_mutex);
        log << entry;
    }
    QStringList Log()
    {
        QMutexLocker locker(&m_mutex);
        return log;
    }
    void ClearLog()
    {
        QMutexLocker locker(&m_mutex);
        log.clear();
        m_reads.fill(0);
    }

    QStringList log;
    bool logging = true;
    bool hardware = false;

private:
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
    std::array<QQueue<int>, kPins> m_script;
    std::array<std::function<int()>, kPins> m_generators;
    std::array<int, kPins> m_levels;
    std::array<int, kPins> m_reads{};
    QHash<int, QString> m_names;
};
