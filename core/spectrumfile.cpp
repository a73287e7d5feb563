#include "core/spectrumfile.h"

#include "core/numeric.h"
#include "core/spectrum.h"

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// fgets reads at most 499 characters of a line into its 500-byte buffer; a
// longer line arrives in pieces, each taken as a line of its own.
constexpr qint64 kLineBuffer = 500;

// A scanner for the two line formats with the semantics of sscanf's "%u",
// "%f" and white-space directives in the C locale, independent of the
// process locale. It stops at the end of the piece or at a NUL byte, as
// sscanf does at the end of its string.
class CLineScanner
{
public:
    CLineScanner(const char *text, qint64 length)
        : m_p(text)
        , m_end(text)
    {
        while (length-- > 0 && *m_end != '\0')
            ++m_end;
    }

    // A white-space directive matches any amount of white space, none too.
    void SkipSpace()
    {
        while (m_p < m_end && IsSpace(*m_p))
            ++m_p;
    }

    // "%u": optional sign and decimal digits, converted like strtoul; a
    // negative number wraps, a magnitude beyond 32 bits saturates.
    // *negative tells a number below zero from its wrapped value.
    bool ScanUnsigned(unsigned int *value, bool *negative = nullptr)
    {
        SkipSpace();
        const char *p = m_p;
        bool minus = false;
        if (p < m_end && (*p == '+' || *p == '-')) {
            minus = *p == '-';
            ++p;
        }
        const char *digits = p;
        quint64 magnitude = 0;
        bool overflow = false;
        while (p < m_end && *p >= '0' && *p <= '9') {
            if (!overflow) {
                magnitude = magnitude * 10 + static_cast<quint64>(*p - '0');
                overflow = magnitude > 0xFFFFFFFFull;
            }
            ++p;
        }
        if (p == digits)
            return false;
        m_p = p;
        if (negative)
            *negative = minus && magnitude != 0;
        if (overflow)
            *value = 0xFFFFFFFFu;
        else
            *value = static_cast<unsigned int>(minus ? 0 - magnitude : magnitude);
        return true;
    }

    // "%f" into a float: decimal with optional exponent, hexadecimal,
    // "inf", "infinity" and "nan", with an optional sign.
    bool ScanFloat(float *value)
    {
        SkipSpace();
        const char *p = m_p;
        bool negative = false;
        if (p < m_end && (*p == '+' || *p == '-')) {
            negative = *p == '-';
            ++p;
        }
        if (p >= m_end || *p == '+' || *p == '-')
            return false;
        std::chars_format format = std::chars_format::general;
        if (m_end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && IsHexStart(p[2])) {
            format = std::chars_format::hex;
            p += 2;
        }
        float f = 0.0f;
        auto res = std::from_chars(p, m_end, f, format);
        if (res.ec == std::errc::result_out_of_range) {
            f = OutOfRange(p, res.ptr, format);
        } else if (res.ec != std::errc()) {
            if (format == std::chars_format::hex) {
                // "0x" without a number: sscanf takes the "0".
                res.ptr = p - 1;
                f = 0.0f;
            } else {
                return false;
            }
        }
        m_p = res.ptr;
        *value = negative ? -f : f;
        return true;
    }

    // The two columns of a line; the second is read only when the first was.
    // The number of columns converted, as sscanf counts them.
    template<typename Second>
    int ScanColumns(unsigned int *first, Second *second)
    {
        if (!ScanUnsigned(first))
            return 0;
        SkipSpace();
        return Scan(second) ? 2 : 1;
    }

private:
    bool Scan(unsigned int *value) { return ScanUnsigned(value); }
    bool Scan(float *value) { return ScanFloat(value); }

