/*
 * Draws a bar chart in which each bar has its own colour and its value written at its top. Records
 * sit in a container sorted by key; drawing and hit tests first narrow it to the bars in view and
 * then work on the same pixel rectangle per bar. That rectangle joins the width around the key
 * with the height above the stacked base. Charts on the same axes can be stacked through two-way
 * links, and a bar's base is then found by walking down those links. Drawing also writes to the
 * pen and brush members, which the legend icon and the bar geometry read.
 */
#include "view/coloredbars.h"

#include <QFontMetrics>
#include <QLocale>

// Records made in bulk start from these values, so a bar past the end of the colour list stays
// black and one past the label list has no label.
QCPColoredBarsData::QCPColoredBarsData()
    : key(0)
    , value(0)
    , color(Qt::black)
{}

QCPColoredBarsData::QCPColoredBarsData(double key, double value, const QColor &color,
                                       const QString &label)
    : key(key)
    , value(value)
    , label(label)
    , color(color)
{}

QCPColoredBars::QCPColoredBars(QCPAxis *keyAxis, QCPAxis *valueAxis)
    : QCPAbstractPlottable1D<QCPColoredBarsData>(keyAxis, valueAxis)
    , mWidth(0.75)
    , mWidthType(wtPlotCoords)
    , mBaseValue(0)
    , mStackingGap(0)
    , mFitWidth(0)
    , mFitPointSize(0)
{
    // Same look as the library's bars until the first draw colours them.
    mPen.setColor(Qt::blue);
    mPen.setStyle(Qt::SolidLine);
    mBrush.setColor(QColor(40, 50, 255, 30));
    mBrush.setStyle(Qt::SolidPattern);
    mSelectionDecorator->setBrush(QBrush(QColor(160, 160, 255)));
}

// Joins the neighbours below and above to each other, so that a stack stays whole when one from
// its middle goes away.
QCPColoredBars::~QCPColoredBars()
{
    if (mBarBelow || mBarAbove)
        connectBars(mBarBelow.data(), mBarAbove.data());
}

void QCPColoredBars::setData(QSharedPointer<QCPColoredBarsDataContainer> data)
{
    // The container is shared, not copied: changes made through another holder of it show up here
    // as well.
    mDataContainer = data;
}

void QCPColoredBars::setData(const QVector<double> &keys, const QVector<double> &values,
                             const QVector<QColor> &colors, const QVector<QString> &labels,
                             bool alreadySorted)
{
    // Empties the present container in place, so others that share it see the new data too.
    mDataContainer->clear();
    addData(keys, values, colors, labels, alreadySorted);
}

void QCPColoredBars::setWidth(double width)
{
    mWidth = width;
}

void QCPColoredBars::setWidthType(WidthType widthType)
{
    mWidthType = widthType;
}

void QCPColoredBars::setBaseValue(double baseValue)
{
    mBaseValue = baseValue;
}

void QCPColoredBars::setStackingGap(double pixels)
{
    mStackingGap = pixels;
}

void QCPColoredBars::setLabelFont(const QFont &font)
{
    if (font != mLabelFont)
        mLabelFont = font;
}

void QCPColoredBars::addData(const QVector<double> &keys, const QVector<double> &values,
                             const QVector<QColor> &colors, const QVector<QString> &labels,
                             bool alreadySorted)
{
    if (keys.size() != values.size())
        qDebug() << Q_FUNC_INFO << "keys and values have different sizes:" << keys.size()
                 << values.size();
    // The shorter list counts: five keys with three values make three bars.
    const int n = qMin(keys.size(), values.size());
    QVector<QCPColoredBarsData> records(n);
    for (int i = 0; i < n; ++i) {
        QCPColoredBarsData &r = records[i];
        r.key = keys.at(i);
        r.value = values.at(i);
        // Short colour or label lists would be read past their end otherwise.
        if (i < colors.size())
            r.color = colors.at(i);
        if (i < labels.size())
            r.label = labels.at(i);
    }
    // Passing true for alreadySorted is a promise that the keys ascend; the container skips
    // sorting then, and its searches by key depend on the order.
    mDataContainer->add(records, alreadySorted);
}

