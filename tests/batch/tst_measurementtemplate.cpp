// The template record and its files: estimates, listing, new names, loading
// and saving with unknown keys kept, refusals of damaged files and of names
// that leave the folder, failed writes, correction factors and the edit
// flows, driven through the scripted editor run.
#include "batch/measurementtemplate.h"
#include "batch/templateeditordlg.h"
#include "batch/templatehost.h"
#include "core/xmlsettings.h"
#include "tests/support/casefoldingfileops.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/testutil.h"
#include "tests/support/widgets/scriptedui.h"
#include "tests/support/widgets/widgettest.h"
#include "ui_templateeditordlg.h"

#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

using Map = QSettings::SettingsMap;
using Factors = QMap<QString, double>;

// Writes a fixture through the same SaveXmlSettings that the tests pair with LoadXmlSettings. A
// failed QVERIFY in the caller prints just the expression, so the path and the reason are logged
// here before false is returned.
bool WriteTemplate(const QString &path, const Map &map)
{
    QString error;
    const bool ok = SaveXmlSettings(map, path, &error);
    if (!ok)
        qWarning() << path << error;
    return ok;
}

// The result of LoadXmlSettings is dropped on purpose of simplicity for callers: a file that could
// not be loaded shows up as missing keys in the comparisons that follow. Code that must tell a
// damaged file from an empty one should compare the bytes instead, as the tests below do with
// testutil::ReadFile.
Map ReadTemplate(const QString &path)
{
    Map map;
    LoadXmlSettings(map, path);
    return map;
}

// The 14 values and auto_net, for comparing records.
QVariantList Values(const CMeasurementTemplate &t)
{
    // The order here is the order of the literal lists in constructorValues(), loadSaveRoundTrip()
    // and defaultWithoutAFile(). Moving or inserting a field means changing those lists in step,
    // or a value is compared with its neighbour's.
    return {t.scanValidation,   t.lowLightLimit,  t.highLightLimit, t.lightDistance,
            t.signalQuality,    t.useSignalQuality, t.scanSpeed,    t.recalPositionX,
            t.recalPositionY,   t.startPositionX, t.startPositionY, t.endPositionX,
            t.endPositionY,     t.scanlineStepX,  t.autoNet};
}

// Hidden files are listed too, so a temporary file left behind by a failed save breaks the
// comparison. Directories are not listed: a folder named "Q.xml" is invisible here, which
// editLeavesAnUnreadableTemplate() relies on. Sorting by name lets the result be compared with a
// literal list.
QStringList Files(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Nine keys: four of the record's 15 values, one colour, the three keys of a single factor and one
// key the record does not know. The values 5 and 400 differ from both the constructor's and the
// file defaults, so a test can see that they came from the file. Counts such as kTemplate3.size()
// + 1 + 11 depend on this mix.
const Map kTemplate3{
    {QStringLiteral("scan_validation"), QStringLiteral("5")},
    {QStringLiteral("light_distance"), QStringLiteral("120")},
    {QStringLiteral("end_position_x"), QStringLiteral("400")},
    {QStringLiteral("auto_net"), QStringLiteral("NetB")},
    {QStringLiteral("MaterialColor_7"), QStringLiteral("#ff0000")},
    {QStringLiteral("correction/count"), QStringLiteral("1")},
    {QStringLiteral("correction/correction_0/material"), QStringLiteral("PP")},
    {QStringLiteral("correction/correction_0/correct"), QStringLiteral("1.25")},
    {QStringLiteral("vendor/unknown"), QStringLiteral("kept")},
};

// Template Q as the editor writes it, with its colour and factor.
const QByteArray kWholeQ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<Settings>\n"
                           "    <MaterialColor_3>#00ffff</MaterialColor_3>\n"
                           "    <correction>\n"
                           "        <correction_0>\n"
                           "            <correct>0.5</correct>\n"
                           "            <material>PE</material>\n"
                           "        </correction_0>\n"
                           "        <count>1</count>\n"
                           "    </correction>\n"
                           "    <light_distance>40</light_distance>\n"
                           "    <scan_validation>6</scan_validation>\n"
                           "</Settings>\n";

// Q cut short in its last value.
QByteArray CutQ()
{
    // The tag "<scan_validation>" is 17 characters long, so 18 keeps the tag and the single digit
    // 6 after it, but no closing tag. The digit is there to be read, yet its element is not
    // complete: the repair is expected to show the default 3 for it, not 6.
    return kWholeQ.left(kWholeQ.indexOf("<scan_validation>") + 18);
}

// Template P, selected before Q: every value, colour and factor differs.
Map TemplateP()
{
    // MaterialColor_5 has no counterpart in Q, so finding it in a repaired Q proves that P's store
    // leaked into it. The numbers 123, 9 and 300 differ from Q's 40 and 6 and from the file
    // defaults 150, 3 and 494, so a leaked value cannot pass for a right one.
    return {{QStringLiteral("MaterialColor_3"), QStringLiteral("#ff00ff")},
            {QStringLiteral("MaterialColor_5"), QStringLiteral("#123456")},
            {QStringLiteral("correction/count"), QStringLiteral("1")},
            {QStringLiteral("correction/correction_0/material"), QStringLiteral("PE")},
            {QStringLiteral("correction/correction_0/correct"), QStringLiteral("7")},
            {QStringLiteral("light_distance"), QStringLiteral("123")},
            {QStringLiteral("scan_validation"), QStringLiteral("9")},
            {QStringLiteral("end_position_x"), QStringLiteral("300")},
            {QStringLiteral("auto_net"), QStringLiteral("NetB")}};
}

// The editor's answer: the name field set when typed is not null, then Ok
// or Cancel; shown receives the light difference, the validation and the
// end x it showed.
std::function<int(QDialog *)> Answer(bool ok, const QString &typed, QList<int> *shown = nullptr)
{
    // The captures are copies, but shown is a pointer: the list behind it must outlive the queued
    // answer, which runs later, inside Edit(). The form is read before the name is typed and the
    // button clicked, so shown holds what the editor opened with.
    return [=](QDialog *d) {
        auto *dlg = qobject_cast<QSettingsDlgPaldDesktop *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        if (shown)
            *shown = {dlg->Form()->spin_light_diff->value(),
                      dlg->Form()->spin_scan_validation->value(),
                      dlg->Form()->spin_end_position_x->value()};
        // Null and empty mean different things here. QString() leaves the name the editor put into
        // the field, while an empty string that is not null clears it.
        if (!typed.isNull())
            dlg->Form()->templateName->setText(typed);
        // The real button is clicked instead of calling accept(), so the dialog's own check of the
        // name takes part. If Ok is refused, result() is still Rejected and that is what the
        // answer returns.
        dlg->Form()->buttonBox->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        return d->result();
    };
}

// A host that refuses every change once the editor is confirmed, as the
// window does when a run began while it was open.
class CRefusingHost : public CTemplateEditorHost
{
public:
    SLimits TableLimits() override { return SLimits(); }
    SPosition LastTablePosition() const override { return SPosition(); }
    // Returning true makes Edit() give up after the operator confirmed. The counter lets a test
    // check that the host was asked exactly once, and so that the refusal came from here and not
    // from a cancelled dialog or a refused name.
    bool RefuseTemplateChange() override
    {
        ++asked;
        return true;
    }
    int asked = 0;
};

} // namespace

// Each test function, and each data row of it, starts with init(), which gives it an empty
// template folder of its own. No test may rely on files left by another. The dialogs and message
// boxes are answered from the queues of a ScriptedUi object that lives inside the test, so answers
// do not carry over either.
class TestMeasurementTemplate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitZerakResources(); }
    void init();

    void constructorValues();
    void estimate_data();
    void estimate();
    void estimateUnreadable();
    void listing();
    void newTemplateName();
    void loadSaveRoundTrip();
    void loadRefused_data();
    void loadRefused();
    void defaultWithoutAFile();
    void saveFailure_data();
    void saveFailure();
    void namesOutsideTheFolder();
    void corrections();
    void loadCorrections_data();
    void loadCorrections();
    void unusableFactorsToldNotUsed_data();
    void unusableFactorsToldNotUsed();
    void newTemplateWithoutFactors();
    void correctionsEdgeCases();
    void correctionsOfLoadedTemplateSurviveItsSave();
    void valueWrittenOnlyIntoAFileThatIsThere_data();
    void valueWrittenOnlyIntoAFileThatIsThere();
    void editFlows_data();
    void editFlows();
    void editHandsValuesAndNets();
    void editRenameWithFullDisk();
    void editCaseOnlyRename_data();
    void editCaseOnlyRename();
    void editRefusedByTheHost_data();
    void editRefusedByTheHost();
    void editRepairsADamagedTemplate_data();
    void editRepairsADamagedTemplate();
    void editKeepsTheDamagedFile_data();
    void editKeepsTheDamagedFile();
    void editLeavesAnUnreadableTemplate();
    void editNameTakenWhileOpen_data();
    void editNameTakenWhileOpen();

private:
    // Held by pointer because init() has to put a new directory in its place for every row; giving
    // up the old object deletes its folder with all the files in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // A subfolder of m_dir and not m_dir itself, so that a name such as "../x" points to a place
    // that still lies inside the temporary directory, where a test can look for a file that
    // escaped.
    QString m_folder;
};

void TestMeasurementTemplate::init()
{
    // The assignment destroys the directory of the previous test. The paths are built afterwards,
    // since m_folder would otherwise name a folder that is gone.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->filePath(QStringLiteral("templates"));
    QVERIFY(QDir().mkpath(m_folder));
}

void TestMeasurementTemplate::constructorValues()
{
    const CMeasurementTemplate t;
    // These are the values of a record that has read no file. Five of them differ from what absent
    // keys in a file give: validation 4 against 3, low limit 30 against 20, light distance 120
    // against 150, end x 495 against 494 and end y 330 against 331.
    QCOMPARE(Values(t), (QVariantList{4, 30, 300, 120, 60, 0, 3, 6, 6, 6, 6, 495, 330, 3, QString()}));
    QVERIFY(t.Name().isEmpty());
    QVERIFY(t.Store().isEmpty());
    // An empty name asks for the record's own area. The width 489 at step 3 gives 163 lines, and
    // 163 * 5.7056 + 36 = 966.0128 seconds. The tolerance absorbs the rounding of the
    // floating-point sum.
    QVERIFY(qAbs(t.EstimateDuration(QString()) - 966.0128) < 1e-9);
}

