/*
 * Fixture helpers that put files, folders and links on disk and make or convert byte arrays. They
 * share no state; a failed step shows only in the return value.
 */
#include "tests/support/testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace testutil {

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

bool Plant(const QString &folder, const QStringList &names)
{
    const QDir dir(folder);
    for (const QString &name : names) {
        // For "a->b" the arrow is at 1, so left(1) gives the link a and mid(3) its target b, both
        // resolved against folder. A name starting with the arrow is no link.
        const int arrow = name.indexOf(QStringLiteral("->"));
        bool ok;
        if (arrow > 0)
            ok = QFile::link(dir.filePath(name.mid(arrow + 2)), dir.filePath(name.left(arrow)));
        else if (name.endsWith(QLatin1Char('/')))
            ok = dir.mkdir(name.chopped(1));
        else
            ok = WriteFile(dir.filePath(name), name.toUtf8());
        // Stops at the first failure; entries already made stay on disk.
        if (!ok)
            return false;
    }
    return true;
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    // An unreadable file and an empty one give the same result.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

QByteArray Hex(const QByteArray &bytes)
{
    return bytes.toHex();
}

QByteArray FromHex(const char *spacedHex)
{
    return QByteArray::fromHex(QByteArray(spacedHex).replace(' ', ""));
}

QByteArray RandomBytes(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(gen.bounded(256));
    return bytes;
}

} // namespace testutil
