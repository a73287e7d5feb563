#pragma once

// Merging measurement CSV files ("Type;Active;Counter;%" and one line per
// material) into one collection table and a per-type statistics file beside
// it ("<file name without .csv>-stats.csv"). Widget-free: the collection
// dialog and the batch run's summary both use it, and the reader is fuzzed.
//
// An export is one measurement: its active rows' shares are of the total of
// its active counts. An export whose rows do not give that total (cut short,
// a row missing or cut), that ends inside a line, or that has a line below
// its first that is no row (which could be any type's count), is left out of
// the table and the statistics and named; so is one without a line to merge,
// and a table of several measurements (a batch's summary, an earlier
// collection). A file listed twice counts once. Counts are whole numbers,
// shares are read with a decimal point or a decimal comma whatever the
// locale.

#include "batch/batchresultcol.h"

#include <QHash>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>

#include <functional>

class QIODevice;

// What one merge read for one material type.
struct MergeStats
{
    MergeStats();

    RunningStats counters; // the Counter field of every counted line, as read
    int active = 0;        // the last non-zero Active field, 0 when none
    // The type's non-zero counts for the statistics (see
    // CBatchResultCol::Compute, which also fills the file's figures).
    TypeStats values;
};

// Ordered by QString comparison of the type name.
using MergeStatsMap = QMap<QString, MergeStats>;

struct SCsvMergeOptions
{
    bool includeHeader = true;
    bool firstHeaderOnly = true;
    bool includeActive = true;
};

// The outcome of CCsvMerge::MergeFiles.
struct SCsvMergeResult
{
    enum class EStatus {
        Done,        // both files written, the model recalculated
        NothingToDo, // no input or no destination: nothing touched
        SameAsInput, // the destination or its statistics file is one of the inputs
        TableFailed, // the collection table could not be written; it is as before
        StatsFailed, // the table is written, the statistics file is as before
        NothingRead, // no input gave a line: both files are as before
    };
    EStatus status = EStatus::NothingToDo;
    QString file;   // the file a failure concerns
    QString reason; // why it failed, from the system
    // One entry per input whose reading stopped on an exception:
    // the file and the exception's description.
    QList<QPair<QString, QString>> readErrors;
    // The inputs in the table, and those left out: a file that cannot be
    // opened, gives no line of four fields, is cut short, has a line that
    // is no row, or holds several measurements.
    int merged = 0;
    QStringList notMerged;
    // Of notMerged: the files that could not be opened; those whose rows do
    // not give the total their shares state, or that end inside a line that
    // is no row (an export cut short); those with a line below the first
    // that is no row; and tables of several measurements (a batch's summary,
    // an earlier collection). Read, but not counted.
    QStringList unopened;
    QStringList cutShort;
    QStringList unreadLine;
    QStringList severalMeasurements;
    // Entries of the list naming a file named before (by another path too):
    // the file counts once, at its first place.
    QStringList repeated;
    // Per file in the table, in order, the lines it gave that are not
    // counted (see CCsvMerge::AddFile); files without any are not listed.
    QList<QPair<QString, int>> droppedLines;
};

// Files named so far, each once however it is named: the same path, another
// spelling of it, or a link to it (CFileOps::Identity; the cleaned absolute
// path for a file that is not there).
class CCsvFileSet
{
public:
    // False when file names one added before; it is taken in either way.
    bool Add(const QString &file);

private:
    QSet<QString> m_keys;
    QSet<QByteArray> m_identities;
};

// What CCsvMerge::AddFile found in one input.
struct SCsvFileRead
{
    bool merged = false; // in the table and the statistics
    // Lines told but not counted: a first line that is no row (a header of
    // another make), a second line of a type, a row named as the header's
    // type below the first line.
    int dropped = 0;
    // Left out: rows that do not give their total, or a last line that is
    // no row and has no line end.
    bool cutShort = false;
    // Left out: a line below the first that is no row.
    bool unreadLine = false;
    // Left out: a line of four fields after the empty line that ends the
    // first block (another measurement's block), or a block that ends at an
    // empty line with a collection's statistics file beside it.
    bool severalMeasurements = false;
};

class CCsvMerge
{
public:
    explicit CCsvMerge(const SCsvMergeOptions &options, const QLocale &locale = ReadLocale());

    // The locale every number is read and written with: base without group
    // separators in its output. Built per merge, so the process default
    // locale is never changed.
    static QLocale ReadLocale(QLocale base);
    static QLocale ReadLocale() { return ReadLocale(QLocale::system()); }
    // The destination with every ".csv" removed from its file name, then
    // "-stats.csv"; the folder stays, so the file lies beside the table.
    static QString StatsPath(const QString &destination);
    // The files already there that merging files into destination would
    // replace: the destination, then its statistics file, those that exist
    // and are no folder. None when MergeFiles would refuse before writing
    // (no input, no destination, an output among the inputs), so that the
    // operator is asked only about files that are really at stake.
    static QStringList ReplacedFiles(const QStringList &files, const QString &destination);

