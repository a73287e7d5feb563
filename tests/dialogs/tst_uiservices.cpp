/*
 * Checks how the save path service turns a name picked in a file chooser into the path to write:
 * the suffix of the chosen filter is added when the name lacks it, and replacing an existing file
 * is confirmed when that addition led to it. Most tests put a ScriptedUi in place, whose queues
 * supply the picked names and message box answers and whose questions list shows what was asked,
 * in order. The last test installs the real service and works Qt's own file dialog through
 * CModalDriver. Files live in a temporary folder made for the test run.
 */
#include "dialogs/uiservices.h"
#include "tests/support/widgets/modaldriver.h"
#include "tests/support/widgets/scriptedui.h"
#include "tests/support/widgets/widgettest.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// Two filters separated by ";;". The second has no blank before its bracket, and the rows that
// choose it must spell it in just the same way.
const QString kUiServicesResults =
    QStringLiteral("Measure Results Excel (*.csv);;Measure Results Text(*.txt)");

// Creates the file, or empties it if it exists, and leaves one byte in it. The result is true only
// if both opening and writing worked.
bool TouchUiServicesFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

class TestUiServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void savePathCompletesTheName_data();
    void savePathCompletesTheName();
    void savePathAsksBeforeReplacingTheCompletedName_data();
    void savePathAsksBeforeReplacingTheCompletedName();
    void savePathWithTheRealChooser_data();
    void savePathWithTheRealChooser();
};

void TestUiServices::initTestCase()
{
    InitZerakResources();
    // The chooser Qt draws itself, the same on every desktop and offscreen.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestUiServices::savePathCompletesTheName_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("chosenFilter"); // empty: the chooser's first
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");

    // The trailing ";;" leaves an empty last entry in the filter list, which must not disturb
    // finding "*.msr".
    const QString msr = QStringLiteral("Measurement (*.msr);;");
    QTest::newRow("measurement") << msr << "" << "run1" << "run1.msr";
    // The suffix is compared without regard to case, so the name stays as typed and does not
    // become "RUN1.MSR.msr".
    QTest::newRow("measurement as typed") << msr << "" << "RUN1.MSR" << "RUN1.MSR";
    QTest::newRow("result CSV") << kUiServicesResults << "" << "measurement"
                                << "measurement.csv";
    QTest::newRow("second filter chosen")
        << kUiServicesResults << "Measure Results Text(*.txt)" << "measurement"
        << "measurement.txt";
    // The name ends in a suffix of the other filter. It is not replaced: ".txt" is added after
    // ".csv".
    QTest::newRow("the chosen filter's, not another's")
        << kUiServicesResults << "Measure Results Text(*.txt)" << "measurement.csv"
        << "measurement.csv.txt";
    // An added suffix takes the filter's spelling, here upper case, while the next row keeps a
    // typed lower case one.
    QTest::newRow("slot spectrum") << "Spectrum-File (*.SPC)" << "" << "slot2" << "slot2.SPC";
    QTest::newRow("slot spectrum in lower case")
        << "Spectrum-File (*.SPC)" << "" << "slot2.spc" << "slot2.spc";
    QTest::newRow("picture") << "Png-Image (*.PNG)" << "" << "screen" << "screen.PNG";
}

void TestUiServices::savePathCompletesTheName()
{
    QFETCH(QString, filter);
    QFETCH(QString, chosenFilter);
    QFETCH(QString, typed);
    QFETCH(QString, written);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ScriptedUi ui;
    // One answer of the chooser is a list of paths, hence the inner braces.
    ui.files.enqueue({dir.filePath(typed)});
    ui.filters.enqueue(chosenFilter);
    QCOMPARE(CUiServices::Current().SaveFilePath(nullptr, QStringLiteral("Save"), dir.path(),
                                                 filter),
             dir.filePath(written));
    // The folder is new and the completed name does not exist in it, so the chooser is the only
    // question and no warning follows.
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions[0].kind, QStringLiteral("save"));
    QCOMPARE(ui.questions[0].text, dir.path());
    QCOMPARE(ui.questions[0].extra, filter);
    QCOMPARE(ui.Unanswered(), 0);

    // Cancelled: nothing, and nothing asked.
    ScriptedUi cancel;
    // No file is queued this time, which the scripted chooser treats as a cancel. The newer
    // ScriptedUi is the one that gets asked.
    QCOMPARE(CUiServices::Current().SaveFilePath(nullptr, QStringLiteral("Save"), dir.path(),
                                                 filter),
             QString());
    QCOMPARE(cancel.questions.size(), 1);
}

