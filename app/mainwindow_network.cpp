// Discovery, connection set-up and link supervision.
#include "app/mainwindow.h"

#include "app/soundsink.h"
#include "core/timersource.h"
#include "dialogs/messagebox.h"
#include "link/linkendpoints.h"
#include "ui_mainwindow.h"

#include <QDateTime>
#include <QDebug>
#include <QTcpSocket>

namespace {

constexpr int kSuperviseMs = 1000;
constexpr int kReconnectMs = 3000;
// Silence after which a connected link counts as lost.
constexpr double kSilenceSeconds = 25.0;
constexpr int kReadBufferBytes = 102400;

} // namespace

void MainWindow::SetupNetwork(int deviceRole)
{
    const CLinkEndpoints &endpoints = CLinkEndpoints::Current();
    m_deviceRole = deviceRole != 0;
    m_link.Setup(endpoints.firstDevice, endpoints.secondDevice,
                 deviceRole ? endpoints.deviceRolePeer : endpoints.firstDevice);
    m_udp.close();
    // A failed bind is not reported: discovery repeats until a device
    // answers, and answers arrive once the port is free.
    m_udp.bind(QHostAddress::Any, endpoints.port);
    if (!m_windowReady) {
        if (QTcpSocket *socket = m_client.Socket())
            socket->setReadBufferSize(kReadBufferBytes);
        connect(&m_udp, &QUdpSocket::readyRead, this, &MainWindow::on_receiveData,
                Qt::UniqueConnection);
        connect(&m_client, &CZerakClient::packedReceived, this,
                &MainWindow::on_receivePackageClient, Qt::UniqueConnection);
        connect(&m_client, &CZerakClient::connected, this, &MainWindow::on_tcp_connected,
                Qt::UniqueConnection);
        CBatchStatusDlg *status = m_batchStatus.get();
        connect(status, &CBatchStatusDlg::CancelBatchStatus, this,
                &MainWindow::on_cancel_Batch_Status, Qt::UniqueConnection);
        connect(status, &CBatchStatusDlg::PlayNext, this, &MainWindow::on_next_Batch_Status,
                Qt::UniqueConnection);
        connect(status, &CBatchStatusDlg::Pause, this, &MainWindow::on_pause_Batch_Status,
                Qt::UniqueConnection);
    }
    if (!deviceRole) {
        m_link.SetAnnounced(false);
        SendDiscovery(VSK_PKG_DISCOVER, 0, true);
    }
}

void MainWindow::SetLinkState(bool up)
{
    if (up) {
        if (m_link.GoUp())
            ui->actionConnect_Vesk->setChecked(true);
        m_linkWatch.Start();
        return;
    }
    bool tell = false;
    // The operator's own disconnect is told as such, not as a lost device.
    const bool byOperator = m_link.Off();
    if (m_link.GoDown()) {
        ui->actionConnect_Vesk->setChecked(false);
        m_buttons.remoteNet.CheckExclusive(QString());
        // A run the window declined may go on on the device while the link
        // is down: what it sends after the reconnect is not taken either.
        m_declinedRun.LinkLost();
        // A start asked for on the link gone is never reported.
        m_runStamp.asked = false;
        const bool batch = BatchActive();
        // A held job's run is neither saved nor counted, cut off or not,
        // also once the batch is over: the job decides.
        const bool keep = (byOperator ? m_batchJob.Disconnect() : m_batchJob.LinkLost())
                          == CBatchJob::EAction::Outside;
        // A batch says so in its own message; a run not kept is no
        // measurement to tell of.
        tell = EndInterruptedMeasurement(keep) && keep && !batch;
        // No job may start, or be counted as done, on a dead link.
        AbortBatch(byOperator ? tr("The device was disconnected.")
                              : tr("The link to the device was lost."));
    }
    if (m_link.BeginReconnect(true))
        reconnectSlot();
    // Told once the window has left the measurement and searches again.
    if (tell)
        ShowWarningBox(this, QStringLiteral("WQM"),
                       byOperator ? tr("The measurement was stopped because the device was "
                                       "disconnected.\nThe spectra received until then are "
                                       "kept.")
                                  : tr("The device is no longer connected: the measurement was "
                                       "interrupted.\nThe spectra received until then are kept."),
                       QMessageBox::Ok);
}

