// The receipt's fixed-width parts and the report's tab-separated lines,
// without a window: padding that never cuts, rows that end at the first
// row without an active button, the signal quality switch, numbers and
// names whatever the locale, and the remembered remarks.
#include "app/receipttext.h"

#include <QLocale>
#include <QTextCodec>
#include <QtTest>

// The tests hand plain structs to CReceiptText and compare the returned text character by
// character, so a changed width or blank fails. For the receipt, header, rows, date and settings
// are built separately and then put together by Join with the remark; for the report, the table
// and the settings come as lists of tab-separated lines. Material, NoButton and Settings build the
// input. Two kinds of state outlive a single call: the remarks in CReportRemarks, reset before
// each test, and the process-wide locale and codec, which SLocaleScope changes and puts back.
Q_DECLARE_METATYPE(SReceiptSettings)

namespace ZERAK_TEST_UNIT {

namespace {

using Row = CReceiptText::SRow;
using Rows = QVector<Row>;

const CReceiptText::SHeaders kHeaders{QStringLiteral("Type"), QStringLiteral("Counter"),
                                      QStringLiteral("in %")};

// The default colour is #cc0000, which independentOfLocale expects in its report line. hasButton
// is not set here, so these rows are printed only as long as its default is true.
Row Material(bool active, const QString &name, const QString &counter, double percent,
             const QColor &colour = QColor(204, 0, 0))
{
    Row r;
    r.active = active;
    r.name = name;
    r.counter = counter;
    r.percent = percent;
    r.colour = colour;
    return r;
}

// Complete apart from the button, so if such a row were printed by mistake, its "PS" would show up
// in the text.
Row NoButton()
{
    Row r = Material(true, QStringLiteral("PS"), QStringLiteral("3"), 3.0);
    r.hasButton = false;
    return r;
}

// The numbers all differ, so two swapped fields would show. In particular xStep is 3 and mapXStep
// is 7, which tells the receipt's step from the report's. signalQuality stays 60 even when
// useQuality is false, so the output must follow the switch and not the stored value.
SReceiptSettings Settings(bool useQuality)
{
    SReceiptSettings s;
    s.scanSpeed = 2;
    s.lowLightLimit = 20;
    s.highLightLimit = 300;
    s.scanValidation = 4;
    s.lightDistance = 150;
    s.signalQuality = 60;
    s.useSignalQuality = useQuality;
    s.model = QStringLiteral("gryT");
    s.areaWidth = 489;
    s.areaHeight = 324;
    s.xStep = 3;
    s.mapXStep = 7;
    return s;
}

// Restores the locale and the local 8-bit codec a test changed.
struct SLocaleScope
{
    SLocaleScope(const QLocale &locale, QTextCodec *codec)
    {
        QLocale::setDefault(locale);
        QTextCodec::setCodecForLocale(codec);
    }
    // Runs also when a failed QCOMPARE returns early from the test, so later tests do not inherit
    // the German locale. It sets fixed states, the C locale and, through the null codec, Qt's own
    // choice for the system; nothing is saved on entry.
    ~SLocaleScope()
    {
        QLocale::setDefault(QLocale::c());
        QTextCodec::setCodecForLocale(nullptr);
    }
};

} // namespace

} // namespace ZERAK_TEST_UNIT
// The macro must stand at global scope and before the first addColumn<Rows>, but Rows is declared
// inside the namespace. That is why the namespace is closed above and opened again below.
Q_DECLARE_METATYPE(ZERAK_TEST_UNIT::Rows)
namespace ZERAK_TEST_UNIT {

class TestReceiptText : public QObject
{
    Q_OBJECT

private slots:
    // The remarks are shared by the whole process, so without this a remark set in one test would
    // still be there in the next.
    void init() { CReportRemarks::Reset(); }

