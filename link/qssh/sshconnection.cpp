/*
 * Runs one SSH connection on a thread of its own, so that blocking calls don't stall the thread
 * that owns the connection object. Connecting creates the thread, the worker and a watchdog timer;
 * the worker's results come back as queued signals, which alone move the state on to Connected or
 * Failed. Channels are handed out only while Connected.
 */
#include "link/qssh/sshconnection.h"

#include "link/qssh/sessionworker.h"
#include "link/qssh/sftpchannel.h"

#include <QThread>
#include <QTimer>
#include <mutex>

namespace QSsh {

namespace Internal {

void registerSshMetaTypes()
{
    static std::once_flag once;
    // Qt looks up queued argument types by the name as written in the signal, so qualified and
    // short spellings are both registered.
    std::call_once(once, [] {
        qRegisterMetaType<QSsh::SshError>("QSsh::SshError");
        qRegisterMetaType<QSsh::SshError>("SshError");
        qRegisterMetaType<QSsh::SftpJobId>("QSsh::SftpJobId");
        qRegisterMetaType<QSsh::SftpJobId>("SftpJobId");
        qRegisterMetaType<QSsh::SftpFileInfo>("QSsh::SftpFileInfo");
        qRegisterMetaType<QList<QSsh::SftpFileInfo>>("QList<QSsh::SftpFileInfo>");
        qRegisterMetaType<QList<QSsh::SftpFileInfo>>("QList<SftpFileInfo>");
    });
}

} // namespace Internal

SshConnection::SshConnection(const SshConnectionParameters &parameters, QObject *parent)
    : QObject(parent)
    , m_parameters(parameters)
{
    Internal::registerSshMetaTypes();
}

SshConnection::~SshConnection()
{
    // Must come before quit(), which takes effect only when the worker returns to its event loop;
    // wait() blocks until then.
    if (m_worker)
        m_worker->requestAbort();
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
    }
    // The thread has ended, so the worker (and libssh with it) is idle.
    delete m_worker;
    delete m_thread;
}

void SshConnection::connectToHost()
{
    // Nothing here returns to Unconnected, so each object makes one attempt, even after a failure.
    if (m_state != Unconnected)
        return;
    m_state = Connecting;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("ssh %1").arg(m_parameters.host));
    m_worker = new Internal::SessionWorker(m_parameters);
    m_worker->moveToThread(m_thread);

    // Queued across threads; a signal still on its way when this object is
    // destroyed is dropped with it.
    connect(m_worker, &Internal::SessionWorker::connected, this, [this] {
        if (m_state != Connecting)
            return;
        m_state = Connected;
        emit connected();
    });
    connect(m_worker, &Internal::SessionWorker::connectionFailed, this,
            [this](SshError code, const QString &text) {
                if (m_state != Connecting)
                    return;
                m_state = Failed;
                // Stored before the signal goes out, so that its slots can already read them.
                m_error = code;
                m_errorString = text;
                m_watchdog->stop();
                emit error(code);
            });
    // The worker may be blocked in libssh; it is watched from here.
    m_watchdog = new QTimer(this);
    m_watchdog->setInterval(m_worker->watchInterval());
    Internal::SessionWorker *worker = m_worker;
    // Called directly on this object's thread: a queued call would wait behind the very call being
    // watched.
    connect(m_watchdog, &QTimer::timeout, this, [worker] { worker->checkProgress(); });
    m_watchdog->start();
    m_thread->start();
    QMetaObject::invokeMethod(m_worker, &Internal::SessionWorker::connectToHost,
                              Qt::QueuedConnection);
}

QSharedPointer<SftpChannel> SshConnection::createSftpChannel()
{
    if (m_state != Connected)
        return QSharedPointer<SftpChannel>();
    return SftpChannel::create(this, m_nextChannelId++);
}

} // namespace QSsh
