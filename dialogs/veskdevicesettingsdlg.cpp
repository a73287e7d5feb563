/*
 * Edits the files of one device over SFTP and runs commands on it over SSH. A load goes through
 * FetchFile, which notes the kind of download; DownloadFinished uses that kind to pick the page
 * that shows the local copy. A save writes the page's content into the same copy, and StoreFile
 * uploads it. The pages share one downloader and one uploader, so a transfer starts only while
 * none is running, and the window is disabled meanwhile. EndSession drops jobs, copies and page
 * contents when the window closes or the device changes.
 */
#include "dialogs/veskdevicesettingsdlg.h"

#include "core/xmlsettings.h"
#include "dialogs/messagebox.h"
#include "dialogs/propertybrowser.h"
#include "link/devicessh.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUuid>
#include <QVBoxLayout>

namespace {

const char kDeviceSettingsFile[] = "/vesk/init_dv.xml";
const char kDeviceNetFolder[] = "/vesk/net";
// Far above any real device's settings file; a larger one would hold the
// window for seconds while it is read and shown.
const qint64 kMaxSettingsBytes = 8 << 20;

// One account for the transfers, the commands and the firmware dialog alike.
QString DeviceSettingsUser()
{
    return QStringLiteral("root");
}

} // namespace

VeskDeviceSettingsDlg::VeskDeviceSettingsDlg(QWidget *parent)
    : QDialog(parent)
    , m_imageDialog(this)
    , m_uploader(this)
    , m_downloader(this)
{
    m_pinNames = PinNames();
    BuildForm();
    SetupPropertyBrowser();
    UpdateStoreButtons();

    connect(&m_uploader, qOverload<QSsh::SftpJobId, QString>(&SecureFileUploader::finished), this,
            &VeskDeviceSettingsDlg::UploadFinished);
    connect(&m_downloader, qOverload<QSsh::SftpJobId, QString>(&SecureFileUploader::finished),
            this, &VeskDeviceSettingsDlg::DownloadFinished);
    connect(&m_downloader, &SecureFileUploader::fileInfoAvailable, this,
            &VeskDeviceSettingsDlg::OnFileInfoAvailable);
    connect(&m_runner, &QSsh::SshRemoteProcessRunner::readyReadStandardOutput, this,
            &VeskDeviceSettingsDlg::on_readyReadStandardOutput);
    connect(&m_runner, &QSsh::SshRemoteProcessRunner::readyReadStandardError, this,
            &VeskDeviceSettingsDlg::on_readyReadStandardError);
    // The output box says when a command did not do its work.
    connect(&m_runner, &QSsh::SshRemoteProcessRunner::processClosed, this, [this](int status) {
        // EndJobs counts m_session up, so the end of a command started before that is dropped and
        // does not land in the output box of the next session.
        if (m_commandSession != m_session)
            return;
        // An exit code means something only after a normal exit, so a command that crashed or did
        // not start is reported by its error string first.
        if (status != QSsh::SshRemoteProcessRunner::NormalExit)
            AppendOutput(tr("Command failed: %1").arg(m_runner.processErrorString()));
        else if (m_runner.processExitCode() != 0)
            AppendOutput(tr("Command failed: exit code %1").arg(m_runner.processExitCode()));
    });
    connect(&m_runner, &QSsh::SshRemoteProcessRunner::connectionError, this, [this] {
        if (m_commandSession == m_session)
            AppendOutput(tr("Command failed: the device cannot be reached"));
    });
}

VeskDeviceSettingsDlg::~VeskDeviceSettingsDlg()
{
    // Runs while the widgets and the runner still exist: it cancels the jobs, enables the window
    // and deletes the local copies.
    EndJobs();
    // The browser goes with the form; the managers were made without parent.
    delete m_tree;
    m_tree = nullptr;
    // The managers go after the tree, because deleting a manager destroys the properties the tree
    // would still be showing.
    delete m_textManager;
    delete m_pinManager;
    delete m_groupManager;
}

QStringList VeskDeviceSettingsDlg::OtherFiles()
{
    // The paths stand here without the leading slash, as the box shows them;
    // on_btnLoadOther_clicked adds it, so "vesk/conf.xml" is fetched as "/vesk/conf.xml".
    return {QStringLiteral("vesk/conf.xml"),      QStringLiteral("vesk/modelno"),
            QStringLiteral("vesk/version.info"),  QStringLiteral("vesk/conf.xml.org"),
            QStringLiteral("vesk/vesk.xml"),      QStringLiteral("etc/hostapd.conf"),
            QStringLiteral("etc/hostapd/hostapd.conf")};
}

QStringList VeskDeviceSettingsDlg::PinNames()
{
    // Gives P8_1 to P8_46 and then P9_1 to P9_46, 92 names without leading zeros. PresentSettings
    // compares stored values with exactly this spelling.
    QStringList names;
    for (uint header : {8u, 9u}) {
        for (uint pin = 1; pin <= 46; ++pin)
            names << QString::asprintf("P%u_%u", header, pin);
    }
    return names;
}

