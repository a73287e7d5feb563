// Reader of calibration pair files ("REF.DAT", "ORG.DAT"). Besides not
// crashing: raw values read must survive a write and a second read.
#include "core/spectrum.h"
#include "core/spectrumfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir *g_dir = nullptr;

bool Store(const QString &path, const uint8_t *data, size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_dir = new QTemporaryDir;
    return g_dir->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString in = g_dir->filePath("in.DAT");
    const QString out = g_dir->filePath("out.DAT");
    if (!Store(in, data, size))
        abort();
    CSpectrum pair[2];
    const int n = size > 0 ? 1 + data[0] % 32 : 32;
    pair[0].SetPixelCount(n);
    if (!ReadCalibrationPair(in, pair))
        abort();
    if (pair[0].PixelCount() != n || pair[1].PixelCount() != 32)
        abort();

    if (!WriteCalibrationPair(out, pair))
        abort();
    CSpectrum back[2];
    back[0].SetPixelCount(n);
    if (!ReadCalibrationPair(out, back))
        abort();
    for (int i = 0; i < n; ++i)
        if (*back[0].raw.At(i) != *pair[0].raw.At(i) || *back[1].raw.At(i) != *pair[1].raw.At(i))
            abort();
    return 0;
}
