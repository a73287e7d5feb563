// Result table, result chart and selection summary; the view switches that
// decide which received spectra are shown.
#include "app/mainwindow.h"

#include "app/polymergroups.h"
#include "app/resultchartdata.h"
#include "app/resultrows.h"
#include "app/resultsummary.h"
#include "core/settingskeys.h"
#include "dialogs/uiservices.h"
#include "ui_mainwindow.h"
#include "view/axislimits.h"
#include "view/backgrounddelegate.h"
#include "view/barlabels.h"
#include "view/cellfit.h"
#include "view/chartlegend.h"
#include "view/coloredbars.h"
#include "view/spectrumwidget.h"

#include <QHash>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <qcustomplot.h>

namespace {

constexpr int kRowHeight = 47;
constexpr int kNameColumn = 1;
constexpr int kCountColumn = 2;
constexpr int kPercentColumn = 3;
constexpr int kColumnCount = 4;
constexpr int kCountDigits = 7;
constexpr int kTableMinWidth = 398; // the form's

// Rows of the table by their name item, so that a material's row item is
// only compared, never followed.
QHash<const void *, int> RowsByNameItem(const QTableWidget *table)
{
    QHash<const void *, int> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (const QTableWidgetItem *item = table->item(row, kNameColumn))
            rows.insert(item, row);
    }
    return rows;
}

// The tick labels of both chart axes: one font for the process.
const QFont &ResultTickFont()
{
    static const QFont font(QStringLiteral("Arial"), 14);
    return font;
}

void PaintRow(QTableWidget *table, int row, const QColor &background, const QColor *text)
{
    for (int column = 0; column < kColumnCount; ++column) {
        QTableWidgetItem *item = table->item(row, column);
        if (!item)
            continue;
        item->setData(Qt::BackgroundRole, background);
        if (text)
            item->setData(Qt::ForegroundRole, QBrush(*text, Qt::SolidPattern));
    }
}

} // namespace

void MainWindow::SetupResultTable()
{
    QTableWidget *table = ui->resultTable;
    table->setColumnCount(kColumnCount);
    table->setHorizontalHeaderLabels({QString(), tr("Type"), tr("Counter"), tr("in %")});
    table->setStyleSheet(QStringLiteral("selection-background-color: transparent;"));
    table->setItemDelegate(new BackgroundDelegate(table));
    connect(table->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &MainWindow::SectionClicked, Qt::UniqueConnection);
    table->horizontalHeaderItem(0)->setSizeHint(QSize(50, kRowHeight));
    FitResultTableWidth();
    // The pseudo-materials get their fixed colours with the detector selection.
    table->horizontalHeader()->setVisible(true);
    on_resultTable_itemSelectionChanged();
}

void MainWindow::FitResultTableWidth()
{
    QTableWidget *table = ui->resultTable;
    if (table->columnCount() != kColumnCount)
        return;
    int widths[kColumnCount] = {50, 85, 110, 124};
    // A count of up to seven digits shows whole: the width of such a
    // figure as the view writes it (no group separators), the margins the
    // style draws a cell's text in, and the grid line.
    QLocale locale = table->locale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // The style may pad a cell beyond its text margins: room for one
    // figure more keeps every seven-digit count whole.
    const int textMargin =
        table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    widths[kCountColumn] =
        qMax(widths[kCountColumn],
             CellFit::WholeNumberWidth(kCountDigits + 1, locale, QFontMetrics(table->font()))
                 + 2 * textMargin + 1);
    // The table is as wide as its columns and the scroll bar the style
    // sheet gives it, so that the shares beside the counts stay in view.
    int needed = 2 * table->frameWidth();
    table->verticalScrollBar()->ensurePolished();
    needed += table->verticalScrollBar()->sizeHint().width();
    if (table->verticalHeader()->isVisible())
        needed += table->verticalHeader()->width();
    for (int column = 0; column < kColumnCount; ++column) {
        table->setColumnWidth(column, widths[column]);
        needed += widths[column];
    }
    table->setMinimumWidth(qMax(kTableMinWidth, needed));
}

