// The logo selection: the form, what SelectLogo hands back on OK and on
// cancel, the file chooser behind the browse button, and one real modal run.
#include "dialogs/selectlogodlg.h"
#include "tests/support/widgets/modaldriver.h"
#include "tests/support/widgets/scriptedui.h"
#include "tests/support/widgets/widgettest.h"
#include "ui_selectlogodlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// Stands for the path the caller already has. Rows that expect it back show that SelectLogo left
// its argument alone or returned the line unchanged.
const QString kStored = QStringLiteral("/data/logos/old.png");

// An answer of the scripted UI: optionally browse (the chooser answering
// with pick, empty: cancelled), then type (when not null), then OK or Cancel.
std::function<int(QDialog *)> Operator(bool browse, const QString &type, bool ok)
{
    // The captures are copies because the lambda runs later, from the scripted UI's queue, when
    // Operator and its parameters are gone.
    return [browse, type, ok](QDialog *d) {
        auto *dlg = qobject_cast<CSelectLogoDlg *>(d);
        // Any other dialog is answered with Rejected, so a wrong dialog turns up as a failed
        // comparison and not as a null dereference.
        if (!dlg)
            return int(QDialog::Rejected);
        // Browsing comes before typing, so a typed text replaces whatever the chooser put into the
        // line.
        if (browse)
            dlg->Form()->btnSearch->click();
        // The test is for null, not for empty: QStringLiteral("") still clears the line, while a
        // default QString() leaves it as it is.
        if (!type.isNull())
            dlg->Form()->logoPath->setText(type);
        QAbstractButton *button =
            dlg->Form()->buttonBox->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        button->click();
        // click() is handled synchronously, so the result already reflects the button when it is
        // read here.
        return dlg->result();
    };
}

} // namespace

class TestSelectLogoDlg : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test function, so it has run by the time form()
    // looks at the window icon.
    void initTestCase() { InitZerakResources(); }
    void form();
    void selectLogo_data();
    void selectLogo();
    void chooser();
    void realModalRun_data();
    void realModalRun();
};

