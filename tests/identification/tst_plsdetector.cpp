/*
 * Tests a detector that compares a spectrum with stored references: the score is 100 minus 100
 * times the sum of squared pixel differences, the best three become places, and a hit needs both a
 * minimum score and a lead over the second. The first half feeds references straight in through
 * AddReference and calls Detect. The second half goes through disk: sample files are written to a
 * temporary spectra folder, group keys go into the configuration, and LoadGroup or SaveGroup moves
 * between them and SampleList. Conf builds the configuration on first use, and cleanup tears down
 * configuration and folders after each test.
 */
#include "core/settingskeys.h"
#include "core/spectrum.h"
#include "core/spectrumfile.h"
#include "core/veskconf.h"
#include "identification/plsdetector.h"
#include "tests/support/conffolders.h"
#include "tests/support/testutil.h"

#include <QRandomGenerator>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

namespace ZERAK_TEST_UNIT {

using testutil::WriteFile;
using Map = QSettings::SettingsMap;

namespace {

// One result place of a spectrum; id is the place number 1 to 3, or -1 when the place is empty.
struct Place
{
    int id;
    int score;
    QString name;
};

QVector<Place> Places(const CSpectrum &s)
{
    QVector<Place> places;
    for (int k = 0; k < 3; ++k) {
        Place p{-1, 0, QString()};
        // Whatever a failed GetResult left in p is thrown away, so empty places compare equal.
        if (s.GetResult(k, &p.id, &p.score, &p.name))
            places << p;
        else
            places << Place{-1, 0, QString()};
    }
    return places;
}

// A flat sample at 0.5; the reference differs by the offsets on the first
// pixels. Offsets are powers of two, so every score is exact.
void FillSample(CSpectrum &s, float level = 0.5f)
{
    for (int i = 0; i < s.PixelCount(); ++i)
        s.normalized.Set(i, level);
}

// The caller owns the result and wraps it in a unique_ptr. Offsets apply from pixel 0 on, and
// pixels beyond the list stay at 0.5; an empty list gives a score of 100 against the flat sample.
CSpectrum *Reference(const QString &name, const QVector<float> &offsets)
{
    auto *s = new CSpectrum(32);
    FillSample(*s);
    for (int i = 0; i < offsets.size(); ++i)
        s->normalized.Set(i, 0.5f + offsets.at(i));
    s->name = name;
    return s;
}

// Score of the reference of one offset d on one pixel: 100 - 100 d^2.
// 0.125 -> 98.4375, 0.25 -> 93.75, 0.5 -> 75, two of 0.25 -> 87.5.

QByteArray SpcText(float level, int lines = 32, unsigned rawBase = 1000)
{
    // Builds one line per pixel: a raw count, a tab and the level with six decimals, such as 1000,
    // tab, 0.500000. Fewer lines or a blanked line make a file the loader must refuse.
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += QByteArray::number(rawBase + unsigned(i)) + '\t' + QByteArray::number(level, 'f', 6)
                + '\n';
    return text;
}

// The detection as first written: one separately allocated array per
// reference in a name-ordered map, scores held in single precision.
struct PlainDetector
{
    // The map keeps names sorted, which decides ties: the earlier name is seen first.
    QMap<QString, QVector<float>> refs;
    int hitQuality = 90;
    int hitDifference = 10;

