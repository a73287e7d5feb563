// The application settings dialog: what it shows of "conf.xml", what Ok
// stores there and what it refuses, that Cancel stores nothing, the folder
// chooser, and one real modal run.
#include "core/veskconf.h"
#include "dialogs/appsettingsdlg.h"
#include "tests/support/conffolders.h"
#include "tests/support/widgets/modaldriver.h"
#include "tests/support/widgets/scriptedui.h"
#include "tests/support/widgets/widgettest.h"
#include "ui_appsettingsdlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace ZERAK_TEST_UNIT {

namespace {

// Stored() looks at these keys alone, so other entries in "conf.xml" do not disturb the
// comparisons. Values() has to name the same keys, or the two maps can never be equal.
const char *const kKeys[] = {"autosave_folder", "autosave_filename", "show_save_warning",
                             "autosave_single_measurement"};

// Gives a test its own settings folders and a settings object working on them. Tests change
// settings through Store() or the dialog and read the result back with Stored(), which goes to the
// file and not to the object, so a value that was set but never saved is noticed.
class CFixture
{
public:
    CFixture()
    {
        // The folders and the initial file have to exist before the settings object is built on
        // them, and its start has to succeed before a test relies on it.
        QVERIFY(dirs.IsValid());
        QVERIFY(dirs.WriteInit({}));
        conf = std::make_unique<CVeskConf>(dirs.app, dirs.data);
        QVERIFY(conf->InitSucceeded());
    }
    // The body of a destructor runs before the members are destroyed, so the reset happens while
    // the settings object still exists.
    ~CFixture() { CVeskConf::ResetCurrent(); }

    // The four keys as "conf.xml" holds them now, as text; absent ones are
    // missing. An empty text is written as an empty element, which the
    // settings store reads as no value, so it is looked for in the file.
    QVariantMap Stored() const
    {
        // The file is read anew on each call, so a test can take one state before a click and
        // another after it.
        const QSettings::SettingsMap map = dirs.LoadConf();
        const QByteArray file = testutil::ReadFile(dirs.data + QStringLiteral("conf.xml"));
        QVariantMap values;
        for (const char *key : kKeys) {
            const QString k = QLatin1String(key);
            // A value the store can read wins; the search in the raw file is for the rest. An
            // empty folder saved as an element without content yields an empty text here, while a
            // key that was never written yields no entry, and the two maps differ. Converting to
            // text lets a boolean be compared whichever type the store returns.
            if (map.contains(k))
                values.insert(k, map.value(k).toString());
            else if (file.contains("<" + QByteArray(key) + "></" + key + ">")
                     || file.contains("<" + QByteArray(key) + "/>"))
                values.insert(k, QString());
        }
        return values;
    }
    // Stores the four keys and saves, as an earlier session would have.
    void Store(const QString &folder, const QString &pattern, bool warn, bool autosave)
    {
        // The four values are set first and one checked Save() follows, so a test goes on with a
        // file that holds the complete set.
        conf->SetValue(QStringLiteral("autosave_folder"), folder, false);
        conf->SetValue(QStringLiteral("autosave_filename"), pattern, false);
        conf->SetValue(QStringLiteral("show_save_warning"), warn, false);
        conf->SetValue(QStringLiteral("autosave_single_measurement"), autosave, false);
        QVERIFY(conf->Save());
    }

    // Declared before the settings object and so destroyed after it: the folders outlast the
    // object that uses them.
    CConfFolders dirs;
    std::unique_ptr<CVeskConf> conf;
};

// Builds the expected result in the form Stored() returns. The booleans become the words "true"
// and "false", because the comparison is between texts; a real boolean here would not be the same
// kind of value.
QVariantMap Values(const QString &folder, const QString &pattern, bool warn, bool autosave)
{
    return {{QStringLiteral("autosave_folder"), folder},
            {QStringLiteral("autosave_filename"), pattern},
            {QStringLiteral("show_save_warning"), warn ? "true" : "false"},
            {QStringLiteral("autosave_single_measurement"), autosave ? "true" : "false"}};
}

} // namespace

