// Loader of the XML settings files. Besides not crashing, whatever the
// reader takes from a document must survive a write and a second read.
#include "core/xmlsettings.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

namespace {

void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

bool Read(const QByteArray &bytes, QSettings::SettingsMap &map)
{
    QByteArray copy = bytes;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    return ReadXmlSettings(in, map);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QSettings::SettingsMap map;
    Read(QByteArray(reinterpret_cast<const char *>(data), int(size)), map);

    QByteArray written;
    {
        QBuffer out(&written);
        out.open(QIODevice::WriteOnly);
        if (!WriteXmlSettings(out, map))
            abort();
    }
    QSettings::SettingsMap back;
    if (!Read(written, back) || back != map)
        abort();

    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const QString once = NormalizeSettingsKey(it.key());
        if (NormalizeSettingsKey(once) != once || once.startsWith(QLatin1Char('/'))
            || once.endsWith(QLatin1Char('/')) || once.contains(QLatin1String("//")))
            abort();
    }
    return 0;
}
