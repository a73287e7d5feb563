#include "link/securefileuploader.h"

#include <QDebug>
#include <QFileInfo>

namespace {

enum JobType {
    JobUploadFile = 1,
    JobDownloadFile = 2,
    JobListDirectory = 3,
    JobDownloadDir = 4,
    JobUploadDir = 5,
    JobUploadFiles = 6
};

const char kInvalidJob[] = "SecureUploader: Invalid Job";

} // namespace

SecureFileUploader::SecureFileUploader(QObject *parent)
    : QObject(parent)
{
    QSsh::Internal::registerSshMetaTypes();
}

SecureFileUploader::~SecureFileUploader()
{
    m_channel.reset();
    // Cancels a job still running and waits for its thread.
    delete m_connection;
}

QSsh::SshConnectionParameters
SecureFileUploader::ConnectionParameters(const QString &host, const QString &user,
                                         const QString &password) const
{
    QSsh::SshConnectionParameters parameters;
    parameters.host = host;
    parameters.userName = user;
    parameters.password = password;
    parameters.timeout = 30;
    parameters.authenticationType = QSsh::SshConnectionParameters::AuthenticationTypePassword;
    parameters.port = 22;
    return parameters;
}

void SecureFileUploader::DropConnection()
{
    // The previous job is abandoned: nothing it still reports reaches us.
    if (m_channel) {
        disconnect(m_channel.data(), nullptr, this, nullptr);
        m_channel.reset();
    }
    if (m_connection) {
        disconnect(m_connection, nullptr, this, nullptr);
        m_connection->deleteLater();
        m_connection = nullptr;
    }
}

void SecureFileUploader::StartJob(int jobType, const QString &remotePath, const QString &host,
                                  const QString &user, const QString &password)
{
    m_jobType = jobType;
    m_remotePath = remotePath;
    DropConnection();
    m_connection = new QSsh::SshConnection(ConnectionParameters(host, user, password), this);
    connect(m_connection, &QSsh::SshConnection::connected, this, &SecureFileUploader::onConnected);
    connect(m_connection, &QSsh::SshConnection::error, this,
            &SecureFileUploader::onConnectionError);
    qDebug().noquote() << "SecureUploader: Connecting to host" << host;
    m_connection->connectToHost();
}

void SecureFileUploader::UploadFile(const QString &localFile, const QString &remoteFile,
                                    const QString &host, const QString &user,
                                    const QString &password)
{
    m_localPath = QFileInfo(localFile).canonicalFilePath();
    StartJob(JobUploadFile, remoteFile, host, user, password);
}

void SecureFileUploader::DownloadFile(const QString &localFile, const QString &remoteFile,
                                      const QString &host, const QString &user,
                                      const QString &password)
{
    m_localPath = localFile;
    StartJob(JobDownloadFile, remoteFile, host, user, password);
}

void SecureFileUploader::ListDirectory(const QString &remoteDir, const QString &host,
                                       const QString &user, const QString &password)
{
    m_localPath.clear();
    StartJob(JobListDirectory, remoteDir, host, user, password);
}

void SecureFileUploader::DownloadDir(const QString &remoteDir, const QString &localDir,
                                     const QString &host, const QString &user,
                                     const QString &password)
{
    m_localPath = localDir;
    StartJob(JobDownloadDir, remoteDir, host, user, password);
}

void SecureFileUploader::UploadDir(const QString &localDir, const QString &remoteDir,
                                   const QString &host, const QString &user,
                                   const QString &password, bool flag)
{
    m_localPath = localDir;
    m_uploadDirFlag = flag;
    StartJob(JobUploadDir, remoteDir, host, user, password);
}

void SecureFileUploader::UploadFiles(const QStringList &localFiles, const QString &remoteDir,
                                     const QString &host, const QString &user,
                                     const QString &password)
{
    m_localFiles = localFiles;
    StartJob(JobUploadFiles, remoteDir, host, user, password);
}

