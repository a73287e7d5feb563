/*
 * Checks a network of two tanh layers and a linear output layer: its size limits, its text format,
 * its arithmetic and its ranking of materials. A test describes the network as a Net, turns it
 * into text with NetDataText and loads that text from a buffer or from a file in a temporary
 * directory. Scores are compared with numbers worked by hand or with ReferenceScores, which reads
 * the Net directly and so does not depend on the loader. The evaluate tests load a whole
 * Definition through CMaterialDetector and check both the returned arrays and the results stored
 * in the spectrum.
 */
#include "core/spectrum.h"
#include "identification/materialdetector.h"
#include "identification/simplemlp.h"
#include "tests/support/identification/netfixture.h"

#include <QTemporaryDir>
#include <QtTest>
#include <clocale>
#include <cmath>

namespace ZERAK_TEST_UNIT {

using namespace netfixture;

namespace {

// A spectrum with every normalised value v.
void Fill(CSpectrum &s, float v)
{
    for (int i = 0; i < s.PixelCount(); ++i)
        s.normalized.Set(i, v);
}

// Independent forward pass straight from the natural-order fixture.
QVector<int> ReferenceScores(const Net &net, const QVector<float> &values)
{
    // The sum is rounded to float before tanh and the result once more after it. Callers compare
    // whole scores for equality, so a different precision here could tip a value across a rounding
    // edge. The bounds are strict, but there is no step at them: tanh(10) is about 1 - 4e-9, which
    // is 1 as a float.
    auto act = [](double s) -> float {
        if (s < -10.0)
            return -1.0f;
        if (s > 10.0)
            return 1.0f;
        return float(std::tanh(double(float(s))));
    };
    // Inputs are divided by their scale, while outputs are multiplied by theirs further down. This
    // step stays in float; the sums of the layers run in double.
    QVector<float> x(net.inputs);
    for (int i = 0; i < net.inputs; ++i)
        x[i] = (values[i] - net.inOffset[i]) / net.inScale[i];
    QVector<float> in = x;
    // Both hidden layers are net.outputs wide. The first reads net.inputs values and the second
    // reads the first one's outputs, which is why the inner loop runs to in.size() and not to a
    // fixed count.
    for (int l = 0; l < 2; ++l) {
        QVector<float> h(net.outputs);
        for (int j = 0; j < net.outputs; ++j) {
            // Entry 0 of a neuron is its bias, so the weight of input k sits at k + 1.
            double s = net.layer[l][j][0];
            for (int k = 0; k < in.size(); ++k)
                s += double(net.layer[l][j][k + 1]) * in[k];
            h[j] = act(s);
        }
        in = h;
    }
    // The last layer has no tanh. Its sum is scaled, shifted and turned into hundredths: a sum of
    // 0 with scale 1 and offset 0.3 gives a score of 30. std::round takes halves away from zero.
    QVector<int> scores(net.outputs);
    for (int j = 0; j < net.outputs; ++j) {
        double s = net.layer[2][j][0];
        for (int k = 0; k < in.size(); ++k)
            s += double(net.layer[2][j][k + 1]) * in[k];
        scores[j] = int(std::round((s * net.outScale[j] + net.outOffset[j]) * 100.0));
    }
    return scores;
}

// Puts a line end after every entry, the last one included. A list that comes from split() must
// therefore lose its empty tail first, or the text would gain a blank line.
QByteArray JoinLines(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &l : lines)
        out += l + '\n';
    return out;
}

} // namespace

// Qt Test runs the slots in the order declared here, all on one object, and calls a slot named
// with _data first to supply the rows for the slot of the same name. Each row is a separate run of
// that slot, so a failing row does not stop the others.
class TestSimpleMlp : public QObject
{
    Q_OBJECT

private slots:
    void resize_data();
    void resize();
    void loadDataFileNeedsSize();
    void fileLayout();
    void forwardPassByHand_data();
    void forwardPassByHand();
    void forwardPassMatchesReference();
    void badNetFiles_data();
    void badNetFiles();
    void failedLoadLeavesNoValues();
    void notRegularFileRefused();
    void numbersIgnoreLocale();
    void clampedTanh_data();
    void clampedTanh();
    void evaluate_data();
    void evaluate();
    void evaluateRefusals();
    void extremeValues();
    void pixelRange_data();
    void pixelRange();

private:
    // Shared by all slots and removed together with the object. The tests use different file names
    // in it, apart from the rows of badNetFiles, which write the same file again each time.
    QTemporaryDir m_dir;
};

