/*
 * Opens the message box functions for real and operates them by key, click or close, then checks
 * the returned button code and the look of the box. As these calls block, the action is handed to
 * CModalDriver beforehand and runs while the box is open. The last test puts a ScriptedUi in
 * place, which answers the same functions from a queue and records what was asked.
 */
#include "dialogs/messagebox.h"
#include "tests/support/widgets/modaldriver.h"
#include "tests/support/widgets/scriptedui.h"
#include "tests/support/widgets/widgettest.h"

#include <QApplication>
#include <QtTest>

// Qt Test columns need their types declared as metatypes at global scope, ahead of their first
// use. That is why the namespace is closed and reopened around the two later declarations.
Q_DECLARE_METATYPE(QMessageBox::StandardButtons)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace ZERAK_TEST_UNIT {

using MB = QMessageBox;

class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitZerakResources(); }
    void returnCodes_data();
    void returnCodes();
    void iconTitleAndFlags_data();
    void iconTitleAndFlags();
    void goesThroughTheSeam();
};

namespace {
enum Gesture { Enter, Escape, CloseWindow, ClickYes, ClickNoToAll, ClickOk };
} // namespace

} // namespace ZERAK_TEST_UNIT
Q_DECLARE_METATYPE(ZERAK_TEST_UNIT::Gesture)
namespace ZERAK_TEST_UNIT {

// The expected codes are the numeric values of Qt's standard buttons: 0x400 is Ok, 0x400000
// Cancel, 0x4000 Yes, 0x10000 No and 0x20000 NoToAll.
void TestMessageBox::returnCodes_data()
{
    QTest::addColumn<MB::StandardButtons>("buttons");
    QTest::addColumn<MB::StandardButton>("def");
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<int>("expected");

    const MB::StandardButtons ok = MB::Ok, okCancel = MB::Ok | MB::Cancel, yesNo = MB::Yes | MB::No,
                              four = MB::Yes | MB::YesToAll | MB::No | MB::NoToAll;
    QTest::newRow("ok enter") << ok << MB::NoButton << Enter << 0x400;
    // With a single button, Escape and closing the window count as pressing it, so Ok comes back
    // although nobody chose it.
    QTest::newRow("ok escape") << ok << MB::NoButton << Escape << 0x400;
    QTest::newRow("ok closed") << ok << MB::NoButton << CloseWindow << 0x400;
    QTest::newRow("ok|cancel default cancel, enter") << okCancel << MB::Cancel << Enter << 0x400000;
    QTest::newRow("ok|cancel default ok, enter") << okCancel << MB::Ok << Enter << 0x400;
    // Escape ignores the default button: Ok is the default here, yet Cancel is returned.
    QTest::newRow("ok|cancel escape") << okCancel << MB::Ok << Escape << 0x400000;
    QTest::newRow("ok|cancel closed") << okCancel << MB::Ok << CloseWindow << 0x400000;
    QTest::newRow("ok|cancel click ok") << okCancel << MB::Cancel << ClickOk << 0x400;
    QTest::newRow("yes|no default no, enter") << yesNo << MB::No << Enter << 0x10000;
    QTest::newRow("yes|no click yes") << yesNo << MB::No << ClickYes << 0x4000;
    QTest::newRow("yes|no escape") << yesNo << MB::NoButton << Escape << 0x10000;
    QTest::newRow("yes|no closed") << yesNo << MB::NoButton << CloseWindow << 0x10000;
    QTest::newRow("four click no to all") << four << MB::NoButton << ClickNoToAll << 0x20000;
    QTest::newRow("four click yes") << four << MB::NoButton << ClickYes << 0x4000;
}

void TestMessageBox::returnCodes()
{
    QFETCH(MB::StandardButtons, buttons);
    QFETCH(MB::StandardButton, def);
    QFETCH(Gesture, gesture);
    QFETCH(int, expected);

    // Has to be set up before the box is shown, because the call below does not return until the
    // box closes. A QVERIFY in the lambda leaves only the lambda.
    CModalDriver::WhenModal([gesture](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        switch (gesture) {
        case Enter: CModalDriver::Key(box, Qt::Key_Return); break;
        case Escape: CModalDriver::Key(box, Qt::Key_Escape); break;
        case CloseWindow: box->close(); break;
        case ClickYes: CModalDriver::Click(box->button(MB::Yes)); break;
        case ClickNoToAll: CModalDriver::Click(box->button(MB::NoToAll)); break;
        case ClickOk: CModalDriver::Click(box->button(MB::Ok)); break;
        }
    });
    const int result = ShowWarningBox(nullptr, QStringLiteral("Zerak"), QStringLiteral("Go on?"),
                                      buttons, def);
    // Tells a result produced by the gesture from one where the action never ran or failed on its
    // way.
    QVERIFY(CModalDriver::ActionRan());
    QVERIFY(!CModalDriver::Failed());
    QCOMPARE(result, expected);
    // The box is gone when the function returns.
    const auto tops = QApplication::topLevelWidgets();
    // The list of top-level widgets includes hidden ones, so a box merely hidden and not destroyed
    // would be found as well.
    for (QWidget *w : tops)
        QVERIFY(!qobject_cast<QMessageBox *>(w));
}

using ShowFn = int (*)(QWidget *, const QString &, const QString &, MB::StandardButtons,
                       MB::StandardButton);

} // namespace ZERAK_TEST_UNIT
Q_DECLARE_METATYPE(ZERAK_TEST_UNIT::ShowFn)
namespace ZERAK_TEST_UNIT {

// The numbers are values of QMessageBox::Icon: 1 Information, 2 Warning, 4 Question. The ShowFn
// casts give each row exactly the column's type.
void TestMessageBox::iconTitleAndFlags_data()
{
    QTest::addColumn<ShowFn>("show");
    QTest::addColumn<int>("icon");
    QTest::newRow("information") << ShowFn(&ShowInformationBox) << 1;
    QTest::newRow("warning") << ShowFn(&ShowWarningBox) << 2;
    QTest::newRow("question") << ShowFn(&ShowQuestionBox) << 4;
}

void TestMessageBox::iconTitleAndFlags()
{
    QFETCH(ShowFn, show);
    QFETCH(int, icon);
    QWidget parent;
    int seenIcon = -1;
    Qt::WindowFlags flags;
    QString title, text;
    QWidget *seenParent = nullptr;
    // Everything is copied out while the box is open, since it no longer exists once the function
    // has returned.
    CModalDriver::WhenModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        seenIcon = box->icon();
        flags = box->windowFlags();
        title = box->windowTitle();
        text = box->text();
        seenParent = box->parentWidget();
        CModalDriver::Click(box->button(MB::Ok));
    });
    QCOMPARE(show(&parent, QStringLiteral("Transfer"), QStringLiteral("Done."), MB::Ok,
                  MB::NoButton),
             0x400);
    QCOMPARE(seenIcon, icon);
    // Masked first, so all bits of 0x103 must be set while other window flags may differ.
    QCOMPARE(int(flags & 0x103), 0x103);
    QCOMPARE(title, QStringLiteral("Transfer"));
    QCOMPARE(text, QStringLiteral("Done."));
    QCOMPARE(seenParent, &parent);
}