void QCPColoredBars::addData(double key, double value, const QColor &color, const QString &label)
{
    mDataContainer->add(QCPColoredBarsData(key, value, color, label));
}

// Puts these bars directly under the given ones, or takes them out of their stack when bars is
// null. With A under C, moving B below C first closes the gap B leaves in its old stack, then
// links A to B and B to C.
void QCPColoredBars::moveBelow(QCPColoredBars *bars)
{
    if (bars == this)
        return;
    // Stacked bars add up values at equal keys, which has a meaning only on common axes.
    if (bars && (bars->keyAxis() != mKeyAxis.data() || bars->valueAxis() != mValueAxis.data())) {
        qDebug() << Q_FUNC_INFO
                 << "passed QCPColoredBars* doesn't have same key and value axis as this "
                    "QCPColoredBars";
        return;
    }
    connectBars(mBarBelow.data(), mBarAbove.data());
    if (bars) {
        // The old lower neighbour is linked first: the link below would unhook it from bars, and
        // the pointer to it would be gone.
        if (bars->mBarBelow)
            connectBars(bars->mBarBelow.data(), this);
        connectBars(this, bars);
    }
}

// The mirror image of moveBelow, with the same rule: the old upper neighbour has to be linked
// before bars gets its new one.
void QCPColoredBars::moveAbove(QCPColoredBars *bars)
{
    if (bars == this)
        return;
    if (bars && (bars->keyAxis() != mKeyAxis.data() || bars->valueAxis() != mValueAxis.data())) {
        qDebug() << Q_FUNC_INFO
                 << "passed QCPColoredBars* doesn't have same key and value axis as this "
                    "QCPColoredBars";
        return;
    }
    connectBars(mBarBelow.data(), mBarAbove.data());
    if (bars) {
        if (bars->mBarAbove)
            connectBars(this, bars->mBarAbove.data());
        connectBars(bars, this);
    }
}

QCPDataSelection QCPColoredBars::selectTestRect(const QRectF &rect, bool onlySelectable) const
{
    QCPDataSelection result;
    if ((onlySelectable && mSelectable == QCP::stNone) || mDataContainer->isEmpty())
        return result;
    if (!mKeyAxis || !mValueAxis)
        return result;

    QCPColoredBarsDataContainer::const_iterator begin, end;
    getVisibleDataBounds(begin, end);
    const auto first = mDataContainer->constBegin();
    // Bars are collected as ranges of one index with an exclusive end and merged at the end: hits
    // on 2, 3 and 4 become the single range 2 to 5. Indices count from the start of the data, not
    // from the first visible bar.
    for (auto it = begin; it != end; ++it) {
        if (rect.intersects(getBarRect(it->key, it->value))) {
            const int i = int(it - first);
            result.addDataRange(QCPDataRange(i, i + 1), false);
        }
    }
    result.simplify();
    return result;
}

// Returns -1 for no hit. If bars overlap, the one with the lowest index in view wins.
double QCPColoredBars::selectTest(const QPointF &pos, bool onlySelectable, QVariant *details) const
{
    if ((onlySelectable && mSelectable == QCP::stNone) || mDataContainer->isEmpty())
        return -1;
    if (!mKeyAxis || !mValueAxis)
        return -1;
    if (!mKeyAxis->axisRect()->rect().contains(pos.toPoint()))
        return -1;

    QCPColoredBarsDataContainer::const_iterator begin, end;
    getVisibleDataBounds(begin, end);
    for (auto it = begin; it != end; ++it) {
        if (getBarRect(it->key, it->value).contains(pos)) {
            if (details) {
                const int i = int(it - mDataContainer->constBegin());
                details->setValue(QCPDataSelection(QCPDataRange(i, i + 1)));
            }
            // A hit lies just within the tolerance instead of at distance 0, so an object with a
            // smaller distance, such as a line on top of the bar, can still be picked.
            return mParentPlot->selectionTolerance() * 0.99;
        }
    }
    return -1;
}

