// Operating modes, interface types and the calibration display.
#include "app/calibrationdisplay.h"
#include "app/mainwindow.h"

#include "app/soundsink.h"
#include "core/timersource.h"
#include "link/devicepackage.h"
#include "ui_mainwindow.h"
#include "view/spectrumwidget.h"

namespace {

// Milliseconds that SetMode waits between the common bar changes and the layout of the new mode.
// The work thread stays locked meanwhile.
constexpr int kModeSwitchPauseMs = 500;

} // namespace

void MainWindow::on_btnSpecMode_clicked()
{
    Beep(0);
    SetMode(1);
}

void MainWindow::on_btnMeasureMode_clicked()
{
    Beep(0);
    SetMode(0);
}

void MainWindow::on_btnMeasureMode_2_clicked()
{
    Beep(0);
    SetMode(0);
}

void MainWindow::on_actionTest_mode_triggered()
{
    Beep(0);
    SetMode(2);
}

void MainWindow::on_actionDebug_triggered()
{
    // Toggles between modes 0 and 2 only; in modes 1 and 3 the action does nothing.
    if (m_mode == 0)
        SetMode(2);
    else if (m_mode == 2)
        SetMode(0);
}

void MainWindow::on_actionMonitorMode_triggered(bool checked)
{
    // The window's own Beep has an empty body, so this sound goes straight to the sink, and only
    // if the setting asks for it.
    if (m_conf.PlayWinSound() != 0)
        CSoundSink::Current().Beep();
    if (checked) {
        SetInterfaceType(1);
        ui->mainToolBar->show();
    } else {
        SetInterfaceType(2);
    }
}

// Both lower limits are fixed at 0; callers choose the upper ends only.
void MainWindow::SetValueRanges(int rawHigh, float normHigh, bool keep)
{
    ui->spectralView->SetValueRange(0, rawHigh, 0.0f, normHigh, keep);
}

void MainWindow::SetMode(int mode)
{
    // Held until the last line, across the pause and the whole layout change. An early return
    // added in between would leave the work thread locked.
    LockWorkThread(true);
    // Both modes are set before the layout runs, because ApplyModeLayout decides by the mode being
    // left. Setting the current mode again makes both equal, and the mode before it is forgotten.
    m_previousMode = m_mode;
    m_mode = mode;
    // Fetched before the slot spectra are detached below; mode 0 may still copy this spectrum into
    // the working one.
    CSpectrum *selected = SelectedSpectrum();
    on_btnSelectColors_clicked(false);

    if (mode == 1) {
        ui->specToolBar->show();
        // With a NetDir set, its toolbar is offered. Without one, the definition is fetched from
        // the device, but only if none is loaded yet, and the configuration is loaded only if the
        // fetch succeeds.
        if (!m_conf.Setting(EKey::NetDir).toString().isEmpty())
            ui->deviceConfigToolBar->show();
        else if (!m_detector.loaded && FetchDefinitionFromDevice())
            LoadDeviceConfiguration();
    } else {
        // Undoes what mode 1 sets up: the slots and the average spectrum leave the display list,
        // and the working spectrum is entered anew.
        DetachSlotSpectra();
        m_conf.Remove(&AverageSpectrum());
        m_conf.Remove(m_conf.workingSpectrum);
        m_conf.Add(m_conf.workingSpectrum);
        SendRequest(VSK_PKG_LABELS_REFRESH, 0);
        // Hidden for modes 0, 2 and 3 alike; the loop further down brings the measure, map and
        // marker bars back for mode 0.
        for (QToolBar *bar : {ui->specToolBar, ui->measureToolBar, ui->mapToolBar,
                              ui->markerToolBar, ui->deviceConfigToolBar})
            bar->hide();
    }
    for (QAction *a : {ui->actionAddPinBlue, ui->actionAddPinGreen, ui->actionAddPinRed,
                       ui->actionGroup_Polymers, ui->actionUngroup_Polymers})
        a->setVisible(mode == 0);
    for (QToolBar *bar : {ui->measureToolBar, ui->mapToolBar, ui->markerToolBar,
                          ui->measureCtlToolBar, ui->MeasureTemplateToolbar})
        bar->setVisible(mode == 0);
    ui->specToolBar2->setVisible(mode == 0);
    ui->actionCheckScanArea->setVisible(mode == 0);
    // Mode 2 hides this bar in its layout. SetInterfaceType may change it again once SetMode has
    // returned.
    if (mode != 2)
        ui->bottomBar->show();

    CTimerSource::Current().Sleep(kModeSwitchPauseMs);
    // Cleared on each switch; only the layout of mode 2 sets it again.
    m_testDisplay = false;

    // A common starting state for the labels, which the layout then corrects: mode 2 hides 17 and
    // 21 and shows 24, mode 3 hides 15, 5, 17 and 21. It must therefore come before
    // ApplyModeLayout.
    for (int id : {15, 17, 21, 5})
        ShowInfoLabel(id, true);
    for (int id : {24, 16})
        ShowInfoLabel(id, false);
    QSpectrumWidget *view = ui->spectralView;
    view->statusIndicator = QSpectrumWidget::NoStatus;
    ui->btnRefresh->hide();
    ui->remotePages->setCurrentIndex(0);

    ApplyModeLayout(mode, selected);
    repaint();
    LockWorkThread(false);
}