void VeskDeviceSettingsDlg::BuildForm()
{
    setObjectName(QStringLiteral("VeskDeviceSettingsDlg"));
    resize(931, 480);
    setWindowIcon(QIcon(QStringLiteral(":/img/res/zerakwqm.ico")));
    setWindowTitle(tr("Device Configuration"));

    auto button = [](QWidget *parent, const char *name, const QString &text) {
        auto *b = new QPushButton(text, parent);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default unless told otherwise; Enter could then press
        // one of them, a reboot included.
        b->setAutoDefault(false);
        return b;
    };
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));

    auto *config = new QWidget;
    m_btnRequestData = button(config, "btnRequestData", tr("Receive from Device"));
    m_btnSendData = button(config, "btnSendData", tr("Send To Device"));
    m_tree = new QtTreePropertyBrowser(config);
    m_tree->setObjectName(QStringLiteral("treeWidget"));
    m_btnRebootDev = button(config, "btnRebootDev", tr("Reboot device"));
    m_btnDisableWlan = button(config, "btnCmdDisenableWLAN", tr("Disable WLAN"));
    m_btnStopDevSoftware = button(config, "btnStopDevSoftware", tr("Stop Software on Device"));
    m_btnEnableWlan = button(config, "btnCmdEnableWLAN", tr("Enable WLAN"));
    m_btnStartDevSoftware = button(config, "btnStartDevSoftware", tr("Start Software on Device"));
    m_btnCreateFirmware = button(config, "btnCreateFirmware", tr("Create Firmware..."));
    m_deviceOutput = new QPlainTextEdit(config);
    m_deviceOutput->setObjectName(QStringLiteral("editDeviceOutput"));
    m_deviceOutput->setReadOnly(true);
    auto *transfer = new QHBoxLayout;
    transfer->addWidget(m_btnRequestData);
    transfer->addWidget(m_btnSendData);
    transfer->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addLayout(transfer);
    left->addWidget(m_tree, 1);
    auto *commands = new QGridLayout;
    commands->addWidget(m_btnRebootDev, 0, 0);
    commands->addWidget(m_btnDisableWlan, 0, 1);
    commands->addWidget(m_btnStopDevSoftware, 1, 0);
    commands->addWidget(m_btnEnableWlan, 1, 1);
    commands->addWidget(m_btnStartDevSoftware, 2, 0);
    commands->addWidget(m_btnCreateFirmware, 2, 1);
    auto *right = new QVBoxLayout;
    right->addLayout(commands);
    right->addWidget(m_deviceOutput, 1);
    auto *configLayout = new QHBoxLayout(config);
    configLayout->addLayout(left, 3);
    configLayout->addLayout(right, 2);
    m_tabs->addTab(config, tr("Configuration"));

    auto *nets = new QWidget;
    m_fileList = new QComboBox(nets);
    m_fileList->setObjectName(QStringLiteral("fileList"));
    // A placeholder until the listing arrives. The boxes are filled before their signals are
    // connected further down, so building the form starts no transfer.
    m_fileList->addItem(tr("loading..."));
    m_btnLoad = button(nets, "btnLoad", tr("Load"));
    m_btnLoad->setMaximumWidth(80);
    m_btnSave = button(nets, "btnSave", tr("Save"));
    m_textEdit = new QPlainTextEdit(nets);
    m_textEdit->setObjectName(QStringLiteral("textEdit"));
    auto *netRow = new QHBoxLayout;
    netRow->addWidget(m_fileList, 1);
    netRow->addWidget(m_btnLoad);
    netRow->addWidget(m_btnSave);
    auto *netLayout = new QVBoxLayout(nets);
    netLayout->addLayout(netRow);
    netLayout->addWidget(m_textEdit, 1);
    m_tabs->addTab(nets, tr("Networks"));

    auto *others = new QWidget;
    m_fileListOther = new QComboBox(others);
    m_fileListOther->setObjectName(QStringLiteral("fileListOther"));
    m_fileListOther->addItems(OtherFiles());
    m_btnLoadOther = button(others, "btnLoadOther", tr("Load"));
    m_btnSaveOther = button(others, "btnSaveOther", tr("Save"));
    m_textEditOther = new QPlainTextEdit(others);
    m_textEditOther->setObjectName(QStringLiteral("textEditOther"));
    auto *otherRow = new QHBoxLayout;
    otherRow->addWidget(m_fileListOther, 1);
    otherRow->addWidget(m_btnLoadOther);
    otherRow->addWidget(m_btnSaveOther);
    auto *otherLayout = new QVBoxLayout(others);
    otherLayout->addLayout(otherRow);
    otherLayout->addWidget(m_textEditOther, 1);
    m_tabs->addTab(others, tr("Other Files"));
    // Also set before currentChanged is connected, for the same reason.
    m_tabs->setCurrentIndex(0);

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(m_buttonBox);

    // Both slots end in done(), which closes the session before the dialog hides.
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_btnRequestData, &QPushButton::clicked, this,
            &VeskDeviceSettingsDlg::on_btnRequestData_clicked);
    connect(m_btnSendData, &QPushButton::clicked, this,
            &VeskDeviceSettingsDlg::on_btnSendData_clicked);
    connect(m_btnRebootDev, &QPushButton::clicked, this,
            &VeskDeviceSettingsDlg::on_btnRebootDev_clicked);
    connect(m_btnStopDevSoftware, &QPushButton::clicked, this,
            &VeskDeviceSettingsDlg::on_btnStopDevSoftware_clicked);
    connect(m_btnStartDevSoftware, &QPushButton::clicked, this,
            &VeskDeviceSettingsDlg::on_btnStartDevSoftware_clicked);
    connect(m_btnCreateFirmware, &QPushButton::clicked, this,
            &VeskDeviceSettingsDlg::on_btnCreateFirmware_clicked);
    // The WLAN scripts stay out of reach from the desktop: their buttons do nothing.
    connect(m_btnLoad, &QPushButton::clicked, this, &VeskDeviceSettingsDlg::on_btnLoad_clicked);
    connect(m_btnSave, &QPushButton::clicked, this, &VeskDeviceSettingsDlg::on_btnSave_clicked);
    // The handler ignores the text it is given and reads the box itself through
    // on_btnLoad_clicked.
    connect(m_fileList, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { on_fileList_currentIndexChanged(m_fileList->itemText(index)); });
    connect(m_btnLoadOther, &QPushButton::clicked, this,
            &VeskDeviceSettingsDlg::on_btnLoadOther_clicked);
    connect(m_btnSaveOther, &QPushButton::clicked, this,
            &VeskDeviceSettingsDlg::on_btnSaveOther_clicked);
    connect(m_fileListOther, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) {
                on_fileListOther_currentIndexChanged(m_fileListOther->itemText(index));
            });
    connect(m_tabs, &QTabWidget::currentChanged, this,
            &VeskDeviceSettingsDlg::on_tabWidget_currentChanged);
}

