// Reader of calibration pair files ("REF.DAT", "ORG.DAT"). Besides not
// crashing: raw values read must survive a write and a second read.
#include "core/spectrum.h"
#include "core/spectrumfile.h"
#include "fuzz/inputfile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return inputfile::MakeFolder();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString in = inputfile::Store("in.DAT", data, size);
    const QString out = inputfile::Path("out.DAT");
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
