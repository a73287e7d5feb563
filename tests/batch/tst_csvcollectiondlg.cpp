// The collection dialog: its form, the settings it reads and stores with a
// configuration (none without), choosing files and the destination, the
// messages of Collect and of every merge outcome (none when quiet), and
// showing the statistics of the merge.
#include "batch/csvcollectiondlg.h"
#include "batch/measurementtemplate.h"
#include "batch/statisticwindow.h"
#include "core/veskconf.h"
#include "core/xmlsettings.h"
#include "tests/support/conffolders.h"
#include "tests/support/testutil.h"
#include "tests/support/widgets/scriptedui.h"
#include "tests/support/widgets/widgettest.h"
#include "ui_csvcollectiondlg.h"
#include "ui_statisticwindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace ZERAK_TEST_UNIT {

namespace {

// A configuration on disk in folders of its own, for the tests that hand one to the dialog. The
// folders are declared first, so they outlive the configuration object that uses them.
class CCollectionConf
{
public:
    CCollectionConf()
    {
        QVERIFY(dirs.IsValid());
        // The init file has to be there before the configuration object is built, since that
        // object reads its start-up state in the constructor and InitSucceeded reports on it.
        QVERIFY(dirs.WriteInit({}));
        conf = std::make_unique<CVeskConf>(dirs.app, dirs.data);
        QVERIFY(conf->InitSucceeded());
    }
    // The body of a destructor runs before the members are destroyed, so the current configuration
    // is reset while conf still exists and the next test starts without it.
    ~CCollectionConf() { CVeskConf::ResetCurrent(); }

    CConfFolders dirs;
    std::unique_ptr<CVeskConf> conf;
};

// The listed paths in the order shown, repeats included, so that a file added twice would be
// noticed.
QStringList Items(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Two measurement CSV files in dir; their paths.
QStringList TwoInputs(const QTemporaryDir &dir)
{
    // Many expected figures come from these two: PE is counted 3 + 4 = 7 and PP once. The shares
    // in each file add up to 100, so neither is taken for a file cut short.
    const QString a = dir.filePath(QStringLiteral("a.csv"));
    const QString b = dir.filePath(QStringLiteral("b.csv"));
    testutil::WriteFile(a, "Type;Active;Counter;%\nPE;1;3;75\nPP;1;1;25\n");
    testutil::WriteFile(b, "Type;Active;Counter;%\nPE;1;4;100\n");
    return {a, b};
}

} // namespace

// Each test has its own dialog and folder. Those that open choosers or messages also create a
// ScriptedUi, which answers from its queues and records each question in order, so the tests check
// the number of questions as well as their words.
class TestCsvCollectionDlg : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots, ahead of the first dialog, whose picture and icon are
    // checked in form.
    void initTestCase() { InitZerakResources(); }
    void form();
    void settings();
    void noSettingsWithoutConfiguration();
    void chooseFilesAndDestination();
    void eachFileListedOnce();
    void collectNeedsFilesAndDestination_data();
    void collectNeedsFilesAndDestination();
    void mergeOutcomes_data();
    void mergeOutcomes();
    void filesLeftOutAreNamed_data();
    void filesLeftOutAreNamed();
    void replacingAsksOnce_data();
    void replacingAsksOnce();
    void statisticsFileOfAnotherTable_data();
    void statisticsFileOfAnotherTable();
    void showStatistics();
    void factorsStoredWhenTheDialogEnds_data();
    void factorsStoredWhenTheDialogEnds();
};

