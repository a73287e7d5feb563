// Reports and receipts: the logo selection dialog, a printed report that
// carries an operator's logo four times as wide as a logo may be (at an
// office printer's 600 dpi), and the receipt text exactly as it goes to
// the device, shown in a monospace label.
#include "app/receipttext.h"
#include "dialogs/selectlogodlg.h"
#include "tests/screens/screens.h"
#include "view/spectrumwidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <memory>

namespace ZERAK_SCREEN_UNIT {

// The printed table and the receipt text both take their rows from here, so the two pictures show
// the same figures.
QVector<CReceiptText::SRow> ShotRows()
{
    struct SMaterial
    {
        const char *name;
        const char *count;
        double percent;
        QColor colour;
        bool active;
    };
    // The percentages are typed in, not computed, and count only the active rows: 212 + 109 + 44 =
    // 365, and 212 / 365 gives 58.0822. PVC is inactive, so its 7 is outside the sum and its share
    // is 0. Changing a count means working out the shares again.
    const SMaterial materials[] = {
        {"PP", "212", 58.0822, QColor(52, 101, 164), true},
        {"PE-HD", "109", 29.8630, QColor(78, 154, 6), true},
        {"PS", "44", 12.0548, QColor(245, 121, 0), true},
        {"PVC", "7", 0.0000, QColor(204, 0, 0), false},
    };
    QVector<CReceiptText::SRow> rows;
    for (const SMaterial &m : materials) {
        CReceiptText::SRow row;
        row.active = m.active;
        row.name = QString::fromLatin1(m.name);
        row.counter = QString::fromLatin1(m.count);
        row.percent = m.percent;
        row.colour = m.colour;
        rows << row;
    }
    return rows;
}

// Shared by the report and the receipt, like the rows. The signal quality has a value of 60 while
// its switch is off.
SReceiptSettings ShotSettings()
{
    SReceiptSettings s;
    s.scanSpeed = 120;
    s.lowLightLimit = 250;
    s.highLightLimit = 3900;
    s.scanValidation = 3;
    s.lightDistance = 40;
    s.signalQuality = 60;
    s.useSignalQuality = false;
    s.model = QStringLiteral("gryT");
    s.areaWidth = 489;
    s.areaHeight = 324;
    s.xStep = 3;
    s.mapXStep = 3;
    return s;
}

const CReceiptText::SHeaders kShotHeaders{QStringLiteral("Type"), QStringLiteral("Counter"),
                                          QStringLiteral("in %")};

// A banner logo of 6000 x 1500 pixels: four times as wide as the report
// lets a logo be.
QString WriteShotLogo(const QString &folder)
{
    QImage logo(6000, 1500, QImage::Format_RGB32);
    logo.fill(QColor(20, 70, 120));
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(120, 190, 60));
    p.setPen(Qt::NoPen);
    // The circle spans 150 to 1350 both ways, which leaves the same margin of 150 above, below and
    // to the left.
    p.drawEllipse(QRect(150, 150, 1200, 1200));
    p.setPen(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the lettering in proportion to the image, whatever resolution the
    // screen has.
    font.setPixelSize(700);
    font.setBold(true);
    p.setFont(font);
    // The text box starts at 1500, clear of the circle, and ends at 5900, inside the 6000 pixels.
    p.drawText(QRect(1500, 0, 4400, 1500), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Flake Lab"));
    // The painter has to let go of the image before it is saved.
    p.end();
    const QString path = folder + QStringLiteral("/logo.png");
    // An empty path tells the caller that saving failed.
    return logo.save(path, "PNG") ? path : QString();
}

// Returns false when the logo could not be written, otherwise the result of the print itself.
bool PrintShotReport(const QString &pdfPath, int dpi)
{
    // Deletes the logo with the folder on return, so it has to live until PrintReport is done.
    QTemporaryDir dir;
    QSpectrumWidget view;
    view.resize(820, 520);
    view.logoPath = WriteShotLogo(dir.path());
    if (view.logoPath.isEmpty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Has to follow the constructor, whose HighResolution mode picks a resolution of its own.
    printer.setResolution(dpi);
    printer.setOutputFileName(pdfPath);
    const QStringList table = CReceiptText::ReportTable(kShotHeaders, ShotRows());
    const QStringList settings = CReceiptText::ReportSettings(ShotSettings());
    // The counter in the selection text is typed in too: PP and PE-HD give 212 + 109 = 321.
    return view.PrintReport(&printer, QStringLiteral("Lot 7, bin 2: washed flakes."), &table,
                            &settings, QStringLiteral("Selection: PP, PE-HD\nCounter: 321"), false);
}

ZERAK_SCREEN("selectlogodlg", [] {
    auto dlg = std::make_unique<CSelectLogoDlg>();
    // Only text to show in the field; no file is made under this path here.
    dlg->findChild<QLineEdit *>(QStringLiteral("logoPath"))
        ->setText(QStringLiteral("/home/operator/Pictures/flake-lab-logo.png"));
    return std::unique_ptr<QWidget>(std::move(dlg));
});

ZERAK_DOCUMENT("report_logo", [](const QString &pdfPath) { return PrintShotReport(pdfPath, 600); });

ZERAK_SCREEN("receipt_text", [] {
    // As the device gets it: the parts joined with "|", each line ending
    // in a line feed, and the remarks last.
    const QString text = CReceiptText::Join(
        CReceiptText::Header(kShotHeaders), CReceiptText::Rows(ShotRows()),
        CReceiptText::DateLine(QDateTime(QDate(2026, 3, 4), QTime(9, 5))),
        CReceiptText::SettingsLines(ShotSettings()), QStringLiteral("Lot 7, bin 2"));
    auto frame = std::make_unique<QWidget>();
    frame->setWindowTitle(QStringLiteral("Receipt text"));
    // Layout and label belong to the frame, which deletes them, so the plain pointers need no
    // cleanup.
    auto *layout = new QVBoxLayout(frame.get());
    auto *label = new QLabel(text, frame.get());
    // Left to detect the format itself, the label could take the text for rich text and fold its
    // spaces and line feeds.
    label->setTextFormat(Qt::PlainText);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    // If the named font is not installed, the hint asks for another fixed-width one, which columns
    // padded with spaces need to line up.
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(11);
    label->setFont(mono);
    label->setStyleSheet(QStringLiteral("background: white; padding: 12px;"));
    layout->addWidget(label);
    return frame;
});

} // namespace ZERAK_SCREEN_UNIT
