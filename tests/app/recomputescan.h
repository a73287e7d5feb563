#pragma once

// A stored measurement for the recompute tests and pictures: a definition
// of two materials, spectra that name them, and a scan of three lines
// written by the recording writer.

#include "core/recordingfile.h"
#include "identification/materialdetector.h"
#include "link/devicepackage.h"
#include "tests/support/identification/netfixture.h"

#include <QFile>
#include <QHostAddress>
#include <QtEndian>

namespace recompute {

const QHostAddress kDevice(QStringLiteral("127.0.0.5"));
constexpr int kIdA = 1;
constexpr int kIdB = 2;
constexpr int kPixelA = 30; // a raised pixel names a material
constexpr int kPixelB = 31;
// Three scan lines 30 units apart from x 0 (the map starts a new column
// past 20), y 100 .. 5000; reference level 0 at the intensity pixel 13.
const StartMeasurePayload kArea{0, 100, 3, 5000, 30, 0, 13, 3};
// One string per scan line: 'A', 'B' a material, '-' none; runs of one
// spectrum (which the scan validation of 2 leaves out) and runs over the
// end of a line are both there.
const char *const kScan[] = {
    "AAAAA-BBBBBBB--A-AAAAAAA-B-BBBB---AAAAAA",
    "AAABB-B-BBBBAAAAAAAA--BBBB-A-A-AAAABBBBB",
    "BBBB-AAAAAAAAA-BBBBBBBBB---AAAABBBB-A-AA",
};
constexpr int kLines = 3;
constexpr int kPerLine = 40;
constexpr int kRecords = kLines * kPerLine;

inline netfixture::Definition TwoMaterials()
{
    using namespace netfixture;
    Net net = RaisedInputNet(QStringLiteral("pixels"), 32, kPixelA, {kIdA, kIdB});
    Definition def;
    def.materials = {{QStringLiteral("A"), kIdA, false}, {QStringLiteral("B"), kIdB, false}};
    def.limits = {50, 30, 10};
    def.nets = {net};
    def.detectors = {{QStringLiteral("pix"), QStringLiteral("Pixels"), QStringLiteral("btnPix"),
                      QStringLiteral("pixels"), {}}};
    return def;
}

inline bool LoadDefinition(CMaterialDetector &detector, const QString &dir)
{
    const QString file = netfixture::Write(TwoMaterials(), dir);
    if (file.isEmpty() || !detector.Load(file, dir))
        return false;
    detector.SelectDetector(QStringLiteral("pix"));
    return detector.CurrentDetector() != nullptr;
}

// Good light (200 above the reference at pixel 13), the minimum at pixel 10.
inline void Shape(CSpectrum &s, char material, int n)
{
    s.SetPixelCount(32);
    for (int i = 0; i < 32; ++i) {
        s.normalized.Set(i, 0.5f);
        s.raw.Set(i, 1000u + unsigned(n % 7));
    }
    s.raw.Set(13, 200u);
    s.raw.Set(0, 1500u);
    s.normalized.Set(10, 0.1f);
    if (material == 'A')
        s.normalized.Set(kPixelA, 1.0f);
    if (material == 'B')
        s.normalized.Set(kPixelB, 1.0f);
}

struct SRecord
{
    SpectrumPosition position;
    char material;
};

inline QVector<SRecord> Scan()
{
    QVector<SRecord> records;
    for (int line = 0; line < kLines; ++line) {
        for (int k = 0; k < kPerLine; ++k) {
            SpectrumPosition p;
            p.measureIndex = kArea.firstColumn + line * kArea.columnStep;
            p.yFrom = 200 + 100 * k;
            p.yTo = p.yFrom + 100;
            p.xColumn = p.yTo;
            records.append({p, kScan[line][k]});
        }
    }
    return records;
}

inline CRecordHeader Header()
{
    CRecordHeader h;
    h.pixelCount = 32;
    h.xFirst = kArea.firstColumn;
    h.yLow = kArea.yLow;
    h.columns = kArea.columns;
    h.yHigh = kArea.yHigh;
    h.scanValidation = 2;
    h.stepX = kArea.columnStep;
    h.referenceLevel = kArea.referenceRaw;
    h.intensityPixel = kArea.intensityPixel;
    h.scanSpeed = kArea.scanSpeed;
    return h;
}

// The first count records of the scan, as the recording writer stores them.
inline bool WriteScan(const QString &path, int count = kRecords)
{
    CRecordWriter writer;
    if (!writer.Open(path, Header()))
        return false;
    const QVector<SRecord> scan = Scan();
    CSpectrum s;
    for (int i = 0; i < count && i < scan.size(); ++i) {
        Shape(s, scan[i].material, i);
        const SpectrumPosition &p = scan[i].position;
        if (!writer.WriteRecord(&s, p.measureIndex, p.yFrom, p.yTo, p.xColumn))
            return false;
    }
    writer.Close();
    return true;
}

// Changes one 32-bit header value of a stored file: 0 the version, n hn.
inline bool PatchHeader(const QString &path, int value, qint32 v)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    char bytes[4];
    qToBigEndian(v, bytes);
    return file.seek(4 * value) && file.write(bytes, 4) == 4;
}

// The same scan in version 1: no line step, reference level, intensity
// pixel or scan speed in the header.
inline bool WriteVersion1(const QString &path)
{
    if (!WriteScan(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    file.close();
    bytes.remove(4 * 11, 4 * 4);
    qToBigEndian(qint32(1), bytes.data());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

} // namespace recompute
