/*
 * Gathers a mouse-drawn line segment by segment in an image that lasts between paints; painting
 * only copies that image to the widget. A left press sets the start, moves with the button held
 * add segments from the last point, and the release adds the final one and ends the line. Resizing
 * replaces the image and also creates the first one.
 */
#include "view/scribblewidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>

ScribbleWidget::ScribbleWidget(QWidget *parent)
    : QWidget(parent)
{
}

ScribbleWidget::~ScribbleWidget() = default;

void ScribbleWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_lastPoint = event->pos();
        m_drawing = true;
    }
}

void ScribbleWidget::mouseMoveEvent(QMouseEvent *event)
{
    if ((event->buttons() & Qt::LeftButton) && m_drawing)
        DrawSegmentTo(event->pos());
}

void ScribbleWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_drawing) {
        DrawSegmentTo(event->pos());
        m_drawing = false;
    }
}

void ScribbleWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_image);
}

void ScribbleWidget::resizeEvent(QResizeEvent *event)
{
    QImage image(event->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    m_image = image;
    QWidget::resizeEvent(event);
}

void ScribbleWidget::DrawSegmentTo(const QPoint &endPoint)
{
    // Before the first resize (or at size 0) there is no image to draw on.
    if (!m_image.isNull()) {
        QPainter painter(&m_image);
        painter.setPen(
            QPen(QBrush(QColor(0, 0, 255)), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(m_lastPoint, endPoint);
    }
    update();
    // Moves on even without an image, so the next segment starts at the pointer.
    m_lastPoint = endPoint;
}
