/*
 * Measures and shortens cell texts by their pixel width in a given font. Rounding a number tries
 * one decimal less at a time, and the column width for whole numbers comes from a made-up widest
 * number.
 */
#include "view/cellfit.h"

#include <QFontMetrics>
#include <QLocale>
#include <limits>

namespace CellFit {

bool Fits(const QString &text, const QFontMetrics &fontMetrics, int width)
{
    return fontMetrics.horizontalAdvance(text) <= width;
}

QString Number(double value, const QLocale &locale, const QFontMetrics &fontMetrics, int width)
{
    const QString point = locale.decimalPoint();
    const QChar zero = locale.zeroDigit();
    QString text;
    // Each try rounds the value itself, not the text before it. 18.4963 gives "18.4963", "18.496",
    // "18.5", "18.5" and "18" in turn; the first that fits is taken, and the last one is returned
    // even if it does not.
    for (int decimals = kMaxDecimals; decimals >= 0; --decimals) {
        text = locale.toString(value, 'f', decimals);
        // "18.50" reads as "18.5", "20.00" as "20"; grouping separators of
        // the whole part stay.
        if (decimals > 0 && text.contains(point)) {
            // Only decimals lose zeros; the test for the decimal point keeps a whole 20 from
            // turning into 2.
            while (text.endsWith(zero))
                text.chop(1);
            if (text.endsWith(point))
                text.chop(point.size());
        }
        if (Fits(text, fontMetrics, width))
            return text;
    }
    return text;
}

int WholeNumberWidth(int digits, const QLocale &locale, const QFontMetrics &fontMetrics)
{
    if (digits <= 0)
        return 0;
    // Digits of a proportional font differ in width: the widest one in
    // every place of the longest number, between its separators.
    QString widest = locale.toString(0);
    for (int d = 1; d <= 9; ++d) {
        const QString digit = locale.toString(d);
        if (fontMetrics.horizontalAdvance(digit) > fontMetrics.horizontalAdvance(widest))
            widest = digit;
    }
    // Four digits give 1000, written for instance as "1,000" and measured as "8,888" if 8 is the
    // widest. The loop stops before the type overflows, so more than 20 digits measure like 20.
    qulonglong power = 1;
    for (int i = 1; i < digits && power <= std::numeric_limits<qulonglong>::max() / 10; ++i)
        power *= 10;
    const QString one = locale.toString(1);
    const QString zero = locale.toString(0);
    QString text = locale.toString(power);
    text.replace(one, widest);
    text.replace(zero, widest);
    return fontMetrics.horizontalAdvance(text);
}

} // namespace CellFit
