// The result table, the result chart and the selection summary of the main
// window, built from a material table filled by hand; material colours.
#include "tests/app/mainwindowfixture.h"

#include "app/resultrows.h"
#include "ui_mainwindow.h"
#include "view/axislimits.h"
#include "view/backgrounddelegate.h"
#include "view/coloredbars.h"
#include "view/resultmap.h"
#include "view/spectrumwidget.h"

#include <QActionGroup>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QToolTip>
#include <QtMath>
#include <QtTest>
#include <cmath>

namespace ZERAK_TEST_UNIT {

namespace {

// One row of the result table as a test expects it. The 1 added on both sides lets qFuzzyCompare
// work at 0 percent, where a purely relative comparison fails. Its tolerance is about one part in
// 10^12, so an expected 41.6667 matches a cell holding that rounded number, not 41.666666….
struct SRow
{
    QString name;
    uint count;
    double percent;
    bool operator==(const SRow &o) const
    {
        return name == o.name && count == o.count && qFuzzyCompare(1 + percent, 1 + o.percent);
    }
};

// One bar of the chart as a test expects it. The key is its place on the axis, a whole number
// counted from 0, and is therefore compared exactly; the value is a percentage and gets the same
// shifted fuzzy comparison as SRow.
struct SBar
{
    double key;
    double value;
    QColor colour;
    QString label;
    bool operator==(const SBar &o) const
    {
        return key == o.key && qFuzzyCompare(1 + value, 1 + o.value) && colour == o.colour
               && label == o.label;
    }
};

} // namespace

} // namespace ZERAK_TEST_UNIT
// The macro specialises a template of Qt's global namespace, so the test namespace is closed
// before it and opened again behind it.
Q_DECLARE_METATYPE(ZERAK_TEST_UNIT::SRow)
Q_DECLARE_METATYPE(ZERAK_TEST_UNIT::SBar)
namespace ZERAK_TEST_UNIT {

namespace {

// Found by QCOMPARE through the argument's namespace.
char *toString(const SRow &r)
{
    // QCOMPARE releases the text with delete[], which is what qstrdup's allocation needs. The
    // percentage prints with six significant digits, so two rows can differ and still read the
    // same in a failure message.
    return qstrdup(
        qPrintable(QStringLiteral("{%1, %2, %3}").arg(r.name).arg(r.count).arg(r.percent)));
}

// The colour prints as #rrggbb without its alpha, though the comparison of two bars includes
// alpha.
char *toString(const SBar &b)
{
    return qstrdup(qPrintable(QStringLiteral("{%1, %2, %3, %4}")
                                  .arg(b.key)
                                  .arg(b.value)
                                  .arg(b.colour.name())
                                  .arg(b.label)));
}
} // namespace

namespace {

// Hands a new material to the detector of the window and returns it, so that a test can change
// counts, group or activity later and rebuild. The total is put 100 above the run count to keep
// the two apart: a run count of 2 goes with a total of 102, which reset() relies on. A groupId of
// -1 means no group.
CMaterial *Add(MainWindow &w, int id, const QString &name, quint32 count,
               const QColor &colour = QColor(), int groupId = -1)
{
    auto *m = new CMaterial;
    m->id = id;
    m->name = name;
    m->runCount = count;
    m->totalCount = count + 100;
    m->colour = colour;
    m->groupId = groupId;
    w.NetworkDetector().AddMaterial(m);
    return m;
}

// The materials keep the colours given here: the analysis colours (on by
// default) would paint every row in the stored colour, white when none is.
MainWindow &MakeWithOwnColours(MainWindowFixture &f)
{
    MainWindow &w = f.Make();
    w.Form()->actionAnalyse_Measures_in_WQM->setChecked(false);
    return w;
}

QTableWidget *Table(MainWindow &w)
{
    return w.Form()->resultTable;
}

// Reads the table as it stands, top to bottom, so the order of the list is the order on screen.
// Counts and percentages come from the cells' data and not from their text. Each row must have
// items in columns 1 to 3, as they are used without a check.
QList<SRow> Rows(MainWindow &w)
{
    QList<SRow> rows;
    QTableWidget *t = Table(w);
    for (int r = 0; r < t->rowCount(); ++r) {
        rows.append({t->item(r, 1)->text(), t->item(r, 2)->data(Qt::DisplayRole).toUInt(),
                     t->item(r, 3)->data(Qt::DisplayRole).toDouble()});
    }
    return rows;
}

// Finds the row by the name in column 1 and gives the first match, or -1 when no row has the name.
// Tests look rows up this way because sorting and rebuilding can move them.
int RowOf(MainWindow &w, const QString &name)
{
    QTableWidget *t = Table(w);
    for (int r = 0; r < t->rowCount(); ++r) {
        if (t->item(r, 1) && t->item(r, 1)->text() == name)
            return r;
    }
    return -1;
}

// Gives null unless the chart holds exactly one plottable, so bars left over from an earlier
// rebuild make the tests fail instead of being read by chance.
QCPColoredBars *BarsPlottable(MainWindow &w)
{
    QCustomPlot *plot = w.Form()->measureGraph;
    if (plot->plottableCount() != 1)
        return nullptr;
    return qobject_cast<QCPColoredBars *>(plot->plottable(0));
}

// The list is empty both for a chart without bars and for one whose plottable is not the expected
// one; a test that expects no bars has to check BarsPlottable() as well.
QList<SBar> Bars(MainWindow &w)
{
    QList<SBar> bars;
    QCPColoredBars *plottable = BarsPlottable(w);
    if (!plottable)
        return bars;
    for (const QCPColoredBarsData &d : *plottable->data())
        bars.append({d.key, d.value, d.color, d.label});
    return bars;
}

// Maps the key of a bar to the name below it. An axis with another kind of ticker gives an empty
// map.
QMap<double, QString> TickLabels(MainWindow &w)
{
    auto ticker =
        qSharedPointerDynamicCast<QCPAxisTickerText>(w.Form()->measureGraph->xAxis->ticker());
    return ticker ? ticker->ticks() : QMap<double, QString>();
}

QCPRange XRange(MainWindow &w)
{
    return w.Form()->measureGraph->xAxis->range();
}

QCPRange YRange(MainWindow &w)
{
    return w.Form()->measureGraph->yAxis->range();
}

// Replaces the selection by the named rows. Each step adds one whole row, as the Rows flag widens
// the index in column 1. It goes through the selection model, so no cell click is emitted that
// could colour a row. A missing name records a failure and leaves this helper, but the calling
// test still runs on.
void Select(MainWindow &w, const QStringList &names)
{
    QTableWidget *t = Table(w);
    t->clearSelection();
    for (const QString &name : names) {
        const int row = RowOf(w, name);
        QVERIFY2(row >= 0, qPrintable(name));
        t->selectionModel()->select(t->model()->index(row, 1),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// The check button in column 0 of a named row. For a name without a row the result is null, so
// callers must ask for names that are in the table.
QPushButton *ActiveButton(MainWindow &w, const QString &name)
{
    return qobject_cast<QPushButton *>(Table(w)->cellWidget(RowOf(w, name), 0));
}

// A colour the operator chose, as the current template ("Default" here)
// keeps it.
QVariant StoredColour(int id)
{
    QSettings::SettingsMap map;
    LoadXmlSettings(map, MainWindow::TemplateFolder() + QStringLiteral("/Default.xml"));
    return SettingsValue(map, QStringLiteral("MaterialColor_%1").arg(id));
}

// The table and its chart on screen, as the operator switches them on.
bool ShowChart(MainWindow &w)
{
    w.ShowTable(true, false);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return false;
    w.Form()->ResultTabWidget->setCurrentIndex(1);
    QCoreApplication::processEvents();
    return w.Form()->measureGraph->isVisible();
}

const QString kLongName = QStringLiteral("Polyethylene terephthalate and polystyrene mix");

// The tool tip the chart shows for a pointer resting at pos.
QString ChartToolTip(QCustomPlot *plot, const QPoint &pos)
{
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, pos, plot->mapToGlobal(pos));
    QCoreApplication::sendEvent(plot, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Empty when every name under the bars, turned by the axis, lies within
// the chart (the plot leaves out a label that does not); else the first
// one that does not.
QString LabelOutside(QCustomPlot *plot)
{
    QCPAxis *x = plot->xAxis;
    const QFontMetricsF metrics(x->tickLabelFont());
    const double angle = qDegreesToRadians(x->tickLabelRotation());
    const QVector<double> ticks = x->tickVector();
    const QVector<QString> labels = x->tickVectorLabels();
    for (int i = 0; i < ticks.size(); ++i) {
        const double length = metrics.horizontalAdvance(labels.at(i));
        // A label starts at its tick and is turned clockwise, so its box reaches length * cos +
        // height * sin to the right. At 60 degrees a label 100 long and 20 high reaches 50 + 17.3
        // = 67.3 pixels past the tick.
        const double right = x->coordToPixel(ticks.at(i)) + length * std::cos(angle)
                             + metrics.height() * std::sin(angle);
        // Downwards the turned box takes length * sin + height * cos, counted from below the tick
        // mark and the padding. The same label of 100 by 20 at 60 degrees needs 86.6 + 10 = 96.6
        // pixels there.
        const double bottom = plot->axisRect()->bottom() + x->tickLengthOut()
                              + x->tickLabelPadding() + length * std::sin(angle)
                              + metrics.height() * std::cos(angle);
        // One pixel of tolerance absorbs the rounding between the measured text and the pixel
        // sizes of the chart.
        if (right > plot->width() + 1 || bottom > plot->height() + 1)
            return QStringLiteral("'%1' reaches %2,%3 in a chart of %4 x %5")
                .arg(labels.at(i))
                .arg(right)
                .arg(bottom)
                .arg(plot->width())
                .arg(plot->height());
    }
    return QString();
}

// What the summary label shows while nothing is selected. It is compared character by character,
// markup and spaces included, so a change of wording in the window has to be made here too.
// SummaryText() has its own plain form for the same state, with zeros for count and percentage.
const QString kNoSelection =
    QStringLiteral("<html><head/><body><p>Selection: none<br/>Press and hold <span style=' "
                   "color:#0000ff;'>STRG</span> to group more polymers</p></body></html>");

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot ending in _data
// supplies the rows for the slot of the same name. Each test makes its own fixture and window and
// fills the material table itself, so no test needs another to have run first.
class TestMainWindowResults : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void tableAndChartSetUp();
    void emptyMeasurement();
    void rowsInIdOrderWithCountsAndBars();
    void sortedRowsKeepTheirMaterials();
    void valueRange_data();
    void valueRange();
    void groupRows();
    void textColourOfRows_data();
    void textColourOfRows();
    void activeButtonLeavesOutAMaterial();
    void selection_data();
    void selection();
    void rebuildOnFirstCountKeepsValidCount();
    void rebuildOnTabChange();
    void reset_data();
    void reset();
    void colourByDoubleClick_data();
    void colourByDoubleClick();
    void colourByClick_data();
    void colourByClick();
    void colourForATemplateThatHasGone_data();
    void colourForATemplateThatHasGone();
    void longNameKeepsTheChart_data();
    void longNameKeepsTheChart();
};

// Runs before each test and also before each data row. Colour tests write to the template on disk;
// without this, the colour stored by the row "material" would still be there for "cancelled",
// which uses the same id 5 and expects none.
void TestMainWindowResults::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
}

// Checks first what the window has right after it is made, then what a rebuild sets on the chart.
// The rebuild has to come before the chart's checks, and no material is needed for either part.
void TestMainWindowResults::tableAndChartSetUp()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QTableWidget *t = Table(w);
    QCOMPARE(t->columnCount(), 4);
    QStringList headers;
    for (int c = 0; c < 4; ++c)
        headers << t->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, (QStringList{"", "Type", "Counter", "in %"}));
    QCOMPARE(t->horizontalHeaderItem(0)->sizeHint(), QSize(50, 47));
    const QList<int> widths = {t->columnWidth(0), t->columnWidth(1), t->columnWidth(2),
                               t->columnWidth(3)};
    // The counts' column is as wide as a seven-digit count needs, at least
    // the form's 110.
    QCOMPARE(widths[0], 50);
    QCOMPARE(widths[1], 85);
    QVERIFY(widths[2] >= 110);
    QVERIFY(widths[2] >= QFontMetrics(t->font()).horizontalAdvance(QStringLiteral("8888888")));
    QCOMPARE(widths[3], 124);
    QVERIFY(!t->horizontalHeader()->isHidden());
    QCOMPARE(t->styleSheet(), QStringLiteral("selection-background-color: transparent;"));
    QVERIFY(qobject_cast<BackgroundDelegate *>(t->itemDelegate()));
    QCOMPARE(w.Form()->lblSummary->text(), kNoSelection);
    QVERIFY(!w.Form()->actionGroup_Polymers->isEnabled());
    QVERIFY(!w.Form()->actionUngroup_Polymers->isEnabled());

    // The chart as every rebuild leaves it.
    w.UpdateResultView(true);
    QCustomPlot *plot = w.Form()->measureGraph;
    CAxisLimiter *xLimits = CAxisLimiter::Of(plot->xAxis);
    CAxisLimiter *yLimits = CAxisLimiter::Of(plot->yAxis);
    QVERIFY(!xLimits->automaticTicks());
    QCOMPARE(xLimits->rangeLimitsLower(), QCPRange(-1, 500));
    QCOMPARE(xLimits->rangeLimitsUpper(), QCPRange(0, 12));
    QCOMPARE(yLimits->rangeLimitsLower(), QCPRange(0, 500));
    QCOMPARE(yLimits->rangeLimitsUpper(), QCPRange(10, 110));
    QCOMPARE(plot->xAxis->tickLabelRotation(), 60.0);
    QCOMPARE(plot->xAxis->tickLengthIn(), 0);
    QCOMPARE(plot->xAxis->tickLengthOut(), 4);
    QVERIFY(!plot->xAxis->grid()->visible());
    QCOMPARE(plot->xAxis->padding(), 60);
    QCOMPARE(plot->yAxis->padding(), 5);
    QVERIFY(plot->yAxis->grid()->subGridVisible());
    QCOMPARE(plot->yAxis->grid()->pen().color(), QColor(0, 0, 0, 25));
    QCOMPARE(plot->yAxis->grid()->subGridPen().style(), Qt::DotLine);
    // For the plot library this is the number of ticks to aim at, not a promise; the real number
    // depends on range and room, as longNameKeepsTheChart() checks.
    QCOMPARE(plot->yAxis->ticker()->tickCount(), 10);
    QVERIFY(!plot->legend->visible());
    QCOMPARE(plot->legend->font().pointSize(), 12);
    QCOMPARE(plot->xAxis->tickLabelFont(), QFont(QStringLiteral("Arial"), 14));
    QCOMPARE(plot->yAxis->tickLabelFont(), QFont(QStringLiteral("Arial"), 14));
    QCOMPARE(plot->interactions(), QCP::iRangeDrag | QCP::iRangeZoom);
    QCPColoredBars *bars = BarsPlottable(w);
    QVERIFY(bars);
    QCOMPARE(bars->width(), 0.6);
    // The legend stays hidden, but its font still matters because the labels of the bars use the
    // same one.
    QCOMPARE(bars->labelFont(), plot->legend->font());

    // A rebuild replaces the bars instead of adding to them.
    w.UpdateResultView(true);
    QCOMPARE(plot->plottableCount(), 1);
}

// A material without counts gets no row and no bar, yet the bars' plottable is still made. The
// axes take their smallest form: x runs from -1 to the number of bars, here 0, and y ends 10 above
// the largest percentage, here also 0.
void TestMainWindowResults::emptyMeasurement()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    Add(w, 1, QStringLiteral("PE"), 0);
    w.UpdateResultView(true);
    QCOMPARE(Table(w)->rowCount(), 0);
    QCOMPARE(w.ValidCount(), 0);
    QVERIFY(BarsPlottable(w));
    QVERIFY(Bars(w).isEmpty());
    QVERIFY(TickLabels(w).isEmpty());
    QCOMPARE(XRange(w), QCPRange(-1, 0));
    QCOMPARE(YRange(w), QCPRange(0, 10));
    QCOMPARE(w.Form()->lblSummary->text(), kNoSelection);
    QCOMPARE(w.SummaryText(), QStringLiteral("Selection: \nCounter: 0 in %: 0"));
}

// Covers one rebuild with each kind of material: counted, not counted, inactive and with a
// negative id. The valid count is 1 + 2 + 1 = 4, so PE with 2 has 50 percent. PP has no count and
// gets no row; PS is inactive and keeps its row and its count of 6, but at 0 percent and without a
// bar.
void TestMainWindowResults::rowsInIdOrderWithCountsAndBars()
{
    MainWindowFixture f;
    MainWindow &w = MakeWithOwnColours(f);
    // Added out of order; the table keeps them by id.
    Add(w, 7, QStringLiteral("PVC"), 1, QColor(0, 0, 128));
    CMaterial *pe = Add(w, 1, QStringLiteral("PE"), 2, QColor(255, 200, 0));
    Add(w, 3, QStringLiteral("PP"), 0, QColor(0, 255, 0));
    Add(w, -2, QStringLiteral("Unknown"), 1, QColor(128, 128, 128));
    Add(w, 4, QStringLiteral("PS"), 6, QColor(255, 0, 0))->active = false;
    // The names under the bars fit the chart as it is on screen.
    QVERIFY(ShowChart(w));

    w.UpdateResultView(true);

    QCOMPARE(w.ValidCount(), 4); // PS is inactive
    QCOMPARE(
        Rows(w),
        (QList<SRow>{{"Unknown", 1, 25.0}, {"PE", 2, 50.0}, {"PS", 6, 0.0}, {"PVC", 1, 25.0}}));
    QTableWidget *t = Table(w);
    // A material points to its name cell in column 1. The pointer is good only as long as the row
    // exists; reset() checks that it is cleared.
    QCOMPARE(pe->viewItem, static_cast<void *>(t->item(RowOf(w, "PE"), 1)));
    QCOMPARE(w.MaterialAtRow(RowOf(w, "PVC"))->id, 7);
    // The row just past the end has no material and gives null instead of reading outside the
    // table.
    QCOMPARE(w.MaterialAtRow(t->rowCount()), static_cast<CMaterial *>(nullptr));
    for (int r = 0; r < t->rowCount(); ++r) {
        QCOMPARE(t->rowHeight(r), 47);
        auto *button = qobject_cast<QPushButton *>(t->cellWidget(r, 0));
        QVERIFY(button);
        // The button's name carries the row, its property the id of the material. The two are
        // different numbers, so code must not use one for the other.
        QCOMPARE(button->objectName(), QStringLiteral("MatActiveBtn_%1").arg(r));
        QCOMPARE(button->property("material").toInt(), w.MaterialAtRow(r)->id);
        QCOMPARE(button->isChecked(), w.MaterialAtRow(r)->active);
        QVERIFY(button->isCheckable());
        QCOMPARE(button->iconSize(), QSize(30, 30));
        // Counts and percentages sort as numbers.
        QCOMPARE(t->item(r, 2)->data(Qt::DisplayRole).userType(), int(QMetaType::UInt));
        QCOMPARE(t->item(r, 3)->data(Qt::DisplayRole).userType(), int(QMetaType::Double));
    }
    // Ticked and unticked buttons look different.
    const QIcon icon = ActiveButton(w, "PE")->icon();
    QVERIFY(icon.pixmap(QSize(30, 30), QIcon::Normal, QIcon::On).toImage()
            != icon.pixmap(QSize(30, 30), QIcon::Normal, QIcon::Off).toImage());
    QCOMPARE(t->item(RowOf(w, "PE"), 3)->data(Qt::BackgroundRole).value<QColor>(),
             QColor(255, 200, 0));

    // Keys are given to the bars without gaps: PVC stands in row 3 of the table but has key 2,
    // because the inactive PS before it has no bar. With three bars x runs from -1 to 3, and the
    // largest value of 50 puts the top at 60.
    QCOMPARE(Bars(w), (QList<SBar>{{0, 25.0, QColor(128, 128, 128), "Unknown"},
                                   {1, 50.0, QColor(255, 200, 0), "PE"},
                                   {2, 25.0, QColor(0, 0, 128), "PVC"}}));
    QCOMPARE(TickLabels(w), (QMap<double, QString>{{0, "Unknown"}, {1, "PE"}, {2, "PVC"}}));
    QVERIFY(w.Form()->measureGraph->xAxis->tickLabels());
    QCOMPARE(XRange(w), QCPRange(-1, 3));
    QCOMPARE(YRange(w), QCPRange(0, 60));
}

// A rebuild has to cope with a table whose rows are no longer in the order of ids. The second one
// changes a count that reverses the order and adds a row, and the order by count must still hold:
// 5, 4 and 3 of 12 give 41.6667, 33.3333 and 25.
void TestMainWindowResults::sortedRowsKeepTheirMaterials()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    CMaterial *pe = Add(w, 1, QStringLiteral("PE"), 1);
    Add(w, 2, QStringLiteral("PP"), 3);
    w.UpdateResultView(true);
    QTableWidget *t = Table(w);
    t->sortByColumn(2, Qt::DescendingOrder); // the operator sorts by count
    QCOMPARE(Rows(w), (QList<SRow>{{"PP", 3, 75.0}, {"PE", 1, 25.0}}));

