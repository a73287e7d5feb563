/*
 * Sets the legend's place, colours and font in one call; the new size goes into a copy, so the
 * caller's font stays as it was.
 */
#include "view/chartlegend.h"

#include <qcustomplot.h>

void StyleChartLegend(QCustomPlot *plot, const QFont &base)
{
    plot->legend->setVisible(false);
    // In a plot's default layout, inset 0 of the axis rect is the legend.
    plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignHCenter);
    plot->legend->setBrush(QBrush(QColor(255, 255, 255, 200)));
    plot->legend->setBorderPen(QPen(QColor(130, 130, 130, 200)));
    QFont legendFont = base;
    legendFont.setPointSize(12);
    plot->legend->setFont(legendFont);
}
