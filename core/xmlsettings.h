#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

class QIODevice;

// Flat settings maps ("/"-separated keys) kept in small XML documents.
//
// Every key part becomes one nested element. A part that the XML reader
// would not accept as an element name (a digit first, a blank, a colon, an
// empty part ...) or that is named "Settings" is written as an element "_"
// whose attribute "name" holds the part; the reader turns it back into the
// same part. Values holding characters that XML 1.0 cannot carry at all are
// written with the attribute esc="1" and those characters as "%XXXX" (UTF-16
// code unit in hex, "%" itself as "%0025"). Plain names and plain values are
// written exactly as before, so existing files stay byte-identical.

// The key without leading or trailing "/" and with every run of "/" made one.
QString NormalizeSettingsKey(const QString &key);

bool SettingsContain(const QSettings::SettingsMap &map, const QString &key);
QVariant SettingsValue(const QSettings::SettingsMap &map, const QString &key,
                       const QVariant &defaultValue = QVariant());
void SetSettingsValue(QSettings::SettingsMap &map, const QString &key, const QVariant &value);
void RemoveSetting(QSettings::SettingsMap &map, const QString &key);

// Signatures of QSettings::WriteFunc / ReadFunc. WriteXmlSettings answers
// false only when the device refused the data. ReadXmlSettings answers false
// on a malformed document; what was read before the error stays in the map.
bool WriteXmlSettings(QIODevice &device, const QSettings::SettingsMap &map);
bool ReadXmlSettings(QIODevice &device, QSettings::SettingsMap &map);

// Whether content is a complete, well-formed settings document (root
// element "Settings"). Quiet: meant for checking files, not loading them.
bool IsXmlSettingsDocument(const QByteArray &content);

// False when the file cannot be opened (the map is left as it was);
// otherwise the map is replaced by the file's content and the answer is true,
// even for a malformed document.
bool LoadXmlSettings(QSettings::SettingsMap &map, const QString &path);

// Writes the file through a temporary file that replaces it only once
// complete, so a crash or a full disk never leaves a half-written file at
// the final name. This form reports nothing.
void SaveXmlSettings(const QSettings::SettingsMap &map, const QString &path);
// Same; answers whether the file now holds the map, and otherwise sets
// *error (when given) to the reason.
bool SaveXmlSettings(const QSettings::SettingsMap &map, const QString &path, QString *error);
