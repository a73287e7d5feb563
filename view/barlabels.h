#pragma once

#include <QFont>
#include <QMargins>
#include <QObject>
#include <QString>
#include <QVector>

class QCustomPlot;
class QPoint;
class QSize;

// The labels of a bar chart whose x axis carries one manual label per bar
// (keys 0, 1, ...), turned as the axis turns them. Before every replot the
// names are fitted to the chart: shortened with an ellipsis where they, and
// the blank the axis keeps below them, would take more than their share of
// its height, smaller where the bars stand close, with room right of the
// bars for the last one. Off screen too: whole names would ask the window
// for a chart of their size when it shows. The whole name of the bar or
// label under the pointer is the chart's tool tip. A drawing of a low chart
// gets fewer value ticks than the y axis' ticker asks for, so that their
// labels stay apart.
class CBarLabels : public QObject
{
    Q_OBJECT

public:
    // The plot's bar labels, made on first use and owned by the plot. The
    // x axis' label font and the axis rect's least margins at that moment
    // are the chart's own.
    static CBarLabels *Of(QCustomPlot *plot);

    // The whole names by key, and the font they get where there is room;
    // fitted to the plot's present size at once.
    void SetNames(const QVector<QString> &names, const QFont &font);
    const QVector<QString> &Names() const { return m_names; }

    // Sets the axis' labels, their font and the axis rect's least margins
    // for a chart of that size (the plot's own before each replot; another
    // one to draw it elsewhere, until the next replot).
    void Fit(const QSize &chart);

    // The whole name whose bar, or label below the bars, is at pos in the
    // plot; empty for none.
    QString NameAt(const QPoint &pos) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit CBarLabels(QCustomPlot *plot);
    void FitValueTicks();

    QCustomPlot *m_plot;
    QVector<QString> m_names;
    QFont m_font;
    QMargins m_margins; // the chart's own least margins around the bars
    // The count the chart's ticker asks for while a drawing has fewer, and
    // the drawing's.
    int m_wantedValueTicks = 0;
    int m_fittedValueTicks = 0;
};
