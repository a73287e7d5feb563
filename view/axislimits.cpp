/*
 * Holds an axis inside its limits by correcting it after the fact: a range change arrives through
 * the axis' signal, a copy is pushed into the limits, and only if the copy differs is the axis set
 * again. The bypass flag marks changes made here, so that the correction does not start another
 * one. The last range that stood is kept as the fallback and has to be refreshed on each path that
 * changes the range without passing through the slot. Tick labels are switched by swapping the
 * axis' ticker object.
 */
#include "view/axislimits.h"

#include <QLoggingCategory>
#include <QSignalBlocker>

namespace {

Q_LOGGING_CATEGORY(lcAxisLimits, "zerak.view.axislimits", QtInfoMsg)

constexpr double kUnlimited = 1e250;

// The order matches the four steps of clampToRangeLimits, whose applied flags pick the texts by
// index.
const char *const kStepTexts[4] = {
    "range.lower < mRangeRangesLower.lower\n",
    "range.lower > mRangeRangesLower.upper\n",
    "range.upper < mRangeRangesUpper.lower\n",
    "range.upper > mRangeRangesUpper.upper\n",
};

// Puts a turned-over interval in order: (5, 2) becomes (2, 5).
QCPRange Normalised(const QCPRange &r)
{
    return r.lower > r.upper ? QCPRange(r.upper, r.lower) : r;
}

} // namespace

CAxisLimiter *CAxisLimiter::Of(QCPAxis *axis)
{
    if (!axis)
        return nullptr;
    // The constructor makes the limiter a child of its axis, so a second call finds the first one
    // here.
    if (auto *limiter = axis->findChild<CAxisLimiter *>(QString(), Qt::FindDirectChildrenOnly))
        return limiter;
    return new CAxisLimiter(axis);
}

CAxisLimiter::CAxisLimiter(QCPAxis *axis)
    : QObject(axis)
    , m_axis(axis)
    , m_lowerLimits(-kUnlimited, kUnlimited)
    , m_upperLimits(-kUnlimited, kUnlimited)
    , m_manualTicker(new QCPAxisTickerText)
    , m_accepted(axis->range())
{
    // The one-value signal comes first, so fewer receivers see an unlimited
    // range. It carries a reference to the axis' own range, so receivers
    // after this one already get the limited range.
    connect(axis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged), this,
            &CAxisLimiter::OnRangeChanged, Qt::DirectConnection);
}

// The steps run in this order, each on the result of the one before. With lower bounds allowed in
// 0..10 and upper bounds in 5..20, (-3, 4) moves to (0, 7) with its span of 7 kept, while (15, 30)
// first moves to (10, 25) and is then cut to (10, 20).
void CAxisLimiter::clampToRangeLimits(QCPRange &range) const
{
    const QCPRange candidate = range;
    const double span = range.upper - range.lower;
    bool applied[4] = {false, false, false, false};
    if (range.lower < m_lowerLimits.lower) {
        range.lower = m_lowerLimits.lower;
        range.upper = range.lower + span;
        applied[0] = true;
    }
    if (range.lower > m_lowerLimits.upper) {
        range.lower = m_lowerLimits.upper;
        range.upper = range.lower + span;
        applied[1] = true;
    }
    if (range.upper < m_upperLimits.lower) {
        range.upper = m_upperLimits.lower;
        range.lower = range.upper - span;
        applied[2] = true;
    }
    // Only the upper bound is cut here, so the span shrinks.
    if (range.upper > m_upperLimits.upper) {
        range.upper = m_upperLimits.upper;
        applied[3] = true;
    }

    // The check runs on each range change, so the text is put together only when somebody reads
    // it.
    if (!lcAxisLimits().isDebugEnabled())
        return;
    QDebug trace = QMessageLogger(__FILE__, __LINE__, Q_FUNC_INFO).debug(lcAxisLimits());
    trace << "#BEGIN##########################################\n"
          << (m_axis->orientation() == Qt::Horizontal ? "X-Axis " : "Y-Axis ")
          << "Lower:" << candidate.lower << " Upper:" << candidate.upper << "\n";
    for (int i = 0; i < 4; ++i) {
        if (applied[i])
            trace << kStepTexts[i];
    }
    trace << "#END############################################\n";
}

void CAxisLimiter::setRangeLimits(const QCPRange &lowerLimits, const QCPRange &upperLimits)
{
    m_lowerLimits = Normalised(lowerLimits);
    m_upperLimits = Normalised(upperLimits);
    // Tests the argument as passed in, before its ends are put in order. With an upper end of 0
    // the new intervals are stored, but the present range stays until its next change.
    if (lowerLimits.upper == 0)
        return;
    // The lower bound may go at least as low as the upper bound's least value: 8..10 with an upper
    // interval of 5..20 becomes 5..10.
    if (m_lowerLimits.lower > m_upperLimits.lower)
        m_lowerLimits.lower = m_upperLimits.lower;
    m_lowerLimits = Normalised(m_lowerLimits);

    QCPRange range = m_axis->range();
    clampToRangeLimits(range);
    if (range != m_axis->range() && Usable(range)) {
        // The blocked signal also keeps OnRangeChanged from running, which is why m_accepted is
        // set by hand below.
        const QSignalBlocker quiet(m_axis);
        m_axis->setRange(range);
    }
    m_accepted = m_axis->range();
}

void CAxisLimiter::setAutomaticTicks(bool on)
{
    // Needed for more than speed: a second call with false would save the manual ticker as the
    // automatic one and lose the axis' own.
    if (on == m_automaticTicks)
        return;
    m_automaticTicks = on;
    // The axis drops its cached margin itself when the labels change.
    if (on) {
        m_axis->setTicker(m_automaticTicker);
        m_automaticTicker.reset();
    } else {
        m_automaticTicker = m_axis->ticker();
        m_axis->setTicker(m_manualTicker);
    }
}

void CAxisLimiter::setManualTickLabels(const QVector<QString> &labels)
{
    QVector<double> positions(labels.size());
    for (int i = 0; i < labels.size(); ++i)
        positions[i] = i;
    m_manualTicker->setTicks(positions, labels);
}

void CAxisLimiter::moveRange(double diff)
{
    // The signal still goes out to other receivers; only the slot here lets it pass. The next
    // change from elsewhere is limited again.
    m_bypass = true;
    m_axis->moveRange(diff);
    m_bypass = false;
    m_accepted = m_axis->range();
}

bool CAxisLimiter::Usable(const QCPRange &range)
{
    // The order is tested as well, because a cut range can end up with its upper bound below its
    // lower one.
    return QCPRange::validRange(range) && range.lower < range.upper;
}

void CAxisLimiter::OnRangeChanged(const QCPRange &range)
{
    if (m_bypass)
        return;
    QCPRange limited = range;
    clampToRangeLimits(limited);
    if (limited == range) {
        m_accepted = range;
        return;
    }
    // A limited range that is empty or turned over (the upper limit cut
    // below the lower bound) keeps the range that stood before.
    m_bypass = true;
    // With lower bounds in 0..10 and upper bounds in 0..5, (12, 14) moves to (10, 12) and is cut
    // to (10, 5), so the old range returns. The parameter may refer to the axis' own range and
    // change during this call; it is not read afterwards.
    m_axis->setRange(Usable(limited) ? limited : m_accepted);
    m_bypass = false;
    m_accepted = m_axis->range();
}
