// The tool and option dialogs of the window's menus: the application
// settings, the spectrum matrix, the minimum NIR value and the about box,
// each opened from its action, with what it stores in "conf.xml".
#include "dialogs/aboutdialog.h"
#include "dialogs/appsettingsdlg.h"
#include "dialogs/desktooldlgspecmatrix.h"
#include "dialogs/setminimumnirdlg.h"
#include "tests/app/mainwindowfixture.h"
#include "tests/support/testutil.h"
#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// A child of a dialog by its object name; the dialogs' forms belong to
// another library, so their generated headers are not at hand here.
template<typename T>
T *Child(QDialog *d, const char *name)
{
    // Matches on both type and object name, so a widget that was renamed or changed to an
    // unrelated class counts as missing. The test program then stops with the name, and callers
    // can use the pointer unchecked.
    T *w = d->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no %s", name);
    return w;
}

// The dialog's box has to hold the standard button asked for: button() gives null for one it
// lacks, and callers click the result directly.
QAbstractButton *BoxButton(QDialog *d, QDialogButtonBox::StandardButton which)
{
    return Child<QDialogButtonBox>(d, "buttonBox")->button(which);
}

} // namespace

// Each test queues a lambda that plays the user, then triggers the menu action, which runs that
// lambda on the opened dialog. The lambdas write into locals of the test, and the comparisons
// after the trigger read them. A dialog of another class is rejected untouched, so the locals keep
// their initial values and the comparisons fail.
class TestMainWindowTools : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void applicationSettings_data();
    void applicationSettings();
    void spectraTable_data();
    void spectraTable();
    void minimumNir_data();
    void minimumNir();
    void about_data();
    void about();
};

// QtTest runs this before every data row, so what an "ok" row stored can't reach the row after it.
// If clearing fails, the row is not run.
void TestMainWindowTools::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
}

void TestMainWindowTools::applicationSettings_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("ok stores") << true;
    QTest::newRow("cancel stores nothing") << false;
}

void TestMainWindowTools::applicationSettings()
{
    QFETCH(bool, confirm);
    MainWindowFixture f;
    // Stored before the window is made, so that the dialog has an earlier template to show and
    // cancel has a value to leave alone.
    QVERIFY(f.StoreConf({{QStringLiteral("autosave_filename"), QStringLiteral("old-{n}")}}));
    MainWindow &w = f.Make();
    const QString folder = MainWindowFixture::DataDir() + QStringLiteral("/auto");
    QVERIFY(QDir().mkpath(folder));
    QWidget *parent = nullptr;
    QString shownTemplate;
    f.ui.dialogs.enqueue([&](QDialog *d) {
        auto *dlg = qobject_cast<CAppSettingsDlg *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        parent = dlg->parentWidget();
        // Has to be read before the setText() below overwrites the same field.
        shownTemplate = Child<QLineEdit>(dlg, "editFileName")->text();
        Child<QLineEdit>(dlg, "editDestFolder")->setText(folder);
        Child<QLineEdit>(dlg, "editFileName")->setText(QStringLiteral("{d}_{n}"));
        Child<QCheckBox>(dlg, "checkAutosaveMeasurement")->setChecked(true);
        Child<QCheckBox>(dlg, "checkShowNotSavedMessage")->setChecked(false);
        // The click closes the dialog through its own button handling, and result() then passes
        // that outcome on, so the test never decides it by itself.
        BoxButton(dlg, confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        return dlg->result();
    });

    w.Form()->actionApplication_settings->trigger();

    QCOMPARE(f.ui.questions.size(), 1);
    QCOMPARE(f.ui.questions[0].kind, QStringLiteral("dialog"));
    QCOMPARE(f.ui.questions[0].title, QStringLiteral("CAppSettingsDlg"));
    QCOMPARE(parent, &w);
    QCOMPARE(shownTemplate, QStringLiteral("old-{n}"));
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("autosave_filename")).toString(),
             confirm ? QStringLiteral("{d}_{n}") : QStringLiteral("old-{n}"));
    // This key is not stored beforehand, so after a cancel it is still missing and reads as an
    // empty string. In the same way the missing flag below reads as false.
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("autosave_folder")).toString(),
             confirm ? folder : QString());
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("autosave_single_measurement")).toBool(),
             confirm);
    // The window's own autosave reads what was stored.
    QCOMPARE(w.Conf().BoolSetting(EKey::AutosaveSingleMeasurement), confirm);
}

