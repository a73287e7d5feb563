// The printed measurement report: the page layout with and without the
// graphics, tables in column blocks and on further pages, the colour
// swatch, the footer band, degenerate sizes, the logo, the view's state
// around printing, and a real PDF printer: a file printed into is put in
// place whole, or the earlier file stays (a full disk, no room beside it, a
// rename refused).
#include "core/spectrumcontainer.h"
#include "tests/support/faultyfileops.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/pdftext.h"
#include "tests/support/widgets/recordingpaintdevice.h"
#include "tests/support/widgets/widgettest.h"
#include "view/spectrumwidget.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace ZERAK_TEST_UNIT {

namespace {

// Resolution at which the pixel numbers of kA4 hold. The report's fixed distances are pixels and
// do not scale with it, while text does, because fonts are given in points.
constexpr int kDpi = 300;
const QSize kA4(2480, 3508);       // A4 at 300 dpi
const QSize kA4Fine(4960, 7016);   // A4 at 600 dpi
const QColor kGrid(230, 230, 230); // value grid of the contents paint
const QString kTitle = QStringLiteral("Nir-Analysis Report");
const QString kDateFormat = QStringLiteral("dd/MM/yyyy hh:mm:ss");
// From the column edges checked in tableBlock the result widths are 200, 600, 400, 400 and 200,
// together 1800. The settings columns add up to 2000, and a following block starts 100 pixels
// further right, so the blocks step by 1900 and 2100.
const int *const kResultWidths = QSpectrumWidget::kResultColumnWidths;
const int *const kSettingsWidths = QSpectrumWidget::kSettingsColumnWidths;

// The 10 point font that Expected measures table rows with. Tests that hand another body font to
// PrintTable cannot use Layout::rowHeight for their body rows.
QFont Small()
{
    return QFont(QStringLiteral("Arial"), 10, 300);
}

// Top of a text item's line, from its baseline in the device's metrics.
double Top(const PaintRecord &r, const QPaintDevice &device)
{
    return r.origin.y() - QFontMetricsF(r.font, &device).ascent();
}

// One pixel of slack, because text positions come back as a baseline minus a fractional ascent
// while the layout is worked out in whole pixels.
bool Near(double a, double b)
{
    return qAbs(a - b) <= 1.0;
}

// Where the report's parts go on a device of this size, worked out with a
// painter on a device of the same resolution.
struct Layout
{
    int w = 0;
    int h = 0;
    int y1 = 0; // date line
    int y2 = 0; // under the date line
    // Top edge of the remarks box, 80 pixels below whatever precedes it.
    int boxTop = 0;
    // Height of the dashed cut line. It holds for a box of the normal height; a box that grew for
    // long remarks pushes the line further down.
    int cut = 0;
    // Top of the first table on page 0, at its title rather than its first row.
    int tables = 0;
    // Limit the tables must not cross. A footer moves it up by 300 pixels, and the footer text
    // then starts exactly here.
    int tablesBottom = 0;
    int rowHeight = 0;     // a table row of single-line texts
    int tableTitleGap = 0; // from a table's top to its first row
    // Font a painter starts with on such a device, kept because a footer printed without graphics
    // is expected in it.
    QFont defaultFont;
};

// Repeats the report's vertical arithmetic independently of the view, measuring text on a
// throwaway device. For A4 at 300 dpi without graphics, boxTop is y2 + 170, cut is boxTop + 330,
// tables is cut + 240, and tablesBottom is 3187, or 2887 with a footer. It assumes remarks and a
// footer that fit their normal heights, so tests with long texts use only the parts that still
// hold.
Layout Expected(const QSize &size, int dpi, bool graphics, bool footer)
{
    // The device has to have the tested size's resolution: a point-sized font measured at another
    // dpi would give other line heights and shift everything below the title.
    RecordingPaintDevice ref(size, dpi);
    QPainter p(&ref);
    Layout l;
    l.w = size.width();
    l.h = size.height();
    // Has to be read before the first setFont, which would replace it.
    l.defaultFont = p.font();
    const int single = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    p.setFont(QFont(QStringLiteral("Arial"), 30, 500));
    // The 50 pixel high rectangle does not limit the result: boundingRect reports the room the
    // text needs, which for a single line is the font's line height. The date line therefore
    // starts 180 pixels plus one title line down.
    l.y1 = 180 + p.boundingRect(QRect(0, 0, 5000, 50), single, kTitle).height();
    p.setFont(l.defaultFont);
    // Any single line will do for the text, since its height depends on the font and not on the
    // digits of the real date.
    l.y2 = l.y1 + p.boundingRect(QRect(0, 0, 5000, 50), single, QStringLiteral("Date: 1")).height();
    // Last pixel row above the gap before the box. With graphics the contents take three quarters
    // of their width: at w = 2480 that is 3 * 2280 / 4 = 1710 rows, starting at y2 + 80, so base
    // is y2 + 1789. Without graphics it is simply y2 + 90.
    const int base = graphics ? (l.y2 + 80) + 3 * (l.w - 200) / 4 - 1 : l.y2 + 90;
    l.boxTop = base + 80;
    // The box reaches 250 pixels below its top, and base + 80 + 250 + 80 leaves another 80 before
    // the cut line.
    l.cut = base + 330 + 80;
    l.tables = l.cut + 240;
    l.tablesBottom = footer ? l.h - 621 : l.h - 321;
    p.setFont(Small());
    // A row is its tallest text plus 15 pixels, with a floor of 10 for the text. The large
    // rectangle keeps the measured text from being wrapped.
    l.rowHeight = std::max(10, p.boundingRect(QRect(0, 0, 5000, 5000), Qt::AlignLeft | Qt::AlignTop,
                                              QStringLiteral("Xy"))
                                   .height())
                  + 15;
    p.setFont(QFont(QStringLiteral("Arial"), 14, 300));
    const QRect title = p.boundingRect(QRect(0, 0, 5000, 5000), Qt::AlignLeft | Qt::AlignTop,
                                       QStringLiteral("Settings:"));
    // QRect::bottom() is the last row inside the rectangle, one less than the height here. A title
    // 60 pixels high gives 59 + 50 = 109.
    l.tableTitleGap = title.bottom() + 50;
    return l;
}

// Tab-separated table lines: a header and n body lines whose first field
// is prefix + index.
QStringList Table(const QString &prefix, int n, int columns = 5)
{
    QStringList header;
    for (int c = 0; c < columns; ++c)
        header << QStringLiteral("H%1").arg(c);
    QStringList lines{header.join(QLatin1Char('\t'))};
    for (int i = 0; i < n; ++i) {
        QStringList fields{prefix + QString::number(i)};
        for (int c = 1; c < columns; ++c)
            fields << QString::number(c * 10 + i);
        lines << fields.join(QLatin1Char('\t'));
    }
    return lines;
}

// The text records of the lines' first fields, in drawing order.
QList<PaintRecord> FirstFields(const RecordingPaintDevice &device, const QStringList &lines)
{
    // Starts at index 1 to leave out the header, which is printed again for every block. Since the
    // records are walked in drawing order, the result shows the order the table was printed in and
    // not the order of the lines passed.
    QSet<QString> wanted;
    for (int i = 1; i < lines.size(); ++i)
        wanted.insert(lines[i].section(QLatin1Char('\t'), 0, 0));
    QList<PaintRecord> out;
    for (const PaintRecord &r : device.records) {
        if (r.kind == PaintRecord::Text && wanted.contains(r.text))
            out.append(r);
    }
    return out;
}

// Every body line of the table printed exactly once.
void VerifyEachLineOnce(const RecordingPaintDevice &device, const QStringList &lines)
{
    // A failing QVERIFY2 marks the test as failed but returns only from this helper, so the caller
    // runs on. Callers that index into the found records must check the count themselves. A list
    // with no lines, or with a header only, passes.
    for (int i = 1; i < lines.size(); ++i) {
        const QString first = lines[i].section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(device.TextsEqual(first).size() == 1, qPrintable(first));
    }
}

// Picks out one painter's lines by colour. Comparing rgb() ignores how the colour was specified,
// which QColor's own comparison would not.
QList<PaintRecord> LinesWithPen(const RecordingPaintDevice &device, const QColor &color)
{
    QList<PaintRecord> out;
    for (const PaintRecord &r : device.OfKind(PaintRecord::Line)) {
        if (r.pen.color().rgb() == color.rgb())
            out.append(r);
    }
    return out;
}

// Returns an empty path if the picture cannot be saved. The name is fixed, so a second call with
// the same directory replaces the first logo, and the directory has to outlive the use of the
// path.
QString WriteLogo(const QTemporaryDir &dir, const QSize &size)
{
    QImage logo(size, QImage::Format_ARGB32);
    logo.fill(Qt::darkGreen);
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    return logo.save(path) ? path : QString();
}

// The CRC-32 that PNG chunks carry, worked out bit by bit. It lets WriteClaimedPng change a header
// and still have a reader accept the chunk.
quint32 PngCrc(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (char c : bytes) {
        // The cast matters where char is signed: byte 0x89 would widen to 0xffffff89 and disturb
        // the upper bits of the sum.
        crc ^= quint8(c);
        // Subtracting the low bit from zero gives a mask of all ones when it is set and zero when
        // not, so the polynomial is mixed in without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG file whose header claims size: a small picture with its header's
// width and height (and checksum) rewritten, so nothing big is ever made.
QString WriteClaimedPng(const QTemporaryDir &dir, const QSize &size)
{
    QImage small(2, 2, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!small.save(&buffer, "PNG"))
        return QString();
    // Signature (8), length (4), "IHDR" at 12, width at 16, height at 20,
    // 13 bytes of data, its checksum at 29.
    const auto put = [&png](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char(value >> (24 - 8 * i));
    };
    put(16, quint32(size.width()));
    put(20, quint32(size.height()));
    // The checksum covers the chunk's type and its data but not its length: 4 + 13 = 17 bytes from
    // offset 12. It has to come after both sizes are written, or it would belong to the old
    // header.
    put(29, PngCrc(png.mid(12, 17)));
    const QString path = dir.filePath(QStringLiteral("claimed.png"));
    QFile file(path);
    // A short write counts as a failure too. On success the file is closed when this function
    // returns, so the bytes are on disk before the caller opens the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
        return QString();
    return path;
}

// A map image: four columns, red.
void RedMap(CResultMap &map)
{
    // As in the other helpers, a failed check here ends only the helper. The points lie 30 apart,
    // at 100, 130, 160 and 190, and the image has to be rebuilt after they are added before
    // HasImage is asked.
    QVERIFY(map.SetArea(100, 1000, 4, 1400, 1));
    for (int column = 0; column < 4; ++column)
        map.AddPoint(1, Qt::red, 100 + 30 * column, 1010, 0, 1390, nullptr);
    map.RebuildImage(true);
    QVERIFY(map.HasImage());
}

// Looks at the view whenever the painter asks the device for a metric,
// that is all through the printing: the print mode, and whether another
// thread could take the paint lock.
class ProbeDevice : public RecordingPaintDevice
{
public:
    // Forwards no page flag, so this is an unpaged device at kDpi. The view is borrowed and must
    // live as long as the device is painted on.
    ProbeDevice(const QSize &size, QSpectrumWidget *view)
        : RecordingPaintDevice(size, kDpi)
        , m_view(view)
    {}

    // The counters are mutable because metric() is const in QPaintDevice, and that is the place
    // from which the view is observed.
    mutable int probes = 0;
    mutable int lockFree = 0;
    // Number of metric calls that found the view outside its print mode. Together with lockFree it
    // should stay 0, which means something only if probes is above 0.
    mutable int printModeOff = 0;

protected:
    // Called on the printing thread from inside the painter, from the painter's begin on, so the
    // checks also cover the moment before anything is drawn.
    int metric(PaintDeviceMetric m) const override
    {
        ++probes;
        if (!m_view->printMode)
            ++printModeOff;
        std::atomic<bool> free{false};
        // The attempt has to come from a second thread. The printing thread trying its own lock
        // would not tell whether others are kept out. tryLock does not wait, so a held lock cannot
        // hang the test.
        std::thread other([this, &free] {
            if (m_view->paintLock.tryLock()) {
                free = true;
                // Given back at once; a probe that kept the lock would block the view it is
                // watching.
                m_view->paintLock.unlock();
            }
        });
        // Joined before free is read and before the captured locals go out of scope.
        other.join();
        lockFree += free ? 1 : 0;
        return RecordingPaintDevice::metric(m);
    }

private:
    QSpectrumWidget *m_view;
};

} // namespace

// Tests that print into a device of their own and then compare the recorded items with the Layout
// from Expected, or with numbers written out by hand. They share no state through members, so a
// single test can be run alone. Qt Test finds the private slots by name: a slot ending in _data
// supplies the rows for the test of the same name, and initTestCase runs before them.
class TestSpectrumReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void pageLayout_data();
    void pageLayout();
    void remotePrintHasNoTables();
    void tableBlock();
    void tableContinuesInBlocks_data();
    void tableContinuesInBlocks();
    void reportTablesGoOnToNewPages();
    void unpagedDeviceKeepsThePartLayout();
    void settingsPlacement_data();
    void settingsPlacement();
    void footer_data();
    void footer();
    void longRemarksAndFooterWrap();
    void colourSwatch();
    void tablesFitTheirTexts_data();
    void tablesFitTheirTexts();
    void degenerateTables_data();
    void degenerateTables();
    void degenerateDevicesTerminate_data();
    void degenerateDevicesTerminate();
    void logo_data();
    void logo();
    void logoStaysOnThePage_data();
    void logoStaysOnThePage();
    void readLogo_data();
    void readLogo();
    void stateAroundPrinting();
    void nothingPrintedWithoutDeviceOrOffThread();
    void printsToPdf();
    void printedFileWholeOrNotAtAll_data();
    void printedFileWholeOrNotAtAll();
};

void TestSpectrumReport::initTestCase()
{
    // Has to happen before the first _data slot, as logo_data already tries to load the
    // ":/img/logo" resource there.
    InitZerakResources();
}

void TestSpectrumReport::pageLayout_data()
{
    QTest::addColumn<bool>("graphics");
    QTest::newRow("graphics") << true;
    QTest::newRow("no graphics") << false;
}

// Walks down one printed page from the title to the second header. The tables and the footer are
// left out by null lists and an empty string, so whatever is recorded belongs to the fixed part of
// the layout.
void TestSpectrumReport::pageLayout()
{
    QFETCH(bool, graphics);
    QTemporaryDir dir;
    QSpectrumWidget view;
    view.SetValueRange(0, 1000, 0.0f, 1.0f, false);
    // Twice as wide as high, which gives round numbers for both logos: 1000 x 500 at the top and
    // 300 x 150 under the cut line.
    view.logoPath = WriteLogo(dir, QSize(800, 400));
    QVERIFY(!view.logoPath.isEmpty());
    RecordingPaintDevice device(kA4, kDpi);
    // The printed date has whole seconds. A report made at 12:00:05.700 says 12:00:05, which would
    // lie before an exact start time; going back one second allows for that.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    QVERIFY(view.PrintReport(&device, QStringLiteral("a box of remarks"), nullptr, nullptr,
                             QString(), graphics));
    const QDateTime after = QDateTime::currentDateTime();
    const Layout l = Expected(kA4, kDpi, graphics, false);

    const QList<PaintRecord> title = device.TextsEqual(kTitle);
    QCOMPARE(title.size(), 1);
    QCOMPARE(title[0].origin.x(), 100.0);
    QVERIFY(Near(Top(title[0], device), 100));
    QCOMPARE(title[0].font.family(), QStringLiteral("Arial"));
    QCOMPARE(title[0].font.pointSize(), 30);

    // The date line: the current date and time, under the title.
    QString dateText;
    for (const QString &t : device.Texts()) {
        if (t.startsWith(QStringLiteral("Date: ")))
            dateText = t.mid(6);
    }
    const QDateTime date = QDateTime::fromString(dateText, kDateFormat);
    QVERIFY2(date.isValid(), qPrintable(dateText));
    QVERIFY(date >= before && date <= after);
    // value(0) gives a default record when nothing matches, so the comparisons below fail instead
    // of reading past the end of the list.
    const PaintRecord dateLine = device.TextsEqual(QStringLiteral("Date: ") + dateText).value(0);
    QCOMPARE(dateLine.origin.x(), 100.0);
    QVERIFY(Near(Top(dateLine, device), l.y1));
    QCOMPARE(dateLine.font.pointSize(), 10);

    // Remarks box: 170 pixels under the date line without graphics, 80
    // under the contents (three quarters as high as wide) with them.
    QCOMPARE(l.boxTop - l.y2, graphics ? 80 + 3 * (l.w - 200) / 4 - 1 + 80 : 170);
    const QList<PaintRecord> remarks =
        device.TextsEqual(QStringLiteral("Remarks: a box of remarks"));
    QCOMPARE(remarks.size(), 1);
    QCOMPARE(remarks[0].origin.x(), 110.0);
    QVERIFY(Near(Top(remarks[0], device), l.boxTop + 10));
    QCOMPARE(remarks[0].font.pointSize(), 10);
    int frames = 0;
    for (const PaintRecord &r : device.OfKind(PaintRecord::Rect))
        frames += r.rect == QRectF(100, l.boxTop, l.w - 200, 251) ? 1 : 0;
    QCOMPARE(frames, 1);

    // The dashed cut line, the second header and the small logo.
    QList<PaintRecord> cuts;
    for (const PaintRecord &r : device.OfKind(PaintRecord::Line)) {
        if (r.pen.style() == Qt::DashLine)
            cuts.append(r);
    }
    QCOMPARE(cuts.size(), 1);
    QCOMPARE(cuts[0].pen.width(), 10);
    QCOMPARE(cuts[0].origin, QPointF(100, l.cut));
    // The last pixel inside the right margin: with w = 2480 the line runs from 100 to 2379, which
    // is 2280 pixels.
    QCOMPARE(cuts[0].end, QPointF(l.w - 101, l.cut));
    const QList<PaintRecord> second = device.TextsEqual(kTitle + QLatin1Char(' ') + dateText);
    QCOMPARE(second.size(), 1);
    QCOMPARE(second[0].origin.x(), 100.0);
    QVERIFY(Near(Top(second[0], device), l.cut + 70));
    QCOMPARE(second[0].font.pointSize(), 10);

    const QList<PaintRecord> images = device.OfKind(PaintRecord::Image);
    QCOMPARE(images.size(), 2); // the map is not shown
    // Logos are aligned by their right edge, 200 pixels from the page's: 2480 - 200 - 1000 = 1280
    // for the large one and 2480 - 200 - 300 = 1980 for the small one.
    QCOMPARE(images[0].rect, QRectF(l.w - 200 - 1000, 100, 1000, 500));
    QCOMPARE(images[1].rect, QRectF(l.w - 200 - 300, l.cut + 10, 300, 150));

    // The contents paint (its grid) only with graphics.
    QCOMPARE(LinesWithPen(device, kGrid).size(), graphics ? 10 : 0);
    for (const PaintRecord &r : LinesWithPen(device, kGrid)) {
        QVERIFY(r.origin.y() >= l.y2 + 80);
        QVERIFY(r.origin.y() < l.boxTop - 80);
    }
}

