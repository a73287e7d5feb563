// Result views and the controls of the spectrum view.
#include "app/mainwindow.h"

#include "ui_mainwindow.h"
#include "view/spectrumwidget.h"

#include <QAbstractButton>
#include <QPalette>
#include <QPushButton>

// Switches the result table, the result map and the controls around the spectrum view. Menu
// actions and start-up meet in ShowTable and ShowMap, which set the widgets and the matching check
// marks together and write the setting only when store is true. Colour picking takes the place of
// the spectrum view, so each way out of it has to show that view again. The other handlers change
// value range, display mode, zoom or tool and then leave the drawing to spectralView.
void MainWindow::ShowTable(bool show, bool store)
{
    ui->resultTable->setVisible(show);
    ui->resultTableLayout->setVisible(show);
    ui->btnSwitchPadView->setChecked(show);
    ui->actionShow_Measure_Results->setChecked(show);
    if (store)
        m_conf.SetSetting(EKey::ShowTable, show ? 1 : 0);
    ui->lblSummary->setVisible(show);
    ui->ResultTabWidget->setVisible(show);
    // Hiding the table also ends colour picking. on_btnSelectColors_clicked hides spectralView
    // while the selector is open, so without the show() here the spectrum view would stay hidden.
    if (!show) {
        ui->colorSelector->hide();
        ui->btnSelectColors->setChecked(false);
        m_colorPick = false;
        ui->spectralView->show();
    }
}

void MainWindow::ShowMap(bool show, bool store)
{
    QSpectrumWidget *view = ui->spectralView;
    view->showMap = show;
    view->RepaintInGuiThread();
    ui->actionShow_Result_Map->setChecked(show);
    ui->btnShowGrafik->setChecked(show);
    if (store)
        m_conf.SetSetting(EKey::ShowGraphic, show ? 1 : 0);
    if (!show) {
        ui->analyseBar->hide();
    } else {
        QString name;
        QAbstractButton *checked = nullptr;
        // The map is shown with a tool chosen: btnMesskopf is the fallback when the head group
        // reports no checked button.
        if (!m_buttons.head.CheckedButton(checked, name))
            ui->btnMesskopf->setChecked(true);
    }
}

void MainWindow::SetupResultViews()
{
    // The values come straight from the settings, so store is false and nothing is written back.
    ShowTable(m_conf.ShowTable() != 0, false);
    ShowMap(m_conf.ShowGraphic() != 0, false);
    for (QPushButton *b : {ui->btnGoHome, ui->btnStart, ui->btnSwitchPadView, ui->btnShowLiveSpec,
                           ui->btnShowGrafik, ui->btnSavePad, ui->btnLoadPad, ui->btnSpec5,
                           ui->btnStop, ui->btnCancel_Warmup, ui->btnVersion, ui->btnVersion3,
                           ui->btnMotorEnable, ui->btnTeachIn, ui->btnRecal, ui->btnPls,
                           ui->btnSelectColors})
        b->hide();
    ui->btnCancel_Warmup->setEnabled(false);
    ui->analyseBar->hide();
    ui->actionStop->setVisible(false);
    for (QPushButton *b : {ui->btnMode, ui->btnMdfy, ui->btnScaleNet, ui->btnGnUp, ui->btnGnDn})
        b->show();
    ui->btnRecal_2->setIconSize(QSize(30, 30));
    ui->bottomBar->setFixedHeight(40);
    // clear() takes the pages out of the tab widget without deleting them, so resultTable and
    // measureGraph can be added again under fixed titles.
    ui->ResultTabWidget->clear();
    ui->ResultTabWidget->addTab(ui->resultTable, QStringLiteral("Results"));
    ui->ResultTabWidget->addTab(ui->measureGraph, QStringLiteral("Graph"));
    // The chart's axes and bars are set up with the result table.
    ui->resultTableLayout->updateGeometry();
}

void MainWindow::AddColorButton(QObject *button)
{
    auto *b = qobject_cast<QAbstractButton *>(button);
    if (!b)
        return;
    // The button is both the sender and the mapped widget, so the mapper's signal hands over the
    // very button that was clicked. qOverload<> selects the map() without arguments; the checked
    // flag of clicked is dropped.
    m_mappers.color.setMapping(b, b);
    connect(b, &QAbstractButton::clicked, &m_mappers.color, qOverload<>(&QSignalMapper::map));
    m_buttons.color.AddButton(b->objectName(), b);
}

void MainWindow::on_actionShow_Measure_Results_triggered(bool checked)
{
    Beep(0);
    ShowTable(checked, true);
}

void MainWindow::on_actionShow_Result_Map_triggered(bool checked)
{
    Beep(0);
    ShowMap(checked, true);
}

void MainWindow::on_btnSelectColors_clicked(bool checked)
{
    Beep(0);
    if (checked) {
        ui->spectralView->hide();
        // Picking needs the table in sight, but this is a temporary switch: store is false, so the
        // operator's saved choice survives.
        ShowTable(true, false);
        ui->analyseBar->hide();
        ui->colorSelector->show();
    } else {
        ui->colorSelector->hide();
        m_colorPick = false;
        ui->spectralView->show();
    }
}