// Both sizes must lie in 1 to 4096. Each refused row breaks the rule with one size only, so
// neither check can hide behind the other. The largest row asks for three layers of 4096 neurons
// with 4097 values each, about 50 million values.
void TestSimpleMlp::resize_data()
{
    QTest::addColumn<int>("inputs");
    QTest::addColumn<int>("outputs");
    QTest::addColumn<bool>("ok");
    QTest::newRow("largest") << 4096 << 4096 << true;
    QTest::newRow("inputs above 4096") << 4097 << 10 << false;
    QTest::newRow("outputs above 4096") << 10 << 4097 << false;
    QTest::newRow("no inputs") << 0 << 3 << false;
    QTest::newRow("negative inputs") << -1 << 3 << false;
    QTest::newRow("negative outputs") << 3 << -5 << false;
    QTest::newRow("smallest") << 1 << 1 << true;
}

// Tries each size on an empty network and on one that already has a size, because a refusal has to
// leave either of them unchanged.
void TestSimpleMlp::resize()
{
    QFETCH(int, inputs);
    QFETCH(int, outputs);
    QFETCH(bool, ok);

    CSimpleMLP fresh;
    QCOMPARE(fresh.Resize(inputs, outputs), ok);
    QCOMPARE(fresh.IsReady(), ok);
    QCOMPARE(fresh.Inputs(), ok ? inputs : 0);
    QCOMPARE(fresh.Outputs(), ok ? outputs : 0);
    if (ok) {
        // The last value of the last neuron in the last layer: index 0 is the bias, so the weights
        // end at index outputs. Reading it shows that the storage reaches that far and starts at
        // zero.
        QCOMPARE(fresh.Weight(2, outputs - 1, outputs), 0.0f);
        QCOMPARE(fresh.InputScale(inputs - 1), 0.0f);
    }

    // A refused size leaves a sized network as it was.
    CSimpleMLP sized(2, 3);
    QCOMPARE(sized.Resize(inputs, outputs), ok);
    QCOMPARE(sized.Inputs(), ok ? inputs : 2);
    QCOMPARE(sized.Outputs(), ok ? outputs : 3);
    // True in both cases, unlike for the fresh network: after a refusal the 2 x 3 network is still
    // usable.
    QVERIFY(sized.IsReady());
}

// The text is valid for 2 inputs and 3 outputs, so the missing size is the one reason to refuse
// it. The loader does not take a size from the file; the caller has to set it through the
// constructor or Resize first.
void TestSimpleMlp::loadDataFileNeedsSize()
{
    const Net net = ScoreNet("n", 2, {10, 20, 30}, {1, 2, 3});
    const QString path = m_dir.filePath("unsized.net");
    QVERIFY(WriteBytes(path, NetDataText(net)));
    CSimpleMLP mlp;
    QVERIFY(!mlp.LoadDataFile(path));
    const QByteArray text = NetDataText(net);
    QVERIFY(!mlp.LoadData(text.constData(), text.size()));
    QVERIFY(mlp.PixelRanges().isEmpty());
}

