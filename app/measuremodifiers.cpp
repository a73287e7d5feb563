/*
 * Keeps the operator's modifiers in two places: flags on the material records and a numbered list
 * of ids and names in the configuration. Apply writes both and saves, Load turns the stored list
 * back into flags, and Selected reads the flags alone.
 */
#include "app/measuremodifiers.h"

#include "core/veskconf.h"

namespace MeasureModifiers {

namespace {
const QString kPrefix = QStringLiteral("modify/");
}

QString Key(int n)
{
    return kPrefix + QStringLiteral("mod_") + QString::number(n);
}

QString NameKey(int n)
{
    return kPrefix + QStringLiteral("name_") + QString::number(n);
}

QList<int> Load(CVeskConf &conf, const CMaterialMap &materials, QStringList *notRestored)
{
    QList<int> applied;
    for (int n = 0; conf.HasConfValue(Key(n)); ++n) {
        bool ok = false;
        const int id = conf.GetConfValue(Key(n), QVariant()).toInt(&ok);
        CMaterial *m = ok ? materials.value(id, nullptr) : nullptr;
        // Stored for a configuration that numbers its materials otherwise.
        const QString name = conf.GetConfValue(NameKey(n), QString()).toString();
        // Tested before the plain missing-id case, so a named entry that no longer fits is skipped
        // instead of ending the loop: id 12 stored as "A" while the table's 12 is "B" reports "A".
        if (ok && !name.isEmpty() && (!m || m->name != name)) {
            if (notRestored)
                notRestored->append(name);
            continue;
        }
        if (!m)
            break;
        m->modifyable = true;
        m->modifierSelected = true;
        m->modifierHit = false;
        applied.append(id);
    }
    return applied;
}

QList<int> Selected(const CMaterialMap &materials)
{
    QList<int> ids;
    for (auto it = materials.constBegin(); it != materials.constEnd(); ++it) {
        if (it.value() && it.value()->modifierSelected)
            ids.append(it.key());
    }
    return ids;
}

bool Apply(CVeskConf &conf, const CMaterialMap &materials, const QList<int> &chosen)
{
    for (CMaterial *m : materials) {
        if (!m)
            continue;
        if (m->modifyable)
            m->modifierSelected = false;
        m->modifierHit = false;
    }
    // Must come before the new entries: going from three modifiers to two would otherwise leave
    // mod_2 behind for Load to apply.
    conf.RemoveWithPrefix(kPrefix);
    int k = 0;
    for (int id : chosen) {
        CMaterial *m = materials.value(id, nullptr);
        if (!m)
            continue;
        if (m->modifyable) {
            m->modifierSelected = true;
            m->modifierHit = false;
        }
        // k advances only after both keys have used it, so name and id share a number.
        conf.SetValue(NameKey(k), m->name, false);
        conf.SetValue(Key(k++), id, false);
    }
    return conf.Save();
}

} // namespace MeasureModifiers
