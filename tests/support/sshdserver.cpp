#include "tests/support/sshdserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <ifaddrs.h>
#include <netpacket/packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Folders of this machine that the server's root shows, read-only except
// /dev. Each is an empty folder on this side of the mount namespace.
const char *const kBoundFolders[] = {"usr", "etc", "dev"};
// Top-level names that merged-/usr systems keep as links into /usr.
const char *const kUsrLinks[] = {"bin", "sbin", "lib", "lib32", "lib64", "libx32"};
// Commands that would act on a machine: inside the root each one only writes
// its name and arguments to the command log.
const char *const kStubbedCommands[] = {"systemctl", "killall", "hwclock", "date",
                                        "reboot",    "poweroff", "shutdown", "halt"};
const char kStub[] = "#!/bin/sh\necho \"${0##*/} $*\" >> /var/log/commands.log\n";
// The same as mode 0755.
const QFile::Permissions kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                       | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                       | QFile::ExeOther;

// Runs in sshd's own mount namespace and ends with sshd. A watcher holds
// the pipe from the test on fd 3: when the test ends, however it ends, the
// pipe closes and the watcher stops sshd.
const char kWrapper[] =
    "set -e\n"
    "root=$1; shadow=$2; shift 2\n"
    "for d in \"$@\"; do mount --bind \"/$d\" \"$root/$d\"; done\n"
    "mount --bind \"$shadow\" \"$root/etc/shadow\"\n"
    "for d in \"$@\"; do [ \"$d\" = dev ] || mount -o remount,bind,ro \"$root/$d\"; done\n"
    // The machine's own commands that would act on it are the recording
    // stubs inside the root, also when called by their full path.
    "for s in \"$root\"/stubs/*; do n=${s##*/}; for d in usr/bin usr/sbin; do\n"
    "  t=\"$root/$d/$n\"; if [ -f \"$t\" ] && [ ! -L \"$t\" ]; then mount --bind \"$s\" \"$t\"; fi\n"
    "done; done\n"
    "exec 3<&0\n"
    "chroot \"$root\" /usr/sbin/sshd -D -e -f /sshd/sshd_config </dev/null 3<&- &\n"
    "sshd=$!\n"
    "echo \"sshd-pid $sshd\"\n"
    "(while read -r _ <&3; do :; done; kill $sshd 2>/dev/null) &\n"
    "watcher=$!\n"
    "wait $sshd || true\n"
    "kill $watcher 2>/dev/null || true\n";

// Replaces the file's content, creating missing parent folders first. Empty permissions leave the
// mode the file was created with. The result is false when the file cannot be opened, takes fewer
// bytes than given or refuses the permissions.
bool WriteText(const QString &path, const QByteArray &text, QFile::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        return false;
    f.close();
    return permissions ? f.setPermissions(permissions) : true;
}

// Binds to port 0 so that the kernel picks a port, reads the choice back and closes the socket; 0
// means failure. The port is only known to be free at that moment: another process can take it
// before sshd binds, which is why Start() tries more than once.
quint16 FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

} // namespace

SshdServer::SshdServer()
    : SshdServer(Options())
{}

SshdServer::SshdServer(const Options &options)
    : m_options(options)
    , m_base(QDir::tempPath() + QStringLiteral("/zerak-sshd-XXXXXX"))
{
    // Removed by RemoveTree(), which never descends into a mount point.
    m_base.setAutoRemove(false);
}

SshdServer::~SshdServer()
{
    // The server has to be gone before its tree is deleted, as it still uses the root and writes
    // its log there.
    Stop();
    RemoveTree();
}

