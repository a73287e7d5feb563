// The device role inside the desktop window: idle GPIO, no worker, the
// keyboard stand-ins of the device keys, the motor test, closing with a
// running worker, and the average on show following the acquisition.
#include "dialogs/stepperctrldlg.h"
#include "tests/app/mainwindowfixture.h"
#include "ui_mainwindow.h"

#include <QLCDNumber>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

class TestMainWindowDevice : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void desktopStartsNoWorkerAndReadsNoKey();
    void keyboardKeysReachTheWindow();
    void motorTest_data();
    void motorTest();
    void closeStopsARunningWorker();
    void longCycleEndsWithTheWindow_data();
    void longCycleEndsWithTheWindow();
    void averageFollowsTheAcquisition();
};

void TestMainWindowDevice::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
}

void TestMainWindowDevice::desktopStartsNoWorkerAndReadsNoKey()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    f.timers.Advance(5000);
    QVERIFY(!w.WorkThread().isRunning());
    QVERIFY(!w.DeviceCycle().threaded);
    QVERIFY(!w.Gpio().IsStartPressed());
    QVERIFY(!w.Gpio().Port().HasHardware());
    // The start-up gain: default 50 after the walk to the lower end.
    QCOMPARE(w.Gpio().GainValue(), 50);
    QSignalSpy mode(w.Form()->btnMode, &QPushButton::clicked);
    w.handleUserButtons(0);
    QCOMPARE(mode.count(), 0);
}

void TestMainWindowDevice::keyboardKeysReachTheWindow()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QSignalSpy mode(w.Form()->btnMode, &QPushButton::clicked);
    w.Form()->actionButtonEnterPressed->trigger();
    QCOMPARE(mode.count(), 1);
    // Left held with enter is no action; the enter after it is a plain one.
    w.Form()->actionButtonLeftPressed->trigger();
    w.Form()->actionButtonEnterPressed->trigger();
    QCOMPARE(mode.count(), 1);
    w.Form()->actionButtonEnterPressed->trigger();
    QCOMPARE(mode.count(), 2);
}

void TestMainWindowDevice::motorTest_data()
{
    QTest::addColumn<int>("allow");
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<int>("result");
    QTest::newRow("not allowed") << 0 << false << -1;
    QTest::newRow("ESC button accepts") << 1 << true << int(QDialog::Accepted);
    QTest::newRow("Escape key rejects") << 1 << false << int(QDialog::Rejected);
}

void TestMainWindowDevice::motorTest()
{
    QFETCH(int, allow);
    QFETCH(bool, byButton);
    QFETCH(int, result);
    MainWindowFixture f;
    QVERIFY(f.SetInitValues({{"allow_stepper_test", allow}}));
    MainWindow &w = f.Make();
    bool pausedMeanwhile = false;
    int got = -1;
    f.ui.dialogs.enqueue([&](QDialog *dialog) {
        pausedMeanwhile = w.DeviceCycle().motorTest;
        auto *stepper = qobject_cast<CStepperCtrlDlg *>(dialog);
        if (!stepper)
            return -1;
        auto *esc = dialog->findChild<QPushButton *>(QStringLiteral("btnESC"));
        if (!esc)
            return -4;
        // Every control is a shell: the displays stay at 0.
        for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>()) {
            if (b != esc)
                b->click();
        }
        QTest::keyClick(dialog, Qt::Key_Right);
        QTest::keyClick(dialog, Qt::Key_Down);
        for (QLCDNumber *lcd : dialog->findChildren<QLCDNumber *>()) {
            if (lcd->intValue() != 0)
                return -2;
        }
        if (dialog->findChildren<QLCDNumber *>().size() != 6 || stepper->Step() != 300)
            return -3;
        if (byButton)
            esc->click();
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        got = dialog->result();
        return got;
    });
    w.Form()->actionMotorTest->trigger();
    QCOMPARE(got, result);
    QCOMPARE(f.ui.dialogs.size(), allow ? 0 : 1);
    QCOMPARE(pausedMeanwhile, allow != 0);
    QVERIFY(!w.DeviceCycle().motorTest);
}

void TestMainWindowDevice::closeStopsARunningWorker()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.DeviceCycle().threaded = true;
    w.updateDataSlot();
    QVERIFY(w.WorkThread().isRunning());
    // The run flag is checked every few milliseconds; close waits for it.
    w.close();
    QVERIFY(!w.WorkThread().isRunning());
    QVERIFY(!w.WorkThread().RunFlag());
}

void TestMainWindowDevice::longCycleEndsWithTheWindow_data()
{
    QTest::addColumn<bool>("closeFirst");
    QTest::newRow("closed, then destroyed") << true;
    QTest::newRow("destroyed while the worker runs") << false;
}

void TestMainWindowDevice::longCycleEndsWithTheWindow()
{
    QFETCH(bool, closeFirst);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    // Far more scans than the window ever waits for: the worker must leave
    // the cycle between two scans, and end before what it uses is destroyed
    // (the sanitizer tree reports any use after that).
    w.SetScanCount(100000000, false);
    w.Gpio().useConverter = true;
    w.Form()->actionSet_Online_Mode->setChecked(true); // measures without the trigger
    w.DeviceCycle().threaded = true;
    w.updateDataSlot();
    QVERIFY(w.WorkThread().isRunning());
    // The cycle holds the painting lock while it sums.
    CLock &paint = w.SpectrumView()->paintLock;
    const auto inCycle = [&paint] {
        if (!paint.tryLock())
            return true;
        paint.unlock();
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(inCycle(), 20000);
    QPointer<CIRWorkThread> worker(&w.WorkThread());
    if (closeFirst) {
        w.close();
        QVERIFY(!w.WorkThread().isRunning());
        QVERIFY(!inCycle());
    }
    f.window.reset();
    QVERIFY(worker.isNull());
}

// The acquisition cycle fills its target slot without the window (on the
// worker, on the device); the average on show follows that slot once the
// cycle's queued report reaches the GUI thread.
void TestMainWindowDevice::averageFollowsTheAcquisition()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.SetMode(1);
    const QList<CSpectrum *> list = w.SlotList();
    QVERIFY(list.size() >= 2);
    const auto fill = [](CSpectrum *s, unsigned raw, bool visible) {
        for (int i = 0; i < s->PixelCount(); ++i)
            s->raw.Set(i, raw);
        s->visible = visible;
    };
    fill(list[0], 100, true);
    fill(list[1], 300, false); // left over in the free slot the cycle fills
    w.on_btnAvg_clicked(true);
    CSpectrum &average = w.AverageSpectrum();
    QVERIFY(average.visible);
    QCOMPARE(*average.raw.At(0), 100u);

    w.Form()->actionSet_Online_Mode->setChecked(true); // measures without the trigger
    w.SetScanCount(2, false);
    w.AcquisitionCycle(false, false);
    // The desktop's converter reads nothing: the slot now holds zeros.
    QVERIFY(list[1]->visible);
    QCOMPARE(*list[1]->raw.At(0), 0u);
    QTRY_COMPARE(*average.raw.At(0), 50u);
    for (int i = 0; i < average.PixelCount(); ++i)
        QCOMPARE(*average.raw.At(i), 50u);
    QVERIFY(average.visible);
}

#include "tst_mainwindowdevice.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowDevice)
