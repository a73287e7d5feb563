// The spectrum matrix tool's window: its form, the two choosers, what Start
// says for a missing source or destination, for a destination it cannot
// write and after a run, and one real modal run.
#include "dialogs/desktooldlgspecmatrix.h"
#include "tests/support/faultyfileops.h"
#include "tests/support/testutil.h"
#include "tests/support/widgets/modaldriver.h"
#include "tests/support/widgets/scriptedui.h"
#include "tests/support/widgets/widgettest.h"
#include "ui_desktooldlgspecmatrix.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

using testutil::ReadFile;
using testutil::WriteFile;

namespace {

// Two spectra of three pixels and one file that is none.
void MakeFolder(const QString &folder)
{
    // The folder is created first, because the three files below are written straight into it.
    QDir().mkpath(folder);
    // The first column, 3, 1, 2, is out of order on purpose. start() expects the values as 0.5,
    // 0.25, 1, so they are taken in file order and the first column neither sorts them nor reaches
    // the matrix.
    WriteFile(folder + QStringLiteral("/a.spc"), "3\t0.500000\n1\t0.250000\n2\t1.000000\n");
    // The suffix is in capitals here and in small letters in a.spc, and both files are expected in
    // the matrix, so the suffix has to match in either case.
    WriteFile(folder + QStringLiteral("/b.SPC"), "1\t2.000000\n5\t0.500000\n4\t0.125000\n");
    // The content has the shape of a spectrum line, so only the suffix can keep this file out of
    // the count.
    WriteFile(folder + QStringLiteral("/c.txt"), "1\t2.000000\n");
}

} // namespace

class TestDeskToolDlgSpecMatrix : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once, ahead of the first test, so the resources are there before a dialog
    // is built.
    void initTestCase() { InitZerakResources(); }
    void form();
    void sourceChooser_data();
    void sourceChooser();
    void destinationChooser_data();
    void destinationChooser();
    void start_data();
    void start();
    void diskFullIsNoSuccess();
    void filesLeftOutAreNamed_data();
    void filesLeftOutAreNamed();
    void modalRun();
};

void TestDeskToolDlgSpecMatrix::form()
{
    CDeskToolDlgSpecMatrix dlg;
    Ui::CDeskToolDlgSpecMatrix *f = dlg.Form();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Create Spectra Matrix"));
    // Compared before show(), so this is the size the dialog gave itself and not one the window
    // system settled on.
    QCOMPARE(dlg.size(), QSize(383, 130));
    QVERIFY(dlg.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    QVERIFY(!dlg.windowIcon().isNull());
    // With both fields read-only a user can fill them only through the choosers. The tests below
    // use setText(), which a read-only QLineEdit still accepts.
    QVERIFY(f->editSourceFolder->isReadOnly());
    QVERIFY(f->editDestination->isReadOnly());
    QCOMPARE(f->label->text(), QStringLiteral("Source folder:"));
    QCOMPARE(f->label_2->text(), QStringLiteral("Destination File:"));
    QCOMPARE(f->label->minimumWidth(), 100);
    QCOMPARE(f->pushButton->text(), QStringLiteral("Start"));
    QCOMPARE(f->btnClose->text(), QStringLiteral("Close"));
    QCOMPARE(f->progressBar->value(), 0);
    dlg.show();
    // show() does not block, unlike exec(), so the button can be clicked from here. The spy has to
    // be connected before the click, and a count of 1 also rules out a dialog that finishes twice.
    QSignalSpy finished(&dlg, &QDialog::finished);
    f->btnClose->click();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

void TestDeskToolDlgSpecMatrix::sourceChooser_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::newRow("chosen replaces") << true;
    QTest::newRow("cancelled keeps") << false;
}

void TestDeskToolDlgSpecMatrix::sourceChooser()
{
    QFETCH(bool, chosen);
    QTemporaryDir before;
    QTemporaryDir after;
    ScriptedUi ui;
    CDeskToolDlgSpecMatrix dlg;
    dlg.Form()->editSourceFolder->setText(before.path());
    // With nothing queued the scripted chooser answers as if it had been cancelled, which is how
    // the second row is played.
    if (chosen)
        ui.files.enqueue({after.path()});
    dlg.Form()->btnSelSourceFolder->click();
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions[0].kind, QStringLiteral("folder"));
    QCOMPARE(ui.questions[0].text, before.path()); // starts in the current folder
    // A cancelled choice has to leave the earlier folder in the field. The destination chooser
    // differs here: cancelling it empties its field.
    QCOMPARE(dlg.Form()->editSourceFolder->text(), chosen ? after.path() : before.path());
}

