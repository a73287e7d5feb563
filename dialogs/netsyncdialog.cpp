#include "dialogs/netsyncdialog.h"

#include "core/timersource.h"
#include "dialogs/growtotext.h"
#include "dialogs/uiservices.h"
#include "link/devicessh.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cstdio>

namespace {

enum NetSyncMode {
    NetSyncNone = 0,
    NetSyncDefinition = 1,
    NetSyncNetFolder = 2,
    NetSyncSendFolder = 3,
    NetSyncReceiveFolder = 4,
    NetSyncSendFiles = 5,
    NetSyncCommand = 6,
    NetSyncSendSet = 7,
    NetSyncPlaceSet = 8
};

const char kNetSyncDefinition[] = "/vesk/vesk.xml";
const char kNetSyncNetFolder[] = "/vesk/net";
const int kNetSyncStepDelayMs = 500;

// The folder as one shell word: as it is when it holds only harmless
// characters, else in single quotes.
QString NetSyncShellWord(const QString &path)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./-]+$"));
    if (plain.match(path).hasMatch())
        return path;
    QString quoted = path;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Whether "rm -Rf <folder>/*" stays inside the folder named. The device's
// folders are absolute: a relative one would be taken from the login
// folder, root's home, and ".." from there is the device's root. A "." or
// ".." step, or no step at all, names another folder than it seems to; a
// NUL byte would cut the command short.
bool NetSyncClearable(const QString &folder)
{
    if (!folder.startsWith(QLatin1Char('/')) || folder.contains(QChar(0)))
        return false;
    const QStringList steps = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (steps.isEmpty())
        return false;
    for (const QString &step : steps)
        if (step == QLatin1String(".") || step == QLatin1String(".."))
            return false;
    return true;
}

// A hidden name beside path, unique by token.
QString NetSyncBeside(const QString &path, const QString &token, const char *suffix)
{
    const QFileInfo info(QDir::cleanPath(path));
    return info.path() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + token
           + QLatin1String(suffix);
}

// Replaces an existing file, not a folder that holds anything.
bool NetSyncRename(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A link goes, not what it names.
void NetSyncRemove(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

bool NetSyncExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The hidden names NetSyncBeside gave path with one of the suffixes, by
// token.
QMap<QString, QString> NetSyncLeftovers(const QString &path, const QString &suffixes)
{
    const QFileInfo info(QDir::cleanPath(path));
    const QRegularExpression name(QStringLiteral("^\\.%1\\.([0-9a-f]+)(%2)$")
                                      .arg(QRegularExpression::escape(info.fileName()), suffixes));
    QMap<QString, QString> found;
    const QDir folder(info.path());
    const QStringList entries = folder.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        const QRegularExpressionMatch m = name.match(entry);
        if (m.hasMatch())
            found.insert(folder.filePath(entry), m.captured(1));
    }
    return found;
}

} // namespace

void NetSyncDialog::SweepLeftovers(const QString &definitionFile, const QString &netFolder)
{
    const QString folder = QDir::cleanPath(netFolder);
    const QMap<QString, QString> aside = NetSyncLeftovers(folder, QStringLiteral("\\.old"));
    for (auto it = aside.cbegin(); it != aside.cend(); ++it) {
        const QString stagedDefinition = NetSyncBeside(definitionFile, it.value(), ".part");
        const QString stagedFolder = NetSyncBeside(folder, it.value(), ".part");
        if (!NetSyncExists(folder)) {
            // Set aside, and the new nets never came in.
            NetSyncRename(it.key(), folder);
        } else if (NetSyncExists(stagedDefinition)) {
            // The new nets came in, their definition did not: the old pair
            // goes back, as a failed swap leaves it.
            if (!NetSyncExists(stagedFolder) && NetSyncRename(folder, stagedFolder))
                NetSyncRename(it.key(), folder);
        } else {
            // Both came in; only the old nets were still to go.
            NetSyncRemove(it.key());
        }
    }
    // Fetched copies never put in place; an old folder that could not go
    // back stays.
    const QMap<QString, QString> staged = NetSyncLeftovers(folder, QStringLiteral("\\.part"));
    for (auto it = staged.cbegin(); it != staged.cend(); ++it)
        NetSyncRemove(it.key());
    const QMap<QString, QString> definitions =
        NetSyncLeftovers(definitionFile, QStringLiteral("\\.part"));
    for (auto it = definitions.cbegin(); it != definitions.cend(); ++it)
        NetSyncRemove(it.key());
}

void NetSyncDialog::CStagedNetworks::Remove() const
{
    if (!definition.isEmpty())
        QFile::remove(definition);
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
}

