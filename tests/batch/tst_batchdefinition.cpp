// The batch record: how a batch file's values read, the entry walk, the
// start (file load and destination folder), the durations, and the editor's
// refusal while a batch runs.
#include "batch/batchdefinition.h"
#include "batch/measurementtemplate.h"
#include "core/xmlsettings.h"
#include "tests/support/testutil.h"
#include "tests/support/widgets/scriptedui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

using Map = QSettings::SettingsMap;

// A batch folder and a template folder in a temporary directory.
struct CBatchFolders
{
    // Must stay the first member: members are initialised in order of declaration, and the two
    // paths below are built from root.path().
    QTemporaryDir root;
    QString batch = root.path() + QStringLiteral("/batch");
    QString templates = root.path() + QStringLiteral("/templates");

    CBatchFolders()
    {
        QDir().mkpath(batch);
        QDir().mkpath(templates);
    }
    // Takes the name without ".xml" and replaces a file of that name. The result tells whether the
    // file was written.
    bool Write(const QString &name, const Map &map) const
    {
        return SaveXmlSettings(map, batch + QLatin1Char('/') + name + QStringLiteral(".xml"),
                               nullptr);
    }
};

// A record whose store holds map, loaded the way the window loads it.
bool Started(CBatchDefinition &def, const CBatchFolders &dirs, const Map &map)
{
    // The folders come before Start, which looks the name up in the batch folder.
    def.SetFolders(dirs.batch, dirs.templates);
    // Start refuses a batch without a usable destination, so tests that don't care get the
    // temporary directory. A dest_folder given by the test stays, even an empty one.
    Map withDest = map;
    if (!withDest.contains(QStringLiteral("dest_folder")))
        withDest.insert(QStringLiteral("dest_folder"), dirs.root.path());
    // The file is b.xml on each call, so a test can start "b" again later. A successful call
    // leaves Running() set, because false asks for a batch run and true for an area check; tests
    // that need an idle record call ResetRunning afterwards.
    return dirs.Write(QStringLiteral("b"), withDest) && def.Start(QStringLiteral("b"), false);
}

} // namespace

// The tests share no state, as each makes its own record and, where files are needed, its own
// folders. Many start a good batch first, provoke a refusal and then check what the record kept. A
// ScriptedUi catches the message boxes, and its questions list shows whether and what the user was
// told.
class TestBatchDefinition : public QObject
{
    Q_OBJECT

private slots:
    void filePath();
    void flags_data();
    void flags();
    void textValues();
    void entries_data();
    void entries();
    void nextTemplateName();
    void startMissingFile();
    void startRefusesDamagedFile_data();
    void startRefusesDamagedFile();
    void startDestination_data();
    void startDestination();
    void startAreaCheckKeepsOtherFlag();
    void removeFile();
    void namesLeavingTheFolder_data();
    void namesLeavingTheFolder();
    void durations();
    void durationsOfAClaimedCount();
    void editRefusedWhileRunning_data();
    void editRefusedWhileRunning();
};

void TestBatchDefinition::filePath()
{
    CBatchDefinition def;
    def.SetFolders(QStringLiteral("/data/batch"), QStringLiteral("/data/templates"));
    QCOMPARE(def.FilePath(QStringLiteral("Run A")), QStringLiteral("/data/batch/Run A.xml"));
    // An empty name is not refused at this stage; the path is simply built with nothing before
    // ".xml".
    QCOMPARE(def.FilePath(QString()), QStringLiteral("/data/batch/.xml"));
    QVERIFY(!def.FilePath(QStringLiteral("x")).contains(QLatin1Char('\\')));
}

void TestBatchDefinition::flags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    // The rows follow the rule QVariant has for turning a string into a bool: empty, "0" and
    // "false" in upper or lower case are false, other text is true, even "no" and "00".
    QTest::newRow("true") << "true" << true;
    QTest::newRow("false") << "false" << false;
    QTest::newRow("FALSE") << "FALSE" << false;
    QTest::newRow("False") << "False" << false;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("no") << "no" << true;
    QTest::newRow("00") << "00" << true;
}

