/*
 * Has the connected device build a firmware image and saves it to a local file. One run is a chain
 * of asynchronous steps: upload the script, run it, download the image, delete it on the device.
 * Each step is started by the signal that ends the one before, through After, which leaves a short
 * pause. m_running marks a live run, and late signals and timers are dropped once it is cleared;
 * m_step tells on_processClosed which command ended. m_failed and m_saved choose the closing
 * message in EndRun.
 */
#include "dialogs/createfirmwareupdate.h"

#include "core/timersource.h"
#include "dialogs/messagebox.h"
#include "dialogs/uiservices.h"
#include "link/devicessh.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

// The embedded script lives in this static library: its resources are
// registered by hand.
static void InitFirmwareScriptResource()
{
    // Q_INIT_RESOURCE may not be used inside a namespace, so this function stays outside the
    // anonymous one below.
    Q_INIT_RESOURCE(firmwarescript);
}

namespace {

// Running and deleting each execute a remote command, and on_processClosed tells them apart by
// this value. Downloading runs none, so a process signal in that step does nothing.
enum CreateStep { CreateRunning = 1, CreateDownloading = 2, CreateDeleting = 3 };

const char kCreateScriptResource[] = ":/txt/create_upd.sh";
// CommandLine and StartDelFirmwareSlot spell this path and the image path out again in their
// commands; a change here must be made there too.
const char kCreateRemoteScript[] = "/create_upd.sh";
const char kCreateRemoteImage[] = "/fw.bin";
const char kCreateModelHint[] = "Please enter a model number (e. g. \"12\")";

// The model number as the validator allows it: 1 to 99.
bool CreateModelNumber(const QString &text, int *number)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok, 10);
    // On failure *number is left untouched. Blanks around the number are accepted, and " 07 "
    // gives 7.
    if (!ok || n < 1 || n > 99)
        return false;
    *number = n;
    return true;
}

} // namespace

