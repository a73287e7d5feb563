// Look, sound and the small actions of the menus.
#include "app/mainwindow.h"

#include "app/appfolders.h"
#include "app/soundsink.h"
#include "dialogs/messagebox.h"
#include "dialogs/stylesheet.h"
#include "dialogs/textinputdlgdesktop.h"
#include "ui_mainwindow.h"
#include "view/spectrumwidget.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QStyle>
#include <algorithm>

namespace {

// The code that opens the remote device settings.
const QString kMaintenanceCode = QStringLiteral("@pavik39");

} // namespace

void MainWindow::BeepIfSoundOn()
{
    if (m_conf.PlayWinSound() != 0)
        CSoundSink::Current().Beep();
}

void MainWindow::PlayVoice(const QString &name)
{
    QueueVoice(m_soundQueue, m_conf, name);
}

void MainWindow::ApplyStyleSheet()
{
    // During construction the layout is not chosen yet; the desktop program
    // always starts in the monitor layout. Only the touch layout moves the
    // pointer out of the way: on the desktop it belongs to the operator.
    const bool touch = m_windowReady && m_interfaceType == 0;
    if (touch)
        QCursor::setPos(500, 500);
    // Setting the sheet again, even unchanged, re-polishes every widget of
    // the application, children once per ancestor. A window built after
    // another finds its sheet in place and its widgets polished under it.
    const QString sheet = ApplicationStyleSheet(touch);
    if (qApp->styleSheet() != sheet)
        qApp->setStyleSheet(sheet);
    // Buttons on stacked pages received their style class after the form
    // was polished; polish them again so the classes take effect.
    const QList<QWidget *> widgets = findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (w->property("class").isValid()) {
            w->style()->unpolish(w);
            w->style()->polish(w);
        }
    }
    // Its scroll bar's width follows the sheet.
    FitResultTableWidth();
}

void MainWindow::ApplyUiSettings()
{
    m_conf.GetStringList(QStringLiteral("pls/grp_list"), m_plsGroups, false);
    if (m_plsGroups.isEmpty())
        m_plsGroups << QStringLiteral("ALL SAMPLES");
    m_plsCurrentGroups.clear();
    m_conf.CurrentGroups(m_plsCurrentGroups);
    // A current group missing from the list has no button to untick it: it
    // was deleted or renamed by an older program and counts no more.
    m_plsCurrentGroups.erase(std::remove_if(m_plsCurrentGroups.begin(), m_plsCurrentGroups.end(),
                                            [this](const QString &group) {
                                                return !m_plsGroups.contains(group);
                                            }),
                             m_plsCurrentGroups.end());
    m_chipDriver->SetRelaisEnabled(m_conf.Setting(EKey::EnableRelais).toInt() != 0);
    m_chipDriver->SetAllRelais(false);
    m_chipDriver->SetButtonsEnabled(m_conf.Setting(EKey::EnableButtons).toBool());
    QSpectrumWidget *view = ui->spectralView;
    view->highlightWidthFactor = m_conf.FloatSetting(EKey::LastLineWidth);
    view->RepaintInGuiThread();
    view->textScale = m_conf.FloatSetting(EKey::LastTextFactor);
    view->RepaintInGuiThread();
}

QString MainWindow::VersionInfo()
{
    QString text = QStringLiteral("v3.3.6.0");
    QString file;
    m_conf.ReadTextFile(QStringLiteral("version.info"), file);
    while (file.endsWith(QLatin1Char('\n')))
        file.chop(1);
    if (!file.isEmpty())
        text += QLatin1Char('\n') + file;
    return text;
}

void MainWindow::ShowStatusMessage(const QString &text, int ms)
{
    m_screenMessage.ShowModeless(text, ms);
}

void MainWindow::on_actionSoundWin_triggered(bool checked)
{
    m_conf.SetSetting(EKey::PlayWinSound, checked ? 1 : 0);
}

void MainWindow::on_actionPlay_notification_voices_triggered(bool checked)
{
    m_conf.SetSetting(EKey::PlayVoices, checked ? 1 : 0);
}

void MainWindow::on_actionSound_On_Off_toggled(bool checked)
{
    m_conf.SetSetting(EKey::MeasureBeep, checked ? 1 : 0);
}

void MainWindow::on_actionShow_Pixel_Scala_toggled(bool on)
{
    m_conf.SetSetting(EKey::ShowPixelScala, on ? 1 : 0);
    ui->spectralView->showPixelScale = m_conf.ShowPixelScala() != 0;
    ui->spectralView->RepaintInGuiThread();
}

