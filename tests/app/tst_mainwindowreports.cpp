// Reports and receipts of the main window: the receipt as device control 5
// to a scripted device, the texts read from the result table and the scan
// settings, the remarks each action remembers, the printed report through
// the print dialog into a PDF, failed prints (the earlier file kept when
// the disk fills), the logo choice and the keyboard's print request, and
// the printed page read back from the PDF.
#include "app/receipttext.h"
#include "core/spectrum.h"
#include "dialogs/printersource.h"
#include "dialogs/selectlogodlg.h"
#include "tests/app/linkedwindow.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/identification/netfixture.h"
#include "tests/support/pdfwords.h"
#include "tests/support/widgets/modaldriver.h"
#include "ui_mainwindow.h"
#include "view/spectrumwidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <algorithm>
#include <optional>

namespace ZERAK_TEST_UNIT {

using linkedwindow::CLinkedWindow;
using linkedwindow::NoDeviceWarnings;

namespace {

// Prints every report into PDF files of a temporary folder (or of the
// folders a test names).
class PdfPrinters : public CPrinterSource
{
public:
    // The paths are set before the source is installed, so a printer asked for at any time has a
    // file name.
    PdfPrinters()
    {
        dialogPdf = dir.filePath(QStringLiteral("report.pdf"));
        remotePdf = dir.filePath(QStringLiteral("remote.pdf"));
        CPrinterSource::Install(this);
    }
    // The installed pointer refers to this object, so it has to be cleared before the object goes
    // away.
    ~PdfPrinters() override { CPrinterSource::Install(nullptr); }

    std::unique_ptr<QPagedPaintDevice> CreateReportPrinter() override
    {
        ++remoteCreated;
        return Pdf(remotePdf);
    }
    // Dialog prints and remote prints have their own file and their own counter, so a test can
    // tell which of the two ways a report took.
    std::unique_ptr<QPrinter> CreateDialogPrinter() override
    {
        ++dialogCreated;
        return Pdf(dialogPdf);
    }

    // The conditions run left to right and stop at the first failure, so a missing file gives
    // false without a read. The size limit rejects a file that has little more than its header.
    static bool IsPdf(const QString &path)
    {
        QFile pdf(path);
        return pdf.open(QIODevice::ReadOnly) && pdf.read(5) == "%PDF-" && pdf.size() > 1000;
    }

    QTemporaryDir dir;
    // The paths are read when a printer is created, not when the source is installed. A test may
    // change them up to the moment it prints, as the failed prints do.
    QString dialogPdf;
    QString remotePdf;
    int dialogCreated = 0;
    int remoteCreated = 0;

private:
    static std::unique_ptr<QPrinter> Pdf(const QString &path)
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        return printer;
    }
};

// A counted material on the window's detector.
void AddMaterial(MainWindow &w, int id, const QString &name, int count, bool active)
{
    // The result table is not refreshed here. Callers add their materials, set the colours and
    // then call UpdateResultView(true) once.
    auto *m = new CMaterial;
    m->id = id;
    m->name = name;
    m->runCount = quint32(count);
    m->active = active;
    w.NetworkDetector().AddMaterial(m);
}

// Three materials in the result table: two counted ones and one switched
// off, two of them in colours of their own.
void FillResults(MainWindow &w)
{
    // The percentages expected in the tests follow from these counts. The active ones add up to 3
    // + 1 = 4, so PP has 75 % and PE-HD-X 25 %. PS is switched off: it keeps its counter of 2 but
    // is left out of the sum and shows 0 %.
    AddMaterial(w, 901, QStringLiteral("PP"), 3, true);
    AddMaterial(w, 902, QStringLiteral("PE-HD-X"), 1, true);
    AddMaterial(w, 903, QStringLiteral("PS"), 2, false);
    // Material 902 gets no colour here, so a test that needs one for it sets it on the table items
    // itself.
    w.SetMaterialColor(901, QColor(52, 101, 164));
    w.SetMaterialColor(903, QColor(204, 0, 0));
    w.UpdateResultView(true);
}

// The rows of the result table whose name is one of names, as
// (row, name) in table order.
QList<int> RowsNamed(MainWindow &w, const QStringList &names)
{
    QList<int> rows;
    const QTableWidget *table = w.Form()->resultTable;
    for (int r = 0; r < table->rowCount(); ++r) {
        // A cell that was never filled has no item, so the pointer is tested before its text is
        // read.
        if (table->item(r, 1) && names.contains(table->item(r, 1)->text()))
            rows << r;
    }
    return rows;
}

// Picks the questions of one kind from the log and keeps their order, so index 1 is the second
// question of that kind whatever was asked in between. The receipt's remarks are logged as "text",
// the report's as "textoption".
QList<ScriptedUi::Question> Asked(const ScriptedUi &ui, const QString &kind)
{
    QList<ScriptedUi::Question> out;
    for (const ScriptedUi::Question &q : ui.questions) {
        if (q.kind == kind)
            out << q;
    }
    return out;
}

// The receipt the window builds now (the date moves with the clock).
QString Receipt(MainWindow &w, const QString &remarks)
{
    // Uses the window's own builder and CReceiptText::Join. Comparing a sent frame with this shows
    // that the right text was sent, but not that its layout is right; the tests check the layout
    // against literal lines.
    QString header, rows, date, settings;
    w.BuildReceiptText(header, rows, date, settings);
    return CReceiptText::Join(header, rows, date, settings, remarks);
}

// Returns the full path of the picture written, or an empty string when saving fails. An empty
// path would look like the choice of no logo, so a caller that depends on the file has to notice
// it.
QString WriteLogo(const QString &folder, const QString &name)
{
    QImage logo(QSize(300, 120), QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    const QString path = QDir(folder).filePath(name);
    return logo.save(path, "PNG") ? path : QString();
}

// Builds the answer to the logo dialog: it notes the path the dialog opened with in shown, enters
// type and then confirms or cancels. shown is written when the dialog runs, so it must still exist
// then. For another dialog, or one without the path field, it returns Rejected and leaves shown
// untouched, which the caller's comparison with the earlier path then reveals.
std::function<int(QDialog *)> LogoDialog(QString *shown, const QString &type, bool ok)
{
    return [shown, type, ok](QDialog *d) {
        auto *dlg = qobject_cast<CSelectLogoDlg *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("logoPath"));
        if (!edit)
            return int(QDialog::Rejected);
        *shown = edit->text();
        edit->setText(type);
        // The value returned is the one the dialog holds after the call, not one worked out from
        // ok.
        ok ? dlg->accept() : dlg->reject();
        return dlg->result();
    };
}

// Materials with long names in colours of their own, for a full page.
struct SPrintedMaterial
{
    int id;
    QString name;
    int count;
    // Has to differ from the colours of the other materials, because the tests find a swatch or a
    // map cell by its exact colour.
    QColor colour;
};

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. Its names run from one to five words and its counts from one to four digits, which puts
// both narrow and wide entries into the columns. No two counts are equal.
const QVector<SPrintedMaterial> &PrintedMaterials()
{
    static const QVector<SPrintedMaterial> materials{
        {911, QStringLiteral("Polyethylene terephthalate glycol-modified"), 37, QColor(204, 0, 0)},
        {912, QStringLiteral("Acrylonitrile butadiene styrene, flame retarded"), 25,
         QColor(0, 150, 0)},
        {913, QStringLiteral("PP"), 1000, QColor(32, 74, 220)},
        {914, QStringLiteral("Polyvinyl chloride (plasticised, grey)"), 12, QColor(230, 140, 0)},
        {915, QStringLiteral("PE-HD"), 3, QColor(160, 0, 200)},
    };
    return materials;
}

// The boxes of a phrase's words set on one line, left to right, the first
// below under; empty when the phrase is not on the page.
QVector<QRectF> Phrase(const QVector<PdfWord> &words, const QString &phrase, double under = -1)
{
    // A phrase is cut at its blanks and each part has to equal a whole word of the page. "Remarks:
    // sample-0" therefore needs the two words "Remarks:" and "sample-0"; a longer word that merely
    // begins with a part does not match.
    const QStringList parts = phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const PdfWord &first : words) {
        // The comparison is strict: a word whose top equals under is skipped. The default of -1
        // still admits a word at the very top of the page, where top is 0.
        if (parts.isEmpty() || first.text != parts.first() || first.box.top() <= under)
            continue;
        QVector<QRectF> boxes{first.box};
        for (int i = 1; i < parts.size(); ++i) {
            // Looks for the nearest match to the right of the last box on the same line, with less
            // than one point of difference in height. Taking the nearest matters when a word
            // occurs twice on a line, because the farther one would skip over text in between.
            const PdfWord *next = nullptr;
            for (const PdfWord &w : words) {
                if (w.text == parts[i] && qAbs(w.box.top() - first.box.top()) < 1.0
                    && w.box.left() >= boxes.last().right()
                    && (!next || w.box.left() < next->box.left()))
                    next = &w;
            }
            // The phrase is broken off here, so boxes stays shorter than parts and the search goes
            // on with the next word that could start it.
            if (!next)
                break;
            boxes << next->box;
        }
        if (boxes.size() == parts.size())
            return boxes;
    }
    // An empty phrase also ends here, since the loop above skips every word when there are no
    // parts.
    return {};
}

