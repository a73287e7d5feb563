// The reference-spectrum controls of the window: the thresholds at their
// bounds, the group editor's ending (lists stored, samples reloaded) with
// names that are no XML names, groups renamed and deleted in use by either
// way into the editor, the LED/relay materials put to each loaded
// configuration, and the user-sample chooser. The commands
// that change what the device holds wait until its run or a batch is over.
#include "core/settingskeys.h"
#include "core/spectrumfile.h"
#include "core/xmlsettings.h"
#include "dialogs/editledrelaydlg.h"
#include "dialogs/editledrelaydlg_form.h"
#include "dialogs/editplsgroupsdlg.h"
#include "dialogs/fileopendlg.h"
#include "hardware/beaglegpio.h"
#include "link/zerakclient.h"
#include "tests/app/mainwindowfixture.h"
#include "tests/app/measuresite.h"
#include "tests/support/link/decodepackage.h"
#include "tests/support/link/flakesscan.h"
#include "tests/support/widgets/modaldriver.h"
#include "ui_mainwindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// The group that stands for the whole sample folder in these tests: with it alone in use, both
// files written beforehand are loaded, though no member list is stored for it. In the settings it
// is an ordinary entry of the group list.
const QString kAll = QStringLiteral("ALL SAMPLES");

// Puts a flat spectrum into the sample folder of the data directory. The callers write their
// samples before Make(), so that the window finds them when it starts. A QVERIFY that fails in
// here leaves this helper only: the test is marked as failed but runs on without the sample.
void WriteSample(const QString &name, float level)
{
    const QString folder = MainWindowFixture::DataDir() + QStringLiteral("/spectra/");
    QVERIFY(QDir().mkpath(folder));
    CSpectrum s;
    // Raw counts are the same in each sample; the normalized level alone tells two samples apart,
    // 0.5 for one and 0.25 for the other. Identified() builds its probe in the same way, so a
    // probe of 0.5 equals the sample written with 0.5.
    for (int i = 0; i < s.PixelCount(); ++i) {
        s.raw.Set(i, 1000u);
        s.normalized.Set(i, level);
    }
    QVERIFY(WriteSpcFile(folder + name, &s));
}

// Settings are compared as text, so a number matches whatever type it is read back as. A missing
// key gives an invalid QVariant and so an empty string; a test that must tell missing from empty
// asks contains() as well.
QString Text(const QVariant &v)
{
    return v.toString();
}

// "conf.xml" with its checksum and backup, byte for byte, by file name.
QMap<QString, QByteArray> ConfFiles()
{
    // The map is ordered by file name, so two snapshots compare equal whatever order the directory
    // lists its files in. A file that appears or vanishes between them also makes them differ.
    QMap<QString, QByteArray> files;
    const QDir dir(MainWindowFixture::DataDir());
    for (const QString &name : dir.entryList({QStringLiteral("conf.xml*")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        // A file that can't be opened stays in the map with "?" as its content, so it shows up as
        // a difference from a snapshot that read it rather than dropping out of the comparison.
        files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?"));
    }
    return files;
}

// The device begins a run of its own; true once the window has taken its
// start reports and measures.
bool DeviceBeginsRun(CMeasureSite &site)
{
    // The counter is declared before the context object, so it outlives the connection that writes
    // to it. When the function returns, the destruction of "listening" cuts the connection, and no
    // later frame can reach the dead local variables.
    int started = 0;
    QObject listening;
    QObject::connect(&site.W().Client(), &CZerakClient::packedReceived, &listening,
                     [&](QTcpSocket *, const QByteArray &frame) {
                         started += DecodePackage(frame).type == VSK_PKG_MEASURE_STARTED ? 1 : 0;
                     });
    // The steps stop at the first failure: the start package, the started package, then up to 20
    // seconds for the window to have received one started frame and to count itself as measuring.
    // The wait processes events, which lets this run from inside a dialog handler or an open
    // question. A second started frame arriving before the window measures would make the
    // condition fail.
    return site.peer->SendPackage(DevicePackage::StartMeasurePackage(flakesscan::kArea, true))
           && site.peer->SendPackage(DevicePackage::Request(VSK_PKG_MEASURE_STARTED))
           && QTest::qWaitFor([&] { return started == 1 && site.W().MeasuringOnDevice(); }, 20000);
}

// What the reference detector names a spectrum of level, "" for no hit.
QString Identified(MainWindow &w, float level)
{
    // The probe has to be built exactly as WriteSample() builds its files, or a sample in use
    // might no longer match its own level.
    CSpectrum s;
    for (int i = 0; i < s.PixelCount(); ++i) {
        s.raw.Set(i, 1000u);
        s.normalized.Set(i, level);
    }
    // Detect() gives null when no reference fits, which becomes the empty name. For a hit the name
    // is that of the file without its extension: "PS1.SPC" is reported as "PS1".
    const CMaterial *m = w.PlsDetector().Detect(&s);
    return m ? m->name : QString();
}

// In an open user groups editor: "rename <group> <name>", "delete
// <group>" (confirmed), "new <name>", "tick <group>".
void EditorSteps(QDialog *d, const QStringList &steps)
{
    // The cast is unchecked, so a caller must queue this for the group editor and no other dialog.
    // The steps leave the editor open; the caller accepts it afterwards.
    auto *dlg = static_cast<CEditPlsGroupsDlg *>(d);
    // Presses the shown button whose "group" property is the name; hidden buttons are passed over.
    // A name without a button presses nothing and reports nothing, so a wrong step is noticed only
    // in what the test checks later.
    auto press = [dlg](const QString &group) {
        for (QPushButton *b : dlg->GroupButtons()) {
            if (!b->isHidden() && b->property("group").toString() == group)
                b->click();
        }
    };
    // Arms the answer to a text prompt that is not open yet. It has to come before the click that
    // opens the prompt, because that click does not return until the prompt is closed. The text is
    // captured by value since the inner lambda runs after this one has ended.
    auto type = [](const QString &text) {
        CModalDriver::WhenModal([text](QWidget *w) {
            w->findChild<QLineEdit *>(QStringLiteral("textInput"))->setText(text);
            CModalDriver::Click(w->findChild<QPushButton *>(QStringLiteral("btnOk")));
        });
    };
    for (const QString &step : steps) {
        // A step is cut at each space, so a group name with a space cannot be used here. "rename
        // GA GR" gives w[0] = "rename", w[1] = "GA" and w[2] = "GR".
        const QStringList w = step.split(QLatin1Char(' '));
        if (w[0] == QLatin1String("rename")) {
            // Three moves in a fixed order: choose the rename mode, arm the answer, then press the
            // group, which opens the prompt. Pressing the group without the mode would tick or
            // untick it instead.
            d->findChild<QPushButton *>(QStringLiteral("btnEdit"))->click();
            type(w[2]);
            press(w[1]);
        } else if (w[0] == QLatin1String("delete")) {
            d->findChild<QPushButton *>(QStringLiteral("btnDel"))->click();
            // The confirmation is armed after the mode button and before the group is pressed, as
            // it is the press on the group that asks.
            CModalDriver::WhenModal([](QWidget *box) {
                CModalDriver::Click(CModalDriver::ButtonByText(box, QStringLiteral("Yes")));
            });
            press(w[1]);
        } else if (w[0] == QLatin1String("new")) {
            // Here the button itself opens the prompt, so the answer is armed before the click and
            // no group is pressed.
            type(w[1]);
            d->findChild<QPushButton *>(QStringLiteral("btnNew"))->click();
        } else {
            // Any other first word lands here, "tick" among them: a plain press without a mode
            // toggles the group, so a second "tick" of the same name would untick it.
            press(w[1]);
        }
    }
}

// A configuration folder whose materials are "name=id", the
// pseudo-material -2 beside them.
bool WriteConfiguration(const QString &folder, const QStringList &materials)
{
    // Each entry is split at "=": "PE=3" becomes the material PE with id 3. An entry without a
    // number would get the id 0, since toInt() returns 0 on failure.
    netfixture::Definition def;
    def.materials = {{QStringLiteral("low"), -2, false}};
    for (const QString &m : materials)
        def.materials.append({m.section('=', 0, 0), m.section('=', 1).toInt(), false});
    // One net and one detector that refers to it by the name "n" make the definition complete
    // enough to be loaded; the relay test looks only at the material ids. The result is false if
    // the writer returns an empty path.
    def.nets = {netfixture::ScoreNet(QStringLiteral("n"), 32, {90, 10}, {3, 7})};
    def.detectors = {{QStringLiteral("a"), QString(), QString(), QStringLiteral("n"), {}}};
    return !netfixture::Write(def, folder).isEmpty();
}

} // namespace

// Each test builds its own window from files written beforehand, works the controls, and checks
// three places against each other: the window, the detector or outputs behind it, and the settings
// read back from disk. Dialogs and message boxes are answered from queues in the fixture's
// scripted UI, so the answers have to be queued before the control is fired.
class TestMainWindowRefs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void thresholds_data();
    void thresholds();
    void groupEditorCancelled();
    void groupEditorAccepted();
    void groupsRenamedAndDeletedInUse_data();
    void groupsRenamedAndDeletedInUse();
    void relayMaterialsPutToTheConfiguration_data();
    void relayMaterialsPutToTheConfiguration();
    void currentGroupsOutsideTheListAtStart();
    void deleteSamplesChooser();
    void deviceCommandsWaitForTheRun_data();
    void deviceCommandsWaitForTheRun();
    void sampleDialogsCheckAgain_data();
    void sampleDialogsCheckAgain();
    void relayGroupsWaitForTheRun_data();
    void relayGroupsWaitForTheRun();
};

