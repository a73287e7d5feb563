#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVector>

// The one way out of this program to the operating system: every shell
// command, every process start and every read of a device file goes through
// a CCommandRunner. The process default records and never executes; only the
// device build has an implementation that runs commands for real.
class CCommandRunner
{
public:
    virtual ~CCommandRunner() = default;

    // A shell command line, run by /bin/sh as the C library runs one; returns
    // its status.
    virtual int RunShell(const QString &commandLine) = 0;
    // A command line split into program and arguments the way QProcess
    // splits one (no shell); returns the exit code, -2 when it cannot start.
    virtual int Execute(const QString &commandLine) = 0;
    // A program with its arguments, no shell.
    virtual int Execute(const QString &program, const QStringList &arguments) = 0;
    // A command that is composed but deliberately not run (reboot, power off
    // and the like); the executing runner ignores it as well.
    virtual void NoteComposed(const QString &commandLine) = 0;

    virtual bool FileExists(const QString &path) = 0;
    // Whole contents of a small device file (sysfs); false when it cannot be
    // opened, and contents is left empty then.
    virtual bool ReadDeviceFile(const QString &path, QByteArray *contents) = 0;

    // The runner every part of the system uses. Thread-safe.
    static CCommandRunner &Current();
    // Installs a runner for the whole process; nullptr restores the recording
    // default. The caller keeps ownership and uninstalls before destroying it.
    static void Install(CCommandRunner *runner);
    // The recording runner that serves while nothing else is installed.
    static class CRecordingCommandRunner &Default();

    // How Execute(program, arguments) reads as one command line: arguments
    // that are empty or hold blanks or quotes are quoted the way QProcess
    // splits them back.
    static QString JoinCommand(const QString &program, const QStringList &arguments);
};

struct CCommandRecord
{
    enum Kind { Shell, Execute, Composed };

    Kind kind;
    QString text;

    bool operator==(const CCommandRecord &other) const
    {
        return kind == other.kind && text == other.text;
    }
    bool operator!=(const CCommandRecord &other) const { return !(*this == other); }
    // "system: ...", "execute: ..." or "composed: ...", for test messages.
    QString ToString() const;
};

// Records every command text and executes nothing. Device files are answered
// from an in-memory table that starts empty, so nothing of this machine is
// read either. Thread-safe.
class CRecordingCommandRunner : public CCommandRunner
{
public:
    CRecordingCommandRunner() = default;
    ~CRecordingCommandRunner() override = default;

    int RunShell(const QString &commandLine) override;
    int Execute(const QString &commandLine) override;
    int Execute(const QString &program, const QStringList &arguments) override;
    void NoteComposed(const QString &commandLine) override;
    bool FileExists(const QString &path) override;
    bool ReadDeviceFile(const QString &path, QByteArray *contents) override;

    // Everything recorded, in order.
    QVector<CCommandRecord> Records() const;
    // Texts of the commands that would have run (shell and execute), in order.
    QStringList Commands() const;
    // Texts of the commands that were only composed.
    QStringList Composed() const;
    // One CCommandRecord::ToString() line per record, in order.
    QStringList Transcript() const;
    void ClearRecords();

    // The status every command reports; 0 unless a test scripts a failure.
    void SetResult(int result);

    // The scripted device files.
    void SetFile(const QString &path, const QByteArray &contents = QByteArray());
    void RemoveFile(const QString &path);
    void ClearFiles();

    // Forgets records, files and the scripted result.
    void Reset();

private:
    int Record(CCommandRecord::Kind kind, const QString &text);

    mutable QMutex m_mutex;
    QVector<CCommandRecord> m_records;
    QHash<QString, QByteArray> m_files;
    int m_result = 0;
};

// The runner that executes: defined only in the device build
// (commandrunner_device.cpp). Any other build fails to link a call to it, so
// the desktop program and the tests cannot reach it by mistake.
CCommandRunner &ExecutingCommandRunner();
