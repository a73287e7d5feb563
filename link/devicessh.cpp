/*
 * Fills the SSH connection settings from host, user and password plus a process-wide port, which a
 * scoped object can swap for its lifetime.
 */
#include "link/devicessh.h"

namespace {
quint16 g_deviceSshPort = 22;
} // namespace

QSsh::SshConnectionParameters DeviceSshParameters(const QString &host, const QString &user,
                                                  const QString &password)
{
    QSsh::SshConnectionParameters parameters;
    parameters.host = host;
    parameters.userName = user;
    parameters.password = password;
    parameters.timeout = 30;
    parameters.authenticationType = QSsh::SshConnectionParameters::AuthenticationTypePassword;
    parameters.port = g_deviceSshPort;
    return parameters;
}

CScopedDeviceSshPort::CScopedDeviceSshPort(quint16 port)
    : m_previous(g_deviceSshPort)
{
    g_deviceSshPort = port;
}

CScopedDeviceSshPort::~CScopedDeviceSshPort()
{
    // Nested objects must end in reverse order, since each puts back the port it found.
    g_deviceSshPort = m_previous;
}