void TestMainWindowRefs::init()
{
    // QtTest calls this before each test function and again before each data row, so no settings
    // or samples carry over from one row to the next. If it fails, the test function is not run
    // for that row.
    QVERIFY(MainWindowFixture::ClearDataDir());
}

void TestMainWindowRefs::thresholds_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("value");
    // With nothing stored the default applies, 90 for the quality and 10 for the difference
    // further down, and one click moves it by one.
    QTest::newRow("default, quality up") << QVariant() << "btnHqInc"
                                         << "HitQ\n90%" << 91;
    QTest::newRow("quality up at 100") << QVariant(100) << "btnHqInc"
                                       << "HitQ\n100%" << 100;
    QTest::newRow("quality down at 0") << QVariant(0) << "btnHqDec"
                                       << "HitQ\n0%" << 0;
    // A stored 150 is shown as it stands, but the click brings the result into 0 to 100: one step
    // down gives 100, not 149. Likewise -5 ends at 0 below, whether the step goes up or down.
    QTest::newRow("stored above range") << QVariant(150) << "btnHqDec"
                                        << "HitQ\n150%" << 100;
    QTest::newRow("quality stored below range") << QVariant(-5) << "btnHqInc"
                                                << "HitQ\n-5%" << 0;
    QTest::newRow("difference stored below range") << QVariant(-5) << "btnHdDec"
                                                   << "HitD\n-5%" << 0;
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
    // The prefix of the button name decides everything else: key, label, text and detector field.
    // "btnHqInc" and "btnHqDec" belong to the quality, the other names to the difference.
    const bool quality = button.startsWith(QLatin1String("btnHq"));
    const QString key =
        quality ? QStringLiteral("pls/hitquality") : QStringLiteral("pls/hitdifference");
    MainWindowFixture f;
    // An unrelated setting goes in beside the threshold; it must still be there after the click,
    // which shows that saving one value does not rewrite the file without the rest.
    QVariantMap values{{QStringLiteral("other/setting"), QStringLiteral("kept")}};
    // An invalid variant leaves the key out altogether, which is how the rows for the defaults
    // differ from the rows with a stored 0.
    if (stored.isValid())
        values.insert(key, stored);
    QVERIFY(f.StoreConf(values));
    MainWindow &w = f.Make();
    QLabel *label = quality ? w.Form()->lblHitQuality : w.Form()->lblHitDiff;
    QCOMPARE(label->text(), initial);
    // The label shows the value the detector counts with.
    QCOMPARE(label->text().section(QLatin1Char('\n'), 1),
             QString::number(quality ? w.PlsDetector().hitQuality : w.PlsDetector().hitDifference)
                 + QLatin1Char('%'));

    w.findChild<QPushButton *>(button)->click();

    // Only "%1" is replaced, and the percent sign after it stays: 91 gives "HitQ", a line break
    // and "91%".
    QCOMPARE(label->text(), QString::fromLatin1(quality ? "HitQ\n%1%" : "HitD\n%1%").arg(value));
    QCOMPARE(quality ? w.PlsDetector().hitQuality : w.PlsDetector().hitDifference, value);
    // Label, detector and file must agree after the click. At a bound the value doesn't change,
    // but the row still expects it in the file.
    QCOMPARE(Text(MainWindowFixture::Stored(key)), QString::number(value));
    QCOMPARE(Text(MainWindowFixture::Stored(QStringLiteral("other/setting"))),
             QStringLiteral("kept"));
}

