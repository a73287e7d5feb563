#include "identification/plsdetector.h"

#include "core/settingskeys.h"
#include "core/spectrum.h"
#include "core/spectrumfile.h"
#include "core/veskconf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

const QString CPlsDetector::kAllSamples = QStringLiteral("ALL SAMPLES");

namespace {

// The pieces a ".SPC" reader takes as lines (fgets with a 500-byte buffer).
constexpr qint64 kLineBuffer = 500;

// Sum of squared differences in double precision, pixel after pixel in
// index order. The sample comes already widened to double (once per
// detection); the reference is widened two pixels at a time, but the sum
// runs strictly in order, so the result is the same to the last bit as the
// plain loop's. Score and Detect both use it.
template<int n>
inline double SquaredDistance(const double *sample, const float *reference)
{
    double d = 0.0;
#if defined(__SSE2__)
    static_assert(n % 4 == 0, "four pixels per step");
    for (int i = 0; i < n; i += 4) {
        const __m128 r4 = _mm_loadu_ps(reference + i);
        const __m128d lo = _mm_sub_pd(_mm_loadu_pd(sample + i), _mm_cvtps_pd(r4));
        const __m128d hi =
            _mm_sub_pd(_mm_loadu_pd(sample + i + 2), _mm_cvtps_pd(_mm_movehl_ps(r4, r4)));
        const __m128d lo2 = _mm_mul_pd(lo, lo);
        const __m128d hi2 = _mm_mul_pd(hi, hi);
        d += _mm_cvtsd_f64(lo2);
        d += _mm_cvtsd_f64(_mm_unpackhi_pd(lo2, lo2));
        d += _mm_cvtsd_f64(hi2);
        d += _mm_cvtsd_f64(_mm_unpackhi_pd(hi2, hi2));
    }
#else
    for (int i = 0; i < n; ++i) {
        const double x = sample[i] - double(reference[i]);
        d += x * x;
    }
#endif
    return d;
}

template<int n>
inline double ScoreOf(const double *sample, const float *reference)
{
    if (reference[n - 1] == 0.0f)
        return 0.0;
    const double score = 100.0 - 100.0 * SquaredDistance<n>(sample, reference);
    return score < 0.0 ? 0.0 : score;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A spectrum text file gives at least lines pieces, each starting with the
// raw value. Anything else (an empty or short file, binary data, prose) is
// not taken as a reference, even though the reader would fill it with
// zeros.
bool LooksLikeSpectrum(const QString &path, int lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char buffer[kLineBuffer];
    for (int line = 0; line < lines; ++line) {
        const qint64 length = file.readLine(buffer, kLineBuffer);
        if (length <= 0)
            return false;
        qint64 i = 0;
        while (i < length && (buffer[i] == ' ' || buffer[i] == '\t'))
            ++i;
        if (i < length && (buffer[i] == '+' || buffer[i] == '-'))
            ++i;
        if (i >= length || !IsDigit(buffer[i]))
            return false;
    }
    return true;
}

QString WithoutExtension(const QString &fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

int Clamp100(int value)
{
    return std::min(100, std::max(0, value));
}

} // namespace

CPlsDetector::CPlsDetector(CStorageProvider *settings)
    : CMaterialDetectorBase(settings)
{}

CPlsDetector::~CPlsDetector() = default;

bool CPlsDetector::Load(const QString &file, const QString &folder)
{
    Q_UNUSED(file);
    Q_UNUSED(folder);
    return true;
}

int CPlsDetector::StepHitQuality(bool up)
{
    CLockGuard guard(this);
    hitQuality = Clamp100(hitQuality + (up ? 1 : -1));
    return hitQuality;
}

int CPlsDetector::StepHitDifference(bool up)
{
    CLockGuard guard(this);
    hitDifference = Clamp100(hitDifference + (up ? 1 : -1));
    return hitDifference;
}

double CPlsDetector::Score(const float *sample, const float *reference) const
{
    double wide[kLength];
    std::copy(sample, sample + kLength, wide);
    return ScoreOf<kLength>(wide, reference);
}

void CPlsDetector::ClearReferences()
{
    CLockGuard guard(this);
    m_rowOf.clear();
    m_names.clear();
    m_rows.clear();
    m_sorted = true;
}

void CPlsDetector::ClearGroup()
{
    CLockGuard guard(this);
    m_samples.clear();
    ClearReferences();
}

void CPlsDetector::AddRow(const QString &name, const float *values)
{
    const size_t n = size_t(kLength);
    auto it = m_rowOf.find(name);
    if (it != m_rowOf.end()) {
        std::copy(values, values + n, m_rows.begin() + ptrdiff_t(size_t(it.value()) * n));
        return;
    }
    // Files arrive sorted ignoring case; rows stay sorted while names only grow.
    if (!m_names.isEmpty() && !(m_names.constLast() < name))
        m_sorted = false;
    m_rowOf.insert(name, m_names.size());
    m_names.append(name);
    m_rows.insert(m_rows.end(), values, values + n);
}

void CPlsDetector::SortRows()
{
    const size_t n = size_t(kLength);
    std::vector<float> rows(m_rows.size());
    QVector<QString> names;
    names.reserve(m_names.size());
    int next = 0;
    for (auto it = m_rowOf.begin(); it != m_rowOf.end(); ++it, ++next) {
        const float *from = m_rows.data() + size_t(it.value()) * n;
        std::copy(from, from + n, rows.data() + size_t(next) * n);
        names.append(it.key());
        it.value() = next;
    }
    m_rows.swap(rows);
    m_names.swap(names);
    m_sorted = true;
}

void CPlsDetector::AddReference(CSpectrum *spectrum)
{
    CLockGuard guard(this);
    if (!spectrum || spectrum->PixelCount() != kLength)
        return;
    AddRow(spectrum->name, spectrum->normalized.Values());
}

int CPlsDetector::ReferenceCount()
{
    CLockGuard guard(this);
    return m_names.size();
}

QStringList CPlsDetector::ReferenceNames()
{
    CLockGuard guard(this);
    return m_rowOf.keys();
}

QVector<float> CPlsDetector::ReferenceValues(const QString &name)
{
    CLockGuard guard(this);
    const auto it = m_rowOf.constFind(name);
    if (it == m_rowOf.constEnd())
        return {};
    const float *row = m_rows.data() + size_t(it.value()) * size_t(kLength);
    return QVector<float>(row, row + kLength);
}

CMaterial *CPlsDetector::Detect(CSpectrum *spectrum)
{
    if (!spectrum)
        return nullptr;
    CLockGuard guard(this);
    spectrum->outOfRange = false;
    // The record is reused for every spectrum: places this identification
    // does not fill must not show an earlier spectrum's references.
    for (auto it = spectrum->results.begin(); it != spectrum->results.end(); ++it)
        it->materialId = -1;

    constexpr int n = kLength;
    double sample[n] = {};
    if (spectrum->PixelCount() == n) {
        const float *values = spectrum->normalized.Values();
        std::copy(values, values + n, sample);
    }

    if (!m_sorted)
        SortRows();

    // Scores are compared in single precision; ties keep the earlier name.
    float best[3] = {0.0f, 0.0f, 0.0f};
    int row[3] = {-1, -1, -1};
    const float *reference = m_rows.data();
    const int rows = m_names.size();
    for (int r = 0; r < rows; ++r, reference += n) {
        const float s = float(ScoreOf<kLength>(sample, reference));
        if (s > best[2]) {
            if (s > best[0]) {
                best[2] = best[1];
                row[2] = row[1];
                best[1] = best[0];
                row[1] = row[0];
                best[0] = s;
                row[0] = r;
            } else if (s > best[1]) {
                best[2] = best[1];
                row[2] = row[1];
                best[1] = s;
                row[1] = r;
            } else {
                best[2] = s;
                row[2] = r;
            }
        }
    }

    // Without any placed reference there is nothing to name, whatever the
    // thresholds say.
    CMaterial *result = nullptr;
    if (row[0] >= 0 && best[0] >= float(hitQuality) && best[0] >= float(hitDifference) + best[1]) {
        m_result.id = 1;
        m_result.name = m_names.at(row[0]);
        result = &m_result;
    }
    for (int k = 0; k < 3; ++k) {
        if (best[k] != 0.0f)
            spectrum->SetResult(k, k + 1, int(best[k]), m_names.at(row[k]));
    }
    return result;
}

void CPlsDetector::LoadSampleFile(const QString &path, const QString &fileName,
                                  const QString &suffix)
{
    // Regular files only: a pipe or device would block or never end.
    const QFileInfo info(path);
    if (!info.isFile() || !LooksLikeSpectrum(path, kLength))
        return;
    // A fresh record per file, so nothing of an earlier file can remain.
    CSpectrum spectrum(kLength);
    if (!ReadSpcFile(path, &spectrum) || spectrum.PixelCount() != kLength)
        return;
    spectrum.name = WithoutExtension(fileName) + suffix;
    AddReference(&spectrum);
}

void CPlsDetector::LoadFolderSamples(const QString &folder, const QString &suffix, bool clear)
{
    CLockGuard guard(this);
    if (clear)
        ClearReferences();
    // An empty path would read the working directory.
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList(
        {QStringLiteral("*.SPC"), QStringLiteral("*.spc")},
        QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : files)
        LoadSampleFile(file.absoluteFilePath(), file.fileName(), suffix);
}

void CPlsDetector::LoadListedSamples(const QString &folder, const QString &suffix, bool clear)
{
    CLockGuard guard(this);
    if (clear)
        ClearReferences();
    const QString base = folder.isEmpty() ? m_folder : folder;
    if (base.isEmpty())
        return;
    for (const QString &name : qAsConst(m_samples))
        LoadSampleFile(base + name, name, suffix);
}

bool CPlsDetector::IsValidGroupName(const QString &group, QString *message)
{
    QString why;
    if (group.isEmpty())
        why = QStringLiteral("A user group needs a name.");
    else if (group.contains(QLatin1Char('/')))
        why = QStringLiteral("A user group name must not contain \"/\".");
    if (message)
        *message = why;
    return why.isEmpty();
}

bool CPlsDetector::LoadGroup(CVeskConf *conf, const QString &group, bool clear)
{
    CLockGuard guard(this);
    if (clear)
        ClearGroup();
    if (!IsValidGroupName(group))
        return false;
    if (m_folder.isEmpty())
        return true;
    if (group == kAllSamples) {
        LoadFolderSamples(m_folder, QString(), false);
        return true;
    }
    if (!conf)
        return true;
    m_samples.append(StoredGroupSamples(conf, group));
    LoadListedSamples(m_folder, QString(), false);
    return true;
}

namespace {

QStringList GroupMembers(CVeskConf *conf, const QString &group)
{
    QStringList members;
    for (int n = 0;; ++n) {
        const QString key = UserGroupSampleKey(group, n);
        if (!conf->HasConfValue(key))
            break;
        members.append(conf->GetConfValue(key, QString()).toString());
    }
    return members;
}

} // namespace

QStringList CPlsDetector::StoredGroupSamples(CVeskConf *conf, const QString &group)
{
    CLockGuard guard(this);
    QStringList samples;
    // As LoadGroup: no folder lists nothing, and all samples are no group.
    if (!conf || !IsValidGroupName(group) || m_folder.isEmpty() || group == kAllSamples)
        return samples;
    for (const QString &name : GroupMembers(conf, group)) {
        if (!name.isEmpty())
            samples.append(name);
    }
    return samples;
}

bool CPlsDetector::SaveGroup(CVeskConf *conf, const QString &group)
{
    CLockGuard guard(this);
    if (!conf || !IsValidGroupName(group))
        return false;

    // The prefix removal ignores letter case, group names do not: the
    // members of "abc" must survive a save of "ABC".
    QStringList known;
    conf->GetStringList(QLatin1String(kListUserGroups), known, false);
    conf->GetStringList(QLatin1String(kListCurrentGroups), known, false);
    QMap<QString, QStringList> siblings;
    for (const QString &name : qAsConst(known)) {
        if (name != group && name.compare(group, Qt::CaseInsensitive) == 0 && IsValidGroupName(name)
            && !siblings.contains(name))
            siblings.insert(name, GroupMembers(conf, name));
    }

    conf->RemoveWithPrefix(QStringLiteral("pls/grp/") + group + QLatin1Char('/'));
    for (auto it = siblings.constBegin(); it != siblings.constEnd(); ++it) {
        for (int n = 0; n < it.value().size(); ++n)
            conf->SetValue(UserGroupSampleKey(it.key(), n), it.value().at(n), false);
    }
    // One write for the whole list: the backup keeps the list before the
    // edit, not a half-written one.
    for (int n = 0; n < m_samples.size(); ++n)
        conf->SetValue(UserGroupSampleKey(group, n), m_samples.at(n), false);
    return conf->Save();
}
