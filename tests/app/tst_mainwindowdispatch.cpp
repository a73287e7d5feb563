// What the window does with the packages the device sends, checked through
// the window's own state, its widgets and the recorded sounds, and what it
// refuses to do with bad input on either channel.
#include "core/settingskeys.h"
#include "link/packagewriter.h"
#include "tests/app/mainwindowfixture.h"
#include "tests/support/link/devicepeer.h"
#include "tests/support/link/loopbackendpoints.h"
#include "tests/support/scopedrunner.h"
#include "tests/support/testutil.h"
#include "ui_mainwindow.h"
#include "view/infolabel.h"
#include "view/spectrumwidget.h"

#include <QAction>
#include <QActionGroup>
#include <QDateTime>
#include <QDirIterator>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QToolBar>
#include <QtEndian>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// Time that Silence() gives the window after a sound ends, enough for its loop to start a waiting
// voice.
constexpr int kLoopMs = 100;
const QHostAddress kDevice(QStringLiteral("127.0.0.5"));
const QHostAddress kStranger(QStringLiteral("127.0.0.9"));

// Hands bytes straight to the dispatcher as if they had come over the TCP link, without a socket;
// a last argument of true would mark a datagram instead. Several packages may stand in one byte
// string, and they are handled in order.
void Link(MainWindow &w, const QByteArray &bytes, const QHostAddress &sender = kDevice)
{
    w.ProcessPackage(bytes, sender, false);
}

// Builds the bare 12 bytes that open a package: the type at offset 0, a at 4 and b at 8,
// big-endian. The tests use it for an unknown type, for a spectrum kind that is refused and in
// front of hand-made pixel bytes.
QByteArray Header(qint32 type, qint32 a, qint32 b)
{
    CPackageWriter w;
    w.Int32(type).Int32(a).Int32(b);
    return w.Take();
}

QByteArray Request(qint32 type, qint32 b = 0)
{
    return DevicePackage::Request(type, b);
}

// Serves as a marker behind other packages. A new window holds 1, so reading 2 or 3 from
// AnalyseOnDesktop() afterwards shows that whatever stood in front was consumed to its exact end.
QByteArray Analyse(qint32 value)
{
    return Request(VSK_PKG_ANALYSE_ON_DESKTOP, value);
}

QByteArray Control(qint32 command, qint32 value)
{
    return DevicePackage::DeviceControlPackage(command, value, QString());
}

QByteArray Label(qint32 operation, qint32 id, const QString &text, qint32 timeoutMs = 0)
{
    return DevicePackage::InfoLabelPackage(operation, id, text, false, timeoutMs);
}

// A spectrum of the configured size whose raw values all differ from any
// the window starts with.
CSpectrum &DeviceSpectrum(int pixelCount, unsigned base)
{
    // One object is shared by all calls, so a second call overwrites what an earlier reference
    // shows. Callers turn the result into a package or a list of raw values at once. Pixel i holds
    // base + 7 * i: with base 3000, pixel 7 holds 3049.
    static CSpectrum spectrum;
    spectrum.SetPixelCount(pixelCount);
    for (int i = 0; i < pixelCount; ++i) {
        spectrum.raw.Set(i, base + unsigned(i) * 7u);
        spectrum.normalized.Set(i, 0.25f);
    }
    return spectrum;
}

QList<unsigned> Raws(const CSpectrum &spectrum)
{
    QList<unsigned> raws;
    for (int i = 0; i < spectrum.PixelCount(); ++i)
        raws << *spectrum.raw.At(i);
    return raws;
}

// The raw values of the pixel bytes as the device wrote them.
QList<unsigned> RawsOf(const QByteArray &pixels)
{
    QList<unsigned> raws;
    // The raw value is the big-endian 32-bit number that opens each pixel; the rest of the pixel
    // is stepped over. An incomplete pixel at the end is left out.
    for (int at = 0; at + DevicePackage::kSpectrumPixelBytes <= pixels.size();
         at += DevicePackage::kSpectrumPixelBytes)
        raws << unsigned(qFromBigEndian<qint32>(pixels.constData() + at));
    return raws;
}

QStringList Voices(const RecordingSoundSink &sounds, int from)
{
    QStringList voices;
    // Starts at an index into the play list, so sounds from before the package stay out. Entries
    // without a path are no voices and are skipped; ":/sound/m_started" is returned as
    // "m_started".
    for (const QString &path : sounds.Played().mid(from)) {
        if (!path.isEmpty())
            voices << path.mid(QStringLiteral(":/sound/").size());
    }
    return voices;
}

// Lets every sound the window started end, so the next voice plays at once.
void Silence(MainWindowFixture &f)
{
    // Voices wait for the one before them. Ending a sound and then moving the test's clock lets
    // the window start the next, which the following round ends in turn, until End() has nothing
    // left.
    while (f.sounds.End())
        f.timers.Advance(kLoopMs);
}

QString LabelText(MainWindow &w, int id)
{
    // A missing label gives a text that begins with '<', so it shows up in a comparison, and
    // infoLabelTaken can tell it from a real text.
    const CInfoLabel *label = w.SpectrumView()->FindLabel(id);
    return label ? label->text : QStringLiteral("<no label %1>").arg(id);
}

// The window's state a bad package could change, in one comparable line.
// Who sends the bad input: a stranger over the link (whose packages the
// window takes from whoever it connected to), or the second device address
// for a datagram (the window takes datagrams only from the device
// addresses and starts out with the first one as its peer).
QHostAddress Sender(bool datagram)
{
    return datagram ? CLinkEndpoints::Current().secondDevice : kStranger;
}

QString State(MainWindow &w)
{
    Ui::MainWindow *ui = w.Form();
    // badInput edits this line with patterns anchored at "analyse" in front and "peer" at the end,
    // so those two fields have to keep their places. Among the fields between are those the bad
    // packages aim at, such as label 6, the second net button, the laser action and the measure
    // file.
    return QStringLiteral("analyse %1 | init '%2' | version '%3' | scan %4 | pixel %5 | ref %6 | "
                          "speed %7 | laser %8 motor %9 | label6 '%10' | net2 '%11' | mode %12 | "
                          "msr %13 | peer %14")
        .arg(w.AnalyseOnDesktop())
        .arg(w.InitText(), w.VersionText())
        .arg(w.ScanActive())
        .arg(w.IntensityPixel())
        .arg(w.ReferenceLevel())
        .arg(w.ScanSettings().speed)
        .arg(ui->actionToggle_Laser->isChecked())
        .arg(ui->actionEnableMotor->isChecked())
        .arg(LabelText(w, 6), ui->btnRemoteNet2->text())
        .arg(w.Mode())
        .arg(QFile::exists(w.MeasureFilePath()))
        .arg(w.Link().Peer().toString());
}

} // namespace

// Each test makes its own window through MainWindowFixture, feeds it bytes and then reads the
// window's getters and widgets and the sounds and questions the fixture recorded. Just
// loopbackLink goes through real sockets. State set up beforehand is mostly chosen to differ from
// the expected result, so that a package that was dropped cannot pass for one that was taken.
class TestMainWindowDispatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void voices_data();
    void voices();
    void calibrationBeepsAndButtons();
    void modes_data();
    void modes();

    void receivedTexts();
    void screenCaptureReadWhole();
    void scannerPositions_data();
    void scannerPositions();
    void startAndFinishMeasure_data();
    void startAndFinishMeasure();
    void deviceRunStampedAtItsStart();
    void measureStartedAndWarmUp();

    void infoLabelTaken_data();
    void infoLabelTaken();
    void infoLabelOperations();

    void deviceControl_data();
    void deviceControl();
    void deviceControlTimes_data();
    void deviceControlTimes();

    void remoteNetButtons();
    void goHomeQuestion_data();
    void goHomeQuestion();

    void calibrationReferences();
    void measuredSpectrum_data();
    void measuredSpectrum();

    void commandsNeverRun_data();
    void commandsNeverRun();
    void badInput_data();
    void badInput();

    void loopbackLink();

