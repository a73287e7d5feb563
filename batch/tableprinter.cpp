#include "batch/tableprinter.h"

#include <QAbstractItemModel>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

#include <cmath>

namespace {

// Texts are drawn with the line breaks put into them, not wrapped by the
// painter: its word wrap also breaks after a full stop or a hyphen, inside
// "1.5060" or "PE-LD".
constexpr int kTablePrinterTextFlags = Qt::AlignLeft;
constexpr int kTablePrinterWrapAnywhere = Qt::AlignLeft | Qt::TextWrapAnywhere;
// Fonts are made smaller down to this size for words to fit their columns.
constexpr double kTablePrinterLeastPoints = 5.0;

// A cell's text. A number in every digit: the variant's own text puts a
// million as "1e+06".
QString CellText(const QAbstractItemModel *model, int row, int column)
{
    const QVariant value = model->index(row, column).data(Qt::DisplayRole);
    if (value.userType() == QMetaType::Double) {
        const double v = value.toDouble();
        if (std::isfinite(v))
            return QString::number(v, 'f', QLocale::FloatingPointShortest);
    }
    return value.toString();
}

int TextWidth(QPainter &measure, const QString &text)
{
    if (text.isEmpty())
        return 0;
    return measure.boundingRect(QRect(), kTablePrinterTextFlags, text).width();
}

// The text with line breaks between its words: on each line as many words
// as fit width, a word wider than width on a line of its own. The text's
// own line breaks and the spaces between words on a line stay.
QString WrapBetweenWords(QPainter &measure, const QString &text, int width)
{
    static const QRegularExpression word(QStringLiteral("(\\S+)(\\s*)"));
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        QString space;
        bool first = true;
        auto it = word.globalMatch(paragraph);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (first) {
                line = paragraph.left(m.capturedStart(1)) + m.captured(1);
                first = false;
            } else {
                const QString longer = line + space + m.captured(1);
                if (TextWidth(measure, longer) <= width) {
                    line = longer;
                } else {
                    lines.append(line);
                    line = m.captured(1);
                }
            }
            space = m.captured(2);
        }
        lines.append(first ? paragraph : line);
    }
    return lines.join(QLatin1Char('\n'));
}

// The widest word of the text, or its widest line when its lines hold one
// word each.
int WidestWord(QPainter &measure, const QString &text)
{
    return TextWidth(measure, WrapBetweenWords(measure, text, 0));
}

// One step smaller, by factor at least; false when the font is at the
// smallest size already. Sizes in pixels have their least size at the
// device's resolution.
bool ShrinkFont(QFont &font, double factor, double dpi)
{
    const bool points = font.pointSizeF() > 0;
    const double size = points ? font.pointSizeF() : font.pixelSize();
    const double least = points ? kTablePrinterLeastPoints : kTablePrinterLeastPoints * dpi / 72.0;
    if (size <= least)
        return false;
    const double smaller = qMax(least, qMin(size * factor, size * 0.95));
    if (points)
        font.setPointSizeF(smaller);
    else
        font.setPixelSize(qMax(1, int(smaller)));
    return true;
}

