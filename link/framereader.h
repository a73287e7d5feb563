#pragma once

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

// The framing of the TCP device link. A frame is the data-stream form of
//   int32 magic 0x444C4150 ("DLAP"), int32 payload length, byte array payload
// where the byte array brings its own uint32 count (0xFFFFFFFF: null).
//
// CFrameReader cuts frames out of a byte stream that arrives in arbitrary
// pieces. Its rules, which both link ends share:
//  - fewer than 12 unread bytes are kept for the next piece;
//  - a wrong magic drops the header and everything after it in the input;
//  - the length decides whether a frame is complete (a negative one counts as
//    complete), the byte array's own count decides how many bytes it takes;
//    a count beyond the input yields an empty payload and takes the rest;
//  - a frame that announces more than kMaxFrameSize bytes drops the input, so
//    a peer cannot make the reader hold an unbounded amount of memory.
class CFrameReader
{
public:
    static constexpr qint32 kMagic = 0x444C4150;
    static constexpr int kHeaderSize = 12;
    // Far above any package of the protocol (a spectrum package is < 1 KiB).
    static constexpr qint64 kMaxFrameSize = 16 * 1024 * 1024;

    CFrameReader();

    // One frame around the payload, as a single byte array.
    static QByteArray Compose(const QByteArray &payload);
    // Writes one frame, header and payload, in a single write call; small
    // frames are put together on the stack. The device's result.
    static qint64 WriteFrame(QIODevice *device, const QByteArray &payload);

    void Append(const char *data, qint64 size);
    void Append(const QByteArray &bytes) { Append(bytes.constData(), bytes.size()); }
    // Reads everything the device has available now; returns the byte count.
    qint64 AppendFrom(QIODevice *device);

    // Takes the next complete frame. False when none is complete; what is
    // left then is the pending input.
    bool Next(QByteArray &payload);

    // Forgets all input.
    void Reset();

    qint64 PendingSize() const { return m_buffer.size() - m_pos; }
    QByteArray Pending() const { return m_buffer.mid(int(m_pos)); }
    // How often input was dropped for a wrong magic or an oversized frame.
    quint64 DroppedInputs() const { return m_dropped; }

private:
    void Drop();
    void Compact();

    QByteArray m_buffer;
    qint64 m_pos = 0;
    quint64 m_dropped = 0;
};