// True when no interface is up except loopback and the device link. getifaddrs() gives an entry
// per address, so an interface is judged once for each of its addresses, and a single one off the
// list is enough for a refusal. why may be null and is written only when the result is false.
bool SshdServer::InPrivateNetwork(QString *why)
{
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0) {
        if (why)
            *why = QStringLiteral("cannot list the network interfaces");
        return false;
    }
    // The desktop's end of the device link (scripts/lib.sh in_device_net)
    // may be up: it leads only to the device namespace, and carries only
    // the desktop's two link addresses.
    const QString deviceLink = QStringLiteral("zerak-desk");
    const QStringList linkAddresses = {QStringLiteral("192.168.7.1"), QStringLiteral("192.168.8.1")};
    QStringList outside;
    for (ifaddrs *i = list; i; i = i->ifa_next) {
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        const QString name = QString::fromLocal8Bit(i->ifa_name);
        bool allowed = false;
        if (name == deviceLink && i->ifa_addr) {
            if (i->ifa_addr->sa_family == AF_INET) {
                char text[INET_ADDRSTRLEN] = {};
                const auto *in = reinterpret_cast<const sockaddr_in *>(i->ifa_addr);
                ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
                allowed = linkAddresses.contains(QString::fromLatin1(text));
            } else {
                // An AF_PACKET entry describes the interface itself and carries no IP address. Any
                // other family, an IPv6 address included, makes the link count as outside.
                allowed = i->ifa_addr->sa_family == AF_PACKET;
            }
        }
        // An interface with several refused addresses is named once.
        if (!allowed && !outside.contains(name))
            outside << name;
    }
    ::freeifaddrs(list);
    if (!outside.isEmpty() && why) {
        *why = QStringLiteral("network interfaces other than loopback are up (%1); run inside "
                              "scripts/lib.sh in_private_net")
                   .arg(outside.join(QStringLiteral(", ")));
    }
    return outside.isEmpty();
}

// Lays out the server's root, the stubs, the shadow file and the host key below the temporary
// folder. Start() calls it only while m_root is empty, so whatever tests put into the tree is
// still there after a restart.
bool SshdServer::BuildRoot(QString *error)
{
    if (!m_base.isValid()) {
        *error = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    m_root = m_base.path() + QStringLiteral("/root");
    // usr, etc and dev stay empty on this side: they are the mount targets for kBoundFolders, and
    // RemoveTree() takes anything found in them as a sign of a mount.
    const QStringList folders = {QStringLiteral("usr"),
                                 QStringLiteral("etc"),
                                 QStringLiteral("dev"),
                                 QStringLiteral("tmp"),
                                 QStringLiteral("root"),
                                 QStringLiteral("run/sshd"),
                                 QStringLiteral("var/log/journal"),
                                 QStringLiteral("sshd"),
                                 QStringLiteral("vesk/net"),
                                 QStringLiteral("vesk/spectra"),
                                 QStringLiteral("vesk/cmds")};
    for (const QString &folder : folders) {
        if (!QDir().mkpath(m_root + QLatin1Char('/') + folder)) {
            *error = QStringLiteral("cannot create %1").arg(folder);
            return false;
        }
    }
    ::chmod(QFile::encodeName(m_base.path()).constData(), 0755);
    ::chmod(QFile::encodeName(m_root).constData(), 0755);
    ::chmod(QFile::encodeName(m_root + QStringLiteral("/tmp")).constData(), 01777);
    // The link text is copied as it stands. Where /bin points to "usr/bin", the root gets the same
    // relative link, which inside the chroot leads to the bound /usr.
    for (const char *name : kUsrLinks) {
        const QByteArray host = QByteArray("/") + name;
        char target[256];
        const ssize_t n = ::readlink(host.constData(), target, sizeof target - 1);
        if (n <= 0)
            continue; // missing, or a real folder: not needed by what the tests run
        // readlink() does not terminate its result; the buffer size passed to it leaves one byte
        // free for this.
        target[n] = 0;
        const QByteArray link = QFile::encodeName(m_root) + host;
        if (::symlink(target, link.constData()) != 0) {
            *error = QStringLiteral("cannot link %1").arg(QString::fromLatin1(name));
            return false;
        }
    }

    // A small device tree; tests add what they need.
    const QString vesk = m_root + QStringLiteral("/vesk");
    // The chain stops at the first file that cannot be written, and ok carries that through the
    // steps below to a single check.
    bool ok = WriteText(vesk + QStringLiteral("/vesk.xml"),
                        "<?xml version=\"1.0\"?>\n<Vesk>\n<Materials/>\n</Vesk>\n")
              && WriteText(vesk + QStringLiteral("/init_dv.xml"),
                           "<?xml version=\"1.0\"?>\n<Settings><gain>3</gain>"
                           "<pins><led>P9_14</led></pins></Settings>\n")
              && WriteText(vesk + QStringLiteral("/modelno"), "7\n")
              && WriteText(vesk + QStringLiteral("/net/net_a.txt"), "1 2 3\n")
              && WriteText(vesk + QStringLiteral("/net/net_b.txt"), "4 5 6\n")
              && WriteText(vesk + QStringLiteral("/spectra/sample.SPC"), "100\t0.5\n")
              && WriteText(vesk + QStringLiteral("/cmds/cmd_reboot.sh"),
                           "#!/bin/sh\necho \"cmd_reboot.sh $*\" >> /var/log/commands.log\n"
                           "echo reboot requested\n",
                           kExecutable)
              && WriteText(m_root + QStringLiteral("/var/log/commands.log"), QByteArray());
    // The wrapper also mounts these files over the machine's commands of the same name, so a
    // stub's file name has to match the command exactly.
    for (const char *name : kStubbedCommands)
        ok = ok
             && WriteText(m_root + QStringLiteral("/stubs/") + QString::fromLatin1(name), kStub,
                          kExecutable);
    // Root with an empty password; only sshd's mount namespace sees it.
    ok = ok
         && WriteText(m_base.path() + QStringLiteral("/shadow"), "root::19000:0:99999:7:::\n",
                      QFile::ReadOwner | QFile::WriteOwner);
    if (!ok) {
        *error = QStringLiteral("cannot write the server's files");
        return false;
    }

    // ssh-keygen runs outside the chroot and needs the full path; sshd_config names the same file
    // as /sshd/host_ed25519.
    const QString key = m_root + QStringLiteral("/sshd/host_ed25519");
    QProcess keygen;
    keygen.setProcessChannelMode(QProcess::MergedChannels);
    keygen.start(QStringLiteral("/usr/bin/ssh-keygen"),
                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                  QStringLiteral("-N"), QString(), QStringLiteral("-C"),
                  QStringLiteral("zerak-test"), QStringLiteral("-f"), key});
    if (!keygen.waitForFinished(30000) || keygen.exitStatus() != QProcess::NormalExit
        || keygen.exitCode() != 0) {
        *error = QStringLiteral("ssh-keygen failed: %1%2")
                     .arg(keygen.errorString(), QString::fromLocal8Bit(keygen.readAll()));
        return false;
    }
    return true;
}

