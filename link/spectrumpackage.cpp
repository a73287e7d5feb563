// The spectrum inside VSK_PKG_SPECTRUM, in the data-stream form of a
// spectrum record: per pixel int32 raw, then the normalised value as an
// 8-byte double.
#include "core/spectrum.h"
#include "core/spectrumfile.h"
#include "link/devicepackage.h"
#include "link/packagewriter.h"

#include <QBuffer>
#include <QDataStream>

QByteArray DevicePackage::SpectrumPackage(qint32 kind, const SpectrumPosition &position,
                                          CSpectrum &spectrum)
{
    // The seven position fields take 7 * 4 = 28 bytes, on top of the largest pixel count.
    CPackageWriter w(kHeaderSize + 28 + kSpectrumPixelBytes * kMaxPixelCount);
    w.Int32(VSK_PKG_SPECTRUM).Int32(0).Int32(kind);
    // A kind out of range gives a package that ends after the kind, without position or pixels.
    if (kind < VSK_SPEC_MEASURED || kind > VSK_SPEC_MEASURED_TARGET)
        return w.Take();
    if (SpectrumKindHasPosition(kind)) {
        w.Int32(position.materialId).Int32(position.colour).Int32(position.unused);
        w.Int32(position.measureIndex).Int32(position.yFrom).Int32(position.yTo);
        w.Int32(position.xColumn);
    }
    // The stream writes into the writer's own array; without Append it would start at offset 0,
    // over the fields already there.
    QBuffer buffer(&w.Data());
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    QDataStream stream(&buffer);
    WriteSpectrumToStream(stream, &spectrum);
    buffer.close();
    return w.Take();
}

bool SpectrumPayload::ReadInto(CSpectrum &spectrum) const
{
    // Checked before anything is read, so a mismatch leaves the spectrum untouched.
    if (spectrum.PixelCount() != pixelCount
        || pixels.size() != pixelCount * DevicePackage::kSpectrumPixelBytes)
        return false;
    QDataStream stream(pixels);
    ReadSpectrumFromStream(stream, &spectrum);
    return stream.status() == QDataStream::Ok;
}

bool DevicePackage::ReadSpectrum(CPackageReader &in, CSpectrum &spectrum)
{
    SpectrumPayload p;
    // No count is read from the package: the spectrum's current size decides how many bytes are
    // taken.
    p.pixelCount = spectrum.PixelCount();
    p.pixels = in.ReadRaw(p.pixelCount * kSpectrumPixelBytes);
    return in.Ok() && p.ReadInto(spectrum);
}