// The smallest rectangle around the boxes. Uniting with a null rectangle gives the other one, so
// the empty start value adds no corner at the origin; an empty list gives a null rectangle.
QRectF Span(const QVector<QRectF> &boxes)
{
    QRectF out;
    for (const QRectF &b : boxes)
        out |= b;
    return out;
}

} // namespace

// A test queues its answers in the fixture's ui before it triggers an action, since the questions
// are answered while the action runs. Afterwards it reads the log of questions and whatever came
// out: frames at the scripted device, a PDF file or stored settings.
class TestMainWindowReports : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each of its data rows, so no
    // row sees the settings or remarks of the one before.
    void init();

    void receiptGoesToTheDevice();
    void receiptCancelledSendsNothing();
    void receiptWithoutDevice();
    void receiptTexts();
    void reportLines();
    void remarksRememberedApart();
    void reportPrintsIntoPdf();
    void printedPageReadable_data();
    void printedPageReadable();
    void graphicsShowWhatTheViewShows_data();
    void graphicsShowWhatTheViewShows();
    void printedMapCellsKeepTheirColours_data();
    void printedMapCellsKeepTheirColours();
    void reportCancelled_data();
    void reportCancelled();
    void newMeasurementWhileAsked_data();
    void newMeasurementWhileAsked();
    void failedPrintsWarn_data();
    void failedPrintsWarn();
    void logo_data();
    void logo();
    void keyboardPrintRequest();
};

void TestMainWindowReports::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
    // The remarks are kept outside the window, so a new fixture alone would still offer those of
    // an earlier test. Several tests expect the first question to come up empty.
    CReportRemarks::Reset();
}

void TestMainWindowReports::receiptGoesToTheDevice()
{
    CLinkedWindow l;
    QVERIFY(l.Ready());
    QVERIFY(l.MakeLinked());
    MainWindow &w = *l.f.window;
    FillResults(w);
    // The remark contains the sign that stands before the remarks in the joined receipt, and it
    // has to arrive unchanged all the same.
    const QString remarks = QStringLiteral("Lot 7 | bin 2");
    l.f.ui.texts.enqueue({true, remarks});

    QString before, after;
    QByteArrayList frames;
    // The expected text is built both before and after the print because the receipt carries the
    // time in minutes. If the minute turns during the print, one of the two still matches.
    QVERIFY(l.Collect(
        [&] {
            before = Receipt(w, remarks);
            w.Form()->actionPrintReciept->trigger();
            after = Receipt(w, remarks);
        },
        &frames));
    QCOMPARE(frames.size(), 1);
    // Built and sent within the same minute, or across its turn.
    QVERIFY(frames.first() == DevicePackage::DeviceControlPackage(VSK_CTRL_PRINT_RECEIPT, 0, before)
            || frames.first()
                   == DevicePackage::DeviceControlPackage(VSK_CTRL_PRINT_RECEIPT, 0, after));
    // Names, counters and percentages are right-aligned in fixed columns. With the counts 3 and 1
    // active, 3 / 4 gives 75.0000 and 1 / 4 gives 25.0000, while the switched-off PS is listed
    // with a minus sign and 0.0000.
    QVERIFY2(before.contains(QStringLiteral("+   PP        3  75.0000\n"
                                            "+PE-HD-X        1  25.0000\n"
                                            "-   PS        2   0.0000\n")),
             qPrintable(before));
    QVERIFY(before.endsWith(QStringLiteral("|") + remarks));

    const QList<ScriptedUi::Question> asked = Asked(l.f.ui, QStringLiteral("text"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].title, QStringLiteral("Remarks:"));
    QCOMPARE(asked[0].text, QString());
    QCOMPARE(asked[0].buttons, 300);     // the length
    QCOMPARE(asked[0].defaultButton, 0); // not hidden
    QCOMPARE(NoDeviceWarnings(l.f.ui), 0);
}

void TestMainWindowReports::receiptCancelledSendsNothing()
{
    CLinkedWindow l;
    QVERIFY(l.Ready());
    QVERIFY(l.MakeLinked());
    // The first value is the answer to the dialog, false for Cancel. The text is delivered with it
    // on purpose, to show that it is neither sent nor remembered.
    l.f.ui.texts.enqueue({false, QStringLiteral("typed, then cancelled")});
    QByteArrayList frames;
    QVERIFY(l.Collect([&] { l.f.window->Form()->actionPrintReciept->trigger(); }, &frames));
    QCOMPARE(frames, QByteArrayList());
    // Not remembered either: the next receipt offers what was entered before.
    QVERIFY(CReportRemarks::Receipt().isEmpty());
}

void TestMainWindowReports::receiptWithoutDevice()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    f.ui.texts.enqueue({true, QStringLiteral("x")});
    // The slot is called directly, so the refusal is shown to come from the slot itself and not
    // from the state of the action.
    w.on_actionPrintReciept_triggered();
    QCOMPARE(NoDeviceWarnings(f.ui), 1);
}

