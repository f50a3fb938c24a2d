#pragma once

#include "print/PageDevice.h"

class QPrinter;
class SheetLayout;

// The page of a real printer: its resolution and printable area, and the
// orientation set on it.
class PrinterDevice : public PageDevice
{
public:
    explicit PrinterDevice(QPrinter& printer) : m_printer(printer) {}
    int dpiX() const override;
    int dpiY() const override;
    void setLandscape(bool landscape) override;
    bool landscape() const override;
    QSize printableSize() const override;

private:
    QPrinter& m_printer;
};

namespace PrinterOutput {
// True when the printing service knows at least one printer.
bool available();
// Prints the layout's print range on the printer the layout was made for,
// with its copy count and orientation. Throws VarnoqError, with the reason,
// when the range holds no sheet, and when the printer cannot begin the
// document. Returns the sheets printed.
int print(SheetLayout& layout, QPrinter& printer);
} // namespace PrinterOutput
