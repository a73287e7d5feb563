// Measurement files: saving the current measurement under a chosen or an
// automatic name, the question before an unsaved measurement is replaced,
// the result picture and the map pins' side file.
#include "app/mainwindow.h"

#include "app/measurementfiles.h"
#include "app/pinfiles.h"
#include "core/filedialogrules.h"
#include "core/settingskeys.h"
#include "dialogs/messagebox.h"
#include "dialogs/uiservices.h"
#include "ui_mainwindow.h"
#include "view/spectrumwidget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

QString MainWindow::AskSaveTarget(const QString &avoid)
{
    // Neither the file chosen to be loaded nor the working recording is
    // proposed: Enter would replace the one with what is on show, and the
    // next run would replace the other.
    QString name = m_conf.LastMapName();
    const QString proposed = CFileDialogRules::StartPath(m_conf.LastMapPath(), name, DataFolder());
    if ((!avoid.isEmpty() && CMeasurementFiles::SamePlace(proposed, avoid))
        || IsWorkingRecording(proposed))
        name.clear();
    const QString start = CFileDialogRules::StartPath(m_conf.LastMapPath(), name, DataFolder());
    for (;;) {
        const QString target = CUiServices::Current().SaveFilePath(
            this, tr("Save Measurement"), start, QStringLiteral("Measurement (*.msr);;"));
        if (target.isEmpty())
            return target;
        if (IsWorkingRecording(target)) {
            WarnWorkingRecording(target);
            continue;
        }
        if (avoid.isEmpty() || !CMeasurementFiles::SamePlace(target, avoid))
            return target;
        ShowWarningBox(this, QStringLiteral("WQM"),
                       tr("%1 is the measurement to be loaded: the measurement on show cannot be "
                          "saved over it. Please choose another name.")
                           .arg(QDir::toNativeSeparators(avoid)),
                       QMessageBox::Ok);
    }
}

bool MainWindow::IsWorkingRecording(const QString &path) const
{
    if (path.isEmpty())
        return false;
    const QString working = MeasureFilePath();
    if (CMeasurementFiles::SamePlace(path, working))
        return true;
    // Before the first run the file is not there yet: its folder by any
    // name, through links too.
    const QFileInfo a(path);
    const QFileInfo b(working);
    const QString folder = QFileInfo(a.absolutePath()).canonicalFilePath();
    return a.fileName() == b.fileName() && !folder.isEmpty()
           && folder == QFileInfo(b.absolutePath()).canonicalFilePath();
}

void MainWindow::WarnWorkingRecording(const QString &path)
{
    ShowWarningBox(
        this, QStringLiteral("WQM"),
        tr("%1 is the working recording that the next measurement is recorded "
           "into: a measurement saved there would be lost. Please choose another "
           "name.")
            .arg(QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()))),
        QMessageBox::Ok);
}

