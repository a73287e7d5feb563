// Feeds untrusted buffers through the dispatcher's splitting, as the window
// receives them from the link or as datagrams, into a recording sink: only
// whole packages of handled types may come out, datagrams only carry
// discovery and status, and the sink sees no more packages than the bytes
// can hold.
#include "link/packagedispatcher.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

class RecordingSink : public CPackageSink
{
public:
    explicit RecordingSink(CPackageDispatcher::Channel channel) : m_channel(channel) {}
    void OnPackage(const DevicePackage &package) override
    {
        Check(CPackageDispatcher::IsHandled(package.type));
        Check(CPackageDispatcher::AllowedOn(m_channel, package.type));
        if (package.type == VSK_PKG_SPECTRUM)
            Check(std::holds_alternative<SpectrumPayload>(package.payload));
        ++count;
    }
    int count = 0;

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
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    RecordingSink sink(channel);
    const CPackageDispatcher::Result result =
        CPackageDispatcher::Dispatch(bytes, channel, pixelCount, sink);
    Check(result.handled == sink.count);
    Check(sink.count <= bytes.size() / 12);
    return 0;
}
