#include "core/numeric.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

const QRgb kSpectrumColors[kSpectrumColorCount] = {
    qRgb(255, 0, 0),     qRgb(255, 255, 0), qRgb(0, 255, 0),     qRgb(0, 255, 255),
    qRgb(255, 0, 255),   qRgb(128, 0, 0),   qRgb(0, 128, 0),     qRgb(0, 0, 128),
    qRgb(0, 128, 128),   qRgb(128, 0, 128), qRgb(128, 128, 0),   qRgb(128, 128, 128),
    qRgb(192, 192, 192), qRgb(0, 0, 0),     qRgb(255, 255, 255), qRgb(255, 128, 128),
};

} // namespace

QColor SpectrumColor(int index)
{
    int i = index % kSpectrumColorCount;
    if (i < 0)
        i += kSpectrumColorCount;
    return QColor(kSpectrumColors[i]);
}

double RoundDecimals(double x, unsigned int n)
{
    const double scale = std::pow(10.0, static_cast<double>(n));
    return std::floor(x * scale + 0.5) / scale;
}

double WholePart(double x)
{
    if (!std::isfinite(x))
        return x;
    const double nearest = std::round(x);
    // A few units in the last place of the figures a count's statistics are
    // computed from, and never as much as a thousandth of a count below 2^31.
    const double slack = std::max(1e-9, std::abs(x) * 1e-12);
    return std::abs(x - nearest) <= slack ? nearest : std::trunc(x);
}

QByteArray FormatNumberC(double value, char format, int precision)
{
    std::chars_format fmt = std::chars_format::general;
    if (format == 'f')
        fmt = std::chars_format::fixed;
    else if (format == 'e')
        fmt = std::chars_format::scientific;
    // to_chars never consults the locale and rounds exactly like printf.
    // 330 characters hold any double in fixed notation with 6 decimals.
    char buffer[400];
    const auto res = std::to_chars(buffer, buffer + sizeof(buffer), value, fmt, precision);
    if (res.ec != std::errc())
        return QByteArray();
    return QByteArray(buffer, static_cast<int>(res.ptr - buffer));
}

void CValueScale::Init(int screenOffset, int screenSize)
{
    offset = screenOffset;
    size = screenSize;
    fullLow = 0.0f;
    fullHigh = 1.0f;
    zoomLow = 0.0f;
    zoomHigh = 1.0f;
    zoomed = false;
}

float CValueScale::ToScreen(float value) const
{
    const auto s = static_cast<float>(size);
    if (zoomed)
        return s - (s * (value - zoomLow) / (zoomHigh - zoomLow) + static_cast<float>(offset));
    float span = fullHigh - fullLow;
    if (span == 0.0f)
        span = 1.0f;
    return s - (value * s / span + static_cast<float>(offset));
}

void CValueScale::GetRange(float *low, float *high) const
{
    if (low)
        *low = zoomed ? zoomLow : fullLow;
    if (high)
        *high = zoomed ? zoomHigh : fullHigh;
}
