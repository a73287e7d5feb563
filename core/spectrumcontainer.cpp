/*
 * Keeps a list of spectrum pointers and runs group operations over it: highlighting by line width,
 * value ranges for scaling, hit testing and path building for drawing, clearing and destruction.
 * Highlighting has no flag of its own: the line width stored in each spectrum is the state, so
 * Highlight writes what Highlighted and IsHighlighted later compare. FindAt and BuildPath work on
 * the screen points already stored in the spectra, so these must be filled by a drawing
 * beforehand. Null entries are skipped wherever the list is walked.
 */
#include "core/spectrumcontainer.h"

#include "core/numeric.h"

#include <QPainterPath>
#include <cstring>

CSpectrumContainer::~CSpectrumContainer() = default;

void CSpectrumContainer::Add(CSpectrum *spectrum)
{
    CLockGuard guard(this);
    push_back(spectrum);
}

void CSpectrumContainer::Remove(CSpectrum *spectrum)
{
    CLockGuard guard(this);
    remove(spectrum);
}

void CSpectrumContainer::Highlight(CSpectrum *spectrum, bool visibleOnly, bool toggle)
{
    CLockGuard guard(this);
    if (spectrum) {
        float width = highlightWidth;
        // Any width not below the highlight width counts as highlighted here, whereas Highlighted
        // and IsHighlighted need exact equality.
        if (toggle && !(spectrum->lineWidth < highlightWidth))
            width = normalWidth;
        spectrum->lineWidth = width;
    }
    for (CSpectrum *s : *this) {
        // The chosen spectrum may be listed twice; skipping it by pointer keeps a later entry from
        // undoing its new width.
        if (!s || s == spectrum)
            continue;
        if (visibleOnly && !s->visible)
            continue;
        s->lineWidth = normalWidth;
    }
}

void CSpectrumContainer::Unhighlight(CSpectrum *spectrum)
{
    CLockGuard guard(this);
    if (spectrum && spectrum->lineWidth != normalWidth)
        spectrum->lineWidth = normalWidth;
}

CSpectrum *CSpectrumContainer::Highlighted()
{
    CLockGuard guard(this);
    // The match is against the current highlightWidth, so after a change of that field no spectrum
    // matches until its width is set anew.
    for (CSpectrum *s : *this)
        if (s && s->visible && s->lineWidth == highlightWidth)
            return s;
    return nullptr;
}

bool CSpectrumContainer::IsHighlighted(const CSpectrum *spectrum) const
{
    return spectrum && spectrum->lineWidth == highlightWidth;
}

QColor CSpectrumContainer::ColorForIndex(int index)
{
    CLockGuard guard(this);
    // With three spectra listed, -1 becomes index 3, the fourth colour.
    if (index == -1)
        index = static_cast<int>(size());
    return SpectrumColor(index);
}

void CSpectrumContainer::GetRawRange(float *minimum, float *maximum)
{
    CLockGuard guard(this);
    // The range only widens, so the caller seeds both values first; an empty list leaves them
    // unchanged, and either pointer may be null.
    for (CSpectrum *s : *this) {
        if (!s)
            continue;
        unsigned int lo = 0;
        unsigned int hi = 0;
        s->raw.GetMinMax(&lo, &hi);
        if (minimum && static_cast<float>(lo) < *minimum)
            *minimum = static_cast<float>(lo);
        if (maximum && static_cast<float>(hi) > *maximum)
            *maximum = static_cast<float>(hi);
    }
}

void CSpectrumContainer::GetNormalizedRange(float *minimum, float *maximum)
{
    CLockGuard guard(this);
    for (CSpectrum *s : *this) {
        if (!s)
            continue;
        float lo = 0.0f;
        float hi = 0.0f;
        s->normalized.GetMinMax(&lo, &hi);
        if (minimum && lo < *minimum)
            *minimum = lo;
        if (maximum && hi > *maximum)
            *maximum = hi;
    }
}

