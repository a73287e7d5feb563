/*
 * Draws four strokes on the scribble widget by sending it mouse events directly, without the real
 * pointer. Each stroke is a list of points: the first is the press, the last the release and those
 * between are moves, so a list must not be empty.
 */
#include "tests/screens/screens.h"
#include "view/scribblewidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtMath>

namespace ZERAK_SCREEN_UNIT {

void Send(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
          Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// One stroke the way a hand draws it: press, moves, release.
void Stroke(QWidget *w, const QVector<QPoint> &points)
{
    Send(w, QEvent::MouseButtonPress, points.first(), Qt::LeftButton, Qt::LeftButton);
    // A move names no button of its own but reports the left one as held, as Qt does while
    // dragging.
    for (int i = 1; i < points.size() - 1; ++i)
        Send(w, QEvent::MouseMove, points[i], Qt::NoButton, Qt::LeftButton);
    Send(w, QEvent::MouseButtonRelease, points.last(), Qt::LeftButton, Qt::NoButton);
}

ZERAK_SCREEN("scribblewidget", [] {
    auto w = std::make_unique<ScribbleWidget>();
    w->resize(480, 320);
    w->show(); // the drawing image is made by the first resize
    QVector<QPoint> wave;
    for (int x = 30; x <= 450; x += 6)
        wave << QPoint(x, 90 + qRound(40 * qSin((x - 30) / 40.0)));
    Stroke(w.get(), wave);
    QVector<QPoint> loop;
    // 72 steps of 10 degrees make two full turns, and adding i shifts them 72 pixels to the right,
    // so the second turn does not cover the first.
    for (int i = 0; i <= 72; ++i) {
        const qreal a = i * M_PI / 18;
        loop << QPoint(qRound(120 + 60 * qCos(a) + i), qRound(220 + 40 * qSin(a)));
    }
    Stroke(w.get(), loop);
    Stroke(w.get(), {QPoint(300, 180), QPoint(330, 260), QPoint(360, 180), QPoint(390, 260),
                     QPoint(420, 180)});
    // With two points there is no move at all, just press and release.
    Stroke(w.get(), {QPoint(30, 290), QPoint(450, 290)});
    return std::unique_ptr<QWidget>(std::move(w));
});

} // namespace ZERAK_SCREEN_UNIT
