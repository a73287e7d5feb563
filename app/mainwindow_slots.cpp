// The spectrum slots: building them, which slot is selected or receives the
// next spectrum, clearing, the average and the slot context menu.
#include "app/mainwindow.h"
#include "app/slotrules.h"
#include "core/settingskeys.h"
#include "dialogs/messagebox.h"
#include "dialogs/specframe.h"
#include "ui_mainwindow.h"
#include "view/spectrumwidget.h"

#include <QMenu>
#include <QScrollArea>

namespace {

// The average off: hidden, and its toggle and save command with it, so
// that neither stands for an average no longer shown.
void SwitchAverageOff(Ui::MainWindow *ui, CSpectrum &average)
{
    average.visible = false;
    // setChecked emits toggled but not triggered, so on_actionShow_Average_Spectrum_triggered does
    // not run again from here.
    ui->actionShow_Average_Spectrum->setChecked(false);
    ui->actionSave_average_Spectrum->setVisible(false);
}

} // namespace

// The argument is not used; the number of slots comes from the settings. Slots are appended and
// none is removed, so a second call would add the same names again.
void MainWindow::BuildSpectrumSlots(int)
{
    // Bounded by what the slot list can show, so that a huge value builds
    // no more frames than that.
    const int count =
        CSlotLayout::Count(m_conf.IntSetting(EKey::SpecSlots), QSpecFrame().maximumHeight());
    QLayout *area = ui->specListlArea->layout();
    for (int i = 0; i < count; ++i) {
        const QString name = CSlotLayout::Name(i);
        auto *frame = new QSpecFrame(ui->specListlArea);
        frame->setObjectName(QStringLiteral("specFrame_%1").arg(i));
        area->addWidget(frame);
        // Looked up under its designer name, as is the first round of the loop below. The renaming
        // has to wait until after that loop, or findChild would return null there.
        auto *button = frame->findChild<CSpecBtn *>(QStringLiteral("spcbtn"));
        // The caption button first, then the three command buttons.
        for (const char *child : {"spcbtn", "btnDelete", "btnOpen", "btnSave"}) {
            auto *b = frame->findChild<QAbstractButton *>(QLatin1String(child));
            b->setProperty("spec", name);
            MapSlotButton(b);
        }
        button->setObjectName(QStringLiteral("_specbtn_%1").arg(i));
        // Kept for good beside the changing text: ShowEmptySlotCaption reads it back when the slot
        // is cleared.
        button->setProperty("deftxt", CSlotLayout::Caption(i));
        button->setProperty("text", CSlotLayout::Caption(i));

        auto spectrum = std::make_unique<CSpectrum>();
        spectrum->SetPixelCount(m_conf.PixelCount());
        spectrum->slotName = name;
        spectrum->color = m_conf.ColorForIndex(CSlotLayout::ColorIndex(i));
        spectrum->penStyle = CSlotLayout::PenStyle(i);
        spectrum->visible = false;
        spectrum->slotButton = button;
        button->color = spectrum->color;
        button->penStyle = Qt::PenStyle(spectrum->penStyle);

        m_slotButtons.AddButton(name, button);
        // m_slotList only points to the spectrum, m_slotStore owns it. The pointer is taken before
        // the move, which leaves the local one null.
        m_slotList.append(spectrum.get());
        m_slotStore.push_back(std::move(spectrum));
    }
    AttachSlotSpectra();
    AverageSpectrum().visible = false;
}

// Sends the button's clicks through the one slot mapper, which passes on the button itself. To be
// called once for each button: a second connection would report every click twice.
void MainWindow::MapSlotButton(QObject *button)
{
    auto *b = qobject_cast<QAbstractButton *>(button);
    if (!b)
        return;
    m_mappers.slot.setMapping(b, b);
    connect(b, &QAbstractButton::clicked, &m_mappers.slot, qOverload<>(&QSignalMapper::map));
}

