// The about box: its form and version, the device pane and the text the
// window composes for it, one real modal run; and the empty data transfer
// form.
#include "dialogs/aboutdialog.h"
#include "dialogs/datatransfermgr.h"
#include "tests/support/widgets/modaldriver.h"
#include "tests/support/widgets/widgettest.h"
#include "ui_aboutdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

// Qt Test runs these private slots in the order of declaration. A slot ending in _data fills the
// table for the slot it is named after, which then runs once for each row. A new test has to be
// declared here to be run.
class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test. form() depends on it, since it expects a
    // window icon and a picture in the label.
    void initTestCase() { InitZerakResources(); }
    void form();
    void deviceInfo();
    void deviceText_data();
    void deviceText();
    void modalRun_data();
    void modalRun();
    void dataTransferForm();
};

void TestAboutDialog::form()
{
    CAboutDialog dlg;
    Ui::CAboutDialog *f = dlg.Form();
    QCOMPARE(dlg.objectName(), QStringLiteral("CAboutDialog"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("About Zerak Communication Module"));
    QCOMPARE(dlg.size(), QSize(697, 473));
    // The mask leaves the window type and the fixed size hint. Other hints, such as those for
    // title bar buttons, may differ without failing the test.
    QCOMPARE(dlg.windowFlags() & (Qt::WindowType_Mask | Qt::MSWindowsFixedSizeDialogHint),
             Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    QVERIFY(!dlg.windowIcon().isNull());
    // ReturnByValue picks the overload that returns a QPixmap, so a label without a picture gives
    // a null pixmap to test, not a null pointer.
    QVERIFY(!f->label->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(f->label->text().isEmpty());
    QCOMPARE(f->label_2->text(), QStringLiteral("Zerak Communication Module"));
    QCOMPARE(f->label_2->font().pointSize(), 16);
    QCOMPARE(f->lblVersion->text(), QStringLiteral("Ver. 3.3.6.0"));
    QCOMPARE(f->lblVersion->font().pointSize(), 16);
    QCOMPARE(f->label_4->font().pointSize(), 10);
    QCOMPARE(f->label_4->textFormat(), Qt::RichText);
    QCOMPARE(f->label_5->text(), QStringLiteral("Device information:"));
    QCOMPARE(f->editDevinfo->maximumHeight(), 50);
    QVERIFY(f->editDevinfo->toPlainText().isEmpty());
    QCOMPARE(f->btnClose->text(), QStringLiteral("Close"));
    // Icon column left, text column right.
    QCOMPARE(f->horizontalLayout->itemAt(0)->layout(), f->verticalLayout_2);
    QCOMPARE(f->horizontalLayout->itemAt(1)->layout(), f->verticalLayout);
}

// The text has to go in as plain text: taken as rich text, the bold tags would vanish from what
// toPlainText() returns.
void TestAboutDialog::deviceInfo()
{
    CAboutDialog dlg;
    dlg.SetDeviceInfo(QStringLiteral("Firmware 4.2\nSerial 0815\n<b>not bold</b>"));
    QCOMPARE(dlg.Form()->editDevinfo->toPlainText(),
             QStringLiteral("Firmware 4.2\nSerial 0815\n<b>not bold</b>"));
    // Two line feeds separate three blocks, so the lines of the device text stay separate lines in
    // the pane.
    QCOMPARE(dlg.Form()->editDevinfo->document()->blockCount(), 3);
    // A second call replaces the text. Were it appended, the three earlier lines would still be in
    // front.
    dlg.SetDeviceInfo(QStringLiteral("Device: s07"));
    QCOMPARE(dlg.Form()->editDevinfo->toPlainText(), QStringLiteral("Device: s07"));
}

void TestAboutDialog::deviceText_data()
{
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing known") << ""
                                   << ""
                                   << "unknown";
    QTest::newRow("number alone") << ""
                                  << "12"
                                  << "Device: s12";
    // The number is padded to two digits: 7 gives s07, while 12 and 123 stay as they are.
    QTest::newRow("number padded") << ""
                                   << "7"
                                   << "Device: s07";
    QTest::newRow("three digits") << ""
                                  << "123"
                                  << "Device: s123";
    // Line feeds at the end of the text give way to a single one before the device line, so two of
    // them leave no blank line. A text of nothing but line feeds, as in the next row, leaves the
    // device line alone.
    QTest::newRow("text ending in line feeds") << "Firmware 4.2\n\n"
                                               << "7"
                                               << "Firmware 4.2\nDevice: s07";
    QTest::newRow("only line feeds") << "\n\n"
                                     << "3"
                                     << "Device: s03";
    // The trimming belongs to adding a device line. Without a number the text comes back
    // unchanged.
    QTest::newRow("text without number keeps its line feeds") << "Firmware 4.2\n"
                                                              << ""
                                                              << "Firmware 4.2\n";
    // Text that is no number counts as no number, and as the info is empty too, "unknown" results.
    // The next row treats -1 the same way, but there the info remains as the result.
    QTest::newRow("number that is none") << ""
                                         << "abc"
                                         << "unknown";
    QTest::newRow("negative number") << "Firmware"
                                     << "-1"
                                     << "Firmware";
}

void TestAboutDialog::deviceText()
{
    QFETCH(QString, info);
    QFETCH(QString, number);
    QFETCH(QString, expected);
    QCOMPARE(CAboutDialog::DeviceText(info, number), expected);
}

void TestAboutDialog::modalRun_data()
{
    QTest::addColumn<int>("key"); // 0: the Close button
    QTest::addColumn<int>("result");
    QTest::newRow("close") << 0 << int(QDialog::Accepted);
    QTest::newRow("escape") << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

void TestAboutDialog::modalRun()
{
    QFETCH(int, key);
    QFETCH(int, result);
    // The action is handed over before exec(), which does not return until the dialog closes; set
    // up afterwards it would come too late.
    CModalDriver::WhenModal([&](QWidget *w) {
        // Qt::Key_Escape is nonzero, so 0 is free to mean the button.
        if (key)
            CModalDriver::Key(w, key);
        else
            CModalDriver::Click(w->findChild<QPushButton *>(QStringLiteral("btnClose")));
    });
    CAboutDialog dlg;
    QCOMPARE(dlg.exec(), result);
    QVERIFY(CModalDriver::ActionRan());
    QVERIFY(!CModalDriver::Failed());
}

void TestAboutDialog::dataTransferForm()
{
    CDataTransferMgr dlg;
    QCOMPARE(dlg.objectName(), QStringLiteral("CDataTransferMgr"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(dlg.size(), QSize(417, 91));
    // findChildren() searches recursively, so an empty list means no widget at any depth.
    QVERIFY(dlg.findChildren<QWidget *>().isEmpty());
}

#include "tst_aboutdialog.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestAboutDialog)