// Most tests build a dialog on a new CFixture and press its buttons without a modal run, since
// click() works on a dialog that is not shown. check() and checkFileName() call the static checks
// directly, and modalRun() alone goes through exec().
class TestAppSettingsDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitZerakResources(); }
    void form();
    void shows_data();
    void shows();
    void ok_data();
    void ok();
    void cancelStoresNothing();
    void check_data();
    void check();
    void checkFileName_data();
    void checkFileName();
    void folderChooser_data();
    void folderChooser();
    void modalRun();
};

void TestAppSettingsDlg::form()
{
    CFixture f;
    CAppSettingsDlg dlg(f.conf.get());
    Ui::CAppSettingsDlg *u = dlg.Form();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("WQM Settings"));
    QCOMPARE(dlg.size(), QSize(538, 381));
    QCOMPARE(dlg.font().pointSize(), 11);
    QCOMPARE(u->tabWidget->count(), 1);
    QCOMPARE(u->tabWidget->currentWidget(), u->tab_2);
    QCOMPARE(u->tabWidget->tabText(0), QStringLiteral("Measurement"));
    QCOMPARE(u->checkShowNotSavedMessage->text(),
             QStringLiteral("Show \"Measurement not saved\" message"));
    QCOMPARE(u->checkAutosaveMeasurement->text(), QStringLiteral("Auto-Save single measurements:"));
    QCOMPARE(u->label->text(), QStringLiteral("Destination folder:"));
    QCOMPARE(u->label_2->text(), QStringLiteral("File name template:"));
    QCOMPARE(u->btnSelectFolder->maximumWidth(), 120);
    QCOMPARE(u->gridLayout->sizeConstraint(), QLayout::SetMaximumSize);
    // Only these parts of the help text are fixed, so its layout and other wording may change.
    // QVERIFY2 names the part that is absent.
    for (const char *text : {"{n}", "{d}", "{t}", "for active template name", "for current date",
                             "for measurement start time"})
        QVERIFY2(u->label_3->text().contains(QLatin1String(text)), text);
    QCOMPARE(u->buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

// The first row stores nothing, so its remaining columns are the defaults the dialog falls back
// to: no folder, "{n}-{d}-{t}", the warning on and the automatic save off. The second row differs
// from these in all four values, so a field that ignored its setting would show.
void TestAppSettingsDlg::shows_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("warn");
    QTest::addColumn<bool>("autosave");
    QTest::newRow("nothing stored") << false << ""
                                    << "{n}-{d}-{t}" << true << false;
    QTest::newRow("stored") << true << "/data/auto"
                            << "{d}_{n}" << false << true;
}

void TestAppSettingsDlg::shows()
{
    QFETCH(bool, stored);
    QFETCH(QString, folder);
    QFETCH(QString, pattern);
    QFETCH(bool, warn);
    QFETCH(bool, autosave);
    CFixture f;
    // Storing has to come before the dialog is built: the fields are read right after
    // construction, with no run in between that could fill them later.
    if (stored)
        f.Store(folder, pattern, warn, autosave);
    CAppSettingsDlg dlg(f.conf.get());
    QCOMPARE(dlg.Form()->editDestFolder->text(), folder);
    QCOMPARE(dlg.Form()->editFileName->text(), pattern);
    QCOMPARE(dlg.Form()->checkShowNotSavedMessage->isChecked(), warn);
    QCOMPARE(dlg.Form()->checkAutosaveMeasurement->isChecked(), autosave);
}

