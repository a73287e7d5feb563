#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class CBeeper;
class CVeskConf;

namespace Ui {
class QSettingsDlg;
}

// What the device settings dialog changes through the main window: the scan
// count and the measurement beep are the window's to store.
class CDeviceSettingsHost
{
public:
    virtual ~CDeviceSettingsHost() = default;
    // Keeps the count and stores "measure_count" at once.
    virtual void SetDeviceScanCount(int count) = 0;
    // Stores "measure_beep" at once.
    virtual void SetMeasureSound(bool on) = 0;
};

// The touch settings window of the device: power-save time, scan count,
// measurement beep, the date and time dialog and the version text. Sound
// and scan count are stored as they change; the power-save time only on OK.
class QSettingsDlg : public QDialog
{
    Q_OBJECT

public:
    QSettingsDlg(QWidget *parent, CBeeper *beeper, CVeskConf *settings, CDeviceSettingsHost *host);
    ~QSettingsDlg() override;

    void SetVersionInfo(const QString &text);

    // For tests and the pictures.
    Ui::QSettingsDlg *Form() const { return ui.get(); }

private slots:
    void on_btnOk_clicked();
    void on_btnESC_clicked();
    void on_sleepTime_valueChanged(int value);
    void on_scanCount_valueChanged(int value);
    void on_btnSoundOn_toggled(bool checked);
    void on_btnSetDateTime_clicked();

private:
    void Beep();

    CBeeper *m_beeper;
    CDeviceSettingsHost *m_host;
    bool m_initialised = false;
    int m_lastScanCount = 0;
    CVeskConf *m_settings;
    std::unique_ptr<Ui::QSettingsDlg> ui;
};
