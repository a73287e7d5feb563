/*
 * Runs CVeskConf against real files: a test writes init, settings, backup and factory files into
 * an application and a data folder, constructs the object, and compares what it reports with what
 * is on disk. Construction already writes the settings back with a checksum and a backup, so
 * snapshots of an undisturbed state are taken after it, while tests that expect no writing at all
 * take them before. The destructor can save too, which is why many checks are repeated after the
 * object's scope has closed. The pointer to the current object is shared by the whole process and
 * is reset around each test.
 */
#include "core/spectrumfile.h"
#include "core/veskconf.h"
#include "tests/support/conffolders.h"
#include "tests/support/faketimers.h"
#include "tests/support/faultyfileops.h"
#include "tests/support/filesizelimit.h"

#include <QLockFile>
#include <QtTest>
#include <memory>

namespace ZERAK_TEST_UNIT {

using Map = QSettings::SettingsMap;
using testutil::ReadFile;
using testutil::WriteFile;

namespace {

// Every value as text, the form a load gives back.
Map AsText(const Map &map)
{
    Map out;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        out.insert(it.key(), it.value().toString());
    return out;
}

// The sources carry different values, so the loaded settings show which file was used:
// last_template is "Mine" in the settings file and "Old" in the backup, logo_path occurs only in
// the factory copy and "edited" only in the changed file.
const Map kUser{{"veskver", "2"},
                {"show_table", "1"},
                {"pls/grp/My Group/spc_0", "PP1.SPC"},
                {"last_template", "Mine"}};
const Map kOld{{"veskver", "2"}, {"show_table", "0"}, {"last_template", "Old"}};
const Map kFactory{{"veskver", "7"}, {"logo_path", "factory.png"}};
const Map kEdited{{"veskver", "2"}, {"show_table", "5"}, {"edited", "by hand"}};
// A veskver of 0 makes a file give way to a usable backup or factory copy, even though its
// checksum is right.
const Map kZero{{"veskver", "0"}, {"show_table", "3"}};
const Map kNone{{"<none>", "<none>"}}; // marks an absent file in the tables

Map With(Map map, const QString &key, const QString &value)
{
    map.insert(key, value);
    return map;
}

// Writes kMaxPixelCount rows whatever pixel_count says, the reference in the first column and the
// dark value in the second. After loading, the first column is found in element 1 of the pair and
// the second in element 0.
bool WritePairFile(const QString &path, unsigned reference, unsigned dark)
{
    QByteArray text;
    for (int i = 0; i < kMaxPixelCount; ++i)
        text += QByteArray::number(reference) + '\t' + QByteArray::number(dark) + '\n';
    return WriteFile(path, text);
}

} // namespace

class TestVeskConf : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startUp_data();
    void startUp();
    void startUpLoadsPairsListsAndWidths();
    void withoutInitNothingIsEverWritten();
    void emptyDirectoriesAreRefused();

    void saveOnlyWhenAsked();
    void heldSavesWriteOnceAtTheEnd();
    void noSaveFlagKeepsFiles();
    void directoryInPlaceOfFileFailsVisibly();
    void unreadableFileIsToldAndKept();
    void fullDiskKeepsLastSealedFile();
    void operatorNamesInKeysSurviveARestart();

    void removeWithPrefixIgnoresCase();
    void exceedsReference_data();
    void exceedsReference();
    void exceedsReferenceLimitsReadOnce();
    void pixelCountFollowsInitMapAtOnce();
    void loadSpectrumFile();
    void currentConfiguration();
    void oneWriterPerFolder_data();
    void oneWriterPerFolder();

private:
    // Owned per test run: init makes new folders for each data row and cleanup drops them, so
    // files of one row cannot decide the start-up of the next.
    std::unique_ptr<CConfFolders> m_dirs;
};

void TestVeskConf::init()
{
    CVeskConf::ResetCurrent();
    m_dirs.reset(new CConfFolders);
    QVERIFY(m_dirs->IsValid());
}

// The settings objects are locals of the test functions, so their destructors, which may save,
// have run before the folders are released here.
void TestVeskConf::cleanup()
{
    m_dirs.reset();
    CVeskConf::ResetCurrent();
}

