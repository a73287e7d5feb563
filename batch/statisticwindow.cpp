#include "batch/statisticwindow.h"

#include "batch/batchresultcol.h"
#include "batch/measurementtemplate.h"
#include "batch/templatehost.h"
#include "core/settingskeys.h"
#include "core/veskconf.h"
#include "dialogs/printersource.h"
#include "dialogs/uiservices.h"
#include "identification/material.h"
#include "identification/materialcolour.h"
#include "identification/materialdetectorbase.h"
#include "identification/materialproviders.h"
#include "ui_statisticwindow.h"
#include "view/axislimits.h"
#include "view/barlabels.h"
#include "view/chartlegend.h"
#include "view/coloredbars.h"
#include "view/printfile.h"

#include <QAction>
#include <QDebug>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalMapper>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Made once per run. Never destroyed at exit: a font must not outlive the
// application object, which a static one would.
QFont *g_statsTickFont = nullptr;
int g_statsPageCounter = 1;

const QFont &StatsTickFont()
{
    if (!g_statsTickFont)
        g_statsTickFont = new QFont(QStringLiteral("Arial"), 14);
    return *g_statsTickFont;
}

const int kStatsColumnStretch[CBatchResultCol::ColumnCount] = {15, 23, 15, 15, 15, 15, 23,
                                                               23, 23, 23, 23, 23, 23};

// The printout is laid out on a page at screen resolution: chart, logo,
// margins and the page number are placed in such pixels and scaled to the
// device, so a 1200-dpi printer gets the same page as the preview.
constexpr double kStatsPageDpi = 96.0;

double StatsPageScale(const QPaintDevice *device)
{
    if (!device || device->logicalDpiY() <= 0)
        return 1.0;
    return device->logicalDpiY() / kStatsPageDpi;
}

int StatsScaled(int pagePixels, double scale)
{
    return int(std::lround(pagePixels * scale));
}

// The bars and their spread boxes, in keys: one key apart.
constexpr double kStatsBarWidth = 0.6;
// Shown left of the first bar's key: half a bar and half the gap between
// two bars, so the first bar stands whole, clear of the value axis.
constexpr double kStatsKeyLead = 0.5;
static_assert(kStatsKeyLead > kStatsBarWidth / 2, "the first bar would touch the value axis");

// Rows the table keeps room for before it scrolls.
constexpr int kStatsShownRows = 4;

// Kept free left and right of all that is printed, in page pixels: a third
// of an inch, the measurement report's 100 pixels at 300 dpi.
constexpr int kStatsPageSide = 32;
// Kept free below the table, in page pixels: the page number's line.
constexpr int kStatsPageBottom = 40;

// Whether the operator gave the id a colour, where the main window's
// colour provider looks for it: the current template, then "conf.xml".
bool StatsColourStored(int id)
{
    CVeskConf *conf = CVeskConf::Current();
    if (!conf)
        return false;
    const QString key = MaterialColorKey(id);
    return (conf->currentTemplate
            && !conf->currentTemplate->Value(key, QString()).toString().isEmpty())
           || !conf->GetConfValue(key, QString()).toString().isEmpty();
}

// The table as the view shows it: each cell's text as its column's
// delegate displays it, so the printout carries the same four decimals.
class StatsPrintModel : public QIdentityProxyModel
{
public:
    explicit StatsPrintModel(const QTableView *view) : m_view(view) {}
    QVariant data(const QModelIndex &index, int role) const override
    {
        const QVariant value = QIdentityProxyModel::data(index, role);
        if (role != Qt::DisplayRole || !value.isValid())
            return value;
        auto *delegate = qobject_cast<QStyledItemDelegate *>(
            m_view->itemDelegateForColumn(index.column()));
        if (!delegate)
            delegate = qobject_cast<QStyledItemDelegate *>(m_view->itemDelegate());
        // As the view draws its cells: no group separators.
        QLocale locale = m_view->locale();
        locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
        return delegate ? delegate->displayText(value, locale) : value;
    }

private:
    const QTableView *m_view;
};

