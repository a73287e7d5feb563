#include "dialogs/specmatrixfile.h"

#include "core/fileguard.h"
#include "core/spectrum.h"
#include "core/spectrumfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

// Readers side by side, and files per reader and round.
constexpr int kSpecMatrixWorkers = 4;
constexpr int kSpecMatrixRound = 256;

#ifdef Q_OS_WIN
const char kSpecMatrixLineEnd[] = "\r\n";
#else
const char kSpecMatrixLineEnd[] = "\n";
#endif

// Six letters or digits, as the stale-temporary clean-up of the settings
// guard expects of names left behind.
QString SpecMatrixTemporaryName(const QString &path)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = path + QLatin1Char('.');
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return name;
}

// Writes value like "%g" with six significant digits at p and returns the
// end. The values are floats: when the shortest text that reads back as the
// same float has at most six digits, rounding the exact value to six
// digits gives those same digits (a normal float lies closer to them than
// half a step of the sixth digit), so only the layout of "%g" is left to do.
// Anything else takes the exact, slower way.
char *SpecMatrixG6(char *p, float value)
{
    char digits[32];
    const auto shortest =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific);
    // "[-]d[.ddd]e[+-]xx"
    const char *q = digits;
    const char *end = shortest.ptr;
    const bool negative = *q == '-';
    if (negative)
        ++q;
    const char *e = std::find(q, end, 'e');
    char mantissa[8];
    int count = 0;
    for (; q < e; ++q) {
        if (*q == '.')
            continue;
        if (*q < '0' || *q > '9' || count == 6) {
            count = -1; // nan, inf or more than six digits
            break;
        }
        mantissa[count++] = *q;
    }
    int exponent = 0;
    if (count > 0 && e < end)
        std::from_chars(e[1] == '+' ? e + 2 : e + 1, end, exponent);
    // Below the normal range a float has fewer digits, and the argument
    // above no longer holds.
    if (count <= 0 || !(std::fabs(value) >= std::numeric_limits<float>::min()))
        return std::to_chars(p, p + 32, static_cast<double>(value), std::chars_format::general, 6)
            .ptr;
    if (negative)
        *p++ = '-';
    if (exponent < -4 || exponent >= 6) {
        *p++ = mantissa[0];
        if (count > 1) {
            *p++ = '.';
            p = std::copy(mantissa + 1, mantissa + count, p);
        }
        *p++ = 'e';
        *p++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10)
            *p++ = '0';
        return std::to_chars(p, p + 8, magnitude).ptr;
    }
    if (exponent < 0) {
        *p++ = '0';
        *p++ = '.';
        p = std::fill_n(p, -exponent - 1, '0');
        return std::copy(mantissa, mantissa + count, p);
    }
    // exponent + 1 digits before the point, zeros where the digits end.
    const int whole = exponent + 1;
    if (count <= whole) {
        p = std::copy(mantissa, mantissa + count, p);
        return std::fill_n(p, whole - count, '0');
    }
    p = std::copy(mantissa, mantissa + whole, p);
    *p++ = '.';
    return std::copy(mantissa + whole, mantissa + count, p);
}

// Appends the matrix line of one file to out; its pixel count, or 0 when it
// gives none. Touches nothing but its arguments, so workers may run it side
// by side.
int SpecMatrixAppendLine(QByteArray &out, const QString &path, const QString &fileName)
{
    // A file that does not read as a spectrum (an empty one, a note, a
    // picture, random bytes, "inf") gives no line: it would be made-up zeros.
    CSpectrum spectrum(kMaxPixelCount);
    if (!ReadSpcSpectrum(path, &spectrum))
        return 0;
    // The record's text line (CSpectrum::ToTextLine) written straight into
    // bytes: through a QString it costs as much as reading the file.
    const QByteArray name = fileName.toUtf8();
    const int n = spectrum.PixelCount();
    int indexMin = -1;
    spectrum.raw.GetMinMaxIndex(&indexMin, nullptr);
    char values[16 + kMaxPixelCount * 40];
    char *p = std::to_chars(values, values + 16, indexMin).ptr;
    *p++ = '\t';
    for (int i = 0; i < n; ++i) {
        p = SpecMatrixG6(p, *spectrum.normalized.At(i));
        *p++ = '\t';
    }
    out += name;
    out += '\t';
    out.append(values, int(p - values));
    out += name;
    out += kSpecMatrixLineEnd;
    return n;
}

