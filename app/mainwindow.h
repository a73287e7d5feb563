#pragma once

#include "app/awaitedanswer.h"
#include "app/buttonflags.h" // spectrum slot commands
#include "app/countdown.h"
#include "app/declinedrun.h"
#include "app/linkstate.h"
#include "app/recomputerun.h"
#include "app/runrefusal.h"
#include "app/scansettings.h"
#include "app/shownmeasurement.h"
#include "app/soundqueue.h"
#include "app/windowgroups.h"
#include "batch/batchdefinition.h"
#include "batch/batchjob.h"
#include "batch/batchnames.h"
#include "batch/batchresultcol.h"
#include "batch/batchstatusdlg.h"
#include "batch/measurementtemplate.h"
#include "batch/statisticwindow.h"
#include "batch/templatehost.h"
#include "core/lock.h"
#include "core/recordingfile.h"
#include "core/spectrum.h"
#include "core/stopwatch.h"
#include "core/veskconf.h"
#include "dialogs/beeper.h"
#include "dialogs/buttonprovider.h"
#include "dialogs/namedbuttongroup.h"
#include "dialogs/progressdlg.h"
#include "dialogs/screenmessage.h"
#include "dialogs/veskdevicesettingsdlg.h"
#include "hardware/beaglegpio.h"
#include "hardware/devicecycle.h"
#include "hardware/hardwarectl.h"
#include "hardware/irchipdriver.h"
#include "hardware/workthread.h"
#include "identification/calibrator.h"
#include "identification/materialdetector.h"
#include "identification/materialproviders.h"
#include "identification/plsdetector.h"
#include "identification/statemachine.h"
#include "link/devicepackage.h"
#include "link/requestmanager.h"
#include "link/securefileuploader.h"
#include "link/zerakclient.h"

#include <QColor>
#include <QHostAddress>
#include <QIcon>
#include <QMainWindow>
#include <QSignalMapper>
#include <QStringList>
#include <QUdpSocket>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QCPRange;
class QSpectrumWidget;
class QTableWidgetItem;
class QKeyEvent; // spectrum slots
class QMenu;     // spectrum slots
struct SReceiptSettings; // reports
class CMenuDlg;  // device menu
class CTestMenu; // device menu

namespace Ui {
class MainWindow;
}

// The one window of the program: every long-lived part is a plain member,
// built in declaration order and destroyed in reverse. One class over
// files by concern: each section names its file (docs/ARCHITECTURE.md).
class MainWindow : public QMainWindow,
                   public CCalibStateChangedHandler,
                   public CBeeper,
                   public CButtonProvider,
                   public CRequestManager,
                   public CMaterialColorProvider,
                   public CMeasureModifier,
                   public CTemplateEditorHost,
                   public CBatchStarter
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // --- Interfaces handed to other parts (mainwindow_interfaces.cpp) ---
    QList<int> ModifierList() override;
    double ModifierFactor(int materialId, int modifierId) override;
    int OnStateChanged(CStateMachine *machine) override;
    void OnSpectrumMeasured(CSpectrum *spectrum) override;
    void Beep(int duration) override;
    QColor MaterialColor(int materialId) override;
    bool Request(int type) override;

    // --- Operating modes and layouts (mainwindow_modes.cpp) ---
    void SetMode(int mode);
    void SetInterfaceType(int type);
    void FinishCalibration();
    int Mode() const { return m_mode; }
    int PreviousMode() const { return m_previousMode; }
    int InterfaceType() const { return m_interfaceType; }
    bool TestDisplay() const { return m_testDisplay; }

    // --- Look, sound, settings (mainwindow_settings.cpp) ---
    void PlayVoice(const QString &name);
    void ApplyStyleSheet();
    void ApplyUiSettings();
    QString VersionInfo();
    void ShowStatusMessage(const QString &text, int ms);

    // --- Result views (mainwindow_views.cpp) ---
    void ShowTable(bool show, bool store);
    void ShowMap(bool show, bool store);
    void SetupResultViews();
    void AddColorButton(QObject *button);
    void on_DisplaySpectraAsTriggered(QAction *action);
    void ColorButtonClicked(QWidget *widget);
    void triggerTestArea();
    bool ColorPicking() const { return m_colorPick; }
    QColor PickedColor() const { return m_pickedColor; }
    int DisplayMaximum() const { return m_displayMax; }

    // --- Info labels and title (mainwindow_labels.cpp) ---
    void SetInfoText(int id, const QString &text, bool repaint, int timeoutMs);
    void ShowInfoLabel(int id, bool visible);
    void ShowResultLabels(bool visible, bool reset);
    void ResetSpectrumInfoLabels();
    void ResetInfoLabels() { ResetSpectrumInfoLabels(); } // as the result labels say
    void UpdateWindowTitle(const QString &name);

    // --- Files ---
    static QString DataFolder();

    // --- Measurement files (mainwindow_files.cpp) ---
    // Where the records of the measurement on show are: the scratch
    // recording while a run fills it, else the saved or loaded file.
    QString CurrentMeasurementFile() const { return m_shown.Source(); }
    QString MeasurementName() const { return m_shown.Name(); }
    const CShownMeasurement &ShownMeasurement() const { return m_shown; }
    // An empty name asks with the save dialog, which never takes `avoid`
    // (the file chosen to be loaded next).
    bool SaveMeasurement(const QString &name, const QString &avoid = QString());
    // What is about to take the place of the measurement on show; the
    // question about an unsaved one names it.
    enum class EReplacedBy { Start, Load, Close };
    // Whether the measurement on show may be replaced: asked about when
    // it is not saved. A save offered there never takes `avoid`.
    bool CheckUnsavedMeasurement(EReplacedBy by = EReplacedBy::Start,
                                 const QString &avoid = QString());
    bool AutoSaveMeasurement();
    // The start's texts as a start or a batch job leaves them; for tests.
    void SetStartTexts(const QString &templateName, const QString &date, const QString &time);
    // False when nothing was written (no memory or a failed write): *error.
    bool SaveResultImage(const QString &path, bool withTable, QString *error = nullptr);
    void AddMapPin(int type);
