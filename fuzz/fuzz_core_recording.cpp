// Reader of measurement recording files (".msr"). Besides not crashing:
// an accepted header has a pixel count of 1..32, every record read leaves
// the spectrum at that count, progress stays within 0..100, and only whole
// records are read: the records read and a torn rest fit in the file.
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
    const qint64 record = 16 + qint64(n) * 12;
    if (reader.Records() != records || reader.TornBytes() < 0
        || (ok
            && (reader.TornBytes() >= record
                || qint64(records) * record + reader.TornBytes() > qint64(size))))
        abort();
    return 0;
}
