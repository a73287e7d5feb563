#pragma once

#include "core/fileguard.h"
#include "core/settingskeys.h"
#include "core/spectrum.h"
#include "core/spectrumcontainer.h"
#include "core/storageprovider.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class CMeasurementTemplate;
class QLockFile;
class QObject;

// The configuration of the application: the three settings files
// ("init_wqm.xml" and "device.xml" in the application directory, "conf.xml"
// with its guard in the per-user data folder), the calibration pairs
// "REF.DAT" and "ORG.DAT", the working spectrum, and the application's
// spectrum list. The container's recursive lock is the lock of the object.
//
// "conf.xml" is only ever written after a successful Init: a run without
// "init_wqm.xml" leaves the stored settings and their backup untouched.
class CVeskConf : public CSpectrumContainer, public CStorageProvider
{
public:
    CVeskConf();
    // Default construction, then Init; see InitSucceeded for the result.
    CVeskConf(const QString &deviceDir, const QString &confDir);
    ~CVeskConf() override;
    CVeskConf(const CVeskConf &) = delete;
    CVeskConf &operator=(const CVeskConf &) = delete;

    // The most recently constructed configuration still alive, or none.
    static CVeskConf *Current();
    static void ResetCurrent(); // for tests

    // Start-up: loads "init_wqm.xml"; only when that works "device.xml", the
    // removal of temporary files left by cut-off saves, the check and
    // restore of "conf.xml", its save, and the calibration pairs.
    // Answers whether "init_wqm.xml" was loaded. Empty directories are
    // refused.
    bool Init(const QString &deviceDir, const QString &confDir);
    bool InitSucceeded() const { return m_started; }
    // Checks "conf.xml" (with checkChecksum also its checksum), restores it
    // when damaged, reloads it and saves it.
    void CheckConfig(bool checkChecksum);
    // Writes "conf.xml" with backup and checksum. False when saving is
    // switched off, Init did not succeed, or a step failed; LastSaveError
    // then names the file and the reason. A failed backup stops the save
    // before "conf.xml" is touched; a failed write leaves the last sealed
    // file; a failed seal leaves the new file complete but unsealed, which
    // the next start keeps and seals.
    bool Save();
    QString LastSaveError() const;
    // Set when the last check found "conf.xml" there but unreadable: it is
    // left as it is, the settings in memory stay, and nothing is saved into
    // it until a check reads it again. The words for the operator.
    QString ConfReadError() const;
    // While a hold lives, Save only notes that a save is due; the last hold
    // to end makes it, once. A batch step changes several settings and
    // writes the file once instead of once each. Holds are meant to be
    // short: nothing is written until they end.
    class CSaveHold
    {
    public:
        explicit CSaveHold(CVeskConf &conf);
        ~CSaveHold() { Release(); }
        CSaveHold(const CSaveHold &) = delete;
        CSaveHold &operator=(const CSaveHold &) = delete;
        // Ends this hold now; false when the save made then failed.
        bool Release();

    private:
        CVeskConf *m_conf;
    };
    // Init takes the lock of the per-user data folder ("conf.xml.lock"),
    // held for the object's life: one window of this program keeps its
    // settings there. When another live process (or another object of this
    // one) holds it, these are the words for the operator, and the object
    // only reads: no file is written, restored or removed, and Save fails.
    // A lock whose process is gone is taken over; a folder where no lock
    // can be made is used unlocked.
    QString HeldElsewhere() const;
    // Set by the reset of the application settings; never cleared.
    void SetNoSave() { m_noSave = true; }
    bool NoSave() const { return m_noSave; }

    QString DeviceDir() const; // with a trailing "/"
    QString ConfDir() const;   // with a trailing "/"
    QString ConfPath() const;
    QString InitPath() const;
    QString DevicePath() const;
    QString RefFileName() const;
    QString OrgFileName() const;
    QString SpectraDir() const;

