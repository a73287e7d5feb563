// The statistics window: bars in table order with the materials' colours,
// the display type and column choices kept in the settings, the template
// factors, and printing of chart and table (read back from a PDF), with
// failures told to the operator.
#include "batch/batchresultcol.h"
#include "batch/csvmerge.h"
#include "batch/measurementtemplate.h"
#include "batch/statisticwindow.h"
#include "core/settingskeys.h"
#include "core/veskconf.h"
#include "core/xmlsettings.h"
#include "dialogs/printersource.h"
#include "identification/materialdetector.h"
#include "identification/materialproviders.h"
#include "tests/support/conffolders.h"
#include "tests/support/faultyfileops.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/pdftext.h"
#include "tests/support/pdfwords.h"
#include "tests/support/testutil.h"
#include "tests/support/widgets/scriptedui.h"
#include "tests/support/widgets/widgettest.h"
#include "ui_statisticwindow.h"
#include "view/coloredbars.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolTip>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace ZERAK_TEST_UNIT {

namespace {

class StatsColors : public CMaterialColorProvider
{
public:
    QColor MaterialColor(int materialId) override { return QColor::fromHsv(materialId * 30, 200, 200); }
};

void AddStatsMaterial(CMaterialDetector &d, int id, const char *name)
{
    auto *m = new CMaterial;
    m->id = id;
    m->name = QString::fromLatin1(name);
    d.AddMaterial(m);
}

// As the main window answers: the colour stored for the id in "conf.xml",
// white when there is none.
class ConfColors : public CMaterialColorProvider
{
public:
    QColor MaterialColor(int materialId) override
    {
        CVeskConf *conf = CVeskConf::Current();
        const QString name =
            conf ? conf->GetConfValue(MaterialColorKey(materialId), QString()).toString()
                 : QString();
        return name.isEmpty() ? QColor(255, 255, 255, 255) : QColor(name);
    }
};

const QColor kGroupColour(30, 140, 60);
const QString kLongName = QStringLiteral("Polyethylene terephthalate and polystyrene mix");

// PE and PP as materials 3 and 5, and a polymer group (id 200, the first
// id the main window gives one) in its own colour, as it comes back from
// its stored definition.
void AddGroupMaterials(CMaterialDetector &d, const QString &groupName)
{
    AddStatsMaterial(d, 3, "PE");
    AddStatsMaterial(d, 5, "PP");
    CMaterialGroup *group = d.CreateMaterialGroup(groupName, -1);
    group->colour = kGroupColour;
}

// Two jobs with PE, PP and the group; the group's share is the same in
// both, so its spread box is a line at the bar's top.
void FillGroupStats(CBatchResultCol &m, const QString &groupName)
{
    m.SetCurrentFile(0);
    m.AddValue(QStringLiteral("PE"), 30, true);
    m.AddValue(QStringLiteral("PP"), 10, true);
    m.AddValue(groupName, 60, true);
    m.SetCurrentFile(1);
    m.AddValue(QStringLiteral("PE"), 10, true);
    m.AddValue(QStringLiteral("PP"), 30, true);
    m.AddValue(groupName, 60, true);
    m.Recalculate();
}

// A bar's fill as drawn: its colour at alpha 150 over white.
QColor BarFill(const QColor &c)
{
    const auto mix = [](int v) { return int(std::lround(v * 150.0 / 255 + 255 * 105.0 / 255)); };
    return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
}

bool Near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Share of the pixels of rect in image near colour.
double ShareNear(const QImage &image, const QRect &rect, const QColor &colour)
{
    const QRect r = rect.intersected(image.rect());
    if (r.isEmpty())
        return 0;
    int near = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            near += Near(QColor(image.pixel(x, y)), colour, 14) ? 1 : 0;
    return double(near) / (r.width() * r.height());
}

// The bounding box of the pixels that carry the fill of a bar of colour c;
// null for none. Close to the fill only: the smoothed outline leaves
// pixels beside it that are only a little lighter.
QRect FillBox(const QImage &picture, const QColor &c)
{
    const QColor fill = BarFill(c);
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (Near(QColor(picture.pixel(x, y)), fill, 4))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The nearest column left of x that is dark from top to bottom, as the
// value axis' line is; -1 for none.
int DarkColumnLeftOf(const QImage &picture, int x, int top, int bottom)
{
    for (int column = x - 1; column >= 0; --column) {
        bool dark = true;
        for (int y = top; y <= bottom && dark; ++y)
            dark = qGray(picture.pixel(column, y)) < 100;
        if (dark)
            return column;
    }
    return -1;
}

// Empty when the names under the bars, turned by the axis, keep apart
// and within the chart; else what is wrong.
QString BarLabelsProblem(QCustomPlot *plot)
{
    QCPAxis *x = plot->xAxis;
    const QFontMetricsF metrics(x->tickLabelFont());
    const double angle = qDegreesToRadians(x->tickLabelRotation());
    const double slot = plot->axisRect()->width() / x->range().size();
    const QRect chart = plot->viewport();
    if (metrics.height() > slot * std::sin(angle) + 0.5)
        return QStringLiteral("names %1 px high on bars %2 px apart")
            .arg(metrics.height())
            .arg(slot);
    const QVector<double> ticks = x->tickVector();
    const QVector<QString> labels = x->tickVectorLabels();
    for (int i = 0; i < ticks.size(); ++i) {
        const double length = metrics.horizontalAdvance(labels.at(i));
        const double right = x->coordToPixel(ticks.at(i)) + length * std::cos(angle)
                             + metrics.height() * std::sin(angle);
        const double bottom = plot->axisRect()->bottom() + x->tickLengthOut()
                              + x->tickLabelPadding() + length * std::sin(angle)
                              + metrics.height() * std::cos(angle);
        if (right > chart.right() + 1 || bottom > chart.bottom() + 1)
            return QStringLiteral("'%1' reaches %2,%3 in a chart of %4 x %5")
                .arg(labels.at(i))
                .arg(right)
                .arg(bottom)
                .arg(chart.width())
                .arg(chart.height());
    }
    return QString();
}

// The tool tip the chart shows for a pointer resting at pos.
QString ChartToolTip(QCustomPlot *plot, const QPoint &pos)
{
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, pos, plot->mapToGlobal(pos));
    QCoreApplication::sendEvent(plot, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// PE in every file (10, 20), PP in the first (30), XX (no material) in the
// second (5), ZZ switched off.
void FillStats(CBatchResultCol &m)
{
    m.SetCurrentFile(0);
    m.AddValue(QStringLiteral("PE"), 10, true);
    m.AddValue(QStringLiteral("PP"), 30, true);
    m.SetCurrentFile(1);
    m.AddValue(QStringLiteral("PE"), 20, true);
    m.AddValue(QStringLiteral("XX"), 5, true);
    m.AddValue(QStringLiteral("ZZ"), 7, true);
    m.SetActive(QStringLiteral("ZZ"), false);
    m.Recalculate();
}

struct BarsSeen
{
    QVector<double> keys;
    QVector<double> values;
    QVector<QColor> colors;
    QStringList labels;
};

BarsSeen Bars(const CStatisticWindow &w)
{
    BarsSeen seen;
    if (!w.Bars())
        return seen;
    for (auto it = w.Bars()->data()->constBegin(); it != w.Bars()->data()->constEnd(); ++it) {
        seen.keys << it->key;
        seen.values << it->value;
        seen.colors << it->color;
        seen.labels << it->label;
    }
    return seen;
}


std::unique_ptr<QPrinter> PdfPrinter(const QString &path, int dpi = 600)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setResolution(dpi);
    return printer;
}

class StatsPdfSource : public CPrinterSource
{
public:
    explicit StatsPdfSource(const QString &path, int dpi = 600) : m_path(path), m_dpi(dpi)
    {
        CPrinterSource::Install(this);
    }
    ~StatsPdfSource() override { CPrinterSource::Install(nullptr); }
    std::unique_ptr<QPagedPaintDevice> CreateReportPrinter() override
    {
        return PdfPrinter(m_path, m_dpi);
    }

private:
    QString m_path;
    int m_dpi;
};

// Prints through the print button and its preview, as the operator does.
void PrintThroughPreview(CStatisticWindow &w)
{
    ScriptedUi ui;
    ui.dialogs.enqueue([](QDialog *d) {
        if (auto *preview = qobject_cast<QPrintPreviewDialog *>(d))
            emit preview->paintRequested(preview->printer());
        d->reject();
        return d->result();
    });
    w.Form()->btnPrint->click();
}


// A template file with scan values, a colour and the factors given.
QSettings::SettingsMap FactorTemplate(const QMap<QString, double> &factors)
{
    QSettings::SettingsMap map;
    SetSettingsValue(map, QStringLiteral("light_distance"), 60);
    SetSettingsValue(map, QStringLiteral("end_position_x"), 330);
    SetSettingsValue(map, QStringLiteral("MaterialColor_4"), QStringLiteral("#102030"));
    int i = 0;
    for (auto it = factors.constBegin(); it != factors.constEnd(); ++it, ++i) {
        const QString entry = QStringLiteral("correction/correction_%1/").arg(i);
        SetSettingsValue(map, entry + QStringLiteral("material"), it.key());
        SetSettingsValue(map, entry + QStringLiteral("correct"), it.value());
    }
    SetSettingsValue(map, QStringLiteral("correction/count"), factors.size());
    return map;
}

// The bytes the settings store writes for map.
QByteArray SettingsBytes(const QSettings::SettingsMap &map, const QString &scratch)
{
    if (!SaveXmlSettings(map, scratch, nullptr))
        return QByteArray("<not written>");
    const QByteArray bytes = testutil::ReadFile(scratch);
    QFile::remove(scratch);
    return bytes;
}

// A model with PE and PP counted, for a window of its own.
void FillFactorModel(CBatchResultCol &m)
{
    m.AddValue(QStringLiteral("PE"), 10, true);
    m.AddValue(QStringLiteral("PP"), 10, true);
    m.Recalculate();
}

// Template Y holding PE 2 in the data folder's templates, the record
// listing it as the one in force, and a window of the factor model shown
// on Y; the window lets go of the model and the record of Y at the end.
struct SWindowOnY
{
    SWindowOnY(const QString &data, CVeskConf &conf)
        : folder(data + QStringLiteral("templates"))
        , file(folder + QStringLiteral("/Y.xml"))
        , conf(conf)
    {
    }
    ~SWindowOnY()
    {
        w.SetModel(nullptr);
        conf.currentTemplate = nullptr;
    }
    // pe: PE's factor as the file holds it.
    bool Show(const QVariant &pe = 2.0)
    {
        QSettings::SettingsMap map = FactorTemplate({{QStringLiteral("PE"), 2.0}});
        SetSettingsValue(map, QStringLiteral("correction/correction_0/correct"), pe);
        if (!QDir().mkpath(folder) || !SaveXmlSettings(map, file, nullptr))
            return false;
        record.FillTemplateList(folder, nullptr, {});
        conf.currentTemplate = &record;
        FillFactorModel(model);
        w.SetModel(&model);
        w.show();
        w.Form()->lstTemplates->setCurrentText(QStringLiteral("Y"));
        return true;
    }

    const QString folder;
    const QString file;
    CVeskConf &conf;
    CMeasurementTemplate record;
    CBatchResultCol model;
    CStatisticWindow w{nullptr, nullptr, nullptr};
};

// The text a cell of the window's table shows, as the view has its
// delegate draw it.
QString ShownText(const QTableView *view, int row, int column)
{
    QLocale locale = view->locale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QAbstractItemDelegate *delegate = view->itemDelegateForColumn(column);
    auto *styled = qobject_cast<QStyledItemDelegate *>(delegate ? delegate : view->itemDelegate());
    return styled ? styled->displayText(view->model()->index(row, column).data(), locale)
                  : QStringLiteral("<no delegate>");
}

// The view's row of a type; -1 for none.
int RowOf(const QTableView *view, const QString &type)
{
    for (int r = 0; r < view->model()->rowCount(); ++r)
        if (view->model()->index(r, 0).data().toString() == type)
            return r;
    return -1;
}

// The words printed on word's line right of it, left to right.
QVector<PdfWord> WordsRightOf(const PdfPageWords &page, const PdfWord &word)
{
    QVector<PdfWord> line;
    for (const PdfWord &other : page.words) {
        if (qAbs(other.box.center().y() - word.box.center().y()) < word.box.height() / 2
            && other.box.left() > word.box.left())
            line << other;
    }
    std::sort(line.begin(), line.end(),
              [](const PdfWord &x, const PdfWord &y) { return x.box.left() < y.box.left(); });
    return line;
}

} // namespace

class TestStatisticWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitZerakResources(); }
    void init();
    void cleanup();

    void form();
    void bars_data();
    void bars();
    void barsFollowSorting();
    void barsWhole_data();
    void barsWhole();
    void readableAtDefaultSize_data();
    void readableAtDefaultSize();
    void sixtyBarsKeepTheLimit();
    void oneRebuildPerJob();
    void attachedAgainEachJob();
    void displayTypeStored();
    void columnsHiddenAndKept();
    void templateCorrections();
    void factorsIntoTheFileAsItIs_data();
    void factorsIntoTheFileAsItIs();
    void shownAgainTakesTheFactorsHeld_data();
    void shownAgainTakesTheFactorsHeld();
    void factorCellOpenedAndLeft_data();
    void factorCellOpenedAndLeft();
    void unusableStoredFactor_data();
    void unusableStoredFactor();
    void unusableStoredFactorSet_data();
    void unusableStoredFactorSet();
    void countsInEveryDigit_data();
    void countsInEveryDigit();
    void averagesInEveryDigit_data();
    void averagesInEveryDigit();
    void numberDelegate_data();
    void numberDelegate();
    void printChartAndTable();
    void printThroughPreview();
    void printedPageLayout_data();
    void printedPageLayout();
    void printFailureTold();
    void printKeepsTheEarlierFile_data();
    void printKeepsTheEarlierFile();
    void wideLogoCut();
    void groupBarColour_data();
    void groupBarColour();
    void longNameKeepsTheChart_data();
    void longNameKeepsTheChart();
    void printedTableWordsWhole_data();
    void printedTableWordsWhole();
    void collectionAsItsFileSays_data();
    void collectionAsItsFileSays();

