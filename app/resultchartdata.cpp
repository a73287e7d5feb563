/*
 * Collects the chart's bars in four parallel vectors that Add() grows together.
 */
#include "app/resultchartdata.h"

#include <cmath>

void CResultChartData::Add(double value, const QColor &colour, const QString &label)
{
    m_keys.append(m_keys.size());
    m_values.append(std::isfinite(value) ? value : 0.0);
    m_colours.append(colour);
    m_labels.append(label);
}

double CResultChartData::Largest() const
{
    double largest = 0.0;
    for (int i = 0; i < m_values.size(); ++i) {
        // The first bar replaces the starting 0, so -3 and -1 give -1.
        if (i == 0 || m_values[i] > largest)
            largest = m_values[i];
    }
    return largest;
}