QCPRange QCPColoredBars::getKeyRange(bool &foundRange, QCP::SignDomain inSignDomain) const
{
    QCPRange range = mDataContainer->keyRange(foundRange, inSignDomain);
    if (!foundRange || !mKeyAxis)
        return range;

    // Widen by the bar extent so that the outer bars fit whole.
    QCPAxis *keyAxis = mKeyAxis.data();
    double below, above;
    // The offsets are in pixels, so the bound goes to pixels, is shifted and comes back. Keys 0 to
    // 4 with a width of 0.75 in plot coordinates give -0.375 to 4.375. A bound moves only outwards
    // and only to a finite number.
    getPixelWidth(range.lower, below, above);
    const double lower = keyAxis->pixelToCoord(keyAxis->coordToPixel(range.lower) + below);
    if (!qIsNaN(lower) && qIsFinite(lower) && range.lower > lower)
        range.lower = lower;
    getPixelWidth(range.upper, below, above);
    const double upper = keyAxis->pixelToCoord(keyAxis->coordToPixel(range.upper) + above);
    if (!qIsNaN(upper) && qIsFinite(upper) && range.upper < upper)
        range.upper = upper;
    return range;
}

QCPRange QCPColoredBars::getValueRange(bool &foundRange, QCP::SignDomain inSignDomain,
                                       const QCPRange &inKeyRange) const
{
    // The base line is always part of a bar chart.
    QCPRange range(mBaseValue, mBaseValue);
    auto begin = mDataContainer->constBegin();
    auto end = mDataContainer->constEnd();
    // A default range stands for no restriction on the keys.
    if (inKeyRange != QCPRange()) {
        begin = mDataContainer->findBegin(inKeyRange.lower);
        end = mDataContainer->findEnd(inKeyRange.upper);
    }
    for (auto it = begin; it != end; ++it) {
        // What counts is the end of the bar within its stack: a value of 3 on a base of 5 reaches
        // 8.
        const double top = it->value + getStackedBaseValue(it->key, it->value >= 0);
        if (qIsNaN(top))
            continue;
        if (inSignDomain == QCP::sdBoth || (inSignDomain == QCP::sdNegative && top < 0)
            || (inSignDomain == QCP::sdPositive && top > 0)) {
            range.lower = qMin(range.lower, top);
            range.upper = qMax(range.upper, top);
        }
    }
    // True even without any data, as the base value alone makes a range.
    foundRange = true;
    return range;
}

// Gives the middle of the bar's value end, which is the top of a positive bar on upright axes. An
// index out of bounds or a missing axis gives the point (0, 0).
QPointF QCPColoredBars::dataPixelPosition(int index) const
{
    if (index < 0 || index >= mDataContainer->size()) {
        qDebug() << Q_FUNC_INFO << "Index out of bounds" << index;
        return QPointF();
    }
    QCPAxis *keyAxis = mKeyAxis.data();
    QCPAxis *valueAxis = mValueAxis.data();
    if (!keyAxis || !valueAxis) {
        qDebug() << Q_FUNC_INFO << "invalid key or value axis";
        return QPointF();
    }
    const auto it = mDataContainer->constBegin() + index;
    const double valuePixel =
        valueAxis->coordToPixel(getStackedBaseValue(it->key, it->value >= 0) + it->value);
    const double keyPixel = keyAxis->coordToPixel(it->key);
    if (keyAxis->orientation() == Qt::Horizontal)
        return QPointF(keyPixel, valuePixel);
    return QPointF(valuePixel, keyPixel);
}