    pe->runCount = 5;
    Add(w, 3, QStringLiteral("PS"), 4);
    w.UpdateResultView(true);
    QCOMPARE(Rows(w), (QList<SRow>{{"PE", 5, 41.6667}, {"PS", 4, 33.3333}, {"PP", 3, 25.0}}));
    // Checks that row and material still belong together; a row that moved while its cells were
    // being filled would show up here as a name of another material.
    for (int r = 0; r < t->rowCount(); ++r)
        QCOMPARE(w.MaterialAtRow(r)->name, t->item(r, 1)->text());
    Select(w, {"PS"});
    QCOMPARE(w.SummaryText(), QStringLiteral("Selection: PS\nCounter: 4 in %: 33.3333"));
}

// The axis ends 10 above the largest percentage, until that reaches 85; from there it ends at 100.
// So 84 of 100 gives 94, while 17 of 20 is exactly 85 and gives 100, not 95. Ten equal counts have
// 10 percent each and give 20.
void TestMainWindowResults::valueRange_data()
{
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<double>("top");
    QTest::newRow("40 and 60") << QList<int>{2, 3} << 70.0;
    QTest::newRow("largest 84") << QList<int>{84, 16} << 94.0;
    QTest::newRow("largest exactly 85") << QList<int>{17, 3} << 100.0;
    QTest::newRow("one material") << QList<int>{5} << 100.0;
    QTest::newRow("ten even") << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1} << 20.0;
}