    static bool IsSpace(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
    static bool IsHexStart(char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')
               || c == '.';
    }
    // Beyond the float range: infinity for too large a magnitude, zero for
    // too small a one, as strtof gives.
    static float OutOfRange(const char *begin, const char *end, std::chars_format format)
    {
        double d = 0.0;
        const auto res = std::from_chars(begin, end, d, format);
        if (res.ec == std::errc()) {
            if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
                return std::numeric_limits<float>::infinity();
            return static_cast<float>(d);
        }
        const char exponent = format == std::chars_format::hex ? 'p' : 'e';
        for (const char *q = begin; q + 1 < end; ++q)
            if ((*q == exponent || *q == exponent - 32) && q[1] == '-')
                return 0.0f;
        return std::numeric_limits<float>::infinity();
    }

    const char *m_p;
    const char *m_end;
};

// Reads the next fgets-style piece; false at the end of the file.
bool ReadPiece(QFile &file, char (&buffer)[kLineBuffer], qint64 *length)
{
    *length = file.readLine(buffer, kLineBuffer);
    return *length > 0;
}

// A piece of white space only: an empty line, or one of blanks.
bool IsBlankPiece(const char *piece, qint64 length)
{
    for (qint64 i = 0; i < length; ++i) {
        const char c = piece[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r')
            return false;
    }
    return true;
}

// Hands each of the first n pieces of the file to line(index, scanner);
// the number of pieces read, or -1 when the file cannot be opened. Blank
// lines at the end of the file (as editors and many programs leave them)
// end it and are no pieces; a blank line with text after it is one.
template<typename Line>
int ScanPieces(const QString &path, int n, Line line)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    char buffer[kLineBuffer];
    qint64 length = 0;
    int lines = 0;
    int blanks = 0; // blank pieces not yet handed on
    while (lines < n && ReadPiece(file, buffer, &length)) {
        if (IsBlankPiece(buffer, length)) {
            ++blanks;
            continue;
        }
        for (; blanks > 0 && lines < n; --blanks) {
            CLineScanner blank("", 0);
            line(lines, blank);
            ++lines;
        }
        if (lines == n)
            break;
        CLineScanner scanner(buffer, length);
        line(lines, scanner);
        ++lines;
    }
    return lines;
}

// The two spectra of a calibration pair file, locked for the reader's or
// writer's whole run.
struct LockedPair
{
    explicit LockedPair(CSpectrum *pair)
        : dark(&pair[0])
        , reference(&pair[1])
        , darkGuard(dark)
        , referenceGuard(reference)
    {}
    // Both series have room for 32 values whatever the counts say.
    int Count() const { return qBound(0, dark->raw.Count(), kMaxPixelCount); }

    CSpectrum *dark;
    CSpectrum *reference;
    CLockGuard darkGuard;
    CLockGuard referenceGuard;
};

// One line of a two-column file.
void AppendLine(QByteArray &text, const QByteArray &first, const QByteArray &second)
{
    text += first;
    text += '\t';
    text += second;
    text += '\n';
}

// Writes the whole text through a save file, so that a failed write leaves
// an existing file as it was. Text mode gives the platform's line ends.
bool WriteTextFile(const QString &path, const QByteArray &text)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    // Unbuffered, so that a short write (a full disk) shows in write()'s
    // count: buffered, the flush inside commit() lets it pass as success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered))
        return false;
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// A file is read into the room every spectrum has, whatever pixel count an
// earlier file or the device left in it: the file decides the count.
static_assert(CRawValues::Capacity == kMaxPixelCount && CNormValues::Capacity == kMaxPixelCount,
              "a spectrum file fills the containers' room");

// What the reader takes of a ".SPC" file: its first kMaxPixelCount pieces,
// each scanned as "%u\t%f\n".
struct SSpcContent
{
    int lines = -1;        // -1: the file cannot be opened
    bool allPixels = true; // every piece taken gave both values of its pixel
    unsigned int raw[kMaxPixelCount] = {};
    float normalized[kMaxPixelCount] = {};

