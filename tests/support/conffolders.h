#pragma once

// Temporary application directory and data folder for configuration tests.
// Header-only: it uses the settings store and guard of zerak_core, which the
// configuration tests link anyway.

#include "core/fileguard.h"
#include "core/xmlsettings.h"
#include "tests/support/testutil.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QTemporaryDir>

class CConfFolders
{
public:
    using Map = QSettings::SettingsMap;

    CConfFolders()
    {
        app = m_root.path() + QStringLiteral("/app/");
        data = m_root.path() + QStringLiteral("/data/");
        QDir().mkpath(app);
        QDir().mkpath(data);
    }
    bool IsValid() const { return m_root.isValid(); }

    QString app;  // application directory, with "/"
    QString data; // per-user data folder, with "/"

    bool WriteInit(const Map &map) { return SaveXmlSettings(map, app + "init_wqm.xml", nullptr); }
    bool WriteFactory(const Map &map)
    {
        return SaveXmlSettings(map, app + "conf.xml.org", nullptr);
    }
    // A settings file with a checksum that matches.
    bool WriteSealed(const QString &name, const Map &map)
    {
        if (!SaveXmlSettings(map, data + name, nullptr))
            return false;
        return Guard().WriteChecksumFile(name, Guard().FileChecksum(name));
    }
    // Replaces the content and leaves the checksum file as it was.
    bool WriteUnsealed(const QString &name, const Map &map)
    {
        return SaveXmlSettings(map, data + name, nullptr);
    }
    Map Load(const QString &path) const
    {
        Map map;
        LoadXmlSettings(map, path);
        return map;
    }
    Map LoadConf() const { return Load(data + "conf.xml"); }
    int Check(const QString &name) const { return Guard().CheckFileChecksum(name); }

    // Every file below the data folder with its bytes, but the lock a
    // settings object holds while it lives (no setting; it names a process).
    QMap<QString, QByteArray> DataFiles() const
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(data, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = QDir(data).relativeFilePath(path);
            if (name != QLatin1String("conf.xml.lock"))
                files.insert(name, testutil::ReadFile(path));
        }
        return files;
    }

private:
    CFileGuard Guard() const
    {
        CFileGuard guard;
        guard.SetDirectories(data, app);
        return guard;
    }

    QTemporaryDir m_root;
};
