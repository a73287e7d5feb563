#pragma once

// The recompute scan as the device reports it to a window, and what the
// window shows of a result.

#include "tests/app/mainwindowfixture.h"
#include "tests/app/recomputescan.h"
#include "view/spectrumwidget.h"

namespace recompute {

// The scan as the device reports it to the window: start, spectra, end.
inline void ReceiveLive(MainWindow &w, int count = kRecords)
{
    w.ProcessPackage(DevicePackage::StartMeasurePackage(kArea, true), kDevice, false);
    const QVector<SRecord> scan = Scan();
    CSpectrum s;
    for (int i = 0; i < count; ++i) {
        Shape(s, scan[i].material, i);
        w.ProcessPackage(DevicePackage::SpectrumPackage(VSK_SPEC_MEASURED_TARGET,
                                                        scan[i].position, s),
                         kDevice, false);
    }
    w.ProcessPackage(DevicePackage::FinishMeasurePackage(true, false), kDevice, false);
}

inline int RunCount(MainWindow &w, int id)
{
    CMaterial *m = w.NetworkDetector().FindMaterialById(id);
    return m ? int(m->runCount) : -1;
}

// Counts and map points of the shown result.
inline QString Result(MainWindow &w)
{
    QStringList out{QStringLiteral("A=%1 B=%2 valid=%3")
                        .arg(RunCount(w, kIdA))
                        .arg(RunCount(w, kIdB))
                        .arg(w.ValidCount())};
    for (const CResultMapPoint &p : w.SpectrumView()->resultMap.Points())
        out << QStringLiteral("%1@%2:%3-%4").arg(p.key).arg(p.xPosition).arg(p.yFrom).arg(p.yTo);
    return out.join(QLatin1Char(' '));
}

} // namespace recompute
