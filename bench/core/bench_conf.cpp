// Typed getters of the configuration, cached and uncached, and a saving
// SetValue on a 300-key conf map. Baseline of the same run: a plain lookup
// in a QMap of the same size.
#include "core/veskconf.h"
#include "core/xmlsettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Times reads and one saving write through a single shared CVeskConf. The first benchmark to call
// Shared() builds the fixture, which writes two XML files into a temporary folder and then
// constructs the configuration on them. Later benchmarks reuse that object, so the key added by
// the SetValue run stays in it for whatever runs afterwards. The fixture also keeps the map it
// saved, and the plain QMap lookup reads that.
QSettings::SettingsMap ConfMap(int keys)
{
    QSettings::SettingsMap map;
    map.insert(QStringLiteral("veskver"), QStringLiteral("2"));
    map.insert(QStringLiteral("show_table"), QStringLiteral("1"));
    map.insert(QStringLiteral("pls/hitquality"), QStringLiteral("85"));
    // Each pass adds two keys to the three above, so an even request ends one over: asked for 300,
    // the loop stops at 3 + 2 * 149 = 301.
    for (int i = 0; map.size() < keys; ++i) {
        map.insert(QStringLiteral("MaterialColor_%1").arg(i),
                   QStringLiteral("#10%1").arg(i % 10000));
        map.insert(QStringLiteral("pls/grp/Group %1/spc_%2").arg(i % 9).arg(i),
                   QStringLiteral("S%1.SPC").arg(i));
    }
    return map;
}

struct Fixture
{
    Fixture()
    {
        const QString root = folder.path();
        app = root + QStringLiteral("/app/");
        data = root + QStringLiteral("/data/");
        QDir().mkpath(app);
        QDir().mkpath(data);
        map = ConfMap(300);
        SaveXmlSettings({{QStringLiteral("pixel_count"), 32}}, app + "init_wqm.xml", nullptr);
        SaveXmlSettings(map, data + "conf.xml", nullptr);
        conf.reset(new CVeskConf(app, data));
    }
    // Declared first and therefore destroyed last: conf is gone before the folder is removed from
    // disk.
    QTemporaryDir folder;
    QString app;
    QString data;
    QSettings::SettingsMap map;
    std::unique_ptr<CVeskConf> conf;
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_QMapLookup(benchmark::State &state)
{
    Fixture &fx = Shared();
    const QString key = QStringLiteral("show_table");
    for (auto _ : state) {
        benchmark::ClobberMemory();
        benchmark::DoNotOptimize(fx.map.constFind(key).value().toInt());
    }
}
BENCHMARK(BM_QMapLookup);

void BM_CachedGetter(benchmark::State &state)
{
    CVeskConf &conf = *Shared().conf;
    // A first call outside the loop keeps any one-time cost of filling the slot out of the timing.
    conf.ShowTable();
    for (auto _ : state) {
        benchmark::ClobberMemory(); // read the slot afresh every time
        benchmark::DoNotOptimize(conf.ShowTable());
    }
}
BENCHMARK(BM_CachedGetter);

void BM_UncachedGetter(benchmark::State &state)
{
    CVeskConf &conf = *Shared().conf;
    for (auto _ : state)
        benchmark::DoNotOptimize(conf.IntSetting(EKey::PlsHitQuality));
}
BENCHMARK(BM_UncachedGetter);

void BM_GetConfValue(benchmark::State &state)
{
    CVeskConf &conf = *Shared().conf;
    const QString key = QStringLiteral("pls/hitquality");
    const QVariant def(90);
    for (auto _ : state)
        benchmark::DoNotOptimize(conf.GetConfValue(key, def).toInt());
}
BENCHMARK(BM_GetConfValue);

void BM_SetValueWithSave300(benchmark::State &state)
{
    CVeskConf &conf = *Shared().conf;
    const QString key = QStringLiteral("last_map_name");
    // Counting up gives the key a different value from the pass before, so the saves never repeat
    // identical contents.
    int i = 0;
    for (auto _ : state)
        conf.SetValue(key, ++i, true);
    if (!conf.LastSaveError().isEmpty())
        state.SkipWithError("save failed");
}
BENCHMARK(BM_SetValueWithSave300);

} // namespace