void MainWindow::SectionClicked(int)
{
    Beep(0);
}

void MainWindow::SetupResultChart()
{
    QCustomPlot *plot = ui->measureGraph;
    QCPAxis *x = plot->xAxis;
    QCPAxis *y = plot->yAxis;

    CAxisLimiter::Of(x)->setAutomaticTicks(false);
    x->setTickLabelRotation(60);
    x->setTickLength(0, 4);
    x->grid()->setVisible(false);
    x->setLabel(QString());
    x->setPadding(60);

    y->setRange(0, 100);
    y->setPadding(5);
    y->grid()->setSubGridVisible(true);
    const QColor gridColour(0, 0, 0, 25);
    y->grid()->setPen(QPen(gridColour, 0, Qt::SolidLine));
    y->grid()->setSubGridPen(QPen(gridColour, 0, Qt::DotLine));
    y->ticker()->setTickCount(10);

    StyleChartLegend(plot, font());

    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    x->setTickLabelFont(ResultTickFont());
    y->setTickLabelFont(ResultTickFont());
    // Long names shortened under the bars, whole in their tool tip.
    CBarLabels::Of(plot);
    connect(x, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged), this,
            &MainWindow::xRangeChanged, Qt::UniqueConnection);
    connect(y, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged), this,
            &MainWindow::yRangeChanged, Qt::UniqueConnection);
    CAxisLimiter::Of(x)->setRangeLimits(QCPRange(-1, 500), QCPRange(0, 12));
    CAxisLimiter::Of(y)->setRangeLimits(QCPRange(0, 500), QCPRange(10, 110));
    plot->replot(QCustomPlot::rpRefreshHint);
}

void MainWindow::UpdateResultView(bool final)
{
    CLockGuard guard(m_workLock);
    QTableWidget *table = ui->resultTable;
    table->setUpdatesEnabled(false);
    table->setSortingEnabled(false);

    SetupResultChart();
    QCustomPlot *plot = ui->measureGraph;
    plot->clearPlottables();
    auto *bars = new QCPColoredBars(plot->xAxis, plot->yAxis);
    bars->setLabelFont(plot->legend->font());
    CResultChartData chart;

    const CMaterialMap &materials = *m_detector.GetMaterials();
    // Groups first, so that the valid count sees their current totals.
    CResultRows::UpdateGroups(materials);
    if (final)
        m_validCount = CResultRows::ValidCount(materials);

    const bool analysisColours = ui->actionAnalyse_Measures_in_WQM->isChecked();
    // Whether MaterialColor finds a colour for the id where it looks.
    const auto colourStored = [this](int id) {
        const QString key = MaterialColorKey(id);
        return !m_template.Value(key, QString()).toString().isEmpty()
               || !m_conf.GetConfValue(key, QString()).toString().isEmpty();
    };
    QHash<const void *, int> rows = RowsByNameItem(table);
    for (CMaterial *m : materials) {
        if (!m)
            continue;
        const bool hasRow = m->viewItem && rows.contains(m->viewItem);
        if (CResultRows::NeedsRow(*m, hasRow)) {
            const CResultRows::SLook look =
                CResultRows::Look(*m, analysisColours, this, colourStored(m->id));
            const int row = table->rowCount();
            table->insertRow(row);
            auto *name = new QTableWidgetItem(m->name);
            table->setItem(row, kNameColumn, name);
            m->viewItem = name;
            rows.insert(name, row);
            // Numbers, not texts, so that the columns sort by value.
            auto *count = new QTableWidgetItem;
            count->setData(Qt::DisplayRole, 1u);
            table->setItem(row, kCountColumn, count);
            table->setItem(row, kPercentColumn, new QTableWidgetItem());
            table->setCellWidget(row, 0,
                                 CreateMaterialActiveButton(row, m->id, CResultRows::Counts(*m)));
            table->setRowHeight(row, kRowHeight);
            PaintRow(table, row, look.background, &look.text);
            // A group's row is made again after every reset; its members
            // are named on it each time.
            if (m->IsGroup())
                UpdatePolymerGroupTooltip(row, m->id);
        }
        const int row = m->viewItem ? rows.value(m->viewItem, -1) : -1;
        if (row < 0)
            continue;
        const double percent = CResultRows::Percent(*m, m_validCount);
        if (CResultRows::Counts(*m))
            chart.Add(percent, m->colour, m->name);
        table->item(row, kCountColumn)->setData(Qt::DisplayRole, uint(m->runCount));
        table->item(row, kPercentColumn)->setData(Qt::DisplayRole, percent);
    }

    bars->setWidth(0.6);
    bars->setData(chart.Keys(), chart.Values(), chart.Colours(), chart.Labels(), true);
    plot->yAxis->setRange(0, chart.ValueTop());
    CBarLabels::Of(plot)->SetNames(chart.Labels(), ResultTickFont());
    plot->xAxis->setTickLabels(true);
    plot->xAxis->setRange(CResultChartData::kKeyBottom, chart.KeyTop());
    // Rebuilt for every new measurement index, which may be every spectrum:
    // the chart is drawn by the display loop, at its pace, not per spectrum.
    m_chartReplotDue = true;

    UpdateSummary();
    table->setSortingEnabled(true);
    table->setUpdatesEnabled(true);
    table->update();
}

