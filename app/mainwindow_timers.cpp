// The display loop, closing and destruction of the main window.
#include "app/mainwindow.h"

#include "core/timersource.h"
#include "link/devicepackage.h"
#include "ui_mainwindow.h"
#include "view/spectrumwidget.h"

#include <qcustomplot.h>

#include <QCloseEvent>
#include <QTcpSocket>
#include <QThread>

namespace {

// Shared by every window of the process, as the loop's pace is.
int g_tickTotal = 0;
int g_lastMapPointSeen = 0;

} // namespace

void MainWindow::updateDataSlotWin()
{
    if (g_tickTotal + m_loopInterval > 100) {
        g_tickTotal = 0;
        m_repaintDue = true;
    } else {
        g_tickTotal += m_loopInterval;
    }
    QSpectrumWidget *view = ui->spectralView;
    const bool expired = view->ExpireLabels();
    if (expired || m_repaintDue) {
        m_repaintDue = false;
        view->RepaintInGuiThread();
    }
    if (m_scanActive > 0 && m_latestMapPoint != g_lastMapPointSeen) {
        view->resultMap.RebuildImage(1);
        view->RepaintInGuiThread();
        g_lastMapPointSeen = m_latestMapPoint;
    }
    if (m_chartReplotDue) {
        m_chartReplotDue = false;
        ui->measureGraph->replot(QCustomPlot::rpQueuedReplot);
    }
    if (m_mode == 2)
        SetInfoText(15, QString::number(m_scanVariation), false, 0);
    m_soundQueue.PlayNext();
    CTimerSource::Current().SingleShot(m_loopInterval, this, [this] { updateDataSlotWin(); });
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    SetSleepMode(0, 0);
    QMainWindow::mouseMoveEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing drops the measurement on show as a start would: an unsaved
    // one is asked about first, and Cancel keeps the window open.
    if (!CheckUnsavedMeasurement(EReplacedBy::Close)) {
        event->ignore();
        return;
    }
    LeaveDeviceRunForClose();
    if (m_workThread)
        m_workThread->Stop(50, 5000);
    QMainWindow::closeEvent(event);
}

void MainWindow::LeaveDeviceRunForClose()
{
    // The device measures on its own: told to stop as at the operator's
    // disconnect, or it would measure on for nobody. Looked at only after
    // the question, during which the device may have begun a run.
    StopDeviceWork();
    // On its way before the window and its link are gone.
    if (m_link.Up())
        m_client.Socket()->flush();
    // A batch ends as at a disconnect: the job decides whether the run cut
    // off is kept. Nothing is told: the operator closed the window.
    const bool keep = m_batchJob.Disconnect() == CBatchJob::EAction::Outside;
    if (EndInterruptedMeasurement(keep) && m_link.Up())
        m_declinedRun.Declined(); // the rest of the run is not taken
    EndBatchMode();
}

void MainWindow::SaveWindowState()
{
    const QByteArray state = saveState(0).toBase64();
    m_conf.SetValue(QStringLiteral("WindowData"), QString::fromLatin1(state), true);
    m_conf.SaveWindowPos(this, QStringLiteral("main"));
}

MainWindow::~MainWindow()
{
    // A second window set nothing up (its settings are another's).
    if (!m_secondWindow)
        SaveWindowState();
    if (m_workThread)
        m_workThread->Stop(1000, 10000);
    // The template record goes before the configuration that points to it,
    // the result model before the window that shows it.
    m_conf.currentTemplate = nullptr;
    if (m_statistics)
        m_statistics->SetModel(nullptr);
    // The form's widgets go with the window; the form object itself first,
    // before the members it was built beside.
    delete ui;
    ui = nullptr;
}
