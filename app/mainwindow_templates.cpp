// Measurement templates in the window: the template combo box, adding,
// editing and removing templates, the working scan settings a template
// sets and their copy per detector, and the scan count.
#include "app/mainwindow.h"

#include "core/settingskeys.h"
#include "dialogs/messagebox.h"
#include "dialogs/uiservices.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

// Names wider than this many average characters are cut in the tool bar and
// shown whole in the tool tip.
constexpr int kMaxNameChars = 40;
// The box never gets narrower than this many, so that an empty or short
// list still looks like a box to choose from.
constexpr int kMinNameChars = 8;

QStyleOptionComboBox ComboOption(const QComboBox *combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.currentText = combo->currentText();
    return option;
}

// The room the style leaves for the name in a box of the given width.
int LabelWidth(const QComboBox *combo, int width)
{
    QStyleOptionComboBox option = ComboOption(combo);
    option.rect = QRect(0, 0, width, qMax(combo->height(), combo->fontMetrics().height()));
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, combo);
    // The label is drawn one pixel in from either side of the field.
    return field.width() - 2;
}

// The whole name in the tool tip when the box cuts it.
void UpdateTemplateComboTip(QComboBox *combo)
{
    const QString name = combo->currentText();
    const bool cut =
        combo->fontMetrics().horizontalAdvance(name) > LabelWidth(combo, combo->width());
    combo->setToolTip(cut ? name : QString());
}

// Wide enough for the longest name up to the limit. The width comes from
// the style, as the box's own size hint does, then grows by whatever the
// style's label field still lacks.
void FitTemplateCombo(QComboBox *combo)
{
    const QFontMetrics metrics = combo->fontMetrics();
    const int cap = kMaxNameChars * metrics.averageCharWidth();
    int longest = kMinNameChars * metrics.averageCharWidth();
    for (int i = 0; i < combo->count(); ++i) {
        const QString name = combo->itemText(i);
        const int width = metrics.horizontalAdvance(name);
        longest = qMax(longest, width);
        // The open list cuts such names as well.
        combo->setItemData(i, width > cap ? QVariant(name) : QVariant(), Qt::ToolTipRole);
    }
    const int text = qMin(longest, cap);
    const QStyleOptionComboBox option = ComboOption(combo);
    int width =
        combo->style()
            ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(text, metrics.height()), combo)
            .width();
    width += qMax(0, text - LabelWidth(combo, width));
    combo->setFixedWidth(width);
    UpdateTemplateComboTip(combo);
}

// Fits the box again when its font or style changes (the application's
// style sheet comes and goes with the layout).
class CTemplateComboFit : public QObject
{
public:
    explicit CTemplateComboFit(QComboBox *combo)
        : QObject(combo)
        , m_combo(combo)
    {
        combo->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_combo && !m_fitting
            && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
            m_fitting = true;
            FitTemplateCombo(m_combo);
            m_fitting = false;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QComboBox *m_combo;
    bool m_fitting = false;
};

} // namespace

QString MainWindow::TemplateFolder()
{
    return DataFolder() + QStringLiteral("/templates");
}

QString MainWindow::BatchFolder()
{
    return DataFolder() + QStringLiteral("/batch");
}

void MainWindow::SetupTemplateCombo()
{
    QToolBar *bar = ui->MeasureTemplateToolbar;
    QComboBox *combo = m_templateCombo.get();
    if (combo->parentWidget() == bar)
        return;
    bar->insertWidget(ui->actionAdd_Measurement_Template,
                      new QLabel(QStringLiteral("Measurement: "), bar));
    bar->insertWidget(ui->actionAdd_Measurement_Template, combo);
    connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &MainWindow::MeasurementTemplate_currentIndexChanged, Qt::UniqueConnection);
    new CTemplateComboFit(combo);
    FitTemplateCombo(combo);
    bar->show();
}

void MainWindow::FillTemplateList(const QString &name)
{
    QComboBox *combo = m_templateCombo.get();
    const QString keep = name.isEmpty() ? combo->currentText() : name;
    QStringList nets{QString()};
    for (const CDetectorDef *def : m_detector.Detectors())
        nets.append(def->displayName.isEmpty() ? def->name : def->displayName);
    QDir().mkpath(TemplateFolder());
    // A new template's name is chosen clear of the names batches hold.
    m_template.SetBatchFolder(BatchFolder());
    {
        // Refilling passes through an empty list and "Default"; only the
        // template finally selected is loaded and remembered.
        const QSignalBlocker blocker(combo);
        m_template.FillTemplateList(TemplateFolder(), combo, nets);
        combo->setCurrentIndex(-1);
    }
    FitTemplateCombo(combo);
    int index = combo->findText(keep);
    if (index < 0 && combo->count() > 0)
        index = 0;
    combo->setCurrentIndex(index);
}

