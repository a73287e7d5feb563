/*
 * Turns device requests into Linux command lines for the current runner, shell syntax going
 * through RunShell and single programs through Execute. The udev rule file stands for the WLAN
 * state: the switch copies or deletes it and the query looks for it. The clock methods pass the
 * time from one clock to the next, so their command order matters.
 */
#include "hardware/hardwarectl.h"

#include "hardware/commandrunner.h"

namespace {

const char kWlanRule[] = "/etc/udev/rules.d/wlan0-ifup.rules";

void WriteRtcsAndLoadSystemTime(CCommandRunner &runner)
{
    // Each command runs whatever the previous one returned.
    runner.Execute(QStringLiteral("/sbin/hwclock -w -f /dev/rtc1"));
    runner.Execute(QStringLiteral("/sbin/hwclock -w -f /dev/rtc0"));
    runner.Execute(QStringLiteral("/sbin/hwclock -s"));
}

} // namespace

CHardwareCtl::CHardwareCtl(QObject *parent)
    : QObject(parent)
{}

void CHardwareCtl::SetBacklight(unsigned percent)
{
    CCommandRunner::Current().RunShell(
        QString::asprintf("echo %u > /sys/class/backlight/backlight.11/brightness", percent));
}

QString CHardwareCtl::SystemInfo()
{
    CCommandRunner::Current().NoteComposed(QStringLiteral("uname -a"));
    return QString();
}

void CHardwareCtl::SetWlanEnabled(bool on)
{
    CCommandRunner &runner = CCommandRunner::Current();
    if (on) {
        runner.RunShell(
            QString::fromUtf8("cp /vesk/cmds/wlanfiles/wlan0-ifup.rules /etc/udev/rules.d"));
    } else {
        // With the rule already gone, rm fails and && leaves hostapd as it is.
        runner.RunShell(QString::fromUtf8("rm ") + QString::fromUtf8(kWlanRule)
                        + QString::fromUtf8(" && systemctl stop hostapd.service"));
    }
}

bool CHardwareCtl::IsWlanEnabled()
{
    return CCommandRunner::Current().FileExists(QString::fromUtf8(kWlanRule));
}

void CHardwareCtl::Reboot()
{
    CCommandRunner::Current().NoteComposed(QStringLiteral("/bin/systemctl reboot"));
}

void CHardwareCtl::PowerOff()
{
    CCommandRunner::Current().NoteComposed(QStringLiteral("/bin/systemctl poweroff"));
}

void CHardwareCtl::SyncClockFromRtc()
{
    CCommandRunner &runner = CCommandRunner::Current();
    // The system clock carries the time from rtc1 to rtc0; writing rtc0 first would store the old
    // system time.
    runner.Execute(QStringLiteral("/sbin/hwclock -s -f /dev/rtc1"));
    runner.Execute(QStringLiteral("/sbin/hwclock -w -f /dev/rtc0"));
    runner.Execute(QStringLiteral("/sbin/hwclock -s"));
}

void CHardwareCtl::SetDateTime(const QString &date)
{
    CCommandRunner &runner = CCommandRunner::Current();
    // Must come before the helper, which would otherwise copy the old time into both RTCs.
    runner.Execute(QStringLiteral("date --set \"") + date + QLatin1Char('"'));
    WriteRtcsAndLoadSystemTime(runner);
}