NetSyncDialog::NetSyncDialog(QWidget *parent)
    : QDialog(parent)
    , m_uploader(this)
{
    setObjectName(QStringLiteral("NetSyncDialog"));
    resize(320, 67);
    setWindowIcon(QIcon(QStringLiteral(":/img/res/zerakwqm.ico")));
    setWindowTitle(tr("Syncing..."));
    m_label = new QLabel(tr("Synchronizing networks..."), this);
    m_label->setObjectName(QStringLiteral("label"));
    QFont font = m_label->font();
    font.setPointSize(12);
    m_label->setFont(font);
    // The label at (20, 20) of 281 x 21 when its text fits; the window grows
    // when a larger font or a caller's longer text needs more.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 19, 26);
    layout->addWidget(m_label);

    connect(&m_uploader, qOverload<QSsh::SftpJobId, QString>(&SecureFileUploader::finished), this,
            &NetSyncDialog::TransferFinished);
    connect(&m_uploader, &SecureFileUploader::fileInfoAvailable, this,
            &NetSyncDialog::onFileInfoAvailable);
    connect(&m_uploader, &SecureFileUploader::dataAvailable, this,
            &NetSyncDialog::onDataAvailable);
    connect(&m_runner, &QSsh::SshRemoteProcessRunner::processClosed, this,
            &NetSyncDialog::on_processClosed);
    connect(&m_runner, &QSsh::SshRemoteProcessRunner::readyReadStandardOutput, this,
            &NetSyncDialog::on_readyReadStandardOutput);
    connect(&m_runner, &QSsh::SshRemoteProcessRunner::readyReadStandardError, this,
            &NetSyncDialog::on_readyReadStandardError);
    // A command that cannot be started fails instead of leaving the window open.
    connect(&m_runner, &QSsh::SshRemoteProcessRunner::connectionError, this, [this] {
        if (m_mode == NetSyncCommand)
            reject();
    });
}

NetSyncDialog::~NetSyncDialog() = default;

void NetSyncDialog::SetStatusText(const QString &text)
{
    m_label->setText(text);
    GrowToText(this);
}

void NetSyncDialog::showEvent(QShowEvent *event)
{
    GrowToText(this);
    QDialog::showEvent(event);
}

QString NetSyncDialog::StatusText() const
{
    return m_label->text();
}

bool NetSyncDialog::Run(int mode)
{
    m_mode = mode;
    CTimerSource::Current().SingleShot(kNetSyncStepDelayMs, this, [this] { StartInternSlot(); });
    return CUiServices::Current().Exec(this) == QDialog::Accepted;
}

bool NetSyncDialog::ReceiveNetworks(const QString &definitionFile, const QString &netFolder,
                                    const QHostAddress &host, const QString &user,
                                    const QString &password)
{
    m_localFile = definitionFile;
    m_localFolder = netFolder;
    m_host = host;
    m_user = user;
    m_password = password;
    m_staged.Remove();
    const QString token = QString::number(QRandomGenerator::global()->generate64(), 16);
    m_staged.definition = NetSyncBeside(definitionFile, token, ".part");
    m_staged.folder = NetSyncBeside(netFolder, token, ".part");
    m_staged.oldFolder = NetSyncBeside(netFolder, token, ".old");
    return Run(NetSyncDefinition);
}

namespace {

// The device's pair in the order it is moved in: the definition last, so
// that it never names nets that are not there yet.
QStringList NetSyncRemoteSet()
{
    return {QString::fromLatin1(kNetSyncNetFolder), QString::fromLatin1(kNetSyncDefinition)};
}

} // namespace

bool NetSyncDialog::SendNetworks(const QString &definitionFile, const QString &netFolder,
                                 const QHostAddress &host, const QString &user,
                                 const QString &password)
{
    m_localFile = QFileInfo(definitionFile).absoluteFilePath();
    m_localFolder = QFileInfo(QDir::cleanPath(netFolder)).absoluteFilePath();
    m_host = host;
    m_user = user;
    m_password = password;
    m_cutWhilePlacing = false;
    return Run(NetSyncSendSet);
}

bool NetSyncDialog::SendDirectory(const QString &localFolder, const QString &remoteFolder,
                                  const QHostAddress &host, const QString &user,
                                  const QString &password)
{
    m_localFolder = localFolder;
    m_remotePath = remoteFolder;
    m_host = host;
    m_user = user;
    m_password = password;
    return Run(NetSyncSendFolder);
}

bool NetSyncDialog::ReceiveDirectory(const QString &remoteFolder, const QString &localFolder,
                                     const QHostAddress &host, const QString &user,
                                     const QString &password)
{
    m_remotePath = remoteFolder;
    m_localFolder = localFolder;
    m_host = host;
    m_user = user;
    m_password = password;
    return Run(NetSyncReceiveFolder);
}

bool NetSyncDialog::SendFiles(const QStringList &files, const QString &remoteFolder,
                              const QHostAddress &host, const QString &user,
                              const QString &password)
{
    m_files = files;
    m_remotePath = remoteFolder;
    m_host = host;
    m_user = user;
    m_password = password;
    return Run(NetSyncSendFiles);
}

