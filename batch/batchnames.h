#pragma once

#include <QString>
#include <QStringList>

// The names of a batch run's files, without a window. Paths join with "/".
class CBatchNames
{
public:
    // Highest counter FreeBatchStamp tries before it gives up.
    static constexpr int kMaxStampCounter = 9999;

    // base = folder + "/" + batchName + "(" + stamp + ")"; job n (from 1)
    // of template t writes base + "-" + t + "-" + n with ".msr", ".csv" and
    // ".png"; the summary is base + "-summary.csv" beside its statistics
    // file.
    static QString BatchRunBase(const QString &folder, const QString &batchName,
                                const QString &stamp);
    static QString BatchJobBase(const QString &runBase, const QString &templateName, int job);
    static QString BatchSummaryPath(const QString &runBase);
    // Every file a run over these templates can write, whatever the batch
    // saves. The entries end at the first empty name, as the run does.
    static QStringList BatchRunFiles(const QString &runBase, const QStringList &templates);
    // The stamp of a new run: stamp while no file the run can write exists,
    // else the first of stamp + "-2", "-3", ... for which none exists, so a
    // run never replaces another run's files (stamps are only as fine as
    // the minute). Empty when every counter is taken.
    static QString FreeBatchStamp(const QString &folder, const QString &batchName,
                                  const QString &stamp, const QStringList &templates);
    // A template name as a file system that folds letter case sees it: the
    // one comparison of a proposed or typed name with those batches hold.
    static QString TemplateNameKey(const QString &name) { return name.toCaseFolded(); }
};

// The batch run under way: what its files are named after.
struct SBatchRun
{
    QString name;         // the batch's
    QString stamp;        // the run's, as FreeBatchStamp gave it
    int entry = -1;       // the template entry measured now, from 0
    QString job;          // its template; empty before the first and for one skipped
    QStringList csvFiles; // the finished jobs' tables written, for the summary
    QList<int> csvJobs;   // the job (from 1) of each of csvFiles
    // "%1/%2(%3)": destination folder, batch name, run stamp.
    QString Base(const QString &folder) const
    {
        return CBatchNames::BatchRunBase(folder, name, stamp);
    }
};
