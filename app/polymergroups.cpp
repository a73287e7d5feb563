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

QString NameRefusal(const QString &name, const CMaterialMap &materials, const QLocale &locale)
{
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("PolymerGroups", text);
    };
    if (name.trimmed().isEmpty())
        return tr("A group needs a name: the receipt and the exported CSV files would leave it "
                  "out. Please enter one.");
    if (name.contains(QLatin1Char(';')) || name.contains(QLatin1Char('|'))
        || name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')))
        return tr("A group name cannot hold \";\", \"|\" or a line break: the exported CSV "
                  "files and the receipt separate their fields with them. Please choose another "
                  "name.");
    // The collection reads a type without its blanks and group separators:
    // a name that reads as another type would be counted with it.
    const auto cleaned = [&locale](QString text) {
        text.remove(QLatin1Char(' '));
        text.remove(locale.groupSeparator());
        return text;
    };
    const QString key = cleaned(name);
    // The collection takes a line of the header's type for the header;
    // refused in every case, as a spreadsheet may change the letters.
    if (key.compare(QLatin1String("Type"), Qt::CaseInsensitive) == 0)
        return tr("\"%1\" would be read as the header line (\"Type\") of the exported CSV "
                  "files and the collections, and its counts left out. Please choose another "
                  "name.")
            .arg(name);
    for (const CMaterial *m : materials) {
        if (m && cleaned(m->name) == key)
            return tr("\"%1\" would be counted as \"%2\", which is a type of its own in the "
                      "result table and the collections. Please choose another name.")
                .arg(name, m->name);
    }
    return QString();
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

QString MemberNamesKey(int groupId)
{
    return Key(groupId) + QStringLiteral("/names");
}

bool Store(CVeskConf &conf, const CMaterialGroup &group, const QList<int> &memberIds,
           const CMaterialMap *materials)
{
    const bool saved = conf.SetGroup(group.id, group.name, memberIds, group.colour);
    if (!materials)
        return saved;
    QStringList names;
    for (int id : memberIds) {
        const CMaterial *m = materials->value(id, nullptr);
        names.append(m ? m->name : QString());
    }
    // After the ids: SetGroup replaces all that lies below the group's key.
    return conf.SetStringList(MemberNamesKey(group.id), names, true) && saved;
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
    // Its colour goes with it: the next group of this id is another group.
    conf.Remove(MaterialColorKey(groupId));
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
