/*
 * Checks how CVeskConf turns stored text into typed settings, driven by a key table that gives the
 * file and type of a key. A test first writes "init_wqm.xml" and, where needed, "conf.xml" into
 * its own folders, then builds CVeskConf on them and compares what it reads. The tests tell apart
 * slots that hold their value until the next start, keys looked up anew at each call, and init
 * values taken once. Building a second CVeskConf on the same folders plays the next program start.
 */
#include "core/settingskeys.h"
#include "core/veskconf.h"
#include "tests/support/conffolders.h"

#include <QSet>
#include <QtTest>
#include <memory>

namespace ZERAK_TEST_UNIT {

using Map = QSettings::SettingsMap;

// Qt Test runs init() before and cleanup() after each test function, and around each row of a
// data-driven one. So files written for one row are not there for the next.
class TestSettingsKeys : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void catalogueIsConsistent();
    void defaults_data();
    void defaults();
    void valuesFromTheFiles_data();
    void valuesFromTheFiles();
    void slotKeepsItsValueUntilNextStart();
    void reloadLeavesSlotsButNotEachCallKeys();
    void onceValuesTakeEffectAtNextStart();
    void eachInstanceStartsClean();
    void keysBuiltFromNames();

private:
    std::unique_ptr<CConfFolders> m_dirs;
};

void TestSettingsKeys::init()
{
    m_dirs.reset(new CConfFolders);
    QVERIFY(m_dirs->IsValid());
}

// A failing QVERIFY or QCOMPARE only returns from the test function, so teardown at a test's end
// would be skipped; here it still runs. The CVeskConf objects are locals of the tests and already
// destroyed when their folders go.
void TestSettingsKeys::cleanup()
{
    m_dirs.reset();
    CVeskConf::ResetCurrent();
}

void TestSettingsKeys::catalogueIsConsistent()
{
    QSet<QString> keys;
    for (const SSettingsKey &k : kSettingsKeys) {
        const QString key = QString::fromLatin1(k.key);
        QVERIFY2(!keys.contains(key), k.key);
        keys.insert(key);
        // A table key must already be in normalised form, or a lookup by the normalised text could
        // not match its entry.
        QCOMPARE(NormalizeSettingsKey(key), key);
    }
    // The keyed cache slots of the configuration object.
    QCOMPARE(kIntSlotCount, 16);
    QCOMPARE(kFloatSlotCount, 2);
    QCOMPARE(kTextSlotCount, 11);
    QSet<int> used;
    // kSettingSlot runs parallel to kSettingsKeys: entry i belongs to key i, and a negative number
    // means the key has no slot. Reordering one table without the other would hand slots to the
    // wrong keys.
    for (size_t i = 0; i < kSettingsKeys.size(); ++i) {
        if (kSettingSlot[i] < 0)
            continue;
        // Slot numbers are counted per type, so the type goes into the id: slot 4 of type value 1
        // gives 104, slot 4 of type value 2 gives 204. This stays unambiguous while slots are
        // below 100; the largest count here is 16.
        const int id = int(kSettingsKeys[i].type) * 100 + kSettingSlot[i];
        QVERIFY(!used.contains(id));
        used.insert(id);
    }
    // 16 + 2 + 11 = 29: as ids cannot repeat, the keys with a slot match the three counts above.
    // Adding a slot means raising its count and this total together.
    QCOMPARE(used.size(), 29);
}

