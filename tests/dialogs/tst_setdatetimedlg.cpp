// The date and time dialog: silent preset from the clock, the commands of
// OK as the recording runner sees them (nothing ever runs), the refusal of a
// day the calendar lacks, the ways out that run nothing, and the accessors
// of the three combo boxes.
#include "dialogs/setdatetimedlg.h"
#include "dialogs/setdatetimedlg_form.h"
#include "tests/support/scopedrunner.h"
#include "tests/support/widgets/modaldriver.h"
#include "tests/support/widgets/recordingbeeper.h"

#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <functional>

namespace ZERAK_TEST_UNIT {

namespace {

// The rows fill this by position and all five members are int, so a changed order would still
// compile and silently mix up the values.
struct SFields
{
    int year, month, day, hour, minute;
};

// Reads the spin boxes themselves, so a value the form has clamped is returned as clamped and not
// as it was set.
SFields Shown(const CSetDateTimeDlg &dlg)
{
    const auto *f = dlg.Form();
    return {f->dateYear->value(), f->date_Month->value(), f->date_Day->value(),
            f->time_Hour->value(), f->time_Minute->value()};
}

// The day box takes 31 in every month, so month and day can be set in any order without one
// cutting down the other. Each box that changes beeps, which is why callers that count beeps clear
// the record afterwards.
void SetFields(CSetDateTimeDlg &dlg, const SFields &v)
{
    auto *f = dlg.Form();
    f->dateYear->setValue(v.year);
    f->date_Month->setValue(v.month);
    f->date_Day->setValue(v.day);
    f->time_Hour->setValue(v.hour);
    f->time_Minute->setValue(v.minute);
}

// What the runner must have recorded after one successful OK. The order matters: date sets the
// system clock first, -w then copies that time to each of the two hardware clocks, and -s finally
// reads the hardware clock back into the system. Writing before date had run would store the old
// time.
QStringList ClockSequence(const QString &date)
{
    return {"execute: date --set \"" + date + "\"", "execute: /sbin/hwclock -w -f /dev/rtc1",
            "execute: /sbin/hwclock -w -f /dev/rtc0", "execute: /sbin/hwclock -s"};
}

} // namespace

} // namespace ZERAK_TEST_UNIT
// The macro specialises a Qt template and must stand at global scope, ahead of the first addColumn
// or QFETCH with this type. That is why the namespace is closed and opened again around it.
Q_DECLARE_METATYPE(ZERAK_TEST_UNIT::SFields)
namespace ZERAK_TEST_UNIT {

using ComboSet = void (CSetDateTimeDlg::*)(int);
using ComboGet = int (CSetDateTimeDlg::*)() const;

} // namespace ZERAK_TEST_UNIT
// The aliases give the member pointer types a plain name for the macro. The three setters share
// one signature, as do the three getters, so two declarations serve all the combo boxes.
Q_DECLARE_METATYPE(ZERAK_TEST_UNIT::ComboSet)
Q_DECLARE_METATYPE(ZERAK_TEST_UNIT::ComboGet)
namespace ZERAK_TEST_UNIT {

class TestSetDateTimeDlg : public QObject
{
    Q_OBJECT

private slots:
    void presetIsSilent_data();
    void presetIsSilent();
    void okSetsTheClocks_data();
    void okSetsTheClocks();
    void dayTheCalendarLacksIsRefused();
    void waysOutRunNothing_data();
    void waysOutRunNothing();
    void returnPressesOk();
    void comboAccessors_data();
    void comboAccessors();
};

void TestSetDateTimeDlg::presetIsSilent_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<SFields>("shown");

    QTest::newRow("ordinary") << QDateTime(QDate(2016, 3, 5), QTime(14, 7))
                              << SFields{2016, 3, 5, 14, 7};
    QTest::newRow("day 31, midnight")
        << QDateTime(QDate(2024, 12, 31), QTime(0, 0)) << SFields{2024, 12, 31, 0, 0};
    // The year box clamps to its bounds.
    QTest::newRow("after 2080") << QDateTime(QDate(2081, 6, 2), QTime(23, 59))
                                << SFields{2080, 6, 2, 23, 59};
    // Only the year is pulled to the nearest bound, 2013 to 2014 here; month, day, hour and minute
    // stay those of the given time.
    QTest::newRow("before 2014") << QDateTime(QDate(2013, 1, 1), QTime(8, 30))
                                 << SFields{2014, 1, 1, 8, 30};
}

