#include "batch/batchresultcol.h"
#include "batch/statisticwindow.h"
#include "identification/material.h"
#include "identification/materialdetector.h"
#include "identification/materialproviders.h"
#include "tests/screens/screens.h"

#include <QFileInfo>
#include <QPrinter>
#include <QRadioButton>

namespace ZERAK_SCREEN_UNIT {

const char *const kStatsShotNames[] = {"PP", "PE-LD", "PET", "PS", "PVC", "PA 6", "ABS"};
const QString kStatsShotGroup = QStringLiteral("Polyethylene terephthalate and polystyrene mix");

class StatsShotColors : public CMaterialColorProvider
{
public:
    QColor MaterialColor(int id) override
    {
        // As the main window: white for an id without a stored colour.
        if (id > 6)
            return QColor(Qt::white);
        static const QColor colors[] = {QColor(220, 40, 40),  QColor(40, 160, 60),
                                        QColor(30, 90, 220),  QColor(240, 200, 20),
                                        QColor(150, 60, 200), QColor(0, 180, 190),
                                        QColor(120, 80, 40)};
        return colors[qBound(0, id, 6)];
    }
};

StatsShotColors g_statsShotColors;

CMaterialDetector *StatsShotDetector()
{
    static CMaterialDetector *detector = [] {
        auto *d = new CMaterialDetector(nullptr);
        for (int i = 0; i < 6; ++i) { // ABS has no material: drawn red
            auto *m = new CMaterial;
            m->id = i;
            m->name = QString::fromLatin1(kStatsShotNames[i]);
            d->AddMaterial(m);
        }
        // A polymer group in its own colour.
        CMaterialGroup *group = d->CreateMaterialGroup(kStatsShotGroup, -1);
        group->colour = QColor(230, 120, 20);
        return d;
    }();
    return detector;
}

// Twelve jobs of a batch with 7 materials, or many types for the printout.
void FillStatsShot(CBatchResultCol &model, int extraTypes)
{
    for (int job = 0; job < 12; ++job) {
        model.SetCurrentFile(job);
        for (int i = 0; i < 7; ++i) {
            const int count = (job * 13 + i * 7) % 11 == 0 ? 0 : 400 / (i + 1) + (job * 37 + i * 11) % 60;
            model.AddValue(QString::fromLatin1(kStatsShotNames[i]), count, true);
        }
        for (int t = 0; t < extraTypes; ++t)
            model.AddValue(QStringLiteral("Type %1").arg(t + 8, 2, 10, QLatin1Char('0')),
                           1 + (job * 7 + t * 5) % 23, true);
    }
    model.SetCorrection(QStringLiteral("PET"), 1.25);
    model.Recalculate();
}

// The long-named group in three of four jobs.
void FillStatsShotGroup(CBatchResultCol &model)
{
    for (int job = 0; job < 4; ++job) {
        model.SetCurrentFile(job);
        model.AddValue(QStringLiteral("PP"), 120 + 15 * job, true);
        model.AddValue(QStringLiteral("PE-LD"), 90 - 10 * job, true);
        if (job != 2)
            model.AddValue(kStatsShotGroup, 60 + 20 * job, true);
    }
    model.Recalculate();
}

std::unique_ptr<QWidget> StatsShotWindow(bool overall, bool openingSize = false, bool group = false)
{
    auto w = std::make_unique<CStatisticWindow>(nullptr, &g_statsShotColors, StatsShotDetector());
    auto *model = new CBatchResultCol(w.get()); // dies with the window
    if (group)
        FillStatsShotGroup(*model);
    else
        FillStatsShot(*model, 0);
    w->SetModel(model);
    const char *choice = overall ? "selOverallPercent" : "selAveragePercent";
    w->findChild<QRadioButton *>(QLatin1String(choice))->setChecked(true);
    if (!openingSize)
        w->resize(992, 760);
    w->UpdateView();
    return std::unique_ptr<QWidget>(std::move(w));
}

bool PrintStatsShot(const QString &pdfPath, int dpi, bool group = false)
{
    CBatchResultCol model;
    if (group)
        FillStatsShotGroup(model);
    else
        FillStatsShot(model, 45);
    CStatisticWindow w(nullptr, &g_statsShotColors, StatsShotDetector());
    w.SetModel(&model);
    w.resize(992, 700);
    w.UpdateView();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(pdfPath);
    printer.setResolution(dpi);
    w.print(&printer);
    w.SetModel(nullptr);
    return QFileInfo(pdfPath).size() > 0;
}

// Bars of the average percentages with the spread per type, and of the
// overall shares (PET corrected by 1.25).
ZERAK_SCREEN("statistics_average", [] { return StatsShotWindow(false); });
ZERAK_SCREEN("statistics_overall", [] { return StatsShotWindow(true); });
// The size the window opens with: fewer value ticks, every label apart.
ZERAK_SCREEN("statistics_opening_size", [] { return StatsShotWindow(false, true); });
// A polymer group in its own colour, its long name shortened under its bar.
ZERAK_SCREEN("statistics_group_long_name", [] { return StatsShotWindow(false, true, true); });
// Chart and table over pages, at screen resolution and at an office
// printer's 600 dpi: the same page at both.
ZERAK_DOCUMENT("statistics_print", [](const QString &pdfPath) { return PrintStatsShot(pdfPath, 96); });
ZERAK_DOCUMENT("statistics_print_600dpi",
               [](const QString &pdfPath) { return PrintStatsShot(pdfPath, 600); });
ZERAK_DOCUMENT("statistics_print_group",
               [](const QString &pdfPath) { return PrintStatsShot(pdfPath, 600, true); });

} // namespace ZERAK_SCREEN_UNIT