    // Plain map access; keys are normalised by the settings store.
    QVariant GetConfValue(const QString &key, const QVariant &defaultValue);
    QVariant GetInitValue(const QString &key, const QVariant &defaultValue);
    QVariant GetDeviceValue(const QString &key, const QVariant &defaultValue);
    bool HasConfValue(const QString &key);
    bool HasInitValue(const QString &key);
    // Writes the whole map to its file at once, without backup or checksum.
    bool SetInitValue(const QString &key, const QVariant &value);
    bool SetDeviceValue(const QString &key, const QVariant &value);
    // No lock, no save.
    void SetConfBytes(const QString &key, const QByteArray &value);

    // CStorageProvider, on the conf map. SetValue with save calls Save;
    // LastSaveError tells whether that worked.
    void SetValue(const QString &key, const QVariant &value, bool save) override;
    QVariant Value(const QString &key, const QVariant &defaultValue) override;
    void Remove(const QString &key) override;
    using CSpectrumContainer::Remove; // the list's Remove(spectrum)
    // The key equal to the prefix, then every key beginning with it, letter
    // case ignored. No save.
    void RemoveWithPrefix(const QString &prefix) override;

    // Catalogue reads (settingskeys.h), by each key's read kind and type.
    QVariant Setting(EKey key);
    inline int IntSetting(EKey key);
    inline float FloatSetting(EKey key);
    inline QString TextSetting(EKey key);
    bool BoolSetting(EKey key) { return Setting(key).toBool(); }
    // For "conf.xml" keys: the cache slot first (when the key has one), then
    // the key with save. False when the save failed.
    bool SetSetting(EKey key, const QVariant &value);

    // Named getters.
    int PixelCount() { return IntSetting(EKey::PixelCount); }
    int DisplayMaxRange() { return IntSetting(EKey::DisplayMaxRange); }
    int LcdDimValue() { return IntSetting(EKey::LcdDimValue); }
    int LcdDimTimeSecs() { return IntSetting(EKey::LcdDimTimeSecs); }
    int SleepAfter() { return IntSetting(EKey::SleepAfter); }
    int ShowPixelScala() { return IntSetting(EKey::ShowPixelScala); }
    int ShowTable() { return IntSetting(EKey::ShowTable); }
    int ShowGraphic() { return IntSetting(EKey::ShowGraphic); }
    int ShowOnlineResults() { return IntSetting(EKey::ShowOnlineResults); }
    int PlayWinSound() { return IntSetting(EKey::PlayWinSound); }
    int PlayVoices() { return IntSetting(EKey::PlayVoices); }
    int BandwidthLimit() { return IntSetting(EKey::BandwidthLimit); }
    QString LastSpecSavePath() { return TextSetting(EKey::LastSpecSavePath); }
    QString LastSpecSaveName() { return TextSetting(EKey::LastSpecSaveName); }
    QString LastMapPath() { return TextSetting(EKey::LastMapPath); }
    QString LastMapName() { return TextSetting(EKey::LastMapName); }

    // Spectra and calibration.
    void LoadRefPair();
    void LoadOrgPair();
    // The spectrum's raw value at "cal_pixel" above the current reference
    // plus "max_light" (strict) or "max_light2". A pixel outside the
    // spectrum's room answers false.
    bool ExceedsReference(CSpectrum *spectrum, bool strict);
    // A new listed spectrum read from an ".SPC" file, or none.
    CSpectrum *LoadSpectrumFile(const QString &path);

    // Lists: prefix + "/v_" + index, ending at the first empty element.
    void GetStringList(const QString &prefix, QStringList &out, bool fromInit);
    void GetIntList(const QString &prefix, QList<int> &out, bool fromInit);
    // Replace the list in the conf map; with save, then Save (its result).
    bool SetStringList(const QString &prefix, const QStringList &list, bool save);
    bool SetIntList(const QString &prefix, const QList<int> &list, bool save);
    // The element after current in a float list (wrapping); NaN when empty.
    float NextListValue(const QString &prefix, float current, bool fromInit);
    void NextScanCount(bool test, int &value);
    void PrevScanCount(bool test, int &value);
    const QList<int> &ScanCounts(bool test) const { return test ? m_scanCountsTest : m_scanCounts; }

