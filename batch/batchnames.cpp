/*
 * Builds the file names of a batch run by appending to one run base, and finds a stamp under which
 * none of those files exists. FreeBatchStamp gets each candidate's list from BatchRunFiles, which
 * uses the same job and summary builders, so a changed name pattern reaches the check too. The
 * methods share no state.
 */
#include "batch/batchnames.h"

#include "batch/csvmerge.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// A dangling link is taken too: writing through it would land elsewhere.
bool Taken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString CBatchNames::BatchRunBase(const QString &folder, const QString &batchName,
                                  const QString &stamp)
{
    // One arg call fills both places, so a "%2" inside the batch name stays text instead of taking
    // the stamp.
    return QDir(folder).filePath(QStringLiteral("%1(%2)").arg(batchName, stamp));
}

QString CBatchNames::BatchJobBase(const QString &runBase, const QString &templateName, int job)
{
    return runBase + QStringLiteral("-%1-%2").arg(templateName).arg(job);
}

QString CBatchNames::BatchSummaryPath(const QString &runBase)
{
    return runBase + QStringLiteral("-summary.csv");
}

QStringList CBatchNames::BatchRunFiles(const QString &runBase, const QStringList &templates)
{
    QStringList files;
    // Templates "A", "", "B" give three files for job 1 and none for "B".
    for (int i = 0; i < templates.size() && !templates[i].isEmpty(); ++i) {
        const QString job = BatchJobBase(runBase, templates[i], i + 1);
        for (const char *suffix : {".msr", ".csv", ".png"})
            files << job + QLatin1String(suffix);
    }
    const QString summary = BatchSummaryPath(runBase);
    files << summary << CCsvMerge::StatsPath(summary);
    return files;
}

QString CBatchNames::FreeBatchStamp(const QString &folder, const QString &batchName,
                                    const QString &stamp, const QStringList &templates)
{
    for (int counter = 1; counter <= kMaxStampCounter; ++counter) {
        const QString counted =
            counter == 1 ? stamp : stamp + QLatin1Char('-') + QString::number(counter);
        const QStringList files =
            BatchRunFiles(BatchRunBase(folder, batchName, counted), templates);
        // One taken name rejects the whole stamp: if just the summary of "S" exists, the result is
        // "S-2".
        if (std::none_of(files.begin(), files.end(), Taken))
            return counted;
    }
    return QString();
}
