#pragma once

// The packages of a demo measurement, as the demo device sends them: the
// start report over the demo's scan area and the measured spectra of the
// demo plastics along its scan pattern. Shared by the demo device and the
// test that runs them through the window.

#include "core/spectrum.h"
#include "link/devicepackage.h"
#include "tests/support/identification/demoset.h"

namespace demopackages {

inline QByteArray Start(int scanSpeed)
{
    const demoset::ScanArea area;
    StartMeasurePayload start;
    start.firstColumn = area.firstColumn;
    start.yLow = area.yLow;
    start.columns = area.columns;
    start.yHigh = area.yHigh;
    start.columnStep = area.columnStep;
    start.referenceRaw = qint32(demoset::kWhiteRaw);
    start.intensityPixel = demoset::kIntensityPixel;
    start.scanSpeed = scanSpeed;
    return DevicePackage::StartMeasurePackage(start, true);
}

// The k-th spectrum of the scan pattern (0 .. ScanPointCount() - 1), noise
// variant `variant`; scratch is reused between calls.
inline QByteArray Spectrum(int k, quint32 variant, CSpectrum &scratch)
{
    const demoset::ScanArea area;
    const demoset::ScanPoint point = demoset::ScanPointAt(k, area);
    const demoset::Plastic &plastic = demoset::PlasticAt(point.material);
    const QVector<float> values = demoset::Spectrum(point.material, variant);
    const QVector<quint32> raw = demoset::RawValues(values);
    scratch.SetPixelCount(demoset::kPixels);
    for (int i = 0; i < demoset::kPixels; ++i) {
        scratch.normalized.Set(i, values[i]);
        scratch.raw.Set(i, raw[i]);
    }
    // The window paints a counted run from its first y to the x column of
    // the spectrum that counts, so that field carries the end of the
    // stretch; the scan line's x goes as the measurement index.
    const SpectrumPosition position{plastic.id, qint32(plastic.rgb), 0, point.lineX,
                                    point.yFrom, point.yTo, point.yTo};
    return DevicePackage::SpectrumPackage(VSK_SPEC_MEASURED_TARGET, position, scratch);
}

} // namespace demopackages