void MainWindow::ResetResultView(bool all)
{
    CLockGuard guard(m_workLock);
    // The title's "partial" follows the counts on show.
    if (m_recompute.On(CRecomputeRun::EEvent::CountsReset))
        UpdateWindowTitle(m_shown.Name());
    if (m_currentDetector)
        m_currentDetector->ResetCounters(all);
    for (CMaterial *m : qAsConst(*m_detector.GetMaterials())) {
        if (m)
            m->viewItem = nullptr;
    }
    ui->resultTable->clearContents();
    ui->resultTable->setRowCount(0);
    CResultMap &map = ui->spectralView->resultMap;
    // The pins are the file's: only the operator removes them, and a new
    // run or file replaces them.
    map.ClearKeepingPins();
    map.SetOverviewWidth(m_conf.IntSetting(EKey::QuickmapWidth));
    m_runLength = 0;
    m_validCount = 0;
    // The chart and the summary of the last measurement go with its rows.
    UpdateResultView(false);
}

QPushButton *MainWindow::CreateMaterialActiveButton(int row, int id, bool checked)
{
    auto *button = new QPushButton(ui->resultTable);
    button->setObjectName(QStringLiteral("MatActiveBtn_") + QString::number(row));
    button->setGeometry(0, 0, 40, 40);
    button->setMinimumSize(30, 30);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(true);
    button->setChecked(checked);
    button->setAutoDefault(false);
    // The compiled icons have no picture of its own for the off state yet:
    // there the check mark shows greyed out. Drawn once: every measurement
    // of a batch makes its rows anew.
    if (m_materialActiveIcon.isNull()) {
        const QIcon check(QStringLiteral(":/img/check_active"));
        m_materialActiveIcon.addPixmap(check.pixmap(QSize(30, 30), QIcon::Disabled),
                                       QIcon::Normal, QIcon::Off);
        m_materialActiveIcon.addPixmap(check.pixmap(QSize(30, 30), QIcon::Normal),
                                       QIcon::Normal, QIcon::On);
    }
    button->setIcon(m_materialActiveIcon);
    button->setIconSize(QSize(30, 30));
    button->setProperty("material", id);
    m_mappers.material.setMapping(button, button);
    connect(button, &QAbstractButton::clicked, &m_mappers.material,
            qOverload<>(&QSignalMapper::map));
    return button;
}

void MainWindow::MaterialButtonClicked(QWidget *widget)
{
    auto *button = qobject_cast<QAbstractButton *>(widget);
    if (!button)
        return;
    Beep(0);
    if (m_currentDetector) {
        if (CMaterial *m =
                m_currentDetector->FindMaterialById(button->property("material").toInt()))
            m->SetActive(button->isChecked());
    }
    UpdateResultView(true);
    on_resultTable_itemSelectionChanged();
}

