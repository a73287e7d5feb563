#include "core/recordingfile.h"

#include "core/fileguard.h"
#include "core/spectrumfile.h"

#include <QtEndian>
#include <cstring>

namespace {

constexpr qint32 kWriterVersion = 4;

// Four integers, then per pixel an integer and a double.
qint64 RecordSize(int pixelCount)
{
    return 16 + qint64(pixelCount) * 12;
}

// The data-stream form of one value, written straight into a record.
char *Put(char *p, qint32 v)
{
    qToBigEndian(v, p);
    return p + 4;
}

// A float goes out as a data stream writes it: widened to a big-endian double.
char *Put(char *p, float v)
{
    const double d = v;
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    qToBigEndian(bits, p);
    return p + 8;
}

} // namespace

CRecordWriter::CRecordWriter() = default;

CRecordWriter::~CRecordWriter()
{
    Close();
}

bool CRecordWriter::Open(const QString &path, const CRecordHeader &header)
{
    Close();
    m_stopped = false;
    m_error.clear();
    m_records = 0;
    m_wholeSize = 0;
    if (!ValidPixelCount(header.pixelCount))
        return false;
    if (QFile::exists(path))
        QFile::remove(path);
    m_file.setFileName(path);
    // Truncate as well, in case the old file could not be removed: an old
    // measurement is never appended to. Unbuffered: every write below is one
    // call into the system, so nothing waits in a buffer of ours.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        m_error = m_file.errorString();
        return false;
    }
    m_version = kWriterVersion;
    m_pixelCount = header.pixelCount;
    QByteArray head;
    QDataStream out(&head, QIODevice::WriteOnly);
    out << kWriterVersion;
    for (int v : {header.pixelCount, header.xFirst, header.yLow, header.columns, header.yHigh,
                  header.scanValidation, header.lightD, header.lowLimit, header.overflowLimit,
                  header.signalQuality, header.stepX, header.referenceLevel, header.intensityPixel,
                  header.scanSpeed})
        out << static_cast<qint32>(v);
    if (out.status() != QDataStream::Ok || !CFileOps::Current().Append(m_file, head, &m_error)) {
        m_file.close();
        return false;
    }
    m_wholeSize = head.size();
    m_open = true;
    return true;
}

bool CRecordWriter::WriteRecord(CSpectrum *spectrum, int index, int yFrom, int yTo, int x)
{
    if (!m_open || !spectrum || m_stopped)
        return false;
    // The record is put together in memory and handed over in one write:
    // streaming its ~70 small values into the file one by one cost more
    // than identifying the spectrum. Every record carries the header's pixel
    // count, whatever the spectrum holds (missing pixels as zeros), so that
    // the records after it stay readable.
    m_record.resize(int(RecordSize(m_pixelCount)));
    char *p = m_record.data();
    for (int v : {index, yFrom, yTo, x})
        p = Put(p, static_cast<qint32>(v));
    {
        CLockGuard guard(spectrum);
        const int n = spectrum->PixelCount();
        for (int i = 0; i < m_pixelCount; ++i) {
            const bool inside = i < n;
            p = Put(p, static_cast<qint32>(inside ? *spectrum->raw.At(i) : 0u));
            p = Put(p, inside ? *spectrum->normalized.At(i) : 0.0f);
        }
    }
    // Each record goes to the system at once: the file is the measurement,
    // and a crash must not take the last points with it.
    CFileOps &ops = CFileOps::Current();
    if (ops.Append(m_file, m_record, &m_error)) {
        m_wholeSize += m_record.size();
        ++m_records;
        return true;
    }
    // A full disk may have taken a part of the record: the file is cut back
    // to its whole records, and no later record may follow a gap.
    m_stopped = true;
    if (m_error.isEmpty())
        m_error = QStringLiteral("the record was not written whole");
    QString cut;
    if (!ops.Truncate(m_file, m_wholeSize, &cut))
        m_error += QStringLiteral("; the part written could not be removed (%1)").arg(cut);
    return false;
}

void CRecordWriter::Close()
{
    if (!m_open)
        return;
    m_open = false;
    m_file.close();
}

CRecordReader::CRecordReader() = default;

CRecordReader::~CRecordReader()
{
    Close();
}

bool CRecordReader::Open(const QString &path)
{
    Close();
    m_valid = false;
    m_progress = 0;
    m_size = 0;
    m_tornBytes = 0;
    m_records = 0;
    m_version = 0;
    m_header = CRecordHeader();

    m_file.setFileName(path);
    const bool opened = m_file.open(QIODevice::ReadOnly);
    if (opened) {
        m_size = m_file.size();
        m_stream.setDevice(&m_file);
        m_stream.resetStatus();
    }
    // A file that cannot be opened reads as zeros throughout.
    auto next = [this, opened]() -> int {
        qint32 v = 0;
        if (opened)
            m_stream >> v;
        return v;
    };
    m_version = next();
    CRecordHeader &h = m_header;
    h.pixelCount = next();
    h.xFirst = next();
    h.yLow = next();
    h.columns = next();
    h.yHigh = next();
    h.scanValidation = next();
    h.lightD = next();
    h.lowLimit = next();
    h.overflowLimit = next();
    h.signalQuality = next();
    h.stepX = m_version > 1 ? next() : 0;
    if (m_version >= 3) {
        h.referenceLevel = next();
        h.intensityPixel = next();
    } else {
        h.referenceLevel = 0;
        h.intensityPixel = 0;
    }
    h.scanSpeed = m_version >= 4 ? next() : 3;

    m_valid = opened && m_stream.status() == QDataStream::Ok && ValidPixelCount(h.pixelCount);
    return m_valid;
}

bool CRecordReader::ReadRecord(CSpectrum *spectrum, int *index, int *yFrom, int *yTo, int *x)
{
    if (!m_valid || !spectrum || m_stream.atEnd())
        return false;
    // Measured against what is left before anything is read: a record the
    // disk did not take whole is no measured point.
    const qint64 left = m_size - m_file.pos();
    if (left < RecordSize(m_header.pixelCount)) {
        m_tornBytes = qMax<qint64>(left, 0);
        m_valid = false;
        return false;
    }
    qint32 r[4] = {0, 0, 0, 0};
    for (qint32 &v : r)
        m_stream >> v;
    {
        CLockGuard guard(spectrum);
        spectrum->SetPixelCount(m_header.pixelCount);
        ReadSpectrumFromStream(m_stream, spectrum);
    }
    if (index)
        *index = r[0];
    if (yFrom)
        *yFrom = r[1];
    if (yTo)
        *yTo = r[2];
    if (x)
        *x = r[3];
    ++m_records;
    if (m_size > 0)
        m_progress = static_cast<int>(m_file.pos() * 100 / m_size);
    return true;
}

void CRecordReader::Close()
{
    m_valid = false;
    m_stream.setDevice(nullptr);
    if (m_file.isOpen())
        m_file.close();
}