void TestMeasurementTemplate::estimate_data()
{
    // Keys of the template file (absent keys take the file defaults 6, 6,
    // 494, 331, 3) and the seconds one scan takes.
    QTest::addColumn<Map>("keys");
    QTest::addColumn<double>("seconds");
    // Sets all five keys of the area. The expected line counts follow 2 * ((ex - sx) / (2 * step))
    // + 1 in integer arithmetic: for 6 to 495 at step 3 that is 489 / 6 = 81, then 2 * 81 + 1 =
    // 163. The height sets the seconds per line, and a fixed 36 seconds come on top.
    auto area = [](int sx, int sy, int ex, int ey, int step) {
        return Map{{QStringLiteral("start_position_x"), sx}, {QStringLiteral("start_position_y"), sy},
                   {QStringLiteral("end_position_x"), ex},   {QStringLiteral("end_position_y"), ey},
                   {QStringLiteral("scanline_step_x"), step}};
    };
    // 163 lines of 5.7056 s.
    QTest::newRow("constructor's area") << area(6, 6, 495, 330, 3) << 966.0128;
    // 163 lines of 5.7205 s.
    QTest::newRow("no keys") << Map() << 968.4415;
    // A width of 0 still scans one line: 0 / 6 = 0, so 2 * 0 + 1 = 1, and 1.176 + 36 = 37.176. The
    // height of 0 gives the shortest line time.
    QTest::newRow("start is end") << area(100, 100, 100, 100, 3) << 37.176;
    // h = -0.6: the shortest line time.
    QTest::newRow("14 mm high") << area(6, 6, 495, 20, 3) << 163 * 1.176 + 36.0;
    // The width 6 equals twice the step, the first width at which the division yields 1: 2 * 1 + 1
    // = 3 lines. A width of 5 would still give one line.
    QTest::newRow("one line step exactly") << area(6, 6, 12, 6, 3) << 3 * 1.176 + 36.0;
    // -60 / 6 = -10: -19 lines, below the fixed 36 s.
    QTest::newRow("end before start") << area(100, 50, 40, 50, 3) << -19 * 1.176 + 36.0;
    // The width is -7, and -7 / 6 is -1 in C++, which gives 2 * -1 + 1 = -1 line. Rounding down
    // would give -2 and so -3 lines, which is what this row tells apart.
    QTest::newRow("odd remainder truncates toward zero") << area(100, 50, 93, 50, 3) << -1 * 1.176 + 36.0;
    // A hand-edited step below 1 scans one line instead of dividing by 0.
    QTest::newRow("step 0") << area(6, 6, 495, 330, 0) << 5.7056 + 36.0;
    // A negative step must not reach the division either: the result is the single line of step 0,
    // not a negative line count.
    QTest::newRow("negative step") << area(6, 6, 495, 330, -3) << 5.7056 + 36.0;
    // The text "3mm" does not convert to a number, so it counts as a step below 1 and gives one
    // line, not the default step of 3. The other keys are absent, so the height is 331 - 6 = 325
    // and the line takes 5.7205 seconds instead of the 5.7056 of the rows above.
    QTest::newRow("step not a number") << Map{{QStringLiteral("scanline_step_x"), QStringLiteral("3mm")}}
                                       << 5.7205 + 36.0;
}

void TestMeasurementTemplate::estimate()
{
    QFETCH(Map, keys);
    QFETCH(double, seconds);
    CMeasurementTemplate t;
    // This call gives the record its folder, and FilePath() builds on it, so it has to come before
    // any fixture is written. The combo box may be null when just the folder and the lists are
    // wanted.
    t.FillTemplateList(m_folder, nullptr, {});
    QVERIFY(WriteTemplate(t.FilePath(QStringLiteral("T")), keys));

    // From the file, the record untouched...
    const QVariantList before = Values(t);
    QVERIFY2(qAbs(t.EstimateDuration(QStringLiteral("T")) - seconds) < 1e-9,
             qPrintable(QString::number(t.EstimateDuration(QStringLiteral("T")), 'f', 6)));
    // Estimating a template by name has to read its file without loading it into the record;
    // otherwise looking at another template's duration would change the settings in force.
    QCOMPARE(Values(t), before);
    // ... and from the record once it holds the template.
    QVERIFY(t.Load(QStringLiteral("T")));
    QVERIFY(qAbs(t.EstimateDuration(QString()) - seconds) < 1e-9);
    // Asking by the loaded template's own name must agree with asking for the record. Both calls
    // have to give the same seconds as the estimate taken from the file before the load.
    QVERIFY(qAbs(t.EstimateDuration(QStringLiteral("T")) - seconds) < 1e-9);
}

void TestMeasurementTemplate::estimateUnreadable()
{
    CMeasurementTemplate t;
    t.FillTemplateList(m_folder, nullptr, {});
    // 0.0 stands for a template that could not be read. Falling back on the record would give
    // 966.0128 here, a believable figure for a template that does not exist.
    QCOMPARE(t.EstimateDuration(QStringLiteral("missing")), 0.0);
    QVERIFY(testutil::WriteFile(t.FilePath(QStringLiteral("cut")),
                                "<?xml version=\"1.0\"?>\n<Settings>\n <start_position_x>6<"));
    // The start position is readable before the cut, but a partly read area is not used: the
    // answer is 0.0, as for a missing file.
    QCOMPARE(t.EstimateDuration(QStringLiteral("cut")), 0.0);
    // The record's own values are used only for its own name.
    QVERIFY(t.EstimateDuration(QString()) > 900);
}

void TestMeasurementTemplate::listing()
{
    // The four names cover an extension in capitals, a base name with a dot in it, and a
    // lower-case "default" that must not appear as a second entry beside "Default".
    for (const char *name : {"b.xml", "A.XML", "default.xml", "Template_2.old.xml"})
        QVERIFY(WriteTemplate(m_folder + QLatin1Char('/') + QLatin1String(name), Map()));
    CMeasurementTemplate t;
    QComboBox combo;
    // An entry that belongs to no file, so the comparison below also shows that filling clears the
    // combo box first.
    combo.addItems({QStringLiteral("stale")});
    const QStringList nets{QString(), QStringLiteral("NetA")};
    t.FillTemplateList(m_folder, &combo, nets);

    // "Default" comes first whatever the alphabet says. The rest is sorted without regard to case:
    // by character code "Template_2.old" would stand before "b". Only the last extension is cut
    // off, so ".old" remains part of the name.
    const QStringList expected{QStringLiteral("Default"), QStringLiteral("A"), QStringLiteral("b"),
                               QStringLiteral("Template_2.old")};
    QCOMPARE(t.TemplateList(), expected);
    QStringList shown;
    for (int i = 0; i < combo.count(); ++i)
        shown << combo.itemText(i);
    QCOMPARE(shown, expected);
    QCOMPARE(t.NetList(), nets);
    QCOMPARE(t.Folder(), m_folder);
    // FilePath() puts the name and ".xml" together without looking at the disk. The file listed as
    // "A" is really "A.XML", so on a case-sensitive file system the path returned here is not that
    // file.
    QCOMPARE(t.FilePath(QStringLiteral("A")), m_folder + QStringLiteral("/A.xml"));

    // A second fill replaces both lists.
    t.FillTemplateList(m_dir->filePath(QStringLiteral("none")), &combo, {});
    // The folder "none" does not exist. That is not an error: "Default" is offered anyway, since
    // it needs no file.
    QCOMPARE(t.TemplateList(), QStringList{QStringLiteral("Default")});
    QCOMPARE(combo.count(), 1);
    QVERIFY(t.NetList().isEmpty());
}

