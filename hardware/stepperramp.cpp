/*
 * Finds the step period at a position by blending the step rate linearly, as a fraction of the end
 * rate, and dividing the end period by it. The setup functions fill the struct; StepperRampPeriod
 * only reads it. A zeroed struct marks a refused ramp.
 */
#include "hardware/stepperramp.h"

bool InitStepperRamp(StepperRamp *ramp, quint32 steps, quint32 endPeriod, quint32 startPeriod)
{
    if (!ramp)
        return false;
    *ramp = StepperRamp();
    // The ratio must fit 16 fraction bits and the position scale must not
    // divide by zero.
    if (steps < 4 || endPeriod == 0 || endPeriod >= startPeriod || startPeriod > 0xffff)
        return false;
    ramp->steps = steps;
    ramp->endPeriod = quint16(endPeriod);
    ramp->startPeriod = quint16(startPeriod);
    // The checks above keep this product within 32 bits and the ratio in 1..65535, so the later
    // divisor cannot be 0.
    ramp->ratio = quint16((quint32(ramp->endPeriod) * 65536u) / ramp->startPeriod);
    ramp->positionScale = 0xffffffffu / (steps / 4);
    return true;
}

bool InitStepperRampHz(StepperRamp *ramp, quint32 steps, quint32 startFrequency,
                       quint32 endFrequency)
{
    if (!ramp)
        return false;
    if (startFrequency == 0 || endFrequency == 0) {
        *ramp = StepperRamp();
        return false;
    }
    // A start below 16 Hz is refused: 15 Hz gives 66666, beyond 16 bits.
    return InitStepperRamp(ramp, steps, 1000000u / endFrequency, 1000000u / startFrequency);
}

void DefaultStepperRamp(StepperRamp *ramp)
{
    if (!ramp)
        return;
    ramp->steps = 6000000;
    ramp->endPeriod = 200;
    ramp->startPeriod = 5000;
    ramp->ratio = 2621;
    ramp->positionScale = 2863;
}

quint32 StepperRampPeriod(const StepperRamp &ramp, quint32 step)
{
    if (ramp.steps < 4 || ramp.endPeriod == 0)
        return 0;
    if (step > ramp.steps)
        step = ramp.steps;
    const quint32 q = step / 4;
    quint32 t = quint32((quint64(q) * ramp.positionScale) / 65536u);
    if (t > 65535u)
        t = 65535u;
    const quint32 c = 65536u - t;
    // Default ramp at step 3000000: t is 32764, d is 34074 and the period 384, about 2600 Hz.
    const quint32 d = t + (c * quint32(ramp.ratio)) / 65536u;
    return (quint32(ramp.endPeriod) * 65536u) / d;
}
