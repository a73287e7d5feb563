/*
 * Tests a message window in its two uses. ShowMessage blocks until a button, Escape or the
 * time-out closes the window and returns 1 for Yes or Ok, otherwise 0. ShowModeless returns at
 * once and is called repeatedly on one instance to change or hide a status text, so its tests
 * follow what stays between calls: the stored time-out, timers still running and the full-screen
 * flag. FakeTimers lets a test advance time by hand, and CModalDriver acts while a blocking call
 * waits.
 */
#include "dialogs/screenmessage.h"
#include "tests/support/faketimers.h"
#include "tests/support/widgets/modaldriver.h"
#include "tests/support/widgets/widgettest.h"
#include "ui_screenmessage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

using BB = QDialogButtonBox;

// Reads the state asked for, not the window's size: a window can have this flag and still be at
// its form's size, as modelessWrappedTextIsShownWhole shows.
bool IsFullScreen(const QWidget &w)
{
    return w.windowState() & Qt::WindowFullScreen;
}

// Counts the message windows that still exist, hidden ones included, so 0 means they were
// destroyed and not just closed. The cast gives null for other widgets, and the comparison adds 0
// or 1.
int ScreenMessagesAlive()
{
    int n = 0;
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops)
        n += qobject_cast<CScreenMessage *>(w) != nullptr;
    return n;
}

} // namespace

namespace {
// Q_DECLARE_METATYPE has to stand in the global namespace, so the test namespace is closed for it
// and opened again. The enum must be declared before it, and the macro must come before addColumn
// and QFETCH use the type.
enum Gesture { ClickYes, ClickNo, ClickOk, ClickCancel, Escape, TimeOut, ClickYesJustInTime };
} // namespace

} // namespace ZERAK_TEST_UNIT
Q_DECLARE_METATYPE(ZERAK_TEST_UNIT::Gesture)
namespace ZERAK_TEST_UNIT {

class TestScreenMessage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitZerakResources(); }
    void showMessageResults_data();
    void showMessageResults();
    void showMessageWindow();
    void wrappedTextIsShownWhole_data();
    void wrappedTextIsShownWhole();
    void form();
    void textIsDarkRedAndCentred();
    void modelessEmptyTextOnlyHides();
    void modelessEmptyTextWithTimeoutShowsEmptyWindow();
    void modelessFirstTimerClosesTheSecondText();
    void modelessUntimedCallKeepsStoredTimeout();
    void modelessFullScreenAlternates();
    void modelessWrappedTextIsShownWhole();
    void modelessIsApplicationModalAndEscapeHides();
};

void TestScreenMessage::showMessageResults_data()
{
    // The expected answer is 1 for an accepting button and 0 for all else, so a caller cannot tell
    // No from Escape or from the time-out.
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<int>("expected");

    const int yesNo = BB::Yes | BB::No;
    QTest::newRow("question, yes") << yesNo << 0 << ClickYes << 1;
    QTest::newRow("question, no") << yesNo << 0 << ClickNo << 0;
    QTest::newRow("question, escape") << yesNo << 0 << Escape << 0;
    // The cell must have the column's exact type. Without the conversion to int this would be an
    // enum value, which the table's type check rejects.
    QTest::newRow("ok") << int(BB::Ok) << 0 << ClickOk << 1;
    QTest::newRow("ok|cancel, cancel") << int(BB::Ok | BB::Cancel) << 0 << ClickCancel << 0;
    QTest::newRow("notice times out") << 0 << 2000 << TimeOut << 0;
    QTest::newRow("notice, escape before the time-out") << 0 << 2000 << Escape << 0;
    QTest::newRow("neither buttons nor time-out, escape") << 0 << 0 << Escape << 0;
    QTest::newRow("question, time-out first") << yesNo << 2000 << TimeOut << 0;
    QTest::newRow("question, yes just before the time-out") << yesNo << 2000
                                                             << ClickYesJustInTime << 1;
}