bool MainWindow::SaveMeasurement(const QString &name, const QString &avoid)
{
    const QString source = m_shown.Source();
    if (source.isEmpty() && m_shown.Generation() > 0) {
        // A run whose recording could not be made: its results are on show,
        // but there is nothing to copy.
        ShowWarningBox(this, QStringLiteral("WQM"),
                       tr("The measurement on show has no recording: %1 could not be written "
                          "when it began. Nothing was saved.")
                           .arg(QDir::toNativeSeparators(MeasureFilePath())),
                       QMessageBox::Ok);
        return false;
    }
    if (!QFileInfo(source).isFile()) {
        BeepIfSoundOn();
        return false;
    }
    QString target = name;
    const bool asked = name.isEmpty();
    if (asked) {
        const int shown = m_shown.Generation();
        target = AskSaveTarget(avoid);
        // The device may have begun a run while the dialog was open: that
        // run is no measurement the operator chose a name for.
        if (!target.isEmpty() && m_shown.Generation() != shown) {
            ShowWarningBox(this, QStringLiteral("WQM"),
                           tr("A new measurement began while the dialog was open: nothing was "
                              "saved."),
                           QMessageBox::Ok);
            return false;
        }
    }
    // A named save (the automatic one) never lands there either.
    if (IsWorkingRecording(target)) {
        WarnWorkingRecording(target);
        return false;
    }
    QString error;
    const int records = m_shown.Records();
    const CMeasurementFiles::ESave decision = CMeasurementFiles::DecideSave(source, target);
    switch (decision) {
    case CMeasurementFiles::ESave::NoSource: // gone while the dialog was open
        BeepIfSoundOn();
        return false;
    case CMeasurementFiles::ESave::Cancelled:
        return false;
    case CMeasurementFiles::ESave::SameFile:
        break; // the target is the source: nothing to remove or copy
    case CMeasurementFiles::ESave::Copy: {
        // The operator's save of a large measurement shows its progress and
        // lets the window answer meanwhile. The automatic and the batch's
        // saves run inside the handling of a device package, where taking
        // the next ones in the middle would act on a run half handled.
        const int shown = m_shown.Generation();
        const bool showing =
            asked && QFileInfo(source).size() >= CMeasurementFiles::kSaveProgressBytes;
        bool cancelled = false;
        std::function<bool(qint64, qint64)> step;
        if (showing) {
            m_progress.SetProgress(0, tr("Saving measurement..."));
            m_progress.ShowProgress(true);
            step = [this, shown, &cancelled](qint64 done, qint64 total) {
                m_progress.SetProgress(int(done * 100 / qMax<qint64>(total, 1)),
                                       QStringLiteral("NULL"));
                QCoreApplication::processEvents();
                cancelled = m_progress.Cancelled();
                // A run begun meanwhile rewrites the working recording.
                return !cancelled && m_shown.Generation() == shown;
            };
        }
        const bool copied = CMeasurementFiles::CopyReplacing(source, target, &error, step);
        if (showing)
            m_progress.ShowProgress(false);
        if (m_shown.Generation() != shown) {
            ShowWarningBox(this, QStringLiteral("WQM"),
                           copied ? tr("A new measurement began while saving: %1 holds the one "
                                       "before it. The new measurement is not saved.")
                                        .arg(QDir::toNativeSeparators(target))
                                  : tr("A new measurement began while saving: nothing was "
                                       "saved."),
                           QMessageBox::Ok);
            return false;
        }
        if (cancelled) {
            ShowWarningBox(this, QStringLiteral("WQM"),
                           tr("Saving was cancelled: %1 was left as it was.")
                               .arg(QDir::toNativeSeparators(target)),
                           QMessageBox::Ok);
            return false;
        }
        if (!copied) {
            ShowWarningBox(this, QStringLiteral("WQM"),
                           tr("Error saving Measurement to %1 (%2). Please select a different "
                              "location.")
                               .arg(QDir::toNativeSeparators(target), error),
                           QMessageBox::Ok);
            return false;
        }
        break;
    }
    }
    const QFileInfo info(target);
    m_shown.Saved(info.absoluteFilePath(), records);
    // The pins go with their measurement; a side file left there by an
    // earlier measurement of that name would show on this one. Saved over
    // itself, the file keeps its own side file as it is.
    QString words;
    if (decision != CMeasurementFiles::ESave::SameFile) {
        const CPinFiles::SOutcome pins = CPinFiles::Write(
            ui->spectralView->resultMap, {CShownMeasurement::SideFile(m_shown.SavedPath())}, true);
        words = pins.Words();
        if (!pins.Ok())
            words += QLatin1Char('\n') + tr("The pins on show are not stored with it.");
    }
    // The file holds what is on show, but not all that was measured.
    if (m_shown.Incomplete())
        words += (words.isEmpty() ? QString() : QStringLiteral("\n")) + m_shown.IncompleteWords();
    if (!words.isEmpty())
        ShowWarningBox(this, QStringLiteral("WQM"),
                       tr("The measurement was saved to %1.\n%2")
                           .arg(QDir::toNativeSeparators(m_shown.SavedPath()), words),
                       QMessageBox::Ok);
    m_conf.SetSetting(EKey::LastMapPath, info.absolutePath());
    if (asked)
        m_conf.SetSetting(EKey::LastMapName, info.fileName());
    UpdateWindowTitle(info.fileName());
    return true;
}

void MainWindow::on_actionSave_Measurement_triggered()
{
    // The pins on show are the recompute's, still being read back.
    if (Refused(ERefuse::Recompute, tr("saving the measurement")))
        return;
    SaveMeasurement(QString());
}