void VeskDeviceSettingsDlg::SetupPropertyBrowser()
{
    m_textManager = new QtVariantPropertyManager;
    m_pinManager = new QtEnumPropertyManager;
    m_groupManager = new QtGroupPropertyManager;
    // The group manager is not cleared between loads, so these two groups live as long as the
    // window and only the properties below them are replaced.
    m_deviceGroup = m_groupManager->addProperty(tr("Device Settings"));
    m_gpioGroup = m_groupManager->addProperty(tr("GPIO Settings"));
    m_textFactory = new QtVariantEditorFactory(this);
    m_pinFactory = new QtEnumEditorFactory(this);
    // Without a factory for its manager a property would be shown but could not be edited.
    m_tree->setFactoryForManager(m_textManager, m_textFactory);
    m_tree->setFactoryForManager(m_pinManager, m_pinFactory);
    m_tree->addProperty(m_deviceGroup);
    m_tree->addProperty(m_gpioGroup);
}

QString VeskDeviceSettingsDlg::CopyFolder() const
{
    return m_copyFolder ? m_copyFolder->path() : QString();
}

QStringList VeskDeviceSettingsDlg::LocalCopies() const
{
    // PrepareCopy sets a path when a page first needs it and EndJobs empties it, so the list holds
    // what this session may have on disk.
    QStringList copies;
    for (const QString &copy : {m_settingsCopy, m_netCopy, m_otherCopy}) {
        if (!copy.isEmpty())
            copies << copy;
    }
    return copies;
}

void VeskDeviceSettingsDlg::ShowForHost(const QHostAddress &host)
{
    // What a session loaded goes back to its own device only.
    if (!isVisible() || host != m_host || Stale(m_settingsFrom) || Stale(m_netFrom)
        || Stale(m_otherFrom)) {
        EndSession();
        // Set after EndSession, which first cancels the jobs still aimed at the old host.
        m_host = host;
    }
    show();
    // Asked for even when the session is kept, so the tree is renewed with what the device holds
    // now. While another transfer runs, FetchFile turns the request down.
    on_btnRequestData_clicked();
}

// Starts a download and returns at once: true means only that it was started. The outcome arrives
// in DownloadFinished, where kind selects the page. The path in localCopy is filled in on first
// use and kept for later loads and saves of that page.
bool VeskDeviceSettingsDlg::FetchFile(const QString &devicePath, QString *localCopy, int kind)
{
    // An upload may be reading the very copy a download would rewrite.
    if (Busy())
        return false;
    QString error;
    if (!PrepareCopy(localCopy, &error)) {
        ShowWarningBox(this, QString(), QStringLiteral("Error loading configuration:\n") + error,
                       QMessageBox::Ok);
        return false;
    }
    m_downloadKind = kind;
    // Taken at the start of the transfer, not at its end: the page keeps it as the origin of its
    // content, and a device that changes during the transfer has to be noticed when the content is
    // sent back.
    m_fetchFrom = Linked();
    // The window stays disabled until DownloadFinished or EndJobs enables it again.
    setEnabled(false);
    m_downloader.DownloadFile(*localCopy, devicePath, m_host.toString(), DeviceSettingsUser(),
                              QString());
    return true;
}

