#pragma once

#include "link/qssh/sftpchannel.h"
#include "link/qssh/sshconnection.h"

#include <QObject>
#include <QSharedPointer>
#include <QStringList>

// SFTP file jobs with the device: one job at a time, each on an SSH
// connection of its own. Every starter returns at once; results arrive
// through the signals only, and every job ends in finished(): a job that
// cannot start (a local source that cannot be read, no connection, no
// channel, the library refusing the operation) with job id 0 and a text
// for the operator, else once per operation. The connection is closed when
// the job's last operation has finished. A device that stops answering
// ends the running operation after the connection time-out (30 s).
class SecureFileUploader : public QObject
{
    Q_OBJECT

public:
    explicit SecureFileUploader(QObject *parent = nullptr);
    ~SecureFileUploader() override;

    void UploadFile(const QString &localFile, const QString &remoteFile, const QString &host,
                    const QString &user, const QString &password);
    void DownloadFile(const QString &localFile, const QString &remoteFile, const QString &host,
                      const QString &user, const QString &password);
    void ListDirectory(const QString &remoteDir, const QString &host, const QString &user,
                       const QString &password);
    void DownloadDir(const QString &remoteDir, const QString &localDir, const QString &host,
                     const QString &user, const QString &password);
    // flag: create the remote folder's missing parents too.
    void UploadDir(const QString &localDir, const QString &remoteDir, const QString &host,
                   const QString &user, const QString &password, bool flag);
    void UploadFiles(const QStringList &localFiles, const QString &remoteDir, const QString &host,
                     const QString &user, const QString &password);
    // Local files and folders that replace remote ones of one folder
    // together, under the remote paths given for them: UploadSet puts them
    // beside their targets, hidden, and PlaceSet then moves them in, in the
    // order given, the last completing the set. Until PlaceSet has begun the
    // targets are as they were; each job first clears or completes what a
    // cut-off earlier one left beside them.
    void UploadSet(const QStringList &localPaths, const QStringList &remotePaths,
                   const QString &host, const QString &user, const QString &password);
    void PlaceSet(const QStringList &remotePaths, const QString &host, const QString &user,
                  const QString &password);

    // Abandons the current job: its connection is closed and nothing more
    // of it is reported. Does nothing when no job runs.
    void Cancel();

    // File operations of the current job that have not finished yet.
    int OutstandingFiles() const { return m_outstandingFiles; }
    // Id of the last directory listing started.
    QSsh::SftpJobId ListingJob() const { return m_listingJob; }

signals:
    void finished(QSsh::SftpJobId job, QString error);
    void finished(QSsh::SftpJobId job); // never emitted
    void fileInfoAvailable(QSsh::SftpJobId job, QList<QSsh::SftpFileInfo> fileInfoList);
    void dataAvailable(QSsh::SftpJobId job, QString data); // no job produces it

protected:
    // The parameters every job connects with. Overridden only by tests,
    // whose server cannot listen on the device's port.
    virtual QSsh::SshConnectionParameters
    ConnectionParameters(const QString &host, const QString &user, const QString &password) const;

private slots:
    void onConnected();
    void onConnectionError(QSsh::SshError error);
    void onChannelInitialized();
    void onChannelError(QString err);
    void onOpfinished(QSsh::SftpJobId job, QString error = QString());
    void onFileInfoAvailable(QSsh::SftpJobId job, QList<QSsh::SftpFileInfo> fileInfoList);
    void onDataAvailable(QSsh::SftpJobId job, QString data);

private:
    // Remembers the job and connects; the job starts once the channel is up.
    // `sources` are the local files (or, for a folder upload, the folder)
    // that must be readable before anything is sent.
    void StartJob(int jobType, const QString &remotePath, const QString &host, const QString &user,
                  const QString &password, const QStringList &sources = QStringList());
    void DropConnection();
    // Ends the job before or without any operation: one finished(0, error).
    void EndJob(const QString &error);
    QString ConnectionFailure(QSsh::SshError error) const;

    QSsh::SftpJobId m_listingJob = QSsh::SftpJobId(-1);
    int m_jobType = 1;
    int m_outstandingFiles = 0;
    QString m_localPath;
    QStringList m_localFiles;
    QStringList m_remotePaths;
    QString m_remotePath;
    bool m_uploadDirFlag = true;
    QSharedPointer<QSsh::SftpChannel> m_channel;
    QSsh::SshConnection *m_connection = nullptr;
    // Operations of the current job whose finished() is still to come.
    int m_pendingOperations = 0;
    quint64 m_job = 0;
    QString m_host;
    int m_timeout = 30;
};
