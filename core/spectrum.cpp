/*
 * Holds the working data of a spectrum and derives values from it: raw pixels are scaled against a
 * dark and a reference spectrum into normalized ones, from which noise and quality follow.
 * Envelope, average and mean offset are computed from the same arrays, and most methods lock the
 * spectrum while they work. Several call each other with that lock held, so it must be one that a
 * thread can take again. Normalize has to run after the raw values change and before Noise or
 * Quality is asked for. ScanVariation alone works on a ring shared by all spectra.
 */
#include "core/spectrum.h"
#include "core/numeric.h"

#include <QMutex>
#include <QMutexLocker>
#include <cmath>
#include <cstring>

namespace {

// Process-wide ring of the last raw spectra for ScanVariation. Its own mutex
// keeps it sound should two threads ever process spectra at once.
constexpr int kRingRows = 100;
unsigned int g_ring[kRingRows][kMaxPixelCount] = {};
// Row that the next ScanVariation call overwrites, kept within 0..99 and guarded by g_ringMutex
// like the ring itself.
int g_ringNext = 0;
QMutex g_ringMutex;

} // namespace

CSpectrum::CSpectrum(int pixelCount)
    : minRaw(pixelCount)
    , maxRaw(pixelCount)
    , minNormalized(pixelCount)
    , maxNormalized(pixelCount)
    , raw(pixelCount)
    , normalized(pixelCount)
    , m_pixelCount(pixelCount)
{
    // The members were already built with the count as passed in, so an invalid one is replaced in
    // all of them here, before anything uses it.
    if (!ValidPixelCount(pixelCount))
        SetPixelCount(kMaxPixelCount);
    // The arrays beyond the count are readable too (a count may grow later),
    // so start them defined.
    for (int i = 0; i < kMaxPixelCount; ++i) {
        raw.Values()[i] = 0;
        normalized.Values()[i] = 0.5f;
        minRaw.Values()[i] = 4096;
        maxRaw.Values()[i] = 0;
        minNormalized.Values()[i] = 1.0f;
        maxNormalized.Values()[i] = 0.0f;
    }
    CLockGuard guard(this);
    normalized.Fill(0.5f);
    raw.Fill(0);
    ResetEnvelope();
}

CSpectrum::~CSpectrum() = default;

// An invalid count is ignored and the old one stays. The six containers and m_pixelCount have to
// change together, as the loops run to m_pixelCount over all of them. It takes no lock itself;
// CopyFrom and AverageOf call it with the lock held.
void CSpectrum::SetPixelCount(int n)
{
    if (!ValidPixelCount(n))
        return;
    m_pixelCount = n;
    minRaw.SetCount(n);
    maxRaw.SetCount(n);
    minNormalized.SetCount(n);
    maxNormalized.SetCount(n);
    raw.SetCount(n);
    normalized.SetCount(n);
}

// 0.5 counts as empty because it is the filler of a new spectrum and of a flat one in Normalize.
// The comparison is exact: 0, 0.5, 0 is empty, while a single 0.25 is not.
bool CSpectrum::IsEmpty(bool rawValues)
{
    if (rawValues) {
        for (int i = 0; i < m_pixelCount; ++i)
            if (raw.Values()[i] != 0)
                return false;
        return true;
    }
    for (int i = 0; i < m_pixelCount; ++i) {
        const float v = normalized.Values()[i];
        if (v != 0.0f && v != 0.5f)
            return false;
    }
    return true;
}

void CSpectrum::CopyFrom(CSpectrum *source, bool keepName)
{
    if (!source)
        return;
    // Must come before the name is copied, because it clears the name of a spectrum that has a
    // slotName. With keepName set, such a spectrum therefore ends up without a name. Results,
    // quality and mean offset are not copied.
    DropFile();
    CLockGuard sourceGuard(source);
    CLockGuard guard(this);
    freeze = source->freeze;
    drawnFlat = source->drawnFlat;
    // The copy is the source whole: a target of another count would keep
    // some of its own pixels or drop some of the source's.
    const int n = source->m_pixelCount;
    SetPixelCount(n);
    for (int i = 0; i < n; ++i) {
        minRaw.Values()[i] = source->minRaw.Values()[i];
        maxRaw.Values()[i] = source->maxRaw.Values()[i];
        minNormalized.Values()[i] = source->minNormalized.Values()[i];
        maxNormalized.Values()[i] = source->maxNormalized.Values()[i];
        raw.Values()[i] = source->raw.Values()[i];
        normalized.Values()[i] = source->normalized.Values()[i];
    }
    if (!keepName)
        name = source->name;
    // The loop wrote straight into the arrays, so the containers have to be told that their values
    // changed.
    raw.SetDirty();
    normalized.SetDirty();
}