private:
    // No window of these tests looks for a device anywhere but on loopback.
    ScopedLoopbackEndpoints m_loopback;
};

void TestMainWindowDispatch::initTestCase()
{
    // The dispatcher logs every package it drops or runs into.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

void TestMainWindowDispatch::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
    // Has to come after the clearing, which would otherwise remove the template again. Both steps
    // run before each test function and each data row.
    QVERIFY(MainWindowFixture::WriteClassicDefaultTemplate());
}

// --- Sounds and modes --------------------------------------------------------

void TestMainWindowDispatch::voices_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<bool>("voicesOn");
    QTest::addColumn<QStringList>("voices");

    // For a warm-up that ended, value 0 gives the finished voice and 3 the stopped one; a
    // calibration that ended with 0 stays silent. In the finish package the first flag selects
    // finished or stopped, the second the recalibration voices. The last row puts four packages in
    // one call to check that their voices queue in package order.
    const struct
    {
        const char *name;
        QByteArray package;
        QStringList voices;
    } rows[] = {
        {"34 measurement started", Request(VSK_PKG_MEASURE_STARTED), {"m_started"}},
        {"35 area check started", Request(VSK_PKG_AREA_CHECK_STARTED), {"ac_started"}},
        {"36 area check finished", Request(VSK_PKG_AREA_CHECK_FINISHED), {"ac_finished"}},
        {"39 paused", Request(VSK_PKG_MEASURE_PAUSED), {"m_paused"}},
        {"40 continued", Request(VSK_PKG_MEASURE_CONTINUED), {"m_continues"}},
        {"44 warm-up started", Request(VSK_PKG_WARMUP_STARTED), {"wu_started"}},
        {"45 warm-up finished", Request(VSK_PKG_WARMUP_FINISHED, 0), {"wu_finished"}},
        {"45 warm-up stopped", Request(VSK_PKG_WARMUP_FINISHED, 3), {"wu_stopped"}},
        {"28 measurement finished",
         DevicePackage::FinishMeasurePackage(true, false),
         {"m_finished"}},
        {"28 measurement stopped",
         DevicePackage::FinishMeasurePackage(false, false),
         {"m_stopped"}},
        {"28 recalibration finished",
         DevicePackage::FinishMeasurePackage(true, true),
         {"re_finished"}},
        {"28 recalibration stopped",
         DevicePackage::FinishMeasurePackage(false, true),
         {"re_stopped"}},
        {"23 calibration cancelled", Request(VSK_PKG_CALIBRATION_ENDED, 1), {"cal_stopped"}},
        {"23 calibration ended", Request(VSK_PKG_CALIBRATION_ENDED, 0), {}},
        {"22 calibration started", Request(VSK_PKG_CALIBRATION_STARTED), {}},
        {"34, 39, 40 and 28 in one frame",
         Request(VSK_PKG_MEASURE_STARTED) + Request(VSK_PKG_MEASURE_PAUSED)
             + Request(VSK_PKG_MEASURE_CONTINUED)
             + DevicePackage::FinishMeasurePackage(false, false),
         {"m_started", "m_paused", "m_continues", "m_stopped"}},
    };
    for (const auto &row : rows) {
        // Each row runs twice: with voices on it expects its list, with them off an empty one for
        // the same bytes.
        QTest::addRow("%s", row.name) << row.package << true << row.voices;
        QTest::addRow("%s, voices off", row.name) << row.package << false << QStringList();
    }
}

void TestMainWindowDispatch::voices()
{
    QFETCH(QByteArray, package);
    QFETCH(bool, voicesOn);
    QFETCH(QStringList, voices);

    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(w.Conf().SetSetting(EKey::PlayVoices, voicesOn ? 1 : 0));
    // Sounds the window started on its own have to be over first, or the voice under test would
    // wait behind them and fail the check for playing at once.
    Silence(f);
    const int before = f.sounds.Played().size();

    Link(w, package);
    // mid(0, 1) yields an empty list when no voice is expected, so silent rows pass through the
    // same check.
    QCOMPARE(Voices(f.sounds, before).mid(0, 1), voices.mid(0, 1)); // the first at once
    Silence(f);
    QCOMPARE(Voices(f.sounds, before), voices);
    // Queued voices must follow each other; none may start while another is sounding.
    QCOMPARE(f.sounds.Overlaps(), 0);
}

void TestMainWindowDispatch::calibrationBeepsAndButtons()
{
    for (const bool beep : {true, false}) {
        MainWindowFixture f;
        MainWindow &w = f.Make();
        QVERIFY(w.Conf().SetSetting(EKey::PlayWinSound, beep ? 1 : 0));
        Ui::MainWindow *ui = w.Form();
        const int beeps = f.sounds.Beeps();

        Link(w, Request(VSK_PKG_CALIBRATION_STARTED));
        QCOMPARE(f.sounds.Beeps(), beeps + (beep ? 1 : 0));
        // Disabled by hand, so finding them enabled after the end package can only be that
        // package's doing.
        for (QPushButton *b : {ui->btnRecal, ui->btnRecal_2, ui->btnRecal_3})
            b->setEnabled(false);
        Link(w, Request(VSK_PKG_CALIBRATION_ENDED));
        // Counted from the same start as above: one beep when calibration starts and a second when
        // it ends.
        QCOMPARE(f.sounds.Beeps(), beeps + (beep ? 2 : 0));
        for (QPushButton *b : {ui->btnRecal, ui->btnRecal_2, ui->btnRecal_3})
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    }
}

void TestMainWindowDispatch::modes_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QByteArray>("packages");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("testToolBar");
    QTest::addColumn<bool>("testModeChecked");

    // Calibration enters mode 3, and its end returns to the mode held before, 0 or 2. Of the test
    // mode values sent here 2 switches it on, while 0 and 1 switch it off; that turns mode 2 into
    // 0 but does not disturb mode 3.
    const QByteArray started = Request(VSK_PKG_CALIBRATION_STARTED);
    const QByteArray ended = Request(VSK_PKG_CALIBRATION_ENDED);
    const QByteArray testOn = Request(VSK_PKG_TEST_MODE, 2);
    const QByteArray testOff = Request(VSK_PKG_TEST_MODE, 0);

    QTest::newRow("22 from 0") << 0 << started << 3 << false << false;
    QTest::newRow("22 from 2") << 2 << started << 3 << false << false;
    QTest::newRow("22 then 23 from 0") << 0 << started + ended << 0 << false << false;
    QTest::newRow("22 then 23 from 2") << 2 << started + ended << 2 << false << false;
    QTest::newRow("48 on from 0") << 0 << testOn << 2 << true << true;
    QTest::newRow("48 on from 3") << 3 << testOn << 2 << true << true;
    QTest::newRow("48 on, then off") << 0 << testOn + testOff << 0 << false << false;
    QTest::newRow("48 off outside mode 2 keeps the mode") << 3 << testOff << 3 << false << false;
    QTest::newRow("48 with 1 is off")
        << 0 << testOn + Request(VSK_PKG_TEST_MODE, 1) << 0 << false << false;
}

