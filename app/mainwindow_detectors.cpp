// Detector selection: the net buttons and the reference-spectrum switch, the
// definition of the current device configuration and the configuration
// combo box, the operator's polymer groups.
#include "app/mainwindow.h"

#include "app/appfolders.h"
#include "app/detectorselection.h"
#include "core/settingskeys.h"
#include "ui_mainwindow.h"
#include "view/paintingcontainer.h"
#include "view/spectrumwidget.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <algorithm>

namespace {

const QString kPlsModel = QStringLiteral("PLS");
// Bounds the walk through a registry.
constexpr int kMaxSteps = 64;
// Inside a configuration folder the definition always has this name.
const QString kConfigDefinition = QStringLiteral("vesk.xml");

} // namespace

void MainWindow::AddNetButton(QObject *button)
{
    auto *b = qobject_cast<QAbstractButton *>(button);
    if (!b)
        return;
    m_mappers.net.setMapping(b, b);
    connect(b, &QAbstractButton::clicked, &m_mappers.net, qOverload<>(&QSignalMapper::map));
    m_buttons.net.AddButton(b->objectName(), b);
    if (!m_netButtonNames.contains(b->objectName())) {
        m_netButtonNames.append(b->objectName());
        std::sort(m_netButtonNames.begin(), m_netButtonNames.end());
    }
}

void MainWindow::AddRemoteNetButton(QObject *button)
{
    auto *b = qobject_cast<QAbstractButton *>(button);
    if (!b)
        return;
    m_mappers.remoteNet.setMapping(b, b);
    connect(b, &QAbstractButton::clicked, &m_mappers.remoteNet, qOverload<>(&QSignalMapper::map));
    m_buttons.remoteNet.AddButton(b->objectName(), b);
}

void MainWindow::LoadDeviceConfiguration()
{
    const QString netfile = m_conf.Setting(EKey::NetFile).toString();
    const QString netdir = m_conf.Setting(EKey::NetDir).toString();
    m_detector.displayName = QStringLiteral("Neuronal Networks");
    if (!netdir.isEmpty()) {
        AddDeviceConfigCombo();
        FillDeviceConfigCombo();
        return;
    }
    ui->deviceConfigToolBar->hide();
    bool loaded = false;
    {
        CLockGuard lock(m_workLock);
        for (const auto &f :
             DetectorSelection::DefinitionFiles(DataFolder(), ApplicationDir(), netfile)) {
            if (m_detector.Load(f.file, f.folder)) {
                loaded = true;
                break;
            }
        }
    }
    // Nothing loaded: the net buttons stay as they are.
    if (!loaded)
        return;
    if (m_windowReady)
        ResetResultView(false);
    SetupNetButtons();
    SetSpecialMaterialColors();
    ReapplyOperatorChoices();
}

void MainWindow::AddDeviceConfigCombo()
{
    if (m_deviceConfigSwitch)
        return;
    m_deviceConfigSwitch = true;
    // A fill that found "netdir" empty clears the flag but leaves the combo
    // in the tool bar; it must not get a second label or connection.
    QComboBox *combo = m_deviceCombo.get();
    if (combo->parentWidget() == ui->deviceConfigToolBar)
        return;
    ui->deviceConfigToolBar->addWidget(combo);
    ui->deviceConfigToolBar->addWidget(
        new QLabel(QStringLiteral("Select Device: "), ui->deviceConfigToolBar));
    connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &MainWindow::DeviceConfig_currentIndexChanged, Qt::UniqueConnection);
}

void MainWindow::FillDeviceConfigCombo()
{
    const QString netdir = m_conf.Setting(EKey::NetDir).toString();
    if (netdir.isEmpty()) {
        m_deviceConfigSwitch = false;
        return;
    }
    const QString last = m_conf.Setting(EKey::LastDevice).toString();
    const QStringList names = DetectorSelection::ConfigurationFolders(netdir);
    QComboBox *combo = m_deviceCombo.get();
    m_fillingDeviceConfigs = true;
    combo->clear();
    combo->addItems(names);
    m_fillingDeviceConfigs = false;

    // Without a configuration there is nothing to switch to.
    const int index = DetectorSelection::ChosenConfiguration(names, last);
    if (index < 0)
        return;
    const int before = combo->currentIndex();
    combo->setCurrentIndex(index);
    // Filling left the combo on the first item: no change signal, so the
    // chosen configuration is loaded here, once either way.
    if (combo->currentIndex() == before)
        DeviceConfig_currentIndexChanged(index);
}

