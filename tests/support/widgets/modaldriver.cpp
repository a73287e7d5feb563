/*
 * Lets a test act on a modal dialog whose event loop blocks the test's own code. A polling timer,
 * started before the dialog opens, fires inside that loop, finds the dialog and runs the action.
 * The outcome lands in two file-wide flags that WhenModal resets, so read them once the dialog has
 * returned and before arming again.
 */
#include "tests/support/widgets/modaldriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

bool g_ran = false;
bool g_failed = false;

// Polls for the modal dialog; real time only bounds a mistake, it is never
// what a test waits for.
constexpr int kFindMs = 5000;
constexpr int kCloseMs = 2000;

// Gives a dialog that is still visible after the action kCloseMs to go away by itself, then
// records a failure and closes it, so that the blocked test can go on.
void CloseLeftover(QPointer<QWidget> dialog)
{
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    auto timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, dialog, elapsed]() {
        if (!dialog || !dialog->isVisible()) {
            timer->deleteLater();
            return;
        }
        if (elapsed->elapsed() > kCloseMs) {
            g_failed = true;
            if (auto *d = qobject_cast<QDialog *>(dialog.data()))
                d->reject();
            else
                dialog->close();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

} // namespace

void CModalDriver::WhenModal(Action action)
{
    g_ran = false;
    g_failed = false;
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    auto timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, action, elapsed]() {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            // Stopped before the action runs: an action that spins the event loop, as
            // PressKeyWhenModal does while waiting, would otherwise let this timer fire again and
            // run it twice.
            timer->stop();
            timer->deleteLater();
            // The action may delete the dialog; the guard then turns null.
            QPointer<QWidget> guard(modal);
            g_ran = true;
            action(modal);
            if (guard && guard->isVisible())
                CloseLeftover(guard);
            return;
        }
        // No modal dialog showed up in time, so the action never runs and g_ran stays false.
        if (elapsed->elapsed() > kFindMs) {
            g_failed = true;
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(5);
}

void CModalDriver::PressKeyWhenModal(int key, Qt::KeyboardModifiers modifiers)
{
    // Shortcuts reach only the active window, and a loaded machine may
    // activate a dialog some time after showing it.
    WhenModal([key, modifiers](QWidget *dialog) {
        // Waiting for activation processes events, which can destroy the dialog before the key is
        // sent.
        QPointer<QWidget> guard(dialog);
        if (!QTest::qWaitForWindowActive(dialog))
            qWarning("the modal dialog never became the active window");
        if (guard)
            Key(dialog, key, modifiers);
    });
}

bool CModalDriver::ActionRan()
{
    return g_ran;
}

bool CModalDriver::Failed()
{
    return g_failed;
}

void CModalDriver::Click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

void CModalDriver::Key(QWidget *widget, int key, Qt::KeyboardModifiers modifiers)
{
    // Keys go to the focus widget, as a real key press would.
    QWidget *target = widget->focusWidget() ? widget->focusWidget() : widget;
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

QAbstractButton *CModalDriver::ButtonByText(QWidget *dialog, const QString &text)
{
    const auto buttons = dialog->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : buttons) {
        // Mnemonic markers are dropped from a copy, so "&Save" matches "Save".
        if (b->text().remove(QLatin1Char('&')) == text)
            return b;
    }
    return nullptr;
}