private:
    std::unique_ptr<CConfFolders> m_dirs;
    std::unique_ptr<CVeskConf> m_conf;
};

void TestStatisticWindow::init()
{
    CStatisticWindow::ResetProcessState();
    m_dirs = std::make_unique<CConfFolders>();
    QVERIFY(m_dirs->IsValid());
    QVERIFY(m_dirs->WriteInit({{"pixel_count", 32}}));
    m_conf = std::make_unique<CVeskConf>(m_dirs->app, m_dirs->data);
    QVERIFY(m_conf->InitSucceeded());
}

void TestStatisticWindow::cleanup()
{
    m_conf.reset();
    m_dirs.reset();
}

void TestStatisticWindow::form()
{
    CStatisticWindow w(nullptr, nullptr, nullptr);
    QCOMPARE(w.windowTitle(), QStringLiteral("Measurement Statistics"));
    QVERIFY(w.Form()->btnExport->isHidden());
    QVERIFY(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(w.Form()->selAveragePercent->isChecked());
    // Without a model nothing is drawn and nothing breaks.
    w.UpdateView();
    QVERIFY(!w.Bars());
    w.SetModel(nullptr);
    QVERIFY(!w.Form()->tableView->model());
}

void TestStatisticWindow::bars_data()
{
    QTest::addColumn<bool>("overall");
    QTest::addColumn<bool>("withDetector");
    QTest::newRow("average, colours") << false << true;
    QTest::newRow("overall, colours") << true << true;
    QTest::newRow("average, no detector") << false << false;
}

void TestStatisticWindow::bars()
{
    QFETCH(bool, overall);
    QFETCH(bool, withDetector);
    StatsColors colors;
    CMaterialDetector detector(nullptr);
    AddStatsMaterial(detector, 3, "PE");
    AddStatsMaterial(detector, 5, "PP");
    AddStatsMaterial(detector, 6, "ZZ");
    CBatchResultCol model;
    FillStats(model);
    CStatisticWindow w(nullptr, &colors, withDetector ? &detector : nullptr);
    w.SetModel(&model);
    if (overall)
        w.Form()->selOverallPercent->click();
    else
        w.Form()->selAveragePercent->click();
    const BarsSeen seen = Bars(w);
    // ZZ is switched off: no bar, and the keys close up.
    QCOMPARE(seen.labels, (QStringList{"PE", "PP", "XX"}));
    QCOMPARE(seen.keys, (QVector<double>{0, 1, 2}));
    // PE: 25 % of file 0, 80 % of file 1; PP: 75 %, 0 %; XX: 0 %, 20 %.
    // Overall: 30, 30 and 5 of 65.
    const QVector<double> expected = overall
        ? QVector<double>{3000.0 / 65, 3000.0 / 65, 500.0 / 65}
        : QVector<double>{52.5, 37.5, 10.0};
    QCOMPARE(seen.values, expected);
    if (withDetector)
        QCOMPARE(seen.colors, (QVector<QColor>{colors.MaterialColor(3), colors.MaterialColor(5),
                                               QColor(255, 0, 0)}));
    else
        QCOMPARE(seen.colors, QVector<QColor>(3, QColor(Qt::black)));
    // The spread of PE's percentages: 25 .. 80 around 52.5 +- 27.5.
    QCPStatisticalBox *box = nullptr;
    for (int i = 0; i < w.Form()->plotBox->plottableCount(); ++i)
        if (auto *b = qobject_cast<QCPStatisticalBox *>(w.Form()->plotBox->plottable(i)))
            box = b;
    QVERIFY(box);
    QCOMPARE(box->data()->size(), 3);
    const QCPStatisticalBoxData pe = *box->data()->constBegin();
    QCOMPARE(pe.minimum, 25.0);
    QCOMPARE(pe.lowerQuartile, 25.0);
    QCOMPARE(pe.median, 52.5);
    QCOMPARE(pe.upperQuartile, 80.0);
    QCOMPARE(pe.maximum, 80.0);
    QCOMPARE(w.Form()->plotBox->xAxis->range().upper, 3.0);
    QCOMPARE(w.Form()->plotBox->plottableCount(), 2); // rebuilt, not piled up
    // Types whose percentages are all 0 (their file adds up to 0) get no
    // bar in average mode; the next bar takes key 0.
    CBatchResultCol zero;
    zero.AddValue(QStringLiteral("AA"), 5, true);
    zero.AddValue(QStringLiteral("BB"), -5, true);
    zero.SetCurrentFile(1);
    zero.AddValue(QStringLiteral("CC"), 4, true);
    zero.Recalculate();
    w.SetModel(&zero);
    w.UpdateView();
    const QStringList expectedLabels =
        overall ? QStringList{"AA", "BB", "CC"} : QStringList{"CC"};
    QCOMPARE(Bars(w).labels, expectedLabels);
    QCOMPARE(Bars(w).keys.first(), 0.0);
}

void TestStatisticWindow::barsFollowSorting()
{
    CBatchResultCol model;
    FillStats(model);
    CStatisticWindow w(nullptr, nullptr, nullptr);
    w.SetModel(&model);
    w.resize(1000, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QHeaderView *header = w.Form()->tableView->horizontalHeader();
    const QPoint counterSum(header->sectionViewportPosition(CBatchResultCol::ColCounterSum) + 5,
                            header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, counterSum);
    const QStringList first = Bars(w).labels;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, counterSum);
    const QStringList second = Bars(w).labels;
    // CounterSum: XX 5, PE 30, PP 30 (ZZ off); one order, then the other.
    QCOMPARE(first.first(), header->sortIndicatorOrder() == Qt::AscendingOrder ? "PE" : "XX");
    QCOMPARE(second.size(), 3);
    QCOMPARE(first.size(), 3);
    QVERIFY(first.first() != second.first());
    QCOMPARE(first.indexOf(QStringLiteral("XX")) == 0 || first.indexOf(QStringLiteral("XX")) == 2,
             true);
    QCOMPARE(second.indexOf(QStringLiteral("XX")), 2 - first.indexOf(QStringLiteral("XX")));
    w.hide();
}

void TestStatisticWindow::barsWhole_data()
{
    QTest::addColumn<bool>("printed");
    QTest::newRow("window") << false;
    QTest::newRow("printed page") << true;
}

// Every bar whole and as wide as the others, in the window and on paper:
// the first one starts clear of the value axis.
void TestStatisticWindow::barsWhole()
{
    QFETCH(bool, printed);
    StatsColors colors;
    CMaterialDetector detector(nullptr);
    const QStringList names{"PE", "PP", "PS"};
    const QVector<int> ids{2, 4, 10};
    CBatchResultCol model;
    for (int i = 0; i < names.size(); ++i)
        AddStatsMaterial(detector, ids.at(i), qPrintable(names.at(i)));
    // The same shares in both files: each spread box is a line at its
    // bar's top and leaves the fill as it is.
    for (int file = 0; file < 2; ++file) {
        model.SetCurrentFile(file);
        for (int i = 0; i < names.size(); ++i)
            model.AddValue(names.at(i), 50 - 15 * i, true);
    }
    model.Recalculate();
    CStatisticWindow w(nullptr, &colors, &detector);
    w.SetModel(&model);
    w.UpdateView();
    QCOMPARE(Bars(w).labels, names);

    QImage picture;
    if (printed) {
        // A grey logo, which no bar's fill is near.
        const QString logoPath = m_dirs->data + QStringLiteral("grey.png");
        QImage logo(100, 50, QImage::Format_RGB32);
        logo.fill(Qt::gray);
        QVERIFY(logo.save(logoPath));
        w.logoPath = logoPath;
        picture = QImage(800, 700, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        w.PreparePage(&painter);
    } else {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        w.Form()->plotBox->replot();
        picture = w.Form()->plotBox->grab().toImage();
    }

    QVector<QRect> bars;
    QString seen;
    for (int id : ids) {
        bars.append(FillBox(picture, colors.MaterialColor(id)));
        seen += QStringLiteral("%1 .. %2 (%3 px); ")
                    .arg(bars.last().left())
                    .arg(bars.last().right())
                    .arg(bars.last().width());
    }
    for (const QRect &bar : qAsConst(bars))
        QVERIFY2(bar.width() > 10 && bar.height() > 10, qPrintable(seen));
    for (const QRect &bar : qAsConst(bars))
        QVERIFY2(qAbs(bar.width() - bars.first().width()) <= 1, qPrintable(seen));
    const QRect &first = bars.first();
    const int axis = DarkColumnLeftOf(picture, first.left(), first.top() + 2, first.bottom() - 2);
    seen += QStringLiteral("axis at %1").arg(axis);
    QVERIFY2(axis >= 0 && first.left() > axis + 1, qPrintable(seen));
}

void TestStatisticWindow::readableAtDefaultSize_data()
{
    QTest::addColumn<int>("materials");
    QTest::newRow("4 materials") << 4;
    QTest::newRow("40 materials") << 40;
}

// At the size the window opens with, the value axis' labels stand apart
// and the table shows every row, or scrolls to the last one.
void TestStatisticWindow::readableAtDefaultSize()
{
    QFETCH(int, materials);
    CBatchResultCol model;
    for (int i = 0; i < materials; ++i) {
        for (int file = 0; file < 2; ++file) {
            model.SetCurrentFile(file);
            model.AddValue(QStringLiteral("PE-%1").arg(i), 10 + i + file, true);
        }
    }
    model.Recalculate();
    CStatisticWindow w(nullptr, nullptr, nullptr);
    w.SetModel(&model);
    w.UpdateView();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.size(), QSize(992, 541));
    QCoreApplication::processEvents();
    QCustomPlot *plot = w.Form()->plotBox;
    plot->replot();

    QCPAxis *y = plot->yAxis;
    const QVector<double> ticks = y->tickVector();
    const QVector<QString> labels = y->tickVectorLabels();
    QVERIFY(ticks.size() >= 3); // at least 0, one between, 100
    const QFontMetrics metrics(y->tickLabelFont());
    QVector<QRectF> rects;
    for (int i = 0; i < ticks.size(); ++i) {
        QRectF r = metrics.boundingRect(labels.at(i));
        r.moveCenter(QPointF(0, y->coordToPixel(ticks.at(i))));
        rects.append(r);
    }
    const QString seen = QStringLiteral("axis rect %1 px high, %2 labels")
                             .arg(plot->axisRect()->height())
                             .arg(ticks.size());
    for (int i = 1; i < rects.size(); ++i)
        QVERIFY2(!rects.at(i).intersects(rects.at(i - 1)), qPrintable(seen));
    for (const QRectF &r : rects)
        QVERIFY2(r.top() >= 0 && r.bottom() <= plot->height(), qPrintable(seen));
    // So do the names under the bars, and the last one is whole.
    const QString names = BarLabelsProblem(plot);
    QVERIFY2(names.isEmpty(), qPrintable(names));

    QTableView *table = w.Form()->tableView;
    QScrollBar *scroll = table->verticalScrollBar();
    const int rows = table->model()->rowCount();
    const auto rowShown = [table](int row) {
        return table->viewport()->rect().contains(table->visualRect(table->model()->index(row, 0)));
    };
    if (materials <= 4) {
        for (int r = 0; r < rows; ++r)
            QVERIFY2(rowShown(r), qPrintable(QStringLiteral("row %1 of %2; viewport %3 px high")
                                                 .arg(r + 1).arg(rows).arg(table->viewport()->height())));
    }
    if (!rowShown(rows - 1)) {
        QVERIFY2(scroll->isVisible() && scroll->maximum() > 0,
                 qPrintable(QStringLiteral("table viewport %1 px high").arg(table->viewport()->height())));
        scroll->setValue(scroll->maximum());
        QVERIFY(rowShown(rows - 1));
    }
    w.hide();
}

void TestStatisticWindow::sixtyBarsKeepTheLimit()
{
    CBatchResultCol model;
    for (int i = 0; i < 60; ++i)
        model.AddValue(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')), i + 1, true);
    model.Recalculate();
    CStatisticWindow w(nullptr, nullptr, nullptr);
    w.SetModel(&model);
    w.UpdateView();
    QCOMPARE(Bars(w).keys.size(), 60);
    // The upper limit cuts the range's end only: the first bar stays whole.
    const double firstBarLeft = Bars(w).keys.first() - w.Bars()->width() / 2;
    QVERIFY(w.Form()->plotBox->xAxis->range().lower < firstBarLeft);
    QCOMPARE(w.Form()->plotBox->xAxis->range().upper, 50.0);
}

void TestStatisticWindow::oneRebuildPerJob()
{
    CBatchResultCol model;
    FillStats(model);
    CStatisticWindow w(nullptr, nullptr, nullptr);
    w.SetModel(&model);
    w.UpdateView();
    QSignalSpy replots(w.Form()->plotBox, &QCustomPlot::afterReplot);
    // A job announces each of its 50 values.
    model.SetCurrentFile(2);
    for (int i = 0; i < 50; ++i)
        model.AddValue(QStringLiteral("M%1").arg(i), i + 1, true);
    model.Recalculate();
    QCOMPARE(replots.count(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(Bars(w).labels.size(), 53);
    const int oneRebuild = replots.count();
    QVERIFY(oneRebuild > 0);
    // An explicit update takes the place of the pending one.
    model.AddValue(QStringLiteral("PE"), 1, true);
    model.Recalculate();
    w.UpdateView();
    const int afterExplicit = replots.count();
    QCoreApplication::processEvents();
    QCOMPARE(replots.count(), afterExplicit);
    QVERIFY(afterExplicit > oneRebuild);
}

// A batch attaches the model again after every job: the table's helpers
// of the earlier attachments go, however many jobs a batch has.
void TestStatisticWindow::attachedAgainEachJob()
{
    CBatchResultCol model;
    FillStats(model);
    CStatisticWindow w(nullptr, nullptr, nullptr);
    const auto helpers = [&w] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.findChildren<QItemSelectionModel *>().size()
               + w.findChildren<QSortFilterProxyModel *>().size();
    };
    w.SetModel(&model);
    const int once = helpers();
    for (int job = 0; job < 20; ++job)
        w.SetModel(&model);
    QCOMPARE(helpers(), once);
    w.UpdateView();
    QCOMPARE(Bars(w).labels, (QStringList{"PE", "PP", "XX"}));
    QCOMPARE(w.Form()->tableView->model()->rowCount(), model.rowCount());
    w.SetModel(nullptr);
    QVERIFY(!w.Form()->tableView->model());
}

void TestStatisticWindow::displayTypeStored()
{
    QVERIFY(m_conf->SetSetting(EKey::StatsDisplayType, 1));
    {
        CStatisticWindow w(nullptr, nullptr, nullptr);
        QVERIFY(w.Form()->selOverallPercent->isChecked());
        w.Form()->selAveragePercent->click();
    }
    QCOMPARE(m_dirs->LoadConf().value(QStringLiteral("stats_display_type")).toInt(), 0);
    CStatisticWindow w(nullptr, nullptr, nullptr);
    QVERIFY(w.Form()->selAveragePercent->isChecked());
    w.Form()->selOverallPercent->setChecked(true);
    w.done(QDialog::Accepted); // finished() stores it as well
    QCOMPARE(m_dirs->LoadConf().value(QStringLiteral("stats_display_type")).toInt(), 1);
}

void TestStatisticWindow::columnsHiddenAndKept()
{
    CBatchResultCol model;
    FillStats(model);
    const QString path = m_dirs->data + QStringLiteral("hidden.pdf");
    {
        CStatisticWindow w(nullptr, nullptr, nullptr);
        w.SetModel(&model);
        QMenu *menu = w.Form()->btnShowHideColumn->menu();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 13);
        QAction *minSum = menu->actions().at(CBatchResultCol::ColMinPercent);
        QCOMPARE(minSum->text(), QStringLiteral("Min %"));
        QVERIFY(minSum->isChecked());
        minSum->trigger();
        QVERIFY(w.Form()->tableView->isColumnHidden(CBatchResultCol::ColMinPercent));
        // Attaching again keeps one menu with one action per column.
        w.SetModel(&model);
        QCOMPARE(w.Form()->btnShowHideColumn->menu()->actions().size(), 13);
        QVERIFY(w.Form()->tableView->isColumnHidden(CBatchResultCol::ColMinPercent));
        auto printer = PdfPrinter(path);
        w.print(printer.get());
    }
    const QString table = PdfPages(path).join(QString());
    QVERIFY2(table.contains(QStringLiteral("Max %")), qPrintable(table));
    QVERIFY(!table.contains(QStringLiteral("Min %")));

    // A restart reads the choice back.
    m_conf.reset();
    m_conf = std::make_unique<CVeskConf>(m_dirs->app, m_dirs->data);
    CStatisticWindow w(nullptr, nullptr, nullptr);
    w.SetModel(&model);
    QVERIFY(w.Form()->tableView->isColumnHidden(CBatchResultCol::ColMinPercent));
    QVERIFY(!w.Form()->tableView->isColumnHidden(CBatchResultCol::ColMaxPercent));
    QAction *minSum = w.Form()->btnShowHideColumn->menu()->actions().at(CBatchResultCol::ColMinPercent);
    QVERIFY(!minSum->isChecked());
    minSum->trigger();
    QVERIFY(!w.Form()->tableView->isColumnHidden(CBatchResultCol::ColMinPercent));
}

void TestStatisticWindow::templateCorrections()
{
    const QString folder = m_dirs->data + QStringLiteral("templates");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(SaveXmlSettings({{QStringLiteral("correction/count"), QStringLiteral("1")},
                             {QStringLiteral("correction/correction_0/material"), QStringLiteral("PE")},
                             {QStringLiteral("correction/correction_0/correct"), QStringLiteral("2")}},
                            folder + QStringLiteral("/T1.xml"), nullptr));
    CMeasurementTemplate record;
    record.FillTemplateList(folder, nullptr, {});
    m_conf->currentTemplate = &record;

    CBatchResultCol model;
    model.AddValue(QStringLiteral("PE"), 10, true);
    model.AddValue(QStringLiteral("PP"), 10, true);
    model.Recalculate();
    CStatisticWindow w(nullptr, nullptr, nullptr);
    w.SetModel(&model);
    QComboBox *combo = w.Form()->lstTemplates;
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(0), QString());
    QCOMPARE(combo->itemText(2), QStringLiteral("T1"));

    w.Form()->selOverallPercent->click();
    QCOMPARE(Bars(w).values, (QVector<double>{50, 50}));
    combo->setCurrentIndex(2);
    QCOMPARE(w.TemplateName(), QStringLiteral("T1"));
    QCOMPARE(model.Correction(QStringLiteral("PE")), 2.0);
    QVERIFY(model.data(model.index(0, CBatchResultCol::ColOverall)).toDouble() == 200.0 / 3.0);
    // The chart follows once the event loop runs.
    QCoreApplication::processEvents();
    QCOMPARE(Bars(w).values, (QVector<double>{200.0 / 3.0, 100.0 / 3.0}));

    // Attaching again keeps the entries and the template in use.
    w.SetModel(&model);
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->currentText(), QStringLiteral("T1"));
    QCOMPARE(model.Correction(QStringLiteral("PE")), 2.0);

    // An edited factor goes into the template's file when another is chosen.
    QVERIFY(model.setData(model.index(1, CBatchResultCol::ColCorrection), 4.0, Qt::EditRole));
    combo->setCurrentIndex(0);
    QCOMPARE(model.Correction(QStringLiteral("PP")), 1.0);
    QMap<QString, double> stored;
    QVERIFY(record.LoadCorrections(QStringLiteral("T1"), stored));
    QCOMPARE(stored, (QMap<QString, double>{{QStringLiteral("PE"), 2.0}, {QStringLiteral("PP"), 4.0}}));
    m_conf->currentTemplate = nullptr;
}