    void header_data();
    void header();
    void rows_data();
    void rows();
    void dateLine();
    void settingsLines_data();
    void settingsLines();
    void emptyTableReceipt();
    void reportTable_data();
    void reportTable();
    void reportSettings_data();
    void reportSettings();
    void independentOfLocale();
    void remarksAreKeptApartAndReset();
};

void TestReceiptText::header_data()
{
    QTest::addColumn<QStringList>("headers"); // a null entry: no header item
    QTest::addColumn<QString>("expected");
    // The columns are 6, 9 and 9 characters wide, right-aligned: "Type" gets two blanks, "Counter"
    // two and "in %" five.
    QTest::newRow("the table's") << QStringList{QStringLiteral("Type"), QStringLiteral("Counter"),
                                                QStringLiteral("in %")}
                                 << QStringLiteral("  Type") + QStringLiteral("  Counter")
                                        + QStringLiteral("     in %") + QStringLiteral("\n");
    QTest::newRow("longer than the widths")
        << QStringList{QStringLiteral("Material"), QStringLiteral("Spectra counted"),
                       QStringLiteral("Share")}
        << QStringLiteral("Material") + QStringLiteral("Spectra counted")
               + QStringLiteral("    Share\n");
    // A missing item takes its whole column with it; no blanks are left in its place.
    QTest::newRow("a header item missing")
        << QStringList{QStringLiteral("Type"), QString(), QStringLiteral("in %")}
        << QStringLiteral("  Type     in %\n");
    QTest::newRow("none") << QStringList{QString(), QString(), QString()} << QStringLiteral("\n");
}

void TestReceiptText::header()
{
    QFETCH(QStringList, headers);
    QFETCH(QString, expected);
    CReceiptText::SHeaders h;
    for (int i = 0; i < 3; ++i) {
        // Tests for null, not for empty: a null entry leaves h's element at its default, which
        // stands for a missing header item.
        if (!headers[i].isNull())
            h[size_t(i)] = headers[i];
    }
    QCOMPARE(CReceiptText::Header(h), expected);
}

void TestReceiptText::rows_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("expected");

    // One character for the mark, then widths of 5, 9 and 9. Mark and name together take 6
    // characters, so the rows line up with the header's first column.
    QTest::newRow("short names padded")
        << Rows{Material(true, QStringLiteral("PP"), QStringLiteral("12"), 37.5),
                Material(false, QStringLiteral("PVC"), QStringLiteral("0"), 0.0)}
        << QStringLiteral("+   PP       12  37.5000\n"
                          "-  PVC        0   0.0000\n");
    // The 7-letter name and the 10-digit counter exceed 5 and 9 and push the rest of the line to
    // the right. The percent keeps its width of 9, hence the single blank before 100.0000.
    QTest::newRow("long name and counter not cut")
        << Rows{Material(true, QStringLiteral("PE-HD-X"), QStringLiteral("1234567890"), 100.0)}
        << QStringLiteral("+PE-HD-X1234567890 100.0000\n");
    QTest::newRow("percent rounded to four decimals")
        << Rows{Material(true, QStringLiteral("PS"), QStringLiteral("1"), 100.0 / 3.0)}
        << QStringLiteral("+   PS        1  33.3333\n");
    // A row without a name is skipped whole, with its mark and numbers, but does not end the list
    // as a missing button does.
    QTest::newRow("empty name left out, the next one kept")
        << Rows{Material(true, QString(), QStringLiteral("5"), 50.0),
                Material(true, QStringLiteral("PET"), QStringLiteral("5"), 50.0)}
        << QStringLiteral("+  PET        5  50.0000\n");
    // PE has a button of its own and is still not printed, because the list stops at the row
    // before it.
    QTest::newRow("ends at a row without active button")
        << Rows{Material(true, QStringLiteral("PP"), QStringLiteral("1"), 25.0), NoButton(),
                Material(true, QStringLiteral("PE"), QStringLiteral("3"), 75.0)}
        << QStringLiteral("+   PP        1  25.0000\n");
    QTest::newRow("no rows") << Rows{} << QString();
}

void TestReceiptText::rows()
{
    QFETCH(Rows, rows);
    QFETCH(QString, expected);
    QCOMPARE(CReceiptText::Rows(rows), expected);
}

void TestReceiptText::dateLine()
{
    // The seconds are dropped, not rounded: 09:05:59 prints as 09:05.
    QCOMPARE(CReceiptText::DateLine(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 59))),
             QStringLiteral("Date: 04.03.26     09:05\n"));
    QCOMPARE(CReceiptText::DateLine(QDateTime(QDate(1999, 12, 31), QTime(23, 59))),
             QStringLiteral("Date: 31.12.99     23:59\n"));
}

