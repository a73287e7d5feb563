// The window's evaluation of measured spectra: light check, identification
// by a loaded definition, info labels, counting in runs, map segments, the
// recording file and the slot-button texts.
#include "core/recordingfile.h"
#include "link/devicepackage.h"
#include "tests/app/mainwindowfixture.h"
#include "tests/support/identification/netfixture.h"
#include "ui_mainwindow.h"
#include "view/infolabel.h"
#include "view/spectrumwidget.h"

#include <QAction>
#include <QPushButton>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

const QHostAddress kDevice(QStringLiteral("127.0.0.5"));
constexpr int kIdA = 1;
constexpr int kIdB = 2;
// Pixels whose normalised value names a material, and where the
// absorption minimum of the spectra below lies.
constexpr int kPixelA = 30;
constexpr int kPixelB = 31;
constexpr int kMinimumAt = 10;

// One net of 32 inputs: output 0 (material A) rises with pixel 30 above
// 0.5, output 1 (material B) with pixel 31. A's minimum must lie on pixels
// 5..15 (counted from 1). pseudoIds adds materials under those ids.
netfixture::Definition PixelDefinition(const QVector<int> &pseudoIds)
{
    using namespace netfixture;
    Net net = RaisedInputNet(QStringLiteral("pixels"), 32, kPixelA, {kIdA, kIdB});
    net.fileRanges[0] = qMakePair(5, 15);
    Definition def;
    def.materials = {{QStringLiteral("A"), kIdA, false}, {QStringLiteral("B"), kIdB, false}};
    for (int id : pseudoIds)
        def.materials.append({QStringLiteral("pseudo%1").arg(id), id, false});
    def.limits = {50, 30, 10};
    def.nets = {net};
    def.detectors = {{QStringLiteral("pix"), QStringLiteral("Pixels"), QStringLiteral("btnPix"),
                      QStringLiteral("pixels"), {}}};
    return def;
}

bool Load(CMaterialDetector &detector, const QTemporaryDir &dir, const QVector<int> &pseudoIds)
{
    const QString file = netfixture::Write(PixelDefinition(pseudoIds), dir.path());
    if (file.isEmpty() || !detector.Load(file, dir.path()))
        return false;
    detector.SelectDetector(QStringLiteral("pix"));
    return detector.CurrentDetector() != nullptr;
}

// Light of a spectrum at the default limits (intensity pixel 13, reference
// 0, light distance 150, overflow above 300, dark below 20 % of 3400).
enum class Light { Good, Dark, NoDifference, Overflow, Flat };

// material: 'A', 'B', 'a' (A with a trace of B), '-' (none), 'm' (A with
// its minimum outside A's pixels), '~' (a noisy curve, no material).
void Shape(CSpectrum &s, char material, Light light = Light::Good)
{
    s.SetPixelCount(32);
    for (int i = 0; i < 32; ++i) {
        s.normalized.Set(i, 0.5f);
        s.raw.Set(i, light == Light::Dark ? 250u : light == Light::Flat ? 200u : 1000u);
    }
    const unsigned atPixel[] = {200u, 200u, 100u, 400u, 200u};
    s.raw.Set(13, atPixel[int(light)]);
    if (light == Light::Good || light == Light::NoDifference || light == Light::Overflow)
        s.raw.Set(0, 1500u);
    s.normalized.Set(material == 'm' ? 25 : kMinimumAt, 0.1f);
    if (material == 'A' || material == 'a' || material == 'm')
        s.normalized.Set(kPixelA, 1.0f);
    if (material == 'B')
        s.normalized.Set(kPixelB, 1.0f);
    if (material == 'a')
        s.normalized.Set(kPixelB, 0.51f);
    if (material == '~') {
        for (int i = 0; i < 32; ++i)
            s.normalized.Set(i, i % 2 ? 0.9f : 0.1f);
    }
}

QString LabelText(MainWindow &w, int id)
{
    const CInfoLabel *label = w.SpectrumView()->FindLabel(id);
    return label ? label->text : QStringLiteral("<no label %1>").arg(id);
}

