/*
 * Ties each EKey at compile time to its key text, file, type, read kind and default, with the EKey
 * value serving as the index of its row. SettingsKeyInfo looks a row up, and SettingDefault and
 * ConvertSetting use its type to produce a matching QVariant. The cache slot numbers and the slot
 * counts are derived from the same rows, so a new slot row renumbers them without further edits.
 * Two static_asserts stop the build when the row order or a read kind does not fit. List prefixes
 * and keys built from names stand beside the table and have no row in it.
 */
#pragma once

#include <QString>
#include <QVariant>
#include <array>

// The one list of the settings keys with a fixed name: file, type, default
// and how often the value is read. CVeskConf reads every such key through
// this table (CVeskConf::IntSetting and friends).
//
//   EachCall  read from the map on every call
//   Once      read on first need and kept by the configuration object for
//             the rest of its life; a change takes effect at the next start
//   Start     read by CVeskConf::Init into a member
//   Slot      cache slot of the configuration object, filled on first read
//             and written by CVeskConf::SetSetting; never re-read, so a
//             change by any other way shows at the next start

enum class ESettingsFile : quint8 { Init, Conf };
// The numeric value also picks a counter in SlotIndices, whose array has four entries; a further
// type needs a larger array there.
enum class ESettingType : quint8 { Int, Float, Bool, Text };
enum class ESettingRead : quint8 { EachCall, Once, Start, Slot };

// The values must run from 0 without gaps, because they index kSettingsKeys and kSettingSlot
// directly. A new key goes at the same position here and in the table, so none may be given an
// explicit number.
enum class EKey : int {
    // "init_wqm.xml": display and device constants.
    PixelCount,
    // The two line widths are the Float keys of "init_wqm.xml" and the only rows of kind Start.
    LineWidthNormal,
    LineWidthHighlight,
    CalPixel,
    MaxLight,
    MaxLight2,
    DisplayMaxRange,
    SpecSlots,
    QuickmapWidth,
    KeyBeepTime,
    // ShowCursor and EnableButtons are typed Bool and read on every call, unlike the Once keys
    // around them.
    ShowCursor,
    EnableButtons,
    AppDisplayName,
    NetDir,
    NetFile,
    LcdDimValue,
    LcdDimTimeSecs,
    UseMaxim,
    SpiSpeed,
    UseSpi,
    StepperActivated,
    AllowStepperTest,
    AutoAdjustGain,
    AutoAdjustGainDef,
    // Read on every call, so a changed value counts at once, while SingleModeWarmup below keeps
    // the value of its first read.
    WarmupAfterSleep,
    SingleModeWarmup,
    MeasurePower,
    MeasurePowerIntervall,
    MeasurePowerMin,
    MeasurePowerWarning,
    MeasurePowerAutoshutdown,
    MeasurePowerAutoshutdownBeepms,
    CalibrationLowerBound,
    CalibrationUpperBound,
    CalibrationLargeStepDiff,
    CalibrationLargeStepAmount,
    CalibrationWarmUpTime,
    CalibrationCoolDownTime,
    CalibrationMeasureCountGain,
    CalibrationMeasureCountRef,
    // "init_wqm.xml": presets of a new measurement template, scan-area limits.
    ScanValidation,
    ScanSpeed,
    UseQuality,
    SignalQuality,
    OverflowLimit,
    LightDifference,
    LowLightLimit,
    StartPositionMmX,
    StartPositionMmY,
    EndPositionMmX,
    EndPositionMmY,
    RecalPositionMmX,
    RecalPositionMmY,
    MinMmX,
    MinMmY,
    MaxMmX,
    MaxMmY,
    // "init_wqm.xml": header pins of the chip driver.
    PinTakt,
    // The pin names are Text keys under the common "pins/" path and of kind Once, so a changed pin
    // takes effect at the next start.
    PinStart,
    PinCsAd,
    PinBeep,
    PinSclk,
    PinSleep,
    PinRun,
    PinLaser,
    PinGsGain,
    PinGnUpdn,
    PinGnInc,
    PinData,
    PinTaktX,
    PinDirX,
    PinTaktY,
    PinDirY,
    PinEndX,
    PinEndY,
    PinMs1,
    PinMs2,
    PinStepEnable,
    // "conf.xml", cache slots.
    SleepAfter,
    // Settings of this group with a default of 0 or 1 are typed Int rather than Bool: an int slot
    // has room for the marker kUnreadInt beside its real values, which a bool has not.
    EnableRelais,
    MeasureBeep,
    AutoGainValue,
    ShowPixelScala,
    ScanLinestepX,
    ShowTable,
    ShowGraphic,
    MeasureCount,
    ShowOnlineResults,
    PlayWinSound,
    PlayVoices,
    LastSpecLoadPath,
    LastSpecLoadName,
    LastSpecSavePath,
    LastSpecSaveName,
    // LastLineWidth and LastTextFactor are the only Float slots, numbered 0 and 1 in their own
    // sequence; the Int key BandwidthLimit after them carries on the Int sequence with 12.
    LastLineWidth,
    LastTextFactor,
    BandwidthLimit,
    LastStartSlotSelection,
    PrintGraphics,
    StatsDisplayType,
    LastMapPath,
    LastMapName,
    LastExportSavePath,
    LastExportSaveName,
    LastTemplate,
    LastExportSrcFolder,
    LastExportDstFolder,
    // "conf.xml", read on each use.
    VeskVer,
    // Keys of this group have no cache slot, so kSettingSlot holds -1 for them and a change in the
    // map is seen by the next read.
    WindowData,
    LastModel,
    LastDevice,
    LogoPath,
    CircularMode,
    PlsHitQuality,
    PlsHitDifference,
    AutosaveSingleMeasurement,
    AutosaveFilename,
    AutosaveFolder,
    ShowSaveWarning,
    LastSelectedBatch,
    CsvMergeLastExportFilename,
    CsvMergeCheckIncActiveCol,
    CsvMergeCheckIncFirstHeader,
    CsvMergeCheckIncHeader,
    // Not a setting but the number of keys, which sizes the table and the slot array. It must stay
    // last and must not be passed to SettingsKeyInfo, as it lies one past the final row.
    Count
};
// Lets a QVariant carry an EKey.
Q_DECLARE_METATYPE(EKey)

