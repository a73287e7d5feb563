// Spectrum files in the slots: loading files into successive slots, saving
// one spectrum and saving every slot in use as a numbered series.
#include "app/mainwindow.h"
#include "app/measurementfiles.h"
#include "app/slotrules.h"
#include "core/filedialogrules.h"
#include "core/settingskeys.h"
#include "core/spectrumfile.h"
#include "dialogs/messagebox.h"
#include "dialogs/specopendlgdesktop.h"
#include "dialogs/specsavedlgdesktop.h"
#include "dialogs/uiservices.h"
#include "ui_mainwindow.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <map>

namespace {

// What a save writes of a spectrum, taken before the operator is asked: a
// dialog lets the device begin a run, which zeroes the spectrum that
// receives it. Compared bit for bit, so that a value that is no number
// still equals itself.
class CAskedValues
{
public:
    explicit CAskedValues(CSpectrum *s)
    {
        CLockGuard guard(s);
        const int n = s->PixelCount();
        m_visible = s->visible;
        m_raw = QByteArray(reinterpret_cast<const char *>(s->raw.Values()),
                           int(sizeof(*s->raw.Values())) * n);
        m_normalized = QByteArray(reinterpret_cast<const char *>(s->normalized.Values()),
                                  int(sizeof(*s->normalized.Values())) * n);
    }
    bool operator==(const CAskedValues &o) const
    {
        return m_visible == o.m_visible && m_raw == o.m_raw && m_normalized == o.m_normalized;
    }
    bool operator!=(const CAskedValues &o) const { return !(*this == o); }

private:
    bool m_visible = false;
    QByteArray m_raw;
    QByteArray m_normalized;
};

// The live spectrum is saved as it is drawn: one the light check rejected
// with every normalised value 0.5. It keeps its own values.
bool ReplaceSpcFileAsDrawn(const QString &path, CSpectrum *live)
{
    if (!live->drawnFlat)
        return ReplaceSpcFile(path, live);
    CSpectrum drawn;
    drawn.CopyFrom(live, false);
    drawn.SetAllNormalized(0.5f);
    return ReplaceSpcFile(path, &drawn);
}

} // namespace

QString MainWindow::UserSampleFolder()
{
    return DataFolder() + QStringLiteral("/spectra/");
}

QString MainWindow::SpectraFolder()
{
    return CFileDialogRules::StartFolder(m_conf.SpectraDir(), DataFolder());
}

bool MainWindow::LoadSlotFromFolder(CSpectrum *slot, const QString &suffix)
{
    QString title = QStringLiteral("Load Spectrum");
    if (!suffix.isEmpty())
        title += QLatin1Char(' ') + suffix;
    // The touch file chooser is still to come; the desktop's chooser stands
    // in, opened on the user-sample folder (the data folder while there is
    // none yet).
    const QString folder = CFileDialogRules::StartFolder(UserSampleFolder(), DataFolder());
    const QString chosen = CUiServices::Current().OpenFileName(
        this, title, folder, QStringLiteral("Spectrum-File (*.SPC)"));
    // The chooser may have deleted samples: reload them either way.
    ReloadUserSamples();
    const bool accepted = !chosen.isEmpty();
    if (accepted) {
        const QFileInfo file(chosen);
        LoadFilesIntoSlots(slot, file.absolutePath() + QLatin1Char('/'), {file.fileName()}, false,
                           0);
    }
    HighlightSpectrum(slot, true, false);
    return accepted;
}

