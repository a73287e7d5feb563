#include "link/qssh/sessionworker.h"

#include "link/qssh/sftpoperations.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QSsh {
namespace Internal {

namespace {

// How often a wait looks at the abort flag when nothing wakes it.
const int kPollSliceMs = 50;
// How long an ended command may take to go: the watcher below kills what
// outlives SIGTERM after a second.
const int kStopGraceMs = 1500;
const int kAbortGraceMs = 200;

// OpenSSH refuses "signal" requests for root sessions, and a terminal would
// merge standard error into standard output. So every command runs under a
// small watcher in its process group (sshd makes each session one): a line
// "stop" on the command's input makes it send SIGTERM to the group, then
// SIGKILL a second later. The command itself reads /dev/null. A connection
// that is merely lost ends the input without "stop" and ends nothing.
const char kStopLine[] = "stop\n";

QByteArray wrapCommand(const QByteArray &command)
{
    QByteArray quoted = command;
    quoted.replace('\'', "'\\''");
    // Started from a subshell that ends at once, so it is no job of the
    // command's shell: a "wait" in the command must not wait for it.
    return "exec 3<&0 </dev/null; "
           "( (trap '' TERM; if read -r l <&3 && [ \"$l\" = stop ]; then "
           "kill -TERM -$$; sleep 1; kill -KILL -$$; fi) >/dev/null 2>&1 & ); "
           "exec 3<&-; eval '"
           + quoted + "'";
}

QString sessionError(ssh_session session)
{
    return QString::fromUtf8(ssh_get_error(session));
}

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Temporary files that a lost connection could not remove, by device
// address.
struct LeftBehind
{
    QString path;
    bool unanswered; // its creation was never answered
};

std::mutex &leftBehindMutex()
{
    static std::mutex m;
    return m;
}

QHash<QString, QList<LeftBehind>> &leftBehindFiles()
{
    static QHash<QString, QList<LeftBehind>> files;
    return files;
}

} // namespace

SessionWorker::BusyScope::BusyScope(SessionWorker *w)
    : m_worker(w)
{
    // The clock starts before busy is set, so the watchdog never sees a
    // busy worker with the previous operation's time.
    m_worker->m_progressAt.store(nowMs());
    // Set busy before looking at the flag: an abort that reads busy as
    // false has then already set the flag this read sees.
    m_worker->m_busy.store(true);
    m_aborted = m_worker->m_abort.load();
}

SessionWorker::BusyScope::~BusyScope()
{
    m_worker->m_busy.store(false);
}

SessionWorker::SessionWorker(const SshConnectionParameters &parameters)
    : m_parameters(parameters)
{}

SessionWorker::~SessionWorker()
{
    closeSession();
}

void SessionWorker::requestAbort()
{
    m_abort.store(true);
    if (m_busy.load() && m_socketWake.load()) {
        // Only our own descriptor is touched, and only while it is still
        // open: it cannot have been reused for another file.
        std::lock_guard<std::mutex> lock(m_fdMutex);
        if (m_fd >= 0)
            ::shutdown(m_fd, SHUT_RDWR);
    }
}

void SessionWorker::requestCancel()
{
    m_cancel.store(true);
}

void SessionWorker::setSocketWake(bool wake)
{
    m_socketWake.store(wake);
    if (wake && m_abort.load()) {
        std::lock_guard<std::mutex> lock(m_fdMutex);
        if (m_fd >= 0)
            ::shutdown(m_fd, SHUT_RDWR);
    }
}

void SessionWorker::checkProgress()
{
    if (!m_busy.load() || m_timedOut.load())
        return;
    if (nowMs() - m_progressAt.load() < qint64(timeoutSeconds()) * 1000)
        return;
    if (m_timedOut.exchange(true))
        return;
    // A device that stopped answering still has its kernel acknowledge
    // our packets, so neither libssh nor TCP would ever give up.
    std::lock_guard<std::mutex> lock(m_fdMutex);
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

int SessionWorker::watchInterval() const
{
    return qBound(20, timeoutSeconds() * 100, 1000);
}

bool SessionWorker::stopRequested() const
{
    return m_abort.load() || m_timedOut.load();
}

bool SessionWorker::timedOut() const
{
    return m_timedOut.load();
}

int SessionWorker::timeoutSeconds() const
{
    return qMax(1, m_parameters.timeout);
}

void SessionWorker::noteProgress()
{
    m_progressAt.store(nowMs());
}

void SessionWorker::leaveBehind(const QString &remotePath, bool unanswered)
{
    std::lock_guard<std::mutex> lock(leftBehindMutex());
    leftBehindFiles()[m_parameters.host].append({remotePath, unanswered});
}

void SessionWorker::removeLeftBehind(sftp_session s, bool jobEnded)
{
    // By address: the device is the same whatever port or route reaches it.
    const QString key = m_parameters.host;
    QList<LeftBehind> files;
    {
        std::lock_guard<std::mutex> lock(leftBehindMutex());
        files = leftBehindFiles().take(key);
    }
    if (files.isEmpty())
        return;
    QList<LeftBehind> kept;
    for (const LeftBehind &file : qAsConst(files)) {
        if (sftp_unlink(s, file.path.toUtf8().constData()) == 0)
            continue;
        const int status = sftp_get_error(s);
        if (status != SSH_FX_NO_SUCH_FILE && status != SSH_FX_NO_SUCH_PATH)
            kept << file;
        else if (file.unanswered && !jobEnded)
            kept << file;
    }
    noteProgress();
    if (!kept.isEmpty()) {
        std::lock_guard<std::mutex> lock(leftBehindMutex());
        leftBehindFiles()[key] += kept;
    }
}

QString SessionWorker::noAnswerText() const
{
    return QStringLiteral("No answer from the device within %1 s").arg(timeoutSeconds());
}

void SessionWorker::fail(SshError error, const QString &text)
{
    emit connectionFailed(error, text);
}

int SessionWorker::openSocket(QString *error, SshError *code)
{
    const QByteArray host = m_parameters.host.toUtf8();
    const QString where = QStringLiteral("%1:%2").arg(m_parameters.host).arg(m_parameters.port);
    if (host.isEmpty()) {
        *code = SshSocketError;
        *error = QStringLiteral("No host given");
        return -1;
    }

    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo *addresses = nullptr;
    const int rc = ::getaddrinfo(
        host.constData(), QByteArray::number(m_parameters.port).constData(), &hints, &addresses);
    if (rc != 0) {
        *code = SshSocketError;
        *error = QStringLiteral("Cannot resolve host \"%1\": %2")
                     .arg(m_parameters.host, QString::fromLocal8Bit(::gai_strerror(rc)));
        return -1;
    }

    QDeadlineTimer deadline(qint64(qMax(1, m_parameters.timeout)) * 1000);
    int lastErrno = ECONNREFUSED;
    bool timedOut = false;
    int connectedFd = -1;
    for (addrinfo *ai = addresses; ai && connectedFd < 0 && !timedOut; ai = ai->ai_next) {
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                ai->ai_protocol);
        if (fd < 0) {
            lastErrno = errno;
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(m_fdMutex);
            m_fd = fd;
        }
        bool ok = ::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0;
        if (!ok && errno != EINPROGRESS) {
            lastErrno = errno;
        } else if (!ok) {
            while (!stopRequested()) {
                const qint64 remaining = deadline.remainingTime();
                if (remaining == 0) {
                    timedOut = true;
                    break;
                }
                pollfd p;
                p.fd = fd;
                p.events = POLLOUT;
                p.revents = 0;
                const int ready = ::poll(&p, 1, int(qMin<qint64>(remaining, kPollSliceMs)));
                if (ready > 0) {
                    int soError = 0;
                    socklen_t len = sizeof soError;
                    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
                    if (soError == 0)
                        ok = true;
                    else
                        lastErrno = soError;
                    break;
                }
                if (ready < 0 && errno != EINTR) {
                    lastErrno = errno;
                    break;
                }
            }
        }
        if (ok && !stopRequested()) {
            const int flags = ::fcntl(fd, F_GETFL);
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // libssh waits for channel data without a limit. A device that
            // vanishes mid-transfer must still end the job within about the
            // time-out: keep-alive probes and unacknowledged data give up then.
            const int seconds = qMax(3, m_parameters.timeout);
            const int idle = seconds / 3;
            const int interval = qMax(1, seconds / 6);
            const int probes = 4;
            const unsigned int userTimeoutMs = unsigned(seconds) * 1000u;
            ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
            ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
            ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
            ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
            ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof userTimeoutMs);
            connectedFd = fd;
        } else {
            std::lock_guard<std::mutex> lock(m_fdMutex);
            m_fd = -1;
            ::close(fd);
        }
        if (stopRequested())
            break;
    }
    ::freeaddrinfo(addresses);