void MainWindow::DetachSlotSpectra()
{
    for (CSpectrum *s : m_slotList)
        m_conf.Remove(s);
}

void MainWindow::AttachSlotSpectra()
{
    // Removed first, so that a repeated call does not add the slots on top of an earlier
    // registration.
    DetachSlotSpectra();
    for (CSpectrum *s : m_slotList)
        m_conf.Add(s);
}

CSpectrum *MainWindow::SelectedSpectrum()
{
    return SelectedSpectrum(true, true);
}

// The highlighted spectrum wins, and it may be the average, which is no slot. With the live one
// highlighted, (true, true) gives the first slot, (false, true) gives null and excludeLive off
// gives the live spectrum.
CSpectrum *MainWindow::SelectedSpectrum(bool fallbackFirst, bool excludeLive)
{
    CSpectrum *highlighted = m_conf.Highlighted();
    if (highlighted && !(excludeLive && highlighted == LiveSpectrum()))
        return highlighted;
    return fallbackFirst && !m_slotList.isEmpty() ? m_slotList.first() : nullptr;
}

CSpectrum *MainWindow::FindSlotByName(const QString &name) const
{
    for (CSpectrum *s : m_slotList) {
        if (s->slotName == name)
            return s;
    }
    return nullptr;
}

// Counts from 1, and gives -1 when there is neither a selection nor a slot. A selected spectrum
// outside the list gets the number after the last: with 10 slots the third gives 3, the average
// 11.
int MainWindow::SelectedSlotNumber()
{
    CSpectrum *s = SelectedSpectrum(false, true);
    if (!s)
        s = SelectedSpectrum(true, true);
    if (!s)
        return -1;
    const int index = m_slotList.indexOf(s);
    return index < 0 ? m_slotList.size() + 1 : index + 1;
}

// Counts from 1. With every slot filled the result is one past the last, so check it before using
// it as an index. Free means without data here, while TargetSpectrum goes by visible.
int MainWindow::FirstFreeSlotNumber()
{
    for (int i = 0; i < m_slotList.size(); ++i) {
        if (m_slotList[i]->IsEmpty(true))
            return i + 1;
    }
    return m_slotList.size() + 1;
}

// Hidden spectra are ignored, so set visible before highlighting and take the highlight off before
// hiding. With toggle set, the value of on does not matter. A null spectrum with on set takes the
// highlight away.
void MainWindow::HighlightSpectrum(CSpectrum *s, bool on, bool toggle)
{
    if (s && !s->visible)
        return;
    if (toggle)
        m_conf.Highlight(s, true, true);
    else if (s && m_conf.IsHighlighted(s) != on)
        m_conf.Highlight(s, false, true);
    else if (!s && on)
        m_conf.Highlight(nullptr, false, false);
    // The buttons follow the state read back from m_conf, not the one asked for, so they also fit
    // after a toggle.
    m_slotButtons.CheckExclusive(s && m_conf.IsHighlighted(s) ? s->slotName : QString());
    if (s)
        ScrollSlotIntoView(s);
}

void MainWindow::ScrollSlotIntoView(CSpectrum *s)
{
    if (!s || !s->slotButton)
        return;
    // The margin of one frame height keeps part of the neighbouring slots in view.
    if (auto *frame = qobject_cast<QSpecFrame *>(s->slotButton->parentWidget()))
        ui->scrollArea->ensureWidgetVisible(frame, 0, frame->height());
}

void MainWindow::SetPendingTarget(CSpectrum *spectrum)
{
    m_pendingTarget = spectrum;
}

