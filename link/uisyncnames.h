#pragma once

#include <QString>

#include <vector>

// The one list of the object names a UI sync may carry: those this program
// sends itself, from either end of the link. A received sync whose name is
// not listed here is ignored, whoever sends it, so a peer can reach only the
// actions and widgets the two ends keep in step and nothing else of the
// window (settings, files, firmware).
//
// The names are compared exactly: no case folding, no prefix, and the
// "btn" to "action" mapping of the receiver applies only after a name has
// been found here.
class CUiSyncNames
{
public:
    struct Entry
    {
        const char *name;
        // The action whose slot sends the name; nullptr for a name only the
        // device sends.
        const char *sentBy;
        // Whether the sync carries the sender's checked state.
        bool withValue;
    };

    static const std::vector<Entry> &Entries();
    static bool IsSynced(const QString &name);
};
