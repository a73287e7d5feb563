#include "link/framereader.h"

#include <QIODevice>
#include <QtEndian>
#include <cstring>

namespace {

// Buffer capacity kept between reads, so a busy link does not reallocate
// (and fault in fresh pages) for every burst; more is released once drained.
constexpr int kKeptCapacity = 4 * 1024 * 1024;
constexpr int kInitialCapacity = 64 * 1024;

inline qint32 ReadBigInt32(const char *p)
{
    return qFromBigEndian<qint32>(p);
}

} // namespace

CFrameReader::CFrameReader()
{
    m_buffer.reserve(kInitialCapacity);
}

namespace {

void PutFrame(char *p, const QByteArray &payload)
{
    const int size = payload.size();
    qToBigEndian<qint32>(CFrameReader::kMagic, p);
    qToBigEndian<qint32>(size, p + 4);
    qToBigEndian<quint32>(payload.isNull() ? 0xFFFFFFFFu : quint32(size), p + 8);
    if (size > 0)
        std::memcpy(p + CFrameReader::kHeaderSize, payload.constData(), size_t(size));
}

// Frames up to this size (a spectrum package fits) need no heap allocation.
constexpr int kStackFrame = 512;

} // namespace

QByteArray CFrameReader::Compose(const QByteArray &payload)
{
    QByteArray frame(kHeaderSize + payload.size(), Qt::Uninitialized);
    PutFrame(frame.data(), payload);
    return frame;
}

qint64 CFrameReader::WriteFrame(QIODevice *device, const QByteArray &payload)
{
    const int size = kHeaderSize + payload.size();
    if (size > kStackFrame)
        return device->write(Compose(payload));
    char frame[kStackFrame];
    PutFrame(frame, payload);
    return device->write(frame, size);
}

void CFrameReader::Append(const char *data, qint64 size)
{
    if (size > 0)
        m_buffer.append(data, int(size));
}

qint64 CFrameReader::AppendFrom(QIODevice *device)
{
    // Bounded per call so the int sizes of the buffer cannot overflow; the
    // link ends read again while bytes remain.
    const qint64 available = qMin<qint64>(device->bytesAvailable(), kMaxFrameSize);
    if (available <= 0)
        return 0;
    const int old = m_buffer.size();
    m_buffer.resize(old + int(available));
    const qint64 got = device->read(m_buffer.data() + old, available);
    m_buffer.resize(old + int(qMax<qint64>(got, 0)));
    return qMax<qint64>(got, 0);
}

bool CFrameReader::Next(QByteArray &payload)
{
    const qint64 size = m_buffer.size();
    const qint64 unread = size - m_pos;
    if (unread < kHeaderSize) {
        Compact();
        return false;
    }
    const char *header = m_buffer.constData() + m_pos;
    const qint32 magic = ReadBigInt32(header);
    const qint32 length = ReadBigInt32(header + 4);
    if (magic != kMagic || length > kMaxFrameSize - kHeaderSize) {
        Drop();
        return false;
    }
    // Bytes after magic and length; the frame is complete once the count
    // and length payload bytes are all there.
    if (unread - 8 <= qint64(length) + 3) {
        Compact();
        return false;
    }
    const quint32 count = qFromBigEndian<quint32>(header + 8);
    const qint64 body = m_pos + kHeaderSize;
    if (count == 0xFFFFFFFFu) {
        payload = QByteArray();
        m_pos = body;
    } else if (qint64(count) <= size - body) {
        payload = QByteArray(m_buffer.constData() + body, int(count));
        m_pos = body + count;
    } else {
        payload = QByteArray();
        m_pos = size;
    }
    return true;
}

void CFrameReader::Reset()
{
    m_pos = 0;
    if (m_buffer.capacity() > kKeptCapacity) {
        m_buffer = QByteArray();
        m_buffer.reserve(kInitialCapacity);
    } else {
        m_buffer.resize(0);
    }
}

void CFrameReader::Drop()
{
    ++m_dropped;
    Reset();
}

void CFrameReader::Compact()
{
    if (m_pos == 0)
        return;
    if (m_pos >= m_buffer.size())
        Reset();
    else {
        m_buffer.remove(0, int(m_pos));
        m_pos = 0;
    }
}
