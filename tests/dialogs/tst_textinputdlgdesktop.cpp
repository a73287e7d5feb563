/*
 * Opens the text input dialog through its static calls and checks what comes back to the caller:
 * the return value, the text and the state of the optional check box. Those calls block until the
 * dialog closes, so the modal tests first hand a lambda to CModalDriver::WhenModal; it finds the
 * child widgets by object name, acts on them and closes the dialog by key. What the lambda sees is
 * copied into locals and compared after the call returns. One test builds the dialog itself to
 * check geometry and tab order, and the last answers the static calls from a ScriptedUi.
 */
#include "dialogs/textinputdlgdesktop.h"
#include "tests/support/widgets/modaldriver.h"
#include "tests/support/widgets/scriptedui.h"
#include "tests/support/widgets/widgettest.h"
#include "ui_textinputdlgdesktop.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

class TestTextInputDlgDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitZerakResources(); }
    void textComesBack_data();
    void textComesBack();
    void hiddenInputAndPrompt();
    void option_data();
    void option();
    void checkBoxSitsLeftOfTheButtons();
    void optionTakesClicksAndKeys_data();
    void optionTakesClicksAndKeys();
    void staticCallsGoThroughTheSeam();
};

// The streamed values must have exactly the column types, which is why the key codes are cast to
// int. textComesBack fetches them by column name.
void TestTextInputDlgDesktop::textComesBack_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("closeKey");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("expected");

    // Typing goes on after the initial text: "ab" plus "cd" gives "abcd", well under the limit of
    // 20.
    QTest::newRow("enter confirms") << "ab" << 20 << "cd" << int(Qt::Key_Return) << true << "abcd";
    // Cancelling shows in the return value alone. The edited text is written back all the same, so
    // a caller that wants the old text after a cancel must keep its own copy.
    QTest::newRow("escape cancels, text still comes back")
        << "ab" << 20 << "cd" << int(Qt::Key_Escape) << false << "abcd";
    // The limit also applies to the text passed in: ten characters with a limit of 4 show, and
    // return, as "0123" though nothing was typed.
    QTest::newRow("long text is cut") << "0123456789" << 4 << "" << int(Qt::Key_Return) << true
                                      << "0123";
    // Six keys against a limit of 3: the first three are kept and the rest are dropped.
    QTest::newRow("typing stops at the limit") << "" << 3 << "abcdef" << int(Qt::Key_Return)
                                               << true << "abc";
    // An empty text can be confirmed, so callers have to tell a cancel by the return value and not
    // by an empty string.
    QTest::newRow("empty is valid") << "" << 10 << "" << int(Qt::Key_Return) << true << "";
}

void TestTextInputDlgDesktop::textComesBack()
{
    QFETCH(QString, initial);
    QFETCH(int, maxLength);
    QFETCH(QString, typed);
    QFETCH(int, closeKey);
    QFETCH(bool, confirmed);
    QFETCH(QString, expected);

    // Has to be set up before GetText, which does not return while the dialog is open. A failing
    // check in here leaves only the lambda, not the test function, which then goes on to its own
    // checks.
    CModalDriver::WhenModal([&](QWidget *w) {
        auto *line = w->findChild<QLineEdit *>(QStringLiteral("textInput"));
        QVERIFY(line);
        // keyClicks sends straight to the line edit, so a dialog that opened with the focus
        // elsewhere would pass unnoticed without this check.
        QCOMPARE(w->focusWidget(), line);
        line->end(false); // type after the initial text, not over it
        QTest::keyClicks(line, typed);
        CModalDriver::Key(w, closeKey);
    });
    // The argument works both ways: it fills the line edit on entry and holds the edited text on
    // return.
    QString text = initial;
    QCOMPARE(QTextInputDlgDesktop::GetText(QStringLiteral("Remarks:"), text, nullptr, maxLength,
                                           false),
             confirmed);
    QVERIFY(!CModalDriver::Failed());
    QCOMPARE(text, expected);
}

void TestTextInputDlgDesktop::hiddenInputAndPrompt()
{
    // The locals start with the opposite of what is expected, so the comparisons fail if the
    // lambda did not run.
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QString prompt;
    bool checkVisible = true;
    CModalDriver::WhenModal([&](QWidget *w) {
        echo = w->findChild<QLineEdit *>(QStringLiteral("textInput"))->echoMode();
        prompt = w->findChild<QLabel *>(QStringLiteral("lblPrompt"))->text();
        checkVisible = w->findChild<QCheckBox *>(QStringLiteral("checkBox"))->isVisible();
        CModalDriver::Key(w, Qt::Key_Return);
    });
    QString code = QStringLiteral("1234");
    // The last argument asks for hidden input. It is false in textComesBack, where plain text is
    // typed.
    QVERIFY(QTextInputDlgDesktop::GetText(QStringLiteral("Enter maintenance code:"), code, nullptr,
                                          20, true));
    QCOMPARE(echo, QLineEdit::Password);
    QCOMPARE(prompt, QStringLiteral("Enter maintenance code:"));
    QVERIFY(!checkVisible);
    // The echo mode changes only what is drawn; the real characters come back, not the mask.
    QCOMPARE(code, QStringLiteral("1234"));
}

