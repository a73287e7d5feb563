// The result map's clicks and moves, and the recompute of a stored
// measurement: its records are read back and evaluated as during the scan.
#include "app/mainwindow.h"

#include "app/mapcommands.h"
#include "app/runcounter.h"
#include "core/filedialogrules.h"
#include "dialogs/messagebox.h"
#include "dialogs/uiservices.h"
#include "ui_mainwindow.h"
#include "view/spectrumwidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <tuple>

bool MainWindow::ShowMapSpectrum(int x, int y)
{
    CResultMap &map = ui->spectralView->resultMap;
    const CResultMap::PointIterator point = map.FindPointAt(x, y);
    CSpectrum *live = LiveSpectrum();
    if (point == map.PointsEnd() || !live)
        return false;
    {
        CLockGuard guard(live);
        // The point's own count: a recording of fewer pixels than the
        // device's shows no tail of zeros, whatever count the live spectrum
        // took from a slot.
        live->SetPixelCount(point->pixelCount > 0 ? point->pixelCount : m_conf.PixelCount());
        // Only values that differ are copied, so the cached extremes are
        // recomputed only when something changed.
        const int n = qMin(live->PixelCount(), kMaxPixelCount);
        bool normalized = false, raw = false;
        for (int i = 0; i < n; ++i) {
            if (*live->normalized.At(i) != point->normalized[i]) {
                live->normalized.Set(i, point->normalized[i]);
                normalized = true;
            }
            if (*live->raw.At(i) != point->raw[i]) {
                live->raw.Set(i, point->raw[i]);
                raw = true;
            }
        }
        if (normalized)
            live->normalized.SetDirty();
        if (raw)
            live->raw.SetDirty();
    }
    HighlightSpectrum(live, true, false);
    live->visible = true;
    m_recompute.JudgeMapPoint(true);
    EvaluateMeasuredSpectrum(live, -1, -1, -1, -1, false, true, true);
    m_recompute.JudgeMapPoint(false);
    return true;
}

void MainWindow::on_ResultMapMoved(int x, int y)
{
    if (ui->actionMapMeasure->isChecked() && ShowMapSpectrum(x, y))
        ui->spectralView->RepaintInGuiThread();
}

void MainWindow::on_ResultMapClicked(int x, int y)
{
    Beep(0);
    CResultMap &map = ui->spectralView->resultMap;
    SMapTools tools;
    tools.zoomIn = ui->btnZoomIn->isChecked();
    tools.scroll = ui->btnScroll->isChecked();
    tools.mapMeasure = ui->actionMapMeasure->isChecked();
    tools.btnLaser = ui->btnLaser->isChecked();
    tools.actionLaser = ui->actionLaser->isChecked();
    tools.btnHead = ui->btnMesskopf->isChecked();
    tools.actionHead = ui->actionMesskopf->isChecked();
    const SMapClick click = SMapClick::Plan(tools, map.Zoom(), m_scanActive, !map.Points().empty());
    // Where the operator clicked, before a zoom moves the map under it.
    int deviceX = 0, deviceY = 0;
    map.DevicePositionAt(x, y, &deviceX, &deviceY);

    if (click.view == SMapClick::View::Zoom)
        map.ZoomAt(click.zoom, x, y);
    else if (click.view == SMapClick::View::Center)
        map.CenterOnIfZoomed(x, y);

    switch (click.mode) {
    case SMapClick::Mode::ShowSpectrum:
        map.SetCursorPosition(x, y);
        ShowMapSpectrum(x, y);
        break;
    case SMapClick::Mode::Busy:
        Beep(0);
        return;
    case SMapClick::Mode::Send:
        map.SetCursorPosition(x, y);
        SendMapPosition(deviceX, deviceY, click.laser);
        break;
    case SMapClick::Mode::NoPosition:
        Beep(0);
        break;
    case SMapClick::Mode::None:
        map.CenterOnIfZoomed(x, y);
        break;
    }
    if (click.repaint)
        ui->spectralView->repaint();
}

void MainWindow::on_actionRefresh_triggered()
{
    RefreshMeasurement();
}