private:
    // The map's pins into every side file of the measurement on show; with
    // no pin a side file is removed unless keepEmpty. Answers the words.
    QString WriteMapPins(const QStringList &files, bool keepEmpty);
    // A save's dialog answer that is the file chosen to be loaded: told,
    // and asked again.
    QString AskSaveTarget(const QString &avoid);
    // The recording the device measures into, by any name or link: never
    // a saved or loaded measurement.
    bool IsWorkingRecording(const QString &path) const;
    void WarnWorkingRecording(const QString &path);
    // Refused with words while the scope's work runs; doing names what is
    // refused ("loading results").
    using ERefuse = CRunRefusal::EScope;
    bool Refused(ERefuse scope, const QString &doing);
    // As Refused; putBack first shows the state in force again.
    bool Refused(ERefuse scope, const QString &doing, const std::function<void()> &putBack);
    CRunRefusal::SNow RunNow() const;
    bool CountingNow() const { return CRunRefusal::Counting(RunNow()); }
    // Warns and answers true when a measurement was put on show since the
    // generation shown was read.
    bool NewMeasurementSince(int shown);
    // The net buttons show the detector in force again.
    void ShowSelectedNetButton();
    // Unwhole, and when another measurement was put on show since the
    // generation shown was read ("nothing was <nothingWas>.").
    bool RefusedAfterDialog(const QString &doing, int shown, const QString &nothingWas);
    bool RefusedForAnotherDevice(const CLinkState::SAsked &asked);
    // Whether loading is refused now (a batch, a measurement or a recompute
    // runs); says why.
    bool LoadRefused();
    // The same for a batch's start.
    bool BatchStartRefused();
public slots:
    void on_actionSave_Measurement_triggered();
    void on_actionAddPinBlue_triggered();
    void on_actionAddPinGreen_triggered();
    void on_actionAddPinRed_triggered();
    void on_actionClear_all_Map_Pins_triggered();
public:
    // --- State for tests and the later features ---
    bool WindowReady() const { return m_windowReady; }
    // Another window keeps these settings: told, nothing set up or written.
    bool SecondWindow() const { return m_secondWindow; }
    int ScanActive() const { return m_scanActive; }
    void SetScanActive(int value) { m_scanActive = value; }
    void SetLatestMapPoint(int index) { m_latestMapPoint = index; }
    void SetScanVariation(int value) { m_scanVariation = value; }
    int IntensityPixel() const { return m_intensityPixel; }
    CVeskConf &Conf() { return m_conf; }
    CCalibrator &Calibrator() { return m_calibrator; }
    CSoundQueue &SoundQueue() { return m_soundQueue; }
    CButtonFlags &ButtonFlags() { return m_buttonFlags; }
    CSpectrum &AverageSpectrum() { return m_spectra[5]; }
    CMaterialDetector &NetworkDetector() { return m_detector; }
    CPlsDetector &PlsDetector() { return m_plsDetector; }
    SButtonGroups &Buttons() { return m_buttons; }
    const SActionGroups &ActionGroups() const { return m_actionGroups; }
    QSpectrumWidget *SpectrumView() const;
    Ui::MainWindow *Form() const { return ui; }
    // Values of "init_wqm.xml" read once per process.
    static QString AppDisplayName();
    static int SpiSpeed();
    static bool UseMaxim();

    // --- Package writers (mainwindow_writers.cpp) ---
    bool CheckDeviceConnected(bool show);
    bool SendRequest(int type, int argument);
    void SendFilePackage(int type, int argument, const QString &text, const QByteArray *data);
    bool SendDeviceControl(int command, int value, const QString &text);
    void SendScanParameters();
    void SendMapPosition(int x, int y, int mode);
    void StartCalibration(bool atHome);
    void SendUiSync(const QString &name, bool hasValue, int value);
    void SendInfoLabel(int id, const QString &text, bool repaint, int timeoutMs, int operation);
    void SendDiscoveryDatagram(int type, int argument, const QHostAddress &address);
    void SendDiscovery(int type, int argument, bool toBoth);
    void SendDiscoveryAnswer(int type, int argument, const QString &text,
                             const QHostAddress &address, const QByteArray *data);
    void SendDiscoveryAnswerToPeer(int type, int argument, const QString &text,
                                   const QByteArray *data);
    void SendStatusDatagram(bool flag);
    void SendStartMeasure(int p1, int p2, int p3, int p4, int p5, bool flag, int p6, int p7,
                          int p8);
    void SendFinishMeasure(bool finished, bool recalibration);
    void SendScreenCapture();
    void SendInitFile();
    void RequestInitFile();

    // --- Discovery and link supervision (mainwindow_network.cpp) ---
    void SetupNetwork(int deviceRole);
    void SetLinkState(bool up);
    void StartReconnect();
    void DropLink();
    const CLinkState &Link() const { return m_link; }
    CZerakClient &Client() { return m_client; }
    QUdpSocket &DiscoverySocket() { return m_udp; }

    // --- Package dispatcher (mainwindow_dispatch.cpp) ---
    // Acts on every package of one received buffer; a datagram (discovery
    // and status only) is taken only from a device address.
    void ProcessPackage(const QByteArray &data, const QHostAddress &sender, bool datagram);
    void HandlePackage(const DevicePackage &package, const QHostAddress &sender);
    void HandleInfoLabelPackage(const InfoLabelPayload &label, int operation);
    void HandleSpectrumPackage(const DevicePackage &package);
    void HandleStartMeasure(const StartMeasurePayload &p);
    void HandleFinishMeasure(bool recalibration, bool finished);
    void HandleDeviceControl(int command, const DeviceControlPayload &p);
    void HandleUiSync(QString name, int value, int operation);
    bool ApplyingUiSync() const { return m_applyingUiSync; }
    void ResetMeasurementLabels();
    void SetRemoteNetButtons(const QStringList &entries);
    void SaveRemoteScreenCapture(const QHostAddress &address, const QString &devicePath);
    static bool CheckActionByProperty(const QList<QAction *> &actions, const char *property,
                                      const QVariant &value);
    QString VersionText() const { return m_link.Version(); }
    QString InitText() const { return m_initText; }
    int AnalyseOnDesktop() const { return m_analyseOnDesktop; }
    int ReferenceLevel() const { return m_referenceLevel; }
    // The saved or loaded file that holds the measurement on show; empty
    // while its records are in the scratch recording.
    QString CurrentMeasurementPath() const
    {
        return m_shown.Source() == m_shown.SavedPath() ? m_shown.Source() : QString();
    }
    QString MeasureFilePath() const;
    const SScannerPositions &ScannerPositions() const { return m_scannerPositions; }
    bool OnlineSpectrum() const { return m_onlineSpectrum; }
    bool Recomputing() const { return m_recompute.Running(); }
    void SetRecomputing(bool on)
    {
        m_recompute.On(on ? CRecomputeRun::EEvent::Start : CRecomputeRun::EEvent::Unusable);
    }
    bool RepaintDue() const { return m_repaintDue; }

    // --- Device actions reached through groups and mappers (mainwindow_deviceactions.cpp) ---
    void on_WarmUpTimeTriggered(QAction *action);
    void on_CoolDownTimeTriggered(QAction *action);
    void on_LaserFreqTimeTriggered(QAction *action);
    bool TimeChoiceStands(QAction *action, const QString &doing); // a refused one goes back
    void RemoteNetButtonClicked(QWidget *widget);
    // Read by the device role's acquisition cycle.
    bool OnlineMode() const { return m_onlineMode; }

    // --- Result pad and CSV export (mainwindow_pad.cpp) ---
    // False when the options were cancelled or the file could not be
    // written (only that sets error; shown unless silent). shown: the
    // generation on show when the operator asked; -1 takes the present one.
    bool ExportMeasureResults(const QString &path, bool silent, QString *error = nullptr,
                              int shown = -1);