// A measurement start over an area that holds every segment below.
void StartMeasurement(MainWindow &w, int referenceRaw = 0, int intensityPixel = 13)
{
    const StartMeasurePayload p{0, 100, 10, 5000, 20, referenceRaw, intensityPixel, 3};
    w.ProcessPackage(DevicePackage::StartMeasurePackage(p, true), kDevice, false);
}

struct SRecord
{
    int index, yFrom, yTo, x;
    unsigned raw13;
};

QVector<SRecord> Records(const QString &path)
{
    QVector<SRecord> records;
    CRecordReader reader;
    if (!reader.Open(path))
        return records;
    CSpectrum s;
    SRecord r{};
    while (reader.ReadRecord(&s, &r.index, &r.yFrom, &r.yTo, &r.x)) {
        r.raw13 = *s.raw.At(13);
        records.append(r);
    }
    return records;
}

int RunCount(MainWindow &w, int id)
{
    CMaterial *m = w.NetworkDetector().FindMaterialById(id);
    return m ? int(m->runCount) : -1;
}

// The map files the four position values its own way: the measurement
// index as its x position, y from and the x column as the y range.
QString Points(MainWindow &w)
{
    QStringList out;
    for (const CResultMapPoint &p : w.SpectrumView()->resultMap.Points())
        out << QStringLiteral("%1@%2:%3-%4").arg(p.key).arg(p.xPosition).arg(p.yFrom).arg(p.yTo);
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestMainWindowEvaluate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void lightCheck_data();
    void lightCheck();
    void intensityPixelBounds();
    void qualityOfTheReceivedSpectrum();
    void labelsOfAnIdentification();
    void runCounting_data();
    void runCounting();
    void quietCountsTheSame();
    void transientNeitherRecordedNorCounted();
    void rejected_data();
    void rejected();
    void pseudoMaterials_data();
    void pseudoMaterials();
    void testModeOnlyShowsFigures();
    void slotButtonTexts();
    void reevaluateSlotSpectra();
    void minimumPixelOfThisVerdict_data();
    void minimumPixelOfThisVerdict();
};

// --- Light check ------------------------------------------------------------

// The spectra of these tests are made for the limits of this template.
void TestMainWindowEvaluate::init()
{
    QVERIFY(MainWindowFixture::WriteClassicDefaultTemplate());
}

void TestMainWindowEvaluate::lightCheck_data()
{
    QTest::addColumn<int>("reference");
    QTest::addColumn<int>("pixel");
    QTest::addColumn<int>("raw");       // at the intensity pixel
    QTest::addColumn<int>("useQuality"); // signal quality 60
    QTest::addColumn<double>("stored");  // quality figure stored in the spectrum
    QTest::addColumn<int>("code");

    QTest::newRow("good") << 0 << 13 << 200 << 0 << 0.0 << 0;
    QTest::newRow("reference at distance") << 50 << 13 << 200 << 0 << 0.0 << 2;
    QTest::newRow("reference past distance") << 49 << 13 << 200 << 0 << 0.0 << 0;
    QTest::newRow("overflow from the start package") << 0 << 13 << 301 << 0 << 0.0 << 3;
    QTest::newRow("other intensity pixel") << 0 << 20 << 200 << 0 << 0.0 << 3;
    QTest::newRow("stored quality passes") << 0 << 13 << 100 << 1 << 61.0 << 0;
    QTest::newRow("stored quality fails") << 0 << 13 << 200 << 2 << 59.0 << 2;
}

void TestMainWindowEvaluate::lightCheck()
{
    QFETCH(int, reference);
    QFETCH(int, pixel);
    QFETCH(int, raw);
    QFETCH(int, useQuality);
    QFETCH(double, stored);
    QFETCH(int, code);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    StartMeasurement(w, reference, pixel);
    w.SetScanSettings(2, 20, 300, 150, 60, useQuality);
    CSpectrum s;
    Shape(s, 'A');
    s.raw.Set(13, unsigned(raw));
    s.quality = stored;
    QCOMPARE(w.CheckSignal(&s), code);
}

