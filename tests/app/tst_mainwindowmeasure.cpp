// Starting and stopping a measurement against a scripted device on
// loopback, from the operator's actions and from the device's own controls,
// and the modifiers read at start-up.
#include "tests/app/linkedwindow.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTableWidget>

namespace ZERAK_TEST_UNIT {

using linkedwindow::CLinkedWindow;
using linkedwindow::Control;

namespace {

// Expected bytes of the first frame of a start; startSends, unsavedQuestion and
// deviceControlsRunTheActions compare it ahead of the control frame.
QByteArray ScanParameters()
{
    return linkedwindow::DefaultScanParameters();
}

// setChecked emits toggled but not triggered, so the signal is emitted by hand with the same
// value. QAction::trigger would flip whatever state the action has, and a test could then not ask
// for "unchecked" directly.
void FireStart(MainWindow &w, bool checked)
{
    QAction *start = w.Form()->actionStart;
    start->setChecked(checked);
    emit start->triggered(checked);
}

// A measurement under a name, and a template chosen in the combo box.
void Prepare(MainWindow &w)
{
    w.UpdateWindowTitle(QStringLiteral("old.msr"));
    QCOMPARE(w.MeasurementName(), QStringLiteral("old"));
    QVERIFY(MainWindowFixture::ListTemplate(w, QStringLiteral("Granulate")));
}

// One counted material, so that the table holds a row of an unsaved
// measurement.
void AddResultRow(MainWindow &w)
{
    // The row is what sets unsavedQuestion apart from startSends, which expects no question at
    // all. It appears only after UpdateResultView, so the count is checked last.
    auto *m = new CMaterial;
    m->id = 3;
    m->name = QStringLiteral("PP");
    m->runCount = 4;
    w.NetworkDetector().AddMaterial(m);
    w.UpdateResultView(true);
    QCOMPARE(w.Form()->resultTable->rowCount(), 1);
}

} // namespace

// Most cases drive a CLinkedWindow: Collect runs an action and gathers the frames the scripted
// device receives, and the test compares them as a list, so their order counts too. The case
// without a device and the one for the modifiers use a plain MainWindowFixture. Each slot ending
// in _data supplies the rows of the slot it is named after.
class TestMainWindowMeasure : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void startWithoutDeviceOnlyUnchecks();
    void startSends_data();
    void startSends();
    void unsavedQuestion_data();
    void unsavedQuestion();
    void listedTemplateGone_data();
    void listedTemplateGone();
    void stopSends();
    void deviceControlsRunTheActions_data();
    void deviceControlsRunTheActions();
    void modifiersLoadUpToAMissingId();
};

// Qt Test runs this before every data row, not just once per slot, so templates and settings
// written by one row cannot reach the next. If it fails, the row's test body is skipped.
void TestMainWindowMeasure::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
}

void TestMainWindowMeasure::startWithoutDeviceOnlyUnchecks()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    // Precondition of the whole case: with a link up, the start below would go through.
    QVERIFY(!w.Link().Up());
    Prepare(w);
    const QString title = w.windowTitle();

    // A start that went through would empty the measurement name, change the title and fill the
    // run stamp, as startSends shows. The checks below look at each of these, and at the action,
    // which has to fall back to unchecked.
    FireStart(w, true);

    QVERIFY(!w.Form()->actionStart->isChecked());
    QCOMPARE(w.windowTitle(), title);
    QCOMPARE(w.MeasurementName(), QStringLiteral("old"));
    QVERIFY(w.RunStamp().templateName.isEmpty());
    QVERIFY(w.RunStamp().time.isEmpty());
    QVERIFY(w.RunStamp().date.isEmpty());
    // Not even the writers' warning: nothing was tried.
    QVERIFY(f.ui.questions.isEmpty());
    QVERIFY(!w.Client().IsConnected());
}

// The flag serves as the state given to the action and also selects the value expected in the
// control frame, 1 or 0.
void TestMainWindowMeasure::startSends_data()
{
    QTest::addColumn<bool>("checked");
    QTest::newRow("start") << true;
    QTest::newRow("unchecked: asks to stop, the run's stamp kept") << false;
}

