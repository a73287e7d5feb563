// Spectrum view: the printed measurement report and its tables. The page is
// laid out in device pixels of the paint device; fonts are in points, so
// text keeps its physical size while the fixed distances do not.
#include "view/spectrumwidget.h"

#include "view/printfile.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <memory>

namespace {

const QString kReportTitle = QStringLiteral("Nir-Analysis Report");
const QString kLogoResource = QStringLiteral(":/img/logo");
const QString kDateFormat = QStringLiteral("dd/MM/yyyy hh:mm:ss");

constexpr int kMargin = 100;
constexpr int kLogoHeight = 500;
constexpr int kLogoMaxWidth = 1500;
constexpr int kSmallLogoHeight = 150;
constexpr int kSmallFontSize = 10;
constexpr int kWrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
// A table cell's text starts this far in from its top left corner; a
// colour swatch ends at these offsets.
constexpr int kCellPadding = 15;
constexpr int kSwatchRight = 154;
constexpr int kSwatchBottom = 104;
// Weight values as the report has always passed them (not named weights).
constexpr int kTitleWeight = 500;
constexpr int kTextWeight = 300;

QFont TitleFont()
{
    return QFont(QStringLiteral("Arial"), 30, kTitleWeight);
}

QFont SmallFont()
{
    return QFont(QStringLiteral("Arial"), kSmallFontSize, kTextWeight);
}

QFont TableTitleFont()
{
    return QFont(QStringLiteral("Arial"), 14, kTextWeight);
}

// Height of the text as one line in a 5000 x 50 box, in the painter's font.
int LineHeight(QPainter &painter, const QString &text)
{
    return painter
        .boundingRect(QRect(0, 0, 5000, 50), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      text)
        .height();
}

// The logo at the given height, or at maxWidth when that would make it
// wider. The size is decided before scaling: a very wide picture scaled to
// the height first could need gigabytes.
QImage ScaledLogo(const QImage &logo, int height, int maxWidth)
{
    if (logo.isNull() || height <= 0 || maxWidth <= 0)
        return QImage();
    if (qint64(logo.width()) * height > qint64(maxWidth) * logo.height())
        return logo.scaledToWidth(maxWidth, Qt::FastTransformation);
    return logo.scaledToHeight(height, Qt::FastTransformation);
}

// Where a table goes on when its next column block would run past the
// right edge: the top left of a new page, when the device has pages.
struct TablePages
{
    QPagedPaintDevice *device = nullptr;
    int left = 0;
    int top = 0;
    int added = 0; // pages begun by the tables

    bool NewPage()
    {
        if (!device || !device->newPage())
            return false;
        ++added;
        return true;
    }
};

class TablePrinter
{
public:
    TablePrinter(const QString &title, QPainter *painter, int left, int top, int right, int bottom,
                 const QStringList &lines, const int *widths, const QFont &headFont,
                 const QFont &bodyFont, TablePages &pages)
        : m_title(title)
        , m_painter(painter)
        , m_left(left)
        , m_top(top)
        , m_right(right)
        , m_bottom(bottom)
        , m_lines(lines)
        , m_headFont(headFont)
        , m_bodyFont(bodyFont)
        , m_pages(pages)
    {
        if (!lines.isEmpty()) {
            const int fields = lines.first().count(QLatin1Char('\t')) + 1;
            m_columns = std::min(fields, QSpectrumWidget::kMaxTableColumns);
        }
        for (int i = 0; i < m_columns; ++i)
            m_fixed[i] = widths ? widths[i] : 0;
        m_titleWidth = TitleWidth();
        FitColumns(m_right - std::min(m_left, m_pages.left));
    }

    // The width the table takes with its title.
    int Width() const { return std::max(m_blockWidth, m_titleWidth); }

    // Narrows the table to width when it fits there at its fixed widths:
    // the texts of its widest columns wrap instead.
    void FitInto(int width)
    {
        int fixed = 0;
        for (int i = 0; i < m_columns; ++i)
            fixed += m_fixed[i];
        if (fixed <= width && m_titleWidth <= width)
            FitColumns(width);
    }