void TestCsvCollectionDlg::form()
{
    CCreateCsvCollectionTableDlg dlg;
    Ui::CCreateCsvCollectionTableDlg *f = dlg.Form();
    QCOMPARE(dlg.objectName(), QStringLiteral("CCreateCsvCollectionTableDlg"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Collect Measurements"));
    QCOMPARE(dlg.size(), QSize(534, 457));
    QVERIFY(dlg.isSizeGripEnabled());
    QVERIFY(dlg.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    QCOMPARE(f->label_2->font().pointSize(), 16);
    QVERIFY(!f->label->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(!f->btnShowStats->icon().isNull());
    QVERIFY(f->editDstFile->isReadOnly());
    // The dialog is not shown here, so isVisible would be false for every widget. isHidden is true
    // only for one that was hidden itself.
    QVERIFY(f->btnMerge->isHidden());
    QCOMPARE(f->checkIncActiveCol->text(), QStringLiteral("Include \"Active column\""));
    // The form's states stand without a configuration.
    QCOMPARE((QList<bool>{f->checkIncActiveCol->isChecked(), f->checkIncHeader->isChecked(),
                          f->checkIncFirstHeader->isChecked()}),
             (QList<bool>{false, true, true}));
    // With an empty list and nothing chosen there is no selection waiting to be collected.
    QVERIFY(!dlg.FilesChanged());

    // Close accepts.
    f->btnClose->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

// Read at construction, stored with saving when accepted; "\" becomes "/".
void TestCsvCollectionDlg::settings()
{
    CCollectionConf c;
    CVeskConf &conf = *c.conf;
    // Everything is set before the dialog is built, because it reads the configuration in its
    // constructor and a later change would not reach the widgets.
    QVERIFY(conf.SetStringList(QLatin1String(kListCsvMerge), {"/m/a.csv", "/m/b.csv"}, false));
    QVERIFY(conf.SetSetting(EKey::CsvMergeLastExportFilename, QStringLiteral("/m/out.csv")));
    QVERIFY(conf.SetSetting(EKey::CsvMergeCheckIncActiveCol, true));
    QVERIFY(conf.SetSetting(EKey::CsvMergeCheckIncHeader, false));

    CCreateCsvCollectionTableDlg dlg(nullptr, &conf);
    Ui::CCreateCsvCollectionTableDlg *f = dlg.Form();
    QCOMPARE(Items(f->listCollection), (QStringList{"/m/a.csv", "/m/b.csv"}));
    QCOMPARE(f->editDstFile->text(), QStringLiteral("/m/out.csv"));
    // No value is set here for the first-header option. Its box is ticked in the form and unticked
    // now, so with a configuration the form's own state no longer stands.
    QCOMPARE((QList<bool>{f->checkIncActiveCol->isChecked(), f->checkIncHeader->isChecked(),
                          f->checkIncFirstHeader->isChecked()}),
             (QList<bool>{true, false, false}));
    // Collects again before the statistics are shown.
    QVERIFY(dlg.FilesChanged());

    f->listCollection->addItem(QStringLiteral("C:\\m\\c.csv"));
    f->checkIncActiveCol->setChecked(false);
    f->checkIncFirstHeader->setChecked(true);
    f->btnClose->click();

    // Loaded from the file after the dialog was closed, so the checks on it prove that the values
    // were saved and not just held in memory.
    const CConfFolders::Map again = c.dirs.LoadConf();
    QStringList list;
    conf.GetStringList(QLatin1String(kListCsvMerge), list, false);
    QCOMPARE(list, (QStringList{"/m/a.csv", "/m/b.csv", "C:/m/c.csv"}));
    QCOMPARE(SettingsValue(again, QStringLiteral("csv-merge/last_csv_export_filename")).toString(),
             QStringLiteral("/m/out.csv"));
    QCOMPARE(SettingsValue(again, QStringLiteral("csv-merge/check_inc_active_col")).toBool(),
             false);
    QCOMPARE(SettingsValue(again, QStringLiteral("csv-merge/check_inc_first_header")).toBool(),
             true);
    QCOMPARE(SettingsValue(again, QStringLiteral("csv-merge/check_inc_header")).toBool(), false);
    // The stored list counts from 0, so v_2 is the third file, the one added in the dialog with
    // backslashes.
    QCOMPARE(SettingsValue(again, QStringLiteral("csv-merge/last_csv_list/v_2")).toString(),
             QStringLiteral("C:/m/c.csv"));
}

void TestCsvCollectionDlg::noSettingsWithoutConfiguration()
{
    // A configuration exists with a destination in it, yet the dialog is not given it. The empty
    // field shows that it does not look for one by itself.
    CCollectionConf c;
    QVERIFY(c.conf->SetSetting(EKey::CsvMergeLastExportFilename, QStringLiteral("/m/out.csv")));
    const QByteArray before = testutil::ReadFile(c.conf->ConfPath());
    {
        // The inner scope ends the dialog's life before the file is compared, so a write from its
        // destructor would be caught as well as one from closing. The comparison is of the whole
        // file, byte by byte.
        CCreateCsvCollectionTableDlg dlg;
        QVERIFY(dlg.Form()->editDstFile->text().isEmpty());
        dlg.Form()->listCollection->addItem(QStringLiteral("/m/x.csv"));
        dlg.Form()->btnClose->click();
    }
    QCOMPARE(testutil::ReadFile(c.conf->ConfPath()), before);
}

void TestCsvCollectionDlg::chooseFilesAndDestination()
{
    ScriptedUi ui;
    CCreateCsvCollectionTableDlg dlg;
    Ui::CCreateCsvCollectionTableDlg *f = dlg.Form();
    // The folders serve as starting points for the choosers until a choice replaces them.
    dlg.SetSourceFolder(QStringLiteral("/src"));
    dlg.SetDestinationFolder(QStringLiteral("/dst"));

    ui.files.enqueue({"/m/one/a.csv", "/m/two/b.CSV"});
    f->btnSelectFiles->click();
    ui.files.enqueue({});
    f->btnSelectFiles->click(); // cancelled: nothing changes
    QCOMPARE(ui.questions.size(), 2);
    QCOMPARE(ui.questions[0].kind, QStringLiteral("openmany"));
    QCOMPARE(ui.questions[0].title, QStringLiteral("Select Measurement Results to merge"));
    QCOMPARE(ui.questions[0].text, QStringLiteral("/src"));
    QCOMPARE(ui.questions[0].extra, QStringLiteral("Measurements (*.CSV *.csv);;"));
    // The second chooser starts where the first choice was made. The two files lie in different
    // folders, and the folder of the first one is kept.
    QCOMPARE(ui.questions[1].text, QStringLiteral("/m/one"));
    QCOMPARE(Items(f->listCollection), (QStringList{"/m/one/a.csv", "/m/two/b.CSV"}));
    QCOMPARE(dlg.SourceFolder(), QStringLiteral("/m/one"));
    // The cancelled second choice does not take back the change made by the first.
    QVERIFY(dlg.FilesChanged());

    // The destination chooser starts in the folder while the field is
    // empty, then at the chosen file.
    QTemporaryDir out;
    QVERIFY(out.isValid());
    const QString chosen = out.filePath(QStringLiteral("collect.csv"));
    ui.files.enqueue({chosen});
    f->btnBrowsDestination->click();
    ui.files.enqueue({});
    f->btnBrowsDestination->click();
    QCOMPARE(ui.questions[2].kind, QStringLiteral("save"));
    QCOMPARE(ui.questions[2].title, QStringLiteral("Destination file"));
    QCOMPARE(ui.questions[2].text, QStringLiteral("/dst"));
    QCOMPARE(ui.questions[2].extra, QStringLiteral("Excel/CSV (*.csv);;"));
    // Once a destination is set, the chooser opens at that file and no longer at the folder. This
    // second round is cancelled and leaves both the field and the folder as they were.
    QCOMPARE(ui.questions[3].text, chosen);
    QCOMPARE(f->editDstFile->text(), chosen);
    QCOMPARE(dlg.DestinationFolder(), out.path());

    f->btnClearSelection->click();
    QCOMPARE(f->listCollection->count(), 0);
    // Emptying the list is a change too: figures from an earlier merge no longer belong to what is
    // shown.
    QVERIFY(dlg.FilesChanged());
}

// The list restored from the last OK holds each file once when the same
// folder's exports are chosen again, by the same path or another (a link):
// the repeats are told and not added, and the figures stay those of each
// file once. A list that names a file twice all the same (stored by hand)
// counts it once and names the repeat.
void TestCsvCollectionDlg::eachFileListedOnce()
{
    ScriptedUi ui;
    CCollectionConf c;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList inputs = TwoInputs(dir);
    const QString a = inputs.at(0);
    const QString b = inputs.at(1);
    const QString third = dir.filePath(QStringLiteral("c.csv"));
    // A third file with PP counted 5 times makes the sums telling: PE is 3 + 4 = 7 and PP is 1 + 5
    // = 6. Any file counted twice would change one of them.
    QVERIFY(testutil::WriteFile(third, "Type;Active;Counter;%\nPP;1;5;100\n"));
    const QString link = dir.filePath(QStringLiteral("link-to-b.csv"));
    // A second path to the same file. Comparing the paths as text would take it for a new one, so
    // the dialog has to find out where the link leads.
    QVERIFY(QFile::link(b, link));
    const QString dst = dir.filePath(QStringLiteral("out.csv"));
    QVERIFY(c.conf->SetStringList(QLatin1String(kListCsvMerge), {a, b}, false));
    QVERIFY(c.conf->SetSetting(EKey::CsvMergeLastExportFilename, dst));

    CCreateCsvCollectionTableDlg dlg(nullptr, c.conf.get());
    Ui::CCreateCsvCollectionTableDlg *f = dlg.Form();
    // Of these three only the third file is new: a is listed by the same path and the link leads
    // to b. The message names each repeat by the path that was chosen, so the link appears and not
    // b.
    ui.files.enqueue({a, third, link});
    f->btnSelectFiles->click();
    QCOMPARE(Items(f->listCollection), (QStringList{a, b, third}));
    QCOMPARE(ui.questions.size(), 2);
    QCOMPARE(ui.questions[1].kind, QStringLiteral("information"));
    QCOMPARE(ui.questions[1].text,
             QStringLiteral("These files are in the list already and were not added again:\n%1\n%2")
                 .arg(QDir::toNativeSeparators(a), QDir::toNativeSeparators(link)));
    // Chosen again alone: told in one line, nothing added.
    ui.files.enqueue({b});
    f->btnSelectFiles->click();
    QCOMPARE(Items(f->listCollection), (QStringList{a, b, third}));
    QCOMPARE(ui.questions.size(), 4);
    QCOMPARE(ui.questions[3].text,
             QStringLiteral("%1 is in the list already and was not added again.")
                 .arg(QDir::toNativeSeparators(b)));
    f->btnCollect->click();
    QCOMPARE(ui.questions.size(), 5);
    // Neither destination file exists yet, so Collect asks nothing first and its only message is
    // the fifth question.
    QCOMPARE(ui.questions[4].text, QStringLiteral("3 files sucessfully merged!"));
    QCOMPARE(dlg.Model()->Sums().value(QStringLiteral("PE")).sum, 7.0);
    QCOMPARE(dlg.Model()->Sums().value(QStringLiteral("PP")).sum, 6.0);

    // A stored list naming a file twice.
    f->listCollection->addItem(a);
    ui.buttons.enqueue(QMessageBox::Ok);
    f->btnCollect->click();
    // Only one more question: the destination was written by this dialog a moment ago, so
    // replacing it is not asked about and the warning about the repeat comes at once.
    QCOMPARE(ui.questions.size(), 6);
    QCOMPARE(ui.questions[5].kind, QStringLiteral("warning"));
    QCOMPARE(ui.questions[5].text,
             QStringLiteral("3 files sucessfully merged!\n\nThese files are listed more than once "
                            "and were counted once:\n%1")
                 .arg(QDir::toNativeSeparators(a)));
    QCOMPARE(dlg.Model()->Sums().value(QStringLiteral("PE")).sum, 7.0);
    // The list shows four rows, but the model holds three files, and the sums are those from
    // before.
    QCOMPARE(dlg.Model()->Files().size(), 3);
}

void TestCsvCollectionDlg::collectNeedsFilesAndDestination_data()
{
    QTest::addColumn<bool>("files");
    QTest::addColumn<bool>("destination");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no files") << false << true << "Select source files first!";
    // With both missing only the files are asked for, so the operator gets one message at a time
    // and the files come first.
    QTest::newRow("neither") << false << false << "Select source files first!";
    QTest::newRow("no destination") << true << false << "Select a destination file first!";
}

void TestCsvCollectionDlg::collectNeedsFilesAndDestination()
{
    QFETCH(bool, files);
    QFETCH(bool, destination);
    QFETCH(QString, warning);
    ScriptedUi ui;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList inputs = TwoInputs(dir);
    CCreateCsvCollectionTableDlg dlg;
    if (files)
        dlg.Form()->listCollection->addItems(inputs);
    if (destination)
        dlg.Form()->editDstFile->setText(dir.filePath(QStringLiteral("out.csv")));
    dlg.Form()->btnCollect->click();
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions[0].kind, QStringLiteral("warning"));
    QVERIFY(ui.questions[0].title.isEmpty());
    QCOMPARE(ui.questions[0].text, warning);
    // The refusal comes before anything is opened for writing: the folder holds the two inputs and
    // neither a table nor a statistics file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"a.csv", "b.csv"}));
}

void TestCsvCollectionDlg::mergeOutcomes_data()
{
    QTest::addColumn<QString>("destination"); // in the test's folder
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("kind"); // the message shown, empty for none
    QTest::addColumn<QString>("text"); // how it begins
    QTest::addColumn<QString>("file"); // the file it names

    using S = SCsvMergeResult::EStatus;
    // The test always adds gone.csv to the inputs, a file that does not exist. A merge that
    // succeeds therefore still warns: it counts 2 of the 3 files and names the third.
    QTest::newRow("done") << "out.csv" << false << int(S::Done) << "warning"
                          << "2 files sucessfully merged!"
                          << "gone.csv";
    // The quiet rows keep the status of their loud twins and differ only in showing no message, so
    // the caller has to go by the result.
    QTest::newRow("done, quiet") << "out.csv" << true << int(S::Done) << ""
                                 << ""
                                 << "";
    // Writing here would overwrite a file that is still to be read, so the merge is refused and
    // the file named.
    QTest::newRow("destination is an input")
        << "a.csv" << false << int(S::SameAsInput) << "warning"
        << "The destination must not be one of the files to collect"
        << "a.csv";
    QTest::newRow("destination folder missing")
        << "missing/out.csv" << false << int(S::TableFailed) << "warning"
        << "Can not open destination file fro writing!"
        << "missing/out.csv";
    QTest::newRow("destination folder missing, quiet")
        << "missing/out.csv" << true << int(S::TableFailed) << ""
        << ""
        << "";
    QTest::newRow("statistics file blocked")
        << "blocked.csv" << false << int(S::StatsFailed) << "warning"
        << "Can not open stat destination file fro writing!"
        << "blocked-stats.csv";
    QTest::newRow("statistics file blocked, quiet")
        << "blocked.csv" << true << int(S::StatsFailed) << ""
        << ""
        << "";
}

void TestCsvCollectionDlg::mergeOutcomes()
{
    QFETCH(QString, destination);
    QFETCH(bool, quiet);
    QFETCH(int, status);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, file);
    ScriptedUi ui;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A folder stands where the statistics file of blocked.csv belongs. The table itself can be
    // written and only the second file fails, which sets StatsFailed apart from TableFailed.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("blocked-stats.csv")));
    // A file that cannot be opened is named and not counted.
    const QStringList inputs = TwoInputs(dir) << dir.filePath(QStringLiteral("gone.csv"));

    CCreateCsvCollectionTableDlg dlg;
    // MergeFiles is called directly, past the list and the question about replacing files. The
    // three options are all on, and the last argument is the one that keeps it quiet.
    const SCsvMergeResult r =
        dlg.MergeFiles(inputs, dir.filePath(destination), true, true, true, quiet);
    QCOMPARE(int(r.status), status);
    if (kind.isEmpty()) {
        QVERIFY(ui.questions.isEmpty());
    } else {
        QCOMPARE(ui.questions.size(), 1);
        QCOMPARE(ui.questions[0].kind, kind);
        QCOMPARE(ui.questions[0].title,
                 kind == QLatin1String("information") ? QStringLiteral("Merge Files") : QString());
        QVERIFY2(ui.questions[0].text.startsWith(text), qPrintable(ui.questions[0].text));
        if (!file.isEmpty()) {
            QVERIFY2(ui.questions[0].text.contains(QDir::toNativeSeparators(dir.filePath(file))),
                     qPrintable(ui.questions[0].text));
            // The result names files in two places: a finished merge lists the inputs it left out
            // in notMerged, a failed one puts the single file that stopped it in file.
            if (status == int(SCsvMergeResult::EStatus::Done))
                QCOMPARE(r.notMerged, QStringList(dir.filePath(file)));
            else
                QCOMPARE(r.file, dir.filePath(file));
        }
    }
    // Only a complete merge counts as collected.
    QCOMPARE(dlg.FilesChanged(), false);
    // The model gets figures only when both files were written. After StatsFailed it stays empty,
    // so no statistics can be shown for a merge that ended halfway.
    QCOMPARE(dlg.Model()->Percents().isEmpty(), status != int(SCsvMergeResult::EStatus::Done));
}

// The message after Collect counts the files in the table, names those
// left out and tells how many lines of which file could not be read; when
// none is left, nothing is written. A quiet merge of the same files shows
// nothing.
void TestCsvCollectionDlg::filesLeftOutAreNamed_data()
{
    QTest::addColumn<QList<QByteArray>>("inputs"); // "-": a file that is not there
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text"); // "%0", "%1", ...: the files by their place
    QTest::addColumn<QByteArray>("table"); // "-": no table written

    // The two whole exports most rows are built from. In the merged table the header appears once,
    // and the rows of each file are followed by an empty line.
    const QByteArray good = "Type;Active;Counter;%\nPE;1;3;100\n";
    const QByteArray other = "Type;Active;Counter;%\nPP;1;4;100\n";
    const QString leftOut = QStringLiteral("These files hold no measurement and were not merged:\n");
    // A spreadsheet's classic line ends: carriage returns alone.
    QTest::newRow("carriage returns alone")
        << QList<QByteArray>{good, "Type;Active;Counter;%\rPS;1;5;100\rPVC;0;2;0\r", other}
        << "information"
        << "3 files sucessfully merged!"
        << QByteArray("Type;Active;Counter;%\nPE;1;3;100\n\nPS;1;5;100\nPVC;0;2;0\n\n"
                      "PP;1;4;100\n\n");
    // The length is given because the data holds a zero byte, at which a plain string would end.
    QTest::newRow("random bytes")
        << QList<QByteArray>{good, QByteArray("\x89PNG\r\n\x1a\n\0\x01;\xff", 12), other}
        << "warning" << "2 files sucessfully merged!\n\n" + leftOut + "%1"
        << QByteArray("Type;Active;Counter;%\nPE;1;3;100\n\nPP;1;4;100\n\n");
    const QString unopened =
        QStringLiteral("These files could not be opened and were not merged:\n");
    // The message groups the files by reason and not by their place in the list: those that could
    // not be opened come first, so %2 stands before %1.
    QTest::newRow("empty and missing")
        << QList<QByteArray>{good, QByteArray(), "-"} << "warning"
        << "1 files sucessfully merged!\n\n" + unopened + "%2\n\n" + leftOut + "%1"
        << QByteArray("Type;Active;Counter;%\nPE;1;3;100\n\n");
    // Commas in place of semicolons make no row, so the first file holds no measurement. With
    // nothing merged the text starts with the reasons, without a count of files, and no
    // destination is created.
    QTest::newRow("none merged") << QList<QByteArray>{"PE,1,3,75\n", QByteArray(), "-"}
                                 << "warning" << unopened + "%2\n\n" + leftOut + "%0\n%1"
                                 << QByteArray("-");
    // A line below the first that is no row leaves its file out.
    QTest::newRow("lines that could not be read")
        << QList<QByteArray>{good, "Type;Active;Counter;%\nPE;1;3\nPP;1;4;100\nPS;1;1;1;x\n", other}
        << "warning"
        << "2 files sucessfully merged!\n\nIn these files a line could not be read; they are not "
           "counted:\n%1"
        << QByteArray("Type;Active;Counter;%\nPE;1;3;100\n\nPP;1;4;100\n\n");
    // Here the file stays in the table with its first row, and only the last line is left out. The
    // message then gives the number of lines and the file instead of listing the file among those
    // not merged.
    QTest::newRow("a file missing, a line not counted")
        << QList<QByteArray>{good + "PE;0;5;0\n", "-"} << "warning"
        << "1 files sucessfully merged!\n\n" + unopened
               + "%1\n\n1 line of %0 could not be read and is not counted."
        << QByteArray("Type;Active;Counter;%\nPE;1;3;100\n\n");
    // An export whose rows do not give its total is named as cut short.
    const QString cutShort = QStringLiteral(
        "These files are cut short (they end inside a row, or their rows do not add up to the "
        "total their shares are of) and are not counted:\n");
    // Each share points to the same total: 33 is 18.3333 % of 180, and so are 57 at 31.6667 % and
    // 42 at 23.3333 %. The rows add up to only 132, so 48 are missing even though the text ends
    // cleanly at a line end.
    const QByteArray scan = "Type;Active;Counter;%\nPE;1;33;18.3333\nPP;1;57;31.6667\n"
                            "PET;1;42;23.3333\n";
    QTest::newRow("cut at a line end")
        << QList<QByteArray>{good, scan} << "warning"
        << "1 files sucessfully merged!\n\n" + cutShort + "%1"
        << QByteArray("Type;Active;Counter;%\nPE;1;3;100\n\n");
    // The added piece ends inside its row, before the share. The file is reported once among those
    // cut short, after the group that could not be opened.
    QTest::newRow("cut mid-line, and a file missing")
        << QList<QByteArray>{"-", scan + "PS;1;4", good} << "warning"
        << "1 files sucessfully merged!\n\n" + unopened + "%0\n\n" + cutShort + "%1"
        << QByteArray("Type;Active;Counter;%\nPE;1;3;100\n\n");
    // With "PS;1;48" the counts do reach 180, but that row has no share and so is not complete.
    // Both files drop out, and no table is written.
    QTest::newRow("only cut exports")
        << QList<QByteArray>{scan + "PS;1;48", scan} << "warning" << cutShort + "%0\n%1"
        << QByteArray("-");
    // A batch's summary of the two exports beside them.
    QTest::newRow("a table of several measurements")
        << QList<QByteArray>{good, other, good + "\n" + other.mid(other.indexOf('\n') + 1) + "\n"}
        << "warning"
        << "2 files sucessfully merged!\n\nThese files hold the tables of several measurements "
           "(a batch summary or an earlier collection) and were not merged:\n%2"
        << QByteArray("Type;Active;Counter;%\nPE;1;3;100\n\nPP;1;4;100\n\n");
    // A header the options leave out and a line of blanks are not reported.
    QTest::newRow("nothing left unread")
        << QList<QByteArray>{good, "Type,Active,Counter,%\nPP;1;4;100\n  \n"} << "information"
        << "2 files sucessfully merged!"
        << QByteArray("Type;Active;Counter;%\nPE;1;3;100\n\nPP;1;4;100\n\n");
}

void TestCsvCollectionDlg::filesLeftOutAreNamed()
{
    QFETCH(QList<QByteArray>, inputs);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QByteArray, table);
    ScriptedUi ui;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList files;
    // Writes the inputs as in-0.csv, in-1.csv and so on. For "-" the path is listed but no file is
    // made, which gives an input that cannot be opened.
    for (int i = 0; i < inputs.size(); ++i) {
        files << dir.filePath(QStringLiteral("in-%1.csv").arg(i));
        if (inputs.at(i) != "-")
            QVERIFY(testutil::WriteFile(files.last(), inputs.at(i)));
        // arg replaces the %1 inside "%%1" and leaves the first sign, so i = 0 looks for "%0".
        // Each mark in the expected text becomes the path of that file in the form the messages
        // use.
        text.replace(QStringLiteral("%%1").arg(i), QDir::toNativeSeparators(files.last()));
    }
    const QString dst = dir.filePath(QStringLiteral("out.csv"));
    CCreateCsvCollectionTableDlg dlg;
    dlg.Form()->listCollection->addItems(files);
    dlg.Form()->editDstFile->setText(dst);
    // The box is unticked in the form, and the expected tables carry the Active column.
    dlg.Form()->checkIncActiveCol->setChecked(true);
    dlg.Form()->btnCollect->click();
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions[0].kind, kind);
    QCOMPARE(ui.questions[0].text, text);
    // As the batch run merges: quiet.
    dlg.MergeFiles(files, dst, true, true, true, true);
    QCOMPARE(ui.questions.size(), 1);
    if (table == "-") {
        QVERIFY(!QFile::exists(dst));
        // Holds after both merges: when no file is left, neither the table nor the statistics file
        // is created.
        QVERIFY(!QFile::exists(CCsvMerge::StatsPath(dst)));
    } else {
        QCOMPARE(testutil::ReadFile(dst), table);
    }
}

// Collect replaces the destination and its statistics file only when the
// operator agreed: the chooser asked about the file it handed over, one
// question names every other file that is there, and No writes neither.
void TestCsvCollectionDlg::replacingAsksOnce_data()
{
    QTest::addColumn<bool>("tableThere");
    QTest::addColumn<bool>("statsThere");
    QTest::addColumn<bool>("chosen");       // through the destination chooser, else remembered
    // As soon as the statistics file is in the way the question names each file that is there, the
    // table too, even when the chooser has just returned it. A chosen table alone is not asked
    // about again, which is the last row.
    QTest::addColumn<QStringList>("named"); // "table", "stats"; none: not asked
    QTest::addColumn<int>("answer");

    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    const QStringList none;
    const QStringList stats{"stats"};
    const QStringList both{"table", "stats"};
    // An answer of 0 goes with the rows that expect no question; it is not put in the queue.
    QTest::newRow("new destination, no statistics file") << false << false << false << none << 0;
    QTest::newRow("statistics file there, No") << false << true << false << stats << no;
    QTest::newRow("statistics file there, Yes") << false << true << false << stats << yes;
    QTest::newRow("both there, No") << true << true << false << both << no;
    QTest::newRow("both there, Yes") << true << true << false << both << yes;
    QTest::newRow("remembered destination there, No")
        << true << false << false << QStringList{"table"} << no;
    QTest::newRow("chosen new destination, statistics file there, No")
        << false << true << true << stats << no;
    QTest::newRow("chosen destination, statistics file there, No")
        << true << true << true << both << no;
    QTest::newRow("chosen destination, statistics file there, Yes")
        << true << true << true << both << yes;
    QTest::newRow("chosen destination there, no statistics file")
        << true << false << true << none << 0;
}

void TestCsvCollectionDlg::replacingAsksOnce()
{
    QFETCH(bool, tableThere);
    QFETCH(bool, statsThere);
    QFETCH(bool, chosen);
    QFETCH(QStringList, named);
    QFETCH(int, answer);
    ScriptedUi ui;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList inputs = TwoInputs(dir);
    const QString table = dir.filePath(QStringLiteral("lab.csv"));
    const QString stats = dir.filePath(QStringLiteral("lab-stats.csv"));
    // Neither text is one the merge would write, so a file that was replaced, even in part, cannot
    // pass for the operator's own.
    const QByteArray ownTable = "the operator's table\n";
    const QByteArray ownStats = "Type;Note\r\nPE;counted again by hand\r\n";
    if (tableThere)
        QVERIFY(testutil::WriteFile(table, ownTable));
    if (statsThere)
        QVERIFY(testutil::WriteFile(stats, ownStats));

    CCreateCsvCollectionTableDlg dlg;
    Ui::CCreateCsvCollectionTableDlg *f = dlg.Form();
    f->listCollection->addItems(inputs);
    f->checkIncActiveCol->setChecked(true);
    // The two ways a destination gets into the field: picked in the chooser, which counts as
    // agreement for that file, or set as text, as a remembered one is, with no agreement yet.
    if (chosen) {
        ui.files.enqueue({table});
        f->btnBrowsDestination->click();
        QCOMPARE(f->editDstFile->text(), table);
    } else {
        f->editDstFile->setText(table);
    }
    // The chooser adds a question of its own when it was used. Counting from here leaves only what
    // Collect asked.
    const int before = ui.questions.size();
    if (!named.isEmpty())
        ui.buttons.enqueue(answer);
    f->btnCollect->click();
    const QList<ScriptedUi::Question> asked = ui.questions.mid(before);
    QVERIFY(!asked.isEmpty());

    if (!named.isEmpty()) {
        QStringList paths;
        // The order in named is the order in the text: the table first, then its statistics file.
        for (const QString &which : named)
            paths << QDir::toNativeSeparators(which == QLatin1String("table") ? table : stats);
        const QString text =
            paths.size() == 1
                ? QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(paths[0])
                : QStringLiteral("%1 and %2 already exist.\nDo you want to replace them?")
                      .arg(paths[0], paths[1]);
        const ScriptedUi::Question &q = asked.first();
        QCOMPARE(q.kind, QStringLiteral("warning"));
        QCOMPARE(q.title, QStringLiteral("Destination file"));
        QCOMPARE(q.text, text);
        QCOMPARE(q.buttons, int(QMessageBox::Yes | QMessageBox::No));
        // No is the default, so confirming the box without reading it keeps the files.
        QCOMPARE(q.defaultButton, int(QMessageBox::No));
    }

    if (!named.isEmpty() && answer != QMessageBox::Yes) {
        // Declined: neither file written, the operator's files as they were.
        QCOMPARE(asked.size(), 1);
        // A file that was not there must not appear either, so existence is compared with the
        // state at the start and not just checked.
        QCOMPARE(QFile::exists(table), tableThere);
        QCOMPARE(QFile::exists(stats), statsThere);
        if (tableThere)
            QCOMPARE(testutil::ReadFile(table), ownTable);
        if (statsThere)
            QCOMPARE(testutil::ReadFile(stats), ownStats);
        // Declining stops the whole merge and not only the writing: the model has taken in no
        // figures.
        QVERIFY(dlg.Model()->Percents().isEmpty());
        // Not remembered: the next Collect asks again.
        f->btnCollect->click();
        // One question from each of the two attempts and no merge message. No answer was queued
        // for the second one, and the statistics file is still as it was.
        QCOMPARE(ui.questions.size(), before + 2);
        QCOMPARE(ui.questions.last().text, asked.first().text);
        QCOMPARE(testutil::ReadFile(stats), statsThere ? ownStats : QByteArray());
        return;
    }

    // When a question was due it comes first and the merge message second; otherwise the message
    // is alone.
    QCOMPARE(asked.size(), named.isEmpty() ? 1 : 2);
    QCOMPARE(asked.last().text, QStringLiteral("2 files sucessfully merged!"));
    QCOMPARE(testutil::ReadFile(table),
             QByteArray("Type;Active;Counter;%\nPE;1;3;75\nPP;1;1;25\n\nPE;1;4;100\n\n"));
    QVERIFY(testutil::ReadFile(stats).startsWith("Type;Active;CounterSum;AverageSum;"));
    // The dialog's own files: collecting again replaces them without a question.
    QVERIFY(testutil::WriteFile(inputs.at(1), "Type;Active;Counter;%\nPS;1;2;100\n"));
    f->btnCollect->click();
    // Exactly one more than before, the merge message. No answer was queued, so a question here
    // would raise the count.
    QCOMPARE(ui.questions.size(), before + asked.size() + 1);
    QCOMPARE(ui.questions.last().kind, QStringLiteral("information"));
    QVERIFY(testutil::ReadFile(table).endsWith("PS;1;2;100\n\n"));
    QVERIFY(testutil::ReadFile(stats).contains("\nPS;1;"));
}

// "c.csv.d.csv" and "c.d.csv" share "c.d-stats.csv": what the dialog wrote
// for the one is no file of its own for the other, and is asked about.
void TestCsvCollectionDlg::statisticsFileOfAnotherTable_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("No") << int(QMessageBox::No);
    QTest::newRow("Yes") << int(QMessageBox::Yes);
}