void TestMainWindowResults::valueRange()
{
    QFETCH(QList<int>, counts);
    QFETCH(double, top);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    for (int i = 0; i < counts.size(); ++i)
        Add(w, i + 1, QStringLiteral("M%1").arg(i + 1), quint32(counts[i]), QColor(200, 200, 200));
    w.UpdateResultView(true);
    QCOMPARE(YRange(w), QCPRange(0, top));
    QCOMPARE(XRange(w), QCPRange(-1, counts.size()));
}

// Follows a group from no counts to counted members and then to a member leaving it. Members never
// get rows of their own while they are in the group; its row carries their sum. The detector has
// to know the group before the rebuild that shows it.
void TestMainWindowResults::groupRows()
{
    MainWindowFixture f;
    MainWindow &w = MakeWithOwnColours(f);
    CMaterialGroup *group = w.NetworkDetector().CreateMaterialGroup(QStringLiteral("PO_grp"), 200);
    group->colour = QColor(90, 90, 200);
    CMaterial *pe = Add(w, 1, QStringLiteral("PE"), 0, QColor(255, 200, 0), 200);
    CMaterial *pp = Add(w, 2, QStringLiteral("PP"), 0, QColor(0, 255, 0), 200);

    // Nothing counted yet: the group has its row at once, at 0 percent.
    w.UpdateResultView(true);
    // With a valid count of 0 there is nothing to divide by, and the percentage has to come out as
    // a plain 0.
    QCOMPARE(w.ValidCount(), 0);
    QCOMPARE(Rows(w), (QList<SRow>{{"PO_grp", 0, 0.0}}));
    QTableWidget *t = Table(w);
    QCOMPARE(t->item(0, 3)->text(), QStringLiteral("0"));
    for (int c = 1; c < 4; ++c)
        QCOMPARE(t->item(0, c)->toolTip(), QStringLiteral("Group contains:\nPE\nPP\n"));
    QCOMPARE(Bars(w), (QList<SBar>{{0, 0.0, QColor(90, 90, 200), "PO_grp"}}));
    QCOMPARE(YRange(w), QCPRange(0, 10));
    QCOMPARE(XRange(w), QCPRange(-1, 1));

    // Members counted: they stay without rows, the group shows their sum.
    pe->runCount = 3;
    pp->runCount = 1;
    Add(w, 3, QStringLiteral("PS"), 4, QColor(255, 0, 0));
    w.UpdateResultView(true);
    QCOMPARE(w.ValidCount(), 8);
    // The group has 3 + 1 = 4 of 8 counts and PS the other 4, so both show 50 percent and the
    // value axis ends at 60.
    QCOMPARE(Rows(w), (QList<SRow>{{"PO_grp", 4, 50.0}, {"PS", 4, 50.0}}));
    QCOMPARE(pe->viewItem, static_cast<void *>(nullptr));
    QCOMPARE(YRange(w), QCPRange(0, 60));

    // The tool tip names the members as they are now.
    pp->groupId = -1;
    w.UpdatePolymerGroupTooltip(RowOf(w, "PO_grp"), 200);
    QCOMPARE(t->item(RowOf(w, "PO_grp"), 2)->toolTip(), QStringLiteral("Group contains:\nPE\n"));
}

