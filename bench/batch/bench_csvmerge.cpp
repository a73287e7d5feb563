// Merging the measurement CSV files of a batch (100 jobs, 50 materials) into
// the collection table and the statistics file, against only reading the
// same files line by line with QFile.
#include "batch/batchresultcol.h"
#include "batch/csvmerge.h"
#include "bench/noboxui.h"
#include "core/numeric.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <benchmark/benchmark.h>

namespace {

constexpr int kJobs = 100;
constexpr int kMaterials = 50;

quint32 Count(int job, int material)
{
    return quint32((job * 31 + material * 17) % 400);
}

// The job files, written once per process as the measurement export
// writes them.
struct SBenchCsvFiles
{
    SBenchCsvFiles()
    {
        QLocale l = QLocale::system();
        l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        for (int job = 0; job < kJobs; ++job) {
            const QString path = dir.filePath(QStringLiteral("job-%1.csv").arg(job));
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                continue;
            QTextStream out(&f);
            out.setLocale(l);
            out << "Type;Active;Counter;%\n";
            // Shares of the active counts, rounded as the export rounds them.
            qint64 total = 0;
            for (int m = 0; m < kMaterials; ++m)
                total += m % 7 ? Count(job, m) : 0;
            for (int m = 0; m < kMaterials; ++m)
                out << QStringLiteral("Material %1").arg(m) << ';' << (m % 7 ? 1 : 0) << ';'
                    << Count(job, m) << ';'
                    << (m % 7 ? RoundDecimals(Count(job, m) * 100.0 / double(total), 4) : 0.0)
                    << '\n';
            files << path;
        }
        destination = dir.filePath(QStringLiteral("collection.csv"));
    }

    QTemporaryDir dir;
    QStringList files;
    QString destination;
};

// The merge asks nothing; should it ever, the run ends with the question.
SBenchCsvFiles &BenchCsvFiles()
{
    InstallNoBoxUi();
    static SBenchCsvFiles files;
    return files;
}

void BM_MergeCsvFiles(benchmark::State &state)
{
    SBenchCsvFiles &in = BenchCsvFiles();
    CBatchResultCol model;
    SCsvMergeOptions options;
    for (auto _ : state) {
        const SCsvMergeResult r = CCsvMerge::MergeFiles(in.files, in.destination, options, &model);
        if (r.status != SCsvMergeResult::EStatus::Done || r.merged != kJobs) {
            state.SkipWithError("merge failed");
            break;
        }
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_MergeCsvFiles)->Unit(benchmark::kMillisecond);

// The merge's own share: the same without filling a result model.
void BM_MergeCsvFilesWithoutModel(benchmark::State &state)
{
    SBenchCsvFiles &in = BenchCsvFiles();
    SCsvMergeOptions options;
    for (auto _ : state) {
        const SCsvMergeResult r = CCsvMerge::MergeFiles(in.files, in.destination, options);
        if (r.status != SCsvMergeResult::EStatus::Done || r.merged != kJobs) {
            state.SkipWithError("merge failed");
            break;
        }
    }
}
BENCHMARK(BM_MergeCsvFilesWithoutModel)->Unit(benchmark::kMillisecond);

void BM_MergeCsvFilesBaseline(benchmark::State &state)
{
    SBenchCsvFiles &in = BenchCsvFiles();
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const QString &path : qAsConst(in.files)) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            while (!f.atEnd())
                bytes += f.readLine().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_MergeCsvFilesBaseline)->Unit(benchmark::kMillisecond);

} // namespace