void TestReceiptText::settingsLines_data()
{
    QTest::addColumn<SReceiptSettings>("settings");
    QTest::addColumn<QString>("expected");

    // Size is width times height divided by 100, as a whole number: 489 * 324 = 158436, which
    // gives 1584.
    const QString first = QStringLiteral(" ScnSpd     2  LowLim     20 OvfLim   300\n");
    QTest::newRow("signal quality used")
        << Settings(true)
        << first + QStringLiteral(" ScnVal     4  LightD    150 SigQua    60\n")
               + QStringLiteral("  Model  gryT    Size   1584  StepX     3\n");
    // Not in use: 0, not the stored value.
    QTest::newRow("signal quality not used")
        << Settings(false)
        << first + QStringLiteral(" ScnVal     4  LightD    150 SigQua     0\n")
               + QStringLiteral("  Model  gryT    Size   1584  StepX     3\n");

    // Each of these values is longer than its field: 8830 * 13000 / 100 = 1147900 has seven
    // digits. The blanks between label and field are fixed, so even an overlong value never
    // touches its label.
    SReceiptSettings wide = Settings(true);
    wide.model = QStringLiteral("Standard-PE");
    wide.areaWidth = 8830;
    wide.areaHeight = 13000;
    wide.scanSpeed = 123456;
    wide.xStep = 0;
    QTest::newRow("wider than the widths, not cut")
        << wide
        << QStringLiteral(" ScnSpd 123456  LowLim     20 OvfLim   300\n")
               + QStringLiteral(" ScnVal     4  LightD    150 SigQua    60\n")
               + QStringLiteral("  Model Standard-PE    Size  1147900  StepX     0\n");

    // An empty model still fills its field with blanks, so Size and StepX stay in their columns. A
    // width of 0 makes the size 0.
    SReceiptSettings empty = Settings(false);
    empty.model.clear();
    empty.areaWidth = 0;
    QTest::newRow("no model, no area")
        << empty
        << first + QStringLiteral(" ScnVal     4  LightD    150 SigQua     0\n")
               + QStringLiteral("  Model          Size      0  StepX     3\n");
}

void TestReceiptText::settingsLines()
{
    QFETCH(SReceiptSettings, settings);
    QFETCH(QString, expected);
    QCOMPARE(CReceiptText::SettingsLines(settings), expected);
}

void TestReceiptText::emptyTableReceipt()
{
    const QString header = CReceiptText::Header(kHeaders);
    const QString rows = CReceiptText::Rows({});
    const QString date = CReceiptText::DateLine(QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    const QString settings = CReceiptText::SettingsLines(Settings(true));
    // Join sets a bar between its five parts and leaves bars inside the remark as they are, so
    // only the first four bars separate parts.
    const QString receipt =
        CReceiptText::Join(header, rows, date, settings, QStringLiteral("Lot 7|bin 2"));
    // The two bars side by side enclose the empty rows text; an empty part keeps its place. The
    // line breaks belong to the parts, not to Join.
    QCOMPARE(receipt, QStringLiteral("  Type  Counter     in %\n||Date: 02.01.26     03:04\n|")
                          + settings + QStringLiteral("|Lot 7|bin 2"));
}

void TestReceiptText::reportTable_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QStringList>("body");

    // Report fields are not padded, and the percent carries its sign. Colours are lower-case hex:
    // 52, 101, 164 becomes #3465a4.
    QTest::newRow("rows with colours")
        << Rows{Material(true, QStringLiteral("PP"), QStringLiteral("12"), 37.5,
                         QColor(52, 101, 164)),
                Material(false, QStringLiteral("PE-HD-X"), QStringLiteral("0"), 0.0,
                         QColor(78, 154, 6))}
        << QStringList{QStringLiteral("+\tPP\t12\t37.5000%\t#3465a4"),
                       QStringLiteral("-\tPE-HD-X\t0\t0.0000%\t#4e9a06")};
    // An empty name keeps its mark and colour only; the rows after it stay.
    QTest::newRow("empty name")
        << Rows{Material(false, QString(), QStringLiteral("9"), 9.0, QColor(255, 0, 0)),
                Material(true, QStringLiteral("PS"), QStringLiteral("1"), 100.0, QColor())}
        << QStringList{QStringLiteral("-\t#ff0000"),
                       QStringLiteral("+\tPS\t1\t100.0000%\t#000000")};
    // The PP row after it is lost too, so only the heading line is left.
    QTest::newRow("ends at a row without active button")
        << Rows{NoButton(), Material(true, QStringLiteral("PP"), QStringLiteral("1"), 1.0)}
        << QStringList{};
}

void TestReceiptText::reportTable()
{
    QFETCH(Rows, rows);
    QFETCH(QStringList, body);
    const QStringList lines = CReceiptText::ReportTable(kHeaders, rows);
    // value(0) gives an empty string for an empty list, so a missing heading fails the comparison
    // instead of reading out of range. The two blanks before Counter are part of the expected
    // text.
    QCOMPARE(lines.value(0), QStringLiteral("Incl.\tType\t  Counter\tin %\tCol"));
    QCOMPARE(lines.mid(1), body);
}

