#pragma once

#include "dialogs/namedbuttongroup.h"

#include <QActionGroup>
#include <QSignalMapper>

// The window's named button groups: one checked at most, found by name.
struct SButtonGroups
{
    explicit SButtonGroups(QWidget *owner)
        : net(owner)
        , remoteNet(owner)
        , spare(owner)
        , file(owner)
        , color(owner)
        , head(owner)
    {}
    CNamedButtonGroup net;       // the detector's nets
    CNamedButtonGroup remoteNet; // the nets on the device
    CNamedButtonGroup spare;
    CNamedButtonGroup file;  // the slot file commands
    CNamedButtonGroup color; // the material colour buttons
    CNamedButtonGroup head;  // laser and measuring head
};

// The window's exclusive action groups, owned by the window.
struct SActionGroups
{
    explicit SActionGroups(QObject *owner)
        : showResults(new QActionGroup(owner))
        , displayAs(new QActionGroup(owner))
        , warmUp(new QActionGroup(owner))
        , coolDown(new QActionGroup(owner))
        , laserBlink(new QActionGroup(owner))
    {}
    QActionGroup *showResults;
    QActionGroup *displayAs;
    QActionGroup *warmUp;
    QActionGroup *coolDown;
    QActionGroup *laserBlink;
};

// The choice in force of an exclusive action group, kept on the group: by
// the time the group reports a new choice it has let go of the old one, and
// a refused choice goes back to it. Null for none.
inline QAction *ChoiceInForce(const QActionGroup *group)
{
    return qobject_cast<QAction *>(group->property("choiceInForce").value<QObject *>());
}
inline void SetChoiceInForce(QActionGroup *group, QAction *action)
{
    group->setProperty("choiceInForce", QVariant::fromValue<QObject *>(action));
}

// Each maps its widgets' clicks to one handler.
struct SSignalMappers
{
    QSignalMapper material;
    QSignalMapper slot;
    QSignalMapper net;
    QSignalMapper remoteNet;
    QSignalMapper color;
};