// May be called before each load and each save: the folder and the file are made when they do not
// exist yet and reused otherwise. On failure it returns false with the reason in error, and the
// caller must not start a transfer.
bool VeskDeviceSettingsDlg::PrepareCopy(QString *localCopy, QString *error)
{
    if (!m_copyFolder) {
        // mkdtemp: a fresh folder that only the owner can enter.
        auto folder =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vesk_XXXXXX"));
        if (!folder->isValid()) {
            *error = folder->errorString();
            return false;
        }
        // Kept only once it is valid, so after a failure the next call tries to make a folder
        // again.
        m_copyFolder = std::move(folder);
    }
    // A page keeps one file name for the whole session; the UUID keeps the files of the three
    // pages apart in the shared folder.
    if (localCopy->isEmpty())
        *localCopy = m_copyFolder->path() + QStringLiteral("/vesk_")
                     + QUuid::createUuid().toString(QUuid::WithBraces);
    // Made here with the owner's rights alone: the transfer and the saves
    // replace the file but keep the mode of the one they replace.
    QFile copy(*localCopy);
    // NewOnly makes the open fail if a file of that name has appeared since exists() was asked,
    // instead of writing into it.
    if (!copy.exists() && !copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = copy.errorString();
        return false;
    }
    copy.close();
    // Done for an existing copy too, whatever mode it has by now: reading and writing for the
    // owner, nothing for others (0600).
    if (!copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = copy.errorString();
        return false;
    }
    return true;
}

// Gives the check that belongs to the link as it is at this moment; without a device source the
// result is an empty function.
std::function<bool()> VeskDeviceSettingsDlg::Linked() const
{
    return m_deviceSource ? m_deviceSource().stillLinked : std::function<bool()>();
}

// A result of true obliges the caller to give up its send: the session it wanted to send from has
// been ended, the pages are empty and a fresh load may already be running.
bool VeskDeviceSettingsDlg::RefusedForAnotherLink(const std::function<bool()> &from)
{
    if (!Stale(from))
        return false;
    // All the window shows may be another device's: it starts over with the
    // device linked now, where the operator was.
    const int tab = m_tabs->currentIndex();
    const int other = m_fileListOther->currentIndex();
    EndSession();
    if (m_deviceSource)
        m_host = m_deviceSource().address;
    ShowWarningBox(this, QString(),
                   tr("The link to the device was lost or another device answered since this "
                      "was received: nothing was sent to a device. It is received again now; "
                      "please check it and try again."),
                   QMessageBox::Ok);
    {
        // With its signal on, the box would start a load by itself, in addition to the one the tab
        // change below starts.
        const QSignalBlocker quiet(m_fileListOther);
        m_fileListOther->setCurrentIndex(other);
    }
    // EndSession left tab 0 in front, so selecting it again would emit no currentChanged; the
    // settings are therefore requested directly.
    if (tab == 0)
        on_btnRequestData_clicked();
    else
        m_tabs->setCurrentIndex(tab); // lists the nets or loads the file again
    return true;
}

// To be called after a change of one of the loaded flags: a page can be sent only once something
// was received into it.
void VeskDeviceSettingsDlg::UpdateStoreButtons()
{
    m_btnSendData->setEnabled(m_settingsLoaded);
    m_btnSave->setEnabled(m_netLoaded);
    m_btnSaveOther->setEnabled(m_otherLoaded);
}

void VeskDeviceSettingsDlg::StoreFile(const QString &devicePath, const QString &localCopy)
{
    // When the guard answers true the upload is dropped before any state changes, so the window
    // stays enabled and no result is awaited.
    if (m_sendGuard && m_sendGuard())
        return;
    // Set before the upload starts, because UploadFinished ignores a result that arrives without
    // it.
    m_uploading = true;
    setEnabled(false);
    m_uploader.UploadFile(localCopy, devicePath, m_host.toString(), DeviceSettingsUser(),
                          QString());
}

void VeskDeviceSettingsDlg::RunCommand(const QString &command)
{
    if (m_sendGuard && m_sendGuard())
        return;
    // Marks the command with the current session before it starts; the output and error handlers
    // compare the two numbers and drop what belongs to an earlier one.
    m_commandSession = m_session;
    m_runner.run(command.toUtf8(),
                 DeviceSshParameters(m_host.toString(), DeviceSettingsUser(), QString()));
}

void VeskDeviceSettingsDlg::AppendOutput(const QString &text)
{
    // The box gets its whole text anew, with a line break only between old and new text: "a" and
    // then "b" gives two lines, and the first text has no blank line above it.
    QString all = m_deviceOutput->toPlainText();
    if (!all.isEmpty())
        all += QLatin1Char('\n');
    m_deviceOutput->setPlainText(all + text);
}

void VeskDeviceSettingsDlg::ClearOutput()
{
    m_deviceOutput->clear();
}

void VeskDeviceSettingsDlg::on_btnRequestData_clicked()
{
    FetchFile(QString::fromLatin1(kDeviceSettingsFile), &m_settingsCopy, SettingsDownload);
}

