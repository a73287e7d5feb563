// Look, sound and the small menu actions of the main window: the style
// sheet, the sound and voice switches, text size and line width, the reset
// of all settings, the version text, the maintenance code and the reload of
// the configuration.
#include "dialogs/screenmessage.h"
#include "dialogs/stylesheet.h"
#include "tests/app/mainwindowfixture.h"
#include "tests/support/faultyfileops.h"
#include "ui_mainwindow.h"
#include "view/spectrumwidget.h"

#include <QApplication>
#include <QCursor>
#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// Every entry below the folder, relative, sorted; folders end with "/".
QStringList Tree(const QString &root)
{
    QStringList names;
    // Hidden and system entries are listed as well, so that a stray file of any kind shows up when
    // two trees are compared.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        QString name = QDir(root).relativeFilePath(it.filePath());
        if (it.fileInfo().isDir())
            name += QLatin1Char('/');
        // The lock a live window holds on its settings goes with the window.
        if (name != QLatin1String("conf.xml.lock"))
            names << name;
    }
    // QDirIterator promises no order; without sorting, two lists of the same folder could differ.
    names.sort();
    return names;
}

// Creates the parent folders first, so a test can name a file in a subfolder that does not exist
// yet. An existing file is replaced. The result is true only when every byte was taken; empty
// content counts as success, because 0 bytes written equals a size of 0.
bool WriteFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Taken before and after an action, the two lists tell whether it opened or closed a window.
QList<QWidget *> VisibleTopLevels()
{
    QList<QWidget *> visible;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            visible << w;
    }
    return visible;
}

// Returns a message even when it is hidden, so the caller has to check the visibility itself.
// nullptr means that none exists.
CScreenMessage *ScreenMessage()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *message = qobject_cast<CScreenMessage *>(w))
            return message;
    }
    return nullptr;
}

// The centre colour of a widget's left edge area, away from text and icon.
QColor EdgeColor(QWidget *w)
{
    // grab() paints the widget into a pixmap, style sheet included. The sample lies 4 pixels from
    // the left edge at half the height; a null image gives an invalid colour, which IsRed() does
    // not take for red.
    const QImage image = w->grab().toImage();
    return image.isNull() ? QColor() : image.pixelColor(4, image.height() / 2);
}

// Allows for shading, but wants red to stand out: (200, 60, 60) passes, while a light grey such as
// (200, 200, 200) fails on green and blue.
bool IsRed(const QColor &c)
{
    return c.red() > 180 && c.green() < 140 && c.blue() < 140;
}

} // namespace

// Besides the data folder, these tests touch state of the whole application, namely its style
// sheet and the pointer position, which outlives any single window.
class TestMainWindowSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void styleSheet_data();
    void styleSheet();
    void styleClassesTakeEffect();
    void soundSwitches_data();
    void soundSwitches();
    void voicesFollowSwitch_data();
    void voicesFollowSwitch();
    void stepFactors_data();
    void stepFactors();
    void pixelScale_data();
    void pixelScale();
    void resetSettings_data();
    void resetSettings();
    void versionInfo_data();
    void versionInfo();
    void maintenanceCode_data();
    void maintenanceCode();
    void reloadConfig();
};

void TestMainWindowSettings::init()
{
    // Runs before each data row, so every window starts without the files of the row before.
    QVERIFY(MainWindowFixture::ClearDataDir());
}

void TestMainWindowSettings::styleSheet_data()
{
    QTest::addColumn<int>("type"); // -1: as left by the start-up, no further call
    QTest::addColumn<bool>("touch");
    QTest::newRow("start-up") << -1 << false;
    QTest::newRow("monitor layout") << 1 << false;
    QTest::newRow("analysis layout") << 2 << false;
    QTest::newRow("device layout") << 0 << true;
}