void TestSetDateTimeDlg::presetIsSilent()
{
    QFETCH(QDateTime, now);
    QFETCH(SFields, shown);

    // Declared before the dialog, so it is destroyed after it and the pointer the dialog was given
    // stays valid throughout.
    RecordingBeeper beeper;
    CSetDateTimeDlg dlg(nullptr, &beeper, now);
    const SFields got = Shown(dlg);
    QCOMPARE(got.year, shown.year);
    QCOMPARE(got.month, shown.month);
    QCOMPARE(got.day, shown.day);
    QCOMPARE(got.hour, shown.hour);
    QCOMPARE(got.minute, shown.minute);
    // Checked before any further change, so it covers only the preset made during construction.
    QCOMPARE(beeper.Count(), 0);

    // Every later change beeps once, an unchanged value not at all.
    dlg.Form()->time_Minute->setValue((shown.minute + 1) % 60);
    // A spin box sends no change signal when it is set to the value it already has, so this call
    // must not beep.
    dlg.Form()->date_Day->setValue(shown.day);
    // The formula always gives another day that exists in every month: 5 becomes 6, 28 becomes 1,
    // 31 becomes 4.
    dlg.Form()->date_Day->setValue(shown.day % 28 + 1);
    // Three calls but two real changes, hence two entries, each with the duration argument 0.
    QCOMPARE(beeper.durations, QList<int>({0, 0}));

    // The combo boxes always open on their first item.
    QCOMPARE(dlg.Form()->cboWarmup->currentText(), QStringLiteral("none"));
    QCOMPARE(dlg.Form()->cboPowerOffTime->currentText(), QStringLiteral("none"));
    QCOMPARE(dlg.Form()->cboLaser->currentText(), QStringLiteral("0"));
}

void TestSetDateTimeDlg::okSetsTheClocks_data()
{
    QTest::addColumn<SFields>("fields");
    QTest::addColumn<QString>("date");

    // The numbers are written without leading zeros: May is 5, not 05, and 9:05 becomes 9:5.
    QTest::newRow("1 May 2015 9:05") << SFields{2015, 5, 1, 9, 5} << "2015-5-1 9:5";
    QTest::newRow("5 March 2016 14:07") << SFields{2016, 3, 5, 14, 7} << "2016-3-5 14:7";
    // 2024 is a leap year, so 29 February passes the calendar check that refuses other missing
    // days.
    QTest::newRow("leap day, last minute") << SFields{2024, 2, 29, 23, 59} << "2024-2-29 23:59";
    QTest::newRow("new year midnight") << SFields{2030, 1, 1, 0, 0} << "2030-1-1 0:0";
}

void TestSetDateTimeDlg::okSetsTheClocks()
{
    QFETCH(SFields, fields);
    QFETCH(QString, date);

    // Has to exist before OK is clicked: while it is in scope it is the current runner, so the
    // clock commands end up in its records.
    ScopedRecordingRunner runner;
    RecordingBeeper beeper;
    // No row shares this start's year, month, day or hour, so a field that was not taken over from
    // the form would show in the command.
    CSetDateTimeDlg dlg(nullptr, &beeper, QDateTime(QDate(2020, 7, 7), QTime(7, 7)));
    SetFields(dlg, fields);
    // The combo boxes are offered only: nothing of them reaches a command.
    dlg.SetWarmUpTime(15);
    dlg.SetLaserBlink(500);
    // Setting the fields has already beeped; cleared here, the count of 1 below belongs to the OK
    // button alone.
    beeper.durations.clear();

    dlg.Form()->btnOk->click();

    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(runner.Transcript(), ClockSequence(date));
    QCOMPARE(beeper.Count(), 1);
    // Recorded, not run: the process runner is still the recording one.
    QCOMPARE(&CCommandRunner::Current(), static_cast<CCommandRunner *>(&runner));
    // The device's runner splits the text into an argument list and starts
    // date itself, no shell: the date and time stay one argument.
    QCOMPARE(QProcess::splitCommand(runner.Commands().value(0)),
             QStringList({"date", "--set", date}));
}

void TestSetDateTimeDlg::dayTheCalendarLacksIsRefused()
{
    ScopedRecordingRunner runner;
    RecordingBeeper beeper;
    // February 2023 has 28 days, so the 31 set next cannot be a date.
    CSetDateTimeDlg dlg(nullptr, &beeper, QDateTime(QDate(2023, 2, 10), QTime(10, 0)));
    dlg.Form()->date_Day->setValue(31);
    QCOMPARE(dlg.Form()->date_Day->value(), 31); // the box allows it in every month
    // 42 is neither Accepted (1) nor Rejected (0). A new dialog starts with result 0, which could
    // not be told from a rejection.
    dlg.setResult(42);

    dlg.Form()->btnOk->click();

    QCOMPARE(dlg.result(), 42); // still open, neither accepted nor rejected
    QVERIFY(runner.Records().isEmpty());
    // Corrected, the same dialog goes through.
    dlg.Form()->date_Day->setValue(28);
    // The refusal left the dialog usable: the same object now accepts and records the full
    // sequence, with nothing left over from the first try.
    dlg.Form()->btnOk->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(runner.Transcript(), ClockSequence("2023-2-28 10:0"));
}