CreateFirmwareUpdate::CreateFirmwareUpdate(QWidget *parent)
    : QDialog(parent)
    , m_downloader(this)
    , m_scriptUploader(this)
    , m_clock([] { return QDate::currentDate(); })
{
    // Must run before on_pushButton_clicked opens the embedded script, which would otherwise not
    // be found.
    InitFirmwareScriptResource();
    setObjectName(QStringLiteral("CreateFirmwareUpdate"));
    resize(384, 340);
    setWindowIcon(QIcon(QStringLiteral(":/img/settings")));
    setWindowTitle(tr("Create Firmware Update"));

    auto box = [this](const char *name, const QString &text) {
        auto *check = new QCheckBox(text, this);
        check->setObjectName(QString::fromLatin1(name));
        return check;
    };
    m_incApp = box("checkInc_App", tr("Include Application"));
    m_incNet = box("checkInc_Net", tr("Include NetData"));
    m_incInit = box("checkInc_Init", tr("Include init.xml"));
    m_incModno = box("checkInc_Modno", tr("Include modelno"));
    m_incCmds = box("checkInc_Cmds", tr("Include cmds"));
    m_incSpectra = box("checkInc_Spectra", tr("Include spectra"));
    m_modno = new QLineEdit(this);
    m_modno->setObjectName(QStringLiteral("editModno"));
    m_modno->setMaxLength(5);
    // The validator only guides typing: an empty field or a "0" can still stand there as
    // unfinished input, which is why ComposeOptions checks the number again.
    m_modno->setValidator(new QIntValidator(1, 99, m_modno));
    m_output = new QPlainTextEdit(this);
    m_output->setObjectName(QStringLiteral("editDeviceOutput"));
    m_output->setReadOnly(true);
    m_create = new QPushButton(tr("Create Update"), this);
    m_create->setObjectName(QStringLiteral("pushButton"));
    m_close = new QPushButton(tr("Close"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    m_testbtn = new QPushButton(this);
    m_testbtn->setObjectName(QStringLiteral("testbtn"));
    m_testbtn->setCheckable(true);
    m_testbtn->setChecked(false);
    m_testbtn->setMinimumSize(20, 20);
    m_testbtn->setFocusPolicy(Qt::NoFocus);
    m_testbtn->setAutoDefault(false);
    QIcon testIcon;
    testIcon.addFile(QStringLiteral(":/img/ignore"), QSize(), QIcon::Normal, QIcon::Off);
    testIcon.addFile(QStringLiteral(":/img/check_active"), QSize(), QIcon::Normal, QIcon::On);
    m_testbtn->setIcon(testIcon);

    auto *options = new QGridLayout;
    options->addWidget(m_incApp, 0, 0);
    options->addWidget(m_incNet, 1, 0);
    options->addWidget(m_incInit, 2, 0);
    options->addWidget(m_incCmds, 0, 1);
    options->addWidget(m_incSpectra, 1, 1);
    auto *model = new QHBoxLayout;
    model->addWidget(m_incModno);
    model->addWidget(m_modno);
    options->addLayout(model, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_testbtn);
    buttons->addStretch(1);
    buttons->addWidget(m_create);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addWidget(m_output, 1);
    layout->addLayout(buttons);

    connect(m_create, &QPushButton::clicked, this, &CreateFirmwareUpdate::on_pushButton_clicked);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_testbtn, &QPushButton::clicked, this,
            qOverload<bool>(&CreateFirmwareUpdate::on_testbtn_clicked));
    // The signal is overloaded, so the signature has to be picked by hand, here and for the
    // downloader.
    connect(&m_scriptUploader, qOverload<QSsh::SftpJobId, QString>(&SecureFileUploader::finished),
            this, &CreateFirmwareUpdate::UploadFinished);
    connect(&m_runner, &QSsh::SshRemoteProcessRunner::readyReadStandardOutput, this,
            &CreateFirmwareUpdate::on_readyReadStandardOutput);
    connect(&m_runner, &QSsh::SshRemoteProcessRunner::readyReadStandardError, this,
            &CreateFirmwareUpdate::on_readyReadStandardError);
    connect(&m_runner, &QSsh::SshRemoteProcessRunner::processClosed, this,
            &CreateFirmwareUpdate::on_processClosed);
    connect(&m_runner, &QSsh::SshRemoteProcessRunner::connectionError, this, [this] {
        // An error that arrives after the run was closed or ended must not open another message
        // box.
        if (!m_running)
            return;
        AppendOutput(tr("The device cannot be reached."));
        // Set before EndRun so that it reports the failure. No delete command is tried, since the
        // device did not answer.
        m_failed = true;
        EndRun(false);
    });
    connect(&m_downloader, qOverload<QSsh::SftpJobId, QString>(&SecureFileUploader::finished),
            this, &CreateFirmwareUpdate::DownloadFinished);
}

CreateFirmwareUpdate::~CreateFirmwareUpdate()
{
    // The override cursor belongs to the whole application, so a dialog destroyed while busy would
    // leave the wait cursor behind.
    EndBusy();
}

int CreateFirmwareUpdate::Exec(const QHostAddress &host, const QString &user,
                               const QString &password)
{
    m_host = host;
    m_user = user;
    m_password = password;
    m_saved = false;
    return CUiServices::Current().Exec(this);
}

QString CreateFirmwareUpdate::Output() const
{
    return m_output->toPlainText();
}

QString CreateFirmwareUpdate::ComposeOptions(QString *problem) const
{
    // Each option brings its own leading blank, as CommandLine appends the result directly to the
    // script path. Application and model 7 give " -a -m 7".
    QString options;
    if (m_incApp->isChecked())
        options += QStringLiteral(" -a");
    if (m_incNet->isChecked())
        options += QStringLiteral(" -n");
    if (m_incInit->isChecked())
        options += QStringLiteral(" -i");
    if (m_incCmds->isChecked())
        options += QStringLiteral(" -c");
    if (m_incSpectra->isChecked())
        options += QStringLiteral(" -s");
    if (m_incModno->isChecked()) {
        int number = 0;
        // Only the checked number reaches the device's shell.
        if (!CreateModelNumber(m_modno->text(), &number)) {
            *problem = QString::fromLatin1(kCreateModelHint);
            return QString();
        }
        options += QStringLiteral(" -m ") + QString::number(number);
    }
    // A run without options is refused here. Callers must test *problem, which is written only
    // when something is wrong.
    if (options.isEmpty())
        *problem = QStringLiteral("No Firmware Update Content selected!");
    return options;
}

QString CreateFirmwareUpdate::CommandLine(const QString &options)
{
    // The "&&" chain stops at the first command that fails, so its exit code is the one
    // on_processClosed sees. It also means that a failed script is not removed here, but by the
    // cleanup in StartDelFirmwareSlot.
    return QStringLiteral("chmod 755 /create_upd.sh && /create_upd.sh") + options
           + QStringLiteral(" && rm /create_upd.sh");
}

QString CreateFirmwareUpdate::ProposedFileName(const QDate &date, bool withModel,
                                               const QString &model)
{
    QString name = QStringLiteral("fw_") + date.toString(QStringLiteral("yyMMdd"));
    bool ok = false;
    const uint number = model.trimmed().toUInt(&ok, 10);
    // The model number goes into the name only when it is also part of the image, padded to two
    // digits: 7 gives "_S07", 12 gives "_S12".
    if (withModel && ok)
        name += QStringLiteral("_S") + QString::asprintf("%02u", number);
    return name + QStringLiteral(".bin");
}

void CreateFirmwareUpdate::AppendOutput(const QString &text, bool fromEmpty)
{
    // The whole text is rebuilt each time. fromEmpty drops the output of an earlier run, and the
    // first text gets no line break before it.
    QString all = fromEmpty ? QString() : m_output->toPlainText();
    if (!all.isEmpty())
        all += QLatin1Char('\n');
    m_output->setPlainText(all + text);
}

void CreateFirmwareUpdate::After(int ms, void (CreateFirmwareUpdate::*slot)())
{
    // m_running is tested when the timer fires, not when it is set, so a step still waiting when
    // the dialog is closed does not start.
    CTimerSource::Current().SingleShot(ms, this, [this, slot] {
        if (m_running)
            (this->*slot)();
    });
}

void CreateFirmwareUpdate::BeginBusy()
{
    // Qt stacks override cursors, so only the first call may push one; EndBusy takes off exactly
    // that one.
    if (!m_busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    m_busy = true;
    setEnabled(false);
}

void CreateFirmwareUpdate::EndBusy()
{
    if (m_busy)
        QApplication::restoreOverrideCursor();
    m_busy = false;
    setEnabled(true);
}

void CreateFirmwareUpdate::RunCommand(const QString &command)
{
    // The limit depends on m_step, so callers must set the step before calling. Only the creating
    // run gets kCreateTimeoutS.
    m_runner.setTimeout(m_step == CreateRunning ? kCreateTimeoutS : 0);
    m_runner.run(command.toUtf8(), DeviceSshParameters(m_host.toString(), m_user, m_password));
}

void CreateFirmwareUpdate::on_pushButton_clicked()
{
    m_step = CreateRunning;
    AppendOutput(QStringLiteral("Creating Update..."), true);
    QString problem;
    const QString options = ComposeOptions(&problem);
    // Nothing has been started yet, so returning needs no cleanup and the user can correct the
    // options.
    if (!problem.isEmpty()) {
        ShowWarningBox(this, QString(), problem, QMessageBox::Ok);
        return;
    }
    // The script goes up as a file of its own, byte for byte.
    m_scriptDir = std::make_unique<QTemporaryDir>();
    // The directory is a member because the upload goes on after this slot returns and still needs
    // the file. It stays until the next run replaces it or the dialog is destroyed.
    const QString script = m_scriptDir->filePath(QStringLiteral("create_upd.sh"));
    QFile resource(QString::fromLatin1(kCreateScriptResource));
    QFile local(script);
    // The order matters: each test needs the ones before it. Comparing the written count with the
    // resource size catches a short write, and flush brings out an error that buffering would
    // hide, such as a full disk.
    if (!m_scriptDir->isValid() || !resource.open(QIODevice::ReadOnly)
        || !local.open(QIODevice::WriteOnly) || local.write(resource.readAll()) != resource.size()
        || !local.flush()) {
        ShowWarningBox(this, QString(),
                       QStringLiteral("Error initiating Firmware Creation Process:\n")
                           + local.errorString(),
                       QMessageBox::Ok);
        return;
    }
    local.close();
    m_saved = false;
    m_failed = false;
    // Must be set before the upload starts, as UploadFinished ignores its signal otherwise. The
    // result flags above are cleared first so that an earlier run cannot colour this one's
    // message.
    m_running = true;
    BeginBusy();
    // Composed now and kept until the upload has finished, when CreateFirmwareSlot sends it.
    m_command = CommandLine(options);
    m_scriptUploader.UploadFile(script, QString::fromLatin1(kCreateRemoteScript),
                                m_host.toString(), m_user, m_password);
}

void CreateFirmwareUpdate::UploadFinished(QSsh::SftpJobId, QString error)
{
    if (!m_running)
        return;
    // The script has not run, so there is no image to delete and the run ends at once. The dialog
    // is enabled again before the message box opens.
    if (!error.isEmpty()) {
        m_running = false;
        EndBusy();
        ShowWarningBox(this, QString(),
                       QStringLiteral("Error initiating Firmware Creation Process:\n") + error,
                       QMessageBox::Ok);
        return;
    }
    After(500, &CreateFirmwareUpdate::CreateFirmwareSlot);
}

void CreateFirmwareUpdate::CreateFirmwareSlot()
{
    m_step = CreateRunning;
    RunCommand(m_command);
}

void CreateFirmwareUpdate::on_readyReadStandardOutput()
{
    // A chunk's last line end is the box's own line break.
    QString text = QString::fromUtf8(m_runner.readAllStandardOutput());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    AppendOutput(text);
}

void CreateFirmwareUpdate::on_readyReadStandardError()
{
    QString text = QString::fromUtf8(m_runner.readAllStandardError());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // A chunk that was only a line feed adds nothing here, whereas standard output shows it as a
    // blank line.
    if (!text.isEmpty())
        AppendOutput(text);
}

void CreateFirmwareUpdate::on_processClosed(int nExit)
{
    if (!m_running)
        return;
    // The exit code is consulted only after a normal exit; for any other end the runner's error
    // text is shown instead.
    const bool succeeded =
        nExit == QSsh::SshRemoteProcessRunner::NormalExit && m_runner.processExitCode() == 0;
    if (m_step == CreateRunning) {
        if (!succeeded) {
            // No image worth saving: whatever the script left is removed.
            m_failed = true;
            AppendOutput(nExit == QSsh::SshRemoteProcessRunner::NormalExit
                             ? tr("The script ended with exit code %1.")
                                   .arg(m_runner.processExitCode())
                             : m_runner.processErrorString());
            // Skips the download but still goes through the deleting step, whose end leads to
            // EndRun and the failure message.
            After(100, &CreateFirmwareUpdate::StartDelFirmwareSlot);
            return;
        }
        After(100, &CreateFirmwareUpdate::StartDownloadSlot);
    } else if (m_step == CreateDeleting) {
        // The result of the delete command does not matter here: EndRun goes by m_failed and
        // m_saved.
        EndRun(true);
    }
}

void CreateFirmwareUpdate::StartDownloadSlot()
{
    m_step = CreateDownloading;
    // The date comes from m_clock, which the constructor sets to today's date, rather than from a
    // direct call, so the proposal can be made with a fixed day.
    const QString proposed =
        ProposedFileName(m_clock(), m_incModno->isChecked(), m_modno->text());
    const QString file = CUiServices::Current().SaveFileName(
        this, tr("Save new Firmware Image"), proposed, QStringLiteral("Firmware-Image (*.bin)"),
        nullptr);
    // Cancelling keeps m_saved false, so EndRun reports the run as canceled, but the image on the
    // device is still deleted.
    if (file.isEmpty()) {
        After(100, &CreateFirmwareUpdate::StartDelFirmwareSlot);
        return;
    }
    m_downloader.DownloadFile(file, QString::fromLatin1(kCreateRemoteImage), m_host.toString(),
                              m_user, m_password);
}

void CreateFirmwareUpdate::DownloadFinished(QSsh::SftpJobId, QString error)
{
    if (!m_running)
        return;
    if (!error.isEmpty()) {
        // Cleared before reject(), which ends in done(): with the run already over, done() has
        // nothing left to cancel.
        m_running = false;
        EndBusy();
        reject();
        return;
    }
    // Set only once the transfer has ended without an error; the success message depends on it.
    m_saved = true;
    After(100, &CreateFirmwareUpdate::StartDelFirmwareSlot);
}

void CreateFirmwareUpdate::StartDelFirmwareSlot()
{
    m_step = CreateDeleting;
    // After a failure either file may be missing, which "-f" tolerates. After a success the
    // command line has already removed the script, so only the image is left.
    RunCommand(m_failed ? QStringLiteral("rm -f /fw.bin /create_upd.sh")
                        : QStringLiteral("rm /fw.bin"));
}

void CreateFirmwareUpdate::EndRun(bool finished)
{
    // The run ends before a box opens: late signals are then ignored, and the box appears without
    // the wait cursor and over an enabled dialog.
    m_running = false;
    EndBusy();
    if (m_failed) {
        ShowWarningBox(this, QString(), tr("Firmware Update creation failed!"), QMessageBox::Ok);
        return; // the output stays in view
    }
    if (!finished)
        return;
    ShowInformationBox(this, QString(),
                       m_saved ? QStringLiteral("Firmware Update successfully saved!")
                               : QStringLiteral("Firmware Update canceled!"),
                       QMessageBox::Ok);
    // Closes the dialog after a cancelled save as well as after a successful one; only a failure
    // keeps it open.
    accept();
}

void CreateFirmwareUpdate::on_testbtn_clicked() {}

void CreateFirmwareUpdate::on_testbtn_clicked(bool) {}

void CreateFirmwareUpdate::done(int result)
{
    if (m_running) {
        // Cleared before the cancel calls, so that a signal they cause stops at the m_running
        // tests instead of starting the next step or opening a box.
        m_running = false;
        m_scriptUploader.Cancel();
        m_downloader.Cancel();
        m_runner.cancel();
    }
    // Harmless when no run is active, since the cursor is restored only if BeginBusy had set it.
    EndBusy();
    QDialog::done(result);
}