void TestVeskConf::startUp_data()
{
    QTest::addColumn<Map>("conf");     // kNone: no file
    QTest::addColumn<bool>("edited");  // content changed after sealing
    QTest::addColumn<bool>("torn");    // cut off in the middle after sealing
    QTest::addColumn<Map>("backup");   // kNone: no backup
    QTest::addColumn<Map>("factory");  // kNone: no factory copy
    QTest::addColumn<Map>("expected"); // settings after the start

    const Map edited = kEdited;
    // clang-format off
    QTest::newRow("valid file") << kUser << false << false << kNone << kFactory << kUser;
    QTest::newRow("valid file, older backup") << kUser << false << false << kOld << kNone << kUser;
    // The factory copy is taken over as it stands, including its veskver of 7.
    QTest::newRow("first start, factory copy") << kNone << false << false << kNone << kFactory << kFactory;
    QTest::newRow("first start, no factory copy")
        << kNone << false << false << kNone << kNone << Map{{"veskver", "2"}};
    // A complete settings document that fails its checksum is newer than
    // any backup (a save whose seal was cut off, or an edit by hand).
    QTest::newRow("edited, valid backup") << kUser << true << false << kOld << kFactory << edited;
    QTest::newRow("edited, no backup, no factory") << kUser << true << false << kNone << kNone << edited;
    QTest::newRow("edited, no backup, factory") << kUser << true << false << kNone << kFactory << edited;
    // Half a document cannot be read as settings, so unlike the edited rows it loses to the
    // backup.
    QTest::newRow("torn, valid backup") << kUser << false << true << kOld << kFactory << kOld;
    QTest::newRow("torn, no backup, factory") << kUser << false << true << kNone << kFactory << kFactory;
    QTest::newRow("veskver 0, valid backup") << kZero << false << false << kOld << kFactory << kOld;
    // The backup has veskver 0 as well, so the factory copy is used, and here its 7 becomes 2,
    // whereas the rows with an absent or torn file keep the 7. The extra key "x" would show up in
    // the saved file if the backup had been chosen.
    QTest::newRow("veskver 0, backup 0, factory")
        << kZero << false << false << With(kZero, "x", "y") << kFactory << With(kFactory, "veskver", "2");
    // With nothing to replace it, the file keeps its own values, show_table 3 among them, and only
    // veskver is raised to 2.
    QTest::newRow("veskver 0, nothing else")
        << kZero << false << false << kNone << kNone << With(kZero, "veskver", "2");
    // A missing veskver is treated like 0: the key is added with the value 2 and the rest is kept.
    QTest::newRow("no veskver, nothing else")
        << Map{{"a", "1"}} << false << false << kNone << kNone << Map{{"a", "1"}, {"veskver", "2"}};
    // clang-format on
}

void TestVeskConf::startUp()
{
    QFETCH(Map, conf);
    QFETCH(bool, edited);
    QFETCH(bool, torn);
    QFETCH(Map, backup);
    QFETCH(Map, factory);
    QFETCH(Map, expected);

    CConfFolders &d = *m_dirs;
    // An init file is required: without one Init fails and the object neither loads nor writes
    // settings.
    QVERIFY(d.WriteInit({{"pixel_count", "32"}}));
    if (conf != kNone)
        QVERIFY(d.WriteSealed("conf.xml", conf));
    // Replaces the content after the sealed write above, so the checksum beside the file still
    // belongs to the first content and no longer matches.
    if (edited)
        QVERIFY(d.WriteUnsealed("conf.xml", kEdited));
    if (torn) {
        // The cut has to follow the sealing for the same reason: the checksum describes the whole
        // file, of which only the first half remains.
        const QByteArray whole = ReadFile(d.data + "conf.xml");
        QVERIFY(WriteFile(d.data + "conf.xml", whole.left(whole.size() / 2)));
    }
    if (backup != kNone)
        QVERIFY(d.WriteSealed("conf.xml.bak", backup));
    if (factory != kNone)
        QVERIFY(d.WriteFactory(factory));
    const QByteArray factoryBytes = ReadFile(d.app + "conf.xml.org");

    {
        CVeskConf vesk(d.app, d.data);
        QVERIFY(vesk.InitSucceeded());
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
            QCOMPARE(vesk.GetConfValue(it.key(), "<absent>"), it.value());
        // For rows that do not expect this key both sides read "<absent>", which proves that no
        // value of the changed file was mixed into settings taken from elsewhere.
        QCOMPARE(vesk.GetConfValue("edited", "<absent>").toString(),
                 expected.value("edited", "<absent>").toString());
        // Written back at once, with checksum and a backup of what was found.
        QCOMPARE(d.LoadConf(), AsText(expected));
        QCOMPARE(d.Check("conf.xml"), 1);
        QCOMPARE(d.Check("conf.xml.bak"), 1);
        QCOMPARE(ReadFile(d.data + "conf.xml.bak"), ReadFile(d.data + "conf.xml"));
        QCOMPARE(ReadFile(d.data + "conf.xml.bak.md5"), ReadFile(d.data + "conf.xml.md5"));
    }
    // Checked again outside the scope because the destructor may save; the file must still hold
    // the same settings and pass its checksum.
    QCOMPARE(d.LoadConf(), AsText(expected));
    QCOMPARE(d.Check("conf.xml"), 1);
    QCOMPARE(ReadFile(d.app + "conf.xml.org"), factoryBytes); // never written
}

