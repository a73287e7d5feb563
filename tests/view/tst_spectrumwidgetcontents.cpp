// Spectrum view painting, the other layers: captions, status indicator, busy
// image, the result map under the spectra; the contents and spectra paints
// into other devices; and the paint lock.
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
#include <thread>

namespace ZERAK_TEST_UNIT {

namespace {

using namespace viewtest;

// The weight a text item of the font records: the engine's resolved font,
// not the requested one.
int RecordedWeight(const QFont &font)
{
    // The engine may settle on another weight than the font asked for, so the text is really
    // painted and the weight read back from the recorded item. Should no text be recorded,
    // value(0) yields an empty record and so the weight of a default font.
    RecordingPaintDevice device(QSize(100, 100));
    QPainter painter(&device);
    painter.setFont(font);
    painter.drawText(QPoint(10, 50), QStringLiteral("8"));
    painter.end();
    return device.OfKind(PaintRecord::Text).value(0).font.weight();
}

// Runs the view's normal paint through QWidget::grab(). The RGB32 format has no transparency, so
// pixel() gives opaque values that compare directly with qRgb().
QImage Grab(QSpectrumWidget &view)
{
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A view in normalised mode, range 0..1, showing the list.
void Setup(QSpectrumWidget &view, CSpectrumContainer &list, const QSize &size)
{
    view.resize(size);
    // The view is handed the address of the list, so the list must be alive whenever the view
    // paints.
    view.spectrumList = &list;
    // With 0..1 spread over the full height, a value of 0.5 lands on the middle row: row 200 of
    // 400.
    view.SetValueRange(0, 1000, 0.0f, 1.0f, false);
}

// A map image: four columns, red from image row 10 to 390 of 400.
void RedMap(CResultMap &map)
{
    // Rows run from 1000 to 1400 in steps of 1, which makes 400. The points below span 1010 to
    // 1390 and so fill rows 10 to 390. A failed check in this helper leaves the helper only; the
    // calling test goes on.
    QVERIFY(map.SetArea(100, 1000, 4, 1400, 1));
    for (int column = 0; column < 4; ++column)
        map.AddPoint(1, Qt::red, 100 + 30 * column, 1010, 0, 1390, nullptr);
    // The points have to be added before this call, because the image is made from what the map
    // holds at that moment.
    map.RebuildImage(true);
    QVERIFY(map.HasImage());
}

// Tries the lock from another thread while a spectrum is being drawn.
class ProbeSpectrum : public CSpectrum
{
public:
    // The lock to try. While it is null, Lock() counts its calls and starts no thread.
    CLock *probe = nullptr;
    int locks = 0;
    // Number of calls to Lock() in which the other thread could take the probed lock; 0 means it
    // was held at each try.
    int probeWasFree = 0;

    // The try comes from a second thread because a lock may let in the thread that already holds
    // it. The base class lock is taken last, so the spectrum itself is not yet locked by this call
    // while the probe runs.
    void Lock() override
    {
        ++locks;
        if (probe) {
            bool free = false;
            std::thread other([this, &free] {
                if (probe->tryLock()) {
                    free = true;
                    // Given back at once, on the thread that took it, so that the probe leaves the
                    // lock as it found it.
                    probe->unlock();
                }
            });
            // Joining before the result is read makes it right to capture the local flag by
            // reference.
            other.join();
            probeWasFree += free ? 1 : 0;
        }
        CSpectrum::Lock();
    }
};

} // namespace

// QtTest runs the private slots, and a slot ending in _data supplies the rows for the slot of the
// same name. The tests build their own views and lists, so none depends on what another left
// behind. The class lives in a .cpp file, which is why the generated moc file is included at the
// end, inside the same namespace.
class TestSpectrumWidgetContents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void captions();
    void statusIndicator_data();
    void statusIndicator();
    void busyImageMovesTheLabels();
    void showSpectraOffLeavesMapAndBusyImage();
    void mapUnderTheSpectra();
    void paintContents();
    void paintContentsDrawsTheMapAtZoom1();
    void paintSpectraInto_data();
    void paintSpectraInto();
    void paintLockHeldWhilePainting();
};

// QtTest calls this once before the first test, so the resources are ready before a view is built.
void TestSpectrumWidgetContents::initTestCase()
{
    InitZerakResources();
}

void TestSpectrumWidgetContents::captions()
{
    CSpectrumContainer list;
    QSpectrumWidget view;
    Setup(view, list, QSize(600, 400));
    // With the grid off, the captions are the only source of text here, which the closing check
    // for an empty text list relies on.
    view.showGrid = false;
    view.SetCenterCaption(QStringLiteral("Warm up"), Qt::darkRed, 30);
    view.SetTopCaption(QStringLiteral("Dark"), Qt::darkGreen, 14);
    RecordingPaintDevice device(view.size());
    Record(view, device);

    const QList<PaintRecord> centre = device.TextsEqual(QStringLiteral("Warm up"));
    QCOMPARE(centre.size(), 1);
    QCOMPARE(centre[0].pen.color(), QColor(Qt::darkRed));
    QCOMPARE(centre[0].font.family(), QStringLiteral("Arial"));
    QCOMPARE(centre[0].font.pointSize(), 30);
    // The weight value 500 as it stands, not a named weight.
    QCOMPARE(centre[0].font.weight(), RecordedWeight(QFont(QStringLiteral("Arial"), 30, 500)));
    // Shows that the comparison above can tell the two apart. It can hold only where QFont::Medium
    // has a value other than 500.
    QVERIFY(centre[0].font.weight()
            != RecordedWeight(QFont(QStringLiteral("Arial"), 30, QFont::Medium)));
    const QFontMetricsF big(centre[0].font);
    // The recorded rectangle hugs the text and does not span the area it is centred in, so its
    // centre and edges tell where the text really stands.
    QVERIFY(qAbs(centre[0].rect.width() - big.horizontalAdvance(QStringLiteral("Warm up"))) < 1);
    // Centred in (0, 0)-(599, 339).
    QVERIFY(qAbs(centre[0].rect.center().x() - 300.0) <= 1.0);
    // The middle of rows 0..339 is 169.5, hence the tolerance of one pixel around 170.
    QVERIFY(qAbs(centre[0].rect.center().y() - 170.0) <= 1.0);

    const QList<PaintRecord> top = device.TextsEqual(QStringLiteral("Dark"));
    QCOMPARE(top.size(), 1);
    QCOMPARE(top[0].pen.color(), QColor(Qt::darkGreen));
    QCOMPARE(top[0].font.pointSize(), 14);
    // Right-aligned at x = 600 / 2 + 40, centred in rows 0..50.
    QVERIFY(qAbs(top[0].rect.right() - 341.0) <= 1.0);
    QVERIFY(qAbs(top[0].rect.center().y() - 25.5) <= 1.0);
    // Setting a top caption brings this second text with it, in the colour and size of the
    // caption.
    const QList<PaintRecord> min = device.TextsEqual(QStringLiteral("Min pixel!"));
    QCOMPARE(min.size(), 1);
    QCOMPARE(min[0].pen.color(), QColor(Qt::darkGreen));
    QCOMPARE(min[0].font.pointSize(), 14);
    QVERIFY(qAbs(min[0].rect.center().x() - 300.0) <= 1.0);
    QVERIFY(qAbs(min[0].rect.center().y() - 275.0) <= 1.0); // rows 150..399

    // An empty text switches a caption off, whatever colour and size come with it. The "Min
    // pixel!" text goes away together with the top caption.
    view.SetCenterCaption(QString(), Qt::red, 30);
    view.SetTopCaption(QString(), Qt::red, 30);
    // The same device is used again, so the check below needs Record to drop what the earlier
    // paint left in it.
    Record(view, device);
    QVERIFY(device.OfKind(PaintRecord::Text).isEmpty());
}

void TestSpectrumWidgetContents::statusIndicator_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QRect>("where");
    // 400 x 301: mid = 150; the check mark is 80 x 40, so x = 399 - 80 - 5
    // and h = 20.
    QTest::newRow("none") << 0 << QRect();
    // The bottom edge of the image meets the place where the check mark would begin: 150 - 20 =
    // 130, less the image height of 30 gives 100.
    QTest::newRow("up") << 1 << QRect(314, 150 - 20 - 30, 80, 30);
    // Begins where the check mark would end: 150 + 20 = 170.
    QTest::newRow("down") << 2 << QRect(314, 170, 80, 20);
    QTest::newRow("check mark") << 3 << QRect(314, 130, 80, 40);
    // A state outside the known ones draws nothing. The null rectangle stands for "no image
    // expected".
    QTest::newRow("unknown") << 4 << QRect();
}

