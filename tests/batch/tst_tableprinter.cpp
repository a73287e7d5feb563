// The table printer: argument checks before anything is drawn, rows over
// pages without loss or repetition (read back from a PDF with pdftotext),
// the page callback once per page at the page origin, hidden columns, words
// kept whole in columns made wide enough for them, and pages on which rows
// never fit.
#include "batch/tableprinter.h"
#include "tests/support/pdftext.h"
#include "tests/support/pdfwords.h"

#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// Records each page callback: where the painter's origin was.
class RecordingPagePrepare : public PagePrepare
{
public:
    void PreparePage(QPainter *painter) override
    {
        // dx() and dy() are the translation part of the painter's transform when the callback
        // runs. A page prepared while the painter is still moved to some row or cell would record
        // that offset instead of (0, 0).
        origins.append(QPointF(painter->transform().dx(), painter->transform().dy()));
        painter->setPen(Qt::red); // must not leak into the table
    }
    // One entry per callback, in call order, so the size doubles as the number of pages begun, and
    // an empty list shows that no page was prepared.
    QList<QPointF> origins;
};

// Each cell gets a text found nowhere else in the model: prefix, row, "x", column, so prefix "r"
// at row 12, column 2 gives "r12x2". Tests can therefore count a single cell in the extracted
// text. The model owns the items made here. With zero columns the inner loop does nothing and the
// model stays without cells.
void FillModel(QStandardItemModel &model, int rows, int columns, const QString &prefix)
{
    model.setRowCount(rows);
    model.setColumnCount(columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("%1%2x%3").arg(prefix).arg(r).arg(c)));
}


// The top of the first word on each page, in PDF points.
QVector<double> FirstWordTops(const QString &path)
{
    QProcess p;
    // "-bbox" makes pdftotext write each word with its box as markup, and the final "-" sends that
    // to standard output instead of a file. If the tool cannot start, runs over a minute or
    // reports an error, the result is an empty list, which callers notice by comparing its size
    // with the page count.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression word(QStringLiteral("<word [^>]*yMin=\"([0-9.]+)\""));
    QVector<double> tops;
    const QStringList pages = html.split(QStringLiteral("<page "));
    // Starts at 1 because the piece before the first "<page " is the document's head, not a page.
    for (int i = 1; i < pages.size(); ++i) {
        const QRegularExpressionMatch m = word.match(pages.at(i));
        // A page without words still gets an entry, -1, so that index i stays the i-th page.
        tops.append(m.hasMatch() ? m.captured(1).toDouble() : -1.0);
    }
    return tops;
}

int Occurrences(const QStringList &pages, const QString &word)
{
    // The word boundaries keep "r1x1" from being counted inside "r11x1" or "r1x10", and escape()
    // makes the full stop in "0.25" match only a full stop. Each page is searched by itself, so a
    // word cannot be pieced together from the end of one page and the start of the next.
    const QRegularExpression re(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(word)));
    int n = 0;
    for (const QString &page : pages) {
        auto it = re.globalMatch(page);
        while (it.hasNext()) {
            it.next();
            ++n;
        }
    }
    return n;
}

} // namespace

// Each printing test writes a PDF into the shared temporary directory, ends the painter, and then
// checks the finished file by its text or word boxes. A slot ending in _data supplies the rows for
// the slot of the same name, which runs once per row.
class TestTablePrinter : public QObject
{
    Q_OBJECT

private slots:
    // A failure here keeps the other tests from running, as they would have nowhere to write.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void refusals_data();
    void refusals();
    void inactivePainter();
    void rowsOverPages();
    void hiddenColumnAndNoHeaders();
    void headerOnly();
    void numbersInEveryDigit();
    void wordsStayWhole_data();
    void wordsStayWhole();
    void wordWiderThanThePage();
    void rowsThatNeverFit_data();
    void rowsThatNeverFit();

private:
    // Call this before a painter begins on the printer, since format, file name and page layout
    // have to be settled by then. A4 less 10 mm on each side leaves 190 x 277 mm, about 718 x 1047
    // pixels at 96 dpi.
    void SetUpPrinter(QPrinter &printer, const QString &name)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_dir.filePath(name));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    }
    // Removed with its contents when the test object is destroyed. Rows of one data-driven test
    // reuse the same file name, so each overwrites the PDF of the row before.
    QTemporaryDir m_dir;
};