// A pending target comes first, then in mode 1 a slot, otherwise the live spectrum. The result can
// be null when there is no live spectrum.
CSpectrum *MainWindow::TargetSpectrum(bool markInUse)
{
    CSpectrum *live = LiveSpectrum();
    CSpectrum *result = nullptr;
    bool highlight = false;
    if (m_pendingTarget) {
        result = m_pendingTarget;
        // Good for one spectrum only: the next call chooses by mode again, even if this one did
        // not mark the target.
        m_pendingTarget = nullptr;
        if (live && result != live)
            live->visible = false;
    } else if (m_mode == 1 && !m_slotList.isEmpty()) {
        if (live)
            live->visible = false;
        if (m_circularMode) {
            result = m_slotList.first();
        } else {
            // The last slot stands in when none is free, and is then used again. With slots 1 and
            // 2 of 4 shown, slot 3 is taken; with all 4 shown, slot 4.
            result = m_slotList.last();
            for (CSpectrum *s : m_slotList) {
                if (!s->visible) {
                    result = s;
                    break;
                }
            }
            highlight = true;
        }
    } else {
        // Also with no slots at all: the live spectrum receives.
        result = live;
    }
    if (markInUse && result)
        result->visible = true;
    // After marking: a free slot can only be highlighted once in use.
    if (highlight)
        HighlightSpectrum(result, true, false);
    return result;
}

void MainWindow::ClearSlot(CSpectrum *s)
{
    if (!s)
        return;
    // Must come before visible is reset below, since HighlightSpectrum does nothing for a hidden
    // spectrum.
    HighlightSpectrum(s, false, false);
    // A short file read into the slot is gone with it: the slot holds a
    // whole spectrum again.
    {
        CLockGuard guard(s);
        s->SetPixelCount(m_conf.PixelCount());
    }
    s->Clear(0, 0.0f);
    s->ClearResults();
    s->visible = false;
    s->name.clear();
    ShowEmptySlotCaption(s);
    // Done last, when the slot is already hidden and empty, so that the average is matched to the
    // slots as they now are.
    if (s != &AverageSpectrum())
        FollowShownSlots(AverageSpectrum(), m_slotList);
}

void MainWindow::ShowEmptySlotCaption(CSpectrum *s)
{
    if (QWidget *button = s->slotButton) {
        const QString caption = button->property("deftxt").toString();
        // Both texts get the caption, so that no result of the old spectrum is left under either
        // of them.
        button->setProperty("raw_info", caption);
        button->setProperty("net_info", caption);
        button->setProperty("text", button->property(ui->btnDetect->isChecked() ? "net_info"
                                                                              : "raw_info"));
    }
}

void MainWindow::ClearAllSlots()
{
    // The average goes first, so it is already hidden when ClearSlot calls FollowShownSlots for
    // each slot.
    ClearSlot(&AverageSpectrum());
    SwitchAverageOff(ui, AverageSpectrum());
    for (CSpectrum *s : m_slotList)
        ClearSlot(s);
    ui->scrollArea->ensureVisible(0, 0, 0, 0);
    ResetSpectrumInfoLabels();
    if (CSpectrum *live = LiveSpectrum()) {
        live->Clear(0, 0.0f);
        live->visible = false;
    }
    SpectrumView()->RepaintInGuiThread();
}

void MainWindow::on_btnClearSpec_clicked()
{
    // This button clears without asking; the menu command asks first and then comes here.
    Beep(0);
    ClearAllSlots();
}

