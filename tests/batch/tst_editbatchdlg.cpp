// The batch editor and the new-batch dialog: the form, what a batch file
// shows and what is written back (key by key), the remembered batch, adding
// and removing batches, the destination chooser and the start buttons, and
// that nothing is ever saved over a batch the fields do not show.
#include "batch/batchdefinition.h"
#include "batch/editbatchdlg.h"
#include "batch/newbatchdlg.h"
#include "core/veskconf.h"
#include "core/xmlsettings.h"
#include "tests/support/conffolders.h"
#include "tests/support/debuglines.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/testutil.h"
#include "tests/support/widgets/modaldriver.h"
#include "tests/support/widgets/scriptedui.h"
#include "tests/support/widgets/widgettest.h"
#include "ui_editbatchdlg.h"
#include "ui_newbatchdlg.h"

#include <QDir>
#include <QFile>
#include <QStyleOption>
#include <QXmlStreamReader>
#include <QtTest>
#include <functional>
#include <memory>

namespace ZERAK_TEST_UNIT {

namespace {

using Map = QSettings::SettingsMap;
using Act = std::function<void(EditBatchDlg *, Ui::EditBatchDlg *)>;

// Stands in for the code that runs a batch. It runs nothing and appends each request to calls as
// "name:run" or "name:area", so one list comparison checks the batch, the kind of start, the
// number of starts and their order. The fixture owns one object for all tests and Edit hands out
// its address; init() empties the list, so a test sees just its own requests.
class CRecordingStarter : public CBatchStarter
{
public:
    void StartBatch(const QString &name, bool areaCheck) override
    {
        calls.append(name + (areaCheck ? QStringLiteral(":area") : QStringLiteral(":run")));
    }
    QStringList calls;
};

// The fields of the editor as one list, for comparisons.
QStringList Shown(const Ui::EditBatchDlg *f)
{
    // The order of this list is a contract with every expected list below: index 0 is the
    // destination folder, 1 the pause text, 2 to 8 the seven check boxes in the order of boxes,
    // and from 9 on the selected templates. A list reading "off, off, off, on" from index 2
    // therefore means that the Excel box is ticked. A box added or moved here shifts the rows of
    // the data tables.
    QStringList shown{f->editDestFolder->text(), f->editPauseMessage->text()};
    const QList<const QCheckBox *> boxes{f->checkCheckSaveMeasurement, f->checkCheckSaveScreenShot,
                                         f->checkInclTable,           f->checkCheckSaveExcel,
                                         f->checkCreateCollection,    f->checkFoundOnly,
                                         f->checkPauseMessage};
    for (const QCheckBox *box : boxes)
        shown.append(box->isChecked() ? QStringLiteral("on") : QStringLiteral("off"));
    // The templates come last because their number varies; a batch without entries ends after the
    // seven boxes.
    for (int i = 0; i < f->selTemplateList->count(); ++i)
        shown.append(f->selTemplateList->item(i)->text());
    return shown;
}

// The texts of the combo box in list order, so that a comparison checks the order of the batches
// as well as their names.
QStringList Entries(const QComboBox *combo)
{
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries.append(combo->itemText(i));
    return entries;
}

// Every batch key with the values the editor writes for a blank form: the
// pause text it shows for a batch without one is not written.
Map BlankBatch()
{
    // The values are texts, "false" and "0" rather than a bool and a number, because ReadBatch
    // delivers element texts and the maps are compared whole. A key missing here would make each
    // comparison against a written batch fail.
    return {{"dest_folder", ""},
            {"check_save_measurement", "false"},
            {"check_save_screenshot", "false"},
            {"check_tablescreenshot", "false"},
            {"check_save_excel", "false"},
            {"check_create_collection", "false"},
            {"check_collection_foundonly", "false"},
            {"check_pause_message", "false"},
            {"pause_message", ""},
            {"template_count", "0"}};
}

Map With(Map map, const Map &changes)
{
    // QMap::insert replaces the value of a key already there, so changes win over the base map and
    // new keys such as "template_0" are added. The map comes in by value; the caller's base stays
    // as it was.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

} // namespace

// Fixture for the two dialogs. init() builds a fresh set of folders, settings, scripted answers
// and batch record before each test function and each of its data rows, and cleanup() takes them
// down, so no file or queued answer passes from one row to the next. Most tests write batch files,
// queue the answers the dialogs will need, drive the editor through Edit(), and then compare
// files, messages and start requests. Answers have to be queued before the click that asks for
// them.
class TestEditBatchDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitZerakResources(); }
    void init();
    void cleanup();

    void form();
    void loadAndSave_data();
    void loadAndSave();
    void rememberedBatch_data();
    void rememberedBatch();
    void selectionSavesTheBatchBefore();
    void unchangedBatchKeepsItsBytes_data();
    void unchangedBatchKeepsItsBytes();
    void unreadableBatchFile_data();
    void unreadableBatchFile();
    void rememberedUnreadableToldOnce();
    void failedRepairKeepsTheDamagedFile();
    void addBatch_data();
    void addBatch();
    void addedBatchStartsBlank();
    void addedBatchTakesTheEdits_data();
    void addedBatchTakesTheEdits();
    void removeBatch();
    void removeOnlyBatch();
    void templateButtons();
    void browse_data();
    void browse();
    void startButtons_data();
    void startButtons();
    void startWithoutNameKeepsTheChoices_data();
    void startWithoutNameKeepsTheChoices();
    void failedSaveIsReported();
    void modalRunEndedByEscape();
    void saveScreenshotTakesClicks_data();
    void saveScreenshotTakesClicks();
    void namesLeavingTheFolder();

private:
    // Joins without a separator, as m_batch ends in a slash. The tests also compare this path with
    // the one quoted in the editor's messages, so its spelling matters, not just the file it leads
    // to.
    QString BatchPath(const QString &name) const { return m_batch + name + ".xml"; }
    // Writes the keys of the map and no others, which lets a test store a batch with keys missing.
    // The result has to be checked by the caller; the tests wrap it in QVERIFY.
    bool WriteBatch(const QString &name, const Map &map) const
    {
        return SaveXmlSettings(map, BatchPath(name), nullptr);
    }
    // Every element of the file with its text, empty ones too.
    Map ReadBatch(const QString &name) const
    {
        // Reads the elements with a plain XML reader, so the check does not depend on how the
        // program loads settings. Elements are taken one level deep under the root; for a key that
        // occurs twice the later text wins.
        Map map;
        QXmlStreamReader reader(testutil::ReadFile(BatchPath(name)));
        // A file with another root gives a map with one marker entry that no expected batch holds.
        // The comparison then fails and names the batch instead of passing for an empty one.
        if (!reader.readNextStartElement() || reader.name() != QLatin1String("Settings"))
            return {{"not a settings file", name}};
        while (reader.readNextStartElement())
            map.insert(reader.name().toString(), reader.readElementText());
        // A break in the XML, or an element nested inside a value, ends the loop above early. The
        // extra "damaged" key keeps the entries read so far from being taken for a complete batch
        // and puts the parser's reason into the failure output.
        if (reader.hasError())
            map.insert(QStringLiteral("damaged"), reader.errorString());
        return map;
    }
    // Hidden files are listed too, so a leftover with a leading dot would show up beside the
    // batches. QDir sorts by name unless told otherwise, which is why the expected lists are in
    // alphabetical order.
    QStringList BatchFiles() const { return QDir(m_batch).entryList(QDir::Files | QDir::Hidden); }
    // Goes through the live settings object, so init() must have built it. A failing QVERIFY
    // returns from this helper only: the calling test is marked as failed but runs on.
    void SetLast(const QString &name)
    {
        QVERIFY(m_conf->SetSetting(EKey::LastSelectedBatch, name));
    }
    // Asks the folder helper for the settings rather than m_conf, so that the value written by the
    // editor is checked without relying on the object that wrote it.
    QString Last() const { return m_dirs->LoadConf().value("last_selected_batch").toString(); }
    // Runs the editor through the batch record; act plays the operator.
    // A dialog that act leaves open is then rejected, as by Escape or the
    // window's close button.
    void Edit(const Act &act)
    {
        // The handler is queued before the record opens the dialog, since the record's call below
        // does not come back until the dialog has ended. act is copied into the handler; what a
        // test's own lambda captures by reference lives in the test function, which outlasts this
        // call.
        m_ui->dialogs.enqueue([act](QDialog *d) {
            auto *dlg = qobject_cast<EditBatchDlg *>(d);
            // If another dialog comes first, act is not run and the handler answers -1. The test's
            // variables then keep their starting values and its comparisons fail.
            if (!dlg)
                return -1;
            // The finished signal tells whether act closed the dialog; the result cannot, because
            // several tests set it to -1 themselves. Rejecting a dialog that has already ended
            // would set its result to 0, and a start that ended with 1 or 2 would no longer reach
            // the record.
            bool ended = false;
            QObject::connect(dlg, &QDialog::finished, [&ended] { ended = true; });
            act(dlg, dlg->Form());
            if (!ended)
                dlg->reject();
            return dlg->result();
        });
        QWidget window;
        // QDir::path() drops the trailing slash of both folders, so this way in also checks that
        // the record joins folder and file name itself. The tests that call SetFolders directly
        // pass the folders with the slash.
        m_def->Edit(&window, &m_starter, QDir(m_batch).path(), QDir(m_templates).path(),
                    m_conf.get());
    }
    // The next name dialog gets name typed and confirmed, or cancelled.
    void TypeName(const QString &name, bool confirm = true)
    {
        // Each call queues one dialog, and the queue is used up in order: several calls before one
        // click on the add button play an operator who is asked again after each refused name.
        m_ui->dialogs.enqueue([this, name, confirm](QDialog *d) {
            auto *dlg = qobject_cast<NewBatchDlg *>(d);
            if (!dlg)
                return -1;
            // Recorded before the new text is set, so the list holds what each dialog opened with.
            // addBatch() uses this to check that a refused name is offered again.
            m_typedBefore.append(dlg->Name());
            dlg->Form()->editNewName->setText(name);
            if (confirm)
                dlg->accept();
            else
                dlg->reject();
            return dlg->result();
        });
    }
    // Every question asked so far as "kind:title:text", in order. Entries of kind "dialog", such
    // as the editor itself, are left out; message boxes and the folder chooser stay. A box without
    // a title therefore reads "warning::The batch file ...", with two colons in a row.
    QStringList Messages() const
    {
        QStringList texts;
        for (const auto &q : m_ui->questions) {
            if (q.kind != QLatin1String("dialog"))
                texts.append(q.kind + ':' + q.title + ':' + q.text);
        }
        return texts;
    }

