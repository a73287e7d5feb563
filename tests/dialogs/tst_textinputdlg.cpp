/*
 * Drives the on-screen keyboard dialog and checks its key grid, its results, its typing and its
 * Backspace timing. Tests of a complete run call QTextInputDlg::GetText(), which blocks, so they
 * first hand CModalDriver an action that presses keys while the dialog is up. The others build a
 * dialog directly and click its keys or call its handlers. Backspace starts a hold timer, so tests
 * that press it create a FakeTimers first and let time pass with Advance(). A recording beeper
 * counts the beeps.
 */
#include "dialogs/textinputdlg.h"
#include "tests/support/faketimers.h"
#include "tests/support/widgets/modaldriver.h"
#include "tests/support/widgets/recordingbeeper.h"
#include "tests/support/widgets/widgettest.h"
#include "ui_textinputdlg.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// Records every registration, so a test sees the handler and the final
// unregistration.
class RecordingProvider : public CButtonProvider
{
public:
    void SetButtonHandler(CButtonHandler *handler) override
    {
        // Noted before the base class takes over. The base call must stay, as HasButtonHandler()
        // and ForwardButton() depend on it.
        handlers.append(handler);
        CButtonProvider::SetButtonHandler(handler);
    }
    QList<CButtonHandler *> handlers;
};

// The key that types c ('<' is Backspace).
QAbstractButton *KeyFor(QWidget *dialog, QChar c)
{
    const auto buttons = dialog->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : buttons) {
        const QVariant v = b->property("buttonValue");
        // Keys without the property, such as OK and Cancel, are skipped by the isValid() test.
        if (v.isValid() && v.toChar() == c)
            return b;
    }
    return nullptr;
}

// One string per grid row, one character per column. In the last row the blank is the space key,
// while 'O' and 'C' merely hold the places of OK and Cancel, which type nothing.
const char *const kRows[] = {"01234567", "89ABCDEF", "GHIJKLMN", "OPQRSTUV", "WXYZ- OC"};

// The field's text with the cursor at a place, or a selection from it.
void PlaceCursor(QLineEdit *field, const QString &text, int cursor, int selectionLength)
{
    // The text goes in first because setText() moves the cursor to the end and clears any
    // selection.
    field->setText(text);
    // A selection starts at cursor and runs to the right: 1 and 2 on "ABCD" select "BC" and leave
    // the cursor at 3.
    if (selectionLength)
        field->setSelection(cursor, selectionLength);
    else
        field->setCursorPosition(cursor);
}

} // namespace

class TestTextInputDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitZerakResources(); }
    void keyGrid_data();
    void keyGrid();
    void dialogForm();
    void results_data();
    void results();
    void ignoredDeviceKeys_data();
    void ignoredDeviceKeys();
    void textComesBack_data();
    void textComesBack();
    void typingThroughShortcuts();
    void beeps_data();
    void beeps();
    void characterKeysTypeTheirCharacter();
    void typingRespectsCursorAndLimit_data();
    void typingRespectsCursorAndLimit();
    void backspaceClick_data();
    void backspaceClick();
    void backspaceHold_data();
    void backspaceHold();
    void backspaceTimerOutlivesDialog();
    void keyWithoutValueTypesNothing();
};