void TestMainWindowReports::receiptTexts()
{
    MainWindowFixture f;
    // A definition whose detector the window selects at start.
    netfixture::Definition def;
    def.materials = {{QStringLiteral("flat"), 0, false}, {QStringLiteral("PE"), 3, false}};
    def.nets = {netfixture::ScoreNet(QStringLiteral("n"), 32, {90}, {3})};
    def.detectors.append(
        {QStringLiteral("gryT"), QStringLiteral("Standard"), QString(), QStringLiteral("n"), {}});
    // The definition has to be on disk before Make(), because the window chooses its detector
    // while it starts.
    QVERIFY(!netfixture::Write(def, MainWindowFixture::DataDir()).isEmpty());
    MainWindow &w = f.Make();
    FillResults(w);
    // A row without its active button ends the rows.
    const QList<int> rows = RowsNamed(w, {QStringLiteral("PE-HD-X")});
    QCOMPARE(rows.size(), 1);
    // Only the button in column 0 is removed; the texts of the row stay. PP stands before this row
    // and is still listed, while PE-HD-X and PS, which comes after it, have to be missing.
    w.Form()->resultTable->removeCellWidget(rows.first(), 0);
    // The first five values appear below as ScnVal 5, LowLim 25, OvfLim 280, LightD 140 and SigQua
    // 70. The last one switches the signal quality on or off, and with 0 the receipt shows SigQua
    // 0 in place of 70.
    w.SetScanSettings(5, 25, 280, 140, 70, 0);

    QString header, body, date, settings;
    w.BuildReceiptText(header, body, date, settings);
    QCOMPARE(header, QStringLiteral("  Type  Counter     in %\n"));
    QVERIFY2(!body.contains(QStringLiteral("PE-HD-X")) && !body.contains(QStringLiteral("PS")),
             qPrintable(body));
    // PP keeps its 75 % although the rows after it are cut off, so the percentage does not depend
    // on which rows are listed.
    QVERIFY2(body.contains(QStringLiteral("+   PP        3  75.0000\n")), qPrintable(body));
    // The time moves with the clock, so only the shape is checked: three pairs of digits, five
    // blanks, hours and minutes, and a line break at the end.
    QVERIFY2(
        QRegularExpression(QStringLiteral("^Date: \\d\\d\\.\\d\\d\\.\\d\\d     \\d\\d:\\d\\d\\n$"))
            .match(date)
            .hasMatch(),
        qPrintable(date));
    const QStringList lines = settings.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[0].endsWith(QStringLiteral("LowLim     25 OvfLim   280")), qPrintable(lines[0]));
    // Signal quality not in use: 0.
    QCOMPARE(lines[1], QStringLiteral(" ScnVal     5  LightD    140 SigQua     0"));
    // Without a measurement the model is the current detector's name.
    QVERIFY(w.CurrentDetector());
    // rightJustified(5) pads a shorter name with blanks on the left, one blank for a name of four
    // letters, and leaves a longer name whole.
    const QString model = w.CurrentDetector()->GetDetectorName();
    QVERIFY(!model.isEmpty());
    QVERIFY2(lines[2].startsWith(QStringLiteral("  Model ") + model.rightJustified(5)),
             qPrintable(lines[2]));
}

void TestMainWindowReports::reportLines()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    FillResults(w);
    w.SetScanSettings(5, 25, 280, 140, 70, 0);
    QString error;
    // The last number, 6, comes back as the StepX line at the end of the settings. That shows the
    // value is taken from the result map and not from the scan settings.
    QVERIFY(w.SpectrumView()->resultMap.SetArea(100, 100, 10, 900, 6, &error));

    // The colour of a row is its last item's that has one.
    const QList<int> pe = RowsNamed(w, {QStringLiteral("PE-HD-X")});
    QCOMPARE(pe.size(), 1);
    QTableWidget *result = w.Form()->resultTable;
    // The three items are set up to tell the order of the search. Column 3 has no colour, column 2
    // has 0, 128, 0 and column 1 has another one, so a search from the right finds #008000 and a
    // search from the left would find #010203.
    result->item(pe.first(), 3)->setData(Qt::BackgroundRole, QVariant());
    result->item(pe.first(), 2)->setData(Qt::BackgroundRole, QColor(0, 128, 0));
    result->item(pe.first(), 1)->setData(Qt::BackgroundRole, QColor(1, 2, 3));

    QStringList table, settings;
    w.BuildReportLines(table, settings);
    // The fields are separated by tabs and the first line is the head row. The colour is written
    // in hexadecimal: 52, 101, 164 becomes #3465a4 and 204, 0, 0 becomes #cc0000.
    QCOMPARE(table, (QStringList{QStringLiteral("Incl.\tType\t  Counter\tin %\tCol"),
                                 QStringLiteral("+\tPP\t3\t75.0000%\t#3465a4"),
                                 QStringLiteral("+\tPE-HD-X\t1\t25.0000%\t#008000"),
                                 QStringLiteral("-\tPS\t2\t0.0000%\t#cc0000")}));
    // With the signal quality switched off, the report shows a dash where the receipt shows 0. The
    // second call below switches it on and gets 70.
    QVERIFY(settings.contains(QStringLiteral("SigQua\t-")));
    QVERIFY(settings.contains(QStringLiteral("LightD\t140")));
    QCOMPARE(settings.value(0), QStringLiteral("Setting:\tValue:"));
    QCOMPARE(settings.last(), QStringLiteral("StepX\t6")); // the result map's

    w.SetScanSettings(5, 25, 280, 140, 70, 1);
    w.BuildReportLines(table, settings);
    QVERIFY(settings.contains(QStringLiteral("SigQua\t70")));
}

void TestMainWindowReports::remarksRememberedApart()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    PdfPrinters printers;
    // The confirmed rounds come first and leave one remark each for the receipt and the report.
    // The cancelled rounds that follow serve to show what the window offers next.
    f.ui.texts.enqueue({true, QStringLiteral("receipt remark")});
    w.on_actionPrintReciept_triggered(); // refused: no device; the remark stays
    f.ui.texts.enqueue({true, QStringLiteral("report remark"), true});
    // The print set-up is refused here, after the remarks were confirmed. The report remark has to
    // be remembered nevertheless, as the next report question shows.
    f.ui.prints.enqueue(false);
    w.on_actionPrint_triggered();
    // This text must not replace the remembered one, so the third receipt question still offers
    // "receipt remark".
    f.ui.texts.enqueue({false, QStringLiteral("cancelled receipt remark")});
    w.on_actionPrintReciept_triggered();
    f.ui.texts.enqueue({false, QString()});
    w.on_actionPrint_triggered();
    f.ui.texts.enqueue({false, QString()});
    w.on_actionPrintReciept_triggered();

    // The two lists are separate by kind, so their indexes count the receipts and the reports on
    // their own, although the actions alternated.
    const QList<ScriptedUi::Question> receipt = Asked(f.ui, QStringLiteral("text"));
    const QList<ScriptedUi::Question> report = Asked(f.ui, QStringLiteral("textoption"));
    QCOMPARE(receipt.size(), 3);
    QCOMPARE(report.size(), 2);
    QCOMPARE(receipt[0].text, QString());
    QCOMPARE(receipt[1].text, QStringLiteral("receipt remark"));
    QCOMPARE(receipt[2].text, QStringLiteral("receipt remark"));
    QCOMPARE(report[0].text, QString());
    QCOMPARE(report[1].text, QStringLiteral("report remark"));
}

