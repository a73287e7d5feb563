// The guarded save of "conf.xml" with 500 keys (backup pair, atomic write,
// seal) against writing the same bytes once through QSaveFile, in the same
// run and the same folder. The ratio of the two is the price of the guard.
#include "core/veskconf.h"
#include "core/xmlsettings.h"

#include <QBuffer>
#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

QSettings::SettingsMap ConfMap500()
{
    QSettings::SettingsMap map;
    map.insert(QStringLiteral("veskver"), QStringLiteral("2"));
    for (int i = 0; map.size() < 500; ++i) {
        if (i % 2)
            map.insert(QStringLiteral("pls/grp/Group %1/spc_%2").arg(i % 9).arg(i),
                       QStringLiteral("S%1.SPC").arg(i));
        else
            map.insert(QStringLiteral("last_path_%1").arg(i),
                       QStringLiteral("/home/operator/zerak/spectra/%1").arg(i));
    }
    return map;
}

struct GuardFixture
{
    GuardFixture()
    {
        app = folder.path() + QStringLiteral("/app/");
        data = folder.path() + QStringLiteral("/data/");
        QDir().mkpath(app);
        QDir().mkpath(data);
        const QSettings::SettingsMap map = ConfMap500();
        SaveXmlSettings({{QStringLiteral("pixel_count"), 32}}, app + "init_wqm.xml", nullptr);
        SaveXmlSettings(map, data + "conf.xml", nullptr);
        conf.reset(new CVeskConf(app, data));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        WriteXmlSettings(buffer, map);
    }
    QTemporaryDir folder;
    QString app;
    QString data;
    QByteArray bytes; // what one save of the map writes
    std::unique_ptr<CVeskConf> conf;
};

GuardFixture &Shared()
{
    static GuardFixture fixture;
    return fixture;
}

void BM_ConfGuardedSave500(benchmark::State &state)
{
    CVeskConf &conf = *Shared().conf;
    for (auto _ : state) {
        if (!conf.Save()) {
            state.SkipWithError("save failed");
            break;
        }
    }
}
BENCHMARK(BM_ConfGuardedSave500);

void BM_ConfSaveFileOnce500(benchmark::State &state)
{
    GuardFixture &fx = Shared();
    const QString path = fx.data + QStringLiteral("plain.xml");
    for (auto _ : state) {
        QSaveFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(fx.bytes);
        if (!file.commit()) {
            state.SkipWithError("write failed");
            break;
        }
    }
}
BENCHMARK(BM_ConfSaveFileOnce500);

} // namespace
