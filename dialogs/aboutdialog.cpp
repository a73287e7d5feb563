/*
 * Shows the program version from construction on and leaves the device pane to the caller:
 * DeviceText composes the text without needing a dialog, and SetDeviceInfo displays whatever it is
 * given.
 */
#include "dialogs/aboutdialog.h"

#include "ui_aboutdialog.h"

const char *const CAboutDialog::kVersion = "3.3.6.0";

CAboutDialog::CAboutDialog(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::CAboutDialog>())
{
    ui->setupUi(this);
    ui->lblVersion->setText(QStringLiteral("Ver. ") + QLatin1String(kVersion));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
}

CAboutDialog::~CAboutDialog() = default;

void CAboutDialog::SetDeviceInfo(const QString &text)
{
    ui->editDevinfo->setPlainText(text);
}

QString CAboutDialog::DeviceText(const QString &deviceInfo, const QString &deviceNumber)
{
    QString text = deviceInfo;
    bool ok = false;
    const uint number = deviceNumber.trimmed().toUInt(&ok);
    // With "info" plus two line feeds and number "7" the result is "info", one line feed, "Device:
    // s07".
    if (ok) {
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QStringLiteral("Device: s%1").arg(number, 2, 10, QLatin1Char('0'));
    }
    if (text.isEmpty())
        text = tr("unknown");
    return text;
}
