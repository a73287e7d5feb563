/*
 * Checks coloured bars in a QCustomPlot through their data, their geometry and what they paint.
 * Chart supplies a plot of fixed size with one bar plottable; Fill gives it data, then Record
 * captures the drawing calls as records and Pixels renders a real image. BarPolygons and
 * ValueTexts pick the bars and their numbers out of a recording, in drawing order, which the tests
 * rely on when they index the lists. Tests that convert coordinates to pixels first need a layout
 * pass, from replot or from Record. The default locale is process-wide state, so init saves it and
 * cleanup puts it back.
 */
#include "tests/support/widgets/recordingpaintdevice.h"
#include "view/coloredbars.h"

#include <QLocale>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

namespace ZERAK_TEST_UNIT {

namespace {

const QSize kSize(400, 300);

// Exposes the bar geometry that the plottable keeps protected, as the
// library's bars do.
class ProbeBars : public QCPColoredBars
{
public:
    using QCPColoredBars::getBarRect;
    using QCPColoredBars::QCPColoredBars;
};

// A chart as the result chart builds it: keys 0 .. n-1, x range -1 .. n,
// y range 0 .. 100, no grid, so pixels inside a bar show only the bar.
struct Chart
{
    Chart()
    {
        plot.resize(kSize);
        // A hidden widget gets no resize event; lay out for kSize anyway.
        plot.setViewport(QRect(QPoint(0, 0), kSize));
        // The ranges are fixed whatever the number of bars: keys 0 to 3 have at least one key unit
        // of room on either side.
        plot.xAxis->setRange(-1, 4);
        plot.yAxis->setRange(0, 100);
        plot.xAxis->grid()->setVisible(false);
        plot.yAxis->grid()->setVisible(false);
        // The plot owns the plottable, which registers itself through its axes; Chart therefore
        // never deletes the pointer.
        bars = new ProbeBars(plot.xAxis, plot.yAxis);
    }

    // Keys are the indices, so the bar at data index i stands at key i. Labels run M0, M1 and so
    // on, a form that ValueTexts does not take for a number.
    void Fill(const QVector<double> &values, const QVector<QColor> &colors)
    {
        QVector<double> keys;
        QVector<QString> labels;
        for (int i = 0; i < values.size(); ++i) {
            keys << i;
            labels << QStringLiteral("M%1").arg(i);
        }
        bars->setData(keys, values, colors, labels);
    }

    // Paints the whole plot into a recording device.
    std::unique_ptr<RecordingPaintDevice> Record()
    {
        auto dev = std::make_unique<RecordingPaintDevice>(kSize);
        // The painter is destroyed on return, which ends the painting, while the device lives on
        // in the returned pointer.
        QCPPainter painter(dev.get());
        plot.toPainter(&painter, kSize.width(), kSize.height());
        return dev;
    }

    QImage Pixels() { return plot.toPixmap(kSize.width(), kSize.height()).toImage(); }

    QCustomPlot plot;
    ProbeBars *bars;
};

QList<PaintRecord> BarPolygons(const RecordingPaintDevice &dev)
{
    return dev.OfKind(PaintRecord::Polygon);
}

// The value texts: numbers with two decimals in any locale.
QList<PaintRecord> ValueTexts(const RecordingPaintDevice &dev)
{
    // Takes one non-digit as the decimal separator: 42.50 and 42,50 match, whereas an axis label
    // such as 100 or a bar label such as M1 does not. A number with group separators would not
    // match either, so test values stay below 1000.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+[^0-9][0-9]{2}$"));
    QList<PaintRecord> out;
    for (const PaintRecord &r : dev.OfKind(PaintRecord::Text)) {
        if (number.match(r.text).hasMatch())
            out << r;
    }
    return out;
}

// What the raster engine makes of colour over a white background.
QColor OverWhite(const QColor &colour, QImage::Format format)
{
    // Blending in the format of the compared image keeps the rounding alike. For example, (200,
    // 30, 30) with alpha 150 gives about (223, 123, 123) over white.
    QImage img(1, 1, format);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(QRect(0, 0, 1, 1), colour);
    // Painting must have ended before the pixel is read.
    p.end();
    return img.pixelColor(0, 0);
}

// Allows one step of rounding in each channel and ignores alpha.
bool Near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 1 && qAbs(a.green() - b.green()) <= 1
           && qAbs(a.blue() - b.blue()) <= 1;
}

} // namespace

