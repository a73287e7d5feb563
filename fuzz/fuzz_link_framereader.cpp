// The frame reader against a straight data-stream rendering of the same
// rules, over random chunkings of the input; and whole frame streams, which
// must come out unchanged however they are cut.
#include "link/framereader.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <cstdint>
#include <cstdlib>

namespace {

// The reading rules written out with a data stream, input by input.
QList<QByteArray> Reference(QByteArray &pending, const QByteArray &chunk)
{
    QList<QByteArray> out;
    QByteArray input = pending + chunk;
    pending.clear();
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    QDataStream s(&buffer);
    for (;;) {
        if (buffer.size() - buffer.pos() < CFrameReader::kHeaderSize) {
            pending = input.mid(int(buffer.pos()));
            break;
        }
        qint32 magic = 0, length = 0;
        s >> magic >> length;
        if (magic != CFrameReader::kMagic
            || length > CFrameReader::kMaxFrameSize - CFrameReader::kHeaderSize)
            break;
        if (buffer.size() - buffer.pos() > qint64(length) + 3) {
            QByteArray payload;
            s >> payload;
            out.append(payload);
            if (s.atEnd())
                break;
        } else {
            buffer.seek(buffer.pos() - 8);
            pending = input.mid(int(buffer.pos()));
            break;
        }
    }
    return out;
}

QList<QByteArray> Feed(CFrameReader &reader, const QByteArray &chunk)
{
    QList<QByteArray> out;
    reader.Append(chunk);
    QByteArray payload;
    while (reader.Next(payload))
        out.append(payload);
    return out;
}

// Chunk sizes from a small generator seeded by the input.
struct Chunker
{
    uint32_t state;
    int Next(int left)
    {
        state = state * 1103515245u + 12345u;
        const int size = int((state >> 16) % 64u);
        return size > left ? left : size;
    }
};

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t mode = data[0];
    Chunker chunker{data[1]};
    const QByteArray body(reinterpret_cast<const char *>(data + 2), int(size - 2));

    if (mode & 1) {
        // Raw bytes: same payloads and pending input as the reference.
        CFrameReader reader;
        QByteArray pending;
        int at = 0;
        do {
            const int n = chunker.Next(body.size() - at);
            const QByteArray chunk = body.mid(at, n);
            at += n;
            const QList<QByteArray> got = Feed(reader, chunk);
            const QList<QByteArray> expected = Reference(pending, chunk);
            Check(got.size() == expected.size());
            for (int i = 0; i < got.size(); ++i)
                Check(got[i] == expected[i] && got[i].isNull() == expected[i].isNull());
            Check(reader.Pending() == pending);
            Check(reader.PendingSize() <= CFrameReader::kMaxFrameSize);
        } while (at < body.size());
    } else {
        // Length-prefixed payloads framed into one stream: all come out, in order.
        QList<QByteArray> payloads;
        QByteArray stream;
        for (int at = 0; at < body.size();) {
            const int n = qMin(int(uint8_t(body[at])), body.size() - at - 1);
            payloads.append(body.mid(at + 1, n));
            stream += CFrameReader::Compose(payloads.last());
            at += 1 + n;
        }
        CFrameReader reader;
        QList<QByteArray> got;
        int at = 0;
        do {
            const int n = chunker.Next(stream.size() - at);
            got += Feed(reader, stream.mid(at, n));
            at += n;
        } while (at < stream.size());
        Check(got == payloads);
        Check(reader.PendingSize() == 0 && reader.DroppedInputs() == 0);
    }
    return 0;
}