void TestStatisticWindow::factorsIntoTheFileAsItIs_data()
{
    QTest::addColumn<bool>("edit");      // this window sets PP 3
    QTest::addColumn<bool>("elsewhere"); // another window has set PE 4 since
    QTest::addColumn<bool>("close");     // else the empty entry is chosen
    QTest::addColumn<double>("pe");      // the file's factors afterwards
    QTest::addColumn<double>("pp");      // 0: none
    QTest::newRow("newer factor elsewhere, closed") << false << true << true << 4.0 << 0.0;
    QTest::newRow("newer factor elsewhere, switched") << false << true << false << 4.0 << 0.0;
    QTest::newRow("edited, newer factor elsewhere") << true << true << true << 4.0 << 3.0;
    QTest::newRow("edited, switched") << true << false << false << 2.0 << 3.0;
    QTest::newRow("no edit, switched") << false << false << false << 2.0 << 0.0;
}

// The factors changed in the window go into the template's file as it is
// when they are stored: a factor another window wrote since stays, and a
// window whose factors were not edited writes nothing.
void TestStatisticWindow::factorsIntoTheFileAsItIs()
{
    QFETCH(bool, edit);
    QFETCH(bool, elsewhere);
    QFETCH(bool, close);
    QFETCH(double, pe);
    QFETCH(double, pp);
    ScriptedUi ui;
    SWindowOnY y(m_dirs->data, *m_conf);
    QVERIFY(y.Show());
    const QString &folder = y.folder;
    const QString &file = y.file;
    CBatchResultCol &model = y.model;
    CStatisticWindow &w = y.w;
    QCOMPARE(model.Correction(QStringLiteral("PE")), 2.0);

    if (elsewhere) {
        // The other owner's window, on the same template.
        CBatchResultCol other;
        FillFactorModel(other);
        CStatisticWindow second(nullptr, nullptr, nullptr);
        second.SetModel(&other);
        second.show();
        second.Form()->lstTemplates->setCurrentText(QStringLiteral("Y"));
        QVERIFY(other.setData(other.index(0, CBatchResultCol::ColCorrection), 4.0, Qt::EditRole));
        second.close();
        second.SetModel(nullptr);
    }
    const QByteArray before = testutil::ReadFile(file);
    if (edit)
        QVERIFY(model.setData(model.index(1, CBatchResultCol::ColCorrection), 3.0, Qt::EditRole));
    if (close)
        w.close();
    else
        w.Form()->lstTemplates->setCurrentIndex(0);

    QMap<QString, double> expected{{QStringLiteral("PE"), pe}};
    if (pp != 0.0)
        expected.insert(QStringLiteral("PP"), pp);
    QCOMPARE(testutil::ReadFile(file),
             SettingsBytes(FactorTemplate(expected), folder + QStringLiteral("/expected.out")));
    if (!edit)
        QCOMPARE(testutil::ReadFile(file), before);
    QCOMPARE(ui.questions.size(), 0);
}