class TestColoredBars : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordsKeepColourAndLabelThroughSorting();
    void differentSizes();
    void shortColourAndLabelListsGiveDefaults();
    void barColours_data();
    void barColours();
    void fillAndOutlinePixels();
    void valueTextPlacement_data();
    void valueTextPlacement();
    void fontFit_data();
    void fontFit();
    void defaultLocaleUnchanged();
    void legendIconShowsLastUnselectedBar();
    void noDataDrawsNothing();
    void widthTypes_data();
    void widthTypes();
    void keyAndValueRange();
    void stacking();
    void selectTest();
    void failureMessages();

private:
    // The default locale from before the test. Qt Test calls cleanup after a failed test too, so a
    // changed default cannot leak into the next one.
    QLocale m_savedLocale;
};

void TestColoredBars::init()
{
    m_savedLocale = QLocale();
}

void TestColoredBars::cleanup()
{
    QLocale::setDefault(m_savedLocale);
}

void TestColoredBars::recordsKeepColourAndLabelThroughSorting()
{
    Chart c;
    // The keys arrive unsorted, and each colour and label must travel with its key: red and PP
    // come first here but belong to key 2, so they end up at index 2.
    c.bars->setData({2, 0, 1}, {20, 5, 10}, {Qt::red, Qt::green, Qt::blue},
                    {QStringLiteral("PP"), QStringLiteral("PE"), QStringLiteral("PS")});
    // This pointer is read again after the later setData and addData, so both have to change the
    // same container and not replace it.
    const auto data = c.bars->data();
    QCOMPARE(data->size(), 3);
    const QColor colours[] = {Qt::green, Qt::blue, Qt::red};
    const QString labels[] = {QStringLiteral("PE"), QStringLiteral("PS"), QStringLiteral("PP")};
    const double values[] = {5, 10, 20};
    for (int i = 0; i < 3; ++i) {
        const auto it = data->at(i);
        QCOMPARE(it->key, double(i));
        QCOMPARE(it->value, values[i]);
        QCOMPARE(it->color, colours[i]);
        QCOMPARE(it->label, labels[i]);
    }

    // setData replaces, addData of one bar appends in key order.
    c.bars->setData({7}, {1}, {Qt::black}, {QStringLiteral("X")});
    // Key 3 is below the existing 7, so the bar added last moves to index 0.
    c.bars->addData(3, 2, Qt::yellow, QStringLiteral("Y"));
    QCOMPARE(data->size(), 2);
    QCOMPARE(data->at(0)->label, QStringLiteral("Y"));
    QCOMPARE(data->at(1)->label, QStringLiteral("X"));

    // These defaults are also what bars get when the colour or label list is too short.
    const QCPColoredBarsData plain;
    QCOMPARE(plain.color, QColor(Qt::black));
    QVERIFY(plain.label.isEmpty());
}