// The first two rows differ by a single step of red and so fix the limit between black and white
// text. The others show which colour wins: with analysis on, the stored colour, or white when none
// is stored; with analysis off, the material's own colour, whatever is stored.
void TestMainWindowResults::textColourOfRows_data()
{
    QTest::addColumn<QColor>("own");
    QTest::addColumn<QString>("stored"); // "MaterialColor_5" in conf.xml
    QTest::addColumn<bool>("analysis");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    QTest::newRow("exactly half: black")
        << QColor(130, 150, 0) << "" << false << QColor(130, 150, 0) << QColor(Qt::black);
    QTest::newRow("just below half: white")
        << QColor(129, 150, 0) << "" << false << QColor(129, 150, 0) << QColor(Qt::white);
    QTest::newRow("analysis colour, dark")
        << QColor(Qt::white) << "#101010" << true << QColor(16, 16, 16) << QColor(Qt::white);
    QTest::newRow("analysis, nothing stored")
        << QColor(Qt::black) << "" << true << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("stored but not analysing")
        << QColor(Qt::black) << "#ffffff" << false << QColor(Qt::black) << QColor(Qt::white);
}

void TestMainWindowResults::textColourOfRows()
{
    QFETCH(QColor, own);
    QFETCH(QString, stored);
    QFETCH(bool, analysis);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    MainWindowFixture f;
    // The stored colour is written before the window is made, so the window starts with it. The
    // key ends in 5 because the material below has the id 5.
    if (!stored.isEmpty())
        QVERIFY(f.StoreConf({{QStringLiteral("MaterialColor_5"), stored}}));
    MainWindow &w = f.Make();
    w.Form()->actionAnalyse_Measures_in_WQM->setChecked(analysis);
    CMaterial *m = Add(w, 5, QStringLiteral("PET"), 1, own);
    w.UpdateResultView(true);
    QTableWidget *t = Table(w);
    // Starts at 1 because column 0 holds the button and not a coloured item.
    for (int c = 1; c < 4; ++c) {
        QCOMPARE(t->item(0, c)->data(Qt::BackgroundRole).value<QColor>(), background);
        QCOMPARE(t->item(0, c)->foreground(), QBrush(text, Qt::SolidPattern));
    }
    // With analysis on, the rebuild also writes the shown colour into the material, so its own
    // colour is lost; with analysis off it stays untouched.
    QCOMPARE(m->colour, analysis ? background : own);
    QCOMPARE(Bars(w).value(0).colour, background);
}

