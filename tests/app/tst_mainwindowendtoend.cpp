// One whole measurement on the window's link, from the operator's start to
// the files it leaves behind. A scripted device, on the product's own
// addresses and port in the device namespace of scripts/lib.sh
// in_device_net (and on loopback, so the road is also walked without it),
// reports a scan of 100 spectra over three materials; the window
// identifies, counts, records and saves the measurement with its picture,
// and the operator keeps the result as a pad and exports it.
//
// The expected result does not come from the window: a second detector,
// loaded from the same files, identifies the spectra as the device sent
// them, and the window's own run counter counts them.
//
// Time in the window is hand-moved; the sockets need the real event loop.
#include "app/runcounter.h"
#include "core/recordingfile.h"
#include "core/settingskeys.h"
#include "core/xmlsettings.h"
#include "link/devicepackage.h"
#include "link/linkendpoints.h"
#include "link/zerakclient.h"
#include "tests/app/linkedwindow.h"
#include "tests/app/measuresite.h"
#include "tests/support/devicenamespace.h"
#include "tests/support/faultyfileops.h"
#include "tests/support/link/decodepackage.h"
#include "tests/support/link/devicepeer.h"
#include "tests/support/link/flakesscan.h"
#include "tests/support/testutil.h"
#include "ui_mainwindow.h"
#include "view/infolabel.h"
#include "view/resultmap.h"
#include "view/spectrumwidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QImage>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>

namespace ZERAK_TEST_UNIT {

using linkedwindow::Control;
using linkedwindow::MarkFrame;

namespace {

using flakesscan::kArea;
using flakesscan::kLines;
using flakesscan::kMaterials;
using flakesscan::kPerLine;
using flakesscan::kPixels;
using flakesscan::kScan;
using flakesscan::SMaterial;

bool LoadDefinition(CMaterialDetector &detector, const QString &dir)
{
    const QString file = netfixture::Write(flakesscan::Definition(), dir);
    if (file.isEmpty() || !detector.Load(file, dir))
        return false;
    detector.SelectDetector(QStringLiteral("flakes"));
    return detector.CurrentDetector() != nullptr;
}

// The window finds the definition in its data folder at start-up, puts it
// on its first net button and measures with it.
bool Installed(MainWindow &w)
{
    const CDetectorDef *current = w.NetworkDetector().CurrentDetector();
    return current && current->name == QLatin1String("flakes")
           && w.Form()->btnNet1->text() == QLatin1String("Flakes")
           && w.Form()->btnNet1->isChecked();
}

// The device's measured spectra, in order.
QByteArrayList ScanPackages()
{
    QByteArrayList packages;
    CSpectrum s;
    int n = 0;
    for (int line = 0; line < kLines; ++line) {
        for (int k = 0; k < kPerLine; ++k, ++n) {
            flakesscan::Shape(s, flakesscan::MaterialIndex(kScan[line][k]), n * 7, kArea);
            packages << flakesscan::Package(kArea, line, k, s);
        }
    }
    return packages;
}

SpectrumPayload SpectrumOf(const QByteArray &package)
{
    const DevicePackage p = DecodePackage(package);
    const SpectrumPayload *payload = std::get_if<SpectrumPayload>(&p.payload);
    return payload ? *payload : SpectrumPayload();
}

// What the window should make of the scan.
struct SExpected
{
    QMap<int, int> counts; // material id -> run count, counted materials only
    int counted = 0;
    int identified = 0;
    QStringList points; // "key@x:yFrom-yTo" of the map
};

// The spectra as the device sent them, identified by a detector of their
// own and counted in runs of scanValidation.
bool Expect(const QString &definitionDir, const QByteArrayList &packages, int scanValidation,
            SExpected *e)
{
    CMaterialDetector reference(nullptr);
    if (!LoadDefinition(reference, definitionDir))
        return false;
    int lastId = CRunCounter::kNoMaterial, runLength = 0, latest = 0, startY = 0, x = 0;
    CRunCounter runs(lastId, runLength, latest, startY, x);
    CSpectrum s(kPixels);
    for (const QByteArray &package : packages) {
        const SpectrumPayload payload = SpectrumOf(package);
        if (!payload.ReadInto(s))
            return false;
        const SpectrumPosition &p = payload.position;
        runs.Place(p.measureIndex, p.yFrom, p.xColumn);
        const CMaterial *m = reference.Detect(&s);
        if (!m)
            continue;
        ++e->identified;
        SMapSegment segment;
        if (!runs.Next(m->id, p.yFrom, p.yTo, scanValidation, &segment))
            continue;
        ++e->counts[m->id];
        ++e->counted;
        e->points << QStringLiteral("%1@%2:%3-%4")
                         .arg(segment.key)
                         .arg(segment.index)
                         .arg(qMin(segment.yFrom, segment.x))
                         .arg(qMax(segment.yFrom, segment.x));
    }
    return true;
}

QString NameOf(int id)
{
    for (const SMaterial &m : kMaterials) {
        if (m.id == id)
            return QString::fromLatin1(m.name);
    }
    return QString();
}

double PercentOf(const SExpected &e, int id)
{
    return e.counted ? 100.0 * e.counts.value(id) / e.counted : 0.0;
}

// "name count percent" of every row, sorted: the table sorts by the
// operator's choice.
QStringList TableRows(MainWindow &w)
{
    QStringList rows;
    const QTableWidget *table = w.Form()->resultTable;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *name = table->item(row, 1);
        const QTableWidgetItem *count = table->item(row, 2);
        const QTableWidgetItem *percent = table->item(row, 3);
        rows << QStringLiteral("%1 %2 %3")
                    .arg(name ? name->text() : QStringLiteral("<none>"))
                    .arg(count ? count->data(Qt::DisplayRole).toUInt() : 0u)
                    .arg(percent ? percent->data(Qt::DisplayRole).toDouble() : -1.0, 0, 'f', 4);
    }
    rows.sort();
    return rows;
}

QStringList ExpectedRows(const SExpected &e)
{
    QStringList rows;
    for (auto it = e.counts.begin(); it != e.counts.end(); ++it)
        rows << QStringLiteral("%1 %2 %3")
                    .arg(NameOf(it.key()))
                    .arg(it.value())
                    .arg(PercentOf(e, it.key()), 0, 'f', 4);
    rows.sort();
    return rows;
}

QString Points(MainWindow &w)
{
    QStringList out;
    for (const CResultMapPoint &p : w.SpectrumView()->resultMap.Points())
        out << QStringLiteral("%1@%2:%3-%4").arg(p.key).arg(p.xPosition).arg(p.yFrom).arg(p.yTo);
    return out.join(QLatin1Char(' '));
}

// The pad: one line per counted material in id order, all active.
QByteArray ExpectedPad(const SExpected &e)
{
    QByteArray pad;
    for (auto it = e.counts.begin(); it != e.counts.end(); ++it)
        pad += QByteArray::number(it.key()) + '\t' + QByteArray::number(it.value()) + "\t1\r\n";
    return pad;
}

// The CSV of the found materials; numbers in the system's locale, the
// percentage in general form with six digits.
QByteArray ExpectedCsv(const SExpected &e)
{
    const QLocale locale = QLocale::system();
    QString csv = QStringLiteral("Type;Active;Counter;%\n");
    for (auto it = e.counts.begin(); it != e.counts.end(); ++it)
        csv += QStringLiteral("%1;1;%2;%3\n")
                   .arg(NameOf(it.key()))
                   .arg(it.value())
                   .arg(locale.toString(PercentOf(e, it.key()), 'g', 6));
    return csv.toUtf8();
}

QStringList Voices(const RecordingSoundSink &sounds, int from)
{
    QStringList voices;
    for (const QString &path : sounds.Played().mid(from))
        voices << path.mid(QStringLiteral(":/sound/").size());
    return voices;
}

// Lets every sound the window started end, so the next voice plays.
void Silence(MainWindowFixture &f)
{
    while (f.sounds.End())
        f.timers.Advance(100);
}

// The on-screen keyboard answers with a name and OK, whether it runs
// through the UI services or as a modal dialog of its own; the answer is
// withdrawn when the scope ends, so it reaches no later dialog.
class CKeyboardAnswer
{
public:
    CKeyboardAnswer(ScriptedUi &ui, const QString &name)
        : m_ui(ui)
        , m_name(name)
        , m_state(std::make_shared<SState>())
    {
        const std::shared_ptr<SState> state = m_state;
        m_ui.dialogs.enqueue([state, name](QDialog *d) {
            state->taken = true;
            if (!Type(d, name)) {
                d->reject();
                return int(QDialog::Rejected);
            }
            ++state->answered;
            d->accept();
            return d->result();
        });
        QObject::connect(&m_poll, &QTimer::timeout, [state, name] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible() || !Type(d, name))
                return;
            ++state->answered;
            QTest::mouseClick(d->findChild<QAbstractButton *>(QStringLiteral("btnOk")),
                              Qt::LeftButton);
        });
        m_poll.start(5);
    }
    ~CKeyboardAnswer()
    {
        m_poll.stop();
        if (!m_state->taken && !m_ui.dialogs.isEmpty())
            m_ui.dialogs.removeLast();
    }
    CKeyboardAnswer(const CKeyboardAnswer &) = delete;
    CKeyboardAnswer &operator=(const CKeyboardAnswer &) = delete;

    int Answered() const { return m_state->answered; }

private:
    struct SState
    {
        bool taken = false;
        int answered = 0;
    };
    static bool Type(QDialog *d, const QString &name)
    {
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("textInput"));
        if (!edit || !d->findChild<QAbstractButton *>(QStringLiteral("btnOk")))
            return false;
        edit->setText(name);
        return true;
    }

    ScriptedUi &m_ui;
    QString m_name;
    std::shared_ptr<SState> m_state;
    QTimer m_poll;
};

// The device's side of one measurement on a linked window: the start
// report, then the scan; before the spectrum at each key of `between` has
// gone out, the window has taken every spectrum before it and the action
// runs. With `finish`, the finish report ends it.
bool DeviceMeasures(CMeasureSite &site, const QByteArrayList &scan,
                    const QMap<int, std::function<void()>> &between, bool finish)
{
    MainWindow &w = site.W();
    int spectra = 0;
    bool finished = false;
    QObject listening; // ends the connection before the counters go
    QObject::connect(&w.Client(), &CZerakClient::packedReceived, &listening,
                     [&](QTcpSocket *, const QByteArray &frame) {
                         const qint32 type = DecodePackage(frame).type;
                         spectra += type == VSK_PKG_SPECTRUM ? 1 : 0;
                         finished = finished || type == VSK_PKG_FINISH_MEASURE;
                     });
    if (!site.peer->SendPackage(DevicePackage::StartMeasurePackage(kArea, true))
        || !site.peer->SendPackage(DevicePackage::Request(VSK_PKG_MEASURE_STARTED)))
        return false;
    for (int n = 0; n <= scan.size(); ++n) {
        if (between.contains(n)) {
            if (!QTest::qWaitFor([&] { return spectra == n; }, 20000))
                return false;
            between[n]();
        }
        if (n < scan.size() && !site.peer->SendPackage(scan[n]))
            return false;
    }
    if (!finish)
        return QTest::qWaitFor([&] { return spectra == scan.size(); }, 20000);
    return site.peer->SendPackage(DevicePackage::FinishMeasurePackage(true, false))
           && QTest::qWaitFor([&] { return finished; }, 20000);
}

// The records of a recording file: header values, then per record the
// position and every value, as text to compare.
QStringList Records(const QString &path)
{
    CRecordReader reader;
    if (!reader.Open(path))
        return {QStringLiteral("<unreadable>")};
    QStringList out;
    CSpectrum s;
    int index = 0, yFrom = 0, yTo = 0, x = 0;
    while (reader.ReadRecord(&s, &index, &yFrom, &yTo, &x))
        out << QStringLiteral("%1 %2 %3 %4").arg(index).arg(yFrom).arg(yTo).arg(x);
    return out;
}