void TestCsvCollectionDlg::statisticsFileOfAnotherTable()
{
    QFETCH(int, answer);
    ScriptedUi ui;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList inputs = TwoInputs(dir);
    // The statistics name drops each ".csv" from the table's name before adding its own ending,
    // which is how two different tables arrive at one statistics file.
    const QString first = dir.filePath(QStringLiteral("c.csv.d.csv"));
    const QString second = dir.filePath(QStringLiteral("c.d.csv"));
    const QString stats = dir.filePath(QStringLiteral("c.d-stats.csv"));
    QCOMPARE(CCsvMerge::StatsPath(second), stats);

    CCreateCsvCollectionTableDlg dlg;
    Ui::CCreateCsvCollectionTableDlg *f = dlg.Form();
    f->listCollection->addItems(inputs);
    f->editDstFile->setText(first);
    f->btnCollect->click();
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions.last().kind, QStringLiteral("information"));
    const QByteArray firstStats = testutil::ReadFile(stats);
    // PE is 3 + 4 = 7 over the two inputs, the mark that tells the first table's statistics from
    // those written later.
    QVERIFY(firstStats.contains("\nPE;1;7;"));

    // With PS in place of the second PE the next statistics differ from the first, so it can be
    // read from the file which merge wrote it.
    QVERIFY(testutil::WriteFile(inputs.at(1), "Type;Active;Counter;%\nPS;1;2;100\n"));
    f->editDstFile->setText(second);
    ui.buttons.enqueue(answer);
    f->btnCollect->click();
    // The first message is already there. No adds only the question, Yes adds the question and the
    // message of the new merge.
    QCOMPARE(ui.questions.size(), answer == QMessageBox::Yes ? 3 : 2);
    QCOMPARE(ui.questions[1].kind, QStringLiteral("warning"));
    QCOMPARE(ui.questions[1].text, QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                       .arg(QDir::toNativeSeparators(stats)));
    if (answer != QMessageBox::Yes) {
        // The second table is free to be written, yet it is not created: the answer covers the
        // pair, so no table is left beside statistics that belong to another.
        QVERIFY(!QFile::exists(second));
        QCOMPARE(testutil::ReadFile(stats), firstStats);
        return;
    }
    QVERIFY(testutil::ReadFile(stats).contains("\nPS;1;2;"));
    // Now this table's own: collecting into it again asks nothing, and the
    // first table's statistics are asked about when it comes back.
    f->btnCollect->click();
    QCOMPARE(ui.questions.size(), 4);
    QCOMPARE(ui.questions.last().kind, QStringLiteral("information"));
    // Back to the first table, whose statistics file now holds the second one's figures. The
    // question names the table as well, although this dialog wrote it earlier: what counts is the
    // pair written last.
    f->editDstFile->setText(first);
    ui.buttons.enqueue(QMessageBox::No);
    f->btnCollect->click();
    QCOMPARE(ui.questions.size(), 5);
    QVERIFY(ui.questions.last().text.startsWith(QDir::toNativeSeparators(first)));
    QVERIFY(ui.questions.last().text.contains(QDir::toNativeSeparators(stats)));
}

