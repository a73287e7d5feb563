// Reader of the data-stream form of a spectrum (device spectrum packages,
// recording files). Besides not crashing: what was read must come back bit
// for bit through a write and a second read.
#include "core/spectrum.h"
#include "core/spectrumfile.h"

#include <QDataStream>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the pixel count; the rest is the stream.
    CSpectrum s(1 + data[0] % 32);
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), int(size - 1));
    QDataStream in(bytes);
    if (!ReadSpectrumFromStream(in, &s))
        abort();

    QByteArray written;
    QDataStream out(&written, QIODevice::WriteOnly);
    if (!WriteSpectrumToStream(out, &s) || written.size() != 12 * s.PixelCount())
        abort();
    CSpectrum back(s.PixelCount());
    QDataStream again(written);
    if (!ReadSpectrumFromStream(again, &back) || again.status() != QDataStream::Ok)
        abort();
    for (int i = 0; i < s.PixelCount(); ++i) {
        if (*back.raw.At(i) != *s.raw.At(i))
            abort();
        const float a = *s.normalized.At(i);
        const float b = *back.normalized.At(i);
        if (std::isnan(a) ? !std::isnan(b) : std::memcmp(&a, &b, sizeof a) != 0)
            abort();
    }
    return 0;
}
