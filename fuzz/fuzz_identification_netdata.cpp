// Net data file reader. The header line, which the format ignores, sizes
// the network here ("<inputs> <outputs>", default 2 3). A file that loads
// must give a complete network whose values survive being written out and
// read again bit for bit; a file that does not load must leave no values
// and no ranges behind. Loaded networks are then evaluated.
#include "core/spectrum.h"
#include "identification/materialdetector.h"
#include "identification/simplemlp.h"
#include "tests/support/identification/netfixture.h"

#include <QTemporaryDir>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Points to the static detector of LLVMFuzzerInitialize, which is loaded once and shared by all
// inputs.
CMaterialDetector *g_detector = nullptr;

void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// Takes both counts or neither: a missing, malformed or overflowing number leaves the defaults.
// "5" alone therefore keeps 2 and 3, while "40 0" is clamped to 32 and 1.
void ReadCounts(const char *p, const char *end, int &inputs, int &outputs)
{
    const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
    if (nl)
        end = nl;
    int values[2] = {inputs, outputs};
    for (int &v : values) {
        // from_chars does not skip blanks itself. It needs no terminating null either, which suits
        // raw fuzzer input.
        while (p != end && (*p == ' ' || *p == '\t'))
            ++p;
        int parsed = 0;
        auto r = std::from_chars(p, end, parsed);
        if (r.ec != std::errc())
            return;
        v = parsed;
        p = r.ptr;
    }
    inputs = qBound(1, values[0], 32);
    outputs = qBound(1, values[1], 64);
}

// Copies a loaded network through its accessors into the fixture's form, so that NetDataText can
// write it out. The pixel ranges are indexed by output, so there must be one for each; the caller
// checks that first.
netfixture::Net Snapshot(const CSimpleMLP &mlp)
{
    netfixture::Net net = netfixture::ZeroNet(QStringLiteral("s"), mlp.Inputs(), mlp.Outputs());
    for (int l = 0; l < 3; ++l)
        for (int j = 0; j < mlp.Outputs(); ++j)
            for (int k = 0; k < net.layer[l][j].size(); ++k)
                net.layer[l][j][k] = mlp.Weight(l, j, k);
    for (int i = 0; i < mlp.Inputs(); ++i) {
        net.inOffset[i] = mlp.InputOffset(i);
        net.inScale[i] = mlp.InputScale(i);
    }
    for (int j = 0; j < mlp.Outputs(); ++j) {
        net.outOffset[j] = mlp.OutputOffset(j);
        net.outScale[j] = mlp.OutputScale(j);
        net.fileRanges[j] = qMakePair(mlp.PixelRanges()[j].first, mlp.PixelRanges()[j].last);
    }
    return net;
}

// Compares the bytes because == would take 0.0 and -0.0 for equal and a NaN for different from
// itself.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(Quiet);
    // Rank limits and material names for Evaluate.
    static QTemporaryDir dir;
    const QString file = netfixture::Write(netfixture::SmallDefinition(), dir.path());
    static CMaterialDetector detector(nullptr);
    if (file.isEmpty() || !detector.Load(file, dir.path()))
        abort();
    g_detector = &detector;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    int inputs = 2;
    int outputs = 3;
    ReadCounts(text, text + size, inputs, outputs);

    CSimpleMLP mlp(inputs, outputs);
    // The ids repeat from 0 to 3. Loading must keep them, which the check of the pixel ranges
    // below relies on.
    for (int j = 0; j < outputs; ++j)
        mlp.SetOutputMaterial(j, j % 4);
    if (!mlp.LoadData(text, qint64(size))) {
        if (!mlp.PixelRanges().isEmpty())
            abort();
        // Looks at the first and the last entry of each row. The last index is the input count in
        // layer 0 and the output count in the other two, so a row is one entry longer than that
        // count.
        for (int l = 0; l < 3; ++l)
            for (int j = 0; j < outputs; ++j)
                if (mlp.Weight(l, j, 0) != 0.0f
                    || mlp.Weight(l, j, l == 0 ? inputs : outputs) != 0.0f)
                    abort();
        return 0;
    }
    if (mlp.PixelRanges().size() != outputs)
        abort();
    for (int j = 0; j < outputs; ++j)
        if (mlp.PixelRanges()[j].materialId != j % 4)
            abort();

    // Written out with nine digits and read back: the same floats.
    const QByteArray again = netfixture::NetDataText(Snapshot(mlp));
    // Gets no output materials, since only the weights of the two networks are compared.
    CSimpleMLP copy(inputs, outputs);
    if (!copy.LoadData(again.constData(), again.size()))
        abort();
    for (int l = 0; l < 3; ++l)
        for (int j = 0; j < outputs; ++j)
            for (int k = 0; k <= (l == 0 ? inputs : outputs); ++k)
                if (!SameBits(copy.Weight(l, j, k), mlp.Weight(l, j, k)))
                    abort();

    CSpectrum spectrum;
    for (int i = 0; i < spectrum.PixelCount(); ++i)
        spectrum.normalized.Set(i, 0.3f + 0.02f * float(i % 7));
    // Preset so that a rank Evaluate leaves untouched still passes the range check.
    int ids[3] = {-1, -1, -1};
    int scores[3] = {0, 0, 0};
    mlp.Evaluate(g_detector, &spectrum, 3, ids, scores);
    for (int r = 0; r < 3; ++r)
        if (scores[r] < 0 || scores[r] > 100)
            abort();
    int minimum = -1;
    // The position of the smallest value serves as a pixel index for the range query, whose answer
    // does not matter here; ids[0] may still be -1.
    spectrum.normalized.GetMinMaxIndex(&minimum, nullptr);
    mlp.IsPixelInRange(minimum, ids[0]);
    return 0;
}