void TestScreenMessage::showMessageResults()
{
    QFETCH(int, buttons);
    QFETCH(int, timeout);
    QFETCH(Gesture, gesture);
    QFETCH(int, expected);

    // In place before the window exists, so that the time-out started for it runs on the fake
    // time.
    FakeTimers timers;
    bool openJustBefore = false;
    // Registered first, because ShowMessage does not return until the window has closed. The
    // lambda runs while that call is waiting.
    CModalDriver::WhenModal([&](QWidget *w) {
        auto *box = w->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(box);
        switch (gesture) {
        case ClickYes: CModalDriver::Click(box->button(BB::Yes)); break;
        case ClickNo: CModalDriver::Click(box->button(BB::No)); break;
        case ClickOk: CModalDriver::Click(box->button(BB::Ok)); break;
        case ClickCancel: CModalDriver::Click(box->button(BB::Cancel)); break;
        case Escape: CModalDriver::Key(w, Qt::Key_Escape); break;
        case TimeOut:
            // With a time-out of 2000 the window must still be up at 1999 and go at 2000.
            timers.Advance(timeout - 1);
            openJustBefore = w->isVisible();
            timers.Advance(1);
            break;
        case ClickYesJustInTime:
            // The press comes at 1999, so the time-out falls due one millisecond after the window
            // was answered.
            timers.Advance(timeout - 1);
            CModalDriver::Click(box->button(BB::Yes));
            break;
        }
    });
    const int result = CScreenMessage::ShowMessage(QStringLiteral("File already exists! Overwrite?"),
                                                   timeout, buttons);
    QVERIFY(CModalDriver::ActionRan());
    QVERIFY(!CModalDriver::Failed());
    QCOMPARE(result, expected);
    if (gesture == TimeOut)
        QVERIFY(openJustBefore);
    // The window is gone, and a timer still pending finds nothing to close.
    QCOMPARE(ScreenMessagesAlive(), 0);
    timers.Advance(10000);
}

void TestScreenMessage::showMessageWindow()
{
    FakeTimers timers;
    int flags = 0;
    bool modal = false;
    Qt::WindowModality modality = Qt::NonModal;
    // Starts as an address that is not null and is not dereferenced, so the check for no parent
    // passes only if the lambda has stored the real value.
    QWidget *parent = reinterpret_cast<QWidget *>(1);
    QString text, title;
    BB::StandardButtons shownButtons;
    bool iconSet = false;
    CModalDriver::WhenModal([&](QWidget *w) {
        flags = int(w->windowFlags());
        modal = w->isModal();
        modality = w->windowModality();
        parent = w->parentWidget();
        title = w->windowTitle();
        iconSet = !w->windowIcon().isNull();
        // The values are copied out here, since the window no longer exists once ShowMessage has
        // returned.
        text = w->findChild<QLabel *>(QStringLiteral("lblMessage"))->text();
        shownButtons = w->findChild<BB *>(QStringLiteral("buttonBox"))->standardButtons();
        timers.Advance(2000);
    });
    QCOMPARE(CScreenMessage::ShowMessage(QStringLiteral("Spectrum is empty!"), 2000, 0), 0);
    QVERIFY(!CModalDriver::Failed());
    // Compares the complete flag word, so one extra or missing hint fails the test.
    QCOMPARE(flags, 0x02001001);
    QVERIFY(modal);
    QCOMPARE(modality, Qt::ApplicationModal);
    QCOMPARE(parent, nullptr);
    QCOMPARE(title, QString());
    QVERIFY(iconSet);
    QCOMPARE(text, QStringLiteral("Spectrum is empty!"));
    QCOMPARE(shownButtons, BB::StandardButtons());
}

void TestScreenMessage::wrappedTextIsShownWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("grows");
    // This text fits on one line, so the window keeps the form's height of 118. The question wraps
    // at a width of 320, and the last text brings its own line break.
    QTest::newRow("one line") << "Spectrum is empty!" << 0 << false;
    QTest::newRow("wrapped question") << "File already exists! Overwrite?" << int(BB::Yes | BB::No)
                                      << true;
    QTest::newRow("two lines") << "Identification with\nDemo plastics" << 0 << true;
}

// The form's 118 pixels hold one line of the large text; more lines make
// the window taller rather than cut the last one off.
void TestScreenMessage::wrappedTextIsShownWhole()
{
    QFETCH(QString, text);
    QFETCH(int, buttons);
    QFETCH(bool, grows);
    FakeTimers timers;
    QSize shown;
    int labelHeight = 0;
    int labelNeeds = 0;
    CModalDriver::WhenModal([&](QWidget *w) {
        shown = w->size();
        auto *label = w->findChild<QLabel *>(QStringLiteral("lblMessage"));
        labelHeight = label->height();
        // The height the wrapped text needs at the width the label has now; a label lower than
        // this cuts the last line off.
        labelNeeds = label->heightForWidth(label->width());
        // No row has a time-out, so Escape is what ends the call, with or without buttons.
        CModalDriver::Key(w, Qt::Key_Escape);
    });
    CScreenMessage::ShowMessage(text, 0, buttons);
    QVERIFY(CModalDriver::ActionRan());
    QVERIFY(!CModalDriver::Failed());
    QCOMPARE(shown.width(), 320);
    QVERIFY2(labelHeight >= labelNeeds,
             qPrintable(QStringLiteral("%1 of %2 pixels").arg(labelHeight).arg(labelNeeds)));
    // Checked in both directions: a single line must not make the window taller either.
    QCOMPARE(shown.height() > 118, grows);

    // The same through the text of an instance.
    CScreenMessage msg;
    msg.SetText(text);
    msg.Form()->buttonBox->setStandardButtons(BB::StandardButtons(QFlag(buttons)));
    msg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&msg));
    QLabel *label = msg.Form()->lblMessage;
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
    QCOMPARE(msg.width(), 320);
}