// Both directions send the scan parameters first and then the start control, and both leave a new,
// unnamed measurement. They differ in the control's value and in the stamp: a start takes a new
// one, a stop leaves the one set beforehand.
void TestMainWindowMeasure::startSends()
{
    QFETCH(bool, checked);
    CLinkedWindow l;
    QVERIFY(l.Ready());
    QVERIFY(l.MakeLinked());
    MainWindow &w = *l.f.window;
    Prepare(w);
    // The run the toggle stops began earlier.
    if (!checked)
        w.SetStartTexts(QStringLiteral("Granulate"), QStringLiteral("2016-03-01"),
                        QStringLiteral("09-05"));

    QDateTime before, after;
    QByteArrayList sent;
    QVERIFY(l.Collect(
        [&] {
            // The two clock readings enclose the start, so its stamp must match one of them even
            // when the minute changes in between.
            before = QDateTime::currentDateTime();
            FireStart(w, checked);
            after = QDateTime::currentDateTime();
        },
        &sent));

    // The extra parentheses around the list are needed: the preprocessor would otherwise split the
    // macro's arguments at the comma inside the braces.
    QCOMPARE(sent, (QByteArrayList{ScanParameters(), Control(VSK_CTRL_START, checked ? 1 : 0)}));
    QCOMPARE(w.Form()->actionStart->isChecked(), checked);
    QCOMPARE(w.RunStamp().templateName, QStringLiteral("Granulate"));
    QVERIFY(w.MeasurementName().isEmpty());
    QVERIFY(w.windowTitle().endsWith(QLatin1String("New Measurement")));
    // Time and date of one moment between the two readings.
    const QString stamp = w.RunStamp().date + QLatin1Char(' ') + w.RunStamp().time;
    if (!checked) {
        // A stop keeps the stamp of its run's start.
        QCOMPARE(stamp, QStringLiteral("2016-03-01 09-05"));
        QVERIFY(l.f.ui.questions.isEmpty());
        return;
    }
    // The shape is checked first, so that a missing date or time fails with the stamp printed.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d$"))
                 .match(stamp)
                 .hasMatch(),
             qPrintable(stamp));
    // The format has no seconds, so both readings normally give the same text. If the minute turns
    // during the start, say from 09-59 to 10-00, either is accepted. Date and time are compared as
    // one string, so a date from one reading with a time from the other fails around midnight.
    const QString format = QStringLiteral("yyyy-MM-dd hh-mm");
    QVERIFY2(stamp == before.toString(format) || stamp == after.toString(format),
             qPrintable(stamp));
    QVERIFY(l.f.ui.questions.isEmpty());
}

void TestMainWindowMeasure::unsavedQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("starts");
    QTest::newRow("cancel keeps the measurement") << int(QMessageBox::Cancel) << false;
    QTest::newRow("no starts anew") << int(QMessageBox::No) << true;
}

// The result row makes the start ask first. Cancel must leave everything as it was, with no frame
// sent and the action unchecked again; No must behave like a plain start.
void TestMainWindowMeasure::unsavedQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, starts);
    CLinkedWindow l;
    QVERIFY(l.Ready());
    QVERIFY(l.MakeLinked());
    MainWindow &w = *l.f.window;
    AddResultRow(w);
    QVERIFY(MainWindowFixture::ListTemplate(w, QStringLiteral("Granulate")));
    const QString title = w.windowTitle();
    // The answer has to be queued before the start, because the question comes up while Collect is
    // still running the action.
    l.f.ui.buttons.enqueue(answer);

    QByteArrayList sent;
    QVERIFY(l.Collect([&] { FireStart(w, true); }, &sent));

    QCOMPARE(l.f.ui.questions.size(), 1);
    QCOMPARE(l.f.ui.questions[0].kind, QStringLiteral("question"));
    QCOMPARE(w.Form()->actionStart->isChecked(), starts);
    if (starts) {
        QCOMPARE(sent, (QByteArrayList{ScanParameters(), Control(VSK_CTRL_START, 1)}));
        QCOMPARE(w.RunStamp().templateName, QStringLiteral("Granulate"));
        QVERIFY(!w.RunStamp().time.isEmpty());
    } else {
        // Collect has to succeed here although nothing is sent; the empty list is the expected
        // result.
        QVERIFY(sent.isEmpty());
        QCOMPARE(w.windowTitle(), title);
        QVERIFY(w.RunStamp().templateName.isEmpty());
        QVERIFY(w.RunStamp().time.isEmpty());
    }
}