void TestSimpleMlp::fileLayout()
{
    // Every parameter distinct, so a value read into the wrong place shows.
    Net net = ZeroNet("layout", 2, 3);
    // The value is layer + 1, plus a tenth per neuron and a hundredth per index: layer 1, neuron
    // 2, index 3 holds 2.23. QCOMPARE allows floats a relative difference of about 1 in 100000,
    // far less than these steps, so a swap still fails.
    for (int l = 0; l < 3; ++l)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < net.layer[l][j].size(); ++k)
                net.layer[l][j][k] = float(l + 1) + 0.1f * float(j) + 0.01f * float(k);
    net.inOffset = {0.25f, 0.5f};
    net.inScale = {2.0f, 4.0f};
    net.outOffset = {-1.0f, -2.0f, -3.0f};
    net.outScale = {10.0f, 20.0f, 30.0f};
    net.fileRanges = {{1, 5}, {6, 10}, {11, 32}};
    const QByteArray text = NetDataText(net);
    const QList<QByteArray> lines = text.split('\n');
    QCOMPARE(lines.size() - 1, 42); // the text ends with a line end
    // 1 header, 3 ranges, 5 scalings, then 3 x 3 values for the first layer and 3 x 4 for each of
    // the other two: 9 + 9 + 24 = 42.
    QCOMPARE(CSimpleMLP::DataFileLineCount(2, 3), 42);
    // Header, 3 ranges, 2 + 3 scalings; then neuron 0's bias and the weight
    // of input 1 (the last input) first.
    QCOMPARE(lines[9].toFloat(), 1.0f);
    // Weights are written from the last input down to the first, yet Weight() counts upwards, so
    // index 2 stands on the line before index 1.
    QCOMPARE(lines[10].toFloat(), 1.02f);
    QCOMPARE(lines[11].toFloat(), 1.01f);

    CSimpleMLP mlp(2, 3);
    // The ids are set before the load. Range i of the file then carries the id of output i, as the
    // table of expected values shows.
    mlp.SetOutputMaterial(0, 7);
    mlp.SetOutputMaterial(2, 9); // output 1 has no entry: its range goes to 0
    const QString path = m_dir.filePath("layout.net");
    QVERIFY(WriteBytes(path, text));
    QVERIFY(mlp.LoadDataFile(path));
    for (int l = 0; l < 3; ++l)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < net.layer[l][j].size(); ++k)
                QCOMPARE(mlp.Weight(l, j, k), net.layer[l][j][k]);
    QCOMPARE(mlp.InputOffset(1), 0.5f);
    QCOMPARE(mlp.InputScale(0), 2.0f);
    QCOMPARE(mlp.OutputOffset(2), -3.0f);
    QCOMPARE(mlp.OutputScale(1), 20.0f);
    QCOMPARE(mlp.PixelRanges().size(), 3);
    const int expected[3][3] = {{7, 1, 5}, {0, 6, 10}, {9, 11, 32}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(mlp.PixelRanges()[i].materialId, expected[i][0]);
        QCOMPARE(mlp.PixelRanges()[i].first, expected[i][1]);
        QCOMPARE(mlp.PixelRanges()[i].last, expected[i][2]);
    }
}

void TestSimpleMlp::forwardPassByHand_data()
{
    QTest::addColumn<int>("weightedInput");
    QTest::addColumn<int>("score");
    // Inputs 0.2 and 0.5; one path through weights 2, 1, 1:
    // tanh(tanh(2 * 0.5)) = 0.642 and tanh(tanh(2 * 0.2)) = 0.363.
    QTest::newRow("input 1") << 1 << 64;
    QTest::newRow("input 0") << 0 << 36;
}

void TestSimpleMlp::forwardPassByHand()
{
    QFETCH(int, weightedInput);
    QFETCH(int, score);
    // With one output each hidden layer has a single neuron. All weights but three stay zero, so
    // exactly one input reaches the score and mixing up the two inputs changes the result.
    Net net = ZeroNet("hand", 2, 1);
    net.layer[0][0][weightedInput + 1] = 2.0f;
    net.layer[1][0][1] = 1.0f;
    net.layer[2][0][1] = 1.0f;
    const QByteArray text = NetDataText(net);
    CSimpleMLP mlp(2, 1);
    QVERIFY(mlp.LoadData(text.constData(), text.size()));
    const float values[2] = {0.2f, 0.5f};
    // A start value the network cannot produce here, so a score that was never written fails the
    // comparison.
    int scores[1] = {-999};
    mlp.ComputeScores(values, scores);
    QCOMPARE(scores[0], score);
}

void TestSimpleMlp::forwardPassMatchesReference()
{
    for (quint32 seed : {1u, 2u, 99u}) {
        const Net net = RandomNet("r", 32, 16, seed);
        const QByteArray text = NetDataText(net);
        CSimpleMLP mlp(32, 16);
        QVERIFY(mlp.LoadData(text.constData(), text.size()));
        // The values stay between 0.1 and 0.9 and differ from pixel to pixel, so an input taken
        // from the wrong place affects the sums.
        QVector<float> values(32);
        for (int i = 0; i < 32; ++i)
            values[i] = 0.5f + 0.4f * std::sin(float(i + seed));
        QVector<int> scores(16);
        mlp.ComputeScores(values.constData(), scores.data());
        QCOMPARE(scores, ReferenceScores(net, values));
    }
}