// Makes one attempt: picks a port, writes the configuration, starts the wrapper and waits up to 15
// seconds for sshd to listen. portTaken becomes true only when sshd ended and its log says the
// address was in use, the one failure Start() repeats. On failure m_process is empty again.
bool SshdServer::TryStart(QString *error, bool *portTaken, bool samePort)
{
    *portTaken = false;
    // m_port is 0 until the first start, so samePort matters only for a restart, where clients can
    // go on using the port they know.
    if (!samePort || m_port == 0)
        m_port = FreePort();
    if (m_port == 0) {
        *error = QStringLiteral("no free port on 127.0.0.1");
        return false;
    }
    // Paths in here are as sshd sees them after the chroot, not as this process does.
    QByteArray config = "ListenAddress 127.0.0.1:" + QByteArray::number(m_port)
                        + "\n"
                          "HostKey /sshd/host_ed25519\n"
                          "PidFile none\n"
                          "UsePAM no\n"
                          "PermitRootLogin yes\n"
                          "PermitEmptyPasswords yes\n"
                          "PasswordAuthentication yes\n"
                          "KbdInteractiveAuthentication no\n"
                          "PubkeyAuthentication no\n"
                          "AuthorizedKeysFile none\n"
                          "StrictModes no\n"
                          "UseDNS no\n"
                          "PrintMotd no\n"
                          "PrintLastLog no\n"
                          "MaxStartups 100:30:200\n"
                          "LogLevel INFO\n"
                          // The stubs come first, for commands the machine lacks too.
                          "SetEnv PATH=/stubs:/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin\n";
    // Logins still succeed with this setting, but sshd then turns down every session a client asks
    // to open.
    if (m_options.refuseSessions)
        config += "MaxSessions 0\n";
    // Without the Subsystem line sshd has nothing to run for an SFTP request and refuses it, while
    // ordinary commands still work.
    if (m_options.sftp) {
        config += "Subsystem sftp /usr/lib/openssh/sftp-server";
        if (!m_options.sftpArguments.isEmpty())
            config += ' ' + m_options.sftpArguments.toUtf8();
        config += '\n';
    }
    const QString log = m_base.path() + QStringLiteral("/sshd.log");
    // The log is emptied for each attempt, so the lines searched for below cannot come from an
    // earlier one.
    if (!WriteText(m_root + QStringLiteral("/sshd/sshd_config"), config)
        || !WriteText(log, QByteArray())) {
        *error = QStringLiteral("cannot write sshd_config");
        return false;
    }

    // Private propagation keeps the wrapper's bind mounts from showing on this side, which
    // RemoveTree() depends on. Of the arguments after the script, "sshd-wrapper" becomes $0, the
    // root $1 and the shadow file $2; the folder names that follow are what "$@" holds after the
    // shift.
    QStringList args = {QStringLiteral("-m"),
                        QStringLiteral("--propagation"),
                        QStringLiteral("private"),
                        QStringLiteral("--"),
                        QStringLiteral("/bin/sh"),
                        QStringLiteral("-c"),
                        QString::fromLatin1(kWrapper),
                        QStringLiteral("sshd-wrapper"),
                        m_root,
                        m_base.path() + QStringLiteral("/shadow")};
    for (const char *folder : kBoundFolders)
        args << QString::fromLatin1(folder);

    m_process.reset(new QProcess);
    // The log goes to a file: a pipe nobody reads would stall sshd.
    m_process->setStandardOutputFile(log, QIODevice::Append);
    // The wrapper's pid line comes on standard output and sshd's own log on standard error. Both
    // are opened for appending, so neither overwrites the other's lines in the shared file.
    m_process->setStandardErrorFile(log, QIODevice::Append);
    m_process->start(QStringLiteral("/usr/bin/unshare"), args);
    if (!m_process->waitForStarted(10000)) {
        *error = QStringLiteral("cannot start unshare: %1").arg(m_process->errorString());
        m_process.reset();
        return false;
    }

    // Bounded wait for "Server listening on ...", or for sshd to give up.
    QDeadlineTimer deadline(15000);
    // The wrapper gets no pid namespace of its own, so the number it prints is valid here too.
    // chroot replaces itself with sshd, which makes the shell's $! the pid of sshd.
    const QRegularExpression pidLine(QStringLiteral("^sshd-pid (\\d+)$"),
                                     QRegularExpression::MultilineOption);
    while (!deadline.hasExpired()) {
        const QString text = Log();
        const QRegularExpressionMatch pid = pidLine.match(text);
        // Both lines are needed, and they may arrive in either order, since the shell and sshd
        // write independently.
        if (pid.hasMatch() && text.contains(QStringLiteral("Server listening on"))) {
            m_sshdPid = pid.captured(1).toLongLong();
            return true;
        }
        // waitForFinished(20) is also the pause between two looks at the log: it returns false
        // after 20 ms while the wrapper is still running.
        if (m_process->state() == QProcess::NotRunning || m_process->waitForFinished(20)) {
            *portTaken = text.contains(QStringLiteral("Address already in use"));
            *error = QStringLiteral("sshd ended: %1").arg(Log());
            m_process.reset();
            return false;
        }
    }
    *error = QStringLiteral("sshd did not start listening: %1").arg(Log());
    // m_sshdPid is still 0 here, so Stop() sends no SIGTERM; closing the wrapper's input makes its
    // watcher end sshd instead.
    Stop();
    return false;
}

