/*
 * Holds the decisions behind the detector selection as functions that work on plain lists, the
 * configuration and the detector. Definitions copies the detector's table into records, and
 * PlanNetButtons turns these and the registered button names into a list of shown and hidden
 * buttons. RestorePolymerGroups rebuilds stored groups in the loaded detector, so it needs the
 * definition loaded first in order to compare member names.
 */
#include "app/detectorselection.h"

#include "app/polymergroups.h"

#include "core/settingskeys.h"
#include "core/veskconf.h"
#include "identification/materialdetector.h"

#include <QDir>
#include <QSet>

namespace DetectorSelection {

QList<SDefinition> Definitions(CMaterialDetector &detector)
{
    // The guard covers the whole walk over the table; the records hold their own strings, so they
    // stay usable after it is released.
    CLockGuard guard(detector);
    QList<SDefinition> definitions;
    // The table is ordered by name.
    for (const CDetectorDef *def : detector.Detectors()) {
        if (def)
            definitions.append({def->name, def->displayName, def->controlName});
    }
    return definitions;
}

QString Caption(const SDefinition &definition)
{
    return definition.displayName.isEmpty() ? definition.name : definition.displayName;
}

QString NumberedButton(int n)
{
    return QStringLiteral("btnNet") + QString::number(n);
}

SNetButtonPlan PlanNetButtons(const QList<SDefinition> &definitions, const QStringList &registered)
{
    SNetButtonPlan plan;
    for (const SDefinition &def : definitions) {
        // A control name that is not registered counts as none. One match is enough to switch off
        // the numbering below, and definitions without a match then get no button.
        if (!def.controlName.isEmpty() && registered.contains(def.controlName))
            plan.shown.append({def.controlName, def.name, Caption(def)});
    }
    if (!plan.shown.isEmpty())
        return plan;

    const int count = registered.size();
    int next = 1;
    for (const SDefinition &def : definitions) {
        if (next <= count)
            plan.shown.append({NumberedButton(next), def.name, Caption(def)});
        // Counts on past the last button so that the loop below finds nothing to hide. With 4
        // buttons, 2 definitions leave next at 3 and hide btnNet3 and btnNet4; 5 definitions leave
        // it at 6 and hide none.
        ++next;
    }
    for (; next <= count; ++next)
        plan.hidden.append(NumberedButton(next));
    return plan;
}

QStringList ConfigurationFolders(const QString &netdir)
{
    // QDir takes an empty path as the working folder, whose sub-folders would otherwise be listed
    // as configurations.
    if (netdir.isEmpty())
        return QStringList();
    return QDir(netdir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot
                                      | QDir::NoSymLinks,
                                  QDir::Name | QDir::IgnoreCase);
}

int ChosenConfiguration(const QStringList &names, const QString &last)
{
    if (names.isEmpty())
        return -1;
    const int index = names.indexOf(last);
    return index >= 0 ? index : 0;
}

int NeighbourIndex(int current, int count, bool forward)
{
    if (count <= 0)
        return -1;
    if (current < 0 || current >= count)
        return forward ? 0 : count - 1;
    // Adding count before the subtraction keeps the remainder from going negative: of 3 entries,
    // back from 0 gives (0 + 3 - 1) % 3 = 2.
    return forward ? (current + 1) % count : (current + count - 1) % count;
}

QList<SDefinitionFile> DefinitionFiles(const QString &dataFolder, const QString &appDir,
                                       const QString &netfile)
{
    const QChar slash = QLatin1Char('/');
    // The paths are only joined here; whether a file exists is left to the caller, who needs the
    // folder beside it.
    return {{dataFolder + slash + netfile, dataFolder}, {appDir + slash + netfile, appDir}};
}

QString ModelOfConfiguration(CVeskConf &conf, const QString &configuration)
{
    const QString model =
        conf.GetConfValue(DeviceLastModelKey(configuration), QString()).toString();
    if (!model.isEmpty())
        return model;
    // Empty, not the start-up default: the caller falls back to the first
    // net button.
    return conf.GetConfValue(SettingKeyText(EKey::LastModel), QString()).toString();
}

const QList<SSpecialColour> &SpecialColours()
{
    static const QList<SSpecialColour> colours = {
        {-2, QColor(0, 0, 0)},
        {-1, QColor(200, 200, 200)},
        {-3, QColor(255, 255, 255)},
        {0, QColor(230, 230, 230)},
    };
    return colours;
}

void ApplySpecialColours(CMaterialDetectorBase &detector)
{
    for (const SSpecialColour &c : SpecialColours()) {
        if (CMaterial *m = detector.FindMaterialById(c.id))
            m->colour = c.colour;
    }
}

QList<int> RestorePolymerGroups(CMaterialDetector &detector, CVeskConf &conf,
                                QStringList *notRestored)
{
    QList<int> ids;
    conf.GetKeyIndices(QStringLiteral("Groups/Grp_"), ids);
    QList<int> created;
    QSet<int> skipped;
    // Held until the return, so the lookups, the new groups and the reserved ids are handled under
    // one guard.
    CLockGuard guard(detector);
    for (int n : qAsConst(ids)) {
        if (created.contains(n))
            continue;
        // A group stored under an id that the loaded definition gives a
        // material would replace that material.
        const CMaterial *present = detector.MaterialById(n);
        // An id held by a group does not stop the restore; only a plain material does.
        if (present && !present->IsGroup())
            continue;
        QString name;
        QList<int> members;
        QColor colour;
        conf.GetGroup(n, name, members, colour);
        QStringList names;
        conf.GetStringList(PolymerGroups::MemberNamesKey(n), names, false);
        // Without any material (no configuration loaded) there is nothing
        // to tell apart: taken by its ids, as before.
        const bool compare = !names.isEmpty() && !detector.GetMaterials()->isEmpty();
        // Unequal lengths already rule the group out, which also keeps members.at(i) in range, as
        // the loop runs over the names.
        bool same = !compare || names.size() == members.size();
        for (int i = 0; compare && same && i < names.size(); ++i) {
            // Names and ids are paired by position, so the same materials in another order do not
            // match. An id now held by a group fails too.
            const CMaterial *member = detector.MaterialById(members.at(i));
            same = member && !member->IsGroup() && member->name == names.at(i);
        }
        if (!same) {
            if (notRestored)
                notRestored->append(name);
            skipped.insert(n);
            continue;
        }
        CMaterialGroup *group = detector.CreateMaterialGroup(name, n);
        if (!group)
            continue;
        group->colour = colour;
        // Ids the detector does not hold are passed over. A material listed in two restored groups
        // ends up with the groupId of the later one.
        for (int m : qAsConst(members)) {
            if (CMaterial *member = detector.MaterialById(m))
                member->groupId = n;
        }
        created.append(n);
    }
    // The skipped group's record (and its colour) stays for the
    // configuration it belongs to: a new group must not take its id and
    // store itself over it.
    detector.SetReservedGroupIds(skipped);
    return created;
}

} // namespace DetectorSelection