// The intensity pixel indexes a spectrum: a pixel the spectra do not have
// keeps the previous one, from any source.
void TestMainWindowEvaluate::intensityPixelBounds()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QCOMPARE(w.Conf().PixelCount(), 32);
    QVERIFY(w.SetIntensityPixel(31));
    QCOMPARE(w.IntensityPixel(), 31);
    QVERIFY(!w.SetIntensityPixel(32));
    QVERIFY(!w.SetIntensityPixel(-1));
    QCOMPARE(w.IntensityPixel(), 31);
    StartMeasurement(w, 0, 40);
    QCOMPARE(w.IntensityPixel(), 31);
    QVERIFY(w.SetIntensityPixel(0));

    // The check reads the pixel it kept: raw 1400 there is an overflow.
    CSpectrum s;
    Shape(s, 'A');
    s.raw.Set(0, 1400u);
    QCOMPARE(w.CheckSignal(&s), 3);
    s.raw.Set(0, 200u);
    QCOMPARE(w.CheckSignal(&s), 0);
}

// The received spectrum reuses one record, and a package carries no
// quality figure: the evaluation judges by the figure of the spectrum
// itself, not by the one left from the package before. CheckSignal on its
// own judges by the stored figure.
void TestMainWindowEvaluate::qualityOfTheReceivedSpectrum()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QTemporaryDir dir;
    QVERIFY(Load(w.NetworkDetector(), dir, {}));
    w.SetScanSettings(2, 20, 300, 150, 50, 2);
    CSpectrum *live = w.Conf().workingSpectrum;
    auto send = [&w](char material) {
        CSpectrum s;
        Shape(s, material);
        w.ProcessPackage(DevicePackage::SpectrumPackage(VSK_SPEC_MEASURED_TARGET,
                                                        SpectrumPosition{0, 0, 0, 1, 2, 3, 4}, s),
                         kDevice, false);
    };

    send('~');
    QVERIFY(live->quality < 50.0);
    QCOMPARE(LabelText(w, 1), QString()); // no light difference by its quality
    send('A');
    QVERIFY(live->quality >= 50.0);
    QCOMPARE(LabelText(w, 1), QStringLiteral("A"));
    QCOMPARE(LabelText(w, 15), QString::number(live->quality, 'g', 6) + QLatin1Char('%'));

    QCOMPARE(w.CheckSignal(live), 0);
    live->quality = 49.0;
    QCOMPARE(w.CheckSignal(live), 2);
}

// --- Accepted spectra -------------------------------------------------------

void TestMainWindowEvaluate::labelsOfAnIdentification()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QTemporaryDir dir;
    QVERIFY(Load(w.NetworkDetector(), dir, {}));
    CMaterialDetector reference(nullptr);
    QVERIFY(Load(reference, dir, {}));
    for (int id : {6, 7, 8})
        w.SetInfoText(id, QStringLiteral("old"), false, 0);

    CSpectrum s;
    Shape(s, 'a');
    CSpectrum expected;
    Shape(expected, 'a');
    const CMaterial *found = reference.Detect(&expected);
    QVERIFY(found);
    QCOMPARE(found->id, kIdA);
    int scoreA = 0;
    int scoreB = 0;
    QVERIFY(expected.GetResult(0, nullptr, &scoreA, nullptr));
    QVERIFY(expected.GetResult(1, nullptr, &scoreB, nullptr));
    QVERIFY(scoreB > 0);
    const double quality = expected.Quality(true);

    w.EvaluateMeasuredSpectrum(&s, -1, -1, -1, -1, false, false, false);
    QCOMPARE(LabelText(w, 1), QStringLiteral("A"));
    QCOMPARE(LabelText(w, 2), QStringLiteral("A:\nB:\n"));
    QCOMPARE(LabelText(w, 3), QStringLiteral("%1%\n%2%\n").arg(scoreA).arg(scoreB));
    QCOMPARE(LabelText(w, 4), QString::number(kMinimumAt + 1));
    QCOMPARE(LabelText(w, 5), QStringLiteral("38%")); // (1500 - 200) * 100 / 3400
    QCOMPARE(LabelText(w, 6), QString());
    QCOMPARE(LabelText(w, 7), QString());
    QCOMPARE(LabelText(w, 8), QString());
    QCOMPARE(LabelText(w, 15), QString::number(quality, 'g', 6) + QLatin1Char('%'));
    QCOMPARE(LabelText(w, 17), QStringLiteral("200"));
    QCOMPARE(s.quality, quality);

    // Nothing identified: the material's minimum lies outside its pixels.
    Shape(s, 'm');
    w.EvaluateMeasuredSpectrum(&s, -1, -1, -1, -1, false, false, false);
    QCOMPARE(LabelText(w, 1), QStringLiteral("---"));
    QCOMPARE(LabelText(w, 8), QStringLiteral("Min-Pxl"));
    QCOMPARE(LabelText(w, 4), QStringLiteral("26"));
}