// The positions of the scan's first count spectra, as the recording keeps
// them.
QStringList Positions(const QByteArrayList &scan, int count)
{
    QStringList out;
    for (const QByteArray &package : scan.mid(0, count)) {
        const SpectrumPosition p = SpectrumOf(package).position;
        out << QStringLiteral("%1 %2 %3 %4").arg(p.measureIndex).arg(p.yFrom).arg(p.yTo).arg(
                   p.xColumn);
    }
    return out;
}

const QString kUnsaved =
    QStringLiteral("The active measurement is not saved yet. Do you want to save the measurement ");

// The kinds of the questions asked from index from on.
QStringList Kinds(const ScriptedUi &ui, int from)
{
    QStringList kinds;
    for (const ScriptedUi::Question &q : ui.questions.mid(from))
        kinds << q.kind;
    return kinds;
}

// The pins a side file holds, as "type@x,y".
QStringList PinsIn(const QString &meta)
{
    CResultMap map;
    map.LoadPins(meta);
    QStringList out;
    for (const CResultMapPin &pin : map.Pins())
        out << QStringLiteral("%1@%2,%3").arg(pin.type).arg(pin.x).arg(pin.y);
    return out;
}

QStringList PinsShown(MainWindow &w)
{
    QStringList out;
    for (const CResultMapPin &pin : w.SpectrumView()->resultMap.Pins())
        out << QStringLiteral("%1@%2,%3").arg(pin.type).arg(pin.x).arg(pin.y);
    return out;
}

// A template file in the template folder, written before the window
// lists the templates.
bool WriteTemplateFile(const QString &name, const QSettings::SettingsMap &values)
{
    QString error;
    if (!QDir().mkpath(MainWindow::TemplateFolder())
        || !SaveXmlSettings(values, QDir(MainWindow::TemplateFolder()).filePath(name + ".xml"),
                            &error)) {
        qWarning() << name << error;
        return false;
    }
    return true;
}

// The automatic save on, into folder.
void AutoSaveInto(MainWindow &w, const QString &folder)
{
    w.Conf().SetValue(QStringLiteral("autosave_single_measurement"), true, false);
    w.Conf().SetValue(QStringLiteral("autosave_folder"), folder, false);
}

// The window on a scripted device with the flakes definition installed.
#define ZERAK_LINKED_SITE(site, f, w, ui)                                                          \
    CMeasureSite site(false);                                                                      \
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));                                   \
    MainWindowFixture &f = *site.f;                                                                \
    QVERIFY(                                                                                       \
        !netfixture::Write(flakesscan::Definition(), MainWindowFixture::DataDir()).isEmpty());    \
    MainWindow &w = f.Make();                                                                      \
    Ui::MainWindow *ui = w.Form();                                                                 \
    QVERIFY(Installed(w));                                                                         \
    QVERIFY(linkedwindow::WaitLinked(w, site.frames))

// Counts, by type, the frames the window has taken while it lives.
class CTaken
{
public:
    explicit CTaken(MainWindow &w)
    {
        QObject::connect(&w.Client(), &CZerakClient::packedReceived, &m_listening,
                         [this](QTcpSocket *, const QByteArray &frame) {
                             m_types << DecodePackage(frame).type;
                         });
    }
    int Count(qint32 type) const { return m_types.count(type); }

private:
    QList<qint32> m_types;
    QObject m_listening; // goes first, and the connection with it
};

// The device begins a run of its own: its start report and the first count
// spectra of scan; true once the window has taken them (counted by taken,
// made before).
bool DeviceBeginsRun(CMeasureSite &site, const CTaken &taken, const QByteArrayList &scan, int count)
{
    QByteArrayList run{DevicePackage::StartMeasurePackage(kArea, true),
                       DevicePackage::Request(VSK_PKG_MEASURE_STARTED)};
    run += scan.mid(0, count);
    for (const QByteArray &package : qAsConst(run)) {
        if (!site.peer->SendPackage(package))
            return false;
    }
    return QTest::qWaitFor([&] { return taken.Count(VSK_PKG_SPECTRUM) == count; }, 20000);
}

} // namespace

class TestMainWindowEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void wholeMeasurement_data();
    void wholeMeasurement();
    void shownSpectraStayOutOfTheMeasurement();
    void deviceGoneMidScan_data();
    void deviceGoneMidScan();
    void operatorDisconnectsMidScan();
    void failedAutoSaveAsksAtTheNextStart();
    void replacingAnUnsavedScan_data();
    void replacingAnUnsavedScan();
    void deviceOwnStartOverAnUnsavedScan_data();
    void deviceOwnStartOverAnUnsavedScan();
    void declinedRunAcrossAReconnect();
    void toggleStopsWithoutAsking();
    void saveDuringAScan_data();
    void saveDuringAScan();
    void loadNeverSavesOverTheFileItLoads();
    void workingRecordingIsNoMeasurement();
    void runWithoutItsRecording();
    void defaultAfterAnotherTemplate();
    void runOfNothingIdentified_data();
    void runOfNothingIdentified();
    void autoSaveNamedLikeTheWorkingRecording();
    void controlsRefusedMidRun_data();
    void controlsRefusedMidRun();
    void pinsTravelWithTheirMeasurement();
    void deviceBeginsWhileLoadAsks_data();
    void deviceBeginsWhileLoadAsks();
    void loadDuringAScanSaysWhy();
    void exitAsksAsCloseDoes();

    // Closing the window while the device measures.
    void closeStopsTheDevice_data();
    void closeStopsTheDevice();
    void closeAfterARunBegunAtTheQuestion();
};

void TestMainWindowEndToEnd::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
    QVERIFY(MainWindowFixture::WriteClassicDefaultTemplate());
}

void TestMainWindowEndToEnd::wholeMeasurement_data()
{
    QTest::addColumn<bool>("onDevice");
    QTest::newRow("device addresses") << true;
    QTest::newRow("loopback") << false;
}

void TestMainWindowEndToEnd::wholeMeasurement()
{
    QFETCH(bool, onDevice);
    if (onDevice)
        ZERAK_NEED_DEVICE_NAMESPACE();
    CMeasureSite site(onDevice);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    MainWindowFixture &f = *site.f;
    QTemporaryDir out; // the automatic saves and the export
    QTemporaryDir definition;
    QVERIFY(out.isValid() && definition.isValid());
    QVariantMap conf{{QStringLiteral("autosave_single_measurement"), true},
                     {QStringLiteral("autosave_folder"), out.path()}};
    for (const SMaterial &m : kMaterials)
        conf.insert(QStringLiteral("MaterialColor_%1").arg(m.id), QString::fromLatin1(m.colour));
    QVERIFY(f.StoreConf(conf));

    QVERIFY(!netfixture::Write(flakesscan::Definition(), MainWindowFixture::DataDir()).isEmpty());

    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();
    QVERIFY(Installed(w));
    QVERIFY(linkedwindow::WaitLinked(w, site.frames));
    // The template the operator chose names the automatic save.
    QVERIFY(MainWindowFixture::ListTemplate(w, QStringLiteral("Flakes")));
    Silence(f);
    const int voicesBefore = f.sounds.Played().size();
    const int askedBefore = f.ui.questions.size();
    const int unansweredBefore = f.ui.Unanswered();

    // --- The operator starts: the scan parameters, then the start. ---
    QVERIFY(ui->actionStart->isCheckable());
    QByteArrayList sent;
    QVERIFY(site.Collect([&] { ui->actionStart->trigger(); }, &sent));
    QCOMPARE(sent, QByteArrayList({DevicePackage::ScanParametersPackage(ScanParametersPayload()),
                                   Control(VSK_CTRL_START, 1)}));
    QCOMPARE(DecodePackage(sent[0]).type, qint32(VSK_PKG_SCAN_PARAMETERS));
    const DevicePackage start = DecodePackage(sent[1]);
    QCOMPARE(start.type, qint32(VSK_PKG_DEVICE_CONTROL));
    QCOMPARE(start.b, qint32(VSK_CTRL_START));
    const auto *control = std::get_if<DeviceControlPayload>(&start.payload);
    QVERIFY(control);
    QCOMPARE(control->value, 1);
    QCOMPARE(w.RunStamp().templateName, QStringLiteral("Flakes"));
    const QDateTime started =
        QDateTime::fromString(w.RunStamp().date + QLatin1Char(' ') + w.RunStamp().time,
                              QStringLiteral("yyyy-MM-dd hh-mm"));
    QVERIFY2(started.isValid(), qPrintable(w.RunStamp().date + ' ' + w.RunStamp().time));
    QVERIFY(qAbs(started.secsTo(QDateTime::currentDateTime())) < 300);

    // --- The device measures: start report, started, the scan, finished. ---
    QList<qint32> received; // types, after the window handled each frame
    QObject listening;      // ends the connection before the list goes
    QObject::connect(
        &w.Client(), &CZerakClient::packedReceived, &listening,
        [&](QTcpSocket *, const QByteArray &frame) { received << DecodePackage(frame).type; });
    const QByteArrayList scan = ScanPackages();
    QVERIFY(site.peer->SendPackage(DevicePackage::StartMeasurePackage(kArea, true)));
    QVERIFY(site.peer->SendPackage(DevicePackage::Request(VSK_PKG_MEASURE_STARTED)));
    for (const QByteArray &package : scan)
        QVERIFY(site.peer->SendPackage(package));
    QVERIFY(site.peer->SendPackage(DevicePackage::FinishMeasurePackage(true, false)));
    QTRY_VERIFY_WITH_TIMEOUT(received.contains(VSK_PKG_FINISH_MEASURE), 20000);
    QCOMPARE(received.count(VSK_PKG_SPECTRUM), scan.size());
    QCOMPARE(w.ScanActive(), 0);

    // --- Counted as the same detector counts the same spectra. ---
    QVERIFY(w.ScanSettings().validation > 1); // so that short runs are left out
    SExpected e;
    QVERIFY(Expect(definition.path(), scan, w.ScanSettings().validation, &e));
    QCOMPARE(e.counts.size(), 3);
    QVERIFY(e.counted < e.identified);
    QVERIFY(e.identified < scan.size());
    QCOMPARE(TableRows(w), ExpectedRows(e));
    QCOMPARE(w.ValidCount(), e.counted);
    QCOMPARE(Points(w), e.points.join(QLatin1Char(' ')));
    for (const CResultMapPoint &p : w.SpectrumView()->resultMap.Points())
        QCOMPARE(QColor(p.color).name(), w.MaterialColor(p.key).name());

    // --- The recording: version 4, the start's header, every spectrum. ---
    const QString recording = MainWindowFixture::DataDir() + QStringLiteral("/measure.msr");
    CRecordReader reader;
    QVERIFY(reader.Open(recording));
    QCOMPARE(reader.Version(), 4);
    const CRecordHeader &h = reader.Header();
    // Without a template the window measures with its working settings:
    // scan validation, light distance 150, limits 20 and 300, no quality.
    const QList<int> header{h.pixelCount,     h.xFirst,         h.yLow,   h.columns,
                            h.yHigh,          h.scanValidation, h.lightD, h.lowLimit,
                            h.overflowLimit,  h.signalQuality,  h.stepX,  h.referenceLevel,
                            h.intensityPixel, h.scanSpeed};
    QCOMPARE(header, QList<int>({kPixels, kArea.firstColumn, kArea.yLow, kArea.columns, kArea.yHigh,
                                 w.ScanSettings().validation, 150, 20, 300, -1, kArea.columnStep,
                                 kArea.referenceRaw, kArea.intensityPixel, kArea.scanSpeed}));
    CSpectrum record;
    CSpectrum original(kPixels);
    int index = 0, yFrom = 0, yTo = 0, x = 0;
    for (int n = 0; n < scan.size(); ++n) {
        QVERIFY2(reader.ReadRecord(&record, &index, &yFrom, &yTo, &x),
                 qPrintable(QString::number(n)));
        const SpectrumPayload payload = SpectrumOf(scan[n]);
        QVERIFY(payload.ReadInto(original));
        const SpectrumPosition &p = payload.position;
        QCOMPARE(QList<int>({index, yFrom, yTo, x}),
                 QList<int>({p.measureIndex, p.yFrom, p.yTo, p.xColumn}));
        QCOMPARE(record.PixelCount(), kPixels);
        for (int i = 0; i < kPixels; ++i) {
            QCOMPARE(*record.raw.At(i), *original.raw.At(i));
            QCOMPARE(*record.normalized.At(i), *original.normalized.At(i));
        }
    }
    QVERIFY(!reader.ReadRecord(&record, &index, &yFrom, &yTo, &x));

    // --- Saved on its own under the template's name, with its picture. ---
    const QString base = out.path() + QStringLiteral("/Flakes-") + w.RunStamp().date
                         + QLatin1Char('-') + w.RunStamp().time;
    QCOMPARE(testutil::ReadFile(base + QStringLiteral(".msr")), testutil::ReadFile(recording));
    QCOMPARE(w.CurrentMeasurementPath(), base + QStringLiteral(".msr"));
    QVERIFY(w.windowTitle().endsWith(QFileInfo(base).fileName()));
    const QImage picture(base + QStringLiteral(".png"));
    QCOMPARE(picture.size(), QSize(1175, 600)); // table beside an 800 x 600 map
    for (const SMaterial &m : kMaterials) {
        const QRgb colour = QColor(QString::fromLatin1(m.colour)).rgb();
        int found = 0;
        for (int y = 0; y < picture.height() && found == 0; y += 2) {
            for (int px = 0; px < picture.width(); ++px)
                found += picture.pixel(px, y) == colour ? 1 : 0;
        }
        QVERIFY2(found > 0, m.name);
    }

    // --- The voices of the start and the end, one after the other. ---
    Silence(f);
    QCOMPARE(Voices(f.sounds, voicesBefore), QStringList({"m_started", "m_finished"}));
    QCOMPARE(f.sounds.Overlaps(), 0);

    // --- The operator keeps the result as a pad and loads it again. ---
    {
        CKeyboardAnswer keyboard(f.ui, QStringLiteral("flakes1"));
        w.on_btnSavePad_clicked();
        QCOMPARE(keyboard.Answered(), 1);
    }
    const QString pad = MainWindowFixture::DataDir() + QStringLiteral("/results/flakes1.SMR");
    QCOMPARE(testutil::ReadFile(pad), ExpectedPad(e));
    // Loading starts from an empty result: only the pad brings the rows back.
    f.ui.files.enqueue({QStringLiteral("flakes1")});
    w.on_btnLoadPad_clicked();
    QCOMPARE(TableRows(w), ExpectedRows(e));

    // --- ... and exports it, answering the export options as they come. ---
    const QString csv = out.path() + QStringLiteral("/flakes.csv");
    f.ui.files.enqueue({csv});
    QString options; // the options dialog, when the export asked with one
    const int dialogsBefore = f.ui.dialogs.size();
    f.ui.dialogs.enqueue([&options](QDialog *d) {
        options = d->objectName().isEmpty() ? QStringLiteral("<dialog>") : d->objectName();
        d->accept(); // as it stands: every material was found, so either choice
        return d->result();
    });
    ui->actionExport_Measurement_Results->trigger();
    if (f.ui.dialogs.size() > dialogsBefore)
        f.ui.dialogs.removeLast();
    QCOMPARE(testutil::ReadFile(csv), ExpectedCsv(e));
    if (!options.isEmpty())
        qInfo("the export asked with %s", qPrintable(options));

    // --- The saved measurement, loaded again, recomputes to the same table. ---
    ui->resultTable->setRowCount(0);
    f.ui.files.enqueue({base + QStringLiteral(".msr")});
    ui->actionLoad_Measurement->trigger();
    QVERIFY(!w.Recomputing());
    QCOMPARE(TableRows(w), ExpectedRows(e));
    QCOMPARE(w.ValidCount(), e.counted);
    QCOMPARE(Points(w), e.points.join(QLatin1Char(' ')));

    // Nothing asked on the way besides the chosen files (and the export's
    // options).
    for (const ScriptedUi::Question &q : f.ui.questions.mid(askedBefore))
        QVERIFY2(q.kind == QLatin1String("open") || q.kind == QLatin1String("save")
                     || q.kind == QLatin1String("dialog"),
                 qPrintable(q.kind + QStringLiteral(": ") + q.text));
    QCOMPARE(f.ui.Unanswered(), unansweredBefore);
}