void TestSpectrumWidgetContents::statusIndicator()
{
    QFETCH(int, state);
    QFETCH(QRect, where);
    CSpectrumContainer list;
    QSpectrumWidget view;
    Setup(view, list, QSize(400, 301));
    // The three images share their width but differ in height (40, 30 and 20), so the recorded
    // rectangle also tells which of them was drawn. Their pixels are left unset, as only the
    // rectangles are compared.
    view.checkImage = QImage(80, 40, QImage::Format_ARGB32);
    view.upImage = QImage(80, 30, QImage::Format_ARGB32);
    view.downImage = QImage(80, 20, QImage::Format_ARGB32);
    view.statusIndicator = state;
    RecordingPaintDevice device(view.size());
    Record(view, device);
    const QList<PaintRecord> images = device.OfKind(PaintRecord::Image);
    // Counting first makes sure that exactly one image, or none, was painted before its place is
    // looked at.
    QCOMPARE(images.size(), where.isNull() ? 0 : 1);
    if (!where.isNull())
        QCOMPARE(images[0].rect, QRectF(where));
}

void TestSpectrumWidgetContents::busyImageMovesTheLabels()
{
    CSpectrumContainer list;
    QSpectrumWidget view;
    Setup(view, list, QSize(400, 300));
    view.AddLabel(1, QStringLiteral("PP"), Qt::black, 12, Qt::AlignLeft | Qt::AlignTop, false, 0, 3,
                  0, 0, 0, QString());
    // The image alone is not enough: until showBusyImage is set, nothing is drawn and the label
    // keeps its usual place.
    view.busyImage = QImage(60, 24, QImage::Format_ARGB32);
    RecordingPaintDevice device(view.size());
    Record(view, device);
    QVERIFY(device.OfKind(PaintRecord::Image).isEmpty());
    const QList<PaintRecord> free = device.TextsEqual(QStringLiteral("PP"));
    // The label's position without the image is the base for the comparison below, which keeps
    // font metrics out of the expected numbers.
    QCOMPARE(free.size(), 1);

    view.showBusyImage = true;
    Record(view, device);
    const QList<PaintRecord> images = device.OfKind(PaintRecord::Image);
    QCOMPARE(images.size(), 1);
    // Centred across the view, (400 - 60) / 2 = 170, and 5 pixels below the top edge.
    QCOMPARE(images[0].rect, QRectF(170, 5, 60, 24));
    const QList<PaintRecord> moved = device.TextsEqual(QStringLiteral("PP"));
    QCOMPARE(moved.size(), 1);
    // The label moves down by the image height plus the 5 pixels above the image, 29 in all.
    QCOMPARE(moved[0].rect.top() - free[0].rect.top(), 24.0 + 5.0);
}

