// Spectrum view painting, the value layers: grid, pixel scale, curves in
// both display modes and curve styles, draw order, pen widths and
// envelopes; what each draws (recorded) and where lines and colours land on
// screen (grabbed).
#include "core/spectrum.h"
#include "core/spectrumcontainer.h"
#include "tests/support/widgets/recordingpaintdevice.h"
#include "tests/support/widgets/widgettest.h"
#include "tests/view/spectrumwidgettest.h"
#include "view/spectrumwidget.h"

#include <QPainter>
#include <QPainterPath>
#include <QtTest>
#include <functional>
#include <memory>

namespace ZERAK_TEST_UNIT {

namespace {

using namespace viewtest;

// Forces a synchronous paint, so several tests call it just for the screenX and screenY values
// that painting leaves in a spectrum. The RGB32 format makes pixel() return an alpha of 255, which
// lets the result be compared directly with qRgb().
QImage Grab(QSpectrumWidget &view)
{
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool IsWhite(QRgb c)
{
    return c == qRgb(255, 255, 255);
}

// A screen-polyline point of a spectrum.
QPoint ScreenPoint(const CSpectrum &s, int i)
{
    // Valid after a Record or Grab with the curve visible, since painting fills these arrays. A
    // curve drawn as an envelope keeps its old values there.
    return QPoint(s.screenX[i], s.screenY[i]);
}

// A view in normalised mode, range 0..1, showing the list.
void Setup(QSpectrumWidget &view, CSpectrumContainer &list, const QSize &size)
{
    // The view gets a plain pointer to the list, so the tests declare the list before the view and
    // the view is destroyed first. The first two numbers are the raw range and the next two the
    // normalised one; both are set here so that a test can switch modes without setting a range
    // again.
    view.resize(size);
    view.spectrumList = &list;
    view.SetValueRange(0, 1000, 0.0f, 1.0f, false);
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot with a partner ending in _data
// runs once per row of that partner. Each test builds its own list and view, so no setting carries
// over from one to the next. Tests on a RecordingPaintDevice check exact coordinates and pens,
// those on a grabbed image check the resulting colours.
class TestSpectrumWidgetPaint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void valueGrid_data();
    void valueGrid();
    void gridPixels();
    void pixelScale_data();
    void pixelScale();

    void curvePositions_data();
    void curvePositions();
    void displayModes();
    void drawOrderAndPenWidths_data();
    void drawOrderAndPenWidths();
    void drawOrderPixels();
    void differenceCurves();
    void flatSpectrumDifferences_data();
    void flatSpectrumDifferences();
    void fewPixelsDoNotFail();
    void shortSpectrumOnTheScale();
    void envelope();
    void envelopePixels();
};

void TestSpectrumWidgetPaint::initTestCase()
{
    InitZerakResources();
}

void TestSpectrumWidgetPaint::valueGrid_data()
{
    // A line k of n lies at row 300 - 300 * k / n: with 4 lines the first is at 300 - 75 = 225 and
    // the fourth at 0. Labels are percentages of the range, not values, so raw and normalised mode
    // share them.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QVector<int>>("rows");
    QTest::addColumn<QStringList>("labels");
    // 300 rows; the last line is the top row, none lies at the minimum.
    QTest::newRow("raw 0..1000, 10 lines")
        << 0 << 10 << QVector<int>{270, 240, 210, 180, 150, 120, 90, 60, 30, 0}
        << QStringList{"10", "20", "30", "40", "50", "60", "70", "80", "90", "100"};
    QTest::newRow("normalised 0..1, 4 lines")
        << 1 << 4 << QVector<int>{225, 150, 75, 0} << QStringList{"25", "50", "75", "100"};
    // 100 / 3 is cut to 33 before it is multiplied, so the top line reads 99 and not 100, while
    // the rows stay exact thirds of the height.
    QTest::newRow("3 lines: label step cut to 33")
        << 0 << 3 << QVector<int>{200, 100, 0} << QStringList{"33", "66", "99"};
    QTest::newRow("no grid") << 1 << 0 << QVector<int>{} << QStringList{};
}

void TestSpectrumWidgetPaint::valueGrid()
{
    QFETCH(int, mode);
    QFETCH(int, lines);
    QFETCH(QVector<int>, rows);
    QFETCH(QStringList, labels);
    CSpectrumContainer list;
    QSpectrumWidget view;
    Setup(view, list, QSize(400, 300));
    view.SetDisplayMode(mode);
    view.gridLines = lines;
    view.showValueLabels = true;
    RecordingPaintDevice device(view.size());
    Record(view, device);

    const QList<PaintRecord> grid = ByPen(device.records, PaintRecord::Line, kGrid);
    // The sizes are compared before the loop indexes the lists: a failing QCOMPARE returns from
    // the test, so a missing line or label is reported and not read out of range.
    QCOMPARE(grid.size(), rows.size());
    const QList<PaintRecord> texts = ByPen(device.records, PaintRecord::Text, kScale);
    QCOMPARE(texts.size(), labels.size());
    const QFontMetricsF fm(view.font());
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(grid[i].origin, QPointF(0, rows[i]));
        // Columns count from 0, so in a view 400 wide the line ends at 399.
        QCOMPARE(grid[i].end, QPointF(399, rows[i]));
        QCOMPARE(grid[i].pen.width(), 1);
        // Left and top aligned at the line.
        QCOMPARE(texts[i].text, labels[i]);
        QVERIFY2(qAbs(texts[i].rect.top() - rows[i]) < 1.0, qPrintable(labels[i]));
        QVERIFY(qAbs(texts[i].rect.left()) < 1.0);
        QVERIFY(qAbs(texts[i].rect.width() - fm.horizontalAdvance(labels[i])) < 1.0);
    }

    // The show-grid flag switches the screen grid off.
    view.showGrid = false;
    // The same device is used again, so this check needs Record to start with an empty list; the
    // lines of the first pass would otherwise still be found. The labels must go with the grid
    // although showValueLabels is still set.
    Record(view, device);
    QVERIFY(ByPen(device.records, PaintRecord::Line, kGrid).isEmpty());
    QVERIFY(ByPen(device.records, PaintRecord::Text, kScale).isEmpty());
}

void TestSpectrumWidgetPaint::gridPixels()
{
    CSpectrumContainer list;
    QSpectrumWidget view;
    Setup(view, list, QSize(200, 300));
    view.SetDisplayMode(QSpectrumWidget::RawValues);
    const QImage image = Grab(view);
    // Antialiased one-pixel lines on whole rows cover the row above half.
    for (int y = 30; y <= 270; y += 30) {
        for (const int row : {y - 1, y}) {
            const QRgb c = image.pixel(100, row);
            // Equal channels mean grey, so no curve colour has got in. Below 255 proves that
            // something was drawn, and at least 230 keeps it a pale line.
            QVERIFY2(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c),
                     qPrintable(QString::number(row)));
            QVERIFY2(qRed(c) >= 230 && qRed(c) < 255, qPrintable(QString::number(row)));
        }
        // Together with the row two above, this bounds the line's thickness: for y = 30 rows 29
        // and 30 are tinted, rows 28 and 31 are not.
        QVERIFY(IsWhite(image.pixel(100, y + 1)));
        QVERIFY(IsWhite(image.pixel(100, y - 2)));
    }
    // Half of this line falls above the image, so just its lower half can be seen, in row 0. That
    // is why it is checked apart from the loop, which looks at the row above each line.
    QVERIFY(!IsWhite(image.pixel(100, 0)));  // the top line
    QVERIFY(IsWhite(image.pixel(100, 299))); // none at the minimum
}

void TestSpectrumWidgetPaint::pixelScale_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("tick");
    QTest::addColumn<int>("label");
    QTest::addColumn<QVector<int>>("ticks"); // 1-based pixel numbers
    QTest::addColumn<QVector<int>>("numbers");
    QTest::addColumn<int>("x0");
    QTest::addColumn<int>("step");
    QVector<int> even;
    for (int p = 2; p <= 30; p += 2)
        even << p;
    // Step 20, centred: x0 = 5; the last pixel gets neither tick nor number.
    QTest::newRow("630 wide, defaults") << 630 << 32 << 2 << 2 << even << even << 5 << 20;
    // The 31 gaps between 32 pixels take 31 * 20 = 620 columns, the whole width, so no margin is
    // left and pixel 1 sits at column 0.
    QTest::newRow("620 wide") << 620 << 32 << 2 << 2 << even << even << 0 << 20;
    // The two intervals work independently: pixel 5 gets a number without a tick, pixel 3 a tick
    // without a number, and pixel 15 both.
    QTest::newRow("intervals 3 and 5")
        << 630 << 32 << 3 << 5 << QVector<int>{3, 6, 9, 12, 15, 18, 21, 24, 27, 30}
        << QVector<int>{5, 10, 15, 20, 25, 30} << 5 << 20;
    QTest::newRow("interval 0: none")
        << 630 << 32 << 0 << 0 << QVector<int>{} << QVector<int>{} << 5 << 20;
    // An interval of 1 would mark this pixel, but it is also the last one, which stays unmarked.
    // With both lists empty the x0 and step of this row are not used.
    QTest::newRow("one pixel: none")
        << 630 << 1 << 1 << 1 << QVector<int>{} << QVector<int>{} << 0 << 0;
}