    // Polymer groups "Groups/Grp_" + n and user sample groups.
    void GetKeyIndices(const QString &prefix, QList<int> &out);
    void GetGroup(int n, QString &name, QList<int> &members, QColor &color);
    bool SetGroup(int n, const QString &name, const QList<int> &members, const QColor &color);
    int CurrentGroups(QStringList &out);
    void GroupsContainingSample(QStringList &out, const QString &sample);

    // Window geometry under "WindowPos_" + name, as "left,top,right,bottom".
    // The object is a widget; its "geometry" property is used.
    void SaveWindowPos(QObject *widget, const QString &name);
    void RestoreWindowPos(QObject *widget, const QString &name, const QRect &defaultRect);

    // Small text files of the application directory.
    bool ReadTextFile(const QString &name, QString &out);
    int ReadIntFile(const QString &name, int defaultValue);
    QString ReadTextFileOr(const QString &name, const QString &defaultText);
    bool WriteTextFile(const QString &name, const QString &text);
    bool WriteUIntFile(const QString &name, unsigned value);
    int ModelNumber();

    // Public for the main window: pairs are dark, then reference.
    CSpectrum refPair[2];
    CSpectrum orgPair[2];
    // Always present; receives the device's latest data. Owned here.
    CSpectrum *const workingSpectrum;
    CMeasurementTemplate *currentTemplate = nullptr;

private:
    void TakeFolderLock();
    QVariant ReadSetting(EKey key);
    int FillIntSlot(EKey key);
    float FillFloatSlot(EKey key);
    QString FillTextSlot(EKey key);
    QSettings::SettingsMap &MapOf(bool fromInit) { return fromInit ? m_initMap : m_confMap; }
    void RemoveList(const QString &prefix);
    void ClearPairs();

    QString m_deviceDir;
    QString m_confDir;
    QList<int> m_scanCounts;
    QList<int> m_scanCountsTest;
    int m_modelNumber = -1;
    bool m_noSave = false;
    int m_saveHolds = 0;
    bool m_saveDue = false;
    bool m_started = false; // "init_wqm.xml" loaded: only then is conf.xml written
    std::unique_ptr<QLockFile> m_lock;
    QString m_lockPath;
    QString m_heldElsewhere;
    QString m_lastSaveError;
    QString m_confReadError;
    CFileGuard m_guard;
    QSettings::SettingsMap m_confMap;
    QSettings::SettingsMap m_initMap;
    QSettings::SettingsMap m_deviceMap;
    std::unique_ptr<CSpectrum> m_workingSpectrum;

    std::array<int, kIntSlotCount> m_intSlots;
    std::array<float, kFloatSlotCount> m_floatSlots;
    std::array<QString, kTextSlotCount> m_textSlots;
    // Values of Once keys, filled at first read.
    std::array<QVariant, size_t(EKey::Count)> m_once;
    std::array<bool, size_t(EKey::Count)> m_onceRead{};
};

inline int CVeskConf::IntSetting(EKey key)
{
    const SSettingsKey &k = SettingsKeyInfo(key);
    if (k.read == ESettingRead::Slot && k.type == ESettingType::Int) {
        const int value = m_intSlots[size_t(kSettingSlot[size_t(key)])];
        return value != kUnreadInt ? value : FillIntSlot(key);
    }
    return Setting(key).toInt();
}

inline float CVeskConf::FloatSetting(EKey key)
{
    const SSettingsKey &k = SettingsKeyInfo(key);
    if (k.read == ESettingRead::Slot && k.type == ESettingType::Float) {
        const float value = m_floatSlots[size_t(kSettingSlot[size_t(key)])];
        return value != kUnreadFloat ? value : FillFloatSlot(key);
    }
    return Setting(key).toFloat();
}

inline QString CVeskConf::TextSetting(EKey key)
{
    const SSettingsKey &k = SettingsKeyInfo(key);
    if (k.read == ESettingRead::Slot && k.type == ESettingType::Text) {
        const QString &value = m_textSlots[size_t(kSettingSlot[size_t(key)])];
        return value != kUnreadText ? value : FillTextSlot(key);
    }
    return Setting(key).toString();
}
