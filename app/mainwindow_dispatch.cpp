// What the window does with each package the device sends.
#include "app/mainwindow.h"

#include "app/slotrules.h"
#include "app/soundsink.h"
#include "core/filedialogrules.h"
#include "core/timersource.h"
#include "dialogs/messagebox.h"
#include "dialogs/uiservices.h"
#include "link/linkendpoints.h"
#include "link/packagedispatcher.h"
#include "link/uisyncnames.h"
#include "ui_mainwindow.h"
#include "view/spectrumwidget.h"

#include <QActionGroup>
#include <QDataStream>
#include <QDebug>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <cstdio>

namespace {

// The last measurement index the dispatcher saw; shared by the process.
int g_lastMeasureIndex = -1;

class CWindowSink final : public CPackageSink
{
public:
    CWindowSink(MainWindow &window, const QHostAddress &sender) : m_window(window), m_sender(sender)
    {
    }
    void OnPackage(const DevicePackage &package) override { m_window.HandlePackage(package, m_sender); }

private:
    MainWindow &m_window;
    QHostAddress m_sender;
};

// Set for the length of one sync from the device.
class CSyncScope
{
public:
    explicit CSyncScope(bool &flag) : m_flag(flag), m_previous(flag) { m_flag = true; }
    ~CSyncScope() { m_flag = m_previous; }

private:
    bool &m_flag;
    bool m_previous;
};

template <typename T>
const T &PayloadOf(const DevicePackage &package)
{
    static const T empty{};
    const T *p = std::get_if<T>(&package.payload);
    return p ? *p : empty;
}

} // namespace

QString MainWindow::MeasureFilePath() const
{
    return DataFolder() + QStringLiteral("/measure.msr");
}

void MainWindow::on_receiveData()
{
    while (m_udp.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_udp.receiveDatagram();
        // The socket listens on both protocols; an IPv4 sender arrives in
        // its mapped form, which the link and SSH should not see.
        QHostAddress sender = datagram.senderAddress();
        bool isIPv4 = false;
        const quint32 ipv4 = sender.toIPv4Address(&isIPv4);
        if (isIPv4)
            sender = QHostAddress(ipv4);
        ProcessPackage(datagram.data(), sender, true);
    }
}

void MainWindow::on_receivePackageClient(QTcpSocket *server, QByteArray data)
{
    // Turned off by the operator, the connection stays open until the
    // supervision closes it; what the device still sends (the rest of a
    // stopped scan) is neither drawn nor recorded.
    if (m_link.Off())
        return;
    ProcessPackage(data, server ? server->peerAddress() : m_link.Peer(), false);
}

void MainWindow::ProcessPackage(const QByteArray &data, const QHostAddress &sender, bool datagram)
{
    // The port takes datagrams from anyone on the network; the desktop
    // listens only to the device it looked for, which answers from one of
    // the addresses discovery went to. The link's packages come over the
    // connection the window opened to that device.
    if (datagram && !m_deviceRole && !m_link.IsDeviceAddress(sender)) {
        qDebug() << "datagram from" << sender.toString() << "dropped: not a device address";
        return;
    }
    CWindowSink sink(*this, sender);
    CPackageDispatcher::Dispatch(data,
                                 datagram ? CPackageDispatcher::Channel::Datagram
                                          : CPackageDispatcher::Channel::Link,
                                 m_conf.PixelCount(), sink);
}

bool MainWindow::CheckActionByProperty(const QList<QAction *> &actions, const char *property,
                                       const QVariant &value)
{
    for (QAction *a : actions) {
        if (a->property(property) == value) {
            a->setChecked(true);
            // The choice in force, for an operator's refused one to go back to.
            if (QActionGroup *group = a->actionGroup())
                SetChoiceInForce(group, a);
            return true;
        }
    }
    return false;
}