void VeskDeviceSettingsDlg::DownloadFinished(QSsh::SftpJobId, QString error)
{
    const int kind = m_downloadKind;
    // Reset before anything below runs, since the listing case starts the next download from
    // within this call and would otherwise be refused as busy.
    m_downloadKind = NoDownload;
    if (kind == NoDownload)
        return; // a job ended with the window
    // Has to come before the switch: a download started there disables the window again, and
    // enabling it afterwards would undo that.
    setEnabled(!m_uploading);
    // After a failed request the settings received earlier stay loaded and can still be sent,
    // while the two text pages cleared their flags before asking.
    if (!error.isEmpty()) {
        ShowWarningBox(this, QString(), QStringLiteral("Error loading configuration:\n") + error,
                       QMessageBox::Ok);
        return;
    }
    switch (kind) {
    case SettingsDownload: {
        QString reason;
        if (!PresentSettings(&reason)) {
            ShowWarningBox(this, QString(),
                           QStringLiteral("Error loading configuration:\n") + reason,
                           QMessageBox::Ok);
            return;
        }
        // Reached only when the tree shows the new file; after a failure the older settings keep
        // the link they came over.
        m_settingsFrom = m_fetchFrom;
        ShowInformationBox(this, QString(), QStringLiteral("Configuration sucessfuly received!"),
                           QMessageBox::Ok);
        break;
    }
    case NetListing: {
        // The whole listing is in: the first entry loads now.
        const QStringList names = m_listing;
        m_listing.clear();
        // Filling the box selects its first name and would emit currentIndexChanged. With the
        // signals held back the load is started once, below, and not at all for an empty folder.
        m_fileList->blockSignals(true);
        m_fileList->clear();
        m_fileList->addItems(names);
        m_fileList->blockSignals(false);
        if (!names.isEmpty())
            on_fileList_currentIndexChanged(m_fileList->currentText());
        break;
    }
    case NetDownload:
        ShowNetFile();
        break;
    case OtherDownload:
        ShowOtherFile();
        break;
    default:
        break;
    }
}

// Makes the checks on the received file first and changes members only afterwards, so a file that
// is refused leaves the settings and the tree as they were.
bool VeskDeviceSettingsDlg::PresentSettings(QString *error)
{
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    QFile copy(m_settingsCopy);
    if (m_settingsCopy.isEmpty() || !copy.open(QIODevice::ReadOnly))
        return fail(tr("The received file cannot be read."));
    // Tested before readAll takes the file into memory. The limit is 8 << 20 = 8388608 bytes, and
    // a file of exactly that size passes; one of 12582912 bytes is refused as "12.0 MB; at most 8
    // MB".
    if (copy.size() > kMaxSettingsBytes)
        return fail(tr("The received file is too large to show (%1 MB; at most %2 MB).")
                        .arg(double(copy.size()) / (1 << 20), 0, 'f', 1)
                        .arg(kMaxSettingsBytes >> 20));
    if (!IsXmlSettingsDocument(copy.readAll()))
        return fail(tr("The received file cannot be read."));
    copy.close();
    QSettings::SettingsMap map;
    if (!LoadXmlSettings(map, m_settingsCopy))
        return fail(tr("The received file cannot be read."));
    // The new map replaces the old one whole, so a key the device no longer has does not survive
    // from an earlier load.
    m_settings = map;
    m_settingsLoaded = true;
    UpdateStoreButtons();

    // The groups are filled outside the tree, which then takes each whole.
    m_tree->clear();
    // Clearing a manager deletes its properties and so takes them out of the groups as well; a
    // second load would otherwise list every key twice.
    m_textManager->clear();
    for (auto it = m_settings.constBegin(); it != m_settings.constEnd(); ++it) {
        // Keys inside a section are not shown among the device settings. Those beginning with
        // "pins" are picked up by the second loop; the others stay in m_settings unseen and go
        // back with a send as they were received.
        if (it.key().contains(QLatin1Char('/')))
            continue;
        QtProperty *property = m_textManager->addProperty(QVariant::String, it.key());
        m_textManager->setValue(property, SettingsValue(m_settings, it.key(), QString()));
        m_deviceGroup->addSubProperty(property);
    }
    m_pinManager->clear();
    for (auto it = m_settings.constBegin(); it != m_settings.constEnd(); ++it) {
        if (!it.key().startsWith(QLatin1String("pins"), Qt::CaseInsensitive))
            continue;
        const QString value = SettingsValue(m_settings, it.key(), QString()).toString();
        // A copy for each property, because an unknown value is added to the choices of that
        // property alone. "P9_12" is found at index 57 (46 names of P8, then 11 of P9); an unknown
        // value becomes entry 92, behind the 92 known names.
        QStringList names = m_pinNames;
        // Plain equality; a value that is no header pin stays as it is.
        int index = names.indexOf(value);
        if (index < 0) {
            names << value;
            index = names.size() - 1;
        }
        QtProperty *property = m_pinManager->addProperty(it.key());
        // The names must be set before the value: setting them resets the selection, and an index
        // outside the current names is ignored.
        m_pinManager->setEnumNames(property, names);
        m_pinManager->setValue(property, index);
        m_gpioGroup->addSubProperty(property);
    }
    m_tree->addProperty(m_deviceGroup);
    m_tree->addProperty(m_gpioGroup);
    return true;
}