void TestMainWindowTools::spectraTable_data()
{
    QTest::addColumn<int>("winSound");
    QTest::newRow("sound on beeps") << 1;
    QTest::newRow("sound off is silent") << 0;
}

void TestMainWindowTools::spectraTable()
{
    QFETCH(int, winSound);
    MainWindowFixture f;
    QVERIFY(f.StoreConf({{QStringLiteral("play_win_sound"), winSound}}));
    MainWindow &w = f.Make();
    QTemporaryDir root;
    // The blank and the Greek letter check that the folder's path comes through the dialog
    // unharmed.
    const QString source = root.path() + QStringLiteral("/Spektren \u03A9");
    QVERIFY(QDir().mkpath(source));
    QVERIFY(testutil::WriteFile(source + QStringLiteral("/A1.SPC"), "7\t0.500000\n3\t0.250000\n"));
    const QString target = root.path() + QStringLiteral("/m.int");
    QWidget *parent = nullptr;
    // Answers are taken in queue order, so the folder has to come before the target file, just as
    // the source button is clicked before the destination button.
    f.ui.files.enqueue({source});
    f.ui.files.enqueue({target});
    f.ui.dialogs.enqueue([&](QDialog *d) {
        auto *dlg = qobject_cast<CDeskToolDlgSpecMatrix *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        parent = dlg->parentWidget();
        Child<QAbstractButton>(dlg, "btnSelSourceFolder")->click();
        Child<QAbstractButton>(dlg, "btnSelDestFile")->click();
        Child<QAbstractButton>(dlg, "pushButton")->click();
        Child<QAbstractButton>(dlg, "btnClose")->click();
        return dlg->result();
    });
    // Counted just before the trigger, so that beeps from making the window don't matter; the
    // difference has to be 1 with the sound on and 0 with it off.
    const int beeps = f.sounds.Beeps();

    w.Form()->actionCreate_spectra_table->trigger();

    QCOMPARE(f.sounds.Beeps() - beeps, winSound);
    QCOMPARE(parent, &w);
    QStringList kinds;
    for (const ScriptedUi::Question &q : qAsConst(f.ui.questions))
        kinds << q.kind;
    // The dialog comes first although it closes last: questions are listed as they are opened, and
    // the other three come up while it is still open.
    QCOMPARE(kinds, (QStringList{QStringLiteral("dialog"), QStringLiteral("folder"),
                                 QStringLiteral("save"), QStringLiteral("information")}));
    QCOMPARE(f.ui.questions.last().text, QStringLiteral("1 Spectra sucessfully collected.\n"));
    // One row per spectrum: the second column of the file, in file order and without trailing
    // zeros, so 0.500000 becomes 0.5. The 7 and the 3 of the first column don't appear.
    QCOMPARE(testutil::ReadFile(target), QByteArray("A1.SPC\t1\t0.5\t0.25\tA1.SPC\n"));
}

void TestMainWindowTools::minimumNir_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: none stored
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QVariant>("after"); // "bandwidth_limit" in "conf.xml" afterwards
    QTest::addColumn<int>("cached");
    // With nothing stored the dialog starts at 5, and one page step of 10 makes it 15.
    QTest::newRow("fresh, ok") << QVariant() << true << 5 << QVariant(15) << 15;
    // Cancel writes no default: the key stays missing on disk while the window goes on using 5.
    QTest::newRow("fresh, cancel") << QVariant() << false << 5 << QVariant() << 5;
    QTest::newRow("stored, ok") << QVariant(30) << true << 30 << QVariant(40) << 40;
    QTest::newRow("stored, cancel") << QVariant(30) << false << 30 << QVariant(30) << 30;
}

