#pragma once

#include <QByteArray>
#include <QColor>

// Number of entries of the spectrum colour table.
constexpr int kSpectrumColorCount = 16;

// Entry index mod 16 of the spectrum colour table (red, yellow, green, cyan,
// magenta, dark red, dark green, dark blue, dark cyan, dark magenta, dark
// yellow, dark gray, light gray, black, white, light red). Spectra and the
// spectrum slot buttons take their colours from it.
QColor SpectrumColor(int index);

// floor(x * 10^n + 0.5) / 10^n: halves round toward positive infinity.
double RoundDecimals(double x, unsigned int n);

// The whole part of x, toward zero, where a value within rounding error of
// a whole number is that number: a deviation of exactly 1 computed as
// 0.99999999999 is 1, not 0. Not finite stays as it is.
double WholePart(double x);

// The C library's "%f" / "%g" / "%e" text of a value, whatever the process
// locale: '.' as decimal point, no grouping. format is 'f', 'g' or 'e'.
QByteArray FormatNumberC(double value, char format, int precision);

// Mapping of values to screen coordinates along the spectrum view's value
// axis (screen y grows downwards, hence the flip). Plain record: the view
// sets its fields directly.
struct CValueScale
{
    int offset = 0; // added before the flip
    int size = 0;   // axis length in pixels
    float fullLow = 0.0f;
    float fullHigh = 1.0f;
    float zoomLow = 0.0f;
    float zoomHigh = 1.0f;
    bool zoomed = false;

    // Sets offset and size; full and zoom range 0..1; not zoomed.
    void Init(int screenOffset, int screenSize);
    // Zoomed: size - (size * (v - zoomLow) / (zoomHigh - zoomLow) + offset);
    // the owner keeps the zoom span non-zero. Not zoomed: the full span (1
    // when it is 0) scales v without subtracting fullLow.
    float ToScreen(float value) const;
    // The zoom range when zoomed, else the full range.
    void GetRange(float *low, float *high) const;
};
