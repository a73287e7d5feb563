#include "hardware/irchipdriver.h"

#include <QThread>
#include <chrono>
#include <climits>

namespace {

// Settling time of the potentiometer's select, direction and step lines.
constexpr int kGainWaitUs = 2;
// More steps than the potentiometer has positions: reaches the end stop
// from anywhere.
constexpr int kGainFullTravel = 200;
constexpr int kGainMax = 100;

} // namespace

void IrChipDriver::SetAdcSelectAndClock(bool level)
{
    SetAdcSelect(level);
    SetAdcClock(level);
}

int IrChipDriver::ReadAdc()
{
    SetAdcClock(false);
    SetAdcSelect(false);
    SetConvertLine(true);

    int weight = 4096;
    int sum = 0;
    for (int bit = 0; bit < 12; ++bit) {
        SetAdcClock(true);
        SetAdcClock(false);
        weight /= 2;
        // The converter shifts the next bit out on the falling edge.
        if (ReadAdcData())
            sum += weight;
    }

    SetConvertLine(false);
    SetAdcSelect(true);
    return sum;
}

int IrChipDriver::StartConversion()
{
    SetAdcSelect(false);
    SetConvertLine(true);
    SetConvertLine(false);
    SetAdcSelect(true);
    return 0;
}

void IrChipDriver::ReadSpectrum(CValueContainer<unsigned int> *values)
{
    if (!values)
        return;
    const int n = values->Count();
    SetAdcSelectAndClock(true);
    for (int i = 0; i < n; ++i) {
        // The readout is sequential: every pixel is converted, even one whose
        // value cannot be read back.
        const unsigned int *v = values->At(i);
        const int r = ReadAdc();
        // A zero reading leaves the value, and its changed flag, alone.
        if (r != 0 && v)
            values->Set(i, *v + unsigned(r));
    }
}

void IrChipDriver::GainDown(int steps)
{
    SetGainSelect(false);
    SetGainDirection(true);
    WaitMicroseconds(kGainWaitUs);
    for (int i = 0; i < steps; ++i) {
        SetGainStep(false);
        WaitMicroseconds(kGainWaitUs);
        SetGainStep(true);
        // Never below 0, not even in the middle of a walk.
        gainCounter = gainCounter > 0 ? gainCounter - 1 : 0;
    }
    SetGainDirection(false);
}

void IrChipDriver::GainUp(int steps)
{
    SetGainSelect(false);
    SetGainDirection(false);
    WaitMicroseconds(kGainWaitUs);
    for (int i = 0; i < steps; ++i) {
        SetGainStep(false);
        WaitMicroseconds(kGainWaitUs);
        SetGainStep(true);
        // May pass 100 during the walk; saturate rather than overflow.
        if (gainCounter < INT_MAX)
            ++gainCounter;
    }
    SetGainDirection(true);
    if (gainCounter > kGainMax)
        gainCounter = kGainMax;
}

void IrChipDriver::GainToMin()
{
    gainReferenced = true;
    gainCounter = 300;
    GainDown(kGainFullTravel);
    gainCounter = 0;
}

void IrChipDriver::GainToMax()
{
    gainReferenced = true;
    gainCounter = -50;
    GainUp(kGainFullTravel);
    gainCounter = kGainMax;
}

void IrChipDriver::WaitMicroseconds(int microseconds)
{
    if (microseconds <= 0)
        return;
    if (microseconds >= 1000) {
        QThread::usleep(static_cast<unsigned long>(microseconds));
        return;
    }
    // The scheduler's sleep is far coarser than the line timings; spin.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    while (std::chrono::steady_clock::now() < until) {
    }
}

void IrChipDriver::WaitMilliseconds(int milliseconds)
{
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}
