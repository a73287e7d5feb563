/*
 * Turns the outcome of one evaluation into label texts, a short result and a ranking, and builds a
 * slot button's texts from them. Accepted or Rejected sets the result, while Figures and Quality
 * add labels of their own. Quiet mode suppresses the labels, yet Accepted still fills result and
 * ranking. The ranking is appended to and never cleared, so each evaluation needs a fresh
 * CEvaluationText.
 */
#include "app/evaluationtext.h"

#include "app/signalcheck.h"
#include "core/spectrum.h"

namespace {

const QString kNothing = QStringLiteral("---");
// Empty but not null: a label written empty differs from one not written.
const QString kEmpty = QStringLiteral("");

} // namespace

CEvaluationText::CEvaluationText(bool quiet, const QString &separator)
    : m_quiet(quiet), m_separator(separator)
{
    if (!quiet)
        m_labels.reserve(12);
}

void CEvaluationText::Set(int id, const QString &text)
{
    if (m_quiet)
        return;
    // Overwriting in place keeps one entry per id, so callers may write a default first and
    // replace it later, as Accepted does with label 8.
    for (SLabelText &label : m_labels) {
        if (label.id == id) {
            label.text = text;
            return;
        }
    }
    m_labels.append(SLabelText{id, text});
}

QString CEvaluationText::Label(int id) const
{
    for (const SLabelText &label : m_labels) {
        if (label.id == id)
            return label.text;
    }
    return QString();
}

void CEvaluationText::Accepted(const CSpectrum &spectrum, const QString *found,
                               bool minPixelMark, bool touchLayout, int minimumPixel)
{
    Set(6, kEmpty);
    Set(8, kEmpty);
    int topScore = 0;
    // Built in place: this runs for every measured spectrum.
    QString names;
    QString scores;
    names.reserve(64);
    scores.reserve(16);
    m_rank.reserve(80);
    for (int i = 0; i < 3; ++i) {
        int score = 0;
        QString name;
        // A missing entry is skipped without ending the loop. If entry 0 is missing, topScore
        // stays 0.
        if (!spectrum.GetResult(i, nullptr, &score, &name))
            continue;
        if (i == 0)
            topScore = score;
        const QString number = QString::number(score);
        m_rank += name;
        m_rank += QLatin1String(": ");
        m_rank += number;
        m_rank += QLatin1Char('\n');
        names += name;
        names += QLatin1String(":\n");
        scores += number;
        scores += QLatin1String("%\n");
    }
    Set(2, names);
    Set(3, scores);
    Set(7, kEmpty);
    Set(1, found ? *found : kNothing);
    if (found) {
        // With score 87, name PET and a line break as separator, the touch layout gets 87% above
        // PET.
        m_result = touchLayout ? QString::number(topScore) + QLatin1Char('%') + m_separator + *found
                               : *found;
    } else {
        if (minPixelMark) {
            Set(8, QStringLiteral("Min-Pxl"));
            m_result = QStringLiteral("MPxl");
        }
        // On other layouts the result stays empty, and CSlotInfoText::Build puts the dashes in
        // when handed an empty text.
        if (touchLayout && m_result.isEmpty())
            m_result = kNothing;
    }
    // The index counts from 0, the shown pixel from 1.
    Set(4, QString::number(minimumPixel + 1));
}

void CEvaluationText::Rejected(int code, bool calibrating)
{
    Set(1, kNothing);
    // Low intensity is reported even during a calibration and, unlike the two codes below, sets
    // the result in quiet mode too.
    if (code == CSignalCheck::LowIntensity) {
        Set(1, kEmpty);
        Set(7, QStringLiteral("Low NIR-Intensity"));
        m_result = QStringLiteral("Low!");
        Set(2, kEmpty);
        Set(3, kEmpty);
    } else if ((code == CSignalCheck::NoLightDifference || code == CSignalCheck::Overflow)
               && !calibrating) {
        Set(1, kEmpty);
        Set(2, kEmpty);
        Set(3, kEmpty);
        // Said only where the labels say it too.
        if (!m_quiet) {
            if (code == CSignalCheck::Overflow) {
                Set(7, QStringLiteral("Light Overflow!"));
                m_result = QStringLiteral("Hi!");
            } else {
                m_result = QStringLiteral("-");
            }
        }
    } else {
        // Also reached by the two light codes during a calibration: label 1 keeps its dashes and
        // the result stays as it was.
        Set(2, kEmpty);
        Set(3, kEmpty);
    }
    // An empty result gets no separator, so that it still tests as empty in CSlotInfoText::Build.
    if (!m_result.isEmpty())
        m_result += m_separator;
    Set(8, kEmpty);
}

void CEvaluationText::Figures(int percent, qint64 lightDifference)
{
    Set(5, QString::number(percent) + QLatin1Char('%'));
    Set(17, QString::number(lightDifference));
}

void CEvaluationText::Quality(double quality, bool spectrumMode, int scanVariation)
{
    // Six significant digits: 98.76543 with a variation of 3 reads 98.7654% [3] in spectrum mode.
    QString text = QString::number(quality, 'g', 6) + QLatin1Char('%');
    if (spectrumMode)
        text += QStringLiteral(" [") + QString::number(scanVariation) + QLatin1Char(']');
    Set(15, text);
}

QString CSlotInfoText::NameText(const QString &name, bool touchLayout)
{
    if (!touchLayout || name.size() <= 5)
        return name;
    // Characters after the tenth are dropped: Polypropylen becomes Polyp above ropyl.
    return name.left(5) + QLatin1Char('\n') + name.mid(5, 5);
}

SSlotInfo CSlotInfoText::Build(const CSpectrum &spectrum, const QString &defText,
                               bool touchLayout, bool normalisedView, int minimumPixel,
                               double percent, const QString &resultText,
                               const QString &rankText)
{
    SSlotInfo info;
    const int shownPixel = minimumPixel + 1;
    // Each ranking entry from Accepted ends with a line break, which puts the figures on a line of
    // their own.
    info.toolTip =
        rankText + QString::asprintf("MPxl: %u  NIR: %.0f%%", unsigned(shownPixel), percent);
    const QString result = resultText.isEmpty() ? QStringLiteral("---") : resultText;
    // The brackets tell a pixel number from a percentage: index 41 shows as [42].
    const QString value = normalisedView
                              ? QLatin1Char('[') + QString::number(shownPixel) + QLatin1Char(']')
                              : QString::number(percent, 'f', 0);
    const QString tab(QLatin1Char('\t'));
    info.rawInfo = defText + tab + NameText(spectrum.name, touchLayout) + tab + value;
    QString score;
    int topScore = 0;
    // Only a result of exactly "Low!" hides the score; the evaluation hands
    // over "Low!" with its separator.
    if (spectrum.GetResult(0, nullptr, &topScore, nullptr) && result != QLatin1String("Low!"))
        score = QString::number(topScore) + QStringLiteral("% ");
    // Three fields parted by tabs: slot 4, score 87, result PET and 63 percent give 4, 87% PET and
    // 63.
    info.netInfo = defText + tab + score + result + tab + value;
    return info;
}
