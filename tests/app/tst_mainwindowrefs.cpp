// The reference-spectrum controls of the window: the thresholds at their
// bounds, the group editor's ending (lists stored, samples reloaded) with
// names that are no XML names, and the user-sample chooser.
#include "core/settingskeys.h"
#include "core/spectrumfile.h"
#include "dialogs/editplsgroupsdlg.h"
#include "dialogs/fileopendlg.h"
#include "tests/app/mainwindowfixture.h"
#include "ui_mainwindow.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

const QString kAll = QStringLiteral("ALL SAMPLES");

void WriteSample(const QString &name, float level)
{
    const QString folder = MainWindowFixture::DataDir() + QStringLiteral("/spectra/");
    QVERIFY(QDir().mkpath(folder));
    CSpectrum s;
    for (int i = 0; i < s.PixelCount(); ++i) {
        s.raw.Set(i, 1000u);
        s.normalized.Set(i, level);
    }
    QVERIFY(WriteSpcFile(folder + name, &s));
}

QString Text(const QVariant &v)
{
    return v.toString();
}

} // namespace

class TestMainWindowRefs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void thresholds_data();
    void thresholds();
    void groupEditorCancelled();
    void groupEditorAccepted();
    void deleteSamplesChooser();
};

void TestMainWindowRefs::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
}

void TestMainWindowRefs::thresholds_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("value");
    QTest::newRow("default, quality up") << QVariant() << "btnHqInc"
                                         << "HitQ\n90%" << 91;
    QTest::newRow("quality up at 100") << QVariant(100) << "btnHqInc"
                                       << "HitQ\n100%" << 100;
    QTest::newRow("quality down at 0") << QVariant(0) << "btnHqDec"
                                       << "HitQ\n0%" << 0;
    QTest::newRow("stored above range") << QVariant(150) << "btnHqDec"
                                        << "HitQ\n150%" << 100;
    QTest::newRow("default, difference down") << QVariant() << "btnHdDec"
                                              << "HitD\n10%" << 9;
    QTest::newRow("difference up at 100") << QVariant(100) << "btnHdInc"
                                          << "HitD\n100%" << 100;
    QTest::newRow("difference down at 0") << QVariant(0) << "btnHdDec"
                                          << "HitD\n0%" << 0;
}

void TestMainWindowRefs::thresholds()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, button);
    QFETCH(QString, initial);
    QFETCH(int, value);
    const bool quality = button.startsWith(QLatin1String("btnHq"));
    const QString key =
        quality ? QStringLiteral("pls/hitquality") : QStringLiteral("pls/hitdifference");
    MainWindowFixture f;
    QVariantMap values{{QStringLiteral("other/setting"), QStringLiteral("kept")}};
    if (stored.isValid())
        values.insert(key, stored);
    QVERIFY(f.StoreConf(values));
    MainWindow &w = f.Make();
    QLabel *label = quality ? w.Form()->lblHitQuality : w.Form()->lblHitDiff;
    QCOMPARE(label->text(), initial);

    w.findChild<QPushButton *>(button)->click();

    QCOMPARE(label->text(), QString::fromLatin1(quality ? "HitQ\n%1%" : "HitD\n%1%").arg(value));
    QCOMPARE(quality ? w.PlsDetector().hitQuality : w.PlsDetector().hitDifference, value);
    QCOMPARE(Text(MainWindowFixture::Stored(key)), QString::number(value));
    QCOMPARE(Text(MainWindowFixture::Stored(QStringLiteral("other/setting"))),
             QStringLiteral("kept"));
}

void TestMainWindowRefs::groupEditorCancelled()
{
    MainWindowFixture f;
    WriteSample(QStringLiteral("a.SPC"), 0.5f);
    WriteSample(QStringLiteral("b.SPC"), 0.25f);
    QVERIFY(f.StoreConf({{QStringLiteral("pls/cur_group/v_0"), kAll}}));
    MainWindow &w = f.Make();
    QCOMPARE(w.PlsDetector().ReferenceCount(), 2);
    QStringList offered;
    f.ui.dialogs.enqueue([&](QDialog *d) {
        auto *dlg = static_cast<CEditPlsGroupsDlg *>(d);
        offered = dlg->Groups();
        // Member mode loads a single group into the detector meanwhile.
        w.PlsDetector().ClearGroup();
        dlg->GroupButtons().at(0)->click();
        d->reject();
        return d->result();
    });

    w.Form()->btnPlsGrp->click();

    QCOMPARE(f.ui.questions.value(0).title, QStringLiteral("CEditPlsGroupsDlg"));
    QCOMPARE(offered, QStringList{kAll});
    // The samples of the groups in use, as before the editor opened: the
    // one group member mode loaded is not left in the detector.
    QCOMPARE(w.PlsDetector().ReferenceCount(), 2);
    QCOMPARE(w.PlsCurrentGroups(), QStringList{kAll});
    const auto stored = MainWindowFixture::StoredConf();
    QCOMPARE(Text(stored.value(QStringLiteral("pls/grp_list/v_0"))), kAll);
    QCOMPARE(Text(stored.value(QStringLiteral("pls/cur_group/v_0"))), kAll);
}