void TestMainWindowSettings::styleSheet()
{
    QFETCH(int, type);
    QFETCH(bool, touch);
    // Any place will do as long as it differs from (500, 500), where the touch layout puts the
    // pointer; otherwise a move could not be told from no move.
    const QPoint parked(17, 23);
    QCursor::setPos(parked);
    // Some platforms ignore setPos(). The pointer check would mean nothing there, so the row is
    // skipped instead of failed.
    if (QCursor::pos() != parked)
        QSKIP("this platform does not place the pointer");
    // The sheet belongs to the application. Cleared here, a sheet left by an earlier test cannot
    // pass for the one this window sets.
    qApp->setStyleSheet(QString());

    MainWindowFixture f;
    MainWindow &w = f.Make();
    if (type >= 0) {
        w.SetInterfaceType(type);
        // Parked again because the start-up or the change of layout may have moved the pointer;
        // what is checked below then comes from ApplyStyleSheet() alone.
        QCursor::setPos(parked);
        w.ApplyStyleSheet();
    }

    // Only the device's touch layout moves the pointer out of the way and
    // takes the touch sheet; both are checked before either fails.
    const bool rightSheet = qApp->styleSheet() == ApplicationStyleSheet(touch);
    const QPoint pointer = QCursor::pos();
    const QPoint expectedPointer = touch ? QPoint(500, 500) : parked;
    QVERIFY2(rightSheet && pointer == expectedPointer,
             qPrintable(QStringLiteral("%1 style sheet; pointer at %2,%3, expected %4,%5")
                            .arg(rightSheet ? QStringLiteral("expected")
                                 : qApp->styleSheet() == ApplicationStyleSheet(!touch)
                                     ? QStringLiteral("the other layout's")
                                     : QStringLiteral("an unknown"))
                            .arg(pointer.x())
                            .arg(pointer.y())
                            .arg(expectedPointer.x())
                            .arg(expectedPointer.y())));
    // The application outlives the fixture, so the sheet is taken off again for the tests that
    // follow.
    qApp->setStyleSheet(QString());
}

void TestMainWindowSettings::styleClassesTakeEffect()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    // isVisible() is true only when all parents are shown too, so the window must be up before the
    // buttons are checked.
    w.show();
    Ui::MainWindow *ui = w.Form();
    // The net buttons get their class only after the form was built.
    QPushButton *chosen = ui->btnNet1;
    QPushButton *other = ui->btnNet2;
    QVERIFY(chosen->isVisible());
    QCOMPARE(chosen->property("class").toString(), QStringLiteral("hotcheck"));
    chosen->setChecked(true);
    QVERIFY(!other->isChecked());
    // A checked button without a class on the same stacked page.
    auto *plain = new QPushButton(QStringLiteral("plain"), chosen->parentWidget());
    // This button is the counterpart to the chosen one: checked and under the same parent, but
    // without a class. If it turned red, the colour would come from the checked state and not from
    // the class.
    plain->setCheckable(true);
    plain->setChecked(true);
    // It may cover the other button, since grab() paints each widget by itself and not what lies
    // on top of it.
    plain->setGeometry(other->geometry());
    plain->show();

    QVERIFY2(IsRed(EdgeColor(chosen)), qPrintable(EdgeColor(chosen).name()));
    QVERIFY2(!IsRed(EdgeColor(other)), qPrintable(EdgeColor(other).name()));
    QVERIFY2(!IsRed(EdgeColor(plain)), qPrintable(EdgeColor(plain).name()));

    // Buttons of hidden pages carry their classes' colours as well.
    const QColor blue(0, 0, 200);
    for (QPushButton *b : {ui->btnSpec1, ui->btnGnUp}) {
        // These buttons are not on screen, so their colour is read from the palette instead of
        // from a grabbed image.
        QVERIFY(!b->isVisible());
        QCOMPARE(b->palette().color(QPalette::Button), blue);
    }
    // Without this counter-check the loop above would also pass if every button were blue.
    QVERIFY(plain->palette().color(QPalette::Button) != blue);
}

void TestMainWindowSettings::soundSwitches_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("key");
    // The key travels as an int, so EKey need not be registered as a meta type; the test casts it
    // back.
    QTest::addColumn<int>("setting"); // EKey
    QTest::addColumn<bool>("on");
    const struct
    {
        const char *action;
        const char *key;
        EKey setting;
    } rows[] = {{"actionSoundWin", "play_win_sound", EKey::PlayWinSound},
                {"actionPlay_notification_voices", "play_voices", EKey::PlayVoices},
                {"actionSound_On_Off", "measure_beep", EKey::MeasureBeep}};
    // Three settings times two states give six rows, named like "play_voices off".
    for (const auto &r : rows) {
        for (bool on : {false, true}) {
            QTest::addRow("%s %s", r.key, on ? "on" : "off")
                << QString::fromLatin1(r.action) << QString::fromLatin1(r.key) << int(r.setting)
                << on;
        }
    }
}