void TestColoredBars::differentSizes()
{
    Chart c;
    // Besides silencing the message, ignoreMessage fails the test if it does not appear. The
    // numbers are the key count and the value count; the data is cut to the shorter, here two
    // bars.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                         "addData.*keys and values have different sizes: 3 2$")));
    c.bars->setData({0, 1, 2}, {4, 5}, {Qt::red, Qt::green, Qt::blue},
                    {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    QCOMPARE(c.bars->data()->size(), 2);
    QCOMPARE(c.bars->data()->at(1)->value, 5.0);
    QCOMPARE(c.bars->data()->at(1)->color, QColor(Qt::green));
}

void TestColoredBars::shortColourAndLabelListsGiveDefaults()
{
    // Fewer colours or labels than bars must not read past the lists.
    Chart c;
    c.bars->setData({0, 1, 2}, {4, 5, 6}, {Qt::red}, {});
    QCOMPARE(c.bars->data()->size(), 3);
    QCOMPARE(c.bars->data()->at(0)->color, QColor(Qt::red));
    QCOMPARE(c.bars->data()->at(2)->color, QColor(Qt::black));
    QVERIFY(c.bars->data()->at(2)->label.isEmpty());
    // Recording as well shows that bars filled up with defaults can also be drawn.
    QCOMPARE(ValueTexts(*c.Record()).size(), 3);
}

void TestColoredBars::barColours_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("outline");

    QTest::newRow("red") << QColor(200, 0, 0) << QColor(200, 0, 0);
    QTest::newRow("white") << QColor(255, 255, 255) << QColor(150, 150, 150);
    // Only red, green and blue decide whether a bar counts as white, so alpha 40 still gets the
    // grey outline.
    QTest::newRow("white, alpha not tested") << QColor(255, 255, 255, 40) << QColor(150, 150, 150);
    QTest::newRow("nearly white") << QColor(255, 255, 254) << QColor(255, 255, 254);
    // The outline keeps the alpha of 80 that the colour came with; only the fill has its alpha
    // replaced.
    QTest::newRow("translucent") << QColor(0, 0, 255, 80) << QColor(0, 0, 255, 80);
}

void TestColoredBars::barColours()
{
    QFETCH(QColor, colour);
    QFETCH(QColor, outline);

    Chart c;
    // The tested colour goes to the second bar, so a colour applied to the whole plottable would
    // show up in the first.
    c.Fill({30, 60}, {Qt::darkGreen, colour});
    const auto dev = c.Record();
    const auto polygons = BarPolygons(*dev);
    QCOMPARE(polygons.size(), 2);
    QColor fill = colour;
    // The fill has alpha 150 whatever the colour's own alpha was, for the rows with 40 and 80 too.
    fill.setAlpha(150);
    QCOMPARE(polygons[1].pen.color(), outline);
    QCOMPARE(polygons[1].brush.color(), fill);
    QCOMPARE(polygons[1].brush.style(), Qt::SolidPattern);
    QCOMPARE(polygons[0].pen.color(), QColor(Qt::darkGreen));

    // Every value text is black.
    const auto texts = ValueTexts(*dev);
    QCOMPARE(texts.size(), 2);
    for (const PaintRecord &t : texts)
        QCOMPARE(t.pen.color(), QColor(0, 0, 0));
}

void TestColoredBars::fillAndOutlinePixels()
{
    Chart c;
    // Without antialiasing the outline keeps its exact colour, which the equality tests in the
    // scan below depend on.
    c.plot.setNotAntialiasedElements(QCP::aeAll);
    c.bars->setWidthType(QCPColoredBars::wtAbsolute);
    // Bars 40 pixels wide have their left edge 20 pixels from the middle, so the scan from x - 25
    // to x - 1 crosses it.
    c.bars->setWidth(40);
    c.Fill({50, 50, 50}, {QColor(200, 30, 30), QColor(255, 255, 255), QColor(255, 255, 254)});
    const QImage img = c.Pixels();
    c.plot.replot(); // lays out the axes for the pixel positions below

    // Value 25 is halfway up bars of height 50, away from their top and bottom outlines.
    const int y = int(c.plot.yAxis->coordToPixel(25));
    for (int key = 0; key < 3; ++key) {
        const QColor barColour = c.bars->data()->at(key)->color;
        QColor fill = barColour;
        fill.setAlpha(150);
        const int x = int(c.plot.xAxis->coordToPixel(key));
        QVERIFY2(Near(img.pixelColor(x, y), OverWhite(fill, img.format())),
                 qPrintable(img.pixelColor(x, y).name()));

        // The outline is the one non-fill colour between the bar's middle
        // and a few pixels left of its edge.
        bool grey = false;
        bool own = false;
        for (int px = x - 25; px < x; ++px) {
            const QColor p = img.pixelColor(px, y);
            grey |= p == QColor(150, 150, 150);
            own |= p == barColour;
        }
        QCOMPARE(grey, key == 1);
        // For the white bar the check would mean nothing, since the scan starts on the white
        // background left of the bar. The nearly white bar differs from that background by one
        // step of blue, enough for an exact comparison.
        if (key != 1)
            QVERIFY(own);
    }
}

void TestColoredBars::valueTextPlacement_data()
{
    QTest::addColumn<double>("rangeUpper");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("inside");

    // The text moves inside once the value exceeds four fifths of the axis: exactly 80 of 100
    // stays above, and 41 of 50, which is 82 percent, goes inside. The axes here start at 0, so
    // upper bound and range size are the same number.
    QTest::newRow("79 of 100: above") << 100.0 << 79.0 << false;
    QTest::newRow("80 of 100: above") << 100.0 << 80.0 << false;
    QTest::newRow("81 of 100: inside") << 100.0 << 81.0 << true;
    QTest::newRow("41 of 50: inside") << 50.0 << 41.0 << true;
    QTest::newRow("small bar: above") << 100.0 << 3.0 << false;
}

void TestColoredBars::valueTextPlacement()
{
    QFETCH(double, rangeUpper);
    QFETCH(double, value);
    QFETCH(bool, inside);

    Chart c;
    c.plot.yAxis->setRange(0, rangeUpper);
    c.bars->setLabelFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    c.Fill({value}, {Qt::red});
    const auto dev = c.Record();
    const auto polygons = BarPolygons(*dev);
    const auto texts = ValueTexts(*dev);
    QCOMPARE(polygons.size(), 1);
    QCOMPARE(texts.size(), 1);
    // The expected text comes from the system locale, so the test holds whichever decimal
    // separator that locale uses.
    QCOMPARE(texts[0].text, QLocale::system().toString(value, 'f', 2));

    const QRectF bar = polygons[0].rect;
    const QRectF text = texts[0].rect;
    // The bar's top can lie between two pixels; it is cut to a whole one, and the one-pixel
    // tolerances below absorb the rest.
    const int top = int(bar.top());
    QVERIFY2(qAbs(text.center().x() - bar.center().x()) <= 1.0, "centred over the bar");
    if (inside) {
        // Under the bar's top edge, inside the 31-pixel box.
        QVERIFY2(qAbs(text.top() - top) <= 1.0, qPrintable(QString::number(text.top())));
        QVERIFY(text.bottom() <= top + 31);
    } else {
        // Just above the bar: the box ends one pixel over its top.
        QVERIFY2(qAbs(text.bottom() - top) <= 1.0, qPrintable(QString::number(text.bottom())));
        QVERIFY(text.top() >= top - 31);
    }
}

void TestColoredBars::fontFit_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<double>("barPixels");
    QTest::addColumn<bool>("shrinks");

    QFont pixelFont(QStringLiteral("DejaVu Sans"));
    // A font set by pixel size reports a point size of -1, so there is no point size to reduce.
    pixelFont.setPixelSize(40);
    QTest::newRow("30 pt on narrow bars")
        << QFont(QStringLiteral("DejaVu Sans"), 30) << 20.0 << true;
    QTest::newRow("12 pt on wide bars")
        << QFont(QStringLiteral("DejaVu Sans"), 12) << 120.0 << false;
    // Bars 1 pixel wide leave a box of only 11 pixels, so the size is kept by the lower limit of 5
    // points and not by a good fit. The 4-point row shows that a smaller font is not raised to
    // that limit.
    QTest::newRow("5 pt never shrinks") << QFont(QStringLiteral("DejaVu Sans"), 5) << 1.0 << false;
    QTest::newRow("4 pt never shrinks") << QFont(QStringLiteral("DejaVu Sans"), 4) << 1.0 << false;
    QTest::newRow("pixel size never shrinks") << pixelFont << 1.0 << false;
}