struct SSettingsKey
{
    // Repeats the row's own position so that InEnumOrder can compare the two; lookups go by
    // position and do not search for this field.
    EKey id;
    // Plain Latin-1 text, since SettingKeyText converts it with fromLatin1. A slash in it
    // separates levels, as in "pls/hitquality".
    const char *key;
    ESettingsFile file;
    ESettingType type;
    ESettingRead read;
    // One field serves three types: a double holds any 32-bit int exactly, and for a Bool key
    // anything but 0 means true. Text rows put 0 here, and SettingDefault does not look at it for
    // them.
    double number;    // default of Int, Float and Bool keys
    const char *text; // default of Text keys
};

namespace settingskeys_detail {
using F = ESettingsFile;
using T = ESettingType;
using R = ESettingRead;
// Row of an Int key in "init_wqm.xml". The default passes through a double and is cut to an int by
// SettingDefault, so 3400.0 comes out as 3400 and a fraction would be lost. Bool and Float keys of
// this file are written out in full in the table.
constexpr SSettingsKey I(EKey id, const char *key, R read, double def)
{
    return {id, key, F::Init, T::Int, read, def, ""};
}
constexpr SSettingsKey IS(EKey id, const char *key, R read, const char *def)
{
    return {id, key, F::Init, T::Text, read, 0, def};
}
// Row of a numeric or Bool key in "conf.xml". The type is a parameter because this file mixes Int,
// Float and Bool keys; Text keys go through CS, which takes their default as text.
constexpr SSettingsKey C(EKey id, const char *key, T type, R read, double def)
{
    return {id, key, F::Conf, type, read, def, ""};
}
constexpr SSettingsKey CS(EKey id, const char *key, R read, const char *def)
{
    return {id, key, F::Conf, T::Text, read, 0, def};
}
} // namespace settingskeys_detail