// The pixel count of the matrix: the one most readable files share, the
// larger on a tie (a file cut short is shorter, never longer). The first
// file's count would let one stray file at the head of the listing put out
// every good one after it.
int SpecMatrixPixelCount(const std::vector<int> &counts)
{
    int tally[kMaxPixelCount + 1] = {};
    for (const int c : counts)
        ++tally[c];
    int best = 0;
    int most = 0;
    for (int c = kMaxPixelCount; c >= 1; --c) {
        if (tally[c] > most) {
            most = tally[c];
            best = c;
        }
    }
    return best;
}

} // namespace

QFileInfoList CSpecMatrixFile::SpectrumFiles(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    // What QDir's name filters and case-blind sorting would give, at a
    // fraction of their cost: the entry types come with the listing, so
    // nothing here asks the file system about single files.
    struct SEntry
    {
        QString key;
        QFileInfo info;
    };
    std::vector<SEntry> entries;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (name.endsWith(QLatin1String(".spc"), Qt::CaseInsensitive))
            entries.push_back({name.toLower(), it.fileInfo()});
    }
    std::sort(entries.begin(), entries.end(), [](const SEntry &a, const SEntry &b) {
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : a.info.fileName() < b.info.fileName();
    });
    QFileInfoList files;
    files.reserve(int(entries.size()));
    for (SEntry &e : entries)
        files.append(std::move(e.info));
    return files;
}

bool CSpecMatrixFile::CanWrite(const QString &destination)
{
    const QFileInfo target(destination);
    if (destination.isEmpty() || target.isDir() || target.fileName().isEmpty())
        return false;
    if (target.exists() && !target.isWritable())
        return false;
    const QFileInfo folder(target.absolutePath());
    return folder.isDir() && folder.isWritable();
}

QByteArray CSpecMatrixFile::Line(const QFileInfo &file)
{
    QByteArray line;
    SpecMatrixAppendLine(line, file.absoluteFilePath(), file.fileName());
    return line;
}

bool CSpecMatrixFile::Write(const QFileInfoList &files, const QString &destination, int *lines,
                            QString *error, const std::function<void(int)> &progress,
                            QStringList *unread)
{
    // Opening the files is most of the work and waits on the file system,
    // so a few workers read side by side, one round of files at a time;
    // the lines are joined and the progress told here, in listing order.
    const int n = files.size();
    QStringList paths;
    QStringList names;
    paths.reserve(n);
    names.reserve(n);
    for (const QFileInfo &f : files) {
        paths.append(f.absoluteFilePath());
        names.append(f.fileName());
    }
    const int workers = qBound(1, int(std::thread::hardware_concurrency()), kSpecMatrixWorkers);
    const int round = kSpecMatrixRound * workers;
    // Every file's line is kept until the matrix's pixel count is known.
    std::vector<QByteArray> parts(static_cast<size_t>(n));
    std::vector<int> counts(static_cast<size_t>(n), 0);
    for (int first = 0; first < n; first += round) {
        const int end = qMin(n, first + round);
        std::atomic<int> next(first);
        const auto work = [&]() {
            for (int i = next++; i < end; i = next++)
                counts[size_t(i)] =
                    SpecMatrixAppendLine(parts[size_t(i)], paths.at(i), names.at(i));
        };
        std::vector<std::thread> helpers;
        for (int t = 1; t < workers && first + t * 8 < end; ++t)
            helpers.emplace_back(work);
        work();
        for (std::thread &h : helpers)
            h.join();
        if (progress)
            for (int i = first; i < end; ++i)
                progress(i);
    }
    // Rows of one length only: a file of another pixel count is left out
    // and named with the files that could not be read.
    const int pixels = SpecMatrixPixelCount(counts);
    QByteArray text;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (counts[size_t(i)] != 0 && counts[size_t(i)] == pixels) {
            text += parts[size_t(i)];
            ++count;
        } else if (unread) {
            unread->append(paths.at(i));
        }
        parts[size_t(i)] = QByteArray();
    }
    if (lines)
        *lines = count;

    CFileOps &ops = CFileOps::Current();
    QString temp;
    CFileOps::ECreate created = CFileOps::ECreate::NameTaken;
    for (int attempt = 0; attempt < 16 && created == CFileOps::ECreate::NameTaken; ++attempt) {
        temp = SpecMatrixTemporaryName(destination);
        created = ops.Create(temp, text, error);
    }
    if (created != CFileOps::ECreate::Done) {
        if (created == CFileOps::ECreate::Failed)
            ops.Remove(temp, nullptr);
        return false;
    }
    if (!ops.Rename(temp, destination, error)) {
        ops.Remove(temp, nullptr);
        return false;
    }
    ops.SyncFolder(QFileInfo(destination).absolutePath());
    return true;
}
