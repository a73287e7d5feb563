#pragma once

#include "link/qssh/sftpoperations.h"
#include "link/qssh/sshtypes.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>

#include <libssh/libssh.h>
#include <libssh/sftp.h>

namespace QSsh {
namespace Internal {

enum class SftpJobKind {
    UploadFile,
    DownloadFile,
    ListDirectory,
    UploadDir,
    DownloadDir,
    UploadSet, // the paths: local ones, then as many remote ones
    PlaceSet   // the paths: the remote ones
};

// One SSH session on its own thread. Every slot runs there and may block
// in libssh; results leave only through the (queued) signals. The owner
// lives on another thread and may call requestAbort(), requestCancel() and
// checkProgress() at any time; the worker is deleted by its owner after its
// thread has ended.
class SessionWorker : public QObject, public OperationWatch
{
    Q_OBJECT

public:
    explicit SessionWorker(const SshConnectionParameters &parameters);
    ~SessionWorker() override;

    // Thread-safe. Makes the running and every later operation end at
    // once; a blocked libssh call is woken by shutting the socket down.
    void requestAbort();
    // Thread-safe. Ends the running (or next) command on the device; the
    // run reports that it was cancelled.
    void requestCancel();
    // Thread-safe; the owner calls it every watchInterval() ms. A blocking
    // operation on which nothing moved for the time-out is ended: the
    // session is marked timed out and its socket shut down, so the waiting
    // call returns and the operation reports the time-out.
    void checkProgress();
    int watchInterval() const;

    // OperationWatch
    bool stopRequested() const override;
    bool timedOut() const override;
    int timeoutSeconds() const override;
    void noteProgress() override;
    void leaveBehind(const QString &remotePath, bool unanswered) override;

public slots:
    void connectToHost();
    void openSftp(quint32 channelId);
    void closeSftp(quint32 channelId);
    void runSftpJob(quint32 channelId, quint32 jobId, int kind, const QString &first,
                    const QString &second, bool flag, const QStringList &paths = QStringList());
    // idleTimeoutMs: the command is ended when it gives no output for that long.
    void execute(const QByteArray &command, int idleTimeoutMs);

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
    // that an abort knows it has to wake it and the watchdog times it.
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

    enum class CommandEnd { Finished, Lost, Cancelled, TimedOut, Aborted };

    int openSocket(QString *error, SshError *code);
    bool startSession(int fd, qint64 remainingMs, QString *error, SshError *code);
    void closeSession();
    void fail(SshError error, const QString &text);
    QString noAnswerText() const;
    // Removes what earlier connections to the device left behind. One whose
    // creation went unanswered and that is not there yet is looked for
    // again when the job ends: the device may create it meanwhile.
    void removeLeftBehind(sftp_session s, bool jobEnded);
    void setSocketWake(bool wake);

    const SshConnectionParameters m_parameters;
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_timedOut{false};
    std::atomic<bool> m_busy{false};
    // False while the worker polls for itself and needs the socket intact
    // to end a command; an abort then only sets the flag.
    std::atomic<bool> m_socketWake{true};
    std::atomic<qint64> m_progressAt{0};
    std::mutex m_fdMutex;
    int m_fd = -1;        // our descriptor of the socket; libssh holds a duplicate
    int m_sessionFd = -1; // the duplicate handed to libssh
    quint64 m_sessionFdDevice = 0;
    quint64 m_sessionFdInode = 0;

    ssh_session m_session = nullptr;
    bool m_connected = false;
    QHash<quint32, sftp_session> m_sftp;
};

} // namespace Internal
} // namespace QSsh