void TestStatisticWindow::shownAgainTakesTheFactorsHeld_data()
{
    QTest::addColumn<bool>("removed"); // else another window set PE 4
    QTest::newRow("factor changed elsewhere") << false;
    QTest::newRow("template removed") << true;
}

// Shown again, the window applies the factors its template holds then; a
// template that has gone leaves none chosen, and closing brings no file
// back.
void TestStatisticWindow::shownAgainTakesTheFactorsHeld()
{
    QFETCH(bool, removed);
    ScriptedUi ui;
    SWindowOnY y(m_dirs->data, *m_conf);
    QVERIFY(y.Show());
    const QString &folder = y.folder;
    const QString &file = y.file;
    CBatchResultCol &model = y.model;
    CStatisticWindow &w = y.w;
    QVERIFY(model.setData(model.index(0, CBatchResultCol::ColCorrection), 2.5, Qt::EditRole));
    w.close();
    QCOMPARE(testutil::ReadFile(file),
             SettingsBytes(FactorTemplate({{QStringLiteral("PE"), 2.5}}),
                           folder + QStringLiteral("/expected.out")));

    if (removed) {
        QVERIFY(QFile::remove(file));
    } else {
        QVERIFY(y.record.SaveCorrections(QStringLiteral("Y"), {{QStringLiteral("PE"), 4.0}}));
    }
    const QByteArray held = testutil::ReadFile(file);
    w.show();
    QCOMPARE(w.Form()->lstTemplates->currentText(), removed ? QString() : QStringLiteral("Y"));
    QCOMPARE(w.TemplateName(), removed ? QString() : QStringLiteral("Y"));
    QCOMPARE(model.Correction(QStringLiteral("PE")), removed ? 1.0 : 4.0);
    w.close();
    QCOMPARE(QFileInfo::exists(file), !removed);
    QCOMPARE(testutil::ReadFile(file), held);
    QCOMPARE(QDir(folder).entryList(QDir::Files),
             removed ? QStringList() : QStringList({QStringLiteral("Y.xml")}));
    QCOMPARE(ui.questions.size(), 0);
}

void TestStatisticWindow::factorCellOpenedAndLeft_data()
{
    QTest::addColumn<QString>("locale"); // the view's
    QTest::addColumn<int>("pp");         // 0 PE (1.2345 in the file), 1 PP (none)
    QTest::addColumn<QString>("typed");  // null: left as opened
    QTest::addColumn<QString>("leave");  // "tab", "return" or "click" on another cell
    QTest::addColumn<double>("factor");  // the row's factor afterwards
    QTest::addColumn<bool>("refused");
    const QString opened;
    QTest::newRow("opened, Tab") << "C" << 0 << opened << "tab" << 1.2345 << false;
    QTest::newRow("opened, Return") << "C" << 0 << opened << "return" << 1.2345 << false;
    QTest::newRow("opened, click elsewhere") << "C" << 0 << opened << "click" << 1.2345 << false;
    QTest::newRow("de_DE opened, Return") << "de_DE" << 0 << opened << "return" << 1.2345 << false;
    QTest::newRow("no factor, opened") << "de_DE" << 1 << opened << "tab" << 1.0 << false;
    QTest::newRow("typed") << "C" << 0 << "0.5" << "return" << 0.5 << false;
    QTest::newRow("typed 0") << "C" << 1 << "0" << "click" << 0.0 << false;
    QTest::newRow("de_DE typed") << "de_DE" << 1 << "1,2345" << "return" << 1.2345 << false;
    QTest::newRow("de_DE typed, Tab") << "de_DE" << 0 << "0,75" << "tab" << 0.75 << false;
    QTest::newRow("fr_FR decimal comma") << "fr_FR" << 1 << "1,5" << "return" << 1.5 << false;
    QTest::newRow("fr_FR decimal point") << "fr_FR" << 1 << "1.5" << "return" << 1.5 << false;
    // A point separates thousands there: "1.5" could be either.
    QTest::newRow("de_DE point") << "de_DE" << 0 << "1.5" << "return" << 1.2345 << true;
    QTest::newRow("C comma") << "C" << 0 << "1,5" << "return" << 1.2345 << true;
    QTest::newRow("negative") << "C" << 0 << "-1" << "return" << 1.2345 << true;
    QTest::newRow("nan") << "C" << 0 << "nan" << "tab" << 1.2345 << true;
    QTest::newRow("infinite") << "C" << 1 << "inf" << "click" << 1.0 << true;
    QTest::newRow("no number") << "de_DE" << 0 << "abc" << "return" << 1.2345 << true;
    QTest::newRow("emptied") << "C" << 0 << "" << "return" << 1.2345 << true;
}

