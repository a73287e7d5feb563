// Reader of measurement recording files (".msr"). Besides not crashing:
// an accepted header has a pixel count of 1..32, every record read leaves
// the spectrum at that count, and progress stays within 0..100.
#include "core/recordingfile.h"
#include "fuzz/inputfile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return inputfile::MakeFolder();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = inputfile::Store("in.msr", data, size);
    CRecordReader reader;
    const bool ok = reader.Open(path);
    const int n = reader.Header().pixelCount;
    if (ok && (n < 1 || n > 32))
        abort();
    CSpectrum s(32);
    int records = 0;
    int index = 0, yFrom = 0, yTo = 0, x = 0;
    while (reader.ReadRecord(&s, &index, &yFrom, &yTo, &x)) {
        if (!ok || s.PixelCount() != n || reader.Progress() < 0 || reader.Progress() > 100)
            abort();
        // Every record consumes at least one byte.
        if (++records > int(size))
            abort();
    }
    return 0;
}