// Derives one row per key from kRows, 5 x 8 = 40 in all. The last four keys of the bottom row are
// special cases; the others follow from their character.
void TestTextInputDlg::keyGrid_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("styleClass");
    QTest::addColumn<int>("value"); // -1: no "buttonValue"
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("icon");

    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 8; ++c) {
            const QChar k = QLatin1Char(kRows[r][c]);
            QString name, caption, cls, shortcut, icon;
            // The default value is the character's code, 65 for 'A' and 32 for the space. OK and
            // Cancel replace it with -1 below.
            int value = k.unicode();
            if (r == 4 && c == 4) {
                name = "btnMin", caption = shortcut = "-", cls = "btnbig";
            } else if (r == 4 && c == 5) {
                // The caption stays empty because this key shows an icon, yet it still types: its
                // value is the blank from kRows.
                name = "btnHash", shortcut = "Space", cls = "btnbig img_btn", icon = ":/img/space";
            } else if (r == 4 && c == 6) {
                name = "btnOk", shortcut = "Return", cls = "img_btn", icon = ":/img/ok", value = -1;
            } else if (r == 4 && c == 7) {
                name = "btnESC", shortcut = "Left", cls = "img_btn", icon = ":/img/cancel";
                value = -1;
            } else {
                // For '7' this gives btn7 with caption and shortcut "7" and the classes "btnblue
                // btnbig"; a letter gets "btnbig" alone.
                name = QStringLiteral("btn") + k;
                caption = shortcut = k;
                cls = k.isDigit() ? "btnblue btnbig" : "btnbig";
            }
            QTest::addRow("%s", qPrintable(name))
                << name << r << c << caption << cls << value << shortcut << icon;
        }
    }
}