void MainWindow::OpenSpectraIntoSlots(CSpectrum *target)
{
    // The average on show is the mean of the slots: a file read into it
    // would be gone at the next change of a slot.
    if (target && !m_slotList.contains(target)) {
        ShowWarningBox(this, QString(),
                       tr("The average spectrum is the mean of the slots on show: load the "
                          "files into a slot."),
                       QMessageBox::Ok);
        return;
    }
    CSpecOpenDlgDesktop dialog(&m_conf, this);
    QString folder = CFileDialogRules::StartFolder(m_conf.TextSetting(EKey::LastSpecLoadPath),
                                                   SpectraFolder());
    QString name = m_conf.LastSpecSaveName();
    if (name.isEmpty())
        name = m_conf.TextSetting(EKey::LastSpecLoadName);
    if (target)
        name.clear();
    int startSlot = SelectedSlotNumber();
    int endSlot = m_slotList.size();
    int selection = m_conf.IntSetting(EKey::LastStartSlotSelection);
    QStringList files;
    if (dialog.ChooseSpectra(folder, files, target != nullptr, &startSlot, &endSlot, &name,
                             &selection, FirstFreeSlotNumber(), &m_multiLoad)
        <= 0)
        return;
    m_conf.SetSetting(EKey::LastSpecLoadPath, folder);
    CSpectrum *start = target;
    if (!start) {
        m_conf.SetSetting(EKey::LastSpecLoadName, name);
        m_conf.SetSetting(EKey::LastStartSlotSelection, selection);
        const int first = FirstLoadSlot(selection, startSlot,
                                        m_slotList.indexOf(SelectedSpectrum(false, true)),
                                        m_slotList.size());
        if (first < 0)
            return; // no slots to load into
        start = m_slotList[first];
    }
    LoadFilesIntoSlots(start, folder, files, false, endSlot);
    HighlightSpectrum(start, true, false);
}

void MainWindow::LoadFilesIntoSlots(CSpectrum *start, const QString &folder,
                                    const QStringList &files, bool stopOnError, int stopSlot)
{
    // Only slots take files (the average follows them).
    const int index = m_slotList.indexOf(start);
    if (index < 0)
        return;
    CSlotLoadWalk walk(index, m_slotList.size(), stopSlot);
    CUnreadSpectra unread;
    for (const QString &typed : files) {
        const QString file = CSlotFileNames::ForLoad(typed);
        CSpectrum *s = m_slotList[walk.Slot()];
        const QString path = CSlotFileNames::Join(folder, file);
        // Only a file that reads as a spectrum is taken: an empty one would
        // leave the slot's old values under the new name, anything else
        // would fill it with made-up zeros.
        if (!ReadSpcSpectrum(path, s)) {
            unread.Failed(QDir::toNativeSeparators(path), QFileInfo::exists(path));
            if (stopOnError)
                break;
            continue; // the same slot takes the next file
        }
        unread.Read();
        s->name = CSlotFileNames::ShownAfterLoad(QFileInfo(file).fileName());
        s->visible = true;
        m_selectedSlotName = s->slotName;
        if (!walk.Advance())
            break;
    }
    ReevaluateSpectra();
    const QString report = unread.Text();
    if (!report.isEmpty())
        ShowWarningBox(this, QString(), report, QMessageBox::Ok);
}

