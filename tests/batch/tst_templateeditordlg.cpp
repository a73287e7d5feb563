// The template editor: its form, loading and clamping the values, the
// signal-quality choice, the net list, the position buttons, and Ok with a
// name that would leave the template folder, a number it cannot take or a
// scan area that ends before it starts.
#include "batch/templateeditordlg.h"
#include "batch/templatehost.h"
#include "tests/support/widgets/modaldriver.h"
#include "tests/support/widgets/scriptedui.h"
#include "tests/support/widgets/widgettest.h"
#include "ui_templateeditordlg.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cmath>
#include <limits>

namespace ZERAK_TEST_UNIT {

namespace {

// Stands in for the host that the dialog asks for table limits and the last table position. A test
// sets the public fields before it builds the dialog or clicks a position button. Left alone, the
// limits are x 6 to 494 and y 6 to 331, the same range that a dialog without a host shows in these
// tests.
class CTestEditorHost : public CTemplateEditorHost
{
public:
    SLimits TableLimits() override
    {
        // Counted so that loadAndConfirm can check that building the dialog and loading its values
        // reads the limits once.
        ++limitReads;
        return limits;
    }
    SPosition LastTablePosition() const override { return position; }

    SLimits limits;
    SPosition position;
    int limitReads = 0;
};

// Values as a template would hand them over.
void Fill(QSettingsDlgPaldDesktop &dlg)
{
    // These values lie inside the form's ranges and the default table limits, and the start lies
    // before the end. Confirming them untouched therefore hands the same numbers back, and a test
    // can put a later difference down to its own edit. The net and the template name are left out.
    dlg.scanValidation = 4;
    dlg.lowLightLimit = 30;
    dlg.highLightLimit = 300;
    dlg.lightDistance = 120;
    dlg.signalQuality = 60;
    dlg.useSignalQuality = 1;
    dlg.scanSpeed = 3;
    dlg.recalPositionX = 20;
    dlg.recalPositionY = 21;
    dlg.startPositionX = 50;
    dlg.startPositionY = 60;
    dlg.endPositionX = 400;
    dlg.endPositionY = 300;
    dlg.scanlineStepX = 3;
}

// Flattens the dialog's public members into one list to compare as a whole. The order is a
// contract: the data rows name a member by its index here (0 validation, 4 signal quality, 11 end
// x, 13 line step), positionButtons cuts out 7 to 12, backwardAreaOnOk cuts out 9 to 12, and the
// pointer table in loadAndConfirm repeats the order.
QList<int> Values(const QSettingsDlgPaldDesktop &d)
{
    return {d.scanValidation, d.lowLightLimit,  d.highLightLimit, d.lightDistance,
            d.signalQuality,  d.useSignalQuality, d.scanSpeed,    d.recalPositionX,
            d.recalPositionY, d.startPositionX, d.startPositionY, d.endPositionX,
            d.endPositionY,   d.scanlineStepX};
}

void ClickOk(QSettingsDlgPaldDesktop &dlg)
{
    // A click() from code emits the button's signals without moving the keyboard focus. A spin box
    // being edited therefore still holds its typed text when Ok is handled. revertedNumberOnOk
    // needs the focus change and so presses the mouse instead. The dialog need not be shown for
    // this.
    dlg.Form()->buttonBox->button(QDialogButtonBox::Ok)->click();
}

} // namespace

class TestTemplateEditorDlg : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once, before the first test function.
    void initTestCase() { InitZerakResources(); }

    // Qt Test pairs slots by name: a slot ending in _data fills the table, and the slot without
    // the suffix then runs once per row. Renaming one of a pair without the other leaves the test
    // without its rows.
    void form();
    void loadAndConfirm_data();
    void loadAndConfirm();
    void signalQuality_data();
    void signalQuality();
    void nets();
    void positionButtons_data();
    void positionButtons();
    void cancelAfterPositionButton();
    void nameOnOk_data();
    void nameOnOk();
    void modalRunStaysOpenOnRefusedName();
    void typedNumberOnOk_data();
    void typedNumberOnOk();
    void revertedNumberOnOk_data();
    void revertedNumberOnOk();
    void backwardAreaOnOk_data();
    void backwardAreaOnOk();
};

