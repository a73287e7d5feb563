/*
 * Turns a chooser's filter text into file extensions, completes typed names with them and picks
 * the folder a chooser opens in. WithExtension works on the list from Extensions, and StartPath
 * builds on StartFolder, which tests both of its candidates with the same check. Nothing is kept
 * between calls; only the folder check looks at the disk.
 */
#include "core/filedialogrules.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QStringList CFileDialogRules::Extensions(const QString &filter)
{
    const QString first = filter.section(QStringLiteral(";;"), 0, 0);
    // The patterns are inside the last parentheses; a filter without them is
    // a pattern list itself.
    const int open = first.lastIndexOf(QLatin1Char('('));
    const int close = first.lastIndexOf(QLatin1Char(')'));
    const QString patterns =
        open >= 0 && close > open ? first.mid(open + 1, close - open - 1) : first;
    QStringList extensions;
    const QStringList words =
        patterns.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        if (!word.startsWith(QStringLiteral("*.")))
            continue;
        // Only the star goes: "*.smr" gives ".smr", while "*." leaves a lone dot and is dropped by
        // the size test.
        const QString extension = word.mid(1);
        // "*.*" or "*.s?c" name no one extension to give a file.
        if (extension.size() < 2 || extension.contains(QLatin1Char('*'))
            || extension.contains(QLatin1Char('?')) || extension.contains(QLatin1Char('[')))
            continue;
        extensions.append(extension);
    }
    return extensions;
}

QString CFileDialogRules::WithExtension(const QString &path, const QString &filter)
{
    const QString name = QFileInfo(path).fileName();
    const QStringList extensions = Extensions(filter);
    if (name.isEmpty() || extensions.isEmpty())
        return path;
    // Any listed extension will do, not just the first; with ".SMR" and ".smr", "scan.txt" matches
    // neither and becomes "scan.txt.SMR".
    for (const QString &extension : extensions) {
        if (name.endsWith(extension, Qt::CaseInsensitive))
            return path;
    }
    if (path.endsWith(QLatin1Char('.')))
        return path + extensions.first().mid(1);
    return path + extensions.first();
}

namespace {

// A relative folder would be taken against the working directory.
bool FileDialogOpensIn(const QString &folder)
{
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return false;
    // "/.." and a link to "/" are the root as well.
    const QFileInfo info(folder);
    // The canonical path of a missing folder is empty and so differs from the root; isDir() is
    // what turns it down.
    return info.isDir() && info.canonicalFilePath() != QDir::rootPath();
}

} // namespace

QString CFileDialogRules::StartFolder(const QString &remembered, const QString &fallback)
{
    if (FileDialogOpensIn(remembered))
        return QDir::cleanPath(remembered);
    if (FileDialogOpensIn(fallback))
        return QDir::cleanPath(fallback);
    return QDir::homePath();
}

QString CFileDialogRules::StartPath(const QString &rememberedFolder, const QString &name,
                                    const QString &fallback)
{
    const QString folder = StartFolder(rememberedFolder, fallback);
    if (name.isEmpty())
        return folder;
    // Cleaned folders carry no trailing slash, but the home folder can be "/" itself, which would
    // otherwise give "//name".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}