// Each row is built to pass the checks that would report a different error, so that the expected
// message is the one to appear. A headerCount of 0 means printing without headers and is no
// mismatch.
void TestTablePrinter::refusals_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QVector<int>>("stretch");
    QTest::addColumn<int>("headerCount");
    QTest::addColumn<int>("marginLeftRight");
    QTest::addColumn<QString>("error");
    const QVector<int> ones13(13, 1);
    QTest::newRow("stretch count") << 13 << QVector<int>(12, 1) << 0 << 0
                                   << "Different columns count in model and in columnStretch";
    QTest::newRow("header count") << 13 << ones13 << 12 << 0
                                  << "Different columns count in model and in headers";
    // Margins of 5000 on both sides take far more than the roughly 718 pixels available.
    QTest::newRow("no width") << 3 << QVector<int>{1, 1, 1} << 3 << 5000 << "wrong table width";
    // No columns and no stretches agree in number, so the count check passes and the empty stretch
    // itself is refused.
    QTest::newRow("empty stretch") << 0 << QVector<int>() << 0 << 0 << "wrong stretch";
    // The reported column counts from zero and is the first negative one: index 4, not 5. The sum
    // is also negative (4 - 2 - 3 = -1), yet the message names the column instead of the plain
    // "wrong stretch".
    QTest::newRow("negative stretch") << 6 << QVector<int>{1, 1, 1, 1, -2, -3} << 6 << 0
                                      << "wrong column stretch, columnt: 4 stretch: -2";
    // A single zero merely hides its column; only when all are zero is nothing left to share the
    // width.
    QTest::newRow("zero sum") << 3 << QVector<int>{0, 0, 0} << 0 << 0 << "wrong stretch";
}

void TestTablePrinter::refusals()
{
    QFETCH(int, columns);
    QFETCH(QVector<int>, stretch);
    QFETCH(int, headerCount);
    QFETCH(int, marginLeftRight);
    QFETCH(QString, error);
    QStandardItemModel model;
    FillModel(model, 4, columns, QStringLiteral("c"));
    QPrinter printer(QPrinter::ScreenResolution);
    SetUpPrinter(printer, QStringLiteral("refused.pdf"));
    // The painter is active here, so the refusal comes from the arguments. It is declared after
    // the printer and so destroyed before it, even when a failing check returns early.
    QPainter painter(&printer);
    CTablePrinter table(&painter, &printer);
    QCOMPARE(table.LastError(), QStringLiteral("No error"));
    RecordingPagePrepare prepare;
    table.SetPagePrepare(&prepare);
    table.SetPageMargin(marginLeftRight, marginLeftRight, 0, 0, 0);
    QVERIFY(!table.PrintTable(&model, stretch, QVector<QString>(headerCount, QStringLiteral("H"))));
    QCOMPARE(table.LastError(), error);
    QVERIFY(prepare.origins.isEmpty()); // nothing drawn
    painter.end();
}

void TestTablePrinter::inactivePainter()
{
    QStandardItemModel model;
    FillModel(model, 2, 2, QStringLiteral("c"));
    QPrinter printer(QPrinter::ScreenResolution);
    SetUpPrinter(printer, QStringLiteral("inactive.pdf"));
    // No device is given, so the painter stays inactive until begin() below.
    QPainter painter;
    CTablePrinter table(&painter, &printer);
    QVERIFY(!table.PrintTable(&model, {1, 1}));
    QCOMPARE(table.LastError(), QStringLiteral("painter.isActive() == false"));
    // The error stays after a later success.
    QVERIFY(painter.begin(&printer));
    QVERIFY(table.PrintTable(&model, {1, 1}));
    // The return value alone therefore tells whether a call succeeded; the text is worth reading
    // only after a false.
    QCOMPARE(table.LastError(), QStringLiteral("painter.isActive() == false"));
    painter.end();
}