void TestSpectrumWidgetPaint::pixelScale()
{
    QFETCH(int, width);
    QFETCH(int, pixels);
    QFETCH(int, tick);
    QFETCH(int, label);
    QFETCH(QVector<int>, ticks);
    QFETCH(QVector<int>, numbers);
    QFETCH(int, x0);
    QFETCH(int, step);
    CSpectrumContainer list;
    QSpectrumWidget view;
    Setup(view, list, QSize(width, 300));
    // Value labels use the same kScale pen as the pixel numbers. Without the grid they are not
    // drawn, so the texts found below belong to the pixel scale alone.
    view.showGrid = false;
    view.showPixelScale = true;
    view.pixelCount = pixels;
    view.pixelTickInterval = tick;
    view.pixelLabelInterval = label;
    RecordingPaintDevice device(view.size());
    Record(view, device);

    const QList<PaintRecord> lines = ByPen(device.records, PaintRecord::Line, kScale);
    QCOMPARE(lines.size(), ticks.size());
    for (int i = 0; i < ticks.size(); ++i) {
        // Pixel numbers count from 1 and positions from 0, hence the - 1: number 2 at x0 5 and
        // step 20 lies at 5 + 1 * 20 = 25.
        const int x = x0 + (ticks[i] - 1) * step;
        // A tick is 8 rows high and ends on the bottom row, 299.
        QCOMPARE(lines[i].origin, QPointF(x, 299 - 8));
        QCOMPARE(lines[i].end, QPointF(x, 299));
    }
    const QList<PaintRecord> texts = ByPen(device.records, PaintRecord::Text, kScale);
    QCOMPARE(texts.size(), numbers.size());
    const QFontMetricsF fm(view.font());
    for (int i = 0; i < numbers.size(); ++i) {
        const QString text = QString::number(numbers[i]);
        const int x = x0 + (numbers[i] - 1) * step;
        QCOMPARE(texts[i].text, text);
        // Centred on its pixel, standing on the bottom edge.
        QVERIFY2(qAbs(texts[i].rect.center().x() - x) <= 1.0, qPrintable(text));
        QVERIFY(qAbs(texts[i].rect.width() - fm.horizontalAdvance(text)) < 1.0);
        QVERIFY2(qAbs(texts[i].rect.bottom() - 300) <= 1.0, qPrintable(text));
    }
}