public slots:
    void on_btnSavePad_clicked();
    void on_btnLoadPad_clicked();
    void on_actionExport_Measurement_Results_triggered();
public:
    // --- Operations the window's parts call on each other ---
    void SetupResultTable();
    void FitResultTableWidth();
    void ReloadUserSamples();
    void BuildSpectrumSlots(int flag);
    void InitPlsThresholds();
    CSpectrum *SelectedSpectrum();
    void DetachSlotSpectra();
    void AttachSlotSpectra();
    bool FetchDefinitionFromDevice();
    void UpdateResultView(bool final);
    void ResetResultView(bool keep);
    void HighlightSpectrum(CSpectrum *spectrum, bool on, bool toggle);
    CSpectrum *LiveSpectrum();
    CSpectrum *TargetSpectrum(bool create);
    void SetPendingTarget(CSpectrum *spectrum);
    void PrintRemoteReport(const QString &text);
    void on_SelectShowResultTriggered(QAction *action);
    void on_SpecSelectionChanged();
    void ShowSpecContextMenu(const QPoint &pos);
    void SpecButtonClicked(QWidget *widget);
    void MaterialButtonClicked(QWidget *widget);
    // No object of the form carries this name; kept out of the slots so
    // the form's automatic connections find nothing to complain about.
    void on_actionStartScreenTest_triggered();
    // Connected by hand to the link's sockets.
    void on_tcp_connected();
    void on_receiveData();
    void on_receivePackageClient(QTcpSocket *server, QByteArray data);

    // --- Measured-spectrum evaluation (mainwindow_evaluate.cpp) ---
    void EvaluateMeasuredSpectrum(CSpectrum *spectrum, int index, int yFrom, int yTo, int x,
                                  bool quiet, bool transient, bool replay);
    // A spectrum on show evaluated again (the live spectrum, a slot): its
    // labels and slot texts only. It is no spectrum of the measurement, so
    // it is never recorded, counted or put on the map.
    void EvaluateDisplayedSpectrum(CSpectrum *spectrum);
    void ReevaluateSpectra();
    // Signal code 0..3 of the light check, judged by the quality figure
    // stored in the spectrum.
    int CheckSignal(CSpectrum *spectrum);
    void UpdateSpectrumInfo(CSpectrum *spectrum, const QString &resultText,
                            const QString &rankText);
    void UpdateSlotButtonTexts();
    // For every source of the intensity pixel: a pixel the spectra do not
    // have keeps the previous one (false then).
    bool SetIntensityPixel(int pixel);
    // The working scan settings, as a template sets them.
    void SetScanSettings(int scanValidation, int lowLightLimit, int highLightLimit,
                         int lightDistance, int signalQuality, int useSignalQuality);
    const SScanSettings &ScanSettings() const { return m_scan; }
public slots:
    void on_btnDetect_clicked(bool checked);
    void on_actionRecognize_triggered(bool checked);
    void on_actionSwitchNirNet_triggered(bool checked);
