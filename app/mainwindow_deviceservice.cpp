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

// An output's user groups are chosen in the user groups editor, checked
// like the window's own group button: not while a run counts with them.
// Without the detector: the group list edited here is dropped, so no
// members are edited for it, and the samples in use stay as they are.
class CWindowGroupEditor : public CRelaisGroupEditor
{
public:
    explicit CWindowGroupEditor(std::function<bool()> refused)
        : m_refused(std::move(refused))
    {}
    int EditGroups(CVeskConf *conf, QStringList &groups, QStringList &current,
                   const QString &folder, QWidget *parent, CBeeper *beeper) override
    {
        if (m_refused())
            return 0;
        return CEditPlsGroupsDlg::EditGroups(conf, nullptr, groups, current, folder, parent,
                                             beeper, m_refused);
    }

private:
    std::function<bool()> m_refused;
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
    CWindowGroupEditor groupEditor(
        [this] { return Refused(ERefuse::Counting, tr("changing the sample groups")); });
    dlg.SetGroupEditor(&groupEditor);
    bool enabled = m_conf.IntSetting(EKey::EnableRelais) != 0;
    dlg.EditAssignments(&Gpio(), *m_detector.GetMaterials(), &m_conf, enabled);
    m_conf.SetSetting(EKey::EnableRelais, enabled ? 1 : 0);
    Gpio().SetRelaisEnabled(enabled);
    // A run counts its measurements with what it began with.
    if (!CountingNow())
        ReevaluateSpectra();
}