    // The members are declared in the order in which they build on each other: settings on
    // folders, the rest after them. Destruction runs the other way round, the same order that
    // cleanup() follows by hand.
    std::unique_ptr<CConfFolders> m_dirs;
    std::unique_ptr<CVeskConf> m_conf;
    std::unique_ptr<ScriptedUi> m_ui;
    std::unique_ptr<CBatchDefinition> m_def;
    CRecordingStarter m_starter;
    QString m_batch;
    QString m_templates;
    // What each name dialog showed when it opened, oldest first; filled by TypeName's handler.
    QStringList m_typedBefore;
};

// Order matters: the folders must exist and hold an initial settings file before the settings
// object is built on them. A QVERIFY that fails here keeps the test function from running on a
// half-built fixture.
void TestEditBatchDlg::init()
{
    m_dirs = std::make_unique<CConfFolders>();
    QVERIFY(m_dirs->IsValid());
    QVERIFY(m_dirs->WriteInit({}));
    m_conf = std::make_unique<CVeskConf>(m_dirs->app, m_dirs->data);
    QVERIFY(m_conf->InitSucceeded());
    m_ui = std::make_unique<ScriptedUi>();
    m_def = std::make_unique<CBatchDefinition>();
    // The starter and the list of names are plain members that outlive a test, unlike the objects
    // built anew above, so they are emptied by hand.
    m_starter.calls.clear();
    m_typedBefore.clear();
    m_batch = m_dirs->data + "batch/";
    m_templates = m_dirs->data + "templates/";
    QVERIFY(QDir().mkpath(m_batch));
    QVERIFY(QDir().mkpath(m_templates));
    // The template files are empty settings; the tests need just their names. In the editor's list
    // of available templates they take rows 0, 1 and 2, and later tests pick by row: row 1 is
    // Beta, row 2 is Gamma. Another name sorting between them would change what those tests add.
    for (const char *name : {"Alpha", "Beta", "Gamma"})
        QVERIFY(SaveXmlSettings({}, m_templates + name + ".xml", nullptr));
}

// Runs after a failed test as well, so the tests need no clean-up of their own. Objects go in the
// reverse order of init(), with the folders last because the others were set up on files inside
// them. Resetting m_ui a second time, after modalRunEndedByEscape() has already dropped it, does
// nothing.
void TestEditBatchDlg::cleanup()
{
    m_def.reset();
    m_ui.reset();
    m_conf.reset();
    CVeskConf::ResetCurrent();
    m_dirs.reset();
}