void TestTextInputDlg::keyGrid()
{
    QFETCH(QString, name);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, caption);
    QFETCH(QString, styleClass);
    QFETCH(int, value);
    QFETCH(QString, shortcut);
    QFETCH(QString, icon);

    QTextInputDlg dlg;
    QGridLayout *grid = dlg.Form()->gridLayout;
    QCOMPARE(grid->rowCount(), 5);
    QCOMPARE(grid->columnCount(), 8);
    // The count equals 5 x 8, and each row of data finds a key in its own cell, so the grid has
    // neither gaps nor extra items.
    QCOMPARE(grid->count(), 40);
    QLayoutItem *item = grid->itemAtPosition(row, column);
    QVERIFY(item && item->widget());
    auto *key = qobject_cast<QPushButton *>(item->widget());
    QVERIFY(key);
    QCOMPARE(key->objectName(), name);
    QCOMPARE(key->parentWidget(), dlg.Form()->page_Alphabet);
    QCOMPARE(key->text(), caption);
    QCOMPARE(key->property("class").toString(), styleClass);
    QCOMPARE(key->shortcut(), QKeySequence(shortcut));
    const QVariant v = key->property("buttonValue");
    if (value < 0) {
        QVERIFY(!v.isValid());
    } else {
        // The type is checked as well as the value, since a number stored in the property would
        // also convert through toChar().
        QCOMPARE(v.userType(), int(QMetaType::QChar));
        QCOMPARE(int(v.toChar().unicode()), value);
    }
    QCOMPARE(key->icon().isNull(), icon.isEmpty());
    if (!icon.isEmpty()) {
        // QIcon has no comparison of its own, so the icons are compared as rendered pixels.
        const QImage expectedIcon = QIcon(icon).pixmap(32).toImage();
        // Without this, a missing resource would make both images null, and two null images
        // compare equal.
        QVERIFY(!expectedIcon.isNull());
        QCOMPARE(key->icon().pixmap(32).toImage(), expectedIcon);
    }
    QCOMPARE(key->focusPolicy(), Qt::NoFocus);
    // With auto-repeat on, a key held down would keep clicking and type its character again and
    // again.
    QVERIFY(!key->autoRepeat());
    QCOMPARE(key->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(key->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(key->baseSize().width(), 40);
}

void TestTextInputDlg::dialogForm()
{
    QTextInputDlg dlg;
    Ui::QTextInputDlg *f = dlg.Form();
    QCOMPARE(dlg.objectName(), QStringLiteral("QTextInputDlg"));
    QCOMPARE(dlg.size(), QSize(715, 480));
    QVERIFY(dlg.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(dlg.windowModality(), Qt::ApplicationModal);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Keyboard"));
    QCOMPARE(dlg.font().family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(dlg.font().pointSize(), 11);
    QVERIFY(dlg.font().bold());

    QCOMPARE(f->textInput->maxLength(), 300);
    QCOMPARE(f->textInput->font().pointSize(), 16);
    QCOMPARE(f->lblPrompt->text(), QStringLiteral("Save:"));
    QCOMPARE(f->lblPrompt->property("class").toString(), QStringLiteral("TitleLabel"));
    QCOMPARE(f->stackedWidget->count(), 2);
    QCOMPARE(f->stackedWidget->currentWidget(), f->page_Alphabet);
    QCOMPARE(f->frame->maximumHeight(), 67);

    QCOMPARE(f->toolButton->iconSize(), QSize(35, 35));
    QCOMPARE(f->toolButton->minimumSize(), QSize(40, 40));
    QCOMPARE(f->toolButton->maximumSize(), QSize(75, 67));
    QCOMPARE(f->toolButton->property("class").toString(), QStringLiteral("img_btn"));
    QVERIFY(!f->toolButton->icon().isNull());
    QVERIFY(f->toolButton->text().isEmpty());

    QCOMPARE(f->btnDel->minimumSize(), QSize(90, 40));
    QCOMPARE(f->btnDel->font().pointSize(), 18);
    QCOMPARE(f->btnDel->font().weight(), 99);
    QCOMPARE(f->btnDel->styleSheet(), QStringLiteral("font: 18pt;\nfont-weight: 800;"));
    QCOMPARE(f->btnDel->shortcut(), QKeySequence(Qt::Key_Backspace));
    QCOMPARE(f->btnDel->property("class").toString(), QStringLiteral("img_btn"));
    // The same property the character keys use, holding '<'; this is how KeyFor() can find
    // Backspace.
    QCOMPARE(f->btnDel->property("buttonValue"), QVariant(QChar(u'<')));
    QVERIFY(!f->btnDel->icon().isNull());
    QVERIFY(!f->btnDel->autoRepeat());

    // The top row: extra button, prompt and field, Backspace.
    QCOMPARE(f->horizontalLayout->indexOf(f->toolButton), 0);
    QCOMPARE(f->horizontalLayout->indexOf(f->frame_2), 1);
    QCOMPARE(f->horizontalLayout->indexOf(f->btnDel), 2);

    // Nothing takes the keyboard focus, so the keys' shortcuts always act.
    const auto widgets = dlg.findChildren<QWidget *>();
    for (QWidget *w : widgets)
        QVERIFY2(w->focusPolicy() == Qt::NoFocus, qPrintable(w->objectName()));
    const auto buttons = dlg.findChildren<QAbstractButton *>();
    // The 40 grid keys plus the extra button and Backspace. A new button in the form changes this
    // number.
    QCOMPARE(buttons.size(), 42);
    for (QAbstractButton *b : buttons)
        QVERIFY2(!b->autoRepeat(), qPrintable(b->objectName()));
}

namespace {
// The ways a run can be ended in the results test. The enumeration stands at namespace scope
// because it has to be registered as a metatype before it can be a test data column.
enum Gesture { ClickOk, ReturnKey, DownKey, ClickExtra, ClickCancel, LeftKey, UpKey };
} // namespace

} // namespace ZERAK_TEST_UNIT
// This macro must be used outside any namespace, which is why the test namespace is closed and
// reopened around it. It has to come before the first addColumn or QFETCH with this type.
Q_DECLARE_METATYPE(ZERAK_TEST_UNIT::Gesture)
namespace ZERAK_TEST_UNIT {

// Confirming gives 1, cancelling 0 and the extra button 2. The Return and Left shortcuts click
// their keys and so beep once, while the device keys Up and Down end the dialog silently.
void TestTextInputDlg::results_data()
{
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("beeps");

    QTest::newRow("OK") << ClickOk << 1 << 1;
    QTest::newRow("Return shortcut") << ReturnKey << 1 << 1;
    QTest::newRow("Down key") << DownKey << 1 << 0;
    QTest::newRow("extra button") << ClickExtra << 2 << 1;
    QTest::newRow("Cancel") << ClickCancel << 0 << 1;
    QTest::newRow("Left shortcut") << LeftKey << 0 << 1;
    QTest::newRow("Up key") << UpKey << 0 << 0;
}

void TestTextInputDlg::results()
{
    QFETCH(Gesture, gesture);
    QFETCH(int, expected);
    QFETCH(int, beeps);

    RecordingProvider provider;
    RecordingBeeper beeper;
    QTextInputDlg *seen = nullptr;
    bool registered = false, extraVisible = false;
    // Runs while GetText() is blocking. A failed QVERIFY in here leaves only the lambda, not the
    // test, so ActionRan() and Failed() are checked once GetText() has returned.
    CModalDriver::WhenModal([&](QWidget *w) {
        seen = qobject_cast<QTextInputDlg *>(w);
        QVERIFY(seen);
        // Sampled during the run, because the handler is expected to be gone by the time GetText()
        // returns.
        registered = provider.HasButtonHandler();
        // Shortcuts act only in the active window.
        QVERIFY(QTest::qWaitForWindowActive(w));
        extraVisible = seen->Form()->toolButton->isVisible();
        switch (gesture) {
        case ClickOk: CModalDriver::Click(seen->Form()->btnOk); break;
        case ReturnKey: CModalDriver::Key(w, Qt::Key_Return); break;
        // Device keys go through the provider and not through Qt key events, so this also shows
        // that the registered handler is reached: 8 is Down, and 4 below is Up.
        case DownKey: provider.ForwardButton(8); break;
        case ClickExtra: CModalDriver::Click(seen->Form()->toolButton); break;
        case ClickCancel: CModalDriver::Click(seen->Form()->btnESC); break;
        case LeftKey: CModalDriver::Key(w, Qt::Key_Left); break;
        case UpKey: provider.ForwardButton(4); break;
        }
    });
    QString text = QStringLiteral("ABC");
    const int result = QTextInputDlg::GetText(QStringLiteral("Remarks"), text, nullptr, &beeper,
                                              500, &provider, true);
    QVERIFY(CModalDriver::ActionRan());
    QVERIFY(!CModalDriver::Failed());
    QCOMPARE(result, expected);
    QCOMPARE(beeper.Count(), beeps);
    QVERIFY(extraVisible);
    // Registered for the run, unregistered after it.
    QVERIFY(registered);
    // Exactly two calls are expected: the dialog itself, then null to unregister it.
    QCOMPARE(provider.handlers.size(), 2);
    // The cast converts to the handler base, whose address may differ from that of the dialog
    // object.
    QCOMPARE(provider.handlers[0], static_cast<CButtonHandler *>(seen));
    QCOMPARE(provider.handlers[1], nullptr);
    QVERIFY(!provider.HasButtonHandler());
    // Nothing was typed, so the text must come back unchanged whichever way the dialog ended.
    QCOMPARE(text, QStringLiteral("ABC"));
}

void TestTextInputDlg::ignoredDeviceKeys_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("Left") << 1;
    QTest::newRow("Right") << 2;
    // 12 is 4 + 8, the codes of Up and Down. Each closes the dialog alone, but pressed together
    // they must do nothing, so the code has to be compared as a whole and not bit by bit.
    QTest::newRow("Up and Down together") << 12;
    QTest::newRow("Enter") << 16;
    QTest::newRow("F10") << 32;
}

void TestTextInputDlg::ignoredDeviceKeys()
{
    QFETCH(int, code);
    RecordingBeeper beeper;
    QTextInputDlg dlg(nullptr, &beeper);
    dlg.Form()->textInput->setText(QStringLiteral("AB"));
    dlg.show();
    dlg.HandleButton(code);
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.Form()->textInput->text(), QStringLiteral("AB"));
    // Still listening: Down closes it, and no device key beeps.
    dlg.HandleButton(8);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(beeper.Count(), 0);
}

// GetText() reads and writes the caller's string, so each row gives both the text shown at the
// start and the text handed back. The limit cuts the initial text too: "0123456789" with 4 is
// shown and returned as "0123", even after Cancel. In "<<Z", "ABC" shrinks to "AB" and "A" and
// ends as "AZ".
void TestTextInputDlg::textComesBack_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("keys"); // '<' is Backspace
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("shown"); // the field when the dialog opens
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("expectedText");

    QTest::newRow("typing appends") << "AB" << 15 << "C1" << true << "AB" << 1 << "ABC1";
    QTest::newRow("cancel hands back the typed text")
        << "AB" << 15 << "XY" << false << "AB" << 0 << "ABXY";
    QTest::newRow("long text is cut") << "0123456789" << 4 << "" << true << "0123" << 1
                                      << "0123";
    QTest::newRow("cut text comes back after cancel")
        << "0123456789" << 4 << "" << false << "0123" << 0 << "0123";
    QTest::newRow("full field takes nothing") << "ABC" << 3 << "D-" << true << "ABC" << 1
                                              << "ABC";
    QTest::newRow("backspace and retype") << "ABC" << 3 << "<<Z" << true << "ABC" << 1 << "AZ";
    QTest::newRow("empty") << "" << 10 << "" << true << "" << 1 << "";
}

