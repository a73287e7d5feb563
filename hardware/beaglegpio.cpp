/*
 * Drives the spectrometer's lines on the BeagleBone headers through a CGpioPort and keeps the LED
 * and relay outputs with their assignments. LoadPinConfig turns configured pin names into the
 * indices that the line methods use, so it has to run before them. Line access goes through
 * CLockGuard, which is taken again inside longer operations such as MeasureSpectrum and so must be
 * re-entrant. The outputs live in m_relais: they are read from the configuration, matched against
 * the current material table by RestoreRelaisMaterials and written back by SaveRelaisConfig.
 */
#include "hardware/beaglegpio.h"

#include "core/settingskeys.h"
#include "core/timersource.h"
#include "core/veskconf.h"

#include <QCoreApplication>

// Created on first use and shared by every CBeagleGpio that is constructed without a port of its
// own.
CDesktopGpioPort &CDesktopGpioPort::Instance()
{
    static CDesktopGpioPort port;
    return port;
}

namespace {

// The order defines the pin numbers used everywhere else: P8_n has index n - 1 and P9_n has 45 +
// n, so P9_12 is 57.
const QStringList &GpioPinNames()
{
    static const QStringList names = [] {
        QStringList list;
        list.reserve(CBeagleGpio::kPinCount);
        for (int n = 1; n <= 46; ++n)
            list << QStringLiteral("P8_%1").arg(n);
        for (int n = 1; n <= 46; ++n)
            list << QStringLiteral("P9_%1").arg(n);
        return list;
    }();
    return names;
}

// Without a configuration the name is empty, which gives pin 0.
quint16 GpioPinSetting(CVeskConf *conf, EKey key)
{
    return quint16(CBeagleGpio::PinIndex(conf ? conf->TextSetting(key) : QString()));
}

// Settling time of the convert line before it drops again.
constexpr int kGpioConvertPulseUs = 10;

} // namespace

CBeagleGpio::CBeagleGpio(CVeskConf *conf, CGpioPort *port)
    : m_conf(conf), m_port(port ? port : &CDesktopGpioPort::Instance())
{
}

CBeagleGpio::~CBeagleGpio() = default;

// Case does not matter, so "p9_12" gives 57. An empty or unknown name gives 0, the index of P8_1;
// that is a ground pin on the header, so 0 can stand for no pin.
int CBeagleGpio::PinIndex(const QString &name)
{
    if (name.isEmpty())
        return 0;
    const QStringList &names = GpioPinNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return 0;
}

// Reverses PinIndex from 1 upwards; 0 and indices out of range give an empty name.
QString CBeagleGpio::PinName(int index)
{
    const QStringList &names = GpioPinNames();
    return index > 0 && index < names.size() ? names[index] : QString();
}

void CBeagleGpio::LoadPinConfig()
{
    if (!m_conf)
        return;
    stepperActivated = m_conf->IntSetting(EKey::StepperActivated) == 1;
    // Read for its kept value only; no serial-bus readout exists.
    (void)m_conf->IntSetting(EKey::UseSpi);
    takt = GpioPinSetting(m_conf, EKey::PinTakt);
    cs_ad = GpioPinSetting(m_conf, EKey::PinCsAd);
    sclk = GpioPinSetting(m_conf, EKey::PinSclk);
    run = GpioPinSetting(m_conf, EKey::PinRun);
    gs_gain = GpioPinSetting(m_conf, EKey::PinGsGain);
    gn_updn = GpioPinSetting(m_conf, EKey::PinGnUpdn);
    gn_inc = GpioPinSetting(m_conf, EKey::PinGnInc);
    data = GpioPinSetting(m_conf, EKey::PinData);
    start = GpioPinSetting(m_conf, EKey::PinStart);
    beep = GpioPinSetting(m_conf, EKey::PinBeep);
    sleep = GpioPinSetting(m_conf, EKey::PinSleep);
    laser = GpioPinSetting(m_conf, EKey::PinLaser);
    if (stepperActivated) {
        // The stepper takes pins the outputs would use: no outputs then.
        takt_x = GpioPinSetting(m_conf, EKey::PinTaktX);
        dir_x = GpioPinSetting(m_conf, EKey::PinDirX);
        takt_y = GpioPinSetting(m_conf, EKey::PinTaktY);
        dir_y = GpioPinSetting(m_conf, EKey::PinDirY);
        end_x = GpioPinSetting(m_conf, EKey::PinEndX);
        end_y = GpioPinSetting(m_conf, EKey::PinEndY);
        ms1 = GpioPinSetting(m_conf, EKey::PinMs1);
        ms2 = GpioPinSetting(m_conf, EKey::PinMs2);
        step_enable = GpioPinSetting(m_conf, EKey::PinStepEnable);
        return;
    }
    LoadRelaisConfig();
}

