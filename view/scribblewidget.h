#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

// Free-hand drawing with the left mouse button (or a touch screen reported
// as mouse events) into an image of the widget's size. A resize starts a
// new, white drawing.
class ScribbleWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ScribbleWidget(QWidget *parent = nullptr);
    ~ScribbleWidget() override;

    const QImage &Image() const { return m_image; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void DrawSegmentTo(const QPoint &endPoint);

    bool m_drawing = false; // a left-button line is under way
    QPoint m_lastPoint;     // where the line drawn so far ends
    QImage m_image;
};
