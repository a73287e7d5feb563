// The minimum NIR value dialog: its form, the value in and out, the percent
// label under every way the slider moves, and one real modal run.
#include "dialogs/setminimumnirdlg.h"
#include "tests/support/widgets/modaldriver.h"
#include "tests/support/widgets/widgettest.h"
#include "ui_setminimumnirdlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

class TestSetMinimumNirDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitZerakResources(); }
    void form();
    void setValue_data();
    void setValue();
    void labelFollowsEveryChange_data();
    void labelFollowsEveryChange();
    void modalRun_data();
    void modalRun();
};

void TestSetMinimumNirDlg::form()
{
    QSetMinimumNirDlg dlg;
    Ui::QSetMinimumNirDlg *f = dlg.Form();
    QCOMPARE(dlg.objectName(), QStringLiteral("QSetMinimumNirDlg"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Set minimum NIR-Value for Online Spectrum"));
    QCOMPARE(dlg.size(), QSize(452, 99));
    QVERIFY(dlg.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    QCOMPARE(dlg.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QVERIFY(!dlg.isSizeGripEnabled());
    QVERIFY(!dlg.windowIcon().isNull());
    QCOMPARE(f->label->text(), QStringLiteral("Set minimum NIR-Value for Online Spectrum:"));
    QCOMPARE(f->nirSlider->geometry(), QRect(20, 30, 381, 31));
    QCOMPARE(f->nirSlider->minimum(), 0);
    // The top is 99, so the label can never reach "100%"; the "end" and "above the range" rows
    // depend on this bound.
    QCOMPARE(f->nirSlider->maximum(), 99);
    QCOMPARE(f->nirSlider->pageStep(), 10);
    QCOMPARE(f->nirSlider->tickInterval(), 10);
    QCOMPARE(f->nirSlider->tickPosition(), QSlider::TicksAbove);
    QCOMPARE(f->nirLabel->geometry(), QRect(413, 24, 61, 40));
    QCOMPARE(f->nirLabel->font().pointSize(), 14);
    QCOMPARE(f->buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Fresh: 5 and "5%".
    QCOMPARE(dlg.Value(), 5);
    QCOMPARE(f->nirLabel->text(), QStringLiteral("5%"));
}

void TestSetMinimumNirDlg::setValue_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("shown");
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("twelve") << 12 << 12;
    QTest::newRow("top of the range") << 99 << 99;
    // The slider cannot show more; label and value agree on what it shows.
    QTest::newRow("above the range") << 150 << 99;
    // -3 is clamped to 0, and the label must read "0%".
    QTest::newRow("below the range") << -3 << 0;
}

void TestSetMinimumNirDlg::setValue()
{
    QFETCH(int, value);
    QFETCH(int, shown);
    QSetMinimumNirDlg dlg;
    dlg.SetValue(value);
    QCOMPARE(dlg.Value(), shown);
    // The expected text is built from the clamped number: setting 150 must give "99%", so a label
    // written from the raw argument would fail.
    QCOMPARE(dlg.Form()->nirLabel->text(), QString::number(shown) + QLatin1Char('%'));
}

void TestSetMinimumNirDlg::labelFollowsEveryChange_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("arrow right") << int(Qt::Key_Right) << 21;
    QTest::newRow("arrow left") << int(Qt::Key_Left) << 19;
    QTest::newRow("page up") << int(Qt::Key_PageUp) << 30;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << 10;
    QTest::newRow("home") << int(Qt::Key_Home) << 0;
    QTest::newRow("end") << int(Qt::Key_End) << 99;
    // -1 is no key but the mark for the drag branch; the real key codes in the other rows are
    // positive.
    QTest::newRow("drag") << -1 << 42;
}

void TestSetMinimumNirDlg::labelFollowsEveryChange()
{
    QFETCH(int, key);
    QFETCH(int, expected);
    QSetMinimumNirDlg dlg;
    // From 20 a page step of 10 fits both ways, to 30 and to 10, so neither bound hides a wrong
    // step. The arrows move by one, to 21 and 19.
    dlg.SetValue(20);
    QSlider *slider = dlg.Form()->nirSlider;
    if (key < 0) {
        // What a drag does: the handle's position moves the value.
        slider->setSliderDown(true);
        // The position is set while the slider counts as held down, so the value changes by the
        // path a mouse drag takes and not by a plain setValue.
        slider->setSliderPosition(expected);
        slider->setSliderDown(false);
    } else {
        // The key goes straight to the slider, so the dialog need not be shown or have the focus.
        QTest::keyClick(slider, Qt::Key(key));
    }
    QCOMPARE(dlg.Value(), expected);
    QCOMPARE(dlg.Form()->nirLabel->text(), QString::number(expected) + QLatin1Char('%'));
}

void TestSetMinimumNirDlg::modalRun_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("ok") << true;
    QTest::newRow("cancel") << false;
}

void TestSetMinimumNirDlg::modalRun()
{
    QFETCH(bool, ok);
    // The dialog is created only after this call, so the lambda finds the slider and the buttons
    // by object name in the widget it is given. ok may be captured by reference because exec()
    // returns before this function ends.
    CModalDriver::WhenModal([&](QWidget *w) {
        auto *box = w->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        // Page up moves the 7 set below to 17 before either button is clicked.
        QTest::keyClick(w->findChild<QSlider *>(QStringLiteral("nirSlider")), Qt::Key_PageUp);
        CModalDriver::Click(box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel));
    });
    QSetMinimumNirDlg dlg;
    dlg.SetValue(7);
    QCOMPARE(dlg.exec(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QVERIFY(CModalDriver::ActionRan());
    QVERIFY(!CModalDriver::Failed());
    // 17 is expected in both rows: Cancel does not put the 7 back. A caller therefore has to look
    // at the result of exec() before using Value().
    QCOMPARE(dlg.Value(), 17);
}

#include "tst_setminimumnirdlg.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestSetMinimumNirDlg)