void TestVeskConf::startUpLoadsPairsListsAndWidths()
{
    CConfFolders &d = *m_dirs;
    // The pixel count is set to 28, below the 32 default, so that the working spectrum's size can
    // only have come from this file.
    QVERIFY(d.WriteInit({{"pixel_count", "28"},
                         {"line_width_normal", "1.5"},
                         {"line_width_highlight", "4"},
                         {"ScanCount/v_0", "100"},
                         {"ScanCount/v_1", "500"},
                         {"ScanCountTest/v_0", "7"}}));
    QVERIFY(WritePairFile(d.app + "REF.DAT", 1000, 10));
    QVERIFY(WritePairFile(d.app + "ORG.DAT", 900, 20));
    QVERIFY(SaveXmlSettings({{"any", "1"}}, d.app + "device.xml", nullptr));

    CVeskConf vesk(d.app, d.data);
    QVERIFY(vesk.InitSucceeded());
    QCOMPARE(vesk.GetDeviceValue("any", 0).toInt(), 1);
    QCOMPARE(*vesk.refPair[1].raw.At(13), 1000u);
    QCOMPARE(*vesk.refPair[0].raw.At(13), 10u);
    QCOMPARE(*vesk.orgPair[1].raw.At(0), 900u);
    // Index 31 lies beyond the 28 pixels in use; the raw values are loaded for the file's further
    // rows as well.
    QCOMPARE(*vesk.orgPair[0].raw.At(31), 20u);
    QVERIFY(vesk.workingSpectrum);
    QCOMPARE(vesk.workingSpectrum->PixelCount(), 28);
    QCOMPARE(vesk.ScanCounts(false), (QList<int>{100, 500}));
    QCOMPARE(vesk.ScanCounts(true), QList<int>{7});
    QCOMPARE(vesk.normalWidth, 1.5f);
    QCOMPARE(vesk.highlightWidth, 4.0f);
    QCOMPARE(vesk.RefFileName(), d.app + "REF.DAT");
    QCOMPARE(vesk.OrgFileName(), d.app + "ORG.DAT");
    QCOMPARE(vesk.SpectraDir(), d.app + "spectra/");
    QCOMPARE(vesk.ConfPath(), d.data + "conf.xml");

    // A missing pair file leaves the pair cleared.
    QVERIFY(QFile::remove(d.app + "REF.DAT"));
    // The 1000 loaded at the start must not survive this second load. The pair goes back to raw 0
    // and normalized 0.5, the same state an object has when its Init failed.
    vesk.LoadRefPair();
    QCOMPARE(*vesk.refPair[1].raw.At(13), 0u);
    QCOMPARE(*vesk.refPair[1].normalized.At(13), 0.5f);
}

// No init file is written here, so each construction fails to initialise although a valid settings
// file and backup are present. Three runs are made because a start that touched the files could do
// its damage one step at a time, for example by replacing the backup first and the settings next.
void TestVeskConf::withoutInitNothingIsEverWritten()
{
    CConfFolders &d = *m_dirs;
    QVERIFY(d.WriteSealed("conf.xml", kUser));
    QVERIFY(d.WriteSealed("conf.xml.bak", kOld));
    const auto before = d.DataFiles();

    for (int run = 0; run < 3; ++run) {
        CVeskConf vesk(d.app, d.data);
        QVERIFY(!vesk.InitSucceeded());
        // Calling Init again with the same folders does not get round the refusal.
        QVERIFY(!vesk.Init(d.app, d.data));
        // Defaults everywhere, but a usable object.
        QCOMPARE(vesk.GetConfValue("show_table", 42).toInt(), 42);
        QCOMPARE(vesk.ShowTable(), 0);
        QCOMPARE(vesk.PixelCount(), 32);
        QVERIFY(vesk.workingSpectrum);
        QCOMPARE(vesk.workingSpectrum->PixelCount(), kMaxPixelCount);
        for (CSpectrum *s : {&vesk.refPair[0], &vesk.refPair[1], &vesk.orgPair[1]}) {
            QCOMPARE(s->PixelCount(), kMaxPixelCount);
            QCOMPARE(*s->raw.At(31), 0u);
            QCOMPARE(*s->normalized.At(0), 0.5f);
        }
        QCOMPARE(vesk.normalWidth, 2.0f);
        QCOMPARE(vesk.highlightWidth, 3.0f);

        // Each way to request a save is tried, and each has to report failure: SetValue through
        // LastSaveError, Save and SetSetting through their results.
        vesk.SetValue("show_table", 1, true);
        QVERIFY(!vesk.LastSaveError().isEmpty());
        QVERIFY(!vesk.Save());
        QVERIFY(!vesk.SetSetting(EKey::ShowTable, 1));
        vesk.CheckConfig(true);
    } // the destructor does not save either
    QCOMPARE(d.DataFiles(), before);
}

void TestVeskConf::emptyDirectoriesAreRefused()
{
    // The default constructor does not call Init, so both arguments can be checked separately.
    // After the refusals the object has no folder, and saving and reading text files fail too.
    CVeskConf vesk;
    QVERIFY(!vesk.Init(QString(), m_dirs->data));
    QVERIFY(!vesk.Init(m_dirs->app, QString()));
    QVERIFY(!vesk.Save());
    QString text;
    QVERIFY(!vesk.ReadTextFile("modelno", text));
}

void TestVeskConf::saveOnlyWhenAsked()
{
    CConfFolders &d = *m_dirs;
    QVERIFY(d.WriteInit({}));
    QVERIFY(d.WriteSealed("conf.xml", kUser));
    {
        CVeskConf vesk(d.app, d.data);
        // Taken after construction, because the start itself writes the file back and its bytes
        // may differ from those the test wrote.
        const QByteArray started = ReadFile(d.data + "conf.xml");
        vesk.SetValue("memory_only", 5, false);
        QCOMPARE(ReadFile(d.data + "conf.xml"), started);
        QCOMPARE(vesk.GetConfValue("memory_only", 0).toInt(), 5);
        vesk.SetValue("saved", "yes", true);
        QVERIFY(vesk.LastSaveError().isEmpty());
        const Map saved = d.LoadConf();
        QCOMPARE(saved.value("saved"), QVariant("yes"));
        QCOMPARE(saved.value("memory_only"), QVariant("5")); // the whole map is written
        QCOMPARE(d.Load(d.data + "conf.xml.bak").value("saved"), QVariant()); // previous version
        // Stored without asking for a save, so only the destructor can bring it to disk.
        vesk.SetValue("at_the_end", 1, false);
    }
    QCOMPARE(d.LoadConf().value("at_the_end"), QVariant("1")); // destruction saves
    QCOMPARE(d.Check("conf.xml"), 1);
}

