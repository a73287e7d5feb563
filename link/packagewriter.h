#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Appends data-stream values in the device protocol's encoding, byte for
// byte as a default QDataStream writes them, with one exception: a null
// text goes out like an empty one (count 0), because the protocol never
// sends a null text.
class CPackageWriter
{
public:
    explicit CPackageWriter(int reserve = 64) { m_data.reserve(reserve); }

    CPackageWriter &Int32(qint32 value);
    CPackageWriter &Int8(qint8 value);
    CPackageWriter &Double(double value);
    CPackageWriter &Text(const QString &text);
    // A null array is written with the count 0xFFFFFFFF, as the data stream does.
    CPackageWriter &Bytes(const QByteArray &bytes);
    CPackageWriter &StringList(const QStringList &list);
    CPackageWriter &Raw(const QByteArray &bytes);

    const QByteArray &Data() const { return m_data; }
    QByteArray &Data() { return m_data; }
    QByteArray Take() { return std::move(m_data); }

private:
    char *Grow(int size);

    QByteArray m_data;
};