void TestTextInputDlg::textComesBack()
{
    QFETCH(QString, initial);
    QFETCH(int, maxLength);
    QFETCH(QString, keys);
    QFETCH(bool, confirm);
    QFETCH(QString, shown);
    QFETCH(int, expected);
    QFETCH(QString, expectedText);

    FakeTimers timers; // Backspace starts its hold timer
    QString shownText, prompt;
    // This value and the one below are the opposite of what is expected, so the checks after the
    // run fail if the action never ran.
    int cursor = -1;
    bool extraVisible = true;
    CModalDriver::WhenModal([&](QWidget *w) {
        auto *dlg = qobject_cast<QTextInputDlg *>(w);
        QVERIFY(dlg);
        shownText = dlg->Form()->textInput->text();
        cursor = dlg->Form()->textInput->cursorPosition();
        prompt = dlg->Form()->lblPrompt->text();
        extraVisible = dlg->Form()->toolButton->isVisible();
        for (QChar c : keys) {
            QAbstractButton *key = KeyFor(dlg, c);
            QVERIFY(key);
            CModalDriver::Click(key);
        }
        CModalDriver::Click(confirm ? dlg->Form()->btnOk : dlg->Form()->btnESC);
    });
    QString text = initial;
    // Beeper and provider are both null here, so the whole run also has to work without either of
    // them.
    const int result = QTextInputDlg::GetText(QStringLiteral("Find spectrum"), text, nullptr,
                                              nullptr, maxLength, nullptr, false);
    QVERIFY(!CModalDriver::Failed());
    QCOMPARE(shownText, shown);
    // The cursor starts behind the last character shown, which is why typing appends.
    QCOMPARE(cursor, shown.size());
    QCOMPARE(prompt, QStringLiteral("Find spectrum"));
    QVERIFY(!extraVisible);
    QCOMPARE(result, expected);
    QCOMPARE(text, expectedText);
}

