// Members and construction of the main window.
#include "app/mainwindow.h"

#include "app/appfolders.h"
#include "app/mainform.h"
#include "app/measurementfiles.h"
#include "core/settingskeys.h"
#include "core/timersource.h"
#include "dialogs/appsettingsdlg.h"
#include "dialogs/messagebox.h"
#include "dialogs/netsyncdialog.h"
#include "hardware/hardwarectl.h"
#include "hardware/irchipdriver.h"
#include "ui_mainwindow.h"
#include "view/spectrumwidget.h"

#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QStyle>
#include <exception>
#include <mutex>

namespace {

// Values of "init_wqm.xml" that keep their first reading for the life of
// the process, whatever window reads them later.
struct SProcessValues
{
    QString appDisplayName;
    // These defaults are what the static getters of the window return until Construct has passed a
    // configuration to ProcessValues. A second window ends before that point and leaves them as
    // they are.
    int spiSpeed = 24000000;
    bool useMaxim = false;
    int calPixel = 13;
};

// Called with a configuration it fills the values, but just the first such call does so: a later
// window's configuration is ignored. Called without one it reads what is there. Should a reading
// throw, std::call_once does not count the call as done, and the next window tries again.
SProcessValues &ProcessValues(CVeskConf *conf = nullptr)
{
    static SProcessValues values;
    static std::once_flag once;
    if (conf) {
        std::call_once(once, [conf] {
            values.appDisplayName = conf->Setting(EKey::AppDisplayName).toString();
            values.spiSpeed = conf->Setting(EKey::SpiSpeed).toInt();
            // Only the number 1 switches this on; a setting of 0 or 2 gives false.
            values.useMaxim = conf->Setting(EKey::UseMaxim).toInt() == 1;
            values.calPixel = conf->Setting(EKey::CalPixel).toInt();
        });
    }
    return values;
}

} // namespace

QString MainWindow::AppDisplayName()
{
    return ProcessValues().appDisplayName;
}

int MainWindow::SpiSpeed()
{
    return ProcessValues().spiSpeed;
}

bool MainWindow::UseMaxim()
{
    return ProcessValues().useMaxim;
}

// Static, because the path is needed while the window is still being built: m_conf takes it in the
// constructor's list and m_shown in its member initialiser.
QString MainWindow::DataFolder()
{
    return DataFolderPath();
}

QSpectrumWidget *MainWindow::SpectrumView() const
{
    return ui->spectralView;
}

// Members are built in the order the header declares them, not in the order listed here. m_conf
// has to stay declared before the driver and both detectors, which take its address, and
// m_chipDriver before m_calibrator, which takes the driver's pointer.
MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    // Paths stay whole: squeezing them into 8 bits would send a folder
    // named outside Latin-1 somewhere else.
    , m_conf(ApplicationDir(), DataFolder())
    , m_chipDriver(std::make_unique<CBeagleGpio>(&m_conf))
    , m_deviceCombo(std::make_unique<QComboBox>())
    , m_templateCombo(std::make_unique<QComboBox>())
    , m_detector(&m_conf)
    , m_plsDetector(&m_conf)
    , m_hardware(std::make_unique<CHardwareCtl>())
    , ui(new Ui::MainWindow)
    , m_calibrator(this, m_chipDriver.get(), &m_conf)
{
    // An exception from the set-up ends in a message, not in a failed constructor: the window
    // object exists, but the steps after the failing one have not run and m_windowReady stays
    // false.
    try {
        Construct();
    } catch (const std::exception &e) {
        ShowInformationBox(this, QStringLiteral("Error"), QString::fromLocal8Bit(e.what()),
                           QMessageBox::Ok, QMessageBox::NoButton);
    }
}

void SetUpMainForm(Ui::MainWindow &form, QMainWindow *window)
{
    form.setupUi(window);
}

