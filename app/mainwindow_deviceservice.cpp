// The device's service actions: the LED/relay test, the light switch and the
// LED/relay assignment. The motor test lives with the device role.
#include "app/mainwindow.h"

#include "dialogs/editledrelaydlg.h"
#include "dialogs/editplsgroupsdlg.h"
#include "dialogs/usergroupedits.h"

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
// Without the detector no members are edited; the group edits are stored
// as from the window's button, the outputs follow them, and the window
// then reloads the groups in use.
class CWindowGroupEditor : public CRelaisGroupEditor
{
public:
    CWindowGroupEditor(CBeagleGpio &gpio, std::function<bool()> refused,
                       std::function<void()> stored)
        : m_gpio(gpio)
        , m_refused(std::move(refused))
        , m_stored(std::move(stored))
    {}
    int EditGroups(CVeskConf *conf, QStringList &groups, QStringList &current,
                   const QString &folder, QWidget *parent, CBeeper *beeper) override
    {
        if (m_refused())
            return 0;
        const int result = CEditPlsGroupsDlg::EditGroups(conf, nullptr, groups, current, folder,
                                                         parent, beeper, m_refused, &m_gpio);
        if (result == 1)
            m_stored();
        return result;
    }

private:
    CBeagleGpio &m_gpio;
    std::function<bool()> m_refused;
    std::function<void()> m_stored;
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
        Gpio(), [this] { return Refused(ERefuse::Counting, tr("changing the sample groups")); },
        [this] {
            // A renamed or deleted group in use: the stored current groups
            // followed it.
            m_plsGroups = CUserGroupEdits::StoredGroups(m_conf);
            m_conf.CurrentGroups(m_plsCurrentGroups);
            ReloadUserSamples();
        });
    dlg.SetGroupEditor(&groupEditor);
    bool enabled = m_conf.IntSetting(EKey::EnableRelais) != 0;
    dlg.EditAssignments(&Gpio(), *m_detector.GetMaterials(), &m_conf, enabled);
    m_conf.SetSetting(EKey::EnableRelais, enabled ? 1 : 0);
    Gpio().SetRelaisEnabled(enabled);
    // A run counts its measurements with what it began with.
    if (!CountingNow())
        ReevaluateSpectra();
}

void MainWindow::RestoreRelaisAssignments()
{
    QStringList held;
    {
        // The acquisition cycle reads the assignments under the work lock.
        CLockGuard lock(WorkThread().lock);
        CLockGuard detectorLock(m_detector);
        held = Gpio().RestoreRelaisMaterials(*m_detector.GetMaterials());
    }
    if (!held.isEmpty()) {
        ShowWarningBox(this, QStringLiteral("WQM"),
                       tr("These stored LED/relay assignments name materials that the loaded "
                          "configuration numbers otherwise, so they are not in use: %1")
                           .arg(held.join(QStringLiteral(", "))),
                       QMessageBox::Ok);
    }
}
