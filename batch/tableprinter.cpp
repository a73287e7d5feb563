#include "batch/tableprinter.h"

#include <QAbstractItemModel>
#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace {

constexpr int kTablePrinterTextFlags = Qt::AlignLeft | Qt::TextWordWrap;
constexpr int kTablePrinterWrapAnywhere = Qt::AlignLeft | Qt::TextWrapAnywhere;

} // namespace

CTablePrinter::CTablePrinter(QPainter *painter, QPrinter *printer)
    : m_painter(painter), m_printer(printer), m_pen(painter->pen()),
      m_headersFont(painter->font()), m_contentFont(painter->font()),
      m_headerColor(painter->pen().color()), m_contentColor(painter->pen().color())
{
}

void CTablePrinter::SetCellMargin(int left, int right, int top, int bottom)
{
    m_cellLeft = left;
    m_cellRight = right;
    m_cellTop = top;
    m_cellBottom = bottom;
}

void CTablePrinter::SetPageMargin(int left, int right, int top, int bottom, int firstPageTop)
{
    m_pageLeft = left;
    m_pageRight = right;
    m_pageTop = top;
    m_pageBottom = bottom;
    m_firstPageTop = firstPageTop;
}

bool CTablePrinter::Check(const QAbstractItemModel *model, const QVector<int> &stretch,
                          const QVector<QString> &headers, double &tableWidth)
{
    const int n = model ? model->columnCount() : 0;
    if (!model) {
        m_lastError = QStringLiteral("no model");
        return false;
    }
    if (stretch.size() != n) {
        m_lastError = QStringLiteral("Different columns count in model and in columnStretch");
        return false;
    }
    if (!headers.isEmpty() && headers.size() != n) {
        m_lastError = QStringLiteral("Different columns count in model and in headers");
        return false;
    }
    if (!m_printer || !m_printer->isValid()) {
        m_lastError = QStringLiteral("printer.isValid() == false");
        return false;
    }
    if (!m_painter || !m_painter->isActive()) {
        m_lastError = QStringLiteral("painter.isActive() == false");
        return false;
    }
    tableWidth = double(m_painter->viewport().width()) - m_pageLeft - m_pageRight;
    if (tableWidth <= 0) {
        m_lastError = QStringLiteral("wrong table width");
        return false;
    }
    if (stretch.isEmpty()) {
        m_lastError = QStringLiteral("wrong stretch");
        return false;
    }
    long long sum = 0;
    for (int i = 0; i < stretch.size(); ++i) {
        if (stretch[i] < 0) {
            m_lastError = QStringLiteral("wrong column stretch, columnt: %1 stretch: %2")
                              .arg(i)
                              .arg(stretch[i]);
            return false;
        }
        sum += stretch[i];
    }
    if (sum == 0) {
        m_lastError = QStringLiteral("wrong stretch");
        return false;
    }
    return true;
}

void CTablePrinter::PreparePage()
{
    if (!m_pagePrepare)
        return;
    m_painter->save();
    const QTransform t = m_painter->transform();
    m_painter->translate(-t.dx(), -t.dy());
    m_pagePrepare->PreparePage(m_painter);
    m_painter->restore();
}

void CTablePrinter::DrawVerticals(const QVector<double> &widths, int height)
{
    m_painter->save();
    for (double w : widths) {
        if (w == 0.0)
            continue;
        m_painter->drawLine(QPointF(0, 0), QPointF(0, height));
        m_painter->translate(w, 0);
    }
    m_painter->drawLine(QPointF(0, 0), QPointF(0, height));
    m_painter->restore();
}

