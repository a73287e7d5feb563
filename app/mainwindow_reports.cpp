// Reports and receipts of the main window: the receipt the device prints,
// the report printed through the print dialog, the report the device sends
// for printing, the logo of printouts and the keyboard's print request.
// The texts are built by CReceiptText (app/receipttext.*).
#include "app/mainwindow.h"

#include "app/receipttext.h"
#include "dialogs/messagebox.h"
#include "dialogs/printersource.h"
#include "dialogs/selectlogodlg.h"
#include "dialogs/textinputdlg.h"
#include "dialogs/textinputdlgdesktop.h"
#include "dialogs/uiservices.h"
#include "ui_mainwindow.h"
#include "view/spectrumwidget.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTableWidget>

namespace {

// Longest remarks, in characters, for the receipt and for the report printed through the print
// dialog; the limit below is the one for on_actionPrintViaPC_triggered.
constexpr int kReportsRemarksLength = 300;
constexpr int kReportsKeyboardRemarksLength = 500;

// Entry i comes from column i + 1, because column 0 holds the buttons and has no text to print:
// entry 0 is the header of column 1. A column without a header item leaves its entry empty.
CReceiptText::SHeaders ReportsHeaders(const QTableWidget *table)
{
    CReceiptText::SHeaders headers;
    for (int i = 0; i < int(headers.size()); ++i) {
        if (const QTableWidgetItem *item = table->horizontalHeaderItem(i + 1))
            headers[size_t(i)] = item->text();
    }
    return headers;
}

// An item's background can be stored as a plain colour or as a brush, depending on how it was set,
// so both forms are read. Anything else gives an invalid QColor.
QColor ReportsItemBackground(const QTableWidgetItem *item)
{
    const QVariant value = item->data(Qt::BackgroundRole);
    if (value.userType() == QMetaType::QColor)
        return value.value<QColor>();
    if (value.userType() == QMetaType::QBrush)
        return value.value<QBrush>().color();
    return QColor();
}

// The rows from the top, as far as the first without an active button.
QVector<CReceiptText::SRow> ReportsRows(const QTableWidget *table)
{
    QVector<CReceiptText::SRow> rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        CReceiptText::SRow row;
        const auto *button = qobject_cast<const QAbstractButton *>(table->cellWidget(r, 0));
        row.hasButton = button != nullptr;
        // The row without a button is still appended, with hasButton false, before the loop ends.
        // With the first such row at index 2, the result has three entries and the last one marks
        // the end. An unchecked button does not stop the loop; its row is kept with active false.
        if (!button) {
            rows << row;
            break;
        }
        row.active = button->isChecked();
        if (const QTableWidgetItem *name = table->item(r, 1))
            row.name = name->text();
        if (const QTableWidgetItem *counter = table->item(r, 2))
            row.counter = counter->text();
        // Taken as the stored number, not as the displayed text, so that no locale's decimal sign
        // has to be parsed back.
        if (const QTableWidgetItem *percent = table->item(r, 3))
            row.percent = percent->data(Qt::DisplayRole).toDouble();
        // The last item that has a background gives the colour.
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem *item = table->item(r, c);
            if (item && item->data(Qt::BackgroundRole).isValid())
                row.colour = ReportsItemBackground(item);
        }
        rows << row;
    }
    return rows;
}

// Where a report went: its file, else its printer.
QString ReportsTargetName(QPaintDevice *device)
{
    // The cast gives null for a null device as well as for a paint device that is no QPrinter, so
    // both end at the general name below.
    if (auto *printer = dynamic_cast<QPrinter *>(device)) {
        if (!printer->outputFileName().isEmpty())
            return printer->outputFileName();
        if (!printer->printerName().isEmpty())
            return printer->printerName();
    }
    return QStringLiteral("the printer");
}

// Why painting on the device could not start, as far as can be found out.
QString ReportsFailureReason(QPaintDevice *device)
{
    if (!device)
        return QStringLiteral("No printer is available.");
    if (auto *printer = dynamic_cast<QPrinter *>(device)) {
        const QString file = printer->outputFileName();
        if (!file.isEmpty()) {
            // Must be asked before the probe opens the file, since opening creates a missing one.
            const bool existed = QFileInfo::exists(file);
            QFile probe(file);
            // Append keeps what an existing file holds; WriteOnly alone would truncate it. A file
            // that only the probe created is removed again below.
            if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
                return probe.errorString();
            probe.close();
            if (!existed)
                QFile::remove(file);
        }
        if (printer->printerState() == QPrinter::Error)
            return QStringLiteral("The printer reported an error.");
        if (!printer->isValid())
            return QStringLiteral("The printer is not available.");
    }
    return QStringLiteral("The printer could not be started.");
}

} // namespace