bool MainWindow::CheckUnsavedMeasurement(EReplacedBy by, const QString &avoid)
{
    // The automatic save setting alone keeps nothing: only a save that
    // succeeded and holds every record that arrived does.
    if (!m_shown.AskBeforeReplacing(ui->resultTable->rowCount(),
                                    m_conf.BoolSetting(EKey::ShowSaveWarning)))
        return true;
    QString text;
    switch (by) {
    case EReplacedBy::Start:
        text = tr("The active measurement is not saved yet. Do you want to save the measurement "
                  "before starting the new measurement?");
        break;
    case EReplacedBy::Load:
        text = tr("The active measurement is not saved yet. Do you want to save the measurement "
                  "before loading another measurement?");
        break;
    case EReplacedBy::Close:
        text = tr("The active measurement is not saved yet. Do you want to save the measurement "
                  "before closing the program?");
        break;
    }
    // The records it lacks are lost already; saving keeps the rest.
    if (m_shown.Incomplete())
        text += QLatin1Char('\n') + m_shown.IncompleteWords();
    const int shown = m_shown.Generation();
    const int answer =
        ShowQuestionBox(this, QStringLiteral("WQM"), text,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    // The measurement asked about was replaced while the box was open (the
    // device began a run): the answer was about something that is gone.
    if (m_shown.Generation() != shown) {
        ShowWarningBox(this, QStringLiteral("WQM"),
                       tr("A new measurement began while the question was open: nothing was "
                          "saved or replaced."),
                       QMessageBox::Ok);
        return false;
    }
    if (answer == QMessageBox::Yes)
        return SaveMeasurement(QString(), avoid);
    // A box closed any other way than No keeps the measurement as well.
    return answer == QMessageBox::No;
}

bool MainWindow::AutoSaveMeasurement()
{
    // A run whose spectra were all unidentified holds records all the same.
    if ((ui->resultTable->rowCount() == 0 && m_shown.Records() == 0)
        || !m_conf.BoolSetting(EKey::AutosaveSingleMeasurement))
        return true;
    QString base = CMeasurementFiles::AutoSaveBase(
        m_conf.TextSetting(EKey::AutosaveFolder), m_conf.TextSetting(EKey::AutosaveFilename),
        DataFolder(), m_runStamp.templateName, m_runStamp.date, m_runStamp.time);
    if (base.isEmpty()) {
        qWarning() << "no folder for the automatic save";
        return true;
    }
    // The folder after the fields are filled in, so that "{d}" in the folder
    // makes one folder per day. Failures show in the save that follows.
    QDir().mkdir(QFileInfo(base).absolutePath());
    // Names are only as fine as the minute: a second measurement in the same
    // minute gets a counter instead of replacing the first.
    const QString free =
        CMeasurementFiles::FreeAutoSaveBase(base, m_shown.Source(), MeasureFilePath());
    if (free.isEmpty()) {
        ShowWarningBox(this, QStringLiteral("WQM"),
                       tr("Error saving Measurement to %1 (%2). Please select a different "
                          "location.")
                           .arg(QDir::toNativeSeparators(base + QStringLiteral(".msr")),
                                tr("every numbered name is taken")),
                       QMessageBox::Ok);
        return true;
    }
    base = free;
    // No picture without its measurement.
    if (!SaveMeasurement(base + QStringLiteral(".msr")))
        return true;
    const QString png = base + QStringLiteral(".png");
    QString error;
    if (!SaveResultImage(png, true, &error))
        ShowWarningBox(this, QStringLiteral("WQM"),
                       tr("Error saving the result picture to %1 (%2). The measurement was saved "
                          "to %3.")
                           .arg(QDir::toNativeSeparators(png), error,
                                QDir::toNativeSeparators(base + QStringLiteral(".msr"))),
                       QMessageBox::Ok);
    return true;
}

void MainWindow::SetStartTexts(const QString &templateName, const QString &date,
                               const QString &time)
{
    m_runStamp.templateName = templateName;
    m_runStamp.date = date;
    m_runStamp.time = time;
}

bool MainWindow::SaveResultImage(const QString &path, bool withTable, QString *error)
{
    QSpectrumWidget *view = ui->spectralView;
    int firstX = 0, yLow = 0, columns = 0, yHigh = 0, xStep = 0;
    view->resultMap.GetArea(&firstX, &yLow, &columns, &yHigh, &xStep);
    // Capped there: the area is the device's and may be far larger than
    // any table.
    const QSize mapSize = CMeasurementFiles::PictureMapSize(columns, yLow, yHigh);
    const int w = mapSize.width();
    const int h = mapSize.height();
    const int t = withTable ? CMeasurementFiles::kTableWidth : 0;

    // Opaque: painted on white, written without an alpha channel.
    QImage result(t + w, h, QImage::Format_RGB32);
    QImage map(w, h, QImage::Format_RGB32);
    QImage table;
    if (withTable)
        table = QImage(t, h, QImage::Format_RGB32);
    // Out of memory gives null images; nothing is drawn or written then.
    if (result.isNull() || map.isNull() || (withTable && table.isNull())) {
        qWarning() << "no memory for the result picture" << w << "x" << h;
        if (error)
            *error = tr("not enough memory for a picture of %1 x %2 pixels").arg(t + w).arg(h);
        return false;
    }
    result.fill(Qt::white);
    map.fill(Qt::white);
    {
        QPainter painter(&map);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        CLockGuard lock(view->paintLock);
        QRect rect(0, 0, w, h);
        view->PaintContents(&painter, rect, false);
    }
    if (withTable) {
        table.fill(Qt::white);
        ui->resultTable->render(&table, QPoint(0, 0), QRegion(0, 0, t, h),
                                QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    {
        QPainter painter(&result);
        if (withTable)
            painter.drawImage(0, 0, table);
        painter.drawImage(t, 0, map);
    }
    QString reason;
    if (!CMeasurementFiles::SaveImage(result, path, &reason)) {
        qWarning() << "result picture not written:" << path << reason;
        if (error)
            *error = reason;
        return false;
    }
    return true;
}

void MainWindow::AddMapPin(int type)
{
    CResultMap &map = ui->spectralView->resultMap;
    int x = -1, y = -1;
    map.GetCursorPosition(&x, &y);
    // A pin goes where the operator last clicked on the map.
    if (x <= 0 || y <= 0) {
        ShowInformationBox(this, QStringLiteral("WQM"),
                           tr("No pin was added: click the point of the map where the pin "
                              "goes, then add the pin."),
                           QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    // Pins live in their measurement's side file: without a recording
    // there is none, and a pin shown would be lost without a word.
    if (m_shown.PinFiles().isEmpty()) {
        ShowWarningBox(this, QStringLiteral("WQM"),
                       tr("The measurement on show has no recording to keep a pin with: %1 "
                          "could not be written when it began. No pin was added.")
                           .arg(QDir::toNativeSeparators(MeasureFilePath())),
                       QMessageBox::Ok);
        return;
    }
    const std::vector<CResultMapPin> before = map.Pins();
    map.AddPin(x, y, type);
    const CPinFiles::SOutcome stored = CPinFiles::Change(map, before, m_shown.PinFiles());
    ui->spectralView->RepaintInGuiThread();
    // A pin that could not be stored is not shown as if it were.
    if (!stored.Ok())
        ShowWarningBox(this, QStringLiteral("WQM"),
                       stored.Words() + QLatin1Char('\n') + tr("No pin was added."),
                       QMessageBox::Ok);
    else if (!stored.kept.isEmpty())
        ShowWarningBox(this, QStringLiteral("WQM"), stored.Words(), QMessageBox::Ok);
}

void MainWindow::on_actionAddPinBlue_triggered()
{
    AddMapPin(0);
}

void MainWindow::on_actionAddPinGreen_triggered()
{
    AddMapPin(1);
}

void MainWindow::on_actionAddPinRed_triggered()
{
    AddMapPin(2);
}

void MainWindow::on_actionClear_all_Map_Pins_triggered()
{
    if (ShowWarningBox(this, QString(), tr("Are you really sure to remove all Map Pins?"),
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    CResultMap &map = ui->spectralView->resultMap;
    const std::vector<CResultMapPin> before = map.Pins();
    map.ClearPins();
    const CPinFiles::SOutcome stored = CPinFiles::Change(map, before, m_shown.PinFiles());
    ui->spectralView->RepaintInGuiThread();
    if (!stored.Ok())
        ShowWarningBox(this, QStringLiteral("WQM"),
                       stored.Words() + QLatin1Char('\n') + tr("The pins stay."),
                       QMessageBox::Ok);
    else if (!stored.kept.isEmpty())
        ShowWarningBox(this, QStringLiteral("WQM"), stored.Words(), QMessageBox::Ok);
}

QString MainWindow::WriteMapPins(const QStringList &files, bool keepEmpty)
{
    return CPinFiles::Write(ui->spectralView->resultMap, files, !keepEmpty).Words();
}
