/*
 * Identifies the material of a spectrum in up to two network stages and keeps the material table
 * with its counters. SelectDetector picks the definition Detect works with: its first network
 * names a material, and a rule stored for that id may send the spectrum through a second one.
 * Detect leaves the outcome in currentResultId and finalResultId, which the result queries read
 * later. The detector's lock is taken again in nested calls, so it must be recursive.
 */
#include "identification/materialdetector.h"

#include "core/spectrum.h"
#include "identification/simplemlp.h"

#include <QSet>

CMaterialDetector::CMaterialDetector(CStorageProvider *settings)
    : CMaterialDetectorBase(settings)
{}

CMaterialDetector::~CMaterialDetector()
{
    Clear();
}

void CMaterialDetector::Clear()
{
    CLockGuard guard(this);
    currentResultId = -1;
    finalResultId = -1;
    // Points into m_detectors, so it is dropped before the definitions are deleted.
    m_current = nullptr;
    m_rankLimits.clear();

    // A material may sit in the table and among the replaced ones at once.
    QSet<CMaterial *> materials;
    // Adding A, then B, then A again under one id leaves A in the table and both A and B in
    // m_replaced; the set gets each deleted once.
    for (CMaterial *m : qAsConst(m_materials))
        materials.insert(m);
    for (CMaterial *m : qAsConst(m_replaced))
        materials.insert(m);
    m_materials.clear();
    m_replaced.clear();
    qDeleteAll(materials);

    qDeleteAll(m_networks);
    m_networks.clear();
    qDeleteAll(m_detectors);
    m_detectors.clear();
}

void CMaterialDetector::ResetCounters(bool all)
{
    CLockGuard guard(this);
    for (CMaterial *m : qAsConst(m_materials)) {
        if (m) {
            m->ResetCounts(0, all);
            m->viewItem = nullptr;
        }
    }
}

void CMaterialDetector::AccumulateCounters()
{
    CLockGuard guard(this);
    for (CMaterial *m : qAsConst(m_materials)) {
        if (m)
            m->AccumulateCount();
    }
}

void CMaterialDetector::ComputePercentages()
{
    CLockGuard guard(this);
    // The total must be complete before the first percentage: counts of 30 and 10 hand 40 to both
    // materials. Group members and inactive materials stay out of both passes.
    qint64 sum = 0;
    for (CMaterial *m : qAsConst(m_materials)) {
        if (m && m->active && m->groupId == -1)
            sum += static_cast<quint32>(m->GetCount(true));
    }
    for (CMaterial *m : qAsConst(m_materials)) {
        if (m && m->active && m->groupId == -1)
            m->ComputePercent(sum, true);
    }
}

void CMaterialDetector::AddMaterial(CMaterial *m)
{
    if (!m)
        return;
    CLockGuard guard(this);
    auto it = m_materials.find(m->id);
    if (it != m_materials.end()) {
        if (it.value() && it.value() != m)
            m_replaced.append(it.value());
        it.value() = m;
    } else {
        m_materials.insert(m->id, m);
    }
}

void CMaterialDetector::RemoveMaterialGroup(int id)
{
    auto it = m_materials.find(id);
    if (it == m_materials.end() || !it.value() || !it.value()->IsGroup())
        return;
    CMaterial *group = it.value();
    m_materials.erase(it);
    // Former members that are active count on their own again in ComputePercentages, which skips
    // materials with a group id.
    for (CMaterial *m : qAsConst(m_materials)) {
        if (m && m->groupId == id)
            m->groupId = -1;
    }
    // Destroyed at once, not parked in m_replaced as AddMaterial does, so pointers to the group
    // end here.
    delete group;
}

CMaterial *CMaterialDetector::FindMaterialByName(const QString &name)
{
    CLockGuard guard(this);
    for (CMaterial *m : qAsConst(m_materials)) {
        if (m && m->name.compare(name, Qt::CaseInsensitive) == 0)
            return m;
    }
    return nullptr;
}

CMaterial *CMaterialDetector::FindMaterialById(int id)
{
    CLockGuard guard(this);
    return MaterialById(id);
}

CMaterialGroup *CMaterialDetector::CreateMaterialGroup(const QString &name, int id)
{
    // With 200 and 201 in the table and 202 reserved, the new group gets 203. A given id is not
    // checked: AddMaterial replaces whatever holds it.
    if (id == -1) {
        id = 200;
        while (m_materials.contains(id) || m_reservedGroupIds.contains(id))
            ++id;
    }
    auto *group = new CMaterialGroup(this);
    group->name = name;
    group->id = id;
    AddMaterial(group);
    return group;
}

CMaterial *CMaterialDetector::GetResultMaterial(bool finalResult)
{
    CLockGuard guard(this);
    const int id = finalResult ? finalResultId : currentResultId;
    // Id 0 counts as no result too; CNetwork answers 0 for an output without an entry.
    return id > 0 ? MaterialById(id) : nullptr;
}

bool CMaterialDetector::GetResultModifierState()
{
    CLockGuard guard(this);
    const CMaterial *m = GetResultMaterial(true);
    return m && m->modifierHit;
}