void TestMainWindowMeasure::listedTemplateGone_data()
{
    // What happens to the template's file after the list showed it, before
    // the operator picks it; then whether the start or the editor is used.
    QTest::addColumn<QString>("fate");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("warning"); // "kind:text"; <file> stands for the template's file
    QTest::addColumn<bool>("editorOpens");
    const QString gone = QStringLiteral("warning:Template entry not found: Strict");
    QTest::newRow("removed, start") << "removed" << false << gone << false;
    QTest::newRow("damaged, start")
        << "damaged" << false
        << "warning:The template \"Strict\" could not be read: the measurement was not started."
        << false;
    // An empty warning means that no message is expected, and in the rows without the editor also
    // that the measurement starts.
    QTest::newRow("back before the start") << "restored" << false << QString() << false;
    QTest::newRow("removed, editor") << "removed" << true << gone << false;
    // Saving in the editor repairs a damaged file, from what it still holds.
    QTest::newRow("damaged, editor")
        << "damaged" << true
        << "information:The template \"Strict\" is damaged: the editor shows what could be read "
           "of it and the default values for the rest. When you confirm, the damaged file is kept "
           "as <file>.damaged."
        << true;
    QTest::newRow("back before the editor") << "restored" << true << QString() << true;
}

// The template is listed while its file is intact, picked while the file is missing or damaged,
// and used only after that. The pick therefore cannot load it, and the start or the editor has to
// read the file again: it succeeds if the file is back and reports the matching message otherwise.
void TestMainWindowMeasure::listedTemplateGone()
{
    QFETCH(QString, fate);
    QFETCH(bool, edit);
    QFETCH(QString, warning);
    QFETCH(bool, editorOpens);
    CLinkedWindow l;
    QVERIFY(l.Ready());
    QVERIFY(l.MakeLinked());
    MainWindow &w = *l.f.window;
    // "Strict" measures with a low light limit of its own.
    QVERIFY(MainWindowFixture::WriteTemplate(QStringLiteral("Strict"),
                                             {{QStringLiteral("low_light_limit"), 77}}));
    w.FillTemplateList(QStringLiteral("Default"));
    QVERIFY(w.TemplateCombo()->findText(QStringLiteral("Strict")) >= 0);
    const QString file = w.TemplateRecord().FilePath(QStringLiteral("Strict"));
    // The original bytes are kept so that the "restored" rows can put back exactly the same file.
    QByteArray kept;
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        kept = f.readAll();
    }
    // The file goes away for all three fates; "damaged" writes a broken one before the pick,
    // "restored" brings the good one back only after it.
    QVERIFY(QFile::remove(file));
    if (fate == QLatin1String("damaged")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The text breaks off inside the value, after the first 7 of 77 and with no closing tags.
        f.write("<?xml version=\"1.0\"?><settings><low_light_limit>7");
    }
    w.TemplateCombo()->setCurrentText(QStringLiteral("Strict"));
    // The combo box shows "Strict" while the record still has another name, which is the mismatch
    // the action below has to deal with.
    QVERIFY(w.TemplateRecord().Name() != QLatin1String("Strict"));
    if (fate == QLatin1String("restored")) {
        // The inner scope closes the file, and so flushes it, before the window reads it.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(kept), qint64(kept.size()));
    }
    // Picking the template may already have produced messages; only those after this point belong
    // to the action.
    const int before = l.f.ui.questions.size();
    // The editor, when it opens, is cancelled.
    int editors = 0;
    l.f.ui.dialogs.enqueue([&editors](QDialog *d) {
        ++editors;
        d->reject();
        return d->result();
    });

    QByteArrayList sent;
    QVERIFY(l.Collect(
        [&] {
            if (edit)
                w.Form()->actionMeasureSettings->trigger();
            else
                FireStart(w, true);
        },
        &sent));

    QStringList warnings;
    int dialogs = 0;
    // Dialogs are counted here from the recorded questions and in editors by the queued handler.
    // Both counts must agree, so a second dialog beyond the handled one would show.
    for (const ScriptedUi::Question &q : l.f.ui.questions.mid(before)) {
        if (q.kind == QLatin1String("dialog"))
            ++dialogs;
        else
            warnings << q.kind + QLatin1Char(':') + q.text;
    }
    // The message names the file with the platform's separators, so the expected path is converted
    // before it is put in.
    warning.replace(QStringLiteral("<file>"), QDir::toNativeSeparators(file));
    QCOMPARE(warnings, warning.isEmpty() ? QStringList() : QStringList(warning));
    QCOMPARE(dialogs, editorOpens ? 1 : 0);
    QCOMPARE(editors, editorOpens ? 1 : 0);
    const bool starts = !edit && warning.isEmpty();
    QCOMPARE(w.Form()->actionStart->isChecked(), starts);
    if (starts) {
        // value(1) gives an empty array when fewer than two frames came, so a short list fails the
        // comparison and does not trip an index assertion.
        QCOMPARE(sent.value(1), Control(VSK_CTRL_START, 1));
        QCOMPARE(w.RunStamp().templateName, QStringLiteral("Strict"));
    } else {
        // Neither measured nor named after a template it was not.
        QVERIFY(sent.isEmpty());
        QVERIFY(w.RunStamp().templateName.isEmpty());
    }
    // Holds for the start and for the cancelled editor alike: the record now carries the
    // template's name and its limit of 77.
    if (fate == QLatin1String("restored")) {
        QCOMPARE(w.TemplateRecord().Name(), QStringLiteral("Strict"));
        QCOMPARE(w.ScanSettings().lowLightLimit, 77);
    }
    // Neither action may create a removed file anew, nor delete a damaged one; the cancelled
    // editor leaves it in place.
    QCOMPARE(QFileInfo::exists(file), fate != QLatin1String("removed"));
}

