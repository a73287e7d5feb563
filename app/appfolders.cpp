#include "app/appfolders.h"

#include "core/fileguard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

namespace {

QMutex g_testDirLock;
QString g_testDir; // set by tests only

} // namespace

QString ApplicationDir()
{
    {
        QMutexLocker lock(&g_testDirLock);
        if (!g_testDir.isEmpty())
            return g_testDir;
    }
    return QCoreApplication::applicationDirPath();
}

void SetApplicationDirForTesting(const QString &dir)
{
    QMutexLocker lock(&g_testDirLock);
    g_testDir = dir;
}

QString DataFolderPath()
{
    // Always the user's own location. QStandardPaths::locate would fall back
    // to the first system-wide folder (/etc/xdg) while the user's folder does
    // not exist yet, and a program run as root would keep its settings there.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        return QString();
    const QString path = QDir::cleanPath(base + QStringLiteral("/Zerak"));
    QDir().mkpath(path);
    return path;
}

bool RemoveSettingsFiles(const QString &folder, QString *failed)
{
    // The settings file with its checksum, its backup and the backup's
    // checksum; everything else of the folder (the identification
    // definition, measurements, templates) is the operator's.
    static const char *const names[] = {"conf.xml", "conf.xml.md5", "conf.xml.bak",
                                        "conf.xml.bak.md5"};
    const QDir dir(folder);
    if (!dir.exists())
        return true;
    for (const char *name : names) {
        const QFileInfo file(dir.filePath(QLatin1String(name)));
        // A folder of that name holds no settings and is not entered.
        if (file.isDir() && !file.isSymLink())
            continue;
        QString error;
        if (!CFileOps::Current().Remove(file.absoluteFilePath(), &error)) {
            if (failed)
                *failed = file.absoluteFilePath();
            return false;
        }
    }
    return true;
}
