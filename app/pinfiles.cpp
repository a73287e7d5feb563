/*
 * Stores the map's pins in a list of side files and reports the outcome for each. Write treats the
 * files one by one, so a failure at one does not stop the others; Change builds on it and runs it
 * a second time to undo a partial success. Two-part entries are joined by a line break, at which
 * Words splits them again.
 */
#include "app/pinfiles.h"

#include "core/fileguard.h"
#include "view/resultmap.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool KeptNameTaken(const QString &path)
{
    // exists() follows a link and answers false when its target is gone, so isSymLink() is needed
    // to count a dangling link as a taken name.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString NativePin(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString CPinFiles::KeptName(const QString &file)
{
    const QString base = file + QStringLiteral(".damaged");
    QString name = base;
    for (int n = 2; KeptNameTaken(name); ++n)
        name = base + QStringLiteral("-%1").arg(n);
    return name;
}

CPinFiles::SOutcome CPinFiles::Write(const CResultMap &map, const QStringList &files,
                                     bool removeEmpty)
{
    SOutcome out;
    CFileOps &ops = CFileOps::Current();
    const bool none = map.Pins().empty();
    for (const QString &file : files) {
        QString error;
        // Pins that could not be read are the operator's still: kept aside,
        // never written over or removed.
        QString unread;
        if (CResultMap::UnreadablePinFile(file, &unread)) {
            const QString kept = KeptName(file);
            // Once renamed, the old path is free for the new pins; when the rename fails the file
            // is skipped before anything can overwrite it.
            if (!ops.Rename(file, kept, &error)) {
                out.failed << file + QLatin1Char('\n')
                                  + tr("its pins cannot be read (%1) and it could not be kept "
                                       "as %2: %3")
                                        .arg(unread, NativePin(kept), error);
                continue;
            }
            out.kept << file + QLatin1Char('\n') + kept;
        }
        // A file that is already absent, or was just moved aside, needs no removal and still
        // counts as written.
        if (none && removeEmpty) {
            if (QFileInfo(file).isFile() && !ops.Remove(file, &error)) {
                out.failed << file + QLatin1Char('\n') + error;
                continue;
            }
        } else if (!map.SavePins(file, &error)) {
            out.failed << file + QLatin1Char('\n') + error;
            continue;
        }
        out.written << file;
    }
    return out;
}

CPinFiles::SOutcome CPinFiles::Change(CResultMap &map, const std::vector<CResultMapPin> &before,
                                      const QStringList &files)
{
    SOutcome out = Write(map, files, false);
    if (out.Ok())
        return out;
    // The map goes back first because Write stores whatever it holds. With removeEmpty false, an
    // empty earlier set is written through SavePins as well.
    map.SetPins(before);
    // Best effort: what failed once may fail again, and is told already.
    const SOutcome back = Write(map, out.written, false);
    out.failed << back.failed;
    out.written.clear();
    return out;
}

QString CPinFiles::SOutcome::Words() const
{
    QStringList lines;
    for (const QString &k : kept) {
        const QStringList parts = k.split(QLatin1Char('\n'));
        lines << tr("The map pins in %1 could not be read; that file is kept as %2.")
                     .arg(NativePin(parts.value(0)), NativePin(parts.value(1)));
    }
    for (const QString &f : failed) {
        const QStringList parts = f.split(QLatin1Char('\n'));
        lines << tr("The map pins could not be written to %1 (%2).")
                     .arg(NativePin(parts.value(0)), parts.value(1));
    }
    return lines.join(QLatin1Char('\n'));
}