// Spectra shown again while the device measures (the mode switches, the
// live spectrum stored in a slot, which evaluate what is on show) are no
// spectra of the measurement: the recording holds the device's records
// byte for byte, and the counts and the map are those of the same scan
// measured untouched.
void TestMainWindowEndToEnd::shownSpectraStayOutOfTheMeasurement()
{
    CMeasureSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    MainWindowFixture &f = *site.f;
    QVERIFY(!netfixture::Write(flakesscan::Definition(), MainWindowFixture::DataDir()).isEmpty());
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();
    QVERIFY(Installed(w));
    QVERIFY(linkedwindow::WaitLinked(w, site.frames));
    QCOMPARE(w.InterfaceType(), 1);
    const QByteArrayList scan = ScanPackages();
    const QString recording = MainWindowFixture::DataDir() + QStringLiteral("/measure.msr");

    QVERIFY(DeviceMeasures(site, scan, {}, true));
    const QByteArray untouched = testutil::ReadFile(recording);
    QCOMPARE(Records(recording), Positions(scan, scan.size()));
    const QStringList rows = TableRows(w);
    const int valid = w.ValidCount();
    const QString points = Points(w);
    QVERIFY(valid > 0);

    // The same scan, with the operator busy in the middle of it.
    auto storeThrice = [&] {
        for (int i = 0; i < 3; ++i)
            ui->actionCopy_current_Measure_Spec->trigger();
    };
    int storedInSlots = 0;
    const QMap<int, std::function<void()>> busy{
        {12, storeThrice},
        {30,
         [&] {
             ui->actionMonitorMode->trigger(); // to the analysis layout
             QCOMPARE(w.Mode(), 1);
             storeThrice();
             for (const CSpectrum *s : w.SlotList())
                 storedInSlots += s->visible ? 1 : 0;
             ui->actionMonitorMode->trigger();
             QCOMPARE(w.Mode(), 0);
         }},
        {55,
         [&] {
             // Back to the slots that are filled now: all of them are
             // evaluated again.
             ui->actionMonitorMode->trigger();
             ui->btnMeasureMode->click();
             ui->btnSpecMode->click();
             storeThrice();
             ui->actionMonitorMode->trigger();
         }},
        {81, storeThrice},
    };
    QVERIFY(DeviceMeasures(site, scan, busy, true));
    QVERIFY2(storedInSlots >= 2, qPrintable(QString::number(storedInSlots)));
    QCOMPARE(w.Mode(), 0);
    QCOMPARE(Records(recording), Positions(scan, scan.size()));
    QVERIFY(testutil::ReadFile(recording) == untouched);
    QCOMPARE(TableRows(w), rows);
    QCOMPARE(w.ValidCount(), valid);
    QCOMPARE(Points(w), points);
}

void TestMainWindowEndToEnd::deviceGoneMidScan_data()
{
    QTest::addColumn<bool>("autosave");
    QTest::newRow("saved by hand") << false;
    QTest::newRow("saved on its own") << true;
}

// The device goes away in the middle of a scan: the window leaves the
// measurement at once, says so once, and keeps what arrived in a whole
// recording that saves and loads again to the same result.
void TestMainWindowEndToEnd::deviceGoneMidScan()
{
    QFETCH(bool, autosave);
    CMeasureSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    MainWindowFixture &f = *site.f;
    QTemporaryDir out;
    QTemporaryDir definition;
    QVERIFY(out.isValid() && definition.isValid());
    QVERIFY(f.StoreConf({{QStringLiteral("autosave_single_measurement"), autosave},
                         {QStringLiteral("autosave_folder"), out.path()}}));
    QVERIFY(!netfixture::Write(flakesscan::Definition(), MainWindowFixture::DataDir()).isEmpty());
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();
    QVERIFY(Installed(w));
    QVERIFY(linkedwindow::WaitLinked(w, site.frames));
    QVERIFY(MainWindowFixture::ListTemplate(w, QStringLiteral("Flakes")));
    const int askedBefore = f.ui.questions.size();

    ui->actionStart->trigger();
    QVERIFY(ui->actionStart->isChecked());
    const int arrived = 42;
    const QByteArrayList scan = ScanPackages().mid(0, arrived);
    QVERIFY(DeviceMeasures(site, scan, {}, false));
    QVERIFY(ui->actionStop->isVisible());
    QVERIFY(w.ScanActive() > 0);

    site.peer->answerDiscovery = false;
    site.peer->CloseClient();
    QVERIFY(QTest::qWaitFor([&] { return !w.Client().IsConnected(); }, 10000));
    f.timers.Advance(1000); // supervision finds the link gone
    QVERIFY(!w.Link().Up());
    QVERIFY(!ui->actionStop->isVisible());
    QVERIFY(!ui->actionStart->isChecked());
    QCOMPARE(w.ScanActive(), 0);
    const QString told = QStringLiteral("The device is no longer connected: the measurement was "
                                        "interrupted.\nThe spectra received until then are kept.");
    auto toldCount = [&] {
        int n = 0;
        for (const ScriptedUi::Question &q : f.ui.questions.mid(askedBefore))
            n += q.kind == QLatin1String("warning") && q.text == told ? 1 : 0;
        return n;
    };
    QCOMPARE(toldCount(), 1);
    // The search goes on; nothing more is said about it.
    for (int i = 0; i < 4; ++i)
        f.timers.Advance(3000);
    QCOMPARE(toldCount(), 1);
    QCOMPARE(f.ui.questions.size(), askedBefore + 1);

    // What arrived is counted and recorded, the file closed whole.
    SExpected e;
    QVERIFY(Expect(definition.path(), scan, w.ScanSettings().validation, &e));
    QCOMPARE(TableRows(w), ExpectedRows(e));
    const QString recording = MainWindowFixture::DataDir() + QStringLiteral("/measure.msr");
    QCOMPARE(Records(recording), Positions(scan, arrived));

    const QString base = out.path() + QStringLiteral("/Flakes-") + w.RunStamp().date
                         + QLatin1Char('-') + w.RunStamp().time;
    QString saved = base + QStringLiteral(".msr");
    if (autosave) {
        QCOMPARE(w.CurrentMeasurementPath(), saved);
    } else {
        QVERIFY(!QFileInfo::exists(saved));
        saved = out.path() + QStringLiteral("/kept.msr");
        f.ui.files.enqueue({saved});
        ui->actionSave_Measurement->trigger();
    }
    QCOMPARE(testutil::ReadFile(saved), testutil::ReadFile(recording));

    // Loaded again, it recomputes to the same table.
    ui->resultTable->setRowCount(0);
    f.ui.files.enqueue({saved});
    ui->actionLoad_Measurement->trigger();
    QVERIFY(!w.Recomputing());
    QCOMPARE(TableRows(w), ExpectedRows(e));
    QCOMPARE(w.ValidCount(), e.counted);
}