void TestSpectrumWidgetContents::showSpectraOffLeavesMapAndBusyImage()
{
    CSpectrumContainer list;
    auto s = Flat(Qt::blue, 0.5f);
    list.Add(s.get());
    QSpectrumWidget view;
    Setup(view, list, QSize(400, 400));
    RedMap(view.resultMap);
    view.showMap = true;
    // The scale, captions, label and curve are all given something to draw, so that their absence
    // below is the work of showSpectra and not of an empty view.
    view.showPixelScale = true;
    view.pixelCount = 32;
    view.statusIndicator = QSpectrumWidget::StatusOk;
    view.SetCenterCaption(QStringLiteral("caption"), Qt::black, 20);
    view.AddLabel(1, QStringLiteral("label"), Qt::black, 12, Qt::AlignCenter, false, 0, 0, 0, 0,
                  Qt::AlignCenter, QString());
    view.busyImage = QImage(60, 24, QImage::Format_ARGB32);
    view.showBusyImage = true;
    view.showSpectra = false;
    RecordingPaintDevice device(view.size());
    Record(view, device);

    QVERIFY(device.OfKind(PaintRecord::Text).isEmpty());
    QVERIFY(Curves(device).isEmpty());
    QVERIFY(ByPen(device.records, PaintRecord::Line, kGrid).isEmpty());
    QVERIFY(ByPen(device.records, PaintRecord::Line, kScale).isEmpty());
    // The map image (and its blinking layer when on), then the busy image.
    QStringList sizes;
    // The source size identifies an image here, because the map's 4 x 400 image is stretched when
    // it is painted.
    for (const PaintRecord &r : device.OfKind(PaintRecord::Image))
        sizes << QStringLiteral("%1x%2").arg(r.sourceSize.width()).arg(r.sourceSize.height());
    QVERIFY(sizes.size() >= 2);
    QCOMPARE(sizes.first(), QStringLiteral("4x400"));
    QCOMPARE(sizes.last(), QStringLiteral("60x24"));
    // Every image before the last has the size of the map image, so no other image slipped in
    // between.
    QCOMPARE(sizes.count(QStringLiteral("4x400")), sizes.size() - 1);
}