    void MoveTo(int left, int top)
    {
        m_left = left;
        m_top = top;
    }

    QRect Print()
    {
        m_painter->save();
        // A table that has no room for its first block beside what is
        // already on the page starts on the next one.
        if (m_left > m_pages.left && m_left + std::max(m_blockWidth, m_titleWidth) > m_right)
            MoveToNewPage();
        const QPoint topLeft(m_left, m_top);
        int x = m_left;
        int y = StartOnPage();
        if (m_columns > 0) {
            bool header = true;
            int next = 0;     // the next line to print
            int bodyRows = 0; // of the current block
            QRect lastText;   // the most recently printed text's box
            for (;;) {
                const QString &line = header ? m_lines.first() : m_lines.at(next);
                const int h = PrintRow(line, header ? m_headFont : m_bodyFont, x, y, &lastText);
                y += h;
                if (header) {
                    const int end = x + m_blockWidth;
                    m_painter->drawLine(x, y, end, y);
                    m_painter->drawLine(x, y + 10, end, y + 10);
                    next = std::max(next, 1);
                    header = false;
                } else {
                    ++next;
                    ++bodyRows;
                }
                if (next >= m_lines.size()) {
                    CloseBlock(x, y);
                    break;
                }
                // At least one body row per block, so that a block with room
                // for its header only cannot follow itself without end.
                if (y + h > m_bottom && bodyRows > 0) {
                    CloseBlock(x, y);
                    x += m_blockWidth + 100;
                    y = m_start;
                    if (x + m_blockWidth > m_right && MoveToNewPage()) {
                        x = m_left;
                        y = StartOnPage();
                    }
                    header = true;
                    bodyRows = 0;
                }
            }
        }
        m_painter->restore();
        // The title is part of the area used: a table beside this one
        // starts right of both.
        return QRect(topLeft, QPoint(std::max(x + m_blockWidth, m_left + m_titleWidth), y));
    }

private:
    // Space the painter's font needs on this device around a cell's text:
    // the 15 pixels before it and a gap of two spaces after it.
    int Gap(const QFont &font) const
    {
        return QFontMetrics(font, m_painter->device()).horizontalAdvance(QStringLiteral("  "));
    }

    int TextWidth(const QFont &font, const QString &text) const
    {
        return QFontMetrics(font, m_painter->device())
            .boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::AlignLeft | Qt::AlignTop, text)
            .width();
    }

    int TitleWidth() const { return m_title.isEmpty() ? 0 : TextWidth(TableTitleFont(), m_title); }

    // The fixed widths suit one resolution only; in the device's metrics a
    // column is widened until its widest text (or swatch) and a gap fit,
    // so that no text runs into the next column. A table wider than the
    // page then gives up width in its widest text columns, whose texts
    // wrap, but never below the fixed widths.
    void FitColumns(int room)
    {
        int needed[QSpectrumWidget::kMaxTableColumns] = {};
        bool text[QSpectrumWidget::kMaxTableColumns] = {};
        for (int l = 0; l < m_lines.size(); ++l) {
            const QFont &font = l == 0 ? m_headFont : m_bodyFont;
            const int gap = Gap(font);
            const QStringList fields = m_lines[l].split(QLatin1Char('\t'));
            for (int i = 0; i < m_columns && i < fields.size(); ++i) {
                if (fields[i].startsWith(QLatin1Char('#'))) {
                    needed[i] = std::max(needed[i], kSwatchRight + gap);
                } else if (!fields[i].isEmpty()) {
                    needed[i] =
                        std::max(needed[i], kCellPadding + TextWidth(font, fields[i]) + gap);
                    text[i] = true;
                }
            }
        }
        int total = 0;
        for (int i = 0; i < m_columns; ++i) {
            m_widths[i] = std::max(m_fixed[i], needed[i]);
            total += m_widths[i];
        }
        while (total > room) {
            int widest = -1;
            for (int i = 0; i < m_columns; ++i) {
                if (text[i] && (widest < 0 || m_widths[i] > m_widths[widest]))
                    widest = i;
            }
            if (widest < 0)
                break;
            const int others = total - m_widths[widest];
            const int fixed = m_fixed[widest];
            const int width = std::max(fixed, room - others);
            if (width >= m_widths[widest]) // nothing more to give
                break;
            total -= m_widths[widest] - width;
            m_widths[widest] = width;
            text[widest] = false; // once only: the next widest gives up the rest
        }
        m_blockWidth = total;
    }

