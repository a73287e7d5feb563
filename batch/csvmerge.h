#pragma once

// Merging measurement CSV files ("Type;Active;Counter;%" and one line per
// material) into one collection table and a per-type statistics file beside
// it ("<file name without .csv>-stats.csv"). Widget-free: the collection
// dialog and the batch run's summary both use it, and the reader is fuzzed.

#include "batch/batchresultcol.h"

#include <QHash>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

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
    // opened or gives no line of four fields.
    int merged = 0;
    QStringList notMerged;
    // Per file in the table, in order, the lines it gave that were no line
    // of four fields, or rows of counts named as the header's type below
    // the file's first line, and so are not counted; files without any are
    // not listed.
    QList<QPair<QString, int>> droppedLines;
};

class CCsvMerge
{
public:
    // model may be null; otherwise it gets one value per counted line of the
    // current file (SetCurrentFile is the caller's, see MergeFiles).
    explicit CCsvMerge(const SCsvMergeOptions &options, const QLocale &locale = ReadLocale(),
                       CBatchResultCol *model = nullptr);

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
    // a line of four fields (not even a header) adds nothing, and *merged
    // says so. *dropped counts the lines that were read but gave no four
    // fields or are rows of counts named as the header's type below the
    // first line (a header line the options leave out and a line of blanks
    // are none of them). Returns the description of an exception that stopped
    // the reading, empty when none did.
    QString AddFile(QIODevice *in, bool *merged = nullptr, int *dropped = nullptr);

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
    // Spaces and group separators out of a line.
    void Clean(QString &line) const;
    // False when the line has no four fields, or is a row of counts named
    // as the header's type below the file's first line (header false).
    bool HandleLine(QString &line, bool header);
    void WriteLine(const QString &line, int s1, int s2);
    double Number(const QStringRef &text) const;
    MergeStats &StatsOf(const QString &type);

    SCsvMergeOptions m_options;
    QLocale m_locale;
    CBatchResultCol *m_model;
    QChar m_decimalPoint;
    MergeStatsMap m_stats;
    // The records of m_stats by type, valid while m_stats is not shared.
    QHash<QString, MergeStats *> m_statsByType;
    QString m_table;
    bool m_nothingWritten = true;
    // Every file in the table as a measurement, and the one being read.
    QMap<int, FileResult> m_files;
    FileResult *m_file = nullptr;
    QMap<QString, TypeStats> m_sums;
    QMap<QString, TypeStats> m_percents;
};
