#pragma once

#include "core/lock.h"

#include <QMap>
#include <vector>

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
        if (output >= 0 && size_t(output) < m_outputIds.size())
            m_outputIds[size_t(output)] = materialId;
    }
    // Material id of an output; 0 for an output without an entry.
    int OutputMaterial(int output) const
    {
        if (output >= 0 && size_t(output) < m_outputIds.size())
            return m_outputIds[size_t(output)];
        return m_outputMaterials.value(output, 0);
    }
    const QMap<int, int> &OutputMaterials() const { return m_outputMaterials; }

protected:
    ~CNetwork() = default;

    // Mirrors the table for outputs 0..outputs-1 in an array, so scoring a
    // spectrum looks ids up without searching.
    void SizeOutputTable(int outputs)
    {
        std::vector<int> ids(size_t(outputs), 0);
        for (auto it = m_outputMaterials.cbegin(); it != m_outputMaterials.cend(); ++it) {
            if (it.key() >= 0 && it.key() < outputs)
                ids[size_t(it.key())] = it.value();
        }
        m_outputIds.swap(ids);
    }

    QMap<int, int> m_outputMaterials;
    std::vector<int> m_outputIds;
};