void TestAppSettingsDlg::ok_data()
{
    QTest::addColumn<QString>("folder"); // "<ok>": a writable folder
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("warn");
    QTest::addColumn<bool>("autosave");
    QTest::addColumn<QString>("refusal"); // empty: stored and closed
    QTest::newRow("autosave off, empty folder") << ""
                                                << "{n}-{d}-{t}" << true << false << "";
    QTest::newRow("autosave on, folder") << "<ok>"
                                         << "{d}" << false << true << "";
    // An empty template is accepted and stored as empty, not replaced by the default text.
    // checkFileName() shows that its length is judged as that of the default.
    QTest::newRow("empty template") << "<ok>"
                                    << "" << true << true << "";
    // The same empty folder passes in the first row, where the automatic save is off.
    QTest::newRow("autosave on, empty folder")
        << ""
        << "{n}" << true << true << "Please select a destination folder";
    // The separators are refused although the automatic save is off and the folder is empty, so
    // the template is checked independently of both.
    QTest::newRow("template with a folder")
        << ""
        << "sub/{n}" << true << false << "The file name template may not contain \"/\" or \"\\\".";
    // Two levels are missing below the existing folder "auto", and the dialog does not create
    // both. The message quotes the folder, which is why the marker stands in both columns.
    QTest::newRow("autosave on, missing folder")
        << "<ok>/no/such"
        << "{n}" << true << true << "The destination folder cannot be written:\n<ok>/no/such";
    // Every later automatic save would fail at the end of its run.
    QTest::newRow("264 characters") << "<ok>" << QString(264, QLatin1Char('a')) << true << true
                                    << "The file name template makes file names too long: a "
                                       "saved measurement would be named with 273 bytes, and a "
                                       "file name may have at most 240. Please shorten the file "
                                       "name template.";
    // The longest template held counts, even with the automatic save off.
    QTest::newRow("with the longest template")
        << "" << QString(200, QLatin1Char('a')) + "{n}" << true << false
        << "The file name template makes file names too long: with the template \""
               + QString(50, QLatin1Char('T'))
               + "\" a saved measurement would be named with "
                 "259 bytes, and a file name may have at most 240. Please shorten the file name "
                 "template.";
}

// Fills in the form, clicks Ok and looks at three places: the messages shown, whether the dialog
// finished, and what the settings hold. An accepted row must store exactly the form's values; a
// refused one must leave everything as it was and the dialog open.
void TestAppSettingsDlg::ok()
{
    QFETCH(QString, folder);
    QFETCH(QString, pattern);
    QFETCH(bool, warn);
    QFETCH(bool, autosave);
    QFETCH(QString, refusal);
    CFixture f;
    // The real path is known only now, as each fixture has its own folder. Both texts need the
    // same replacement, or the expected message would still show the marker.
    folder.replace(QLatin1String("<ok>"), f.dirs.data + QStringLiteral("auto"));
    refusal.replace(QLatin1String("<ok>"), f.dirs.data + QStringLiteral("auto"));
    QVERIFY(QDir().mkpath(f.dirs.data + QStringLiteral("auto")));
    // Two templates lie in the data folder, with names of 50 and 5 characters. For 200 letters
    // followed by "{n}" the longer one counts: 200 + 50 + 9 for "-9999.msr" gives the 259 bytes of
    // the last row. With the short one it would be 214 and the pattern would pass.
    QVERIFY(QDir().mkpath(f.dirs.data + QStringLiteral("templates")));
    QVERIFY(testutil::WriteFile(f.dirs.data + QStringLiteral("templates/")
                                    + QString(50, QLatin1Char('T')) + QStringLiteral(".xml"),
                                "<Settings/>"));
    QVERIFY(testutil::WriteFile(f.dirs.data + QStringLiteral("templates/Short.xml"),
                                "<Settings/>"));
    // The old flags are the opposite of the new ones and the old texts appear in no row. An
    // accepted run therefore has to change all four values, and a refused run cannot pass by
    // having stored something equal.
    f.Store(QStringLiteral("old"), QStringLiteral("old-{n}"), !warn, !autosave);
    const QVariantMap before = f.Stored();
    ScriptedUi ui;
    CAppSettingsDlg dlg(f.conf.get());
    dlg.Form()->editDestFolder->setText(folder);
    dlg.Form()->editFileName->setText(pattern);
    dlg.Form()->checkShowNotSavedMessage->setChecked(warn);
    dlg.Form()->checkAutosaveMeasurement->setChecked(autosave);
    // Without exec() there is no return value to wait for, so the signal tells whether the click
    // closed the dialog.
    QSignalSpy finished(&dlg, &QDialog::finished);

    // click() runs the connected slots before it returns, so the outcome can be checked at once.
    dlg.Form()->buttonBox->button(QDialogButtonBox::Ok)->click();

    if (refusal.isEmpty()) {
        QVERIFY(ui.questions.isEmpty());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(f.Stored(), Values(folder, pattern, warn, autosave));
    } else {
        QCOMPARE(ui.questions.size(), 1);
        QCOMPARE(ui.questions[0].kind, QStringLiteral("warning"));
        QCOMPARE(ui.questions[0].title, QStringLiteral("WQM"));
        QCOMPARE(ui.questions[0].text, refusal);
        QCOMPARE(ui.questions[0].buttons, int(QMessageBox::Ok));
        QCOMPARE(ui.questions[0].defaultButton, int(QMessageBox::NoButton));
        QVERIFY(finished.isEmpty());
        // The file and the settings object are checked separately. If the pattern were set before
        // the check refused it, the file would still be unchanged, but the object would hold the
        // new text and the next save would write it.
        QCOMPARE(f.Stored(), before);
        QCOMPARE(f.conf->GetConfValue(QStringLiteral("autosave_filename"), QString()).toString(),
                 QStringLiteral("old-{n}"));
    }
}