void TestMessageBox::goesThroughTheSeam()
{
    // While this object exists, the box functions take their answers from it, so no driver is
    // needed here.
    ScriptedUi ui;
    ui.buttons.enqueue(MB::Yes);
    QCOMPARE(ShowWarningBox(nullptr, QStringLiteral("Device"), QStringLiteral("Overwrite?"),
                            MB::Yes | MB::No, MB::No),
             int(MB::Yes));
    // Nothing queued: the safe answer, counted.
    QCOMPARE(ShowInformationBox(nullptr, QStringLiteral("Clear"), QStringLiteral("Sure?"),
                                MB::Ok | MB::Cancel, MB::Ok),
             int(MB::Cancel));
    // Only the second call found the queue empty. It got Cancel although its default button was
    // Ok, so an unplanned question is not confirmed by accident.
    QCOMPARE(ui.Unanswered(), 1);
    // Both calls are recorded in order, answered from the queue or not.
    QCOMPARE(ui.questions.size(), 2);
    QCOMPARE(ui.questions[0].kind, QStringLiteral("warning"));
    QCOMPARE(ui.questions[0].text, QStringLiteral("Overwrite?"));
    QCOMPARE(ui.questions[0].buttons, int(MB::Yes | MB::No));
    QCOMPARE(ui.questions[0].defaultButton, int(MB::No));
    QCOMPARE(ui.questions[1].kind, QStringLiteral("information"));
}

#include "tst_messagebox.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMessageBox)
