#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class CBeagleGpio;
class CVeskConf;

// The user groups as the editor changes them, and what that means for all
// that is stored under a group's name: its member keys, the current groups
// and the groups of the LED/relay outputs. A renamed group takes its
// members and its places with it; a deleted one leaves them all and its
// member keys go; a new one starts empty, also where keys of a former group
// of that name were left. Every way into the editor stores by this rule.
class CUserGroupEdits
{
public:
    explicit CUserGroupEdits(const QStringList &groups = QStringList());

    // "pls/grp_list" as the editor offers it: "ALL SAMPLES" when none is
    // stored.
    static QStringList StoredGroups(CVeskConf &conf);

    const QStringList &Groups() const { return m_groups; }
    // The caller has refused taken and invalid names.
    void Create(const QString &name);
    void Rename(const QString &from, const QString &to);
    void Delete(const QString &name);

    // The stored name whose members group carries; empty for a new one.
    QString Origin(const QString &group) const { return m_origin.value(group); }
    // names after the edits, in their order: a renamed group under its new
    // name; a deleted one, one made new, and a name of no group left out.
    QStringList Follow(const QStringList &names) const;

    // Into conf, without saving: the member keys moved to the new names
    // (those of deleted and new groups removed), "pls/grp_list" and
    // "pls/cur_group": current where given (kept to the groups of the
    // list), else the stored current groups followed.
    void Store(CVeskConf &conf, const QStringList *current) const;
    // The outputs' groups follow the edits; true when one changed.
    bool FollowRelais(CBeagleGpio &gpio) const;

private:
    QStringList m_original;
    QStringList m_groups;
    // group -> the stored name whose members it carries; none: made new.
    QMap<QString, QString> m_origin;
};