void TestMainWindowReports::reportPrintsIntoPdf()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    FillResults(w);
    PdfPrinters printers;
    // The sounds are counted from here, so that anything played while the window started does not
    // matter.
    const int beeps = f.sounds.Beeps();
    // The third value is the answer to "Print graphics". It is false because the setting starts as
    // 1, so that the 0 found afterwards proves that the answer was stored.
    f.ui.texts.enqueue({true, QStringLiteral("Batch 7"), false});
    f.ui.prints.enqueue(true);
    w.Form()->actionPrint->trigger();

    QCOMPARE(f.sounds.Beeps(), beeps + 1); // "play_win_sound" is on
    QCOMPARE(printers.dialogCreated, 1);
    QVERIFY(PdfPrinters::IsPdf(printers.dialogPdf));
    const QList<ScriptedUi::Question> asked = Asked(f.ui, QStringLiteral("textoption"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].title, QStringLiteral("Remarks:"));
    QCOMPARE(asked[0].extra, QStringLiteral("Print graphics"));
    QCOMPARE(asked[0].buttons, 300);
    QCOMPARE(Asked(f.ui, QStringLiteral("print")).size(), 1);
    QCOMPARE(Asked(f.ui, QStringLiteral("warning")).size(), 0);
    // The option is stored for the next report, in the cache and the file.
    QCOMPARE(w.Conf().IntSetting(EKey::PrintGraphics), 0);
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("print_graphics")).toInt(), 0);

    // Offered again as stored.
    f.ui.texts.enqueue({false, QString()});
    // This round is cancelled at the remarks; it is run to read what the dialog offers.
    w.on_actionPrint_triggered();
    // value(1) gives an empty question when there is no second one, so a missing question fails
    // the comparison and does not read past the end of the list.
    QCOMPARE(Asked(f.ui, QStringLiteral("textoption")).value(1).text, QStringLiteral("Batch 7"));
}

void TestMainWindowReports::printedPageReadable_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("graphics");
    QTest::newRow("report") << false << false;
    QTest::newRow("report with graphics") << false << true;
    // A remote report asks no questions, so its graphics column is not used; the value is read
    // only on the way through the dialog.
    QTest::newRow("remote report") << true << true;
}

void TestMainWindowReports::printedPageReadable()
{
    QFETCH(bool, remote);
    QFETCH(bool, graphics);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    for (const SPrintedMaterial &m : PrintedMaterials()) {
        AddMaterial(w, m.id, m.name, m.count, true);
        w.SetMaterialColor(m.id, m.colour);
    }
    w.UpdateResultView(true);
    w.SetScanSettings(5, 25, 280, 140, 70, 1);
    // The longest remark the dialog takes, in words of every length.
    QString remark;
    // The words consist of "sample-" and a number, repeated one, two or three times in turn:
    // sample-0, then sample-1sample-1, then sample-2 three times. The loop ends at the first
    // length of 300 or more, which is 323 after number 17.
    for (int i = 0; remark.size() < 300; ++i)
        remark += QStringLiteral("%1 ").arg(QStringLiteral("sample-%1").arg(i).repeated(1 + i % 3));
    // Number 16 ends at 295 characters, so the cut at 300 leaves "sampl" as the last word. It
    // occurs nowhere else as a whole word, so finding it later shows that the remark was printed
    // to its end. Without trimming, a cut at a blank would make that last word empty.
    remark = remark.left(300).trimmed();

    PdfPrinters printers;
    if (remote) {
        w.PrintRemoteReport(remark);
    } else {
        f.ui.texts.enqueue({true, remark, graphics});
        f.ui.prints.enqueue(true);
        w.Form()->actionPrint->trigger();
    }
    QCOMPARE(Asked(f.ui, QStringLiteral("warning")).size(), 0);
    const QString pdf = remote ? printers.remotePdf : printers.dialogPdf;
    const QVector<PdfPageWords> pages = PdfWords(pdf);
    // Even with the longest remark and five materials, the report has to fit on a single page.
    QCOMPARE(pages.size(), 1);
    const QVector<PdfWord> &words = pages[0].words;
    // The loops below would pass without checking anything if no words were read from the PDF, so
    // a minimum number is asked first.
    QVERIFY(words.size() > 50);
    const QSizeF page = pages[0].size;
    for (const PdfWord &word : words)
        QVERIFY2(QRectF(QPointF(0, 0), page).contains(word.box), qPrintable(word.text));

    // The page from the top: title, date, remarks, second header.
    const QVector<QRectF> title = Phrase(words, QStringLiteral("Nir-Analysis Report"));
    const QVector<QRectF> date = Phrase(words, QStringLiteral("Date:"));
    const QVector<QRectF> remarks = Phrase(words, QStringLiteral("Remarks: sample-0"));
    QVERIFY(!title.isEmpty() && !date.isEmpty() && !remarks.isEmpty());
    // Heights grow down the page, so a bottom that is not greater than the next top means that one
    // line stands clear above the other.
    QVERIFY(title[0].bottom() <= date[0].top());
    QVERIFY(date[0].bottom() <= remarks[0].top());
    // No text of the report runs into another. The graphics between the
    // date and the remarks are the view's picture, whose labels its own
    // tests look after.
    PdfPageWords reportWords{page, {}};
    for (const PdfWord &word : words) {
        // A word is left out only when it lies wholly between the date and the remarks. One that
        // reaches into either line is kept, so a label of the graphics running into the report's
        // text is still noticed.
        if (word.box.top() < date[0].bottom() || word.box.bottom() > remarks[0].top())
            reportWords.words << word;
    }
    const QStringList overlaps = PdfOverlappingWords(reportWords);
    QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QStringLiteral(", "))));
    // The title occurs twice on the page. Searching below the remarks skips the one at the top and
    // finds the second header.
    const QVector<QRectF> second =
        Phrase(words, QStringLiteral("Nir-Analysis Report"), remarks[0].bottom());
    QVERIFY(!second.isEmpty());
    // The limit is one point above the remarks line because the search takes words strictly below
    // it. A last word on that same line would otherwise be missed.
    const QVector<QRectF> lastRemark =
        Phrase(words, remark.section(QLatin1Char(' '), -1), remarks[0].top() - 1);
    QVERIFY(!lastRemark.isEmpty());
    QVERIFY(lastRemark[0].bottom() <= second[0].top());
    // The remote report has the second header but no tables under it, so the checks of rows and
    // swatches do not apply.
    if (remote) {
        QVERIFY(Phrase(words, QStringLiteral("Measurement Results:")).isEmpty());
        return;
    }

    // The tables under the second header, side by side, their head rows
    // in the order of the lines.
    const QVector<QRectF> results = Phrase(words, QStringLiteral("Measurement Results:"));
    const QVector<QRectF> settings = Phrase(words, QStringLiteral("Settings:"));
    QVERIFY(!results.isEmpty() && !settings.isEmpty());
    QVERIFY(second[0].bottom() <= results[0].top());
    // Both captions stand on one line; less than a point of difference is allowed for rounding in
    // the PDF.
    QVERIFY(qAbs(settings[0].top() - results[0].top()) < 1.0);
    QVERIFY(Span(results).right() < settings[0].left());
    // The boxes are used by index below: 0 is "Incl.", 1 "Type", 2 "Counter", 3 and 4 the two
    // words of "in %", and 5 "Col".
    const QVector<QRectF> resultHead =
        Phrase(words, QStringLiteral("Incl. Type Counter in % Col"), results[0].bottom());
    const QVector<QRectF> settingsHead =
        Phrase(words, QStringLiteral("Setting: Value:"), settings[0].bottom());
    QVERIFY(!resultHead.isEmpty() && !settingsHead.isEmpty());
    QVERIFY(Span(resultHead).right() < settingsHead[0].left());

    // Every material on a row of its own: its whole name, then its count
    // and percent in their columns.
    const QString png = PdfRenderPage(pdf, 1, 144, printers.dir.path());
    QVERIFY(!png.isEmpty());
    const QImage image(png);
    QVERIFY(!image.isNull());
    // Word boxes are in points and the picture in pixels. Taking the factor from the picture's
    // actual width keeps the two in step whatever resolution it was rendered at.
    const double scale = image.width() / page.width(); // pixels per point
    QSet<int> rowTops;
    for (const SPrintedMaterial &m : PrintedMaterials()) {
        const QVector<QRectF> name = Phrase(words, m.name, resultHead[0].bottom());
        QVERIFY2(!name.isEmpty(), qPrintable(m.name));
        const QRectF nameSpan = Span(name);
        QVERIFY(nameSpan.left() >= resultHead[1].left() - 1);
        // Two names with the same rounded top would share a row, so each top may occur once.
        QVERIFY(!rowTops.contains(qRound(nameSpan.top())));
        rowTops.insert(qRound(nameSpan.top()));
        QVector<QRectF> counter;
        QVector<QRectF> percent;
        for (const PdfWord &word : words) {
            // Keeps words on the name's line that lie to the right of the name and left of the
            // settings table. Without the last limit, a setting at the same height could be
            // counted too: the low limit of 25 looks just like the counter of the second material.
            if (qAbs(word.box.top() - nameSpan.top()) > 1.0 || word.box.left() < nameSpan.right()
                || word.box.left() >= settingsHead[0].left())
                continue;
            if (word.text == QString::number(m.count))
                counter << word.box;
            else if (word.text.endsWith(QLatin1Char('%')))
                percent << word.box;
        }
        // Exactly one of each is required, so a counter printed twice or a percentage split into
        // two words fails here.
        QVERIFY2(counter.size() == 1 && percent.size() == 1, qPrintable(m.name));
        // The counter's head is right-aligned by its leading blanks.
        QVERIFY(counter[0].left() > resultHead[1].right());
        QVERIFY(counter[0].right() < resultHead[3].left());
        QVERIFY(percent[0].left() >= resultHead[3].left() - 1);
        // The percentage has to begin under "in", at index 3, and to end before "Col", at index 5,
        // where the swatches stand.
        QVERIFY(percent[0].right() < resultHead[5].left());
        QVERIFY(percent[0].right() < settingsHead[0].left());

        // Its swatch: the colour on the row, right of the percent, under
        // no text.
        int inSwatch = 0;
        // Goes through the whole page below the head row, not just the row of the material. Any
        // pixel of exactly this colour has to be in the right place, so a swatch drawn in another
        // row is found as well.
        for (int y = int(resultHead[0].bottom() * scale); y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (QColor(image.pixel(x, y)) != m.colour)
                    continue;
                // The centre of the pixel, half a pixel in from its corner, is converted back to
                // points to compare it with the word boxes.
                const QPointF at((x + 0.5) / scale, (y + 0.5) / scale);
                QVERIFY(at.x() > percent[0].right() && at.x() < settingsHead[0].left());
                QVERIFY(at.y() > nameSpan.top() - 2 && at.y() < nameSpan.bottom() + 10);
                for (const PdfWord &word : words)
                    QVERIFY2(!word.box.contains(at), qPrintable(word.text));
                ++inSwatch;
            }
        }
        // The checks in the loop say nothing when no pixel has the colour, so a minimum number
        // proves that the swatch was drawn at all.
        QVERIFY2(inSwatch > 20, qPrintable(m.name));
    }
}