void TestColoredBars::fontFit()
{
    QFETCH(QFont, font);
    QFETCH(double, barPixels);
    QFETCH(bool, shrinks);

    Chart c;
    // An absolute width fixes the box in advance: 20-pixel bars give 30 pixels.
    c.bars->setWidthType(QCPColoredBars::wtAbsolute);
    c.bars->setWidth(barPixels);
    c.bars->setLabelFont(font);
    // On the 0 to 100 axis the text for 95 goes inside its bar and the others above, so both
    // placements are checked for the same font.
    c.Fill({10, 20, 95}, {Qt::red, Qt::green, Qt::blue});

    for (int pass = 0; pass < 2; ++pass) { // the second pass takes the cached size
        const auto dev = c.Record();
        const auto texts = ValueTexts(*dev);
        QCOMPARE(texts.size(), 3);
        const QFont used = texts[0].font;
        for (const PaintRecord &t : texts)
            QCOMPARE(t.font, used); // the first bar's fit serves the whole segment
        QCOMPARE(used.family(), font.family());
        if (!shrinks) {
            // Both sizes are compared because a font carries just one of them; the other is -1 on
            // both sides.
            QCOMPARE(used.pointSize(), font.pointSize());
            QCOMPARE(used.pixelSize(), font.pixelSize());
            continue;
        }
        // The largest size at which the sample fits the box, or 5.
        const int box = int(BarPolygons(*dev)[0].rect.width() + 10);
        // Measures against the recording device, so that the point size is converted with the
        // resolution used for drawing.
        const auto sampleWidth = [&](int pointSize) {
            QFont f = used;
            f.setPointSize(pointSize);
            return QFontMetrics(f, dev.get()).boundingRect(QStringLiteral("88.88")).width();
        };
        QVERIFY(used.pointSize() < font.pointSize());
        QVERIFY(used.pointSize() >= 5);
        QVERIFY(used.pointSize() == 5 || sampleWidth(used.pointSize()) <= box);
        // One point more must overflow the box; without this check a font shrunk further than
        // needed would pass.
        QVERIFY(sampleWidth(used.pointSize() + 1) > box);
    }
    // The plottable's own font stays as it was set.
    QCOMPARE(c.bars->labelFont(), font);
}

