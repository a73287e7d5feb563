// The window's statistics window and measurement collection: the logo and
// the detector the statistics window gets, and the collection dialog's two
// folders read from and stored back into "conf.xml".
#include "batch/batchresultcol.h"
#include "batch/csvcollectiondlg.h"
#include "batch/statisticwindow.h"
#include "core/xmlsettings.h"
#include "tests/app/mainwindowfixture.h"
#include "tests/app/recomputefixture.h"
#include "tests/support/testutil.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// The template editor confirmed as the operator does, under the name it
// offers.
int ConfirmTemplate(QDialog *d)
{
    // The box is found by its object name; a dialog without one ends as rejected, so the calling
    // test fails on its own checks instead of on a null pointer.
    auto *box = d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    if (!box)
        return int(QDialog::Rejected);
    // Clicking the real button runs whatever the dialog has tied to it, so the result returned is
    // the one the dialog itself arrived at, not one forced from here.
    box->button(QDialogButtonBox::Ok)->click();
    return d->result();
}

// The template editor confirmed under the name typed.
std::function<int(QDialog *)> ConfirmTemplateAs(const QString &name)
{
    // The name is captured by value because the function is queued and runs only later, when the
    // string passed in may be gone.
    return [name](QDialog *d) {
        // Without a name field the dialog is still confirmed, under the name it offers; the
        // callers notice by checking for the template they asked for.
        if (auto *edit = d->findChild<QLineEdit *>(QStringLiteral("templateName")))
            edit->setText(name);
        return ConfirmTemplate(d);
    };
}

QString TemplateFile(const QString &name)
{
    return QDir(MainWindow::TemplateFolder()).filePath(name + QStringLiteral(".xml"));
}

QSettings::SettingsMap ReadSettingsFile(const QString &path)
{
    QSettings::SettingsMap map;
    LoadXmlSettings(map, path);
    return map;
}

// The texts come in list order with empty entries kept, so a comparison covers order, duplicates
// and the blank first entry too.
QStringList Items(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

// Holds no state of its own: each test builds a fixture and a window for itself. Qt Test finds the
// tests through the private slots and runs a test once per row of the slot with the same name and
// "_data" added.
class TestMainWindowStatistics : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void showStatistics();
    void statisticsFollowTheDetector();
    void templateChoiceOffersTheTemplatesHeld();
    void correctionsWaitForTheRun_data();
    void correctionsWaitForTheRun();
    void factorsOfAGoneTemplate_data();
    void factorsOfAGoneTemplate();
    void collection_data();
    void collection();
};

// Qt Test calls this before each test and each data row, so no row sees templates or settings left
// by the one before. The tests rely on it, for example where the first template added must be
// offered as "Template_1".
void TestMainWindowStatistics::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
}

void TestMainWindowStatistics::showStatistics()
{
    MainWindowFixture f;
    // Nothing else in the test supplies this path, so finding it in the statistics window shows
    // that it came from the stored settings.
    QVERIFY(f.StoreConf({{QStringLiteral("logo_path"), QStringLiteral("/logos/ours.png")}}));
    MainWindow &w = f.Make();
    QVERIFY(!w.Statistics().isVisible());
    w.Form()->actionShow_Measurement_Statistic->trigger();
    QVERIFY(w.Statistics().isVisible());
    QCOMPARE(w.Statistics().logoPath, QStringLiteral("/logos/ours.png"));
    // QCOMPARE needs both sides to have the same type, hence the cast to the base class.
    QCOMPARE(w.Statistics().parentWidget(), static_cast<QWidget *>(&w));
    QCOMPARE(f.ui.questions.size(), 0);
}

void TestMainWindowStatistics::statisticsFollowTheDetector()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    // Checked before any switch, so the detector the window starts with counts as well. The two
    // switches that follow would expose a pointer handed over only once.
    QCOMPARE(w.Statistics().detector, w.CurrentDetector());
    w.SetDetector(&w.PlsDetector());
    QCOMPARE(w.Statistics().detector, static_cast<CMaterialDetectorBase *>(&w.PlsDetector()));
    w.SetDetector(&w.NetworkDetector());
    QCOMPARE(w.Statistics().detector, static_cast<CMaterialDetectorBase *>(&w.NetworkDetector()));
}

