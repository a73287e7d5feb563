#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVector>
#include <qcustomplot.h>

// Range limits and manual category labels of one QCPAxis. The axis class
// lives in a shared library, so this object sits beside it: it follows the
// axis' rangeChanged signal and sets the range back when the limits change
// it. Every setter of the axis, the drag and zoom code of the axis rect
// included, is therefore limited once the signal comes through; that takes
// in the axis' own moveRange, so unlimited moves go through moveRange here.
//
// Receivers of rangeChanged connected before the limiter see the unlimited
// range first and the limited one right after; those connected later only
// see the limited one. Manual labels are a text ticker at 0 .. n-1.
//
// Each limit check writes a trace block to the category
// "zerak.view.axislimits" (debug level, off unless enabled by a filter rule).
class CAxisLimiter : public QObject
{
    Q_OBJECT

public:
    // The axis' limiter, made on first use and owned by the axis.
    static CAxisLimiter *Of(QCPAxis *axis);

    explicit CAxisLimiter(QCPAxis *axis);

    QCPAxis *axis() const { return m_axis; }
    QCPRange rangeLimitsLower() const { return m_lowerLimits; }
    QCPRange rangeLimitsUpper() const { return m_upperLimits; }
    bool automaticTicks() const { return m_automaticTicks; }

    // Allowed intervals for the lower and the upper bound of the range.
    // Limits the current range without a rangeChanged signal.
    void setRangeLimits(const QCPRange &lowerLimits, const QCPRange &upperLimits);
    // False: ticks at 0 .. n-1 carry the manual labels instead of the
    // axis ticker's ticks.
    void setAutomaticTicks(bool on);
    // Replaces the manual labels; shown while automatic ticks are off.
    void setManualTickLabels(const QVector<QString> &labels);
    // Moves the range by diff without applying the limits.
    void moveRange(double diff);

    // Pushes the candidate into the limits, one pass (see the .cpp).
    void clampToRangeLimits(QCPRange &range) const;

private slots:
    void OnRangeChanged(const QCPRange &range);

private:
    static bool Usable(const QCPRange &range);

    QCPAxis *m_axis;
    QCPRange m_lowerLimits;
    QCPRange m_upperLimits;
    bool m_automaticTicks = true;
    QSharedPointer<QCPAxisTicker> m_automaticTicker; // while manual ticks are shown
    QSharedPointer<QCPAxisTickerText> m_manualTicker;
    QCPRange m_accepted;   // the last range that stood
    bool m_bypass = false; // range changes of our own
};
