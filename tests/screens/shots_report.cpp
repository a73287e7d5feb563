// The printed measurement report as the print command makes it: a scan's
// result map with its labels, the operator's strokes in the remarks box,
// the result table with the material colours and the settings table,
// printed into an A4 PDF. A third one has a result table too long for one
// page.
#include "core/spectrum.h"
#include "core/spectrumcontainer.h"
#include "tests/screens/screens.h"
#include "view/spectrumwidget.h"

#include <QPainterPath>
#include <QPrinter>
#include <QtMath>
#include <memory>
#include <vector>

namespace ZERAK_SCREEN_UNIT {

constexpr int kPixels = 32;

const QColor kMaterials[] = {QColor(52, 101, 164), QColor(78, 154, 6), QColor(245, 121, 0),
                             QColor(204, 0, 0), QColor(117, 80, 123)};
const char *const kMaterialNames[] = {"PP", "PE-HD", "PS", "PVC", "PET"};

// Owns the spectra it shows.
class ReportView : public QSpectrumWidget
{
public:
    std::vector<std::unique_ptr<CSpectrum>> spectra;
    CSpectrumContainer list;

    ReportView()
    {
        resize(820, 520);
        spectrumList = &list;
        pixelCount = kPixels;
        showPixelScale = true;
        SetValueRange(0, 3400, 0.0f, 1.0f, false);
        for (int k = 0; k < 3; ++k) {
            auto s = std::make_unique<CSpectrum>(kPixels);
            s->color = list.ColorForIndex(k);
            for (int i = 0; i < kPixels; ++i) {
                const double x = double(i) / (kPixels - 1);
                s->normalized.Set(i, float(0.2 + 0.6 * qExp(-qPow((x - 0.3 - 0.1 * k) / 0.3, 2))));
            }
            list.Add(s.get());
            spectra.push_back(std::move(s));
        }
    }

    // A scan of 48 lines of 14 segments: patches of five materials.
    void AddMap()
    {
        constexpr int kLines = 48, kSegments = 14, kLength = 60;
        resultMap.SetArea(100, 100, kLines, 200 + kSegments * kLength + 100, 3);
        for (int line = 0; line < kLines; ++line) {
            for (int j = 0; j < kSegments; ++j) {
                const int material = ((line / 7) * 3 + (j / 4) * 2 + (line + j) % 3 / 2) % 5;
                if ((line * 7 + j * 13) % 29 == 0)
                    continue; // nothing identified there
                const int y = 200 + j * kLength;
                resultMap.AddPoint(material, kMaterials[material], 100 + line * 80, y, 0,
                                   y + kLength, spectra.front().get());
            }
        }
        resultMap.RebuildImage(true);
        showMap = true;
        grab(); // the map's first screen paint, as in the running program
    }

    void AddLabels()
    {
        AddLabel(1, QStringLiteral("PP"), QColor(0, 160, 0, 180), 60, Qt::AlignCenter, true, 0, 0,
                 0, 170, Qt::AlignCenter, QString());
        AddLabel(3, QStringLiteral("Quality\t92"), QColor(90, 90, 90), 11,
                 Qt::AlignLeft | Qt::AlignTop, false, 12, 10, 0, 0, 0, QString());
        AddLabel(5, QStringLiteral("Net: Standard"), QColor(120, 0, 120), 11,
                 Qt::AlignLeft | Qt::AlignTop, false, 12, 4, 0, 0, 0, QString())
            ->below = 3;
    }

    // A hand-written check mark, an underline and a circled note, as drawn
    // on the device's screen (800 x 480).
    void AddStrokes()
    {
        QPainterPath check;
        check.moveTo(40, 60);
        check.lineTo(70, 100);
        check.lineTo(140, 10);
        strokes.AddStroke(check, QColor(0, 120, 0), 6.0f);
        QPainterPath underline;
        underline.moveTo(180, 95);
        underline.cubicTo(260, 85, 360, 105, 460, 92);
        strokes.AddStroke(underline, Qt::blue, 4.0f);
        QPainterPath circle;
        circle.addEllipse(QRectF(520, 20, 160, 80));
        strokes.AddStroke(circle, Qt::red, 4.0f);
    }
};

// The lines as the main window builds them: a header, then per result-table
// row the mark, name, counter, percent and the row's colour.
QStringList Results(int rows)
{
    QStringList lines{QStringLiteral("Incl.\tType\t  Counter\tin %\tCol")};
    int all = 0;
    for (int k = 0; k < rows; ++k)
        all += 212 / (k + 1) + 3;
    for (int k = 0; k < rows; ++k) {
        const int count = 212 / (k + 1) + 3;
        const QString name =
            k < 5 ? QLatin1String(kMaterialNames[k]) : QStringLiteral("Type %1").arg(k + 1);
        const QColor color = k < 5 ? kMaterials[k] : QColor::fromHsv((k * 37) % 360, 160, 200);
        lines << QStringLiteral("%1\t%2\t%3\t%4%\t%5")
                     .arg(k % 7 == 6 ? QLatin1Char('-') : QLatin1Char('+'))
                     .arg(name)
                     .arg(count)
                     .arg(100.0 * count / all, 0, 'f', 4)
                     .arg(color.name());
    }
    return lines;
}

QStringList Settings()
{
    return {QStringLiteral("Setting:\tValue:"), QStringLiteral("ScnSpd\t120"),
            QStringLiteral("LowLim\t250"),      QStringLiteral("OvfLim\t3900"),
            QStringLiteral("ScnVal\t3"),        QStringLiteral("LightD\t40"),
            QStringLiteral("SigQua\t-"),        QStringLiteral("Model\tStandard"),
            QStringLiteral("StepX\t3")};
}

bool PrintReport(const QString &pdfPath, int rows, int dpi)
{
    ReportView view;
    view.AddMap();
    view.AddLabels();
    view.AddStrokes();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(pdfPath);
    if (dpi > 0)
        printer.setResolution(dpi);
    const QStringList results = Results(rows);
    const QStringList settings = Settings();
    return view.PrintReport(&printer,
                            QStringLiteral("Sample bag 17, flakes from the washing line. "
                                           "Second run after cleaning the window."),
                            &results, &settings,
                            QStringLiteral("Selection: PP, PE-HD\nCounter: 360 in %: 69.7674"),
                            true);
}

// The page is laid out in printer pixels with fonts in points: an office
// printer's 600 dpi, and the PDF printer's own high resolution (1200 dpi).
ZERAK_DOCUMENT("report", [](const QString &pdfPath) { return PrintReport(pdfPath, 5, 600); });
ZERAK_DOCUMENT("report_1200dpi", [](const QString &pdfPath) { return PrintReport(pdfPath, 5, 0); });
// Forty material types: the third column block goes on to a second page.
ZERAK_DOCUMENT("report_long", [](const QString &pdfPath) { return PrintReport(pdfPath, 40, 600); });

} // namespace ZERAK_SCREEN_UNIT