// Yes accepts the completed name after one chooser; No brings the chooser up a second time.
void TestUiServices::savePathAsksBeforeReplacingTheCompletedName_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("chooserRuns");

    QTest::newRow("replaced") << int(QMessageBox::Yes) << 1;
    QTest::newRow("chosen again") << int(QMessageBox::No) << 2;
}

void TestUiServices::savePathAsksBeforeReplacingTheCompletedName()
{
    QFETCH(int, answer);
    QFETCH(int, chooserRuns);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("run1.msr"));
    QVERIFY(TouchUiServicesFile(existing));
    const QString filter = QStringLiteral("Measurement (*.msr)");

    ScriptedUi ui;
    // The chooser returns "run1", which does not exist, but the completed "run1.msr" does. Only
    // the service can notice that, so it has to ask.
    ui.files.enqueue({dir.filePath(QStringLiteral("run1"))});
    ui.buttons.enqueue(answer);
    const QString other = dir.filePath(QStringLiteral("run2"));
    // Queued for both rows, though only the answer No leads to a second chooser that takes it.
    ui.files.enqueue({other});
    const QString path =
        CUiServices::Current().SaveFilePath(nullptr, QStringLiteral("Save"), dir.path(), filter);
    QCOMPARE(path, chooserRuns == 1 ? existing : other + QStringLiteral(".msr"));
    // Yes gives the chooser and the warning, two questions; No adds the second chooser, three.
    QCOMPARE(ui.questions.size(), chooserRuns + 1);
    QCOMPARE(ui.questions[1].kind, QStringLiteral("warning"));
    QVERIFY2(ui.questions[1].text.contains(QStringLiteral("run1.msr")),
             qPrintable(ui.questions[1].text));
    // With No as the default, a hasty Enter does not overwrite the file.
    QCOMPARE(ui.questions[1].defaultButton, int(QMessageBox::No));
    if (chooserRuns == 2)
        QCOMPARE(ui.questions[2].text, existing); // opens again on the completed name

    // A name the chooser took as typed was asked about there already.
    ScriptedUi typed;
    // The name already carries its suffix, so nothing is added and a second question would only
    // repeat the chooser's own.
    typed.files.enqueue({existing});
    QCOMPARE(CUiServices::Current().SaveFilePath(nullptr, QStringLiteral("Save"), dir.path(),
                                                 filter),
             existing);
    QCOMPARE(typed.questions.size(), 1);
}

void TestUiServices::savePathWithTheRealChooser_data()
{
    // The index counts the filters of kUiServicesResults from 0: the CSV filter, then the text
    // filter.
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");

    QTest::newRow("first filter") << 0 << "measurement" << "measurement.csv";
    QTest::newRow("second filter") << 1 << "measurement" << "measurement.txt";
    QTest::newRow("as typed") << 0 << "Measurement.CSV" << "Measurement.CSV";
}

void TestUiServices::savePathWithTheRealChooser()
{
    QFETCH(int, filterIndex);
    QFETCH(QString, typed);
    QFETCH(QString, written);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A local object, installed by pointer. It has to be taken out again before this function
    // returns.
    CDialogUiServices real;
    CUiServices::Install(&real);
    QString shownFolder;
    CModalDriver::WhenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        QVERIFY(dialog);
        shownFolder = dialog->directory().absolutePath();
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(types);
        QVERIFY(name);
        dialog->selectNameFilter(types->itemText(filterIndex));
        // Typed after the filter: a filter switch rewrites the name's extension.
        name->setText(typed);
        // accept() is protected in QFileDialog, so it is called by name through the meta object.
        QMetaObject::invokeMethod(dialog, "accept"); // as the Save button does
    });
    const QString path = CUiServices::Current().SaveFilePath(nullptr, QStringLiteral("Export"),
                                                             dir.path(), kUiServicesResults);
    // Comes before the checks, because a failing one returns at once and would leave a pointer to
    // the dead local installed.
    CUiServices::Install(nullptr);
    QVERIFY(CModalDriver::ActionRan());
    QVERIFY(!CModalDriver::Failed());
    QCOMPARE(shownFolder, QDir(dir.path()).absolutePath());
    // Both sides are built from the absolute folder path, so a relative or differently written
    // temporary path makes no difference.
    QCOMPARE(path, QDir(dir.path()).absoluteFilePath(written));
}

#include "tst_uiservices.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestUiServices)