// Brings the server up, or returns true at once when it already runs. The network and user checks
// come before anything is created, and they are made on every call, even for a running server.
bool SshdServer::Start(QString *error)
{
    QString why;
    if (!InPrivateNetwork(&why)) {
        *error = QStringLiteral("refusing to start sshd with an empty root password: ") + why;
        return false;
    }
    if (::geteuid() != 0) {
        *error = QStringLiteral("sshd needs root for its mount namespace and chroot");
        return false;
    }
    if (IsRunning())
        return true;
    if (m_root.isEmpty() && !BuildRoot(error))
        return false;
    // Five tries at most. Only the first may reuse the previous port; the later ones ask for a new
    // one. Any failure other than a taken port ends the loop, and error keeps the message of the
    // last try.
    for (int attempt = 0; attempt < 5; ++attempt) {
        bool portTaken = false;
        if (TryStart(error, &portTaken, attempt == 0))
            return true;
        if (!portTaken)
            return false;
    }
    return false;
}

// Asks sshd to end and forces the wrapper only when 10 seconds were not enough. Without a process
// it does nothing, so the destructor can call it at any time.
void SshdServer::Stop()
{
    if (!m_process)
        return;
    // A stopped server would take SIGTERM only once resumed.
    SignalAll(SIGCONT);
    if (m_sshdPid > 0)
        ::kill(pid_t(m_sshdPid), SIGTERM);
    // Cleared only after the signals are sent, because ProcessIds() returns an empty list without
    // it.
    m_sshdPid = 0;
    // The wrapper ends with sshd; closing its input also ends the watcher.
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(10000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    m_process.reset();
}

// Lists sshd first, then its descendants level by level, from one pass over /proc. Processes that
// end during the pass are skipped, and the list is empty while the server is not running.
QList<qint64> SshdServer::ProcessIds() const
{
    QList<qint64> result;
    if (!IsRunning() || m_sshdPid <= 0)
        return result;
    // Parent of every process, from /proc/<pid>/stat ("pid (comm) state ppid ...").
    QHash<qint64, QList<qint64>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The command name may itself hold spaces and parentheses, so the last ")" marks its end.
        // From "812 (a) b) S 790 ..." the rest is "S 790 ...", which puts the parent, 790, in
        // field 1.
        const int close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (close < 0 || fields.size() < 2)
            continue;
        children[fields.at(1).toLongLong()].append(pid);
    }
    result << m_sshdPid;
    // The list grows while it is walked, and size() is read anew on each pass. With sshd 100, its
    // child 120 and that one's child 130, the result goes from 100 to 100, 120 and then 100, 120,
    // 130.
    for (int i = 0; i < result.size(); ++i)
        result += children.value(result.at(i));
    return result;
}

