/*
 * Decides which runner carries out the program's operating-system commands and provides the
 * recorder that serves when none is installed. Current() reads one process-wide pointer and falls
 * back to the recorder. In the recorder, commands of all kinds end in Record(), which appends to a
 * single list and hands back the scripted result. The query methods filter that same list, and
 * file questions are answered from a scripted table, all under one mutex.
 */
#include "hardware/commandrunner.h"

#include <QMutexLocker>
#include <atomic>

namespace {

// Null means nothing is installed. The release store in Install() pairs with the acquire load in
// Current(), so a thread that sees the pointer also sees the runner as it was when installed.
std::atomic<CCommandRunner *> g_installed{nullptr};

bool NeedsQuotes(const QString &argument)
{
    // Without quotes an empty argument would vanish when the line is split again.
    if (argument.isEmpty())
        return true;
    for (const QChar c : argument) {
        if (c.isSpace() || c == QLatin1Char('"'))
            return true;
    }
    return false;
}

} // namespace

CRecordingCommandRunner &CCommandRunner::Default()
{
    // Built on first use, which the language makes thread-safe, so it can serve before any
    // Install().
    static CRecordingCommandRunner recorder;
    return recorder;
}

CCommandRunner &CCommandRunner::Current()
{
    CCommandRunner *runner = g_installed.load(std::memory_order_acquire);
    return runner ? *runner : Default();
}

void CCommandRunner::Install(CCommandRunner *runner)
{
    g_installed.store(runner, std::memory_order_release);
}

QString CCommandRunner::JoinCommand(const QString &program, const QStringList &arguments)
{
    QStringList parts;
    parts.reserve(arguments.size() + 1);
    for (const QString &part : QStringList(program) + arguments) {
        if (!NeedsQuotes(part)) {
            parts << part;
            continue;
        }
        // Inside quotes QProcess reads three quote characters as one.
        QString quoted = part;
        // Worked example: the argument say "hi" becomes "say """hi"""" with the outer pair added.
        quoted.replace(QLatin1String("\""), QLatin1String("\"\"\""));
        parts << QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return parts.join(QLatin1Char(' '));
}

QString CCommandRecord::ToString() const
{
    switch (kind) {
    case Shell:
        return QStringLiteral("system: ") + text;
    case Execute:
        return QStringLiteral("execute: ") + text;
    case Composed:
        break;
    }
    return QStringLiteral("composed: ") + text;
}

// Appending and reading the result share one lock, so a concurrent SetResult() or Reset() falls
// wholly before or after a command.
int CRecordingCommandRunner::Record(CCommandRecord::Kind kind, const QString &text)
{
    QMutexLocker locker(&m_mutex);
    m_records.append(CCommandRecord{kind, text});
    return m_result;
}

int CRecordingCommandRunner::RunShell(const QString &commandLine)
{
    return Record(CCommandRecord::Shell, commandLine);
}

int CRecordingCommandRunner::Execute(const QString &commandLine)
{
    return Record(CCommandRecord::Execute, commandLine);
}

int CRecordingCommandRunner::Execute(const QString &program, const QStringList &arguments)
{
    // Joined to one line, so both forms of Execute leave the same kind of record.
    return Record(CCommandRecord::Execute, JoinCommand(program, arguments));
}

void CRecordingCommandRunner::NoteComposed(const QString &commandLine)
{
    Record(CCommandRecord::Composed, commandLine);
}

bool CRecordingCommandRunner::FileExists(const QString &path)
{
    QMutexLocker locker(&m_mutex);
    return m_files.contains(path);
}

bool CRecordingCommandRunner::ReadDeviceFile(const QString &path, QByteArray *contents)
{
    QMutexLocker locker(&m_mutex);
    const auto it = m_files.constFind(path);
    // A missing path empties the caller's buffer, so old bytes cannot pass for a reading. With
    // null contents this only tests existence.
    if (contents)
        *contents = it == m_files.constEnd() ? QByteArray() : it.value();
    return it != m_files.constEnd();
}

QVector<CCommandRecord> CRecordingCommandRunner::Records() const
{
    QMutexLocker locker(&m_mutex);
    // The copy is made under the lock; callers can walk it while other threads go on recording.
    return m_records;
}

QStringList CRecordingCommandRunner::Commands() const
{
    QMutexLocker locker(&m_mutex);
    QStringList texts;
    for (const CCommandRecord &r : m_records) {
        if (r.kind != CCommandRecord::Composed)
            texts << r.text;
    }
    return texts;
}

QStringList CRecordingCommandRunner::Composed() const
{
    QMutexLocker locker(&m_mutex);
    QStringList texts;
    for (const CCommandRecord &r : m_records) {
        if (r.kind == CCommandRecord::Composed)
            texts << r.text;
    }
    return texts;
}

QStringList CRecordingCommandRunner::Transcript() const
{
    QMutexLocker locker(&m_mutex);
    QStringList lines;
    for (const CCommandRecord &r : m_records)
        lines << r.ToString();
    return lines;
}

void CRecordingCommandRunner::ClearRecords()
{
    QMutexLocker locker(&m_mutex);
    m_records.clear();
}

void CRecordingCommandRunner::SetResult(int result)
{
    QMutexLocker locker(&m_mutex);
    m_result = result;
}

void CRecordingCommandRunner::SetFile(const QString &path, const QByteArray &contents)
{
    QMutexLocker locker(&m_mutex);
    m_files.insert(path, contents);
}

void CRecordingCommandRunner::RemoveFile(const QString &path)
{
    QMutexLocker locker(&m_mutex);
    m_files.remove(path);
}

void CRecordingCommandRunner::ClearFiles()
{
    QMutexLocker locker(&m_mutex);
    m_files.clear();
}

void CRecordingCommandRunner::Reset()
{
    // One lock covers all three resets. Calling ClearRecords() and ClearFiles() from here would
    // lock the non-recursive mutex twice and hang.
    QMutexLocker locker(&m_mutex);
    m_records.clear();
    m_files.clear();
    m_result = 0;
}