private:
    int JudgeSignal(CSpectrum *spectrum, double quality, qint64 *lightDifference);
    bool LightRejected(CSpectrum *spectrum); // the evaluation would reject it
    void EvaluateSpectrum(CSpectrum *spectrum, int index, int yFrom, int yTo, int x, bool quiet,
                          bool transient, bool replay, bool displayed);
    void CountMapSpectrum(CMaterial *material, int yFrom, int yTo, CSpectrum *spectrum);
    int m_segmentStartY = 0; // where the map segment being painted begins
    int m_segmentX = 0;
public:

    // --- Reports and receipts (mainwindow_reports.cpp; texts in app/receipttext.*) ---
    // The receipt's parts as the device prints them.
    void BuildReceiptText(QString &header, QString &rows, QString &date, QString &settings);
    // The printed report's table and settings lines.
    void BuildReportLines(QStringList &table, QStringList &settings);
public slots:
    void on_actionPrintReciept_triggered();
    void on_actionPrint_triggered();
    void on_actionSelect_logo_triggered();
    void on_actionPrintViaPC_triggered();
    void on_btnRemotePrint2_clicked();
private:
    // Tells that a report did not come out, naming its target and the reason.
    void WarnReportNotPrinted(QPaintDevice *printer, const QString &reason = QString());
    SReceiptSettings ReportSettings();
public:

    // --- Result table, chart and summary (mainwindow_results.cpp) ---
    void SetupResultChart();
    void UpdateSummary();
    void SectionClicked(int section);
    CMaterial *MaterialAtRow(int row);
    CMaterial *MaterialByRow(int row) { return MaterialAtRow(row); } // as the result table says
    QPushButton *CreateMaterialActiveButton(int row, int id, bool checked);
    // False, told, when the current template's file has gone.
    bool SetMaterialColor(int id, const QColor &color);
    void UpdatePolymerGroupTooltip(int nRow, int nGroupID);
    void SetCircularMode(int mode);
    int CircularMode() const { return m_circularMode; }
    int ValidCount() const { return m_validCount; }
    void SetValidCount(int count) { m_validCount = count; }
    // Read by the printed report.
    QString SummaryText() const { return m_summaryText; }
public slots:
    void on_resultTable_itemSelectionChanged();
    void on_resultTable_itemClicked(QTableWidgetItem *item);
    void on_resultTable_doubleClicked(const QModelIndex &index);
    void on_ResultTabWidget_currentChanged(int index);
    void on_actionMapMeasure_triggered(bool checked);
    void on_btnMode_clicked(bool checked);
private:
    bool ApplyRowColor(CMaterial *material, int row, const QColor &color);
    bool RefusedRowColour(int shown, const QString &templateName);
    int m_validCount = 0; // counted spectra of active materials outside groups
    int m_circularMode = 0;
    QString m_summaryText;

signals:
    void threadUpdate();

public slots:
    void updateDataSlotWin();
    void checkAliveSlot();
    void reconnectSlot();
    void on_actionConnect_Vesk_triggered(bool checked);

    // Modes.
    void on_btnSpecMode_clicked();
    void on_btnMeasureMode_clicked();
    void on_btnMeasureMode_2_clicked();
    void on_actionTest_mode_triggered();
    void on_actionDebug_triggered();
    void on_actionMonitorMode_triggered(bool checked);

    // Interfaces with empty bodies.
    void xRangeChanged(const QCPRange &range);
    void yRangeChanged(const QCPRange &range);
    void on_actionFreezeSpectrumSpecMode_triggered(bool checked);

    // Settings and small actions.
    void on_actionSoundWin_triggered(bool checked);
    void on_actionPlay_notification_voices_triggered(bool checked);
    void on_actionSound_On_Off_toggled(bool checked);
    void on_actionShow_Pixel_Scala_toggled(bool on);
    void on_actionChange_TextSize_triggered();
    void on_actionChange_Line_Width_triggered();
    void on_actionReset_settings_triggered();
    void on_actionReload_Config_triggered();
    void on_actionSettings_triggered();
    void on_actionApplication_settings_triggered();
    void on_actionCreate_spectra_table_triggered();
    void on_actionSet_minimum_NIR_Value_triggered();
    void on_actionAbout_Vesk_Software_triggered();
    void on_actionUpdate_Firmware_triggered();
    void on_actionDevice_configuration_triggered();
    void on_btnMenu_clicked();
    void on_btnTestMenu_clicked();
    void on_btnScan_clicked();
    void on_actionE_xit_triggered();
    void on_actionSelect_PLS_Samples_triggered();
    void btnCalibrateClicked();
    void on_resultTable_cellClicked(int row, int column);

    // Result views and spectrum view controls.
    void on_actionShow_Measure_Results_triggered(bool checked);
    void on_actionShow_Result_Map_triggered(bool checked);
    void on_btnSelectColors_clicked(bool checked);
    void on_btnScaleNet_clicked();
    void on_btnScaleNet2_clicked(bool checked);
    void on_btnZoom_2_clicked(bool checked);
    void on_actionZoomIn_triggered(bool checked);
    void on_actionScroll_triggered(bool checked);
    void on_actionZoomOut_triggered();
    void on_actionZoomFull_triggered();
    void on_btnSwitchLaserMesskopf_clicked(bool checked);
    void on_actionQuickToggleLaser_triggered();

    // Device actions (mainwindow_deviceactions.cpp).
    void on_actionGoHome_triggered();
    void on_actionEnableMotor_triggered(bool checked);
    void on_actionScanOn_triggered(bool checked);
    void on_actionPower_triggered();
    void on_actionToggle_Laser_triggered(bool checked);
    void on_actionCancel_Warmup_triggered();
    void on_actionNext_Template_triggered();
    void on_actionStart_Testmode_triggered(bool checked);
    void on_actionCheckScanArea_triggered();
    void on_actionStart_Calibration_triggered();
    void on_actionRecalibrationAtHome_triggered();
    void on_actionCapture_Screen_triggered();
    void on_actionAnalyse_Measures_in_WQM_triggered(bool checked);
    void on_actionDisable_SP_Sound_triggered(bool checked);
    void on_actionSet_Online_Mode_toggled(bool checked);
    void on_actionLaser_triggered(bool checked);
    void on_actionMesskopf_triggered(bool checked);
    void on_actionZoom_Spectrum_triggered(bool checked);
    void on_actionFreeze_Spectrum_triggered(bool checked);
    void on_actionMoveToTopLeft_triggered();
    void on_actionMoveToBottomRight_triggered();
    void on_actionMoveToTopRight_triggered();
    void on_actionMoveToBottomLeft_triggered();
    void on_actionMoveToCenter_triggered();
    void on_actionStart_Laser_Calibration_triggered();
    void on_actionStart_Offset_Calibration_triggered();
    void on_actionSet_Gain_Min_Max_triggered();
    void on_actionSet_Gain_50_triggered();
    void on_actionScan_Count_Up_triggered();
    void on_actionScan_Count_Down_triggered();
    void on_actionSet_Gain_Up_triggered();
    void on_actionSet_Gain_Down_triggered();
    void on_actionSetOrgSpec_triggered();

    // Called by the modes, views and device actions.
    void on_actionShowLiveSpectrum_triggered(bool checked);
    void on_actionGet_Online_Spectrum_triggered(bool checked);