    QString Detect(const float *sample, QVector<Place> &places) const
    {
        // Single precision matters: two scores that differ as doubles can be equal as floats and
        // then count as a tie.
        float best[3] = {0, 0, 0};
        QString names[3];
        for (auto it = refs.constBegin(); it != refs.constEnd(); ++it) {
            const float *r = it.value().constData();
            double d = 0;
            for (int i = 0; i < 32; ++i)
                d += (double(sample[i]) - double(r[i])) * (double(sample[i]) - double(r[i]));
            double score = r[31] == 0.0f ? 0.0 : 100.0 - 100.0 * d;
            if (score < 0)
                score = 0;
            const float s = float(score);
            // Strictly greater, so an equal score does not displace an earlier name and a score of
            // 0 takes no place.
            if (s > best[0]) {
                // Shifted from the bottom up, since moving the first place down earlier would lose
                // the old second.
                best[2] = best[1];
                names[2] = names[1];
                best[1] = best[0];
                names[1] = names[0];
                best[0] = s;
                names[0] = it.key();
            } else if (s > best[1]) {
                best[2] = best[1];
                names[2] = names[1];
                best[1] = s;
                names[1] = it.key();
            } else if (s > best[2]) {
                best[2] = s;
                names[2] = it.key();
            }
        }
        places.clear();
        // Places are filled with truncated scores, so 98.4375 shows as 98, while the hit test
        // below uses the untruncated floats.
        for (int k = 0; k < 3; ++k)
            places << (best[k] != 0 ? Place{k + 1, int(best[k]), names[k]}
                                    : Place{-1, 0, QString()});
        const bool hit =
            !names[0].isEmpty() && best[0] >= hitQuality && best[0] >= hitDifference + best[1];
        return hit ? names[0] : QString();
    }
};

} // namespace

class TestPlsDetector : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void score_data();
    void score();
    void scoreIsThePlainSumToTheLastBit();
    void detectPlaces_data();
    void detectPlaces();
    void detectWithoutReferencesIsNoHit();
    void detectClearsEarlierPlaces();
    void detectOtherPixelCountAsZeros();
    void addReferenceReplacesAndRefusesOtherLengths();
    void stepThresholdsClamp();
    void contiguousRowsGiveTheResultsOfSeparateArrays();

    void allSamplesInNameOrderIgnoringCase();
    void unusableSampleFilesAreSkipped();
    void loadGroupListsMembers_data();
    void loadGroupListsMembers();
    void loadGroupWithoutFolderOrWithClear();
    void saveGroupReplacesKeys();
    void groupNamesRoundTripThroughTheFile_data();
    void groupNamesRoundTripThroughTheFile();
    void groupNamesWithSlashAreRefused_data();
    void groupNamesWithSlashAreRefused();
    void saveGroupKeepsGroupsDifferingInCase();

private:
    CVeskConf &Conf();
    QString Samples() const { return m_dirs->data + "spectra/"; }
    void WriteSample(const QString &name, float level)
    {
        // QVERIFY returns from this helper alone; the test that called it runs on, though already
        // marked as failed.
        QVERIFY(WriteFile(Samples() + name, SpcText(level)));
    }

    // Declared before m_conf so that the folders outlive the configuration built on them, since
    // members are destroyed in reverse order.
    std::unique_ptr<CConfFolders> m_dirs;
    std::unique_ptr<CVeskConf> m_conf;
};

void TestPlsDetector::init()
{
    m_dirs.reset(new CConfFolders);
    QVERIFY(m_dirs->IsValid());
    QVERIFY(QDir().mkpath(Samples()));
}

void TestPlsDetector::cleanup()
{
    // The configuration goes before the folders it was given. ResetCurrent then clears state held
    // by the class itself, which would otherwise carry over into the next test.
    m_conf.reset();
    m_dirs.reset();
    CVeskConf::ResetCurrent();
}

CVeskConf &TestPlsDetector::Conf()
{
    // Built on demand, so the score tests need no configuration files. The pixel count must be
    // written before the constructor runs, as the samples have 32 lines.
    if (!m_conf) {
        m_dirs->WriteInit(Map{{"pixel_count", 32}});
        m_conf.reset(new CVeskConf(m_dirs->app, m_dirs->data));
    }
    return *m_conf;
}

void TestPlsDetector::score_data()
{
    QTest::addColumn<QVector<double>>("sample");
    QTest::addColumn<QVector<double>>("reference");
    QTest::addColumn<double>("expected");
    const QVector<double> flat(32, 0.5);
    QVector<double> oneOff = flat;
    oneOff[3] = 0.75;
    QVector<double> lastZero = flat;
    lastZero[31] = 0.0;
    QTest::newRow("identical") << flat << flat << 100.0;
    QTest::newRow("one pixel 0.25 apart") << flat << oneOff << 93.75;
    // By the sum alone this would be 100 - 100 * 0.25 = 75; a last reference value of 0 forces the
    // score to 0.
    QTest::newRow("last reference value 0") << flat << lastZero << 0.0;
    // 32 pixels each 0.5 apart sum to 8, which would give -700 without the lower bound.
    QTest::newRow("far apart is 0, not negative") << QVector<double>(32, 0.0) << flat << 0.0;
}

