// Measurement templates in the window: the combo box of the template tool
// bar, the template chosen last, adding, editing and removing templates,
// the working scan settings a template sets and their copy per detector,
// the colours kept with a template, and the scan parameters sent to the
// device.
#include "core/xmlsettings.h"
#include "tests/app/linkedwindow.h"
#include "tests/support/testutil.h"
#include "ui_mainwindow.h"
#include "view/infolabel.h"
#include "view/spectrumwidget.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolBar>

namespace ZERAK_TEST_UNIT {

namespace {

// Gives the path of a template's file, so "Line" becomes "Line.xml" in the template folder. The
// writers, readers and byte checks below share it, which keeps them on the same file the window
// uses. The name is put in as it stands.
QString TemplateFile(const QString &name)
{
    return QDir(MainWindow::TemplateFolder()).filePath(name + QStringLiteral(".xml"));
}

// A template file as the editor writes it; keys not given are missing.
bool WriteTemplate(const QString &name, const QVariantMap &values)
{
    // The folder has to exist before the save, since init() clears the data directory. mkpath()
    // also succeeds when the folder is there already, so several templates can be written in a
    // row.
    if (!QDir().mkpath(MainWindow::TemplateFolder()))
        return false;
    QSettings::SettingsMap map;
    // A key with slashes stands for nested elements: "correction/count" is the count element
    // inside correction, as the expected file text in damagedTemplateRepairedInTheEditor() shows.
    for (auto it = values.begin(); it != values.end(); ++it)
        SetSettingsValue(map, it.key(), it.value());
    return SaveXmlSettings(map, TemplateFile(name), nullptr);
}

// A batch file of the batch folder naming the templates, in this order.
bool WriteBatch(const QString &name, const QStringList &templates, int count = -1)
{
    if (!QDir().mkpath(MainWindow::BatchFolder()))
        return false;
    QSettings::SettingsMap map;
    // Entries are numbered from 0, so {"Line", "Template_1"} becomes template_0 and template_1.
    for (int i = 0; i < templates.size(); ++i)
        SetSettingsValue(map, QStringLiteral("template_%1").arg(i), templates[i]);
    // A count below 0 stands for the real number of entries. A smaller one leaves entries in the
    // file past the stated end: two names with count 1 write template_0 and template_1 but a
    // template_count of 1.
    SetSettingsValue(map, QStringLiteral("template_count"), count < 0 ? templates.size() : count);
    return SaveXmlSettings(map,
                           QDir(MainWindow::BatchFolder()).filePath(name + QStringLiteral(".xml")),
                           nullptr);
}

// Every file of a folder with its bytes.
QMap<QString, QByteArray> FolderBytes(const QString &folder)
{
    // The map is sorted by file name, so two snapshots compare equal whatever order the folder
    // lists its files in. One comparison then finds added, removed and changed files alike.
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files))
        files.insert(name, testutil::ReadFile(dir.filePath(name)));
    return files;
}

// Reads the file again from disk instead of asking the window, so a check on the result shows what
// was saved and not what the window holds in memory.
QSettings::SettingsMap ReadTemplate(const QString &name)
{
    QSettings::SettingsMap map;
    LoadXmlSettings(map, TemplateFile(name));
    return map;
}

// Collects the entries in the order shown, so comparing the list checks the sorting and the place
// of "Default" as well as the names.
QStringList Items(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

QString Label(MainWindow &w, int id)
{
    const CInfoLabel *label = w.SpectrumView()->FindLabel(id);
    return label ? label->text : QStringLiteral("<none>");
}

// The editor's answer: optionally a new name and a light difference, then
// Ok as the operator presses it (or Cancel).
std::function<int(QDialog *)> EditorAnswer(bool ok, const QString &name = QString(),
                                           int lightDifference = -10000)
{
    // Everything is captured by value because the function waits in the fixture's queue until a
    // dialog opens, long after EditorAnswer() has returned. A null name leaves the name field
    // alone, and -10000 leaves the light difference alone; 0 or -1 would not do as that mark,
    // since negative differences such as -40 are real values.
    return [=](QDialog *d) {
        auto *box = d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        // A dialog without the button box is not the editor and is answered as rejected, so a test
        // that expected a save fails in its checks and does not crash here.
        if (!box)
            return int(QDialog::Rejected);
        if (!name.isNull())
            d->findChild<QLineEdit *>(QStringLiteral("templateName"))->setText(name);
        if (lightDifference != -10000)
            d->findChild<QSpinBox *>(QStringLiteral("spin_light_diff"))->setValue(lightDifference);
        // The real button is clicked instead of calling accept(), so the editor's own checks run.
        // When they refuse the input, result() is not Accepted afterwards, and the callers that go
        // on to cancel depend on that.
        box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        return d->result();
    };
}

// The room the box's style gives the shown name: its edit field, less the
// pixel the label keeps from either side.
int NameRoom(const QComboBox *combo)
{
    // QComboBox keeps initStyleOption() protected, so the fields the style needs for the geometry
    // are filled by hand. An edit field 200 pixels wide gives a room of 198.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.currentText = combo->currentText();
    option.rect = combo->rect();
    return combo->style()
               ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
               .width()
           - 2;
}

} // namespace

// Each slot builds its own window fixture. What the window is to find at its start, template
// files, batches and settings, is written before Make(); namesFitTheBox() writes one file later
// and refills the list itself. Dialog and message answers are queued before the action that needs
// them is triggered, because trigger() returns only after the slots connected to it have run.
class TestMainWindowTemplates : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void startsWithTheTemplateChosenLast();
    void selectingAppliesTheTemplate();
    void damagedTemplateKeepsTheValuesInForce();
    void damagedTemplateRepairedInTheEditor();
    void editorRefusesAnAreaThatEndsBeforeItStarts();
    void addTemplate();
    void addTemplateCancelled();
    void addTemplateStartsWithoutFactors();
    void removeTemplate_data();
    void removeTemplate();
    void namesFitTheBox();
    void editRenamesAndStoresTheDetectorsCopy();
    void scanCount();
    void coloursLiveInTheTemplate();
    void nameTooLongForTheSavedFiles_data();
    void nameTooLongForTheSavedFiles();
    void nameOfAnotherTemplateAsks_data();
    void nameOfAnotherTemplateAsks();
    void newNameClearOfTheBatches_data();
    void newNameClearOfTheBatches();
    void nameABatchNamesIsTold_data();
    void nameABatchNamesIsTold();
    void scanParametersComeFromTheTemplate_data();
    void scanParametersComeFromTheTemplate();
};

void TestMainWindowTemplates::init()
{
    // Qt Test calls init() before every test function and again before every data row, so files
    // from one row cannot reach the next. If the check fails, the test function is not run on
    // leftovers.
    QVERIFY(MainWindowFixture::ClearDataDir());
}

