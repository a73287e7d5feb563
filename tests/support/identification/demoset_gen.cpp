// Writes the demo's identification set into a folder that becomes the
// demo's data folder:
//   zerak_demo_identification <folder>
// "vesk.xml" and net/plastics.net (see demoset.h), and a "conf.xml" that
// holds only the plastics' colours.
#include "core/veskconf.h"
#include "core/xmlsettings.h"
#include "tests/support/identification/demoset.h"

#include <QColor>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// The window colours a material from "MaterialColor_<id>" in "conf.xml"
// and paints it white without one, which leaves a fresh demo's map and
// chart blank. The colours are stored through the configuration itself, so
// the file carries the checksum the window checks at start; its
// application directory is a stand-in with an empty "init_wqm.xml".
bool WriteColours(const QString &folder)
{
    QTemporaryDir appDir;
    if (!appDir.isValid()
        || !SaveXmlSettings(QSettings::SettingsMap(), appDir.filePath(QStringLiteral("init_wqm.xml")),
                            nullptr))
        return false;
    CVeskConf conf(appDir.path(), folder);
    if (!conf.InitSucceeded())
        return false;
    for (int k = 0; k < demoset::kMaterialCount; ++k) {
        const demoset::Plastic &p = demoset::PlasticAt(k);
        conf.SetValue(QStringLiteral("MaterialColor_%1").arg(p.id), QColor(QRgb(p.rgb)).name(),
                      false);
    }
    return conf.Save();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (demoset::Write(folder).isEmpty() || !WriteColours(folder)) {
        std::fprintf(stderr, "%s: cannot write the identification set into %s\n", argv[0],
                     argv[1]);
        return 1;
    }
    return 0;
}
