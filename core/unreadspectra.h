#pragma once

#include <QString>
#include <QStringList>

// Whether the file has a line that starts with a pixel's raw value: the
// spectrum reader takes any text, and a note or a picture given the
// extension would fill a spectrum with zeros.
bool SpectrumFileHoldsValues(const QString &path);

// What a load of spectrum files tells the operator about the files it could
// not read. A load that read nothing names every file it tried; one that
// read something names only the files that exist but did not read (empty,
// no spectrum), since a series is named blindly and may run past its end.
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