void TestSpectrumWidgetPaint::curvePositions_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("x0");
    QTest::addColumn<int>("last");
    QTest::newRow("630 wide: centred") << 630 << 5 << 625;
    QTest::newRow("620 wide: last pixel one beyond the edge") << 620 << 0 << 620;
    // 700 / 31 is cut to a step of 22. The gaps then take 682 columns, and half of the remaining
    // 18 gives the margin of 9 on the left.
    QTest::newRow("700 wide: step 22") << 700 << 9 << 9 + 31 * 22;
}

void TestSpectrumWidgetPaint::curvePositions()
{
    QFETCH(int, width);
    QFETCH(int, x0);
    QFETCH(int, last);
    CSpectrumContainer list;
    // 0, 1, 0.5, 0.5, ... and 1.5 at the end (beyond the range).
    auto s = Curve(Qt::blue, [](int i) {
        return i == 0 ? 0.0f : i == 1 ? 1.0f : i == 31 ? 1.5f : 0.5f;
    });
    list.Add(s.get());
    QSpectrumWidget view;
    Setup(view, list, QSize(width, 300));
    RecordingPaintDevice device(view.size());
    Record(view, device);

    QCOMPARE(ScreenPoint(*s, 0), QPoint(x0, 300)); // 0: one row below the bottom
    QCOMPARE(ScreenPoint(*s, 1).y(), 0);           // the maximum: the top row
    QCOMPARE(ScreenPoint(*s, 2).y(), 150);
    // 300 - 1.5 * 300 = -150. The value is not clamped to the range, so the last segment keeps its
    // true slope and simply leaves the view at the top.
    QCOMPARE(ScreenPoint(*s, 31), QPoint(last, -150));
    // 32 points have 31 gaps between them, so this divides without remainder: (625 - 5) / 31 = 20.
    const int step = (last - x0) / 31;
    for (int i = 0; i < 32; ++i)
        QCOMPARE(s->screenX[i], x0 + i * step);
    // A solid curve: straight segments from each point to the next.
    const QList<PaintRecord> lines = ByPen(device.records, PaintRecord::Line, Qt::blue);
    QCOMPARE(lines.size(), 31);
    for (int i = 0; i < 31; ++i) {
        QCOMPARE(lines[i].origin, QPointF(ScreenPoint(*s, i)));
        QCOMPARE(lines[i].end, QPointF(ScreenPoint(*s, i + 1)));
    }
    // Other styles: one path through the same points.
    s->penStyle = Qt::DotLine;
    Record(view, device);
    QVERIFY(ByPen(device.records, PaintRecord::Line, Qt::blue).isEmpty());
    const QList<PaintRecord> paths = ByPen(device.records, PaintRecord::Path, Qt::blue);
    QCOMPARE(paths.size(), 1);
    QCOMPARE(paths[0].pen.style(), Qt::DotLine);
    // The bounding box runs from the point beyond the range at -150 down to the zero at 300, so
    // the path is not clamped either.
    QCOMPARE(paths[0].rect, QRectF(QPointF(x0, -150), QPointF(last, 300)));
}

