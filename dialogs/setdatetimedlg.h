#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <memory>

class CBeeper;

namespace Ui {
class CSetDateTimeDlg;
}

// The touch dialog that sets the device's date and time: five spin boxes
// preset from the clock, OK sets the system clock and copies it into both
// hardware clocks (all through the process command runner). The three
// combo boxes are offered only; nothing presets or applies them.
class CSetDateTimeDlg : public QDialog
{
    Q_OBJECT

public:
    // now presets the fields; the system clock unless a test gives one.
    CSetDateTimeDlg(QWidget *parent, CBeeper *beeper,
                    const QDateTime &now = QDateTime::currentDateTime());
    ~CSetDateTimeDlg() override;

    void SetWarmUpTime(int value);
    int GetWarmUpTime() const;
    void SetPowerOffTime(int value);
    int GetPowerOffTime() const;
    void SetLaserBlink(int value);
    int GetLaserBlink() const;

    // The argument of "date --set" for the fields, numbers without leading
    // zeros: "2015-5-1 9:5".
    QString DateTimeText() const;
    // Whether the fields name a day of the calendar (31 February does not).
    bool FieldsValid() const;

    // For tests and the pictures.
    Ui::CSetDateTimeDlg *Form() const { return ui.get(); }

private slots:
    void on_btnOk_clicked();
    void on_btnESC_clicked();
    void on_date_Day_valueChanged(const QString &text);
    void on_date_Month_valueChanged(int value);
    void on_dateYear_valueChanged(int value);
    void on_time_Hour_valueChanged(int value);
    void on_time_Minute_valueChanged(int value);

private:
    void Beep();

    CBeeper *m_beeper;
    bool m_ready = false;
    std::unique_ptr<Ui::CSetDateTimeDlg> ui;
};