// Saves asked for under a hold are one save when the last hold ends;
// without a save due, ending the hold writes nothing.
void TestVeskConf::heldSavesWriteOnceAtTheEnd()
{
    CConfFolders &d = *m_dirs;
    QVERIFY(d.WriteInit({}));
    QVERIFY(d.WriteSealed("conf.xml", kUser));
    CVeskConf vesk(d.app, d.data);
    CFaultyFileOps ops;
    // Sets the step count back to 0, so that Steps counts only the file operations from here on;
    // the checks for 0 further down rely on this.
    ops.Disarm();
    const QByteArray started = ReadFile(d.data + "conf.xml");
    {
        // Holds can be nested. The end of the inner one writes nothing, although two saves were
        // asked for under it, because the outer one is still in force.
        CVeskConf::CSaveHold outer(vesk);
        {
            CVeskConf::CSaveHold inner(vesk);
            vesk.SetValue("first", 1, true);
            QVERIFY(vesk.SetSetting(EKey::LastMapPath, "/maps"));
        }
        // Under a hold Save returns true without having written. Whether the settings really
        // reached the disk is known only from Release.
        QVERIFY(vesk.Save());
        vesk.SetValue("second", 2, true);
        QCOMPARE(ReadFile(d.data + "conf.xml"), started);
        QCOMPARE(ops.Steps(), 0);
        // Ends the last hold, so the saves collected since the outer one began are now written as
        // one, with the values set under the inner hold included.
        QVERIFY(outer.Release());
        const Map saved = d.LoadConf();
        QCOMPARE(saved.value("first"), QVariant("1"));
        QCOMPARE(saved.value("second"), QVariant("2"));
        QCOMPARE(saved.value("last_map_path"), QVariant("/maps"));
        QCOMPARE(d.Check("conf.xml"), 1);
        const int oneSave = ops.Steps();
        QVERIFY(oneSave > 0);
        // Released already: the end of the scope adds nothing.
        ops.Disarm();
    }
    QCOMPARE(ops.Steps(), 0);
    {
        CVeskConf::CSaveHold idle(vesk);
        vesk.SetValue("memory_only", 3, false);
    }
    QCOMPARE(ops.Steps(), 0);

    // The save made at the end reports its failure.
    CVeskConf::CSaveHold hold(vesk);
    vesk.SetValue("third", 3, true);
    // The disk fills up only after the value was set, so the failure can come from nothing but the
    // delayed write in Release.
    ops.SetFull(true);
    QVERIFY(!hold.Release());
    QVERIFY(!vesk.LastSaveError().isEmpty());
    ops.SetFull(false);
    // The failed Release still ended the hold, so this call writes at once, and "third", which had
    // stayed in memory, reaches the file.
    QVERIFY(vesk.Save());
    QCOMPARE(d.LoadConf().value("third"), QVariant("3"));
}

void TestVeskConf::noSaveFlagKeepsFiles()
{
    CConfFolders &d = *m_dirs;
    QVERIFY(d.WriteInit({}));
    QVERIFY(d.WriteSealed("conf.xml", kUser));
    QMap<QString, QByteArray> started;
    {
        CVeskConf vesk(d.app, d.data);
        started = d.DataFiles();
        // Set after the start has done its own writing. The flag also binds the destructor, which
        // is why the folder is compared once more after the scope.
        vesk.SetNoSave();
        vesk.SetValue("show_table", 0, true);
        QVERIFY(!vesk.Save());
        QVERIFY(!vesk.SetSetting(EKey::LastMapPath, "x"));
        QCOMPARE(vesk.LastMapPath(), QString("x")); // the slot still takes it
    }
    QCOMPARE(d.DataFiles(), started);
}

void TestVeskConf::directoryInPlaceOfFileFailsVisibly()
{
    CConfFolders &d = *m_dirs;
    QVERIFY(d.WriteInit({}));
    QVERIFY(d.WriteSealed("conf.xml.bak", kUser));
    // Gives the directory that takes the place of conf.xml a checksum file beside it, as a sealed
    // settings file would have.
    QVERIFY(WriteFile(d.data + "conf.xml.md5", ReadFile(d.data + "conf.xml.bak.md5")));
    QVERIFY(QDir().mkpath(d.data + "conf.xml"));
    const auto before = d.DataFiles();
    {
        CVeskConf vesk(d.app, d.data);
        QVERIFY(vesk.InitSucceeded());
        // Initialising succeeds, as it depends on the init file; only the saves fail, and they
        // leave the folder's files unchanged, including the good backup.
        QVERIFY(!vesk.Save());
        QVERIFY(!vesk.LastSaveError().isEmpty());
        vesk.SetValue("x", 1, true);
        QVERIFY(!vesk.LastSaveError().isEmpty());
        QVERIFY(!vesk.SetSetting(EKey::ShowTable, 1));
        QCOMPARE(d.DataFiles(), before);
    }
    QCOMPARE(d.DataFiles(), before);

    // Once the folder is gone the next start gets the settings back.
    QVERIFY(QDir(d.data + "conf.xml").removeRecursively());
    // The settings file is now absent while a valid backup exists, a combination the startUp table
    // does not contain. The backup is restored and written out as the new conf.xml.
    CVeskConf vesk(d.app, d.data);
    QCOMPARE(vesk.GetConfValue("last_template", "").toString(), QString("Mine"));
    QCOMPARE(d.LoadConf(), kUser);
}

