// Actions and buttons that tell the device what the operator did: device
// controls, requests and the syncs that make the device trigger its own
// action of the same name. Every package goes through the writers and so
// through their link tests.
#include "app/mainwindow.h"

#include "app/soundsink.h"
#include "core/timersource.h"
#include "dialogs/messagebox.h"
#include "ui_mainwindow.h"

#include <QAbstractButton>
#include <QActionGroup>

namespace {

// How long the device may take to answer a screenshot request.
constexpr int kScreenCaptureTimeoutMs = 30000;

// Puts the group back to its choice in force (kept by the window's build,
// the device's reports and the choices that stood); returns it.
QAction *RestoreChoice(QActionGroup *group)
{
    QAction *kept = ChoiceInForce(group);
    if (kept)
        kept->setChecked(true);
    else if (QAction *chosen = group->checkedAction())
        chosen->setChecked(false);
    return kept;
}

// The head tools back to the tool in force; of the buttons only the
// chosen tool's own can have changed, by its click.
void RestoreHeadTool(CNamedButtonGroup &head, QAction *chosen)
{
    const bool inForce = RestoreChoice(chosen->actionGroup()) == chosen;
    QString name = chosen->objectName();
    if (QAbstractButton *own =
            head.Button(name.replace(QStringLiteral("action"), QStringLiteral("btn"))))
        own->setChecked(inForce);
}

} // namespace

// --- Device controls ---

// The device's motor, scanning, laser and times are what a run measures
// with: the operator's switches wait for it, the device's own syncs pass,
// and a refused switch shows the state in force.
void MainWindow::on_actionGoHome_triggered()
{
    if (Refused(ERefuse::Device, tr("moving the scanner")))
        return;
    SendDeviceControl(VSK_CTRL_GO_HOME, 0, QString());
}

void MainWindow::on_actionEnableMotor_triggered(bool checked)
{
    if (Refused(ERefuse::Device, tr("switching the motor"),
                [&] { ui->actionEnableMotor->setChecked(!checked); }))
        return;
    Beep(0);
    SendDeviceControl(VSK_CTRL_ENABLE_MOTOR, checked ? 1 : 0, QString());
}

void MainWindow::on_actionScanOn_triggered(bool checked)
{
    if (Refused(ERefuse::Device, tr("switching the scanning"),
                [&] { ui->actionScanOn->setChecked(!checked); }))
        return;
    SendDeviceControl(VSK_CTRL_SCANNING, checked ? 1 : 0, QString());
}

void MainWindow::on_actionPower_triggered()
{
    SendDeviceControl(VSK_CTRL_POWER_OFF, 0, QString());
}

void MainWindow::on_actionToggle_Laser_triggered(bool checked)
{
    if (Refused(ERefuse::Device, tr("switching the laser"),
                [&] { ui->actionToggle_Laser->setChecked(!checked); }))
        return;
    SendDeviceControl(VSK_CTRL_LASER, checked ? 1 : 0, QString());
}

// The time groups' choices reach the device only once the window stands:
// nothing chosen while it is built is the operator's choice.
bool MainWindow::TimeChoiceStands(QAction *action, const QString &doing)
{
    QActionGroup *group = action ? action->actionGroup() : nullptr;
    if (!m_windowReady || !group
        || Refused(ERefuse::Device, doing, [group] { RestoreChoice(group); }))
        return false;
    SetChoiceInForce(group, action);
    return true;
}

void MainWindow::on_WarmUpTimeTriggered(QAction *action)
{
    if (TimeChoiceStands(action, tr("changing the warm-up time")))
        SendDeviceControl(VSK_CTRL_SET_WARMUP_TIME, action->property("time").toInt(), QString());
}

void MainWindow::on_CoolDownTimeTriggered(QAction *action)
{
    if (TimeChoiceStands(action, tr("changing the cool-down time")))
        SendDeviceControl(VSK_CTRL_SET_COOLDOWN_TIME, action->property("time").toInt(), QString());
}

void MainWindow::on_LaserFreqTimeTriggered(QAction *action)
{
    if (TimeChoiceStands(action, tr("changing the laser blinking")))
        SendDeviceControl(VSK_CTRL_SET_BLINK_PERIOD, action->property("time").toInt(), QString());
}

void MainWindow::on_actionCancel_Warmup_triggered()
{
    SendDeviceControl(VSK_CTRL_CANCEL_WARMUP, 0, QString());
}