void TestScreenMessage::form()
{
    CScreenMessage msg;
    auto *f = msg.Form();
    QCOMPARE(msg.objectName(), QStringLiteral("CScreenMessage"));
    QCOMPARE(msg.size(), QSize(320, 118));
    QCOMPARE(msg.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    QCOMPARE(msg.sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    QVERIFY(msg.isModal());
    QCOMPARE(msg.windowModality(), Qt::ApplicationModal);
    QVERIFY(!msg.windowIcon().isNull());
    QCOMPARE(msg.Timeout(), 0);

    const QPalette pal = msg.palette();
    QCOMPARE(pal.color(QPalette::Active, QPalette::Base), QColor(255, 255, 255));
    QCOMPARE(pal.color(QPalette::Active, QPalette::Window), QColor(234, 234, 234));
    QCOMPARE(pal.color(QPalette::Disabled, QPalette::Base), QColor(234, 234, 234));

    const QFont font = f->lblMessage->font();
    QCOMPARE(font.family(), QStringLiteral("Nimbus Sans L"));
    QCOMPARE(font.pointSize(), 18);
    QVERIFY(font.bold());
    QCOMPARE(font.weight(), 75);
    QCOMPARE(f->lblMessage->styleSheet(), QStringLiteral("color: rgb(170, 0, 0);"));
    QCOMPARE(f->lblMessage->alignment(), Qt::AlignCenter);
    QVERIFY(f->lblMessage->wordWrap());
    QCOMPARE(f->lblMessage->text(), QStringLiteral("..."));

    QCOMPARE(f->buttonBox->minimumHeight(), 40);
    QCOMPARE(f->buttonBox->focusPolicy(), Qt::NoFocus);
    QCOMPARE(f->buttonBox->orientation(), Qt::Horizontal);
    QVERIFY(f->buttonBox->centerButtons());
    // modelessEmptyTextOnlyHides relies on these two: finding them still there shows that its call
    // stopped before the buttons were removed.
    QCOMPARE(f->buttonBox->standardButtons(), BB::Ok | BB::Close);
    QCOMPARE(f->buttonBox->property("class").toString(), QStringLiteral("dlgbox"));

    // Spacer, label, buttons, spacer.
    QCOMPARE(f->verticalLayout->spacing(), 8);
    QCOMPARE(f->verticalLayout->count(), 4);
    QVERIFY(f->verticalLayout->itemAt(0)->spacerItem());
    QCOMPARE(f->verticalLayout->itemAt(1)->widget(), f->lblMessage);
    QCOMPARE(f->verticalLayout->itemAt(2)->widget(), f->buttonBox);
    QVERIFY(f->verticalLayout->itemAt(3)->spacerItem());

    // The form's buttons are wired by name: Close rejects, Ok accepts.
    QSignalSpy finished(&msg, &QDialog::finished);
    // The dialog has not been shown, yet each press emits finished, so the two results stand in
    // the order of the clicks.
    f->buttonBox->button(BB::Close)->click();
    f->buttonBox->button(BB::Ok)->click();
    QCOMPARE(finished.count(), 2);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QCOMPARE(finished.at(1).at(0).toInt(), int(QDialog::Accepted));
}

void TestScreenMessage::textIsDarkRedAndCentred()
{
    CScreenMessage msg;
    const QString text = QStringLiteral("Invalid name!");
    msg.SetText(text);
    msg.Form()->buttonBox->clear();
    msg.resize(400, 160);
    msg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&msg));

    const QImage whole = msg.grab().toImage();
    // A pixel near the corner lies outside the text and shows the window colour that form()
    // expects in the palette.
    QCOMPARE(QColor(whole.pixel(2, 2)), QColor(234, 234, 234));

    QLabel *label = msg.Form()->lblMessage;
    const QImage img = label->grab().toImage();
    // left starts past the last column and right before the first, so the first red pixel sets
    // both. Asking for the exact colour leaves out blended pixels at the edges of the letters.
    int left = img.width(), right = -1, red = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (QColor(img.pixel(x, y)) == QColor(170, 0, 0)) {
                ++red;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    QVERIFY2(red > 20, "no text in the dark red of the form");
    // The advance includes the space around the letters, so the ink may be somewhat narrower. At
    // three quarters or less, part of the text would be missing or on another line.
    const int advance = QFontMetrics(label->font()).horizontalAdvance(text);
    const int ink = right - left + 1;
    QVERIFY2(ink <= advance && ink > advance * 3 / 4, qPrintable(QString::number(ink)));
    // The left margin is left and the right one is width - 1 - right, and this is their
    // difference. At a width of 380, ink from 100 to 279 gives 380 - 380 = 0; a difference of 6
    // allows 3 pixels off centre.
    QVERIFY(qAbs((left + right + 1) - img.width()) <= 6);
}

void TestScreenMessage::modelessEmptyTextOnlyHides()
{
    FakeTimers timers;
    CScreenMessage fresh;
    // An empty text without a time-out means hide: the label is emptied, the window hidden, and
    // the call ends there.
    fresh.ShowModeless(QString(), 0);
    QVERIFY(fresh.isHidden());
    QCOMPARE(fresh.Form()->lblMessage->text(), QString());
    // Nothing past the hide: buttons kept, state not flipped, no timer.
    QCOMPARE(fresh.Form()->buttonBox->buttons().size(), 2);
    QVERIFY(!IsFullScreen(fresh));
    QCOMPARE(timers.Pending(), 0);

    CScreenMessage msg;
    msg.ShowModeless(QStringLiteral("Printing..."), 0);
    QVERIFY(msg.isVisible());
    QVERIFY(IsFullScreen(msg));
    msg.ShowModeless(QString(), 0);
    QVERIFY(msg.isHidden());
    QCOMPARE(msg.Form()->lblMessage->text(), QString());
    // The flag stays on the hidden window, and the next text that is shown flips it from there.
    QVERIFY(IsFullScreen(msg));
}

void TestScreenMessage::modelessEmptyTextWithTimeoutShowsEmptyWindow()
{
    FakeTimers timers;
    CScreenMessage msg;
    // The time-out makes the difference: with one given, even an empty text takes the full path,
    // which removes the buttons, shows the window and starts a timer.
    msg.ShowModeless(QString(), 1000);
    QVERIFY(msg.isVisible());
    QCOMPARE(msg.Form()->lblMessage->text(), QString());
    QVERIFY(msg.Form()->buttonBox->buttons().isEmpty());
    QCOMPARE(msg.Timeout(), 1000);
    timers.Advance(999);
    QVERIFY(msg.isVisible());
    timers.Advance(1);
    QVERIFY(msg.isHidden());
}

void TestScreenMessage::modelessFirstTimerClosesTheSecondText()
{
    FakeTimers timers;
    CScreenMessage msg;
    msg.ShowModeless(QStringLiteral("Printing..."), 2000);
    timers.Advance(1500);
    // A second timer starts at 1500 and is due at 3500. It does not replace the first, which
    // closes the window at 1500 + 499 + 1 = 2000, when the second text has been up for only 500
    // milliseconds.
    msg.ShowModeless(QStringLiteral("Remote printing..."), 2000);
    QVERIFY(msg.isVisible());
    QCOMPARE(msg.Form()->lblMessage->text(), QStringLiteral("Remote printing..."));
    timers.Advance(499);
    QVERIFY(msg.isVisible());
    timers.Advance(1);
    QVERIFY(msg.isHidden());
    QCOMPARE(msg.Form()->lblMessage->text(), QStringLiteral("Remote printing..."));
    // The second timer finds the window already hidden.
    timers.Advance(1500);
    QVERIFY(msg.isHidden());
    QCOMPARE(timers.Pending(), 0);
}

void TestScreenMessage::modelessUntimedCallKeepsStoredTimeout()
{
    FakeTimers timers;
    CScreenMessage msg;
    msg.ShowModeless(QStringLiteral("Printing..."), 2000);
    timers.Advance(1000);
    // No new timer, and the stored time-out stays, so the earlier timer
    // still closes the window.
    msg.ShowModeless(QStringLiteral("Calibration cancelled!"), 0);
    QCOMPARE(msg.Timeout(), 2000);
    QCOMPARE(timers.Pending(), 1);
    timers.Advance(1000);
    QVERIFY(msg.isHidden());

    // A stored time-out of 0 makes a running timer harmless.
    msg.ShowModeless(QStringLiteral("Testing LEDs/Relais..."), 1000);
    // The stored time-out counts when the timer fires, not when it starts, so the change takes
    // effect on a timer that is already running.
    msg.SetTimeout(0);
    timers.Advance(1000);
    QVERIFY(msg.isVisible());
    msg.hide();
}

void TestScreenMessage::modelessFullScreenAlternates()
{
    FakeTimers timers;
    // Each call that goes on to show the window flips the flag: A sets it, B clears it, C sets it,
    // the timed empty text clears it and D sets it. The untimed empty call and the closing by the
    // timer leave it as it is.
    CScreenMessage msg;
    msg.ShowModeless(QStringLiteral("A"), 0);
    QVERIFY(IsFullScreen(msg));
    msg.ShowModeless(QString(), 0); // stops before the flip
    QVERIFY(IsFullScreen(msg));
    msg.ShowModeless(QStringLiteral("B"), 0); // was hidden in between
    QVERIFY(!IsFullScreen(msg));
    QVERIFY(msg.isVisible());
    msg.ShowModeless(QStringLiteral("C"), 0); // still visible
    QVERIFY(IsFullScreen(msg));
    msg.ShowModeless(QString(), 500); // empty but timed: flips
    QVERIFY(!IsFullScreen(msg));
    timers.Advance(500);
    QVERIFY(msg.isHidden());
    QVERIFY(!IsFullScreen(msg));
    msg.ShowModeless(QStringLiteral("D"), 0);
    QVERIFY(IsFullScreen(msg));
    QVERIFY(msg.isVisible());
    msg.hide();
}

// Full screen is asked of the window manager, which may not give it: a
// window still at its form's size grows to the lines of its text all the
// same, in either of the two sizes the status texts alternate between.
void TestScreenMessage::modelessWrappedTextIsShownWhole()
{
    FakeTimers timers;
    const QString text = QStringLiteral("Recompute cancelled: the results on show are partial.");
    CScreenMessage msg;
    msg.setWindowState(Qt::WindowFullScreen); // asked, not given: the size stays
    QCOMPARE(msg.size(), QSize(320, 118));
    msg.SetText(text);
    // Applies the layout at once, as no events have run since SetText and the window has not been
    // shown, so the label's geometry is current when it is measured.
    msg.layout()->activate();
    QLabel *label = msg.Form()->lblMessage;
    QVERIFY2(label->height() >= label->heightForWidth(label->width()),
             qPrintable(QStringLiteral("%1 of %2 pixels in a window %3 high")
                            .arg(label->height())
                            .arg(label->heightForWidth(label->width()))
                            .arg(msg.height())));
    // The flag is set before the loop and flips with each call, so calls 0 and 2 run without it
    // and call 1 with it.
    for (int call = 0; call < 3; ++call) {
        msg.ShowModeless(text, 0);
        QVERIFY(QTest::qWaitForWindowExposed(&msg));
        // Lets resize and layout events still in the queue take effect before the label is
        // measured.
        QCoreApplication::processEvents();
        QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                 qPrintable(QStringLiteral("%1: %2 x %3 needs %4, window %5 x %6 %7")
                                .arg(call)
                                .arg(label->width())
                                .arg(label->height())
                                .arg(label->heightForWidth(label->width()))
                                .arg(msg.width())
                                .arg(msg.height())
                                .arg(IsFullScreen(msg))));
        // A label tall enough for its text could still reach past the edge of the window and be
        // cut off there.
        QVERIFY(msg.rect().contains(label->geometry()));
    }
    msg.hide();
}

void TestScreenMessage::modelessIsApplicationModalAndEscapeHides()
{
    FakeTimers timers;
    CScreenMessage msg;
    msg.ShowModeless(QStringLiteral("Testing LEDs/Relais..."), 0);
    QVERIFY(QTest::qWaitForWindowExposed(&msg));
    // ShowModeless has returned, yet the window still blocks input to the program's other windows
    // while it is up.
    QCOMPARE(QApplication::activeModalWidget(), &msg);
    QCOMPARE(msg.windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
    QCOMPARE(timers.Pending(), 0);
    QVERIFY(msg.Form()->buttonBox->buttons().isEmpty());
    // Escape has to work with no buttons in the window and no timer running, as the two checks
    // above establish.
    QTest::keyClick(&msg, Qt::Key_Escape);
    QVERIFY(msg.isHidden());
}

#include "tst_screenmessage.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestScreenMessage)
