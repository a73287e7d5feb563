/*
 * Registers a screen that builds a bar chart from fixed sample data. The axes, grid and fonts are
 * set up first, then three parallel lists supply the names, heights and colours of the bars, and
 * the axis ranges are derived from those lists before the final replot. The legend font is set
 * early because the bar labels take theirs from the legend.
 */
#include "tests/screens/screens.h"
#include "view/axislimits.h"
#include "view/coloredbars.h"

// The result chart after a run: one bar per material in its colour, the
// run percent on each bar, material names as manual labels under the bars.
ZERAK_SCREEN("coloredbars", [] {
    auto plot = std::make_unique<QCustomPlot>();
    plot->resize(700, 450);

    QFont tickFont(QStringLiteral("DejaVu Sans"), 14);
    plot->xAxis->setTickLabelFont(tickFont);
    plot->yAxis->setTickLabelFont(tickFont);
    CAxisLimiter *x = CAxisLimiter::Of(plot->xAxis);
    CAxisLimiter *y = CAxisLimiter::Of(plot->yAxis);
    // Automatic ticks are off because the labels are the material names handed over further down.
    x->setAutomaticTicks(false);
    plot->xAxis->setTickLabelRotation(60);
    plot->xAxis->setTickLength(0, 4);
    plot->xAxis->grid()->setVisible(false);
    plot->xAxis->setPadding(60);
    plot->yAxis->setPadding(5);
    plot->yAxis->grid()->setSubGridVisible(true);
    plot->yAxis->grid()->setPen(QPen(QColor(0, 0, 0, 25), 0, Qt::SolidLine));
    plot->yAxis->grid()->setSubGridPen(QPen(QColor(0, 0, 0, 25), 0, Qt::DotLine));
    plot->yAxis->ticker()->setTickCount(10);
    QFont legendFont = plot->font();
    legendFont.setPointSize(12);
    plot->legend->setFont(legendFont);
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // The ranges set at the end fit these limits: x runs from -1 to 8 and y from 0 to 72.
    x->setRangeLimits(QCPRange(-1, 500), QCPRange(0, 12));
    y->setRangeLimits(QCPRange(0, 500), QCPRange(10, 110));

    const QVector<QString> names = {QStringLiteral("PP"),  QStringLiteral("PE-LD"),
                                    QStringLiteral("PET"), QStringLiteral("PS"),
                                    QStringLiteral("PVC"), QStringLiteral("PA 6"),
                                    QStringLiteral("ABS"), QStringLiteral("No match")};
    // One value for each name and colour, in the same order; the eight values add up to 100.
    const QVector<double> percents = {62.0, 14.25, 8.5, 5.0, 4.0, 3.0, 2.0, 1.25};
    const QVector<QColor> colours = {
        QColor(220, 40, 40),  QColor(40, 160, 60), QColor(30, 90, 220), QColor(240, 200, 20),
        QColor(150, 60, 200), QColor(0, 180, 190), QColor(120, 80, 40), QColor(255, 255, 255)};
    // The keys are the list positions 0 to 7, so each bar stands at the index of its name.
    QVector<double> keys;
    for (int i = 0; i < names.size(); ++i)
        keys << i;

    auto *bars = new QCPColoredBars(plot->xAxis, plot->yAxis);
    bars->setLabelFont(plot->legend->font());
    bars->setWidth(0.6);
    bars->setData(keys, percents, colours, names);
    const double largest = *std::max_element(percents.begin(), percents.end());
    // Leaves 10 above the tallest bar, with a fixed top of 100 from 85 upwards: 62 gives 72, while
    // 90 would give 100. The list must not be empty, as the maximum is dereferenced.
    plot->yAxis->setRange(0, largest < 85 ? largest + 10 : 100);
    x->setManualTickLabels(names);
    plot->xAxis->setTickLabels(true);
    // One free key position on either side of the bars: -1 before the first at 0, and 8 after the
    // last at 7.
    plot->xAxis->setRange(-1, names.size());
    plot->replot();
    return std::unique_ptr<QWidget>(std::move(plot));
});
