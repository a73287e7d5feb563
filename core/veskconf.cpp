/*
 * Holds the program's settings in three maps read from XML files, together with the calibration
 * pairs, and answers typed lookups from them. Init has to succeed first: it claims the settings
 * folder, loads the maps, and has the conf map checked, restored if need be and saved. Save writes
 * only the conf map, through a guard that keeps a backup and a checksum. When another process
 * holds the folder or the conf file cannot be read, lookups still work but Save refuses. Public
 * methods call one another with the lock held, so the lock must allow the same thread to take it
 * again.
 */
#include "core/veskconf.h"

#include "core/spectrumfile.h"
#include "core/timersource.h"
#include "core/xmlsettings.h"

#include <QBuffer>
#include <QLockFile>
#include <QSysInfo>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

const QString kConfName = QStringLiteral("conf.xml");
const QString kVersionKey = QStringLiteral("veskver");
const QString kLockName = QStringLiteral("conf.xml.lock");
constexpr int kTornLockSettleMs = 200;

std::atomic<CVeskConf *> g_current{nullptr};

// File paths are made by plain joining, so "conf" has to become "conf/" first.
QString WithSlash(const QString &dir)
{
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

} // namespace

CVeskConf::CVeskConf()
    : workingSpectrum(new CSpectrum(kMaxPixelCount))
    , m_workingSpectrum(workingSpectrum)
{
    m_intSlots.fill(kUnreadInt);
    m_floatSlots.fill(kUnreadFloat);
    m_textSlots.fill(kUnreadText);
    normalWidth = 2.0f;
    highlightWidth = 3.0f;
    ClearPairs();
    workingSpectrum->Clear(0, 0.5f);
    // The object made last becomes the current one.
    g_current.store(this);
}

CVeskConf::CVeskConf(const QString &deviceDir, const QString &confDir)
    : CVeskConf()
{
    Init(deviceDir, confDir);
}

CVeskConf::~CVeskConf()
{
    Save();
    CVeskConf *self = this;
    // Clears the current pointer only if it still names this object, so destroying an older object
    // does not unset a newer one. A failed exchange writes the pointer it found into its first
    // argument, hence the local copy.
    g_current.compare_exchange_strong(self, nullptr);
}

CVeskConf *CVeskConf::Current()
{
    return g_current.load();
}

void CVeskConf::ResetCurrent()
{
    g_current.store(nullptr);
}

bool CVeskConf::Init(const QString &deviceDir, const QString &confDir)
{
    CLockGuard lock(*this);
    // An empty directory would put the files at the file-system root.
    if (deviceDir.isEmpty() || confDir.isEmpty())
        return false;
    // The directories come first: the lock, the guard and the paths of the XML files are all built
    // from them.
    m_deviceDir = WithSlash(deviceDir);
    m_confDir = WithSlash(confDir);
    TakeFolderLock();
    m_guard.SetDirectories(m_confDir, m_deviceDir);
    // A "conf.xml" that fails its checksum but reads completely is a save
    // whose seal was cut off, newer than the backup: it is kept.
    m_guard.SetContentCheck(IsXmlSettingsDocument);

    // Without this file Init fails before m_started is set, and on a first call Save then goes on
    // refusing to write.
    if (!LoadXmlSettings(m_initMap, InitPath()))
        return false;
    // Set before CheckConfig and Save, which would both turn back without it.
    m_started = true;
    // The result is not looked at: a missing device file does not stop the start.
    LoadXmlSettings(m_deviceMap, DevicePath());
    if (m_heldElsewhere.isEmpty()) {
        m_guard.RemoveStaleTemporaries(kConfName); // left by saves that were cut off
        CheckConfig(true);
        Save();
    } else {
        // The holder's temporaries may be its save in progress, and a
        // restore would write: the settings are only read.
        LoadXmlSettings(m_confMap, ConfPath());
    }
    LoadOrgPair();
    LoadRefPair();
    workingSpectrum->SetPixelCount(PixelCount());
    m_scanCounts.clear();
    m_scanCountsTest.clear();
    GetIntList(QLatin1String(kListScanCount), m_scanCounts, true);
    GetIntList(QLatin1String(kListScanCountTest), m_scanCountsTest, true);
    // Read after CheckConfig, since a restore may have replaced the values in the conf map.
    normalWidth = Setting(EKey::LineWidthNormal).toFloat();
    highlightWidth = Setting(EKey::LineWidthHighlight).toFloat();
    return true;
}