bool CTablePrinter::PrintTable(const QAbstractItemModel *model, const QVector<int> &columnStretch,
                               const QVector<QString> &headers)
{
    double tableWidth = 0;
    if (!Check(model, columnStretch, headers, tableWidth))
        return false;
    const int columns = columnStretch.size();
    long long stretchSum = 0;
    for (int s : columnStretch)
        stretchSum += s;
    QVector<double> widths(columns, 0.0);
    for (int c = 0; c < columns; ++c) {
        if (columnStretch[c] != 0)
            widths[c] = tableWidth / double(stretchSum) * columnStretch[c];
    }
    const int tableRight = int(tableWidth);

    m_painter->save();
    // Text is measured on a small image at the printer's resolution.
    QImage measureImage(10, 10, QImage::Format_RGB32);
    const int dotsPerMeter = int(std::trunc(m_printer->logicalDpiX() * 100 / 2.54));
    measureImage.setDotsPerMeterX(dotsPerMeter);
    measureImage.setDotsPerMeterY(int(std::trunc(m_printer->logicalDpiY() * 100 / 2.54)));
    QPainter measure(&measureImage);

    PreparePage();
    m_painter->setPen(m_pen);
    m_painter->setFont(m_contentFont);
    measure.setFont(m_contentFont);
    int tableTop = m_firstPageTop != 0 ? m_firstPageTop : m_pageTop;
    {
        const QTransform t = m_painter->transform();
        m_painter->translate(m_pageLeft - t.dx(), tableTop - t.dy());
    }
    m_painter->save(); // row-level state: origin at this page's table top
    QFont font = headers.isEmpty() ? m_contentFont : m_headersFont;
    m_painter->setFont(font);
    measure.setFont(font);
    m_painter->drawLine(0, 0, tableRight, 0);

    const int rows = model->rowCount();
    const int cellHeightExtra = m_cellTop + m_cellBottom;
    int rowsOnPage = 0;
    bool ok = true;
    QVector<QString> texts(columns);
    QVector<int> flags(columns, kTablePrinterTextFlags);
    for (int j = headers.isEmpty() ? 0 : -1; j < rows; ++j) {
        if (j == 0 && font != m_contentFont) {
            font = m_contentFont;
            m_painter->setFont(font);
            measure.setFont(font);
        }
        int h = 0;
        for (int c = 0; c < columns; ++c) {
            if (widths[c] == 0.0)
                continue;
            texts[c] = j < 0 ? headers[c] : model->index(j, c).data(Qt::DisplayRole).toString();
            const int w = int(std::trunc(widths[c] - m_cellRight - m_cellLeft));
            const QRect layout(0, 0, w, m_maxRowHeight);
            QRect box = measure.boundingRect(layout, kTablePrinterTextFlags, texts[c]);
            flags[c] = kTablePrinterTextFlags;
            // A word wider than its column would be cut off at the cell's
            // edge: such a cell wraps inside words.
            if (box.width() > w) {
                flags[c] = kTablePrinterWrapAnywhere;
                box = measure.boundingRect(layout, flags[c], texts[c]);
            }
            if (box.height() > h)
                h = qMin(box.height(), m_maxRowHeight);
        }
        const double limit = double(m_painter->viewport().height()) - m_pageBottom;
        // A row that does not fit starts a new page, unless the page holds
        // no row yet: a fresh page would not be roomier, and feeding pages
        // for it again and again prints empty pages.
        if (rowsOnPage > 0 && m_painter->transform().dy() + h + cellHeightExtra > limit) {
            const int y = int(std::trunc(m_painter->transform().dy()));
            m_painter->restore();
            m_painter->save();
            DrawVerticals(widths, y - tableTop);
            m_painter->restore();
            if (!m_printer->newPage()) {
                m_lastError = QStringLiteral("the printer did not take a new page");
                ok = false;
                break;
            }
            PreparePage();
            const QTransform t = m_painter->transform();
            m_painter->translate(m_pageLeft - t.dx(), m_pageTop - t.dy());
            tableTop = m_pageTop;
            m_painter->save();
            m_painter->setFont(font);
            m_painter->drawLine(0, 0, tableRight, 0);
            rowsOnPage = 0;
        }
        m_painter->save();
        m_painter->setPen(QPen(j < 0 ? m_headerColor : m_contentColor));
        for (int c = 0; c < columns; ++c) {
            if (widths[c] == 0.0)
                continue;
            const int w = int(std::trunc(widths[c] - m_cellRight - m_cellLeft));
            m_painter->drawText(QRect(m_cellLeft, m_cellTop, w, h), flags[c], texts[c]);
            m_painter->translate(widths[c], 0);
        }
        m_painter->restore();
        m_painter->drawLine(0, h + cellHeightExtra, tableRight, h + cellHeightExtra);
        m_painter->translate(0, h + cellHeightExtra);
        ++rowsOnPage;
    }
    if (ok) {
        const int y = int(std::trunc(m_painter->transform().dy()));
        m_painter->restore();
        m_painter->save();
        DrawVerticals(widths, y - tableTop);
        m_painter->restore();
    }
    measure.end();
    m_painter->restore();
    return ok;
}
