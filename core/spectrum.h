#pragma once

#include "core/lock.h"
#include "core/valuecontainer.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <list>

class QWidget;

// Largest pixel count of a spectrum; every per-pixel array has this room.
constexpr int kMaxPixelCount = 32;
// A pixel count from a file or the device that a spectrum can hold.
constexpr bool ValidPixelCount(int n)
{
    return n >= 1 && n <= kMaxPixelCount;
}
// Points of the screen polyline kept per spectrum.
constexpr int kScreenPointCount = 50;

using CRawValues = CValueContainerT<unsigned int, kMaxPixelCount>;
using CNormValues = CValueContainerT<float, kMaxPixelCount>;

// One detection result. Material id -1 marks an empty entry. The network
// detector stores the material id, the reference-spectrum detector the place
// number 1..3 in the same field.
struct CSpectrumResult
{
    int materialId = -1;
    int score = 0; // percent
    QString name;
};

// One spectrum of at most 32 pixels: raw detector sums, normalised values
// (0..1), their per-pixel envelopes, display attributes, the screen polyline
// of the last drawing and the detection results.
//
// The public fields are set directly by the owners. Most operations take the
// spectrum's own recursive lock; GetResult, SetResult, IsEmpty,
// SetPixelCount and RawRangePercent do not (their callers hold the lock or
// use the spectrum on one thread).
//
// A pair is a pointer to two consecutive spectra: the dark spectrum, then the
// reference spectrum.
class CSpectrum : public CLock
{
public:
    // pixelCount 1..32 (callers guarantee it; anything else is taken as 32).
    explicit CSpectrum(int pixelCount = kMaxPixelCount);
    virtual ~CSpectrum();

    QColor color;                        // invalid until the list hands one out
    float lineWidth = 2.0f;              // normal 2.0, highlighted 3.0
    double quality = 0.0;                // last Noise() or Quality() result
    int meanOffset = 0;                  // last ComputeMeanOffset() result
    bool foreground = false;             // drawn last, on top
    bool visible = true;                 // drawn, highlighted, averaged, hit-tested
    bool outOfRange = false;             // detector mark: minimum pixel outside ranges
    bool uncertain = false;              // detector mark: rank-limit test failed
    bool freeze = false;                 // envelope and scan variation are kept up
    // The light check rejected the values: normalised they are drawn at 0.5,
    // but held as they are. Goes with every new set of values.
    bool drawnFlat = false;
    QString name;                        // shown name
    QString slotName;                    // "SPC_<n>" for slot spectra, else empty
    QString filePath;                    // ".SPC" file last read or written
    QWidget *slotButton = nullptr;       // the slot's button, not owned
    int penStyle = 1;                    // Qt::PenStyle, 1 = solid line
    int screenX[kScreenPointCount] = {}; // written by the spectrum view
    int screenY[kScreenPointCount] = {};
    CRawValues minRaw; // envelopes
    CRawValues maxRaw;
    CNormValues minNormalized;
    CNormValues maxNormalized;
    CRawValues raw;         // summed detector values
    CNormValues normalized; // normalised values
    QMap<int, CSpectrumResult> results;

    // The pixel count changes only through SetPixelCount, which keeps all
    // six containers in step with it.
    int PixelCount() const { return m_pixelCount; }
    // 1 <= n <= 32: sets the count of the spectrum and its containers;
    // anything else is ignored. No lock.
    void SetPixelCount(int n);

    // raw: every raw value is 0; otherwise every normalised value is 0 or
    // 0.5. No lock.
    bool IsEmpty(bool raw);

    // Copies the pixel count, values, envelopes and the freeze and flat
    // flags (and the name unless keepName); colour, width, results and
    // polyline stay.
    // The copy is no file: the file path goes, and a slot's name with it
    // (see DropFile). Locks the source, then this spectrum.
    void CopyFrom(CSpectrum *source, bool keepName);
    // Normalises the raw values against a dark/reference pair and rescales
    // the result to 0..1. Locks dark, reference, then this spectrum.
    void Normalize(CSpectrum *pair);
    // Every result entry gets material id -1; none is removed.
    void ClearResults();
    // Mean of the visible spectra of the list (only one locked at a time),
    // over the pixels they all have: the pixel count becomes the smallest.
    void SetAverageOf(const QList<CSpectrum *> &list);
    void SetAverageOf(const std::list<CSpectrum *> &list);
    // Envelope back to minimum raw 4096, maximum raw 0, minimum normalised
    // 1.0, maximum normalised 0.0.
    void ResetEnvelope();
    // Widens the envelope by the current values.
    void UpdateEnvelope();
    // Squared differences of the raw values over a process-wide ring of the
    // last 100 spectra; see ResetScanVariation.
    unsigned int ScanVariation();
    // Rough noise figure from the normalised curve's upward kinks; stored in
    // quality.
    double Noise();
    // Without recompute the stored quality figure; with recompute 100 for a
    // smooth curve down to 0 for a noise figure of 4096 or more.
    double Quality(bool recompute);
    // Mean difference to the reference spectrum over pixels 3..n-4; stored in
    // meanOffset. The pair is read without its lock.
    int ComputeMeanOffset(CSpectrum *pair);
    int MeanOffset(bool recompute, CSpectrum *pair);
    // No lock. False when the entry does not exist or is empty; any of the
    // out pointers may be null.
    bool GetResult(int index, int *materialId, int *score, QString *resultName) const;
    // No lock. Creates or replaces the entry.
    void SetResult(int index, int materialId, int score, const QString &resultName);
    // File path (and a slot's name, see DropFile) empty, polyline zeroed,
    // all values set to the two given.
    void Clear(int rawValue, float normalizedValue);
    void SetAllNormalized(float value);
    // (largest raw - smallest raw) * 100 / fullScale; below 1 gives 0, and so
    // does a full scale of 0. No lock.
    double RawRangePercent(unsigned int fullScale);
    // One line of the spectrum matrix file: prefix, index of the smallest raw
    // value, a tab, then each normalised value ("%g" style, '.' decimal
    // point) followed by a tab. No line end.
    QString ToTextLine(const QString &prefix);

    // Empties the process-wide scan-variation ring; for tests.
    static void ResetScanVariation();

    // The values no longer are those of the file last read or written. A
    // slot shows the name of the file it holds: a slot filled from
    // elsewhere (the live spectrum, a run) shows no name, so that it is not
    // taken for that file and saved over it.
    void DropFile();

private:
    template<typename It>
    void AverageOf(It begin, It end);
    void ZeroScreenPoints();

    int m_pixelCount;
};