    bool MoveToNewPage()
    {
        if (!m_pages.NewPage())
            return false;
        m_left = m_pages.left;
        m_top = m_pages.top;
        return true;
    }

    // Draws the title at the top of the table's area on this page; the
    // rows start 50 pixels under it.
    int StartOnPage()
    {
        m_start = m_top;
        if (!m_title.isEmpty()) {
            m_painter->setFont(TableTitleFont());
            QRect bound;
            m_painter->drawText(QRect(QPoint(m_left, m_top), QPoint(m_right, m_bottom)),
                                Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, m_title, &bound);
            m_start = bound.bottom() + 50;
        }
        return m_start;
    }

    // One row at (x, y); returns its height.
    int PrintRow(const QString &line, const QFont &font, int x, int y, QRect *lastText)
    {
        m_painter->setFont(font);
        const int gap = Gap(font);
        const QStringList fields = line.split(QLatin1Char('\t'));
        int h = 10;
        bool swatches = false;
        for (int i = 0; i < m_columns; ++i) {
            const QString field = fields.value(i); // missing fields print empty
            if (field.startsWith(QLatin1Char('#'))) {
                swatches = true;
                const QRect swatch(QPoint(x + 35, y + 25),
                                   QPoint(x + kSwatchRight, y + kSwatchBottom));
                const QColor color(field);
                if (color.isValid())
                    m_painter->fillRect(swatch, color);
                m_painter->save();
                m_painter->setBrush(Qt::NoBrush);
                m_painter->drawRect(swatch);
                m_painter->restore();
            } else {
                // Wrapped at the column's width, which holds the text on one
                // line unless the table had to give up width. Not clipped:
                // the box ends at the table's bottom, and a row the layout
                // placed there must still show.
                const int width = std::max(1, m_widths[i] - kCellPadding - gap);
                m_painter->drawText(QRect(QPoint(x + kCellPadding, y + kCellPadding),
                                          QPoint(x + kCellPadding + width - 1,
                                                 std::max(m_bottom, y + kCellPadding))),
                                    Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip
                                        | Qt::TextWordWrap,
                                    field, lastText);
            }
            h = std::max(h, lastText->height());
            x += m_widths[i];
        }
        // A row is at least as high as its swatches, which would otherwise
        // reach into the next row where the text is low.
        if (swatches)
            h = std::max(h, kSwatchBottom);
        return h + 15;
    }

    void CloseBlock(int x, int y)
    {
        m_painter->drawLine(x, m_start, x, y);
        int edge = x;
        for (int i = 0; i < m_columns; ++i) {
            edge += m_widths[i];
            m_painter->drawLine(edge, m_start, edge, y);
        }
    }

    const QString m_title;
    QPainter *m_painter;
    int m_left;
    int m_top;
    int m_right;
    int m_bottom;
    const QStringList m_lines;
    const QFont m_headFont;
    const QFont m_bodyFont;
    TablePages &m_pages;
    int m_columns = 0;
    int m_fixed[QSpectrumWidget::kMaxTableColumns] = {};  // as given
    int m_widths[QSpectrumWidget::kMaxTableColumns] = {}; // as printed
    int m_blockWidth = 0;
    int m_titleWidth = 0;
    int m_start = 0; // rows start here on the current page
};

} // namespace