// A "conf.xml" the operator cannot read (its permissions) is not known to be
// damaged: it is neither restored from the backup or the factory copy nor
// written over, and the reason is there to be told. Read through the file
// seam: the tests run as root, which reads whatever the permissions say.
void TestVeskConf::unreadableFileIsToldAndKept()
{
    CConfFolders &d = *m_dirs;
    QVERIFY(d.WriteInit({}));
    QVERIFY(d.WriteSealed("conf.xml", kUser));
    QVERIFY(d.WriteSealed("conf.xml.bak", kOld));
    QVERIFY(d.WriteFactory(kFactory));
    const auto before = d.DataFiles();
    {
        CFaultyFileOps ops;
        // Set before the object is constructed, so that the first read at the start already fails.
        ops.SetUnreadable("conf.xml");
        CVeskConf vesk(d.app, d.data);
        // The init file can still be read, so the object counts as initialised. The trouble with
        // the settings is reported separately, through ConfReadError.
        QVERIFY(vesk.InitSucceeded());
        QCOMPARE(d.DataFiles(), before);
        QVERIFY2(vesk.ConfReadError().contains(d.data + "conf.xml"),
                 qPrintable(vesk.ConfReadError()));
        // Neither the backup's nor the factory's values stand in for it.
        QCOMPARE(vesk.GetConfValue("last_template", "<absent>").toString(), QString("<absent>"));
        vesk.SetValue("show_table", 4, true);
        QVERIFY2(vesk.LastSaveError().contains(d.data + "conf.xml"),
                 qPrintable(vesk.LastSaveError()));
        vesk.CheckConfig(true); // the reload of the settings
        QVERIFY(!vesk.ConfReadError().isEmpty());
        QCOMPARE(d.DataFiles(), before);
    }
    QCOMPARE(d.DataFiles(), before); // nor at the end

    // Readable again, the next start has the operator's settings.
    CVeskConf vesk(d.app, d.data);
    QVERIFY(vesk.ConfReadError().isEmpty());
    QCOMPARE(vesk.GetConfValue("last_template", "").toString(), QString("Mine"));
    QCOMPARE(d.LoadConf(), kUser);
}

void TestVeskConf::fullDiskKeepsLastSealedFile()
{
    CConfFolders &d = *m_dirs;
    QVERIFY(d.WriteInit({}));
    QVERIFY(d.WriteSealed("conf.xml", kUser));
    CVeskConf vesk(d.app, d.data);
    const QByteArray sealed = ReadFile(d.data + "conf.xml");
    {
        // Writes beyond 4096 bytes fail while this object lives, and the value below alone has
        // 20000 characters, so the new file cannot be completed.
        CFileSizeLimit limit(4096);
        vesk.SetValue("big", QString(20000, QLatin1Char('x')), true);
        // The operator is told which file and why.
        QVERIFY2(vesk.LastSaveError().contains(d.data + "conf.xml")
                     && vesk.LastSaveError().contains("File too large"),
                 qPrintable(vesk.LastSaveError()));
        vesk.SetValue("big2", "y", true); // a second failure must not replace the backup
        QVERIFY(!vesk.LastSaveError().isEmpty());
    }
    QCOMPARE(ReadFile(d.data + "conf.xml"), sealed);
    QCOMPARE(d.Check("conf.xml"), 1);
    QCOMPARE(d.Check("conf.xml.bak"), 1);
    QCOMPARE(ReadFile(d.data + "conf.xml.bak"), sealed);

    // With room again the next save writes everything; the backup is still
    // the last sealed version.
    QVERIFY(vesk.Save());
    QCOMPARE(d.LoadConf().value("big").toString().size(), 20000);
    QCOMPARE(d.Check("conf.xml"), 1);
    QCOMPARE(ReadFile(d.data + "conf.xml.bak"), sealed);
}

