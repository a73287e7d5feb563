#pragma once

#include <QFileDevice>
#include <QList>
#include <QMetaType>
#include <QString>

// Types shared by the SSH/SFTP layer: connection parameters, connection
// errors and what the SFTP channel reports about files.
namespace QSsh {

enum SshError {
    SshNoError,
    SshSocketError,         // TCP connection failed (refused, unreachable, bad address)
    SshTimeoutError,        // nothing usable arrived within the time-out
    SshProtocolError,       // banner or key exchange failed
    SshClosedByServerError, // the server hung up before the session was ready
    SshAuthenticationError, // the server did not accept the credentials
    SshChannelError,        // the server refused a channel or the command on it
    SshInternalError
};

struct SshConnectionParameters
{
    // Only password authentication exists: the device is reached as root
    // with an empty password.
    enum AuthenticationType { AuthenticationTypePassword };

    QString host;
    QString userName;
    QString password;
    quint16 port = 22;
    int timeout = 30; // seconds, for the TCP connect and every blocking wait
    AuthenticationType authenticationType = AuthenticationTypePassword;
};

typedef quint32 SftpJobId;
enum : SftpJobId { SftpInvalidJob = 0 };

// Existing remote or local files are always replaced.
enum SftpOverwriteMode { SftpOverwriteExisting = 0 };

enum SftpFileType { FileTypeRegular, FileTypeDirectory, FileTypeOther, FileTypeUnknown };

struct SftpFileInfo
{
    QString name;
    SftpFileType type = FileTypeUnknown;
    bool sizeValid = false;
    quint64 size = 0;
    bool permissionsValid = false;
    QFileDevice::Permissions permissions;
};

namespace Internal {
// Makes the types above known to queued connections and signal spies under
// both their plain and their namespaced names.
void registerSshMetaTypes();
} // namespace Internal

} // namespace QSsh

Q_DECLARE_METATYPE(QSsh::SshError)
Q_DECLARE_METATYPE(QSsh::SftpFileInfo)
Q_DECLARE_METATYPE(QList<QSsh::SftpFileInfo>)
