#pragma once

#include <QByteArray>
#include <QFileInfoList>
#include <QStringList>
#include <QString>
#include <functional>

// The spectrum matrix file (".int"): every spectrum file (".SPC") of one
// folder as one text line, for other programs; the system never reads it.
// A line is the file's name, a tab, the index of the pixel with the
// smallest raw value, a tab, each normalised value ("%g", six digits)
// followed by a tab, the file's name again and a line end (CR LF on
// Windows). UTF-8, no header.
//
// Kept apart from the tool's window so that it runs without a display.
class CSpecMatrixFile
{
public:
    // The spectrum files of folder in the order they are collected: names
    // ending in ".spc" in any letter case, hidden ones included, no
    // symbolic links and no folders, sorted by name ignoring case.
    static QFileInfoList SpectrumFiles(const QString &folder);

    // Whether destination looks writable before the files are read: not a
    // folder, in an existing folder that may be written, and when it exists
    // a file that may be written. The write itself may still fail.
    static bool CanWrite(const QString &destination);

    // The matrix line of one spectrum file, read into a record of its own so
    // that nothing of another file carries over, with as many values as the
    // file has pixels. Empty when the file cannot be read or does not read
    // as a spectrum (ReadSpcSpectrum).
    static QByteArray Line(const QFileInfo &file);

    // Reads every file (a few at a time on worker threads, joined before it
    // returns) and replaces destination with their lines. Every line holds
    // the same number of values: the pixel count most of the files that
    // read as spectra share, the larger on a tie; a file of another count
    // gives no line. The text is written beside destination first and then
    // renamed over it (through CFileOps), so a failed write (a full disk)
    // leaves no half-written file and an existing destination as it was.
    // progress gets each file's index, in order, on the calling thread.
    // *lines: the number of lines; *unread: the absolute paths of the files
    // that gave none (not a spectrum, or of another pixel count), in order.
    // False when the destination could not be written, *error says why.
    static bool Write(const QFileInfoList &files, const QString &destination, int *lines,
                      QString *error, const std::function<void(int)> &progress = {},
                      QStringList *unread = nullptr);
};