// Not a pure getter: an empty m_detectorName is filled from the current detector and stays filled
// for later calls.
SReceiptSettings MainWindow::ReportSettings()
{
    // The measurement's model, else the current detector's name.
    if (m_detectorName.isEmpty() && m_currentDetector)
        m_detectorName = m_currentDetector->GetDetectorName();
    SReceiptSettings s;
    s.scanSpeed = m_scan.speed;
    s.lowLightLimit = m_scan.lowLightLimit;
    s.highLightLimit = m_scan.highLightLimit;
    s.scanValidation = m_scan.validation;
    s.lightDistance = m_scan.lightDistance;
    s.signalQuality = m_scan.signalQuality;
    s.useSignalQuality = m_scan.useSignalQuality != 0;
    s.model = m_detectorName;
    s.areaWidth = m_scan.areaWidth;
    s.areaHeight = m_scan.areaHeight;
    s.xStep = m_scan.xStep;
    // GetArea hands out five values at once; only the map's x step is needed here, the other four
    // are dropped.
    int firstX = 0, yLow = 0, columns = 0, yHigh = 0;
    ui->spectralView->resultMap.GetArea(&firstX, &yLow, &columns, &yHigh, &s.mapXStep);
    return s;
}

void MainWindow::BuildReceiptText(QString &header, QString &rows, QString &date, QString &settings)
{
    header = CReceiptText::Header(ReportsHeaders(ui->resultTable));
    rows = CReceiptText::Rows(ReportsRows(ui->resultTable));
    date = CReceiptText::DateLine(QDateTime::currentDateTime());
    settings = CReceiptText::SettingsLines(ReportSettings());
}

void MainWindow::BuildReportLines(QStringList &table, QStringList &settings)
{
    table =
        CReceiptText::ReportTable(ReportsHeaders(ui->resultTable), ReportsRows(ui->resultTable));
    settings = CReceiptText::ReportSettings(ReportSettings());
}

// Shows the warning itself, so callers just return on true. Any difference counts: with shown at 4
// and the generation now at 5, nothing is printed.
bool MainWindow::NewMeasurementSince(int shown)
{
    // The remarks and the print set-up are about the measurement on show
    // when they were asked: a run begun or a file loaded meanwhile is not
    // printed under them.
    if (m_shown.Generation() == shown)
        return false;
    ShowWarningBox(this, QStringLiteral("WQM"),
                   tr("A new measurement began while the dialog was open: nothing was printed."),
                   QMessageBox::Ok);
    return true;
}

void MainWindow::on_actionPrintReciept_triggered()
{
    if (Refused(ERefuse::Unwhole, tr("printing them")))
        return;
    // Taken before the dialog opens, so that a change made while it is open can be noticed
    // afterwards.
    const int shown = m_shown.Generation();
    QString remarks = CReportRemarks::Receipt();
    if (!QTextInputDlgDesktop::GetText(QStringLiteral("Remarks:"), remarks, this,
                                       kReportsRemarksLength, false))
        return;
    // Stored before the checks, so that the typed remarks are offered again even if printing is
    // refused now.
    CReportRemarks::Receipt() = remarks;
    if (NewMeasurementSince(shown) || Refused(ERefuse::Unwhole, tr("printing them")))
        return;
    QString header, rows, date, settings;
    BuildReceiptText(header, rows, date, settings);
    // Refused with the usual warning when no device is connected.
    SendDeviceControl(VSK_CTRL_PRINT_RECEIPT, 0,
                      CReceiptText::Join(header, rows, date, settings, remarks));
}

