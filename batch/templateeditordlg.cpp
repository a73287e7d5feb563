#include "batch/templateeditordlg.h"

#include "batch/settingsfiles.h"
#include "batch/templatehost.h"
#include "dialogs/messagebox.h"

#include "ui_templateeditordlg.h"

#include <QLineEdit>
#include <QtMath>

namespace {

// A device position far outside the table (or not a number at all) must not
// overflow the conversion; the spin boxes clamp it anyway.
int EditorWholeMm(double mm)
{
    if (!qIsFinite(mm))
        return 0;
    return static_cast<int>(qBound(-1.0e6, mm, 1.0e6));
}

// A label's text as a field name: "Start Position [mm]:" gives
// "Start Position [mm]".
QString EditorFieldName(const QLabel *label)
{
    QString name = label->text().trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name;
}

} // namespace

QSettingsDlgPaldDesktop::QSettingsDlgPaldDesktop(const QString &initialName, QWidget *parent,
                                                 CTemplateEditorHost *host)
    : QDialog(parent)
    , m_host(host)
    , m_initialName(initialName)
    , ui(std::make_unique<Ui::QSettingsDlgPaldDesktop>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    // A spin box puts its value back by itself when it is left or takes
    // Enter, before OK is handled: remember what the operator typed there.
    for (QSpinBox *spin : findChildren<QSpinBox *>()) {
        connect(spin->findChild<QLineEdit *>(), &QLineEdit::textEdited, this, [this, spin] {
            if (spin->hasAcceptableInput())
                m_unfinishedEdits.remove(spin);
            else
                m_unfinishedEdits.insert(spin, spin->value());
        });
        // Another value since (a step, a position button) is one it shows.
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, spin](int value) {
            const auto edit = m_unfinishedEdits.constFind(spin);
            if (edit != m_unfinishedEdits.constEnd() && edit.value() != value)
                m_unfinishedEdits.remove(spin);
        });
    }
}

QSettingsDlgPaldDesktop::~QSettingsDlgPaldDesktop() = default;

void QSettingsDlgPaldDesktop::SetNetList(const QStringList &nets)
{
    ui->autoNetList->addItems(nets);
}

