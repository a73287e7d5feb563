#pragma once

// A scan over flakes of three materials, as a device reports it: a
// definition whose net names each material by one raised pixel, the
// measured spectra and their packages. Shared by the end-to-end test, its
// benchmark and the pictures after a measurement.

#include "core/spectrum.h"
#include "link/devicepackage.h"
#include "tests/support/identification/netfixture.h"

#include <cmath>

namespace flakesscan {

constexpr int kPixels = 32;
constexpr int kMaterialPixel = 29; // pixel 29 + j names material j

struct SMaterial
{
    char key; // the material in scan plans
    int id;
    const char *name;
    const char *colour;
};
inline const SMaterial kMaterials[3] = {
    {'A', 1, "PE", "#d9503f"},
    {'B', 2, "PP", "#3f7fd9"},
    {'C', 3, "PS", "#3fae5a"},
};

// A scan of ten lines of ten spectra: one string per line in the order the
// device measures, 'A', 'B', 'C' a material, '-' nothing the definition
// knows. Runs of one spectrum and runs that go on over the end of a line
// are both there; with runs of 2 counted, 50 spectra count in all.
constexpr int kLines = 10;
constexpr int kPerLine = 10;
inline const char *const kScan[kLines] = {
    "AAAAA-BBBB", "AAAAA-BBBB", "AAA-C-BBB-", "AA--CC-BB-", "A-CCCCC-B-",
    "-CCCCCC---", "B--CCC--AA", "BB--CC-AAA", "BBB-A-AAAA", "BBBBB-AAAA",
};
// Its start report: ten scan lines 30 units apart from x 100, y from 1000
// to 3000, reference level 800 at the intensity pixel 13.
inline const StartMeasurePayload kArea{100, 1000, kLines, 3000, 30, 800, 13, 3};

// 0..2 for a material's key, -1 for anything else (nothing known).
inline int MaterialIndex(char key)
{
    for (int j = 0; j < 3; ++j) {
        if (kMaterials[j].key == key)
            return j;
    }
    return -1;
}

// One net of 32 inputs and three outputs; output j rises with pixel 29 + j
// above 0.5 and names material j. Detector "flakes", shown as "Flakes",
// without a control name: the window puts it on its first net button.
inline netfixture::Definition Definition()
{
    using namespace netfixture;
    const Net net = RaisedInputNet(QStringLiteral("flakes"), kPixels, kMaterialPixel,
                                   {kMaterials[0].id, kMaterials[1].id, kMaterials[2].id});
    netfixture::Definition def;
    for (const SMaterial &m : kMaterials)
        def.materials.append({QString::fromLatin1(m.name), m.id, false});
    def.limits = {50, 30, 10};
    def.nets = {net};
    def.detectors = {{QStringLiteral("flakes"), QStringLiteral("Flakes"), QString(),
                      QStringLiteral("flakes"), {}}};
    return def;
}

// Material j (or -1): an absorption curve whose minimum moves with the
// material, the material's pixel raised, a small ripple that ripple
// shifts, good light at the area's intensity pixel (200 above the
// reference) and a raw range of about a quarter of the full scale.
inline void Shape(CSpectrum &s, int j, int ripple, const StartMeasurePayload &area)
{
    s.SetPixelCount(kPixels);
    const double centre = j < 0 ? 12.0 : 8.0 + 4.0 * j;
    for (int i = 0; i < kPixels; ++i) {
        double v = 0.5;
        if (i < kMaterialPixel) {
            v = 0.78 - 0.62 * std::exp(-(i - centre) * (i - centre) / 18.0)
                + 0.006 * ((ripple + i) % 3);
            // Down to the level the net reads as nothing on its pixels.
            const double t = qBound(0.0, (i - 23) / 6.0, 1.0);
            v = v * (1.0 - t) + 0.5 * t;
        } else if (i == kMaterialPixel + j) {
            v = 0.75;
        }
        s.normalized.Set(i, float(v));
        s.raw.Set(i, unsigned(600.0 + 1500.0 * v));
    }
    s.raw.Set(area.intensityPixel, unsigned(area.referenceRaw + 200));
}

// The measured spectrum (kind 4, which the map counts) at position k of scan
// line `line`. The measurement index is the line's x; the last position
// value is where the spectrum's stretch of the line ends, which the map
// draws to.
inline QByteArray Package(const StartMeasurePayload &area, int line, int k, CSpectrum &s)
{
    SpectrumPosition p;
    p.measureIndex = area.firstColumn + line * area.columnStep;
    p.yFrom = area.yLow + 20 + 195 * k;
    p.yTo = p.yFrom + 195;
    p.xColumn = p.yTo;
    return DevicePackage::SpectrumPackage(VSK_SPEC_MEASURED_TARGET, p, s);
}

} // namespace flakesscan