// The click alone must bring table, chart and valid count up to date; the test calls no rebuild
// after it. Without PE the valid count falls from 4 to 2 and PP rises to 100 percent, its bar
// moving to key 0. PE keeps its row and its count, so that it can be switched on again.
void TestMainWindowResults::activeButtonLeavesOutAMaterial()
{
    MainWindowFixture f;
    MainWindow &w = MakeWithOwnColours(f);
    CMaterial *pe = Add(w, 1, QStringLiteral("PE"), 2, QColor(255, 200, 0));
    Add(w, 2, QStringLiteral("PP"), 2, QColor(0, 255, 0));
    w.UpdateResultView(true);
    QCOMPARE(Rows(w), (QList<SRow>{{"PE", 2, 50.0}, {"PP", 2, 50.0}}));

    ActiveButton(w, "PE")->click();
    QVERIFY(!pe->active);
    QCOMPARE(w.ValidCount(), 2);
    QCOMPARE(Rows(w), (QList<SRow>{{"PE", 2, 0.0}, {"PP", 2, 100.0}}));
    QCOMPARE(Bars(w), (QList<SBar>{{0, 100.0, QColor(0, 255, 0), "PP"}}));
    QCOMPARE(YRange(w), QCPRange(0, 100));

    // The button is looked up again, as the first click rebuilt the table and an older pointer
    // need not belong to this row any more.
    ActiveButton(w, "PE")->click();
    QVERIFY(pe->active);
    QCOMPARE(w.ValidCount(), 4);
    QCOMPARE(Bars(w).size(), 2);
}

// The counts in selection() add up to 10 without the inactive PVC, so PS with 2 is 20 percent and
// PS with PET 60. Grouping needs two materials and no group among them, ungrouping a single group.
// A selected group highlights its members 1 and 2. PVC counts for grouping and is highlighted, but
// does not appear in the summary.
void TestMainWindowResults::selection_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("ungroup");
    QTest::addColumn<QString>("summary"); // plain text
    QTest::addColumn<QList<int>>("highlighted");
    QTest::newRow("none") << QStringList{} << false << false << "Selection: \nCounter: 0 in %: 0"
                          << QList<int>{};
    QTest::newRow("one material") << QStringList{"PS"} << false << false
                                  << "Selection: PS\nCounter: 2 in %: 20" << QList<int>{3};
    QTest::newRow("two materials") << QStringList{"PS", "PET"} << true << false
                                   << "Selection: PS, PET\nCounter: 6 in %: 60" << QList<int>{3, 4};
    QTest::newRow("group") << QStringList{"PO_grp"} << false << true
                           << "Selection: PO_grp\nCounter: 4 in %: 40" << QList<int>{1, 2};
    QTest::newRow("group and material")
        << QStringList{"PO_grp", "PS"} << false << false
        << "Selection: PO_grp, PS\nCounter: 6 in %: 60" << QList<int>{1, 2, 3};
    QTest::newRow("inactive material") << QStringList{"PVC", "PS"} << true << false
                                       << "Selection: PS\nCounter: 2 in %: 20" << QList<int>{3, 5};
}

