#pragma once

#include "core/lock.h"
#include "core/valuecontainer.h"

#include <QtGlobal>

// The chip-driver operations the calibrator needs: light, trigger, gain and
// a summed spectrum read. The chip driver (hardware/irchipdriver.h)
// implements it; identification stays free of the hardware library.
//
// The recursive lock is the driver's own: the calibrator holds it around
// each light switch and trigger query, so the acquisition thread cannot
// interleave its own line sequences.
class CCalibrationDriver : public CLock
{
public:
    virtual void SetLight(bool on) = 0;
    // The trigger of the hand-held device.
    virtual bool IsStartPressed() = 0;
    // Drives the gain to its lower end and takes that as 0.
    virtual void GainToMin() = 0;
    virtual void GainUp(int steps) = 0;
    virtual void GainDown(int steps) = 0;
    // Switches the light for a dark or a lit measurement and adds scans
    // readings per pixel into values; the caller divides.
    virtual void MeasureSpectrum(CValueContainer<unsigned int> *values, int scans, bool dark) = 0;
    // Replaces the driver's user word and answers the old one. A driver that
    // keeps none answers 0.
    virtual int ExchangeUser(int value)
    {
        Q_UNUSED(value);
        return 0;
    }

protected:
    CCalibrationDriver() = default;
    ~CCalibrationDriver() = default;
};