void TestMainWindowRefs::groupEditorCancelled()
{
    MainWindowFixture f;
    WriteSample(QStringLiteral("a.SPC"), 0.5f);
    WriteSample(QStringLiteral("b.SPC"), 0.25f);
    // The current group is stored without any group list, so the list the editor offers must come
    // from the program and not from the file.
    QVERIFY(f.StoreConf({{QStringLiteral("pls/cur_group/v_0"), kAll}}));
    MainWindow &w = f.Make();
    QCOMPARE(w.PlsDetector().ReferenceCount(), 2);
    QStringList offered;
    // The handler is queued before the click because the editor opens and closes within it. It
    // notes the offered groups for a check after the click, and returns the result the window
    // sees.
    f.ui.dialogs.enqueue([&](QDialog *d) {
        auto *dlg = static_cast<CEditPlsGroupsDlg *>(d);
        offered = dlg->Groups();
        // Unticks the one group in use, so that there is a change for the Cancel to discard;
        // without it the checks below would hold even if Cancel stored the selection.
        dlg->GroupButtons().at(0)->click();
        d->reject();
        return d->result();
    });

    w.Form()->btnPlsGrp->click();

    // value(0) gives an empty entry when no dialog was opened, so the comparison fails with a
    // message instead of reading past the end of the list.
    QCOMPARE(f.ui.questions.value(0).title, QStringLiteral("CEditPlsGroupsDlg"));
    QCOMPARE(offered, QStringList{kAll});
    // The samples of the groups in use, as before the editor opened.
    QCOMPARE(w.PlsDetector().ReferenceCount(), 2);
    QCOMPARE(w.PlsCurrentGroups(), QStringList{kAll});
    // Cancel stores nothing, not even the group list offered.
    const auto stored = MainWindowFixture::StoredConf();
    QVERIFY(!stored.contains(QStringLiteral("pls/grp_list/v_0")));
    QCOMPARE(Text(stored.value(QStringLiteral("pls/cur_group/v_0"))), kAll);
}

void TestMainWindowRefs::groupEditorAccepted()
{
    // "Dev 1" has a space and "01" starts with a digit, neither of which an XML element name
    // allows; the Russian names add letters outside ASCII. The sample keys are built by
    // UserGroupSampleKey() rather than spelt out, so the test does not depend on how such names
    // are written in the file.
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
        // The indexes follow the stored list: 0 is ticked at the start and goes off, 2 and 3 go
        // on, and "01" at 1 stays off.
        for (int i : {0, 2, 3}) // ALL SAMPLES off, "Dev 1" and the third on
            dlg->GroupButtons().at(i)->click();
        d->accept();
        return d->result();
    });

    w.Form()->btnPlsGrp->click();

    QCOMPARE(w.PlsCurrentGroups(), (QStringList{"Dev 1", russian}));
    // The count of two is the same as before the editor, so the list is checked too: the samples
    // now come from the members of the two groups, one each.
    QCOMPARE(w.PlsDetector().SampleList(), (QStringList{"a.SPC", QString::fromUtf8("Проба.SPC")}));
    QCOMPARE(w.PlsDetector().ReferenceCount(), 2);
    // Read back from the file.
    const auto stored = MainWindowFixture::StoredConf();
    QCOMPARE(Text(stored.value(QStringLiteral("other/setting"))), QStringLiteral("kept"));
    // The current groups are numbered afresh from v_0, so "Dev 1" replaces the former entry there.
    // No v_2 may exist, as only two groups are ticked.
    QCOMPARE(Text(stored.value(QStringLiteral("pls/cur_group/v_0"))), QStringLiteral("Dev 1"));
    QCOMPARE(Text(stored.value(QStringLiteral("pls/cur_group/v_1"))), russian);
    QVERIFY(!stored.contains(QStringLiteral("pls/cur_group/v_2")));
    QCOMPARE(Text(stored.value(QStringLiteral("pls/grp_list/v_3"))), russian);
    QCOMPARE(Text(stored.value(UserGroupSampleKey(russian, 0))), QString::fromUtf8("Проба.SPC"));
}

void TestMainWindowRefs::groupsRenamedAndDeletedInUse_data()
{
    // Both ways into the editor must lead to the same end state, so the two rows share all the
    // checks.
    QTest::addColumn<bool>("fromRelayMenu");
    QTest::newRow("the window's group button") << false;
    QTest::newRow("the LED/relay menu") << true;
}