// Decides whether this object may write in the folder. m_heldElsewhere ends up empty when the lock
// was taken, or when locking failed for a reason other than a holder, such as a folder without
// write permission. Otherwise it holds the text for the operator, and that text being there is
// what makes CheckConfig and Save turn back.
void CVeskConf::TakeFolderLock()
{
    const QString path = m_confDir + kLockName;
    if (m_lock && m_lock->isLocked() && m_lockPath == path)
        return; // Init again on the folder this object holds
    m_lock = std::make_unique<QLockFile>(path);
    m_lockPath = path;
    m_heldElsewhere.clear();
    // A lock is stale only when its process is gone, never by its age: the
    // holder may run for weeks.
    m_lock->setStaleLockTime(0);
    // Only LockFailedError means that somebody else has the lock; after other errors the folder is
    // used without one.
    if (m_lock->tryLock(0) || m_lock->error() != QLockFile::LockFailedError)
        return;
    qint64 pid = 0;
    QString host;
    QString application;
    bool named = m_lock->getLockInfo(&pid, &host, &application);
    if (!named) {
        // A lock names its process right after it is made: one that still
        // names none a moment later was cut off by the end of its process.
        CTimerSource::Current().Sleep(kTornLockSettleMs);
        named = m_lock->getLockInfo(&pid, &host, &application);
    }
    // The lock's own take-over of a lock whose process has gone needs room
    // for a second file, which a full disk does not give: such a lock is
    // removed here, and the folder is used unlocked when no new one fits.
    const bool thisHost = host.isEmpty() || host == QSysInfo::machineHostName();
    // Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone says that it
    // is gone, so a process of another user, which answers with a permission error, counts as
    // alive. A process on another host cannot be asked and counts as alive too, while a lock that
    // still names no process counts as abandoned.
    const bool alive =
        named && (!thisHost || (pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)));
    if (!alive && m_lock->removeStaleLockFile()
        && (m_lock->tryLock(0) || m_lock->error() != QLockFile::LockFailedError))
        return;
    // The three texts go in with one arg call, so a folder name that contains "%2" is left as it
    // is.
    m_heldElsewhere =
        QStringLiteral("The settings in %1 are in use by another window of this program "
                       "(process %2 on %3).")
            .arg(m_confDir, QString::number(pid), host.isEmpty() ? QStringLiteral("?") : host);
}

QString CVeskConf::HeldElsewhere() const
{
    CLockGuard lock(const_cast<CVeskConf *>(this));
    return m_heldElsewhere;
}

// Brings the conf map into a usable state and saves it. A wrong checksum leads to a restore first;
// after that, a version of 0 leads to a restore without the check, and then to one from the
// factory copy. With checkChecksum false only the version is tested.
void CVeskConf::CheckConfig(bool checkChecksum)
{
    CLockGuard lock(*this);
    if (!m_started || !m_heldElsewhere.isEmpty())
        return;
    const QString path = ConfPath();
    // A missing version and one that is not a number both read as 0, which stands for settings
    // that cannot be used.
    auto version = [this]() {
        return SettingsValue(m_confMap, kVersionKey, QStringLiteral("0")).toInt();
    };

    // When the restore could not put its copy in place (a full disk), the
    // settings are that copy all the same, not the file it was to replace;
    // the next save that works writes them.
    bool held = false;
    m_confReadError.clear();
    auto restore = [&](bool skipCheck, bool factoryOnly) {
        // A result of -2 means the file could not be read. Any other negative result with a source
        // named means that a good copy was found but not put in place, so the map is loaded from
        // that copy.
        const int result = m_guard.RestoreFile(kConfName, skipCheck, factoryOnly);
        if (result == -2) {
            m_confReadError = QStringLiteral(
                                  "The settings file %1 cannot be read. It is left as it is: "
                                  "the program runs with the settings it has and saves none "
                                  "until the file can be read again.")
                                  .arg(path);
            return;
        }
        held = result < 0 && !m_guard.RestoreSource().isEmpty();
        LoadXmlSettings(m_confMap, held ? m_guard.RestoreSource() : path);
    };

    if (checkChecksum && m_guard.CheckFileChecksum(kConfName) != 1) {
        restore(false, false);
        // Unreadable is not damaged: nothing is restored or saved over it.
        if (!m_confReadError.isEmpty())
            return;
        // Save stands first so that it runs whatever held says. After a save that worked, the file
        // can be loaded again below; held stays true only when neither the restore nor the save
        // could write.
        held = !Save() && held;
    }
    if (!held)
        LoadXmlSettings(m_confMap, path);
    if (version() == 0) {
        restore(true, false);
        if (version() == 0) {
            restore(true, true);
            // Gives the factory settings a version, so that once they are saved the next start
            // does not restore them again.
            SetSettingsValue(m_confMap, kVersionKey, QStringLiteral("2"));
        }
    }
    // If one of the restores above found the file unreadable, m_confReadError is set and this save
    // writes nothing.
    Save();
}