// In the order of EKey (checked at compile time below).
inline constexpr std::array<SSettingsKey, size_t(EKey::Count)> kSettingsKeys = [] {
    using namespace settingskeys_detail;
    using K = EKey;
    // The outer braces belong to std::array, the inner ones to the array it wraps. A row too many
    // does not compile. With a row too few the last element is zero-filled, so its id equals
    // PixelCount and InEnumOrder fails the build.
    return std::array<SSettingsKey, size_t(EKey::Count)>{{
        I(K::PixelCount, "pixel_count", R::EachCall, 32),
        {K::LineWidthNormal, "line_width_normal", F::Init, T::Float, R::Start, 2.0, ""},
        {K::LineWidthHighlight, "line_width_highlight", F::Init, T::Float, R::Start, 3.0, ""},
        I(K::CalPixel, "cal_pixel", R::Once, 13),
        I(K::MaxLight, "max_light", R::Once, 150),
        I(K::MaxLight2, "max_light2", R::Once, -50),
        I(K::DisplayMaxRange, "display_max_range", R::Once, 3400.0),
        I(K::SpecSlots, "spec_slots", R::Once, 80),
        I(K::QuickmapWidth, "quickmap_width", R::Once, 150),
        I(K::KeyBeepTime, "key_beep_time", R::Once, 20),
        {K::ShowCursor, "show_cursor", F::Init, T::Bool, R::EachCall, 0, ""},
        {K::EnableButtons, "enable_buttons", F::Init, T::Bool, R::EachCall, 1, ""},
        IS(K::AppDisplayName, "app_display_name", R::Once, ""),
        IS(K::NetDir, "netdir", R::EachCall, ""),
        IS(K::NetFile, "netfile", R::EachCall, "vesk.xml"),
        I(K::LcdDimValue, "lcd_dim_value", R::Once, 10),
        I(K::LcdDimTimeSecs, "lcd_dim_time_secs", R::Once, 20),
        I(K::UseMaxim, "use_maxim", R::Once, 0),
        I(K::SpiSpeed, "spi_speed", R::Once, 24000000),
        I(K::UseSpi, "use_spi", R::Once, 0),
        I(K::StepperActivated, "stepper_activated", R::Once, 0),
        I(K::AllowStepperTest, "allow_stepper_test", R::Once, 0),
        I(K::AutoAdjustGain, "auto_adjust_gain", R::Once, 1),
        I(K::AutoAdjustGainDef, "auto_adjust_gain_def", R::Once, 50),
        I(K::WarmupAfterSleep, "warmup_after_sleep", R::EachCall, 2),
        I(K::SingleModeWarmup, "single_mode_warmup", R::Once, 500),
        I(K::MeasurePower, "measure_power", R::Once, 0),
        I(K::MeasurePowerIntervall, "measure_power_intervall", R::Once, 150),
        I(K::MeasurePowerMin, "measure_power_min", R::Once, 2000),
        I(K::MeasurePowerWarning, "measure_power_warning", R::Once, 2800),
        I(K::MeasurePowerAutoshutdown, "measure_power_autoshutdown", R::Once, 2600),
        I(K::MeasurePowerAutoshutdownBeepms, "measure_power_autoshutdown_beepms", R::Once, 5000),
        I(K::CalibrationLowerBound, "calibration_lower_bound", R::Once, 5),
        I(K::CalibrationUpperBound, "calibration_upper_bound", R::Once, 5),
        I(K::CalibrationLargeStepDiff, "calibration_large_step_diff", R::Once, 150),
        I(K::CalibrationLargeStepAmount, "calibration_large_step_amount", R::Once, 10),
        I(K::CalibrationWarmUpTime, "calibration_warm_up_time", R::Once, 1000),
        I(K::CalibrationCoolDownTime, "calibration_cool_down_time", R::Once, 1000),
        I(K::CalibrationMeasureCountGain, "calibration_measure_count_gain", R::Once, 1000),
        I(K::CalibrationMeasureCountRef, "calibration_measure_count_ref", R::Once, 5000),

        I(K::ScanValidation, "scan_validation", R::Once, 4),
        I(K::ScanSpeed, "scan_speed", R::Once, 3),
        I(K::UseQuality, "use_quality", R::Once, 0),
        I(K::SignalQuality, "signal_quality", R::Once, 60),
        I(K::OverflowLimit, "overflow_limit", R::Once, 300),
        I(K::LightDifference, "light_difference", R::Once, 100),
        I(K::LowLightLimit, "low_light_limit", R::Once, 30),
        I(K::StartPositionMmX, "start_position_mm_x", R::Once, 6),
        I(K::StartPositionMmY, "start_position_mm_y", R::Once, 6),
        I(K::EndPositionMmX, "end_position_mm_x", R::Once, 495),
        I(K::EndPositionMmY, "end_position_mm_y", R::Once, 330),
        I(K::RecalPositionMmX, "recal_position_mm_x", R::Once, 6),
        I(K::RecalPositionMmY, "recal_position_mm_y", R::Once, 6),
        I(K::MinMmX, "min_mm_x", R::Once, 6),
        I(K::MinMmY, "min_mm_y", R::Once, 6),
        I(K::MaxMmX, "max_mm_x", R::Once, 494),
        I(K::MaxMmY, "max_mm_y", R::Once, 331),

        IS(K::PinTakt, "pins/takt", R::Once, "P8_14"),
        IS(K::PinStart, "pins/start", R::Once, "P8_7"),
        IS(K::PinCsAd, "pins/cs_ad", R::Once, "P8_9"),
        IS(K::PinBeep, "pins/beep", R::Once, "P8_17"),
        IS(K::PinSclk, "pins/sclk", R::Once, "P8_15"),
        IS(K::PinSleep, "pins/sleep", R::Once, ""),
        IS(K::PinRun, "pins/run", R::Once, "P8_8"),
        IS(K::PinLaser, "pins/laser", R::Once, "P8_26"),
        IS(K::PinGsGain, "pins/gs_gain", R::Once, "P8_11"),
        IS(K::PinGnUpdn, "pins/gn_updn", R::Once, "P8_12"),
        IS(K::PinGnInc, "pins/gn_inc", R::Once, "P8_10"),
        IS(K::PinData, "pins/data", R::Once, "P8_16"),
        IS(K::PinTaktX, "pins/takt_x", R::Once, "P8_17"),
        IS(K::PinDirX, "pins/dir_x", R::Once, "P9_11"),
        IS(K::PinTaktY, "pins/takt_y", R::Once, "P9_24"),
        IS(K::PinDirY, "pins/dir_y", R::Once, "P9_26"),
        IS(K::PinEndX, "pins/end_x", R::Once, "P8_19"),
        IS(K::PinEndY, "pins/end_y", R::Once, "P9_42"),
        IS(K::PinMs1, "pins/ms1", R::Once, "P9_41"),
        IS(K::PinMs2, "pins/ms2", R::Once, "P8_14"),
        IS(K::PinStepEnable, "pins/step_enable", R::Once, "P9_13"),

        C(K::SleepAfter, "sleep_after", T::Int, R::Slot, 0),
        C(K::EnableRelais, "enable_relais", T::Int, R::Slot, 0),
        C(K::MeasureBeep, "measure_beep", T::Int, R::Slot, 1),
        C(K::AutoGainValue, "auto_gain_value", T::Int, R::Slot, 0),
        C(K::ShowPixelScala, "show_pixel_scala", T::Int, R::Slot, 1),
        C(K::ScanLinestepX, "scan_linestep_x", T::Int, R::Slot, 3),
        C(K::ShowTable, "show_table", T::Int, R::Slot, 0),
        C(K::ShowGraphic, "show_graphic", T::Int, R::Slot, 0),
        C(K::MeasureCount, "measure_count", T::Int, R::Slot, 0),
        C(K::ShowOnlineResults, "show_online_results", T::Int, R::Slot, 0),
        C(K::PlayWinSound, "play_win_sound", T::Int, R::Slot, 1),
        C(K::PlayVoices, "play_voices", T::Int, R::Slot, 1),
        CS(K::LastSpecLoadPath, "last_spec_load_path", R::Slot, ""),
        CS(K::LastSpecLoadName, "last_spec_load_name", R::Slot, ""),
        CS(K::LastSpecSavePath, "last_spec_save_path", R::Slot, ""),
        CS(K::LastSpecSaveName, "last_spec_save_name", R::Slot, ""),
        C(K::LastLineWidth, "last_line_width", T::Float, R::Slot, 3),
        C(K::LastTextFactor, "last_text_factor", T::Float, R::Slot, 3),
        C(K::BandwidthLimit, "bandwidth_limit", T::Int, R::Slot, 5),
        C(K::LastStartSlotSelection, "last_start_slot_selection", T::Int, R::Slot, 0),
        C(K::PrintGraphics, "print_graphics", T::Int, R::Slot, 1),
        C(K::StatsDisplayType, "stats_display_type", T::Int, R::Slot, 0),
        CS(K::LastMapPath, "last_map_path", R::Slot, ""),
        CS(K::LastMapName, "last_map_name", R::Slot, ""),
        CS(K::LastExportSavePath, "last_export_save_path", R::Slot, ""),
        CS(K::LastExportSaveName, "last_export_save_name", R::Slot, "measurement"),
        CS(K::LastTemplate, "last_template", R::Slot, "Default"),
        CS(K::LastExportSrcFolder, "last_export_src_folder", R::Slot, ""),
        CS(K::LastExportDstFolder, "last_export_dst_folder", R::Slot, ""),

        C(K::VeskVer, "veskver", T::Int, R::EachCall, 0),
        CS(K::WindowData, "WindowData", R::EachCall, ""),
        CS(K::LastModel, "last_model", R::EachCall, "gryT"),
        CS(K::LastDevice, "last_device", R::EachCall, ""),
        CS(K::LogoPath, "logo_path", R::EachCall, ""),
        C(K::CircularMode, "circular_mode", T::Int, R::EachCall, 0),
        C(K::PlsHitQuality, "pls/hitquality", T::Int, R::EachCall, 90),
        C(K::PlsHitDifference, "pls/hitdifference", T::Int, R::EachCall, 10),
        C(K::AutosaveSingleMeasurement, "autosave_single_measurement", T::Bool, R::EachCall, 0),
        CS(K::AutosaveFilename, "autosave_filename", R::EachCall, "{n}-{d}-{t}"),
        CS(K::AutosaveFolder, "autosave_folder", R::EachCall, ""),
        C(K::ShowSaveWarning, "show_save_warning", T::Bool, R::EachCall, 1),
        CS(K::LastSelectedBatch, "last_selected_batch", R::EachCall, ""),
        CS(K::CsvMergeLastExportFilename, "csv-merge/last_csv_export_filename", R::EachCall, ""),
        C(K::CsvMergeCheckIncActiveCol, "csv-merge/check_inc_active_col", T::Bool, R::EachCall, 0),
        C(K::CsvMergeCheckIncFirstHeader, "csv-merge/check_inc_first_header", T::Bool, R::EachCall,
          0),
        C(K::CsvMergeCheckIncHeader, "csv-merge/check_inc_header", T::Bool, R::EachCall, 0),
    }};
}();