void TestMainWindowDispatch::modes()
{
    QFETCH(int, from);
    QFETCH(QByteArray, packages);
    QFETCH(int, mode);
    QFETCH(bool, testToolBar);
    QFETCH(bool, testModeChecked);

    MainWindowFixture f;
    MainWindow &w = f.Make();
    if (w.Mode() != from)
        w.SetMode(from);
    QCOMPARE(w.Mode(), from);

    Link(w, packages);
    QCOMPARE(w.Mode(), mode);
    // isHidden() tells whether the tool bar itself was hidden, and does not depend on the window
    // being on screen as isVisible() would.
    QCOMPARE(!w.Form()->testToolBar->isHidden(), testToolBar);
    QCOMPARE(w.Form()->actionStart_Testmode->isChecked(), testModeChecked);
}

// --- Stored values -----------------------------------------------------------

void TestMainWindowDispatch::receivedTexts()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    // The length is given because the text holds zero bytes; without it the array would end at the
    // first one and be empty. The 12 bytes look like a package of their own and must be taken as
    // the file's data.
    const QByteArray data("\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00\x01", 12); // a status
    Link(w, DevicePackage::FilePackage(VSK_PKG_INIT_FILE, 0, "<?xml", &data)
                + DevicePackage::FilePackage(VSK_PKG_VERSION, 0, "2.4.1\n") + Analyse(2));
    QCOMPARE(w.InitText(), QStringLiteral("<?xml"));
    QCOMPARE(w.VersionText(), QStringLiteral("2.4.1\n"));
    QCOMPARE(w.AnalyseOnDesktop(), 2);
    QCOMPARE(w.Link().Peer(), kDevice);
}

// The capture's file package is read to its end, data included: the save
// question comes once, and the package behind it counts.
void TestMainWindowDispatch::screenCaptureReadWhole()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    // The data is itself a well-formed go-home package. Were it parsed as the next package, a
    // second question would appear beside the save question.
    const QByteArray data = Request(VSK_PKG_GO_HOME_QUESTION);
    Link(w, DevicePackage::FilePackage(VSK_PKG_SCREEN_CAPTURE, 0, "/tmp/image.png", &data)
                + Analyse(2));
    QCOMPARE(w.AnalyseOnDesktop(), 2);
    QCOMPARE(f.ui.questions.size(), 1);
    QCOMPARE(f.ui.questions[0].kind, QStringLiteral("save"));
    QCOMPARE(f.ui.questions[0].title, QStringLiteral("Save Screencapture"));
    QCOMPARE(f.ui.questions[0].extra, QStringLiteral("Png-Image (*.PNG)"));
}

void TestMainWindowDispatch::scannerPositions_data()
{
    QTest::addColumn<int>("b");
    QTest::addColumn<bool>("second");
    QTest::newRow("first pair") << 0 << false;
    QTest::newRow("second pair") << 1 << true;
    QTest::newRow("any non-zero selects the second") << -4 << true;
}

void TestMainWindowDispatch::scannerPositions()
{
    QFETCH(int, b);
    QFETCH(bool, second);

    MainWindowFixture f;
    MainWindow &w = f.Make();
    QByteArray package =
        DevicePackage::ScannerPositionsPackage({11, 12, 1.5, -2.25, 13, 14, 300.125, 4e5}, false);
    // The builder takes the pair as a bool, so other values such as -4 are written over b, the
    // third big-endian 32-bit number, at byte 8.
    qToBigEndian<qint32>(b, package.data() + 8);
    Link(w, package);
    // All eight numbers sent differ, so a swapped or shifted field would show.
    const SScannerPositions &p = w.ScannerPositions();
    QCOMPARE(p.u1, 11);
    QCOMPARE(p.u2, 12);
    QCOMPARE(p.x1, 1.5);
    QCOMPARE(p.y1, -2.25);
    QCOMPARE(p.u3, 13);
    QCOMPARE(p.u4, 14);
    QCOMPARE(p.x2, 300.125);
    QCOMPARE(p.y2, 4e5);
    QCOMPARE(p.second, second);
}

void TestMainWindowDispatch::startAndFinishMeasure_data()
{
    QTest::addColumn<int>("intensityPixel");
    QTest::addColumn<bool>("taken");
    // With 32 pixels the valid indexes run from 0 to 31, so 32 is the first one refused.
    QTest::newRow("first pixel") << 0 << true;
    QTest::newRow("last pixel") << 31 << true;
    QTest::newRow("one past the last") << 32 << false;
    QTest::newRow("negative") << -1 << false;
    QTest::newRow("huge") << 0x7fffffff << false;
}

void TestMainWindowDispatch::startAndFinishMeasure()
{
    QFETCH(int, intensityPixel);
    QFETCH(bool, taken);

    MainWindowFixture f;
    MainWindow &w = f.Make();
    QCOMPARE(w.Conf().PixelCount(), 32);
    // The refused rows are recognised by the pixel staying as it was, which needs a starting value
    // different from the one sent.
    const int previousPixel = w.IntensityPixel();
    QVERIFY(previousPixel != intensityPixel);
    // An earlier recording is replaced, never appended to.
    QVERIFY(testutil::WriteFile(w.MeasureFilePath(), QByteArray(200, '\x7f')));
    QCOMPARE(QFileInfo(w.MeasureFilePath()).absoluteFilePath(),
             QDir(MainWindow::DataFolder()).absoluteFilePath(QStringLiteral("measure.msr")));

    // In order: first x, low y, number of columns, high y, x step, reference level, intensity
    // pixel and scan speed; the header checks below match them one by one.
    const StartMeasurePayload p{40, 15, 120, 300, 3, 2222, intensityPixel, 4};
    Link(w, DevicePackage::StartMeasurePackage(p, true));
    QCOMPARE(w.IntensityPixel(), taken ? intensityPixel : previousPixel);
    QCOMPARE(w.ReferenceLevel(), 2222);
    QCOMPARE(w.ScanSettings().speed, 4);
    // 5 marks a running device measurement, the same value that blocks some controls in
    // deviceControl; finishing sets it back to 0.
    QCOMPARE(w.ScanActive(), 5);
    QVERIFY(w.CurrentMeasurementPath().isEmpty());
    // The current detector's name and the working scan settings are shown.
    QCOMPARE(LabelText(w, 18), w.NetworkDetector().GetDetectorName());

    CRecordReader reader;
    // The file is opened while the measurement is still running, so the header must have been
    // written out at the start and not at the finish.
    QVERIFY(reader.Open(w.MeasureFilePath()));
    QCOMPARE(reader.Version(), 4);
    const CRecordHeader &h = reader.Header();
    QCOMPARE(h.pixelCount, 32);
    QCOMPARE(h.xFirst, 40);
    QCOMPARE(h.yLow, 15);
    QCOMPARE(h.columns, 120);
    QCOMPARE(h.yHigh, 300);
    // What is recorded has to equal what the operator sees: the header fields are compared with
    // the texts of labels 19 and 20.
    QCOMPARE(QString::number(h.scanValidation), LabelText(w, 19));
    QCOMPARE(QString::number(h.lightD), LabelText(w, 20));
    // The working limits of a window without a template; signal quality unused.
    QCOMPARE(h.lowLimit, 20);
    QCOMPARE(h.overflowLimit, 300);
    QCOMPARE(h.signalQuality, -1);
    QCOMPARE(h.stepX, 3);
    QCOMPARE(h.referenceLevel, 2222);
    QCOMPARE(h.intensityPixel, intensityPixel); // recorded as sent
    QCOMPARE(h.scanSpeed, 4);
    reader.Close();

    // Both actions are set to the opposite of what the finish package has to leave behind.
    w.Form()->actionStop->setVisible(true);
    w.Form()->actionCancel_Warmup->setEnabled(true);
    Link(w, DevicePackage::FinishMeasurePackage(true, false));
    QCOMPARE(w.ScanActive(), 0);
    QVERIFY(!w.Form()->actionStop->isVisible());
    QVERIFY(!w.Form()->actionCancel_Warmup->isEnabled());
    // Closed with the header whole; nothing was appended after it.
    QVERIFY(reader.Open(w.MeasureFilePath()));
    QCOMPARE(reader.Header().referenceLevel, 2222);
    CSpectrum record;
    int index = 0, yFrom = 0, yTo = 0, x = 0;
    // Reading fails at once because no spectrum was sent: the file ends with its header, and the
    // 200 old bytes are gone.
    QVERIFY(!reader.ReadRecord(&record, &index, &yFrom, &yTo, &x));
}