void TestEditBatchDlg::form()
{
    // The style sheets of the form are all understood: opening and drawing
    // the editor writes no complaint about them.
    CDebugLines debug;
    // Built directly, without Edit(): no folders are set and no batch is loaded, so what follows
    // describes the bare form. The line recorder above has to exist first, or complaints made
    // while the form is built would be missed.
    EditBatchDlg dlg(m_def.get());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Grabbing renders the dialog and its children, so style rules that are evaluated on drawing
    // are reached before the recorded lines are examined.
    QVERIFY(!dlg.grab().isNull());
    QCOMPARE(debug.lines.filter(QStringLiteral("Unknown property")), QStringList());
    dlg.hide();
    Ui::EditBatchDlg *f = dlg.Form();
    QCOMPARE(dlg.objectName(), QStringLiteral("EditBatchDlg"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Edit Batch"));
    QCOMPARE(dlg.size(), QSize(690, 498));
    // Qt::Dialog is a value of several bits, one of them shared with other window types. The mask
    // cuts off the hint flags and the rest is compared whole; a plain bit test would also accept
    // an ordinary window.
    QCOMPARE(dlg.windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(dlg.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    QVERIFY(!dlg.windowIcon().isNull());
    // isHidden() tells whether a widget was itself hidden. isVisible() would be false for all of
    // them here, because the dialog around them has just been hidden.
    QVERIFY(f->groupSummary->isHidden());
    QVERIFY(f->checkFoundOnly->isHidden());
    QVERIFY(!f->checkInclTable->isHidden());
    QCOMPARE(f->checkPauseMessage->text(),
             QStringLiteral("Display following message\nbefore next batch job:"));
    QCOMPARE(f->selTemplateList->dragDropMode(), QAbstractItemView::InternalMove);
    // These two entries come with the form itself. Opened through the record the list holds the
    // batch files instead, and addedBatchStartsBlank() sees it empty when there are none.
    QCOMPARE(Entries(f->batchListCtrl), QStringList({"New Batch Entry", "Second Batch Entry"}));
    const QList<QAbstractButton *> iconButtons{
        f->btnAdd,         f->btnRemove,         f->btnAddTempl,
        f->btnRemoveTempl, f->btnStartAreaCheck, f->btnStartBatch};
    // The object name goes into the failure text, as the loop would otherwise not say which button
    // lacks its icon.
    for (QAbstractButton *b : iconButtons)
        QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));

    NewBatchDlg name;
    QCOMPARE(name.objectName(), QStringLiteral("NewBatchDlg"));
    QCOMPARE(name.windowTitle(), QStringLiteral("New Batch"));
    QCOMPARE(name.size(), QSize(400, 90));
    QCOMPARE(name.Form()->label->text(), QStringLiteral("New Batch Name:"));
    // The label shows its whole text and stays left of the name.
    QVERIFY(name.Form()->label->width() >= name.Form()->label->sizeHint().width());
    QVERIFY(name.Form()->label->geometry().right() < name.Form()->editNewName->x());
    QVERIFY(name.Form()->label->x() >= 10);
    // QRect::right() is the last column inside the rectangle, x + width - 1. In a dialog 400 wide,
    // 380 leaves columns 381 to 399, a margin of 19 pixels.
    QCOMPARE(name.Form()->editNewName->geometry().right(), 380);
    name.Form()->editNewName->setText(QStringLiteral(" typed "));
    // The name comes back with its blanks: the dialog neither trims nor judges it. Refusing a name
    // is up to the editor, as the rows of addBatch_data() show.
    QCOMPARE(name.Name(), QStringLiteral(" typed "));
    name.Form()->buttonBox->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(name.result(), int(QDialog::Accepted));
}

void TestEditBatchDlg::loadAndSave_data()
{
    // stored is the file before the editor opens, shown is the list made by Shown(), and saved is
    // what the fields amount to once written. The test itself changes the folder to "/edited" so
    // that there is something to save; saved still states the folder as loaded, and the test
    // replaces that one key.
    QTest::addColumn<Map>("stored");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<Map>("saved");

    // The ticked options are spelled "true", "TRUE", "1" and "yes" on purpose: each has to show as
    // ticked, and each comes back as "true". Beta is listed twice because a batch may run a
    // template more than once, in the order given.
    const Map full{{"dest_folder", "/data/out"},
                   {"check_save_measurement", "true"},
                   {"check_save_screenshot", "TRUE"},
                   {"check_tablescreenshot", "1"},
                   {"check_save_excel", "true"},
                   {"check_create_collection", "yes"},
                   {"check_collection_foundonly", "true"},
                   {"check_pause_message", "true"},
                   {"pause_message", "Turn the tray"},
                   {"template_count", "3"},
                   {"template_0", "Beta"},
                   {"template_1", "Alpha"},
                   {"template_2", "Beta"}};
    QTest::newRow("every value")
        << full << QStringList{"/data/out", "Turn the tray", "on",    "on",  "on", "on", "on", "on",
                               "on",        "Beta",          "Alpha", "Beta"}
        << With(BlankBatch(), {{"dest_folder", "/data/out"},
                               {"check_save_measurement", "true"},
                               {"check_save_screenshot", "true"},
                               {"check_tablescreenshot", "true"},
                               {"check_save_excel", "true"},
                               {"check_create_collection", "true"},
                               {"check_collection_foundonly", "true"},
                               {"check_pause_message", "true"},
                               {"pause_message", "Turn the tray"},
                               {"template_count", "3"},
                               {"template_0", "Beta"},
                               {"template_1", "Alpha"},
                               {"template_2", "Beta"}});
    // An empty file shows every box off and the standard pause text. That text is a display
    // default: the saved batch has an empty pause_message, not the text from the field.
    QTest::newRow("no keys") << Map() << QStringList{"",    "Click Ok to continue...",
                                                     "off", "off",
                                                     "off", "off",
                                                     "off", "off",
                                                     "off"}
                             << BlankBatch();
    // An empty pause text is handled like a missing one, and this does not depend on whether the
    // pause itself is switched on.
    QTest::newRow("empty pause message")
        << Map{{"pause_message", ""}, {"check_pause_message", "true"}}
        << QStringList{"",  "Click Ok to continue...", "off", "off", "off", "off", "off", "off",
                       "on"}
        << With(BlankBatch(), {{"check_pause_message", "true"}});
    // A template that is gone stays in the batch until the operator
    // removes it.
    QTest::newRow("templates gone kept, other keys dropped")
        << Map{{"template_count", "4"}, {"template_0", "Gone"},  {"template_1", "Gamma"},
               {"template_2", "alpha"}, {"template_3", "Alpha"}, {"foreign", "kept?"}}
        << QStringList{"",      "Click Ok to continue...",
                       "off",   "off",
                       "off",   "off",
                       "off",   "off",
                       "off",   "Gone",
                       "Gamma", "alpha",
                       "Alpha"}
        << With(BlankBatch(), {{"template_count", "4"},
                               {"template_0", "Gone"},
                               {"template_1", "Gamma"},
                               {"template_2", "alpha"},
                               {"template_3", "Alpha"}});
    // The entries the file holds are listed, not the count it claims; only
    // their keys are visited, however far apart they lie.
    QTest::newRow("count far beyond the entries")
        << Map{{"template_count", "2147483647"}, {"template_0", "Beta"}, {"template_1", "Alpha"}}
        << QStringList{"",    "Click Ok to continue...", "off", "off", "off", "off", "off",
                       "off", "off",                     "Beta", "Alpha"}
        << With(BlankBatch(),
                {{"template_count", "2"}, {"template_0", "Beta"}, {"template_1", "Alpha"}});
    // Index 99999999 lies below the claimed count, so its entry belongs to the batch and is listed
    // third. On saving, the entries are numbered from 0 again: Gamma moves to template_2 and the
    // count becomes 3. Loading this way must not step through each index up to the count, which
    // would be some two thousand million steps.
    QTest::newRow("one stray entry far out")
        << Map{{"template_count", "2147483647"},
               {"template_0", "Beta"},
               {"template_1", "Alpha"},
               {"template_99999999", "Gamma"}}
        << QStringList{"",    "Click Ok to continue...", "off",  "off",   "off", "off",
                       "off", "off",                     "off",  "Beta", "Alpha", "Gamma"}
        << With(BlankBatch(), {{"template_count", "3"},
                               {"template_0", "Beta"},
                               {"template_1", "Alpha"},
                               {"template_2", "Gamma"}});
    // A gap does not end the list. Entries 0 and 2 are shown one after the other, and saving
    // closes the gap: Alpha moves from template_2 to template_1 and the count falls from 9 to 2.
    QTest::newRow("entry 1 missing, count beyond")
        << Map{{"template_count", "9"}, {"template_0", "Beta"}, {"template_2", "Alpha"}}
        << QStringList{"",    "Click Ok to continue...", "off", "off", "off", "off", "off",
                       "off", "off",                     "Beta", "Alpha"}
        << With(BlankBatch(),
                {{"template_count", "2"}, {"template_0", "Beta"}, {"template_1", "Alpha"}});
    // Below the count only: the last index a count can reach is one less.
    QTest::newRow("entries at the int limit")
        << Map{{"template_count", "2147483647"},
               {"template_0", "Beta"},
               {"template_2147483646", "Gamma"},
               {"template_2147483647", "Alpha"}}
        << QStringList{"",    "Click Ok to continue...", "off", "off", "off", "off", "off",
                       "off", "off",                     "Beta", "Gamma"}
        << With(BlankBatch(),
                {{"template_count", "2"}, {"template_0", "Beta"}, {"template_1", "Gamma"}});
    // Only the plain decimal spelling of an index counts. "01", "+2" and "3/x" are not what a
    // number below 5 is written as, and 99999999999 does not fit an int. Beta alone is left, saved
    // with a count of 1; the other keys are gone from the saved file.
    QTest::newRow("keys a count does not read")
        << Map{{"template_count", "5"},
               {"template_0", "Beta"},
               {"template_01", "Alpha"},
               {"template_+2", "Alpha"},
               {"template_3/x", "Alpha"},
               {"template_99999999999", "Alpha"}}
        << QStringList{"",    "Click Ok to continue...", "off", "off", "off",
                       "off", "off",                     "off", "off", "Beta"}
        << With(BlankBatch(), {{"template_count", "1"}, {"template_0", "Beta"}});
}

// What a file shows, and that closing after a change writes exactly the
// shown values.
void TestEditBatchDlg::loadAndSave()
{
    // No batch is remembered here, so the editor falls back on the first entry, which is the only
    // one.
    QFETCH(Map, stored);
    QFETCH(QStringList, shown);
    QFETCH(Map, saved);
    QVERIFY(WriteBatch("Only", stored));
    QStringList seen;
    Edit([&](EditBatchDlg *, Ui::EditBatchDlg *f) {
        seen = Shown(f);
        // The fields are read before this edit, which would otherwise appear in the comparison.
        // The edit is needed: a batch left unchanged is not written at all, and there would be
        // nothing to compare.
        f->editDestFolder->setText("/edited");
        f->btnClose->click();
    });
    QCOMPARE(seen, shown);
    QCOMPARE(ReadBatch("Only"), With(saved, {{"dest_folder", "/edited"}}));
    // Also shows that saving leaves no second file, hidden or not, beside the batch.
    QCOMPARE(BatchFiles(), QStringList{"Only.xml"});
    QCOMPARE(Messages(), QStringList());
}

void TestEditBatchDlg::rememberedBatch_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("shown"); // the batch the fields show
    QTest::newRow("second") << "Second"
                            << "Second";
    QTest::newRow("first") << "First"
                           << "First";
    QTest::newRow("none") << ""
                          << "First";
    QTest::newRow("gone") << "Gone"
                          << "First";
    // The remembered name is matched with its letter case. "second" finds nothing, and the first
    // entry is taken as it is for a name that is gone.
    QTest::newRow("other case") << "second"
                                << "First";
}

// The remembered batch is shown; without one the first entry is loaded, so
// that its name never receives blank values.
void TestEditBatchDlg::rememberedBatch()
{
    QFETCH(QString, last);
    QFETCH(QString, shown);
    // Both batches lack most of the keys. If the editor wrote either of them, the missing keys
    // would be filled in and the comparisons at the end would fail, so equal maps mean that
    // nothing was written.
    const Map first{{"dest_folder", "/one"},
                    {"template_count", "1"},
                    {"template_0", "Alpha"},
                    {"pause_message", "First pause"}};
    const Map second{{"dest_folder", "/two"},
                     {"template_count", "2"},
                     {"template_0", "Gone"},
                     {"template_1", "Gamma"}};
    QVERIFY(WriteBatch("First", first));
    QVERIFY(WriteBatch("Second", second));
    SetLast(last);

    QString current;
    QString dest;
    Map onDisk;
    // act does not close the dialog, so Edit() rejects it afterwards. The file is read once while
    // the editor is open and again after it has ended, covering a write on opening as well as one
    // on leaving.
    Edit([&](EditBatchDlg *dlg, Ui::EditBatchDlg *f) {
        current = f->batchListCtrl->currentText();
        dest = f->editDestFolder->text();
        QCOMPARE(dlg->CurrentBatch(), current);
        onDisk = ReadBatch("Second");
    });
    QCOMPARE(current, shown);
    QCOMPARE(dest, shown == "First" ? QStringLiteral("/one") : QStringLiteral("/two"));
    // The fallback is remembered too: in the rows "none", "gone" and "other case" the stored name
    // becomes "First" just by opening the editor.
    QCOMPARE(Last(), shown);
    // Only looked at: neither batch file is written.
    QCOMPARE(onDisk, second);
    QCOMPARE(ReadBatch("First"), first);
    QCOMPARE(ReadBatch("Second"), second);
    QCOMPARE(BatchFiles(), QStringList({"First.xml", "Second.xml"}));
}

void TestEditBatchDlg::selectionSavesTheBatchBefore()
{
    QVERIFY(WriteBatch("First", {{"dest_folder", "/one"}}));
    QVERIFY(WriteBatch("Second", {{"dest_folder", "/two"}, {"check_save_excel", "true"}}));
    SetLast("First");
    QString destAfterMove;
    bool excelAfterMove = false;
    Edit([&](EditBatchDlg *, Ui::EditBatchDlg *f) {
        f->editDestFolder->setText("/edited");
        // Row 2 is Gamma, the third template file made by init().
        f->avlTemplateList->setCurrentRow(2);
        f->btnAddTempl->click();
        // Index 1 is "Second", as the list is sorted by name. Changing the entry has to save the
        // fields under the old name before it loads the new batch. In the other order the values
        // of Second would end up in First, or the edits would be lost.
        f->batchListCtrl->setCurrentIndex(1);
        destAfterMove = f->editDestFolder->text();
        excelAfterMove = f->checkCheckSaveExcel->isChecked();
        // Left without a click on Close: the reject in Edit() must save this last edit. Each file
        // then has its own change and all the keys of a full batch.
        f->editDestFolder->setText("/second edited");
    });
    QCOMPARE(destAfterMove, QStringLiteral("/two"));
    QVERIFY(excelAfterMove);
    QCOMPARE(ReadBatch("First"),
             With(BlankBatch(),
                  {{"dest_folder", "/edited"}, {"template_count", "1"}, {"template_0", "Gamma"}}));
    QCOMPARE(ReadBatch("Second"),
             With(BlankBatch(), {{"dest_folder", "/second edited"}, {"check_save_excel", "true"}}));
    QCOMPARE(Last(), QStringLiteral("Second"));
}

void TestEditBatchDlg::unchangedBatchKeepsItsBytes_data()
{
    QTest::addColumn<QString>("way"); // how the operator leaves the batch
    // The result the dialog must end with, checked for the two start buttons. For the other rows 0
    // means that the result is not compared.
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("closed") << "close" << 0 << QStringList();
    QTest::newRow("escape") << "escape" << 0 << QStringList();
    QTest::newRow("moved on and back") << "away and back" << 0 << QStringList();
    QTest::newRow("Start Batch") << "btnStartBatch" << 1 << QStringList{"Odd:run"};
    QTest::newRow("Test Batch Area") << "btnStartAreaCheck" << 2 << QStringList{"Odd:area"};
    QTest::newRow("ticked and unticked") << "tick twice" << 0 << QStringList();
    QTest::newRow("entry added and removed") << "entry back" << 0 << QStringList();
    QTest::newRow("pause text retyped") << "retype pause" << 0 << QStringList();
}

// A batch file the operator did not change keeps its bytes, however the
// editor is left or the batch started: no pause text is filled in, no key
// written in another form, no foreign key dropped, no entry renumbered.
void TestEditBatchDlg::unchangedBatchKeepsItsBytes()
{
    QFETCH(QString, way);
    QFETCH(int, result);
    QFETCH(QStringList, calls);
    // A folder that really exists, so that the start button passes its folder test without a
    // message and without creating anything.
    QTemporaryDir dest;
    // Each line differs from what a save would produce: "TRUE" and "1" would become "true", the
    // foreign key would go, the missing option keys would be added, and the count of 7 would
    // become 2 for the two entries present. One unwanted save changes the bytes in several places.
    const QByteArray odd = "<?xml version=\"1.0\"?>\n<Settings>\n"
                           "<check_save_excel>TRUE</check_save_excel>\n"
                           "<check_pause_message>1</check_pause_message>\n"
                           "<pause_message></pause_message>\n"
                           "<dest_folder>"
                           + dest.path().toUtf8()
                           + "</dest_folder>\n"
                             "<foreign>kept</foreign>\n"
                             "<template_count>7</template_count>\n"
                             "<template_0>Beta</template_0>\n"
                             "<template_1>Gone</template_1>\n"
                             "</Settings>\n";
    QVERIFY(testutil::WriteFile(BatchPath("Odd"), odd));
    QVERIFY(WriteBatch("Other", {{"dest_folder", "/other"}}));
    const QByteArray other = testutil::ReadFile(BatchPath("Other"));
    SetLast("Odd");
    // The settings file in a form of its own: a rewrite would show.
    const QString confPath = m_dirs->data + "conf.xml";
    // The added line feed leaves the settings readable but is not what the program itself writes.
    // If the editor stored the settings again, even with equal values, the file would no longer
    // match these bytes.
    const QByteArray conf = testutil::ReadFile(confPath) + "\n";
    QVERIFY(testutil::WriteFile(confPath, conf));
    int ended = -1;
    QStringList shown;
    Edit([&](EditBatchDlg *dlg, Ui::EditBatchDlg *f) {
        shown = Shown(f);
        // -1 is none of the dialog's own results, so any other value read after the click shows
        // that the dialog has ended and how.
        dlg->setResult(-1);
        if (way == QLatin1String("close")) {
            f->btnClose->click();
        } else if (way == QLatin1String("escape")) {
            QTest::keyClick(dlg, Qt::Key_Escape);
        } else if (way == QLatin1String("away and back")) {
            f->batchListCtrl->setCurrentText("Other");
            f->batchListCtrl->setCurrentText("Odd");
        } else if (way.startsWith(QLatin1String("btn"))) {
            dlg->findChild<QPushButton *>(way)->click();
        } else if (way == QLatin1String("tick twice")) {
            f->checkCheckSaveScreenShot->click();
            f->checkCheckSaveScreenShot->click();
        } else if (way == QLatin1String("entry back")) {
            // The added entry goes to the end of the list, so the last row is the one to take out.
            // Removing another row would change the order of the batch, a real change that has to
            // be saved.
            f->avlTemplateList->setCurrentRow(0);
            f->btnAddTempl->click();
            f->selTemplateList->setCurrentRow(f->selTemplateList->count() - 1);
            f->btnRemoveTempl->click();
        } else if (way == QLatin1String("retype pause")) {
            // The file holds an empty pause text and the field shows the standard one. Clearing
            // and typing the same text leads back to what was shown, so the batch counts as
            // unchanged even though the field was edited and its text differs from the file.
            f->editPauseMessage->clear();
            QTest::keyClicks(f->editPauseMessage, "Click Ok to continue...");
        }
        ended = dlg->result();
    });
    // In the order of Shown(): the fourth box is the Excel option, read from "TRUE", and the
    // seventh the pause option, read from "1". Two entries are listed although the file claims
    // seven.
    QCOMPARE(shown, QStringList({dest.path(), "Click Ok to continue...", "off", "off", "off", "on",
                                 "off", "off", "on", "Beta", "Gone"}));
    if (result != 0)
        QCOMPARE(ended, result);
    QCOMPARE(m_starter.calls, calls);
    QCOMPARE(testutil::ReadFile(BatchPath("Odd")), odd);
    QCOMPARE(testutil::ReadFile(BatchPath("Other")), other);
    QCOMPARE(BatchFiles(), QStringList({"Odd.xml", "Other.xml"}));
    QCOMPARE(Messages(), QStringList());
    // Moving off the remembered batch remembers another (and then it again).
    if (way != QLatin1String("away and back"))
        QCOMPARE(testutil::ReadFile(confPath), conf);
    QCOMPARE(Last(), QStringLiteral("Odd"));
}

void TestEditBatchDlg::unreadableBatchFile_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("leave"); // "close", "away" (to B3) or "area" (Test Batch Area)
    QTest::addColumn<int>("answer");    // to the repair question; 0: none asked
    QTest::addColumn<bool>("earlier");  // a damaged copy of an earlier repair lies there
    QTest::addColumn<bool>("vanished"); // the file is gone once listed
    // An answer of 0 stands for a row in which no repair question may come up. None is queued for
    // it, and the expected messages end with the warning, so a question asked anyway makes the row
    // fail.
    QTest::newRow("looked at") << false << "close" << 0 << false << false;
    // Damage alone does not stop a start: an unedited batch needs no save, so the request goes
    // through with the file left as it is.
    QTest::newRow("looked at, started") << false << "area" << 0 << false << false;
    QTest::newRow("edited, repair at close")
        << true << "close" << int(QMessageBox::Yes) << false << false;
    QTest::newRow("edited, repair moving on")
        << true << "away" << int(QMessageBox::Yes) << false << false;
    QTest::newRow("edited, repair at a start")
        << true << "area" << int(QMessageBox::Yes) << false << false;
    QTest::newRow("edited, repair declined")
        << true << "close" << int(QMessageBox::No) << false << false;
    QTest::newRow("edited, repair beside an earlier copy")
        << true << "close" << int(QMessageBox::Yes) << true << false;
    // With the file gone there are no damaged bytes to keep. The question has another wording, and
    // agreeing creates the batch without a copy beside it.
    QTest::newRow("vanished, edited, saved anew")
        << true << "close" << int(QMessageBox::Yes) << false << true;
    QTest::newRow("vanished, edited, declined")
        << true << "close" << int(QMessageBox::No) << false << true;
}