// The factor cell through the view's own editor: it opens on the factor
// shown, in the view's locale; left as opened it changes nothing, and the
// template's file is not written when the window closes; a text that is no
// factor is refused with words and the factor in force stays.
void TestStatisticWindow::factorCellOpenedAndLeft()
{
    QFETCH(QString, locale);
    QFETCH(int, pp);
    QFETCH(QString, typed);
    QFETCH(QString, leave);
    QFETCH(double, factor);
    QFETCH(bool, refused);
    ScriptedUi ui;
    SWindowOnY y(m_dirs->data, *m_conf);
    QTableView *view = y.w.Form()->tableView;
    view->setLocale(QLocale(locale));
    QVERIFY(y.Show(1.2345));
    QVERIFY(QTest::qWaitForWindowExposed(&y.w));
    const QByteArray before = testutil::ReadFile(y.file);
    const QString type = pp ? QStringLiteral("PP") : QStringLiteral("PE");
    const double held = pp ? 1.0 : 1.2345;
    QCOMPARE(y.model.Correction(type), held);
    const int row = RowOf(view, type);
    const int otherRow = RowOf(view, pp ? QStringLiteral("PE") : QStringLiteral("PP"));
    QVERIFY(row >= 0 && otherRow >= 0);

    const QModelIndex cell = view->model()->index(row, CBatchResultCol::ColCorrection);
    const QString shown = QLocale(locale).toString(held, 'f', 4);
    QCOMPARE(ShownText(view, row, CBatchResultCol::ColCorrection), shown);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(cell));
    QVERIFY(editor);
    QCOMPARE(editor->text(), shown);
    if (!typed.isNull()) {
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, typed);
        QCOMPARE(editor->text(), typed);
    }
    if (leave == QLatin1String("tab")) {
        QTest::keyClick(editor, Qt::Key_Tab);
    } else if (leave == QLatin1String("return")) {
        QTest::keyClick(editor, Qt::Key_Return);
    } else {
        const QRect other = view->visualRect(
            view->model()->index(otherRow, CBatchResultCol::ColCounterSum));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, other.center());
    }
    // The view commits a Return once the event loop runs, and words follow
    // once the editor has closed.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(y.model.Correction(type) == factor);
    QMap<QString, double> factors;
    y.model.GetCorrections(factors);
    QCOMPARE(factors.contains(QStringLiteral("PP")), pp && factor != 1.0);
    QCOMPARE(factors.value(QStringLiteral("PE")), pp ? 1.2345 : factor);
    QCOMPARE(ui.questions.size(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(ui.questions.at(0).kind, QStringLiteral("warning"));
        const QString &words = ui.questions.at(0).text;
        QVERIFY2(words.contains(QStringLiteral("\"%1\" for %2").arg(typed, type))
                     && words.contains(QStringLiteral("at least 0"))
                     && words.contains(QStringLiteral("factor %1 stays").arg(shown)),
                 qPrintable(words));
    }

    // Closed, only a factor the operator changed goes into the file.
    y.w.close();
    QCoreApplication::processEvents();
    if (factor == held) {
        QCOMPARE(testutil::ReadFile(y.file), before);
    } else {
        QMap<QString, double> expected{{QStringLiteral("PE"), 1.2345}};
        expected.insert(type, factor);
        QCOMPARE(testutil::ReadFile(y.file),
                 SettingsBytes(FactorTemplate(expected), y.folder + QStringLiteral("/expected.out")));
    }
    QCOMPARE(ui.questions.size(), refused ? 1 : 0);
}

void TestStatisticWindow::unusableStoredFactor_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("negative") << QVariant(-1.0);
    QTest::newRow("nan") << QVariant(QStringLiteral("nan"));
    QTest::newRow("no number") << QVariant(QStringLiteral("abc"));
}

// A factor in the template's file that is not a finite number of at least
// 0 is told when the window takes the template, and PE counts with factor
// 1: the shares add up to 100 and the chart keeps its bars. Neither
// showing the window again nor closing it writes the file.
void TestStatisticWindow::unusableStoredFactor()
{
    QFETCH(QVariant, stored);
    ScriptedUi ui;
    SWindowOnY y(m_dirs->data, *m_conf);
    QVERIFY(y.Show(stored));
    const QByteArray before = testutil::ReadFile(y.file);
    QCOMPARE(y.w.TemplateName(), QStringLiteral("Y"));
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions.at(0).kind, QStringLiteral("warning"));
    QVERIFY2(ui.questions.at(0).text.contains(QStringLiteral("\"Y\""))
                 && ui.questions.at(0).text.contains(
                     QStringLiteral("PE \"%1\"").arg(stored.toString())),
             qPrintable(ui.questions.at(0).text));
    QVERIFY(y.model.Correction(QStringLiteral("PE")) == 1.0);
    for (int r = 0; r < 2; ++r)
        QCOMPARE(y.model.data(y.model.index(r, CBatchResultCol::ColOverall)).toDouble(), 50.0);
    y.w.Form()->selOverallPercent->click();
    QCOMPARE(Bars(y.w).values, (QVector<double>{50, 50}));
    y.w.close();
    y.w.show();
    y.w.close();
    QCOMPARE(testutil::ReadFile(y.file), before);
    QVERIFY(y.model.Correction(QStringLiteral("PE")) == 1.0);
}

void TestStatisticWindow::unusableStoredFactorSet_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("factor");
    QTest::newRow("1 over a negative one") << QVariant(-1.0) << "1" << 1.0;
    QTest::newRow("1 over no number") << QVariant(QStringLiteral("abc")) << "1" << 1.0;
    QTest::newRow("2 over nan") << QVariant(QStringLiteral("nan")) << "2" << 2.0;
}

// The operator sets a factor the file holds unusable through the factor
// cell, the 1 in force too: closing writes it into the template, and the
// window shown again takes it without a word.
void TestStatisticWindow::unusableStoredFactorSet()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, typed);
    QFETCH(double, factor);
    ScriptedUi ui;
    SWindowOnY y(m_dirs->data, *m_conf);
    QVERIFY(y.Show(stored));
    QVERIFY(QTest::qWaitForWindowExposed(&y.w));
    QCOMPARE(ui.questions.size(), 1);
    QTableView *view = y.w.Form()->tableView;
    const QModelIndex cell =
        view->model()->index(RowOf(view, QStringLiteral("PE")), CBatchResultCol::ColCorrection);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(cell));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(y.model.Correction(QStringLiteral("PE")), factor);
    y.w.close();
    QCoreApplication::processEvents();
    QCOMPARE(testutil::ReadFile(y.file),
             SettingsBytes(FactorTemplate({{QStringLiteral("PE"), factor}}),
                           y.folder + QStringLiteral("/expected.out")));

    y.w.show();
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(y.w.TemplateName(), QStringLiteral("Y"));
    QCOMPARE(y.model.Correction(QStringLiteral("PE")), factor);
    y.w.close();
}

void TestStatisticWindow::countsInEveryDigit_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << "C";
    QTest::newRow("de_DE") << "de_DE";
}

// Counts of a million and their sums show every digit in the window and in
// its print, never an exponent.
void TestStatisticWindow::countsInEveryDigit()
{
    QFETCH(QString, locale);
    CBatchResultCol model;
    model.SetCurrentFile(0);
    model.AddValue(QStringLiteral("PE"), 1234567, true);
    model.AddValue(QStringLiteral("PP"), 1234567, true);
    model.SetCurrentFile(1);
    model.AddValue(QStringLiteral("PE"), 57, true);
    model.Recalculate();
    CStatisticWindow w(nullptr, nullptr, nullptr);
    w.Form()->tableView->setLocale(QLocale(locale));
    w.SetModel(&model);
    w.UpdateView();
    const QTableView *view = w.Form()->tableView;
    // PE: 1234624 in all, 617312 on average, 57 .. 1234567; PP: 1234567
    // once, 0 in the other measurement.
    const int rowPe = RowOf(view, QStringLiteral("PE"));
    const int rowPp = RowOf(view, QStringLiteral("PP"));
    const QStringList pe{ShownText(view, rowPe, CBatchResultCol::ColCounterSum),
                         ShownText(view, rowPe, CBatchResultCol::ColAverageSum),
                         ShownText(view, rowPe, CBatchResultCol::ColMinSum),
                         ShownText(view, rowPe, CBatchResultCol::ColMaxSum)};
    QCOMPARE(pe, (QStringList{"1234624", "617312", "57", "1234567"}));
    const QStringList pp{ShownText(view, rowPp, CBatchResultCol::ColCounterSum),
                         ShownText(view, rowPp, CBatchResultCol::ColMaxSum)};
    QCOMPARE(pp, (QStringList{"1234567", "1234567"}));

    const QString path = m_dirs->data + QStringLiteral("counts.pdf");
    auto printer = PdfPrinter(path);
    w.print(printer.get());
    const QString printed = PdfPages(path).join(QStringLiteral("\n"));
    for (const char *count : {"1234624", "617312", "1234567"})
        QVERIFY2(printed.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(count))),
                 qPrintable(printed));
    QVERIFY2(!printed.contains(QStringLiteral("e+")), qPrintable(printed));
}

void TestStatisticWindow::averagesInEveryDigit_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QVector<double>>("counts"); // PE's in each measurement
    QTest::addColumn<QStringList>("texts");      // CounterSum, AverageSum, MinSum, MaxSum
    QTest::newRow("half below a million")
        << "C" << QVector<double>{999999, 1000000}
        << QStringList{"1999999", "999999.5", "999999", "1000000"};
    QTest::newRow("de_DE half below a million")
        << "de_DE" << QVector<double>{999999, 1000000}
        << QStringList{"1999999", "999999,5", "999999", "1000000"};
    QTest::newRow("six digits and a half")
        << "C" << QVector<double>{617283, 617284}
        << QStringList{"1234567", "617283.5", "617283", "617284"};
    QTest::newRow("de_DE a third")
        << "de_DE" << QVector<double>{1, 1, 2} << QStringList{"4", "1,333333", "1", "2"};
}

// An average shows every digit of its whole part and its fraction to six
// decimals, in the window and in the print made through the preview.
void TestStatisticWindow::averagesInEveryDigit()
{
    QFETCH(QString, locale);
    QFETCH(QVector<double>, counts);
    QFETCH(QStringList, texts);
    CBatchResultCol model;
    for (int i = 0; i < counts.size(); ++i) {
        model.SetCurrentFile(i);
        model.AddValue(QStringLiteral("PE"), counts.at(i), true);
    }
    model.Recalculate();
    CStatisticWindow w(nullptr, nullptr, nullptr);
    w.Form()->tableView->setLocale(QLocale(locale));
    w.SetModel(&model);
    w.UpdateView();
    const QTableView *view = w.Form()->tableView;
    QStringList shown;
    for (int c = CBatchResultCol::ColCounterSum; c <= CBatchResultCol::ColMaxSum; ++c)
        shown << ShownText(view, 0, c);
    QCOMPARE(shown, texts);

    const QString path = m_dirs->data + QStringLiteral("averages.pdf");
    StatsPdfSource source(path);
    PrintThroughPreview(w);
    // The table's row of PE: the words right of its name, Correction first.
    QStringList printed;
    for (const PdfPageWords &page : PdfWords(path)) {
        for (const PdfWord &word : page.words) {
            if (word.text != QLatin1String("PE"))
                continue;
            const QVector<PdfWord> line = WordsRightOf(page, word);
            if (line.size() < 6)
                continue; // the bar's label
            for (int i = 1; i <= 4; ++i)
                printed << line.at(i).text;
        }
    }
    QCOMPARE(printed, texts);
}

void TestStatisticWindow::numberDelegate_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("C") << QVariant(2.0) << "C" << "2.0000";
    QTest::newRow("de_DE") << QVariant(2.0) << "de_DE" << "2,0000";
    QTest::newRow("de_DE thousands") << QVariant(12345.678) << "de_DE" << "12.345,6780";
    QTest::newRow("largest") << QVariant(1.7976931348623157e308) << "C" << "NA";
    QTest::newRow("lowest") << QVariant(-1.7976931348623157e308) << "de_DE" << "NA";
    QTest::newRow("text") << QVariant(QStringLiteral("x")) << "C" << "0.0000";
}