// A run the device began on its own (its start key) is named by its own
// start and the template in force, not by the run before it: a "{d}"
// folder files it under its own day.
void TestMainWindowDispatch::deviceRunStampedAtItsStart()
{
    QTemporaryDir out;
    QVERIFY(out.isValid());
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.Conf().SetValue(QStringLiteral("autosave_single_measurement"), true, false);
    w.Conf().SetValue(QStringLiteral("autosave_folder"), out.path() + QStringLiteral("/{d}"),
                      false);
    QCOMPARE(w.TemplateRecord().Name(), QStringLiteral("Default"));
    // The run before was another template's, on another day.
    w.SetStartTexts(QStringLiteral("Old"), QStringLiteral("2016-03-01"), QStringLiteral("09-05"));

    // The real clock is used, so the start is bracketed by two readings instead of compared with a
    // fixed time.
    const QDateTime before = QDateTime::currentDateTime();
    Link(w, DevicePackage::StartMeasurePackage(
                StartMeasurePayload{1, 1000, 50, 9000, 1, 2222, 4, 3}, true));
    const QDateTime after = QDateTime::currentDateTime();
    const SRunStamp stamp = w.RunStamp();
    QCOMPARE(stamp.templateName, QStringLiteral("Default"));
    const QDateTime started = QDateTime::fromString(stamp.date + QLatin1Char(' ') + stamp.time,
                                                    QStringLiteral("yyyy-MM-dd hh-mm"));
    QVERIFY2(started.isValid(), qPrintable(stamp.date + QLatin1Char(' ') + stamp.time));
    // The stamp has no seconds and may lie up to 59 s before the first reading: a start at
    // 10:05:59 is stamped 10-05. A start that slips into the next minute makes secsTo negative,
    // which also passes, as long as it is not later than the second reading.
    QVERIFY(started.secsTo(before) < 60 && started <= after);

    // No spectrum is sent in this run, so the result row is put in by hand before the finish saves
    // the recording.
    w.Form()->resultTable->setRowCount(1);
    Link(w, DevicePackage::FinishMeasurePackage(true, false));
    QStringList saved;
    // The search goes through all subfolders, so a file saved under the old day or a second file
    // would appear in the list too.
    QDirIterator it(out.path(), {QStringLiteral("*.msr")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        saved << QDir(out.path()).relativeFilePath(it.next());
    // With a stamp of 2016-03-02 and 09-05 the path would be
    // 2016-03-02/Default-2016-03-02-09-05.msr; %1 is filled in at both places.
    QCOMPARE(saved,
             QStringList{QStringLiteral("%1/Default-%1-%2.msr").arg(stamp.date, stamp.time)});
}

void TestMainWindowDispatch::measureStartedAndWarmUp()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();

    Link(w, Request(VSK_PKG_WARMUP_STARTED));
    QVERIFY(ui->actionCancel_Warmup->isEnabled());
    // The value decides which voice is played; the cancel action is disabled with 1 here and with
    // 0 below alike.
    Link(w, Request(VSK_PKG_WARMUP_FINISHED, 1));
    QVERIFY(!ui->actionCancel_Warmup->isEnabled());
    Link(w, Request(VSK_PKG_WARMUP_STARTED));
    QVERIFY(ui->actionCancel_Warmup->isEnabled());
    Link(w, Request(VSK_PKG_WARMUP_FINISHED, 0));
    QVERIFY(!ui->actionCancel_Warmup->isEnabled());

    // Leftovers of an earlier run: the start has to blank labels 1 and 6, set label 4 to 0 and
    // show the stop action.
    ui->actionStop->setVisible(false);
    w.SetInfoText(1, QStringLiteral("PE"), false, 0);
    w.SetInfoText(4, QStringLiteral("17"), false, 0);
    w.SetInfoText(6, QStringLiteral("old"), false, 0);
    Link(w, Request(VSK_PKG_MEASURE_STARTED));
    QVERIFY(ui->actionStop->isVisible());
    QCOMPARE(w.ScanActive(), 5);
    QCOMPARE(LabelText(w, 1), QString());
    QCOMPARE(LabelText(w, 4), QStringLiteral("0"));
    QCOMPARE(LabelText(w, 6), QString());
}

// --- Info labels -------------------------------------------------------------

void TestMainWindowDispatch::infoLabelTaken_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("interfaceType");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("analyse");
    QTest::addColumn<bool>("taken");

    // Labels 5, 15 and 17 refuse the device's text in both situations tried, even where the other
    // groups are taken.
    for (int id : {5, 15, 17}) {
        QTest::addRow("%d never, type 1", id) << id << 1 << 0 << false << false;
        QTest::addRow("%d never, mode 3", id) << id << 1 << 3 << false << false;
    }
    // Labels 6 and 10 are taken whatever the interface type or the analyse action say.
    for (int id : {6, 10}) {
        QTest::addRow("%d always, type 2", id) << id << 2 << 0 << false << true;
        QTest::addRow("%d always, analysing", id) << id << 1 << 0 << true << true;
    }
    // Needs interface type 1 or mode 3; analysing makes no difference. Type 2 in mode 0 is
    // therefore refused and type 2 in mode 3 taken.
    for (int id : {9, 14, 16}) {
        QTest::addRow("%d in type 1", id) << id << 1 << 0 << false << true;
        QTest::addRow("%d in type 1, analysing", id) << id << 1 << 0 << true << true;
        QTest::addRow("%d in type 2 mode 3", id) << id << 2 << 3 << false << true;
        QTest::addRow("%d not in type 2", id) << id << 2 << 0 << false << false;
    }
    // Two conditions have to hold together: interface type 1 or mode 3, and either not analysing
    // or mode 2. Type 1 in mode 3 while analysing meets the first but not the second; type 2 in
    // mode 2 while analysing meets the second but not the first.
    for (int id : {1, 18}) {
        QTest::addRow("%d in type 1", id) << id << 1 << 0 << false << true;
        QTest::addRow("%d not in type 2", id) << id << 2 << 0 << false << false;
        QTest::addRow("%d in type 2 mode 3", id) << id << 2 << 3 << false << true;
        QTest::addRow("%d not while analysing", id) << id << 1 << 0 << true << false;
        QTest::addRow("%d not while analysing in mode 3", id) << id << 1 << 3 << true << false;
        QTest::addRow("%d analysing in mode 2", id) << id << 1 << 2 << true << true;
        QTest::addRow("%d analysing in mode 2, type 2", id) << id << 2 << 2 << true << false;
    }
    // Label 24 keeps just the second of those conditions: type 2 is no obstacle, analysing is,
    // unless the mode is 2.
    QTest::newRow("24 in type 2") << 24 << 2 << 0 << false << true;
    QTest::newRow("24 not while analysing") << 24 << 1 << 0 << true << false;
    QTest::newRow("24 analysing in mode 2, type 2") << 24 << 2 << 2 << true << true;
}