void TestTablePrinter::rowsOverPages()
{
    QStandardItemModel model;
    FillModel(model, 60, 3, QStringLiteral("r"));
    const QString path = m_dir.filePath(QStringLiteral("sixty.pdf"));
    QPrinter printer(QPrinter::ScreenResolution);
    SetUpPrinter(printer, QStringLiteral("sixty.pdf"));
    QPainter painter(&printer);
    CTablePrinter table(&painter, &printer);
    RecordingPagePrepare prepare;
    table.SetPagePrepare(&prepare);
    // Starting the first page at 580 leaves about 467 of its 1047 pixels. Sixty rows would need to
    // be under 8 pixels high to fit there, so a page break is certain.
    table.SetPageMargin(0, 0, 50, 20, 580);
    QVERIFY(table.PrintTable(&model, {1, 2, 1}, {QStringLiteral("First"), QStringLiteral("Second"),
                                                  QStringLiteral("Third")}));
    // The PDF is complete only once the painter has ended, so reading it has to wait until here.
    QVERIFY(painter.end());

    const QStringList pages = PdfPages(path);
    // Also guards tops.at(1) further down, which needs a second page.
    QVERIFY2(pages.size() >= 2, qPrintable(pages.join(QStringLiteral("\n----\n"))));
    // Every cell exactly once; the header row only on the first page.
    for (int r = 0; r < 60; ++r)
        for (int c = 0; c < 3; ++c)
            QCOMPARE(Occurrences(pages, QStringLiteral("r%1x%2").arg(r).arg(c)), 1);
    QCOMPARE(Occurrences(pages, QStringLiteral("Second")), 1);
    QVERIFY(pages.first().contains(QStringLiteral("Second")));
    // Rows in order across the break.
    const QString all = pages.join(QString());
    // A plain substring search is enough: the leading "r" and the one-digit column keep "r1x0"
    // from matching inside "r11x0". That no cell is missing was checked above, so indexOf() does
    // not return -1.
    for (int r = 1; r < 60; ++r)
        QVERIFY(all.indexOf(QStringLiteral("r%1x0").arg(r - 1)) < all.indexOf(QStringLiteral("r%1x0").arg(r)));
    // The first page's table starts at 580, the later pages' at 50
    // (printer pixels at 96 dpi: 3/4 of a PDF point).
    const QVector<double> tops = FirstWordTops(path);
    QCOMPARE(tops.size(), pages.size());
    // 580 - 50 = 530 pixels, or 397.5 points. Taking the difference of the two tops cancels the
    // paper margin, which is the same on both pages.
    QVERIFY2(qAbs((tops.at(0) - tops.at(1)) / 0.75 - 530.0) < 1.0,
             qPrintable(QStringLiteral("%1 %2").arg(tops.at(0)).arg(tops.at(1))));
    // One callback per page, each at the page origin.
    QCOMPARE(prepare.origins.size(), pages.size());
    for (const QPointF &o : prepare.origins)
        QCOMPARE(o, QPointF(0, 0));
}

void TestTablePrinter::hiddenColumnAndNoHeaders()
{
    QStandardItemModel model;
    FillModel(model, 5, 3, QStringLiteral("h"));
    const QString path = m_dir.filePath(QStringLiteral("hidden.pdf"));
    QPrinter printer(QPrinter::ScreenResolution);
    SetUpPrinter(printer, QStringLiteral("hidden.pdf"));
    QPainter painter(&printer);
    CTablePrinter table(&painter, &printer);
    // Stretch 0 hides column 0, and the other two share the width. Leaving out the headers
    // argument prints the rows alone.
    QVERIFY(table.PrintTable(&model, {0, 1, 1}));
    QVERIFY(painter.end());
    const QStringList pages = PdfPages(path);
    QCOMPARE(pages.size(), 1);
    for (int r = 0; r < 5; ++r) {
        QCOMPARE(Occurrences(pages, QStringLiteral("h%1x0").arg(r)), 0);
        QCOMPARE(Occurrences(pages, QStringLiteral("h%1x1").arg(r)), 1);
        QCOMPARE(Occurrences(pages, QStringLiteral("h%1x2").arg(r)), 1);
    }
}

