#pragma once

#include "link/qssh/sshtypes.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <atomic>
#include <mutex>

#include <libssh/libssh.h>
#include <libssh/sftp.h>

namespace QSsh {
namespace Internal {

enum class SftpJobKind { UploadFile, DownloadFile, ListDirectory, UploadDir, DownloadDir };

// One SSH session on its own thread. Every slot runs there and may block
// in libssh; results leave only through the (queued) signals. The owner
// lives on another thread and may call requestAbort() at any time; the
// worker is deleted by its owner after its thread has ended.
class SessionWorker : public QObject
{
    Q_OBJECT

public:
    explicit SessionWorker(const SshConnectionParameters &parameters);
    ~SessionWorker() override;

    // Thread-safe. Makes the running and every later operation end at
    // once; a blocked libssh call is woken by shutting the socket down.
    void requestAbort();

public slots:
    void connectToHost();
    void openSftp(quint32 channelId);
    void closeSftp(quint32 channelId);
    void runSftpJob(quint32 channelId, quint32 jobId, int kind, const QString &first,
                    const QString &second, bool flag);
    void execute(const QByteArray &command);

signals:
    void connected();
    void connectionFailed(QSsh::SshError error, const QString &text);
    void sftpInitialized(quint32 channelId);
    void sftpInitializationFailed(quint32 channelId, const QString &reason);
    void sftpJobFinished(quint32 channelId, quint32 jobId, const QString &error);
    void sftpFileInfo(quint32 channelId, quint32 jobId, const QList<QSsh::SftpFileInfo> &entries);
    void processOutput(const QByteArray &standardOutput, const QByteArray &standardError);
    void processFinished(int exitStatus, int exitCode, const QString &errorText);
    void processStartFailed(const QString &reason);

private:
    // Marks the worker busy for the scope of one blocking operation, so
    // that an abort knows it has to wake it.
    class BusyScope
    {
    public:
        explicit BusyScope(SessionWorker *w);
        ~BusyScope();
        bool aborted() const { return m_aborted; }

    private:
        SessionWorker *m_worker;
        bool m_aborted;
    };

    int openSocket(QString *error, SshError *code);
    bool startSession(int fd, qint64 remainingMs, QString *error, SshError *code);
    void closeSession();
    void fail(SshError error, const QString &text);

    const SshConnectionParameters m_parameters;
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_busy{false};
    std::mutex m_fdMutex;
    int m_fd = -1; // our descriptor of the socket; libssh holds a duplicate

    ssh_session m_session = nullptr;
    bool m_connected = false;
    QHash<quint32, sftp_session> m_sftp;
};

} // namespace Internal
} // namespace QSsh
