/*
 * Checks the main window's form in its initial state: the actions with their texts, keys and
 * icons, the menus and tool bars that hold them, and the push buttons wired to them. The larger
 * checks are table-driven: a function with the suffix _data adds rows named after form objects,
 * and its partner without the suffix finds the object and compares it with the row. One form,
 * built before the first test, serves the tests that merely read; tests that click buttons or show
 * the window build their own, so their changes do not reach the shared one. Object names tie the
 * tables together, so a renamed or added action also needs its row, the action count and the menu,
 * tool bar or button lists that mention it.
 */
#include "tests/support/widgets/widgettest.h"
#include "app/mainform.h"
#include "ui_mainwindow.h"

#include <QActionGroup>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace ZERAK_TEST_UNIT {

namespace {

// The form set up on a plain window, as the main window does in its
// constructor.
struct Form
{
    // The members are constructed before this body runs, so the window already exists when the
    // form is set up on it. They are destroyed in reverse order: ui goes first, then the window,
    // which deletes its child objects. Pointers taken from ui, such as the actions and menus, must
    // therefore not outlive the Form.
    Form() { SetUpMainForm(ui, &window); }
    QMainWindow window;
    Ui::MainWindow ui;
};

// Renders one mode and state of an icon so that two icons can be compared by their pixels.
// Comparing QIcon objects would not do, because two icons loaded from the same resource are still
// separate objects.
QImage IconImage(const QIcon &icon, QIcon::Mode mode, QIcon::State state)
{
    // Both sides of a comparison get the same requested size and the same pixel format, because
    // QImage treats images of different formats as unequal. An icon with no picture yields a null
    // image here, and two null images compare equal, so callers first have to check that the
    // expected image is not null.
    return icon.pixmap(QSize(32, 32), mode, state).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Loads the expected picture by the short name used in the tables: "save" becomes ":/img/save",
// with no file suffix. It goes through QIcon and IconImage like the picture under test, so both
// are scaled the same way and differ only if the source picture does.
QImage ResourceImage(const QString &name)
{
    return IconImage(QIcon(QStringLiteral(":/img/") + name), QIcon::Normal, QIcon::Off);
}

// A menu's or tool bar's entries: action names, sub-menus by their menu's
// name, "-" for a separator.
QStringList Entries(const QList<QAction *> &actions)
{
    // Names are added in the order of the action list, so comparing the result checks the order of
    // the entries as well as their presence.
    QStringList names;
    // For the View menu the result starts "actionRecognize", "-", "menuShow_Results": a plain
    // action, a separator and a sub-menu.
    for (QAction *a : actions) {
        // The kind of entry is settled before its name is read. Separators are written as "-"
        // whatever they are called, and a sub-menu is represented in the list by an action of its
        // own, so the name is taken from the menu behind that action. An entry with neither
        // property falls through to its action name.
        if (a->isSeparator())
            names << QStringLiteral("-");
        else if (a->menu())
            names << a->menu()->objectName();
        else
            names << a->objectName();
    }
    // An empty menu or tool bar gives an empty list, not a failure, so a bar that lost its entries
    // shows up in the caller's comparison.
    return names;
}

// What the framework shows for an action without a tool tip or icon text of
// its own: the text without "&" and "...".
QString Stripped(QString text)
{
    // The dots go first and just in groups of three. "&Save Spectra..." becomes "Save Spectra",
    // while "Update Firmware...." with its four dots keeps one and becomes "Update Firmware.".
    // Expected tool tips in actions() depend on this matching the framework's own result exactly.
    text.remove(QStringLiteral("..."));
    // Removes the mnemonic marker wherever it stands, so "E&xit" becomes "Exit". The action's
    // text() itself keeps the marker, which is why the tables spell it out in the text column.
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

// Collects the actions that belong to the form itself, in child order. The counts, signal spies
// and key searches below all start from this list.
QList<QAction *> FormActions(QMainWindow &window)
{
    // A null name matches any object. The search stops at direct children because menus and tool
    // bars own further actions, such as separators and the action that stands for a sub-menu; a
    // recursive search would mix those in and upset the count of 155 in actionDefaults().
    return window.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

// The test object run by QtTest. A failed QVERIFY or QCOMPARE leaves the current function at once,
// so the checks in a function are ordered with the preconditions first, such as a pointer test
// before the pointer is used.
class TestMainFormActions : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds these private slots by name: initTestCase() runs before the tests,
    // cleanupTestCase() after them, and a slot ending in _data fills the table for the slot
    // without that ending. Renaming one half of such a pair breaks the link without a compile
    // error.
    void initTestCase();
    void cleanupTestCase();
    void actions_data();
    void actions();
    void actionDefaults();
    void choiceProperties_data();
    void choiceProperties();
    void connectIconPerMode();
    void sharedKeysStayShared();
    void menuBar();
    void menus_data();
    void menus();
    void toolBars_data();
    void toolBars();
    void toolBarRowsAndBreak();
    void buttonLinks_data();
    void buttonLinks();
    void otherButtonsTriggerNoAction();

private:
    // Shared by the tests that read the form and change nothing. A test that clicks, toggles or
    // shows something must build a local Form instead, or later tests would see checked states
    // that differ from the initial ones in the tables.
    std::unique_ptr<Form> m_form;
};

void TestMainFormActions::initTestCase()
{
    // Comes before the form is built, since the form's icons and the expected pictures are looked
    // up under resource paths.
    InitZerakResources();
    // Created here and not in a constructor, so the window is built within the test run, after the
    // resource call above.
    m_form = std::make_unique<Form>();
}

void TestMainFormActions::cleanupTestCase()
{
    // Destroys the shared window and its children as the last step of the run, not whenever the
    // test object happens to go. If setup never got as far as building the form, the pointer is
    // empty and the reset does nothing.
    m_form.reset();
}

// Describes each form action in one row. The row name is the action's object name, which actions()
// uses for the lookup, so odd spellings such as "Spektrum" or "Specsa" have to be copied as they
// are.
void TestMainFormActions::actions_data()
{
    // Values are streamed into a row by position, in the order in which the columns are added
    // here, while actions() fetches them by column name. Moving a column means reordering the
    // values in all rows; renaming one means changing the matching QFETCH.
    QTest::addColumn<QString>("text");
    // An empty tool tip does not mean that none is shown. It stands for the framework's default,
    // which is derived from the text. A value is needed where the tool tip differs from that
    // default, be it by a single hyphen.
    QTest::addColumn<QString>("toolTip");
    // The shortcut in text form, parsed by QKeySequence; an empty text means that the action must
    // have no shortcut.
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("checkable");
    // The initial check state. It can be true just where the column before it is true, because an
    // action that is not checkable reports itself as unchecked.
    QTest::addColumn<bool>("checked");
    // Compared for visible actions; see the condition in actions().
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    // The picture for the unchecked state. An empty name is an expectation too: the action must
    // have no icon at all.
    QTest::addColumn<QString>("iconOff");
    // The picture for the checked state. Empty means that the picture of the Off column is
    // expected for both states; it is filled in for actions that change their look when switched
    // on.
    QTest::addColumn<QString>("iconOn");
    // The rows follow the menus in their order, beginning with the Edit menu, then the tool bar
    // actions not yet listed, then actions found in neither. An action that sits in several places
    // still gets one row, because it is one object.
    QTest::newRow("actionSelect_Next_Device")
        << "Select next Device"
        << ""
        << "Ctrl+Right" << false << false << true << true << ""
        << "";
    QTest::newRow("actionSelect_Prev_Device") << "Select previous Device"
                                              << ""
                                              << "Ctrl+Left" << false << false << true << true << ""
                                              << "";
    // The plain arrow keys move through net models and spectra, while the Ctrl variants of Left
    // and Right above select devices. The sequences are distinct, so the modifier is part of what
    // the test compares.
    QTest::newRow("actionButtonRightPressed") << "Select next Net-Model"
                                              << ""
                                              << "Right" << false << false << true << true << ""
                                              << "";
    QTest::newRow("actionButtonLeftPressed") << "Select previous Net-Model"
                                             << ""
                                             << "Left" << false << false << true << true << ""
                                             << "";
    QTest::newRow("actionButtonDownPressed") << "Select next Spectrum"
                                             << ""
                                             << "Down" << false << false << true << true << ""
                                             << "";
    QTest::newRow("actionButtonUpPressed") << "Select previous Spectrum"
                                           << ""
                                           << "Up" << false << false << true << true << ""
                                           << "";
    // The tool tip has to be written out: the text would give "Create Spectra-Table" with a
    // hyphen, while the action shows "Create Spectra Table" without it.
    QTest::newRow("actionCreate_spectra_table") << "Create Spectra-Table..."
                                                << "Create Spectra Table"
                                                << "" << false << false << true << true << "table"
                                                << "";
    // With the tool tip column empty, the expected value is worked out from the text and becomes
    // "Create/Show Measurement Collection", without the dots.
    QTest::newRow("actionCreate_Measurement_Collection")
        << "Create/Show Measurement Collection..."
        << ""
        << "" << false << false << true << true << "createcollecttable"
        << "";
    // Blue leaves the tool tip empty while green and red repeat their text. The check cannot tell
    // these apart, since the derived default is the same string as the text. The digits 1 to 3 on
    // the pins are also used by the display choices; sharedKeysStayShared() covers that overlap.
    QTest::newRow("actionAddPinBlue") << "Add blue Pin to current position"
                                      << ""
                                      << "1" << false << false << true << true << "mappin"
                                      << "";
    QTest::newRow("actionAddPinGreen") << "Add green Pin to current position"
                                       << "Add green Pin to current position"
                                       << "2" << false << false << true << true << "mappingreen"
                                       << "";
    QTest::newRow("actionAddPinRed") << "Add red Pin to current position"
                                     << "Add red Pin to current position"
                                     << "3" << false << false << true << true << "mappinred"
                                     << "";
    QTest::newRow("actionClear_all_Map_Pins")
        << "Clear all Map Pins"
        << "Clear all Map Pins"
        << "9" << false << false << true << true << "delmappins"
        << "";
    // Rich text is compared as source, character by character. The adjacent literals are joined
    // with nothing between them, so blanks at the ends of the pieces count: one piece ends in a
    // blank after the opening quote of a style and the next begins with font-style. Rewrapping the
    // literals must leave the joined string unchanged.
    QTest::newRow("actionGroup_Polymers")
        << "Group Polymer-Types"
        << "<html><head/><body><p>Group Polymer-Types</p><p><span style=\" "
           "font-style:italic;\">Press and hold </span><span style=\" font-weight:600; "
           "font-style:italic;\">SHIFT</span><span style=\" font-style:italic;\"> to select "
           "multiple Polymer-Types at once</span></p><p><span style=\" font-style:italic;\">Press "
           "and hold </span><span style=\" font-weight:600; font-style:italic;\">CTRL</span><span "
           "style=\" font-style:italic;\"> to select multiple Polymer-Types as single "
           "selection</span></p></body></html>"
        << "" << false << false << true << true << "group"
        << "";
    QTest::newRow("actionUngroup_Polymers") << "Ungroup Polymer-Types"
                                            << "Ungroup Polymer-Types"
                                            << "" << false << false << true << true << "ungroup"
                                            << "";
    QTest::newRow("actionSave_current_Spektrum")
        << "Save current Spectrum..."
        << ""
        << "Alt+S" << false << false << true << true << "save"
        << "";
    QTest::newRow("actionSave_average_Spectrum") << "Save Average-Spectrum..."
                                                 << ""
                                                 << "Alt+V" << false << false << true << true << ""
                                                 << "";
    QTest::newRow("actionLoad_into_current_Spektrum")
        << "Load into current Spectrum-Slot..."
        << ""
        << "Alt+L" << false << false << true << true << "open"
        << "";
    QTest::newRow("actionDevice_configuration") << "Device Configuration..."
                                                << ""
                                                << "" << false << false << true << true << ""
                                                << "";
    // "Del" and, further down, "Backspace" are key names that QKeySequence parses; they are two
    // different keys with different commands, clearing all spectra and clearing one slot.
    QTest::newRow("actionClearSpectra") << "Clear all Spectra"
                                        << "Clear all Spectra"
                                        << "Del" << false << false << true << true << "clear"
                                        << "";
    QTest::newRow("actionDel_Last_Copied_Spec")
        << "Clear selected Spectrum-Slot"
        << ""
        << "Backspace" << false << false << true << true << ""
        << "";
    // This action also has a wider shortcut context and no key repeat. Those attributes have no
    // column here and are checked in actionDefaults().
    QTest::newRow("actionCopy_current_Measure_Spec")
        << "Store current Measurement into Spectrum-Slot"
        << ""
        << "#" << false << false << true << true << "addspec"
        << "";
    // A checkable action with a single picture: with the last column empty, the On state must show
    // "detect" just like the Off state.
    QTest::newRow("actionRecognize") << "Display Identification-Results"
                                     << "Identify all Spectra"
                                     << "F8" << true << false << true << true << "detect"
                                     << "";
    QTest::newRow("actionGet_Online_Spectrum")
        << "Display Online Spectrum"
        << "Display Online Spectrum"
        << "F5" << true << false << true << true << "spec_live"
        << "";
    QTest::newRow("actionShow_Average_Spectrum")
        << "Calculate Average-Spectrum"
        << ""
        << "F12" << true << false << true << true << "average"
        << "";
    QTest::newRow("actionZoom") << "Zoom to Minimum-Pixel"
                                << "Zoom to Minimum-Pixel"
                                << "Alt+Z" << true << false << true << true << "zoom"
                                << "";
    QTest::newRow("actionShow_Pixel_Scala") << "Show Pixel-Scale"
                                            << "Show Pixel Scala"
                                            << "Ctrl+R" << true << false << true << true << "ruler"
                                            << "";
    QTest::newRow("actionChange_TextSize")
        << "Change Text Size"
        << "Change Text Size"
        << "Ctrl+Up" << false << false << true << true << "textsize"
        << "";
    QTest::newRow("actionChange_Line_Width")
        << "Change Line Width"
        << "Change Line Width"
        << "Ctrl+Down" << false << false << true << true << "linewidth"
        << "";
    // The three result choices are checkable, but none of them starts checked. Their meaning is
    // carried by a dynamic property listed in choiceProperties_data().
    QTest::newRow("actionHide_Results") << "Hide Results"
                                        << ""
                                        << "" << true << false << true << true << ""
                                        << "";
    QTest::newRow("actionShow_Online_Results") << "Show Online Results"
                                               << ""
                                               << "" << true << false << true << true << ""
                                               << "";
    QTest::newRow("actionShow_Selected_Spectrum_Results")
        << "Show Selected Spectrum Results"
        << ""
        << "" << true << false << true << true << ""
        << "";
    // The one display choice that starts checked. Its key is 3, its icon is f-0 and its property
    // value is "0", so the key must not be taken for the value; for action1A and action2A, key,
    // icon number and value do agree.
    QTest::newRow("actionDefault") << "Default"
                                   << ""
                                   << "3" << true << true << true << true << "f-0"
                                   << "";
    QTest::newRow("action1A") << "Gradient"
                              << ""
                              << "1" << true << false << true << true << "f-1"
                              << "";
    QTest::newRow("action2A") << "Extremum"
                              << ""
                              << "2" << true << false << true << true << "f-2"
                              << "";
    QTest::newRow("actionQuickToggleLaser") << "Toggle Laser/Measure Head"
                                            << ""
                                            << "Space" << false << false << true << true << "laser"
                                            << "";
    // The first row with two pictures. The action must show "lightoff" while unchecked and
    // "lighton" while checked, and both names are tested for existence before the comparison.
    QTest::newRow("actionScanOn") << "Scan NIR-On/Off"
                                  << "Scan NIR-On/Off"
                                  << "" << true << false << true << true << "lightoff"
                                  << "lighton";
    QTest::newRow("actionEnableMotor") << "EnableMotor"
                                       << ""
                                       << "" << true << false << true << true << "engine_off"
                                       << "engine_on";
    QTest::newRow("actionToggle_Laser") << "Laser On/Off"
                                        << "Toggle Laser On/Off"
                                        << "" << true << false << true << true << "lasertoggleoff"
                                        << "lasertoggle";
    // Starts checked, so the warm-up choices have an initial selection. The power-off and blink
    // choices further down have none in the form, though they too offer an entry called "none".
    QTest::newRow("actionSetWarmUpTime") << "none"
                                         << ""
                                         << "" << true << true << true << true << ""
                                         << "";
    QTest::newRow("action5_min") << "5 min"
                                 << ""
                                 << "" << true << false << true << true << ""
                                 << "";
    QTest::newRow("action10_min") << "10 min"
                                  << ""
                                  << "" << true << false << true << true << ""
                                  << "";
    QTest::newRow("action15_min") << "15 min"
                                  << ""
                                  << "" << true << false << true << true << ""
                                  << "";
    // The text reads 20 min and the expected time value is 1200, so the text and the value agree
    // with each other and not with the number in the object name. Code that needs the duration has
    // to read the property.
    QTest::newRow("action12_min") << "20 min"
                                  << ""
                                  << "" << true << false << true << true << ""
                                  << "";
    // Shares its text with actionSetWarmUpTime and actionLaserBlink_none. Texts are therefore no
    // key for finding an action; the tests look them up by object name.
    QTest::newRow("action_cool_never") << "none"
                                       << ""
                                       << "" << true << false << true << true << ""
                                       << "";
    QTest::newRow("action_cool_10_min") << "10 min"
                                        << ""
                                        << "" << true << false << true << true << ""
                                        << "";
    QTest::newRow("action_cool_15_min") << "15 min"
                                        << ""
                                        << "" << true << false << true << true << ""
                                        << "";
    QTest::newRow("action_cool_20_min") << "20 min"
                                        << ""
                                        << "" << true << false << true << true << ""
                                        << "";
    QTest::newRow("action_cool_30_min") << "30 min"
                                        << ""
                                        << "" << true << false << true << true << ""
                                        << "";
    QTest::newRow("actionLaserBlink_none") << "none"
                                           << ""
                                           << "" << true << false << true << true << ""
                                           << "";
    QTest::newRow("actionLaserBlink_200") << "0.2s"
                                          << ""
                                          << "" << true << false << true << true << ""
                                          << "";
    QTest::newRow("actionLaserBlink_500") << "0.5s"
                                          << ""
                                          << "" << true << false << true << true << ""
                                          << "";
    QTest::newRow("actionLaserBlink_1000") << "1 s"
                                           << ""
                                           << "" << true << false << true << true << ""
                                           << "";
    // Checkable, unlike the gain, scan and movement commands of the same menu below, which are
    // plain commands without a state of their own.
    QTest::newRow("actionStart_Testmode") << "Enable Testmode"
                                          << ""
                                          << "" << true << false << true << true << ""
                                          << "";
    QTest::newRow("actionZoom_Spectrum") << "Zoom Spectrum"
                                         << ""
                                         << "" << true << false << true << true << "zoom"
                                         << "";
    QTest::newRow("actionFreeze_Spectrum") << "Freeze Spectrum"
                                           << ""
                                           << "" << true << false << true << true << "freeze"
                                           << "";
    QTest::newRow("actionSet_Gain_Min_Max") << "Set Gain Min/Max"
                                            << ""
                                            << "" << false << false << true << true << "gainminmax"
                                            << "";
    QTest::newRow("actionSet_Gain_50") << "Set Gain 50"
                                       << ""
                                       << "" << false << false << true << true << "gain50"
                                       << "";
    QTest::newRow("actionSet_Gain_Up") << "Set Gain Up"
                                       << ""
                                       << "" << false << false << true << true << "gaininc"
                                       << "";
    QTest::newRow("actionSet_Gain_Down") << "Set Gain Down"
                                         << ""
                                         << "" << false << false << true << true << "gaindec"
                                         << "";
    QTest::newRow("actionScan_Count_Up") << "Scan Amount Up"
                                         << ""
                                         << "" << false << false << true << true << "up"
                                         << "";
    QTest::newRow("actionScan_Count_Down") << "Scan Count Down"
                                           << ""
                                           << "" << false << false << true << true << "down"
                                           << "";
    QTest::newRow("actionMoveToTopLeft") << "Move to Cal-Pos Top-Left"
                                         << ""
                                         << "" << false << false << true << true << "cal_tl"
                                         << "";
    QTest::newRow("actionMoveToBottomRight") << "Move to Cal-Pos Bottom-Right"
                                             << ""
                                             << "" << false << false << true << true << "cal_br"
                                             << "";
    QTest::newRow("actionMoveToBottomLeft") << "Move to Cal-Pos Bottom Left"
                                            << ""
                                            << "" << false << false << true << true << "cal_bl"
                                            << "";
    QTest::newRow("actionMoveToTopRight") << "Move to Cal-Pos Top-Right"
                                          << ""
                                          << "" << false << false << true << true << "cal_tr"
                                          << "";
    QTest::newRow("actionMoveToCenter") << "Move to Cal-Pos Center"
                                        << ""
                                        << "" << false << false << true << true << "cal_c"
                                        << "";
    QTest::newRow("actionStart_Offset_Calibration")
        << "Laser-Offset Calibration"
        << ""
        << "" << false << false << true << true << "laser_offset"
        << "";
    QTest::newRow("actionStart_Laser_Calibration")
        << "Laser-0/0 Calibration"
        << ""
        << "" << false << false << true << true << "homecal"
        << "";
    QTest::newRow("actionSetOrgSpec") << "Set Org-Ref Spectrum"
                                      << ""
                                      << "" << false << false << true << true << ""
                                      << "";
    QTest::newRow("actionApplication_settings") << "Application settings..."
                                                << ""
                                                << "" << false << false << true << true << ""
                                                << "";
    // One of the three actions that start checked, beside actionDefault and actionSetWarmUpTime.
    // Tests that toggle an action compare with its recorded start state and do not assume that it
    // begins unchecked.
    QTest::newRow("actionAnalyse_Measures_in_WQM") << "Analyse Measurements in WQM"
                                                   << "Analyse Measurements in WQM"
                                                   << "" << true << true << true << true << ""
                                                   << "";
    // This row and the next expect the same pair of pictures on two separate actions, each with a
    // check state of its own.
    QTest::newRow("actionSoundWin") << "Play Sound"
                                    << ""
                                    << "" << true << false << true << true << "sound_off"
                                    << "sound_on";
    QTest::newRow("actionPlay_notification_voices")
        << "Play notification voices"
        << ""
        << "" << true << false << true << true << "sound_off"
        << "sound_on";
    QTest::newRow("actionDisable_SP_Sound") << "Beeping after measurement on device"
                                            << ""
                                            << "" << true << false << true << true << ""
                                            << "";
    QTest::newRow("actionSwitchNirNet") << "Switch between NIR- and Net-Data"
                                        << "Switch between NIR- and Net-Data"
                                        << "F4" << true << false << true << true << "spec_nir"
                                        << "spec_measure";
    QTest::newRow("actionSet_minimum_NIR_Value") << "NIR-Threshold Value for Online-Spectrum..."
                                                 << "Set NIR-Threshold Value..."
                                                 << "" << false << false << true << true << ""
                                                 << "";
    QTest::newRow("actionSelect_logo") << "Select Logo..."
                                       << ""
                                       << "" << false << false << true << true << ""
                                       << "";
    // The text ends in four dots. The derived tool tip is "Update Firmware." with one dot left,
    // because one group of three is removed.
    QTest::newRow("actionUpdate_Firmware") << "Update Firmware...."
                                           << ""
                                           << "" << false << false << true << true << ""
                                           << "";
    QTest::newRow("actionAbout_Vesk_Software") << "About Vesk-Software..."
                                               << ""
                                               << "" << false << false << true << true << ""
                                               << "";
    QTest::newRow("actionReset_settings") << "Reset Settings..."
                                          << "Reset Settings"
                                          << "" << false << false << true << true << ""
                                          << "";
    QTest::newRow("actionMonitorMode") << "Switch to Monitor-Mode"
                                       << "Switch to monitor mode"
                                       << "F1" << true << false << true << true << "monitor"
                                       << "";
    QTest::newRow("actionPrint") << "Print..."
                                 << "Print Spectrum"
                                 << "F3" << false << false << true << true << "printer"
                                 << "";
    QTest::newRow("actionCapture_Screen") << "Capture Screenshot..."
                                          << "Capture Screenshot"
                                          << "F6" << false << false << true << true << "camera"
                                          << "";
    QTest::newRow("actionDebug") << "D"
                                 << ""
                                 << "" << false << false << true << true << ""
                                 << "";
    // The ampersand stays in the compared text, since text() returns it unchanged. F9 is also the
    // key of a push button, which sharedKeysStayShared() records.
    QTest::newRow("actionSave_Specsa") << "&Save Spectra..."
                                       << "Save multiple Spectra"
                                       << "F9" << false << false << true << true << "save"
                                       << "";
    QTest::newRow("actionLoad_Specs") << "&Load Spectra..."
                                      << "Load multiple spectra"
                                      << "F10" << false << false << true << true << "open"
                                      << "";
    QTest::newRow("actionSend_to_Device") << "Send to Device"
                                          << ""
                                          << "" << false << false << true << true << "sendtogun"
                                          << "";
    QTest::newRow("actionUpdate_DeviceConfig") << "Update DeviceConfig"
                                               << ""
                                               << "" << false << false << true << true << "refresh"
                                               << "";
    // The icon name begins with a capital letter like the resource itself. Resource paths are
    // case-sensitive, so "power" would be a different name and the existence check in actions()
    // would reject it.
    QTest::newRow("actionPower") << "Power"
                                 << ""
                                 << "" << false << false << true << true << "Power"
                                 << "";
    // This row covers the two states of the normal icon mode. The same icon has pictures for
    // further modes, which connectIconPerMode() examines.
    QTest::newRow("actionConnect_Vesk") << "Connect Zerak Device"
                                        << "Device Connection Status"
                                        << "F2" << true << false << true << true << "link"
                                        << "linkr";
    QTest::newRow("actionMeasureSettings") << "MeasureSettings"
                                           << "Settings for Measurement"
                                           << "" << false << false << true << true << "settings"
                                           << "";
    QTest::newRow("actionCheckScanArea") << "CheckScanArea"
                                         << "Check Scan Area"
                                         << "" << false << false << true << true << "testdrive"
                                         << "";
    QTest::newRow("actionStart_Calibration") << "Start Device Calibration"
                                             << ""
                                             << "F7" << false << false << true << true << "recal"
                                             << "";
    QTest::newRow("actionGoHome") << "GoHome"
                                  << "Go to Home-Position"
                                  << "" << false << false << true << true << "gohome"
                                  << "";
    QTest::newRow("actionRecalibrationAtHome")
        << "Recalibration at position"
        << "Recalibration at position"
        << "" << false << false << true << true << "recal_home"
        << "";
    QTest::newRow("actionPrintReciept") << "Print Reciept"
                                        << "Print Measure-Results on Device"
                                        << "" << false << false << true << true << "printreciept"
                                        << "";
    QTest::newRow("actionLoad_Measurement") << "Load Measurement"
                                            << ""
                                            << "" << false << false << true << true << "open"
                                            << "";
    QTest::newRow("actionSave_Measurement") << "Save Measurement"
                                            << ""
                                            << "" << false << false << true << true << "save"
                                            << "";
    QTest::newRow("actionExport_Measurement_Results")
        << "Export Measurement Results"
        << ""
        << "" << false << false << true << true << "export"
        << "";
    QTest::newRow("actionLaser") << "Laser"
                                 << "Switch Laser Position Mode"
                                 << "" << true << false << true << true << "laser"
                                 << "";
    QTest::newRow("actionMesskopf") << "Messkopf"
                                    << "Switch Measure Position Mode"
                                    << "" << true << false << true << true << "messkopf"
                                    << "";
    QTest::newRow("actionScroll") << "Scroll"
                                  << ""
                                  << "" << true << false << true << true << "move"
                                  << "";
    QTest::newRow("actionMapMeasure")
        << "Show Map Spectrum"
        << "<html><head/><body><p>Show Map Spectrum (Hold CTRL for Scroll-View)</p></body></html>"
        << "" << true << false << true << true << "spec_pad"
        << "";
    QTest::newRow("actionZoomIn") << "ZoomIn"
                                  << "Zoom In"
                                  << "" << true << false << true << true << "zoomin"
                                  << "";
    QTest::newRow("actionZoomOut") << "ZoomOut"
                                   << "Zoom Out"
                                   << "" << false << false << true << true << "zoomout"
                                   << "";
    QTest::newRow("actionZoomFull") << "ZoomFull"
                                    << "Zoom to full Result-Map"
                                    << "" << false << false << true << true << "zoomfull"
                                    << "";
    QTest::newRow("actionStop") << "Stop"
                                << "Stop measure"
                                << "" << false << false << true << true << "stop"
                                << "";
    // The picture changes from "play" to "pause" once the action is checked, so the check state
    // alone drives the look of the start command.
    QTest::newRow("actionStart") << "Start"
                                 << "Start Measurement"
                                 << "" << true << false << true << true << "play"
                                 << "pause";
    // The one row that expects a hidden action. Since actions() compares the enabled state for
    // visible actions, the true in the enabled column has no effect here.
    QTest::newRow("actionNext_Template") << "Next Template"
                                         << ""
                                         << "" << false << false << true << false << "next"
                                         << "";
    // Visible but disabled from the start, the opposite case to the row above. It is the one row
    // that expects a disabled action.
    QTest::newRow("actionCancel_Warmup") << "Cancel Warmup"
                                         << ""
                                         << "" << false << false << false << true << "cancelwarmup"
                                         << "";
    // The plain letter R is the whole shortcut, with no modifier, and a push button uses it as
    // well; see sharedKeysStayShared().
    QTest::newRow("actionRefresh") << "Refresh"
                                   << "Refresh Measurement"
                                   << "R" << false << false << true << true << "refresh"
                                   << "";
    QTest::newRow("actionShow_Measure_Results")
        << "Show Measure Results"
        << "Show Measure-Results"
        << "" << true << false << true << true << "view_table"
        << "";
    QTest::newRow("actionShow_Result_Map") << "Show Result Map"
                                           << "Show Result-Map"
                                           << "" << true << false << true << true << "view_pad"
                                           << "";
    QTest::newRow("actionShowLiveSpectrum") << "Show Spectrum and Labels"
                                            << "Show Live Spectrum and Labels"
                                            << "" << true << false << true << true << "online"
                                            << "";
    QTest::newRow("actionEdit_Batch") << "Edit Batch"
                                      << "Create/Edit/Start Batch Process"
                                      << "" << false << false << true << true << "batch"
                                      << "";
    QTest::newRow("actionShow_Measurement_Statistic")
        << "Show Batch-Measurement Statistic"
        << ""
        << "" << false << false << true << true << "statstable"
        << "";
    QTest::newRow("actionAdd_Measurement_Template") << "Add Measurement Template"
                                                    << ""
                                                    << "" << false << false << true << true << "add"
                                                    << "";
    QTest::newRow("actionRemove_Measurement_Template")
        << "Remove Measurement Template"
        << ""
        << "" << false << false << true << true << "delete"
        << "";
    // From here to the end of the table the actions appear in none of the menu and tool bar lists
    // below. They are still children of the window and count towards its 155 actions, so dropping
    // one fails a test even though no menu or bar would look different.
    QTest::newRow("actionRun") << "run"
                               << ""
                               << "" << false << false << true << true << ""
                               << "";
    QTest::newRow("actionClose") << "close"
                                 << ""
                                 << "" << false << false << true << true << ""
                                 << "";
    QTest::newRow("actionLoad_spectrum") << "Load spectrum"
                                         << ""
                                         << "" << false << false << true << true << ""
                                         << "";
    QTest::newRow("actionErr") << "err"
                               << "err"
                               << "" << false << false << true << true << ""
                               << "";
    QTest::newRow("actionNew_PLS") << "New User Sample"
                                   << ""
                                   << "" << false << false << true << true << ""
                                   << "";
    QTest::newRow("actionTest_mode") << "Start Test-Mode"
                                     << ""
                                     << "" << false << false << true << true << ""
                                     << "";
    QTest::newRow("actionSave_Spectrum") << "Save Spectrum"
                                         << ""
                                         << "" << false << false << true << true << ""
                                         << "";
    QTest::newRow("actionSelect_PLS_Samples") << "Select User-Samples"
                                              << ""
                                              << "" << false << false << true << true << ""
                                              << "";
    QTest::newRow("actionSet_Online_Mode") << "Set Online-Mode"
                                           << ""
                                           << "" << true << false << true << true << ""
                                           << "";
    QTest::newRow("actionSound_On_Off") << "Sound On/Off"
                                        << ""
                                        << "" << true << false << true << true << ""
                                        << "";
    QTest::newRow("actionSettings") << "Settings"
                                    << ""
                                    << "" << false << false << true << true << ""
                                    << "";
    QTest::newRow("actionDelete_PLS_Samples") << "Delete User-Samples..."
                                              << "Delete User-Samples"
                                              << "" << false << false << true << true << ""
                                              << "";
    QTest::newRow("actionSetLedRelay") << "SetLedRelay"
                                       << ""
                                       << "" << false << false << true << true << ""
                                       << "";
    QTest::newRow("actionGain_Up") << "Gain Up"
                                   << ""
                                   << "" << false << false << true << true << ""
                                   << "";
    QTest::newRow("actionGain_Dn") << "Gain Dn"
                                   << ""
                                   << "" << false << false << true << true << ""
                                   << "";
    QTest::newRow("actionStartLedTest") << "StartLedTest"
                                        << ""
                                        << "" << false << false << true << true << ""
                                        << "";
    QTest::newRow("actionLightOnOff") << "LightOnOff"
                                      << ""
                                      << "" << false << false << true << true << ""
                                      << "";
    QTest::newRow("actionSpecEditMode") << "SpecEditMode"
                                        << ""
                                        << "" << false << false << true << true << ""
                                        << "";
    QTest::newRow("actionReload_Config") << "Reload Config"
                                         << ""
                                         << "" << false << false << true << true << ""
                                         << "";
    QTest::newRow("actionMotorTest") << "MotorTest"
                                     << ""
                                     << "" << false << false << true << true << ""
                                     << "";
    QTest::newRow("actionPrintViaPC") << "PrintViaPC"
                                      << ""
                                      << "" << false << false << true << true << ""
                                      << "";
    QTest::newRow("actionButtonEnterPressed") << "ButtonEnterPressed"
                                              << ""
                                              << "" << false << false << true << true << ""
                                              << "";
    QTest::newRow("actionSelectNextSpectrum") << "Select Next Spectrum"
                                              << ""
                                              << "" << false << false << true << true << ""
                                              << "";
    QTest::newRow("actionSelectPrevSpectrum") << "Select Prev Spectrum"
                                              << ""
                                              << "" << false << false << true << true << ""
                                              << "";
    // The tool tip says more than the text, so it cannot be derived and is given in full.
    QTest::newRow("actionSelectedLoad")
        << "Load selected spectrum"
        << "Replace selected spectrum by loading a spectrum from file"
        << "" << false << false << true << true << "open"
        << "";
    QTest::newRow("actionSelectedSave") << "Save selected Spectrum"
                                        << ""
                                        << "" << false << false << true << true << "save"
                                        << "";
    QTest::newRow("actionSelectedClear") << "Clear selected Spectrum"
                                         << ""
                                         << "" << false << false << true << true << "delete"
                                         << "";
    QTest::newRow("actionNIR_Data") << "NIR-Data"
                                    << ""
                                    << "" << false << false << true << true << ""
                                    << "";
    // The text keeps its mnemonic in the middle of the word. With the tool tip column empty,
    // "Exit" is expected there.
    QTest::newRow("actionE_xit") << "E&xit"
                                 << ""
                                 << "Ctrl+Q" << false << false << true << true << ""
                                 << "";
    QTest::newRow("actionImport_Spec_Mode_Spectra") << "Import Spec-Mode Spectra..."
                                                    << ""
                                                    << "" << false << false << true << true << ""
                                                    << "";
    QTest::newRow("actionDownload_specta_from_device") << "Download Specta from Device..."
                                                       << ""
                                                       << "" << false << false << true << true << ""
                                                       << "";
    QTest::newRow("actionUpload_spectra_to_device") << "Upload Spectra to Device..."
                                                    << ""
                                                    << "" << false << false << true << true << ""
                                                    << "";
    QTest::newRow("actionClear_all_spectra_on_device") << "Remove all Spectra from Device..."
                                                       << ""
                                                       << "" << false << false << true << true << ""
                                                       << "";
    QTest::newRow("actionStop_Laser_Calibration") << "Stop Laser Calibration"
                                                  << ""
                                                  << "" << false << false << true << true << ""
                                                  << "";
    QTest::newRow("actionSelect_Colors") << "Select Colors"
                                         << "Select Colors for Polymer Types"
                                         << "" << false << false << true << true << "col_select"
                                         << "";
    // A further warm-up time that the warm-up menu does not list. Its value of 420 is checked
    // along with the other times in choiceProperties_data().
    QTest::newRow("action7_min") << "7 min"
                                 << ""
                                 << "" << true << false << true << true << ""
                                 << "";
    QTest::newRow("actionFreezeSpectrumSpecMode") << "FreezeSpectrumSpecMode"
                                                  << ""
                                                  << "" << true << false << true << true << "freeze"
                                                  << "";
}

// Runs once per row of actions_data() against the shared form and compares the whole visible
// description of one action.
void TestMainFormActions::actions()
{
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QString, key);
    QFETCH(bool, checkable);
    QFETCH(bool, checked);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    QFETCH(QString, iconOff);
    QFETCH(QString, iconOn);
    // The row name doubles as the object name. The search is limited to direct children, which
    // also proves that the action belongs to the window itself and not to a menu or bar that
    // happens to show it.
    auto *a = m_form->window.findChild<QAction *>(QString::fromLatin1(QTest::currentDataTag()),
                                                  Qt::FindDirectChildrenOnly);
    // Stops the row if the name is unknown; the lines below would otherwise use a null pointer.
    QVERIFY(a);
    QCOMPARE(a->text(), text);
    // For "Save current Spectrum..." with an empty column the expectation is "Save current
    // Spectrum"; for a filled column it is the column's value as it stands.
    QCOMPARE(a->toolTip(), toolTip.isEmpty() ? Stripped(text) : toolTip);
    // The table text is turned into a key sequence first, so keys are compared and not spellings.
    // An empty text gives an empty sequence, which equals the shortcut of an action without one.
    QCOMPARE(a->shortcut(), QKeySequence(key, QKeySequence::NativeText));
    // Closes a gap in the line above: if a key text were parsed to nothing and the action had no
    // shortcut either, both sides would be empty and match. Here a row with a key text also
    // demands a shortcut that is not empty.
    QCOMPARE(a->shortcut().isEmpty(), key.isEmpty());
    QCOMPARE(a->isCheckable(), checkable);
    QCOMPARE(a->isChecked(), checked);
    QCOMPARE(a->isVisible(), visible);
    // The enabled state of a hidden action is left out, so hiding an action does not tie the test
    // to what is reported for it while hidden.
    if (visible)
        QCOMPARE(a->isEnabled(), enabled);
    if (iconOff.isEmpty()) {
        // Asks the icon itself and does not render it, so an action that was given an icon without
        // a usable picture does not pass as having none.
        QVERIFY(a->icon().isNull());
    } else {
        // Guards the comparisons below. A misspelled resource name gives a null image, and if the
        // form's icon were missing as well, two null images would compare equal and the row would
        // pass without having tested a picture.
        QVERIFY(!ResourceImage(iconOff).isNull());
        // An empty On name is allowed and skips the lookup; a given name must lead to an existing
        // picture for the same reason as above.
        QVERIFY(iconOn.isEmpty() || !ResourceImage(iconOn).isNull());
        QCOMPARE(IconImage(a->icon(), QIcon::Normal, QIcon::Off), ResourceImage(iconOff));
        // QIcon falls back to the Off picture when none was set for On. With "save" and an empty
        // On name, "save" is expected in both states; with "lightoff" and "lighton", the second
        // name is expected here.
        QCOMPARE(IconImage(a->icon(), QIcon::Normal, QIcon::On),
                 ResourceImage(iconOn.isEmpty() ? iconOff : iconOn));
    }
}

void TestMainFormActions::actionDefaults()
{
    // Attributes that only a few actions set; everything else keeps the
    // framework's defaults.
    const QList<QAction *> actions = FormActions(m_form->window);
    // Equals the number of rows in actions_data(). As each row finds an action by its own name,
    // this count shows that no action is left without a row. Adding an action to the form means
    // adding a row and raising this number.
    QCOMPARE(actions.size(), 155);
    // Names are gathered over the whole loop and compared at the end, so a deviation shows as a
    // list of names and an unexpected extra action fails just as a missing one does.
    QStringList ownIconText, noRepeat, appWide;
    for (QAction *a : actions) {
        // An action without an icon text of its own reports its stripped text. One that sets the
        // very same string cannot be told apart and does not enter the list, which is why the list
        // can be empty although one action sets it.
        if (a->iconText() != Stripped(a->text()))
            ownIconText << a->objectName();
        // Key repeat is on by default. Switched off, holding the key down triggers the action once
        // and not again and again.
        if (!a->autoRepeat())
            noRepeat << a->objectName();
        // Takes in any context other than the default, so the list alone does not say which one it
        // is; the exact value is compared after the loop.
        if (a->shortcutContext() != Qt::WindowShortcut)
            appWide << a->objectName();
        // The message names the action at fault, since a bare failure inside a loop over 155
        // actions would not say which one it was.
        QVERIFY2(!a->actionGroup(), qPrintable(a->objectName()));
        // shortcut() returns the first of an action's shortcuts, so a second one would go
        // unnoticed in actions(). None at all is allowed, because many rows have an empty key.
        QVERIFY2(a->shortcuts().size() <= 1, qPrintable(a->objectName()));
    }
    // actionGet_Online_Spectrum sets an icon text equal to its text.
    QCOMPARE(m_form->ui.actionGet_Online_Spectrum->iconText(),
             QStringLiteral("Display Online Spectrum"));
    QVERIFY(ownIconText.isEmpty());
    // The one action for which repeat is off: it stores the current measurement into a spectrum
    // slot.
    QCOMPARE(noRepeat, QStringList{"actionCopy_current_Measure_Spec"});
    QCOMPARE(appWide, QStringList{"actionCopy_current_Measure_Spec"});
    QCOMPARE(m_form->ui.actionCopy_current_Measure_Spec->shortcutContext(),
             Qt::ApplicationShortcut);
    // The choice sets are made exclusive by the main window, not by the form.
    QVERIFY(m_form->window.findChildren<QActionGroup *>().isEmpty());
}

// Lists the dynamic properties that give the choice actions their values. Each row names the
// action, the property and the value with its exact type.
void TestMainFormActions::choiceProperties_data()
{
    QTest::addColumn<QString>("property");
    // A QVariant column can hold integers and texts side by side, so one table serves both kinds
    // and the type stays part of the expectation.
    QTest::addColumn<QVariant>("value");

    // The result choices are numbered 0 to 2 as integers, in the order of their menu.
    QTest::newRow("actionHide_Results") << "value" << QVariant(0);
    QTest::newRow("actionShow_Online_Results") << "value" << QVariant(1);
    QTest::newRow("actionShow_Selected_Spectrum_Results") << "value" << QVariant(2);
    // Here the values are texts. "0" and the number 0 in the row for actionHide_Results are
    // different expectations, and turning one into the other fails the test.
    QTest::newRow("actionDefault") << "value" << QVariant(QStringLiteral("0"));
    QTest::newRow("action1A") << "value" << QVariant(QStringLiteral("1"));
    QTest::newRow("action2A") << "value" << QVariant(QStringLiteral("2"));
    // Warm-up times are in seconds, as the texts show: 5 min is 5 * 60 = 300, 7 min is 420, 10 min
    // is 600. The entry "none" has the value 0 and not a missing property.
    QTest::newRow("actionSetWarmUpTime") << "time" << QVariant(0);
    QTest::newRow("action5_min") << "time" << QVariant(300);
    QTest::newRow("action7_min") << "time" << QVariant(420);
    QTest::newRow("action10_min") << "time" << QVariant(600);
    QTest::newRow("action15_min") << "time" << QVariant(900);
    // 1200 seconds are the 20 min shown in the action's text.
    QTest::newRow("action12_min") << "time" << QVariant(1200);
    // The power-off times use the same property name and the same unit as the warm-up times, up to
    // 30 * 60 = 1800. The property alone does not tell which set an action belongs to; the menu
    // does.
    QTest::newRow("action_cool_never") << "time" << QVariant(0);
    QTest::newRow("action_cool_10_min") << "time" << QVariant(600);
    QTest::newRow("action_cool_15_min") << "time" << QVariant(900);
    QTest::newRow("action_cool_20_min") << "time" << QVariant(1200);
    QTest::newRow("action_cool_30_min") << "time" << QVariant(1800);
    // The same property name again, but in milliseconds: the text "0.2s" goes with 200 and "1 s"
    // with 1000. A reader of the property has to know the set before using the number, since 600
    // in the sets above means ten minutes.
    QTest::newRow("actionLaserBlink_none") << "time" << QVariant(0);
    QTest::newRow("actionLaserBlink_200") << "time" << QVariant(200);
    QTest::newRow("actionLaserBlink_500") << "time" << QVariant(500);
    QTest::newRow("actionLaserBlink_1000") << "time" << QVariant(1000);
}

// Reads the named property from the action and demands that the value, its type and the set of
// properties match the row.
void TestMainFormActions::choiceProperties()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    auto *a = m_form->window.findChild<QAction *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(a);
    // The byte array made by toLatin1() lives until the end of this statement, so the pointer
    // taken from it is valid for the call. A property that was never set comes back as an invalid
    // variant, which then fails the type comparison.
    const QVariant actual = a->property(property.toLatin1().constData());
    // The type counts: the result choices carry integers, the display choices texts.
    QCOMPARE(actual.userType(), value.userType());
    // Follows the type comparison because comparing variants can convert between types: an integer
    // 1 and a floating-point 1.0 count as equal.
    QCOMPARE(actual, value);
    QVERIFY(a->isCheckable());
    // The named property must be the action's single dynamic one. This catches a property set
    // under a misspelled name beside the right one, which a lookup by name would miss.
    QCOMPARE(a->dynamicPropertyNames(), QList<QByteArray>{property.toLatin1()});
}

// Examines the icon of actionConnect_Vesk beyond the normal mode that actions() covers, because
// this icon has its own pictures for several modes and states.
void TestMainFormActions::connectIconPerMode()
{
    const QIcon icon = m_form->ui.actionConnect_Vesk->icon();
    const QImage link = ResourceImage(QStringLiteral("link"));
    const QImage linkr = ResourceImage(QStringLiteral("linkr"));
    // The two reference pictures must exist and must differ. If they were the same, the
    // comparisons below would hold whichever picture the icon returned and would prove nothing.
    QVERIFY(!link.isNull() && !linkr.isNull() && link != linkr);
    QCOMPARE(IconImage(icon, QIcon::Normal, QIcon::Off), link);
    QCOMPARE(IconImage(icon, QIcon::Normal, QIcon::On), linkr);
    // The active mode, used while the pointer is over the item, must follow the check state just
    // as the normal mode does.
    QCOMPARE(IconImage(icon, QIcon::Active, QIcon::Off), link);
    QCOMPARE(IconImage(icon, QIcon::Active, QIcon::On), linkr);
    // In selected mode the On state has to show "linkr" too; the Off state of that mode is treated
    // differently below.
    QCOMPARE(IconImage(icon, QIcon::Selected, QIcon::On), linkr);
    // Rendering would not reveal that nothing is set for this combination, since QIcon falls back
    // to another mode or state and still returns a picture. The list of available sizes names what
    // was added for exactly this mode and state, so it has to be empty.
    QCOMPARE(icon.availableSizes(QIcon::Selected, QIcon::Off).size(), 0);
}

void TestMainFormActions::sharedKeysStayShared()
{
    // The digits stand on a display choice and on a pin command each; the form
    // keeps both and settles nothing.
    const Ui::MainWindow &ui = m_form->ui;
    // Each pair holds the display choice first and the pin command second.
    const std::pair<QAction *, QAction *> pairs[] = {{ui.action1A, ui.actionAddPinBlue},
                                                     {ui.action2A, ui.actionAddPinGreen},
                                                     {ui.actionDefault, ui.actionAddPinRed}};
    // Runs parallel to the pairs: index 0 is "1" for action1A and blue, index 1 is "2" for
    // action2A and green, index 2 is "3" for actionDefault and red. The loop bound of 3 has to
    // change with both arrays.
    const char *keys[] = {"1", "2", "3"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(pairs[i].first->shortcut(), QKeySequence(keys[i]));
        QCOMPARE(pairs[i].second->shortcut(), QKeySequence(keys[i]));
        // Both partners must be enabled at the same time, so the form has not resolved the overlap
        // by switching one of them off.
        QVERIFY(pairs[i].first->isEnabled() && pairs[i].second->isEnabled());
    }
    // Collects the owners of F1, F9 and R as "name=key", so one comparison shows both who holds a
    // key and which key it is.
    QStringList owners;
    for (QAction *a : FormActions(m_form->window))
        if (a->shortcut() == QKeySequence(Qt::Key_F1) || a->shortcut() == QKeySequence(Qt::Key_F9)
            || a->shortcut() == QKeySequence(Qt::Key_R))
            owners << a->objectName() + QLatin1Char('=') + a->shortcut().toString();
    // Push buttons carry shortcuts of their own that no action knows about, so searching the
    // actions alone would miss the overlap. This search goes through the whole widget tree,
    // because the buttons need not be direct children of the window.
    for (QPushButton *b : m_form->window.findChildren<QPushButton *>())
        if (b->shortcut() == QKeySequence(Qt::Key_F1) || b->shortcut() == QKeySequence(Qt::Key_F9)
            || b->shortcut() == QKeySequence(Qt::Key_R))
            owners << b->objectName() + QLatin1Char('=') + b->shortcut().toString();
    // The two loops deliver names in child order, which depends on how the form is put together.
    // Sorting makes the comparison independent of that; the expected list below must be kept in
    // sorted order too.
    owners.sort();
    // F1 belongs to one action and two buttons, F9 and R to one action and one button each. A new
    // owner of any of these keys makes the list longer and fails here.
    QCOMPARE(owners, (QStringList{"actionMonitorMode=F1", "actionRefresh=R", "actionSave_Specsa=F9",
                                  "btnFreeze=F1", "btnMenu=F9", "btnRemoteRecal=R", "btnZoom=F1"}));
}

// Checks the top level of the menus and who owns which menu. What the menus contain is left to
// menus().
void TestMainFormActions::menuBar()
{
    // The order matters, since it is the order in which the menus stand in the bar.
    QCOMPARE(Entries(m_form->ui.menuBar->actions()),
             (QStringList{"menuEdit", "menuView", "menuControl", "menuOptions"}));
    // parent() returns a QObject pointer and QCOMPARE needs the same type on both sides, hence the
    // cast here and below.
    QCOMPARE(m_form->ui.menuBar->parent(), static_cast<QObject *>(&m_form->window));
    // Sub-menus belong to their parent menu.
    const Ui::MainWindow &ui = m_form->ui;
    // Showing a menu inside another does not make it a child of that menu, so ownership is checked
    // apart from the entry lists. The parent decides which object deletes the sub-menu.
    QCOMPARE(ui.menuShow_Results->parent(), static_cast<QObject *>(ui.menuView));
    QCOMPARE(ui.menuDisplay_Spectra_as->parent(), static_cast<QObject *>(ui.menuView));
    // All four are listed in the Control menu as well, so for them position and ownership agree.
    for (QMenu *m : {ui.menuNIR_WarmUp_Time, ui.menuNIR_PowerOff_after,
                     ui.menuLaser_Pos_Blink_Frequ, ui.menuTestmode})
        QCOMPARE(m->parent(), static_cast<QObject *>(ui.menuControl));
    for (QMenu *m : {ui.menuEdit, ui.menuView, ui.menuControl, ui.menuOptions})
        QCOMPARE(m->parent(), static_cast<QObject *>(ui.menuBar));
}

// Lists every entry of each menu in display order, with the sub-menus in rows of their own after
// the menu that shows them.
void TestMainFormActions::menus_data()
{
    // The title as set, including any dots. menus() compares it with both the menu and the action
    // that represents it.
    QTest::addColumn<QString>("title");
    // An empty name means that the menu must have no icon; it is filled in for the three timing
    // sub-menus of the Control menu.
    QTest::addColumn<QString>("icon");
    // Uses the notation of Entries(): action names, "-" for separators and menu names for
    // sub-menus.
    QTest::addColumn<QStringList>("entries");
    // Separators are part of the expectation, so moving a group boundary fails the row even if all
    // actions stay in order.
    QTest::newRow("menuEdit") << "Edit"
                              << ""
                              << QStringList{"actionSelect_Next_Device",
                                             "actionSelect_Prev_Device",
                                             "actionButtonRightPressed",
                                             "actionButtonLeftPressed",
                                             "actionButtonDownPressed",
                                             "actionButtonUpPressed",
                                             "actionCreate_spectra_table",
                                             "actionCreate_Measurement_Collection",
                                             "-",
                                             "actionAddPinBlue",
                                             "actionAddPinGreen",
                                             "actionAddPinRed",
                                             "actionClear_all_Map_Pins",
                                             "-",
                                             "actionGroup_Polymers",
                                             "actionUngroup_Polymers",
                                             "-",
                                             "actionSave_current_Spektrum",
                                             "actionSave_average_Spectrum",
                                             "actionLoad_into_current_Spektrum",
                                             "actionDevice_configuration",
                                             "-",
                                             "actionClearSpectra",
                                             "actionDel_Last_Copied_Spec",
                                             "actionCopy_current_Measure_Spec"};
    // Two entries are sub-menus and appear under their menu names. Their own contents are in the
    // next two rows.
    QTest::newRow("menuView") << "View"
                              << ""
                              << QStringList{"actionRecognize",
                                             "-",
                                             "menuShow_Results",
                                             "menuDisplay_Spectra_as",
                                             "-",
                                             "actionGet_Online_Spectrum",
                                             "actionShow_Average_Spectrum",
                                             "actionZoom",
                                             "actionShow_Pixel_Scala",
                                             "-",
                                             "actionChange_TextSize",
                                             "actionChange_Line_Width"};
    QTest::newRow("menuShow_Results")
        << "Show Results..."
        << ""
        << QStringList{"actionHide_Results", "actionShow_Online_Results",
                       "actionShow_Selected_Spectrum_Results"};
    QTest::newRow("menuDisplay_Spectra_as")
        << "Display Spectra as..."
        << "" << QStringList{"actionDefault", "action1A", "action2A"};
    QTest::newRow("menuControl") << "Control"
                                 << ""
                                 << QStringList{"actionQuickToggleLaser",
                                                "actionScanOn",
                                                "actionEnableMotor",
                                                "actionToggle_Laser",
                                                "menuNIR_WarmUp_Time",
                                                "menuNIR_PowerOff_after",
                                                "menuLaser_Pos_Blink_Frequ",
                                                "-",
                                                "menuTestmode"};
    // The order follows the shown durations: none, 5, 10, 15 and 20 min, the last being
    // action12_min. action7_min is missing from the expected list, so it must not turn up in this
    // menu.
    QTest::newRow("menuNIR_WarmUp_Time")
        << "NIR WarmUp Time"
        << "autolighton"
        << QStringList{"actionSetWarmUpTime", "action5_min", "action10_min", "action15_min",
                       "action12_min"};
    QTest::newRow("menuNIR_PowerOff_after")
        << "NIR power-off delay time"
        << "autolightoff"
        << QStringList{"action_cool_never", "action_cool_10_min", "action_cool_15_min",
                       "action_cool_20_min", "action_cool_30_min"};
    QTest::newRow("menuLaser_Pos_Blink_Frequ")
        << "Laser Pos. blinking frequency"
        << "laserblink"
        << QStringList{"actionLaserBlink_none", "actionLaserBlink_200", "actionLaserBlink_500",
                       "actionLaserBlink_1000"};
    // The tool bar testToolBar repeats the middle part of this menu with the same action objects,
    // but leaves out the test-mode switch, the calibrations and the last entry.
    QTest::newRow("menuTestmode") << "Device Testmode"
                                  << ""
                                  << QStringList{"actionStart_Testmode",
                                                 "-",
                                                 "actionZoom_Spectrum",
                                                 "actionFreeze_Spectrum",
                                                 "-",
                                                 "actionSet_Gain_Min_Max",
                                                 "actionSet_Gain_50",
                                                 "actionSet_Gain_Up",
                                                 "actionSet_Gain_Down",
                                                 "-",
                                                 "actionScan_Count_Up",
                                                 "actionScan_Count_Down",
                                                 "-",
                                                 "actionMoveToTopLeft",
                                                 "actionMoveToBottomRight",
                                                 "actionMoveToBottomLeft",
                                                 "actionMoveToTopRight",
                                                 "actionMoveToCenter",
                                                 "-",
                                                 "actionStart_Offset_Calibration",
                                                 "actionStart_Laser_Calibration",
                                                 "-",
                                                 "actionSetOrgSpec"};
    QTest::newRow("menuOptions") << "Options"
                                 << ""
                                 << QStringList{"actionApplication_settings",
                                                "-",
                                                "actionAnalyse_Measures_in_WQM",
                                                "-",
                                                "actionSoundWin",
                                                "actionPlay_notification_voices",
                                                "actionDisable_SP_Sound",
                                                "-",
                                                "actionSwitchNirNet",
                                                "-",
                                                "actionSet_minimum_NIR_Value",
                                                "-",
                                                "actionSelect_logo",
                                                "actionUpdate_Firmware",
                                                "-",
                                                "actionAbout_Vesk_Software",
                                                "-",
                                                "actionReset_settings"};
}

// Finds the menu by row name, anywhere below the window because sub-menus are nested in their
// parents, and compares title, entries and icon.
void TestMainFormActions::menus()
{
    QFETCH(QString, title);
    QFETCH(QString, icon);
    QFETCH(QStringList, entries);
    auto *m = m_form->window.findChild<QMenu *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(m);
    QCOMPARE(m->title(), title);
    // A parent menu or the menu bar shows this action and not the menu itself, so its text is what
    // the user reads.
    QCOMPARE(m->menuAction()->text(), title);
    // Both sides are string lists, so a difference is reported with the position and the names
    // instead of two pointers.
    QCOMPARE(Entries(m->actions()), entries);
    // The same rule as for the actions: an empty name demands that there is no icon, and a given
    // name must exist before the pictures are compared. The Off state is enough, because a menu
    // has no check state in this table.
    if (icon.isEmpty()) {
        QVERIFY(m->icon().isNull());
    } else {
        QVERIFY(!ResourceImage(icon).isNull());
        QCOMPARE(IconImage(m->icon(), QIcon::Normal, QIcon::Off), ResourceImage(icon));
    }
}

// Lists the tool bars in the order in which they are laid out, seven for the first row and four
// for the second, with their titles and entries.
void TestMainFormActions::toolBars_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("entries");
    // A bar may repeat actions from the menus. It holds the same objects, so a change of state or
    // text shows in both places at once.
    QTest::newRow("mainToolBar") << "Standard Toolbar" << QStringList{"actionMonitorMode",
                                                                      "actionChange_TextSize",
                                                                      "actionChange_Line_Width",
                                                                      "actionPrint",
                                                                      "actionSwitchNirNet",
                                                                      "actionGet_Online_Spectrum",
                                                                      "actionCapture_Screen",
                                                                      "-",
                                                                      "actionDebug"};
    QTest::newRow("specToolBar") << "Spectra Toolbar"
                                 << QStringList{"actionRecognize",
                                                "actionSave_Specsa",
                                                "actionLoad_Specs",
                                                "actionShow_Average_Spectrum",
                                                "actionFreeze_Spectrum",
                                                "actionClearSpectra",
                                                "actionDefault",
                                                "action1A",
                                                "action2A",
                                                "actionCopy_current_Measure_Spec"};
    QTest::newRow("deviceConfigToolBar")
        << "Device Toolbar" << QStringList{"actionSend_to_Device", "actionUpdate_DeviceConfig"};
    // This bar and the one before it are laid out from right to left. The list gives the order in
    // which the entries were added, so its first name, actionPower, stands at the right end of the
    // bar.
    QTest::newRow("connectToolBar") << "Device Tools"
                                    << QStringList{"actionPower",
                                                   "actionConnect_Vesk",
                                                   "actionMeasureSettings",
                                                   "actionCheckScanArea",
                                                   "actionToggle_Laser",
                                                   "actionScanOn",
                                                   "actionStart_Calibration",
                                                   "actionGoHome",
                                                   "actionRecalibrationAtHome"};
    QTest::newRow("measureToolBar")
        << "Data Tools"
        << QStringList{"actionPrintReciept", "actionLoad_Measurement", "actionSave_Measurement",
                       "actionExport_Measurement_Results"};
    QTest::newRow("mapToolBar") << "Map Tools" << QStringList{"actionLaser",   "actionMesskopf",
                                                              "actionScroll",  "actionMapMeasure",
                                                              "actionZoomIn",  "actionZoomOut",
                                                              "actionZoomFull"};
    QTest::newRow("measureCtlToolBar") << "Measure Tools"
                                       << QStringList{"actionStop",
                                                      "actionStart",
                                                      "actionNext_Template",
                                                      "actionCancel_Warmup",
                                                      "actionRefresh",
                                                      "actionShow_Measure_Results",
                                                      "actionShow_Result_Map",
                                                      "actionShowLiveSpectrum"};
    // actionMeasureSettings closes this bar and also belongs to connectToolBar; an action can sit
    // in several bars without being copied.
    QTest::newRow("MeasureTemplateToolbar")
        << "Measurement templates"
        << QStringList{"actionEdit_Batch", "actionShow_Measurement_Statistic",
                       "actionAdd_Measurement_Template", "actionRemove_Measurement_Template",
                       "actionMeasureSettings"};
    QTest::newRow("markerToolBar") << "Marker Tools"
                                   << QStringList{"actionAddPinBlue", "actionAddPinGreen",
                                                  "actionAddPinRed", "actionClear_all_Map_Pins"};
    QTest::newRow("specToolBar2") << "Group Tools"
                                  << QStringList{"actionGroup_Polymers", "actionUngroup_Polymers"};
    // The list ends in "-", so the separator after the last command is expected as well. Leaving
    // it out shortens the list and fails the row.
    QTest::newRow("testToolBar") << "Test-Mode Tools"
                                 << QStringList{"actionZoom_Spectrum",
                                                "actionFreeze_Spectrum",
                                                "-",
                                                "actionSet_Gain_Min_Max",
                                                "actionSet_Gain_50",
                                                "actionSet_Gain_Up",
                                                "actionSet_Gain_Down",
                                                "-",
                                                "actionScan_Count_Up",
                                                "actionScan_Count_Down",
                                                "-",
                                                "actionMoveToTopLeft",
                                                "actionMoveToBottomRight",
                                                "actionMoveToBottomLeft",
                                                "actionMoveToTopRight",
                                                "actionMoveToCenter",
                                                "-"};
}

