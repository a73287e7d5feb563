// The demo's identification set: the definition loads, names every noise
// variant of every synthetic spectrum as its own material, is written the
// same way every time, and the scan pattern of the simulated device covers
// its area in runs the window counts.
#include "core/spectrum.h"
#include "identification/material.h"
#include "identification/materialdetector.h"
#include "identification/simplemlp.h"
#include "tests/support/identification/demoset.h"

#include <QDirIterator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

namespace ZERAK_TEST_UNIT {

namespace {

void Fill(CSpectrum &s, const QVector<float> &normalized)
{
    const QVector<quint32> raw = demoset::RawValues(normalized);
    s.SetPixelCount(normalized.size());
    for (int i = 0; i < normalized.size(); ++i) {
        s.normalized.Set(i, normalized[i]);
        s.raw.Set(i, raw[i]);
    }
}

// Relative path -> bytes of every file below folder.
QMap<QString, QByteArray> Files(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            files.insert(QDir(folder).relativeFilePath(path), f.readAll());
    }
    return files;
}

} // namespace

class TestDemoSet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void definition();
    void identifiesEveryVariant_data();
    void identifiesEveryVariant();
    void spectraAreStableAndLit();
    void writtenTwiceIsByteIdentical();
    void scanPattern();

private:
    QTemporaryDir m_dir;
    CMaterialDetector m_detector{nullptr};
};

void TestDemoSet::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString file = demoset::Write(m_dir.path());
    QCOMPARE(file, m_dir.path() + QStringLiteral("/vesk.xml"));
    QVERIFY(m_detector.Load(file, m_dir.path()));
    m_detector.SelectDetector(QString::fromLatin1(demoset::kDetectorName));
    QVERIFY(m_detector.CurrentDetector());
}

// One detector without a control name (so the window gives it the first
// net button), its network loaded from the network folder, the four
// plastics under positive ids.
void TestDemoSet::definition()
{
    const CDetectorDef *def = m_detector.CurrentDetector();
    QVERIFY(def->controlName.isEmpty());
    QCOMPARE(m_detector.Detectors().size(), 1);
    const CSimpleMLP *net = m_detector.Networks().value(def->net);
    QVERIFY(net);
    QCOMPARE(net->Inputs(), demoset::kPixels);
    QCOMPARE(net->Outputs(), demoset::kMaterialCount);
    QCOMPARE(m_detector.GetMaterials()->size(), demoset::kMaterialCount);
    for (int k = 0; k < demoset::kMaterialCount; ++k) {
        const demoset::Plastic &p = demoset::PlasticAt(k);
        QVERIFY(p.id > 0);
        CMaterial *m = m_detector.FindMaterialById(p.id);
        QVERIFY(m);
        QCOMPARE(m->name, QString::fromLatin1(p.name));
    }
}

void TestDemoSet::identifiesEveryVariant_data()
{
    QTest::addColumn<int>("material");
    for (int k = 0; k < demoset::kMaterialCount; ++k)
        QTest::newRow(demoset::PlasticAt(k).name) << k;
}

// Every noise variant is named as its material with a clear margin: well
// above the first rank limit, the runner-up well below the second, and the
// absorption minimum inside the material's pixels.
void TestDemoSet::identifiesEveryVariant()
{
    QFETCH(int, material);
    const int id = demoset::PlasticAt(material).id;
    int lowestTop = 100;
    int highestSecond = 0;
    for (quint32 n = 0; n < 2000; ++n) {
        CSpectrum s;
        Fill(s, demoset::Spectrum(material, n));
        const CMaterial *found = m_detector.Detect(&s);
        if (!found || found->id != id || s.uncertain || s.outOfRange) {
            QFAIL(qPrintable(QStringLiteral("variant %1 named %2 (uncertain %3, out of range %4)")
                                 .arg(n)
                                 .arg(found ? found->name : QStringLiteral("nothing"))
                                 .arg(s.uncertain)
                                 .arg(s.outOfRange)));
        }
        int top = 0;
        int second = 0;
        QVERIFY(s.GetResult(0, nullptr, &top, nullptr));
        s.GetResult(1, nullptr, &second, nullptr);
        lowestTop = qMin(lowestTop, top);
        highestSecond = qMax(highestSecond, second);
    }
    QVERIFY2(lowestTop >= 80, qPrintable(QString::number(lowestTop)));
    QVERIFY2(highestSecond <= 20, qPrintable(QString::number(highestSecond)));
}