void TestSimpleMlp::badNetFiles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");

    const Net net = ScoreNet("n", 2, {10, 20, 30}, {1, 2, 3});
    const QByteArray good = NetDataText(net);
    // Indexes into this list: 0 is the header, 1 to 3 the ranges, 4 and 5 the input scalings, 6 to
    // 8 the output scalings. Index 12 is the bias of the second neuron in the first layer, after
    // the three values of the first neuron.
    QList<QByteArray> lines = good.split('\n');
    lines.removeLast(); // after the final line end

    // Works on a copy, so each row differs from the good text in one line only.
    auto replaced = [&](int index, const QByteArray &line) {
        QList<QByteArray> l = lines;
        l[index] = line;
        return JoinLines(l);
    };
    QTest::newRow("complete") << good << true;
    QTest::newRow("CR LF line ends") << NetDataText(net, "\r\n") << true;
    QTest::newRow("no line end at the end") << good.left(good.size() - 1) << true;
    QTest::newRow("lines after the last value") << good + "1\n2\nthree\n" << true;
    // The header may hold any text, since the sizes do not come from it. Only its length counts,
    // as the row with 70000 characters shows.
    QTest::newRow("header of 600 characters") << replaced(0, QByteArray(600, 'h')) << true;
    QTest::newRow("extra columns") << replaced(12, lines[12] + "\t7 8") << true;
    QTest::newRow("signs and exponents") << replaced(12, "+2.5e-1") << true;
    QTest::newRow("below float range reads as 0") << replaced(12, "1e-50") << true;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("header only") << QByteArray("2 3\n") << false;
    QTest::newRow("last line missing") << JoinLines(lines.mid(0, 41)) << false;
    QTest::newRow("half the file") << JoinLines(lines.mid(0, 20)) << false;
    QTest::newRow("text for a weight") << replaced(12, "weight") << false;
    QTest::newRow("number with trailing text") << replaced(12, "0.5x") << false;
    QTest::newRow("comma decimal") << replaced(12, "0,5") << false;
    QTest::newRow("not a number") << replaced(12, "nan") << false;
    QTest::newRow("infinite") << replaced(12, "inf") << false;
    QTest::newRow("above float range") << replaced(12, "1e50") << false;
    QTest::newRow("range with one bound") << replaced(1, "5") << false;
    QTest::newRow("range bound too large") << replaced(1, "5 99999999999") << false;
    QTest::newRow("range bound not an integer") << replaced(1, "5 9.5") << false;
    QTest::newRow("scaling with one value") << replaced(4, "0.5") << false;
    QTest::newRow("blank line among the weights") << replaced(12, "") << false;
    QTest::newRow("header over 64 KiB") << replaced(0, QByteArray(70000, 'h')) << false;
    // The number itself would be accepted; the trailing blanks push the line past 65536 bytes.
    QTest::newRow("weight line over 64 KiB")
        << replaced(12, "0.5" + QByteArray(70000, ' ')) << false;
    // The explicit length keeps the NUL in the array. Without it the array would end before the
    // NUL and hold a valid 0.5.
    QTest::newRow("NUL byte in a number") << replaced(12, QByteArray("0.5\0", 4)) << false;
    QTest::newRow("binary") << QByteArray("\x01\xff\xfe\n\x80\x81\n", 7) << false;
}

// Runs the same bytes through the buffer and the file loader, which must agree on every row. A
// refused file must not leave part of its ranges behind either: the count is 3 or 0.
void TestSimpleMlp::badNetFiles()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    CSimpleMLP fromBuffer(2, 3);
    QCOMPARE(fromBuffer.LoadData(text.constData(), text.size()), ok);
    const QString path = m_dir.filePath("bad.net");
    QVERIFY(WriteBytes(path, text));
    CSimpleMLP fromFile(2, 3);
    QCOMPARE(fromFile.LoadDataFile(path), ok);
    QCOMPARE(fromFile.PixelRanges().size(), ok ? 3 : 0);
    if (ok) // the output offsets carry the scores 10, 20, 30
        QCOMPARE(fromFile.OutputOffset(2), 0.3f);
}