// GA = {PS1} and GB = {PP1}, both in use and on the outputs "Green" and
// "Red"; GA is renamed GR and GB deleted (from the LED/relay menu in the
// editor opened for Green). The deleted group no longer identifies, the
// renamed one keeps its members, its tick and both outputs, and a group made
// later under GB's name starts without GB's members.
void TestMainWindowRefs::groupsRenamedAndDeletedInUse()
{
    QFETCH(bool, fromRelayMenu);
    MainWindowFixture f;
    WriteSample(QStringLiteral("PS1.SPC"), 0.5f);
    WriteSample(QStringLiteral("PP1.SPC"), 0.25f);
    QVERIFY(f.SetInitValues({{QStringLiteral("relais/relais_0/name"), QStringLiteral("Green")},
                             {QStringLiteral("relais/relais_1/name"), QStringLiteral("Red")}}));
    // The two outputs hold the groups in opposite order: Green has GA then GB, Red has GB then GA.
    // Deleting GB therefore removes the last entry of one and the first of the other, and for Red
    // the remaining group must move up to position 0.
    QVERIFY(f.StoreConf({{QStringLiteral("pls/grp_list/v_0"), kAll},
                         {QStringLiteral("pls/grp_list/v_1"), QStringLiteral("GA")},
                         {QStringLiteral("pls/grp_list/v_2"), QStringLiteral("GB")},
                         {QStringLiteral("pls/cur_group/v_0"), QStringLiteral("GA")},
                         {QStringLiteral("pls/cur_group/v_1"), QStringLiteral("GB")},
                         {UserGroupSampleKey(QStringLiteral("GA"), 0), QStringLiteral("PS1.SPC")},
                         {UserGroupSampleKey(QStringLiteral("GB"), 0), QStringLiteral("PP1.SPC")},
                         {RelayUserGroupKey(0, 0), QStringLiteral("GA")},
                         {RelayUserGroupKey(0, 1), QStringLiteral("GB")},
                         {RelayUserGroupKey(1, 0), QStringLiteral("GB")},
                         {RelayUserGroupKey(1, 1), QStringLiteral("GA")}}));
    MainWindow &w = f.Make();
    // Both samples are identified before the change, so a miss on 0.25 afterwards can only come
    // from the deletion and not from a sample that never loaded.
    QCOMPARE(Identified(w, 0.5f), QStringLiteral("PS1"));
    QCOMPARE(Identified(w, 0.25f), QStringLiteral("PP1"));

    const QStringList steps{"rename GA GR", "delete GB"};
    if (fromRelayMenu) {
        // This handler goes into the queue ahead of the editor's, because the LED/relay dialog
        // opens first. Each handler casts the dialog it is given, so swapping the two would cast
        // to the wrong type.
        f.ui.dialogs.enqueue([](QDialog *d) {
            auto *led = static_cast<CEditLedRelayDlg *>(d);
            led->Form()->btnPlsNet->click();
            led->RelaisButtons().at(0)->click();
            d->accept();
            return d->result();
        });
    }
    f.ui.dialogs.enqueue([&](QDialog *d) {
        EditorSteps(d, steps);
        d->accept();
        return d->result();
    });
    if (fromRelayMenu)
        w.Form()->actionSetLedRelay->trigger();
    else
        w.Form()->btnPlsGrp->click();
    QVERIFY(!CModalDriver::Failed());
    // An empty queue shows that each expected dialog really opened. Without this, an editor that
    // never appeared would be noticed only through the states below.
    QCOMPARE(f.ui.dialogs.size(), 0);

    QCOMPARE(w.PlsCurrentGroups(), QStringList{"GR"});
    QCOMPARE(w.PlsDetector().SampleList(), QStringList{"PS1.SPC"});
    QCOMPARE(Identified(w, 0.5f), QStringLiteral("PS1"));
    QCOMPARE(Identified(w, 0.25f), QString());
    QCOMPARE(w.Gpio().FindRelais(QStringLiteral("Green"))->groups, QStringList{"GR"});
    QCOMPARE(w.Gpio().FindRelais(QStringLiteral("Red"))->groups, QStringList{"GR"});
    auto stored = MainWindowFixture::StoredConf();
    QStringList keys;
    // Gathers all group and relay settings as "key=value", not just the expected ones. A leftover
    // such as the members of GA, or a second entry on an output, makes the comparison fail.
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        if (it.key().startsWith(QLatin1String("pls/")) || it.key().startsWith("relais/"))
            keys << it.key() + "=" + Text(it.value());
    }
    keys.sort();
    // Written in sorted order to match keys.sort(): "pls/grp/" comes before "pls/grp_list/"
    // because the slash sorts before the underscore.
    const QStringList after{"pls/cur_group/v_0=GR", "pls/grp/GR/spc_0=PS1.SPC",
                            "pls/grp_list/v_0=" + kAll, "pls/grp_list/v_1=GR",
                            "relais/relais_0/plsgroups/plsgrp_0=GR",
                            "relais/relais_1/plsgroups/plsgrp_0=GR"};
    QCOMPARE(keys, after);

    // A new group under the deleted one's name, ticked: nothing of GB's.
    f.ui.dialogs.enqueue([](QDialog *d) {
        EditorSteps(d, {"new GB", "tick GB"});
        d->accept();
        return d->result();
    });
    w.Form()->btnPlsGrp->click();
    QVERIFY(!CModalDriver::Failed());
    QCOMPARE(w.PlsCurrentGroups(), (QStringList{"GR", "GB"}));
    // GB is in use again but has no members, so it adds nothing to the samples loaded and 0.25
    // still finds no hit.
    QCOMPARE(w.PlsDetector().SampleList(), QStringList{"PS1.SPC"});
    QCOMPARE(Identified(w, 0.25f), QString());
    stored = MainWindowFixture::StoredConf();
    QVERIFY(!stored.contains(UserGroupSampleKey(QStringLiteral("GB"), 0)));
}

// Settings an older program left: GA renamed GR and GB deleted in the list
// only, both still current with their members. At the start neither counts:
// a group without a button could never be unticked.
void TestMainWindowRefs::currentGroupsOutsideTheListAtStart()
{
    MainWindowFixture f;
    WriteSample(QStringLiteral("PS1.SPC"), 0.5f);
    WriteSample(QStringLiteral("PP1.SPC"), 0.25f);
    // GA and GR share the member PS1.SPC, while PP1.SPC belongs to GB alone. PS1 must be found
    // through GR, and PP1 must not be found, which shows that GB is dropped although its members
    // are still stored.
    QVERIFY(f.StoreConf({{QStringLiteral("pls/grp_list/v_0"), kAll},
                         {QStringLiteral("pls/grp_list/v_1"), QStringLiteral("GR")},
                         {QStringLiteral("pls/cur_group/v_0"), QStringLiteral("GA")},
                         {QStringLiteral("pls/cur_group/v_1"), QStringLiteral("GB")},
                         {QStringLiteral("pls/cur_group/v_2"), QStringLiteral("GR")},
                         {UserGroupSampleKey(QStringLiteral("GA"), 0), QStringLiteral("PS1.SPC")},
                         {UserGroupSampleKey(QStringLiteral("GB"), 0), QStringLiteral("PP1.SPC")},
                         {UserGroupSampleKey(QStringLiteral("GR"), 0), QStringLiteral("PS1.SPC")}}));
    MainWindow &w = f.Make();
    QCOMPARE(w.PlsCurrentGroups(), QStringList{"GR"});
    QCOMPARE(w.PlsDetector().SampleList(), QStringList{"PS1.SPC"});
    QCOMPARE(Identified(w, 0.5f), QStringLiteral("PS1"));
    QCOMPARE(Identified(w, 0.25f), QString());
}

void TestMainWindowRefs::relayMaterialsPutToTheConfiguration_data()
{
    // Started with A, the assignments fit first and stop fitting on the switch. Started with B,
    // they fail to fit at the first load. The same state and the same single warning are expected
    // either way.
    QTest::addColumn<QString>("first"); // the configuration at start-up
    QTest::newRow("switched to B") << "A";
    QTest::newRow("started with B") << "B";
}