void CSpectrum::DropFile()
{
    filePath.clear();
    if (!slotName.isEmpty())
        name.clear();
}

// Takes an array of two spectra, dark first and reference second. Each pixel becomes (raw - dark)
// / (reference - dark), then all are stretched to their own range: ratios 0.2, 0.6 and 1.0 become
// 0, 0.5 and 1.
void CSpectrum::Normalize(CSpectrum *pair)
{
    if (!pair)
        return;
    CSpectrum *dark = &pair[0];
    CSpectrum *reference = &pair[1];
    CLockGuard darkGuard(dark);
    CLockGuard referenceGuard(reference);
    CLockGuard guard(this);

    const unsigned int *r = raw.Values();
    const unsigned int *d = dark->raw.Values();
    const unsigned int *ref = reference->raw.Values();
    drawnFlat = false;
    float *out = normalized.Values();
    const int n = m_pixelCount;
    for (int i = 0; i < n; ++i) {
        // Equal dark and reference values would divide by zero, so such a pixel gets the middle
        // value.
        if (ref[i] == d[i]) {
            out[i] = 0.5f;
        } else {
            // Differences are taken as signed 32-bit values.
            const auto num = static_cast<qint32>(r[i] - d[i]);
            // The unsigned difference wraps and the cast brings the sign back: raw 90, dark 100
            // and reference 300 give -10 / 200 = -0.05.
            const auto den = static_cast<qint32>(ref[i] - d[i]);
            out[i] = static_cast<float>(static_cast<double>(num) / static_cast<double>(den));
        }
    }

    // Same search as the container's: from 20000 and 0, strict comparisons.
    float minimum = 20000.0f;
    // Starting from 0 matters when all ratios are negative: -0.4 and -0.2 give minimum -0.4 and
    // maximum 0, so they become 0 and 0.5 and none reaches 1.
    float maximum = 0.0f;
    for (int i = 0; i < n; ++i) {
        if (minimum > out[i])
            minimum = out[i];
        if (out[i] > maximum)
            maximum = out[i];
    }
    const float span = maximum - minimum;
    for (int i = 0; i < n; ++i)
        out[i] = span == 0.0f ? 0.5f : (out[i] - minimum) / span;

    normalized.SetDirty();
    normalized.GetMinMax(nullptr, nullptr);
}

// Entries stay in the map with material -1, which GetResult reports as no result; their score and
// name are left as they were.
void CSpectrum::ClearResults()
{
    CLockGuard guard(this);
    for (auto it = results.begin(); it != results.end(); ++it)
        it->materialId = -1;
}

void CSpectrum::ZeroScreenPoints()
{
    std::memset(screenX, 0, sizeof(screenX));
    std::memset(screenY, 0, sizeof(screenY));
}

// Runs over the list twice, first for the common pixel count, then for the sums. Null and
// invisible entries are skipped. The raw mean is cut to a whole number, so 3 and 4 give 3; the
// normalized mean keeps its fraction.
template<typename It>
void CSpectrum::AverageOf(It begin, It end)
{
    filePath.clear();
    ZeroScreenPoints();
    {
        CLockGuard guard(this);
        drawnFlat = false;
        normalized.Fill(0.0f);
        raw.Fill(0);
    }
    ClearResults();

    // The mean covers the pixels every visible spectrum has: a short one has
    // no values beyond its count to take part with.
    int n = 0;
    for (It it = begin; it != end; ++it) {
        CSpectrum *s = *it;
        if (!s || !s->visible || s == this)
            continue;
        CLockGuard guard(s);
        n = n == 0 ? s->PixelCount() : qMin(n, s->PixelCount());
    }
    if (n > 0) {
        CLockGuard guard(this);
        SetPixelCount(n);
    }
    n = m_pixelCount;

    // Sums are kept apart from the spectrum's own values, so that the target,
    // when it is listed and visible, counts as one spectrum of zeros wherever
    // it stands in the list. Only the spectrum being added is locked.
    quint32 rawSum[kMaxPixelCount] = {};
    float normSum[kMaxPixelCount] = {};
    int k = 0;
    for (It it = begin; it != end; ++it) {
        CSpectrum *s = *it;
        if (!s || !s->visible)
            continue;
        // Counted before the target is skipped, so that it adds to the divisor: the target and one
        // other spectrum with raw 100 give 50.
        ++k;
        if (s == this)
            continue;
        CLockGuard guard(s);
        for (int i = 0; i < n; ++i) {
            rawSum[i] += s->raw.Values()[i];
            normSum[i] += s->normalized.Values()[i];
        }
    }
    // With no visible spectrum in the list the zeros filled in at the start remain, and nothing is
    // divided by 0.
    if (k > 0) {
        CLockGuard guard(this);
        for (int i = 0; i < n; ++i) {
            raw.Values()[i] = static_cast<unsigned int>(
                std::trunc(static_cast<double>(rawSum[i]) / static_cast<double>(k)));
            normalized.Values()[i] = normSum[i] / static_cast<float>(k);
        }
    }
    raw.SetDirty();
    normalized.SetDirty();
}

