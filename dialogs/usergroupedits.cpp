/*
 * Keeps the edited group list beside a map from each group to the stored name it came from, and
 * later replays the difference onto the settings and the relay outputs. Create, Rename and Delete
 * change only these two members, so nothing is written until Store or FollowRelais runs. Both use
 * the const Follow to translate old names into new ones, which lets one set of edits be applied to
 * several places.
 */
#include "dialogs/usergroupedits.h"

#include "core/settingskeys.h"
#include "core/veskconf.h"
#include "hardware/beaglegpio.h"
#include "identification/plsdetector.h"

namespace {

// Member keys count up from 0 and the first missing index ends the list, so members behind a gap
// are not read.
QStringList StoredMembers(CVeskConf &conf, const QString &group)
{
    QStringList members;
    for (int n = 0; conf.HasConfValue(UserGroupSampleKey(group, n)); ++n)
        members << conf.GetConfValue(UserGroupSampleKey(group, n), QString()).toString();
    return members;
}

} // namespace

CUserGroupEdits::CUserGroupEdits(const QStringList &groups)
    : m_original(groups)
    , m_groups(groups)
{
    // A starting group is its own origin; Store takes a group for untouched as long as that holds.
    for (const QString &g : groups)
        m_origin.insert(g, g);
}

QStringList CUserGroupEdits::StoredGroups(CVeskConf &conf)
{
    QStringList groups;
    conf.GetStringList(QLatin1String(kListUserGroups), groups, false);
    if (groups.isEmpty())
        groups << CPlsDetector::kAllSamples;
    return groups;
}

void CUserGroupEdits::Create(const QString &name)
{
    m_groups.append(name);
    // Without an origin the group counts as new, even if a deleted one had this name.
    m_origin.remove(name);
}

void CUserGroupEdits::Rename(const QString &from, const QString &to)
{
    const int at = m_groups.indexOf(from);
    if (at < 0)
        return;
    m_groups[at] = to;
    // The origin moves along, so after A to B to C it is still A; a new group stays new under its
    // next name.
    if (m_origin.contains(from))
        m_origin.insert(to, m_origin.take(from));
    else
        m_origin.remove(to);
}

void CUserGroupEdits::Delete(const QString &name)
{
    if (m_groups.removeOne(name) && !m_groups.contains(name))
        m_origin.remove(name);
}

QStringList CUserGroupEdits::Follow(const QStringList &names) const
{
    QStringList followed;
    for (const QString &name : names) {
        for (const QString &g : m_groups) {
            if (m_origin.contains(g) && m_origin.value(g) == name && !followed.contains(g))
                followed << g;
        }
    }
    return followed;
}

void CUserGroupEdits::Store(CVeskConf &conf, const QStringList *current) const
{
    // Read before any key goes: a group may take a name another one left.
    QMap<QString, QStringList> members;
    for (const QString &g : m_groups) {
        if (m_origin.contains(g) && g != CPlsDetector::kAllSamples)
            members.insert(g, StoredMembers(conf, m_origin.value(g)));
    }
    QStringList cleared;
    for (const QString &name : m_original) {
        // With A and B stored, B deleted and A renamed to B, both are cleared: A has no origin
        // left and the origin of B is A.
        if (m_origin.value(name) != name)
            cleared << name; // deleted, renamed, or taken by a new group
    }
    for (const QString &g : m_groups) {
        if (m_origin.value(g) != g)
            cleared << g;
    }
    for (const QString &name : qAsConst(cleared))
        conf.RemoveWithPrefix(QStringLiteral("pls/grp/") + name + QLatin1Char('/'));
    // The removal ignores letter case: a group whose keys it met gets them
    // back.
    for (const QString &g : m_groups) {
        // If "probe" is deleted while "PROBE" stays, the removal took the keys of both, and those
        // of "PROBE" are written again from members.
        bool met = false;
        for (const QString &name : qAsConst(cleared))
            met = met || name.compare(g, Qt::CaseInsensitive) == 0;
        if (!met)
            continue;
        // A new group has no entry in members, so its list is empty and it starts without any.
        const QStringList list = members.value(g);
        for (int n = 0; n < list.size(); ++n)
            conf.SetValue(UserGroupSampleKey(g, n), list.at(n), false);
    }

    QStringList inUse;
    if (current) {
        for (const QString &g : *current) {
            if (m_groups.contains(g) && !inUse.contains(g))
                inUse << g;
        }
    } else {
        QStringList stored;
        conf.GetStringList(QLatin1String(kListCurrentGroups), stored, false);
        inUse = Follow(stored);
    }
    conf.SetStringList(QLatin1String(kListUserGroups), m_groups, false);
    conf.SetStringList(QLatin1String(kListCurrentGroups), inUse, false);
}

bool CUserGroupEdits::FollowRelais(CBeagleGpio &gpio) const
{
    bool changed = false;
    for (int i = 0; i < gpio.RelaisCount(); ++i) {
        CRelais *relais = gpio.RelaisAt(i);
        if (!relais)
            continue;
        const QStringList followed = Follow(relais->groups);
        if (followed != relais->groups) {
            relais->groups = followed;
            changed = true;
        }
    }
    return changed;
}
