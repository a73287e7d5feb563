/*
 * Runs each transfer as a chain of asynchronous steps. A starter stores its paths in members and
 * calls StartJob, which checks local sources and opens a connection; once connected, a channel is
 * created, and when that is ready the stored job type selects the operation to launch. The members
 * are read that late, so they describe one job at a time. Connection and channel failures end in
 * EndJob, while accepted operations are counted and the last to finish closes the connection. A
 * job number lets a queued failure report see whether its job is still current.
 */
#include "link/securefileuploader.h"

#include "link/devicessh.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

// Kept in m_jobType from the starter until onChannelInitialized switches on it, because the
// operation can only be launched once the channel is ready.
enum JobType {
    JobUploadFile = 1,
    JobDownloadFile = 2,
    JobListDirectory = 3,
    JobDownloadDir = 4,
    JobUploadDir = 5,
    JobUploadFiles = 6,
    JobUploadSet = 7,
    JobPlaceSet = 8
};

const char kInvalidJob[] = "SecureUploader: Invalid Job";

// Why a local source of an upload cannot be sent, or an empty text.
QString UnreadableSource(bool folder, const QString &path)
{
    const QFileInfo info(folder ? QDir::cleanPath(path) : path);
    // Filled with the two-argument arg(), which replaces both markers in one pass, so a path that
    // itself contains "%2" is shown unchanged.
    const QString what = folder ? QStringLiteral("Cannot read local folder \"%1\": %2")
                                : QStringLiteral("Cannot read local file \"%1\": %2");
    // Existence is tested before the kind, as isDir() is also false for a missing path and would
    // give the wrong reason. A symbolic link whose target is gone counts as missing.
    if (path.isEmpty() || !info.exists())
        return what.arg(path,
                        folder ? QStringLiteral("no such folder") : QStringLiteral("no such file"));
    // Catches both mismatches: a file where a folder is expected and a folder where a file is
    // expected.
    if (folder != info.isDir())
        return what.arg(path, folder ? QStringLiteral("it is not a folder")
                                     : QStringLiteral("it is a folder"));
    if (!info.isReadable())
        return what.arg(path, QStringLiteral("permission denied"));
    return QString();
}

} // namespace

SecureFileUploader::SecureFileUploader(QObject *parent)
    : QObject(parent)
{
    QSsh::Internal::registerSshMetaTypes();
}

SecureFileUploader::~SecureFileUploader()
{
    // Our reference to the channel goes before the connection it was created on.
    m_channel.reset();
    // Cancels a job still running and waits for its thread.
    delete m_connection;
}

QSsh::SshConnectionParameters
SecureFileUploader::ConnectionParameters(const QString &host, const QString &user,
                                         const QString &password) const
{
    return DeviceSshParameters(host, user, password);
}

void SecureFileUploader::Cancel()
{
    ++m_job; // a queued report of the abandoned job finds a newer one
    DropConnection();
    m_pendingOperations = 0;
    m_outstandingFiles = 0;
}

// Leaves the counters alone, so callers reset them where needed. Both pointers are cleared, which
// makes a second call harmless.
void SecureFileUploader::DropConnection()
{
    // The previous job is abandoned: nothing it still reports reaches us.
    if (m_channel) {
        disconnect(m_channel.data(), nullptr, this, nullptr);
        m_channel.reset();
    }
    if (m_connection) {
        disconnect(m_connection, nullptr, this, nullptr);
        // Deleted later because onConnectionError gets here from within the connection's own
        // signal, and the sender must outlive that call.
        m_connection->deleteLater();
        m_connection = nullptr;
    }
}

// All state is reset before the signal goes out: a slot may start the next job from it, and
// clearing afterwards would wipe that job's connection and counters.
void SecureFileUploader::EndJob(const QString &error)
{
    DropConnection();
    m_pendingOperations = 0;
    m_outstandingFiles = 0;
    emit finished(QSsh::SftpInvalidJob, error);
}

