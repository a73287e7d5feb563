#include "view/scribblewidget.h"

#include <QMouseEvent>
#include <QSet>
#include <QtTest>
#include <memory>

// Pixels in sets; QSet looks for it next to QPoint.
inline uint qHash(const QPoint &p, uint seed = 0)
{
    return ::qHash(qMakePair(p.x(), p.y()), seed);
}

namespace ZERAK_TEST_UNIT {

namespace {

const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kWhite = qRgb(255, 255, 255);

// The drawn pixels; any colour but white or the pen's blue fails.
QSet<QPoint> BluePixels(const QImage &image)
{
    QSet<QPoint> blue;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (c == kBlue)
                blue.insert(QPoint(x, y));
            else if (c != kWhite)
                qWarning() << "unexpected colour" << Qt::hex << c << "at" << x << y;
        }
    }
    return blue;
}

QSet<QPoint> Segment(QPoint from, QPoint to)
{
    QSet<QPoint> s;
    const int steps = qMax(qAbs(to.x() - from.x()), qAbs(to.y() - from.y()));
    for (int i = 0; i <= steps; ++i) {
        s.insert(QPoint(from.x() + (to.x() - from.x()) * i / qMax(steps, 1),
                        from.y() + (to.y() - from.y()) * i / qMax(steps, 1)));
    }
    return s;
}

} // namespace

class TestScribbleWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noImageBeforeResize();
    void resizeMakesWhiteImage();
    void pressMoveReleaseDrawsBlueSegments();
    void otherButtonsDoNotDraw();
    void clickDrawsZeroLengthLine();
    void releaseEndsTheLine();
    void resizeClearsDrawing();

private:
    QWindow *Window() const { return m_widget->windowHandle(); }
    // A move with the given buttons held, delivered straight to the widget.
    void MoveHolding(QPoint pos, Qt::MouseButtons buttons)
    {
        QMouseEvent move(QEvent::MouseMove, pos, m_widget->mapToGlobal(pos), Qt::NoButton,
                         buttons, Qt::NoModifier);
        QApplication::sendEvent(m_widget.get(), &move);
    }

    std::unique_ptr<ScribbleWidget> m_widget;
};

void TestScribbleWidget::init()
{
    m_widget = std::make_unique<ScribbleWidget>();
    m_widget->resize(120, 80);
    m_widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_widget.get()));
}

void TestScribbleWidget::cleanup()
{
    m_widget.reset();
}

void TestScribbleWidget::noImageBeforeResize()
{
    ScribbleWidget hidden;
    QVERIFY(hidden.Image().isNull());
    // Pointer input before there is an image changes nothing and fails not.
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(5, 5), QPoint(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&hidden, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(9, 9), QPoint(9, 9), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&hidden, &release);
    QVERIFY(hidden.Image().isNull());
}

void TestScribbleWidget::resizeMakesWhiteImage()
{
    const QImage &image = m_widget->Image();
    QCOMPARE(image.size(), QSize(120, 80));
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QVERIFY(BluePixels(image).isEmpty());
    QCOMPARE(image.pixel(0, 0), kWhite);
    QCOMPARE(image.pixel(119, 79), kWhite);
}

void TestScribbleWidget::pressMoveReleaseDrawsBlueSegments()
{
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QVERIFY(BluePixels(m_widget->Image()).isEmpty()); // a press alone draws nothing
    QTest::mouseMove(Window(), QPoint(20, 10));
    const QSet<QPoint> first = Segment(QPoint(10, 10), QPoint(20, 10));
    QCOMPARE(BluePixels(m_widget->Image()), first);
    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));

    // One pixel wide, pure blue: exactly the pixels of the two segments.
    const QSet<QPoint> expected = first | Segment(QPoint(20, 10), QPoint(20, 30));
    QCOMPARE(expected.size(), 31);
    QCOMPARE(BluePixels(m_widget->Image()), expected);

    // The widget shows its image.
    const QImage shown = m_widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), m_widget->Image().size());
    QCOMPARE(BluePixels(shown), expected);
}

void TestScribbleWidget::otherButtonsDoNotDraw()
{
    QTest::mousePress(Window(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseMove(Window(), QPoint(50, 50));
    // The left button held, but no left press started a line.
    MoveHolding(QPoint(60, 20), Qt::LeftButton | Qt::RightButton);
    QTest::mouseRelease(Window(), Qt::RightButton, Qt::NoModifier, QPoint(70, 30));
    QVERIFY(BluePixels(m_widget->Image()).isEmpty());

    // A line under way ignores moves without the left button.
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    MoveHolding(QPoint(40, 5), Qt::RightButton);
    QVERIFY(BluePixels(m_widget->Image()).isEmpty());
    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 15));
    QCOMPARE(BluePixels(m_widget->Image()), Segment(QPoint(5, 5), QPoint(5, 15)));
}

void TestScribbleWidget::clickDrawsZeroLengthLine()
{
    QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    // The zero-length line with a round cap is the press point itself.
    QCOMPARE(BluePixels(m_widget->Image()), QSet<QPoint>{QPoint(30, 40)});
}

void TestScribbleWidget::releaseEndsTheLine()
{
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    const QSet<QPoint> line = Segment(QPoint(10, 10), QPoint(10, 20));
    QCOMPARE(BluePixels(m_widget->Image()), line);

    // After the release a left-button move or release draws nothing more.
    MoveHolding(QPoint(50, 50), Qt::LeftButton);
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(60, 60), m_widget->mapToGlobal(QPoint(60, 60)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_widget.get(), &release);
    QCOMPARE(BluePixels(m_widget->Image()), line);

    // The next line starts at its own press, not where the last one ended.
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    QTest::mouseMove(Window(), QPoint(50, 10));
    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
    QCOMPARE(BluePixels(m_widget->Image()), line | Segment(QPoint(40, 10), QPoint(50, 10)));
}

void TestScribbleWidget::resizeClearsDrawing()
{
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 10));
    QVERIFY(!BluePixels(m_widget->Image()).isEmpty());

    m_widget->resize(150, 90);
    QCOMPARE(m_widget->Image().size(), QSize(150, 90));
    QCOMPARE(m_widget->Image().format(), QImage::Format_RGB32);
    QVERIFY(BluePixels(m_widget->Image()).isEmpty());

    // The new area takes drawing up to its edges.
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, QPoint(140, 85));
    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, QPoint(149, 89));
    QVERIFY(BluePixels(m_widget->Image()).contains(QPoint(149, 89)));
    QVERIFY(BluePixels(m_widget->Image()).contains(QPoint(140, 85)));
}

#include "tst_scribblewidget.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestScribbleWidget)