// A failed load clears weights and scalings but leaves the list of ranges alone. The 4 ranges are
// the one added by hand and the 3 of the first load; the truncated text neither adds to them nor
// removes them.
void TestSimpleMlp::failedLoadLeavesNoValues()
{
    const Net good = RandomNet("r", 2, 3, 5);
    QByteArray text = NetDataText(good);
    CSimpleMLP mlp(2, 3);
    mlp.AddPixelRange(4, 1, 9);
    QVERIFY(mlp.LoadData(text.constData(), text.size()));
    QCOMPARE(mlp.PixelRanges().size(), 4);
    QVERIFY(mlp.Weight(0, 0, 1) != 0.0f);

    // A second, truncated file: the earlier values are gone, not mixed in.
    text.chop(text.size() - text.indexOf("\n", text.size() / 2));
    QVERIFY(!mlp.LoadData(text.constData(), text.size()));
    QCOMPARE(mlp.PixelRanges().size(), 4);
    // The first layer has a bias and 2 weights per neuron, the others a bias and 3. Comparing with
    // 0 is exact, because QCOMPARE scales its tolerance by the smaller of the two values.
    for (int l = 0; l < 3; ++l)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k <= (l == 0 ? 2 : 3); ++k)
                QCOMPARE(mlp.Weight(l, j, k), 0.0f);
    QCOMPARE(mlp.InputScale(0), 0.0f);
}

void TestSimpleMlp::notRegularFileRefused()
{
    CSimpleMLP mlp(2, 3);
    QVERIFY(!mlp.LoadDataFile(m_dir.path()));
    QVERIFY(!mlp.LoadDataFile(m_dir.filePath("missing.net")));
    // A device that delivers zero bytes without end and never a line end, so a loader that simply
    // read on would not finish.
    QVERIFY(!mlp.LoadDataFile("/dev/zero"));
}

// The file is written before the locale changes, so only the reading runs with a decimal comma. A
// reader that follows the locale would stop at the point in 0.5.
void TestSimpleMlp::numbersIgnoreLocale()
{
    Net net = ZeroNet("locale", 2, 3);
    net.inOffset = {0.5f, 1.25f};
    net.inScale = {0.75f, 1e-3f};
    net.layer[2][1][0] = -2.5f;
    const QString path = m_dir.filePath("locale.net");
    QVERIFY(WriteBytes(path, NetDataText(net)));

    // Copied into a QByteArray because the returned string may be overwritten by the next
    // setlocale call.
    const QByteArray previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        QFAIL("the de_DE.UTF-8 locale is not installed");
    // Sanity: this locale really reads a comma as the decimal point.
    const bool commaLocale = std::strtod("0,5", nullptr) == 0.5;
    CSimpleMLP mlp(2, 3);
    const bool loaded = mlp.LoadDataFile(path);
    // Restored before any check: a failing QVERIFY returns at once and would leave the comma
    // locale in force for the remaining tests.
    std::setlocale(LC_ALL, previous.constData());

    QVERIFY(commaLocale);
    QVERIFY(loaded);
    QCOMPARE(mlp.InputOffset(0), 0.5f);
    QCOMPARE(mlp.InputOffset(1), 1.25f);
    QCOMPARE(mlp.InputScale(0), 0.75f);
    QCOMPARE(mlp.InputScale(1), 1e-3f);
    QCOMPARE(mlp.Weight(2, 1, 0), -2.5f);
}

void TestSimpleMlp::clampedTanh_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("expected");
    QTest::newRow("below -10") << -10.5f << -1.0f;
    QTest::newRow("above 10") << 10.5f << 1.0f;
    QTest::newRow("zero") << 0.0f << 0.0f;
    QTest::newRow("one") << 1.0f << float(std::tanh(1.0));
    QTest::newRow("minus a half") << -0.5f << float(std::tanh(-0.5));
    QTest::newRow("at -10 still computed") << -10.0f << float(std::tanh(-10.0));
}

