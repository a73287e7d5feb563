#include "batch/csvmerge.h"

#include "batch/batchresultcol.h"
#include "core/fileguard.h"
#include "core/numeric.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCodec>
#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <numeric>

namespace {

const QString kCsvMergeHeaderType = QStringLiteral("Type");

// A value as a 32-bit integer, its whole part (WholePart: a value within
// rounding error of a whole number is that number); out-of-range values
// stop at the limits, an infinite sum or a value that is no number gives 0.
qint32 CsvMergeTrunc32(double v)
{
    if (!std::isfinite(v))
        return 0;
    v = WholePart(v);
    if (v >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (v <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(v);
}

// Sums of huge counters can overflow to infinity; the file shows 0 then
// rather than "inf" or "nan".
double CsvMergeFinite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

QString CsvMergeFixed(const QLocale &l, double v, int decimals)
{
    return l.toString(CsvMergeFinite(v), 'f', decimals);
}

// The file's text in the encoding the measurement export writes with (a
// text stream's, the locale's), converted in one pass.
QByteArray CsvMergeEncode(const QString &text)
{
    return QTextCodec::codecForLocale()->fromUnicode(text);
}

// Opens the replacement of a file. Unbuffered, so that a short write (a
// full disk) shows in write()'s count instead of passing inside commit().
bool CsvMergeOpen(QSaveFile &file, QString *reason)
{
    if (file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered))
        return true;
    *reason = file.errorString();
    return false;
}

// Writes text and puts the file in place of the old one in one step. On
// failure the old file is whole and reason says why.
bool CsvMergeCommit(QSaveFile &file, const QString &text, QString *reason)
{
    const QByteArray bytes = CsvMergeEncode(text);
    if (file.write(bytes) != bytes.size()) {
        *reason = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *reason = file.errorString();
        return false;
    }
    return true;
}

// Plain digits, 15 at most (exact as a double); false for anything else.
bool CsvMergeDigits(const QChar *c, const QChar *end, qint64 *value)
{
    if (c == end || end - c > 15)
        return false;
    qint64 v = 0;
    for (; c != end; ++c) {
        if (*c < QLatin1Char('0') || *c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c->unicode() - '0');
    }
    *value = v;
    return true;
}

// An integer as QString::toInt reads it, plain digits read at once.
bool CsvMergeInt(QStringView text, int *value)
{
    if (!text.isEmpty() && text.size() <= 9) {
        int v = 0;
        bool digits = true;
        for (const QChar c : text) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                digits = false;
                break;
            }
            v = v * 10 + (c.unicode() - '0');
        }
        if (digits) {
            *value = v;
            return true;
        }
    }
    bool ok = false;
    *value = text.toString().toInt(&ok, 10);
    return ok;
}

// Calls take(begin, end) for each line of in until it returns false. A line
// ends at a line feed, with the carriage returns before it dropped, or at a
// carriage return alone. Read in blocks and decoded as a text stream
// decodes (the locale's encoding unless a byte order mark names another);
// a line across two blocks is taken once whole. Returns whether the file
// ends inside a line (its last line has no line end); false when take
// stopped the reading.
template<typename Take>
bool CsvMergeLines(QIODevice *in, Take take)
{
    constexpr qint64 kBlock = 1 << 16;
    std::unique_ptr<QTextDecoder> decoder;
    QString text;
    int from = 0; // where the lines not taken begin
    bool end = false;
    while (!end) {
        const QByteArray bytes = in->read(kBlock);
        // A file gives less than asked only at its end: no read more to
        // learn that.
        if (bytes.isEmpty() || (bytes.size() < kBlock && !in->isSequential()))
            end = true;
        if (!bytes.isEmpty()) {
            if (!decoder) {
                decoder.reset(QTextCodec::codecForUtfText(bytes, QTextCodec::codecForLocale())
                                  ->makeDecoder());
            }
            text.remove(0, from);
            from = 0;
            text += decoder->toUnicode(bytes);
        }
        while (from < text.size()) {
            int lineFeed = text.indexOf(QLatin1Char('\n'), from);
            if (lineFeed < 0) {
                if (!end)
                    break;
                lineFeed = text.size();
            }
            const QChar *begin = text.constData() + from;
            const QChar *stop = text.constData() + lineFeed;
            from = lineFeed + 1;
            while (stop != begin && stop[-1] == QLatin1Char('\r'))
                --stop;
            for (;;) {
                const QChar *cr = std::find(begin, stop, QLatin1Char('\r'));
                if (!take(begin, cr))
                    return false;
                if (cr == stop)
                    break;
                begin = cr + 1;
            }
        }
    }
    return !text.isEmpty() && text.back() != QLatin1Char('\n') && text.back() != QLatin1Char('\r');
}

