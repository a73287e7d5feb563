// Feeds untrusted buffers through the dispatcher's splitting, as the window
// receives them from the link or as datagrams, into a recording sink: only
// whole packages of handled types may come out, datagrams only carry
// discovery and status, and the sink sees no more packages than the bytes
// can hold. A UI sync's name, whatever its bytes, counts as synced exactly
// when it is one of the table's names byte for byte; in the name mode below
// every input is such a name in a whole UI sync. The UI-sync seeds come
// from link_fuzzcorpus (tests/link).
#include "link/devicepackage.h"
#include "link/packagedispatcher.h"
#include "link/uisyncnames.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// Low seven bits of the first byte from which on the input is a name.
constexpr uint8_t kNameMode = 120;

bool IsTableName(const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    for (const CUiSyncNames::Entry &e : CUiSyncNames::Entries()) {
        if (size_t(utf8.size()) == std::strlen(e.name)
            && std::memcmp(utf8.constData(), e.name, size_t(utf8.size())) == 0)
            return true;
    }
    return false;
}

class RecordingSink : public CPackageSink
{
public:
    explicit RecordingSink(CPackageDispatcher::Channel channel)
        : m_channel(channel)
    {}
    void OnPackage(const DevicePackage &package) override
    {
        Check(CPackageDispatcher::IsHandled(package.type));
        Check(CPackageDispatcher::AllowedOn(m_channel, package.type));
        if (package.type == VSK_PKG_SPECTRUM)
            Check(std::holds_alternative<SpectrumPayload>(package.payload));
        if (const auto *sync = std::get_if<UiSyncPayload>(&package.payload)) {
            Check(CUiSyncNames::IsSynced(sync->name) == IsTableName(sync->name));
            syncName = sync->name;
        }
        ++count;
    }
    int count = 0;
    QString syncName; // of the last UI sync

private:
    CPackageDispatcher::Channel m_channel;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // First byte: the pixel count both ends agree on, and the channel.
    const int pixelCount = (data[0] & 0x7F) % 40;
    const auto channel = (data[0] & 0x80) ? CPackageDispatcher::Channel::Datagram
                                          : CPackageDispatcher::Channel::Link;
    QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    bool nameMode = false;
    QString name;
    if ((data[0] & 0x7F) >= kNameMode && size >= 2) {
        // Name mode: the second byte holds the operation (bits 0 to 2), the
        // value (bits 3 and 4: none, 0, 1) and the name's encoding (bit 5:
        // UTF-16 code units, else UTF-8); the rest is the name.
        const uint8_t how = data[1];
        const QByteArray raw = bytes.mid(1);
        name = (how & 0x20)
                   ? QString(reinterpret_cast<const QChar *>(raw.constData()), raw.size() / 2)
                   : QString::fromUtf8(raw);
        const int value = (how >> 3) & 0x03;
        bytes = DevicePackage::UiSyncPackage(name, value == 1 || value == 2, value - 1, how & 0x07);
        nameMode = true;
    }
    RecordingSink sink(channel);
    const CPackageDispatcher::Result result =
        CPackageDispatcher::Dispatch(bytes, channel, pixelCount, sink);
    Check(result.handled == sink.count);
    // A whole UI sync comes out over the link with its name as sent, and
    // never out of a datagram.
    if (nameMode && channel == CPackageDispatcher::Channel::Link)
        Check(sink.count == 1 && sink.syncName == name);
    if (nameMode && channel == CPackageDispatcher::Channel::Datagram)
        Check(sink.count == 0);
    Check(sink.count <= bytes.size() / 12);
    return 0;
}
