#pragma once

#include <QColor>
#include <QtGlobal>

class CSpectrum;

// The working scan settings the light check judges by.
struct SLightLimits
{
    int lowLight = 20;        // raw range in percent of the full scale below this: too dark
    int highLight = 300;      // light difference above this: overflow
    int lightDistance = 150;  // light difference within +/- this: no light reached the sample
    int signalQuality = 60;   // quality figure the quality mode compares with
    int useSignalQuality = 0; // 0 off, 1 a good quality passes, 2 a poor quality fails
};

// Light check of a measured spectrum, without widgets: the light difference
// at the intensity pixel, the raw range against the full scale and the
// quality figure give a signal code.
class CSignalCheck
{
public:
    enum ECode { Good = 0, LowIntensity = 1, NoLightDifference = 2, Overflow = 3 };

    // The code for a light difference v, a raw range percent p and a
    // quality figure q.
    static int Code(qint64 v, double p, double q, const SLightLimits &limits);

    // Raw value at the pixel minus the reference level. A pixel the
    // spectrum does not have gives 0: nothing to judge the light by, which
    // the check takes as no light difference.
    static qint64 LightDifference(CSpectrum &spectrum, int pixel, int referenceLevel);

    // (largest raw - smallest raw) * 100 / fullScale, below 1 taken as 0.
    // A full scale of 0 or less gives 0.
    static double RangePercent(CSpectrum &spectrum, int fullScale);

    // The intensity pixel indexes a spectrum: a candidate outside
    // 0..pixelCount-1 keeps the current value.
    static int AcceptPixel(int current, int candidate, int pixelCount);

    // Material id standing for a rejected spectrum: -2 too dark, 0 no
    // light difference, -3 overflow, -1 good light but no range.
    static int PseudoMaterialId(int code);

    // Colour of a replayed spectrum rejected with the code; invalid when the
    // code does not recolour it.
    static QColor ReplayColour(int code);
};