// A batch file cut short is told when it is selected and shows what could
// be read of it, not the values of the batch shown before. The edits made
// to it are saved as a repair only when the operator agrees, the damaged
// bytes kept beside it; otherwise nothing is written, and the operator was
// asked. The other batch keeps its bytes.
// The editor opening on a remembered batch that is not the first listed
// selects it once: its damage is told once, not once by the list's change
// and again by the opening.
void TestEditBatchDlg::rememberedUnreadableToldOnce()
{
    QVERIFY(WriteBatch("B1", BlankBatch()));
    QVERIFY(WriteBatch("B2", With(BlankBatch(), {{"dest_folder", "/b2"}})));
    const QByteArray whole = testutil::ReadFile(BatchPath("B2"));
    // Cuts just before the folder's text, so the file ends inside an element that was opened and
    // never closed.
    const QByteArray damaged = whole.left(whole.indexOf("/b2"));
    QVERIFY(testutil::WriteFile(BatchPath("B2"), damaged));
    SetLast("B2");
    // Two answers are queued though one warning is expected. If the warning came twice, the second
    // would be answered as well and would show up in the messages compared below.
    m_ui->buttons.enqueue(QMessageBox::Ok);
    m_ui->buttons.enqueue(QMessageBox::Ok);
    QString shown;
    Edit([&](EditBatchDlg *, Ui::EditBatchDlg *f) {
        shown = f->batchListCtrl->currentText();
        f->btnClose->click();
    });
    QCOMPARE(shown, QStringLiteral("B2"));
    QCOMPARE(Messages(),
             QStringList{"warning::The batch file " + BatchPath("B2")
                         + " could not be read.\n\nThe fields show what could be read of it. A "
                           "change is saved as a repair only when you agree, and the damaged "
                           "file is then kept beside it."});
    QCOMPARE(testutil::ReadFile(BatchPath("B2")), damaged);
}