// With null for both lists the report has graphics, remarks and strokes but neither table, not
// even an empty one with its title.
void TestSpectrumReport::remotePrintHasNoTables()
{
    QSpectrumWidget view;
    // A path that leads nowhere keeps the small logo out, which would otherwise count among the
    // items under the cut line. An empty path would not do, because it selects the embedded logo.
    view.logoPath = QStringLiteral("/nonexistent/logo.png");
    QPainterPath stroke;
    stroke.moveTo(0, 0);
    stroke.lineTo(300, 100);
    view.strokes.AddStroke(stroke, Qt::magenta, 3.0f);
    RecordingPaintDevice device(kA4, kDpi);
    QVERIFY(view.PrintReport(&device, QStringLiteral("sent by the device"), nullptr, nullptr,
                             QString(), true));
    const Layout l = Expected(kA4, kDpi, true, false);

    QVERIFY(device.TextsEqual(QStringLiteral("Measurement Results:")).isEmpty());
    QVERIFY(device.TextsEqual(QStringLiteral("Settings:")).isEmpty());
    // Under the cut line only the second header.
    QStringList below;
    for (const PaintRecord &r : device.records) {
        // The cut line is drawn with a pen 10 wide and so reaches 5 pixels below its own position;
        // the margin keeps it out of the list.
        if (r.rect.bottom() > l.cut + 5)
            below << r.text;
    }
    QCOMPARE(below.size(), 1);
    QVERIFY(below[0].startsWith(kTitle + QLatin1Char(' ')));

    // The strokes, fitted into the remarks box's middle band.
    QList<PaintRecord> paths;
    for (const PaintRecord &r : device.OfKind(PaintRecord::Path)) {
        if (r.pen.color() == QColor(Qt::magenta))
            paths.append(r);
    }
    QCOMPARE(paths.size(), 1);
    // The band leaves 80 pixels free at the top and bottom of the 250 pixel box, so it is 90 high.
    // A stroke of 300 x 100 shrunk to that height in proportion is about 270 wide, well over the
    // 100 asked for below.
    QVERIFY(paths[0].rect.left() >= 100);
    QVERIFY(paths[0].rect.top() >= l.boxTop + 80 - 1);
    QVERIFY(paths[0].rect.bottom() <= l.boxTop + 250 - 80 + 1);
    QVERIFY(paths[0].rect.width() > 100); // scaled, not a dot
}