void TestTextInputDlg::typingThroughShortcuts()
{
    // The keys' shortcuts click them: a hardware keyboard types and confirms.
    RecordingBeeper beeper;
    CModalDriver::WhenModal([](QWidget *w) {
        QVERIFY(QTest::qWaitForWindowActive(w));
        // The mouse click comes first on purpose: if the clicked key took the focus, the shortcuts
        // that follow could stop working.
        CModalDriver::Click(KeyFor(w, QLatin1Char('1')));
        CModalDriver::Key(w, Qt::Key_Z);
        CModalDriver::Key(w, Qt::Key_Space);
        CModalDriver::Key(w, Qt::Key_Minus);
        CModalDriver::Key(w, Qt::Key_Return);
    });
    QString text = QStringLiteral("X");
    const int result = QTextInputDlg::GetText(QStringLiteral("Save Results"), text, nullptr,
                                              &beeper, 15, nullptr, false);
    QVERIFY(!CModalDriver::Failed());
    QCOMPARE(result, 1);
    // "X" followed by the clicked 1, then Z, space and minus from the keyboard.
    QCOMPARE(text, QStringLiteral("X1Z -"));
    // Four typed characters and the Return key, one beep each.
    QCOMPARE(beeper.Count(), 5);
}

void TestTextInputDlg::beeps_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<int>("outcome"); // -1 still open, else the dialog's result
    QTest::addColumn<QString>("text");

    QTest::newRow("OK") << "btnOk" << 1 << int(QDialog::Accepted) << "AB";
    QTest::newRow("Cancel") << "btnESC" << 1 << int(QDialog::Rejected) << "AB";
    QTest::newRow("letter") << "btnQ" << 1 << -1 << "ABQ";
    QTest::newRow("digit") << "btn7" << 1 << -1 << "AB7";
    QTest::newRow("minus") << "btnMin" << 1 << -1 << "AB-";
    QTest::newRow("space") << "btnHash" << 1 << -1 << "AB ";
    QTest::newRow("backspace") << "btnDel" << 1 << -1 << "A";
    QTest::newRow("extra button") << "toolButton" << 1 << int(QDialog::Accepted) << "AB";
}

