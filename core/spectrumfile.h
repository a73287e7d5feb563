#pragma once

#include <QString>

class CSpectrum;
class QDataStream;

// The text and stream forms of a spectrum.
//
// ".SPC" spectrum file: one line "%u\t%f\n" (raw, normalised) per pixel.
// Calibration pair file: one line "%u\t%u\n" (reference raw, dark raw) per
// pixel of the dark spectrum. Numbers are written and read exactly as the C
// library does in the C locale, whatever the process locale; on Windows the
// line ends are carriage return and line feed, and readers accept both.
//
// Data-stream form: per pixel a signed 32-bit raw value and the normalised
// value through the stream's float operation (8 bytes with the default
// double precision), 12 bytes big-endian per pixel, no header, no count.
//
// Each operation holds the lock of the spectrum it reads or fills for its
// whole duration (pair files: dark before reference). A pair is a pointer to
// two consecutive spectra: dark, then reference.

// Reads up to 32 lines (kMaxPixelCount, the room of every spectrum) and
// makes their number the pixel count, whatever count the spectrum had: a
// file is never cut by what an earlier file or the device left in it. An
// empty file changes nothing. Fields that do not parse read as 0, and so do
// values no spectrum has: a raw value below zero, a normalised value that
// is not finite ("inf", "nan", beyond the float range).
// Blank lines at the end of a file end it and are no lines (for all the
// readers here); a blank line followed by text is one.
// Stores the path in the spectrum's filePath. False when the spectrum is
// none or the file cannot be opened.
bool ReadSpcFile(const QString &path, CSpectrum *spectrum);
// ReadSpcFile for files that must hold a spectrum (the operator's loads,
// the spectrum matrix): the file is taken only when it reads as one, that
// is when it has at least one line and every line the reader takes
// converts both columns to values a spectrum can hold (no raw value below
// zero, no normalised value that is not finite). Otherwise (an empty file,
// random bytes, a picture, a note, a header line, "inf") the spectrum is
// left untouched and the answer is false, as it is for a file that cannot
// be opened.
bool ReadSpcSpectrum(const QString &path, CSpectrum *spectrum);
// Writes the spectrum's pixels and stores the path in its filePath. False
// when the spectrum is none or the file cannot be written completely; an
// existing file is then left as it was.
bool WriteSpcFile(const QString &path, CSpectrum *spectrum);
// Reads up to the dark spectrum's raw count of lines into the two raw
// series; counts, normalised values and paths stay as they were.
bool ReadCalibrationPair(const QString &path, CSpectrum *pair);
bool WriteCalibrationPair(const QString &path, CSpectrum *pair);
// Reads the spectrum's pixel count of pixels; a stream that runs short
// yields zeros. The stream's status is left for the caller to examine.
bool ReadSpectrumFromStream(QDataStream &stream, CSpectrum *spectrum);
bool WriteSpectrumToStream(QDataStream &stream, CSpectrum *spectrum);