void MainWindow::MeasurementTemplate_currentIndexChanged(int)
{
    if (!m_batchPicksTemplate && CountingNow()) {
        // A run or a job is evaluated with its own template's settings
        // throughout, and its colours go into its own file: the list keeps
        // showing it.
        {
            const QSignalBlocker blocker(m_templateCombo.get());
            m_templateCombo->setCurrentText(m_templateShown);
        }
        Refused(ERefuse::Counting, tr("changing the templates"));
        return;
    }
    UpdateTemplateComboTip(m_templateCombo.get());
    const QString name = m_templateCombo->currentText();
    if (!m_template.Load(name) && QFileInfo(m_template.FilePath(name)).isFile()) {
        // A damaged file is refused whole; the values in force stay.
        ShowStatusMessage(tr("The template \"%1\" could not be read; the previous values "
                             "stay in force.")
                              .arg(name),
                          5000);
    }
    ApplyTemplate();
    m_templateShown = name;
    // The operator's own pick outside a run gives the rows on show its
    // colours; a batch's pick is for its next job, whose rows are to come.
    if (!m_batchPicksTemplate)
        m_shown.SetTemplate(m_template.Name());
    m_conf.SetSetting(EKey::LastTemplate, name);
}

bool MainWindow::SelectedTemplateInForce(bool repairing)
{
    // The list may name a template whose file went, or was damaged, after
    // the list was filled: the record then keeps the values before it, and
    // what is measured or edited under the name would be another's.
    const QString name = m_templateCombo->currentText();
    if (m_template.Name() == name)
        return true;
    if (m_template.Load(name)) {
        ApplyTemplate();
        m_templateShown = name;
        if (!m_batchPicksTemplate)
            m_shown.SetTemplate(name);
        return true;
    }
    // A damaged file is the operator's to repair in the editor or replace.
    const bool damaged = QFileInfo(m_template.FilePath(name)).isFile();
    if (damaged && repairing)
        return true;
    ShowWarningBox(this, QString(),
                   damaged ? tr("The template \"%1\" could not be read: the measurement was not "
                                "started.")
                                 .arg(name)
                           : QStringLiteral("Template entry not found: ") + name,
                   QMessageBox::Ok);
    return false;
}

void MainWindow::ApplyTemplate()
{
    const CMeasurementTemplate &t = m_template;
    SetScanSettings(t.scanValidation, t.lowLightLimit, t.highLightLimit, t.lightDistance,
                    t.signalQuality, t.useSignalQuality);
    m_scan.speed = t.scanSpeed;
    m_scan.xStep = t.scanlineStepX;
    m_scan.areaWidth = t.endPositionX - t.startPositionX;
    m_scan.areaHeight = t.endPositionY - t.startPositionY;
    SetInfoText(21, QString::number(m_scan.lightDistance), true, 0);
}