// Calls PrintTable directly with a page big enough for one block, and checks the exact position of
// the title, header, body rows, rules and the reported rectangle.
void TestSpectrumReport::tableBlock()
{
    RecordingPaintDevice device(QSize(3000, 3000), kDpi);
    QPainter painter(&device);
    // A colour of its own makes the table's rules easy to find among the records.
    painter.setPen(QPen(Qt::darkBlue, 0));
    const QStringList lines = Table(QStringLiteral("row"), 4);
    // Filled with nonsense so that a call that leaves the rectangle untouched is noticed.
    QRect out(1, 2, 3, 4);
    QSpectrumWidget::PrintTable(QStringLiteral("Measurement Results:"), &painter, 100, 200, 2899,
                                2800, lines, kResultWidths, Small(),
                                QFont(QStringLiteral("Arial"), 9, 300), &out);
    painter.end();
    const Layout l = Expected(QSize(3000, 3000), kDpi, false, false);
    // Top of the header row; the body and the rules are measured from here.
    const int s = 200 + l.tableTitleGap; // the title's box starts at the table's top
    const int rh = l.rowHeight;

    const QList<PaintRecord> title = device.TextsEqual(QStringLiteral("Measurement Results:"));
    QCOMPARE(title.size(), 1);
    QCOMPARE(title[0].origin.x(), 100.0);
    QVERIFY(Near(Top(title[0], device), 200));
    QCOMPARE(title[0].font.pointSize(), 14);

    // Header row in the head font, one column after another.
    const int columnX[] = {100, 300, 900, 1300, 1700, 1900};
    for (int c = 0; c < 5; ++c) {
        const QList<PaintRecord> head = device.TextsEqual(QStringLiteral("H%1").arg(c));
        QCOMPARE(head.size(), 1);
        QCOMPARE(head[0].origin.x(), double(columnX[c] + 15));
        QVERIFY(Near(Top(head[0], device), s + 15));
        QCOMPARE(head[0].font.pointSize(), 10);
    }
    // Body rows under it, in the body font.
    const QList<PaintRecord> firsts = FirstFields(device, lines);
    QCOMPARE(firsts.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(firsts[i].text, QStringLiteral("row%1").arg(i));
        QCOMPARE(firsts[i].origin.x(), 115.0);
        QCOMPARE(firsts[i].font.pointSize(), 9);
    }
    // Rows of the body font are lower; measure them from the records.
    const double bodyStep = Top(firsts[1], device) - Top(firsts[0], device);
    // The header keeps the height of the 10 point head font although the body is set in 9 point,
    // so the first body row starts a full rh lower.
    QVERIFY(Near(Top(firsts[0], device), s + rh + 15));
    QVERIFY(bodyStep > 15 && bodyStep < rh);
    // Bottom of the fourth row: its text top less the 15 pixel inset is the row's top, and one row
    // step is added. Rounding can put this off by one, hence the tolerance where the column edges
    // are compared.
    const int last = int(Top(firsts[3], device)) - 15 + int(bodyStep + 0.5);

    // Two lines under the header, the column edges from the first row down.
    const QList<PaintRecord> rules = LinesWithPen(device, Qt::darkBlue);
    QList<PaintRecord> horizontal;
    QList<PaintRecord> vertical;
    // A rule with the same y at both ends is horizontal; the others in this pen are the column
    // edges.
    for (const PaintRecord &r : rules)
        (r.origin.y() == r.end.y() ? horizontal : vertical).append(r);
    QCOMPARE(horizontal.size(), 2);
    QCOMPARE(horizontal[0].origin, QPointF(100, s + rh));
    QCOMPARE(horizontal[0].end, QPointF(1900, s + rh));
    QCOMPARE(horizontal[1].origin, QPointF(100, s + rh + 10));
    QCOMPARE(horizontal[1].end, QPointF(1900, s + rh + 10));
    // Five columns have six edges, as the table's left side is drawn too.
    QCOMPARE(vertical.size(), 6);
    for (int c = 0; c < 6; ++c) {
        QCOMPARE(vertical[c].origin, QPointF(columnX[c], s));
        QVERIFY(qAbs(vertical[c].end.y() - last) <= 1);
        QCOMPARE(vertical[c].end.x(), double(columnX[c]));
    }
    // The rectangle starts at the position passed in, so it includes the title, and it ends at the
    // last column edge and the last row.
    QCOMPARE(out.topLeft(), QPoint(100, 200));
    QCOMPARE(out.right(), 1900);
    QCOMPARE(out.bottom(), int(vertical[0].end.y()));
}

// Chosen around the block limit: 7 lines in threes leave a last block of one line, 8 in fours must
// not open an empty third block, and 5 in fives must stay in one block.
void TestSpectrumReport::tableContinuesInBlocks_data()
{
    QTest::addColumn<int>("rowsPerBlock");
    QTest::addColumn<int>("bodyLines");
    QTest::newRow("3 per block, 7 lines") << 3 << 7;
    QTest::newRow("exactly two blocks") << 4 << 8;
    QTest::newRow("one block just full") << 5 << 5;
}

