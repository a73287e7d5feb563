// The window's statistics window and measurement collection: the logo and
// the detector the statistics window gets, and the collection dialog's two
// folders read from and stored back into "conf.xml".
#include "batch/batchresultcol.h"
#include "batch/csvcollectiondlg.h"
#include "batch/statisticwindow.h"
#include "tests/app/mainwindowfixture.h"
#include "tests/app/recomputefixture.h"
#include "tests/support/testutil.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// The template editor confirmed as the operator does, under the name it
// offers.
int ConfirmTemplate(QDialog *d)
{
    auto *box = d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    if (!box)
        return int(QDialog::Rejected);
    box->button(QDialogButtonBox::Ok)->click();
    return d->result();
}

QStringList Items(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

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
    void collection_data();
    void collection();
};

void TestMainWindowStatistics::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
}

void TestMainWindowStatistics::showStatistics()
{
    MainWindowFixture f;
    QVERIFY(f.StoreConf({{QStringLiteral("logo_path"), QStringLiteral("/logos/ours.png")}}));
    MainWindow &w = f.Make();
    QVERIFY(!w.Statistics().isVisible());
    w.Form()->actionShow_Measurement_Statistic->trigger();
    QVERIFY(w.Statistics().isVisible());
    QCOMPARE(w.Statistics().logoPath, QStringLiteral("/logos/ours.png"));
    QCOMPARE(w.Statistics().parentWidget(), static_cast<QWidget *>(&w));
    QCOMPARE(f.ui.questions.size(), 0);
}

void TestMainWindowStatistics::statisticsFollowTheDetector()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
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
    auto *choice = w.Statistics().findChild<QComboBox *>(QStringLiteral("lstTemplates"));
    QVERIFY(choice);
    f.ui.dialogs.enqueue(ConfirmTemplate);
    w.Form()->actionAdd_Measurement_Template->trigger();
    QCOMPARE(w.TemplateCombo()->currentText(), QStringLiteral("Template_1"));
    // Two batch jobs' results.
    w.BatchResults().AddValue(QStringLiteral("PP"), 3, true);
    w.BatchResults().Recalculate();
    w.Statistics().SetModel(&w.BatchResults());
    w.Statistics().SetModel(&w.BatchResults());

    w.Form()->actionShow_Measurement_Statistic->trigger();
    QCOMPARE(Items(choice),
             QStringList({QString(), QStringLiteral("Default"), QStringLiteral("Template_1")}));
    choice->setCurrentIndex(2);
    w.Statistics().close();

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
    QVERIFY(results.setData(results.index(0, CBatchResultCol::ColCorrection), 4.0, Qt::EditRole));
    const QString file = MainWindow::TemplateFolder() + QStringLiteral("/Template_1.xml");
    const QByteArray held = testutil::ReadFile(file);
    QVERIFY(!held.isEmpty());

    w.ProcessPackage(DevicePackage::StartMeasurePackage(recompute::kArea, true), recompute::kDevice,
                     false);
    QVERIFY(w.MeasuringOnDevice());
    const int asked = f.ui.questions.size();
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
    QVERIFY(w.TemplateRecord().LoadCorrections(QStringLiteral("Template_1"), stored));
    QVERIFY(!stored.contains(QStringLiteral("PP")));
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
    QVERIFY(f.StoreConf({{QStringLiteral("last_export_src_folder"), QStringLiteral("/in")},
                         {QStringLiteral("last_export_dst_folder"), QStringLiteral("/out")}}));
    MainWindow &w = f.Make();
    QStringList started;
    f.ui.dialogs.enqueue([&](QDialog *d) {
        auto *dlg = qobject_cast<CCreateCsvCollectionTableDlg *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        started << dlg->SourceFolder() << dlg->DestinationFolder()
                << (dlg->parentWidget() == &w ? "window" : "other");
        dlg->SetSourceFolder(QStringLiteral("/in2"));
        dlg->SetDestinationFolder(QStringLiteral("/out2"));
        return int(accepted ? QDialog::Accepted : QDialog::Rejected);
    });
    w.Form()->actionCreate_Measurement_Collection->trigger();
    QCOMPARE(started, QStringList({"/in", "/out", "window"}));
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_export_src_folder")).toString(),
             accepted ? QStringLiteral("/in2") : QStringLiteral("/in"));
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_export_dst_folder")).toString(),
             accepted ? QStringLiteral("/out2") : QStringLiteral("/out"));
}

#include "tst_mainwindowstatistics.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowStatistics)
