/*
 * Shows the stored device settings and sends changes back along two paths. Scan count and sound go
 * to the host on each change, while the power-save time is written to the settings and saved only
 * on OK. ESC therefore drops a new power-save time but does not take back the other two. The
 * constructor connects first and loads afterwards, so a loaded value that differs from the form's
 * preset also reaches the host.
 */
#include "dialogs/settingsdlg.h"
#include "dialogs/settingsdlg_form.h"

#include "core/veskconf.h"
#include "dialogs/beeper.h"
#include "dialogs/setdatetimedlg.h"
#include "dialogs/uiservices.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

QSettingsDlg::QSettingsDlg(QWidget *parent, CBeeper *beeper, CVeskConf *settings,
                           CDeviceSettingsHost *host)
    : QDialog(parent)
    , m_beeper(beeper)
    , m_host(host)
    , m_settings(settings)
    , ui(std::make_unique<Ui::QSettingsDlg>())
{
    ui->setupUi(this);
    connect(ui->btnOk, &QPushButton::clicked, this, &QSettingsDlg::on_btnOk_clicked);
    connect(ui->btnESC, &QPushButton::clicked, this, &QSettingsDlg::on_btnESC_clicked);
    connect(ui->sleepTime, qOverload<int>(&QSpinBox::valueChanged), this,
            &QSettingsDlg::on_sleepTime_valueChanged);
    connect(ui->scanCount, qOverload<int>(&QSpinBox::valueChanged), this,
            &QSettingsDlg::on_scanCount_valueChanged);
    connect(ui->btnSoundOn, &QPushButton::toggled, this, &QSettingsDlg::on_btnSoundOn_toggled);
    connect(ui->btnSetDateTime, &QPushButton::clicked, this,
            &QSettingsDlg::on_btnSetDateTime_clicked);

    // Without settings the form keeps its presets, and m_initialised stays false, which also keeps
    // the dialog silent.
    if (!m_settings)
        return;
    // A stored 75 is shown as 60 and a negative value as 0.
    ui->sleepTime->setValue(
        qBound(0, m_settings->IntSetting(EKey::SleepAfter), ui->sleepTime->maximum()));
    // The form starts with the button checked, so a stored 0 toggles it and the host is told once
    // more; a nonzero value changes nothing.
    ui->btnSoundOn->setChecked(m_settings->IntSetting(EKey::MeasureBeep) != 0);
    // Read afresh each time. A wrapping box would turn a stored 0 into its
    // maximum; clamped, it comes back through the change handler as 10.
    const int scans = m_settings->GetConfValue(QStringLiteral("measure_count"), 0).toInt();
    ui->scanCount->setValue(qBound(ui->scanCount->minimum(), scans, ui->scanCount->maximum()));
    // Set only after the values are loaded, or opening the dialog could beep.
    m_initialised = true;
    ui->sleepTime->setVisible(true);
    ui->lblPowerSave->setVisible(true);
}

QSettingsDlg::~QSettingsDlg() = default;

void QSettingsDlg::SetVersionInfo(const QString &text)
{
    ui->lblVersionInfo->setText(text);
}

void QSettingsDlg::on_btnOk_clicked()
{
    Beep();
    if (!m_settings)
        return;
    m_settings->SetSetting(EKey::SleepAfter, ui->sleepTime->value());
    m_settings->Save();
    accept();
}

void QSettingsDlg::on_btnESC_clicked()
{
    Beep();
    reject();
}

void QSettingsDlg::on_sleepTime_valueChanged(int)
{
    Beep();
}

void QSettingsDlg::on_scanCount_valueChanged(int value)
{
    Beep();
    // Past 100 and 1000 the steps grow on the way up and shrink on the way
    // down.
    if (value == 100 || value == 1000)
        ui->scanCount->setSingleStep(m_lastScanCount < value ? 500 : 100);
    if (m_host)
        m_host->SetDeviceScanCount(value);
    // Must stay last: the choice of the step compares the new count with the previous one.
    m_lastScanCount = value;
}

void QSettingsDlg::on_btnSoundOn_toggled(bool checked)
{
    Beep();
    if (m_host)
        m_host->SetMeasureSound(checked);
}

// The default time argument is evaluated at each call, so the dialog opens with the current clock.
// Its result is not needed, since it sets the clock itself.
void QSettingsDlg::on_btnSetDateTime_clicked()
{
    CSetDateTimeDlg dlg(this, m_beeper);
    Beep();
    CUiServices::Current().Exec(&dlg);
}

void QSettingsDlg::Beep()
{
    if (m_beeper && m_initialised)
        m_beeper->Beep(0);
}