void TestDeskToolDlgSpecMatrix::destinationChooser_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("shown");
    // "out" has to come back as "out.int", while the next row checks that a suffix already typed
    // is not added a second time.
    QTest::newRow("typed without suffix") << "out"
                                          << "out.int";
    QTest::newRow("with suffix") << "out.int"
                                 << "out.int";
    QTest::newRow("cancelled clears") << ""
                                      << "";
}

void TestDeskToolDlgSpecMatrix::destinationChooser()
{
    QFETCH(QString, answer);
    QFETCH(QString, shown);
    QTemporaryDir root;
    const QString at = root.path() + QLatin1Char('/');
    ScriptedUi ui;
    CDeskToolDlgSpecMatrix dlg;
    // The field starts filled, so the cancelled row shows that it is really cleared and was not
    // just empty from the start.
    dlg.Form()->editDestination->setText(at + QStringLiteral("before.int"));
    if (!answer.isEmpty())
        ui.files.enqueue({at + answer});
    dlg.Form()->btnSelDestFile->click();
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions[0].kind, QStringLiteral("save"));
    QCOMPARE(ui.questions[0].title, QStringLiteral("Target spectrum matrix file"));
    QCOMPARE(ui.questions[0].extra, QStringLiteral("Specrum-Matrix (*.int)"));
    QCOMPARE(ui.questions[0].text, root.path()); // starts beside the current file
    QCOMPARE(dlg.Form()->editDestination->text(), shown.isEmpty() ? QString() : at + shown);
}

void TestDeskToolDlgSpecMatrix::start_data()
{
    QTest::addColumn<QString>("source");      // "F": the fixture folder
    QTest::addColumn<QString>("destination"); // below the temporary folder
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("written"); // "-": no file

    // One line per spectrum: the file name, a number, the three values in file order, and the name
    // again. Values lose their trailing zeros, so 0.500000 in a.spc becomes 0.5 and 1.000000
    // becomes 1.
    const QByteArray two = "a.spc\t1\t0.5\t0.25\t1\ta.spc\nb.SPC\t0\t2\t0.5\t0.125\tb.SPC\n";
    QTest::newRow("no source") << ""
                               << "m.int"
                               << "warning"
                               << "Select a source folder first!" << QByteArray("-");
    QTest::newRow("no destination") << "F"
                                    << ""
                                    << "warning"
                                    << "Select a destination file first!" << QByteArray("-");
    // The missing folder must not be created on the way. start() compares the entries of the
    // temporary folder before and after the click, so a new "missing" would fail the row.
    QTest::newRow("destination in a missing folder")
        << "F"
        << "missing/m.int"
        << "warning"
        << "Can not open destination file fro writing!" << QByteArray("-");
    // "F" resolves to the source folder here too, so the destination is an existing directory that
    // cannot be opened as a file.
    QTest::newRow("destination is a folder")
        << "F"
        << "F"
        << "warning"
        << "Can not open destination file fro writing!" << QByteArray("-");
    QTest::newRow("collected") << "F"
                               << "m.int"
                               << "information"
                               << "2 Spectra sucessfully collected.\n"
                               << two;
    // The name holds a Greek capital omega, which Latin-1 lacks. The row fails if the path is
    // narrowed to that character set before the file is opened.
    QTest::newRow("destination beyond Latin-1")
        << "F" << QStringLiteral("\u03A9.int") << "information"
        << "2 Spectra sucessfully collected.\n"
        << two;
    // A folder without spectra is no error: the run reports 0 and the expected content is empty.
    // That differs from "-", which expects that no file appears.
    QTest::newRow("folder without spectra") << "E"
                                            << "m.int"
                                            << "information"
                                            << "0 Spectra sucessfully collected.\n"
                                            << QByteArray();
}

