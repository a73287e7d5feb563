// Evaluation of measured spectra: light check, identification, info labels,
// counting of materials in runs and the map segments they paint, and the
// info texts of the spectrum slot buttons.
#include "app/mainwindow.h"

#include "app/evaluationtext.h"
#include "app/runcounter.h"
#include "app/signalcheck.h"
#include "app/slotrules.h"
#include "app/soundsink.h"
#include "dialogs/messagebox.h"
#include "ui_mainwindow.h"
#include "view/paintingcontainer.h"
#include "view/spectrumwidget.h"

#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QThread>

namespace {

// The light check reads the full scale once per process: the first value
// stays in force.
int SignalFullScale(CVeskConf &conf)
{
    static const int fullScale = conf.DisplayMaxRange();
    return fullScale;
}

int MinimumPixel(CSpectrum &spectrum)
{
    // The smallest of a curve drawn flat is its first pixel.
    if (spectrum.drawnFlat)
        return 0;
    int index = -1;
    spectrum.normalized.GetMinMaxIndex(&index, nullptr);
    return index;
}

// The slot spectra in list order. The slot list comes with the spectrum
// slots; until then they are the listed spectra that carry a slot name.
QList<CSpectrum *> SlotSpectra(CSpectrumContainer &list)
{
    QList<CSpectrum *> found;
    CLockGuard guard(list);
    for (CSpectrum *s : list) {
        if (s && !s->slotName.isEmpty() && !found.contains(s))
            found.append(s);
    }
    return found;
}

} // namespace

bool MainWindow::SetIntensityPixel(int pixel)
{
    m_intensityPixel = CSignalCheck::AcceptPixel(m_intensityPixel, pixel, m_conf.PixelCount());
    return m_intensityPixel == pixel;
}

void MainWindow::SetScanSettings(int scanValidation, int lowLightLimit, int highLightLimit,
                                 int lightDistance, int signalQuality, int useSignalQuality)
{
    m_scan.validation = scanValidation;
    m_scan.lowLightLimit = lowLightLimit;
    m_scan.highLightLimit = highLightLimit;
    m_scan.lightDistance = lightDistance;
    m_scan.signalQuality = signalQuality;
    m_scan.useSignalQuality = useSignalQuality;
}

int MainWindow::CheckSignal(CSpectrum *spectrum)
{
    if (!spectrum)
        return CSignalCheck::NoLightDifference;
    return JudgeSignal(spectrum, spectrum->Quality(false), nullptr);
}

int MainWindow::JudgeSignal(CSpectrum *spectrum, double quality, qint64 *lightDifference)
{
    SLightLimits limits;
    limits.lowLight = m_scan.lowLightLimit;
    limits.highLight = m_scan.highLightLimit;
    limits.lightDistance = m_scan.lightDistance;
    limits.signalQuality = m_scan.signalQuality;
    limits.useSignalQuality = m_scan.useSignalQuality;
    // A replay's record is judged by the replay's reference; one of a
    // recording without a reference, with none known, goes unchecked.
    const CRecomputeRun::SReference inForce{m_referenceLevel, m_intensityPixel};
    const CRecomputeRun::SReference *reference = m_recompute.ReferenceFor(inForce);
    const qint64 v =
        reference ? CSignalCheck::LightDifference(*spectrum, reference->pixel, reference->level)
                  : 0;
    const double p = CSignalCheck::RangePercent(*spectrum, SignalFullScale(m_conf));
    if (lightDifference)
        *lightDifference = v;
    return reference ? CSignalCheck::Code(v, p, quality, limits) : int(CSignalCheck::Good);
}

bool MainWindow::LightRejected(CSpectrum *spectrum)
{
    if (!spectrum || m_mode == 2)
        return false; // test mode checks nothing
    CLockGuard guard(m_workLock);
    const int code = JudgeSignal(spectrum, spectrum->Quality(true), nullptr);
    return code != CSignalCheck::Good
           || int(CSignalCheck::RangePercent(*spectrum, m_displayMax)) <= 0;
}

void MainWindow::EvaluateMeasuredSpectrum(CSpectrum *spectrum, int index, int yFrom, int yTo,
                                          int x, bool quiet, bool transient, bool replay)
{
    EvaluateSpectrum(spectrum, index, yFrom, yTo, x, quiet, transient, replay, false);
}

void MainWindow::EvaluateDisplayedSpectrum(CSpectrum *spectrum)
{
    EvaluateSpectrum(spectrum, -1, -1, -1, -1, false, false, false, true);
}