QString StatsColumnKey(int column)
{
    return QStringLiteral("Stats/columns/col%1_visible").arg(column);
}

} // namespace

QString NumberFormatDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    const double v = value.toDouble();
    if (v == std::numeric_limits<double>::max() || v == -std::numeric_limits<double>::max())
        return QStringLiteral("NA");
    return locale.toString(v, 'f', 4);
}

QString CountFormatDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    const double v = value.toDouble();
    if (value.userType() != QMetaType::Double || !std::isfinite(v))
        return QStyledItemDelegate::displayText(value, plain);
    // Fixed notation: six significant digits would round 617283.5 to 617284
    // and show 999999.5 as 1e+06.
    QString text = plain.toString(v, 'f', 6);
    const int point = text.indexOf(plain.decimalPoint());
    if (point >= 0) {
        int end = text.size();
        while (end > point + 1 && text.at(end - 1) == plain.zeroDigit())
            --end;
        text.truncate(end == point + 1 ? point : end);
    }
    // A tiny negative average rounds to 0, not to "-0".
    if (text == QString(plain.negativeSign()) + plain.zeroDigit())
        text = plain.zeroDigit();
    return text;
}

namespace {

// The property of a factor's editor holding the text it opened with.
const char *const kOpenedFactor = "openedFactor";

QLocale FactorLocale(const QLocale &locale)
{
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return l;
}

// The factor typed in the locale. A point is read as the decimal point too
// where the locale gives it no meaning of its own; where it separates
// thousands, "1.234" could mean either and is not read.
bool ReadFactor(const QString &typed, const QLocale &locale, double &factor)
{
    const QString text = typed.trimmed();
    bool ok = false;
    factor = FactorLocale(locale).toDouble(text, &ok);
    if (!ok && locale.decimalPoint() != QLatin1Char('.')
        && locale.groupSeparator() != QLatin1Char('.'))
        factor = FactorLocale(QLocale::c()).toDouble(text, &ok);
    return ok && std::isfinite(factor) && factor >= 0.0;
}

} // namespace

QWidget *CorrectionDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                          const QModelIndex &) const
{
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    return editor;
}

void CorrectionDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return;
    // The text the cell shows, so the editor opens on what was seen.
    const QString text =
        FactorLocale(line->locale()).toString(index.data(Qt::EditRole).toDouble(), 'f', 4);
    line->setText(text);
    line->setProperty(kOpenedFactor, text);
}

void CorrectionDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                      const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    // Left as opened: the factor in force stays as stored, not rounded to
    // the four decimals shown.
    if (!line || !model || line->text() == line->property(kOpenedFactor).toString())
        return;
    double factor = 0.0;
    if (!ReadFactor(line->text(), line->locale(), factor)
        || !model->setData(index, factor, Qt::EditRole))
        Refuse(line->text(), index, line->locale());
}

void CorrectionDelegate::Refuse(const QString &text, const QModelIndex &index,
                                const QLocale &locale) const
{
    const QLocale shown = FactorLocale(locale);
    const QString words =
        tr("The correction factor \"%1\" for %2 was not taken: a factor is a number of at "
           "least 0, such as %3. The factor %4 stays.")
            .arg(text, index.sibling(index.row(), 0).data().toString(),
                 shown.toString(1.25, 'f', 4),
                 shown.toString(index.data(Qt::EditRole).toDouble(), 'f', 4));
    // Told once the editor has closed: a box opened while it commits takes
    // its focus, and the view would commit it a second time.
    QPointer<QWidget> window = m_window;
    QMetaObject::invokeMethod(
        const_cast<CorrectionDelegate *>(this),
        [window, words] {
            CUiServices::Current().MessageBox(QMessageBox::Warning, window, QStringLiteral("WQM"),
                                              words, QMessageBox::Ok, QMessageBox::Ok);
        },
        Qt::QueuedConnection);
}

