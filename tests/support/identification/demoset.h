#pragma once

// The identification set of the demo (`scripts/run --demo`): four plastics,
// a synthetic 32-pixel spectrum of each with small deterministic noise, the
// pattern in which the simulated device measures them over a scan area, and
// an identification definition ("vesk.xml" and one net data file) whose
// network tells the four apart. The generator (demoset_gen.cpp) writes the
// definition at build time; scripts/run installs it into the demo's data
// folder. Qt Core only.

#include "tests/support/identification/netfixture.h"

#include <QString>
#include <QVector>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace demoset {

constexpr int kPixels = 32;
constexpr int kMaterialCount = 4;

// A plastic and the two absorption bands of its synthetic spectrum (pixel
// indexes from 0; the first band is the deeper one, so it holds the
// spectrum's minimum).
struct Plastic
{
    const char *name;
    int id;
    quint32 rgb; // the colour the device reports with its result
    double band, width, depth;
    double band2, width2, depth2;
};

inline const Plastic &PlasticAt(int material)
{
    static const Plastic plastics[kMaterialCount] = {
        {"PE", 1, 0x1F77B4u, 8.0, 1.6, 0.62, 22.0, 2.5, 0.22},
        {"PP", 2, 0xFF7F0Eu, 13.0, 1.8, 0.58, 4.0, 1.8, 0.26},
        {"PET", 3, 0x2CA02Cu, 19.0, 2.0, 0.64, 28.0, 1.6, 0.30},
        {"PS", 4, 0xD62728u, 25.0, 1.5, 0.56, 11.0, 2.2, 0.24},
    };
    return plastics[qBound(0, material, kMaterialCount - 1)];
}

// Pixels (from 1) the absorption minimum of a material may lie on: its
// first band, two pixels either side.
inline int RangeFirst(int material)
{
    return int(PlasticAt(material).band) + 1 - 2;
}
inline int RangeLast(int material)
{
    return int(PlasticAt(material).band) + 1 + 2;
}

// Raw detector sums: the normalised value spans dark to white. The white
// level is the reference the device reports at the intensity pixel, so a
// sample always lies well below it (the window's light check wants a clear
// light difference and a raw range of at least a fifth of its full scale).
constexpr quint32 kDarkRaw = 300;
constexpr quint32 kWhiteRaw = 3300;
constexpr int kIntensityPixel = 13;

namespace detail {

inline double Band(double i, double centre, double width)
{
    const double d = (i - centre) / width;
    return std::exp(-d * d);
}

// The noise-free curve of a material, with the band depths scaled by gain.
inline double Curve(const Plastic &p, int i, double gain)
{
    const double base = 0.82 - 0.12 * i / (kPixels - 1);
    return base
           - gain * (p.depth * Band(i, p.band, p.width) + p.depth2 * Band(i, p.band2, p.width2));
}

// xorshift32 over a seed mixed from the material and the variant.
class Noise
{
public:
    Noise(int material, quint32 n)
        : m_state((quint32(material) + 1u) * 0x9E3779B1u ^ (n + 1u) * 0x85EBCA77u)
    {
        if (m_state == 0)
            m_state = 1;
        for (int i = 0; i < 4; ++i)
            Next();
    }
    // Uniform in [-1, 1).
    double Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return double(m_state % 2000001u) / 1000000.0 - 1.0;
    }

private:
    quint32 m_state;
};

} // namespace detail

// Normalised values (0..1) of variant n of a material's spectrum (material
// 0..kMaterialCount-1): the material's curve with a baseline shift of up to
// 0.03, band depths within 6 % and up to 0.012 of noise per pixel. The same
// arguments always give the same values.
inline QVector<float> Spectrum(int material, quint32 n)
{
    const Plastic &p = PlasticAt(material);
    detail::Noise noise(material, n);
    const double shift = 0.03 * noise.Next();
    const double gain = 1.0 + 0.06 * noise.Next();
    QVector<float> values(kPixels);
    for (int i = 0; i < kPixels; ++i) {
        const double v = detail::Curve(p, i, gain) + shift + 0.012 * noise.Next();
        values[i] = float(std::clamp(v, 0.0, 1.0));
    }
    return values;
}

inline QVector<quint32> RawValues(const QVector<float> &normalized)
{
    QVector<quint32> raw(normalized.size());
    for (int i = 0; i < normalized.size(); ++i)
        raw[i] = kDarkRaw + quint32(std::lround(double(normalized[i]) * (kWhiteRaw - kDarkRaw)));
    return raw;
}