void TestColoredBars::defaultLocaleUnchanged()
{
    const QLocale german(QLocale::German, QLocale::Germany);
    // The default is set before anything is painted, and the check comes after all three ways of
    // painting: replot, recording and pixmap.
    QLocale::setDefault(german);
    Chart c;
    c.Fill({42.5, 7}, {Qt::red, Qt::blue});
    c.plot.replot();
    const auto dev = c.Record();
    c.Pixels();

    QCOMPARE(QLocale(), german);
    const auto texts = ValueTexts(*dev);
    QCOMPARE(texts.size(), 2);
    // The value texts follow the system locale, not the default one.
    QCOMPARE(texts[0].text, QLocale::system().toString(42.5, 'f', 2));
    QCOMPARE(texts[1].text, QLocale::system().toString(7.0, 'f', 2));
}

void TestColoredBars::legendIconShowsLastUnselectedBar()
{
    Chart c;
    // The icon is painted only while the legend is visible.
    c.plot.legend->setVisible(true);
    c.bars->setName(QStringLiteral("Materials"));
    c.bars->setSelectable(QCP::stDataRange);
    c.Fill({10, 20, 30}, {Qt::red, Qt::darkGreen, Qt::blue});

    // The recording itself is not needed. Painting leaves the pen and brush of the last unselected
    // bar in the plottable, and these are read next.
    c.Record();
    QCOMPARE(c.bars->pen().color(), QColor(Qt::blue));
    QColor fill(Qt::blue);
    fill.setAlpha(150);
    QCOMPARE(c.bars->brush().color(), fill);

    // With the last bar selected, the middle one is the last unselected
    // bar drawn; the selected bar takes the decorator's colours, last.
    c.bars->setSelection(QCPDataSelection(QCPDataRange(2, 3)));
    const auto dev = c.Record();
    const auto polygons = BarPolygons(*dev);
    QCOMPARE(polygons.size(), 3);
    // Selected bars are drawn after the others, so the selected one is last here whatever its key.
    QCOMPARE(polygons[2].brush.color(), QColor(160, 160, 255));
    QCOMPARE(c.bars->pen().color(), QColor(Qt::darkGreen));

    // The legend icon is the last rectangle with the plottable's pen.
    QList<PaintRecord> icons;
    // The legend is painted after the bars in the same pass, so its icon already shows the pen
    // that this pass left behind.
    for (const PaintRecord &r : dev->OfKind(PaintRecord::Rect)) {
        if (r.pen.color() == QColor(Qt::darkGreen))
            icons << r;
    }
    QCOMPARE(icons.size(), 1);
    fill = QColor(Qt::darkGreen);
    fill.setAlpha(150);
    QCOMPARE(icons[0].brush.color(), fill);
}

