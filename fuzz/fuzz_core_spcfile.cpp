// Reader of ".SPC" spectrum files. Besides not crashing: what the reader
// takes from a file must come back unchanged through a write and a second
// read (raw values and pixel count; normalised values to 6 decimals). The
// pixel count follows the file, not the count the spectrum had; no value
// taken is one no spectrum has. The spectrum-only reader takes exactly what
// the reader takes or leaves the spectrum untouched, and what the writer
// writes is always a spectrum.
#include "core/spectrum.h"
#include "core/spectrumfile.h"
#include "fuzz/inputfile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

bool SameSpectrum(CSpectrum &a, CSpectrum &b)
{
    if (a.PixelCount() != b.PixelCount() || a.filePath != b.filePath)
        return false;
    for (int i = 0; i < kMaxPixelCount; ++i) {
        const float x = *a.normalized.At(i);
        const float y = *b.normalized.At(i);
        if (*a.raw.At(i) != *b.raw.At(i) || (x != y && !(std::isnan(x) && std::isnan(y))))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return inputfile::MakeFolder();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString in = inputfile::Store("in.SPC", data, size);
    const QString out = inputfile::Path("out.SPC");
    // The first byte picks the spectrum's pixel count, as callers differ.
    const int pixels = size > 0 ? 1 + data[0] % 32 : 32;
    CSpectrum s(pixels);
    CSpectrum strict(pixels);
    if (!ReadSpcFile(in, &s))
        abort();
    if (s.PixelCount() < 1 || s.PixelCount() > 32)
        abort();
    // Another count before gives the same count after, unless the file had
    // no line and both kept their own.
    CSpectrum other(33 - pixels);
    if (!ReadSpcFile(in, &other))
        abort();
    if (other.PixelCount() != s.PixelCount()
        && (s.PixelCount() != pixels || other.PixelCount() != 33 - pixels))
        abort();
    for (int i = 0; i < s.PixelCount(); ++i)
        if (!std::isfinite(*s.normalized.At(i)))
            abort();
    CSpectrum untouched(pixels);
    if (ReadSpcSpectrum(in, &strict) ? !SameSpectrum(strict, s) : !SameSpectrum(strict, untouched))
        abort();

    if (!WriteSpcFile(out, &s))
        abort();
    CSpectrum back(32);
    if (!ReadSpcFile(out, &back) || back.PixelCount() != s.PixelCount())
        abort();
    CSpectrum backStrict(32);
    if (!ReadSpcSpectrum(out, &backStrict) || !SameSpectrum(backStrict, back))
        abort();
    for (int i = 0; i < s.PixelCount(); ++i) {
        if (*back.raw.At(i) != *s.raw.At(i))
            abort();
        const double a = *s.normalized.At(i);
        const double b = *back.normalized.At(i);
        if (std::isnan(a) != std::isnan(b))
            abort();
        if (std::isfinite(a) && std::fabs(a - b) > 5e-7 + std::fabs(a) * 1e-6)
            abort();
    }
    return 0;
}
