#pragma once

// For the targets whose reader takes a file: the input is written to a file
// in a folder that lives for the whole run.

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace inputfile {

inline QTemporaryDir *g_dir = nullptr;

// For LLVMFuzzerInitialize: 0 once the folder is there.
inline int MakeFolder()
{
    g_dir = new QTemporaryDir;
    return g_dir->isValid() ? 0 : 1;
}

inline QString Path(const char *name)
{
    return g_dir->filePath(QLatin1String(name));
}

// Writes the input to the named file of the folder and returns its path;
// aborts when it cannot.
inline QString Store(const char *name, const uint8_t *data, size_t size)
{
    const QString path = Path(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        abort();
    return path;
}

} // namespace inputfile
