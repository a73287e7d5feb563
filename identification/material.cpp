/*
 * Keeps the hit counts and percentages of materials for the current run and in total. A group
 * finds its members by scanning the owner's table for entries carrying its id, so it holds no
 * member list of its own. Member hits count towards the group's percentage, while ComputePercent
 * stores 0 for the members themselves.
 */
#include "identification/material.h"

#include "core/numeric.h"
#include "identification/materialdetectorbase.h"

namespace {

// Share of count in sum in percent, four decimals; an empty sum gives 0
// rather than the 0/0 of an empty measurement.
double PercentOf(quint32 count, qint64 sum)
{
    if (sum <= 0)
        return 0.0;
    return RoundDecimals(count * 100.0 / double(sum), 4);
}

} // namespace

double CMaterial::ComputePercent(qint64 sum, bool total)
{
    double &percent = total ? totalPercent : runPercent;
    if (!active || groupId != -1) {
        percent = 0.0;
        return 0.0;
    }
    percent = PercentOf(static_cast<quint32>(GetCount(total)), sum);
    return percent;
}

int CMaterial::AddCount(int n)
{
    // A negative n takes hits away, because the unsigned sum wraps: 5 with n = -2 gives 3.
    runCount += static_cast<quint32>(n);
    return n;
}

int CMaterial::AccumulateCount()
{
    // runCount is kept, so a second call without a reset in between adds the same run again.
    totalCount += runCount;
    return static_cast<int>(runCount);
}

int CMaterial::ResetCounts(int n, bool all)
{
    runCount = static_cast<quint32>(n);
    runPercent = 0.0;
    if (all) {
        totalCount = static_cast<quint32>(n);
        totalPercent = 0.0;
    }
    return n;
}

int CMaterial::GetCount(bool total) const
{
    return static_cast<int>(total ? totalCount : runCount);
}

double CMaterial::GetPercent(bool total) const
{
    return total ? totalPercent : runPercent;
}

CMaterialGroup::CMaterialGroup(CMaterialDetectorBase *owner)
    : owner(owner)
{}

void CMaterialGroup::UpdateFromMembers()
{
    runCount = 0;
    runPercent = 0.0;
    CMaterialMap *table = owner ? owner->GetMaterials() : nullptr;
    if (!table)
        return;
    for (CMaterial *m : qAsConst(*table)) {
        if (m && m != this && m->groupId == id) {
            runCount += static_cast<quint32>(m->GetCount(false));
            runPercent += m->GetPercent(false);
        }
    }
}

void CMaterialGroup::SetActive(bool a)
{
    active = a;
    CMaterialMap *table = owner ? owner->GetMaterials() : nullptr;
    // If two groups contain each other, the nested call returns here and the walk ends.
    if (!table || m_visiting)
        return;
    m_visiting = true;
    for (CMaterial *m : qAsConst(*table)) {
        if (m && m != this && m->groupId == id)
            m->SetActive(a);
    }
    m_visiting = false;
}

double CMaterialGroup::ComputeGroupPercent(qint64 sum)
{
    runPercent = 0.0;
    if (!active || groupId != -1)
        return 0.0;
    UpdateFromMembers();
    // Replaces the sum of member percentages with one figure from the summed counts: members with
    // 3 and 2 hits in a sum of 8 give 62.5.
    runPercent = PercentOf(runCount, sum);
    return runPercent;
}