void TestEditBatchDlg::unreadableBatchFile()
{
    QFETCH(bool, edit);
    QFETCH(QString, leave);
    QFETCH(int, answer);
    QFETCH(bool, earlier);
    QFETCH(bool, vanished);
    // B2 as saved, then cut short within its pause text: its options and
    // folder can be read, its pause text and entries cannot.
    QVERIFY(WriteBatch("B2", With(BlankBatch(), {{"dest_folder", "/b2"},
                                                 {"check_save_measurement", "true"},
                                                 {"pause_message", "B2 pause"},
                                                 {"template_count", "1"},
                                                 {"template_0", "Beta"}})));
    const QByteArray whole = testutil::ReadFile(BatchPath("B2"));
    // Keeps the text up to and including "B2 ", three characters into the pause text. An element
    // cut off like this is not taken as a value: the field then shows the standard pause text and
    // not the fragment.
    const QByteArray damaged = whole.left(whole.indexOf("B2 pause") + 3);
    QVERIFY(testutil::WriteFile(BatchPath("B2"), damaged));
    QVERIFY(WriteBatch("B3", With(BlankBatch(), {{"dest_folder", "/b3"},
                                                 {"check_save_excel", "true"},
                                                 {"check_pause_message", "true"},
                                                 {"pause_message", "B3 pause"},
                                                 {"template_count", "1"},
                                                 {"template_0", "Alpha"}})));
    const QByteArray b3 = testutil::ReadFile(BatchPath("B3"));
    // The name the damaged bytes must be kept under. Where an earlier ".damaged" exists the copy
    // takes ".damaged.2", so that the first one is not overwritten.
    const QString kept = BatchPath("B2") + (earlier ? ".damaged.2" : ".damaged");
    if (earlier)
        QVERIFY(testutil::WriteFile(BatchPath("B2") + ".damaged", "earlier"));
    // The editor opens on B3, whose options, pause text and entry all differ from B2's. Anything
    // of B3 left in the fields after the switch would show in the list taken next.
    SetLast("B3");
    m_ui->buttons.enqueue(QMessageBox::Ok); // the warning
    if (answer != 0)
        m_ui->buttons.enqueue(answer);

    QStringList shown;
    QStringList toldAtSelection;
    bool loaded = true;
    Edit([&](EditBatchDlg *dlg, Ui::EditBatchDlg *f) {
        // Removed with the editor open, so B2 is still in the list when it is selected.
        if (vanished)
            QVERIFY(QFile::remove(BatchPath("B2")));
        f->batchListCtrl->setCurrentText("B2");
        shown = Shown(f);
        toldAtSelection = Messages();
        // Asks for the result of loading directly. It reads the file again and sets the fields, so
        // it has to come before the edits. The messages compared at the end hold one warning, so
        // this second load is silent.
        loaded = dlg->LoadBatch("B2");
        if (edit) {
            f->editDestFolder->setText("/typed");
            f->avlTemplateList->setCurrentRow(2);
            f->btnAddTempl->click();
        }
        if (leave == QLatin1String("close"))
            f->btnClose->click();
        else if (leave == QLatin1String("away"))
            f->batchListCtrl->setCurrentText("B3");
        else
            f->btnStartAreaCheck->click();
    });
    QVERIFY(!loaded);
    // For the cut file, folder and measurement option survive, while pause text and template are
    // lost. For the vanished file the fields are those of a blank batch. In neither case does a
    // value of B3 remain.
    QCOMPARE(shown, vanished ? QStringList({"", "Click Ok to continue...", "off", "off", "off",
                                            "off", "off", "off", "off"})
                             : QStringList({"/b2", "Click Ok to continue...", "on", "off", "off",
                                            "off", "off", "off", "off"}));
    const QString path = BatchPath("B2");
    QCOMPARE(toldAtSelection,
             QStringList{"warning::The batch file " + path
                         + " could not be read.\n\nThe fields show what could be read of it. A "
                           "change is saved as a repair only when you agree, and the damaged "
                           "file is then kept beside it."});
    // The full list is the warning and, after an edit, one question. Comparing whole lists,
    // together with the count of unanswered buttons, catches a question left out as well as one
    // asked twice, at the change and again on leaving.
    QStringList expected = toldAtSelection;
    if (answer != 0 && vanished)
        expected << "question::The batch file " + path
                        + " could not be read and is gone.\n\nSave the batch as shown?";
    else if (answer != 0)
        expected << "question::The batch file " + path
                        + " could not be read.\n\nSave the batch as shown, as a repair? The "
                          "damaged file is kept as "
                        + kept + ".";
    QCOMPARE(Messages(), expected);
    QCOMPARE(m_ui->Unanswered(), 0);
    if (vanished) {
        QVERIFY(!QFile::exists(kept));
        // The file is read only in the row where it must exist. After a declined save both sides
        // are empty maps, and the check below makes sure that no file has appeared.
        QCOMPARE(answer == QMessageBox::Yes ? ReadBatch("B2") : Map(),
                 answer == QMessageBox::Yes
                     ? With(BlankBatch(), {{"dest_folder", "/typed"},
                                           {"template_count", "1"},
                                           {"template_0", "Gamma"}})
                     : Map());
        QCOMPARE(QFile::exists(path), answer == QMessageBox::Yes);
    } else if (answer == QMessageBox::Yes) {
        QCOMPARE(testutil::ReadFile(kept), damaged);
        // The repair holds what the fields showed plus the edits: the measurement option read from
        // the damaged file stays, the folder is the typed one, and the sole entry is the Gamma
        // just added. Beta, lost with the cut, does not come back.
        QCOMPARE(ReadBatch("B2"), With(BlankBatch(), {{"dest_folder", "/typed"},
                                                      {"check_save_measurement", "true"},
                                                      {"template_count", "1"},
                                                      {"template_0", "Gamma"}}));
    } else {
        QCOMPARE(testutil::ReadFile(path), damaged);
        QVERIFY(!QFile::exists(kept));
    }
    if (earlier)
        QCOMPARE(testutil::ReadFile(BatchPath("B2") + ".damaged"), QByteArray("earlier"));
    QCOMPARE(testutil::ReadFile(BatchPath("B3")), b3);
    // The request goes out in all three rows that leave by the area check: untouched, and repaired
    // or not, with the name of the damaged batch and not that of B3.
    QCOMPARE(m_starter.calls,
             leave == QLatin1String("area") ? QStringList{"B2:area"} : QStringList());
}

// A repair agreed to that cannot be written leaves the damaged file under
// its own name, told; nothing else lies beside it.
void TestEditBatchDlg::failedRepairKeepsTheDamagedFile()
{
    // Ends inside the closing tag of the folder, so the XML is broken at its very last element.
    const QByteArray damaged = "<?xml version=\"1.0\"?>\n<Settings>\n <dest_folder>/x</dest";
    QVERIFY(testutil::WriteFile(BatchPath("Bad"), damaged));
    SetLast("Bad");
    // The answers are used in the order in which the boxes appear: the warning on opening, the
    // agreement to the repair, the report of the failed save.
    m_ui->buttons.enqueue(QMessageBox::Ok);  // the file could not be read
    m_ui->buttons.enqueue(QMessageBox::Yes); // the repair
    m_ui->buttons.enqueue(QMessageBox::Ok);  // it could not be written
    Edit([&](EditBatchDlg *, Ui::EditBatchDlg *f) {
        f->editDestFolder->setText("/a folder name long enough to pass the cap of the file");
        // Caps the size of written files at 64 bytes until the end of this lambda. The long folder
        // name makes any save of this batch exceed that. The cap is set after loading and lifted
        // before the test reads the files.
        CFileSizeLimit limit(64);
        f->btnClose->click();
    });
    QCOMPARE(testutil::ReadFile(BatchPath("Bad")), damaged);
    // A ".damaged" copy made for the repair must not remain once the repair has failed, nor may a
    // half-written new file.
    QCOMPARE(BatchFiles(), QStringList{"Bad.xml"});
    const QStringList messages = Messages();
    QCOMPARE(messages.size(), 3);
    QVERIFY2(messages[2].startsWith("warning::Unable to save the batch file " + BatchPath("Bad")),
             qPrintable(messages[2]));
    QCOMPARE(m_ui->Unanswered(), 0);
}

void TestEditBatchDlg::addBatch_data()
{
    // One entry for each name dialog that is confirmed. The editor asks again after each refused
    // name, so a row with n refusals and one good name needs n + 1 entries and expects n messages.
    QTest::addColumn<QStringList>("typed"); // confirmed in turn, then cancel
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("messages");
    const QString dup = QStringLiteral("information::Batch name already exits!");
    const QString bad = QStringLiteral("information::Please enter a batch name that is not "
                                       "empty and holds no \"/\" or \"\\\" and is not \"..\"!");
    QTest::newRow("new") << QStringList{"Third"} << QStringList{"First", "Second", "Third"}
                         << QStringList();
    QTest::newRow("duplicate, then other")
        << QStringList{"Second", "Third"} << QStringList{"First", "Second", "Third"}
        << QStringList{dup};
    QTest::newRow("duplicate, then cancel")
        << QStringList{"First"} << QStringList{"First", "Second"} << QStringList{dup};
    // One file where letter case is folded.
    const QString variant = QStringLiteral("information::\"%1\" differs from the batch \"%2\" "
                                           "only in letter case: both would be kept in one file.");
    // Both variants are refused with the name of the batch they collide with, and "Third" ends the
    // loop. Each message quotes first what was typed and then the name already listed.
    QTest::newRow("other case, then other")
        << QStringList{"second", "FIRST", "Third"} << QStringList{"First", "Second", "Third"}
        << QStringList{variant.arg("second", "Second"), variant.arg("FIRST", "First")};
    QTest::newRow("other case, then cancel")
        << QStringList{"sEcOnD"} << QStringList{"First", "Second"}
        << QStringList{variant.arg("sEcOnD", "Second")};
    // Six names are refused, one message each: empty, blanks only, the parent folder, and three
    // holding a slash or backslash. "Ok" is accepted last.
    QTest::newRow("unsafe names") << QStringList{"", "  ", "..", "a/b", "..\\up", "../First", "Ok"}
                                  << QStringList{"First", "Second", "Ok"}
                                  << QStringList{bad, bad, bad, bad, bad, bad};
    QTest::newRow("cancel") << QStringList() << QStringList{"First", "Second"} << QStringList();
}

