#include "print/SheetPdf.h"

#include "print/SheetLayout.h"
#include "print/pdf/PdfDevice.h"

#include "base/SaveFile.h"

#include <QBuffer>
#include <QPainter>
#include <QPicture>

int writeSheetsPdf(SheetLayout& layout, QIODevice& out)
{
    layout.applyPage();
    const QSize pixels = layout.pageSize();
    const QSizeF points(pixels.width() * 72.0 / layout.pixelsX(),
                        pixels.height() * 72.0 / layout.pixelsY());
    // At the sheet picture's resolution the sheets are drawn straight onto
    // the pages; the geometry is the printer's all the same.
    PdfDevice pdf(out, points, QPicture().logicalDpiX());
    pdf.setCreator(QStringLiteral("Varnoq"));
    QPainter painter;
    if (!painter.begin(&pdf))
        return 0;
    const int pages = layout.printSheets(painter, [&pdf] { return pdf.newPage(); });
    painter.end();
    return pdf.ok() ? pages : 0;
}

int saveSheetsPdf(SheetLayout& layout, const QString& path)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const int pages = writeSheetsPdf(layout, buffer);
    buffer.close();
    saveBytes(path, buffer.data());
    return pages;
}
