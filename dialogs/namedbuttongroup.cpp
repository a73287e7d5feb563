/*
 * Keeps buttons and actions in maps sorted by name and answers searches by walking them. Button
 * and Action insert an empty entry for an unknown name, and buttons can be destroyed at any time,
 * so each walk tests the pointer before using it. Operations that change buttons walk a copy of
 * the map, because the change can run handlers that alter the original.
 */
#include "dialogs/namedbuttongroup.h"

#include <QActionGroup>
#include <QWidget>
#include <iterator>

CNamedButtonGroup::CNamedButtonGroup(QWidget *owner)
    : m_actionGroup(new QActionGroup(owner))
{}

CNamedButtonGroup::~CNamedButtonGroup()
{
    // Null when the owner has already deleted the group, and deleting null does nothing.
    delete m_actionGroup.data();
}

void CNamedButtonGroup::AddButton(const QString &name, QAbstractButton *button)
{
    // A name registered twice keeps the later button.
    m_buttons[name] = button;
}

void CNamedButtonGroup::AddAction(const QString &name, QAction *action)
{
    m_actions[name] = action;
    if (action && m_actionGroup)
        m_actionGroup->addAction(action);
}

QAbstractButton *CNamedButtonGroup::Button(const QString &name)
{
    return m_buttons[name];
}

QAction *CNamedButtonGroup::Action(const QString &name)
{
    return m_actions[name];
}

QAbstractButton *CNamedButtonGroup::FindByProperty(const QString &property,
                                                   const QVariant &value) const
{
    const QByteArray key = property.toLatin1();
    for (const auto &button : m_buttons) {
        if (button && button->property(key.constData()) == value)
            return button;
    }
    return nullptr;
}

QAbstractButton *CNamedButtonGroup::FindBySpec(const QString &spec) const
{
    // A button without the property reads as empty text, so an empty spec finds it.
    for (const auto &button : m_buttons) {
        if (button && button->property("spec").toString() == spec)
            return button;
    }
    return nullptr;
}

QAbstractButton *CNamedButtonGroup::NextButton(QAbstractButton *button, bool backward,
                                               bool wrap) const
{
    if (!button) {
        for (const auto &entry : m_buttons) {
            if (entry)
                return entry;
        }
        return nullptr;
    }
    auto start = m_buttons.cend();
    // Searched by pointer, so a button registered under two names starts from the first of them.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        if (it.value() == button) {
            start = it;
            break;
        }
    }
    if (start == m_buttons.cend())
        return nullptr;

    // Entries without a live button are stepped over, so neither a lookup
    // of an unknown name nor a destroyed button cuts a walk short. With wrap
    // the search comes round to the start, so a lone button is its own
    // neighbour.
    const int count = m_buttons.size();
    auto it = start;
    // With "a", "b", "c" and "b" destroyed, forward from "a" gives "c"; from "c" it gives "a" with
    // wrap and null without. At most count steps are made, the last of which lands on the start
    // again.
    for (int step = 1; step <= count; ++step) {
        if (backward) {
            if (it == m_buttons.cbegin()) {
                if (!wrap)
                    return nullptr;
                it = m_buttons.cend();
            }
            --it;
        } else {
            ++it;
            if (it == m_buttons.cend()) {
                if (!wrap)
                    return nullptr;
                it = m_buttons.cbegin();
            }
        }
        if (it.value())
            return it.value();
    }
    return nullptr;
}

bool CNamedButtonGroup::CheckedButton(QAbstractButton *&button, QString &name) const
{
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        if (it.value() && it.value()->isChecked()) {
            button = it.value();
            name = it.key();
            return true;
        }
    }
    return false;
}

void CNamedButtonGroup::CheckExclusive(const QString &name)
{
    // Walk a copy: a toggled handler may register or look up buttons.
    const auto buttons = m_buttons;
    // The copy holds guarded pointers too, so a button deleted by a handler reads as null here.
    // Changes go in name order: moving the check from "b" to "a" checks "a" first, and both are
    // briefly checked unless the buttons exclude each other themselves.
    for (auto it = buttons.cbegin(); it != buttons.cend(); ++it) {
        QAbstractButton *button = it.value();
        if (!button)
            continue;
        if (it.key() != name)
            button->setChecked(false);
        else if (!button->isChecked())
            button->setChecked(true);
    }
}

void CNamedButtonGroup::SetStyleClass(const QString &styleClass)
{
    const auto buttons = m_buttons;
    for (const auto &button : buttons) {
        if (button)
            button->setProperty("class", styleClass);
    }
}

void CNamedButtonGroup::SetStyleSheet(const QString &styleSheet)
{
    const auto buttons = m_buttons;
    for (const auto &button : buttons) {
        if (button)
            button->setStyleSheet(styleSheet);
    }
}
