#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

// Sets an environment variable for the life of the object; a null value
// unsets it.
class CEnvOverride
{
public:
    CEnvOverride(const char *name, const QString &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~CEnvOverride()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    CEnvOverride(const CEnvOverride &) = delete;
    CEnvOverride &operator=(const CEnvOverride &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};
