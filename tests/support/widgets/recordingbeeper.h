#pragma once

#include "dialogs/beeper.h"

#include <QList>

// A beeper that only counts: every Beep call is kept with its duration.
class RecordingBeeper : public CBeeper
{
public:
    void Beep(int duration) override { durations.append(duration); }
    int Count() const { return durations.size(); }
    QList<int> durations;
};
