// The demo's identification set, installed in the data folder as
// `scripts/run --demo` installs it: the window loads it at start-up, puts it
// on its first net button and names and counts every plastic of a demo
// measurement, fed with the demo device's own packages.
#include "tests/app/mainwindowfixture.h"
#include "tests/support/link/demopackages.h"
#include "ui_mainwindow.h"
#include "view/infolabel.h"
#include "view/spectrumwidget.h"

#include <QTableWidget>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

const QHostAddress kDevice(QStringLiteral("127.0.0.5"));

QString NameLabel(MainWindow &w)
{
    const CInfoLabel *label = w.SpectrumView()->FindLabel(1);
    return label ? label->text : QStringLiteral("<no label>");
}

} // namespace

class TestMainWindowDemo : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(MainWindowFixture::ClearDataDir()); }
    void demoMeasurementIsIdentified();
};

void TestMainWindowDemo::demoMeasurementIsIdentified()
{
    MainWindowFixture f;
    QVERIFY(!demoset::Write(MainWindowFixture::DataDir()).isEmpty());
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();

    const CDetectorDef *current = w.NetworkDetector().CurrentDetector();
    QVERIFY(current);
    QCOMPARE(current->name, QString::fromLatin1(demoset::kDetectorName));
    QCOMPARE(ui->btnNet1->text(), QStringLiteral("Demo plastics"));
    QVERIFY(ui->btnNet1->isChecked());
    for (QPushButton *b : {ui->btnNet2, ui->btnNet3, ui->btnNet4, ui->btnNet5, ui->btnNet6})
        QVERIFY2(b->isHidden(), qPrintable(b->objectName()));

    w.ProcessPackage(demopackages::Start(2), kDevice, false);
    CSpectrum scratch;
    QStringList misnamed;
    const int points = demoset::ScanPointCount();
    for (int k = 0; k < points; ++k) {
        w.ProcessPackage(demopackages::Spectrum(k, quint32(k), scratch), kDevice, false);
        const QString expected =
            QString::fromLatin1(demoset::PlasticAt(demoset::ScanPointAt(k).material).name);
        if (NameLabel(w) != expected)
            misnamed << QStringLiteral("%1: %2 for %3").arg(k).arg(NameLabel(w), expected);
    }
    QVERIFY2(misnamed.isEmpty(), qPrintable(misnamed.join(QLatin1Char('\n'))));

    // Every plastic is counted and listed.
    w.UpdateResultView(true);
    QStringList listed;
    for (int row = 0; row < ui->resultTable->rowCount(); ++row) {
        const QTableWidgetItem *name = ui->resultTable->item(row, 1);
        const QTableWidgetItem *count = ui->resultTable->item(row, 2);
        if (name && count && count->data(Qt::DisplayRole).toUInt() > 0)
            listed << name->text();
    }
    listed.sort();
    QStringList plastics;
    for (int m = 0; m < demoset::kMaterialCount; ++m)
        plastics << QString::fromLatin1(demoset::PlasticAt(m).name);
    plastics.sort();
    QCOMPARE(listed, plastics);
}

#include "tst_mainwindowdemo.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowDemo)
