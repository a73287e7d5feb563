// Commands of the slot buttons, slot selection from the view, the menu and
// the keyboard, and storing the live spectrum in a slot.
#include "app/mainwindow.h"
#include "app/slotrules.h"
#include "core/settingskeys.h"
#include "dialogs/messagebox.h"
#include "dialogs/screenmessage.h"
#include "ui_mainwindow.h"
#include "view/spectrumwidget.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// The menu's "Save current" and "Load into current" act on the slot
// selected: with none, or with a spectrum that is no slot (the live one),
// the operator is told why nothing happens.
void TellNoSlotSelected(QWidget *parent, const CSpectrum *selected, bool save)
{
    // The two tests of a null selection come first, so both later branches may take it that a
    // spectrum is selected and merely isn't a slot.
    QString text;
    if (!selected && save)
        text = MainWindow::tr("No spectrum is selected: select the slot to save first.");
    else if (!selected)
        text = MainWindow::tr("No spectrum is selected: select the slot to load into first.");
    else if (save)
        text = MainWindow::tr("The spectrum selected is not a slot: select the slot to save "
                              "first.");
    else
        text = MainWindow::tr("The spectrum selected is not a slot: select the slot to load "
                              "into first.");
    ShowWarningBox(parent, QString(), text, QMessageBox::Ok);
}

} // namespace

// A widget that is no button casts to null and the click is dropped. The empty command leaves the
// choice to the button's own "cmd" property.
void MainWindow::SpecButtonClicked(QWidget *widget)
{
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        ExecuteSlotCommand(button, nullptr, QString());
}

// Callers name either the button or the slot, and the other is looked up: a button's "spec"
// property holds the slot's name, and a slot's slotName finds its button. When neither is given or
// the lookup fails, it returns early and m_slotAction stays armed for the next call.
void MainWindow::ExecuteSlotCommand(QAbstractButton *button, CSpectrum *slot, QString command)
{
    Beep(0);
    if (button && !slot) {
        const QString spec = button->property("spec").toString();
        slot = spec.isEmpty() ? nullptr : FindSlotByName(spec);
        if (!slot)
            return;
    } else if (!button && slot) {
        if (slot->slotName.isEmpty())
            return;
        button = m_slotButtons.FindBySpec(slot->slotName);
        if (!button)
            return;
        // Checked here so that isChecked() below reads true: a slot chosen from the view, menu or
        // keyboard is then highlighted, not deselected.
        button->setChecked(true);
    } else if (!button) {
        return;
    }
    BeepIfSoundOn();
    const bool checked = button->isChecked();
    m_buttons.file.CheckExclusive(QString());
    if (command.isEmpty())
        command = button->property("cmd").toString();

    enum { Select, Clear, Load, Save } action = Select;
    // An armed m_slotAction of 1, 2 or 3 outranks the command: with 2 armed, a button whose "cmd"
    // is "del" loads into its slot instead of clearing it. A command that matches none of the
    // three words selects.
    switch (m_slotAction) {
    case 1: action = Clear; break;
    case 2: action = Load; break;
    case 3: action = Save; break;
    default:
        if (command == QLatin1String("del")) {
            action = Clear;
        } else if (command == QLatin1String("open")) {
            // Leaves without the reset at the end: this branch is reached only when m_slotAction
            // is none of 1 to 3, so no armed action is left over.
            OpenSpectraIntoSlots(slot);
            return;
        } else if (command == QLatin1String("save")) {
            action = Save;
        }
    }

    switch (action) {
    case Clear:
        ClearSlot(slot);
        button->setChecked(false);
        break;
    case Load:
        LoadSlotFromFolder(slot, button->property("deftxt").toString());
        break;
    case Save:
        if (slot->visible)
            SaveSlotSpectrum(slot, QString());
        else
            CScreenMessage::ShowMessage(tr("Spectrum is empty!"), 2000, 0);
        break;
    case Select:
        // A slot in use follows its button: checked highlights it, unchecked takes the highlight
        // off but keeps m_selectedSlotName. Only when online results are set to 2 does it also
        // become the pending target and get evaluated.
        if (slot->visible) {
            HighlightSpectrum(slot, checked, false);
            if (checked) {
                m_selectedSlotName = slot->slotName;
                if (m_conf.ShowOnlineResults() == 2) {
                    SetPendingTarget(slot);
                    EvaluateDisplayedSpectrum(slot);
                }
            }
        } else if (m_circularMode != 0) {
            CSpectrum *source = TargetSpectrum(true);
            // In circular mode, pressing an empty slot fills it with a copy of the target
            // spectrum. A source that is missing, empty or the slot itself leaves nothing to copy,
            // so the button is released.
            if (source && source != slot && !source->IsEmpty(true)) {
                slot->CopyFrom(source, true);
                slot->visible = true;
                HighlightSpectrum(slot, true, false);
                ReevaluateSpectra();
            } else {
                button->setChecked(false);
            }
        } else {
            button->setChecked(false); // an empty slot cannot be selected
        }
        break;
    }
    // An armed action serves one command; the next click selects again unless it is armed anew.
    m_slotAction = 0;
    SpectrumView()->RepaintInGuiThread();
}

