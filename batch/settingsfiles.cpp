/*
 * Turns entry names into file paths and back, and finds which numbered entries a settings map
 * holds. Path building appends the suffix that listing strips. It does not check the name, so a
 * typed one must pass the name check first.
 */
#include "batch/settingsfiles.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

QString SettingsFilePath(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name + QStringLiteral(".xml"));
}

bool IsSafeEntryName(const QString &name)
{
    // Trimming serves this test only; a name with outer blanks passes unchanged.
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
    // Only the last suffix goes: "a.b.xml" is listed as "a.b".
    for (const QFileInfo &info : dir.entryInfoList())
        names.append(info.completeBaseName());
    return names;
}

QVector<int> HeldEntryIndices(const QSettings::SettingsMap &map, const QString &prefix,
                              const QStringList &suffixes, int limit)
{
    QVector<int> held;
    // The keys are sorted: those of the entries follow the prefix in one run.
    for (auto it = map.lowerBound(prefix); it != map.constEnd() && it.key().startsWith(prefix);
         ++it) {
        const QString &key = it.key();
        int end = prefix.size();
        while (end < key.size() && key.at(end) >= QLatin1Char('0')
               && key.at(end) <= QLatin1Char('9'))
            ++end;
        const QStringRef digits = key.midRef(prefix.size(), end - prefix.size());
        // The rest of the key must equal a suffix exactly. "0" passes as an index, "07" does not.
        if (digits.isEmpty() || (digits.size() > 1 && digits.at(0) == QLatin1Char('0'))
            || !suffixes.contains(key.mid(end)))
            continue;
        bool ok = false;
        const int index = digits.toInt(&ok, 10); // not ok beyond the int range
        if (ok && index < limit)
            held.append(index);
    }
    // Keys sort as text, so 10 comes before 2, and an index with several suffixes was appended
    // once for each. Sorting also puts duplicates side by side, which unique relies on.
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    return held;
}