void TestAppSettingsDlg::cancelStoresNothing()
{
    CFixture f;
    f.Store(QStringLiteral("old"), QStringLiteral("old-{n}"), true, false);
    // The whole file is kept for comparison, not just the four keys, so that Cancel may not alter
    // anything else in it either.
    const QByteArray conf = testutil::ReadFile(f.dirs.data + QStringLiteral("conf.xml"));
    CAppSettingsDlg dlg(f.conf.get());
    // Each field is given a value that differs from the stored one; otherwise a Cancel that stored
    // the form could go unnoticed.
    dlg.Form()->editDestFolder->setText(QStringLiteral("new"));
    dlg.Form()->editFileName->setText(QStringLiteral("new"));
    dlg.Form()->checkShowNotSavedMessage->setChecked(false);
    dlg.Form()->checkAutosaveMeasurement->setChecked(true);
    dlg.Form()->buttonBox->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(testutil::ReadFile(f.dirs.data + QStringLiteral("conf.xml")), conf);
    QCOMPARE(f.conf->GetConfValue(QStringLiteral("autosave_folder"), QString()).toString(),
             QStringLiteral("old"));
}

// CheckAutosave() returns the reason for a refusal, empty when it accepts. These rows fix only
// which of the two happens; the wording is compared in ok().
void TestAppSettingsDlg::check_data()
{
    QTest::addColumn<bool>("autosave");
    QTest::addColumn<QString>("folder"); // "<data>": the data folder
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("absolute folder") << true << "<data>/out"
                                     << "{n}" << true;
    // The folder "out" exists only below the data folder that check() creates, so this row passes
    // only if the relative path is resolved against the last argument.
    QTest::newRow("relative folder lies under the data folder") << true << "out"
                                                                << "{n}" << true;
    // Only "new" is missing and its parent exists. One missing level is acceptable, while "a/b" in
    // the next row lacks both levels and is refused.
    QTest::newRow("missing last level is made") << true << "<data>/out/new"
                                                << "{n}" << true;
    QTest::newRow("two missing levels") << true << "<data>/a/b"
                                        << "{n}" << false;
    // A place-holder in the last level stands for a folder still to be made, and its parent "out"
    // exists. One level higher, as in the next row, the parent itself is missing, and the folder
    // is refused like any with two missing levels.
    QTest::newRow("place-holder in the last level") << true << "<data>/out/{d}"
                                                    << "{n}" << true;
    QTest::newRow("place-holder above the last level") << true << "<data>/{d}/x"
                                                       << "{n}" << false;
    QTest::newRow("a file, not a folder") << true << "<data>/file"
                                          << "{n}" << false;
    // This is the folder refused above as two missing levels. With the automatic save off the
    // folder is not judged at all.
    QTest::newRow("unwritable folder ignored when off") << false << "<data>/a/b"
                                                        << "{n}" << true;
    // The template is judged even with the automatic save off.
    QTest::newRow("back-slash in template") << false << ""
                                            << "a\\b" << false;
    QTest::newRow("template without place-holders") << false << ""
                                                    << "fixed" << true;
}