QString CMaterialDetector::GetDetectorName()
{
    CLockGuard guard(this);
    return m_current ? m_current->name : QString();
}

void CMaterialDetector::SelectDetector(const QString &name)
{
    CLockGuard guard(this);
    m_current = m_detectors.value(name, nullptr);
}

void CMaterialDetector::SetFolder(const QString &path)
{
    // Kept apart from the base's m_folder, so Folder() does not reflect this call.
    m_networkFolder = path + QLatin1Char('/');
}

bool CMaterialDetector::GetResultHandlerState()
{
    CLockGuard guard(this);
    if (!m_current || finalResultId < 0)
        return false;
    auto it = m_current->resultHandlers.constFind(finalResultId);
    return it != m_current->resultHandlers.constEnd() && it->modifyable;
}

bool CMaterialDetector::SetResultHandlerValue(quint8 value)
{
    CLockGuard guard(this);
    if (!m_current || finalResultId < 0)
        return false;
    auto it = m_current->resultHandlers.find(finalResultId);
    if (it == m_current->resultHandlers.end())
        return false;
    if (it->modifyable) {
        it->state = false;
        it->value = value;
    }
    return it->modifyable;
}

bool CMaterialDetector::IsResultModifierActive()
{
    CLockGuard guard(this);
    if (!m_current)
        return false;
    const CMaterial *m = GetResultMaterial(true);
    return m && m->modifyable && m->modifierHit;
}

CSimpleMLP *CMaterialDetector::FindNetwork(const QString &name)
{
    CLockGuard guard(this);
    return m_networks.value(name, nullptr);
}

CMaterial *CMaterialDetector::Detect(CSpectrum *spectrum)
{
    if (!spectrum)
        return nullptr;
    // One lock for every lookup of this spectrum, taken before the networks'
    // as Load takes them.
    CLockGuard guard(this);
    spectrum->outOfRange = false;
    spectrum->uncertain = false;
    // The record is reused for every received spectrum: entries that this
    // identification does not write must not show an earlier spectrum's.
    // (CSpectrum::ClearResults without its lock: the result table is written
    // unlocked, like CSpectrum::SetResult does.)
    for (auto it = spectrum->results.begin(); it != spectrum->results.end(); ++it)
        it->materialId = -1;

    if (!m_current)
        return nullptr;
    CSimpleMLP *first = m_networks.value(m_current->net, nullptr);
    if (!first)
        return nullptr;

    int ids[3] = {-1, -1, -1};
    int scores[3] = {0, 0, 0};
    // Position of the absorption minimum.
    int minimumPixel = -1;
    bool inRange = false;
    bool ok = false;
    {
        // Evaluation and range check share one hold of the network's lock. The scope ends before
        // the second network is locked, so the two are not held together here.
        CLockGuard firstGuard(first);
        ok = first->EvaluateLocked(this, spectrum, 3, ids, scores);
        spectrum->normalized.GetMinMaxIndex(&minimumPixel, nullptr);
        inRange = ok && first->IsPixelInRangeLocked(minimumPixel, ids[0]);
    }

    if (!ok) {
        spectrum->uncertain = true;
        if (CMaterial *m = MaterialById(ids[0]))
            m->modifierHit = false;
        // The first id is recorded even so: the result queries can name the uncertain candidate
        // although Detect returns null.
        currentResultId = finalResultId = ids[0];
        return nullptr;
    }
    if (!inRange) {
        spectrum->outOfRange = true;
        return nullptr;
    }

    CMaterial *m1 = MaterialById(ids[0]);
    if (m1)
        m1->modifierHit = false;
    // Stored before the second stage, which reuses ids; the early returns below leave the first
    // stage's answer standing.
    currentResultId = finalResultId = ids[0];
    auto handler = m_current->resultHandlers.constFind(ids[0]);
    if (handler == m_current->resultHandlers.constEnd())
        return m1;
    CSimpleMLP *second = m_networks.value(handler->net, nullptr);
    if (!second)
        return m1;

    CLockGuard secondGuard(second);
    if (!second->EvaluateLocked(this, spectrum, 3, ids, scores))
        return m1;

    // Say the first stage gives 5 and the second 12: finalResultId becomes 12. If 12 is a chosen
    // modifier, currentResultId stays 5 and material 5 is returned; if it is another variant,
    // currentResultId becomes 12 and material 12 is returned. If the table has no 12, material 5
    // is returned.
    CMaterial *result = m1;
    finalResultId = ids[0];
    if (CMaterial *m2 = MaterialById(ids[0])) {
        // A chosen modifier is counted as its base material and reported
        // through its hit flag; any other variant replaces the base.
        if (m2->modifierSelected) {
            m2->modifierHit = true;
        } else {
            currentResultId = finalResultId;
            result = m2;
        }
    }
    // Reuses the minimum found in the first stage. Unlike there, a miss only sets the mark and the
    // result is still returned.
    if (!second->IsPixelInRangeLocked(minimumPixel, ids[0]))
        spectrum->outOfRange = true;
    return result;
}