void TestSettingsKeys::defaults_data()
{
    QTest::addColumn<EKey>("key");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("pixel_count") << EKey::PixelCount << QVariant(32);
    QTest::newRow("cal_pixel") << EKey::CalPixel << QVariant(13);
    QTest::newRow("max_light2") << EKey::MaxLight2 << QVariant(-50);
    QTest::newRow("display_max_range") << EKey::DisplayMaxRange << QVariant(3400);
    QTest::newRow("spi_speed") << EKey::SpiSpeed << QVariant(24000000);
    QTest::newRow("calibration_measure_count_ref")
        << EKey::CalibrationMeasureCountRef << QVariant(5000);
    QTest::newRow("end_position_mm_y") << EKey::EndPositionMmY << QVariant(330);
    QTest::newRow("max_mm_y") << EKey::MaxMmY << QVariant(331);
    QTest::newRow("show_cursor") << EKey::ShowCursor << QVariant(false);
    QTest::newRow("enable_buttons") << EKey::EnableButtons << QVariant(true);
    QTest::newRow("netfile") << EKey::NetFile << QVariant("vesk.xml");
    QTest::newRow("netdir") << EKey::NetDir << QVariant("");
    QTest::newRow("pins/takt") << EKey::PinTakt << QVariant("P8_14");
    QTest::newRow("pins/sleep") << EKey::PinSleep << QVariant("");
    QTest::newRow("pins/step_enable") << EKey::PinStepEnable << QVariant("P9_13");
    QTest::newRow("measure_beep") << EKey::MeasureBeep << QVariant(1);
    QTest::newRow("bandwidth_limit") << EKey::BandwidthLimit << QVariant(5);
    QTest::newRow("last_line_width") << EKey::LastLineWidth << QVariant(3.0f);
    QTest::newRow("last_export_save_name") << EKey::LastExportSaveName << QVariant("measurement");
    QTest::newRow("last_template") << EKey::LastTemplate << QVariant("Default");
    QTest::newRow("last_model") << EKey::LastModel << QVariant("gryT");
    QTest::newRow("autosave_filename") << EKey::AutosaveFilename << QVariant("{n}-{d}-{t}");
    QTest::newRow("show_save_warning") << EKey::ShowSaveWarning << QVariant(true);
    QTest::newRow("pls/hitquality") << EKey::PlsHitQuality << QVariant(90);
}

void TestSettingsKeys::defaults()
{
    // An "init_wqm.xml" with the root only, and a first start.
    QFETCH(EKey, key);
    QFETCH(QVariant, expected);
    QVERIFY(m_dirs->WriteInit({}));
    CVeskConf vesk(m_dirs->app, m_dirs->data);
    QVERIFY(vesk.InitSucceeded());
    QCOMPARE(vesk.Setting(key), expected);
    QCOMPARE(vesk.Setting(key), expected); // a cached value reads the same
    QCOMPARE(vesk.normalWidth, 2.0f);
    QCOMPARE(vesk.highlightWidth, 3.0f);
}

void TestSettingsKeys::valuesFromTheFiles_data()
{
    QTest::addColumn<EKey>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("init int") << EKey::DisplayMaxRange << "3000" << QVariant(3000);
    // Text that is no number gives 0 and not the default: a missing "spec_slots" reads as 80, as
    // onceValuesTakeEffectAtNextStart() shows.
    QTest::newRow("init int, not a number") << EKey::SpecSlots << "many" << QVariant(0);
    QTest::newRow("init bool word") << EKey::ShowCursor << "true" << QVariant(true);
    QTest::newRow("init bool digit") << EKey::EnableButtons << "0" << QVariant(false);
    QTest::newRow("init text") << EKey::PinSleep << "P9_12" << QVariant("P9_12");
    QTest::newRow("conf slot int") << EKey::ShowTable << "1" << QVariant(1);
    QTest::newRow("conf slot float") << EKey::LastTextFactor << "1.25" << QVariant(1.25f);
    QTest::newRow("conf slot text") << EKey::LastMapName << "map 1" << QVariant("map 1");
    QTest::newRow("conf each call") << EKey::PlsHitDifference << "15" << QVariant(15);
}