// --- Runs and map segments --------------------------------------------------

void TestMainWindowEvaluate::runCounting_data()
{
    QTest::addColumn<int>("scanValidation");
    QTest::addColumn<QString>("materials");
    QTest::addColumn<int>("countA");
    QTest::addColumn<int>("countB");
    QTest::addColumn<QString>("points");

    // One scan line (index 4), spectra 50 units apart from y 200 on, x
    // column 2000: a counted A paints from the start of its run on.
    QTest::newRow("2: A A A B A A") << 2 << "AAABAA" << 3 << 0
                                    << "1@4:200-2000 1@4:250-2000 1@4:400-2000";
    QTest::newRow("1: A B A") << 1 << "ABA" << 2 << 1
                              << "1@4:200-2000 2@4:250-2000 1@4:300-2000";
}

void TestMainWindowEvaluate::runCounting()
{
    QFETCH(int, scanValidation);
    QFETCH(QString, materials);
    QFETCH(int, countA);
    QFETCH(int, countB);
    QFETCH(QString, points);
    MainWindowFixture f;
    // The colours the result table gives the materials on their first count.
    QVERIFY(f.StoreConf({{QStringLiteral("MaterialColor_1"), QStringLiteral("#ff0000")},
                         {QStringLiteral("MaterialColor_2"), QStringLiteral("#00ff00")}}));
    MainWindow &w = f.Make();
    QTemporaryDir dir;
    QVERIFY(Load(w.NetworkDetector(), dir, {}));
    StartMeasurement(w);
    w.SetScanSettings(scanValidation, 20, 300, 150, 60, 0);

    CSpectrum s;
    for (int i = 0; i < materials.size(); ++i) {
        Shape(s, char(materials[i].unicode()));
        s.raw.Set(13, 200u + unsigned(i)); // told apart in the recording
        w.EvaluateMeasuredSpectrum(&s, 4, 200 + 50 * i, 250 + 50 * i, 2000, false, false, false);
    }
    QCOMPARE(RunCount(w, kIdA), countA);
    QCOMPARE(RunCount(w, kIdB), countB);
    QCOMPARE(w.ValidCount(), countA + countB);
    QCOMPARE(Points(w), points);
    for (const CResultMapPoint &p : w.SpectrumView()->resultMap.Points()) {
        const CMaterial *m = w.NetworkDetector().FindMaterialById(p.key);
        QCOMPARE(p.color, m->colour.rgba());
        QCOMPARE(m->colour, p.key == kIdA ? QColor(Qt::red) : QColor(Qt::green));
        QVERIFY(p.hasSpectrum);
    }

    // Every spectrum was recorded with the values the device sent.
    const QVector<SRecord> records = Records(w.MeasureFilePath());
    QCOMPARE(records.size(), materials.size());
    for (int i = 0; i < records.size(); ++i) {
        QCOMPARE(records[i].index, 4);
        QCOMPARE(records[i].yFrom, 200 + 50 * i);
        QCOMPARE(records[i].yTo, 250 + 50 * i);
        QCOMPARE(records[i].x, 2000);
        QCOMPARE(records[i].raw13, 200u + unsigned(i));
    }
}