void TestMainWindowSettings::soundSwitches()
{
    QFETCH(QString, action);
    QFETCH(QString, key);
    QFETCH(int, setting);
    QFETCH(bool, on);
    MainWindowFixture f;
    // Start from the other value, stored before the window reads it.
    QVERIFY(f.StoreConf({{key, on ? 0 : 1}}));
    MainWindow &w = f.Make();
    auto *a = w.findChild<QAction *>(action);
    QVERIFY(a);
    // setChecked() does not emit triggered(), so this only sets the starting state. The trigger()
    // below then toggles the action to the wanted value.
    a->setChecked(!on);

    a->trigger(); // the operator's click: checked becomes "on"

    QCOMPARE(a->isChecked(), on);
    // The value has to arrive in the settings in memory and, on the next line, in conf.xml; either
    // could be missed while the action itself looks right.
    QCOMPARE(w.Conf().IntSetting(EKey(setting)), on ? 1 : 0);
    QCOMPARE(MainWindowFixture::Stored(key).toInt(), on ? 1 : 0);
}

void TestMainWindowSettings::voicesFollowSwitch_data()
{
    QTest::addColumn<bool>("voices");
    QTest::newRow("voices on") << true;
    QTest::newRow("voices off") << false;
}

void TestMainWindowSettings::voicesFollowSwitch()
{
    QFETCH(bool, voices);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    // Starts from the opposite state, so that trigger() ends at the wanted one and runs the
    // window's handler on the way.
    w.Form()->actionPlay_notification_voices->setChecked(!voices);
    w.Form()->actionPlay_notification_voices->trigger();

    w.PlayVoice(QStringLiteral("m_started"));
    // The queue is stepped by hand. With voices on, exactly one sound must have been played, its
    // path built from the name; with voices off the list stays empty.
    w.SoundQueue().PlayNext();

    QCOMPARE(f.sounds.Played(),
             voices ? QStringList{QStringLiteral(":/sound/m_started")} : QStringList{});
}

// The action moves to the entry after the current one. With the steps 1, 1.5 and 2, a current 1
// gives 1.5, a current 2 wraps to 1, and 3, which is not in the list, gives the first entry. An
// empty list changes nothing.
void TestMainWindowSettings::stepFactors_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("list"); // init_wqm.xml list key
    QTest::addColumn<QString>("key");  // conf.xml key
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("expected"); // the current value when nothing changes

    const QString text = QStringLiteral("actionChange_TextSize");
    const QString textList = QStringLiteral("text_size_factors");
    const QString textKey = QStringLiteral("last_text_factor");
    const QString line = QStringLiteral("actionChange_Line_Width");
    const QString lineList = QStringLiteral("line_size_factors");
    const QString lineKey = QStringLiteral("last_line_width");
    const QStringList sizes = {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")};
    const QStringList widths = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")};

    QTest::newRow("text: next") << text << textList << textKey << sizes << 1.0 << 1.5;
    QTest::newRow("text: last wraps to first")
        << text << textList << textKey << sizes << 2.0 << 1.0;
    QTest::newRow("text: unknown gives first")
        << text << textList << textKey << sizes << 3.0 << 1.0;
    QTest::newRow("text: no list keeps")
        << text << textList << textKey << QStringList{} << 2.0 << 2.0;
    QTest::newRow("line: next") << line << lineList << lineKey << widths << 2.0 << 4.0;
    QTest::newRow("line: last wraps to first")
        << line << lineList << lineKey << widths << 4.0 << 1.0;
    QTest::newRow("line: no list keeps")
        << line << lineList << lineKey << QStringList{} << 3.0 << 3.0;
    // The current 1 is the last of 0.5 and 1, so the next step wraps to 0.5. That is below 1 and
    // is refused, and the width stays at 1.
    QTest::newRow("line: below 1 refused")
        << line << lineList << lineKey << QStringList{QStringLiteral("0.5"), QStringLiteral("1")}
        << 1.0 << 1.0;
}

