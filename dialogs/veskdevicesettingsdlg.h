#pragma once

#include "dialogs/createfirmwareupdate.h"
#include "link/qssh/sshremoteprocessrunner.h"
#include "link/securefileuploader.h"

#include <QDialog>
#include <QHostAddress>
#include <QSettings>
#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;
class QDialogButtonBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTemporaryDir;
class QtEnumEditorFactory;
class QtEnumPropertyManager;
class QtGroupPropertyManager;
class QtProperty;
class QtTreePropertyBrowser;
class QtVariantEditorFactory;
class QtVariantPropertyManager;

// The maintenance window for the device's own configuration: the settings
// file "/vesk/init_dv.xml" in a property tree, the network data files and a
// list of other device files as plain text, buttons for remote commands and
// the firmware image dialog. Modeless; all SSH work as "root" with an empty
// password.
//
// One download at a time; each one ends, also on a connection failure (with
// a message), so a later fetch always works, and its result goes where it
// was asked for. The local copies of device files (they may hold WLAN
// passphrases) are readable by the owner alone and live in a private folder
// below the temporary folder only while the window is open. Nothing goes back
// to the device that was not loaded from it first: "Send To Device" and the
// two Save buttons stay disabled until their tree or text was received.
//
// A session runs from ShowForHost until the window closes, for one device:
// it starts empty, and showing the window for another device starts a new
// one. Nothing of an ended session (tree, texts, lists, output, late reports
// of its jobs) reaches a later one. While a transfer runs, further transfers
// are refused: they would share its local copy or abandon it half done.
// Every device answers on the same address: with a device source, what was
// loaded goes back only over the link it came over; after a drop or another
// device the window says so and starts over with the device linked now.
class VeskDeviceSettingsDlg : public QDialog
{
    Q_OBJECT

public:
    enum DownloadKind { NoDownload = 0, SettingsDownload = 2, NetListing = 3,
                        NetDownload = 4, OtherDownload = 5 };

    explicit VeskDeviceSettingsDlg(QWidget *parent = nullptr);
    ~VeskDeviceSettingsDlg() override;

    void ShowForHost(const QHostAddress &host);
    // Asked before anything is sent or run on the device; true refuses it
    // (the owner says why: the device may be measuring).
    void SetSendGuard(std::function<bool()> refused) { m_sendGuard = std::move(refused); }
    // The device linked now, as the owner knows it: its address, and a test
    // that holds while that same link lasts (not once it dropped or another
    // device answered).
    struct SDevice
    {
        QHostAddress address;
        std::function<bool()> stillLinked;
    };
    void SetDeviceSource(std::function<SDevice()> source) { m_deviceSource = std::move(source); }

    // The device paths of the "Other Files" tab, relative to "/".
    static QStringList OtherFiles();
    // "P8_1" .. "P8_46", "P9_1" .. "P9_46".
    static QStringList PinNames();

    QSettings::SettingsMap Settings() const { return m_settings; }
    QtProperty *DeviceGroup() const { return m_deviceGroup; }
    QtProperty *GpioGroup() const { return m_gpioGroup; }
    QtVariantPropertyManager *TextManager() const { return m_textManager; }
    QtEnumPropertyManager *PinManager() const { return m_pinManager; }
    CreateFirmwareUpdate &ImageDialog() { return m_imageDialog; }
    int PendingDownload() const { return m_downloadKind; }
    // The local copies made so far (settings, net file, other file).
    QStringList LocalCopies() const;
    // The private folder holding them; empty while there is none.
    QString CopyFolder() const;