// While at least one hold is counted, Save only notes that it is due. Several changes under a hold
// thus lead to a single write, and holds may be nested.
CVeskConf::CSaveHold::CSaveHold(CVeskConf &conf)
    : m_conf(&conf)
{
    CLockGuard lock(conf);
    ++conf.m_saveHolds;
}

bool CVeskConf::CSaveHold::Release()
{
    // A hold that was already released has no m_conf, so a second call does not count down again.
    if (!m_conf)
        return true;
    CVeskConf &conf = *m_conf;
    m_conf = nullptr;
    CLockGuard lock(conf);
    // With two holds and a Save in between, the first Release goes from 2 to 1 and returns true
    // with nothing written yet; the second reaches 0 and does the save.
    if (--conf.m_saveHolds > 0 || !conf.m_saveDue)
        return true;
    conf.m_saveDue = false;
    return conf.Save();
}

// Checks first whether writing is allowed, then makes the backup, writes the document and renews
// the checksum, in that order. A failure ends the sequence and leaves its reason in
// m_lastSaveError. Under a hold the answer is true although nothing has been written.
bool CVeskConf::Save()
{
    CLockGuard lock(*this);
    if (m_saveHolds > 0) {
        m_saveDue = true;
        return true;
    }
    if (m_noSave) {
        m_lastSaveError = QStringLiteral("Saving is switched off until the next start");
        return false;
    }
    if (!m_heldElsewhere.isEmpty()) {
        m_lastSaveError = m_heldElsewhere + QStringLiteral(" Nothing is saved here.");
        return false;
    }
    if (!m_started) {
        m_lastSaveError = QStringLiteral("No settings loaded");
        return false;
    }
    const QString path = ConfPath();
    if (!m_confReadError.isEmpty()) {
        m_lastSaveError =
            QStringLiteral("Cannot save %1: it could not be read and is left as it is").arg(path);
        return false;
    }
    // No save without a backup that matches its checksum: the file is only
    // written once the previous version is safe.
    if (m_guard.BackupFile(kConfName) < 0) {
        m_lastSaveError =
            QStringLiteral("Cannot save %1: its backup failed (%2)").arg(path, m_guard.LastError());
        return false;
    }
    QByteArray doc;
    {
        // The document is built completely in memory, and the buffer is closed at the end of the
        // block, before the bytes go to the guard.
        QBuffer buffer(&doc);
        buffer.open(QIODevice::WriteOnly);
        WriteXmlSettings(buffer, m_confMap);
    }
    if (!m_guard.WriteFile(kConfName, doc)) {
        m_lastSaveError = QStringLiteral("Cannot write %1 (%2)").arg(path, m_guard.LastError());
        return false;
    }
    // The new document is already in place here, so false does not mean that the file still has
    // the old settings.
    if (!m_guard.UpdateFileChecksum()) {
        m_lastSaveError = QStringLiteral("Cannot write the checksum file of %1 (%2)")
                              .arg(path, m_guard.LastError());
        return false;
    }
    // Reached only after all steps worked; SetSetting takes the empty text as its sign of success.
    m_lastSaveError.clear();
    return true;
}

QString CVeskConf::LastSaveError() const
{
    // The guard takes a non-const object, hence the cast in the const getters; no setting is
    // changed.
    CLockGuard lock(const_cast<CVeskConf *>(this));
    return m_lastSaveError;
}

QString CVeskConf::ConfReadError() const
{
    CLockGuard lock(const_cast<CVeskConf *>(this));
    return m_confReadError;
}

QString CVeskConf::DeviceDir() const
{
    return m_deviceDir;
}

QString CVeskConf::ConfDir() const
{
    return m_confDir;
}

QString CVeskConf::ConfPath() const
{
    return m_confDir + kConfName;
}

QString CVeskConf::InitPath() const
{
    return m_deviceDir + QStringLiteral("init_wqm.xml");
}

QString CVeskConf::DevicePath() const
{
    return m_deviceDir + QStringLiteral("device.xml");
}

QString CVeskConf::RefFileName() const
{
    return m_deviceDir + QStringLiteral("REF.DAT");
}

QString CVeskConf::OrgFileName() const
{
    return m_deviceDir + QStringLiteral("ORG.DAT");
}