CStatisticWindow::CStatisticWindow(QWidget *parent, CMaterialColorProvider *colorProvider,
                                   CMaterialDetectorBase *materialDetector)
    : QDialog(parent), detector(materialDetector), m_columnMapper(new QSignalMapper(this)),
      ui(new Ui_CStatisticWindow), m_colorProvider(colorProvider)
{
    ui->setupUi(this);
    ui->btnExport->hide();
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    m_header = ui->tableView->horizontalHeader();
    connect(m_header, &QHeaderView::sectionClicked, this, &CStatisticWindow::SectionClicked);
    connect(m_columnMapper, &QSignalMapper::mappedObject, this,
            &CStatisticWindow::ColumnActionClicked);
    // The number columns; Type keeps the plain display.
    ui->tableView->setItemDelegateForColumn(CBatchResultCol::ColCorrection,
                                            new CorrectionDelegate(this));
    for (int column : {6, 7, 8, 9, 10, 11, 12})
        ui->tableView->setItemDelegateForColumn(column, new NumberFormatDelegate(this));
    for (int column : {2, 3, 4, 5})
        ui->tableView->setItemDelegateForColumn(column, new CountFormatDelegate(this));
    CVeskConf *conf = CVeskConf::Current();
    const int displayType = conf ? conf->IntSetting(EKey::StatsDisplayType) : 0;
    if (displayType != 0)
        ui->selOverallPercent->setChecked(true);
    else
        ui->selAveragePercent->setChecked(true);
    SetUpChart();
    // Long names shortened under the bars, whole in their tool tip; fewer
    // value ticks on a low chart, so their labels stay apart.
    CBarLabels::Of(ui->plotBox);
}

CStatisticWindow::~CStatisticWindow()
{
    ui->tableView->setModel(nullptr);
    delete m_proxy;
    delete ui;
}

int CStatisticWindow::PageCounter()
{
    return g_statsPageCounter;
}

void CStatisticWindow::ResetProcessState()
{
    delete g_statsTickFont;
    g_statsTickFont = nullptr;
    g_statsPageCounter = 1;
}

void CStatisticWindow::SetModel(CBatchResultCol *model)
{
    if (m_model)
        disconnect(m_model, &CBatchResultCol::dataChanged, this, &CStatisticWindow::onDataChanged);
    m_model = model;
    // The new proxy goes in before the old one goes: the view's selection
    // models for a proxy go with it, but each one made for the empty model
    // in between would stay until the window closes.
    QSortFilterProxyModel *old = m_proxy;
    m_proxy = nullptr;
    if (!model) {
        if (old)
            ui->tableView->setModel(nullptr);
        delete old;
        return;
    }
    m_proxy = new QSortFilterProxyModel;
    m_proxy->setSourceModel(model);
    ui->tableView->setModel(m_proxy);
    delete old;
    const bool connected = connect(model, &CBatchResultCol::dataChanged, this,
                                   &CStatisticWindow::onDataChanged);
    qDebug().noquote() << (connected ? "SIGNAL SLOT connection successful"
                                     : "SIGNAL SLOT connection ERROR");
    BuildColumnMenu();
}

void CStatisticWindow::BuildColumnMenu()
{
    // A new attachment replaces the menu and its actions.
    delete m_columnMenu;
    m_columnMenu = new QMenu(this);
    CVeskConf *conf = CVeskConf::Current();
    for (int n = 0; n < m_model->columnCount(); ++n) {
        auto *action = new QAction(m_model->headerData(n, Qt::Horizontal).toString(), m_columnMenu);
        action->setCheckable(true);
        const bool visible = conf ? conf->GetConfValue(StatsColumnKey(n), true).toBool() : true;
        action->setChecked(visible);
        action->setData(n);
        m_columnMenu->addAction(action);
        ui->tableView->setColumnHidden(n, !visible);
        connect(action, &QAction::triggered, m_columnMapper, qOverload<>(&QSignalMapper::map));
        m_columnMapper->setMapping(action, action);
    }
    FillTemplateCombo();
    ui->btnShowHideColumn->setMenu(m_columnMenu);
}