void MainWindow::RefreshMeasurement()
{
    if (!ui->actionAnalyse_Measures_in_WQM->isChecked()) {
        // The device asked for this itself: asking it back would go round.
        if (m_applyingUiSync)
            return;
        SendDeviceControl(VSK_CTRL_REFRESH, 0, QString());
        Beep(500);
        return;
    }
    Beep(0);
    if (m_scanActive > 0)
        return;
    // Between two jobs the next step writes the finished job's files from
    // the counts on show: whoever asks, a batch is never counted again.
    if (!m_recompute.MayStart(BatchActive(), MeasuringOnDevice())) {
        if (m_applyingUiSync)
            ShowStatusMessage(tr("A batch is running: the measurement is not counted again."),
                              5000);
        else
            Refused(ERefuse::Running, tr("counting the measurement again"));
        return;
    }
    // The operator's save of a large measurement lets the events run under
    // the progress box: a recompute begun there would take the box over and
    // hide it, and the rest of the save could no longer be cancelled. Not
    // kept for later either: the save may end in a new run.
    if (m_progress.isVisible()) {
        const QString words = tr("A measurement is being saved: it is not counted again now. "
                                 "Refresh once the save has ended.");
        if (m_applyingUiSync)
            ShowStatusMessage(words, 5000);
        else
            ShowWarningBox(this, QStringLiteral("WQM"), words, QMessageBox::Ok);
        return;
    }
    Recompute(m_shown.Source());
}

