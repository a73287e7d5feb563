#pragma once

#include <QColor>

class CMaterial;
class CMaterialColorProvider;

// The colour a material is shown in, wherever it is shown: the colour the
// operator gave its id, from the colour provider. A group keeps its own
// colour, which came with it from its stored definition, unless a colour
// is stored for its id (colourStored): the provider knows none for it
// otherwise and would answer white.
namespace MaterialColour {

bool KeepsOwn(const CMaterial &m, bool colourStored);

// The provider's colour for the id, or the material's own where it keeps
// it; without a provider its own colour, white when it has none.
QColor Shown(const CMaterial &m, CMaterialColorProvider *colours, bool colourStored);

} // namespace MaterialColour