// Constant-time access without a range check: the key must be a real one, below EKey::Count. The
// reference points into the constant table and stays valid for the whole run.
constexpr const SSettingsKey &SettingsKeyInfo(EKey key)
{
    return kSettingsKeys[size_t(key)];
}

namespace settingskeys_detail {
// Proves that indexing by EKey finds the right row. If the rows of ScanValidation and ScanSpeed
// were swapped, the first of them would hold an id one above its position and the result would be
// false.
constexpr bool InEnumOrder()
{
    for (size_t i = 0; i < kSettingsKeys.size(); ++i) {
        if (size_t(kSettingsKeys[i].id) != i)
            return false;
    }
    return true;
}
// Slot kinds hold "conf.xml" keys; Once and Start kinds hold "init_wqm.xml" keys.
constexpr bool KindsFitFiles()
{
    // EachCall is not tested because it goes with either file: PixelCount is such a key in
    // "init_wqm.xml", LastModel one in "conf.xml".
    for (const SSettingsKey &k : kSettingsKeys) {
        if (k.read == R::Slot && k.file != F::Conf)
            return false;
        if ((k.read == R::Once || k.read == R::Start) && k.file != F::Init)
            return false;
    }
    return true;
}
// Position of each slot key among the slots of its type; -1 for other keys.
constexpr std::array<int, size_t(EKey::Count)> SlotIndices()
{
    std::array<int, size_t(EKey::Count)> indices{};
    // One running number per ESettingType, so Int, Float and Text slots are each counted from 0
    // and can be kept in separate arrays.
    int next[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < kSettingsKeys.size(); ++i) {
        const SSettingsKey &k = kSettingsKeys[i];
        // The number is taken before the counter moves on. SleepAfter gets Int slot 0 and
        // EnableRelais 1; LastSpecLoadPath, the first Text slot, starts again at 0. Other read
        // kinds leave the counters alone, so no numbers are skipped.
        indices[i] = k.read == R::Slot ? next[int(k.type)]++ : -1;
    }
    return indices;
}
// Applies the same test as SlotIndices, so the count is always one more than the highest slot
// number of that type, or 0 when the type has no slot.
constexpr int SlotCount(ESettingType type)
{
    int n = 0;
    for (const SSettingsKey &k : kSettingsKeys)
        n += k.read == R::Slot && k.type == type;
    return n;
}
} // namespace settingskeys_detail