void MainWindow::on_actionPrint_triggered()
{
    BeepIfSoundOn();
    if (Refused(ERefuse::Unwhole, tr("printing them")))
        return;
    // Created before anything is asked, so that a missing printer is reported before the user
    // types remarks. The pointer owns the printer until the function ends; the calls below only
    // borrow it.
    std::unique_ptr<QPrinter> printer = CPrinterSource::Current().CreateDialogPrinter();
    if (!printer) {
        WarnReportNotPrinted(nullptr);
        return;
    }
    const int shown = m_shown.Generation();
    QString remarks = CReportRemarks::Report();
    bool graphics = m_conf.IntSetting(EKey::PrintGraphics) != 0;
    if (!QTextInputDlgDesktop::GetTextWithOption(QStringLiteral("Remarks:"), remarks,
                                                 QStringLiteral("Print graphics"), graphics, this,
                                                 kReportsRemarksLength))
        return;
    CReportRemarks::Report() = remarks;
    if (NewMeasurementSince(shown) || Refused(ERefuse::Unwhole, tr("printing them")))
        return;
    // Lets pending events run before the print set-up opens. They may change the measurement too,
    // which the check after the set-up also covers.
    QCoreApplication::processEvents();
    // A cancelled set-up comes first and ends the slot without a warning; only then are the
    // generation and the refusal looked at.
    if (!CUiServices::Current().PrintSetup(printer.get(), this) || NewMeasurementSince(shown)
        || Refused(ERefuse::Unwhole, tr("printing them")))
        return;
    ShowStatusMessage(QStringLiteral("Printing..."), 2000);
    // Set after the set-up dialog, so portrait replaces any orientation chosen there.
    printer->setPageOrientation(QPageLayout::Portrait);
    QStringList table, settings;
    BuildReportLines(table, settings);
    QString reason;
    if (!ui->spectralView->PrintReport(printer.get(), remarks, &table, &settings, m_summaryText,
                                       graphics, &reason))
        WarnReportNotPrinted(printer.get(), reason);
    // Reached even when printing failed, but not after a cancelled dialog or a refusal: then the
    // stored choice stays as it was.
    m_conf.SetSetting(EKey::PrintGraphics, graphics ? 1 : 0);
}

// Asks nothing, unlike on_actionPrint_triggered: the given text takes the place of the remarks,
// graphics are always on, and no table, settings or summary are passed.
void MainWindow::PrintRemoteReport(const QString &text)
{
    ShowStatusMessage(QStringLiteral("Remote printing..."), 2000);
    std::unique_ptr<QPagedPaintDevice> printer = CPrinterSource::Current().CreateReportPrinter();
    if (printer)
        printer->setPageOrientation(QPageLayout::Portrait);
    QString reason;
    if (!ui->spectralView->PrintReport(printer.get(), text, nullptr, nullptr, QString(), true,
                                       &reason))
        WarnReportNotPrinted(printer.get(), reason);
}

void MainWindow::WarnReportNotPrinted(QPaintDevice *printer, const QString &known)
{
    const QString target = ReportsTargetName(printer);
    // A reason given by the caller wins; the device is examined only when there is none, since
    // that can mean opening its output file.
    const QString reason = known.isEmpty() ? ReportsFailureReason(printer) : known;
    qWarning() << "report not printed on" << target << ":" << reason;
    // Both values go into one arg call, so a "%2" within a file name is not taken for a
    // placeholder.
    ShowWarningBox(this, QString(),
                   QStringLiteral("The report could not be printed on %1:\n%2").arg(target, reason),
                   QMessageBox::Ok);
}

void MainWindow::on_actionSelect_logo_triggered()
{
    CSelectLogoDlg dialog(nullptr);
    QString path = m_conf.GetConfValue(QStringLiteral("logo_path"), QString()).toString();
    // The path goes in as the current logo and comes back as the chosen one; any result other than
    // 1 leaves setting and view alone.
    if (dialog.SelectLogo(path) != 1)
        return;
    // An empty path means no logo; any other must be a picture we can print.
    if (!path.isEmpty()) {
        QString error;
        // The picture is read before anything is stored, so an unreadable file changes neither the
        // setting nor the view.
        if (QSpectrumWidget::ReadLogo(path, &error).isNull()) {
            ShowWarningBox(
                this, QString(),
                QStringLiteral("%1 cannot be used as the logo:\n%2\nThe logo stays as it was.")
                    .arg(QDir::toNativeSeparators(path), error),
                QMessageBox::Ok);
            return;
        }
    }
    // The setting and the view's own copy are changed together, so that they do not drift apart.
    m_conf.SetSetting(EKey::LogoPath, path);
    ui->spectralView->logoPath = path;
}

void MainWindow::on_actionPrintViaPC_triggered()
{
    // What the device should print from these remarks is not settled yet:
    // they are only asked for and remembered.
    QString remarks = CReportRemarks::ViaPc();
    // A result of 0 keeps the earlier remarks; any other replaces them, even with an empty text.
    if (QTextInputDlg::GetText(QStringLiteral("Remarks"), remarks, this, this,
                               kReportsKeyboardRemarksLength, nullptr, false)
        != 0)
        CReportRemarks::ViaPc() = remarks;
}

// Calls the slot directly, so the action's triggered signal is not emitted and its enabled state
// is not consulted.
void MainWindow::on_btnRemotePrint2_clicked()
{
    Beep(0);
    on_actionPrintViaPC_triggered();
}