void TestEditBatchDlg::addBatch()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, messages);
    QVERIFY(WriteBatch("First", {{"dest_folder", "/one"}}));
    QVERIFY(WriteBatch("Second", {{"dest_folder", "/two"}}));
    SetLast("Second");

    QStringList listed;
    QString current;
    QMap<QString, QByteArray> before;
    QMap<QString, QByteArray> afterAdd;
    // One OK for each message expected, queued before the editor opens. An unexpected message
    // would lack its answer, and one that fails to come leaves a button over; the last check
    // counts those.
    for (int i = 0; i < messages.size(); ++i)
        m_ui->buttons.enqueue(QMessageBox::Ok);
    Edit([&](EditBatchDlg *, Ui::EditBatchDlg *f) {
        before = m_dirs->DataFiles();
        // An accepted name ends the dialog loop, so the last one is
        // accepted or the loop ends with a cancel.
        for (const QString &name : typed)
            TypeName(name);
        // Two batches are stored, so more than two expected entries mean that the last name typed
        // is accepted. Otherwise the dialog would be asked for once more, and a cancelled one is
        // queued to end the loop. The row "duplicate, then cancel" types "First" and still expects
        // two entries.
        const bool endsAccepted = !typed.isEmpty() && entries.size() > 2;
        if (!endsAccepted)
            TypeName(QString(), false);
        f->btnAdd->click();
        listed = Entries(f->batchListCtrl);
        current = f->batchListCtrl->currentText();
        afterAdd = m_dirs->DataFiles();
    });
    QCOMPARE(listed, entries);
    // A batch added is the one shown.
    QCOMPARE(current, entries.size() > 2 ? entries.last() : QStringLiteral("Second"));
    QCOMPARE(Messages(), messages);
    // No batch file is written by adding; the batch shown is remembered.
    const auto batchFiles = [](QMap<QString, QByteArray> files) {
        // Drops everything outside the batch folder before comparing, because the settings file
        // does change: the new batch is remembered at once. erase() hands back the next position,
        // so the iterator is not used after its entry has gone.
        for (auto it = files.begin(); it != files.end();)
            it = it.key().startsWith(QLatin1String("batch/")) ? std::next(it) : files.erase(it);
        return files;
    };
    QCOMPARE(batchFiles(afterAdd), batchFiles(before));
    QCOMPARE(Last(), current);
    // The dialog came back with the name typed before.
    QCOMPARE(m_typedBefore.size(), typed.size() + (entries.size() > 2 ? 0 : 1));
    for (int i = 1; i < m_typedBefore.size(); ++i)
        QCOMPARE(m_typedBefore[i], typed[i - 1]);
    QCOMPARE(m_ui->Unanswered(), 0);
}

// A new batch has no file; added, it is selected and shows a blank batch,
// and what is typed next is written under its name only.
void TestEditBatchDlg::addedBatchStartsBlank()
{
    QVERIFY(WriteBatch("First", {{"dest_folder", "/one"}, {"check_save_excel", "true"}}));
    const QByteArray first = testutil::ReadFile(BatchPath("First"));
    QStringList shown;
    Edit([&](EditBatchDlg *, Ui::EditBatchDlg *f) {
        // Queued before the click, as the name dialog opens and closes within it.
        TypeName("Fresh");
        f->btnAdd->click();
        shown = Shown(f);
        f->batchListCtrl->setCurrentText("Fresh");
        f->editDestFolder->setText("/fresh");
        f->btnClose->click();
    });
    // None of First's values is carried over: its folder and its ticked Excel option are gone from
    // the fields.
    QCOMPARE(shown, QStringList({"", "Click Ok to continue...", "off", "off", "off", "off", "off",
                                 "off", "off"}));
    QCOMPARE(testutil::ReadFile(BatchPath("First")), first);
    QCOMPARE(ReadBatch("Fresh"), With(BlankBatch(), {{"dest_folder", "/fresh"}}));
    QCOMPARE(Last(), QStringLiteral("Fresh"));

    // Into an empty list the first new batch is selected at once.
    QVERIFY(QFile::remove(BatchPath("First")));
    QVERIFY(QFile::remove(BatchPath("Fresh")));
    SetLast(QString());
    QString current;
    Edit([&](EditBatchDlg *, Ui::EditBatchDlg *f) {
        QCOMPARE(f->batchListCtrl->count(), 0);
        TypeName("Lone");
        f->btnAdd->click();
        current = f->batchListCtrl->currentText();
        f->btnClose->click();
    });
    QCOMPARE(current, QStringLiteral("Lone"));
    // The batch was closed without any edit and still has its file. A batch just added is written
    // when it is left, unlike one that exists on disk and did not change.
    QCOMPARE(BatchFiles(), QStringList{"Lone.xml"});
}

void TestEditBatchDlg::addedBatchTakesTheEdits_data()
{
    QTest::addColumn<QString>("shown"); // the batch on show when New is added
    QTest::newRow("whole batch") << "B3";
    QTest::newRow("batch naming a template that is gone") << "BD";
}

// Adding a batch and editing it leaves every other batch file as it was,
// byte for byte: the edits go into the new batch, and a batch naming a
// template that is gone keeps that entry.
void TestEditBatchDlg::addedBatchTakesTheEdits()
{
    QFETCH(QString, shown);
    QVERIFY(WriteBatch("B3", With(BlankBatch(), {{"dest_folder", "/b3"},
                                                 {"template_count", "3"},
                                                 {"template_0", "Alpha"},
                                                 {"template_1", "Beta"},
                                                 {"template_2", "Gamma"}})));
    QVERIFY(WriteBatch("BD", With(BlankBatch(), {{"dest_folder", "/bd"},
                                                 {"check_save_excel", "true"},
                                                 {"template_count", "3"},
                                                 {"template_0", "Alpha"},
                                                 {"template_1", "Gone"},
                                                 {"template_2", "Beta"}})));
    SetLast(shown);
    const QByteArray b3 = testutil::ReadFile(BatchPath("B3"));
    const QByteArray bd = testutil::ReadFile(BatchPath("BD"));
    QStringList goneShown;
    QString current;
    QStringList newShown;
    Edit([&](EditBatchDlg *, Ui::EditBatchDlg *f) {
        // Read before the add button is used, since adding replaces the list with the empty one of
        // the new batch. In the row "BD" the entry "Gone" must be among them although no such
        // template exists.
        for (int i = 0; i < f->selTemplateList->count(); ++i)
            goneShown.append(f->selTemplateList->item(i)->text());
        TypeName("New");
        f->btnAdd->click();
        current = f->batchListCtrl->currentText();
        newShown = Shown(f);
        // Two passes over the three available templates give six entries, Alpha, Beta, Gamma and
        // the same again. If the edits were still tied to the batch shown before, they would
        // appear in B3 or BD.
        for (int round = 0; round < 2; ++round) {
            for (int row = 0; row < f->avlTemplateList->count(); ++row) {
                f->avlTemplateList->setCurrentRow(row);
                f->btnAddTempl->click();
            }
        }
        f->editDestFolder->setText("/new");
        f->btnClose->click();
    });
    QCOMPARE(goneShown, shown == "BD" ? QStringList({"Alpha", "Gone", "Beta"})
                                      : QStringList({"Alpha", "Beta", "Gamma"}));
    QCOMPARE(current, QStringLiteral("New"));
    QCOMPARE(newShown, QStringList({"", "Click Ok to continue...", "off", "off", "off", "off",
                                    "off", "off", "off"}));
    QCOMPARE(testutil::ReadFile(BatchPath("B3")), b3);
    QCOMPARE(testutil::ReadFile(BatchPath("BD")), bd);
    QCOMPARE(ReadBatch("New"), With(BlankBatch(), {{"dest_folder", "/new"},
                                                   {"template_count", "6"},
                                                   {"template_0", "Alpha"},
                                                   {"template_1", "Beta"},
                                                   {"template_2", "Gamma"},
                                                   {"template_3", "Alpha"},
                                                   {"template_4", "Beta"},
                                                   {"template_5", "Gamma"}}));
    // Each of the two old batches is checked byte for byte above; this makes sure that the one new
    // file is the only addition.
    QCOMPARE(BatchFiles(), QStringList({"B3.xml", "BD.xml", "New.xml"}));
    QCOMPARE(Last(), QStringLiteral("New"));
    QCOMPARE(Messages(), QStringList());
}

