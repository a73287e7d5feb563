#pragma once

// What the template editor needs of the main window, so that it runs
// without one in tests.
class CTemplateEditorHost
{
public:
    virtual ~CTemplateEditorHost() = default;

    // The scanning table's position limits in whole mm ("min_mm_x",
    // "max_mm_x", "min_mm_y", "max_mm_y" of "init_wqm.xml"), read once per
    // run of the program.
    struct SLimits
    {
        int minX = 6;
        int maxX = 494;
        int minY = 6;
        int maxY = 331;
    };
    virtual SLimits TableLimits() = 0;

    // The last table-position package: its two positions in mm and whether
    // its flag selects the second one. All 0 before the first package.
    struct SPosition
    {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        bool second = false;
    };
    virtual SPosition LastTablePosition() const = 0;

    // Asked once the operator has confirmed an edit, before anything is
    // written: true refuses it (the host has told the operator why), and
    // neither a file nor the record changes.
    virtual bool RefuseTemplateChange() { return false; }
};