void CSpectrum::SetAverageOf(const QList<CSpectrum *> &list)
{
    AverageOf(list.cbegin(), list.cend());
}

void CSpectrum::SetAverageOf(const std::list<CSpectrum *> &list)
{
    AverageOf(list.cbegin(), list.cend());
}

void CSpectrum::ResetEnvelope()
{
    CLockGuard guard(this);
    for (int i = 0; i < m_pixelCount; ++i) {
        minRaw.Values()[i] = 4096;
        maxRaw.Values()[i] = 0;
        minNormalized.Values()[i] = 1.0f;
        maxNormalized.Values()[i] = 0.0f;
    }
}

// ResetEnvelope sets the minimum high and the maximum low, so the first raw value after it, say
// 700, becomes both.
void CSpectrum::UpdateEnvelope()
{
    CLockGuard guard(this);
    for (int i = 0; i < m_pixelCount; ++i) {
        const unsigned int r = raw.Values()[i];
        const float v = normalized.Values()[i];
        minRaw.Values()[i] = qMin(minRaw.Values()[i], r);
        maxRaw.Values()[i] = qMax(maxRaw.Values()[i], r);
        minNormalized.Values()[i] = qMin(minNormalized.Values()[i], v);
        maxNormalized.Values()[i] = qMax(maxNormalized.Values()[i], v);
    }
}

// Stores the raw values in the ring, then sums the squared differences of neighbouring rows per
// pixel. With a ring of zeros and one pixel of raw 10, a spectrum in row 0 touches one difference
// and gives 100 / 100 = 1; in row 5 it touches two and gives 2.
unsigned int CSpectrum::ScanVariation()
{
    CLockGuard guard(this);
    QMutexLocker ringGuard(&g_ringMutex);
    const int n = m_pixelCount;
    const int row = g_ringNext;
    for (int j = 0; j < n; ++j)
        g_ring[row][j] = raw.Values()[j];

    // Rows are compared in storage order, not in time order. Squares and
    // sums are formed in 64 bits; the result saturates instead of wrapping.
    quint64 result = 0;
    for (int j = 0; j < n; ++j) {
        quint64 s = 0;
        for (int k = 1; k < kRingRows; ++k) {
            const auto diff =
                static_cast<qint64>(static_cast<qint32>(g_ring[k][j] - g_ring[k - 1][j]));
            s += static_cast<quint64>(diff * diff);
        }
        // Integer division per pixel, before adding: a pixel sum of 99 adds nothing and 199 adds
        // 1.
        result += s / 100;
    }
    g_ringNext = row + 1 < kRingRows ? row + 1 : 0;
    return result > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<unsigned int>(result);
}

void CSpectrum::ResetScanVariation()
{
    QMutexLocker ringGuard(&g_ringMutex);
    std::memset(g_ring, 0, sizeof(g_ring));
    g_ringNext = 0;
}

// Measures how far each inner pixel rises above the mean of its two neighbours; dips add nothing.
// Values 0, 0.25, 0 give sqrt(0.25) * 1000 = 500. Fewer than three pixels give 0. The result is
// stored in quality, replacing what Quality left there.
double CSpectrum::Noise()
{
    CLockGuard guard(this);
    quality = 0.0;
    const int n = m_pixelCount;
    const float *v = normalized.Values();
    double sum = 0.0;
    if (n >= 3) {
        for (int i = 1; i <= n - 2; ++i) {
            const double b =
                static_cast<double>(v[i])
                - (static_cast<double>(v[i - 1]) + static_cast<double>(v[i + 1])) / 2.0;
            if (b >= 0.0)
                sum += std::sqrt(b);
        }
        sum *= 1000.0;
    }
    quality = std::round(sum); // halves away from zero
    return quality;
}