void TestMainWindowSettings::stepFactors()
{
    QFETCH(QString, action);
    QFETCH(QString, list);
    QFETCH(QString, key);
    QFETCH(QStringList, values);
    QFETCH(double, current);
    QFETCH(double, expected);
    MainWindowFixture f;
    QVERIFY(f.ClearInitList(list)); // each row brings its own steps, or none
    QVariantMap init;
    // Builds one entry for each step, such as text_size_factors/v_0 = 1 and text_size_factors/v_1
    // = 1.5. No values give an empty map.
    for (int i = 0; i < values.size(); ++i)
        init.insert(QStringLiteral("%1/v_%2").arg(list).arg(i), values.at(i));
    QVERIFY(f.SetInitValues(init));
    QVERIFY(f.StoreConf({{key, current}}));
    MainWindow &w = f.Make();
    // The list name decides which field of the view and which setting are compared, so a new row
    // for text must use a list whose name begins with "text".
    const bool text = list.startsWith(QLatin1String("text"));
    QSpectrumWidget *view = w.SpectrumView();
    // Reads the view at each call, so the same lambda serves for the value before and after the
    // action.
    auto shown = [view, text] {
        return double(text ? view->textScale : view->highlightWidthFactor);
    };
    // The start-up gave the view the stored value.
    QCOMPARE(shown(), current);
    const int beeps = f.sounds.Beeps();

    w.findChild<QAction *>(action)->trigger();

    QCOMPARE(shown(), expected);
    const EKey setting = text ? EKey::LastTextFactor : EKey::LastLineWidth;
    QCOMPARE(double(w.Conf().FloatSetting(setting)), expected);
    QCOMPARE(MainWindowFixture::Stored(key).toDouble(), expected);
    // One beep is expected for each trigger, also in the rows where the value does not change.
    QCOMPARE(f.sounds.Beeps() - beeps, 1); // "play_win_sound" is on by default
}

void TestMainWindowSettings::pixelScale_data()
{
    QTest::addColumn<bool>("on");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestMainWindowSettings::pixelScale()
{
    QFETCH(bool, on);
    MainWindowFixture f;
    // The opposite value is stored before the window is made. The two checks after Make() show
    // that the start-up passes it to both the action and the view.
    QVERIFY(f.StoreConf({{QStringLiteral("show_pixel_scala"), on ? 0 : 1}}));
    MainWindow &w = f.Make();
    QAction *a = w.Form()->actionShow_Pixel_Scala;
    QCOMPARE(a->isChecked(), !on);
    QCOMPARE(w.SpectrumView()->showPixelScale, !on);

    a->trigger();

    QCOMPARE(w.SpectrumView()->showPixelScale, on);
    QCOMPARE(w.Conf().ShowPixelScala(), on ? 1 : 0);
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("show_pixel_scala")).toInt(), on ? 1 : 0);
    // The next measurement mode keeps to the stored choice.
    w.SetMode(0);
    QCOMPARE(w.SpectrumView()->showPixelScale, on);
}

void TestMainWindowSettings::resetSettings_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("failAt"); // the removal that fails, from 1; 0: none
    QTest::newRow("no") << int(QMessageBox::No) << 0;
    QTest::newRow("yes") << int(QMessageBox::Yes) << 0;
    // The second removal is that of conf.xml.md5, so conf.xml is already gone when the reset
    // fails.
    QTest::newRow("yes, the checksum stays") << int(QMessageBox::Yes) << 2;
}