void TestCsvCollectionDlg::showStatistics()
{
    CCollectionConf c;
    QVERIFY(c.conf->SetSetting(EKey::LogoPath, QStringLiteral("/logos/ours.png")));
    ScriptedUi ui;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString dst = dir.filePath(QStringLiteral("out.csv"));
    {
        CCreateCsvCollectionTableDlg dlg(nullptr, c.conf.get());
        // The dialog may have filled its list from the configuration, so the list is emptied
        // before the two inputs go in.
        dlg.Form()->listCollection->clear();
        dlg.Form()->listCollection->addItems(TwoInputs(dir));
        dlg.Form()->editDstFile->setText(dst);
        // The window is made on first use; until then the accessor gives null.
        QVERIFY(!dlg.StatisticWindow());

        // The selection changed since the last merge: it collects first.
        dlg.Form()->btnShowStats->click();
        QCOMPARE(ui.questions.size(), 1);
        QCOMPARE(ui.questions[0].text, QStringLiteral("2 files sucessfully merged!"));
        QVERIFY(QFile::exists(CCsvMerge::StatsPath(dst)));
        CStatisticWindow *w = dlg.StatisticWindow();
        QVERIFY(w);
        // The dialog is the parent and so deletes the window with itself. The two share one model,
        // so a new merge shows in the window without handing anything over.
        QCOMPARE(w->parent(), &dlg);
        QCOMPARE(w->Model(), dlg.Model());
        QVERIFY(w->isVisible());
        QVERIFY(!w->isModal());
        QCOMPARE(w->logoPath, QStringLiteral("/logos/ours.png"));
        QCOMPARE(dlg.Model()->rowCount(), 2);
        QCOMPARE(dlg.Model()->Sums().value(QStringLiteral("PE")).sum, 7.0);

        // Nothing changed since: shown again without collecting.
        QVERIFY(c.conf->SetSetting(EKey::LogoPath, QString()));
        QVERIFY(QFile::remove(dst));
        dlg.Form()->btnShowStats->click();
        QCOMPARE(ui.questions.size(), 1);
        QVERIFY(!QFile::exists(dst));
        // The same window is used again, so a pointer taken earlier stays good while the dialog
        // lives.
        QCOMPARE(dlg.StatisticWindow(), w);
        QVERIFY(w->logoPath.isEmpty());
    }
    {
        // The operator keeps the statistics file there: nothing is collected,
        // and no statistics pass for the selection's.
        const QByteArray own("the operator's own\n");
        // The table was removed above, so this statistics file is the only one in the way. The
        // dialog is a new one and has not written it, which is why it has to ask.
        QVERIFY(testutil::WriteFile(CCsvMerge::StatsPath(dst), own));
        CCreateCsvCollectionTableDlg dlg(nullptr, c.conf.get());
        dlg.Form()->listCollection->clear();
        dlg.Form()->listCollection->addItems(TwoInputs(dir));
        dlg.Form()->editDstFile->setText(dst);
        ui.buttons.enqueue(QMessageBox::No);
        dlg.Form()->btnShowStats->click();
        // The count runs over both dialogs: one message from the first and this question. A merge
        // message would have made it 3.
        QCOMPARE(ui.questions.size(), 2);
        QCOMPARE(ui.questions[1].kind, QStringLiteral("warning"));
        QVERIFY(!dlg.StatisticWindow());
        QVERIFY(!QFile::exists(dst));
        QVERIFY(testutil::ReadFile(CCsvMerge::StatsPath(dst)) == own);
    }
}