void TestPlsDetector::score()
{
    QFETCH(QVector<double>, sample);
    QFETCH(QVector<double>, reference);
    QFETCH(double, expected);
    // Score takes single precision arrays; the values in the rows are exact in both formats, so
    // the expected scores are too.
    float s[32], r[32];
    for (int i = 0; i < 32; ++i) {
        s[i] = float(sample.at(i));
        r[i] = float(reference.at(i));
    }
    CPlsDetector detector(nullptr);
    QCOMPARE(detector.Score(s, r), expected);
}

void TestPlsDetector::scoreIsThePlainSumToTheLastBit()
{
    // The detector widens and sums its own way; the sum must still be the
    // in-order double sum, bit for bit.
    QRandomGenerator rng(99);
    CPlsDetector detector(nullptr);
    for (int round = 0; round < 2000; ++round) {
        float s[32], r[32];
        for (int i = 0; i < 32; ++i) {
            // Reference values lie between 0.3 and 0.7 and samples at most 0.1 away, so the sum
            // stays near 0.32 at worst and the last reference value is not 0.
            r[i] = float(0.3 + 0.4 * rng.generateDouble());
            s[i] = r[i] + float(0.2 * (rng.generateDouble() - 0.5));
        }
        double d = 0.0;
        for (int i = 0; i < 32; ++i)
            d += (double(s[i]) - double(r[i])) * (double(s[i]) - double(r[i]));
        QVERIFY(d < 1.0); // a positive score, not the clamped 0
        QCOMPARE(detector.Score(s, r), 100.0 - 100.0 * d);
    }
}

void TestPlsDetector::detectPlaces_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QVector<double>>("offsets"); // one per reference, on pixel 0
    QTest::addColumn<int>("hitQuality");
    QTest::addColumn<int>("hitDifference");
    QTest::addColumn<QString>("hit");
    QTest::addColumn<QStringList>("placeNames");
    QTest::addColumn<QVector<int>>("placeScores");

    // 98.4375 - 93.75 < 10: the best is not far enough ahead.
    QTest::newRow("close second, no hit")
        << QStringList{"a", "b", "c"} << QVector<double>{0.25, 0.125, 0.5} << 90 << 10 << QString()
        << QStringList{"b", "a", "c"} << QVector<int>{98, 93, 75};
    QTest::newRow("clear lead, hit") << QStringList{"a", "b"} << QVector<double>{0.5, 0.125} << 90
                                     << 10 << "b" << QStringList{"b", "a"} << QVector<int>{98, 75};
    // 93.75 misses 95, so there is no hit, but the reference is still reported as first place.
    QTest::newRow("below hit quality") << QStringList{"a"} << QVector<double>{0.25} << 95 << 0
                                       << QString() << QStringList{"a"} << QVector<int>{93};
    // Both limits count as met on equality. With no second reference its score is 0, so 75 >= 75 +
    // 0 holds.
    QTest::newRow("quality reached exactly") << QStringList{"a"} << QVector<double>{0.5} << 75 << 75
                                             << "a" << QStringList{"a"} << QVector<int>{75};
    // w and x both score 93.75, and w leads by name order although x was added first. A required
    // lead of 0 lets the tie count as a hit.
    QTest::newRow("ties keep the first name")
        << QStringList{"x", "w", "v"} << QVector<double>{0.25, 0.25, 0.5} << 0 << 0 << "w"
        << QStringList{"w", "x", "v"} << QVector<int>{93, 93, 75};
    // The scores are 75, 93.75, 98.4375 and 99.609375. The lead of a over b is about 1.17, just
    // enough for a difference of 1.
    QTest::newRow("fourth best is dropped")
        << QStringList{"d", "c", "b", "a"} << QVector<double>{0.5, 0.25, 0.125, 0.0625} << 90 << 1
        << "a" << QStringList{"a", "b", "c"} << QVector<int>{99, 98, 93};
}