void TestAppSettingsDlg::check()
{
    QFETCH(bool, autosave);
    QFETCH(QString, folder);
    QFETCH(QString, pattern);
    QFETCH(bool, accepted);
    // Each row starts with a new data folder, so a folder made while checking one row cannot make
    // a later row pass.
    QTemporaryDir data;
    QVERIFY(QDir(data.path()).mkdir(QStringLiteral("out")));
    QVERIFY(testutil::WriteFile(data.path() + QStringLiteral("/file"), "x"));
    folder.replace(QLatin1String("<data>"), data.path());
    QCOMPARE(CAppSettingsDlg::CheckAutosave(autosave, folder, pattern, data.path()).isEmpty(),
             accepted);
}

// The byte counts come from adding up the parts. A name ends in up to 9 bytes, as in "-9999.msr",
// and date and time together take 15. The limit of 240 leaves room for the 15 more bytes of the
// copy: 240 + 15 = 255.
void TestAppSettingsDlg::checkFileName_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<int>("bytes"); // 0: accepted; -1: refused for a separator
    // The save's copy beside the measurement, "." + name + ".saving." + six
    // letters, has 15 bytes more than the name.
    const QString a(231, QLatin1Char('a')); // with "-9999.msr" 240 bytes
    QTest::newRow("default") << "{n}-{d}-{t}" << "Default" << 0;
    QTest::newRow("empty is the default") << "" << "Default" << 0;
    // The empty pattern counts as "{n}-{d}-{t}": 238 for the name, 2 hyphens, 15 for date and time
    // and 9 for the ending make 264.
    QTest::newRow("empty with a long template") << "" << QString(238, QLatin1Char('T')) << 264;
    QTest::newRow("fits exactly") << a << "Default" << 0;
    // 232 + 9 = 241, the smallest length that is refused.
    QTest::newRow("one byte over") << a + "b"
                                   << "Default" << 241;
    // 246 + 9 = 255, but the copy would need 270. A check against 255 for the name alone would let
    // this row pass.
    QTest::newRow("the name alone fits, its copy not")
        << QString(246, QLatin1Char('a')) << "Default" << 255;
    QTest::newRow("264 characters") << QString(264, QLatin1Char('a')) << "Default" << 273;
    // 216 + 15 + 9 = 240, so date and time are counted at their full width and not as the six
    // characters of the place-holders.
    QTest::newRow("date and time at full width") << QString(216, QLatin1Char('a')) + "{d}{t}"
                                                 << "Default" << 0;
    QTest::newRow("date and time one over") << QString(217, QLatin1Char('a')) + "{d}{t}"
                                            << "Default" << 241;
    // Capital letters make no place-holder, so "{D}{T}" counts as six plain bytes: 225 + 6 + 9 =
    // 240. Taken as date and time it would be 249 and refused.
    QTest::newRow("fields match case only") << QString(225, QLatin1Char('a')) + "{D}{T}"
                                            << "Default" << 0;
    QTest::newRow("template name counts") << "{n}" << QString(231, QLatin1Char('T')) << 0;
    QTest::newRow("template name one over") << "{n}" << QString(232, QLatin1Char('T')) << 241;
    // Each occurrence counts: 2 * 124 + 9 = 257.
    QTest::newRow("template name twice") << "{n}{n}" << QString(124, QLatin1Char('T')) << 257;
    // Bytes in UTF-8, not characters.
    QTest::newRow("two-byte letters fit") << QString(115, QChar(0xe4)) << "Default" << 0;
    // 116 letters of two bytes make 232, and with the ending 241. The row before has 115 letters,
    // thus 239 bytes. Counted in characters, both would be far below the limit.
    QTest::newRow("two-byte letters over") << QString(116, QChar(0xe4)) << "Default" << 241;
    QTest::newRow("slash") << "sub/{n}" << "Default" << -1;
    QTest::newRow("back-slash") << "a\\b" << "Default" << -1;
}