void MainWindow::EvaluateSpectrum(CSpectrum *spectrum, int index, int yFrom, int yTo, int x,
                                  bool quiet, bool transient, bool replay, bool displayed)
{
    if (!spectrum)
        return;
    CLockGuard guard(m_workLock);
    // Only the device's spectra (or a replay's records) belong to the
    // measurement; a spectrum shown again during a scan would otherwise
    // land in its recording, its runs and its counts.
    bool mapped = !transient && !displayed;
    if (mapped && m_recordWriter.IsOpen() && !m_recordWriter.Stopped()) {
        const bool onGuiThread = QThread::currentThread() == thread();
        // A save taken during the run lacks the record: the title says so.
        if (m_recordWriter.WriteRecord(spectrum, index, yFrom, yTo, x)) {
            if (m_shown.RecordArrived() && onGuiThread)
                UpdateWindowTitle(QString());
        } else if (m_recordWriter.Stopped()) {
            const QString file = QDir::toNativeSeparators(MeasureFilePath());
            const int held = m_recordWriter.Records();
            m_shown.SetIncomplete(
                tr("The measurement is incomplete: spectrum %1 of the run could not be "
                   "written to %2 (%3). The recording holds the %4 spectra before it and "
                   "takes no more; the spectra measured after them are shown but not "
                   "counted.")
                    .arg(held + 1)
                    .arg(file, m_recordWriter.LastError())
                    .arg(held));
            if (onGuiThread) {
                UpdateWindowTitle(QString());
                ShowStatusMessage(tr("Recording stopped: %1 holds %2 spectra.").arg(file).arg(held),
                                  10000);
                ShowWarningBox(this, QStringLiteral("WQM"), m_shown.IncompleteWords(),
                               QMessageBox::Ok);
            }
        }
    }
    // Once the recording stopped, the counts and the map stay what the file
    // holds: a save or a recompute shows what the window showed.
    if (m_recordWriter.IsOpen() && m_recordWriter.Stopped())
        mapped = false;

    // The record is reused for every package and the package carries no
    // quality figure: the stored one belongs to the previous spectrum, so
    // the figure is computed before the check judges by it.
    const double quality = spectrum->Quality(true);
    qint64 v = 0;
    const int code = JudgeSignal(spectrum, quality, &v);
    const int pct = int(CSignalCheck::RangePercent(*spectrum, m_displayMax));
    spectrum->MeanOffset(true, m_conf.refPair);

    if (mapped) {
        CRunCounter(m_lastMaterialId, m_runLength, m_latestMapPoint, m_segmentStartY, m_segmentX)
            .Place(index, yFrom, x);
    }

    // Judged afresh: an earlier verdict on the values goes before anything
    // reads it (the minimum pixel of an accepted spectrum is its own).
    bool flat = false;
    {
        CLockGuard spectrumGuard(spectrum);
        spectrum->drawnFlat = false;
    }
    QSpectrumWidget *view = ui->spectralView;
    CEvaluationText text(quiet, m_lineSeparator ? QStringLiteral("\n") : QStringLiteral(" "));
    if (m_mode != 2) {
        CMaterialDetectorBase *detector = m_currentDetector;
        CMaterial *m = nullptr;
        if (code == CSignalCheck::Good && pct > 0) {
            if (replay)
                spectrum->color = QColor(Qt::blue);
            m = detector ? detector->Detect(spectrum) : nullptr;
            const QString name = m ? m->name : QString();
            const bool minPixel = !m && spectrum->outOfRange && !spectrum->uncertain;
            text.Accepted(*spectrum, m ? &name : nullptr, minPixel, m_interfaceType == 0,
                          MinimumPixel(*spectrum));
            if (minPixel && detector)
                m = detector->FindMaterialById(-1);
            if (!quiet && !transient)
                view->AutoScale();
        } else {
            if (detector)
                m = detector->FindMaterialById(CSignalCheck::PseudoMaterialId(code));
            const QColor colour = CSignalCheck::ReplayColour(code);
            if (replay && colour.isValid())
                spectrum->color = colour;
            const bool calibrating = m_calibrator.State() != 0;
            text.Rejected(code, calibrating);
            // Drawn flat, except in a replay, which shows what was measured.
            // Only the drawing: the values stay as measured or read, for
            // saves, copies, the average and the map.
            if (!replay) {
                flat =
                    code == CSignalCheck::LowIntensity
                    || ((code == CSignalCheck::NoLightDifference || code == CSignalCheck::Overflow)
                        && !calibrating
                        && view->GetDisplayMode() == QSpectrumWidget::NormalizedValues
                        && m_mode != 1);
            }
        }
        if (m_scanActive > 0 && mapped && m)
            CountMapSpectrum(m, yFrom, yTo, spectrum);
    }
    {
        CLockGuard spectrumGuard(spectrum);
        spectrum->drawnFlat = flat;
    }

    text.Figures(pct, v);
    if (m_mode != 2)
        text.Quality(quality, m_mode == 1, m_scanVariation);
    for (const SLabelText &label : text.Labels())
        SetInfoText(label.id, label.text, false, 0);
    if (!transient)
        UpdateSpectrumInfo(spectrum, text.ResultText(), text.RankText());
}

