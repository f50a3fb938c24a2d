/*
 * Puts a laid-out document on a real printer. PrinterDevice gives the layout its resolution and
 * page size, and print() then has the layout draw its sheets on the printer. Range, copies and
 * orientation are settled before painting begins.
 */
#include "print/PrinterOutput.h"

#include "base/Errors.h"
#include "print/PrintTexts.h"
#include "print/SheetLayout.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

int PrinterDevice::dpiX() const
{
    return m_printer.logicalDpiX();
}

int PrinterDevice::dpiY() const
{
    return m_printer.logicalDpiY();
}

void PrinterDevice::setLandscape(bool landscape)
{
    m_printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool PrinterDevice::landscape() const
{
    return m_printer.pageLayout().orientation() == QPageLayout::Landscape;
}

QSize PrinterDevice::printableSize() const
{
    return m_printer.pageLayout().paintRectPixels(m_printer.resolution()).size();
}

namespace PrinterOutput {

bool available()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

int print(SheetLayout& layout, QPrinter& printer)
{
    const auto [from, to] = layout.printRange();
    // Checked before begin(), so an empty range such as 3 to 2 starts no print job.
    if (to < from)
        throw VarnoqError(nothingToPrintMessage(layout));
    printer.setCopyCount(std::max(1, layout.settings.Copies));
    layout.applyPage();
    QPainter painter;
    if (!painter.begin(&printer))
        throw VarnoqError(PrintTexts::cannotPrint.arg(printer.printerName()));
    // begin() has already opened the first page, so newPage() is called only between sheets.
    const int printed = layout.printSheets(painter, [&printer] { return printer.newPage(); });
    painter.end();
    return printed;
}

} // namespace PrinterOutput
