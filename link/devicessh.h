#pragma once

#include "link/qssh/sshtypes.h"

#include <QString>

// How the desktop reaches the device's SSH service: port 22, password
// authentication, a 30 s time-out. Every file job and remote command of the
// administration dialogs connects with these parameters.
QSsh::SshConnectionParameters DeviceSshParameters(const QString &host, const QString &user,
                                                  const QString &password);

// Tests: their server cannot listen on port 22, so they move the port for the
// lifetime of this object. Nothing else may use it.
class CScopedDeviceSshPort
{
public:
    explicit CScopedDeviceSshPort(quint16 port);
    ~CScopedDeviceSshPort();
    CScopedDeviceSshPort(const CScopedDeviceSshPort &) = delete;
    CScopedDeviceSshPort &operator=(const CScopedDeviceSshPort &) = delete;

private:
    quint16 m_previous;
};