void MainWindow::Recompute(const QString &path)
{
    QSpectrumWidget *view = ui->spectralView;
    CResultMap &map = view->resultMap;
    ResetResultView(false);
    // The file's pins from the start: a pin added while it runs joins them,
    // and a file that cannot be counted keeps them.
    const QString side = CShownMeasurement::SideFile(path);
    QString unread;
    if (!map.LoadPins(side, &unread)) {
        const QString words =
            tr("The map pins in %1 could not be read (%2): the map shows none. The file stays "
               "as it is; before pins are written there it is kept under another name.")
                .arg(QDir::toNativeSeparators(side), unread);
        // The device asked for the recompute: no box in its way.
        if (m_applyingUiSync)
            ShowStatusMessage(words, 10000);
        else
            ShowWarningBox(this, QStringLiteral("WQM"), words, QMessageBox::Ok);
    }
    m_recompute.On(CRecomputeRun::EEvent::Start);
    ShowMap(true, false);
    m_progress.SetProgress(0, tr("Calculating..."));
    m_progress.ShowProgress(true);

    CRecordReader reader;
    const bool readable = reader.Open(path);
    const CRecordHeader &h = reader.Header();
    QString refusal;
    // The header is outside input: a file whose records cannot be placed or
    // read into spectra leaves the result view empty.
    const bool usable = readable && RecomputableHeader(h) && h.intensityPixel < m_conf.PixelCount()
                        && map.SetArea(h.xFirst, h.yLow, h.columns, h.yHigh, h.stepX, &refusal);
    if (!usable) {
        if (!refusal.isEmpty())
            ShowStatusMessage(refusal, 5000);
        m_progress.ShowProgress(false);
        m_recompute.On(CRecomputeRun::EEvent::Unusable);
        return;
    }

    if (m_currentDetector) {
        m_detectorName = m_currentDetector->GetDetectorName();
        SetInfoText(18, m_detectorName, true, 0);
        SetInfoText(19, QString::number(m_scan.validation), true, 0);
        SetInfoText(20, QString::number(m_scan.lightDistance), true, 0);
    }
    // The file's reference judges its own records only: the live spectrum,
    // the slots and Teach-In stay judged by the reference in force.
    m_recompute.TakeReference(reader.Version(), h, {m_referenceLevel, m_intensityPixel});

    CSpectrum spectrum(h.pixelCount);
    m_latestMapPoint = 0;
    m_segmentStartY = 0;
    m_segmentX = 0;
    m_runLength = 0;
    m_lastMaterialId = CRunCounter::kNoMaterial;
    m_scanActive = 5;

    // The records count with what is in force now only. The device's
    // reports still come through while the events run; one that changes
    // any of this (the mode, the scan state, the reference) ends the
    // recompute before its next record, partial as a cancelled one.
    const auto countingInputs = [this] {
        return std::make_tuple(m_mode, m_scanActive, m_intensityPixel, m_referenceLevel,
                               m_scan.validation, m_scan.lowLightLimit, m_scan.highLightLimit,
                               m_scan.lightDistance, m_scan.signalQuality,
                               m_scan.useSignalQuality, m_currentDetector);
    };
    const auto taken = countingInputs();

    // A scan the device started meanwhile owns the result view and the
    // recording now: nothing of the old file may go into them. Its start
    // report ends the recompute, also when the recording could not be
    // opened.
    const auto deviceBegan = [&] {
        if (m_recompute.Running() && !m_recordWriter.IsOpen())
            return false;
        m_recompute.On(CRecomputeRun::EEvent::DeviceRun);
        reader.Close();
        m_progress.ShowProgress(false);
        return true;
    };
    CRecomputePacing pacing;
    int index = 0, yFrom = 0, yTo = 0, x = 0;
    while (reader.ReadRecord(&spectrum, &index, &yFrom, &yTo, &x)) {
        if (pacing.Next()) {
            m_recompute.NoteEventTurn();
            // The dialog repaints on every change of its figure, at about the
            // cost of a hundred records: it moves only at these turns, in
            // steps of 5 %.
            m_progress.SetProgress(reader.Progress() / 5 * 5, QStringLiteral("NULL"));
            QCoreApplication::processEvents();
            if (m_progress.Cancelled())
                m_recompute.On(CRecomputeRun::EEvent::Cancel);
            if (countingInputs() != taken)
                m_recompute.On(CRecomputeRun::EEvent::DeviceReport);
            if (m_recompute.CancelAsked())
                break;
        }
        if (deviceBegan())
            return;
        m_recompute.JudgeRecord(true);
        EvaluateMeasuredSpectrum(&spectrum, index, yFrom, yTo, x, true, false, true);
        m_recompute.JudgeRecord(false);
        m_recompute.NoteRecord();
        spectrum.ClearResults();
        spectrum.ResetEnvelope();
        spectrum.Clear(0, 0.0f);
    }
    // Also when the cancel and the device's start came in the same turn.
    if (deviceBegan())
        return;

    // Told once, at the start.
    map.LoadPins(side);
    UpdateResultView(true);
    map.RebuildImage(true);
    // 0, unless the device reported that it measures meanwhile.
    m_scanActive = m_recompute.ScanActiveAfter();
    reader.Close();
    m_progress.ShowProgress(false);
    // Hiding the box ran the events once more.
    if (deviceBegan())
        return;
    // Cancelled, the counts are a part of the measurement's: said in the
    // title until the counts on show change, and export, save and print
    // refuse them.
    m_recompute.On(CRecomputeRun::EEvent::End);
    // A write the disk did not take whole: what was recorded before it
    // shows, and the rest is said to be missing.
    QString tornWords;
    if (reader.TornBytes() > 0) {
        tornWords = tr("%1 ends in a spectrum cut short (%2 bytes): the %3 whole spectra before "
                       "it are shown; the rest of the measurement was cut off when the file was "
                       "written.")
                        .arg(QDir::toNativeSeparators(path))
                        .arg(reader.TornBytes())
                        .arg(reader.Records());
        m_shown.SetIncomplete(tornWords);
    }
    UpdateWindowTitle(m_shown.Name());
    if (m_recompute.Partial())
        ShowStatusMessage(m_recompute.Stats().disturbed
                              ? tr("Recompute ended by a report of the device: the results on "
                                   "show are partial.")
                              : tr("Recompute cancelled: the results on show are partial."),
                          5000);
    QStringList told{m_recompute.ReferenceWords(QDir::toNativeSeparators(path)), tornWords};
    told.removeAll(QString());
    if (!told.isEmpty()) {
        if (m_applyingUiSync)
            ShowStatusMessage(told.join(QLatin1Char('\n')), 10000);
        else
            ShowWarningBox(this, QStringLiteral("WQM"), told.join(QLatin1Char('\n')),
                           QMessageBox::Ok);
    }
    view->repaint();
    Beep(500);
    PlayVoice(QStringLiteral("re_finished"));
}