void TestVeskConf::operatorNamesInKeysSurviveARestart()
{
    CConfFolders &d = *m_dirs;
    QVERIFY(d.WriteInit({}));
    QVERIFY(d.WriteSealed("conf.xml", kUser));
    Map written;
    {
        CVeskConf vesk(d.app, d.data);
        // These names cannot serve directly as XML element names: "01" starts with a digit and
        // "Dev 1" contains a space. They have to be encoded on writing and come back unchanged on
        // reading.
        vesk.SetValue(DeviceLastModelKey("01"), "PLS", true);
        vesk.SetValue(DeviceLastModelKey("Dev 1"), "gryT", true);
        vesk.SetValue(NetSettingKey("Det 1", "scan_speed"), 4, true);
        // "Settings" is also the name of the element the file begins with, so as a part of a key
        // it must not be mistaken for the document's own.
        vesk.SetValue("a/Settings/b", "inner", true);
        QVERIFY(vesk.SetStringList(kListUserGroups, {"My Group", "01", "Settings"}, true));
        QVERIFY(vesk.SetStringList(kListCurrentGroups, {"My Group", "01"}, true));
        vesk.SetValue(UserGroupSampleKey("My Group", 0), "PP1.SPC", true);
        vesk.SetValue(UserGroupSampleKey("01", 0), "PE2.SPC", true);
        vesk.SetValue("last_device", "Dev 1", true);
        QVERIFY(vesk.LastSaveError().isEmpty());
        // Taken while the object lives; comparing with it after the second start shows that
        // neither the destructor nor the loading altered a key.
        written = d.LoadConf();
    }
    QCOMPARE(d.Check("conf.xml"), 1);
    CVeskConf vesk(d.app, d.data);
    QCOMPARE(d.LoadConf(), written);
    // The keys are spelled out here instead of built by the helper functions, so a change in the
    // format, which would orphan settings already stored, is noticed.
    QCOMPARE(vesk.GetConfValue("01_last_model", "").toString(), QString("PLS"));
    QCOMPARE(vesk.GetConfValue("Dev 1_last_model", "").toString(), QString("gryT"));
    QCOMPARE(vesk.GetConfValue("net-Det 1/scan_speed", 0).toInt(), 4);
    QCOMPARE(vesk.GetConfValue("a/Settings/b", "").toString(), QString("inner"));
    QStringList groups;
    vesk.GetStringList(kListUserGroups, groups, false);
    QCOMPARE(groups, (QStringList{"My Group", "01", "Settings"}));
    QStringList found;
    // The sample is looked up without its extension: "PE2" finds the stored "PE2.SPC", which
    // belongs to group "01" only.
    vesk.GroupsContainingSample(found, "PE2");
    QCOMPARE(found, QStringList{"01"});
    // Every other setting intact.
    for (auto it = kUser.constBegin(); it != kUser.constEnd(); ++it)
        QCOMPARE(vesk.GetConfValue(it.key(), "<absent>"), it.value());
}

void TestVeskConf::removeWithPrefixIgnoresCase()
{
    // Init is not called, so this works on the settings in memory alone.
    CVeskConf vesk;
    for (const char *key :
         {"modify/mod_0", "MODIFY/mod_1", "Modify/x/y", "a/modify/b", "modify", "modifyer"})
        vesk.SetValue(key, 1, false);
    // Removes keys that start with the prefix in upper or lower case, and also the bare key
    // "modify" without the slash. "a/modify/b" has the text in the middle and "modifyer" lacks the
    // slash, so both stay.
    vesk.RemoveWithPrefix("modify/");
    for (const char *gone : {"modify/mod_0", "MODIFY/mod_1", "Modify/x/y", "modify"})
        QVERIFY2(!vesk.HasConfValue(gone), gone);
    QVERIFY(vesk.HasConfValue("a/modify/b"));
    QVERIFY(vesk.HasConfValue("modifyer"));
}

void TestVeskConf::exceedsReference_data()
{
    QTest::addColumn<int>("calPixel"); // -1000: not set
    QTest::addColumn<unsigned>("value");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<bool>("expected");
    // The reference is 1000 in each row. The strict limit lies 150 above it, so 1150 still passes
    // and 1151 is the first value to exceed it.
    QTest::newRow("strict at limit") << -1000 << 1150u << true << false;
    QTest::newRow("strict above") << -1000 << 1151u << true << true;
    // With strict off the limit lies below the reference, at 1000 - 50 = 950, and again the limit
    // itself still passes.
    QTest::newRow("lenient at limit") << -1000 << 950u << false << false;
    QTest::newRow("lenient above") << -1000 << 951u << false << true;
    QTest::newRow("last pixel") << 31 << 1151u << true << true;
    QTest::newRow("first pixel") << 0 << 1151u << true << true;
    // Index 32 is the first one past the last pixel, 31. The value is far above both limits, so
    // the answer false can only come from the range check.
    QTest::newRow("pixel beyond the room") << 32 << 4000000000u << true << false;
    QTest::newRow("far beyond") << 100000 << 4000000000u << false << false;
    // Here -1 is written to the init file as a real setting, unlike -1000, which leaves the key
    // out.
    QTest::newRow("negative pixel") << -1 << 4000000000u << false << false;
}

void TestVeskConf::exceedsReference()
{
    QFETCH(int, calPixel);
    QFETCH(unsigned, value);
    QFETCH(bool, strict);
    QFETCH(bool, expected);
    CConfFolders &d = *m_dirs;
    Map init;
    // Without the key the comparison uses pixel 13, the default.
    if (calPixel != -1000)
        init.insert("cal_pixel", QString::number(calPixel));
    QVERIFY(d.WriteInit(init));
    QVERIFY(WritePairFile(d.app + "REF.DAT", 1000, 10));
    CVeskConf vesk(d.app, d.data);
    CSpectrum spectrum;
    spectrum.raw.Fill(value);
    QCOMPARE(vesk.ExceedsReference(&spectrum, strict), expected);
    // A null spectrum counts as not exceeding, whichever limit is asked for.
    QVERIFY(!vesk.ExceedsReference(nullptr, strict));
}