// The same variant always has the same values, another one differs; and
// every variant passes the window's light check at its defaults (light
// distance 150 at the intensity pixel against the reference, raw range at
// least 20 % of the full scale 3400), or the window would count nothing.
void TestDemoSet::spectraAreStableAndLit()
{
    for (int k = 0; k < demoset::kMaterialCount; ++k) {
        QCOMPARE(demoset::Spectrum(k, 7), demoset::Spectrum(k, 7));
        QVERIFY(demoset::Spectrum(k, 7) != demoset::Spectrum(k, 8));
        for (quint32 n = 0; n < 500; ++n) {
            const QVector<float> values = demoset::Spectrum(k, n);
            QCOMPARE(values.size(), demoset::kPixels);
            for (float v : values)
                QVERIFY(v >= 0.0f && v <= 1.0f);
            const QVector<quint32> raw = demoset::RawValues(values);
            const qint64 difference =
                qint64(raw[demoset::kIntensityPixel]) - qint64(demoset::kWhiteRaw);
            QVERIFY2(qAbs(difference) > 150, qPrintable(QString::number(difference)));
            const auto [low, high] = std::minmax_element(raw.begin(), raw.end());
            QVERIFY((*high - *low) * 100.0 / 3400 >= 20.0);
        }
    }
}

void TestDemoSet::writtenTwiceIsByteIdentical()
{
    QTemporaryDir first;
    QTemporaryDir second;
    QVERIFY(!demoset::Write(first.path()).isEmpty());
    QVERIFY(!demoset::Write(second.path()).isEmpty());
    const QMap<QString, QByteArray> a = Files(first.path());
    QCOMPARE(a.keys(), QStringList({QStringLiteral("net/plastics.net"), QStringLiteral("vesk.xml")}));
    QCOMPARE(Files(second.path()), a);
    QCOMPARE(Files(m_dir.path()), a);
}

// Every spectrum lies on one of the area's scan lines inside its margins,
// the stretches of a line follow each other, every material occurs, and
// each run of one material along a line is at least two spectra long (the
// window's default scan validation), so every run is counted.
void TestDemoSet::scanPattern()
{
    const demoset::ScanArea area;
    const int count = demoset::ScanPointCount(area);
    QCOMPARE(count, area.columns * area.steps);
    QSet<int> lines;
    QSet<int> materials;
    int runLength = 0;
    for (int k = 0; k < count; ++k) {
        const demoset::ScanPoint p = demoset::ScanPointAt(k, area);
        QCOMPARE((p.lineX - area.firstColumn) % area.columnStep, 0);
        QVERIFY(p.lineX >= area.firstColumn);
        QVERIFY(p.yFrom >= area.yLow + area.margin);
        QVERIFY(p.yTo <= area.yHigh - area.margin);
        QVERIFY(p.yFrom < p.yTo);
        lines.insert(p.lineX);
        materials.insert(p.material);
        const bool lineStart = k % area.steps == 0;
        if (!lineStart) {
            const demoset::ScanPoint previous = demoset::ScanPointAt(k - 1, area);
            QCOMPARE(p.lineX, previous.lineX);
            QCOMPARE(p.yFrom, previous.yTo);
            if (previous.material != p.material) {
                QVERIFY2(runLength >= 2, qPrintable(QStringLiteral("run ending at %1").arg(k)));
                runLength = 0;
            }
        } else if (k > 0) {
            QVERIFY(runLength >= 2);
            runLength = 0;
        }
        ++runLength;
    }
    QVERIFY(runLength >= 2);
    QCOMPARE(lines.size(), area.columns);
    QCOMPARE(materials.size(), demoset::kMaterialCount);
}

#include "tst_demoset.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestDemoSet)
