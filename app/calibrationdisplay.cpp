/*
 * Maps a calibrator state number to what is shown for it, filling a default record so that a case
 * sets just what differs from silence with no pause.
 */
#include "app/calibrationdisplay.h"

SCalibrationDisplay CalibrationDisplay(int state, const QString &calibratorMessage)
{
    SCalibrationDisplay d;
    switch (state) {
    case 1:
        d.text = QStringLiteral("Measure now\nReference-Sample\nPress trigger!");
        d.beep = true;
        break;
    case 2:
        d.text = QStringLiteral("Hold trigger...");
        d.beep = true;
        break;
    // States 3 and 4 differ in the beep alone, as do 5 and 6 below.
    case 3:
    case 4:
        d.text = QStringLiteral("Recalibration running...");
        d.beep = state == 4;
        d.busy = true;
        break;
    case 5:
    case 6:
        d.text = QStringLiteral("Dark measurement\nnow running...");
        d.beep = state == 6;
        break;
    case 7:
        d.text = QStringLiteral("Saved as new\nreference spectrum!");
        d.beep = true;
        d.pauseMs = 1000; // long enough to be read before the next state
        break;
    case 8:
        d.text =
            calibratorMessage.isEmpty() ? QStringLiteral("Stop triggering!") : calibratorMessage;
        d.beep = true;
        // The caller gets the pause together with finish, and the calibration is closed only once
        // it has passed.
        d.pauseMs = 2000;
        d.finish = true;
        break;
    default: // 0 and unknown states
        break;
    }
    return d;
}