// Swaps the word in one step under a mutex of its own, so it does not wait for a running
// measurement. The caller gets the previous value.
int CBeagleGpio::ExchangeUser(int value)
{
    QMutexLocker locker(&m_userMutex);
    const int old = m_userWord;
    m_userWord = value;
    return old;
}

int CBeagleGpio::ReadGpioPin(int pin)
{
    CLockGuard lock(*this);
    return m_port->Read(pin);
}

// Locks for this one write only. A caller that needs several line changes to stay together must
// hold a CLockGuard around them.
void CBeagleGpio::WriteGpioPin(int pin, bool level)
{
    CLockGuard lock(*this);
    m_port->Write(pin, level);
}

void CBeagleGpio::SetConvertLine(bool level) { WriteGpioPin(takt, level); }
void CBeagleGpio::SetAdcSelect(bool level) { WriteGpioPin(cs_ad, level); }
void CBeagleGpio::SetAdcClock(bool level) { WriteGpioPin(sclk, level); }
void CBeagleGpio::SetGainSelect(bool level) { WriteGpioPin(gs_gain, level); }
void CBeagleGpio::SetGainDirection(bool level) { WriteGpioPin(gn_updn, level); }
void CBeagleGpio::SetGainStep(bool level) { WriteGpioPin(gn_inc, level); }
void CBeagleGpio::SetAuxLine1(bool level) { WriteGpioPin(beep, level); }
void CBeagleGpio::SetAuxLine2(bool level) { WriteGpioPin(run, level); }
void CBeagleGpio::WritePin(int pin, bool level) { WriteGpioPin(pin, level); }

bool CBeagleGpio::ReadAdcData() { return ReadGpioPin(data) != 0; }
bool CBeagleGpio::ReadAuxLine1() { return ReadGpioPin(beep) != 0; }
bool CBeagleGpio::ReadAuxLine2() { return ReadGpioPin(run) != 0; }
bool CBeagleGpio::ReadPin(int pin) { return ReadGpioPin(pin) != 0; }

bool CBeagleGpio::IsStartPressed()
{
    // Active low: a released trigger reads 1.
    return ReadGpioPin(start) == 0;
}

void CBeagleGpio::SetLight(bool on)
{
    // The lock spans the setting and the line, so two threads cannot leave the stored state at
    // odds with the light.
    CLockGuard lock(*this);
    if (m_conf)
        m_conf->SetValue(QStringLiteral("LightOn"), on, false);
    m_port->Write(laser, on);
}

int CBeagleGpio::ConvertOnPort()
{
    // The lines of IrChipDriver::ReadAdc in the same order, straight on the
    // port: the caller holds the lock for the whole read.
    m_port->Write(sclk, false);
    // The select line is active low: it stays low while the bits are clocked out and goes high
    // again at the end.
    m_port->Write(cs_ad, false);
    m_port->Write(takt, true);
    // Halved before use, so the first bit read counts 2048 and the twelfth 1. The bits
    // 100000000011 give 2048 + 2 + 1 = 2051, and the highest reading is 4095.
    int weight = 4096;
    int sum = 0;
    for (int bit = 0; bit < 12; ++bit) {
        // A full clock pulse comes before each read, so the data line is sampled while the clock
        // is low.
        m_port->Write(sclk, true);
        m_port->Write(sclk, false);
        weight /= 2;
        if (m_port->Read(data) != 0)
            sum += weight;
    }
    m_port->Write(takt, false);
    m_port->Write(cs_ad, true);
    return sum;
}

int CBeagleGpio::ReadAdc()
{
    CLockGuard lock(*this);
    // The caller cannot tell this 0 from a real zero reading.
    if (!useConverter)
        return 0;
    CGpioSequence sequence(*m_port);
    return ConvertOnPort();
}

