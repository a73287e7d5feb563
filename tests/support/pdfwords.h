#pragma once

// Where things landed on the pages of a PDF, read back with poppler's tools:
// every word's box (pdftotext -bbox-layout), every placed picture's box
// (pdftohtml -xml) and a page rendered into a PNG file (pdftoppm). Boxes are
// in PDF points with the origin at the page's top-left corner. Each reader
// returns nothing when its tool failed.

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

struct PdfWord
{
    QString text;
    QRectF box;
};

struct PdfPageWords
{
    QSizeF size;
    QVector<PdfWord> words;
};

struct PdfPicture
{
    int page = 0; // from 1
    QRectF box;
};

QVector<PdfPageWords> PdfWords(const QString &pdfPath);

// Pictures as placed on their pages; scratchDir receives pdftohtml's copies
// of them.
QVector<PdfPicture> PdfPictures(const QString &pdfPath, const QString &scratchDir);

// Renders page (from 1) at dpi into a PNG file in outDir; its path, or
// empty when pdftoppm failed.
QString PdfRenderPage(const QString &pdfPath, int page, int dpi, const QString &outDir);

// Pairs of words whose boxes overlap, one line each ("'a' (x,y wxh) over
// 'b' (...)"). Boxes that only touch, or overlap by less than a tenth of the
// lower word's height (the ascent of one line reaching into the descent of
// the line above), do not count.
QStringList PdfOverlappingWords(const PdfPageWords &page);

// The first word with this text, searching from the top of the page; a
// null box when there is none.
QRectF PdfFindWord(const PdfPageWords &page, const QString &text);