void TestVeskConf::exceedsReferenceLimitsReadOnce()
{
    CConfFolders &d = *m_dirs;
    QVERIFY(d.WriteInit({}));
    QVERIFY(WritePairFile(d.app + "REF.DAT", 1000, 10));
    CSpectrum spectrum;
    spectrum.raw.Fill(1100);
    {
        CVeskConf vesk(d.app, d.data);
        // This first strict call reads the limit and the pixel: 1000 + 150 = 1150 at pixel 13, so
        // 1100 passes.
        QVERIFY(!vesk.ExceedsReference(&spectrum, true));
        QVERIFY(vesk.SetInitValue("max_light", 0));
        // Pixel 40 is out of range and would turn each answer into false. The true from the
        // lenient call below therefore proves that pixel 13 is still in use.
        QVERIFY(vesk.SetInitValue("cal_pixel", 40));
        QVERIFY(!vesk.ExceedsReference(&spectrum, true)); // still 150 at pixel 13
        QVERIFY(vesk.ExceedsReference(&spectrum, false)); // max_light2 not read before
    }
    CVeskConf next(d.app, d.data); // the next start sees the new values
    QCOMPARE(next.GetInitValue("max_light", 0).toInt(), 0);
    QVERIFY(!next.ExceedsReference(&spectrum, true)); // pixel 40 is out of range
}

void TestVeskConf::pixelCountFollowsInitMapAtOnce()
{
    CConfFolders &d = *m_dirs;
    QVERIFY(d.WriteInit({{"line_width_normal", "2.5"}}));
    CVeskConf vesk(d.app, d.data);
    QCOMPARE(vesk.PixelCount(), 32);
    QVERIFY(vesk.SetInitValue("pixel_count", 16));
    QCOMPARE(vesk.PixelCount(), 16);
    // Unlike the pixel count, the line width was copied into its member when the object was
    // initialised, so the new value does not show in this object.
    QVERIFY(vesk.SetInitValue("line_width_normal", 9));
    QCOMPARE(vesk.normalWidth, 2.5f);
    QCOMPARE(d.Load(d.app + "init_wqm.xml").value("pixel_count"), QVariant("16"));
    // The init file is written without a checksum file, in contrast to the settings.
    QVERIFY(!QFile::exists(d.app + "init_wqm.xml.md5"));
}

void TestVeskConf::loadSpectrumFile()
{
    CConfFolders &d = *m_dirs;
    QVERIFY(d.WriteInit({{"pixel_count", "8"}}));
    CVeskConf vesk(d.app, d.data);
    QByteArray text;
    for (int i = 0; i < 8; ++i)
        text += QByteArray::number(100 + i) + "\t0.250000\n";
    QVERIFY(WriteFile(d.data + "a.SPC", text));

    QVERIFY(!vesk.LoadSpectrumFile(d.data + "missing.SPC"));
    // A failed load returns null and adds nothing to the list of spectra.
    QVERIFY(vesk.empty());
    // Has to be asked for before loading: it gives the colour that the next spectrum to be added
    // will get.
    const QColor next = vesk.ColorForIndex(-1);
    // The caller owns the spectrum, while vesk keeps a plain pointer to it in its list.
    std::unique_ptr<CSpectrum> spectrum(vesk.LoadSpectrumFile(d.data + "a.SPC"));
    QVERIFY(spectrum);
    QCOMPARE(vesk.size(), size_t(1));
    QCOMPARE(vesk.front(), spectrum.get());
    QCOMPARE(spectrum->PixelCount(), 8);
    QCOMPARE(*spectrum->raw.At(7), 107u);
    QCOMPARE(spectrum->color, next);
    // Takes the pointer out of the list without deleting the spectrum. The unique_ptr is destroyed
    // before vesk and would otherwise leave a dangling entry there.
    vesk.Remove(spectrum.get());
}

void TestVeskConf::currentConfiguration()
{
    QCOMPARE(CVeskConf::Current(), nullptr);
    {
        CVeskConf first;
        QCOMPARE(CVeskConf::Current(), &first);
        {
            // The newest object becomes the current one. When it ends the pointer turns null and
            // does not go back to first, although that one is still alive.
            CVeskConf second;
            QCOMPARE(CVeskConf::Current(), &second);
        }
        // No pointer to a destroyed object is left behind.
        QCOMPARE(CVeskConf::Current(), nullptr);
        CVeskConf::ResetCurrent();
        QCOMPARE(CVeskConf::Current(), nullptr);
    }
    QCOMPARE(CVeskConf::Current(), nullptr);
}

void TestVeskConf::oneWriterPerFolder_data()
{
    QTest::addColumn<QString>("holder"); // of the lock when the second object starts
    QTest::newRow("a live settings object") << "live";
    QTest::newRow("one that has ended") << "ended";
    QTest::newRow("a process that crashed") << "crashed";
    QTest::newRow("a process cut off making its lock") << "torn";
    QTest::newRow("a process that crashed, the disk full") << "crashed, full";
}

