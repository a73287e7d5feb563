// Writes the factory settings files of the application directory into the
// folder given: "init_wqm.xml" with every catalogue key of that file at its
// default and the steps of the spectrum view's text size and line width,
// and "device.xml" as an empty settings document. Both go through
// the program's own settings writer, so the format is exactly what it reads.

#include "core/settingskeys.h"
#include "core/xmlsettings.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace {

bool Write(const QSettings::SettingsMap &map, const QString &path)
{
    QString error;
    if (SaveXmlSettings(map, path, &error))
        return true;
    std::fprintf(stderr, "zerak_mkfactory: %s: %s\n", qPrintable(QDir::toNativeSeparators(path)),
                 qPrintable(error));
    return false;
}

// The steps "Text Size" and "Line Width" go through, as prefix/v_0, v_1...
// Both hold 3, the factory value of "last_text_factor" and
// "last_line_width", so the operator can step back to the look a new
// installation starts with. Text factors scale the info labels' fonts;
// line widths multiply the highlighted curve's pen width and are at least
// 1, the least the button takes.
void AddFactoryList(QSettings::SettingsMap &map, const char *prefix, const QStringList &values)
{
    for (int i = 0; i < values.size(); ++i)
        SetSettingsValue(map, QStringLiteral("%1/v_%2").arg(QLatin1String(prefix)).arg(i),
                         values.at(i));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zerak_mkfactory <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "zerak_mkfactory: cannot create %s\n", argv[1]);
        return 1;
    }

    QSettings::SettingsMap init;
    for (const SSettingsKey &k : kSettingsKeys) {
        if (k.file == ESettingsFile::Init)
            SetSettingsValue(init, QString::fromLatin1(k.key), SettingDefault(k.id));
    }
    AddFactoryList(init, kListTextSizeFactors, {"1", "1.5", "2", "3"});
    AddFactoryList(init, kListLineSizeFactors, {"1", "2", "3", "4", "6"});
    if (!Write(init, folder.filePath(QStringLiteral("init_wqm.xml"))))
        return 1;
    // Read at start-up, otherwise unused: an empty document is complete.
    if (!Write(QSettings::SettingsMap(), folder.filePath(QStringLiteral("device.xml"))))
        return 1;
    return 0;
}