// The operator unchecks Connect in the middle of a scan: the device is told
// to stop while the link still carries it, the window keeps what arrived and
// says why in words of its own, and what the device still sends is neither
// drawn nor recorded.
void TestMainWindowEndToEnd::operatorDisconnectsMidScan()
{
    CMeasureSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    MainWindowFixture &f = *site.f;
    QTemporaryDir definition;
    QVERIFY(definition.isValid());
    QVERIFY(!netfixture::Write(flakesscan::Definition(), MainWindowFixture::DataDir()).isEmpty());
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();
    QVERIFY(Installed(w));
    QVERIFY(linkedwindow::WaitLinked(w, site.frames));
    const int askedBefore = f.ui.questions.size();

    ui->actionStart->trigger();
    const QByteArrayList scan = ScanPackages();
    const int arrived = 42;
    QVERIFY(DeviceMeasures(site, scan.mid(0, arrived), {}, false));
    QVERIFY(w.ScanActive() > 0);
    const QString recording = MainWindowFixture::DataDir() + QStringLiteral("/measure.msr");

    QByteArrayList sent;
    // The stop goes out before the connection closes with the disconnect.
    QVERIFY(site.CollectClosing([&] { ui->actionConnect_Vesk->trigger(); }, &sent));
    QCOMPARE(sent, QByteArrayList({Control(VSK_CTRL_STOP, 0)}));
    QVERIFY(!w.Link().Up());
    QVERIFY(!w.Client().IsConnected());
    QCOMPARE(w.ScanActive(), 0);
    QVERIFY(!ui->actionStart->isChecked());
    QVERIFY(!ui->actionStop->isVisible());
    QStringList told;
    for (const ScriptedUi::Question &q : f.ui.questions.mid(askedBefore))
        told << q.kind + QStringLiteral(": ") + q.text;
    QCOMPARE(told, QStringList({"warning: The measurement was stopped because the device was "
                                "disconnected.\nThe spectra received until then are kept."}));

    SExpected e;
    QVERIFY(Expect(definition.path(), scan.mid(0, arrived), w.ScanSettings().validation, &e));
    QCOMPARE(TableRows(w), ExpectedRows(e));
    const QString points = Points(w);
    const QByteArray kept = testutil::ReadFile(recording);
    QCOMPARE(Records(recording), Positions(scan, arrived));
    // What the spectrum view shows: the live spectrum and the result label.
    const auto shown = [&] {
        QStringList out;
        if (const CSpectrum *live = w.LiveSpectrum()) {
            for (int i = 0; i < live->PixelCount(); ++i)
                out << QString::number(*live->raw.At(i));
        }
        const CInfoLabel *result = w.SpectrumView()->FindLabel(1);
        out << (result ? result->text : QStringLiteral("<none>"));
        return out;
    };
    const QStringList shownAtTheStop = shown();

    // The device goes on before it takes the stop: no connection carries the
    // rest of the scan and its finish, and nothing changes.
    int spectra = 0;
    bool finished = false;
    bool started = false;
    QObject listening;
    QObject::connect(&w.Client(), &CZerakClient::packedReceived, &listening,
                     [&](QTcpSocket *, const QByteArray &frame) {
                         const qint32 type = DecodePackage(frame).type;
                         spectra += type == VSK_PKG_SPECTRUM ? 1 : 0;
                         finished = finished || type == VSK_PKG_FINISH_MEASURE;
                         started = started || type == VSK_PKG_START_MEASURE;
                     });
    for (const QByteArray &package : scan.mid(arrived))
        QVERIFY(!site.peer->SendPackage(package));
    QVERIFY(!site.peer->SendPackage(DevicePackage::FinishMeasurePackage(false, false)));
    QCoreApplication::processEvents();
    f.timers.Advance(1000);
    QCOMPARE(spectra, 0);
    QVERIFY(!finished);
    QCOMPARE(TableRows(w), ExpectedRows(e));
    QCOMPARE(Points(w), points);
    QCOMPARE(shown(), shownAtTheStop);
    QVERIFY(testutil::ReadFile(recording) == kept);
    QCOMPARE(f.ui.questions.size(), askedBefore + 1);

    // On again, a new connection carries the device's packages again.
    ui->actionConnect_Vesk->trigger();
    QVERIFY(linkedwindow::WaitLinked(w, site.frames));
    QVERIFY(site.peer->SendPackage(DevicePackage::StartMeasurePackage(kArea, true)));
    QVERIFY(QTest::qWaitFor([&] { return started; }, 10000));
    QCOMPARE(w.ScanActive(), 5);
}

// The automatic save of a measurement fails (a full disk): the operator is
// told, and the next start asks before the measurement is replaced, as if
// the save were off. A measurement that was saved on its own is not asked
// about.
void TestMainWindowEndToEnd::failedAutoSaveAsksAtTheNextStart()
{
    CMeasureSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    MainWindowFixture &f = *site.f;
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QVERIFY(f.StoreConf({{QStringLiteral("autosave_single_measurement"), true},
                         {QStringLiteral("autosave_folder"), out.path()}}));
    QVERIFY(!netfixture::Write(flakesscan::Definition(), MainWindowFixture::DataDir()).isEmpty());
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();
    QVERIFY(Installed(w));
    QVERIFY(linkedwindow::WaitLinked(w, site.frames));
    const QByteArrayList scan = ScanPackages().mid(0, 30);
    const int askedBefore = f.ui.questions.size();

    // Saved on its own: the next start asks nothing.
    ui->actionStart->trigger();
    QVERIFY(DeviceMeasures(site, scan, {}, true));
    QVERIFY(!w.CurrentMeasurementPath().isEmpty());
    QVERIFY(w.Form()->resultTable->rowCount() > 0);
    QByteArrayList sent;
    QVERIFY(site.Collect([&] { ui->actionStart->trigger(); }, &sent));
    QCOMPARE(sent.value(1), Control(VSK_CTRL_START, 1));
    QCOMPARE(f.ui.questions.size(), askedBefore);

    // The second measurement cannot be saved.
    {
        CFaultyFileOps full;
        full.SetFull(true);
        f.ui.buttons.enqueue(QMessageBox::Ok);
        QVERIFY(DeviceMeasures(site, scan, {}, true));
    }
    QCOMPARE(f.ui.questions.size(), askedBefore + 1);
    QCOMPARE(f.ui.questions.last().kind, QStringLiteral("warning"));
    QVERIFY(f.ui.questions.last().text.startsWith(QStringLiteral("Error saving Measurement to ")));
    QVERIFY(w.CurrentMeasurementPath().isEmpty());
    QCOMPARE(QDir(out.path()).entryList({QStringLiteral("*.msr")}).size(), 1);

    // Start asks; Cancel keeps the measurement and starts nothing.
    f.ui.buttons.enqueue(QMessageBox::Cancel);
    QVERIFY(site.Collect([&] { ui->actionStart->trigger(); }, &sent));
    QCOMPARE(sent, QByteArrayList());
    QVERIFY(!ui->actionStart->isChecked());
    QCOMPARE(f.ui.questions.size(), askedBefore + 2);
    QCOMPARE(f.ui.questions.last().kind, QStringLiteral("question"));
    QVERIFY(f.ui.questions.last().text.startsWith(
        QStringLiteral("The active measurement is not saved yet.")));
    QVERIFY(w.Form()->resultTable->rowCount() > 0);
    QCOMPARE(f.ui.Unanswered(), 0);
}

void TestMainWindowEndToEnd::replacingAnUnsavedScan_data()
{
    QTest::addColumn<QString>("path"); // "load" or "close"
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveAs"); // after Yes: the save dialog names a file, or is cancelled
    for (const char *path : {"load", "close"}) {
        QTest::addRow("%s, Cancel", path) << path << int(QMessageBox::Cancel) << false;
        QTest::addRow("%s, No", path) << path << int(QMessageBox::No) << false;
        QTest::addRow("%s, Yes, saved", path) << path << int(QMessageBox::Yes) << true;
        QTest::addRow("%s, Yes, save cancelled", path) << path << int(QMessageBox::Yes) << false;
    }
}

// Loading another measurement or closing the window over a scan that is
// not saved asks first, as a start does, in words of its own: Yes saves
// (a save cancelled cancels the load or the close), No goes on, Cancel
// changes nothing. The scratch recording is never touched.
void TestMainWindowEndToEnd::replacingAnUnsavedScan()
{
    QFETCH(QString, path);
    QFETCH(int, answer);
    QFETCH(bool, saveAs);
    CMeasureSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    MainWindowFixture &f = *site.f;
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QVERIFY(!netfixture::Write(flakesscan::Definition(), MainWindowFixture::DataDir()).isEmpty());
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();
    QVERIFY(Installed(w));
    QVERIFY(linkedwindow::WaitLinked(w, site.frames));
    QVERIFY(f.window->Conf().BoolSetting(EKey::ShowSaveWarning));
    const QByteArrayList scan = ScanPackages();
    const QString recording = MainWindowFixture::DataDir() + QStringLiteral("/measure.msr");

    // An older measurement, saved; then the whole scan, not saved.
    const QString old = out.filePath(QStringLiteral("old.msr"));
    ui->actionStart->trigger();
    QVERIFY(DeviceMeasures(site, scan.mid(0, 30), {}, true));
    f.ui.files.enqueue({old});
    ui->actionSave_Measurement->trigger();
    QCOMPARE(w.CurrentMeasurementPath(), old);
    const QStringList oldRows = TableRows(w);
    ui->actionStart->trigger(); // the saved one is not asked about
    QVERIFY(DeviceMeasures(site, scan, {}, true));
    const QByteArray unsaved = testutil::ReadFile(recording);
    const QStringList rows = TableRows(w);
    const QString title = w.windowTitle();
    QVERIFY(rows != oldRows);
    QVERIFY(w.MeasurementName().isEmpty());
    const int askedBefore = f.ui.questions.size();

    const QString kept = out.filePath(QStringLiteral("kept.msr"));
    const bool load = path == QLatin1String("load");
    if (load)
        f.ui.files.enqueue({old});
    f.ui.buttons.enqueue(answer);
    if (answer == QMessageBox::Yes)
        f.ui.files.enqueue(saveAs ? QStringList{kept} : QStringList());
    bool closed = false;
    if (load)
        ui->actionLoad_Measurement->trigger();
    else
        closed = w.close();

    const bool goOn = answer == QMessageBox::No || (answer == QMessageBox::Yes && saveAs);
    QStringList kinds;
    if (load)
        kinds << QStringLiteral("open");
    kinds << QStringLiteral("question");
    if (answer == QMessageBox::Yes)
        kinds << QStringLiteral("save");
    QCOMPARE(Kinds(f.ui, askedBefore), kinds);
    QCOMPARE(f.ui.Unanswered(), 0);
    const ScriptedUi::Question &q = f.ui.questions[askedBefore + (load ? 1 : 0)];
    QCOMPARE(q.title, QStringLiteral("WQM"));
    QCOMPARE(q.text, kUnsaved
                         + (load ? QStringLiteral("before loading another measurement?")
                                 : QStringLiteral("before closing the program?")));
    QCOMPARE(q.buttons, int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel));
    QCOMPARE(q.defaultButton, int(QMessageBox::Yes));
    QVERIFY(testutil::ReadFile(recording) == unsaved);
    if (answer == QMessageBox::Yes && saveAs)
        QVERIFY(testutil::ReadFile(kept) == unsaved);
    else
        QVERIFY(!QFileInfo::exists(kept));

    if (!load) {
        QCOMPARE(closed, goOn);
        QCOMPARE(TableRows(w), rows);
        return;
    }
    if (!goOn) {
        QCOMPARE(TableRows(w), rows);
        QCOMPARE(w.windowTitle(), title);
        QVERIFY(w.CurrentMeasurementPath().isEmpty());
        return;
    }
    QCOMPARE(w.CurrentMeasurementPath(), old);
    QCOMPARE(TableRows(w), oldRows);
    // What is on show now has its name: the next start asks nothing.
    QByteArrayList sent;
    QVERIFY(site.Collect([&] { ui->actionStart->trigger(); }, &sent));
    QCOMPARE(sent.value(1), Control(VSK_CTRL_START, 1));
    QCOMPARE(f.ui.questions.size(), askedBefore + kinds.size());
}

void TestMainWindowEndToEnd::deviceOwnStartOverAnUnsavedScan_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveAs");     // after Yes: a file named, or the dialog cancelled
    QTest::addColumn<bool>("whileAsked"); // the run's start arrives while the question is open
    QTest::newRow("Cancel, run begun while asked") << int(QMessageBox::Cancel) << false << true;
    QTest::newRow("Cancel, run begun after") << int(QMessageBox::Cancel) << false << false;
    QTest::newRow("Yes, save cancelled") << int(QMessageBox::Yes) << false << true;
    QTest::newRow("No") << int(QMessageBox::No) << false << true;
    QTest::newRow("Yes, saved") << int(QMessageBox::Yes) << true << true;
}

