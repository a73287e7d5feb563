/*
 * Hands out printers through one process-wide source, which starts as the built-in default and can
 * be swapped at run time.
 */
#include "dialogs/printersource.h"

#include <QPrinter>
#include <atomic>

namespace {

class CDefaultPrinterSource : public CPrinterSource
{
public:
    std::unique_ptr<QPagedPaintDevice> CreateReportPrinter() override
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setPageOrientation(QPageLayout::Portrait);
        return printer;
    }
};

CDefaultPrinterSource g_defaultPrinters;
std::atomic<CPrinterSource *> g_printers{&g_defaultPrinters};

} // namespace

std::unique_ptr<QPrinter> CPrinterSource::CreateDialogPrinter()
{
    return std::make_unique<QPrinter>(QPrinter::HighResolution);
}

// Stores the bare pointer without taking ownership: the source must outlive its use, and passing
// nullptr before destroying it is enough.
void CPrinterSource::Install(CPrinterSource *source)
{
    g_printers.store(source ? source : &g_defaultPrinters);
}

CPrinterSource &CPrinterSource::Current()
{
    return *g_printers.load();
}