void TestMainWindowDispatch::infoLabelTaken()
{
    QFETCH(int, id);
    QFETCH(int, interfaceType);
    QFETCH(int, mode);
    QFETCH(bool, analyse);
    QFETCH(bool, taken);

    MainWindowFixture f;
    MainWindow &w = f.Make();
    if (w.InterfaceType() != interfaceType)
        w.SetInterfaceType(interfaceType);
    if (w.Mode() != mode)
        w.SetMode(mode);
    w.Form()->actionAnalyse_Measures_in_WQM->setChecked(analyse);
    // Confirmed after both setters and the action have run, since one of them could change what
    // another has set.
    QCOMPARE(w.InterfaceType(), interfaceType);
    QCOMPARE(w.Mode(), mode);
    const QString before = LabelText(w, id);
    QVERIFY(!before.startsWith('<'));

    Link(w, Label(VSK_LABEL_SET_TEXT, id, QStringLiteral("from device")));
    QCOMPARE(LabelText(w, id), taken ? QStringLiteral("from device") : before);
}

void TestMainWindowDispatch::infoLabelOperations()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    // The pointer is kept for the whole test; the packages have to change this label in place.
    const CInfoLabel *label = w.SpectrumView()->FindLabel(10);
    QVERIFY(label);

    Link(w, Label(VSK_LABEL_HIDE, 10, QStringLiteral("ignored")));
    QVERIFY(!label->active);
    Link(w, Label(VSK_LABEL_SHOW, 10, QString()));
    QVERIFY(label->active);
    // 5 and 104 are no known operations: the two packages have to leave the label shown and must
    // not set its text.
    Link(w, Label(5, 10, QStringLiteral("five")) + Label(4 + 100, 10, QStringLiteral("x")));
    QVERIFY(label->active);
    QVERIFY(label->text != QStringLiteral("five"));

    // Operations 0, 1 and 2 all set the text and the time-out. A positive time-out is stored one
    // higher, 500 as 501, while 0 and -3 below are stored as sent.
    for (int operation : {0, 1, 2}) {
        const QString text = QStringLiteral("op %1").arg(operation);
        Link(w, Label(operation, 10, text, 500));
        QCOMPARE(label->text, text);
        QCOMPARE(label->timeoutMs, 501); // one more than sent
    }
    Link(w, Label(0, 10, QStringLiteral("no time-out"), 0));
    QCOMPARE(label->timeoutMs, 0);
    Link(w, Label(0, 10, QStringLiteral("negative"), -3));
    QCOMPARE(label->timeoutMs, -3);
    // Id 13 names no label: nothing happens.
    Link(w, Label(0, 13, QStringLiteral("thirteen")) + Analyse(2));
    // The marker arrives, so a label package for an unknown id is still read whole.
    QCOMPARE(w.AnalyseOnDesktop(), 2);
}

// --- Device controls ---------------------------------------------------------

void TestMainWindowDispatch::deviceControl_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("scanActive");
    QTest::addColumn<bool>("passes");

    for (int command : {VSK_CTRL_ENABLE_MOTOR, VSK_CTRL_SCANNING, VSK_CTRL_LASER}) {
        for (int value : {1, 0})
            QTest::addRow("%d value %d", command, value) << command << value << 0 << true;
        // While a scan runs (5) the laser control is the one of these three that still gets
        // through.
        QTest::addRow("%d while scanning", command)
            << command << 1 << 5 << (command == VSK_CTRL_LASER);
    }
    QTest::newRow("10 value 7 checks") << int(VSK_CTRL_LASER) << 7 << 0 << true;
    QTest::newRow("6 power off") << int(VSK_CTRL_POWER_OFF) << 0 << 0 << true;
    QTest::newRow("6 power off while scanning") << int(VSK_CTRL_POWER_OFF) << 0 << 5 << false;
    // A scan value of -1 counts as idle just like 0, so the power-off goes ahead.
    QTest::newRow("6 power off, scan value below 1") << int(VSK_CTRL_POWER_OFF) << 0 << -1 << true;
    // For the commands from here on no action is expected to move and no command to run, whatever
    // the last column says.
    QTest::newRow("5 receipt while scanning") << int(VSK_CTRL_PRINT_RECEIPT) << 0 << 5 << true;
    QTest::newRow("17 connected") << int(VSK_CTRL_CONNECTED) << 1 << 0 << true;
    QTest::newRow("99 unknown") << 99 << 1 << 0 << true;
    QTest::newRow("-1 unknown while scanning") << -1 << 1 << 5 << false;
}

// The checked states follow the device without running the actions' slots:
// a slot would send the control back or ask about the missing link.
void TestMainWindowDispatch::deviceControl()
{
    QFETCH(int, command);
    QFETCH(int, value);
    QFETCH(int, scanActive);
    QFETCH(bool, passes);

    MainWindowFixture f;
    MainWindow &w = f.Make();
    ScopedRecordingRunner runner;
    Ui::MainWindow *ui = w.Form();
    // Starts as the opposite of the value sent, so a control that was taken is seen to change the
    // action: value 0 starts checked, 1 and 7 start unchecked.
    const bool initial = value == 0;
    const struct
    {
        QAction *action;
        int command;
    } targets[] = {{ui->actionEnableMotor, VSK_CTRL_ENABLE_MOTOR},
                   {ui->actionScanOn, VSK_CTRL_SCANNING},
                   {ui->actionToggle_Laser, VSK_CTRL_LASER}};
    QList<QSharedPointer<QSignalSpy>> spies;
    for (const auto &t : targets) {
        // setChecked() emits toggled but not triggered, so the spies tell a state that was merely
        // set from an action that was run. The dispatcher has to stay on the quiet side too.
        t.action->setChecked(initial);
        spies << QSharedPointer<QSignalSpy>::create(t.action, &QAction::triggered);
    }
    w.SetScanActive(scanActive);

    Link(w, Control(command, value));
    for (const auto &t : targets) {
        // Reads as (this action's command was sent and passes) ? value != 0 : initial, so the
        // actions not addressed must stay where they were.
        const bool expected = t.command == command && passes ? value != 0 : initial;
        QVERIFY2(t.action->isChecked() == expected, qPrintable(t.action->objectName()));
    }
    for (const auto &spy : spies)
        QCOMPARE(spy->count(), 0);
    QCOMPARE(f.ui.questions.size(), 0);
    QVERIFY(!w.ApplyingUiSync());
    const bool powerOff = command == VSK_CTRL_POWER_OFF && passes;
    // The recording runner stands in for the system, so the power-off line is compared as text and
    // not carried out.
    QCOMPARE(runner.Transcript(),
             powerOff ? QStringList{"composed: /bin/systemctl poweroff"} : QStringList());
    QCOMPARE(w.ScanActive(), scanActive);
}

void TestMainWindowDispatch::deviceControlTimes_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    // Warm-up and cool-down values are seconds, so 600 selects the 10-minute entry and 1800 the
    // 30-minute one. 601 fits no entry and leaves the choice alone instead of going to the
    // nearest.
    QTest::newRow("14 warm-up 600") << int(VSK_CTRL_WARMUP_TIME) << 600 << "action5_min"
                                    << "action10_min";
    QTest::newRow("14 warm-up 0") << int(VSK_CTRL_WARMUP_TIME) << 0 << "action5_min"
                                  << "actionSetWarmUpTime";
    QTest::newRow("14 no match keeps the choice")
        << int(VSK_CTRL_WARMUP_TIME) << 601 << "action5_min"
        << "action5_min";
    QTest::newRow("15 cool-down 1800") << int(VSK_CTRL_COOLDOWN_TIME) << 1800 << "action_cool_never"
                                       << "action_cool_30_min";
    QTest::newRow("16 blinking 500") << int(VSK_CTRL_BLINK_PERIOD) << 500 << "actionLaserBlink_none"
                                     << "actionLaserBlink_500";
    QTest::newRow("16 blinking 200") << int(VSK_CTRL_BLINK_PERIOD) << 200 << "actionLaserBlink_1000"
                                     << "actionLaserBlink_200";
}