void MainWindow::on_SpecSelectionChanged()
{
    // The highlighted spectrum goes in as the slot, so its button gets checked to match the view.
    // One whose slotName is empty has no button and is dropped there.
    if (CSpectrum *highlighted = m_conf.Highlighted()) {
        ExecuteSlotCommand(nullptr, highlighted, QString());
    } else if (m_conf.ShowOnlineResults() == 2) {
        ResetSpectrumInfoLabels();
        SpectrumView()->RepaintInGuiThread();
    }
}

// Steps over slots not in use and doesn't wrap round. With only the slots at indexes 0 and 2
// visible, forward from 0 gives 2, and forward from 2 gives 2 again. With nothing highlighted,
// either direction takes the first visible slot.
void MainWindow::SelectNeighbourSlot(bool forward)
{
    CSpectrum *current = m_conf.Highlighted();
    if (m_mode != 1)
        return;
    CSpectrum *chosen = nullptr;
    const int at = m_slotList.indexOf(current);
    if (!current) {
        for (CSpectrum *s : m_slotList) {
            if (s->visible) {
                chosen = s;
                break;
            }
        }
    } else if (at < 0) {
        chosen = current; // not a slot: taken again
    } else if (forward) {
        chosen = current; // the last one stays
        for (int i = at + 1; i < m_slotList.size(); ++i) {
            if (m_slotList[i]->visible) {
                chosen = m_slotList[i];
                break;
            }
        }
    } else {
        // Unlike forward, nothing is preset here: with no visible slot before the current one,
        // chosen stays null and no command runs.
        for (int i = at - 1; i >= 0 && !chosen; --i) {
            if (m_slotList[i]->visible)
                chosen = m_slotList[i];
        }
    }
    if (chosen)
        ExecuteSlotCommand(nullptr, chosen, QString());
}

void MainWindow::on_actionSelectNextSpectrum_triggered()
{
    SelectNeighbourSlot(true);
}

void MainWindow::on_actionSelectPrevSpectrum_triggered()
{
    SelectNeighbourSlot(false);
}

void MainWindow::on_actionSave_current_Spektrum_triggered()
{
    CSpectrum *s = m_conf.Highlighted();
    // The slot commands act on slots; the average has a save of its own.
    if (s && s == &AverageSpectrum()) {
        ShowWarningBox(this, QString(),
                       tr("The average spectrum is the mean of the slots on show, not a slot: "
                          "save it with \"Save Average-Spectrum...\"."),
                       QMessageBox::Ok);
        return;
    }
    if (!s || !m_slotList.contains(s))
        TellNoSlotSelected(this, s, true);
    else
        ExecuteSlotCommand(nullptr, s, QStringLiteral("save"));
}

void MainWindow::on_actionLoad_into_current_Spektrum_triggered()
{
    CSpectrum *s = m_conf.Highlighted();
    // The load into the average is refused there, with words.
    if (s && s == &AverageSpectrum())
        OpenSpectraIntoSlots(s);
    else if (!s || !m_slotList.contains(s))
        TellNoSlotSelected(this, s, false);
    else
        ExecuteSlotCommand(nullptr, s, QStringLiteral("open"));
}

void MainWindow::on_actionCopy_current_Measure_Spec_triggered()
{
    CSpectrum *live = LiveSpectrum();
    CSpectrum *target = nullptr;
    if (live) {
        // Held over both the empty test and the copy, so they see the same live values; it is
        // released before the evaluation below.
        CLockGuard guard(live);
        if (!live->IsEmpty(true)) {
            // Cleared only once the live spectrum proves not empty, and before TargetSpectrum is
            // asked.
            m_pendingTarget = nullptr;
            target = TargetSpectrum(true);
            if (target && target != live) {
                target->CopyFrom(live, true);
                HighlightSpectrum(target, true, false);
                m_selectedSlotName = target->slotName;
            }
        }
    }
    // Still null when there is no live spectrum or it is empty; then only the repaint follows. The
    // average is brought up to date before the target is evaluated.
    if (target) {
        FollowShownSlots(AverageSpectrum(), m_slotList);
        EvaluateDisplayedSpectrum(target);
    }
    SpectrumView()->RepaintInGuiThread();
}

// Keys handled here stop here; only the others go on to QMainWindow. Up and Down step through the
// slots, while the page keys scroll the area without changing the selection.
void MainWindow::keyPressEvent(QKeyEvent *event)
{
    QScrollBar *bar = ui->scrollArea->verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Backspace: on_actionDel_Last_Copied_Spec_triggered(); break;
    case Qt::Key_Up: on_actionSelectPrevSpectrum_triggered(); break;
    case Qt::Key_Down: on_actionSelectNextSpectrum_triggered(); break;
    case Qt::Key_PageUp:
        if (bar)
            bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        if (bar)
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case Qt::Key_Plus: on_actionSelect_Next_Device_triggered(); break;
    case Qt::Key_Minus: on_actionSelect_Prev_Device_triggered(); break;
    case Qt::Key_Space: on_actionCopy_current_Measure_Spec_triggered(); break;
    default: QMainWindow::keyPressEvent(event);
    }
}
