#pragma once

#include <QtGlobal>
#include <functional>

class QObject;

// Source of the single-shot timers behind the time-outs of windows and
// dialogs (message time-outs, key holds). The default runs a QTimer; tests
// install a fake one and move time by hand, so no test waits out a time-out.
class CTimerSource
{
public:
    virtual ~CTimerSource() = default;

    // Calls fn once, after ms milliseconds, on context's thread; never when
    // context has been destroyed by then. A started timer cannot be stopped.
    virtual void SingleShot(int ms, QObject *context, std::function<void()> fn) = 0;
    // Blocks the calling thread for ms milliseconds (the pauses of a mode
    // switch or of the calibration display). Timers do not fire meanwhile.
    virtual void Sleep(int ms);

    // Process-wide source; nullptr restores the QTimer one.
    static void Install(CTimerSource *source);
    static CTimerSource &Current();
};
