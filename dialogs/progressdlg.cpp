#include "dialogs/progressdlg.h"

#include "ui_progressdlg.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace {

// The estimate needs enough updates behind it to mean anything.
constexpr int kEstimateAfter = 1000;

} // namespace

CProgressDlg::CProgressDlg(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::CProgressDlg>())
{
    ui->setupUi(this);
    // One black status line: the white one above the hidden background line
    // is not used.
    ui->lblProgress->setStyleSheet(QString());
    ui->lblProgressBk->hide();
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // A default stopwatch runs from counter origin; this one waits for the
    // first ShowProgress(true).
    m_stopWatch.Reset();
}

CProgressDlg::~CProgressDlg() = default;

void CProgressDlg::ShowProgress(bool visible)
{
    if (visible) {
        m_cancelled = false;
        m_stopWatch.Reset();
        m_stopWatch.Start();
        m_updateCount = 0;
        show();
        repaint();
    } else {
        // Stopping a stopped watch would move its stop time.
        if (m_stopWatch.IsRunning())
            m_stopWatch.Stop();
        hide();
    }
    QCoreApplication::processEvents();
}

void CProgressDlg::SetProgress(int percent, const QString &text)
{
    if (m_updateCount < kEstimateAfter)
        ++m_updateCount;
    if (percent == ui->progressBar->value())
        return;
    ui->progressBar->setValue(percent);
    if (m_updateCount >= kEstimateAfter && percent != 0) {
        const int elapsed = int(qint64(m_stopWatch.ElapsedUs()) / 1000000);
        // Constant rate: total = elapsed * 100 / percent.
        const int remaining = elapsed * 100 / percent - elapsed + 1;
        const QString estimate =
            QStringLiteral("Calculating....Remaining Time: %1sec").arg(remaining);
        ui->lblProgressBk->setText(estimate);
        ui->lblProgress->setText(estimate);
    }
    if (text != QLatin1String("NULL"))
        ui->lblProgress->setText(text);
    repaint();
    QCoreApplication::processEvents();
}

void CProgressDlg::on_btnCancel_clicked()
{
    m_cancelled = true;
}

void CProgressDlg::reject()
{
    m_cancelled = true;
}

void CProgressDlg::closeEvent(QCloseEvent *event)
{
    m_cancelled = true;
    event->ignore();
}