// The combo sits in the template tool bar behind its label, lists
// "Default" and the template files, and starts on "last_template".
void TestMainWindowTemplates::startsWithTheTemplateChosenLast()
{
    // The files are written with "b" before "A", while the list is expected as Default, A, b: the
    // order comes from the names and not from the time of writing. "Default" is listed although no
    // file of that name exists here.
    MainWindowFixture f;
    QVERIFY(WriteTemplate(QStringLiteral("b"), {{QStringLiteral("light_distance"), 70}}));
    QVERIFY(WriteTemplate(QStringLiteral("A"), {{QStringLiteral("light_distance"), 80}}));
    QVERIFY(f.StoreConf({{QStringLiteral("last_template"), QStringLiteral("b")}}));
    MainWindow &w = f.Make();
    QComboBox *combo = w.TemplateCombo();
    QCOMPARE(combo->parentWidget(), w.Form()->MeasureTemplateToolbar);
    QCOMPARE(Items(combo), QStringList({"Default", "A", "b"}));
    QCOMPARE(combo->currentText(), QStringLiteral("b"));
    QCOMPARE(w.TemplateRecord().Name(), QStringLiteral("b"));
    QCOMPARE(Label(w, 21), QStringLiteral("70"));
    // Filling the list and selecting an entry at startup must not replace the stored choice, so
    // "last_template" is read back after the window was made.
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_template")).toString(),
             QStringLiteral("b"));
    // Label and combo stand before the add action, in this order.
    const QList<QAction *> actions = w.Form()->MeasureTemplateToolbar->actions();
    // An action that is not in the tool bar gives -1, so this check also keeps the index add - 1
    // valid. At least two actions have to stand before it, one for the label and one for the
    // combo.
    const int add = actions.indexOf(w.Form()->actionAdd_Measurement_Template);
    QVERIFY(add >= 2);
    QCOMPARE(w.Form()->MeasureTemplateToolbar->widgetForAction(actions[add - 1]),
             static_cast<QWidget *>(combo));
    QCOMPARE(f.ui.questions.size(), 0);
}

void TestMainWindowTemplates::selectingAppliesTheTemplate()
{
    // The values are picked so that each can be told from the others, and the window is made with
    // "Default" in force first. The later checks thus show the effect of the selection and not of
    // the start.
    MainWindowFixture f;
    QVERIFY(WriteTemplate(QStringLiteral("Line"),
                          {{QStringLiteral("scan_validation"), 7},
                           {QStringLiteral("low_light_limit"), 11},
                           {QStringLiteral("high_light_limit"), 900},
                           {QStringLiteral("light_distance"), -40},
                           {QStringLiteral("signal_quality"), 33},
                           {QStringLiteral("use_signal_quality"), 2},
                           {QStringLiteral("scan_speed"), 1},
                           {QStringLiteral("start_position_x"), 20},
                           {QStringLiteral("end_position_x"), 220},
                           {QStringLiteral("start_position_y"), 30},
                           {QStringLiteral("end_position_y"), 130},
                           {QStringLiteral("scanline_step_x"), 5}}));
    MainWindow &w = f.Make();
    QCOMPARE(w.TemplateCombo()->currentText(), QStringLiteral("Default"));
    w.TemplateCombo()->setCurrentText(QStringLiteral("Line"));
    QCOMPARE(w.ScanSettings().validation, 7);
    QCOMPARE(w.ScanSettings().speed, 1);
    // Width and height are derived from the template's corners: 220 - 20 = 200 and 130 - 30 = 100.
    QCOMPARE(w.ScanSettings().areaWidth, 200);
    QCOMPARE(w.ScanSettings().areaHeight, 100);
    QCOMPARE(w.ScanSettings().xStep, 5);
    QCOMPARE(Label(w, 21), QStringLiteral("-40"));
    // The choice must arrive both in the stored settings and in the settings object the window
    // works with, or the two would disagree until the next start.
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_template")).toString(),
             QStringLiteral("Line"));
    QCOMPARE(w.Conf().TextSetting(EKey::LastTemplate), QStringLiteral("Line"));
}

// A truncated file is refused whole: the values of the template before it
// stay in force and the operator is told.
void TestMainWindowTemplates::damagedTemplateKeepsTheValuesInForce()
{
    MainWindowFixture f;
    QVERIFY(WriteTemplate(QStringLiteral("Good"), {{QStringLiteral("light_distance"), 90}}));
    QVERIFY(WriteTemplate(QStringLiteral("Cut"), {{QStringLiteral("light_distance"), 10}}));
    QFile cut(TemplateFile(QStringLiteral("Cut")));
    // Opened for reading and writing, because the same handle first reads the whole length and
    // then shortens the file to half of it. The closing tag of the root element is lost, so the
    // XML is no longer well formed.
    QVERIFY(cut.open(QIODevice::ReadWrite));
    const QByteArray whole = cut.readAll();
    QVERIFY(cut.resize(whole.size() / 2));
    // The file is closed before the window is made, so the shortened content is on disk when the
    // window reads it.
    cut.close();
    MainWindow &w = f.Make();
    // "Good" goes first to put 90 in force. If "Cut" were taken even in part, the label could
    // change to 10 or to a default instead of staying at 90.
    w.TemplateCombo()->setCurrentText(QStringLiteral("Good"));
    w.TemplateCombo()->setCurrentText(QStringLiteral("Cut"));
    QCOMPARE(Label(w, 21), QStringLiteral("90"));
    // The values in force are still those of "Good", but the record carries the name of neither
    // template while the damaged one is selected.
    QVERIFY(w.TemplateRecord().Name().isEmpty());
    QCOMPARE(cut.size(), whole.size() / 2); // nothing wrote it back
}