void TestSpectrumReport::tableContinuesInBlocks()
{
    QFETCH(int, rowsPerBlock);
    QFETCH(int, bodyLines);
    const Layout l = Expected(QSize(9000, 3000), kDpi, false, false);
    const int top = 100;
    const int s = top + l.tableTitleGap;
    // Exactly the header and rowsPerBlock body rows fit. One pixel less would push a row into the
    // next block, so the test also catches a limit compared the wrong way.
    const int bottom = s + l.rowHeight * (1 + rowsPerBlock);
    // Wide enough for the largest case: the third block ends at 100 + 2 * 2100 + 2000 = 6300,
    // short of the right limit of 8899, so width plays no part here.
    RecordingPaintDevice device(QSize(9000, 3000), kDpi);
    QPainter painter(&device);
    const QStringList lines = Table(QStringLiteral("set"), bodyLines);
    QRect out;
    QSpectrumWidget::PrintTable(QStringLiteral("Settings:"), &painter, 100, top, 8899, bottom,
                                lines, kSettingsWidths, Small(), Small(), &out);
    painter.end();

    VerifyEachLineOnce(device, lines);
    // The title is printed for the first block only, whereas the header row is repeated in each
    // block.
    QCOMPARE(device.TextsEqual(QStringLiteral("Settings:")).size(), 1);
    // Division rounded up: 7 lines in threes give (7 + 2) / 3 = 3, and 8 in fours give 11 / 4 = 2.
    const int blocks = (bodyLines + rowsPerBlock - 1) / rowsPerBlock;
    const QList<PaintRecord> heads = device.TextsEqual(QStringLiteral("H0"));
    QCOMPARE(heads.size(), blocks);
    for (int b = 0; b < blocks; ++b) {
        QCOMPARE(heads[b].origin.x(), 100.0 + b * 2100 + 15);
        QVERIFY(Near(Top(heads[b], device), s + 15));
    }
    const QList<PaintRecord> firsts = FirstFields(device, lines);
    for (int i = 0; i < bodyLines; ++i) {
        QCOMPARE(firsts[i].text, QStringLiteral("set%1").arg(i));
        QCOMPARE(firsts[i].origin.x(), 100.0 + (i / rowsPerBlock) * 2100 + 15);
        QVERIFY(Near(Top(firsts[i], device), s + l.rowHeight * (1 + i % rowsPerBlock) + 15));
    }
    // Lines left for the last block: 7 - 2 * 3 = 1, or 8 - 4 = 4. The reported bottom follows this
    // last block, even where an earlier one reaches further down.
    const int lastRows = bodyLines - (blocks - 1) * rowsPerBlock;
    QCOMPARE(out.right(), 100 + (blocks - 1) * 2100 + 2000);
    QCOMPARE(out.bottom(), s + l.rowHeight * (1 + lastRows));
    // Every block is closed: a left edge and five column edges.
    int edges = 0;
    for (const PaintRecord &r : device.OfKind(PaintRecord::Line))
        edges += r.origin.x() == r.end.x() && r.origin.y() == s ? 1 : 0;
    QCOMPARE(edges, blocks * 6);
}

void TestSpectrumReport::reportTablesGoOnToNewPages()
{
    QSpectrumWidget view;
    // The third argument gives the device pages. Without it the same tables would run on to the
    // right, as the next test shows.
    RecordingPaintDevice device(kA4, kDpi, true);
    const QStringList results = Table(QStringLiteral("res"), 30);
    const QStringList settings = Table(QStringLiteral("set"), 25);
    QVERIFY(view.PrintReport(&device, QStringLiteral("r"), &results, &settings,
                             QStringLiteral("The footer"), false));
    const Layout l = Expected(kA4, kDpi, false, true);

    VerifyEachLineOnce(device, results);
    VerifyEachLineOnce(device, settings);
    QVERIFY(device.Page() >= 2);
    // Nothing runs past the right edge of any page, and nothing below the
    // tables' limit but the footer.
    for (const PaintRecord &r : device.OfKind(PaintRecord::Line))
        QVERIFY(r.rect.right() <= l.w - 101);
    for (const PaintRecord &r : FirstFields(device, results) + FirstFields(device, settings))
        QVERIFY(r.rect.bottom() <= l.tablesBottom);

    // Page 0 holds the first block at the tables' place; later pages take
    // the table from the top, under its title again.
    const QList<PaintRecord> res = FirstFields(device, results);
    QCOMPARE(res.first().page, 0);
    QVERIFY(Top(res.first(), device) > l.tables);
    bool sawTopOfPage = false;
    for (const QString &title :
         {QStringLiteral("Measurement Results:"), QStringLiteral("Settings:")}) {
        for (const PaintRecord &r : device.TextsEqual(title)) {
            QCOMPARE(r.origin.x(), 100.0);
            if (r.page > 0) {
                QVERIFY(Near(Top(r, device), 100));
                sawTopOfPage = true;
            } else {
                QVERIFY(Near(Top(r, device), l.tables));
            }
        }
    }
    // Guards against a pass by default: if no title had landed on a later page, the check for the
    // top margin would not have run at all.
    QVERIFY(sawTopOfPage);
    // Lines keep their order across pages.
    for (int i = 1; i < res.size(); ++i)
        QVERIFY(res[i].page >= res[i - 1].page);

    // The settings follow the results, the footer ends the report.
    const QList<PaintRecord> set = FirstFields(device, settings);
    QVERIFY(set.first().page >= res.last().page);
    const QList<PaintRecord> footer = device.TextsEqual(QStringLiteral("The footer"));
    QCOMPARE(footer.size(), 1);
    // Pages count from 0 and Page() is the one painted last, so the footer must be on the final
    // page, at the same height as on a single-page report.
    QCOMPARE(footer[0].page, device.Page());
    QVERIFY(Near(Top(footer[0], device), l.tablesBottom));
}

void TestSpectrumReport::unpagedDeviceKeepsThePartLayout()
{
    // A device without pages: the blocks go on to the right, off the page
    // if need be, each line still drawn once.
    QSpectrumWidget view;
    RecordingPaintDevice device(kA4, kDpi);
    const QStringList results = Table(QStringLiteral("res"), 30);
    QVERIFY(view.PrintReport(&device, QString(), &results, nullptr, QString(), false));
    VerifyEachLineOnce(device, results);
    QCOMPARE(device.Page(), 0);
    const QList<PaintRecord> heads = device.TextsEqual(QStringLiteral("H0"));
    QVERIFY(heads.size() >= 2);
    // The second block starts at 100 + 1800 + 100 = 2000 and its text 15 further in. At 1800 wide
    // it would end at 3800, far beyond the page's 2480, yet it is drawn there.
    QCOMPARE(heads[1].origin.x(), 100.0 + 1900 + 15);
    // Past 579 a block of 1800 no longer fits before the right limit of 2379, so this confirms the
    // block really was put where it does not fit.
    QVERIFY(heads[1].origin.x() > kA4.width() - 101 - 1800);
}

// Settings go 80 pixels right of the results where they fit. On the fine page 1980 + 2000 = 3980
// stays below the limit of 4859.
void TestSpectrumReport::settingsPlacement_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("withResults");
    QTest::addColumn<int>("settingsX");
    QTest::addColumn<int>("settingsPage");
    QTest::newRow("no results") << kA4 << false << 100 << 0;
    QTest::newRow("beside the results") << kA4Fine << true << 100 + 1800 + 80 << 0;
    // 1980 + 2000 is past the right edge of 2379: the table takes a page.
    QTest::newRow("no room beside the results") << kA4 << true << 100 << 1;
}

void TestSpectrumReport::settingsPlacement()
{
    QFETCH(QSize, size);
    QFETCH(bool, withResults);
    QFETCH(int, settingsX);
    QFETCH(int, settingsPage);
    QSpectrumWidget view;
    // Scales the resolution with the page width, 300 * 4960 / 2480 = 600, so both sizes are an A4
    // sheet and the text takes the same share of it.
    RecordingPaintDevice device(size, kDpi * size.width() / kA4.width(), true);
    // Texts that fit the fixed widths.
    const QStringList results = Table(QStringLiteral("r"), 3);
    const QStringList settings = Table(QStringLiteral("set"), 3);
    QVERIFY(view.PrintReport(&device, QString(), withResults ? &results : nullptr, &settings,
                             QString(), false));
    const Layout l = Expected(size, device.logicalDpiY(), false, false);
    const QList<PaintRecord> title = device.TextsEqual(QStringLiteral("Settings:"));
    QCOMPARE(title.size(), 1);
    QCOMPARE(title[0].origin.x(), double(settingsX));
    QCOMPARE(title[0].page, settingsPage);
    // On a page of its own the table starts at the top margin of 100 instead of below the second
    // header.
    QVERIFY(Near(Top(title[0], device), settingsPage == 0 ? l.tables : 100));
    VerifyEachLineOnce(device, settings);
}

