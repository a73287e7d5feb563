#pragma once

#include "core/spectrum.h"

#include <QDataStream>
#include <QFile>
#include <QString>

// Header of a measurement recording file (".msr"): the version, then these
// 14 signed 32-bit values in order (h1..h14).
struct CRecordHeader
{
    // h1. The writer's caller passes the configured pixel count
    // (CVeskConf::PixelCount); 32 until it sets one.
    int pixelCount = kMaxPixelCount;
    int xFirst = 0;         // h2: first x column of the scanned area
    int yLow = 0;           // h3
    int columns = 0;        // h4: number of columns
    int yHigh = 0;          // h5
    int scanValidation = 0; // h6 "ScnVal"
    int lightD = 0;         // h7 "LightD"
    int lowLimit = 0;       // h8 "LowLim"
    int overflowLimit = 0;  // h9 "OvfLim"
    int signalQuality = -1; // h10 "SigQua", -1 when not used
    int stepX = 0;          // h11 "StepX", from version 2
    int referenceLevel = 0; // h12: raw reference level at the intensity pixel, from version 3
    int intensityPixel = 0; // h13, from version 3
    int scanSpeed = 3;      // h14 "ScnSpd", from version 4
};

// Appends the spectra of a running measurement to a recording file: a data
// stream (big-endian, floats as 8-byte doubles) of version 4, the header,
// then per measured point the measurement index, y from, y to, x column and
// the spectrum in its data-stream form. GUI thread only; no lock of its own.
class CRecordWriter
{
public:
    CRecordWriter();
    ~CRecordWriter();
    CRecordWriter(const CRecordWriter &) = delete;
    CRecordWriter &operator=(const CRecordWriter &) = delete;

    // Replaces any file at path and writes the header. False, and not open,
    // when the file cannot be created or the header's pixel count lies
    // outside 1..32 (no reader could read the records back).
    bool Open(const QString &path, const CRecordHeader &header);
    // Appends one record of exactly the header's pixel count of pixels and
    // hands it to the system at once. False when not open, without a
    // spectrum, or when the write failed or an earlier one did.
    // A failed write stops the recording: the file is cut back to its
    // whole records (never ending in a torn one) and takes no more; it
    // stays open until Close.
    bool WriteRecord(CSpectrum *spectrum, int index, int yFrom, int yTo, int x);
    void Close();

    // Read by the evaluation to decide whether to append.
    bool IsOpen() const { return m_open; }
    int Version() const { return m_version; }
    // Since the last Open: whether a write failed, why, and the whole
    // records the file holds.
    bool Stopped() const { return m_stopped; }
    const QString &LastError() const { return m_error; }
    int Records() const { return m_records; }

private:
    QFile m_file;
    QByteArray m_record; // reused: no allocation per record
    QString m_error;
    qint64 m_wholeSize = 0; // bytes up to the end of the last whole record
    int m_version = 1;
    int m_pixelCount = kMaxPixelCount;
    int m_records = 0;
    bool m_open = false;
    bool m_stopped = false;
};

// Reads a recording file back for replay.
class CRecordReader
{
public:
    CRecordReader();
    ~CRecordReader();
    CRecordReader(const CRecordReader &) = delete;
    CRecordReader &operator=(const CRecordReader &) = delete;

    // Reads the version and the header; versions below 4 carry fewer values
    // (absent ones read 0, the scan speed 3). False, and no record will be
    // read, when the file cannot be opened, ends inside the header or names a
    // pixel count outside 1..32. The header values read stay available.
    bool Open(const QString &path);
    // Reads the next record into the spectrum, whose pixel count becomes the
    // header's. False at the end of the file, and at a last record cut
    // short (a write that the disk did not take whole), which is not read:
    // TornBytes says how much of it there is.
    bool ReadRecord(CSpectrum *spectrum, int *index, int *yFrom, int *yTo, int *x);
    void Close();

    // The bytes of a last record cut short, once ReadRecord met it; else 0.
    qint64 TornBytes() const { return m_tornBytes; }
    // The whole records read since Open.
    int Records() const { return m_records; }
    int Version() const { return m_version; }
    const CRecordHeader &Header() const { return m_header; }
    // Position after the last record read, in percent of the file size.
    int Progress() const { return m_progress; }
    qint64 Size() const { return m_size; }

private:
    QFile m_file;
    QDataStream m_stream;
    qint64 m_size = 0;
    qint64 m_tornBytes = 0;
    int m_records = 0;
    int m_progress = 0;
    int m_version = 0;
    CRecordHeader m_header;
    bool m_valid = false;
};