void TestMainWindowResults::selection()
{
    QFETCH(QStringList, selected);
    QFETCH(bool, group);
    QFETCH(bool, ungroup);
    QFETCH(QString, summary);
    QFETCH(QList<int>, highlighted);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.NetworkDetector().CreateMaterialGroup(QStringLiteral("PO_grp"), 200);
    Add(w, 1, QStringLiteral("PE"), 3, QColor(), 200);
    Add(w, 2, QStringLiteral("PP"), 1, QColor(), 200);
    Add(w, 3, QStringLiteral("PS"), 2);
    Add(w, 4, QStringLiteral("PET"), 4);
    Add(w, 5, QStringLiteral("PVC"), 7)->active = false;
    w.UpdateResultView(true);
    QCOMPARE(w.ValidCount(), 10);

    Select(w, selected);

    QCOMPARE(w.Form()->actionGroup_Polymers->isEnabled(), group);
    QCOMPARE(w.Form()->actionUngroup_Polymers->isEnabled(), ungroup);
    QCOMPARE(w.SummaryText(), summary);
    QList<int> lit;
    // The range takes in the negative ids and the materials and stops before 200, the id of the
    // group, so only the members show whether a group is highlighted. Ids are gathered in rising
    // order, which is how the expected lists must be written.
    for (int id = -3; id < 200; ++id) {
        if (w.SpectrumView()->resultMap.IsKeyHighlighted(id))
            lit << id;
    }
    QCOMPARE(lit, highlighted);
    const QString label = w.Form()->lblSummary->text();
    if (summary.startsWith(QStringLiteral("Selection: \n"))) {
        QCOMPARE(label, kNoSelection);
    } else {
        // Takes the plain summary apart to build the expected label. "Selection: " has 11
        // characters, and in "Counter: 2 in %: 20" the parts between spaces are counted from 0, so
        // the count is part 1 and the percentage part 4.
        const QStringList lines = summary.split(QLatin1Char('\n'));
        const QString names = lines[0].mid(11);
        const QString counter = lines[1].section(QLatin1Char(' '), 1, 1);
        const QString percent = lines[1].section(QLatin1Char(' '), 4, 4);
        QCOMPARE(label, QStringLiteral("<html><head/><body><p>Selection: %1:<br/>Counter: <span "
                                       "style=' color:#0000ff;'>%2 </span>&nbsp;&nbsp;&nbsp;in%: "
                                       "<span style=' color:#ff00ff;'>%3</span></p></body></html>")
                            .arg(names, counter, percent));
    }
}

// UpdateResultView(false) must leave a valid count set from outside alone. With 4 set, 2 and 1
// give 50 and 25 percent, which do not add up to 100 and so prove that the 4 was used.
// UpdateResultView(true) counts 3 itself and gives 66.6667 and 33.3333.
void TestMainWindowResults::rebuildOnFirstCountKeepsValidCount()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    Add(w, 1, QStringLiteral("PE"), 2);
    CMaterial *pp = Add(w, 2, QStringLiteral("PP"), 0);
    w.UpdateResultView(true);
    QCOMPARE(Rows(w), (QList<SRow>{{"PE", 2, 100.0}}));

    // The evaluation counts PP for the first time and keeps the valid count
    // itself; this rebuild makes PP's row and takes that count as it is.
    pp->runCount = 1;
    w.SetValidCount(4);
    w.UpdateResultView(false);
    QCOMPARE(w.ValidCount(), 4);
    QCOMPARE(Rows(w), (QList<SRow>{{"PE", 2, 50.0}, {"PP", 1, 25.0}}));
    QCOMPARE(Bars(w).size(), 2);

    // The final rebuild counts again.
    w.UpdateResultView(true);
    QCOMPARE(w.ValidCount(), 3);
    QCOMPARE(Rows(w), (QList<SRow>{{"PE", 2, 66.6667}, {"PP", 1, 33.3333}}));
}

// Changing the tab has to rebuild the table without any call from the test, giving PP its row and
// PE its new count, and must keep the valid count that was set.
void TestMainWindowResults::rebuildOnTabChange()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    CMaterial *pe = Add(w, 1, QStringLiteral("PE"), 1);
    w.UpdateResultView(true);
    pe->runCount = 5;
    Add(w, 2, QStringLiteral("PP"), 5);
    w.SetValidCount(10);
    QTabWidget *tabs = w.Form()->ResultTabWidget;
    // Goes to whichever tab is not shown, because setting the current index again would emit no
    // change and nothing would be rebuilt.
    tabs->setCurrentIndex(tabs->currentIndex() == 0 ? 1 : 0);
    QCOMPARE(Rows(w), (QList<SRow>{{"PE", 5, 50.0}, {"PP", 5, 50.0}}));
    QCOMPARE(w.ValidCount(), 10);
}

void TestMainWindowResults::reset_data()
{
    QTest::addColumn<bool>("all");
    QTest::newRow("run counts") << false;
    QTest::newRow("all counts") << true;
}

// Fills everything a reset has to clear: counts, a selection, a point on the map and the width of
// the overview. The run counts go in both cases; the total of 102, made of 2 and the 100 from
// Add(), goes only when all counts are reset.
void TestMainWindowResults::reset()
{
    QFETCH(bool, all);
    MainWindowFixture f;
    QVERIFY(f.SetInitValues({{QStringLiteral("quickmap_width"), 200}}));
    MainWindow &w = f.Make();
    CMaterial *pe = Add(w, 1, QStringLiteral("PE"), 2, QColor(255, 200, 0));
    w.NetworkDetector().CreateMaterialGroup(QStringLiteral("Empty_grp"), 200);
    w.UpdateResultView(true);
    Select(w, {"PE"});
    CResultMap &map = w.SpectrumView()->resultMap;
    QVERIFY(map.SetArea(0, 100, 10, 1000, 20));
    map.AddPoint(1, Qt::red, 10, 200, 0, 300, nullptr);
    // Moves the width away from its initial value, so that the 200 found after the reset shows it
    // was put back.
    map.SetOverviewWidth(30);

    w.ResetResultView(all);

    QCOMPARE(pe->runCount, 0u);
    QCOMPARE(pe->totalCount, all ? 0u : 102u);
    QCOMPARE(w.ValidCount(), 0);
    QVERIFY(map.Points().empty());
    QCOMPARE(map.OverviewWidth(), 200);
    // Only the group is back, with nothing counted.
    QCOMPARE(Rows(w), (QList<SRow>{{"Empty_grp", 0, 0.0}}));
    // The row of PE is gone and its cells with it; a pointer left in the material would lead to a
    // deleted item at the next rebuild.
    QCOMPARE(pe->viewItem, static_cast<void *>(nullptr));
    QCOMPARE(Bars(w).size(), 1);
    QCOMPARE(w.Form()->lblSummary->text(), kNoSelection);

    // Counting starts over.
    pe->runCount = 1;
    w.UpdateResultView(true);
    // New rows follow the ones there are, in the order materials are first counted.
    QCOMPARE(Rows(w), (QList<SRow>{{"Empty_grp", 0, 0.0}, {"PE", 1, 100.0}}));
}