void TestColoredBars::noDataDrawsNothing()
{
    Chart c;
    // A 30-point font would normally have to be fitted, and here there is no bar to take the width
    // from.
    c.bars->setLabelFont(QFont(QStringLiteral("DejaVu Sans"), 30));
    const auto dev = c.Record();
    QVERIFY(BarPolygons(*dev).isEmpty());
    QVERIFY(ValueTexts(*dev).isEmpty());
    // No bar was painted, so pen and brush still have the values they were constructed with.
    QCOMPARE(c.bars->pen().color(), QColor(Qt::blue)); // the library bars' look
    QCOMPARE(c.bars->brush().color(), QColor(40, 50, 255, 30));
}

void TestColoredBars::widthTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("width");

    // The same setting has three units: 24 pixels, a tenth of the axis rect's width, and 0.6 key
    // units.
    QTest::newRow("absolute") << int(QCPColoredBars::wtAbsolute) << 24.0;
    QTest::newRow("axis rect ratio") << int(QCPColoredBars::wtAxisRectRatio) << 0.1;
    QTest::newRow("plot coords") << int(QCPColoredBars::wtPlotCoords) << 0.6;
}

void TestColoredBars::widthTypes()
{
    QFETCH(int, type);
    QFETCH(double, width);

    Chart c;
    c.bars->setWidthType(QCPColoredBars::WidthType(type));
    c.bars->setWidth(width);
    c.Fill({40, 40}, {Qt::red, Qt::red});
    // Recording also lays out the plot, so it has to come before the axis rect's width and the
    // pixel positions are read.
    const auto dev = c.Record();
    const auto polygons = BarPolygons(*dev);
    QCOMPARE(polygons.size(), 2);

    QCPAxis *x = c.plot.xAxis;
    double expected = width;
    if (type == QCPColoredBars::wtAxisRectRatio)
        expected = c.plot.axisRect()->width() * width;
    else if (type == QCPColoredBars::wtPlotCoords)
        expected = x->coordToPixel(width) - x->coordToPixel(0);
    // A shift of the whole bar cancels out of its width, which allows a far tighter tolerance than
    // the positions below.
    QVERIFY2(qAbs(polygons[1].rect.width() - expected) < 0.01,
             qPrintable(QString::number(polygons[1].rect.width())));
    // Antialiased drawing shifts by half a pixel.
    const double shift = 0.51;
    QVERIFY(qAbs(polygons[1].rect.center().x() - x->coordToPixel(1)) < shift);
    QVERIFY(qAbs(polygons[1].rect.bottom() - c.plot.yAxis->coordToPixel(0)) < shift);
    QVERIFY(qAbs(polygons[1].rect.top() - c.plot.yAxis->coordToPixel(40)) < shift);
}