bool MainWindow::RefusedAfterDialog(const QString &doing, int shown, const QString &nothingWas)
{
    if (Refused(ERefuse::Unwhole, doing))
        return true;
    if (m_shown.Generation() == shown)
        return false;
    ShowWarningBox(this, QStringLiteral("WQM"),
                   tr("A new measurement began while the dialog was open: nothing was %1.")
                       .arg(nothingWas),
                   QMessageBox::Ok);
    return true;
}

CRunRefusal::SNow MainWindow::RunNow() const
{
    return {m_windowReady,         m_selectingDetector, m_applyingUiSync,     BatchActive(),
            m_recompute.Running(), MeasuringOnDevice(), m_recompute.Partial()};
}

bool MainWindow::Refused(ERefuse scope, const QString &doing)
{
    const QString words = CRunRefusal::Words(scope, RunNow(), doing);
    if (words.isEmpty())
        return false;
    ShowWarningBox(this, QStringLiteral("WQM"), words, QMessageBox::Ok);
    return true;
}

bool MainWindow::Refused(ERefuse scope, const QString &doing, const std::function<void()> &putBack)
{
    // Put back before the words: the refusal is on screen meanwhile.
    if (!CRunRefusal::Refuses(scope, RunNow()))
        return false;
    putBack();
    return Refused(scope, doing);
}

bool MainWindow::LoadRefused()
{
    // A batch saves what is on show as its job's measurement, also after a
    // hold: a file loaded meanwhile would be saved as the job. A new file
    // during a scan would put its name over results that are not its own.
    return Refused(ERefuse::Running, tr("loading a measurement"));
}

void MainWindow::on_actionLoad_Measurement_triggered()
{
    if (LoadRefused())
        return;
    const QString start =
        CFileDialogRules::StartPath(m_conf.LastMapPath(), m_conf.LastMapName(), DataFolder());
    const QString chosen = CUiServices::Current().OpenFileName(
        this, tr("Open Measurement"), start, QStringLiteral("Measurement (*.msr);;"));
    if (chosen.isEmpty())
        return;
    // The device may have begun a run, or a batch started, while the dialog
    // was open: checked again after every dialog.
    if (LoadRefused())
        return;
    const QFileInfo info(chosen);
    if (!info.exists())
        BeepIfSoundOn();
    // The next run records into it: on show as a loaded measurement, its
    // save question would never be asked and a Start would replace it.
    if (IsWorkingRecording(chosen)) {
        ShowWarningBox(this, QString(),
                       tr("%1 is the working recording that the next measurement is recorded "
                          "into: it cannot be loaded. Save the measurement under another name "
                          "and load that file.")
                           .arg(QDir::toNativeSeparators(info.absoluteFilePath())),
                       QMessageBox::Ok);
        return;
    }
    // A file that is no measurement would replace the current one's name
    // and then show nothing: it stays the current one, and the operator
    // learns which file was refused.
    if (!ReadableRecording(chosen)) {
        ShowWarningBox(this, QString(),
                       tr("The measurement could not be read:\n%1")
                           .arg(QDir::toNativeSeparators(info.absoluteFilePath())),
                       QMessageBox::Ok);
        return;
    }
    // Asked once the file is known to load, so that no answer is given
    // for nothing; a save offered there never writes over the chosen file.
    if (!CheckUnsavedMeasurement(EReplacedBy::Load, info.absoluteFilePath()) || LoadRefused())
        return;
    m_conf.SetSetting(EKey::LastMapPath, info.absolutePath());
    m_conf.SetSetting(EKey::LastMapName, info.fileName());
    m_shown.Loaded(info.absoluteFilePath());
    m_shown.SetTemplate(m_template.Name());
    UpdateWindowTitle(info.fileName());
    on_actionRefresh_triggered();
}