void TestMeasurementTemplate::newTemplateName()
{
    CMeasurementTemplate t;
    t.FillTemplateList(m_folder, nullptr, {});
    QCOMPARE(t.NewTemplateName(), QStringLiteral("Template_1"));
    QVERIFY(WriteTemplate(t.FilePath(QStringLiteral("Template_2")), Map()));
    // The lowest free number is chosen, not the one after the highest: with just Template_2 taken,
    // 1 is still free. Once 1 is taken as well, the search passes 2 and ends at 3.
    QCOMPARE(t.NewTemplateName(), QStringLiteral("Template_1"));
    QVERIFY(WriteTemplate(t.FilePath(QStringLiteral("Template_1")), Map()));
    QCOMPARE(t.NewTemplateName(), QStringLiteral("Template_3"));

    // Every number taken: no name, and the caller refuses.
    for (int i = 3; i <= 4999; ++i) {
        // Empty files are enough, because a name counts as taken when its file exists, whatever
        // the file holds. Together with Template_1 and Template_2 from above this occupies 1 to
        // 4999.
        QFile f(t.FilePath(QStringLiteral("Template_%1").arg(i)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QCOMPARE(t.NewTemplateName(), QString());
    QVERIFY(QFile::remove(t.FilePath(QStringLiteral("Template_4999"))));
    // 4999 is the last number tried: freeing it makes it available again, while with all of them
    // taken the name above was empty and not Template_5000.
    QCOMPARE(t.NewTemplateName(), QStringLiteral("Template_4999"));
}

void TestMeasurementTemplate::loadSaveRoundTrip()
{
    CMeasurementTemplate t;
    t.FillTemplateList(m_folder, nullptr, {});
    Map file = kTemplate3;
    file.insert(QStringLiteral("scan_speed"), QStringLiteral("fast")); // not a number: 0
    QVERIFY(WriteTemplate(t.FilePath(QStringLiteral("Template_3")), file));

    QVERIFY(t.Load(QStringLiteral("Template_3")));
    QCOMPARE(t.Name(), QStringLiteral("Template_3"));
    // Missing keys take the file defaults, which differ from the
    // constructor's in five keys.
    QCOMPARE(Values(t), (QVariantList{5, 20, 300, 120, 60, 0, 0, 6, 6, 6, 6, 400, 331, 3,
                                      QStringLiteral("NetB")}));
    // Slashes around a key are ignored in the lookup, so "/MaterialColor_7/" finds the entry
    // stored as "MaterialColor_7". The next line checks that an absent key hands back the caller's
    // default.
    QCOMPARE(t.Value(QStringLiteral("/MaterialColor_7/"), QString()).toString(), QStringLiteral("#ff0000"));
    QCOMPARE(t.Value(QStringLiteral("MaterialColor_8"), QStringLiteral("none")).toString(), QStringLiteral("none"));

    t.lightDistance = -200;
    // With false as the last argument the colour goes into the record's store and no file is
    // touched; SaveNamed() below writes it together with the changed light distance.
    t.SetValue(QStringLiteral("MaterialColor_8"), QStringLiteral("#00ff00"), false);
    // Left empty, the name is an output: SaveNamed() saves under the loaded template's name and
    // reports that name here.
    QString name;
    QVERIFY(t.SaveNamed(name));
    QCOMPARE(name, QStringLiteral("Template_3"));

    const Map saved = ReadTemplate(t.FilePath(QStringLiteral("Template_3")));
    for (const char *key : {"MaterialColor_7", "vendor/unknown", "correction/count",
                            "correction/correction_0/material", "correction/correction_0/correct"})
        QCOMPARE(saved.value(QLatin1String(key)), kTemplate3.value(QLatin1String(key)));
    QCOMPARE(saved.value(QStringLiteral("MaterialColor_8")).toString(), QStringLiteral("#00ff00"));
    QCOMPARE(saved.value(QStringLiteral("light_distance")).toString(), QStringLiteral("-200"));
    // The unreadable "fast" was loaded as 0, so saving makes the 0 permanent. The original text
    // does not survive a round trip, unlike that of keys the record does not interpret.
    QCOMPARE(saved.value(QStringLiteral("scan_speed")).toString(), QStringLiteral("0"));
    QCOMPARE(saved.value(QStringLiteral("end_position_y")).toString(), QStringLiteral("331"));
    // The fixture's nine keys already include four of the 15 values, so a save adds the other 11,
    // and colour 8 makes one more: 9 + 1 + 11 = 21. The extra "scan_speed" of this test is one of
    // the 11. A larger number would mean that a save invents keys.
    QCOMPARE(saved.size(), kTemplate3.size() + 1 + 11); // the 15 values, colour 8

    // Loaded again, the record reads what it wrote.
    CMeasurementTemplate again;
    again.FillTemplateList(m_folder, nullptr, {});
    QVERIFY(again.Load(QStringLiteral("Template_3")));
    QCOMPARE(Values(again), Values(t));

    // A record that holds no template's values writes no file when a value
    // is set with save; once "Default" is loaded (no file yet), its file.
    CMeasurementTemplate fresh;
    fresh.FillTemplateList(m_folder, nullptr, {});
    fresh.SetValue(QStringLiteral("MaterialColor_1"), QStringLiteral("blue"), true);
    QVERIFY(!QFile::exists(fresh.FilePath(QStringLiteral("Default"))));
    // Loading "Default" succeeds although it has no file. From here on the record has a name, and
    // this is what allows SetValue() to write.
    QVERIFY(fresh.Load(QStringLiteral("Default")));
    fresh.SetValue(QStringLiteral("MaterialColor_1"), QStringLiteral("blue"), true);
    QCOMPARE(ReadTemplate(fresh.FilePath(QStringLiteral("Default"))).value(QStringLiteral("MaterialColor_1")).toString(),
             QStringLiteral("blue"));
}

void TestMeasurementTemplate::loadRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // null: no file
    // Cutting 14 bytes off the end removes the closing "</Settings>" with its newline, the newline
    // before it and the last ">" of "</scan_speed>". The values are all still in the text, so the
    // refusal must come from the broken document and not from a missing value.
    const QByteArray whole = "<?xml version=\"1.0\"?>\n<Settings>\n <light_distance>10</light_distance>\n"
                             " <scan_speed>1</scan_speed>\n</Settings>\n";
    // QByteArray() is null and means that no file is made, while QByteArray("") in the row "empty
    // file" is empty but not null and makes a file of 0 bytes. The test tells them apart with
    // isNull(); isEmpty() would merge the two rows.
    QTest::newRow("missing") << "T" << QByteArray();
    QTest::newRow("cut short") << "T" << whole.left(whole.size() - 14);
    QTest::newRow("empty file") << "T" << QByteArray("");
    QTest::newRow("other root") << "T" << QByteArray("<Other><light_distance>10</light_distance></Other>");
    QTest::newRow("not xml") << "T" << QByteArray("light_distance=10\n");
    // The content is whole in this row and the next, so the name alone is the reason for the
    // refusal.
    QTest::newRow("outside the folder") << "../T" << whole;
    QTest::newRow("empty name") << "" << whole;
    // A missing "Default" may be loaded, but a damaged one is refused like any other template.
    QTest::newRow("Default cut short") << "Default" << whole.left(whole.size() - 14);
}

void TestMeasurementTemplate::loadRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    CMeasurementTemplate t;
    t.FillTemplateList(m_folder, nullptr, {});
    QVERIFY(WriteTemplate(t.FilePath(QStringLiteral("Template_3")), kTemplate3));
    // A template is loaded first, with values that differ from the defaults. Without it, a refused
    // load that resets the record could not be told from one that leaves it alone.
    QVERIFY(t.Load(QStringLiteral("Template_3")));
    const QString path = t.FilePath(name);
    if (!content.isNull())
        QVERIFY(testutil::WriteFile(path, content));

    const QVariantList values = Values(t);
    const Map store = t.Store();
    QVERIFY(!t.Load(name));
    // After a refusal the record keeps its values and its store but gives up its name. They came
    // from Template_3, while the operator asked for another template, so they must not be saved
    // under either name by accident.
    QVERIFY(t.Name().isEmpty());
    QCOMPARE(Values(t), values);
    QCOMPARE(t.Store(), store);
    // A colour picked now belongs to no template: no file is written.
    const QStringList files = Files(m_folder);
    t.SetValue(QStringLiteral("MaterialColor_1"), QStringLiteral("#00ff00"), true);
    QCOMPARE(Files(m_folder), files);
    if (!content.isNull())
        QCOMPARE(testutil::ReadFile(path), content);

    // Saving now writes "Default" and never the damaged file.
    QString saveName;
    // With no name the record saves as "Default". In this row that is the damaged file itself, so
    // the checks that it stays untouched cannot be applied.
    if (name == QLatin1String("Default"))
        return;
    QVERIFY(t.SaveNamed(saveName));
    QCOMPARE(saveName, QStringLiteral("Default"));
    if (!content.isNull())
        QCOMPARE(testutil::ReadFile(path), content);
    // The map starts with an entry so the test can see it emptied: after a failed load the caller
    // must not go on calculating with the factors of the template before.
    QMap<QString, double> corrections{{QStringLiteral("x"), 2.0}};
    QVERIFY(!t.LoadCorrections(name, corrections));
    QVERIFY(corrections.isEmpty());
}

// "Default" has no file until it is saved: it is then the keys' defaults,
// not the values of the template selected before it; saved, its file holds
// them; a case variant of its name is no template's.
void TestMeasurementTemplate::defaultWithoutAFile()
{
    ScriptedUi ui;
    CMeasurementTemplate t;
    t.FillTemplateList(m_folder, nullptr, {});
    QVERIFY(WriteTemplate(t.FilePath(QStringLiteral("Template_3")), kTemplate3));
    QVERIFY(t.Load(QStringLiteral("Template_3")));
    QCOMPARE(t.scanValidation, 5);

    QVERIFY(t.Load(QStringLiteral("Default")));
    QCOMPARE(t.Name(), QStringLiteral("Default"));
    // The file defaults again, this time with no file at all. They differ from the 5, 120 and 400
    // of Template_3 loaded just before, so a value left over from that template would show.
    const QVariantList defaults{3, 20, 300, 150, 60, 0, 3, 6, 6, 6, 6, 494, 331, 3, QString()};
    QCOMPARE(Values(t), defaults);
    QVERIFY(t.Store().isEmpty());
    QCOMPARE(Files(m_folder), QStringList{QStringLiteral("Template_3.xml")});

    // A colour picked on it makes its file, with the defaults.
    t.SetValue(QStringLiteral("MaterialColor_1"), QStringLiteral("#00ff00"), true);
    const Map written = ReadTemplate(t.FilePath(QStringLiteral("Default")));
    QCOMPARE(written.value(QStringLiteral("MaterialColor_1")).toString(),
             QStringLiteral("#00ff00"));
    // The colour alone was set, yet the values are written too. Otherwise the file would hold one
    // key, and its values would depend on the defaults in force when it is read.
    QCOMPARE(written.value(QStringLiteral("scan_validation")).toString(), QStringLiteral("3"));
    QVERIFY(t.Load(QStringLiteral("Template_3")));
    QVERIFY(t.Load(QStringLiteral("Default")));
    QCOMPARE(Values(t), defaults);

    QString variant = QStringLiteral("DEFAULT");
    // Because "Default" is always offered, a file "DEFAULT.xml" could not be told from it in the
    // list. SaveNamed() refuses the variant with a box, and the folder listing below shows that no
    // file was made.
    QVERIFY(!t.SaveNamed(variant));
    QCOMPARE(ui.questions.size(), 1);
    QVERIFY2(ui.questions[0].text.contains(QStringLiteral("only in letter case")),
             qPrintable(ui.questions[0].text));
    QCOMPARE(Files(m_folder),
             (QStringList{QStringLiteral("Default.xml"), QStringLiteral("Template_3.xml")}));
}

void TestMeasurementTemplate::saveFailure_data()
{
    QTest::addColumn<bool>("diskFull"); // else the folder is gone
    QTest::newRow("disk full") << true;
    QTest::newRow("folder gone") << false;
}

void TestMeasurementTemplate::saveFailure()
{
    QFETCH(bool, diskFull);
    ScriptedUi ui;
    CMeasurementTemplate t;
    t.FillTemplateList(m_folder, nullptr, {});
    const QString path = t.FilePath(QStringLiteral("Template_3"));
    QVERIFY(WriteTemplate(path, kTemplate3));
    QVERIFY(t.Load(QStringLiteral("Template_3")));
    const QByteArray before = testutil::ReadFile(path);
    // Changes the record so that a write which goes through would alter the file's bytes. Without
    // it, the comparison at the end would prove less.
    t.lightDistance = 300;

    QString name;
    bool saved, savedNamed;
    if (diskFull) {
        // The limit applies while this object lives, that is until the end of the block, so
        // reading and comparing afterwards is not affected. Half of the old file's size cannot
        // hold the new content, which has the old keys and 11 values more.
        CFileSizeLimit full(before.size() / 2);
        saved = t.Save(path);
        savedNamed = t.SaveNamed(name);
    } else {
        // Points the record at a folder that was never made. The template stays loaded across the
        // call, so SaveNamed() still reports "Template_3" as the name it tried.
        t.FillTemplateList(m_dir->filePath(QStringLiteral("gone")), nullptr, {});
        saved = t.Save(t.FilePath(QStringLiteral("Template_3")));
        savedNamed = t.SaveNamed(name);
    }
    QVERIFY(!saved);
    QVERIFY(!savedNamed);
    QCOMPARE(name, QStringLiteral("Template_3"));
    // Save() and SaveNamed() each report the failure once. A caller therefore needs no message of
    // its own, and showing one would tell the operator twice.
    QCOMPARE(ui.questions.size(), 2);
    for (const ScriptedUi::Question &q : ui.questions) {
        QCOMPARE(q.kind, QStringLiteral("warning"));
        QVERIFY2(q.text.contains(QStringLiteral("Template_3.xml (")), qPrintable(q.text));
        QVERIFY2(!q.text.contains(QStringLiteral("()")), qPrintable(q.text)); // a reason
    }
    // The old file is whole, and nothing else was left behind.
    QCOMPARE(testutil::ReadFile(path), before);
    QCOMPARE(Files(m_folder), QStringList{QStringLiteral("Template_3.xml")});
}

void TestMeasurementTemplate::namesOutsideTheFolder()
{
    ScriptedUi ui;
    CMeasurementTemplate t;
    t.FillTemplateList(m_folder, nullptr, {});
    // This is exactly the file "../x" would reach from the template folder. It holds a valid
    // template, so a name that slipped through would give an estimate above 0, or change or remove
    // the file.
    const QString outside = m_dir->filePath(QStringLiteral("x.xml"));
    QVERIFY(WriteTemplate(outside, kTemplate3));
    const QByteArray before = testutil::ReadFile(outside);

    for (const QString &bad : {QStringLiteral("../x"), QStringLiteral("..\\x"), QStringLiteral("..")}) {
        // SaveNamed() takes the name by reference and may change it, so it gets a copy and the
        // calls after it still see the name under test.
        QString name = bad;
        QVERIFY(!t.SaveNamed(name));
        QVERIFY(!t.SaveCorrections(bad, {{QStringLiteral("PP"), 1.0}}));
        t.Remove(bad);
        QCOMPARE(t.EstimateDuration(bad), 0.0);
    }
    QCOMPARE(testutil::ReadFile(outside), before);
    QVERIFY(Files(m_folder).isEmpty());
    // Twelve calls are made for the three names and six of them put up a box. The estimate is not
    // expected to complain, it answers 0.0.
    QCOMPARE(ui.questions.size(), 6);
    for (const ScriptedUi::Question &q : ui.questions)
        QVERIFY2(q.kind == QLatin1String("warning") && q.text.contains(QStringLiteral("not a valid template name")),
                 qPrintable(q.text));

    // A plain name is removed; a missing one is no error.
    QVERIFY(WriteTemplate(t.FilePath(QStringLiteral("Gone")), Map()));
    // Called twice on purpose: the second call finds no file and must stay silent, since the
    // template is gone either way.
    t.Remove(QStringLiteral("Gone"));
    t.Remove(QStringLiteral("Gone"));
    QVERIFY(Files(m_folder).isEmpty());
}

void TestMeasurementTemplate::corrections()
{
    CMeasurementTemplate t;
    t.FillTemplateList(m_folder, nullptr, {});
    Map file = kTemplate3;
    // The factor keys are taken out so that everything found under "correction/" afterwards comes
    // from SaveCorrections(). It also lets the loop below compare all keys of the fixture without
    // exceptions.
    file.remove(QStringLiteral("correction/correction_0/material"));
    file.remove(QStringLiteral("correction/correction_0/correct"));
    file.remove(QStringLiteral("correction/count"));
    QVERIFY(WriteTemplate(t.FilePath(QStringLiteral("Template_3")), file));

    const QMap<QString, double> factors{{QStringLiteral("PP"), 1.1}, {QStringLiteral("PE"), 0.9},
                                        {QStringLiteral("pa"), 1.5}};
    QVERIFY(t.SaveCorrections(QStringLiteral("Template_3"), factors));
    const Map saved = ReadTemplate(t.FilePath(QStringLiteral("Template_3")));
    // Case-sensitive order of the names: PE, PP, pa.
    QCOMPARE(saved.value(QStringLiteral("correction/count")).toString(), QStringLiteral("3"));
    QCOMPARE(saved.value(QStringLiteral("correction/correction_0/material")).toString(), QStringLiteral("PE"));
    QCOMPARE(saved.value(QStringLiteral("correction/correction_0/correct")).toDouble(), 0.9);
    QCOMPARE(saved.value(QStringLiteral("correction/correction_1/material")).toString(), QStringLiteral("PP"));
    QCOMPARE(saved.value(QStringLiteral("correction/correction_1/correct")).toDouble(), 1.1);
    QCOMPARE(saved.value(QStringLiteral("correction/correction_2/material")).toString(), QStringLiteral("pa"));
    // The file's other keys stay; the record's store is not this template's.
    for (auto it = file.constBegin(); it != file.constEnd(); ++it)
        QCOMPARE(saved.value(it.key()), it.value());
    // Template_3 was written to but never loaded into this record. Had its factors entered the
    // store, the next save of the record would carry them into another template.
    QVERIFY(t.Store().isEmpty());

    QMap<QString, double> loaded{{QStringLiteral("stale"), 3.0}};
    QVERIFY(t.LoadCorrections(QStringLiteral("Template_3"), loaded));
    QCOMPARE(loaded, factors);

    // A template without a file (removed, or renamed since) is not brought
    // back by its factors: refused with words. "Default" is offered without
    // a file and gets one holding the factors only.
    ScriptedUi ui;
    // Nothing is created for an unknown name. A file holding factors alone would read as a
    // template full of default values, under a name the operator had deleted.
    QVERIFY(!t.SaveCorrections(QStringLiteral("Fresh"), {{QStringLiteral("PS"), 2.0}}));
    QVERIFY(!QFileInfo::exists(t.FilePath(QStringLiteral("Fresh"))));
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions[0].kind, QStringLiteral("warning"));
    QCOMPARE(ui.questions[0].text, QStringLiteral("The correction factors were not saved: the "
                                                  "template \"Fresh\" does not exist any more."));
    QVERIFY(t.SaveCorrections(QStringLiteral("Default"), {{QStringLiteral("PS"), 2.0}}));
    // Three keys for one factor: the count, the material and the factor itself. The 15 values are
    // not written, so they still read as the defaults.
    QCOMPARE(ReadTemplate(t.FilePath(QStringLiteral("Default"))).size(), 3);
    QVERIFY(t.LoadCorrections(QStringLiteral("Default"), loaded));
    QCOMPARE(loaded, (QMap<QString, double>{{QStringLiteral("PS"), 2.0}}));
    QCOMPARE(ui.questions.size(), 1);
}

