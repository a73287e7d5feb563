#pragma once

#include "identification/material.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <functional>

class CMaterialDetector;
class CVeskConf;

// User groups of materials: the model side of grouping and ungrouping rows
// of the result table, without the table. A group is a CMaterialGroup of the
// network detector (id 200 upwards); its members carry its id as groupId. It
// is stored in "conf.xml" under "Groups/Grp_<id>": the member ids as a list,
// "/name" and "/color". The caller holds the window's evaluation lock.
namespace PolymerGroups {

// The result table's material-name column: only its cells choose rows.
constexpr int kNameColumn = 1;

struct SCell
{
    int row;
    int column;
};

QString Key(int groupId);
// Key(groupId) + "/names": the member names, in the order of the ids.
QString MemberNamesKey(int groupId);

// The cells that take part, as positions in cells: cells of the name
// column whose row has a material, each row once, in the order given.
QList<int> PickRows(const QList<SCell> &cells,
                    const std::function<CMaterial *(int)> &materialAtRow);

// The first chosen material's name followed by "_grp"; "_grp" alone
// without one.
QString ProposedName(const CMaterial *first);

// Why a typed group name cannot be taken, empty when it can: an empty
// name, one holding a separator of the exported CSV files or the receipt
// (";", "|", a line break), or one that reads as a type of materials or
// as the header's "Type" (any letter case) once blanks and locale's group
// separators are removed, as the collection reads names.
QString NameRefusal(const QString &name, const CMaterialMap &materials,
                    const QLocale &locale = QLocale::system());

// A new group under the first free id from 200 upwards, with the members
// joined in the order given; null when the detector makes none.
CMaterialGroup *Create(CMaterialDetector &detector, const QString &name,
                       const QList<CMaterial *> &members);

// Stores the group with its member ids (in the order given) and its colour,
// and with materials the members' names beside the ids, so that a
// configuration numbering its materials otherwise does not take the group;
// answers whether "conf.xml" was saved.
bool Store(CVeskConf &conf, const CMaterialGroup &group, const QList<int> &memberIds,
           const CMaterialMap *materials = nullptr);

// Dissolves a group: its members belong to no group again, the group is
// deleted and its keys (only this group's: a group 2000 keeps its own when
// 200 goes) are removed from "conf.xml", which is saved, so that the next
// start does not bring the group back; so is its colour
// "MaterialColor_<id>" there (the caller takes it out of the templates). An
// id that is no group changes nothing and answers false.
bool Dissolve(CMaterialDetector &detector, CVeskConf &conf, int groupId);

// "Group contains:\n" and then the name of every member, each followed by
// "\n", in ascending id order.
QString ToolTip(const CMaterialMap &materials, int groupId);

} // namespace PolymerGroups