// Every flag reads its own key with the same rule.
void TestBatchDefinition::flags()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    using Getter = bool (CBatchDefinition::*)() const;
    // Pairs each key with its getter. A new flag is covered by adding a row here, which also puts
    // its key among the opposite values of the other rows.
    const QList<QPair<const char *, Getter>> getters = {
        {"check_save_measurement", &CBatchDefinition::IsSaveMeasurement},
        {"check_save_screenshot", &CBatchDefinition::IsSaveScreenshot},
        {"check_tablescreenshot", &CBatchDefinition::IsTableScreenshot},
        {"check_save_excel", &CBatchDefinition::IsSaveExcel},
        {"check_create_collection", &CBatchDefinition::IsCreateCollection},
        {"check_collection_foundonly", &CBatchDefinition::IsCollectionFoundOnly},
        {"check_pause_message", &CBatchDefinition::IsPauseMessage},
    };
    CBatchFolders dirs;
    for (const auto &getter : getters) {
        // A new record per getter, so that no value is left over from the round before.
        CBatchDefinition def;
        // The opposite value everywhere else shows that each getter reads
        // only its key.
        Map map;
        for (const auto &other : getters)
            map.insert(QLatin1String(other.first), expected ? "false" : "true");
        // Has to follow the loop, which has just given this key the opposite value as well.
        map.insert(QLatin1String(getter.first), text);
        QVERIFY(Started(def, dirs, map));
        QVERIFY2((def.*getter.second)() == expected, getter.first);
    }

    // Missing keys read false.
    CBatchDefinition def;
    QVERIFY(Started(def, dirs, Map()));
    for (const auto &getter : getters)
        QVERIFY2(!(def.*getter.second)(), getter.first);
}

void TestBatchDefinition::textValues()
{
    CBatchFolders dirs;
    CBatchDefinition def;
    // A record that has not been started answers with empty values and a count of 0.
    QVERIFY(def.DestFolder().isEmpty());
    QVERIFY(def.PauseMessage().isEmpty());
    QCOMPARE(def.TemplateCount(), 0);

    QVERIFY(Started(def, dirs, {{"pause_message", ""}}));
    QVERIFY(def.PauseMessage().isEmpty());
    QCOMPARE(def.DestFolder(), dirs.root.path());

    // The signs & and < > have a meaning in XML, so the text comes back whole only if they are
    // escaped in the file and restored on loading.
    QVERIFY(Started(def, dirs, {{"pause_message", "Turn the sample & press Ok <now>"}}));
    QCOMPARE(def.PauseMessage(), QStringLiteral("Turn the sample & press Ok <now>"));
}