// Templates made while the program runs are offered for the correction
// factors the next time the window is shown, also after batch results
// were attached to it.
void TestMainWindowStatistics::templateChoiceOffersTheTemplatesHeld()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    // This pointer is kept across both showings, so the new entries have to turn up in this same
    // combo box.
    auto *choice = w.Statistics().findChild<QComboBox *>(QStringLiteral("lstTemplates"));
    QVERIFY(choice);
    // The answer has to be queued before the action is triggered, because the dialog is opened and
    // answered within the trigger.
    f.ui.dialogs.enqueue(ConfirmTemplate);
    w.Form()->actionAdd_Measurement_Template->trigger();
    QCOMPARE(w.TemplateCombo()->currentText(), QStringLiteral("Template_1"));
    // Two batch jobs' results.
    w.BatchResults().AddValue(QStringLiteral("PP"), 3, true);
    w.BatchResults().Recalculate();
    // The same collection is attached twice on purpose: a repeated attachment must not stop the
    // template list from being brought up to date.
    w.Statistics().SetModel(&w.BatchResults());
    w.Statistics().SetModel(&w.BatchResults());

    w.Form()->actionShow_Measurement_Statistic->trigger();
    QCOMPARE(Items(choice),
             QStringList({QString(), QStringLiteral("Default"), QStringLiteral("Template_1")}));
    // Index 2 is "Template_1", after the empty entry at 0 and "Default" at 1. The choice is made
    // so that the second showing has something to preserve.
    choice->setCurrentIndex(2);
    w.Statistics().close();

    // "Template_1" is taken by now, so the name offered and confirmed here is "Template_2".
    f.ui.dialogs.enqueue(ConfirmTemplate);
    w.Form()->actionAdd_Measurement_Template->trigger();
    w.Form()->actionShow_Measurement_Statistic->trigger();
    QCOMPARE(Items(choice),
             QStringList({QString(), QStringLiteral("Default"), QStringLiteral("Template_1"),
                          QStringLiteral("Template_2")}));
    // The template in use stays chosen.
    QCOMPARE(choice->currentText(), QStringLiteral("Template_1"));
    w.Statistics().close();
}

void TestMainWindowStatistics::correctionsWaitForTheRun_data()
{
    QTest::addColumn<bool>("close"); // else another template is chosen
    QTest::newRow("window closed") << true;
    QTest::newRow("another template chosen") << false;
}

// The factors edited in the statistics window go into the chosen template's
// file when the window closes or another is chosen; a run that began
// meanwhile counts with that template, so nothing is written, with words.
void TestMainWindowStatistics::correctionsWaitForTheRun()
{
    QFETCH(bool, close);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    f.ui.dialogs.enqueue(ConfirmTemplate);
    w.Form()->actionAdd_Measurement_Template->trigger();
    QCOMPARE(w.TemplateCombo()->currentText(), QStringLiteral("Template_1"));
    CBatchResultCol &results = w.BatchResults();
    results.AddValue(QStringLiteral("PP"), 3, true);
    results.Recalculate();
    w.Statistics().SetModel(&results);
    w.Form()->actionShow_Measurement_Statistic->trigger();
    auto *choice = w.Statistics().findChild<QComboBox *>(QStringLiteral("lstTemplates"));
    QVERIFY(choice);
    choice->setCurrentText(QStringLiteral("Template_1"));
    QCOMPARE(w.Statistics().TemplateName(), QStringLiteral("Template_1"));
    // "PP" is the only material added, so row 0 is its row. The factor 4.0 now waits in the
    // results, and leaving the template is what would write it.
    QVERIFY(results.setData(results.index(0, CBatchResultCol::ColCorrection), 4.0, Qt::EditRole));
    const QString file = MainWindow::TemplateFolder() + QStringLiteral("/Template_1.xml");
    const QByteArray held = testutil::ReadFile(file);
    // An empty read here would let the later comparison pass without proving anything about the
    // template's content.
    QVERIFY(!held.isEmpty());

    // The run starts only after the factor has been edited; the other order would not test an edit
    // that is already waiting.
    w.ProcessPackage(DevicePackage::StartMeasurePackage(recompute::kArea, true), recompute::kDevice,
                     false);
    QVERIFY(w.MeasuringOnDevice());
    const int asked = f.ui.questions.size();
    // Exactly one answer is queued for the one warning expected. The checks below count the
    // questions and make sure that no answer is left over.
    f.ui.buttons.enqueue(QMessageBox::Ok);
    if (close)
        w.Statistics().close();
    else
        choice->setCurrentText(QStringLiteral("Default"));

    QCOMPARE(f.ui.questions.size(), asked + 1);
    QCOMPARE(f.ui.questions.last().kind, QStringLiteral("warning"));
    QCOMPARE(f.ui.questions.last().text,
             QStringLiteral("A measurement is running: stop it before changing the templates."));
    QCOMPARE(f.ui.Unanswered(), 0);
    QCOMPARE(testutil::ReadFile(file), held);
    QMap<QString, double> stored;
    // Looks for the factor through the window's template record as well as in the file's bytes, so
    // what the program would load is checked too.
    QVERIFY(w.TemplateRecord().LoadCorrections(QStringLiteral("Template_1"), stored));
    QVERIFY(!stored.contains(QStringLiteral("PP")));
    // Detaches the results while the fixture and its window still exist.
    w.Statistics().SetModel(nullptr);
}