// Writes what the tree shows back into m_settings, with the property name as the key. valueText is
// the displayed text, so a pin is stored by its name and not by its index in the list.
void VeskDeviceSettingsDlg::CollectProperties()
{
    for (QtProperty *group : {m_deviceGroup, m_gpioGroup}) {
        for (QtProperty *property : group->subProperties())
            SetSettingsValue(m_settings, property->propertyName(), property->valueText());
    }
}

// The link is tested last of the three conditions, because a refusal there ends the session and
// loads again; a send turned down for one of the other reasons must leave the pages alone.
void VeskDeviceSettingsDlg::on_btnSendData_clicked()
{
    // An empty tree would replace the device's whole configuration; a send
    // while another transfer runs would abandon it or share its copy.
    if (!m_settingsLoaded || Busy() || RefusedForAnotherLink(m_settingsFrom))
        return;
    CollectProperties();
    QString error;
    // The copy keeps its path from the download; PrepareCopy makes the file again if it is gone
    // and restores its mode before it is rewritten.
    if (!PrepareCopy(&m_settingsCopy, &error)
        || !SaveXmlSettings(m_settings, m_settingsCopy, &error)) {
        ShowWarningBox(this, QString(), QStringLiteral("Error storing configuration:\n") + error,
                       QMessageBox::Ok);
        return;
    }
    StoreFile(QString::fromLatin1(kDeviceSettingsFile), m_settingsCopy);
}

void VeskDeviceSettingsDlg::UploadFinished(QSsh::SftpJobId, QString error)
{
    // EndJobs clears the flag, so an upload that reports its end after being cancelled shows no
    // box.
    if (!m_uploading)
        return;
    m_uploading = false;
    // The counterpart of the line in DownloadFinished: the window is enabled only when neither
    // direction is still at work.
    setEnabled(m_downloadKind == NoDownload);
    if (!error.isEmpty())
        ShowWarningBox(this, QString(), QStringLiteral("Error storing configuration:\n") + error,
                       QMessageBox::Ok);
    else
        ShowInformationBox(this, QString(), QStringLiteral("Configuration sucessfuly stored!"),
                           QMessageBox::Ok);
}

void VeskDeviceSettingsDlg::on_tabWidget_currentChanged(int index)
{
    if (index == 1) {
        // A filled box keeps its text and edits when the operator comes back to the tab. An empty
        // box stands for nothing loaded, so a file without content leads to a new listing on each
        // visit.
        if (!m_textEdit->toPlainText().isEmpty() || Busy())
            return;
        m_netPath.clear();
        m_netLoaded = false;
        UpdateStoreButtons();
        m_listing.clear();
        // A listing has no local copy, so the steps FetchFile takes for a file are done here:
        // noting the kind and disabling the window. The link is recorded by the load of the first
        // entry that follows.
        m_downloadKind = NetListing;
        setEnabled(false);
        m_downloader.ListDirectory(QString::fromLatin1(kDeviceNetFolder), m_host.toString(),
                                   DeviceSettingsUser(), QString());
    } else if (index == 2) {
        // No busy test is needed here, since on_btnLoadOther_clicked makes it before it clears
        // anything.
        if (m_textEditOther->toPlainText().isEmpty())
            on_btnLoadOther_clicked();
    }
}

void VeskDeviceSettingsDlg::OnFileInfoAvailable(QSsh::SftpJobId,
                                                QList<QSsh::SftpFileInfo> fileInfoList)
{
    if (m_downloadKind != NetListing)
        return;
    // Names are added to what is already collected, so a listing may come in several parts;
    // DownloadFinished fills the box once it is complete. Names with a leading dot are left out,
    // "." and ".." among them.
    for (const QSsh::SftpFileInfo &info : qAsConst(fileInfoList)) {
        if (!info.name.startsWith(QLatin1Char('.')))
            m_listing << info.name;
    }
}

void VeskDeviceSettingsDlg::on_btnLoad_clicked()
{
    // Only while no other transfer runs: the text box shows what was asked.
    if (Busy())
        return;
    // Emptied before the request, so that after a failed load the box does not show the text of
    // one file while the list names another, and Save stays disabled.
    m_textEdit->clear();
    m_netLoaded = false;
    UpdateStoreButtons();
    const QString name = m_fileList->currentText();
    if (name.isEmpty())
        return;
    // The path is fixed at load time and the save uses it, so the text goes back to the file it
    // came from.
    m_netPath = QStringLiteral("/vesk/net/") + name;
    FetchFile(m_netPath, &m_netCopy, NetDownload);
}

void VeskDeviceSettingsDlg::on_fileList_currentIndexChanged(const QString &)
{
    on_btnLoad_clicked();
}