protected:
    void closeEvent(QCloseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Construct();
    void CreateInfoLabels();
    void FillActionGroups();
    void PrepareCalibrationSpectra();
    void FillRegistries();
    void RestoreWindowState();
    void SaveWindowState();
    // Closing: the device's run (or area check) is stopped, a batch ended.
    void LeaveDeviceRunForClose();
    // Disconnect and close: the device's area check and run are ended.
    void StopDeviceWork();
    void ApplyModeLayout(int mode, CSpectrum *selected);
    void SetValueRanges(int rawHigh, float normHigh, bool keep);
    void BeepIfSoundOn();
    void ForwardTestCommand(const QString &name, const QString &doing);
    void SendAreaCheck(); // an area-check batch's step: no refusal

    // Members in construction order.
    CNamedLock m_workLock; // evaluation, result views, polymer groups
    CVeskConf m_conf;
    SScanSettings m_scan; // overwritten by a template
    int m_intensityPixel = 0;
    int m_lastMaterialId = -100;
    int m_runLength = 0;
    QIcon m_materialActiveIcon; // the result rows' active button, drawn on first use
    CScreenMessage m_screenMessage;
    QString m_text;
    std::unique_ptr<CBeagleGpio> m_chipDriver;
    CSoundQueue m_soundQueue;
    SecureFileUploader m_uploader;
    SActionGroups m_actionGroups{this};
    std::unique_ptr<QComboBox> m_deviceCombo;
    std::unique_ptr<QComboBox> m_templateCombo;
    CMaterialDetector m_detector;
    CMaterialDetectorBase *m_currentDetector = nullptr;
    CPlsDetector m_plsDetector;
    int m_mode = 0;
    int m_interfaceType = 0;
    int m_previousMode = 0;
    bool m_testDisplay = false;
    bool m_deviceConfigSwitch = false;
    bool m_repaintDue = false;
    // The recompute's life; a cancelled one's counts are partial, said in
    // the title, and export, save and print refuse them.
    CRecomputeRun m_recompute;
    int m_scanActive = 0;
    int m_latestMapPoint = 0;
    int m_loopInterval = 100;
    int m_scanVariation = 0;
    int m_lineSeparator = 1;
    bool m_onlineSpectrum = true;
    bool m_onlineMode = false; // the device role measures without waiting for the trigger
    SSignalMappers m_mappers;
    std::unique_ptr<CHardwareCtl> m_hardware;
    std::array<CSpectrum, 7> m_spectra; // slots 1-5, average, acquisition
    CStopWatch m_watches[2];
    CCountdown m_countdown;
    QColor m_pickedColor;
    bool m_colorPick = false;
    CRecordWriter m_recordWriter;
    CProgressDlg m_progress;
    SButtonGroups m_buttons{this};
    CShownMeasurement m_shown{DataFolder() + QStringLiteral("/measure.msr")};
    CZerakClient m_client;
    QUdpSocket m_udp;
    bool m_deviceRole = false;
    Ui::MainWindow *ui;
    int m_batchStepDelay = 50;
    int m_measureCount = 200;
    CStopWatch m_idleWatch;
    CStopWatch m_linkWatch;
    int m_displayMax = 3400;
    bool m_windowReady = false;
    bool m_secondWindow = false;
    QStringList m_plsGroups;
    QStringList m_plsCurrentGroups;
    CCalibrator m_calibrator;
    CLinkState m_link;
    QString m_initText;
    QString m_detectorName;
    int m_analyseOnDesktop = 1;
    int m_referenceLevel = 0;
    SScannerPositions m_scannerPositions;
    CDeclinedRun m_declinedRun;
    CAwaitedAnswer m_screenCaptureAnswer; // the device's screenshot
    // Set while a sync from the device runs an action's slot, so that the
    // slot does not send the same sync straight back.
    bool m_applyingUiSync = false;
    CSpectrum m_scratch; // receives spectra that are read but not shown
    bool m_chartReplotDue = false; // the result chart changed since the display loop drew it

    // --- Starting and stopping, modifiers, polymer groups (mainwindow_measure.cpp,
    //     mainwindow_groups.cpp) ---
public slots:
    void on_actionStart_triggered(bool checked);
    void on_actionStop_triggered();
    void on_actionGroup_Polymers_triggered();
    void on_actionUngroup_Polymers_triggered();

public:
    void LoadMeasureModifiers();
    // Device controls 2 and 3: the start and stop actions.
    void StartActionFromDevice(bool start);
    void StopActionFromDevice();
    // True for a package of the device's run that the operator declined
    // (its start, spectra, pause and end), which is not to be handled.
    bool DropDeclinedRunPackage(const DevicePackage &package);
    // The link is gone: the window leaves the measuring state and keeps
    // what arrived, as a finish would (saved automatically unless keep is
    // false: a held batch job's run). True when a measurement was running.
    bool EndInterruptedMeasurement(bool keep = true);
    // The device reported a measurement running, or its recording is open
    // (a replay is no measurement of the device).
    bool MeasuringOnDevice() const;
    const SRunStamp &RunStamp() const { return m_runStamp; }
    QComboBox *TemplateCombo() const { return m_templateCombo.get(); }

private:
    // The start (or, with false, the stop) of a measurement as the device
    // is asked for it: the scan parameters, the template's net, control 2.
    void SendMeasurementStart(bool start);
    // The operator declined the device's own start: the device is told to
    // stop, and nothing of its run reaches the measurement on show.
    void DeclineDeviceRun();
    // A run the device began while no batch job runs: declined, and the
    // operator told.
    void DeclineRunBetweenJobs();
    SRunStamp m_runStamp; // the run's, from its start to its automatic save
    // The batch selects its job's template in the list: the one change of
    // the list a batch allows.
    bool m_batchPicksTemplate = false;
    // The list's entry last taken, to show again when a change is refused.
    QString m_templateShown;

    // --- Measurement modifiers: the operator's choice (mainwindow_measure.cpp) ---
public slots:
    void on_btnMdfy_clicked(bool checked);

    // --- Detector and device-configuration selection (mainwindow_detectors.cpp) ---
public:
    void AddNetButton(QObject *button);
    void AddRemoteNetButton(QObject *button);
    // The single definition, or the configuration folders of "netdir".
    void LoadDeviceConfiguration();
    void AddDeviceConfigCombo();
    void FillDeviceConfigCombo();
    void SwitchDeviceConfig(const QString &name);
    void SetupNetButtons();
    void SetSpecialMaterialColors();
    void SetDetector(CMaterialDetectorBase *detector);
    // "PLS" is the reference-spectrum detector.
    void SelectDetectorByName(const QString &name, bool clickDefault);
    void SelectNetButton(QAbstractButton *button);
    // The device's keys step through the net buttons.
    void ClickUserButton(bool forward);
    void LoadPolymerGroups();
    void RestoreRelaisAssignments(); // after each configuration load
    void NetButtonClicked(QWidget *widget);
    void DeviceConfig_currentIndexChanged(int index);
    CMaterialDetectorBase *CurrentDetector() const { return m_currentDetector; }
    bool PlsActive() const { return m_plsActive; }
    bool DeviceConfigSwitch() const { return m_deviceConfigSwitch; }
    // "netdir" + "/" + the chosen configuration; empty until one is chosen.
    QString DeviceConfigFolder() const { return m_deviceConfigFolder; }
    QComboBox *DeviceConfigCombo() const { return m_deviceCombo.get(); }
public slots:
    void on_btnPls_clicked(bool on);
    void on_actionUpdate_DeviceConfig_triggered();
    void on_actionSelect_Next_Device_triggered();
    void on_actionSelect_Prev_Device_triggered();

private:
    void SelectNeighbourDevice(bool forward);
    // The operator's groups and modifiers on a definition loaded after start.
    void ReapplyOperatorChoices();
    bool m_plsActive = false;            // the reference-spectrum detector was switched on
    bool m_fillingDeviceConfigs = false; // the combo's list is being rebuilt
    // The program selects a detector (a start's template net, the stored
    // model): no click of the operator's to refuse during a run.
    bool m_selectingDetector = false;
    QString m_deviceConfigFolder;
    QStringList m_netButtonNames; // registered net buttons, in the registry's order

    // --- Result-map clicks and the recompute of a stored measurement (mainwindow_map.cpp) ---
public:
    void on_ResultMapClicked(int x, int y);
    void on_ResultMapMoved(int x, int y);
    // The device's refresh command, and Refresh itself.
    void RefreshMeasurement();
    using SRecomputeStats = CRecomputeRun::SStats;
    const SRecomputeStats &RecomputeStats() const { return m_recompute.Stats(); }
    CProgressDlg &Progress() { return m_progress; }
public slots:
    void on_actionRefresh_triggered();
    void on_actionLoad_Measurement_triggered();

private:
    // Shows the spectrum of the map point at a view position in the live
    // spectrum; false when there is none.
    bool ShowMapSpectrum(int x, int y);
    void Recompute(const QString &path);

    // --- Spectrum slots, their files and commands (mainwindow_slots.cpp,
    //     mainwindow_slotfiles.cpp, mainwindow_slotcommands.cpp; rules in
    //     app/slotrules.*) ---
public:
    // The highlighted spectrum, unless none or (excludeLive) the live one;
    // then the first slot with fallbackFirst, else null.
    CSpectrum *SelectedSpectrum(bool fallbackFirst, bool excludeLive);
    CSpectrum *FindSlotByName(const QString &name) const;
    CSpectrum *SlotSpectrumByName(const QString &name) const { return FindSlotByName(name); }
    // 1-based; -1 without slots; slot count + 1 for a spectrum outside them.
    int SelectedSlotNumber();
    int FirstFreeSlotNumber();
    void MapSlotButton(QObject *button);
    void ScrollSlotIntoView(CSpectrum *spectrum);
    void ClearSlot(CSpectrum *spectrum);
    // The slot's button shows its bare caption: the slot holds nothing.
    void ShowEmptySlotCaption(CSpectrum *spectrum);
    void ClearAllSlots();
    // The slot context menu's entries for the selected slot.
    void FillSpecContextMenu(QMenu *menu);
    const QList<CSpectrum *> &SlotList() const { return m_slotList; }
    QString SelectedSlotName() const { return m_selectedSlotName; }
    int SlotAction() const { return m_slotAction; }
    CSpectrum *PendingTarget() const { return m_pendingTarget; }
    CNamedButtonGroup &SlotButtons() { return m_slotButtons; }
    // The form has no button of this name; the average action forwards here.
    void on_btnAvg_clicked(bool on);

    // The slot commands' names; the menu actions and slot buttons call the second ones.
    void OpenSpectraIntoSlots(CSpectrum *target);
    void LoadSpectra(CSpectrum *target) { OpenSpectraIntoSlots(target); }
    void LoadFilesIntoSlots(CSpectrum *start, const QString &folder, const QStringList &files,
                            bool stopOnError, int stopSlot);
    bool LoadSlotFromFolder(CSpectrum *slot, const QString &suffix);
    bool LoadUserSampleIntoSlot(CSpectrum *s, const QString &x) { return LoadSlotFromFolder(s, x); }
    // False when nothing was written (cancelled or failed).
    bool SaveSlotSpectrum(CSpectrum *spectrum, const QString &title);
    bool SaveSpectrumAs(CSpectrum *s, const QString &title) { return SaveSlotSpectrum(s, title); }
    static QString UserSampleFolder();
    // Where the spectrum choosers open without a remembered folder: the
    // device's spectra folder when there is one, else the data folder.
    QString SpectraFolder();

    void ExecuteSlotCommand(QAbstractButton *button, CSpectrum *slot, QString command);
public slots:
    void on_btnNew_clicked(bool checked);
    void on_btnLoadSpec_clicked(bool checked);
    void on_btnSaveSpec_clicked(bool checked);
    void on_btnClearSpec_clicked();
    void on_actionClearSpectra_triggered();
    void on_actionSelectedClear_triggered();
    void on_actionDel_Last_Copied_Spec_triggered();
    void on_actionShow_Average_Spectrum_triggered(bool on);
    void on_actionLoad_Specs_triggered();
    void on_actionSelectedLoad_triggered();
    void on_actionSave_Specsa_triggered();
    void on_actionSave_Spectrum_triggered();
    void on_actionSelectedSave_triggered();
    void on_actionSave_average_Spectrum_triggered();
    void on_actionNew_PLS_triggered();
    void on_btnTeachIn_clicked();
    void on_actionSelectNextSpectrum_triggered();
    void on_actionSelectPrevSpectrum_triggered();
    void on_actionSave_current_Spektrum_triggered();
    void on_actionLoad_into_current_Spektrum_triggered();
    void on_actionCopy_current_Measure_Spec_triggered();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void SelectNeighbourSlot(bool forward);
    void ArmSlotAction(const QString &button, bool checked, int action);
    std::vector<std::unique_ptr<CSpectrum>> m_slotStore; // owns the slot spectra
    QList<CSpectrum *> m_slotList;                       // the slots in slot order
    CSpectrum *m_pendingTarget = nullptr;
    QString m_selectedSlotName;
    int m_slotAction = 0; // armed for the next slot click: 1 clear, 2 load, 3 save
    bool m_multiLoad = false; // the load dialog's choice, kept for the run
    CNamedButtonGroup m_slotButtons{this};
    // --- Measurement templates and the working scan settings (mainwindow_templates.cpp) ---
public:
    void SetupTemplateCombo();
    // Lists the template folder's templates and selects name (empty: the
    // combo's current text).
    void FillTemplateList(const QString &name = QString());
    // The current detector's copy of the working scan settings in "conf.xml".
    void SaveScanSettings(bool store);
    void SetScanCount(unsigned count, bool show);
    int MeasureCount() const { return m_measureCount; }
    // The current template's net to select at a start; empty keeps the detector.
    QString TemplateAutoNet();
    static QString TemplateFolder();
    static QString BatchFolder();
    CMeasurementTemplate &TemplateRecord() { return m_template; }
    bool SelectedTemplateInForce(bool repairing = false); // else says why
    SLimits TableLimits() override;
    SPosition LastTablePosition() const override;
    bool RefuseTemplateChange() override;
public slots:
    void MeasurementTemplate_currentIndexChanged(int index);
    void on_actionAdd_Measurement_Template_triggered();
    void on_actionRemove_Measurement_Template_triggered();
    void on_actionMeasureSettings_triggered();

private:
    // The working scan settings from the template record; label 21 shows
    // the light distance.
    void ApplyTemplate();
    CMeasurementTemplate m_template;

    // --- Batch runs (mainwindow_batch.cpp) ---
public:
    void StartBatch(const QString &name, bool areaCheck) override;
    void playNextBatchSlot();
    void EndBatchMode();
    // The batch's marks and dialog put away (the job has ended the batch).
    void LeaveBatchMode();
    void TellBatchStopped(int job, const QString &reason);
    // The finished job's files as the batch asks; false when one could not
    // be written (the operator has been told).
    bool SaveBatchJobFiles();
    bool BatchRunning() const { return m_batchJob.MeasuringBatch(); }
    bool AreaCheckRunning() const { return m_batchJob.AreaCheck(); }
    // A batch of measurements or of area checks runs (or is held).
    bool BatchActive() const { return m_batchJob.Active(); }
    // The status dialog's pause (or the start toggle, or the device's
    // control 2) holds the running job until it is pressed again.
    bool BatchPaused() const { return m_batchJob.Held(); }
    CBatchDefinition &Batch() { return m_batch; }
    CBatchStatusDlg &BatchStatus() { return *m_batchStatus; }
    const SBatchRun &BatchRun() const { return m_batchRun; }
    QString BatchBaseName() const { return m_batchRun.Base(m_batch.DestFolder()); }
    // The status dialog's buttons; connected by hand, so kept out of the
    // slots that the form connects by name.
    void on_cancel_Batch_Status();
    // Escape or close on the status box while the batch runs.
    void AskStopBatch();
    void on_next_Batch_Status();
    void on_pause_Batch_Status();
public slots:
    void on_actionEdit_Batch_triggered();

private:
    // Ends the batch with a warning, keeping every file already written.
    void AbortBatch(const QString &reason);
    // The finished job's counts into the batch results and their window.
    void AddJobResults();
    // The job CSV files merged into the run's summary and the batch results.
    void WriteBatchSummary();
    // The statistics window's title names the jobs (from 1) its figures hold.
    void ShowBatchResultJobs(const QList<int> &jobs);
    // Selects the template of the current entry and starts its measurement
    // (or its area check); hold is released before anything is asked.
    void StartBatchJob(std::optional<CVeskConf::CSaveHold> &hold);
    // Carries out what the batch job asks for.
    void ActOnBatchJob(CBatchJob::EAction action);
    // The operator's (or the device's) wish to hold the running job, or to
    // go on with it.
    void HoldBatchJob(bool hold);
    // The start toggle and the status dialog's pause show the job's state.
    void ShowBatchJobState();
    // The device never reported the end of a run it was asked to stop.
    void BatchStopNotReported();
    CBatchDefinition m_batch;
    std::unique_ptr<CBatchStatusDlg> m_batchStatus;
    CBatchResultCol m_batchResults;
    SBatchRun m_batchRun;
    // Whether a batch runs, and what each press and report means for its
    // job.
    CBatchJob m_batchJob{[this] { BatchStopNotReported(); }};

    // --- Statistics and the measurement collection (mainwindow_statistics.cpp) ---
public:
    CStatisticWindow &Statistics() { return *m_statistics; }
    CBatchResultCol &BatchResults() { return m_batchResults; }
public slots:
    void on_actionShow_Measurement_Statistic_triggered();
    void on_actionCreate_Measurement_Collection_triggered();

private:
    std::unique_ptr<CStatisticWindow> m_statistics;

    CButtonFlags m_buttonFlags; // the device's pressed keys; none when the window is built

    // --- Device role: GPIO driver, acquisition worker and cycle, keys, sleep,
    //     automatic gain, clock check, stepper dialog (mainwindow_devicerole.cpp) ---
public:
    CBeagleGpio &Gpio() { return *m_chipDriver; }
    CDeviceCycle &DeviceCycle() { return *m_deviceCycle; }
    CIRWorkThread &WorkThread() { return *m_workThread; }
    void AcquisitionCycle(bool first, bool second);
    void EmitThreadUpdate();
    void SetSleepMode(bool sleep, bool force);
    // Lock (true) or unlock the worker lock while the worker runs.
    void LockWorkThread(bool lock);
    void ApplyAutoGain();
    void CheckSystemClock();
    // The form has no F10 action; the key reaches the window here.
    void on_actionButtonF10Pressed_triggered();
public slots:
    void updateDataSlot();
    void handleUserButtons(int nButtonPressed = 0);
    void on_threadUpdate();
    void on_actionButtonLeftPressed_triggered();
    void on_actionButtonRightPressed_triggered();
    void on_actionButtonUpPressed_triggered();
    void on_actionButtonDownPressed_triggered();
    void on_actionButtonEnterPressed_triggered();
    void on_actionMotorTest_triggered();

private:
    // Builds the device role's parts after the driver has its pins.
    void SetupDeviceRole();
    void RunDeviceKeyAction(int code);
    std::unique_ptr<CDeviceHost> m_deviceHost;
    std::unique_ptr<CDeviceCycle> m_deviceCycle;
    // After the cycle it runs, so it is stopped and joined before that goes.
    std::unique_ptr<CIRWorkThread> m_workThread;

    // --- Reference-spectrum thresholds, user groups and samples (mainwindow_refs.cpp) ---
public:
    QStringList PlsCurrentGroups() const { return m_plsCurrentGroups; }
public slots:
    void on_btnHqInc_clicked();
    void on_btnHqDec_clicked();
    void on_btnHdInc_clicked();
    void on_btnHdDec_clicked();
    void on_btnPlsGrp_clicked();
    void on_actionDelete_PLS_Samples_triggered();
    // User samples and identification data on the device, over SSH.
    void on_actionSend_to_Device_triggered();
    void on_actionDownload_specta_from_device_triggered();
    void on_actionUpload_spectra_to_device_triggered();
    void on_actionClear_all_spectra_on_device_triggered();

private:
    // One step of a threshold: stored at once, shown, spectra re-evaluated.
    void StepPlsThreshold(bool quality, bool up);

    // --- Remote administration (mainwindow_admin.cpp) ---
public:
    VeskDeviceSettingsDlg &DeviceSettingsDialog() { return m_deviceSettings; }
private:
    VeskDeviceSettingsDlg m_deviceSettings{this};

    // --- Device menu, service menu and device settings (mainwindow_devicemenu.cpp) ---
public:
    CMenuDlg *DeviceMenu();
    CTestMenu *TestMenu();
public slots:
    // Device service actions (mainwindow_deviceservice.cpp).
    void on_actionStartLedTest_triggered();
    void on_actionLightOnOff_toggled(bool on);
    void on_actionSetLedRelay_triggered();

private:
    CMenuDlg *m_deviceMenu = nullptr; // built at the first use, owned as a child
    CTestMenu *m_testMenu = nullptr;  // built at the first use, owned as a child
};