// Repairing the damaged template in force after another one: the editor
// shows what can be read of it and the defaults, and OK writes none of the
// other template's values, colours or factors into it; the damaged file is
// kept beside it and the repaired template is the one in force.
void TestMainWindowTemplates::damagedTemplateRepairedInTheEditor()
{
    MainWindowFixture f;
    // P and Q disagree in every value they share: colour #ff00ff against #00ffff, factor 7 against
    // 0.5 for the same material, light distance 123 against 40. Anything of P that slips into Q's
    // repaired file therefore shows in the byte comparison.
    QVERIFY(WriteTemplate(QStringLiteral("P"),
                          {{QStringLiteral("MaterialColor_3"), QStringLiteral("#ff00ff")},
                           {QStringLiteral("correction/count"), 1},
                           {QStringLiteral("correction/correction_0/material"), QStringLiteral("PE")},
                           {QStringLiteral("correction/correction_0/correct"), 7},
                           {QStringLiteral("light_distance"), 123}}));
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n"
                            "    <MaterialColor_3>#00ffff</MaterialColor_3>\n";
    const QByteArray factor = "    <correction>\n"
                              "        <correction_0>\n"
                              "            <correct>0.5</correct>\n"
                              "            <material>PE</material>\n"
                              "        </correction_0>\n"
                              "        <count>1</count>\n"
                              "    </correction>\n";
    const QByteArray whole = head + factor
                             + "    <light_distance>40</light_distance>\n"
                               "    <scan_validation>6</scan_validation>\n"
                               "</Settings>\n";
    // The tag "<scan_validation>" has 17 characters, so adding 18 keeps the tag and the single
    // digit 6 behind it. The file ends there, inside an element that is not closed. That value
    // counts as unreadable, which is why the repaired file below holds 3 and not 6.
    const QByteArray cut = whole.left(whole.indexOf("<scan_validation>") + 18);
    // The raw bytes are written directly, since WriteTemplate() goes through the settings writer
    // and produces complete files.
    QVERIFY(testutil::WriteFile(TemplateFile(QStringLiteral("Q")), cut));
    const QByteArray p = testutil::ReadFile(TemplateFile(QStringLiteral("P")));
    MainWindow &w = f.Make();
    w.TemplateCombo()->setCurrentText(QStringLiteral("P"));
    w.TemplateCombo()->setCurrentText(QStringLiteral("Q"));
    // Q has been refused at this point, so the label still shows P's 123. This is the state from
    // which values of P could leak into the editor.
    QCOMPARE(Label(w, 21), QStringLiteral("123"));

    int shownLightDifference = 0;
    f.ui.buttons.enqueue(QMessageBox::Ok);
    // The spin box is read before OK is clicked, so the value is the one the editor opened with.
    // Messages and dialogs are answered from separate queues, so the order of the two enqueue
    // calls does not matter.
    f.ui.dialogs.enqueue([&](QDialog *d) {
        shownLightDifference = d->findChild<QSpinBox *>(QStringLiteral("spin_light_diff"))->value();
        return EditorAnswer(true)(d);
    });
    w.Form()->actionMeasureSettings->trigger();
    QCOMPARE(shownLightDifference, 40);
    // The whole file is compared to the byte. Colour, factor and light distance come from the
    // readable part of Q, and the other values are the defaults. The elements are sorted by key
    // with capitals first, so MaterialColor_3 stands before auto_net, and the correction block
    // falls between auto_net and end_position_x.
    QCOMPARE(testutil::ReadFile(TemplateFile(QStringLiteral("Q"))),
             head + "    <auto_net></auto_net>\n" + factor
                 + "    <end_position_x>494</end_position_x>\n"
                   "    <end_position_y>331</end_position_y>\n"
                   "    <high_light_limit>300</high_light_limit>\n"
                   "    <light_distance>40</light_distance>\n"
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
                   "</Settings>\n");
    // The copy must hold the cut bytes exactly, so nothing the operator might still recover from
    // the damaged file is lost by the repair.
    QCOMPARE(testutil::ReadFile(TemplateFile(QStringLiteral("Q")) + QStringLiteral(".damaged")), cut);
    QCOMPARE(testutil::ReadFile(TemplateFile(QStringLiteral("P"))), p);
    // The kept copy ends in ".damaged" and not in ".xml", and it must not turn up as a template of
    // its own.
    QCOMPARE(Items(w.TemplateCombo()), QStringList({"Default", "P", "Q"}));
    // The operator was told before the editor opened.
    QCOMPARE(f.ui.Unanswered(), 0);
    // The fixture records the run of a dialog in the same list as the messages. The two entries
    // are the information at index 0 and the editor after it.
    QCOMPARE(f.ui.questions.size(), 2);
    QCOMPARE(f.ui.questions.at(0).kind, QStringLiteral("information"));
    QVERIFY2(f.ui.questions.at(0).text.startsWith(QStringLiteral("The template \"Q\" is damaged")),
             qPrintable(f.ui.questions.at(0).text));

    // Q is in force now: its values, and its colour where one is picked.
    QCOMPARE(w.TemplateRecord().Name(), QStringLiteral("Q"));
    QCOMPARE(Label(w, 21), QStringLiteral("40"));
    QCOMPARE(w.ScanSettings().validation, 3);
    CMaterialColorProvider &colors = w;
    // Cyan is Q's own #00ffff. P's #ff00ff here would mean that the record kept the colours of the
    // template before it.
    QCOMPARE(colors.MaterialColor(3), QColor(0, 255, 255));
}

// Start X beyond End X is refused with words in the editor, and the
// template's file stays as it was.
void TestMainWindowTemplates::editorRefusesAnAreaThatEndsBeforeItStarts()
{
    MainWindowFixture f;
    QVERIFY(WriteTemplate(QStringLiteral("Line"), {{QStringLiteral("start_position_x"), 20},
                                                   {QStringLiteral("end_position_x"), 220}}));
    QVERIFY(f.StoreConf({{QStringLiteral("last_template"), QStringLiteral("Line")}}));
    const QByteArray line = testutil::ReadFile(TemplateFile(QStringLiteral("Line")));
    MainWindow &w = f.Make();
    bool refused = false;
    // This answers the message that refuses the area. The editor's answer below runs while that
    // message is shown, so it has to be queued before the action is triggered.
    f.ui.buttons.enqueue(QMessageBox::Ok);
    f.ui.dialogs.enqueue([&](QDialog *d) {
        // 494 as start and 6 as end turn the area around: the start lies 488 beyond the end.
        d->findChild<QSpinBox *>(QStringLiteral("spin_start_position_x"))->setValue(494);
        d->findChild<QSpinBox *>(QStringLiteral("spin_end_position_x"))->setValue(6);
        auto *box = d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        box->button(QDialogButtonBox::Ok)->click();
        // A refusal leaves the dialog without the Accepted result, and then Cancel is needed to
        // end it. If OK were taken, the dialog would be finished and Cancel is not pressed.
        refused = d->result() != QDialog::Accepted;
        if (refused)
            box->button(QDialogButtonBox::Cancel)->click();
        return d->result();
    });
    w.Form()->actionMeasureSettings->trigger();
    QVERIFY(refused);
    QCOMPARE(f.ui.Unanswered(), 0);
    // Here the editor is entry 0 and the message entry 1, because the refusal comes while the
    // editor is open. In damagedTemplateRepairedInTheEditor() the message comes first.
    QCOMPARE(f.ui.questions.size(), 2);
    QCOMPARE(f.ui.questions.at(1).kind, QStringLiteral("information"));
    QCOMPARE(f.ui.questions.at(1).text,
             QStringLiteral("The scan area ends before it starts: \"Start Position [mm] X\" 494 "
                            "lies beyond \"End Position [mm] X\" 6.\nPlease enter a start that "
                            "is not beyond the end!"));
    QCOMPARE(testutil::ReadFile(TemplateFile(QStringLiteral("Line"))), line);
    // The working settings still hold the area from the file, 220 - 20 = 200, so the refused
    // numbers did not reach them either.
    QCOMPARE(w.ScanSettings().areaWidth, 200);
}

// A new template starts from the presets of "init_wqm.xml" and the x step
// of "conf.xml", gets the first free name, lands in the template folder
// and is selected.
void TestMainWindowTemplates::addTemplate()
{
    MainWindowFixture f;
    // The presets go by other keys than the template: "light_difference" here fills what the
    // template stores as "light_distance", and "overflow_limit" fills the editor's high light
    // limit. In the same way "scan_linestep_x" of the settings becomes "scanline_step_x" in a
    // template.
    QVERIFY(f.SetInitValues({{QStringLiteral("light_difference"), 130},
                             {QStringLiteral("overflow_limit"), 700}}));
    QVERIFY(f.StoreConf({{QStringLiteral("scan_linestep_x"), 4}}));
    // This file takes the first name, so the editor has to propose "Template_2".
    QVERIFY(WriteTemplate(QStringLiteral("Template_1"), {}));
    MainWindow &w = f.Make();
    // What the editor showed: name, light difference, overflow limit, x step.
    QVariantList shown;
    // The fields are read before EditorAnswer() types into them, so the list holds the proposals.
    // The function then enters 250 in place of 130, which lets the later checks tell the typed
    // value from the preset.
    f.ui.dialogs.enqueue([&](QDialog *d) {
        shown << d->findChild<QLineEdit *>(QStringLiteral("templateName"))->text()
              << d->findChild<QSpinBox *>(QStringLiteral("spin_light_diff"))->value()
              << d->findChild<QSpinBox *>(QStringLiteral("spin_high_light_limit"))->value()
              << d->findChild<QSpinBox *>(QStringLiteral("spin_scan_linestep_x"))->value();
        return EditorAnswer(true, QStringLiteral("Template_2"), 250)(d);
    });
    w.Form()->actionAdd_Measurement_Template->trigger();
    QCOMPARE(shown, QVariantList({QStringLiteral("Template_2"), 130, 700, 4}));
    // An empty queue proves that the editor really opened and used its answer. Without this check
    // a trigger that did nothing would be harder to tell from a failed save.
    QCOMPARE(f.ui.dialogs.size(), 0);
    QVERIFY(QFileInfo::exists(TemplateFile(QStringLiteral("Template_2"))));
    QCOMPARE(SettingsValue(ReadTemplate(QStringLiteral("Template_2")), "light_distance").toInt(),
             250);
    QCOMPARE(w.TemplateCombo()->currentText(), QStringLiteral("Template_2"));
    QCOMPARE(w.TemplateRecord().Name(), QStringLiteral("Template_2"));
    QCOMPARE(Label(w, 21), QStringLiteral("250"));
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_template")).toString(),
             QStringLiteral("Template_2"));
}