// Expects SetMode to have set m_previousMode and the common state of bars and labels; each case
// changes only what differs from that. An unknown mode changes nothing here.
void MainWindow::ApplyModeLayout(int mode, CSpectrum *selected)
{
    QSpectrumWidget *view = ui->spectralView;
    CSpectrum *working = m_conf.workingSpectrum;
    // The second spectrum of each pair. They are visible in mode 3 only, where the working
    // spectrum is hidden instead.
    CSpectrum *references[2] = {&m_conf.refPair[1], &m_conf.orgPair[1]};
    auto setReferencesVisible = [&references](bool visible) {
        for (CSpectrum *s : references)
            s->visible = visible;
    };
    // Used by modes 0 and 1. Modes 2 and 3 show raw values whatever the button says.
    const int rawOrNormalized =
        ui->btnScaleNet->isChecked() ? QSpectrumWidget::RawValues : QSpectrumWidget::NormalizedValues;
    const bool pixelScale = m_conf.ShowPixelScala() != 0;

    switch (mode) {
    case 0:
        // Only visible curves give up their width: the hidden references keep
        // theirs for the recalibration page.
        m_conf.Highlight(working, true, false);
        view->curvePicking = false;
        SetValueRanges(m_displayMax, 1.0f, false);
        ui->bottomBtns->setCurrentIndex(0);
        ui->detectBtns->setCurrentIndex(ui->btnPls->isChecked() ? 1 : 0);
        setReferencesVisible(false);
        working->visible = true;
        ui->specBar->hide();
        ui->calBar->hide();
        ui->specToolsBar->hide();
        ui->measureToolBar->show();
        ui->mapToolBar->show();
        ui->markerToolBar->show();
        // Interface types 1 and 2 do without this bar: SetInterfaceType hides it after its SetMode
        // call.
        if (m_interfaceType == 0) {
            ui->topBar->show();
            ui->topBar->setCurrentIndex(0);
        }
        view->SetDisplayMode(rawOrNormalized);
        ShowResultLabels(true, false);
        // Coming from mode 1, the spectrum selected there becomes the working one. Without a
        // selection, or if it is the working spectrum already, nothing is copied.
        if (m_previousMode == 1 && selected && selected != working)
            working->CopyFrom(selected, true);
        view->showPixelScale = pixelScale;
        view->RepaintInGuiThread();
        ShowTable(m_conf.ShowTable() != 0, false);
        ShowMap(m_conf.ShowGraphic() != 0, false);
        if (working->freeze)
            on_actionFreeze_Spectrum_triggered(false);
        break;
    case 1: {
        ShowMap(false, false);
        ShowTable(false, false);
        view->curvePicking = true;
        SetValueRanges(m_displayMax, 1.0f, false);
        ui->bottomBtns->setCurrentIndex(0);
        ui->detectBtns->setCurrentIndex(ui->btnPls->isChecked() ? 1 : 0);
        ui->btnZoom_2->setChecked(false);
        on_actionShowLiveSpectrum_triggered(true);
        // The live spectrum goes into the first slot, when there are slots.
        if (CSpectrum *first = SlotList().empty() ? nullptr : SlotList().front()) {
            first->CopyFrom(working, true);
            if (!first->IsEmpty(true)) {
                // The stored entry is emptied and the slot shown only if the copy holds something.
                // The slot itself has been overwritten either way.
                m_conf.SetValue(QStringLiteral("last_spec_SPC_1"), QString(), true);
                first->visible = true;
            }
        }
        view->SetDisplayMode(rawOrNormalized);
        if (m_interfaceType == 0) {
            ui->topBar->show();
            ui->topBar->setCurrentIndex(1);
        }
        ui->specBar->show();
        setReferencesVisible(false);
        // Interface type 0 hides the result labels here. For the others the setting decides,
        // except after mode 3: with ShowOnlineResults at 0, coming from mode 0 hides them and
        // coming from mode 3 shows them.
        ShowResultLabels(m_interfaceType != 0
                             && (m_conf.ShowOnlineResults() >= 1 || m_previousMode == 3),
                         false);
        // Must follow ShowResultLabels: label 14 is in its list too and would be hidden again.
        for (int id : {14, 15, 17, 21})
            ShowInfoLabel(id, true);
        view->showPixelScale = pixelScale;
        // The slots go in first, then the average, and the working spectrum is taken out and added
        // after them. The evaluation waits until all are attached.
        AttachSlotSpectra();
        m_conf.Add(&AverageSpectrum());
        m_conf.Remove(working);
        m_conf.Add(working);
        ReevaluateSpectra();
        view->RepaintInGuiThread();
        break;
    }
    case 2:
        ShowMap(false, false);
        ShowTable(false, false);
        view->curvePicking = true;
        on_actionZoom_Spectrum_triggered(false);
        m_testDisplay = true;
        ui->bottomBar->hide();
        // Shown here whatever the setting says; mode 3 follows the setting, but not with interface
        // type 0.
        view->showPixelScale = true;
        view->SetDisplayMode(QSpectrumWidget::RawValues);
        working->visible = true;
        setReferencesVisible(false);
        ShowResultLabels(false, false);
        for (int id : {17, 21})
            ShowInfoLabel(id, false);
        // Labels 14 and 10 were just hidden by ShowResultLabels, so they are shown after it.
        for (int id : {14, 10, 24})
            ShowInfoLabel(id, true);
        on_actionShowLiveSpectrum_triggered(true);
        break;
    case 3:
        for (QPushButton *b : {ui->btnRecal, ui->btnRecal_2, ui->btnRecal_3})
            b->setEnabled(true);
        ShowMap(false, false);
        view->curvePicking = false;
        SetValueRanges(m_displayMax, 1.0f, false);
        ShowTable(false, false);
        on_actionShowLiveSpectrum_triggered(true);
        view->showPixelScale = m_interfaceType != 0 && pixelScale;
        for (QWidget *w : {static_cast<QWidget *>(ui->specBar), static_cast<QWidget *>(ui->calBar),
                           static_cast<QWidget *>(ui->topBar), static_cast<QWidget *>(ui->specToolsBar)})
            w->hide();
        view->SetDisplayMode(QSpectrumWidget::RawValues);
        ShowResultLabels(false, false);
        working->visible = false;
        setReferencesVisible(true);
        for (int id : {15, 5, 17, 21})
            ShowInfoLabel(id, false);
        ui->remotePages->setCurrentIndex(1);
        ui->bottomBtns->setCurrentIndex(2);
        break;
    default:
        break;
    }
}