void MainWindow::on_actionNext_Template_triggered()
{
    // Within an area-check batch "next" is the batch's next step; otherwise
    // it stops what the device does, and a batch's job ends with what it
    // measured, also one held by a pause. A job whose template was not
    // found has nothing on the device: the batch skips it.
    if (m_batchJob.State() == CBatchJob::EState::Missing) {
        ActOnBatchJob(m_batchJob.Next());
        ShowBatchJobState();
    } else if (AreaCheckRunning()) {
        SendDeviceControl(VSK_CTRL_AREA, 1, QString());
    } else if (!BatchRunning()) {
        SendDeviceControl(VSK_CTRL_STOP, 0, QString());
    } else {
        ActOnBatchJob(m_batchJob.Next());
        ShowBatchJobState();
    }
}

void MainWindow::on_actionStart_Testmode_triggered(bool checked)
{
    // The test mode changes how the device measures; the action shows the
    // mode in force while the refusal is on screen.
    if (Refused(ERefuse::Device, tr("switching the test mode"),
                [&] { ui->actionStart_Testmode->setChecked(!checked); }))
        return;
    SendDeviceControl(VSK_CTRL_TEST_MODE, checked ? 1 : 0, QString());
}

void MainWindow::on_actionCheckScanArea_triggered()
{
    // Its area would replace the one the device measures; an area-check
    // batch sends its own through SendAreaCheck.
    if (Refused(ERefuse::Counting, tr("checking the scan area")))
        return;
    SendAreaCheck();
}

void MainWindow::SendAreaCheck()
{
    SendScanParameters();
    SendDeviceControl(VSK_CTRL_AREA, 0, QString());
}

void MainWindow::on_actionStart_Calibration_triggered()
{
    // Its mode drops the run's spectra from the recording.
    if (Refused(ERefuse::Counting, tr("starting a calibration")))
        return;
    StartCalibration(false);
}

void MainWindow::on_actionRecalibrationAtHome_triggered()
{
    if (Refused(ERefuse::Counting, tr("starting a calibration")))
        return;
    StartCalibration(true);
}

// --- Requests ---

void MainWindow::on_actionCapture_Screen_triggered()
{
    if (!CheckDeviceConnected(true))
        return;
    if (m_conf.PlayWinSound() != 0)
        CSoundSink::Current().Beep();
    if (!SendRequest(VSK_PKG_SCREEN_CAPTURE_REQUEST, 0))
        return;
    // A device that never answers is told, not waited for without end.
    const int ticket = m_screenCaptureAnswer.Asked();
    CTimerSource::Current().SingleShot(kScreenCaptureTimeoutMs, this, [this, ticket] {
        if (!m_screenCaptureAnswer.TimedOut(ticket))
            return;
        ShowWarningBox(this, QStringLiteral("WQM"),
                       tr("The device did not send the screenshot within %1 seconds. Please "
                          "try again.")
                           .arg(kScreenCaptureTimeoutMs / 1000),
                       QMessageBox::Ok);
    });
}

void MainWindow::on_actionAnalyse_Measures_in_WQM_triggered(bool checked)
{
    // Part of a run counted here, part on the device, would be neither.
    if (CountingNow()) {
        ui->actionAnalyse_Measures_in_WQM->setChecked(!checked);
        Refused(ERefuse::Counting, tr("switching where the measurements are identified"));
        return;
    }
    SendRequest(VSK_PKG_ANALYSE_ON_DESKTOP, checked ? 1 : 2);
    if (m_interfaceType == 1) {
        ui->bottomBar2->setVisible(!checked);
        ui->bottomBar->setVisible(checked);
    }
}

void MainWindow::on_actionDisable_SP_Sound_triggered(bool checked)
{
    SendRequest(VSK_PKG_SP_SOUND, checked ? 1 : 0);
}

void MainWindow::RemoteNetButtonClicked(QWidget *widget)
{
    if (!widget)
        return;
    // The button shows the device's net only once the device reports it.
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setChecked(false);
    // The device identifies its run with the net in force.
    if (Refused(ERefuse::Counting, tr("changing the device's net")))
        return;
    if (CheckDeviceConnected(true))
        SendFilePackage(VSK_PKG_SELECT_NET, 0, widget->property("DETECTOR").toString(), nullptr);
}

void MainWindow::on_actionSet_Online_Mode_toggled(bool checked)
{
    Beep(0);
    m_onlineMode = checked;
}

// --- Forwarded to the device's action of the same name ---

// The laser and the measuring head are the device's: the operator's choice
// between them waits for a run, and the tools go back to the one in force.
void MainWindow::on_actionLaser_triggered(bool checked)
{
    if (Refused(ERefuse::Device, tr("switching between laser and measuring head"),
                [this] { RestoreHeadTool(m_buttons.head, ui->actionLaser); }))
        return;
    Beep(0);
    m_buttons.head.CheckExclusive(checked ? QStringLiteral("btnLaser") : QString());
    ui->actionShowLiveSpectrum->setChecked(false);
    on_actionShowLiveSpectrum_triggered(false);
    SendUiSync(QStringLiteral("actionLaser"), true, checked ? 1 : 0);
}

