/*
 * Builds the receipt as fixed-width text and the report as tab-separated lines from the same kinds
 * of headers, rows and settings. The receipt's parts are made separately and Join puts them
 * together with bars, while the report functions answer lists of lines. The remarks at the end are
 * program-wide state, handed out by reference.
 */
#include "app/receipttext.h"

#include <cstdarg>

namespace {

// Qt's printf-style formatting: numbers in the C form whatever the locale,
// widths counted in characters. Strings go in as UTF-8, which is what it
// reads them as; the local 8-bit form would garble every non-ASCII name
// outside a UTF-8 locale.
QString ReceiptPrintf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const QString text = QString::vasprintf(format, args);
    va_end(args);
    return text;
}

// A string right-aligned in width characters and never cut ("%+Ns": the
// plus flag changes nothing for strings).
QString ReceiptPadded(const QString &text, int width)
{
    // Held in a variable so that the buffer behind constData() lives through the call.
    const QByteArray bytes = text.toUtf8();
    return ReceiptPrintf("%+*s", width, bytes.constData());
}

QString ReceiptPercent(double value)
{
    return ReceiptPrintf("%.4f", value);
}

} // namespace

QString CReceiptText::Header(const SHeaders &headers)
{
    // The first width is 6 because a row begins with a sign and then a name padded to 5; the two
    // 9s match the counter and the percentage, so headings line up while no text outgrows its
    // width.
    static const int widths[3] = {6, 9, 9};
    QString text;
    for (size_t i = 0; i < headers.size(); ++i) {
        // An absent header takes no space, so those after it move left.
        if (headers[i])
            text += ReceiptPadded(*headers[i], widths[i]);
    }
    return text + QLatin1Char('\n');
}

QString CReceiptText::Rows(const QVector<SRow> &rows)
{
    QString text;
    for (const SRow &row : rows) {
        // The first row without a button ends the list; a row with a button but no name is only
        // passed over.
        if (!row.hasButton)
            break;
        if (row.name.isEmpty())
            continue;
        text += QLatin1Char(row.active ? '+' : '-');
        text += ReceiptPadded(row.name, 5);
        text += ReceiptPadded(row.counter, 9);
        text += ReceiptPadded(ReceiptPercent(row.percent), 9);
        text += QLatin1Char('\n');
    }
    return text;
}

QString CReceiptText::DateLine(const QDateTime &now)
{
    const QByteArray date = now.toString(QStringLiteral("dd.MM.yy")).toUtf8();
    const QByteArray time = now.toString(QStringLiteral("hh:mm")).toUtf8();
    return ReceiptPrintf("Date: %s     %s\n", date.constData(), time.constData());
}

QString CReceiptText::SettingsLines(const SSettings &s)
{
    // With signal quality off the receipt prints 0, where ReportSettings prints "-".
    const int quality = s.useSignalQuality ? s.signalQuality : 0;
    const QByteArray model = s.model.toUtf8();
    // Single precision, from the exact product.
    const float size = float(qint64(s.areaHeight) * s.areaWidth) / 100.0f;
    // Each "*" takes an int width ahead of its value, so the arguments must keep the format's
    // order. An area of 480 by 250 gives 120000 / 100 and prints 1200 in five places.
    return ReceiptPrintf("%+7s %*u %+7s %*u %+6s %*u\n", "ScnSpd", 5, uint(s.scanSpeed), "LowLim",
                         6, uint(s.lowLightLimit), "OvfLim", 5, uint(s.highLightLimit))
           + ReceiptPrintf("%+7s %*u %+7s %*u %+6s %*u\n", "ScnVal", 5, uint(s.scanValidation),
                           "LightD", 6, uint(s.lightDistance), "SigQua", 5, uint(quality))
           + ReceiptPrintf("%+7s %+5s  %+7s %*.0f %+6s %*u\n", "Model", model.constData(), "Size ",
                           5, double(size), "StepX", 5, uint(s.xStep));
}

// Puts in four bars whatever the parts hold: an empty part keeps its place, so the others do not
// move up.
QString CReceiptText::Join(const QString &header, const QString &rows, const QString &date,
                           const QString &settings, const QString &remarks)
{
    const QChar bar(QLatin1Char('|'));
    return header + bar + rows + bar + date + bar + settings + bar + remarks;
}

QStringList CReceiptText::ReportTable(const SHeaders &headers, const QVector<SRow> &rows)
{
    const QChar tab(QLatin1Char('\t'));
    QStringList lines;
    // Missing headers become empty fields, so unlike in Header the later columns stay where they
    // are.
    lines << QStringLiteral("Incl.") + tab + headers[0].value_or(QString()) + tab
                 + ReceiptPadded(headers[1].value_or(QString()), 9) + tab
                 + headers[2].value_or(QString()) + tab + QStringLiteral("Col");
    for (const SRow &row : rows) {
        if (!row.hasButton)
            break;
        const QString mark = QLatin1String(row.active ? "+" : "-");
        // A nameless row keeps its line here, with just the mark and the colour, though Rows
        // leaves it out.
        if (row.name.isEmpty())
            lines << mark + tab + row.colour.name();
        else
            lines << mark + tab + row.name + tab + row.counter + tab + ReceiptPercent(row.percent)
                         + QLatin1Char('%') + tab + row.colour.name();
    }
    return lines;
}

QStringList CReceiptText::ReportSettings(const SSettings &s)
{
    const auto line = [](const char *name, const QString &value) {
        return QLatin1String(name) + QLatin1Char('\t') + value;
    };
    return {
        QStringLiteral("Setting:\tValue:"),
        line("ScnSpd", QString::number(s.scanSpeed)),
        line("LowLim", QString::number(s.lowLightLimit)),
        line("OvfLim", QString::number(s.highLightLimit)),
        line("ScnVal", QString::number(s.scanValidation)),
        line("LightD", QString::number(s.lightDistance)),
        line("SigQua", s.useSignalQuality ? QString::number(s.signalQuality) : QStringLiteral("-")),
        line("Model", s.model),
        line("StepX", QString::number(s.mapXStep))};
}

namespace {

struct SReportRemarks
{
    QString receipt;
    QString report;
    QString viaPc;
};

SReportRemarks &ReportRemarks()
{
    // Built on the first call and kept until the program ends; no lock guards later access to the
    // strings.
    static SReportRemarks remarks;
    return remarks;
}

} // namespace

QString &CReportRemarks::Receipt()
{
    return ReportRemarks().receipt;
}

QString &CReportRemarks::Report()
{
    return ReportRemarks().report;
}

QString &CReportRemarks::ViaPc()
{
    return ReportRemarks().viaPc;
}

void CReportRemarks::Reset()
{
    // Assigns empty strings into the same object, so references handed out earlier stay valid and
    // read empty.
    ReportRemarks() = SReportRemarks();
}