// The scan area of a demo measurement, in device units, as the start
// package hands it to the result map: scan lines at firstColumn,
// firstColumn + columnStep, ..; along each line `steps` spectra from
// yLow + margin up to yHigh - margin.
struct ScanArea
{
    int firstColumn = 10;
    int yLow = 10;
    int columns = 12;
    int yHigh = 510;
    int columnStep = 30;
    int margin = 10; // the map leaves this much out at both ends
    int steps = 20;
};

// One spectrum of the scan: its material, the scan line (its x, sent as
// the measurement index) and the stretch of the line it covers.
struct ScanPoint
{
    int material = 0;
    int lineX = 0;
    int yFrom = 0;
    int yTo = 0;
};

inline int ScanPointCount(const ScanArea &area = ScanArea())
{
    return area.columns * area.steps;
}

// Spectrum k of the scan (0 <= k < ScanPointCount). The materials lie in
// patches of three scan lines by five spectra, so every run along a line
// is long enough to count.
inline ScanPoint ScanPointAt(int k, const ScanArea &area = ScanArea())
{
    static const char layout[4][5] = {"0011", "0211", "2213", "2333"};
    const int line = qBound(0, k / area.steps, area.columns - 1);
    const int step = k % area.steps;
    const int stepLength = (area.yHigh - area.yLow - 2 * area.margin) / area.steps;
    ScanPoint point;
    point.material = layout[(line / 3) % 4][(step / 5) % 4] - '0';
    point.lineX = area.firstColumn + line * area.columnStep;
    point.yFrom = area.yLow + area.margin + step * stepLength;
    point.yTo = point.yFrom + stepLength;
    return point;
}

constexpr char kDetectorName[] = "demo";

// The definition: the four plastics, one network "plastics" of 32 inputs
// and four outputs, and the detector "demo" on the first net button.
//
// Output j answers how well a spectrum matches material j's curve: the
// first hidden neuron j correlates the inputs (centred on the mean of the
// four curves) with material j's centred curve, minus the mean of that
// curve so that a baseline shift does not count, and is scaled and biased
// to sit at +3 for material j and at -3 for the closest other material.
// The second hidden layer passes it on, and the output maps -1..1 to
// scores 0..100.
inline netfixture::Definition Definition()
{
    using namespace netfixture;
    Net net = ZeroNet(QStringLiteral("plastics"), kPixels, kMaterialCount);

    double curves[kMaterialCount][kPixels];
    double mean[kPixels] = {};
    for (int k = 0; k < kMaterialCount; ++k) {
        for (int i = 0; i < kPixels; ++i) {
            curves[k][i] = detail::Curve(PlasticAt(k), i, 1.0);
            mean[i] += curves[k][i] / kMaterialCount;
        }
    }
    for (int i = 0; i < kPixels; ++i)
        net.inOffset[i] = float(mean[i]);

    for (int j = 0; j < kMaterialCount; ++j) {
        double weight[kPixels];
        double average = 0.0;
        for (int i = 0; i < kPixels; ++i) {
            weight[i] = curves[j][i] - mean[i];
            average += weight[i] / kPixels;
        }
        for (double &w : weight)
            w -= average;
        double self = 0.0;
        double closest = -1e300;
        for (int k = 0; k < kMaterialCount; ++k) {
            double dot = 0.0;
            for (int i = 0; i < kPixels; ++i)
                dot += weight[i] * (curves[k][i] - mean[i]);
            if (k == j)
                self = dot;
            else
                closest = std::max(closest, dot);
        }
        const double gain = 3.0 / ((self - closest) / 2.0);
        net.layer[0][j][0] = float(-gain * (self + closest) / 2.0);
        for (int i = 0; i < kPixels; ++i)
            net.layer[0][j][i + 1] = float(gain * weight[i]);
        net.layer[1][j][j + 1] = 2.0f;
        net.layer[2][j][j + 1] = 1.0f;
        net.outOffset[j] = 0.5f;
        net.outScale[j] = 0.5f;
        net.fileRanges[j] = qMakePair(RangeFirst(j), RangeLast(j));
        NetResult result;
        result.neuroOut = j;
        result.materialId = PlasticAt(j).id;
        net.results.append(result);
    }

    netfixture::Definition def;
    for (int k = 0; k < kMaterialCount; ++k)
        def.materials.append({QString::fromLatin1(PlasticAt(k).name), PlasticAt(k).id, false});
    def.limits = {50, 30, 10};
    def.nets = {net};
    // No control name: the window puts the one definition on its first net
    // button and hides the others, which carry the form's own names.
    def.detectors = {{QString::fromLatin1(kDetectorName), QStringLiteral("Demo plastics"),
                      QString(), net.name, {}}};
    return def;
}

// Writes "vesk.xml" into folder and the net data file into its network
// folder ("net"). Returns the definition's path, empty on failure.
inline QString Write(const QString &folder)
{
    return netfixture::Write(Definition(), folder);
}

} // namespace demoset