void TestMainWindowTemplates::addTemplateCancelled()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    const QStringList before = Items(w.TemplateCombo());
    // A light difference is typed before Cancel, so the test covers an editor that was changed and
    // not just opened and closed.
    f.ui.dialogs.enqueue(EditorAnswer(false, QString(), 250));
    w.Form()->actionAdd_Measurement_Template->trigger();
    QCOMPARE(Items(w.TemplateCombo()), before);
    // The folder was empty at the start, so a single file in it would mean that the new template
    // was saved before the operator confirmed.
    QVERIFY(QDir(MainWindow::TemplateFolder()).entryList(QDir::Files).isEmpty());
}

// A template added while another is selected takes that one's colours but
// none of its correction factors, which the editor does not show.
void TestMainWindowTemplates::addTemplateStartsWithoutFactors()
{
    MainWindowFixture f;
    QVERIFY(WriteTemplate(QStringLiteral("Line"),
                          {{QStringLiteral("MaterialColor_3"), QStringLiteral("#ff00ff")},
                           {QStringLiteral("correction/count"), 1},
                           {QStringLiteral("correction/correction_0/material"), QStringLiteral("PE")},
                           {QStringLiteral("correction/correction_0/correct"), 7}}));
    // The bytes of the selected template are kept to show at the end that neither adding "Fresh"
    // nor picking a colour afterwards wrote into "Line".
    const QByteArray line = testutil::ReadFile(TemplateFile(QStringLiteral("Line")));
    MainWindow &w = f.Make();
    w.TemplateCombo()->setCurrentText(QStringLiteral("Line"));
    QCOMPARE(w.TemplateRecord().Name(), QStringLiteral("Line"));
    f.ui.dialogs.enqueue(EditorAnswer(true, QStringLiteral("Fresh")));
    w.Form()->actionAdd_Measurement_Template->trigger();
    QCOMPARE(f.ui.dialogs.size(), 0);
    QCOMPARE(w.TemplateRecord().Name(), QStringLiteral("Fresh"));
    const QSettings::SettingsMap fresh = ReadTemplate(QStringLiteral("Fresh"));
    QCOMPARE(SettingsValue(fresh, "MaterialColor_3").toString(), QStringLiteral("#ff00ff"));
    // The whole key range is searched, since a leftover "correction/count" without factors would
    // be wrong as well. The failing key is printed.
    for (auto it = fresh.constBegin(); it != fresh.constEnd(); ++it)
        QVERIFY2(!it.key().startsWith(QStringLiteral("correction")), qPrintable(it.key()));
    // The map starts with an entry on purpose: if LoadCorrections() left it untouched, "old" would
    // still be there. The expected result is success with an empty map, so a template without
    // factors is no error.
    QMap<QString, double> factors{{QStringLiteral("old"), 2.0}};
    QVERIFY(w.TemplateRecord().LoadCorrections(QStringLiteral("Fresh"), factors));
    QVERIFY(factors.isEmpty());
    // The record in force holds none either: a colour picked now saves its
    // store whole into the new file.
    w.SetMaterialColor(4, QColor(1, 2, 3));
    // If the record had kept the factor 7 for PE from "Line", saving the colour would have written
    // it into "Fresh", and this second load would find it.
    QVERIFY(w.TemplateRecord().LoadCorrections(QStringLiteral("Fresh"), factors));
    QVERIFY(factors.isEmpty());
    QCOMPARE(testutil::ReadFile(TemplateFile(QStringLiteral("Line"))), line);
}

void TestMainWindowTemplates::removeTemplate_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("removed");
    QTest::newRow("ok") << "Old" << int(QMessageBox::Ok) << true << true;
    QTest::newRow("cancel") << "Old" << int(QMessageBox::Cancel) << true << false;
    // "Default" is refused before any question, so the queued Ok stays unused. Ok is queued all
    // the same: if the window did ask, the answer would let the removal go through and the checks
    // would notice.
    QTest::newRow("Default is kept silently") << "Default" << int(QMessageBox::Ok) << false
                                              << false;
}

void TestMainWindowTemplates::removeTemplate()
{
    QFETCH(QString, selected);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, removed);
    MainWindowFixture f;
    QVERIFY(WriteTemplate(QStringLiteral("Old"), {}));
    // "Default" gets a real file here, so the test can tell a template that is kept from one that
    // has no file to delete.
    QVERIFY(WriteTemplate(QStringLiteral("Default"), {}));
    MainWindow &w = f.Make();
    w.TemplateCombo()->setCurrentText(selected);
    f.ui.buttons.enqueue(answer);
    w.Form()->actionRemove_Measurement_Template->trigger();
    QCOMPARE(f.ui.questions.size(), asked ? 1 : 0);
    if (asked) {
        const ScriptedUi::Question &q = f.ui.questions[0];
        QCOMPARE(q.kind, QStringLiteral("question"));
        QCOMPARE(q.title, QStringLiteral("WQM"));
        QCOMPARE(q.text, QStringLiteral("Are you sure to delete the template Old?"));
        QCOMPARE(q.buttons, int(QMessageBox::Ok | QMessageBox::Cancel));
        // Cancel is the default button, so pressing Enter by accident does not delete a template.
        QCOMPARE(q.defaultButton, int(QMessageBox::Cancel));
    }
    QCOMPARE(QFileInfo::exists(TemplateFile(QStringLiteral("Old"))), !removed);
    QVERIFY(QFileInfo::exists(TemplateFile(QStringLiteral("Default"))));
    QCOMPARE(Items(w.TemplateCombo()).contains(QStringLiteral("Old")), !removed);
    // After a removal the selection falls back to "Default", and otherwise it stays where it was.
    // For the "Default" row both come to the same name.
    QCOMPARE(w.TemplateCombo()->currentText(), removed ? QStringLiteral("Default") : selected);
}

