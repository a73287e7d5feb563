#pragma once

#include <QObject>
#include <QString>

// Operating-system commands of the device: backlight, WLAN access point,
// system and real-time clocks, reboot and power-off. Stateless; every command
// goes through the process command runner, blocks until it has ended and its
// result is ignored.
class CHardwareCtl : public QObject
{
    Q_OBJECT

public:
    explicit CHardwareCtl(QObject *parent = nullptr);
    ~CHardwareCtl() override = default;

    void SetBacklight(unsigned percent);
    // Composes "uname -a" without running it; the text returned is empty.
    QString SystemInfo();
    void SetWlanEnabled(bool on);
    bool IsWlanEnabled();
    // Composed only, never run.
    void Reboot();
    void PowerOff();
    // System time from the second RTC, written to the first, then the
    // system time from the default RTC.
    void SyncClockFromRtc();
    // date is passed unchanged between double quotes, e.g. "2015-05-01".
    void SetDateTime(const QString &date);
};