void TestDeskToolDlgSpecMatrix::start()
{
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(QByteArray, written);
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/in");
    const QString empty = root.path() + QStringLiteral("/none");
    MakeFolder(folder);
    QDir().mkpath(empty);
    // Turns a row's short names into paths: "F" and "E" become the two fixture folders, an empty
    // text stays empty so that the field counts as not chosen, and anything else is put below the
    // temporary folder.
    const auto resolve = [&](const QString &s) {
        return s == QLatin1String("F")   ? folder
               : s == QLatin1String("E") ? empty
               : s.isEmpty()             ? QString()
                                         : root.path() + QLatin1Char('/') + s;
    };
    ScriptedUi ui;
    CDeskToolDlgSpecMatrix dlg;
    dlg.Form()->editSourceFolder->setText(resolve(source));
    dlg.Form()->editDestination->setText(resolve(destination));
    // Taken after the fixtures are in place and before the click, so a difference later can only
    // come from the run. At this point it holds "in" and "none".
    const QStringList before = QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    dlg.Form()->pushButton->click();

    // Exactly one message per click: a refused start must not go on to report a result as well.
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions[0].kind, kind);
    QCOMPARE(ui.questions[0].title, QString());
    QCOMPARE(ui.questions[0].text, message);
    QCOMPARE(ui.questions[0].buttons, int(QMessageBox::Ok));
    QCOMPARE(ui.questions[0].defaultButton, int(QMessageBox::NoButton));
    // Comparing the whole listing, and not just looking for the destination, also catches a file
    // left behind under another name.
    if (written == "-") {
        QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    } else {
        QCOMPARE(ReadFile(resolve(destination)), written);
        // The bar runs from 0 to the number of spectra less one. Two files give a maximum and an
        // end value of 1; with none, qMax keeps -1 from becoming the expected value. c.txt is not
        // counted.
        const int files = source == QLatin1String("F") ? 2 : 0;
        QCOMPARE(dlg.Form()->progressBar->maximum(), qMax(0, files - 1));
        QCOMPARE(dlg.Form()->progressBar->value(), qMax(0, files - 1));
    }
}

void TestDeskToolDlgSpecMatrix::diskFullIsNoSuccess()
{
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/in");
    MakeFolder(folder);
    const QString destination = root.path() + QStringLiteral("/m.int");
    ScriptedUi ui;
    CFaultyFileOps ops;
    // Set before the click and after the fixture is written, so the first write to meet the full
    // disk is that of the matrix.
    ops.SetFull(true);
    CDeskToolDlgSpecMatrix dlg;
    dlg.Form()->editSourceFolder->setText(folder);
    dlg.Form()->editDestination->setText(destination);
    dlg.Form()->pushButton->click();
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions[0].kind, QStringLiteral("warning"));
    QCOMPARE(ui.questions[0].text, QStringLiteral("Can not open destination file fro writing!"));
    // Only the source folder may be left: a failed write must leave neither a partial m.int nor a
    // temporary file beside it.
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("in")});
}

// Files that hold no spectrum, or one of another pixel count than the
// others, are not counted and are named the way the slot loads name theirs.
void TestDeskToolDlgSpecMatrix::filesLeftOutAreNamed_data()
{
    QTest::addColumn<QStringList>("bad");
    QTest::addColumn<QString>("text"); // "%1", "%2": the bad files' paths
    // A single bad file gets a sentence without a number. From two on the message starts with the
    // count, and the paths follow one to a line.
    QTest::newRow("one") << QStringList{"junk.SPC"}
                         << "2 Spectra sucessfully collected.\n"
                            "The spectrum file could not be read:\n%1";
    QTest::newRow("two") << QStringList{"junk.SPC", "note.spc"}
                         << "2 Spectra sucessfully collected.\n"
                            "2 spectrum files could not be read:\n%1\n%2";
    QTest::newRow("random bytes") << QStringList{"x.SPC"}
                                  << "2 Spectra sucessfully collected.\n"
                                     "The spectrum file could not be read:\n%1";
    // Values no spectrum has, and one value where the others have three.
    QTest::newRow("inf, negative, another pixel count")
        << QStringList{"inf.SPC", "neg.spc", "short.SPC"}
        << "2 Spectra sucessfully collected.\n"
           "3 spectrum files could not be read:\n%1\n%2\n%3";
}