void TestPlsDetector::detectPlaces()
{
    QFETCH(QStringList, names);
    QFETCH(QVector<double>, offsets);
    QFETCH(int, hitQuality);
    QFETCH(int, hitDifference);
    QFETCH(QString, hit);
    QFETCH(QStringList, placeNames);
    QFETCH(QVector<int>, placeScores);

    CPlsDetector detector(nullptr);
    detector.hitQuality = hitQuality;
    detector.hitDifference = hitDifference;
    for (int i = 0; i < names.size(); ++i) {
        std::unique_ptr<CSpectrum> ref(Reference(names.at(i), {float(offsets.at(i))}));
        // ref is destroyed at the end of this round while Detect runs later, so the detector has
        // to copy name and values.
        detector.AddReference(ref.get());
    }
    CSpectrum sample;
    FillSample(sample);
    sample.outOfRange = true;
    sample.uncertain = true;
    CMaterial *m = detector.Detect(&sample);

    QCOMPARE(m != nullptr, !hit.isEmpty());
    if (m) {
        // A hit carries the id of the first place, not a number tied to the reference.
        QCOMPARE(m->id, 1);
        QCOMPARE(m->name, hit);
    }
    QVERIFY(!sample.outOfRange);
    QVERIFY(sample.uncertain); // not the business of this detector
    const QVector<Place> places = Places(sample);
    for (int k = 0; k < 3; ++k) {
        if (k < placeNames.size()) {
            QCOMPARE(places.at(k).id, k + 1);
            QCOMPARE(places.at(k).score, placeScores.at(k));
            QCOMPARE(places.at(k).name, placeNames.at(k));
        } else {
            QCOMPARE(places.at(k).id, -1);
        }
    }
}

void TestPlsDetector::detectWithoutReferencesIsNoHit()
{
    // With both thresholds at 0 the empty first place would pass them.
    CPlsDetector detector(nullptr);
    detector.hitQuality = 0;
    detector.hitDifference = 0;
    CSpectrum sample;
    FillSample(sample);
    QVERIFY(!detector.Detect(&sample));
    QVERIFY(!detector.Detect(nullptr));

    // A reference whose last value is 0 never places either.
    std::unique_ptr<CSpectrum> ref(Reference("dark end", {}));
    ref->normalized.Set(31, 0.0f);
    detector.AddReference(ref.get());
    QVERIFY(!detector.Detect(&sample));
    QCOMPARE(Places(sample).at(0).id, -1);
}

void TestPlsDetector::detectClearsEarlierPlaces()
{
    CPlsDetector detector(nullptr);
    for (const char *name : {"a", "b", "c"}) {
        // a matches the sample and scores 100, b and c score 75 each, so all three places are
        // taken at first.
        std::unique_ptr<CSpectrum> ref(Reference(name, {QString(name) == "a" ? 0.0f : 0.5f}));
        detector.AddReference(ref.get());
    }
    CSpectrum sample;
    FillSample(sample);
    QVERIFY(detector.Detect(&sample));
    QCOMPARE(Places(sample).at(2).id, 3);

    detector.ClearReferences();
    std::unique_ptr<CSpectrum> only(Reference("only", {0.125f}));
    detector.AddReference(only.get());
    // One reference gives 98.4375 with nothing behind it: a hit, and the two other places must be
    // emptied.
    CMaterial *m = detector.Detect(&sample);
    QVERIFY(m);
    QCOMPARE(m->name, QString("only"));
    const QVector<Place> places = Places(sample);
    QCOMPARE(places.at(0).name, QString("only"));
    QCOMPARE(places.at(1).id, -1);
    QCOMPARE(places.at(2).id, -1);
}

void TestPlsDetector::detectOtherPixelCountAsZeros()
{
    CPlsDetector detector(nullptr);
    detector.hitQuality = 0;
    detector.hitDifference = 0;
    // Sum of squares 32 * 0.0625^2 = 0.125: 87.5 against a zero vector.
    std::unique_ptr<CSpectrum> small(new CSpectrum(32));
    FillSample(*small, 0.0625f);
    small->name = "small";
    detector.AddReference(small.get());
    // Half the expected pixels: the detector takes a zero vector in place of the sample instead of
    // reading past its end.
    CSpectrum sample(16);
    FillSample(sample, 0.0625f); // would score 100 if it were compared
    CMaterial *m = detector.Detect(&sample);
    QVERIFY(m);
    QCOMPARE(Places(sample).at(0).score, 87);
}

