#include "tests/support/pdfwords.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

struct SPage
{
    QSizeF size;
    QVector<PdfWord> words;
};

// Runs a poppler tool; its standard output, or a null array on failure.
QByteArray Run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QByteArray();
    const QByteArray out = p.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

QVector<SPage> ReadPages(const QString &pdf, int first, int last)
{
    QStringList args{QStringLiteral("-bbox-layout")};
    if (first > 0)
        args << QStringLiteral("-f") << QString::number(first) << QStringLiteral("-l")
             << QString::number(last);
    args << pdf << QStringLiteral("-");
    const QByteArray xhtml = Run(QStringLiteral("pdftotext"), args);
    QVector<SPage> pages;
    QXmlStreamReader xml(xhtml);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            SPage page;
            page.size = QSizeF(a.value(QLatin1String("width")).toDouble(),
                               a.value(QLatin1String("height")).toDouble());
            pages.append(page);
        } else if (xml.name() == QLatin1String("word") && !pages.isEmpty()) {
            PdfWord word;
            const double x0 = a.value(QLatin1String("xMin")).toDouble();
            const double y0 = a.value(QLatin1String("yMin")).toDouble();
            const double x1 = a.value(QLatin1String("xMax")).toDouble();
            const double y1 = a.value(QLatin1String("yMax")).toDouble();
            word.box = QRectF(QPointF(x0, y0), QPointF(x1, y1));
            // Ligatures (the "fi" of "modified") as their letters.
            word.text = xml.readElementText().normalized(QString::NormalizationForm_KC);
            pages.last().words.append(word);
        }
    }
    if (xml.hasError())
        return {};
    return pages;
}

} // namespace

QVector<PdfWord> pdfWords(const QString &pdf, int page)
{
    if (page < 1)
        return {};
    return ReadPages(pdf, page, page).value(0).words;
}

int pdfPageCount(const QString &pdf)
{
    if (!QFile::exists(pdf))
        return 0;
    return ReadPages(pdf, 0, 0).size();
}

QSizeF pdfPageSize(const QString &pdf, int page)
{
    if (page < 1)
        return {};
    return ReadPages(pdf, page, page).value(0).size;
}

bool pdfRenderPage(const QString &pdf, int page, int dpi, const QString &png)
{
    if (page < 1 || dpi <= 0 || !png.endsWith(QLatin1String(".png")))
        return false;
    // pdftoppm adds the extension itself.
    const QString root = png.left(png.size() - 4);
    QFile::remove(png);
    Run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
         QString::number(page), QStringLiteral("-l"), QString::number(page),
         QStringLiteral("-singlefile"), pdf, root});
    return QFile::exists(png);
}
