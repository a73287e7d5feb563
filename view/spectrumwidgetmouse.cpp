// Spectrum view: picking curves, dragging and clicking the result map,
// pointer moves over the map, and the wheel.
#include "view/spectrumwidget.h"

#include "core/spectrumcontainer.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <cstdlib>

void QSpectrumWidget::mousePressEvent(QMouseEvent *event)
{
    CLockGuard guard(m_inputLock);
    const QPoint pos = event->pos();
    if (showMap) {
        m_pressX = pos.x();
        m_pressY = pos.y();
        resultMap.GetScroll(&m_scrollAtPressX, &m_scrollAtPressY);
    }
    if (curvePicking && event->button() == Qt::LeftButton) {
        if (spectrumList) {
            int nearest[2] = {0, 0};
            // The list compares its tolerance with the squared distance.
            CSpectrum *hit =
                spectrumList->FindAt(pos.x(), pos.y(), kPickDistance * kPickDistance, nearest);
            // No hit: every visible curve loses its highlight.
            spectrumList->Highlight(hit, true, false);
        }
        RepaintInGuiThread();
        emit SpecSelectionChanged();
    }
}

void QSpectrumWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    const bool pressed = m_pressX != -1 || m_pressY != -1;
    if (pressed && (event->buttons() & Qt::LeftButton)) {
        if (std::abs(pos.x() - m_pressX) > kDragThreshold
            || std::abs(pos.y() - m_pressY) > kDragThreshold) {
            m_dragging = true;
            setCursor(Qt::SizeAllCursor);
        }
        if (m_dragging) {
            // The map follows the pointer.
            resultMap.SetScroll(m_pressX - pos.x() + m_scrollAtPressX,
                                m_pressY - pos.y() + m_scrollAtPressY);
            RepaintInGuiThread();
        }
    }
    if (showMap && event->buttons() == Qt::NoButton) {
        if (m_mapViewRect.contains(pos) && (event->modifiers() & Qt::ControlModifier)) {
            setCursor(Qt::CrossCursor);
            emit ResultMapMoved(pos.x(), pos.y());
        } else {
            setCursor(Qt::ArrowCursor);
        }
    }
}

void QSpectrumWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    // Without a recorded press there is nothing to measure the click from.
    const bool pressed = m_pressX != -1 || m_pressY != -1;
    if (showMap && pressed && std::abs(pos.x() - m_pressX) <= kClickTolerance
        && std::abs(pos.y() - m_pressY) <= kClickTolerance && m_mapViewRect.contains(pos)) {
        // A drag that came back this close is a click too; the press and
        // the drag state stay until the next press or release.
        emit ResultMapClicked(pos.x(), pos.y());
        return;
    }
    m_dragging = false;
    m_pressX = -1;
    m_pressY = -1;
    setCursor(Qt::ArrowCursor);
}

void QSpectrumWidget::wheelEvent(QWheelEvent *event)
{
    // Taken and ignored, so that a parent never scrolls under the view.
    event->accept();
}
