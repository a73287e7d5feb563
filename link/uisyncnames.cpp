#include "link/uisyncnames.h"

const std::vector<CUiSyncNames::Entry> &CUiSyncNames::Entries()
{
    static const std::vector<Entry> entries = {
        // Tools whose state both ends show.
        {"actionLaser", "actionLaser", true},
        {"actionMesskopf", "actionMesskopf", true},
        {"actionZoom_Spectrum", "actionZoom_Spectrum", true},
        {"actionFreeze_Spectrum", "actionFreeze_Spectrum", true},
        // Scanning-table moves.
        {"actionMoveToTopLeft", "actionMoveToTopLeft", false},
        {"actionMoveToBottomRight", "actionMoveToBottomRight", false},
        {"actionMoveToTopRight", "actionMoveToTopRight", false},
        {"actionMoveToBottomLeft", "actionMoveToBottomLeft", false},
        {"actionMoveToCenter", "actionMoveToCenter", false},
        // The two calibrations go by each other's names on the other end.
        {"actionStart_Offset_Calibration", "actionStart_Laser_Calibration", false},
        {"actionStart_Laser_Calibration", "actionStart_Offset_Calibration", false},
        // Gain and scan count.
        {"actionSet_Gain_Min_Max", "actionSet_Gain_Min_Max", false},
        {"actionSet_Gain_50", "actionSet_Gain_50", false},
        {"actionScan_Count_Up", "actionScan_Count_Up", false},
        {"actionScan_Count_Down", "actionScan_Count_Down", false},
        {"actionSet_Gain_Up", "actionSet_Gain_Up", false},
        {"actionSet_Gain_Down", "actionSet_Gain_Down", false},
        {"actionSetOrgSpec", "actionSetOrgSpec", false},
        // The device's own: its start control pops back after a measurement,
        // and it shows or hides the bottom bars.
        {"btnStart", nullptr, false},
        {"bottomBar", nullptr, false},
        {"bottomBar2", nullptr, false},
    };
    return entries;
}

bool CUiSyncNames::IsSynced(const QString &name)
{
    for (const Entry &e : Entries()) {
        if (name == QLatin1String(e.name))
            return true;
    }
    return false;
}
