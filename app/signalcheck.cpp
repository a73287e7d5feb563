/*
 * Judges a spectrum's light in steps: LightDifference and RangePercent supply figures for Code,
 * and the resulting code selects a pseudo material id or a replay colour.
 */
#include "app/signalcheck.h"

#include "core/spectrum.h"

#include <cstdlib>

int CSignalCheck::Code(qint64 v, double p, double q, const SLightLimits &limits)
{
    int code = Good;
    // The first match wins: with the default limits a difference of 100 is NoLightDifference
    // however low p is. A difference of -400 passes both light tests and is judged by p alone.
    if (std::llabs(v) <= limits.lightDistance)
        code = NoLightDifference;
    else if (v > limits.highLight)
        code = Overflow;
    else if (limits.lowLight > p)
        code = LowIntensity;

    switch (limits.useSignalQuality) {
    case 1:
        // LowIntensity is left out, so a good quality figure does not lift a spectrum that is too
        // dark.
        if ((code == NoLightDifference || code == Overflow) && q > limits.signalQuality)
            code = Good;
        break;
    case 2:
        // This replaces any earlier code, Overflow and LowIntensity included.
        if (q < limits.signalQuality)
            code = NoLightDifference;
        break;
    default:
        break;
    }
    return code;
}

qint64 CSignalCheck::LightDifference(CSpectrum &spectrum, int pixel, int referenceLevel)
{
    if (pixel < 0 || pixel >= spectrum.PixelCount())
        return 0;
    // Widened before subtracting, so the difference cannot overflow an int.
    return qint64(*spectrum.raw.At(pixel)) - qint64(referenceLevel);
}

double CSignalCheck::RangePercent(CSpectrum &spectrum, int fullScale)
{
    if (fullScale <= 0)
        return 0.0;
    return spectrum.RawRangePercent(unsigned(fullScale));
}

int CSignalCheck::AcceptPixel(int current, int candidate, int pixelCount)
{
    return candidate >= 0 && candidate < pixelCount ? candidate : current;
}

int CSignalCheck::PseudoMaterialId(int code)
{
    switch (code) {
    case LowIntensity:
        return -2;
    case NoLightDifference:
        return 0;
    case Overflow:
        return -3;
    default:
        return -1;
    }
}

QColor CSignalCheck::ReplayColour(int code)
{
    switch (code) {
    case LowIntensity:
        return QColor(Qt::black);
    case NoLightDifference:
        return QColor(Qt::white);
    case Overflow:
        return QColor(255, 128, 0, 255);
    default:
        return QColor();
    }
}