void SecureFileUploader::onConnected()
{
    qDebug() << "SecureUploader: Connected";
    qDebug() << "SecureUploader: Creating SFTP channel...";
    if (m_channel)
        disconnect(m_channel.data(), nullptr, this, nullptr);
    m_channel =
        m_connection ? m_connection->createSftpChannel() : QSharedPointer<QSsh::SftpChannel>();
    if (!m_channel) {
        qDebug() << "SecureUploader: Error null channel";
        return;
    }
    connect(m_channel.data(), &QSsh::SftpChannel::initialized, this,
            &SecureFileUploader::onChannelInitialized);
    connect(m_channel.data(), &QSsh::SftpChannel::initializationFailed, this,
            &SecureFileUploader::onChannelError);
    connect(m_channel.data(), &QSsh::SftpChannel::finished, this,
            [this](QSsh::SftpJobId job, const QString &error) { onOpfinished(job, error); });
    connect(m_channel.data(), &QSsh::SftpChannel::fileInfoAvailable, this,
            &SecureFileUploader::onFileInfoAvailable);
    m_channel->initialize();
}

void SecureFileUploader::onChannelInitialized()
{
    qDebug() << "SecureUploader: Channel Initialized";
    // Keep the channel alive while we call it, whatever the slots do.
    const QSharedPointer<QSsh::SftpChannel> channel = m_channel;
    QSsh::SftpJobId job = QSsh::SftpInvalidJob;
    bool refused = false;
    switch (m_jobType) {
    case JobUploadFile:
        job = channel->uploadFile(m_localPath, m_remotePath, QSsh::SftpOverwriteExisting);
        break;
    case JobDownloadFile:
        job = channel->downloadFile(m_remotePath, m_localPath, QSsh::SftpOverwriteExisting);
        break;
    case JobListDirectory:
        job = channel->listDirectory(m_remotePath);
        m_listingJob = job;
        break;
    case JobDownloadDir:
        job = channel->downloadDir(m_remotePath, m_localPath, QSsh::SftpOverwriteExisting);
        break;
    case JobUploadDir:
        job = channel->uploadDir(m_localPath, m_remotePath, m_uploadDirFlag);
        break;
    case JobUploadFiles:
        m_outstandingFiles = 0;
        for (const QString &file : qAsConst(m_localFiles)) {
            ++m_outstandingFiles;
            const QFileInfo info(file);
            job = channel->uploadFile(info.canonicalFilePath(),
                                      m_remotePath + QLatin1Char('/') + info.fileName(),
                                      QSsh::SftpOverwriteExisting);
            // A refused file never finishes: it must not be waited for, and
            // the job must not look complete without it.
            if (job == QSsh::SftpInvalidJob) {
                --m_outstandingFiles;
                refused = true;
            }
        }
        if (refused)
            job = QSsh::SftpInvalidJob;
        break;
    default:
        break;
    }

    if (job == QSsh::SftpInvalidJob) {
        qDebug() << kInvalidJob;
        emit finished(QSsh::SftpInvalidJob, QString::fromLatin1(kInvalidJob));
    } else {
        qDebug().nospace() << "SecureUploader: Starting job #" << job;
    }
}

void SecureFileUploader::onOpfinished(QSsh::SftpJobId job, QString error)
{
    qDebug().nospace().noquote() << "SecureUploader: Finished job #" << job << ":"
                                 << (error.isEmpty() ? QStringLiteral("OK") : error);
    if (m_outstandingFiles > 0)
        --m_outstandingFiles;
    emit finished(job, error);
}

void SecureFileUploader::onFileInfoAvailable(QSsh::SftpJobId job,
                                             QList<QSsh::SftpFileInfo> fileInfoList)
{
    qDebug().nospace() << "SecureUploader: FileInfoAvailable #" << job
                       << " Entries:" << fileInfoList.size();
    emit fileInfoAvailable(job, fileInfoList);
}

void SecureFileUploader::onConnectionError(QSsh::SshError error)
{
    qDebug() << "SecureUploader: Connection error" << int(error)
             << (m_connection ? m_connection->errorString() : QString());
}

void SecureFileUploader::onChannelError(QString err)
{
    qDebug().noquote() << "SecureUploader: Error: " + err;
}

void SecureFileUploader::onDataAvailable(QSsh::SftpJobId job, QString data)
{
    emit dataAvailable(job, data);
}
