#pragma once

#include <QColor>
#include <QMap>
#include <QString>

class CMaterial;
class CMaterialDetectorBase;

// Material table of a detector: id (ascending) to material. The detector
// owns the entries; callers iterate it in id order and keep no pointer past
// the detector's next Load.
using CMaterialMap = QMap<int, CMaterial *>;

// Measurement-modifier flags of a material.
class CModifier
{
public:
    // May be chosen as a measurement modifier.
    bool modifyable = false;
    // A second-stage network named this material while it was a chosen
    // modifier; cleared when a first-stage network finds it.
    bool modifierHit = false;
    // The operator chose this material as a measurement modifier.
    bool modifierSelected = false;
};

// One identifiable material with its hit counters and percentages.
class CMaterial : public CModifier
{
public:
    CMaterial() = default;
    // Groups live in the same table and are destroyed through it.
    virtual ~CMaterial() = default;
    CMaterial(const CMaterial &) = delete;
    CMaterial &operator=(const CMaterial &) = delete;

    virtual bool IsGroup() const { return false; }
    virtual void UpdateFromMembers() {}
    virtual void SetActive(bool a) { active = a; }
    // Percentage of this material's count in sum (run or total), rounded to
    // four decimals and stored; 0 for inactive or grouped materials and for
    // a sum of 0.
    virtual double ComputePercent(qint64 sum, bool total);
    virtual int AddCount(int n);
    virtual int AccumulateCount();
    virtual int ResetCounts(int n, bool all);
    virtual int GetCount(bool total) const;
    virtual double GetPercent(bool total) const;

    QString name;
    // Ids come from the identification definition and may be 0 or negative;
    // automatically allocated group ids are 200 or more.
    int id = 0;
    int groupId = -1; // -1: in no group
    bool active = true;
    QColor colour;
    // Row item of the result view; never dereferenced here.
    void *viewItem = nullptr;
    quint32 runCount = 0;
    quint32 totalCount = 0;
    double runPercent = 0.0;
    double totalPercent = 0.0;
};

// A user-defined group: an entry of the owner's material table whose members
// are the entries carrying its id as groupId.
class CMaterialGroup : public CMaterial
{
public:
    explicit CMaterialGroup(CMaterialDetectorBase *owner);

    bool IsGroup() const override { return true; }
    // Run count and run percentage as the sums over the members.
    void UpdateFromMembers() override;
    // Sets the group and every member.
    void SetActive(bool a) override;
    virtual double ComputeGroupPercent(qint64 sum);

    CMaterialDetectorBase *owner;

private:
    // Guards against groups that end up members of each other.
    bool m_visiting = false;
};
