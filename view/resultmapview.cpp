// Zoom, scroll and hit tests of the result map: where the map lies in the
// spectrum view and what a click on it means.
#include "view/resultmap.h"

#include <algorithm>
#include <cmath>

// Adding the scroll offset turns a view position into one on the scaled map, and m_scaleX, image
// pixels per view pixel, turns that into an image column. With scroll 10 and factor 0.5, view x 30
// gives column 20. A position left of the map counts as column 0.
int CResultMap::ViewToColumn(int viewX) const
{
    return TruncToInt(std::floor(std::max(double(viewX) + m_scrollX, 0.0) * m_scaleX));
}

int CResultMap::ViewToDeviceY(int viewY) const
{
    return TruncToInt((double(viewY) + m_scrollY) * m_scaleY + m_yLow);
}

CResultMap::PointIterator CResultMap::FindPointAt(int viewX, int viewY) const
{
    return FindPointInColumn(ViewToColumn(viewX), ViewToDeviceY(viewY));
}

// Both ends of a point's y range belong to it, and the first match in list order wins. Without a
// match the answer is m_points.end().
CResultMap::PointIterator CResultMap::FindPointInColumn(int column, int deviceY) const
{
    return std::find_if(m_points.begin(), m_points.end(), [=](const CResultMapPoint &p) {
        return p.column == column && p.yFrom <= deviceY && deviceY <= p.yTo;
    });
}

void CResultMap::DevicePositionAt(int viewX, int viewY, int *x, int *deviceY) const
{
    const int column = ViewToColumn(viewX);
    const auto it = std::find_if(m_points.begin(), m_points.end(),
                                 [column](const CResultMapPoint &p) { return p.column == column; });
    // A column without a point takes the x of the last point. With no points at all *x is left
    // untouched, so the caller has to set it beforehand.
    if (it != m_points.end())
        *x = it->xPosition;
    else if (!m_points.empty())
        *x = m_points.back().xPosition;
    *deviceY = ViewToDeviceY(viewY);
}

// A view rectangle without width or height (before the first screen paint)
// would give infinite factors; the old ones are kept then.
void CResultMap::ComputeScale(double zoom)
{
    if (!m_image)
        return;
    // right() and bottom() are inclusive, hence the 1 added: a view from 0 to 99 at zoom 2 is 199
    // wide. Paint works out the size the same way, so clicks hit what is drawn.
    const double w = double(TruncToInt(m_viewRect.right() * zoom)) - m_viewRect.left() + 1;
    const double h = double(TruncToInt(m_viewRect.bottom() * zoom)) - m_viewRect.top() + 1;
    if (w > 0)
        m_scaleX = m_image->width() / w;
    if (h > 0)
        m_scaleY = m_image->height() / h;
}

void CResultMap::ClampScroll()
{
    if (!m_image)
        return;
    if (m_scrollX < 0)
        m_scrollX = 0;
    if (m_scrollY < 0)
        m_scrollY = 0;
    const int maxX = TruncToInt(m_image->width() / m_scaleX - m_viewRect.width());
    const int maxY = TruncToInt(m_image->height() / m_scaleY - m_viewRect.height());
    // Last, so an offset ends up negative when the scaled image is smaller
    // than the view.
    if (m_scrollX > maxX)
        m_scrollX = maxX;
    if (m_scrollY > maxY)
        m_scrollY = maxY;
}

void CResultMap::SetScroll(int x, int y)
{
    m_scrollX = x;
    m_scrollY = y;
    ClampScroll();
    // The cross is kept in view coordinates and would mark another spot after scrolling; -1 hides
    // it.
    m_cursorX = -1;
    m_cursorY = -1;
}

void CResultMap::GetScroll(int *x, int *y) const
{
    *x = m_scrollX;
    *y = m_scrollY;
}

void CResultMap::CenterOn(int viewX, int viewY)
{
    m_scrollX = TruncToInt(double(m_scrollX) + viewX - m_viewRect.width() / 2);
    m_scrollY = TruncToInt(double(m_scrollY) + viewY - m_viewRect.height() / 2);
    ClampScroll();
}

void CResultMap::CenterOnIfZoomed(int viewX, int viewY)
{
    if (m_zoom != 1.0)
        CenterOn(viewX, viewY);
}

void CResultMap::SetZoom(double zoom)
{
    const double old = m_zoom;
    m_zoom = zoom;
    if (zoom != 1.0) {
        // Scaling the offset by the zoom ratio keeps about the same spot at the view's corner: 40
        // at zoom 2 becomes 60 at zoom 3.
        m_scrollX = TruncToInt(m_scrollX / old * zoom);
        m_scrollY = TruncToInt(m_scrollY / old * zoom);
    } else {
        m_scrollX = 0;
        m_scrollY = 0;
    }
    // The factors come first, because ClampScroll divides by them to find the size of the scaled
    // map.
    ComputeScale(zoom);
    ClampScroll();
}

void CResultMap::ZoomAt(double zoom, int viewX, int viewY)
{
    // SetZoom overwrites these, yet the old values are needed to find which image pixel lay under
    // the position.
    const int oldScrollX = m_scrollX;
    const int oldScrollY = m_scrollY;
    const double oldScaleX = m_scaleX;
    const double oldScaleY = m_scaleY;
    SetZoom(zoom);
    if (m_zoom == 1.0)
        return;
    // The image pixel under the position, then where it lies now.
    const int imageX = TruncToInt((double(oldScrollX) + viewX) * oldScaleX);
    const int imageY = TruncToInt((double(oldScrollY) + viewY) * oldScaleY);
    const int targetX = TruncToInt(double(TruncToInt(imageX / m_scaleX)) - m_scrollX);
    const int targetY = TruncToInt(double(TruncToInt(imageY / m_scaleY)) - m_scrollY);
    CenterOn(targetX, targetY);
}

void CResultMap::SaveView()
{
    m_saved.zoom = m_zoom;
    m_saved.scrollX = m_scrollX;
    m_saved.scrollY = m_scrollY;
    m_saved.scaleX = m_scaleX;
    m_saved.scaleY = m_scaleY;
}

// The factors come back together with the offsets, so hit tests fit the restored view before the
// next paint.
void CResultMap::RestoreView()
{
    m_zoom = m_saved.zoom;
    m_scrollX = m_saved.scrollX;
    m_scrollY = m_saved.scrollY;
    m_scaleX = m_saved.scaleX;
    m_scaleY = m_saved.scaleY;
}

void CResultMap::SetCursorPosition(int x, int y)
{
    m_cursorX = x;
    m_cursorY = y;
}

void CResultMap::GetCursorPosition(int *x, int *y) const
{
    *x = m_cursorX;
    *y = m_cursorY;
}