void TestSimpleMlp::clampedTanh()
{
    QFETCH(float, x);
    QFETCH(float, expected);
    QVERIFY2(std::fabs(CSimpleMLP::ClampedTanh(x) - expected) <= 1e-6f,
             qPrintable(QString::number(double(CSimpleMLP::ClampedTanh(x)), 'g', 9)));
}

// The best score must reach the first limit and no later score may exceed the limit of its own
// rank. With limits 50, 30, 10 the scores 90, 20, 5 pass, while 90, 40, 5 fail because 40 is above
// 30. The ranking is recorded even when the result is refused.
void TestSimpleMlp::evaluate_data()
{
    QTest::addColumn<QVector<int>>("netScores");
    QTest::addColumn<QVector<int>>("limits");
    QTest::addColumn<int>("ranks");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVector<int>>("ids");
    QTest::addColumn<QVector<int>>("scores");
    QTest::addColumn<QStringList>("names");

    // Outputs 0..3 stand for PE (1), PP (2), PS (3) and id 99, which has no
    // material.
    const QVector<int> std3 = {50, 30, 10};
    QTest::newRow("accepted") << QVector<int>{90, 20, 5, 0} << std3 << 3 << true
                              << QVector<int>{1, 2, 3} << QVector<int>{90, 20, 5}
                              << QStringList{"PE", "PP", "PS"};
    QTest::newRow("order by score")
        << QVector<int>{5, 20, 90, 0} << std3 << 3 << true << QVector<int>{3, 2, 1}
        << QVector<int>{90, 20, 5} << QStringList{"PS", "PP", "PE"};
    QTest::newRow("score capped at 100")
        << QVector<int>{137, 10, 5, 0} << std3 << 3 << true << QVector<int>{1, 2, 3}
        << QVector<int>{100, 10, 5} << QStringList{"PE", "PP", "PS"};
    QTest::newRow("tie to the lower output")
        << QVector<int>{10, 80, 80, 0} << std3 << 3 << false << QVector<int>{2, 3, 1}
        << QVector<int>{80, 80, 10} << QStringList{"PP", "PS", "PE"};
    QTest::newRow("best below the first limit")
        << QVector<int>{40, 20, 5, 0} << std3 << 3 << false << QVector<int>{1, 2, 3}
        << QVector<int>{40, 20, 5} << QStringList{"PE", "PP", "PS"};
    // A single limit records one rank only, yet the second score still counts: 60 is above 50, so
    // the result is refused.
    QTest::newRow("second above the first limit")
        << QVector<int>{90, 60, 5, 0} << QVector<int>{50} << 3 << false << QVector<int>{1, -1, -1}
        << QVector<int>{90, 0, 0} << QStringList{"PE"};
    QTest::newRow("second above the second limit")
        << QVector<int>{90, 40, 5, 0} << std3 << 3 << false << QVector<int>{1, 2, 3}
        << QVector<int>{90, 40, 5} << QStringList{"PE", "PP", "PS"};
    QTest::newRow("all scores 0 or below")
        << QVector<int>{0, -5, -20, 0} << std3 << 3 << false << QVector<int>{-1, -1, -1}
        << QVector<int>{0, 0, 0} << QStringList{};
    // Accepted, since 0 is not below a limit of 0, but no rank is recorded because only scores
    // above 0 are. A caller must not take true to mean that there is an id.
    QTest::newRow("all scores 0, first limit 0")
        << QVector<int>{0, -5, -20, 0} << QVector<int>{0, 0, 0} << 3 << true
        << QVector<int>{-1, -1, -1} << QVector<int>{0, 0, 0} << QStringList{};
    QTest::newRow("two limits record two ranks")
        << QVector<int>{90, 20, 5, 0} << QVector<int>{50, 30} << 3 << true << QVector<int>{1, 2, -1}
        << QVector<int>{90, 20, 0} << QStringList{"PE", "PP"};
    QTest::newRow("two ranks asked")
        << QVector<int>{90, 20, 5, 0} << std3 << 2 << true << QVector<int>{1, 2, -1}
        << QVector<int>{90, 20, 0} << QStringList{"PE", "PP"};
    QTest::newRow("no limits: nothing recorded")
        << QVector<int>{90, 20, 5, 0} << QVector<int>{} << 3 << true << QVector<int>{-1, -1, -1}
        << QVector<int>{0, 0, 0} << QStringList{};
    // An id without a material is still recorded as a rank, with an empty name. The length of the
    // name list is the number of ranks expected in the spectrum.
    QTest::newRow("output without a material")
        << QVector<int>{20, 5, 0, 95} << std3 << 3 << true << QVector<int>{99, 1, 2}
        << QVector<int>{95, 20, 5} << QStringList{"", "PE", "PP"};
}