void TestSpectrumWidgetContents::mapUnderTheSpectra()
{
    CSpectrumContainer list;
    auto s = Flat(Qt::blue, 0.5f);
    list.Add(s.get());
    QSpectrumWidget view;
    Setup(view, list, QSize(400, 400));
    // Keeps grid lines away from the pixels sampled below, which should show the map or the curve
    // and nothing else.
    view.showGrid = false;
    RedMap(view.resultMap);

    // The rectangles checked next are results of a paint, so the view has to be painted first.
    Grab(view);
    QCOMPARE(view.LastScreenRect(), QRect(0, 0, 400, 400));
    QCOMPARE(view.MapViewRect(), QRect(QPoint(0, 0), QPoint(-1, -1))); // map not shown

    view.showMap = true;
    QImage image = Grab(view);
    QCOMPARE(view.MapViewRect(), QRect(0, 0, 400, 400));
    // Row 100 lies within the red rows 10 to 390 and well away from the curve on row 200.
    QCOMPARE(image.pixel(200, 100), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(200, 200), qRgb(0, 0, 255)); // the curve over the map

    view.showSpectra = false;
    image = Grab(view);
    // The same pixel that was blue turns red again, so the map had been painted under the curve
    // all along.
    QCOMPARE(image.pixel(200, 200), qRgb(255, 0, 0));
}