// "Green" holds PE (3), PP (7) and PA (11) as A numbers them, and -2. B
// numbers PE alike, gives 7 to PS and PP another id, and lacks PA: under B
// the output keeps PE by its id and -2, holds PP and PA and names them to
// the operator once. Back under A all four are in use, nothing more told.
void TestMainWindowRefs::relayMaterialsPutToTheConfiguration()
{
    QFETCH(QString, first);
    // Declared before the fixture, so it is destroyed after it: the configuration folders last as
    // long as the window that loaded them.
    QTemporaryDir local;
    QVERIFY(local.isValid());
    const QString netdir = local.filePath(QStringLiteral("configs"));
    QVERIFY(WriteConfiguration(netdir + "/A", {"PE=3", "PP=7", "PA=11"}));
    QVERIFY(WriteConfiguration(netdir + "/B", {"PE=3", "PS=7", "PP=9"}));
    MainWindowFixture f;
    QVERIFY(f.SetInitValues({{QStringLiteral("netdir"), netdir},
                             {QStringLiteral("relais/relais_0/name"), QStringLiteral("Green")}}));
    QVariantMap conf{{QStringLiteral("last_device"), first}};
    // Each entry is "id=name" as stored for the output. The pseudo-material -2 has nothing after
    // the "=", so its id is stored without a name.
    const QStringList assigned{"3=PE", "7=PP", "11=PA", "-2="};
    // The index j is the position on the output, and id and name share it: for j = 1 the id key
    // gets 7 and the name key gets PP. The stored name is what tells that 7 no longer means the
    // same material under B.
    for (unsigned j = 0; j < unsigned(assigned.size()); ++j) {
        conf.insert(RelayMaterialKey(0, j), assigned[int(j)].section('=', 0, 0).toInt());
        if (!assigned[int(j)].endsWith('='))
            conf.insert(CBeagleGpio::RelayMaterialNameKey(0, j), assigned[int(j)].section('=', 1));
    }
    QVERIFY(f.StoreConf(conf));
    MainWindow &w = f.Make();
    // Looks the output up anew at each call, so the checks after a change of configuration see the
    // current list.
    const auto inUse = [&w] { return w.Gpio().FindRelais(QStringLiteral("Green"))->materials; };
    const QString heldText = QStringLiteral(
        "These stored LED/relay assignments name materials that the loaded configuration "
        "numbers otherwise, so they are not in use: ");
    // Collects the warnings of this one kind and ignores other messages. The kind, the title and
    // the list after the fixed words are joined, so one comparison covers them all, and a repeated
    // warning shows up as a second entry.
    const auto told = [&f, &heldText] {
        QStringList texts;
        for (const ScriptedUi::Question &q : qAsConst(f.ui.questions)) {
            if (q.text.startsWith(heldText))
                texts << q.kind + '|' + q.title + '|' + q.text.mid(heldText.size());
        }
        return texts;
    };
    // PP is held because 7 means PS under B, and PA because B has no such material.
    const QStringList heldUnderB{"warning|WQM|Green: PP, Green: PA"};
    QComboBox *combo = w.DeviceConfigCombo();
    if (first == QLatin1String("A")) {
        QCOMPARE(w.DeviceConfigFolder(), netdir + "/A");
        QCOMPARE(inUse(), (QList<int>{3, 7, 11, -2}));
        QCOMPARE(told(), QStringList());
        // The switch goes through the combo box, as an operator would do it. When B is the
        // configuration at start-up it is loaded already, so this branch is skipped.
        combo->setCurrentIndex(combo->findText(QStringLiteral("B")));
    }
    QCOMPARE(w.DeviceConfigFolder(), netdir + "/B");
    // The id 9, which B gives to PP, must not appear: an assignment is held back and not
    // renumbered.
    QCOMPARE(inUse(), (QList<int>{3, -2}));
    QCOMPARE(told(), heldUnderB);

    combo->setCurrentIndex(combo->findText(QStringLiteral("A")));
    QCOMPARE(w.DeviceConfigFolder(), netdir + "/A");
    // The same four ids as at first but in another order: the held ones are put back behind those
    // that stayed in use, so 7 and 11 now follow -2.
    QCOMPARE(inUse(), (QList<int>{3, -2, 7, 11}));
    QCOMPARE(told(), heldUnderB);
}

