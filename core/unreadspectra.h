#pragma once

#include <QString>
#include <QStringList>

// What a load of spectrum files tells the operator about the files it could
// not read. A load that read nothing names every file it tried; one that
// read something names only the files that exist but did not read (not a
// spectrum by ReadSpcSpectrum), since a series is named blindly and may run
// past its end.
class CUnreadSpectra
{
public:
    // At most this many names are listed; the rest are counted.
    static constexpr int kMaxListed = 10;

    void Read() { ++m_read; }
    void Failed(const QString &path, bool exists);
    // Empty when there is nothing to tell.
    QString Text() const;

private:
    int m_read = 0;
    QStringList m_tried;
    QStringList m_existing;
};