void TestSimpleMlp::evaluate()
{
    QFETCH(QVector<int>, netScores);
    QFETCH(QVector<int>, limits);
    QFETCH(int, ranks);
    QFETCH(bool, ok);
    QFETCH(QVector<int>, ids);
    QFETCH(QVector<int>, scores);
    QFETCH(QStringList, names);

    Definition def;
    def.materials = {{"PE", 1}, {"PP", 2}, {"PS", 3}};
    def.limits = limits;
    def.nets = {ScoreNet("n", 32, netScores, {1, 2, 3, 99})};
    QTemporaryDir dir;
    const QString file = Write(def, dir.path());
    QVERIFY(!file.isEmpty());
    CMaterialDetector detector(nullptr);
    QVERIFY(detector.Load(file, dir.path()));
    CSimpleMLP *net = detector.Networks().value("n");
    QVERIFY(net);

    CSpectrum spectrum;
    Fill(spectrum, 0.5f);
    // The same values stand in the rows for ranks that are not recorded.
    int gotIds[3] = {-1, -1, -1};
    int gotScores[3] = {0, 0, 0};
    QCOMPARE(net->Evaluate(&detector, &spectrum, ranks, gotIds, gotScores), ok);
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    QCOMPARE((QVector<int>{gotIds[0], gotIds[1], gotIds[2]}), ids);
    QCOMPARE((QVector<int>{gotScores[0], gotScores[1], gotScores[2]}), scores);
    for (int r = 0; r < 3; ++r) {
        int id = -1;
        int score = 0;
        QString name;
        const bool present = spectrum.GetResult(r, &id, &score, &name);
        QCOMPARE(present, r < names.size());
        if (present) {
            QCOMPARE(id, ids[r]);
            QCOMPARE(score, scores[r]);
            QCOMPARE(name, names[r]);
        }
    }
}

// Refusals for too few ranks (2 is accepted elsewhere, 1 and 0 are not), a null spectrum, a
// spectrum with fewer pixels than inputs and a network without a size. None of them may touch the
// caller's arrays, which still hold -7, or store a result.
void TestSimpleMlp::evaluateRefusals()
{
    Definition def;
    def.materials = {{"PE", 1}};
    def.limits = {50, 30, 10};
    def.nets = {ScoreNet("n", 32, {90, 20}, {1, 1})};
    QTemporaryDir dir;
    CMaterialDetector detector(nullptr);
    QVERIFY(detector.Load(Write(def, dir.path()), dir.path()));
    CSimpleMLP *net = detector.Networks().value("n");
    QVERIFY(net);

    CSpectrum spectrum;
    int ids[3] = {-7, -7, -7};
    int scores[3] = {-7, -7, -7};
    QVERIFY(!net->Evaluate(&detector, &spectrum, 1, ids, scores));
    QVERIFY(!net->Evaluate(&detector, &spectrum, 0, ids, scores));
    QVERIFY(!net->Evaluate(&detector, nullptr, 3, ids, scores));
    // 32 inputs never read past a shorter spectrum.
    CSpectrum shortSpectrum(16);
    QVERIFY(!net->Evaluate(&detector, &shortSpectrum, 3, ids, scores));
    CSimpleMLP unsized;
    QVERIFY(!unsized.Evaluate(&detector, &spectrum, 3, ids, scores));
    QCOMPARE(ids[0], -7);
    QCOMPARE(scores[0], -7);
    QVERIFY(!spectrum.GetResult(0, nullptr, nullptr, nullptr));
    QVERIFY(!shortSpectrum.GetResult(0, nullptr, nullptr, nullptr));
}