void TestMainWindowRefs::groupEditorAccepted()
{
    MainWindowFixture f;
    WriteSample(QStringLiteral("a.SPC"), 0.5f);
    WriteSample(QString::fromUtf8("Проба.SPC"), 0.25f);
    const QString russian = QString::fromUtf8("Группа");
    QVERIFY(f.StoreConf({{QStringLiteral("other/setting"), QStringLiteral("kept")},
                         {QStringLiteral("pls/grp_list/v_0"), kAll},
                         {QStringLiteral("pls/grp_list/v_1"), QStringLiteral("01")},
                         {QStringLiteral("pls/grp_list/v_2"), QStringLiteral("Dev 1")},
                         {QStringLiteral("pls/grp_list/v_3"), russian},
                         {UserGroupSampleKey(QStringLiteral("Dev 1"), 0), QStringLiteral("a.SPC")},
                         {UserGroupSampleKey(russian, 0), QString::fromUtf8("Проба.SPC")},
                         {QStringLiteral("pls/cur_group/v_0"), kAll}}));
    MainWindow &w = f.Make();
    QCOMPARE(w.PlsDetector().ReferenceCount(), 2);
    f.ui.dialogs.enqueue([](QDialog *d) {
        auto *dlg = static_cast<CEditPlsGroupsDlg *>(d);
        for (int i : {0, 2, 3}) // ALL SAMPLES off, "Dev 1" and the third on
            dlg->GroupButtons().at(i)->click();
        d->accept();
        return d->result();
    });

    w.Form()->btnPlsGrp->click();

    QCOMPARE(w.PlsCurrentGroups(), (QStringList{"Dev 1", russian}));
    QCOMPARE(w.PlsDetector().SampleList(), (QStringList{"a.SPC", QString::fromUtf8("Проба.SPC")}));
    QCOMPARE(w.PlsDetector().ReferenceCount(), 2);
    // Read back from the file.
    const auto stored = MainWindowFixture::StoredConf();
    QCOMPARE(Text(stored.value(QStringLiteral("other/setting"))), QStringLiteral("kept"));
    QCOMPARE(Text(stored.value(QStringLiteral("pls/cur_group/v_0"))), QStringLiteral("Dev 1"));
    QCOMPARE(Text(stored.value(QStringLiteral("pls/cur_group/v_1"))), russian);
    QVERIFY(!stored.contains(QStringLiteral("pls/cur_group/v_2")));
    QCOMPARE(Text(stored.value(QStringLiteral("pls/grp_list/v_3"))), russian);
    QCOMPARE(Text(stored.value(UserGroupSampleKey(russian, 0))), QString::fromUtf8("Проба.SPC"));
}

void TestMainWindowRefs::deleteSamplesChooser()
{
    MainWindowFixture f;
    WriteSample(QStringLiteral("a.SPC"), 0.5f);
    WriteSample(QStringLiteral("b.SPC"), 0.25f);
    MainWindow &w = f.Make();
    QString title;
    bool deleteShown = true;
    f.ui.dialogs.enqueue([&](QDialog *d) {
        auto *chooser = static_cast<CFileOpenDlg *>(d);
        title = chooser->TitleLabel()->text();
        deleteShown = !d->findChild<QPushButton *>(QStringLiteral("btnDelete"))->isHidden();
        chooser->FileButtons().at(1)->click();
        d->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        return d->result();
    });

    w.Form()->actionDelete_PLS_Samples->trigger();

    QCOMPARE(f.ui.questions.value(0).title, QStringLiteral("CFileOpenDlg"));
    QCOMPARE(title, QStringLiteral("Delete User-Samples"));
    QVERIFY(!deleteShown); // mode 2
    // The chooser's selection lands in the detector's sample list; OK
    // itself removes no file.
    QVERIFY(w.PlsDetector().SampleList().contains(QStringLiteral("b.SPC")));
    QVERIFY(QFile::exists(MainWindowFixture::DataDir() + QStringLiteral("/spectra/b.SPC")));
}

#include "tst_mainwindowrefs.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowRefs)
