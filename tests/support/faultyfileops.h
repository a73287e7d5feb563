#pragma once

// The real file operations of the settings guard, made to fail or to stop at
// a chosen step the way a full disk or a killed process would. Steps are the
// operations that change the disk: creating a file, renaming, removing.
// Installed for the lifetime of the object; process-wide, so serial tests
// only.

#include "core/fileguard.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

class CFaultyFileOps : public CFileOps
{
public:
    enum class EFault {
        None,
        FailOne,     // the chosen step fails; afterwards there is room again
        FailFrom,    // the chosen step fails and the disk stays full
        KillAfter,   // the chosen step is done, then the process is gone
        FailAndKill, // the chosen step fails, then the process is gone
    };

    CFaultyFileOps() { CFileOps::Install(this); }
    ~CFaultyFileOps() override { CFileOps::Install(nullptr); }
    CFaultyFileOps(const CFaultyFileOps &) = delete;
    CFaultyFileOps &operator=(const CFaultyFileOps &) = delete;

    // Counting starts afresh; step numbers begin at 1.
    void Arm(EFault fault, int step)
    {
        m_fault = fault;
        m_step = step;
        m_count = 0;
        m_dead = false;
        m_full = false;
        m_log.clear();
    }
    void Disarm() { Arm(EFault::None, 0); }
    // Every file creation fails from now on, as on a full disk.
    void SetFull(bool full) { m_full = full; }
    // Reads of files of this name fail, as without read permission (which
    // root would not feel); empty: every file reads again.
    void SetUnreadable(const QString &fileName) { m_unreadable = fileName; }

    // Appends (not counted as steps): the first n go through, the next one
    // takes half of its data and fails, and every later one fails, as the
    // disk stays full. Negative: none fails.
    void FailAppendsAfter(int n)
    {
        m_appendsLeft = n;
        m_appendTorn = false;
    }

    int Steps() const { return m_count; }
    bool Dead() const { return m_dead; }
    // One entry per step, e.g. "create conf.xml.bak", "rename conf.xml.bak".
    const QStringList &Log() const { return m_log; }

    bool Read(const QString &path, QByteArray *content) override
    {
        if (!m_unreadable.isEmpty() && QFileInfo(path).fileName() == m_unreadable)
            return false;
        return CFileOps::Read(path, content);
    }

    ECreate Create(const QString &path, const QByteArray &content, QString *error) override
    {
        if (m_dead) {
            Gone(error);
            return ECreate::Failed;
        }
        const bool fail = Begin(QStringLiteral("create"), path, true);
        ECreate result;
        if (fail) {
            // A full disk takes part of the data before it refuses the rest.
            result = CFileOps::Create(path, content.left(content.size() / 2), error);
            if (result == ECreate::Done)
                result = ECreate::Failed;
            if (error)
                *error = QStringLiteral("No space left on device");
        } else {
            result = CFileOps::Create(path, content, error);
        }
        End();
        return result;
    }

    // One step, as Create: a full disk takes half the copy, then refuses.
    ECreate CreateCopy(const QString &path, const QString &source, qint64 size,
                       const CopyStep &step, QString *error) override
    {
        if (m_dead) {
            Gone(error);
            return ECreate::Failed;
        }
        const bool fail = Begin(QStringLiteral("create"), path, true);
        ECreate result;
        if (fail) {
            result = CFileOps::CreateCopy(path, source, size / 2, step, error);
            if (result == ECreate::Done)
                result = ECreate::Failed;
            if (error)
                *error = QStringLiteral("No space left on device");
        } else {
            result = CFileOps::CreateCopy(path, source, size, step, error);
        }
        End();
        return result;
    }

    bool Rename(const QString &from, const QString &to, QString *error) override
    {
        if (m_dead)
            return Gone(error);
        const bool fail = Begin(QStringLiteral("rename"), to, false);
        const bool ok = fail ? Refuse(error) : CFileOps::Rename(from, to, error);
        End();
        return ok;
    }

    bool Remove(const QString &path, QString *error) override
    {
        if (m_dead)
            return Gone(error);
        const bool fail = Begin(QStringLiteral("remove"), path, false);
        const bool ok = fail ? Refuse(error) : CFileOps::Remove(path, error);
        End();
        return ok;
    }

    bool Append(QFileDevice &file, const QByteArray &data, QString *error) override
    {
        if (m_dead)
            return Gone(error);
        if (m_appendsLeft < 0)
            return CFileOps::Append(file, data, error);
        if (m_appendsLeft > 0) {
            --m_appendsLeft;
            return CFileOps::Append(file, data, error);
        }
        if (!m_appendTorn) {
            m_appendTorn = true;
            CFileOps::Append(file, data.left(data.size() / 2), nullptr);
        }
        return Refuse(error);
    }

    void SyncFolder(const QString &dir) override
    {
        if (!m_dead)
            CFileOps::SyncFolder(dir);
    }

private:
    // Counts one step and answers whether it fails.
    bool Begin(const QString &what, const QString &path, bool allocates)
    {
        ++m_count;
        static const QRegularExpression temporary(QStringLiteral("\\.[A-Za-z0-9]{6}$"));
        QString name = QFileInfo(path).fileName();
        if (what == QLatin1String("create"))
            name.remove(temporary);
        m_log << what + QLatin1Char(' ') + name;
        if (m_count == m_step)
            return m_fault != EFault::None && m_fault != EFault::KillAfter;
        return allocates && (m_full || (m_fault == EFault::FailFrom && m_count > m_step));
    }
    void End()
    {
        if (m_count == m_step && (m_fault == EFault::KillAfter || m_fault == EFault::FailAndKill))
            m_dead = true;
    }
    static bool Refuse(QString *error)
    {
        if (error)
            *error = QStringLiteral("No space left on device");
        return false;
    }
    static bool Gone(QString *error)
    {
        if (error)
            *error = QStringLiteral("The process was killed");
        return false;
    }

    EFault m_fault = EFault::None;
    int m_step = 0;
    int m_count = 0;
    bool m_dead = false;
    bool m_full = false;
    QString m_unreadable;
    QStringList m_log;
    int m_appendsLeft = -1;
    bool m_appendTorn = false;
};
