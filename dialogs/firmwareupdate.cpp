/*
 * Runs the update as a chain in which each step schedules the next through After: Exec picks the
 * image, StartInternSlot clears the journal, then come upload, install, reboot and the closing
 * message. One runner serves the three shell commands, and m_step tells on_processClosed which of
 * them has ended. m_running is the gate of the chain: once it is false, delayed slots, the upload
 * result and process ends do nothing.
 */
#include "dialogs/firmwareupdate.h"

#include "core/timersource.h"
#include "dialogs/growtotext.h"
#include "dialogs/messagebox.h"
#include "dialogs/uiservices.h"
#include "link/devicessh.h"

#include <QIcon>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The values identify a command, not its place in the chain, which runs 3, 2, 1. The upload has
// none, so Step() still reads 3 during it.
enum FirmwareStep { FirmwareReboot = 1, FirmwareInstall = 2, FirmwareJournal = 3 };

// InstallCommand spells this path out twice, so they must change together.
const char kFirmwareRemoteImage[] = "/fw.bin";

} // namespace

CFirmwareUpdate::CFirmwareUpdate(QWidget *parent)
    : QDialog(parent, Qt::MSWindowsFixedSizeDialogHint)
    , m_uploader(this)
{
    setObjectName(QStringLiteral("CFirmwareUpdate"));
    resize(320, 62);
    setWindowIcon(QIcon(QStringLiteral(":/img/res/zerakwqm.ico")));
    setWindowTitle(tr("Firmware update"));
    m_status = new QLabel(tr("Upload running..."), this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    QFont font = m_status->font();
    font.setPointSize(12);
    m_status->setFont(font);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    // The label at (10, 10) of 301 x 41 when its text fits; the window grows
    // when a larger font or a longer text needs more.
    auto *layout = new QVBoxLayout(this);
    // 10 + 301 + 9 makes the width of 320, and 10 + 41 + 11 the height of 62.
    layout->setContentsMargins(10, 10, 9, 11);
    layout->addWidget(m_status);
    m_status->setMinimumHeight(41);

    connect(&m_uploader, qOverload<QSsh::SftpJobId, QString>(&SecureFileUploader::finished), this,
            &CFirmwareUpdate::UploadFinished);
    connect(&m_runner, &QSsh::SshRemoteProcessRunner::readyReadStandardOutput, this,
            &CFirmwareUpdate::on_readyReadStandardOutput);
    connect(&m_runner, &QSsh::SshRemoteProcessRunner::readyReadStandardError, this,
            &CFirmwareUpdate::on_readyReadStandardError);
    connect(&m_runner, &QSsh::SshRemoteProcessRunner::processClosed, this,
            &CFirmwareUpdate::on_processClosed);
    connect(&m_runner, &QSsh::SshRemoteProcessRunner::connectionError, this, [this] {
        if (m_running && m_step != FirmwareReboot)
            Fail(tr("The device cannot be reached."));
    });
}

CFirmwareUpdate::~CFirmwareUpdate() = default;

QString CFirmwareUpdate::JournalCommand()
{
    return QStringLiteral("rm -rf /var/log/journal/*");
}

// The parts are joined by &&, so a failed unpack or script leaves the later ones unrun and gives
// the whole command its exit code. The script is sourced into this shell, so an exit in it skips
// the removals.
QString CFirmwareUpdate::InstallCommand()
{
    return QStringLiteral(
        "tar -xvf /fw.bin -C / && . /update/update.sh && rm /fw.bin && rm -rf /update");
}

QString CFirmwareUpdate::RebootCommand()
{
    return QStringLiteral("/vesk/cmds/cmd_reboot.sh");
}

QString CFirmwareUpdate::StatusText() const
{
    return m_status->text();
}

void CFirmwareUpdate::SetStatus(const QString &text)
{
    m_status->setText(text);
    GrowToText(this);
}

void CFirmwareUpdate::showEvent(QShowEvent *event)
{
    GrowToText(this);
    QDialog::showEvent(event);
}

void CFirmwareUpdate::Exec(const QHostAddress &host)
{
    m_outputSeen = false;
    m_host = host;
    m_imagePath = CUiServices::Current().OpenFileName(this, tr("Select Firmware Update"),
                                                      QString(),
                                                      QStringLiteral("Firmware Update (*.BIN)"));
    // The device may have begun a run while the image was chosen.
    if (m_imagePath.isEmpty() || (m_startGuard && m_startGuard()))
        return;
    m_running = true;
    After(500, &CFirmwareUpdate::StartInternSlot);
    CUiServices::Current().Exec(this);
}

// m_running is tested when the timer fires, not when it is set, so closing the window during the
// delay drops the step.
void CFirmwareUpdate::After(int ms, void (CFirmwareUpdate::*slot)())
{
    CTimerSource::Current().SingleShot(ms, this, [this, slot] {
        if (m_running)
            (this->*slot)();
    });
}

// The error text is emptied so that one step's output cannot fail the next. The time-out is set at
// each run because the runner is shared: the reboot would otherwise inherit the install's 600.
void CFirmwareUpdate::RunCommand(const QString &command, int step)
{
    m_step = step;
    m_errorOutput.clear();
    m_runner.setTimeout(step == FirmwareInstall ? kInstallTimeoutS : 0);
    m_runner.run(command.toUtf8(), DeviceSshParameters(m_host.toString(),
                                                       QStringLiteral("root"), QString()));
}

void CFirmwareUpdate::StartInternSlot()
{
    setEnabled(false);
    RunCommand(JournalCommand(), FirmwareJournal);
}

void CFirmwareUpdate::UploadSlot()
{
    m_uploader.UploadFile(m_imagePath, QString::fromLatin1(kFirmwareRemoteImage),
                          m_host.toString(), QStringLiteral("root"), QString());
}

void CFirmwareUpdate::UploadFinished(QSsh::SftpJobId, QString error)
{
    if (!m_running)
        return;
    setEnabled(true);
    if (!error.isEmpty()) {
        // Nothing was installed; the operator closes the window.
        m_running = false;
        ShowWarningBox(this, QString(), QStringLiteral("Error storing configuration:\n") + error,
                       QMessageBox::Ok);
        return;
    }
    After(500, &CFirmwareUpdate::InstallSlot);
}

void CFirmwareUpdate::InstallSlot()
{
    SetStatus(tr("Installing firmware..."));
    // Set before the command starts, so that done refuses to close the window from here on.
    m_installing = true;
    RunCommand(InstallCommand(), FirmwareInstall);
}

void CFirmwareUpdate::RebootSlot()
{
    // The closing message is tied to time, not to the command's end: it comes 2000 ms after the
    // start, and on_processClosed ignores this step.
    RunCommand(RebootCommand(), FirmwareReboot);
    After(2000, &CFirmwareUpdate::CloseSlot);
}

void CFirmwareUpdate::CloseSlot()
{
    // Cleared before accept, since done would otherwise cancel the runner under the reboot
    // command.
    m_running = false;
    ShowInformationBox(this, QString(),
                       QStringLiteral("Firmware-Update sucessfully done!\nDevice is rebooting now..."),
                       QMessageBox::Ok);
    accept();
}

void CFirmwareUpdate::on_readyReadStandardOutput()
{
    // The output is not used.
    m_outputSeen = true;
    m_runner.readAllStandardOutput();
}

void CFirmwareUpdate::on_readyReadStandardError()
{
    m_errorOutput += m_runner.readAllStandardError();
}

void CFirmwareUpdate::on_processClosed(int nExit)
{
    if (!m_running || m_step == FirmwareReboot)
        return; // the device goes down under the reboot command
    m_installing = false;
    m_errorOutput += m_runner.readAllStandardError();
    const bool exited = nExit == QSsh::SshRemoteProcessRunner::NormalExit;
    const int code = m_runner.processExitCode();
    // Text on standard error fails the step even with code 0; white space alone does not. A
    // message from tar with exit code 2 is reported as that message, a line break and "Exit code
    // 2".
    if (!exited || code != 0 || !m_errorOutput.trimmed().isEmpty()) {
        QString why = QString::fromUtf8(m_errorOutput).trimmed();
        const QString end = exited ? tr("Exit code %1").arg(code) : m_runner.processErrorString();
        if (!end.isEmpty())
            why += (why.isEmpty() ? QString() : QStringLiteral("\n")) + end;
        Fail(why);
        return;
    }
    if (m_step == FirmwareJournal) {
        SetStatus(tr("Uploading..."));
        After(500, &CFirmwareUpdate::UploadSlot);
    } else if (m_step == FirmwareInstall) {
        SetStatus(tr("Update finished!"));
        After(500, &CFirmwareUpdate::RebootSlot);
    }
}

void CFirmwareUpdate::Fail(const QString &why)
{
    // Both flags drop before reject, which ends in done: with m_installing set it would refuse to
    // close, and with m_running set it would cancel a chain that is already over.
    m_running = false;
    m_installing = false;
    setEnabled(true);
    ShowInformationBox(this, QString(), QStringLiteral("Firmware update returned error:\n") + why,
                       QMessageBox::Ok);
    reject();
}

void CFirmwareUpdate::done(int result)
{
    // Escape and the close button end here too. Stopping the install's
    // script part-way would leave the device half-installed.
    if (m_installing) {
        ShowInformationBox(this, QString(),
                           tr("The firmware is being installed: please wait until it ends."),
                           QMessageBox::Ok);
        return;
    }
    if (m_running) {
        // Closed in the middle of a step: it ends here.
        m_running = false;
        // As m_running is already false, a signal raised by these calls finds UploadFinished and
        // on_processClosed returning at once, and no second error box appears.
        m_uploader.Cancel();
        m_runner.cancel();
    }
    setEnabled(true);
    QDialog::done(result);
}
