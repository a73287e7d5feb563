#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testutil {

// Whole-file helpers for fixtures; they fail the calling test through
// QTest when the file cannot be written or read.
bool WriteFile(const QString &path, const QByteArray &bytes);
QByteArray ReadFile(const QString &path);

// Plants the names in folder: "a->b" a link a to b, "d/" a folder, any
// other name a file holding its own name. False when one could not be made.
bool Plant(const QString &folder, const QStringList &names);

// "000004d2 3fe0..." style hex of a byte array, for readable golden tests.
QByteArray Hex(const QByteArray &bytes);
QByteArray FromHex(const char *spacedHex);

// size bytes, the same for the same seed.
QByteArray RandomBytes(int size, quint32 seed);

} // namespace testutil
