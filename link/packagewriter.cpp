/*
 * Builds an encoded buffer by appending values at its end, with integers, doubles and counts in
 * big-endian order. Apart from Raw, the writes go through Grow, which enlarges m_data before the
 * new bytes are filled. Returning *this lets calls be chained in wire order.
 */
#include "link/packagewriter.h"

#include <QtEndian>
#include <cstring>

// The new bytes are uninitialized and the pointer holds only until m_data next changes size, so
// callers fill all of them at once.
char *CPackageWriter::Grow(int size)
{
    const int old = m_data.size();
    m_data.resize(old + size);
    return m_data.data() + old;
}

CPackageWriter &CPackageWriter::Int32(qint32 value)
{
    qToBigEndian<qint32>(value, Grow(4));
    return *this;
}

CPackageWriter &CPackageWriter::Int8(qint8 value)
{
    *Grow(1) = char(value);
    return *this;
}

CPackageWriter &CPackageWriter::Double(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToBigEndian<quint64>(bits, Grow(8));
    return *this;
}

CPackageWriter &CPackageWriter::Text(const QString &text)
{
    const int units = text.size();
    // Three units take 10 bytes: a 4-byte count holding 6, then 6 bytes of text.
    char *p = Grow(4 + 2 * units);
    qToBigEndian<quint32>(quint32(units) * 2u, p);
    qToBigEndian<quint16>(text.utf16(), units, p + 4);
    return *this;
}

CPackageWriter &CPackageWriter::Bytes(const QByteArray &bytes)
{
    if (bytes.isNull())
        return Int32(-1);
    const int size = bytes.size();
    char *p = Grow(4 + size);
    qToBigEndian<quint32>(quint32(size), p);
    if (size > 0)
        std::memcpy(p + 4, bytes.constData(), size_t(size));
    return *this;
}

CPackageWriter &CPackageWriter::StringList(const QStringList &list)
{
    Int32(list.size());
    for (const QString &text : list)
        Text(text);
    return *this;
}

CPackageWriter &CPackageWriter::Raw(const QByteArray &bytes)
{
    m_data.append(bytes);
    return *this;
}