void TestSelectLogoDlg::form()
{
    CSelectLogoDlg dlg;
    Ui::CSelectLogoDlg *ui = dlg.Form();
    QCOMPARE(dlg.objectName(), QStringLiteral("CSelectLogoDlg"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Select logo"));
    QCOMPARE(dlg.size(), QSize(483, 141));
    QVERIFY(dlg.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    QVERIFY(!dlg.windowIcon().isNull());
    QCOMPARE(ui->label->text(), QStringLiteral("Logo file:"));
    QCOMPARE(ui->label->geometry(), QRect(10, 10, 451, 16));
    QCOMPARE(ui->logoPath->geometry(), QRect(10, 30, 381, 20));
    QVERIFY(!ui->logoPath->isReadOnly());
    QCOMPARE(ui->btnSearch->text(), QStringLiteral("..."));
    QCOMPARE(ui->btnSearch->geometry(), QRect(396, 29, 75, 23));
    QCOMPARE(ui->buttonBox->geometry(), QRect(10, 100, 461, 32));
    QCOMPARE(ui->buttonBox->standardButtons(),
             QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
}

void TestSelectLogoDlg::selectLogo_data()
{
    QTest::addColumn<bool>("browse");
    QTest::addColumn<QStringList>("chooser"); // the chooser's answer; empty: cancelled
    QTest::addColumn<QString>("type");        // typed after that; null: nothing typed
    QTest::addColumn<bool>("ok");
    // 1 is QDialog::Accepted and 0 is QDialog::Rejected.
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("path"); // afterwards

    const QString picked = QStringLiteral("/home/op/pictures/company.jpg");
    QTest::newRow("ok keeps the path")
        << false << QStringList() << QString() << true << 1 << kStored;
    QTest::newRow("ok with a typed path")
        << false << QStringList() << QStringLiteral("/tmp/typed.png") << true << 1
        << QStringLiteral("/tmp/typed.png");
    // Not tested here: a path that names no file comes back as typed.
    QTest::newRow("ok with a missing file")
        << false << QStringList() << QStringLiteral("no such file.png") << true << 1
        << QStringLiteral("no such file.png");
    // The expected path is a null string although the line holds an empty one; QString compares
    // the two as equal.
    QTest::newRow("ok with an empty line")
        << false << QStringList() << QStringLiteral("") << true << 1 << QString();
    // The chooser's pick lands in the line first and reaches the caller only through OK; the next
    // row makes the same pick, cancels, and gets the stored path back.
    QTest::newRow("browsed and ok")
        << true << QStringList{picked} << QString() << true << 1 << picked;
    QTest::newRow("browsed, then cancelled")
        << true << QStringList{picked} << QString() << false << 0 << kStored;
    QTest::newRow("chooser cancelled, ok")
        << true << QStringList() << QString() << true << 1 << kStored;
    QTest::newRow("cancelled with a typed path")
        << false << QStringList() << QStringLiteral("/tmp/typed.png") << false << 0 << kStored;
}

void TestSelectLogoDlg::selectLogo()
{
    QFETCH(bool, browse);
    QFETCH(QStringList, chooser);
    QFETCH(QString, type);
    QFETCH(bool, ok);
    QFETCH(int, result);
    QFETCH(QString, path);

    ScriptedUi ui;
    // With nothing queued the scripted chooser counts as cancelled, so a row with an empty list
    // needs no entry of its own.
    if (browse && !chooser.isEmpty())
        ui.files.enqueue(chooser);
    // The answer has to be queued before SelectLogo is called, because that call returns only
    // after the dialog has been answered.
    ui.dialogs.enqueue(Operator(browse, type, ok));
    CSelectLogoDlg dlg;
    QString value = kStored;
    QCOMPARE(dlg.SelectLogo(value), result);
    QCOMPARE(value, path);
    // value(0) gives a default entry when nothing was asked, so a dialog that never opened fails
    // the comparison without an index out of range. The dialog is the first question in the browse
    // rows too, since the chooser opens from inside it.
    QCOMPARE(ui.questions.value(0).kind, QStringLiteral("dialog"));
    QCOMPARE(ui.questions.value(0).title, QStringLiteral("CSelectLogoDlg"));
}

void TestSelectLogoDlg::chooser()
{
    ScriptedUi ui;
    CSelectLogoDlg dlg;
    dlg.Form()->logoPath->setText(kStored);
    // Only one answer is queued: the first click uses it up, and the second click below finds none
    // and is treated as cancelled.
    ui.files.enqueue({QStringLiteral("/a/b.png")});
    dlg.Form()->btnSearch->click();
    QCOMPARE(ui.questions.size(), 1);
    // The reference is read only before the second click, which adds another question and may move
    // the list's storage.
    const ScriptedUi::Question &q = ui.questions.first();
    QCOMPARE(q.kind, QStringLiteral("open"));
    QCOMPARE(q.title, QStringLiteral("Select logo file"));
    QCOMPARE(q.text, QString()); // the framework's start folder
    QCOMPARE(q.extra, QStringLiteral("Images (*.png *.jpg)"));
    QCOMPARE(dlg.Form()->logoPath->text(), QStringLiteral("/a/b.png"));

    // Cancelled: the line keeps its text.
    dlg.Form()->btnSearch->click();
    // The second question proves that the chooser did open again, so the unchanged text comes from
    // the cancelled choice and not from a button that did nothing.
    QCOMPARE(ui.questions.size(), 2);
    QCOMPARE(dlg.Form()->logoPath->text(), QStringLiteral("/a/b.png"));
}

void TestSelectLogoDlg::realModalRun_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("result");
    QTest::newRow("ok") << true << 1;
    QTest::newRow("escape") << false << 0;
}

void TestSelectLogoDlg::realModalRun()
{
    QFETCH(bool, ok);
    QFETCH(int, result);
    CSelectLogoDlg dlg;
    QString shown;
    // The action is armed before SelectLogo blocks in its modal loop. Capturing shown by reference
    // works because the call returns while this function's locals still exist.
    CModalDriver::WhenModal([&shown, ok](QWidget *w) {
        auto *edit = w->findChild<QLineEdit *>(QStringLiteral("logoPath"));
        // The text is read before it is overwritten, which shows that the dialog opened with the
        // caller's path.
        shown = edit->text();
        edit->setText(QStringLiteral("/x/new.png"));
        if (ok)
            CModalDriver::Click(CModalDriver::ButtonByText(w, QStringLiteral("OK")));
        else
            CModalDriver::Key(w, Qt::Key_Escape);
    });
    QString path = kStored;
    QCOMPARE(dlg.SelectLogo(path), result);
    QVERIFY(CModalDriver::ActionRan());
    QVERIFY(!CModalDriver::Failed());
    QCOMPARE(shown, kStored);
    // Both rows type the new path, so the difference comes from the way out alone: OK writes it
    // back, Escape leaves the caller's string untouched.
    QCOMPARE(path, ok ? QStringLiteral("/x/new.png") : kStored);
}

#include "tst_selectlogodlg.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestSelectLogoDlg)