void TestSpectrumWidgetPaint::displayModes()
{
    CSpectrumContainer list;
    auto s = Flat(Qt::blue, 0.25f);
    for (int i = 0; i < 32; ++i)
        s->raw.Set(i, 100u * unsigned(i));
    list.Add(s.get());
    QSpectrumWidget view;
    Setup(view, list, QSize(630, 300));
    // The raw values rise by 100 per pixel, which on a range of 3000 and 300 rows is 10 rows.
    // Pixel 31 holds 3100 and lands at -10, just above the view.
    view.SetValueRange(0, 3000, 0.0f, 1.0f, false);

    view.SetDisplayMode(QSpectrumWidget::RawValues);
    // Were the style used here, the points would hold differences and not the raw values checked
    // below.
    view.curveStyle = QSpectrumWidget::FirstDifference; // normalised mode only
    Grab(view);
    for (int i = 0; i < 32; ++i)
        QCOMPARE(ScreenPoint(*s, i), QPoint(5 + 20 * i, 300 - 10 * i));

    view.SetDisplayMode(QSpectrumWidget::NormalizedValues);
    view.curveStyle = 7; // unknown styles draw the values
    Grab(view);
    for (int i = 0; i < 32; ++i)
        QCOMPARE(ScreenPoint(*s, i), QPoint(5 + 20 * i, 225));
}

