#pragma once

#include <QString>

class QFontMetrics;
class QLocale;

// Texts of table cells at the width the cell gives them.
namespace CellFit {

// The most decimals a table cell shows of a number.
inline constexpr int kMaxDecimals = 4;

// Whether text fits into width pixels of fontMetrics' font.
bool Fits(const QString &text, const QFontMetrics &fontMetrics, int width);

// value rounded to the most decimals (up to kMaxDecimals, trailing zeros
// dropped) that fit into width; when not even the whole number fits, the
// whole number all the same.
QString Number(double value, const QLocale &locale, const QFontMetrics &fontMetrics, int width);

// The width of the widest whole number of up to digits digits as locale
// writes it (group separators included) in fontMetrics' font.
int WholeNumberWidth(int digits, const QLocale &locale, const QFontMetrics &fontMetrics);

} // namespace CellFit