void CStatisticWindow::FillTemplateCombo()
{
    CVeskConf *conf = CVeskConf::Current();
    if (!conf || !conf->currentTemplate)
        return;
    // Refilled for every attachment and every showing, from the template
    // folder as it is then; the template in use stays selected and its
    // factors stay with the model.
    const QSignalBlocker blocker(ui->lstTemplates);
    ui->lstTemplates->clear();
    ui->lstTemplates->addItem(QString());
    ui->lstTemplates->addItems(conf->currentTemplate->HeldTemplates());
    const int current = ui->lstTemplates->findText(m_templateName, Qt::MatchExactly);
    ui->lstTemplates->setCurrentIndex(qMax(current, 0));
}

void CStatisticWindow::showEvent(QShowEvent *event)
{
    FillTemplateCombo();
    ReloadTemplateCorrections();
    QDialog::showEvent(event);
}

void CStatisticWindow::ColumnActionClicked(QObject *object)
{
    auto *action = qobject_cast<QAction *>(object);
    if (!action)
        return;
    const int n = action->data().toInt();
    const bool visible = action->isChecked();
    ui->tableView->setColumnHidden(n, !visible);
    if (CVeskConf *conf = CVeskConf::Current())
        conf->SetValue(StatsColumnKey(n), visible, true);
}

void CStatisticWindow::SetUpChart()
{
    QCustomPlot *plot = ui->plotBox;
    QCPAxis *x = plot->xAxis;
    QCPAxis *y = plot->yAxis;
    CAxisLimiter::Of(x)->setAutomaticTicks(false);
    x->setTickLabelRotation(60);
    x->setTickLength(0, 4);
    x->grid()->setVisible(false);
    x->setSubTicks(false);
    x->setLabel(QString());
    // The rotated labels are measured into the margin already; more blank
    // space below them would come out of the bars' height.
    x->setPadding(5);
    y->setRange(0, 100);
    y->setPadding(5);
    y->setLabel(QString());
    y->ticker()->setTickCount(10);
    y->grid()->setVisible(true);
    y->grid()->setPen(QPen(QColor(0, 0, 0, 25), 0, Qt::SolidLine));
    y->grid()->setSubGridVisible(true);
    y->grid()->setSubGridPen(QPen(QColor(0, 0, 0, 25), 0, Qt::DotLine));
    x->setTickLabelFont(StatsTickFont());
    y->setTickLabelFont(StatsTickFont());
    StyleChartLegend(plot, font());
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    CAxisLimiter::Of(x)->setRangeLimits(QCPRange(-1, 500), QCPRange(0, 50));
    CAxisLimiter::Of(y)->setRangeLimits(QCPRange(0, 500), QCPRange(10, 110));
    plot->replot(QCustomPlot::rpRefreshHint);
}

void CStatisticWindow::KeepRoomForRows()
{
    QTableView *view = ui->tableView;
    const int rows = qMin(m_proxy ? m_proxy->rowCount() : 0, kStatsShownRows);
    const int scrollBar = view->horizontalScrollBar()->sizeHint().height();
    view->setMinimumHeight(2 * view->frameWidth() + view->horizontalHeader()->sizeHint().height()
                           + rows * view->verticalHeader()->defaultSectionSize() + scrollBar);
}

