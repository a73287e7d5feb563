#pragma once

#include <QString>

// What the main window shows for a state reported by the calibrator.
struct SCalibrationDisplay
{
    QString text;        // for info label 6; empty clears nothing by itself
    bool beep = false;   // Beep(0)
    bool busy = false;   // the view's busy indication
    int pauseMs = 0;     // pause on the reporting thread after showing the text
    bool finish = false; // the calibration is closed after the pause
};

// State 8 ends the calibration with the calibrator's message, "Stop
// triggering!" when it has none. Unknown states show nothing.
SCalibrationDisplay CalibrationDisplay(int state, const QString &calibratorMessage);
