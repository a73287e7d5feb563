// The reference-spectrum detector's thresholds, the operator's user groups
// and deleting user samples.
#include "app/mainwindow.h"

#include "core/settingskeys.h"
#include "dialogs/editplsgroupsdlg.h"
#include "dialogs/fileopendlg.h"
#include "ui_mainwindow.h"

namespace {

QString RefsThresholdText(bool quality, int value)
{
    return QString::asprintf(quality ? "HitQ\n%u%%" : "HitD\n%u%%", unsigned(value));
}

} // namespace

void MainWindow::InitPlsThresholds()
{
    // Used as stored: a value outside 0..100 is clamped by the first step.
    m_plsDetector.hitQuality = m_conf.IntSetting(EKey::PlsHitQuality);
    m_plsDetector.hitDifference = m_conf.IntSetting(EKey::PlsHitDifference);
    ui->lblHitQuality->setText(RefsThresholdText(true, m_plsDetector.hitQuality));
    ui->lblHitDiff->setText(RefsThresholdText(false, m_plsDetector.hitDifference));
}

void MainWindow::ReloadUserSamples()
{
    m_plsDetector.ClearGroup();
    for (const QString &group : qAsConst(m_plsCurrentGroups))
        m_plsDetector.LoadGroup(&m_conf, group, false);
    ReevaluateSpectra();
}

void MainWindow::StepPlsThreshold(bool quality, bool up)
{
    Beep(0);
    const int value =
        quality ? m_plsDetector.StepHitQuality(up) : m_plsDetector.StepHitDifference(up);
    m_conf.SetSetting(quality ? EKey::PlsHitQuality : EKey::PlsHitDifference, value);
    (quality ? ui->lblHitQuality : ui->lblHitDiff)->setText(RefsThresholdText(quality, value));
    ReevaluateSpectra();
}

void MainWindow::on_btnHqInc_clicked()
{
    StepPlsThreshold(true, true);
}

void MainWindow::on_btnHqDec_clicked()
{
    StepPlsThreshold(true, false);
}

void MainWindow::on_btnHdInc_clicked()
{
    StepPlsThreshold(false, true);
}

void MainWindow::on_btnHdDec_clicked()
{
    StepPlsThreshold(false, false);
}

void MainWindow::on_btnPlsGrp_clicked()
{
    Beep(0);
    m_plsGroups.clear();
    m_conf.GetStringList(QLatin1String(kListUserGroups), m_plsGroups, false);
    if (m_plsGroups.isEmpty())
        m_plsGroups << CPlsDetector::kAllSamples;
    if (CEditPlsGroupsDlg::EditGroups(&m_conf, &m_plsDetector, m_plsGroups, m_plsCurrentGroups,
                                      DataFolder(), this, this)) {
        ReloadUserSamples();
        m_conf.SetStringList(QLatin1String(kListCurrentGroups), m_plsCurrentGroups, true);
    }
    m_conf.SetStringList(QLatin1String(kListUserGroups), m_plsGroups, true);
}

void MainWindow::on_actionDelete_PLS_Samples_triggered()
{
    Beep(0);
    const QString title = QStringLiteral("Delete User-Samples");
    if (CFileOpenDlg::ChooseFiles(UserSampleFolder(), title, m_plsDetector.SampleList(), this, this,
                                  2, title, title, QString(), QString(), QString()))
        ReevaluateSpectra();
}