// The device's own start control over a scan that is not saved: the
// window asks as a plain start does, while the device measures already.
// Declined, the device is told to stop, and nothing of its run (start
// report, spectra, end) touches the measurement on show or its recording;
// a later start measures as always. Let go on, the run is the new
// measurement, whole.
void TestMainWindowEndToEnd::deviceOwnStartOverAnUnsavedScan()
{
    QFETCH(int, answer);
    QFETCH(bool, saveAs);
    QFETCH(bool, whileAsked);
    CMeasureSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    MainWindowFixture &f = *site.f;
    QTemporaryDir out;
    QTemporaryDir definition;
    QVERIFY(out.isValid() && definition.isValid());
    QVERIFY(!netfixture::Write(flakesscan::Definition(), MainWindowFixture::DataDir()).isEmpty());
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();
    QVERIFY(Installed(w));
    QVERIFY(linkedwindow::WaitLinked(w, site.frames));
    const QByteArrayList scan = ScanPackages();
    const QString recording = MainWindowFixture::DataDir() + QStringLiteral("/measure.msr");

    ui->actionStart->trigger();
    QVERIFY(DeviceMeasures(site, scan.mid(0, 30), {}, true));
    const QByteArray unsaved = testutil::ReadFile(recording);
    const QStringList rows = TableRows(w);
    const QString points = Points(w);
    QVERIFY(!rows.isEmpty());
    const int askedBefore = f.ui.questions.size();

    // The device's run: its start control, then its start report and the
    // first spectra, which reach the window's socket while the question
    // is open, or once it is answered.
    CTaken taken(w);
    const int early = 20;
    const auto beginRun = [&] {
        QByteArrayList run{DevicePackage::StartMeasurePackage(kArea, true),
                           DevicePackage::Request(VSK_PKG_MEASURE_STARTED)};
        run += scan.mid(0, early);
        qint64 bytes = 0;
        for (const QByteArray &package : qAsConst(run)) {
            QVERIFY(site.peer->SendPackage(package));
            bytes += 12 + package.size(); // magic, length, byte array length
        }
        QVERIFY(QTest::qWaitFor(
            [&] {
                return w.Client().Socket()->bytesAvailable() >= bytes
                       || taken.Count(VSK_PKG_SPECTRUM) == early;
            },
            20000));
    };
    if (whileAsked)
        f.ui.whileAsked = beginRun;
    f.ui.buttons.enqueue(answer);
    const QString kept = out.filePath(QStringLiteral("kept.msr"));
    if (answer == QMessageBox::Yes)
        f.ui.files.enqueue(saveAs ? QStringList{kept} : QStringList());
    QByteArrayList sent;
    QVERIFY(site.Collect(
        [&] {
            QVERIFY(site.peer->SendPackage(
                DevicePackage::DeviceControlPackage(VSK_CTRL_START, 1, QString())));
            QVERIFY(
                QTest::qWaitFor([&] { return taken.Count(VSK_PKG_DEVICE_CONTROL) == 1; }, 20000));
        },
        &sent));
    QVERIFY(!f.ui.whileAsked);
    QStringList kinds{QStringLiteral("question")};
    if (answer == QMessageBox::Yes)
        kinds << QStringLiteral("save");
    QCOMPARE(Kinds(f.ui, askedBefore), kinds);
    QCOMPARE(f.ui.questions[askedBefore].text,
             kUnsaved + QStringLiteral("before starting the new measurement?"));
    const bool goOn = answer == QMessageBox::No || (answer == QMessageBox::Yes && saveAs);
    if (goOn) {
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.value(1), Control(VSK_CTRL_START, 1));
    } else {
        QCOMPARE(sent, QByteArrayList({Control(VSK_CTRL_STOP, 0)}));
    }
    if (!whileAsked)
        beginRun();

    // The rest of the run and its end: finished, or stopped as asked.
    for (const QByteArray &package : scan.mid(early, goOn ? scan.size() - early : 10))
        QVERIFY(site.peer->SendPackage(package));
    QVERIFY(site.peer->SendPackage(DevicePackage::FinishMeasurePackage(goOn, false)));
    QVERIFY(QTest::qWaitFor([&] { return taken.Count(VSK_PKG_FINISH_MEASURE) == 1; }, 20000));
    QCOMPARE(w.ScanActive(), 0);
    QVERIFY(!ui->actionStart->isChecked());
    QVERIFY(!ui->actionStop->isVisible());
    QCOMPARE(f.ui.questions.size(), askedBefore + kinds.size());
    QCOMPARE(f.ui.Unanswered(), 0);

    if (goOn) {
        // The run is the measurement now, whole; what was on show is kept
        // when the operator saved it.
        SExpected e;
        QVERIFY(Expect(definition.path(), scan, w.ScanSettings().validation, &e));
        QCOMPARE(TableRows(w), ExpectedRows(e));
        QCOMPARE(Records(recording), Positions(scan, scan.size()));
        if (saveAs)
            QVERIFY(testutil::ReadFile(kept) == unsaved);
        return;
    }
    QVERIFY(testutil::ReadFile(recording) == unsaved);
    QCOMPARE(TableRows(w), rows);
    QCOMPARE(Points(w), points);
    QVERIFY(w.MeasurementName().isEmpty());
    QVERIFY(!QFileInfo::exists(kept));

    // The declined run is over: the operator's next start asks again, and
    // its run is the new measurement.
    f.ui.buttons.enqueue(QMessageBox::No);
    QVERIFY(site.Collect([&] { ui->actionStart->trigger(); }, &sent));
    QCOMPARE(sent.value(1), Control(VSK_CTRL_START, 1));
    QCOMPARE(Kinds(f.ui, askedBefore), kinds + QStringList{QStringLiteral("question")});
    QVERIFY(DeviceMeasures(site, scan.mid(0, 50), {}, true));
    QCOMPARE(Records(recording), Positions(scan, 50));
}

// A run the operator declined goes on after the link dropped and came
// back: the device is told once more to stop it, and nothing of it is
// counted, shown or saved, its end included.
void TestMainWindowEndToEnd::declinedRunAcrossAReconnect()
{
    QTemporaryDir autosave;
    QVERIFY(autosave.isValid());
    ZERAK_LINKED_SITE(site, f, w, ui);
    const QByteArrayList scan = ScanPackages();
    const QString recording = MainWindowFixture::DataDir() + QStringLiteral("/measure.msr");
    ui->actionStart->trigger();
    QVERIFY(DeviceMeasures(site, scan.mid(0, 30), {}, true));
    AutoSaveInto(w, autosave.path());
    const QByteArray unsaved = testutil::ReadFile(recording);
    const QStringList rows = TableRows(w);
    const QString points = Points(w);

    // The device starts a run of its own; the operator cancels at the
    // unsaved question, and the device goes on regardless.
    CTaken taken(w);
    f.ui.buttons.enqueue(QMessageBox::Cancel);
    QByteArrayList sent;
    QVERIFY(site.Collect(
        [&] {
            QVERIFY(site.peer->SendPackage(
                DevicePackage::DeviceControlPackage(VSK_CTRL_START, 1, QString())));
            QVERIFY(
                QTest::qWaitFor([&] { return taken.Count(VSK_PKG_DEVICE_CONTROL) == 1; }, 20000));
        },
        &sent));
    QCOMPARE(sent, QByteArrayList({Control(VSK_CTRL_STOP, 0)}));
    QVERIFY(DeviceBeginsRun(site, taken, scan, 10));

    // The link drops and comes back while the run goes on.
    site.peer->answerDiscovery = false;
    site.peer->CloseClient();
    QVERIFY(QTest::qWaitFor([&] { return !w.Client().IsConnected(); }, 10000));
    f.timers.Advance(1000);
    QVERIFY(!w.Link().Up());
    site.peer->answerDiscovery = true;
    f.timers.Advance(3000);
    QVERIFY(linkedwindow::WaitLinked(w, site.frames));

    CTaken after(w);
    QVERIFY(site.Collect(
        [&] {
            for (const QByteArray &package : scan.mid(10, 20))
                QVERIFY(site.peer->SendPackage(package));
            QVERIFY(QTest::qWaitFor([&] { return after.Count(VSK_PKG_SPECTRUM) == 20; }, 20000));
        },
        &sent));
    QCOMPARE(sent, QByteArrayList({Control(VSK_CTRL_STOP, 0)}));
    QVERIFY(site.peer->SendPackage(DevicePackage::FinishMeasurePackage(false, false)));
    QVERIFY(QTest::qWaitFor([&] { return after.Count(VSK_PKG_FINISH_MEASURE) == 1; }, 20000));
    f.timers.Advance(100);
    QCOMPARE(TableRows(w), rows);
    QCOMPARE(Points(w), points);
    QVERIFY(testutil::ReadFile(recording) == unsaved);
    QCOMPARE(QDir(autosave.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
    QCOMPARE(f.ui.Unanswered(), 0);

    // A run the device begins afresh is a measurement as always.
    f.ui.buttons.enqueue(QMessageBox::No);
    QVERIFY(site.Collect([&] { ui->actionStart->trigger(); }, &sent));
    QCOMPARE(sent.value(1), Control(VSK_CTRL_START, 1));
    QVERIFY(DeviceMeasures(site, scan.mid(0, 40), {}, true));
    QCOMPARE(Records(recording), Positions(scan, 40));
}

// The tool bar's start toggle, pressed during a scan that is not saved,
// stops it: nothing is asked, and the device is told (control 2 with 0).
// Its end asks nothing either; the next start asks about it as always.
void TestMainWindowEndToEnd::toggleStopsWithoutAsking()
{
    CMeasureSite site(false);
    QVERIFY2(site.Error().isEmpty(), qPrintable(site.Error()));
    MainWindowFixture &f = *site.f;
    QVERIFY(!netfixture::Write(flakesscan::Definition(), MainWindowFixture::DataDir()).isEmpty());
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();
    QVERIFY(Installed(w));
    QVERIFY(linkedwindow::WaitLinked(w, site.frames));
    const QByteArrayList scan = ScanPackages();
    const QString recording = MainWindowFixture::DataDir() + QStringLiteral("/measure.msr");
    const int askedBefore = f.ui.questions.size();

    QByteArrayList started;
    QVERIFY(site.Collect([&] { ui->actionStart->trigger(); }, &started));
    QCOMPARE(started.value(1), Control(VSK_CTRL_START, 1));
    const int arrived = 42;
    QVERIFY(DeviceMeasures(site, scan.mid(0, arrived), {}, false));
    QVERIFY(ui->actionStart->isChecked());
    QVERIFY(ui->resultTable->rowCount() > 0);

    QByteArrayList sent;
    QVERIFY(site.Collect([&] { ui->actionStart->trigger(); }, &sent));
    QCOMPARE(sent, QByteArrayList({started.value(0), Control(VSK_CTRL_START, 0)}));
    QCOMPARE(f.ui.questions.size(), askedBefore);
    QVERIFY(!ui->actionStart->isChecked());

    CTaken taken(w);
    QVERIFY(site.peer->SendPackage(DevicePackage::FinishMeasurePackage(false, false)));
    QVERIFY(QTest::qWaitFor([&] { return taken.Count(VSK_PKG_FINISH_MEASURE) == 1; }, 20000));
    QCOMPARE(Records(recording), Positions(scan, arrived));
    QCOMPARE(f.ui.questions.size(), askedBefore);
    const QByteArray stopped = testutil::ReadFile(recording);

    f.ui.buttons.enqueue(QMessageBox::Cancel);
    QVERIFY(site.Collect([&] { ui->actionStart->trigger(); }, &sent));
    QCOMPARE(sent, QByteArrayList());
    QCOMPARE(Kinds(f.ui, askedBefore), QStringList{QStringLiteral("question")});
    QVERIFY(testutil::ReadFile(recording) == stopped);
    QCOMPARE(f.ui.Unanswered(), 0);
}

void TestMainWindowEndToEnd::saveDuringAScan_data()
{
    QTest::addColumn<bool>("autosave");
    QTest::newRow("automatic save off") << false;
    QTest::newRow("automatic save on") << true;
}

// Save 40 spectra into a 100-spectrum scan: the file holds what had
// arrived; what arrives after it makes the measurement unsaved again (the
// title says so, replacing it asks), and the automatic save at the end
// writes the whole run.
void TestMainWindowEndToEnd::saveDuringAScan()
{
    QFETCH(bool, autosave);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    ZERAK_LINKED_SITE(site, f, w, ui);
    w.Conf().SetValue(QStringLiteral("autosave_single_measurement"), autosave, false);
    w.Conf().SetValue(QStringLiteral("autosave_folder"), out.path(), false);
    QVERIFY(MainWindowFixture::ListTemplate(w, QStringLiteral("Flakes")));
    const QByteArrayList scan = ScanPackages();
    const int early = 40;
    const QString mid = out.filePath(QStringLiteral("midsave2.msr"));
    const int askedBefore = f.ui.questions.size();

    ui->actionStart->trigger();
    QString titleAtTheSave;
    QVERIFY(DeviceMeasures(site, scan,
                           {{early,
                             [&] {
                                 f.ui.files.enqueue({mid});
                                 ui->actionSave_Measurement->trigger();
                                 titleAtTheSave = w.windowTitle();
                             }},
                            {early + 1, [&] {
                                 // The first spectrum the save lacks.
                                 QVERIFY(w.windowTitle().endsWith(
                                     QLatin1String("   New Measurement")));
                             }}},
                           true));
    QVERIFY(titleAtTheSave.endsWith(QLatin1String("   midsave2")));
    QCOMPARE(Records(mid), Positions(scan, early));
    const QString recording = MainWindowFixture::DataDir() + QStringLiteral("/measure.msr");
    QCOMPARE(Records(recording), Positions(scan, scan.size()));

    if (autosave) {
        const QString automatic = out.filePath(QStringLiteral("Flakes-") + w.RunStamp().date
                                               + QLatin1Char('-') + w.RunStamp().time
                                               + QStringLiteral(".msr"));
        QCOMPARE(Records(automatic), Positions(scan, scan.size()));
        QCOMPARE(w.CurrentMeasurementPath(), automatic);
        QVERIFY(w.windowTitle().endsWith(QFileInfo(automatic).completeBaseName()));
        QVERIFY(!w.ShownMeasurement().Unsaved());
        QCOMPARE(Kinds(f.ui, askedBefore), QStringList{"save"});
        return;
    }
    QVERIFY(w.windowTitle().endsWith(QLatin1String("   New Measurement")));
    QVERIFY(w.ShownMeasurement().Unsaved());
    // Loading another file asks first; Cancel keeps the whole scan.
    f.ui.files.enqueue({mid});
    f.ui.buttons.enqueue(QMessageBox::Cancel);
    ui->actionLoad_Measurement->trigger();
    QCOMPARE(Kinds(f.ui, askedBefore), (QStringList{"save", "open", "question"}));
    QCOMPARE(f.ui.questions.last().text,
             kUnsaved + QStringLiteral("before loading another measurement?"));
    QCOMPARE(Records(recording), Positions(scan, scan.size()));
    // Saved again, the file holds the whole run.
    f.ui.files.enqueue({mid});
    ui->actionSave_Measurement->trigger();
    QCOMPARE(Records(mid), Positions(scan, scan.size()));
    QVERIFY(!w.ShownMeasurement().Unsaved());
    QCOMPARE(f.ui.Unanswered(), 0);
}

// Load over an unsaved scan, answered Yes: the save offered never proposes
// the file chosen for loading and refuses it when the operator names it
// anyway; the chosen file loads as it was.
void TestMainWindowEndToEnd::loadNeverSavesOverTheFileItLoads()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());
    ZERAK_LINKED_SITE(site, f, w, ui);
    const QByteArrayList scan = ScanPackages();
    const QString shortRun = out.filePath(QStringLiteral("short62.msr"));
    ui->actionStart->trigger();
    QVERIFY(DeviceMeasures(site, scan.mid(0, 62), {}, true));
    f.ui.files.enqueue({shortRun});
    ui->actionSave_Measurement->trigger();
    const QByteArray shortBytes = testutil::ReadFile(shortRun);
    QCOMPARE(Records(shortRun), Positions(scan, 62));
    // Remembered as the last measurement file: the save dialog would start
    // on it.
    QCOMPARE(w.Conf().LastMapName(), QStringLiteral("short62.msr"));
    ui->actionStart->trigger();
    QVERIFY(DeviceMeasures(site, scan, {}, true));
    const QByteArray unsaved =
        testutil::ReadFile(MainWindowFixture::DataDir() + QStringLiteral("/measure.msr"));
    const int askedBefore = f.ui.questions.size();

    const QString kept = out.filePath(QStringLiteral("kept.msr"));
    f.ui.files.enqueue({shortRun});                      // to load
    f.ui.buttons.enqueue(QMessageBox::Yes);              // save first
    f.ui.files.enqueue({out.path() + "/./short62.msr"}); // the operator names it anyway
    f.ui.buttons.enqueue(QMessageBox::Ok);
    f.ui.files.enqueue({kept});
    ui->actionLoad_Measurement->trigger();

    QCOMPARE(Kinds(f.ui, askedBefore),
             (QStringList{"open", "question", "save", "warning", "save"}));
    for (int n : {askedBefore + 2, askedBefore + 4}) {
        QVERIFY2(!f.ui.questions[n].text.endsWith(QLatin1String("short62.msr")),
                 qPrintable(f.ui.questions[n].text));
    }
    QVERIFY(f.ui.questions[askedBefore + 3].text.contains(shortRun));
    QCOMPARE(f.ui.Unanswered(), 0);
    QVERIFY(testutil::ReadFile(shortRun) == shortBytes);
    QVERIFY(testutil::ReadFile(kept) == unsaved);
    QCOMPARE(w.CurrentMeasurementPath(), shortRun);
    QVERIFY(w.windowTitle().endsWith(QLatin1String("   short62")));
    QCOMPARE(w.ValidCount() > 0, true);
    QVERIFY(!w.Recomputing());
}