void CStatisticWindow::UpdateView()
{
    m_updatePending = false;
    if (!m_model || !m_proxy)
        return;
    KeepRoomForRows();
    QCustomPlot *plot = ui->plotBox;
    plot->clearPlottables();
    m_bars = nullptr;
    SetUpChart();
    m_bars = new QCPColoredBars(plot->xAxis, plot->yAxis);
    m_bars->setLabelFont(plot->legend->font());
    auto *box = new QCPStatisticalBox(plot->xAxis, plot->yAxis);
    box->setBrush(QBrush(QColor(60, 60, 255, 100), Qt::Dense6Pattern));
    box->setWidth(kStatsBarWidth);
    const bool overall = ui->selOverallPercent->isChecked();

    QVector<double> keys;
    QVector<double> values;
    QVector<QColor> colors;
    QVector<QString> labels;
    const QMap<QString, TypeStats> &sums = m_model->Sums();
    const QMap<QString, TypeStats> &percents = m_model->Percents();
    for (int r = 0; r < m_proxy->rowCount(); ++r) {
        const QString name = m_proxy->index(r, 0).data(Qt::DisplayRole).toString();
        const auto sit = sums.constFind(name);
        if (sit == sums.constEnd())
            continue;
        const TypeStats &s = sit.value();
        const TypeStats p = percents.value(name, TypeStats());
        const double v = overall ? s.overall : p.mean;
        if (s.sum == 0.0 || v == 0.0 || !p.active)
            continue;
        QColor color(Qt::black);
        if (detector) {
            color = QColor(255, 0, 0);
            CMaterial *material = detector->FindMaterialByName(name);
            // As the main window's rows show it: a group in its own colour.
            if (material && m_colorProvider)
                color = MaterialColour::Shown(*material, m_colorProvider,
                                              StatsColourStored(material->id));
        }
        const double key = keys.size();
        keys.append(key);
        values.append(v);
        colors.append(color);
        labels.append(name);
        box->addData(key, p.minimum, qMax(p.mean - p.stdDev, p.minimum), p.mean,
                     qMin(p.mean + p.stdDev, p.maximum), p.maximum);
    }
    m_bars->setWidth(kStatsBarWidth);
    m_bars->setData(keys, values, colors, labels, false);
    CBarLabels::Of(plot)->SetNames(labels, StatsTickFont());
    plot->xAxis->setTickLabels(true);
    plot->xAxis->setRange(-kStatsKeyLead, keys.size());
    plot->replot(QCustomPlot::rpRefreshHint);
}

void CStatisticWindow::onDataChanged(const QModelIndex &, const QModelIndex &)
{
    // A batch job announces every value it adds; one rebuild for all of
    // them, once the event loop runs again, unless UpdateView comes first.
    if (m_updatePending)
        return;
    m_updatePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_updatePending)
                UpdateView();
        },
        Qt::QueuedConnection);
}

void CStatisticWindow::SectionClicked(int)
{
    UpdateView();
}

void CStatisticWindow::StoreTemplateCorrections()
{
    CVeskConf *conf = CVeskConf::Current();
    if (m_templateName.isEmpty() || !conf || !conf->currentTemplate || !m_model)
        return;
    QMap<QString, double> shown;
    m_model->GetCorrections(shown);
    // Only the factors changed here: another window may have written newer
    // ones into the file since they were taken.
    QMap<QString, double> changed;
    for (auto it = shown.constBegin(); it != shown.constEnd(); ++it) {
        const auto taken = m_corrections.constFind(it.key());
        if (taken == m_corrections.constEnd() || taken.value() != it.value())
            changed.insert(it.key(), it.value());
    }
    if (changed.isEmpty())
        return;
    // They wait while the host's work counts with the templates.
    if (templateHost && templateHost->RefuseTemplateChange())
        return;
    // Into the file as it is now; a template that has gone is refused there
    // with words, not brought back.
    // Factors of the file that are not used were told when it was read.
    QMap<QString, double> held;
    conf->currentTemplate->LoadCorrections(m_templateName, held, false);
    for (auto it = changed.constBegin(); it != changed.constEnd(); ++it)
        held.insert(it.key(), it.value());
    if (conf->currentTemplate->SaveCorrections(m_templateName, held))
        m_corrections = shown;
}

void CStatisticWindow::ReloadTemplateCorrections()
{
    CVeskConf *conf = CVeskConf::Current();
    if (m_templateName.isEmpty() || !conf || !conf->currentTemplate)
        return;
    QMap<QString, double> held;
    QStringList unusable;
    if (ui->lstTemplates->currentText() != m_templateName) {
        // Gone while the window was hidden: no template's factors apply.
        m_templateName.clear();
    } else if (!conf->currentTemplate->LoadCorrections(m_templateName, held, true, &unusable)) {
        // A damaged file keeps the factors taken before; nothing is
        // written into it.
        return;
    }
    m_corrections = held;
    if (m_model)
        m_model->SetCorrections(m_corrections, unusable);
}

