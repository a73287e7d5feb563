#pragma once

#include "hardware/irchipdriver.h"

#include <QQueue>
#include <QStringList>

// Chip driver double: every line change, data-line sample and wait is logged
// as a short token, the converter data line is scripted bit by bit, and the
// waits take no time. Tests that use it link zerak_hardware.
//
// Tokens: "sel=0/1" converter select, "clk=0/1" converter clock, "cnv=0/1"
// convert line, "data>0/1" a data-line sample and what it gave, "gsel=",
// "gdir=", "gstep=" the potentiometer lines, "light=", "aux1=", "aux2=",
// "pin<n>=" and "wait<n>us" / "wait<n>ms".
class RecordingChipDriver : public IrChipDriver
{
public:
    RecordingChipDriver() = default;

    // Queues the 12 bits of value, most significant first, as the data line
    // will present them.
    void QueueAdcValue(int value)
    {
        for (int bit = 11; bit >= 0; --bit)
            dataBits.enqueue(((value >> bit) & 1) != 0);
    }

    int Count(const QString &token) const { return log.count(token); }

    void SetConvertLine(bool level) override { Line("cnv", level); }
    void SetLight(bool on) override { Line("light", on); }
    void SetAdcSelect(bool level) override { Line("sel", level); }
    void SetAdcClock(bool level) override { Line("clk", level); }
    void SetGainSelect(bool level) override { Line("gsel", level); }
    void SetGainDirection(bool level) override { Line("gdir", level); }
    void SetGainStep(bool level) override { Line("gstep", level); }
    bool ReadAdcData() override
    {
        const bool level = dataBits.isEmpty() ? idleDataLevel : dataBits.dequeue();
        log << (level ? QStringLiteral("data>1") : QStringLiteral("data>0"));
        return level;
    }
    bool IsStartPressed() override { return startPressed; }
    void SetAuxLine1(bool level) override { Line("aux1", level); }
    void SetAuxLine2(bool level) override { Line("aux2", level); }
    void WritePin(int pin, bool level) override { Line("pin" + QString::number(pin), level); }

    // The waits take no time; public so that tests may call them.
    void WaitMicroseconds(int microseconds) override
    {
        log << QStringLiteral("wait%1us").arg(microseconds);
    }
    void WaitMilliseconds(int milliseconds) override
    {
        log << QStringLiteral("wait%1ms").arg(milliseconds);
    }

    QStringList log;
    QQueue<bool> dataBits;
    bool idleDataLevel = false; // what the data line gives once the script ran out
    bool startPressed = false;

private:
    void Line(const QString &name, bool level)
    {
        log << name + (level ? QStringLiteral("=1") : QStringLiteral("=0"));
    }
};