void TestReceiptText::reportSettings_data()
{
    QTest::addColumn<bool>("useQuality");
    QTest::addColumn<QString>("quality");
    QTest::newRow("used") << true << QStringLiteral("SigQua\t60");
    // The report shows a dash for an unused signal quality, whereas the receipt prints 0.
    QTest::newRow("not used") << false << QStringLiteral("SigQua\t-");
}

void TestReceiptText::reportSettings()
{
    QFETCH(bool, useQuality);
    QFETCH(QString, quality);
    // The step is the result map's, not the working settings'.
    QCOMPARE(CReceiptText::ReportSettings(Settings(useQuality)),
             (QStringList{QStringLiteral("Setting:\tValue:"), QStringLiteral("ScnSpd\t2"),
                          QStringLiteral("LowLim\t20"), QStringLiteral("OvfLim\t300"),
                          QStringLiteral("ScnVal\t4"), QStringLiteral("LightD\t150"), quality,
                          QStringLiteral("Model\tgryT"), QStringLiteral("StepX\t7")}));
}

void TestReceiptText::independentOfLocale()
{
    // Padding must count characters, not bytes: Ä takes two bytes in UTF-8, so counting bytes
    // would put two blanks before "PÄ" instead of three.
    const Rows rows{Material(true, QStringLiteral("PÄ"), QStringLiteral("1"), 12.5),
                    Material(true, QStringLiteral("Öl-Grün"), QStringLiteral("2"), 87.5)};
    const CReceiptText::SHeaders umlauts{QStringLiteral("Typ"), QStringLiteral("Zähler"),
                                         QStringLiteral("in %")};
    const QString expectedRows = QStringLiteral("+   PÄ        1  12.5000\n"
                                                "+Öl-Grün        2  87.5000\n");
    const QString expectedHeader = QStringLiteral("   Typ   Zähler     in %\n");
    // Checked once before the locale changes, so a failure further down points to the locale and
    // not to the umlauts.
    QCOMPARE(CReceiptText::Rows(rows), expectedRows);

    // A comma locale and a local 8-bit form that is not UTF-8 change nothing:
    // no decimal comma, and names keep their letters and their padding.
    SLocaleScope scope(QLocale(QLocale::German, QLocale::Germany),
                       QTextCodec::codecForName("ISO-8859-1"));
    // codecForName may return null, and a null codec would merely select the default. Without this
    // check the comparisons below could pass without testing another codec.
    QVERIFY(QTextCodec::codecForLocale()->name() == "ISO-8859-1");
    QCOMPARE(CReceiptText::Rows(rows), expectedRows);
    QCOMPARE(CReceiptText::Header(umlauts), expectedHeader);
    QCOMPARE(CReceiptText::ReportTable(kHeaders, rows).value(1),
             QStringLiteral("+\tPÄ\t1\t12.5000%\t#cc0000"));
    SReceiptSettings s = Settings(true);
    s.areaWidth = 3;
    s.areaHeight = 50; // 1.5: rounds the same way with or without a comma
    // 3 * 50 / 100 = 1.5 must appear as 2, so the size is rounded to the nearest whole number and
    // not cut off.
    QVERIFY(CReceiptText::SettingsLines(s).contains(QStringLiteral("Size      2  StepX")));
}

void TestReceiptText::remarksAreKeptApartAndReset()
{
    QVERIFY(CReportRemarks::Receipt().isEmpty());
    QVERIFY(CReportRemarks::Report().isEmpty());
    QVERIFY(CReportRemarks::ViaPc().isEmpty());
    // The functions return references, so the assignment changes the stored remark. All three are
    // set before the first is read; if two shared their storage, the earlier one would read back
    // the later text.
    CReportRemarks::Receipt() = QStringLiteral("receipt");
    CReportRemarks::Report() = QStringLiteral("report");
    CReportRemarks::ViaPc() = QStringLiteral("keyboard");
    QCOMPARE(CReportRemarks::Receipt(), QStringLiteral("receipt"));
    QCOMPARE(CReportRemarks::Report(), QStringLiteral("report"));
    QCOMPARE(CReportRemarks::ViaPc(), QStringLiteral("keyboard"));
    CReportRemarks::Reset();
    QVERIFY(CReportRemarks::Receipt().isEmpty());
    QVERIFY(CReportRemarks::Report().isEmpty());
    QVERIFY(CReportRemarks::ViaPc().isEmpty());
}

#include "tst_receipttext.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestReceiptText)