void TestSpectrumWidgetContents::paintContents()
{
    CSpectrumContainer list;
    auto s = Flat(Qt::blue, 0.5f);
    list.Add(s.get());
    QSpectrumWidget view;
    Setup(view, list, QSize(400, 300));
    view.SetDisplayMode(QSpectrumWidget::RawValues); // grid rows in whole steps
    view.showGrid = false; // the contents paint draws its grid all the same
    view.showPixelScale = true;
    view.pixelCount = 32;
    // The status image, the busy image and the stroke are all switched on, so finding none of them
    // below shows that this paint leaves them out.
    view.checkImage = QImage(80, 40, QImage::Format_ARGB32);
    view.statusIndicator = QSpectrumWidget::StatusOk;
    view.busyImage = QImage(60, 24, QImage::Format_ARGB32);
    view.showBusyImage = true;
    QPainterPath stroke;
    stroke.moveTo(0, 0);
    stroke.lineTo(50, 50);
    view.strokes.AddStroke(stroke, Qt::magenta, 3.0f);
    CInfoLabel *label = view.AddLabel(1, QString(), Qt::black, 12, Qt::AlignLeft | Qt::AlignTop,
                                      false, 0, 0, 0, 0, 0, QString());
    label->active = true;
    view.AddLabel(2, QStringLiteral("in print"), Qt::black, 12, Qt::AlignLeft | Qt::AlignBottom,
                  false, 0, 0, 0, 0, 0, QString());
    view.SetTopCaption(QStringLiteral("top"), Qt::black, 12);

    RecordingPaintDevice device(QSize(1000, 1000));
    QPainter painter(&device);
    // An unusual colour, so that the frame can be found by its pen: PaintContents is expected to
    // draw it with the pen the painter came with.
    painter.setPen(QPen(Qt::darkCyan, 1));
    QRect rect(10, 20, 800, 900);
    // The rectangle is passed by reference and comes back changed: with print on, 800 x 900
    // becomes 800 x 600.
    view.PaintContents(&painter, rect, true);
    QCOMPARE(rect, QRect(10, 20, 800, 600)); // three quarters of the width

    // Grid (600 rows, raw 0..1000: every 60 rows), pixel scale, labels,
    // caption and frame; no spectra, no strokes, no status, no busy image.
    const QList<PaintRecord> grid = ByPen(device.records, PaintRecord::Line, kGrid);
    // Steps of 100 raw units cover 600 / 10 = 60 rows. The lines run from 540 rows below the top
    // up to the top itself, lowest first, and there is none at the bottom edge for the value 0.
    QCOMPARE(grid.size(), 10);
    QCOMPARE(grid.first().origin, QPointF(10, 20 + 540));
    QCOMPARE(grid.last().origin, QPointF(10, 20));
    QCOMPARE(ByPen(device.records, PaintRecord::Line, kScale).size(), 15);
    QVERIFY(Curves(device).isEmpty()); // no curves, no strokes
    QVERIFY(device.OfKind(PaintRecord::Image).isEmpty());
    QCOMPARE(device.TextsEqual(QStringLiteral("in print")).size(), 1);
    QCOMPARE(device.TextsEqual(QStringLiteral("Min pixel!")).size(), 1);
    // One number of the pixel scale serves as a sample for the font of this paint.
    const QList<PaintRecord> numbers = device.TextsEqual(QStringLiteral("16"));
    QCOMPARE(numbers.size(), 1);
    QCOMPARE(numbers[0].font.family(), QStringLiteral("Arial"));
    QCOMPARE(numbers[0].font.pointSize(), 10);
    QCOMPARE(numbers[0].font.weight(), RecordedWeight(QFont(QStringLiteral("Arial"), 10, 300)));
    QVERIFY(numbers[0].font.weight()
            != RecordedWeight(QFont(QStringLiteral("Arial"), 10, QFont::Normal)));
    const QList<PaintRecord> frame = ByPen(device.records, PaintRecord::Rect, Qt::darkCyan);
    QCOMPARE(frame.size(), 1);
    // One less than the 800 x 600 area in both directions, so that the one pixel wide line stays
    // inside the last column and row.
    QCOMPARE(frame[0].rect, QRectF(10, 20, 799, 599));
    QCOMPARE(frame[0].brush.style(), Qt::NoBrush);
    // The font stays selected (as a painter on this device holds it).
    RecordingPaintDevice other(QSize(10, 10));
    QPainter reference(&other);
    reference.setFont(QFont(QStringLiteral("Arial"), 10, 300));
    // setFont() adapts a font to the device of its painter, so the expected font is taken from a
    // second painter on the same kind of device and not from a plain QFont.
    QCOMPARE(painter.font(), reference.font());
    reference.setFont(QFont(QStringLiteral("Arial"), 10, QFont::Normal));
    QVERIFY(painter.font() != reference.font());
    QCOMPARE(painter.backgroundMode(), Qt::TransparentMode);

    // Without print the rectangle stays.
    QRect same(0, 0, 800, 900);
    view.PaintContents(&painter, same, false);
    QCOMPARE(same, QRect(0, 0, 800, 900));
}

void TestSpectrumWidgetContents::paintContentsDrawsTheMapAtZoom1()
{
    CSpectrumContainer list;
    QSpectrumWidget view;
    Setup(view, list, QSize(400, 400));
    RedMap(view.resultMap);
    view.showMap = true;
    Grab(view);
    // Zoomed only after the view has painted the map, so the contents paint starts from a map that
    // stands at 2.
    view.resultMap.SetZoom(2.0);

    RecordingPaintDevice device(QSize(1000, 1000));
    QPainter painter(&device);
    QRect rect(0, 0, 800, 800);
    view.PaintContents(&painter, rect, true);
    const QList<PaintRecord> images = device.OfKind(PaintRecord::Image);
    QCOMPARE(images.size(), 1); // the map only: no blinking layer, no overview
    QCOMPARE(images[0].rect, QRectF(0, 0, 800, 600));
    // The zoom of 1 is set on the view's own map and remains after the call; the former 2 is not
    // put back.
    QCOMPARE(view.resultMap.Zoom(), 1.0);
}