// The type is stored before SetMode is called, because the layout and the label methods read it:
// with the old value they would show the wrong bars or send labels needlessly.
void MainWindow::SetInterfaceType(int type)
{
    m_interfaceType = type;
    const QList<QAction *> analysisActions = {
        ui->actionSave_Specsa, ui->actionShow_Average_Spectrum, ui->actionDefault, ui->action1A,
        ui->action2A, ui->actionSoundWin, ui->actionSet_minimum_NIR_Value,
        ui->actionSelect_Next_Device, ui->actionSelect_Prev_Device,
        ui->actionSave_current_Spektrum, ui->actionLoad_into_current_Spektrum,
        ui->actionCopy_current_Measure_Spec, ui->actionDel_Last_Copied_Spec,
        ui->actionButtonUpPressed, ui->actionButtonDownPressed,
        ui->actionDownload_specta_from_device, ui->actionUpload_spectra_to_device};
    const QList<QAction *> specActions = {ui->actionLoad_Specs, ui->actionCreate_spectra_table,
                                          ui->actionRecognize, ui->actionZoom,
                                          ui->actionClearSpectra};
    switch (type) {
    case 1: {
        // SetMode comes first because it shows and hides bars by mode alone; the lines after it
        // correct them for this interface type. In the opposite order it would show the bottom bar
        // again.
        SetMode(0);
        ui->topBar->hide();
        // One of the two bottom bars is visible: bottomBar when measurements are analysed here,
        // bottomBar2 otherwise.
        const bool analyse = ui->actionAnalyse_Measures_in_WQM->isChecked();
        ui->bottomBar2->setVisible(!analyse);
        ui->bottomBar->setVisible(analyse);
        ui->specBar->setCurrentIndex(1);
        ui->calBar->hide();
        ui->specBar->hide();
        ui->specToolsBar->hide();
        UpdateWindowTitle(QString());
        for (QAction *a : specActions)
            a->setVisible(false);
        // setChecked does not emit triggered, so this does not call on_actionMonitorMode_triggered
        // again.
        ui->actionMonitorMode->setChecked(true);
        ui->actionMonitorMode->setText(QStringLiteral("Switch to Analyze-Mode"));
        ui->actionMonitorMode->setToolTip(QStringLiteral("Switch to Analyze-Mode"));
        for (QAction *a : analysisActions)
            a->setVisible(false);
        ui->menuDisplay_Spectra_as->menuAction()->setVisible(false);
        ui->menuShow_Results->menuAction()->setVisible(false);
        break;
    }
    case 2:
        SetMode(1);
        ui->topBar->hide();
        ui->bottomBar2->hide();
        ui->btnRecal->hide();
        ui->bottomBar->show();
        ui->mainToolBar->show();
        ui->specBar->show();
        ui->specBar->setCurrentIndex(1);
        ui->calBar->hide();
        UpdateWindowTitle(QString());
        for (QAction *a : specActions)
            a->setVisible(true);
        for (QAction *a : analysisActions)
            a->setVisible(true);
        // The loop above has just shown both device actions with the rest; here they are limited
        // to setups that can switch the device configuration.
        ui->actionSelect_Next_Device->setVisible(m_deviceConfigSwitch);
        ui->actionSelect_Prev_Device->setVisible(m_deviceConfigSwitch);
        ui->menuDisplay_Spectra_as->menuAction()->setVisible(true);
        ui->menuShow_Results->menuAction()->setVisible(true);
        ui->menuEdit->menuAction()->setVisible(true);
        ui->actionMonitorMode->setChecked(false);
        ui->actionMonitorMode->setText(QStringLiteral("Switch to Monitor-Mode"));
        ui->actionMonitorMode->setToolTip(QStringLiteral("Switch to Monitor-Mode"));
        break;
    case 0:
        for (QToolBar *bar : {ui->mainToolBar, ui->specToolBar, ui->deviceConfigToolBar,
                              ui->connectToolBar, ui->measureCtlToolBar})
            bar->hide();
        SetMode(0);
        ui->specBar->setFixedWidth(40);
        break;
    default:
        break;
    }
}