void QCPColoredBars::draw(QCPPainter *painter)
{
    if (!mKeyAxis || !mValueAxis) {
        qDebug() << Q_FUNC_INFO << "invalid key or value axis";
        return;
    }
    if (mDataContainer->isEmpty())
        return;

    QCPColoredBarsDataContainer::const_iterator visibleBegin, visibleEnd;
    getVisibleDataBounds(visibleBegin, visibleEnd);
    QFont font = mLabelFont;
    const double rangeUpper = mValueAxis->range().upper;
    static const QString kSample = QStringLiteral("88.88");

    QList<QCPDataRange> selectedSegments, unselectedSegments, allSegments;
    getDataSegments(selectedSegments, unselectedSegments);
    // Selected segments come last, so they are painted over their neighbours; the position in this
    // list is also what tells the two kinds apart below.
    allSegments << unselectedSegments << selectedSegments;
    for (int i = 0; i < allSegments.size(); ++i) {
        const bool selectedSegment = i >= unselectedSegments.size();
        auto begin = visibleBegin;
        auto end = visibleEnd;
        // Cuts the visible bounds down to this segment, which is why they are copied anew for each
        // one.
        mDataContainer->limitIteratorsToDataRange(begin, end, allSegments.at(i));
        if (begin == end)
            continue;

        // The system's number format, without making it the process default:
        // drawing must not change what other code formats.
        QLocale numbers = QLocale::system();
        numbers.setNumberOptions(QLocale::RejectGroupSeparator);

        for (auto it = begin; it != end; ++it) {
            if (selectedSegment && mSelectionDecorator) {
                mSelectionDecorator->applyBrush(painter);
                mSelectionDecorator->applyPen(painter);
            } else {
                // A white bar gets a grey outline so that it stays visible.
                const QColor &c = it->color;
                const bool white = c.red() == 255 && c.green() == 255 && c.blue() == 255;
                // The colours go into the members, so after a drawing the legend icon shows those
                // of the last unselected bar.
                mPen.setColor(white ? QColor(150, 150, 150) : c);
                QColor fill = c;
                fill.setAlpha(150);
                mBrush.setColor(fill);
                painter->setBrush(mBrush);
                painter->setPen(mPen);
            }
            applyDefaultAntialiasingHint(painter);
            const QRectF bar = getBarRect(it->key, it->value);
            painter->drawPolygon(bar);

            // Set after the bar is drawn, since its outline uses the pen from above; the next bar
            // sets its own pen again.
            painter->setPen(QPen(QColor(0, 0, 0)));
            // The text box sticks out 5 pixels on each side of the bar, so a number slightly wider
            // than its bar still has room.
            const int left = int(bar.left() - 5);
            const int width = int(bar.width() + 10);
            const int top = int(bar.top());
            // Near the top of the range the text goes inside the bar, where
            // there is room for it.
            const bool inside = it->value > rangeUpper - 0.2 * rangeUpper;
            const QRect box =
                inside ? QRect(left, top, width, 31) : QRect(left, top - 31, width, 31);
            // With an upper range end of 100, a value over 80 has its text at the top inside the
            // bar; others have it at the bottom of a box standing on the bar.
            const int align = Qt::AlignHCenter | (inside ? Qt::AlignTop : Qt::AlignBottom);

            // The first bar of a segment settles the font for all of it. The size goes down a
            // point at a time until the sample number fits or 5 is reached, and the last size
            // tried is kept with its width, so a later drawing at that width needs no measuring.
            // If 9 points are too wide and 7 fit, 7 is kept.
            if (it == begin) {
                if (width == mFitWidth) {
                    font.setPointSize(mFitPointSize);
                } else {
                    int size = font.pointSize();
                    while (size > 5) {
                        // Measured for the device drawn on, because the same point size takes a
                        // different number of pixels on a printer than on the screen.
                        const QFontMetrics fm = painter->device()
                                                    ? QFontMetrics(font, painter->device())
                                                    : QFontMetrics(font);
                        if (fm.boundingRect(kSample).width() <= width)
                            break;
                        --size;
                        mFitWidth = width;
                        mFitPointSize = size;
                        font.setPointSize(size);
                    }
                }
                painter->setFont(font);
            }
            painter->drawText(box, align, numbers.toString(it->value, 'f', 2));
        }
    }

    if (mSelectionDecorator)
        mSelectionDecorator->drawDecoration(painter, selection());
}

void QCPColoredBars::drawLegendIcon(QCPPainter *painter, const QRectF &rect) const
{
    applyDefaultAntialiasingHint(painter);
    painter->setBrush(mBrush);
    painter->setPen(mPen);
    // Two thirds of the icon area, centred: 30 by 18 pixels give a box of about 20 by 12.
    QRectF r(0, 0, rect.width() * 0.67, rect.height() * 0.67);
    r.moveCenter(rect.center());
    painter->drawRect(r);
}

