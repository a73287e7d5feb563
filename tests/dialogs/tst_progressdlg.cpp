/*
 * Drives CProgressDlg with a fake counter in place of real time and checks its form, status texts,
 * remaining-time estimate, event handling and cancel flag. An owner shows the dialog with
 * ShowProgress(true), calls SetProgress as the work goes on, polls Cancelled and hides it with
 * ShowProgress(false). An estimate appears from the 1000th update on, if the percentage moves the
 * bar and is not 0, and its time counts from the show. The tests advance the counter by hand, so
 * they know the exact seconds to expect.
 */
#include "dialogs/progressdlg.h"
#include "tests/support/fakecounter.h"
#include "tests/support/widgets/modaldriver.h"
#include "tests/support/widgets/widgettest.h"
#include "ui_progressdlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

constexpr qint64 kSecond = 1000000; // counts of FakeCounter's default frequency

// Has to match the dialog's wording to the letter, as whole strings are compared: Estimate(31)
// ends in "Remaining Time: 31sec", with no space before the unit.
QString Estimate(int seconds)
{
    return QStringLiteral("Calculating....Remaining Time: ") + QString::number(seconds)
           + QStringLiteral("sec");
}

// calls updates that each move the bar (1, 2, 1, ...) and keep the text.
void Step(CProgressDlg &dlg, int calls)
{
    // The first call sets 1, a move from the fresh bar's 24. After the usual 999 calls the bar
    // stands at 1, after an even number at 2, so a following update with 25 is still a change.
    for (int i = 0; i < calls; ++i)
        dlg.SetProgress(1 + i % 2, QStringLiteral("NULL"));
}

QString Status(const CProgressDlg &dlg)
{
    // lblProgress is the label on show. The hidden lblProgressBk keeps the estimate even when a
    // caller's text covers it here.
    return dlg.Form()->lblProgress->text();
}

} // namespace

// Qt Test runs the slots in this order, and a slot ending in _data fills the table for its
// namesake. Each test builds its own dialog, so count, clock and cancel flag start fresh.
class TestProgressDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitZerakResources(); }
    void form();
    void statusLineIsBlack();
    void remainingTime_data();
    void remainingTime();
    void samePercentageChangesNothing();
    void eventsRunOnlyWhenSomethingChanged();
    void showingAgainResetsCountClockAndCancel();
    void clockWaitsForTheFirstShow();
    void cancelOnlySetsTheFlag_data();
    void cancelOnlySetsTheFlag();
    void modalRunCancelledByOperator();
};