void MainWindow::StartReconnect()
{
    if (m_link.BeginReconnect(false))
        reconnectSlot();
}

void MainWindow::DropLink()
{
    m_link.StopSearching(false);
    m_udp.close();
    m_client.Close();
    SetLinkState(false);
}

void MainWindow::reconnectSlot()
{
    const quint64 loop = m_link.ReconnectLoop();
    if (!m_link.ReconnectStep(loop))
        return;
    SetupNetwork(0);
    // The next step is this loop's: once the loop has ended (the link came
    // up, the operator disconnected) or another has begun, it does nothing,
    // so a search the operator stopped stays stopped.
    CTimerSource::Current().SingleShot(kReconnectMs, this, [this, loop] {
        if (m_link.ReconnectStep(loop))
            reconnectSlot();
    });
}

void MainWindow::checkAliveSlot()
{
    // A connection still being set up is not lost: only the silence limit
    // ends it, so a slow connect gets its chance.
    const QTcpSocket *socket = m_client.Socket();
    const QAbstractSocket::SocketState state =
        socket ? socket->state() : QAbstractSocket::UnconnectedState;
    const bool settingUp = state == QAbstractSocket::HostLookupState
                           || state == QAbstractSocket::ConnectingState;
    const bool silent = m_linkWatch.ElapsedS() > kSilenceSeconds;
    bool lost = false;
    if (m_client.IsConnected() || settingUp)
        lost = silent;
    else
        lost = true;
    if (lost) {
        m_client.Close();
        SetLinkState(false);
    }
    CTimerSource::Current().SingleShot(kSuperviseMs, this, [this] { checkAliveSlot(); });
}

void MainWindow::on_tcp_connected()
{
    // A link turned off is greeted with nothing; a link already greeted is
    // not greeted twice (a second announcement on the same connection).
    if (m_link.Off() || !m_link.TakeSetUp())
        return;
    const QByteArray clock = DevicePackage::SetClockPackage(QDateTime::currentDateTime());
    m_client.Send(clock);
    SendRequest(VSK_PKG_VERSION_REQUEST, 0);
    SendRequest(VSK_PKG_SESSION_REQUEST, 0);
    SendRequest(VSK_PKG_LABELS_REFRESH, 0);
    SendFilePackage(VSK_PKG_SELECT_NET, 0, QString(), nullptr);
    for (int command : {VSK_CTRL_WARMUP_TIME, VSK_CTRL_COOLDOWN_TIME, VSK_CTRL_BLINK_PERIOD,
                        VSK_CTRL_CONNECTED})
        SendDeviceControl(command, 0, QString());
    SendRequest(VSK_PKG_TEST_MODE, 0);
}

void MainWindow::on_actionConnect_Vesk_triggered(bool checked)
{
    if (m_conf.PlayWinSound() != 0)
        CSoundSink::Current().Beep();
    if (checked) {
        SetupNetwork(0);
        return;
    }
    StopDeviceWork();
    m_link.StopSearching(true);
    m_udp.close();
    // The connection ends with the operator's act (the stop above still
    // goes out): the next Connect opens a new one, and its link gets the
    // whole set-up, however soon it comes.
    m_client.Close();
    SetLinkState(false);
}

void MainWindow::StopDeviceWork()
{
    // The device measures on its own: it is told to stop while the link can
    // still tell it, or it would measure on for nobody. An area check and a
    // plain run begun during it are each ended.
    if (!m_link.Up())
        return;
    if (AreaCheckRunning())
        SendDeviceControl(VSK_CTRL_AREA, 1, QString());
    if (MeasuringOnDevice() || ui->actionStart->isChecked())
        SendDeviceControl(VSK_CTRL_STOP, 0, QString());
}
