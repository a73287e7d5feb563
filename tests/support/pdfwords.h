#pragma once

// Words of a PDF page with their boxes, as pdftotext -bbox-layout reads
// them (ligatures written out), and a page rendered to a picture by
// pdftoppm. Boxes are in points
// from the page's top left corner. Pages count from 1, as the poppler
// tools count them.

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

struct PdfWord
{
    QString text;
    QRectF box; // points, from the top left of the page
};

// The words of one page in reading order; empty when the file or page
// cannot be read.
QVector<PdfWord> pdfWords(const QString &pdf, int page);
// The number of pages, 0 when the file cannot be read.
int pdfPageCount(const QString &pdf);
// The size of a page in points; empty when it cannot be read.
QSizeF pdfPageSize(const QString &pdf, int page);
// Renders one page at dpi into a PNG file; false when that fails.
bool pdfRenderPage(const QString &pdf, int page, int dpi, const QString &png);
