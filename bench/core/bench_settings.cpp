// Save and load of a 500-key settings map, with and without the guard.
// Baselines of the same run: writing the same bytes plainly and through an
// atomic save file, and reading them back.
#include "core/fileguard.h"
#include "core/xmlsettings.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Compares the XML settings functions, alone and combined with CFileGuard, with plain file access
// to the same contents. The benchmarks share one fixture, built on first use, which saves the map
// as conf.xml, reads the bytes back for the raw writes and records their checksum. The raw writes
// go to raw.xml, which leaves conf.xml and its checksum undisturbed for the load benchmarks.
// Serialising into memory shows how much of a save is formatting and how much is disk work.
const QString kName = QStringLiteral("conf.xml");

QSettings::SettingsMap MakeMap(int keys)
{
    QSettings::SettingsMap map;
    map.insert(QStringLiteral("veskver"), QStringLiteral("2"));
    // i is part of each key, so no pass overwrites an earlier entry: 500 keys are veskver plus i =
    // 0 to 498. The five shapes mix nested groups with flat names, and strings with integers.
    for (int i = 0; map.size() < keys; ++i) {
        switch (i % 5) {
        case 0:
            map.insert(QStringLiteral("pls/grp/Group %1/spc_%2").arg(i % 7).arg(i),
                       QStringLiteral("PP%1.SPC").arg(i));
            break;
        case 1:
            map.insert(QStringLiteral("Groups/Grp_%1/v_%2").arg(i % 11).arg(i), i * 3);
            break;
        case 2:
            map.insert(QStringLiteral("MaterialColor_%1").arg(i), QStringLiteral("#a0b0c0"));
            break;
        case 3:
            map.insert(QStringLiteral("net-det%1/scan_speed").arg(i), 3);
            break;
        default:
            map.insert(QStringLiteral("last_path_%1").arg(i),
                       QStringLiteral("C:/Users/operator/Documents/Zerak/spectra/%1").arg(i));
        }
    }
    return map;
}

struct Fixture
{
    Fixture()
        : map(MakeMap(500))
    {
        dir = folder.path() + QStringLiteral("/");
        // The guard needs its directories before the checksum is written below. Both are the same
        // folder here.
        guard.SetDirectories(dir, dir);
        SaveXmlSettings(map, dir + kName, nullptr);
        QFile f(dir + kName);
        f.open(QIODevice::ReadOnly);
        // Taken from the saved file itself, so the raw benchmarks move exactly what a save
        // produces, and the checksum describes what is on disk.
        bytes = f.readAll();
        guard.WriteChecksumFile(kName, CFileGuard::Checksum(bytes));
    }
    QTemporaryDir folder;
    QString dir;
    QSettings::SettingsMap map;
    QByteArray bytes;
    CFileGuard guard;
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_WriteRawBytes(benchmark::State &state)
{
    Fixture &fx = Shared();
    for (auto _ : state) {
        // f is destroyed at the end of the pass, so flushing and closing are part of the measured
        // time.
        QFile f(fx.dir + QStringLiteral("raw.xml"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(fx.bytes);
    }
    state.SetBytesProcessed(state.iterations() * fx.bytes.size());
}
BENCHMARK(BM_WriteRawBytes);

void BM_WriteRawBytesAtomic(benchmark::State &state)
{
    Fixture &fx = Shared();
    for (auto _ : state) {
        QSaveFile f(fx.dir + QStringLiteral("raw.xml"));
        f.open(QIODevice::WriteOnly);
        f.write(fx.bytes);
        // commit() is what puts the temporary file in place of raw.xml; without it QSaveFile would
        // discard the data.
        benchmark::DoNotOptimize(f.commit());
    }
}
BENCHMARK(BM_WriteRawBytesAtomic);

void BM_SerializeInMemory(benchmark::State &state)
{
    Fixture &fx = Shared();
    for (auto _ : state) {
        // A new array per pass, so its growth from empty is timed too.
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        WriteXmlSettings(buffer, fx.map);
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_SerializeInMemory);

void BM_Save500(benchmark::State &state)
{
    Fixture &fx = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveXmlSettings(fx.map, fx.dir + kName, nullptr));
}
BENCHMARK(BM_Save500);

void BM_GuardedSave500(benchmark::State &state)
{
    Fixture &fx = Shared();
    for (auto _ : state) {
        // The order matters: the backup has to see the old file before the save replaces it, and
        // the checksum has to follow the save to cover the new one.
        fx.guard.BackupFile(kName);
        SaveXmlSettings(fx.map, fx.dir + kName, nullptr);
        benchmark::DoNotOptimize(fx.guard.UpdateFileChecksum());
    }
}
BENCHMARK(BM_GuardedSave500);

void BM_ReadRawBytes(benchmark::State &state)
{
    Fixture &fx = Shared();
    for (auto _ : state) {
        QFile f(fx.dir + kName);
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(f.readAll().size());
    }
}
BENCHMARK(BM_ReadRawBytes);

void BM_Load500(benchmark::State &state)
{
    Fixture &fx = Shared();
    for (auto _ : state) {
        // Starts empty on each pass, so the load inserts its keys instead of overwriting existing
        // ones.
        QSettings::SettingsMap map;
        LoadXmlSettings(map, fx.dir + kName);
        benchmark::DoNotOptimize(map.size());
    }
}
BENCHMARK(BM_Load500);

// The start-up path: checksum test, then the load.
void BM_GuardedLoad500(benchmark::State &state)
{
    Fixture &fx = Shared();
    for (auto _ : state) {
        QSettings::SettingsMap map;
        // Any result other than 1 leads to a restore before the load. The fixture recorded a
        // matching checksum, so the restore is not the path meant to be timed.
        if (fx.guard.CheckFileChecksum(kName) != 1)
            fx.guard.RestoreFile(kName, false, false);
        LoadXmlSettings(map, fx.dir + kName);
        benchmark::DoNotOptimize(map.size());
    }
}
BENCHMARK(BM_GuardedLoad500);

} // namespace