void TestStatisticWindow::numberDelegate()
{
    QFETCH(QVariant, value);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    NumberFormatDelegate d;
    QCOMPARE(d.displayText(value, QLocale(locale)), text);
}

void TestStatisticWindow::printChartAndTable()
{
    CBatchResultCol model;
    for (int i = 0; i < 60; ++i) {
        model.SetCurrentFile(i % 3);
        model.AddValue(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')), i + 1, true);
    }
    model.Recalculate();
    const QLocale before;
    CStatisticWindow w(nullptr, nullptr, nullptr);
    w.SetModel(&model);
    w.UpdateView();
    const QString path = m_dirs->data + QStringLiteral("stats.pdf");
    auto printer = PdfPrinter(path);
    w.print(printer.get());
    const QStringList pages = PdfPages(path);
    QVERIFY2(pages.size() >= 2, qPrintable(pages.join(QStringLiteral("\n----\n"))));
    for (int p = 0; p < pages.size(); ++p)
        QVERIFY2(pages.at(p).contains(QStringLiteral("Page %1").arg(p + 1)), qPrintable(pages.at(p)));
    QCOMPARE(CStatisticWindow::PageCounter(), pages.size() + 1);
    QVERIFY(pages.first().contains(QStringLiteral("Overall")));
    // Numbers as the view shows them: T00 has 1 in one of three files, an
    // average of 1/3 in the view's own six digits, never the double's.
    QVERIFY2(pages.first().contains(QStringLiteral("1.0000")), qPrintable(pages.first()));
    QVERIFY2(pages.first().contains(QStringLiteral("0.333333")), qPrintable(pages.first()));
    QVERIFY(!pages.join(QString()).contains(QStringLiteral("0.3333333")));
    QVERIFY(pages.last().contains(QStringLiteral("T59")));
    QCOMPARE(QLocale(), before);

    // A second run counts from 1 again.
    w.print(printer.get());
    QCOMPARE(CStatisticWindow::PageCounter(), pages.size() + 1);
    CStatisticWindow::ResetProcessState();
    QCOMPARE(CStatisticWindow::PageCounter(), 1);
}

void TestStatisticWindow::printThroughPreview()
{
    const QString path = m_dirs->data + QStringLiteral("preview.pdf");
    StatsPdfSource source(path);
    ScriptedUi ui;
    ui.dialogs.enqueue([](QDialog *d) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(d);
        if (preview)
            emit preview->paintRequested(preview->printer());
        d->reject();
        return d->result();
    });
    CBatchResultCol model;
    FillStats(model);
    CStatisticWindow w(nullptr, nullptr, nullptr);
    w.SetModel(&model);
    w.Form()->btnPrint->click();
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions.at(0).kind, QStringLiteral("dialog"));
    QCOMPARE(ui.Unanswered(), 0);
    const QStringList pages = PdfPages(path);
    QCOMPARE(pages.size(), 1);
    QVERIFY2(pages.first().contains(QStringLiteral("Overall")), qPrintable(pages.first()));
    QVERIFY(pages.first().contains(QStringLiteral("XX")));
}

void TestStatisticWindow::printedPageLayout_data()
{
    QTest::addColumn<int>("materials");
    QTest::addColumn<int>("dpi");
    QTest::newRow("4 materials, 1200 dpi") << 4 << 1200;
    QTest::newRow("40 materials, 1200 dpi") << 40 << 1200;
    QTest::newRow("40 materials, 300 dpi") << 40 << 300;
}

// The page is the same at every resolution: the chart across most of the
// page's width with the logo above its right end, the table below the
// chart on page 1 and from the top on later pages, no text over another.
void TestStatisticWindow::printedPageLayout()
{
    QFETCH(int, materials);
    QFETCH(int, dpi);
    CBatchResultCol model;
    for (int i = 0; i < materials; ++i) {
        const QString name = QStringLiteral("Material %1").arg(i + 1, 2, 10, QLatin1Char('0'));
        for (int file = 0; file < 3; ++file) {
            model.SetCurrentFile(file);
            model.AddValue(name, 1000 + 37 * i + 11 * file, true);
        }
    }
    model.Recalculate();
    CStatisticWindow w(nullptr, nullptr, nullptr);
    w.SetModel(&model);
    w.resize(992, 700);
    w.UpdateView();
    const QString path = m_dirs->data + QStringLiteral("layout.pdf");
    {
        StatsPdfSource source(path, dpi);
        PrintThroughPreview(w);
    }
    const QVector<PdfPageWords> pages = PdfWords(path);
    QVERIFY(!pages.isEmpty());
    QCOMPARE(pages.size() > 1, materials > 10);
    for (int p = 0; p < pages.size(); ++p) {
        const QStringList overlaps = PdfOverlappingWords(pages.at(p));
        QVERIFY2(overlaps.isEmpty(),
                 qPrintable(QStringLiteral("page %1: ").arg(p + 1) + overlaps.join(QLatin1Char('\n'))));
    }

    const QVector<PdfPicture> pictures = PdfPictures(path, m_dirs->data);
    QCOMPARE(pictures.size(), 2);
    const QSizeF page = pages.first().size;
    QRectF chart = pictures.at(0).box;
    QRectF logo = pictures.at(1).box;
    if (logo.width() > chart.width())
        std::swap(chart, logo);
    QCOMPARE(pictures.at(0).page, 1);
    QCOMPARE(pictures.at(1).page, 1);
    const QString boxes = QStringLiteral("page %1x%2, chart %3,%4 %5x%6, logo %7,%8 %9x%10")
                              .arg(page.width()).arg(page.height())
                              .arg(chart.x()).arg(chart.y()).arg(chart.width()).arg(chart.height())
                              .arg(logo.x()).arg(logo.y()).arg(logo.width()).arg(logo.height());
    // 700 x 525 of the page's 96 dpi pixels: 525 x 394 points.
    QVERIFY2(chart.width() > 0.8 * page.width() && chart.right() < page.width(), qPrintable(boxes));
    QVERIFY2(qAbs(chart.width() - 525) < 2 && qAbs(chart.height() - 393.75) < 2, qPrintable(boxes));
    QVERIFY2(chart.left() < 0.1 * page.width(), qPrintable(boxes));
    // The logo 50 pixels high at the top right, above the chart.
    QVERIFY2(qAbs(logo.height() - 37.5) < 1, qPrintable(boxes));
    QVERIFY2(logo.right() > 0.85 * page.width() && logo.right() < page.width(), qPrintable(boxes));
    QVERIFY2(logo.bottom() <= chart.top() + 0.5, qPrintable(boxes));

    // Every word of page 1 (the table and the page number) lies below the
    // chart, the header row 5 pixels under it.
    const QRectF type = PdfFindWord(pages.first(), QStringLiteral("Type"));
    QVERIFY2(!type.isNull(), qPrintable(boxes));
    QVERIFY2(type.top() > chart.bottom() && type.top() < chart.bottom() + 30,
             qPrintable(QStringLiteral("Type at %1; ").arg(type.top()) + boxes));
    for (const PdfWord &word : pages.first().words)
        QVERIFY2(word.box.top() > chart.bottom(), qPrintable(word.text + QStringLiteral(" ") + boxes));
    // Later pages: the table from 50 pixels (37.5 points below the page's
    // printable top), the number at the foot.
    for (int p = 1; p < pages.size(); ++p) {
        double top = page.height();
        for (const PdfWord &word : pages.at(p).words)
            top = qMin(top, word.box.top());
        QVERIFY2(top > chart.top() - 1 && top < chart.top() + 30,
                 qPrintable(QStringLiteral("page %1 starts at %2; ").arg(p + 1).arg(top) + boxes));
    }
    for (int p = 0; p < pages.size(); ++p) {
        const QRectF label = PdfFindWord(pages.at(p), QStringLiteral("Page"));
        QVERIFY(!label.isNull());
        QVERIFY2(label.bottom() > 0.9 * page.height(), qPrintable(QString::number(label.bottom())));
        bool numbered = false;
        for (const PdfWord &word : pages.at(p).words)
            numbered = numbered
                       || (word.text == QString::number(p + 1) && word.box.left() > label.right()
                           && qAbs(word.box.bottom() - label.bottom()) < 1);
        QVERIFY2(numbered, qPrintable(QStringLiteral("page %1").arg(p + 1)));
    }
}

void TestStatisticWindow::printFailureTold()
{
    ScriptedUi ui;
    CBatchResultCol model;
    FillStats(model);
    CStatisticWindow w(nullptr, nullptr, nullptr);
    w.SetModel(&model);
    const QString path = m_dirs->data + QStringLiteral("missing/stats.pdf");
    auto printer = PdfPrinter(path);
    w.print(printer.get());
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions.at(0).kind, QStringLiteral("warning"));
    QVERIFY2(ui.questions.at(0).text.contains(QDir::toNativeSeparators(path)),
             qPrintable(ui.questions.at(0).text));
    QVERIFY2(ui.questions.at(0).text.contains(QStringLiteral("No such file or directory")),
             qPrintable(ui.questions.at(0).text));
    QVERIFY(!QFile::exists(path));

    // Every column hidden: the table printer refuses, and says why.
    for (int c = 0; c < model.columnCount(); ++c)
        w.Form()->tableView->setColumnHidden(c, true);
    const QString hiddenPath = m_dirs->data + QStringLiteral("nothing.pdf");
    auto second = PdfPrinter(hiddenPath);
    w.print(second.get());
    QCOMPARE(ui.questions.size(), 2);
    QCOMPARE(ui.questions.at(1).kind, QStringLiteral("warning"));
    QVERIFY2(ui.questions.at(1).text.contains(QDir::toNativeSeparators(hiddenPath)),
             qPrintable(ui.questions.at(1).text));
    QVERIFY2(ui.questions.at(1).text.contains(QStringLiteral("wrong stretch")),
             qPrintable(ui.questions.at(1).text));
}

void TestStatisticWindow::printKeepsTheEarlierFile_data()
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