void TestProgressDlg::form()
{
    CProgressDlg dlg;
    auto *f = dlg.Form();
    QCOMPARE(dlg.objectName(), QStringLiteral("CProgressDlg"));
    QCOMPARE(dlg.size(), QSize(593, 234));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Status"));
    // The framework adds title-bar hints of its own to a dialog.
    QCOMPARE(dlg.windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(dlg.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    QCOMPARE(dlg.windowModality(), Qt::ApplicationModal);
    QVERIFY(!dlg.windowIcon().isNull());
    QCOMPARE(dlg.windowOpacity(), 1.0);
    QVERIFY(!dlg.Cancelled());

    // isHidden() is asked rather than isVisible(), because no child counts as visible while its
    // window has not been shown.
    QVERIFY(f->lblProgressBk->isHidden());
    QVERIFY(!f->lblProgress->isHidden());
    QCOMPARE(f->lblProgress->styleSheet(), QString());
    for (QLabel *l : {f->lblProgressBk, f->lblProgress}) {
        QCOMPARE(l->text(), QStringLiteral("Calculating...."));
        QCOMPARE(l->font().pointSize(), 30);
        QVERIFY(l->font().bold());
        QCOMPARE(l->alignment(), Qt::AlignCenter);
        QCOMPARE(l->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        QCOMPARE(l->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }
    QCOMPARE(f->progressBar->value(), 24);
    QCOMPARE(f->progressBar->minimumHeight(), 30);
    QCOMPARE(f->progressBar->font().pointSize(), 30);
    QCOMPARE(f->frame->minimumHeight(), 60);
    QCOMPARE(f->frame->frameShape(), QFrame::NoFrame);

    QPushButton *cancel = f->btnCancel;
    QCOMPARE(cancel->minimumSize(), QSize(150, 60));
    QCOMPARE(cancel->maximumSize(), QSize(150, 60));
    QCOMPARE(cancel->font().pointSize(), 16);
    QCOMPARE(cancel->focusPolicy(), Qt::NoFocus);
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    QVERIFY(!cancel->icon().isNull());
    QCOMPARE(cancel->iconSize(), QSize(30, 30));
    // An absent property would also read as an empty string, so its existence is checked first.
    QVERIFY(cancel->property("class").isValid());
    QCOMPARE(cancel->property("class").toString(), QString());

    // Top to bottom: spacer, the two labels, bar, frame, spacer.
    QCOMPARE(f->verticalLayout->count(), 6);
    QVERIFY(f->verticalLayout->itemAt(0)->spacerItem());
    QCOMPARE(f->verticalLayout->itemAt(1)->widget(), f->lblProgressBk);
    QCOMPARE(f->verticalLayout->itemAt(2)->widget(), f->lblProgress);
    QCOMPARE(f->verticalLayout->itemAt(3)->widget(), f->progressBar);
    QCOMPARE(f->verticalLayout->itemAt(4)->widget(), f->frame);
    QVERIFY(f->verticalLayout->itemAt(5)->spacerItem());
}

void TestProgressDlg::statusLineIsBlack()
{
    CProgressDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The test looks for the darkest grey value, from 0 for black to 255 for white. One pixel
    // below 60 is enough, so it shows that text is drawn dark, not that all of it is.
    const QImage img = dlg.Form()->lblProgress->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            darkest = std::min(darkest, qGray(img.pixel(x, y)));
    QVERIFY2(darkest < 60, qPrintable(QString::number(darkest)));
}

void TestProgressDlg::remainingTime_data()
{
    QTest::addColumn<int>("before");   // updates before the one looked at
    QTest::addColumn<bool>("moving");  // whether those updates move the bar
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("status"); // lblProgress afterwards
    QTest::addColumn<QString>("background"); // lblProgressBk afterwards

    // The expected seconds are elapsed * 100 / percent - elapsed + 1 in whole numbers: 10 * 100 /
    // 25 = 40 in total, 40 - 10 = 30 left, plus 1 gives 31.
    const QString start = QStringLiteral("Calculating....");
    const QString null = QStringLiteral("NULL");
    QTest::newRow("1000th update, 10 s at 25 %")
        << 999 << true << 10 * kSecond << 25 << null << Estimate(31) << Estimate(31);
    QTest::newRow("999th update shows nothing")
        << 998 << true << 10 * kSecond << 25 << null << start << start;
    // These 999 updates repeat the bar's 24. They leave the labels alone but still count, so the
    // move to 25 is the 1000th and brings an estimate.
    QTest::newRow("updates that change nothing count too")
        << 999 << false << 10 * kSecond << 25 << null << Estimate(31) << Estimate(31);
    // After 999 alternating calls the bar is at 1, so 1 is no change and nothing is shown although
    // the count is reached.
    QTest::newRow("1000th update with the bar's own value")
        << 999 << true << 10 * kSecond << 1 << null << start << start;
    QTest::newRow("percent 0 computes nothing")
        << 999 << true << 10 * kSecond << 0 << null << start << start;
    // The 1501st update still estimates, so the count is a threshold and not an interval.
    QTest::newRow("later updates keep estimating")
        << 1500 << true << 10 * kSecond << 25 << null << Estimate(31) << Estimate(31);
    QTest::newRow("a text replaces the estimate on the status line")
        << 999 << true << 10 * kSecond << 25 << QStringLiteral("Step 3")
        << QStringLiteral("Step 3") << Estimate(31);
    QTest::newRow("only exact NULL keeps the line")
        << 999 << true << 10 * kSecond << 25 << QStringLiteral("null") << QStringLiteral("null")
        << Estimate(31);
    // One count short of 11 seconds is 10 whole seconds, hence 31 again. The full 11 in the next
    // row give 44 - 11 + 1 = 34.
    QTest::newRow("fractions of a second are dropped")
        << 999 << true << 11 * kSecond - 1 << 25 << null << Estimate(31) << Estimate(31);
    QTest::newRow("11 s at 25 %") << 999 << true << 11 * kSecond << 25 << null << Estimate(34)
                                  << Estimate(34);
    // 1000 / 30 is taken as 33, and 33 - 10 + 1 = 24.
    QTest::newRow("the division truncates")
        << 999 << true << 10 * kSecond << 30 << null << Estimate(24) << Estimate(24);
    // The added 1 keeps the estimate above 0: 0 - 0 + 1 here, 40 - 40 + 1 in the row below.
    QTest::newRow("nothing elapsed") << 999 << true << qint64(0) << 50 << null << Estimate(1)
                                     << Estimate(1);
    QTest::newRow("done") << 999 << true << 40 * kSecond << 100 << null << Estimate(1)
                          << Estimate(1);
}

void TestProgressDlg::remainingTime()
{
    QFETCH(int, before);
    QFETCH(bool, moving);
    QFETCH(qint64, elapsed);
    QFETCH(int, percent);
    QFETCH(QString, text);
    QFETCH(QString, status);
    QFETCH(QString, background);

    FakeCounter counter(kSecond, 123 * kSecond);
    CProgressDlg dlg;
    dlg.ShowProgress(true);
    // A thousand repaints of a hidden window cost nothing; the count and the
    // clock do not depend on the window being visible.
    dlg.hide();
    if (moving) {
        Step(dlg, before);
    } else {
        for (int i = 0; i < before; ++i)
            dlg.SetProgress(24, QStringLiteral("NULL"));
    }
    // With 1500 updates the line has already changed: from the 1000th on, with no time elapsed, it
    // reads 0 - 0 + 1 = 1 second.
    if (before < 1000)
        QCOMPARE(Status(dlg), QStringLiteral("Calculating...."));
    counter.Advance(elapsed);
    dlg.SetProgress(percent, text);
    QCOMPARE(Status(dlg), status);
    QCOMPARE(dlg.Form()->lblProgressBk->text(), background);
    QCOMPARE(dlg.Form()->progressBar->value(), percent);
    QVERIFY(dlg.Form()->lblProgressBk->isHidden());
    dlg.ShowProgress(false);
}

void TestProgressDlg::samePercentageChangesNothing()
{
    CProgressDlg dlg;
    dlg.SetProgress(24, QStringLiteral("Reading"));
    QCOMPARE(Status(dlg), QStringLiteral("Calculating...."));
    // A fresh bar shows 24, so 0 is a change.
    dlg.SetProgress(0, QStringLiteral("Calculating..."));
    QCOMPARE(Status(dlg), QStringLiteral("Calculating..."));
    QCOMPARE(dlg.Form()->progressBar->value(), 0);
    dlg.SetProgress(0, QStringLiteral("Reading"));
    QCOMPARE(Status(dlg), QStringLiteral("Calculating..."));
    dlg.SetProgress(5, QStringLiteral("Reading"));
    QCOMPARE(Status(dlg), QStringLiteral("Reading"));
    dlg.SetProgress(6, QStringLiteral("NULL"));
    QCOMPARE(Status(dlg), QStringLiteral("Reading"));
}

void TestProgressDlg::eventsRunOnlyWhenSomethingChanged()
{
    CProgressDlg dlg;
    int ran = 0;
    // A call queued to the dialog runs once events are processed, so ran shows which of the
    // dialog's calls do that. Nothing else in this test runs the event loop.
    auto post = [&] { QMetaObject::invokeMethod(&dlg, [&] { ++ran; }, Qt::QueuedConnection); };

    post();
    dlg.SetProgress(24, QStringLiteral("NULL"));
    // The percentage did not change, so the posted call is still waiting. It runs in the next
    // update, which moves the bar to 30.
    QCOMPARE(ran, 0);
    dlg.SetProgress(30, QStringLiteral("NULL"));
    QCOMPARE(ran, 1);
    post();
    dlg.ShowProgress(true);
    QCOMPARE(ran, 2);
    post();
    dlg.ShowProgress(false);
    QCOMPARE(ran, 3);

    // A press of Cancel waiting in the queue is handled inside the update,
    // so the owner sees it right after.
    dlg.ShowProgress(true);
    QMetaObject::invokeMethod(dlg.Form()->btnCancel, "click", Qt::QueuedConnection);
    // The bar already stands at 30, so the queued click stays in the queue until the move to 31.
    dlg.SetProgress(30, QStringLiteral("NULL"));
    QVERIFY(!dlg.Cancelled());
    dlg.SetProgress(31, QStringLiteral("NULL"));
    QVERIFY(dlg.Cancelled());
    dlg.ShowProgress(false);
}

void TestProgressDlg::showingAgainResetsCountClockAndCancel()
{
    FakeCounter counter;
    CProgressDlg dlg;
    dlg.ShowProgress(true);
    QVERIFY(dlg.isVisible());
    Step(dlg, 999);
    counter.Advance(10 * kSecond);
    dlg.SetProgress(25, QStringLiteral("NULL"));
    QCOMPARE(Status(dlg), Estimate(31));
    dlg.Form()->btnCancel->click();
    QVERIFY(dlg.Cancelled());

    // Hidden, the clock stands still at 10 s.
    dlg.ShowProgress(false);
    QVERIFY(dlg.isHidden());
    QVERIFY(dlg.Cancelled());
    counter.Advance(100 * kSecond);
    // 10 * 100 / 50 - 10 + 1 = 11. With the hidden 100 seconds counted it would be 220 - 110 + 1 =
    // 111.
    dlg.SetProgress(50, QStringLiteral("NULL"));
    QCOMPARE(Status(dlg), Estimate(11));

    // Shown again: flag cleared, count and clock from zero; bar and label
    // stay as they were.
    dlg.ShowProgress(true);
    QVERIFY(!dlg.Cancelled());
    QCOMPARE(dlg.Form()->progressBar->value(), 50);
    QCOMPARE(Status(dlg), Estimate(11));
    // If the count had gone on from before, these updates would write estimates of 1 second, as no
    // time has passed since the show. The old line staying shows that the count restarted.
    Step(dlg, 999);
    QCOMPARE(Status(dlg), Estimate(11));
    counter.Advance(4 * kSecond);
    dlg.SetProgress(80, QStringLiteral("NULL"));
    QCOMPARE(Status(dlg), Estimate(2)); // 4 * 100 / 80 - 4 + 1
    dlg.ShowProgress(false);
}

void TestProgressDlg::clockWaitsForTheFirstShow()
{
    FakeCounter counter(kSecond, 50 * kSecond);
    CProgressDlg dlg;
    // Neither these 20 seconds nor the 20 after the hide may enter the estimate: 40 seconds at 25
    // % would read 160 - 40 + 1 = 121. The update count, unlike the clock, runs without a show.
    counter.Advance(20 * kSecond);
    dlg.ShowProgress(false); // hiding a never shown dialog starts nothing
    counter.Advance(20 * kSecond);
    Step(dlg, 999);
    dlg.SetProgress(25, QStringLiteral("NULL"));
    QCOMPARE(Status(dlg), Estimate(1));
}

// Escape and the window's close are Cancel: a hidden box would leave the
// work running out of sight.
void TestProgressDlg::cancelOnlySetsTheFlag_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("button") << "button";
    QTest::newRow("escape") << "escape";
    QTest::newRow("close") << "close";
}

void TestProgressDlg::cancelOnlySetsTheFlag()
{
    QFETCH(QString, how);
    FakeCounter counter;
    CProgressDlg dlg;
    dlg.ShowProgress(true);
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // close() returns false when the window refuses the close event, and that refusal is what
    // keeps the dialog on screen.
    if (how == QLatin1String("button"))
        QTest::mouseClick(dlg.Form()->btnCancel, Qt::LeftButton);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(&dlg, Qt::Key_Escape);
    else
        QVERIFY(!dlg.close());
    QVERIFY(dlg.Cancelled());
    QVERIFY(dlg.isVisible());
    // The clock and the updates go on.
    Step(dlg, 999);
    counter.Advance(10 * kSecond);
    dlg.SetProgress(25, QStringLiteral("Still working"));
    QCOMPARE(dlg.Form()->progressBar->value(), 25);
    QCOMPARE(dlg.Form()->lblProgressBk->text(), Estimate(31));
    QVERIFY(dlg.isVisible());
    dlg.ShowProgress(false);
}

void TestProgressDlg::modalRunCancelledByOperator()
{
    FakeCounter counter;
    CProgressDlg dlg;
    QWidget *seen = nullptr;
    bool visibleAfterPress = false;
    // Set up before the dialog is shown, because the loop below then holds this function. The
    // press happens inside the dialog's own calls, when they process events.
    CModalDriver::WhenModal([&](QWidget *w) {
        seen = w;
        CModalDriver::Click(w->findChild<QPushButton *>(QStringLiteral("btnCancel")));
        // A press must leave the window up; hiding it is the owner's part, after the loop has seen
        // the flag.
        visibleAfterPress = w->isVisible();
    });

    // The owner's loop: one update per record, stop when cancelled. The
    // elapsed-time bound only turns a mistake into a failure.
    dlg.SetProgress(0, QStringLiteral("Calculating..."));
    dlg.ShowProgress(true);
    QElapsedTimer bound;
    bound.start();
    int record = 0;
    while (!dlg.Cancelled() && bound.elapsed() < 5000) {
        ++record;
        counter.Advance(1000);
        // Neighbouring values of record % 100 differ, also from 99 to 0, so each update moves the
        // bar and processes events. A constant value would leave the press waiting.
        dlg.SetProgress(record % 100, QStringLiteral("NULL"));
    }
    dlg.ShowProgress(false);

    QVERIFY(CModalDriver::ActionRan());
    QVERIFY(!CModalDriver::Failed());
    QCOMPARE(seen, &dlg);
    QVERIFY(visibleAfterPress);
    QVERIFY(dlg.Cancelled());
    QVERIFY(dlg.isHidden());
}

#include "tst_progressdlg.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestProgressDlg)
