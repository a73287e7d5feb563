#pragma once

#include <QMutex>
#include <QString>

// Lockable base of the model objects: one recursive mutex, so an operation
// holding the lock may call other locking operations of the same object.
// Not meant to be destroyed through a base pointer.
class CLock : public QMutex
{
public:
    CLock() : QMutex(QMutex::Recursive) {}
    CLock(const CLock &) = delete;
    CLock &operator=(const CLock &) = delete;

    virtual void Lock() { lock(); }
    virtual void Unlock() { unlock(); }

protected:
    ~CLock() = default;
};

// A lock that carries a name, e.g. the spectrum view's "PaintLock".
class CNamedLock : public CLock
{
public:
    explicit CNamedLock(const QString &name = QString()) : m_name(name) {}
    ~CNamedLock() = default;

    void Lock() override { CLock::Lock(); }
    void Unlock() override { CLock::Unlock(); }

    const QString &Name() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }

private:
    QString m_name;
};

// Scope guard over a CLock: unlocks on every way out, exceptions included.
class CLockGuard
{
public:
    explicit CLockGuard(CLock &lock) : m_lock(lock) { m_lock.Lock(); }
    explicit CLockGuard(CLock *lock) : CLockGuard(*lock) {}
    ~CLockGuard() { m_lock.Unlock(); }
    CLockGuard(const CLockGuard &) = delete;
    CLockGuard &operator=(const CLockGuard &) = delete;

private:
    CLock &m_lock;
};