// Compares a bar's entries and its fixed settings. The settings without a column are the same for
// all bars or follow from the bar's name.
void TestMainFormActions::toolBars()
{
    QFETCH(QString, title);
    QFETCH(QStringList, entries);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    auto *t = m_form->window.findChild<QToolBar *>(name);
    QVERIFY(t);
    QCOMPARE(t->windowTitle(), title);
    QCOMPARE(Entries(t->actions()), entries);
    // The size at which the pictures are compared in IconImage() is this one, so the comparisons
    // look at the icons as the bars ask for them.
    QCOMPARE(t->iconSize(), QSize(32, 32));
    QCOMPARE(t->parent(), static_cast<QObject *>(&m_form->window));
    // The area is recorded by the window and not by the bar, so it is the window that has to be
    // asked; the same goes for the break below.
    QCOMPARE(m_form->window.toolBarArea(t), Qt::TopToolBarArea);
    QVERIFY(t->isMovable());
    QVERIFY(t->isFloatable());
    // The two bars that are mirrored; the others have to report left to right.
    const bool rightToLeft =
        name == QLatin1String("deviceConfigToolBar") || name == QLatin1String("connectToolBar");
    QCOMPARE(t->layoutDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    QCOMPARE(t->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // The break belongs to the bar that begins the new row. It is expected before
    // MeasureTemplateToolbar alone, which splits the eleven bars into two rows.
    QCOMPARE(m_form->window.toolBarBreak(t), name == QLatin1String("MeasureTemplateToolbar"));
}

void TestMainFormActions::toolBarRowsAndBreak()
{
    // The order the bars were added in shows once the window lays them out:
    // seven in the first row, four in the second.
    Form f;
    f.window.resize(4000, 803); // wide enough that no bar is squeezed
    // Positions are read further down, and the window assigns them when it lays out its bars.
    // Showing it changes the form, so the local one is used and not the shared one.
    f.window.show();
    // Waits until the window system has really shown the window and gives up with a failure if it
    // does not. Reading positions earlier could return values from before the layout.
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    const Ui::MainWindow &ui = f.ui;
    // From left to right as expected on screen. Two of these bars are mirrored inside, but that
    // does not affect where they stand among their neighbours, which follows the window's own
    // direction.
    const QList<QToolBar *> first{ui.mainToolBar,      ui.specToolBar,    ui.deviceConfigToolBar,
                                  ui.connectToolBar,   ui.measureToolBar, ui.mapToolBar,
                                  ui.measureCtlToolBar};
    const QList<QToolBar *> second{ui.MeasureTemplateToolbar, ui.markerToolBar, ui.specToolBar2,
                                   ui.testToolBar};
    for (const QList<QToolBar *> &row : {first, second}) {
        for (int i = 0; i < row.size(); ++i) {
            // Comparing each bar with the first of its row shows that none has wrapped into
            // another line; for i = 0 the bar is compared with itself.
            QCOMPARE(row[i]->y(), row[0]->y());
            // The first bar has no left neighbour, so the order is checked from the second on.
            // Each bar must start to the right of the one before it.
            if (i > 0)
                QVERIFY2(row[i]->x() > row[i - 1]->x(), qPrintable(row[i]->objectName()));
        }
    }
    // Without the break the second group could carry on in the same line. One bar per row is
    // enough here, because the loop has shown that each row shares one height.
    QVERIFY(second[0]->y() > first[0]->y());
    // Both rows start at the same left edge, so the second row is a real new line and not a bar
    // pushed down at some other position.
    QCOMPARE(second[0]->x(), first[0]->x());
}

// Pairs each linked push button with the action that its click must trigger. The same button names
// stand in otherButtonsTriggerNoAction(), so a new link has to be entered in both places.
void TestMainFormActions::buttonLinks_data()
{
    // The lookup uses this column and the row name merely repeats it, so that a failure report
    // names the button.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("action");
    // Several buttons may lead to one action: btnRecal_2, btnRecal and btnRecal_3 all start the
    // calibration, and the three btnGoHome buttons share actionGoHome. Each has a row, because
    // each connection can be missing on its own.
    QTest::newRow("btnRecal_2") << "btnRecal_2"
                                << "actionStart_Calibration";
    QTest::newRow("btnStart") << "btnStart"
                              << "actionStart";
    QTest::newRow("btnRefresh") << "btnRefresh"
                                << "actionRefresh";
    QTest::newRow("btnStop") << "btnStop"
                             << "actionStop";
    QTest::newRow("btnRecal") << "btnRecal"
                              << "actionStart_Calibration";
    QTest::newRow("btnShowLiveSpec") << "btnShowLiveSpec"
                                     << "actionShowLiveSpectrum";
    QTest::newRow("btnLaser") << "btnLaser"
                              << "actionLaser";
    QTest::newRow("btnMesskopf") << "btnMesskopf"
                                 << "actionMesskopf";
    QTest::newRow("btnZoomIn") << "btnZoomIn"
                               << "actionZoomIn";
    QTest::newRow("btnZoomFull") << "btnZoomFull"
                                 << "actionZoomFull";
    QTest::newRow("btnZoomOut") << "btnZoomOut"
                                << "actionZoomOut";
    // This button and the next share one checkable action. A click on one toggles the action,
    // while the check state of the other button is not part of the test.
    QTest::newRow("btnMotorEnable") << "btnMotorEnable"
                                    << "actionEnableMotor";
    QTest::newRow("btnMotorEnable2") << "btnMotorEnable2"
                                     << "actionEnableMotor";
    QTest::newRow("btnSwitchPadView") << "btnSwitchPadView"
                                      << "actionShow_Measure_Results";
    QTest::newRow("btnShowGrafik") << "btnShowGrafik"
                                   << "actionShow_Result_Map";
    QTest::newRow("btnScroll") << "btnScroll"
                               << "actionScroll";
    QTest::newRow("btnRecal_3") << "btnRecal_3"
                                << "actionStart_Calibration";
    QTest::newRow("btnCancel_Warmup") << "btnCancel_Warmup"
                                      << "actionCancel_Warmup";
    QTest::newRow("btnGoHome2") << "btnGoHome2"
                                << "actionGoHome";
    QTest::newRow("btnGoHome") << "btnGoHome"
                               << "actionGoHome";
    QTest::newRow("btnRecalHome") << "btnRecalHome"
                                  << "actionRecalibrationAtHome";
    QTest::newRow("btnGoHome3") << "btnGoHome3"
                                << "actionGoHome";
    QTest::newRow("btnCalTL") << "btnCalTL"
                              << "actionMoveToTopLeft";
    QTest::newRow("btnCalBR") << "btnCalBR"
                              << "actionMoveToBottomRight";
    QTest::newRow("btnCalBL") << "btnCalBL"
                              << "actionMoveToBottomLeft";
    QTest::newRow("btnCalTR") << "btnCalTR"
                              << "actionMoveToTopRight";
    QTest::newRow("btnCalC") << "btnCalC"
                             << "actionMoveToCenter";
    QTest::newRow("btnZoom") << "btnZoom"
                             << "actionZoom_Spectrum";
    QTest::newRow("btnFreeze") << "btnFreeze"
                               << "actionFreeze_Spectrum";
    QTest::newRow("btnGn0100") << "btnGn0100"
                               << "actionSet_Gain_Min_Max";
    // The pairing is what the row states and cannot be read off the numbers in the names: this
    // button triggers actionSet_Gain_50.
    QTest::newRow("btnGn75") << "btnGn75"
                             << "actionSet_Gain_50";
    QTest::newRow("btnGnUp") << "btnGnUp"
                             << "actionSet_Gain_Up";
    QTest::newRow("btnGnDn") << "btnGnDn"
                             << "actionSet_Gain_Down";
    QTest::newRow("btnFreeze2") << "btnFreeze2"
                                << "actionFreeze_Spectrum";
}

// Clicks one button and watches every action of the form, which shows both that the right action
// fires and that no other one does.
void TestMainFormActions::buttonLinks()
{
    QFETCH(QString, button);
    QFETCH(QString, action);
    // A fresh form per row, because the clicks change check states. On a shared form the start
    // state of one row would depend on the rows before it.
    Form f;
    auto *b = f.window.findChild<QPushButton *>(button);
    auto *target = f.window.findChild<QAction *>(action);
    // Covers both lookups before either pointer is used, so a misspelled name on either side ends
    // the row here.
    QVERIFY(b && target);
    // A QSignalSpy is a QObject and can be neither copied nor moved, so the vector holds pointers
    // that own the spies.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // The list is taken once and kept, since spies[i] belongs to actions[i]. Both the counting
    // loop and the index lookup at the end rely on this shared order.
    const QList<QAction *> actions = FormActions(f.window);
    for (QAction *a : actions)
        spies.push_back(std::make_unique<QSignalSpy>(a, &QAction::triggered));

    // The start states are recorded and not assumed, because some actions start checked.
    const bool buttonWasChecked = b->isChecked();
    const bool actionWasChecked = target->isChecked();
    // Two clicks are needed to see a toggle go both ways. After the second one the states must be
    // back where they began.
    for (int click = 1; click <= 2; ++click) {
        // Works without showing the window; click() emits the same signals as a press by the user.
        b->click();
        // The counts add up over the clicks: the target must have fired once after the first click
        // and twice after the second, the others not at all. A button connected twice to its
        // action would give 2 after the first click and fail.
        for (int i = 0; i < actions.size(); ++i)
            QCOMPARE(spies[i]->count(), actions[i] == target ? click : 0);
        // A checkable action toggles; the button's own check state is its own.
        const bool toggled = click % 2 == 1;
        // For an action that starts unchecked, click 1 has toggled = true and expects false !=
        // true, which is true; click 2 has toggled = false and expects false again. An action that
        // cannot be checked stays false throughout.
        QCOMPARE(target->isChecked(), target->isCheckable() ? actionWasChecked != toggled : false);
        // The same calculation for the button, with its own start state. A button that is not
        // checkable must stay unchecked even if its action toggles.
        QCOMPARE(b->isChecked(), b->isCheckable() ? buttonWasChecked != toggled : false);
    }
    // The trigger carries the action's state, not the button's.
    if (target->isCheckable()) {
        // Puts button and action out of step on purpose, since after two clicks they are back in
        // their start states and could agree by chance. On a button that is not checkable this
        // call has no effect.
        b->setChecked(!b->isChecked());
        // Read after the button was changed and just before the click, so the expectation rests on
        // the state the action really has at that moment.
        const bool before = target->isChecked();
        // Suppose both were unchecked at the start. The line above checked the button, so this
        // click unchecks it while the action becomes checked. A link that passed on the button's
        // state would send false; a real trigger sends true.
        b->click();
        // The last recorded signal belongs to the click above, and its first argument is the
        // action's new check state, which must be the opposite of the state before.
        QCOMPARE(spies[actions.indexOf(target)]->last().at(0).toBool(), !before);
    }
}

// The counterpart to buttonLinks(): clicks all push buttons without a link and demands that no
// form action fires.
void TestMainFormActions::otherButtonsTriggerNoAction()
{
    Form f;
    // The names of the linked buttons, the same ones as in the button column of
    // buttonLinks_data(). A name missing here would have its button clicked below, and the action
    // behind it would fail the test.
    QSet<QString> linked;
    for (const auto &name :
         {"btnRecal_2",      "btnStart",         "btnRefresh",    "btnStop",
          "btnRecal",        "btnShowLiveSpec",  "btnLaser",      "btnMesskopf",
          "btnZoomIn",       "btnZoomFull",      "btnZoomOut",    "btnMotorEnable",
          "btnMotorEnable2", "btnSwitchPadView", "btnShowGrafik", "btnScroll",
          "btnRecal_3",      "btnCancel_Warmup", "btnGoHome2",    "btnGoHome",
          "btnRecalHome",    "btnGoHome3",       "btnCalTL",      "btnCalBR",
          "btnCalBL",        "btnCalTR",         "btnCalC",       "btnZoom",
          "btnFreeze",       "btnGn0100",        "btnGn75",       "btnGnUp",
          "btnGnDn",         "btnFreeze2"})
        linked.insert(QString::fromLatin1(name));
    // A set drops duplicates, so a name entered twice would give 33 here and not go unnoticed.
    QCOMPARE(linked.size(), 34);
    // The spies are in place before the first click; signals sent before a spy exists are not
    // recorded.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (QAction *a : FormActions(f.window))
        spies.push_back(std::make_unique<QSignalSpy>(a, &QAction::triggered));
    // Counts the buttons that are clicked, so the test cannot pass because the search found none.
    int others = 0;
    // Searches the whole widget tree. The clicks build on one another in one form, which does no
    // harm because the expected number of triggers is zero throughout.
    for (QPushButton *b : f.window.findChildren<QPushButton *>()) {
        if (linked.contains(b->objectName()))
            continue;
        ++others;
        // A disabled button ignores click(), but it has been counted already, so the total does
        // not depend on which buttons are enabled at the start or become disabled along the way.
        b->click();
    }
    // Goes up with each push button added without a link and down when one is removed. If a linked
    // button is renamed in the form, its new name is not in the set and it is counted here as
    // well.
    QCOMPARE(others, 70);
    // Checked after all clicks, so a failure says that some button fired an action but not which
    // one; clicking them one at a time would be the way to find it.
    for (const auto &spy : spies)
        QCOMPARE(spy->count(), 0);
}

#include "tst_mainformactions.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainFormActions)