// The box in the tool bar shows each name in use whole; a name beyond the
// limit is cut and shown whole in the tool tips.
void TestMainWindowTemplates::namesFitTheBox()
{
    // The name has 77 characters, nearly twice the forty at which the box stops growing. The
    // umlauts here and in the short names bring letters outside ASCII into the width check.
    const QString longName = QStringLiteral("Sortierung Hausmüll Linie 3 mit Nachlauf und "
                                            "Wiederholung für Mischfraktionen");
    MainWindowFixture f;
    for (const QString &name : {QStringLiteral("Fast PE Läufe"), QStringLiteral("PP slow")})
        QVERIFY(WriteTemplate(name, {}));
    MainWindow &w = f.Make();
    w.show();
    // The box gets its real size from the layout once the window is shown, so measuring before the
    // window is exposed would compare against a provisional width.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QComboBox *combo = w.TemplateCombo();
    QVERIFY(combo->isVisible());

    // A longer name added while the window runs widens the box.
    f.ui.dialogs.enqueue(EditorAnswer(true, QStringLiteral("Wochenende PET Flaschen")));
    w.Form()->actionAdd_Measurement_Template->trigger();
    QCOMPARE(combo->currentText(), QStringLiteral("Wochenende PET Flaschen"));
    // A change of the size hint reaches the layout through posted events. They are handled here so
    // that the width measured below is the new one.
    QCoreApplication::processEvents();

    const QFontMetrics metrics = combo->fontMetrics();
    // Each entry is made the current one, since the tool tip of the box follows the current name.
    // All must fit, the one added at run time included, and carry no tool tip on the box or in the
    // list.
    for (int i = 0; i < combo->count(); ++i) {
        combo->setCurrentIndex(i);
        const QString name = combo->currentText();
        QVERIFY2(metrics.horizontalAdvance(name) <= NameRoom(combo), qPrintable(name));
        QVERIFY2(combo->toolTip().isEmpty(), qPrintable(name));
        QVERIFY(combo->itemData(i, Qt::ToolTipRole).isNull());
    }

    // A name beyond the limit: the box stops at about forty characters.
    QVERIFY(WriteTemplate(longName, {}));
    // The file was written behind the window's back, so the list is refilled by hand, with the
    // long name as the entry to select.
    w.FillTemplateList(longName);
    QCOMPARE(combo->currentText(), longName);
    QCoreApplication::processEvents();
    // The limit is tested as a range because the style rounds and adds its own margins. With an
    // average character of 7 pixels the cap is 280, and any room from 280 to 294 passes.
    const int cap = 40 * metrics.averageCharWidth();
    QVERIFY2(NameRoom(combo) >= cap && NameRoom(combo) <= cap + 2 * metrics.averageCharWidth(),
             qPrintable(QStringLiteral("%1 for %2").arg(NameRoom(combo)).arg(cap)));
    QVERIFY(metrics.horizontalAdvance(longName) > NameRoom(combo));
    QCOMPARE(combo->toolTip(), longName);
    QCOMPARE(combo->itemData(combo->currentIndex(), Qt::ToolTipRole).toString(), longName);
    // Choosing a name that fits takes the tool tip away again.
    combo->setCurrentText(QStringLiteral("PP slow"));
    // Both tool tips have to go, the one of the box and the one of the entry; a stale one would
    // show the long name over "PP slow".
    QVERIFY(combo->toolTip().isEmpty());
    QVERIFY(combo->itemData(combo->currentIndex(), Qt::ToolTipRole).isNull());
}

// Editing under a new name removes the old file, refills the list with the
// new name selected, and keeps the working settings per detector.
void TestMainWindowTemplates::editRenamesAndStoresTheDetectorsCopy()
{
    MainWindowFixture f;
    QVERIFY(WriteTemplate(QStringLiteral("Template_3"),
                          {{QStringLiteral("light_distance"), 60},
                           {QStringLiteral("MaterialColor_4"), QStringLiteral("#102030")}}));
    // Naming the template as the last one puts it in force at the start, and the settings action
    // edits the template in force.
    QVERIFY(f.StoreConf({{QStringLiteral("last_template"), QStringLiteral("Template_3")}}));
    MainWindow &w = f.Make();
    f.ui.dialogs.enqueue(EditorAnswer(true, QStringLiteral("Line_A"), 240));
    w.Form()->actionMeasureSettings->trigger();
    QVERIFY(!QFileInfo::exists(TemplateFile(QStringLiteral("Template_3"))));
    const QSettings::SettingsMap saved = ReadTemplate(QStringLiteral("Line_A"));
    QCOMPARE(SettingsValue(saved, "light_distance").toInt(), 240);
    // The colour is not among the things this answer changes, so finding it in the new file shows
    // that a rename carries the rest of the template along.
    QCOMPARE(SettingsValue(saved, "MaterialColor_4").toString(), QStringLiteral("#102030"));
    QCOMPARE(Items(w.TemplateCombo()), QStringList({"Default", "Line_A"}));
    QCOMPARE(w.TemplateCombo()->currentText(), QStringLiteral("Line_A"));
    QCOMPARE(Label(w, 21), QStringLiteral("240"));
    // The working copy lies under a group for each detector: a detector named "X" would give
    // "net-X/light_distance". Without a detector, or with one that has no name, the group is
    // "net-default/". The test takes whichever case the fixture's window is in.
    const QString prefix = w.CurrentDetector() && !w.CurrentDetector()->GetDetectorName().isEmpty()
                               ? QStringLiteral("net-%1/").arg(w.CurrentDetector()->GetDetectorName())
                               : QStringLiteral("net-default/");
    QCOMPARE(MainWindowFixture::Stored(prefix + "light_distance").toInt(), 240);
    // The template file did not set this key, so the editor filled it in. It is compared with the
    // saved file and not with a fixed number, which holds the two copies to each other whatever
    // the default is.
    QCOMPARE(MainWindowFixture::Stored(prefix + "use_signal_quality").toInt(),
             SettingsValue(saved, "use_signal_quality").toInt());

    // Cancelled: nothing changes.
    f.ui.dialogs.enqueue(EditorAnswer(false, QStringLiteral("Other"), 10));
    w.Form()->actionMeasureSettings->trigger();
    QVERIFY(!QFileInfo::exists(TemplateFile(QStringLiteral("Other"))));
    QCOMPARE(SettingsValue(ReadTemplate(QStringLiteral("Line_A")), "light_distance").toInt(), 240);
    QCOMPARE(Label(w, 21), QStringLiteral("240"));
}

void TestMainWindowTemplates::nameTooLongForTheSavedFiles_data()
{
    QTest::addColumn<QString>("action"); // "add" or "settings" (rename the selected one)
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bytes"); // of the longest automatic save's name; 0: no refusal
    // "{n}-{d}-{t}" adds 26 bytes with the counter and suffix; 240 fit.
    const QString fits(214, QLatin1Char('L'));
    // 223 bytes plus 26 make 249, nine over the limit. For the other names 214 + 26 = 240 just
    // fits, and one letter more gives 241.
    const QString over(223, QLatin1Char('L'));
    for (const char *action : {"add", "settings"}) {
        QTest::addRow("%s, 223 bytes", action) << action << "{n}-{d}-{t}" << over << 249;
        QTest::addRow("%s, one byte over", action) << action << "{n}-{d}-{t}" << fits + "L" << 241;
        QTest::addRow("%s, as long as fits", action) << action << "{n}-{d}-{t}" << fits << 0;
    }
    // The limit counts bytes and not characters. This letter takes two bytes in UTF-8, so 108 of
    // them are 216 bytes, and 216 + 26 = 242 is refused. Counted as characters it would be 134 and
    // would pass.
    QTest::newRow("add, two-byte letters") << "add"
                                           << "{n}-{d}-{t}" << QString(108, QChar(0xe4)) << 242;
    // With no pattern stored, the default applies. The refusal is expected to quote "{n}-{d}-{t}"
    // here too, so the row gives the same 249 bytes as the one that states the pattern.
    QTest::newRow("add, the default pattern") << "add"
                                              << "" << over << 249;
    // Without {n} the template name does not enter the saved file's name, so even the longest name
    // is accepted.
    QTest::newRow("add, a pattern without the name") << "add"
                                                     << "{d}-{t}" << over << 0;
}