void MainWindow::on_actionClearSpectra_triggered()
{
    BeepIfSoundOn();
    if (ShowWarningBox(this, QString(), tr("Are you really sure to clear all spectra?"),
                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
        == QMessageBox::Ok)
        on_btnClearSpec_clicked();
}

void MainWindow::on_actionSelectedClear_triggered()
{
    // No fallback to the first slot: without a selection nothing may be cleared.
    CSpectrum *s = SelectedSpectrum(false, true);
    if (!s)
        return;
    ClearSlot(s);
    if (s == &AverageSpectrum())
        SwitchAverageOff(ui, *s);
    SpectrumView()->RepaintInGuiThread();
    if (auto *button = qobject_cast<QAbstractButton *>(s->slotButton))
        button->setChecked(false);
}

// Clears the highlighted spectrum and moves the highlight to the nearest shown slot before it.
// With slots 1, 2 and 4 shown and 4 highlighted, 4 is cleared and 2 highlighted.
void MainWindow::on_actionDel_Last_Copied_Spec_triggered()
{
    CSpectrum *s = m_conf.Highlighted();
    if (!s) {
        m_selectedSlotName.clear();
        SpectrumView()->RepaintInGuiThread();
        return;
    }
    ClearSlot(s);
    if (s == &AverageSpectrum())
        SwitchAverageOff(ui, *s);
    CSpectrum *previous = nullptr;
    // A spectrum that is not in the list, such as the average, never ends the loop early, so the
    // last shown slot is found.
    for (CSpectrum *slot : m_slotList) {
        if (slot == s)
            break;
        if (slot->visible)
            previous = slot;
    }
    if (previous)
        m_selectedSlotName = previous->slotName;
    // With no shown slot before it, previous is null and the highlight is taken away.
    HighlightSpectrum(previous, true, false);
    SpectrumView()->RepaintInGuiThread();
}

// Only notes what is to be done with a slot: 1 for btnNew, 2 for btnLoadSpec, 3 for btnSaveSpec, 0
// for nothing. Releasing the button disarms it.
void MainWindow::ArmSlotAction(const QString &button, bool checked, int action)
{
    Beep(0);
    if (!checked) {
        m_slotAction = 0;
        return;
    }
    m_buttons.file.CheckExclusive(button);
    m_slotAction = action;
}

void MainWindow::on_btnNew_clicked(bool checked)
{
    ArmSlotAction(QStringLiteral("btnNew"), checked, 1);
}

void MainWindow::on_btnLoadSpec_clicked(bool checked)
{
    ArmSlotAction(QStringLiteral("btnLoadSpec"), checked, 2);
}

void MainWindow::on_btnSaveSpec_clicked(bool checked)
{
    ArmSlotAction(QStringLiteral("btnSaveSpec"), checked, 3);
}

void MainWindow::on_btnAvg_clicked(bool on)
{
    Beep(0);
    CSpectrum &average = AverageSpectrum();
    // While saving is armed, a click leaves a shown average as it is, neither recalculated nor
    // switched off.
    if (m_slotAction == 3 && average.visible)
        return;
    if (on) {
        average.SetAverageOf(m_slotList);
        // Shown before it is highlighted, as HighlightSpectrum passes over hidden spectra.
        average.visible = true;
        ui->actionSave_average_Spectrum->setVisible(true);
        HighlightSpectrum(&average, true, false);
    } else {
        SwitchAverageOff(ui, average);
    }
    SpectrumView()->RepaintInGuiThread();
}

void MainWindow::on_actionShow_Average_Spectrum_triggered(bool on)
{
    on_btnAvg_clicked(on);
}

void MainWindow::FillSpecContextMenu(QMenu *menu)
{
    CSpectrum *s = SelectedSpectrum(false, true);
    if (!s) {
        menu->addAction(tr("No spectrum selected"));
        return;
    }
    // The menu does not take over these actions; they stay the window's and outlive the menu.
    menu->addAction(ui->actionSelectedClear);
    menu->addAction(ui->actionSelectedLoad);
    menu->addAction(ui->actionSelectedSave);
    const QString details = s->slotButton ? s->slotButton->toolTip() : QString();
    if (details.isEmpty())
        return;
    menu->addSeparator();
    menu->addAction(tr("Spectrum details:"));
    menu->addSeparator();
    // The tool tip has one detail per line, and each becomes an entry that only informs.
    for (const QString &line : details.split(QLatin1Char('\n')))
        menu->addAction(line);
}

void MainWindow::ShowSpecContextMenu(const QPoint &pos)
{
    QMenu menu(this);
    FillSpecContextMenu(&menu);
    menu.exec(SpectrumView()->mapToGlobal(pos));
}

CSpectrum *MainWindow::LiveSpectrum()
{
    // May be null, so callers check it before use.
    return m_conf.workingSpectrum;
}