    // One input: its lines up to the first empty one or the end, then one
    // empty line in the table. A line ends at a line feed, at carriage
    // returns before one, or at a carriage return alone. An input without
    // a line of four fields (not even a header) adds nothing; so does one
    // that read->cutShort, read->unreadLine or read->severalMeasurements
    // says is left out (see SCsvFileRead). A line is no row when it has not
    // four fields, an Active field that is no integer, a count that is no
    // whole number of at least 0, or a share that is no number. A second
    // line of a type (the first counts: one export is one measurement of
    // each type) and a row named as the header's type below the first line
    // are told in read->dropped; their active count still counts in the
    // export's total. A header line the options leave out and a line of
    // blanks are none of these. Returns the description of an exception
    // that stopped the reading, empty when none did.
    QString AddFile(QIODevice *in, SCsvFileRead *read = nullptr);
    // The file AddFile reads next, when it is one on the disk: a block that
    // ends at an empty line is a collection's table when the collection's
    // statistics file lies beside it.
    void SetInputPath(const QString &path) { m_inputPath = path; }
    // Whether the statistics file of a collection into path lies there.
    static bool StatisticsBeside(const QString &path);

    // The words for the inputs a merge left out or counted once, by why,
    // each named by name(file), the first few of a kind; empty when none.
    static QString LeftOutText(const SCsvMergeResult &result,
                               const std::function<QString(const QString &)> &name);
    // text with its "%1" replaced by the first few files, one to a line,
    // each named by name(file), and how many more there are.
    static QString NameFiles(const QString &text, const QStringList &files,
                             const std::function<QString(const QString &)> &name);

    // A Counter field: a whole number of at least 0 in plain digits.
    static bool ReadCount(QStringView text, double *value);
    // A % field: digits with one decimal point or decimal comma at most,
    // and an exponent, read alike under every locale; not below 0.
    static bool ReadShare(QStringView text, double *value);
    // Whether an export's active rows, each a count and the share the
    // export states for it, give the total the shares are of: every share
    // is its count over the rows' total to the 4 decimals exports are
    // written with. True for no rows: AddFile decides such a file by
    // whether it read every line.
    static bool GivesItsTotal(const QVector<QPair<double, double>> &activeRows);

    // The index the next file read takes among the measurements when it is
    // merged; by default one past the last one's.
    void SetFileIndex(int index) { m_fileIndex = index; }
    // Puts the files read so far into model in place of its measurements
    // and rows, as AddLine for each counted line, AddUnlistedRow and
    // AddMeasurement for each file would: each file at its index.
    void FillModel(CBatchResultCol *model) const;

    // The collection table so far, lines ending in "\n".
    const QString &Table() const { return m_table; }
    const MergeStatsMap &Stats() const { return m_stats; }

    // The statistics of every type over the files read so far, by the rule
    // of the result model (CBatchResultCol::Compute) with the share's total
    // in whole counts and without correction factors.
    void ComputeOverall();
    // What ComputeOverall found: the value and percentage statistics and
    // the overall share per type.
    const QMap<QString, TypeStats> &Sums() const { return m_sums; }
    const QMap<QString, TypeStats> &Percents() const { return m_percents; }
    // The statistics file's text from what ComputeOverall found, lines
    // ending in "\n".
    QString StatsText() const;

    // Reads the files in order into destination and its statistics file,
    // each replaced in one step (a failed write leaves the old file whole),
    // and refills model (when not null) as the merge goes. A file that
    // cannot be opened or gives no line is left out and listed; its index
    // stays unused in the model. When no file gives a line, nothing is
    // written.
    static SCsvMergeResult MergeFiles(const QStringList &files, const QString &destination,
                                      const SCsvMergeOptions &options,
                                      CBatchResultCol *model = nullptr,
                                      const QLocale &locale = ReadLocale());

private:
    // A counted line of the file being read, added to the statistics once
    // the file proves whole.
    struct SRow
    {
        QString type;
        double count;
        double share;
        int active;
    };

    enum class ELine {
        Counted, // a row counted, or a header line
        Extra,   // a row not counted (see AddFile)
        NoRow,
    };
    // begin to end is the line with its spaces taken out.
    ELine HandleLine(const QChar *begin, const QChar *end, bool header);
    void WriteLine(const QChar *begin, const QChar *end, int s1, int s2);
    MergeStats &StatsOf(const QString &type);
    // The file read is whole: its rows into the statistics and the model.
    void CommitFile();

    SCsvMergeOptions m_options;
    QLocale m_locale;
    QString m_inputPath;
    MergeStatsMap m_stats;
    // The records of m_stats by type, and of m_previousTypes by place,
    // valid while m_stats is not shared.
    QHash<QString, MergeStats *> m_statsByType;
    QVector<MergeStats *> m_previousStats;
    int m_fileIndex = -1;
    QString m_table;
    bool m_nothingWritten = true;
    // Every file in the table as a measurement.
    QMap<int, FileResult> m_files;
    // The file being read: its counted lines, and count and share of each
    // active row (also of a row that counts only in its total), and the
    // active counts of rows that are not counted.
    QVector<SRow> m_rows;
    QVector<QPair<double, double>> m_activeRows;
    double m_unlisted = 0.0;
    // The files of a series list their types alike. The types of the last
    // file with rows, in the order of its lines (no type twice), and their
    // places in type order once a file needed them.
    QVector<QString> m_previousTypes;
    QVector<int> m_typeOrder;
    // The rows so far are the last file's first rows: no type is there
    // twice. Otherwise the types so far.
    bool m_typesAsBefore = true;
    QSet<QString> m_typesSeen;
    // A line with its spaces taken out.
    QString m_cleanLine;
    QMap<QString, TypeStats> m_sums;
    QMap<QString, TypeStats> m_percents;
};