void MainWindow::on_actionChange_TextSize_triggered()
{
    BeepIfSoundOn();
    const float next = m_conf.NextListValue(QStringLiteral("text_size_factors"),
                                            m_conf.FloatSetting(EKey::LastTextFactor), true);
    // Without a list there is no next size; keep the current one rather
    // than scale every label by a value that is not a number.
    if (!(next > 0.0f))
        return;
    ui->spectralView->textScale = next;
    ui->spectralView->RepaintInGuiThread();
    m_conf.SetSetting(EKey::LastTextFactor, next);
}

void MainWindow::on_actionChange_Line_Width_triggered()
{
    BeepIfSoundOn();
    const float next = m_conf.NextListValue(QStringLiteral("line_size_factors"),
                                            m_conf.FloatSetting(EKey::LastLineWidth), true);
    if (!(next >= 1.0f))
        return;
    ui->spectralView->highlightWidthFactor = next;
    ui->spectralView->RepaintInGuiThread();
    m_conf.SetSetting(EKey::LastLineWidth, next);
}

void MainWindow::on_actionReset_settings_triggered()
{
    if (ShowQuestionBox(this, QStringLiteral("WQM"),
                        QStringLiteral("Are you sure to reset WQM-Aplication settings?"),
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;
    QString failed;
    if (!RemoveSettingsFiles(DataFolder(), &failed)) {
        // Saying "restart" here would promise a reset that did not happen;
        // the settings are written whole again when the window closes.
        ShowWarningBox(this, QStringLiteral("WQM"),
                       QStringLiteral("The settings could not be reset: %1 cannot be removed.")
                           .arg(QDir::toNativeSeparators(failed)),
                       QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    // Closing the window must not write them back.
    m_conf.SetNoSave();
    ShowInformationBox(this, QStringLiteral("WQM"),
                       QStringLiteral("Please restart this Application to complete settings reset."),
                       QMessageBox::Ok, QMessageBox::NoButton);
}

void MainWindow::on_actionReload_Config_triggered()
{
    Beep(0);
    // The reload re-reads what the run is dispatched and counted with
    // (the pixel count of every package).
    if (Refused(ERefuse::Counting, tr("reloading the configuration")))
        return;
    m_conf.CheckConfig(true);
    if (!m_conf.ConfReadError().isEmpty()) {
        ShowWarningBox(this, QStringLiteral("WQM"), m_conf.ConfReadError(), QMessageBox::Ok,
                       QMessageBox::NoButton);
        return;
    }
    ShowStatusMessage(QStringLiteral("Configuration reloaded! "), 2000);
}

void MainWindow::on_actionE_xit_triggered()
{
    // Through the window's close, which asks about an unsaved measurement.
    close();
}

void MainWindow::on_actionSelect_PLS_Samples_triggered()
{
    Beep(0);
}

void MainWindow::btnCalibrateClicked()
{
}

void MainWindow::on_actionStartScreenTest_triggered()
{
}

void MainWindow::on_resultTable_cellClicked(int, int)
{
}

void MainWindow::on_btnScan_clicked()
{
    on_btnRemotePrint2_clicked();
}

void MainWindow::on_actionDevice_configuration_triggered()
{
    // The device's settings are not changed under its run.
    const QString doing = tr("changing the device's settings");
    if (Refused(ERefuse::Counting, doing))
        return;
    QString code;
    // Upper-case mode is off; the code is echoed as a password.
    if (!QTextInputDlgDesktop::GetText(QStringLiteral("Enter maintenance code:"), code, this, 20,
                                       true))
        return;
    if (code != kMaintenanceCode) {
        ShowWarningBox(this, QStringLiteral("WQM"),
                       tr("Wrong maintenance code: the device settings were not opened."),
                       QMessageBox::Ok);
        return;
    }
    if (Refused(ERefuse::Counting, doing))
        return;
    // The window stays open: each send and command asks again.
    m_deviceSettings.SetSendGuard([this, doing] { return Refused(ERefuse::Counting, doing); });
    // Every device answers on the same address: what the window loaded goes
    // back only over the link it came over.
    m_deviceSettings.SetDeviceSource([this] {
        const CLinkState::SAsked asked = m_link.Asked();
        return VeskDeviceSettingsDlg::SDevice{asked.address,
                                              [this, asked] { return m_link.Same(asked); }};
    });
    m_deviceSettings.ShowForHost(m_link.Peer());
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    return QMainWindow::eventFilter(watched, event);
}