void TestStatisticWindow::printKeepsTheEarlierFile()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    constexpr qint64 kRoom = 4096;
    const QString folder = m_dirs->data + QStringLiteral("prints");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/stats.pdf");
    const QStringList onlyTheStats{QStringLiteral("stats.pdf")};
    const auto besideIt = [&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden); };
    QVERIFY(testutil::WriteFile(path, "earlier"));
    StatsPdfSource source(path);
    CBatchResultCol model;
    FillStats(model);
    CStatisticWindow w(nullptr, nullptr, nullptr);
    w.SetModel(&model);
    ScriptedUi ui;
    int previewPages = 0;
    QStringList duringPreview;
    QByteArray fileDuringPreview;
    const auto print = [&] {
        ui.dialogs.enqueue([&](QDialog *d) {
            if (auto *preview = qobject_cast<QPrintPreviewDialog *>(d)) {
                // The preview paints its pages, never into the file.
                auto *pages = preview->findChild<QPrintPreviewWidget *>();
                if (pages) {
                    pages->updatePreview();
                    previewPages = pages->pageCount();
                }
                duringPreview = besideIt();
                fileDuringPreview = testutil::ReadFile(path);
                emit preview->paintRequested(preview->printer());
            }
            d->reject();
            return d->result();
        });
        w.Form()->btnPrint->click();
    };

    // Over an earlier file: the new printout in its place, nothing beside it.
    print();
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions.at(0).kind, QStringLiteral("dialog"));
    QVERIFY(previewPages >= 1);
    QCOMPARE(duringPreview, onlyTheStats);
    QCOMPARE(fileDuringPreview, QByteArray("earlier"));
    QCOMPARE(besideIt(), onlyTheStats);
    const QStringList pages = PdfPages(path);
    QVERIFY2(pages.value(0).contains(QStringLiteral("Overall")),
             qPrintable(pages.join(QLatin1Char('\n'))));
    const QByteArray before = testutil::ReadFile(path);
    QVERIFY2(before.size() > kRoom, qPrintable(QString::number(before.size())));

    // A printout that cannot get into the file whole leaves the earlier one,
    // and says so.
    {
        std::optional<CFileSizeLimit> cap;
        CFaultyFileOps ops;
        if (fault == QLatin1String("full"))
            cap.emplace(kRoom);
        else if (fault == QLatin1String("create"))
            ops.SetFull(true);
        else
            ops.Arm(CFaultyFileOps::EFault::FailOne, 2);
        print();
    }
    QCOMPARE(ui.questions.size(), 3);
    QCOMPARE(ui.questions.at(2).kind, QStringLiteral("warning"));
    const QString told = ui.questions.at(2).text;
    QVERIFY2(told.contains(QDir::toNativeSeparators(path)) && told.contains(reason),
             qPrintable(told));
    QVERIFY(testutil::ReadFile(path) == before);
    QCOMPARE(besideIt(), onlyTheStats);
}

void TestStatisticWindow::wideLogoCut()
{
    // 4000 x 40 scales to 5000 x 50, then to 1500 wide.
    const QString logoPath = m_dirs->data + QStringLiteral("wide.png");
    QImage logo(4000, 40, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QVERIFY(logo.save(logoPath));
    CStatisticWindow w(nullptr, nullptr, nullptr);
    w.logoPath = logoPath;
    QImage page(2000, 1200, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    w.PreparePage(&painter);
    painter.end();
    // Its right end a third of an inch (32 pixels) in from the side.
    QCOMPARE(QColor(page.pixel(1965, 5)), QColor(Qt::red));
    QCOMPARE(QColor(page.pixel(1970, 5)), QColor(Qt::white));
    QCOMPARE(QColor(page.pixel(470, 5)), QColor(Qt::red));
    QCOMPARE(QColor(page.pixel(466, 5)), QColor(Qt::white));
    QCOMPARE(CStatisticWindow::PageCounter(), 2);
    // Later pages carry no logo.
    page.fill(Qt::white);
    QPainter second(&page);
    w.PreparePage(&second);
    second.end();
    QCOMPARE(QColor(page.pixel(1965, 5)), QColor(Qt::white));
}

void TestStatisticWindow::groupBarColour_data()
{
    QTest::addColumn<QString>("stored"); // colour stored for the group's id
    QTest::addColumn<QColor>("expected");
    QTest::newRow("own colour") << QString() << kGroupColour;
    QTest::newRow("colour stored for its id") << QStringLiteral("#c03020") << QColor(192, 48, 32);
}

// A polymer group's bar has the colour the group's row has in the main
// window, on screen and on paper; a plain material keeps the colour stored
// for its id.
void TestStatisticWindow::groupBarColour()
{
    QFETCH(QString, stored);
    QFETCH(QColor, expected);
    m_conf->SetValue(MaterialColorKey(3), QStringLiteral("#2050d0"), true);
    if (!stored.isEmpty())
        m_conf->SetValue(MaterialColorKey(200), stored, true);
    ConfColors colors;
    CMaterialDetector detector(nullptr);
    const QString group = QStringLiteral("Olefins");
    AddGroupMaterials(detector, group);
    CBatchResultCol model;
    FillGroupStats(model, group);
    CStatisticWindow w(nullptr, &colors, &detector);
    w.SetModel(&model);
    w.UpdateView();
    const BarsSeen seen = Bars(w);
    QCOMPARE(seen.labels, (QStringList{"Olefins", "PE", "PP"}));
    QCOMPARE(seen.colors.at(0), expected);
    QCOMPARE(seen.colors.at(1), QColor(0x20, 0x50, 0xd0));

    // On screen: the middle of the group's bar, between its base and the
    // line of its spread at the top.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCustomPlot *plot = w.Form()->plotBox;
    plot->replot();
    const QImage screen = plot->grab().toImage();
    const int keyPixel = int(plot->xAxis->coordToPixel(0));
    const int halfWidth = int((plot->xAxis->coordToPixel(0.3) - keyPixel) * 0.8);
    const int top = int(plot->yAxis->coordToPixel(seen.values.at(0) * 0.8));
    const int base = int(plot->yAxis->coordToPixel(seen.values.at(0) * 0.1));
    const QRect bar(QPoint(keyPixel - halfWidth, top), QPoint(keyPixel + halfWidth, base));
    const QString at = QStringLiteral("bar %1,%2 %3x%4, pixel %5")
                           .arg(bar.x())
                           .arg(bar.y())
                           .arg(bar.width())
                           .arg(bar.height())
                           .arg(QColor(screen.pixel(bar.center())).name());
    QVERIFY2(bar.width() > 10 && bar.height() > 10, qPrintable(at));
    QVERIFY2(ShareNear(screen, bar, BarFill(expected)) > 0.8, qPrintable(at));
    w.hide();

    // On paper: the chart's picture shows the group's colour.
    const QString path = m_dirs->data + QStringLiteral("group.pdf");
    {
        StatsPdfSource source(path, 300);
        PrintThroughPreview(w);
    }
    const QString png = PdfRenderPage(path, 1, 100, m_dirs->data);
    QVERIFY(!png.isEmpty());
    const QImage page(png);
    QVERIFY(!page.isNull());
    const double share = ShareNear(page, page.rect(), BarFill(expected));
    // The bar is more than 40 x 100 of the page's 827 x 1169 pixels.
    QVERIFY2(share > 4000.0 / (827 * 1169), qPrintable(QString::number(share)));
}

void TestStatisticWindow::longNameKeepsTheChart_data()
{
    QTest::addColumn<QSize>("size"); // empty: the size the window opens with
    QTest::newRow("opening size") << QSize();
    QTest::newRow("1400 x 700") << QSize(1400, 700);
}

// A long name is shortened under its bar and whole in the bar's tool tip;
// the bars keep their room and the value axis its ticks.
void TestStatisticWindow::longNameKeepsTheChart()
{
    QFETCH(QSize, size);
    ConfColors colors;
    CMaterialDetector detector(nullptr);
    AddGroupMaterials(detector, kLongName);
    CBatchResultCol model;
    FillGroupStats(model, kLongName);
    CStatisticWindow w(nullptr, &colors, &detector);
    w.SetModel(&model);
    w.UpdateView();
    if (size.isValid())
        w.resize(size);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    QCustomPlot *plot = w.Form()->plotBox;
    plot->replot();
    QCOMPARE(w.size(), size.isValid() ? size : QSize(992, 541));

    const QString seen = QStringLiteral("chart %1 px high, bars' area %2 px high, %3 value ticks")
                             .arg(plot->height())
                             .arg(plot->axisRect()->height())
                             .arg(plot->yAxis->tickVector().size());
    QVERIFY2(plot->axisRect()->height() >= 0.5 * plot->height(), qPrintable(seen));
    // 0, 50 and 100 at least: "Arial" may come as a font a line of 27
    // pixels high, and the value labels keep a fifth of a line apart.
    QVERIFY2(plot->yAxis->tickVector().size() >= 3, qPrintable(seen));

    // The bars keep their whole names; the axis shows the long one
    // shortened, the others whole.
    QCOMPARE(Bars(w).labels, (QStringList{"PE", "PP", kLongName}));
    const QVector<QString> labels = plot->xAxis->tickVectorLabels();
    QCOMPARE(labels.size(), 3);
    QCOMPARE(labels.at(0), QStringLiteral("PE"));
    QCOMPARE(labels.at(1), QStringLiteral("PP"));
    const QString shortened = labels.at(2);
    QVERIFY2(shortened.endsWith(QChar(0x2026)) && shortened.size() > 4
                 && kLongName.startsWith(shortened.chopped(1)),
             qPrintable(shortened));

    // The whole name on the bar and at the start of its label.
    const int keyPixel = int(plot->xAxis->coordToPixel(2));
    const QPoint onBar(keyPixel, int(plot->yAxis->coordToPixel(20)));
    QCOMPARE(ChartToolTip(plot, onBar), kLongName);
    const QPoint onLabel(keyPixel + 3, plot->axisRect()->bottom() + 15);
    QCOMPARE(ChartToolTip(plot, onLabel), kLongName);
    QCOMPARE(ChartToolTip(plot, QPoint(int(plot->xAxis->coordToPixel(0)), onBar.y())),
             QStringLiteral("PE"));
    QToolTip::hideText();

    // Printing shortens the names for the printed chart; the window keeps
    // its own, twice over.
    const int barsHeight = plot->axisRect()->height();
    for (int run = 0; run < 2; ++run) {
        const QString path = m_dirs->data + QStringLiteral("long.pdf");
        StatsPdfSource source(path, 300);
        PrintThroughPreview(w);
        QCOMPARE(plot->xAxis->tickVectorLabels(), labels);
        QCOMPARE(plot->axisRect()->height(), barsHeight);
        QCOMPARE(ChartToolTip(plot, onLabel), kLongName);
    }
    QToolTip::hideText();
    w.hide();
}

void TestStatisticWindow::printedTableWordsWhole_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("dpi");
    QTest::newRow("group, 300 dpi") << "group" << 300;
    QTest::newRow("long name, 300 dpi") << "long name" << 300;
    QTest::newRow("long name, 1200 dpi") << "long name" << 1200;
    QTest::newRow("40 materials, 600 dpi") << "40 materials" << 600;
}

// The printed table breaks lines between words only, keeps off the page's
// sides as far as the measurement report does, and no text runs over
// another; a long name leaves the printed chart its bars.
void TestStatisticWindow::printedTableWordsWhole()
{
    QFETCH(QString, kind);
    QFETCH(int, dpi);
    ConfColors colors;
    CMaterialDetector detector(nullptr);
    CBatchResultCol model;
    QStringList names;
    if (kind == QLatin1String("40 materials")) {
        for (int i = 0; i < 40; ++i) {
            const QString name = QStringLiteral("Material %1").arg(i + 1, 2, 10, QLatin1Char('0'));
            names << name;
            for (int file = 0; file < 3; ++file) {
                model.SetCurrentFile(file);
                model.AddValue(name, 1000 + 37 * i + 11 * file, true);
            }
        }
        model.Recalculate();
    } else {
        const QString group =
            kind == QLatin1String("group") ? QStringLiteral("Olefins") : kLongName;
        AddGroupMaterials(detector, group);
        FillGroupStats(model, group);
        names << group << QStringLiteral("PE") << QStringLiteral("PP");
    }
    CStatisticWindow w(nullptr, &colors, &detector);
    w.SetModel(&model);
    w.UpdateView();
    // The layout of the printed chart, 700 x 525 pixels.
    int printedChartBars = -1;
    QString printedNames = QStringLiteral("not printed");
    connect(w.Form()->plotBox, &QCustomPlot::afterLayout, &w, [&] {
        QCustomPlot *plot = w.Form()->plotBox;
        if (plot->viewport().size() == QSize(700, 525)) {
            printedChartBars = plot->axisRect()->height();
            printedNames = BarLabelsProblem(plot);
        }
    });
    const QString path = m_dirs->data + QStringLiteral("words.pdf");
    {
        StatsPdfSource source(path, dpi);
        PrintThroughPreview(w);
    }
    QVERIFY2(printedChartBars >= 0.5 * 525, qPrintable(QString::number(printedChartBars)));
    QVERIFY2(printedNames.isEmpty(), qPrintable(printedNames));

    const QVector<PdfPageWords> pages = PdfWords(path);
    QVERIFY(!pages.isEmpty());
    // Every word printed is a whole one: of a header, of a name, a number,
    // "NA" or the page number.
    const QStringList headerWords{"Type",   "Correction", "CounterSum", "AverageSum", "MinSum",
                                  "MaxSum", "StdDevSum",  "Counter",    "%",          "Average",
                                  "Min",    "Max",        "StdDev",     "Overall"};
    QSet<QString> known(headerWords.begin(), headerWords.end());
    for (const QString &name : qAsConst(names))
        for (const QString &word : name.split(QLatin1Char(' ')))
            known.insert(word);
    known << QStringLiteral("NA") << QStringLiteral("Page");
    const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    QStringList strangers;
    QHash<QString, int> counted;
    for (const PdfPageWords &page : pages) {
        for (const PdfWord &word : page.words) {
            ++counted[word.text];
            if (!known.contains(word.text) && !number.match(word.text).hasMatch())
                strangers << word.text;
        }
    }
    QVERIFY2(strangers.isEmpty(), qPrintable(strangers.join(QLatin1Char('|'))));
    for (const QString &word : headerWords)
        QVERIFY2(!PdfFindWord(pages.first(), word).isNull(), qPrintable(word));
    for (const QString &name : qAsConst(names))
        for (const QString &word : name.split(QLatin1Char(' ')))
            QVERIFY2(counted.value(word) >= 1, qPrintable(word));
    if (kind == QLatin1String("40 materials"))
        QCOMPARE(counted.value(QStringLiteral("Material")), 40);

    // The measurement report keeps 100 printer pixels inside the printable
    // area on either side.
    auto printer = PdfPrinter(path, dpi);
    const QRectF printable = printer->pageLayout().paintRectPoints();
    const double margin = printable.left() + 100.0 * 72 / dpi;
    const double pageWidth = pages.first().size.width();
    for (int p = 0; p < pages.size(); ++p) {
        const QStringList overlaps = PdfOverlappingWords(pages.at(p));
        QVERIFY2(overlaps.isEmpty(), qPrintable(QStringLiteral("page %1: ").arg(p + 1)
                                                + overlaps.join(QLatin1Char('\n'))));
        // The page number below the table, clear of its last rule (5
        // pixels under the text of the last row).
        const QRectF pageLabel = PdfFindWord(pages.at(p), QStringLiteral("Page"));
        QVERIFY(!pageLabel.isNull());
        for (const PdfWord &word : pages.at(p).words)
            QVERIFY2(word.box.top() >= pageLabel.top()
                         || word.box.bottom() + 5 * 0.75 + 2 < pageLabel.top(),
                     qPrintable(QStringLiteral("%1 at %2, page number at %3")
                                    .arg(word.text)
                                    .arg(word.box.bottom())
                                    .arg(pageLabel.top())));
        for (const PdfWord &word : pages.at(p).words)
            QVERIFY2(word.box.left() >= margin - 0.5
                         && word.box.right() <= pageWidth - margin + 0.5,
                     qPrintable(QStringLiteral("%1 at %2 .. %3 of %4, margin %5")
                                    .arg(word.text)
                                    .arg(word.box.left())
                                    .arg(word.box.right())
                                    .arg(pageWidth)
                                    .arg(margin)));
        // Rules, chart and logo as well: no ink nearer the sides.
        const QString png = PdfRenderPage(path, p + 1, 72, m_dirs->data);
        const QImage image(png);
        QVERIFY(!image.isNull());
        int left = image.width();
        int right = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 200) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
            }
        }
        QVERIFY2(left >= int(margin) - 1 && right <= image.width() - int(margin),
                 qPrintable(QStringLiteral("page %1: ink from %2 to %3 of %4, margin %5")
                                .arg(p + 1)
                                .arg(left)
                                .arg(right)
                                .arg(image.width())
                                .arg(margin)));
    }
}

