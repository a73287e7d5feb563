// Starting and stopping a measurement, and the operator's measurement
// modifiers. The device measures on its own; the window only asks it to
// start or stop and names the measurement.
#include "app/mainwindow.h"

#include "app/measuremodifiers.h"
#include "dialogs/sortselectdlg.h"
#include "link/devicepackage.h"
#include "ui_mainwindow.h"
#include "view/spectrumwidget.h"

#include <QComboBox>
#include <QDateTime>

void MainWindow::on_actionStart_triggered(bool checked)
{
    // Without a device the action only falls back; the writers would
    // refuse with a warning each, which is not wanted here.
    if (!m_link.Up()) {
        ui->actionStart->setChecked(false);
        return;
    }
    // Inside a batch the toggle holds the job and goes on with it, as the
    // status dialog's pause does: a job stopped here is measured again,
    // never saved as it stands.
    if (BatchRunning()) {
        HoldBatchJob(!checked);
        return;
    }
    // Checked before anything is asked. The device's own start measures
    // already, with what it was sent.
    if (checked && !m_applyingUiSync && !SelectedTemplateInForce()) {
        ui->actionStart->setChecked(false);
        return;
    }
    // Unchecked, the toggle stops the measurement on show: nothing replaces
    // it, so nothing is asked.
    if (checked && !CheckUnsavedMeasurement()) {
        // The device's own start control: the device measures already.
        if (m_applyingUiSync) {
            ui->actionStart->setChecked(false);
            DeclineDeviceRun();
        } else if (!MeasuringOnDevice()) {
            // Else the device began a run of its own while the question
            // was open: that run is on show, and the toggle says so.
            ui->actionStart->setChecked(false);
        }
        return;
    }
    // The link may have dropped while the question was open.
    if (checked && !m_link.Up()) {
        ui->actionStart->setChecked(false);
        return;
    }
    // Only a start stamps: the stop of a run keeps the stamp of its start.
    if (checked)
        m_runStamp =
            SRunStamp::At(m_templateCombo->currentText(), QDateTime::currentDateTime(), true);
    SendMeasurementStart(checked);
}

void MainWindow::DeclineDeviceRun()
{
    // What the device sent of its run while the question was open is read
    // only after the answer (the link's socket does not signal again while
    // a box is open): from here on nothing of that run may reach the
    // measurement on show, and the device is not left measuring into
    // nothing.
    m_declinedRun.Declined();
    SendDeviceControl(VSK_CTRL_STOP, 0, QString());
}

void MainWindow::DeclineRunBetweenJobs()
{
    // The batch starts its jobs itself: a run begun on the device's own
    // button between two jobs would swallow the next job's start, and its
    // end would be taken for no job. Stopped before anything of it shows.
    const bool held = m_batchJob.Held();
    DeclineDeviceRun();
    ShowWarningBox(this, QStringLiteral("WQM"),
                   held ? tr("The device began a measurement of its own while batch job %1 is "
                             "held: it was stopped, and nothing of it is kept. Go on with the "
                             "job from the batch window.")
                              .arg(m_batchRun.entry + 1)
                        : tr("The device began a measurement of its own while no batch job was "
                             "measuring: it was stopped, and nothing of it is kept. The batch "
                             "starts its jobs itself."),
                   QMessageBox::Ok);
}

bool MainWindow::DropDeclinedRunPackage(const DevicePackage &package)
{
    const CDeclinedRun::EVerdict verdict = m_declinedRun.OnPackage(package.type, package.b);
    if (verdict == CDeclinedRun::EVerdict::DropAndStop)
        SendDeviceControl(VSK_CTRL_STOP, 0, QString());
    return verdict != CDeclinedRun::EVerdict::Take;
}

void MainWindow::SendMeasurementStart(bool start)
{
    if (start)
        m_declinedRun.OwnStartAsked();
    m_shown.SetName(QString());
    UpdateWindowTitle(QString());
    SendScanParameters();
    const QString net = TemplateAutoNet();
    if (!net.isEmpty())
        SelectDetectorByName(net, 1);
    // Unchecking asks the device to stop as well, with value 0.
    SendDeviceControl(VSK_CTRL_START, start ? 1 : 0, QString());
}

void MainWindow::on_actionStop_triggered()
{
    EndBatchMode();
    SendDeviceControl(VSK_CTRL_STOP, 0, QString());
}

bool MainWindow::EndInterruptedMeasurement(bool keep)
{
    // A start asked for but never reported leaves only the action checked.
    ui->actionStart->setChecked(false);
    if (!MeasuringOnDevice())
        return false;
    ui->actionStop->setVisible(false);
    UpdateResultView(true);
    ui->spectralView->resultMap.RebuildImage(true);
    ui->spectralView->RepaintInGuiThread();
    // Closed whole, so the records that arrived can be saved and loaded.
    if (m_recordWriter.IsOpen())
        m_recordWriter.Close();
    m_shown.Ended();
    m_scanActive = 0;
    // Saved as a finished one would be; a failed save leaves the next start
    // asking before it replaces the measurement.
    if (keep)
        AutoSaveMeasurement();
    return true;
}

bool MainWindow::MeasuringOnDevice() const
{
    // A replay owns the scan-active value but is no measurement of the
    // device.
    return m_recordWriter.IsOpen() || (m_scanActive > 0 && !m_recompute.Running());
}

void MainWindow::StartActionFromDevice(bool start)
{
    on_actionStart_triggered(start);
}

void MainWindow::StopActionFromDevice()
{
    on_actionStop_triggered();
}

void MainWindow::LoadMeasureModifiers()
{
    QStringList notRestored;
    {
        CLockGuard lock(m_detector);
        MeasureModifiers::Load(m_conf, *m_detector.GetMaterials(), &notRestored);
    }
    if (!notRestored.isEmpty()) {
        ShowWarningBox(this, QStringLiteral("WQM"),
                       tr("These stored measurement modifiers are materials that the loaded "
                          "configuration numbers otherwise, so they were not restored: %1")
                           .arg(notRestored.join(QStringLiteral(", "))),
                       QMessageBox::Ok);
    }
}

void MainWindow::on_btnMdfy_clicked(bool checked)
{
    // The button shows whether a modifier hit the current result; a press
    // only opens the choice, so the toggle of the click is undone.
    ui->btnMdfy->setChecked(!checked);
    Beep(0);
    const QString doing = tr("changing the modifiers");
    if (Refused(ERefuse::Counting, doing))
        return;
    CSortSelectDlg dlg(this, this);
    QList<int> chosen;
    {
        // The table is read under its lock, but the operator chooses
        // without it: the dialog keeps ids only.
        CLockGuard lock(m_detector);
        const CMaterialMap &table = *m_detector.GetMaterials();
        chosen = MeasureModifiers::Selected(table);
        dlg.Fill(table, chosen, true, QString());
    }
    // The device may have begun a run while the choice was open.
    if (!dlg.Run(chosen) || Refused(ERefuse::Counting, doing))
        return;
    {
        // Looked up again: the table may have been reloaded meanwhile.
        CLockGuard lock(m_detector);
        MeasureModifiers::Apply(m_conf, *m_detector.GetMaterials(), chosen);
    }
    if (m_mode == 0)
        ui->btnMdfy->setChecked(m_currentDetector && m_currentDetector->IsResultModifierActive());
}
