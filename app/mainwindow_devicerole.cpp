// The device role of the main window: the GPIO driver's start-up, the
// acquisition worker and cycle, the device keys, sleep, the automatic gain,
// the clock check and the stepper dialog. The logic lives in CDeviceCycle;
// the slots here delegate.
#include "app/mainwindow.h"
#include "app/slotrules.h"

#include "core/settingskeys.h"
#include "core/timersource.h"
#include "dialogs/screenmessage.h"
#include "dialogs/stepperctrldlg.h"
#include "dialogs/uiservices.h"
#include "ui_mainwindow.h"
#include "view/spectrumwidget.h"

#include <QCoreApplication>

namespace {

// The window as the device cycle sees it.
class CWindowDeviceHost final : public CDeviceHost
{
public:
    CWindowDeviceHost(MainWindow *window, std::function<SDeviceInputs()> inputs)
        : m_window(window), m_inputs(std::move(inputs))
    {
    }

    // Runs the function given to the constructor again on each call, so the cycle gets the
    // window's values of that moment and not those of the setup.
    SDeviceInputs DeviceInputs() override { return m_inputs(); }
    void SetInfoText(int id, const QString &text, bool repaint) override
    {
        m_window->SetInfoText(id, text, repaint, 0);
    }
    bool ExpireLabels() override { return m_window->SpectrumView()->ExpireLabels(); }
    void AutoScale() override { m_window->SpectrumView()->AutoScale(); }
    int DisplayMode() override { return m_window->SpectrumView()->GetDisplayMode(); }
    // Hands out the view's own lock by reference, the same one on_threadUpdate takes, so that the
    // cycle's writing and the window's reading of a slot exclude each other.
    CLock &PaintLock() override { return m_window->SpectrumView()->paintLock; }
    CSpectrum *TargetSpectrum() override { return m_window->TargetSpectrum(true); }
    CMaterialDetectorBase *Detector() override { return m_window->CurrentDetector(); }
    void UpdateSpectrumInfo(CSpectrum *target, const QString &text, const QString &info) override
    {
        m_window->UpdateSpectrumInfo(target, text, info);
        // The cycle has filled its target: the window follows it on the GUI
        // thread (the signal is queued).
        ThreadUpdate();
    }
    void ThreadUpdate() override { emit m_window->threadUpdate(); }
    void SendStatus() override { m_window->SendStatusDatagram(false); }
    void Beep(int ms) override { m_window->Beep(ms); }
    int ShowMessage(const QString &text, int ms) override
    {
        return CScreenMessage::ShowMessage(text, ms, 0);
    }
    // Only tells the event loop to end and then returns, so the caller still runs on for a while.
    void ExitApplication(int code) override { QCoreApplication::exit(code); }
    bool HasButtonHandler() override { return m_window->HasButtonHandler(); }
    void PassToButtonHandler(int code) override { m_window->ForwardButton(code); }
    bool ReferenceButtonChecked() override { return m_window->Form()->btnPls->isChecked(); }
    void RunKeyAction(int code) override { m_runKey(code); }

    // Must be set before the first key action: calling an empty std::function throws.
    // SetupDeviceRole fills it before the cycle gets the host.
    std::function<void(int)> m_runKey;

private:
    MainWindow *m_window;
    std::function<SDeviceInputs()> m_inputs;
};

} // namespace

// Needs m_chipDriver to exist already, since it is dereferenced here. The cycle gets plain
// pointers to the host, the driver, the hardware, the settings and the worker, so the window has
// to keep them alive as long as the cycle works with them.
void MainWindow::SetupDeviceRole()
{
    m_workThread = std::make_unique<CIRWorkThread>(this, nullptr);
    auto host = std::make_unique<CWindowDeviceHost>(this, [this] {
        SDeviceInputs in;
        in.online = m_onlineMode;
        in.circular = m_circularMode != 0;
        in.mode = m_mode;
        in.calibrationState = m_calibrator.State();
        in.analysisMode = m_analyseOnDesktop;
        in.lineBreak = m_lineSeparator != 0;
        in.referenceDetector = m_currentDetector == &m_plsDetector;
        // A negative count would wrap when made unsigned, -1 becoming 4294967295 with 32 bits; the
        // clamp turns it into 0. The full scale below is held the same way.
        in.scanCount = unsigned(qMax(0, m_measureCount));
        in.fullScale = unsigned(qMax(0, m_displayMax));
        in.pair = m_conf.refPair;
        // The address of the window's own slot, not a copy: what is written through it lands in
        // the window's spectra.
        in.acquisition = &m_spectra[6];
        return in;
    });
    // Set while the pointer still has the type of this file's own class; the field belongs to that
    // class and not to the CDeviceHost interface.
    host->m_runKey = [this](int code) { RunDeviceKeyAction(code); };
    m_deviceHost = std::move(host);
    m_deviceCycle = std::make_unique<CDeviceCycle>(m_deviceHost.get(), m_chipDriver.get(),
                                                   m_chipDriver.get(), m_hardware.get(), &m_conf,
                                                   m_workThread.get());
    // The worker and the cycle need each other: the cycle takes the worker in its constructor, so
    // the worker learns its runner only afterwards.
    m_workThread->SetRunner(m_deviceCycle.get());
    // Milliseconds between two rounds of updateDataSlot, which reads the value anew each time it
    // arms the timer.
    m_deviceCycle->loopInterval = 50;

    m_chipDriver->useConverter = UseMaxim();
    m_chipDriver->LoadPinConfig();
    m_deviceCycle->ApplyAutoGain();
}