// Two exports of one scan (PE 33, PP 57, PET 42, PS 48 of 180), grouped
// alike or not, collected: every percentage column of the window and of its
// printout reads as the statistics file beside the table.
void TestStatisticWindow::collectionAsItsFileSays_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("average"); // PE's Average % by hand

    const QByteArray head = "Type;Active;Counter;%\n";
    const QByteArray pePp = head
                            + "PE;0;33;0\nPP;0;57;0\nPET;1;42;23.3333\nPS;1;48;26.6667\n"
                              "PE+PP;1;90;50\n";
    const QByteArray petPs = head
                             + "PE;1;33;18.3333\nPP;1;57;31.6667\nPET;0;42;0\nPS;0;48;0\n"
                               "PET+PS;1;90;50\n";
    const QByteArray none = head
                            + "PE;1;33;18.3333\nPP;1;57;31.6667\nPET;1;42;23.3333\n"
                              "PS;1;48;26.6667\n";
    QTest::newRow("grouped differently") << pePp << petPs << "18.3333";
    QTest::newRow("grouped in one") << pePp << none << "18.3333";
    QTest::newRow("grouped alike") << pePp << pePp << "0.0000";
    QTest::newRow("no groups") << none << none << "18.3333";
}

void TestStatisticWindow::collectionAsItsFileSays()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QString, average);
    const QString a = m_dirs->data + QStringLiteral("scan-a.csv");
    const QString b = m_dirs->data + QStringLiteral("scan-b.csv");
    QVERIFY(testutil::WriteFile(a, first));
    QVERIFY(testutil::WriteFile(b, second));
    const QString table = m_dirs->data + QStringLiteral("collected.csv");
    CBatchResultCol model;
    const QLocale c = CCsvMerge::ReadLocale(QLocale::c());
    const SCsvMergeResult r = CCsvMerge::MergeFiles({a, b}, table, SCsvMergeOptions(), &model, c);
    QCOMPARE(int(r.status), int(SCsvMergeResult::EStatus::Done));
    QMap<QString, QStringList> file;
    const QStringList lines = QString::fromLatin1(testutil::ReadFile(CCsvMerge::StatsPath(table)))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines.mid(1))
        file.insert(line.section(QLatin1Char(';'), 0, 0), line.split(QLatin1Char(';')));

    CStatisticWindow w(nullptr, nullptr, nullptr);
    w.setLocale(QLocale::c());
    w.SetModel(&model);
    w.UpdateView();
    QTableView *view = w.Form()->tableView;
    QAbstractItemModel *shown = view->model();
    const auto cell = [&](int row, int column) {
        const QModelIndex index = shown->index(row, column);
        auto *delegate = qobject_cast<QStyledItemDelegate *>(view->itemDelegateForColumn(column));
        const QVariant v = index.data();
        return delegate ? delegate->displayText(v, QLocale::c()) : v.toString();
    };
    // The file's columns 8 to 13 against the window's 7 to 12; the file
    // writes its sum with 6 decimals and its deviation with 2.
    const int fileDecimals[] = {6, 4, 4, 4, 2, 4};
    QMap<QString, QStringList> onScreen;
    for (int row = 0; row < shown->rowCount(); ++row) {
        const QString type = cell(row, CBatchResultCol::ColType);
        QVERIFY2(file.contains(type), qPrintable(type));
        const QStringList f = file.value(type);
        QStringList texts;
        for (int column = CBatchResultCol::ColCounterPercent; column <= CBatchResultCol::ColOverall;
             ++column)
            texts << cell(row, column);
        onScreen.insert(type, texts);
        if (f.at(1) == QLatin1String("0"))
            continue; // unticked: the window keeps no percentages
        for (int i = 0; i < 6; ++i) {
            const double fileValue = f.at(7 + i).toDouble();
            const double screenValue = texts.at(i).toDouble();
            const int decimals = qMin(4, fileDecimals[i]);
            QVERIFY2(qAbs(fileValue - screenValue) <= 0.5 * std::pow(10.0, -decimals) + 1e-9,
                     qPrintable(QStringLiteral("%1 column %2: window %3, file %4")
                                    .arg(type)
                                    .arg(8 + i)
                                    .arg(texts.at(i), f.at(7 + i))));
            if (fileDecimals[i] == 4)
                QCOMPARE(texts.at(i), f.at(7 + i));
        }
    }
    QCOMPARE(onScreen.value(QStringLiteral("PE")).value(1), average);

    // The printout: each row's last six words are the window's texts.
    const QString path = m_dirs->data + QStringLiteral("collected.pdf");
    auto printer = PdfPrinter(path);
    w.print(printer.get());
    const QVector<PdfPageWords> pages = PdfWords(path);
    QVERIFY(!pages.isEmpty());
    int rowsSeen = 0;
    for (const PdfPageWords &page : pages) {
        for (const PdfWord &word : page.words) {
            if (!onScreen.contains(word.text))
                continue;
            const QVector<PdfWord> line = WordsRightOf(page, word);
            if (line.size() < 6)
                continue; // a bar's label
            QStringList printed;
            for (int i = line.size() - 6; i < line.size(); ++i)
                printed << line.at(i).text;
            QCOMPARE(printed, onScreen.value(word.text));
            ++rowsSeen;
        }
    }
    QCOMPARE(rowsSeen, onScreen.size());
}

#include "tst_statisticwindow.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestStatisticWindow)
