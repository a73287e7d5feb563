/*
 * Switches the calling thread to another network namespace, runs a callback there and switches
 * back. RunInDeviceNamespace opens both namespace files before it leaves, and CReturnTo then holds
 * the way back. The availability check is the same run with an empty callback, so it proves that
 * entering works.
 */
#include "tests/support/devicenamespace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Errno(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

// Puts the thread back when fn returns or throws.
class CReturnTo
{
public:
    explicit CReturnTo(int fd)
        : m_fd(fd)
    {}
    ~CReturnTo()
    {
        if (::setns(m_fd, CLONE_NEWNET) != 0)
            qFatal("cannot return to the original network namespace: %s", std::strerror(errno));
        ::close(m_fd);
    }
    CReturnTo(const CReturnTo &) = delete;
    CReturnTo &operator=(const CReturnTo &) = delete;

private:
    int m_fd;
};

} // namespace

bool DeviceNamespaceRequired()
{
    return qEnvironmentVariable("ZERAK_REQUIRE_DEVICE_NETNS") == QLatin1String("1");
}

bool DeviceNamespaceAvailable(QString *why)
{
    return RunInDeviceNamespace([] {}, why);
}

bool RunInDeviceNamespace(const std::function<void()> &fn, QString *why)
{
    int own = -1;
    int device = -1;
    // Errno() builds the reason before this body runs, so the closes cannot change the errno it
    // reports.
    const auto fail = [&](const QString &reason) {
        if (device >= 0)
            ::close(device);
        if (own >= 0)
            ::close(own);
        if (why)
            *why = reason;
        return false;
    };
    const QByteArray path = qgetenv("ZERAK_DEVICE_NETNS");
    if (path.isEmpty())
        return fail(QStringLiteral("ZERAK_DEVICE_NETNS is not set"));
    // Namespaces belong to threads, and /proc/self would name the main thread's instead.
    own = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (own < 0)
        return fail(Errno("cannot open this thread's network namespace"));
    device = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (device < 0)
        return fail(Errno("cannot open ZERAK_DEVICE_NETNS"));
    struct stat ownStat = {};
    struct stat deviceStat = {};
    if (::fstat(own, &ownStat) != 0 || ::fstat(device, &deviceStat) != 0)
        return fail(Errno("cannot look at the network namespaces"));
    // Device and inode number together identify a namespace; one alone is not enough.
    if (ownStat.st_dev == deviceStat.st_dev && ownStat.st_ino == deviceStat.st_ino)
        return fail(QStringLiteral("ZERAK_DEVICE_NETNS is this thread's own network namespace"));
    if (::setns(device, CLONE_NEWNET) != 0)
        return fail(Errno("cannot enter ZERAK_DEVICE_NETNS"));
    ::close(device);

    // From here back closes own, so fail must not be called any more: it would close it a second
    // time.
    CReturnTo back(own);
    fn();
    return true;
}
