#pragma once

#include <QKeySequence>
#include <QString>
#include <functional>

class QAbstractButton;
class QWidget;

// Drives the modal dialog that a test is about to run with exec(): arms a
// timer, waits for the dialog to become the active modal widget and then
// hands it to the action, which reads it and presses a button or types keys.
// A dialog that has not closed two seconds after the action is rejected, so a
// mistake fails the test instead of hanging it.
class CModalDriver
{
public:
    using Action = std::function<void(QWidget *dialog)>;

    // Arms the driver for the next modal dialog. Call before exec().
    static void WhenModal(Action action);
    // Arms the driver to press a key in the next modal dialog.
    static void PressKeyWhenModal(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // True when the last armed action ran on a modal dialog.
    static bool ActionRan();
    // True when the driver had to close a dialog (or never saw one).
    static bool Failed();

    // Helpers for actions.
    static void Click(QAbstractButton *button);
    static void Key(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The child button whose text (without '&') is text, or nullptr.
    static QAbstractButton *ButtonByText(QWidget *dialog, const QString &text);
};