void MainWindow::ColorButtonClicked(QWidget *widget)
{
    Beep(0);
    auto *button = qobject_cast<QAbstractButton *>(widget);
    if (!button)
        return;
    // A click on a checkable button that is already checked unchecks it; this keeps the chosen
    // colour marked. setChecked emits toggled and not clicked, so neither this call nor the loop
    // below comes back through the mapper.
    button->setChecked(true);
    m_pickedColor = button->palette().color(QPalette::Button);
    m_colorPick = true;
    const QList<QPushButton *> others = ui->colorSelector->findChildren<QPushButton *>();
    for (QPushButton *other : others) {
        if (other != button)
            other->setChecked(false);
    }
}

void MainWindow::on_btnScaleNet_clicked()
{
    Beep(0);
    // The state is read from the button because on_btnZoom_2_clicked also calls this slot, right
    // after unchecking it.
    ui->spectralView->SetDisplayMode(ui->btnScaleNet->isChecked() ? QSpectrumWidget::RawValues
                                                                  : QSpectrumWidget::NormalizedValues);
}

void MainWindow::on_btnScaleNet2_clicked(bool checked)
{
    Beep(0);
    ui->spectralView->SetDisplayMode(checked ? QSpectrumWidget::RawValues
                                             : QSpectrumWidget::NormalizedValues);
}

void MainWindow::on_btnZoom_2_clicked(bool checked)
{
    if (checked) {
        // Zooming in shows a tenth of the range. Unchecking btnScaleNet emits no clicked, so its
        // slot is called by hand; it sets NormalizedValues and also gives the beep, which is why
        // only the other branch beeps itself.
        SetValueRanges(m_displayMax / 10, 0.1f, true);
        ui->btnScaleNet->setChecked(false);
        on_btnScaleNet_clicked();
    } else {
        Beep(0);
        SetValueRanges(m_displayMax, 1.0f, false);
    }
}

void MainWindow::on_DisplaySpectraAsTriggered(QAction *action)
{
    if (ui->btnZoom->isChecked())
        ui->btnZoom->setChecked(false);
    // The curve style travels in the action's "value" property; an action without one gives 0.
    const int type = action->property("value").toInt();
    SetValueRanges(m_displayMax, 1.0f, false);
    ui->spectralView->curveStyle = type;
    ui->spectralView->RepaintInGuiThread();
}

void MainWindow::on_actionZoomIn_triggered(bool checked)
{
    Beep(0);
    // Unchecking passes an empty name, so no button is named as the tool.
    m_buttons.head.CheckExclusive(checked ? QStringLiteral("btnZoomIn") : QString());
}

void MainWindow::on_actionScroll_triggered(bool checked)
{
    Beep(0);
    m_buttons.head.CheckExclusive(checked ? QStringLiteral("btnScroll") : QString());
}

void MainWindow::on_actionZoomOut_triggered()
{
    Beep(0);
    CResultMap &map = ui->spectralView->resultMap;
    const double zoom = map.Zoom() - 1.0;
    // Steps of 1.0 end at the full view: 2.0 goes to 1.0, while 1.0 would give 0.0 and is left as
    // it is, without a repaint.
    if (zoom >= 1.0) {
        map.SetZoom(zoom);
        ui->spectralView->RepaintInGuiThread();
    }
}

void MainWindow::on_actionZoomFull_triggered()
{
    Beep(0);
    CResultMap &map = ui->spectralView->resultMap;
    // Works as a toggle. A zoomed view is saved before the factor is reset, since saving
    // afterwards would store the full view; at 1.0 the saved view is brought back.
    if (map.Zoom() != 1.0) {
        map.SaveView();
        map.SetZoom(1.0);
    } else {
        map.RestoreView();
    }
    ui->spectralView->RepaintInGuiThread();
}

namespace {

// QAction::trigger toggles a checkable action, so "check, then trigger"
// would end unchecked; the tool is chosen and its handler runs as checked.
void CheckAndTrigger(QAction *action)
{
    // setChecked never emits triggered, and does nothing on an action already checked; the
    // explicit signal makes the handler run in both cases.
    action->setChecked(true);
    emit action->triggered(true);
}

} // namespace

void MainWindow::on_btnSwitchLaserMesskopf_clicked(bool checked)
{
    // The switch shows the tool in force while the refusal is on screen.
    if (Refused(ERefuse::Device, tr("switching between laser and measuring head"),
                [&] { ui->btnSwitchLaserMesskopf->setChecked(!checked); }))
        return;
    // Checked stands for the measuring head, unchecked for the laser. The other action is
    // unchecked first, which does not run its triggered handler.
    if (checked) {
        ui->actionLaser->setChecked(false);
        CheckAndTrigger(ui->actionMesskopf);
    } else {
        ui->actionMesskopf->setChecked(false);
        CheckAndTrigger(ui->actionLaser);
    }
}

void MainWindow::on_actionQuickToggleLaser_triggered()
{
    if (ui->btnLaser->isChecked() || ui->actionLaser->isChecked())
        CheckAndTrigger(ui->actionMesskopf);
    else
        CheckAndTrigger(ui->actionLaser);
}

void MainWindow::triggerTestArea()
{
    // trigger() acts like a menu click: a checkable action flips its mark, unlike in
    // CheckAndTrigger.
    ui->actionCheckScanArea->trigger();
}
