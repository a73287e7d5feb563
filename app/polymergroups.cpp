#include "app/polymergroups.h"

#include "core/settingskeys.h"
#include "core/veskconf.h"
#include "identification/materialdetector.h"

#include <QCoreApplication>
#include <QSet>

namespace PolymerGroups {

QString Key(int groupId)
{
    return PolymerGroupKey(groupId);
}

QList<int> PickRows(const QList<SCell> &cells, const std::function<CMaterial *(int)> &materialAtRow)
{
    QList<int> picked;
    QSet<int> rows;
    for (int i = 0; i < cells.size(); ++i) {
        const SCell &c = cells.at(i);
        if (c.column != kNameColumn || rows.contains(c.row) || !materialAtRow(c.row))
            continue;
        rows.insert(c.row);
        picked.append(i);
    }
    return picked;
}

QString ProposedName(const CMaterial *first)
{
    return (first ? first->name : QString()) + QStringLiteral("_grp");
}

QString NameRefusal(const QString &name)
{
    if (!name.contains(QLatin1Char(';')) && !name.contains(QLatin1Char('\n'))
        && !name.contains(QLatin1Char('\r')))
        return QString();
    return QCoreApplication::translate(
        "PolymerGroups", "A group name cannot hold \";\" or a line break: the exported CSV "
                         "files separate their fields with \";\" and their rows with line "
                         "breaks. Please choose another name.");
}

CMaterialGroup *Create(CMaterialDetector &detector, const QString &name,
                       const QList<CMaterial *> &members)
{
    CMaterialGroup *group = detector.CreateMaterialGroup(name, -1);
    if (!group)
        return nullptr;
    for (CMaterial *m : members)
        m->groupId = group->id;
    return group;
}

bool Store(CVeskConf &conf, const CMaterialGroup &group, const QList<int> &memberIds)
{
    return conf.SetGroup(group.id, group.name, memberIds, group.colour);
}

bool Dissolve(CMaterialDetector &detector, CVeskConf &conf, int groupId)
{
    const CMaterial *m = detector.MaterialById(groupId);
    if (!m || !m->IsGroup())
        return false;
    detector.RemoveMaterialGroup(groupId);
    // The key itself and what lies below it; a plain prefix would also take
    // the groups whose ids begin with these digits.
    const QString key = Key(groupId);
    conf.Remove(key);
    conf.RemoveWithPrefix(key + QLatin1Char('/'));
    return conf.Save();
}

QString ToolTip(const CMaterialMap &materials, int groupId)
{
    QString text = QStringLiteral("Group contains:\n");
    for (const CMaterial *m : materials) {
        if (m && m->groupId == groupId)
            text += m->name + QLatin1Char('\n');
    }
    return text;
}

} // namespace PolymerGroups
