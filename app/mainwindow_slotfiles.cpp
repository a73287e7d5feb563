// Spectrum files in the slots: loading files into successive slots, saving
// one spectrum and saving every slot in use as a numbered series.
#include "app/mainwindow.h"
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

QString MainWindow::UserSampleFolder()
{
    return DataFolder() + QStringLiteral("/spectra/");
}

QString MainWindow::SpectraFolder()
{
    return CFileDialogRules::StartFolder(m_conf.SpectraDir(), DataFolder());
}

bool MainWindow::LoadUserSampleIntoSlot(CSpectrum *slot, const QString &suffix)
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

void MainWindow::LoadSpectra(CSpectrum *target)
{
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
    if (!start)
        return;
    const int index = m_slotList.indexOf(start);
    // A start outside the slots (the average) has no following slot: it
    // takes the first file that reads and the load ends there.
    CSlotLoadWalk walk(qMax(index, 0), m_slotList.size(), stopSlot);
    CUnreadSpectra unread;
    for (const QString &typed : files) {
        const QString file = CSlotFileNames::ForLoad(typed);
        CSpectrum *s = index < 0 ? start : m_slotList[walk.Slot()];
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
        s->name = CSlotFileNames::ShownAfterLoad(file);
        s->visible = true;
        if (!s->slotName.isEmpty())
            m_selectedSlotName = s->slotName;
        if (index < 0 || !walk.Advance())
            break;
    }
    ReevaluateSpectra();
    const QString report = unread.Text();
    if (!report.isEmpty())
        ShowWarningBox(this, QString(), report, QMessageBox::Ok);
}

bool MainWindow::SaveSpectrumAs(CSpectrum *s, const QString &title)
{
    if (!s)
        return false;
    const QString proposal = CFileDialogRules::StartPath(
        m_conf.LastSpecSavePath(), m_conf.LastSpecSaveName(), SpectraFolder());
    const QString path = CUiServices::Current().SaveFilePath(
        this, tr("Save Spectrum"), proposal, QStringLiteral("Spectrum-File (*.SPC)"));
    bool written = false;
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        const QString fileName = info.fileName();
        const QString folder = info.absolutePath();
        QDir().mkpath(folder);
        // A failed write changes nothing: the old file stays, and so do
        // the name, the stored folder and the evaluation.
        if (!ReplaceSpcFile(path, s)) {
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
        LoadSpectra(s);
}

void MainWindow::on_actionSave_Spectrum_triggered()
{
    Beep(0);
    SaveSpectrumAs(LiveSpectrum(), QString());
}

void MainWindow::on_actionSelectedSave_triggered()
{
    if (CSpectrum *s = SelectedSpectrum(false, true))
        SaveSpectrumAs(s, QString());
}

void MainWindow::on_actionSave_average_Spectrum_triggered()
{
    CSpectrum &average = AverageSpectrum();
    if (!average.visible)
        return;
    if (average.IsEmpty(false))
        CScreenMessage::ShowMessage(tr("Average Spectrum is empty!"), 2000, 0);
    else
        SaveSpectrumAs(&average, tr("Average Spectrum"));
}

void MainWindow::on_actionNew_PLS_triggered()
{
    Beep(0);
    CSpectrum *live = LiveSpectrum();
    if (!live || live->IsEmpty(true))
        CScreenMessage::ShowMessage(tr("Spectrum is empty!"), 2000, 0);
    else
        SaveSpectrumAs(live, QString());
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
    int saved = 0, failed = 0, skipped = 0;
    QString failedList, skippedList;
    for (int k = 0; k < m_slotList.size(); ++k) {
        CSpectrum *s = m_slotList[k];
        if (!s->visible)
            continue;
        const int number = start + k; // every slot counts, in use or not
        const QString file = CSlotFileNames::SeriesFile(name, number);
        const QString path = CSlotFileNames::Join(folder, file);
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
        if (ReplaceSpcFile(path, s)) {
            s->name = name + QString::number(number);
            ++saved;
        } else {
            ++failed;
            failedList += file + QLatin1Char('\n');
        }
    }
    ShowInformationBox(this, QString(),
                       SeriesSaveSummary(saved, failed, failedList, skipped, skippedList),
                       QMessageBox::Ok);
    Beep(0);
    ReevaluateSpectra();
    UpdateSlotButtonTexts();
}