// Quiet leaves every label alone; counts and map points stay the same.
void TestMainWindowEvaluate::quietCountsTheSame()
{
    MainWindowFixture f;
    QString loudPoints;
    for (bool quiet : {false, true}) {
        f.window.reset(); // one window at a time holds the link's ports
        MainWindow &w = f.Make();
        QTemporaryDir dir;
        QVERIFY(Load(w.NetworkDetector(), dir, {}));
        StartMeasurement(w);
        const QList<int> ids{1, 2, 3, 4, 5, 6, 7, 8, 15, 17};
        for (int id : ids)
            w.SetInfoText(id, QStringLiteral("before"), false, 0);
        CSpectrum s;
        int index = 0;
        for (char material : QByteArray("AABBBA")) {
            Shape(s, material);
            w.EvaluateMeasuredSpectrum(&s, index / 2, 200 + 10 * index, 210 + 10 * index,
                                       1000 + index / 2, quiet, false, false);
            ++index;
        }
        // Dark and overflow spectra in between count as nothing here.
        Shape(s, 'A', Light::Dark);
        w.EvaluateMeasuredSpectrum(&s, 9, 300, 310, 1009, quiet, false, false);
        QCOMPARE(RunCount(w, kIdA), 1);
        QCOMPARE(RunCount(w, kIdB), 2);
        if (!quiet) {
            loudPoints = Points(w);
            QCOMPARE(LabelText(w, 7), QStringLiteral("Low NIR-Intensity"));
            continue;
        }
        QCOMPARE(Points(w), loudPoints);
        for (int id : ids)
            QCOMPARE(LabelText(w, id), QStringLiteral("before"));
    }
}

// Online spectra are never recorded and never counted.
void TestMainWindowEvaluate::transientNeitherRecordedNorCounted()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QTemporaryDir dir;
    QVERIFY(Load(w.NetworkDetector(), dir, {}));
    StartMeasurement(w);
    w.SetScanSettings(1, 20, 300, 150, 60, 0);
    CSpectrum s;
    Shape(s, 'A');
    for (int i = 0; i < 3; ++i)
        w.EvaluateMeasuredSpectrum(&s, i, 200, 300, 1000, false, true, false);
    QCOMPARE(LabelText(w, 1), QStringLiteral("A"));
    QCOMPARE(RunCount(w, kIdA), 0);
    QCOMPARE(w.ValidCount(), 0);
    QCOMPARE(Points(w), QString());
    QCOMPARE(Records(w.MeasureFilePath()).size(), 0);

    w.EvaluateMeasuredSpectrum(&s, 5, 200, 300, 1000, false, false, false);
    QCOMPARE(RunCount(w, kIdA), 1);
    QCOMPARE(Records(w.MeasureFilePath()).size(), 1);
}

// --- Rejected spectra -------------------------------------------------------

void TestMainWindowEvaluate::rejected_data()
{
    QTest::addColumn<int>("light");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<bool>("replay");
    QTest::addColumn<QString>("label1");
    QTest::addColumn<QString>("label7");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("result"); // as the slot button shows it

    const QColor blue(Qt::blue);
    const struct
    {
        Light light;
        const char *name;
        const char *message;
        QColor replayColour;
        const char *result;
        const char *quietResult;
    } codes[] = {
        {Light::Dark, "1", "Low NIR-Intensity", QColor(Qt::black), "Low! ", "Low! "},
        {Light::NoDifference, "2", "", QColor(Qt::white), "- ", "---"},
        {Light::Overflow, "3", "Light Overflow!", QColor(255, 128, 0), "Hi! ", "---"},
    };
    for (const auto &c : codes) {
        for (bool quiet : {false, true}) {
            for (bool replay : {false, true}) {
                QTest::addRow("code %s%s%s", c.name, quiet ? ", quiet" : "",
                              replay ? ", replay" : "")
                    << int(c.light) << quiet << replay
                    << (quiet ? QStringLiteral("A") : QString())
                    << (quiet ? QString() : QString::fromLatin1(c.message))
                    << (replay ? c.replayColour : blue)
                    << QString::fromLatin1(quiet ? c.quietResult : c.result);
            }
        }
    }
}