void TestSpectrumReport::footer_data()
{
    QTest::addColumn<QString>("footer");
    QTest::addColumn<bool>("graphics");
    QTest::newRow("no footer") << QString() << true;
    QTest::newRow("footer after graphics") << QStringLiteral("Signed: lab 4") << true;
    QTest::newRow("footer without graphics") << QStringLiteral("Signed: lab 4") << false;
}

// Prints more settings than one block holds, so the lower end of the column edges shows where the
// tables really stop, with and without a footer.
void TestSpectrumReport::footer()
{
    QFETCH(QString, footer);
    QFETCH(bool, graphics);
    QSpectrumWidget view;
    RecordingPaintDevice device(kA4Fine, 2 * kDpi);
    const QStringList settings = Table(QStringLiteral("set"), 60);
    QVERIFY(view.PrintReport(&device, QString(), nullptr, &settings, footer, graphics));
    const Layout l = Expected(kA4Fine, 2 * kDpi, graphics, !footer.isEmpty());
    VerifyEachLineOnce(device, settings);

    // The blocks fill down to the limit: 300 pixels higher with a footer.
    int lowest = 0;
    for (const PaintRecord &r : device.OfKind(PaintRecord::Line)) {
        if (r.origin.x() == r.end.x())
            lowest = std::max(lowest, int(r.end.y()));
    }
    QVERIFY(lowest <= l.tablesBottom);
    QVERIFY(lowest > l.tablesBottom - l.rowHeight);
    // Written out once more as plain numbers: on 7016 rows the limit is 6695 without and 6395 with
    // a footer.
    QCOMPARE(l.tablesBottom, footer.isEmpty() ? l.h - 321 : l.h - 621);

    if (footer.isEmpty())
        return;
    const QList<PaintRecord> text = device.TextsEqual(footer);
    QCOMPARE(text.size(), 1);
    QCOMPARE(text[0].origin.x(), 100.0);
    QVERIFY(Near(Top(text[0], device), l.tablesBottom));
    // In the font the graphics left, else in the painter's own.
    const QFont expected = graphics ? QFont(QStringLiteral("Arial"), 10, 300) : l.defaultFont;
    QCOMPARE(text[0].font.family(), expected.family());
    QCOMPARE(text[0].font.pointSize(), expected.pointSize());
}

void TestSpectrumReport::longRemarksAndFooterWrap()
{
    // 300 characters of remarks (the most the dialog takes) and a selection
    // summary naming forty materials: each far wider than the page.
    QString remarks;
    // The words are 8 characters long with their space, so the loop stops after 37 of them at 296
    // characters and the cut to 300 takes nothing off.
    for (int i = 0; remarks.size() < 290; ++i)
        remarks += QStringLiteral("flake%1 ").arg(i, 2, 10, QLatin1Char('0'));
    remarks = remarks.left(300);
    QStringList names;
    for (int i = 0; i < 40; ++i)
        names << QStringLiteral("Mat%1").arg(i, 2, 10, QLatin1Char('0'));
    const QString footer = QStringLiteral("Selection: ") + names.join(QStringLiteral(", "))
                           + QStringLiteral("\nCounter: 360 in %: 69.7674");
    QSpectrumWidget view;
    RecordingPaintDevice device(kA4Fine, 2 * kDpi);
    const QStringList settings = Table(QStringLiteral("set"), 80);
    QVERIFY(view.PrintReport(&device, remarks, nullptr, &settings, footer, false));
    // Only the box's top and the footer band of this layout apply. The cut line and what follows
    // it move when the box grows, so they are compared with the recorded box instead.
    const Layout l = Expected(kA4Fine, 2 * kDpi, false, true);
    VerifyEachLineOnce(device, settings);

    // Wrapping may drop or keep the space at a line break, so texts are compared with the white
    // space taken out. Nothing else may be lost or printed twice.
    auto squeeze = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s"))); };
    QString remarkText;
    QString footerText;
    // Starting values at the opposite ends of the page, so that the first matching record replaces
    // them.
    double remarksBottom = 0;
    double footerTop = l.h;
    double footerBottom = 0;
    for (const PaintRecord &r : device.OfKind(PaintRecord::Text)) {
        // Wrapped text arrives in pieces, which are told apart by words that occur in one of the
        // two texts only.
        const bool inRemarks = r.text.contains(QStringLiteral("flake"))
                               || r.text.startsWith(QStringLiteral("Remarks:"));
        const bool inFooter = r.text.contains(QStringLiteral("Mat"))
                              || r.text.contains(QStringLiteral("Counter: 360"));
        if (!inRemarks && !inFooter)
            continue;
        QVERIFY2(r.rect.right() <= l.w - 100 + 1, qPrintable(r.text));
        if (inRemarks) {
            QCOMPARE(r.origin.x(), 110.0);
            remarkText += r.text;
            remarksBottom = std::max(remarksBottom, r.rect.bottom());
        } else {
            QCOMPARE(r.origin.x(), 100.0);
            footerText += r.text;
            footerTop = std::min(footerTop, Top(r, device));
            footerBottom = std::max(footerBottom, r.rect.bottom());
        }
    }
    QCOMPARE(squeeze(remarkText), squeeze(QStringLiteral("Remarks: ") + remarks));
    QCOMPARE(squeeze(footerText), squeeze(footer));

    // The remarks box has grown to hold them; the cut line is under it.
    QList<PaintRecord> boxes;
    for (const PaintRecord &r : device.OfKind(PaintRecord::Rect)) {
        // Found by its corner, because the height is what has changed and cannot be used to look
        // it up.
        if (r.rect.left() == 100 && r.rect.top() == l.boxTop)
            boxes.append(r);
    }
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes[0].rect.height() > 251);
    QVERIFY(remarksBottom <= boxes[0].rect.bottom());
    for (const PaintRecord &r : device.OfKind(PaintRecord::Line)) {
        // QRectF::bottom() lies one past the last row, hence the minus one. With the normal box
        // this gives boxTop + 251 - 1 + 80, the same boxTop + 330 as Expected.
        if (r.pen.style() == Qt::DashLine)
            QCOMPARE(r.origin.y(), boxes[0].rect.bottom() - 1 + 80);
    }
    // The footer's band has grown upwards: the tables end above it, the
    // footer ends where the band of 301 pixels ends.
    QVERIFY(footerTop < l.tablesBottom);
    QVERIFY(footerBottom <= l.h - 321 + 1);
    for (const PaintRecord &r : device.OfKind(PaintRecord::Line)) {
        if (r.origin.x() == r.end.x())
            QVERIFY(r.end.y() <= footerTop);
    }
}

// Checks that a field holding a colour name is drawn as a box instead of text, first in the
// recorded items and then in real pixels.
void TestSpectrumReport::colourSwatch()
{
    const QStringList lines{QStringLiteral("No\tMaterial\tPercent\tCount\tColour"),
                            QStringLiteral("1\tPP\t55 %\t12\t#ff0000"),
                            QStringLiteral("2\tPE\t45 %\t9\t#nocolour")};
    const Layout l = Expected(QSize(2400, 1200), kDpi, false, false);
    const int s = 100 + l.tableTitleGap;
    const int row1 = s + l.rowHeight;
    // The fifth column starts at 1700. Built from two corner points, which a QRect both includes,
    // the box is 154 - 35 + 1 = 120 wide and 104 - 25 + 1 = 80 high.
    const QRect swatch(QPoint(1700 + 35, row1 + 25), QPoint(1700 + 154, row1 + 104));
    QCOMPARE(swatch.size(), QSize(120, 80));

    RecordingPaintDevice device(QSize(2400, 1200), kDpi);
    QPainter painter(&device);
    painter.setPen(QPen(Qt::darkBlue, 3));
    QSpectrumWidget::PrintTable(QStringLiteral("Measurement Results:"), &painter, 100, 100, 2299,
                                1100, lines, kResultWidths, Small(), Small(), nullptr);
    painter.end();
    QVERIFY(device.TextsEqual(QStringLiteral("#ff0000")).isEmpty());
    QList<PaintRecord> fills;
    QList<PaintRecord> frames;
    for (const PaintRecord &r : device.OfKind(PaintRecord::Rect)) {
        if (r.brush.style() == Qt::SolidPattern)
            fills.append(r);
        else if (r.pen.color() == QColor(Qt::darkBlue))
            frames.append(r);
    }
    QCOMPARE(fills.size(), 1); // an unknown colour name gets its frame only
    // Fill and frame are separate items on the same rectangle, so the frame can be there without a
    // fill.
    QCOMPARE(fills[0].rect, QRectF(swatch));
    QCOMPARE(fills[0].brush.color(), QColor(Qt::red));
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames[0].rect, QRectF(swatch));
    QCOMPARE(frames[0].brush.style(), Qt::NoBrush);
    // The frame uses the pen the caller set, which shows that filling the box did not leave its
    // own pen behind.
    QCOMPARE(frames[0].pen.width(), 3);
    QCOMPARE(frames[1].rect.left(), double(swatch.left()));

    // In pixels: red inside, the pen colour on the frame.
    QImage image(2400, 1200, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Needed for fonts in points to come out as large as on the recording device. 300 dpi is 300 /
    // 0.0254, rounded 11811 dots per metre; with another value the rows, and the box with them,
    // would lie elsewhere.
    image.setDotsPerMeterX(qRound(kDpi / 0.0254));
    image.setDotsPerMeterY(qRound(kDpi / 0.0254));
    QPainter onImage(&image);
    onImage.setPen(QPen(Qt::darkBlue, 3));
    QSpectrumWidget::PrintTable(QStringLiteral("Measurement Results:"), &onImage, 100, 100, 2299,
                                1100, lines, kResultWidths, Small(), Small(), nullptr);
    onImage.end();
    QCOMPARE(QColor(image.pixel(swatch.center())), QColor(Qt::red));
    // A pen 3 wide is centred on the edge and covers it, while 5 pixels further left is clear of
    // it and must still show the white page.
    QCOMPARE(QColor(image.pixel(swatch.left(), swatch.center().y())), QColor(Qt::darkBlue));
    QCOMPARE(QColor(image.pixel(swatch.left() - 5, swatch.center().y())), QColor(Qt::white));
}