// Builds the window in an order that later steps rely on: the form first, since nearly everything
// reaches its widgets through ui, then the configuration's checks and leftovers, the detectors,
// the views and the stored choices, and the network near the end. A new step belongs after
// whatever it reads. Returning early is reserved for the second window.
void MainWindow::Construct()
{
    SetUpMainForm(*ui, this);
    // Two windows on one settings folder would overwrite each other's
    // settings, templates, batches and working recording, and both would
    // keep reaching for the device: the second one is told and ends before
    // it sets anything up.
    if (!m_conf.HeldElsewhere().isEmpty()) {
        // main reads this through SecondWindow and ends with result 1 without showing the window
        // or entering the event loop.
        m_secondWindow = true;
        ShowWarningBox(this, QStringLiteral("WQM"),
                       tr("%1\nOnly one window can work with these settings at a time: this "
                          "window closes without changing anything. Please use the window "
                          "that is open.")
                           .arg(m_conf.HeldElsewhere()),
                       QMessageBox::Ok);
        return;
    }
    if (!m_conf.InitSucceeded()) {
        // Without the device constants nothing is stored during this run;
        // the operator learns why instead of losing settings silently.
        ShowInformationBox(
            this, QString(),
            tr("The device settings file \"init_wqm.xml\" could not be read from %1.\n"
               "The program runs with default values and saves no settings.")
                .arg(QDir::toNativeSeparators(ApplicationDir())),
            QMessageBox::Ok, QMessageBox::NoButton);
    }
    if (!m_conf.ConfReadError().isEmpty()) {
        ShowInformationBox(this, QString(), m_conf.ConfReadError(), QMessageBox::Ok,
                           QMessageBox::NoButton);
    }
    // A net fetch the last run ended in the middle of: before the nets load.
    NetSyncDialog::SweepLeftovers(
        DataFolder() + QLatin1Char('/') + m_conf.Setting(EKey::NetFile).toString(),
        DataFolder() + QStringLiteral("/net"));
    // Copies a save was writing when the last run ended, beside the last one.
    CMeasurementFiles::RemoveSaveLeftovers(m_conf.LastMapPath().isEmpty() ? DataFolder()
                                                                          : m_conf.LastMapPath());
    // The first call that passes a configuration, so this fixes the values for the process. From
    // here on use the returned values, not a new reading of the settings, to stay in step with the
    // static getters.
    const SProcessValues &once = ProcessValues(&m_conf);
    QGuiApplication::setApplicationDisplayName(once.appDisplayName);
    // The statistics reach the template record through the configuration.
    m_conf.currentTemplate = &m_template;
    m_template.SetParentWindow(this);
    // A name too long for the automatic save's file names would fail every
    // save of its runs: refused as the settings refuse such a pattern.
    m_template.SetNameCheck([this](const QString &name) {
        // The pattern is read at each check, not once here, so a changed setting for the automatic
        // save's names applies to the next template name checked.
        return CAppSettingsDlg::CheckTemplateName(m_conf.TextSetting(EKey::AutosaveFilename), name);
    });
    m_batchStatus = std::make_unique<CBatchStatusDlg>(this);
    connect(m_batchStatus.get(), &CBatchStatusDlg::CloseAsked, this, &MainWindow::AskStopBatch);
    m_statistics = std::make_unique<CStatisticWindow>(this, this, m_currentDetector);
    m_chipDriver->SetSpiSpeed(once.spiSpeed);
    SetupDeviceRole();
    QSpectrumWidget *view = ui->spectralView;
    // The view gets the address of the configuration itself, not a copy of its spectra, so the two
    // reference spectra that PrepareCalibrationSpectra adds further down are in the view's list
    // too.
    view->spectrumList = &m_conf;
    view->pixelCount = m_conf.PixelCount();

    auto *spacer = new QWidget(ui->connectToolBar);
    // The empty widget takes up the free width of the tool bar, which pushes whatever is added
    // after it to the far end.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui->connectToolBar->addWidget(spacer);

    const std::array<QPushButton *, 6> netButtons = {ui->btnNet1, ui->btnNet2, ui->btnNet3,
                                                     ui->btnNet4, ui->btnNet5, ui->btnNet6};
    for (QPushButton *b : netButtons)
        AddNetButton(b);
    LoadDeviceConfiguration();
    LoadPolymerGroups();
    const std::array<QPushButton *, 6> remoteButtons = {
        ui->btnRemoteNet1, ui->btnRemoteNet2, ui->btnRemoteNet3,
        ui->btnRemoteNet4, ui->btnRemoteNet5, ui->btnRemoteNet6};
    for (QPushButton *b : remoteButtons)
        AddRemoteNetButton(b);
    ui->btnRemoteRecal->hide();
    // The buttons are found by object name, colBtn1 to colBtn20, so renaming one in the form is
    // not noticed by the compiler: findChild then returns null, and that null is passed on.
    for (int i = 1; i <= 20; ++i)
        AddColorButton(findChild<QPushButton *>(QStringLiteral("colBtn%1").arg(i)));
    SetupResultViews();
    ui->testToolBar->hide();
    m_buttons.net.SetStyleClass(QStringLiteral("hotcheck"));
    m_buttons.remoteNet.SetStyleClass(QStringLiteral("hotcheck"));

    // The reference detector compares full 32-pixel vectors only.
    m_plsDetector.displayName = QStringLiteral("User-Model");
    m_plsDetector.SetFolder(DataFolder() + QStringLiteral("/spectra/"));
    m_plsDetector.Load(QString(), DataFolder());
    view->logoPath = m_conf.Setting(EKey::LogoPath).toString();
    // The network detector is in force while the rest is set up; the stored model is selected by
    // SelectDetectorByName further down, once the user samples have been reloaded.
    SetDetector(&m_detector);

    // Taken from the process values, so a second construction in the same process starts with the
    // same pixel even if the file has changed since.
    SetIntensityPixel(once.calPixel);
    CSpectrum *working = m_conf.workingSpectrum;
    working->color = QColor(Qt::blue);
    working->lineWidth = 3.0f;
    working->SetPixelCount(m_conf.PixelCount());
    working->Clear(0, 0.5f);
    working->foreground = true;
    AverageSpectrum().foreground = true;
    AverageSpectrum().SetPixelCount(m_conf.PixelCount());
    // Index 6 is the acquisition spectrum, after the five slots at 0 to 4 and the average at 5. It
    // needs the configured pixel count like the working and average spectra above.
    m_spectra[6].SetPixelCount(m_conf.PixelCount());

    SetupTemplateCombo();
    // Has to come before the ShowInfoLabel calls, which address labels 22 and 23 by the ids given
    // to them here.
    CreateInfoLabels();
    ShowInfoLabel(22, false);
    ShowInfoLabel(23, false);
    FillTemplateList(m_conf.TextSetting(EKey::LastTemplate));

    connect(view, &QSpectrumWidget::SpecSelectionChanged, this,
            &MainWindow::on_SpecSelectionChanged);
    connect(view, &QSpectrumWidget::ResultMapClicked, this, &MainWindow::on_ResultMapClicked);
    connect(view, &QSpectrumWidget::ResultMapMoved, this, &MainWindow::on_ResultMapMoved);
    connect(view, &QWidget::customContextMenuRequested, this, &MainWindow::ShowSpecContextMenu);

    // Replaces the built-in 3400 by the configured range; the member and the view are set together
    // so that DisplayMaximum agrees with what the view was given.
    m_displayMax = m_conf.DisplayMaxRange();
    view->SetRawMaximum(m_displayMax);
    ui->topBar->setCurrentIndex(0);
    ui->bottomBtns->setCurrentIndex(0);
    ui->detectBtns->setCurrentIndex(ui->btnPls->isChecked() ? 1 : 0);
    ui->actionSave_average_Spectrum->setVisible(false);
    ui->actionDebug->setVisible(false);

    FillActionGroups();
    PrepareCalibrationSpectra();
    ui->btnPlsGrp->hide();
    FillRegistries();
    // setChecked emits toggled but not triggered. A change here therefore reaches
    // on_actionShow_Pixel_Scala_toggled, while checking the live spectrum action on the next line
    // does not run its triggered slot.
    ui->actionShow_Pixel_Scala->setChecked(m_conf.ShowPixelScala() != 0);
    ui->actionShowLiveSpectrum->setChecked(true);

    // One mapper serves a whole group of buttons; its slot receives the widget mapped to the
    // button that was clicked and tells the buttons apart by it.
    connect(&m_mappers.slot, &QSignalMapper::mappedWidget, this, &MainWindow::SpecButtonClicked);
    connect(&m_mappers.net, &QSignalMapper::mappedWidget, this, &MainWindow::NetButtonClicked);
    connect(&m_mappers.remoteNet, &QSignalMapper::mappedWidget, this,
            &MainWindow::RemoteNetButtonClicked);
    connect(&m_mappers.material, &QSignalMapper::mappedWidget, this,
            &MainWindow::MaterialButtonClicked);
    connect(&m_mappers.color, &QSignalMapper::mappedWidget, this, &MainWindow::ColorButtonClicked);
    // Queued, so that the slot runs from the event loop of the window's own thread even when the
    // signal is emitted on another one; widgets may be touched only there.
    connect(this, &MainWindow::threadUpdate, this, &MainWindow::on_threadUpdate,
            Qt::QueuedConnection);
    // The device's screenshot is this uploader's only job: a download that
    // failed saved nothing, which the operator is told.
    connect(&m_uploader, qOverload<QSsh::SftpJobId, QString>(&SecureFileUploader::finished), this,
            [this](QSsh::SftpJobId, const QString &error) {
                // An empty text is the uploader's report of success, which needs no message.
                if (error.isEmpty())
                    return;
                ShowWarningBox(this, QStringLiteral("WQM"),
                               tr("The screenshot could not be downloaded from the device (%1): "
                                  "nothing was saved. Please try again.")
                                   .arg(error),
                               QMessageBox::Ok);
            });

    ApplyStyleSheet();
    // The window filters its own events: they pass through eventFilter before they reach the
    // ordinary handlers such as closeEvent.
    installEventFilter(this);
    working->Clear(0, 0.5f);
    SetupResultTable();
    RestoreWindowState();

    // The state restored just before can hold this tool bar as hidden, so it is shown again
    // afterwards; the other way round the stored state would win.
    ui->MeasureTemplateToolbar->show();
    SetInterfaceType(1);
    ApplyUiSettings();
    m_chipDriver->WaitReady(300);
    ReloadUserSamples();
    SelectDetectorByName(m_conf.Setting(EKey::LastModel).toString(), 1);

    CTimerSource::Current().SingleShot(m_loopInterval, this, [this] { updateDataSlotWin(); });
    CTimerSource::Current().SingleShot(1000, this, [this] { checkAliveSlot(); });
    if (m_interfaceType != 0)
        m_lineSeparator = 0;

    BuildSpectrumSlots(1);
    ui->actionGet_Online_Spectrum->setChecked(true);
    ui->actionSoundWin->setChecked(m_conf.PlayWinSound() != 0);
    ui->actionPlay_notification_voices->setChecked(m_conf.PlayVoices() != 0);
    try {
        // The stored number is an index in the order FillActionGroups added the actions: 0 hides
        // the results, 1 shows the online ones, 2 those of the selected spectrum. With three
        // actions, -1 or 3 fails the range check and leaves the form's own choice.
        const int n = m_conf.ShowOnlineResults();
        const QList<QAction *> actions = m_actionGroups.showResults->actions();
        if (n >= 0 && n < actions.size()) {
            // Checking an action from code does not emit the group's triggered signal, so the slot
            // is called by hand on the next line.
            actions[n]->setChecked(true);
            on_SelectShowResultTriggered(actions[n]);
        }
    } catch (const std::exception &) {
        // A failure here must not keep the link from being set up.
    }
    SetupNetwork(0);
    InitPlsThresholds();
    LoadMeasureModifiers();
    RestoreRelaisAssignments();
    SetSleepMode(0, 0);
    // Set last, so that WindowReady answers true only after a complete set-up; a second window or
    // an exception on the way leaves it false.
    m_windowReady = true;
}

