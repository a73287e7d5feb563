#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Bounded reader of the data-stream values a device package is made of
// (big-endian int32, int8, 8-byte double, UTF-16 text with a byte count,
// byte array, string list). Input from the network is never trusted: a
// count larger than the bytes left, or an odd UTF-16 byte count, fails
// before anything is allocated. A failure is sticky; every read after it
// yields 0, an empty text or an empty array and consumes nothing.
class CPackageReader
{
public:
    enum Error {
        NoError,
        PastEnd,       // a fixed-size value runs past the end
        CountPastEnd,  // a text, array or list counts more than is left
        OddTextLength, // a UTF-16 text with an odd byte count
    };

    explicit CPackageReader(const QByteArray &data, int offset = 0);

    qint32 ReadInt32();
    qint8 ReadInt8();
    double ReadDouble();
    // 0xFFFFFFFF gives a null text.
    QString ReadText();
    // 0xFFFFFFFF gives a null array.
    QByteArray ReadBytes();
    QStringList ReadStringList();
    // The next size bytes unchanged.
    QByteArray ReadRaw(int size);

    bool Ok() const { return m_error == NoError; }
    Error GetError() const { return m_error; }
    bool AtEnd() const { return m_pos >= m_data.size(); }
    int Position() const { return m_pos; }
    int Remaining() const { return m_data.size() - m_pos; }
    const QByteArray &Data() const { return m_data; }

private:
    bool Take(int size, Error error);
    // Reads a uint32 count and checks that units * count bytes are left.
    bool TakeCount(quint32 &count, int unitSize);

    QByteArray m_data;
    int m_pos = 0;
    Error m_error = NoError;
};