void TestPlsDetector::addReferenceReplacesAndRefusesOtherLengths()
{
    CPlsDetector detector(nullptr);
    std::unique_ptr<CSpectrum> first(Reference("same", {0.25f}));
    std::unique_ptr<CSpectrum> second(Reference("same", {0.125f}));
    CSpectrum shortOne(31);
    shortOne.name = "short";
    detector.AddReference(first.get());
    // The same name replaces the first reference, so pixel 0 reads 0.5 + 0.125 = 0.625 below.
    detector.AddReference(second.get());
    // 31 values do not fit the 32 of a row, so this one is refused without a trace, and so is
    // null.
    detector.AddReference(&shortOne);
    detector.AddReference(nullptr);
    QCOMPARE(detector.ReferenceNames(), QStringList{"same"});
    QCOMPARE(detector.ReferenceValues("same").at(0), 0.625f);
    QVERIFY(detector.ReferenceValues("short").isEmpty());
}

void TestPlsDetector::stepThresholdsClamp()
{
    CPlsDetector detector(nullptr);
    // A step moves by 1 from the default: 90 to 91, and 10 to 9 for the difference.
    QCOMPARE(detector.StepHitQuality(true), 91);
    QCOMPARE(detector.StepHitDifference(false), 9);
    detector.hitQuality = 100;
    detector.hitDifference = 0;
    QCOMPARE(detector.StepHitQuality(true), 100);
    QCOMPARE(detector.StepHitDifference(false), 0);
    // A stored value out of range is brought back by the next step.
    detector.hitQuality = 150;
    QCOMPARE(detector.StepHitQuality(false), 100);
    QVERIFY(detector.Load("anything", "anywhere"));
}

void TestPlsDetector::contiguousRowsGiveTheResultsOfSeparateArrays()
{
    // References arrive in random name order with replacements between the
    // detections; every detection must match the plain layout's.
    QRandomGenerator rng(4711);
    CPlsDetector detector(nullptr);
    PlainDetector plain;
    detector.hitQuality = plain.hitQuality = 60;
    detector.hitDifference = plain.hitDifference = 2;
    // Spread 0.25 gives values between 0.375 and 0.625, so no last value is 0.
    auto randomSpectrum = [&rng](CSpectrum &s, float spread) {
        for (int i = 0; i < 32; ++i)
            s.normalized.Set(i, 0.5f + spread * float(rng.generateDouble() - 0.5));
    };
    int hits = 0;
    int fullPodiums = 0;
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 25; ++i) {
            CSpectrum ref;
            randomSpectrum(ref, 0.25f);
            // Names repeat now and then: a replacement, not a new row.
            ref.name = QString("r%1").arg(rng.bounded(800));
            detector.AddReference(&ref);
            plain.refs[ref.name] =
                QVector<float>(ref.normalized.Values(), ref.normalized.Values() + 32);
        }
        // Every other sample lies near a reference, so hits and misses mix.
        CSpectrum sample;
        randomSpectrum(sample, 0.25f);
        // On even rounds each pixel is at most 0.025 from a stored reference, which makes its
        // score at least about 98; odd rounds keep the free random sample.
        if (round % 2 == 0) {
            const QVector<float> near = plain.refs.values().at(rng.bounded(plain.refs.size()));
            for (int i = 0; i < 32; ++i)
                sample.normalized.Set(i, near.at(i) + 0.05f * float(rng.generateDouble() - 0.5));
        }
        QVector<Place> expected;
        const QString expectedHit = plain.Detect(sample.normalized.Values(), expected);
        CMaterial *m = detector.Detect(&sample);
        QCOMPARE(m ? m->name : QString(), expectedHit);
        hits += m != nullptr;
        fullPodiums += expected.at(2).id == 3;
        const QVector<Place> places = Places(sample);
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(places.at(k).id, expected.at(k).id);
            QCOMPARE(places.at(k).score, expected.at(k).score);
            QCOMPARE(places.at(k).name, expected.at(k).name);
        }
    }
    // Equal counts show that a repeated name replaced its row instead of adding one.
    QCOMPARE(detector.ReferenceCount(), plain.refs.size());
    QCOMPARE(detector.ReferenceNames(), plain.refs.keys());
    // The comparison covered hits, misses and all three places.
    QVERIFY(hits > 0 && hits < 40);
    QVERIFY(fullPodiums > 0);
}