void TestMainWindowStatistics::factorsOfAGoneTemplate_data()
{
    QTest::addColumn<QString>("change"); // what the tool bar does to X
    QTest::newRow("removed") << "removed";
    QTest::newRow("removed, its name taken again") << "taken again";
    QTest::newRow("renamed") << "renamed";
}

// A factor set in the statistics window for a template that is then
// removed never brings its file back, nor lands in a new template of that
// name: it is dropped with words. A rename is followed.
void TestMainWindowStatistics::factorsOfAGoneTemplate()
{
    QFETCH(QString, change);
    MainWindowFixture f;
    // The data folder was just cleared and the template is written before the window is made, so
    // the folder has to be created here.
    QVERIFY(QDir().mkpath(MainWindow::TemplateFolder()));
    QSettings::SettingsMap x;
    SetSettingsValue(x, QStringLiteral("light_distance"), 60);
    SetSettingsValue(x, QStringLiteral("correction/correction_0/material"), QStringLiteral("PE"));
    SetSettingsValue(x, QStringLiteral("correction/correction_0/correct"), 2.0);
    // The count goes with the numbered groups: one correction means that only correction_0 is
    // filled.
    SetSettingsValue(x, QStringLiteral("correction/count"), 1);
    QVERIFY(SaveXmlSettings(x, TemplateFile(QStringLiteral("X")), nullptr));
    MainWindow &w = f.Make();
    CBatchResultCol &results = w.BatchResults();
    results.AddValue(QStringLiteral("PE"), 3, true);
    results.AddValue(QStringLiteral("PP"), 2, true);
    results.Recalculate();
    w.Statistics().SetModel(&results);
    w.Form()->actionShow_Measurement_Statistic->trigger();
    auto *choice = w.Statistics().findChild<QComboBox *>(QStringLiteral("lstTemplates"));
    QVERIFY(choice);
    choice->setCurrentText(QStringLiteral("X"));
    // Shows that choosing the template brought in its stored factor, so the 2.5 set next is a real
    // change from 2.0.
    QCOMPARE(results.Correction(QStringLiteral("PE")), 2.0);
    QVERIFY(results.setData(results.index(0, CBatchResultCol::ColCorrection), 2.5, Qt::EditRole));

    // The tool bar has its own template choice, apart from the one in the statistics window; "X"
    // is chosen here so that the actions below apply to it.
    w.TemplateCombo()->setCurrentText(QStringLiteral("X"));
    QByteArray renamed;
    if (change == QLatin1String("renamed")) {
        f.ui.dialogs.enqueue(ConfirmTemplateAs(QStringLiteral("X3")));
        w.Form()->actionMeasureSettings->trigger();
        QVERIFY(QFileInfo::exists(TemplateFile(QStringLiteral("X3"))));
        // What the window adds to the renamed file: the factor set in it.
        QSettings::SettingsMap expected = ReadSettingsFile(TemplateFile(QStringLiteral("X3")));
        // The expected file is the renamed one with only this factor set to 2.5. Writing it with
        // SaveXmlSettings gives bytes that can be compared directly with the file the window
        // leaves.
        SetSettingsValue(expected, QStringLiteral("correction/correction_0/correct"), 2.5);
        // The scratch file lies beside the template folder, not in it, so it cannot be taken for a
        // template.
        const QString scratch = MainWindow::TemplateFolder() + QStringLiteral("/../expected.out");
        QVERIFY(SaveXmlSettings(expected, scratch, nullptr));
        renamed = testutil::ReadFile(scratch);
        QVERIFY(QFile::remove(scratch));
    } else {
        const int before = f.ui.questions.size();
        // Removing brings up two messages, so two answers are queued; the last must be the warning
        // that the factors were dropped.
        f.ui.buttons.enqueue(QMessageBox::Ok);
        f.ui.buttons.enqueue(QMessageBox::Ok);
        w.Form()->actionRemove_Measurement_Template->trigger();
        QVERIFY(!QFileInfo::exists(TemplateFile(QStringLiteral("X"))));
        QCOMPARE(f.ui.questions.size(), before + 2);
        QCOMPARE(f.ui.questions.last().kind, QStringLiteral("warning"));
        QCOMPARE(f.ui.questions.last().text,
                 QStringLiteral("The correction factors set for the template \"X\" in the "
                                "statistics window were not saved: the template was removed."));
    }
    QByteArray taken;
    if (change == QLatin1String("taken again")) {
        f.ui.dialogs.enqueue(ConfirmTemplateAs(QStringLiteral("X")));
        w.Form()->actionAdd_Measurement_Template->trigger();
        // Keeps the new template's bytes as they were when it was made; closing the statistics
        // window must leave them unchanged.
        taken = testutil::ReadFile(TemplateFile(QStringLiteral("X")));
        QVERIFY(!taken.isEmpty());
    }
    // Counted after the removal, whose warning has already been given: closing must not bring up a
    // second one.
    const int asked = f.ui.questions.size();
    w.Statistics().close();

    QCOMPARE(f.ui.questions.size(), asked);
    QCOMPARE(f.ui.Unanswered(), 0);
    if (change == QLatin1String("renamed")) {
        QVERIFY(!QFileInfo::exists(TemplateFile(QStringLiteral("X"))));
        QCOMPARE(testutil::ReadFile(TemplateFile(QStringLiteral("X3"))), renamed);
        QCOMPARE(choice->currentText(), QStringLiteral("X3"));
    } else if (change == QLatin1String("taken again")) {
        QCOMPARE(testutil::ReadFile(TemplateFile(QStringLiteral("X"))), taken);
        // A missing count reads as 0 through the default, so a new file passes with or without the
        // key, and fails once a factor has been written to it.
        QCOMPARE(SettingsValue(ReadSettingsFile(TemplateFile(QStringLiteral("X"))),
                               QStringLiteral("correction/count"), 0)
                     .toInt(),
                 0);
    } else {
        // "X" was the only template file, so the whole folder must be empty; this also catches a
        // file brought back under another name.
        QCOMPARE(QDir(MainWindow::TemplateFolder()).entryList(QDir::Files), QStringList());
    }
    w.Statistics().SetModel(nullptr);
}