void QSpectrumWidget::PrintTable(const QString &title, QPainter *painter, int left, int top,
                                 int right, int bottom, const QStringList &lines, const int *widths,
                                 const QFont &headFont, const QFont &bodyFont, QRect *outRect)
{
    if (!painter)
        return;
    TablePages pages;
    pages.device = dynamic_cast<QPagedPaintDevice *>(painter->device());
    pages.left = left;
    pages.top = top;
    const QRect used = TablePrinter(title, painter, left, top, right, bottom, lines, widths,
                                    headFont, bodyFont, pages)
                           .Print();
    if (outRect)
        *outRect = used;
}

QImage QSpectrumWidget::ReadLogo(const QString &path, QString *error)
{
    QImageReader reader(path);
    // The size from the file's header decides before anything is decoded.
    const QSize size = reader.size();
    if (!size.isValid()) {
        if (error)
            *error = reader.canRead() ? QStringLiteral("The size of the picture cannot be read.")
                                      : reader.errorString();
        return QImage();
    }
    if (qint64(size.width()) * size.height() > kMaxLogoPixels) {
        if (error)
            *error = QStringLiteral("The picture is too large (%1 x %2 pixels).")
                         .arg(size.width())
                         .arg(size.height());
        return QImage();
    }
    const QImage logo = reader.read();
    if (logo.isNull() && error)
        *error = reader.errorString();
    return logo;
}