void TestMainWindowTools::minimumNir()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, confirm);
    QFETCH(int, shown);
    QFETCH(QVariant, after);
    QFETCH(int, cached);
    MainWindowFixture f;
    if (stored.isValid())
        QVERIFY(f.StoreConf({{QStringLiteral("bandwidth_limit"), stored}}));
    MainWindow &w = f.Make();
    // None of the rows expects -1, and a true hasParent fails its check, so a dialog that was
    // never answered can't pass.
    int value = -1;
    QString label;
    bool hasParent = true;
    f.ui.dialogs.enqueue([&](QDialog *d) {
        auto *dlg = qobject_cast<QSetMinimumNirDlg *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        hasParent = dlg->parentWidget() != nullptr;
        value = dlg->Value();
        label = Child<QLabel>(dlg, "nirLabel")->text();
        // Moves the slider up by one page step, after the value and label have been read, so both
        // are the starting ones: 30 is shown, 40 is stored on ok.
        QTest::keyClick(Child<QSlider>(dlg, "nirSlider"), Qt::Key_PageUp);
        BoxButton(dlg, confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        return dlg->result();
    });

    w.Form()->actionSet_minimum_NIR_Value->trigger();

    QCOMPARE(f.ui.questions.size(), 1);
    QCOMPARE(f.ui.questions[0].title, QStringLiteral("QSetMinimumNirDlg"));
    QVERIFY(!hasParent);
    QCOMPARE(value, shown);
    QCOMPARE(label, QString::number(shown) + QLatin1Char('%'));
    const QVariant onDisk = MainWindowFixture::Stored(QStringLiteral("bandwidth_limit"));
    // Compared before the number, because a missing key would read as 0 through toInt().
    QCOMPARE(onDisk.isValid(), after.isValid());
    if (after.isValid())
        QCOMPARE(onDisk.toInt(), after.toInt());
    QCOMPARE(w.Conf().BandwidthLimit(), cached);
}

void TestMainWindowTools::about_data()
{
    // Files of the application folder describe this computer, not the
    // device: neither the version nor the device pane takes them.
    QTest::addColumn<bool>("withFiles");
    QTest::newRow("bare application folder") << false;
    QTest::newRow("version and model files") << true;
}

void TestMainWindowTools::about()
{
    QFETCH(bool, withFiles);
    MainWindowFixture f;
    // Written before the window is made, so the files are already there whenever it or the dialog
    // might look for them.
    if (withFiles) {
        QVERIFY(testutil::WriteFile(f.AppDir() + QStringLiteral("/version.info"), "build 42\n"));
        QVERIFY(testutil::WriteFile(f.AppDir() + QStringLiteral("/modelno"), "12\n"));
    }
    MainWindow &w = f.Make();
    QString version;
    QString device;
    bool hasParent = true;
    f.ui.dialogs.enqueue([&](QDialog *d) {
        auto *dlg = qobject_cast<CAboutDialog *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        hasParent = dlg->parentWidget() != nullptr;
        version = Child<QLabel>(dlg, "lblVersion")->text();
        device = Child<QPlainTextEdit>(dlg, "editDevinfo")->toPlainText();
        Child<QAbstractButton>(dlg, "btnClose")->click();
        return dlg->result();
    });

    w.Form()->actionAbout_Vesk_Software->trigger();

    QCOMPARE(f.ui.questions.size(), 1);
    QCOMPARE(f.ui.questions[0].title, QStringLiteral("CAboutDialog"));
    QVERIFY(!hasParent);
    // Expected in both rows: neither "build 42" nor "12" may show up in the dialog.
    QCOMPARE(version, QStringLiteral("Ver. 3.3.6.0"));
    QCOMPARE(device, QStringLiteral("unknown"));
    QCOMPARE(f.ui.Unanswered(), 0);
}

#include "tst_mainwindowtools.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowTools)