// Reads a copy as text and notes in format how to turn the text into bytes again. When it returns
// false, text and format are left untouched.
bool VeskDeviceSettingsDlg::ReadCopy(const QString &path, QString *text,
                                     CopyFormat *format) const
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    const QString asUtf8 = QString::fromUtf8(bytes);
    // The bytes count as UTF-8 only if decoding and encoding give them back unchanged. A lone byte
    // E9 decodes to the replacement character, which encodes as EF BF BD; that differs, so the
    // file is read as Latin-1, where each byte is one character.
    format->utf8 = asUtf8.toUtf8() == bytes;
    const int lines = bytes.count('\n');
    // True only if each line feed has a carriage return before it: "a\r\nb\r\n" has 2 of 2,
    // "a\r\nb\n" only 1 of 2. It has to be noted here because QPlainTextEdit hands its text back
    // with plain line feeds.
    format->crlf = lines > 0 && bytes.count("\r\n") == lines;
    *text = format->utf8 ? asUtf8 : QString::fromLatin1(bytes);
    return true;
}

bool VeskDeviceSettingsDlg::WriteCopy(const QString &path, const QString &text,
                                      const CopyFormat &format) const
{
    QString lines = text;
    // Puts back the line ends the text box took away; text is expected with plain line feeds, as
    // toPlainText gives it.
    if (format.crlf)
        lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // The old copy is replaced only by commit(), so a write that fails or comes up short leaves it
    // whole, and the false result keeps the caller from uploading.
    QSaveFile file(path);
    const QByteArray bytes = format.utf8 ? lines.toUtf8() : lines.toLatin1();
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

void VeskDeviceSettingsDlg::ShowNetFile()
{
    QString text;
    if (m_netPath.isEmpty())
        return;
    if (!ReadCopy(m_netCopy, &text, &m_netFormat)) {
        ShowWarningBox(this, QString(),
                       QStringLiteral("Error loading configuration:\n")
                           + tr("The received file cannot be read."),
                       QMessageBox::Ok);
        return;
    }
    m_textEdit->setPlainText(text);
    // Set only once the text is in the box; this is what makes Save available.
    m_netLoaded = true;
    // on_btnSave_clicked tests this link before it sends the text back.
    m_netFrom = m_fetchFrom;
    UpdateStoreButtons();
}

void VeskDeviceSettingsDlg::on_btnSave_clicked()
{
    // Only a file that was received goes back; an empty box after a failed
    // load would empty the file on the device.
    if (!m_netLoaded || m_netPath.isEmpty() || Busy() || RefusedForAnotherLink(m_netFrom))
        return;
    QString error;
    // m_netFormat was noted when the box was filled, so the text goes out in the encoding the file
    // was received in.
    if (!PrepareCopy(&m_netCopy, &error)
        || !WriteCopy(m_netCopy, m_textEdit->toPlainText(), m_netFormat)) {
        ShowWarningBox(this, QString(),
                       QStringLiteral("Error storing configuration:\n")
                           + tr("The local copy cannot be written."),
                       QMessageBox::Ok);
        return;
    }
    StoreFile(m_netPath, m_netCopy);
}

void VeskDeviceSettingsDlg::on_btnLoadOther_clicked()
{
    if (Busy())
        return;
    // Cleared ahead of the request as on the Networks tab, so a failed load leaves an empty box
    // that cannot be saved.
    m_textEditOther->clear();
    m_otherLoaded = false;
    UpdateStoreButtons();
    m_otherPath = QStringLiteral("/") + m_fileListOther->currentText();
    FetchFile(m_otherPath, &m_otherCopy, OtherDownload);
}

void VeskDeviceSettingsDlg::on_fileListOther_currentIndexChanged(const QString &)
{
    on_btnLoadOther_clicked();
}

// Works like ShowNetFile but with its own copy, format and link, so a save on one tab does not
// depend on what the other has loaded since.
void VeskDeviceSettingsDlg::ShowOtherFile()
{
    QString text;
    if (!ReadCopy(m_otherCopy, &text, &m_otherFormat)) {
        ShowWarningBox(this, QString(),
                       QStringLiteral("Error loading configuration:\n")
                           + tr("The received file cannot be read."),
                       QMessageBox::Ok);
        return;
    }
    m_textEditOther->setPlainText(text);
    m_otherLoaded = true;
    m_otherFrom = m_fetchFrom;
    UpdateStoreButtons();
}

void VeskDeviceSettingsDlg::on_btnSaveOther_clicked()
{
    if (!m_otherLoaded || m_otherPath.isEmpty() || Busy() || RefusedForAnotherLink(m_otherFrom))
        return;
    QString error;
    // The copy is written in full before StoreFile starts; if either step fails nothing is sent,
    // and the text stays in the box for another try.
    if (!PrepareCopy(&m_otherCopy, &error)
        || !WriteCopy(m_otherCopy, m_textEditOther->toPlainText(), m_otherFormat)) {
        ShowWarningBox(this, QString(),
                       QStringLiteral("Error storing configuration:\n")
                           + tr("The local copy cannot be written."),
                       QMessageBox::Ok);
        return;
    }
    StoreFile(m_otherPath, m_otherCopy);
}

void VeskDeviceSettingsDlg::on_btnRebootDev_clicked()
{
    ClearOutput();
    RunCommand(QStringLiteral("/vesk/cmds/cmd_reboot.sh"));
}

void VeskDeviceSettingsDlg::on_btnStopDevSoftware_clicked()
{
    ClearOutput();
    RunCommand(QStringLiteral("killall Zerak"));
}

void VeskDeviceSettingsDlg::on_btnStartDevSoftware_clicked()
{
    // The output box is not cleared here, so what a preceding stop command reported stays above
    // the output of the start.
    RunCommand(QStringLiteral("systemctl start zerak.service"));
}

void VeskDeviceSettingsDlg::on_readyReadStandardOutput()
{
    // A chunk's last line end is the box's own line break.
    QString text = QString::fromUtf8(m_runner.readAllStandardOutput());
    // Tested after the read on purpose: reading empties the runner's buffer, so output of an old
    // command cannot turn up in the first chunk of the next one.
    if (m_commandSession != m_session)
        return; // a command of an ended session
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    AppendOutput(text);
}

void VeskDeviceSettingsDlg::on_readyReadStandardError()
{
    QString text = QString::fromUtf8(m_runner.readAllStandardError());
    if (m_commandSession != m_session)
        return;
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // Unlike standard output, a chunk that was nothing but a line end adds no blank line.
    if (!text.isEmpty())
        AppendOutput(text);
}

void VeskDeviceSettingsDlg::on_btnCreateFirmware_clicked()
{
    m_imageDialog.Exec(m_host, DeviceSettingsUser(), QString());
}

// Used by EndSession and by the destructor. Afterwards no transfer is awaited, the window is
// enabled and the paths of the local copies are empty, so the next load begins with a new folder.
void VeskDeviceSettingsDlg::EndJobs()
{
    ++m_session; // what its command still reports is not shown
    m_downloader.Cancel();
    m_uploader.Cancel();
    m_runner.cancel();
    // With these two reset, a finished signal that still arrives makes its handler return at once.
    m_downloadKind = NoDownload;
    m_uploading = false;
    m_listing.clear();
    m_fetchFrom = nullptr;
    // Done here because the handlers that would have enabled the window now return early.
    setEnabled(true);
    // The copies may hold passphrases: none outlives the window.
    for (QString *copy : {&m_settingsCopy, &m_netCopy, &m_otherCopy}) {
        if (!copy->isEmpty())
            QFile::remove(*copy);
        copy->clear();
    }
    m_copyFolder.reset(); // with whatever a cancelled transfer left in it
}

// Clearing the tree only takes the two groups out of the view. They are added again with nothing
// below them, since clearing the managers destroyed the entries.
void VeskDeviceSettingsDlg::EmptyTree()
{
    m_tree->clear();
    m_textManager->clear();
    m_pinManager->clear();
    m_tree->addProperty(m_deviceGroup);
    m_tree->addProperty(m_gpioGroup);
}

void VeskDeviceSettingsDlg::EndSession()
{
    // The jobs go first, so that no transfer is still filling a page while its contents are being
    // dropped.
    EndJobs();
    m_settings.clear();
    m_settingsLoaded = false;
    m_netLoaded = false;
    m_otherLoaded = false;
    // The pages forget their links together with their contents; a later load records a new one.
    m_settingsFrom = nullptr;
    m_netFrom = nullptr;
    m_otherFrom = nullptr;
    EmptyTree();
    m_netPath.clear();
    m_otherPath.clear();
    m_netFormat = CopyFormat();
    m_otherFormat = CopyFormat();
    // Emptied boxes make the tabs load again when they are next shown.
    m_textEdit->clear();
    m_textEditOther->clear();
    ClearOutput();
    {
        // With the signal on, the placeholder would count as a chosen file, and a load of
        // "loading..." would start.
        const QSignalBlocker quiet(m_fileList);
        m_fileList->clear();
        m_fileList->addItem(tr("loading..."));
    }
    {
        // Going back to the first entry would otherwise request that file from the device while
        // the session is being ended.
        const QSignalBlocker quiet(m_fileListOther);
        m_fileListOther->setCurrentIndex(0);
    }
    // on_tabWidget_currentChanged starts no load for tab 0, so this change is quiet without a
    // blocker.
    m_tabs->setCurrentIndex(0);
    // Comes after the loaded flags are down, so all three store buttons end up disabled.
    UpdateStoreButtons();
}

// Accepting and rejecting both come through here, so the session ends whichever way the dialog is
// finished.
void VeskDeviceSettingsDlg::done(int result)
{
    EndSession();
    QDialog::done(result);
}

void VeskDeviceSettingsDlg::closeEvent(QCloseEvent *event)
{
    // QDialog::closeEvent rejects a visible dialog, which leads to done() and a second EndSession.
    // That is harmless: the copies' paths are empty by then and there is no job left to cancel.
    EndSession();
    QDialog::closeEvent(event);
}