// Adds to the values already there, so repeated scans sum up: a value of 100 and a reading of 50
// give 150. The caller must clear the container before a new measurement.
void CBeagleGpio::ReadSpectrum(CValueContainer<unsigned int> *values)
{
    // One lock for the whole spectrum rather than one per line operation;
    // the lines are those of IrChipDriver::ReadSpectrum.
    CLockGuard lock(*this);
    if (!useConverter || !values)
        return;
    CGpioSequence sequence(*m_port);
    const int n = values->Count();
    // Puts select and clock at their idle level, so that the first conversion starts with a
    // falling edge on both.
    m_port->Write(cs_ad, true);
    m_port->Write(sclk, true);
    for (int i = 0; i < n; ++i) {
        // Every pixel is converted, even one whose value cannot be read back;
        // a zero reading leaves the value and its changed flag alone.
        const unsigned int *v = values->At(i);
        const int r = ConvertOnPort();
        if (r != 0 && v)
            values->Set(i, *v + unsigned(r));
    }
}

void CBeagleGpio::WaitReady(int milliseconds)
{
    // Stays locked during the wait, which keeps other threads off the lines until the time is
    // over.
    CLockGuard lock(*this);
    // The desktop has no electronics to wait for.
    if (IsPowered() && m_port->HasHardware())
        WaitMilliseconds(milliseconds);
}

void CBeagleGpio::PowerHookA()
{
    CLockGuard lock(*this);
    (void)IsPowered();
}

void CBeagleGpio::PowerHookB()
{
    CLockGuard lock(*this);
    (void)IsPowered();
}

// Holds the lock across the light and all scans, so that no other thread can switch a line in
// between. The light is set first and stays as set afterwards. Four scans add at most 4 * 4095 =
// 16380 to a value; without a converter the values are not touched.
void CBeagleGpio::MeasureSpectrum(CValueContainer<unsigned int> *values, int scans, bool dark)
{
    CLockGuard lock(*this);
    SetLight(!dark);
    if (!useConverter) {
        // No converter to read: only the detector's convert pulse.
        SetConvertLine(true);
        WaitMicroseconds(kGpioConvertPulseUs);
        SetConvertLine(false);
        return;
    }
    for (int i = 0; i < scans; ++i)
        ReadSpectrum(values);
}

void CBeagleGpio::WaitMilliseconds(int milliseconds)
{
    // Zero and negative times return at once. The sleep goes through the current timer source, so
    // whoever installs that source controls the waiting.
    if (milliseconds > 0)
        CTimerSource::Current().Sleep(milliseconds);
}

// The queries give fixed answers, false for 1 to 6 and true for 7 to 10, and the setters ignore
// their argument. Each still takes the lock and so waits for a running operation.
bool CBeagleGpio::ExtQuery1() { CLockGuard lock(*this); return false; }
bool CBeagleGpio::ExtQuery2() { CLockGuard lock(*this); return false; }
bool CBeagleGpio::ExtQuery3() { CLockGuard lock(*this); return false; }
bool CBeagleGpio::ExtQuery4() { CLockGuard lock(*this); return false; }
bool CBeagleGpio::ExtQuery5() { CLockGuard lock(*this); return false; }
void CBeagleGpio::ExtSet1(bool) { CLockGuard lock(*this); }
bool CBeagleGpio::ExtQuery6() { CLockGuard lock(*this); return false; }
void CBeagleGpio::ExtSet2(bool) { CLockGuard lock(*this); }
bool CBeagleGpio::ExtQuery7() { CLockGuard lock(*this); return true; }
void CBeagleGpio::ExtSet3(bool) { CLockGuard lock(*this); }
bool CBeagleGpio::ExtQuery8() { CLockGuard lock(*this); return true; }
bool CBeagleGpio::ExtQuery9() { CLockGuard lock(*this); return true; }
bool CBeagleGpio::ExtQuery10() { CLockGuard lock(*this); return true; }

// --- LED and relay outputs ---

QString CBeagleGpio::RelayMaterialNameKey(unsigned relay, unsigned n)
{
    // Both numbers count from zero: relay 0 and n 2 give "relais/relais_0/materials/name_2".
    return QStringLiteral("relais/relais_%1/materials/name_%2").arg(relay).arg(n);
}