// What a template file's corrections read as: entry i is material "0" and
// factor 1.0 unless its keys say otherwise, a later name overwrites an
// earlier one, and only the entries below the count are read. Only the keys
// the file holds are visited, whatever the count and wherever they lie.
void TestMeasurementTemplate::loadCorrections_data()
{
    QTest::addColumn<Map>("file");
    QTest::addColumn<Factors>("factors");

    // Builds the keys of entry i. A null pointer leaves that key out, which is how the rows make
    // an entry with a name but no factor, or the other way round.
    const auto entry = [](int i, const char *material, const char *factor) {
        const QString key = QStringLiteral("correction/correction_%1/").arg(i);
        Map m;
        if (material)
            m.insert(key + QStringLiteral("material"), QString::fromLatin1(material));
        if (factor)
            m.insert(key + QStringLiteral("correct"), QString::fromLatin1(factor));
        return m;
    };
    // The entries are merged into one map, and a null count leaves "correction/count" out. The
    // "scan_speed" key keeps the file from being empty in the rows without entries.
    const auto file = [&](const char *count, std::initializer_list<Map> entries) {
        Map m{{QStringLiteral("scan_speed"), QStringLiteral("2")}};
        if (count)
            m.insert(QStringLiteral("correction/count"), QString::fromLatin1(count));
        for (const Map &e : entries)
            m.insert(e);
        return m;
    };
    const Map two = file("2", {entry(0, "PP", "1.5"), entry(1, "PE", "0.9")});

    QTest::newRow("two") << two << Factors{{"PP", 1.5}, {"PE", 0.9}};
    // Without a usable count no entry is read, even though entry 0 is complete. The same holds for
    // the next two rows, a count that is not a number and one below 0.
    QTest::newRow("no count") << file(nullptr, {entry(0, "PP", "1.5")}) << Factors();
    QTest::newRow("count not a number") << file("two", {entry(0, "PP", "1.5")}) << Factors();
    QTest::newRow("negative count") << file("-1", {entry(0, "PP", "1.5")}) << Factors();
    QTest::newRow("count below the entries")
        << file("1", {entry(0, "PP", "1.5"), entry(1, "PE", "0.9")}) << Factors{{"PP", 1.5}};
    // Count 2 without entries: both read as material "0", factor 1.0.
    QTest::newRow("count without entries") << file("2", {}) << Factors{{"0", 1.0}};
    // Entry 0 has a factor but no name and becomes "0" with 2.5; entry 1 has a name but no factor
    // and gets 1.0.
    QTest::newRow("one key of an entry")
        << file("2", {entry(0, nullptr, "2.5"), entry(1, "PE", nullptr)})
        << Factors{{"0", 2.5}, {"PE", 1.0}};
    QTest::newRow("a later duplicate overwrites")
        << file("2", {entry(0, "PP", "1.5"), entry(1, "PP", "0.5")}) << Factors{{"PP", 0.5}};
    // The entry the file lacks reads as "0" before entry 1 names it.
    QTest::newRow("a gap, then an entry named 0")
        << file("3", {entry(1, "0", "2.0"), entry(2, "PP", "1.5")})
        << Factors{{"0", 2.0}, {"PP", 1.5}};
    // The same gap as above with the order turned round. Entry 0 sets "0" to 2.0, then the absent
    // entry 1 reads as "0" with 1.0 and overwrites it. A reader that skips gaps, or adds the
    // default just when "0" is absent, would leave 2.0.
    QTest::newRow("an entry named 0, then a gap")
        << file("3", {entry(0, "0", "2.0"), entry(2, "PP", "1.5")})
        << Factors{{"0", 1.0}, {"PP", 1.5}};
    // A count far beyond the entries reads what they hold, then the default
    // once, as every entry past them would.
    QTest::newRow("count far beyond the entries")
        << file("2147483647", {entry(0, "PP", "1.5")}) << Factors{{"PP", 1.5}, {"0", 1.0}};
    // Entries 2 to 99999998 are absent and read as "0" with 1.0, and entry 99999999 gives PS.
    // Stepping through all the indexes would reach the same map but take far too long, so this row
    // also guards the way it is read.
    QTest::newRow("one stray entry far out")
        << file("2147483647",
                {entry(0, "PP", "1.5"), entry(1, "PE", "0.9"), entry(99999999, "PS", "2.0")})
        << Factors{{"PP", 1.5}, {"PE", 0.9}, {"0", 1.0}, {"PS", 2.0}};
    // The count is 2147483647, so the last index read is 2147483646, which gives PS. The entry
    // numbered 2147483647 equals the count and is left out, hence no PA. A loop counter or an
    // index plus one kept in an int would overflow here.
    QTest::newRow("stray entries at the int limit")
        << file("2147483647", {entry(0, "PP", "1.5"), entry(1, "PE", "0.9"),
                               entry(2147483646, "PS", "2.0"), entry(2147483647, "PA", "3.0")})
        << Factors{{"PP", 1.5}, {"PE", 0.9}, {"0", 1.0}, {"PS", 2.0}};
    // An index counts just in its plain spelling. "01" and "+1" would both convert to 1 and could
    // rename PE to PA, "1x" is no number, and 99999999999 does not fit an int. The result must be
    // the same as for the file without these keys.
    Map odd = two;
    odd.insert(QStringLiteral("correction/correction_01/material"), QStringLiteral("PA"));
    odd.insert(QStringLiteral("correction/correction_+1/material"), QStringLiteral("PA"));
    odd.insert(QStringLiteral("correction/correction_1x/material"), QStringLiteral("PA"));
    odd.insert(QStringLiteral("correction/correction_99999999999/material"), QStringLiteral("PA"));
    QTest::newRow("keys a count does not read") << odd << Factors{{"PP", 1.5}, {"PE", 0.9}};
}

void TestMeasurementTemplate::loadCorrections()
{
    QFETCH(Map, file);
    QFETCH(Factors, factors);
    CMeasurementTemplate t;
    t.FillTemplateList(m_folder, nullptr, {});
    QVERIFY(WriteTemplate(t.FilePath(QStringLiteral("T")), file));
    // An entry no file holds, so each row also shows that loading replaces the map and does not
    // add to it.
    Factors loaded{{QStringLiteral("old"), 9.0}};
    QVERIFY(t.LoadCorrections(QStringLiteral("T"), loaded));
    QCOMPARE(loaded, factors);
}

void TestMeasurementTemplate::unusableFactorsToldNotUsed_data()
{
    QTest::addColumn<QString>("stored"); // PE's factor as the file holds it
    QTest::addColumn<bool>("used");
    QTest::newRow("negative") << "-1" << false;
    QTest::newRow("nan") << "nan" << false;
    QTest::newRow("infinite") << "inf" << false;
    QTest::newRow("no number") << "abc" << false;
    QTest::newRow("decimal comma") << "1,5" << false;
    // Zero is the lower edge and still allowed, so the test for a usable factor must not be
    // written as greater than 0.
    QTest::newRow("0 is a factor") << "0" << true;
    QTest::newRow("plain") << "1.2345" << true;
}

