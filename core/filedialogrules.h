#pragma once

#include <QString>
#include <QStringList>

// What every file chooser of the system does with the names it hands over
// and where it opens, kept apart from the widgets so that the save and load
// sites and their tests share one rule.
class CFileDialogRules
{
public:
    // The extensions of a chooser filter such as "Results (*.SMR *.smr)",
    // with their dot and in their order: ".SMR", ".smr". Of a list joined by
    // ";;" only the first filter counts. A pattern that accepts any name
    // ("*", "*.*") or has no extension gives nothing.
    static QStringList Extensions(const QString &filter);

    // The path as the file is to be written: a name that ends in one of the
    // filter's extensions (any case) stays as typed, any other gets the
    // filter's first extension. A name ending in "." takes it without a
    // second dot. An empty path (a cancelled chooser), a path without a file
    // name and a filter without extensions stay as they are.
    static QString WithExtension(const QString &path, const QString &filter);

    // Where a chooser opens: the remembered folder when it is an absolute,
    // existing folder other than the file system's root, else the fallback
    // (the data folder) under the same terms, else the home folder; so that
    // nothing opens at the root or in the working directory.
    static QString StartFolder(const QString &remembered, const QString &fallback);
    // The start folder followed by "/" and the remembered name, when there is
    // a name.
    static QString StartPath(const QString &rememberedFolder, const QString &name,
                             const QString &fallback);
};