    // Read as a spectrum: at least one piece, and each piece taken gave both
    // values of its pixel, values a spectrum can hold. Random bytes, a
    // picture or a note would otherwise become pixels of made-up zeros.
    bool IsSpectrum() const { return lines >= 1 && allPixels; }
};

SSpcContent ScanSpcFile(const QString &path)
{
    SSpcContent content;
    const auto pixel = [&content](int i, CLineScanner &scanner) {
        unsigned int raw = 0;
        float normalized = 0.0f;
        bool negative = false;
        bool both = false;
        if (scanner.ScanUnsigned(&raw, &negative)) {
            scanner.SkipSpace();
            both = scanner.ScanFloat(&normalized);
        }
        // A raw value below zero would wrap to some four billion and a value
        // that is not finite draws a flat line: neither is a measurement, so
        // each reads as 0, like a field that does not parse.
        const bool finite = std::isfinite(normalized);
        if (!both || negative || !finite)
            content.allPixels = false;
        content.raw[i] = negative ? 0u : raw;
        content.normalized[i] = finite ? normalized : 0.0f;
    };
    content.lines = ScanPieces(path, kMaxPixelCount, pixel);
    return content;
}

// Stores what was read; the caller holds the spectrum's lock.
void StoreSpcContent(const SSpcContent &content, const QString &path, CSpectrum *spectrum)
{
    for (int i = 0; i < content.lines; ++i) {
        spectrum->raw.Set(i, content.raw[i]);
        spectrum->normalized.Set(i, content.normalized[i]);
    }
    if (content.lines >= 1)
        spectrum->SetPixelCount(content.lines);
    spectrum->drawnFlat = false;
    spectrum->filePath = path;
}

} // namespace

bool ReadSpcFile(const QString &path, CSpectrum *spectrum)
{
    if (!spectrum)
        return false;
    CLockGuard guard(spectrum);
    const SSpcContent content = ScanSpcFile(path);
    if (content.lines < 0)
        return false;
    StoreSpcContent(content, path, spectrum);
    return true;
}

bool ReadSpcSpectrum(const QString &path, CSpectrum *spectrum)
{
    if (!spectrum)
        return false;
    CLockGuard guard(spectrum);
    const SSpcContent content = ScanSpcFile(path);
    if (!content.IsSpectrum())
        return false;
    StoreSpcContent(content, path, spectrum);
    return true;
}

bool WriteSpcFile(const QString &path, CSpectrum *spectrum)
{
    if (!spectrum)
        return false;
    CLockGuard guard(spectrum);
    QByteArray text;
    const int n = spectrum->PixelCount();
    text.reserve(n * 24);
    for (int i = 0; i < n; ++i)
        AppendLine(text, QByteArray::number(*spectrum->raw.At(i)),
                   FormatNumberC(static_cast<double>(*spectrum->normalized.At(i)), 'f', 6));
    if (!WriteTextFile(path, text))
        return false;
    spectrum->filePath = path;
    return true;
}

bool ReadCalibrationPair(const QString &path, CSpectrum *pair)
{
    if (!pair)
        return false;
    LockedPair locked(pair);
    const int lines = ScanPieces(path, locked.Count(), [&](int i, CLineScanner &scanner) {
        unsigned int referenceRaw = 0;
        unsigned int darkRaw = 0;
        scanner.ScanColumns(&referenceRaw, &darkRaw);
        locked.reference->raw.Set(i, referenceRaw);
        locked.dark->raw.Set(i, darkRaw);
    });
    return lines >= 0;
}

bool WriteCalibrationPair(const QString &path, CSpectrum *pair)
{
    if (!pair)
        return false;
    LockedPair locked(pair);
    const int n = locked.Count();
    QByteArray text;
    text.reserve(n * 12);
    for (int i = 0; i < n; ++i)
        AppendLine(text, QByteArray::number(*locked.reference->raw.At(i)),
                   QByteArray::number(*locked.dark->raw.At(i)));
    return WriteTextFile(path, text);
}

bool ReadSpectrumFromStream(QDataStream &stream, CSpectrum *spectrum)
{
    if (!spectrum)
        return false;
    CLockGuard guard(spectrum);
    spectrum->drawnFlat = false;
    const int n = spectrum->PixelCount();
    for (int i = 0; i < n; ++i) {
        // Both read as 0 once the stream runs short.
        qint32 raw = 0;
        float normalized = 0.0f;
        stream >> raw >> normalized;
        spectrum->raw.Set(i, static_cast<unsigned int>(raw));
        spectrum->normalized.Set(i, normalized);
    }
    return true;
}

bool WriteSpectrumToStream(QDataStream &stream, CSpectrum *spectrum)
{
    if (!spectrum)
        return false;
    CLockGuard guard(spectrum);
    const int n = spectrum->PixelCount();
    for (int i = 0; i < n; ++i)
        stream << static_cast<qint32>(*spectrum->raw.At(i)) << *spectrum->normalized.At(i);
    return true;
}