void TestTablePrinter::headerOnly()
{
    // No rows but two columns: the headers alone must still make a page.
    QStandardItemModel model(0, 2);
    const QString path = m_dir.filePath(QStringLiteral("header.pdf"));
    QPrinter printer(QPrinter::ScreenResolution);
    SetUpPrinter(printer, QStringLiteral("header.pdf"));
    QPainter painter(&printer);
    CTablePrinter table(&painter, &printer);
    QVERIFY(table.PrintTable(&model, {1, 1}, {QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    QVERIFY(painter.end());
    const QStringList pages = PdfPages(path);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(Occurrences(pages, QStringLiteral("Alpha")), 1);
    QCOMPARE(Occurrences(pages, QStringLiteral("Beta")), 1);
}

// A number cell prints every digit: a million is not "1e+06".
void TestTablePrinter::numbersInEveryDigit()
{
    QStandardItemModel model(1, 3);
    // The values are stored as doubles, not strings, so turning them into text is left to the
    // printing. With six significant digits the second would come out as 1.23457e+06.
    model.setData(model.index(0, 0), 1000000.0);
    model.setData(model.index(0, 1), 1234567.5);
    model.setData(model.index(0, 2), 0.25);
    const QString path = m_dir.filePath(QStringLiteral("numbers.pdf"));
    QPrinter printer(QPrinter::ScreenResolution);
    SetUpPrinter(printer, QStringLiteral("numbers.pdf"));
    QPainter painter(&printer);
    CTablePrinter table(&painter, &printer);
    QVERIFY(table.PrintTable(&model, {1, 1, 1}));
    QVERIFY(painter.end());
    const QStringList pages = PdfPages(path);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(Occurrences(pages, QStringLiteral("1000000")), 1);
    QCOMPARE(Occurrences(pages, QStringLiteral("1234567.5")), 1);
    QCOMPARE(Occurrences(pages, QStringLiteral("0.25")), 1);
    QVERIFY2(!pages.first().contains(QStringLiteral("e+")), qPrintable(pages.first()));
}

void TestTablePrinter::wordsStayWhole_data()
{
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QStringList>("cells"); // of one row
    QTest::addColumn<QVector<int>>("stretch");
    QTest::addColumn<double>("points");
    const QString longWord(40, QLatin1Char('W'));
    // The printable width is about 539 points, so an equal quarter is about 135. Forty W's would
    // fit only if each were under 3.4 points wide, far too narrow at 10 points. The two empty
    // cells add no expected words.
    QTest::newRow("word wider than its column")
        << QStringList() << QStringList{longWord, QStringLiteral("next"), QString(), QString()}
        << QVector<int>{1, 1, 1, 1} << 10.0;
    // Full stops and hyphens are no place for a break either.
    QTest::newRow("numbers and hyphens")
        << QStringList{QStringLiteral("Type"), QStringLiteral("Average %"), QStringLiteral("x")}
        << QStringList{QStringLiteral("PE-LD terephthalate-based"), QStringLiteral("1234.5678"),
                       QStringLiteral("rest")}
        << QVector<int>{1, 1, 40} << 10.0;
    // The statistics' thirteen headers and a long name: wider than the page
    // at 8 points, so the font gets smaller.
    QTest::newRow("statistics headers")
        << QStringList{"Type",
                       "Correction",
                       "CounterSum",
                       "AverageSum",
                       "MinSum",
                       "MaxSum",
                       "StdDevSum",
                       "Counter %",
                       "Average %",
                       "Min %",
                       "Max %",
                       "StdDev %",
                       QStringLiteral("Overall\t%")}
        << QStringList{QStringLiteral("Polyethylene terephthalate and polystyrene mix"),
                       "1.0000",
                       "120",
                       "60",
                       "60",
                       "60",
                       "0.0000",
                       "120.0000",
                       "60.0000",
                       "60.0000",
                       "60.0000",
                       "0.0000",
                       "60.0000"}
        << QVector<int>{15, 23, 15, 15, 15, 15, 23, 23, 23, 23, 23, 23, 23} << 8.0;
}

// Lines break between words only: a column too narrow for its widest word
// gets wider, the others give up the room, and every word is printed whole
// inside the table without running over another.
void TestTablePrinter::wordsStayWhole()
{
    QFETCH(QStringList, headers);
    QFETCH(QStringList, cells);
    QFETCH(QVector<int>, stretch);
    QFETCH(double, points);
    QStandardItemModel model(1, cells.size());
    for (int c = 0; c < cells.size(); ++c)
        model.setItem(0, c, new QStandardItem(cells.at(c)));
    const QString path = m_dir.filePath(QStringLiteral("words.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, QStringLiteral("words.pdf"));
    // A fixed resolution, set before the painter begins, keeps the layout from depending on the
    // printer's default.
    printer.setResolution(600);
    QPainter painter(&printer);
    CTablePrinter table(&painter, &printer);
    QFont font = painter.font();
    font.setPointSizeF(points);
    table.SetHeadersFont(font);
    table.SetContentFont(font);
    QVERIFY(table.PrintTable(&model, stretch, QVector<QString>(headers.begin(), headers.end())));
    QVERIFY(painter.end());

    const QVector<PdfPageWords> pages = PdfWords(path);
    QCOMPARE(pages.size(), 1);
    // In points, like the word boxes: about 28 to 567 across. The half point allowed below absorbs
    // rounding to whole points.
    const QRectF printable = printer.pageLayout().paintRectPoints();
    QStringList expected;
    // Splitting at any white space makes two words of "Overall\t%", and "Average %" likewise.
    for (const QString &text : headers + cells)
        expected += text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList printed;
    for (const PdfWord &word : pages.first().words) {
        printed << word.text;
        QVERIFY2(word.box.left() >= printable.left() - 0.5
                     && word.box.right() <= printable.right() + 0.5,
                 qPrintable(QStringLiteral("%1 at %2 .. %3")
                                .arg(word.text)
                                .arg(word.box.left())
                                .arg(word.box.right())));
    }
    // Extraction order depends on how the cells wrap, so both lists are sorted. Repeats still
    // count: "60" stands in three cells and must be printed three times, and a word broken in two
    // would leave pieces that match nothing.
    std::sort(expected.begin(), expected.end());
    std::sort(printed.begin(), printed.end());
    QCOMPARE(printed, expected);
    const QStringList overlaps = PdfOverlappingWords(pages.first());
    QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QLatin1Char('\n'))));
}

void TestTablePrinter::wordWiderThanThePage()
{
    // Not even at the smallest font does it fit the table: it goes on in
    // the lines below instead of being cut off at the cell's edge.
    const QString word(400, QLatin1Char('W'));
    QStandardItemModel model(1, 4);
    model.setItem(0, 0, new QStandardItem(word));
    model.setItem(0, 1, new QStandardItem(QStringLiteral("next")));
    const QString path = m_dir.filePath(QStringLiteral("word.pdf"));
    QPrinter printer(QPrinter::ScreenResolution);
    SetUpPrinter(printer, QStringLiteral("word.pdf"));
    QPainter painter(&printer);
    CTablePrinter table(&painter, &printer);
    QVERIFY(table.PrintTable(&model, {1, 1, 1, 1}));
    QVERIFY(painter.end());
    const QString text = PdfPages(path).join(QString());
    // The unbroken word must be absent, which proves it was split, while the count of 400 proves
    // that no letter was lost or repeated at the splits. "next" has no capital W to disturb the
    // count.
    QVERIFY2(!text.contains(word), qPrintable(text));
    QCOMPARE(text.count(QLatin1Char('W')), 400);
    QVERIFY(text.contains(QStringLiteral("next")));
    const QVector<PdfPageWords> pages = PdfWords(path);
    QCOMPARE(pages.size(), 1);
    const QRectF printable = printer.pageLayout().paintRectPoints();
    // Only the right edge is checked, as that is where an overlong word would run out.
    for (const PdfWord &w : pages.first().words)
        QVERIFY2(w.box.right() <= printable.right() + 0.5, qPrintable(w.text));
}

void TestTablePrinter::rowsThatNeverFit_data()
{
    QTest::addColumn<int>("viewportHeight");
    QTest::addColumn<int>("textLines");
    // A row taller than any page, and a page with no height at all: each row
    // goes on a page of its own and printing ends.
    QTest::newRow("row taller than a page") << -1 << 400;
    QTest::newRow("zero-height page") << 0 << 1;
}

void TestTablePrinter::rowsThatNeverFit()
{
    QFETCH(int, viewportHeight);
    QFETCH(int, textLines);
    QStandardItemModel model;
    FillModel(model, 4, 2, QStringLiteral("t"));
    QStringList lines;
    for (int i = 0; i < textLines; ++i)
        lines << QStringLiteral("line");
    // Only column 1 is replaced; column 0 keeps "t0x0" to "t3x0", by which the rows are recognised
    // at the end.
    for (int r = 0; r < 4; ++r)
        model.item(r, 1)->setText(lines.join(QLatin1Char('\n')));
    const QString path = m_dir.filePath(QStringLiteral("never.pdf"));
    QPrinter printer(QPrinter::ScreenResolution);
    SetUpPrinter(printer, QStringLiteral("never.pdf"));
    QPainter painter(&printer);
    if (viewportHeight >= 0)
        painter.setViewport(QRect(0, 0, painter.viewport().width(), viewportHeight));
    CTablePrinter table(&painter, &printer);
    // Leaves 250 pixels for each of the 400 lines, so this limit does not bring the row down to a
    // height that fits.
    table.SetMaxRowHeight(100000);
    RecordingPagePrepare prepare;
    table.SetPagePrepare(&prepare);
    QVERIFY(table.PrintTable(&model, {1, 1}));
    QVERIFY(painter.end());
    // One page per row, no empty page between them.
    QCOMPARE(prepare.origins.size(), 4);
    const QStringList pages = PdfPages(path);
    QCOMPARE(pages.size(), 4);
    // A page without height squeezes its text to nothing; the tall rows
    // stay readable, one on each page.
    if (viewportHeight < 0) {
        // Page r must hold row r, so this checks the order as well as the presence of the rows.
        for (int r = 0; r < 4; ++r)
            QVERIFY(pages.at(r).contains(QStringLiteral("t%1x0").arg(r)));
    }
}

#include "tst_tableprinter.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestTablePrinter)