// Unlike the text, the option is written back only when the dialog is confirmed and has a caption
// for the check box.
void TestTextInputDlgDesktop::option_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("initial");
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<int>("closeKey");
    QTest::addColumn<bool>("expected");

    // The box starts ticked, is toggled once and Enter confirms, so true comes back as false.
    QTest::newRow("confirmed, toggled") << "Print graphics" << true << true
                                        << int(Qt::Key_Return) << false;
    QTest::newRow("confirmed, kept") << "Print graphics" << false << false << int(Qt::Key_Return)
                                     << false;
    // The box was unticked before Escape, yet the caller's true stays.
    QTest::newRow("cancelled keeps the option") << "Print graphics" << true << true
                                                << int(Qt::Key_Escape) << true;
    // Without a caption the box is hidden. It is still toggled from code here, and even a
    // confirmed dialog must ignore its state.
    QTest::newRow("no caption never changes it") << "" << true << true << int(Qt::Key_Return)
                                                 << true;
}

void TestTextInputDlgDesktop::option()
{
    QFETCH(QString, caption);
    QFETCH(bool, initial);
    QFETCH(bool, toggle);
    QFETCH(int, closeKey);
    QFETCH(bool, expected);

    bool shown = false, checked = false;
    QString shownCaption;
    CModalDriver::WhenModal([&](QWidget *w) {
        auto *box = w->findChild<QCheckBox *>(QStringLiteral("checkBox"));
        // Read while the dialog is open: a child of a closed window counts as not visible.
        shown = box->isVisible();
        checked = box->isChecked();
        shownCaption = box->text();
        if (toggle)
            box->toggle();
        CModalDriver::Key(w, closeKey);
    });
    QString text = QStringLiteral("x");
    bool option = initial;
    QTextInputDlgDesktop::GetTextWithOption(QStringLiteral("Remarks:"), text, caption, option,
                                            nullptr, 300);
    QCOMPARE(shown, !caption.isEmpty());
    // With no caption the box is hidden, and its state and text are then of no interest.
    if (shown) {
        QCOMPARE(checked, initial);
        QCOMPARE(shownCaption, caption);
    }
    QCOMPARE(option, expected);
}

void TestTextInputDlgDesktop::checkBoxSitsLeftOfTheButtons()
{
    // Built directly instead of through a static call, so the test can reach the widgets through
    // Form() and no modal loop is needed.
    QTextInputDlgDesktop dlg;
    auto *form = dlg.Form();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Zerak"));
    form->lblPrompt->setText(QStringLiteral("Remarks:"));
    form->checkBox->setText(QStringLiteral("Print graphics"));
    dlg.show();
    // The layout places the widgets when the window is shown, so the geometry is read only after
    // this wait.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.size(), QSize(641, 116));
    // The check box and its whole caption lie in the last row, left of the
    // button box and clear of it; the buttons sit at the right.
    const QRect box = form->checkBox->geometry();
    const QRect buttons = form->buttonBox->geometry();
    QVERIFY(!box.intersects(buttons));
    // The size hint covers indicator and caption together; a narrower box would cut the caption.
    QVERIFY(box.width() >= form->checkBox->sizeHint().width());
    QVERIFY(box.bottom() < dlg.height() && buttons.bottom() < dlg.height());
    QVERIFY(box.top() > form->textInput->geometry().bottom());
    for (auto *b : form->buttonBox->buttons()) {
        // A button's position is relative to the button box. It is mapped to the dialog first,
        // because the check box is measured there.
        const QRect r(b->mapTo(&dlg, QPoint(0, 0)), b->size());
        QVERIFY2(r.left() > box.right(), qPrintable(QStringLiteral("button at %1").arg(r.left())));
        QVERIFY(r.right() < dlg.width());
    }
    // The line edit and the prompt keep the width of the dialog.
    QCOMPARE(form->textInput->geometry().left(), 10);
    // QRect::right() is the last pixel inside. With a width of 641 it must be 630, which leaves
    // pixels 631 to 640 free: ten, as many as on the left.
    QCOMPARE(form->textInput->geometry().right(), dlg.width() - 11);
    // Tab order: line edit, check box, then the button box.
    QCOMPARE(form->textInput->nextInFocusChain(), form->checkBox);
    QWidget *afterBox = form->checkBox->nextInFocusChain();
    // Either the button box itself or one of its buttons may come next in the chain; both count as
    // reaching the buttons.
    QVERIFY(afterBox == form->buttonBox || afterBox->parentWidget() == form->buttonBox);
    // Without the option, Tab goes from the line edit to the buttons.
    form->checkBox->hide();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    form->textInput->setFocus();
    // Sent to the window and not to a widget, so the key takes the way of a real one and Qt picks
    // the next focus widget, skipping the hidden check box.
    QTest::keyClick(dlg.windowHandle(), Qt::Key_Tab);
    QVERIFY(dlg.focusWidget() == form->buttonBox
            || dlg.focusWidget()->parentWidget() == form->buttonBox);
}