double CSpectrum::Quality(bool recompute)
{
    CLockGuard guard(this);
    if (!recompute)
        return quality;
    quality = 0.0;
    const double noise = Noise();
    // Noise 500 gives 3596 * 100 / 4096 = 87.8, rounded to 88; noise of 4096 or more gives 0.
    quality = std::round(qMax(0.0, 4096.0 - noise) * 100.0 / 4096.0);
    return quality;
}

int CSpectrum::ComputeMeanOffset(CSpectrum *pair)
{
    CLockGuard guard(this);
    meanOffset = 0;
    const int n = m_pixelCount;
    // Three pixels at each end are left out, so at least 7 are needed to keep the divisor n - 6
    // above 0. With 32 pixels, 3 to 28 are summed and divided by 26.
    if (!pair || n < 7)
        return meanOffset;
    const unsigned int *ref = pair[1].raw.Values();
    // 32-bit arithmetic taken as signed; built unsigned so that a wrap is
    // defined.
    quint32 sum = 0;
    for (int i = 3; i <= n - 4; ++i)
        sum += raw.Values()[i] - ref[i];
    // The cast must come before the division, or a negative sum would be divided as a huge
    // unsigned number. The quotient is cut towards zero: -51 / 26 gives -1.
    meanOffset = static_cast<qint32>(sum) / (n - 6);
    return meanOffset;
}

int CSpectrum::MeanOffset(bool recompute, CSpectrum *pair)
{
    CLockGuard guard(this);
    if (recompute) {
        meanOffset = 0;
        if (pair)
            ComputeMeanOffset(pair);
    }
    return meanOffset;
}

// When it returns false the outputs are left untouched; an output that is not wanted may be null.
// constFind is used so that a lookup adds no entry.
bool CSpectrum::GetResult(int index, int *materialId, int *score, QString *resultName) const
{
    const auto it = results.constFind(index);
    if (it == results.constEnd() || it->materialId == -1)
        return false;
    if (materialId)
        *materialId = it->materialId;
    if (score)
        *score = it->score;
    if (resultName)
        *resultName = it->name;
    return true;
}

void CSpectrum::SetResult(int index, int materialId, int score, const QString &resultName)
{
    // The index operator creates the entry when it is absent, so this both adds and replaces.
    CSpectrumResult &entry = results[index];
    entry.materialId = materialId;
    entry.score = score;
    entry.name = resultName;
}

void CSpectrum::Clear(int rawValue, float normalizedValue)
{
    DropFile();
    ZeroScreenPoints();
    CLockGuard guard(this);
    drawnFlat = false;
    normalized.Fill(normalizedValue);
    raw.Fill(static_cast<unsigned int>(rawValue));
}

void CSpectrum::SetAllNormalized(float value)
{
    CLockGuard guard(this);
    normalized.Fill(value);
}

double CSpectrum::RawRangePercent(unsigned int fullScale)
{
    if (fullScale == 0)
        return 0.0;
    unsigned int minimum = 0;
    unsigned int maximum = 0;
    raw.GetMinMax(&minimum, &maximum);
    const double percent = (static_cast<double>(maximum) - static_cast<double>(minimum)) * 100.0
                           / static_cast<double>(fullScale);
    // Ranges under one percent are reported as 0: with full scale 4096, a range of 40 is 0.98 and
    // becomes 0, while 512 gives 12.5.
    return percent < 1.0 ? 0.0 : percent;
}

// Writes the prefix, directly followed by the index of the smallest raw value, then the normalized
// values. A tab follows each number, the last one too, and no line end is added.
QString CSpectrum::ToTextLine(const QString &prefix)
{
    CLockGuard guard(this);
    int indexMin = -1;
    int indexMax = -1;
    raw.GetMinMaxIndex(&indexMin, &indexMax);
    QString line = prefix;
    line += QString::number(indexMin);
    line += QLatin1Char('\t');
    for (int i = 0; i < m_pixelCount; ++i) {
        line += QLatin1String(FormatNumberC(static_cast<double>(normalized.Values()[i]), 'g', 6));
        line += QLatin1Char('\t');
    }
    return line;
}
