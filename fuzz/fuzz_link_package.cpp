// Decodes device packages of every type from untrusted bytes. Whatever
// decodes must compose and decode again to the same package.
#include "core/spectrum.h"
#include "link/devicepackage.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

namespace {

// Ends the process through abort, which libFuzzer reports as a crash and which, unlike assert,
// also works in release builds.
void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // First byte: the spectrum pixel count both ends agree on.
    const int pixelCount = data[0] % 40;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));

    CPackageReader in(bytes);
    // Each package starts where the one before it ended; the first that does not decode ends the
    // run.
    while (!in.AtEnd()) {
        const int before = in.Position();
        DevicePackage p;
        const DevicePackage::ReadStatus status = DevicePackage::Read(in, p, pixelCount);
        Check(in.Position() >= before && in.Position() <= bytes.size());
        if (status != DevicePackage::ReadOk) {
            // Apart from an unknown type, a failed read must also show in the reader's own state.
            Check(status == DevicePackage::ReadUnknownType || !in.Ok());
            break;
        }
        const QByteArray composed = p.Compose();
        CPackageReader again(composed);
        DevicePackage q;
        Check(DevicePackage::Read(again, q, pixelCount) == DevicePackage::ReadOk);
        Check(again.AtEnd());
        // Comparing the composed bytes covers the payload of every type without a comparison for
        // each.
        Check(q.Compose() == composed);

        if (const auto *file = std::get_if<FilePayload>(&p.payload)) {
            QStringList entries;
            // A detector list that fails to parse must not leave half of its entries behind.
            if (p.type == VSK_PKG_DETECTORS
                && !DevicePackage::ReadDetectorEntries(file->data, entries))
                Check(entries.isEmpty());
        }
        if (const auto *spectrum = std::get_if<SpectrumPayload>(&p.payload)) {
            // The first byte can give 0 pixels, so the count is checked before a record of that
            // size is made.
            if (pixelCount >= 1 && pixelCount <= kMaxPixelCount) {
                CSpectrum record(pixelCount);
                Check(spectrum->ReadInto(record));
            }
        }
    }
    return 0;
}