void TestMainWindowEvaluate::rejected()
{
    QFETCH(int, light);
    QFETCH(bool, quiet);
    QFETCH(bool, replay);
    QFETCH(QString, label1);
    QFETCH(QString, label7);
    QFETCH(QColor, colour);
    QFETCH(QString, result);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QTemporaryDir dir;
    QVERIFY(Load(w.NetworkDetector(), dir, {}));
    QPushButton button;
    button.setProperty("deftxt", QStringLiteral("1"));
    CSpectrum s;
    s.slotButton = &button;
    s.color = QColor(Qt::blue);
    Shape(s, 'a');
    w.EvaluateMeasuredSpectrum(&s, -1, -1, -1, -1, false, false, false);
    QCOMPARE(LabelText(w, 1), QStringLiteral("A"));
    QVERIFY(!LabelText(w, 2).isEmpty());

    Shape(s, 'A', Light(light));
    w.EvaluateMeasuredSpectrum(&s, -1, -1, -1, -1, quiet, false, replay);
    QCOMPARE(LabelText(w, 1), label1);
    QCOMPARE(LabelText(w, 7), label7);
    QCOMPARE(LabelText(w, 2).isEmpty(), !quiet);
    QCOMPARE(LabelText(w, 3).isEmpty(), !quiet);
    QCOMPARE(s.color, colour);
    // Drawn flat unless replayed (the view shows normalised values), but
    // the values held stay as they were.
    QCOMPARE(s.drawnFlat, !replay);
    QCOMPARE(s.normalized.Values()[kPixelA], 1.0f);
    QCOMPARE(s.normalized.Values()[kMinimumAt], 0.1f);
    w.Conf().Add(&s);
    w.SpectrumView()->grab();
    w.Conf().Remove(&s);
    bool level = true;
    for (int i = 1; i < 32; ++i)
        level = level && s.screenY[i] == s.screenY[0];
    QCOMPARE(level, !replay);
    const QStringList net = button.property("net_info").toString().split(QLatin1Char('\t'));
    QCOMPARE(net.size(), 3);
    QVERIFY2(net[1].endsWith(result), qPrintable(net[1]));
    // Only a result of exactly "Low!" hides the score of the earlier result.
    QVERIFY2(net[1].contains(QLatin1Char('%')), qPrintable(net[1]));
}

// Rejected spectra and the minimum-pixel mark count under a pseudo id only
// when the definition holds a material of that id.
void TestMainWindowEvaluate::pseudoMaterials_data()
{
    QTest::addColumn<char>("material");
    QTest::addColumn<int>("light");
    QTest::addColumn<int>("pseudoId");
    QTest::addColumn<bool>("defined");

    QTest::newRow("dark") << 'A' << int(Light::Dark) << -2 << true;
    QTest::newRow("dark, no material") << 'A' << int(Light::Dark) << -2 << false;
    QTest::newRow("no light difference") << 'A' << int(Light::NoDifference) << 0 << true;
    QTest::newRow("overflow") << 'A' << int(Light::Overflow) << -3 << true;
    QTest::newRow("good light, no range") << 'A' << int(Light::Flat) << -1 << true;
    QTest::newRow("minimum pixel outside") << 'm' << int(Light::Good) << -1 << true;
    QTest::newRow("minimum pixel outside, no material") << 'm' << int(Light::Good) << -1 << false;
}

