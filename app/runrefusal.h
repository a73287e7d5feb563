#pragma once

#include <QCoreApplication>
#include <QString>

// Whether the work under way refuses what the operator asks for, and the
// words it is refused with. The window only shows them.
class CRunRefusal
{
    // The words keep the window's translation context.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    enum class EScope {
        Batch,     // a batch runs or is held
        Recompute, // a recompute runs
        Running,   // either, or the device measures
        // The operator's change of what counts the run (detector,
        // configuration, modifiers, templates): as Running, but a sync from
        // the device and the program's own selections pass, except during a
        // recompute, which counts with the window's settings.
        Counting,
        // The device's own state (switches, moves, gain, times): as
        // Counting for the operator, but a sync from the device always
        // passes, also during a recompute, which does not count with it.
        Device,
        Partial, // the results on show are partial (a cancelled recompute)
        // Running or Partial: what is written or printed is a whole
        // measurement's.
        Unwhole,
    };
    struct SNow
    {
        bool ready = false;     // the window is built
        bool selecting = false; // the program itself selects a detector
        bool sync = false;      // a sync from the device is being applied
        bool batch = false;
        bool recomputing = false;
        bool measuring = false;
        bool partial = false;
    };

    // Whether Counting refuses now.
    static bool Counting(const SNow &now);
    static bool Refuses(EScope scope, const SNow &now)
    {
        return !Words(scope, now, QString()).isEmpty();
    }
    // Empty when nothing refuses; doing names what is refused ("loading
    // results").
    static QString Words(EScope scope, const SNow &now, const QString &doing);
};