void TestSettingsKeys::valuesFromTheFiles()
{
    QFETCH(EKey, key);
    QFETCH(QString, stored);
    QFETCH(QVariant, expected);
    const SSettingsKey &info = SettingsKeyInfo(key);
    if (info.file == ESettingsFile::Init) {
        QVERIFY(m_dirs->WriteInit({{info.key, stored}}));
    } else {
        QVERIFY(m_dirs->WriteInit({}));
        QVERIFY(m_dirs->WriteSealed("conf.xml", {{"veskver", "2"}, {info.key, stored}}));
    }
    CVeskConf vesk(m_dirs->app, m_dirs->data);
    QCOMPARE(vesk.Setting(key), expected);
}

void TestSettingsKeys::slotKeepsItsValueUntilNextStart()
{
    QVERIFY(m_dirs->WriteInit({}));
    {
        // The inner block destroys this object before `next` is built on the same folders, so
        // whatever `next` reads must have come from disk.
        CVeskConf vesk(m_dirs->app, m_dirs->data);
        QCOMPARE(vesk.ShowTable(), 0);
        QVERIFY(vesk.SetSetting(EKey::ShowTable, 1));
        QCOMPARE(vesk.ShowTable(), 1);
        // SetSetting() changes the slot and the file in one step. The file keeps text, so the
        // number 1 comes back as "1".
        QCOMPARE(m_dirs->LoadConf().value("show_table"), QVariant("1"));

        // Changed by another way: the slot does not see it.
        vesk.SetValue("show_table", 7, true);
        QCOMPARE(vesk.ShowTable(), 1);
        QCOMPARE(vesk.GetConfValue("show_table", 0).toInt(), 7);

        // Each-call keys see every change.
        vesk.SetValue("pls/hitquality", 70, false);
        QCOMPARE(vesk.IntSetting(EKey::PlsHitQuality), 70);

        QVERIFY(vesk.SetSetting(EKey::LastLineWidth, 1.5));
        QCOMPARE(vesk.FloatSetting(EKey::LastLineWidth), 1.5f);
        QVERIFY(vesk.SetSetting(EKey::LastSpecSavePath, "C:/x"));
        QCOMPARE(vesk.LastSpecSavePath(), QString("C:/x"));
        QVERIFY(!vesk.SetSetting(EKey::CalPixel, 3)); // "init_wqm.xml" is never written
    }
    CVeskConf next(m_dirs->app, m_dirs->data);
    // The 7 written past the slot wins, so the old object did not write its slot value 1 back when
    // it was destroyed.
    QCOMPARE(next.ShowTable(), 7);
    QCOMPARE(next.LastSpecSavePath(), QString("C:/x"));
    QCOMPARE(next.FloatSetting(EKey::LastLineWidth), 1.5f);
}

void TestSettingsKeys::reloadLeavesSlotsButNotEachCallKeys()
{
    QVERIFY(m_dirs->WriteInit({}));
    QVERIFY(m_dirs->WriteSealed("conf.xml",
                                {{"veskver", "2"}, {"show_graphic", "1"}, {"last_model", "A"}}));
    CVeskConf vesk(m_dirs->app, m_dirs->data);
    QCOMPARE(vesk.ShowGraphic(), 1);
    QCOMPARE(vesk.TextSetting(EKey::LastModel), QString("A"));

    // Another program changes the file; "Reload Config".
    QVERIFY(m_dirs->WriteSealed("conf.xml",
                                {{"veskver", "2"}, {"show_graphic", "0"}, {"last_model", "PLS"}}));
    vesk.CheckConfig(true);
    // Both keys changed in the same file and the same reload. ShowGraphic has a slot filled with 1
    // and keeps it, while LastModel is looked up at each call and moves from "A" to "PLS".
    QCOMPARE(vesk.ShowGraphic(), 1);
    QCOMPARE(vesk.TextSetting(EKey::LastModel), QString("PLS"));
}

