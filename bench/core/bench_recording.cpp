// Writing and reading a recording file of 10,000 records of 32 pixels
// (about 4 MB), against the same bytes moved by plain QFile calls.
#include "core/recordingfile.h"
#include "core/spectrumfile.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Measures a whole recording file per iteration, opening and closing included, once through
// CRecordWriter or CRecordReader and once through a bare QDataStream. The files live in one
// temporary folder that lasts until the process ends, each benchmark under its own file name. The
// two read benchmarks first produce their input with WriteFile, outside the timed loop. The four
// report throughput from the same byte count, so their figures compare directly.
constexpr int kRecords = 10000;

QTemporaryDir &Dir()
{
    static QTemporaryDir dir;
    return dir;
}

void Fill(CSpectrum &s)
{
    for (int i = 0; i < 32; ++i) {
        s.raw.Set(i, 1000u + unsigned(i));
        s.normalized.Set(i, float(i) / 32.0f);
    }
}

QString WriteFile(const QString &name)
{
    const QString path = Dir().filePath(name);
    CRecordWriter writer;
    CRecordHeader header;
    writer.Open(path, header);
    CSpectrum s(32);
    Fill(s);
    // The record number is spread over a 100 by 100 grid: k = 1234 gives index 1234, yFrom 34, yTo
    // 35 and x 12.
    for (int k = 0; k < kRecords; ++k)
        writer.WriteRecord(&s, k, k % 100, k % 100 + 1, k / 100);
    writer.Close();
    return path;
}

void BM_RecordingWrite10k(benchmark::State &state)
{
    const QString path = Dir().filePath("write.msr");
    CSpectrum s(32);
    Fill(s);
    for (auto _ : state) {
        CRecordWriter writer;
        if (!writer.Open(path, CRecordHeader()))
            state.SkipWithError("open failed");
        for (int k = 0; k < kRecords; ++k)
            writer.WriteRecord(&s, k, k % 100, k % 100 + 1, k / 100);
        writer.Close();
    }
    // A header of 15 four-byte integers makes 60 bytes. A record is four integers plus 32 pairs of
    // a four-byte integer and a float, which QDataStream writes as eight bytes by default: 16 + 32
    // * 12 = 400. The file comes to 4,000,060 bytes.
    state.SetBytesProcessed(state.iterations() * (60 + qint64(kRecords) * 400));
}
BENCHMARK(BM_RecordingWrite10k)->Unit(benchmark::kMillisecond);

// The same stream of bytes through one QDataStream without per-record
// flushing or spectrum locking.
void BM_RecordingWrite10kBaseline(benchmark::State &state)
{
    const QString path = Dir().filePath("write-baseline.msr");
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QDataStream out(&file);
        // Placeholder values: only the 60 bytes they occupy matter here.
        for (int h = 0; h < 15; ++h)
            out << qint32(h);
        for (int k = 0; k < kRecords; ++k) {
            out << qint32(k) << qint32(k % 100) << qint32(k % 100 + 1) << qint32(k / 100);
            for (int i = 0; i < 32; ++i)
                out << qint32(1000 + i) << float(i) / 32.0f;
        }
        file.close();
    }
    state.SetBytesProcessed(state.iterations() * (60 + qint64(kRecords) * 400));
}
BENCHMARK(BM_RecordingWrite10kBaseline)->Unit(benchmark::kMillisecond);

void BM_RecordingRead10k(benchmark::State &state)
{
    const QString path = WriteFile("read.msr");
    CSpectrum s(32);
    for (auto _ : state) {
        CRecordReader reader;
        reader.Open(path);
        int n = 0, index, yFrom, yTo, x;
        while (reader.ReadRecord(&s, &index, &yFrom, &yTo, &x))
            ++n;
        // A reader that stops early would look fast, so a short count invalidates the result.
        if (n != kRecords)
            state.SkipWithError("record count");
    }
    state.SetBytesProcessed(state.iterations() * (60 + qint64(kRecords) * 400));
}
BENCHMARK(BM_RecordingRead10k)->Unit(benchmark::kMillisecond);

// The same values decoded by a bare QDataStream over the file.
void BM_RecordingRead10kBaseline(benchmark::State &state)
{
    const QString path = WriteFile("read-baseline.msr");
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QDataStream in(&file);
        qint32 v;
        for (int h = 0; h < 15; ++h)
            in >> v;
        qint64 sum = 0;
        float f = 0.0f;
        // One pass consumes exactly one record, so the end of the file is met between records and
        // not inside one.
        while (!in.atEnd()) {
            for (int r = 0; r < 4; ++r) {
                in >> v;
                sum += v;
            }
            for (int i = 0; i < 32; ++i) {
                in >> v >> f;
                sum += v;
            }
        }
        // Handing over the sum and the last float keeps the compiler from dropping the decoding as
        // unused.
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(f);
    }
    state.SetBytesProcessed(state.iterations() * (60 + qint64(kRecords) * 400));
}
BENCHMARK(BM_RecordingRead10kBaseline)->Unit(benchmark::kMillisecond);

} // namespace