// Finds each key by object name, so OK, Cancel and the extra button, which KeyFor() cannot find,
// are covered too.
void TestTextInputDlg::beeps()
{
    QFETCH(QString, key);
    QFETCH(int, beeps);
    QFETCH(int, outcome);
    QFETCH(QString, text);

    FakeTimers timers;
    RecordingBeeper beeper;
    // The same press with a beeper and without one: the null beeper only
    // silences it.
    for (CBeeper *b : {static_cast<CBeeper *>(&beeper), static_cast<CBeeper *>(nullptr)}) {
        QTextInputDlg dlg(nullptr, b);
        dlg.Form()->textInput->setText(QStringLiteral("AB"));
        dlg.show();
        auto *button = dlg.findChild<QAbstractButton *>(key);
        QVERIFY(button);
        button->click();
        // A negative outcome means the press must leave the dialog open; any other value is the
        // result it closes with.
        QCOMPARE(dlg.isVisible(), outcome < 0);
        if (outcome >= 0)
            QCOMPARE(dlg.result(), outcome);
        QCOMPARE(dlg.Form()->textInput->text(), text);
        // Lets the hold timer started by the backspace row run out while its dialog still exists.
        // The beep count below would show a late beep.
        timers.Advance(5000);
    }
    // Two dialogs were pressed but only the first had this beeper, so the count is that of a
    // single press.
    QCOMPARE(beeper.Count(), beeps);
    QCOMPARE(beeper.durations, QList<int>{0});
}

// Clicks each character key once and records the signals, the field and the beeps together, so a
// wrong value on any one key shows up at its position.
void TestTextInputDlg::characterKeysTypeTheirCharacter()
{
    RecordingBeeper beeper;
    QTextInputDlg dlg(nullptr, &beeper);
    QLineEdit *field = dlg.Form()->textInput;
    QSignalSpy spy(&dlg, &QTextInputDlg::characterGenerated);
    // The signal comes before the character reaches the field.
    QStringList fieldAtSignal;
    // Copies the field's text at the moment of the signal. A check after the click could not tell
    // whether the signal or the insertion came first.
    connect(&dlg, &QTextInputDlg::characterGenerated, this,
            [&](QChar) { fieldAtSignal.append(field->text()); });

    // Ten digits, 26 letters, minus and space: 38 characters, the 40 grid keys without OK and
    // Cancel. They fit the form's limit of 300, so none is dropped.
    const QString all = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ- ");
    for (QChar c : all) {
        QAbstractButton *key = KeyFor(&dlg, c);
        QVERIFY(key);
        key->click();
    }
    QCOMPARE(field->text(), all);
    QCOMPARE(beeper.Count(), all.size());
    QCOMPARE(spy.count(), all.size());
    for (int i = 0; i < all.size(); ++i) {
        QCOMPARE(spy.at(i).at(0).value<QChar>(), all.at(i));
        // When the third key, '2', signals (i = 2), the field must still hold "01".
        QCOMPARE(fieldAtSignal.at(i), all.left(i));
    }
}