// Returns 1 when the calibrator reported the change and 0 for another machine, which is left
// alone. CalibrationDisplay turns state and message into what to show, how long to hold it and
// whether to finish.
int MainWindow::OnStateChanged(CStateMachine *machine)
{
    if (machine != &m_calibrator)
        return 0;
    const SCalibrationDisplay show = CalibrationDisplay(m_calibrator.State(), m_calibrator.Message());
    if (show.beep)
        Beep(0);
    // A text with a pause is shown and held before the finish is handled, since FinishCalibration
    // empties label 6 and the operator could not read it.
    if (show.pauseMs > 0) {
        SetInfoText(6, show.text, true, 0);
        CTimerSource::Current().Sleep(show.pauseMs);
    }
    if (show.finish) {
        FinishCalibration();
        ui->spectralView->showBusyImage = show.busy;
        return 1;
    }
    ui->spectralView->showBusyImage = show.busy;
    // Only for states without a pause; the others have set their text above. An empty text leaves
    // the label as it is.
    if (show.pauseMs == 0 && !show.text.isEmpty())
        SetInfoText(6, show.text, true, 0);
    return 1;
}

void MainWindow::OnSpectrumMeasured(CSpectrum *)
{
}

void MainWindow::FinishCalibration()
{
    // Goes back to the mode that was left for the calibration. During this call m_previousMode
    // becomes the calibration's mode, so a return to mode 1 can tell that it comes from mode 3.
    SetMode(m_previousMode);
    m_scanActive = 0;
    // Keeps the gain the chip driver has at the end of the calibration in the settings.
    m_conf.SetSetting(EKey::AutoGainValue, m_chipDriver->GainValue());
    m_conf.workingSpectrum->Clear(0, 0.5f);
    SetInfoText(6, QString(), true, 0);
    SendRequest(VSK_PKG_CALIBRATION_ENDED, 0);
}
