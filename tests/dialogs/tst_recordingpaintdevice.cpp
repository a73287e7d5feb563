/*
 * Paints a line, a filled rectangle and a text through a translated QPainter, then checks the
 * device coordinates, pen, brush and font that the recording device kept for them.
 */
#include "tests/support/widgets/recordingpaintdevice.h"

#include <QPainter>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

// The recording device itself: the view, map and report tests rely on it.
class TestRecordingPaintDevice : public QObject
{
    Q_OBJECT

private slots:
    void recordsItemsInDeviceCoordinates();
};

void TestRecordingPaintDevice::recordsItemsInDeviceCoordinates()
{
    RecordingPaintDevice dev(QSize(200, 100));
    QPainter p(&dev);
    // Moves what follows by (10, 20): the rectangle at (5, 5) is recorded at (15, 25) and the text
    // at (0, 30) at (10, 50).
    p.translate(10, 20);
    p.setPen(QPen(Qt::red, 3));
    p.drawLine(QPointF(0, 0), QPointF(50, 0));
    p.fillRect(QRectF(5, 5, 20, 10), Qt::blue);
    QFont f(QStringLiteral("DejaVu Sans"), 12);
    p.setFont(f);
    p.drawText(QPointF(0, 30), QStringLiteral("Scan 200"));
    p.end();

    const auto lines = dev.OfKind(PaintRecord::Line);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].origin, QPointF(10, 20));
    QCOMPARE(lines[0].end, QPointF(60, 20));
    QCOMPARE(lines[0].pen.color(), QColor(Qt::red));
    QCOMPARE(lines[0].pen.widthF(), 3.0);

    const auto rects = dev.OfKind(PaintRecord::Rect);
    QCOMPARE(rects.size(), 1);
    QCOMPARE(rects[0].rect, QRectF(15, 25, 20, 10));
    QCOMPARE(rects[0].brush.color(), QColor(Qt::blue));

    const auto texts = dev.TextsEqual(QStringLiteral("Scan 200"));
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts[0].origin, QPointF(10, 50));
    QCOMPARE(texts[0].font.pointSize(), 12);
    // Measured with metrics for this device, because the width of a font given in points depends
    // on the resolution it is drawn at.
    QCOMPARE(texts[0].rect.width(), QFontMetricsF(f, &dev).horizontalAdvance(QStringLiteral("Scan 200")));
}

#include "tst_recordingpaintdevice.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestRecordingPaintDevice)