void TestMainWindowReports::graphicsShowWhatTheViewShows_data()
{
    QTest::addColumn<bool>("mapView");
    QTest::newRow("spectrum view") << false;
    QTest::newRow("map view") << true;
}

// "Print graphics" prints the view as the screen shows it: the curves in
// the spectrum view, the result map in the map view, between the date line
// and the remarks.
void TestMainWindowReports::graphicsShowWhatTheViewShows()
{
    QFETCH(bool, mapView);
    const QColor curveColour(255, 0, 255);
    const QColor mapColour(120, 60, 10); // no label or scale has it
    MainWindowFixture f;
    MainWindow &w = f.Make();
    CSpectrum *live = w.LiveSpectrum();
    QVERIFY(live);
    {
        // The spectrum is locked while its values and its look are changed. The block ends the
        // lock before the map is built and the print draws the same spectrum.
        CLockGuard guard(live);
        for (int i = 0; i < live->PixelCount(); ++i) {
            live->raw.Set(i, unsigned(1000 + 60 * i));
            // A sawtooth that rises from 0.2 to 0.8 over eight pixels and then drops back. Its
            // steep flanks give the curve many coloured pixels to count.
            live->normalized.Set(i, 0.2f + 0.6f * float(i % 8) / 7.0f);
        }
        live->color = curveColour;
        live->lineWidth = 2.0f;
        live->visible = true;
    }
    // The map is filled in both rows of the test. In the spectrum view it exists but must not be
    // printed, which is what makes the count of 0 at the end meaningful.
    QSpectrumWidget *view = w.SpectrumView();
    QString error;
    QVERIFY2(view->resultMap.SetArea(100, 1000, 40, 1600, 1, &error), qPrintable(error));
    for (int column = 0; column < 40; ++column)
        view->resultMap.AddPoint(7, mapColour, 100 + 30 * column, 1010, 0, 1590, nullptr);
    view->resultMap.RebuildImage(true);
    QVERIFY(view->resultMap.HasImage());
    w.ShowMap(mapView, false);

    PdfPrinters printers;
    f.ui.texts.enqueue({true, QStringLiteral("graphics"), true});
    f.ui.prints.enqueue(true);
    w.Form()->actionPrint->trigger();
    QCOMPARE(Asked(f.ui, QStringLiteral("warning")).size(), 0);

    const QVector<PdfPageWords> pages = PdfWords(printers.dialogPdf);
    QCOMPARE(pages.size(), 1);
    const QVector<QRectF> date = Phrase(pages[0].words, QStringLiteral("Date:"));
    const QVector<QRectF> remarks = Phrase(pages[0].words, QStringLiteral("Remarks: graphics"));
    QVERIFY(!date.isEmpty() && !remarks.isEmpty());
    const QString png = PdfRenderPage(printers.dialogPdf, 1, 100, printers.dir.path());
    QVERIFY(!png.isEmpty());
    const QImage image(png);
    QVERIFY(!image.isNull());
    const double scale = image.width() / pages[0].size.width();
    // Allows a difference of less than 30 in each colour channel, because smoothing and drawing in
    // the PDF can shift a pixel slightly.
    const auto near = [](QRgb pixel, const QColor &colour) {
        const QColor c(pixel);
        return qAbs(c.red() - colour.red()) < 30 && qAbs(c.green() - colour.green()) < 30
               && qAbs(c.blue() - colour.blue()) < 30;
    };
    int curve = 0;
    int map = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Rows at the height of the date or above it, and at the remarks or below, are skipped, so
        // that nothing but the graphics is counted.
        const double at = (y + 0.5) / scale;
        if (at <= date[0].bottom() || at >= remarks[0].top())
            continue;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            curve += near(pixel, curveColour) ? 1 : 0;
            map += near(pixel, mapColour) ? 1 : 0;
        }
    }
    // The limit for the map grows with the page: it equals twenty pixel rows across the full width
    // of the picture, far more than thin lines or labels could give.
    if (mapView) {
        // The map fills most of the graphics' width.
        QVERIFY2(map > image.width() * 20, qPrintable(QString::number(map)));
    } else {
        // The curve, six times as wide as on screen, and no map.
        QVERIFY2(curve > 500, qPrintable(QString::number(curve)));
        QCOMPARE(map, 0);
    }
}

