// The device role inside the desktop window: idle GPIO, no worker, the
// keyboard stand-ins of the device keys, the motor test and closing with a
// running worker.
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

#include "tst_mainwindowdevice.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowDevice)