void TestMainWindowSettings::resetSettings()
{
    QFETCH(int, answer);
    QFETCH(int, failAt);
    const bool yes = answer == QMessageBox::Yes;
    MainWindowFixture f;
    MainWindow &w = f.Make();
    const QString data = f.DataDir();
    // init() emptied the folder, so this file was written while the fixture and the window were
    // set up.
    QVERIFY(QFile::exists(data + QStringLiteral("/conf.xml")));
    QVERIFY(WriteFile(data + QStringLiteral("/conf.xml.bak"), "<Settings/>"));
    QVERIFY(WriteFile(data + QStringLiteral("/conf.xml.bak.md5"), "0"));
    // The reset goes by exact names, not by the extension: this file must survive it, and so must
    // the definitions, nets, measurements, notes, templates and batch files written below.
    QVERIFY(WriteFile(data + QStringLiteral("/other.XML"), "<Settings/>"));
    // The identification definition kept in the data folder survives.
    QVERIFY(WriteFile(data + QStringLiteral("/vesk.xml"), "<Vesk/>"));
    QVERIFY(WriteFile(data + QStringLiteral("/demo.xml"), "<Vesk/>"));
    QVERIFY(WriteFile(data + QStringLiteral("/net/net1.txt"), "1"));
    QVERIFY(WriteFile(data + QStringLiteral("/measure.msr"), "m"));
    QVERIFY(WriteFile(data + QStringLiteral("/notes.txt"), "n"));
    QVERIFY(WriteFile(data + QStringLiteral("/templates/t.xml"), "<Settings/>"));
    QVERIFY(WriteFile(data + QStringLiteral("/batch/b.xml"), "<Settings/>"));
    // Taken after all the files are in place. Tree() leaves out the lock file, so the list can be
    // compared both with the window open and after it has closed.
    const QStringList before = Tree(data);
    // The answer must be queued before the trigger, because the question is asked and answered
    // inside it.
    f.ui.buttons.enqueue(answer);

    {
        // The block ends the life of the faulty file operations before the window is closed, so
        // that the writing on close is not part of the fault.
        CFaultyFileOps ops;
        ops.Arm(failAt ? CFaultyFileOps::EFault::FailOne : CFaultyFileOps::EFault::None, failAt);
        w.Form()->actionReset_settings->trigger();
        // Exactly two entries: the reset stops at the first removal that fails and does not go on
        // to the backup files.
        if (failAt)
            QCOMPARE(ops.Log(), (QStringList{"remove conf.xml", "remove conf.xml.md5"}));
    }

    QVERIFY(!f.ui.questions.isEmpty());
    const ScriptedUi::Question &q = f.ui.questions.first();
    QCOMPARE(q.kind, QStringLiteral("question"));
    QCOMPARE(q.title, QStringLiteral("WQM"));
    QCOMPARE(q.text, QStringLiteral("Are you sure to reset WQM-Aplication settings?"));
    QCOMPARE(q.buttons, int(QMessageBox::Yes | QMessageBox::No));
    // Saving is turned off only after a complete reset. After a refusal or a failed removal it
    // stays on, so that closing the window can still write the settings.
    QCOMPARE(w.Conf().NoSave(), yes && !failAt);
    if (failAt) {
        // Told which file stayed, not to restart; closing writes the
        // settings whole again.
        QCOMPARE(f.ui.questions.size(), 2);
        const ScriptedUi::Question &warning = f.ui.questions.at(1);
        QCOMPARE(warning.kind, QStringLiteral("warning"));
        QCOMPARE(warning.text, QStringLiteral("The settings could not be reset: %1 cannot be "
                                              "removed.")
                                   .arg(data + QStringLiteral("/conf.xml.md5")));
        // Closes and destroys the window; the reference w must not be used after this.
        f.window.reset();
        // conf.xml was removed before the failure, so an equal list shows that closing has written
        // it again.
        QCOMPARE(Tree(data), before);
        return;
    }
    if (!yes) {
        QCOMPARE(f.ui.questions.size(), 1);
        QCOMPARE(Tree(data), before);
        f.window.reset();
        QVERIFY(QFile::exists(data + QStringLiteral("/conf.xml")));
        return;
    }
    // The expected list is the earlier one less the four settings files. removeOne() returns false
    // for a missing name, so the loop also proves that all four were there before the reset.
    QStringList kept = before;
    for (const char *settings : {"conf.xml", "conf.xml.md5", "conf.xml.bak", "conf.xml.bak.md5"})
        QVERIFY(kept.removeOne(QLatin1String(settings)));
    QVERIFY(kept.contains(QStringLiteral("vesk.xml")));
    QCOMPARE(Tree(data), kept);
    QCOMPARE(f.ui.questions.size(), 2);
    const ScriptedUi::Question &info = f.ui.questions.at(1);
    QCOMPARE(info.kind, QStringLiteral("information"));
    QCOMPARE(info.title, QStringLiteral("WQM"));
    QCOMPARE(info.text,
             QStringLiteral("Please restart this Application to complete settings reset."));
    QCOMPARE(info.buttons, int(QMessageBox::Ok));

    // Closing the window writes no settings again.
    w.SetMode(1);
    f.window.reset();
    // Neither the change of mode nor the closing may bring conf.xml back, or the restart would
    // find the old settings again.
    QCOMPARE(Tree(data), kept);
}

// The text is the version number, followed by the file's content on new lines. Line ends at the
// end are cut off and those in between stay: "build 42\nfw 7\n\n\n" adds two lines. A file with
// nothing else in it counts as no file. All six rows begin with the version number, so a new one
// changes each of them.
void TestMainWindowSettings::versionInfo_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no file") << false << QByteArray() << "v3.3.6.0";
    QTest::newRow("empty file") << true << QByteArray() << "v3.3.6.0";
    QTest::newRow("only line ends") << true << QByteArray("\n\n") << "v3.3.6.0";
    QTest::newRow("one line") << true << QByteArray("build 42\n") << "v3.3.6.0\nbuild 42";
    QTest::newRow("trailing line ends")
        << true << QByteArray("build 42\nfw 7\n\n\n") << "v3.3.6.0\nbuild 42\nfw 7";
    QTest::newRow("no line end") << true << QByteArray("build 42") << "v3.3.6.0\nbuild 42";
}