void TestCsvCollectionDlg::factorsStoredWhenTheDialogEnds_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::newRow("accepted") << true;
    QTest::newRow("cancelled") << false;
}

// The statistics window goes with the dialog: a factor changed in it is
// stored in the chosen template's file as when the window is closed.
void TestCsvCollectionDlg::factorsStoredWhenTheDialogEnds()
{
    // Both ways of ending the dialog are tried, because accept and reject are separate calls and a
    // factor must not be lost in either.
    QFETCH(bool, accepted);
    CCollectionConf c;
    ScriptedUi ui;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("templates"));
    QVERIFY(QDir().mkpath(folder));
    // The same map for both files, differing only in the factor for PE. The light distance is
    // there as a setting the dialog does not touch and that must survive the rewriting of the
    // file.
    const auto templateMap = [](double pe) {
        QSettings::SettingsMap map;
        SetSettingsValue(map, QStringLiteral("light_distance"), 60);
        SetSettingsValue(map, QStringLiteral("correction/correction_0/material"),
                         QStringLiteral("PE"));
        SetSettingsValue(map, QStringLiteral("correction/correction_0/correct"), pe);
        SetSettingsValue(map, QStringLiteral("correction/count"), 1);
        return map;
    };
    const QString file = folder + QStringLiteral("/Y.xml");
    const QString expected = dir.filePath(QStringLiteral("expected.xml"));
    QVERIFY(SaveXmlSettings(templateMap(2.0), file, nullptr));
    // Saved by the same function with the factor already changed, so the template's file can be
    // compared byte by byte, other keys and layout included.
    QVERIFY(SaveXmlSettings(templateMap(2.5), expected, nullptr));
    CMeasurementTemplate record;
    // Filled only after Y.xml was written, so that the template is in the folder when it is
    // searched.
    record.FillTemplateList(folder, nullptr, {});
    // The configuration holds only a pointer to this local record, and the dialog is declared
    // after it and so is gone before it. The last line of the test takes the pointer back because
    // the configuration outlives the record.
    c.conf->currentTemplate = &record;

    CCreateCsvCollectionTableDlg dlg(nullptr, c.conf.get());
    dlg.Form()->listCollection->clear();
    dlg.Form()->listCollection->addItems(TwoInputs(dir));
    dlg.Form()->editDstFile->setText(dir.filePath(QStringLiteral("out.csv")));
    dlg.show();
    dlg.Form()->btnShowStats->click();
    CStatisticWindow *w = dlg.StatisticWindow();
    QVERIFY(w && w->isVisible());
    // Choosing the template brings its factors into the model: the 2.0 checked below is the value
    // stored in Y.xml, while a merge alone knows no factor.
    w->Form()->lstTemplates->setCurrentText(QStringLiteral("Y"));
    CBatchResultCol *model = dlg.Model();
    QCOMPARE(model->TypeAt(0), QStringLiteral("PE"));
    QCOMPARE(model->Correction(QStringLiteral("PE")), 2.0);
    // Edits the cell as the table view would. 2.5 is the factor in the expected file, and the
    // dialog is ended right after, with no closing of the window in between.
    QVERIFY(model->setData(model->index(0, CBatchResultCol::ColCorrection), 2.5, Qt::EditRole));
    if (accepted)
        dlg.accept();
    else
        dlg.reject();
    // The window is not modal and has no one to close it here, so it must go with the dialog; the
    // file is read only afterwards.
    QVERIFY(!w->isVisible());
    QCOMPARE(testutil::ReadFile(file), testutil::ReadFile(expected));
    QCOMPARE(ui.questions.size(), 1); // the merge's confirmation
    c.conf->currentTemplate = nullptr;
}

#include "tst_csvcollectiondlg.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestCsvCollectionDlg)