void CStatisticWindow::TemplateRemoved(const QString &name)
{
    if (name.isEmpty() || name != m_templateName)
        return;
    QMap<QString, double> shown;
    if (m_model)
        m_model->GetCorrections(shown);
    if (m_model && shown != m_corrections) {
        CUiServices::Current().MessageBox(
            QMessageBox::Warning, this, QStringLiteral("WQM"),
            tr("The correction factors set for the template \"%1\" in the statistics window "
               "were not saved: the template was removed.")
                .arg(name),
            QMessageBox::Ok, QMessageBox::Ok);
    }
    m_templateName.clear();
    m_corrections.clear();
    if (m_model)
        m_model->SetCorrections(m_corrections);
    FillTemplateCombo();
}

void CStatisticWindow::TemplateRenamed(const QString &from, const QString &to)
{
    if (from.isEmpty() || from != m_templateName || to.isEmpty())
        return;
    m_templateName = to;
    FillTemplateCombo();
}

void CStatisticWindow::StoreDisplayType()
{
    if (CVeskConf *conf = CVeskConf::Current())
        conf->SetSetting(EKey::StatsDisplayType, ui->selAveragePercent->isChecked() ? 0 : 1);
}

void CStatisticWindow::on_lstTemplates_currentIndexChanged(const QString &text)
{
    StoreTemplateCorrections();
    CVeskConf *conf = CVeskConf::Current();
    if (!conf || !conf->currentTemplate)
        return;
    // The empty entry names no file: no factors.
    m_corrections.clear();
    // A factor the file holds but cannot be used is the operator's to set
    // here, also to the 1 in force.
    QStringList unusable;
    if (!text.isEmpty())
        conf->currentTemplate->LoadCorrections(text, m_corrections, true, &unusable);
    m_templateName = text;
    if (m_model)
        m_model->SetCorrections(m_corrections, unusable);
    ui->tableView->setEnabled(false);
    ui->tableView->setEnabled(true);
}

void CStatisticWindow::on_selAveragePercent_clicked()
{
    on_selOverallPercent_clicked();
}

void CStatisticWindow::on_selOverallPercent_clicked()
{
    UpdateView();
    StoreDisplayType();
}

void CStatisticWindow::on_CStatisticWindow_finished(int)
{
    StoreTemplateCorrections();
    StoreDisplayType();
}

void CStatisticWindow::on_btnPrint_clicked()
{
    Test();
}