void QSettingsDlgPaldDesktop::LoadValues()
{
    ui->spin_scan_validation->setValue(scanValidation);
    ui->spin_low_light_limit->setValue(lowLightLimit);
    ui->spin_light_diff->setValue(lightDistance);
    ui->spin_high_light_limit->setValue(highLightLimit);
    ui->spin_high_light_quality->setValue(signalQuality);
    ui->spin_scanning_speed->setValue(scanSpeed);
    ui->spin_recal_position_x->setValue(recalPositionX);
    ui->spin_recal_position_y->setValue(recalPositionY);
    ui->spin_start_position_x->setValue(startPositionX);
    ui->spin_start_position_y->setValue(startPositionY);
    ui->spin_end_position_x->setValue(endPositionX);
    ui->spin_end_position_y->setValue(endPositionY);
    ui->spin_scan_linestep_x->setValue(scanlineStepX);

    ui->sq_ignore->setChecked(useSignalQuality == 0);
    ui->sq_valid->setChecked(useSignalQuality == 1);
    ui->sq_max->setChecked(useSignalQuality == 2);

    ui->templateName->setText(m_initialName);
    const int net = ui->autoNetList->findText(autoNet, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (net >= 0)
        ui->autoNetList->setCurrentIndex(net);

    const CTemplateEditorHost::SLimits limits =
        m_host ? m_host->TableLimits() : CTemplateEditorHost::SLimits();
    QSpinBox *const xs[] = {ui->spin_start_position_x, ui->spin_end_position_x,
                            ui->spin_recal_position_x};
    QSpinBox *const ys[] = {ui->spin_start_position_y, ui->spin_end_position_y,
                            ui->spin_recal_position_y};
    for (int i = 0; i < 3; ++i) {
        xs[i]->setMinimum(limits.minX);
        xs[i]->setMaximum(limits.maxX);
        ys[i]->setMinimum(limits.minY);
        ys[i]->setMaximum(limits.maxY);
    }
}

void QSettingsDlgPaldDesktop::GetDevicePosition(int &x, int &y) const
{
    x = 0;
    y = 0;
    if (!m_host)
        return;
    const CTemplateEditorHost::SPosition p = m_host->LastTablePosition();
    x = EditorWholeMm(p.second ? p.x2 : p.x1);
    y = EditorWholeMm(p.second ? p.y2 : p.y1);
}

bool QSettingsDlgPaldDesktop::RefuseUnfinishedNumber()
{
    // A spin box whose text is no value yet ("1" on the way to "10", a lone
    // "-", nothing) keeps its last value but shows the text until it is
    // left; taken as it is, the template would get a value it never showed.
    // Left (by the press on OK) or ended with Enter, it shows its last value
    // again, but the operator was not told that the typed one was not taken.
    const struct
    {
        QSpinBox *spin;
        QLabel *row;
        QLabel *axis; // "X:" or "Y:" of a position, else null
    } fields[] = {
        {ui->spin_light_diff, ui->label_2, nullptr},
        {ui->spin_scan_validation, ui->label_3, nullptr},
        {ui->spin_high_light_quality, ui->label_6, nullptr},
        {ui->spin_high_light_limit, ui->label_5, nullptr},
        {ui->spin_low_light_limit, ui->label_4, nullptr},
        {ui->spin_scan_linestep_x, ui->label_8, nullptr},
        {ui->spin_scanning_speed, ui->label_7, nullptr},
        {ui->spin_recal_position_x, ui->label_9, ui->label},
        {ui->spin_recal_position_y, ui->label_9, ui->label_11},
        {ui->spin_start_position_x, ui->label_10, ui->label_12},
        {ui->spin_start_position_y, ui->label_10, ui->label_13},
        {ui->spin_end_position_x, ui->label_14, ui->label_15},
        {ui->spin_end_position_y, ui->label_14, ui->label_16},
    };
    for (const auto &field : fields) {
        if (field.spin->hasAcceptableInput() && !m_unfinishedEdits.contains(field.spin))
            continue;
        QString name = EditorFieldName(field.row);
        if (field.axis)
            name += QLatin1Char(' ') + EditorFieldName(field.axis);
        ShowInformationBox(this, windowTitle(),
                           tr("Please enter a value from %1 to %2 for \"%3\"!")
                               .arg(QString::number(field.spin->minimum()),
                                    QString::number(field.spin->maximum()), name),
                           QMessageBox::Ok);
        // Told once: a field that shows its value in force is taken next time.
        if (field.spin->hasAcceptableInput())
            m_unfinishedEdits.remove(field.spin);
        field.spin->setFocus();
        field.spin->selectAll();
        return true;
    }
    return false;
}

bool QSettingsDlgPaldDesktop::RefuseBackwardArea()
{
    // Each spin box keeps to the table on its own, so a start beyond the end
    // (typed, fetched from the device or clamped from the file) passes them.
    const struct
    {
        QSpinBox *start, *end;
        QLabel *startAxis, *endAxis;
    } axes[] = {
        {ui->spin_start_position_x, ui->spin_end_position_x, ui->label_12, ui->label_15},
        {ui->spin_start_position_y, ui->spin_end_position_y, ui->label_13, ui->label_16},
    };
    for (const auto &axis : axes) {
        if (axis.start->value() <= axis.end->value())
            continue;
        const QString start =
            EditorFieldName(ui->label_10) + QLatin1Char(' ') + EditorFieldName(axis.startAxis);
        const QString end =
            EditorFieldName(ui->label_14) + QLatin1Char(' ') + EditorFieldName(axis.endAxis);
        ShowInformationBox(this, windowTitle(),
                           tr("The scan area ends before it starts: \"%1\" %2 lies beyond "
                              "\"%3\" %4.\nPlease enter a start that is not beyond the end!")
                               .arg(start, QString::number(axis.start->value()), end,
                                    QString::number(axis.end->value())),
                           QMessageBox::Ok);
        axis.start->setFocus();
        axis.start->selectAll();
        return true;
    }
    return false;
}

void QSettingsDlgPaldDesktop::accept()
{
    if (RefuseUnfinishedNumber() || RefuseBackwardArea())
        return;
    // The typed name is used only when an existing template other than
    // "Default" is edited; there it becomes a file name in the folder.
    const bool nameUsed = !m_initialName.isEmpty() && m_initialName != QLatin1String("Default");
    if (nameUsed && !IsSafeEntryName(ui->templateName->text())) {
        ShowInformationBox(this, windowTitle(),
                           QStringLiteral("Please enter a valid template name!\nA name must not "
                                          "be empty and must not contain \"/\" or \"\\\"."),
                           QMessageBox::Ok);
        ui->templateName->setFocus();
        return;
    }
    // The list holds "Default" once, whatever the letter case of a file's
    // name: a template named so would be hidden behind it.
    const QString typed = ui->templateName->text();
    if (nameUsed && typed != QLatin1String("Default")
        && typed.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0) {
        ShowInformationBox(this, windowTitle(),
                           QStringLiteral("Please enter a valid template name!\n\"%1\" "
                                          "differs from \"Default\" only in letter case: the "
                                          "template list could not show it.")
                               .arg(typed),
                           QMessageBox::Ok);
        ui->templateName->setFocus();
        return;
    }
    if (nameUsed && typed != m_initialName && nameCheck) {
        const QString refusal = nameCheck(typed);
        if (!refusal.isEmpty()) {
            ShowWarningBox(this, windowTitle(), refusal, QMessageBox::Ok);
            ui->templateName->setFocus();
            return;
        }
    }
    QDialog::accept();
}

void QSettingsDlgPaldDesktop::on_buttonBox_accepted()
{
    // Runs after accept(); a refused name left the dialog open and the
    // values as the caller set them.
    if (result() != QDialog::Accepted)
        return;
    scanValidation = ui->spin_scan_validation->value();
    lowLightLimit = ui->spin_low_light_limit->value();
    lightDistance = ui->spin_light_diff->value();
    highLightLimit = ui->spin_high_light_limit->value();
    signalQuality = ui->spin_high_light_quality->value();
    scanSpeed = ui->spin_scanning_speed->value();
    recalPositionX = ui->spin_recal_position_x->value();
    recalPositionY = ui->spin_recal_position_y->value();
    startPositionX = ui->spin_start_position_x->value();
    startPositionY = ui->spin_start_position_y->value();
    endPositionX = ui->spin_end_position_x->value();
    endPositionY = ui->spin_end_position_y->value();
    scanlineStepX = ui->spin_scan_linestep_x->value();

    if (ui->sq_ignore->isChecked())
        useSignalQuality = 0;
    else if (ui->sq_valid->isChecked())
        useSignalQuality = 1;
    else if (ui->sq_max->isChecked())
        useSignalQuality = 2;

    templateName = ui->templateName->text();
    autoNet = ui->autoNetList->currentText();
}

void QSettingsDlgPaldDesktop::on_btnGetRecalPos_clicked()
{
    int x, y;
    GetDevicePosition(x, y);
    ui->spin_recal_position_x->setValue(x);
    ui->spin_recal_position_y->setValue(y);
}

void QSettingsDlgPaldDesktop::on_btnGetStartPos_clicked()
{
    int x, y;
    GetDevicePosition(x, y);
    ui->spin_start_position_x->setValue(x);
    ui->spin_start_position_y->setValue(y);
}

void QSettingsDlgPaldDesktop::on_btnGetStopPos_clicked()
{
    int x, y;
    GetDevicePosition(x, y);
    ui->spin_end_position_x->setValue(x);
    ui->spin_end_position_y->setValue(y);
}