void TestMainWindowEvaluate::pseudoMaterials()
{
    QFETCH(char, material);
    QFETCH(int, light);
    QFETCH(int, pseudoId);
    QFETCH(bool, defined);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QTemporaryDir dir;
    QVERIFY(Load(w.NetworkDetector(), dir, defined ? QVector<int>{pseudoId} : QVector<int>()));
    StartMeasurement(w);
    // Good light without range passes the check only with no dark limit.
    w.SetScanSettings(1, Light(light) == Light::Flat ? 0 : 20, 300, 150, 60, 0);
    CSpectrum s;
    Shape(s, material, Light(light));
    w.EvaluateMeasuredSpectrum(&s, 3, 200, 300, 1000, false, false, false);
    w.EvaluateMeasuredSpectrum(&s, 3, 300, 400, 1000, false, false, false);
    QCOMPARE(RunCount(w, pseudoId), defined ? 2 : -1);
    QCOMPARE(w.ValidCount(), defined ? 2 : 0);
    QCOMPARE(Points(w), defined ? QStringLiteral("%1@3:200-1000 %1@3:300-1000").arg(pseudoId)
                                : QString());
    QCOMPARE(RunCount(w, kIdA), 0);
}

// Test mode: nothing judged, identified or counted; the raw figures and the
// recording go on.
void TestMainWindowEvaluate::testModeOnlyShowsFigures()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QTemporaryDir dir;
    QVERIFY(Load(w.NetworkDetector(), dir, {}));
    StartMeasurement(w);
    w.SetScanSettings(1, 20, 300, 150, 60, 0);
    w.SetMode(2);
    for (int id : {1, 15})
        w.SetInfoText(id, QStringLiteral("before"), false, 0);
    CSpectrum s;
    Shape(s, 'A', Light::Dark);
    w.EvaluateMeasuredSpectrum(&s, 1, 200, 300, 1000, false, false, false);
    Shape(s, 'A');
    w.EvaluateMeasuredSpectrum(&s, 1, 300, 400, 1000, false, false, false);
    QCOMPARE(LabelText(w, 1), QStringLiteral("before"));
    QCOMPARE(LabelText(w, 15), QStringLiteral("before"));
    QCOMPARE(LabelText(w, 5), QStringLiteral("38%"));
    QCOMPARE(LabelText(w, 17), QStringLiteral("200"));
    QCOMPARE(RunCount(w, kIdA), 0);
    QCOMPARE(Points(w), QString());
    QCOMPARE(Records(w.MeasureFilePath()).size(), 2);
}

// --- Slot buttons -----------------------------------------------------------

void TestMainWindowEvaluate::slotButtonTexts()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QTemporaryDir dir;
    QVERIFY(Load(w.NetworkDetector(), dir, {}));
    Ui::MainWindow *ui = w.Form();
    QPushButton button;
    button.setProperty("deftxt", QStringLiteral("2"));
    CSpectrum s;
    s.name = QStringLiteral("sample");
    s.slotName = QStringLiteral("SPC_1");
    s.slotButton = &button;
    w.Conf().Add(&s);
    Shape(s, 'a');
    CSpectrum expected;
    Shape(expected, 'a');
    w.NetworkDetector().Detect(&expected);
    int score = 0;
    QVERIFY(expected.GetResult(0, nullptr, &score, nullptr));
    QString rank;
    for (int i = 0; i < 2; ++i) {
        QString name;
        int value = 0;
        QVERIFY(expected.GetResult(i, nullptr, &value, &name));
        rank += QStringLiteral("%1: %2\n").arg(name).arg(value);
    }

    QVERIFY(!ui->btnDetect->isChecked());
    w.EvaluateMeasuredSpectrum(&s, -1, -1, -1, -1, false, false, false);
    const QString rawInfo = QStringLiteral("2\tsample\t[%1]").arg(kMinimumAt + 1);
    const QString netInfo = QStringLiteral("2\t%1% A\t[%2]").arg(score).arg(kMinimumAt + 1);
    QCOMPARE(button.property("raw_info").toString(), rawInfo);
    QCOMPARE(button.property("net_info").toString(), netInfo);
    QCOMPARE(button.toolTip(), rank + QStringLiteral("MPxl: %1  NIR: 38%").arg(kMinimumAt + 1));
    QCOMPARE(button.text(), rawInfo);

    ui->btnDetect->click();
    QVERIFY(ui->btnDetect->isChecked());
    QCOMPARE(button.text(), netInfo);
    ui->btnDetect->click();
    QCOMPARE(button.text(), rawInfo);
    QVERIFY(!ui->actionRecognize->isChecked());
    ui->actionRecognize->trigger();
    QVERIFY(ui->btnDetect->isChecked());
    QCOMPARE(button.text(), netInfo);
    ui->actionRecognize->trigger();
    QVERIFY(!ui->btnDetect->isChecked());
    QCOMPARE(button.text(), rawInfo);
    button.setProperty("raw_info", QString());
    w.UpdateSlotButtonTexts();
    QCOMPARE(button.text(), QStringLiteral("2"));

    // Transient spectra leave the button alone.
    button.setProperty("raw_info", QStringLiteral("kept"));
    w.EvaluateMeasuredSpectrum(&s, -1, -1, -1, -1, false, true, false);
    QCOMPARE(button.property("raw_info").toString(), QStringLiteral("kept"));

    ui->actionSwitchNirNet->trigger();
    QVERIFY(ui->btnScaleNet->isChecked());
    QCOMPARE(w.SpectrumView()->GetDisplayMode(), int(QSpectrumWidget::RawValues));
    w.Conf().Remove(&s);
}