// Ids 0 and -3 must not even open the colour dialog, while -1 can be coloured like a real
// material. An invalid colour stands for a cancelled dialog: the question is asked, but nothing
// may change.
void TestMainWindowResults::colourByDoubleClick_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QColor>("answer"); // invalid: cancelled
    QTest::addColumn<bool>("asked");
    QTest::newRow("material") << 5 << QColor(10, 20, 30) << true;
    QTest::newRow("unknown, -1") << -1 << QColor(250, 250, 250) << true;
    QTest::newRow("cancelled") << 5 << QColor() << true;
    QTest::newRow("pseudo 0") << 0 << QColor(10, 20, 30) << false;
    QTest::newRow("pseudo -3") << -3 << QColor(10, 20, 30) << false;
}

void TestMainWindowResults::colourByDoubleClick()
{
    QFETCH(int, id);
    QFETCH(QColor, answer);
    QFETCH(bool, asked);
    MainWindowFixture f;
    MainWindow &w = MakeWithOwnColours(f);
    const QColor before(255, 200, 0);
    CMaterial *m = Add(w, id, QStringLiteral("PET"), 1, before);
    w.UpdateResultView(true);
    CResultMap &map = w.SpectrumView()->resultMap;
    QVERIFY(map.SetArea(0, 100, 10, 1000, 20));
    map.AddPoint(id, before, 10, 200, 0, 300, nullptr);
    Select(w, {"PET"});
    // The answer has to be waiting before the double click, because the dialog is asked for and
    // answered while the signal is being handled.
    f.ui.colors.enqueue(answer);

    QTableWidget *t = Table(w);
    emit t->doubleClicked(t->model()->index(0, 2));

    QCOMPARE(f.ui.questions.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(f.ui.questions[0].kind, QStringLiteral("color"));
        QCOMPARE(f.ui.questions[0].title, QStringLiteral("Select material color"));
        // The dialog starts from the colour the material has now.
        QCOMPARE(f.ui.questions[0].text, before.name());
    }
    const bool applied = asked && answer.isValid();
    const QColor now = applied ? answer : before;
    // One accepted colour has to reach the material, the cells with a fitting text colour, the
    // points already on the map and the template on disk. A cancelled or refused one leaves all of
    // these as they were.
    QCOMPARE(m->colour, now);
    QCOMPARE(t->item(0, 1)->data(Qt::BackgroundRole).value<QColor>(), now);
    QCOMPARE(t->item(0, 1)->foreground().color(), CResultRows::TextColor(now));
    QCOMPARE(QColor::fromRgba(map.Points()[0].color), now);
    QCOMPARE(StoredColour(id).toString(), applied ? answer.name() : QString());
    // This asks for the stored colour, so it is white when none was stored, even though the
    // material itself still has its own colour.
    QCOMPARE(w.MaterialColor(id), applied ? answer : QColor(Qt::white));
    // The selection goes when a colour is applied and stays when nothing was changed.
    QCOMPARE(t->selectedItems().isEmpty(), applied);
    if (applied)
        QCOMPARE(w.PickedColor(), answer);
}

void TestMainWindowResults::colourByClick_data()
{
    QTest::addColumn<bool>("selectorOpen");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("applied");
    QTest::newRow("selector open") << true << 5 << true;
    QTest::newRow("selector closed") << false << 5 << false;
    QTest::newRow("pseudo-material") << true << -2 << false;
}

// With the colour selector open, a click on a row applies the picked colour at once, without a
// dialog. With the selector closed, or on a pseudo-material, the same click must leave colour,
// cell and template as they were.
void TestMainWindowResults::colourByClick()
{
    QFETCH(bool, selectorOpen);
    QFETCH(int, id);
    QFETCH(bool, applied);
    MainWindowFixture f;
    MainWindow &w = MakeWithOwnColours(f);
    w.show();
    Ui::MainWindow *ui = w.Form();
    const QColor before(255, 200, 0);
    CMaterial *m = Add(w, id, QStringLiteral("PET"), 1, before);
    w.UpdateResultView(true);
    // setChecked() does not emit clicked, so the handler has to be called by hand to open the
    // selector.
    ui->btnSelectColors->setChecked(true);
    w.on_btnSelectColors_clicked(true);
    ui->colBtn3->click();
    const QColor picked = w.PickedColor();
    QVERIFY(picked.isValid());
    // If the button happened to have the colour the material already has, an applied colour could
    // not be told from an ignored one.
    QVERIFY(picked != before);
    if (!selectorOpen)
        w.on_btnSelectColors_clicked(false);

    emit Table(w)->itemClicked(Table(w)->item(0, 3));

    QCOMPARE(m->colour, applied ? picked : before);
    QCOMPARE(Table(w)->item(0, 3)->data(Qt::BackgroundRole).value<QColor>(),
             applied ? picked : before);
    QCOMPARE(StoredColour(id).toString(), applied ? picked.name() : QString());
    QVERIFY(f.ui.questions.isEmpty());
}

void TestMainWindowResults::colourForATemplateThatHasGone_data()
{
    QTest::addColumn<bool>("byClick"); // else the colour dialog of a double click
    QTest::newRow("double click") << false;
    QTest::newRow("click with the selector") << true;
}

// The template in force was removed (by hand, by another window) after it
// was selected: a colour picked for its rows is refused with words, does
// not bring the file back and is neither kept nor shown.
void TestMainWindowResults::colourForATemplateThatHasGone()
{
    QFETCH(bool, byClick);
    MainWindowFixture f;
    MainWindow &w = MakeWithOwnColours(f);
    w.show();
    QVERIFY(MainWindowFixture::ListTemplate(w, QStringLiteral("T")));
    // The path is taken while the template is still there, and the file is removed only after the
    // colour has been picked, so that the refusal can come from nothing but the attempt to store.
    const QString path = w.TemplateRecord().FilePath(QStringLiteral("T"));
    const QColor before(255, 200, 0);
    const int id = 5;
    CMaterial *m = Add(w, id, QStringLiteral("PET"), 1, before);
    w.UpdateResultView(true);
    Ui::MainWindow *ui = w.Form();
    QColor picked(10, 20, 30);
    if (byClick) {
        ui->btnSelectColors->setChecked(true);
        w.on_btnSelectColors_clicked(true);
        ui->colBtn3->click();
        picked = w.PickedColor();
        QVERIFY(picked.isValid() && picked != before);
    } else {
        f.ui.colors.enqueue(picked);
    }
    QVERIFY(QFile::remove(path));
    f.ui.buttons.enqueue(QMessageBox::Ok);
    // Questions asked up to here are not counted. The click then adds one, the warning; the double
    // click adds two, the colour dialog and after it the warning.
    const int asked = f.ui.questions.size();

    QTableWidget *t = Table(w);
    if (byClick)
        emit t->itemClicked(t->item(0, 3));
    else
        emit t->doubleClicked(t->model()->index(0, 2));

    QVERIFY(!QFile::exists(path));
    // Asking value() for the last entry gives an empty question if there was none, so the checks
    // below fail properly instead of reading outside the list.
    const ScriptedUi::Question told = f.ui.questions.value(f.ui.questions.size() - 1);
    QCOMPARE(f.ui.questions.size(), asked + (byClick ? 1 : 2));
    QCOMPARE(told.kind, QStringLiteral("warning"));
    QCOMPARE(told.text, QStringLiteral("The colour was not stored: the template \"T\" does not "
                                       "exist any more."));
    QCOMPARE(f.ui.Unanswered(), 0);
    QCOMPARE(m->colour, before);
    QCOMPARE(t->item(0, 3)->data(Qt::BackgroundRole).value<QColor>(), before);
    QCOMPARE(w.MaterialColor(id), QColor(Qt::white));
    QVERIFY(!w.TemplateRecord().Value(QStringLiteral("MaterialColor_5"), QVariant()).isValid());
    // A colour refused after the dialog must not become the picked colour either. With the
    // selector this cannot be asked, as the colour was picked before the template was missing.
    if (!byClick)
        QVERIFY(w.PickedColor() != picked);
}