void TestMainWindowReports::printedMapCellsKeepTheirColours_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("labelsShown");
    QTest::newRow("report") << false << true;
    QTest::newRow("remote report") << true << true;
    QTest::newRow("report, live spectrum hidden") << false << false;
    QTest::newRow("remote report, live spectrum hidden") << true << false;
}

// Every printed cell of the map has its material's colour, as on screen:
// a blend of two neighbours would read as a material that was not found.
// With the live spectrum and its labels hidden, the map is printed without
// them, as the screen shows it.
void TestMainWindowReports::printedMapCellsKeepTheirColours()
{
    QFETCH(bool, remote);
    QFETCH(bool, labelsShown);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    const QVector<SPrintedMaterial> materials{
        {921, QStringLiteral("PP"), 12, QColor(32, 74, 220)},
        {922, QStringLiteral("PE"), 12, QColor(0, 150, 0)},
        {923, QStringLiteral("PS"), 12, QColor(230, 140, 0)},
        {924, QStringLiteral("PVC"), 12, QColor(204, 0, 0)},
    };
    for (const SPrintedMaterial &m : materials) {
        AddMaterial(w, m.id, m.name, m.count, true);
        w.SetMaterialColor(m.id, m.colour);
    }
    w.UpdateResultView(true);

    // Twelve scan lines of four stretches each; the material moves on by
    // one from stretch to stretch and from line to line, so that every
    // cell borders other materials on all sides.
    constexpr int kColumns = 12;
    constexpr int kStretches = 4;
    constexpr int kYLow = 1000;
    constexpr int kYHigh = 1500;
    // The measured part starts one margin inside the area and ends one margin before its other
    // end.
    constexpr int kFrom = kYLow + CResultMap::kMargin;
    // Integer division may leave up to three units unmeasured after the last stretch. They stay
    // white, which the colour check allows.
    constexpr int kStretch = (kYHigh - CResultMap::kMargin - kFrom) / kStretches;
    const auto material = [&](int column, int stretch) {
        return materials[(column + stretch) % materials.size()];
    };
    QSpectrumWidget *view = w.SpectrumView();
    QString error;
    QVERIFY2(view->resultMap.SetArea(100, kYLow, kColumns, kYHigh, 30, &error), qPrintable(error));
    for (int column = 0; column < kColumns; ++column) {
        for (int s = 0; s < kStretches; ++s) {
            const SPrintedMaterial m = material(column, s);
            // The colour comes from the window, as set above, and not from the constant. Each
            // stretch ends where the next one begins, so no white gap is left between the cells.
            view->resultMap.AddPoint(m.id, w.MaterialColor(m.id), 100 + 30 * column,
                                     kFrom + s * kStretch, 0, kFrom + (s + 1) * kStretch, nullptr);
        }
    }
    view->resultMap.RebuildImage(true);
    QVERIFY(view->resultMap.HasImage());
    w.ShowMap(true, false);
    // The material label in its large green letters; the red ones keep
    // their start texts.
    w.SetInfoText(1, QStringLiteral("PS"), false, 0);
    if (!labelsShown) {
        // trigger() switches a checkable action over, so it is checked first to make sure that it
        // ends up unchecked. setChecked() alone would not do, since it does not emit triggered().
        w.Form()->actionShowLiveSpectrum->setChecked(true);
        w.Form()->actionShowLiveSpectrum->trigger();
        QVERIFY(!view->showSpectra);
    }

    PdfPrinters printers;
    if (remote) {
        w.PrintRemoteReport(QStringLiteral("cells"));
    } else {
        f.ui.texts.enqueue({true, QStringLiteral("cells"), true});
        f.ui.prints.enqueue(true);
        w.Form()->actionPrint->trigger();
    }
    QCOMPARE(Asked(f.ui, QStringLiteral("warning")).size(), 0);
    const QString pdf = remote ? printers.remotePdf : printers.dialogPdf;
    const QVector<PdfPageWords> pages = PdfWords(pdf);
    QCOMPARE(pages.size(), 1);
    const QVector<QRectF> date = Phrase(pages[0].words, QStringLiteral("Date:"));
    const QVector<QRectF> remarks = Phrase(pages[0].words, QStringLiteral("Remarks: cells"));
    QVERIFY(!date.isEmpty() && !remarks.isEmpty());
    // About 60 pixels to a scan line.
    const QString png = PdfRenderPage(pdf, 1, 100, printers.dir.path());
    QVERIFY(!png.isEmpty());
    // In this format pixel() gives opaque values, which can be compared exactly with those of
    // qRgb() and QColor::rgb().
    const QImage image = QImage(png).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!image.isNull());
    const double scale = image.width() / pages[0].size.width(); // pixels per point

    // The map's frame: its top line is the first black row under the date
    // line, its left line runs down from that row's first black pixel.
    const QRgb black = qRgb(0, 0, 0);
    // Gives the distance from the first to the last black pixel of a row, both included, whatever
    // lies between them. A row without black gives 0, with first at -1 and last unchanged.
    const auto blackRun = [&image, black](int y, int *first, int *last) {
        *first = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != black)
                continue;
            if (*first < 0)
                *first = x;
            *last = x;
        }
        return *first < 0 ? 0 : *last - *first + 1;
    };
    QRect frame;
    for (int y = int(date[0].bottom() * scale) + 1; y < int(remarks[0].top() * scale); ++y) {
        int left = 0;
        int right = 0;
        // Letters and short lines do not span half of the picture, so the first row that does is
        // taken as the top line of the frame.
        if (blackRun(y, &left, &right) < image.width() / 2)
            continue;
        int bottom = y;
        // Follows the left line downwards from the corner until a pixel is no longer black or the
        // picture ends; that gives the height of the frame.
        while (bottom + 1 < image.height() && image.pixel(left, bottom + 1) == black)
            ++bottom;
        frame = QRect(QPoint(left, y), QPoint(right, bottom));
        break;
    }
    // Without a top line the frame stays empty and fails here. The limits also keep the cells
    // large enough to be sampled: at least 40 pixels for a scan line.
    QVERIFY(frame.width() > 40 * kColumns && frame.height() > 300);

    // Within the frame's lines, only the materials' colours and the white
    // of the unmeasured margin. The screen draws the cells without
    // smoothing, so no pixel at a border between two cells is spared;
    // only texts drawn over the map are, where the screen shows them.
    QVector<QRect> texts;
    QStringList words;
    for (const PdfWord &word : pages[0].words) {
        // The box is widened by two pixels on each side, to cover rounding and the smoothed edges
        // of the letters.
        const QRect box(
            QPoint(int(word.box.left() * scale) - 2, int(word.box.top() * scale) - 2),
            QPoint(int(word.box.right() * scale) + 2, int(word.box.bottom() * scale) + 2));
        if (box.intersects(frame)) {
            texts << box;
            words << word.text;
        }
    }
    // The labels' texts; the pixel numbers lie under the map.
    const QStringList labels{"PS", "0%", "ld", "scn", "X:"};
    // The comparison works both ways: with labels shown, each of these words has to lie over the
    // map, and with labels hidden none of them may.
    for (const QString &label : labels)
        QVERIFY2(words.contains(label) == labelsShown, qPrintable(words.join(QLatin1Char(' '))));
    // With the labels hidden, nothing may excuse a strange colour, so each pixel inside the frame
    // has to pass on its own.
    if (!labelsShown)
        texts.clear();
    QSet<QRgb> allowed{qRgb(255, 255, 255)};
    for (const SPrintedMaterial &m : materials)
        allowed << m.colour.rgb();
    // Two pixels are taken off on each side so that the black lines of the frame are not counted
    // as strange colours.
    const QRect inside = frame.adjusted(2, 2, -2, -2);
    QMap<QRgb, int> strangers;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (allowed.contains(pixel)
                || std::any_of(texts.begin(), texts.end(),
                               [x, y](const QRect &t) { return t.contains(x, y); }))
                continue;
            // A colour not seen before starts at 0 in the map, so this counts the pixels of each
            // strange colour.
            ++strangers[pixel];
        }
    }
    QVector<QPair<int, QRgb>> byCount;
    int strange = 0;
    for (auto it = strangers.begin(); it != strangers.end(); ++it) {
        byCount.append({it.value(), it.key()});
        strange += it.value();
    }
    // Sorting through the reverse iterators puts the largest count first. The list serves only the
    // failure message, which names at most eight colours.
    std::sort(byCount.rbegin(), byCount.rend());
    QStringList found;
    for (int i = 0; i < std::min(8, int(byCount.size())); ++i)
        found
            << QStringLiteral("%1 x%2").arg(QColor(byCount[i].second).name()).arg(byCount[i].first);
    QVERIFY2(strange == 0, qPrintable(QStringLiteral("%1 pixels in no material's colour, most: %2")
                                          .arg(strange)
                                          .arg(found.join(QStringLiteral(", ")))));

    // Each cell where the map puts it, in its own colour.
    const double unitHeight = double(frame.height()) / (kYHigh - kYLow);
    for (int column = 0; column < kColumns; ++column) {
        for (int s = 0; s < kStretches; ++s) {
            // Samples the middle of a cell, far from its borders. In a frame 600 pixels wide a
            // scan line takes 50, and column 1 is read at 1.5 * 600 / 12 = 75 pixels from the
            // left. The height is counted from the top, where kYLow lies.
            const int x = frame.left() + int((column + 0.5) * frame.width() / kColumns);
            const int y = frame.top() + int((kFrom + (s + 0.5) * kStretch - kYLow) * unitHeight);
            QCOMPARE(QColor(image.pixel(x, y)), material(column, s).colour);
        }
    }
}

