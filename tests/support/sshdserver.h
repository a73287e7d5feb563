#pragma once

#include <QList>
#include <QProcess>
#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A throw-away OpenSSH server that plays the device for the SSH tests and
// the SFTP benchmark.
//
// It accepts "root" with an empty password on 127.0.0.1 and a free high
// port, so it refuses to start unless this process sits in a private network
// namespace where nothing but loopback is up (scripts/test and scripts/bench
// run everything under `unshare -n`).
//
// sshd runs inside a private mount namespace (`unshare -m`), chrooted into a
// temporary root: /usr and /etc of this machine are bound read-only, a
// one-line shadow file with an empty root password is bound over
// /etc/shadow, and /vesk is the device's file tree. The device's absolute
// paths therefore work unchanged, for SFTP and for remote commands alike,
// and nothing of it is visible outside that namespace. The commands that would
// act on a machine are recording stubs in there (RecordedCommands()).
class SshdServer
{
public:
    struct Options
    {
        bool sftp = true;            // offer the sftp subsystem
        bool refuseSessions = false; // MaxSessions 0: every channel is refused
        QString sftpArguments;       // appended to the sftp-server command line
    };

    SshdServer();
    explicit SshdServer(const Options &options);
    ~SshdServer();
    SshdServer(const SshdServer &) = delete;
    SshdServer &operator=(const SshdServer &) = delete;

    // Builds the root, generates a host key and starts sshd; waits until it
    // listens. False with the reason when anything fails. Started again
    // after Stop() or Kill(), it listens on the same port when it can.
    bool Start(QString *error);
    // Stops sshd by its process id and waits for it. sshd also stops when
    // this process ends without calling Stop() (a crashed test).
    void Stop();
    bool IsRunning() const;

    // Fault injection. The listening sshd and every process below it (one
    // set per connection, and what runs in it), by process id.
    QList<qint64> ProcessIds() const;
    // The processes below the listening sshd only: what the open
    // connections hold on the server.
    QList<qint64> SessionProcessIds() const;
    // Sends `signal` to every process of ProcessIds(): SIGSTOP makes a
    // server whose kernel still acknowledges packets but that answers
    // nothing, SIGCONT resumes it. Returns how many were signalled.
    int SignalAll(int signal);
    // A crash: SIGKILL to every process, then waits for the wrapper to end.
    void Kill();
    // Mounts a tmpfs of `kib` KiB at `serverPath` (created when missing) in
    // sshd's mount namespace; it goes with the server.
    bool MountTmpfs(const QString &serverPath, int kib, QString *error);
    // This side's path of a server path as the server sees it, mounts of
    // its namespace included (through /proc/<sshd>/root).
    QString NamespacePath(const QString &serverPath) const;

    QString Host() const { return QStringLiteral("127.0.0.1"); }
    quint16 Port() const { return m_port; }
    qint64 Pid() const;
    // This side's path of a path on the server, e.g. "/vesk/modelno".
    QString LocalPath(const QString &serverPath) const;
    // What the stubbed machine commands (systemctl, killall, hwclock, date,
    // reboot, poweroff, shutdown, halt) and the device's reboot script were
    // called with, one line each: the command's name and its arguments.
    QStringList RecordedCommands() const;
    // The server's log (sshd -e), for failure messages.
    QString Log() const;

    // True when every interface that is up is a loopback interface.
    static bool InPrivateNetwork(QString *why);

    // Runs OpenSSH's sftp client with the given batch commands against this
    // server and waits for it (benchmark baseline).
    bool RunSftpClient(const QStringList &batch, QString *error) const;

private:
    bool BuildRoot(QString *error);
    bool TryStart(QString *error, bool *portTaken, bool samePort);
    void RemoveTree();

    Options m_options;
    QTemporaryDir m_base;
    QString m_root;
    quint16 m_port = 0;
    qint64 m_sshdPid = 0;
    QScopedPointer<QProcess> m_process;
};