void TestSpectrumReport::tablesFitTheirTexts_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("settingsPage"); // no room beside the results at 300 dpi
    QTest::newRow("300 dpi") << 300 << 1;
    QTest::newRow("600 dpi") << 600 << 0;
    QTest::newRow("1200 dpi") << 1200 << 0;
}

void TestSpectrumReport::tablesFitTheirTexts()
{
    // The report's lines with long names, in fonts of a fixed physical size
    // on A4 at each resolution: no text runs into another or into a swatch,
    // the columns keep their order and no column is narrower than given.
    QFETCH(int, dpi);
    QFETCH(int, settingsPage);
    // A4 in inches times the resolution: 2481 x 3507 at 300 dpi. The fixed widths stay in pixels
    // while the text grows with dpi, so at 1200 dpi the columns have to widen to hold it.
    const QSize a4(qRound(8.27 * dpi), qRound(11.69 * dpi));
    const QStringList results{
        QStringLiteral("Incl.\tType\t  Counter\tin %\tCol"),
        QStringLiteral("+\tPolyethylene terephthalate glycol-modified\t1037\t100.0000%\t#cc0000"),
        QStringLiteral("-\tAcrylonitrile butadiene styrene, flame retarded\t25\t0.0000%\t#009600"),
        QStringLiteral("+\tPP\t3\t75.0000%\t#2050dc")};
    const QStringList settings{QStringLiteral("Setting:\tValue:"), QStringLiteral("ScnSpd\t5"),
                               QStringLiteral("Model\tStandard detector for flakes"),
                               QStringLiteral("StepX\t6")};
    QString remarks;
    for (int i = 0; remarks.size() < 300; ++i)
        remarks += QStringLiteral("remark%1 ").arg(i);
    QSpectrumWidget view;
    RecordingPaintDevice device(a4, dpi, true);
    QVERIFY(view.PrintReport(&device, remarks.left(300), &results, &settings,
                             QStringLiteral("Selection: all"), false));
    QCOMPARE(device.Page(), settingsPage);

    // Lines of a paragraph touch, give or take the rounding of their
    // places; a hair less on each side tells them from texts that run into
    // each other.
    const double hair = dpi / 300.0;
    // Pages have to match first, as the same coordinates occur on each of them. Only the first
    // rectangle is shrunk, by 1 pixel at 300 dpi and by 4 at 1200.
    const auto overlap = [hair](const PaintRecord &a, const PaintRecord &b) {
        return a.page == b.page && a.rect.adjusted(hair, hair, -hair, -hair).intersects(b.rect);
    };
    QList<PaintRecord> texts;
    for (const PaintRecord &r : device.OfKind(PaintRecord::Text)) {
        // A piece of blanks has a rectangle but shows nothing, so it may touch its neighbours.
        if (!r.text.trimmed().isEmpty())
            texts << r;
    }
    for (int i = 0; i < texts.size(); ++i) {
        QVERIFY2(texts[i].rect.right() <= a4.width() - 100, qPrintable(texts[i].text));
        for (int j = i + 1; j < texts.size(); ++j)
            QVERIFY2(!overlap(texts[i], texts[j]),
                     qPrintable(texts[i].text + QStringLiteral(" / ") + texts[j].text));
    }
    QList<PaintRecord> swatches;
    for (const PaintRecord &r : device.OfKind(PaintRecord::Rect)) {
        // The box is 120 x 80 pixels at any resolution. Its fill is counted, one for each of the
        // three result lines, all of which name a valid colour.
        if (r.brush.style() == Qt::SolidPattern && r.rect.size() == QSizeF(120, 80))
            swatches << r;
    }
    QCOMPARE(swatches.size(), 3);
    for (int i = 0; i < swatches.size(); ++i) {
        for (const PaintRecord &t : texts)
            QVERIFY2(!overlap(swatches[i], t), qPrintable(t.text));
        for (int j = i + 1; j < swatches.size(); ++j)
            QVERIFY(!overlap(swatches[i], swatches[j]));
    }

    // Head rows: each title over its own table, the settings right of the
    // results, and the columns no narrower than the fixed widths.
    const auto at = [&device](const QString &text) {
        return device.TextsEqual(text).value(0).rect;
    };
    const QRectF resultsTitle = at(QStringLiteral("Measurement Results:"));
    const QRectF settingsTitle = at(QStringLiteral("Settings:"));
    // The two tables can be compared sideways only when they share a page.
    if (settingsPage == 0) {
        QVERIFY(resultsTitle.right() < settingsTitle.left());
        QVERIFY(at(QStringLiteral("Col")).right() < at(QStringLiteral("Setting:")).left());
    }
    const QStringList heads{QStringLiteral("Incl."), QStringLiteral("Type"),
                            QStringLiteral("  Counter"), QStringLiteral("in %"),
                            QStringLiteral("Col")};
    // Texts have the same inset in each column, so the distance between two header texts is the
    // width of the column on the left.
    for (int c = 1; c < heads.size(); ++c)
        QVERIFY(at(heads[c]).left() - at(heads[c - 1]).left() >= kResultWidths[c - 1]);
    QVERIFY(settingsTitle.bottom() < at(QStringLiteral("Setting:")).top());
    // Holds at each resolution, since the footer follows the settings on the same, last page.
    QVERIFY(at(QStringLiteral("StepX")).bottom() < at(QStringLiteral("Selection: all")).top());
}

// Cases at the edge of what PrintTable accepts. A head count of -1 means the number of blocks is
// not checked; the lines themselves are checked in each row.
void TestSpectrumReport::degenerateTables_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<bool>("nullWidths");
    QTest::addColumn<int>("expectedHeads");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("notPrinted");

    QTest::newRow("no lines") << QStringList() << 2000 << false << 0 << QStringList()
                              << QStringList{QStringLiteral("H0")};
    QTest::newRow("header only") << QStringList{QStringLiteral("H0\tH1")} << 2000 << false << 1
                                 << QStringList{QStringLiteral("H1")} << QStringList();
    // The header sets the number of columns: a shorter line leaves the rest blank, an empty field
    // keeps its place, and the fourth field under a three-column header is dropped.
    QTest::newRow("short and long lines")
        << QStringList{QStringLiteral("H0\tH1\tH2"), QStringLiteral("a"),
                       QStringLiteral("b\t\tb2\tb3")}
        << 2000 << false << 1 << QStringList{QStringLiteral("a"), QStringLiteral("b2")}
        << QStringList{QStringLiteral("b3")};
    // Ten columns are the most that get printed, so H9 appears while H10 and H11 do not.
    QTest::newRow("twelve columns") << Table(QStringLiteral("w"), 2, 12) << 2000 << false << 1
                                    << QStringList{QStringLiteral("H9")}
                                    << QStringList{QStringLiteral("H10"), QStringLiteral("H11")};
    // No room even for the header row: each block still prints a line.
    QTest::newRow("no room") << Table(QStringLiteral("n"), 6) << 0 << false << 6 << QStringList()
                             << QStringList();
    QTest::newRow("no widths") << Table(QStringLiteral("z"), 40) << 700 << true << -1
                               << QStringList() << QStringList();
}

