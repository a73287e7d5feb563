#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <vector>

class CResultMap;
struct CResultMapPin;

// Writing the map's pins to the side files of their measurement without
// losing any: a side file whose pins cannot be read is kept under a free
// name before it is replaced or removed, a file that cannot be written is
// reported, and a change that did not reach every file is taken back, so
// the pins on show are the stored ones. The window shows the words.
class CPinFiles
{
    // The words keep the window's translation context.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    struct SOutcome
    {
        QStringList written; // files that now hold the pins on show (or are gone)
        QStringList kept;    // unreadable side files, each as "<file>\n<where it is kept>"
        QStringList failed;  // files left as they were, each as "<file>\n<reason>"
        bool Ok() const { return failed.isEmpty(); }
        // What the operator is told; empty when every file was written and
        // none had to be kept.
        QString Words() const;
    };

    // The name an unreadable side file is kept under: file + ".damaged",
    // else the first free of file + ".damaged-2", "-3", ...
    static QString KeptName(const QString &file);

    // Writes the map's pins to each file. Without pins and with removeEmpty
    // a file is removed instead (a side file of an earlier measurement).
    static SOutcome Write(const CResultMap &map, const QStringList &files, bool removeEmpty);

    // The map's pins were changed from before: writes them to each file;
    // when one could not be written, before is put back on the map and
    // into the files that took the change.
    static SOutcome Change(CResultMap &map, const std::vector<CResultMapPin> &before,
                           const QStringList &files);
};