void MainWindow::CountMapSpectrum(CMaterial *material, int yFrom, int yTo, CSpectrum *spectrum)
{
    SMapSegment segment;
    CRunCounter runs(m_lastMaterialId, m_runLength, m_latestMapPoint, m_segmentStartY,
                     m_segmentX);
    if (!runs.Next(material->id, yFrom, yTo, m_scan.validation, &segment))
        return;
    if (material->groupId == -1 && material->active)
        SetValidCount(ValidCount() + 1);
    material->AddCount(1);
    const bool first = material->runCount == 1;
    if (first)
        Beep(0);
    if (material->groupId != -1 && m_currentDetector) {
        if (CMaterial *group = m_currentDetector->FindMaterialById(material->groupId))
            group->UpdateFromMembers();
    }
    // The material's row is created on its first count.
    if (first)
        UpdateResultView(false);
    ui->spectralView->resultMap.AddPoint(segment.key, material->colour, segment.index,
                                         segment.yFrom, segment.yTo, segment.x, spectrum);
}

void MainWindow::ReevaluateSpectra()
{
    CWaitCursor wait;
    // Loads, copies and the mode switch end here after filling a slot.
    FollowShownSlots(AverageSpectrum(), m_slotList);
    if (!m_windowReady)
        return;
    if (m_mode == 0) {
        if (CSpectrum *live = LiveSpectrum())
            EvaluateDisplayedSpectrum(live);
    } else if (m_mode == 1) {
        for (CSpectrum *s : SlotSpectra(m_conf)) {
            if (s->visible)
                EvaluateDisplayedSpectrum(s);
        }
        const int show = m_conf.ShowOnlineResults();
        SetPendingTarget(show == 1 ? LiveSpectrum() : show == 2 ? m_conf.Highlighted() : nullptr);
    }
}

void MainWindow::UpdateSpectrumInfo(CSpectrum *spectrum, const QString &resultText,
                                    const QString &rankText)
{
    if (m_mode == 0)
        ui->btnMdfy->setChecked(m_currentDetector && m_currentDetector->IsResultModifierActive());
    if (!spectrum || !spectrum->slotButton)
        return;
    QWidget *button = spectrum->slotButton;
    const SSlotInfo info = CSlotInfoText::Build(
        *spectrum, button->property("deftxt").toString(), m_interfaceType == 0,
        ui->spectralView->GetDisplayMode() == QSpectrumWidget::NormalizedValues,
        MinimumPixel(*spectrum), CSignalCheck::RangePercent(*spectrum, m_displayMax), resultText,
        rankText);
    if (m_interfaceType == 1 || m_interfaceType == 2)
        button->setToolTip(info.toolTip);
    button->setProperty("raw_info", info.rawInfo);
    button->setProperty("net_info", info.netInfo);
    button->setProperty("text", ui->btnDetect->isChecked() ? info.netInfo : info.rawInfo);
}

void MainWindow::UpdateSlotButtonTexts()
{
    ReevaluateSpectra();
    const char *shown = ui->btnDetect->isChecked() ? "net_info" : "raw_info";
    for (CSpectrum *s : SlotSpectra(m_conf)) {
        QWidget *button = s->slotButton;
        if (!button)
            continue;
        QString text = button->property(shown).toString();
        if (text.isEmpty())
            text = button->property("deftxt").toString();
        button->setProperty("text", text);
    }
}

void MainWindow::on_btnDetect_clicked(bool)
{
    Beep(0);
    UpdateSlotButtonTexts();
}

void MainWindow::on_actionRecognize_triggered(bool checked)
{
    if (m_conf.PlayWinSound() != 0)
        CSoundSink::Current().Beep();
    ui->btnDetect->setChecked(checked);
    Beep(0);
    UpdateSlotButtonTexts();
}

void MainWindow::on_actionSwitchNirNet_triggered(bool checked)
{
    if (m_conf.PlayWinSound() != 0)
        CSoundSink::Current().Beep();
    ui->btnScaleNet->setChecked(checked);
    on_btnScaleNet_clicked();
    UpdateSlotButtonTexts();
}