void TestEditBatchDlg::removeBatch()
{
    QVERIFY(WriteBatch("A", {{"dest_folder", "/a"}}));
    QVERIFY(WriteBatch("B", {{"dest_folder", "/b"}}));
    QVERIFY(WriteBatch("C", {{"dest_folder", "/c"}}));
    SetLast("B");
    QStringList listed;
    QString dest;
    Edit([&](EditBatchDlg *, Ui::EditBatchDlg *f) {
        // An edit still unsaved when the batch is removed. Removing loads another batch, and the
        // save that normally goes with such a change must be left out, or the file just deleted
        // would be written again.
        f->editDestFolder->setText("/b edited");
        f->btnRemove->click();
        listed = Entries(f->batchListCtrl);
        dest = f->editDestFolder->text();
        // Checked with the editor still open: the file goes with the click, not on closing.
        QVERIFY(!QFile::exists(BatchPath("B")));
        f->btnClose->click();
    });
    QCOMPARE(listed, QStringList({"A", "C"}));
    QCOMPARE(Messages(), QStringList());
    // The neighbour was loaded, and the removed batch not written again.
    QVERIFY(dest == "/a" || dest == "/c");
    QCOMPARE(BatchFiles(), QStringList({"A.xml", "C.xml"}));
    QCOMPARE(ReadBatch("A").value("dest_folder").toString(), QStringLiteral("/a"));
    QCOMPARE(ReadBatch("C").value("dest_folder").toString(), QStringLiteral("/c"));
}

// The last batch removed: the fields still hold its values, and nothing
// writes them back, not even under an empty name.
void TestEditBatchDlg::removeOnlyBatch()
{
    QVERIFY(WriteBatch("Only", {{"dest_folder", "/only"}}));
    int count = -1;
    Edit([&](EditBatchDlg *, Ui::EditBatchDlg *f) {
        f->btnRemove->click();
        count = f->batchListCtrl->count();
        // With the list empty this click must change nothing and ask nothing.
        f->btnRemove->click(); // nothing left to remove
        f->btnClose->click();
    });
    QCOMPARE(count, 0);
    QCOMPARE(BatchFiles(), QStringList());
    // The name was remembered when the editor opened. Removing the batch leaves the settings as
    // they are; an empty name is not stored, and the next opening treats the stale one like any
    // batch that is gone.
    QCOMPARE(Last(), QStringLiteral("Only"));
}

void TestEditBatchDlg::templateButtons()
{
    QVERIFY(WriteBatch("T", {{"template_count", "1"}, {"template_0", "Alpha"}}));
    QStringList selected;
    QStringList available;
    Edit([&](EditBatchDlg *, Ui::EditBatchDlg *f) {
        for (int i = 0; i < f->avlTemplateList->count(); ++i)
            available.append(f->avlTemplateList->item(i)->text());
        // Row 1 is Beta. Added twice it gives Alpha, Beta, Beta, and taking out row 0 leaves the
        // two Betas, so a repeated entry stays separate and only the marked row is removed.
        f->avlTemplateList->setCurrentRow(1);
        f->btnAddTempl->click();
        f->btnAddTempl->click();
        f->selTemplateList->setCurrentRow(0);
        f->btnRemoveTempl->click();
        // clearSelection() takes away the marking but leaves the current row where it was. The add
        // button must go by the marking, or it would append a third Beta.
        f->avlTemplateList->clearSelection();
        f->btnAddTempl->click(); // nothing selected, nothing added
        for (int i = 0; i < f->selTemplateList->count(); ++i)
            selected.append(f->selTemplateList->item(i)->text());
        f->btnClose->click();
    });
    QCOMPARE(available, QStringList({"Alpha", "Beta", "Gamma"}));
    QCOMPARE(selected, QStringList({"Beta", "Beta"}));
    // The entries left move up: the Betas were at positions 1 and 2 and are written as template_0
    // and template_1.
    QCOMPARE(ReadBatch("T"),
             With(BlankBatch(),
                  {{"template_count", "2"}, {"template_0", "Beta"}, {"template_1", "Beta"}}));
}

void TestEditBatchDlg::browse_data()
{
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<QString>("dest");
    QTest::newRow("chosen") << QStringList{"/media/usb/results"} << "/media/usb/results";
    // The chooser gives an empty text when it is cancelled, and the folder in the field must stay
    // as it was.
    QTest::newRow("cancelled") << QStringList{""} << "/start";
}

void TestEditBatchDlg::browse()
{
    QFETCH(QStringList, answer);
    QFETCH(QString, dest);
    QVERIFY(WriteBatch("B", {{"dest_folder", "/start"}}));
    m_ui->files.enqueue(answer);
    QString shown;
    QMap<QString, QByteArray> before;
    QMap<QString, QByteArray> afterBrowse;
    Edit([&](EditBatchDlg *, Ui::EditBatchDlg *f) {
        before = m_dirs->DataFiles();
        f->btnBrowseDest->click();
        shown = f->editDestFolder->text();
        // Taken while the editor is still open. The chosen folder is so far only in the field; it
        // would be saved when the dialog is left, after this snapshot.
        afterBrowse = m_dirs->DataFiles();
    });
    QCOMPARE(shown, dest);
    QCOMPARE(afterBrowse, before);
    // Entry 0 is the editor itself, recorded as a dialog, and entry 1 the folder chooser. The text
    // of that entry is the folder the chooser starts in, the one already in the field.
    QCOMPARE(m_ui->questions.size(), 2);
    QCOMPARE(m_ui->questions[1].kind, QStringLiteral("folder"));
    QCOMPARE(m_ui->questions[1].title,
             QStringLiteral("Select target folder for batch measurement results"));
    QCOMPARE(m_ui->questions[1].text, QStringLiteral("/start"));
}

void TestEditBatchDlg::startButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dest"); // "<root>" is a fresh temporary directory
    // The result the editor ends with, 1 for a start and 2 for the area check. Here 0 means that
    // the click was refused and the dialog stayed open.
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("created");
    QTest::newRow("start, existing folder")
        << "btnStartBatch"
        << "<root>" << 1 << QStringList{"Job:run"} << QStringList() << false;
    // One missing folder level is created, which the last column records. In the row with
    // "<root>/missing/new" the parent is missing too, and that is refused instead of creating both
    // levels.
    QTest::newRow("start, new folder")
        << "btnStartBatch"
        << "<root>/new" << 1 << QStringList{"Job:run"} << QStringList() << true;
    QTest::newRow("start, empty folder")
        << "btnStartBatch"
        << "" << 0 << QStringList()
        << QStringList{"information:Error:Please enter a valid destination folder!"} << false;
    QTest::newRow("start, uncreatable folder")
        << "btnStartBatch"
        << "<root>/missing/new" << 0 << QStringList()
        << QStringList{"information:Error:Unable to create destination folder!"} << false;
    // Taken against wherever the program was started: refused, and the
    // folder chooser offered (cancelled here).
    QTest::newRow("start, relative folder")
        << "btnStartBatch"
        << "results" << 0 << QStringList()
        << QStringList{"information:Error:The destination folder \"results\" is no whole path: "
                       "the results would go wherever the program was started. Please choose "
                       "the folder.",
                       "folder:Select target folder for batch measurement results:results"}
        << false;
    // The area check does not look at the destination: neither an empty folder nor one that cannot
    // be created holds it back, and nothing is created.
    QTest::newRow("area check, empty folder")
        << "btnStartAreaCheck"
        << "" << 2 << QStringList{"Job:area"} << QStringList() << false;
    QTest::newRow("area check, uncreatable folder")
        << "btnStartAreaCheck"
        << "<root>/missing/new" << 2 << QStringList{"Job:area"} << QStringList() << false;
}

// Both buttons save first; only a start that passes its folder test ends the
// editor, and the record hands the request on.
void TestEditBatchDlg::startButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, dest);
    QFETCH(int, result);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, messages);
    QFETCH(bool, created);
    QTemporaryDir root;
    // The temporary directory is known only at run time, so the data rows use a mark that is
    // replaced here. Rows without the mark keep their text.
    dest.replace(QStringLiteral("<root>"), root.path());
    QVERIFY(WriteBatch("Job", {{"dest_folder", "/old"}}));
    QVERIFY(WriteBatch("Other", {{"dest_folder", "/other"}}));
    SetLast("Job");

    int ended = -1;
    bool openAfterClick = false;
    Edit([&](EditBatchDlg *dlg, Ui::EditBatchDlg *f) {
        f->editDestFolder->setText(dest);
        f->checkCheckSaveMeasurement->setChecked(true);
        dlg->setResult(-1);
        dlg->findChild<QPushButton *>(button)->click();
        ended = dlg->result();
        // The result was set to -1 just before the click, so -1 afterwards means that the dialog
        // has not ended. Edit() then closes it, which must not lead to a start.
        openAfterClick = ended == -1;
        QCOMPARE(dlg->BatchToStart(), QStringLiteral("Job"));
    });
    QCOMPARE(openAfterClick, result == 0);
    if (result != 0)
        QCOMPARE(ended, result);
    QCOMPARE(m_starter.calls, calls);
    QCOMPARE(Messages(), messages);
    // True only when the folder exists and is not the directory made by the test itself. For
    // "<root>" the second condition makes it false; for "<root>/new" it is true only if the editor
    // created it.
    QCOMPARE(QFileInfo(dest).isDir() && dest != root.path(), created);
    // The same content is expected in every row, so a refused start has saved the edits as well,
    // even with an empty or relative folder in the field.
    QCOMPARE(ReadBatch("Job"),
             With(BlankBatch(), {{"dest_folder", dest}, {"check_save_measurement", "true"}}));
    const Map other{{"dest_folder", "/other"}};
    QCOMPARE(ReadBatch("Other"), other);
}

void TestEditBatchDlg::startWithoutNameKeepsTheChoices_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("call");
    QTest::newRow("start") << "btnStartBatch"
                           << "Lone:run";
    QTest::newRow("area check") << "btnStartAreaCheck"
                                << "Lone:area";
}

