#pragma once

#include "core/valuecontainer.h"
#include "identification/calibrationdriver.h"

// Driver of the detector electronics: a 12-bit serial converter read by
// bit-banging, the per-pixel readout and a digital gain potentiometer moved
// in single steps. The converter read, the spectrum read and the gain
// stepping are written once here over virtual line operations; an
// implementation supplies the lines. Every line operation does nothing in
// this class and every line read gives false.
//
// The algorithms take no lock of their own: an implementation locks inside
// each line operation, and a caller may hold the (recursive) lock around a
// whole sequence. The calibrator reaches the driver through
// CCalibrationDriver.
class IrChipDriver : public CCalibrationDriver
{
public:
    virtual ~IrChipDriver() = default;
    IrChipDriver(const IrChipDriver &) = delete;
    IrChipDriver &operator=(const IrChipDriver &) = delete;

    virtual void SetAdcSelectAndClock(bool level);
    virtual void SetConvertLine(bool level) { Q_UNUSED(level); }
    void SetLight(bool on) override { Q_UNUSED(on); }
    // Converter select, active low.
    virtual void SetAdcSelect(bool level) { Q_UNUSED(level); }
    // Converter serial clock.
    virtual void SetAdcClock(bool level) { Q_UNUSED(level); }
    // Potentiometer select, active low.
    virtual void SetGainSelect(bool level) { Q_UNUSED(level); }
    virtual void SetGainDirection(bool level) { Q_UNUSED(level); }
    virtual void SetGainStep(bool level) { Q_UNUSED(level); }
    // Converter data line.
    virtual bool ReadAdcData() { return false; }
    // The trigger of the hand-held device.
    bool IsStartPressed() override { return false; }
    virtual void SetAuxLine1(bool level) { Q_UNUSED(level); }
    virtual bool ReadAuxLine1() { return false; }
    virtual void SetAuxLine2(bool level) { Q_UNUSED(level); }
    virtual bool ReadAuxLine2() { return false; }
    virtual bool ReadPin(int pin)
    {
        Q_UNUSED(pin);
        return false;
    }
    virtual void WritePin(int pin, bool level)
    {
        Q_UNUSED(pin);
        Q_UNUSED(level);
    }

    // One 12-bit conversion, most significant bit first: 0..4095.
    virtual int ReadAdc();
    virtual int StartConversion();
    // Adds one converter reading to every pixel of values, so repeated calls
    // sum scans. A null container is ignored.
    virtual void ReadSpectrum(CValueContainer<unsigned int> *values);

    virtual bool IsGainReferenced() { return gainReferenced; }
    // Drive the potentiometer past its end, then take that end as 0 or 100.
    void GainToMin() override;
    virtual void GainToMax();
    // Move the potentiometer; the counter follows within 0..100.
    void GainDown(int steps) override;
    void GainUp(int steps) override;
    virtual int GainValue() { return gainCounter; }

    virtual void WaitReady(int milliseconds) { Q_UNUSED(milliseconds); }
    virtual void PowerHookA() {}
    virtual void PowerHookB() {}
    virtual void SetPowered(bool on) { powered = on; }
    virtual bool IsPowered() { return powered; }
    void MeasureSpectrum(CValueContainer<unsigned int> *values, int scans, bool dark) override
    {
        Q_UNUSED(values);
        Q_UNUSED(scans);
        Q_UNUSED(dark);
    }
    virtual void SetButtonsEnabled(bool enable) { buttonsDisabled = !enable; }
    virtual void SetSpiSpeed(int speed) { spiSpeed = speed; }

    // Read and written directly by the owner: the main window sets
    // buttonsDisabled from "enable_buttons" and the key polling reads it.
    int gainCounter = 0;         // potentiometer position; 0..100 after every gain operation
    bool gainReferenced = false; // set by GainToMin and GainToMax, never cleared
    bool powered = true;
    bool buttonsDisabled = true; // while set the device keys are not polled
    int spiSpeed = 0;            // stored only; nothing reads it

protected:
    // Built only as the base of a concrete driver.
    IrChipDriver() = default;

    // The waits of the line protocols. The defaults really wait; test
    // drivers override them so that no test takes real time.
    virtual void WaitMicroseconds(int microseconds);
    virtual void WaitMilliseconds(int milliseconds);
};