// Reads the text from m_connection, so it has to be called before DropConnection clears the
// pointer.
QString SecureFileUploader::ConnectionFailure(QSsh::SshError error) const
{
    switch (error) {
    case QSsh::SshAuthenticationError:
        return QStringLiteral("The device refused the login");
    case QSsh::SshTimeoutError:
        return QStringLiteral("No answer from the device within %1 s").arg(m_timeout);
    default:
        return QStringLiteral("Cannot reach the device at %1: %2")
            .arg(m_host, m_connection ? m_connection->errorString() : QString());
    }
}

// Checks the sources, then connects; the operation itself follows in onChannelInitialized. Taking
// a new job number also invalidates a failure report that an earlier job still has queued.
void SecureFileUploader::StartJob(int jobType, const QString &remotePath, const QString &host,
                                  const QString &user, const QString &password,
                                  const QStringList &sources)
{
    m_jobType = jobType;
    m_remotePath = remotePath;
    DropConnection();
    const quint64 job = ++m_job;
    m_pendingOperations = 0;

    // A source that cannot be read fails before anything goes to the device.
    for (const QString &source : sources) {
        // In a set, each source is judged by what is on disk, so files and folders may be mixed
        // and a missing path is reported as a missing file. For JobUploadFiles this is false, so a
        // folder in that list fails with "it is a folder".
        const bool folder = jobType == JobUploadDir
                            || (jobType == JobUploadSet && QFileInfo(source).isDir());
        const QString problem = UnreadableSource(folder, source);
        if (problem.isEmpty())
            continue;
        qDebug().noquote() << "SecureUploader: " + problem;
        // Reported from the event loop: the starter returns first.
        QMetaObject::invokeMethod(
            this,
            [this, job, problem] {
                // If job 4 has queued its failure and Cancel or another starter then raises m_job
                // to 5, the numbers differ and nothing is reported for job 4.
                if (job == m_job)
                    EndJob(problem);
            },
            Qt::QueuedConnection);
        // The first unreadable source decides the outcome: later ones are not checked and no
        // connection is made.
        return;
    }

    const QSsh::SshConnectionParameters parameters = ConnectionParameters(host, user, password);
    m_host = parameters.host;
    // Kept for the time-out message; a configured 0 is shown as 1 s.
    m_timeout = qMax(1, parameters.timeout);
    m_connection = new QSsh::SshConnection(parameters, this);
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
    // Resolves symbolic links, and gives an empty string for a missing file. StartJob therefore
    // checks the path as the caller gave it, which is also the one the error text names.
    m_localPath = QFileInfo(localFile).canonicalFilePath();
    StartJob(JobUploadFile, remoteFile, host, user, password, QStringList{localFile});
}

void SecureFileUploader::DownloadFile(const QString &localFile, const QString &remoteFile,
                                      const QString &host, const QString &user,
                                      const QString &password)
{
    // Taken as given, since the file may not exist yet and its canonical path would then be empty.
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
    StartJob(JobUploadDir, remoteDir, host, user, password, QStringList{localDir});
}

void SecureFileUploader::UploadFiles(const QStringList &localFiles, const QString &remoteDir,
                                     const QString &host, const QString &user,
                                     const QString &password)
{
    m_localFiles = localFiles;
    StartJob(JobUploadFiles, remoteDir, host, user, password, localFiles);
}

void SecureFileUploader::UploadSet(const QStringList &localPaths, const QStringList &remotePaths,
                                   const QString &host, const QString &user,
                                   const QString &password)
{
    m_localFiles = localPaths;
    m_remotePaths = remotePaths;
    // value(0) yields an empty string for an empty list, where indexing would be invalid. The
    // operation itself uses the whole m_remotePaths list.
    StartJob(JobUploadSet, remotePaths.value(0), host, user, password, localPaths);
}

