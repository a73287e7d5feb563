#include "view/barlabels.h"

#include "view/axislimits.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QToolTip>
#include <QtMath>
#include <qcustomplot.h>

#include <cmath>
#include <limits>

namespace {

// The turned names and the blank the axis keeps below them take up to
// this share of the chart's height; longer names are shortened there.
constexpr double kLabelShare = 0.35;
// The smallest size the names get on a crowded axis, in points.
constexpr double kLeastLabelPoints = 6;

// The densest of the ticker's steps (up to 10 ticks) that leaves labels
// labelHeight pixels high a fifth of a line apart on an axis of axisPixels
// showing range. The ticker asks for as many ticks as before.
int ValueTickCount(QCPAxisTicker &ticker, const QCPRange &range, double axisPixels,
                   double labelHeight)
{
    const int wanted = ticker.tickCount();
    int count = 10;
    for (; count > 1; --count) {
        ticker.setTickCount(count);
        QVector<double> ticks;
        ticker.generate(range, QLocale::c(), QLatin1Char('g'), 6, ticks, nullptr, nullptr);
        if (ticks.size() < 2 || range.size() <= 0)
            break;
        const double step = std::abs(ticks.at(1) - ticks.at(0));
        if (axisPixels * step / range.size() >= labelHeight * 1.2)
            break;
    }
    ticker.setTickCount(wanted);
    return count;
}

} // namespace

CBarLabels *CBarLabels::Of(QCustomPlot *plot)
{
    if (!plot)
        return nullptr;
    if (auto *labels = plot->findChild<CBarLabels *>(QString(), Qt::FindDirectChildrenOnly))
        return labels;
    return new CBarLabels(plot);
}

CBarLabels::CBarLabels(QCustomPlot *plot)
    : QObject(plot)
    , m_plot(plot)
    , m_font(plot->xAxis->tickLabelFont())
    , m_margins(plot->axisRect()->minimumMargins())
{
    connect(plot, &QCustomPlot::beforeReplot, this, [this] { Fit(m_plot->viewport().size()); });
    connect(plot, &QCustomPlot::afterLayout, this, &CBarLabels::FitValueTicks);
    // The chart's own wish stands between drawings.
    connect(plot, &QCustomPlot::afterReplot, this, [this] {
        QCPAxisTicker &ticker = *m_plot->yAxis->ticker();
        if (m_wantedValueTicks > 0 && ticker.tickCount() == m_fittedValueTicks)
            ticker.setTickCount(m_wantedValueTicks);
        m_wantedValueTicks = 0;
    });
    plot->installEventFilter(this);
}

void CBarLabels::FitValueTicks()
{
    QCPAxis *y = m_plot->yAxis;
    QCPAxisTicker &ticker = *y->ticker();
    const int count = ValueTickCount(ticker, y->range(), m_plot->axisRect()->height(),
                                     QFontMetrics(y->tickLabelFont()).height());
    if (count == ticker.tickCount())
        return;
    if (m_wantedValueTicks == 0 || ticker.tickCount() != m_fittedValueTicks)
        m_wantedValueTicks = ticker.tickCount();
    m_fittedValueTicks = count;
    // Called between layout and drawing: the ticks are made again for
    // this drawing.
    ticker.setTickCount(count);
    m_plot->axisRect()->update(QCPLayoutElement::upPreparation);
}

void CBarLabels::SetNames(const QVector<QString> &names, const QFont &font)
{
    m_names = names;
    m_font = font;
    Fit(m_plot->viewport().size());
}