void TestSpectrumWidgetPaint::drawOrderAndPenWidths_data()
{
    QTest::addColumn<bool>("print");
    QTest::addColumn<float>("factor");
    QTest::addColumn<int>("plainWidth");
    QTest::addColumn<int>("highlightedWidth");
    QTest::newRow("factor 1") << false << 1.0f << 2 << 3;
    QTest::newRow("factor 2") << false << 2.0f << 2 << 6;
    // The width is a whole number of pixels: 3.0 * 1.5 = 4.5 becomes 4, without rounding up.
    QTest::newRow("factor 1.5 is cut") << false << 1.5f << 2 << 4;
    // Printing multiplies the basic widths by 6: 2 gives 12 and 3 gives 18. The highlight factor
    // of 2 is left out here, as it would make 36.
    QTest::newRow("print: 6 times") << true << 2.0f << 12 << 18;
}

void TestSpectrumWidgetPaint::drawOrderAndPenWidths()
{
    QFETCH(bool, print);
    QFETCH(float, factor);
    QFETCH(int, plainWidth);
    QFETCH(int, highlightedWidth);
    CSpectrumContainer list;
    auto live = Flat(Qt::blue, 0.5f);
    live->foreground = true;
    auto highlighted = Flat(Qt::green, 0.5f);
    auto plain = Flat(Qt::red, 0.5f);
    plain->penStyle = Qt::DashLine;
    auto hidden = Flat(Qt::magenta, 0.5f);
    hidden->visible = false;
    // The visible curves are added in the reverse of the expected drawing order, so painting in
    // plain list order would fail the test.
    for (CSpectrum *s : {live.get(), highlighted.get(), hidden.get(), plain.get()})
        list.Add(s);
    list.Highlight(highlighted.get(), true, false); // width 3.0
    QSpectrumWidget view;
    Setup(view, list, QSize(400, 300));
    view.highlightWidthFactor = factor;
    view.printMode = print;
    RecordingPaintDevice device(view.size());
    Record(view, device);

    const QList<CurveStroke> curves = Curves(device);
    // One stroke per visible curve, whether it was recorded as separate lines or as one path. The
    // magenta one is missing because it is not visible.
    QCOMPARE(curves.size(), 3);
    // Plain, highlighted, then the foreground curve, whatever the list says.
    QCOMPARE(curves[0].color, QColor(Qt::red));
    QCOMPARE(curves[1].color, QColor(Qt::green));
    QCOMPARE(curves[2].color, QColor(Qt::blue));
    QCOMPARE(curves[0].width, plainWidth);
    QCOMPARE(curves[0].style, Qt::DashLine);
    QCOMPARE(curves[1].width, highlightedWidth);
    QCOMPARE(curves[1].style, Qt::SolidLine);
    QCOMPARE(curves[2].width, plainWidth); // foreground, not highlighted
    QCOMPARE(curves[2].style, Qt::SolidLine);

    // No list: nothing drawn, nothing fails.
    view.spectrumList = nullptr;
    Record(view, device);
    QVERIFY(Curves(device).isEmpty());
}

void TestSpectrumWidgetPaint::drawOrderPixels()
{
    CSpectrumContainer list;
    auto live = Flat(Qt::blue, 0.5f);
    live->foreground = true;
    auto highlighted = Flat(Qt::green, 0.5f);
    auto plain = Flat(Qt::red, 0.5f);
    for (CSpectrum *s : {live.get(), highlighted.get(), plain.get()})
        list.Add(s);
    list.Highlight(highlighted.get(), true, false);
    QSpectrumWidget view;
    Setup(view, list, QSize(400, 300));
    view.showGrid = false;
    view.highlightWidthFactor = 2.0f; // highlighted: 6 px, the others 2 px

    // The curves lie on row 150: a pen of width w covers rows 150 - w/2 to
    // 150 + w/2 - 1.
    QImage image = Grab(view);
    const QRgb blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0), red = qRgb(255, 0, 0);
    // Read downwards from row 146: the 6 px green curve covers rows 147 to 152 and the 2 px blue
    // one, drawn later, replaces 149 and 150. Red lies on the same two rows and is fully covered.
    // Even widths on a whole coordinate fill whole rows, so exact colours can be compared.
    const QVector<QRgb> column{qRgb(255, 255, 255), green, green, blue, blue, green, green,
                               qRgb(255, 255, 255)};
    for (int i = 0; i < column.size(); ++i)
        QCOMPARE(image.pixel(200, 146 + i), column[i]);

    // Red comes last in the list. If it were drawn after the highlighted curve, rows 149 and 150
    // would now be red.
    live->visible = false; // the highlighted curve is now on top
    image = Grab(view);
    for (int row = 147; row <= 152; ++row)
        QCOMPARE(image.pixel(200, row), green);

    // The blue curve is still hidden, so green and red remain, both 2 px wide on the same rows,
    // and the later one covers the other completely.
    list.Highlight(nullptr, true, false); // all plain: list order, red last
    image = Grab(view);
    QCOMPARE(image.pixel(200, 149), red);
    QCOMPARE(image.pixel(200, 150), red);
    QVERIFY(IsWhite(image.pixel(200, 148)));
    QVERIFY(IsWhite(image.pixel(200, 151)));
}