// A typed character goes in at the cursor or replaces the selection: "X" over "BC" in "ABCD" gives
// "AXD". When the field is full it is dropped, even with the cursor inside the text; nothing is
// overwritten or pushed out.
void TestTextInputDlg::typingRespectsCursorAndLimit_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QString>("expected");

    QTest::newRow("at the cursor") << "ABCD" << 10 << 2 << 0 << "ABXCD";
    QTest::newRow("over a selection") << "ABCD" << 10 << 1 << 2 << "AXD";
    QTest::newRow("full field") << "ABCD" << 4 << 4 << 0 << "ABCD";
    QTest::newRow("full field, cursor inside") << "ABCD" << 4 << 1 << 0 << "ABCD";
}

void TestTextInputDlg::typingRespectsCursorAndLimit()
{
    QFETCH(QString, initial);
    QFETCH(int, maxLength);
    QFETCH(int, cursor);
    QFETCH(int, selectionLength);
    QFETCH(QString, expected);

    RecordingBeeper beeper;
    QTextInputDlg dlg(nullptr, &beeper);
    QLineEdit *field = dlg.Form()->textInput;
    // Set before the text, because a QLineEdit cuts its content to the limit in force.
    field->setMaxLength(maxLength);
    PlaceCursor(field, initial, cursor, selectionLength);
    QSignalSpy spy(&dlg, &QTextInputDlg::characterGenerated);
    dlg.Form()->btnX->click();
    QCOMPARE(field->text(), expected);
    // A full field still beeps and signals.
    QCOMPARE(beeper.Count(), 1);
    QCOMPARE(spy.count(), 1);
}

// Backspace removes the character left of the cursor, or the whole selection at once: "BC"
// selected in "ABCD" leaves "AD". At the start or in an empty field nothing changes, but the press
// still beeps.
void TestTextInputDlg::backspaceClick_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QString>("expected");

    QTest::newRow("at the end") << "ABC" << 3 << 0 << "AB";
    QTest::newRow("before the cursor") << "ABC" << 1 << 0 << "BC";
    QTest::newRow("at the start") << "ABC" << 0 << 0 << "ABC";
    QTest::newRow("selection") << "ABCD" << 1 << 2 << "AD";
    QTest::newRow("empty field") << "" << 0 << 0 << "";
}

void TestTextInputDlg::backspaceClick()
{
    QFETCH(QString, initial);
    QFETCH(int, cursor);
    QFETCH(int, selectionLength);
    QFETCH(QString, expected);

    FakeTimers timers;
    RecordingBeeper beeper;
    QTextInputDlg dlg(nullptr, &beeper);
    QLineEdit *field = dlg.Form()->textInput;
    PlaceCursor(field, initial, cursor, selectionLength);
    QSignalSpy spy(&dlg, &QTextInputDlg::characterGenerated);
    // click() presses and releases without delay, so the button is already up when the hold timer
    // runs out.
    dlg.Form()->btnDel->click();
    QCOMPARE(field->text(), expected);
    QCOMPARE(beeper.Count(), 1);
    // Backspace carries a "buttonValue" like the character keys, but it must not be reported as a
    // generated character.
    QCOMPARE(spy.count(), 0);
    // Released at once: the hold timer leaves the rest alone.
    timers.Advance(2000);
    QCOMPARE(field->text(), expected);
    QCOMPARE(beeper.Count(), 1);
}