void MainWindow::on_actionAdd_Measurement_Template_triggered()
{
    // A batch's jobs load the record and the files: nothing of them may
    // change under it.
    if (Refused(ERefuse::Counting, tr("changing the templates")))
        return;
    // The record is the selected template's, which the next start sends and
    // a run begun while the editor is open names its colours by: the new
    // template is made in a copy until it is written.
    CMeasurementTemplate t = m_template;
    // Its colours come along; the selected template's correction factors,
    // which the editor does not show, do not.
    t.ForgetCorrections();
    t.scanValidation = m_conf.IntSetting(EKey::ScanValidation);
    t.lowLightLimit = m_conf.IntSetting(EKey::LowLightLimit);
    t.highLightLimit = m_conf.IntSetting(EKey::OverflowLimit);
    t.lightDistance = m_conf.IntSetting(EKey::LightDifference);
    t.signalQuality = m_conf.IntSetting(EKey::SignalQuality);
    t.useSignalQuality = m_conf.IntSetting(EKey::UseQuality);
    t.scanSpeed = m_conf.IntSetting(EKey::ScanSpeed);
    t.recalPositionX = m_conf.IntSetting(EKey::RecalPositionMmX);
    t.recalPositionY = m_conf.IntSetting(EKey::RecalPositionMmY);
    t.startPositionX = m_conf.IntSetting(EKey::StartPositionMmX);
    t.startPositionY = m_conf.IntSetting(EKey::StartPositionMmY);
    t.endPositionX = m_conf.IntSetting(EKey::EndPositionMmX);
    t.endPositionY = m_conf.IntSetting(EKey::EndPositionMmY);
    t.scanlineStepX = m_conf.IntSetting(EKey::ScanLinestepX);
    QString name = t.NewTemplateName();
    if (name.isEmpty()) {
        ShowInformationBox(this, QStringLiteral("WQM"),
                           tr("No free template name is left; remove a template first."),
                           QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    // A run begun while the editor was open is refused by Edit before the
    // file is written (RefuseTemplateChange).
    if (!t.Edit(name, this, this))
        return;
    m_template = t;
    // Selecting the new entry loads what Edit saved and names the record; a
    // template it replaced keeps its one entry.
    QComboBox *combo = m_templateCombo.get();
    int index = combo->findText(name);
    if (index < 0) {
        combo->addItem(name);
        FitTemplateCombo(combo);
        index = combo->count() - 1;
    }
    if (combo->currentIndex() == index)
        MeasurementTemplate_currentIndexChanged(index);
    else
        combo->setCurrentIndex(index);
    ApplyTemplate();
}

void MainWindow::on_actionRemove_Measurement_Template_triggered()
{
    QComboBox *combo = m_templateCombo.get();
    const QString name = combo->currentText();
    if (combo->count() == 0 || name == QLatin1String("Default")
        || Refused(ERefuse::Counting, tr("changing the templates")))
        return;
    if (ShowQuestionBox(this, QStringLiteral("WQM"),
                        QStringLiteral("Are you sure to delete the template ") + name
                            + QStringLiteral("?"),
                        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
            != QMessageBox::Ok
        || Refused(ERefuse::Counting, tr("changing the templates")))
        return;
    m_template.Remove(name);
    // Factors set for it in the statistics window must not land in a
    // template that takes its name later.
    m_statistics->TemplateRemoved(name);
    combo->removeItem(combo->currentIndex());
    FitTemplateCombo(combo);
    combo->setCurrentIndex(combo->findText(QStringLiteral("Default")));
}

void MainWindow::on_actionMeasureSettings_triggered()
{
    if (Refused(ERefuse::Counting, tr("changing the templates")))
        return;
    const QString before = m_templateCombo->currentText();
    // A listed template whose file has gone would be saved under its name
    // with the values before it; a damaged one is repaired by saving it.
    if (!SelectedTemplateInForce(true))
        return;
    // A run begun while the editor was open counts with the values in
    // force, so the edit is made in a copy: Edit asks RefuseTemplateChange
    // before it writes, and a refused or failed edit leaves the record as
    // it was.
    CMeasurementTemplate edited = m_template;
    QString name = before;
    if (!edited.Edit(name, this, this))
        return;
    m_template = edited;
    if (name != before) {
        m_statistics->TemplateRenamed(before, name);
        FillTemplateList(name);
    } else if (m_template.Name() != name) {
        SelectedTemplateInForce(); // a repaired file is whole again: it names the record
    }
    ApplyTemplate();
    SaveScanSettings(true);
    ReevaluateSpectra();
}

void MainWindow::SaveScanSettings(bool store)
{
    if (!store)
        return;
    const QString prefix =
        m_currentDetector && !m_currentDetector->GetDetectorName().isEmpty()
            ? QStringLiteral("net-") + m_currentDetector->GetDetectorName() + QLatin1Char('/')
            : QStringLiteral("net-default/");
    m_conf.SetValue(prefix + QStringLiteral("scan_validation"), m_scan.validation, false);
    m_conf.SetValue(prefix + QStringLiteral("scan_speed"), m_scan.speed, false);
    m_conf.SetValue(prefix + QStringLiteral("low_light_limit"), m_scan.lowLightLimit, false);
    m_conf.SetValue(prefix + QStringLiteral("light_distance"), m_scan.lightDistance, false);
    m_conf.SetValue(prefix + QStringLiteral("high_light_limit"), m_scan.highLightLimit, false);
    m_conf.SetValue(prefix + QStringLiteral("signal_quality"), m_scan.signalQuality, false);
    m_conf.SetValue(prefix + QStringLiteral("use_signal_quality"), m_scan.useSignalQuality, true);
}

void MainWindow::SetScanCount(unsigned count, bool show)
{
    m_measureCount = int(count);
    m_conf.SetSetting(EKey::MeasureCount, int(count));
    if (show)
        SetInfoText(9, QStringLiteral("Scan %1").arg(count), true, 2000);
}

bool MainWindow::RefuseTemplateChange()
{
    return Refused(ERefuse::Counting, tr("changing the templates"));
}

QString MainWindow::TemplateAutoNet()
{
    return m_template.autoNet;
}

CTemplateEditorHost::SLimits MainWindow::TableLimits()
{
    SLimits limits;
    limits.minX = m_conf.IntSetting(EKey::MinMmX);
    limits.maxX = m_conf.IntSetting(EKey::MaxMmX);
    limits.minY = m_conf.IntSetting(EKey::MinMmY);
    limits.maxY = m_conf.IntSetting(EKey::MaxMmY);
    return limits;
}

CTemplateEditorHost::SPosition MainWindow::LastTablePosition() const
{
    const SScannerPositions &p = m_scannerPositions;
    SPosition position;
    position.x1 = p.x1;
    position.y1 = p.y1;
    position.x2 = p.x2;
    position.y2 = p.y2;
    position.second = p.second;
    return position;
}