    // Loads the settings copy into the map and rebuilds both groups; false
    // (map and groups unchanged, *error says why) when the copy cannot be
    // read or is too large to show.
    bool PresentSettings(QString *error = nullptr);
    void CollectProperties();

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_btnRequestData_clicked();
    void on_btnSendData_clicked();
    void on_btnRebootDev_clicked();
    void on_btnStopDevSoftware_clicked();
    void on_readyReadStandardOutput();
    void on_readyReadStandardError();
    void on_btnLoadOther_clicked();
    void on_btnSaveOther_clicked();
    void on_fileListOther_currentIndexChanged(const QString &text);
    void DownloadFinished(QSsh::SftpJobId job, QString error = QString());
    void UploadFinished(QSsh::SftpJobId job, QString error = QString());
    void on_btnStartDevSoftware_clicked();
    void on_btnLoad_clicked();
    void on_btnSave_clicked();
    void on_fileList_currentIndexChanged(const QString &text);
    void on_tabWidget_currentChanged(int index);
    void OnFileInfoAvailable(QSsh::SftpJobId job, QList<QSsh::SftpFileInfo> fileInfoList);
    void on_btnCreateFirmware_clicked();

private:
    std::function<bool()> m_sendGuard;
    std::function<SDevice()> m_deviceSource;
    // The link a fetch now under way began on; empty without a source.
    std::function<bool()> Linked() const;
    static bool Stale(const std::function<bool()> &from) { return from && !from(); }
    // True when what is to be stored came over another link than the one
    // up now: nothing is sent, the window says so and fetches afresh.
    bool RefusedForAnotherLink(const std::function<bool()> &from);
    void BuildForm();
    void SetupPropertyBrowser();
    bool FetchFile(const QString &devicePath, QString *localCopy, int kind);
    // Names the local copy when it has no name yet and makes sure it exists,
    // readable by the owner alone, in the private folder.
    bool PrepareCopy(QString *localCopy, QString *error);
    // "Send To Device" and the Save buttons follow what was loaded.
    void UpdateStoreButtons();
    void StoreFile(const QString &devicePath, const QString &localCopy);
    void RunCommand(const QString &command);
    void AppendOutput(const QString &text);
    void ClearOutput();
    void ShowNetFile();
    void ShowOtherFile();
    // How a local copy was written, so that it goes back byte for byte.
    struct CopyFormat
    {
        bool utf8 = true; // else Latin-1
        bool crlf = false; // every line ends in "\r\n" (the text box shows "\n")
    };
    // Reads a local copy whole (UTF-8 when it is valid UTF-8, else Latin-1)
    // and writes it back in the same encoding and line ends.
    bool ReadCopy(const QString &path, QString *text, CopyFormat *format) const;
    bool WriteCopy(const QString &path, const QString &text, const CopyFormat &format) const;
    // Ends the running jobs and removes the local copies.
    void EndJobs();
    // EndJobs, and empties everything the session showed or loaded.
    void EndSession();
    void EmptyTree();
    bool Busy() const { return m_uploading || m_downloadKind != NoDownload; }

    QSettings::SettingsMap m_settings;
    QtProperty *m_deviceGroup = nullptr;
    QtProperty *m_gpioGroup = nullptr;
    CreateFirmwareUpdate m_imageDialog;
    QtVariantPropertyManager *m_textManager = nullptr;
    QtEnumPropertyManager *m_pinManager = nullptr;
    QtGroupPropertyManager *m_groupManager = nullptr;
    QtVariantEditorFactory *m_textFactory = nullptr;
    QtEnumEditorFactory *m_pinFactory = nullptr;
    QStringList m_pinNames;
    SecureFileUploader m_uploader;
    SecureFileUploader m_downloader;
    QSsh::SshRemoteProcessRunner m_runner;
    QHostAddress m_host;
    QString m_settingsCopy;
    QString m_netCopy;
    QString m_netPath;
    QString m_otherCopy;
    QString m_otherPath;
    int m_downloadKind = NoDownload;
    bool m_uploading = false;
    // What the tree and the two text boxes show came from the device.
    bool m_settingsLoaded = false;
    bool m_netLoaded = false;
    bool m_otherLoaded = false;
    // The link each of them came over: a fetch's only once it shows.
    std::function<bool()> m_fetchFrom;
    std::function<bool()> m_settingsFrom;
    std::function<bool()> m_netFrom;
    std::function<bool()> m_otherFrom;
    std::unique_ptr<QTemporaryDir> m_copyFolder;
    CopyFormat m_netFormat;
    CopyFormat m_otherFormat;
    QStringList m_listing; // names of the net folder listing under way
    quint64 m_session = 0; // counts ended sessions
    quint64 m_commandSession = 0; // the session that ran the last command

    QTabWidget *m_tabs = nullptr;
    QPushButton *m_btnRequestData = nullptr;
    QPushButton *m_btnSendData = nullptr;
    QtTreePropertyBrowser *m_tree = nullptr;
    QPushButton *m_btnRebootDev = nullptr;
    QPushButton *m_btnDisableWlan = nullptr;
    QPushButton *m_btnStopDevSoftware = nullptr;
    QPushButton *m_btnEnableWlan = nullptr;
    QPushButton *m_btnStartDevSoftware = nullptr;
    QPushButton *m_btnCreateFirmware = nullptr;
    QPlainTextEdit *m_deviceOutput = nullptr;
    QComboBox *m_fileList = nullptr;
    QPushButton *m_btnLoad = nullptr;
    QPushButton *m_btnSave = nullptr;
    QPlainTextEdit *m_textEdit = nullptr;
    QComboBox *m_fileListOther = nullptr;
    QPushButton *m_btnLoadOther = nullptr;
    QPushButton *m_btnSaveOther = nullptr;
    QPlainTextEdit *m_textEditOther = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