// Two windows of the program on one data folder: the second settings object
// is told the folder is another's and writes nothing there, neither while
// it lives nor when it goes; a lock whose process has gone is taken over.
void TestVeskConf::oneWriterPerFolder()
{
    QFETCH(QString, holder);
    CConfFolders &d = *m_dirs;
    QVERIFY(d.WriteInit({}));
    QVERIFY(d.WriteSealed("conf.xml", kUser));
    const QString lockPath = d.data + "conf.xml.lock";
    // Constructed normally, so it takes the lock and brings the folder into its regular state
    // before the situation for the second object is set up.
    auto first = std::make_unique<CVeskConf>(d.app, d.data);
    QVERIFY(first->HeldElsewhere().isEmpty());
    QVERIFY(QFile::exists(lockPath));
    if (holder != QLatin1String("live"))
        first.reset();
    // The lock file is there only as long as its holder: ending the first object has removed it,
    // so the cases below can put their own in its place.
    QVERIFY(QFile::exists(lockPath) == (holder == QLatin1String("live")));
    const bool full = holder.endsWith(QLatin1String(", full"));
    if (holder.startsWith(QLatin1String("crashed"))) {
        // The lock as a process leaves it when it is killed, its pid one
        // that no process has (above any pid the system hands out).
        QLockFile probe(lockPath);
        QVERIFY(probe.tryLock(0));
        // Must be read before unlock, which deletes the file. Only the first line, the process id,
        // is exchanged, so the rest still describes a lock made on this machine.
        QList<QByteArray> lines = ReadFile(lockPath).split('\n');
        probe.unlock();
        lines[0] = "2147483600";
        QVERIFY(WriteFile(lockPath, lines.join('\n')));
    }
    // Created, but ended before it named its process.
    if (holder == QLatin1String("torn"))
        QVERIFY(WriteFile(lockPath, QByteArray()));
    // Installed after the first object was constructed, so the recorded sleeps are those of the
    // second one.
    FakeTimers timers;
    // The holder's save caught between its new file and the seal, its
    // temporary beside it: a start that checked or cleaned would write.
    QVERIFY(d.WriteUnsealed("conf.xml", With(kUser, "show_table", "7")));
    QVERIFY(WriteFile(d.data + "conf.xml.Ab12Cd", "<Settings>"));
    const QMap<QString, QByteArray> before = d.DataFiles();

    if (full) {
        // No room for a file of a few bytes: the lock cannot be taken over
        // the usual way (a second lock file) nor made anew. The crashed
        // process's lock goes all the same; the folder is used unlocked.
        std::unique_ptr<CVeskConf> second;
        {
            // Covers the construction only. The second object outlives this scope, so its
            // destructor works without the limit.
            CFileSizeLimit noRoom(8);
            second = std::make_unique<CVeskConf>(d.app, d.data);
        }
        QVERIFY(second->HeldElsewhere().isEmpty());
        QVERIFY(!QFile::exists(lockPath));
        QVERIFY(!QFile::exists(lockPath + ".rmlock"));
        return;
    }
    auto second = std::make_unique<CVeskConf>(d.app, d.data);
    QVERIFY(second->InitSucceeded());
    if (holder != QLatin1String("live")) {
        QVERIFY(second->HeldElsewhere().isEmpty());
        // Having taken the lock, the start may clean up, and the leftover temporary file is gone.
        // With a live holder the same file has to stay, as the comparison with "before" shows
        // further down.
        QVERIFY(!QFile::exists(d.data + "conf.xml.Ab12Cd"));
        second->SetValue("show_table", 9, true);
        QVERIFY2(second->LastSaveError().isEmpty(), qPrintable(second->LastSaveError()));
        QCOMPARE(d.LoadConf().value("show_table"), QVariant("9"));
        QVERIFY(ReadFile(lockPath).startsWith(QByteArray::number(QCoreApplication::applicationPid())
                                              + '\n'));
        // Only a lock that names no process is given a moment to name one.
        QCOMPARE(timers.sleeps.size(), size_t(holder == QLatin1String("torn") ? 1 : 0));
        return;
    }
    // Both objects live in this process, so the holder's id is our own. The text stops before the
    // machine's name, which differs from one computer to another, and is therefore compared as a
    // beginning only.
    const QString told = QStringLiteral("The settings in %1 are in use by another window of this "
                                        "program (process %2 on ")
                             .arg(d.data)
                             .arg(QCoreApplication::applicationPid());
    QVERIFY2(second->HeldElsewhere().startsWith(told), qPrintable(second->HeldElsewhere()));
    // The 7 comes from the file whose checksum does not match yet; the second object reads it but
    // does not repair or seal it.
    QCOMPARE(second->GetConfValue("show_table", 0).toInt(), 7); // it reads what is there
    second->SetValue("show_table", 9, true);
    QVERIFY2(second->LastSaveError().startsWith(told), qPrintable(second->LastSaveError()));
    QVERIFY(!second->SetSetting(EKey::LastMapPath, "x"));
    QVERIFY(!second->Save());
    second->CheckConfig(true);
    // The lock names a running process, so the second object gives up at once without waiting.
    QVERIFY(timers.sleeps.empty());
    QCOMPARE(d.DataFiles(), before);
    // Ending the refused object neither saves its values nor removes the lock, which belongs to
    // the first.
    second.reset();
    QCOMPARE(d.DataFiles(), before);
    // The holder keeps its lock and its saves.
    QVERIFY(QFile::exists(lockPath));
    first->SetValue("show_table", 8, true);
    QVERIFY2(first->LastSaveError().isEmpty(), qPrintable(first->LastSaveError()));
    QCOMPARE(d.LoadConf().value("show_table"), QVariant("8"));
    first.reset();
    QVERIFY(!QFile::exists(lockPath));
}

#include "tst_veskconf.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestVeskConf)