void TestSetDateTimeDlg::waysOutRunNothing_data()
{
    QTest::addColumn<bool>("withBeeper");
    QTest::addColumn<bool>("escapeKey");
    QTest::addColumn<int>("beeps");

    // The button beeps once, while the key in the next row rejects the dialog without going
    // through the button and stays silent.
    QTest::newRow("ESC button") << true << false << 1;
    QTest::newRow("Escape key") << true << true << 0;
    // The recording beeper is not handed over here, so 0 is certain; the row shows that the button
    // also works with a null beeper.
    QTest::newRow("ESC button, no beeper") << false << false << 0;
}

void TestSetDateTimeDlg::waysOutRunNothing()
{
    QFETCH(bool, withBeeper);
    QFETCH(bool, escapeKey);
    QFETCH(int, beeps);

    ScopedRecordingRunner runner;
    RecordingBeeper beeper;
    CSetDateTimeDlg dlg(nullptr, withBeeper ? &beeper : nullptr);
    if (escapeKey) {
        // Both branches arm the driver before exec(), which blocks until the dialog is closed.
        CModalDriver::PressKeyWhenModal(Qt::Key_Escape);
    } else {
        // The static_cast relies on the modal widget being the dialog that exec() opens below, the
        // only one in this test.
        CModalDriver::WhenModal([](QWidget *w) {
            CModalDriver::Click(static_cast<CSetDateTimeDlg *>(w)->Form()->btnESC);
        });
    }
    QCOMPARE(dlg.exec(), int(QDialog::Rejected));
    // Rejected alone would not prove that the planned key or click was what closed the dialog, so
    // the driver's own flags are checked as well.
    QVERIFY(CModalDriver::ActionRan());
    QVERIFY(!CModalDriver::Failed());
    QCOMPARE(beeper.Count(), beeps);
    QVERIFY(runner.Records().isEmpty());
}

// Runs the dialog with a real key press, because Return has to find its way to the OK button
// through the dialog's key handling. It also covers OK with a null beeper.
void TestSetDateTimeDlg::returnPressesOk()
{
    ScopedRecordingRunner runner;
    CSetDateTimeDlg dlg(nullptr, nullptr, QDateTime(QDate(2015, 5, 1), QTime(9, 5)));
    CModalDriver::PressKeyWhenModal(Qt::Key_Return);
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QVERIFY(!CModalDriver::Failed());
    QCOMPARE(runner.Transcript(), ClockSequence("2015-5-1 9:5"));
}

// Each row carries a setter and its getter as member pointers, so one test body serves all three
// boxes.
void TestSetDateTimeDlg::comboAccessors_data()
{
    QTest::addColumn<ComboSet>("set");
    QTest::addColumn<ComboGet>("get");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("read");

    const ComboSet warm = &CSetDateTimeDlg::SetWarmUpTime;
    const ComboGet warmGet = &CSetDateTimeDlg::GetWarmUpTime;
    const ComboSet off = &CSetDateTimeDlg::SetPowerOffTime;
    const ComboGet offGet = &CSetDateTimeDlg::GetPowerOffTime;
    const ComboSet laser = &CSetDateTimeDlg::SetLaserBlink;
    const ComboGet laserGet = &CSetDateTimeDlg::GetLaserBlink;

    QTest::newRow("warm-up 20") << warm << warmGet << 20 << 20;
    QTest::newRow("warm-up 0 keeps none") << warm << warmGet << 0 << 0;
    // 7 is not among the items, so the box stays on its first one, "none", which reads as 0.
    QTest::newRow("warm-up 7 not offered") << warm << warmGet << 7 << 0;
    QTest::newRow("power-off 30") << off << offGet << 30 << 30;
    QTest::newRow("power-off 5 not offered") << off << offGet << 5 << 0;
    QTest::newRow("laser 1000") << laser << laserGet << 1000 << 1000;
    // Here 0 is an item of its own, the first one, whereas in the other two boxes 0 is how "none"
    // reads.
    QTest::newRow("laser 0") << laser << laserGet << 0 << 0;
    QTest::newRow("laser 300 not offered") << laser << laserGet << 300 << 0;
}

void TestSetDateTimeDlg::comboAccessors()
{
    QFETCH(ComboSet, set);
    QFETCH(ComboGet, get);
    QFETCH(int, value);
    QFETCH(int, read);

    RecordingBeeper beeper;
    CSetDateTimeDlg dlg(nullptr, &beeper);
    (dlg.*set)(value);
    QCOMPARE((dlg.*get)(), read);
    // A value that is not offered leaves the previous choice.
    (dlg.*set)(-1);
    // After a row such as warm-up 20 the -1 must leave 20 standing and not fall back to the first
    // item.
    QCOMPARE((dlg.*get)(), read);
    // Choices made through the setters are silent, including those that do change the box.
    QCOMPARE(beeper.Count(), 0);
}

#include "tst_setdatetimedlg.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestSetDateTimeDlg)