void TestPlsDetector::allSamplesInNameOrderIgnoringCase()
{
    // Four files test the filter: the suffix counts in either case, a leading dot does not exclude
    // a file, and .txt does.
    WriteSample("b.SPC", 0.25f);
    WriteSample("A.spc", 0.75f);
    WriteSample(".hidden.SPC", 0.5f);
    WriteSample("other.txt", 0.5f);
    CPlsDetector detector(&Conf());
    detector.SetFolder(m_dirs->data + "spectra");
    QVERIFY(detector.LoadGroup(&Conf(), CPlsDetector::kAllSamples, true));
    QCOMPARE(detector.ReferenceNames(), (QStringList{".hidden", "A", "b"}));
    QCOMPARE(detector.ReferenceValues("A").at(31), 0.75f);
    // Loading all samples fills the references but not the member list, which belongs to named
    // groups.
    QVERIFY(detector.SampleList().isEmpty());

    // The suffix goes after the name; clear replaces what was loaded.
    detector.LoadFolderSamples(Samples(), "@dev", true);
    QCOMPARE(detector.ReferenceNames(), (QStringList{".hidden@dev", "A@dev", "b@dev"}));
}

void TestPlsDetector::unusableSampleFilesAreSkipped()
{
    WriteSample("good.SPC", 0.5f);
    QVERIFY(WriteFile(Samples() + "empty.SPC", QByteArray()));
    QVERIFY(WriteFile(Samples() + "short.SPC", SpcText(0.5f, 31)));
    QVERIFY(WriteFile(Samples() + "prose.SPC", QByteArray("no spectrum here\n").repeated(40)));
    QVERIFY(WriteFile(Samples() + "binary.SPC", QByteArray(4096, '\0')));
    // Pixel 10 carries raw value 1010, so the replacement blanks that one line. The text must
    // match what SpcText writes, or nothing would be replaced.
    QByteArray gap = SpcText(0.5f);
    gap.replace("1010\t0.500000\n", "\n");
    QVERIFY(WriteFile(Samples() + "gap.SPC", gap));
    QVERIFY(QDir().mkpath(Samples() + "folder.SPC"));
    QVERIFY(QFile::link(Samples() + "good.SPC", Samples() + "link.SPC"));
    // Opening a pipe without a writer for reading blocks by default, so the loader has to notice
    // that it is no regular file before it reads.
    QCOMPARE(::mkfifo(QFile::encodeName(Samples() + "pipe.SPC").constData(), 0600), 0);

    CPlsDetector detector(&Conf());
    detector.SetFolder(m_dirs->data + "spectra");
    // The folder scan also passes over link.SPC, whereas the listed load below follows it to
    // good.SPC.
    detector.LoadFolderSamples(Samples(), QString(), true);
    QCOMPARE(detector.ReferenceNames(), QStringList{"good"});

    // Listed samples: the same files by name, plus one that does not exist;
    // the pipe must not block the load.
    detector.ClearGroup();
    detector.SampleList() =
        QStringList{"empty.SPC",  "short.SPC", "prose.SPC",   "binary.SPC", "gap.SPC",
                    "folder.SPC", "pipe.SPC",  "missing.SPC", "link.SPC",   "good.SPC"};
    detector.LoadListedSamples(QString(), QString(), false);
    QCOMPARE(detector.ReferenceNames(), (QStringList{"good", "link"}));
}

void TestPlsDetector::loadGroupListsMembers_data()
{
    QTest::addColumn<Map>("keys");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QStringList>("references");
    // An empty value is passed over and reading goes on with the next number.
    QTest::newRow("empty value skipped")
        << Map{{"pls/grp/G/spc_0", "a.SPC"}, {"pls/grp/G/spc_1", ""}, {"pls/grp/G/spc_2", "c.SPC"}}
        << QStringList{"a.SPC", "c.SPC"} << QStringList{"a", "c"};
    // Numbers are read upwards from 0 until a key is absent, so spc_2 is not reached.
    QTest::newRow("missing key ends the list")
        << Map{{"pls/grp/G/spc_0", "a.SPC"}, {"pls/grp/G/spc_2", "c.SPC"}} << QStringList{"a.SPC"}
        << QStringList{"a"};
    // The name stays in the member list even though no reference comes from it, so saving the
    // group again would not lose the member.
    QTest::newRow("member file missing")
        << Map{{"pls/grp/G/spc_0", "gone.SPC"}, {"pls/grp/G/spc_1", "b.SPC"}}
        << QStringList{"gone.SPC", "b.SPC"} << QStringList{"b"};
}