void TestMainWindowStatistics::collection_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::newRow("accepted") << true;
    QTest::newRow("cancelled") << false;
}

// The dialog starts in the folders used last; only an accepted dialog
// stores the folders it ends in.
void TestMainWindowStatistics::collection()
{
    QFETCH(bool, accepted);
    MainWindowFixture f;
    // The two folders differ, so a mix-up of source and destination would show.
    QVERIFY(f.StoreConf({{QStringLiteral("last_export_src_folder"), QStringLiteral("/in")},
                         {QStringLiteral("last_export_dst_folder"), QStringLiteral("/out")}}));
    MainWindow &w = f.Make();
    QStringList started;
    // Capturing by reference works because the dialog is answered during the trigger below, while
    // these locals are alive. If the dialog never opens or is of another type, the list stays
    // empty and the comparison after the trigger fails.
    f.ui.dialogs.enqueue([&](QDialog *d) {
        auto *dlg = qobject_cast<CCreateCsvCollectionTableDlg *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        started << dlg->SourceFolder() << dlg->DestinationFolder()
                << (dlg->parentWidget() == &w ? "window" : "other");
        // The folders are changed in both rows, so the cancelled one shows that changes made in
        // the dialog are discarded: "/in" stays stored although the dialog ended in "/in2".
        dlg->SetSourceFolder(QStringLiteral("/in2"));
        dlg->SetDestinationFolder(QStringLiteral("/out2"));
        return int(accepted ? QDialog::Accepted : QDialog::Rejected);
    });
    w.Form()->actionCreate_Measurement_Collection->trigger();
    QCOMPARE(started, QStringList({"/in", "/out", "window"}));
    // Read back from the stored settings, not from the dialog, since the next start depends on
    // what was stored.
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_export_src_folder")).toString(),
             accepted ? QStringLiteral("/in2") : QStringLiteral("/in"));
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_export_dst_folder")).toString(),
             accepted ? QStringLiteral("/out2") : QStringLiteral("/out"));
}

#include "tst_mainwindowstatistics.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowStatistics)