// Gives the records to draw as begin and an exclusive end; both are the container's end if there
// is no key axis or no data. The search by key looks at bar centres only, so the two loops then go
// outwards and stop at the first bar that does not reach the view.
void QCPColoredBars::getVisibleDataBounds(QCPColoredBarsDataContainer::const_iterator &begin,
                                          QCPColoredBarsDataContainer::const_iterator &end) const
{
    if (!mKeyAxis) {
        qDebug() << Q_FUNC_INFO << "invalid key axis";
        begin = end = mDataContainer->constEnd();
        return;
    }
    if (mDataContainer->isEmpty()) {
        begin = end = mDataContainer->constEnd();
        return;
    }

    QCPAxis *keyAxis = mKeyAxis.data();
    begin = mDataContainer->findBegin(keyAxis->range().lower);
    end = mDataContainer->findEnd(keyAxis->range().upper);
    const double lowerBound = keyAxis->coordToPixel(keyAxis->range().lower);
    const double upperBound = keyAxis->coordToPixel(keyAxis->range().upper);
    const bool horizontal = keyAxis->orientation() == Qt::Horizontal;
    const bool reversed = keyAxis->rangeReversed();

    // Wide bars just outside the key range may still reach into the view.
    auto it = begin;
    while (it != mDataContainer->constBegin()) {
        --it;
        const QRectF r = getBarRect(it->key, it->value);
        // Pixels grow to the right and downwards. A bar before the lower bound therefore reaches
        // in with its right edge on a horizontal axis and with its top edge on a vertical one, and
        // a reversed axis swaps the edges.
        const bool reaches = horizontal
                                 ? (reversed ? r.left() <= lowerBound : r.right() >= lowerBound)
                                 : (reversed ? r.bottom() >= lowerBound : r.top() <= lowerBound);
        if (!reaches)
            break;
        begin = it;
    }
    for (it = end; it != mDataContainer->constEnd(); ++it) {
        const QRectF r = getBarRect(it->key, it->value);
        const bool reaches = horizontal
                                 ? (reversed ? r.right() >= upperBound : r.left() <= upperBound)
                                 : (reversed ? r.top() <= upperBound : r.bottom() >= upperBound);
        if (!reaches)
            break;
        // The end is exclusive, so it goes one past the bar that still reaches in.
        end = it + 1;
    }
}

QRectF QCPColoredBars::getBarRect(double key, double value) const
{
    QCPAxis *keyAxis = mKeyAxis.data();
    QCPAxis *valueAxis = mValueAxis.data();
    if (!keyAxis || !valueAxis) {
        qDebug() << Q_FUNC_INFO << "invalid key or value axis";
        return QRectF();
    }

    double lowerWidth, upperWidth;
    getPixelWidth(key, lowerWidth, upperWidth);
    // The sign picks the side of the stack: positive bars pile up on positive ones, negative bars
    // on negative ones.
    const double base = getStackedBaseValue(key, value >= 0);
    const double basePixel = valueAxis->coordToPixel(base);
    const double valuePixel = valueAxis->coordToPixel(base + value);
    const double keyPixel = keyAxis->coordToPixel(key);
    // A stacked bar leaves its neighbour's outline and the gap free, but
    // never moves its bottom past its own top.
    double bottomOffset = 0;
    if (mBarBelow) {
        if (mPen != Qt::NoPen)
            bottomOffset = mPen.isCosmetic() ? 1 : mPen.widthF();
        bottomOffset += mStackingGap;
    }
    // Turns the offset towards the bar's own value end, whichever way the axis runs. An outline of
    // 1 pixel and a gap of 2 move the bottom by 3 pixels; a bar only 2 pixels high is moved by 2
    // and ends up with no height.
    bottomOffset *= (value < 0 ? -1 : 1) * valueAxis->pixelOrientation();
    if (qAbs(valuePixel - basePixel) <= qAbs(bottomOffset))
        bottomOffset = valuePixel - basePixel;
    // The corners can come out swapped, for instance with a negative value or a reversed axis.
    // Normalising gives a positive width and height, which the hit tests and the edge comparisons
    // rely on.
    if (keyAxis->orientation() == Qt::Horizontal)
        return QRectF(QPointF(keyPixel + lowerWidth, valuePixel),
                      QPointF(keyPixel + upperWidth, basePixel + bottomOffset))
            .normalized();
    return QRectF(QPointF(basePixel + bottomOffset, keyPixel + lowerWidth),
                  QPointF(valuePixel, keyPixel + upperWidth))
        .normalized();
}