// Without this a misplaced row would still compile and silently give one key the name, type and
// default of another.
static_assert(settingskeys_detail::InEnumOrder(), "kSettingsKeys must follow EKey");
static_assert(settingskeys_detail::KindsFitFiles(), "read kind does not fit the file");

// Check for -1 before using an entry as an index. The number alone does not identify a setting,
// since Int, Float and Text slots all start at 0; it has to be read together with the key's type.
inline constexpr std::array<int, size_t(EKey::Count)> kSettingSlot =
    settingskeys_detail::SlotIndices();
// With the present table there are 16 Int, 2 Float and 11 Text slots. No Bool key is of kind Slot,
// so there is no count for that type.
inline constexpr int kIntSlotCount = settingskeys_detail::SlotCount(ESettingType::Int);
inline constexpr int kFloatSlotCount = settingskeys_detail::SlotCount(ESettingType::Float);
inline constexpr int kTextSlotCount = settingskeys_detail::SlotCount(ESettingType::Text);

// Unread markers of the cache slots.
inline constexpr int kUnreadInt = -20000;
// A float holds -20000 exactly, so testing for the marker with == is reliable. A setting whose
// real value equalled its marker could not be told from an unread one.
inline constexpr float kUnreadFloat = -20000.0f;
// Defined in the source file because a QString is built at run time. Static initialisers of other
// source files must not rely on it, as the order between source files is not fixed.
extern const QString kUnreadText; // "__##INIT##__"