// A stored factor that is not a finite number of at least 0 is told when
// the factors are read and not used (factor 1 for its type); the file and
// the other factors stay as stored.
void TestMeasurementTemplate::unusableFactorsToldNotUsed()
{
    QFETCH(QString, stored);
    QFETCH(bool, used);
    ScriptedUi ui;
    CMeasurementTemplate t;
    t.FillTemplateList(m_folder, nullptr, {});
    Map file = kTemplate3;
    file.insert(QStringLiteral("correction/count"), QStringLiteral("2"));
    file.insert(QStringLiteral("correction/correction_1/material"), QStringLiteral("PE"));
    file.insert(QStringLiteral("correction/correction_1/correct"), stored);
    const QString path = t.FilePath(QStringLiteral("Template_3"));
    QVERIFY(WriteTemplate(path, file));
    const QByteArray bytes = testutil::ReadFile(path);

    // A type whose factor is unusable is missing from the result, not present with 1. Code that
    // looks a factor up has to supply the 1 itself.
    Factors expected{{QStringLiteral("PP"), 1.25}};
    if (used)
        expected.insert(QStringLiteral("PE"), stored.toDouble());
    // The 9.0 for PE must disappear even when the stored factor is refused; otherwise the factor
    // of an earlier template would quietly stay in use.
    Factors loaded{{QStringLiteral("PE"), 9.0}};
    QVERIFY(t.LoadCorrections(QStringLiteral("Template_3"), loaded));
    QCOMPARE(loaded, expected);
    QCOMPARE(ui.questions.size(), used ? 0 : 1);
    if (!used) {
        QCOMPARE(ui.questions.at(0).kind, QStringLiteral("warning"));
        const QString &text = ui.questions.at(0).text;
        // The box has to name the template and quote the stored text beside the type, so the
        // operator can find the entry. PP has a good factor and must not be mentioned.
        QVERIFY2(text.contains(QStringLiteral("\"Template_3\""))
                     && text.contains(QStringLiteral("PE \"%1\"").arg(stored))
                     && !text.contains(QStringLiteral("PP")),
                 qPrintable(text));
    }
    // Read again without words: the same factors.
    QVERIFY(t.LoadCorrections(QStringLiteral("Template_3"), loaded, false));
    QCOMPARE(loaded, expected);
    QCOMPARE(ui.questions.size(), used ? 0 : 1);
    QCOMPARE(testutil::ReadFile(path), bytes);
}

// A template made from the record takes its colours and unknown keys, but
// no correction factors: they were set for the template loaded.
void TestMeasurementTemplate::newTemplateWithoutFactors()
{
    CMeasurementTemplate t;
    t.FillTemplateList(m_folder, nullptr, {});
    const QString path = t.FilePath(QStringLiteral("Template_3"));
    QVERIFY(WriteTemplate(path, kTemplate3));
    QVERIFY(t.Load(QStringLiteral("Template_3")));
    // The copy has its own values and store. Dropping the factors from it must leave the original
    // alone, which the last checks of this test confirm.
    CMeasurementTemplate made = t;
    // Has to come before Save(): the save writes the whole store, and the PP factor of Template_3
    // would go into the new file with it.
    made.ForgetCorrections();
    QVERIFY(made.Save(made.FilePath(QStringLiteral("Template_4"))));
    const Map saved = ReadTemplate(made.FilePath(QStringLiteral("Template_4")));
    QCOMPARE(saved.value(QStringLiteral("MaterialColor_7")).toString(), QStringLiteral("#ff0000"));
    QCOMPARE(saved.value(QStringLiteral("vendor/unknown")).toString(), QStringLiteral("kept"));
    for (auto it = saved.constBegin(); it != saved.constEnd(); ++it)
        QVERIFY2(!it.key().startsWith(QStringLiteral("correction")), qPrintable(it.key()));
    Factors loaded{{QStringLiteral("old"), 2.0}};
    // A file without any factor keys is a success with an empty map. False is kept for a template
    // that could not be read.
    QVERIFY(made.LoadCorrections(QStringLiteral("Template_4"), loaded));
    QVERIFY(loaded.isEmpty());
    // The template it was made from keeps its factor.
    QVERIFY(t.LoadCorrections(QStringLiteral("Template_3"), loaded));
    QCOMPARE(loaded, (Factors{{QStringLiteral("PP"), 1.25}}));
    QCOMPARE(ReadTemplate(path), kTemplate3);
}

void TestMeasurementTemplate::correctionsEdgeCases()
{
    ScriptedUi ui;
    CMeasurementTemplate t;
    t.FillTemplateList(m_folder, nullptr, {});
    QMap<QString, double> loaded;

    // A missing template and an empty name both give false without a box: the number of questions
    // is still 1 after the next part, and that one belongs to the damaged file.
    QVERIFY(!t.LoadCorrections(QStringLiteral("missing"), loaded));
    QVERIFY(loaded.isEmpty());
    QVERIFY(!t.LoadCorrections(QString(), loaded));

    // A damaged file is not replaced by the factors alone.
    const QByteArray cut = "<?xml version=\"1.0\"?>\n<Settings>\n <scan_speed>2</scan_speed>\n <light";
    QVERIFY(testutil::WriteFile(t.FilePath(QStringLiteral("Cut")), cut));
    // Saving factors means reading the file, changing the factor keys and writing everything back.
    // With a damaged file the unread keys would be lost, so the save is refused with a box and the
    // bytes stay as they are.
    QVERIFY(!t.SaveCorrections(QStringLiteral("Cut"), {{QStringLiteral("PP"), 1.1}}));
    QCOMPARE(testutil::ReadFile(t.FilePath(QStringLiteral("Cut"))), cut);
    QVERIFY(!t.LoadCorrections(QStringLiteral("Cut"), loaded));
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions.at(0).kind, QStringLiteral("warning"));
    QVERIFY(ui.questions.at(0).text.contains(QStringLiteral("Cut.xml")));

    // So is a file that cannot be read at all.
    QVERIFY(QDir(m_folder).mkdir(QStringLiteral("Folder.xml")));
    QVERIFY(!t.SaveCorrections(QStringLiteral("Folder"), {{QStringLiteral("PP"), 1.1}}));
    QCOMPARE(ui.questions.size(), 2);
}

void TestMeasurementTemplate::correctionsOfLoadedTemplateSurviveItsSave()
{
    CMeasurementTemplate t;
    t.FillTemplateList(m_folder, nullptr, {});
    QVERIFY(WriteTemplate(t.FilePath(QStringLiteral("Template_3")), kTemplate3));
    QVERIFY(t.Load(QStringLiteral("Template_3")));

    // The statistics window stores new factors; then the operator picks a
    // material colour, which saves the record's whole store.
    const QMap<QString, double> factors{{QStringLiteral("PE"), 0.8}, {QStringLiteral("PS"), 1.2}};
    // The template is the loaded one, so the new factors must reach the record's store as well as
    // the file. If the store kept PP with 1.25, the save made by the next line would put it back
    // and PE and PS would be lost.
    QVERIFY(t.SaveCorrections(QStringLiteral("Template_3"), factors));
    t.SetValue(QStringLiteral("MaterialColor_9"), QStringLiteral("#0000ff"), true);

    QMap<QString, double> loaded;
    QVERIFY(t.LoadCorrections(QStringLiteral("Template_3"), loaded));
    QCOMPARE(loaded, factors);
    QCOMPARE(ReadTemplate(t.FilePath(QStringLiteral("Template_3"))).value(QStringLiteral("MaterialColor_9")).toString(),
             QStringLiteral("#0000ff"));
}

void TestMeasurementTemplate::valueWrittenOnlyIntoAFileThatIsThere_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed"); // the file removed after the load
    QTest::addColumn<QString>("fileAfter"); // empty: no file
    QTest::newRow("file there") << "Template_3" << false << "#00ff00";
    QTest::newRow("file gone") << "Template_3" << true << "";
    // "Default" is offered without a file: its values make one.
    QTest::newRow("Default without a file") << "Default" << true << "#00ff00";
}

// A value saved into the loaded template never brings back a file removed
// or renamed since: the record keeps nothing and the caller hears of it.
void TestMeasurementTemplate::valueWrittenOnlyIntoAFileThatIsThere()
{
    QFETCH(QString, name);
    QFETCH(bool, removed);
    QFETCH(QString, fileAfter);
    ScriptedUi ui;
    CMeasurementTemplate t;
    t.FillTemplateList(m_folder, nullptr, {});
    const QString path = t.FilePath(name);
    // The file is written and loaded in the "Default" row too and removed afterwards, so all rows
    // start from a record that holds a loaded template with a name.
    QVERIFY(WriteTemplate(path, kTemplate3));
    QVERIFY(t.Load(name));
    if (removed)
        QVERIFY(QFile::remove(path));
    const Map store = t.Store();

    // Storing and saving happen in one call, and the result tells them apart from a template that
    // is gone. On TemplateGone the value must not stay in the store, or a later save would write a
    // colour the operator was told had failed.
    const auto result = t.SetValue(QStringLiteral("MaterialColor_1"), QStringLiteral("#00ff00"), true);

    const bool kept = !fileAfter.isEmpty();
    QCOMPARE(result, kept ? CMeasurementTemplate::ESetValue::Stored
                          : CMeasurementTemplate::ESetValue::TemplateGone);
    QCOMPARE(QFile::exists(path), kept);
    if (kept)
        QCOMPARE(ReadTemplate(path).value(QStringLiteral("MaterialColor_1")).toString(), fileAfter);
    else
        QCOMPARE(t.Store(), store);
    // Where no file is expected, fileAfter is empty, and so is the default passed to Value(): the
    // comparison then proves that the colour is not in the record.
    QCOMPARE(t.Value(QStringLiteral("MaterialColor_1"), QString()).toString(), fileAfter);
    QCOMPARE(t.Name(), name);
    // No box may come from the record itself in any row, so a caller that ignores TemplateGone
    // leaves the operator uninformed.
    QVERIFY(ui.questions.isEmpty()); // the caller tells in its own words
}

