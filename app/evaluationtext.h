#pragma once

#include <QString>
#include <QVector>

class CSpectrum;

// One info label an evaluation writes.
struct SLabelText
{
    int id = 0;
    QString text;
};

// Texts one evaluation of a measured spectrum leaves behind: the info
// labels it writes (none when quiet; a label written twice keeps its place
// and its last text), the result text and the ranking that go to the
// spectrum's slot button.
class CEvaluationText
{
public:
    // separator: put between score and name on the touch layout and after
    // the result text of a rejected spectrum.
    CEvaluationText(bool quiet, const QString &separator);

    // Accepted spectrum, after identification. The ranking comes from the
    // spectrum's result entries 0..2; found is the identified material's
    // name, null when nothing was identified. minPixelMark: nothing was
    // identified because the absorption minimum lies outside the pixel
    // ranges. touchLayout: the device's own layout (score and name).
    // minimumPixel: index of the smallest normalised value, from 0.
    void Accepted(const CSpectrum &spectrum, const QString *found, bool minPixelMark,
                  bool touchLayout, int minimumPixel);
    // Rejected spectrum (code of the light check; 0 for good light without
    // a raw range). While a calibration runs, codes 2 and 3 say nothing.
    void Rejected(int code, bool calibrating);
    // Raw range percent and light difference, shown for every spectrum.
    void Figures(int percent, qint64 lightDifference);
    // Quality figure; in spectrum mode with the scan variation.
    void Quality(double quality, bool spectrumMode, int scanVariation);

    const QVector<SLabelText> &Labels() const { return m_labels; }
    // Text of a label written here; null when it was not written.
    QString Label(int id) const;
    const QString &ResultText() const { return m_result; }
    const QString &RankText() const { return m_rank; }

private:
    void Set(int id, const QString &text);

    bool m_quiet;
    QString m_separator;
    QVector<SLabelText> m_labels;
    QString m_result;
    QString m_rank;
};

// The info texts of a spectrum's slot button.
struct SSlotInfo
{
    QString rawInfo; // slot number, name and raw figure
    QString netInfo; // slot number, score and result
    QString toolTip; // ranking and figures, for the desktop layouts
};

class CSlotInfoText
{
public:
    // Name as the button shows it; the touch layout fits it into two lines
    // of five characters.
    static QString NameText(const QString &name, bool touchLayout);
    // defText: the button's own caption; minimumPixel from 0; percent: raw
    // range percent; normalisedView: the view shows normalised values.
    static SSlotInfo Build(const CSpectrum &spectrum, const QString &defText, bool touchLayout,
                           bool normalisedView, int minimumPixel, double percent,
                           const QString &resultText, const QString &rankText);
};