// Fills the spectrum view with its fixed set of text labels from one table. Other code addresses a
// label by the id in the first column, so an id may not be reused or renumbered without following
// its uses.
void MainWindow::CreateInfoLabels()
{
    // Sums of Qt alignment flags, with left 1, right 2, horizontal centre 4, top 32, bottom 64 and
    // vertical centre 128. Centre is 128 + 4 = 132, TopRight 32 + 2 = 34 and BottomLeft 64 + 1 =
    // 65.
    enum : int { Centre = 132, TopCentre = 36, HCentre = 4, TopRight = 34, TopLeft = 33,
                 BottomRight = 66, BottomLeft = 65 };
    struct SLabel
    {
        int id;
        const char *text;
        const char *second;
        int r, g, b, a;
        int pointSize;
        int alignment;
        int left, top, right, bottom;
        int boxFlags;
        // Ids of neighbouring labels, 0 for none. Label 15 has 5 in above, 17 has 15 and 21 has
        // 17, which makes a chain; label 23 has 10 in below and 22 in leftOf. Each label referred
        // to stands earlier in the table, so keep that order when adding rows.
        int below, above, leftOf;
    };
    static const SLabel labels[] = {
        {1, "---", "XXX", 0, 200, 0, 200, 75, Centre, 0, 0, 0, 50, 132, 0, 0, 0},
        {7, "", "now nir", 0, 200, 0, 200, 25, TopCentre, 0, 0, 0, 0, 132, 1, 0, 0},
        {2, "", "Abs", 255, 0, 0, 200, 12, HCentre, 0, 2, 0, 0, 2, 0, 0, 0},
        {3, "", "100%", 255, 0, 0, 200, 12, HCentre, 5, 2, 0, 0, 1, 0, 0, 0},
        {10, "", "", 150, 150, 150, 255, 12, TopRight, 0, 0, 5, 0, 132, 0, 0, 0},
        {22, "", "", 150, 150, 150, 255, 12, TopRight, 0, 0, 5, 0, 132, 10, 0, 0},
        {23, "", "", 250, 250, 0, 255, 12, TopRight, 0, 0, 5, 0, 132, 10, 0, 22},
        {12, "", "2500", 255, 0, 0, 255, 12, TopLeft, 5, 0, 5, 0, 132, 0, 0, 0},
        {4, "0", "", 255, 0, 0, 200, 12, BottomRight, 0, 0, 5, 0, 132, 0, 0, 0},
        {6, "", "", 255, 0, 0, 200, 20, Centre, 0, 0, 0, 0, 132, 0, 0, 0},
        {8, "", "Min-Pxl", 255, 0, 0, 200, 20, TopCentre, 0, 0, 0, 0, 132, 1, 0, 0},
        {9, "", "", 0, 0, 200, 200, 25, HCentre, 0, 10, 0, 0, 132, 0, 0, 0},
        {5, "0%", "10%", 255, 0, 0, 200, 12, BottomLeft, 5, 0, 0, 0, 132, 0, 0, 0},
        {15, "", "", 80, 183, 255, 255, 12, BottomLeft, 5, 0, 0, 0, 1, 0, 5, 0},
        {17, "", "", 255, 153, 0, 255, 12, BottomLeft, 5, 0, 0, 0, 1, 0, 15, 0},
        {21, "", "", 0, 180, 0, 255, 12, BottomLeft, 5, 0, 0, 0, 1, 0, 17, 0},
        {14, "X: 0\nY: 0", "", 150, 150, 150, 255, 12, TopLeft, 0, 20, 5, 0, 1, 0, 0, 0},
        {16, "", "", 0, 0, 150, 255, 12, TopCentre, 0, 0, 0, 0, 132, 0, 0, 0},
        {24, "0", "", 128, 0, 255, 255, 12, TopLeft, 0, 20, 5, 0, 1, 14, 0, 0},
        {18, "", "", 80, 183, 255, 255, 12, BottomRight, 5, 0, 5, 0, 132, 0, 4, 0},
        {19, "scn", "", 255, 153, 0, 255, 12, BottomRight, 5, 0, 5, 0, 132, 0, 18, 0},
        {20, "ld", "", 0, 180, 0, 255, 12, BottomRight, 5, 0, 5, 0, 132, 0, 19, 0},
    };
    QSpectrumWidget *view = ui->spectralView;
    for (const SLabel &l : labels) {
        CInfoLabel *label =
            view->AddLabel(l.id, QString::fromLatin1(l.text), QColor(l.r, l.g, l.b, l.a),
                           l.pointSize, l.alignment, true, l.left, l.top, l.right, l.bottom,
                           l.boxFlags, QString::fromLatin1(l.second));
        label->below = l.below;
        label->above = l.above;
        label->leftOf = l.leftOf;
    }
}