void TestMainWindowRefs::deleteSamplesChooser()
{
    MainWindowFixture f;
    WriteSample(QStringLiteral("a.SPC"), 0.5f);
    WriteSample(QStringLiteral("b.SPC"), 0.25f);
    MainWindow &w = f.Make();
    QString title;
    // Starts as true, so the check below fails if the handler never runs, instead of passing on an
    // untouched variable.
    bool deleteShown = true;
    f.ui.dialogs.enqueue([&](QDialog *d) {
        auto *chooser = static_cast<CFileOpenDlg *>(d);
        title = chooser->TitleLabel()->text();
        // isHidden() tells whether the button itself was hidden. It holds even while the dialog
        // isn't on the screen, when isVisible() would be false for the other buttons too.
        deleteShown = !d->findChild<QPushButton *>(QStringLiteral("btnDelete"))->isHidden();
        chooser->FileButtons().at(1)->click();
        // The click on OK has to end the dialog itself; the handler doesn't accept it and passes
        // on whatever result that leaves.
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

void TestMainWindowRefs::deviceCommandsWaitForTheRun_data()
{
    // The kinds are the boxes expected in order, and they also decide which answers the test
    // queues. For "begins", 0 is the first box or chooser after the trigger and 1 the second.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("busy"); // "run": the device measures; "batch": between jobs;
                                       // "other": another device answers instead
    QTest::addColumn<int>("begins");   // the run begins at this box or chooser; -1: before
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QString>("last"); // the text of the last box
    const QString send = QStringLiteral("sending the network data to the device");
    const QString upload = QStringLiteral("uploading spectra to the device");
    const QString clear = QStringLiteral("removing the spectra from the device");
    const QString running = QStringLiteral("A measurement is running: stop it before %1.");
    const QString batch = QStringLiteral("A batch is running: end it before %1.");
    QTest::newRow("send, measuring") << "actionSend_to_Device"
                                     << "run" << -1 << QStringList{"warning"} << running.arg(send);
    QTest::newRow("send, run begun at the question")
        << "actionSend_to_Device"
        << "run" << 0 << QStringList{"warning", "warning"} << running.arg(send);
    QTest::newRow("send, batch") << "actionSend_to_Device"
                                 << "batch" << -1 << QStringList{"warning"} << batch.arg(send);
    QTest::newRow("upload, measuring")
        << "actionUpload_spectra_to_device"
        << "run" << -1 << QStringList{"warning"} << running.arg(upload);
    QTest::newRow("upload, run begun in the chooser")
        << "actionUpload_spectra_to_device"
        << "run" << 0 << QStringList{"openmany", "warning"} << running.arg(upload);
    QTest::newRow("upload, batch") << "actionUpload_spectra_to_device"
                                   << "batch" << -1 << QStringList{"warning"} << batch.arg(upload);
    QTest::newRow("clear, measuring")
        << "actionClear_all_spectra_on_device"
        << "run" << -1 << QStringList{"warning"} << running.arg(clear);
    QTest::newRow("clear, run begun at the first question")
        << "actionClear_all_spectra_on_device"
        << "run" << 0 << QStringList{"warning", "warning"} << running.arg(clear);
    // Removing spectra asks twice, so the state must be checked again after each answer. Here both
    // questions get a Yes and the third box is the refusal.
    QTest::newRow("clear, run begun at the second question")
        << "actionClear_all_spectra_on_device"
        << "run" << 1 << QStringList{"warning", "warning", "warning"} << running.arg(clear);
    QTest::newRow("clear, batch") << "actionClear_all_spectra_on_device"
                                  << "batch" << -1 << QStringList{"warning"} << batch.arg(clear);
    // Yes was about the device connected when asked: another one that
    // answers meanwhile gets nothing.
    const QString other = QStringLiteral(
        "The link to the device was lost or another device answered while the question was "
        "open: nothing was sent to a device. Please try again.");
    QTest::newRow("send, another device at the question")
        << "actionSend_to_Device"
        << "other" << 0 << QStringList{"warning", "warning"} << other;
    QTest::newRow("upload, another device in the chooser")
        << "actionUpload_spectra_to_device"
        << "other" << 0 << QStringList{"openmany", "warning"} << other;
    QTest::newRow("clear, another device at the second question")
        << "actionClear_all_spectra_on_device"
        << "other" << 1 << QStringList{"warning", "warning", "warning"} << other;
    // Only reads from the device: goes on (the transfer, cancelled here,
    // fails).
    QTest::newRow("download, measuring")
        << "actionDownload_specta_from_device"
        << "run" << -1 << QStringList{"folder", "dialog", "warning"}
        << "User Spectra download failed!";
}

// Sending the nets, uploading and removing user spectra change what the
// device holds: refused with words while it measures or a batch runs, also
// when the run begins while the command asks or lets choose, and the
// transfer window that would carry the change never opens.
void TestMainWindowRefs::deviceCommandsWaitForTheRun()
{
    QFETCH(QString, action);
    QFETCH(QString, busy);
    QFETCH(int, begins);
    QFETCH(QStringList, kinds);
    QFETCH(QString, last);
    QTemporaryDir local;
    QVERIFY(local.isValid());
    const QString netdir = local.filePath(QStringLiteral("configs"));
    const QString definition =
        netfixture::Write(flakesscan::Definition(), netdir + QStringLiteral("/A"));
    QVERIFY(!definition.isEmpty());
    const QString sample = local.filePath(QStringLiteral("s.SPC"));
    // The upload needs a file it can be given to choose, and a copy of the definition will do: in
    // each of the upload rows the command ends before a transfer window opens.
    QVERIFY(QFile::copy(definition, sample));
    CMeasureSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    MainWindowFixture &f = *site.f;
    QVERIFY(f.SetInitValues({{QStringLiteral("netdir"), netdir}}));
    MainWindow &w = f.Make();
    // The link must stand before the command is triggered, or the refusal could be about a missing
    // device and not about the run.
    QVERIFY(linkedwindow::WaitLinked(w, site.frames));
    // A configuration may or may not be loaded at start-up; the check that follows makes sure that
    // it is A in either case.
    if (w.DeviceConfigFolder().isEmpty())
        w.DeviceConfigCombo()->setCurrentIndex(1);
    QCOMPARE(w.DeviceConfigFolder(), netdir + QStringLiteral("/A"));
    // Rows with begins at 0 or 1 take neither branch: nothing is busy when the command starts, and
    // the change comes from the hook set below.
    if (busy == QLatin1String("batch")) {
        QVERIFY(linkedwindow::WriteOneJobBatch(local.filePath(QStringLiteral("results"))));
        w.StartBatch(QStringLiteral("Run"), false);
        QVERIFY(w.BatchRunning());
    } else if (begins < 0) {
        QVERIFY(DeviceBeginsRun(site));
    }
    // Boxes shown while the site was being set up are left out of the comparison.
    const int askedBefore = f.ui.questions.size();

    // Yes to every question, a file or folder to every chooser, Ok to the
    // last box; the transfer window is cancelled.
    for (int i = 0; i < kinds.size(); ++i) {
        // The last warning is the one that only informs, so it gets Ok; those before it are
        // questions and get Yes. For three warnings the queue is Yes, Yes, Ok.
        if (kinds[i] == QLatin1String("warning"))
            f.ui.buttons.enqueue(i + 1 == kinds.size() ? QMessageBox::Ok : QMessageBox::Yes);
        else if (kinds[i] == QLatin1String("folder"))
            f.ui.files.enqueue({local.path()});
        else if (kinds[i] == QLatin1String("openmany"))
            f.ui.files.enqueue({sample});
    }
    int transfers = 0;
    // Queued in all rows, also where no transfer window is expected. If one opens against the
    // rule, it is counted and cancelled, and the count fails the test.
    f.ui.dialogs.enqueue([&](QDialog *d) {
        ++transfers;
        d->reject();
        return d->result();
    });
    bool begun = begins < 0;
    // What happens while a box is open. For "other", a status package is handed to the window as
    // if the second device had sent it, and "begun" tells whether the link now has that device as
    // its peer. Otherwise the device starts a run.
    const auto beginRun = [&] {
        if (busy != QLatin1String("other")) {
            begun = DeviceBeginsRun(site);
            return;
        }
        w.ProcessPackage(DevicePackage::StatusPackage(true), CLinkEndpoints::Current().secondDevice,
                         true);
        begun = w.Link().Peer() == CLinkEndpoints::Current().secondDevice;
    };
    // The hook is used up by the box that calls it. For begins = 1 the first box merely puts
    // beginRun in place, and the second box then runs it.
    if (begins == 0)
        f.ui.whileAsked = beginRun;
    else if (begins == 1)
        f.ui.whileAsked = [&] { f.ui.whileAsked = beginRun; };

    QByteArrayList sent;
    // Collect() triggers the command and gathers the frames sent over the link meanwhile; the list
    // must come out empty, even for the download, whose window is cancelled before anything is
    // asked of the device.
    QVERIFY(site.Collect([&] { w.findChild<QAction *>(action)->trigger(); }, &sent));

    QVERIFY(begun);
    // An empty hook means that the box it was meant for did appear; otherwise the row would pass
    // without its change ever happening.
    QVERIFY(!f.ui.whileAsked);
    QStringList asked;
    for (const ScriptedUi::Question &q : f.ui.questions.mid(askedBefore))
        asked << q.kind;
    QCOMPARE(asked, kinds);
    QCOMPARE(f.ui.Unanswered(), 0);
    const ScriptedUi::Question &told = f.ui.questions.last();
    QCOMPARE(told.text, last);
    QCOMPARE(told.buttons, int(QMessageBox::Ok));
    // Only the download row expects a dialog, so this one flag separates the allowed command from
    // the refused ones. Its last box is the failure message, which has no title.
    const bool allowed = kinds.contains(QStringLiteral("dialog"));
    QCOMPARE(told.title, allowed ? QString() : QStringLiteral("WQM"));
    // Nothing went to the device: no transfer, nothing on the link.
    QCOMPARE(transfers, allowed ? 1 : 0);
    QCOMPARE(sent, QByteArrayList());
    // The run or the batch goes on.
    if (busy != QLatin1String("other"))
        QVERIFY(busy == QLatin1String("batch") ? w.BatchRunning() : w.MeasuringOnDevice());
}

void TestMainWindowRefs::sampleDialogsCheckAgain_data()
{
    // The control is named by its object name, once an action and twice a button; "doing" is the
    // phrase that the refusal must contain.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("doing");
    QTest::addColumn<bool>("accept"); // false: the editor is cancelled
    QTest::newRow("sample chooser") << "actionDelete_PLS_Samples"
                                    << "deleting user samples" << true;
    QTest::newRow("group editor") << "btnPlsGrp"
                                  << "changing the sample groups" << true;
    QTest::newRow("group editor cancelled") << "btnPlsGrp"
                                            << "changing the sample groups" << false;
}

// A run the device begins while the chooser or the group editor is open
// keeps the samples and groups it began with: the choice is refused with
// words once the dialog closes, and the settings file with the members of
// the groups stays as it was, also after a Cancel, which is not refused.
void TestMainWindowRefs::sampleDialogsCheckAgain()
{
    QFETCH(QString, control);
    QFETCH(QString, doing);
    QFETCH(bool, accept);
    const QString dev = QStringLiteral("Dev 1");
    // Two samples, with "Dev 1" holding only a.SPC. That leaves the editor something to change, as
    // the handler tries to swap the member for b.SPC.
    WriteSample(QStringLiteral("a.SPC"), 0.5f);
    WriteSample(QStringLiteral("b.SPC"), 0.25f);
    CMeasureSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    MainWindowFixture &f = *site.f;
    QVERIFY(f.StoreConf({{QStringLiteral("pls/cur_group/v_0"), kAll},
                         {QStringLiteral("pls/grp_list/v_0"), kAll},
                         {QStringLiteral("pls/grp_list/v_1"), dev},
                         {UserGroupSampleKey(dev, 0), QStringLiteral("a.SPC")}}));
    MainWindow &w = f.Make();
    QVERIFY(linkedwindow::WaitLinked(w, site.frames));
    // Samples, groups and files are recorded after the window has started, so anything it writes
    // at start-up does not count as a change.
    const QStringList samples = w.PlsDetector().SampleList();
    const QStringList groups = w.PlsCurrentGroups();
    const QMap<QString, QByteArray> files = ConfFiles();
    QVERIFY(files.contains(QStringLiteral("conf.xml")));
    const int asked = f.ui.questions.size();
    bool begun = false;
    // One handler serves both dialogs, told apart by qobject_cast, which gives null for the
    // editor. The run begins first, while the dialog is already open, so the check made before
    // opening it has passed.
    f.ui.dialogs.enqueue([&](QDialog *d) {
        begun = DeviceBeginsRun(site);
        if (auto *chooser = qobject_cast<CFileOpenDlg *>(d)) {
            chooser->FileButtons().at(1)->click();
            d->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
            return d->result();
        }
        // The editor: other members for "Dev 1", no group in use any more.
        d->findChild<QPushButton *>(QStringLiteral("btnSlct"))->click();
        static_cast<CEditPlsGroupsDlg *>(d)->GroupButtons().at(1)->click();
        // Unticks whatever is still checked, so an accepted editor would hand over an empty
        // selection. If the window took it, the comparison of the current groups would fail.
        for (QPushButton *b : d->findChildren<QPushButton *>()) {
            if (b->isCheckable() && b->isChecked())
                b->click();
        }
        accept ? d->accept() : d->reject();
        return d->result();
    });
    if (control == QLatin1String("btnPlsGrp")) {
        // Ends with b.SPC alone checked by clicking just the buttons whose state is wrong: a.SPC,
        // if checked, is clicked off and b.SPC, if unchecked, is clicked on.
        f.ui.dialogs.enqueue([&](QDialog *d) { // the members of "Dev 1"
            for (QPushButton *b : static_cast<CFileOpenDlg *>(d)->FileButtons()) {
                const bool wanted = b->property("filename").toString() == QLatin1String("b.SPC");
                if (!b->isHidden() && b->isChecked() != wanted)
                    b->click();
            }
            d->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
            return d->result();
        });
    }
    // No answer is queued for the Cancel row, since no box may appear there; for the others one Ok
    // is queued, and it must be used up.
    if (accept)
        f.ui.buttons.enqueue(QMessageBox::Ok);

    linkedwindow::Fire(w, control, -1);

    QVERIFY(begun);
    QStringList warnings;
    // Other kinds, such as the dialogs themselves, become empty strings and are taken out again,
    // so only the warnings are compared.
    for (const ScriptedUi::Question &q : f.ui.questions.mid(asked))
        warnings << (q.kind == QLatin1String("warning") ? q.text : QString());
    warnings.removeAll(QString());
    const QString refusal = QStringLiteral("A measurement is running: stop it before %1.");
    QCOMPARE(warnings, accept ? QStringList{refusal.arg(doing)} : QStringList());
    QCOMPARE(f.ui.Unanswered(), 0);
    QCOMPARE(f.ui.dialogs.size(), 0);
    QCOMPARE(w.PlsDetector().SampleList(), samples);
    QCOMPARE(w.PlsCurrentGroups(), groups);
    // Compared byte for byte, so even a rewrite that changes the content of a backup or checksum
    // file is noticed, and not just a changed setting.
    QCOMPARE(ConfFiles(), files);
    QVERIFY(w.MeasuringOnDevice());
}

void TestMainWindowRefs::relayGroupsWaitForTheRun_data()
{
    // The row "none" shows what the same clicks do when nothing stops them; without it, the empty
    // results of the other rows could come from clicks that have no effect.
    QTest::addColumn<QString>("run"); // "none", "before" the menu, "while" the editor is open
    QTest::newRow("no run") << "none";
    QTest::newRow("run going before") << "before";
    QTest::newRow("run begins while open") << "while";
}

// The LED/relay menu's way into the group editor is checked like the
// window's own: no editor while a run counts, nothing taken from one begun
// while it was open. It has no member editing: a press in member mode
// chooses the group for the output.
void TestMainWindowRefs::relayGroupsWaitForTheRun()
{
    QFETCH(QString, run);
    const QString dev = QStringLiteral("Dev 1");
    WriteSample(QStringLiteral("a.SPC"), 0.5f);
    WriteSample(QStringLiteral("b.SPC"), 0.25f);
    CMeasureSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    MainWindowFixture &f = *site.f;
    // One output with a name is enough for the dialog to have a button at index 0; the count is
    // checked before that index is used.
    QVERIFY(f.SetInitValues({{QStringLiteral("relais/relais_0/name"), QStringLiteral("Green")}}));
    QVERIFY(f.StoreConf({{QStringLiteral("pls/cur_group/v_0"), kAll},
                         {QStringLiteral("pls/grp_list/v_0"), kAll},
                         {QStringLiteral("pls/grp_list/v_1"), dev},
                         {UserGroupSampleKey(dev, 0), QStringLiteral("a.SPC")}}));
    MainWindow &w = f.Make();
    QVERIFY(linkedwindow::WaitLinked(w, site.frames));
    QCOMPARE(w.Gpio().RelaisCount(), 1);
    const QStringList samples = w.PlsDetector().SampleList();
    const QStringList groups = w.PlsCurrentGroups();
    bool begun = false;
    // The assignment inside the check is intended: it records the start for the comparison after
    // the trigger and stops the test if the device did not begin its run.
    if (run == QLatin1String("before"))
        QVERIFY(begun = DeviceBeginsRun(site));
    const int asked = f.ui.questions.size();
    // The LED/relay dialog still opens while a run is going: its button for the output leads on to
    // the group editor, and that is the step which is refused.
    f.ui.dialogs.enqueue([&](QDialog *d) {
        auto *led = static_cast<CEditLedRelayDlg *>(d);
        led->Form()->btnPlsNet->click();
        led->RelaisButtons().at(0)->click();
        d->accept();
        return d->result();
    });
    f.ui.dialogs.enqueue([&](QDialog *d) { // the group editor
        if (run == QLatin1String("while"))
            begun = DeviceBeginsRun(site);
        // The same button and press open a member chooser when the editor is entered from the
        // window. Here no chooser is queued, and the members of "Dev 1" are checked below to be
        // unchanged.
        d->findChild<QPushButton *>(QStringLiteral("btnSlct"))->click();
        static_cast<CEditPlsGroupsDlg *>(d)->GroupButtons().at(1)->click();
        d->accept();
        return d->result();
    });
    if (run != QLatin1String("none"))
        f.ui.buttons.enqueue(QMessageBox::Ok);

    w.Form()->actionSetLedRelay->trigger();

    QCOMPARE(begun, run != QLatin1String("none"));
    QStringList shown;
    // Warnings are noted by their text and dialogs by their title, in the order they appeared, so
    // the comparison also proves that the refusal comes after the dialogs.
    for (const ScriptedUi::Question &q : f.ui.questions.mid(asked))
        shown << q.kind + QLatin1Char(' ') + (q.kind == QLatin1String("warning") ? q.text : q.title);
    // With no run both dialogs appear and no warning. With a run going before, the first dialog is
    // followed by the refusal. With a run begun while the editor is open, both dialogs come first
    // and then the refusal.
    QStringList expected{QStringLiteral("dialog CEditLedRelayDlg")};
    if (run != QLatin1String("before"))
        expected << QStringLiteral("dialog CEditPlsGroupsDlg");
    if (run != QLatin1String("none"))
        expected << QStringLiteral("warning A measurement is running: stop it before changing "
                                   "the sample groups.");
    QCOMPARE(shown, expected);
    QCOMPARE(f.ui.Unanswered(), 0);
    // In the row "before" the editor's handler is left over, because the editor must not open.
    // Unanswered() does not count it, so the queue is checked separately and then emptied.
    QCOMPARE(f.ui.dialogs.size(), run == QLatin1String("before") ? 1 : 0);
    f.ui.dialogs.clear();
    // The group reaches the output only if no run interfered; in both other rows Green must have
    // no group at all, though the editor was accepted in one of them.
    const QStringList chosen = run == QLatin1String("none") ? QStringList{dev} : QStringList();
    QCOMPARE(w.Gpio().FindRelais(QStringLiteral("Green"))->groups, chosen);
    // The groups in use and their members are as they were.
    QCOMPARE(w.PlsDetector().SampleList(), samples);
    QCOMPARE(w.PlsCurrentGroups(), groups);
    const auto stored = MainWindowFixture::StoredConf();
    QCOMPARE(Text(stored.value(UserGroupSampleKey(dev, 0))), QStringLiteral("a.SPC"));
    QVERIFY(!stored.contains(UserGroupSampleKey(dev, 1)));
    // With nothing chosen both sides are empty: value(0) of an empty list gives an empty string,
    // and so does Text() for a key that isn't stored.
    QCOMPARE(Text(stored.value(RelayUserGroupKey(0, 0))), chosen.value(0));
}

#include "tst_mainwindowrefs.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowRefs)