// Checks the dialog before LoadValues has run, so the texts, ranges and start values are those of
// the freshly built form. Exact texts matter beyond looks, because the refusal messages tested
// further down quote the label texts without their final colon.
void TestTemplateEditorDlg::form()
{
    QSettingsDlgPaldDesktop dlg(QStringLiteral("Template_1"), nullptr, nullptr);
    Ui::QSettingsDlgPaldDesktop *f = dlg.Form();
    QCOMPARE(dlg.objectName(), QStringLiteral("QSettingsDlgPaldDesktop"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Measurement Settings"));
    QCOMPARE(dlg.size(), QSize(725, 398));
    QCOMPARE(dlg.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(dlg.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(dlg.font().pointSize(), 11);
    QVERIFY(!dlg.windowIcon().isNull());
    QVERIFY(dlg.isSizeGripEnabled());
    // The mask cuts the flags down to the window type, so that hints such as the fixed size one do
    // not disturb the comparison.
    QCOMPARE(dlg.windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(dlg.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    // Layout nesting.
    QCOMPARE(dlg.layout(), f->verticalLayout_2);
    QCOMPARE(f->verticalLayout_2->itemAt(0)->layout(), f->verticalLayout);
    QCOMPARE(f->verticalLayout->contentsMargins(), QMargins());
    QCOMPARE(f->verticalLayout->itemAt(0)->layout(), f->horizontalLayout_5);
    QCOMPARE(f->verticalLayout->itemAt(1)->layout(), f->formLayout_2);
    QCOMPARE(f->verticalLayout->itemAt(2)->widget(), f->buttonBox);
    QCOMPARE(f->horizontalLayout_5->contentsMargins().top(), 0);
    QCOMPARE(f->formLayout_2->contentsMargins(), QMargins());

    // Rows with a null field have no single widget beside the label, as with the x and y pairs, so
    // just their text is compared. The others must also be the form layout's own label for that
    // field.
    const struct
    {
        QLabel *label;
        const char *text;
        QWidget *field; // the field of its form row, if any
    } labels[] = {
        {f->labelConfig, "Set Values for:", nullptr},
        {f->label_17, "Auto select NET:", nullptr},
        {f->label_2, "Light-Difference:", f->spin_light_diff},
        {f->label_3, "Scan-Result Validation:", f->spin_scan_validation},
        {f->label_6, "Signal-Quality(%):", nullptr},
        {f->label_5, "Overflow-Limit:", f->spin_high_light_limit},
        {f->label_4, "Low-Light Limit(%):", f->spin_low_light_limit},
        {f->label_8, "Line-Step X[mm]:", f->spin_scan_linestep_x},
        {f->label_7, "Scanning-Speed", f->spin_scanning_speed},
        {f->label_9, "Recal Position [mm]:", nullptr},
        {f->label_10, "Start Position [mm]:", nullptr},
        {f->label_14, "End Position [mm]:", nullptr},
        {f->label, "X:", nullptr},
        {f->label_11, "Y:", nullptr},
        {f->label_12, "X:", nullptr},
        {f->label_13, "Y:", nullptr},
        {f->label_15, "X:", nullptr},
        {f->label_16, "Y:", nullptr},
    };
    for (const auto &l : labels) {
        QCOMPARE(l.label->text(), QString::fromLatin1(l.text));
        if (l.field)
            QCOMPARE(f->formLayout_2->labelForField(l.field), l.label);
    }
    QCOMPARE(f->labelConfig->font().pointSize(), 12);
    // AlignTrailing is the same bit as AlignRight in Qt, as AlignLeading is the same as AlignLeft,
    // so the extra names do not change the compared value.
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter;
    for (QLabel *l : {f->label_17, f->label_2, f->label_6, f->label_5, f->label_4, f->label_8,
                      f->label_7, f->label_9, f->label_10, f->label_14})
        QCOMPARE(l->alignment(), right);
    QCOMPARE(f->label_3->alignment(), Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    // Style sheets are compared as plain text, so the line break at the end of the blue one
    // counts, and its absence in the orange one does too.
    const QString blue = QStringLiteral("background-color: rgb(80, 183, 255)\n");
    const QString orange = QStringLiteral("background-color: rgb(255, 170, 0)");
    for (QLabel *l : {f->label_2, f->label_5, f->label_4})
        QCOMPARE(l->styleSheet(), blue);
    for (QLabel *l : {f->label_9, f->label_10, f->label_14})
        QCOMPARE(l->styleSheet(), orange);
    QCOMPARE(f->label_6->styleSheet(), QString());

    // The position fields start with a wide 0 to 500 here. LoadValues later narrows them to the
    // table limits, by default 6 to 494 in x and 6 to 331 in y, which is what the other tests rely
    // on.
    const struct
    {
        QSpinBox *spin;
        int minimum, maximum, step, value;
    } spins[] = {
        {f->spin_light_diff, -600, 600, 10, 0},
        {f->spin_scan_validation, 2, 10, 1, 2},
        {f->spin_high_light_quality, 0, 99, 1, 0},
        {f->spin_high_light_limit, 0, 1000, 10, 0},
        {f->spin_low_light_limit, 0, 99, 1, 0},
        {f->spin_scan_linestep_x, 1, 10, 1, 1},
        {f->spin_scanning_speed, 1, 3, 1, 1},
        {f->spin_recal_position_x, 0, 500, 1, 6},
        {f->spin_recal_position_y, 0, 500, 1, 6},
        {f->spin_start_position_x, 0, 500, 1, 6},
        {f->spin_start_position_y, 0, 500, 1, 6},
        {f->spin_end_position_x, 0, 500, 1, 10},
        {f->spin_end_position_y, 0, 500, 1, 10},
    };
    for (const auto &s : spins) {
        QCOMPARE(s.spin->minimum(), s.minimum);
        QCOMPARE(s.spin->maximum(), s.maximum);
        QCOMPARE(s.spin->singleStep(), s.step);
        QCOMPARE(s.spin->value(), s.value);
        QCOMPARE(s.spin->alignment(), Qt::AlignCenter);
        QCOMPARE(s.spin->focusPolicy(), Qt::StrongFocus);
    }
    QCOMPARE(f->spin_recal_position_x->minimumWidth(), 60);
    QCOMPARE(f->spin_recal_position_x->maximumWidth(), 75);

    // The net list has no entries of its own; SetNetList supplies them.
    QCOMPARE(f->autoNetList->count(), 0);
    QVERIFY(!f->autoNetList->isEditable());
    QCOMPARE(f->autoNetList->minimumWidth(), 120);
    // The list type is spelled out because the elements are pointers to different classes, from
    // which a plain braced list could not deduce a common type.
    for (QWidget *w : std::initializer_list<QWidget *>{f->autoNetList, f->btnGetRecalPos, f->btnGetStartPos,
                                                       f->btnGetStopPos, f->buttonBox})
        QCOMPARE(w->focusPolicy(), Qt::StrongFocus);
    for (QPushButton *b : {f->btnGetRecalPos, f->btnGetStartPos, f->btnGetStopPos})
        QCOMPARE(b->text(), QStringLiteral("Get current Device Position"));
    QCOMPARE(f->sq_ignore->text(), QStringLiteral("ignore Quality"));
    QCOMPARE(f->sq_max->text(), QStringLiteral("use as max. Value"));
    QCOMPARE(f->sq_valid->text(), QStringLiteral("use as Valid"));
    QCOMPARE(f->horizontalLayout->indexOf(f->sq_max), 2);
    QCOMPARE(f->buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QVERIFY(f->templateName->text().isEmpty()); // until LoadValues
}

void TestTemplateEditorDlg::loadAndConfirm_data()
{
    // What the caller sets (the 14 values), what the widgets then show
    // and what confirming hands back.
    QTest::addColumn<QList<int>>("given");
    QTest::addColumn<bool>("narrowLimits");
    QTest::addColumn<QList<int>>("confirmed");
    QTest::newRow("in range") << QList<int>{4, 30, 300, 120, 60, 1, 3, 20, 21, 50, 60, 400, 300, 3}
                              << false
                              << QList<int>{4, 30, 300, 120, 60, 1, 3, 20, 21, 50, 60, 400, 300, 3};
    // The constructor's end x 495 is beyond the default table limit.
    QTest::newRow("end x 495") << QList<int>{4, 30, 300, 120, 60, 0, 3, 6, 6, 6, 6, 495, 330, 3}
                               << false
                               << QList<int>{4, 30, 300, 120, 60, 0, 3, 6, 6, 6, 6, 494, 330, 3};
    // Each number out of range moves to the nearest end of its field: validation 1 to 2, overflow
    // limit 2000 to 1000, light difference -900 to -600, signal quality 100 to 99, speed 9 to 3,
    // line step 0 to 1. The positions go to the table limits instead, so 0 and -5 become 6, and an
    // end of 900, 900 becomes 494, 331.
    QTest::newRow("outside the form's ranges")
        << QList<int>{1, -5, 2000, -900, 100, 2, 9, 0, 0, 0, -5, 900, 900, 0} << false
        << QList<int>{2, 0, 1000, -600, 99, 2, 3, 6, 6, 6, 6, 494, 331, 1};
    // Limits of init_wqm.xml: x 10 .. 300, y 20 .. 200.
    QTest::newRow("narrow table") << QList<int>{4, 30, 300, 120, 60, 0, 3, 6, 6, 50, 60, 400, 300, 3}
                                  << true
                                  << QList<int>{4, 30, 300, 120, 60, 0, 3, 10, 20, 50, 60, 300, 200, 3};
}

// Follows the values through one round: members set by the caller, LoadValues into the widgets, Ok
// back into the members. Clamping happens on the way into the widgets, but the members show it
// only after Ok.
void TestTemplateEditorDlg::loadAndConfirm()
{
    QFETCH(QList<int>, given);
    QFETCH(bool, narrowLimits);
    QFETCH(QList<int>, confirmed);
    CTestEditorHost host;
    if (narrowLimits)
        host.limits = {10, 300, 20, 200};
    QSettingsDlgPaldDesktop dlg(QStringLiteral("T"), nullptr, &host);
    // Must list the members in the order of Values(), since the same index picks a given number
    // here and its confirmed counterpart there.
    int *const members[] = {&dlg.scanValidation, &dlg.lowLightLimit,  &dlg.highLightLimit,
                            &dlg.lightDistance,  &dlg.signalQuality,  &dlg.useSignalQuality,
                            &dlg.scanSpeed,      &dlg.recalPositionX, &dlg.recalPositionY,
                            &dlg.startPositionX, &dlg.startPositionY, &dlg.endPositionX,
                            &dlg.endPositionY,   &dlg.scanlineStepX};
    for (int i = 0; i < 14; ++i)
        *members[i] = given.at(i);
    dlg.LoadValues();
    // One read of the limits has to serve the x and y ranges of the recal, start and end rows
    // together.
    QCOMPARE(host.limitReads, 1);
    const auto *f = dlg.Form();
    // One lower limit in x and one upper limit in y, taken from different rows, show that the
    // limits reach the fields with their axes and ends not mixed up.
    QCOMPARE(f->spin_start_position_x->minimum(), narrowLimits ? 10 : 6);
    QCOMPARE(f->spin_recal_position_y->maximum(), narrowLimits ? 200 : 331);
    // Index 11 is end x. The field already shows the clamped number, 494 for a given 495, while
    // the member still holds 495 until Ok.
    QCOMPARE(f->spin_end_position_x->value(), confirmed.at(11));
    QCOMPARE(f->templateName->text(), QStringLiteral("T"));

    // Nothing changes before the operator confirms.
    QCOMPARE(Values(dlg), given);
    ClickOk(dlg);
    // QCOMPARE wants both sides of the same type, hence the cast of the enum value to the int that
    // result() returns.
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(Values(dlg), confirmed);
    QCOMPARE(dlg.templateName, QStringLiteral("T"));
}

void TestTemplateEditorDlg::signalQuality_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<QString>("checked"); // empty: none
    QTest::addColumn<QString>("choose");  // empty: no choice
    QTest::addColumn<int>("confirmed");
    // The stored number maps to the buttons as 0 ignore, 1 valid and 2 maximum. A number outside
    // that, here 5, checks no button and comes back unchanged unless the operator picks one, so
    // confirming an unknown setting does not overwrite it.
    QTest::newRow("0") << 0 << "sq_ignore" << "" << 0;
    QTest::newRow("1") << 1 << "sq_valid" << "" << 1;
    QTest::newRow("2") << 2 << "sq_max" << "" << 2;
    QTest::newRow("5 kept") << 5 << "" << "" << 5;
    QTest::newRow("5 then max") << 5 << "" << "sq_max" << 2;
    QTest::newRow("0 then valid") << 0 << "sq_ignore" << "sq_valid" << 1;
}

void TestTemplateEditorDlg::signalQuality()
{
    QFETCH(int, given);
    QFETCH(QString, checked);
    QFETCH(QString, choose);
    QFETCH(int, confirmed);
    QSettingsDlgPaldDesktop dlg(QStringLiteral("T"), nullptr, nullptr);
    Fill(dlg);
    dlg.useSignalQuality = given;
    dlg.LoadValues();
    const auto *f = dlg.Form();
    // The buttons are matched by object name. With an empty expected name none matches, so the
    // loop then demands that all three are unchecked.
    for (QRadioButton *b : {f->sq_ignore, f->sq_valid, f->sq_max})
        QCOMPARE(b->isChecked(), b->objectName() == checked);
    if (!choose.isEmpty())
        dlg.findChild<QRadioButton *>(choose)->click();
    ClickOk(dlg);
    QCOMPARE(dlg.useSignalQuality, confirmed);
}

// Tests how the stored net is matched against the offered ones. "pls" is not found although "PLS"
// is offered, so the match respects case, and it falls back just as the unknown "Gone" does.
void TestTemplateEditorDlg::nets()
{
    const QStringList offered{QString(), QStringLiteral("NetA"), QStringLiteral("PLS")};
    for (const QString &net : {QStringLiteral("PLS"), QStringLiteral("Gone"), QStringLiteral("pls")}) {
        QSettingsDlgPaldDesktop dlg(QStringLiteral("T"), nullptr, nullptr);
        Fill(dlg);
        dlg.autoNet = net;
        // A separate first call puts "First" at index 0, ahead of the empty entry that heads the
        // second list. This tells a fallback to the first entry apart from a fallback to an empty
        // net.
        dlg.SetNetList({QStringLiteral("First")});
        dlg.SetNetList(offered); // appended
        dlg.LoadValues();
        // One entry from the first call and three from the second, the empty one included. A list
        // that replaced its entries would count 3.
        QCOMPARE(dlg.Form()->autoNetList->count(), 4);
        ClickOk(dlg);
        // A net not offered shows, and becomes, the first entry.
        QCOMPARE(dlg.autoNet, net == QLatin1String("PLS") ? net : QStringLiteral("First"));
    }
}

void TestTemplateEditorDlg::positionButtons_data()
{
    QTest::addColumn<bool>("withHost");
    QTest::addColumn<QList<double>>("position"); // x1, y1, x2, y2
    QTest::addColumn<bool>("second");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A position of 0, 0 is still written to the fields and clamped up to 6, 6. The loaded rows
    // hold 20, 21 and 50, 60 and 400, 300, so a 6 can come only from the click. Without a host the
    // outcome is the same, whatever numbers the row carries.
    QTest::newRow("no package yet") << true << QList<double>{0, 0, 0, 0} << false << 6 << 6;
    QTest::newRow("no main window") << false << QList<double>{120, 45, 0, 0} << false << 6 << 6;
    // Fractions are cut off, not rounded: 120.9 gives 120 and, in the next row, 99.99 gives 99.
    // The flag in the second-last column group chooses between the first and the second pair of
    // coordinates.
    QTest::newRow("truncated") << true << QList<double>{120.9, 45.2, 300, 300} << false << 120 << 45;
    QTest::newRow("second position") << true << QList<double>{120.9, 45.2, 200.7, 99.99} << true
                                     << 200 << 99;
    QTest::newRow("beyond the table") << true << QList<double>{600, -5, 0, 0} << false << 494 << 6;
    // Converting 1e300 or a NaN straight to int is undefined in C++, so the value has to be dealt
    // with while it is still a double. The huge one ends at the upper limit 494, the NaN at the
    // lower limit 6.
    QTest::newRow("wild values") << true << QList<double>{1e300, nan, 0, 0} << false << 494 << 6;
}

void TestTemplateEditorDlg::positionButtons()
{
    QFETCH(bool, withHost);
    QFETCH(QList<double>, position);
    QFETCH(bool, second);
    QFETCH(int, x);
    QFETCH(int, y);
    CTestEditorHost host;
    // The fields are filled in the order x1, y1, x2, y2 and the flag for the second pair.
    host.position = {position.at(0), position.at(1), position.at(2), position.at(3), second};
    QSettingsDlgPaldDesktop dlg(QStringLiteral("T"), nullptr, withHost ? &host : nullptr);
    Fill(dlg);
    dlg.LoadValues();
    const auto *f = dlg.Form();
    const struct
    {
        QPushButton *button;
        QSpinBox *x, *y;
    } rows[] = {{f->btnGetRecalPos, f->spin_recal_position_x, f->spin_recal_position_y},
                {f->btnGetStartPos, f->spin_start_position_x, f->spin_start_position_y},
                {f->btnGetStopPos, f->spin_end_position_x, f->spin_end_position_y}};
    // The buttons are clicked in turn on the same dialog, so rows done earlier already hold the
    // new position. That is why the other rows are read again before each click instead of being
    // compared with the loaded values.
    for (const auto &row : rows) {
        // Each button fills its own row only.
        QList<int> others;
        for (const auto &other : rows) {
            if (other.button != row.button)
                others << other.x->value() << other.y->value();
        }
        row.button->click();
        QCOMPARE(row.x->value(), x);
        QCOMPARE(row.y->value(), y);
        QList<int> after;
        for (const auto &other : rows) {
            if (other.button != row.button)
                after << other.x->value() << other.y->value();
        }
        QCOMPARE(after, others);
    }
    // Start and end now hold the same point. Ok still goes through, because an area may begin and
    // end at one position.
    ClickOk(dlg);
    // Indices 7 to 12 are the recal, start and end pairs. The parentheses around the expected list
    // keep its commas from being taken as separators of macro arguments.
    QCOMPARE(Values(dlg).mid(7, 6), (QList<int>{x, y, x, y, x, y}));
}

// A position button writes to the fields alone. The start x field shows 120 while the member keeps
// 50, so Cancel has nothing to undo. The template name member also stays empty, as it is filled by
// a successful Ok.
void TestTemplateEditorDlg::cancelAfterPositionButton()
{
    CTestEditorHost host;
    host.position = {120.9, 45.2, 0, 0, false};
    QSettingsDlgPaldDesktop dlg(QStringLiteral("T"), nullptr, &host);
    Fill(dlg);
    dlg.LoadValues();
    const QList<int> before = Values(dlg);
    dlg.Form()->btnGetStartPos->click();
    QCOMPARE(dlg.Form()->spin_start_position_x->value(), 120);
    dlg.Form()->buttonBox->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(Values(dlg), before);
    QVERIFY(dlg.templateName.isEmpty());
}

void TestTemplateEditorDlg::nameOnOk_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // The rejected names are those that are empty, blank, hold either kind of path separator, or
    // are the parent folder. Both separators are tried, so the outcome does not depend on the
    // platform's own one.
    QTest::newRow("plain") << "Template_3" << "Line_A" << true;
    QTest::newRow("cleared") << "Template_3" << "" << false;
    QTest::newRow("blanks") << "Template_3" << "   " << false;
    QTest::newRow("slash") << "Template_3" << "a/b" << false;
    QTest::newRow("backslash") << "Template_3" << "a\\b" << false;
    QTest::newRow("dot dot") << "Template_3" << ".." << false;
    // The typed name is not used for "Default" nor without a name.
    QTest::newRow("Default cleared") << "Default" << "" << true;
    // The check depends on the name the dialog was built with, not on the typed one. The typed
    // text is still handed back as it stands in templateName, here "../x".
    QTest::newRow("Default slash") << "Default" << "../x" << true;
    QTest::newRow("no name") << "" << "" << true;
}

void TestTemplateEditorDlg::nameOnOk()
{
    QFETCH(QString, initial);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    ScriptedUi ui;
    // Queued as the answer to the message box of a refusal. Rows that are accepted show no box and
    // leave it unused.
    ui.buttons.enqueue(QMessageBox::Ok);
    QSettingsDlgPaldDesktop dlg(initial, nullptr, nullptr);
    Fill(dlg);
    dlg.LoadValues();
    const QList<int> before = Values(dlg);
    dlg.Form()->templateName->setText(typed);
    // A second edit, away from the loaded 3, shows that a refused name holds back the other fields
    // too. The 7 stays in its field and reaches the member with the next accepted Ok.
    dlg.Form()->spin_scan_linestep_x->setValue(7);
    ClickOk(dlg);
    // Rejected is 0, the result a new dialog starts with, so this value after a refused Ok means
    // that the dialog has not been accepted.
    QCOMPARE(dlg.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
    if (accepted) {
        QVERIFY(ui.questions.isEmpty());
        QCOMPARE(dlg.templateName, typed);
        QCOMPARE(dlg.scanlineStepX, 7);
    } else {
        QCOMPARE(ui.questions.size(), 1);
        QCOMPARE(ui.questions.at(0).kind, QStringLiteral("information"));
        QCOMPARE(ui.questions.at(0).title, QStringLiteral("Measurement Settings"));
        // Just the opening sentence is compared, which leaves the rest of the message free to
        // change.
        QVERIFY(ui.questions.at(0).text.startsWith(QStringLiteral("Please enter a valid template name!")));
        // Nothing taken over; the operator may correct the name.
        QCOMPARE(Values(dlg), before);
        QVERIFY(dlg.templateName.isEmpty());
        // The same dialog is confirmed again with a good name, so a refusal must not leave
        // anything behind that blocks the next Ok.
        dlg.Form()->templateName->setText(QStringLiteral("Line_B"));
        ClickOk(dlg);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.templateName, QStringLiteral("Line_B"));
        QCOMPARE(dlg.scanlineStepX, 7);
    }
}

// Repeats the refused name inside exec(), where an accepted or rejected dialog would end the modal
// loop. It shows that the loop goes on after the refusal and returns after the corrected name.
void TestTemplateEditorDlg::modalRunStaysOpenOnRefusedName()
{
    ScriptedUi ui;
    ui.buttons.enqueue(QMessageBox::Ok);
    bool openAfterRefusal = false;
    // Has to be registered before exec(), which does not return until the dialog is closed. The
    // action runs inside that call and writes its finding to the captured local.
    CModalDriver::WhenModal([&](QWidget *w) {
        auto *dlg = qobject_cast<QSettingsDlgPaldDesktop *>(w);
        // A failed QVERIFY in here leaves the lambda, not the test function. The checks after
        // exec() are therefore needed to notice that the action did not run to its end.
        QVERIFY(dlg);
        dlg->Form()->templateName->clear();
        CModalDriver::Click(CModalDriver::ButtonByText(w, QStringLiteral("OK")));
        // Read between the two clicks, because after the second one the dialog is closed for a
        // good reason and its visibility would tell nothing.
        openAfterRefusal = dlg->isVisible();
        dlg->Form()->templateName->setText(QStringLiteral("Line_A"));
        CModalDriver::Click(CModalDriver::ButtonByText(w, QStringLiteral("OK")));
    });
    QSettingsDlgPaldDesktop dlg(QStringLiteral("Template_3"), nullptr, nullptr);
    Fill(dlg);
    dlg.LoadValues();
    const int result = dlg.exec();
    QVERIFY(CModalDriver::ActionRan());
    QVERIFY(!CModalDriver::Failed());
    QVERIFY(openAfterRefusal);
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dlg.templateName, QStringLiteral("Line_A"));
    QCOMPARE(ui.questions.size(), 1);
}

void TestTemplateEditorDlg::typedNumberOnOk_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("member"); // its place in Values()
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // empty: taken as typed
    QTest::addColumn<QString>("corrected");

    // The limits and the label go in one after the other, each arg() replacing the lowest marker
    // left. The label comes last, so the percent sign in "Signal-Quality(%)" is not scanned by a
    // later arg().
    const QString refusal = QStringLiteral("Please enter a value from %1 to %2 for \"%3\"!");
    // The default table limits narrow the positions to x 6..494, y 6..331.
    QTest::newRow("validation below its minimum")
        << "spin_scan_validation" << 0 << "1"
        << refusal.arg(2).arg(10).arg("Scan-Result Validation") << "3";
    QTest::newRow("validation 10") << "spin_scan_validation" << 0 << "10" << "" << "";
    QTest::newRow("validation cleared")
        << "spin_scan_validation" << 0 << "" << refusal.arg(2).arg(10).arg("Scan-Result Validation")
        << "2";
    QTest::newRow("light difference, sign only")
        << "spin_light_diff" << 3 << "-" << refusal.arg(-600).arg(600).arg("Light-Difference")
        << "-30";
    QTest::newRow("signal quality cleared")
        << "spin_high_light_quality" << 4 << "" << refusal.arg(0).arg(99).arg("Signal-Quality(%)")
        << "42";
    QTest::newRow("speed cleared")
        << "spin_scanning_speed" << 6 << "" << refusal.arg(1).arg(3).arg("Scanning-Speed") << "2";
    QTest::newRow("line step cleared") << "spin_scan_linestep_x" << 13 << ""
                                       << refusal.arg(1).arg(10).arg("Line-Step X[mm]") << "5";
    // Here 4 lies inside the form's own 0 to 500 and is refused because loading has narrowed the
    // field to 6 to 331. The message must name the narrowed range.
    QTest::newRow("recal y below the table")
        << "spin_recal_position_y" << 8 << "4"
        << refusal.arg(6).arg(331).arg("Recal Position [mm] Y") << "40";
    QTest::newRow("start x below the table")
        << "spin_start_position_x" << 9 << "5"
        << refusal.arg(6).arg(494).arg("Start Position [mm] X") << "57";
    QTest::newRow("end x in range") << "spin_end_position_x" << 11 << "123" << "" << "";
}

// What the field shows when the dialog is confirmed is what the template
// gets; a text that is no value of the field is refused with its range.
void TestTemplateEditorDlg::typedNumberOnOk()
{
    QFETCH(QString, field);
    QFETCH(int, member);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, corrected);
    ScriptedUi ui;
    ui.buttons.enqueue(QMessageBox::Ok);
    QSettingsDlgPaldDesktop dlg(QStringLiteral("T"), nullptr, nullptr);
    Fill(dlg);
    dlg.LoadValues();
    const QList<int> before = Values(dlg);
    auto *spin = dlg.findChild<QSpinBox *>(field);
    QVERIFY(spin);
    // Types with keys because setValue() would clamp the number and could not leave an unfinished
    // text in the field. An empty text ends after the Backspace and so stands for a cleared field.
    const auto typeIn = [spin](const QString &text) {
        spin->selectAll();
        QTest::keyClick(spin, Qt::Key_Backspace);
        QTest::keyClicks(spin, text);
    };
    typeIn(typed);
    // Makes sure that the spin box let the keys through, since a character it blocks would turn
    // the row into a different case.
    QCOMPARE(spin->text(), typed);
    ClickOk(dlg);
    // Never confirmed with a value other than the one shown.
    if (dlg.result() == QDialog::Accepted)
        QCOMPARE(QString::number(Values(dlg).at(member)), spin->text());

    // This Ok comes without a change of focus, so the field still shows the typed text after the
    // refusal. In revertedNumberOnOk the field has already gone back to its old value by then.
    if (!refusal.isEmpty()) {
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(ui.questions.size(), 1);
        QCOMPARE(ui.questions.at(0).kind, QStringLiteral("information"));
        QCOMPARE(ui.questions.at(0).title, QStringLiteral("Measurement Settings"));
        QCOMPARE(ui.questions.at(0).text, refusal);
        // Nothing taken over; the entry stays to be corrected.
        QCOMPARE(Values(dlg), before);
        QVERIFY(dlg.templateName.isEmpty());
        QCOMPARE(spin->text(), typed);
        typeIn(corrected);
        ClickOk(dlg);
    } else {
        QVERIFY(ui.questions.isEmpty());
    }
    // Both branches meet here: a row is either taken at the first Ok or at the second one after
    // the correction.
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    const QString shown = refusal.isEmpty() ? typed : corrected;
    QCOMPARE(spin->text(), shown);
    QCOMPARE(QString::number(Values(dlg).at(member)), shown);
    // With the edited member removed from both lists, the other 13 must equal what was loaded.
    QList<int> others = Values(dlg);
    others.removeAt(member);
    QList<int> othersBefore = before;
    othersBefore.removeAt(member);
    QCOMPARE(others, othersBefore);
}

void TestTemplateEditorDlg::revertedNumberOnOk_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("member"); // its place in Values()
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stepsUp"); // Up keys after typing
    QTest::addColumn<QString>("confirm"); // "mouse" on OK, or the key on the field
    QTest::addColumn<QString>("refusal"); // empty: taken as shown
    QTest::addColumn<int>("shown"); // what the field shows at the end

    const QString refusal = QStringLiteral("Please enter a value from %1 to %2 for \"%3\"!");
    const QString validation = refusal.arg(2).arg(10).arg("Scan-Result Validation");
    // The loaded validation is 4. Typing 1 and leaving the field makes the spin box show 4 again,
    // so at the moment of Ok the field looks valid. The message must still come, and 4 is what the
    // field shows afterwards.
    QTest::newRow("below the minimum, mouse on OK")
        << "spin_scan_validation" << 0 << "1" << 0 << "mouse" << validation << 4;
    QTest::newRow("below the minimum, Return")
        << "spin_scan_validation" << 0 << "1" << 0 << "Return" << validation << 4;
    QTest::newRow("below the minimum, Enter")
        << "spin_scan_validation" << 0 << "1" << 0 << "Enter" << validation << 4;
    QTest::newRow("cleared, mouse on OK")
        << "spin_scan_validation" << 0 << "" << 0 << "mouse" << validation << 4;
    QTest::newRow("recal y below the table, Return")
        << "spin_recal_position_y" << 8 << "4" << 0 << "Return"
        << refusal.arg(6).arg(331).arg("Recal Position [mm] Y") << 21;
    // Accepted: the last edit is a value, or a step after the spin box
    // put its value back (the first Up only does that) chose another one.
    QTest::newRow("erased and retyped, mouse on OK")
        << "spin_scan_validation" << 0 << "4" << 0 << "mouse" << "" << 4;
    // On the way to 10 the field holds a 1, which is no value. That passing state must not cause a
    // refusal once the 0 has been typed.
    QTest::newRow("typed on to 10, mouse on OK")
        << "spin_scan_validation" << 0 << "10" << 0 << "mouse" << "" << 10;
    // Traced: the text 1 goes back to 4 with the first Up, and the second Up makes it 5, which is
    // taken without a message.
    QTest::newRow("stepped after the revert, mouse on OK")
        << "spin_scan_validation" << 0 << "1" << 2 << "mouse" << "" << 5;
}

// As the operator does it: the spin box puts its value back by itself when
// it loses the focus to the OK button or takes Enter, before OK is handled;
// the typed text must still be refused, not replaced without a word.
void TestTemplateEditorDlg::revertedNumberOnOk()
{
    QFETCH(QString, field);
    QFETCH(int, member);
    QFETCH(QString, typed);
    QFETCH(int, stepsUp);
    QFETCH(QString, confirm);
    QFETCH(QString, refusal);
    QFETCH(int, shown);
    ScriptedUi ui;
    ui.buttons.enqueue(QMessageBox::Ok);
    QSettingsDlgPaldDesktop dlg(QStringLiteral("T"), nullptr, nullptr);
    Fill(dlg);
    dlg.LoadValues();
    const QList<int> before = Values(dlg);
    // Shown and active, so that a press on OK takes the focus from the
    // field and Enter reaches the default button.
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto *spin = dlg.findChild<QSpinBox *>(field);
    QVERIFY(spin);
    QPushButton *ok = dlg.Form()->buttonBox->button(QDialogButtonBox::Ok);
    // Through the window, as a real press: only that path gives the button
    // the focus, and so has the field put its value back, before the click.
    const auto clickOk = [&dlg, ok] {
        // The press is sent to the window, so the button's centre has to be given in the
        // coordinates of the dialog.
        const QPoint at = ok->mapTo(&dlg, ok->rect().center());
        QTest::mousePress(dlg.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        // Proves the precondition of the test: the focus has left the field before the release
        // completes the click. A failure here leaves just the lambda.
        QVERIFY(ok->hasFocus());
        QTest::mouseRelease(dlg.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    };
    spin->setFocus();
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_Backspace);
    QTest::keyClicks(spin, typed);
    QCOMPARE(spin->text(), typed);
    // With no steps the loop is skipped and the unfinished text is what meets the confirmation.
    for (int i = 0; i < stepsUp; ++i)
        QTest::keyClick(spin, Qt::Key_Up);
    if (confirm == QLatin1String("mouse")) {
        clickOk();
    } else {
        // Return and the keypad's Enter are separate key codes in Qt, so both are tried. The key
        // goes to the field first and from there on to the dialog's default button.
        QTest::keyClick(spin, confirm == QLatin1String("Enter") ? Qt::Key_Enter : Qt::Key_Return);
    }

    if (!refusal.isEmpty()) {
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(dlg.isVisible());
        QCOMPARE(ui.questions.size(), 1);
        QCOMPARE(ui.questions.at(0).kind, QStringLiteral("information"));
        QCOMPARE(ui.questions.at(0).title, QStringLiteral("Measurement Settings"));
        QCOMPARE(ui.questions.at(0).text, refusal);
        QCOMPARE(Values(dlg), before);
        // The field shows the value in force, ready to be typed over.
        QCOMPARE(spin->text(), QString::number(shown));
        // Text and value are both compared, as a spin box in the middle of an edit can show a text
        // that differs from its value.
        QCOMPARE(spin->value(), shown);
        QVERIFY(spin->hasFocus());
        // The whole text is selected, so the next key the operator types replaces it.
        QCOMPARE(spin->findChild<QLineEdit *>()->selectedText(), spin->text());
        // Told once: the next OK takes what the field shows.
        clickOk();
        QCOMPARE(ui.questions.size(), 1);
    } else {
        QVERIFY(ui.questions.isEmpty());
    }
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(spin->text(), QString::number(shown));
    QCOMPARE(Values(dlg).at(member), shown);
    // The other 13 members must come through the refusal and the later Ok as they were loaded.
    QList<int> others = Values(dlg);
    others.removeAt(member);
    QList<int> othersBefore = before;
    othersBefore.removeAt(member);
    QCOMPARE(others, othersBefore);
}

void TestTemplateEditorDlg::backwardAreaOnOk_data()
{
    // The area as the template hands it over (start x, start y, end x,
    // end y), a table position fetched into the start, and the refusal
    // (empty: taken).
    QTest::addColumn<QList<int>>("area");
    QTest::addColumn<QList<double>>("fetchedStart"); // empty: none
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("focus");

    // The message names the start field with its number and then the end field with its number.
    // The numbers are those shown in the fields, after clamping and after a fetched position was
    // cut to whole millimetres.
    const QString refusal =
        QStringLiteral("The scan area ends before it starts: \"%1\" %2 lies beyond \"%3\" "
                       "%4.\nPlease enter a start that is not beyond the end!");
    const QString x = refusal.arg(QStringLiteral("Start Position [mm] X")).arg(494)
                          .arg(QStringLiteral("End Position [mm] X")).arg(6);
    QTest::newRow("start x beyond end x") << QList<int>{494, 60, 6, 300} << QList<double>() << x
                                          << "spin_start_position_x";
    // The smallest step backwards, 200 against 199, pins the comparison right beside the permitted
    // case of equal numbers.
    QTest::newRow("start y beyond end y")
        << QList<int>{50, 200, 400, 199} << QList<double>()
        << refusal.arg(QStringLiteral("Start Position [mm] Y")).arg(200)
               .arg(QStringLiteral("End Position [mm] Y")).arg(199)
        << "spin_start_position_y";
    // Both axes run backwards, 494 to 6 and 300 to 20, yet one message is expected and the focus
    // goes to start x.
    QTest::newRow("both: x is told first") << QList<int>{494, 300, 6, 20} << QList<double>() << x
                                           << "spin_start_position_x";
    // Clamped to the table (x 6..494, y 6..331), a file's area ends up
    // backwards in y.
    QTest::newRow("backwards once clamped")
        << QList<int>{50, 900, 400, -5} << QList<double>()
        << refusal.arg(QStringLiteral("Start Position [mm] Y")).arg(331)
               .arg(QStringLiteral("End Position [mm] Y")).arg(6)
        << "spin_start_position_y";
    // The loaded area is in order. The button then puts 450 from 450.5 into start x, beyond the
    // end at 400, so the check has to look at the fields at the time of Ok.
    QTest::newRow("start fetched beyond the end")
        << QList<int>{50, 60, 400, 300} << QList<double>{450.5, 100.0}
        << refusal.arg(QStringLiteral("Start Position [mm] X")).arg(450)
               .arg(QStringLiteral("End Position [mm] X")).arg(400)
        << "spin_start_position_x";
    // A single line or a single point is an area.
    QTest::newRow("start equals end") << QList<int>{100, 120, 100, 120} << QList<double>() << ""
                                      << "";
    QTest::newRow("in order") << QList<int>{6, 6, 494, 331} << QList<double>() << "" << "";
}

// An area that ends before it starts cannot be meant: it is refused with
// words and nothing is taken over; put in order, it is taken.
void TestTemplateEditorDlg::backwardAreaOnOk()
{
    QFETCH(QList<int>, area);
    QFETCH(QList<double>, fetchedStart);
    QFETCH(QString, refusal);
    QFETCH(QString, focus);
    ScriptedUi ui;
    ui.buttons.enqueue(QMessageBox::Ok);
    CTestEditorHost host;
    if (!fetchedStart.isEmpty())
        host.position = {fetchedStart.at(0), fetchedStart.at(1), 0, 0, false};
    QSettingsDlgPaldDesktop dlg(QStringLiteral("T"), nullptr, &host);
    Fill(dlg);
    dlg.startPositionX = area.at(0);
    dlg.startPositionY = area.at(1);
    dlg.endPositionX = area.at(2);
    dlg.endPositionY = area.at(3);
    dlg.LoadValues();
    // Holds the numbers as the caller gave them, out of range or not, because LoadValues leaves
    // the members alone. A refused Ok must give back exactly these.
    const QList<int> before = Values(dlg);
    // Shown and active because the check of QApplication::focusWidget() below needs a window that
    // can hold the keyboard focus.
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    if (!fetchedStart.isEmpty())
        dlg.Form()->btnGetStartPos->click();
    auto *const startX = dlg.Form()->spin_start_position_x;
    auto *const startY = dlg.Form()->spin_start_position_y;
    auto *const endX = dlg.Form()->spin_end_position_x;
    auto *const endY = dlg.Form()->spin_end_position_y;
    // Read after the fetch and before Ok, so it contains the clamped and the fetched numbers. The
    // later checks compare against this, not against the given area.
    const QList<int> shown{startX->value(), startY->value(), endX->value(), endY->value()};
    ClickOk(dlg);

    if (refusal.isEmpty()) {
        QVERIFY(ui.questions.isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // Indices 9 to 12 are start x, start y, end x and end y, the same order as in the list of
        // shown numbers.
        QCOMPARE(Values(dlg).mid(9, 4), shown);
        return;
    }
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions.at(0).kind, QStringLiteral("information"));
    QCOMPARE(ui.questions.at(0).title, QStringLiteral("Measurement Settings"));
    QCOMPARE(ui.questions.at(0).text, refusal);
    QCOMPARE(Values(dlg), before);
    QVERIFY(dlg.templateName.isEmpty());
    // The fields keep what the operator is to correct, their ranges as
    // they were, and the start to be corrected has the focus.
    QCOMPARE((QList<int>{startX->value(), startY->value(), endX->value(), endY->value()}), shown);
    // The start and end fields must not limit each other: a range tied to the other field would
    // show as an end minimum above 6 or a start maximum below 494 or 331.
    QCOMPARE(endX->minimum(), 6);
    QCOMPARE(startX->maximum(), 494);
    QCOMPARE(endY->minimum(), 6);
    QCOMPARE(startY->maximum(), 331);
    QCOMPARE(QApplication::focusWidget(), dlg.findChild<QSpinBox *>(focus));

    // Put in order, the next OK takes it.
    startX->setValue(qMin(startX->value(), endX->value()));
    startY->setValue(qMin(startY->value(), endY->value()));
    ClickOk(dlg);
    // Still the one message from before, so the corrected area was taken without a further word.
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(Values(dlg).mid(9, 4), (QList<int>{qMin(shown.at(0), shown.at(2)),
                                                qMin(shown.at(1), shown.at(3)), shown.at(2),
                                                shown.at(3)}));
}

#include "tst_templateeditordlg.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestTemplateEditorDlg)