// In spectrum mode the visible slot spectra are evaluated again.
void TestMainWindowEvaluate::reevaluateSlotSpectra()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QTemporaryDir dir;
    QVERIFY(Load(w.NetworkDetector(), dir, {}));
    QPushButton shownButton;
    QPushButton hiddenButton;
    CSpectrum shown;
    CSpectrum hidden;
    int n = 0;
    for (CSpectrum *s : {&shown, &hidden}) {
        QPushButton *button = s == &shown ? &shownButton : &hiddenButton;
        button->setProperty("deftxt", QString::number(++n));
        s->slotName = QStringLiteral("SPC_%1").arg(n);
        s->slotButton = button;
        Shape(*s, 'B');
        w.Conf().Add(s);
    }
    hidden.visible = false;

    w.SetMode(1);
    QVERIFY(shownButton.property("net_info").toString().contains(QStringLiteral("% B\t")));
    QCOMPARE(hiddenButton.property("net_info"), QVariant());
    QCOMPARE(LabelText(w, 1), QStringLiteral("B"));
    w.Conf().Remove(&shown);
    w.Conf().Remove(&hidden);
}

void TestMainWindowEvaluate::minimumPixelOfThisVerdict_data()
{
    QTest::addColumn<int>("firstLowLimit"); // the dark limit of the first evaluation
    QTest::addColumn<bool>("firstFlat");
    QTest::newRow("rejected, then accepted") << 20 << true;
    QTest::newRow("accepted, then accepted") << 0 << false;
}

// A dim slot evaluated under one dark limit and then re-evaluated under a
// lax one: the minimum pixel shown is that of the curve as now judged,
// never the flat curve of the evaluation before.
void TestMainWindowEvaluate::minimumPixelOfThisVerdict()
{
    QFETCH(int, firstLowLimit);
    QFETCH(bool, firstFlat);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QTemporaryDir dir;
    QVERIFY(Load(w.NetworkDetector(), dir, {}));
    w.SetMode(1);
    CSpectrum *slot = w.SlotList()[3];
    Shape(*slot, 'A', Light::Dark);
    slot->visible = true;
    w.SetScanSettings(1, firstLowLimit, 300, 150, 60, 0);
    w.ReevaluateSpectra();
    QCOMPARE(slot->drawnFlat, firstFlat);

    w.SetScanSettings(1, 0, 300, 150, 60, 0);
    w.ReevaluateSpectra();
    QVERIFY(!slot->drawnFlat);
    const QString pixel = QString::number(kMinimumAt + 1);
    QCOMPARE(LabelText(w, 4), pixel);
    QVERIFY(slot->slotButton->toolTip().contains(QStringLiteral("MPxl: ") + pixel));
}

#include "tst_mainwindowevaluate.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowEvaluate)
