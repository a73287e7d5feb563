#include "app/appfolders.h"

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

bool RemoveXmlFiles(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return true;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir())
            continue;
        // "conf.xml.md5" and "conf.xml.bak" belong to the settings as well.
        if (!entry.completeSuffix().contains(QLatin1String("xml"), Qt::CaseInsensitive))
            continue;
        if (!QFile::remove(entry.absoluteFilePath()))
            return false;
    }
    return true;
}