bool MainWindow::SaveSlotSpectrum(CSpectrum *s, const QString &title)
{
    if (!s)
        return false;
    // The live spectrum is replaced by every spectrum of a run: what the
    // operator would name is gone before it is written.
    const bool live = s == LiveSpectrum();
    if (live && Refused(ERefuse::Running, tr("saving the live spectrum")))
        return false;
    const QString filter = QStringLiteral("Spectrum-File (*.SPC)");
    QString proposal = CFileDialogRules::StartPath(m_conf.LastSpecSavePath(),
                                                   m_conf.LastSpecSaveName(), SpectraFolder());
    // The last name saved is not proposed where that file holds another
    // spectrum: taking the proposal would replace it.
    const QString proposedFile = CFileDialogRules::WithExtension(proposal, filter);
    if (!m_conf.LastSpecSaveName().isEmpty() && QFileInfo(proposedFile).isFile()
        && !CMeasurementFiles::SameFile(proposedFile, s->filePath))
        proposal = CFileDialogRules::StartFolder(m_conf.LastSpecSavePath(), SpectraFolder());
    const int shown = m_shown.Generation();
    const CAskedValues asked(s);
    const QString path =
        CUiServices::Current().SaveFilePath(this, tr("Save Spectrum"), proposal, filter);
    // A run the device began while the chooser was open has zeroed or
    // replaced the live spectrum or the slot that receives it; a slot the
    // run left alone is still what the operator chose to save.
    const bool begun = m_shown.Generation() != shown;
    const bool gone = live ? begun || MeasuringOnDevice() : CAskedValues(s) != asked;
    if (!path.isEmpty() && gone) {
        ShowWarningBox(this, QString(),
                       begun || live ? tr("A new measurement began while the dialog was open: "
                                          "nothing was saved.")
                                     : tr("The spectrum changed while the dialog was open: "
                                          "nothing was saved."),
                       QMessageBox::Ok);
        HighlightSpectrum(s, true, false);
        return false;
    }
    bool written = false;
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        const QString fileName = info.fileName();
        const QString folder = info.absolutePath();
        QDir().mkpath(folder);
        // A failed write changes nothing: the old file stays, and so do
        // the name, the stored folder and the evaluation.
        if (!(live ? ReplaceSpcFileAsDrawn(path, s) : ReplaceSpcFile(path, s))) {
            ShowWarningBox(this, QString(),
                           tr("The spectrum could not be saved:\n%1")
                               .arg(QDir::toNativeSeparators(path)),
                           QMessageBox::Ok);
        } else {
            m_conf.SetSetting(EKey::LastSpecSaveName, fileName);
            m_conf.SetSetting(EKey::LastSpecSavePath, folder);
            s->name = CSlotFileNames::ShownAfterSave(fileName);
            if (m_currentDetector && m_currentDetector == &m_plsDetector)
                ReloadUserSamples();
            ReevaluateSpectra();
            CScreenMessage::ShowMessage(
                (title.isEmpty() ? tr("User-Sample saved:\n") : title + tr(" saved:\n"))
                    + fileName,
                2000, 0);
            written = true;
        }
    }
    HighlightSpectrum(s, true, false);
    return written;
}

void MainWindow::on_actionLoad_Specs_triggered()
{
    BeepIfSoundOn();
    LoadSpectra(nullptr);
}

void MainWindow::on_actionSelectedLoad_triggered()
{
    if (CSpectrum *s = SelectedSpectrum(false, true))
        OpenSpectraIntoSlots(s);
}

void MainWindow::on_actionSave_Spectrum_triggered()
{
    Beep(0);
    SaveSpectrumAs(LiveSpectrum(), QString());
}

void MainWindow::on_actionSelectedSave_triggered()
{
    if (CSpectrum *s = SelectedSpectrum(false, true))
        SaveSlotSpectrum(s, QString());
}

void MainWindow::on_actionSave_average_Spectrum_triggered()
{
    CSpectrum &average = AverageSpectrum();
    if (!average.visible)
        return;
    FollowShownSlots(average, m_slotList);
    if (average.IsEmpty(false))
        CScreenMessage::ShowMessage(tr("Average Spectrum is empty!"), 2000, 0);
    else
        SaveSlotSpectrum(&average, tr("Average Spectrum"));
}

void MainWindow::on_actionNew_PLS_triggered()
{
    Beep(0);
    CSpectrum *live = LiveSpectrum();
    if (!live || live->IsEmpty(true))
        CScreenMessage::ShowMessage(tr("Spectrum is empty!"), 2000, 0);
    // A spectrum the light check rejects would become a sample that
    // everything too dark or too bright matches.
    else if (LightRejected(live))
        CScreenMessage::ShowMessage(
            tr("Spectrum rejected by the light check!\nNo User-Sample saved."), 3000, 0);
    else
        SaveSlotSpectrum(live, QString());
}

void MainWindow::on_btnTeachIn_clicked()
{
    on_actionNew_PLS_triggered();
}