void TestMainWindowDispatch::deviceControlTimes()
{
    QFETCH(int, command);
    QFETCH(int, value);
    QFETCH(QString, before);
    QFETCH(QString, after);

    // Run idle and with a scan active, because unlike the motor control these times are accepted
    // during a scan.
    for (const int scanActive : {0, 5}) {
        MainWindowFixture f;
        MainWindow &w = f.Make();
        auto *previous = w.findChild<QAction *>(before);
        auto *expected = w.findChild<QAction *>(after);
        QVERIFY(previous && expected && previous->actionGroup());
        // Both entries have to share one group, since checking the new one unchecks the old one
        // just within a group.
        QCOMPARE(expected->actionGroup(), previous->actionGroup());
        previous->setChecked(true);
        QSignalSpy triggered(previous->actionGroup(), &QActionGroup::triggered);
        w.SetScanActive(scanActive);

        Link(w, Control(command, value));
        QCOMPARE(previous->actionGroup()->checkedAction(), expected);
        QCOMPARE(triggered.count(), 0);
        QCOMPARE(f.ui.questions.size(), 0);
    }
}

// --- Remote net buttons, UI sync, questions ----------------------------------

void TestMainWindowDispatch::remoteNetButtons()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(w.Conf().SetSetting(EKey::PlayWinSound, 1));
    Ui::MainWindow *ui = w.Form();
    // Kept to show that the two-field entry for this button alters none of the three.
    const QString title3 = ui->btnRemoteNet3->text();
    const QString tip3 = ui->btnRemoteNet3->toolTip();
    const QVariant detector3 = ui->btnRemoteNet3->property("DETECTOR");

    // An entry reads button|title|detector, and btnNet2 addresses the widget btnRemoteNet2. Names
    // without a button and an empty entry are passed over, and a fourth field is ignored, so
    // btnNet4 still becomes "Four" with "d4".
    Link(w, DevicePackage::DetectorsPackage({"btnNet2|Title|det", "btnNet3|Only two",
                                             "btnNet9|Ghost|ghost", "btnFoo|Foo|foo", "",
                                             "btnNet4|Four|d4|extra"}));
    QCOMPARE(ui->btnRemoteNet2->text(), QStringLiteral("Title"));
    QCOMPARE(ui->btnRemoteNet2->toolTip(), QStringLiteral("Switch Net on Device to: Title"));
    QCOMPARE(ui->btnRemoteNet2->property("DETECTOR").toString(), QStringLiteral("det"));
    QCOMPARE(ui->btnRemoteNet4->text(), QStringLiteral("Four"));
    QCOMPARE(ui->btnRemoteNet4->property("DETECTOR").toString(), QStringLiteral("d4"));
    // An entry without all three fields names nothing.
    QCOMPARE(ui->btnRemoteNet3->text(), title3);
    QCOMPARE(ui->btnRemoteNet3->toolTip(), tip3);
    QCOMPARE(ui->btnRemoteNet3->property("DETECTOR"), detector3);
    QVERIFY(!w.Buttons().remoteNet.FindByProperty("DETECTOR", QStringLiteral("ghost")));
    QVERIFY(!w.Buttons().remoteNet.FindByProperty("DETECTOR", QStringLiteral("foo")));

    // The device names its detector: that button alone is checked.
    ui->btnRemoteNet4->setChecked(true);
    const int beeps = f.sounds.Beeps();
    Link(w, DevicePackage::FilePackage(VSK_PKG_DETECTOR, 0, "det"));
    QVERIFY(ui->btnRemoteNet2->isChecked());
    QVERIFY(!ui->btnRemoteNet4->isChecked());
    QCOMPARE(f.sounds.Beeps(), beeps + 1);
    // An unknown detector leaves the checked button as it is and gives no beep.
    Link(w, DevicePackage::FilePackage(VSK_PKG_DETECTOR, 0, "unknown"));
    QVERIFY(ui->btnRemoteNet2->isChecked());
    QCOMPARE(f.sounds.Beeps(), beeps + 1);

    // A list that is not well formed, or no data at all, changes nothing.
    CPackageWriter list;
    // The list claims 0x40000000 entries and holds one. It has to be dropped as a whole, so the
    // one entry that could be read must not rename the button.
    list.Int32(0x40000000).Text("btnNet2|Other|other");
    Link(w, DevicePackage::FilePackage(VSK_PKG_DETECTORS, 0, QString(), &list.Data()));
    Link(w, DevicePackage::FilePackage(VSK_PKG_DETECTORS, 0, "btnNet2|Other|other"));
    QCOMPARE(ui->btnRemoteNet2->text(), QStringLiteral("Title"));
    QCOMPARE(ui->btnRemoteNet2->property("DETECTOR").toString(), QStringLiteral("det"));
}

void TestMainWindowDispatch::goHomeQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("triggered");
    QTest::newRow("yes") << int(QMessageBox::Yes) << 1;
    QTest::newRow("no") << int(QMessageBox::No) << 0;
}

void TestMainWindowDispatch::goHomeQuestion()
{
    QFETCH(int, answer);
    QFETCH(int, triggered);

    MainWindowFixture f;
    MainWindow &w = f.Make();
    QSignalSpy goHome(w.Form()->actionGoHome, &QAction::triggered);
    // Queued before the package, because the question is asked and answered inside the
    // ProcessPackage call.
    f.ui.buttons.enqueue(answer);

    Link(w, Request(VSK_PKG_GO_HOME_QUESTION));
    QCOMPARE(goHome.count(), triggered);
    // What the action does once triggered may ask on; the question comes first.
    QVERIFY(!f.ui.questions.isEmpty());
    const ScriptedUi::Question &q = f.ui.questions[0];
    QCOMPARE(q.kind, QStringLiteral("question"));
    QCOMPARE(q.title, QStringLiteral("WQM"));
    QCOMPARE(q.text,
             QStringLiteral("Please go to Home-Position first. \nMove to Home-Position now?"));
    QCOMPARE(q.buttons, int(QMessageBox::Yes | QMessageBox::No));
    QCOMPARE(q.defaultButton, int(QMessageBox::NoButton));
}

// --- Spectra -----------------------------------------------------------------

void TestMainWindowDispatch::calibrationReferences()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    const int n = w.Conf().PixelCount();
    const SpectrumPosition none;

    const QByteArray factory =
        DevicePackage::SpectrumPackage(VSK_SPEC_FACTORY_REFERENCE, none, DeviceSpectrum(n, 1000));
    const QList<unsigned> factoryRaws = Raws(DeviceSpectrum(n, 1000));
    // Copied as numbers beforehand, to show that a factory reference goes to orgPair and leaves
    // refPair untouched.
    const QList<unsigned> refBefore = Raws(w.Conf().refPair[1]);
    Link(w, factory);
    QCOMPARE(Raws(w.Conf().orgPair[1]), factoryRaws);
    QCOMPARE(Raws(w.Conf().refPair[1]), refBefore);

    // The reference level is the current reference's raw value at the
    // intensity pixel that the measurement start named.
    StartMeasurePayload start;
    start.intensityPixel = 7;
    // A level of 1 differs from the value expected in the end, so the level seen last can only
    // come from the current reference.
    start.referenceRaw = 1;
    Link(w, DevicePackage::StartMeasurePackage(start, false));
    QCOMPARE(w.IntensityPixel(), 7);
    const QByteArray current =
        DevicePackage::SpectrumPackage(VSK_SPEC_CURRENT_REFERENCE, none, DeviceSpectrum(n, 3000));
    const QList<unsigned> currentRaws = Raws(DeviceSpectrum(n, 3000));
    Link(w, current);
    QCOMPARE(Raws(w.Conf().refPair[1]), currentRaws);
    QCOMPARE(Raws(w.Conf().orgPair[1]), factoryRaws);
    // Pixel 7 of a spectrum with base 3000 holds 3000 + 7 * 7 = 3049.
    QCOMPARE(w.ReferenceLevel(), int(currentRaws[7]));
}