void TestBatchDefinition::entries_data()
{
    QTest::addColumn<Map>("map");
    QTest::addColumn<int>("count");
    // Holds one name more at either end than there are entries, to show that indexes just outside
    // give an empty name.
    QTest::addColumn<QStringList>("names"); // TemplateName(-1 .. count)

    QTest::newRow("no count") << Map{{"template_0", "A"}} << 0 << QStringList{"", ""};
    QTest::newRow("count 0") << Map{{"template_count", "0"}, {"template_0", "A"}} << 0
                             << QStringList{"", ""};
    QTest::newRow("not a number") << Map{{"template_count", "two"}, {"template_0", "A"}} << 0
                                  << QStringList{"", ""};
    // A negative count is handed on as it stands and not raised to 0. Code that uses TemplateCount
    // as a size has to expect that.
    QTest::newRow("negative") << Map{{"template_count", "-2"}, {"template_0", "A"}} << -2
                              << QStringList{"", ""};
    // The same template may stand in a batch twice, and both entries count. template_3 lies beyond
    // a count of 3 and is left out.
    QTest::newRow("three") << Map{{"template_count", "3"},
                                  {"template_0", "A"},
                                  {"template_1", "B"},
                                  {"template_2", "A"},
                                  {"template_3", "extra"}}
                           << 3 << QStringList{"", "A", "B", "A", ""};
    // A run ends at the first entry the file lacks (its name is empty), and
    // so do the entries: nothing past it is counted, listed or estimated.
    QTest::newRow("entry 1 missing")
        << Map{{"template_count", "3"}, {"template_0", "A"}, {"template_2", "C"}} << 1
        << QStringList{"", "A", ""};
    // Sorted as text, template_10 comes before template_2. The entries have to follow their
    // numbers, which puts K last, at index 10.
    QTest::newRow("ten, keys sorted as text")
        << Map{{"template_count", "11"}, {"template_0", "A"}, {"template_1", "B"},
               {"template_10", "K"},     {"template_2", "C"}, {"template_3", "D"},
               {"template_4", "E"},      {"template_5", "F"}, {"template_6", "G"},
               {"template_7", "H"},      {"template_8", "I"}, {"template_9", "J"}}
        << 11 << QStringList{"", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", ""};
    // A count beyond the last entry key names nothing but empty entries
    // past it: the entries the file holds are what counts.
    QTest::newRow("count far beyond the entries")
        << Map{{"template_count", "2147483647"}, {"template_0", "A"}, {"template_1", "B"}} << 2
        << QStringList{"", "A", "B", ""};
    // Here the gap at entry 1 decides, neither the claimed 9 nor the key of entry 2.
    QTest::newRow("count beyond, entry 1 missing")
        << Map{{"template_count", "9"}, {"template_0", "A"}, {"template_2", "C"}} << 1
        << QStringList{"", "A", ""};
    // Taking the highest key as the end would give 100000000 entries. The first gap, at entry 2,
    // sets the count.
    QTest::newRow("one stray entry far out")
        << Map{{"template_count", "2147483647"},
               {"template_0", "A"},
               {"template_1", "B"},
               {"template_99999999", "Z"}}
        << 2 << QStringList{"", "A", "B", ""};
    // 2147483647 is the largest int, so computing a count as highest index plus one would overflow
    // on these keys.
    QTest::newRow("stray entries at the int limit")
        << Map{{"template_count", "2147483647"},
               {"template_0", "A"},
               {"template_2147483646", "Y"},
               {"template_2147483647", "Z"}}
        << 1 << QStringList{"", "A", ""};
    // None of these keys is spelt the way index 1 is, so the entries end after A, and the odd
    // spellings do not stretch the count.
    QTest::newRow("only keys a count reads")
        << Map{{"template_count", "5"},
               {"template_0", "A"},
               {"template_03", "leading zero"},
               {"template_+2", "sign"},
               {"template_99999999999", "beyond int"}}
        << 1 << QStringList{"", "A", ""};
    QTest::newRow("no entry keys") << Map{{"template_count", "4"}} << 0 << QStringList{"", ""};
}

void TestBatchDefinition::entries()
{
    QFETCH(Map, map);
    QFETCH(int, count);
    QFETCH(QStringList, names);
    CBatchFolders dirs;
    CBatchDefinition def;
    QVERIFY(Started(def, dirs, map));
    QCOMPARE(def.TemplateCount(), count);
    QStringList read;
    // qMax keeps the loop going for a negative count: -2 still reads the names at -1 and 0, the
    // two strings that row expects. A count of 3 reads five names, from -1 to 3.
    for (int i = -1; i <= qMax(count, 0); ++i)
        read.append(def.TemplateName(i));
    QCOMPARE(read, names);
}

// The window's walk: the counter starts at -1 and an empty name ends the
// batch, so a missing entry ends it early.
void TestBatchDefinition::nextTemplateName()
{
    CBatchFolders dirs;
    CBatchDefinition def;
    QVERIFY(
        Started(def, dirs, {{"template_count", "3"}, {"template_0", "A"}, {"template_2", "C"}}));
    // NextTemplateName steps the counter first and then reads, so -1 leads to entry 0. The step
    // happens even when the name comes back empty, so the counter then stands on the entry that
    // ended the batch.
    int counter = -1;
    QCOMPARE(def.NextTemplateName(counter), QStringLiteral("A"));
    QCOMPARE(counter, 0);
    QCOMPARE(def.NextTemplateName(counter), QString());
    QCOMPARE(counter, 1);
    // The file does hold C as entry 2, but it lies behind the gap. Calling on after an empty name
    // does not bring it back.
    QCOMPARE(def.NextTemplateName(counter), QString());
    QCOMPARE(counter, 2);

    CBatchDefinition empty;
    QVERIFY(Started(empty, dirs, {{"template_count", "0"}}));
    counter = -1;
    QCOMPARE(empty.NextTemplateName(counter), QString());
    QCOMPARE(counter, 0);
}

void TestBatchDefinition::startMissingFile()
{
    ScriptedUi ui;
    CBatchFolders dirs;
    CBatchDefinition def;
    QVERIFY(Started(def, dirs, {{"template_count", "1"}, {"template_0", "Kept"}}));
    // Clears the flag set by the good start, so that the one found below must come from the failed
    // call.
    def.ResetRunning();

    QVERIFY(!def.Start(QStringLiteral("absent"), false));
    // Start sets the flag even when it returns false. A caller has to go by the return value and
    // call ResetRunning after a failure too.
    QVERIFY(def.Running());
    QVERIFY(!def.AreaCheckRunning());
    // The store keeps the batch started before.
    QCOMPARE(def.TemplateName(0), QStringLiteral("Kept"));
    // A name no file can carry fails the same way.
    QVERIFY(!def.Start(QStringLiteral("a/b/c"), true));
    QVERIFY(def.AreaCheckRunning());
    // Start shows no message for a file it cannot load, so telling the user is left to the caller.
    QVERIFY(ui.questions.isEmpty());

    def.ResetRunning();
    QVERIFY(!def.Running());
    QVERIFY(!def.AreaCheckRunning());
}

void TestBatchDefinition::startRefusesDamagedFile_data()
{
    QTest::addColumn<QByteArray>("content");
    const QByteArray whole = "<?xml version=\"1.0\"?>\n<Settings>\n"
                             " <dest_folder>/tmp</dest_folder>\n"
                             " <template_0>New</template_0>\n"
                             " <template_count>1</template_count>\n</Settings>\n";
    // The cut falls inside the tag, after "<template_". The destination and template_0 are
    // complete by then, so a reader that keeps what it has would find a batch that looks usable.
    QTest::newRow("cut short") << whole.left(whole.indexOf("<template_count>") + 10);
    // The settings are complete here and just the root's end tag is lacking, which must be enough
    // to refuse the file.
    QTest::newRow("no root end") << whole.left(whole.lastIndexOf("</Settings>"));
    // Well-formed XML with a count in it, refused for the name of its root alone.
    QTest::newRow("other root") << QByteArray("<Other><template_count>1</template_count></Other>");
    QTest::newRow("empty") << QByteArray();
    // The length is given because the text begins with a zero byte. Without it the array would end
    // there, and the row would repeat "empty".
    QTest::newRow("garbage") << QByteArray("\x00\x01 not xml", 10);
}

// A damaged file is not run on what could be read of it.
void TestBatchDefinition::startRefusesDamagedFile()
{
    QFETCH(QByteArray, content);
    ScriptedUi ui;
    CBatchFolders dirs;
    CBatchDefinition def;
    QVERIFY(Started(def, dirs, {{"template_count", "1"}, {"template_0", "Old"}}));
    // A copy of the whole store, so that a single value leaking in from the damaged file shows up,
    // not just a changed template name.
    const Map before = def.Store();
    def.ResetRunning();

    QVERIFY(testutil::WriteFile(dirs.batch + "/damaged.xml", content));
    QVERIFY(!def.Start(QStringLiteral("damaged"), false));
    QVERIFY(def.Running());
    QCOMPARE(def.Store(), before);
    QCOMPARE(def.TemplateName(0), QStringLiteral("Old"));
    QVERIFY(ui.questions.isEmpty());
}

void TestBatchDefinition::startDestination_data()
{
    QTest::addColumn<QString>("dest"); // "<root>" is the temporary directory
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("created");
    QTest::newRow("existing") << "<root>/out" << true << false;
    // Start makes the last folder of the path if its parent exists. With two levels missing, as in
    // the next row, it refuses and creates neither.
    QTest::newRow("one level new") << "<root>/new" << true << true;
    QTest::newRow("two levels new") << "<root>/missing/new" << false << false;
    QTest::newRow("a file") << "<root>/file" << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("relative") << "results" << false << false;
}

void TestBatchDefinition::startDestination()
{
    QFETCH(QString, dest);
    QFETCH(bool, started);
    QFETCH(bool, created);
    ScriptedUi ui;
    CBatchFolders dirs;
    dest.replace(QStringLiteral("<root>"), dirs.root.path());
    QVERIFY(QDir().mkpath(dirs.root.path() + "/out"));
    // This file must outlive the start, which shows that an existing destination is used as it is
    // and not emptied.
    QVERIFY(testutil::WriteFile(dirs.root.path() + "/out/kept", "x"));
    QVERIFY(testutil::WriteFile(dirs.root.path() + "/file", "x"));
    // Noted before the start; afterwards a folder just made could not be told from one that was
    // there.
    const bool existed = QFileInfo(dest).isDir();

    CBatchDefinition def;
    QWidget parent;
    def.SetParentWindow(&parent);
    // Compares the result instead of demanding success, since four of the six rows expect a
    // refusal.
    QVERIFY(Started(def, dirs, {{"dest_folder", dest}}) == started);
    QCOMPARE(QFileInfo(dest).isDir(), started);
    QCOMPARE(!existed && QFileInfo(dest).isDir(), created);
    QVERIFY(QFile::exists(dirs.root.path() + "/out/kept"));
    // The current directory is not the destination of an empty folder.
    QVERIFY(!QDir::current().exists(QStringLiteral("kept")));

    if (started) {
        QVERIFY(ui.questions.isEmpty());
    } else {
        QCOMPARE(ui.questions.size(), 1);
        QCOMPARE(ui.questions[0].kind, QStringLiteral("warning"));
        QCOMPARE(ui.questions[0].title, QString());
        // Qt counts an empty path as relative, so the test for empty comes first. It sends the row
        // "empty" to the general message and leaves the special one to "results".
        const bool relative = !dest.isEmpty() && QDir::isRelativePath(dest);
        QCOMPARE(ui.questions[0].text,
                 relative ? QStringLiteral("The batch's destination folder \"results\" is no "
                                           "whole path: its files would go wherever the program "
                                           "was started. Choose the folder in the batch editor.")
                          : "Unable to create Batch target folder!\n\n" + dest);
        // A relative path must be refused before a folder is made, or it would appear in the
        // current directory.
        QVERIFY(!QDir::current().exists(QStringLiteral("results")));
        QCOMPARE(ui.questions[0].buttons, int(QMessageBox::Ok));
    }
    // The file was loaded either way.
    QCOMPARE(def.DestFolder(), dest);
    // A refused destination still leaves the new batch loaded and the flag set, unlike a damaged
    // file, which leaves the old store in place. In both cases ResetRunning is up to the caller.
    QVERIFY(def.Running());
}

void TestBatchDefinition::startAreaCheckKeepsOtherFlag()
{
    CBatchFolders dirs;
    CBatchDefinition def;
    QVERIFY(Started(def, dirs, Map()));
    QVERIFY(def.Running());
    // Starts the b.xml that Started has written. The area check adds its own flag and leaves the
    // batch flag alone.
    QVERIFY(def.Start(QStringLiteral("b"), true));
    QVERIFY(def.Running());
    QVERIFY(def.AreaCheckRunning());
    def.ResetRunning();
    QVERIFY(def.Start(QStringLiteral("b"), true));
    // After a reset the area check sets just its own flag, so the batch flag seen above was left
    // from the first start.
    QVERIFY(!def.Running());
    QVERIFY(def.AreaCheckRunning());
}

void TestBatchDefinition::removeFile()
{
    CBatchFolders dirs;
    CBatchDefinition def;
    def.SetFolders(dirs.batch, dirs.templates);
    QVERIFY(dirs.Write(QStringLiteral("gone"), {{"template_count", "0"}}));
    QVERIFY(dirs.Write(QStringLiteral("kept"), {{"template_count", "0"}}));
    def.RemoveFile(QStringLiteral("gone"));
    // Removing a batch that has no file must pass quietly and leave the others in place.
    def.RemoveFile(QStringLiteral("never there"));
    QCOMPARE(QDir(dirs.batch).entryList(QDir::Files), QStringList{"kept.xml"});
}

void TestBatchDefinition::namesLeavingTheFolder_data()
{
    QTest::addColumn<QString>("name"); // "<root>" is the temporary directory
    QTest::newRow("parent") << "../victim";
    // Begins inside the batch folder and leaves it later, so looking at the start of the name
    // would not be enough to catch it.
    QTest::newRow("down and up") << "sub/../../victim";
    // FilePath does not hang an absolute name below the batch folder; the name stands as the path,
    // which is how this row gets outside.
    QTest::newRow("absolute") << "<root>/victim";
}

// A name that leaves the batch folder deletes and starts nothing there:
// every row names <root>/victim.xml, a valid batch beside the folder.
void TestBatchDefinition::namesLeavingTheFolder()
{
    QFETCH(QString, name);
    ScriptedUi ui;
    CBatchFolders dirs;
    name.replace(QStringLiteral("<root>"), dirs.root.path());
    // The row "down and up" passes through sub, which has to exist for its path to resolve.
    QVERIFY(QDir().mkpath(dirs.batch + "/sub"));
    const QString victim = dirs.root.path() + "/victim.xml";
    // A complete batch with an existing destination, so that a refusal can only be due to where
    // the file lies.
    QVERIFY(SaveXmlSettings({{"dest_folder", dirs.root.path()},
                             {"template_count", "1"},
                             {"template_0", "Outside"}},
                            victim, nullptr));
    CBatchDefinition def;
    QVERIFY(Started(def, dirs, {{"template_count", "1"}, {"template_0", "Inside"}}));
    def.ResetRunning();
    // The fixture means what it says: the name reaches the victim.
    QCOMPARE(QFileInfo(def.FilePath(name)).canonicalFilePath(),
             QFileInfo(victim).canonicalFilePath());

    // RemoveFile gives no result, so the file itself has to show that nothing was deleted.
    def.RemoveFile(name);
    QVERIFY(QFile::exists(victim));
    QVERIFY(!def.Start(name, false));
    // Had the outside file been loaded, this would read "Outside".
    QCOMPARE(def.TemplateName(0), QStringLiteral("Inside"));
    QVERIFY(ui.questions.isEmpty());
}

void TestBatchDefinition::durations()
{
    CBatchFolders dirs;
    const Map wide{{"start_position_x", "6"},
                   {"end_position_x", "494"},
                   {"start_position_y", "6"},
                   {"end_position_y", "331"},
                   {"scanline_step_x", "3"}};
    // Differs from wide in the x range alone: 6 to 100 against 6 to 494, a width of 94 against
    // 488. The estimate for Narrow must therefore be the smaller one.
    Map narrow = wide;
    narrow.insert(QStringLiteral("end_position_x"), QStringLiteral("100"));
    QVERIFY(SaveXmlSettings(wide, dirs.templates + "/Wide.xml", nullptr));
    QVERIFY(SaveXmlSettings(narrow, dirs.templates + "/Narrow.xml", nullptr));
    CMeasurementTemplate record;
    // The template files are written before the list is filled from their folder, and the
    // estimates are asked for after that.
    record.FillTemplateList(dirs.templates, nullptr, {});
    // Wide stands here twice, to show that durations belong to entries and not to names. Gone has
    // no file.
    const QStringList names{"Wide", "Narrow", "Gone", "Wide"};
    QList<double> expected;
    for (const QString &name : names)
        expected.append(record.EstimateDuration(name));
    // The fixture means what it says: two sizes read, the missing one free.
    QVERIFY(expected[0] > expected[1]);
    QVERIFY(expected[1] > 0.0);
    QCOMPARE(expected[2], 0.0);

    CBatchDefinition def;
    // -1 means that no duration is known. It must stay apart from 0, which is a computed result,
    // as for the missing template.
    QCOMPARE(def.TemplateDuration(0), -1.0);
    Map map{{"template_count", "4"}};
    for (int i = 0; i < names.size(); ++i)
        map.insert(QStringLiteral("template_%1").arg(i), names[i]);
    QVERIFY(Started(def, dirs, map));
    // Nothing computed yet.
    QCOMPARE(def.TemplateDuration(0), -1.0);

    // QCOMPARE allows doubles a small relative difference, so the order in which the sum is added
    // up does not matter.
    QCOMPARE(def.ComputeDurations(record), expected[0] + expected[1] + expected[2] + expected[3]);
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(def.TemplateDuration(i), expected[i]);
    QCOMPARE(def.TemplateDuration(4), -1.0);
    QCOMPARE(def.TemplateDuration(-1), -1.0);
    // The remaining time includes the entry asked for: index 1 adds entries 1, 2 and 3. Index 4,
    // one past the last, gives -1 and not 0.
    QCOMPARE(def.RemainingDuration(1), expected[1] + expected[2] + expected[3]);
    QCOMPARE(def.RemainingDuration(3), expected[3]);
    QCOMPARE(def.RemainingDuration(4), -1.0);

    // A batch without entries takes nothing and forgets the old list.
    QVERIFY(Started(def, dirs, {{"template_count", "0"}}));
    QCOMPARE(def.ComputeDurations(record), 0.0);
    // Entry 0 has the same name as in the first batch, so an old time would look right here. Until
    // ComputeDurations runs again the answer has to be -1.
    QVERIFY(Started(def, dirs, {{"template_count", "1"}, {"template_0", "Wide"}}));
    QCOMPARE(def.TemplateDuration(0), -1.0);
}

// A file claiming far more entries than it holds, with one stray entry far
// out: the durations are those of the entries a run reaches, at once and
// without a list of the claimed size.
void TestBatchDefinition::durationsOfAClaimedCount()
{
    CBatchFolders dirs;
    QVERIFY(SaveXmlSettings({{"end_position_x", "200"}}, dirs.templates + "/Short.xml", nullptr));
    CMeasurementTemplate record;
    record.FillTemplateList(dirs.templates, nullptr, {});
    const double one = record.EstimateDuration(QStringLiteral("Short"));
    QVERIFY(one > 0.0);

    CBatchDefinition def;
    // Entries 0 and 1 exist and entry 2 is missing, so two count. One double for each claimed
    // entry would take about 17 GB.
    QVERIFY(Started(def, dirs,
                    {{"template_count", "2147483647"},
                     {"template_0", "Short"},
                     {"template_1", "Short"},
                     {"template_99999999", "Short"}}));
    QCOMPARE(def.TemplateCount(), 2);
    QCOMPARE(def.ComputeDurations(record), 2 * one);
    QCOMPARE(def.TemplateDuration(1), one);
    QCOMPARE(def.TemplateDuration(2), -1.0);
    QCOMPARE(def.RemainingDuration(0), 2 * one);
    // Stands on the last entry a run reaches. The step to 2 must give an empty name, so that the
    // run ends where the durations do.
    int counter = 1;
    QCOMPARE(def.NextTemplateName(counter), QString());
}

void TestBatchDefinition::editRefusedWhileRunning_data()
{
    QTest::addColumn<bool>("run");
    QTest::addColumn<bool>("areaCheck");
    QTest::addColumn<QString>("text");
    QTest::newRow("batch") << true << false
                           << "Batch is currently running! Stop batch processing first.";
    QTest::newRow("area check")
        << false << true << "Batch area check is currently running! Stop batch area check first.";
    // With both flags set, the batch is the one the message names, and the user is told once.
    QTest::newRow("both") << true << true
                          << "Batch is currently running! Stop batch processing first.";
}

void TestBatchDefinition::editRefusedWhileRunning()
{
    QFETCH(bool, run);
    QFETCH(bool, areaCheck);
    QFETCH(QString, text);
    ScriptedUi ui;
    CBatchFolders dirs;
    CBatchDefinition def;
    QVERIFY(Started(def, dirs, Map()));
    // Started has set the batch flag, which would spoil the row "area check". After the reset just
    // the flags of the row are set, by real starts.
    def.ResetRunning();
    if (run)
        QVERIFY(def.Start(QStringLiteral("b"), false));
    if (areaCheck)
        QVERIFY(def.Start(QStringLiteral("b"), true));

    QWidget window;
    // These folders do not exist and differ from those of the record, so an Edit that went on
    // would show, either by creating them or by a changed BatchFolder().
    const QString other = dirs.root.path() + "/other";
    def.Edit(&window, nullptr, other + "/batch", other + "/templates", nullptr);
    // One message, even when both flags are set.
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions[0].kind, QStringLiteral("information"));
    QCOMPARE(ui.questions[0].title, QString());
    QCOMPARE(ui.questions[0].text, text);
    QCOMPARE(ui.questions[0].buttons, int(QMessageBox::Ok));
    // Nothing else happened: no editor, no folder, the folders kept.
    QVERIFY(!QFileInfo::exists(other));
    QCOMPARE(def.BatchFolder(), dirs.batch);
}

#include "tst_batchdefinition.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestBatchDefinition)