// The message names the template only where its name is part of the file name, that is, where the
// pattern has "{n}" or is empty and so stands for the default. The branches follow that rule, and
// startsWith() leaves the advice at the end of the message to ok(), which compares it in full.
void TestAppSettingsDlg::checkFileName()
{
    QFETCH(QString, pattern);
    QFETCH(QString, templateName);
    QFETCH(int, bytes);
    const QString problem = CAppSettingsDlg::CheckFileName(pattern, templateName);
    if (bytes == 0)
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    else if (bytes < 0)
        QCOMPARE(problem, QStringLiteral("The file name template may not contain \"/\" or \"\\\"."));
    else if (pattern.contains(QLatin1String("{n}")) || pattern.isEmpty())
        QVERIFY2(problem.startsWith(QStringLiteral("The file name template makes file names too "
                                                   "long: with the template \"%1\" a saved "
                                                   "measurement would be named with %2 bytes")
                                        .arg(templateName)
                                        .arg(bytes)),
                 qPrintable(problem));
    else
        QVERIFY2(problem.startsWith(QStringLiteral("The file name template makes file names too "
                                                   "long: a saved measurement would be named "
                                                   "with %1 bytes")
                                        .arg(bytes)),
                 qPrintable(problem));
}

void TestAppSettingsDlg::folderChooser_data()
{
    QTest::addColumn<bool>("chosen");
    QTest::newRow("chosen replaces") << true;
    QTest::newRow("cancelled keeps") << false;
}

void TestAppSettingsDlg::folderChooser()
{
    QFETCH(bool, chosen);
    CFixture f;
    QTemporaryDir other;
    ScriptedUi ui;
    CAppSettingsDlg dlg(f.conf.get());
    dlg.Form()->editDestFolder->setText(QStringLiteral("kept"));
    // With nothing queued the chooser counts as cancelled, which is the second row.
    if (chosen)
        ui.files.enqueue({other.path()});
    dlg.Form()->btnSelectFolder->click();
    // The chooser has to appear exactly once in both rows, so a cancelled row cannot pass merely
    // because the button did nothing.
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions[0].kind, QStringLiteral("folder"));
    QCOMPARE(ui.questions[0].title,
             QStringLiteral("Select target folder for auto save measurement results"));
    QCOMPARE(dlg.Form()->editDestFolder->text(), chosen ? other.path() : QStringLiteral("kept"));
}

// Only the template is changed and nothing was stored before, so the expected map has "{t}" beside
// the defaults of the other three. Ok thus writes all four keys, untouched ones included.
void TestAppSettingsDlg::modalRun()
{
    CFixture f;
    CModalDriver::WhenModal([&](QWidget *w) {
        w->findChild<QLineEdit *>(QStringLiteral("editFileName"))->setText(QStringLiteral("{t}"));
        CModalDriver::Click(w->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
                                ->button(QDialogButtonBox::Ok));
    });
    CAppSettingsDlg dlg(f.conf.get());
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QVERIFY(CModalDriver::ActionRan());
    QVERIFY(!CModalDriver::Failed());
    QCOMPARE(f.Stored(), Values(QString(), QStringLiteral("{t}"), true, false));
}

#include "tst_appsettingsdlg.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestAppSettingsDlg)