void TestMainWindowDispatch::measuredSpectrum_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("recomputing");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("shown");

    QTest::newRow("measured, mode 0") << 0 << false << int(VSK_SPEC_MEASURED) << true;
    QTest::newRow("live, mode 0") << 0 << false << int(VSK_SPEC_LIVE) << true;
    QTest::newRow("target, mode 0") << 0 << false << int(VSK_SPEC_MEASURED_TARGET) << true;
    QTest::newRow("measured, mode 3") << 3 << false << int(VSK_SPEC_MEASURED) << false;
    QTest::newRow("live, mode 3") << 3 << false << int(VSK_SPEC_LIVE) << false;
    QTest::newRow("measured while recomputing") << 0 << true << int(VSK_SPEC_MEASURED) << false;
}

// Mode 3 and a recomputation read the spectrum but leave the live one alone.
void TestMainWindowDispatch::measuredSpectrum()
{
    QFETCH(int, mode);
    QFETCH(bool, recomputing);
    QFETCH(int, kind);
    QFETCH(bool, shown);

    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(w.OnlineSpectrum());
    if (w.Mode() != mode)
        w.SetMode(mode);
    w.SetRecomputing(recomputing);
    CSpectrum *live = w.Conf().workingSpectrum;
    const int n = w.Conf().PixelCount();
    const QList<unsigned> before = Raws(*live);
    // A shown spectrum has to turn visible and blue; both start otherwise here, and no repaint may
    // be waiting yet.
    live->visible = false;
    live->color = QColor(Qt::red);
    QVERIFY(!w.RepaintDue());

    const QList<unsigned> sent = Raws(DeviceSpectrum(n, 500));
    QVERIFY(sent != before);
    Link(w, DevicePackage::SpectrumPackage(kind, SpectrumPosition{3, 0x00ff00, 0, 1, 2, 3, 4},
                                           DeviceSpectrum(n, 500))
                + Analyse(2));
    // The spectrum was read whole either way: the next package counts.
    QCOMPARE(w.AnalyseOnDesktop(), 2);
    QCOMPARE(Raws(*live), shown ? sent : before);
    QCOMPARE(live->visible, shown);
    QCOMPARE(live->color, shown ? QColor(Qt::blue) : QColor(Qt::red));
    QCOMPARE(w.RepaintDue(), shown);
}

// --- Bad input -----------------------------------------------------------------

void TestMainWindowDispatch::commandsNeverRun_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<bool>("datagram");

    const QByteArray data("ls", 2);
    const QByteArray clock =
        DevicePackage::SetClockPackage(QDateTime(QDate(2031, 2, 3), QTime(4, 5)));
    const QByteArray command = DevicePackage::FilePackage(VSK_PKG_COMMAND, 0, "touch /tmp/x");
    const QByteArray withData = DevicePackage::FilePackage(VSK_PKG_COMMAND, 0, "reboot", &data);
    // Two complete packages laid into pixel bytes. The zeros fill them up to 32 pixels, so the
    // spectrum is whole and these bytes have to be read as pixel values, not as packages.
    const QByteArray pixels = clock + command;
    CPackageWriter spectrum;
    spectrum.Int32(VSK_PKG_SPECTRUM).Int32(0).Int32(VSK_SPEC_FACTORY_REFERENCE);
    spectrum.Raw(pixels + QByteArray(32 * DevicePackage::kSpectrumPixelBytes - pixels.size(), 0));

    for (const bool datagram : {false, true}) {
        const char *channel = datagram ? "datagram" : "link";
        QTest::addRow("38 by %s", channel) << clock << datagram;
        QTest::addRow("37 by %s", channel) << command << datagram;
        QTest::addRow("37 with data by %s", channel) << withData << datagram;
        QTest::addRow("37 and 38 by %s", channel) << command + clock << datagram;
        QTest::addRow("38 in a spectrum by %s", channel) << spectrum.Data() << datagram;
    }
}

// Command lines from the network are read and never reach the command
// runner, on either channel.
void TestMainWindowDispatch::commandsNeverRun()
{
    QFETCH(QByteArray, package);
    QFETCH(bool, datagram);

    MainWindowFixture f;
    MainWindow &w = f.Make();
    // The hand-made spectrum is 32 pixels long; with another count its end would not meet the
    // marker behind it.
    QCOMPARE(w.Conf().PixelCount(), 32);
    ScopedRecordingRunner runner;
    const int analyse = w.AnalyseOnDesktop();
    const QHostAddress sender = Sender(datagram);

    w.ProcessPackage(package + Analyse(2), sender, datagram);
    QCOMPARE(runner.Transcript(), QStringList());
    QCOMPARE(runner.Records().size(), 0);
    // By the link the package is read whole and the one behind it counts;
    // a datagram never carries it.
    QCOMPARE(w.AnalyseOnDesktop(), datagram ? analyse : 2);
    // By the link the sender becomes the peer; a datagram with these packages leaves the peer as
    // it was, just as it leaves the analyse value.
    QCOMPARE(w.Link().Peer() == sender, !datagram);
}

void TestMainWindowDispatch::badInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("datagram");
    QTest::addColumn<int>("analyse"); // -1: unchanged
    QTest::addColumn<bool>("peerTaken");

    QByteArray garbage = testutil::RandomBytes(96, 7);
    // 0x7f becomes the top byte of the big-endian type, so the type is at least 0x7f000000
    // whatever the random bytes are.
    garbage[0] = '\x7f'; // no type of the protocol
    const QByteArray startMeasure =
        DevicePackage::StartMeasurePackage(StartMeasurePayload{1, 2, 3, 4, 5, 6, 7, 8}, true);
    CPackageWriter hugeText;
    // The text claims a length of 0x7ffffffe with just the marker behind it, so the package cannot
    // be completed, and the marker must not be taken in its place.
    hugeText.Int32(VSK_PKG_INIT_FILE).Int32(0).Int32(0).Int32(0).Int32(0x7ffffffe);
    CPackageWriter hugeArray;
    hugeArray.Int32(VSK_PKG_REMOTE_PRINT).Int32(0).Int32(0).Int32(0).Text("r").Int8(1);
    // Read as signed, 0xfffffff0 is -16, and read as unsigned it is close to 4 G; neither fits the
    // bytes that follow.
    hugeArray.Int32(qint32(0xfffffff0u)).Raw("abc");
    CPackageWriter hugeList;
    // Here the length of the data itself is right and just the list inside is wrong, so the
    // package is read to its end, the detectors are dropped and the marker behind it counts.
    hugeList.Int32(0x7fffffff).Text("btnNet2|Huge|huge");
    const QByteArray detectors =
        DevicePackage::FilePackage(VSK_PKG_DETECTORS, 0, QString(), &hugeList.Data());
    const QByteArray label = Label(VSK_LABEL_SET_TEXT, 6, QStringLiteral("cut label"));
    const QByteArray laser = DevicePackage::DeviceControlPackage(VSK_CTRL_LASER, 1, "on");
    const QByteArray init = DevicePackage::FilePackage(VSK_PKG_INIT_FILE, 0, "init text");

    const struct
    {
        const char *name;
        QByteArray bytes;
        // The last two columns apply to the link. In a datagram the same bytes have to change
        // nothing, the analyse value and the peer included.
        int linkAnalyse;
        bool linkPeer;
    } rows[] = {
        {"garbage", garbage, -1, false},
        {"huge text count", hugeText.Data() + Analyse(2), -1, false},
        {"huge array count", hugeArray.Data() + Analyse(2), -1, false},
        {"huge list count inside whole data", detectors + Analyse(2), 2, true},
        {"27 cut", startMeasure.left(startMeasure.size() - 1), -1, false},
        {"27 cut after a whole 41", Analyse(3) + startMeasure.left(20), 3, true},
        {"7 cut in its text", label.left(label.size() - 3), -1, false},
        {"29 cut in its text", laser.left(laser.size() - 1), -1, false},
        {"10 cut before has-data", init.left(init.size() - 1), -1, false},
        {"header cut", Analyse(2).left(8), -1, false},
        {"unknown type", Header(77, 0, 0) + Analyse(2), -1, false},
        {"spectrum kind 5", Header(VSK_PKG_SPECTRUM, 0, 5) + Analyse(2), -1, false},
        {"type 20", DevicePackage::FilePackage(VSK_PKG_SELECT_NET, 0, "x") + Analyse(2), -1, false},
    };
    for (const auto &row : rows) {
        QTest::addRow("%s by link", row.name)
            << row.bytes << false << row.linkAnalyse << row.linkPeer;
        QTest::addRow("%s by datagram", row.name) << row.bytes << true << -1 << false;
    }
    // A status is accepted by datagram and makes its sender the peer; the analyse package behind
    // it is not taken that way.
    QTest::newRow("whole status by datagram")
        << DevicePackage::StatusPackage(false) + Analyse(2) << true << -1 << true;
    // One byte short of the 12 bytes that open a package.
    QTest::newRow("status cut by datagram")
        << DevicePackage::StatusPackage(true).left(11) << true << -1 << false;
}