void TestSpectrumReport::degenerateTables()
{
    QFETCH(QStringList, lines);
    QFETCH(int, bottom);
    QFETCH(bool, nullWidths);
    QFETCH(int, expectedHeads);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, notPrinted);
    RecordingPaintDevice device(QSize(3000, 2000), kDpi);
    QPainter painter(&device);
    QRect out;
    QSpectrumWidget::PrintTable(QStringLiteral("T:"), &painter, 100, 300, 2899, bottom, lines,
                                nullWidths ? nullptr : kResultWidths, Small(), Small(), &out);
    painter.end();
    // Once in each case, however many blocks follow and even with no lines.
    QCOMPARE(device.TextsEqual(QStringLiteral("T:")).size(), 1);
    VerifyEachLineOnce(device, lines);
    if (expectedHeads >= 0)
        QCOMPARE(device.TextsEqual(QStringLiteral("H0")).size(), expectedHeads);
    for (const QString &t : printed)
        QCOMPARE(device.TextsEqual(t).size(), 1);
    for (const QString &t : notPrinted)
        QVERIFY(device.TextsEqual(t).isEmpty());
    QCOMPARE(out.topLeft(), QPoint(100, 300));
    if (lines.isEmpty()) {
        // The title alone.
        QVERIFY(qAbs(out.right() - device.TextsEqual(QStringLiteral("T:"))[0].rect.right()) <= 2);
        QVERIFY(device.OfKind(PaintRecord::Line).isEmpty());
    }
}

void TestSpectrumReport::degenerateDevicesTerminate_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("paged");
    QTest::newRow("empty") << QSize(0, 0) << true;
    QTest::newRow("one pixel") << QSize(1, 1) << true;
    QTest::newRow("narrow and tall") << QSize(300, 20000) << true;
    QTest::newRow("wide and flat") << QSize(20000, 300) << false;
    QTest::newRow("small page") << QSize(700, 900) << true;
}

// The main question is whether printing ends at all when nothing fits. Lines are still expected
// once each, wherever they land, because the device records items outside its own area.
void TestSpectrumReport::degenerateDevicesTerminate()
{
    QFETCH(QSize, size);
    QFETCH(bool, paged);
    QSpectrumWidget view;
    RedMap(view.resultMap);
    view.showMap = true;
    RecordingPaintDevice device(size, kDpi, paged);
    const QStringList results = Table(QStringLiteral("res"), 40);
    const QStringList settings = Table(QStringLiteral("set"), 40);
    QVERIFY(view.PrintReport(&device, QStringLiteral("r"), &results, &settings, QStringLiteral("f"),
                             true));
    VerifyEachLineOnce(device, results);
    VerifyEachLineOnce(device, settings);
    // At most a page per line and table (a block holds at least one line).
    QVERIFY(device.Page() <= results.size() + settings.size());
    QVERIFY(!view.printMode);
}

// The large logo is 500 high unless that makes it wider than 1500: 1000 x 200 would become 2500 x
// 500, so it is held to 1500 x 300. At 150 high the small one is 750 wide and needs no cut. An
// invalid size stands for no logo expected.
void TestSpectrumReport::logo_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("big");
    QTest::addColumn<QSize>("small");
    QTest::newRow("landscape") << QSize(800, 400) << QSize(1000, 500) << QSize(300, 150);
    QTest::newRow("wider than 1500 at 500 high")
        << QSize(1000, 200) << QSize(1500, 300) << QSize(750, 150);
    // Scaled to the height first this would be 2.5 million pixels wide.
    QTest::newRow("a line") << QSize(20000, 4) << QSize(1500, 0) << QSize(1500, 0);
    QTest::newRow("missing") << QSize() << QSize() << QSize();
    // No path: the embedded logo, when the resources have it.
    const QImage embedded(QStringLiteral(":/img/logo"));
    QTest::newRow("embedded") << QSize(0, 0)
                              << (embedded.isNull() ? QSize() : embedded.scaledToHeight(500).size())
                              << (embedded.isNull() ? QSize()
                                                    : embedded.scaledToHeight(150).size());
}

void TestSpectrumReport::logo()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, big);
    QFETCH(QSize, small);
    QTemporaryDir dir;
    QSpectrumWidget view;
    // Both special rows count as empty, but QSize() is invalid and QSize(0, 0) is valid. The first
    // selects a path without a file, the second an empty path and with it the embedded logo.
    if (picture.isEmpty())
        view.logoPath = picture.isValid() ? QString() : dir.filePath(QStringLiteral("no-logo.png"));
    else
        view.logoPath = WriteLogo(dir, picture);
    RecordingPaintDevice device(kA4, kDpi);
    QVERIFY(view.PrintReport(&device, QString(), nullptr, nullptr, QString(), false));
    const Layout l = Expected(kA4, kDpi, false, false);
    QVERIFY(!device.TextsEqual(kTitle).isEmpty()); // printing goes on

    const QList<PaintRecord> images = device.OfKind(PaintRecord::Image);
    if (!big.isValid()) {
        QVERIFY(images.isEmpty());
        return;
    }
    // For 20000 x 4 held to 1500 wide the height is 0.3, which rounds to 0, so there may be no
    // picture left to draw.
    if (big.height() == 0) {
        // Too flat to show as more than a line of pixels: nothing or a
        // picture no wider than the limit, never one that blows up.
        for (const PaintRecord &r : images)
            QVERIFY(r.sourceSize.width() <= 1500);
        return;
    }
    QCOMPARE(images.size(), 2);
    QCOMPARE(images[0].rect, QRectF(QPointF(l.w - 200 - big.width(), 100), QSizeF(big)));
    QCOMPARE(images[1].rect, QRectF(QPointF(l.w - 200 - small.width(), l.cut + 10), QSizeF(small)));
}

// Pages too small for the normal logo. At 72 dpi the room between the margins is 595 - 100 - 200 =
// 295 pixels, and on the strip a logo 500 high starting at 100 would end below the page's 500
// rows.
void TestSpectrumReport::logoStaysOnThePage_data()
{
    QTest::addColumn<QSize>("page");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("picture");
    QTest::newRow("A4 at 72 dpi, wide logo") << QSize(595, 842) << 72 << QSize(4000, 1000);
    QTest::newRow("A4 at 72 dpi, tall logo") << QSize(595, 842) << 72 << QSize(300, 3000);
    QTest::newRow("A5 at 150 dpi") << QSize(874, 1240) << 150 << QSize(2400, 1600);
    QTest::newRow("A4 at 300 dpi") << kA4 << kDpi << QSize(5000, 2500);
    QTest::newRow("low strip") << QSize(2480, 500) << kDpi << QSize(800, 400);
}

void TestSpectrumReport::logoStaysOnThePage()
{
    QFETCH(QSize, page);
    QFETCH(int, dpi);
    QFETCH(QSize, picture);
    QTemporaryDir dir;
    QSpectrumWidget view;
    view.logoPath = WriteLogo(dir, picture);
    QVERIFY(!view.logoPath.isEmpty());
    RecordingPaintDevice device(page, dpi);
    QVERIFY(view.PrintReport(&device, QString(), nullptr, nullptr, QString(), false));
    const QList<PaintRecord> images = device.OfKind(PaintRecord::Image);
    QCOMPARE(images.size(), 2);
    for (const PaintRecord &r : images) {
        // Whole, inside the margins and at its proportions: scaled down,
        // never cut off.
        QVERIFY2(r.rect.left() >= 100 && r.rect.right() <= page.width() - 200,
                 qPrintable(QStringLiteral("%1 wide at %2").arg(r.rect.width()).arg(r.rect.x())));
        // Equal sizes mean the picture was scaled before it was drawn, and that the whole of it is
        // shown.
        QCOMPARE(r.rect.size(), r.sourceSize);
        const double ratio = double(picture.width()) / picture.height();
        // Five percent allows for rounding to whole pixels, which weighs more the smaller the logo
        // gets.
        QVERIFY(qAbs(r.rect.width() / r.rect.height() - ratio) < 0.05 * ratio);
    }
    // The header's logo also keeps within the page's height (the second one
    // goes with the fixed distances of the layout below it).
    QVERIFY(images[0].rect.top() >= 0 && images[0].rect.bottom() <= page.height());
}

// The limit is 4096 * 4096 = 16777216 pixels, and one more column is already refused. 60000 *
// 60000 is 3.6 billion, more than a signed 32-bit number holds, so the count must not be made in
// an int.
void TestSpectrumReport::readLogo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("tooLarge"); // refused by its size, before decoding

    QTest::newRow("picture") << QStringLiteral("png") << QSize(640, 200) << true << false;
    // Only claimed: there are no pixels to decode, but the size lets it try.
    QTest::newRow("at the limit") << QStringLiteral("claimed") << QSize(4096, 4096) << false
                                  << false;
    QTest::newRow("more pixels than the limit")
        << QStringLiteral("claimed") << QSize(4097, 4096) << false << true;
    QTest::newRow("gigapixels") << QStringLiteral("claimed") << QSize(60000, 60000) << false
                                << true;
    QTest::newRow("text") << QStringLiteral("text") << QSize() << false << false;
    QTest::newRow("missing") << QStringLiteral("missing") << QSize() << false << false;
}

