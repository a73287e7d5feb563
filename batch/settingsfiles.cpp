#include "batch/settingsfiles.h"

#include <QDir>
#include <QFileInfo>

QString SettingsFilePath(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name + QStringLiteral(".xml"));
}

bool IsSafeEntryName(const QString &name)
{
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QStringList ListSettingsFiles(const QString &folder)
{
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.xml"), QStringLiteral("*.XML")});
    // The two patterns are meant exactly: "*.Xml" is no entry.
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::CaseSensitive);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    QStringList names;
    for (const QFileInfo &info : dir.entryInfoList())
        names.append(info.completeBaseName());
    return names;
}