// Gives the distances in pixels from the key's position to the two edges of the bar, with their
// signs; both stay 0 when the axis is missing.
void QCPColoredBars::getPixelWidth(double key, double &lower, double &upper) const
{
    lower = 0;
    upper = 0;
    QCPAxis *keyAxis = mKeyAxis.data();
    switch (mWidthType) {
    case wtAbsolute:
        if (keyAxis) {
            // A width of 20 gives 10 and -10, with the signs changed on an axis that runs against
            // the pixel direction.
            upper = mWidth * 0.5 * keyAxis->pixelOrientation();
            lower = -upper;
        }
        break;
    case wtAxisRectRatio:
        if (keyAxis && keyAxis->axisRect()) {
            const int extent = keyAxis->orientation() == Qt::Horizontal
                                   ? keyAxis->axisRect()->width()
                                   : keyAxis->axisRect()->height();
            // The width is a share of the axis rect here: 0.1 of 400 pixels gives 20 pixels on
            // each side of the key.
            upper = extent * mWidth * 0.5 * keyAxis->pixelOrientation();
            lower = -upper;
        } else {
            qDebug() << Q_FUNC_INFO << "No key axis or axis rect defined";
        }
        break;
    case wtPlotCoords:
        if (keyAxis) {
            // The transform already carries the axis direction.
            const double keyPixel = keyAxis->coordToPixel(key);
            // Both edges are converted on their own, as on a logarithmic axis the two halves of a
            // bar differ in pixels.
            upper = keyAxis->coordToPixel(key + mWidth * 0.5) - keyPixel;
            lower = keyAxis->coordToPixel(key - mWidth * 0.5) - keyPixel;
        } else {
            qDebug() << Q_FUNC_INFO << "No key axis defined";
        }
        break;
    }
}

// Adds up the bars below at this key, going down one level per call until the bottom chart returns
// its base value. With a 3 directly below, a 2 under that and a base of 0, a positive bar starts
// at 5.
double QCPColoredBars::getStackedBaseValue(double key, bool positive) const
{
    if (!mBarBelow)
        return mBaseValue;
    // Only the bottom bar's base value counts in a stack.
    double extreme = 0;
    // Keys are compared with a tolerance that grows with their size, about 1e-11 for a key of
    // 1000. At key 0 this would be 0 and match nothing, so it gets a fixed one.
    double epsilon = qAbs(key) * 1e-14;
    if (key == 0)
        epsilon = 1e-14;
    const QCPColoredBars *below = mBarBelow.data();
    auto it = below->mDataContainer->findBegin(key - epsilon);
    const auto end = below->mDataContainer->findEnd(key + epsilon);
    for (; it != end; ++it) {
        // The container's search may include a neighbour on each side of the wanted keys, so each
        // key is checked again. Of several bars at one key, the one farthest from 0 on the wanted
        // side counts.
        if (it->key > key - epsilon && it->key < key + epsilon) {
            if ((positive && it->value > extreme) || (!positive && it->value < extreme))
                extreme = it->value;
        }
    }
    return extreme + below->getStackedBaseValue(key, positive);
}

// Keeps the links two-way: if A has B above it, B has A below it. A null lower makes upper the
// bottom of its stack, and a null upper makes lower the top.
void QCPColoredBars::connectBars(QCPColoredBars *lower, QCPColoredBars *upper)
{
    if (!lower && !upper)
        return;
    // Unhook the old neighbours first, then link the two.
    if (lower && lower->mBarAbove && lower->mBarAbove->mBarBelow.data() == lower)
        lower->mBarAbove->mBarBelow = nullptr;
    // Clears the old neighbour's pointer only if it still points back here, so a link it has made
    // elsewhere since then stays.
    if (upper && upper->mBarBelow && upper->mBarBelow->mBarAbove.data() == upper)
        upper->mBarBelow->mBarAbove = nullptr;
    if (!lower) {
        upper->mBarBelow = nullptr;
    } else if (!upper) {
        lower->mBarAbove = nullptr;
    } else {
        lower->mBarAbove = upper;
        upper->mBarBelow = lower;
    }
}