void TestPlsDetector::loadGroupListsMembers()
{
    QFETCH(Map, keys);
    QFETCH(QStringList, members);
    QFETCH(QStringList, references);
    for (const char *name : {"a.SPC", "b.SPC", "c.SPC"})
        WriteSample(name, 0.5f);
    CVeskConf &conf = Conf();
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it)
        conf.SetValue(it.key(), it.value(), false);
    CPlsDetector detector(&conf);
    detector.SetFolder(m_dirs->data + "spectra");
    QVERIFY(detector.LoadGroup(&conf, "G", true));
    QCOMPARE(detector.SampleList(), members);
    QCOMPARE(detector.ReferenceNames(), references);
}

void TestPlsDetector::loadGroupWithoutFolderOrWithClear()
{
    WriteSample("a.SPC", 0.5f);
    WriteSample("b.SPC", 0.5f);
    CVeskConf &conf = Conf();
    conf.SetValue("pls/grp/one/spc_0", "a.SPC", false);
    conf.SetValue("pls/grp/two/spc_0", "b.SPC", false);

    CPlsDetector detector(&conf);
    // No folder yet: nothing is loaded.
    QVERIFY(detector.LoadGroup(&conf, "one", false));
    QCOMPARE(detector.ReferenceCount(), 0);
    // The call reports success but leaves the list empty as well, so a folder must be set before a
    // group is loaded.
    QVERIFY(detector.SampleList().isEmpty());

    // Without clear the groups add up, as the main window loads them.
    detector.SetFolder(m_dirs->data + "spectra");
    QVERIFY(detector.LoadGroup(&conf, "one", false));
    QVERIFY(detector.LoadGroup(&conf, "two", false));
    QCOMPARE(detector.SampleList(), (QStringList{"a.SPC", "b.SPC"}));
    QCOMPARE(detector.ReferenceNames(), (QStringList{"a", "b"}));

    // With clear only the group itself remains.
    QVERIFY(detector.LoadGroup(&conf, "two", true));
    QCOMPARE(detector.SampleList(), QStringList{"b.SPC"});
    QCOMPARE(detector.ReferenceNames(), QStringList{"b"});
}

void TestPlsDetector::saveGroupReplacesKeys()
{
    CVeskConf &conf = Conf();
    CPlsDetector detector(&conf);
    detector.SampleList() = QStringList{"a.SPC", "b.SPC", "c.SPC"};
    QVERIFY(detector.SaveGroup(&conf, "G"));
    // A key that SaveGroup does not write itself; it must vanish as well, which shows that the old
    // keys of the group are removed.
    conf.SetValue("pls/grp/G/extra", "x", false);
    // One member fewer and another order: a leftover spc_2 would be read back as a third member.
    detector.SampleList() = QStringList{"c.SPC", "a.SPC"};
    QVERIFY(detector.SaveGroup(&conf, "G"));

    const Map stored = m_dirs->LoadConf();
    QCOMPARE(stored.value("pls/grp/G/spc_0").toString(), QString("c.SPC"));
    QCOMPARE(stored.value("pls/grp/G/spc_1").toString(), QString("a.SPC"));
    QVERIFY(!stored.contains("pls/grp/G/spc_2"));
    QVERIFY(!stored.contains("pls/grp/G/extra"));
    QCOMPARE(m_dirs->Check("conf.xml"), 1);
}

void TestPlsDetector::groupNamesRoundTripThroughTheFile_data()
{
    QTest::addColumn<QString>("group");
    // XML element names allow neither blanks nor a leading digit, and markup characters have to be
    // escaped, so these names test how keys are stored in the file.
    QTest::newRow("blank") << "My Group";
    QTest::newRow("digits first") << "01";
    QTest::newRow("root element name") << "Settings";
    QTest::newRow("markup characters") << "<a&b>";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Gr\xc3\xbcn \xc3\xa9t\xc3\xa9");
}

