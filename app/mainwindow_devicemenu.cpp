// The touch menus of the device and its settings window: the device menu
// and the service menu live as long as the window and are shown without
// blocking; the settings window runs modally. All three run under the
// window's work lock.
#include "app/mainwindow.h"

#include "dialogs/menudlg.h"
#include "dialogs/settingsdlg.h"
#include "dialogs/testmenu.h"
#include "dialogs/textinputdlg.h"
#include "dialogs/uiservices.h"

namespace {

// The settings window stores scan count and sound through the window.
class CWindowSettingsHost : public CDeviceSettingsHost
{
public:
    explicit CWindowSettingsHost(MainWindow &window)
        : m_window(window)
    {}
    void SetDeviceScanCount(int count) override
    {
        m_window.SetScanCount(unsigned(qMax(count, 0)), false);
    }
    void SetMeasureSound(bool on) override { m_window.on_actionSound_On_Off_toggled(on); }

private:
    MainWindow &m_window;
};

} // namespace

CMenuDlg *MainWindow::DeviceMenu()
{
    if (!m_deviceMenu) {
        m_deviceMenu = new CMenuDlg(this, this);
        m_deviceMenu->hide();
    }
    return m_deviceMenu;
}

CTestMenu *MainWindow::TestMenu()
{
    if (!m_testMenu) {
        m_testMenu = new CTestMenu(this, this);
        m_testMenu->hide();
    }
    return m_testMenu;
}

void MainWindow::on_btnMenu_clicked()
{
    Beep(0);
    CLockGuard lock(m_workLock);
    DeviceMenu()->ShowMenu(&m_conf);
}

void MainWindow::on_btnTestMenu_clicked()
{
    Beep(0);
    CLockGuard lock(m_workLock);
    TestMenu()->Open(&m_conf);
}

void MainWindow::on_actionSettings_triggered()
{
    CWindowSettingsHost host(*this);
    QSettingsDlg dlg(this, this, &m_conf, &host);
    dlg.SetVersionInfo(VersionInfo());
    CLockGuard lock(m_workLock);
    CUiServices::Current().Exec(&dlg);
}