// Unlike a start, a stop sends a single frame, with no scan parameters ahead of it.
void TestMainWindowMeasure::stopSends()
{
    CLinkedWindow l;
    QVERIFY(l.Ready());
    QVERIFY(l.MakeLinked());
    MainWindow &w = *l.f.window;
    Prepare(w);

    QByteArrayList sent;
    QVERIFY(l.Collect([&] { w.Form()->actionStop->trigger(); }, &sent));

    QCOMPARE(sent, QByteArrayList{Control(VSK_CTRL_STOP, 0)});
    // Stopping keeps the measurement and its name.
    QCOMPARE(w.MeasurementName(), QStringLiteral("old"));
    QVERIFY(l.f.ui.questions.isEmpty());
}

// Commands 2 and 3 arrive from the device and are answered with the start and stop controls. The
// value of a start becomes the action's state: 1 is sent back as 1, while 5 counts as unchecked
// and is sent back as 0.
void TestMainWindowMeasure::deviceControlsRunTheActions_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArrayList>("answer");
    QTest::newRow("start") << 2 << 1
                           << QByteArrayList{ScanParameters(), Control(VSK_CTRL_START, 1)};
    QTest::newRow("start with another value")
        << 2 << 5 << QByteArrayList{ScanParameters(), Control(VSK_CTRL_START, 0)};
    QTest::newRow("stop") << 3 << 0 << QByteArrayList{Control(VSK_CTRL_STOP, 0)};
}

void TestMainWindowMeasure::deviceControlsRunTheActions()
{
    QFETCH(int, command);
    QFETCH(int, value);
    QFETCH(QByteArrayList, answer);
    CLinkedWindow l;
    QVERIFY(l.Ready());
    QVERIFY(l.MakeLinked());
    MainWindow &w = *l.f.window;
    Prepare(w);

    QByteArrayList sent;
    QVERIFY(l.Collect(
        [&] {
            QVERIFY(l.peer.SendPackage(Control(command, value)));
            // The package has to cross the loopback before the window can react, so nothing is
            // there yet when SendPackage returns. The macro runs the event loop until the expected
            // number of frames has come or its time is up.
            QTRY_COMPARE(l.frames.size(), answer.size());
        },
        &sent));

    QCOMPARE(sent, answer);
    // Any start command clears the name, even the one with value 5; the stop leaves "old".
    QCOMPARE(w.MeasurementName().isEmpty(), command == 2);
    QVERIFY(l.f.ui.questions.isEmpty());
}

// The stored list is 3, 7, 99, 12, and no material has the id 99. Loading takes 3 and 7, ends at
// 99 and so never reaches 12, although that material exists.
void TestMainWindowMeasure::modifiersLoadUpToAMissingId()
{
    MainWindowFixture f;
    QVERIFY(f.StoreConf({{QStringLiteral("modify/mod_0"), 3},
                         {QStringLiteral("modify/mod_1"), 7},
                         {QStringLiteral("modify/mod_2"), 99},
                         {QStringLiteral("modify/mod_3"), 12}}));
    MainWindow &w = f.Make();
    // No definition is loaded at start-up; the table comes by hand.
    for (int id : {3, 7, 12}) {
        auto *m = new CMaterial;
        m->id = id;
        // Set beforehand so that the reset can be seen: materials 3 and 7 must lose the flag, and
        // 12 must keep it because loading never touches it.
        m->modifierHit = true;
        w.NetworkDetector().AddMaterial(m);
    }

    w.LoadMeasureModifiers();

    for (int id : {3, 7, 12}) {
        const CMaterial *m = w.NetworkDetector().MaterialById(id);
        QCOMPARE(m->modifyable, id != 12);
        QCOMPARE(m->modifierSelected, id != 12);
        QCOMPARE(m->modifierHit, id == 12);
    }
}

#include "tst_mainwindowmeasure.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowMeasure)