// Whether a line holds nothing but blanks.
bool CsvMergeBlank(const QChar *begin, const QChar *end)
{
    return std::all_of(begin, end, [](QChar c) { return c.isSpace(); });
}

// The path by which two names of a file that is not there compare equal.
QString CsvMergeFileKey(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The output (destination or statistics file) that is also one of the
// inputs, empty when none is. Two names reach one file when they are the
// same file on the disk (another spelling on a file system that folds
// letter case, a link), or, for a file not there yet, the same path.
QString CsvMergeOutputAmongInputs(const QStringList &files, const QString &destination,
                                  const QString &statsPath)
{
    const QString outputs[] = {destination, statsPath};
    const QString outputKeys[] = {CsvMergeFileKey(destination), CsvMergeFileKey(statsPath)};
    // A file that is not there is no input's other name. Each name is
    // looked up once: a batch's summary has hundreds of inputs.
    CFileOps &ops = CFileOps::Current();
    const QByteArray identities[] = {ops.Identity(destination), ops.Identity(statsPath)};
    const bool there = !identities[0].isEmpty() || !identities[1].isEmpty();
    for (const QString &input : files) {
        const QString key = CsvMergeFileKey(input);
        const QByteArray identity = there ? ops.Identity(input) : QByteArray();
        for (int i = 0; i < 2; ++i) {
            if (key == outputKeys[i] || (!identity.isEmpty() && identity == identities[i]))
                return outputs[i];
        }
    }
    return QString();
}

} // namespace

MergeStats::MergeStats()
{
    InitRunningStats(counters);
}

CCsvMerge::CCsvMerge(const SCsvMergeOptions &options, const QLocale &locale)
    : m_options(options)
    , m_locale(locale)
{}

QLocale CCsvMerge::ReadLocale(QLocale base)
{
    base.setNumberOptions(QLocale::OmitGroupSeparator);
    return base;
}

QString CCsvMerge::StatsPath(const QString &destination)
{
    // A folder named "runs.csv" keeps its name: the statistics belong
    // beside the table, not in another folder.
    int name = destination.lastIndexOf(QLatin1Char('/')) + 1;
    if (QDir::separator() != QLatin1Char('/'))
        name = qMax(name, destination.lastIndexOf(QDir::separator()) + 1);
    QString fileName = destination.mid(name);
    fileName.remove(QStringLiteral(".csv"), Qt::CaseSensitive);
    return destination.left(name) + fileName + QStringLiteral("-stats.csv");
}

QStringList CCsvMerge::ReplacedFiles(const QStringList &files, const QString &destination)
{
    QStringList replaced;
    if (files.isEmpty() || destination.isEmpty())
        return replaced;
    const QString statsPath = StatsPath(destination);
    if (!CsvMergeOutputAmongInputs(files, destination, statsPath).isEmpty())
        return replaced;
    for (const QString &output : {destination, statsPath}) {
        // A folder in the way is no file to lose: writing there fails.
        const QFileInfo info(output);
        if (info.exists() && !info.isDir())
            replaced.append(output);
    }
    return replaced;
}

bool CCsvMerge::ReadCount(QStringView text, double *value)
{
    qint64 digits = 0;
    if (!CsvMergeDigits(text.begin(), text.end(), &digits))
        return false;
    *value = double(digits);
    return true;
}

