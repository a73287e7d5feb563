// The reference-spectrum detector's thresholds, the operator's user groups
// deleting user samples, and moving identification data and user samples
// between the desktop and the device.
#include "app/mainwindow.h"

#include "core/settingskeys.h"
#include "dialogs/editplsgroupsdlg.h"
#include "dialogs/fileopendlg.h"
#include "dialogs/messagebox.h"
#include "dialogs/netsyncdialog.h"
#include "dialogs/uiservices.h"
#include "dialogs/usergroupedits.h"
#include "ui_mainwindow.h"

namespace {

const char kRefsDeviceSpectra[] = "/vesk/spectra";
const char kRefsDeviceUser[] = "root";

// The value the detector counts with, as stored: signed, so that a stored
// negative value reads as the number it is.
QString RefsThresholdText(bool quality, int value)
{
    return QString::asprintf(quality ? "HitQ\n%d%%" : "HitD\n%d%%", value);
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
    // The thresholds, groups and samples are what the reference detector
    // counts a run with.
    if (Refused(ERefuse::Counting, tr("changing the reference thresholds")))
        return;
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
    const QString doing = tr("changing the sample groups");
    if (Refused(ERefuse::Counting, doing))
        return;
    m_plsGroups = CUserGroupEdits::StoredGroups(m_conf);
    QStringList current = m_plsCurrentGroups;
    // A run begun while the editor was open keeps the groups it began with:
    // nothing of the editor is stored then. Accepted, the editor stores the
    // lists, the members and the outputs' groups.
    const bool accepted = CEditPlsGroupsDlg::EditGroups(
        &m_conf, &m_plsDetector, m_plsGroups, current, DataFolder(), this, this,
        [this, &doing] { return Refused(ERefuse::Counting, doing); }, &Gpio());
    if (!accepted)
        return;
    m_plsCurrentGroups = current;
    // The groups in use, or their members, may have changed.
    ReloadUserSamples();
}

void MainWindow::on_actionDelete_PLS_Samples_triggered()
{
    Beep(0);
    const QString doing = tr("deleting user samples");
    if (Refused(ERefuse::Counting, doing))
        return;
    const QString title = QStringLiteral("Delete User-Samples");
    QStringList samples = m_plsDetector.SampleList();
    if (!CFileOpenDlg::ChooseFiles(UserSampleFolder(), title, samples, this, this, 2, title, title,
                                   QString(), QString(), QString()))
        return;
    // Checked again: the device may have begun a run while it was open.
    if (Refused(ERefuse::Counting, doing))
        return;
    m_plsDetector.SampleList() = samples;
    ReevaluateSpectra();
}

bool MainWindow::RefusedForAnotherDevice(const CLinkState::SAsked &asked)
{
    // The link may have dropped while a question was open, and the search
    // found another device, or another device answered meanwhile: the
    // operator's Yes was about the one connected when it was asked.
    if (m_link.Same(asked))
        return false;
    ShowWarningBox(this, QStringLiteral("WQM"),
                   tr("The link to the device was lost or another device answered while the "
                      "question was open: nothing was sent to a device. Please try again."),
                   QMessageBox::Ok);
    return true;
}

void MainWindow::on_actionSend_to_Device_triggered()
{
    if (!CheckDeviceConnected(true))
        return;
    if (m_deviceConfigFolder.isEmpty())
        return;
    // The device identifies with these nets while it measures (and between
    // the jobs of a batch): not replaced under a run. Checked again after
    // the question, while which the device may begin one.
    const QString doing = tr("sending the network data to the device");
    if (Refused(ERefuse::Running, doing))
        return;
    const CLinkState::SAsked asked = m_link.Asked();
    if (ShowWarningBox(this, QString(), tr("Are you sure to overwrite all Network Data on Device?"),
                       QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    if (Refused(ERefuse::Running, doing) || RefusedForAnotherDevice(asked))
        return;
    // The definition and its nets, which the device loads as one: sent
    // together, replacing the device's pair whole.
    NetSyncDialog dialog(this);
    if (dialog.SendNetworks(m_deviceConfigFolder + QStringLiteral("/vesk.xml"),
                            m_deviceConfigFolder + QStringLiteral("/net"), m_link.Peer(),
                            QLatin1String(kRefsDeviceUser), QString()))
        ShowInformationBox(this, QString(), tr("Configuration sucessfully stored on device."),
                           QMessageBox::Ok);
    else if (dialog.SendCutWhilePlacing())
        ShowWarningBox(this, QString(),
                       tr("Sending Network Data to Device failed part-way!\nThe Network Data on "
                          "Device may be incomplete: please send it again."),
                       QMessageBox::Ok);
    else
        ShowWarningBox(this, QString(),
                       tr("Sending Network Data to Device failed!\nThe device keeps its "
                          "previous Network Data."),
                       QMessageBox::Ok);
}

void MainWindow::on_actionDownload_specta_from_device_triggered()
{
    // Only reads the device's user spectra into a local folder: allowed
    // while the device measures.
    const QString folder = CUiServices::Current().ExistingDirectory(
        this, tr("Select target folder for Spectra"), QString());
    if (folder.isEmpty())
        return;
    NetSyncDialog dialog(this);
    dialog.setWindowTitle(tr("Download User Spectra from device"));
    dialog.SetStatusText(tr("Downloading..."));
    if (dialog.ReceiveDirectory(QLatin1String(kRefsDeviceSpectra), folder, m_link.Peer(),
                                QLatin1String(kRefsDeviceUser), QString()))
        ShowInformationBox(this, QString(), tr("User-Spectra sucessfully downloaded."),
                           QMessageBox::Ok);
    else
        ShowWarningBox(this, QString(), tr("User Spectra download failed!"), QMessageBox::Ok);
}

void MainWindow::on_actionUpload_spectra_to_device_triggered()
{
    // Writes into the device's user spectra, and loads the link, under a
    // run: refused, also when a run began while the chooser was open.
    const QString doing = tr("uploading spectra to the device");
    if (Refused(ERefuse::Running, doing))
        return;
    const CLinkState::SAsked asked = m_link.Asked();
    const QStringList files = CUiServices::Current().OpenFileNames(
        this, tr("Select spectra to upload"), QString(), tr("Spectra (*.SPC);;"));
    if (files.isEmpty() || Refused(ERefuse::Running, doing) || RefusedForAnotherDevice(asked))
        return;
    NetSyncDialog dialog(this);
    dialog.setWindowTitle(tr("Upload spectra to device"));
    dialog.SetStatusText(tr("Uploading..."));
    if (dialog.SendFiles(files, QLatin1String(kRefsDeviceSpectra), m_link.Peer(),
                         QLatin1String(kRefsDeviceUser), QString()))
        ShowInformationBox(this, QString(), tr("Selected Spectra sucessfully uploaded."),
                           QMessageBox::Ok);
    else
        ShowWarningBox(this, QString(), tr("Selected Spectra upload failed!"), QMessageBox::Ok);
}

void MainWindow::on_actionClear_all_spectra_on_device_triggered()
{
    // Removes files on the device under a run: refused, checked again after
    // each question.
    const QString doing = tr("removing the spectra from the device");
    if (Refused(ERefuse::Running, doing))
        return;
    const CLinkState::SAsked asked = m_link.Asked();
    if (ShowWarningBox(this, QString(),
                       tr("Are you really sure to remove all User-Spectra from device?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes
        || Refused(ERefuse::Running, doing) || RefusedForAnotherDevice(asked))
        return;
    if (ShowWarningBox(this, QString(),
                       tr("Please confirm the removal of all User-Spectra from device. Click Yes."),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes
        || Refused(ERefuse::Running, doing) || RefusedForAnotherDevice(asked))
        return;
    NetSyncDialog dialog(this);
    dialog.setWindowTitle(tr("Removing spectra from device"));
    dialog.SetStatusText(tr("Removing..."));
    if (dialog.ClearDirectory(QLatin1String(kRefsDeviceSpectra), m_link.Peer(),
                              QLatin1String(kRefsDeviceUser), QString()))
        ShowInformationBox(this, QString(), tr("Spectra sucessfully removed on device."),
                           QMessageBox::Ok);
    else
        ShowWarningBox(this, QString(), tr("Removing spectra from device failed!"),
                       QMessageBox::Ok);
}
