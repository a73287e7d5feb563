#pragma once

#include "identification/network.h"

#include <QString>
#include <QVector>
#include <vector>

class CMaterialDetector;
class CSpectrum;

// Pixels a material's absorption minimum may lie on; numbered from 1, both
// bounds inclusive.
struct CPixelRange
{
    int materialId = 0;
    int first = 0;
    int last = 0;
};

// Feed-forward network with two clipped-tanh hidden layers of as many
// neurons as outputs and a linear output layer; each output becomes a score
// of 0..100 percent. Sized by Resize, filled from a net data file.
//
// Net data file (text, "." decimals, one entry per line, lines of any
// length, tokens separated by blanks or tabs):
//   1 header line (ignored)
//   O lines "first last": pixel range for output i, taken for the material
//     output i maps to when the file is read
//   I lines "offset scale" for the inputs, O lines "offset scale" for the
//     outputs
//   per neuron of the first hidden layer: bias, then the weights of inputs
//     I-1 down to 0; the same for the second hidden layer and the output
//     layer over the previous layer's neurons O-1 down to 0
// A complete file has 1 + 2O + I + O(1 + I) + 2O(1 + O) lines; lines after
// those are ignored.
class CSimpleMLP final : public CNetwork
{
public:
    // Largest input or output count Resize accepts.
    static constexpr int kMaxNeurons = 4096;

    CSimpleMLP();
    CSimpleMLP(int inputs, int outputs);
    ~CSimpleMLP();
    CSimpleMLP(const CSimpleMLP &) = delete;
    CSimpleMLP &operator=(const CSimpleMLP &) = delete;

    // Zero-filled layers and scalings for the given counts (1..4096 each);
    // false, with nothing changed, for other counts.
    bool Resize(int inputs, int outputs);
    // Reads a net data file. False when the network is not sized, the path
    // is not a readable regular file or the content is not a complete net
    // data file; on a content error the weights are zero again and the file's
    // ranges are not kept.
    bool LoadDataFile(const QString &path);
    // The same for the file's bytes.
    bool LoadData(const char *data, qint64 size);
    // Number of lines a complete net data file has for these counts.
    static qint64 DataFileLineCount(int inputs, int outputs);

    // Scores the spectrum and ranks the outputs, under the detector's lock
    // and this network's (taken in that order). With the detector's rank
    // limits L, writes the first min(ranks, |L|) positive results into the
    // spectrum's result entries and into ids and scores (arrays of at least
    // ranks entries), and returns whether the scores pass the limits. False
    // and nothing written when the network is not sized, the spectrum is
    // missing or holds fewer pixels than the network has inputs, or ranks is
    // below 2.
    bool Evaluate(CMaterialDetector *detector, CSpectrum *spectrum, int ranks, int *ids,
                  int *scores);
    // True when pixelIndex (from 0) lies in one of the material's ranges.
    bool IsPixelInRange(int pixelIndex, int materialId);
    void AddPixelRange(int materialId, int first, int last);

    // The forward pass alone: scores (Outputs() entries) for the first
    // Inputs() values. Takes no lock: the caller holds it or is the only
    // user of the network.
    void ComputeScores(const float *values, int *scores);

    // -1 below -10, +1 above 10, else tanh with the exponential in single
    // precision.
    static float ClampedTanh(float x);

    bool IsReady() const { return m_ready; }
    int Inputs() const { return m_inputs; }
    int Outputs() const { return m_outputs; }
    // layer 0, 1 or 2 (first hidden, second hidden, output); index 0 is the
    // bias, index k + 1 the weight of input (or previous neuron) k.
    float Weight(int layer, int neuron, int index) const;
    float InputOffset(int i) const { return m_params[m_inOffset + i]; }
    float InputScale(int i) const { return m_params[m_inScale + i]; }
    float OutputOffset(int j) const { return m_params[m_outOffset + j]; }
    float OutputScale(int j) const { return m_params[m_outScale + j]; }
    const QVector<CPixelRange> &PixelRanges() const { return m_ranges; }

    QString name;

private:
    friend class CMaterialDetector;

    // The two operations above for callers that hold the detector's lock
    // and then this network's.
    bool EvaluateLocked(CMaterialDetector *detector, CSpectrum *spectrum, int ranks, int *ids,
                        int *scores);
    bool IsPixelInRangeLocked(int pixelIndex, int materialId) const;

    float &WeightRef(int layer, int neuron, int index);
    template<typename Lines>
    bool ParseLines(Lines &lines);

    bool m_ready = false;
    int m_inputs = 0;
    int m_outputs = 0;
    // All parameters in one block. Layers are stored transposed, one row
    // per input (row 0 the biases) holding the weights of every neuron, so
    // the forward pass runs over contiguous rows.
    std::vector<float> m_params;
    size_t m_layer[3] = {0, 0, 0};
    size_t m_inOffset = 0;
    size_t m_inScale = 0;
    size_t m_outOffset = 0;
    size_t m_outScale = 0;
    // Working vectors of the forward pass, sized with the network so that
    // scoring a spectrum allocates nothing.
    std::vector<double> m_sum;
    std::vector<float> m_work;
    std::vector<int> m_scores;
    QVector<CPixelRange> m_ranges;
};
