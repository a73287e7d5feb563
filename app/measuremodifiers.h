#pragma once

#include "identification/material.h"

#include <QList>
#include <QString>

class CVeskConf;

// The materials the operator chose as measurement modifiers. They live in
// the material records (modifyable, modifierSelected, modifierHit) and in
// "conf.xml" as "modify/mod_<n>" = material id, numbered from 0 without gaps.
// The caller holds the detector's lock while the table is touched.
namespace MeasureModifiers {

QString Key(int n);

// "modify/name_<n>": the name of the material stored as modifier n.
QString NameKey(int n);

// Marks the stored modifiers in the table, in stored order. The first
// stored value that is no number or names no material of the table ends
// the loading: later ids stay unapplied. A modifier stored with its name
// is applied only when its id holds a material of that name; otherwise it
// is named in *notRestored and the loading goes on. Answers the ids applied.
QList<int> Load(CVeskConf &conf, const CMaterialMap &materials,
                QStringList *notRestored = nullptr);

// The ids of the chosen modifiers in ascending id order: the preselection
// of the operator's choice.
QList<int> Selected(const CMaterialMap &materials);

// Replaces the choice by the chosen ids (in the order given), each with its
// material's name, and saves
// "conf.xml"; every other setting stays as it was. Ids the table does not
// hold are left out, so the stored list has no gap and loads whole again.
// Answers whether the save worked.
bool Apply(CVeskConf &conf, const CMaterialMap &materials, const QList<int> &chosen);

} // namespace MeasureModifiers
