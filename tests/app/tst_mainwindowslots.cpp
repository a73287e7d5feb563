// The window's spectrum slots: how they are built, which slot is selected
// or receives the next spectrum, clearing, the average and the context menu.
#include "app/slotrules.h"
#include "core/numeric.h"
#include "dialogs/specframe.h"
#include "link/devicepackage.h"
#include "tests/app/mainwindowfixture.h"
#include "tests/support/testutil.h"
#include "tests/support/widgets/modaldriver.h"
#include "ui_mainwindow.h"

#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <limits>

namespace ZERAK_TEST_UNIT {

namespace {

// Puts a spectrum with every raw value at raw into the slot, in use.
void Fill(CSpectrum *s, unsigned int raw)
{
    for (int i = 0; i < s->PixelCount(); ++i) {
        s->raw.Set(i, raw);
        s->normalized.Set(i, 0.25f);
    }
    s->visible = true;
}

// The settings a test writes (the folder saved to, circular mode) go with
// it: the data folder is emptied again at its end.
struct SDataDirCleared
{
    ~SDataDirCleared() { MainWindowFixture::ClearDataDir(); }
};

QAbstractButton *Button(CSpectrum *s)
{
    return qobject_cast<QAbstractButton *>(s->slotButton);
}

// The checked slot buttons' "spec" names.
QStringList CheckedSlots(MainWindow &w)
{
    QStringList names;
    for (CSpectrum *s : w.SlotList()) {
        if (Button(s)->isChecked())
            names << s->slotName;
    }
    return names;
}

QStringList Entries(QMenu &menu)
{
    QStringList texts;
    for (QAction *a : menu.actions())
        texts << (a->isSeparator() ? QStringLiteral("--") : a->text());
    return texts;
}

} // namespace

class TestMainWindowSlots : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void framesInSlotOrder();
    void iconsInSuccessiveWindows();
    void slotCount_data();
    void slotCount();
    void spectrumModeTakesLiveIntoFirstSlot();
    void copiesTakeTheSourceWhole_data();
    void copiesTakeTheSourceWhole();
    void otherValuesUnnameASavedSlot_data();
    void otherValuesUnnameASavedSlot();
    void deviceSpectrumIsNoFile();
    void targetSpectrum_data();
    void targetSpectrum();
    void pendingTarget();
    void selectedSlotNumber();
    void highlightChecksOneButton();
    void deleteLast();
    void average();
    void contextMenu();
    void clearSlot();
    void clearAll_data();
    void clearAll();
    void clearedAverageIsSwitchedOff_data();
    void clearedAverageIsSwitchedOff();
};

void TestMainWindowSlots::layout_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("pen");
    QTest::newRow("0") << 0 << "SPC_0" << "1" << 0 << int(Qt::SolidLine);
    QTest::newRow("15") << 15 << "SPC_15" << "16" << 15 << int(Qt::SolidLine);
    QTest::newRow("16") << 16 << "SPC_16" << "17" << 0 << int(Qt::DashLine);
    QTest::newRow("33") << 33 << "SPC_33" << "34" << 1 << int(Qt::DotLine);
    QTest::newRow("48") << 48 << "SPC_48" << "49" << 0 << int(Qt::DashDotLine);
    QTest::newRow("79") << 79 << "SPC_79" << "80" << 15 << int(Qt::DashDotDotLine);
}

// Without "spec_slots" there are 80 slots named from 0, captioned from 1.
void TestMainWindowSlots::layout()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, pen);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QCOMPARE(w.SlotList().size(), 80);

    CSpectrum *s = w.SlotList()[index];
    QCOMPARE(s->slotName, name);
    QFETCH(int, color);
    QCOMPARE(s->color, SpectrumColor(color));
    QCOMPARE(s->penStyle, pen);
    QVERIFY(!s->visible);
    QCOMPARE(s->PixelCount(), w.Conf().PixelCount());
    QCOMPARE(w.FindSlotByName(name), s);
    QVERIFY(std::find(w.Conf().begin(), w.Conf().end(), s) != w.Conf().end());

    auto *frame = w.Form()->specListlArea->findChild<QSpecFrame *>(
        QStringLiteral("specFrame_%1").arg(index));
    QVERIFY(frame);
    auto *button = qobject_cast<CSpecBtn *>(s->slotButton);
    QVERIFY(button);
    QCOMPARE(button->parentWidget(), frame);
    QCOMPARE(button->objectName(), QStringLiteral("_specbtn_%1").arg(index));
    QCOMPARE(button->property("deftxt").toString(), caption);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->color, s->color);
    QCOMPARE(int(button->penStyle), pen);
    QCOMPARE(w.SlotButtons().Button(name), button);
    for (QAbstractButton *b : frame->findChildren<QAbstractButton *>())
        QCOMPARE(b->property("spec").toString(), name);
    QCOMPARE(frame->findChildren<QAbstractButton *>().size(), 4);
}

// The frames stand in the list in slot order and every slot has its own
// name, caption and button.
void TestMainWindowSlots::framesInSlotOrder()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QLayout *layout = w.Form()->specListlArea->layout();
    QSet<QString> names, captions;
    QSet<QWidget *> buttons;
    int frames = 0;
    for (int i = 0; i < layout->count(); ++i) {
        auto *frame = qobject_cast<QSpecFrame *>(layout->itemAt(i)->widget());
        if (!frame)
            continue;
        CSpectrum *s = w.SlotList().value(frames);
        QVERIFY(s);
        QCOMPARE(frame->objectName(), QStringLiteral("specFrame_%1").arg(frames));
        QCOMPARE(s->slotButton->parentWidget(), frame);
        names << s->slotName;
        captions << s->slotButton->property("deftxt").toString();
        buttons << s->slotButton;
        ++frames;
    }
    QCOMPARE(frames, 80);
    QCOMPARE(names.size(), 80);
    QCOMPARE(captions.size(), 80);
    QCOMPARE(buttons.size(), 80);
}

// Every frame shows the clear, load and save pictures and the start button
// its two, in the first window and in the next one the application builds
// after the first has gone: the forms share the pictures they load.
void TestMainWindowSlots::iconsInSuccessiveWindows()
{
    auto image = [](const QIcon &icon, QIcon::State state = QIcon::Off) {
        return icon.pixmap(14, 14, QIcon::Normal, state).toImage();
    };
    const QImage del = image(QIcon(QStringLiteral(":/img/delete")));
    const QImage open = image(QIcon(QStringLiteral(":/img/open")));
    const QImage save = image(QIcon(QStringLiteral(":/img/save")));
    const QImage play = image(QIcon(QStringLiteral(":/img/play")));
    const QImage pause = image(QIcon(QStringLiteral(":/img/pause")));
    QVERIFY(!del.isNull() && !open.isNull() && !save.isNull() && play != pause);
    for (int round = 0; round < 2; ++round) {
        MainWindowFixture f;
        MainWindow &w = f.Make();
        const QList<QSpecFrame *> frames = w.findChildren<QSpecFrame *>();
        QCOMPARE(frames.size(), 80);
        for (QSpecFrame *frame : frames) {
            auto icon = [frame](const char *name) {
                return frame->findChild<QToolButton *>(QLatin1String(name))->icon();
            };
            QCOMPARE(image(icon("btnDelete")), del);
            QCOMPARE(image(icon("btnOpen")), open);
            QCOMPARE(image(icon("btnSave")), save);
        }
        const QIcon start = w.Form()->btnStart->icon();
        QCOMPARE(image(start), play);
        QCOMPARE(image(start, QIcon::On), pause);
    }
}

void TestMainWindowSlots::slotCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("built");
    QTest::newRow("three") << 3 << 3;
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("negative") << -2 << 0;
    // As many 25-pixel frames as 32767 pixels hold.
    QTest::newRow("more than the list can show") << 5000 << 1310;
    QTest::newRow("largest int") << std::numeric_limits<int>::max() << 1310;
}

// A slot count of 0 or less means no slots: the live spectrum receives in
// spectrum mode and nothing indexes a slot. A count beyond what the slot
// list can show builds the slots it can show.
void TestMainWindowSlots::slotCount()
{
    QFETCH(int, count);
    QFETCH(int, built);
    MainWindowFixture f;
    QVERIFY(f.SetInitValues(QVariantMap{{QStringLiteral("spec_slots"), count}}));
    MainWindow &w = f.Make();
    QCOMPARE(w.SlotList().size(), built);
    QCOMPARE(w.Form()->specListlArea->findChildren<QSpecFrame *>().size(), built);
    QVERIFY(w.Form()->specListlArea->layout()->minimumSize().height()
            <= CSlotLayout::kMaxListHeight);
    w.SetMode(1);
    if (count > 0) {
        QCOMPARE(w.TargetSpectrum(true), w.SlotList().first());
        QCOMPARE(w.SelectedSlotNumber(), 1);
        return;
    }
    QCOMPARE(w.TargetSpectrum(true), w.LiveSpectrum());
    QCOMPARE(w.SelectedSlotNumber(), -1);
    QCOMPARE(w.FirstFreeSlotNumber(), 1);
    QCOMPARE(w.SelectedSpectrum(true, true), nullptr);
    w.on_actionDel_Last_Copied_Spec_triggered();
    w.on_btnAvg_clicked(true);
    QVERIFY(w.AverageSpectrum().visible);
}

// Entering the spectrum mode puts the live spectrum into the first slot,
// which keeps its name.
void TestMainWindowSlots::spectrumModeTakesLiveIntoFirstSlot()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    Fill(w.LiveSpectrum(), 77);
    w.SetMode(1);
    CSpectrum *first = w.SlotList().first();
    QCOMPARE(*first->raw.At(0), 77u);
    QCOMPARE(first->slotName, QStringLiteral("SPC_0"));
    QVERIFY(first->visible);
    QVERIFY(!w.SlotList()[1]->visible);
}

void TestMainWindowSlots::copiesTakeTheSourceWhole_data()
{
    QTest::addColumn<bool>("intoSlot");
    QTest::newRow("spectrum mode: the live spectrum into a 1-pixel slot") << true;
    QTest::newRow("live view: a 1-pixel slot into the live spectrum") << false;
}

// A copy between spectra of different counts takes the source's count and
// every value: nothing is cut off, no curve is part one, part the other.
void TestMainWindowSlots::copiesTakeTheSourceWhole()
{
    QFETCH(bool, intoSlot);
    SDataDirCleared dataDir;
    QVERIFY(MainWindowFixture::ClearDataDir());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + QLatin1Char('/');
    QVERIFY(testutil::WriteFile(folder + QStringLiteral("onepix.SPC"), "5000\t0.750000\n"));
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.on_actionGet_Online_Spectrum_triggered(true);
    CSpectrum *live = w.LiveSpectrum();
    QCOMPARE(live->PixelCount(), 32);
    for (int i = 0; i < 32; ++i) {
        live->raw.Set(i, 100u + unsigned(i));
        live->normalized.Set(i, float(i) / 31.0f);
    }
    if (intoSlot) {
        CSpectrum *first = w.SlotList().first();
        w.LoadFilesIntoSlots(first, folder, {QStringLiteral("onepix")}, false, 0);
        QCOMPARE(first->PixelCount(), 1);
        w.SetMode(1);
        QCOMPARE(first->PixelCount(), 32);
        for (int i = 0; i < 32; ++i) {
            QCOMPARE(*first->raw.At(i), 100u + unsigned(i));
            QCOMPARE(*first->normalized.At(i), float(i) / 31.0f);
        }
        // Saved, it has all 32 lines.
        const QString file = folder + QStringLiteral("copy.SPC");
        f.ui.files.enqueue({file});
        CModalDriver::WhenModal([](QWidget *d) { CModalDriver::Key(d, Qt::Key_Escape); });
        QVERIFY(w.SaveSlotSpectrum(first, QString()));
        const QByteArray saved = testutil::ReadFile(file);
        QCOMPARE(saved.count('\n'), 32);
        QVERIFY(saved.startsWith("100\t0.000000\n101\t0.032258\n"));
        QVERIFY(saved.endsWith("131\t1.000000\n"));
        return;
    }
    w.SetMode(1);
    CSpectrum *slot = w.SlotList()[1];
    w.LoadFilesIntoSlots(slot, folder, {QStringLiteral("onepix")}, false, 0);
    w.HighlightSpectrum(slot, true, false);
    QCOMPARE(w.SelectedSpectrum(), slot);
    w.SetMode(0);
    QCOMPARE(live->PixelCount(), 1);
    QCOMPARE(*live->raw.At(0), 5000u);
    QCOMPARE(*live->normalized.At(0), 0.75f);
    // The device's next spectrum comes whole into it again.
    CSpectrum next;
    Fill(&next, 90);
    w.ProcessPackage(DevicePackage::SpectrumPackage(VSK_SPEC_LIVE, SpectrumPosition(), next),
                     QHostAddress(QStringLiteral("127.0.0.5")), false);
    QCOMPARE(live->PixelCount(), 32);
    QCOMPARE(*live->raw.At(31), 90u);
}

void TestMainWindowSlots::otherValuesUnnameASavedSlot_data()
{
    QTest::addColumn<QString>("by");
    QTest::newRow("entering spectrum mode") << "mode";
    QTest::newRow("the live spectrum stored, circular") << "store";
    QTest::newRow("a run's start, then a circular fill") << "run";
}

// A slot saved to a file that then takes other values (the live spectrum,
// a run) is no longer that file: it shows no name, and its save does not
// propose the file, which the operator would replace with the new values.
void TestMainWindowSlots::otherValuesUnnameASavedSlot()
{
    QFETCH(QString, by);
    SDataDirCleared dataDir;
    QVERIFY(MainWindowFixture::ClearDataDir());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.SetMode(1);
    CSpectrum *s = w.SlotList()[by == QLatin1String("run") ? 3 : 0];
    Fill(s, 40);
    f.ui.files.enqueue({dir.filePath(QStringLiteral("keep1.SPC"))});
    QString message;
    CModalDriver::WhenModal([&message](QWidget *d) {
        message = d->findChild<QLabel *>(QStringLiteral("lblMessage"))->text();
        CModalDriver::Key(d, Qt::Key_Escape);
    });
    QVERIFY(w.SaveSlotSpectrum(s, QString()));
    QVERIFY(CModalDriver::ActionRan());
    QCOMPARE(message, QStringLiteral("User-Sample saved:\nkeep1.SPC"));
    QCOMPARE(s->name, QStringLiteral("keep1"));
    QVERIFY2(Button(s)->text().contains(QLatin1String("keep1")), qPrintable(Button(s)->text()));

    if (by == QLatin1String("mode")) {
        // A scan in the map view, then back to the slots.
        w.SetMode(0);
        Fill(w.LiveSpectrum(), 90);
        w.SetMode(1);
    } else if (by == QLatin1String("store")) {
        Fill(w.LiveSpectrum(), 90);
        w.SetCircularMode(1);
        w.Form()->actionCopy_current_Measure_Spec->trigger();
    } else {
        // The slot receives the run (selected with "Show Selected Spectrum
        // Results"), whose start zeroes it; in circular mode a click fills
        // it from the first slot.
        w.SetPendingTarget(s);
        w.ProcessPackage(DevicePackage::Request(VSK_PKG_MEASURE_STARTED),
                         QHostAddress(QStringLiteral("127.0.0.5")), false);
        QVERIFY(!s->visible);
        QVERIFY(s->IsEmpty(true));
        QVERIFY2(!Button(s)->text().contains(QLatin1String("keep1")),
                 qPrintable(Button(s)->text()));
        Fill(w.SlotList()[0], 90);
        w.SetCircularMode(1);
        Button(s)->click();
    }
    QVERIFY(s->visible);
    QCOMPARE(*s->raw.At(5), 90u);
    QCOMPARE(s->name, QString());
    QCOMPARE(s->filePath, QString());
    QVERIFY2(!Button(s)->text().contains(QLatin1String("keep1")), qPrintable(Button(s)->text()));

    // Its save starts in the folder, with no file named.
    const int asked = f.ui.questions.size();
    QVERIFY(!w.SaveSlotSpectrum(s, QString()));
    QCOMPARE(f.ui.questions.size(), asked + 1);
    QCOMPARE(f.ui.questions[asked].kind, QStringLiteral("save"));
    QCOMPARE(f.ui.questions[asked].text, dir.path());
}

// The live spectrum saved to a file, then replaced by the device's next
// spectrum: its save no longer proposes that file.
void TestMainWindowSlots::deviceSpectrumIsNoFile()
{
    SDataDirCleared dataDir;
    QVERIFY(MainWindowFixture::ClearDataDir());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.on_actionGet_Online_Spectrum_triggered(true);
    CSpectrum *live = w.LiveSpectrum();
    QVERIFY(live);
    Fill(live, 40);
    const QString file = dir.filePath(QStringLiteral("live1.SPC"));
    f.ui.files.enqueue({file});
    CModalDriver::WhenModal([](QWidget *d) { CModalDriver::Key(d, Qt::Key_Escape); });
    QVERIFY(w.SaveSlotSpectrum(live, QString()));
    QVERIFY(CModalDriver::ActionRan());
    const QByteArray saved = testutil::ReadFile(file);
    QVERIFY(!saved.isEmpty());

    CSpectrum next;
    next.SetPixelCount(live->PixelCount());
    Fill(&next, 90);
    w.ProcessPackage(DevicePackage::SpectrumPackage(VSK_SPEC_LIVE, SpectrumPosition(), next),
                     QHostAddress(QStringLiteral("127.0.0.5")), false);
    QCOMPARE(*live->raw.At(5), 90u);
    QCOMPARE(live->filePath, QString());
    const int asked = f.ui.questions.size();
    QVERIFY(!w.SaveSlotSpectrum(live, QString()));
    QCOMPARE(f.ui.questions.size(), asked + 1);
    QCOMPARE(f.ui.questions[asked].kind, QStringLiteral("save"));
    QCOMPARE(f.ui.questions[asked].text, dir.path());
    QVERIFY(testutil::ReadFile(file) == saved);
}

void TestMainWindowSlots::targetSpectrum_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("circular");
    QTest::addColumn<QList<int>>("inUse");
    QTest::addColumn<int>("target"); // slot index, -1 the live spectrum
    QTest::newRow("measurement mode") << 0 << false << QList<int>{} << -1;
    QTest::newRow("none in use") << 1 << false << QList<int>{} << 0;
    QTest::newRow("first free") << 1 << false << QList<int>{0, 1, 3} << 2;
    QTest::newRow("circular") << 1 << true << QList<int>{0, 1} << 0;
    QList<int> all;
    for (int i = 0; i < 80; ++i)
        all << i;
    QTest::newRow("all in use: the last") << 1 << false << all << 79;
}

void TestMainWindowSlots::targetSpectrum()
{
    QFETCH(int, mode);
    QFETCH(bool, circular);
    QFETCH(QList<int>, inUse);
    QFETCH(int, target);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.SetMode(mode);
    w.SetCircularMode(circular ? 1 : 0);
    for (int i : inUse)
        Fill(w.SlotList()[i], 100);
    CSpectrum *live = w.LiveSpectrum();
    live->visible = true;

    CSpectrum *expected = target < 0 ? live : w.SlotList()[target];
    CSpectrum *got = w.TargetSpectrum(true);
    QCOMPARE(got, expected);
    QVERIFY(got->visible);
    QCOMPARE(live->visible, target < 0);
    // Outside circular mode the receiving slot is highlighted.
    if (mode == 1 && !circular) {
        QCOMPARE(w.Conf().Highlighted(), got);
        QCOMPARE(CheckedSlots(w), QStringList{got->slotName});
    }
}

// A slot chosen as pending target receives once, then the rules apply again.
void TestMainWindowSlots::pendingTarget()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.SetMode(1);
    CSpectrum *live = w.LiveSpectrum();
    live->visible = true;
    w.SetPendingTarget(w.SlotList()[5]);
    QCOMPARE(w.TargetSpectrum(false), w.SlotList()[5]);
    QVERIFY(!live->visible);
    QVERIFY(!w.SlotList()[5]->visible);
    QCOMPARE(w.PendingTarget(), nullptr);
    QCOMPARE(w.TargetSpectrum(false), w.SlotList()[0]);

    // The live spectrum as pending target stays shown.
    w.SetMode(0);
    live->visible = true;
    w.SetPendingTarget(live);
    QCOMPARE(w.TargetSpectrum(true), live);
    QVERIFY(live->visible);
}

void TestMainWindowSlots::selectedSlotNumber()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.SetMode(1); // lists the average
    // Nothing highlighted: the first slot stands in.
    QCOMPARE(w.SelectedSlotNumber(), 1);
    QCOMPARE(w.SelectedSpectrum(false, true), nullptr);
    QCOMPARE(w.SelectedSpectrum(true, true), w.SlotList().first());

    Fill(w.SlotList()[3], 100);
    w.HighlightSpectrum(w.SlotList()[3], true, false);
    QCOMPARE(w.SelectedSlotNumber(), 4);

    // The live spectrum is never the selected one; the first slot stands in.
    CSpectrum *live = w.LiveSpectrum();
    live->visible = true;
    w.HighlightSpectrum(live, true, false);
    QCOMPARE(w.SelectedSpectrum(false, false), live);
    QCOMPARE(w.SelectedSpectrum(false, true), nullptr);
    QCOMPARE(w.SelectedSlotNumber(), 1);

    // A highlighted spectrum outside the slots: one past the last.
    w.on_btnAvg_clicked(true);
    QCOMPARE(w.Conf().Highlighted(), &w.AverageSpectrum());
    QCOMPARE(w.SelectedSlotNumber(), 81);

    QCOMPARE(w.FirstFreeSlotNumber(), 1);
    Fill(w.SlotList()[0], 5);
    QCOMPARE(w.FirstFreeSlotNumber(), 2);
}

// Highlighting keeps exactly one slot button checked; a free slot is never
// highlighted.
void TestMainWindowSlots::highlightChecksOneButton()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    CSpectrum *a = w.SlotList()[2];
    CSpectrum *b = w.SlotList()[70];
    Fill(a, 10);
    Fill(b, 20);
    w.HighlightSpectrum(a, true, false);
    QCOMPARE(CheckedSlots(w), QStringList{QStringLiteral("SPC_2")});
    w.HighlightSpectrum(b, true, false);
    QCOMPARE(CheckedSlots(w), QStringList{QStringLiteral("SPC_70")});
    QVERIFY(!w.Conf().IsHighlighted(a));
    // Asking again for the state it has changes nothing.
    w.HighlightSpectrum(b, true, false);
    QCOMPARE(w.Conf().Highlighted(), b);
    w.HighlightSpectrum(b, false, false);
    QCOMPARE(w.Conf().Highlighted(), nullptr);
    QCOMPARE(CheckedSlots(w), QStringList());

    CSpectrum *free = w.SlotList()[4];
    w.HighlightSpectrum(free, true, false);
    QVERIFY(!w.Conf().IsHighlighted(free));
    QCOMPARE(CheckedSlots(w), QStringList());
}

void TestMainWindowSlots::deleteLast()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    const QList<CSpectrum *> &list = w.SlotList();
    Fill(list[2], 10);
    Fill(list[5], 20);
    Fill(list[9], 30);
    w.HighlightSpectrum(list[5], true, false);

    w.on_actionDel_Last_Copied_Spec_triggered();
    QVERIFY(!list[5]->visible);
    QVERIFY(list[5]->IsEmpty(true));
    QCOMPARE(w.Conf().Highlighted(), list[2]);
    QCOMPARE(w.SelectedSlotName(), QStringLiteral("SPC_2"));
    QCOMPARE(CheckedSlots(w), QStringList{QStringLiteral("SPC_2")});

    // No slot in use before it: nothing stays highlighted or checked.
    w.on_actionDel_Last_Copied_Spec_triggered();
    QVERIFY(!list[2]->visible);
    QCOMPARE(w.Conf().Highlighted(), nullptr);
    QCOMPARE(CheckedSlots(w), QStringList());
    QCOMPARE(w.SelectedSlotName(), QStringLiteral("SPC_2"));
    QVERIFY(list[9]->visible);

    // Nothing highlighted: only the selected name goes.
    w.on_actionDel_Last_Copied_Spec_triggered();
    QVERIFY(list[9]->visible);
    QCOMPARE(w.SelectedSlotName(), QString());
}

void TestMainWindowSlots::average()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();
    w.SetMode(1); // lists the average
    CSpectrum &average = w.AverageSpectrum();
    Fill(w.SlotList()[0], 100);
    Fill(w.SlotList()[7], 300);
    Fill(w.SlotList()[8], 900);
    w.SlotList()[8]->visible = false; // filled but not in use: left out

    ui->actionShow_Average_Spectrum->trigger();
    QVERIFY(average.visible);
    QCOMPARE(*average.raw.At(0), 200u);
    QVERIFY(ui->actionSave_average_Spectrum->isVisible());
    QCOMPARE(w.Conf().Highlighted(), &average);
    QCOMPARE(CheckedSlots(w), QStringList());

    // Saving armed while the average shows: neither off nor on does anything.
    ui->btnSaveSpec->click();
    QCOMPARE(w.SlotAction(), 3);
    Fill(w.SlotList()[1], 500);
    w.on_btnAvg_clicked(false);
    QVERIFY(average.visible);
    w.on_btnAvg_clicked(true);
    QCOMPARE(*average.raw.At(0), 200u);

    ui->btnSaveSpec->click(); // disarmed
    QCOMPARE(w.SlotAction(), 0);
    w.on_btnAvg_clicked(false);
    QVERIFY(!average.visible);
    QVERIFY(!ui->actionSave_average_Spectrum->isVisible());
}

void TestMainWindowSlots::contextMenu()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();
    const QStringList none{QStringLiteral("No spectrum selected")};
    {
        QMenu menu;
        w.FillSpecContextMenu(&menu);
        QCOMPARE(Entries(menu), none);
    }
    CSpectrum *live = w.LiveSpectrum();
    live->visible = true;
    w.HighlightSpectrum(live, true, false);
    {
        QMenu menu;
        w.FillSpecContextMenu(&menu);
        QCOMPARE(Entries(menu), none);
    }
    CSpectrum *s = w.SlotList()[4];
    Fill(s, 50);
    w.HighlightSpectrum(s, true, false);
    const QStringList actions{ui->actionSelectedClear->text(), ui->actionSelectedLoad->text(),
                              ui->actionSelectedSave->text()};
    {
        QMenu menu;
        w.FillSpecContextMenu(&menu);
        QCOMPARE(Entries(menu), actions);
        QCOMPARE(menu.actions().first(), ui->actionSelectedClear);
    }
    s->slotButton->setToolTip(QStringLiteral("PE 90%\n\nraw 50"));
    {
        QMenu menu;
        w.FillSpecContextMenu(&menu);
        const QStringList details{QStringLiteral("--"), QStringLiteral("Spectrum details:"),
                                  QStringLiteral("--"), QStringLiteral("PE 90%"), QString(),
                                  QStringLiteral("raw 50")};
        QCOMPARE(Entries(menu), actions + details);
    }

    // The real menu runs modally at the view's position and ends when closed.
    bool shown = false;
    QTimer::singleShot(0, [&shown] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            shown = qobject_cast<QMenu *>(popup) != nullptr;
            popup->close();
        }
    });
    w.ShowSpecContextMenu(QPoint(5, 5));
    QVERIFY(shown);
    QVERIFY(s->visible); // nothing chosen, nothing done
}

// Clearing a slot puts its caption back whatever it showed; its name stays.
void TestMainWindowSlots::clearSlot()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    CSpectrum *s = w.SlotList()[12];
    Fill(s, 77);
    s->name = QStringLiteral("pe1");
    s->filePath = QStringLiteral("/x/pe1.SPC");
    s->SetResult(0, 3, 90, QStringLiteral("PE"));
    QWidget *button = s->slotButton;
    button->setProperty("raw_info", QStringLiteral("raw\t77"));
    button->setProperty("net_info", QStringLiteral("PE\t90%"));
    button->setProperty("text", QStringLiteral("PE\t90%"));
    w.HighlightSpectrum(s, true, false);

    w.ClearSlot(s);
    QVERIFY(!s->visible);
    QVERIFY(s->IsEmpty(true));
    QCOMPARE(*s->normalized.At(0), 0.0f);
    QCOMPARE(s->name, QString());
    QCOMPARE(s->filePath, QString());
    QVERIFY(!s->GetResult(0, nullptr, nullptr, nullptr)); // results cleared
    QCOMPARE(s->slotName, QStringLiteral("SPC_12"));
    QCOMPARE(button->property("text").toString(), QStringLiteral("13"));
    QCOMPARE(button->property("raw_info").toString(), QStringLiteral("13"));
    QCOMPARE(button->property("net_info").toString(), QStringLiteral("13"));
    QCOMPARE(CheckedSlots(w), QStringList());
    QCOMPARE(w.Conf().Highlighted(), nullptr);
}

void TestMainWindowSlots::clearAll_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

void TestMainWindowSlots::clearAll()
{
    QFETCH(bool, confirm);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();
    Fill(w.SlotList()[0], 10);
    Fill(w.SlotList()[79], 20);
    ui->actionShow_Average_Spectrum->trigger();
    CSpectrum *live = w.LiveSpectrum();
    Fill(live, 33);

    f.ui.buttons.enqueue(confirm ? QMessageBox::Ok : QMessageBox::Cancel);
    ui->actionClearSpectra->trigger();
    QCOMPARE(f.ui.questions.size(), 1);
    QCOMPARE(f.ui.questions[0].kind, QStringLiteral("warning"));
    QCOMPARE(f.ui.questions[0].text, QStringLiteral("Are you really sure to clear all spectra?"));
    QCOMPARE(f.ui.questions[0].defaultButton, int(QMessageBox::Ok));

    QCOMPARE(w.SlotList()[79]->visible, !confirm);
    QCOMPARE(w.SlotList()[0]->visible, !confirm);
    QCOMPARE(w.AverageSpectrum().visible, !confirm);
    QCOMPARE(ui->actionShow_Average_Spectrum->isChecked(), !confirm);
    QCOMPARE(ui->actionSave_average_Spectrum->isVisible(), !confirm);
    QCOMPARE(live->visible, !confirm);
    QCOMPARE(live->IsEmpty(true), confirm);
    QCOMPARE(ui->scrollArea->verticalScrollBar()->value(), 0);
}

void TestMainWindowSlots::clearedAverageIsSwitchedOff_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Clear selected") << "actionSelectedClear";
    QTest::newRow("Delete last copied") << "actionDel_Last_Copied_Spec";
}

// The average cleared as the selected spectrum is switched off with it: its
// toggle and Save Average-Spectrum do not stand for an average no longer
// shown, and the next press of the toggle shows it again.
void TestMainWindowSlots::clearedAverageIsSwitchedOff()
{
    QFETCH(QString, command);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();
    w.SetMode(1);
    Fill(w.SlotList()[0], 100);
    Fill(w.SlotList()[1], 300);
    CSpectrum &average = w.AverageSpectrum();
    ui->actionShow_Average_Spectrum->trigger();
    QCOMPARE(w.Conf().Highlighted(), &average);

    w.findChild<QAction *>(command)->trigger();
    QVERIFY(!average.visible);
    QVERIFY(!ui->actionShow_Average_Spectrum->isChecked());
    QVERIFY(!ui->actionSave_average_Spectrum->isVisible());
    QVERIFY(w.SlotList()[0]->visible && w.SlotList()[1]->visible);

    ui->actionShow_Average_Spectrum->trigger();
    QVERIFY(average.visible);
    QCOMPARE(*average.raw.At(0), 200u);
    QVERIFY(ui->actionSave_average_Spectrum->isVisible());
}

#include "tst_mainwindowslots.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowSlots)
