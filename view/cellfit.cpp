#include "view/cellfit.h"

#include <QFontMetrics>
#include <QLocale>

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
    for (int decimals = kMaxDecimals; decimals >= 0; --decimals) {
        text = locale.toString(value, 'f', decimals);
        // "18.50" reads as "18.5", "20.00" as "20"; grouping separators of
        // the whole part stay.
        if (decimals > 0 && text.contains(point)) {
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

} // namespace CellFit