// With no batch in the list there is nothing to start: the editor says so
// and stays open with what the operator chose, and once a name is added the
// same choices start under it.
void TestEditBatchDlg::startWithoutNameKeepsTheChoices()
{
    QFETCH(QString, button);
    QFETCH(QString, call);
    QTemporaryDir root;
    // The second entry, the pause text, is empty: with no batch loaded the standard text is not
    // filled in. Of the boxes only the first is ticked, and Beta comes from row 1 of the available
    // templates.
    const QStringList chosen{root.path(), "",    "on",  "off", "off",
                             "off",       "off", "off", "off", "Beta"};
    int open = 0;
    QStringList shown;
    QStringList messages;
    Edit([&](EditBatchDlg *dlg, Ui::EditBatchDlg *f) {
        QCOMPARE(f->batchListCtrl->count(), 0);
        f->editDestFolder->setText(root.path());
        f->checkCheckSaveMeasurement->setChecked(true);
        f->avlTemplateList->setCurrentRow(1);
        f->btnAddTempl->click();
        dlg->setResult(-1);
        dlg->findChild<QPushButton *>(button)->click();
        open = dlg->result();
        shown = Shown(f);
        // Taken before the name is added, so the list holds just what the refused start had to
        // say.
        messages = Messages();
        QVERIFY(m_starter.calls.isEmpty());
        // The refused start must not save either; with no batch chosen a file could only get an
        // empty name.
        QCOMPARE(BatchFiles(), QStringList());

        TypeName("Lone");
        // Here the fields must survive the add button. It differs from adding beside a batch
        // already shown, where the new one starts blank: these choices belong to no batch yet, so
        // the first name given takes them over.
        f->btnAdd->click();
        QCOMPARE(f->batchListCtrl->currentText(), QStringLiteral("Lone"));
        dlg->findChild<QPushButton *>(button)->click();
    });
    QCOMPARE(open, -1);
    QCOMPARE(shown, chosen);
    QCOMPARE(messages, QStringList{"information:Error:The batch has no name. Please add a batch "
                                   "with a name before starting it!"});
    QCOMPARE(m_starter.calls, QStringList{call});
    QCOMPARE(ReadBatch("Lone"), With(BlankBatch(), {{"dest_folder", root.path()},
                                                    {"check_save_measurement", "true"},
                                                    {"pause_message", ""},
                                                    {"template_count", "1"},
                                                    {"template_0", "Beta"}}));
}

// A batch that cannot be written is reported with its file and the reason;
// the old file stays whole, and a start waits for a save that worked.
void TestEditBatchDlg::failedSaveIsReported()
{
    // Holds two keys only, so that a save which worked would differ from it in more than the
    // folder.
    const Map stored{{"dest_folder", "/stored"}, {"template_count", "0"}};
    QVERIFY(WriteBatch("Job", stored));
    const QByteArray before = testutil::ReadFile(BatchPath("Job"));
    QTemporaryDir root;
    QStringList calls;
    Edit([&](EditBatchDlg *dlg, Ui::EditBatchDlg *f) {
        f->editDestFolder->setText(root.path() + "/a folder name long enough to pass the cap");
        {
            // The inner block limits the life of the cap: files can be written again after it, and
            // the second click must then succeed. The folder name in the field makes the batch
            // longer than 64 bytes.
            CFileSizeLimit limit(64);
            dlg->setResult(-1);
            f->btnStartBatch->click();
            // The failed save must keep the dialog open and hand on no start, and the old file
            // must be whole, not cut at the cap.
            QCOMPARE(dlg->result(), -1);
            QCOMPARE(testutil::ReadFile(BatchPath("Job")), before);
        }
        // The same click with the same fields: the failure must not have marked the batch as
        // saved. The folder lies one level below an existing directory, so the start can create
        // it.
        f->btnStartBatch->click();
    });
    QCOMPARE(m_starter.calls, QStringList{"Job:run"});
    const QStringList messages = Messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith("warning::"), qPrintable(messages[0]));
    QVERIFY2(messages[0].contains(BatchPath("Job")), qPrintable(messages[0]));
    // The reason follows the file.
    QVERIFY2(messages[0].section(BatchPath("Job"), 1).trimmed().size() > 2,
             qPrintable(messages[0]));
    QCOMPARE(ReadBatch("Job").value("dest_folder").toString(),
             root.path() + "/a folder name long enough to pass the cap");
}

// One real modal run: Escape ends it like the window's close button, with
// result 0, and the shown batch is saved on the way out.
void TestEditBatchDlg::modalRunEndedByEscape()
{
    QVERIFY(WriteBatch("Job", {{"dest_folder", "/one"}}));
    // Without the scripted answers the dialogs really run. The test therefore cannot use Edit(),
    // which relies on that queue, and sets the folders and calls Run itself.
    m_ui.reset(); // the real dialogs
    m_def->SetFolders(m_batch, m_templates);
    // Set up before Run, which does not return until the dialog has ended. The action runs once
    // the dialog is modal, and its key press is what ends the loop.
    CModalDriver::WhenModal([](QWidget *w) {
        auto *dlg = qobject_cast<EditBatchDlg *>(w);
        QVERIFY(dlg);
        dlg->Form()->editDestFolder->setText("/typed");
        CModalDriver::Key(w, Qt::Key_Escape);
    });
    EditBatchDlg dlg(m_def.get());
    QCOMPARE(dlg.Run(m_conf.get()), 0);
    // The result 0 alone would also fit a dialog that closed for another reason, so the driver is
    // asked whether its action ran and had no failure.
    QVERIFY(CModalDriver::ActionRan());
    QVERIFY(!CModalDriver::Failed());
    QCOMPARE(ReadBatch("Job"), With(BlankBatch(), {{"dest_folder", "/typed"}}));
}

void TestEditBatchDlg::saveScreenshotTakesClicks_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("centre") << "centre";
    QTest::newRow("text") << "text";
    QTest::newRow("box") << "box";
    QTest::newRow("right end shown") << "right end";
}

// "Save Screenshot" lies on the untitled group box of its sub-option; a
// click anywhere on the check box toggles it, delivered as the window
// system delivers it (to the widget under the pointer), and the sub-option
// below still takes its own clicks.
void TestEditBatchDlg::saveScreenshotTakesClicks()
{
    QFETCH(QString, where);
    EditBatchDlg dlg(m_def.get());
    Ui::EditBatchDlg *f = dlg.Form();
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCheckBox *box = f->checkCheckSaveScreenShot;
    // The form's geometry is kept.
    QCOMPARE(box->geometry(), QRect(0, 0, 464, 22));
    QCOMPARE(f->groupBox->geometry(), QRect(0, 10, 461, 41));

    // The style works out its rectangles from an option. initFrom() copies size, state and font
    // from the check box but not its label, so the text is set by hand; the rectangle of the
    // contents depends on it.
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    QPoint at;
    if (where == QLatin1String("centre"))
        at = box->rect().center();
    else if (where == QLatin1String("text"))
        at = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).center();
    else if (where == QLatin1String("box"))
        at = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
    else // the frame clips the check box on the right
        at = QPoint(box->visibleRegion().boundingRect().right() - 5, box->height() / 2);
    QVERIFY(box->visibleRegion().contains(at));
    // The fixture means what it says: the group box lies under that point.
    QVERIFY(f->groupBox->geometry().contains(box->mapTo(f->frame, at)) || at.y() < 10);

    // The click goes to the window and not to the widget, so Qt looks up which child lies under
    // the point. A click sent straight to the check box would reach it even with the group box on
    // top, and the test would pass without proving anything.
    const auto click = [&dlg](QWidget *w, const QPoint &p) {
        QTest::mouseClick(dlg.windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(&dlg, p));
    };
    QVERIFY(!box->isChecked());
    click(box, at);
    QVERIFY(box->isChecked());
    click(box, at);
    QVERIFY(!box->isChecked());

    QCheckBox *sub = f->checkInclTable;
    // The other side of the overlap: raising the check box must not take clicks from the
    // sub-option, and ticking the sub-option must not tick the box above it.
    click(sub, sub->rect().center());
    QVERIFY(sub->isChecked());
    QVERIFY(!box->isChecked());
}

// Names that leave the batch folder are neither read nor written.
void TestEditBatchDlg::namesLeavingTheFolder()
{
    // The file is a valid batch one level above the batch folder. If the name were simply joined
    // to the folder, the load would find it and show "/outside".
    const QString outside = QDir(m_batch).filePath(QStringLiteral("../outside.xml"));
    QVERIFY(SaveXmlSettings({{"dest_folder", "/outside"}}, outside, nullptr));
    const QByteArray before = testutil::ReadFile(outside);
    m_def->SetFolders(m_batch, m_templates);
    EditBatchDlg dlg(m_def.get());
    Ui::EditBatchDlg *f = dlg.Form();
    QVERIFY(!dlg.LoadBatch(QStringLiteral("../outside")));
    // The refused load leaves the folder field empty.
    QCOMPARE(f->editDestFolder->text(), QString());
    f->editDestFolder->setText(QStringLiteral("/typed"));
    // With a text in the field a save that went through would change the file outside, which the
    // byte comparison would show.
    QVERIFY(!dlg.SaveBatch(QStringLiteral("../outside")));
    QCOMPARE(testutil::ReadFile(outside), before);
    // Just one message for both calls: the refused load says nothing by itself, and the refused
    // save is reported like any other save that failed.
    QCOMPARE(Messages().size(), 1);
    QVERIFY(Messages().value(0).startsWith(QStringLiteral("warning::Unable to save the batch file")));
}

#include "tst_editbatchdlg.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestEditBatchDlg)
