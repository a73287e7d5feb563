#pragma once

// A temporary application directory made from the factory settings files the
// build generates (cmake/ZerakFactory.cmake), so tests start from exactly
// what is installed beside the program.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// The folder of the generated files; empty in a build without them.
inline QString FactoryFilesDir()
{
#ifdef ZERAK_FACTORY_DIR
    return QStringLiteral(ZERAK_FACTORY_DIR);
#else
    return QString();
#endif
}

// Copies "device.xml" and, with withInit, "init_wqm.xml" into dir (created
// when missing), replacing files of the same name.
inline bool MakeApplicationDir(const QString &dir, bool withInit = true)
{
    const QDir source(FactoryFilesDir());
    if (FactoryFilesDir().isEmpty() || !QDir().mkpath(dir))
        return false;
    QStringList names{QStringLiteral("device.xml")};
    if (withInit)
        names.append(QStringLiteral("init_wqm.xml"));
    for (const QString &name : names) {
        const QString target = QDir(dir).filePath(name);
        if (QFile::exists(target) && !QFile::remove(target))
            return false;
        if (!QFile::copy(source.filePath(name), target))
            return false;
        // A copy keeps the source's permissions; tests may change the file.
        QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
    }
    return true;
}