void MainWindow::FillActionGroups()
{
    // The order of the list matters: QActionGroup returns its actions in the order they were
    // added, and Construct picks from showResults by a stored index.
    auto fill = [](QActionGroup *group, std::initializer_list<QAction *> actions) {
        for (QAction *a : actions)
            group->addAction(a);
    };
    fill(m_actionGroups.showResults, {ui->actionHide_Results, ui->actionShow_Online_Results,
                                      ui->actionShow_Selected_Spectrum_Results});
    connect(m_actionGroups.showResults, &QActionGroup::triggered, this,
            &MainWindow::on_SelectShowResultTriggered);
    fill(m_actionGroups.displayAs, {ui->actionDefault, ui->action1A, ui->action2A});
    connect(m_actionGroups.displayAs, &QActionGroup::triggered, this,
            &MainWindow::on_DisplaySpectraAsTriggered);
    // The remote button starts the same slot as the menu action, so both ways into a calibration
    // behave alike.
    connect(ui->btnRemoteRecal, &QAbstractButton::clicked, this,
            &MainWindow::on_actionStart_Calibration_triggered);
    fill(m_actionGroups.warmUp, {ui->actionSetWarmUpTime, ui->action5_min, ui->action7_min,
                                 ui->action10_min, ui->action12_min, ui->action15_min});
    connect(m_actionGroups.warmUp, &QActionGroup::triggered, this,
            &MainWindow::on_WarmUpTimeTriggered);
    fill(m_actionGroups.coolDown,
         {ui->action_cool_never, ui->action_cool_10_min, ui->action_cool_15_min,
          ui->action_cool_20_min, ui->action_cool_30_min});
    connect(m_actionGroups.coolDown, &QActionGroup::triggered, this,
            &MainWindow::on_CoolDownTimeTriggered);
    fill(m_actionGroups.laserBlink, {ui->actionLaserBlink_none, ui->actionLaserBlink_200,
                                     ui->actionLaserBlink_500, ui->actionLaserBlink_1000});
    connect(m_actionGroups.laserBlink, &QActionGroup::triggered, this,
            &MainWindow::on_LaserFreqTimeTriggered);
    // The choices built in are in force until the operator or the device
    // changes them (see TimeChoiceStands).
    for (QActionGroup *g :
         {m_actionGroups.warmUp, m_actionGroups.coolDown, m_actionGroups.laserBlink})
        SetChoiceInForce(g, g->checkedAction());
}

