/*
 * Sets up a fresh installation in a temporary folder for each test and checks that the generated
 * settings files are enough to start from and hold the right defaults. MakeApplicationDir fills
 * m_app, CVeskConf reads from there and keeps its own files in m_data, and the tests then inspect
 * both folders and the values. init prepares the two paths and cleanup removes the folder, so no
 * files pass from one test to the next. The table kSettingsKeys is the measure for the init file's
 * content, with ReadsBackAbsent marking the keys that a reader doesn't find.
 */
#include "core/settingskeys.h"
#include "core/veskconf.h"
#include "core/xmlsettings.h"
#include "tests/support/factoryfiles.h"
#include "tests/support/testutil.h"

#include <QtTest>
#include <memory>

namespace ZERAK_TEST_UNIT {

using Map = QSettings::SettingsMap;
using testutil::ReadFile;

namespace {

// Every entry of a folder, sorted.
QStringList Entries(const QString &dir)
{
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The settings format reads an element without text as no value, so a key
// whose default is empty text is written but reads back as absent (and then
// as its empty default); every other key must come from the file itself.
bool ReadsBackAbsent(EKey key)
{
    const SSettingsKey &k = SettingsKeyInfo(key);
    // A null text pointer also gives an empty QByteArray, so a text key without a default counts
    // here too.
    return k.type == ESettingType::Text && QByteArray(k.text).isEmpty();
}

} // namespace

// The generated "init_wqm.xml" and "device.xml" as a fresh installation has
// them beside the program.
class TestFactoryFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsFromFactoryFiles();
    void initDefaults_data();
    void initDefaults();
    void initFileHoldsEveryInitKeyAndNothingElse();
    void deviceFileIsAnEmptySettingsDocument();
    void withoutInitFileNothingIsWritten();

private:
    // Owns the folder on disk: resetting the pointer deletes it with everything below, so m_app
    // and m_data are only valid between init and cleanup.
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_app;
    QString m_data;
};

void TestFactoryFiles::initTestCase()
{
    // Qt Test skips all test functions when initTestCase fails, so a build without the files gives
    // this one message instead of a failure per test.
    QVERIFY2(!FactoryFilesDir().isEmpty(), "this build generates no factory settings files");
}

void TestFactoryFiles::init()
{
    CVeskConf::ResetCurrent();
    m_root.reset(new QTemporaryDir);
    QVERIFY(m_root->isValid());
    // Only the path is set here; each test creates the folder through MakeApplicationDir, because
    // one of them needs it without the init file. The data folder is made below for all of them.
    m_app = m_root->path() + QStringLiteral("/app");
    m_data = m_root->path() + QStringLiteral("/data");
    QVERIFY(QDir().mkpath(m_data));
}

void TestFactoryFiles::cleanup()
{
    m_root.reset();
    CVeskConf::ResetCurrent();
}

void TestFactoryFiles::startsFromFactoryFiles()
{
    QVERIFY(MakeApplicationDir(m_app));
    const QByteArray init = ReadFile(m_app + QStringLiteral("/init_wqm.xml"));
    const QByteArray device = ReadFile(m_app + QStringLiteral("/device.xml"));
    {
        // The inner block destroys conf before the comparisons below, so a write made by the
        // destructor would be noticed as well.
        CVeskConf conf(m_app, m_data);
        QVERIFY(conf.InitSucceeded());
        QVERIFY(QFileInfo::exists(m_data + QStringLiteral("/conf.xml")));
        QVERIFY(QFileInfo::exists(m_data + QStringLiteral("/conf.xml.md5")));
    }
    // The application directory's files are read, never written.
    QCOMPARE(Entries(m_app), (QStringList{"device.xml", "init_wqm.xml"}));
    QCOMPARE(ReadFile(m_app + QStringLiteral("/init_wqm.xml")), init);
    QCOMPARE(ReadFile(m_app + QStringLiteral("/device.xml")), device);
}

void TestFactoryFiles::initDefaults_data()
{
    QTest::addColumn<EKey>("key");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("pixel_count") << EKey::PixelCount << QVariant(32);
    QTest::newRow("display_max_range") << EKey::DisplayMaxRange << QVariant(3400);
    QTest::newRow("cal_pixel") << EKey::CalPixel << QVariant(13);
    QTest::newRow("max_light2, negative") << EKey::MaxLight2 << QVariant(-50);
    QTest::newRow("spi_speed, large") << EKey::SpiSpeed << QVariant(24000000);
    QTest::newRow("line_width_normal") << EKey::LineWidthNormal << QVariant(2.0f);
    QTest::newRow("line_width_highlight") << EKey::LineWidthHighlight << QVariant(3.0f);
    QTest::newRow("show_cursor") << EKey::ShowCursor << QVariant(false);
    QTest::newRow("enable_buttons") << EKey::EnableButtons << QVariant(true);
    QTest::newRow("netfile") << EKey::NetFile << QVariant(QStringLiteral("vesk.xml"));
    // This row and pins/sleep cover the empty defaults: HasInitValue must be false for them, yet
    // Setting must still return the empty string.
    QTest::newRow("app_display_name, empty") << EKey::AppDisplayName << QVariant(QString());
    QTest::newRow("pins/takt, nested") << EKey::PinTakt << QVariant(QStringLiteral("P8_14"));
    QTest::newRow("pins/sleep, nested, empty") << EKey::PinSleep << QVariant(QString());
}

void TestFactoryFiles::initDefaults()
{
    QFETCH(EKey, key);
    QFETCH(QVariant, expected);

    QVERIFY(MakeApplicationDir(m_app));
    CVeskConf conf(m_app, m_data);
    QVERIFY(conf.InitSucceeded());
    // Tells a value that came from the file from one that was filled in: a missing netfile could
    // still give the right Setting, but would fail here.
    QCOMPARE(conf.HasInitValue(SettingKeyText(key)), !ReadsBackAbsent(key));
    QCOMPARE(conf.Setting(key), expected);
}

void TestFactoryFiles::initFileHoldsEveryInitKeyAndNothingElse()
{
    QVERIFY(MakeApplicationDir(m_app));
    const QString path = m_app + QStringLiteral("/init_wqm.xml");
    Map file;
    QVERIFY(LoadXmlSettings(file, path));
    const QByteArray text = ReadFile(path);

    QStringList expectedKeys;
    for (const SSettingsKey &k : kSettingsKeys) {
        if (k.file != ESettingsFile::Init)
            continue;
        const QString name = SettingKeyText(k.id);
        if (ReadsBackAbsent(k.id)) {
            // Written all the same, for whoever edits the file by hand.
            const QByteArray leaf = name.section(QLatin1Char('/'), -1).toLatin1();
            QVERIFY2(text.contains("<" + leaf + "></" + leaf + ">"), qPrintable(name));
            QVERIFY2(!SettingsContain(file, name), qPrintable(name));
            continue;
        }
        expectedKeys.append(name);
        QVERIFY2(SettingsContain(file, name), qPrintable(name));
        // The raw value is converted to the key's type first, since the default it is compared
        // with is typed.
        QVERIFY2(ConvertSetting(k.id, SettingsValue(file, name)) == SettingDefault(k.id),
                 qPrintable(name + QStringLiteral(": ") + SettingsValue(file, name).toString()));
    }
    // Besides, the steps of the two view buttons, each a list from v_0 on.
    for (const char *list : {kListTextSizeFactors, kListLineSizeFactors}) {
        // The list has no stored length, so the first missing index ends it: with v_0 to v_2
        // present, three names are added and i stops at 3. An entry after a gap isn't collected
        // and makes the final comparison fail.
        for (int i = 0;; ++i) {
            const QString name = QStringLiteral("%1/v_%2").arg(QLatin1String(list)).arg(i);
            if (!SettingsContain(file, name)) {
                QVERIFY2(i > 0, list);
                break;
            }
            expectedKeys.append(name);
        }
    }
    expectedKeys.sort();
    QStringList keys = file.keys();
    keys.sort();
    // Equality of the whole lists is what catches surplus keys; the loops above only prove that
    // the expected ones are there.
    QCOMPARE(keys, expectedKeys);
}

void TestFactoryFiles::deviceFileIsAnEmptySettingsDocument()
{
    QVERIFY(MakeApplicationDir(m_app));
    const QString path = m_app + QStringLiteral("/device.xml");
    QVERIFY(IsXmlSettingsDocument(ReadFile(path)));
    // Starts with an entry so that an empty map afterwards proves the load replaced the content,
    // not that it left the map alone.
    Map map{{QStringLiteral("stale"), QStringLiteral("1")}};
    QVERIFY(LoadXmlSettings(map, path));
    QVERIFY(map.isEmpty());
}

void TestFactoryFiles::withoutInitFileNothingIsWritten()
{
    QVERIFY(MakeApplicationDir(m_app, false));
    QCOMPARE(Entries(m_app), QStringList{"device.xml"});
    {
        CVeskConf conf(m_app, m_data);
        QVERIFY(!conf.InitSucceeded());
        // A configuration that failed to start must also refuse to save, otherwise an incomplete
        // set of values would end up in the data folder.
        QVERIFY(!conf.Save());
    }
    QCOMPARE(Entries(m_data), QStringList());
    QCOMPARE(Entries(m_app), QStringList{"device.xml"});
}

#include "tst_factoryfiles.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestFactoryFiles)
