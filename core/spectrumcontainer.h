#pragma once

#include "core/lock.h"
#include "core/spectrum.h"

#include <QColor>
#include <list>

class QPainterPath;

// The lockable list of the spectra that are shown and processed. Keeps
// insertion order and allows duplicates; it does not own the spectra. The
// list operations below take the list's lock; FindAt, BuildPath and
// IsHighlighted do not (they run on the GUI thread, the only one that changes
// the list on the desktop). Walk the list itself under its lock.
//
// Lock order: the list before a listed spectrum.
class CSpectrumContainer : public CLock, public std::list<CSpectrum *>
{
public:
    CSpectrumContainer() = default;
    virtual ~CSpectrumContainer();

    // The configuration replaces both widths at start-up.
    float normalWidth = 2.0f;
    float highlightWidth = 3.0f;

    void Add(CSpectrum *spectrum);
    // Removes every entry that points to the spectrum; it is not destroyed.
    void Remove(CSpectrum *spectrum);
    // Gives the spectrum (when one is given) the highlight width, or with
    // toggle and an already highlighted spectrum the normal width; every
    // other listed spectrum (only the visible ones with visibleOnly) gets the
    // normal width.
    virtual void Highlight(CSpectrum *spectrum, bool visibleOnly, bool toggle);
    virtual void Unhighlight(CSpectrum *spectrum);
    // The first visible spectrum whose width equals the highlight width.
    CSpectrum *Highlighted();
    // No lock. Width equals the highlight width exactly.
    bool IsHighlighted(const CSpectrum *spectrum) const;
    // Colour table entry index mod 16; index -1 stands for the list's size
    // (the colour of the next spectrum to be added).
    QColor ColorForIndex(int index);
    // Widen the caller's minimum and maximum by the extremes of every listed
    // spectrum, visible or not.
    void GetRawRange(float *minimum, float *maximum);
    void GetNormalizedRange(float *minimum, float *maximum);
    // No lock. Hit test of the screen polylines: the first visible spectrum
    // with a segment whose bounding box holds (x, y) and whose nearest point
    // lies within squared distance tolerance. point receives that nearest
    // point (or the one of the last segment tested, or stays unchanged).
    CSpectrum *FindAt(int x, int y, int tolerance, int point[2]);
    // File paths empty, polylines zeroed, normalised values 0 and raw values
    // the given value, each spectrum under its own lock.
    void ClearAll(float value);
    // Destroys every listed spectrum and empties the list.
    void DeleteAll();
    // No lock. Polylines of the visible spectra with at least one pixel;
    // returns the number of visible spectra.
    int BuildPath(QPainterPath &path);

private:
    bool m_hitTest = false; // working flag of FindAt
};