// A template name that would make the automatic save's names too long
// under the file name template in force is refused in words before
// anything is written: every save of its runs would fail.
void TestMainWindowTemplates::nameTooLongForTheSavedFiles()
{
    QFETCH(QString, action);
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(int, bytes);
    MainWindowFixture f;
    QVERIFY(WriteTemplate(QStringLiteral("Line"), {{QStringLiteral("light_distance"), 60}}));
    QVERIFY(f.StoreConf({{QStringLiteral("last_template"), QStringLiteral("Line")},
                         {QStringLiteral("autosave_filename"), pattern}}));
    MainWindow &w = f.Make();
    const QStringList items = Items(w.TemplateCombo());
    // The checks below count from here, so entries recorded while the window was made do not shift
    // them.
    const int askedBefore = f.ui.questions.size();

    // OK with the name: a refused one leaves the editor open with what was
    // typed; the operator then cancels.
    bool keptOpen = false;
    // One queued function plays both steps in the same dialog, since the editor stays open after a
    // refusal. If the first OK is accepted, it returns at once and keptOpen stays false.
    f.ui.dialogs.enqueue([&](QDialog *d) {
        const int result = EditorAnswer(true, name, 240)(d);
        if (result == QDialog::Accepted)
            return result;
        keptOpen = d->findChild<QLineEdit *>(QStringLiteral("templateName"))->text() == name
                   && d->findChild<QSpinBox *>(QStringLiteral("spin_light_diff"))->value() == 240;
        return EditorAnswer(false)(d);
    });
    (action == QLatin1String("add") ? w.Form()->actionAdd_Measurement_Template
                                    : w.Form()->actionMeasureSettings)
        ->trigger();
    QCOMPARE(f.ui.dialogs.size(), 0);
    // The editor may stay open only in the rows that expect a refusal; the rows with 0 bytes have
    // to be taken at the first OK.
    QCOMPARE(keptOpen, bytes != 0);
    // The editor's own run is the first entry.
    QCOMPARE(f.ui.questions.value(askedBefore).kind, QStringLiteral("dialog"));
    if (bytes == 0) {
        QCOMPARE(f.ui.questions.size(), askedBefore + 1);
        QCOMPARE(SettingsValue(ReadTemplate(name), "light_distance").toInt(), 240);
        QCOMPARE(w.TemplateCombo()->currentText(), name);
        return;
    }
    // Exactly one warning follows the editor's entry. A second one would mean that cancelling
    // after the refusal checked the name again.
    QCOMPARE(f.ui.questions.size(), askedBefore + 2);
    const ScriptedUi::Question &q = f.ui.questions.last();
    QCOMPARE(q.kind, QStringLiteral("warning"));
    QCOMPARE(q.text,
             QStringLiteral("The template name \"%1\" is too long for the file name template "
                            "\"{n}-{d}-{t}\": a measurement saved automatically would be named "
                            "with %2 bytes, and a file name may have at most 240. Please choose "
                            "a shorter template name.")
                 .arg(name)
                 .arg(bytes));
    // The folder is listed as a whole, so a file under the refused name would show up as well as a
    // removed "Line.xml".
    QCOMPARE(QDir(MainWindow::TemplateFolder()).entryList(QDir::Files),
             QStringList{QStringLiteral("Line.xml")});
    QCOMPARE(SettingsValue(ReadTemplate(QStringLiteral("Line")), "light_distance").toInt(), 60);
    QCOMPARE(Items(w.TemplateCombo()), items);
    QCOMPARE(w.TemplateRecord().Name(), QStringLiteral("Line"));
    // The file keeping 60 is not enough: the record in force must not have taken the typed 240
    // either, or the next scan would use a refused edit.
    QCOMPARE(w.TemplateRecord().lightDistance, 60);
}

void TestMainWindowTemplates::nameOfAnotherTemplateAsks_data()
{
    QTest::addColumn<QString>("action"); // "add" or "settings" (rename the selected one)
    QTest::addColumn<int>("answer");
    // Adding and renaming reach the same question through different actions, so both are run with
    // both answers, which makes four rows.
    for (const char *action : {"add", "settings"}) {
        QTest::addRow("%s, No", action) << action << int(QMessageBox::No);
        QTest::addRow("%s, Yes", action) << action << int(QMessageBox::Yes);
    }
}

// A name another template holds would replace that template: the operator
// is asked before anything is written; No changes no file, and the values
// in force stay. Yes replaces it (a rename then removes the old name).
void TestMainWindowTemplates::nameOfAnotherTemplateAsks()
{
    QFETCH(QString, action);
    QFETCH(int, answer);
    MainWindowFixture f;
    // Three different light distances tell the outcomes apart: 60 is the selected template, 90 the
    // one about to be replaced, and 240 what the operator types.
    QVERIFY(WriteTemplate(QStringLiteral("Line"), {{QStringLiteral("light_distance"), 60}}));
    QVERIFY(WriteTemplate(QStringLiteral("Other"), {{QStringLiteral("light_distance"), 90}}));
    QVERIFY(f.StoreConf({{QStringLiteral("last_template"), QStringLiteral("Line")}}));
    MainWindow &w = f.Make();
    // The bytes are taken after the window was made, so the comparison covers what the action does
    // and nothing the start may have written.
    const QByteArray line = testutil::ReadFile(TemplateFile(QStringLiteral("Line")));
    const QByteArray other = testutil::ReadFile(TemplateFile(QStringLiteral("Other")));
    const QStringList items = Items(w.TemplateCombo());

    f.ui.dialogs.enqueue(EditorAnswer(true, QStringLiteral("Other"), 240));
    f.ui.buttons.enqueue(answer);
    (action == QLatin1String("add") ? w.Form()->actionAdd_Measurement_Template
                                    : w.Form()->actionMeasureSettings)
        ->trigger();
    QCOMPARE(f.ui.questions.size(), 2);
    const ScriptedUi::Question &q = f.ui.questions[1];
    QCOMPARE(q.kind, QStringLiteral("question"));
    QCOMPARE(q.text, QStringLiteral("The template \"Other\" exists already. Do you want to "
                                    "replace it?"));
    QCOMPARE(q.buttons, int(QMessageBox::Yes | QMessageBox::No));
    // No is the default button, so Enter alone does not replace another template.
    QCOMPARE(q.defaultButton, int(QMessageBox::No));
    if (answer == QMessageBox::No) {
        QCOMPARE(testutil::ReadFile(TemplateFile(QStringLiteral("Line"))), line);
        QCOMPARE(testutil::ReadFile(TemplateFile(QStringLiteral("Other"))), other);
        QCOMPARE(QDir(MainWindow::TemplateFolder()).entryList(QDir::Files),
                 QStringList({"Line.xml", "Other.xml"}));
        QCOMPARE(Items(w.TemplateCombo()), items);
        QCOMPARE(w.TemplateCombo()->currentText(), QStringLiteral("Line"));
        QCOMPARE(w.TemplateRecord().Name(), QStringLiteral("Line"));
        QCOMPARE(w.TemplateRecord().lightDistance, 60);
        QCOMPARE(Label(w, 21), QStringLiteral("60"));
        return;
    }
    QCOMPARE(SettingsValue(ReadTemplate(QStringLiteral("Other")), "light_distance").toInt(), 240);
    // Adding leaves the template that was selected in place, while a rename removes its file. The
    // comparison thus gives true for "add" and false for "settings".
    QCOMPARE(QFileInfo::exists(TemplateFile(QStringLiteral("Line"))), action == "add");
    QCOMPARE(w.TemplateCombo()->currentText(), QStringLiteral("Other"));
    QCOMPARE(w.TemplateRecord().lightDistance, 240);
    // After "add" the list is as before, because "Other" was in it already and must not appear
    // twice. After the rename "Line" is gone from it.
    QCOMPARE(Items(w.TemplateCombo()),
             action == "add" ? items : QStringList({"Default", "Other"}));
}