QString CVeskConf::SpectraDir() const
{
    CLockGuard lock(const_cast<CVeskConf *>(this));
    return m_deviceDir + QStringLiteral("spectra/");
}

QVariant CVeskConf::GetConfValue(const QString &key, const QVariant &defaultValue)
{
    CLockGuard lock(*this);
    return SettingsValue(m_confMap, key, defaultValue);
}

QVariant CVeskConf::GetInitValue(const QString &key, const QVariant &defaultValue)
{
    CLockGuard lock(*this);
    return SettingsValue(m_initMap, key, defaultValue);
}

QVariant CVeskConf::GetDeviceValue(const QString &key, const QVariant &defaultValue)
{
    CLockGuard lock(*this);
    return SettingsValue(m_deviceMap, key, defaultValue);
}

bool CVeskConf::HasConfValue(const QString &key)
{
    CLockGuard lock(*this);
    return SettingsContain(m_confMap, key);
}

bool CVeskConf::HasInitValue(const QString &key)
{
    CLockGuard lock(*this);
    return SettingsContain(m_initMap, key);
}

bool CVeskConf::SetInitValue(const QString &key, const QVariant &value)
{
    CLockGuard lock(*this);
    // The map keeps the new value even when no folder is set or the file cannot be written; false
    // only says that it did not reach the disk. SetDeviceValue works the same way.
    SetSettingsValue(m_initMap, key, value);
    return !m_deviceDir.isEmpty() && SaveXmlSettings(m_initMap, InitPath(), nullptr);
}

bool CVeskConf::SetDeviceValue(const QString &key, const QVariant &value)
{
    CLockGuard lock(*this);
    SetSettingsValue(m_deviceMap, key, value);
    return !m_deviceDir.isEmpty() && SaveXmlSettings(m_deviceMap, DevicePath(), nullptr);
}

// Takes no lock itself, unlike SetValue, and does not save; both are left to the caller.
void CVeskConf::SetConfBytes(const QString &key, const QByteArray &value)
{
    SetSettingsValue(m_confMap, key, value);
}

void CVeskConf::SetValue(const QString &key, const QVariant &value, bool save)
{
    CLockGuard lock(*this);
    SetSettingsValue(m_confMap, key, value);
    // The result is not returned here; LastSaveError tells how the save went.
    if (save)
        Save();
}

QVariant CVeskConf::Value(const QString &key, const QVariant &defaultValue)
{
    return GetConfValue(key, defaultValue);
}

// Changes only the map; the key leaves the file with the next Save that writes.
void CVeskConf::Remove(const QString &key)
{
    CLockGuard lock(*this);
    RemoveSetting(m_confMap, key);
}

void CVeskConf::RemoveWithPrefix(const QString &prefix)
{
    CLockGuard lock(*this);
    RemoveSetting(m_confMap, prefix);
    for (auto it = m_confMap.begin(); it != m_confMap.end();) {
        // erase returns the entry after the removed one, so the loop steps on by itself only when
        // nothing was removed.
        if (it.key().startsWith(prefix, Qt::CaseInsensitive))
            it = m_confMap.erase(it);
        else
            ++it;
    }
}

// Looks the value up in the map afresh, with the key's default when there is none, and converts it
// to the key's type. The caching is done by the callers.
QVariant CVeskConf::ReadSetting(EKey key)
{
    const SSettingsKey &k = SettingsKeyInfo(key);
    const QString name = QString::fromLatin1(k.key);
    const QVariant value = k.file == ESettingsFile::Init ? GetInitValue(name, SettingDefault(key))
                                                         : GetConfValue(name, SettingDefault(key));
    return ConvertSetting(key, value);
}

// The key's table entry decides how it is read: from a typed slot, once and then from memory, or
// from the map at each call. There is no slot for Bool, so a Bool key marked for a slot falls
// through to the plain read.
QVariant CVeskConf::Setting(EKey key)
{
    const SSettingsKey &k = SettingsKeyInfo(key);
    switch (k.read) {
    case ESettingRead::Slot:
        switch (k.type) {
        case ESettingType::Int:
            return IntSetting(key);
        case ESettingType::Float:
            return FloatSetting(key);
        case ESettingType::Text:
            return TextSetting(key);
        case ESettingType::Bool:
            break;
        }
        break;
    case ESettingRead::Once: {
        const size_t i = size_t(key);
        // Keeps the value of the first read. SetSetting changes the map and the file but not this
        // copy, so a new value does not show here.
        if (!m_onceRead[i]) {
            m_once[i] = ReadSetting(key);
            m_onceRead[i] = true;
        }
        return m_once[i];
    }
    case ESettingRead::EachCall:
    case ESettingRead::Start:
        break;
    }
    return ReadSetting(key);
}