void TestSettingsKeys::onceValuesTakeEffectAtNextStart()
{
    QVERIFY(m_dirs->WriteInit({{"quickmap_width", "200"}, {"warmup_after_sleep", "4"}}));
    {
        CVeskConf vesk(m_dirs->app, m_dirs->data);
        QCOMPARE(vesk.IntSetting(EKey::QuickmapWidth), 200);
        QCOMPARE(vesk.IntSetting(EKey::WarmupAfterSleep), 4);
        // Both calls succeed, but only one shows at once: QuickmapWidth was taken at start-up and
        // stays 200, WarmupAfterSleep is looked up again and gives 6. The change lives in memory,
        // since the init file is never written.
        QVERIFY(vesk.SetInitValue("quickmap_width", 300));
        QVERIFY(vesk.SetInitValue("warmup_after_sleep", 6));
        QCOMPARE(vesk.IntSetting(EKey::QuickmapWidth), 200);
        QCOMPARE(vesk.IntSetting(EKey::WarmupAfterSleep), 6);

        // The file itself is read only at start-up.
        QVERIFY(m_dirs->WriteInit({{"warmup_after_sleep", "9"}, {"spec_slots", "5"}}));
        QCOMPARE(vesk.IntSetting(EKey::WarmupAfterSleep), 6);
        QCOMPARE(vesk.IntSetting(EKey::SpecSlots), 80);
    }
    CVeskConf next(m_dirs->app, m_dirs->data);
    QCOMPARE(next.IntSetting(EKey::WarmupAfterSleep), 9);
    QCOMPARE(next.IntSetting(EKey::SpecSlots), 5);
}

void TestSettingsKeys::eachInstanceStartsClean()
{
    CConfFolders other;
    QVERIFY(m_dirs->WriteInit({{"lcd_dim_value", "3"}}));
    QVERIFY(other.WriteInit({{"lcd_dim_value", "8"}, {"show_table", "1"}}));
    QVERIFY(other.WriteSealed("conf.xml", {{"veskver", "2"}, {"show_table", "1"}}));
    CVeskConf first(m_dirs->app, m_dirs->data);
    QCOMPARE(first.LcdDimValue(), 3);
    QCOMPARE(first.ShowTable(), 0);
    CVeskConf second(other.app, other.data);
    QCOMPARE(second.LcdDimValue(), 8);
    QCOMPARE(second.ShowTable(), 1);
    // Read again after `second` was built with 8. Both objects are alive here, so a slot shared
    // between instances would now give 8 instead of 3.
    QCOMPARE(first.LcdDimValue(), 3);
}

// These strings are the stored key names, so a changed pattern would make values saved under the
// old names unreachable. Numbers are written without padding (3 gives "Grp_3"), while text parts
// go in as given: "01" keeps its zero and "My Group" its space.
void TestSettingsKeys::keysBuiltFromNames()
{
    QCOMPARE(PolymerGroupKey(3), QString("Groups/Grp_3"));
    QCOMPARE(UserGroupSampleKey("My Group", 2), QString("pls/grp/My Group/spc_2"));
    QCOMPARE(DeviceLastModelKey("01"), QString("01_last_model"));
    QCOMPARE(NetSettingKey("gryT", "scan_speed"), QString("net-gryT/scan_speed"));
    QCOMPARE(WindowPosKey("main"), QString("WindowPos_main"));
    QCOMPARE(MaterialColorKey(12), QString("MaterialColor_12"));
    QCOMPARE(ModifierKey(0), QString("modify/mod_0"));
    QCOMPARE(RelayNameKey(1), QString("relais/relais_1/name"));
    QCOMPARE(RelayPinKey(1, 2), QString("relais/relais_1/pins/pin_2"));
    QCOMPARE(RelayMaterialKey(1, 0), QString("relais/relais_1/materials/material_0"));
    QCOMPARE(RelayUserGroupKey(1, 0), QString("relais/relais_1/plsgroups/plsgrp_0"));
}

#include "tst_settingskeys.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestSettingsKeys)