void TestSimpleMlp::extremeValues()
{
    // Values a file may hold that overflow the arithmetic: scores must stay
    // defined (sanitizer build) and within the limits.
    const float values[2] = {0.9f, 0.5f};
    int scores[3] = {0, 0, 0};

    Net huge = ZeroNet("x", 2, 3);
    // 3e38 still fits a float, but as a score it becomes 3e40, far outside int. Converting that
    // directly is undefined in C++, so the value has to be limited before the conversion.
    huge.outOffset = {3e38f, -3e38f, 0.5f};
    const QByteArray hugeText = NetDataText(huge);
    CSimpleMLP saturated(2, 3);
    QVERIFY(saturated.LoadData(hugeText.constData(), hugeText.size()));
    saturated.ComputeScores(values, scores);
    QCOMPARE(scores[0], INT_MAX);
    QCOMPARE(scores[1], INT_MIN);
    QCOMPARE(scores[2], 50);

    // Input 0 overflows to infinity, and a zero weight times infinity is not
    // a number: no score.
    Net overflow = ZeroNet("y", 2, 3);
    // 0.9 / 1e-40 is about 9e39, above the float maximum of about 3.4e38. The resulting NaN passes
    // through all layers, so the scores are 0 although the offset of 0.5 alone would give 50.
    overflow.inScale = {1e-40f, 1.0f};
    overflow.outOffset = {0.5f, 0.5f, 0.5f};
    const QByteArray overflowText = NetDataText(overflow);
    CSimpleMLP undefined(2, 3);
    QVERIFY(undefined.LoadData(overflowText.constData(), overflowText.size()));
    undefined.ComputeScores(values, scores);
    QCOMPARE(scores[0], 0);
    QCOMPARE(scores[2], 0);

    // Through Evaluate the saturated score is reported as 100.
    Definition def;
    def.materials = {{"PE", 1}};
    def.limits = {50, 30, 10};
    // Takes over only the assignment of outputs to ids 1, 2 and 3; the extreme offsets stay.
    huge.results = ScoreNet("x", 2, {0, 0, 0}, {1, 2, 3}).results;
    def.nets = {huge};
    QTemporaryDir dir;
    CMaterialDetector detector(nullptr);
    QVERIFY(detector.Load(Write(def, dir.path()), dir.path()));
    CSpectrum spectrum;
    Fill(spectrum, 0.9f);
    int ids[3] = {-1, -1, -1};
    // Refused because of the second rank: output 2 scores 50, above the limit of 30. Output 1 lies
    // far below 0 and is left out, so id 3 follows id 1.
    QVERIFY(!detector.Networks().value("x")->Evaluate(&detector, &spectrum, 3, ids, scores));
    QCOMPARE(ids[0], 1);
    QCOMPARE(scores[0], 100);
    QCOMPARE(ids[1], 3);
    QCOMPARE(scores[1], 50);
}

// Pixel indexes count from 0 and range bounds from 1, both bounds included. Index 31 is pixel 32
// and lies in 1..32; index 32 is pixel 33 and does not. Index -1 becomes 0, below any range that
// starts at 1.
void TestSimpleMlp::pixelRange_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("pixelIndex");
    QTest::addColumn<int>("materialId");
    QTest::addColumn<bool>("inRange");
    QTest::newRow("first pixel in 1..32") << 1 << 32 << 0 << 5 << true;
    QTest::newRow("first pixel not in 2..32") << 2 << 32 << 0 << 5 << false;
    QTest::newRow("last pixel") << 1 << 32 << 31 << 5 << true;
    QTest::newRow("past the last") << 1 << 32 << 32 << 5 << false;
    QTest::newRow("other material") << 1 << 32 << 3 << 6 << false;
    QTest::newRow("reversed bounds hold nothing") << 5 << 0 << 4 << 5 << false;
    QTest::newRow("no minimum found") << 1 << 32 << -1 << 5 << false;
}

void TestSimpleMlp::pixelRange()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, pixelIndex);
    QFETCH(int, materialId);
    QFETCH(bool, inRange);
    // Ranges work without a network size. Before one is added, no pixel belongs to any material.
    CSimpleMLP mlp;
    QVERIFY(!mlp.IsPixelInRange(pixelIndex, materialId));
    mlp.AddPixelRange(5, first, last);
    QCOMPARE(mlp.IsPixelInRange(pixelIndex, materialId), inRange);
}

#include "tst_simplemlp.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestSimpleMlp)