bool QSpectrumWidget::PrintReport(QPaintDevice *device, const QString &remarks,
                                  const QStringList *results, const QStringList *settings,
                                  const QString &footer, bool printGraphics, QString *error)
{
    if (!device)
        return false;
    CLockGuard guard(paintLock);
    if (!IsGuiThread())
        return false;

    // A file printed into is put in place only when it is whole.
    CPrintFile file(device);
    if (!file.Start(error))
        return false;
    printMode = true;
    QPainter painter;
    if (!painter.begin(device)) {
        printMode = false;
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFont defaultFont = painter.font();
    const int w = device->width();
    const int h = device->height();

    // Logo and title. The logo ends 200 pixels before the right edge; on a
    // narrow page it is made smaller so that it starts no further left than
    // the margin, and on a low one so that it stays on the page.
    const QImage source = ReadLogo(logoPath.isEmpty() ? kLogoResource : logoPath, nullptr);
    const int logoMaxWidth = std::min(kLogoMaxWidth, w - 200 - kMargin);
    const QImage logo =
        ScaledLogo(source, std::min(kLogoHeight, h - 2 * kMargin), logoMaxWidth);
    if (!logo.isNull())
        painter.drawImage(QPoint(w - 200 - logo.width(), kMargin), logo);
    painter.setFont(TitleFont());
    painter.drawText(QRect(kMargin, kMargin, w - 200, h - kMargin), Qt::AlignLeft | Qt::AlignTop,
                     kReportTitle);
    const int y1 = 180 + LineHeight(painter, kReportTitle);

    const QString date = QDateTime::currentDateTime().toString(kDateFormat);
    const QString dateLine = QStringLiteral("Date: ") + date;
    painter.setFont(SmallFont());
    painter.drawText(QRect(kMargin, y1, w - 200, h - y1), Qt::AlignLeft | Qt::AlignTop, dateLine);
    painter.setFont(defaultFont);
    const int y2 = y1 + LineHeight(painter, dateLine);

    // Graphics.
    int base = y2 + 90;
    if (printGraphics) {
        QRect graphics(QPoint(kMargin, y2 + 80), QPoint(w - 101, h - 1));
        PaintShownContents(&painter, graphics);
        base = graphics.bottom();
    }

    // Remarks box with the strokes. The remarks (up to 300 characters, or a
    // whole text the device sent) wrap at the box's width, and the box
    // grows by what they need beyond its height, the strokes' band moving
    // down with them: no remark is cut off.
    const QFont beforeRemarks = painter.font();
    QFont remarksFont = reportFont;
    remarksFont.setPointSize(kSmallFontSize);
    painter.setFont(remarksFont);
    const QString remarksText = QStringLiteral("Remarks: ") + remarks;
    QRect remarksBox(QPoint(110, base + 90), QPoint(w - 101, base + 330));
    const int extra = std::max(0, painter.boundingRect(remarksBox, kWrapFlags, remarksText).height()
                                      - remarksBox.height());
    remarksBox.setBottom(remarksBox.bottom() + extra);
    const QRect box(QPoint(kMargin, base + 80), QPoint(w - 101, base + 330 + extra));
    painter.drawText(remarksBox, kWrapFlags, remarksText);
    painter.setFont(beforeRemarks);
    painter.setBackgroundMode(Qt::TransparentMode);
    if (!strokes.Strokes().isEmpty())
        strokes.DrawScaled(&painter, kMargin, box.top() + 80 + extra, w - 101, box.bottom() - 80,
                           false);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);

    // Cut line; the dashed pen is for this line only.
    const int cut = box.bottom() + 80;
    painter.save();
    QPen dashed = painter.pen();
    dashed.setWidth(10);
    dashed.setStyle(Qt::DashLine);
    painter.setPen(dashed);
    painter.drawLine(kMargin, cut, w - 101, cut);
    painter.restore();

    // Second header.
    const QFont beforeHeader = painter.font();
    painter.setFont(SmallFont());
    QRect secondHeader;
    painter.drawText(QRect(QPoint(kMargin, cut + 70), QPoint(w - 101, h - 101)),
                     Qt::AlignLeft | Qt::AlignTop, kReportTitle + QLatin1Char(' ') + date,
                     &secondHeader);
    const QImage smallLogo = ScaledLogo(source, kSmallLogoHeight, logoMaxWidth);
    if (!smallLogo.isNull())
        painter.drawImage(QPoint(w - 200 - smallLogo.width(), cut + 10), smallLogo);
    painter.setFont(beforeHeader);

    // Tables; what does not fit goes on to further pages of a paged device.
    // The footer (the selection summary: two lines, the first naming every
    // selected material) wraps in its band under the tables; the band
    // grows upwards from its 301 pixels when the footer needs more.
    // The tables' titles go 240 pixels under the cut line, and on a fine
    // device, where the second header is taller than that, under it.
    const int tablesTop = std::max(cut + 240, secondHeader.bottom() + 50);
    int footerBand = 301;
    if (!footer.isEmpty())
        footerBand = std::max(
            footerBand,
            painter.boundingRect(QRect(kMargin, 0, w - 200, footerBand), kWrapFlags, footer)
                .height());
    const int tablesBottom = footer.isEmpty() ? h - 321 : h - 321 - (footerBand - 1);
    TablePages pages;
    pages.device = dynamic_cast<QPagedPaintDevice *>(device);
    pages.left = kMargin;
    pages.top = kMargin;
    const int right = w - 101;
    std::unique_ptr<TablePrinter> resultTable;
    std::unique_ptr<TablePrinter> settingsTable;
    if (results)
        resultTable = std::make_unique<TablePrinter>(
            QStringLiteral("Measurement Results:"), &painter, kMargin, tablesTop, right,
            tablesBottom, *results, kResultColumnWidths, SmallFont(), SmallFont(), pages);
    if (settings)
        settingsTable = std::make_unique<TablePrinter>(
            QStringLiteral("Settings:"), &painter, kMargin, tablesTop, right, tablesBottom,
            *settings, kSettingsColumnWidths, SmallFont(), SmallFont(), pages);
    // Where the texts make the results too wide to leave room for the
    // settings beside them, the results' widest column wraps its texts.
    if (resultTable && settingsTable)
        resultTable->FitInto(right - kMargin - 80 - settingsTable->Width());
    int left = kMargin;
    if (resultTable)
        left = resultTable->Print().right() + 80;
    if (settingsTable) {
        // On a page the results went on to, the table area starts at the top.
        settingsTable->MoveTo(left, pages.added > 0 ? pages.top : tablesTop);
        settingsTable->Print();
    }

    if (!footer.isEmpty())
        painter.drawText(QRect(kMargin, tablesBottom, w - 200, footerBand), kWrapFlags, footer);

    const bool ended = painter.end();
    m_scale.offset = 0;
    m_scale.size = m_lastScreenRect.height();
    printMode = false;
    return file.Finish(ended, error);
}