// A press deletes one character and beeps at once; a timer 2000 ms later empties the field with
// another beep if the button is down at that moment. In "p w500 r w500 p w1000" the presses come
// at 0 and 1000 ms and leave "ABC". The first press's timer falls due at 2000, finds the button
// down again and empties the field, although the second press has lasted just 1000 ms: three
// beeps.
void TestTextInputDlg::backspaceHold_data()
{
    // p: press Backspace, r: release it, wN: N ms pass.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("beeps");

    QTest::newRow("held 1999 ms") << "p w1999" << "ABCD" << 1;
    QTest::newRow("held 2000 ms empties") << "p w2000" << "" << 2;
    QTest::newRow("released after 1 s") << "p w1000 r w5000" << "ABCD" << 1;
    QTest::newRow("press, release, press: first timer empties early")
        << "p w500 r w500 p w1000" << "" << 3;
    // The timers fall due at 2000 and 3000 ms, but the last release is at 1200, so both find the
    // button up. The two presses alone turn "ABCDE" into "ABC".
    QTest::newRow("second press released before either timer")
        << "p w500 r w500 p w200 r w5000" << "ABC" << 2;
    // The first timer passes at 2000 ms with the button up. The second press at 2600 has its own,
    // due at 4600, which is exactly where the script ends.
    QTest::newRow("pressed again after the first timer") << "p w100 r w2500 p w2000" << "" << 3;
}

void TestTextInputDlg::backspaceHold()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    QFETCH(int, beeps);

    FakeTimers timers;
    RecordingBeeper beeper;
    QTextInputDlg dlg(nullptr, &beeper);
    dlg.Form()->textInput->setText(QStringLiteral("ABCDE"));
    dlg.show();
    QPushButton *del = dlg.Form()->btnDel;
    // Any step other than "p" or "r" counts as a wait: its first letter is dropped and the rest
    // read as milliseconds, so "w1999" advances 1999.
    for (const QString &step : script.split(QLatin1Char(' '))) {
        if (step == QLatin1String("p"))
            QTest::mousePress(del, Qt::LeftButton);
        else if (step == QLatin1String("r"))
            QTest::mouseRelease(del, Qt::LeftButton);
        else
            timers.Advance(step.mid(1).toInt());
    }
    QCOMPARE(dlg.Form()->textInput->text(), expected);
    QCOMPARE(beeper.Count(), beeps);
}

// Destroys the dialog while Backspace is held and its timer is still running. The beeper and the
// timers are declared outside the inner block and so outlive the dialog.
void TestTextInputDlg::backspaceTimerOutlivesDialog()
{
    FakeTimers timers;
    RecordingBeeper beeper;
    {
        QTextInputDlg dlg(nullptr, &beeper);
        dlg.Form()->textInput->setText(QStringLiteral("AB"));
        dlg.show();
        QTest::mousePress(dlg.Form()->btnDel, Qt::LeftButton);
        // Proves that a timer really was waiting; otherwise advancing the time below would test
        // nothing.
        QCOMPARE(timers.Pending(), 1);
    }
    timers.Advance(2000);
    // The one beep is from the press. A second would mean the timer still acted for a dialog that
    // no longer exists.
    QCOMPARE(beeper.Count(), 1);
}

void TestTextInputDlg::keyWithoutValueTypesNothing()
{
    RecordingBeeper beeper;
    QTextInputDlg dlg(nullptr, &beeper);
    dlg.Form()->textInput->setText(QStringLiteral("AB"));
    // Calls the key handler directly with a label, which has no "buttonValue". It beeps as for any
    // key but types nothing.
    dlg.buttonClicked(dlg.Form()->lblPrompt);
    QCOMPARE(dlg.Form()->textInput->text(), QStringLiteral("AB"));
    QCOMPARE(beeper.Count(), 1);
}

#include "tst_textinputdlg.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestTextInputDlg)