void TestPlsDetector::groupNamesRoundTripThroughTheFile()
{
    QFETCH(QString, group);
    WriteSample("one.SPC", 0.5f);
    WriteSample("two.SPC", 0.25f);
    {
        CVeskConf &conf = Conf();
        CPlsDetector detector(&conf);
        detector.SampleList() = QStringList{"two.SPC", "one.SPC"};
        QVERIFY(detector.SaveGroup(&conf, group));
        // Dropping the object makes the next Conf call construct a new one, so the group can come
        // from nothing but the file.
        m_conf.reset();
        CVeskConf::ResetCurrent();
    }
    // A fresh configuration reads the saved file.
    CVeskConf &conf = Conf();
    CPlsDetector detector(&conf);
    detector.SetFolder(m_dirs->data + "spectra");
    QVERIFY(detector.LoadGroup(&conf, group, true));
    // The member list keeps the saved order, while the references are sorted by name.
    QCOMPARE(detector.SampleList(), (QStringList{"two.SPC", "one.SPC"}));
    QCOMPARE(detector.ReferenceNames(), (QStringList{"one", "two"}));
    QStringList groups;
    conf.GroupsContainingSample(groups, "one");
    QVERIFY(groups.isEmpty()); // not current: only listed groups are searched
}

void TestPlsDetector::groupNamesWithSlashAreRefused_data()
{
    QTest::addColumn<QString>("group");
    QTest::newRow("inner slash") << "a/b";
    QTest::newRow("trailing slash") << "a/";
    QTest::newRow("only a slash") << "/";
    QTest::newRow("empty") << "";
}

void TestPlsDetector::groupNamesWithSlashAreRefused()
{
    QFETCH(QString, group);
    CVeskConf &conf = Conf();
    // "a/" would land on group "a"; "a/b" below it, where a save of "a"
    // would sweep it away.
    conf.SetValue("pls/grp/a/spc_0", "keep.SPC", true);
    const QByteArray before = testutil::ReadFile(m_dirs->data + "conf.xml");

    QString message;
    QVERIFY(!CPlsDetector::IsValidGroupName(group, &message));
    QVERIFY(!message.isEmpty());
    QVERIFY(message.contains(group.isEmpty() ? "name" : "\"/\""));

    CPlsDetector detector(&conf);
    detector.SetFolder(m_dirs->data + "spectra");
    detector.SampleList() = QStringList{"x.SPC"};
    QVERIFY(!detector.SaveGroup(&conf, group));
    QCOMPARE(testutil::ReadFile(m_dirs->data + "conf.xml"), before);
    QCOMPARE(conf.GetConfValue("pls/grp/a/spc_0", QString()).toString(), QString("keep.SPC"));
    // A refused load with clear still empties the list: x.SPC is gone afterwards.
    QVERIFY(!detector.LoadGroup(&conf, group, true));
    QVERIFY(detector.SampleList().isEmpty());

    QVERIFY(CPlsDetector::IsValidGroupName("My Group", &message));
    QVERIFY(message.isEmpty());
}

void TestPlsDetector::saveGroupKeepsGroupsDifferingInCase()
{
    CVeskConf &conf = Conf();
    QVERIFY(conf.SetStringList(kListUserGroups, {"ALL SAMPLES", "abc", "ABC"}, false));
    CPlsDetector detector(&conf);
    // The empty entry is saved as an empty value. Left out, it would leave a gap at spc_1, and
    // loading would stop there before upper2.SPC.
    detector.SampleList() = QStringList{"upper1.SPC", "", "upper2.SPC"};
    QVERIFY(detector.SaveGroup(&conf, "ABC"));
    detector.SampleList() = QStringList{"lower.SPC"};
    // Saving abc replaces the keys of that group and must not touch ABC, although the names differ
    // by case alone.
    QVERIFY(detector.SaveGroup(&conf, "abc"));

    const Map stored = m_dirs->LoadConf();
    QCOMPARE(stored.value("pls/grp/abc/spc_0").toString(), QString("lower.SPC"));
    QCOMPARE(stored.value("pls/grp/ABC/spc_0").toString(), QString("upper1.SPC"));
    QCOMPARE(stored.value("pls/grp/ABC/spc_1").toString(), QString(""));
    QCOMPARE(stored.value("pls/grp/ABC/spc_2").toString(), QString("upper2.SPC"));
}

#include "tst_plsdetector.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestPlsDetector)
