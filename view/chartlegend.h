#pragma once

class QCustomPlot;
class QFont;

// The legend of the result charts: hidden, centred at the top of the axis
// rect on a translucent white box with a grey border, base font at 12 pt.
void StyleChartLegend(QCustomPlot *plot, const QFont &base);