// Everything below the listener: the processes sshd forked for its connections and the commands
// they run.
QList<qint64> SshdServer::SessionProcessIds() const
{
    QList<qint64> pids = ProcessIds();
    pids.removeAll(m_sshdPid);
    return pids;
}

// Returns how many processes took the signal; one that ended after the list was made is not
// counted.
int SshdServer::SignalAll(int signal)
{
    int count = 0;
    for (qint64 pid : ProcessIds())
        count += ::kill(pid_t(pid), signal) == 0 ? 1 : 0;
    return count;
}

// Ends the server abruptly, giving neither sshd nor its sessions a chance to clean up. Unlike
// Stop() it needs no SIGCONT first, as SIGKILL also ends a stopped process.
void SshdServer::Kill()
{
    if (!m_process)
        return;
    // Below the listener first, so none is left to a new parent.
    for (qint64 pid : SessionProcessIds())
        ::kill(pid_t(pid), SIGKILL);
    if (m_sshdPid > 0)
        ::kill(pid_t(m_sshdPid), SIGKILL);
    // The pid is no longer ours once the process is gone and the system may hand it out again, so
    // nothing may signal it later.
    m_sshdPid = 0;
    m_process->closeWriteChannel();
    // With sshd dead the wrapper's wait returns and the shell ends by itself; kill() is for the
    // case where it does not.
    if (!m_process->waitForFinished(10000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    m_process.reset();
}

// Mounts a tmpfs of kib KiB at serverPath for the running server; 64 gives "size=64k". The mount
// exists only in sshd's namespace and goes away with it, so it has to be made again after a
// restart. Its files are reached through NamespacePath(), while LocalPath() shows the folder
// underneath.
bool SshdServer::MountTmpfs(const QString &serverPath, int kib, QString *error)
{
    if (!IsRunning() || m_sshdPid <= 0) {
        *error = QStringLiteral("sshd is not running");
        return false;
    }
    const QString target = LocalPath(serverPath);
    // The mount point is made on this side. A path below usr, etc or dev would fill a folder that
    // RemoveTree() expects to be empty.
    if (!QDir().mkpath(target)) {
        *error = QStringLiteral("cannot create %1").arg(target);
        return false;
    }
    QProcess mount;
    mount.setProcessChannelMode(QProcess::MergedChannels);
    // nsenter joins the mount namespace but not sshd's chroot, so the target is the full path and
    // not serverPath.
    mount.start(QStringLiteral("/usr/bin/nsenter"),
                {QStringLiteral("-t"), QString::number(m_sshdPid), QStringLiteral("-m"),
                 QStringLiteral("--"), QStringLiteral("/bin/mount"), QStringLiteral("-t"),
                 QStringLiteral("tmpfs"), QStringLiteral("-o"),
                 QStringLiteral("size=%1k,mode=0755").arg(kib), QStringLiteral("zerak-test"),
                 target});
    if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit
        || mount.exitCode() != 0) {
        *error = QStringLiteral("mount failed: %1 %2")
                     .arg(mount.errorString(), QString::fromLocal8Bit(mount.readAll()));
        return false;
    }
    return true;
}

// The server's view of a path, mounts included: for pid 812, "tmp/a" and "/tmp/a" both give
// "/proc/812/root/tmp/a". The result holds only while that sshd runs.
QString SshdServer::NamespacePath(const QString &serverPath) const
{
    return QStringLiteral("/proc/%1/root").arg(m_sshdPid)
           + (serverPath.startsWith(QLatin1Char('/')) ? serverPath : QLatin1Char('/') + serverPath);
}

// Looks at the wrapper, which stays alive as long as sshd does, and not at sshd itself.
bool SshdServer::IsRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

// 0 before the first start and after a stop.
qint64 SshdServer::Pid() const
{
    return m_sshdPid;
}

// The file in the tree on this side, which also works while the server is stopped. What is mounted
// in sshd's namespace does not show here; NamespacePath() is for that.
QString SshdServer::LocalPath(const QString &serverPath) const
{
    return m_root
           + (serverPath.startsWith(QLatin1Char('/')) ? serverPath : QLatin1Char('/') + serverPath);
}

// One entry per line, in the order the stubs wrote them. Only BuildRoot() empties the file, so
// entries add up over restarts. An unreadable log gives the same empty list as no commands.
QStringList SshdServer::RecordedCommands() const
{
    QFile log(LocalPath(QStringLiteral("/var/log/commands.log")));
    if (!log.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Output of the wrapper and sshd since the latest start attempt; it stays readable after a stop.
QString SshdServer::Log() const
{
    QFile f(m_base.path() + QStringLiteral("/sshd.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

void SshdServer::RemoveTree()
{
    if (m_root.isEmpty() || !m_base.isValid())
        return;
    // The bind mounts live only in sshd's namespace, so on this side these
    // are empty folders. Should one not be empty, something is mounted here:
    // then nothing is deleted at all.
    for (const char *folder : kBoundFolders) {
        const QString path = m_root + QLatin1Char('/') + QLatin1String(folder);
        // rmdir() removes only an empty folder, so it is the test and the first step of the
        // deletion at once: when all three are gone, the recursive removal below has no mount
        // point left to enter.
        if (QFileInfo::exists(path) && !QDir().rmdir(path)) {
            qWarning("SshdServer: %s is not empty; leaving %s in place", qPrintable(path),
                     qPrintable(m_base.path()));
            return;
        }
    }
    QDir(m_base.path()).removeRecursively();
}

// Runs the commands in batch, one per line, as root against the port of the latest start. In batch
// mode sftp gives up at the first command that fails and exits with a non-zero code, so true means
// the whole batch went through. The client's output is returned in error, and only on failure.
bool SshdServer::RunSftpClient(const QStringList &batch, QString *error) const
{
    // Kept beside the root and not in it, so the server's file tree stays as the test left it.
    // Each call overwrites the file.
    const QString batchFile = m_base.path() + QStringLiteral("/sftp-batch");
    if (!WriteText(batchFile, batch.join(QLatin1Char('\n')).toUtf8() + '\n')) {
        *error = QStringLiteral("cannot write the batch file");
        return false;
    }
    QProcess sftp;
    sftp.setProcessChannelMode(QProcess::MergedChannels);
    // No user or system configuration, no known-hosts file, no keys: the
    // empty password lets "none" authentication in.
    sftp.start(QStringLiteral("/usr/bin/sftp"),
               {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("/dev/null"),
                QStringLiteral("-o"), QStringLiteral("StrictHostKeyChecking=no"),
                QStringLiteral("-o"), QStringLiteral("UserKnownHostsFile=/dev/null"),
                QStringLiteral("-o"), QStringLiteral("GlobalKnownHostsFile=/dev/null"),
                QStringLiteral("-o"), QStringLiteral("PubkeyAuthentication=no"),
                QStringLiteral("-o"), QStringLiteral("LogLevel=ERROR"), QStringLiteral("-P"),
                QString::number(m_port), QStringLiteral("-b"), batchFile,
                QStringLiteral("root@127.0.0.1")});
    if (!sftp.waitForFinished(120000) || sftp.exitStatus() != QProcess::NormalExit
        || sftp.exitCode() != 0) {
        *error = QStringLiteral("sftp failed: %1 %2")
                     .arg(sftp.errorString(), QString::fromLocal8Bit(sftp.readAll()));
        return false;
    }
    return true;
}