void TestMeasurementTemplate::editFlows_data()
{
    QTest::addColumn<QString>("name");       // the name given to Edit
    QTest::addColumn<QString>("typed");      // what the operator leaves in the name field
    QTest::addColumn<bool>("confirm");       // Ok, else Cancel
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("refused");       // Ok was refused, then the operator cancelled
    QTest::addColumn<QString>("nameAfter");
    QTest::addColumn<QStringList>("files");  // the folder afterwards
    QTest::addColumn<QString>("written");    // the file holding the new values, if any

    const QString t3 = QStringLiteral("Template_3");
    const QStringList onlyT3{QStringLiteral("Template_3.xml")};
    // "Default" cannot be renamed, so neither a typed name nor a cleared one counts as an error,
    // unlike for the other templates below. The edit goes into Default.xml in both cases.
    QTest::newRow("Default ignores a typed name")
        << "Default" << "Other" << true << true << false << "Default"
        << QStringList{QStringLiteral("Default.xml"), QStringLiteral("Template_3.xml")} << "Default";
    QTest::newRow("Default with the name cleared")
        << "Default" << "" << true << true << false << "Default"
        << QStringList{QStringLiteral("Default.xml"), QStringLiteral("Template_3.xml")} << "Default";
    QTest::newRow("same name") << t3 << t3 << true << true << false << t3 << onlyT3 << t3;
    // After a rename the new file is the only one left. The old one has to go, otherwise the list
    // would offer the same settings under two names.
    QTest::newRow("rename") << t3 << "Line_A" << true << true << false << "Line_A"
                            << QStringList{QStringLiteral("Line_A.xml")} << "Line_A";
    // A cleared name is refused, not saved under the old name after the
    // file was deleted.
    QTest::newRow("cleared name") << t3 << "" << true << false << true << t3 << onlyT3 << "";
    QTest::newRow("blank name") << t3 << "  " << true << false << true << t3 << onlyT3 << "";
    QTest::newRow("name leaving the folder") << t3 << "../Line_A" << true << false << true << t3
                                             << onlyT3 << "";
    QTest::newRow("backslash") << t3 << "Line\\A" << true << false << true << t3 << onlyT3 << "";
    // The list shows "Default" once: a file of another letter case would
    // be hidden behind it.
    QTest::newRow("a case variant of Default")
        << t3 << "DEFAULT" << true << false << true << t3 << onlyT3 << "";
    QTest::newRow("another case variant")
        << t3 << "default" << true << false << true << t3 << onlyT3 << "";
    QTest::newRow("cancel") << t3 << "Line_A" << false << false << false << t3 << onlyT3 << "";
    // With no name Edit() succeeds and the record takes the new values, but no file is written,
    // and the name typed in the field is not used either.
    QTest::newRow("no name: nothing saved") << "" << "Line_A" << true << true << false << ""
                                            << onlyT3 << "";
}

void TestMeasurementTemplate::editFlows()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(bool, confirm);
    QFETCH(bool, result);
    QFETCH(bool, refused);
    QFETCH(QString, nameAfter);
    QFETCH(QStringList, files);
    QFETCH(QString, written);

    ScriptedUi ui;
    CMeasurementTemplate t;
    t.FillTemplateList(m_folder, nullptr, {});
    const QString t3Path = t.FilePath(QStringLiteral("Template_3"));
    QVERIFY(WriteTemplate(t3Path, kTemplate3));
    const QByteArray t3Before = testutil::ReadFile(t3Path);

    bool wasRefused = false;
    // Answers the box that explains the refused name. It is queued just in the refused rows, since
    // an answer left over would fail the Unanswered() check.
    if (refused)
        ui.buttons.enqueue(QMessageBox::Ok);
    ui.dialogs.enqueue([&](QDialog *d) {
        auto *dlg = qobject_cast<QSettingsDlgPaldDesktop *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->Form()->templateName->setText(typed);
        dlg->Form()->spin_light_diff->setValue(-250);
        dlg->Form()->buttonBox->button(confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        // Ok was clicked and the dialog is still not accepted, so the name was refused and the
        // editor stays open. Cancel is then needed to end it, as an operator would do.
        if (confirm && d->result() != QDialog::Accepted) {
            wasRefused = true;
            dlg->Form()->buttonBox->button(QDialogButtonBox::Cancel)->click();
        }
        return d->result();
    });

    QString arg = name;
    QCOMPARE(t.Edit(arg, nullptr, nullptr), result);
    // Every queued answer has to be used up. One left over means that a box or the editor did not
    // appear where this row expects it.
    QCOMPARE(ui.Unanswered(), 0);
    QCOMPARE(wasRefused, refused);
    QCOMPARE(arg, nameAfter);
    QCOMPARE(Files(m_folder), files);
    if (refused) {
        // The editor itself is recorded as the first question, so the refusal is the second one.
        // Without a refusal the editor is the single entry.
        QCOMPARE(ui.questions.size(), 2);
        QCOMPARE(ui.questions.at(1).kind, QStringLiteral("information"));
        QVERIFY(ui.questions.at(1).text.startsWith(QStringLiteral("Please enter a valid template name!")));
    } else {
        QCOMPARE(ui.questions.size(), 1);
    }
    // The new value reaches the record just when Edit() succeeds. After a refusal or Cancel it is
    // still 120, even though the form already showed -250.
    QCOMPARE(t.lightDistance, result ? -250 : 120);
    if (written.isEmpty()) {
        if (files.contains(QStringLiteral("Template_3.xml")))
            QCOMPARE(testutil::ReadFile(t3Path), t3Before);
    } else {
        const Map saved = ReadTemplate(t.FilePath(written));
        QCOMPARE(saved.value(QStringLiteral("light_distance")).toString(), QStringLiteral("-250"));
        // A renamed template keeps the keys the record does not know.
        if (name == QLatin1String("Template_3"))
            QCOMPARE(saved.value(QStringLiteral("vendor/unknown")).toString(), QStringLiteral("kept"));
    }
    // The name "../Line_A" would have landed here, one level above the template folder and outside
    // what Files(m_folder) can see.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("Line_A.xml"))));
}

void TestMeasurementTemplate::editHandsValuesAndNets()
{
    ScriptedUi ui;
    CMeasurementTemplate t;
    t.FillTemplateList(m_folder, nullptr, {QString(), QStringLiteral("NetA"), QStringLiteral("NetB")});
    Map file = kTemplate3;
    // 495 is one above what the editor takes for the end position, so the form shows 494. The
    // constructor itself starts with 495, so a file can well hold this value.
    file.insert(QStringLiteral("end_position_x"), 495);
    file.insert(QStringLiteral("use_signal_quality"), 2);
    QVERIFY(WriteTemplate(t.FilePath(QStringLiteral("Template_3")), file));

    QStringList nets;
    QList<int> shown;
    QString net, shownName;
    ui.dialogs.enqueue([&](QDialog *d) {
        auto *dlg = qobject_cast<QSettingsDlgPaldDesktop *>(d);
        const auto *f = dlg->Form();
        for (int i = 0; i < f->autoNetList->count(); ++i)
            nets << f->autoNetList->itemText(i);
        net = f->autoNetList->currentText();
        // The last entry is a check box state stored as an int: 1 means that "sq_max" is selected,
        // which belongs to the 2 of "use_signal_quality" in the file.
        shown = {f->spin_scan_validation->value(), f->spin_light_diff->value(),
                 f->spin_end_position_x->value(), f->sq_max->isChecked()};
        shownName = f->templateName->text();
        // Index 1 is "NetA", because the list starts with the empty entry for no net. This changes
        // the selection from "NetB", so the saved net proves that it was taken from the form.
        f->autoNetList->setCurrentIndex(1);
        f->buttonBox->button(QDialogButtonBox::Ok)->click();
        return d->result();
    });
    QString name = QStringLiteral("Template_3");
    QVERIFY(t.Edit(name, nullptr, nullptr));
    QCOMPARE(ui.questions.at(0).title, QStringLiteral("QSettingsDlgPaldDesktop"));
    QCOMPARE(ui.questions.at(0).text, QStringLiteral("Measurement Settings"));
    QCOMPARE(nets, (QStringList{QString(), QStringLiteral("NetA"), QStringLiteral("NetB")}));
    QCOMPARE(net, QStringLiteral("NetB"));
    QCOMPARE(shownName, QStringLiteral("Template_3"));
    QCOMPARE(shown, (QList<int>{5, 120, 494, 1}));
    // Clamped in the editor, saved clamped.
    QCOMPARE(t.endPositionX, 494);
    QCOMPARE(t.autoNet, QStringLiteral("NetA"));
    QCOMPARE(t.useSignalQuality, 2);
    const Map saved = ReadTemplate(t.FilePath(QStringLiteral("Template_3")));
    QCOMPARE(saved.value(QStringLiteral("end_position_x")).toString(), QStringLiteral("494"));
    QCOMPARE(saved.value(QStringLiteral("auto_net")).toString(), QStringLiteral("NetA"));

    // A name without a file: the record keeps its values under no name.
    ui.dialogs.enqueue([](QDialog *d) {
        d->reject();
        return d->result();
    });
    const QVariantList before = Values(t);
    // There is no file of this name, so the record takes none of its values from it and gives up
    // the name Template_3 as well, although the editor was cancelled.
    name = QStringLiteral("Nowhere");
    QVERIFY(!t.Edit(name, nullptr, nullptr));
    QCOMPARE(Values(t), before);
    QVERIFY(t.Name().isEmpty());
}

void TestMeasurementTemplate::editRefusedByTheHost_data()
{
    QTest::addColumn<QString>("name");  // given to Edit
    QTest::addColumn<QString>("typed"); // left in the name field
    QTest::addColumn<int>("replace");   // the answer to "exists already", if asked
    QTest::newRow("same name") << "Template_3"
                               << "Template_3" << int(QMessageBox::NoButton);
    QTest::newRow("rename") << "Template_3"
                            << "Line_A" << int(QMessageBox::NoButton);
    // The operator agrees to replace "Other", and the host refuses all the same. The comparison of
    // the bytes then shows that saying Yes had not already removed or overwritten the file.
    QTest::newRow("rename over another, replace") << "Template_3"
                                                  << "Other" << int(QMessageBox::Yes);
    QTest::newRow("new template") << "Template_4"
                                  << "Template_4" << int(QMessageBox::NoButton);
    QTest::newRow("Default") << "Default"
                             << "Default" << int(QMessageBox::NoButton);
}

// A change the host refuses once the editor is confirmed writes nothing:
// no file is written, made or removed, and the record keeps what it loaded.
void TestMeasurementTemplate::editRefusedByTheHost()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(int, replace);
    ScriptedUi ui;
    CMeasurementTemplate t;
    t.FillTemplateList(m_folder, nullptr, {});
    QVERIFY(WriteTemplate(t.FilePath(QStringLiteral("Template_3")), kTemplate3));
    QVERIFY(WriteTemplate(t.FilePath(QStringLiteral("Other")), {}));
    // Keeps each file's bytes and not just the names, so a file that was rewritten, removed or
    // newly made shows up in one comparison of the two maps.
    QMap<QString, QByteArray> before;
    for (const QString &file : Files(m_folder))
        before.insert(file, testutil::ReadFile(QDir(m_folder).filePath(file)));
    // The result is ignored because Template_4 has no file and its load fails; the record then
    // still has its constructor values. Whatever it holds now is what it must hold after the
    // refusal.
    t.Load(name);
    const QVariantList loaded = Values(t);
    if (replace != QMessageBox::NoButton)
        ui.buttons.enqueue(replace);
    ui.dialogs.enqueue([&](QDialog *d) {
        auto *dlg = qobject_cast<QSettingsDlgPaldDesktop *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->Form()->templateName->setText(typed);
        dlg->Form()->spin_light_diff->setValue(-250);
        dlg->Form()->buttonBox->button(QDialogButtonBox::Ok)->click();
        return d->result();
    });
    CRefusingHost host;
    QString arg = name;
    QVERIFY(!t.Edit(arg, nullptr, &host));
    // Asked once for each confirmed edit, also in the row with the question about replacing. The
    // name handed in must come back unchanged, or the caller would select a template that was not
    // written.
    QCOMPARE(host.asked, 1);
    QCOMPARE(arg, name);
    QCOMPARE(ui.Unanswered(), 0);
    QMap<QString, QByteArray> after;
    for (const QString &file : Files(m_folder))
        after.insert(file, testutil::ReadFile(QDir(m_folder).filePath(file)));
    QCOMPARE(after, before);
    QCOMPARE(Values(t), loaded);
}