CMaterial *MainWindow::MaterialAtRow(int row)
{
    const QTableWidgetItem *item = ui->resultTable->item(row, kNameColumn);
    if (!item)
        return nullptr;
    for (CMaterial *m : qAsConst(*m_detector.GetMaterials())) {
        if (m && m->viewItem == item)
            return m;
    }
    return nullptr;
}

void MainWindow::UpdateSummary()
{
    m_summaryText.clear();
    CResultMap &map = ui->spectralView->resultMap;
    map.ClearHighlights();
    CResultSummary summary;
    const CMaterialMap &materials = *m_detector.GetMaterials();
    const QList<QTableWidgetItem *> selected = ui->resultTable->selectedItems();
    for (const QTableWidgetItem *item : selected) {
        if (item->column() != kNameColumn)
            continue;
        CMaterial *m = MaterialByRow(item->row());
        if (!m)
            continue;
        if (m->IsGroup()) {
            for (const CMaterial *member : materials) {
                if (member && member->groupId == m->id)
                    map.SetKeyHighlighted(member->id, true, false);
            }
        } else {
            map.SetKeyHighlighted(m->id, true, false);
        }
        summary.Add(*m);
    }
    ui->lblSummary->setText(summary.Html());
    m_summaryText = summary.Plain();
}

void MainWindow::on_resultTable_itemSelectionChanged()
{
    if (!m_colorPick) {
        UpdateSummary();
        ui->spectralView->resultMap.RebuildHighlight();
        ui->spectralView->RepaintInGuiThread();
    }
    int plain = 0;
    int groups = 0;
    const QList<QTableWidgetItem *> selected = ui->resultTable->selectedItems();
    for (const QTableWidgetItem *item : selected) {
        if (item->column() != kNameColumn)
            continue;
        if (const CMaterial *m = MaterialByRow(item->row()))
            ++(m->IsGroup() ? groups : plain);
    }
    ui->actionGroup_Polymers->setEnabled(groups == 0 && plain >= 2);
    ui->actionUngroup_Polymers->setEnabled(plain == 0 && groups > 0);
}

bool MainWindow::ApplyRowColor(CMaterial *m, int row, const QColor &color)
{
    // A colour its template cannot keep is not shown either.
    if (!SetMaterialColor(m->id, color))
        return false;
    m->colour = color;
    ui->spectralView->resultMap.SetKeyColor(m->id, color);
    // The text follows the new background, as for a new row.
    const QColor text = CResultRows::TextColor(color);
    PaintRow(ui->resultTable, row, color, &text);
    ui->resultTable->clearSelection();
    return true;
}

bool MainWindow::RefusedRowColour(int shown, const QString &templateName)
{
    // The dialog lets events in: a run begun, a file loaded or a batch gone
    // on to its next job's template meanwhile would take the colour into a
    // template the row was not counted with.
    QString text;
    if (m_shown.Generation() != shown)
        text = tr("A new measurement began while the colour dialog was open: no colour was "
                  "changed.");
    else if (m_shown.Template() != m_template.Name() || m_template.Name() != templateName)
        text = tr("The results on show were counted with the template \"%1\", and \"%2\" is "
                  "in force now: no colour was changed.")
                   .arg(m_shown.Template(), m_template.Name());
    if (text.isEmpty())
        return false;
    ShowWarningBox(this, QStringLiteral("WQM"), text, QMessageBox::Ok);
    return true;
}