// Bad bytes over the link, or in a datagram from a device address: nothing
// of the window changes, the peer address included, unless a whole
// recognised package came first.
void TestMainWindowDispatch::badInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, datagram);
    QFETCH(int, analyse);
    QFETCH(bool, peerTaken);

    MainWindowFixture f;
    MainWindow &w = f.Make();
    ScopedRecordingRunner runner;
    const QHostAddress sender = Sender(datagram);
    // Otherwise a peer that was taken could not be told from one left alone.
    QVERIFY(w.Link().Peer() != sender);
    const QString before = State(w);
    const int beeps = f.sounds.Beeps();
    const int played = f.sounds.Played().size();

    w.ProcessPackage(bytes, sender, datagram);
    QString expected = before;
    // The expected line is the earlier one with the permitted fields replaced, so a change in any
    // other field fails the comparison.
    if (analyse >= 0)
        expected.replace(QRegularExpression(QStringLiteral("^analyse -?\\d+")),
                         QStringLiteral("analyse %1").arg(analyse));
    if (peerTaken)
        expected.replace(QRegularExpression(QStringLiteral("peer .*$")),
                         QStringLiteral("peer ") + sender.toString());
    QCOMPARE(State(w), expected);
    QCOMPARE(f.sounds.Beeps(), beeps);
    QCOMPARE(f.sounds.Played().size(), played);
    QCOMPARE(f.ui.questions.size(), 0);
    QCOMPARE(runner.Transcript(), QStringList());
}

// --- Over real sockets -------------------------------------------------------

// A scripted device on the first device address of the window's loopback
// endpoints. The window finds it by its announcement,
// connects, and then gets a spectrum over the link whose pixel bytes hold a
// clock package, and two status packages in one datagram.
void TestMainWindowDispatch::loopbackLink()
{
    const QHostAddress device(QStringLiteral("127.0.0.2"));
    CDevicePeer peer(device);
    QVERIFY(peer.IsBound());
    // Both channels of the window on the device's link port, on loopback.
    ScopedLoopbackEndpoints endpoints(peer.TcpPort());
    // The window has to be made after the endpoints are in place, as it takes its addresses and
    // ports from them.
    MainWindowFixture f{true, MainWindowFixture::Link::AsInstalled};
    MainWindow &w = f.Make();
    ScopedRecordingRunner runner;
    QCOMPARE(w.DiscoverySocket().localPort(), peer.TcpPort());
    // The window's datagram socket uses the same port number as the device's link, so that number
    // is given for the desktop as well.
    peer.SetDesktop(QHostAddress(QStringLiteral("127.0.0.1")), peer.TcpPort());
    // Set up before the announcement, so a quick connection is not missed.
    QSignalSpy connected(&peer, &CDevicePeer::clientConnected);

    QCOMPARE(CLinkEndpoints::Current().firstDevice, device);
    peer.Announce();
    QVERIFY(connected.wait(5000));
    QTRY_VERIFY_WITH_TIMEOUT(w.Client().IsConnected(), 5000);
    QVERIFY(w.Link().Up());
    // The window asks for what it needs, its clock first.
    QTRY_VERIFY_WITH_TIMEOUT(!peer.PackagesOfType(VSK_PKG_TEST_MODE).isEmpty(), 5000);
    const QList<CDevicePeer::Received> link = peer.PackagesOfType(VSK_PKG_SET_CLOCK);
    QCOMPARE(link.size(), 1);
    QCOMPARE(link[0].channel, CDevicePeer::Tcp);

    // A spectrum whose pixels hold a clock package and an analyse package.
    const QByteArray clock =
        DevicePackage::SetClockPackage(QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
    // The analyse package in the pixels would set 2 if it were parsed; the value has to be 1
    // still, once the raw values have arrived.
    QByteArray pixels = clock + Analyse(2);
    pixels += QByteArray(32 * DevicePackage::kSpectrumPixelBytes - pixels.size(), '\0');
    QCOMPARE(w.Conf().PixelCount(), 32);
    QVERIFY(peer.SendPackage(Header(VSK_PKG_SPECTRUM, 0, VSK_SPEC_FACTORY_REFERENCE) + pixels));
    QTRY_COMPARE_WITH_TIMEOUT(Raws(w.Conf().orgPair[1]), RawsOf(pixels), 5000);
    QCOMPARE(w.AnalyseOnDesktop(), 1);

    // Two status packages in one datagram: only the second asks for every
    // label again, so seeing that shows both were taken.
    QList<CInfoLabel *> labels;
    for (int id : {1, 6, 10, 24}) {
        CInfoLabel *label = w.SpectrumView()->FindLabel(id);
        QVERIFY(label);
        // Cleared by hand, so that a set flag can come just from the status packages sent next.
        label->resend = false;
        labels << label;
    }
    peer.SendDatagram(DevicePackage::StatusPackage(false) + DevicePackage::StatusPackage(true));
    QTRY_VERIFY_WITH_TIMEOUT(labels.last()->resend, 5000);
    // Waiting on the last label is enough; the others have to be marked by then and are checked
    // without another wait.
    for (const CInfoLabel *label : labels)
        QVERIFY(label->resend);
    // The datagram socket listens on both protocols: the sender may read
    // as an IPv4-mapped address.
    QVERIFY2(w.Link().Peer().isEqual(device, QHostAddress::TolerantConversion),
             qPrintable(w.Link().Peer().toString()));
    QVERIFY(w.Link().Up());
    // Neither the clock package in the pixels nor anything else in this exchange may lead to a
    // command line.
    QCOMPARE(runner.Transcript(), QStringList());
}

#include "tst_mainwindowdispatch.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowDispatch)