void TestMainWindowTemplates::scanCount()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    // The label gets a known text first, so the next check can tell a label left alone from one
    // that was written.
    w.SetInfoText(9, QStringLiteral("before"), false, 0);
    // The second argument decides whether the label follows. The count itself is kept and stored
    // in both cases: 350 is stored while the label stays "before", and 120 is stored and shown as
    // "Scan 120".
    w.SetScanCount(350, false);
    QCOMPARE(w.MeasureCount(), 350);
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("measure_count")).toInt(), 350);
    QCOMPARE(Label(w, 9), QStringLiteral("before"));
    w.SetScanCount(120, true);
    QCOMPARE(Label(w, 9), QStringLiteral("Scan 120"));
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("measure_count")).toInt(), 120);
}

// A colour chosen for a material goes into the current template's file;
// the template's colour wins over one in "conf.xml".
void TestMainWindowTemplates::coloursLiveInTheTemplate()
{
    MainWindowFixture f;
    QVERIFY(WriteTemplate(QStringLiteral("Line"), {{QStringLiteral("MaterialColor_2"),
                                                    QStringLiteral("#00ff00")}}));
    // The settings hold a red for material 2 and a blue for material 3, while the template has a
    // green for material 2 only. Each material thus takes a different way through the lookup.
    QVERIFY(f.StoreConf({{QStringLiteral("last_template"), QStringLiteral("Line")},
                         {QStringLiteral("MaterialColor_2"), QStringLiteral("#ff0000")},
                         {QStringLiteral("MaterialColor_3"), QStringLiteral("#0000ff")}}));
    MainWindow &w = f.Make();
    CMaterialColorProvider &colors = w;
    QCOMPARE(colors.MaterialColor(2), QColor(0, 255, 0));
    // The template has no colour for material 3, so the one of the settings is used. Material 9 is
    // in neither place and comes out as opaque white.
    QCOMPARE(colors.MaterialColor(3), QColor(0, 0, 255));
    QCOMPARE(colors.MaterialColor(9), QColor(255, 255, 255, 255));
    w.SetMaterialColor(3, QColor(1, 2, 3));
    QCOMPARE(SettingsValue(ReadTemplate(QStringLiteral("Line")), "MaterialColor_3").toString(),
             QStringLiteral("#010203"));
    // The picked colour now wins over the blue that the settings still had for material 3 at the
    // start.
    QCOMPARE(colors.MaterialColor(3), QColor(1, 2, 3));
}

void TestMainWindowTemplates::newNameClearOfTheBatches_data()
{
    QTest::addColumn<QStringList>("templates"); // template files besides Default
    QTest::addColumn<QStringList>("named");     // the batch's entries
    QTest::addColumn<int>("count");             // its template_count; -1: the entries
    QTest::addColumn<QString>("proposed");
    QTest::newRow("no batch names one") << QStringList() << QStringList{"Line"} << -1
                                        << "Template_1";
    QTest::newRow("a removed template's name") << QStringList() << QStringList{"Template_1"}
                                               << -1 << "Template_2";
    // Files and batch entries are taken together: 2 is a file, 1 and 3 are named by the batch, so
    // 4 is the first free number.
    QTest::newRow("files and batch entries") << QStringList{"Template_2"}
                                             << QStringList{"Template_1", "Template_3"} << -1
                                             << "Template_4";
    // The comparison ignores letter case, so "TEMPLATE_1" blocks "Template_1".
    QTest::newRow("in another letter case") << QStringList() << QStringList{"TEMPLATE_1"} << -1
                                            << "Template_2";
    // With a count of 1 only template_0, "Line", belongs to the batch. The entry "Template_1"
    // behind it is in the file but does not block the name.
    QTest::newRow("an entry past the count") << QStringList() << QStringList{"Line", "Template_1"}
                                             << 1 << "Template_1";
}

// The name offered for a new template is none that a stored batch names:
// the batch would run the new template in place of its own.
void TestMainWindowTemplates::newNameClearOfTheBatches()
{
    QFETCH(QStringList, templates);
    QFETCH(QStringList, named);
    QFETCH(int, count);
    QFETCH(QString, proposed);
    MainWindowFixture f;
    for (const QString &name : templates)
        QVERIFY(WriteTemplate(name, {}));
    QVERIFY(WriteBatch(QStringLiteral("B"), named, count));
    MainWindow &w = f.Make();
    const int asked = f.ui.questions.size();
    QString shown;
    // The proposal is accepted as it stands, so the test also shows that the offered name passes
    // the editor's checks without a question.
    f.ui.dialogs.enqueue([&](QDialog *d) {
        shown = d->findChild<QLineEdit *>(QStringLiteral("templateName"))->text();
        return EditorAnswer(true)(d);
    });
    w.Form()->actionAdd_Measurement_Template->trigger();
    QCOMPARE(shown, proposed);
    QVERIFY(QFileInfo::exists(TemplateFile(proposed)));
    QCOMPARE(w.TemplateCombo()->currentText(), proposed);
    // The editor alone: no message.
    QCOMPARE(f.ui.questions.size(), asked + 1);
    QCOMPARE(f.ui.questions.last().kind, QStringLiteral("dialog"));
}

void TestMainWindowTemplates::nameABatchNamesIsTold_data()
{
    QTest::addColumn<QString>("action"); // "add" or "settings" (rename the selected one)
    QTest::addColumn<QStringList>("batches");
    QTest::addColumn<QStringList>("stored"); // the name each batch holds; the typed is "Line_A"
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("text");
    // The message quotes the name as typed, "Line_A", also in the row where the batch holds
    // "line_a".
    const QString one = QStringLiteral(
        "The batch \"B1\" names a template \"Line_A\": it will run this template. Do you want "
        "to save the template as \"Line_A\"?");
    const QString two = QStringLiteral(
        "The batches \"B1\", \"B2\" name a template \"Line_A\": they will run this template. Do "
        "you want to save the template as \"Line_A\"?");
    for (const char *action : {"add", "settings"}) {
        QTest::addRow("%s, one batch, No", action)
            << action << QStringList{"B1"} << QStringList{"Line_A"} << int(QMessageBox::No) << one;
        QTest::addRow("%s, two batches, Yes", action)
            << action << QStringList{"B1", "B2"} << QStringList{"Line_A", "Line_A"}
            << int(QMessageBox::Yes) << two;
        // Compared as the proposed names are: without letter case.
        QTest::addRow("%s, another letter case, No", action)
            << action << QStringList{"B1"} << QStringList{"line_a"} << int(QMessageBox::No) << one;
        // The batches are written as B2 and then B1 but expected as "B1", "B2": the message lists
        // them by name. Both spellings, LINE_A and Line_A, count as the typed name.
        QTest::addRow("%s, two letter cases, Yes", action)
            << action << QStringList{"B2", "B1"} << QStringList{"LINE_A", "Line_A"}
            << int(QMessageBox::Yes) << two;
    }
}