void MainWindow::on_actionSave_Specsa_triggered()
{
    BeepIfSoundOn();
    const bool anyInUse =
        std::any_of(m_slotList.begin(), m_slotList.end(), [](CSpectrum *s) { return s->visible; });
    if (!anyInUse) {
        ShowWarningBox(this, QString(), tr("No Spectra available."), QMessageBox::Ok);
        return;
    }
    // What each slot in use holds now is what its file is to hold.
    std::map<CSpectrum *, CAskedValues> inUse;
    for (CSpectrum *s : m_slotList) {
        if (s->visible)
            inUse.emplace(s, CAskedValues(s));
    }
    const int shown = m_shown.Generation();
    CSpecSaveDlgDesktop dialog(this);
    const QString geometryName = QStringLiteral("SpecSaveDialog");
    m_conf.RestoreWindowPos(&dialog, geometryName, QRect());
    QString folder = CFileDialogRules::StartFolder(m_conf.LastSpecSavePath(), SpectraFolder());
    QString name = m_conf.LastSpecSaveName();
    name.remove(QStringLiteral(".SPC"), Qt::CaseInsensitive);
    int start = 1;
    if (dialog.ChooseTarget(folder, name, start) < 1)
        return;
    m_conf.SaveWindowPos(&dialog, geometryName);
    m_conf.SetSetting(EKey::LastSpecSavePath, folder);
    m_conf.SetSetting(EKey::LastSpecSaveName, name);
    if (QDir::isAbsolutePath(folder)) // never against the working directory
        QDir().mkpath(folder);

    COverwriteAnswers answers;
    int saved = 0, failed = 0, skipped = 0, changed = 0;
    QString failedList, skippedList, changedList;
    for (int k = 0; k < m_slotList.size(); ++k) {
        CSpectrum *s = m_slotList[k];
        const auto was = inUse.find(s);
        if (was == inUse.end())
            continue; // the series is what was in use when it was asked for
        const int number = start + k; // every slot counts, in use or not
        const QString file = CSlotFileNames::SeriesFile(name, number);
        const QString path = CSlotFileNames::Join(folder, file);
        // A slot a run zeroed or filled while a dialog was open is not
        // what the operator chose to save, nor worth a question.
        const auto leftOut = [&] {
            if (CAskedValues(s) == was->second)
                return false;
            ++changed;
            changedList += file + QLatin1Char('\n');
            return true;
        };
        if (leftOut())
            continue;
        COverwriteAnswers::EStep step = answers.Next(QFileInfo::exists(path));
        if (step == COverwriteAnswers::Ask) {
            const int button = ShowWarningBox(
                this, QString(),
                tr("The following Spectrum-File already exits:\n\n") + file
                    + tr("\n\nDo you want to overwrite the existing file(s)?\nClick 'Yes' to "
                         "proceed, click 'No' to abort the save operation."),
                QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No
                    | QMessageBox::NoToAll);
            step = answers.Take(button) ? COverwriteAnswers::Write : COverwriteAnswers::Skip;
        }
        if (step == COverwriteAnswers::Skip) {
            ++skipped;
            skippedList += file + QLatin1Char('\n');
            continue;
        }
        if (leftOut())
            continue;
        if (ReplaceSpcFile(path, s)) {
            s->name = name + QString::number(number);
            ++saved;
        } else {
            ++failed;
            failedList += file + QLatin1Char('\n');
        }
    }
    QString summary = SeriesSaveSummary(saved, failed, failedList, skipped, skippedList);
    if (changed != 0)
        summary += (m_shown.Generation() != shown
                        ? tr("A new measurement began while the dialog was open: %1 Spectra not "
                             "saved:\n%2")
                        : tr("%1 Spectra changed while the dialog was open and were not "
                             "saved:\n%2"))
                       .arg(QString::number(changed), changedList);
    ShowInformationBox(this, QString(), summary, QMessageBox::Ok);
    Beep(0);
    ReevaluateSpectra();
    UpdateSlotButtonTexts();
}