void CBeagleGpio::LoadRelaisConfig()
{
    if (!m_conf)
        return;
    // Outputs, pins, materials and groups are each numbered from 0, and reading stops at the first
    // missing number, so entries behind a gap are not seen. Names and pins come from the init
    // values, assignments from the conf values.
    for (unsigned i = 0; m_conf->HasInitValue(RelayNameKey(i)); ++i) {
        auto relais = std::make_unique<CRelais>();
        relais->name = m_conf->GetInitValue(RelayNameKey(i), QString()).toString();
        for (unsigned j = 0; m_conf->HasInitValue(RelayPinKey(i, j)); ++j) {
            const int pin = PinIndex(m_conf->GetInitValue(RelayPinKey(i, j), QString()).toString());
            // Drops empty and unknown names, which PinIndex reports as 0.
            if (pin > 0)
                relais->pins.append(pin);
        }
        for (unsigned j = 0; m_conf->HasConfValue(RelayMaterialKey(i, j)); ++j) {
            const int id = m_conf->GetConfValue(RelayMaterialKey(i, j), 0).toInt();
            const QString material =
                m_conf->GetConfValue(RelayMaterialNameKey(i, j), QString()).toString();
            // The same id twice: stored for two configurations; the table
            // decides which is in use.
            if (relais->materials.contains(id)) {
                relais->heldMaterials.append({id, material});
                continue;
            }
            relais->materials.append(id);
            // An id stored without a name gets no entry here; RestoreRelaisMaterials then takes it
            // by its id alone.
            if (!material.isEmpty())
                relais->materialNames.insert(id, material);
        }
        for (unsigned j = 0; m_conf->HasConfValue(RelayUserGroupKey(i, j)); ++j)
            relais->groups.append(m_conf->GetConfValue(RelayUserGroupKey(i, j), QString()).toString());
        m_relais.push_back(std::move(relais));
    }
}

bool CBeagleGpio::SaveRelaisConfig()
{
    if (!m_conf)
        return false;
    for (size_t i = 0; i < m_relais.size(); ++i) {
        const CRelais *relais = m_relais[i].get();
        if (!relais)
            continue;
        const unsigned n = unsigned(i);
        // The old entries go first because the new list may be shorter, and loading would pick up
        // the leftovers. Ending the prefix in "materials" keeps relay 1 from matching relay 10.
        m_conf->RemoveWithPrefix(QStringLiteral("relais/relais_%1/materials").arg(n));
        unsigned j = 0;
        for (int id : relais->materials) {
            const QString material = relais->materialNames.value(id);
            if (!material.isEmpty())
                m_conf->SetValue(RelayMaterialNameKey(n, j), material, false);
            // The name above and the id share one number, so j advances only here.
            m_conf->SetValue(RelayMaterialKey(n, j++), id, false);
        }
        // Held entries continue the numbering without a gap, as loading stops at the first missing
        // number: after two materials in use (0 and 1) the first held one becomes 2.
        for (const auto &held : relais->heldMaterials) {
            if (!held.second.isEmpty())
                m_conf->SetValue(RelayMaterialNameKey(n, j), held.second, false);
            m_conf->SetValue(RelayMaterialKey(n, j++), held.first, false);
        }
        m_conf->RemoveWithPrefix(QStringLiteral("relais/relais_%1/plsgroups").arg(n));
        for (int j = 0; j < relais->groups.size(); ++j)
            m_conf->SetValue(RelayUserGroupKey(n, unsigned(j)), relais->groups[j], false);
    }
    // One save at the end, so that removals reach the file as well.
    return m_conf->Save();
}