void TestColoredBars::keyAndValueRange()
{
    Chart c;
    // Lays out the axis rect first, so that conversions between coordinates and pixels work on
    // real sizes.
    c.plot.replot();
    c.bars->setWidth(0.6);
    c.Fill({30, -10, 70}, {Qt::red, Qt::green, Qt::blue});
    bool found = false;
    const QCPRange keys = c.bars->getKeyRange(found);
    QVERIFY(found);
    // The range covers whole bars and not just their keys: with width 0.6, keys 0 to 2 reach from
    // -0.3 to 2.3.
    QVERIFY(qAbs(keys.lower + 0.3) < 1e-9);
    QVERIFY(qAbs(keys.upper - 2.3) < 1e-9);

    QCOMPARE(c.bars->getValueRange(found), QCPRange(-10, 70));
    QVERIFY(found);
    // The negative bar drops out, and the lower end becomes the base value 0 instead of the
    // smallest positive value, 30.
    QCOMPARE(c.bars->getValueRange(found, QCP::sdPositive), QCPRange(0, 70));
    // A key range takes one more bar at its upper end, as the library's does.
    QCOMPARE(c.bars->getValueRange(found, QCP::sdBoth, QCPRange(-0.5, 0.5)), QCPRange(-10, 30));

    // The base value is always in the range.
    c.bars->setBaseValue(100);
    // Values count from the base: 30, -10 and 70 end at 130, 90 and 170. The sign is judged by
    // that end, so the bar of -10 is included at 90.
    QCOMPARE(c.bars->getValueRange(found, QCP::sdPositive), QCPRange(90, 170));
    Chart empty;
    // Without bars the range is the base value alone, and it still counts as found.
    QCOMPARE(empty.bars->getValueRange(found), QCPRange(0, 0));
    QVERIFY(found);
}

void TestColoredBars::stacking()
{
    Chart c;
    c.plot.replot();
    auto *low = c.bars;
    auto *high = new ProbeBars(c.plot.xAxis, c.plot.yAxis);
    auto *middle = new ProbeBars(c.plot.xAxis, c.plot.yAxis);
    // All three plottables have a bar at key 1, where they stack; key 0 exists only in the lowest.
    low->setData({0, 1}, {10, 20}, {Qt::red, Qt::red}, {QString(), QString()});
    high->setData({1}, {5}, {Qt::blue}, {QString()});
    middle->setData({1}, {7}, {Qt::green}, {QString()});

    high->moveAbove(low);
    QCOMPARE(high->barBelow(), low);
    QCOMPARE(low->barAbove(), high);
    // Inserted between the two.
    middle->moveAbove(low);
    // Inserting has to update the links on both sides, so each of the two neighbours is checked as
    // well as the new bar.
    QCOMPARE(low->barAbove(), middle);
    QCOMPARE(middle->barAbove(), high);
    QCOMPARE(high->barBelow(), middle);

    bool found = false;
    QCOMPARE(high->getValueRange(found).upper, 32.0); // 20 + 7 + 5
    QCPAxis *y = c.plot.yAxis;
    // Index 0 of this plottable is its bar at key 1, and its position is the top of the stack, not
    // its own value 5.
    QCOMPARE(high->dataPixelPosition(0).y(), y->coordToPixel(32));
    // The bottom edge leaves the outline of the bar below free (1 pixel of
    // a cosmetic pen) plus the stacking gap.
    high->setStackingGap(3);
    // Bases of 20 and 7 put this bar between 27 and 32. Pixel y grows downwards, so lifting the
    // bottom edge by 1 + 3 pixels subtracts 4.
    const QRectF r = high->getBarRect(1, 5);
    QVERIFY(qAbs(r.bottom() - (y->coordToPixel(27) - 4)) < 1e-9);
    QVERIFY(qAbs(r.top() - y->coordToPixel(32)) < 1e-9);
    // but never past its own top.
    high->setStackingGap(1000);
    QVERIFY(qAbs(high->getBarRect(1, 5).height()) < 1e-9);

    // Other axes: nothing moves.
    auto *other = new ProbeBars(c.plot.xAxis2, c.plot.yAxis2);
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral(
                             "passed QCPColoredBars\\* doesn't have same key and value axis")));
    other->moveBelow(high);
    // A refused move must leave both sides alone: the foreign plottable gains no neighbour and the
    // stack keeps its own.
    QVERIFY(!other->barAbove());
    QCOMPARE(high->barBelow(), middle);

    // Leaving the stack links the neighbours; destroying does too.
    middle->moveBelow(nullptr);
    QCOMPARE(high->barBelow(), low);
    QVERIFY(!middle->barAbove() && !middle->barBelow());
    // Removing deletes the plottable. low is the same pointer as c.bars, so neither may be used
    // after this.
    QVERIFY(c.plot.removePlottable(low));
    QVERIFY(!high->barBelow());
    // With nothing left below, the bar stands on the base value 0 again.
    QCOMPARE(high->getValueRange(found).upper, 5.0);
}