void TestDeskToolDlgSpecMatrix::filesLeftOutAreNamed()
{
    QFETCH(QStringList, bad);
    QFETCH(QString, text);
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/in");
    MakeFolder(folder);
    // Every name used in a row needs an entry here, as value() would otherwise yield empty
    // content. The length of the first entry is spelled out because its literal contains zero
    // bytes, at which a length worked out from the text would stop. In inf.SPC the second column
    // is at fault, in neg.spc the first.
    const QMap<QString, QByteArray> content{
        {"junk.SPC", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\x01\xff\xfe", 19)},
        {"note.spc", "not a spectrum\n"},
        {"x.SPC", testutil::RandomBytes(3000, 7)},
        {"inf.SPC", "1\tinf\n2\tinf\n3\tinf\n"},
        {"neg.spc", "3\t0.5\n-1\t0.25\n2\t1\n"},
        {"short.SPC", "1\t0.500000\n"}};
    for (int i = 0; i < bad.size(); ++i) {
        const QString path = folder + QLatin1Char('/') + bad.at(i);
        WriteFile(path, content.value(bad.at(i)));
        // arg() replaces the lowest numbered marker left, so the first file fills %1 and the next
        // %2. The rows must therefore list their files in the order in which the tool reports
        // them.
        text = text.arg(QDir::toNativeSeparators(path));
    }
    const QString destination = root.path() + QStringLiteral("/m.int");
    ScriptedUi ui;
    CDeskToolDlgSpecMatrix dlg;
    dlg.Form()->editSourceFolder->setText(folder);
    dlg.Form()->editDestination->setText(destination);
    dlg.Form()->pushButton->click();
    QCOMPARE(ui.questions.size(), 1);
    // The kind is a warning although the matrix is written: the user has to learn that files are
    // missing from it.
    QCOMPARE(ui.questions[0].kind, QStringLiteral("warning"));
    QCOMPARE(ui.questions[0].title, QString());
    QCOMPARE(ui.questions[0].text, text);
    // The same two lines as in a run without bad files, so a file left out adds no row, not even
    // an empty one.
    QCOMPARE(ReadFile(destination),
             QByteArray("a.spc\t1\t0.5\t0.25\t1\ta.spc\nb.SPC\t0\t2\t0.5\t0.125\tb.SPC\n"));
    // Files left out still move the bar. With one bad file there are three, counted from 0, so it
    // ends at 2.
    QCOMPARE(dlg.Form()->progressBar->value(), 1 + bad.size());
}

void TestDeskToolDlgSpecMatrix::modalRun()
{
    // Escape ends the real modal run like Close.
    bool modal = false;
    // Has to be registered before exec(), which does not return until the dialog is closed.
    CModalDriver::WhenModal([&](QWidget *w) {
        // Noted in a variable and checked after the run, because a failing QVERIFY in here would
        // leave only the lambda and not the test.
        modal = w->isModal() && qobject_cast<CDeskToolDlgSpecMatrix *>(w);
        CModalDriver::Key(w, Qt::Key_Escape);
    });
    CDeskToolDlgSpecMatrix dlg;
    QCOMPARE(dlg.exec(), int(QDialog::Rejected));
    QVERIFY(CModalDriver::ActionRan());
    QVERIFY(!CModalDriver::Failed());
    QVERIFY(modal);
}

#include "tst_desktooldlgspecmatrix.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestDeskToolDlgSpecMatrix)
