#include "batch/batchstatusdlg.h"

#include "batch/batchdefinition.h"
#include "batch/measurementtemplate.h"

#include "ui_batchstatusdlg.h"

#include <QCloseEvent>
#include <QtMath>

namespace {

// Device position units per millimetre of the table.
constexpr double kStatusUnitsPerMm = 26.666;

// The entry's own text is kept beside it: a mark in words is dropped by the
// next mark.
void StatusColourEntry(QListWidget *list, int index, const QColor &colour,
                       const QString &note = QString())
{
    QListWidgetItem *entry = list->item(index);
    if (!entry)
        return;
    entry->setData(Qt::BackgroundRole, colour);
    QString plain = entry->data(Qt::UserRole).toString();
    if (plain.isEmpty()) {
        plain = entry->text();
        entry->setData(Qt::UserRole, plain);
    }
    entry->setText(note.isEmpty() ? plain : plain + QStringLiteral(" - ") + note);
}

} // namespace

CBatchStatusDlg::CBatchStatusDlg(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::CBatchStatusDlg>())
{
    ui->setupUi(this);
    ui->btnPause->setCheckable(true);
}

CBatchStatusDlg::~CBatchStatusDlg() = default;

void CBatchStatusDlg::Init(CBatchDefinition *batch, CMeasurementTemplate *record)
{
    m_batch = batch;
    m_record = record;
    ui->listTemplates->clear();
    if (!batch)
        return;
    for (int i = 0; i < batch->TemplateCount(); ++i) {
        const QString text = QStringLiteral("%1. %2").arg(i + 1).arg(batch->TemplateName(i));
        ui->listTemplates->addItem(text);
        ui->listTemplates->item(i)->setData(Qt::UserRole, text);
    }
    const double total = record ? batch->ComputeDurations(*record) : 0.0;
    ui->lblTimeETA->setText(FormatDuration(total));
}

void CBatchStatusDlg::MarkTemplateDone(int index)
{
    StatusColourEntry(ui->listTemplates, index, QColor(0, 255, 0));
}

void CBatchStatusDlg::MarkTemplateSkipped(int index)
{
    StatusColourEntry(ui->listTemplates, index, QColor(192, 192, 192));
}

void CBatchStatusDlg::MarkTemplateMissing(int index)
{
    StatusColourEntry(ui->listTemplates, index, QColor(255, 165, 0),
                      tr("held: template not found"));
    if (index == m_current && m_batch)
        ui->lblCurTemplate->setText(
            tr("%1 (held: template not found)").arg(m_batch->TemplateName(index)));
}

void CBatchStatusDlg::SetCurrentTemplate(int index)
{
    m_current = index;
    StatusColourEntry(ui->listTemplates, index, QColor(255, 255, 0));
    ui->lblCurTemplate->setText(m_batch ? m_batch->TemplateName(index) : QString());
}

void CBatchStatusDlg::UpdateActiveEta(int position)
{
    if (m_current == -1 || !m_batch || !m_record)
        return;
    const double eta = ActiveEta(m_batch->TemplateDuration(m_current), position,
                                 m_record->startPositionX, m_record->endPositionX);
    ui->lblETAActive->setText(FormatDuration(eta));
}

double CBatchStatusDlg::ActiveEta(double duration, int position, int startX, int endX)
{
    // A template scanning a single column has no fraction to go by.
    if (startX == endX)
        return duration;
    const double remaining = endX - position / kStatusUnitsPerMm;
    return duration * remaining / (static_cast<double>(endX) - startX);
}

void CBatchStatusDlg::ShowTimeFrame(bool visible)
{
    ui->frameTime->setVisible(visible);
}

void CBatchStatusDlg::ShowCancelButton(bool visible, const QString &text)
{
    ui->btnCancel->setVisible(visible);
    if (!text.isEmpty())
        ui->btnCancel->setText(text);
}

void CBatchStatusDlg::SetPaused(bool paused)
{
    m_paused = paused;
    ui->btnPause->setChecked(paused);
    ui->btnPause->setIcon(
        QIcon(paused ? QStringLiteral(":/img/play") : QStringLiteral(":/img/pause")));
}

QString CBatchStatusDlg::FormatDuration(double seconds)
{
    // Bounded first: a wild estimate must not overflow the conversion.
    const int s = qIsFinite(seconds) ? static_cast<int>(qBound(-1.0e9, seconds, 1.0e9)) : 0;
    const int m = s / 60;
    const int r = s % 60;
    if (r <= 30 && m != 0)
        return QStringLiteral("%1 %2min").arg(QStringLiteral("aprox.")).arg(m);
    return QStringLiteral("%1 %2min").arg(QStringLiteral("<")).arg(m + 1);
}

void CBatchStatusDlg::on_btnCancel_clicked()
{
    emit CancelBatchStatus();
}

void CBatchStatusDlg::on_btnStop_clicked()
{
    emit CancelBatchStatus();
}

void CBatchStatusDlg::on_btnPause_clicked()
{
    // The button shows what the window made of the last press, not the
    // press itself: the window may refuse it.
    ui->btnPause->setChecked(m_paused);
    emit Pause();
}

void CBatchStatusDlg::on_btnNext_clicked()
{
    emit PlayNext();
}

void CBatchStatusDlg::reject()
{
    if (m_keepOpen)
        emit CloseAsked();
    // The window may have ended the batch on the question.
    if (!m_keepOpen && isVisible())
        QDialog::reject();
}

void CBatchStatusDlg::closeEvent(QCloseEvent *event)
{
    if (m_keepOpen)
        emit CloseAsked();
    // The window may have ended the batch on the question; its own close
    // of the box, inside this one, did nothing.
    if (m_keepOpen)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