void TestMainWindowReports::reportCancelled_data()
{
    QTest::addColumn<bool>("remarksConfirmed");
    QTest::addColumn<int>("printQuestions");
    QTest::newRow("remarks cancelled") << false << 0;
    QTest::newRow("print dialog cancelled") << true << 1;
}

void TestMainWindowReports::reportCancelled()
{
    QFETCH(bool, remarksConfirmed);
    QFETCH(int, printQuestions);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    PdfPrinters printers;
    // The setting may not be in the file yet, so the value before the print is kept for comparison
    // and no fixed one is assumed.
    const QVariant stored = MainWindowFixture::Stored(QStringLiteral("print_graphics"));
    // The option is answered with false while the setting is 1. It has to be 1 still at the end,
    // because a cancelled report stores nothing.
    f.ui.texts.enqueue({remarksConfirmed, QStringLiteral("r"), false});
    f.ui.prints.enqueue(false);
    w.on_actionPrint_triggered();
    QCOMPARE(Asked(f.ui, QStringLiteral("print")).size(), printQuestions);
    QVERIFY(!QFile::exists(printers.dialogPdf));
    QCOMPARE(w.Conf().IntSetting(EKey::PrintGraphics), 1);
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("print_graphics")), stored);
}

void TestMainWindowReports::newMeasurementWhileAsked_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("atPrintSetup"); // else at the remarks
    QTest::addColumn<int>("printQuestions");
    QTest::newRow("receipt, at its remarks") << "actionPrintReciept" << false << 0;
    QTest::newRow("report, at its remarks") << "actionPrint" << false << 0;
    QTest::newRow("report, at the print set-up") << "actionPrint" << true << 1;
}

// A run the device begins while a print's dialogs are open is not printed
// under the remarks meant for the measurement before it.
void TestMainWindowReports::newMeasurementWhileAsked()
{
    QFETCH(QString, action);
    QFETCH(bool, atPrintSetup);
    QFETCH(int, printQuestions);
    CLinkedWindow l;
    QVERIFY(l.Ready());
    QVERIFY(l.MakeLinked());
    MainWindow &w = *l.f.window;
    FillResults(w);
    PdfPrinters printers;
    ScriptedUi &ui = l.f.ui;
    ui.texts.enqueue({true, QStringLiteral("about the last run"), false});
    // An answer is queued only where the question is expected, because the test ends by checking
    // that no answer is left over.
    if (printQuestions > 0)
        ui.prints.enqueue(true);
    ui.buttons.enqueue(QMessageBox::Ok);
    bool begun = false;
    // Acts as the device starting a run while a dialog is open. It waits up to five seconds for
    // the window's client to receive the package, so the new run is known before the dialog is
    // answered.
    const auto begin = [&] {
        // The spy has to exist before the package is sent, or a quick arrival could be missed.
        QSignalSpy taken(&w.Client(), &CZerakClient::packedReceived);
        begun = l.peer.SendPackage(DevicePackage::StartMeasurePackage(StartMeasurePayload(), true))
                && taken.wait(5000);
    };
    // For the print set-up, the first question, the one for the remarks, only puts begin in place
    // for the next one. Otherwise begin runs at the remarks themselves.
    if (atPrintSetup)
        ui.whileAsked = [&] { ui.whileAsked = begin; };
    else
        ui.whileAsked = begin;

    QByteArrayList frames;
    QVERIFY(l.Collect([&] { w.findChild<QAction *>(action)->trigger(); }, &frames));

    QVERIFY(begun);
    // An empty hook shows that it was used up, so the run did not begin at some later question.
    QVERIFY(!ui.whileAsked);
    // Both ways out are checked in each row: no frame to the device for the receipt and no PDF for
    // the report.
    QCOMPARE(frames, QByteArrayList());
    QVERIFY(!QFile::exists(printers.dialogPdf));
    QCOMPARE(Asked(ui, QStringLiteral("print")).size(), printQuestions);
    QCOMPARE(ui.questions.last().kind, QStringLiteral("warning"));
    QCOMPARE(ui.questions.last().text,
             QStringLiteral("A new measurement began while the dialog was open: nothing was "
                            "printed."));
    QCOMPARE(ui.Unanswered(), 0);
}

void TestMainWindowReports::failedPrintsWarn_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("diskFull");
    QTest::newRow("report, no folder") << false << false;
    QTest::newRow("remote report, no folder") << true << false;
    QTest::newRow("report over an earlier one, disk full") << false << true;
    QTest::newRow("remote report over an earlier one, disk full") << true << true;
}