bool CCsvMerge::ReadShare(QStringView text, double *value)
{
    // The mantissa: digits, one separator at most, digits on both sides.
    const QChar *const begin = text.begin();
    const QChar *const end = text.end();
    const QChar *c = begin;
    const QChar *point = nullptr;
    const QChar *exponent = nullptr;
    for (; c != end; ++c) {
        if (*c >= QLatin1Char('0') && *c <= QLatin1Char('9'))
            continue;
        if ((*c == QLatin1Char('.') || *c == QLatin1Char(',')) && !point) {
            point = c;
            continue;
        }
        if (*c == QLatin1Char('e') || *c == QLatin1Char('E')) {
            exponent = c;
            break;
        }
        return false;
    }
    const QChar *const mantissaEnd = exponent ? exponent : end;
    if (mantissaEnd == begin || point == begin || (point && point + 1 == mantissaEnd))
        return false;
    if (!exponent) {
        // Up to 15 digits: the digits as an integer over a power of ten are
        // exact doubles, so the one division rounds as the full conversion.
        static const double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        qint64 whole = 0;
        qint64 fraction = 0;
        const QChar *wholeEnd = point ? point : end;
        if (CsvMergeDigits(begin, wholeEnd, &whole)
            && (!point || CsvMergeDigits(point + 1, end, &fraction))
            && (end - begin) - (point ? 1 : 0) <= 15) {
            const int decimals = point ? int(end - point - 1) : 0;
            *value = double(whole * qint64(kPowers[decimals]) + fraction) / kPowers[decimals];
            return true;
        }
    } else {
        const QChar *e = exponent + 1;
        if (e != end && (*e == QLatin1Char('+') || *e == QLatin1Char('-')))
            ++e;
        if (e == end)
            return false;
        for (const QChar *d = e; d != end; ++d) {
            if (*d < QLatin1Char('0') || *d > QLatin1Char('9'))
                return false;
        }
    }
    QString plain = text.toString();
    if (point)
        plain[int(point - begin)] = QLatin1Char('.');
    bool ok = false;
    const double v = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool CCsvMerge::GivesItsTotal(const QVector<QPair<double, double>> &activeRows)
{
    double total = 0.0;
    for (const auto &row : activeRows)
        total += row.first;
    // Half the last of 4 decimals, and what the division rounds beyond.
    constexpr double kSlack = 0.5e-4 + 1e-9;
    for (const auto &row : activeRows) {
        const double share = total > 0.0 ? 100.0 * row.first / total : 0.0;
        if (!(std::abs(row.second - share) <= kSlack))
            return false;
    }
    return true;
}

QString CCsvMerge::AddFile(QIODevice *in, SCsvFileRead *read)
{
    QString error;
    bool rows = false;
    int dropped = 0;
    int unreadBelow = 0;
    // The last line taken is no row (a cut one when the file ends in it).
    bool lastUnread = false;
    bool ended = false; // past the empty line that ends the block
    bool several = false;
    bool endsInLine = false;
    m_rows.clear();
    m_activeRows.clear();
    m_unlisted = 0.0;
    m_typesAsBefore = true;
    m_typesSeen.clear();
    const int tableBefore = m_table.size();
    const bool nothingWrittenBefore = m_nothingWritten;
    try {
        bool first = true;
        // One line of the file. Past the empty line that ends the block,
        // only whether another block of rows follows.
        const auto take = [&](const QChar *begin, const QChar *end) {
            if (ended) {
                several = std::count(begin, end, QLatin1Char(';')) == 3;
                return !several;
            }
            if (begin == end) {
                ended = true;
                return true;
            }
            lastUnread = false;
            // Spaces out; the numbers keep their separators.
            const QChar *space = std::find(begin, end, QLatin1Char(' '));
            if (space != end) {
                m_cleanLine.resize(int(end - begin));
                QChar *out = std::copy(begin, space, m_cleanLine.data());
                out = std::remove_copy(space, end, out, QLatin1Char(' '));
                m_cleanLine.resize(int(out - m_cleanLine.constData()));
                begin = m_cleanLine.constData();
                end = out;
            }
            // Only a file's first line is its header: a line further down
            // that names the header's type is no line of the table.
            const bool header = first;
            if (first) {
                first = false;
                // The file's header line: with "first header only" it goes on
                // while nothing has been written, else as "include header" says.
                const bool goesOn =
                    m_options.firstHeaderOnly ? m_nothingWritten : m_options.includeHeader;
                if (!goesOn) {
                    rows = rows || std::count(begin, end, QLatin1Char(';')) == 3;
                    return true;
                }
            }
            switch (HandleLine(begin, end, header)) {
            case ELine::Counted:
                rows = true;
                break;
            case ELine::Extra:
                ++dropped;
                break;
            case ELine::NoRow:
                if (CsvMergeBlank(begin, end))
                    break;
                // A first line that is no row is a header of another make.
                if (header) {
                    ++dropped;
                } else {
                    ++unreadBelow;
                    lastUnread = true;
                }
                break;
            }
            return true;
        };
        endsInLine = CsvMergeLines(in, take);
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    // The types of this file for the next one (the rows hold no type twice).
    if (!m_rows.isEmpty() && !(m_typesAsBefore && m_rows.size() == m_previousTypes.size())) {
        m_previousTypes.resize(m_rows.size());
        for (int i = 0; i < m_rows.size(); ++i)
            m_previousTypes[i] = m_rows.at(i).type;
        m_typeOrder.clear();
        m_previousStats.clear();
    }
    // A file that gave no line of four fields is no measurement, and one
    // whose rows do not give its total, or that ends inside a line that is
    // no row, is not all of one. A line further up that is no row could be
    // any type's count (one that is not ticked is in no total): counted
    // without it, that type would take a 0 that no file holds. A second
    // block is another measurement's: the file is a table of several. Any
    // of these leaves the table and the statistics as they were.
    // A collection's statistics file beside a block ending at an empty line
    // names the file so also when its rows have no Active field to read.
    several =
        (rows && several) || (ended && !m_inputPath.isEmpty() && StatisticsBeside(m_inputPath));
    const bool cutShort = rows && !several
                          && ((!m_activeRows.isEmpty() && !GivesItsTotal(m_activeRows))
                              || (lastUnread && !ended && endsInLine));
    const bool unreadLine = rows && !several && !cutShort && unreadBelow > 0;
    const bool merged = rows && !cutShort && !unreadLine && !several;
    if (merged) {
        CommitFile();
        m_table += QLatin1Char('\n');
    } else {
        m_table.truncate(tableBefore);
        m_nothingWritten = nothingWrittenBefore;
    }
    m_rows.clear();
    m_activeRows.clear();
    m_fileIndex = -1;
    m_inputPath.clear();
    if (read) {
        read->merged = merged;
        read->dropped = merged ? dropped : 0;
        read->cutShort = cutShort;
        read->unreadLine = unreadLine;
        read->severalMeasurements = several;
    }
    return error;
}

bool CCsvMerge::StatisticsBeside(const QString &path)
{
    QFile stats(StatsPath(path));
    if (!stats.open(QIODevice::ReadOnly))
        return false;
    return stats.read(64).startsWith("Type;Active;CounterSum;AverageSum;");
}

void CCsvMerge::CommitFile()
{
    const int index =
        m_fileIndex >= 0 ? m_fileIndex : (m_files.isEmpty() ? 0 : m_files.lastKey() + 1);
    FileResult &file = m_files[index];
    file.unlisted = m_unlisted;
    // The rows are the last file's types, place for place (see AddFile).
    m_previousStats.resize(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        const SRow &row = m_rows.at(i);
        const bool active = row.active != 0;
        MergeStats *&record = m_previousStats[i];
        if (!record || !m_stats.isDetached())
            record = &StatsOf(row.type);
        MergeStats &stats = *record;
        AddToRunningStats(stats.counters, row.count);
        if (active)
            stats.active = row.active;
        // As TypeStats::Add, without the record's own figures, which
        // ComputeOverall takes from the values.
        if (row.count != 0.0) {
            if (active) {
                stats.values.active = true;
                stats.values.activeSum += row.count;
            }
            AddToRunningStats(stats.values.values, row.count);
        }
    }
    // The entries in type order, each appended at the end of the map. The
    // rows are the last file's types (see AddFile), whose order is kept.
    if (!m_rows.isEmpty()) {
        if (m_typeOrder.size() != m_rows.size()) {
            m_typeOrder.resize(m_rows.size());
            std::iota(m_typeOrder.begin(), m_typeOrder.end(), 0);
            std::sort(m_typeOrder.begin(), m_typeOrder.end(), [this](int a, int b) {
                return m_previousTypes.at(a) < m_previousTypes.at(b);
            });
        }
        for (const int i : qAsConst(m_typeOrder)) {
            const SRow &row = m_rows.at(i);
            FileEntry e;
            e.value = row.count;
            e.active = row.active != 0;
            e.hasRead = true;
            e.read = row.share;
            e.found = row.count != 0.0;
            file.entries.insert(file.entries.constEnd(), row.type, e);
        }
    }
}

void CCsvMerge::FillModel(CBatchResultCol *model) const
{
    // TypeStats::Add for every value that is not 0, in the order of the
    // files; a type gets a row by such a value, and is active when any of
    // its lines is.
    QMap<QString, TypeStats> sums;
    for (auto it = m_stats.cbegin(); it != m_stats.cend(); ++it) {
        if (it->values.values.count == 0)
            continue;
        TypeStats s = it->values;
        s.active = it->active != 0;
        static_cast<RunningStats &>(s) = s.values;
        sums.insert(sums.constEnd(), it.key(), s);
    }
    model->SetMeasurements(m_files, sums);
}

CCsvMerge::ELine CCsvMerge::HandleLine(const QChar *begin, const QChar *end, bool header)
{
    // Exactly four fields; the line is cut where it lies rather than
    // split, as a batch's summary reads thousands of them.
    int s[3] = {0, 0, 0};
    int fields = 1;
    for (const QChar *c = begin; c != end; ++c) {
        if (*c != QLatin1Char(';'))
            continue;
        if (fields == 4)
            return ELine::NoRow;
        s[fields++ - 1] = int(c - begin);
    }
    if (fields != 4)
        return ELine::NoRow;
    const int s1 = s[0];
    const int s2 = s[1];
    const int s3 = s[2];
    const QStringView name(begin, s1);
    int active = 0;
    const bool activeRead = CsvMergeInt(QStringView(begin + s1 + 1, s2 - s1 - 1), &active);
    if (name == kCsvMergeHeaderType && (header || !activeRead)) {
        if (m_nothingWritten)
            WriteLine(begin, end, s1, s2);
        return ELine::Counted;
    }
    double counter = 0.0;
    double percent = 0.0;
    if (!activeRead || !ReadCount(QStringView(begin + s2 + 1, s3 - s2 - 1), &counter)
        || !ReadShare(QStringView(begin + s3 + 1, end), &percent))
        return ELine::NoRow;
    // Below the first line, a row of counts named as the header's type (a
    // group named so), and a second line of a type, are told, not counted
    // as a value; their count stays in the file's total, so that the file's
    // other shares are not taken of a part of it.
    // The name at this place in the file before is taken rather than a copy
    // made for every line; while every row so far is as there, no type can
    // be there twice.
    const int place = m_rows.size();
    const bool samePlace =
        place < m_previousTypes.size() && QStringView(m_previousTypes.at(place)) == name;
    const QString type = samePlace ? m_previousTypes.at(place) : name.toString();
    bool extra = type == kCsvMergeHeaderType;
    if (!extra && !(m_typesAsBefore && samePlace)) {
        if (m_typesAsBefore) {
            m_typesAsBefore = false;
            for (const SRow &row : qAsConst(m_rows))
                m_typesSeen.insert(row.type);
        }
        extra = m_typesSeen.contains(type);
        if (!extra)
            m_typesSeen.insert(type);
    }
    if (active != 0)
        m_activeRows.append({counter, percent});
    if (extra) {
        if (active != 0)
            m_unlisted += counter;
        return ELine::Extra;
    }
    m_rows.append({type, counter, percent, active});
    WriteLine(begin, end, s1, s2);
    return ELine::Counted;
}

MergeStats &CCsvMerge::StatsOf(const QString &type)
{
    // A copy of Stats() taken by a caller shares the map: the records are
    // then found again in the map's own copy.
    if (!m_stats.isDetached()) {
        m_stats.detach();
        m_statsByType.clear();
        m_previousStats.fill(nullptr);
    }
    const auto it = m_statsByType.constFind(type);
    if (it != m_statsByType.constEnd())
        return *it.value();
    MergeStats *stats = &m_stats[type];
    m_statsByType.insert(type, stats);
    return *stats;
}

// s1 and s2: where the Active field begins and ends.
void CCsvMerge::WriteLine(const QChar *begin, const QChar *end, int s1, int s2)
{
    if (m_options.includeActive) {
        m_table.append(begin, int(end - begin));
    } else {
        m_table.append(begin, s1);
        m_table.append(begin + s2, int(end - begin) - s2);
    }
    m_table += QLatin1Char('\n');
    m_nothingWritten = false;
}

void CCsvMerge::ComputeOverall()
{
    m_sums.clear();
    m_percents.clear();
    for (auto it = m_stats.cbegin(); it != m_stats.cend(); ++it) {
        TypeStats values = it->values;
        // The file's Active column decides, as it is written.
        values.active = it->active != 0;
        m_sums.insert(m_sums.constEnd(), it.key(), values);
    }
    CBatchResultCol::Compute(m_files, m_sums, m_percents, QMap<QString, double>(), true);
}

QString CCsvMerge::StatsText() const
{
    const QLocale &l = m_locale;
    QString text = QStringLiteral("Type;Active;CounterSum;AverageSum;MinSum;MaxSum;StdDeviationSum;"
                                  "CounterPercent;AveragePercent;MinPercent;MaxPercent;"
                                  "StdDeviationPercent;PercentOverAll\n");
    const QString na = QStringLiteral("n.a.");
    for (auto it = m_stats.cbegin(); it != m_stats.cend(); ++it) {
        const MergeStats &s = it.value();
        const TypeStats c = m_sums.value(it.key());
        const TypeStats p = m_percents.value(it.key());
        const QStringList fields = {
            it.key(),
            QString::number(s.active),
            l.toString(CsvMergeTrunc32(c.sum)),
            l.toString(CsvMergeTrunc32(c.mean)),
            QString::number(CsvMergeTrunc32(c.minimum)),
            QString::number(CsvMergeTrunc32(c.maximum)),
            l.toString(CsvMergeTrunc32(c.stdDev)),
            CsvMergeFixed(l, p.sum, 6),
            CsvMergeFixed(l, p.mean, 4),
            s.active == 0 ? na : CsvMergeFixed(l, p.minimum, 4),
            s.active == 0 ? na : CsvMergeFixed(l, p.maximum, 4),
            CsvMergeFixed(l, p.stdDev, 2),
            CsvMergeFixed(l, RoundDecimals(CsvMergeFinite(c.overall), 4), 4),
        };
        text += fields.join(QLatin1Char(';'));
        text += QLatin1Char('\n');
    }
    return text;
}

QString CCsvMerge::LeftOutText(const SCsvMergeResult &result,
                               const std::function<QString(const QString &)> &name)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("CCsvMerge", text); };
    const auto part = [&name](const QString &text, const QStringList &files) {
        return NameFiles(text, files, name);
    };
    QStringList empty = result.notMerged;
    for (const QStringList *known :
         {&result.unopened, &result.cutShort, &result.unreadLine, &result.severalMeasurements}) {
        for (const QString &file : *known)
            empty.removeOne(file);
    }
    QStringList parts;
    if (!result.unopened.isEmpty())
        parts.append(
            part(tr("These files could not be opened and were not merged:\n%1"), result.unopened));
    if (!empty.isEmpty())
        parts.append(part(tr("These files hold no measurement and were not merged:\n%1"), empty));
    if (!result.severalMeasurements.isEmpty())
        parts.append(part(tr("These files hold the tables of several measurements (a batch "
                             "summary or an earlier collection) and were not merged:\n%1"),
                          result.severalMeasurements));
    if (!result.cutShort.isEmpty())
        parts.append(part(tr("These files are cut short (they end inside a row, or their rows do "
                             "not add up to the total their shares are of) and are not "
                             "counted:\n%1"),
                          result.cutShort));
    if (!result.unreadLine.isEmpty())
        parts.append(part(tr("In these files a line could not be read; they are not counted:\n%1"),
                          result.unreadLine));
    if (!result.repeated.isEmpty())
        parts.append(part(tr("These files are listed more than once and were counted once:\n%1"),
                          result.repeated));
    return parts.join(QStringLiteral("\n\n"));
}

