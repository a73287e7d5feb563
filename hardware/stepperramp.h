#pragma once

#include <QtGlobal>

// Acceleration ramp of a stepper: the step period at each position of a
// ramp whose step rate rises evenly from the start rate to the end rate.
// Unsigned fixed-point arithmetic; every division truncates.
struct StepperRamp
{
    quint32 steps = 0;        // length in steps
    quint16 endPeriod = 0;    // shortest period, at the end
    quint16 startPeriod = 0;  // longest period, at the start
    quint16 ratio = 0;        // endPeriod / startPeriod, 16 fraction bits
    quint32 positionScale = 0; // (2^32 - 1) / (steps / 4)
};

// Arguments outside the ramp's limits (steps below 4, a zero period or
// frequency, an end period not below the start period, periods beyond 16
// bits) leave an empty ramp and return false; its periods are then 0.
bool InitStepperRamp(StepperRamp *ramp, quint32 steps, quint32 endPeriod, quint32 startPeriod);
// Frequencies in Hz, the start frequency first; periods in microseconds.
bool InitStepperRampHz(StepperRamp *ramp, quint32 steps, quint32 startFrequency,
                       quint32 endFrequency);
// 6000000 steps from 200 Hz to 5000 Hz.
void DefaultStepperRamp(StepperRamp *ramp);
// Period at a step of the ramp; steps beyond the ramp give the end period.
quint32 StepperRampPeriod(const StepperRamp &ramp, quint32 step);