void TestMainWindowReports::failedPrintsWarn()
{
    QFETCH(bool, remote);
    QFETCH(bool, diskFull);
    // Room for the settings the print stores, not for the report; the cap
    // stands for a full disk the way root feels one too.
    constexpr qint64 kRoom = 32 * 1024;
    MainWindowFixture f;
    MainWindow &w = f.Make();
    FillResults(w);
    PdfPrinters printers;
    // A reference to the path inside the source, so that a change here redirects the next printer.
    QString &target = remote ? printers.remotePdf : printers.dialogPdf;
    if (!diskFull)
        target = printers.dir.filePath(QStringLiteral("no folder/out.pdf"));
    // Prints in the way the row asks for. The answers are queued inside because the disk-full rows
    // print twice and need a fresh set each time.
    const auto print = [&] {
        if (remote) {
            w.PrintRemoteReport(QStringLiteral("from the device"));
        } else {
            f.ui.texts.enqueue({true, QStringLiteral("r"), true});
            f.ui.prints.enqueue(true);
            w.on_actionPrint_triggered();
        }
    };
    QByteArray before;
    if (diskFull) {
        // The first print runs without the cap and leaves the earlier report that the second,
        // failing print must not damage.
        print();
        QVERIFY(PdfPrinters::IsPdf(target));
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        before = earlier.readAll();
        // The earlier report has to be larger than the 32768 bytes of the cap. Otherwise the
        // second one, with the same content, might fit and would not fail.
        QVERIFY2(before.size() > kRoom, qPrintable(QString::number(before.size())));
        QCOMPARE(Asked(f.ui, QStringLiteral("warning")).size(), 0);
    }
    // Qt Test fails the test if the announced message does not come, so this also checks that the
    // failure is logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("report not printed")));
    {
        // The cap has to be created on demand and to end with the block. The optional does both:
        // it stays empty in the rows without a folder, and the limit is lifted before the checks
        // below.
        std::optional<CFileSizeLimit> cap;
        if (diskFull)
            cap.emplace(kRoom);
        print();
    }
    const QList<ScriptedUi::Question> warnings = Asked(f.ui, QStringLiteral("warning"));
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].text.contains(target), qPrintable(warnings[0].text));
    // These are the system's own texts for a file over its size limit and for a path whose folder
    // does not exist.
    const QString reason =
        diskFull ? QStringLiteral("File too large") : QStringLiteral("No such file or directory");
    QVERIFY2(warnings[0].text.contains(reason), qPrintable(warnings[0].text));
    // Without a folder there was no earlier report to keep, so it is enough that no file appeared.
    if (!diskFull) {
        QVERIFY(!QFile::exists(target));
        return;
    }
    // The earlier report as it was, and no temporary left beside it.
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(kept.readAll() == before);
    // Hidden files are listed as well, since a temporary file could have a name that begins with a
    // dot.
    const QStringList beside = QDir(printers.dir.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(beside, QStringList{QFileInfo(target).fileName()});
}

void TestMainWindowReports::logo_data()
{
    QTest::addColumn<QString>("chosen"); // "picture", "text file", "empty"
    QTest::addColumn<bool>("ok");
    // Differs from ok where the dialog is confirmed but the file is refused. The earlier logo then
    // stays and a warning names the file.
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("warnings");
    QTest::newRow("picture") << QStringLiteral("picture") << true << true << 0;
    // An empty path is a valid choice: it is stored and removes the logo, without a warning.
    QTest::newRow("no logo") << QStringLiteral("empty") << true << true << 0;
    QTest::newRow("not a picture") << QStringLiteral("text file") << true << false << 1;
    QTest::newRow("missing file") << QStringLiteral("missing") << true << false << 1;
    QTest::newRow("cancelled") << QStringLiteral("picture") << false << false << 0;
}

void TestMainWindowReports::logo()
{
    QFETCH(QString, chosen);
    QFETCH(bool, ok);
    QFETCH(bool, stored);
    QFETCH(int, warnings);
    MainWindowFixture f;
    QTemporaryDir dir;
    const QString previous = WriteLogo(dir.path(), QStringLiteral("previous.png"));
    // Stored before Make(), so that the window starts with this logo, which the next check
    // confirms.
    QVERIFY(f.StoreConf({{QStringLiteral("logo_path"), previous}}));
    MainWindow &w = f.Make();
    QCOMPARE(w.SpectrumView()->logoPath, previous);

    QString path;
    if (chosen == QLatin1String("picture")) {
        path = WriteLogo(dir.path(), QStringLiteral("new.png"));
    } else if (chosen == QLatin1String("text file")) {
        // The name ends in .png although the content is text, so the refusal has to come from
        // reading the file and not from its ending.
        path = dir.filePath(QStringLiteral("readme.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture\n");
    } else if (chosen == QLatin1String("missing")) {
        path = dir.filePath(QStringLiteral("gone.png"));
    }
    QString shown;
    f.ui.dialogs.enqueue(LogoDialog(&shown, path, ok));
    w.Form()->actionSelect_logo->trigger();

    QCOMPARE(shown, previous);
    const QString expected = stored ? path : previous;
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("logo_path")).toString(), expected);
    QCOMPARE(w.SpectrumView()->logoPath, expected);
    const QList<ScriptedUi::Question> asked = Asked(f.ui, QStringLiteral("warning"));
    QCOMPARE(asked.size(), warnings);
    // The first warning is read only when one is expected, as the list is empty otherwise.
    if (warnings)
        QVERIFY2(asked[0].text.contains(QDir::toNativeSeparators(path)), qPrintable(asked[0].text));
}

void TestMainWindowReports::keyboardPrintRequest()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    struct SSeen
    {
        QString prompt, shown;
        // A length that no input field reports, so a dialog that was never reached cannot pass for
        // one that was.
        int maxLength = -1;
    };
    // Builds the action for one keyboard dialog: it notes what the dialog shows, enters text and
    // clicks a button. The click comes last because it closes the dialog. seen is written through
    // a pointer and has to outlive the action.
    const auto keyboard = [](SSeen *seen, const QString &text, bool confirm) {
        return [seen, text, confirm](QWidget *d) {
            auto *edit = d->findChild<QLineEdit *>(QStringLiteral("textInput"));
            QVERIFY(edit);
            seen->shown = edit->text();
            seen->maxLength = edit->maxLength();
            seen->prompt = d->findChild<QLabel *>(QStringLiteral("lblPrompt"))->text();
            edit->setText(text);
            CModalDriver::Click(d->findChild<QAbstractButton *>(
                confirm ? QStringLiteral("btnOk") : QStringLiteral("btnESC")));
        };
    };
    SSeen first, second, third;
    // The action has to be registered before the click, because a modal dialog keeps click() from
    // returning until it is closed.
    CModalDriver::WhenModal(keyboard(&first, QStringLiteral("for the device"), true));
    w.Form()->btnRemotePrint2->click();
    QVERIFY(CModalDriver::ActionRan() && !CModalDriver::Failed());
    // Opened from the menu and cancelled: it has to show the text confirmed through the button,
    // and the text entered now must be lost.
    CModalDriver::WhenModal(keyboard(&second, QStringLiteral("dropped"), false));
    w.Form()->actionPrintViaPC->trigger();
    QVERIFY(CModalDriver::ActionRan() && !CModalDriver::Failed());
    // The third round calls the slot directly and serves to read the text. It still finds the
    // first remark, so the cancelled one did not replace it.
    CModalDriver::WhenModal(keyboard(&third, QString(), false));
    w.on_actionPrintViaPC_triggered();
    QVERIFY(CModalDriver::ActionRan() && !CModalDriver::Failed());

    QCOMPARE(first.prompt, QStringLiteral("Remarks"));
    // This keyboard takes 500 characters, while the remarks questions for the receipt and the
    // report allow 300.
    QCOMPARE(first.maxLength, 500);
    QCOMPARE(first.shown, QString());
    QCOMPARE(second.shown, QStringLiteral("for the device"));
    QCOMPARE(third.shown, QStringLiteral("for the device"));
    // Nothing is sent or printed for it.
    QCOMPARE(f.ui.questions.size(), 0);
}

#include "tst_mainwindowreports.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowReports)
