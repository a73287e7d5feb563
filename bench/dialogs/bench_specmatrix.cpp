// The spectrum matrix over a folder of 10,000 spectrum files, against
// reading the same files with the spectrum file reader alone. Baseline of
// the same run: BM_ReadSpectrumFiles (the listing made beforehand); goal for
// BM_SpecMatrix, which lists, reads, formats and writes: at most 1.5x.
#include "bench/noboxui.h"
#include "core/spectrum.h"
#include "core/spectrumfile.h"
#include "dialogs/specmatrixfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kFiles = 10000;

struct SpecMatrixFolder
{
    SpecMatrixFolder()
    {
        folder = root.path() + QStringLiteral("/spectra");
        QDir().mkpath(folder);
        for (int f = 0; f < kFiles; ++f) {
            QByteArray text;
            for (int p = 0; p < kMaxPixelCount; ++p) {
                text += QByteArray::number(1000 + (f * 7 + p * 13) % 3000) + '\t'
                        + QByteArray::number(0.001 * ((f + p * 31) % 1000), 'f', 6) + '\n';
            }
            QFile file(folder + QStringLiteral("/S%1.SPC").arg(f, 5, 10, QLatin1Char('0')));
            if (file.open(QIODevice::WriteOnly))
                file.write(text);
        }
        destination = root.path() + QStringLiteral("/matrix.int");
    }
    QTemporaryDir root;
    QString folder;
    QString destination;
};

// The matrix asks nothing; should it ever, the run ends with the question.
SpecMatrixFolder &Folder()
{
    InstallNoBoxUi();
    static SpecMatrixFolder folder;
    return folder;
}

void BM_ReadSpectrumFiles(benchmark::State &state)
{
    SpecMatrixFolder &fx = Folder();
    const QStringList names = QDir(fx.folder).entryList(QDir::Files);
    for (auto _ : state) {
        CSpectrum spectrum(kMaxPixelCount);
        for (const QString &name : names)
            benchmark::DoNotOptimize(ReadSpcFile(fx.folder + QLatin1Char('/') + name, &spectrum));
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_ReadSpectrumFiles)->Unit(benchmark::kMillisecond);

void BM_SpecMatrix(benchmark::State &state)
{
    SpecMatrixFolder &fx = Folder();
    int lines = 0;
    for (auto _ : state) {
        const QFileInfoList files = CSpecMatrixFile::SpectrumFiles(fx.folder);
        benchmark::DoNotOptimize(CSpecMatrixFile::Write(files, fx.destination, &lines, nullptr));
    }
    if (lines != kFiles)
        state.SkipWithError("not every file gave a line");
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_SpecMatrix)->Unit(benchmark::kMillisecond);

} // namespace