void TestSpectrumWidgetPaint::differenceCurves()
{
    CSpectrumContainer list;
    // Strictly falling, each fall one step longer: d(i) = -(i + 1) / 1024.
    float v = 1.0f;
    QVector<float> values;
    for (int i = 0; i < 32; ++i) {
        values << v;
        // Multiples of 1/1024 are exact in a float, so the differences carry no rounding error and
        // the positions below can be compared exactly. The values fall from 1 to 1 - 496 / 1024,
        // which stays inside the range.
        v -= float(i + 1) / 1024.0f;
    }
    auto s = Curve(Qt::blue, [&values](int i) { return values[i]; });
    list.Add(s.get());
    QSpectrumWidget view;
    Setup(view, list, QSize(630, 300)); // x0 5, step 20

    view.curveStyle = QSpectrumWidget::FirstDifference;
    Grab(view);
    // dmax is 0, not the largest difference: the smallest fall, d(0), is the
    // highest point at 30/31 of the range; the steepest one is at 0.
    QCOMPARE(ScreenPoint(*s, 0), QPoint(15, int(300 - 300.0 * 30 / 31)));
    // Scaling runs from the steepest fall, -31/1024, at 0 up to dmax: d(0) gives (31 - 1) / 31 =
    // 30/31, and d(30) gives 0, the bottom. A first difference belongs between two pixels, so its
    // x is half a step to the right: 5 + 10 = 15.
    QCOMPARE(ScreenPoint(*s, 30), QPoint(15 + 30 * 20, 300));
    // Each fall is steeper than the one before, so the curve must sink from point to point; rows
    // grow downwards.
    for (int i = 1; i < 31; ++i)
        QVERIFY(s->screenY[i] > s->screenY[i - 1]);
    // 31 points; the hit test's 32nd repeats the last one.
    QCOMPARE(ScreenPoint(*s, 31), ScreenPoint(*s, 30));

    // A second difference takes three pixels and is drawn at the middle one, so point 0 sits on
    // the second pixel, at 5 + 20 = 25, and 32 pixels give 30 points.
    view.curveStyle = QSpectrumWidget::SecondDifference;
    Grab(view);
    // e(i) = -1/1024 everywhere: each is the smallest (0 after scaling),
    // drawn upside down at the top.
    for (int i = 0; i < 30; ++i)
        QCOMPARE(ScreenPoint(*s, i), QPoint(25 + 20 * i, 0));
    // Entries past the last of the 30 points repeat it, so the arrays still hold usable positions
    // for all 32 pixels.
    QCOMPARE(ScreenPoint(*s, 31), ScreenPoint(*s, 29));

    // A kink upwards at pixel 10: e(9) largest, drawn upside down at the bottom.
    for (int i = 0; i < 32; ++i)
        s->normalized.Set(i, i <= 10 ? 0.5f - 0.01f * float(i) : 0.4f + 0.02f * float(i - 10));
    // The slope changes from -0.01 to +0.02 at pixel 10, so e(9) = 0.03 and the others are about
    // 0. Index 9 is drawn at 25 + 180 = 205, which is the column of pixel 10 itself, 5 + 10 * 20.
    Grab(view);
    int lowest = 0;
    for (int i = 1; i < 30; ++i) {
        // The lowest point on screen has the largest row number. The strict comparison keeps the
        // first one if several are equal.
        if (s->screenY[i] > s->screenY[lowest])
            lowest = i;
    }
    QCOMPARE(lowest, 9);
    QCOMPARE(s->screenY[9], 300);
    QCOMPARE(s->screenX[9], 25 + 9 * 20);
}