// The recording the device measures into is never a saved or loaded
// measurement: saved there under any name, or loaded, the next Start would
// replace it without a question.
void TestMainWindowEndToEnd::workingRecordingIsNoMeasurement()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());
    ZERAK_LINKED_SITE(site, f, w, ui);
    const QByteArrayList scan = ScanPackages();
    const QString data = MainWindowFixture::DataDir();
    const QString working = data + QStringLiteral("/measure.msr");
    const QString link = out.filePath(QStringLiteral("link.msr"));
    QVERIFY(QFile::link(working, link));
    QVERIFY(QFile::link(data, out.filePath(QStringLiteral("data"))));
    const QString kept = out.filePath(QStringLiteral("kept.msr"));
    // A name remembered from an earlier save there is not proposed again.
    w.Conf().SetSetting(EKey::LastMapPath, data);
    w.Conf().SetSetting(EKey::LastMapName, QStringLiteral("measure.msr"));

    ui->actionStart->trigger();
    QVERIFY(DeviceMeasures(site, scan.mid(0, 62), {}, true));
    const QByteArray first = testutil::ReadFile(working);
    QCOMPARE(Records(working), Positions(scan, 62));
    int asked = f.ui.questions.size();
    const QStringList onto = {working, data + QStringLiteral("/./measure.msr"), link,
                              out.filePath(QStringLiteral("data/measure.msr"))};
    for (const QString &name : onto) {
        f.ui.files.enqueue({name});
        f.ui.buttons.enqueue(QMessageBox::Ok);
    }
    f.ui.files.enqueue({kept});
    ui->actionSave_Measurement->trigger();
    QCOMPARE(Kinds(f.ui, asked), (QStringList{"save", "warning", "save", "warning", "save",
                                              "warning", "save", "warning", "save"}));
    QCOMPARE(f.ui.questions[asked].text, data);
    // Each refusal names the file as the operator chose it.
    for (int n = 0; n < onto.size(); ++n) {
        const QString &text = f.ui.questions[asked + 2 * n + 1].text;
        QVERIFY2(text.startsWith(QDir::cleanPath(onto[n]) + QStringLiteral(" is the working")),
                 qPrintable(text));
    }
    QCOMPARE(f.ui.Unanswered(), 0);
    QCOMPARE(testutil::ReadFile(kept), first);
    QVERIFY(w.windowTitle().endsWith(QLatin1String("   kept")));

    // Saved: the next Start asks nothing and leaves the saved file whole.
    asked = f.ui.questions.size();
    ui->actionStart->trigger();
    QVERIFY(DeviceMeasures(site, scan.mid(0, 30), {}, true));
    QCOMPARE(Kinds(f.ui, asked), QStringList());
    QCOMPARE(testutil::ReadFile(kept), first);

    // Loading it is refused: the run on show stays unsaved, so the next
    // Start asks first.
    for (const QString &name : {working, link}) {
        asked = f.ui.questions.size();
        f.ui.files.enqueue({name});
        f.ui.buttons.enqueue(QMessageBox::Ok);
        ui->actionLoad_Measurement->trigger();
        QCOMPARE(Kinds(f.ui, asked), (QStringList{"open", "warning"}));
        QVERIFY2(f.ui.questions[asked + 1].text.contains(QLatin1String("cannot be loaded")),
                 qPrintable(f.ui.questions[asked + 1].text));
    }
    QCOMPARE(w.CurrentMeasurementPath(), QString());
    QVERIFY(!w.windowTitle().endsWith(QLatin1String("measure")));
    QCOMPARE(Records(working), Positions(scan, 30));
    asked = f.ui.questions.size();
    f.ui.buttons.enqueue(QMessageBox::No);
    ui->actionStart->trigger();
    QCOMPARE(Kinds(f.ui, asked), QStringList{"question"});
    QVERIFY(f.ui.questions[asked].text.startsWith(kUnsaved));
    QVERIFY(DeviceMeasures(site, scan.mid(0, 20), {}, true));
    QCOMPARE(f.ui.Unanswered(), 0);
    QCOMPARE(testutil::ReadFile(kept), first);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files),
             (QStringList{QStringLiteral("kept.msr"), QStringLiteral("link.msr")}));
}