// A typed name that a stored batch names (a removed template's) is told
// with the batches before anything is saved; No writes nothing.
void TestMainWindowTemplates::nameABatchNamesIsTold()
{
    QFETCH(QString, action);
    QFETCH(QStringList, batches);
    QFETCH(QStringList, stored);
    QFETCH(int, answer);
    QFETCH(QString, text);
    MainWindowFixture f;
    QVERIFY(WriteTemplate(QStringLiteral("Line"), {{QStringLiteral("light_distance"), 60}}));
    // The name in question is the second entry of each batch, behind "Other", so looking at the
    // first entry alone would not find it.
    for (int i = 0; i < batches.size(); ++i)
        QVERIFY(WriteBatch(batches.at(i), {QStringLiteral("Other"), stored.at(i)}));
    // Batch C names only the selected template and must not appear in the message. As "Line" is
    // renamed in the "settings" rows, it also shows that a rename does not rewrite batches.
    QVERIFY(WriteBatch(QStringLiteral("C"), {QStringLiteral("Line")}));
    QVERIFY(f.StoreConf({{QStringLiteral("last_template"), QStringLiteral("Line")}}));
    MainWindow &w = f.Make();
    const QMap<QString, QByteArray> templates = FolderBytes(MainWindow::TemplateFolder());
    const QMap<QString, QByteArray> batchFiles = FolderBytes(MainWindow::BatchFolder());
    const QStringList items = Items(w.TemplateCombo());

    const int asked = f.ui.questions.size();
    f.ui.dialogs.enqueue(EditorAnswer(true, QStringLiteral("Line_A"), 240));
    f.ui.buttons.enqueue(answer);
    (action == QLatin1String("add") ? w.Form()->actionAdd_Measurement_Template
                                    : w.Form()->actionMeasureSettings)
        ->trigger();
    QCOMPARE(f.ui.questions.size(), asked + 2); // the editor, then the question
    const ScriptedUi::Question &q = f.ui.questions.last();
    QCOMPARE(q.kind, QStringLiteral("question"));
    QCOMPARE(q.text, text);
    QCOMPARE(q.buttons, int(QMessageBox::Yes | QMessageBox::No));
    QCOMPARE(q.defaultButton, int(QMessageBox::No));
    QCOMPARE(f.ui.Unanswered(), 0);
    // The batch files stay the same to the byte for Yes as well as for No: the answer decides
    // about the template alone.
    QCOMPARE(FolderBytes(MainWindow::BatchFolder()), batchFiles);
    if (answer == QMessageBox::No) {
        // Comparing all files with their bytes covers both ways No could go wrong, a new
        // "Line_A.xml" and a changed or removed "Line.xml".
        QCOMPARE(FolderBytes(MainWindow::TemplateFolder()), templates);
        QCOMPARE(Items(w.TemplateCombo()), items);
        QCOMPARE(w.TemplateCombo()->currentText(), QStringLiteral("Line"));
        QCOMPARE(w.TemplateRecord().lightDistance, 60);
        return;
    }
    QCOMPARE(SettingsValue(ReadTemplate(QStringLiteral("Line_A")), "light_distance").toInt(), 240);
    QCOMPARE(QFileInfo::exists(TemplateFile(QStringLiteral("Line"))), action == "add");
    QCOMPARE(w.TemplateCombo()->currentText(), QStringLiteral("Line_A"));
}

void TestMainWindowTemplates::scanParametersComeFromTheTemplate_data()
{
    // Both rows expect the same bytes on the link; the flag only puts a cancelled Add Template and
    // a picked colour in between.
    QTest::addColumn<bool>("addCancelled"); // Add Template opened and cancelled first
    QTest::newRow("as selected") << false;
    QTest::newRow("after a cancelled Add Template") << true;
}

// The selected template's scan settings go to the device; an Add Template
// the operator cancels leaves them, the record's name and the template's
// file as they were, also when a colour is picked afterwards.
void TestMainWindowTemplates::scanParametersComeFromTheTemplate()
{
    QFETCH(bool, addCancelled);
    linkedwindow::CLinkedWindow lw;
    QVERIFY(lw.Ready());
    // All eight numbers differ, so two fields swapped on their way into the package would not go
    // unnoticed. The file is written before MakeLinked() so that the window finds it in its list.
    QVERIFY(WriteTemplate(QStringLiteral("Line"),
                          {{QStringLiteral("recal_position_x"), 7},
                           {QStringLiteral("recal_position_y"), 8},
                           {QStringLiteral("start_position_x"), 20},
                           {QStringLiteral("start_position_y"), 30},
                           {QStringLiteral("end_position_x"), 220},
                           {QStringLiteral("end_position_y"), 130},
                           {QStringLiteral("scan_speed"), 2},
                           {QStringLiteral("scanline_step_x"), 5}}));
    QVERIFY(lw.MakeLinked());
    MainWindow &w = *lw.f.window;
    w.TemplateCombo()->setCurrentText(QStringLiteral("Line"));
    if (addCancelled) {
        // The settings' own values differ from the template's.
        QVERIFY(w.Conf().IntSetting(EKey::StartPositionMmX) != 20);
        lw.f.ui.dialogs.enqueue(EditorAnswer(false));
        // Adding starts from the presets and settings, so the record could be left with those
        // values after Cancel. The name alone would not show it.
        w.Form()->actionAdd_Measurement_Template->trigger();
        QCOMPARE(lw.f.ui.dialogs.size(), 0);
        QCOMPARE(w.TemplateRecord().Name(), QStringLiteral("Line"));
        // Picking a colour saves the record's whole store into the template's file. Any value left
        // over from the cancelled editor would be written into "Line" by this step, which the
        // checks on start position and speed would catch.
        w.SetMaterialColor(3, QColor(1, 2, 3));
        const QSettings::SettingsMap stored = ReadTemplate(QStringLiteral("Line"));
        QCOMPARE(SettingsValue(stored, "start_position_x").toInt(), 20);
        QCOMPARE(SettingsValue(stored, "scan_speed").toInt(), 2);
        QCOMPARE(SettingsValue(stored, "MaterialColor_3").toString(), QStringLiteral("#010203"));
    }
    QByteArrayList sent;
    // The action is triggered inside Collect(), which gathers what the window sends meanwhile.
    QVERIFY(lw.Collect([&] { w.Form()->actionCheckScanArea->trigger(); }, &sent));
    ScanParametersPayload p;
    p.recalX = 7;
    p.recalY = 8;
    p.startX = 20;
    p.startY = 30;
    p.endX = 220;
    p.endY = 130;
    p.scanSpeed = 2;
    p.stepX = 5;
    // The list is compared as a whole, so exactly two packages may be sent, the scan parameters
    // first and the area command after them.
    QCOMPARE(sent, QByteArrayList({DevicePackage::ScanParametersPackage(p),
                                   linkedwindow::Control(VSK_CTRL_AREA, 0)}));
}

#include "tst_mainwindowtemplates.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowTemplates)