void CBarLabels::Fit(const QSize &chart)
{
    QCPAxis *x = m_plot->xAxis;
    const QCPAxis *y = m_plot->yAxis;
    const double angle = qDegreesToRadians(std::abs(x->tickLabelRotation()));
    const double sine = std::sin(angle);
    const double cosine = std::cos(angle);
    const double range = qMax(1.0, x->range().size());
    // The bars' width is known after the layout only: the chart's width
    // less the value axis' labels and gaps left of the bars, and the room
    // the last name needs right of them, found on the way.
    const double left = QFontMetricsF(y->tickLabelFont()).horizontalAdvance(QStringLiteral("100"))
                        + y->padding() + y->tickLabelPadding() + y->tickLengthOut() + y->offset();
    QFont font;
    QVector<QString> labels;
    int right = m_margins.right();
    for (int pass = 0; pass < 2; ++pass) {
        const double slot = (chart.width() - qMax(double(m_margins.left()), left) - right) / range;
        // The turned names of neighbouring bars lie slot * sin(angle)
        // apart: on a crowded axis they get a smaller font, so that they do
        // not run into each other.
        font = m_font;
        const double height = QFontMetricsF(font).height();
        const double apart = 0.95 * slot * sine;
        if (sine > 0.1 && height > apart)
            font.setPointSizeF(qMax(kLeastLabelPoints, font.pointSizeF() * apart / height));
        const QFontMetricsF metrics(font);
        // A turned name reaches down by its length times sin(angle), plus
        // its own height times cos(angle).
        double width = std::numeric_limits<double>::max();
        if (sine > 0.1)
            width =
                (chart.height() * kLabelShare - x->padding() - metrics.height() * cosine) / sine;
        width = qMax(width, metrics.averageCharWidth() * 4);
        labels.clear();
        for (const QString &name : qAsConst(m_names))
            labels.append(metrics.elidedText(name, Qt::ElideRight, width));
        // Each name runs to the right of its bar; the last one shown may
        // need more room than is left right of it.
        right = m_margins.right();
        const int last = qMin(int(labels.size()) - 1, int(std::floor(x->range().upper)));
        if (last >= 0 && last >= x->range().lower) {
            const double reach =
                metrics.horizontalAdvance(labels.at(last)) * cosine + metrics.height() * sine;
            right = qMax(right, int(std::ceil(reach - (x->range().upper - last) * slot)) + 2);
        }
    }
    x->setTickLabelFont(font);
    CAxisLimiter::Of(x)->setManualTickLabels(labels);
    QMargins margins = m_margins;
    margins.setRight(right);
    m_plot->axisRect()->setMinimumMargins(margins);
}

QString CBarLabels::NameAt(const QPoint &pos) const
{
    const QCPAxis *x = m_plot->xAxis;
    const QRect area = m_plot->axisRect()->rect();
    if (m_names.isEmpty() || pos.y() < area.top())
        return QString();
    // On a bar, or in the space above it.
    if (pos.y() <= area.bottom()) {
        if (pos.x() < area.left() || pos.x() > area.right())
            return QString();
        const int key = qRound(x->pixelToCoord(pos.x()));
        return key >= 0 && key < m_names.size() ? m_names.at(key) : QString();
    }
    // On a name below the bars: each starts at its bar's tick and runs
    // down the axis' angle; the one whose line passes nearest.
    const QVector<double> ticks = x->tickVector();
    const QVector<QString> shown = x->tickVectorLabels();
    const QFontMetricsF metrics(x->tickLabelFont());
    const double angle = qDegreesToRadians(x->tickLabelRotation());
    const QPointF along(std::cos(angle), std::sin(angle));
    const double top = area.bottom() + x->tickLengthOut() + x->tickLabelPadding();
    QString nearest;
    double nearestDistance = metrics.height();
    for (int i = 0; i < ticks.size() && i < shown.size(); ++i) {
        const int key = qRound(ticks.at(i));
        if (key < 0 || key >= m_names.size())
            continue;
        const QPointF d = QPointF(pos) - QPointF(x->coordToPixel(key), top);
        const double onLine = d.x() * along.x() + d.y() * along.y();
        const double offLine = std::abs(d.x() * along.y() - d.y() * along.x());
        if (onLine < -metrics.height() || onLine > metrics.horizontalAdvance(shown.at(i)) + 4)
            continue;
        if (offLine < nearestDistance) {
            nearestDistance = offLine;
            nearest = m_names.at(key);
        }
    }
    return nearest;
}

bool CBarLabels::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_plot && event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString name = NameAt(help->pos());
        if (name.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), name, m_plot);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