// Widths in proportion to the stretches, except that no column gets less
// than its least width: those held at it take no more, the others share
// the rest by their stretches. Columns of stretch 0 stay at 0. When the
// least widths add up to more than the total, the widest are cut down to
// one width that makes them fit, and the narrower keep theirs.
QVector<double> FitColumnWidths(const QVector<int> &stretch, QVector<double> least, double total)
{
    const int n = stretch.size();
    double leastSum = 0;
    double widest = 0;
    for (int c = 0; c < n; ++c) {
        if (stretch[c] == 0)
            least[c] = 0;
        leastSum += least[c];
        widest = qMax(widest, least[c]);
    }
    if (leastSum > total) {
        double low = 0;
        double high = widest;
        for (int i = 0; i < 60; ++i) {
            const double cap = (low + high) / 2;
            double sum = 0;
            for (double w : least)
                sum += qMin(w, cap);
            (sum > total ? high : low) = cap;
        }
        for (double &w : least)
            w = qMin(w, low);
    }
    QVector<bool> held(n, false);
    QVector<double> widths(n, 0.0);
    for (bool changed = true; changed;) {
        changed = false;
        double free = total;
        double freeStretch = 0;
        for (int c = 0; c < n; ++c) {
            if (held[c])
                free -= least[c];
            else
                freeStretch += stretch[c];
        }
        for (int c = 0; c < n; ++c) {
            if (held[c]) {
                widths[c] = least[c];
                continue;
            }
            widths[c] = freeStretch > 0 ? qMax(0.0, free) / freeStretch * stretch[c] : 0.0;
            if (stretch[c] != 0 && widths[c] < least[c]) {
                held[c] = true;
                changed = true;
            }
        }
    }
    return widths;
}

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
    const int tableRight = int(tableWidth);

    m_painter->save();
    // Text is measured on a small image at the printer's resolution.
    QImage measureImage(10, 10, QImage::Format_RGB32);
    const int dotsPerMeter = int(std::trunc(m_printer->logicalDpiX() * 100 / 2.54));
    measureImage.setDotsPerMeterX(dotsPerMeter);
    measureImage.setDotsPerMeterY(int(std::trunc(m_printer->logicalDpiY() * 100 / 2.54)));
    QPainter measure(&measureImage);

    // Text breaks between words only: every column is at least as wide as
    // its widest word, the others give up room for it, and when the words
    // of all columns together are wider than the table, both fonts get
    // smaller until they fit.
    QFont headersFont = m_headersFont;
    QFont contentFont = m_contentFont;
    QVector<double> least(columns, 0.0);
    const int rows = model->rowCount();
    const int cellWidthExtra = m_cellLeft + m_cellRight;
    for (int attempt = 0; attempt < 40; ++attempt) {
        least.fill(0.0);
        double leastSum = 0;
        for (int c = 0; c < columns; ++c) {
            if (columnStretch[c] == 0)
                continue;
            int widest = 0;
            if (!headers.isEmpty()) {
                measure.setFont(headersFont);
                widest = WidestWord(measure, headers[c]);
            }
            measure.setFont(contentFont);
            for (int j = 0; j < rows; ++j) {
                const QString text = CellText(model, j, c);
                widest = qMax(widest, WidestWord(measure, text));
            }
            // One pixel more: a text exactly as wide as its box is laid out
            // in it whole.
            least[c] = widest + cellWidthExtra + 1;
            leastSum += least[c];
        }
        if (leastSum <= tableWidth)
            break;
        const double factor = tableWidth / leastSum;
        const double dpi = m_printer->logicalDpiY();
        const bool smallerHeaders = ShrinkFont(headersFont, factor, dpi);
        const bool smallerContent = ShrinkFont(contentFont, factor, dpi);
        if (!smallerHeaders && !smallerContent)
            break;
    }
    const QVector<double> widths = FitColumnWidths(columnStretch, least, tableWidth);

    PreparePage();
    m_painter->setPen(m_pen);
    m_painter->setFont(contentFont);
    measure.setFont(contentFont);
    int tableTop = m_firstPageTop != 0 ? m_firstPageTop : m_pageTop;
    {
        const QTransform t = m_painter->transform();
        m_painter->translate(m_pageLeft - t.dx(), tableTop - t.dy());
    }
    m_painter->save(); // row-level state: origin at this page's table top
    QFont font = headers.isEmpty() ? contentFont : headersFont;
    m_painter->setFont(font);
    measure.setFont(font);
    m_painter->drawLine(0, 0, tableRight, 0);

    const int cellHeightExtra = m_cellTop + m_cellBottom;
    int rowsOnPage = 0;
    bool ok = true;
    QVector<QString> texts(columns);
    QVector<int> flags(columns, kTablePrinterTextFlags);
    for (int j = headers.isEmpty() ? 0 : -1; j < rows; ++j) {
        if (j == 0 && font != contentFont) {
            font = contentFont;
            m_painter->setFont(font);
            measure.setFont(font);
        }
        int h = 0;
        for (int c = 0; c < columns; ++c) {
            if (widths[c] == 0.0)
                continue;
            const int w = int(std::trunc(widths[c] - m_cellRight - m_cellLeft));
            texts[c] = WrapBetweenWords(
                measure, j < 0 ? headers[c] : CellText(model, j, c),
                w);
            const QRect layout(0, 0, w, m_maxRowHeight);
            QRect box = measure.boundingRect(layout, kTablePrinterTextFlags, texts[c]);
            flags[c] = kTablePrinterTextFlags;
            // Only a word wider than the whole table at the smallest font
            // is left wider than its column; it would be cut off at the
            // cell's edge, so that cell wraps inside words.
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