void TestMeasurementTemplate::editRepairsADamagedTemplate_data()
{
    QTest::addColumn<QByteArray>("damaged");
    QTest::addColumn<QList<int>>("shown"); // light difference, validation, end x
    QTest::addColumn<QByteArray>("repaired");

    // The 15 values, the light difference apart: the keys' defaults.
    const auto values = [](const char *lightDistance) {
        // The elements stand in the alphabetical order in which the file is written. The empty
        // "auto_net" is missing from this text because it sorts before "correction", so each row
        // puts it in itself. The comparison is byte for byte, so a change of indentation or order
        // breaks it.
        return QByteArray("    <end_position_x>494</end_position_x>\n"
                          "    <end_position_y>331</end_position_y>\n"
                          "    <high_light_limit>300</high_light_limit>\n"
                          "    <light_distance>")
               + lightDistance
               + "</light_distance>\n"
                 "    <low_light_limit>20</low_light_limit>\n"
                 "    <recal_position_x>6</recal_position_x>\n"
                 "    <recal_position_y>6</recal_position_y>\n"
                 "    <scan_speed>3</scan_speed>\n"
                 "    <scan_validation>3</scan_validation>\n"
                 "    <scanline_step_x>3</scanline_step_x>\n"
                 "    <signal_quality>60</signal_quality>\n"
                 "    <start_position_x>6</start_position_x>\n"
                 "    <start_position_y>6</start_position_y>\n"
                 "    <use_signal_quality>0</use_signal_quality>\n"
                 "</Settings>\n";
    };
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n";
    // The light distance 40 was complete before the cut and is kept; the validation was cut inside
    // its element, so the editor shows 3 and not 6. Colour and factor come earlier in the file and
    // are kept in full.
    QTest::newRow("cut in its last value")
        << CutQ() << QList<int>{40, 3, 494}
        << head + "    <MaterialColor_3>#00ffff</MaterialColor_3>\n"
                  "    <auto_net></auto_net>\n"
                  "    <correction>\n"
                  "        <correction_0>\n"
                  "            <correct>0.5</correct>\n"
                  "            <material>PE</material>\n"
                  "        </correction_0>\n"
                  "        <count>1</count>\n"
                  "    </correction>\n"
                  + values("40");
    // The cut comes before the material's name. The factor 0.5 was complete and stays, but name,
    // count and light distance are lost, hence 150 in the editor. Without a count this entry will
    // not be read as a factor.
    QTest::newRow("cut in its factors")
        << kWholeQ.left(kWholeQ.indexOf("<material>")) << QList<int>{150, 3, 494}
        << head + "    <MaterialColor_3>#00ffff</MaterialColor_3>\n"
                  "    <auto_net></auto_net>\n"
                  "    <correction>\n"
                  "        <correction_0>\n"
                  "            <correct>0.5</correct>\n"
                  "        </correction_0>\n"
                  "    </correction>\n"
                  + values("150");
    QTest::newRow("no settings document")
        << QByteArray("light_distance=40\n") << QList<int>{150, 3, 494}
        << head + "    <auto_net></auto_net>\n" + values("150");
    // The root is not "Settings", so the 40 inside it is not taken over although it is readable,
    // and the editor shows the default 150.
    QTest::newRow("another root")
        << QByteArray("<Other><light_distance>40</light_distance></Other>\n<x/>")
        << QList<int>{150, 3, 494} << head + "    <auto_net></auto_net>\n" + values("150");
    QTest::newRow("empty") << QByteArray("") << QList<int>{150, 3, 494}
                           << head + "    <auto_net></auto_net>\n" + values("150");
}

// A damaged template opens in the editor on what could be read of it and
// the keys' defaults, never on the values, colours and factors of the
// template in force before it; confirmed, it is written so and the damaged
// file is kept beside it.
void TestMeasurementTemplate::editRepairsADamagedTemplate()
{
    QFETCH(QByteArray, damaged);
    QFETCH(QList<int>, shown);
    QFETCH(QByteArray, repaired);
    ScriptedUi ui;
    CMeasurementTemplate t;
    t.FillTemplateList(m_folder, nullptr, {QString(), QStringLiteral("NetB")});
    QVERIFY(WriteTemplate(t.FilePath(QStringLiteral("P")), TemplateP()));
    const QByteArray p = testutil::ReadFile(t.FilePath(QStringLiteral("P")));
    const QString q = t.FilePath(QStringLiteral("Q"));
    QVERIFY(testutil::WriteFile(q, damaged));
    // P is loaded first so that its values and store are in the record when Q is refused. A
    // refused load leaves them there, and Edit() must not start from them.
    QVERIFY(t.Load(QStringLiteral("P")));
    QVERIFY(!t.Load(QStringLiteral("Q")));

    QList<int> seen;
    // One answer for the box that announces the damage, one for the editor after it. The queued
    // dialog answer confirms without typing, so Q is repaired under its own name.
    ui.buttons.enqueue(QMessageBox::Ok);
    ui.dialogs.enqueue(Answer(true, QString(), &seen));
    QString name = QStringLiteral("Q");
    QVERIFY(t.Edit(name, nullptr, nullptr));
    QCOMPARE(ui.Unanswered(), 0);
    QCOMPARE(name, QStringLiteral("Q"));
    QCOMPARE(seen, shown);
    QCOMPARE(ui.questions.size(), 2);
    QCOMPARE(ui.questions.at(0).kind, QStringLiteral("information"));
    QCOMPARE(ui.questions.at(0).text,
             QStringLiteral("The template \"Q\" is damaged: the editor shows what could be read "
                            "of it and the default values for the rest. When you confirm, the "
                            "damaged file is kept as %1.damaged.")
                 .arg(QDir::toNativeSeparators(q)));
    QCOMPARE(ui.questions.at(1).kind, QStringLiteral("dialog"));

    QCOMPARE(testutil::ReadFile(q), repaired);
    // The copy has to be the damaged bytes exactly as they were, since it is all that is left for
    // recovering by hand what could not be read.
    QCOMPARE(testutil::ReadFile(q + QStringLiteral(".damaged")), damaged);
    QCOMPARE(testutil::ReadFile(t.FilePath(QStringLiteral("P"))), p);
    QCOMPARE(Files(m_folder),
             (QStringList{QStringLiteral("P.xml"), QStringLiteral("Q.xml"),
                          QStringLiteral("Q.xml.damaged")}));
    // The record holds the repair, and what it loads now is the same.
    const QVariantList repairedValues = Values(t);
    QVERIFY(t.Load(QStringLiteral("Q")));
    QCOMPARE(Values(t), repairedValues);
}

void TestMeasurementTemplate::editKeepsTheDamagedFile_data()
{
    QTest::addColumn<QString>("typed"); // null: the name left as it is
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("earlierCopy"); // "Q.xml.damaged" is there already
    QTest::addColumn<bool>("refusingHost");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("kept"); // the file holding the damaged bytes now
    QTest::addColumn<QString>("written"); // the repaired file, if any

    QTest::newRow("repaired") << QString() << true << false << false
                              << QStringList{"P.xml", "Q.xml", "Q.xml.damaged"} << "Q.xml.damaged"
                              << "Q.xml";
    // The repair goes into R.xml, and Q.xml is gone afterwards as in any rename. Its damaged bytes
    // survive as the copy named after Q, not after R.
    QTest::newRow("repaired under another name")
        << "R" << true << false << false << QStringList{"P.xml", "Q.xml.damaged", "R.xml"}
        << "Q.xml.damaged" << "R.xml";
    // The name "Q.xml.damaged" is taken, so the next copy gets ".2" at the end. The earlier copy
    // may hold a different state of the template and must not be overwritten.
    QTest::newRow("an earlier copy stays")
        << QString() << true << true << false
        << QStringList{"P.xml", "Q.xml", "Q.xml.damaged", "Q.xml.damaged.2"}
        << "Q.xml.damaged.2" << "Q.xml";
    QTest::newRow("cancelled") << QString() << false << false << false
                               << QStringList{"P.xml", "Q.xml"} << "Q.xml" << "";
    QTest::newRow("refused by the host") << QString() << true << false << true
                                         << QStringList{"P.xml", "Q.xml"} << "Q.xml" << "";
}

// The damaged file is kept before its repair replaces it or a rename
// removes it, never over an earlier copy; an edit that writes nothing keeps
// nothing and leaves it as it is.
void TestMeasurementTemplate::editKeepsTheDamagedFile()
{
    QFETCH(QString, typed);
    QFETCH(bool, confirm);
    QFETCH(bool, earlierCopy);
    QFETCH(bool, refusingHost);
    QFETCH(QStringList, files);
    QFETCH(QString, kept);
    QFETCH(QString, written);
    ScriptedUi ui;
    CMeasurementTemplate t;
    t.FillTemplateList(m_folder, nullptr, {});
    QVERIFY(WriteTemplate(t.FilePath(QStringLiteral("P")), TemplateP()));
    const QString q = t.FilePath(QStringLiteral("Q"));
    QVERIFY(testutil::WriteFile(q, CutQ()));
    const QByteArray earlier = "an earlier damaged copy";
    if (earlierCopy)
        QVERIFY(testutil::WriteFile(q + QStringLiteral(".damaged"), earlier));
    QVERIFY(t.Load(QStringLiteral("P")));

    ui.buttons.enqueue(QMessageBox::Ok);
    ui.dialogs.enqueue(Answer(confirm, typed));
    CRefusingHost host;
    QString name = QStringLiteral("Q");
    // An edit is expected to succeed exactly in the rows that name a written file, so the column
    // serves for both checks.
    QCOMPARE(t.Edit(name, nullptr, refusingHost ? &host : nullptr), !written.isEmpty());
    QCOMPARE(ui.Unanswered(), 0);
    QCOMPARE(ui.questions.size(), 2);
    // The box before the editor names the copy a confirmation keeps.
    const QString told = q + (earlierCopy ? QStringLiteral(".damaged.2") : QStringLiteral(".damaged"));
    QVERIFY2(ui.questions.at(0).text.endsWith(QDir::toNativeSeparators(told) + QLatin1Char('.')),
             qPrintable(ui.questions.at(0).text));
    QCOMPARE(Files(m_folder), files);
    QCOMPARE(testutil::ReadFile(QDir(m_folder).filePath(kept)), CutQ());
    if (earlierCopy)
        QCOMPARE(testutil::ReadFile(q + QStringLiteral(".damaged")), earlier);
    if (!written.isEmpty()) {
        const Map saved = ReadTemplate(QDir(m_folder).filePath(written));
        QCOMPARE(saved.value(QStringLiteral("MaterialColor_3")).toString(), QStringLiteral("#00ffff"));
        QCOMPARE(saved.value(QStringLiteral("correction/correction_0/correct")).toString(),
                 QStringLiteral("0.5"));
        QCOMPARE(saved.value(QStringLiteral("light_distance")).toString(), QStringLiteral("40"));
        // This colour exists in P alone, so it would show that the repair was built on the store
        // of the template loaded before.
        QVERIFY(!saved.contains(QStringLiteral("MaterialColor_5")));
    }
}