// A run whose recording cannot be made shows its results, but nothing
// pretends to keep them: the automatic save writes no picture without its
// measurement, a pin is refused, and the unsaved question's Yes says why
// nothing was saved; each in words.
void TestMainWindowEndToEnd::runWithoutItsRecording()
{
    QTemporaryDir autosave;
    QVERIFY(autosave.isValid());
    ZERAK_LINKED_SITE(site, f, w, ui);
    const QByteArrayList scan = ScanPackages();
    const QString recording = MainWindowFixture::DataDir() + QStringLiteral("/measure.msr");
    QFile::remove(recording);
    QVERIFY(QDir().mkpath(recording)); // a folder in its place
    AutoSaveInto(w, autosave.path());
    const int asked = f.ui.questions.size();

    ui->actionStart->trigger();
    f.ui.buttons.enqueue(QMessageBox::Ok); // the automatic save
    QVERIFY(DeviceMeasures(site, scan.mid(0, 30), {}, true));
    QVERIFY(!TableRows(w).isEmpty());
    QCOMPARE(QDir(autosave.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());

    w.SpectrumView()->resultMap.SetCursorPosition(30, 40);
    f.ui.buttons.enqueue(QMessageBox::Ok);
    ui->actionAddPinBlue->trigger();
    QCOMPARE(PinsShown(w), QStringList());

    f.ui.buttons.enqueue(QMessageBox::Yes);
    f.ui.buttons.enqueue(QMessageBox::Ok);
    QByteArrayList sent;
    QVERIFY(site.Collect([&] { ui->actionStart->trigger(); }, &sent));
    QCOMPARE(sent, QByteArrayList());
    QVERIFY(!ui->actionStart->isChecked());

    QCOMPARE(Kinds(f.ui, asked), (QStringList{"warning", "warning", "question", "warning"}));
    for (int n : {0, 1, 3}) {
        const QString &text = f.ui.questions[asked + n].text;
        QVERIFY2(text.contains(recording + QStringLiteral(" could not be written")),
                 qPrintable(text));
    }
    QCOMPARE(f.ui.Unanswered(), 0);
}

// "Default" without a file, picked after another template, measures with
// the keys' defaults, not with what the template before it left in force.
void TestMainWindowEndToEnd::defaultAfterAnotherTemplate()
{
    QVERIFY(WriteTemplateFile(QStringLiteral("Strict"), {{QStringLiteral("scan_validation"), 10},
                                                         {QStringLiteral("low_light_limit"), 90},
                                                         {QStringLiteral("light_distance"), 100}}));
    ZERAK_LINKED_SITE(site, f, w, ui);
    const QByteArrayList scan = ScanPackages();
    // The fixture's "Default" file goes: "Default" is then the list's entry
    // alone.
    QVERIFY(
        QFile::remove(QDir(MainWindow::TemplateFolder()).filePath(QStringLiteral("Default.xml"))));
    w.TemplateCombo()->setCurrentText(QStringLiteral("Strict"));
    QCOMPARE(w.ScanSettings().validation, 10);
    w.TemplateCombo()->setCurrentText(QStringLiteral("Default"));
    QCOMPARE(w.TemplateRecord().Name(), QStringLiteral("Default"));
    ui->actionStart->trigger();
    QVERIFY(DeviceMeasures(site, scan.mid(0, 10), {}, true));
    CRecordReader reader;
    QVERIFY(reader.Open(MainWindowFixture::DataDir() + QStringLiteral("/measure.msr")));
    QCOMPARE(reader.Header().scanValidation, 3);
    QCOMPARE(reader.Header().lowLimit, 20);
    QCOMPARE(reader.Header().lightD, 150);
    QVERIFY(
        !QFile::exists(QDir(MainWindow::TemplateFolder()).filePath(QStringLiteral("Default.xml"))));
}

void TestMainWindowEndToEnd::runOfNothingIdentified_data()
{
    QTest::addColumn<bool>("autosave");
    QTest::newRow("saved automatically") << true;
    QTest::newRow("asked about at the next start") << false;
}

// A run in which nothing was identified is a measurement all the same: the
// automatic save keeps it, or the next start asks about it.
void TestMainWindowEndToEnd::runOfNothingIdentified()
{
    QFETCH(bool, autosave);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(WriteTemplateFile(QStringLiteral("Strict"), {{QStringLiteral("scan_validation"), 10},
                                                         {QStringLiteral("low_light_limit"), 90},
                                                         {QStringLiteral("light_distance"), 100}}));
    ZERAK_LINKED_SITE(site, f, w, ui);
    const QByteArrayList scan = ScanPackages();
    const QString recording = MainWindowFixture::DataDir() + QStringLiteral("/measure.msr");
    w.Conf().SetValue(QStringLiteral("autosave_single_measurement"), autosave, false);
    w.Conf().SetValue(QStringLiteral("autosave_folder"), folder.path(), false);
    w.Conf().SetValue(QStringLiteral("show_save_warning"), true, false);
    w.TemplateCombo()->setCurrentText(QStringLiteral("Strict"));
    ui->actionStart->trigger();
    QVERIFY(DeviceMeasures(site, scan.mid(0, 40), {}, true));
    QCOMPARE(ui->resultTable->rowCount(), 0);
    const QByteArray run = testutil::ReadFile(recording);
    QCOMPARE(Records(recording), Positions(scan, 40));
    const QStringList saved = QDir(folder.path()).entryList({QStringLiteral("*.msr")});
    const int asked = f.ui.questions.size();
    if (autosave) {
        QCOMPARE(saved.size(), 1);
        QVERIFY(testutil::ReadFile(folder.filePath(saved.value(0))) == run);
    } else {
        QCOMPARE(saved, QStringList());
    }
    f.ui.buttons.enqueue(QMessageBox::Cancel);
    QByteArrayList sent;
    QVERIFY(site.Collect([&] { ui->actionStart->trigger(); }, &sent));
    if (autosave) {
        QCOMPARE(Kinds(f.ui, asked), QStringList());
        QCOMPARE(sent.value(1), Control(VSK_CTRL_START, 1));
        f.ui.buttons.clear();
    } else {
        QCOMPARE(Kinds(f.ui, asked), QStringList{"question"});
        QCOMPARE(sent, QByteArrayList());
        QVERIFY(testutil::ReadFile(recording) == run);
    }
    QCOMPARE(f.ui.Unanswered(), 0);
}

// The automatic save's name comes out as the working recording's (the
// data folder, "{n}", a template named "measure"): it takes a counter as
// for any name in use, and the next run replaces neither the saved file nor
// a picture of that name already there.
void TestMainWindowEndToEnd::autoSaveNamedLikeTheWorkingRecording()
{
    QVERIFY(WriteTemplateFile(QStringLiteral("measure"), {{QStringLiteral("scan_validation"), 2}}));
    ZERAK_LINKED_SITE(site, f, w, ui);
    const QByteArrayList scan = ScanPackages();
    const QString data = MainWindowFixture::DataDir();
    const QString recording = data + QStringLiteral("/measure.msr");
    const QByteArray picture = testutil::RandomBytes(100, 3);
    QVERIFY(testutil::WriteFile(data + QStringLiteral("/measure.png"), picture));
    AutoSaveInto(w, data);
    w.Conf().SetValue(QStringLiteral("autosave_filename"), QStringLiteral("{n}"), false);
    w.TemplateCombo()->setCurrentText(QStringLiteral("measure"));
    QCOMPARE(w.TemplateRecord().Name(), QStringLiteral("measure"));

    ui->actionStart->trigger();
    QVERIFY(DeviceMeasures(site, scan.mid(0, 30), {}, true));
    const QString kept = data + QStringLiteral("/measure-2.msr");
    QVERIFY(testutil::ReadFile(kept) == testutil::ReadFile(recording));
    QVERIFY(QFile::exists(data + QStringLiteral("/measure-2.png")));
    QVERIFY(testutil::ReadFile(data + QStringLiteral("/measure.png")) == picture);
    const QByteArray first = testutil::ReadFile(kept);

    const int asked = f.ui.questions.size();
    ui->actionStart->trigger();
    QVERIFY(DeviceMeasures(site, scan.mid(0, 20), {}, true));
    QCOMPARE(Kinds(f.ui, asked), QStringList());
    QVERIFY(testutil::ReadFile(kept) == first);
    QVERIFY(QFile::exists(data + QStringLiteral("/measure-3.msr")));
    QVERIFY(testutil::ReadFile(data + QStringLiteral("/measure.png")) == picture);
    QCOMPARE(f.ui.Unanswered(), 0);
}

void TestMainWindowEndToEnd::controlsRefusedMidRun_data()
{
    QTest::addColumn<QString>("control"); // an action or a button, pressed mid-run
    QTest::addColumn<QString>("doing");
    QTest::newRow("net button") << "btnNet1"
                                << "changing the identification net";
    QTest::newRow("reference detector") << "btnPls"
                                        << "switching the detector";
    QTest::newRow("device configuration") << "actionUpdate_DeviceConfig"
                                          << "changing the device configuration";
    QTest::newRow("modifiers") << "btnMdfy"
                               << "changing the modifiers";
    QTest::newRow("identification switch") << "actionAnalyse_Measures_in_WQM"
                                           << "switching where the measurements are identified";
    QTest::newRow("calibration") << "actionStart_Calibration"
                                 << "starting a calibration";
    QTest::newRow("template list") << "<list>"
                                   << "changing the templates";
    QTest::newRow("template editor") << "actionMeasureSettings"
                                     << "changing the templates";
    QTest::newRow("add template") << "actionAdd_Measurement_Template"
                                  << "changing the templates";
    QTest::newRow("device's net") << "btnRemoteNet1"
                                  << "changing the device's net";
    QTest::newRow("firmware") << "actionUpdate_Firmware"
                              << "updating the firmware";
}

// What counts a run stays as it was when the run began: each control that
// would change it is refused with words while the device measures, and the
// run's table is its recording evaluated once.
void TestMainWindowEndToEnd::controlsRefusedMidRun()
{
    QFETCH(QString, control);
    QFETCH(QString, doing);
    QTemporaryDir definition;
    QVERIFY(definition.isValid());
    QVERIFY(WriteTemplateFile(QStringLiteral("Strict"), {{QStringLiteral("scan_validation"), 10},
                                                         {QStringLiteral("low_light_limit"), 90}}));
    ZERAK_LINKED_SITE(site, f, w, ui);
    const QByteArrayList scan = ScanPackages();
    const QString detector = w.NetworkDetector().GetDetectorName();
    const int validation = w.ScanSettings().validation;
    const int asked = f.ui.questions.size();
    f.ui.buttons.enqueue(QMessageBox::Ok);
    // While the refusal is on screen the controls show what is in force.
    bool shownInForce = false;
    f.ui.whileAsked = [&] {
        auto *net = w.findChild<QAbstractButton *>(QStringLiteral("btnNet1"));
        shownInForce = net && net->isChecked() && !ui->btnPls->isChecked()
                       && ui->actionAnalyse_Measures_in_WQM->isChecked();
    };
    ui->actionStart->trigger();
    const auto press = [&] {
        if (control == QLatin1String("<list>")) {
            w.TemplateCombo()->setCurrentText(QStringLiteral("Strict"));
            return;
        }
        if (auto *action = w.findChild<QAction *>(control)) {
            action->trigger();
            return;
        }
        auto *button = w.findChild<QAbstractButton *>(control);
        QVERIFY2(button, qPrintable(control));
        button->setEnabled(true);
        button->click();
    };
    QVERIFY(DeviceMeasures(site, scan, {{scan.size() / 2, press}}, true));

    QCOMPARE(Kinds(f.ui, asked), QStringList{"warning"});
    QCOMPARE(f.ui.questions[asked].text,
             QStringLiteral("A measurement is running: stop it before %1.").arg(doing));
    QVERIFY(shownInForce);
    QCOMPARE(f.ui.Unanswered(), 0);
    QCOMPARE(w.NetworkDetector().GetDetectorName(), detector);
    QCOMPARE(w.ScanSettings().validation, validation);
    QVERIFY(!ui->btnPls->isChecked());
    QVERIFY(ui->actionAnalyse_Measures_in_WQM->isChecked());
    QCOMPARE(w.TemplateCombo()->currentText(), QStringLiteral("Default"));
    SExpected e;
    QVERIFY(Expect(definition.path(), scan, validation, &e));
    QCOMPARE(TableRows(w), ExpectedRows(e));
}

// Pins belong to the measurement on show: saved with it, shown again when
// it loads, never on the next scan, and gone from a file a new scan is
// saved over.
void TestMainWindowEndToEnd::pinsTravelWithTheirMeasurement()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());
    ZERAK_LINKED_SITE(site, f, w, ui);
    const QByteArrayList scan = ScanPackages();
    const QString pins1 = out.filePath(QStringLiteral("pins1.msr"));
    const QString side = pins1 + QStringLiteral(".meta");
    const QString scratchSide =
        MainWindowFixture::DataDir() + QStringLiteral("/measure.msr.meta");
    CResultMap &map = w.SpectrumView()->resultMap;

    ui->actionStart->trigger();
    QVERIFY(DeviceMeasures(site, scan.mid(0, 50), {}, true));
    map.SetCursorPosition(30, 40);
    ui->actionAddPinBlue->trigger();
    const QStringList pinned = PinsShown(w);
    QCOMPARE(pinned.size(), 1);
    f.ui.files.enqueue({pins1});
    ui->actionSave_Measurement->trigger();
    QCOMPARE(PinsIn(side), pinned);

    // The next scan shows none, also once recomputed.
    ui->actionStart->trigger();
    QVERIFY(DeviceMeasures(site, scan.mid(0, 30), {}, true));
    QCOMPARE(PinsShown(w), QStringList());
    QVERIFY(!QFileInfo::exists(scratchSide));
    ui->actionRefresh->trigger();
    QVERIFY(!w.Recomputing());
    QCOMPARE(PinsShown(w), QStringList());

    // Loaded, the pinned measurement shows its pin (the scan on show was
    // not saved: No).
    f.ui.files.enqueue({pins1});
    f.ui.buttons.enqueue(QMessageBox::No);
    ui->actionLoad_Measurement->trigger();
    QCOMPARE(PinsShown(w), pinned);

    // A new scan saved over it takes the old pins away.
    ui->actionStart->trigger();
    QVERIFY(DeviceMeasures(site, scan.mid(0, 20), {}, true));
    f.ui.files.enqueue({pins1});
    ui->actionSave_Measurement->trigger();
    QVERIFY(!QFileInfo::exists(side));
    f.ui.files.enqueue({pins1});
    ui->actionLoad_Measurement->trigger();
    QCOMPARE(PinsShown(w), QStringList());
    QCOMPARE(f.ui.Unanswered(), 0);
}

