#pragma once

class QIODevice;
class SheetLayout;

// Writes the sheets that printing would print (FromPage..ToPage of the
// layout, paginated) as a PDF, one page per sheet, each page the size of the
// layout's printable area. Text stays text. Returns the pages written.
int writeSheetsPdf(SheetLayout& layout, QIODevice& out);
