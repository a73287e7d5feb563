#pragma once

// One stretch of a scan line painted in the colour of a counted material.
struct SMapSegment
{
    int key = 0;   // material id
    int index = 0; // measurement index the segment belongs to
    int yFrom = 0;
    int yTo = 0;
    int x = 0;
};

// Map bookkeeping of a measurement: which segment a spectrum extends and
// which spectra count. A run is a sequence of consecutive evaluated map
// spectra that name the same material; a spectrum counts once its run has
// reached the scan validation, and every further spectrum of that run
// counts too.
//
// Works on the owner's variables, so that the owner's start of a
// measurement, replay and reset of the results change the same values.
class CRunCounter
{
public:
    // Last material id before the first spectrum of a measurement.
    static constexpr int kNoMaterial = -100;

    CRunCounter(int &lastId, int &runLength, int &latestIndex, int &segmentStartY, int &segmentX)
        : m_lastId(lastId), m_runLength(runLength), m_latestIndex(latestIndex),
          m_segmentStartY(segmentStartY), m_segmentX(segmentX)
    {
    }

    // Every map spectrum, before it is judged. Within a run, a spectrum of
    // the same measurement index extends the segment; any other starts a
    // new one at its own y from.
    void Place(int index, int yFrom, int x);

    // A map spectrum named materialId. True when it counts; the segment it
    // paints (ending at yTo) is then written to *segment, and the next
    // segment starts at yFrom. A scan validation below 1 counts every
    // spectrum, as 1 does.
    bool Next(int materialId, int yFrom, int yTo, int scanValidation, SMapSegment *segment);

private:
    int &m_lastId;
    int &m_runLength;
    int &m_latestIndex;
    int &m_segmentStartY;
    int &m_segmentX;
};
