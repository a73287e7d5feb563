#pragma once

#include "identification/material.h"

#include <QColor>

class CMaterialColorProvider;

// Rules of the result table's rows, apart from the table: which materials
// count, which get a row, the colours of a row and the percentage a row
// shows. The caller holds the window's evaluation lock.
class CResultRows
{
public:
    struct SLook
    {
        QColor background;
        QColor text;
    };

    // Counted in the valid count, the chart and the summary: in no group
    // and active.
    static bool Counts(const CMaterial &m) { return m.groupId == -1 && m.active; }

    // Sum of the run counts of the counting materials; capped at the int
    // range.
    static int ValidCount(const CMaterialMap &materials);

    // Every group takes its totals from its members.
    static void UpdateGroups(const CMaterialMap &materials);

    // A material without a row gets one once it was counted, a group at
    // once; members of a group never do.
    static bool NeedsRow(const CMaterial &m, bool hasRow);

    // Ids whose colour the operator may choose; the pseudo-materials
    // (0, -2, -3) keep theirs.
    static bool ColourChoosable(int id) { return id > 0 || id == -1; }

    // Background and text colour of a new row. With analysis colours the
    // material takes the colour the provider gives it. A group does so only
    // when a colour is stored for its id (colourStored): otherwise the
    // provider knows none and would answer white, while the group's own
    // colour came with it from its stored definition.
    static SLook Look(CMaterial &m, bool analysisColours, CMaterialColorProvider *colours,
                      bool colourStored);

    // White text on a background darker than half brightness (weights 0.3,
    // 0.59, 0.11), black otherwise.
    static QColor TextColor(const QColor &background);

    // The material's run percentage of validCount, stored in the material;
    // 0 where nothing was counted, never NaN.
    static double Percent(CMaterial &m, int validCount);
};