void MainWindow::HandlePackage(const DevicePackage &package, const QHostAddress &sender)
{
    // Only a package read whole and recognised names the peer.
    m_link.SetPeer(sender);
    if (DropDeclinedRunPackage(package))
        return;
    QSpectrumWidget *view = ui->spectralView;
    const int b = package.b;
    // First: the recompute must not count on under what the report changes.
    m_recompute.OnDeviceReport(package.type, b, m_mode, m_previousMode);
    switch (package.type) {
    case VSK_PKG_DISCOVER:
        std::fputs("[GPIO] : received discovery\n", stdout);
        SendDiscoveryAnswer(VSK_PKG_DISCOVER_ANSWER, 0, QString::number(m_conf.ModelNumber()),
                            sender, nullptr);
        break;
    case VSK_PKG_DISCOVER_ANSWER:
        // The device's model number, for the about box.
        m_link.Answered(sender, PayloadOf<FilePayload>(package).text);
        SendDiscoveryDatagram(VSK_PKG_DISCOVER_CONFIRM, 0, sender);
        break;
    case VSK_PKG_CONNECTED: {
        m_link.SetAnnounced(true);
        qDebug() << "Connected: requesting infos!";
        SetLinkState(true);
        const QTcpSocket *socket = m_client.Socket();
        const bool busy = socket && socket->state() != QAbstractSocket::UnconnectedState;
        // A link come up on a connection that stands already (it outlived
        // a lost link) gets its set-up there.
        if (m_client.IsConnected())
            on_tcp_connected();
        else if (!busy)
            m_client.ConnectToHost(m_link.Peer(), CLinkEndpoints::Current().port);
        break;
    }
    case VSK_PKG_STATUS:
        if (m_link.Announced())
            SetLinkState(true);
        if (b != 0)
            view->MarkAllChanged();
        break;
    case VSK_PKG_SPECTRUM:
        HandleSpectrumPackage(package);
        break;
    case VSK_PKG_INFO_LABEL:
        HandleInfoLabelPackage(PayloadOf<InfoLabelPayload>(package), b);
        break;
    case VSK_PKG_REMOTE_PRINT: {
        const FilePayload &file = PayloadOf<FilePayload>(package);
        if (file.hasData) {
            QDataStream in(file.data);
            view->strokes.ReadFromStream(in);
        }
        PrintRemoteReport(file.text);
        break;
    }
    case VSK_PKG_INIT_FILE_REQUEST:
        SendInitFile();
        break;
    case VSK_PKG_INIT_FILE:
        m_initText = PayloadOf<FilePayload>(package).text;
        break;
    case VSK_PKG_SCREEN_CAPTURE_REQUEST:
        SendScreenCapture();
        break;
    case VSK_PKG_SCREEN_CAPTURE:
        // After the time-out told the operator to try again, nothing is offered.
        if (m_screenCaptureAnswer.Answered())
            SaveRemoteScreenCapture(sender, PayloadOf<FilePayload>(package).text);
        break;
    case VSK_PKG_VERSION_REQUEST: {
        QString text;
        m_conf.ReadTextFile(QStringLiteral("version.info"), text);
        SendFilePackage(VSK_PKG_VERSION, 0, text + QLatin1Char('\n'), nullptr);
        break;
    }
    case VSK_PKG_VERSION:
        qDebug() << "Got info!";
        m_link.SetVersion(PayloadOf<FilePayload>(package).text);
        break;
    case VSK_PKG_LABELS_REFRESH:
        view->MarkAllChanged();
        break;
    case VSK_PKG_DETECTOR: {
        QAbstractButton *button =
            m_buttons.remoteNet.FindByProperty("DETECTOR", PayloadOf<FilePayload>(package).text);
        if (button) {
            m_buttons.remoteNet.CheckExclusive(button->objectName());
            if (m_conf.PlayWinSound() != 0)
                CSoundSink::Current().Beep();
        }
        break;
    }
    case VSK_PKG_CALIBRATION_STARTED:
        SetMode(3);
        if (m_conf.PlayWinSound() != 0)
            CSoundSink::Current().Beep();
        break;
    case VSK_PKG_CALIBRATION_ENDED:
        SetMode(m_previousMode);
        if (m_conf.PlayWinSound() != 0)
            CSoundSink::Current().Beep();
        for (QPushButton *btn : {ui->btnRecal, ui->btnRecal_2, ui->btnRecal_3})
            btn->setEnabled(true);
        if (b != 0)
            PlayVoice(QStringLiteral("cal_stopped"));
        break;
    case VSK_PKG_DETECTORS: {
        qDebug() << "Got detectors!";
        const FilePayload &file = PayloadOf<FilePayload>(package);
        QStringList entries;
        if (file.hasData && DevicePackage::ReadDetectorEntries(file.data, entries))
            SetRemoteNetButtons(entries);
        break;
    }
    case VSK_PKG_START_MEASURE:
        HandleStartMeasure(PayloadOf<StartMeasurePayload>(package));
        break;
    case VSK_PKG_FINISH_MEASURE:
        HandleFinishMeasure(package.a != 0, b != 0);
        break;
    case VSK_PKG_DEVICE_CONTROL:
        HandleDeviceControl(b, PayloadOf<DeviceControlPayload>(package));
        break;
    case VSK_PKG_UISYNC:
        HandleUiSync(PayloadOf<UiSyncPayload>(package).name, package.a, b);
        break;
    case VSK_PKG_GO_HOME_QUESTION:
        if (ShowQuestionBox(
                this, QStringLiteral("WQM"),
                QStringLiteral("Please go to Home-Position first. \nMove to Home-Position now?"),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
            == QMessageBox::Yes) {
            // Asked by the device: the answer passes as the device's own.
            CSyncScope scope(m_applyingUiSync);
            ui->actionGoHome->trigger();
        }
        break;
    case VSK_PKG_MEASURE_STARTED:
        ui->actionStop->setVisible(true);
        m_scanActive = 5;
        ResetMeasurementLabels();
        PlayVoice(QStringLiteral("m_started"));
        break;
    case VSK_PKG_AREA_CHECK_STARTED:
        PlayVoice(QStringLiteral("ac_started"));
        break;
    case VSK_PKG_AREA_CHECK_FINISHED:
        if (m_batchJob.AreaCheckFinished() == CBatchJob::EAction::Step)
            ActOnBatchJob(CBatchJob::EAction::Step);
        else
            PlayVoice(QStringLiteral("ac_finished"));
        break;
    case VSK_PKG_COMMAND:
    case VSK_PKG_SET_CLOCK:
        // Nothing received from the network is ever run here: the desktop
        // sends its clock to the device, never the other way round.
        qDebug() << "command from the link not run:" << PayloadOf<FilePayload>(package).text;
        break;
    case VSK_PKG_MEASURE_PAUSED:
        ActOnBatchJob(m_batchJob.PausedOnDevice());
        ShowBatchJobState();
        PlayVoice(QStringLiteral("m_paused"));
        break;
    case VSK_PKG_MEASURE_CONTINUED:
        m_batchJob.Continued();
        ShowBatchJobState();
        PlayVoice(QStringLiteral("m_continues"));
        break;
    case VSK_PKG_ANALYSE_ON_DESKTOP:
        m_analyseOnDesktop = b;
        break;
    case VSK_PKG_SCANNER_POSITIONS: {
        const ScannerPositionsPayload &p = PayloadOf<ScannerPositionsPayload>(package);
        m_scannerPositions = {p.u1, p.u2, p.u3, p.u4, p.x1, p.y1, p.x2, p.y2, b != 0};
        break;
    }
    case VSK_PKG_WARMUP_STARTED:
        ui->actionCancel_Warmup->setEnabled(true);
        PlayVoice(QStringLiteral("wu_started"));
        break;
    case VSK_PKG_WARMUP_FINISHED:
        ui->actionCancel_Warmup->setEnabled(false);
        PlayVoice(b == 0 ? QStringLiteral("wu_finished") : QStringLiteral("wu_stopped"));
        break;
    case VSK_PKG_TEST_MODE:
        if (b == 2) {
            ui->testToolBar->show();
            if (m_mode != 2)
                SetMode(2);
            ui->actionStart_Testmode->setChecked(true);
        } else {
            ui->testToolBar->hide();
            if (m_mode == 2)
                SetMode(0);
            ui->actionStart_Testmode->setChecked(false);
        }
        break;
    default:
        // Read whole and without effect here: 18, 30, 32, 46, 47.
        break;
    }
}

void MainWindow::HandleSpectrumPackage(const DevicePackage &package)
{
    const SpectrumPayload &p = PayloadOf<SpectrumPayload>(package);
    QSpectrumWidget *view = ui->spectralView;
    const int kind = package.b;
    if (kind == VSK_SPEC_LIVE && !m_onlineSpectrum)
        return;
    if (kind == VSK_SPEC_FACTORY_REFERENCE) {
        p.ReadInto(m_conf.orgPair[1]);
        view->RepaintInGuiThread();
        return;
    }
    if (kind == VSK_SPEC_CURRENT_REFERENCE) {
        CSpectrum &reference = m_conf.refPair[1];
        p.ReadInto(reference);
        if (m_intensityPixel >= 0 && m_intensityPixel < reference.PixelCount()) {
            m_referenceLevel = int(*reference.raw.At(m_intensityPixel));
            m_recompute.ReferenceGiven();
        }
        view->RepaintInGuiThread();
        return;
    }
    const SpectrumPosition &pos = p.position;
    const bool skip = m_recompute.Running() || m_mode == 3;
    CSpectrum *record = nullptr;
    if (skip || !m_onlineSpectrum) {
        record = &m_scratch;
    } else {
        record = LiveSpectrum();
        if (!record)
            return;
    }
    {
        // The live spectrum takes the count of whatever was copied into it
        // (a short file's slot): the device's spectra have the device's.
        CLockGuard guard(record);
        record->SetPixelCount(m_conf.PixelCount());
    }
    p.ReadInto(*record);
    // A spectrum from the device is no file, whichever file it replaced.
    record->DropFile();
    if (skip)
        return;
    if (m_mode == 0)
        HighlightSpectrum(record, true, false);
    record->visible = true;
    record->color = QColor(Qt::blue);
    if (m_interfaceType != 1 && m_interfaceType != 2)
        return;
    if (kind == VSK_SPEC_MEASURED_TARGET)
        SetPendingTarget(record);
    if (ui->actionAnalyse_Measures_in_WQM->isChecked()) {
        m_batchStatus->UpdateActiveEta(pos.measureIndex);
        if (record->freeze) {
            record->UpdateEnvelope();
            m_scanVariation = int(record->ScanVariation());
        }
        EvaluateMeasuredSpectrum(record, pos.measureIndex, pos.yFrom, pos.yTo, pos.xColumn,
                                 !m_onlineSpectrum, kind != VSK_SPEC_MEASURED_TARGET, false);
    } else if (m_currentDetector) {
        if (CMaterial *material = m_currentDetector->FindMaterialById(pos.materialId)) {
            const QColor color = QColor::fromRgb(QRgb(pos.colour) | 0xFF000000u);
            material->AddCount(1);
            material->colour = color;
            view->resultMap.AddPoint(pos.materialId, color, pos.measureIndex, pos.yFrom, pos.yTo,
                                     pos.xColumn, record);
        }
    }
    if (pos.measureIndex != g_lastMeasureIndex) {
        UpdateResultView(true);
        view->resultMap.RebuildImage(true);
        g_lastMeasureIndex = pos.measureIndex;
    }
    m_repaintDue = true;
}

void MainWindow::HandleStartMeasure(const StartMeasurePayload &p)
{
    qDebug() << "Got VSK_PKG_START_MEASURE!";
    if (m_batchJob.StartReport() == CBatchJob::EAction::Drop) {
        DeclineRunBetweenJobs();
        return;
    }
    // Every run is named by its own start and the template it measures
    // with, whoever began it; the stamp stays until its save, whatever ends
    // a batch meanwhile.
    m_runStamp.Began(m_template.Name(), QDateTime::currentDateTime());
    QSpectrumWidget *view = ui->spectralView;
    ResetResultView(false);
    QString refusal;
    if (!view->resultMap.SetArea(p.firstColumn, p.yLow, p.columns, p.yHigh, p.columnStep,
                                 &refusal))
        ShowStatusMessage(refusal, 5000);
    // The intensity pixel indexes a spectrum: a value outside the pixels
    // keeps the previous one.
    if (p.intensityPixel >= 0 && p.intensityPixel < m_conf.PixelCount())
        m_intensityPixel = p.intensityPixel;
    m_referenceLevel = p.referenceRaw;
    m_recompute.ReferenceGiven();
    m_scan.speed = p.scanSpeed;
    if (m_currentDetector) {
        m_detectorName = m_currentDetector->GetDetectorName();
        SetInfoText(18, m_detectorName, false, 0);
        SetInfoText(19, QString::number(m_scan.validation), false, 0);
        SetInfoText(20, QString::number(m_scan.lightDistance), false, 0);
    }
    CRecordHeader header;
    header.pixelCount = m_conf.PixelCount();
    header.xFirst = p.firstColumn;
    header.yLow = p.yLow;
    header.columns = p.columns;
    header.yHigh = p.yHigh;
    header.scanValidation = m_scan.validation;
    header.lightD = m_scan.lightDistance;
    header.lowLimit = m_scan.lowLightLimit;
    header.overflowLimit = m_scan.highLightLimit;
    header.signalQuality = m_scan.useSignalQuality ? m_scan.signalQuality : -1;
    header.stepX = p.columnStep;
    header.referenceLevel = p.referenceRaw;
    header.intensityPixel = p.intensityPixel;
    header.scanSpeed = p.scanSpeed;
    const bool opened = m_recordWriter.Open(MeasureFilePath(), header);
    if (!opened)
        qWarning() << "cannot open the recording file" << MeasureFilePath();
    // A new measurement starts without pins: the scratch side file left by
    // the last one would show its pins on it.
    view->resultMap.ClearPins();
    // The device is measuring: said in the status bar, not in a box.
    const QString pinWords =
        WriteMapPins({CShownMeasurement::SideFile(MeasureFilePath())}, false);
    if (!pinWords.isEmpty())
        ShowStatusMessage(pinWords, 10000);
    m_shown.Started(opened);
    m_shown.SetTemplate(m_template.Name());
    // Also a run the device began on its own: the title names what is on
    // show.
    UpdateWindowTitle(QString());
    m_scanActive = 5;
}

void MainWindow::HandleFinishMeasure(bool recalibration, bool finished)
{
    qDebug() << "Got VSK_PKG_FINISH_MEASURE!";
    ui->actionStop->setVisible(false);
    // Nothing measures any more; a batch's next job checks it again.
    ui->actionStart->setChecked(false);
    UpdateResultView(true);
    ui->spectralView->resultMap.RebuildImage(true);
    ui->spectralView->RepaintInGuiThread();
    if (m_recordWriter.IsOpen())
        m_recordWriter.Close();
    m_shown.Ended();
    ui->actionCancel_Warmup->setEnabled(false);
    m_scanActive = 0;
    // Inside a batch only a job's own end is a measurement: the end of a
    // job stopped for a hold is neither saved nor a step of the batch, also
    // when it comes after the batch has ended.
    const CBatchJob::EAction job = m_batchJob.FinishReport(finished);
    // The counts on show are a recompute's, not this run's: a stray end
    // report saves none of them.
    if ((job == CBatchJob::EAction::Outside || job == CBatchJob::EAction::Save)
        && !m_recompute.CountsOnShow())
        AutoSaveMeasurement();
    if (recalibration)
        PlayVoice(finished ? QStringLiteral("re_finished") : QStringLiteral("re_stopped"));
    else
        PlayVoice(finished ? QStringLiteral("m_finished") : QStringLiteral("m_stopped"));
    ActOnBatchJob(job);
    ShowBatchJobState();
}

void MainWindow::HandleDeviceControl(int command, const DeviceControlPayload &p)
{
    qDebug() << "Got VSK_PKG_DEVICE_CONTROL!";
    CSyncScope scope(m_applyingUiSync);
    if (command == VSK_CTRL_WARMUP_TIME)
        CheckActionByProperty(m_actionGroups.warmUp->actions(), "time", p.value);
    else if (command == VSK_CTRL_COOLDOWN_TIME)
        CheckActionByProperty(m_actionGroups.coolDown->actions(), "time", p.value);
    else if (command == VSK_CTRL_BLINK_PERIOD)
        CheckActionByProperty(m_actionGroups.laserBlink->actions(), "time", p.value);
    // During a scan only start, stop, receipt and laser go on.
    if (m_scanActive > 0 && (command < 0 || command > 31 || !((0x42C >> command) & 1)))
        return;
    if (command > 10)
        return;
    switch (command) {
    case VSK_CTRL_GO_HOME:
        on_actionGoHome_triggered();
        break;
    case VSK_CTRL_START:
        StartActionFromDevice(p.value == 1);
        break;
    case VSK_CTRL_STOP:
        StopActionFromDevice();
        break;
    case VSK_CTRL_REFRESH:
        RefreshMeasurement();
        break;
    case VSK_CTRL_POWER_OFF:
        m_hardware->PowerOff();
        break;
    case VSK_CTRL_ENABLE_MOTOR:
        ui->actionEnableMotor->setChecked(p.value != 0);
        break;
    case VSK_CTRL_SCANNING:
        ui->actionScanOn->setChecked(p.value != 0);
        break;
    case VSK_CTRL_LASER:
        ui->actionToggle_Laser->setChecked(p.value != 0);
        break;
    default:
        break;
    }
}

void MainWindow::HandleUiSync(QString name, int value, int operation)
{
    qDebug() << "Got VSK_PKG_UISYNC!";
    // Only what the two ends keep in step: any other name would reach
    // every action and widget of the window.
    if (!CUiSyncNames::IsSynced(name)) {
        qDebug() << "UI sync of" << name << "ignored: not a synced name";
        return;
    }
    if (name == QLatin1String("bottomBar"))
        name = QStringLiteral("bottomBar2");
    if (name == QLatin1String("bottomBar2")) {
        if (operation == VSK_UI_SHOW) {
            const bool analyse = ui->actionAnalyse_Measures_in_WQM->isChecked();
            ui->bottomBar2->setVisible(!analyse);
            ui->bottomBar->setVisible(analyse);
            return;
        }
        if (operation == VSK_UI_HIDE) {
            ui->bottomBar2->hide();
            ui->bottomBar->hide();
            return;
        }
    }
    QWidget *widget = name.isEmpty() ? nullptr : ui->centralWidget->findChild<QWidget *>(name);
    QString actionName = name;
    actionName.replace(QStringLiteral("btn"), QStringLiteral("action"));
    QAction *action = actionName.isEmpty() ? nullptr : findChild<QAction *>(actionName);
    if ((!widget && !action) || operation < 0 || operation > VSK_UI_TRIGGER)
        return;
    auto *button = qobject_cast<QAbstractButton *>(widget);
    // The slots run as the device ran them, without sending the sync back.
    CSyncScope scope(m_applyingUiSync);
    switch (operation) {
    case VSK_UI_SHOW:
        if (widget)
            widget->show();
        if (action)
            action->setVisible(true);
        break;
    case VSK_UI_HIDE:
        if (widget)
            widget->hide();
        if (action)
            action->setVisible(false);
        break;
    case VSK_UI_CHECK:
        if (button)
            button->setChecked(true);
        if (action)
            action->setChecked(true);
        break;
    case VSK_UI_UNCHECK:
        if (button)
            button->setChecked(false);
        if (action)
            action->setChecked(false);
        break;
    case VSK_UI_TRIGGER:
        if (!action)
            break;
        // The slot runs with the sender's state and the action keeps it.
        // Done by hand: trigger() cannot uncheck the checked action of an
        // exclusive group (the map tools), so it would run with true.
        if (value == 0 || value == 1) {
            action->setChecked(value == 1);
            emit action->triggered(value == 1);
        } else {
            action->trigger();
        }
        break;
    default:
        break;
    }
}

void MainWindow::HandleInfoLabelPackage(const InfoLabelPayload &label, int operation)
{
    const int id = label.id;
    const int timeout = label.timeoutMs > 0 ? label.timeoutMs + 1 : label.timeoutMs;
    bool take = false;
    switch (id) {
    case 5:
    case 13:
    case 15:
    case 17:
        take = false;
        break;
    case 6:
    case 10:
        take = true;
        break;
    case 9:
    case 14:
    case 16:
        take = m_interfaceType == 1 || m_mode == 3;
        break;
    default:
        if (ui->actionAnalyse_Measures_in_WQM->isChecked() && m_mode != 2)
            take = false;
        else
            take = id == 24 || m_interfaceType == 1 || m_mode == 3;
        break;
    }
    if (!take)
        return;
    QSpectrumWidget *view = ui->spectralView;
    if (operation <= 2) {
        view->SetInfoText(id, label.text, label.repaint != 0, timeout);
    } else if (operation == VSK_LABEL_SHOW) {
        view->SetActive(id, true);
    } else if (operation == VSK_LABEL_HIDE) {
        view->SetActive(id, false);
    }
}

void MainWindow::ResetMeasurementLabels()
{
    if (CSpectrum *target = TargetSpectrum(true)) {
        target->visible = false;
        target->Clear(0, 0.0f);
        // A slot emptied for the run no longer shows the file it held.
        ShowEmptySlotCaption(target);
        FollowShownSlots(AverageSpectrum(), m_slotList);
        ui->spectralView->RepaintInGuiThread();
    }
    for (int id : {1, 2, 4, 8, 7, 9, 5, 15, 3, 17, 21, 18, 19, 20})
        SetInfoText(id, id == 4 ? QStringLiteral("0") : QString(), false, 0);
    SetInfoText(6, QString(), true, 0);
}

void MainWindow::SetRemoteNetButtons(const QStringList &entries)
{
    for (const QString &entry : entries) {
        const QStringList fields = entry.split(QLatin1Char('|'));
        if (fields.size() < 3)
            continue; // an entry without all three fields names nothing
        QString name = fields[0];
        name.replace(QStringLiteral("btnNet"), QStringLiteral("btnRemoteNet"));
        // Looked up without entering names from the network in the registry.
        QAbstractButton *button =
            m_buttons.remoteNet.FindByProperty(QStringLiteral("objectName"), name);
        if (!button)
            continue;
        button->setText(fields[1]);
        button->setToolTip(tr("Switch Net on Device to: ") + fields[1]);
        button->setProperty("DETECTOR", fields[2]);
    }
}

void MainWindow::SaveRemoteScreenCapture(const QHostAddress &address, const QString &devicePath)
{
    // The device names no picture when its capture could not be saved.
    if (devicePath.isEmpty()) {
        ShowWarningBox(this, QStringLiteral("WQM"),
                       tr("The device could not take the screenshot: no picture came. Please "
                          "try again."),
                       QMessageBox::Ok);
        return;
    }
    const QString file = CUiServices::Current().SaveFilePath(
        this, QStringLiteral("Save Screencapture"),
        CFileDialogRules::StartFolder(QString(), DataFolder()),
        QStringLiteral("Png-Image (*.PNG)"));
    if (file.isEmpty())
        return;
    m_uploader.DownloadFile(file, devicePath, address.toString(), QStringLiteral("root"),
                            QString());
}
