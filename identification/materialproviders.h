#pragma once

#include <QColor>
#include <QList>

// The colour the operator gave a material; the main window answers it from
// the current template and "conf.xml". Never deleted through this interface.
class CMaterialColorProvider
{
public:
    virtual QColor MaterialColor(int materialId) = 0;

protected:
    ~CMaterialColorProvider() = default;
};

// The measurement modifiers of the current template and their factors.
class CMeasureModifier
{
public:
    virtual QList<int> ModifierList() = 0;
    virtual double ModifierFactor(int materialId, int modifierId) = 0;

protected:
    ~CMeasureModifier() = default;
};
