/*
 * Presets five spin boxes from a given time and, on OK, passes their content as one text to
 * CHardwareCtl. The constructor connects the signals before it fills the fields, and m_ready holds
 * back the beeps until it is done. After that each change of a spin box and each click on OK or
 * ESC beeps. OK closes the dialog only when the fields name a real day. The combo boxes are
 * reached through getter and setter pairs that translate between item text and number.
 */
#include "dialogs/setdatetimedlg.h"
#include "dialogs/setdatetimedlg_form.h"

#include "dialogs/beeper.h"
#include "hardware/hardwarectl.h"

#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The decimal value of a combo box item; "none" reads as 0.
int DateTimeComboValue(const QComboBox *box)
{
    return box->currentText().toInt();
}

// Looks for the item whose whole text is the number, since 5 is also a part of "15". A value
// without such an item changes nothing: 7 leaves the warm-up box as it was.
void DateTimeComboSelect(QComboBox *box, int value)
{
    const int index = box->findText(QString::number(value), Qt::MatchExactly);
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

CSetDateTimeDlg::CSetDateTimeDlg(QWidget *parent, CBeeper *beeper, const QDateTime &now)
    : QDialog(parent)
    , m_beeper(beeper)
    , ui(std::make_unique<Ui::CSetDateTimeDlg>())
{
    // The form's setupUi connects no slots by name, so the connections below are the only ones.
    // Connecting by name as well would run each slot twice.
    ui->setupUi(this);
    // ESC rejects first, then its slot beeps.
    connect(ui->btnESC, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnOk, &QPushButton::clicked, this, &CSetDateTimeDlg::on_btnOk_clicked);
    connect(ui->btnESC, &QPushButton::clicked, this, &CSetDateTimeDlg::on_btnESC_clicked);
    // The signal carries the number but the slot takes the text, hence the lambda.
    connect(ui->date_Day, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int) { on_date_Day_valueChanged(ui->date_Day->text()); });
    connect(ui->date_Month, qOverload<int>(&QSpinBox::valueChanged), this,
            &CSetDateTimeDlg::on_date_Month_valueChanged);
    connect(ui->dateYear, qOverload<int>(&QSpinBox::valueChanged), this,
            &CSetDateTimeDlg::on_dateYear_valueChanged);
    connect(ui->time_Hour, qOverload<int>(&QSpinBox::valueChanged), this,
            &CSetDateTimeDlg::on_time_Hour_valueChanged);
    connect(ui->time_Minute, qOverload<int>(&QSpinBox::valueChanged), this,
            &CSetDateTimeDlg::on_time_Minute_valueChanged);

    const QDate date = now.date();
    // The box limits the year to 2014..2080, so a clock that stands at 1970 is shown as 2014.
    // These calls may already run the change slots, which stay silent while m_ready is false.
    ui->dateYear->setValue(date.year());
    ui->date_Month->setValue(date.month());
    ui->date_Day->setValue(date.day());
    const QTime time = now.time();
    ui->time_Hour->setValue(time.hour());
    ui->time_Minute->setValue(time.minute());
    m_ready = true;
}

// Defined here because the unique_ptr needs the complete form type to delete it; the header only
// declares that type.
CSetDateTimeDlg::~CSetDateTimeDlg() = default;

void CSetDateTimeDlg::SetWarmUpTime(int value)
{
    DateTimeComboSelect(ui->cboWarmup, value);
}

int CSetDateTimeDlg::GetWarmUpTime() const
{
    return DateTimeComboValue(ui->cboWarmup);
}

void CSetDateTimeDlg::SetPowerOffTime(int value)
{
    DateTimeComboSelect(ui->cboPowerOffTime, value);
}

int CSetDateTimeDlg::GetPowerOffTime() const
{
    return DateTimeComboValue(ui->cboPowerOffTime);
}

void CSetDateTimeDlg::SetLaserBlink(int value)
{
    DateTimeComboSelect(ui->cboLaser, value);
}

int CSetDateTimeDlg::GetLaserBlink() const
{
    return DateTimeComboValue(ui->cboLaser);
}

// Each arg call fills the lowest marker still open, so the calls must keep the order year, month,
// day, hour, minute. Seconds are not part of the text.
QString CSetDateTimeDlg::DateTimeText() const
{
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(ui->dateYear->value())
        .arg(ui->date_Month->value())
        .arg(ui->date_Day->value())
        .arg(ui->time_Hour->value())
        .arg(ui->time_Minute->value());
}

// Only the date needs a check: the ranges of the hour and minute boxes admit no wrong time. 29
// February passes for 2016 and fails for 2015.
bool CSetDateTimeDlg::FieldsValid() const
{
    return QDate::isValid(ui->dateYear->value(), ui->date_Month->value(), ui->date_Day->value());
}

void CSetDateTimeDlg::on_btnOk_clicked()
{
    Beep();
    // The day field allows 31 in every month; a day the calendar lacks is
    // refused here rather than handed to the clock commands, and the
    // operator corrects it in the open dialog.
    if (!FieldsValid())
        return;
    CHardwareCtl().SetDateTime(DateTimeText());
    accept();
}

// Closing is not done here but by the separate connection to reject in the constructor.
void CSetDateTimeDlg::on_btnESC_clicked()
{
    Beep();
}

void CSetDateTimeDlg::on_date_Day_valueChanged(const QString &)
{
    Beep();
}

void CSetDateTimeDlg::on_date_Month_valueChanged(int)
{
    Beep();
}

void CSetDateTimeDlg::on_dateYear_valueChanged(int)
{
    Beep();
}

void CSetDateTimeDlg::on_time_Hour_valueChanged(int)
{
    Beep();
}

void CSetDateTimeDlg::on_time_Minute_valueChanged(int)
{
    Beep();
}

// Without a beeper the dialog works silently.
void CSetDateTimeDlg::Beep()
{
    if (m_beeper && m_ready)
        m_beeper->Beep(0);
}
