#pragma once

#include "link/qssh/sshremoteprocessrunner.h"
#include "link/securefileuploader.h"

#include <QDate>
#include <QDialog>
#include <QHostAddress>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTemporaryDir;

// Builds a firmware image on the device from chosen parts of its
// installation (the embedded script ":/txt/create_upd.sh", uploaded for every
// run), downloads it to the desktop and deletes it on the device again.
//
// The script's run counts only when it exits normally with code 0: a failing
// run downloads nothing, removes what it left on the device and ends with a
// failure message. Closing the window in the middle of a run ends its jobs
// and restores the cursor and the enabled state.
class CreateFirmwareUpdate : public QDialog
{
    Q_OBJECT

public:
    // Packing and compressing a large installation may stay silent far
    // longer than the 30 s other commands are given.
    static const int kCreateTimeoutS = 600;

    explicit CreateFirmwareUpdate(QWidget *parent = nullptr);
    ~CreateFirmwareUpdate() override;

    int Exec(const QHostAddress &host, const QString &user, const QString &password);

    // The script's options for the ticked boxes, " -a -n ..." in the order
    // -a, -n, -i, -c, -s, -m; empty with the reason in *problem when the run
    // must not start.
    QString ComposeOptions(QString *problem) const;
    static QString CommandLine(const QString &options);
    // "fw_" + yyMMdd + ("_S" + the model number, two digits at least) + ".bin".
    static QString ProposedFileName(const QDate &date, bool withModel, const QString &model);
    // The desktop's date for the proposed name; tests inject their own.
    void SetClock(std::function<QDate()> clock) { m_clock = std::move(clock); }

    int Step() const { return m_step; }
    QString Command() const { return m_command; }
    bool Saved() const { return m_saved; }
    QString Output() const;

    void done(int result) override;

private slots:
    void on_readyReadStandardOutput();
    void on_readyReadStandardError();
    void on_processClosed(int nExit);
    void on_pushButton_clicked();
    void DownloadFinished(QSsh::SftpJobId job, QString error = QString());
    void CreateFirmwareSlot();
    void StartDownloadSlot();
    void StartDelFirmwareSlot();
    void UploadFinished(QSsh::SftpJobId job, QString error = QString());
    void on_testbtn_clicked();
    void on_testbtn_clicked(bool checked);

private:
    void RunCommand(const QString &command);
    void AppendOutput(const QString &text, bool fromEmpty = false);
    void After(int ms, void (CreateFirmwareUpdate::*slot)());
    void BeginBusy();
    void EndBusy();
    void EndRun(bool accepted);

    bool m_saved = false;
    int m_step = 0;
    QString m_command;
    QString m_user;
    QString m_password;
    QHostAddress m_host;
    SecureFileUploader m_downloader;
    SecureFileUploader m_scriptUploader;
    QSsh::SshRemoteProcessRunner m_runner;

    QPushButton *m_create = nullptr;
    QPushButton *m_close = nullptr;
    QCheckBox *m_incApp = nullptr;
    QCheckBox *m_incNet = nullptr;
    QCheckBox *m_incInit = nullptr;
    QCheckBox *m_incModno = nullptr;
    QLineEdit *m_modno = nullptr;
    QCheckBox *m_incCmds = nullptr;
    QCheckBox *m_incSpectra = nullptr;
    QPlainTextEdit *m_output = nullptr;
    QPushButton *m_testbtn = nullptr;

    std::function<QDate()> m_clock;
    std::unique_ptr<QTemporaryDir> m_scriptDir;
    bool m_running = false;
    bool m_busy = false;
    bool m_failed = false;
};