CSpectrum *CSpectrumContainer::FindAt(int x, int y, int tolerance, int point[2])
{
    m_hitTest = false;
    for (CSpectrum *s : *this) {
        if (!s || !s->visible)
            continue;
        // The pixel count bounds the points in use, the array size the access.
        const int n = qMin(s->PixelCount(), kScreenPointCount);
        for (int i = 1; i < n; ++i) {
            const int x1 = s->screenX[i - 1];
            const int y1 = s->screenY[i - 1];
            const int x2 = s->screenX[i];
            const int y2 = s->screenY[i];
            // Bounding box without margin; polylines run left to right.
            if (x < x1 || x > x2)
                continue;
            if (y < qMin(y1, y2) || y > qMax(y1, y2))
                continue;
            const double dx = static_cast<double>(x2) - x1;
            const double dy = static_cast<double>(y2) - y1;
            const double len2 = dx * dx + dy * dy;
            if (len2 == 0.0)
                continue; // a segment of zero length never hits
            // Position of the point's projection along the segment, 0 at its start and 1 at its
            // end. For (0,0) to (10,10) and the point (6,4), t = (60 + 40) / 200 = 0.5, the
            // nearest point is (5,5) and the squared distance 2, a hit from tolerance 2 upwards.
            const double t =
                ((static_cast<double>(x) - x1) * dx + (static_cast<double>(y) - y1) * dy) / len2;
            double nx;
            double ny;
            if (t < 0.0) {
                nx = x1;
                ny = y1;
            } else if (t > 1.0) {
                nx = x2;
                ny = y2;
            } else {
                nx = x1 + t * dx;
                ny = y1 + t * dy;
            }
            if (point) {
                // The cast cuts the fraction off; the distance below still uses the exact
                // position.
                point[0] = static_cast<int>(nx);
                point[1] = static_cast<int>(ny);
            }
            const double ex = x - nx;
            const double ey = y - ny;
            if (ex * ex + ey * ey <= static_cast<double>(tolerance)) {
                m_hitTest = true;
                return s;
            }
        }
    }
    return nullptr;
}

void CSpectrumContainer::ClearAll(float value)
{
    CLockGuard guard(this);
    for (CSpectrum *s : *this) {
        if (!s)
            continue;
        s->filePath.clear();
        std::memset(s->screenX, 0, sizeof(s->screenX));
        std::memset(s->screenY, 0, sizeof(s->screenY));
        CLockGuard spectrumGuard(s);
        s->normalized.Fill(0.0f);
        // Going through int gives a negative value a defined wrap: -1 becomes 4294967295. A direct
        // cast from a negative float would be undefined.
        s->raw.Fill(static_cast<unsigned int>(static_cast<int>(value)));
    }
}

void CSpectrumContainer::DeleteAll()
{
    CLockGuard guard(this);
    // A spectrum listed twice is destroyed once.
    std::list<CSpectrum *> spectra;
    // The list is already empty when the first spectrum is destroyed. Sorting puts equal pointers
    // side by side, which unique needs because it drops only adjacent duplicates.
    spectra.swap(*this);
    spectra.sort();
    spectra.unique();
    for (CSpectrum *s : spectra)
        delete s;
}

int CSpectrumContainer::BuildPath(QPainterPath &path)
{
    int visibleCount = 0;
    for (CSpectrum *s : *this) {
        if (!s || !s->visible)
            continue;
        // Counted before the pixel check, so a visible spectrum that adds nothing to the path is
        // included.
        ++visibleCount;
        const int n = qMin(s->PixelCount(), kScreenPointCount);
        if (n < 1)
            continue;
        // Starting a new subpath keeps one spectrum's last point from being joined to the next
        // one's first; what the path already holds stays.
        path.moveTo(s->screenX[0], s->screenY[0]);
        for (int i = 1; i < n; ++i)
            path.lineTo(s->screenX[i], s->screenY[i]);
    }
    return visibleCount;
}