void TestMainWindowEndToEnd::deviceBeginsWhileLoadAsks_data()
{
    QTest::addColumn<QString>("during"); // "open" or "question"
    QTest::addColumn<int>("answer");     // to the question
    QTest::newRow("during the file dialog") << "open" << int(QMessageBox::NoButton);
    QTest::newRow("during the question, No") << "question" << int(QMessageBox::No);
    QTest::newRow("during the question, Yes") << "question" << int(QMessageBox::Yes);
}

// The device begins a run on its own button while Load's file dialog or
// its question is open: the load is refused with words, nothing is saved
// for an answer given about what is gone, and the run is measured and
// saved whole under its own name.
void TestMainWindowEndToEnd::deviceBeginsWhileLoadAsks()
{
    QFETCH(QString, during);
    QFETCH(int, answer);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    ZERAK_LINKED_SITE(site, f, w, ui);
    w.Conf().SetValue(QStringLiteral("autosave_folder"), out.path(), false);
    QVERIFY(MainWindowFixture::ListTemplate(w, QStringLiteral("Flakes")));
    const QByteArrayList scan = ScanPackages();
    const QString old = out.filePath(QStringLiteral("old.msr"));
    ui->actionStart->trigger();
    QVERIFY(DeviceMeasures(site, scan.mid(0, 30), {}, true));
    f.ui.files.enqueue({old});
    ui->actionSave_Measurement->trigger();
    const QByteArray oldBytes = testutil::ReadFile(old);
    if (during == QLatin1String("question")) {
        // A scan not saved, so that Load asks.
        ui->actionStart->trigger();
        QVERIFY(DeviceMeasures(site, scan.mid(0, 30), {}, true));
    }
    // The run that follows is saved on its own at its end.
    w.Conf().SetValue(QStringLiteral("autosave_single_measurement"), true, false);
    const int askedBefore = f.ui.questions.size();

    CTaken taken(w);
    const int early = 20;
    bool begun = false;
    const auto beginRun = [&] { begun = DeviceBeginsRun(site, taken, scan, early); };
    f.ui.files.enqueue({old});
    if (during == QLatin1String("open")) {
        f.ui.whileAsked = beginRun;
    } else {
        // The file chooser comes first; the run begins at the question.
        f.ui.whileAsked = [&] { f.ui.whileAsked = beginRun; };
        f.ui.buttons.enqueue(answer);
        // Were the answer taken, Yes would save here.
        f.ui.files.enqueue({out.filePath(QStringLiteral("never.msr"))});
    }
    f.ui.buttons.enqueue(QMessageBox::Ok);
    ui->actionLoad_Measurement->trigger();
    QVERIFY(begun);
    QVERIFY(!f.ui.whileAsked);
    QStringList kinds{QStringLiteral("open")};
    if (during == QLatin1String("question"))
        kinds << QStringLiteral("question");
    kinds << QStringLiteral("warning");
    QCOMPARE(Kinds(f.ui, askedBefore), kinds);
    QCOMPARE(f.ui.questions.last().text,
             during == QLatin1String("open")
                 ? QStringLiteral("A measurement is running: stop it before loading a measurement.")
                 : QStringLiteral("A new measurement began while the question was open: nothing "
                                  "was saved or replaced."));
    if (during == QLatin1String("question")) {
        QCOMPARE(f.ui.files.size(), 1); // the save dialog never came
        f.ui.files.clear();
    }
    QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("never.msr"))));
    QVERIFY(w.windowTitle().endsWith(QLatin1String("   New Measurement")));
    QVERIFY(w.CurrentMeasurementPath().isEmpty());

    // The rest of the run and its end: saved whole, under its own name.
    for (const QByteArray &package : scan.mid(early))
        QVERIFY(site.peer->SendPackage(package));
    QVERIFY(site.peer->SendPackage(DevicePackage::FinishMeasurePackage(true, false)));
    QVERIFY(QTest::qWaitFor([&] { return taken.Count(VSK_PKG_FINISH_MEASURE) == 1; }, 20000));
    const QString automatic = w.CurrentMeasurementPath();
    QVERIFY2(QFileInfo(automatic).fileName().startsWith(QLatin1String("Flakes-")),
             qPrintable(automatic));
    QCOMPARE(Records(automatic), Positions(scan, scan.size()));
    QVERIFY(testutil::ReadFile(old) == oldBytes);
    QCOMPARE(f.ui.Unanswered(), 0);
}

// Load during a plain scan says why it does nothing.
void TestMainWindowEndToEnd::loadDuringAScanSaysWhy()
{
    ZERAK_LINKED_SITE(site, f, w, ui);
    ui->actionStart->trigger();
    QVERIFY(DeviceMeasures(site, ScanPackages().mid(0, 10), {}, false));
    const int askedBefore = f.ui.questions.size();
    f.ui.buttons.enqueue(QMessageBox::Ok);
    ui->actionLoad_Measurement->trigger();
    QCOMPARE(Kinds(f.ui, askedBefore), QStringList{"warning"});
    QCOMPARE(f.ui.questions.last().text,
             QStringLiteral("A measurement is running: stop it before loading a measurement."));
    QVERIFY(w.ScanActive() > 0);
}

// Exit closes the window, which asks about an unsaved measurement.
void TestMainWindowEndToEnd::exitAsksAsCloseDoes()
{
    ZERAK_LINKED_SITE(site, f, w, ui);
    ui->actionStart->trigger();
    QVERIFY(DeviceMeasures(site, ScanPackages().mid(0, 30), {}, true));
    w.show();
    const int askedBefore = f.ui.questions.size();
    f.ui.buttons.enqueue(QMessageBox::Cancel);
    ui->actionE_xit->trigger();
    QCOMPARE(Kinds(f.ui, askedBefore), QStringList{"question"});
    QCOMPARE(f.ui.questions.last().text,
             kUnsaved + QStringLiteral("before closing the program?"));
    QVERIFY(w.isVisible());
}

namespace {

// The batch "Run" of the template "Default", its files into dest.
bool WriteDefaultBatch(const QString &dest)
{
    QSettings::SettingsMap map;
    SetSettingsValue(map, QStringLiteral("dest_folder"), dest);
    SetSettingsValue(map, QStringLiteral("template_count"), 1);
    SetSettingsValue(map, QStringLiteral("template_0"), QStringLiteral("Default"));
    const QDir folder(MainWindow::BatchFolder());
    return folder.mkpath(QStringLiteral("."))
           && SaveXmlSettings(map, folder.filePath(QStringLiteral("Run.xml")), nullptr);
}

// The closed window goes at once, as the program ends after the close: the
// frames the device got from the close on, once the link is closed.
bool WindowGone(CMeasureSite &site, QByteArrayList *got)
{
    site.f->window.reset();
    if (!QTest::qWaitFor([&] { return !site.peer->Server().IsOpen(); }, 10000))
        return false;
    *got = site.frames;
    return true;
}

} // namespace

void TestMainWindowEndToEnd::closeStopsTheDevice_data()
{
    QTest::addColumn<QString>("busy");
    QTest::addColumn<QStringList>("kinds"); // what the close asks
    QTest::addColumn<QByteArrayList>("told");
    QTest::newRow("scan") << "scan" << QStringList{"question"}
                          << QByteArrayList{Control(VSK_CTRL_STOP, 0)};
    QTest::newRow("scan over") << "scan over" << QStringList{"question"} << QByteArrayList();
    QTest::newRow("batch job") << "batch job" << QStringList{"question"}
                               << QByteArrayList{Control(VSK_CTRL_STOP, 0)};
    QTest::newRow("area check") << "area check" << QStringList()
                                << QByteArrayList{Control(VSK_CTRL_AREA, 1)};
    // A plain run the device began during the area check ends too.
    QTest::newRow("area check and a scan")
        << "area check, scan" << QStringList{"question"}
        << QByteArrayList{Control(VSK_CTRL_AREA, 1), Control(VSK_CTRL_STOP, 0)};
}

// Closed while the device measures (a scan, a batch job, a batch's area
// check), the window tells the device to end what it does, as a
// disconnect would, after the question about the scan on show: the device
// does not measure on for nobody. The batch ends without a word. A scan
// that is over is not stopped again.
void TestMainWindowEndToEnd::closeStopsTheDevice()
{
    QFETCH(QString, busy);
    QFETCH(QStringList, kinds);
    QFETCH(QByteArrayList, told);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    ZERAK_LINKED_SITE(site, f, w, ui);
    const QByteArrayList scan = ScanPackages().mid(0, 30);
    QByteArrayList sent;
    if (busy.startsWith(QLatin1String("scan"))) {
        ui->actionStart->trigger();
        QVERIFY(DeviceMeasures(site, scan, {}, busy == QLatin1String("scan over")));
    } else {
        const bool areaCheck = busy.startsWith(QLatin1String("area check"));
        QVERIFY(WriteDefaultBatch(out.filePath(QStringLiteral("results"))));
        w.StartBatch(QStringLiteral("Run"), areaCheck);
        QVERIFY(site.Collect([&] { f.timers.Advance(50); }, &sent));
        QCOMPARE(sent.value(1), areaCheck ? Control(VSK_CTRL_AREA, 0) : Control(VSK_CTRL_START, 1));
        if (!areaCheck || busy.endsWith(QLatin1String(", scan")))
            QVERIFY(DeviceMeasures(site, scan, {}, false));
        QVERIFY(w.BatchActive());
    }
    w.show();
    const int askedBefore = f.ui.questions.size();
    if (!kinds.isEmpty())
        f.ui.buttons.enqueue(QMessageBox::No);

    site.frames.clear();
    QVERIFY(w.close());

    QVERIFY(!w.isVisible());
    QCOMPARE(Kinds(f.ui, askedBefore), kinds);
    QCOMPARE(f.ui.Unanswered(), 0);
    QVERIFY(!w.BatchActive());
    QVERIFY(!w.BatchStatus().isVisible());
    QByteArrayList got;
    QVERIFY(WindowGone(site, &got));
    QCOMPARE(got, told);
}

// The device begins a run while the close asks about the scan on show:
// the window stays open with that run, which goes on; closed then, the
// run is stopped.
void TestMainWindowEndToEnd::closeAfterARunBegunAtTheQuestion()
{
    ZERAK_LINKED_SITE(site, f, w, ui);
    const QByteArrayList scan = ScanPackages();
    ui->actionStart->trigger();
    QVERIFY(DeviceMeasures(site, scan.mid(0, 30), {}, true));
    w.show();
    const int askedBefore = f.ui.questions.size();
    CTaken taken(w);
    const int early = 20;
    bool begun = false;
    f.ui.whileAsked = [&] { begun = DeviceBeginsRun(site, taken, scan, early); };
    f.ui.buttons.enqueue(QMessageBox::No); // about what is gone
    f.ui.buttons.enqueue(QMessageBox::Ok);
    bool closed = true;
    QByteArrayList sent;
    QVERIFY(site.Collect([&] { closed = w.close(); }, &sent));

    QVERIFY(begun);
    QVERIFY(!closed);
    QVERIFY(w.isVisible());
    QCOMPARE(Kinds(f.ui, askedBefore), (QStringList{"question", "warning"}));
    QCOMPARE(f.ui.questions.last().text,
             QStringLiteral("A new measurement began while the question was open: nothing was "
                            "saved or replaced."));
    QCOMPARE(sent, QByteArrayList());
    QVERIFY(w.MeasuringOnDevice());

    f.ui.buttons.enqueue(QMessageBox::No);
    site.frames.clear();
    QVERIFY(w.close());
    QCOMPARE(Kinds(f.ui, askedBefore), (QStringList{"question", "warning", "question"}));
    QCOMPARE(f.ui.questions.last().text, kUnsaved + QStringLiteral("before closing the program?"));
    QCOMPARE(f.ui.Unanswered(), 0);
    QByteArrayList got;
    QVERIFY(WindowGone(site, &got));
    QCOMPARE(got, QByteArrayList{Control(VSK_CTRL_STOP, 0)});
}

#undef ZERAK_LINKED_SITE

#include "tst_mainwindowendtoend.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowEndToEnd)
