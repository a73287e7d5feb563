#pragma once

#include "link/qssh/sshremoteprocessrunner.h"
#include "link/securefileuploader.h"

#include <QDialog>
#include <QHostAddress>
#include <QStringList>

class QLabel;

// A small modal progress window that carries out one transfer or one remote
// command on the device over SSH and says whether it succeeded. It shows no
// message of its own; the caller reports the result.
//
// Every job ends by itself: a transfer that fails, a device that cannot be
// reached or stops answering (after the 30 s connection time-out) and a
// command that does not exit with code 0 all return false. Closing the window
// returns false too and ends the running job.
class NetSyncDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NetSyncDialog(QWidget *parent = nullptr);
    ~NetSyncDialog() override;

    void SetStatusText(const QString &text);
    QString StatusText() const;

    // "/vesk/vesk.xml" to definitionFile, then the folder "/vesk/net" to netFolder.
    // Both are fetched beside their targets and replace them only once both
    // have arrived whole, the folder as a whole: a failure or a close leaves
    // the old definition with its old nets.
    bool ReceiveNetworks(const QString &definitionFile, const QString &netFolder,
                         const QHostAddress &host, const QString &user, const QString &password);
    // What a ReceiveNetworks cut off by the program's end left beside the
    // same targets: the old pair is put back where the swap stopped half
    // way, and the fetch's hidden copies go. Nothing else is touched.
    static void SweepLeftovers(const QString &definitionFile, const QString &netFolder);
    // definitionFile to "/vesk/vesk.xml" and the folder netFolder to
    // "/vesk/net", together: both are uploaded beside their targets and
    // then moved in, the nets first, so the device's old nets (those the
    // sent set lacks too) go with its old definition. Nothing else on the
    // device is touched. A failure before the move leaves the device's old
    // pair; what a cut-off send left beside it is cleared or completed by
    // the next one.
    bool SendNetworks(const QString &definitionFile, const QString &netFolder,
                      const QHostAddress &host, const QString &user, const QString &password);
    // After a failed SendNetworks: the failure came while the set was moved
    // in, so the device may hold the new nets under the old definition
    // until the next send.
    bool SendCutWhilePlacing() const { return m_cutWhilePlacing; }
    bool SendDirectory(const QString &localFolder, const QString &remoteFolder,
                       const QHostAddress &host, const QString &user, const QString &password);
    bool ReceiveDirectory(const QString &remoteFolder, const QString &localFolder,
                          const QHostAddress &host, const QString &user,
                          const QString &password);
    // Finished once the last file has arrived.
    bool SendFiles(const QStringList &files, const QString &remoteFolder,
                   const QHostAddress &host, const QString &user, const QString &password);
    // Runs "rm -Rf " + remoteFolder + "/*", the folder in single quotes when
    // it holds characters outside [A-Za-z0-9_./-]. Only an absolute folder
    // below the root without "." or ".." steps is cleared; any other is
    // refused (false, nothing run), as it would empty another folder.
    bool ClearDirectory(const QString &remoteFolder, const QHostAddress &host,
                        const QString &user, const QString &password);

    int Mode() const { return m_mode; }
    QString Command() const { return m_command; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void TransferFinished(QSsh::SftpJobId job, QString error = QString());
    void StartInternSlot();
    void onFileInfoAvailable(QSsh::SftpJobId job, QList<QSsh::SftpFileInfo> fileInfoList);
    void onDataAvailable(QSsh::SftpJobId job, QString data);
    void on_processClosed(int nExit);
    void on_readyReadStandardOutput();
    void on_readyReadStandardError();

private:
    bool Run(int mode);
    // Puts the fetched definition and net folder in place of the old ones,
    // both or neither.
    bool ReplaceNetworks();

    // Where ReceiveNetworks fetches to. Declared before the uploader, so
    // that it is cleared after it: a cancelled download may write here
    // until the uploader's connection has gone.
    struct CStagedNetworks
    {
        QString definition;
        QString folder;
        QString oldFolder; // where the old folder waits while the new one moves in
        ~CStagedNetworks() { Remove(); }
        void Remove() const;
    };

    CStagedNetworks m_staged;
    SecureFileUploader m_uploader;
    QSsh::SshRemoteProcessRunner m_runner;
    int m_mode = 0;
    bool m_cutWhilePlacing = false;
    QLabel *m_label = nullptr;
    QStringList m_files;
    QString m_localFile;
    QString m_localFolder;
    QString m_remotePath;
    QString m_user;
    QString m_password;
    QString m_command;
    QHostAddress m_host;
};