// Sorts the stored materials of each output into those that fit the given table and those held for
// another configuration, and returns "output: material" for the held ones worth reporting. With
// (5, "A") stored, a table whose id 5 is "A" puts it in use, and one whose id 5 is "B" holds it.
QStringList CBeagleGpio::RestoreRelaisMaterials(const CMaterialMap &table)
{
    QStringList held;
    // Against an empty table every named material with an id of 0 or above would end up held, so
    // the assignments stay as they are.
    if (table.isEmpty())
        return held;
    for (auto &relais : m_relais) {
        if (!relais)
            continue;
        QList<QPair<int, QString>> stored;
        for (int id : qAsConst(relais->materials))
            stored.append({id, relais->materialNames.value(id)});
        // Entries in use come before the held ones and therefore win when two accepted entries
        // share an id. The list must be complete before the members are cleared below.
        stored += relais->heldMaterials;
        relais->materials.clear();
        relais->materialNames.clear();
        relais->heldMaterials.clear();
        for (const auto &entry : qAsConst(stored)) {
            const int id = entry.first;
            const CMaterial *material = table.value(id, nullptr);
            QString name = entry.second;
            // Pseudo-materials mean the same under every configuration; an
            // id stored alone is taken by its id.
            const bool same = id < 0 || name.isEmpty() || (material && material->name == name);
            if (!same) {
                relais->heldMaterials.append(entry);
                continue;
            }
            if (relais->materials.contains(id))
                continue; // the same material twice
            // Takes over the table's name, so that from now on the entry can be told from another
            // material under the same id.
            if (name.isEmpty() && material)
                name = material->name;
            relais->materials.append(id);
            if (!name.isEmpty())
                relais->materialNames.insert(id, name);
        }
        // A material the output also has under the id this configuration
        // gives it is in use: its other id waits for its configuration.
        const QList<QString> inUse = relais->materialNames.values();
        for (const auto &entry : qAsConst(relais->heldMaterials)) {
            // Affects the report only: the entry stays in heldMaterials either way and is saved
            // again.
            if (!inUse.contains(entry.second))
                held << relais->name + QStringLiteral(": ") + entry.second;
        }
    }
    return held;
}

// Keeps the outputs with their names and pins and empties only what was assigned to them. Without
// a configuration the lists are still emptied, but the result is false.
bool CBeagleGpio::ClearRelaisAssignments()
{
    for (auto &relais : m_relais) {
        if (relais) {
            relais->materials.clear();
            relais->materialNames.clear();
            relais->heldMaterials.clear();
            relais->groups.clear();
        }
    }
    return SaveRelaisConfig();
}

void CBeagleGpio::SetAllRelais(bool on)
{
    (void)on;
}

// The first match wins when names repeat. The object still belongs to m_relais, so the pointer
// must not be deleted or kept beyond that entry.
CRelais *CBeagleGpio::FindRelais(const QString &name)
{
    for (auto &relais : m_relais) {
        if (relais && relais->name == name)
            return relais.get();
    }
    return nullptr;
}

CRelais *CBeagleGpio::RelaisAt(int index)
{
    return index >= 0 && index < RelaisCount() ? m_relais[size_t(index)].get() : nullptr;
}

bool CBeagleGpio::IsMaterialOnRelais(int materialId)
{
    // Held materials do not count below, since their ids belong to another configuration.
    if (!relaisEnabled)
        return false;
    for (const auto &relais : m_relais) {
        if (relais && relais->materials.contains(materialId))
            return true;
    }
    return false;
}

bool CBeagleGpio::IsSampleOnRelais(const QString &sample)
{
    if (!relaisEnabled || !m_conf)
        return false;
    QStringList current;
    // Looks up the groups that hold the sample now; one group in common with an output is enough.
    m_conf->GroupsContainingSample(current, sample);
    for (const auto &relais : m_relais) {
        if (!relais)
            continue;
        for (const QString &group : relais->groups) {
            if (current.contains(group))
                return true;
        }
    }
    return false;
}

void CBeagleGpio::TestRelais(CRelaisTestNotice *notice)
{
    // Held for the whole test, so a measurement in another thread waits until the test is over.
    CLockGuard lock(*this);
    if (notice)
        notice->ShowNotice(QStringLiteral("Testing LEDs/Relais..."));
    // The waits below block this thread, so the notice gets its chance to paint first.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    SetAuxLine1(true);
    WaitMilliseconds(500);
    SetAuxLine1(false);
    SetLight(true);
    WaitMilliseconds(500);
    // Also leaves the "LightOn" setting at false, whatever it was before the test.
    SetLight(false);
    for (size_t i = 0; i < m_relais.size(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        WaitMilliseconds(400);
    }
    if (notice)
        notice->CloseNotice();
}