void TestSpectrumWidgetContents::paintSpectraInto_data()
{
    QTest::addColumn<QRect>("given");
    QTest::addColumn<QRect>("fitted");
    // The larger side is cut to reach 4:3 and the top left corner stays: a width of 800 allows 800
    // * 3 / 4 = 600 rows.
    QTest::newRow("too high") << QRect(0, 0, 800, 800) << QRect(0, 0, 800, 600);
    // Here the height decides: 600 * 4 / 3 = 800 columns.
    QTest::newRow("too wide") << QRect(10, 10, 1000, 600) << QRect(10, 10, 800, 600);
    QTest::newRow("exactly 4:3") << QRect(5, 5, 400, 300) << QRect(5, 5, 400, 300);
    // A height of 0 allows a width of 0, so the rectangle collapses in both directions.
    QTest::newRow("no height") << QRect(0, 0, 100, 0) << QRect(0, 0, 0, 0);
}

void TestSpectrumWidgetContents::paintSpectraInto()
{
    QFETCH(QRect, given);
    QFETCH(QRect, fitted);
    CSpectrumContainer list;
    auto s = Flat(Qt::blue, 0.5f);
    list.Add(s.get());
    QSpectrumWidget view;
    Setup(view, list, QSize(400, 300));
    RedMap(view.resultMap);
    view.showMap = true; // the spectra take the map's place
    RecordingPaintDevice device(QSize(1200, 1000));
    QPainter painter(&device);
    painter.setPen(Qt::black);
    // The local copy fetched from the row is fitted in place, which is why it is compared with the
    // expected rectangle afterwards.
    view.PaintSpectraInto(&painter, given);
    QCOMPARE(given, fitted);
    QVERIFY(device.OfKind(PaintRecord::Image).isEmpty());
    // The row without height leaves no area to draw in, so only its rectangle and the absence of
    // images are checked.
    if (fitted.width() > 1) {
        const QList<CurveStroke> curves = Curves(device);
        QCOMPARE(curves.size(), 1);
        QCOMPARE(curves[0].color, QColor(Qt::blue));
        // The value 0.5 lies halfway down the fitted rectangle, not the given one: for the row
        // "too wide" that is 10 + 600 / 2 = 310.
        QCOMPARE(curves[0].bounds.top(), fitted.top() + fitted.height() / 2.0);
        QCOMPARE(curves[0].bounds.height(), 0.0);
        QVERIFY(curves[0].bounds.left() >= fitted.left());
        QVERIFY(curves[0].bounds.right() <= fitted.right());
        QCOMPARE(ByPen(device.records, PaintRecord::Rect, Qt::black).size(), 1); // the frame
    }
}

void TestSpectrumWidgetContents::paintLockHeldWhilePainting()
{
    QSpectrumWidget view;
    CSpectrumContainer list;
    ProbeSpectrum probe;
    probe.color = Qt::blue;
    // Set before the first paint, so that each lock of the spectrum also tries the paint lock of
    // the view.
    probe.probe = &view.paintLock;
    list.Add(&probe);
    Setup(view, list, QSize(400, 300));

    Grab(view);
    QCOMPARE(probe.locks, 1);          // the spectrum is locked while it is drawn
    QCOMPARE(probe.probeWasFree, 0);   // and the paint lock is held meanwhile
    QVERIFY(view.paintLock.tryLock()); // and given back afterwards
    // The check above took the lock itself. Without this the probe below would find it held and
    // the last count would stay 0.
    view.paintLock.unlock();

    // The paint into another device takes no lock of the view.
    RecordingPaintDevice device(QSize(400, 300));
    QPainter painter(&device);
    QRect rect(0, 0, 400, 300);
    view.PaintSpectraInto(&painter, rect);
    QCOMPARE(probe.locks, 2);
    // The counters run on from the first paint: one more lock of the spectrum, and this time the
    // paint lock was free.
    QCOMPARE(probe.probeWasFree, 1);
}

#include "tst_spectrumwidgetcontents.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestSpectrumWidgetContents)