// Prepares the two pairs of calibration spectra. All four get the configured pixel count, but only
// the second of each pair is given a colour and a width and put on the list of spectra.
void MainWindow::PrepareCalibrationSpectra()
{
    CSpectrum &orgReference = m_conf.orgPair[1];
    CSpectrum &refReference = m_conf.refPair[1];
    orgReference.color = QColor(200, 200, 200, 255);
    orgReference.lineWidth = 3.0f;
    refReference.color = QColor(0, 0, 200, 255);
    refReference.lineWidth = 2.0f;
    for (CSpectrum *s : {&m_conf.orgPair[0], &m_conf.orgPair[1], &m_conf.refPair[0],
                         &m_conf.refPair[1]})
        s->SetPixelCount(m_conf.PixelCount());
    // Hidden before they join the list, so they do not show until something sets them visible.
    orgReference.visible = false;
    refReference.visible = false;
    // The list receives pointers to members of m_conf itself, so no ownership changes hands and
    // neither spectrum may be deleted through the list.
    m_conf.Add(&orgReference);
    m_conf.Add(&refReference);
}

void MainWindow::FillRegistries()
{
    m_buttons.file.AddButton(QStringLiteral("btnNew"), ui->btnNew);
    m_buttons.file.AddButton(QStringLiteral("btnLoadSpec"), ui->btnLoadSpec);
    m_buttons.file.AddButton(QStringLiteral("btnSaveSpec"), ui->btnSaveSpec);
    m_buttons.file.SetStyleClass(QStringLiteral("hotcheck"));
    m_buttons.head.AddButton(QStringLiteral("btnLaser"), ui->btnLaser);
    m_buttons.head.AddButton(QStringLiteral("btnMesskopf"), ui->btnMesskopf);
    m_buttons.head.AddButton(QStringLiteral("btnZoomIn"), ui->btnZoomIn);
    m_buttons.head.AddButton(QStringLiteral("btnScroll"), ui->btnScroll);
    // The actions are registered under the names of their buttons, so that one name such as
    // btnLaser stands for the tool button and the menu action together. btnMapMeasure has an
    // action but no button here.
    m_buttons.head.AddAction(QStringLiteral("btnLaser"), ui->actionLaser);
    m_buttons.head.AddAction(QStringLiteral("btnMesskopf"), ui->actionMesskopf);
    m_buttons.head.AddAction(QStringLiteral("btnZoomIn"), ui->actionZoomIn);
    m_buttons.head.AddAction(QStringLiteral("btnScroll"), ui->actionScroll);
    m_buttons.head.AddAction(QStringLiteral("btnMapMeasure"), ui->actionMapMeasure);
    // The head tool in force, for a refused choice to go back to; the group
    // reports a choice once the tool's own slot has run.
    QActionGroup *tools = ui->actionLaser->actionGroup();
    // Captures the group's pointer by value, because the connection below outlives this function.
    const auto keep = [tools] { SetChoiceInForce(tools, tools->checkedAction()); };
    // Run once by hand: no action has been triggered yet, and without this there would be no
    // recorded choice to go back to before the operator's first one.
    keep();
    connect(tools, &QActionGroup::triggered, this, keep);
}

void MainWindow::RestoreWindowState()
{
    // The fallback rectangle is given by its corners, and QRect counts both: 1099 - 100 + 1 = 1000
    // wide and 999 - 100 + 1 = 900 high.
    m_conf.RestoreWindowPos(this, QStringLiteral("main"), QRect(QPoint(100, 100), QPoint(1099, 999)));
    // The tool-bar state is binary and is kept in the settings as Base64 text. Its version number,
    // 0 in the call below, must equal the one it was saved with, or restoreState refuses it;
    // raising one side alone would drop every stored layout.
    const QByteArray state =
        QByteArray::fromBase64(m_conf.Setting(EKey::WindowData).toString().toLatin1());
    // A damaged or foreign state leaves the form's own tool-bar layout.
    if (!state.isEmpty())
        restoreState(state, 0);
}