void MainWindow::DeviceConfig_currentIndexChanged(int index)
{
    if (index == -1 || m_fillingDeviceConfigs)
        return;
    // Loading another definition drops the run's counts so far.
    if (Refused(ERefuse::Counting, tr("changing the device configuration"))) {
        const QSignalBlocker blocker(m_deviceCombo.get());
        m_deviceCombo->setCurrentText(m_conf.Setting(EKey::LastDevice).toString());
        return;
    }
    SwitchDeviceConfig(m_deviceCombo->itemText(index));
}

void MainWindow::SwitchDeviceConfig(const QString &name)
{
    CWaitCursor wait;
    const QString netdir = m_conf.Setting(EKey::NetDir).toString();
    if (!m_deviceConfigSwitch || netdir.isEmpty())
        return;
    m_conf.SetSetting(EKey::LastDevice, name);
    const QString folder = netdir + QLatin1Char('/') + name;
    m_deviceConfigFolder = folder;
    {
        CLockGuard lock(m_workLock);
        // A definition that fails leaves the detector empty; the net buttons
        // then show what it offers, which is nothing.
        m_detector.Load(folder + QLatin1Char('/') + kConfigDefinition, folder);
    }
    // The counts went with the old definition's materials: the table, the
    // prints, the export and the saved results show none of them now.
    if (m_windowReady)
        ResetResultView(false);
    SetupNetButtons();
    SetSpecialMaterialColors();
    ReapplyOperatorChoices();
    SelectDetectorByName(DetectorSelection::ModelOfConfiguration(m_conf, name), true);
}

void MainWindow::ReapplyOperatorChoices()
{
    // During construction the start-up sequence loads both after the
    // definition.
    if (!m_windowReady)
        return;
    // A new definition brings new material records: without this the stored
    // groups would be missing until the next start, and a new group would
    // take a stored one's id and overwrite it.
    LoadPolymerGroups();
    LoadMeasureModifiers();
    RestoreRelaisAssignments();
}

void MainWindow::SetupNetButtons()
{
    const DetectorSelection::SNetButtonPlan plan = DetectorSelection::PlanNetButtons(
        DetectorSelection::Definitions(m_detector), m_netButtonNames);
    for (const DetectorSelection::SNetButton &s : plan.shown) {
        QAbstractButton *b = m_buttons.net.Button(s.button);
        if (!b)
            continue;
        b->setText(s.caption);
        b->setProperty("DETECTOR", s.detector);
        b->show();
    }
    for (const QString &name : plan.hidden) {
        if (QAbstractButton *b = m_buttons.net.Button(name))
            b->hide();
    }
}

void MainWindow::SetSpecialMaterialColors()
{
    // The pseudo-materials live in the network detector's definition, which
    // is loaded before construction makes any detector current and may be
    // replaced while the reference detector is current.
    DetectorSelection::ApplySpecialColours(m_detector);
    if (m_currentDetector && m_currentDetector != &m_detector)
        DetectorSelection::ApplySpecialColours(*m_currentDetector);
}

void MainWindow::SetDetector(CMaterialDetectorBase *detector)
{
    CMaterialDetectorBase *previous = m_currentDetector;
    m_currentDetector = detector;
    // Not at start-up; shown without blocking, the operator goes on.
    if (previous && detector)
        ShowStatusMessage(QStringLiteral("Identification with\n") + detector->displayName, 1000);
    m_statistics->detector = detector;
    ReevaluateSpectra();
}

void MainWindow::SelectDetectorByName(const QString &name, bool clickDefault)
{
    const QScopedValueRollback<bool> byProgram(m_selectingDetector, true);
    if (name == kPlsModel) {
        on_btnPls_clicked(true);
        return;
    }
    // Hidden buttons carry the definitions of an earlier configuration.
    const auto shownWith = [this](const char *property, const QString &value) {
        for (const QString &buttonName : qAsConst(m_netButtonNames)) {
            QAbstractButton *b = m_buttons.net.Button(buttonName);
            if (b && !b->isHidden() && b->property(property).toString() == value)
                return b;
        }
        return static_cast<QAbstractButton *>(nullptr);
    };
    QAbstractButton *b = nullptr;
    if (!name.isEmpty()) {
        b = shownWith("DETECTOR", name);
        if (!b)
            b = shownWith("Title", name);
    }
    if (!b && clickDefault) {
        QAbstractButton *first = m_buttons.net.Button(DetectorSelection::NumberedButton(1));
        if (first && !first->isHidden())
            b = first;
    }
    if (b)
        b->click();
}

void MainWindow::ShowSelectedNetButton()
{
    const QString current = m_detector.GetDetectorName();
    QString shown;
    for (const QString &name : qAsConst(m_netButtonNames)) {
        const QAbstractButton *b = m_buttons.net.Button(name);
        if (b && !b->isHidden() && b->property("DETECTOR").toString() == current)
            shown = name;
    }
    m_buttons.net.CheckExclusive(shown);
}