// Needs SetupDeviceRole to have run: unlike SetSleepMode and LockWorkThread, this does not test
// for a cycle.
void MainWindow::AcquisitionCycle(bool first, bool second)
{
    m_deviceCycle->AcquisitionCycle(first, second);
}

void MainWindow::EmitThreadUpdate()
{
    m_deviceCycle->EmitThreadUpdate();
}

void MainWindow::updateDataSlot()
{
    // The timer fires once, so the loop goes on only if the cycle calls the function passed here,
    // which arms the next round.
    m_deviceCycle->RunDeviceLoop([this] {
        CTimerSource::Current().SingleShot(m_deviceCycle->loopInterval, this,
                                           [this] { updateDataSlot(); });
    });
}

void MainWindow::on_threadUpdate()
{
    // The acquisition cycle fills its target slot without the window (on
    // the worker, if it runs): the average on show follows the slots here.
    CSpectrum &average = AverageSpectrum();
    if (!average.visible)
        return;
    {
        // The cycle holds the painting lock while it writes a slot.
        CLockGuard guard(SpectrumView()->paintLock);
        FollowShownSlots(average, m_slotList);
    }
    // Outside the braces, so the painting lock is already released when the repaint is asked for.
    SpectrumView()->RepaintInGuiThread();
}

void MainWindow::SetSleepMode(bool sleep, bool force)
{
    // Without a cycle, as before SetupDeviceRole, the call does nothing.
    if (m_deviceCycle)
        m_deviceCycle->SetSleepMode(sleep, force);
}

void MainWindow::LockWorkThread(bool lock)
{
    if (m_deviceCycle)
        m_deviceCycle->LockWorker(lock);
}

void MainWindow::ApplyAutoGain()
{
    m_deviceCycle->ApplyAutoGain();
}

void MainWindow::CheckSystemClock()
{
    m_deviceCycle->CheckSystemClock();
}

void MainWindow::handleUserButtons(int nButtonPressed)
{
    m_deviceCycle->HandleUserButtons(nButtonPressed);
}

// Each key has a bit of its own, from 1 for left to 32 for F10.
void MainWindow::on_actionButtonLeftPressed_triggered() { m_deviceCycle->KeyboardKey(1); }
void MainWindow::on_actionButtonRightPressed_triggered() { m_deviceCycle->KeyboardKey(2); }
void MainWindow::on_actionButtonUpPressed_triggered() { m_deviceCycle->KeyboardKey(4); }
void MainWindow::on_actionButtonDownPressed_triggered() { m_deviceCycle->KeyboardKey(8); }
void MainWindow::on_actionButtonEnterPressed_triggered() { m_deviceCycle->KeyboardKey(16); }
void MainWindow::on_actionButtonF10Pressed_triggered() { m_deviceCycle->KeyboardKey(32); }

void MainWindow::RunDeviceKeyAction(int code)
{
    // Finds the button by its object name at run time: if it is renamed in the form, the key does
    // nothing and the compiler does not notice.
    auto click = [this](const char *name) {
        if (auto *button = findChild<QAbstractButton *>(QLatin1String(name)))
            button->click();
    };
    // The low byte repeats the bits of the key slots above, the high byte picks the set of
    // actions: with the up key's 4, 0x104 selects the previous spectrum, 0x204 clicks btnHdInc and
    // 0x304 turns the gain up.
    switch (code) {
    case 0x101: ClickUserButton(true); break;
    case 0x102: ClickUserButton(false); break;
    case 0x104: on_actionSelectPrevSpectrum_triggered(); break;
    case 0x108: on_actionSelectNextSpectrum_triggered(); break;
    case 0x110: ui->btnMode->click(); break;
    case 0x201: click("btnHqInc"); break;
    case 0x202: click("btnHqDec"); break;
    case 0x204: click("btnHdInc"); break;
    case 0x208: click("btnHdDec"); break;
    // These four slots go through ForwardTestCommand, so a key press can be refused like the menu
    // action and otherwise sends a sync.
    case 0x301: on_actionScan_Count_Up_triggered(); break;
    case 0x302: on_actionScan_Count_Down_triggered(); break;
    case 0x304: on_actionSet_Gain_Up_triggered(); break;
    case 0x308: on_actionSet_Gain_Down_triggered(); break;
    default: break;
    }
}

void MainWindow::on_actionMotorTest_triggered()
{
    if (m_conf.IntSetting(EKey::AllowStepperTest) == 0)
        return;
    m_deviceCycle->motorTest = true; // the acquisition cycle rests meanwhile
    CStepperCtrlDlg dialog(this, &m_conf);
    // Blocks until the dialog is closed, so the flag covers its whole time on screen. A return
    // added between the two assignments would leave the flag set.
    CUiServices::Current().Exec(&dialog);
    m_deviceCycle->motorTest = false;
}
