#pragma once

#include "hardware/gpioport.h"
#include "hardware/irchipdriver.h"
#include "identification/material.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

class CVeskConf;

// One LED or relay output: its name and pins come from "init_wqm.xml", the
// materials and user groups assigned to it from "conf.xml". Material ids
// -1, -2 and -3 stand for no result, low NIR intensity and a bad signal.
//
// A material is stored by its id with its name beside it: another
// configuration may give the id to another material. An assignment whose
// id holds another material under the loaded configuration is held: kept
// stored, not in use (see RestoreRelaisMaterials).
struct CRelais
{
    QString name;
    QList<int> materials; // in use
    // The names of the materials in use, by id; none for an id stored
    // alone (older files) until a configuration names it.
    QMap<int, QString> materialNames;
    // Stored for another configuration: (id, name), in stored order.
    QList<QPair<int, QString>> heldMaterials;
    QStringList groups;
    QList<int> pins; // header pin indices, none of them 0
};

// Chip-driver answers the acquisition cycle asks after every measurement.
class CRelaisOutputs
{
public:
    virtual ~CRelaisOutputs() = default;
    virtual bool IsMaterialOnRelais(int materialId) = 0;
    virtual bool IsSampleOnRelais(const QString &sample) = 0;
};

// Shown while the LED/relay test runs; the window puts up a screen message.
class CRelaisTestNotice
{
public:
    virtual ~CRelaisTestNotice() = default;
    virtual void ShowNotice(const QString &text) = 0;
    virtual void CloseNotice() = 0;
};

// The chip driver on the board's header pins. Every line goes through a
// CGpioPort (the desktop port when none is given). It also holds the pins of
// the device keys and the stepper, and the LED/relay outputs.
//
// Every line operation takes the driver's recursive lock. The relay lookups
// and their save do not: they run on the GUI thread, or on the worker while
// it holds the worker lock. The converter and spectrum reads take the lock
// once and drive the port directly, in the line order of IrChipDriver; an
// override of the converter's line operations does not reach them.
class CBeagleGpio : public IrChipDriver, public CRelaisOutputs
{
public:
    // Header pins "P8_1".."P8_46", then "P9_1".."P9_46"; index 0 doubles
    // as "no pin".
    static constexpr int kPinCount = 92;
    // Key bits of the five key pins, in the order of keyPins.
    static constexpr std::array<int, 5> kKeyBits = {1, 2, 16, 4, 8};

    explicit CBeagleGpio(CVeskConf *conf, CGpioPort *port = nullptr);
    ~CBeagleGpio() override;

    // Index of a header pin name, case ignored; 0 for an empty or unknown
    // name.
    static int PinIndex(const QString &name);
    static QString PinName(int index);

    // The pin map and, unless the stepper is activated, the relay outputs.
    // Called once, at start-up.
    void LoadPinConfig();
    int ExchangeUser(int value) override;

    // Level of a pin through the port (1 on the desktop, where inputs read
    // as released).
    int ReadGpioPin(int pin);
    void WriteGpioPin(int pin, bool level);
    CGpioPort &Port() { return *m_port; }

    void SetConvertLine(bool level) override;
    void SetLight(bool on) override;
    void SetAdcSelect(bool level) override;
    void SetAdcClock(bool level) override;
    void SetGainSelect(bool level) override;
    void SetGainDirection(bool level) override;
    void SetGainStep(bool level) override;
    bool ReadAdcData() override;
    bool IsStartPressed() override;
    void SetAuxLine1(bool level) override;
    bool ReadAuxLine1() override;
    void SetAuxLine2(bool level) override;
    bool ReadAuxLine2() override;
    bool ReadPin(int pin) override;
    void WritePin(int pin, bool level) override;
    int ReadAdc() override;
    void ReadSpectrum(CValueContainer<unsigned int> *values) override;
    void WaitReady(int milliseconds) override;
    void PowerHookA() override;
    void PowerHookB() override;
    // Switches the light (off for a dark measurement) and adds scans
    // spectrum reads into values; the caller divides.
    void MeasureSpectrum(CValueContainer<unsigned int> *values, int scans, bool dark) override;

    // Extension lines with no role in this program; each takes the lock.
    virtual bool ExtQuery1();
    virtual bool ExtQuery2();
    virtual bool ExtQuery3();
    virtual bool ExtQuery4();
    virtual bool ExtQuery5();
    virtual void ExtSet1(bool on);
    virtual bool ExtQuery6();
    virtual void ExtSet2(bool on);
    virtual bool ExtQuery7();
    virtual void ExtSet3(bool on);
    virtual bool ExtQuery8();
    virtual bool ExtQuery9();
    virtual bool ExtQuery10();

    // --- LED and relay outputs ---
    // "relais/relais_%u/materials/name_%u": the name of material n.
    static QString RelayMaterialNameKey(unsigned relay, unsigned n);
    void LoadRelaisConfig();
    // Puts the stored material assignments to the loaded configuration's
    // table: one stored with a name is in use only where its id holds a
    // material of that name, otherwise held (still stored) and answered as
    // "<output>: <name>". Held ones whose id holds their material again
    // come back. One stored by its id alone (older files) is taken by its
    // id and named after the material the table gives it, stored so with
    // the next save; pseudo-materials (negative ids) are always in use. An
    // empty table (no configuration) changes nothing.
    QStringList RestoreRelaisMaterials(const CMaterialMap &table);
    // Writes every output's materials and groups to "conf.xml", saved once
    // at the end; false when that save failed.
    bool SaveRelaisConfig();
    // Empties every output's materials (held ones too) and groups and
    // saves; names and pins stay.
    bool ClearRelaisAssignments();
    void SetRelaisEnabled(bool on) { relaisEnabled = on; }
    bool RelaisEnabled() const { return relaisEnabled; }
    // Outputs are not driven by this program; kept for the callers.
    void SetAllRelais(bool on);
    // Exact, case-sensitive name; null when there is none.
    CRelais *FindRelais(const QString &name);
    int RelaisCount() const { return int(m_relais.size()); }
    CRelais *RelaisAt(int index);
    bool IsMaterialOnRelais(int materialId) override;
    bool IsSampleOnRelais(const QString &sample) override;
    // Light and auxiliary line in turn, then a pause per output; notice may
    // be null.
    void TestRelais(CRelaisTestNotice *notice);

    // Pin map, loaded by LoadPinConfig.
    quint16 takt = 0, cs_ad = 0, sclk = 0, run = 0, gs_gain = 0, gn_updn = 0, gn_inc = 0,
            data = 0, start = 0;
    std::array<quint16, 5> keyPins{}; // key bits 1, 2, 16, 4, 8; no setting loads them
    quint16 beep = 0, sleep = 0, laser = 0;
    bool useConverter = false; // "use_maxim" = 1
    // Stepper pins, loaded only when the stepper is activated.
    quint16 takt_x = 0, dir_x = 0, takt_y = 0, dir_y = 0, end_x = 0, end_y = 0, ms1 = 0,
            ms2 = 0, step_enable = 0;
    bool stepperActivated = false;
    bool relaisEnabled = false;

protected:
    void WaitMilliseconds(int milliseconds) override;

private:
    // One conversion on the port; the caller holds the lock.
    int ConvertOnPort();

    CVeskConf *m_conf;
    CGpioPort *m_port;
    int m_userWord = 0;
    QMutex m_userMutex;
    std::vector<std::unique_ptr<CRelais>> m_relais;
};