void MainWindow::NetButtonClicked(QWidget *widget)
{
    auto *b = qobject_cast<QAbstractButton *>(widget);
    if (!b)
        return;
    // One run is counted by one net; the buttons show the one in force
    // while the refusal is on screen.
    if (CountingNow()) {
        ShowSelectedNetButton();
        Refused(ERefuse::Counting, tr("changing the identification net"));
        return;
    }
    SelectNetButton(b);
}

void MainWindow::SelectNetButton(QAbstractButton *button)
{
    if (!button)
        return;
    // The start-up selection of the stored detector is no click of the
    // operator's: the program does not beep on every start.
    if (m_windowReady) {
        Beep(0);
        BeepIfSoundOn();
    }
    button->setChecked(true);
    const QString detector = button->property("DETECTOR").toString();
    m_buttons.net.CheckExclusive(button->objectName());
    // The reference detector, when current, stays current.
    m_detector.SelectDetector(detector);
    const QString device = m_conf.Setting(EKey::LastDevice).toString();
    if (m_deviceConfigSwitch && !device.isEmpty())
        m_conf.SetValue(DeviceLastModelKey(device), detector, false);
    m_conf.SetSetting(EKey::LastModel, detector); // saves both
    ReevaluateSpectra();
    ui->spectralView->RepaintInGuiThread();
    if (m_interfaceType == 0)
        SendFilePackage(VSK_PKG_DETECTOR, 0, detector, nullptr);
}

void MainWindow::on_btnPls_clicked(bool on)
{
    Beep(0);
    // The rest of the run would go to a result record nothing reads.
    if (on != m_plsActive && CountingNow()) {
        ui->btnPls->setChecked(m_plsActive);
        Refused(ERefuse::Counting, tr("switching the detector"));
        return;
    }
    m_plsActive = on;
    ui->btnPls->setChecked(on);
    ui->detectBtns->setCurrentIndex(ui->btnPls->isChecked() ? 1 : 0);
    if (on) {
        ui->btnMdfy->hide();
        ui->btnPlsGrp->show();
        SetDetector(&m_plsDetector);
        ReloadUserSamples();
        m_conf.SetSetting(EKey::LastModel, kPlsModel);
    } else {
        ui->btnPlsGrp->hide();
        ui->btnMdfy->show();
        SetDetector(&m_detector);
    }
    ReevaluateSpectra();
}

void MainWindow::on_actionUpdate_DeviceConfig_triggered()
{
    if (Refused(ERefuse::Counting, tr("changing the device configuration")))
        return;
    CWaitCursor wait;
    FillDeviceConfigCombo();
}

void MainWindow::on_actionSelect_Next_Device_triggered()
{
    SelectNeighbourDevice(true);
}

void MainWindow::on_actionSelect_Prev_Device_triggered()
{
    SelectNeighbourDevice(false);
}

void MainWindow::SelectNeighbourDevice(bool forward)
{
    if (m_mode != 1 || m_conf.Setting(EKey::NetDir).toString().isEmpty())
        return;
    QComboBox *combo = m_deviceCombo.get();
    const int index =
        DetectorSelection::NeighbourIndex(combo->currentIndex(), combo->count(), forward);
    // The index handler switches the configuration.
    if (index >= 0)
        combo->setCurrentIndex(index);
}

void MainWindow::ClickUserButton(bool forward)
{
    const bool remote = m_interfaceType == 1 && !ui->actionAnalyse_Measures_in_WQM->isChecked();
    CNamedButtonGroup &registry = remote ? m_buttons.remoteNet : m_buttons.net;
    QAbstractButton *checked = nullptr;
    QString checkedName;
    if (!registry.CheckedButton(checked, checkedName) || !checked)
        return;
    // Hidden buttons offer no definition of the loaded configuration; the
    // walk passes over them and ends back at the checked one at the latest.
    QAbstractButton *b = checked;
    for (int step = 0; step < kMaxSteps; ++step) {
        b = registry.NextButton(b, !forward, true);
        if (!b || b == checked)
            return;
        if (!b->isHidden()) {
            b->click();
            return;
        }
    }
}

void MainWindow::LoadPolymerGroups()
{
    QStringList notRestored;
    {
        CLockGuard lock(m_workLock);
        DetectorSelection::RestorePolymerGroups(m_detector, m_conf, &notRestored);
    }
    if (!notRestored.isEmpty()) {
        ShowWarningBox(this, QStringLiteral("WQM"),
                       tr("These stored material groups name materials that the loaded "
                          "configuration numbers otherwise, so they were not restored: %1")
                           .arg(notRestored.join(QStringLiteral(", "))),
                       QMessageBox::Ok);
    }
}