void TestSpectrumWidgetPaint::flatSpectrumDifferences_data()
{
    QTest::addColumn<int>("style");
    QTest::newRow("first difference") << 1;
    QTest::newRow("second difference") << 2;
}

void TestSpectrumWidgetPaint::flatSpectrumDifferences()
{
    QFETCH(int, style);
    CSpectrumContainer list;
    auto s = Flat(Qt::blue, 0.5f);
    list.Add(s.get());
    QSpectrumWidget view;
    Setup(view, list, QSize(630, 300));
    view.showGrid = false;
    view.curveStyle = style;
    // All differences are 0: no division by zero, a line through the middle.
    const QImage image = Grab(view);
    // Smallest and largest difference are both 0, so scaling would be 0 / 0; the middle, 0.5, is
    // used and gives row 150. Turning the second difference upside down leaves 0.5 where it is, so
    // one expectation serves both styles.
    QCOMPARE(image.pixel(300, 149), qRgb(0, 0, 255));
    QCOMPARE(image.pixel(300, 150), qRgb(0, 0, 255));
    QVERIFY(IsWhite(image.pixel(300, 148)));
    QVERIFY(IsWhite(image.pixel(300, 151)));
}

void TestSpectrumWidgetPaint::fewPixelsDoNotFail()
{
    CSpectrumContainer list;
    auto one = Curve(
        Qt::blue, [](int) { return 0.5f; }, 1);
    auto two = Curve(
        Qt::red, [](int i) { return float(i); }, 2);
    list.Add(one.get());
    list.Add(two.get());
    QSpectrumWidget view;
    Setup(view, list, QSize(400, 300));
    view.showPixelScale = true;
    // The step divides by the number of gaps, pixels - 1, which is 0 for one pixel and negative
    // for the first two counts. 2 is the smallest count with a real gap.
    for (const int pixels : {-3, 0, 1, 2}) {
        view.pixelCount = pixels;
        // One pixel has no difference at all and two pixels have no second difference, so styles 1
        // and 2 also cover curves that are left without points.
        for (const int style : {0, 1, 2}) {
            view.curveStyle = style;
            RecordingPaintDevice device(view.size());
            Record(view, device);
            // A single pixel draws no line; its point sits in the middle,
            // or on the first pixel of a scale of more.
            QVERIFY(ByPen(device.records, PaintRecord::Path, Qt::blue).isEmpty());
            QVERIFY(ByPen(device.records, PaintRecord::Line, Qt::blue).isEmpty());
            QCOMPARE(ScreenPoint(*one, 0).x(), pixels > 1 ? 0 : 200);
        }
    }
    // pixelCount is still 2 from the loop: a single gap of 400 columns puts the second point at
    // 400, one beyond the last column.
    view.curveStyle = 0;
    Grab(view);
    QCOMPARE(ScreenPoint(*two, 0), QPoint(0, 300));
    QCOMPARE(ScreenPoint(*two, 1), QPoint(400, 0));
}

// A spectrum of fewer pixels than the scale is drawn on the scale's first
// pixels, not stretched over the width.
void TestSpectrumWidgetPaint::shortSpectrumOnTheScale()
{
    CSpectrumContainer list;
    auto full = Curve(Qt::blue, [](int) { return 0.5f; });
    auto five = Curve(
        Qt::red, [](int i) { return 0.1f * float(i); }, 5);
    list.Add(full.get());
    list.Add(five.get());
    QSpectrumWidget view;
    Setup(view, list, QSize(650, 300));
    view.pixelCount = 32;
    Grab(view);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(five->screenX[i], full->screenX[i]);
    // The step is 650 / 31 cut to 20, the margin 15, so the fifth point lies at 15 + 80 = 95 and
    // the last of the full curve at 635. A stretched curve would have its fifth point near the
    // right edge.
    QVERIFY(five->screenX[4] < full->screenX[31] / 4);
}