void TestMainWindowResults::longNameKeepsTheChart_data()
{
    QTest::addColumn<QSize>("size"); // empty: the size the window opens with
    QTest::newRow("opening size") << QSize();
    QTest::newRow("form's 1420 x 803") << QSize(1420, 803);
    QTest::newRow("1024 x 700") << QSize(1024, 700);
    QTest::newRow("1024 x 600") << QSize(1024, 600);
}

// A group of a long name among short ones: shortened under its bar, whole
// in the tool tip of bar and label; the bars keep their room and the value
// axis its ticks.
void TestMainWindowResults::longNameKeepsTheChart()
{
    QFETCH(QSize, size);
    MainWindowFixture f;
    MainWindow &w = MakeWithOwnColours(f);
    CMaterialGroup *group = w.NetworkDetector().CreateMaterialGroup(kLongName, 200);
    group->colour = QColor(230, 120, 20);
    Add(w, 1, QStringLiteral("PE"), 3, QColor(255, 200, 0));
    Add(w, 2, QStringLiteral("PP"), 2, QColor(0, 200, 0));
    Add(w, 3, QStringLiteral("PET"), 3, QColor(0, 0, 200), 200);
    Add(w, 4, QStringLiteral("PS"), 2, QColor(200, 0, 200), 200);
    // The default QSize of the first row is invalid, so the window keeps the size it opens with.
    if (size.isValid())
        w.resize(size);
    QVERIFY(ShowChart(w));
    w.UpdateResultView(true);
    QCustomPlot *plot = w.Form()->measureGraph;
    // Ticks, labels and the area of the bars are laid out while plotting, so the chart is drawn
    // once before anything is measured.
    plot->replot();
    // A window that did not take the size, because of a minimum or the screen, would make the row
    // measure something else than it says.
    if (size.isValid())
        QCOMPARE(w.size(), size);

    const QString seen = QStringLiteral("chart %1 x %2, bars' area %3 px high, %4 value ticks")
                             .arg(plot->width())
                             .arg(plot->height())
                             .arg(plot->axisRect()->height())
                             .arg(plot->yAxis->tickVector().size());
    QVERIFY2(plot->axisRect()->height() >= 0.5 * plot->height(), qPrintable(seen));
    QVERIFY2(plot->yAxis->tickVector().size() >= 4, qPrintable(seen));
    // The value labels stay apart.
    const QVector<double> values = plot->yAxis->tickVector();
    const QFontMetricsF valueMetrics(plot->yAxis->tickLabelFont());
    // Neighbouring values must be at least one text height apart, or their labels would run into
    // each other.
    for (int i = 1; i < values.size(); ++i)
        QVERIFY2(std::abs(plot->yAxis->coordToPixel(values.at(i))
                          - plot->yAxis->coordToPixel(values.at(i - 1)))
                     >= valueMetrics.height(),
                 qPrintable(seen));

    // The bars keep their whole names; the axis shows the long one
    // shortened, the others whole, all within the chart.
    QStringList names;
    for (const SBar &bar : Bars(w))
        names << bar.label;
    QCOMPARE(names, (QStringList{"PE", "PP", kLongName}));
    const QVector<QString> labels = plot->xAxis->tickVectorLabels();
    QCOMPARE(labels.size(), 3);
    QCOMPARE(labels.at(0), QStringLiteral("PE"));
    QCOMPARE(labels.at(1), QStringLiteral("PP"));
    const QString shortened = labels.at(2);
    // At least four letters of the name have to remain before the ellipsis, and they must be its
    // beginning, so that the label can still be recognised.
    QVERIFY2(shortened.endsWith(QChar(0x2026)) && shortened.size() > 4
                 && kLongName.startsWith(shortened.chopped(1)),
             qPrintable(shortened));
    const QString outside = LabelOutside(plot);
    QVERIFY2(outside.isEmpty(), qPrintable(outside));

    // The whole name on the bar and at the start of its label.
    const int keyPixel = int(plot->xAxis->coordToPixel(2));
    // The group's bar has key 2. PE, PP and the group have 3, 2 and 5 of 10 counts, so a height of
    // 10 percent lies inside each bar, and the same y also serves for PE below.
    const QPoint onBar(keyPixel, int(plot->yAxis->coordToPixel(10)));
    QCOMPARE(ChartToolTip(plot, onBar), kLongName);
    // A little to the right of the tick and 15 pixels below the bars' area, past the tick mark,
    // which puts the point on the first letters of the turned label.
    const QPoint onLabel(keyPixel + 3, plot->axisRect()->bottom() + 15);
    QCOMPARE(ChartToolTip(plot, onLabel), kLongName);
    QCOMPARE(ChartToolTip(plot, QPoint(int(plot->xAxis->coordToPixel(0)), onBar.y())),
             QStringLiteral("PE"));

    // The next rebuilds, one on the other, keep it so.
    const int barsHeight = plot->axisRect()->height();
    for (int run = 0; run < 2; ++run) {
        w.UpdateResultView(true);
        plot->replot();
        QCOMPARE(plot->xAxis->tickVectorLabels(), labels);
        QCOMPARE(plot->axisRect()->height(), barsHeight);
        QCOMPARE(ChartToolTip(plot, onLabel), kLongName);
    }
    QToolTip::hideText();
    w.hide();
}

#include "tst_mainwindowresults.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowResults)
