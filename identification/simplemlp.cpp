#include "identification/simplemlp.h"

#include "core/spectrum.h"
#include "identification/materialdetector.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Longer lines are refused rather than split: a split shifts every value
// after it.
constexpr qint64 kMaxLineLength = 64 * 1024;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Next blank-separated token of [p, end).
bool NextToken(const char *&p, const char *end, const char *&tokenBegin, const char *&tokenEnd)
{
    while (p != end && IsBlank(*p))
        ++p;
    if (p == end)
        return false;
    tokenBegin = p;
    while (p != end && !IsBlank(*p))
        ++p;
    tokenEnd = p;
    return true;
}

// A whole token as a finite float, "." as decimal point whatever the locale.
bool ParseFloat(const char *b, const char *e, float &out)
{
    if (b != e && *b == '+' && e - b > 1 && b[1] != '-' && b[1] != '+')
        ++b;
    float value = 0.0f;
    auto r = std::from_chars(b, e, value);
    if (r.ec == std::errc::result_out_of_range && r.ptr == e) {
        // Below the float range reads as (nearly) zero, above it is refused.
        double wide = 0.0;
        auto rd = std::from_chars(b, e, wide);
        if (rd.ec != std::errc() || rd.ptr != e || !(std::fabs(wide) <= FLT_MAX))
            return false;
        value = static_cast<float>(wide);
    } else if (r.ec != std::errc() || r.ptr != e) {
        return false;
    }
    if (!std::isfinite(value))
        return false;
    out = value;
    return true;
}

bool ParseInt(const char *b, const char *e, int &out)
{
    if (b != e && *b == '+' && e - b > 1 && b[1] != '-' && b[1] != '+')
        ++b;
    int value = 0;
    auto r = std::from_chars(b, e, value);
    if (r.ec != std::errc() || r.ptr != e)
        return false;
    out = value;
    return true;
}

// The first n tokens of a line; further tokens are ignored.
template<typename T, typename Parse>
bool ParseLine(const char *b, const char *e, T *out, int n, Parse parse)
{
    for (int i = 0; i < n; ++i) {
        const char *tb = nullptr;
        const char *te = nullptr;
        if (!NextToken(b, e, tb, te) || !parse(tb, te, out[i]))
            return false;
    }
    return true;
}

class BufferLines
{
public:
    BufferLines(const char *data, qint64 size)
        : m_p(data)
        , m_end(data ? data + size : data)
    {}

    bool Next(const char *&b, const char *&e)
    {
        if (m_p == m_end)
            return false;
        const char *nl = static_cast<const char *>(memchr(m_p, '\n', size_t(m_end - m_p)));
        b = m_p;
        e = nl ? nl : m_end;
        if (e - b > kMaxLineLength)
            return false;
        m_p = nl ? nl + 1 : m_end;
        return true;
    }

private:
    const char *m_p;
    const char *m_end;
};

class FileLines
{
public:
    explicit FileLines(QFile &file)
        : m_file(file)
        , m_buffer(int(kMaxLineLength + 2), '\0')
    {}

    bool Next(const char *&b, const char *&e)
    {
        const qint64 n = m_file.readLine(m_buffer.data(), m_buffer.size());
        if (n <= 0)
            return false;
        b = m_buffer.constData();
        e = b + n;
        if (e[-1] == '\n')
            --e;
        else if (!m_file.atEnd())
            return false; // longer than kMaxLineLength
        return true;
    }

private:
    QFile &m_file;
    QByteArray m_buffer;
};

const QString kNoName;

// CSpectrum::SetResult without touching the name's reference count when the
// entry already holds that name: a scan stores the same few names thousands
// of times.
void StoreResult(CSpectrum *spectrum, int index, int materialId, int score, const QString &name)
{
    CSpectrumResult &entry = spectrum->results[index];
    entry.materialId = materialId;
    entry.score = score;
    if (!entry.name.isSharedWith(name))
        entry.name = name;
}

float Tanh(float x)
{
    const float e = std::exp(2.0f * x);
    return (e - 1.0f) / (e + 1.0f);
}

// The clipping tests the sum before it is rounded to single precision.
float Activate(double sum)
{
    if (sum < -10.0)
        return -1.0f;
    if (sum > 10.0)
        return 1.0f;
    return Tanh(static_cast<float>(sum));
}