// The key's default as the reader names it.
QVariant SettingDefault(EKey key);
// A map value converted to the key's type.
QVariant ConvertSetting(EKey key, const QVariant &value);
// The text does not tell which of the two files the key belongs to; that is the row's file field.
QString SettingKeyText(EKey key);

// List prefixes; elements are stored under prefix + "/v_" + index.
inline constexpr const char kListScanCount[] = "ScanCount";               // init, int
// Shares its beginning with the prefix above, but the "/v_" part keeps the elements apart:
// "ScanCount/v_2" and "ScanCountTest/v_2" are different keys.
inline constexpr const char kListScanCountTest[] = "ScanCountTest";       // init, int
inline constexpr const char kListLineSizeFactors[] = "line_size_factors"; // init, float
inline constexpr const char kListTextSizeFactors[] = "text_size_factors"; // init, float
// Distinct from the "pls/grp/" path of UserGroupSampleKey, so the list's elements and the samples
// of a group do not collide.
inline constexpr const char kListUserGroups[] = "pls/grp_list";           // conf, text
inline constexpr const char kListCurrentGroups[] = "pls/cur_group";       // conf, text
inline constexpr const char kListCsvMerge[] = "csv-merge/last_csv_list";  // conf, text

// Keys built from names; the settings store escapes whatever a name holds.
QString PolymerGroupKey(int n);                          // "Groups/Grp_" + n
// Group "A" and sample 3 give "pls/grp/A/spc_3".
QString UserGroupSampleKey(const QString &group, int n); // "pls/grp/" + group + "/spc_" + n
// The folder comes first and is joined without a separator: "dev" gives "dev_last_model", a
// different key from the fixed "last_model".
QString DeviceLastModelKey(const QString &deviceFolder); // folder + "_last_model"
// Detector "D1" with setting "port" gives "net-D1/port", so the settings of one detector share a
// path.
QString NetSettingKey(const QString &detector,
                      const QString &setting);         // "net-" + detector + "/" + setting
QString WindowPosKey(const QString &name);             // "WindowPos_" + name
QString MaterialColorKey(int materialId);              // "MaterialColor_" + id
QString ModifierKey(unsigned n);                       // "modify/mod_" + n
QString RelayNameKey(unsigned relay);                  // "relais/relais_%u/name"
QString RelayPinKey(unsigned relay, unsigned pin);     // "relais/relais_%u/pins/pin_%u"
// Materials and user groups of a relay lie under different subpaths, so the same n can be used in
// both without a clash.
QString RelayMaterialKey(unsigned relay, unsigned n);  // ".../materials/material_%u"
QString RelayUserGroupKey(unsigned relay, unsigned n); // ".../plsgroups/plsgrp_%u"
