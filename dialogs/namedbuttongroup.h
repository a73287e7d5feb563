#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>

class QActionGroup;
class QWidget;

// Buttons and actions kept under text names. Every walk goes in the text
// order of the names ("colBtn10" before "colBtn2"), never in the order of
// registration.
//
// The registry owns none of its buttons or actions. Entries are guarded
// pointers, so a button destroyed behind the registry's back reads as an
// entry without a button, exactly like the empty entry a lookup of an
// unknown name leaves behind; every operation passes over such entries.
class CNamedButtonGroup
{
public:
    // The action group is created with owner as its parent.
    explicit CNamedButtonGroup(QWidget *owner);
    ~CNamedButtonGroup();

    CNamedButtonGroup(const CNamedButtonGroup &) = delete;
    CNamedButtonGroup &operator=(const CNamedButtonGroup &) = delete;

    void AddButton(const QString &name, QAbstractButton *button);
    // Also joins the action group, which keeps its actions exclusive.
    void AddAction(const QString &name, QAction *action);

    // An unknown name yields null and leaves an empty entry under it.
    QAbstractButton *Button(const QString &name);
    QAction *Action(const QString &name);

    // First button in name order whose dynamic property equals value.
    QAbstractButton *FindByProperty(const QString &property, const QVariant &value) const;
    // First button in name order whose "spec" property is the text.
    QAbstractButton *FindBySpec(const QString &spec) const;

    // Neighbour of button in name order; with no button, the first one.
    // Null when button is not registered or the walk runs off an end
    // without wrap.
    QAbstractButton *NextButton(QAbstractButton *button, bool backward, bool wrap) const;

    // First checked button in name order; outputs untouched when none is.
    bool CheckedButton(QAbstractButton *&button, QString &name) const;

    // Checks the named button and unchecks all others; an unknown or empty
    // name unchecks all. A button already checked is left alone.
    void CheckExclusive(const QString &name);

    // Takes effect when the style sheet is next applied to the buttons.
    void SetStyleClass(const QString &styleClass);
    void SetStyleSheet(const QString &styleSheet);

private:
    QMap<QString, QPointer<QAbstractButton>> m_buttons;
    QMap<QString, QPointer<QAction>> m_actions;
    // Held on the heap: the owner deletes its children, so a member object
    // would be deleted twice when the owner goes first.
    QPointer<QActionGroup> m_actionGroup;
};
