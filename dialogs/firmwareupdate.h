#pragma once

#include "link/qssh/sshremoteprocessrunner.h"
#include "link/securefileuploader.h"

#include <QByteArray>
#include <QDialog>
#include <QHostAddress>

#include <functional>

class QLabel;

// Installs a firmware image on the device and reboots it: the journal is
// cleared, the image is uploaded to "/fw.bin", unpacked at the root and its
// update script sourced, then the device's reboot script runs.
//
// A step counts as done only when its command exits normally with code 0
// and writes nothing to standard error; anything else ends the chain with
// "Firmware update returned error:" and what went wrong, and the device is
// not rebooted. A device that cannot be reached or stops answering ends the
// chain the same way within the time-out. Closing the window ends the
// running step, except the install: stopped part-way it would leave the
// device half-installed, so Escape and closing are refused with words until
// it has ended or failed.
class CFirmwareUpdate : public QDialog
{
    Q_OBJECT

public:
    // Unpacking the image and running its update hooks may stay silent far
    // longer than the 30 s other commands are given.
    static const int kInstallTimeoutS = 600;

    explicit CFirmwareUpdate(QWidget *parent = nullptr);
    ~CFirmwareUpdate() override;

    // Asks for the image; nothing happens when none is chosen, or when the
    // start guard refuses once it is (the owner says why).
    void Exec(const QHostAddress &host);
    void SetStartGuard(std::function<bool()> refused) { m_startGuard = std::move(refused); }

    static QString JournalCommand();
    static QString InstallCommand();
    static QString RebootCommand();

    int Step() const { return m_step; }
    QString StatusText() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void UploadFinished(QSsh::SftpJobId job, QString error = QString());
    void on_readyReadStandardOutput();
    void on_readyReadStandardError();
    void StartInternSlot();
    void InstallSlot();
    void UploadSlot();
    void RebootSlot();
    void CloseSlot();
    void on_processClosed(int nExit);

private:
    void SetStatus(const QString &text);
    void RunCommand(const QString &command, int step);
    void Fail(const QString &why);
    void After(int ms, void (CFirmwareUpdate::*slot)());

    bool m_outputSeen = false;
    int m_step = 0;
    SecureFileUploader m_uploader;
    QSsh::SshRemoteProcessRunner m_runner;
    QLabel *m_status = nullptr;
    QHostAddress m_host;
    QString m_imagePath;
    QByteArray m_errorOutput;
    bool m_running = false;    // from the start of the chain until it ends
    bool m_installing = false; // from the start of the install until it ends
    std::function<bool()> m_startGuard;
};
