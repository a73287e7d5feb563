/*
 * Picks a material's display colour; Shown uses KeepsOwn to decide whether the provider is asked.
 */
#include "identification/materialcolour.h"

#include "identification/material.h"
#include "identification/materialproviders.h"

bool MaterialColour::KeepsOwn(const CMaterial &m, bool colourStored)
{
    return m.IsGroup() && !colourStored && m.colour.isValid();
}

QColor MaterialColour::Shown(const CMaterial &m, CMaterialColorProvider *colours, bool colourStored)
{
    if (colours && !KeepsOwn(m, colourStored))
        return colours->MaterialColor(m.id);
    // White is reached only without a provider, since KeepsOwn demands a valid colour.
    return m.colour.isValid() ? m.colour : QColor(Qt::white);
}
