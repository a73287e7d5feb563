#pragma once

#include "core/lock.h"

#include <QMap>

// Base of the identification networks: a lock and the table saying which
// material each output stands for.
class CNetwork : public CLock
{
public:
    CNetwork() = default;

    // Replaces an earlier entry. Takes no lock: the definition loader fills
    // the table before the network becomes visible.
    void SetOutputMaterial(int output, int materialId)
    {
        m_outputMaterials.insert(output, materialId);
    }
    // Material id of an output; 0 for an output without an entry.
    int OutputMaterial(int output) const { return m_outputMaterials.value(output, 0); }
    const QMap<int, int> &OutputMaterials() const { return m_outputMaterials; }

protected:
    ~CNetwork() = default;

    QMap<int, int> m_outputMaterials;
};
