#pragma once

#include "link/securefileuploader.h"

// The uploader always connects to port 22; a test server cannot listen there.
class PortUploader : public SecureFileUploader
{
public:
    quint16 port = 22;

protected:
    QSsh::SshConnectionParameters ConnectionParameters(const QString &host, const QString &user,
                                                       const QString &password) const override
    {
        QSsh::SshConnectionParameters p =
            SecureFileUploader::ConnectionParameters(host, user, password);
        p.port = port;
        return p;
    }
};
