/*
 * Decides which map spectra count and which stretch of scan line each one paints. Place must run
 * before Next for the same spectrum, since Next builds the segment from the index and x that Place
 * left in the owner's variables.
 */
#include "app/runcounter.h"

#include <algorithm>

void CRunCounter::Place(int index, int yFrom, int x)
{
    if (m_runLength != 0 && index == m_latestIndex) {
        m_segmentX = x;
        return;
    }
    m_latestIndex = index;
    m_segmentStartY = yFrom;
    m_segmentX = x;
}

bool CRunCounter::Next(int materialId, int yFrom, int yTo, int scanValidation,
                       SMapSegment *segment)
{
    if (m_lastId == kNoMaterial || m_lastId == materialId) {
        m_lastId = materialId;
        ++m_runLength;
    } else {
        m_runLength = 1;
        m_segmentStartY = yFrom;
        m_lastId = materialId;
    }
    // With a validation of 3 the third spectrum counts and leaves 2, so the fourth reaches 3
    // again.
    const int needed = std::max(1, scanValidation);
    if (m_runLength < needed)
        return false;
    // Held one short of the validation, so that every further spectrum of
    // the run counts as well.
    m_runLength = needed - 1;
    if (segment)
        *segment = SMapSegment{m_lastId, m_latestIndex, m_segmentStartY, yTo, m_segmentX};
    m_segmentStartY = yFrom;
    return true;
}