QString CCsvMerge::NameFiles(const QString &text, const QStringList &files,
                             const std::function<QString(const QString &)> &name)
{
    constexpr int kListed = 10;
    QStringList names;
    for (int i = 0; i < files.size() && i < kListed; ++i)
        names.append(name(files.at(i)));
    QString listed = text.arg(names.join(QLatin1Char('\n')));
    if (files.size() > kListed)
        listed += QCoreApplication::translate("CCsvMerge", "\n... and %1 more")
                      .arg(files.size() - kListed);
    return listed;
}

bool CCsvFileSet::Add(const QString &file)
{
    const QString key = CsvMergeFileKey(file);
    const QByteArray identity = CFileOps::Current().Identity(file);
    const bool named =
        m_keys.contains(key) || (!identity.isEmpty() && m_identities.contains(identity));
    m_keys.insert(key);
    if (!identity.isEmpty())
        m_identities.insert(identity);
    return !named;
}

SCsvMergeResult CCsvMerge::MergeFiles(const QStringList &files, const QString &destination,
                                      const SCsvMergeOptions &options, CBatchResultCol *model,
                                      const QLocale &locale)
{
    using EStatus = SCsvMergeResult::EStatus;
    SCsvMergeResult result;
    if (files.isEmpty() || destination.isEmpty())
        return result;
    const QString statsPath = StatsPath(destination);
    const QString sameAsInput = CsvMergeOutputAmongInputs(files, destination, statsPath);
    if (!sameAsInput.isEmpty()) {
        result.status = EStatus::SameAsInput;
        result.file = sameAsInput;
        return result;
    }

    if (model)
        model->Clear();
    // Refused before anything is read when the folder cannot take the file;
    // the text is written only after every input has been read.
    QSaveFile table(destination);
    if (!CsvMergeOpen(table, &result.reason)) {
        result.status = EStatus::TableFailed;
        result.file = destination;
        return result;
    }

    CCsvMerge merge(options, locale);
    // A file counts once however the list names it.
    CCsvFileSet named;
    for (int i = 0; i < files.size(); ++i) {
        const QString &file = files.at(i);
        if (!named.Add(file)) {
            result.repeated.append(file);
            continue;
        }
        // Not in text mode: that drops every carriage return, and the
        // lines of a file that ends them with one alone would run together.
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            result.notMerged.append(file);
            result.unopened.append(file);
            continue;
        }
        merge.SetFileIndex(i);
        merge.SetInputPath(file);
        SCsvFileRead read;
        const QString error = merge.AddFile(&in, &read);
        if (!error.isEmpty())
            result.readErrors.append({file, error});
        if (read.merged) {
            ++result.merged;
            if (read.dropped > 0)
                result.droppedLines.append({file, read.dropped});
            continue;
        }
        result.notMerged.append(file);
        if (read.cutShort)
            result.cutShort.append(file);
        else if (read.unreadLine)
            result.unreadLine.append(file);
        else if (read.severalMeasurements)
            result.severalMeasurements.append(file);
    }
    if (result.merged == 0) {
        if (model)
            merge.FillModel(model);
        table.cancelWriting();
        result.status = EStatus::NothingRead;
        result.file = destination;
        result.reason =
            QCoreApplication::translate("CCsvMerge", "None of the files holds a line to merge.");
        return result;
    }

    if (!CsvMergeCommit(table, merge.Table(), &result.reason)) {
        if (model)
            merge.FillModel(model);
        result.status = EStatus::TableFailed;
        result.file = destination;
        return result;
    }
    merge.ComputeOverall();
    // The files go to the model once the merge has done with them, so that
    // neither copies them: its recalculation takes the entries afresh.
    if (model) {
        merge.FillModel(model);
        merge.m_files.clear();
    }
    QSaveFile stats(statsPath);
    if (!CsvMergeOpen(stats, &result.reason)
        || !CsvMergeCommit(stats, merge.StatsText(), &result.reason)) {
        result.status = EStatus::StatsFailed;
        result.file = statsPath;
        return result;
    }
    if (model)
        model->Recalculate();
    result.status = EStatus::Done;
    return result;
}