void CStatisticWindow::Test()
{
    std::unique_ptr<QPagedPaintDevice> device = CPrinterSource::Current().CreateReportPrinter();
    auto *printer = dynamic_cast<QPrinter *>(device.get());
    std::unique_ptr<QPrinter> ownPrinter;
    if (!printer) {
        ownPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = ownPrinter.get();
    }
    QPrintPreviewDialog preview(printer);
    preview.setObjectName(QStringLiteral("statisticsPreview"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &CStatisticWindow::print);
    CUiServices::Current().Exec(&preview);
}

void CStatisticWindow::PrintFailed(QPrinter *printer, const QString &reason)
{
    const QString target = printer->outputFileName().isEmpty()
                               ? printer->printerName()
                               : QDir::toNativeSeparators(printer->outputFileName());
    CUiServices::Current().MessageBox(
        QMessageBox::Warning, this, QStringLiteral("Print Statistics"),
        QStringLiteral("The statistics were not printed on %1: %2")
            .arg(target.isEmpty() ? QStringLiteral("the printer") : target, reason),
        QMessageBox::Ok, QMessageBox::Ok);
}

void CStatisticWindow::print(QPrinter *printer)
{
    if (!printer)
        return;
    // A file printed into is put in place only when it is whole.
    CPrintFile file(printer);
    QString reason;
    if (!file.Start(&reason)) {
        PrintFailed(printer, reason);
        return;
    }
    QPainter painter;
    if (!painter.begin(printer)) {
        qWarning() << "can't start printer";
        file.Cancel();
        PrintFailed(printer, QStringLiteral("the printer could not be started"));
        return;
    }
    if (!m_proxy || !m_model) {
        painter.end();
        file.Cancel();
        PrintFailed(printer, QStringLiteral("there are no statistics to print"));
        return;
    }
    CTablePrinter table(&painter, printer);
    QVector<int> stretch;
    QVector<QString> headers;
    for (int c = 0; c < m_proxy->columnCount(); ++c) {
        const int s = c < CBatchResultCol::ColumnCount ? kStatsColumnStretch[c] : 0;
        stretch.append(ui->tableView->isColumnHidden(c) ? 0 : s);
        headers.append(m_model->headerData(c, Qt::Horizontal).toString());
    }
    g_statsPageCounter = 1;
    table.SetPagePrepare(this);
    const double scale = StatsPageScale(printer);
    const int side = StatsScaled(kStatsPageSide, scale);
    // The page number stands in the bottom margin, below the table.
    table.SetPageMargin(side, side, StatsScaled(50, scale), StatsScaled(kStatsPageBottom, scale),
                        StatsScaled(580, scale));
    // As much room left as right of a cell's text: thirteen columns leave
    // little to spare.
    table.SetCellMargin(StatsScaled(5, scale), StatsScaled(5, scale), StatsScaled(5, scale),
                        StatsScaled(5, scale));
    table.SetMaxRowHeight(StatsScaled(1000, scale));
    QPen rule = painter.pen();
    rule.setWidthF(qMax(1.0, rule.widthF()) * scale);
    table.SetPen(rule);
    // Thirteen columns share the page's width; where their words do not fit
    // at 8 points, the table printer makes the font smaller.
    QFont tableFont = painter.font();
    tableFont.setPointSizeF(8);
    table.SetHeadersFont(tableFont);
    table.SetContentFont(tableFont);
    StatsPrintModel shown(ui->tableView);
    shown.setSourceModel(m_proxy);
    if (!table.PrintTable(&shown, stretch, headers)) {
        qWarning() << table.LastError();
        painter.end();
        file.Cancel();
        PrintFailed(printer, table.LastError());
        return;
    }
    const bool ended = painter.end();
    if (!file.Finish(ended, &reason))
        PrintFailed(printer, reason);
}

void CStatisticWindow::PreparePage(QPainter *painter)
{
    painter->setPen(QPen(QBrush(Qt::black), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const double scale = StatsPageScale(painter->device());
    const double side = kStatsPageSide * scale;
    // Pictures get device pixels up to four times the page's, so a fine
    // printer prints them sharp without huge files.
    const double fine = qBound(1.0, scale, 4.0);
    if (g_statsPageCounter == 1) {
        QImage logo(logoPath.isEmpty() ? QStringLiteral(":/img/logo") : logoPath);
        if (logo.isNull()) {
            qWarning() << "statistics logo not readable:" << logoPath;
        } else {
            QSizeF size(50.0 * logo.width() / logo.height(), 50.0);
            if (size.width() > 1500)
                size = QSizeF(1500, 1500.0 * logo.height() / logo.width());
            logo = logo.scaled((size * fine).toSize().expandedTo(QSize(1, 1)),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const QSizeF onPage = size * scale;
            painter->drawImage(
                QRectF(QPointF(painter->viewport().width() - side - onPage.width(), 0), onPage),
                logo);
        }
        // The chart takes 700 x 525 page pixels. A recorded picture would
        // scale its fonts to the printer's resolution and spill over the
        // table, so it is drawn into an image.
        QImage chart(QSize(int(700 * fine), int(525 * fine)), QImage::Format_ARGB32_Premultiplied);
        chart.fill(Qt::white);
        {
            // The names shortened for the printed chart's height; the
            // window's chart gets its own back with the replot.
            CBarLabels::Of(ui->plotBox)->Fit(QSize(700, 525));
            QCPPainter chartPainter(&chart);
            chartPainter.scale(fine, fine);
            ui->plotBox->toPainter(&chartPainter, 700, 525);
        }
        ui->plotBox->replot(QCustomPlot::rpRefreshHint);
        painter->drawImage(QRectF(side, 50 * scale, 700 * scale, 525 * scale), chart);
    }
    // In the window's font on every page, whatever font the table left.
    painter->setFont(font());
    painter->drawText(QPointF(side, painter->viewport().height() - 10 * scale),
                      QStringLiteral("Page %1").arg(g_statsPageCounter));
    ++g_statsPageCounter;
}