void TestSpectrumReport::readLogo()
{
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(bool, read);
    QFETCH(bool, tooLarge);
    QTemporaryDir dir;
    QString path;
    if (kind == QLatin1String("png")) {
        path = WriteLogo(dir, size);
    } else if (kind == QLatin1String("claimed")) {
        path = WriteClaimedPng(dir, size);
        // The forged header reads as that size, so the limit is what refuses.
        QCOMPARE(QImageReader(path).size(), size);
    } else if (kind == QLatin1String("text")) {
        path = dir.filePath(QStringLiteral("notes.png"));
        QFile file(path);
        // The file closes at the end of this branch, so the text is written out before ReadLogo
        // opens it.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("These are notes, not a picture.\n");
    } else {
        path = dir.filePath(QStringLiteral("gone.png"));
    }
    QVERIFY(!path.isEmpty());

    QString error;
    const QImage logo = QSpectrumWidget::ReadLogo(path, &error);
    QCOMPARE(!logo.isNull(), read);
    if (read) {
        QCOMPARE(logo.size(), size);
        return;
    }
    QVERIFY(!error.isEmpty());
    const QString large =
        QStringLiteral("too large (%1 x %2 pixels)").arg(size.width()).arg(size.height());
    // Compared both ways: the size message must be there for a refused size and absent for other
    // failures, such as the claimed picture that passes the limit and then fails to decode.
    QVERIFY2(error.contains(large) == tooLarge, qPrintable(error));

    // A report with it goes on without a logo.
    QSpectrumWidget view;
    view.logoPath = path;
    RecordingPaintDevice device(kA4, kDpi);
    QVERIFY(view.PrintReport(&device, QString(), nullptr, nullptr, QString(), false));
    QVERIFY(device.OfKind(PaintRecord::Image).isEmpty());
    QVERIFY(!device.TextsEqual(kTitle).isEmpty());
}

// Sets up a view as left by use on the screen, watches it during the printing through ProbeDevice,
// and then checks what the printing has put back.
void TestSpectrumReport::stateAroundPrinting()
{
    QSpectrumWidget view;
    view.resize(400, 300);
    view.grab(); // a screen paint: the last screen rectangle is 400 x 300
    RedMap(view.resultMap);
    view.showMap = true;
    // Zoomed in on purpose: the check below wants 1.0 afterwards, so printing resets the zoom and
    // does not return to the earlier one.
    view.resultMap.SetZoom(3.0);

    ProbeDevice device(kA4, &view);
    const QStringList settings = Table(QStringLiteral("set"), 3);
    QVERIFY(view.PrintReport(&device, QStringLiteral("r"), nullptr, &settings, QString(), true));
    // Without a single probe the two zero counts below would prove nothing.
    QVERIFY(device.probes > 0);
    QCOMPARE(device.printModeOff, 0);
    QCOMPARE(device.lockFree, 0);

    QVERIFY(!view.printMode);
    QCOMPARE(view.ValueScale().offset, 0);
    // The scale must again fit the 300 pixel high screen widget. If the page's scale had stayed,
    // values on the screen would be placed by the size of the paper.
    QCOMPARE(view.ValueScale().size, 300);
    QCOMPARE(view.resultMap.Zoom(), 1.0);
    QVERIFY(view.paintLock.tryLock());
    // Released at once, so the view is not left locked by the test.
    view.paintLock.unlock();
    // The map is printed (the logo resource may be missing).
    bool map = false;
    for (const PaintRecord &r : device.OfKind(PaintRecord::Image))
        map = map || r.sourceSize == QSizeF(view.resultMap.MapImage()->size());
    QVERIFY(map);
}

void TestSpectrumReport::nothingPrintedWithoutDeviceOrOffThread()
{
    QSpectrumWidget view;
    QVERIFY(!view.PrintReport(nullptr, QStringLiteral("r"), nullptr, nullptr, QString(), true));

    RecordingPaintDevice device(kA4, kDpi);
    // Starts as true, so that only a refusal by PrintReport can turn it to false. It is read after
    // the join, when the other thread is done with it.
    bool printed = true;
    std::thread other([&] {
        printed = view.PrintReport(&device, QStringLiteral("r"), nullptr, nullptr, QString(), true);
    });
    other.join();
    QVERIFY(!printed);
    QVERIFY(device.records.isEmpty());
    QVERIFY(!view.printMode);
    QVERIFY(view.paintLock.tryLock());
    view.paintLock.unlock();

    // A device that cannot be painted on.
    QImage none;
    // A null image makes QPainter::begin fail with a warning. This expects that warning, and the
    // test fails if it does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^QPainter::begin")));
    QVERIFY(!view.PrintReport(&none, QStringLiteral("r"), nullptr, nullptr, QString(), true));
    // The failed start must take the same way out as a finished report and leave print mode
    // behind.
    QVERIFY(!view.printMode);
}

void TestSpectrumReport::printsToPdf()
{
    QTemporaryDir dir;
    QSpectrumWidget view;
    RedMap(view.resultMap);
    view.showMap = true;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(dir.filePath(QStringLiteral("report.pdf")));
    const QStringList results = Table(QStringLiteral("res"), 20);
    const QStringList settings = Table(QStringLiteral("set"), 200);
    QVERIFY(view.PrintReport(&printer, QStringLiteral("r"), &results, &settings,
                             QStringLiteral("f"), true));
    QFile pdf(printer.outputFileName());
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    const int pages =
        bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") + bytes.count("/Type /Page/");
    QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));

    // A file that cannot be written is no report, and says why.
    QPrinter nowhere(QPrinter::HighResolution);
    nowhere.setOutputFormat(QPrinter::PdfFormat);
    nowhere.setOutputFileName(dir.filePath(QStringLiteral("missing/folder/report.pdf")));
    QString error;
    QVERIFY(!view.PrintReport(&nowhere, QStringLiteral("r"), nullptr, nullptr, QString(), true,
                              &error));
    // The system's own reason is passed on, here for a folder that does not exist; no folder or
    // file may be made in the attempt.
    QCOMPARE(error, QStringLiteral("No such file or directory"));
    QVERIFY(!QFile::exists(nowhere.outputFileName()));
}

// The fault picks how the second report is made to fail, and the reason is the system's message
// expected in the error text.
void TestSpectrumReport::printedFileWholeOrNotAtAll_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    // The file size cap stands for a full disk the way root feels one too.
    QTest::newRow("disk full while printing") << "full"
                                              << "File too large";
    QTest::newRow("no room beside the file") << "create"
                                             << "No space left on device";
    QTest::newRow("not put in place") << "rename"
                                      << "No space left on device";
}

void TestSpectrumReport::printedFileWholeOrNotAtAll()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    // Cap on the file size in the "full" row. It must be smaller than the finished report, or the
    // cap would not be reached; the size of the first report is checked for that.
    constexpr qint64 kRoom = 4096;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QSpectrumWidget view;
    RedMap(view.resultMap);
    view.showMap = true;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(path);
    const QStringList results = Table(QStringLiteral("res"), 5);
    // What the folder may hold after either report. Hidden files are listed too, so a leftover
    // working file is noticed.
    const QStringList onlyTheReport{QStringLiteral("report.pdf")};

    // Over an earlier file: the new report in its place, nothing beside it.
    {
        QFile earlier(path);
        // The scope closes this file before the printing starts. The 7 is the length of the text,
        // so a short write fails here.
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier") == 7);
    }
    QString error;
    QVERIFY2(view.PrintReport(&printer, QStringLiteral("Lot 7 washed"), &results, nullptr,
                              QString(), true, &error),
             qPrintable(error));
    // The printer is the caller's: it must still name the requested file, whatever name was used
    // while printing.
    QCOMPARE(printer.outputFileName(), path);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), onlyTheReport);
    const QString text = PdfPages(path).join(QString());
    QVERIFY2(text.contains(kTitle) && text.contains(QStringLiteral("Lot 7 washed")),
             qPrintable(text));
    QFile printed(path);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    const QByteArray before = printed.readAll();
    printed.close();
    QVERIFY2(before.size() > kRoom, qPrintable(QString::number(before.size())));

    // A report that cannot get into the file whole leaves the earlier one.
    bool done = true;
    {
        // Created only in the row that needs it. Cap and file operations both end with this scope,
        // so the checks that follow run with files working normally again.
        std::optional<CFileSizeLimit> cap;
        CFaultyFileOps ops;
        if (fault == QLatin1String("full"))
            cap.emplace(kRoom);
        else if (fault == QLatin1String("create"))
            ops.SetFull(true);
        else
            ops.Arm(CFaultyFileOps::EFault::FailOne, 2);
        // The remarks differ from the first report's, and the same error string is used again, so
        // the reason found in it below comes from this call.
        done = view.PrintReport(&printer, QStringLiteral("Lot 8 washed"), &results, nullptr,
                                QString(), true, &error);
    }
    QVERIFY(!done);
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(!view.printMode);
    QCOMPARE(printer.outputFileName(), path);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    // Byte for byte the first report: neither cut short nor partly overwritten by the second.
    QVERIFY(printed.readAll() == before);
    printed.close();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), onlyTheReport);
}

#include "tst_spectrumreport.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestSpectrumReport)