int CVeskConf::FillIntSlot(EKey key)
{
    const int value = ReadSetting(key).toInt();
    // kSettingSlot gives the key's place in the array of its own type, so the same slot number may
    // occur in the int, float and text arrays.
    m_intSlots[size_t(kSettingSlot[size_t(key)])] = value;
    return value;
}

float CVeskConf::FillFloatSlot(EKey key)
{
    const float value = ReadSetting(key).toFloat();
    m_floatSlots[size_t(kSettingSlot[size_t(key)])] = value;
    return value;
}

QString CVeskConf::FillTextSlot(EKey key)
{
    const QString value = ReadSetting(key).toString();
    m_textSlots[size_t(kSettingSlot[size_t(key)])] = value;
    return value;
}

// The slot and the map take the new value before the save is tried, so it is in force for this run
// even when false is returned.
bool CVeskConf::SetSetting(EKey key, const QVariant &value)
{
    const SSettingsKey &k = SettingsKeyInfo(key);
    if (k.file != ESettingsFile::Conf)
        return false; // "init_wqm.xml" is never written
    if (k.read == ESettingRead::Slot) {
        const size_t slot = size_t(kSettingSlot[size_t(key)]);
        switch (k.type) {
        case ESettingType::Int:
            // A value that does not convert to a number is stored as 0.
            m_intSlots[slot] = value.toInt();
            break;
        case ESettingType::Float:
            m_floatSlots[slot] = value.toFloat();
            break;
        case ESettingType::Text:
            m_textSlots[slot] = value.toString();
            break;
        case ESettingType::Bool:
            break;
        }
    }
    // Held over both lines, so that the error text examined is not one left by another thread's
    // save in between.
    CLockGuard lock(*this);
    SetValue(QString::fromLatin1(k.key), value, true);
    return m_lastSaveError.isEmpty();
}

void CVeskConf::ClearPairs()
{
    for (CSpectrum *pair : {refPair, orgPair}) {
        pair[0].Clear(0, 0.5f);
        pair[1].Clear(0, 0.5f);
    }
}

void CVeskConf::LoadRefPair()
{
    CLockGuard lock(*this);
    // Cleared first, so that a file that is missing or too short leaves cleared pixels and not
    // those of an earlier load.
    refPair[0].Clear(0, 0.5f);
    refPair[1].Clear(0, 0.5f);
    if (!m_deviceDir.isEmpty())
        ReadCalibrationPair(RefFileName(), refPair);
}

void CVeskConf::LoadOrgPair()
{
    CLockGuard lock(*this);
    orgPair[0].Clear(0, 0.5f);
    orgPair[1].Clear(0, 0.5f);
    // Without a device folder the path would be a bare "ORG.DAT" in the working directory; the
    // pair then stays cleared instead.
    if (!m_deviceDir.isEmpty())
        ReadCalibrationPair(OrgFileName(), orgPair);
}

// Compares one pixel of the spectrum with the same pixel of the stored reference plus a limit;
// strict selects which of two limits applies. With a reference of 1000 and a limit of 200, a value
// of 1200 is still within the limit and 1201 exceeds it.
bool CVeskConf::ExceedsReference(CSpectrum *spectrum, bool strict)
{
    CLockGuard lock(*this);
    const int pixel = IntSetting(EKey::CalPixel);
    const int limit = IntSetting(strict ? EKey::MaxLight : EKey::MaxLight2);
    // The pixel number comes from the settings and At does not check it in release builds, so it
    // is tested here.
    if (!spectrum || pixel < 0 || pixel >= kMaxPixelCount)
        return false;
    // Signed 32-bit values, compared without overflow.
    const qint64 value = qint32(*spectrum->raw.At(pixel));
    const qint64 reference = qint32(*refPair[1].raw.At(pixel));
    return value > reference + limit;
}

CSpectrum *CVeskConf::LoadSpectrumFile(const QString &path)
{
    CLockGuard lock(*this);
    std::unique_ptr<CSpectrum> spectrum(new CSpectrum(kMaxPixelCount));
    // ReadSpcFile replaces this count with the number of lines it reads. It stays only for an
    // empty file, which still counts as read.
    spectrum->SetPixelCount(PixelCount());
    if (!ReadSpcFile(path, spectrum.get()))
        return nullptr;
    spectrum->color = ColorForIndex(-1);
    Add(spectrum.get());
    // Given up only after Add, so a failed read or an exception on the way frees the spectrum.
    return spectrum.release();
}
