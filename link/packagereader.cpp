/*
 * Reads values from a byte buffer at a moving position, m_pos. Fixed-size reads pass through Take
 * and counted ones through TakeCount, which compare the need with the bytes left before the data
 * is copied. A failed read returns a value that valid input can also give, such as 0, so callers
 * must ask Ok(); the first error recorded is kept.
 */
#include "link/packagereader.h"

#include <QtEndian>
#include <cstring>

CPackageReader::CPackageReader(const QByteArray &data, int offset)
    : m_data(data)
    , m_pos(qBound(0, offset, data.size()))
{}

bool CPackageReader::Take(int size, Error error)
{
    if (m_error != NoError)
        return false;
    // Comparing with Remaining() instead of adding size to m_pos keeps a huge size from
    // overflowing int.
    if (size < 0 || size > Remaining()) {
        m_error = error;
        return false;
    }
    return true;
}

qint32 CPackageReader::ReadInt32()
{
    if (!Take(4, PastEnd))
        return 0;
    const qint32 value = qFromBigEndian<qint32>(m_data.constData() + m_pos);
    m_pos += 4;
    return value;
}

qint8 CPackageReader::ReadInt8()
{
    if (!Take(1, PastEnd))
        return 0;
    return qint8(m_data.constData()[m_pos++]);
}

double CPackageReader::ReadDouble()
{
    if (!Take(8, PastEnd))
        return 0.0;
    const quint64 bits = qFromBigEndian<quint64>(m_data.constData() + m_pos);
    m_pos += 8;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool CPackageReader::TakeCount(quint32 &count, int unitSize)
{
    if (!Take(4, PastEnd))
        return false;
    count = qFromBigEndian<quint32>(m_data.constData() + m_pos);
    m_pos += 4;
    // This marker skips the bound test, so each caller must handle it before using count as a
    // length.
    if (count == 0xFFFFFFFFu)
        return true;
    // The product is 64-bit: a count of 0x40000000 with unitSize 4 would wrap to 0 in 32 bits and
    // pass.
    if (quint64(count) * quint64(unitSize) > quint64(Remaining())) {
        m_error = CountPastEnd;
        return false;
    }
    return true;
}

QString CPackageReader::ReadText()
{
    quint32 bytes = 0;
    if (!TakeCount(bytes, 1))
        return QString();
    if (bytes == 0xFFFFFFFFu)
        return QString();
    if (bytes & 1u) {
        m_error = OddTextLength;
        return QString();
    }
    // A count of 6 bytes gives 3 UTF-16 units.
    const int units = int(bytes / 2);
    QString text(units, Qt::Uninitialized);
    qFromBigEndian<quint16>(m_data.constData() + m_pos, units, text.data());
    m_pos += int(bytes);
    return text;
}

QByteArray CPackageReader::ReadBytes()
{
    quint32 count = 0;
    if (!TakeCount(count, 1) || count == 0xFFFFFFFFu)
        return QByteArray();
    QByteArray bytes(m_data.constData() + m_pos, int(count));
    m_pos += int(count);
    return bytes;
}

QStringList CPackageReader::ReadStringList()
{
    // Every element needs at least its own 4-byte count, which bounds the
    // element count by the bytes left before the list is sized.
    quint32 count = 0;
    if (!TakeCount(count, 4) || count == 0xFFFFFFFFu) {
        // A list has no null form here, so the marker is an error, unlike in ReadText and
        // ReadBytes.
        if (m_error == NoError && count == 0xFFFFFFFFu)
            m_error = CountPastEnd;
        return QStringList();
    }
    QStringList list;
    list.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        QString element = ReadText();
        if (m_error != NoError)
            return QStringList();
        list.append(element);
    }
    return list;
}

QByteArray CPackageReader::ReadRaw(int size)
{
    if (!Take(size, PastEnd))
        return QByteArray();
    QByteArray bytes(m_data.constData() + m_pos, size);
    m_pos += size;
    return bytes;
}
