#pragma once

class QIODevice;
class QString;
class SheetLayout;

// Writes the sheets that printing would print (FromPage..ToPage of the
// layout, paginated) as a PDF, one page per sheet, each page the size of the
// layout's printable area. Text stays text. Returns the pages written.
int writeSheetsPdf(SheetLayout& layout, QIODevice& out);

// The same into a file, through the program's save routine: a failure leaves
// an existing file as it was and throws FileError. Returns the pages written.
int saveSheetsPdf(SheetLayout& layout, const QString& path);