// A template file that cannot be read at all is told and left as it is:
// the editor does not open on another template's values.
void TestMeasurementTemplate::editLeavesAnUnreadableTemplate()
{
    ScriptedUi ui;
    CMeasurementTemplate t;
    t.FillTemplateList(m_folder, nullptr, {});
    QVERIFY(WriteTemplate(t.FilePath(QStringLiteral("P")), TemplateP()));
    // A directory in the place of the file cannot be read at all, which is a different case from a
    // damaged file: there is nothing to show in an editor and nothing to copy.
    QVERIFY(QDir(m_folder).mkdir(QStringLiteral("Q.xml")));
    QVERIFY(t.Load(QStringLiteral("P")));
    // Queued although it should not be used. The check further down that it is still in the queue
    // is the proof that the editor did not open.
    ui.dialogs.enqueue(Answer(true, QString()));
    QString name = QStringLiteral("Q");
    QVERIFY(!t.Edit(name, nullptr, nullptr));
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions.at(0).kind, QStringLiteral("warning"));
    QVERIFY2(ui.questions.at(0).text.startsWith(
                 QStringLiteral("The template \"Q\" cannot be read (")),
             qPrintable(ui.questions.at(0).text));
    QVERIFY2(ui.questions.at(0).text.endsWith(QStringLiteral("); it was left as it is.")),
             qPrintable(ui.questions.at(0).text));
    QCOMPARE(ui.dialogs.size(), 1);
    // The directory "Q.xml" is not listed because Files() leaves directories out; the next line
    // checks that it is still there.
    QCOMPARE(Files(m_folder), QStringList{QStringLiteral("P.xml")});
    QVERIFY(QFileInfo(t.FilePath(QStringLiteral("Q"))).isDir());
}

void TestMeasurementTemplate::editNameTakenWhileOpen_data()
{
    QTest::addColumn<QString>("name"); // free when the editor opens
    QTest::addColumn<int>("answer");   // to "exists already"
    QTest::newRow("new template, replaced") << "Template_2" << int(QMessageBox::Yes);
    QTest::newRow("new template, kept") << "Template_2" << int(QMessageBox::No);
    QTest::newRow("Default without a file, kept") << "Default" << int(QMessageBox::No);
}

// Another window saves a template under the name this editor was opened on
// (free then) while it is open: Ok here asks before it replaces that file.
void TestMeasurementTemplate::editNameTakenWhileOpen()
{
    QFETCH(QString, name);
    QFETCH(int, answer);
    ScriptedUi ui;
    CMeasurementTemplate t;
    t.FillTemplateList(m_folder, nullptr, {});
    const QString path = t.FilePath(name);
    QVERIFY(!QFile::exists(path));
    bool written = false;
    ui.dialogs.enqueue([&](QDialog *d) {
        auto *dlg = qobject_cast<QSettingsDlgPaldDesktop *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        // Written while the editor is open, before Ok is clicked. Checking for the file when the
        // editor opens would miss it, so the check has to be made on confirmation, even though the
        // name was not changed.
        written = WriteTemplate(path, {{QStringLiteral("light_distance"), QStringLiteral("111")}});
        dlg->Form()->spin_light_diff->setValue(222);
        dlg->Form()->buttonBox->button(QDialogButtonBox::Ok)->click();
        return d->result();
    });
    ui.buttons.enqueue(QMessageBox::StandardButton(answer));
    const bool replaced = answer == QMessageBox::Yes;

    // A copy, because Edit() may change its argument while the expected texts and file names below
    // are built from the original name.
    QString edited = name;
    QCOMPARE(t.Edit(edited, nullptr, nullptr), replaced);

    QVERIFY(written);
    QCOMPARE(ui.Unanswered(), 0);
    QCOMPARE(ui.questions.size(), 2);
    QCOMPARE(ui.questions.at(1).text,
             QStringLiteral("The template \"%1\" exists already. Do you want to replace it?")
                 .arg(name));
    QCOMPARE(edited, name);
    // 111 is the other window's value and 222 the one edited here, so the number in the file tells
    // whose template survived.
    QCOMPARE(ReadTemplate(path).value(QStringLiteral("light_distance")).toString(),
             replaced ? QStringLiteral("222") : QStringLiteral("111"));
    QCOMPARE(Files(m_folder), QStringList{name + QStringLiteral(".xml")});
}

void TestMeasurementTemplate::editRenameWithFullDisk()
{
    ScriptedUi ui;
    CMeasurementTemplate t;
    t.FillTemplateList(m_folder, nullptr, {});
    const QString t3Path = t.FilePath(QStringLiteral("Template_3"));
    QVERIFY(WriteTemplate(t3Path, kTemplate3));
    const QByteArray before = testutil::ReadFile(t3Path);

    ui.dialogs.enqueue([](QDialog *d) {
        auto *dlg = qobject_cast<QSettingsDlgPaldDesktop *>(d);
        dlg->Form()->templateName->setText(QStringLiteral("Line_A"));
        dlg->Form()->buttonBox->button(QDialogButtonBox::Ok)->click();
        return d->result();
    });
    QString name = QStringLiteral("Template_3");
    {
        // Sixteen bytes do not even hold the XML declaration, so the new file cannot be written.
        // The limit ends with the block, before the files are read again.
        CFileSizeLimit full(16);
        QVERIFY(!t.Edit(name, nullptr, nullptr));
    }
    // The old template stays whole under its name; no new file.
    QCOMPARE(name, QStringLiteral("Template_3"));
    QCOMPARE(Files(m_folder), QStringList{QStringLiteral("Template_3.xml")});
    QCOMPARE(testutil::ReadFile(t3Path), before);
    QCOMPARE(ui.questions.size(), 2);
    QCOMPARE(ui.questions.at(1).kind, QStringLiteral("warning"));
    QVERIFY(ui.questions.at(1).text.contains(QStringLiteral("Line_A.xml")));
}

void TestMeasurementTemplate::editCaseOnlyRename_data()
{
    QTest::addColumn<bool>("folds");          // the folder's file system folds letter case
    QTest::addColumn<QStringList>("before");  // files holding kTemplate3, as spelt
    QTest::addColumn<QString>("typed");       // the new name of "abc"
    QTest::addColumn<int>("answer");          // to "exists already"; 0: not asked
    QTest::addColumn<QStringList>("after");   // the folder as its file system shows it
    QTest::addColumn<QString>("nameAfter");   // also the template holding the edit

    const QStringList abc{QStringLiteral("abc.xml")};
    // One file under two spellings: renamed, never replaced by itself.
    QTest::newRow("folding, all capitals")
        << true << abc << "ABC" << 0 << QStringList{QStringLiteral("ABC.xml")} << "ABC";
    QTest::newRow("folding, first capital")
        << true << abc << "Abc" << 0 << QStringList{QStringLiteral("Abc.xml")} << "Abc";
    // Two files that differ only in case are two templates there.
    const QStringList both{QStringLiteral("ABC.xml"), QStringLiteral("abc.xml")};
    // Here "ABC.xml" really is another template, so the rename asks first. With Yes it is replaced
    // by the content of abc.xml, and abc.xml disappears.
    QTest::newRow("case-sensitive, replaced")
        << false << both << "ABC" << int(QMessageBox::Yes) << QStringList{QStringLiteral("ABC.xml")}
        << "ABC";
    QTest::newRow("case-sensitive, kept")
        << false << both << "ABC" << int(QMessageBox::No) << both << "abc";
}

void TestMeasurementTemplate::editCaseOnlyRename()
{
    QFETCH(bool, folds);
    QFETCH(QStringList, before);
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QStringList, after);
    QFETCH(QString, nameAfter);

    ScriptedUi ui;
    CMeasurementTemplate t;
    t.FillTemplateList(m_folder, nullptr, {});
    // Must live until the end of the test, since the edit and the final checks go through it. In
    // the case-sensitive rows it stays null and the ordinary file operations are used.
    std::unique_ptr<CCaseFoldingFileOps> folding;
    if (folds)
        folding = std::make_unique<CCaseFoldingFileOps>(m_folder);
    // Fetched after the folding object was made, so that the checks use the file operations that
    // are current during the test.
    CFileOps &ops = CFileOps::Current();
    QMap<QString, QByteArray> bytes;
    for (const QString &file : before) {
        Map map = kTemplate3;
        // Marks each file with its own spelling. After a rename the content can then be traced to
        // the file it came from: it must say "abc.xml", even when the file is now called ABC.xml.
        map.insert(QStringLiteral("spelt"), file);
        QVERIFY(WriteTemplate(QDir(m_folder).filePath(file), map));
        bytes.insert(file, testutil::ReadFile(QDir(m_folder).filePath(file)));
    }

    ui.dialogs.enqueue([&](QDialog *d) {
        auto *dlg = qobject_cast<QSettingsDlgPaldDesktop *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->Form()->templateName->setText(typed);
        dlg->Form()->spin_light_diff->setValue(-250);
        dlg->Form()->buttonBox->button(QDialogButtonBox::Ok)->click();
        return d->result();
    });
    if (answer)
        ui.buttons.enqueue(QMessageBox::StandardButton(answer));

    QString name = QStringLiteral("abc");
    // Edit() fails just when the question is answered with No. An answer of 0 means that no
    // question is expected, and the rename goes through.
    QCOMPARE(t.Edit(name, nullptr, nullptr), answer != QMessageBox::No);
    QCOMPARE(ui.Unanswered(), 0);
    QCOMPARE(ui.questions.size(), answer ? 2 : 1);
    if (answer)
        QCOMPARE(ui.questions.at(1).text,
                 QStringLiteral("The template \"ABC\" exists already. Do you want to replace it?"));
    QCOMPARE(name, nameAfter);
    QByteArray content;
    // Read through the file operations and not with ReadTemplate(): with folding on, the file on
    // the real disk has a case-folded name, so opening "ABC.xml" directly would miss it on a
    // case-sensitive system.
    QVERIFY(ops.Read(t.FilePath(nameAfter), &content));
    QBuffer buffer(&content);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    Map saved;
    QVERIFY(ReadXmlSettings(buffer, saved));
    // abc's own keys, with the edit unless it was refused.
    QCOMPARE(saved.value(QStringLiteral("spelt")).toString(), QStringLiteral("abc.xml"));
    QCOMPARE(saved.value(QStringLiteral("vendor/unknown")).toString(), QStringLiteral("kept"));
    QCOMPARE(saved.value(QStringLiteral("light_distance")).toString(),
             answer == QMessageBox::No ? QStringLiteral("120") : QStringLiteral("-250"));
    QStringList shown = ops.Files(m_folder);
    shown.sort();
    QCOMPARE(shown, after);
    // The folding object keeps its files under case-folded names, so the real folder holds
    // "abc.xml" whatever spelling was typed. A second file would mean that some code wrote to the
    // disk directly instead of through CFileOps.
    if (folds) // nothing written past the folding file system
        QCOMPARE(Files(m_folder), QStringList{typed.toCaseFolded() + QStringLiteral(".xml")});
    // Any other template stays as it was.
    for (const QString &file : after) {
        // Skips the edited template, whose content was checked above. In the row where the
        // question is answered with No, what remains is ABC.xml, which must still have its
        // original bytes.
        if (file == nameAfter + QStringLiteral(".xml"))
            continue;
        QByteArray other;
        QVERIFY(ops.Read(QDir(m_folder).filePath(file), &other));
        QCOMPARE(other, bytes.value(file));
    }
}

#include "tst_measurementtemplate.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMeasurementTemplate)