void MainWindow::on_actionMesskopf_triggered(bool checked)
{
    if (Refused(ERefuse::Device, tr("switching between laser and measuring head"),
                [this] { RestoreHeadTool(m_buttons.head, ui->actionMesskopf); }))
        return;
    Beep(0);
    m_buttons.head.CheckExclusive(checked ? QStringLiteral("btnMesskopf") : QString());
    SendUiSync(QStringLiteral("actionMesskopf"), true, checked ? 1 : 0);
    // The measuring head shows what it sees: live spectrum and online data.
    ui->actionShowLiveSpectrum->setChecked(true);
    on_actionShowLiveSpectrum_triggered(true);
    ui->actionGet_Online_Spectrum->setChecked(true);
    on_actionGet_Online_Spectrum_triggered(true);
}

void MainWindow::on_actionZoom_Spectrum_triggered(bool checked)
{
    Beep(0);
    if (checked)
        SetValueRanges(m_displayMax / 10, 0.1f, true);
    else
        SetValueRanges(m_displayMax, 1.0f, false);
    SendUiSync(QStringLiteral("actionZoom_Spectrum"), true, checked ? 1 : 0);
}

void MainWindow::on_actionFreeze_Spectrum_triggered(bool checked)
{
    Beep(0);
    if (CSpectrum *live = LiveSpectrum()) {
        if (checked)
            live->ResetEnvelope();
        live->freeze = checked;
    }
    // The spectrum mode freezes only here.
    if (m_mode == 1)
        return;
    SendUiSync(QStringLiteral("actionFreeze_Spectrum"), true, checked ? 1 : 0);
}

// Actions without a local part: the sync names the device's action and
// carries no value. These test commands (moves, gain, scan count,
// calibrations and its reference spectrum) change how the device measures:
// not under a run.
void MainWindow::ForwardTestCommand(const QString &name, const QString &doing)
{
    if (Refused(ERefuse::Device, doing))
        return;
    Beep(0);
    SendUiSync(name, false, 0);
}

void MainWindow::on_actionMoveToTopLeft_triggered()
{
    ForwardTestCommand(QStringLiteral("actionMoveToTopLeft"), tr("moving the scanner"));
}

void MainWindow::on_actionMoveToBottomRight_triggered()
{
    ForwardTestCommand(QStringLiteral("actionMoveToBottomRight"), tr("moving the scanner"));
}

void MainWindow::on_actionMoveToTopRight_triggered()
{
    ForwardTestCommand(QStringLiteral("actionMoveToTopRight"), tr("moving the scanner"));
}

void MainWindow::on_actionMoveToBottomLeft_triggered()
{
    ForwardTestCommand(QStringLiteral("actionMoveToBottomLeft"), tr("moving the scanner"));
}

void MainWindow::on_actionMoveToCenter_triggered()
{
    ForwardTestCommand(QStringLiteral("actionMoveToCenter"), tr("moving the scanner"));
}

// The two calibrations go by each other's names on the device.
void MainWindow::on_actionStart_Laser_Calibration_triggered()
{
    ForwardTestCommand(QStringLiteral("actionStart_Offset_Calibration"),
                       tr("starting a calibration"));
}

void MainWindow::on_actionStart_Offset_Calibration_triggered()
{
    ForwardTestCommand(QStringLiteral("actionStart_Laser_Calibration"),
                       tr("starting a calibration"));
}

void MainWindow::on_actionSet_Gain_Min_Max_triggered()
{
    ForwardTestCommand(QStringLiteral("actionSet_Gain_Min_Max"), tr("changing the gain"));
}

void MainWindow::on_actionSet_Gain_50_triggered()
{
    ForwardTestCommand(QStringLiteral("actionSet_Gain_50"), tr("changing the gain"));
}

void MainWindow::on_actionScan_Count_Up_triggered()
{
    ForwardTestCommand(QStringLiteral("actionScan_Count_Up"), tr("changing the scan count"));
}

void MainWindow::on_actionScan_Count_Down_triggered()
{
    ForwardTestCommand(QStringLiteral("actionScan_Count_Down"), tr("changing the scan count"));
}

void MainWindow::on_actionSet_Gain_Up_triggered()
{
    ForwardTestCommand(QStringLiteral("actionSet_Gain_Up"), tr("changing the gain"));
}

void MainWindow::on_actionSet_Gain_Down_triggered()
{
    ForwardTestCommand(QStringLiteral("actionSet_Gain_Down"), tr("changing the gain"));
}

void MainWindow::on_actionSetOrgSpec_triggered()
{
    ForwardTestCommand(QStringLiteral("actionSetOrgSpec"), tr("setting the reference spectrum"));
}