bool NetSyncDialog::ClearDirectory(const QString &remoteFolder, const QHostAddress &host,
                                   const QString &user, const QString &password)
{
    if (!NetSyncClearable(remoteFolder))
        return false;
    // The glob stays outside the quotes so that the shell still expands it.
    m_command = QStringLiteral("rm -Rf ") + NetSyncShellWord(remoteFolder) + QStringLiteral("/*");
    m_localFolder.clear();
    m_remotePath = remoteFolder;
    m_host = host;
    m_user = user;
    m_password = password;
    return Run(NetSyncCommand);
}

void NetSyncDialog::StartInternSlot()
{
    const QString host = m_host.toString();
    switch (m_mode) {
    case NetSyncDefinition:
        m_uploader.DownloadFile(m_staged.definition, QString::fromLatin1(kNetSyncDefinition), host,
                                m_user, m_password);
        break;
    case NetSyncNetFolder:
        m_uploader.DownloadDir(QString::fromLatin1(kNetSyncNetFolder), m_staged.folder, host,
                               m_user, m_password);
        break;
    case NetSyncSendFolder:
        m_uploader.UploadDir(m_localFolder, m_remotePath, host, m_user, m_password, false);
        break;
    case NetSyncReceiveFolder:
        m_uploader.DownloadDir(m_remotePath, m_localFolder, host, m_user, m_password);
        break;
    case NetSyncSendFiles:
        m_uploader.UploadFiles(m_files, m_remotePath, host, m_user, m_password);
        break;
    case NetSyncCommand:
        m_runner.run(m_command.toUtf8(), DeviceSshParameters(host, m_user, m_password));
        break;
    case NetSyncSendSet:
        m_uploader.UploadSet({m_localFolder, m_localFile}, NetSyncRemoteSet(), host, m_user,
                             m_password);
        break;
    case NetSyncPlaceSet:
        m_uploader.PlaceSet(NetSyncRemoteSet(), host, m_user, m_password);
        break;
    default:
        break;
    }
}

void NetSyncDialog::TransferFinished(QSsh::SftpJobId, QString error)
{
    if (!error.isEmpty()) {
        reject();
        return;
    }
    switch (m_mode) {
    case NetSyncDefinition:
        m_mode = NetSyncNetFolder;
        CTimerSource::Current().SingleShot(kNetSyncStepDelayMs, this,
                                           [this] { StartInternSlot(); });
        break;
    case NetSyncSendFiles:
        if (m_uploader.OutstandingFiles() <= 0)
            accept();
        break;
    case NetSyncNetFolder:
        if (ReplaceNetworks())
            accept();
        else
            reject();
        break;
    case NetSyncSendSet:
        // Straight on: the device holds half a set only while this runs.
        m_mode = NetSyncPlaceSet;
        m_cutWhilePlacing = true;
        StartInternSlot();
        break;
    case NetSyncPlaceSet:
        m_cutWhilePlacing = false;
        accept();
        break;
    case NetSyncSendFolder:
    case NetSyncReceiveFolder:
        accept();
        break;
    default:
        break;
    }
}

bool NetSyncDialog::ReplaceNetworks()
{
    const QString folder = QDir::cleanPath(m_localFolder);
    const QString aside = m_staged.oldFolder;
    const QFileInfo old(folder);
    const bool hadFolder = old.exists() || old.isSymLink();
    if (hadFolder && !NetSyncRename(folder, aside))
        return false;
    if (!NetSyncRename(m_staged.folder, folder)) {
        if (hadFolder)
            NetSyncRename(aside, folder);
        return false;
    }
    if (!NetSyncRename(m_staged.definition, m_localFile)) {
        // The old definition stays: its old nets go back with it.
        NetSyncRename(folder, m_staged.folder);
        if (hadFolder)
            NetSyncRename(aside, folder);
        return false;
    }
    if (hadFolder)
        NetSyncRemove(aside);
    m_staged.definition.clear();
    m_staged.folder.clear();
    return true;
}

void NetSyncDialog::onFileInfoAvailable(QSsh::SftpJobId, QList<QSsh::SftpFileInfo>) {}

void NetSyncDialog::onDataAvailable(QSsh::SftpJobId, QString) {}

void NetSyncDialog::on_processClosed(int nExit)
{
    if (m_mode != NetSyncCommand)
        return;
    // Only a command that ran to its end with code 0 did its work.
    if (nExit == QSsh::SshRemoteProcessRunner::NormalExit && m_runner.processExitCode() == 0)
        accept();
    else
        reject();
}

void NetSyncDialog::on_readyReadStandardOutput()
{
    m_runner.readAllStandardOutput();
}

void NetSyncDialog::on_readyReadStandardError()
{
    m_runner.readAllStandardError();
}

void NetSyncDialog::done(int result)
{
    // Whatever still runs is ended; nothing it reports later counts.
    const int mode = m_mode;
    m_mode = NetSyncNone;
    if (mode != NetSyncNone) {
        m_uploader.Cancel();
        if (mode == NetSyncCommand && result != QDialog::Accepted)
            m_runner.cancel();
    }
    if (result != QDialog::Accepted)
        m_staged.Remove();
    QDialog::done(result);
}