void TestSpectrumWidgetPaint::envelope()
{
    CSpectrumContainer list;
    auto s = Flat(Qt::blue, 0.5f);
    // This flag selects the envelope: a filled band between the minimum and maximum arrays with
    // the current values as a line over it.
    s->freeze = true;
    s->lineWidth = 3.0f;
    for (int i = 0; i < 32; ++i) {
        s->minNormalized.Set(i, 0.25f);
        // The single peak at pixel 7 reaches row 0, while the rest of the upper edge is at 75. It
        // shows in the band's bounding box, so the edge must follow each pixel's own maximum.
        s->maxNormalized.Set(i, i == 7 ? 1.0f : 0.75f);
        s->minRaw.Set(i, 100);
        s->maxRaw.Set(i, 900);
    }
    // A mark that painting could not produce here, as the curve's columns run from 5 to 625; any
    // write to the array would replace it.
    s->screenX[3] = -77; // envelopes leave the polyline alone
    list.Add(s.get());
    list.Highlight(s.get(), true, false);
    QSpectrumWidget view;
    Setup(view, list, QSize(630, 300));
    view.highlightWidthFactor = 2.0f;
    view.printMode = true; // changes nothing for envelopes
    RecordingPaintDevice device(view.size());
    Record(view, device);

    const QList<PaintRecord> band = device.OfKind(PaintRecord::Polygon);
    QCOMPARE(band.size(), 1);
    QCOMPARE(band[0].rect, QRectF(QPointF(5, 0), QPointF(625, 225)));
    // Line width 3.0 times the factor 2. The print widths of ordinary curves would give 18 here.
    QCOMPARE(band[0].pen.width(), 6);
    QCOMPARE(band[0].brush.color(), QColor(0, 0, 255, 50));
    QCOMPARE(band[0].brush.style(), Qt::SolidPattern);
    const QList<PaintRecord> lines = ByPen(device.records, PaintRecord::Line, Qt::blue);
    QCOMPARE(lines.size(), 31);
    QCOMPARE(lines[0].origin, QPointF(5, 150));
    QCOMPARE(lines[30].end, QPointF(625, 150));
    QVERIFY(device.OfKind(PaintRecord::Path).isEmpty());
    QCOMPARE(s->screenX[3], -77);

    view.SetDisplayMode(QSpectrumWidget::RawValues);
    view.SetValueRange(0, 1000, 0.0f, 1.0f, false);
    Record(view, device);
    const QList<PaintRecord> rawBand = device.OfKind(PaintRecord::Polygon);
    QCOMPARE(rawBand.size(), 1);
    // The raw limits are used now: 900 of 1000 lies at 300 - 270 = 30 and 100 at 300 - 30 = 270.
    QCOMPARE(rawBand[0].rect, QRectF(QPointF(5, 30), QPointF(625, 270)));
}

void TestSpectrumWidgetPaint::envelopePixels()
{
    CSpectrumContainer list;
    auto s = Flat(Qt::blue, 0.5f);
    s->freeze = true;
    for (int i = 0; i < 32; ++i) {
        s->minNormalized.Set(i, 0.25f);
        s->maxNormalized.Set(i, 0.75f);
    }
    list.Add(s.get());
    QSpectrumWidget view;
    Setup(view, list, QSize(630, 300));
    // One of the ten default grid lines would lie on row 60, which is checked for white below.
    view.showGrid = false;
    const QImage image = Grab(view);
    // Inside the band: blue at alpha 50 over white.
    const QRgb band = image.pixel(300, 100);
    // Red and green are 0 in the brush, so 255 * (255 - 50) / 255 = 205 of the white remains; the
    // 2 allows for rounding in the blend. Row 100 is clear of the band's upper edge at 75 and of
    // the curve at 150.
    QVERIFY(qAbs(qRed(band) - 205) <= 2 && qAbs(qGreen(band) - 205) <= 2);
    QCOMPARE(qBlue(band), 255);
    QVERIFY(IsWhite(image.pixel(300, 60)));           // above the band
    QCOMPARE(image.pixel(300, 150), qRgb(0, 0, 255)); // the current values
}

#include "tst_spectrumwidgetpaint.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestSpectrumWidgetPaint)
