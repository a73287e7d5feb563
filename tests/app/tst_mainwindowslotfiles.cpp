// Spectrum files in the window's slots: loading files into successive
// slots, the load dialog's choices, single saves and series saves.
#include "core/spectrumfile.h"
#include "dialogs/screenmessage.h"
#include "link/devicepackage.h"
#include "link/zerakclient.h"
#include "tests/app/mainwindowfixture.h"
#include "tests/app/measuresite.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/link/decodepackage.h"
#include "tests/support/testutil.h"
#include "tests/support/widgets/modaldriver.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// A ".SPC" file of 32 pixels whose raw values are all raw.
bool WriteFile(const QString &path, unsigned int raw)
{
    CSpectrum s;
    for (int i = 0; i < s.PixelCount(); ++i)
        s.raw.Set(i, raw);
    return WriteSpcFile(path, &s);
}

void Fill(CSpectrum *s, unsigned int raw)
{
    for (int i = 0; i < s->PixelCount(); ++i)
        s->raw.Set(i, raw);
    s->visible = true;
}

// The filled slots as "index:name".
QStringList Filled(MainWindow &w)
{
    QStringList filled;
    for (int i = 0; i < w.SlotList().size(); ++i) {
        if (w.SlotList()[i]->visible)
            filled << QStringLiteral("%1:%2").arg(i).arg(w.SlotList()[i]->name);
    }
    return filled;
}

// A folder whose name is not Latin-1, with pe1..pe5.SPC (raw 100 * n),
// "low.spc" (raw 7), a folder "bad.SPC" that cannot be read as a file, an
// empty "empty.SPC" and "noise.SPC" of random bytes, which are no spectrum.
struct SFolder
{
    QTemporaryDir dir{QDir::tempPath() + QString::fromUtf8("/Спектры-XXXXXX")};
    QString path;
    SFolder()
    {
        path = dir.path() + QLatin1Char('/');
        for (int n = 1; n <= 5; ++n)
            WriteFile(path + QStringLiteral("pe%1.SPC").arg(n), 100u * unsigned(n));
        WriteFile(path + QStringLiteral("low.spc"), 7);
        QDir().mkdir(path + QStringLiteral("bad.SPC"));
        QFile(path + QStringLiteral("empty.SPC")).open(QIODevice::WriteOnly);
        testutil::WriteFile(path + QStringLiteral("noise.SPC"), testutil::RandomBytes(3000, 7));
    }
};

// Too dim for a low light limit above 2: raw 200 + 3 i (2 % of the full
// scale, a light difference in the limits at any intensity pixel),
// normalised 0.5 .. 0.9.
void Dim(CSpectrum *s)
{
    for (int i = 0; i < 32; ++i) {
        s->raw.Set(i, 200u + 3u * unsigned(i));
        s->normalized.Set(i, 0.5f + 0.4f * float(i) / 31.0f);
    }
    s->visible = true;
}

// Reads the screen message and closes it.
void ExpectMessage(QString *text)
{
    CModalDriver::WhenModal([text](QWidget *w) {
        *text = w->findChild<QLabel *>(QStringLiteral("lblMessage"))->text();
        CModalDriver::Key(w, Qt::Key_Escape);
    });
}

template <typename T>
T *Child(QDialog *d, const char *name)
{
    return d->findChild<T *>(QLatin1String(name));
}

// The texts of the screen messages shown while it lives, each closed at
// once (their time-out runs on the window's hand-moved time).
class CScreenMessages
{
public:
    CScreenMessages()
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto *m = qobject_cast<CScreenMessage *>(QApplication::activeModalWidget());
            if (!m || !m->isVisible())
                return;
            texts << m->findChild<QLabel *>(QStringLiteral("lblMessage"))->text();
            m->reject();
        });
        m_poll.start(5);
    }
    QStringList texts;

private:
    QTimer m_poll;
};

// The device begins a run on its own: its start report and its report that
// it measures, both taken by the window when this returns.
bool DeviceBegins(CMeasureSite &site)
{
    int taken = 0;
    QObject listening;
    QObject::connect(&site.W().Client(), &CZerakClient::packedReceived, &listening,
                     [&taken](QTcpSocket *, const QByteArray &frame) {
                         const qint32 type = DecodePackage(frame).type;
                         if (type == VSK_PKG_START_MEASURE || type == VSK_PKG_MEASURE_STARTED)
                             ++taken;
                     });
    const StartMeasurePayload area{100, 1000, 10, 3000, 30, 800, 13, 3};
    return site.peer->SendPackage(DevicePackage::StartMeasurePackage(area, true))
           && site.peer->SendPackage(DevicePackage::Request(VSK_PKG_MEASURE_STARTED))
           && QTest::qWaitFor([&taken] { return taken == 2; }, 20000);
}

QAbstractButton *FrameButton(CSpectrum *s, const char *name)
{
    return s->slotButton->parentWidget()->findChild<QAbstractButton *>(QLatin1String(name));
}

QStringList KindsFrom(const ScriptedUi &ui, int from)
{
    QStringList kinds;
    for (const ScriptedUi::Question &q : ui.questions.mid(from))
        kinds << q.kind;
    return kinds;
}

const QString kBegunNothingSaved =
    QStringLiteral("A new measurement began while the dialog was open: nothing was saved.");

} // namespace

class TestMainWindowSlotFiles : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(MainWindowFixture::ClearDataDir()); }
    void loadFiles_data();
    void loadFiles();
    void loadIntoAverage();
    void averageFollowsTheSlots_data();
    void averageFollowsTheSlots();
    void shortFileLeavesNoMark_data();
    void shortFileLeavesNoMark();
    void loadDialog();
    void loadDialogCancelled();
    void loadSelectedAfter_data();
    void loadSelectedAfter();
    void openIntoGivenSlot();
    void saveSingle();
    void saveSingleFails();
    void savedUnderATypedNameLoadsBack();
    void loadTellsWhatItCouldNotRead_data();
    void loadTellsWhatItCouldNotRead();
    void wholePathTypedLoads();
    void teachInEmpty();
    void rejectedSlotSavesAsRead_data();
    void rejectedSlotSavesAsRead();
    void rejectedLiveSpectrum_data();
    void rejectedLiveSpectrum();
    void seriesSave_data();
    void seriesSave();
    void seriesSaveNothingInUse();
    void saveWhileTheDeviceBegins_data();
    void saveWhileTheDeviceBegins();
    void seriesSaveWhileTheDeviceBegins_data();
    void seriesSaveWhileTheDeviceBegins();
};

void TestMainWindowSlotFiles::loadFiles_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("stop");
    QTest::addColumn<bool>("stopOnError");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("filled");
    QTest::addColumn<int>("last"); // the slot filled last
    const QStringList five{"pe1", "pe2", "pe3", "pe4", "pe5"};
    QTest::newRow("end slot stops") << 78 << 80 << false << five
                                    << QStringList{"78:pe1", "79:pe2"} << 79;
    QTest::newRow("no end slot wraps")
        << 78 << 0 << false << five
        << QStringList{"0:pe3", "1:pe4", "2:pe5", "78:pe1", "79:pe2"} << 2;
    QTest::newRow("unreadable skipped, slot reused")
        << 0 << 80 << false << QStringList{"pe1", "missing", "bad", "empty", "noise", "pe2"}
        << QStringList{"0:pe1", "1:pe2"} << 1;
    QTest::newRow("stop on error") << 0 << 80 << true << QStringList{"pe1", "bad", "pe2"}
                                   << QStringList{"0:pe1"} << 0;
    QTest::newRow("extension rules")
        << 3 << 80 << false << QStringList{"low", "low.spc", "pe1", "PE2.SPC", "pe3.SPC"}
        << QStringList{"3:low", "4:pe1", "5:pe3"} << 5;
}

void TestMainWindowSlotFiles::loadFiles()
{
    QFETCH(int, start);
    QFETCH(int, stop);
    QFETCH(bool, stopOnError);
    QFETCH(QStringList, files);
    QFETCH(QStringList, filled);
    SFolder folder;
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.LoadFilesIntoSlots(w.SlotList()[start], folder.path, files, stopOnError, stop);
    QCOMPARE(Filled(w), filled);
    // The values come from the files; the slot filled last is selected.
    QFETCH(int, last);
    CSpectrum *s = w.SlotList()[last];
    const unsigned int raw =
        s->name == QLatin1String("low") ? 7u : 100u * s->name.mid(2).toUInt();
    QCOMPARE(*s->raw.At(31), raw);
    QVERIFY(s->filePath.startsWith(folder.path));
    QCOMPARE(w.SelectedSlotName(), s->slotName);
}

// The average highlighted is the mean of the slots on show, no place for a
// file: the load is refused with words before anything is chosen, and
// neither the average nor a slot takes a file, nor does the load walk
// slots from nowhere.
void TestMainWindowSlotFiles::loadIntoAverage()
{
    SFolder folder;
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.SetMode(1);
    Fill(w.SlotList()[0], 10);
    w.on_btnAvg_clicked(true);
    CSpectrum *average = w.SelectedSpectrum(false, true);
    QCOMPARE(average, &w.AverageSpectrum());
    const int asked = f.ui.questions.size();
    const int unanswered = f.ui.Unanswered(); // the spectrum mode's net sync
    f.ui.buttons.enqueue(QMessageBox::Ok);
    w.Form()->actionSelectedLoad->trigger();
    QCOMPARE(KindsFrom(f.ui, asked), QStringList{QStringLiteral("warning")});
    QCOMPARE(f.ui.questions.last().text,
             QStringLiteral("The average spectrum is the mean of the slots on show: load the "
                            "files into a slot."));
    QCOMPARE(f.ui.Unanswered(), unanswered);

    w.LoadFilesIntoSlots(average, folder.path, {"missing", "pe4", "pe5"}, false, 80);
    QCOMPARE(*average->raw.At(0), 10u);
    QVERIFY(average->name.isEmpty());
    QCOMPARE(Filled(w), QStringList{QStringLiteral("0:")});
    QCOMPARE(*w.SlotList()[0]->raw.At(0), 10u);
}

void TestMainWindowSlotFiles::averageFollowsTheSlots_data()
{
    QTest::addColumn<QString>("change");
    // The mean of the slots on show after the change, by hand: before it
    // slot 1 holds raw 100 / 0.2 and slot 8 raw 300 / 0.4; pe4 is raw 400 /
    // 0.5.
    QTest::addColumn<unsigned int>("raw");
    QTest::addColumn<float>("normalized");
    QTest::newRow("file pe4 loaded into slot 5") << "load" << 266u << (0.2f + 0.4f + 0.5f) / 3;
    QTest::newRow("live 500 / 0.6 stored in the next slot") << "copy" << 300u << 0.4f;
    QTest::newRow("slot 8 cleared by its button") << "clear" << 100u << 0.2f;
    QTest::newRow("spectrum mode takes live 700 / 0.8 into slot 1") << "mode" << 500u << 0.6f;
    QTest::newRow("a run's start empties the selected slot 8") << "run" << 100u << 0.2f;
    QTest::newRow("both slots cleared") << "clear all" << 0u << 0.0f;
}

// While the average is shown it is the mean of the slots on show: it moves
// with every load, copy, clear, mode switch and run that changes a slot,
// and Save Average-Spectrum writes that mean (or says it is empty).
void TestMainWindowSlotFiles::averageFollowsTheSlots()
{
    QFETCH(QString, change);
    QFETCH(unsigned int, raw);
    QFETCH(float, normalized);
    SFolder folder;
    MainWindowFixture f;
    // A selected slot receives what the device sends next.
    QVERIFY(f.StoreConf({{QStringLiteral("show_online_results"), 2}}));
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();
    const int unanswered = f.ui.Unanswered(); // each spectrum mode's net sync
    w.SetMode(1);
    const auto put = [](CSpectrum *s, unsigned int r, float n) {
        Fill(s, r);
        for (int i = 0; i < s->PixelCount(); ++i)
            s->normalized.Set(i, n);
    };
    const QList<CSpectrum *> &list = w.SlotList();
    put(list[0], 100, 0.2f);
    put(list[7], 300, 0.4f);
    ui->actionShow_Average_Spectrum->trigger();
    CSpectrum &average = w.AverageSpectrum();
    QCOMPARE(*average.raw.At(9), 200u);

    if (change == QLatin1String("load")) {
        w.LoadFilesIntoSlots(list[4], folder.path, {QStringLiteral("pe4")}, false, 0);
    } else if (change == QLatin1String("copy")) {
        put(w.LiveSpectrum(), 500, 0.6f);
        ui->actionCopy_current_Measure_Spec->trigger();
        QVERIFY(list[1]->visible);
    } else if (change == QLatin1String("clear")) {
        FrameButton(list[7], "btnDelete")->click();
    } else if (change == QLatin1String("mode")) {
        w.SetMode(0);
        put(w.LiveSpectrum(), 700, 0.8f);
        w.SetMode(1);
        QCOMPARE(*list[0]->raw.At(9), 700u);
    } else if (change == QLatin1String("run")) {
        qobject_cast<QAbstractButton *>(list[7]->slotButton)->click();
        QCOMPARE(w.PendingTarget(), list[7]);
        w.ProcessPackage(DevicePackage::Request(VSK_PKG_MEASURE_STARTED),
                         QHostAddress(QStringLiteral("127.0.0.5")), false);
        QVERIFY(!list[7]->visible);
    } else {
        FrameButton(list[0], "btnDelete")->click();
        FrameButton(list[7], "btnDelete")->click();
    }
    QVERIFY(average.visible);
    for (int i : {0, 9, 31}) {
        QCOMPARE(*average.raw.At(i), raw);
        QCOMPARE(*average.normalized.At(i), normalized);
    }

    const QString path = folder.path + QStringLiteral("average.SPC");
    if (raw != 0)
        f.ui.files.enqueue({path});
    CScreenMessages messages;
    ui->actionSave_average_Spectrum->trigger();
    QCOMPARE(f.ui.Unanswered(), unanswered + (change == QLatin1String("mode") ? 2 : 1));
    if (raw == 0) {
        QCOMPARE(messages.texts, QStringList{QStringLiteral("Average Spectrum is empty!")});
        QVERIFY(!QFile::exists(path));
        return;
    }
    QCOMPARE(messages.texts, QStringList{QStringLiteral("Average Spectrum saved:\naverage.SPC")});
    CSpectrum back;
    QVERIFY(ReadSpcFile(path, &back));
    for (int i : {0, 9, 31}) {
        QCOMPARE(*back.raw.At(i), raw);
        QCOMPARE(*back.normalized.At(i), normalized);
    }
}

void TestMainWindowSlotFiles::shortFileLeavesNoMark_data()
{
    QTest::addColumn<QString>("clear"); // "", "slot" or "all"
    QTest::newRow("loaded over it") << "";
    QTest::newRow("after Clear slot") << "slot";
    QTest::newRow("after Clear all Spectra") << "all";
}

// A file of one pixel in a slot never cuts the files loaded there after it:
// a whole file loads whole, and saved back over itself it stays as it was.
void TestMainWindowSlotFiles::shortFileLeavesNoMark()
{
    QFETCH(QString, clear);
    SFolder folder;
    QVERIFY(testutil::WriteFile(folder.path + QStringLiteral("onepix.SPC"), "5\t6\n"));
    const QString victim = folder.path + QStringLiteral("pe3.SPC");
    const QByteArray whole = testutil::ReadFile(victim);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    CSpectrum *s = w.SlotList()[0];
    w.LoadFilesIntoSlots(s, folder.path, {"onepix"}, false, 0);
    QCOMPARE(s->PixelCount(), 1);
    if (clear == QLatin1String("slot"))
        w.ClearSlot(s);
    else if (clear == QLatin1String("all"))
        w.ClearAllSlots();
    if (!clear.isEmpty())
        QCOMPARE(s->PixelCount(), 32);
    w.LoadFilesIntoSlots(s, folder.path, {"pe3"}, false, 0);
    QCOMPARE(s->PixelCount(), 32);
    QCOMPARE(*s->raw.At(31), 300u);
    f.ui.files.enqueue({victim});
    QString message;
    ExpectMessage(&message);
    QVERIFY(w.SaveSlotSpectrum(s, QString()));
    QCOMPARE(testutil::ReadFile(victim), whole);
}

// A series through the dialog: the name proposed is the last saved one, the
// slot typed at "No.:" is the first, the choices are stored.
void TestMainWindowSlotFiles::loadDialog()
{
    SFolder folder;
    MainWindowFixture f;
    QVERIFY(f.StoreConf({{QStringLiteral("last_spec_load_path"), folder.path},
                         {QStringLiteral("last_spec_load_name"), QStringLiteral("old")},
                         {QStringLiteral("last_spec_save_name"), QStringLiteral("SAVED")}}));
    MainWindow &w = f.Make();
    QString proposed;
    f.ui.dialogs.enqueue([&proposed](QDialog *d) {
        proposed = Child<QLineEdit>(d, "filterEdit")->text();
        Child<QLineEdit>(d, "filterEdit")->setText(QStringLiteral("pe"));
        Child<QCheckBox>(d, "checkMulti")->setChecked(true);
        Child<QLineEdit>(d, "multiStart")->setText(QStringLiteral("2"));
        Child<QLineEdit>(d, "multiEnd")->setText(QStringLiteral("4"));
        Child<QRadioButton>(d, "slotSelNo")->setChecked(true);
        Child<QLineEdit>(d, "startSlot")->setText(QStringLiteral("10"));
        d->accept();
        return d->result();
    });
    w.Form()->actionLoad_Specs->trigger();
    QCOMPARE(f.ui.Unanswered(), 0);
    QCOMPARE(proposed, QStringLiteral("SAVED"));
    QCOMPARE(Filled(w), (QStringList{"9:pe2", "10:pe3", "11:pe4"}));
    QCOMPARE(w.Conf().Highlighted(), w.SlotList()[9]);
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_spec_load_name")).toString(),
             QStringLiteral("pe"));
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_start_slot_selection")).toInt(), 1);
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_spec_load_path")).toString(),
             folder.path);
}

void TestMainWindowSlotFiles::loadDialogCancelled()
{
    SFolder folder;
    MainWindowFixture f;
    MainWindow &w = f.Make();
    f.ui.dialogs.enqueue([](QDialog *d) {
        d->reject();
        return d->result();
    });
    w.Form()->actionLoad_Specs->trigger();
    QCOMPARE(Filled(w), QStringList());
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_spec_load_path")).toString(),
             QString());
}

void TestMainWindowSlotFiles::loadSelectedAfter_data()
{
    QTest::addColumn<int>("selected"); // -1: none
    QTest::addColumn<QString>("filled");
    QTest::newRow("after the selected") << 4 << "5:pe1";
    QTest::newRow("none selected") << -1 << "0:pe1";
    QTest::newRow("last selected") << 79 << "0:pe1";
}

// "Sel. +1" fills the slot after the selected one.
void TestMainWindowSlotFiles::loadSelectedAfter()
{
    QFETCH(int, selected);
    SFolder folder;
    MainWindowFixture f;
    QVERIFY(f.StoreConf({{QStringLiteral("last_spec_load_path"), folder.path}}));
    MainWindow &w = f.Make();
    if (selected >= 0) {
        Fill(w.SlotList()[selected], 1);
        w.HighlightSpectrum(w.SlotList()[selected], true, false);
    }
    f.ui.dialogs.enqueue([](QDialog *d) {
        Child<QLineEdit>(d, "filterEdit")->setText(QStringLiteral("pe1"));
        Child<QRadioButton>(d, "slotSel")->setChecked(true);
        d->accept();
        return d->result();
    });
    w.Form()->actionLoad_Specs->trigger();
    QTEST(Filled(w).filter(QStringLiteral("pe1")).value(0), "filled");
}

// A slot's open command loads from that slot on and keeps the remembered
// name and start choice (they belong to the open without a slot).
void TestMainWindowSlotFiles::openIntoGivenSlot()
{
    SFolder folder;
    MainWindowFixture f;
    QVERIFY(f.StoreConf({{QStringLiteral("last_spec_load_path"), folder.path},
                         {QStringLiteral("last_spec_load_name"), QStringLiteral("old")}}));
    MainWindow &w = f.Make();
    Fill(w.SlotList()[2], 1);
    w.HighlightSpectrum(w.SlotList()[2], true, false);
    f.ui.dialogs.enqueue([](QDialog *d) {
        Child<QLineEdit>(d, "filterEdit")->setText(QStringLiteral("pe"));
        Child<QCheckBox>(d, "checkMulti")->setChecked(true);
        Child<QLineEdit>(d, "multiStart")->setText(QStringLiteral("1"));
        Child<QLineEdit>(d, "multiEnd")->setText(QStringLiteral("2"));
        d->accept();
        return d->result();
    });
    w.OpenSpectraIntoSlots(w.SlotList()[6]);
    QCOMPARE(f.ui.Unanswered(), 0);
    QCOMPARE(Filled(w), (QStringList{"2:", "6:pe1", "7:pe2"}));
    QCOMPARE(w.Conf().Highlighted(), w.SlotList()[6]);
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_spec_load_name")).toString(),
             QStringLiteral("old"));
}

void TestMainWindowSlotFiles::saveSingle()
{
    QTemporaryDir dir;
    MainWindowFixture f;
    MainWindow &w = f.Make();
    CSpectrum *s = w.SlotList()[2];
    Fill(s, 321);
    // A folder that does not exist yet, with a name that is not Latin-1.
    const QString folder = dir.path() + QString::fromUtf8("/Образцы/neu");
    const QString path = folder + QStringLiteral("/x1.SPC");
    f.ui.files.enqueue({path});
    QString message;
    ExpectMessage(&message);
    QVERIFY(w.SaveSlotSpectrum(s, QString()));
    QVERIFY(CModalDriver::ActionRan());
    QCOMPARE(message, QStringLiteral("User-Sample saved:\nx1.SPC"));
    CSpectrum back;
    QVERIFY(ReadSpcFile(path, &back));
    QCOMPARE(*back.raw.At(5), 321u);
    QCOMPARE(s->name, QStringLiteral("x1"));
    QCOMPARE(s->filePath, path);
    QCOMPARE(w.Conf().Highlighted(), s);
    QCOMPARE(f.ui.questions[0].kind, QStringLiteral("save"));
    QCOMPARE(f.ui.questions[0].extra, QStringLiteral("Spectrum-File (*.SPC)"));

    // The next save proposes this one; a title names what was saved.
    f.ui.files.enqueue({folder + QStringLiteral("/avg.SPC")});
    ExpectMessage(&message);
    QVERIFY(w.SaveSlotSpectrum(s, QStringLiteral("Average Spectrum")));
    QCOMPARE(f.ui.questions[1].text, path);
    QCOMPARE(message, QStringLiteral("Average Spectrum saved:\navg.SPC"));
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_spec_save_path")).toString(), folder);
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_spec_save_name")).toString(),
             QStringLiteral("avg.SPC"));

    // Cancelled: nothing written, no message.
    QVERIFY(!w.SaveSlotSpectrum(s, QString()));
    QCOMPARE(s->name, QStringLiteral("avg"));
}

// A failed save says so, names the file and changes nothing: the old file,
// the spectrum's name and path and the stored folder and name stay.
void TestMainWindowSlotFiles::saveSingleFails()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.SPC"));
    QVERIFY(WriteFile(path, 5));
    const QByteArray before = [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    MainWindowFixture f;
    MainWindow &w = f.Make();
    CSpectrum *s = w.SlotList()[0];
    Fill(s, 999);
    s->name = QStringLiteral("orig");
    f.ui.files.enqueue({path});
    f.ui.buttons.enqueue(QMessageBox::Ok);
    bool saved = true;
    {
        CFileSizeLimit limit(64);
        saved = w.SaveSlotSpectrum(s, QString());
    }
    QVERIFY(!saved);
    QCOMPARE(f.ui.questions.size(), 2);
    QCOMPARE(f.ui.questions[1].kind, QStringLiteral("warning"));
    QVERIFY(f.ui.questions[1].text.contains(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(s->name, QStringLiteral("orig"));
    QCOMPARE(s->filePath, QString());
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_spec_save_name")).toString(),
             QString());
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_spec_save_path")).toString(),
             QString());
}

// Typed without extension, a slot is saved as ".SPC", shown by the load
// dialog and read back into a slot.
void TestMainWindowSlotFiles::savedUnderATypedNameLoadsBack()
{
    QTemporaryDir dir;
    MainWindowFixture f;
    MainWindow &w = f.Make();
    CSpectrum *s = w.SlotList()[1];
    Fill(s, 222);
    f.ui.files.enqueue({dir.filePath(QStringLiteral("slot2"))});
    QString message;
    ExpectMessage(&message);
    QVERIFY(w.SaveSlotSpectrum(s, QString()));
    const QString path = dir.filePath(QStringLiteral("slot2.SPC"));
    QVERIFY(QFileInfo(path).isFile());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("slot2"))));
    QCOMPARE(message, QStringLiteral("User-Sample saved:\nslot2.SPC"));
    QCOMPARE(s->name, QStringLiteral("slot2"));

    // The load dialog lists it, and it loads into the slot chosen.
    // The load dialog lists it enabled, and it loads into the slot chosen.
    bool listed = false;
    f.ui.dialogs.enqueue([&listed](QDialog *d) {
        auto *list = Child<QListView>(d, "listView");
        // The folder is read by the model's own thread.
        listed = QTest::qWaitFor([list] {
            const QAbstractItemModel *model = list->model();
            const QModelIndex root = list->rootIndex();
            for (int r = 0; r < model->rowCount(root); ++r) {
                const QModelIndex i = model->index(r, 0, root);
                if (i.data().toString() == QLatin1String("slot2.SPC"))
                    return bool(model->flags(i) & Qt::ItemIsEnabled);
            }
            return false;
        });
        Child<QLineEdit>(d, "filterEdit")->setText(QStringLiteral("slot2"));
        Child<QRadioButton>(d, "slotSelNo")->setChecked(true);
        Child<QLineEdit>(d, "startSlot")->setText(QStringLiteral("5"));
        d->accept();
        return d->result();
    });
    w.Conf().SetSetting(EKey::LastSpecLoadPath, dir.path());
    w.Form()->actionLoad_Specs->trigger();
    QVERIFY(listed);
    QCOMPARE(f.ui.Unanswered(), 0);
    QCOMPARE(*w.SlotList()[4]->raw.At(7), 222u);
    QCOMPARE(w.SlotList()[4]->name, QStringLiteral("slot2"));
    QCOMPARE(f.ui.questions.last().kind, QStringLiteral("dialog"));
}

// A load that reads nothing names every file it tried; one that read
// something names only the files that are there but did not read, since a
// series may run past its last file.
void TestMainWindowSlotFiles::loadTellsWhatItCouldNotRead_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("named"); // empty: no warning

    QTest::newRow("nothing read")
        << QStringList{"missing", "bad", "empty", "text"}
        << QStringList{"missing.SPC", "bad.SPC", "empty.SPC", "text.SPC"};
    QTest::newRow("one missing") << QStringList{"missing"} << QStringList{"missing.SPC"};
    QTest::newRow("some read") << QStringList{"pe1", "missing", "empty", "text", "pe2"}
                               << QStringList{"empty.SPC", "text.SPC"};
    QTest::newRow("random bytes") << QStringList{"pe1", "noise", "pe2"}
                                  << QStringList{"noise.SPC"};
    QTest::newRow("series past its end") << QStringList{"pe4", "pe5", "pe6", "pe7"}
                                         << QStringList();
    QTest::newRow("all read") << QStringList{"pe1", "low"} << QStringList();
}

void TestMainWindowSlotFiles::loadTellsWhatItCouldNotRead()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, named);
    SFolder folder;
    {
        QFile text(folder.path + QStringLiteral("text.SPC"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("PE 12\nnot a spectrum\n");
    }
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.LoadFilesIntoSlots(w.SlotList()[0], folder.path, files, false, 80);
    if (named.isEmpty()) {
        QCOMPARE(f.ui.questions.size(), 0);
        return;
    }
    QCOMPARE(f.ui.questions.size(), 1);
    const ScriptedUi::Question &q = f.ui.questions[0];
    QCOMPARE(q.kind, QStringLiteral("warning"));
    QStringList lines = q.text.split(QLatin1Char('\n'));
    const QString head = lines.takeFirst();
    QCOMPARE(head, named.size() == 1
                       ? QStringLiteral("The spectrum file could not be read:")
                       : QStringLiteral("%1 spectrum files could not be read:").arg(named.size()));
    for (QString &n : named)
        n.prepend(folder.path);
    QCOMPARE(lines, named);
}

// A whole path typed into the name field is the file, wherever the
// dialog's folder stands.
void TestMainWindowSlotFiles::wholePathTypedLoads()
{
    SFolder folder;
    QTemporaryDir elsewhere;
    MainWindowFixture f;
    MainWindow &w = f.Make();
    const QString typed = folder.path + QStringLiteral("pe2");
    f.ui.dialogs.enqueue([&typed](QDialog *d) {
        Child<QLineEdit>(d, "filterEdit")->setText(typed);
        Child<QRadioButton>(d, "slotSelNo")->setChecked(true);
        Child<QLineEdit>(d, "startSlot")->setText(QStringLiteral("3"));
        d->accept();
        return d->result();
    });
    w.Conf().SetSetting(EKey::LastSpecLoadPath, elsewhere.path());
    w.Form()->actionLoad_Specs->trigger();
    QCOMPARE(f.ui.Unanswered(), 0);
    QCOMPARE(f.ui.questions.size(), 1);
    QCOMPARE(f.ui.questions.last().kind, QStringLiteral("dialog"));
    QCOMPARE(*w.SlotList()[2]->raw.At(0), 200u);
    QCOMPARE(w.SlotList()[2]->name, QStringLiteral("pe2"));
}

void TestMainWindowSlotFiles::teachInEmpty()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.LiveSpectrum()->Clear(0, 0.0f);
    QString message;
    ExpectMessage(&message);
    w.Form()->btnTeachIn->click();
    QCOMPARE(message, QStringLiteral("Spectrum is empty!"));
    QCOMPARE(f.ui.questions.size(), 0); // no save dialog
}

void TestMainWindowSlotFiles::rejectedSlotSavesAsRead_data()
{
    QTest::addColumn<int>("lowLightLimit");
    QTest::newRow("low light limit 30") << 30;
    QTest::newRow("low light limit 90") << 90;
}

// A file too dim for the limits is drawn flat in its slot, but held as
// read: the average takes its values, and saved over itself it stays.
void TestMainWindowSlotFiles::rejectedSlotSavesAsRead()
{
    QFETCH(int, lowLightLimit);
    SFolder folder;
    CSpectrum dim;
    Dim(&dim);
    const QString path = folder.path + QStringLiteral("dim.SPC");
    QVERIFY(WriteSpcFile(path, &dim));
    const QByteArray original = testutil::ReadFile(path);
    CSpectrum asRead;
    QVERIFY(ReadSpcFile(path, &asRead));
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.SetScanSettings(2, lowLightLimit, 300, 150, 60, 0);
    w.SetMode(1);
    CSpectrum *s = w.SlotList()[3];
    w.LoadFilesIntoSlots(s, folder.path, {QStringLiteral("dim")}, false, 0);
    QVERIFY(s->drawnFlat);
    for (int i = 0; i < 32; ++i)
        QCOMPARE(*s->normalized.At(i), *asRead.normalized.At(i));

    w.on_btnAvg_clicked(true);
    CSpectrum &average = w.AverageSpectrum();
    for (int i = 0; i < 32; ++i)
        QCOMPARE(*average.normalized.At(i), *asRead.normalized.At(i));
    w.on_btnAvg_clicked(false);

    f.ui.files.enqueue({path});
    QString message;
    ExpectMessage(&message);
    QVERIFY(w.SaveSlotSpectrum(s, QString()));
    QCOMPARE(testutil::ReadFile(path), original);
    QVERIFY(s->drawnFlat);
}

void TestMainWindowSlotFiles::rejectedLiveSpectrum_data()
{
    QTest::addColumn<int>("lowLightLimit");
    QTest::addColumn<bool>("rejected");
    QTest::newRow("rejected") << 30 << true;
    QTest::newRow("accepted") << 0 << false;
}

// The live spectrum the light check rejects is refused as a user sample,
// and Save Spectrum writes it as drawn, flat; it keeps its own values.
void TestMainWindowSlotFiles::rejectedLiveSpectrum()
{
    QFETCH(int, lowLightLimit);
    QFETCH(bool, rejected);
    QTemporaryDir dir;
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.SetScanSettings(2, lowLightLimit, 300, 150, 60, 0);
    CSpectrum *live = w.LiveSpectrum();
    Dim(live);
    w.ReevaluateSpectra();
    QCOMPARE(live->drawnFlat, rejected);

    QString message;
    if (rejected)
        ExpectMessage(&message);
    w.Form()->btnTeachIn->click();
    if (!rejected) {
        // Asked where to save; cancelled.
        QCOMPARE(f.ui.questions.size(), 1);
        QCOMPARE(f.ui.questions[0].kind, QStringLiteral("save"));
        return;
    }
    QCOMPARE(message,
             QStringLiteral("Spectrum rejected by the light check!\nNo User-Sample saved."));
    QCOMPARE(f.ui.questions.size(), 0);

    const QString path = dir.filePath(QStringLiteral("live.SPC"));
    f.ui.files.enqueue({path});
    ExpectMessage(&message);
    w.on_actionSave_Spectrum_triggered();
    const QList<QByteArray> lines = testutil::ReadFile(path).split('\n');
    QCOMPARE(lines.size(), 33);
    for (int i = 0; i < 32; ++i)
        QCOMPARE(lines[i], QByteArray::number(200 + 3 * i) + "\t0.500000");
    QCOMPARE(*live->normalized.At(31), 0.5f + 0.4f);
    QVERIFY(live->drawnFlat);
}

void TestMainWindowSlotFiles::seriesSave_data()
{
    // Slots 0, 2 and 4 in use, start 10: PE10, PE12 and PE14.
    QTest::addColumn<QStringList>("existing"); // "dir:" a folder in its place
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QString>("summary");
    QTest::newRow("nothing exists")
        << QStringList() << QList<int>() << 0
        << QStringList{"PE10.SPC", "PE12.SPC", "PE14.SPC"}
        << "3 Spectra saved sucessfully.\n";
    QTest::newRow("No to All asks no more")
        << QStringList{"PE10.SPC", "PE12.SPC", "PE14.SPC"} << QList<int>{QMessageBox::NoToAll}
        << 1 << QStringList()
        << "3 Spectra skipped:\nPE10.SPC\nPE12.SPC\nPE14.SPC\n";
    QTest::newRow("Yes asks again")
        << QStringList{"PE10.SPC", "PE14.SPC"} << QList<int>{QMessageBox::Yes, QMessageBox::No}
        << 2 << QStringList{"PE10.SPC", "PE12.SPC"}
        << "2 Spectra saved sucessfully.\n1 Spectra skipped:\nPE14.SPC\n";
    QTest::newRow("failure reported")
        << QStringList{"dir:PE12.SPC"} << QList<int>{QMessageBox::YesToAll} << 1
        << QStringList{"PE10.SPC", "PE14.SPC"}
        << "2 Spectra saved sucessfully.\n1 Spectra failed to save:\nPE12.SPC\n";
}

void TestMainWindowSlotFiles::seriesSave()
{
    QFETCH(QStringList, existing);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, written);
    QTemporaryDir dir;
    const QString folder = dir.path() + QString::fromUtf8("/Серия");
    QVERIFY(QDir().mkpath(folder));
    for (const QString &e : existing) {
        if (e.startsWith(QLatin1String("dir:")))
            QVERIFY(QDir().mkdir(folder + QLatin1Char('/') + e.mid(4)));
        else
            QVERIFY(WriteFile(folder + QLatin1Char('/') + e, 1));
    }
    MainWindowFixture f;
    MainWindow &w = f.Make();
    for (int i : {0, 2, 4})
        Fill(w.SlotList()[i], 50u + unsigned(i));
    f.ui.dialogs.enqueue([&folder](QDialog *d) {
        Child<QLineEdit>(d, "targetFolder")->setText(folder);
        Child<QLineEdit>(d, "filterEdit")->setText(QStringLiteral("PE"));
        Child<QLineEdit>(d, "multiStart")->setText(QStringLiteral("10"));
        d->accept();
        return d->result();
    });
    for (int a : answers)
        f.ui.buttons.enqueue(a);
    f.ui.buttons.enqueue(QMessageBox::Ok); // the summary

    w.Form()->actionSave_Specsa->trigger();
    QCOMPARE(f.ui.Unanswered(), 0);
    int asked = 0;
    for (const ScriptedUi::Question &q : f.ui.questions) {
        if (q.kind == QLatin1String("warning")) {
            ++asked;
            QVERIFY(q.text.startsWith(
                QStringLiteral("The following Spectrum-File already exits:\n\nPE1")));
            QCOMPARE(q.buttons, int(QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No
                                    | QMessageBox::NoToAll));
        }
    }
    QTEST(asked, "asked");
    QCOMPARE(f.ui.questions.last().kind, QStringLiteral("information"));
    QTEST(f.ui.questions.last().text, "summary");

    for (int i : {0, 2, 4}) {
        const QString file = QStringLiteral("PE%1.SPC").arg(10 + i);
        CSpectrum back;
        const bool read = ReadSpcFile(folder + QLatin1Char('/') + file, &back);
        QCOMPARE(read && *back.raw.At(0) == 50u + unsigned(i), written.contains(file));
        // Only a written file renames its slot.
        QCOMPARE(w.SlotList()[i]->name == QStringLiteral("PE%1").arg(10 + i),
                 written.contains(file));
    }
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_spec_save_name")).toString(),
             QStringLiteral("PE"));
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("last_spec_save_path")).toString(), folder);
}

void TestMainWindowSlotFiles::seriesSaveNothingInUse()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    f.ui.buttons.enqueue(QMessageBox::Ok);
    w.Form()->actionSave_Specsa->trigger();
    QCOMPARE(f.ui.questions.size(), 1);
    QCOMPARE(f.ui.questions[0].text, QStringLiteral("No Spectra available."));
}

void TestMainWindowSlotFiles::saveWhileTheDeviceBegins_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("measuring"); // begun before the command, else while it asks
    QTest::addColumn<QString>("told");   // empty: saved
    QTest::newRow("live spectrum") << "live" << false << kBegunNothingSaved;
    QTest::newRow("new user sample") << "teach-in" << false << kBegunNothingSaved;
    QTest::newRow("selected slot, the run's target") << "selected" << false << kBegunNothingSaved;
    QTest::newRow("slot's save button, the run's target") << "frame" << false << kBegunNothingSaved;
    QTest::newRow("average, the run's target") << "average" << false << kBegunNothingSaved;
    QTest::newRow("slot the run leaves alone") << "other" << false << QString();
    QTest::newRow("live spectrum, measuring already")
        << "live" << true
        << "A measurement is running: stop it before saving the live spectrum.";
}

// The operator names an existing file to be replaced, and the device
// begins a run on its own while the chooser is open: the run's start
// zeroes the live spectrum or the slot that receives it. Nothing of that is
// written over the file, and the operator is told; a slot the run leaves
// alone is saved as chosen.
void TestMainWindowSlotFiles::saveWhileTheDeviceBegins()
{
    QFETCH(QString, command);
    QFETCH(bool, measuring);
    QFETCH(QString, told);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("keep.SPC"));
    QVERIFY(WriteFile(path, 5));
    const QByteArray before = testutil::ReadFile(path);
    CMeasureSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    MainWindowFixture &f = *site.f;
    // The selected slot receives what comes next.
    QVERIFY(f.StoreConf({{QStringLiteral("show_online_results"), 2}}));
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();
    QVERIFY(linkedwindow::WaitLinked(w, site.frames));

    const bool live = command == QLatin1String("live") || command == QLatin1String("teach-in");
    const bool average = command == QLatin1String("average");
    CSpectrum *saved =
        live ? w.LiveSpectrum() : average ? &w.AverageSpectrum() : w.SlotList()[4];
    if (average) {
        w.SetMode(1);
        Fill(w.SlotList()[0], 300);
        // What the average shows is the mean of the slots: not empty.
        w.SlotList()[0]->SetAllNormalized(0.25f);
        ui->actionShow_Average_Spectrum->trigger();
        // Highlighted, the average is the spectrum whose results show.
        w.ReevaluateSpectra();
        QCOMPARE(w.PendingTarget(), saved);
    } else if (!live) {
        w.SetMode(1);
        CSpectrum *target = command == QLatin1String("other") ? w.SlotList()[2] : saved;
        Fill(target, 300);
        qobject_cast<QAbstractButton *>(target->slotButton)->click();
        QCOMPARE(w.PendingTarget(), target);
    }
    Fill(saved, 900);
    // Teach-In takes only light the check passes: a difference of 200 at
    // the intensity pixel, a range of 20 %.
    if (command == QLatin1String("teach-in"))
        saved->raw.Set(w.IntensityPixel(), 200);
    saved->SetAllNormalized(0.25f);
    saved->name = QStringLiteral("shown");

    const int askedBefore = f.ui.questions.size();
    const int unansweredBefore = f.ui.Unanswered(); // the spectrum mode's net sync
    bool begun = false;
    if (measuring)
        QVERIFY(DeviceBegins(site));
    else
        f.ui.whileAsked = [&] { begun = DeviceBegins(site); };
    f.ui.files.enqueue({path});
    f.ui.buttons.enqueue(QMessageBox::Ok);
    CScreenMessages messages;
    if (command == QLatin1String("live"))
        ui->actionSave_Spectrum->trigger();
    else if (command == QLatin1String("teach-in"))
        ui->btnTeachIn->click();
    else if (command == QLatin1String("selected"))
        ui->actionSelectedSave->trigger();
    else if (average)
        ui->actionSave_average_Spectrum->trigger();
    else
        FrameButton(saved, "btnSave")->click();
    QVERIFY(measuring || begun);
    QVERIFY(!f.ui.whileAsked);
    QVERIFY(w.MeasuringOnDevice());

    if (told.isEmpty()) {
        CSpectrum back;
        QVERIFY(ReadSpcFile(path, &back));
        QCOMPARE(*back.raw.At(0), 900u);
        QCOMPARE(KindsFrom(f.ui, askedBefore), QStringList{"save"});
        QCOMPARE(messages.texts, QStringList{"User-Sample saved:\nkeep.SPC"});
        QCOMPARE(saved->name, QStringLiteral("keep"));
        return;
    }
    QVERIFY(testutil::ReadFile(path) == before);
    QCOMPARE(KindsFrom(f.ui, askedBefore),
             measuring ? QStringList{"warning"} : (QStringList{"save", "warning"}));
    QCOMPARE(f.ui.questions.last().text, told);
    QCOMPARE(f.ui.Unanswered(), unansweredBefore);
    QCOMPARE(messages.texts, QStringList());
    QVERIFY(saved->name != QLatin1String("keep"));
}

void TestMainWindowSlotFiles::seriesSaveWhileTheDeviceBegins_data()
{
    QTest::addColumn<bool>("duringQuestion"); // else during the series dialog
    QTest::newRow("during the overwrite question") << true;
    QTest::newRow("during the series dialog") << false;
}

// A series over existing files, and the device begins a run on its own
// while a dialog is open: the run's start zeroes the selected slot. Its
// file keeps what it held, the slots the run left alone are saved, and the
// summary says which file was not saved and why.
void TestMainWindowSlotFiles::seriesSaveWhileTheDeviceBegins()
{
    QFETCH(bool, duringQuestion);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path();
    for (int n = 1; n <= 3; ++n)
        QVERIFY(WriteFile(folder + QStringLiteral("/PE%1.SPC").arg(n), 5));
    const QByteArray before = testutil::ReadFile(folder + QStringLiteral("/PE1.SPC"));
    CMeasureSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    MainWindowFixture &f = *site.f;
    QVERIFY(f.StoreConf({{QStringLiteral("show_online_results"), 2}}));
    MainWindow &w = f.Make();
    QVERIFY(linkedwindow::WaitLinked(w, site.frames));
    w.SetMode(1);
    for (int i = 0; i < 3; ++i)
        Fill(w.SlotList()[i], 100u + unsigned(i));
    qobject_cast<QAbstractButton *>(w.SlotList()[0]->slotButton)->click();
    QCOMPARE(w.PendingTarget(), w.SlotList()[0]);

    const int askedBefore = f.ui.questions.size();
    const int unansweredBefore = f.ui.Unanswered(); // the spectrum mode's net sync
    bool begun = false;
    f.ui.dialogs.enqueue([&](QDialog *d) {
        Child<QLineEdit>(d, "targetFolder")->setText(folder);
        Child<QLineEdit>(d, "filterEdit")->setText(QStringLiteral("PE"));
        Child<QLineEdit>(d, "multiStart")->setText(QStringLiteral("1"));
        if (!duringQuestion)
            begun = DeviceBegins(site);
        d->accept();
        return d->result();
    });
    if (duringQuestion)
        f.ui.whileAsked = [&] { begun = DeviceBegins(site); };
    f.ui.buttons.enqueue(QMessageBox::YesToAll);
    f.ui.buttons.enqueue(QMessageBox::Ok); // the summary
    w.Form()->actionSave_Specsa->trigger();
    QVERIFY(begun);
    QVERIFY(!f.ui.whileAsked);
    QCOMPARE(f.ui.Unanswered(), unansweredBefore);

    // Asked about the first file of a slot that still holds what it held.
    QCOMPARE(KindsFrom(f.ui, askedBefore), (QStringList{"dialog", "warning", "information"}));
    QVERIFY(f.ui.questions[askedBefore + 1].text.contains(duringQuestion ? "PE1.SPC" : "PE2.SPC"));
    QCOMPARE(f.ui.questions.last().text,
             QStringLiteral("2 Spectra saved sucessfully.\nA new measurement began while the "
                            "dialog was open: 1 Spectra not saved:\nPE1.SPC\n"));
    QVERIFY(testutil::ReadFile(folder + QStringLiteral("/PE1.SPC")) == before);
    for (int n = 2; n <= 3; ++n) {
        CSpectrum back;
        QVERIFY(ReadSpcFile(folder + QStringLiteral("/PE%1.SPC").arg(n), &back));
        QCOMPARE(*back.raw.At(0), 100u + unsigned(n - 1));
    }
    QVERIFY(w.SlotList()[0]->name != QLatin1String("PE1"));
}

#include "tst_mainwindowslotfiles.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowSlotFiles)
