// The device's service actions: the LED/relay test, the light switch and the
// LED/relay assignment. The motor test lives with the device role.
#include "app/mainwindow.h"

#include "dialogs/editledrelaydlg.h"
#include "dialogs/editplsgroupsdlg.h"

namespace {

// The LED/relay test shows its notice in the window's screen message.
class CWindowRelaisNotice : public CRelaisTestNotice
{
public:
    explicit CWindowRelaisNotice(CScreenMessage &message)
        : m_message(message)
    {}
    void ShowNotice(const QString &text) override { m_message.ShowModeless(text, 0); }
    void CloseNotice() override { m_message.ShowModeless(QString(), 0); }

private:
    CScreenMessage &m_message;
};

// An output's user groups are edited in the user groups editor, on the
// window's reference detector. Its "Select members" loads one group's
// samples into that detector: the samples in use are loaded again after it.
class CWindowGroupEditor : public CRelaisGroupEditor
{
public:
    CWindowGroupEditor(CPlsDetector *detector, std::function<void()> reload)
        : m_detector(detector)
        , m_reload(std::move(reload))
    {}
    int EditGroups(CVeskConf *conf, QStringList &groups, QStringList &current,
                   const QString &folder, QWidget *parent, CBeeper *beeper) override
    {
        const int result = CEditPlsGroupsDlg::EditGroups(conf, m_detector, groups, current,
                                                         folder, parent, beeper);
        m_reload();
        return result;
    }

private:
    CPlsDetector *m_detector;
    std::function<void()> m_reload;
};

} // namespace

void MainWindow::on_actionStartLedTest_triggered()
{
    // Not while an acquisition cycle runs on the worker.
    CLockGuard lock(WorkThread().lock);
    CWindowRelaisNotice notice(m_screenMessage);
    Gpio().TestRelais(&notice);
}

void MainWindow::on_actionLightOnOff_toggled(bool)
{
    // The light belongs to the acquisition cycle; the switch does nothing.
}

void MainWindow::on_actionSetLedRelay_triggered()
{
    Beep(0);
    CEditLedRelayDlg dlg(DataFolder(), this, this);
    CWindowGroupEditor groupEditor(&m_plsDetector, [this] { ReloadUserSamples(); });
    dlg.SetGroupEditor(&groupEditor);
    bool enabled = m_conf.IntSetting(EKey::EnableRelais) != 0;
    dlg.EditAssignments(&Gpio(), *m_detector.GetMaterials(), &m_conf, enabled);
    m_conf.SetSetting(EKey::EnableRelais, enabled ? 1 : 0);
    Gpio().SetRelaisEnabled(enabled);
    ReevaluateSpectra();
}
