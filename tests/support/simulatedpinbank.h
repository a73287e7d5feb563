#pragma once

#include "hardware/gpioport.h"

#include <QHash>
#include <QMutex>
#include <QQueue>
#include <QStringList>
#include <functional>

// A bank of header pins for the chip driver. Reads come from a per-pin
// script (one level per read), else from a per-pin generator, else from the
// pin's resting level (1, like released active-low inputs). Every write is
// logged as "<pin>=<level>" with the header pin name when one is set, and
// kept as the pin's level. Thread-safe.
class SimulatedPinBank : public CGpioPort
{
public:
    int Read(int pin) override
    {
        QMutexLocker locker(&m_mutex);
        ++reads[pin];
        if (m_script.contains(pin) && !m_script[pin].isEmpty())
            return m_script[pin].dequeue();
        if (m_generators.contains(pin))
            return m_generators[pin]();
        return m_levels.value(pin, 1);
    }
    void Write(int pin, bool level) override
    {
        QMutexLocker locker(&m_mutex);
        m_levels[pin] = level ? 1 : 0;
        if (logging)
            log << Name(pin) + (level ? QStringLiteral("=1") : QStringLiteral("=0"));
    }
    bool HasHardware() const override { return hardware; }

    // The pin's level for every read without a script.
    void SetLevel(int pin, int level)
    {
        QMutexLocker locker(&m_mutex);
        m_levels[pin] = level;
    }
    int Level(int pin)
    {
        QMutexLocker locker(&m_mutex);
        return m_levels.value(pin, 1);
    }
    void Script(int pin, const QList<int> &levels)
    {
        QMutexLocker locker(&m_mutex);
        for (int l : levels)
            m_script[pin].enqueue(l);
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
        m_generators[pin] = std::move(generator);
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
        reads.clear();
    }

    QStringList log;
    QHash<int, int> reads; // reads per pin
    bool logging = true;
    bool hardware = false;

private:
    QString Name(int pin) const
    {
        return m_names.contains(pin) ? m_names[pin] : QStringLiteral("pin%1").arg(pin);
    }

    QMutex m_mutex;
    QHash<int, QQueue<int>> m_script;
    QHash<int, std::function<int()>> m_generators;
    QHash<int, int> m_levels;
    QHash<int, QString> m_names;
};