void TestTextInputDlgDesktop::optionTakesClicksAndKeys_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("initial");

    // Two presets times three ways give six rows, with names such as "caption, preset off".
    for (bool initial : {true, false}) {
        const char *state = initial ? ", preset on" : ", preset off";
        for (const char *how : {"indicator", "caption", "tab and space"})
            QTest::newRow(qPrintable(QString::fromLatin1(how) + QLatin1String(state)))
                << QString::fromLatin1(how) << initial;
    }
}

// The operator unticks "Print graphics" (or ticks it) with the mouse on the
// box or on its caption, or with Tab and Space from the line edit, and
// confirms with Enter: the option comes back changed. Done twice, fast, it
// comes back as it was.
void TestTextInputDlgDesktop::optionTakesClicksAndKeys()
{
    QFETCH(QString, how);
    QFETCH(bool, initial);

    // One pass must invert the option, two passes must restore it. The dialog is opened anew for
    // both counts.
    for (int times : {1, 2}) {
        bool stillOpen = false;
        CModalDriver::WhenModal([&](QWidget *w) {
            QVERIFY(QTest::qWaitForWindowActive(w));
            auto *box = w->findChild<QCheckBox *>(QStringLiteral("checkBox"));
            QVERIFY(box);
            // The guard turns null if the dialog is deleted during a click, so the check after it
            // does not touch a dead widget.
            QPointer<QWidget> guard(w);
            for (int i = 0; i < times; ++i) {
                if (how == QLatin1String("tab and space")) {
                    // The focus goes back to the line edit on every pass, because the single Tab
                    // has to start there to land on the check box.
                    w->findChild<QLineEdit *>(QStringLiteral("textInput"))->setFocus();
                    QTest::keyClick(w->windowHandle(), Qt::Key_Tab);
                    QTest::keyClick(w->windowHandle(), Qt::Key_Space);
                } else {
                    // QCheckBox keeps its own function for filling a style option protected, so
                    // the parts needed for the rectangles are set by hand.
                    QStyleOptionButton opt;
                    opt.initFrom(box);
                    opt.text = box->text();
                    const QRect r = box->style()->subElementRect(
                        how == QLatin1String("indicator") ? QStyle::SE_CheckBoxIndicator
                                                          : QStyle::SE_CheckBoxContents,
                        &opt, box);
                    // The contents rectangle can be wider than the caption, so the click aims at
                    // half the text's width from its left edge: 45 pixels in for a text of 90.
                    const QPoint at = how == QLatin1String("indicator")
                                          ? r.center()
                                          : QPoint(r.left() + box->fontMetrics().horizontalAdvance(
                                                                  box->text()) / 2,
                                                   r.center().y());
                    // Through the window: the widget on top there gets it.
                    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                      box->mapTo(w, at));
                }
                // Leaving here keeps stillOpen false, which the check after the call reports as a
                // dialog that closed too early.
                if (!guard || !guard->isVisible())
                    return;
            }
            stillOpen = true;
            CModalDriver::Key(w, Qt::Key_Return);
        });
        QString text = QStringLiteral("Tray 3");
        bool option = initial;
        QVERIFY(QTextInputDlgDesktop::GetTextWithOption(QStringLiteral("Remarks:"), text,
                                                        QStringLiteral("Print graphics"), option,
                                                        nullptr, 300));
        QVERIFY(!CModalDriver::Failed());
        QVERIFY2(stillOpen, "the dialog closed before Enter");
        QCOMPARE(option, times == 1 ? !initial : initial);
        // The text is unchanged, so the Space went to the check box and not into the line edit.
        QCOMPARE(text, QStringLiteral("Tray 3"));
    }
}

void TestTextInputDlgDesktop::staticCallsGoThroughTheSeam()
{
    // While this object exists, the static calls open no dialog. They take their answers from its
    // queues and are recorded in its questions.
    ScriptedUi ui;
    // The first member becomes the return value and the second the text. The answers are used in
    // the order they were queued.
    ui.texts.enqueue({true, QStringLiteral("new"), false});
    ui.texts.enqueue({false, QStringLiteral("typed"), true});
    QString text = QStringLiteral("old");
    QVERIFY(QTextInputDlgDesktop::GetText(QStringLiteral("Enter maintenance code:"), text, nullptr,
                                          20, true));
    QCOMPARE(text, QStringLiteral("new"));
    bool option = true;
    QVERIFY(!QTextInputDlgDesktop::GetTextWithOption(QStringLiteral("Remarks:"), text,
                                                     QStringLiteral("Print graphics"), option,
                                                     nullptr, 300));
    // The scripted cancel keeps the dialog's rule: the text is replaced although the call returned
    // false, and the option stays as it was.
    QCOMPARE(text, QStringLiteral("typed"));
    QCOMPARE(option, true);
    QCOMPARE(ui.questions.size(), 2);
    QCOMPARE(ui.questions[0].title, QStringLiteral("Enter maintenance code:"));
    QCOMPARE(ui.questions[0].buttons, 20); // maximum length
    QCOMPARE(ui.questions[1].extra, QStringLiteral("Print graphics"));
}

#include "tst_textinputdlgdesktop.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestTextInputDlgDesktop)
