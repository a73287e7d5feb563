#pragma once

#include "identification/materialdetectorbase.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QVector>

class QIODevice;
class QXmlStreamReader;
class CSimpleMLP;

// Second-stage rule of a detector definition: the network that refines a
// result of one material.
struct CResultHandlerDef
{
    bool modifyable = false;
    bool state = false;
    quint8 value = 0;
    QString net;
};

// One detector definition of "vesk.xml": the first-stage network and the
// second-stage rules by material id.
struct CDetectorDef
{
    QString name;
    QString displayName;
    QString controlName;
    QString net;
    QMap<int, CResultHandlerDef> resultHandlers;
};

// The network detector: names the material of a spectrum with the tanh
// networks of one identification definition ("vesk.xml" and its net data
// files).
class CMaterialDetector final : public CMaterialDetectorBase
{
public:
    explicit CMaterialDetector(CStorageProvider *settings);
    ~CMaterialDetector();
    CMaterialDetector(const CMaterialDetector &) = delete;
    CMaterialDetector &operator=(const CMaterialDetector &) = delete;

    // Material table. GetMaterials takes no lock.
    CMaterialMap *GetMaterials() override { return &m_materials; }
    void ResetCounters(bool all) override;
    void AccumulateCounters() override;
    void ComputePercentages() override;
    // Stores m under its id. A material it replaces stays alive until the
    // next Load, so pointers to it held elsewhere do not dangle.
    void AddMaterial(CMaterial *m) override;
    // Takes no lock.
    void RemoveMaterialGroup(int id) override;
    CMaterial *FindMaterialByName(const QString &name) override;
    CMaterial *FindMaterialById(int id) override;
    // id -1 takes the smallest free id from 200 upwards that is not
    // reserved.
    virtual CMaterialGroup *CreateMaterialGroup(const QString &name, int id);
    // Ids a new group (id -1) is not given: stored groups that the loaded
    // definition did not take keep their records. Replaced by each call;
    // Load and Clear leave them, as the stored records outlive a load.
    void SetReservedGroupIds(const QSet<int> &ids) { m_reservedGroupIds = ids; }
    const QSet<int> &ReservedGroupIds() const { return m_reservedGroupIds; }

    CMaterial *GetResultMaterial(bool finalResult) override;
    bool GetResultModifierState() override;
    QString GetDetectorName() override;
    // Names are matched exactly; an unknown name leaves no definition current.
    void SelectDetector(const QString &name) override;
    // Network folder, below the definition's folder.
    void SetFolder(const QString &path) override;
    bool GetResultHandlerState() override;
    bool SetResultHandlerValue(quint8 value) override;
    bool IsResultModifierActive() override;
    // Identifies one spectrum; null when nothing was identified, with the
    // reason in the spectrum's marks (uncertain, outOfRange).
    CMaterial *Detect(CSpectrum *spectrum) override;
    // Reads an identification definition; the net data files lie in the
    // network folder it names below folder. Error messages go to stderr.
    bool Load(const QString &file, const QString &folder) override;
    // The same from an open device; file names the definition in messages.
    bool LoadFrom(QIODevice *device, const QString &file, const QString &folder);

    // Empties every table and forgets the results; the network folder stays.
    void Clear();

    const QMap<QString, CDetectorDef *> &Detectors() const { return m_detectors; }
    const QMap<QString, CSimpleMLP *> &Networks() const { return m_networks; }
    const QVector<int> &RankLimits() const { return m_rankLimits; }
    const QString &NetworkFolder() const { return m_networkFolder; }
    const QString &BaseFolder() const { return m_baseFolder; }
    CDetectorDef *CurrentDetector() const { return m_current; }
    // Lookup without the lock, for callers that hold it.
    CMaterial *MaterialById(int id) const { return m_materials.value(id, nullptr); }

    int currentResultId = -1; // -1: none
    int finalResultId = -1;   // -1: none
    bool loaded = false;      // the last Load succeeded

private:
    bool ReadDefinition(QIODevice *device, const QString &file);
    void ReadMaterials(QXmlStreamReader &xml);
    void ReadMaterial(QXmlStreamReader &xml);
    void ReadConfig(QXmlStreamReader &xml);
    void ReadRankList(QXmlStreamReader &xml);
    void ReadRank(QXmlStreamReader &xml);
    void ReadNetworks(QXmlStreamReader &xml, const QString &file);
    void ReadNetwork(QXmlStreamReader &xml, const QString &file);
    void ReadNetResults(QXmlStreamReader &xml, CSimpleMLP *net);
    void ReadNetResult(QXmlStreamReader &xml, CSimpleMLP *net);
    void ReadDetectors(QXmlStreamReader &xml);
    void ReadDetector(QXmlStreamReader &xml);
    void ReadResultHandlers(QXmlStreamReader &xml, CDetectorDef *def);
    void ReadResultHandler(QXmlStreamReader &xml, CDetectorDef *def);
    // Looks a network up under the lock.
    CSimpleMLP *FindNetwork(const QString &name);

    QString m_networkFolder;
    QString m_baseFolder;
    CDetectorDef *m_current = nullptr;
    QMap<QString, CDetectorDef *> m_detectors;
    QMap<QString, CSimpleMLP *> m_networks;
    QVector<int> m_rankLimits;
    CMaterialMap m_materials;
    // Materials replaced in the table, destroyed with the table.
    QVector<CMaterial *> m_replaced;
    QSet<int> m_reservedGroupIds;
};