    if (connectedFd < 0) {
        if (timedOut) {
            *code = SshTimeoutError;
            *error = QStringLiteral("Connection to %1 timed out").arg(where);
        } else {
            *code = SshSocketError;
            *error = QStringLiteral("Cannot connect to %1: %2")
                         .arg(where, QString::fromLocal8Bit(std::strerror(lastErrno)));
        }
    }
    return connectedFd;
}

bool SessionWorker::startSession(int fd, qint64 remainingMs, QString *error, SshError *code)
{
    m_session = ssh_new();
    if (!m_session) {
        *code = SshInternalError;
        *error = QStringLiteral("Cannot create an SSH session");
        return false;
    }
    // No user or system SSH configuration: it could send the connection
    // elsewhere or through a proxy command. Known-hosts files are neither
    // read nor written; the device's host key is not verified.
    int no = 0;
    const QByteArray host = m_parameters.host.toUtf8();
    const QByteArray user = m_parameters.userName.toUtf8();
    unsigned int port = m_parameters.port;
    long connectTimeout = long(qMax<qint64>(1, (remainingMs + 999) / 1000));
    long timeout = long(qMax(1, m_parameters.timeout));
    if (ssh_options_set(m_session, SSH_OPTIONS_PROCESS_CONFIG, &no) != SSH_OK
        || ssh_options_set(m_session, SSH_OPTIONS_HOST, host.constData()) != SSH_OK
        || ssh_options_set(m_session, SSH_OPTIONS_PORT, &port) != SSH_OK
        || ssh_options_set(m_session, SSH_OPTIONS_USER, user.constData()) != SSH_OK
        || ssh_options_set(m_session, SSH_OPTIONS_KNOWNHOSTS, "/dev/null") != SSH_OK
        || ssh_options_set(m_session, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null") != SSH_OK
        || ssh_options_set(m_session, SSH_OPTIONS_TIMEOUT, &connectTimeout) != SSH_OK) {
        *code = SshInternalError;
        *error = QStringLiteral("Cannot set SSH options: %1").arg(sessionError(m_session));
        return false;
    }
    // libssh gets a duplicate; ours stays valid for an abort until
    // closeSession(), which also closes the duplicate when libssh left it.
    socket_t sessionFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    struct stat st;
    if (sessionFd < 0 || ::fstat(sessionFd, &st) != 0
        || ssh_options_set(m_session, SSH_OPTIONS_FD, &sessionFd) != SSH_OK) {
        if (sessionFd >= 0)
            ::close(sessionFd);
        *code = SshInternalError;
        *error = QStringLiteral("Cannot hand the socket to the SSH session");
        return false;
    }
    m_sessionFd = sessionFd;
    m_sessionFdDevice = quint64(st.st_dev);
    m_sessionFdInode = quint64(st.st_ino);

    QElapsedTimer elapsed;
    elapsed.start();
    auto classify = [&](const QString &prefix) {
        *error = prefix + sessionError(m_session);
        if (elapsed.elapsed() + 100 >= remainingMs)
            *code = SshTimeoutError;
        else if (ssh_get_status(m_session) & (SSH_CLOSED | SSH_CLOSED_ERROR))
            *code = SshClosedByServerError;
        else
            *code = SshProtocolError;
    };

    if (ssh_connect(m_session) != SSH_OK) {
        classify(QString());
        return false;
    }
    noteProgress();
    ssh_options_set(m_session, SSH_OPTIONS_TIMEOUT, &timeout);
    remainingMs = timeout * 1000;
    elapsed.restart();

    // Password only: "none" would let an account with an empty password in
    // whatever password was given.
    const QByteArray password = m_parameters.password.toUtf8();
    const int auth = ssh_userauth_password(m_session, nullptr, password.constData());
    if (auth == SSH_AUTH_SUCCESS)
        return true;
    if (auth == SSH_AUTH_DENIED || auth == SSH_AUTH_PARTIAL) {
        *code = SshAuthenticationError;
        *error = QStringLiteral("Authentication failed: %1").arg(sessionError(m_session));
    } else {
        classify(QStringLiteral("Authentication failed: "));
    }
    return false;
}

void SessionWorker::closeSession()
{
    for (sftp_session s : qAsConst(m_sftp))
        sftp_free(s);
    m_sftp.clear();
    if (m_session) {
        if (m_connected)
            ssh_disconnect(m_session);
        ssh_free(m_session);
        m_session = nullptr;
    }
    m_connected = false;
    // Whether libssh closed the duplicate depends on how the session ended.
    // While our descriptor below is open the socket lives on, so a
    // descriptor of that number with the socket's identity is still the
    // duplicate, never a file opened since.
    if (m_sessionFd >= 0) {
        struct stat st;
        if (::fstat(m_sessionFd, &st) == 0 && quint64(st.st_dev) == m_sessionFdDevice
            && quint64(st.st_ino) == m_sessionFdInode)
            ::close(m_sessionFd);
        m_sessionFd = -1;
    }
    int fd;
    {
        std::lock_guard<std::mutex> lock(m_fdMutex);
        fd = m_fd;
        m_fd = -1;
    }
    if (fd >= 0)
        ::close(fd);
}

void SessionWorker::connectToHost()
{
    BusyScope busy(this);
    if (busy.aborted() || m_session)
        return;
    QElapsedTimer elapsed;
    elapsed.start();
    QString error;
    SshError code = SshNoError;
    const int fd = openSocket(&error, &code);
    if (fd < 0) {
        if (m_timedOut.load())
            fail(SshTimeoutError, noAnswerText());
        else if (!m_abort.load())
            fail(code, error);
        return;
    }
    noteProgress();
    const qint64 remaining =
        qMax<qint64>(1000, qint64(qMax(1, m_parameters.timeout)) * 1000 - elapsed.elapsed());
    if (!startSession(fd, remaining, &error, &code)) {
        closeSession();
        if (m_timedOut.load())
            fail(SshTimeoutError, noAnswerText());
        else if (!m_abort.load())
            fail(code, error);
        return;
    }
    m_connected = true;
    emit connected();
}

void SessionWorker::openSftp(quint32 channelId)
{
    BusyScope busy(this);
    if (busy.aborted())
        return;
    if (!m_connected) {
        emit sftpInitializationFailed(channelId, QStringLiteral("Not connected"));
        return;
    }
    sftp_session s = sftp_new(m_session);
    if (!s) {
        emit sftpInitializationFailed(
            channelId,
            m_timedOut.load()
                ? noAnswerText()
                : QStringLiteral("Cannot open SFTP channel: %1").arg(sessionError(m_session)));
        return;
    }
    if (sftp_init(s) != SSH_OK) {
        const QString reason =
            m_timedOut.load()
                ? noAnswerText()
                : QStringLiteral("Cannot start SFTP: %1").arg(sessionError(m_session));
        sftp_free(s);
        emit sftpInitializationFailed(channelId, reason);
        return;
    }
    noteProgress();
    removeLeftBehind(s, false);
    m_sftp.insert(channelId, s);
    emit sftpInitialized(channelId);
}

void SessionWorker::closeSftp(quint32 channelId)
{
    BusyScope busy(this);
    if (sftp_session s = m_sftp.take(channelId))
        sftp_free(s);
}

void SessionWorker::runSftpJob(quint32 channelId, quint32 jobId, int kind, const QString &first,
                               const QString &second, bool flag, const QStringList &paths)
{
    BusyScope busy(this);
    if (busy.aborted())
        return;
    sftp_session s = m_sftp.value(channelId);
    if (!s) {
        emit sftpJobFinished(channelId, jobId, QStringLiteral("SFTP channel is not initialised"));
        return;
    }
    SftpOperations ops(m_session, s, *this);
    QString error;
    QList<SftpFileInfo> entries;
    switch (SftpJobKind(kind)) {
    case SftpJobKind::UploadFile:
        error = ops.uploadFile(first, second);
        break;
    case SftpJobKind::DownloadFile:
        error = ops.downloadFile(first, second);
        break;
    case SftpJobKind::ListDirectory:
        error = ops.listDirectory(first, &entries);
        break;
    case SftpJobKind::UploadDir:
        error = ops.uploadDir(first, second, flag);
        break;
    case SftpJobKind::DownloadDir:
        error = ops.downloadDir(first, second);
        break;
    case SftpJobKind::UploadSet:
        error = ops.uploadSet(paths.mid(0, paths.size() / 2), paths.mid(paths.size() / 2));
        break;
    case SftpJobKind::PlaceSet:
        error = ops.placeSet(paths);
        break;
    }
    if (m_abort.load())
        return; // the owner is going away; nobody waits for the answer
    // Before the report: once a job has ended, nothing an earlier, cut-off
    // upload made is left on the device.
    if (!m_timedOut.load() && ssh_is_connected(m_session))
        removeLeftBehind(s, true);
    if (error.isEmpty() && !entries.isEmpty())
        emit sftpFileInfo(channelId, jobId, entries);
    emit sftpJobFinished(channelId, jobId, error);
}

void SessionWorker::execute(const QByteArray &command, int idleTimeoutMs)
{
    BusyScope busy(this);
    if (busy.aborted())
        return;
    if (!m_connected) {
        emit processStartFailed(QStringLiteral("Not connected"));
        return;
    }
    if (m_cancel.load()) {
        emit processFinished(1, -1, QStringLiteral("The command was cancelled"));
        return;
    }
    ssh_channel channel = ssh_channel_new(m_session);
    if (!channel || ssh_channel_open_session(channel) != SSH_OK) {
        const QString reason =
            m_timedOut.load()
                ? noAnswerText()
                : QStringLiteral("Cannot open a session channel: %1").arg(sessionError(m_session));
        if (channel)
            ssh_channel_free(channel);
        if (!m_abort.load())
            emit processStartFailed(reason);
        return;
    }
    noteProgress();
    if (ssh_channel_request_exec(channel, wrapCommand(command).constData()) != SSH_OK) {
        const QString reason =
            m_timedOut.load()
                ? noAnswerText()
                : QStringLiteral("Cannot start the command: %1").arg(sessionError(m_session));
        ssh_channel_close(channel);
        ssh_channel_free(channel);
        if (!m_abort.load())
            emit processStartFailed(reason);
        return;
    }
    // The input stays open for the watcher; the command reads /dev/null.

    // Both streams are drained on every turn, so a command that fills one
    // of them while we wait on the other cannot stall.
    ssh_event event = ssh_event_new();
    ssh_event_add_session(event, m_session);
    QByteArray out;
    QByteArray err;
    QByteArray buffer(32 * 1024, Qt::Uninitialized);
    bool lost = false;
    auto drain = [&](int isStderr, QByteArray *into) {
        while (true) {
            const int n = ssh_channel_read_nonblocking(channel, buffer.data(),
                                                       uint32_t(buffer.size()), isStderr);
            if (n > 0) {
                into->append(buffer.constData(), n);
                continue;
            }
            if (n == SSH_ERROR && !ssh_is_connected(m_session))
                lost = true;
            break;
        }
    };
    auto turn = [&] {
        if (ssh_event_dopoll(event, kPollSliceMs) == SSH_ERROR && !ssh_is_connected(m_session))
            lost = true;
        drain(0, &out);
        drain(1, &err);
    };
    auto ended = [&] {
        return lost || ssh_channel_is_eof(channel) || ssh_channel_is_closed(channel);
    };

    // This loop wakes by itself and needs the socket to end the command on
    // an abort, so an abort must not shut it down meanwhile.
    setSocketWake(false);
    CommandEnd end = CommandEnd::Finished;
    qint64 lastOutput = nowMs();
    while (true) {
        if (m_abort.load()) {
            end = CommandEnd::Aborted;
            break;
        }
        if (m_cancel.load()) {
            end = CommandEnd::Cancelled;
            break;
        }
        turn();
        noteProgress();
        if (!out.isEmpty() || !err.isEmpty()) {
            lastOutput = nowMs();
            emit processOutput(out, err);
            out.clear();
            err.clear();
        }
        if (lost) {
            end = CommandEnd::Lost;
            break;
        }
        if (ended())
            break;
        if (nowMs() - lastOutput >= idleTimeoutMs) {
            end = CommandEnd::TimedOut;
            break;
        }
    }
    if (end == CommandEnd::Cancelled || end == CommandEnd::TimedOut || end == CommandEnd::Aborted) {
        // Closing the channel alone would leave the command running on the
        // device: its watcher ends it. We wait a little for it to go; a
        // device that stopped answering costs the whole grace.
        ssh_channel_write(channel, kStopLine, sizeof kStopLine - 1);
        const qint64 until = nowMs() + (end == CommandEnd::Aborted ? kAbortGraceMs : kStopGraceMs);
        while (!ended() && nowMs() < until) {
            turn();
            noteProgress();
        }
        out.clear();
        err.clear();
    }
    ssh_event_remove_session(event, m_session);
    ssh_event_free(event);
    setSocketWake(true);

    int exitCode = -1;
    if (end == CommandEnd::Finished && !m_abort.load()) {
        drain(0, &out);
        drain(1, &err);
        if (!out.isEmpty() || !err.isEmpty())
            emit processOutput(out, err);
        // Waits for the exit status, which may follow the end of output.
        exitCode = ssh_channel_get_exit_status(channel);
        if (!ssh_is_connected(m_session) || m_timedOut.load())
            lost = true;
    }
    ssh_channel_close(channel);
    ssh_channel_free(channel);
    if (m_abort.load())
        return;
    switch (end) {
    case CommandEnd::Cancelled:
        emit processFinished(1, -1, QStringLiteral("The command was cancelled"));
        return;
    case CommandEnd::TimedOut:
        emit processFinished(
            1, -1,
            QStringLiteral("Timed out: the command gave no output for %1 s and was ended")
                .arg(QString::number(idleTimeoutMs / 1000.0)));
        return;
    default:
        break;
    }
    if (lost) {
        emit processFinished(
            1, -1,
            m_timedOut.load() ? noAnswerText()
                              : QStringLiteral("Connection lost: %1").arg(sessionError(m_session)));
    } else if (exitCode < 0) {
        emit processFinished(1, -1, QStringLiteral("The command ended without an exit status"));
    } else {
        emit processFinished(0, exitCode, QString());
    }
}

} // namespace Internal
} // namespace QSsh
