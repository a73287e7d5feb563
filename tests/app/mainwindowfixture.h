#pragma once

// Everything a main-window test needs around the window: an application
// directory made from the factory files, the data folder under the test's
// temporary configuration location, scripted dialogs, recorded sounds and
// hand-moved time. Build one per test function; it restores what it
// installed when it goes.

#include "app/appfolders.h"
#include "app/mainwindow.h"
#include "core/veskconf.h"
#include "core/xmlsettings.h"
#include "tests/support/factoryfiles.h"
#include "tests/support/fakecounter.h"
#include "tests/support/link/loopbackendpoints.h"
#include "tests/support/faketimers.h"
#include "tests/support/widgets/apptest.h"
#include "tests/support/widgets/scriptedui.h"
#include "tests/support/widgets/widgettest.h"

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QVariantMap>
#include <QtTest>
#include <memory>

// A UDP port nobody holds right now, so that parallel tests do not meet.
inline quint16 FreeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

class MainWindowFixture
{
public:
    // The window's link stays on loopback, on a port of its own, unless the
    // test keeps the endpoints it installed itself (or the product's device
    // addresses, which exist only in the device namespace of scripts/lib.sh
    // in_device_net).
    enum class Link { OwnLoopback, AsInstalled };

    explicit MainWindowFixture(bool withInit = true, Link link = Link::OwnLoopback)
    {
        RequireThrowAwayHome();
        if (link == Link::OwnLoopback)
            endpoints = std::make_unique<ScopedLoopbackEndpoints>(FreeUdpPort());
        InitZerakResources();
        InitZerakVoices();
        QVERIFY(appDir.isValid());
        QVERIFY(MakeApplicationDir(appDir.path(), withInit));
        SetApplicationDirForTesting(appDir.path());
    }
    ~MainWindowFixture()
    {
        window.reset();
        SetApplicationDirForTesting(QString());
    }
    MainWindowFixture(const MainWindowFixture &) = delete;
    MainWindowFixture &operator=(const MainWindowFixture &) = delete;

    MainWindow &Make()
    {
        // The window before goes first: a second window on one settings
        // folder would only read them.
        window.reset();
        window = std::make_unique<MainWindow>();
        return *window;
    }
    // The per-user data folder the window uses.
    // Tests fill and clear the window's data folder: only ever inside the
    // throw-away home of tests/isolated.sh (ctest runs every test through
    // it). A test started by hand would reach the operator's own settings,
    // so it stops here instead.
    static void RequireThrowAwayHome(const QString &path = QString())
    {
        const QString root = QDir::cleanPath(qEnvironmentVariable("ZERAK_TEST_ROOT")) + '/';
        QStringList inside{qEnvironmentVariable("HOME"), qEnvironmentVariable("XDG_CONFIG_HOME")};
        if (!path.isEmpty())
            inside << path;
        for (const QString &p : qAsConst(inside)) {
            if (root.size() < 2 || !QDir::cleanPath(p).startsWith(root))
                qFatal("%s is not in a throw-away home: run the test through ctest "
                       "(tests/isolated.sh)",
                       qPrintable(p.isEmpty() ? QStringLiteral("(unset)") : p));
        }
    }
    static QString DataDir()
    {
        RequireThrowAwayHome(); // before the window makes the folder
        const QString dir = MainWindow::DataFolder();
        RequireThrowAwayHome(dir);
        return dir;
    }
    QString AppDir() const { return appDir.path(); }

    // Removes the data folder with everything in it, so that the next
    // window starts from an empty per-user folder.
    static bool ClearDataDir() { return QDir(DataDir()).removeRecursively(); }

    // Stores values in "conf.xml" the way the program does (checksum
    // included), through a configuration of this application directory.
    bool StoreConf(const QVariantMap &values) const
    {
        CVeskConf conf(AppDir(), DataDir());
        for (auto it = values.begin(); it != values.end(); ++it)
            conf.SetValue(it.key(), it.value(), false);
        return conf.Save();
    }

    // "conf.xml" as it is on disk now.
    static QSettings::SettingsMap StoredConf()
    {
        QSettings::SettingsMap map;
        LoadXmlSettings(map, QDir(DataDir()).filePath(QStringLiteral("conf.xml")));
        return map;
    }
    static QVariant Stored(const QString &key) { return SettingsValue(StoredConf(), key); }

    // A template file in the window's template folder; keys not given are
    // missing from it.
    static bool WriteTemplate(const QString &name, const QVariantMap &values)
    {
        const QString folder = DataDir() + QStringLiteral("/templates");
        if (!QDir().mkpath(folder))
            return false;
        QSettings::SettingsMap map;
        for (auto it = values.begin(); it != values.end(); ++it)
            SetSettingsValue(map, it.key(), it.value());
        return SaveXmlSettings(map, folder + QLatin1Char('/') + name + QStringLiteral(".xml"),
                               nullptr);
    }
    // Lists and selects a template of the values in force under another
    // name, its file written: a start measures with the same values.
    static bool ListTemplate(MainWindow &w, const QString &name)
    {
        CMeasurementTemplate copy = w.TemplateRecord();
        if (!copy.Save(copy.FilePath(name)))
            return false;
        w.TemplateCombo()->addItem(name);
        w.TemplateCombo()->setCurrentText(name);
        return w.TemplateRecord().Name() == name;
    }
    // "Default" with the limits these tests' spectra are made for: scan
    // validation 2, low light 20 %, overflow 300, light difference 150,
    // signal quality not used; the scan area of a new template.
    static bool WriteClassicDefaultTemplate()
    {
        return WriteTemplate(QStringLiteral("Default"),
                             {{QStringLiteral("scan_validation"), 2},
                              {QStringLiteral("low_light_limit"), 20},
                              {QStringLiteral("high_light_limit"), 300},
                              {QStringLiteral("light_distance"), 150},
                              {QStringLiteral("signal_quality"), 60},
                              {QStringLiteral("use_signal_quality"), 0},
                              {QStringLiteral("end_position_x"), 495},
                              {QStringLiteral("end_position_y"), 330}});
    }

    // Changes values of the application directory's "init_wqm.xml".
    bool SetInitValues(const QVariantMap &values) const
    {
        const QString path = QDir(AppDir()).filePath(QStringLiteral("init_wqm.xml"));
        QSettings::SettingsMap map;
        if (!LoadXmlSettings(map, path))
            return false;
        for (auto it = values.begin(); it != values.end(); ++it)
            SetSettingsValue(map, it.key(), it.value());
        return SaveXmlSettings(map, path, nullptr);
    }

    // Removes the list prefix/v_0, prefix/v_1, ... from the application
    // directory's "init_wqm.xml", as if the factory file had none.
    bool ClearInitList(const QString &prefix) const
    {
        const QString path = QDir(AppDir()).filePath(QStringLiteral("init_wqm.xml"));
        QSettings::SettingsMap map;
        if (!LoadXmlSettings(map, path))
            return false;
        const QString below = prefix + QLatin1Char('/');
        for (auto it = map.begin(); it != map.end();) {
            if (it.key().startsWith(below))
                it = map.erase(it);
            else
                ++it;
        }
        return SaveXmlSettings(map, path, nullptr);
    }

    std::unique_ptr<ScopedLoopbackEndpoints> endpoints;
    QTemporaryDir appDir;
    FakeCounter clock;
    FakeTimers timers{&clock};
    ScriptedUi ui;
    RecordingSoundSink sounds;
    std::unique_ptr<MainWindow> window;
};
