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
#include <QTextStream>
#include <cmath>
#include <exception>
#include <limits>

namespace {

const QString kCsvMergeHeaderType = QStringLiteral("Type");

// A value as a 32-bit integer, truncated toward zero; out-of-range values
// stop at the limits, an infinite sum or a value that is no number gives 0.
qint32 CsvMergeTrunc32(double v)
{
    if (!std::isfinite(v))
        return 0;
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

// An integer as QStringRef::toInt reads it, plain digits read at once.
bool CsvMergeInt(const QStringRef &text, int *value)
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
    *value = text.toInt(&ok, 10);
    return ok;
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
    // A file that is not there is no input's other name.
    const bool there[] = {QFileInfo::exists(destination), QFileInfo::exists(statsPath)};
    for (const QString &input : files) {
        const QString key = CsvMergeFileKey(input);
        for (int i = 0; i < 2; ++i) {
            if (key == outputKeys[i] || (there[i] && CFileOps::Current().SameFile(input, outputs[i])))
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

CCsvMerge::CCsvMerge(const SCsvMergeOptions &options, const QLocale &locale, CBatchResultCol *model)
    : m_options(options)
    , m_locale(locale)
    , m_model(model)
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

bool CCsvMerge::ReadCount(const QStringRef &text, double *value)
{
    qint64 digits = 0;
    if (!CsvMergeDigits(text.begin(), text.end(), &digits))
        return false;
    *value = double(digits);
    return true;
}

bool CCsvMerge::ReadShare(const QStringRef &text, double *value)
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

QString CCsvMerge::AddFile(QIODevice *in, bool *merged, int *dropped, bool *cutShort)
{
    QString error;
    bool rows = false;
    int unread = 0;
    const int index = m_files.isEmpty() ? 0 : m_files.lastKey() + 1;
    m_file = &m_files[index];
    m_rows.clear();
    m_activeRows.clear();
    const int tableBefore = m_table.size();
    const bool nothingWrittenBefore = m_nothingWritten;
    try {
        QTextStream stream(in);
        bool first = true;
        // One line of the file; false at the empty line that ends it.
        const auto take = [&](QString &line) {
            if (line.isEmpty())
                return false;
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
                    Clean(line);
                    rows = rows || line.count(QLatin1Char(';')) == 3;
                    return true;
                }
            }
            if (HandleLine(line, header))
                rows = true;
            else if (!line.trimmed().isEmpty())
                ++unread;
            return true;
        };
        QString text;
        QString piece;
        bool more = true;
        while (more && stream.readLineInto(&text)) {
            // The stream ends a line at a line feed and takes one carriage
            // return off before it; a line written in text mode on another
            // system may carry more.
            while (text.endsWith(QLatin1Char('\r')))
                text.chop(1);
            // A carriage return anywhere else ends a line too: files with
            // carriage returns alone as line ends arrive as one line.
            int cr = text.indexOf(QLatin1Char('\r'));
            if (cr < 0) {
                more = take(text);
                continue;
            }
            int from = 0;
            while (more) {
                piece = text.mid(from, cr < 0 ? -1 : cr - from);
                more = take(piece);
                if (cr < 0)
                    break;
                from = cr + 1;
                cr = text.indexOf(QLatin1Char('\r'), from);
            }
        }
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    // A file that gave no line of four fields is no measurement, and one
    // whose rows do not give its total is not all of one: either leaves
    // the table and the statistics as they were.
    const bool whole = !rows || GivesItsTotal(m_activeRows);
    if (rows && whole) {
        CommitFile();
        m_table += QLatin1Char('\n');
        if (m_model) {
            if (m_file->unlisted != 0.0)
                m_model->AddUnlistedRow(m_file->unlisted, true);
            m_model->AddMeasurement();
        }
    } else {
        m_table.truncate(tableBefore);
        m_nothingWritten = nothingWrittenBefore;
        m_files.remove(index);
    }
    m_file = nullptr;
    if (!m_rows.isEmpty()) {
        m_previousTypes.resize(m_rows.size());
        for (int i = 0; i < m_rows.size(); ++i)
            m_previousTypes[i] = m_rows.at(i).type;
    }
    m_rows.clear();
    m_activeRows.clear();
    if (merged)
        *merged = rows && whole;
    if (dropped)
        *dropped = unread;
    if (cutShort)
        *cutShort = !whole;
    return error;
}

void CCsvMerge::CommitFile()
{
    for (const SRow &row : qAsConst(m_rows)) {
        const bool active = row.active != 0;
        if (m_model)
            m_model->AddLine(row.type, row.count, active, row.share);
        MergeStats &stats = StatsOf(row.type);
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
}

void CCsvMerge::Clean(QString &line)
{
    line.remove(QLatin1Char(' '));
}

bool CCsvMerge::HandleLine(QString &line, bool header)
{
    Clean(line);
    // Exactly four fields; the line is cut in place rather than split, as
    // a batch's summary reads thousands of them.
    if (line.count(QLatin1Char(';')) != 3)
        return false;
    const int s1 = line.indexOf(QLatin1Char(';'));
    const int s2 = line.indexOf(QLatin1Char(';'), s1 + 1);
    const int s3 = line.indexOf(QLatin1Char(';'), s2 + 1);
    int active = 0;
    const bool activeRead = CsvMergeInt(line.midRef(s1 + 1, s2 - s1 - 1), &active);
    if (line.leftRef(s1) == kCsvMergeHeaderType && (header || !activeRead)) {
        if (m_nothingWritten)
            WriteLine(line, s1, s2);
        return true;
    }
    double counter = 0.0;
    double percent = 0.0;
    if (!activeRead || !ReadCount(line.midRef(s2 + 1, s3 - s2 - 1), &counter)
        || !ReadShare(line.midRef(s3 + 1), &percent))
        return false;
    // Below the first line, a row of counts named as the header's type (a
    // group named so), and a second line of a type, are told, not counted
    // as a value; their count stays in the file's total, so that the file's
    // other shares are not taken of a part of it.
    // The files of a series list their types alike: the name at this place
    // in the file before is taken rather than a copy made for every line.
    const int place = m_rows.size();
    const QStringRef name = line.leftRef(s1);
    const QString type = place < m_previousTypes.size() && m_previousTypes.at(place) == name
                             ? m_previousTypes.at(place)
                             : name.toString();
    auto entry = m_file->entries.lowerBound(type);
    const bool extra = type == kCsvMergeHeaderType
                       || (entry != m_file->entries.end() && entry.key() == type);
    if (active != 0)
        m_activeRows.append({counter, percent});
    if (extra) {
        if (active != 0)
            m_file->unlisted += counter;
        return false;
    }
    m_rows.append({type, counter, percent, active});
    FileEntry &e = *m_file->entries.insert(entry, type, FileEntry());
    e.value = counter;
    e.active = active != 0;
    e.hasRead = true;
    e.read = percent;
    e.found = counter != 0.0;
    WriteLine(line, s1, s2);
    return true;
}

MergeStats &CCsvMerge::StatsOf(const QString &type)
{
    // A copy of Stats() taken by a caller shares the map: the records are
    // then found again in the map's own copy.
    if (!m_stats.isDetached()) {
        m_stats.detach();
        m_statsByType.clear();
    }
    const auto it = m_statsByType.constFind(type);
    if (it != m_statsByType.constEnd())
        return *it.value();
    MergeStats *stats = &m_stats[type];
    m_statsByType.insert(type, stats);
    return *stats;
}

// s1 and s2: where the Active field begins and ends.
void CCsvMerge::WriteLine(const QString &line, int s1, int s2)
{
    if (m_options.includeActive) {
        m_table += line;
    } else {
        m_table += line.leftRef(s1);
        m_table += line.midRef(s2);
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

    CCsvMerge merge(options, locale, model);
    if (model)
        model->SetUpdating(false);
    for (int i = 0; i < files.size(); ++i) {
        // Not in text mode: that drops every carriage return, and the
        // lines of a file that ends them with one alone would run together.
        QFile in(files.at(i));
        if (!in.open(QIODevice::ReadOnly)) {
            result.notMerged.append(files.at(i));
            continue;
        }
        if (model)
            model->SetCurrentFile(i);
        bool merged = false;
        int dropped = 0;
        bool cutShort = false;
        const QString error = merge.AddFile(&in, &merged, &dropped, &cutShort);
        if (!error.isEmpty())
            result.readErrors.append({files.at(i), error});
        if (merged) {
            ++result.merged;
            if (dropped > 0)
                result.droppedLines.append({files.at(i), dropped});
        } else {
            result.notMerged.append(files.at(i));
            if (cutShort)
                result.cutShort.append(files.at(i));
        }
    }
    if (model)
        model->SetUpdating(true);
    if (result.merged == 0) {
        table.cancelWriting();
        result.status = EStatus::NothingRead;
        result.file = destination;
        result.reason =
            QCoreApplication::translate("CCsvMerge", "None of the files holds a line to merge.");
        return result;
    }

    if (!CsvMergeCommit(table, merge.Table(), &result.reason)) {
        result.status = EStatus::TableFailed;
        result.file = destination;
        return result;
    }
    merge.ComputeOverall();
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