void MainWindow::on_resultTable_doubleClicked(const QModelIndex &index)
{
    Beep(0);
    CMaterial *m = MaterialByRow(index.row());
    if (!m || !CResultRows::ColourChoosable(m->id))
        return;
    const int id = m->id;
    const int shown = m_shown.Generation();
    const QString templateName = m_template.Name();
    const QColor color =
        CUiServices::Current().Color(m->colour, this, QStringLiteral("Select material color"));
    // A cancelled dialog changes nothing, the picked colour included.
    if (!color.isValid() || RefusedRowColour(shown, templateName))
        return;
    // The table may have been rebuilt while the dialog was open.
    m = MaterialByRow(index.row());
    if (!m || m->id != id)
        return;
    if (ApplyRowColor(m, index.row(), color))
        m_pickedColor = color;
}

void MainWindow::on_resultTable_itemClicked(QTableWidgetItem *item)
{
    Beep(0);
    CMaterial *m = item ? MaterialByRow(item->row()) : nullptr;
    if (!m || !ui->colorSelector->isVisible())
        return;
    if (!CResultRows::ColourChoosable(m->id)) {
        Beep(0);
        Beep(0);
        return;
    }
    // Nothing picked yet: nothing to paint with.
    if (m_pickedColor.isValid() && !RefusedRowColour(m_shown.Generation(), m_template.Name()))
        ApplyRowColor(m, item->row(), m_pickedColor);
}

bool MainWindow::SetMaterialColor(int id, const QColor &color)
{
    // The colours belong to the current template.
    if (m_template.SetValue(MaterialColorKey(id), color.name(), true)
        != CMeasurementTemplate::ESetValue::TemplateGone)
        return true;
    ShowWarningBox(this, QStringLiteral("WQM"),
                   tr("The colour was not stored: the template \"%1\" does not exist any "
                      "more.")
                       .arg(m_template.Name()),
                   QMessageBox::Ok);
    return false;
}

void MainWindow::UpdatePolymerGroupTooltip(int nRow, int nGroupID)
{
    const QString text = PolymerGroups::ToolTip(*m_detector.GetMaterials(), nGroupID);
    for (int column = 0; column < kColumnCount; ++column) {
        if (QTableWidgetItem *item = ui->resultTable->item(nRow, column))
            item->setData(Qt::ToolTipRole, text);
    }
}

void MainWindow::on_ResultTabWidget_currentChanged(int)
{
    UpdateResultView(false);
}

// The statistics window action waits for the statistics window.

void MainWindow::on_actionGet_Online_Spectrum_triggered(bool checked)
{
    BeepIfSoundOn();
    m_onlineSpectrum = checked;
    if (checked || m_mode == 1)
        LiveSpectrum()->visible = checked;
    ui->spectralView->RepaintInGuiThread();
}

void MainWindow::on_actionMapMeasure_triggered(bool checked)
{
    m_buttons.head.CheckExclusive(checked ? QStringLiteral("btnMapMeasure") : QString());
    ui->actionGet_Online_Spectrum->setChecked(!checked);
    on_actionGet_Online_Spectrum_triggered(!checked);
}

void MainWindow::on_actionShowLiveSpectrum_triggered(bool checked)
{
    Beep(0);
    ui->spectralView->showSpectra = checked;
    ui->spectralView->RepaintInGuiThread();
}

void MainWindow::on_SelectShowResultTriggered(QAction *action)
{
    if (!action)
        return;
    const int n = action->property("value").toInt();
    m_conf.SetSetting(EKey::ShowOnlineResults, n);
    if (m_mode == 1) {
        ShowResultLabels(n > 0, false);
        ReevaluateSpectra();
        ui->spectralView->RepaintInGuiThread();
    }
}

void MainWindow::SetCircularMode(int mode)
{
    m_circularMode = mode;
    const QString text = mode == 0   ? QStringLiteral("Mode: single")
                         : mode == 1 ? QStringLiteral("Mode: circular")
                                     : QString();
    // Shown without blocking: the operator goes on while it times out.
    ShowStatusMessage(text, 1000);
    if (mode == 1 && !ui->btnMode->isChecked())
        ui->btnMode->setChecked(true);
    m_conf.SetSetting(EKey::CircularMode, mode);
}

void MainWindow::on_btnMode_clicked(bool checked)
{
    Beep(0);
    SetCircularMode(checked ? 1 : 0);
}
