#pragma once

#include <memory>

class QPagedPaintDevice;
class QPrinter;

// Where printouts that need no print dialog go (a report the device asks
// for). The default is the system's default printer in high resolution,
// portrait; tests install a source that prints into a PDF file.
class CPrinterSource
{
public:
    virtual ~CPrinterSource() = default;
    virtual std::unique_ptr<QPagedPaintDevice> CreateReportPrinter() = 0;
    // The printer the print dialog sets up for a report the operator
    // prints: by default the system's default printer in high resolution.
    virtual std::unique_ptr<QPrinter> CreateDialogPrinter();

    // Process-wide source; nullptr restores the default printer.
    static void Install(CPrinterSource *source);
    static CPrinterSource &Current();
};