void TestColoredBars::selectTest()
{
    Chart c;
    c.bars->setSelectable(QCP::stSingleData);
    c.Fill({50, 80}, {Qt::red, Qt::blue});
    c.plot.replot();
    const QPointF inSecond(c.plot.xAxis->coordToPixel(1), c.plot.yAxis->coordToPixel(40));
    QVariant details;
    // A hit gives a fixed distance just under the tolerance, wherever in the bar the point lies; a
    // miss gives -1.
    QCOMPARE(c.bars->selectTest(inSecond, true, &details), c.plot.selectionTolerance() * 0.99);
    // The end of a data range is exclusive, so (1, 2) means index 1 alone.
    QCOMPARE(details.value<QCPDataSelection>(), QCPDataSelection(QCPDataRange(1, 2)));

    const QPointF between(c.plot.xAxis->coordToPixel(0.5), c.plot.yAxis->coordToPixel(10));
    QCOMPARE(c.bars->selectTest(between, true), -1.0);
    c.bars->setSelectable(QCP::stNone);
    // The second argument limits the test to what is selectable. With stNone the same point misses
    // when it is true and still hits when it is false.
    QCOMPARE(c.bars->selectTest(inSecond, true), -1.0);
    QVERIFY(c.bars->selectTest(inSecond, false) > 0);

    // The band from 60 to 70 spans all keys, passes over the bar of 50 and crosses the bar of 80,
    // so only index 1 is selected.
    const QRectF lowBand(QPointF(c.plot.xAxis->coordToPixel(-1), c.plot.yAxis->coordToPixel(60)),
                         QPointF(c.plot.xAxis->coordToPixel(4), c.plot.yAxis->coordToPixel(70)));
    // The first corner has the lower value and thus the larger pixel y, which gives the rectangle
    // a negative height until it is normalized.
    QCOMPARE(c.bars->selectTestRect(lowBand.normalized(), false),
             QCPDataSelection(QCPDataRange(1, 2)));
}

void TestColoredBars::failureMessages()
{
    Chart c;
    c.Fill({10, 20}, {Qt::red, Qt::blue});
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Index out of bounds 5$")));
    // There are only two bars, so index 5 yields a null point together with the message.
    QCOMPARE(c.bars->dataPixelPosition(5), QPointF());

    // A plottable whose axis was removed draws nothing and says why.
    auto *orphan = new ProbeBars(c.plot.xAxis2, c.plot.yAxis2);
    orphan->setData({1}, {50}, {Qt::green}, {QString()});
    // The orphan was put on the second axes so that removing one leaves the axes of c.bars in
    // place.
    QVERIFY(c.plot.axisRect()->removeAxis(c.plot.xAxis2));
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("invalid key or value axis$")));
    const auto dev = c.Record();
    // Both polygons belong to c.bars; the orphan adds none and does not stop the others from being
    // drawn.
    QCOMPARE(BarPolygons(*dev).size(), 2);
    // An expected message is used up by one occurrence, so it is announced again for this call.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("invalid key or value axis$")));
    QCOMPARE(orphan->getBarRect(1, 50), QRectF());
}

#include "tst_coloredbars.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestColoredBars)
