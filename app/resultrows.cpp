/*
 * Applies the result table's rules directly to the materials. Group totals come from their
 * members, so UpdateGroups() belongs before ValidCount(), whose sum is then the base Percent()
 * divides by. Look() and Percent() also change the material they are given.
 */
#include "app/resultrows.h"

#include "identification/materialcolour.h"
#include "identification/materialproviders.h"

#include <climits>
#include <cmath>

int CResultRows::ValidCount(const CMaterialMap &materials)
{
    // Summed in 64 bits, so many large counts cannot overflow before the cap.
    qint64 sum = 0;
    for (const CMaterial *m : materials) {
        if (m && m->runCount != 0 && Counts(*m))
            sum += m->runCount;
    }
    return int(qMin<qint64>(sum, INT_MAX));
}

void CResultRows::UpdateGroups(const CMaterialMap &materials)
{
    for (CMaterial *m : materials) {
        if (m && m->IsGroup())
            m->UpdateFromMembers();
    }
}

bool CResultRows::NeedsRow(const CMaterial &m, bool hasRow)
{
    return !hasRow && m.groupId == -1 && (m.runCount != 0 || m.IsGroup());
}

CResultRows::SLook CResultRows::Look(CMaterial &m, bool analysisColours,
                                     CMaterialColorProvider *colours, bool colourStored)
{
    SLook look;
    if (analysisColours && colours && ColourChoosable(m.id)
        && !MaterialColour::KeepsOwn(m, colourStored)) {
        look.background = colours->MaterialColor(m.id);
        // Kept in the material, so a later look without analysis colours shows the same one.
        m.colour = look.background;
    } else {
        look.background = m.colour.isValid() ? m.colour : QColor(Qt::white);
    }
    look.text = TextColor(look.background);
    return look;
}

QColor CResultRows::TextColor(const QColor &background)
{
    // In whole numbers: 0.3 r + 0.59 g + 0.11 b < 0.5 * 255, times 100, so
    // a colour right at half brightness is not tipped by rounding.
    const int weighted = 30 * background.red() + 59 * background.green() + 11 * background.blue();
    // The limit is 12750: grey 127 gives 12700 and white text, grey 128 gives 12800 and black.
    return weighted < 50 * 255 ? QColor(Qt::white) : QColor(Qt::black);
}

double CResultRows::Percent(CMaterial &m, int validCount)
{
    const double percent = m.ComputePercent(validCount, false);
    if (!std::isfinite(percent)) {
        // The stored value is cleared too, since other code such as the summary reads runPercent
        // directly.
        m.runPercent = 0.0;
        return 0.0;
    }
    return percent;
}
