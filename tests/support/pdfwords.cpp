/*
 * Runs poppler's command-line tools as child processes and turns their output into word boxes,
 * picture boxes and page images, and searches a page's words for overlaps or a given text. Both
 * box readers work alike: the tool writes XML to standard output, and a stream reader walks the
 * start elements, tying each word or picture to the page element seen last. A failed tool and XML
 * that does not parse to its end both give an empty list.
 */
#include "tests/support/pdfwords.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QXmlStreamReader>

namespace {

// The tool's standard output, or empty when it did not run to a clean end.
QByteArray RunPoppler(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

double Attr(const QXmlStreamReader &xml, const char *name)
{
    // A missing or non-numeric attribute reads as 0.
    return xml.attributes().value(QLatin1String(name)).toDouble();
}

} // namespace

QVector<PdfPageWords> PdfWords(const QString &pdfPath)
{
    const QByteArray out = RunPoppler(QStringLiteral("pdftotext"),
                                      {QStringLiteral("-bbox-layout"), pdfPath, QStringLiteral("-")});
    QVector<PdfPageWords> pages;
    QXmlStreamReader xml(out);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            PdfPageWords page;
            page.size = QSizeF(Attr(xml, "width"), Attr(xml, "height"));
            pages.append(page);
        } else if (xml.name() == QLatin1String("word") && !pages.isEmpty()) {
            // The box has to be read before readElementText(), which moves the reader on to the
            // word's end tag.
            const QPointF topLeft(Attr(xml, "xMin"), Attr(xml, "yMin"));
            const QPointF bottomRight(Attr(xml, "xMax"), Attr(xml, "yMax"));
            PdfWord word;
            word.box = QRectF(topLeft, bottomRight);
            // Ligatures (the "fi" of "modified") as their letters.
            word.text = xml.readElementText().normalized(QString::NormalizationForm_KC);
            pages.last().words.append(word);
        }
    }
    // Broken or cut-off XML drops the pages gathered so far, so a caller does not mistake part of
    // a document for the whole.
    if (xml.hasError())
        return {};
    return pages;
}

QVector<PdfPicture> PdfPictures(const QString &pdfPath, const QString &scratchDir)
{
    // At zoom 1 pdftohtml's units are PDF points.
    const QString prefix = QDir(scratchDir).filePath(QFileInfo(pdfPath).completeBaseName());
    const QByteArray out = RunPoppler(
        QStringLiteral("pdftohtml"), {QStringLiteral("-xml"), QStringLiteral("-stdout"),
                                      QStringLiteral("-q"), QStringLiteral("-zoom"),
                                      QStringLiteral("1"), pdfPath, prefix});
    QVector<PdfPicture> pictures;
    QXmlStreamReader xml(out);
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            // Image elements are matched to a page only by their place in the XML, so the number
            // of the last page element is kept.
            page = int(Attr(xml, "number"));
        } else if (xml.name() == QLatin1String("image")) {
            PdfPicture picture;
            picture.page = page;
            picture.box = QRectF(Attr(xml, "left"), Attr(xml, "top"), Attr(xml, "width"),
                                 Attr(xml, "height"));
            pictures.append(picture);
        }
    }
    if (xml.hasError())
        return {};
    return pictures;
}

QString PdfRenderPage(const QString &pdfPath, int page, int dpi, const QString &outDir)
{
    // For report.pdf and page 3 the base is "report-page3"; pdftoppm adds ".png" itself, and
    // -singlefile keeps it from adding a page number as well.
    const QString base = QDir(outDir).filePath(
        QStringLiteral("%1-page%2").arg(QFileInfo(pdfPath).completeBaseName()).arg(page));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
             QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
             QString::number(page), QStringLiteral("-singlefile"), pdfPath, base});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    const QString png = base + QStringLiteral(".png");
    return QFileInfo::exists(png) ? png : QString();
}

QStringList PdfOverlappingWords(const PdfPageWords &page)
{
    const auto describe = [](const PdfWord &w) {
        return QStringLiteral("'%1' (%2,%3 %4x%5)")
            .arg(w.text)
            .arg(w.box.x(), 0, 'f', 1)
            .arg(w.box.y(), 0, 'f', 1)
            .arg(w.box.width(), 0, 'f', 1)
            .arg(w.box.height(), 0, 'f', 1);
    };
    QStringList found;
    for (int i = 0; i < page.words.size(); ++i) {
        // Starting at i + 1 looks at each pair once and never compares a word with itself.
        for (int j = i + 1; j < page.words.size(); ++j) {
            const QRectF &a = page.words.at(i).box;
            const QRectF &b = page.words.at(j).box;
            const QRectF both = a.intersected(b);
            if (both.isEmpty())
                continue;
            // y grows downwards, so the larger top is the lower word. With a from 100 to 112 and b
            // from 111 to 123, the overlap of 1 is within a tenth of b's height (1.2) and is
            // skipped; were b to start at 110, the overlap of 2 would be reported.
            const double lower = a.top() > b.top() ? a.height() : b.height();
            if (both.height() <= lower / 10 || both.width() <= 0.1)
                continue;
            found << describe(page.words.at(i)) + QStringLiteral(" over ")
                         + describe(page.words.at(j));
        }
    }
    return found;
}

QRectF PdfFindWord(const PdfPageWords &page, const QString &text)
{
    QRectF best;
    for (const PdfWord &w : page.words) {
        // The strict comparison keeps the earlier word in the list when two have the same top.
        if (w.text == text && (best.isNull() || w.box.top() < best.top()))
            best = w.box;
    }
    return best;
}
