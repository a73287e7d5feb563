#pragma once

#include <QColor>
#include <QString>
#include <QVector>

// The bars of the result chart: one per counting material, keys 0, 1, ...
// in the order added, and the axis ranges they need.
class CResultChartData
{
public:
    // A value that is not a number (or infinite) is taken as 0.
    void Add(double value, const QColor &colour, const QString &label);

    int Count() const { return m_keys.size(); }
    const QVector<double> &Keys() const { return m_keys; }
    const QVector<double> &Values() const { return m_values; }
    const QVector<QColor> &Colours() const { return m_colours; }
    const QVector<QString> &Labels() const { return m_labels; }

    // Largest value, 0 without bars.
    double Largest() const;
    // Top of the value axis: 10 above the largest bar, or 100 from a bar
    // of 85 upwards.
    static double ValueTop(double largest) { return largest < 85.0 ? largest + 10.0 : 100.0; }
    double ValueTop() const { return ValueTop(Largest()); }
    // Key axis from -1 to the bar count.
    static constexpr double kKeyBottom = -1.0;
    double KeyTop() const { return Count(); }

private:
    QVector<double> m_keys;
    QVector<double> m_values;
    QVector<QColor> m_colours;
    QVector<QString> m_labels;
};