void SecureFileUploader::PlaceSet(const QStringList &remotePaths, const QString &host,
                                  const QString &user, const QString &password)
{
    m_remotePaths = remotePaths;
    // Passes no sources, because this job reads nothing from the local disk.
    StartJob(JobPlaceSet, remotePaths.value(0), host, user, password);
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
        EndJob(QStringLiteral("Cannot open a file channel on the device"));
        return;
    }
    // The signals are connected before initialize(), so no outcome can be missed.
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
    // Starts as invalid so that a job type without a case below is reported as a refused
    // operation.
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
        // Stored so that receivers of fileInfoAvailable can compare its job id with ListingJob().
        m_listingJob = job;
        break;
    case JobDownloadDir:
        job = channel->downloadDir(m_remotePath, m_localPath, QSsh::SftpOverwriteExisting);
        break;
    case JobUploadDir:
        job = channel->uploadDir(m_localPath, m_remotePath, m_uploadDirFlag);
        break;
    case JobUploadSet:
        job = channel->uploadSet(m_localFiles, m_remotePaths);
        break;
    case JobPlaceSet:
        job = channel->placeSet(m_remotePaths);
        break;
    case JobUploadFiles:
        m_outstandingFiles = 0;
        for (const QString &file : qAsConst(m_localFiles)) {
            ++m_outstandingFiles;
            const QFileInfo info(file);
            // The content comes from the resolved file but the remote name from the given path: a
            // link "current" to "v2.bin" sends the content of v2.bin as "current".
            job = channel->uploadFile(info.canonicalFilePath(),
                                      m_remotePath + QLatin1Char('/') + info.fileName(),
                                      QSsh::SftpOverwriteExisting);
            // A refused file never finishes: it must not be waited for, and
            // the job must not look complete without it.
            if (job == QSsh::SftpInvalidJob) {
                --m_outstandingFiles;
                refused = true;
            } else {
                ++m_pendingOperations;
            }
        }
        // With three files of which the second is refused, the third still gets a valid id;
        // overriding it makes the refusal visible. One finished() with id 0 goes out now, and the
        // two accepted files report later. An empty list also ends up invalid, as no id was ever
        // assigned.
        if (refused)
            job = QSsh::SftpInvalidJob;
        break;
    default:
        break;
    }
    // JobUploadFiles has counted its operations in the loop; every other type launches a single
    // one.
    if (m_jobType != JobUploadFiles && job != QSsh::SftpInvalidJob)
        m_pendingOperations = 1;

    if (job == QSsh::SftpInvalidJob) {
        qDebug() << kInvalidJob;
        // Accepted files still need the connection, and onOpfinished closes it after the last of
        // them. With none accepted, no finish would come to close it, so it goes here.
        if (m_pendingOperations == 0)
            DropConnection();
        emit finished(QSsh::SftpInvalidJob, QString::fromLatin1(kInvalidJob));
    } else {
        qDebug().nospace() << "SecureUploader: Starting job #" << job;
    }
}

// Takes the error by value, so the text stays valid when the channel that reported it is released
// below.
void SecureFileUploader::onOpfinished(QSsh::SftpJobId job, QString error)
{
    qDebug().nospace().noquote() << "SecureUploader: Finished job #" << job << ":"
                                 << (error.isEmpty() ? QStringLiteral("OK") : error);
    if (m_outstandingFiles > 0)
        --m_outstandingFiles;
    // The job's last operation: its connection goes before the report, from
    // which the caller may start the next job. This runs from the channel's
    // signal, not the connection's, so the connection can be deleted here.
    if (m_pendingOperations > 0 && --m_pendingOperations == 0) {
        // Moving the pointer out first makes DropConnection release just the channel instead of
        // scheduling the connection for later deletion. For two files the count goes 2, 1, 0, so
        // only the second finish gets here.
        QSsh::SshConnection *connection = m_connection;
        m_connection = nullptr;
        DropConnection();
        if (connection) {
            disconnect(connection, nullptr, this, nullptr);
            delete connection;
        }
    }
    // Comes last because a slot may start a new job, whose members must not be touched afterwards.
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
    // The message is built as the argument, hence before EndJob drops the connection it reads
    // from.
    EndJob(ConnectionFailure(error));
}

void SecureFileUploader::onChannelError(QString err)
{
    qDebug().noquote() << "SecureUploader: Error: " + err;
    // The channel never became ready, so no operation was counted and this single report ends the
    // job.
    EndJob(QStringLiteral("Cannot open a file channel on the device: %1").arg(err));
}

void SecureFileUploader::onDataAvailable(QSsh::SftpJobId job, QString data)
{
    emit dataAvailable(job, data);
}
