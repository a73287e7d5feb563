#include "dialogs/textinputdlgdesktop.h"
#include "tests/support/widgets/modaldriver.h"
#include "tests/support/widgets/scriptedui.h"
#include "tests/support/widgets/widgettest.h"
#include "ui_textinputdlgdesktop.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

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
    void staticCallsGoThroughTheSeam();
};

void TestTextInputDlgDesktop::textComesBack_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("closeKey");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("enter confirms") << "ab" << 20 << "cd" << int(Qt::Key_Return) << true << "abcd";
    QTest::newRow("escape cancels, text still comes back")
        << "ab" << 20 << "cd" << int(Qt::Key_Escape) << false << "abcd";
    QTest::newRow("long text is cut") << "0123456789" << 4 << "" << int(Qt::Key_Return) << true
                                      << "0123";
    QTest::newRow("typing stops at the limit") << "" << 3 << "abcdef" << int(Qt::Key_Return)
                                               << true << "abc";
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

    CModalDriver::WhenModal([&](QWidget *w) {
        auto *line = w->findChild<QLineEdit *>(QStringLiteral("textInput"));
        QVERIFY(line);
        QCOMPARE(w->focusWidget(), line);
        line->end(false); // type after the initial text, not over it
        QTest::keyClicks(line, typed);
        CModalDriver::Key(w, closeKey);
    });
    QString text = initial;
    QCOMPARE(QTextInputDlgDesktop::GetText(QStringLiteral("Remarks:"), text, nullptr, maxLength,
                                           false),
             confirmed);
    QVERIFY(!CModalDriver::Failed());
    QCOMPARE(text, expected);
}

void TestTextInputDlgDesktop::hiddenInputAndPrompt()
{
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
    QVERIFY(QTextInputDlgDesktop::GetText(QStringLiteral("Enter maintenance code:"), code, nullptr,
                                          20, true));
    QCOMPARE(echo, QLineEdit::Password);
    QCOMPARE(prompt, QStringLiteral("Enter maintenance code:"));
    QVERIFY(!checkVisible);
    QCOMPARE(code, QStringLiteral("1234"));
}

void TestTextInputDlgDesktop::option_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("initial");
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<int>("closeKey");
    QTest::addColumn<bool>("expected");

    QTest::newRow("confirmed, toggled") << "Print graphics" << true << true
                                        << int(Qt::Key_Return) << false;
    QTest::newRow("confirmed, kept") << "Print graphics" << false << false << int(Qt::Key_Return)
                                     << false;
    QTest::newRow("cancelled keeps the option") << "Print graphics" << true << true
                                                << int(Qt::Key_Escape) << true;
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
    if (shown) {
        QCOMPARE(checked, initial);
        QCOMPARE(shownCaption, caption);
    }
    QCOMPARE(option, expected);
}

void TestTextInputDlgDesktop::checkBoxSitsLeftOfTheButtons()
{
    QTextInputDlgDesktop dlg;
    auto *form = dlg.Form();
    QCOMPARE(dlg.size(), QSize(641, 116));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Zerak"));
    QCOMPARE(form->checkBox->geometry(), QRect(10, 87, 450, 17));
    QCOMPARE(form->buttonBox->geometry(), QRect(10, 80, 621, 32));
    form->checkBox->setText(QStringLiteral("Print graphics"));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The check box shares the row with the button box; the buttons sit at
    // the right, clear of the check box and its caption.
    const QRect box = form->checkBox->geometry();
    const int captionRight = box.left() + form->checkBox->sizeHint().width();
    for (auto *b : form->buttonBox->buttons()) {
        const QRect r(b->mapTo(&dlg, QPoint(0, 0)), b->size());
        QVERIFY2(r.left() > captionRight, qPrintable(QStringLiteral("button at %1").arg(r.left())));
    }
    // Tab order: line edit, then the button box.
    QCOMPARE(form->textInput->nextInFocusChain()->parentWidget() == form->buttonBox
                 || form->textInput->nextInFocusChain() == form->buttonBox,
             true);
}

void TestTextInputDlgDesktop::staticCallsGoThroughTheSeam()
{
    ScriptedUi ui;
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
    QCOMPARE(text, QStringLiteral("typed"));
    QCOMPARE(option, true);
    QCOMPARE(ui.questions.size(), 2);
    QCOMPARE(ui.questions[0].title, QStringLiteral("Enter maintenance code:"));
    QCOMPARE(ui.questions[0].buttons, 20); // maximum length
    QCOMPARE(ui.questions[1].extra, QStringLiteral("Print graphics"));
}

QTEST_MAIN(TestTextInputDlgDesktop)
#include "tst_textinputdlgdesktop.moc"
