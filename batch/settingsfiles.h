#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVector>

// Template and batch files: one XML settings file per entry, named by the
// entry and ".xml", in one folder.

// The file of an entry: folder, "/", name, ".xml".
QString SettingsFilePath(const QString &folder, const QString &name);

// Whether a name typed by the operator stays inside its folder as a file
// name: not empty, no "/" or "\", not "." or "..", no control character.
bool IsSafeEntryName(const QString &name);

// The entries of a folder: the complete base names of its "*.xml" and
// "*.XML" files (hidden ones too, symbolic links not), sorted by name
// without regard to case. A missing folder has none.
QStringList ListSettingsFiles(const QString &folder);

// The entry indices below limit that map holds keys for: prefix, the index
// in decimal as a key built from it reads (no sign, no leading zero), then
// one of suffixes; ascending, each once. A file may claim any count, so
// loops over its entries run over these and end with what it holds.
QVector<int> HeldEntryIndices(const QSettings::SettingsMap &map, const QString &prefix,
                              const QStringList &suffixes, int limit);