// Rounded half away from zero; saturated, and 0 for a value that is not a
// number, so no score ever comes from an undefined conversion.
int ToScore(double v)
{
    if (!(v == v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    // Truncate, then round the exact remainder: no library call.
    long long i = static_cast<long long>(v);
    const double rest = v - double(i);
    if (rest >= 0.5)
        ++i;
    else if (rest <= -0.5)
        --i;
    return int(qBound<long long>(INT_MIN, i, INT_MAX));
}

// sum[j] = w[0][j] + sum over k of w[k+1][j] * in[k], in index order per
// neuron. The product of two floats is exact in double, so the result does
// not depend on how the compiler vectorises over j.
void Accumulate(const float *w, const float *in, int n, int outputs, double *sum)
{
    for (int j = 0; j < outputs; ++j)
        sum[j] = w[j];
    for (int k = 0; k < n; ++k) {
        const double x = in[k];
        const float *row = w + size_t(k + 1) * size_t(outputs);
        for (int j = 0; j < outputs; ++j)
            sum[j] += double(row[j]) * x;
    }
}

} // namespace

CSimpleMLP::CSimpleMLP() = default;

CSimpleMLP::CSimpleMLP(int inputs, int outputs)
{
    Resize(inputs, outputs);
}

CSimpleMLP::~CSimpleMLP() = default;

bool CSimpleMLP::Resize(int inputs, int outputs)
{
    CLockGuard guard(this);
    if (inputs < 1 || outputs < 1 || inputs > kMaxNeurons || outputs > kMaxNeurons)
        return false;
    const size_t in = size_t(inputs);
    const size_t out = size_t(outputs);
    const size_t first = (in + 1) * out;
    const size_t hidden = (out + 1) * out;
    try {
        std::vector<float> params(first + 2 * hidden + 2 * in + 2 * out, 0.0f);
        std::vector<double> sum(out);
        std::vector<float> work(in + 2 * out);
        std::vector<int> scores(out);
        m_params.swap(params);
        m_sum.swap(sum);
        m_work.swap(work);
        m_scores.swap(scores);
        SizeOutputTable(outputs);
    } catch (const std::bad_alloc &) {
        return false;
    }
    m_layer[0] = 0;
    m_layer[1] = first;
    m_layer[2] = first + hidden;
    m_inOffset = first + 2 * hidden;
    m_inScale = m_inOffset + in;
    m_outOffset = m_inScale + in;
    m_outScale = m_outOffset + out;
    m_inputs = inputs;
    m_outputs = outputs;
    m_ready = true;
    return true;
}

qint64 CSimpleMLP::DataFileLineCount(int inputs, int outputs)
{
    const qint64 in = inputs;
    const qint64 out = outputs;
    return 1 + 2 * out + in + out * (1 + in) + 2 * out * (1 + out);
}

float CSimpleMLP::Weight(int layer, int neuron, int index) const
{
    return m_params[m_layer[layer] + size_t(index) * size_t(m_outputs) + size_t(neuron)];
}

float &CSimpleMLP::WeightRef(int layer, int neuron, int index)
{
    return m_params[m_layer[layer] + size_t(index) * size_t(m_outputs) + size_t(neuron)];
}

template<typename Lines>
bool CSimpleMLP::ParseLines(Lines &lines)
{
    const char *b = nullptr;
    const char *e = nullptr;
    if (!lines.Next(b, e)) // header
        return false;

    auto floats = [&](float *out, int n) {
        return lines.Next(b, e) && ParseLine(b, e, out, n, ParseFloat);
    };
    const int rangesBefore = m_ranges.size();
    bool ok = true;
    for (int i = 0; ok && i < m_outputs; ++i) {
        int bounds[2] = {0, 0};
        ok = lines.Next(b, e) && ParseLine(b, e, bounds, 2, ParseInt);
        if (ok)
            m_ranges.append(CPixelRange{OutputMaterial(i), bounds[0], bounds[1]});
    }
    for (int i = 0; ok && i < m_inputs; ++i) {
        float pair[2] = {0.0f, 0.0f};
        ok = floats(pair, 2);
        m_params[m_inOffset + i] = pair[0];
        m_params[m_inScale + i] = pair[1];
    }
    for (int j = 0; ok && j < m_outputs; ++j) {
        float pair[2] = {0.0f, 0.0f};
        ok = floats(pair, 2);
        m_params[m_outOffset + j] = pair[0];
        m_params[m_outScale + j] = pair[1];
    }
    // Per neuron: the bias, then the weights from the last input down.
    const int previous[3] = {m_inputs, m_outputs, m_outputs};
    for (int layer = 0; ok && layer < 3; ++layer) {
        for (int j = 0; ok && j < m_outputs; ++j) {
            ok = floats(&WeightRef(layer, j, 0), 1);
            for (int k = previous[layer] - 1; ok && k >= 0; --k)
                ok = floats(&WeightRef(layer, j, k + 1), 1);
        }
    }
    if (!ok) {
        std::fill(m_params.begin(), m_params.end(), 0.0f);
        m_ranges.resize(rangesBefore);
    }
    return ok;
}

bool CSimpleMLP::LoadDataFile(const QString &path)
{
    CLockGuard guard(this);
    if (!m_ready)
        return false;
    // Only regular files: a device or a pipe named by a definition could be
    // endless.
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    FileLines lines(file);
    return ParseLines(lines);
}

bool CSimpleMLP::LoadData(const char *data, qint64 size)
{
    CLockGuard guard(this);
    if (!m_ready || size < 0)
        return false;
    BufferLines lines(data, size);
    return ParseLines(lines);
}

float CSimpleMLP::ClampedTanh(float x)
{
    if (x < -10.0f)
        return -1.0f;
    if (x > 10.0f)
        return 1.0f;
    return Tanh(x);
}

void CSimpleMLP::ComputeScores(const float *values, int *scores)
{
    const int inputs = m_inputs;
    const int outputs = m_outputs;
    const float *p = m_params.data();
    float *x = m_work.data();
    float *h1 = x + inputs;
    float *h2 = h1 + outputs;
    double *sum = m_sum.data();

    for (int i = 0; i < inputs; ++i)
        x[i] = (values[i] - p[m_inOffset + i]) / p[m_inScale + i];
    Accumulate(p + m_layer[0], x, inputs, outputs, sum);
    for (int j = 0; j < outputs; ++j)
        h1[j] = Activate(sum[j]);
    Accumulate(p + m_layer[1], h1, outputs, outputs, sum);
    for (int j = 0; j < outputs; ++j)
        h2[j] = Activate(sum[j]);
    Accumulate(p + m_layer[2], h2, outputs, outputs, sum);
    const float *offset = p + m_outOffset;
    const float *scale = p + m_outScale;
    for (int j = 0; j < outputs; ++j)
        scores[j] = ToScore((sum[j] * scale[j] + offset[j]) * 100.0);
}

bool CSimpleMLP::Evaluate(CMaterialDetector *detector, CSpectrum *spectrum, int ranks, int *ids,
                          int *scores)
{
    if (!detector) {
        CLockGuard guard(this);
        return EvaluateLocked(nullptr, spectrum, ranks, ids, scores);
    }
    // Detector before network, the order Load and Detect take them in.
    CLockGuard detectorGuard(detector);
    CLockGuard guard(this);
    return EvaluateLocked(detector, spectrum, ranks, ids, scores);
}

bool CSimpleMLP::EvaluateLocked(CMaterialDetector *detector, CSpectrum *spectrum, int ranks,
                                int *ids, int *scores)
{
    // Rank 0 is tested against the second best score, so fewer than two
    // ranks cannot be judged.
    if (!m_ready || !spectrum || !ids || !scores || ranks < 2)
        return false;
    // Values past the spectrum's pixel count are not part of the spectrum.
    if (spectrum->PixelCount() < m_inputs)
        return false;

    int *s = m_scores.data();
    ComputeScores(spectrum->normalized.Values(), s);
    if (!detector)
        return true;

    const QVector<int> &limits = detector->RankLimits();
    const int reach = std::min(ranks, limits.size());
    if (reach < 1)
        return true;

    // Best remaining score (ties to the lower output, never one of 0 or
    // less), capped at 100; the chosen output drops out of later ranks.
    const int outputs = m_outputs;
    auto next = [s, outputs](int &index) {
        int best = 0;
        index = 0;
        for (int j = 0; j < outputs; ++j) {
            if (s[j] > best) {
                best = s[j];
                index = j;
            }
        }
        s[index] = 0;
        return std::min(best, 100);
    };
    int index0 = 0;
    int index1 = 0;
    const int best0 = next(index0);
    const int best1 = next(index1);

    bool ok = true;
    if (best0 < limits[0] || best1 > limits[0])
        ok = false;
    if (reach > 1 && best1 > limits[1])
        ok = false;
    for (int r = 0; r < reach; ++r) {
        int index = r == 0 ? index0 : index1;
        const int best = r == 0 ? best0 : r == 1 ? best1 : next(index);
        if (best <= 0)
            continue;
        const int id = OutputMaterial(index);
        // An output mapped to an id without a material records no name.
        const CMaterial *m = detector->MaterialById(id);
        StoreResult(spectrum, r, id, best, m ? m->name : kNoName);
        ids[r] = id;
        scores[r] = best;
    }
    return ok;
}

bool CSimpleMLP::IsPixelInRange(int pixelIndex, int materialId)
{
    CLockGuard guard(this);
    return IsPixelInRangeLocked(pixelIndex, materialId);
}

bool CSimpleMLP::IsPixelInRangeLocked(int pixelIndex, int materialId) const
{
    const qint64 pixel = qint64(pixelIndex) + 1;
    for (const CPixelRange &range : qAsConst(m_ranges)) {
        if (range.materialId == materialId && range.first <= pixel && pixel <= range.last)
            return true;
    }
    return false;
}

void CSimpleMLP::AddPixelRange(int materialId, int first, int last)
{
    CLockGuard guard(this);
    m_ranges.append(CPixelRange{materialId, first, last});
}
