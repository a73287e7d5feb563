#pragma once

#include <QColor>
#include <QFont>
#include <QPen>
#include <QString>
#include <QVector>

class QAbstractItemModel;
class QPainter;
class QPrinter;

// Decorates each printed page before the table part of it is drawn; the
// painter's origin is the page's top-left corner and its state is restored
// afterwards.
class PagePrepare
{
public:
    virtual void PreparePage(QPainter *painter) = 0;
    virtual ~PagePrepare() = default;
};

// Prints the rows of an item model as a ruled table over as many pages as
// needed, on a painter already active on the printer. Column widths follow
// stretch factors (0 leaves a column out), but a column is never narrower
// than its widest word: texts wrap between words only, and when the words
// do not fit the table's width the fonts are made smaller. Rows are as
// high as their wrapped text, up to the row height cap. Geometry is in
// printer pixels.
class CTablePrinter
{
public:
    CTablePrinter(QPainter *painter, QPrinter *printer);

    void SetPen(const QPen &pen) { m_pen = pen; }
    void SetHeadersFont(const QFont &font) { m_headersFont = font; }
    void SetContentFont(const QFont &font) { m_contentFont = font; }
    void SetHeaderColor(const QColor &color) { m_headerColor = color; }
    void SetContentColor(const QColor &color) { m_contentColor = color; }
    void SetCellMargin(int left, int right, int top, int bottom);
    // firstPageTop 0: the first page starts at top as well.
    void SetPageMargin(int left, int right, int top, int bottom, int firstPageTop);
    void SetPagePrepare(PagePrepare *prepare) { m_pagePrepare = prepare; }
    void SetMaxRowHeight(int height) { m_maxRowHeight = height; }
    QString LastError() const { return m_lastError; }

    // headers: one text per column, or none for no header row. False with
    // LastError set when the arguments or the printer are unusable (nothing
    // is drawn then) or the printer refuses a new page.
    bool PrintTable(const QAbstractItemModel *model, const QVector<int> &columnStretch,
                    const QVector<QString> &headers = QVector<QString>());

private:
    bool Check(const QAbstractItemModel *model, const QVector<int> &stretch,
               const QVector<QString> &headers, double &tableWidth);
    void PreparePage();
    void DrawVerticals(const QVector<double> &widths, int height);

    QPainter *m_painter;
    QPrinter *m_printer;
    PagePrepare *m_pagePrepare = nullptr;
    QPen m_pen;
    QFont m_headersFont;
    QFont m_contentFont;
    QColor m_headerColor;
    QColor m_contentColor;
    int m_cellTop = 5;
    int m_cellBottom = 5;
    int m_cellLeft = 10;
    int m_cellRight = 5;
    int m_pageTop = 0;
    int m_firstPageTop = 0;
    int m_pageBottom = 0;
    int m_pageLeft = 0;
    int m_pageRight = 0;
    int m_maxRowHeight = 1000;
    QString m_lastError = QStringLiteral("No error");
};