void TestMainWindowSettings::versionInfo()
{
    QFETCH(bool, withFile);
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    const QString path = QDir(f.AppDir()).filePath(QStringLiteral("version.info"));
    if (withFile)
        QVERIFY(WriteFile(path, content));
    else
        QVERIFY(!QFile::exists(path));
    // The file is written after the window was made, so VersionInfo() has to read it when called
    // and not at the start-up.
    QCOMPARE(w.VersionInfo(), expected);
}

void TestMainWindowSettings::maintenanceCode_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("code");
    QTest::newRow("wrong code") << true << "pavik39";
    QTest::newRow("other letter case") << true << "@PAVIK39";
    // A confirmed empty input is a wrong code and brings the warning, unlike a cancelled one.
    QTest::newRow("empty") << true << "";
    QTest::newRow("cancelled") << false << "";
}

// A wrong code is told; a cancelled input is the operator's own and says
// nothing. Neither opens anything.

void TestMainWindowSettings::maintenanceCode()
{
    QFETCH(bool, confirmed);
    QFETCH(QString, code);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.show();
    // The answers are queued in the order of the dialogs: first the input, then the Ok for the
    // warning. For the cancelled row nothing is queued, and the input counts as cancelled.
    if (confirmed) {
        f.ui.texts.enqueue({true, code});
        f.ui.buttons.enqueue(QMessageBox::Ok);
    }
    // Taken after show(), so the main window is in both lists and only a newly opened window would
    // make them differ.
    const QList<QWidget *> before = VisibleTopLevels();

    w.Form()->actionDevice_configuration->trigger();

    // The input itself counts as one question and the warning as the second.
    QCOMPARE(f.ui.questions.size(), confirmed ? 2 : 1);
    if (confirmed) {
        QCOMPARE(f.ui.questions[1].kind, QStringLiteral("warning"));
        QCOMPARE(f.ui.questions[1].text,
                 QStringLiteral("Wrong maintenance code: the device settings were not opened."));
        // An answer left over would mean that an expected dialog never came up.
        QCOMPARE(f.ui.Unanswered(), 0);
    }
    const ScriptedUi::Question &q = f.ui.questions.first();
    QCOMPARE(q.kind, QStringLiteral("text"));
    QCOMPARE(q.title, QStringLiteral("Enter maintenance code:"));
    QCOMPARE(q.text, QString());
    // For a text input the script records the length limit and the echo mode in the fields that
    // hold the buttons of a message box.
    QCOMPARE(q.buttons, 20);      // longest code
    QCOMPARE(q.defaultButton, 1); // echoed as a password
    QCOMPARE(VisibleTopLevels(), before);
    QCOMPARE(f.sounds.Beeps(), 0);
}

void TestMainWindowSettings::reloadConfig()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.show();
    // Changed through the settings object and not through an action, so no handler of the window
    // takes part.
    QVERIFY(w.Conf().SetSetting(EKey::ShowTable, 1));
    const int beeps = f.sounds.Beeps();

    w.Form()->actionReload_Config->trigger();

    // The reload makes no click sound, unlike the switches for text size and line width.
    QCOMPARE(f.sounds.Beeps(), beeps);
    CScreenMessage *message = ScreenMessage();
    QVERIFY(message);
    QVERIFY(message->isVisible());
    auto *label = message->findChild<QLabel *>(QStringLiteral("lblMessage"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Configuration reloaded! "));
    // The settings came back from the file, which still holds the change.
    QCOMPARE(w.Conf().ShowTable(), 1);
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("show_table")).toInt(), 1);
    QVERIFY(f.ui.questions.isEmpty());

    // The fixture's timers are moved by hand, so the limit can be checked to the millisecond
    // without waiting: still shown at 1999, gone at 2000.
    f.timers.Advance(1999);
    QVERIFY(message->isVisible());
    f.timers.Advance(1);
    // The pointer is used once more after the time is up, so the message has to be hidden at this
    // point and not deleted.
    QVERIFY(!message->isVisible());
}

#include "tst_mainwindowsettings.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowSettings)
